// Adjustment handles of preset shapes: where a dragged handle leaves the
// shape's adjust value, and which presets reach outside their rectangle.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"

// A plain shape format has no adjust handles: it draws no feedback (0) and
// changes no value (0); the shape answers for its own presets.
int32_t KrShapeFormat::moveAdjustHandle(KrPainter*, const KrRect&, bool, int32_t, const KrPoint&) { return 0; }

int32_t KrShapeFormat::applyAdjustHandle(const KrRect&, int32_t, const KrPoint&) { return 0; }

// The value is the handle's distance from the rectangle's left edge in
// 1/100,000 of the shorter side (the unit of preset adjust values), kept
// within 0 to 100,000; the geometry clamps it further to its own range.
int32_t KrShape::applyAdjustHandle(const KrRect& rect, int32_t index, const KrPoint& point) {
  if (index < 1 || index > 8) return 0;
  int64_t w = static_cast<int64_t>(rect.right) - rect.left, h = static_cast<int64_t>(rect.bottom) - rect.top;
  w = w < 0 ? -w : w;
  h = h < 0 ? -h : h;
  const int64_t side = std::min(w, h);
  if (side < 1) return 0;
  const int64_t along = static_cast<int64_t>(point.x) - std::min(rect.left, rect.right);
  const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(along * 100000 / side, 0, 100000));
  ShapeAdjustValues now;
  getAdjustValues(&now);
  const int32_t i = index - 1;
  if (now.given[i] != 0 && now.value[i] == value) return 0;
  setAdjustValue(i, value);
  return 1;
}

int32_t KrShape::adjustHandleCount() const {
  int32_t defaults[8];
  return PresetAdjustDefaults(presetNumber(), defaults);
}

bool KrShape::adjustHandlePoint(const KrRect& rect, int32_t index, KrPoint* out) const {
  if (out == nullptr || index < 1 || index > 8) return false;
  int32_t defaults[8];
  if (index > PresetAdjustDefaults(presetNumber(), defaults)) return false;
  const int64_t left = std::min(rect.left, rect.right), top = std::min(rect.top, rect.bottom);
  const int64_t w = std::llabs(static_cast<int64_t>(rect.right) - rect.left);
  const int64_t h = std::llabs(static_cast<int64_t>(rect.bottom) - rect.top);
  const int64_t side = std::min(w, h);
  if (side < 1) return false;
  const int32_t i = index - 1;
  const int64_t value = std::clamp<int64_t>(m_adjust.given[i] != 0 ? m_adjust.value[i] : defaults[i], 0, 100000);
  *out = KrPoint(static_cast<int32_t>(left + value * side / 100000), static_cast<int32_t>(top));
  return true;
}

bool KrShape::drawsOutsideFrame() const {
  const int32_t k = presetNumber();
  return (k >= 32 && k <= 52) || (k >= 61 && k <= 63) || (k >= 77 && k <= 81) || k == 83 || k == 106 ||
         (k >= 178 && k <= 181) || k == 318;
}
