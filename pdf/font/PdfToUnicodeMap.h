// Character code -> Unicode text of one font: from glyph names, a built-in
// collection or the font's ToUnicode CMap. Codes are dense from 0 up to the
// highest code mapped (at most 0x10000 for 16-bit codes); a code maps to one
// value held in place or to a run of up to 8 values in the side table.
// Shared by reference count.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

constexpr int32_t kPdfMaxUnicodeUnits = 8;
constexpr uint32_t kPdfMaxMappedCode = 0xFFFF;

class PdfToUnicodeMap : public PdfHeapObject {
 public:
  PdfToUnicodeMap();
  PdfToUnicodeMap(const PdfToUnicodeMap&) = delete;
  PdfToUnicodeMap& operator=(const PdfToUnicodeMap&) = delete;

  // A map of codes 0..255 to one value each (0: unmapped); null when memory
  // runs out.
  static PdfToUnicodeMap* makeFrom256(const uint32_t* values);
  // A map parsed from the text of a ToUnicode CMap (bfchar, bfrange,
  // usecmap). Codes have bitsPerCode / 4 hex digits (bfchar also takes two
  // more written as "00" first); malformed entries are passed over.
  static PdfToUnicodeMap* parseString(const char* text, int32_t length, int32_t bitsPerCode);
  // A map parsed from the CMap resource file `name`; null when there is
  // none.
  static PdfToUnicodeMap* parseResource(const char* name, int32_t bitsPerCode);
  // A map read from a unicode-to-unicode text file: per line a hexadecimal
  // code and up to 8 hexadecimal values (blanks, tabs, CR or LF between);
  // other lines, and codes past the mapped range, are skipped. Tagged with
  // the file name; null when the file cannot be read or memory runs out.
  static PdfToUnicodeMap* readUnicodeToUnicode(const char* fileName);
  // Adds the mappings of a CMap text to this map (a later one wins).
  void mergeString(const char* text, int32_t length, int32_t bitsPerCode);

  // n == 0 unmaps the code.
  void setMapping(uint32_t code, const uint32_t* units, int32_t n);
  // Up to `capacity` values into out; answers how many were written (a
  // single value is always written and counted).
  int32_t mapToUnicode(uint32_t code, uint32_t* out, int32_t capacity) const;
  // The first code that maps to exactly these values (search text back to
  // codes); false when none does.
  bool mapToCharCode(const uint32_t* units, int32_t count, uint32_t* code) const;
  uint32_t getLength() const { return m_length; }
  // A private map with the same values and reference pair (no tag); null
  // when memory runs out.
  PdfToUnicodeMap* copy() const;
  // Held by more than one owner (a cache, other fonts): not to be changed
  // in place.
  bool isShared() const { return m_refCnt > 1; }

  void incRefCnt() { ++m_refCnt; }
  void decRefCnt() {
    if (--m_refCnt <= 0) delete this;
  }

  int32_t m_refNum = -1, m_refGen = -1;
  // The name the map is found by (a collection or file name; empty: none),
  // cut to 63 bytes.
  void setTag(const char* tag);
  const char* tag() const { return m_tag; }

 private:
  ~PdfToUnicodeMap();
  char m_tag[64] = {0};
  bool grow(uint32_t length);
  // Maps the code to the hex digits of a target: up to four digits one
  // value plus offset, more a sequence of four-digit units (at most 8) whose
  // last one gets the offset.
  void addMapping(uint32_t code, const char* digits, int32_t n, uint32_t offset);
  void mergeText(const char* text, int32_t length, int32_t bitsPerCode, int32_t depth);

  // Entry: 0 unmapped; bit 31 clear: the single value; bit 31 set: the run
  // at index (bits 0..23) of m_runs with its length in bits 24..27.
  uint32_t* m_map = nullptr;
  uint32_t m_length = 0;
  uint32_t* m_runs = nullptr;
  uint32_t m_runsLen = 0, m_runsCap = 0;
  int32_t m_refCnt = 1;
};

// A few shared maps, most recently used first, each holding one reference.
class PdfToUnicodeCache {
 public:
  static constexpr int32_t kMaxSlots = 16;
  // `slots` is held to 1..kMaxSlots.
  explicit PdfToUnicodeCache(int32_t slots);
  ~PdfToUnicodeCache();
  PdfToUnicodeCache(const PdfToUnicodeCache&) = delete;
  PdfToUnicodeCache& operator=(const PdfToUnicodeCache&) = delete;
  // The map of that tag (maps without one never match) or object reference,
  // moved to the front, with one added reference; null when absent.
  PdfToUnicodeMap* getByTag(const char* key);
  PdfToUnicodeMap* getByRef(int32_t num, int32_t gen);
  // Keeps one reference of the map in the front slot; the map in the last
  // slot drops out. A map already held is left where it is.
  void add(PdfToUnicodeMap* map);
  int32_t count() const { return m_count; }

 private:
  PdfToUnicodeMap* moveToFront(int32_t i);
  PdfToUnicodeMap* m_maps[kMaxSlots] = {};
  int32_t m_slots, m_count = 0;
};
