// The chart editor's settings: new charts from a record, changes named by
// the mask, legend codes, axis titles by orientation, and records whose
// counts their lists do not bear out.
#include <gtest/gtest.h>

#include <string>

#include "platform/BSettings.h"
#include "sheet/SheetEngineHeap.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/chart/reader/ChartSettings.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/notes/xlsName.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/values/xlsValue.h"

namespace {

class ChartSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.initChildren();
    chart.resetState(nullptr);
  }
  xlsChart* plot() { return chart.getPlot(); }
  double value(int32_t series, int32_t point) {
    double v = -1;
    EXPECT_TRUE(plot()->getSeries(series)->valueAt(point, &v)) << series << "/" << point;
    return v;
  }
  SheetEngineHeap heap;
  xlsChartModel chart;
};

// A new chart starts from the plain chart area of its style, then takes
// the style again on its type: a light style ends with a box, styles 41 to
// 48 with a dark fill and no line. Its legend lays its entries out as the
// position asks: in a row at the top and the bottom, stacked at the sides.
TEST_F(ChartSettingsTest, NewChartsArePlainAndTheirLegendFollowsItsPosition) {
  struct Case {
    int32_t style;
    int16_t legendCode;
    int16_t pattern, line;
    uint8_t vertical;
  } cases[] = {
      {2, 4, 1, 1, 0},             // bottom
      {2, 2, 1, 1, 0},             // top
      {2, 1, 1, 1, 1},             // left
      {42, 5, 1, kChartNoLine, 1},  // top right, dark style
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legendCode);
    xlsChartModel fresh;
    fresh.initChildren();
    fresh.resetState(nullptr);
    fresh.styleNumber = c.style;
    fresh.getChartAreaText()->area.fill.set(0, 1, 0, 0);
    fresh.getChartAreaText()->area.line.set(kChartNoLine, 23, 15, 0);
    fresh.legend().vertical = c.vertical ? 0 : 1;
    ChartSettingsRecord r = ChartSettings::sampleRecord(ChartSettingsRecord::kColumn);
    r.legendCode = c.legendCode;
    ChartSettings::applyNew(&fresh, r);
    EXPECT_EQ(fresh.getChartAreaText()->area.fill.pattern, c.pattern);
    EXPECT_EQ(fresh.getChartAreaText()->area.line.style, c.line);
    EXPECT_EQ(fresh.legend().vertical, c.vertical);
  }
}

TEST_F(ChartSettingsTest, NewChartFromSampleDataAndATypeChangeKeepsIt) {
  ChartSettings::applyNew(&chart, ChartSettings::sampleRecord(ChartSettingsRecord::kLine));
  EXPECT_EQ(chart.getChartType(), xlsChartModel::kLine);
  ASSERT_EQ(plot()->getSeriesCount(), 3);
  for (int32_t s = 0; s < 3; ++s) {
    EXPECT_EQ(plot()->getSeries(s)->getPointCount(), 3);
    EXPECT_EQ(plot()->getSeries(s)->displayName(), "Series " + std::to_string(s + 1));
    EXPECT_EQ(plot()->getSeries(s)->findPoint(2)->category, "Category 3");
  }
  EXPECT_DOUBLE_EQ(value(0, 0), 4.3);
  EXPECT_DOUBLE_EQ(value(2, 2), 3);
  EXPECT_TRUE(chart.legend().visible);
  EXPECT_EQ(chart.legend().position, 2);  // right
  EXPECT_TRUE(chart.isReady());

  ChartSettingsRecord change;
  change.mask = ChartSettingsRecord::kType;
  change.typeIndex = ChartSettingsRecord::kPie;
  ChartSettings::applyChanges(&chart, &change);
  EXPECT_EQ(chart.getChartType(), xlsChartModel::kPie);
  EXPECT_EQ(plot()->varyColors, 1);
  ASSERT_EQ(plot()->getSeriesCount(), 3);
  EXPECT_DOUBLE_EQ(value(1, 1), 4.4);
  EXPECT_EQ(plot()->getSeries(1)->displayName(), "Series 2");
}

// A type chosen in the editor gives its series that type's lines: scatter
// points marked only (no joining line, smoothing off, unedged markers),
// radar webs of straight lines with edged markers, line charts their line.
TEST_F(ChartSettingsTest, ChosenTypesGiveTheirSeriesTheirLines) {
  const struct {
    const char* what;
    int16_t typeIndex;
    uint8_t smooth, autoLine, markerNoLine;
    bool lineShown;  // the series' own line, off before
  } cases[] = {
      {"scatter", ChartSettingsRecord::kScatter, 0, 1, 1, false},
      {"radar", ChartSettingsRecord::kRadar, 0, 0, 0, false},
      {"line", ChartSettingsRecord::kLine, 1, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xlsChartModel edited;
    edited.initChildren();
    edited.resetState(nullptr);
    ChartSettings::applyNew(&edited, ChartSettings::sampleRecord(ChartSettingsRecord::kLine));
    xlsChart* container = edited.getPlot();
    ASSERT_GT(container->getSeriesCount(), 0);
    // A smoothed series of its own line format, its line and marker edge off.
    xlsChartSeries* s = container->getSeries(0);
    s->options.smooth = 1;
    s->autoLine = 0;
    s->area.line.setStyle(kChartNoLine);
    s->marker.noLine = 1;
    container->types.scatterStyle = 2;
    ChartSettingsRecord change;
    change.mask = ChartSettingsRecord::kType;
    change.typeIndex = c.typeIndex;
    ChartSettings::applyChanges(&edited, &change);
    s = container->getSeries(0);
    EXPECT_EQ(s->options.smooth, c.smooth);
    EXPECT_EQ(s->autoLine, c.autoLine);
    EXPECT_EQ(s->marker.noLine, c.markerNoLine);
    EXPECT_EQ(s->area.line.style != kChartNoLine, c.lineShown);
    if (c.typeIndex == ChartSettingsRecord::kScatter) EXPECT_EQ(container->types.scatterStyle, 3);
  }
}

TEST_F(ChartSettingsTest, LegendCodes) {
  struct Case {
    int16_t code;
    bool visible;
    int16_t position;  // as the chart keeps it: 0 bottom, 1 left, 2 right, 3 top, 4 top right
    uint8_t vertical;  // entries stacked in one column
  };
  const Case cases[] = {{1, true, 1, 1}, {2, true, 3, 0}, {3, true, 2, 1}, {4, true, 0, 0}, {5, true, 4, 1},
                        {0, false, -1, 0}};
  for (const Case& c : cases) {
    // A legend the file placed by hand, laid out against the code's orientation.
    xlsChartLegend& legend = chart.legend();
    legend.visible = 1;
    legend.position = 0;
    legend.vertical = c.vertical ? 0 : 1;
    legend.manual = 1;
    legend.autoPosition = 0;
    legend.positionGiven = 1;
    legend.overlay = 1;
    ChartSettingsRecord r;
    r.mask = ChartSettingsRecord::kLegend;
    r.legendCode = c.code;
    ChartSettings::applyChanges(&chart, &r);
    EXPECT_EQ(legend.visible != 0, c.visible) << c.code;
    if (c.visible) {
      EXPECT_EQ(legend.position, c.position) << c.code;
      EXPECT_EQ(legend.vertical, c.vertical) << c.code;
      // The chosen place replaces the file's.
      EXPECT_EQ(legend.manual, 0) << c.code;
      EXPECT_EQ(legend.autoPosition, 1) << c.code;
      EXPECT_EQ(legend.positionGiven, 0) << c.code;
      EXPECT_EQ(legend.overlay, 0) << c.code;
    } else {
      // Hidden, and nothing else touched.
      EXPECT_EQ(legend.manual, 1);
    }
  }
  // A chart read without a legend: a hidden legend is shown at the right,
  // and nothing more placed.
  chart.legend().visible = 0;
  chart.legend().position = 0;
  ChartSettingsRecord none;
  none.mask = ChartSettingsRecord::kLegend;
  none.legendCode = static_cast<int16_t>(0xFFFF);
  chart.legend().vertical = 0;
  ChartSettings::applyChanges(&chart, &none);
  EXPECT_TRUE(chart.legend().visible);
  EXPECT_EQ(chart.legend().position, 2);
  EXPECT_EQ(chart.legend().vertical, 0);
}

TEST_F(ChartSettingsTest, AxisTitlesFollowTheOrientation) {
  ChartSettings::applyNew(&chart, ChartSettings::sampleRecord(ChartSettingsRecord::kBar));
  ChartSettingsRecord r;
  r.mask = ChartSettingsRecord::kAxisTitleX | ChartSettingsRecord::kAxisTitleY;
  r.axisTitleX = "across";
  r.axisTitleY = "up";
  ChartSettings::applyChanges(&chart, &r);
  // A bar chart's horizontal axis is its value axis.
  ASSERT_NE(plot()->getValueAxis(0)->getTitle(), nullptr);
  EXPECT_EQ(plot()->getValueAxis(0)->getTitle()->getText(), "across");
  EXPECT_EQ(plot()->getCategoryAxis()->getTitle()->getText(), "up");
  EXPECT_EQ(plot()->getCategoryAxis()->getTitle()->rotation, 90);

  r.mask |= ChartSettingsRecord::kType;
  r.typeIndex = ChartSettingsRecord::kColumn;
  r.stacking = 0;
  ChartSettings::applyChanges(&chart, &r);
  EXPECT_EQ(plot()->getCategoryAxis()->getTitle()->getText(), "across");
  EXPECT_EQ(plot()->getValueAxis(0)->getTitle()->getText(), "up");
  EXPECT_EQ(plot()->getValueAxis(0)->getTitle()->rotation, 90);
}

// A legend the editor places drops the box a file gave it and takes its
// text colour from the chart style.
TEST_F(ChartSettingsTest, PlacedLegendsArePlainInTheStylesTextColour) {
  xlsChartLegend& legend = chart.legend();
  legend.visible = 1;
  legend.area.fill.set(1, 12, 0, 0);
  legend.area.line.set(1, 10, 30, 0);
  legend.colorIndex = 12;
  chart.styleNumber = 41;  // a dark style: light text
  ChartSettings::setLegendPosition(&chart, 4);
  EXPECT_EQ(legend.position, 1);  // left
  EXPECT_EQ(legend.area.fill.pattern, 0);
  EXPECT_EQ(legend.area.fill.automatic, 0);
  EXPECT_EQ(legend.area.line.style, kChartNoLine);
  EXPECT_EQ(legend.area.line.automatic, 0);
  EXPECT_EQ(legend.colorIndex, xlsChartStyle::textColor(&chart, 41));
  EXPECT_NE(legend.colorIndex, 12);
}

TEST_F(ChartSettingsTest, StackingAnd3D) {
  ChartSettings::applyNew(&chart, ChartSettings::sampleRecord(ChartSettingsRecord::kColumn));
  // A view a file gave: turned, tilted, deep and flat.
  plot()->types.rotX = 40;
  plot()->types.rotY = 90;
  plot()->types.perspective = 100;
  plot()->types.depthPercent = 300;
  plot()->types.heightPercent = 20;
  plot()->gapDepth = 20;
  plot()->types.rightAngleAxes = 1;
  ChartSettings::applyChartType(plot(), ChartSettingsRecord::kColumn, 1, 1);
  EXPECT_EQ(plot()->overlap, -100);
  EXPECT_TRUE(plot()->isStacked());
  EXPECT_EQ(plot()->is3D, 1);
  EXPECT_NE(plot()->getSeriesAxis(), nullptr);
  // Switching to 3-D gives the standard view.
  EXPECT_EQ(plot()->types.rotX, 15);
  EXPECT_EQ(plot()->types.rotY, 20);
  EXPECT_EQ(plot()->types.perspective, 30);
  EXPECT_EQ(plot()->types.rightAngleAxes, 0);  // in perspective
  EXPECT_EQ(plot()->types.depthPercent, 100);
  EXPECT_EQ(plot()->types.heightPercent, 100);
  EXPECT_EQ(plot()->gapDepth, 150);
  ChartSettings::applyChartType(plot(), ChartSettingsRecord::kColumn, 2, 0);
  EXPECT_TRUE(plot()->isPercentStacked());
  EXPECT_EQ(plot()->getSeriesAxis(), nullptr);
  ChartSettings::applyChartType(plot(), ChartSettingsRecord::kColumn, 0, 0);
  EXPECT_EQ(plot()->overlap, 0);
  EXPECT_FALSE(plot()->isStacked());
  // From 3-D columns to a flat pie: the series axis goes.
  ChartSettings::applyChartType(plot(), ChartSettingsRecord::kColumn, 0, 1);
  ASSERT_NE(plot()->getSeriesAxis(), nullptr);
  ChartSettings::applyChartType(plot(), ChartSettingsRecord::kPie, 3, 0);
  EXPECT_EQ(plot()->getSeriesAxis(), nullptr);
  EXPECT_FALSE(plot()->isStacked());
}

// Counts that the lists or the limits do not bear out are bounded; short
// value lists leave points empty.
TEST_F(ChartSettingsTest, CountsAreBoundedByTheListsAndTheGrid) {
  ChartSettingsRecord r = ChartSettings::sampleRecord(ChartSettingsRecord::kColumn);
  r.seriesCount = 1000;  // three names only
  r.itemCount = 65535;
  r.seriesInRows = 1;
  r.values.resize(4);
  r.values[1].clear();
  EXPECT_EQ(ChartSettings::usableSeries(r), 3);
  EXPECT_EQ(ChartSettings::usableItems(r), ChartSettings::kMaxItemsInRows);
  ChartSettings::applyNew(&chart, r);
  ASSERT_EQ(plot()->getSeriesCount(), 3);
  EXPECT_EQ(plot()->getSeries(0)->getPointCount(), ChartSettings::kMaxItemsInRows);
  double v = 0;
  EXPECT_TRUE(plot()->getSeries(0)->valueAt(0, &v));
  EXPECT_FALSE(plot()->getSeries(0)->valueAt(1, &v));  // an empty text
  EXPECT_FALSE(plot()->getSeries(1)->valueAt(0, &v));  // past the list
  r.seriesCount = -4;
  EXPECT_EQ(ChartSettings::usableSeries(r), 0);
  r.itemCount = 65535;
  r.seriesInRows = 0;
  EXPECT_EQ(ChartSettings::usableItems(r), xlsChartModel::kMaxValidPoints);

  // No record: nothing changes.
  const int16_t type = chart.getChartType();
  ChartSettings::applyChanges(&chart, nullptr);
  EXPECT_EQ(chart.getChartType(), type);
}

}  // namespace

namespace {

// A record of `series` series of `items` categories: names S0.., C0.., and
// value texts "s.k" (series s, category k).
ChartSettingsRecord dataRecord(int16_t series, uint16_t items, bool inRows = false) {
  ChartSettingsRecord r;
  r.seriesCount = series;
  r.itemCount = items;
  r.seriesInRows = inRows ? 1 : 0;
  for (int16_t s = 0; s < series; ++s) r.seriesNames.push_back("S" + std::to_string(s));
  for (uint16_t k = 0; k < items; ++k) r.itemNames.push_back("C" + std::to_string(k));
  for (int16_t s = 0; s < series; ++s)
    for (uint16_t k = 0; k < items; ++k) r.values.push_back(std::to_string(s) + "." + std::to_string(k));
  return r;
}

std::string textAt(xlsSheet* sheet, int32_t r, int32_t c) {
  xlsValue v;
  sheet->visitCell(r, c, &v);
  if (!v.isString() || v.getText() == nullptr) return "";
  const KrString text = v.getText()->toString();
  return text.latin1() != nullptr ? text.latin1() : "";
}

double numberAt(xlsSheet* sheet, int32_t r, int32_t c) {
  xlsValue v;
  sheet->visitCell(r, c, &v);
  return v.getNumber();
}

}  // namespace

TEST_F(ChartSettingsTest, DataSheetIsLaidOutAnewWhenTheCountsDiffer) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->getOrCreateCell(10, 10)->setNumber(99);  // outside the new block
  ChartSettingsRecord r = dataRecord(2, 3);
  r.values[4] = "";  // series 1, category 1: 0 in a new layout
  ChartSettings::writeDataSheet(&chart, sheet, r);
  EXPECT_EQ(textAt(sheet, 0, 1), "S0");
  EXPECT_EQ(textAt(sheet, 0, 2), "S1");
  EXPECT_EQ(textAt(sheet, 3, 0), "C2");
  EXPECT_DOUBLE_EQ(numberAt(sheet, 2, 1), 0.1);
  EXPECT_DOUBLE_EQ(numberAt(sheet, 3, 2), 1.2);
  ASSERT_NE(sheet->getCell(2, 2), nullptr);
  EXPECT_DOUBLE_EQ(numberAt(sheet, 2, 2), 0);
  EXPECT_EQ(sheet->getCell(10, 10), nullptr);
  EXPECT_EQ(sheet->getCell(0, 0), nullptr);
  // Series along rows: the names down the first column.
  ChartSettings::writeDataSheet(&chart, sheet, dataRecord(2, 3, true));
  EXPECT_EQ(textAt(sheet, 1, 0), "S0");
  EXPECT_EQ(textAt(sheet, 0, 3), "C2");
  EXPECT_DOUBLE_EQ(numberAt(sheet, 2, 3), 1.2);
  EXPECT_EQ(sheet->getCell(3, 1), nullptr);  // the old fourth row is gone
}

TEST_F(ChartSettingsTest, DataSheetIsUpdatedInPlaceThroughTheReferences) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  // The chart's two series read B1:B4 and C1:C4 with categories in A2:A4.
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 3; ++c) sheet->getOrCreateCell(r, c)->setNumber(-1);
  sheet->getOrCreateCell(5, 4)->setNumber(7);  // not the chart's
  for (int32_t s = 0; s < 2; ++s) {
    xlsChartSeries* series = plot()->addSeries(s);
    const std::string col = s == 0 ? "B" : "C";
    series->nameRef = "Data!$" + col + "$1";
    series->categoryRef = "Data!$A$2:$A$4";
    series->valueRef = "Data!$" + col + "$2:$" + col + "$4";
    series->setPointCount(3);
  }
  sheet->setRowsHidden(2, 2, true);  // row 3: the second value of each series
  ChartSettingsRecord r = dataRecord(2, 3);
  r.values[2] = "";  // series 0, category 2: emptied
  ChartSettings::writeDataSheet(&chart, sheet, r);
  EXPECT_EQ(textAt(sheet, 0, 1), "S0");
  EXPECT_EQ(textAt(sheet, 0, 2), "S1");
  EXPECT_EQ(textAt(sheet, 1, 0), "C0");
  EXPECT_EQ(textAt(sheet, 3, 0), "C2");
  EXPECT_DOUBLE_EQ(numberAt(sheet, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(numberAt(sheet, 1, 2), 1.0);
  EXPECT_DOUBLE_EQ(numberAt(sheet, 2, 1), -1);  // hidden row kept
  EXPECT_DOUBLE_EQ(numberAt(sheet, 2, 2), -1);
  xlsValue emptied;
  sheet->visitCell(3, 1, &emptied);
  EXPECT_TRUE(emptied.isEmpty());
  EXPECT_DOUBLE_EQ(numberAt(sheet, 3, 2), 1.2);
  EXPECT_DOUBLE_EQ(numberAt(sheet, 5, 4), 7);  // the sheet keeps its other cells
  EXPECT_EQ(sheet->getCell(0, 0)->isEmpty() ? 1 : 0, 0);
}

// Plotting visible cells only, a series whose values all stand in hidden
// rows is left out; plotting every cell, it counts again.
TEST_F(ChartSettingsTest, ASeriesWhollyInHiddenCellsIsLeftOutWhenOnlyVisibleCellsArePlotted) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Data"));
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 3; ++c) sheet->getOrCreateCell(r, c)->setNumber(10 * r + c);
  for (int32_t s = 0; s < 2; ++s) {
    xlsChartSeries* series = plot()->addSeries(s);
    series->valueRef = s == 0 ? "Data!$B$2:$D$2" : "Data!$B$3:$D$3";
  }
  sheet->setRowsHidden(1, 1, true);
  plot()->plotVisibleOnly = 1;
  EXPECT_EQ(ChartRefreshSeries(&chart, &book), 2);
  EXPECT_FALSE(plot()->getSeries(0)->isVisible());
  EXPECT_TRUE(plot()->getSeries(1)->isVisible());
  plot()->plotVisibleOnly = 0;
  ChartRefreshSeries(&chart, &book);
  EXPECT_TRUE(plot()->getSeries(0)->isVisible());
}

// A series named from a cell takes the cell's text without its
// backslashes when the chart follows its cells; names from the cache keep
// theirs.
TEST_F(ChartSettingsTest, ANameFromItsCellLosesItsBackslashes) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Data"));
  sheet->getOrCreateCell(0, 1)->setString(KrString("Rain\\Snow\\"));
  sheet->getOrCreateCell(1, 1)->setNumber(4);
  xlsChartSeries* named = plot()->addSeries(0);
  named->nameRef = "Data!$B$1";
  named->valueRef = "Data!$B$2";
  xlsChartSeries* cached = plot()->addSeries(1);
  cached->setName("C:\\cache");
  cached->valueRef = "Data!$B$2";
  ChartRefreshSeries(&chart, &book);
  EXPECT_EQ(named->displayName(), "RainSnow");
  EXPECT_EQ(cached->displayName(), "C:\\cache");
}

TEST_F(ChartSettingsTest, CachedDataFillTheDataSheetAndTheSeriesFollowIt) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Chart Data"));
  EXPECT_FALSE(ChartSettings::fillDataSheet(&chart, sheet));  // no series
  // Two cached series of three points, one point missing.
  for (int32_t s = 0; s < 2; ++s) {
    xlsChartSeries* series = plot()->addSeries(s);
    series->setName(s == 0 ? "North" : "South");
    series->setPointCount(3);
    for (int32_t k = 0; k < 3; ++k) {
      series->setCategory(k, std::string("Q") + std::to_string(k + 1));
      if (!(s == 1 && k == 1)) series->setValue(k, 10 * s + k + 0.5);
    }
  }
  ASSERT_TRUE(ChartSettings::fillDataSheet(&chart, sheet));
  EXPECT_EQ(textAt(sheet, 0, 1), "North");
  EXPECT_EQ(textAt(sheet, 0, 2), "South");
  EXPECT_EQ(textAt(sheet, 3, 0), "Q3");
  EXPECT_DOUBLE_EQ(numberAt(sheet, 2, 1), 1.5);
  EXPECT_DOUBLE_EQ(numberAt(sheet, 3, 2), 12.5);
  EXPECT_EQ(plot()->getSeries(1)->valueRef, "'Chart Data'!$C$2:$C$4");
  EXPECT_EQ(plot()->getSeries(0)->nameRef, "'Chart Data'!$B$1");
  // The series now read their cells: a changed cell shows in the chart.
  sheet->getOrCreateCell(1, 2)->setNumber(42);
  EXPECT_EQ(ChartRefreshSeries(&chart, &book), 2);
  EXPECT_DOUBLE_EQ(value(1, 0), 42);
  EXPECT_DOUBLE_EQ(value(0, 2), 2.5);
}

// Categories read from cells that run along the values name the points;
// a category range that does not, of three cells or fewer, leaves the
// points numbered, and a longer one names the points it reaches.
TEST_F(ChartSettingsTest, CategoriesNotAlongTheValuesNumberThePointsWhenShort) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Data"));
  for (int32_t r = 1; r <= 6; ++r) {
    sheet->getOrCreateCell(r, 0)->setString(KrString(std::string(1, static_cast<char>('a' + r)).c_str()));
    sheet->getOrCreateCell(r, 1)->setNumber(r);
  }
  const struct {
    const char* categories;
    const char* labels;  // of the six points, "." for none
  } kCases[] = {
      {"Data!$A$2:$A$7", "bcdefg"},
      {"Data!$A$2:$A$3", "123456"},
      {"Data!$A$2:$A$4", "123456"},
      {"Data!$A$2:$A$5", "bcde.."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.categories);
    while (plot()->getSeriesCount() > 0) plot()->removeSeries(plot()->getSeries(0));
    xlsChartSeries* series = plot()->addSeries(0);
    series->valueRef = "Data!$B$2:$B$7";
    series->categoryRef = c.categories;
    ChartRefreshSeries(&chart, &book);
    ASSERT_EQ(series->getPointCount(), 6);
    std::string labels;
    for (int32_t k = 0; k < 6; ++k) {
      const xlsChartDataPoint* p = series->findPoint(k);
      labels += p != nullptr && !p->category.empty() ? p->category : ".";
    }
    EXPECT_EQ(labels, c.labels);
  }
}

// A reference over several areas reads them one after the other; an area
// that cannot be read leaves the series what it holds.
TEST_F(ChartSettingsTest, ReferencesOverSeveralAreasReadEveryArea) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("My Data"));
  for (int32_t r = 1; r <= 6; ++r) {
    sheet->getOrCreateCell(r, 0)->setString(KrString(std::string(1, static_cast<char>('a' + r)).c_str()));
    sheet->getOrCreateCell(r, 1)->setNumber(r);
  }
  xlsChartSeries* series = plot()->addSeries(0);
  series->valueRef = "('My Data'!$B$2:$B$3,'My Data'!$B$5:$B$7)";
  series->categoryRef = "('My Data'!$A$2:$A$3,'My Data'!$A$5:$A$7)";
  ChartRefreshSeries(&chart, &book);
  ASSERT_EQ(series->getPointCount(), 5);
  std::string values, labels;
  for (int32_t k = 0; k < 5; ++k) {
    double v = 0;
    ASSERT_TRUE(series->valueAt(k, &v)) << k;
    values += std::to_string(static_cast<int32_t>(v));
    labels += series->findPoint(k)->category;
  }
  EXPECT_EQ(values, "12456");
  EXPECT_EQ(labels, "bcefg");
  // A second area on a sheet the workbook does not have: nothing read.
  series->valueRef = "('My Data'!$B$2:$B$3,Gone!$B$5:$B$7)";
  ChartRefreshSeries(&chart, &book);
  EXPECT_EQ(series->getPointCount(), 5);
}

// Bubble sizes follow their cells as the values do: a changed cell gives
// its new size, a cell without a number no size.
TEST_F(ChartSettingsTest, BubbleSizesFollowTheirCells) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Data"));
  for (int32_t r = 1; r <= 3; ++r) {
    sheet->getOrCreateCell(r, 1)->setNumber(r);
    sheet->getOrCreateCell(r, 2)->setNumber(10 * r);
  }
  xlsChartSeries* series = plot()->addSeries(0);
  series->valueRef = "Data!$B$2:$B$4";
  series->bubbleRef = "Data!$C$2:$C$4";
  series->options.setBubbleSize(0, 99);  // a stale cached size
  ChartRefreshSeries(&chart, &book);
  double size = 0;
  ASSERT_TRUE(series->options.bubbleSize(0, &size));
  EXPECT_EQ(size, 10);
  sheet->getOrCreateCell(2, 2)->setNumber(7);
  sheet->getOrCreateCell(3, 2)->setString(KrString("n/a"));
  ChartRefreshSeries(&chart, &book);
  ASSERT_TRUE(series->options.bubbleSize(1, &size));
  EXPECT_EQ(size, 7);
  EXPECT_FALSE(series->options.bubbleSize(2, &size));
}

// A reference through a defined name reads the cells the name refers to,
// a workbook's name and a sheet's own alike; an unknown name leaves the
// series what it holds.
TEST_F(ChartSettingsTest, ReferencesThroughDefinedNamesReadTheirCells) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Data"));
  for (int32_t r = 1; r <= 4; ++r) sheet->getOrCreateCell(r, 1)->setNumber(r);
  auto define = [&](const char* text, const char* refers, int32_t scope) {
    auto* name = new xlsName(&book);
    name->setName(KrString(text));
    name->setScope(scope);
    name->setPendingText(refers);
    book.addName(name);
  };
  define("Sales", "Data!$B$2:$B$4", 0);
  define("Split", "Data!$B$2,Data!$B$5", 0);
  const struct {
    const char* ref;
    const char* values;
  } kCases[] = {{"[0]!Sales", "123"}, {"Sales", "123"}, {"Data!Sales", "123"}, {"Split", "14"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ref);
    while (plot()->getSeriesCount() > 0) plot()->removeSeries(plot()->getSeries(0));
    xlsChartSeries* series = plot()->addSeries(0);
    series->valueRef = c.ref;
    ChartRefreshSeries(&chart, &book);
    std::string values;
    for (int32_t k = 0; k < series->getPointCount(); ++k) {
      double v = 0;
      if (series->valueAt(k, &v)) values += std::to_string(static_cast<int32_t>(v));
    }
    EXPECT_EQ(values, c.values);
  }
  xlsChartSeries* series = plot()->getSeries(0);
  series->valueRef = "[0]!Nothing";
  series->setPointCount(1);
  series->setValue(0, 9);
  ChartRefreshSeries(&chart, &book);
  double v = 0;
  ASSERT_TRUE(series->valueAt(0, &v));
  EXPECT_EQ(v, 9);
}

// Series from several blocks of cells: each block gives its series with
// its own headers, one block after the other; a first block without cells
// leaves the chart as it was.
TEST_F(ChartSettingsTest, SeriesFromSeveralBlocksFollowOneAnother) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Data"));
  sheet->getOrCreateCell(0, 1)->setString(KrString("Rain"));
  sheet->getOrCreateCell(0, 3)->setString(KrString("Snow"));
  for (int32_t r = 1; r <= 3; ++r) {
    sheet->getOrCreateCell(r, 0)->setString(KrString(std::string(1, static_cast<char>('a' + r)).c_str()));
    sheet->getOrCreateCell(r, 1)->setNumber(r);
    sheet->getOrCreateCell(r, 3)->setNumber(10 * r);
  }
  bool byRows = true;
  ASSERT_TRUE(ChartBuildSeriesFromRanges(&chart, sheet, {xlsRange(0, 0, 3, 1), xlsRange(0, 3, 3, 3)}, true, &byRows));
  EXPECT_FALSE(byRows);
  ASSERT_EQ(plot()->getSeriesCount(), 2);
  EXPECT_EQ(plot()->getSeries(0)->displayName(), "Rain");
  EXPECT_EQ(plot()->getSeries(0)->categoryRef, "Data!$A$2:$A$4");
  EXPECT_EQ(plot()->getSeries(1)->displayName(), "Snow");
  EXPECT_EQ(plot()->getSeries(1)->valueRef, "Data!$D$2:$D$4");
  double v = 0;
  ASSERT_TRUE(plot()->getSeries(1)->valueAt(2, &v));
  EXPECT_EQ(v, 30);
  EXPECT_FALSE(ChartBuildSeriesFromRanges(&chart, sheet, {xlsRange(20, 20, 22, 22), xlsRange(0, 3, 3, 3)}, true, &byRows));
  EXPECT_EQ(plot()->getSeriesCount(), 2);
  EXPECT_FALSE(ChartBuildSeriesFromRanges(&chart, sheet, {}, true, &byRows));
  // The same blocks as a range text of the sheet; texts that name other
  // sheets or no cells change nothing.
  const struct {
    const char* text;
    bool taken;
  } kTexts[] = {{"Data!$A$1:$B$4,Data!$D$1:$D$4", true}, {"($A$1:$B$4,$D$1:$D$4)", true}, {"Other!$A$1:$B$4", false},
                {"Data!$A$1:$B$4,nonsense", false}, {"", false}};
  for (const auto& c : kTexts) {
    SCOPED_TRACE(c.text);
    plot()->getSeries(1)->valueRef = "kept";
    EXPECT_EQ(ChartSetSeriesRangeText(&chart, sheet, c.text, false), c.taken);
    ASSERT_EQ(plot()->getSeriesCount(), 2);
    EXPECT_EQ(plot()->getSeries(1)->valueRef, c.taken ? "Data!$D$2:$D$4" : "kept");
  }
}

// The source sheet is the one the first series takes its values from: the
// chart's own, another of the workbook, or none.
TEST_F(ChartSettingsTest, TheSourceSheetIsTheFirstSeriesSheet) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* own = book.getSheet(0);
  own->setName(KrString("Chart"));
  xlsSheet* data = book.addSheet(1);
  ASSERT_NE(data, nullptr);
  data->setName(KrString("My Data"));
  EXPECT_EQ(ChartSourceSheet(&chart, &book, own), nullptr);  // no series
  xlsChartSeries* series = plot()->addSeries(0);
  const struct {
    const char* ref;
    xlsSheet* sheet;
  } kCases[] = {{"Chart!$B$2:$B$4", own},
                {"'My Data'!$B$2:$B$4", data},
                {"('My Data'!$B$2,Chart!$B$3)", data},
                {"[2]Other!$B$2", nullptr},
                {"Gone!$A$1", nullptr}};
  for (const auto& c : kCases) {
    series->valueRef = c.ref;
    EXPECT_EQ(ChartSourceSheet(&chart, &book, own), c.sheet) << c.ref;
  }
}
