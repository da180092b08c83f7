// Value scales (automatic linear and logarithmic scaling, fixed scales,
// display units, tick walks) and the axis objects' coordinate mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "sheet/chart/draw/ChartDrawable.h"
#include "sheet/chart/model/xlsChartGroup.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "platform/BSettings.h"
#include "common/context/KrEngineContext.h"

namespace {

struct Chart {
  Chart() {
    model.initChildren();
    model.resetState(nullptr);
  }
  xlsChartAxis* valueAxis() { return model.getPlot()->getValueAxis(0); }
  xlsChartValueScale* scale() { return valueAxis()->valueScale(); }
  xlsChartModel model;
};

TEST(ChartScale, AutomaticLinearScalesOfTheWorkedExamples) {
  struct Case {
    double lo, hi;
    bool percent;
    double min, max, unit;
  } cases[] = {
      {3, 17, false, 0, 18, 2},        // zero included, the step of 1 needs 18 divisions
      {0, 100, false, 0, 120, 20},     // headroom step: 100 / 100 > 0.95
      {100, 101, false, 99.8, 101.2, 0.2},
      {0, 0, false, 0, 1, 0.1},
      {0, 0, true, 0, 100, 10},        // all zero, 100 % stacked
      {-5, -5, false, -6, 0, 1},
      {-20, 35, false, -30, 40, 10},
      {0.001, 0.0042, false, 0, 0.0045, 0.0005},  // 0.0042 / 0.0045 < 0.95: no headroom
  };
  for (const Case& c : cases) {
    Chart chart;
    if (c.percent) chart.model.getPlot()->setGrouping(true, true);
    xlsChartValueScale* s = chart.scale();
    s->dataMin = c.lo;
    s->dataMax = c.hi;
    s->autoScaleLinear(10, false);
    EXPECT_NEAR(s->scaleMin, c.min, 1e-9) << c.lo << ".." << c.hi;
    EXPECT_NEAR(s->scaleMax, c.max, 1e-9) << c.lo << ".." << c.hi;
    EXPECT_NEAR(s->majorUnit, c.unit, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_EQ(s->majorCount, static_cast<int32_t>(std::lround((c.max - c.min) / c.unit))) << c.lo << ".." << c.hi;
  }
}

TEST(ChartScale, FixedMajorUnitIsKeptEvenBeyondTheDivisionCount) {
  Chart chart;
  xlsChartValueScale* s = chart.scale();
  s->dataMin = 0;
  s->dataMax = 17;
  s->setFixedMajorUnit(0.5);
  s->autoScaleLinear(10, false);
  EXPECT_DOUBLE_EQ(s->majorUnit, 0.5);
  EXPECT_GT(s->majorCount, 10);
  EXPECT_GE(s->scaleMax, 17.0);
}

TEST(ChartScale, TinyFixedMajorUnitsKeepTickWalksBounded) {
  // 1e-300 is below the "no unit" threshold and is read as automatic; 1e-9
  // is a real unit that asks for 17 billion divisions.
  const struct {
    double unit;
    bool saturated;
  } cases[] = {{1e-300, false}, {1e-9, true}};
  for (const auto& c : cases) {
    Chart chart;
    xlsChartValueScale* s = chart.scale();
    chart.valueAxis()->minorTick.kind = 2;  // minor ticks walked too
    s->setFixedMinimum(0);
    s->setFixedMaximum(17);
    s->setFixedMajorUnit(c.unit);
    const auto start = std::chrono::steady_clock::now();
    s->recalcScale();
    const auto spent = std::chrono::steady_clock::now() - start;
    if (c.saturated) {
      EXPECT_EQ(s->majorCount, INT32_MAX);  // saturated, not wrapped
    } else {
      EXPECT_LE(s->majorCount, 10);
    }
    EXPECT_LE(static_cast<int32_t>(s->majorTickValues().size()), ChartAxisScale::kMaxMajorSteps + 1) << c.unit;
    EXPECT_LE(s->getLabelCount(), ChartAxisScale::kMaxLabels) << c.unit;
    EXPECT_LE(static_cast<int32_t>(s->minorTicks().size()), ChartAxisScale::kMaxMinorSteps) << c.unit;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(spent).count(), 5) << c.unit;
  }
}

TEST(ChartScale, FixedLinearScaleDividesItsRange) {
  Chart chart;
  xlsChartValueScale* s = chart.scale();
  s->autoScale = 0;
  s->scaleMin = 0;
  s->scaleMax = 50;
  s->majorCount = 5;
  s->recalcScale();
  EXPECT_DOUBLE_EQ(s->majorUnit, 10);
  ASSERT_EQ(s->getLabelCount(), 6);
  for (int32_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(s->labelValue(i), 10.0 * i);
}

TEST(ChartScale, LogarithmicScales) {
  Chart chart;
  xlsChartValueScale* s = chart.scale();
  s->logarithmic = 1;
  EXPECT_DOUBLE_EQ(s->toScale(100, false), 2);
  EXPECT_NEAR(s->toScale(100, true), 1.9999, 1e-12);
  EXPECT_DOUBLE_EQ(s->fromScale(3), 1000);
  // Automatic: dataMax 3.09 (1234 in scale units) spans exponents 0 to 4.
  s->dataMax = 3.09;
  s->autoScaleLog();
  EXPECT_DOUBLE_EQ(s->scaleMin, 0);
  EXPECT_DOUBLE_EQ(s->scaleMax, 4);
  EXPECT_EQ(s->majorCount, 4);
  EXPECT_EQ(s->minorCount, 10);
  // Fixed with equal or inverted bounds: no division by zero, one step.
  for (double lo : {2.0, 3.0}) {
    s->autoScale = 0;
    s->scaleMin = lo;
    s->scaleMax = 2;
    s->majorCount = 3;
    s->fixedScaleLog();
    EXPECT_TRUE(std::isfinite(s->majorUnit)) << lo;
    EXPECT_GT(s->majorUnit, 0) << lo;
    EXPECT_LT(s->scaleMin, s->scaleMax) << lo;
  }
}

TEST(ChartScale, DisplayUnitsAndDataBounds) {
  Chart chart;
  xlsChartValueScale* s = chart.scale();
  const struct {
    int32_t unit;
    int16_t stored;
    double divisor;
  } cases[] = {{5, 5, 1e6}, {9, 9, 1e12}, {1, 1, 100}, {12, 0, 1}, {0, 0, 1}};
  for (const auto& c : cases) {
    s->setDisplayUnit(c.unit);
    EXPECT_EQ(s->displayUnit, c.stored) << c.unit;
    EXPECT_DOUBLE_EQ(s->unitDivisor, c.divisor) << c.unit;
  }
  s->setDisplayUnit(2);
  s->setDisplayUnit(-1);
  EXPECT_DOUBLE_EQ(s->unitDivisor, 1000);
  // A fixed minimum ignores the data.
  s->setFixedMinimum(7);
  s->setDataMinimum(-100, false);
  EXPECT_DOUBLE_EQ(s->dataMin, 7);
  // Non-finite data never enter the bounds.
  s->setDataMaximum(std::nan(""));
  EXPECT_TRUE(std::isfinite(s->dataMax));
}

TEST(ChartScale, NonFiniteAndHugeValuesStayOutOfRanges) {
  Chart chart;
  xlsChart* plot = chart.model.getPlot();
  xlsChartSeries* a = plot->addSeries(0);
  xlsChartSeries* b = plot->addSeries(1);
  a->setPointCount(3);
  b->setPointCount(3);
  a->setValue(0, 1e308);
  b->setValue(0, 1e308);
  a->setValue(1, std::nan(""));
  a->setValue(2, -4);
  b->setValue(2, std::numeric_limits<double>::infinity());
  EXPECT_FALSE(a->valueAt(1, nullptr));
  EXPECT_FALSE(b->valueAt(2, nullptr));
  plot->setGrouping(true, false);
  double lo = 0, hi = 0;
  ASSERT_TRUE(plot->valueRange(0, &lo, &hi));
  EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi));
  EXPECT_DOUBLE_EQ(lo, -4);
  ASSERT_TRUE(chart.model.isReady());
  xlsChartValueScale* s = chart.scale();
  s->recalcScale();
  EXPECT_TRUE(std::isfinite(s->scaleMax - s->scaleMin));
}

TEST(ChartModel, ValidityAndChartTypes) {
  const struct {
    int32_t series, points;
    bool valid;
  } cases[] = {{1, 1, true}, {255, 3, true}, {256, 3, false}, {2, 32000, true}, {2, 32001, false}, {0, 0, false},
               {3, 0, false}};
  for (const auto& c : cases) {
    Chart chart;
    for (int32_t i = 0; i < c.series; ++i) chart.model.getPlot()->addSeries(i)->setPointCount(c.points);
    EXPECT_EQ(chart.model.isReady(), c.valid) << c.series << " series of " << c.points;
  }
  Chart chart;
  chart.model.setChartType(5);
  chart.model.subType = 11;
  chart.model.setChartType(1);
  EXPECT_EQ(chart.model.subType, -1);
  for (int32_t style : {25, 32, 41, 48}) {
    chart.model.styleNumber = style;
    EXPECT_TRUE(chart.model.isStyleRow4or6()) << style;
  }
  for (int32_t style : {24, 33, 40}) {
    chart.model.styleNumber = style;
    EXPECT_FALSE(chart.model.isStyleRow4or6()) << style;
  }
}

// The chart-type tests the category scale and the plots ask: plain line
// and area charts (no up and down bars), and lines or areas anywhere.
TEST(ChartModel, LineAndAreaTests) {
  const struct {
    int16_t type, subType;
    uint8_t upDownBars;
    std::vector<int16_t> seriesTypes;
    bool plain, lineOrArea;
  } cases[] = {
      {1, -1, 0, {}, true, true},
      {2, -1, 0, {}, true, true},
      {1, -1, 1, {}, false, true},  // up and down bars put categories between the ticks
      {0, -1, 0, {}, false, false},
      {3, -1, 0, {}, false, false},
      {5, 11, 0, {}, false, true},  // a stock combination
      {5, -1, 0, {0, 0}, false, false},
      {5, -1, 0, {0, 1}, false, true},
      {5, -1, 0, {2, 0}, false, true},
      {6, -1, 0, {1}, false, false},  // only a combination asks its series
  };
  for (const auto& c : cases) {
    Chart chart;
    chart.model.setChartType(c.type);
    chart.model.subType = c.subType;
    chart.model.getPlot()->upDownBars = c.upDownBars;
    for (size_t i = 0; i < c.seriesTypes.size(); ++i)
      chart.model.getPlot()->addSeries(static_cast<int32_t>(i))->storeChartType(c.seriesTypes[i]);
    EXPECT_EQ(chart.model.isLineOrAreaPlain(), c.plain) << c.type << " " << int(c.upDownBars);
    EXPECT_EQ(chart.model.hasLineOrArea(), c.lineOrArea) << c.type << " " << c.subType;
  }
}

// The editor changes a series' own type only in a combination chart and
// only to a type that combines; explosions stay within 0..400.
TEST(ChartModel, SeriesTypeChangesAndExplosionBounds) {
  const struct {
    int16_t chartType, code;
    bool taken;
  } kCases[] = {{5, 1, true}, {5, 10, true}, {5, 8, true}, {5, 9, false}, {5, 6, false}, {0, 1, false}, {1, 2, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.chartType) + " " + std::to_string(c.code));
    Chart chart;
    chart.model.setChartType(c.chartType);
    xlsChartSeries* s = chart.model.getPlot()->addSeries(0);
    s->storeChartType(3);
    EXPECT_EQ(s->isCombinableType(c.code), c.taken);
    EXPECT_EQ(s->setChartType(c.code), c.taken);
    EXPECT_EQ(s->getOwnChartType(), c.taken ? c.code : 3);
  }
  Chart chart;
  xlsChartSeries* s = chart.model.getPlot()->addSeries(0);
  for (const auto& e : {std::make_pair(500, 400), std::make_pair(-5, 0), std::make_pair(25, 25)}) {
    s->setExplosion(e.first);
    EXPECT_EQ(s->explosion, e.second) << e.first;
  }
}

// Which series draw lines, which points count as plotted, and whether the
// labels of neighbouring points differ.
TEST(ChartModel, SeriesLinesPlottedPointsAndLabelDifferences) {
  const struct {
    int16_t type, radarStyle, scatterStyle;
    uint8_t is3D;
    bool lines;
  } kCases[] = {{1, 1, 3, 0, true}, {1, 1, 3, 1, false}, {0, 1, 3, 0, false}, {10, 1, 3, 0, true},
                {10, 4, 3, 0, false}, {8, 1, 3, 0, false}, {8, 1, 2, 0, true}, {2, 1, 3, 0, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.radarStyle) + " " + std::to_string(c.scatterStyle));
    Chart chart;
    chart.model.setChartType(c.type);
    xlsChart* plot = chart.model.getPlot();
    plot->types.radarStyle = c.radarStyle;
    plot->types.scatterStyle = c.scatterStyle;
    plot->is3D = c.is3D;
    EXPECT_EQ(plot->addSeries(0)->drawsLines(), c.lines);
  }
  Chart chart;
  chart.model.setChartType(1);
  xlsChart* plot = chart.model.getPlot();
  xlsChartSeries* s = plot->addSeries(0);
  s->setPointCount(4);
  s->setValue(0, 1);
  s->setValue(2, 3);
  for (const auto& m : {std::make_pair(0, 2), std::make_pair(2, 2), std::make_pair(1, 4)}) {
    plot->dispBlanksAs = static_cast<int16_t>(m.first);
    EXPECT_EQ(s->countPointsWithValues(), m.second) << m.first;
  }
  s->getOrCreateLabel()->flags = xlsChartDataLabel::kValue;
  EXPECT_FALSE(s->pointsDiffer(52));
  xlsChartDataPoint* p = s->pointAt(2);
  ASSERT_NE(p, nullptr);
  p->dataLabel = std::make_unique<xlsChartDataLabel>(&chart.model, s, p);
  p->dataLabel->flags = xlsChartDataLabel::kValue;
  p->dataLabel->placement = xlsChartDataLabel::kCentre;
  EXPECT_FALSE(s->pointsDiffer(52));
  EXPECT_TRUE(s->pointsDiffer(53));
  EXPECT_FALSE(s->pointsDiffer(54));
}

// The automatic marker of a series: its shape by index, its size by the
// style's row, colours from the style (no fill for the line shapes), and
// no shape at all in a workbook document.
TEST(ChartModel, AutomaticMarkersBySeriesStyleAndDocument) {
  auto context = std::make_unique<KrEngineContext>();
  KrEngineContext* before = KrGetContext();
  KrSetContext(context.get());
  Chart chart;
  const struct {
    int32_t style, index;
    int32_t format;
    int16_t type;
    int32_t size;
    bool filled;
  } kCases[] = {{10, 0, 15, xlsChartMarker::kDiamond, 180, true}, {1, 3, 20, xlsChartMarker::kX, 140, false},
                {26, 5, 15, xlsChartMarker::kCircle, 260, true}, {2, 9, 15, xlsChartMarker::kDiamond, 140, true},
                {2, 0, 10, xlsChartMarker::kNone, 140, true},    {10, 1, 19, xlsChartMarker::kNone, 180, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.index) + " " + std::to_string(c.format));
    chart.model.styleNumber = c.style;
    KrSetFileFormat(c.format);
    xlsChartMarker m;
    m.set(3, 4, 60, xlsChartMarker::kSquare, false, true, true);
    EXPECT_EQ(m.lineColor, 3);
    EXPECT_EQ(m.noFill, 1);
    m.reset(&chart.model, c.index);
    EXPECT_EQ(m.markerType, c.type);
    EXPECT_EQ(m.size, c.size);
    EXPECT_EQ(m.automatic, 1);
    EXPECT_EQ(m.noLine, 0);
    EXPECT_EQ(m.lineColor, xlsChartMarker::autoLineColor(&chart.model, c.index));
    EXPECT_EQ(m.fillColor, c.filled ? m.lineColor : -1);
  }
  EXPECT_EQ(xlsChartMarker::autoMarkerSize(nullptr), 140);
  EXPECT_EQ(xlsChartMarker::getPalette(nullptr), nullptr);
  KrSetContext(before);
}

// A point's values by number: Y, then X (the category's number) in scatter
// series, then the bubble size in bubble series; a missing value reads 0.
TEST(ChartModel, PointValuesByNumberFollowTheSeriesType) {
  const struct {
    int16_t type;
    int32_t count;
    double x, size;
  } kCases[] = {{9, 3, 4, 7}, {8, 2, 4, 0}, {1, 1, 0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    Chart chart;
    chart.model.setChartType(c.type);
    xlsChartSeries* s = chart.model.getPlot()->addSeries(0);
    s->setPointCount(2);
    s->setValue(0, -2);
    s->options.setBubbleSize(0, 7);
    xlsChartDataPoint* p = s->pointAt(0);
    ASSERT_NE(p, nullptr);
    p->categoryNumber = 4;
    p->hasCategoryNumber = 1;
    EXPECT_EQ(p->getValueCount(*s), c.count);
    EXPECT_DOUBLE_EQ(p->getY(), -2);
    EXPECT_DOUBLE_EQ(p->getAbsY(), 2);
    EXPECT_DOUBLE_EQ(p->getX(*s), c.x);
    EXPECT_DOUBLE_EQ(p->getBubbleSize(*s), c.size);
    EXPECT_DOUBLE_EQ(p->getNumber(5, *s), 0);
    EXPECT_TRUE(p->hasAllValues(*s));
    // The second point has no X and no size: only a one-value point has all.
    xlsChartDataPoint* q = s->pointAt(1);
    ASSERT_NE(q, nullptr);
    q->setValue(1);
    EXPECT_EQ(q->hasAllValues(*s), c.count == 1);
    p->setValueCount(1);
    EXPECT_DOUBLE_EQ(p->getBubbleSize(*s), 0);
    EXPECT_EQ(p->getValueCount(*s), 1);
  }
  Chart chart;
  xlsChartDataPoint point(0);
  for (const auto& e : {std::make_pair(-5, 0), std::make_pair(500, 400), std::make_pair(120, 120)}) {
    point.setExplosion(e.first);
    EXPECT_EQ(point.explosion, e.second) << e.first;
    EXPECT_EQ(point.ownExplosion, 1);
  }
}

// A chart the host makes new: shown gridlines on the value axis, outside
// ticks on both axes, a 20-twip chart-area line; the default categories
// count 1..n and grow on demand.
TEST(ChartModel, NewChartDefaultsAndDefaultCategories) {
  Chart chart;
  xlsChartAxis* value = chart.valueAxis();
  xlsChartAxis* category = chart.model.getPlot()->getCategoryAxis();
  value->majorTick.kind = 0;
  category->majorTick.kind = 3;
  value->majorGridlines.visible = false;
  chart.model.getChartAreaText()->area.line.setWeight(60);
  chart.model.applyNewChartDefaults();
  EXPECT_TRUE(value->majorGridlines.visible);
  EXPECT_EQ(value->majorGridlines.line.automatic, 1);
  EXPECT_EQ(value->majorTick.kind, 2);
  EXPECT_EQ(category->majorTick.kind, 2);
  EXPECT_EQ(chart.model.getChartAreaText()->area.line.weight, 20);
  EXPECT_EQ(chart.model.legend().styleIndex, 1);
  EXPECT_TRUE(chart.model.isDirty());
  chart.model.ensureDefaultCategories(3);
  EXPECT_EQ(chart.model.defaultCategoryCount(), 3);
  EXPECT_EQ(chart.model.getDefaultCategory(0), 1);
  EXPECT_EQ(chart.model.getDefaultCategory(2), 3);
  EXPECT_EQ(chart.model.getDefaultCategory(5), 6);
  EXPECT_EQ(chart.model.defaultCategoryCount(), 6);
  chart.model.ensureDefaultCategories(2);
  EXPECT_EQ(chart.model.defaultCategoryCount(), 2);
  EXPECT_EQ(chart.model.getDefaultCategory(1), 2);
  chart.model.ensureDefaultCategories(-4);
  EXPECT_EQ(chart.model.defaultCategoryCount(), 0);
}

// An axis reset gives its labels the chart-area text's font and colour
// again; only value axes of non-bar charts and category axes of bar charts
// run vertically, the depth axis never.
TEST(ChartAxis, ResetAndOrientation) {
  Chart chart;
  xlsChartAxis* value = chart.valueAxis();
  value->fontIndex = 4;
  value->colorIndex = 10;
  value->reset();
  EXPECT_EQ(value->fontIndex, -1);
  EXPECT_EQ(value->colorIndex, -1);
  xlsChartAxis* depth = chart.model.getPlot()->createSeriesAxis();
  ASSERT_NE(depth, nullptr);
  for (int16_t type : {int16_t{0}, int16_t{4}}) {
    chart.model.setChartType(type);
    const bool bar = type == 4;
    EXPECT_EQ(chart.model.getPlot()->getCategoryAxis()->isVertical(), bar) << type;
    EXPECT_EQ(value->isVertical(), !bar) << type;
    EXPECT_FALSE(depth->isVertical()) << type;
  }
}

// A reset axis shows its labels; setting them hidden marks the major ticks'
// label mode 0 and keeps the label position, and setting them shown while
// they are shown changes nothing. Reset gives the marks 60 and 30 twips.
TEST(ChartAxis, LabelModeAndTickLengths) {
  Chart chart;
  xlsChartAxis* value = chart.valueAxis();
  value->reset();
  EXPECT_TRUE(value->areLabelsShown());
  EXPECT_EQ(value->majorTick.labelMode, 3);
  EXPECT_EQ(value->minorTick.labelMode, 3);
  EXPECT_EQ(value->majorTick.length, 60);
  EXPECT_EQ(value->minorTick.length, 30);
  value->setLabelsShown(true);
  EXPECT_EQ(value->majorTick.labelMode, 3);
  value->setLabelsShown(false);
  EXPECT_EQ(value->majorTick.labelMode, 0);
  EXPECT_EQ(value->tickLabelPos, 3);
  EXPECT_TRUE(value->areLabelsShown());
  // Without a label position the labels are not shown; showing them marks
  // the mode again.
  value->tickLabelPos = 0;
  EXPECT_FALSE(value->areLabelsShown());
  value->setLabelsShown(true);
  EXPECT_EQ(value->majorTick.labelMode, 3);
  value->majorTick.labelMode = 0;
  value->majorTick.length = 90;
  xlsChartAxis copy(&chart.model, xlsChartAxis::kValue);
  copy.copyAxis(*value);
  EXPECT_EQ(copy.majorTick.labelMode, 0);
  EXPECT_EQ(copy.majorTick.length, 90);
}

// An axis title's text: a text makes the title, the same text again keeps
// it, an empty text removes it; only "Axis" names the element's kind.
TEST(ChartAxis, TitleTexts) {
  Chart chart;
  xlsChartAxis* value = chart.valueAxis();
  EXPECT_FALSE(value->hasTitleText());
  value->setTitleText("Amount");
  ASSERT_NE(value->getTitle(), nullptr);
  EXPECT_EQ(value->getTitleText(), "Amount");
  const xlsChartTitle* made = value->getTitle();
  value->setTitleText("Amount");
  EXPECT_EQ(value->getTitle(), made);
  value->setTitleText("Total");
  EXPECT_EQ(value->getTitle(), made);
  EXPECT_EQ(value->getTitleText(), "Total");
  value->setTitleText("");
  EXPECT_EQ(value->getTitle(), nullptr);
  EXPECT_FALSE(value->hasTitleText());
  // A title without a text of its own has none to give.
  value->addTitle(false);
  EXPECT_EQ(value->getTitleText(), "");
  // New titles of the dark styles 41 to 48 write in palette colour 9;
  // others inherit their colour.
  for (const int32_t style : {40, 41, 48, 49}) {
    value->removeTitle();
    chart.model.styleNumber = style;
    EXPECT_EQ(value->addTitle(false)->colorIndex, style >= 41 && style <= 48 ? 9 : -1) << style;
  }
  chart.model.styleNumber = 2;
  EXPECT_TRUE(xlsChartAxis::isA("Axis"));
  EXPECT_FALSE(xlsChartAxis::isA("axis"));
  EXPECT_FALSE(xlsChartAxis::isA(nullptr));
}

// A display-units label is named after its scale's present unit, also when
// the unit changes after the label was made; a set text stays.
TEST(ChartAxis, UnitsLabelsFollowTheirScalesUnit) {
  const uint32_t locale = BGetLocale();
  impNativeSetLocale(0);
  Chart chart;
  xlsChartValueScale* scale = chart.scale();
  scale->setDisplayUnit(5);
  xlsChartTitle* label = chart.valueAxis()->addTitle(true);
  EXPECT_EQ(label->shownText(), "Millions");
  EXPECT_TRUE(label->isDefaultText());
  scale->setDisplayUnit(2);
  EXPECT_EQ(label->shownText(), "Thousands");
  label->setText("k$");
  scale->setDisplayUnit(8);
  EXPECT_EQ(label->shownText(), "k$");
  impNativeSetLocale(locale);
}

TEST(ChartModel, SeriesNumbersAndAxisGroupsFromFilesAreBounded) {
  Chart chart;
  xlsChart* plot = chart.model.getPlot();
  EXPECT_EQ(plot->addSeries(2000000000)->dataIndex(), 0);  // appended, not placed
  EXPECT_EQ(plot->addSeries(5)->dataIndex(), 5);
  EXPECT_EQ(plot->addSeries(5)->dataIndex(), 2);  // taken: the next free one
  xlsChartSeries* s = plot->getSeries(0);
  s->setAxisGroup(7);
  EXPECT_EQ(s->getAxisGroup(), 0);
  s->setAxisGroup(1);
  EXPECT_EQ(s->getAxisGroup(), 1);
  s->setPointCount(2000000000);
  EXPECT_EQ(s->getPointCount(), xlsChartSeries::kMaxPoints);
  EXPECT_EQ(s->pointAt(xlsChartSeries::kMaxPoints), nullptr);
}

// ---- coordinate mapping -------------------------------------------------------------

struct Axes {
  Axes() {
    chart.model.getPlot()->getCategoryAxis()->categoryScale()->categoryCount = 3;
    cat.bindModel(chart.model.getPlot()->getCategoryAxis());
    val.bindModel(chart.valueAxis());
    cat.refreshFlags();
    val.refreshFlags();
  }
  Chart chart;
  ChartAxisObj cat, val;
};

// The eight handles of a box: 5-by-5 squares about its corners and the
// middles of its edges, the right and bottom ones on its last pixel.
TEST(ChartDrawable, SelectionHandlesSitOnTheBoxsEdges) {
  ChartDrawable box;
  box.setBounds(10, 20, 100, 40);
  std::vector<xlsRect> handles;
  box.addHandles(&handles);
  ASSERT_EQ(handles.size(), 8u);
  std::vector<std::pair<int32_t, int32_t>> centres;
  for (const xlsRect& h : handles) {
    EXPECT_EQ(h.width, 5);
    EXPECT_EQ(h.height, 5);
    centres.emplace_back(h.x + 2, h.y + 2);
  }
  const std::pair<int32_t, int32_t> expected[] = {{10, 20}, {60, 20}, {109, 20}, {10, 40},
                                                  {109, 40}, {10, 59}, {60, 59}, {109, 59}};
  for (const auto& e : expected)
    EXPECT_NE(std::find(centres.begin(), centres.end(), e), centres.end()) << e.first << "," << e.second;
}

TEST(ChartAxisObj, CategoryPositions) {
  Axes a;
  a.cat.setLine(100, 0, 400, 0);
  EXPECT_FALSE(a.cat.vertical);
  const int32_t ticks[] = {100, 200, 300, 400};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(a.cat.tickCoord(i), ticks[i]);
  const int32_t mids[] = {150, 250, 350};
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(a.cat.midCoord(i), mids[i]);
  // Four categories on the ticks: three intervals.
  a.chart.model.getPlot()->getCategoryAxis()->categoryScale()->categoryCount = 4;
  a.cat.between = false;
  a.cat.setLine(0, 0, 100, 0);
  EXPECT_EQ(a.cat.tickCoord(1), 33);
  // Crossing at category 10 of a 3-category axis: the last tick.
  a.chart.model.getPlot()->getCategoryAxis()->categoryScale()->categoryCount = 3;
  a.cat.between = true;
  a.chart.model.getPlot()->getCategoryAxis()->categoryScale()->crossCategory = 10;
  a.cat.setLine(100, 0, 400, 0);
  EXPECT_EQ(a.cat.crossingCoord(), 400);
}

TEST(ChartAxisObj, ValuePositions) {
  Axes a;
  xlsChartValueScale* s = a.chart.scale();
  s->scaleMin = 0;
  s->scaleMax = 10;
  a.val.setLine(0, 0, 0, 200);
  ASSERT_TRUE(a.val.vertical);
  const struct {
    bool reversed;
    double v;
    int32_t y;
  } cases[] = {{false, 2.5, 150}, {true, 2.5, 50}, {false, -3, 200}, {true, -3, 0}, {false, 99, 0}, {false, 10, 0}};
  for (const auto& c : cases) {
    s->reversed = c.reversed ? 1 : 0;
    EXPECT_EQ(a.val.valueCoord(c.v), c.y) << c.v << (c.reversed ? " reversed" : "");
  }
  s->reversed = 0;
  s->scaleMax = 0;  // an empty range maps everything to the minimum
  EXPECT_EQ(a.val.valueCoord(5), 200);
  s->scaleMax = 4;
  s->logarithmic = 1;
  EXPECT_EQ(a.val.valueCoord(0), 200);
  EXPECT_EQ(a.val.valueCoord(100), 100);
}

}  // namespace

#include "sheet/SheetEngineHeap.h"
#include "sheet/chart/draw/ChartPlot.h"

namespace {

TEST(ChartAxisLabels, ValueTexts) {
  SheetEngineHeap heap;
  Chart chart;
  xlsChartValueScale* s = chart.scale();
  const struct {
    double unit;
    const char* code;
    bool percent;
    double v;
    const char* text;
  } cases[] = {
      {0.1, "", false, 0.30000000000000004, "0.3"},  // summed steps leave no noise
      {0.2, "General", false, 99.80000000000001, "99.8"},
      {20, "", false, 120, "120"},
      {1, "", false, -6, "-6"},
      {1, "0.0", false, 5, "5.0"},
      {1, "#,##0", false, 1234567, "1,234,567"},
      {1, "0%", false, 0.25, "25%"},
      {10, "", true, 100, "100%"},
      {1, "m/d/yyyy", false, 43101, "1/1/2018"},
      {1e9, "", false, 2e9, "2000000000"},
  };
  for (const auto& c : cases) {
    s->majorUnit = c.unit;
    EXPECT_EQ(ChartAxesPlot::formatValue(*s, c.code, c.percent, c.v), c.text) << c.code << " " << c.v;
  }
}

}  // namespace

#include "sheet/chart/model/xlsChartFormatRecord.h"
#include "sheet/base/xlsPalette.h"

namespace {

TEST(ChartFormatRecord, RoundTripsChangeOnlyWhatTheDialogChanged) {
  Chart chart;
  xlsChartArea area;
  area.setSolidFill(10);
  area.setLine(12, 30);
  xlsChartFormatRecord record(&chart.model);
  area.fillRecord(&record);
  record.finish();
  EXPECT_EQ(record.fill.foreRgb, 0xFF0000);
  // Set flags without the group's changed flag change nothing.
  record.line.styleSet = 1;
  record.line.style = 3;
  record.prepare();
  area.applyRecord(record);
  EXPECT_EQ(area.line.style, 1);
  // A changed colour given as RGB goes back to the nearest palette slot.
  record.fill.changed = 1;
  record.fill.foreRgb = 0x00FF00;
  record.fill.foreRgbChanged = 1;
  record.line.changed = 1;
  record.line.autoSet = 1;
  record.line.automatic = 1;  // decides last: the line becomes automatic
  record.prepare();
  area.applyRecord(record);
  EXPECT_EQ(chart.model.getPalette()->getColor(area.fill.foreColor), 0x00FF00u);
  EXPECT_EQ(area.line.automatic, 1);
  // Colour conversions: -1 and direct colours pass.
  EXPECT_EQ(record.indexToRgb(-1), 0xFFFFFFFFu);
  EXPECT_EQ(record.rgbToIndex(0xFFFFFFFFu), -1);
  EXPECT_EQ(record.indexToRgb(0x01123456), 0x01123456u);
  // Markers.
  xlsChartMarker marker;
  record.fillMarker(marker);
  record.markerGroupChanged = 1;
  record.markerTypeSet = 1;
  record.markerType = xlsChartMarker::kCircle;
  record.applyMarker(&marker);
  EXPECT_EQ(marker.markerType, xlsChartMarker::kCircle);
  EXPECT_EQ(marker.size, 100);
  // A record made ready again forgets every group the dialog changed.
  record.label.changed = record.number.changed = record.text.changed = 1;
  record.init();
  EXPECT_EQ(record.label.changed, 0);
  EXPECT_EQ(record.number.changed, 0);
  EXPECT_EQ(record.text.changed, 0);
  EXPECT_EQ(record.markerGroupChanged, 0);
}

// An axis offers its line, its label colour (the chart-area text's when
// it has none) and its number format to the dialog, and takes back only
// the groups the dialog changed.
TEST(ChartFormatRecord, AxesRoundTripTheirLineColourAndNumberFormat) {
  Chart chart;
  xlsChartAxis* axis = chart.valueAxis();
  axis->line.set(1, 10, 30, 0);
  axis->numberFormat = "0.0";
  axis->sourceLinked = 1;
  axis->colorIndex = -1;
  chart.model.getChartAreaText()->colorIndex = 12;
  std::unique_ptr<xlsChartFormatRecord> record = axis->createFormatRecord();
  EXPECT_EQ(record->line.color, 10);
  EXPECT_EQ(record->line.weight, 30);
  EXPECT_EQ(record->text.color, 12);
  EXPECT_EQ(record->hasNumberSection, 1);
  EXPECT_EQ(record->number.formatCode, "0.0");
  EXPECT_EQ(record->linked, 1);
  // Nothing marked changed: nothing moves.
  record->number.formatCode = "0%";
  record->number.formatSet = 1;
  axis->applyFormatRecord(record.get());
  EXPECT_EQ(axis->numberFormat, "0.0");
  EXPECT_EQ(axis->colorIndex, -1);
  // Changed groups are taken field by field.
  record->number.changed = 1;
  record->linked = 0;
  record->number.linkedSet = 1;
  record->line.changed = 1;
  record->line.weightSet = 1;
  record->line.weight = 60;
  record->text.changed = 1;
  record->text.colorSet = 1;
  record->text.color = 10;
  axis->applyFormatRecord(record.get());
  EXPECT_EQ(axis->numberFormat, "0%");
  EXPECT_EQ(axis->sourceLinked, 0);
  EXPECT_EQ(axis->line.weight, 60);
  EXPECT_EQ(axis->line.color, 10);
  EXPECT_EQ(axis->colorIndex, 10);
  // The labels' font: the chart-area text's until the axis has its own.
  chart.model.getChartAreaText()->heightTwips = 240;
  axis->fontHeightTwips = 0;
  record = axis->createFormatRecord();
  EXPECT_EQ(record->font.height, 240);
  record->font.changed = record->font.heightSet = 1;
  record->font.height = 320;
  axis->applyFormatRecord(record.get());
  EXPECT_EQ(axis->fontHeightTwips, 320);
}

// The up and down bars offer their fill and line to the dialog and take
// back what it changed; the chart is then drawn again.
TEST(ChartFormatRecord, UpDownBarsRoundTripTheirFillAndLine) {
  Chart chart;
  xlsChart* plot = chart.model.getPlot();
  for (OpenCloseBar* bars : {&plot->upBars, &plot->downBars}) {
    EXPECT_EQ(bars->getContainer(), plot);
    EXPECT_STREQ(bars->getClassName(), "OpenCloseBar");
  }
  for (const char* name : {"xlsChartArea", "openclosebar", "", "OpenCloseBars"}) EXPECT_FALSE(OpenCloseBar::isClassName(name)) << name;
  EXPECT_FALSE(OpenCloseBar::isClassName(nullptr));
  EXPECT_TRUE(OpenCloseBar::isClassName("OpenCloseBar"));
  plot->upBars.setSolidFill(12);
  plot->upBars.setLine(10, 40);
  std::unique_ptr<xlsChartFormatRecord> record = plot->upBars.createFormat();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->fill.fore, 12);
  EXPECT_EQ(record->line.color, 10);
  EXPECT_EQ(record->line.weight, 40);
  chart.model.isReady();
  ASSERT_FALSE(chart.model.isDirty());
  record->fill.changed = record->fill.foreSet = 1;
  record->fill.fore = 11;
  plot->upBars.applyFormat(record.get());
  EXPECT_EQ(plot->upBars.fill.foreColor, 11);
  EXPECT_EQ(plot->upBars.line.color, 10);
  EXPECT_NE(plot->downBars.fill.foreColor, 11);
  EXPECT_TRUE(chart.model.isDirty());
  plot->upBars.applyFormat(nullptr);
  EXPECT_EQ(plot->upBars.fill.foreColor, 11);
}

// A chart text offers its frame, colour and alignments to the dialog and
// takes back the frame, a colour the dialog set and each alignment marked
// set (out-of-range alignments are ignored).
TEST(ChartFormatRecord, TextsRoundTripTheirFrameColourAndAlignment) {
  Chart chart;
  xlsChartTitle* title = chart.model.getTitle();
  ASSERT_NE(title, nullptr);
  title->hAlign = 1;
  title->vAlign = 3;
  title->colorIndex = 10;
  title->area.setSolidFill(12);
  std::unique_ptr<xlsChartFormatRecord> record = title->createFormat();
  EXPECT_EQ(record->align.present, 1);
  EXPECT_EQ(record->align.horizontal, 1);
  EXPECT_EQ(record->align.vertical, 3);
  EXPECT_EQ(record->text.color, 10);
  EXPECT_EQ(record->fill.fore, 12);
  // Values without their set flags change nothing.
  record->align.horizontal = 3;
  record->align.vertical = 1;
  title->readFromPrepared(record.get());
  EXPECT_EQ(title->hAlign, 1);
  EXPECT_EQ(title->vAlign, 3);
  record->align.horizontalSet = 1;
  record->align.verticalSet = 1;
  record->align.vertical = 7;  // no such alignment
  record->text.changed = record->text.colorSet = 1;
  record->text.color = 9;
  record->fill.changed = record->fill.foreSet = 1;
  record->fill.fore = 10;
  title->readFromPrepared(record.get());
  EXPECT_EQ(title->hAlign, 3);
  EXPECT_EQ(title->vAlign, 3);
  EXPECT_EQ(title->colorIndex, 9);
  EXPECT_EQ(title->area.fill.foreColor, 10);
  // The font travels as the face, height and boldness the text draws in.
  title->faceName = "Serif";
  title->heightTwips = 280;
  title->bold = 1;
  record = title->createFormat();
  EXPECT_EQ(record->font.name, "Serif");
  EXPECT_EQ(record->font.height, 280);
  EXPECT_EQ(record->font.bold, 1);
  record->font.name = "Sans";
  record->font.nameSet = record->font.boldSet = 1;
  record->font.bold = 0;
  title->readFromPrepared(record.get());  // the group not marked changed
  EXPECT_EQ(title->faceName, "Serif");
  record->font.changed = 1;
  record->font.heightSet = 1;
  record->font.height = 5;  // below a point: kept
  title->readFromPrepared(record.get());
  EXPECT_EQ(title->faceName, "Sans");
  EXPECT_EQ(title->bold, 0);
  EXPECT_EQ(title->heightTwips, 280);
}

TEST(ChartArea, AutomaticHiddenAndCopiedFormats) {
  xlsChartArea a;
  a.setShadow(true);
  a.makeAutomatic(true);
  EXPECT_EQ(a.fill.pattern, 0);
  EXPECT_EQ(a.line.style, kChartNoLine);
  EXPECT_EQ(a.fill.automatic, 0);
  EXPECT_EQ(a.line.automatic, 0);
  EXPECT_EQ(a.frameFlags, 2);
  EXPECT_FALSE(a.hasShadow());
  // Copying an element without a shadow keeps the destination's shadow.
  xlsChartArea withShadow, plain;
  withShadow.setShadow(true);
  withShadow.shadow->distance = 7;
  withShadow.copyFrom(plain);
  ASSERT_TRUE(withShadow.hasShadow());
  EXPECT_EQ(withShadow.shadow->distance, 7);
  plain.copyFrom(withShadow);
  ASSERT_TRUE(plain.hasShadow());
  EXPECT_EQ(plain.shadow->distance, 7);
}

struct CountingListener : xlsChartListener {
  void chartChanged(xlsChartModel*) override { ++calls; }
  int calls = 0;
};

TEST(ChartGroup, OverlapIsStoredOnlyWhenItChanges) {
  Chart c;
  CountingListener listener;
  c.model.addListener(&listener);
  xlsChart* group = c.model.getPlot();
  group->overlap = 0;
  c.model.isReady();  // clears the dirty state
  const struct {
    int32_t overlap, notify;
    bool changed;
    int32_t stored, calls;
  } steps[] = {
      {-100, 1, true, -100, 1},  // the stacking updates
      {-100, 1, false, -100, 1}, // equal: nothing
      {50, 0, true, 50, 1},      // stored, listeners not told
      {101, 1, false, 50, 1},    // outside the range
  };
  for (const auto& s : steps) {
    EXPECT_EQ(xlsChartGroup::setOverlap(group, s.overlap, s.notify), s.changed) << s.overlap;
    EXPECT_EQ(group->overlap, s.stored) << s.overlap;
    EXPECT_EQ(listener.calls, s.calls) << s.overlap;
  }
  EXPECT_TRUE(c.model.isDirty());
  EXPECT_FALSE(xlsChartGroup::setOverlap(nullptr, 10, 1));
  c.model.removeListener(&listener);
}

}  // namespace

// The label interval of a category axis whose labels keep a fixed rotation:
// the file's skip, grown while the labels at that interval take more than
// the plot's length; turned labels take their height over the sine of their
// angle (bar charts: the angle less 90 degrees).
TEST(ChartCategoryScaleTest, LabelIntervalsGrowUntilTheLabelsFit) {
  xlsChartCategoryScale scale(nullptr);
  const struct {
    int16_t type;
    bool category;
    int32_t rotation;
    bool automatic;
    int32_t length, height, width, count, skip, interval;
  } kCases[] = {
      {1, true, 0, true, 200, 14, 50, 10, 1, 1},      // automatic rotation: the skip
      {1, true, 0, false, 200, 14, 50, 10, 1, 3},     // 10 labels of 50 on 200: every third
      {1, true, 0, false, 200, 14, 10, 10, 2, 2},     // fitting at the file's skip
      {1, true, 45, false, 100, 14, 50, 20, 1, 4},    // 14 / sin 45 = 19.8 a label
      {1, true, 255, false, 100, 14, 50, 20, 1, 1},   // stacked: the skip
      {10, true, 45, false, 100, 14, 50, 20, 1, 1},   // radar: the skip
      {1, false, 45, false, 100, 14, 50, 20, 1, 1},   // a series axis: the skip
      {4, true, 0, false, 100, 14, 50, 20, 1, 3},     // bar chart: 14 / |sin -90|
      {4, true, 90, false, 100, 14, 60, 4, 1, 2},     // bar chart at 90: widths against 100 + 60
      {1, true, 0, false, 10, 14, 1000, 3, 1, 4},     // never fits: one past the count
  };
  for (const auto& c : kCases) {
    scale.labelSkip = c.skip;
    xlsChartCategoryScale::LabelFit fit;
    fit.chartType = c.type;
    fit.categoryAxis = c.category;
    fit.rotation = c.rotation;
    fit.autoRotation = c.automatic;
    fit.plotLength = c.length;
    fit.labelExtent = c.height;
    fit.laidOutExtent = c.width;
    fit.count = c.count;
    EXPECT_EQ(scale.computeLabelInterval(fit), c.interval)
        << "type " << c.type << " rotation " << c.rotation << " length " << c.length;
  }
}

namespace {

// Source ranges of a chart frame written in the test.
class FakeSources : public xlsChartSourceList {
 public:
  struct Range {
    bool present = true, hidden = false;
    int32_t values = 3;
  };
  std::vector<Range> ranges;
  std::vector<std::pair<int32_t, int32_t>> moved;
  int32_t seriesCount = -1;
  int32_t sourceCount() const override { return static_cast<int32_t>(ranges.size()); }
  bool hasSource(int32_t k) const override { return ranges[static_cast<size_t>(k)].present; }
  bool sourceHidden(int32_t k) const override { return ranges[static_cast<size_t>(k)].hidden; }
  int32_t valueCount(int32_t k) const override { return ranges[static_cast<size_t>(k)].values; }
  void moveSource(int32_t from, int32_t to) override { moved.emplace_back(from, to); }
  void setSeriesCount(int32_t n) override { seriesCount = n; }
};

}  // namespace

// The plot keeps its series in step with its frame's source ranges: ranges
// in hidden rows leave their series out while only visible cells are
// plotted, the others are numbered in range order, new ranges get series;
// a plot already in step is left as it is.
TEST(ChartSourceSeriesTest, SeriesFollowTheirSourceRanges) {
  Chart chart;
  xlsChart* plot = chart.model.getPlot();
  FakeSources sources;
  sources.ranges.resize(3);
  sources.ranges[1].hidden = true;
  plot->setSourceList(&sources);
  ASSERT_EQ(plot->syncWithSource(2), 2);
  ASSERT_EQ(plot->getSeriesCount(), 2);  // range 1 made no series
  const xlsChartSeries* a = plot->getSourceSeries(0);
  const xlsChartSeries* c = plot->getSourceSeries(2);
  ASSERT_TRUE(a != nullptr && c != nullptr);
  EXPECT_EQ(plot->getSourceSeries(1), nullptr);
  EXPECT_EQ(a->dataIndex(), 0);
  EXPECT_EQ(c->dataIndex(), 1);
  const std::vector<xlsChartSeries*> order = plot->plotOrder();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], a);
  EXPECT_EQ(order[1], c);
  // In step: nothing changes, no series is made.
  EXPECT_EQ(plot->syncWithSource(2), 2);
  EXPECT_EQ(plot->getSeriesCount(), 2);
  EXPECT_EQ(plot->getSourceSeries(2), c);
  // Range 1 shown again: its series is made, the third numbered after it.
  sources.ranges[1].hidden = false;
  EXPECT_EQ(plot->syncWithSource(3), 3);
  ASSERT_NE(plot->getSourceSeries(1), nullptr);
  EXPECT_EQ(plot->getSourceSeries(1)->dataIndex(), 1);
  EXPECT_EQ(c->dataIndex(), 2);
  // Hidden once more, with every cell plotted: it stays; plotting visible
  // cells only, the two shown ranges' series are numbered again.
  sources.ranges[1].hidden = true;
  plot->plotVisibleOnly = 0;
  EXPECT_EQ(plot->syncWithSource(3), 3);
  plot->plotVisibleOnly = 1;
  EXPECT_EQ(plot->syncWithSource(2), 2);
  EXPECT_EQ(plot->getSourceSeries(1)->excluded, 1);
  EXPECT_EQ(c->dataIndex(), 1);
  plot->setSourceList(nullptr);
}

// A chart part whose series indices start above 0 lowers them, its series
// and its frame's ranges to start at 0; a binary chart's series are
// numbered again from 0 without gaps.
TEST(ChartSourceSeriesTest, IndicesAreRebasedAndCompacted) {
  Chart chart;
  xlsChart* plot = chart.model.getPlot();
  FakeSources sources;
  sources.ranges.resize(5);
  plot->setSourceList(&sources);
  for (int32_t i : {2, 3, 4}) {
    xlsChartSeries* s = plot->addSeries(i);
    plot->setSourceSeries(s, i);
    plot->sourceIndices.push_back(i);
  }
  plot->rebaseSourceIndices();
  EXPECT_EQ(plot->sourceIndices, (std::vector<int32_t>{0, 1, 2}));
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(plot->getSourceSeries(i), nullptr) << i;
    EXPECT_EQ(plot->getSourceSeries(i)->dataIndex(), i);
  }
  EXPECT_EQ(sources.moved, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {3, 1}, {4, 2}}));
  EXPECT_EQ(sources.seriesCount, 3);
  // Without ranges to follow, indices stay as the part gave them.
  Chart loose;
  xlsChart* other = loose.model.getPlot();
  other->addSeries(7);
  other->sourceIndices.push_back(7);
  other->rebaseSourceIndices();
  EXPECT_EQ(other->getSeries(0)->dataIndex(), 7);
  // Compacting: the order of data index, from 0.
  Chart binary;
  xlsChart* b = binary.model.getPlot();
  b->addSeries(5);
  b->addSeries(1);
  b->addSeries(9);
  b->compactSeries();
  EXPECT_EQ(b->getSeries(0)->dataIndex(), 1);
  EXPECT_EQ(b->getSeries(1)->dataIndex(), 0);
  EXPECT_EQ(b->getSeries(2)->dataIndex(), 2);
  plot->setSourceList(nullptr);
}

// A recalculation first brings the series in step with the shown source
// ranges and counts the series hidden as a whole; the value axes span
// stacked sums only for the chart types that stack.
TEST(ChartSourceSeriesTest, RecalculationFollowsTheRangesAndStacksOnlyStackingTypes) {
  Chart chart;
  chart.model.setChartType(0);
  xlsChart* plot = chart.model.getPlot();
  FakeSources sources;
  sources.ranges.resize(3);
  sources.ranges[2].hidden = true;
  plot->setSourceList(&sources);
  plot->recalculate();
  ASSERT_EQ(plot->getSeriesCount(), 2);  // range 2 hidden: no series made
  ASSERT_NE(plot->getSourceSeries(0), nullptr);
  ASSERT_NE(plot->getSourceSeries(1), nullptr);
  EXPECT_EQ(plot->hiddenSeriesCount, 0);
  plot->getSourceSeries(1)->hidden = 1;
  plot->recalculate();
  EXPECT_EQ(plot->hiddenSeriesCount, 1);
  plot->setSourceList(nullptr);

  // Two series of 4 and 5 in one category: stacked, the axis reaches 9.
  const struct {
    int16_t type;
    double hi;
  } kCases[] = {{0, 9}, {1, 9}, {2, 9}, {8, 5}, {10, 5}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    Chart stackedChart;
    stackedChart.model.setChartType(c.type);
    xlsChart* p = stackedChart.model.getPlot();
    for (const double v : {4.0, 5.0}) {
      xlsChartSeries* s = p->addSeries(-1);
      s->setPointCount(1);
      s->setValue(0, v);
    }
    p->setGrouping(true, false);
    EXPECT_EQ(p->usesStacking(), c.hi == 9);
    p->recalculate();
    EXPECT_DOUBLE_EQ(p->getValueAxis(0)->valueScale()->dataMax, c.hi);
  }
}

// The plot area's format record carries the first point's label contents
// and marks them mixed when the plotted labels differ.
TEST(ChartSourceSeriesTest, PlotFormatRecordsCarryTheLabelContents) {
  const uint16_t value = xlsChartDataLabel::kValue, name = xlsChartDataLabel::kSeriesName;
  const struct {
    const char* what;
    uint16_t seriesA, seriesB, pointA1;
    uint16_t flags;
    uint8_t mixed;
  } kCases[] = {{"alike", value, value, value, value, 0},
                {"series differ", value, name, value, value, 1},
                {"points differ", name, name, value, name, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Chart chart;
    chart.model.setChartType(0);
    xlsChart* plot = chart.model.getPlot();
    xlsChartSeries* a = plot->addSeries(0);
    xlsChartSeries* b = plot->addSeries(1);
    for (xlsChartSeries* s : {a, b}) {
      s->setPointCount(2);
      s->setValue(0, 1);
      s->setValue(1, 2);
    }
    a->getOrCreateLabel()->flags = c.seriesA;
    b->getOrCreateLabel()->flags = c.seriesB;
    if (c.pointA1 != c.seriesA) {
      xlsChartDataPoint* p = a->pointAt(1);
      ASSERT_NE(p, nullptr);
      p->dataLabel = std::make_unique<xlsChartDataLabel>(&chart.model, a, p);
      p->dataLabel->flags = c.pointA1;
    }
    const std::unique_ptr<xlsChartFormatRecord> record = plot->createFormatRecord();
    EXPECT_EQ(record->label.flagsSet, 1);
    EXPECT_EQ(record->label.flags, c.flags);
    EXPECT_EQ(record->label.flagsMixed, c.mixed);
  }
}
