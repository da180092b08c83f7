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
  // The text of the CMap resource file `name` (any collection's folder), a
  // heap buffer the caller frees; null when there is none.
  static char* readResource(const char* name, int32_t* length);

  // Decodes one code of s: its CID into *cid; answers the bytes consumed
  // (at least 1 when len >= 1). A code runs on while its first bytes lie in
  // a longer code space; its CID is 0 when no range gives one.
  int32_t getCID(const uint8_t* s, int32_t len, uint32_t* cid) const;
  int32_t getWMode() const { return m_wMode; }
  bool isIdentity() const { return m_identity; }
  // For every code of the CMap (its parents' included, each code once under
  // the CID it finally maps to) whose CID c is below `length`: the code goes
  // into the first empty (0) of the k slots of row c (slots c*k .. c*k+k-1)
  // unless the row holds it already; a full row stays as it is. Codes are
  // taken in byte order.
  void setReverseMap(uint32_t* table, uint32_t length, int32_t k) const;

  void incRefCnt() { ++m_refCnt; }
  void decRefCnt() {
    if (--m_refCnt <= 0) delete this;
  }
  // True for the predefined CMap `name` of `collection` (as makePredefined
  // made it).
  bool match(const char* collection, const char* name) const;

 private:
  friend class PdfCMapCache;
  PdfCMap() = default;
  ~PdfCMap();
  bool addRange(PdfCMapRange** list, int32_t* count, int32_t* cap, const PdfCMapRange& r);
  bool lookup(uint32_t code, int32_t nBytes, uint32_t* cid) const;
  bool inCodeSpace(uint32_t code, int32_t nBytes) const;
  // Whether the first k bytes of s lie, byte by byte, in a code space of
  // more than k bytes (this CMap's or a parent's).
  bool prefixInCodeSpace(const uint8_t* s, int32_t k) const;
  void sortRanges();

  PdfCMapRange* m_space = nullptr;  // code space ranges (cid unused)
  int32_t m_spaceCount = 0, m_spaceCap = 0;
  PdfCMapRange* m_ranges = nullptr;  // sorted by (nBytes, lo)
  int32_t m_rangeCount = 0, m_rangeCap = 0;
  PdfCMap* m_parent = nullptr;  // usecmap, one reference
  int32_t m_wMode = 0;
  bool m_identity = false;
  int32_t m_refCnt = 1;
  char m_collection[64] = {0};  // set for predefined CMaps only
  char m_name[64] = {0};
};

// The predefined CMaps a document's fonts asked for last, most recently
// used first, so that fonts sharing one parse it once.
class PdfCMapCache {
 public:
  static constexpr int32_t kSlots = 4;
  PdfCMapCache() = default;
  ~PdfCMapCache();
  PdfCMapCache(const PdfCMapCache&) = delete;
  PdfCMapCache& operator=(const PdfCMapCache&) = delete;
  // The predefined CMap with one reference for the caller (loaded on a
  // miss, the least recently used one dropping out); null when none is found.
  PdfCMap* getCMap(const char* collection, const char* name);
  int32_t count() const { return m_count; }

 private:
  PdfCMap* m_maps[kSlots] = {};  // one reference each
  int32_t m_count = 0;
};
