/*
 * Fills, copies and releases tagged values, the tag telling which union member is live. copy and
 * free mirror each other: what one duplicates or counts up, the other deletes or counts down, so a
 * copy needs its own free. The init calls overwrite the object without releasing what it held, so
 * free comes first when it owns something.
 */
#include "pdf/base/PdfObject.h"

#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfString.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfStream.h"

PdfObject* PdfObject::initArray(PdfXRef* xref) {
  // The tag is set even if the allocation answers null, so an array object can hold a null
  // pointer; copy and free test for that.
  type = objArray;
  array = new PdfArray(xref);
  return this;
}

PdfObject* PdfObject::initDict(PdfXRef* xref) {
  type = objDict;
  dict = new PdfDict(xref);
  return this;
}

PdfObject* PdfObject::initDictRef(PdfDict* d) {
  type = objDict;
  dict = d;
  if (d != nullptr) ++d->refCount;
  return this;
}

PdfObject* PdfObject::initStream(PdfStream* s) {
  type = objStream;
  stream = s;
  return this;
}

PdfObject* PdfObject::copy(PdfObject* dst) const {
  *dst = *this;
  // The assignment copied bare pointers, which the cases below duplicate or count. dst is
  // overwritten unreleased, so it must own nothing on entry.
  switch (type) {
    case objString:
      if (string != nullptr) {
        dst->string = string->copy();
        if (dst->string == nullptr) PdfSetError(-1);
      }
      break;
    case objName:
    case objCmd:
      if (name != nullptr) dst->name = PdfMem::copyString(name);
      break;
    case objArray:
      if (array != nullptr) ++array->refCount;
      break;
    case objDict:
      if (dict != nullptr) ++dict->refCount;
      break;
    case objStream:
      if (stream != nullptr) ++stream->refCount;
      break;
    default:
      break;
  }
  return dst;
}

PdfObject* PdfObject::fetch(PdfXRef* xref, PdfObject* dst) const {
  // Without an xref a reference is copied as a reference, so the result may still be unresolved.
  if (type == objRef && xref != nullptr) return xref->fetch(ref.num, ref.gen, dst);
  return copy(dst);
}

void PdfObject::free() {
  switch (type) {
    case objString:
      delete string;
      break;
    case objName:
    case objCmd:
      PdfMem::free(name);
      break;
    case objArray:
      if (array != nullptr && --array->refCount == 0) delete array;
      break;
    case objDict:
      if (dict != nullptr && --dict->refCount == 0) delete dict;
      break;
    case objStream:
      if (stream != nullptr && --stream->refCount == 0) delete stream;
      break;
    default:
      break;
  }
  // Clearing the tag makes a second free a no-op.
  initNone();
}

bool PdfObject::isName(const char* text) const {
  return type == objName && name != nullptr && std::strcmp(name, text) == 0;
}

bool PdfObject::isCmd(const char* text) const {
  return type == objCmd && cmd != nullptr && std::strcmp(cmd, text) == 0;
}

bool PdfObject::isDict(const char* dictType) const {
  return type == objDict && dict != nullptr && dict->isType(dictType);
}
