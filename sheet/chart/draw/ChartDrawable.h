// The drawn side of chart elements: a box in device pixels with the kind
// the selection asks for, and the axis object that maps categories and
// values to pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/base/xlsRect.h"

class ChartGraphics;
class xlsChartArea;
class xlsChartAxis;
class ChartAxisScale;

// The kinds the selection interface answers.
enum ChartSelectableKind : int32_t {
  kChartKindDefault = -1,
  kChartKindBox = 0,
  kChartKindChart = 1,
  kChartKindPlot = 2,
  kChartKindLegend = 3,
  kChartKindTitle = 4,
  kChartKindAxis = 5,
  kChartKindSeries = 8,
  kChartKindLabels = 9,
  kChartKindPoint = 10,
  kChartKindDataLabel = 11,
  kChartKindLeaderLines = 12,
  kChartKindHighLowLines = 13,
  kChartKindDropLines = 14,
  kChartKindUpBars = 15,
  kChartKindDownBars = 16,
};

class ChartSelectable {
 public:
  virtual ~ChartSelectable() = default;
  virtual int32_t getKind() const { return kChartKindDefault; }
  virtual bool isSelectable() const { return true; }
};

// A drawn element: its box and an area format to paint it with (or none).
class ChartDrawable : public xlsRect, public ChartSelectable {
 public:
  ChartDrawable() = default;
  int32_t getKind() const override { return kChartKindBox; }
  // Paints the box with the area format: fill, then border.
  void drawBox(ChartGraphics* g, const xlsChartArea& area) const;
  // The 5-by-5 selection handle squares of the box's corners and middles.
  void addHandles(std::vector<xlsRect>* out) const;
};

// Where a drawn line runs, in device pixels.
struct ChartLine {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class ChartAxisObj : public ChartSelectable {
 public:
  ChartAxisObj() = default;
  int32_t getKind() const override { return kChartKindAxis; }
  bool isSelectable() const override { return visible; }

  void bindModel(xlsChartAxis* model);
  xlsChartAxis* getModel() const { return model_; }
  ChartAxisScale* getScale() const { return scale_; }
  // Flags from the model: vertical, value axis, between, visible.
  void refreshFlags();
  void setLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { line_ = {x1, y1, x2, y2}; }
  const ChartLine& line() const { return line_; }

  int32_t getPlotLength() const { return vertical ? line_.y2 - line_.y1 : line_.x2 - line_.x1; }
  // Category positions (not mirrored for reversed horizontal axes).
  int32_t intervalCount() const;
  int32_t tickCoord(int32_t i) const;
  int32_t midCoord(int32_t i) const { return (tickCoord(i) + tickCoord(i + 1) + 1) / 2; }
  int32_t categoryWidth(int32_t i) const;
  int32_t categoryCoord(int32_t i) const;
  // The category slot of the c-th shown point: c, or on a date axis the
  // slot its date gives.
  int32_t slotOf(int32_t c) const;
  // A category tick as drawn: reversed horizontal axes mirrored.
  int32_t drawnTick(int32_t i) const;
  bool mirrored() const;
  // The position of a value (data units) and of a scale-unit value.
  int32_t valueCoord(double v) const;
  int32_t scaleCoord(double x) const;
  // Where the partner axis crosses this one.
  int32_t crossingCoord() const;

  bool visible = false;
  bool vertical = false;
  bool farSide = false;
  bool between = true;
  bool valueAxis = false;
  // The chart shows a data table: categories on the ticks still take a
  // column each.
  bool dataTable = false;
  // Laid-out label texts and their anchor positions.
  std::vector<std::string> labels;
  std::vector<int32_t> labelPositions;
  int32_t labelExtent = 0;  // width (vertical axis) or height of the label band

  // Label fitting: every `labelInterval`-th label is shown, turned by
  // `shownRotation` (a chart rotation code: 0-90 counter-clockwise, 91-180
  // clockwise by the value less 90, 255 stacked).
  int32_t labelInterval = 1;
  int16_t shownRotation = 0;
  // The label boxes of `intervals` categories shown every `k`-th.
  static int32_t labelBoxCount(int32_t intervals, int32_t k, bool between);
  // The size of a w x h box turned by a chart rotation code.
  static void rotatedSize(int32_t w, int32_t h, int32_t rotation, int32_t* outW, int32_t* outH);
  // The label gap: the label offset in per cent of a third of a line.
  static int32_t labelGap(int32_t labelOffset, int32_t lineHeight);
  // The part of a tick of `length` pixels that stands outside its axis
  // line, where the labels begin: none for no ticks and inside ticks, half
  // for crossing ticks, all of an outside tick.
  static int32_t tickExtent(int16_t kind, int32_t length);
  // The room between an axis line and where its labels begin, before the
  // label gap: the ticks' part outside the line, but a whole tick for the
  // labels of a horizontal value axis, which keep it whatever the marks.
  static int32_t labelTickRoom(const xlsChartAxis& model, bool vertical, int32_t length);
  // The widest (or highest) label laid out in a square of `side`.
  int32_t maxLabelExtent(ChartGraphics* g, const std::vector<std::string>& texts, int32_t side, bool wantHeight) const;
  // Every word of every shown label fits in `width`.
  bool labelWordsFit(ChartGraphics* g, const std::vector<std::string>& texts, int32_t width) const;
  // Labels laid out as on a vertical axis (and whether they flip sides).
  bool isLabelLayoutVertical(bool* flip) const;
  // Chooses the label interval and the automatic rotation of `count`
  // labels over `span` pixels (only with the automatic label angle).
  void autoFitLabels(ChartGraphics* g, const std::vector<std::string>& texts, int32_t span, int32_t count,
                     bool dataTable);

  // Category labels of radar charts: the point on the circle of each shown
  // category (every `interval`-th, from straight up, clockwise) and the
  // side of it the label goes to.
  enum RadarSide : int32_t { kRightOf = 0, kLeftOf = 1, kAbove = 2, kBelow = 3 };
  struct RadarLabel {
    int32_t category = 0;
    int32_t x = 0, y = 0;
    int32_t side = kRightOf;
  };
  static std::vector<RadarLabel> placeRadarCategoryLabels(int32_t n, int32_t cx, int32_t cy, int32_t radius,
                                                          int32_t interval);
  // Value labels of radar charts: the y of each step up the vertical radius
  // (at most 100 labels).
  static std::vector<int32_t> placeRadarValueLabels(int32_t steps, int32_t cy, int32_t radius);

 private:
  xlsChartAxis* model_ = nullptr;    // borrowed
  ChartAxisScale* scale_ = nullptr;  // borrowed: the model's
  ChartLine line_;
};
