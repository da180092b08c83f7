// A reference-counted array of objects; elements that are references are
// resolved through the array's xref on get().
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfArray : public PdfHeapObject {
 public:
  explicit PdfArray(PdfXRef* xref);
  ~PdfArray();
  PdfArray(const PdfArray&) = delete;
  PdfArray& operator=(const PdfArray&) = delete;

  int32_t getLength() const { return length; }
  // Takes over whatever `obj` owns; on a failed growth the element is not
  // stored (and not freed), error word 16.
  void add(PdfObject* obj);
  PdfObject* get(int32_t i, PdfObject* dst) const;
  PdfObject* getNF(int32_t i, PdfObject* dst) const;
  // Element i as it is stored (lent, not copied), or null.
  const PdfObject* at(int32_t i) const {
    return i >= 0 && i < length && elements != nullptr ? &elements[i] : nullptr;
  }
  bool getString(int32_t i, PdfString* str) const;
  int32_t getCapacity() const { return capacity; }

  PdfXRef* xref;  // borrowed, may be null
  int32_t refCount;

 private:
  PdfObject* elements;
  int32_t capacity;
  int32_t length;
};
