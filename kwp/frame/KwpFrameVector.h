// KwpFrameVector: a temporary vector of frames that a collector returns (the caller deletes the
// vector). It never deletes what it points to.
#pragma once

#include "common/arrays/KrVector.h"
#include "kwp/base/KwpHeapNew.h"

class KwpFrameVector : public KrVector {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpFrameVector() = default;
  ~KwpFrameVector() override { clear(); }
  KwpFrameVector(const KwpFrameVector&) = delete;
  KwpFrameVector& operator=(const KwpFrameVector&) = delete;
};
