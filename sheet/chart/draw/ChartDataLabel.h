// Data labels on screen: the label of one point measured, placed next to
// its point or bar (by its placement code or the file's manual offsets),
// kept inside the chart and drawn, with the leader line pie slices use; and
// the point entry that owns a point's label within its series renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/chart/draw/ChartDrawable.h"

class ChartGraphics;
class ChartSeriesRenderer;
class xlsChartDataLabel;
class xlsChartDrawable;
class xlsChartSeries;
class xlsLineFormat;

// A line segment of chart drawing (leader lines and the like).
class ChartLeaderLine {
 public:
  void set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2) { x1 = ax1, y1 = ay1, x2 = ax2, y2 = ay2; }
  // Within 3 pixels of the segment.
  bool hit(int32_t x, int32_t y) const;
  void getBounds(xlsRect* rect) const;
  void draw(ChartGraphics* g, const xlsLineFormat& line) const;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class ChartDataLabelDrawable : public ChartDrawable {
 public:
  explicit ChartDataLabelDrawable(xlsChartDrawable* chart) : chart_(chart) {}
  int32_t getKind() const override { return kChartKindDataLabel; }
  bool isSelectable() const override { return hasContent(); }

  // Binds the label of point `point` of `series`; the leader segment exists
  // while the label's leader lines are shown. `percents`: the series' whole
  // percentages (may be null).
  void setLabel(const xlsChartDataLabel* label, const xlsChartSeries* series, int32_t point,
                const std::vector<int32_t>* percents, double total = -1.0);
  const xlsChartDataLabel* getLabel() const { return label_; }
  // Binds a label whose text is given (the aggregate slice of an of-pie
  // chart, which has no point of its own).
  void setText(const xlsChartDataLabel* label, const xlsChartSeries* series, const std::string& text);
  bool hasContent() const;
  const std::string& text() const { return text_; }
  // The palette index the text draws in (a negative value may have turned
  // it red while the text was built).
  int32_t textColorIndex() const { return colorIndex_; }
  ChartLeaderLine* getLeader() const { return leader_.get(); }
  void setLeaderAnchor(int32_t ax, int32_t ay);
  void leaderBounds(xlsRect* rect) const;
  int32_t halfWidth() const { return width / 2; }
  int32_t halfHeight() const { return height / 2; }

  // The text measured in the label's font into the box's size; with a
  // `maxWidth` above 0 its lines wrap within that width.
  void measure(ChartGraphics* g, int32_t maxWidth = 0);
  // Labels of points (line, area, scatter, pie): around (ax, ay), `offset`
  // pixels off the point.
  void layoutAtPoint(ChartGraphics* g, int32_t ax, int32_t ay, int32_t offset, bool remeasure);
  // Labels of areas: centred on (cx, cy), whatever placement they name.
  void layoutCentredAt(ChartGraphics* g, int32_t cx, int32_t cy);
  // Labels of bars: by the bar rectangle; `horizontal` for bar charts.
  void layoutAtBar(ChartGraphics* g, const xlsRect& bar, bool negative, bool horizontal);
  void draw(ChartGraphics* g);
  // Writes the box's place back into the label record: kept inside the
  // chart, the legacy offsets (thousandths of the plot from the automatic
  // place; 0 with `reset`) and the box's size in fourthousandths of the
  // chart; with `updateLeader` the leader runs to the box again.
  void storeOffsets(bool reset, bool updateLeader);
  // A drag put the box at (x, y): the label becomes manually placed there
  // (fractions from the place its manual offsets count from).
  void storeDraggedPosition(int32_t x, int32_t y);

  int32_t automaticX = 0, automaticY = 0;
  uint8_t negative = 0;
  // Pie label layout state.
  uint8_t inside = 0, moved = 0, pushed = 0;
  int32_t quadrant = 0;

 private:
  void applyManualOffset();
  void keepInside();
  // Around (ax, ay) by the label's placement, or centred on it.
  void layoutAround(ChartGraphics* g, int32_t ax, int32_t ay, int32_t offset, bool centred);
  int32_t gx() const;
  int32_t gy() const;
  xlsChartDrawable* chart_;  // borrowed
  const xlsChartDataLabel* label_ = nullptr;  // borrowed
  const xlsChartSeries* series_ = nullptr;    // borrowed
  int32_t point_ = -1;
  std::unique_ptr<ChartLeaderLine> leader_;
  std::string text_;
  int32_t colorIndex_ = 8;
  std::vector<std::string> lines_;
  int32_t gapX_ = 2, gapY_ = 2;
  bool horizontalBar_ = false;
  // Where manual fractions count from, and the lengths they multiply.
  int32_t baseX_ = 0, baseY_ = 0;
  int32_t fractionWidth_ = 0, fractionHeight_ = 0;
};

// The data labels of one series renderer, selected as one element: the
// list refills itself from the renderer's entries; its handles sit at the
// middles of every label's left and right edges.
class ChartDataLabelList : public ChartSelectable {
 public:
  int32_t getKind() const override { return kChartKindLabels; }
  bool isSelectable() const override { return hasLabels(); }
  void fill(const ChartSeriesRenderer* renderer);
  const ChartSeriesRenderer* renderer() const { return renderer_; }
  const std::vector<ChartDataLabelDrawable*>& labels() const { return labels_; }
  // The series' data-label record the list stands for (null: none).
  const xlsChartDataLabel* getModel() const;
  bool hasLabels() const;
  // Two handles per label, the last label's first.
  void selectionHandles(std::vector<xlsRect>* out) const;

 private:
  const ChartSeriesRenderer* renderer_ = nullptr;  // borrowed
  std::vector<ChartDataLabelDrawable*> labels_;    // borrowed
};

// One point of a series renderer and the label it shows.
class ChartPointEntry : public ChartSelectable {
 public:
  explicit ChartPointEntry(ChartSeriesRenderer* renderer) : renderer_(renderer) {}
  int32_t getKind() const override { return kChartKindPoint; }
  // Makes (or drops) the label drawable from the point's label settings.
  void bind(xlsChartDrawable* chart, const xlsChartSeries* series, int32_t point, const std::vector<int32_t>* percents,
            double total = -1.0);
  int32_t point() const { return point_; }
  bool hasLabel() const { return labelView_ != nullptr; }
  ChartDataLabelDrawable* labelView() const { return labelView_.get(); }
  void drawLabel(ChartGraphics* g);
  void placeLabelAt(ChartGraphics* g, int32_t x, int32_t y, int32_t radius);
  void placeLabelCentred(ChartGraphics* g, int32_t x, int32_t y);
  void placeLabelIn(ChartGraphics* g, const xlsRect& rect, bool negative, bool horizontal);
  ChartLeaderLine* getLeaderLine() const { return labelView_ ? labelView_->getLeader() : nullptr; }
  // The selection handles of the point (5 x 5 squares): the corners and
  // edge middles of a bar; none for renderers without point shapes here.
  void selectionHandles(std::vector<xlsRect>* out) const;
  void collectLabel(std::vector<ChartDataLabelDrawable*>* out) const {
    if (labelView_) out->push_back(labelView_.get());
  }

 private:
  ChartSeriesRenderer* renderer_;  // borrowed: the owner
  int32_t point_ = -1;
  std::unique_ptr<ChartDataLabelDrawable> labelView_;
};
