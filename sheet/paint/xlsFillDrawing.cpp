/*
 * Paints the insides and outlines of drawn shapes through the painter, using solid rectangles,
 * polygons, ellipses and polylines. Rectangular shapes go through FillShape, which sorts the fill
 * kind into nothing, flat shade, solid, hatch or gradient, and passes gradients on to the linear
 * and diagonal routines. Free outlines come as path items: FillPathItems fills the closed ones in
 * one colour, and StrokeShapeOutline draws line ends first and then the lines. Colours are
 * resolved by the caller's colourOf function. Wherever a pen or brush local to this code is
 * selected, the previous one is put back before the local one goes away.
 */
#include "sheet/paint/xlsFillDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "sheet/base/xlsLineEnds.h"
#include "sheet/base/xlsPalette.h"

namespace {
// One row for each of patterns 2 to 55, so pattern p is at index p - 2. Each byte is one pixel
// line of an 8 by 8 tile with the high bit leftmost; a set bit takes the fore colour and a clear
// bit the back colour.
const uint8_t kPatterns[54][8] = {
    {0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F}, {0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF, 0x7F},
    {0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77}, {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77},
    {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}, {0xEA, 0x55, 0xAA, 0x55, 0xAE, 0x55, 0xAA, 0x55},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88},
    {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}, {0x7C, 0xF8, 0xF1, 0xE3, 0xC7, 0x8F, 0x1F, 0x3E},
    {0x3E, 0x1F, 0x8F, 0xC7, 0xE3, 0xF1, 0xF8, 0x7C}, {0x66, 0x99, 0x99, 0x66, 0x66, 0x99, 0x99, 0x66},
    {0x66, 0x00, 0x99, 0x00, 0x66, 0x00, 0x99, 0x00}, {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00},
    {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}, {0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77},
    {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE}, {0x77, 0x77, 0x77, 0x00, 0x77, 0x77, 0x77, 0x00},
    {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}, {0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77},
    {0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF, 0x7F}, {0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F},
    {0xEA, 0x55, 0xAA, 0x55, 0xAE, 0x55, 0xAA, 0x55}, {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11},
    {0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00, 0x88}, {0x00, 0x01, 0x00, 0x10, 0x00, 0x01, 0x00, 0x10},
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}, {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
    {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x00}, {0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x55},
    {0xF7, 0xF7, 0xF7, 0x00, 0x7F, 0x7F, 0x7F, 0x00}, {0x7E, 0xBD, 0xDB, 0xE7, 0xF7, 0xFB, 0xFD, 0xFE},
    {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
    {0xF7, 0xF7, 0xF7, 0xF7, 0x7F, 0x7F, 0x7F, 0x7F}, {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F},
    {0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33}, {0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC},
    {0xFF, 0xFF, 0xEE, 0xDD, 0xBB, 0x77, 0xFF, 0xFF}, {0xFF, 0xFF, 0x77, 0xBB, 0xDD, 0xEE, 0xFF, 0xFF},
    {0xFF, 0xEF, 0xC7, 0x83, 0x01, 0x83, 0xC7, 0xEF}, {0xFE, 0x7D, 0xBB, 0xD7, 0xEF, 0xD7, 0xBB, 0x7D},
    {0xFF, 0xDD, 0xFF, 0xF7, 0xFF, 0xDD, 0xFF, 0x7F}, {0x72, 0xF3, 0x3F, 0x27, 0xE4, 0xFC, 0xCF, 0x4E},
    {0xFB, 0xDF, 0xFE, 0xEF, 0xFD, 0xBF, 0xF7, 0x7F}, {0xE7, 0xDB, 0xBD, 0x7E, 0xE7, 0xDB, 0xBD, 0x7E},
    {0x7F, 0xFE, 0x7F, 0xFF, 0xEF, 0xF7, 0xEF, 0xFF}, {0x3F, 0xDA, 0xE7, 0xFF, 0x3F, 0xDA, 0xE7, 0xFF},
    {0xFE, 0xFE, 0xFD, 0xF3, 0xCF, 0xB7, 0x7B, 0xFC}, {0xAE, 0xDD, 0xEB, 0x77, 0xBA, 0xDD, 0xAB, 0x77},
    {0x0F, 0x0F, 0x0F, 0x0F, 0xAA, 0x55, 0xAA, 0x55}, {0x07, 0x07, 0x67, 0x88, 0x70, 0x70, 0x76, 0x88}};

// Step i of `steps` from a to b, per component.
uint32_t Mix(uint32_t a, uint32_t b, int32_t i, int32_t steps) {
  // i must lie in 0 to steps, or a component could leave its byte and spill into its neighbour.
  // Fractions are cut off: from 0 to 255 at step 1 of 2 gives 127. Bits above the third byte are
  // dropped.
  uint32_t out = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const double x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(x + (y - x) * i / std::max(1, steps)) << shift;
  }
  return out;
}

// The gradients use this as an upper limit for their number of bands, since more bands than colour
// levels would only repeat colours.
int32_t LargestDifference(uint32_t a, uint32_t b) {
  int32_t d = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8)
    d = std::max(d, std::abs(static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF)));
  return d;
}

}  // namespace

// Null means that the pattern is not a hatch; FillShape relies on this to tell hatches from solid
// fills and gradients.
const uint8_t* xlsHatchPattern(int32_t pattern) {
  return pattern >= 2 && pattern <= 55 ? kPatterns[pattern - 2] : nullptr;
}

void DrawLinearGradient(KrPainter* p, bool across, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, uint32_t a, uint32_t b) {
  if (p == nullptr) return;
  const int32_t from = across ? left : top, to = across ? right : bottom;
  const int32_t extent = to - from;
  if (extent <= 0) return;
  // With no more bands than pixels, each band is at least one pixel wide.
  const int32_t steps = std::max(1, std::min(LargestDifference(a, b), extent));
  for (int32_t i = 0; i < steps; ++i) {
    // A band ends where the next one starts, so no gap or overlap arises from rounding: 10 pixels
    // in 3 bands are cut at 0, 3, 6 and 10. The product is taken in 64 bits so that large extents
    // don't overflow.
    const int32_t s = from + static_cast<int32_t>(static_cast<int64_t>(extent) * i / steps);
    const int32_t e = from + static_cast<int32_t>(static_cast<int64_t>(extent) * (i + 1) / steps);
    // Dividing by steps - 1 makes the last band exactly b. A single band is drawn in a.
    const uint32_t c = Mix(a, b, i, std::max(1, steps - 1));
    if (across)
      p->fillSolidRect(s, top, e, bottom, c);
    else
      p->fillSolidRect(left, s, right, e, c);
  }
}

// The colour follows x + y (from the top left) or (w - x) + y (from the top
// right), drawn line by line in runs of equal colour.
void DrawDiagonalGradient(KrPainter* p, bool fromRight, bool centred, int32_t left, int32_t top,
                          int32_t right, int32_t bottom, uint32_t a, uint32_t b) {
  if (p == nullptr) return;
  const int32_t w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  // The largest value d can reach, at the corner opposite the start. Dividing by span + 1 below
  // therefore keeps step under steps.
  const int32_t span = std::max(1, w + h - 2);
  const int32_t steps = std::max(1, std::min(LargestDifference(a, b), std::min(w, h)));
  for (int32_t y = 0; y < h; ++y) {
    int32_t runStart = 0;
    uint32_t runColour = 0;
    // x runs one past the last column so that the final run of the line is drawn too; no colour is
    // computed for that extra column.
    for (int32_t x = 0; x <= w; ++x) {
      uint32_t c = 0;
      if (x < w) {
        const int32_t d = (fromRight ? (w - 1 - x) : x) + y;
        int32_t step = static_cast<int32_t>(static_cast<int64_t>(d) * steps / (span + 1));
        // Folds the steps about the middle, so that a lies along the centre diagonal and b at both
        // corners: with 5 steps, 0 to 4 become 4, 2, 0, 2, 4.
        if (centred) step = std::abs(2 * step - (steps - 1));
        c = Mix(a, b, std::min(step, steps - 1), std::max(1, steps - 1));
      }
      if (x == w || (x > 0 && c != runColour)) {
        p->fillSolidRect(left + runStart, top + y, left + x, top + y + 1, runColour);
        runStart = x;
      }
      runColour = c;
    }
  }
}
// Kinds 62 to 75 choose a direction and which colour comes first; passing the colours swapped
// reverses a gradient. The centred diagonals get b first, which puts the back colour in the middle
// and the fore colour at the corners.
void DrawGradient(KrPainter* p, int32_t kind, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t f,
                  uint32_t b) {
  if (p == nullptr || right <= left || bottom <= top) return;
  // The two-part gradients share this middle as the end of one half and the start of the other. In
  // a shape one pixel wide or high the first half is empty and draws nothing, and the second
  // covers the pixel.
  const int32_t midX = left + (right - left) / 2, midY = top + (bottom - top) / 2;
  switch (kind) {
    case 62:
      DrawLinearGradient(p, false, left, top, right, bottom, f, b);
      break;
    case 63:
      DrawLinearGradient(p, true, left, top, right, bottom, f, b);
      break;
    case 64:
    case 70:
    case 71:
      DrawDiagonalGradient(p, false, false, left, top, right, bottom, f, b);
      break;
    case 72:
      DrawDiagonalGradient(p, true, false, left, top, right, bottom, f, b);
      break;
    case 65:
    case 73:
      DrawDiagonalGradient(p, true, false, left, top, right, bottom, b, f);
      break;
    case 68:
      DrawDiagonalGradient(p, false, true, left, top, right, bottom, b, f);
      break;
    case 69:
      DrawDiagonalGradient(p, true, true, left, top, right, bottom, b, f);
      break;
    case 67:
      DrawLinearGradient(p, true, left, top, midX, bottom, b, f);
      DrawLinearGradient(p, true, midX, top, right, bottom, f, b);
      break;
    case 66:
    case 74:
    case 75:
      DrawLinearGradient(p, false, left, top, right, midY, f, b);
      DrawLinearGradient(p, false, left, midY, right, bottom, b, f);
      break;
    default:
      break;
  }
}

void FillShape(const xlsFillFormat* fill, KrPainter* p, int32_t left, int32_t top, int32_t right, int32_t bottom,
               int32_t shadeMode, const std::function<uint32_t(int32_t)>& colourOf) {
  if (fill == nullptr || p == nullptr || right <= left || bottom <= top || shadeMode == 2) return;
  const int32_t kind = fill->pattern;
  // These kinds leave the shape unpainted, and colourOf is not asked for them. Past this point it
  // is called unchecked, so it must hold a function.
  if (kind <= 0 || kind > 75 || kind == 61) return;
  const uint32_t fore = colourOf(fill->foreColor), back = colourOf(fill->backColor);
  if (shadeMode >= 3 && shadeMode <= 6) {
    static const int32_t kPercent[4] = {113, 130, 87, 60};
    // A shaded face is one flat colour, without hatch or gradient: a hatch is represented by its
    // back colour, other kinds by their fore colour. Shade mode 3 takes the first percentage and
    // mode 6 the last.
    const uint32_t face = xlsHatchPattern(kind) != nullptr ? back : fore;
    p->fillSolidRect(left, top, right, bottom, ScaleColorBrightness(face, kPercent[shadeMode - 3]));
    return;
  }
  if (kind == 1 || (kind >= 56 && kind <= 60)) {
    // Patterns past the table's last row draw solid in the fore colour.
    p->fillSolidRect(left, top, right, bottom, fore);
    return;
  }
  if (const uint8_t* rows = xlsHatchPattern(kind)) {
    for (int32_t y = top; y < bottom; ++y) {
      // The tile is anchored at the shape's top left corner, so the hatch moves along with the
      // shape.
      const uint8_t bits = rows[(y - top) & 7];
      int32_t runStart = left;
      bool runFore = (bits & 0x80) != 0;
      for (int32_t x = left; x <= right; ++x) {
        const bool isFore = x < right && ((bits >> (7 - ((x - left) & 7))) & 1) != 0;
        // Neighbouring pixels of one colour are drawn as one rectangle, and the right edge closes
        // the last run. A byte 0xF0 over 10 pixels gives fore 0 to 4, back 4 to 8 and fore 8 to
        // 10.
        if (x == right || isFore != runFore) {
          p->fillSolidRect(runStart, y, x, y + 1, runFore ? fore : back);
          runStart = x;
          runFore = isFore;
        }
      }
    }
    return;
  }
  // A gradient between equal colours is that colour.
  if (fore == back) {
    p->fillSolidRect(left, top, right, bottom, fore);
    return;
  }
  // Only kinds 62 to 75 get this far, the others having returned above.
  DrawGradient(p, kind, left, top, right, bottom, fore, back);
}

namespace {

// Line ends drawn with the painter: solid polygons and ellipses in the line
// colour; the width it reports is in hundredths of a pixel.
class EndPainter : public xlsLinePainterContext {
 public:
  // The painter is borrowed and must outlive this object. The brush belongs to the object, which
  // is why each drawing call deselects it again before returning.
  EndPainter(KrPainter* painter, int32_t width, uint32_t colour) : painter_(painter), width_(width), brush_(colour) {}
  int32_t lineWidthPixels() const override { return width_; }
  void fillPolygon(const int32_t* xs, const int32_t* ys, int32_t count) override {
    if (count < 3) return;
    std::vector<KrPoint> points(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) points[static_cast<size_t>(i)] = KrPoint(xs[i], ys[i]);
    KrBrush* old = painter_->selectBrush(&brush_);
    painter_->fillPolygon(points.data(), static_cast<uint32_t>(count));
    painter_->selectBrush(old);
  }
  void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    KrBrush* old = painter_->selectBrush(&brush_);
    painter_->fillEllipse(left, top, right, bottom);
    painter_->selectBrush(old);
  }

 private:
  KrPainter* painter_;
  int32_t width_;
  KrBrush brush_;
};

// Pen styles of the line patterns: solid, dash, dot, dash-dot, dash-dot-dot.
uint32_t PenStyleOf(int16_t style) {
  // A style outside 0 to 4 falls back to the solid pen.
  static const uint32_t kPens[5] = {0, 5, 3, 6, 10};
  return style >= 0 && style <= 4 ? kPens[style] : 0;
}

}  // namespace

// The fill's pattern is not read here, so the caller decides whether the outline is filled at all.
void FillPathItems(const xlsFillFormat* fill, KrPainter* painter,
                   const std::vector<xlsShapePathItem>& items, int32_t shadeMode,
                   const std::function<uint32_t(int32_t)>& colourOf) {
  if (fill == nullptr || painter == nullptr || !colourOf || shadeMode == 2) return;
  // Hatches fill as their fore colour inside a free outline.
  uint32_t colour = colourOf(fill->foreColor) & 0xFFFFFF;
  // Percentages for shade modes 3 to 6; they differ from those FillShape uses for rectangles.
  static const int32_t kShades[4] = {107, 113, 80, 60};
  if (shadeMode >= 3 && shadeMode <= 6)
    colour = ScaleColorBrightness(colour, kShades[shadeMode - 3]);
  KrBrush brush(colour);
  KrBrush* old = painter->selectBrush(&brush);
  for (const xlsShapePathItem& item : items) {
    // Open paths and those with fewer than three points enclose no area and are only stroked.
    if (item.closed && item.points.size() >= 3)
      painter->fillPolygon(item.points.data(), static_cast<uint32_t>(item.points.size()));
  }
  painter->selectBrush(old);
}

// Not a plain query: line ends that turn out empty are removed from the line format, so the line
// must be modifiable and later calls return early.
bool HasDecoration(xlsLineFormat* line) {
  if (line == nullptr || line->getLineEnds() == nullptr) return false;
  if (line->getLineEnds()->isEmpty()) {
    line->setLineEnds(nullptr);
    return false;
  }
  return true;
}

void DrawDecoration(const xlsLineFormat* line, KrPainter* painter, const xlsShapePathItem& item, int32_t widthPx,
                    uint32_t colour) {
  if (line == nullptr || painter == nullptr || line->getLineEnds() == nullptr || item.points.size() < 2) return;
  // drawEnds takes the x and y coordinates as separate arrays, so the points are split up in their
  // order along the path.
  std::vector<int32_t> xs, ys;
  for (const KrPoint& p : item.points) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  // The ends' size factors count hundredths of the width they are given:
  // hand them the width in hundredths of a pixel, so that a factor of 5
  // draws an end five line widths long.
  EndPainter ends(painter, std::min(std::max(1, widthPx), 128) * 100, colour);
  line->getLineEnds()->drawEnds(&ends, 0, xs.data(), ys.data(), static_cast<int32_t>(xs.size()));
}

void StrokeShapeOutline(xlsLineFormat* line, KrPainter* painter, const std::vector<xlsShapePathItem>& items,
                        int32_t dpi, const std::function<uint32_t(int32_t)>& colourOf) {
  // Style 255 draws neither the line nor its ends.
  if (line == nullptr || painter == nullptr || line->style == 255) return;
  const int32_t resolution = dpi > 0 ? dpi : 96;
  // Twips to pixels at 1440 to the inch, rounded to the nearest: at 96 dpi a weight of 15 gives 1
  // pixel and 30 gives 2. A weight of 0 is raised to one pixel on the next line, so it still
  // shows.
  const int64_t px = (static_cast<int64_t>(std::max(0, line->weight)) * resolution + 720) / 1440;
  const int32_t width = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(px, 1), KrPen::kMaxWidth));
  const uint32_t colour = colourOf ? colourOf(line->color) & 0xFFFFFF : 0;
  // The ends are painted before the lines, so the strokes lie over them. They take the line colour
  // even on items whose stroke is grey.
  if (HasDecoration(line)) {
    for (const xlsShapePathItem& item : items)
      if (item.kind != xlsShapePathItem::kNoStroke) DrawDecoration(line, painter, item, width, colour);
  }
  KrPen pen(PenStyleOf(line->style), width, colour);
  KrPen grey(PenStyleOf(line->style), width, 0xC0C0C0);
  // Only this first selection returns the caller's pen, so the results of the selections in the
  // loop are ignored.
  KrPen* old = painter->selectPen(&pen);
  for (const xlsShapePathItem& item : items) {
    if (item.kind == xlsShapePathItem::kNoStroke || item.points.size() < 2) continue;
    painter->selectPen(item.kind == xlsShapePathItem::kGrey ? &grey : &pen);
    std::vector<KrPoint> run = item.points;
    // A polyline does not close itself, so the first point is repeated on a copy: four corners
    // become five points.
    if (item.closed) run.push_back(run.front());
    painter->drawPolyline(run.data(), static_cast<uint32_t>(run.size()));
  }
  // Both pens are locals of this function, so the caller's pen must be back before they are
  // destroyed.
  painter->selectPen(old);
}
