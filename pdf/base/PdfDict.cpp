#include "pdf/base/PdfDict.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"

PdfDict::PdfDict(PdfXRef* xrefA)
    : xref(xrefA), refCount(1), entries(nullptr), capacity(0), length(0) {}

PdfDict::~PdfDict() {
  for (int32_t i = 0; i < length; ++i) {
    PdfMem::free(entries[i].key);
    entries[i].val.free();
  }
  PdfMem::free(entries);
}

void PdfDict::add(char* key, PdfObject* obj) {
  if (length == capacity) {
    int32_t newCap = capacity == 0 ? 8 : 2 * capacity;
    PdfDictEntry* grown = static_cast<PdfDictEntry*>(
        entries == nullptr ? PdfMem::allocArray(newCap, sizeof(PdfDictEntry))
                           : PdfMem::reallocArray(entries, newCap, sizeof(PdfDictEntry)));
    if (grown == nullptr) {
      PdfSetError(-1);
      return;
    }
    entries = grown;
    capacity = newCap;
  }
  entries[length].key = key;
  entries[length].val = *obj;
  ++length;
}

PdfDictEntry* PdfDict::find(const char* key) const {
  for (int32_t i = length - 1; i >= 0; --i) {
    if (std::strcmp(entries[i].key, key) == 0) return &entries[i];
  }
  return nullptr;
}

void PdfDict::set(const char* key, PdfObject* obj) {
  PdfDictEntry* e = find(key);
  if (e != nullptr) {
    e->val.free();
    e->val = *obj;
    return;
  }
  char* k = PdfMem::copyString(key);
  if (k == nullptr) {
    obj->free();
    return;
  }
  int32_t before = length;
  add(k, obj);
  if (length == before) {
    PdfMem::free(k);
    obj->free();
  }
}

void PdfDict::remove(const char* key) {
  for (int32_t i = 0; i < length; ++i) {
    if (std::strcmp(entries[i].key, key) == 0) {
      --length;
      entries[i] = entries[length];
      return;
    }
  }
}

void PdfDict::erase(const char* key) {
  int32_t out = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (std::strcmp(entries[i].key, key) == 0) {
      PdfMem::free(entries[i].key);
      entries[i].val.free();
      continue;
    }
    entries[out++] = entries[i];
  }
  length = out;
}

PdfObject* PdfDict::lookup(const char* key, PdfObject* dst) const {
  PdfDictEntry* e = find(key);
  return e != nullptr ? e->val.fetch(xref, dst) : dst->initNull();
}

PdfObject* PdfDict::lookupNF(const char* key, PdfObject* dst) const {
  PdfDictEntry* e = find(key);
  return e != nullptr ? e->val.copy(dst) : dst->initNull();
}

PdfObject* PdfDict::findValue(const char* key) const {
  PdfDictEntry* e = find(key);
  return e != nullptr ? &e->val : nullptr;
}

void PdfDict::lookupRef(const char* key, int32_t* num, int32_t* gen) const {
  PdfDictEntry* e = find(key);
  if (e != nullptr && e->val.isRef()) {
    *num = e->val.ref.num;
    *gen = e->val.ref.gen;
  } else {
    *num = *gen = -1;
  }
}

bool PdfDict::hasKey(const char* key) const { return find(key) != nullptr; }

bool PdfDict::isType(const char* type) const {
  PdfDictEntry* e = find("Type");
  return e != nullptr && e->val.isName(type);
}

PdfObject* PdfDict::getVal(int32_t i, PdfObject* dst) const { return entries[i].val.fetch(xref, dst); }

PdfObject* PdfDict::getValNF(int32_t i, PdfObject* dst) const { return entries[i].val.copy(dst); }
