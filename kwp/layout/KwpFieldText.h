// Field text, note-mark text and glyph records: the visible text and width
// of characters that do not draw themselves (page-number and date fields,
// footnote and endnote marks, hard-break marks, small capitals), the glyph
// record the painter fills for every drawn character, and small helpers of
// the typesetting core and the text-frame painter.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KrPainter;
class KrViewport;
class KwpCharProps;
class KwpDoc;
class KwpItemList;
class KwpLine;
class KwpPage;
struct KwpChar;
struct KwpGlyphRecord;

namespace KwpLayout {

// Output buffer of field and note texts (bounded; longer texts are cut).
struct FieldText {
  static constexpr int32_t kCapacity = 64;
  uint16_t units[kCapacity];
  int32_t length;
};

int32_t prepareGlyph(KwpDoc* doc, const KrViewport* viewport, const KwpChar* cell,
                     const KwpCharProps* props, KwpGlyphRecord* out);
int32_t charAdvance(KwpDoc* doc, KwpPage* page, const KwpChar* cell, bool vertical,
                    const KwpItemList* chars, int32_t index);
int32_t charAdvanceAt(KwpDoc* doc, KwpLine* line, int32_t index);
int32_t fieldWidth(KwpDoc* doc, KwpPage* page, const KwpCharProps* props, const KwpChar* cell);
void pageNumberText(KwpDoc* doc, int32_t pageIndex, uint16_t fieldCode, FieldText* out);
void toRoman(int32_t number, FieldText* out);
// The date field's text: the current local date in the style's list
// (0 Korean, 1 English, 2 Korean with Chinese characters) at the index.
void dateFieldText(int32_t style, int32_t formatIndex, FieldText* out);
// With the page it stands on (its number; 0 when not known), a footnote
// mark of a document whose footnotes restart on each page shows its place
// among the page's footnotes.
void noteMarkText(KwpDoc* doc, int32_t noteNumber, FieldText* out, int32_t markFlags,
                  int32_t pageNumber = 0);
int32_t measureCharIfAny(KwpDoc* doc, const KwpCharProps* props, uint16_t code,
                         const KwpItemList* chars, int32_t index, int32_t uprightClass);
int32_t measureByteText(KwpDoc* doc, const char* text, int32_t fontIndex, int32_t size,
                        uint16_t flags, int32_t scale);
int32_t measureWideText(KwpDoc* doc, const uint16_t* text, int32_t length, int32_t fontIndex,
                        int32_t size, uint16_t flags, int32_t scale);
uint16_t kanaPunctuation(uint16_t code, uint16_t nextCode);
int32_t isRotatedAlnum(uint16_t code, uint32_t classBits);
int32_t glyphStyleDiffers(const KwpGlyphRecord* a, const KwpGlyphRecord* b);
void drawDecorationLine(KrPainter* painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        int32_t thickness, uint32_t colour, const KwpCharProps* props);
int32_t latinRunLength(KwpDoc* doc, const KwpItemList* chars, int32_t start, int32_t end,
                       const uint16_t* substitutes);
void pixelAdvances(const KrViewport* viewport, int32_t start, int32_t count,
                   const int32_t* positions, int32_t positionCount, int32_t* out);
// A caption in a rectangle (pixels) of the painter: the text in the
// properties' face, size, colour and decorations (none: 12 pt black), at
// the document's screen scale, placed by the alignments (horizontal 1
// right, 2 centre, 6 spread, other left; vertical 1 centre, 2 bottom,
// other top); with fit, or a rectangle too small, scaled to fit it. 1 when
// drawn; 0 without a painter, text or rectangle.
int32_t drawTextInRect(KrPainter* painter, KwpDoc* doc, const uint16_t* text, int32_t length,
                       const KwpCharProps* props, int32_t hAlign, int32_t vAlign, bool vertical,
                       const KrRect* rect, bool fit);

}  // namespace KwpLayout
