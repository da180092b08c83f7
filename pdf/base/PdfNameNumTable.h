// Byte-string keys -> 32-bit values: open addressing with linear probing,
// never more than half full (31 slots first, then 2n + 1). Keys are copied.
// lookup cannot tell a stored 0 from an absent key.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfNameNumTable : public PdfHeapObject {
 public:
  PdfNameNumTable();
  ~PdfNameNumTable();
  PdfNameNumTable(const PdfNameNumTable&) = delete;
  PdfNameNumTable& operator=(const PdfNameNumTable&) = delete;

  // Stores or replaces; on a failed growth (error word -1) nothing is stored.
  void set(const char* key, int32_t value);
  int32_t lookup(const char* key) const;
  int32_t getSize() const { return m_size; }

 private:
  struct Slot {
    char* key;  // owned, or null
    int32_t value;
  };
  static uint32_t hash(const char* key);
  bool grow();

  Slot* m_slots;
  int32_t m_size;
  int32_t m_count;  // set operations done
};
