// The settings of the chart types beyond columns and bars: the pie family
// (first-slice angle, hole size, the of-pie split), radar and scatter
// styles, bubble sizing, and per series smoothing, bubble sizes, trendlines
// and error bars. Values are stored as the file gives them; the drawing
// code bounds them where it uses them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fitted line drawn over a series.
struct xlsChartTrendline {
  enum Type : int16_t { kPolynomial = 0, kExponential = 1, kLogarithmic = 2, kPower = 3, kMovingAverage = 4, kLinear = 5 };
  int16_t trendType = kLinear;
  int32_t order = 2;   // polynomial order (the format's range 2..6)
  int32_t period = 2;  // moving-average period
  uint8_t showEquation = 0;
  uint8_t showRSquared = 0;
  // The name the legend shows; empty: built from the kind and the series.
  std::string name;
  // The pen: automatic (the series colour) unless the file gives one.
  uint8_t autoLine = 1;
  int32_t lineColor = 8;     // palette slot
  int32_t lineWeight = 20;   // twips
  int16_t lineStyle = 0;
};

// One direction of error bars of a series.
struct xlsChartErrorBars {
  enum ValueType : int16_t { kFixed = 0, kPercent = 1, kStdDev = 2, kStdErr = 3, kCustom = 4 };
  uint8_t present = 0;
  uint8_t vertical = 1;
  int16_t barType = 0;  // 0 both, 1 plus, 2 minus
  int16_t valueType = kFixed;
  double value = 1.0;
  uint8_t noEndCap = 0;
  // Custom amounts by point (points past a list take its last amount).
  std::vector<double> plus, minus;
  // The pen: automatic (a thin black line) unless the file gives one.
  uint8_t autoLine = 1;
  int32_t lineColor = 8;    // palette slot
  int32_t lineWeight = 15;  // twips
  int16_t lineStyle = 0;
};

struct xlsChartSeriesOptions {
  uint8_t smooth = 0;
  uint8_t bubble3D = 0;
  // An area series' shadow (the binary files' series format flag).
  uint8_t areaShadow = 0;
  // Bubble sizes by point index; `hasSize` marks the ones read.
  std::vector<double> bubbleSizes;
  std::vector<uint8_t> hasSize;
  std::vector<xlsChartTrendline> trendlines;
  xlsChartErrorBars errorBars[2];  // Y, X
  void setBubbleSize(int32_t index, double v) {
    if (index < 0 || index >= (1 << 20)) return;
    if (static_cast<size_t>(index) >= bubbleSizes.size()) {
      bubbleSizes.resize(static_cast<size_t>(index) + 1, 0.0);
      hasSize.resize(static_cast<size_t>(index) + 1, 0);
    }
    bubbleSizes[static_cast<size_t>(index)] = v;
    hasSize[static_cast<size_t>(index)] = 1;
  }
  bool bubbleSize(int32_t index, double* v) const {
    if (index < 0 || static_cast<size_t>(index) >= hasSize.size() || !hasSize[static_cast<size_t>(index)]) return false;
    *v = bubbleSizes[static_cast<size_t>(index)];
    return true;
  }
};

struct xlsChartGroupOptions {
  int32_t firstSliceAngle = 0;  // degrees clockwise from the top
  int32_t holeSize = 50;        // per cent of the radius
  // Radar: 0 standard, 1 with markers, 4 filled. Scatter: 0 none, 1 line,
  // 2 line and markers, 3 marker, 4 smooth, 5 smooth and markers.
  int16_t radarStyle = 1;
  int16_t scatterStyle = 3;
  int32_t bubbleScale = 100;    // per cent
  uint8_t showNegBubbles = 0;
  int16_t sizeRepresents = 1;   // 1 area, 2 width
  // Pie of pie (1) and bar of pie (2); the split: 0 position, 1 value,
  // 2 percent, 3 custom (auto: position); the second plot's size in per cent.
  int16_t ofPieType = 0;
  int16_t splitType = 0;
  double splitPos = 0;
  uint8_t splitPosGiven = 0;
  int32_t secondPieSize = 75;  // the gap between the two plots is the group's gap width
  std::vector<int32_t> customSplit;  // point indexes in the second plot
  // The 3-D view as the file gives it (bounded where it is used).
  int32_t rotX = 15, rotY = 20, perspective = 30;
  // The chart part gave the rotation: a 3-D pie turns its first slice by it.
  uint8_t rotYGiven = 0;
  // The rotation a chart had before it became a 3-D pie (given back when it
  // leaves the pies).
  int32_t savedRotY = 0;
  uint8_t rightAngleAxes = 1;
  // Depth and height of the 3-D box in per cent of its width.
  int32_t depthPercent = 100, heightPercent = 100;
  // The data table under the plot: shown, its borders and keys.
  uint8_t dataTable = 0;
  uint8_t tableHorizontal = 1, tableVertical = 1, tableOutline = 1, tableKeys = 0;
  uint8_t wireframe = 0;  // surfaces: the grid lines only
  uint8_t hiLowLines = 0;
  uint8_t dropLines = 0;
  uint8_t seriesLines = 0;
};
