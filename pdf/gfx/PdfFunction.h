// Base of the PDF function objects (sampled, exponential, stitching and
// calculator functions). Only the base is here yet: no function is built
// from a file, so every transfer-function slot stays empty.
#pragma once

#include "pdf/base/PdfMem.h"

class PdfFunction : public PdfHeapObject {
 public:
  virtual ~PdfFunction() = default;
  // A new independent copy, or null.
  virtual PdfFunction* copy() = 0;
};
