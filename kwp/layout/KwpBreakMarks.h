// Breaks, break marks and character marks. Page, column and section breaks
// are text characters of code 10 whose record flags give the break kind
// (1 page, 2 column, 3-6 section: next page, continuous, even page, odd
// page); code 11 is a line break and code 12 an engraved rule. Layout asks
// which break a line holds and whether the text after a page break may flow
// into a frame; the text-frame painter draws the marks through the rest.
// Drawing positions are device pixels.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KrPainter;
class KrViewport;
class KwpCharProps;
class KwpDoc;
class KwpFrame;
class KwpLine;

namespace KwpLayout {

// The break kind of a cell (0 when it is not a break character).
int32_t breakKindOf(const KwpDoc* doc, const KwpLine* line, int32_t index);
// The label of a break kind 1..6 ("Page Break", ...), null for other kinds.
const char* breakMarkLabel(int32_t kind);

int32_t lineBreakKind(const KwpLine* line);
KwpLine* nextLineForFrame(KwpFrame* previousFrame, KwpLine* line, KwpFrame* targetFrame);

void drawBreakMark(KrPainter* painter, KwpDoc* doc, const KwpCharProps* props, int32_t kind,
                   int32_t x1, int32_t y, int32_t x2, int32_t y2);
// The same label for a vertical line: a rule at x from y1 to y2 (either
// way round) with the label turned to read down it where it fits.
void drawBreakMarkVertical(KrPainter* painter, KwpDoc* doc, int32_t kind, int32_t x, int32_t y1,
                           int32_t y2);
void drawEngravedRule(KrPainter* painter, int32_t x, int32_t y, int32_t length, int32_t thickness,
                      bool vertical);
void drawEmphasisDot(KrPainter* painter, int32_t x, int32_t y, bool hollow, int32_t fontHeight,
                     int32_t advance, uint32_t colour);
void drawHardBreakMark(KrPainter* painter, KwpDoc* doc, const KrRect& drawArea, uint16_t code,
                       int32_t x, int32_t y, int32_t direction, uint32_t colour, bool mirror);
bool isMarkCellVisible(const KrRect& drawArea, int32_t x, int32_t y, int32_t size, int32_t width);
// Highlights the find hits of the environment that fall into the line; the
// line is drawn at device (x, y) (its baseline).
void drawFindHits(KrPainter* painter, const KrViewport* viewport, KwpFrame* frame, KwpLine* line,
                  int32_t x, int32_t y);
void drawFindHitsVertical(KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                          KwpLine* line, int32_t x, int32_t y);
// The device rectangles drawFindHits fills (for painters and tests); count
// written, at most capacity.
int32_t findHitRects(const KrViewport* viewport, KwpFrame* frame, KwpLine* line, int32_t x,
                     int32_t y, bool verticalText, KrRect* out, int32_t capacity);

}  // namespace KwpLayout
