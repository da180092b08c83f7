// Fills of charts and drawing objects (xlsFillFormat) painted into a
// rectangle: solid, the 8 x 8 hatch patterns, two-colour gradients and the
// shaded faces of 3-D parts.
//
// Hatch pattern p (2-55) is row p - 2 of the pattern table, one byte a
// line, top line first, as the drawing context's brush counts them and the
// readers give them (a DrawingML preset's code + 1, a matched pattern
// picture's row + 2). A set bit shows the fore colour, a clear bit the back
// colour, as the painter's pattern brush takes its two colours: the readers
// keep a hatch's own pattern colour as the back colour and its ground as
// the fore colour. Patterns 56-60 have no row: they fill solid in the fore
// colour. Gradient kinds 62-75 name their direction (see DrawGradient).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/geometry/KrPoint.h"

class KrPainter;
class xlsFillFormat;
class xlsLineFormat;

// Row `pattern - 2` of the table (8 bytes), or null outside 2-55.
const uint8_t* xlsHatchPattern(int32_t pattern);

// Paints one fill into [left, right) x [top, bottom). Colours of the fill
// are turned into painter colours (0x00BBGGRR) by `colourOf`. Shade modes:
// 0 and 1 draw the fill, 2 nothing, 3 and 4 a solid face brightened to 113
// and 130 %, 5 and 6 darkened to 87 and 60 %.
void FillShape(const xlsFillFormat* fill, KrPainter* painter, int32_t left, int32_t top, int32_t right,
               int32_t bottom, int32_t shadeMode, const std::function<uint32_t(int32_t)>& colourOf);

// A two-colour gradient of kind 62-75 from f to b (painter colours): 62
// down, 63 across, 64/70/71 diagonal from the top left, 72 diagonal from
// the top right, 65/73 the same from b to f, 68/69 from the centre of
// either diagonal, 67 across in two halves, 66/74/75 down in two halves.
void DrawGradient(KrPainter* painter, int32_t kind, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  uint32_t f, uint32_t b);

// Bands from a to b along x (`across`) or y, as many as the largest colour
// component difference and at most one a pixel.
void DrawLinearGradient(KrPainter* painter, bool across, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, uint32_t a, uint32_t b);
// A diagonal gradient from a to b starting at the top left (or, with
// `fromRight`, the top right); `centred`: a across the middle of the
// diagonal, b towards both corners.
void DrawDiagonalGradient(KrPainter* painter, bool fromRight, bool centred, int32_t left,
                          int32_t top, int32_t right, int32_t bottom, uint32_t a, uint32_t b);

// One item of a shape's outline: a run of device points, open or closed.
// Items of kind 15 are drawn grey; items of kind 16 are not stroked.
struct xlsShapePathItem {
  static constexpr int32_t kGrey = 15;
  static constexpr int32_t kNoStroke = 16;
  int32_t kind = 0;
  bool closed = false;
  std::vector<KrPoint> points;
};

// Fills the closed items of a shape's outline (three points at least) with
// the fill's fore colour (hatches too), brightened to 107 and 113 % or
// darkened to 80 and 60 % for shade modes 3-6; mode 2 draws nothing.
void FillPathItems(const xlsFillFormat* fill, KrPainter* painter,
                   const std::vector<xlsShapePathItem>& items, int32_t shadeMode,
                   const std::function<uint32_t(int32_t)>& colourOf);

// True when the line format holds line ends to draw. Line ends whose start
// and end kinds are both 0 are dropped from the format and count as none.
bool HasDecoration(xlsLineFormat* line);
// Draws the line ends of the format at both ends of the item's points, the
// line `widthPx` pixels wide, in the painter colour.
void DrawDecoration(const xlsLineFormat* line, KrPainter* painter, const xlsShapePathItem& item, int32_t widthPx,
                    uint32_t colour);
// Strokes a shape's outline with the line format's pen: nothing for style
// 255; the width is the format's weight (twips) at `dpi`, at least a pixel;
// the line ends first, then every item but those of kind 16. Colours are
// turned into painter colours by `colourOf`.
void StrokeShapeOutline(xlsLineFormat* line, KrPainter* painter, const std::vector<xlsShapePathItem>& items,
                        int32_t dpi, const std::function<uint32_t(int32_t)>& colourOf);
