// KwpSectionLineVector: the document's lines that carry a section record, in page order. It never
// deletes what it points to.
#pragma once

#include "common/arrays/KrVector.h"
#include "kwp/base/KwpHeapNew.h"

class KwpSectionLineVector : public KrVector {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpSectionLineVector() = default;
  ~KwpSectionLineVector() override { clear(); }
  KwpSectionLineVector(const KwpSectionLineVector&) = delete;
  KwpSectionLineVector& operator=(const KwpSectionLineVector&) = delete;
};
