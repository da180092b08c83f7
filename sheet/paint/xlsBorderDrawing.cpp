#include "sheet/paint/xlsBorderDrawing.h"

#include <algorithm>
#include <climits>

#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/base/xlsPalette.h"

namespace {

// Dash patterns of the border styles (on, off, ... in pixels at 100 %).
struct DashPattern {
  int32_t count;
  int32_t lengths[6];
};
DashPattern DashesOf(int32_t style) {
  switch (style) {
    case 3:
      return {2, {3, 1}};
    case 4:
    case 7:
      return {2, {1, 1}};
    case 8:
      return {2, {9, 3}};
    case 9:
    case 10:
    case 13:
      return {4, {9, 3, 3, 3}};
    case 11:
    case 12:
      return {6, {9, 3, 3, 3, 3, 3}};
    default:
      return {0, {0}};
  }
}

// A strip [s, e) along the line and [l, h) across it.
void Strip(KrPainter* painter, bool horizontal, int32_t s, int32_t e, int32_t l, int32_t h, uint32_t colour) {
  if (e <= s || h <= l) return;
  if (horizontal)
    painter->fillSolidRect(s, l, e, h, colour);
  else
    painter->fillSolidRect(l, s, h, e, colour);
}

// One edge from a to b along its grid line `at`. The neighbours are the
// edges met at the a and b ends (style and grid line); `outerLow` tells
// that the cell lies towards the larger coordinates across the line.
// `penPx`, `startPx` and `endPx` are the pen widths of the edge and of
// its neighbours.
void Edge(KrPainter* painter, bool horizontal, int32_t at, int32_t a, int32_t b, int32_t style,
          uint32_t colour, uint32_t gapColour, int32_t penPx, int32_t startStyle, int32_t startAt,
          int32_t startPx, int32_t endStyle, int32_t endAt, int32_t endPx, bool outerLow) {
  int32_t lo = 0, hi = 0;
  if (xlsBorderBand(style, at, penPx, &lo, &hi) == 0) return;
  // The dashes scale with the pen's unit: its width over the style's minimum.
  int32_t minWidth = 1;
  if (style != 6) xlsBorderPen(style, nullptr, &minWidth);
  const int32_t unitPx = std::max(1, penPx / std::max(1, minWidth));
  int32_t slo = 0, shi = 0, elo = 0, ehi = 0;
  const int32_t sw = xlsBorderBand(startStyle, startAt, startPx, &slo, &shi);
  const int32_t ew = xlsBorderBand(endStyle, endAt, endPx, &elo, &ehi);
  // Over the band of a wide neighbour, so that the corner closes.
  if (sw > 1) a = std::min(a, slo);
  if (ew > 1) b = std::max(b, ehi);
  if (style != 6) {
    const DashPattern dashes = DashesOf(style);
    if (dashes.count == 0) {
      Strip(painter, horizontal, a, b, lo, hi, colour);
      return;
    }
    int32_t p = a, k = 0;
    while (p < b) {
      const int32_t len = std::max(1, dashes.lengths[k % dashes.count] * unitPx);
      if (k % 2 == 0) Strip(painter, horizontal, p, std::min(p + len, b), lo, hi, colour);
      p += len;
      ++k;
    }
    return;
  }
  // Double: an outer and an inner line with a gap between. The gap never
  // covers a neighbour's lines; at a double neighbour the outer lines meet
  // at the outer corner and the inner ones at the inner corner.
  int32_t outerA = a, outerB = b, innerA = a, innerB = b, gapA = a, gapB = b;
  if (sw > 0) gapA = std::max(a, shi);
  if (ew > 0) gapB = std::min(b, elo);
  if (startStyle == 6) {
    outerA = slo;
    gapA = slo + startPx;
    innerA = shi - startPx;
  }
  if (endStyle == 6) {
    outerB = ehi;
    gapB = ehi - endPx;
    innerB = elo + endPx;
  }
  Strip(painter, horizontal, gapA, gapB, lo + penPx, hi - penPx, gapColour);
  Strip(painter, horizontal, outerLow ? outerA : innerA, outerLow ? outerB : innerB, lo, lo + penPx,
        colour);
  Strip(painter, horizontal, outerLow ? innerA : outerA, outerLow ? innerB : outerB, hi - penPx, hi,
        colour);
}

}  // namespace

int32_t xlsBorderBand(int32_t style, int32_t at, int32_t penPx, int32_t* lo, int32_t* hi) {
  if (style <= 0 || style > 13) return 0;
  penPx = std::max(1, penPx);
  // A double border is its two lines and the gap between them.
  const int32_t width = style == 6 ? 3 * penPx : penPx;
  *lo = at - (width - 1) / 2;
  *hi = *lo + width;
  return width;
}

namespace {

// The dash style of the line format a border style draws with (solid,
// dashed, dotted, dash-dot, dash-dot-dot).
int16_t LineStyleOf(int32_t style) {
  switch (style) {
    case 3:
    case 8:
      return 1;
    case 4:
    case 7:
      return 2;
    case 9:
    case 10:
    case 13:
      return 3;
    case 11:
    case 12:
      return 4;
    default:
      return 0;
  }
}

// The device pixels one pixel of a border's minimum width takes at the
// graphics' resolution and zoom.
int32_t BorderUnitPx(const xlsGraphics* graphics) {
  const int64_t scaled = static_cast<int64_t>(graphics->getResolution()) * graphics->getZoom();
  return static_cast<int32_t>(std::clamp<int64_t>(scaled / 960000, 1, 64));
}

// Selects the pen of a border style (a double border's lines are one
// minimum width each) and colour into the graphics' line format, its weight
// the twips of the style's width at the current zoom; answers the pen's
// width in pixels (0 for no border).
int32_t SelectBorderPen(xlsGraphics* graphics, int32_t style, uint32_t colour) {
  if (style <= 0 || style > 13) return 0;
  int32_t minWidth = 1;
  if (style != 6) xlsBorderPen(style, nullptr, &minWidth);
  const int64_t px = static_cast<int64_t>(std::max(1, minWidth)) * BorderUnitPx(graphics);
  const int64_t scale =
      static_cast<int64_t>(std::min(graphics->getZoom(), 10000)) * graphics->getResolution();
  const int64_t twips = scale > 0 ? (px * 14400000 + scale - 1) / scale : px * 15;
  graphics->lineFormat()->set(LineStyleOf(style),
                              static_cast<int32_t>(kXlsDirectColourMask | (colour & 0xFFFFFF)),
                              static_cast<int32_t>(std::min<int64_t>(twips, INT32_MAX)), 0);
  return BorderPixelWidth(graphics);
}

}  // namespace

void DrawCellBorders(const xlsBorderSpec& spec, xlsGraphics* graphics, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2, bool drawLeft, bool drawTop, bool drawRight,
                     bool drawBottom, bool mirrored) {
  if (graphics == nullptr || graphics->getDevice() == nullptr) return;
  KrPainter* painter = graphics->getDevice();
  // Device pixels: the graphics' origin moves the cell.
  x1 += graphics->originX(), x2 += graphics->originX();
  y1 += graphics->originY(), y2 += graphics->originY();
  // The styles and colours drawn at x1 and x2.
  const bool atX1 = mirrored ? drawRight : drawLeft, atX2 = mirrored ? drawLeft : drawRight;
  const int32_t sx1 = atX1 ? spec.styles[mirrored ? 2 : 0] : 0, sx2 = atX2 ? spec.styles[mirrored ? 0 : 2] : 0;
  const uint32_t cx1 = spec.colours[mirrored ? 2 : 0], cx2 = spec.colours[mirrored ? 0 : 2];
  const int32_t sy1 = drawTop ? spec.styles[1] : 0, sy2 = drawBottom ? spec.styles[3] : 0;
  const uint32_t cy1 = spec.colours[1], cy2 = spec.colours[3];
  // The pen widths of the four edges, which also give the neighbours' bands
  // at the corners.
  const int32_t wx1 = SelectBorderPen(graphics, sx1, cx1),
                wy1 = SelectBorderPen(graphics, sy1, cy1);
  const int32_t wx2 = SelectBorderPen(graphics, sx2, cx2),
                wy2 = SelectBorderPen(graphics, sy2, cy2);
  const uint32_t gap = spec.gapColour;
  // Each edge with its own pen selected.
  SelectBorderPen(graphics, sx1, cx1);
  Edge(painter, false, x1, y1, y2 + 1, sx1, cx1, gap, wx1, sy1, y1, wy1, sy2, y2, wy2, true);
  SelectBorderPen(graphics, sy1, cy1);
  Edge(painter, true, y1, x1, x2 + 1, sy1, cy1, gap, wy1, sx1, x1, wx1, sx2, x2, wx2, true);
  SelectBorderPen(graphics, sx2, cx2);
  Edge(painter, false, x2, y1, y2 + 1, sx2, cx2, gap, wx2, sy1, y1, wy1, sy2, y2, wy2, false);
  SelectBorderPen(graphics, sy2, cy2);
  Edge(painter, true, y2, x1, x2 + 1, sy2, cy2, gap, wy2, sx1, x1, wx1, sx2, x2, wx2, false);
  if (spec.diagStyle != 0 && (spec.diagKind & 3) != 0) {
    // A double diagonal is two lines of the unit width two units apart.
    const int32_t width = SelectBorderPen(graphics, spec.diagStyle, spec.diagColour);
    if (width > 0) {
      KrPen pen(0, width, spec.diagColour);
      KrPen* old = painter->selectPen(&pen);
      const int32_t offsets[2] = {spec.diagStyle == 6 ? -width : 0, width};
      for (int32_t k = 0; k < (spec.diagStyle == 6 ? 2 : 1); ++k) {
        const int32_t d = spec.diagStyle == 6 ? offsets[k] : 0;
        if (spec.diagKind & 1) painter->drawLine(x1 + 1, y1 + 1 + d, x2, y2 + d);
        if (spec.diagKind & 2) painter->drawLine(x1 + 1, y2 + d, x2, y1 + 1 + d);
      }
      painter->selectPen(old);
    }
  }
}

void DrawCellBordersThin(const xlsBorderSpec& spec, xlsGraphics* graphics, int32_t x1, int32_t y1,
                         int32_t x2, int32_t y2, bool drawLeft, bool drawTop, bool drawRight,
                         bool drawBottom, bool mirrored, bool thin) {
  if (!thin) {
    DrawCellBorders(spec, graphics, x1, y1, x2, y2, drawLeft, drawTop, drawRight, drawBottom,
                    mirrored);
    return;
  }
  // Drawn from a copy, so the caller's specification stays as it was.
  xlsBorderSpec plain = spec;
  for (uint8_t& s : plain.styles)
    if (s != 0) s = 1;
  if (plain.diagStyle != 0) plain.diagStyle = 1;
  DrawCellBorders(plain, graphics, x1, y1, x2, y2, drawLeft, drawTop, drawRight, drawBottom,
                  mirrored);
}

int32_t BorderPixelWidth(xlsGraphics* graphics) {
  if (graphics == nullptr || graphics->lineFormat() == nullptr) return 1;
  const int32_t width = graphics->linePixelWidth();
  // The twips of `width` pixels as the lines are scaled (never above 100 %),
  // rounded up so that they give `width` pixels again.
  const int64_t scale =
      static_cast<int64_t>(std::min(graphics->getZoom(), 10000)) * graphics->getResolution();
  if (scale <= 0) return width;
  const int64_t twips = (static_cast<int64_t>(width) * 14400000 + scale - 1) / scale;
  xlsLineFormat* line = graphics->lineFormat();
  if (twips > line->weight)
    line->weight = static_cast<int32_t>(std::min<int64_t>(twips, INT32_MAX));
  return width;
}
