// KwpRecordArray: a temporary array of record pointers. A byte array whose duplicate
// slot gives it a private copy of a shared data block (see KrArray).
#pragma once

#include "common/arrays/KrArray.h"
#include "kwp/base/KwpHeapNew.h"

class KwpRecordArray : public KrArray {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpRecordArray() = default;
  ~KwpRecordArray() override = default;
  KwpRecordArray(const KwpRecordArray&) = delete;
  KwpRecordArray& operator=(const KwpRecordArray&) = delete;

  // Copy-on-write detach: the array duplicates itself.
  void detach() override { KrArray::detach(); }
};
