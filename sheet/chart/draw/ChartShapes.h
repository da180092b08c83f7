// Drawing helpers the chart-type renderers share: polylines and polygons in
// a line format or a colour, cardinal-spline flattening for smoothed lines,
// ellipse and wedge outlines sampled as point lists, and the line and fill
// a series draws with when its formats are automatic.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPoint.h"

class ChartGraphics;
class xlsChartDrawable;
class xlsChartSeries;
class xlsFillFormat;
class xlsLineFormat;

// A gradient fill: from `first` (painter order) at its start to `last`. A
// linear one runs at `angle` degrees (0 left to right, 90 top to bottom); a
// path one from the focus rectangle (fractions of the box inset from its
// left, top, right and bottom) out to the box's edges, as a rectangle or
// an ellipse.
struct ChartGradient {
  enum Kind : int32_t { kLinear = 0, kRect = 1, kCircle = 2 };
  uint32_t first = 0, last = 0;
  int32_t kind = kLinear;
  double angle = 90;
  double focus[4] = {0.5, 0.5, 0.5, 0.5};
  // A linear gradient that reaches its last colour in the middle and runs
  // back to its first.
  bool mirrored = false;
};

// The pen of a drawn line: colour (painter order), width in pixels and the
// chart line style (0 and 1 solid, 2 dashed, 3 dotted, 4 dash-dotted); a
// line that is not drawn has width 0.
struct ChartPen {
  uint32_t bgr = 0;
  int32_t width = 1;
  int16_t style = 0;
  bool visible() const { return width > 0; }
};

// A hatch fill: the 8 x 8 rows of a fill pattern (top row first, most
// significant bit leftmost), its 1 bits in `fore` and its 0 bits in `back`
// (painter order).
struct ChartHatch {
  uint8_t rows[8] = {};
  uint32_t fore = 0, back = 0;
};

namespace ChartShapes {

constexpr double kPi = 3.141592;

// The pen of a line format (automatic formats take `automaticColour`, a
// palette slot, and `automaticWeight` twips).
ChartPen penOf(const ChartGraphics* g, const xlsLineFormat& line, bool automatic, int32_t automaticColour,
               int32_t automaticWeight);
// The line a series of a line, radar or scatter chart draws with.
ChartPen seriesLinePen(const ChartGraphics* g, const xlsChartDrawable* chart, const xlsChartSeries* series, int32_t point);
// The outline of a filled element of a series (pie slices, areas, bubbles).
ChartPen seriesOutlinePen(const ChartGraphics* g, const xlsChartDrawable* chart, const xlsChartSeries* series,
                          int32_t point);

void polyline(ChartGraphics* g, const std::vector<KrPoint>& points, const ChartPen& pen);
void line(ChartGraphics* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ChartPen& pen);
// Fills (when `fill`) and outlines (when the pen is visible) a closed polygon.
void polygon(ChartGraphics* g, const std::vector<KrPoint>& points, bool fill, uint32_t fillBgr, const ChartPen& pen);
// A closed polygon filled with a gradient running from `topBgr` at its
// highest row to `bottomBgr` at its lowest (even-odd rule, row by row),
// then outlined with the pen.
void gradientPolygon(ChartGraphics* g, const std::vector<KrPoint>& points, uint32_t topBgr, uint32_t bottomBgr,
                     const ChartPen& pen);
// The same with any gradient, laid over the polygon's bounding box.
void gradientPolygon(ChartGraphics* g, const std::vector<KrPoint>& points, const ChartGradient& gradient,
                     const ChartPen& pen);
// The gradient a chart fill format gives (gradient kind 70 with two
// colours), its colours from the chart's palette; false for other fills.
bool gradientOf(const ChartGraphics* g, const xlsFillFormat& fill, ChartGradient* out);
// The hatch a chart fill format gives (patterns 2-54 of the fill pattern
// table, not automatic), its colours from the chart's palette; false for
// other fills.
bool hatchOf(const ChartGraphics* g, const xlsFillFormat& fill, ChartHatch* out);
// A closed polygon filled with the painter's pattern brush of a hatch, then
// outlined with the pen.
void hatchPolygon(ChartGraphics* g, const std::vector<KrPoint>& points, const ChartHatch& hatch,
                  const ChartPen& pen);
// A colour between two (t from 0 to 1), channel by channel.
uint32_t blend(uint32_t from, uint32_t to, double t);

// The cardinal spline through `points` (tension 0.5 by default), each span
// flattened into `steps` segments; the result starts at the first point and
// ends at the last. `closed` runs the curve back to the first point.
std::vector<KrPoint> cardinalSpline(const std::vector<KrPoint>& points, double tension, int32_t steps, bool closed);

// The point of an ellipse box (l, t, r, b) at `degrees` counter-clockwise
// from the right (y down).
KrPoint ellipsePoint(int32_t l, int32_t t, int32_t r, int32_t b, double degrees);
// The arc of an ellipse box from `fromDegrees` to `toDegrees` (either
// direction) sampled at most every 0.07 radians, both ends included.
void appendArc(std::vector<KrPoint>* out, int32_t l, int32_t t, int32_t r, int32_t b, double fromDegrees,
               double toDegrees);

}  // namespace ChartShapes
