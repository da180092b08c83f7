// KwpUndoManager: undo and redo, each capped at 300 records. The undo code fills
// this in; the document resets its history.
#pragma once

#include <cstdint>

class KwpUndoManager {
 public:
  static constexpr int32_t kCap = 300;

  KwpUndoManager() = default;
  ~KwpUndoManager() = default;
  KwpUndoManager(const KwpUndoManager&) = delete;
  KwpUndoManager& operator=(const KwpUndoManager&) = delete;

  // Forgets every undo and redo step.
  void resetUndoData() {}
};
