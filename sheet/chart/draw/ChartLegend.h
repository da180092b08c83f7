// The legend drawn: which entries it lists and in which order, their keys
// and texts measured and laid out in rows and columns, and the painting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/chart/draw/ChartDrawable.h"

class ChartGraphics;
class xlsChartDrawable;
class xlsChartLegend;
class xlsChartSeries;
class ChartSurfacePlot;

// One entry: a series or one point of the first series, its key box and
// its text box (relative to the legend until the legend is moved).
class ChartLegendEntry {
 public:
  void setSeries(const xlsChartSeries* s) { series = s, point = -1, band = -1, trend = -1; }
  void setPoint(const xlsChartSeries* s, int32_t index) { series = s, point = index, band = -1, trend = -1; }
  void setBand(int32_t index) { series = nullptr, point = -1, band = index, trend = -1; }
  void setTrendline(const xlsChartSeries* s, int32_t index) { series = s, point = -1, band = -1, trend = index; }
  void setGeometry(int32_t cx, int32_t cy, int32_t kw, int32_t kh, int32_t tx, int32_t tBottom, int32_t th);
  void translate(int32_t dx, int32_t dy);

  const xlsChartSeries* series = nullptr;  // borrowed
  int32_t point = -1;                      // -1: the entry stands for the series
  int32_t band = -1;                       // a value band of a surface chart
  int32_t trend = -1;                      // a trendline of the series
  xlsRect textRect, keyRect;
  int32_t colorIndex = -1;
  int32_t lineCount = 0;
  std::string text;
  std::vector<std::string> lines;
};

class ChartLegendDrawable : public ChartDrawable {
 public:
  explicit ChartLegendDrawable(xlsChartDrawable* chart) : chart_(chart) {}
  int32_t getKind() const override { return kChartKindLegend; }
  bool isSelectable() const override;
  xlsChartLegend* getLegend() const;
  void markDirty() { dirty_ = true; }

  // One entry per series (else one per point of the first series); a
  // surface chart lists its value bands instead.
  bool isPerSeries() const;
  void setSurfacePlot(const ChartSurfacePlot* plot) { surface_ = plot; }
  const ChartSurfacePlot* surfacePlot() const { return surface_; }
  int32_t getEntryCount() const;
  void buildEntries();
  int32_t entryCount() const { return static_cast<int32_t>(entries_.size()); }
  const ChartLegendEntry& entry(int32_t i) const { return *entries_[static_cast<size_t>(i)]; }

  // Key and key-column widths for a line height; whether line keys are drawn.
  int32_t getKeyWidth(int32_t h) const;
  int32_t getKeyColumnWidth(int32_t h) const;
  bool needsLineKey() const;
  // Whether box keys are drawn three key widths wide: in a combination
  // chart (not a stock chart) that holds a line series, or in another
  // chart whose series are all columns, areas or bars and one has a
  // trendline.
  bool widensBoxKeys() const;
  // The widest entry text (laid out in at most 0.4 of the chart width), the
  // sum of the text widths.
  int32_t measureTexts(ChartGraphics* g, int32_t chartWidth);
  int32_t sumTextWidths(ChartGraphics* g);
  // The texts wrapped to `*width`: the largest last-line index; `*width`
  // becomes the widest wrapped line.
  int32_t wrapTexts(ChartGraphics* g, int32_t* width);

  // Measures and sizes the legend for a chart surface of W x H with the
  // chart's margins (entries relative to the legend's corner). `room`: for
  // a legend the file places, the height from its top down to the chart's
  // bottom margin; a stacked legend taller than that is cut to it, its
  // gaps shrinking with it (0: no limit).
  void layout(ChartGraphics* g, int32_t W, int32_t H, int32_t marginX, int32_t marginY, int32_t room = 0);
  // Lays the entries out as a grid within a given size (manually sized
  // legends), relative to the legend's corner.
  void layoutInRect(ChartGraphics* g, int32_t w, int32_t h);
  // Moves the legend (and its entries) to (x, y).
  void moveTo(int32_t x, int32_t y);
  // Moves the legend, lines it up with the plot rectangle (alignToPlot),
  // then moves its entries along.
  void moveTo(int32_t x, int32_t y, bool alongPlot, const xlsRect& plot);
  // Along the plot (true): a legend above the plot's top or taller than
  // the plot takes its top and height. Across it (false): a legend that
  // starts left of the plot takes its left and width. Entries stay where
  // they are.
  void alignToPlot(bool alongPlot, const xlsRect& plot);
  void paint(ChartGraphics* g);
  // The lines an entry's text is drawn in (the legend's font selected): its
  // laid-out lines wrapped again where they pass the legend's right edge,
  // as many as fit above the legend's bottom, the last kept one ending in
  // "..." when lines are left out.
  std::vector<std::string> shownLines(ChartGraphics* g, const ChartLegendEntry& e) const;

 private:
  void layoutAuto(ChartGraphics* g, int32_t h, int32_t t, int32_t TW, int32_t KC, int32_t W, int32_t H, int32_t marginX,
                  int32_t room);
  void placeInRows(ChartGraphics* g, int32_t h, int32_t t, int32_t TW);
  void drawEntry(ChartGraphics* g, const ChartLegendEntry& e);
  // The entry's text lines, in its own colour when it has one.
  void drawEntryText(ChartGraphics* g, const ChartLegendEntry& e);
  std::string entryText(const ChartLegendEntry& e) const;
  // The points of the first series that a per-point legend lists from.
  int32_t listedPoints(const xlsChartSeries* first) const;

  xlsChartDrawable* chart_;  // borrowed: the owner
  bool dirty_ = true;
  const ChartSurfacePlot* surface_ = nullptr;  // borrowed: the chart's plot
  std::vector<std::unique_ptr<ChartLegendEntry>> entries_;
  int32_t lastLine_ = 0;
};
