// The outline of a stroke drawn with the painter's current pen: the polygon
// around the stroke's centre line, half the pen's width to either side,
// squared off a half width beyond both ends. The eraser and the ink hit
// tests work on it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPointF.h"

class KrPainter;

// Fills *out with the outline of the points (a single point gives the
// square around it). False for no points, a count below 1 or when memory
// fails (out is then empty).
bool KrStrokeOutlinePoints(const KrPainter* painter, const KrPointF* points, int32_t count,
                           std::vector<KrPointF>* out);
// The same for a pen `width` pixels wide (at least 1).
bool KrStrokeOutlinePointsOfWidth(int32_t width, const KrPointF* points, int32_t count,
                                  std::vector<KrPointF>* out);
