// Columns and bars of 3-D charts: each bar a box whose front face is the
// 2-D bar and whose top and side faces run back along the projection's
// depth direction, shaded by the light.
#pragma once

#include <cstdint>

class ChartAxesPlot;
class ChartBarSeries;
class ChartGraphics;
class Chart3DProjection;
struct ChartPen;

struct Chart3DBars {
  // The screen offset of one unit of depth (toward the back of the box).
  static void depthStep(const Chart3DProjection& p, double* dx, double* dy);
  // A colour darkened to a shade level of 90 (unchanged) to 180 (half).
  static uint32_t shaded(uint32_t bgr, int32_t shade);
  static void draw(ChartAxesPlot* plot, const ChartBarSeries* bars, ChartGraphics* g);
  // The series stand one behind the other, each a row along the depth.
  static bool depthRows(ChartAxesPlot* plot);
  // A column of another shape in the box (l, t, r, b) and its depth
  // offset: 1 and 2 cones, 3 cylinders, 4 and 5 pyramids. Cones and
  // pyramids point at their own top; those to the maximum (2 and 5) point
  // at `maxY`, the top of the value axis, and are cut off at the column's
  // top (a flat top face of the shrunken base).
  static void drawShape(ChartGraphics* g, int16_t shape, int32_t l, int32_t t, int32_t r, int32_t b, int32_t ox,
                        int32_t oy, uint32_t bgr, const ChartPen& edge, int32_t maxY);
  // The share of a solid to the maximum left at the column's top: the
  // column's height over the height from its base to the axis maximum.
  static double cutShare(int32_t top, int32_t bottom, int32_t maxY);
};
