#include "sheet/paint/xlsBorderDrawing.h"

#include <algorithm>
#include <climits>

#include "graphics/KrPainter.h"
#include "graphics/KrPen.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/xlsCellFormat.h"
#include "sheet/xlsPalette.h"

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
void Edge(KrPainter* painter, bool horizontal, int32_t at, int32_t a, int32_t b, int32_t style, uint32_t colour,
          uint32_t gapColour, int32_t unitPx, int32_t startStyle, int32_t startAt, int32_t endStyle, int32_t endAt,
          bool outerLow) {
  int32_t lo = 0, hi = 0;
  if (xlsBorderBand(style, at, unitPx, &lo, &hi) == 0) return;
  int32_t slo = 0, shi = 0, elo = 0, ehi = 0;
  const int32_t sw = xlsBorderBand(startStyle, startAt, unitPx, &slo, &shi);
  const int32_t ew = xlsBorderBand(endStyle, endAt, unitPx, &elo, &ehi);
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
    gapA = slo + unitPx;
    innerA = shi - unitPx;
  }
  if (endStyle == 6) {
    outerB = ehi;
    gapB = ehi - unitPx;
    innerB = elo + unitPx;
  }
  Strip(painter, horizontal, gapA, gapB, lo + unitPx, hi - unitPx, gapColour);
  Strip(painter, horizontal, outerLow ? outerA : innerA, outerLow ? outerB : innerB, lo, lo + unitPx, colour);
  Strip(painter, horizontal, outerLow ? innerA : outerA, outerLow ? innerB : outerB, hi - unitPx, hi, colour);
}

}  // namespace

int32_t xlsBorderBand(int32_t style, int32_t at, int32_t unitPx, int32_t* lo, int32_t* hi) {
  if (style <= 0 || style > 13) return 0;
  int32_t width = 1;
  xlsBorderPen(style, nullptr, &width);
  if (style == 6) width = 3;
  width = std::max(1, width * std::max(1, unitPx));
  *lo = at - (width - 1) / 2;
  *hi = *lo + width;
  return width;
}

void DrawCellBorders(const xlsBorderSpec& spec, KrPainter* painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     bool drawLeft, bool drawTop, bool drawRight, bool drawBottom, bool mirrored, int32_t unitPx) {
  if (painter == nullptr) return;
  unitPx = std::max(1, unitPx);
  // The styles and colours drawn at x1 and x2.
  const bool atX1 = mirrored ? drawRight : drawLeft, atX2 = mirrored ? drawLeft : drawRight;
  const int32_t sx1 = atX1 ? spec.styles[mirrored ? 2 : 0] : 0, sx2 = atX2 ? spec.styles[mirrored ? 0 : 2] : 0;
  const uint32_t cx1 = spec.colours[mirrored ? 2 : 0], cx2 = spec.colours[mirrored ? 0 : 2];
  const int32_t sy1 = drawTop ? spec.styles[1] : 0, sy2 = drawBottom ? spec.styles[3] : 0;
  const uint32_t gap = spec.gapColour;
  Edge(painter, false, x1, y1, y2 + 1, sx1, cx1, gap, unitPx, sy1, y1, sy2, y2, true);
  Edge(painter, true, y1, x1, x2 + 1, sy1, spec.colours[1], gap, unitPx, sx1, x1, sx2, x2, true);
  Edge(painter, false, x2, y1, y2 + 1, sx2, cx2, gap, unitPx, sy1, y1, sy2, y2, false);
  Edge(painter, true, y2, x1, x2 + 1, sy2, spec.colours[3], gap, unitPx, sx1, x1, sx2, x2, false);
  if (spec.diagStyle != 0 && (spec.diagKind & 3) != 0) {
    int32_t width = 1;
    if (spec.diagStyle != 6) xlsBorderPen(spec.diagStyle, nullptr, &width);
    KrPen pen(0, width * unitPx, spec.diagColour);
    KrPen* old = painter->selectPen(&pen);
    // A double diagonal is two lines two pixels apart.
    const int32_t offsets[2] = {spec.diagStyle == 6 ? -unitPx : 0, unitPx};
    for (int32_t k = 0; k < (spec.diagStyle == 6 ? 2 : 1); ++k) {
      const int32_t d = spec.diagStyle == 6 ? offsets[k] : 0;
      if (spec.diagKind & 1) painter->drawLine(x1 + 1, y1 + 1 + d, x2, y2 + d);
      if (spec.diagKind & 2) painter->drawLine(x1 + 1, y2 + d, x2, y1 + 1 + d);
    }
    painter->selectPen(old);
  }
}

void DrawCellBordersThin(const xlsBorderSpec& spec, KrPainter* painter, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2, bool drawLeft, bool drawTop, bool drawRight, bool drawBottom, bool mirrored,
                         bool thin, int32_t unitPx) {
  if (!thin) {
    DrawCellBorders(spec, painter, x1, y1, x2, y2, drawLeft, drawTop, drawRight, drawBottom, mirrored, unitPx);
    return;
  }
  // Drawn from a copy, so the caller's specification stays as it was.
  xlsBorderSpec plain = spec;
  for (uint8_t& s : plain.styles)
    if (s != 0) s = 1;
  if (plain.diagStyle != 0) plain.diagStyle = 1;
  DrawCellBorders(plain, painter, x1, y1, x2, y2, drawLeft, drawTop, drawRight, drawBottom, mirrored, unitPx);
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
