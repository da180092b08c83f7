// The named entry of the view layer's keyed arrays: a name, a value, two
// flags and a second value. The arrays construct their entries with the
// array form of new (the block is headed by the entry size and the count).
//
// Built for 32-bit ARM as 20 bytes; the name holds a pointer, so here the
// entry is pointer-sized accordingly (the order of the fields is kept).
#pragma once

#include <cstddef>
#include <cstdint>

#include "viewer/host/KrCStr.h"

struct KrNamedEntry {
  // Name = the empty C string (a one-byte block, not null), value 1, both
  // flags 0, last value 0.
  KrNamedEntry();

  KrCStr m_name;
  int32_t m_nValue;
  uint8_t m_bFlag1;
  uint8_t m_bFlag2;
  int32_t m_nValue2;
};
static_assert(offsetof(KrNamedEntry, m_nValue) == sizeof(KrCStr), "the value follows the name");
static_assert(offsetof(KrNamedEntry, m_bFlag1) == sizeof(KrCStr) + 4, "flags follow the value");
static_assert(offsetof(KrNamedEntry, m_bFlag2) == sizeof(KrCStr) + 5, "second flag");
static_assert(offsetof(KrNamedEntry, m_nValue2) == sizeof(KrCStr) + 8, "last value");
static_assert(sizeof(void*) != 4 || sizeof(KrNamedEntry) == 20, "20 bytes on 32-bit targets");

// The addresses of the entry's two flags (for sheet windows and pivot code).
uint8_t* KrNamedEntryFirstFlag(KrNamedEntry* entry);
uint8_t* KrNamedEntrySecondFlag(KrNamedEntry* entry);
