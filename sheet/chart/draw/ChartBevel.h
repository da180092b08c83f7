// Bevelled shapes of chart drawing: the raised look that chart styles of
// rows 4 and 6 give to bars, slices, areas, bubbles and legend keys (a box
// shaded as four triangles from its edges to its centre; polygons as rings
// following a bevel profile), and the selection handles drawn around
// selected elements.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "sheet/base/xlsRect.h"

class ChartGraphics;
struct ChartPen;
class xlsChartModel;

struct ChartBevel {
  struct Point3 {
    float x = 0, y = 0, z = 0;
  };
  // A four-point face of a bevelled solid and its colour.
  struct Face {
    Point3 p[4];
    uint32_t color = 0;
  };
  // The bevel of a shape: type 0 none, 1..12 the profiles; width and height
  // in EMU (12700 per point).
  struct Settings {
    int32_t type = 3;
    int32_t widthEmu = 5 * 12700;
    int32_t heightEmu = 2 * 12700;
  };

  // Each point of the closed polygon `in` moved along the bisector of its
  // two edges by distance / sin(half the angle between them), inward for a
  // counter-clockwise polygon (y up); along the perpendicular where the two
  // edges run back on each other. Miters are held to 8 times the distance.
  // False (and `out` untouched) for fewer than 3 points.
  static bool offsetPolygon(std::vector<Point3>* out, const std::vector<Point3>& in, float distance);
  // For each edge of the two polygons a face (top i, bottom i, bottom i+1,
  // top i+1) at their heights, appended to `out`.
  static void extrudeSides(std::vector<Face>* out, const std::vector<Point3>& top, const std::vector<Point3>& bottom,
                           float zTop, float zBottom, uint32_t color);
  // The profile of a bevel type: offsets (fractions of the bevel width) and
  // heights (fractions of its height); empty for type 0 and unknown types.
  static void bevelProfile(int32_t type, std::vector<float>* offsets, std::vector<float>* heights);
  // The start factors of a profile: inner and outer, for the top face
  // (`face` false) or for polygons (`face` true).
  static void profileStart(int32_t type, bool face, float* inner, float* outer);

  // Whether a chart's style bevels its shapes (rows 4 and 6: 25-32, 41-48).
  static bool styleBevels(const xlsChartModel* chart);
  // A box filled in `bgr` (one pixel larger at the right and bottom); with
  // `bevel` four triangles from its edges to its centre: the top lightened
  // by 0.2, the bottom darkened to 0.9, the sides to 0.7.
  static void drawBevelledBox(ChartGraphics* g, const xlsRect& r, uint32_t bgr, bool bevel);
  // A polygon with a bevel: the flat top inset by the bevel width, rings
  // of the profile between it and the outline, each darker toward the top
  // (darkened to 1 - 0.05 x (ring + 1)). Type 0 draws nothing.
  static void drawBevelledPolygon(ChartGraphics* g, const std::vector<KrPoint>& polygon, uint32_t bgr,
                                  const Settings& settings);
  static void fillRectInclusive(ChartGraphics* g, const xlsRect& r, uint32_t bgr);
  // The bevel over a solid's face (screen points) already filled in
  // `bgr`: eighteen rings from 5 pixels inside the outline out to it, each
  // darker toward the edge (1 - 0.05 x ring), then the outline again in
  // `edge`. A face of one x (seen edge on) or with an edge of no length
  // keeps its plain fill.
  static void drawBevelledFace(ChartGraphics* g, const std::vector<KrPoint>& face, uint32_t bgr, const ChartPen& edge);
};

// Selection handles: 5 x 5 squares from (x - 2, y - 2), appended to a list.
namespace ChartHandles {
void drawHandle(std::vector<xlsRect>* out, int32_t x, int32_t y);
void drawLineHandles(std::vector<xlsRect>* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ends, bool middle);
// At the point a quarter of the way through the list, or at its middle.
void drawQuarterHandle(std::vector<xlsRect>* out, const std::vector<KrPoint>& points);
void drawMidHandle(std::vector<xlsRect>* out, const std::vector<KrPoint>& points);
void drawCenterHandle(std::vector<xlsRect>* out, const xlsRect& r);
// Corners (right and bottom edges one unit inside), the middles of the top
// and bottom edges, the middles of the sides, all eight in that order.
void drawCornerHandles(std::vector<xlsRect>* out, const xlsRect& r);
void drawTopBottomHandles(std::vector<xlsRect>* out, const xlsRect& r);
void drawSideHandles(std::vector<xlsRect>* out, const xlsRect& r);
void drawEightHandles(std::vector<xlsRect>* out, const xlsRect& r);
// A centre handle for each item, from the last to the first.
void drawItemHandles(std::vector<xlsRect>* out, const std::vector<xlsRect>& items);
}  // namespace ChartHandles
