/*
 * Turns characters that stand for something else into visible text, widths and glyph records. Page
 * numbers and note marks are first written into a bounded FieldText; charAdvance measures that
 * text for layout, and prepareGlyph copies text built the same way into the record to be drawn, so
 * the two have to choose the same font, size and style bits. No state is kept between calls, but
 * the current page of KwpLayoutEnv is read when no page is passed, and prepareGlyph reads it for
 * each field and note mark. The caption code at the end is apart from this: it sizes, places and
 * draws a whole string in pixels on a painter.
 */
#include "kwp/layout/KwpFieldText.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/text/KrDateFormat.h"
#include "common/geometry/KrMath.h"
#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/records/KrViewport.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/base/KwpFontTable.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/styles/KwpNumberText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/layout/KwpGlyphRecord.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/layout/KwpTypesetter.h"
#include "platform/BSettings.h"

namespace {

// Flag values of field characters (kind 0).
constexpr uint8_t kPageField = 9;
constexpr uint8_t kDateField = 10;
// Style bits of the character properties' flags word.
constexpr uint16_t kReliefStyle = 0x0008;    // embossed or engraved
constexpr uint16_t kReversedStyle = 0x0040;  // background and text colour exchanged

// Refuses a unit once kCapacity is reached instead of writing past the array. A caller that
// ignores the result simply ends up with a cut text.
bool append(KwpLayout::FieldText* out, uint16_t unit) {
  if (out->length >= KwpLayout::FieldText::kCapacity) return false;
  out->units[out->length++] = unit;
  return true;
}

void appendAscii(KwpLayout::FieldText* out, const char* s) {
  for (; *s != '\0'; ++s) append(out, static_cast<uint8_t>(*s));
}

// The face name of a font index, zero-terminated, or null.
const uint16_t* faceOf(const KwpDoc* doc, int32_t index, uint16_t* buffer) {
  // The result points into the caller's buffer, so it is good only as long as that buffer is. The
  // buffer needs at least 33 units, because index 32 is written to end the name.
  const KwpFontRecord* r = doc != nullptr ? doc->m_fonts.getAt(index) : nullptr;
  if (r == nullptr) return nullptr;
  std::memcpy(buffer, r->faceName, sizeof(r->faceName));
  buffer[32] = 0;
  return buffer;
}

// A prefix test that ignores ASCII case, so "Wingdings 2" matches as well. A shorter name fails at
// its terminating zero, which is why the face must be zero-terminated.
bool isWingdingsFace(const uint16_t* face) {
  static const char kName[] = "wingdings";
  if (face == nullptr) return false;
  for (int32_t i = 0; kName[i] != '\0'; ++i) {
    uint16_t c = face[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c + 32);
    if (c != static_cast<uint8_t>(kName[i])) return false;
  }
  return true;
}

// The East Asian set of the character measurement.
bool usesEastAsian(uint16_t c) {
  // The range from 0x3040 to 0xD7A3 runs from the kana through the ideographs to the Hangul
  // syllables. The ideographic space 0x3000 and brackets such as 0x3010 are not in the set and
  // keep the Latin font and size.
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) ||
         (c >= 0x3040 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || c == 0x3001 ||
         c == 0x3002 || c == 0x300C || c == 0x300D || (c >= 0x2190 && c <= 0x2193) || c == 0x2502 ||
         c == 0x25A0 || c == 0x25CB;
}

// There are 1440 twips to an inch and a zoom of 10000 is 100 %, which gives the divisor 14400000.
// 240 twips at 96 dpi and full zoom give 16 pixels. The product is taken in 64 bits because 2400
// twips would already overflow 32. Without a viewport the twips come back unchanged.
int32_t toPixels(const KrViewport* v, int32_t twips) {
  if (v == nullptr) return twips;
  return static_cast<int32_t>(static_cast<int64_t>(twips) * v->dpiY * v->zoom / 14400000);
}

}  // namespace

namespace KwpLayout {

// Takes the largest value that still fits, again and again. The table holds the subtractive pairs
// too, so no special case is needed: 1994 gives M, CM, XC and IV. Zero and negative numbers give
// "0", and numbers from 4000 on are held at the numeral for 3999.
void toRoman(int32_t number, FieldText* out) {
  if (out == nullptr) return;
  out->length = 0;
  if (number <= 0) {
    append(out, '0');
    return;
  }
  if (number >= 4000) {
    appendAscii(out, "MMMCMXCIX");
    return;
  }
  static const int32_t kValues[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
  static const char* const kDigits[] = {"M",  "CM", "D",  "CD", "C",  "XC", "L",
                                        "XL", "X",  "IX", "V",  "IV", "I"};
  for (int32_t i = 0; i < 13; ++i) {
    while (number >= kValues[i]) {
      appendAscii(out, kDigits[i]);
      number -= kValues[i];
    }
  }
}

// Codes 133 and 134 ask for Roman numerals, 136 for the page count, and other codes for the plain
// section page number. The output is emptied before the document is checked, so a null document
// leaves an empty text.
void pageNumberText(KwpDoc* doc, int32_t pageIndex, uint16_t fieldCode, FieldText* out) {
  if (out == nullptr) return;
  out->length = 0;
  if (doc == nullptr) return;
  // In this state a single '#' stands in for the number, whatever the field code and page.
  if (KwpLayoutDocState::alternatePages(doc)) {
    append(out, '#');
    return;
  }
  int32_t number = doc->getSectionPageNumber(pageIndex);
  if (fieldCode == 133 || fieldCode == 134) {
    toRoman(number, out);
    if (fieldCode == 133) {
      for (int32_t i = 0; i < out->length; ++i)
        out->units[i] = static_cast<uint16_t>(out->units[i] + 32);
    }
    return;
  }
  // The count replaces the section's number, so the text no longer depends on pageIndex.
  if (fieldCode == 136) number = doc->m_pages.getCount();
  uint16_t text[kKwpNumberTextCapacity];
  int32_t n = FormatNumberText(number, text, 0);
  for (int32_t i = 0; i < n; ++i) append(out, text[i]);
}

// Works out the number to show from the note's running number, then formats it by the settings of
// its kind. Without a document the text is left empty.
void noteMarkText(KwpDoc* doc, int32_t noteNumber, FieldText* out, int32_t markFlags,
                  int32_t pageNumber) {
  if (out == nullptr) return;
  out->length = 0;
  if (doc == nullptr) return;
  // Endnote references and marks number by the endnote settings, the
  // others by the footnote settings (number format and start number).
  const bool endnote = (markFlags & (KwpNotes::kEndnoteRef | KwpNotes::kEndnoteMark)) != 0;
  const KwpNoteSettings* settings = endnote ? doc->getEndnoteSettings() : doc->getFootnoteSettings();
  const int32_t format = settings->numberFormat;
  const int32_t start = settings->startNumber;
  // The running number counts from 1, so with a start number of 5 the third note shows 7.
  int32_t number = start + noteNumber - 1;
  if (!endnote && settings->restartEachPage != 0 && pageNumber > 0) {
    // Footnotes count afresh on each page: the note's place among the
    // page's footnote references, which are numbered in text order.
    KwpPage* page = doc->getPageSet()->getAt(pageNumber);
    KwpFrameList* ring = page != nullptr ? page->bodyRing() : nullptr;
    KwpFrame* body = ring != nullptr ? ring->first() : nullptr;
    const int32_t first =
        body != nullptr ? KwpNotes::firstReferencedNoteOnPage(doc, page, body, nullptr) : 0;
    // If the page's first reference is note 12, note 14 shows 3; the start number plays no part
    // here. When no first reference is found, or the note comes before it, the running number
    // stays.
    if (first > 0 && noteNumber >= first) number = noteNumber - first + 1;
  }
  uint16_t text[kKwpNumberTextCapacity];
  int32_t n = FormatNumberText(number, text, format);
  for (int32_t i = 0; i < n; ++i) {
    if (text[i] > 255) {
      append(out, static_cast<uint16_t>(text[i] >> 8));
      append(out, static_cast<uint16_t>(text[i] & 0xFF));
    } else {
      append(out, text[i]);
    }
  }
}

// Adds up the advances of the single units, in the same measure as the size passed in.
int32_t measureWideText(KwpDoc* doc, const uint16_t* text, int32_t length, int32_t fontIndex,
                        int32_t size, uint16_t flags, int32_t scale) {
  if (text == nullptr || length <= 0) return 0;
  // Raised or lowered text is measured at 65 % of its size, so 240 twips become 156. The floor of
  // 20 twips, one point, comes after this so that the reduced size cannot drop below it.
  if ((flags & 0x0003) != 0) size = static_cast<int32_t>(size * 0.65);
  if (size < 20) size = 20;
  uint16_t face[33];
  KwpGlyphRequest req;
  req.size = size;
  // The request keeps a pointer into the local face buffer, so both must stay alive until the loop
  // is done.
  req.face = faceOf(doc, fontIndex, face);
  req.bold = (flags & 0x8000) != 0 ? 1 : 0;
  req.italic = (flags & 0x4000) != 0 ? 1 : 0;
  req.scale = scale;
  int32_t width = 0;
  for (int32_t i = 0; i < length; ++i) {
    req.code = text[i];
    width += KwpCharMeasurer::current().advance(req);
  }
  return width;
}

int32_t measureByteText(KwpDoc* doc, const char* text, int32_t fontIndex, int32_t size,
                        uint16_t flags, int32_t scale) {
  if (text == nullptr) return 0;
  uint16_t units[256];
  int32_t n = 0;
  // Text beyond 256 units is not measured.
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p != 0 && n < 256; ++p) {
    // The bytes 0xB0 0xA1 become the one unit 0xB0A1. The test of the second byte matters at the
    // end of the text: a lone lead byte is taken as a unit by itself, since pairing it would step
    // over the terminating zero.
    if (*p > 128 && p[1] != 0) {
      // A double-byte character: one wide unit.
      units[n++] = static_cast<uint16_t>((p[0] << 8) | p[1]);
      ++p;
    } else {
      units[n++] = *p;
    }
  }
  return measureWideText(doc, units, n, fontIndex, size, flags, scale);
}

// Only page-number fields have a width here; a date field measures 0. The East Asian font and size
// are used whatever the digits are, just as prepareGlyph sets them for the record.
int32_t fieldWidth(KwpDoc* doc, KwpPage* page, const KwpCharProps* props, const KwpChar* cell) {
  if (doc == nullptr || props == nullptr || cell == nullptr) return 0;
  if (props->kind != kKwpCharText || props->kindFlags != kPageField) return 0;
  FieldText text;
  int32_t pageIndex = page != nullptr ? page->m_nPageNumber : KwpLayoutEnv::current().currentPage;
  pageNumberText(doc, pageIndex, cell->code, &text);
  return measureWideText(doc, text.units, text.length, props->eastAsianFont, props->size,
                         props->style, props->widthScale);
}

// A negative format index falls back to the first format of the list. Copying stops at the first
// unit that does not fit.
void dateFieldText(int32_t style, int32_t formatIndex, FieldText* out) {
  if (out == nullptr) return;
  out->length = 0;
  KrString text;
  FormatCurrentDate(text, formatIndex < 0 ? 0 : formatIndex, style);
  const KrChar* u = text.unicode();
  for (int32_t i = 0; u != nullptr && i < text.length(); ++i)
    if (!append(out, u[i].ucs)) break;
}

int32_t measureCharIfAny(KwpDoc* doc, const KwpCharProps* props, uint16_t code,
                         const KwpItemList* chars, int32_t index, int32_t uprightClass) {
  if (doc == nullptr || props == nullptr || code == 0) return 0;
  return KwpTypesetter::measureChar(doc, props, code, chars, index, uprightClass);
}

// The room a character takes along the line. The order of the tests matters: fields are of the
// text kind as well, so they must be caught before the plain text case, which would measure their
// code as a letter. A kind that matches no case takes no room.
int32_t charAdvance(KwpDoc* doc, KwpPage* page, const KwpChar* cell, bool vertical,
                    const KwpItemList* chars, int32_t index) {
  if (doc == nullptr || cell == nullptr) return 0;
  const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, cell->propIndex);
  if (r.kind == kKwpCharText && (r.kindFlags == kPageField || r.kindFlags == kDateField)) {
    return fieldWidth(doc, page, &r, cell);
  }
  if (r.kind == kKwpCharMark && r.kindFlags != 0) {
    FieldText text;
    const int32_t pageNumber =
        page != nullptr ? page->m_nPageNumber : KwpLayoutEnv::current().currentPage;
    noteMarkText(doc, cell->code, &text, r.kindFlags, pageNumber);
    uint16_t flags = r.style;
    // A shown mark gets a raised-text bit, which makes measureWideText use 65 % of the size.
    // prepareGlyph sets the same bit; changing only one of them would make the drawn mark and its
    // room differ.
    if (KwpNotes::isMarkShown(doc, cell)) flags |= 0x0001;
    return measureWideText(doc, text.units, text.length, r.latinFont, r.altSize, flags,
                           r.widthScale);
  }
  if (r.kind == kKwpCharObject) {
    // For an object character the code is the id of its frame. A frame that is missing or not
    // inline takes no room in the line.
    KwpFrame* f = doc->findFrameById(cell->code);
    if (f == nullptr || !f->isInline()) return 0;
    return vertical ? f->getHeight(true, false, false) : f->getWidth(true, false, false);
  }
  if (r.kind == kKwpCharText || (r.kind == kKwpCharField && (r.kindFlags & 0x04) != 0)) {
    return measureCharIfAny(doc, &r, cell->code, chars, index, 0);
  }
  return 0;
}

// Supplies the context charAdvance needs from the line itself: its page, its cells and the
// direction of its owner frame. A line without an owner frame counts as horizontal.
int32_t charAdvanceAt(KwpDoc* doc, KwpLine* line, int32_t index) {
  if (doc == nullptr || line == nullptr) return 0;
  const KwpChar* c = line->getAt(index);
  if (c == nullptr) return 0;
  KwpFrame* f = line->ownerFrame();
  return charAdvance(doc, line->getPage(), c, f != nullptr && f->m_nVertical != 0, line->cells(),
                     index);
}

// Only the following character decides: a comma before kana becomes 0x3001, while the point in
// "3.14" stays as it is.
uint16_t kanaPunctuation(uint16_t code, uint16_t nextCode) {
  if (nextCode >= 0x3040 && nextCode <= 0x30FF) {
    if (code == ',') return 0x3001;
    if (code == '.') return 0x3002;
  }
  return code;
}

// Bit 0x80 overrides bit 0x40: the letter 'A' gives 1 with class bits 0x40 but 0 with 0xC0.
int32_t isRotatedAlnum(uint16_t code, uint32_t classBits) {
  if ((classBits & 0x80) != 0) return 0;
  bool alnum =
      (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
  return alnum && (classBits & 0x40) != 0 ? 1 : 0;
}

// A missing record counts as different. The background colour and the characters themselves are
// not compared.
int32_t glyphStyleDiffers(const KwpGlyphRecord* a, const KwpGlyphRecord* b) {
  if (a == nullptr || b == nullptr) return 1;
  return a->fontIndex != b->fontIndex || a->size != b->size || a->flags != b->flags ||
                 a->scale != b->scale || a->textColour != b->textColour
             ? 1
             : 0;
}

// Fills the record in twips and turns the size into pixels only at the end. A result of 0 means
// there is nothing to draw, even though the record may be partly or wholly filled by then.
int32_t prepareGlyph(KwpDoc* doc, const KrViewport* viewport, const KwpChar* cell,
                     const KwpCharProps* props, KwpGlyphRecord* out) {
  if (out == nullptr) return 0;
  out->clear();
  if (doc == nullptr || cell == nullptr || props == nullptr) return 0;
  const KwpCharProps& p = *props;
  out->size = p.altSize;
  // The bits 0x2000 and 0x1000 are underline and strike-through. With them removed, two glyphs
  // that differ only in these decorations count as the same style in glyphStyleDiffers.
  out->flags = static_cast<uint16_t>(p.style & ~0x3000);
  out->scale = p.widthScale;
  out->fontIndex = p.latinFont;
  out->textColour = p.textColour;
  out->backColour = p.backColour;
  // Reversed characters stand in their background colour on a ground of
  // their text colour (the background pass fills it).
  if ((p.style & kReversedStyle) != 0) std::swap(out->textColour, out->backColour);
  // This comes after the exchange of colours, so white wins over a reversed text colour.
  if (doc->m_nDocType == kKwpDocPpt && (p.style & kReliefStyle) != 0) out->textColour = 0xFFFFFF;
  bool hardMark = false;
  if (p.kind == kKwpCharText && (p.kindFlags == kPageField || p.kindFlags == kDateField)) {
    if (p.kindFlags == kPageField) {
      FieldText text;
      // No page is passed in, so the environment's current page must be the one being painted.
      // charAdvance uses the given page's number when it has one, and room and text agree only if
      // both name the same page.
      pageNumberText(doc, KwpLayoutEnv::current().currentPage, cell->code, &text);
      for (int32_t i = 0; i < text.length; ++i) out->append(text.units[i]);
    }
    out->fontIndex = p.eastAsianFont;
    out->size = p.size;
  } else if (p.kind == kKwpCharMark && p.kindFlags != 0) {
    if (KwpNotes::isMarkShown(doc, cell)) out->flags |= 0x0001;
    FieldText text;
    noteMarkText(doc, cell->code, &text, p.kindFlags, KwpLayoutEnv::current().currentPage);
    for (int32_t i = 0; i < text.length; ++i) out->append(text.units[i]);
  } else if (p.kind == kKwpCharHyperlink && p.kindFlags != 0) {
    return 0;
  } else if (p.kind == 6) {
    out->append(cell->code);
    out->fontIndex = p.eastAsianFont;
    out->size = p.size;
  } else {
    if (p.kind == kKwpCharField && p.kindFlags != 0) {
      // Fields with either of these bits produce no glyph at all.
      if ((p.kindFlags & 0x03) != 0) return 0;
      // The low byte of a colour is red, so this is red text with the italic bit. As the colour is
      // then no longer 0, the blue below does not replace it.
      if ((p.kindFlags & 0x18) == 0x18) {
        out->textColour = 0x0000FF;
        out->flags |= 0x4000;
      }
      // Marked text without a colour of its own is drawn blue.
      if ((out->textColour == 0 || out->textColour == 0xFF000000u) &&
          (p.extFlags & kKwpExtColourGiven) == 0) {
        out->textColour = 0xFF0000;
      }
    }
    uint16_t code = cell->code;
    KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
    if (code == 10 || code == 11) {
      // Hard-break marks disappear altogether when marks are hidden. Otherwise they are drawn with
      // the first font and no style bits, so they look alike whatever the text around them.
      if (st->hideMarks != 0) return 0;
      int32_t kind = code == 10 ? p.kindFlags : 0;
      out->append(code);
      out->fontIndex = 0;
      out->flags = 0;
      out->textColour = (kind == 1 || kind == 2) ? 0xFF0000 : 0x808080;
      hardMark = true;
    } else if (code == 9 || code == 32) {
      return 0;
    } else {
      // The size is chosen before the letter-case step below, which scales whichever size stands
      // in the record.
      if (usesEastAsian(code)) {
        out->size = p.size;
        out->fontIndex = p.eastAsianFont;
      }
      uint16_t face[33];
      bool caseBit = !(p.kind == kKwpCharText && p.kindFlags == 8);
      // Small capitals: 'a' becomes 'A' at 80 % of the size, 240 twips giving 192. Being tested
      // first, bit 0x01 wins when bit 0x02, full-size capitals, is set too. Text with kindFlags 8
      // keeps its case.
      if (code >= 'a' && code <= 'z' && (p.extFlags & 0x01) != 0 && caseBit) {
        code = static_cast<uint16_t>(code - 32);
        out->size = static_cast<int32_t>(out->size * 0.8);
      } else if (code >= 'a' && code <= 'z' && (p.extFlags & 0x02) != 0 && caseBit) {
        code = static_cast<uint16_t>(code - 32);
      } else if (code == 0xF023 && isWingdingsFace(faceOf(doc, p.latinFont, face))) {
        // 0xF023 is '#' (0x23) moved up by 0xF000 into the private use area, where symbol fonts
        // keep their glyphs.
        code = '#';
      }
      out->append(code);
    }
  }
  // Text never gets smaller than 2 pixels, and a hard-break mark never larger than 12. At 96 dpi a
  // 200-twip mark comes to 13 pixels at full zoom and is held at 12; at half zoom it comes to 6
  // and, being no more than 7, is not drawn.
  int32_t px = toPixels(viewport, out->size);
  if (px < 2) px = 2;
  if (hardMark && px > 12) px = 12;
  out->size = px;
  return hardMark && px <= 7 ? 0 : 1;
}

// Counts the characters from start that can be handled as one run: text with the same property
// index and codes 33 to 127, at most 254 of them. A space ends the run. The substitutes, when
// given, are indexed like the cells and not from start.
int32_t latinRunLength(KwpDoc* doc, const KwpItemList* chars, int32_t start, int32_t end,
                       const uint16_t* substitutes) {
  if (chars == nullptr || start < 0 || start >= static_cast<int32_t>(chars->count())) return 0;
  const KwpCharPropsPool* pool = doc != nullptr ? &doc->m_charProps : nullptr;
  const KwpChar* first = chars->cellAt(start);
  const KwpCharProps& fr = KwpChar::recordIn(pool, first->propIndex);
  // Testing the first character is enough, because the loop stops at any other property index.
  // Small capitals, bit 0x01, are refused since their letters change size one by one.
  if ((fr.extFlags & 0x05) != 0) return 0;
  if (end > static_cast<int32_t>(chars->count())) end = static_cast<int32_t>(chars->count());
  int32_t n = 0;
  for (int32_t i = start; i < end && n < 254; ++i) {
    const KwpChar* c = chars->cellAt(i);
    const KwpCharProps& r = KwpChar::recordIn(pool, c->propIndex);
    bool text = r.kind == kKwpCharText || (r.kind == kKwpCharField && (r.kindFlags & 0x04) != 0);
    uint16_t code = substitutes != nullptr ? substitutes[i] : c->code;
    if (!text || c->propIndex != first->propIndex || code < 33 || code > 127) break;
    ++n;
  }
  return n;
}

// Turns running positions in twips into whole-pixel advances whose sum stays within a pixel of the
// exact position, so rounding errors do not pile up along the line.
void pixelAdvances(const KrViewport* viewport, int32_t start, int32_t count,
                   const int32_t* positions, int32_t positionCount, int32_t* out) {
  // Positions must hold start .. start + count.
  if (viewport == nullptr || positions == nullptr || out == nullptr || count <= 0 || start < 0 ||
      static_cast<int64_t>(start) + count >= positionCount) {
    // The output is left untouched here, so the caller must not rely on it having been filled.
    return;
  }
  float f = static_cast<float>(viewport->dpiX) * viewport->zoom / 14400000.0f;
  int32_t total = 0;
  float prev = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    float next = static_cast<float>(positions[start + i + 1] - positions[start]) * f;
    int32_t a = static_cast<int32_t>(next - prev + 0.5f);
    total += a;
    // Corrects the drift once it reaches a full pixel. At 96 dpi and full zoom, the positions 0,
    // 156, 312 and 468 are 10.4 pixels apart: the first two advances are 10, and the third becomes
    // 11 because the total of 30 lags behind 31.2.
    int32_t d = static_cast<int32_t>(next - total);
    if (d != 0) {
      a += d;
      total += d;
    }
    out[i] = a;
    prev = next;
  }
}

}  // namespace KwpLayout

// ---- a caption in a rectangle ----

namespace {

// The first characters that take the East Asian face of a caption.
bool takesEastAsianFace(uint16_t c) {
  // The ranges are the same as in usesEastAsian, so a change to one belongs in the other if
  // captions and glyph records are to go on choosing the same font.
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3040 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) ||
         (c >= 0x2190 && c <= 0x2193) || c == 0x3001 || c == 0x3002 || c == 0x300C || c == 0x300D ||
         c == 0x2502 || c == 0x25A0 || c == 0x25CB;
}

// Host locales whose captions keep their screen size (scaled only when they
// do not fit); every other locale scales its captions to the rectangle.
bool keepsScreenSize(uint32_t locale) {
  switch (locale) {
    case 0: case 1: case 28: case 29: case 30: case 34: case 36: case 37: case 38:
      return true;
    default:
      return false;
  }
}

bool isSpaceUnit(uint16_t c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x3000; }

}  // namespace

namespace KwpLayout {

int32_t drawTextInRect(KrPainter* painter, KwpDoc* doc, const uint16_t* text, int32_t length,
                       const KwpCharProps* props, int32_t hAlign, int32_t vAlign, bool vertical,
                       const KrRect* rect, bool fit) {
  if (painter == nullptr || text == nullptr || length <= 0 || rect == nullptr) return 0;
  KrFontContext font;
  int32_t size = 240;
  uint32_t colour = 0;
  uint16_t style = 0;
  if (props != nullptr) {
    // The first character decides the font and size for the whole caption, mixed text included.
    const bool eastAsian = takesEastAsianFace(text[0]);
    const int32_t index = eastAsian ? props->eastAsianFont : props->latinFont;
    size = eastAsian ? props->size : props->altSize;
    if (doc != nullptr) {
      if (const KwpFontRecord* face = doc->m_fonts.getAt(index)) {
        font.setFaceName(face->faceName, face->faceNameLength());
      }
    }
    style = props->style;
    font.setBold((style & 0x8000) != 0 ? 1 : 0);
    font.setItalic((style & 0x4000) != 0 ? 1 : 0);
    if ((style & 0x0003) != 0) size = size * 65 / 100;
    if ((style & 0x0008) != 0) font.setEmboss(1);
    if ((style & 0x0004) != 0) font.setEngrave(1);
    colour = props->textColour & 0x00FFFFFFu;
  }
  // The screen size of the text.
  const int32_t resY = doc != nullptr && doc->m_viewport.dpiY > 0 ? doc->m_viewport.dpiY : 96;
  const int32_t zoom = doc != nullptr && doc->m_viewport.zoom > 0 ? doc->m_viewport.zoom : 10000;
  // Zoom is capped at 100000, ten times full size, which keeps the 32-bit product with the
  // resolution in range.
  int32_t px = KrMulDiv(size, resY * std::min(zoom, 100000), 14400000);
  bool always = false;
  // 100 pixels is only a trial size: it is measured below and then always scaled, up or down, to
  // the rectangle.
  if (fit && !keepsScreenSize(BGetLocale())) {
    px = 100;
    always = true;
  }
  if (px < 1) px = 1;
  font.setSize(px, 1);
  font.setColor(colour);
  const KrString caption(reinterpret_cast<const KrChar*>(text), length);
  int32_t width = font.textWidth(&caption);
  int32_t ascent = font.ascent();
  const int32_t along = vertical ? rect->bottom - rect->top : rect->right - rect->left;
  const int32_t across = vertical ? rect->right - rect->left : rect->bottom - rect->top;
  // Without fit, a caption that is too large keeps its size. With it, a trial width of 400 and
  // ascent of 80 in a space of 200 by 20 give the factor 0.25, so 25 pixels. Width and ascent are
  // scaled by the same factor and not measured again, and the placing below relies on them.
  if (fit && width > 0 && ascent > 0 && (width > along || always || across < ascent)) {
    const double factor = std::min(static_cast<double>(along) / width, static_cast<double>(across) / ascent);
    px = std::max(1, static_cast<int32_t>(px * factor));
    width = static_cast<int32_t>(width * factor);
    ascent = static_cast<int32_t>(ascent * factor);
    font.setSize(px, 1);
  }
  int32_t x = rect->left + 2, y = rect->top + 2;
  if (!vertical) {
    if (hAlign == 1) x = rect->right - width - 2;
    else if (hAlign == 2) x = rect->left + (rect->right - rect->left - width) / 2;
    else if (hAlign == 6) x = rect->left;
    if (vAlign == 1) y = rect->top + (rect->bottom - rect->top - ascent) / 2;
    else if (vAlign == 2) y = rect->bottom - ascent - 2;
  } else {
    // Turned by a quarter: along the height, the ascent across.
    font.setRotation(270);
    // In turned text hAlign works along the height, so 1 means the bottom end. vAlign works across
    // the width: 0 and 3 put the text at the right edge, 1 in the middle, other values at the
    // left.
    if (hAlign == 1) y = rect->bottom - width - 2;
    else if (hAlign == 2) y = rect->top + (rect->bottom - rect->top - width) / 2;
    else if (hAlign == 6) y = rect->top;
    x = rect->left + 2;
    if (vAlign == 1) x = rect->left + (rect->right - rect->left - ascent) / 2;
    else if (vAlign == 0 || vAlign == 3) x = rect->right - ascent - 2;
  }
  KrFontContext* previousFont = painter->selectFont(&font);
  const int32_t previousColour = painter->setColorRef(colour);
  if (hAlign == 6 && !vertical) {
    // Spread: every character one share of the width, the blanks but one
    // counting for none.
    int32_t blanks = 0;
    for (int32_t i = 0; i < length; ++i) blanks += isSpaceUnit(text[i]) ? 1 : 0;
    if (blanks > 0) --blanks;
    const int32_t shares = std::max(1, length - blanks);
    // With no blanks, four characters over 200 pixels stand at 0, 50, 100 and 150. The division
    // drops any remainder.
    const int32_t step = (rect->right - rect->left) / shares;
    for (int32_t i = 0; i < length; ++i) {
      const KrString one(reinterpret_cast<const KrChar*>(text + i), 1);
      painter->drawText(&one, x + i * step, y, 0);
    }
  } else {
    painter->drawText(&caption, x, y, 0);
  }
  if (props != nullptr && !vertical) {
    // Bold text gets its decoration lines drawn 5 pixels longer than the measured width.
    const int32_t end = x + width + ((style & 0x8000) != 0 ? 5 : 0);
    if ((style & 0x2000) != 0) {
      KrPen pen(0, 1, props->underlineColour & 0x00FFFFFFu);
      KrPen* previous = painter->selectPen(&pen);
      painter->drawLine(x, y + ascent + 2, end, y + ascent + 2);
      // The pen exists only in this block, so the painter must be given its earlier one before the
      // block ends. The strike-through below does the same.
      painter->selectPen(previous);
    }
    if ((style & 0x1000) != 0 && props->strikeKind <= 1) {
      KrPen pen(0, 1, colour);
      KrPen* previous = painter->selectPen(&pen);
      if (props->strikeKind == 0) {
        painter->drawLine(x, y + ascent / 2, end, y + ascent / 2);
      } else {
        painter->drawLine(x, y + ascent / 2 - 2, end, y + ascent / 2 - 2);
        painter->drawLine(x, y + ascent / 2 + 2, end, y + ascent / 2 + 2);
      }
      painter->selectPen(previous);
    }
  }
  painter->setColorRef(static_cast<uint32_t>(previousColour));
  if (previousFont != nullptr) painter->selectFont(previousFont);
  return 1;
}

}  // namespace KwpLayout
