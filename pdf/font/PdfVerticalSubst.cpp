/*
 * Finds the glyph a font's GSUB table substitutes in vertical text. setupVerticalSubst() walks
 * from the script to its default language system and its features, and stores the offset of the
 * chosen one; it must run first, since mapToVertGID() follows that offset through lookups,
 * subtables and coverage. Reads through u16() and u32() are bounds-checked and answer 0 outside
 * the table, which the walk mostly takes as "nothing there".
 */
#include "pdf/font/PdfVerticalSubst.h"

#include <cstring>

namespace {

constexpr uint32_t kVrt2 = 0x76727432;
constexpr uint32_t kVert = 0x76657274;

uint32_t MakeTag(const char* s) {
  uint32_t tag = 0;
  int32_t i = 0;
  for (; i < 4 && s[i] != 0; ++i) tag = tag << 8 | uint8_t(s[i]);
  // Short tags are padded with spaces, as OpenType stores them: "yi" becomes 0x79692020.
  for (; i < 4; ++i) tag = tag << 8 | ' ';
  return tag;
}

}  // namespace

// Takes over gsub, which must be a PdfMem block because the destructor frees it there. A null
// table gets length 0, so setup stops early.
PdfVerticalSubst::PdfVerticalSubst(uint8_t* gsub, int32_t length)
    : m_data(gsub), m_length(gsub != nullptr ? length : 0) {}

PdfVerticalSubst::~PdfVerticalSubst() { PdfMem::free(m_data); }

uint32_t PdfVerticalSubst::u16(int64_t pos) {
  if (pos < 0 || pos + 1 >= m_length) {
    m_ok = false;
    return 0;
  }
  return uint32_t(m_data[pos]) << 8 | m_data[pos + 1];
}

uint32_t PdfVerticalSubst::u32(int64_t pos) {
  if (pos < 0 || pos + 3 >= m_length) {
    m_ok = false;
    return 0;
  }
  return uint32_t(m_data[pos]) << 24 | uint32_t(m_data[pos + 1]) << 16 |
         uint32_t(m_data[pos + 2]) << 8 | m_data[pos + 3];
}

int32_t PdfVerticalSubst::setupVerticalSubst(const char* script) {
  if (script == nullptr) {
    m_vertFeature = 0;
    return 0;
  }
  if (m_length <= 0) return 0;
  uint32_t tag = MakeTag(script);
  // Positions are relative to the GSUB table, which starts at 0 here.
  int64_t scriptList = u16(4), featureList = u16(6);
  m_lookupList = u16(8);
  uint32_t scriptCount = u16(scriptList);
  if (scriptCount == 0) return 0;
  int64_t scriptTable = 0;
  for (uint32_t i = 0; i < scriptCount; ++i) {
    int64_t rec = scriptList + 2 + 6 * int64_t(i);
    if (u32(rec) == tag) {
      scriptTable = scriptList + u16(rec + 4);
      break;
    }
  }
  if (scriptTable == 0) return 0;
  uint32_t defLang = u16(scriptTable);
  if (defLang == 0) return 0;
  // Only the default language system is consulted.
  int64_t langSys = scriptTable + defLang;
  int64_t candidate = 0;
  uint32_t required = u16(langSys + 2);
  // 0xFFFF means that no feature is required. A required vrt2 settles the choice at once; a
  // required vert is only a candidate, as the list below may still hold vrt2.
  if (required < 0xFFFF) {
    int64_t rec = featureList + 2 + 6 * int64_t(required);
    uint32_t t = u32(rec);
    if (t == kVrt2) {
      m_vertFeature = featureList + u16(rec + 4);
      return 0;
    }
    if (t == kVert) candidate = u16(rec + 4);
  }
  uint32_t count = u16(langSys + 4);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = u16(langSys + 6 + 2 * int64_t(i));
    int64_t rec = featureList + 2 + 6 * int64_t(index);
    uint32_t t = u32(rec), off = u16(rec + 4);
    if (t == kVrt2) {
      if (off != 0) m_vertFeature = featureList + off;
      return 0;
    }
    // The first vert is kept, as an offset from the feature list, with 0 for none.
    if (t == kVert && candidate == 0) candidate = off;
  }
  if (candidate != 0) m_vertFeature = featureList + candidate;
  return 0;
}

uint32_t PdfVerticalSubst::mapToVertGID(uint32_t g) {
  if (m_vertFeature == 0) return g;
  uint32_t count = u16(m_vertFeature + 2);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t r = applyLookup(u16(m_vertFeature + 4 + 2 * int64_t(i)), g);
    // 0 means "no substitute", so the first lookup that yields a glyph wins.
    if (r != 0) return r;
  }
  return g;
}

uint32_t PdfVerticalSubst::applyLookup(uint32_t index, uint32_t g) {
  if (m_lookupList == 0) return 0;
  int64_t lookup = m_lookupList + u16(m_lookupList + 2 + 2 * int64_t(index));
  uint32_t subCount = u16(lookup + 4);
  for (uint32_t j = 0; j < subCount; ++j) {
    uint32_t r = applySingleSubst(lookup + u16(lookup + 6 + 2 * int64_t(j)), g);
    if (r != 0) return r;
  }
  return 0;
}

uint32_t PdfVerticalSubst::applySingleSubst(int64_t s, uint32_t g) {
  int32_t ci = findCoverageIndex(s + u16(s + 2), g);
  if (ci < 0) return 0;
  uint32_t format = u16(s);
  // Format 1 adds one signed delta to each covered glyph: 100 with delta 5 gives 105. Format 2
  // instead indexes an array by coverage position.
  if (format == 1) return uint32_t(int64_t(g) + s16(s + 4));
  if (format == 2) {
    int32_t glyphCount = s16(s + 4);
    return ci < glyphCount ? u16(s + 6 + 2 * int64_t(ci)) : 0;
  }
  return 0;
}

int32_t PdfVerticalSubst::findCoverageIndex(int64_t c, uint32_t g) {
  uint32_t format = u16(c);
  uint32_t count = u16(c + 2);
  if (format == 1) {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t v = u16(c + 4 + 2 * int64_t(i));
      if (v == g) return int32_t(i);
      // Coverage glyphs are sorted, so a larger one proves that g is missing.
      if (v > g) return -1;
    }
    return -1;
  }
  if (format == 2) {
    for (uint32_t i = 0; i < count; ++i) {
      int64_t rec = c + 4 + 6 * int64_t(i);
      uint32_t start = u16(rec), end = u16(rec + 2);
      // A range 40 to 49 with first index 12 puts glyph 43 at 12 + 3 = 15.
      if (start <= g && g <= end) return int32_t(u16(rec + 4) + (g - start));
      // Here g lies below start, in the gap before this range.
      if (g <= end) return -1;
    }
  }
  return -1;
}
