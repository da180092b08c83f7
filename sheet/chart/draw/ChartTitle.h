// Title drawables: the chart title, axis titles and display-units labels
// measured (wrapped within their share of the chart, turned by their
// rotation), placed and painted with their box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/chart/draw/ChartDrawable.h"

class ChartGraphics;
class xlsChartDrawable;
class xlsChartText;

class ChartTitleDrawable : public ChartDrawable {
 public:
  explicit ChartTitleDrawable(xlsChartDrawable* chart) : chart_(chart) {}
  int32_t getKind() const override { return kChartKindTitle; }

  // The angle of a stored rotation for layout: the rotation modulo 91
  // (90 stays, 135 gives 44, 255 gives 73).
  static int32_t layoutAngle(int32_t rotation) { return rotation % 91; }
  // The painting angle: -r up to 90, r - 90 above.
  static int32_t paintAngle(int32_t rotation) { return rotation <= 90 ? -rotation : rotation - 90; }
  // The half extents of a w x h box turned by a layout angle.
  static void rotatedHalves(int32_t w, int32_t h, int32_t angle, int32_t* ex, int32_t* ey);
  // The box a text of a turned title is laid out in, for the room W0 x H.
  static void turnedBox(int32_t W0, int32_t H, int32_t angle, int32_t* width, int32_t* height);

  // The chart title in a chart surface of W x H (the font of `text`);
  // `shown`, when not null, replaces the text's own.
  void layout(ChartGraphics* g, const xlsChartText* text, int32_t W, int32_t H, int32_t marginY,
              const std::string* shown = nullptr);
  void paint(ChartGraphics* g, const xlsChartText* text);
  // The frame of a title's box in the text's fill and border: two pixels
  // wider and one taller each way without a border, else by the border's
  // width (half of it above and below).
  static void paintFrame(ChartGraphics* g, const xlsChartText* text, const xlsRect& box);
  // The bounds of the turned box.
  void rotatedBounds(xlsRect* out) const;
  const std::vector<std::string>& lines() const { return lines_; }

  // An axis title or units label: its box and half extents once turned,
  // within 0.75 x 0.16 of the chart (horizontal axes) or 0.18 x 0.75.
  static void measureAxisTitleBox(ChartGraphics* g, const xlsChartText* text, bool vertical, int32_t chartW,
                                  int32_t chartH, int32_t* width, int32_t* height, int32_t* halfW, int32_t* halfH);

 protected:
  // Lays the text out in width x cap; the box takes the measured size.
  void fit(ChartGraphics* g, const std::string& text, int32_t width, int32_t cap);
  xlsChartDrawable* chart_;  // borrowed
  std::vector<std::string> lines_;
  int32_t angle_ = 0;
};

class ChartAxisObj;

// The title of one axis as drawn: its box on the chart surface (kept in
// `titleBox` too; -1 everywhere before the first paint), selectable while
// the title has text.
class ChartAxisTitleDrawable : public ChartTitleDrawable {
 public:
  ChartAxisTitleDrawable(xlsChartDrawable* chart, const ChartAxisObj* axis) : ChartTitleDrawable(chart), axis_(axis) {
    titleBox.setBounds(-1, -1, -1, -1);
  }
  const ChartAxisObj* axis() const { return axis_; }
  // The axis element's title.
  virtual const xlsChartText* getTextObject() const;
  bool isSelectable() const override;
  // Stores the box where the title was drawn.
  void place(int32_t x, int32_t y, int32_t w, int32_t h);
  xlsRect titleBox;

 private:
  const ChartAxisObj* axis_;  // borrowed: the owner's axis
};

// The display-units label of a value axis as drawn.
class ChartUnitsLabelDrawable : public ChartAxisTitleDrawable {
 public:
  using ChartAxisTitleDrawable::ChartAxisTitleDrawable;
  const xlsChartText* getTextObject() const override;
};
