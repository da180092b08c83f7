/*
 * Paints one chart point marker around a centre pixel. The drawing routine turns the marker's size
 * into an even pixel diameter, selects a pen and brush in the line and fill colours, and branches
 * on the shape. Diamonds and triangles go through one shared lambda, which either fills flat or
 * hands over to a two-tone polygon helper; the other shapes draw directly. The painter's selected
 * pen and brush are shared state, so whatever is selected here is put back before returning.
 */
#include "sheet/chart/draw/ChartMarker.h"

#include <vector>

#include "common/geometry/KrPoint.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/model/xlsChartStyle.h"

namespace {

// Lit by `t` toward white, or darkened to `s` of itself (sRGB-aware, the
// same on every channel, so the painter's channel order does not matter).
uint32_t lit(uint32_t c, double t) { return xlsChartStyle::lighten(c, t); }
uint32_t dark(uint32_t c, double s) { return xlsChartStyle::darken(c, s); }

// A shape cut by the horizontal line through y: its upper part lit by 0.1,
// its lower part darkened to 0.9, then its outline.
void bevelledPolygon(KrPainter* p, const std::vector<KrPoint>& pts, int32_t y, uint32_t fill, bool outline) {
  // One walk round the edges builds both halves in the outline's own order, so for the convex
  // marker shapes each half is already a valid polygon.
  std::vector<KrPoint> upper, lower;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const KrPoint& a = pts[i];
    const KrPoint& b = pts[(i + 1) % n];
    (a.y <= y ? upper : lower).push_back(a);
    // Strict comparisons leave out edges that only touch the line or lie along it, so the division
    // below never sees a zero height. A vertex exactly on the line goes to both halves through the
    // other branch.
    if ((a.y < y && b.y > y) || (a.y > y && b.y < y)) {
      // For a triangle centred on (50, 50) with half size 5, the edge from (50, 45) to (45, 55)
      // gives 50 + (-5 * 5 / 10), truncated to x = 48.
      const KrPoint cut(a.x + static_cast<int32_t>(static_cast<double>(b.x - a.x) * (y - a.y) / (b.y - a.y)), y);
      upper.push_back(cut);
      lower.push_back(cut);
    } else if (a.y == y) {
      lower.push_back(a);
    }
  }
  for (int half = 0; half < 2; ++half) {
    const std::vector<KrPoint>& part = half == 0 ? upper : lower;
    // A shape wholly on one side of the line leaves the other half empty, and fewer than three
    // points enclose no area.
    if (part.size() < 3) continue;
    KrBrush brush(half == 0 ? lit(fill, 0.1) : dark(fill, 0.9));
    KrBrush* oldBrush = p->selectBrush(&brush);
    p->fillPolygon(part.data(), static_cast<uint32_t>(part.size()));
    p->selectBrush(oldBrush);
  }
  // Framing the whole shape after both fills keeps the outline on top and draws no line along the
  // cut.
  if (outline) p->framePolygon(pts.data(), static_cast<uint32_t>(n));
}

}  // namespace

int32_t ChartMarkerPainter::diameter(const ChartGraphics* g, const xlsChartMarker& marker, bool forceAuto) {
  const int32_t twips = (marker.automatic || forceAuto) ? marker.autoSize : marker.size;
  // Sizes are clamped to 0..14400 twips, that is up to ten inches, before conversion to pixels.
  const int32_t s = g->px(twips < 0 ? 0 : twips > 14400 ? 14400 : twips, 1);
  // Rounds up to even, 7 to 8 while 8 stays, so that halving loses nothing and the shape reaches
  // equally far on both sides of its centre.
  return (s + 1) & ~1;
}

void ChartMarkerPainter::drawMarker(ChartGraphics* g, const xlsChartMarker& marker, int32_t x, int32_t y, bool forceAuto,
                                    bool bevelled) {
  // This must stay ahead of the selections below: leaving later would skip the restore at the end.
  if (g == nullptr || g->painter() == nullptr || marker.markerType == xlsChartMarker::kNone) return;
  KrPainter* p = g->painter();
  const int32_t d = diameter(g, marker, forceAuto);
  const int32_t h = d / 2;
  const uint32_t fill = g->colourRef(marker.fillColor), line = g->colourRef(marker.lineColor);
  KrPen pen(0, 1, line);
  KrBrush brush(fill);
  KrPen* oldPen = p->selectPen(&pen);
  KrBrush* oldBrush = p->selectBrush(&brush);
  // A marker without fill is never shaded, since shading would paint its interior.
  const bool shade = bevelled && !marker.noFill;
  const auto polygon = [&](const KrPoint* points, uint32_t n) {
    if (shade) {
      bevelledPolygon(p, std::vector<KrPoint>(points, points + n), y, fill, !marker.noLine);
      return;
    }
    if (!marker.noFill) p->fillPolygon(points, n);
    if (!marker.noLine) p->framePolygon(points, n);
  };
  switch (marker.markerType) {
    case xlsChartMarker::kDiamond: {
      const KrPoint pts[] = {{x, y - h}, {x - h, y}, {x, y + h}, {x + h, y}};
      polygon(pts, 4);
      break;
    }
    case xlsChartMarker::kTriangle: {
      const KrPoint pts[] = {{x, y - h}, {x - h, y + h}, {x + h, y + h}};
      polygon(pts, 3);
      break;
    }
    case xlsChartMarker::kDownTriangle: {
      const KrPoint pts[] = {{x, y + h}, {x - h, y - h}, {x + h, y - h}};
      polygon(pts, 3);
      break;
    }
    // X is the two diagonals, star the diagonals plus the vertical, and plus the vertical and
    // horizontal.
    case xlsChartMarker::kX:
    case xlsChartMarker::kStar:
    case xlsChartMarker::kPlus:
      if (marker.markerType != xlsChartMarker::kPlus) {
        p->drawLine(x - h, y - h, x + h, y + h);
        p->drawLine(x - h, y + h, x + h, y - h);
      }
      if (marker.markerType != xlsChartMarker::kX) p->drawLine(x, y - h, x, y + h);
      if (marker.markerType == xlsChartMarker::kPlus) p->drawLine(x - h, y, x + h, y);
      break;
    case xlsChartMarker::kDot:
    case xlsChartMarker::kDash: {
      // A bar a fifth of the diameter thick, filled and outlined as a
      // square marker is.
      const int32_t t = d / 5 > 0 ? d / 5 : 1;
      const int32_t top = y - t / 2;
      if (!marker.noFill) g->fillRect(x - h, top, x + h, top + t, fill);
      if (!marker.noLine) {
        // Right and bottom corners are one less than those given to fillRect: with h = 5 the frame
        // runs from x - 5 to x + 4, ten columns, equal to the diameter.
        const KrPoint pts[] = {{x - h, top}, {x + h - 1, top}, {x + h - 1, top + t - 1}, {x - h, top + t - 1}};
        p->framePolygon(pts, 4);
      }
      break;
    }
    case xlsChartMarker::kCircle:
      if (shade) {
        // Shaded as a ball: lit toward its upper left.
        std::vector<KrPoint> ring;
        ChartShapes::appendArc(&ring, x - h, y - h, x + h, y + h, 0, 360);
        ChartGradient ball;
        ball.kind = ChartGradient::kCircle;
        ball.first = lit(fill, 0.4);
        ball.last = dark(fill, 0.8);
        ball.focus[0] = 0.3, ball.focus[1] = 0.25, ball.focus[2] = 0.7, ball.focus[3] = 0.75;
        ChartShapes::gradientPolygon(g, ring, ball, ChartPen{0, 0, 0});
      } else if (!marker.noFill) {
        p->fillEllipse(x - h, y - h, x + h, y + h);
      }
      if (!marker.noLine) p->frameEllipse(x - h, y - h, x + h, y + h);
      break;
    // Takes the square and any type not listed above.
    default:
      if (shade) {
        // Three faces about the centre: the top and the left lit by 0.2,
        // the bottom darkened to 0.9, the right to 0.7.
        const KrPoint c(x, y), tl(x - h, y - h), tr(x + h, y - h), br(x + h, y + h), bl(x - h, y + h);
        // The top and left triangles share a colour, so they are merged into one four-point face.
        const struct {
          std::vector<KrPoint> pts;
          uint32_t colour;
        } faces[] = {{{tl, tr, c, bl}, lit(fill, 0.2)}, {{bl, c, br}, dark(fill, 0.9)}, {{tr, br, c}, dark(fill, 0.7)}};
        for (const auto& f : faces) {
          KrBrush b(f.colour);
          KrBrush* old = p->selectBrush(&b);
          p->fillPolygon(f.pts.data(), static_cast<uint32_t>(f.pts.size()));
          // Puts the marker's brush back before the face's own goes out of scope.
          p->selectBrush(old);
        }
      } else if (!marker.noFill) {
        g->fillRect(x - h, y - h, x + h, y + h, fill);
      }
      if (!marker.noLine) {
        const KrPoint pts[] = {{x - h, y - h}, {x + h - 1, y - h}, {x + h - 1, y + h - 1}, {x - h, y + h - 1}};
        p->framePolygon(pts, 4);
      }
      break;
  }
  // The pen and brush are locals, so the painter must let go of them before they are destroyed;
  // every case breaks out to here.
  p->selectBrush(oldBrush);
  p->selectPen(oldPen);
}
