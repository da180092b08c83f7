// The objects of one object stream, parsed once and kept for later fetches.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfXRef;

class PdfObjectStream : public PdfHeapObject {
 public:
  PdfObjectStream(PdfXRef* xref, int32_t objStrNum);
  ~PdfObjectStream();
  PdfObjectStream(const PdfObjectStream&) = delete;
  PdfObjectStream& operator=(const PdfObjectStream&) = delete;

  bool isOk() const { return ok; }
  int32_t getObjStrNum() const { return objStrNum; }
  int32_t getNumObjects() const { return nObjects; }
  int32_t getObjNum(int32_t i) const { return objNums[i]; }
  // A copy of object `index` when its recorded number is num, else null.
  PdfObject* getObject(int32_t index, int32_t num, PdfObject* obj) const;

 private:
  int32_t objStrNum;
  int32_t nObjects;
  PdfObject* objs;
  int32_t* objNums;
  bool ok;
};
