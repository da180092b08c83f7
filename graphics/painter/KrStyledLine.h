// One straight line through a painter with a temporary pen: plain, or in the
// style of a line kind (the underline kinds of text: single, double, thick,
// dotted, dashed, wavy and their heavy forms) with an optional grey shadow.
// The painter's pen is put back afterwards.
//
// Coordinates are device pixels; a horizontal line of width 1 lies on row y
// itself (a vertical one on column x), from its start point up to its end.
//
// Not the drawing objects' styled line (graphics/shape/KrDrawingFigures.h),
// which takes a dash style and compound kind packed in one word.
#pragma once

#include <cstdint>

class KrPainter;
class KrPen;

// Draws (x1, y1)-(x2, y2) with a pen of the style, width (below 1 counts as
// 1) and colour (0x00BBGGRR), of the compound kind.
void drawLineWithPen(KrPainter* painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t width, uint32_t color, uint8_t compound, uint32_t penStyle);

// The pen settings of a line kind for a line of the given width: pen style
// (0 for the wave pen), compound kind, drawn width and the downward offset
// of the line.
struct KrStyledLinePen {
  uint32_t style;
  uint8_t compound;
  int32_t width;
  int32_t offset;
  bool wave;
  int32_t waveSize;
};
KrStyledLinePen KrStyledLinePenFor(uint16_t kind, int32_t width, bool horizontal);

// Draws the line in the style of the kind: 3 a double line of three times
// the width pushed down by the width, 4/12 and 5/13 and 6/17 and 7/14 and
// 8/15 dotted and dashed forms, 9/16 a wave and 10 a wave three times as
// thick; kinds 9 to 17 at twice the width; 11 and any other kind solid.
// With `shadow` a 0xC0C0C0 copy of the line is drawn first, moved 5 pixels
// right and 5 down.
void drawStyledLine(KrPainter* painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t width, uint32_t color, uint16_t kind, bool shadow);
