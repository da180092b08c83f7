// Text the current face lacks: fallback fonts of the table for Hangul,
// Han, kana and symbols, and glyph-mapped fonts for Arabic and extended
// Latin (custom-encoded simple fonts whose glyphs are named after the
// glyph list, with the face's widths), buffered as glyph runs and drawn
// with glyph numbers. A batch of glyph runs holds at most 255 distinct
// glyphs (one-byte codes); the next glyph starts a further font of the
// same face, so no glyph is dropped.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/text/KrString.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfGlyphList.h"
#include "pdf/font/PdfStdFontData.h"
#include "pdf/writer/PdfFaceWidths.h"
#include "pdf/writer/PdfWriterTarget.h"

namespace {

bool In(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }

bool IsHan(uint16_t c) { return In(c, 0x4E00, 0x9FAF) || In(c, 0x3400, 0x4DBF); }
bool IsCompatHan(uint16_t c) { return In(c, 0xF900, 0xFAFF); }
bool IsHangul(uint16_t c) { return In(c, 0x3130, 0x318F) || In(c, 0xAC00, 0xD7A3); }
bool IsKana(uint16_t c) { return In(c, 0x3040, 0x30FF); }
bool IsHalfWidthKana(uint16_t c) { return In(c, 0xFF61, 0xFF9F); }
// The first unit of a character above U+FFFF.
bool IsHighSurrogate(uint16_t c) { return In(c, 0xD800, 0xDBFF); }

// The characters that go to MalgunGothic among the symbols.
bool IsKoreanSymbol(uint16_t c) {
  static const uint16_t kSet[] = {0x300E, 0x300F, 0x2122, 0x00A7, 0x2606, 0x2605, 0x260E,
                                  0x2190, 0x2191, 0x2192, 0x2193, 0x261C, 0x261E, 0x00BA,
                                  0x221E, 0x2126, 0x2234, 0x2260, 0x2235, 0x2640, 0x221A,
                                  0x2642};
  for (uint16_t s : kSet) {
    if (c == s) return true;
  }
  return In(c, 0x2460, 0x246B) || In(c, 0x2160, 0x2169);
}

// Characters the WinAnsi encoding of the table's simple faces carries.
bool InWinAnsi(uint16_t c) {
  if (In(c, 0x20, 0x7E) || In(c, 0xA0, 0xFF)) return true;
  static const uint16_t kHigh[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                   0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                   0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
  for (uint16_t h : kHigh) {
    if (c == h) return true;
  }
  return false;
}

template <typename T>
bool Grow(T** data, int32_t* capacity, int32_t needed) {
  if (needed <= *capacity) return true;
  int64_t cap = *capacity == 0 ? 16 : int64_t(*capacity) * 2;
  if (cap < needed) cap = needed;
  if (cap > (1 << 24)) return false;
  T* grown = static_cast<T*>(PdfMem::reallocArray(*data, cap, sizeof(T)));
  if (grown == nullptr) {
    PdfSetError(-1);
    return false;
  }
  *data = grown;
  *capacity = int32_t(cap);
  return true;
}

}  // namespace

namespace {

// The table entry that draws c instead of the face, or -1 (the fallback
// choice by the class of c).
int32_t FallbackEntry(uint16_t c) {
  // The Japanese collection through its UTF-16 CMap has the half-width
  // katakana (the Korean one has none) and reaches beyond U+FFFF.
  if (IsHalfWidthKana(c) || IsHighSurrogate(c)) return 30;
  if (IsHangul(c)) return 22;
  if (IsHan(c) || IsCompatHan(c) || IsKana(c)) return 23;
  if (c == 0x20A9) return 22;
  if (In(c, 0x20A0, 0x20CF) || c == 0xA3 || c == 0xA5) return 29;
  if (c == 0xAE) return 30;
  if (IsKoreanSymbol(c)) return 22;
  if (In(c, 0x2200, 0x22FF)) return 30;
  if (In(c, 0x2000, 0x206F) || In(c, 0x0370, 0x03FF) || In(c, 0x25A0, 0x25FF) ||
      In(c, 0xFF00, 0xFFEF) || In(c, 0x0400, 0x04FF)) {
    return c == 0x201E || c == 0x201F ? 30 : 28;
  }
  return -1;
}

}  // namespace

bool PdfWriterTarget::needsFallback(uint16_t c) {
  int32_t mapIndex = 0, widthIndex = 0;
  bool need = false;
  if (m_fontIndex <= 17 && m_fontIndex != 3 && m_fontIndex != 14 && m_fontIndex != 15 &&
      InWinAnsi(c)) {
    // The face's own encoding has it (quotes, dashes, the bullet, the euro,
    // the pound): a fallback font would split the word it is part of and
    // give it a full-width advance.
    need = false;
  } else if (m_fontIndex > 17) {
    // A Japanese face has the half-width katakana; only a UTF-16 CMap
    // reaches beyond U+FFFF.
    const uint8_t script = PdfBuiltinFontAt(m_fontIndex)->script;
    need = (m_fontIndex == 22 && (IsHan(c) || IsCompatHan(c))) ||
           (IsHalfWidthKana(c) && script != 3 && script != 0) ||
           (IsHighSurrogate(c) && script != 3);
  } else if (classifyGlyphChar(c, &mapIndex, &widthIndex) == 1 &&
             PdfBuiltinFontAt(m_fontIndex)->specialRanges > 0) {
    need = false;
  } else if (classifyGlyphChar(c, &mapIndex, &widthIndex) == 2 && collectsGlyphs()) {
    need = false;  // glyph-mapped in the face itself
  } else if ((m_state & (1u << 4)) == 0) {
    if (c < 0x100) {
      need = c == 0xA3 || c == 0xA7 || c == 0xA5 || c == 0xBA || c == 0xAE;
    } else {
      need = IsHangul(c) || IsHan(c) || IsCompatHan(c) || IsKana(c) || IsHighSurrogate(c) ||
             In(c, 0x2000, 0x206F) || In(c, 0x25A0, 0x25FF) || In(c, 0xFF00, 0xFFEF) ||
             In(c, 0x0400, 0x04FF) || In(c, 0x0370, 0x03FF) || In(c, 0x20A0, 0x20CF) ||
             In(c, 0x2200, 0x22FF) || m_fontIndex > 17;
    }
  } else {
    // Faces with Latin coverage: the fallback choice decides.
    need = FallbackEntry(c) >= 0;
  }
  if (need) m_fallbackTaken = 1;
  return need;
}

void PdfWriterTarget::selectFallbackFont(uint16_t c) {
  const int32_t entry = FallbackEntry(c);
  if (entry < 0) {
    if (m_state & (1u << 7)) m_state |= 1u << 1;
    m_state &= ~((1u << 5) | (1u << 7));
    m_fallbackTaken = 0;
    return;
  }
  flushGlyphRuns();
  if (entry != m_secondaryIndex) {
    m_secondaryIndex = entry;
    loadFontRecord(entry, &m_secondary, m_secondaryWidths);
    applyStyle(entry, &m_secondary);
    m_state |= (1u << 5) | (1u << 6);
  } else {
    m_state |= 1u << 6;
    if ((m_state & (1u << 7)) == 0) m_state |= 1u << 5;
  }
}

int32_t PdfWriterTarget::classifyGlyphChar(uint16_t c, int32_t* mapIndex, int32_t* widthIndex) {
  struct Set {
    uint16_t lo, hi;
    int32_t kind, mapOffset, widthOffset;
  };
  static const Set kSets[] = {
      {0x0600, 0x06FF, 1, 0x600, 0x600},   {0xFB50, 0xFDFF, 1, 0xFA50, 0xFB50},
      {0xFE70, 0xFEFE, 1, 0xFAC0, 0xFE70}, {0x0100, 0x017F, 2, 0x100, 0x100},
      {0x0180, 0x024F, 2, 0x100, 0x180},   {0x1E00, 0x1EFF, 2, 0x1CB0, 0x1E00},
      // Greek, Cyrillic and Hebrew go the extended Latin way too: a CJK
      // fallback font would give them full-width advances a reader takes
      // for gaps and overlaps, and no faithful glyphs.
      {0x0370, 0x03FF, 2, 0x120, 0x370},   {0x0400, 0x04FF, 2, 0x120, 0x400},
      {0x0590, 0x05FF, 2, 0x1B0, 0x590},
  };
  for (const Set& s : kSets) {
    if (c >= s.lo && c <= s.hi) {
      *mapIndex = int32_t(c) - s.mapOffset;
      *widthIndex = int32_t(c) - s.widthOffset;
      return s.kind;
    }
  }
  return 0;
}

bool PdfWriterTarget::collectsGlyphs() const {
  // The simple faces but the symbol ones (the table's Times, Courier New,
  // Tahoma and Arial, and the others that would otherwise send these
  // letters to a CJK font).
  return m_fontIndex <= 17 && m_fontIndex != 1 && m_fontIndex != 3 && m_fontIndex != 14 &&
         m_fontIndex != 15;
}

int32_t PdfWriterTarget::glyphWidth(uint16_t unicode) {
  PdfFaceWidths* face = faceWidths(m_fontIndex);
  if (m_fontIndex == 0 && namedFace() && m_namedWidths != nullptr && m_namedWidths->isOk()) {
    face = m_namedWidths;
  }
  return face != nullptr ? face->width(unicode, 500) : 500;
}

int32_t PdfWriterTarget::internTextRun() {
  for (int32_t i = 0; i < m_attributeCount; ++i) {
    if (std::memcmp(&m_attributes[i], &m_text, sizeof m_text) == 0) return i;
  }
  if (!Grow(&m_attributes, &m_attributeCapacity, m_attributeCount + 1)) return -1;
  m_attributes[m_attributeCount] = m_text;
  return m_attributeCount++;
}

bool PdfWriterTarget::collectGlyphs(const uint16_t* units, int32_t length, int32_t advance,
                                    const float pos[2], const float* shadow) {
  int32_t mapIndex = 0, widthIndex = 0;
  int32_t kind = classifyGlyphChar(units[0], &mapIndex, &widthIndex);
  // A character the face's encoding lacks and no fallback font takes (№,
  // arrows, letter-like symbols) is glyph-mapped as extended Latin is,
  // not written as '?'.
  if (kind == 0 && units[0] >= 0x100 && !InWinAnsi(units[0]) && collectsGlyphs()) kind = 2;
  // A run that starts in the face's encoding and goes on in extended Latin,
  // Greek or Cyrillic ("(для", "1.250.В") is glyph-mapped whole as well:
  // written in the encoding, those letters came out as '?'.
  for (int32_t i = 1; kind == 0 && i < length && collectsGlyphs(); ++i) {
    const uint16_t c = units[i];
    if (InWinAnsi(c)) continue;
    int32_t m = 0, w = 0;
    if (classifyGlyphChar(c, &m, &w) == 2 && !(c >= 0x0590 && c <= 0x05FF)) kind = 2;
    break;
  }
  if (kind == 0) {
    if (m_rangeKind != 0) flushGlyphRuns();
    return false;
  }
  if (!collectsGlyphs()) return false;
  if (kind != m_rangeKind) {
    flushGlyphRuns();
    m_rangeKind = kind;
  }
  uint16_t* glyphs = static_cast<uint16_t*>(PdfMem::allocArray(length, sizeof(uint16_t)));
  if (glyphs == nullptr) {
    PdfSetError(-1);
    return false;
  }
  // Hebrew sets its glyphs as extended Latin does, but right to left, as Arabic.
  const bool rightToLeft = kind == 1 || (units[0] >= 0x0590 && units[0] <= 0x05FF);
  float at[2] = {pos[0], pos[1]};
  float shadowAt[2] = {shadow != nullptr ? shadow[0] : 0, shadow != nullptr ? shadow[1] : 0};
  int32_t n = 0;
  double pieceWidth = 0;  // of the glyphs collected since the last batch ended, in em/1000
  for (int32_t i = 0; i < length; ++i) {
    const uint16_t c = units[i];
    int32_t m = -1, w = 0;
    if (classifyGlyphChar(c, &m, &w) == 0 || m < 0 || m >= kCodeMapSize) m = -1;
    int16_t* slot = m >= 0 ? &m_codeMap[m] : nullptr;
    int32_t glyph = slot != nullptr ? *slot : -1;
    if (glyph < 0 && slot == nullptr) {
      // A character outside the sets: a glyph of its own, found by value.
      for (int32_t g = 0; g < m_glyphCount; ++g) {
        if (m_glyphs[g].unicode == c) glyph = g;
      }
    }
    if (glyph < 0 && m_glyphCount >= 255) {
      // The one-byte batch is full: what is collected is written in this
      // batch's font, and the rest of the text goes on in a new one.
      bufferGlyphText(glyphs, n, advance, at, shadow != nullptr ? shadowAt : nullptr, rightToLeft);
      flushGlyphRuns();
      m_rangeKind = kind;
      const float step = float(pieceWidth * m_text.size / 1000.0);
      const float dir = rightToLeft ? -1.0f : 1.0f;
      at[0] += dir * step, shadowAt[0] += dir * step;
      n = 0;
      pieceWidth = 0;
      slot = m >= 0 ? &m_codeMap[m] : nullptr;
    }
    if (glyph < 0) {
      if (!Grow(&m_glyphs, &m_glyphCapacity, m_glyphCount + 1)) break;
      // The face's own characters by their encoding's names ("one",
      // "parenleft"): the glyph list names some by themselves ("1", "("),
      // which readers do not draw.
      const char* name = c < 0x100 && kPdfWinAnsiEncoding[c] != nullptr
                             ? kPdfWinAnsiEncoding[c]
                             : PdfBuiltinGlyphList::lookupName(c);
      if (name == nullptr) {
        name = PdfBuiltinGlyphList::lookupName(PdfBuiltinGlyphList::toggleArabicForm(c));
      }
      m_glyphs[m_glyphCount] = {c, uint16_t(glyphWidth(c)), name};
      glyph = m_glyphCount++;
      if (slot != nullptr) *slot = int16_t(glyph);
    }
    pieceWidth += m_glyphs[glyph].width;
    glyphs[n++] = uint16_t(glyph);
  }
  bufferGlyphText(glyphs, n, advance, at, shadow != nullptr ? shadowAt : nullptr, rightToLeft);
  PdfMem::free(glyphs);
  return true;
}

void PdfWriterTarget::bufferGlyphText(const uint16_t* glyphs, int32_t count, int32_t advance,
                                      const float pos[2], const float* shadow, bool rightToLeft) {
  if (count <= 0) return;
  if (rightToLeft) {
    // Right to left: a piece just left of the buffered one on its line
    // joins it; one a word space away begins a run of its own (spaces are
    // not drawn, and a run is one word for readers). The piece's advance is
    // its cell's, rounded to the device: a point and a quarter is rounding.
    const float gap = m_bufferPos[0] - pos[0];
    const bool joins = m_bufferCount > 0 && pos[1] == m_bufferPos[1] && pos[0] < m_bufferPos[0] &&
                       gap <= unit(advance) + 1.25f;
    if (!joins) {
      if (m_bufferCount > 0) {
        m_writer->setForcedTwoByte(1);
        flushTextBuffer();
      }
    }
    int32_t xCapacity = m_bufferCapacity, advanceCapacity = m_bufferCapacity;
    if (!Grow(&m_buffer, &m_bufferCapacity, m_bufferCount + count) ||
        !Grow(&m_bufferX, &xCapacity, m_bufferCapacity) ||
        !Grow(&m_bufferAdvances, &advanceCapacity, m_bufferCapacity)) {
      return;
    }
    std::memcpy(m_buffer + m_bufferCount, glyphs, size_t(count) * sizeof(uint16_t));
    // The piece's last glyph is its leftmost: drawn first, at the piece's x.
    for (int32_t i = 0; i < count; ++i) {
      m_bufferX[m_bufferCount + i] = i + 1 == count ? pos[0] : NAN;
      m_bufferAdvances[m_bufferCount + i] = count == 1 && advance > 0 ? unit(advance) : 0.0f;
    }
    m_bufferCount += count;
    m_bufferPos[0] = pos[0], m_bufferPos[1] = pos[1];
    m_bufferHasShadow = shadow != nullptr ? 1 : 0;
    if (shadow != nullptr) m_bufferShadow[0] = shadow[0], m_bufferShadow[1] = shadow[1];
    m_bufferAdvance = advance;
    return;
  }
  // Extended Latin: a run of its own at once, after the right-to-left one
  // before it.
  if (m_bufferCount > 0) flushTextBuffer();
  m_writer->setForcedTwoByte(0);
  const int32_t attributes = internTextRun();
  int32_t xCapacity = m_runGlyphCapacity, advanceCapacity = m_runGlyphCapacity;
  if (attributes < 0 || !Grow(&m_runs, &m_runCapacity, m_runCount + 1) ||
      !Grow(&m_runGlyphs, &m_runGlyphCapacity, m_runGlyphCount + count) ||
      !Grow(&m_runX, &xCapacity, m_runGlyphCapacity) ||
      !Grow(&m_runAdvance, &advanceCapacity, m_runGlyphCapacity)) {
    return;
  }
  std::memcpy(m_runGlyphs + m_runGlyphCount, glyphs, size_t(count) * sizeof(uint16_t));
  m_runs[m_runCount++] = {m_runGlyphCount, count, pos[0], pos[1],
                          shadow != nullptr ? shadow[0] : 0, shadow != nullptr ? shadow[1] : 0,
                          attributes, uint8_t(shadow != nullptr ? 1 : 0),
                          count == 1 && advance > 0 ? unit(advance) : 0.0f};
  m_runGlyphCount += count;
}

void PdfWriterTarget::flushTextBuffer() {
  if (m_bufferCount <= 0) return;
  const int32_t attributes = internTextRun();
  int32_t xCapacity = m_runGlyphCapacity, advanceCapacity = m_runGlyphCapacity;
  if (attributes >= 0 && Grow(&m_runs, &m_runCapacity, m_runCount + 1) &&
      Grow(&m_runGlyphs, &m_runGlyphCapacity, m_runGlyphCount + m_bufferCount) &&
      Grow(&m_runX, &xCapacity, m_runGlyphCapacity) &&
      Grow(&m_runAdvance, &advanceCapacity, m_runGlyphCapacity)) {
    // Logical order in the buffer; the run takes it reversed (visual order
    // from its leftmost position).
    for (int32_t i = 0; i < m_bufferCount; ++i) {
      m_runGlyphs[m_runGlyphCount + i] = m_buffer[m_bufferCount - 1 - i];
      m_runX[m_runGlyphCount + i] = m_bufferX[m_bufferCount - 1 - i];
      m_runAdvance[m_runGlyphCount + i] = m_bufferAdvances[m_bufferCount - 1 - i];
    }
    m_runs[m_runCount++] = {m_runGlyphCount, m_bufferCount, m_bufferPos[0], m_bufferPos[1],
                            m_bufferShadow[0], m_bufferShadow[1], attributes, m_bufferHasShadow,
                            0.0f, 1};
    m_runGlyphCount += m_bufferCount;
  }
  m_bufferCount = 0;
}

void PdfWriterTarget::flushGlyphRuns() {
  if (m_rangeKind == 0 && m_runCount == 0 && m_bufferCount == 0) return;
  flushTextBuffer();
  if (m_writer != nullptr && m_runCount > 0 && m_glyphCount > 0) {
    // The primary record as a custom-encoded font for the moment.
    PdfFontRecord glyphFont = m_primary;
    glyphFont.glyphCount = m_glyphCount;
    glyphFont.encodingFlags |= 1;
    glyphFont.firstCode = 1, glyphFont.lastCode = m_glyphCount;
    glyphFont.defaultWidth = -1;
    glyphFont.glyphs = m_glyphs;
    glyphFont.kind = 4;
    // A face of the document's own is the glyphs' name unless it is a
    // standard font's, which readers take in that font's own encoding.
    if (m_fontIndex == 0 && (!namedFace() || PdfIsStandardFontName(glyphFont.name))) {
      const bool bold = (m_style & 1) != 0, italic = (m_style & 2) != 0;
      std::snprintf(glyphFont.name, sizeof glyphFont.name, "TimesNewRoman%s",
                    bold && italic ? ",BoldItalic" : bold ? ",Bold" : italic ? ",Italic" : "");
    }
    static_assert(sizeof(GlyphEntry) == sizeof(PdfGlyphEntry), "one glyph entry layout");
    if (m_writer->setFont(&glyphFont) == kPdfWriteOk) {
      for (int32_t i = 0; i < m_runCount; ++i) {
        const GlyphRun& run = m_runs[i];
        const float position[2] = {run.x, run.y};
        const float shadow[2] = {run.sx, run.sy};
        if (run.rightToLeft != 0 && !run.shadow) {
          // Each piece where the page has it, in visual order (the face's
          // advances are not the engine's: a word set whole ran into the
          // next one, and readers lost the word breaks).
          int32_t status = kPdfWriteOk;
          for (int32_t g = 0; g < run.count && status == kPdfWriteOk; ++g) {
            int32_t k = 1;
            while (g + k < run.count && std::isnan(m_runX[run.first + g + k])) ++k;
            const float at[2] = {std::isnan(m_runX[run.first + g]) ? run.x : m_runX[run.first + g], run.y};
            // A glyph the face lacks takes the page's advance as its width.
            const float piece = k == 1 && m_runAdvance[run.first + g] > 0 ? m_runAdvance[run.first + g] : -1;
            status = m_writer->drawTextRun(&m_attributes[run.attributes], 1, m_runGlyphs + run.first + g, k, at,
                                           nullptr, piece);
            g += k - 1;
          }
          if (status != kPdfWriteOk) break;
          continue;
        }
        if (m_writer->drawTextRun(&m_attributes[run.attributes], 1, m_runGlyphs + run.first,
                                  run.count, position, run.shadow ? shadow : nullptr,
                                  run.advance > 0 ? run.advance : -1) != kPdfWriteOk) {
          break;
        }
      }
    }
    m_state |= 1u << 1;  // the primary font again before other text
  }
  // The glyph fonts are two-byte by their encoding; the text after them
  // takes its own font's width again (a one-byte font written two bytes a
  // character lost its characters).
  if (m_writer != nullptr) m_writer->setForcedTwoByte(0);
  m_runCount = 0;
  m_runGlyphCount = 0;
  m_glyphCount = 0;
  m_attributeCount = 0;
  for (int16_t& c : m_codeMap) c = -1;
  m_rangeKind = 0;
}
