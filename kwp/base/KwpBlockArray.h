// KwpBlockArray: the member blocks of a frame. A byte array whose duplicate
// slot gives it a private copy of a shared data block (see KrArray).
#pragma once

#include "common/arrays/KrArray.h"
#include "kwp/base/KwpHeapNew.h"

class KwpBlockArray : public KrArray {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpBlockArray() = default;
  ~KwpBlockArray() override = default;
  KwpBlockArray(const KwpBlockArray&) = delete;
  KwpBlockArray& operator=(const KwpBlockArray&) = delete;

  // Copy-on-write detach: the array duplicates itself.
  void detach() override { KrArray::detach(); }
};
