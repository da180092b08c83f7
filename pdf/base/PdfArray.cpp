#include "pdf/base/PdfArray.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"

PdfArray::PdfArray(PdfXRef* xrefA)
    : xref(xrefA), refCount(1), elements(nullptr), capacity(0), length(0) {}

PdfArray::~PdfArray() {
  for (int32_t i = 0; i < length; ++i) elements[i].free();
  PdfMem::free(elements);
}

void PdfArray::add(PdfObject* obj) {
  if (length == capacity) {
    int32_t newCap = capacity == 0 ? 8 : 2 * capacity;
    PdfObject* grown = static_cast<PdfObject*>(
        elements == nullptr ? PdfMem::allocArray(newCap, sizeof(PdfObject))
                            : PdfMem::reallocArray(elements, newCap, sizeof(PdfObject)));
    if (grown == nullptr) {
      PdfSetError(16);
      capacity = length;
      return;
    }
    elements = grown;
    capacity = newCap;
  }
  elements[length++] = *obj;
}

PdfObject* PdfArray::get(int32_t i, PdfObject* dst) const {
  if (i < 0 || i >= length || elements == nullptr) return dst->initNull();
  return elements[i].fetch(xref, dst);
}

PdfObject* PdfArray::getNF(int32_t i, PdfObject* dst) const {
  if (i < 0 || i >= length || elements == nullptr) return dst->initNull();
  return elements[i].copy(dst);
}

bool PdfArray::getString(int32_t i, PdfString* str) const {
  PdfObject obj;
  getNF(i, &obj);
  bool ok = obj.isString() && obj.string != nullptr;
  if (ok) {
    str->clear();
    str->appendString(obj.string);
  }
  obj.free();
  return ok;
}
