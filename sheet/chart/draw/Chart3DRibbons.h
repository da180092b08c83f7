// Lines and areas of 3-D charts: each series a ribbon at its own depth
// (all at the front when stacked), its outline extruded back along the
// projection's depth direction with shaded top faces.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPoint.h"

class ChartAxesPlot;
class ChartGraphics;

struct Chart3DRibbons {
  // The screen offsets of the front and the back of series slot `slot`.
  struct Depth {
    double dx = 0, dy = 0;   // one unit of depth on the screen
    double front = 0, back = 0;  // in units
  };
  static Depth depthOf(ChartAxesPlot* plot, int32_t slot, int32_t slots);
  // An area outline (upper edge, then lower edge backwards) as a solid.
  static void drawArea(ChartGraphics* g, const std::vector<KrPoint>& outline, const Depth& d, uint32_t bgr);
  // A polyline as a ribbon of the depth.
  static void drawLine(ChartGraphics* g, const std::vector<KrPoint>& points, const Depth& d, uint32_t bgr);
};
