// KwpPageVectorBase: the plain pointer vector under the page array. It never
// deletes the pages it points to; the page array does that explicitly.
#pragma once

#include "common/arrays/KrVector.h"
#include "kwp/base/KwpHeapNew.h"

class KwpPageVectorBase : public KrVector {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpPageVectorBase() = default;
  ~KwpPageVectorBase() override { clear(); }
  KwpPageVectorBase(const KwpPageVectorBase&) = delete;
  KwpPageVectorBase& operator=(const KwpPageVectorBase&) = delete;
};
