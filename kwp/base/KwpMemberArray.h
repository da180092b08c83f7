// KwpMemberArray: the member array of a frame. A byte array whose duplicate
// slot gives it a private copy of a shared data block (see KrArray).
#pragma once

#include "common/arrays/KrArray.h"
#include "kwp/base/KwpHeapNew.h"

class KwpMemberArray : public KrArray {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpMemberArray() = default;
  ~KwpMemberArray() override = default;
  KwpMemberArray(const KwpMemberArray&) = delete;
  KwpMemberArray& operator=(const KwpMemberArray&) = delete;

  // Copy-on-write detach: the array duplicates itself.
  void detach() override { KrArray::detach(); }
};
