// One chart: chart-type code, style, chart-area text, title, legend and the
// plot container, with its listeners and dirty state. The chart reaches the
// workbook (palette) only through its host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/chart/model/xlsChartLegend.h"

class xlsPalette;

// The owner side of a chart (the chart frame of a sheet or a document).
class xlsChartHost {
 public:
  virtual ~xlsChartHost() = default;
  // The workbook palette the chart's colour indexes refer to.
  virtual xlsPalette* getPalette() = 0;
  // Whether the chart belongs to an OOXML workbook (chart styles and the
  // accent colours apply to its automatic colours).
  virtual bool isOoxmlWorkbook() const { return false; }
  // Theme colour `n` of the workbook (0 light 1, 1 dark 1, 4-9 accents 1-6);
  // false when the workbook has no theme.
  virtual bool getThemeColour(int32_t n, uint32_t* rgb) const {
    (void)n, (void)rgb;
    return false;
  }
  // The latin face of the theme's minor (body) or major (heading) fonts,
  // which chart texts without a face of their own and the theme font
  // references ("+mn-lt", "+mj-lt") draw in; empty without a theme.
  virtual std::string getThemeFont(bool major) const {
    (void)major;
    return std::string();
  }
  // Whether the chart may not be edited: its view then selects and drags
  // nothing.
  virtual bool isLocked() const { return false; }
};

// Told about every change of a chart.
class xlsChartListener {
 public:
  virtual ~xlsChartListener() = default;
  virtual void chartChanged(class xlsChartModel* chart) = 0;
};

class xlsChartModel : public xlsObj {
 public:
  enum ChartType : int16_t {
    kColumn = 0, kLine = 1, kArea = 2, kStepArea = 3, kBar = 4, kCombination = 5, kPie = 6,
    kDoughnut = 7, kScatter = 8, kBubble = 9, kRadar = 10, kNoPlot = 11, kSurface = 12
  };
  // A drawable chart has this many series and points at most.
  static constexpr int32_t kMaxValidSeries = 255;
  static constexpr int32_t kMaxValidPoints = 32000;

  xlsChartModel();
  ~xlsChartModel() override;

  // Makes the chart-area text, title, legend and plot container.
  void initChildren();
  // Back to a new column chart bound to `host`.
  void resetState(xlsChartHost* host);
  void setHost(xlsChartHost* host);
  // A deep copy of another chart: type, style, texts, title, legend and the
  // plot with every series, format and axis. The host and the listeners
  // stay; the colours the source added to its own palette come along.
  void copyChart(const xlsChartModel& source);
  xlsChartHost* getOwner() const { return host_; }
  // The host's palette, or the chart's own standard palette without a host.
  xlsPalette* getPalette();
  // A palette index for an 0x00RRGGBB colour (found or added).
  int32_t colorIndexOf(uint32_t rgb);

  int16_t getChartType() const { return chartType_; }
  void setChartType(int16_t code);
  int16_t subType = -1;
  int32_t styleNumber = 2;
  // The host's three style options as last set on the chart: series
  // outlined in white, the series' bevel (-1 as the style gives it, 0 off,
  // 1 on; only while the chart keeps the style it was set under) and the
  // dark background.
  uint8_t outlineStyle = 0;
  int8_t seriesEffects = -1;
  int32_t seriesEffectsStyle = 0;
  uint8_t darkStyle = 0;
  // The chart record's rectangle (points, 16.16 fixed) and the pixel size
  // it gives at the engine's resolution.
  int32_t chartRect[4] = {0, 0, 0, 0};
  int32_t pixelWidth = 0, pixelHeight = 0;
  void markDirty() { dirty_ = 1; }
  bool isDirty() const { return dirty_ != 0; }
  // The element change hooks (nothing to do in the model itself).
  void changeHook(int32_t) {}

  bool hasAxes() const { return chartType_ != kPie && chartType_ != kDoughnut; }
  bool isBubble() const { return chartType_ == kBubble; }
  bool isXY() const { return chartType_ == kScatter || chartType_ == kBubble; }
  bool isBarLineArea() const { return chartType_ >= 0 && chartType_ <= 4; }
  // A line or area chart without up and down bars: the only charts whose
  // categories may sit on the tick marks.
  bool isLineOrAreaPlain() const;
  // Lines or areas anywhere in the chart: a line or area chart, a stock
  // combination, or a combination with a line or area series.
  bool hasLineOrArea() const;
  bool colorsByPoint() const;
  bool isStyleRow4or6() const;

  xlsChartText* getChartAreaText() const { return chartAreaText_.get(); }
  xlsChartTitle* getTitle() const { return title_.get(); }
  bool hasTitle() const { return showTitle != 0; }
  xlsChartLegend& legend() { return *legend_; }
  const xlsChartLegend& legend() const { return *legend_; }
  xlsChart* getPlot() const { return plot_.get(); }

  void addListener(xlsChartListener* listener);
  void removeListener(xlsChartListener* listener);
  void notifyListeners();
  int32_t listenerCount() const { return static_cast<int32_t>(listeners_.size()); }

  // Recomputes a dirty chart once and answers whether it can be drawn: 1 to
  // 255 series and a longest series of 1 to 32000 points.
  bool isReady();
  int32_t longestSeries() const;

  // The defaults of a chart the host makes new: the chart-area text back to
  // its default with a line 20 twips wide, the first value axis's major
  // gridlines shown and automatic, outside major ticks on the first value
  // and the category axis, the legend's style index 1.
  void applyNewChartDefaults();
  // The category values 1..n of a chart without category labels: refilled
  // when the count differs; item i (the list grows to it when needed, up
  // to the largest drawable point count).
  void ensureDefaultCategories(int32_t n);
  double getDefaultCategory(int32_t i);
  int32_t defaultCategoryCount() const { return static_cast<int32_t>(defaultCategories_.size()); }

  uint8_t showTitle = 0;
  uint8_t roundedCorners = 0;
  // The chart part gave the chart space's shape properties (c:spPr).
  uint8_t chartSpaceShaped = 0;
  // A word the host document keeps with its chart; the chart only holds it.
  int32_t hostValue = 0;
  uint8_t date1904 = 0;
  // A pivot chart (c:pivotSource): its series are named by the part's
  // cached names, the cells the names refer to are the pivot table's.
  uint8_t pivotChart = 0;

 private:
  int16_t chartType_ = 0;
  uint8_t dirty_ = 1;
  uint8_t valid_ = 0;
  xlsChartHost* host_ = nullptr;  // borrowed
  std::unique_ptr<xlsPalette> ownPalette_;
  std::unique_ptr<xlsChartText> chartAreaText_;
  std::unique_ptr<xlsChartTitle> title_;
  std::unique_ptr<xlsChartLegend> legend_;
  std::unique_ptr<xlsChart> plot_;
  std::vector<xlsChartListener*> listeners_;  // borrowed
  std::vector<double> defaultCategories_;
  // Colours already found in the palette (automatic colours of thousands
  // of points would otherwise search it once each).
  std::unordered_map<uint32_t, int32_t> colourSlots_;
  const xlsPalette* colourPalette_ = nullptr;  // the palette the slots are of
};
