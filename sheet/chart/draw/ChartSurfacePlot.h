// Surface charts seen from above: categories across, series upwards, the
// grid of values split into triangles and each triangle filled by the
// value bands (one per major division of the value axis) it crosses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "sheet/chart/draw/ChartPlot.h"

class xlsFillFormat;
class xlsLineFormat;

// One value band: its range, colour (painter order), legend text, its place
// among the bands and the fill and outline it is drawn with.
struct ChartSurfaceBand {
  ChartSurfaceBand() = default;
  explicit ChartSurfaceBand(int16_t index) : band(index) {}
  // Takes pattern, colours and visibility of the fill, and style, colour,
  // weight and visibility of the line.
  void setFormats(const xlsFillFormat& fillSource, const xlsLineFormat& lineSource);
  // The legend text into the buffer; a band without text leaves the buffer
  // as it was.
  std::string& getText(std::string& buffer) const {
    if (!text.empty()) buffer = text;
    return buffer;
  }

  double low = 0, high = 0;
  uint32_t bgr = 0;
  // The colour of its outline: its fill's, unless the file gives the band
  // a line of its own.
  uint32_t lineBgr = 0;
  std::string text;
  // The value labels of its two ends, as the value axis writes them.
  std::string lowText, highText;
  int16_t band = 0;
  struct Fill {
    int32_t pattern = 1, fore = 1, back = 0;
    int8_t automatic = 1;
  } fill;
  // Automatic, and visible: a solid hairline in black.
  struct Line {
    int16_t style = 0;
    int32_t color = 0, weight = 0;
    uint8_t automatic = 1;
  } line;
};

class ChartSurfaceSeries : public ChartSeriesRenderer {
 public:
  using ChartSeriesRenderer::ChartSeriesRenderer;
  int16_t getChartType() const override { return 12; }
};

class ChartSurfacePlot : public ChartAxesPlot {
 public:
  using ChartAxesPlot::ChartAxesPlot;
  int16_t getChartType() const override { return 12; }
  void layout(ChartGraphics* g, const xlsRect& box, bool inner) override;
  void draw(ChartGraphics* g) override;
  const std::vector<ChartSurfaceBand>& bands() const { return bands_; }
  int32_t getBandCount() const { return static_cast<int32_t>(bands_.size()); }
  // A vertex of the grid: its position and value.
  struct Vertex {
    double x = 0, y = 0, v = 0;
  };
  // The triangles as drawn, three screen vertices each, farthest first.
  const std::vector<Vertex>& triangles() const { return triangles_; }
  const std::vector<uint8_t>& shades() const { return shades_; }
  // The part of a triangle whose values lie in [low, high] (the values
  // interpolated linearly along its edges).
  static std::vector<Vertex> clipToBand(const std::vector<Vertex>& polygon, double low, double high);

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;

 private:
  void layout3D(const std::vector<const xlsChartSeries*>& rows, int32_t columns, const xlsChartValueScale& scale);
  // A cell's triangle with the edge that runs along the cell's diagonal
  // (edge k from vertex k to vertex k + 1, the last back to the first).
  void addTriangle(const Vertex& p, const Vertex& q, const Vertex& r, int32_t diagonal);
  std::vector<ChartSurfaceBand> bands_;
  // Triangles in drawing order, three vertices each, and the diagonal
  // edge of each.
  std::vector<Vertex> triangles_;
  std::vector<uint8_t> diagonals_;
  // The shade level (90 lit head-on to 180) of each triangle of a 3-D
  // surface; none for a surface seen from above.
  std::vector<uint8_t> shades_;
};
