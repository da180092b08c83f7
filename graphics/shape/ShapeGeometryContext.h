// ShapeGeometryContext: the working record of one geometry build: the shape
// (through its property interface), the box, a copy of the adjust values the
// builders convert and default in place, the geometry being built and the
// points the vertices evaluate to. It lives for one build.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"
#include "graphics/shape/KrShapeGeometryData.h"

class KrShapeProps;

struct ShapeGeometryContext {
  ShapeGeometryContext(KrShapeProps* props, const KrRect& box);
  ~ShapeGeometryContext();
  ShapeGeometryContext(const ShapeGeometryContext&) = delete;
  ShapeGeometryContext& operator=(const ShapeGeometryContext&) = delete;

  KrShapeProps* props;
  int32_t box[4];
  int32_t adjust[10];
  int8_t given[10];
  int32_t boxCopy[4];
  ShapeGeometryData* geometry;
  KrTypedArray<KrPoint>* points;

  // The guide value cache of one evaluation: a value and a state per guide
  // (0 not computed, 1 in evaluation, 2 computed). Owned; freed at the end
  // of evaluateVertices and with the context.
  struct GuideSlot {
    double value;
    uint8_t state;
  };
  GuideSlot* guideCache = nullptr;
  uint32_t guideCacheCount = 0;
  int32_t guideDepth = 0;

  int32_t width() const;
  int32_t height() const;
  void freeGuideCache();
};
