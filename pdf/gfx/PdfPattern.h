// Base of the tiling and shading patterns. Only the base is here yet: the
// pattern resources are not read, so no pattern is ever set.
#pragma once

#include "pdf/base/PdfMem.h"

class PdfPattern : public PdfHeapObject {
 public:
  virtual ~PdfPattern() = default;
  // A new independent copy, or null.
  virtual PdfPattern* copy() = 0;
};

// Base of the shading objects (function, axial, radial and mesh shadings).
class PdfShading : public PdfHeapObject {
 public:
  virtual ~PdfShading() = default;
};
