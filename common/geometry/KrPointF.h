// KrPointF: the engine's float point, beside the integer KrPoint.
#pragma once

#include "common/geometry/KrPoint.h"

struct KrPointF {
  float x;
  float y;

  KrPointF() = default;
  KrPointF(float px, float py) : x(px), y(py) {}
  explicit KrPointF(const KrPoint& p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}
};
