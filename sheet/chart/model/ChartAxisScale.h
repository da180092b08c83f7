// The scales of chart axes: the base every axis element owns, the value
// scale (linear or logarithmic, fixed or automatic, display units, ticks)
// and the category scale (categories between or on the ticks, label and
// mark skips, date units).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/base/xlsObj.h"

class xlsChartAxis;
class xlsChartTitle;

// What the automatic scaling needs to know of the chart around the scale.
struct ChartScaleContext {
  int16_t chartType = 0;
  bool percentStacked = false;
  bool is3D = false;
  bool flatView = false;   // elevation 90 with no perspective
  int32_t axisKind = 1;    // 0 category (the X axis of scatter charts), 1 value, 2 series
};

// Saturating, truncating double to 32-bit conversion (NaN gives 0).
int32_t ChartToInt(double v);

class ChartAxisScale : public xlsObj {
 public:
  // Every tick walk stops after this many steps, whatever the scale says.
  static constexpr int32_t kMaxMajorSteps = 1000;
  static constexpr int32_t kMaxMinorSteps = 10000;
  // Label values kept for the major ticks.
  static constexpr int32_t kMaxLabels = 100;

  explicit ChartAxisScale(xlsChartAxis* axis) : axisElement_(axis) {}
  // -1 base, 0 category, 1 value.
  virtual int32_t getScaleKind() const { return -1; }
  virtual int32_t getDivisionCount() const { return 0; }
  virtual bool isLogarithmic() const { return false; }
  virtual void setLogBase(double) {}
  bool isCrossesAtMaximum() const { return crossesAtMaximum != 0; }
  bool isReversed() const { return reversed != 0; }
  virtual void resetScale();
  virtual void scaleChanged();
  // The settings and computed ticks of a scale of the same kind (of another
  // kind: the shared settings only); the axis stays.
  virtual void copyScale(const ChartAxisScale& source);
  xlsChartAxis* axisElement() const { return axisElement_; }
  // The context the scale sits in (defaults without an axis element).
  ChartScaleContext context() const;

  uint8_t crossesAtMaximum = 0;
  uint8_t reversed = 0;

 protected:
  xlsChartAxis* axisElement_;  // borrowed: the owner
};

class xlsChartValueScale : public ChartAxisScale {
 public:
  explicit xlsChartValueScale(xlsChartAxis* axis);
  int32_t getScaleKind() const override { return 1; }
  int32_t getDivisionCount() const override { return majorCount; }
  bool isLogarithmic() const override { return logarithmic != 0; }
  void setLogBase(double b) override;
  void resetScale() override;
  void scaleChanged() override;
  void copyScale(const ChartAxisScale& source) override;

  // Display units 1 (hundreds) to 9 (trillions); -1 keeps the stored unit;
  // anything else removes them.
  void setDisplayUnit(int32_t unit);
  void setMajorCount(int32_t n);
  void setMinorCount(int32_t n);
  // Only while the automatic minimum (maximum) bit is set.
  void setDataMinimum(double v, bool snap);
  void setDataMaximum(double v);
  // Fixed bounds: the bound is stored and its automatic bit cleared.
  void setFixedMinimum(double v);
  void setFixedMaximum(double v);
  void setFixedMajorUnit(double v);
  void setFixedMinorUnit(double v);

  // Values into scale units (exponents on logarithmic scales) and back.
  double toScale(double v, bool snap) const;
  double fromScale(double x) const;

  // Rebuilds the scale and its ticks when stale.
  void recalcScale();
  void buildTicks();
  // The automatic linear scale with at most `maxDivisions` divisions.
  void autoScaleLinear(int32_t maxDivisions, bool snap);
  void autoScaleLog();
  void fixedScaleLog();

  // Major tick values in scale units, at most kMaxLabels of them.
  int32_t getLabelCount() const { return static_cast<int32_t>(labels_.size()); }
  double labelScaleValue(int32_t i) const { return labels_[static_cast<size_t>(i)]; }
  // The value a label shows (display units applied).
  double labelValue(int32_t i) const;
  const std::vector<double>& minorTicks() const { return minorTicks_; }
  // The major tick positions in scale units, as a walk capped at
  // kMaxMajorSteps (gridlines and tick marks use it).
  std::vector<double> majorTickValues() const;
  bool showsMinorTicks() const;

  uint16_t autoFlags = 15;  // 1 minimum, 2 maximum, 4 major unit, 8 minor unit
  int32_t majorCount = 1;
  int32_t minorCount = 5;
  double majorUnitRequest = 0.0;
  double minorUnitRequest = 0.0;
  double unitDivisor = 1.0;
  int16_t displayUnit = 0;
  int32_t minorLogSteps = 1;
  double logBase = 10.0;
  double crossValue = 0.0;
  double logBaseLog10 = 1.0;
  double majorUnit = 1.0;
  double scaleMin = 0.0;
  double scaleMax = 0.0;
  double dataMin = 0.0;
  double dataMax = 0.0;
  uint8_t autoScale = 1;
  uint8_t autoCross = 1;
  uint8_t logarithmic = 0;
  uint8_t scaleValid = 0;
  int32_t usedMajorCount = 10;

 private:
  bool fitScale(int32_t extraLow, int32_t extraHigh, const ChartScaleContext& ctx);

  std::vector<double> labels_;
  std::vector<double> minorTicks_;
};

class xlsChartCategoryScale : public ChartAxisScale {
 public:
  explicit xlsChartCategoryScale(xlsChartAxis* axis) : ChartAxisScale(axis) {}
  int32_t getScaleKind() const override { return 0; }
  void resetScale() override;
  void copyScale(const ChartAxisScale& source) override;
  // The number of intervals the axis is divided into: the category count
  // when categories lie between the ticks (or the chart shows a data
  // table), else the count - 1; never below 1.
  int32_t getIntervalCount(bool dataTable = false) const;
  // The density values 5 and 8 are kept but read as automatic.
  int32_t labelDensity() const { return 0; }

  // What the label interval of an axis is fitted to: the chart type, the
  // axis kind, the labels' rotation (0..180, 255 stacked) and whether it is
  // automatic, the length of the plot along the axis, the labels' extent
  // across their reading direction (their height), the extent a label laid
  // out along the axis takes (its width), and the number of labels.
  struct LabelFit {
    int16_t chartType = 0;
    bool categoryAxis = true;
    int32_t rotation = 0;
    bool autoRotation = true;
    int32_t plotLength = 0;
    int32_t labelExtent = 0;
    int32_t laidOutExtent = 0;
    int32_t count = 0;
  };
  // The label interval used: `labelSkip` grown one at a time while the
  // labels at that interval take more than the plot's length (at most the
  // label count + 1). Turned labels take their height over the sine of
  // their angle (bar charts: of the angle less 90 degrees); unturned labels
  // of a fixed rotation their laid-out width; automatic rotation, radar
  // charts and other axes keep `labelSkip`.
  int32_t computeLabelInterval(const LabelFit& fit) const;

  // The automatic settings of a date axis (bits of `autoFlags`).
  enum : uint16_t {
    kAutoMinimum = 1,
    kAutoMaximum = 2,
    kAutoMajorUnit = 4,
    kAutoMinorUnit = 8,
    kDateAxisFlag = 16,
    kAutoBaseUnit = 32,
    kAutoCrossing = 64,
    kAutoDates = 128,
  };
  // The most dates a date axis labels.
  static constexpr int32_t kMaxDateEntries = 32000;

  int32_t categoryCount = 1;
  uint8_t between = 0;         // categories are the middles of their intervals
  int32_t crossCategory = 1;   // the category number at which the value axis crosses
  int32_t labelSkip = 1;
  int32_t markSkip = 1;
  uint8_t dateAxis = 0;
  int16_t baseUnit = 0;        // 0 days, 1 months, 2 years
  // A date axis: its first and last dates (serials), the date the crossing
  // axis crosses at, the major and minor steps in their time units (0
  // days, 1 months, 2 years) and which of these follow the data.
  int32_t catMin = 0, catMax = 0, crossDate = 0;
  int16_t majorUnit = 1, minorUnit = 1;
  int16_t majorTimeUnit = 0, minorTimeUnit = 0;
  uint16_t autoFlags = 255;
  bool isAuto(uint16_t bit) const { return (autoFlags & bit) != 0; }
  // The labelled dates of a date axis: one a major step from the first.
  std::vector<double> dateEntries;

  // A date axis places its points by their dates: the slot of each shown
  // point, counted in base units from the first date (-1: no date). Empty
  // when the axis is not a date axis or its categories are no dates.
  std::vector<int32_t> dateSlots;
  int32_t firstUnit = 0;  // the first slot's day, month or year number
  // Slots for these category dates (serials; NaN: none); false, and no
  // slots, when the dates span too many slots or there are none. The base
  // unit follows the smallest gap between the dates when it is automatic,
  // and the automatic first and last dates follow the dates' range; dates
  // outside a fixed range stand at its ends.
  bool placeDates(const std::vector<double>& dates, bool date1904);
  // The first and last dates while they are automatic.
  void setAutoMin(int32_t date);
  void setAutoMax(int32_t date);
  // The slot of the c-th shown point.
  int32_t slotOf(int32_t c) const {
    return c >= 0 && static_cast<size_t>(c) < dateSlots.size() && dateSlots[static_cast<size_t>(c)] >= 0
               ? dateSlots[static_cast<size_t>(c)]
               : c;
  }
  // The date serial of slot i (the first day of its month or year).
  double slotDate(int32_t i, bool date1904) const;
  // An automatic major unit for an axis `length` pixels long whose labels
  // are `extent` pixels wide: as many steps as labels twice their width
  // apart hold, rounded up to 2 or 7 days, 1 or 2 months or a year
  // (months: up to 6, then a year); an automatic minor unit follows it.
  void computeDateUnits(int32_t length, int32_t extent);
  // The labelled dates: one every major step from the later of the first
  // date and the crossing date up to the last date, with one more past the
  // last whole step where the points stand between the ticks, or in 3-D
  // charts, or on the ticks of 2-D area charts.
  void buildDateEntries(bool date1904);
  // Whether slot i carries a label: its date is one of the entries (every
  // slot without entries).
  bool labelsSlot(int32_t i, bool date1904) const;
};
