// The reads of a document chart's model in the host's terms (type,
// grouping, legend, titles, series, line and table flags) and the number
// format its data labels are given.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ChartFixtures.h"
#include "font/FontTestFixture.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsDocumentChartQueries.h"
#include "sheet/chart/model/ChartAxisScale.h"
#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"

using namespace chartfx;

namespace {

class DocumentChartQueriesTest : public FontEngineFixture {
 protected:
  xlsChartModel* load(const std::string& xml) {
    drawing_ = xlsChartDrawing::createFromRecords(xml.data(), xml.size());
    return drawing_ != nullptr ? drawing_->model() : nullptr;
  }
  std::unique_ptr<xlsChartDrawing> drawing_;
};

const std::string kTitle =
    "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>"
    "<c:autoTitleDeleted val=\"0\"/>";

std::string axisTitle(const std::string& text) {
  return "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></c:rich></c:tx></c:title>";
}

TEST_F(DocumentChartQueriesTest, TypeGroupingLegendAndTitlesInTheHostsTerms) {
  struct Case {
    const char* what;
    std::string dir, grouping, legend;
    int32_t hostType, groupingOut, legendCode;
  } cases[] = {
      {"clustered columns, legend right", "col", "clustered", "r", 0, 0, 3},
      {"stacked bars, legend bottom", "bar", "stacked", "b", 1, 1, 4},
      {"percent columns, legend top", "col", "percentStacked", "t", 0, 2, 2},
      {"legend left", "col", "clustered", "l", 0, 0, 1},
      {"legend top right", "col", "clustered", "tr", 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string legend = "<c:legend><c:legendPos val=\"" + c.legend + "\"/></c:legend>";
    xlsChartModel* chart = load(space(kTitle + plotArea(barChart(c.dir, c.grouping, series(0, {"3", "5"}, "North") +
                                                                                  series(1, {"1", "2", "4"}, "South")) +
                                                         axes("", axisTitle("Units"), "", axisTitle("Months"))) +
                                      legend));
    ASSERT_NE(chart, nullptr);
    int32_t type = -7, grouping = -7;
    uint8_t direction = 9;
    EXPECT_EQ(doc_chart::typeInfo(*chart, &type, &direction, &grouping), 1);
    EXPECT_EQ(type, c.hostType);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(grouping, c.groupingOut);
    EXPECT_EQ(doc_chart::legendPosition(chart), c.legendCode);
    EXPECT_EQ(doc_chart::title(*chart), "Sales");
    EXPECT_EQ(doc_chart::titleShown(*chart), 1);
    EXPECT_EQ(doc_chart::categoryAxisTitle(*chart), "Months");
    EXPECT_EQ(doc_chart::valueAxisTitle(*chart), "Units");
    EXPECT_EQ(doc_chart::seriesCount(*chart), 2);
    EXPECT_EQ(doc_chart::categoryCount(*chart), 3) << "the values of the last series";
    EXPECT_EQ(doc_chart::seriesName(*chart, 1), "South");
    EXPECT_EQ(doc_chart::seriesName(*chart, 2), "");
    EXPECT_EQ(doc_chart::seriesName(*chart, -1), "");
  }
  // No legend, no title: code 0 and nothing shown; no chart: -1.
  xlsChartModel* bare = load(space(plotArea(barChart("col", "clustered", series(0, {"1"})) + axes())));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(doc_chart::legendPosition(bare), 0);
  EXPECT_EQ(doc_chart::titleShown(*bare), 0);
  EXPECT_EQ(doc_chart::categoryAxisTitle(*bare), "");
  EXPECT_EQ(doc_chart::legendPosition(nullptr), -1);
  EXPECT_EQ(doc_chart::dataTableFlag(*bare), 0);
  // A model that was never built answers its neutral values.
  xlsChartModel empty;
  int32_t type = 0, grouping = 5;
  uint8_t direction = 0;
  EXPECT_EQ(doc_chart::typeInfo(empty, &type, &direction, &grouping), 1);
  EXPECT_EQ(grouping, 5);
  EXPECT_EQ(doc_chart::seriesCount(empty), 0);
  EXPECT_EQ(doc_chart::categoryCount(empty), 0);
  EXPECT_EQ(doc_chart::seriesName(empty, 0), "");
  EXPECT_EQ(doc_chart::categoryLabel(empty, 0), "");
  EXPECT_EQ(doc_chart::valueAxisTitle(empty), "");
  EXPECT_EQ(doc_chart::plotLineShown(empty), 0);
  EXPECT_EQ(doc_chart::applyNumberFormat(empty, 0, true, 2, 1), 0);
  uint8_t record[doc_chart::kAxesRecordSize] = {};
  EXPECT_EQ(doc_chart::applyAxesInfo(empty, record), 0);
  int32_t row = 0, col = 0;
  EXPECT_FALSE(doc_chart::dataCell(empty, 0, 0, &row, &col));
}

// Lines drawn or not: a series with no line, the plot area's border.
TEST_F(DocumentChartQueriesTest, SeriesAndPlotLines) {
  const std::string noLine = "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>";
  xlsChartModel* chart = load(space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "A", noLine) +
                                                                             series(1, {"3", "4"}, "B", "<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln></c:spPr>")) +
                                             axes() + "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>")));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(doc_chart::seriesLineShown(*chart, 0), 0);
  EXPECT_EQ(doc_chart::seriesLineShown(*chart, 1), 1);
  EXPECT_EQ(doc_chart::seriesLineShown(*chart, 5), 0);
  EXPECT_EQ(doc_chart::plotLineShown(*chart), 0);
}

// Every labelled series and point takes the format; a series without
// labels stays as it is; unless forced, a chart already so formatted at
// that position is left alone.
TEST_F(DocumentChartQueriesTest, LabelsTakeTheNumberFormat) {
  const std::string labels = "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>";
  xlsChartModel* chart = load(space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "A", labels) +
                                                                             series(1, {"3", "4"}, "B")) +
                                             axes())));
  ASSERT_NE(chart, nullptr);
  xlsChart* plot = chart->getPlot();
  ASSERT_TRUE(plot->getSeries(0)->dataLabel != nullptr);
  ASSERT_TRUE(plot->getSeries(1)->dataLabel == nullptr);
  EXPECT_EQ(doc_chart::applyNumberFormat(*chart, 0, false, 0, 2), 1);
  EXPECT_EQ(plot->getSeries(0)->dataLabel->formatCode, "0;[Red]-0");
  EXPECT_EQ(plot->getSeries(0)->dataLabel->linked, 0);
  EXPECT_TRUE(plot->getSeries(1)->dataLabel == nullptr);
  const int32_t at = plot->getSeries(0)->dataLabel->placement != 0 ? plot->getSeries(0)->dataLabel->placement
                                                                   : plot->getSeries(0)->dataLabel->getPlacement();
  EXPECT_EQ(doc_chart::applyNumberFormat(*chart, at, false, 0, 2), 0) << "already so";
  EXPECT_EQ(doc_chart::applyNumberFormat(*chart, at, true, 2, 1), 1);
  EXPECT_EQ(plot->getSeries(0)->dataLabel->formatCode, "0.00_);[Red](0.00)");
}

// A host axes record put back onto the chart: only the slots it marks
// present change; its flags show or hide the line, ticks, title,
// gridlines and labels, its codes turn the labels, its scale bits make the
// value axis logarithmic with a display unit and its label.
TEST_F(DocumentChartQueriesTest, AxesRecordIsAppliedToThePresentSlots) {
  xlsChartModel* chart = load(space(plotArea(barChart("col", "clustered", series(0, {"10", "200", "3000"})) + axes())));
  ASSERT_NE(chart, nullptr);
  xlsChartAxis* category = chart->getPlot()->getCategoryAxis();
  xlsChartAxis* value = chart->getPlot()->getValueAxis(0);
  ASSERT_NE(category, nullptr);
  ASSERT_NE(value, nullptr);
  ASSERT_NE(value->valueScale(), nullptr);
  const int16_t categoryRotation = category->labelRotation;
  uint8_t record[doc_chart::kAxesRecordSize] = {};
  for (int k = 0; k < 5; ++k) {
    const int32_t none = -1;
    std::memcpy(record + 16 + 4 * k, &none, 4);
  }
  record[2] = 0;  // columns: not swapped
  // Slot 1 (the value axis) only: no line, ticks kept, a title, no
  // gridlines, labels shown, code 3, logarithmic base 2 in thousands.
  record[5] = 1;
  record[10] = 2 | 4 | 16;
  const int32_t code = 3;
  std::memcpy(record + 20, &code, 4);
  record[37] = 1 | 2 | 4;
  const double base = 2.0;
  std::memcpy(record + 56, &base, 8);
  const int32_t thousands = 2;
  std::memcpy(record + 92, &thousands, 4);
  EXPECT_EQ(doc_chart::applyAxesInfo(*chart, record), 1);
  EXPECT_EQ(value->line.style, kChartNoLine);
  EXPECT_NE(value->majorTick.kind, 0);
  ASSERT_NE(value->getTitle(), nullptr);
  EXPECT_EQ(value->getTitle()->rotation, 90);
  EXPECT_FALSE(value->majorGridlines.visible);
  EXPECT_NE(value->tickLabelPos, 0);
  EXPECT_EQ(value->labelRotation, 135);
  EXPECT_TRUE(value->valueScale()->isLogarithmic());
  EXPECT_EQ(value->valueScale()->logBase, 2.0);
  EXPECT_EQ(value->valueScale()->displayUnit, 2);
  EXPECT_NE(value->getUnitsLabel(), nullptr);
  // The category axis was not marked present and stays.
  EXPECT_NE(category->line.style, kChartNoLine);
  EXPECT_EQ(category->labelRotation, categoryRotation);
  // Cleared bits take it all back; code -1 keeps the angle.
  record[10] = 1;
  record[37] = 1;
  const int32_t keep = -1;
  std::memcpy(record + 20, &keep, 4);
  EXPECT_EQ(doc_chart::applyAxesInfo(*chart, record), 1);
  EXPECT_NE(value->line.style, kChartNoLine);
  EXPECT_EQ(value->majorTick.kind, 0);
  EXPECT_EQ(value->getTitle(), nullptr);
  EXPECT_EQ(value->tickLabelPos, 0);
  EXPECT_EQ(value->labelRotation, 135);
  EXPECT_FALSE(value->valueScale()->isLogarithmic());
  EXPECT_EQ(value->valueScale()->logBase, 10.0);
  EXPECT_EQ(value->getUnitsLabel(), nullptr);
  EXPECT_EQ(doc_chart::applyAxesInfo(*chart, nullptr), 0);
}

// Category labels: the category axis' texts, or a scatter chart's x
// values; empty outside the categories.
TEST_F(DocumentChartQueriesTest, CategoryLabelsOfTheAxisOrTheXValues) {
  const std::string categories =
      "<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$3</c:f><c:strCache><c:ptCount val=\"2\"/>"
      "<c:pt idx=\"0\"><c:v>Jan</c:v></c:pt><c:pt idx=\"1\"><c:v>Feb</c:v></c:pt></c:strCache></c:strRef></c:cat>";
  xlsChartModel* chart = load(space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "A", categories)) + axes())));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(doc_chart::categoryLabel(*chart, 0), "Jan");
  EXPECT_EQ(doc_chart::categoryLabel(*chart, 1), "Feb");
  EXPECT_EQ(doc_chart::categoryLabel(*chart, 2), "");
  EXPECT_EQ(doc_chart::categoryLabel(*chart, -1), "");
  // Without category texts the categories are numbered.
  xlsChartModel* plain = load(space(plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + axes())));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(doc_chart::categoryLabel(*plain, 1), "2");
}

// The data sheet cell behind a value: down the series' value column, along
// its row for a range that runs along a row, or in the laid-out block
// without a range; and a cell's text as its format shows it.
TEST_F(DocumentChartQueriesTest, DataCellsBehindTheValuesAndTheirTexts) {
  const std::string rowSeries =
      "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:val><c:numRef><c:f>Sheet1!$C$5:$F$5</c:f><c:numCache>"
      "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt><c:pt idx=\"1\"><c:v>8</c:v></c:pt></c:numCache>"
      "</c:numRef></c:val></c:ser>";
  xlsChartModel* chart =
      load(space(plotArea(barChart("col", "clustered", series(0, {"1", "2", "3"}) + rowSeries) + axes())));
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(chart->getPlot()->getSeriesCount(), 2);
  int32_t row = -1, col = -1;
  EXPECT_TRUE(doc_chart::dataCell(*chart, 0, 2, &row, &col));
  EXPECT_EQ(row, 1 + 2);  // $B$2 is row 1, column 1
  EXPECT_EQ(col, 1);
  EXPECT_TRUE(doc_chart::dataCell(*chart, 1, 1, &row, &col));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 2 + 1);
  chart->getPlot()->getSeries(0)->valueRef.clear();
  EXPECT_FALSE(doc_chart::dataCell(*chart, 0, 2, &row, &col));
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 1);

  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  ASSERT_NE(sheet, nullptr);
  sheet->getOrCreateCell(3, 1)->setNumber(2.5);
  EXPECT_EQ(doc_chart::sheetCellText(sheet, 3, 1), "2.5");
  EXPECT_EQ(doc_chart::sheetCellText(sheet, 9, 9), "");
  EXPECT_EQ(doc_chart::sheetCellText(nullptr, 3, 1), "");
}

// The two area fills are read, swapped in and swapped back; the style
// undo keeps the style number, both area fills and every series' fill.
TEST_F(DocumentChartQueriesTest, AreaFillsSwapBackAndTheStyleUndoKeepsThem) {
  xlsChartModel* chart =
      load(space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}) + series(1, {"3", "4"})) + axes())));
  ASSERT_NE(chart, nullptr);
  doc_chart::AreaFormats before;
  doc_chart::getAreaFormats(*chart, &before);
  doc_chart::AreaFormats record = before;
  record.chartArea.pattern = 1;
  record.chartArea.fore = 12;
  record.chartArea.visible = 1;
  record.plotArea.visible = 0;
  record.plotArea.back = 7;
  record.plotArea.word1 = 33;
  record.plotArea.last = before.plotArea.last + 5;  // never applied
  const doc_chart::AreaFormats asked = record;
  doc_chart::swapAreaFormats(*chart, &record);
  doc_chart::AreaFormats now;
  doc_chart::getAreaFormats(*chart, &now);
  EXPECT_EQ(now.chartArea.fore, 12);
  EXPECT_EQ(now.plotArea.visible, 0);
  EXPECT_EQ(now.plotArea.back, 7);
  EXPECT_EQ(now.plotArea.word1, 33);
  EXPECT_EQ(now.plotArea.last, before.plotArea.last);
  EXPECT_EQ(chart->getPlot()->plotArea.fill.colorAuto, 0) << "a hidden fill loses its automatic flags";
  // The record now holds what the chart had; swapping it again restores it.
  EXPECT_EQ(record.chartArea.fore, before.chartArea.fore);
  EXPECT_EQ(record.plotArea.word1, before.plotArea.word1);
  doc_chart::swapAreaFormats(*chart, &record);
  doc_chart::getAreaFormats(*chart, &now);
  EXPECT_EQ(now.chartArea.fore, before.chartArea.fore);
  EXPECT_EQ(now.plotArea.back, before.plotArea.back);
  EXPECT_EQ(record.plotArea.back, asked.plotArea.back);

  chart->styleNumber = 26;
  chart->getPlot()->getSeries(1)->area.fill.foreColor = 19;
  doc_chart::StyleUndo undo;
  doc_chart::captureStyleUndo(*chart, &undo);
  EXPECT_EQ(undo.style, 26);
  ASSERT_EQ(undo.seriesFills.size(), 2u);
  EXPECT_EQ(undo.seriesFills[1].fore, 19);
  EXPECT_EQ(undo.areas.chartArea.fore, before.chartArea.fore);
}

}  // namespace
