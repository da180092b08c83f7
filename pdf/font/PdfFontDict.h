// The fonts of one "Font" resource dictionary. Fonts are not loaded yet:
// the dictionary keeps nothing and every lookup answers none.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfDict;
class PdfFont;
class PdfXRef;
struct PdfRef;

class PdfFontDict : public PdfHeapObject {
 public:
  // fontDictRef: the reference the dictionary was read through, or null.
  PdfFontDict(PdfXRef* xref, const PdfRef* fontDictRef, PdfDict* fontDict) {}
  // The font of resource name `tag` (lent), or null.
  PdfFont* lookup(const char* tag) { return nullptr; }
};
