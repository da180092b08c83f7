// Markers of chart points drawn by shape around a centre in device pixels.
#pragma once

#include <cstdint>

class ChartGraphics;
class xlsChartMarker;

struct ChartMarkerPainter {
  // Draws `marker` centred on (x, y): its size (the automatic size when the
  // marker is automatic or `forceAuto`) made an even diameter, filled in its
  // fill colour and outlined in its line colour. Shape 0 draws nothing.
  // `bevelled` (the chart styles of rows 4 and 6) shades the filled shapes:
  // their upper part lit, their lower part darkened.
  static void drawMarker(ChartGraphics* g, const xlsChartMarker& marker, int32_t x, int32_t y, bool forceAuto,
                         bool bevelled = false);
  // The even diameter in pixels the marker is drawn with.
  static int32_t diameter(const ChartGraphics* g, const xlsChartMarker& marker, bool forceAuto);
};
