// An encoding CMap of a composite font: code space ranges (1 to 4 bytes),
// code -> CID ranges and the writing mode. Made from a predefined CMap file
// (by exact name, from the CMap folder of poppler-data), from an embedded
// CMap stream, or as Identity-H / Identity-V. "usecmap" brings in a parent
// CMap; the chain of names is kept and a repeat or a chain deeper than 8 is
// refused. Shared by reference count.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfStream;

struct PdfCMapRange {
  uint32_t lo, hi, cid;
  uint8_t nBytes;
};

class PdfCMap : public PdfHeapObject {
 public:
  // Identity-H, Identity-V or a predefined CMap of the collection; null when
  // none is found.
  static PdfCMap* makePredefined(const char* collection, const char* name);
  // An embedded CMap; null when memory runs out.
  static PdfCMap* makeFromStream(const char* collection, PdfStream* str);
  // A CMap of CMap text (tests and embedded streams); `chain` holds the
  // names already being read (usecmap), depth their count.
  static PdfCMap* parse(const char* collection, const char* text, int32_t length,
                        const char* const* chain, int32_t depth);

  // Decodes one code of s: its CID into *cid; answers the bytes consumed
  // (at least 1 when len >= 1).
  int32_t getCID(const uint8_t* s, int32_t len, uint32_t* cid) const;
  int32_t getWMode() const { return m_wMode; }
  bool isIdentity() const { return m_identity; }

  void incRefCnt() { ++m_refCnt; }
  void decRefCnt() {
    if (--m_refCnt <= 0) delete this;
  }

 private:
  PdfCMap() = default;
  ~PdfCMap();
  bool addRange(PdfCMapRange** list, int32_t* count, int32_t* cap, const PdfCMapRange& r);
  bool lookup(uint32_t code, int32_t nBytes, uint32_t* cid) const;
  bool inCodeSpace(uint32_t code, int32_t nBytes) const;
  void sortRanges();

  PdfCMapRange* m_space = nullptr;  // code space ranges (cid unused)
  int32_t m_spaceCount = 0, m_spaceCap = 0;
  PdfCMapRange* m_ranges = nullptr;  // sorted by (nBytes, lo)
  int32_t m_rangeCount = 0, m_rangeCap = 0;
  PdfCMap* m_parent = nullptr;  // usecmap, one reference
  int32_t m_wMode = 0;
  bool m_identity = false;
  int32_t m_refCnt = 1;
};
