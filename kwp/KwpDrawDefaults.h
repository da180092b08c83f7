// KwpDrawDefaults: the drawing formats that new drawing objects copy. The shape
// code fills this in; the document only resets it with itself.
#pragma once

#include <cstdint>

class KwpDrawDefaults {
 public:
  KwpDrawDefaults() = default;
  ~KwpDrawDefaults() = default;
  KwpDrawDefaults(const KwpDrawDefaults&) = delete;
  KwpDrawDefaults& operator=(const KwpDrawDefaults&) = delete;

  void reset() {}
};
