// The box of a 3-D column, line or area chart whose axes are not held at
// right angles: the plot's inner rectangle becomes the front of a box of
// the chart's width, height and depth, turned by the view's rotation and
// elevation and seen in perspective. The series keep their plane layout
// (bar rectangles, outlines, points in the inner rectangle) and are given
// depth here; the walls, the floor, their gridlines and the axes are drawn
// on the box's projected corners.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "sheet/base/xlsRect.h"
#include "sheet/chart/draw/Chart3DProjection.h"
#include "sheet/chart/draw/ChartShapes.h"

class ChartAxesPlot;
class ChartGraphics;
class ChartPlotArea;

class Chart3DBox {
 public:
  // Column, line, area and surface charts in 3-D, their
  // categories running across, and bar charts, their categories up.
  static bool applies(const ChartAxesPlot* plot);
  // Sizes the box on the plot's inner rectangle and fits its projection
  // into it; a plot the box does not apply to leaves it inactive.
  void layout(const ChartAxesPlot* plot);
  bool active() const { return active_; }

  // A point of the inner rectangle at depth z (box units, 0 the middle,
  // negative toward the front) in box units, and on the screen.
  Chart3DPoint toBox(double px, double py, double z) const;
  KrPoint screen(const Chart3DPoint& p) const;
  // The row of series `index` of `count` along the depth: its centre and
  // half depth; `shared` puts every series in one row (stacks, clusters).
  void row(int32_t index, int32_t count, bool shared, double* z, double* halfDepth) const;
  const KrPoint& corner(int32_t k) const { return projection.screenCorners[k & 7]; }

  // A column (the plane rectangle l, t, r, b) as a box from z - hd to z + hd;
  // a hatched column shows its pattern on its front face (`frontHatch`).
  // With `bevel` (a chart style of rows 4 and 6) every face drawn is
  // bevelled.
  void drawColumn(ChartGraphics* g, int32_t l, int32_t t, int32_t r, int32_t b, double z, double hd,
                  uint32_t bgr, const ChartPen& edge, const ChartHatch* frontHatch = nullptr, bool bevel = false) const;
  // A column of another solid (bar shape 1 cone, 2 cone cut at the axis'
  // maximum, 3 cylinder, 4 pyramid, 5 pyramid cut at the maximum) standing
  // in the same place: its base on the plane row b, its top (or apex) on t
  // (a column below the axis passes them the other way round); its faces
  // turned toward the eye, shaded as the box's. `across` lays the solid on
  // its side for a bar: its base on the plane column l, its top on r.
  // A stacked cone or pyramid is a slice of one solid that runs over the
  // whole stack: `base` and `top` are the stack's ends on the plane (the
  // coordinate along the solid, y for columns, x for bars), and only the
  // ends of the stack carry end faces.
  struct StackSpan {
    int32_t base = 0, top = 0;
    bool baseFace = true, topFace = true;
  };
  void drawSolid(ChartGraphics* g, int16_t shape, int32_t l, int32_t t, int32_t r, int32_t b,
                 double z, double hd, uint32_t bgr, const ChartPen& edge,
                 bool across = false, const StackSpan* stack = nullptr) const;
  // An area outline (upper edge left to right, then the lower edge back)
  // and a polyline, as ribbons from z - hd to z + hd.
  void drawArea(ChartGraphics* g, const std::vector<KrPoint>& outline, double z, double hd,
                uint32_t bgr, const ChartPen& edge) const;
  void drawLine(ChartGraphics* g, const std::vector<KrPoint>& points, double z, double hd,
                uint32_t bgr) const;
  // The drop lines of an area outline (as drawArea takes it) on the
  // ribbon's front: from each upper point down to the lower point under it,
  // only while the front faces the eye.
  void drawDropLines(ChartGraphics* g, const std::vector<KrPoint>& outline, double z, double hd,
                     const xlsLineFormat& line) const;

  // The walls, the floor and the gridlines on them; the axis lines and
  // their labels along the box's front edges.
  void drawBack(ChartGraphics* g, ChartPlotArea* area) const;
  void drawAxes(ChartGraphics* g, ChartPlotArea* area) const;

  Chart3DProjection projection;
  xlsRect plane;  // the inner rectangle the series are laid out in

 private:
  // One face, filled and outlined, shaded by its outward normal; hidden
  // when `cull` and turned away from the eye.
  void face(ChartGraphics* g, const std::vector<Chart3DPoint>& pts, const Chart3DPoint& normal,
            bool cull, uint32_t bgr, const ChartPen& edge, const ChartHatch* hatch = nullptr, bool bevel = false) const;
  bool active_ = false;
  int16_t chartType_ = 0;
  int32_t gapDepth_ = 150;
  bool bars_ = false;  // a bar chart: values across, categories up
};
