// A reference-counted dictionary in insertion order; the same key may appear
// twice and then the later entry wins (lookups search from the last entry).
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

struct PdfDictEntry {
  char* key;  // owned heap text
  PdfObject val;
};

class PdfDict : public PdfHeapObject {
 public:
  explicit PdfDict(PdfXRef* xref);
  ~PdfDict();
  PdfDict(const PdfDict&) = delete;
  PdfDict& operator=(const PdfDict&) = delete;

  int32_t getLength() const { return length; }
  // Takes over the heap key and the value (neither stored on a failed growth).
  void add(char* key, PdfObject* obj);
  // Replaces the last entry with `key`, else adds a copy of `key`.
  void set(const char* key, PdfObject* obj);
  // Removes the first entry with `key` (the last entry moves into its slot);
  // its key and value are not released.
  void remove(const char* key);
  // Removes every entry with `key`, releasing keys and values; the other
  // entries keep their order.
  void erase(const char* key);
  PdfObject* lookup(const char* key, PdfObject* dst) const;
  PdfObject* lookupNF(const char* key, PdfObject* dst) const;
  // The value under `key` as it is stored (lent, not copied), or null.
  PdfObject* findValue(const char* key) const;
  void lookupRef(const char* key, int32_t* num, int32_t* gen) const;
  bool hasKey(const char* key) const;
  bool isType(const char* type) const;
  const char* getKey(int32_t i) const { return entries[i].key; }
  PdfObject* getVal(int32_t i, PdfObject* dst) const;
  PdfObject* getValNF(int32_t i, PdfObject* dst) const;

  PdfXRef* xref;  // borrowed, may be null
  int32_t refCount;

 private:
  PdfDictEntry* find(const char* key) const;

  PdfDictEntry* entries;
  int32_t capacity;
  int32_t length;
};
