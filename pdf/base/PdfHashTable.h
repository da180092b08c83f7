// String-keyed table of pointer-sized values (never owned); chains per
// bucket, grown to 2 * size + 1 buckets before the entries outnumber them.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfString;

struct PdfHashEntry;
struct PdfHashIter;

class PdfHashTable : public PdfHeapObject {
 public:
  explicit PdfHashTable(bool deleteKeys = false);
  ~PdfHashTable();
  PdfHashTable(const PdfHashTable&) = delete;
  PdfHashTable& operator=(const PdfHashTable&) = delete;

  // Takes over `key` (destroyed with the table when deleteKeys is set).
  void add(PdfString* key, intptr_t value);
  void replace(PdfString* key, intptr_t value);
  intptr_t lookupInt(const PdfString* key) const;
  intptr_t lookupInt(const char* key) const;
  intptr_t remove(const PdfString* key);
  intptr_t remove(const char* key);
  int32_t getLength() const { return len; }
  int32_t getSize() const { return size; }

  void startIteration(PdfHashIter** iter);
  bool nextEntry(PdfHashIter** iter, PdfString** key, intptr_t* value);
  void endIteration(PdfHashIter** iter);

 private:
  PdfHashEntry* find(const char* bytes, int32_t n, uint32_t* bucket) const;
  intptr_t removeBytes(const char* bytes, int32_t n);
  void expand();

  bool deleteKeys;
  int32_t size;
  int32_t len;
  PdfHashEntry** buckets;
};
