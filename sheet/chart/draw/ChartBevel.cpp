/*
 * Imitates bevelled edges with flat polygons: an outline in screen pixels is moved about its
 * centre with y up and ordered counter-clockwise, shrunk inward by the fractions of a profile, and
 * the bands between successive rings are filled in stepped shades. Rings keep the outline's point
 * count, so equal indices can be joined into quads. Boxes take a shorter way, four shaded
 * triangles that meet in the middle. Painting order matters throughout, since later polygons cover
 * earlier ones. The handle helpers at the end paint nothing; they append small rectangles to the
 * caller's list.
 */
#include "sheet/chart/draw/ChartBevel.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartStyle.h"

namespace {

// Exchanges the lowest and third bytes and drops the top one, so 0x112233 becomes 0x332211 and a
// second call restores it.
uint32_t rgbOf(uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }
uint32_t bgrOf(uint32_t rgb) { return rgbOf(rgb); }  // the same swap

// The style helpers are given red in the high byte, so the colour is swapped on the way in and
// again on the way out.
uint32_t darkened(uint32_t bgr, double s) { return bgrOf(xlsChartStyle::darken(rgbOf(bgr), s)); }
uint32_t lightened(uint32_t bgr, double t) { return bgrOf(xlsChartStyle::lighten(rgbOf(bgr), t)); }

// Rings of a polygon drawn at most: points x steps (a bevel of a pie of
// thousands of slices stays bounded).
constexpr size_t kMaxBevelWork = 40000;

}  // namespace

// Moves each corner along the bisector of its two edge normals, which point inward only for a
// counter-clockwise outline with y up. The result is built aside and assigned last, so `out` may
// be the same vector as `in`; z is carried over unchanged. Fewer than three points fail and leave
// `out` untouched.
bool ChartBevel::offsetPolygon(std::vector<Point3>* out, const std::vector<Point3>& in, float distance) {
  const size_t n = in.size();
  if (out == nullptr || n < 3) return false;
  std::vector<Point3> result(n);
  for (size_t i = 0; i < n; ++i) {
    const Point3& p = in[(i + n - 1) % n];
    const Point3& c = in[i];
    const Point3& q = in[(i + 1) % n];
    double d1x = c.x - p.x, d1y = c.y - p.y, d2x = q.x - c.x, d2y = q.y - c.y;
    const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    result[i] = c;
    // A corner next to a repeated point has an edge without direction; it stays where it is but
    // keeps its index, so rings still pair up.
    if (l1 <= 0 || l2 <= 0) continue;
    d1x /= l1, d1y /= l1, d2x /= l2, d2y /= l2;
    // Inward (left) normals of the two edges.
    const double n1x = -d1y, n1y = d1x, n2x = -d2y, n2y = d2x;
    double bx = n1x + n2x, by = n1y + n2y;
    const double bl = std::hypot(bx, by);
    double length = distance;
    // The edges double back on themselves, the normals cancel and no bisector exists; the first
    // edge's normal serves instead.
    if (bl < 1e-9) {
      bx = n1x, by = n1y;
    } else {
      bx /= bl, by /= bl;
      const double c1 = bx * n1x + by * n1y;  // sin of half the angle between the edges
      // Dividing by c1 moves both edges by the full distance: at a square's corner c1 is 0.707,
      // the corner travels 1.414 times the distance, and each side shifts by exactly the distance.
      // Corners sharper than about 14 degrees stop at 8 times, or their tips would shoot far
      // across the shape.
      length = c1 > 0.125 ? distance / c1 : distance * 8.0;
    }
    result[i].x = static_cast<float>(c.x + bx * length);
    result[i].y = static_cast<float>(c.y + by * length);
  }
  *out = std::move(result);
  return true;
}

// Joins two rings index by index into closed quads, the last point linking back to the first.
// Faces are appended, so `out` may already hold others, and the given heights replace the z of the
// points.
void ChartBevel::extrudeSides(std::vector<Face>* out, const std::vector<Point3>& top, const std::vector<Point3>& bottom,
                              float zTop, float zBottom, uint32_t color) {
  const size_t n = std::min(top.size(), bottom.size());
  if (out == nullptr || n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    Face f;
    f.p[0] = top[i], f.p[1] = bottom[i], f.p[2] = bottom[j], f.p[3] = top[j];
    f.p[0].z = f.p[3].z = zTop;
    f.p[1].z = f.p[2].z = zBottom;
    f.color = color;
    out->push_back(f);
  }
}

// Offsets run from 0 at the outline to 1 at the full bevel width, with one height for each offset.
// An unknown type leaves both lists empty, which the polygon drawing takes as a flat fill.
void ChartBevel::bevelProfile(int32_t type, std::vector<float>* offsets, std::vector<float>* heights) {
  offsets->clear(), heights->clear();
  const auto set = [&](std::initializer_list<float> o, std::initializer_list<float> h) {
    offsets->assign(o), heights->assign(h);
  };
  switch (type) {
    case 1: set({0, 1}, {1, 0}); break;
    // The repeated offset is a vertical step: the height falls from 1 to 0.5 without moving
    // inward.
    case 2: set({0, 0.5f, 0.5f, 1}, {1, 1, 0.5f, 0}); break;
    case 3:
      // A rounded edge: 1 - cos of 0 to 90 degrees in steps of 5.
      for (int32_t k = 0; k <= 18; ++k) offsets->push_back(static_cast<float>(1.0 - std::cos(k * 5 * 3.141592 / 180.0)));
      // Read backwards the values become 1 - sin of the same angle, a quarter circle: at 30
      // degrees (k = 6) the offset is 0.134 and the height 0.5.
      heights->assign(offsets->rbegin(), offsets->rend());
      break;
    case 4: set({0, 0.3f, 0.7f, 1}, {1, 0.8f, 0.3f, 0}); break;
    case 5: set({0, 0.1f, 0.8f, 1}, {0.5f, 0.35f, 0.05f, 0}); break;
    case 6: set({0, 0.1f, 0.8f, 0.9f, 0.9f, 1}, {0.6f, 0.5f, 0.5f, 0.4f, 0.1f, 0}); break;
    case 7: set({0, 0.25f, 0.5f, 0.75f, 1}, {1, 0.75f, 0.5f, 0.25f, 0}); break;
    case 8: set({0, 0.2f, 1}, {1, 0.8f, 0}); break;
    case 9: set({0, 0.35f, 1}, {1, 0.4f, 0}); break;
    case 10: set({0, 0.5f, 1}, {1, 0.2f, 0}); break;
    case 11: set({0, 0.1f, 0.9f, 1}, {1, 0.9f, 0.1f, 0}); break;
    case 12: set({0, 0.34f, 0.66f, 1}, {1, 0.66f, 0.34f, 0}); break;
    default: break;
  }
}

void ChartBevel::profileStart(int32_t type, bool face, float* inner, float* outer) {
  *inner = face ? 0.0f : 1.0f;
  *outer = 1.0f;
  switch (type) {
    case 5: *outer = 0.5f; break;
    case 6: *outer = 0.6f; break;
    case 8: *inner = face ? 0.2f : 0.8f; break;
    case 9: *inner = face ? 0.35f : 0.65f; break;
    case 11: *inner = face ? 1.0f : 0.0f; break;
    case 12: *inner = face ? 0.66f : 0.34f; break;
    default: break;
  }
}

// A negative `seriesEffects` stands for no option; 0 turns bevels off and other values turn them
// on, but only while the style number is still the one stored with the option.
bool ChartBevel::styleBevels(const xlsChartModel* chart) {
  if (chart == nullptr) return false;
  // The host's effects option overrides the style it was set under; a
  // style chosen since decides again.
  if (chart->seriesEffects >= 0 && chart->seriesEffectsStyle == chart->styleNumber) return chart->seriesEffects != 0;
  const int32_t row = xlsChartStyle::styleRow(chart->styleNumber);
  return row == 4 || row == 6;
}

// Width and height count up to the last pixel, hence the added 1: x 10 with width 4 passes 10 and
// 15 as the edges.
void ChartBevel::fillRectInclusive(ChartGraphics* g, const xlsRect& r, uint32_t bgr) {
  if (g != nullptr) g->fillRect(r.x, r.y, r.x + r.width + 1, r.y + r.height + 1, bgr);
}

// The plain fill comes first and is all that a box under 2 units wide or high gets. The triangles
// use the same extended edges as that fill, so both cover the same area.
void ChartBevel::drawBevelledBox(ChartGraphics* g, const xlsRect& r, uint32_t bgr, bool bevel) {
  if (g == nullptr || r.width < 0 || r.height < 0) return;
  fillRectInclusive(g, r, bgr);
  if (!bevel || r.width < 2 || r.height < 2) return;
  const int32_t l = r.x, t = r.y, rr = r.x + r.width + 1, b = r.y + r.height + 1;
  const KrPoint c((l + rr) / 2, (t + b) / 2);
  const ChartPen none{0, 0, 0};
  ChartShapes::polygon(g, {KrPoint(l, t), KrPoint(rr, t), c}, true, lightened(bgr, 0.2), none);
  ChartShapes::polygon(g, {KrPoint(l, b), KrPoint(rr, b), c}, true, darkened(bgr, 0.9), none);
  ChartShapes::polygon(g, {KrPoint(l, t), KrPoint(l, b), c}, true, darkened(bgr, 0.7), none);
  ChartShapes::polygon(g, {KrPoint(rr, t), KrPoint(rr, b), c}, true, darkened(bgr, 0.7), none);
}

// A type of 0 or less draws nothing, not even the flat fill. Otherwise the bevel width is capped
// by the bounding box: a shape 30 by 12 allows at most 4 pixels, and the cap itself never drops
// below 1.
void ChartBevel::drawBevelledPolygon(ChartGraphics* g, const std::vector<KrPoint>& polygon, uint32_t bgr,
                                     const Settings& settings) {
  if (g == nullptr || polygon.size() < 3 || settings.type <= 0) return;
  std::vector<float> offsets, heights;
  bevelProfile(settings.type, &offsets, &heights);
  const ChartPen none{0, 0, 0};
  // The rounded type has 19 steps, so it falls back to a flat fill above 2105 points.
  if (offsets.empty() || polygon.size() * offsets.size() > kMaxBevelWork) {
    ChartShapes::polygon(g, polygon, true, bgr, none);
    return;
  }
  // Centred on the bounding box, y up, counter-clockwise.
  int32_t minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
  for (const KrPoint& p : polygon) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0;
  std::vector<Point3> outline;
  outline.reserve(polygon.size());
  double area = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const KrPoint& a = polygon[i];
    const KrPoint& b = polygon[(i + 1) % polygon.size()];
    // Sums twice the signed area with y negated to point up. A screen square (0,0), (10,0),
    // (10,10), (0,10) gives -200 and is reversed below; left as it is, its rings would grow
    // outward.
    area += static_cast<double>(a.x) * -b.y - static_cast<double>(b.x) * -a.y;
    outline.push_back({static_cast<float>(a.x - cx), static_cast<float>(cy - a.y), 0});
  }
  if (area < 0) std::reverse(outline.begin(), outline.end());
  // The bevel no wider than a third of the shape's smaller side.
  const float width = std::min(static_cast<float>(g->px(settings.widthEmu / 635, 1)),
                               std::max(1.0f, std::min(maxX - minX, maxY - minY) / 3.0f));
  const auto toScreen = [&](const std::vector<Point3>& ring) {
    std::vector<KrPoint> pts;
    pts.reserve(ring.size());
    for (const Point3& p : ring)
      pts.emplace_back(static_cast<int32_t>(std::lround(p.x + cx)), static_cast<int32_t>(std::lround(cy - p.y)));
    return pts;
  };
  // The outline filled first, then the rings from the outline inward, each
  // a little darker, and the flat top last.
  ChartShapes::polygon(g, polygon, true, bgr, none);
  std::vector<Point3> outer = outline;
  for (size_t i = 0; i < offsets.size(); ++i) {
    // Offset 0 is the outline itself and has no band, yet it still counts in the shading: the
    // first band drawn has i = 1 and the factor 0.9.
    if (offsets[i] <= 0) continue;
    std::vector<Point3> inner;
    // Each ring is measured from the original outline, not from the ring before, so corner limits
    // and rounding do not add up.
    if (!offsetPolygon(&inner, outline, width * offsets[i])) return;
    std::vector<Face> faces;
    extrudeSides(&faces, outer, inner, heights[i], heights[i], darkened(bgr, 1.0 - 0.05 * static_cast<double>(i + 1)));
    for (const Face& f : faces) {
      const std::vector<Point3> quad(f.p, f.p + 4);
      ChartShapes::polygon(g, toScreen(quad), true, f.color, none);
    }
    // The next band starts where this one ended.
    outer = std::move(inner);
  }
  float start = 0, end = 1;
  profileStart(settings.type, true, &start, &end);
  std::vector<Point3> top;
  if (offsetPolygon(&top, outline, width * std::max(start, offsets.back()))) ChartShapes::polygon(g, toScreen(top), true, bgr, none);
}

namespace ChartHandles {

// Five pixels square with the point in the middle pixel: x 10 covers 8 to 12.
void drawHandle(std::vector<xlsRect>* out, int32_t x, int32_t y) {
  if (out != nullptr) out->emplace_back(x - 2, y - 2, 5, 5);
}

void drawLineHandles(std::vector<xlsRect>* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ends, bool middle) {
  if (ends) drawHandle(out, x1, y1), drawHandle(out, x2, y2);
  if (middle) drawHandle(out, (x1 + x2) / 2, (y1 + y2) / 2);
}

// The quarter is counted in points, not in length: of 8 points it takes index 2, of a single point
// index 0.
void drawQuarterHandle(std::vector<xlsRect>* out, const std::vector<KrPoint>& points) {
  if (!points.empty()) drawHandle(out, points[points.size() / 4].x, points[points.size() / 4].y);
}

void drawMidHandle(std::vector<xlsRect>* out, const std::vector<KrPoint>& points) {
  if (!points.empty()) drawHandle(out, points[points.size() / 2].x, points[points.size() / 2].y);
}

void drawCenterHandle(std::vector<xlsRect>* out, const xlsRect& r) { drawHandle(out, r.x + r.width / 2, r.y + r.height / 2); }

void drawCornerHandles(std::vector<xlsRect>* out, const xlsRect& r) {
  // The last pixel inside the rectangle: x 10 with width 20 gives 29, so the handles centre on the
  // visible edge.
  const int32_t right = r.x + r.width - 1, bottom = r.y + r.height - 1;
  drawHandle(out, r.x, r.y);
  drawHandle(out, right, r.y);
  drawHandle(out, r.x, bottom);
  drawHandle(out, right, bottom);
}

void drawTopBottomHandles(std::vector<xlsRect>* out, const xlsRect& r) {
  drawHandle(out, r.x + r.width / 2, r.y);
  drawHandle(out, r.x + r.width / 2, r.y + r.height - 1);
}

void drawSideHandles(std::vector<xlsRect>* out, const xlsRect& r) {
  drawHandle(out, r.x, r.y + r.height / 2);
  drawHandle(out, r.x + r.width - 1, r.y + r.height / 2);
}

// Appends in a fixed order: top left, top right, bottom left, bottom right, top, bottom, left,
// right.
void drawEightHandles(std::vector<xlsRect>* out, const xlsRect& r) {
  drawCornerHandles(out, r);
  drawTopBottomHandles(out, r);
  drawSideHandles(out, r);
}

// Goes from the last item to the first; testing before the decrement lets the unsigned index end
// at 0 and an empty list pass.
void drawItemHandles(std::vector<xlsRect>* out, const std::vector<xlsRect>& items) {
  for (size_t i = items.size(); i-- > 0;) drawCenterHandle(out, items[i]);
}

}  // namespace ChartHandles

// Shades a rim 5 pixels wide along the edges and leaves the middle as already painted, so the face
// has to be filled beforehand.
void ChartBevel::drawBevelledFace(ChartGraphics* g, const std::vector<KrPoint>& face, uint32_t bgr,
                                  const ChartPen& edge) {
  const size_t n = face.size();
  if (g == nullptr || n < 3) return;
  bool oneX = true;
  for (const KrPoint& p : face) oneX = oneX && p.x == face[0].x;
  // All points in one column mean a face seen edge-on, which has no area to shade; its edge is not
  // drawn either.
  if (oneX) return;
  // A repeated point has no edge direction to offset, so the whole face is skipped. The test wraps
  // round, so an outline that repeats its first point at the end is skipped too.
  for (size_t i = 0; i < n; ++i)
    if (face[i].x == face[(i + 1) % n].x && face[i].y == face[(i + 1) % n].y) return;
  // The face about its box's centre with y up, counter-clockwise, so that
  // the offsets move inward.
  int32_t l = face[0].x, r = face[0].x, t = face[0].y, b = face[0].y;
  for (const KrPoint& p : face) l = std::min(l, p.x), r = std::max(r, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
  // Halves are kept, and the conversion back adds the same centre: between 10 and 15 it is 12.5, x
  // 10 becomes -2.5 and returns to 10.
  const float cx = (l + r) / 2.0f, cy = (t + b) / 2.0f;
  std::vector<Point3> outline(n);
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    outline[i].x = static_cast<float>(face[i].x) - cx;
    outline[i].y = cy - static_cast<float>(face[i].y);
  }
  for (size_t i = 0; i < n; ++i)
    area += static_cast<double>(outline[i].x) * outline[(i + 1) % n].y - static_cast<double>(outline[(i + 1) % n].x) * outline[i].y;
  if (area < 0) std::reverse(outline.begin(), outline.end());
  // 1 - sin of 0 to 85 degrees in steps of 5, the innermost ring first; the bands get narrower
  // toward the outline like a rounded edge seen from above.
  static const float kSteps[] = {1.0f,  0.913f, 0.826f, 0.741f, 0.658f, 0.577f, 0.5f,   0.426f, 0.357f,
                                 0.293f, 0.234f, 0.181f, 0.134f, 0.094f, 0.06f,  0.034f, 0.015f, 0.004f};
  std::vector<std::vector<Point3>> rings;
  for (const float step : kSteps) {
    std::vector<Point3> ring;
    if (!offsetPolygon(&ring, outline, 5.0f * step)) return;
    rings.push_back(std::move(ring));
  }
  // The outline closes the list as the ring of 90 degrees, making 19 rings and 18 bands.
  rings.push_back(outline);
  const auto screen = [&](const Point3& p) {
    return KrPoint(static_cast<int32_t>(std::lround(p.x + cx)), static_cast<int32_t>(std::lround(cy - p.y)));
  };
  const ChartPen none{0, 0, 0};
  for (size_t k = 1; k < rings.size(); ++k) {
    // From 0.95 for the innermost band down to 0.1 at the outline.
    const uint32_t colour = darkened(bgr, 1.0 - 0.05 * static_cast<double>(k));
    const std::vector<Point3>& inner = rings[k - 1];
    const std::vector<Point3>& outer = rings[k];
    for (size_t j = 0; j < n; ++j) {
      const size_t jn = (j + 1) % n;
      ChartShapes::polygon(g, {screen(inner[j]), screen(inner[jn]), screen(outer[jn]), screen(outer[j])}, true, colour,
                           none);
    }
  }
  // Drawn last, or the bands would cover it, and from the untouched `face`, whose order was never
  // reversed.
  if (edge.width > 0) ChartShapes::polygon(g, face, false, 0, edge);
}
