#include "graphics/shape/KrShapeHitTest.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/ShapeOutlineList.h"

namespace {

// Even-odd crossing test of one closed polygon.
bool crosses(const KrTypedArray<KrPoint>& poly, double x, double y) {
  bool in = false;
  const uint32_t n = poly.count();
  for (uint32_t i = 0, j = n - 1; i < n; j = i++) {
    const KrPoint& a = *poly.elementAt(i);
    const KrPoint& b = *poly.elementAt(j);
    if ((a.y > y) != (b.y > y)) {
      const double cx =
          a.x + (y - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
      if (x < cx) in = !in;
    }
  }
  return in;
}

double edgeDistance(const KrPoint& a, const KrPoint& b, double x, double y) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : ((x - a.x) * dx + (y - a.y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

}  // namespace

bool KrShapeHasPresetOutline(const KrShape& shape) {
  return IsSupportedPresetNumber(shape.presetNumber());
}

bool KrShapeHitTest(const KrShape& shape, const KrPoint& point, int32_t width, int32_t height) {
  if (!KrShapeHasPresetOutline(shape) || width <= 0 || height <= 0) return false;
  // A copy of the shape's preset and adjust values builds the outline, so
  // the shape's own geometry cache (built for painting) is left alone.
  std::unique_ptr<KrShape> probe(
      KrShape::create(shape.presetNumber(), KrRect(0, 0, width, height)));
  if (probe == nullptr) return false;
  probe->m_bOoxmlSource = shape.m_bOoxmlSource;
  probe->setAdjustValues(shape.m_adjust);
  probe->buildGeometry(KrRect(0, 0, width, height), 0, 0, 0);
  // The flattening reads a flat shape's own geometry when the shape does
  // not come from DrawingML; the probe is flat, its geometry now built.
  probe->m_bOoxmlSource = 0;
  ShapeOutlineList outline;
  if (!probe->flattenGeometry(&outline, width, height) || outline.count() == 0) return false;
  const double x = point.x, y = point.y;
  const double reach = std::max(shape.m_line.m_nWidth / 2, 0);
  bool in = false;
  for (int32_t i = 0; i < outline.count(); ++i) {
    const KrTypedArray<KrPoint>& poly = outline.at(i);
    const uint32_t n = poly.count();
    if (n == 0) continue;
    if (n >= 3 && crosses(poly, x, y)) in = !in;
    for (uint32_t k = 0; k < n; ++k) {
      if (edgeDistance(*poly.elementAt(k), *poly.elementAt((k + 1) % n), x, y) <= reach)
        return true;
    }
  }
  return in;
}
