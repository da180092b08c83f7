// The custom path of a freeform frame's shape, as the view tests read it:
// its points (local to the frame) and its segment commands with their counts.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "kwp/model/frames/KwpFrame.h"

// Points and runs are copied by value in stored order, so a path stays usable after its frame is
// deleted.
struct KwpFramePath {
  std::vector<KrPoint> points;
  std::vector<std::pair<uint16_t, uint16_t>> runs;

  // Drops the counts, so runs {1, 4}, {2, 1} give {1, 2}.
  std::vector<uint16_t> commands() const {
    std::vector<uint16_t> out;
    for (const auto& run : runs) out.push_back(run.first);
    return out;
  }
};

// Dereferences the frame unchecked, so it must not be null.
inline KwpFramePath KwpFramePathOf(const KwpFrame* f) {
  KwpFramePath out;
  auto* shape = dynamic_cast<KrShape*>(f->shapeFormat());
  // The cast gives null for a missing shape format as well as for one of another type; both yield
  // an empty path.
  if (shape == nullptr) return out;
  KrTypedArray<ShapeCustomProp>* props = shape->customProps();
  for (uint32_t i = 0; i < props->count(); ++i) {
    const ShapeCustomProp* p = props->elementAt(i);
    // The kind alone tells which array type the data pointer has, so each cast must stay paired
    // with its kind.
    if (p->kind == 3) {
      const auto* v = static_cast<const KrTypedArray<GeometryVertex>*>(p->data);
      for (uint32_t k = 0; k < v->count(); ++k)
        out.points.push_back(KrPoint(static_cast<int32_t>(v->elementAt(k)->x.value),
                                     static_cast<int32_t>(v->elementAt(k)->y.value)));
    } else if (p->kind == 4) {
      const auto* s = static_cast<const KrTypedArray<GeometrySegment>*>(p->data);
      for (uint32_t k = 0; k < s->count(); ++k) out.runs.push_back({s->elementAt(k)->command, s->elementAt(k)->count});
    }
  }
  return out;
}
