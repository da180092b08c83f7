// Columns and bars of 3-D charts: each bar a box whose front face is the
// 2-D bar and whose top and side faces run back along the projection's
// depth direction, shaded by the light.
#pragma once

#include <cstdint>

class ChartAxesPlot;
class ChartBarSeries;
class ChartGraphics;
class Chart3DProjection;

struct Chart3DBars {
  // The screen offset of one unit of depth (toward the back of the box).
  static void depthStep(const Chart3DProjection& p, double* dx, double* dy);
  // A colour darkened to a shade level of 90 (unchanged) to 180 (half).
  static uint32_t shaded(uint32_t bgr, int32_t shade);
  static void draw(ChartAxesPlot* plot, const ChartBarSeries* bars, ChartGraphics* g);
};
