// Vertical forms of glyphs (rotated brackets, punctuation, long vowel
// marks) from an OpenType "GSUB" table, for composite fonts written
// vertically: one script, its default language system, "vrt2" preferred
// over "vert", every lookup read as a single substitution. All reads are
// range-checked: positions outside the table read as 0 and end the loops.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfVerticalSubst : public PdfHeapObject {
 public:
  // Over a copy of the GSUB table's bytes (taken over; may be null).
  PdfVerticalSubst(uint8_t* gsub, int32_t length);
  ~PdfVerticalSubst();
  PdfVerticalSubst(const PdfVerticalSubst&) = delete;
  PdfVerticalSubst& operator=(const PdfVerticalSubst&) = delete;

  // Chooses the feature of `script` (up to four characters); null switches
  // substitution off. Always 0.
  int32_t setupVerticalSubst(const char* script);
  // The vertical substitute of g, or g.
  uint32_t mapToVertGID(uint32_t g);
  bool active() const { return m_vertFeature != 0; }

 private:
  uint32_t u16(int64_t pos);
  int32_t s16(int64_t pos) { return int16_t(u16(pos)); }
  uint32_t u32(int64_t pos);
  uint32_t applyLookup(uint32_t index, uint32_t g);
  uint32_t applySingleSubst(int64_t s, uint32_t g);
  int32_t findCoverageIndex(int64_t c, uint32_t g);

  uint8_t* m_data;  // owned (PdfMem)
  int32_t m_length;
  int64_t m_vertFeature = 0;  // positions inside the table, 0: none
  int64_t m_lookupList = 0;
  bool m_ok = true;
};
