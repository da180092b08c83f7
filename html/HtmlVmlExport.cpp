/*
 * Writes a shape's outline as the text of a VML path and maps shape kinds to VML element names.
 * The outline is built first; its segments then say how many points each command takes, and
 * PathWriter hands the points out in order through one shared cursor. A segment must therefore
 * consume its points even when it writes nothing, or the ones after it would read the wrong
 * coordinates. Shapes without segments are written as a full ellipse or a closed polygon.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "html/HtmlExport.h"

namespace {

// 16 MiB. The segment loop stops on reaching it and the path is then dropped whole, so a truncated
// path is not returned.
constexpr size_t kMaxPathBytes = 16u << 20;

// A forward cursor over borrowed points that appends to a borrowed string; both must outlive it.
// Indexes given to at() count from the cursor and are not checked, so callers test left() first.
class PathWriter {
 public:
  PathWriter(const KrTypedArray<KrPoint>& points, std::string* out) : m_points(points), m_out(out) {}

  uint32_t left() const { return m_points.count() > m_next ? m_points.count() - m_next : 0; }
  const KrPoint& at(uint32_t i) const { return *m_points.elementAt(m_next + i); }
  // The sum is 64-bit and capped at the point count, so a huge segment count parks the cursor at
  // the end instead of wrapping round.
  void skip(uint64_t n) { m_next = static_cast<uint32_t>(std::min<uint64_t>(m_points.count(), m_next + n)); }

  void text(const char* s) { *m_out += s; }
  void number(double v) {
    // Rounds halves away from zero, 2.5 to 3 and -2.5 to -3.
    const double r = std::round(v);
    // Clamped before the integer cast, so very large coordinates and infinities still give a
    // 32-bit number.
    const double c = r > 2147483647.0 ? 2147483647.0 : r < -2147483647.0 ? -2147483647.0 : r;
    *m_out += std::to_string(static_cast<int64_t>(c));
  }
  // `comma` is false for the first pair after a command letter: points (0,0) and (10,20) after "l"
  // give "l0,0,10,20".
  void pair(double x, double y, bool comma) {
    if (comma) *m_out += ',';
    number(x);
    *m_out += ',';
    number(y);
  }
  // `command` and the next `n` points; false when fewer are left.
  bool run(const char* command, uint64_t n) {
    // All or nothing: a command short of points writes not even its letter, and the skip uses up
    // what is left, so later segments find no points either.
    if (n == 0 || n > left()) {
      skip(n);
      return false;
    }
    text(command);
    for (uint32_t k = 0; k < n; ++k) pair(at(k).x, at(k).y, k > 0);
    skip(n);
    return true;
  }

 private:
  const KrTypedArray<KrPoint>& m_points;
  std::string* m_out;
  uint32_t m_next = 0;
};

}  // namespace

std::string VmlBuildPathFromGeometry(KrShape* shape) {
  std::string path;
  if (shape == nullptr) return path;
  // The geometry built for a box of the path's own space, so that its
  // points are the path's coordinates.
  if (!ShapeBuildOutline(shape, KrRect(0, 0, kVmlPathSpace, kVmlPathSpace))) return path;
  const ShapeGeometryData* g = shape->geometry();
  const KrTypedArray<KrPoint>* points = shape->points();
  if (g == nullptr || points == nullptr || points->count() == 0) return path;
  PathWriter w(*points, &path);
  const KrTypedArray<GeometrySegment>& segments = g->segments;
  if (segments.count() == 0) {
    if (shape->presetNumber() == 3 && points->count() >= 3) {
      // The ellipse's box from its first and third point, the arc all round.
      const KrPoint a = *points->elementAt(0), b = *points->elementAt(2);
      // Start and end are the same point, the middle of the box's right side, which makes the arc
      // a full turn. Corners (0,0) and (100,50) give "ar0,0,100,50,100,25,100,25xe".
      w.text("ar");
      w.pair(std::min(a.x, b.x), std::min(a.y, b.y), false);
      w.pair(std::max(a.x, b.x), std::max(a.y, b.y), true);
      w.pair(std::max(a.x, b.x), (double(a.y) + b.y) / 2, true);
      w.pair(std::max(a.x, b.x), (double(a.y) + b.y) / 2, true);
      w.text("xe");
      return path;
    }
    // Points alone: the closed polygon through them.
    if (points->count() < 2) return std::string();
    w.run("m", 1);
    // The move has taken the first point, so left() is the rest, at least one after the count
    // check above.
    w.run("l", w.left());
    w.text("xe");
    return path;
  }
  for (uint32_t s = 0; s < segments.count() && path.size() < kMaxPathBytes; ++s) {
    const GeometrySegment* seg = segments.elementAt(s);
    // Held in 64 bits so that the products 3 * n and 2 * n below cannot wrap.
    const uint64_t n = seg->count;
    switch (seg->command) {
      case kSegMoveTo:
        // Extra points of a move become lines: a count of 3 gives "m" with one point and "l" with
        // two.
        if (w.run("m", 1) && n > 1) w.run("l", n - 1);
        break;
      case kSegLineTo:
        w.run("l", n);
        break;
      case kSegCurveTo:
        w.run("c", 3 * n);
        break;
      case kSegQuadTo:
        // One command per curve, two points each. Testing left() ends the loop early when the
        // count exceeds the points present.
        for (uint64_t k = 0; k < n && w.left() >= 2; ++k) w.run("qb", 2);
        break;
      case kSegArc:
      case kSegArcTo:
      case kSegClockwiseArc:
      case kSegClockwiseArcTo: {
        // The box's corners, then the points giving the directions of the
        // arc's start and end: the same four points VML takes.
        const char* command = seg->command == kSegArc       ? "ar"
                              : seg->command == kSegArcTo   ? "at"
                              : seg->command == kSegClockwiseArc ? "wr"
                                                                 : "wa";
        for (uint64_t k = 0; k < n && w.left() >= 4; ++k) w.run(command, 4);
        break;
      }
      case kSegAngleEllipse:
      case kSegAngleEllipseTo:
      case kSegAngleEllipseCw:
      case kSegAngleEllipseToCw: {
        // Centre, radii and the start and end angles (degrees, clockwise on
        // the page): the arc through the box with its end points.
        const bool to = seg->command == kSegAngleEllipseTo || seg->command == kSegAngleEllipseToCw;
        const bool ccw = seg->command == kSegAngleEllipse || seg->command == kSegAngleEllipseTo;
        // The letters encode both choices: "at" and "ar" run counterclockwise, "wa" and "wr"
        // clockwise, and "at" and "wa" join the arc to the current point.
        const char* command = ccw ? (to ? "at" : "ar") : (to ? "wa" : "wr");
        for (uint64_t k = 0; k < n && w.left() >= 3; ++k) {
          // Read before the skip, since at() counts from the cursor. The third point holds the two
          // angles, not a position.
          const KrPoint c = w.at(0), r = w.at(1), a = w.at(2);
          w.skip(3);
          const double pi = 3.14159265358979323846;
          const double sa = a.x * pi / 180.0, ea = a.y * pi / 180.0;
          w.text(command);
          w.pair(double(c.x) - r.x, double(c.y) - r.y, false);
          w.pair(double(c.x) + r.x, double(c.y) + r.y, true);
          // For centre (100,100), radii (50,30) and angles 0 and 90 the box is 50,70 to 150,130,
          // the start (150,100) and the end (100,130).
          w.pair(c.x + r.x * std::cos(sa), c.y + r.y * std::sin(sa), true);
          w.pair(c.x + r.x * std::cos(ea), c.y + r.y * std::sin(ea), true);
        }
        break;
      }
      case kSegQuadrantX:
        w.run("qx", n);
        break;
      case kSegQuadrantY:
        w.run("qy", n);
        break;
      case kSegDmlArc:
        // Writes nothing, but steps over two points per arc to keep the following segments
        // aligned.
        w.skip(2 * n);
        break;
      case kSegClose:
        w.text("x");
        break;
      case kSegEnd:
        w.text("e");
        break;
      case kSegNoFill:
        w.text("nf");
        break;
      case kSegNoLine:
        w.text("ns");
        break;
      default:
        break;
    }
  }
  if (path.size() >= kMaxPathBytes) return std::string();
  return path;
}

// Two number ranges lead to the same elements, such as 1 and 1003 to "rect". Any other kind
// becomes the general "shape".
const char* VmlShapeElementName(int32_t kind) {
  switch (kind) {
    case 1000: return "textbox";
    case 1:
    case 1003: return "rect";
    case 2:
    case 1004: return "roundrect";
    case 3:
    case 1005: return "oval";
    case 1002: return "line";
    default: return "shape";
  }
}

// The generator meta element names "1.0".
const char* HtmlGeneratorVersion() { return "1.0"; }
