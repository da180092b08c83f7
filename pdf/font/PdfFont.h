// The PDF font object, shared by reference count. Only the count is here
// yet: fonts are not loaded, so "Tf" selects none.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfFont : public PdfHeapObject {
 public:
  virtual ~PdfFont() = default;
  void incRefCnt() { ++m_refCnt; }
  // Drops one reference; the last one destroys the font.
  void decRefCnt() {
    if (--m_refCnt <= 0) delete this;
  }

 private:
  int32_t m_refCnt = 1;
};
