// The host's chart commands on a sheet: insertion from a range (and the
// re-typing of the selected chart), the type requests with subtypes, the
// data-range pick with its one edit, and the information records read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "common/KrTestHeap.h"
#include "sheet/XlsxFixture.h"
#include "sheet/chart/ChartRequestFixture.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/chart/model/ChartAxisScale.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

using namespace chart_requests;

class ChartCommandsTest : public ChartRequestFixture {
 protected:
  int32_t insert(int32_t type, const xlsRange& range, int32_t seriesIn = 1, const std::string& title = "",
                 int32_t legend = 2) {
    xlsChartRequest request;
    const std::vector<uint8_t> record = insertRecord(type, range, seriesIn, title, legend);
    EXPECT_TRUE(SheetReadChartInsertRecord(record.data(), record.size(), &request));
    return SheetChartInsert(state, sheet, request, false);
  }
  int32_t insertAll(int32_t type, int32_t subtype, const xlsRange& range) {
    xlsChartRequest request;
    const std::vector<uint8_t> record = typeRecord(type, subtype, range);
    EXPECT_TRUE(SheetReadChartTypeRecord(record.data(), record.size(), &request));
    return SheetChartInsert(state, sheet, request, true);
  }
  int32_t charts() const { return sheet->getObjects()->count(); }
  xlsChartFrame* chart(int32_t i = 0) const { return static_cast<xlsChartFrame*>(sheet->getObjects()->at(i)); }
  xlsChartModel* model(int32_t i = 0) const { return SheetChartDrawingOfFrame(chart(i))->model(); }
};

TEST_F(ChartCommandsTest, InsertFromACellChartsTheTableAroundItAndReadsBack) {
  ASSERT_EQ(insert(3, xlsRange(3, 2, 3, 2), 1, "Weather", 4), 1);
  ASSERT_EQ(charts(), 1);
  EXPECT_TRUE(chart()->sourceRange.equals(xlsRange(1, 1, 5, 3)));
  EXPECT_EQ(model()->getChartType(), xlsChartModel::kLine);
  EXPECT_EQ(model()->getPlot()->getSeriesCount(), 2);
  // The new chart is selected and its insertion recorded.
  EXPECT_EQ(state.singleSelectedChart(), chart());
  ASSERT_EQ(state.edits().size(), 1u);
  EXPECT_EQ(state.edits()[0].action, kSheetChartNewAction);
  EXPECT_EQ(state.edits()[0].flags, kSheetChartNewFlags);

  std::vector<uint8_t> info(kSheetChartInfoRecordSize, 0xEE);
  std::fill(info.begin(), info.end(), 0);
  ASSERT_EQ(SheetChartGetInfo(state, info.data(), info.size()), 1);
  EXPECT_EQ(get16(info, 2), 3);
  EXPECT_EQ(get32(info, 4), 1);
  EXPECT_EQ(get32(info, 8), 1);
  EXPECT_EQ(get32(info, 12), 5);
  EXPECT_EQ(get32(info, 16), 3);
  EXPECT_EQ(get16(info, 36), 1);
  EXPECT_EQ(getText(info, 38), "Weather");
  EXPECT_EQ(get16(info, 320), 4);
  // Titles reach the host as their first 31 UTF-16 units, whole
  // characters (a character beyond the basic plane counts two); the type
  // record's field the same.
  {
    std::string hangul, clefs;
    for (int i = 0; i < 40; ++i) hangul += "\xea\xb0\x80";  // U+AC00
    for (int i = 0; i < 20; ++i) clefs += "\xf0\x9d\x84\x9e";  // U+1D11E
    const struct {
      const char* what;
      std::string title, shown;
    } kTitles[] = {
        {"40 letters", std::string(40, 'a'), std::string(31, 'a')},
        {"31 letters", std::string(31, 'b'), std::string(31, 'b')},
        {"40 syllables", hangul, hangul.substr(0, 31 * 3)},
        {"20 pairs", clefs, clefs.substr(0, 15 * 4)},
    };
    const std::string kept = model()->getTitle()->getText();
    for (const auto& c : kTitles) {
      SCOPED_TRACE(c.what);
      model()->getTitle()->setText(c.title);
      std::fill(info.begin(), info.end(), 0);
      ASSERT_EQ(SheetChartGetInfo(state, info.data(), info.size()), 1);
      EXPECT_EQ(getText(info, 38), c.shown);
      std::vector<uint8_t> type(kSheetChartTypeRecordSize, 0);
      ASSERT_EQ(SheetChartGetTypeInfo(state, type.data(), type.size()), 1);
      EXPECT_EQ(getText(type, 42), c.shown);
    }
    model()->getTitle()->setText(kept);
  }

  // With the chart selected the same call re-types it: no second chart,
  // the change recorded before it is made.
  ASSERT_EQ(insert(5, xlsRange(0, 0, 0, 0), 1, "Wet"), 1);
  EXPECT_EQ(charts(), 1);
  EXPECT_EQ(model()->getChartType(), xlsChartModel::kArea);
  EXPECT_EQ(model()->getTitle()->getText(), "Wet");
  ASSERT_EQ(state.edits().size(), 2u);
  EXPECT_EQ(state.edits()[1].action, kSheetChartChangeAction);
  // A re-typed chart keeps what was set on it: its data labels stay.
  model()->getPlot()->getSeries(0)->getOrCreateLabel()->flags = xlsChartDataLabel::kValue;
  ASSERT_EQ(insert(0, xlsRange(0, 0, 0, 0), 1, "Wet"), 1);
  EXPECT_EQ(model()->getChartType(), xlsChartModel::kColumn);
  ASSERT_NE(model()->getPlot()->getSeries(0)->dataLabel, nullptr);
  EXPECT_EQ(model()->getPlot()->getSeries(0)->dataLabel->flags, xlsChartDataLabel::kValue);
  ASSERT_EQ(insert(5, xlsRange(0, 0, 0, 0), 1, "Wet"), 1);
  // Series along rows now: four series of two points.
  ASSERT_EQ(insert(5, xlsRange(0, 0, 0, 0), 0), 1);
  EXPECT_EQ(model()->getPlot()->getSeriesCount(), 4);
  // Two selected objects are no single chart: the queries refuse.
  xlsChartFrame* first = chart();
  state.clearSelection();
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 2)), 1);
  state.selectObject(sheet, first);
  EXPECT_EQ(state.selectedCount(), 2);
  EXPECT_EQ(SheetChartGetInfo(state, info.data(), info.size()), 0);
  EXPECT_EQ(SheetChartIsActive(state), 0);
}

TEST_F(ChartCommandsTest, RefusedInsertionsLeaveNoChart) {
  struct Case {
    const char* what;
    int32_t type;
    xlsRange range;
    bool protect;
    int32_t answer;
  } cases[] = {
      {"the whole sheet", 0, xlsRange::wholeSheet(), false, 0},
      {"a host type the table does not know", 12, xlsRange(1, 1, 5, 3), false, 0},
      {"empty cells", 0, xlsRange(20, 20, 24, 24), false, 0},
      {"a protected sheet", 0, xlsRange(1, 1, 5, 3), true, -5},
      {"a surface of one series", 8, xlsRange(1, 1, 5, 2), false, -1},
  };
  for (const Case& c : cases) {
    sheet->setProtected(c.protect);
    EXPECT_EQ(insert(c.type, c.range), c.answer) << c.what;
    EXPECT_EQ(charts(), 0) << c.what;
    EXPECT_TRUE(state.edits().empty()) << c.what;
    sheet->setProtected(false);
  }
  // A surface of two series is made.
  EXPECT_EQ(insert(8, xlsRange(1, 1, 5, 3)), 1);
  EXPECT_EQ(model()->getPlot()->is3D, 1);
  // A selected chart of one series is not made a surface: it stays flat
  // columns.
  state.clearSelection();
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 2)), 1);
  EXPECT_EQ(insert(8, xlsRange(0, 0, 0, 0)), -1);
  EXPECT_EQ(model(1)->getChartType(), xlsChartModel::kColumn);
  EXPECT_EQ(model(1)->getPlot()->is3D, 0);
}

TEST_F(ChartCommandsTest, TypeRequestsSetOptionsAndReadBackTheirSubtype) {
  struct Case {
    int32_t type, subtype;
    int16_t kind;
    uint8_t is3D, stacked, percent;
    int32_t readType, readSubtype;
  } cases[] = {
      {0, 1, xlsChartModel::kColumn, 0, 0, 0, 0, 1},
      {0, 5, xlsChartModel::kColumn, 1, 1, 0, 0, 5},
      {0, 21, xlsChartModel::kColumn, 1, 0, 0, 0, 19},  // beyond 19: stored as 19 (pyramids)
      {1, 3, xlsChartModel::kBar, 0, 1, 1, 1, 3},
      {3, 2, xlsChartModel::kLine, 0, 1, 0, 3, 2},
      {5, 4, xlsChartModel::kArea, 1, 0, 0, 5, 4},
      {2, 2, xlsChartModel::kPie, 1, 0, 0, 2, 2},
  };
  for (const Case& c : cases) {
    state.clearSelection();
    ASSERT_EQ(insertAll(c.type, c.subtype, xlsRange(1, 1, 5, 3)), 1) << c.type << "/" << c.subtype;
    xlsChartModel* m = model(charts() - 1);
    EXPECT_EQ(m->getChartType(), c.kind) << c.type << "/" << c.subtype;
    EXPECT_EQ(m->getPlot()->is3D, c.is3D) << c.type << "/" << c.subtype;
    EXPECT_EQ(m->getPlot()->stacked, c.stacked) << c.type << "/" << c.subtype;
    EXPECT_EQ(m->getPlot()->percent, c.percent) << c.type << "/" << c.subtype;
    std::vector<uint8_t> info(kSheetChartTypeRecordSize, 0);
    ASSERT_EQ(SheetChartGetTypeInfo(state, info.data(), info.size()), 1);
    EXPECT_EQ(get16(info, 2), c.readType) << c.type << "/" << c.subtype;
    EXPECT_EQ(get16(info, 4), c.readSubtype) << c.type << "/" << c.subtype;
  }
  EXPECT_EQ(insertAll(10, 1, xlsRange(1, 1, 5, 3)), 0);
}

// Subtypes also choose the series' lines and markers, explosions and the
// scatter, radar, surface and bubble styles.
TEST_F(ChartCommandsTest, TypeRequestsSetTheirSubtypesLinesMarkersAndStyles) {
  struct Case {
    int32_t type, subtype;
    int16_t scatterStyle, radarStyle;
    uint8_t smooth;
    bool markers, lines;
    int32_t explosion;
    uint8_t wireframe, bubble3D;
  } cases[] = {
      {3, 1, 3, 1, 0, false, true, 0, 0, 0},   // lines without markers
      {3, 4, 3, 1, 0, true, true, 0, 0, 0},    // lines with markers
      {4, 1, 3, 1, 0, true, false, 0, 0, 0},   // markers only
      {4, 2, 5, 1, 1, true, true, 0, 0, 0},    // smooth lines and markers
      {4, 3, 4, 1, 1, false, true, 0, 0, 0},   // smooth lines
      {4, 5, 1, 1, 0, false, true, 0, 0, 0},   // straight lines
      {7, 1, 3, 0, 0, false, true, 0, 0, 0},   // radar
      {7, 3, 3, 4, 0, true, true, 0, 0, 0},    // filled radar
      {2, 4, 3, 1, 0, true, true, 25, 0, 0},   // exploded pie
      {6, 2, 3, 1, 0, true, true, 25, 0, 0},   // exploded doughnut
      {8, 4, 3, 1, 0, true, true, 0, 1, 0},    // wireframe surface from above
      {9, 2, 3, 1, 0, true, true, 0, 0, 1},    // 3-D bubbles
  };
  for (const Case& c : cases) {
    state.clearSelection();
    ASSERT_EQ(insertAll(c.type, c.subtype, xlsRange(1, 1, 5, 3)), 1) << c.type << "/" << c.subtype;
    const xlsChart* plot = model(charts() - 1)->getPlot();
    const std::string at = std::to_string(c.type) + "/" + std::to_string(c.subtype);
    EXPECT_EQ(plot->types.scatterStyle, c.scatterStyle) << at;
    EXPECT_EQ(plot->types.radarStyle, c.radarStyle) << at;
    EXPECT_EQ(plot->types.wireframe, c.wireframe) << at;
    ASSERT_GT(plot->getSeriesCount(), 0) << at;
    for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
      const xlsChartSeries* s = plot->getSeries(i);
      EXPECT_EQ(s->options.smooth, c.smooth) << at;
      EXPECT_EQ(s->marker.markerType != xlsChartMarker::kNone, c.markers) << at;
      EXPECT_EQ(s->area.line.style != kChartNoLine, c.lines) << at;
      EXPECT_EQ(s->explosion, c.explosion) << at;
      EXPECT_EQ(s->options.bubble3D, c.bubble3D) << at;
    }
    // The chart reads back as the type and subtype that made it.
    std::vector<uint8_t> info(kSheetChartTypeRecordSize, 0);
    ASSERT_EQ(SheetChartGetTypeInfo(state, info.data(), info.size()), 1) << at;
    EXPECT_EQ(get16(info, 2), c.type) << at;
    EXPECT_EQ(get16(info, 4), c.subtype) << at;
    if (c.type == 8 && c.subtype == 4) {
      EXPECT_EQ(plot->types.rotX, 90);
      EXPECT_EQ(plot->types.rotY, 0);
      EXPECT_EQ(plot->types.perspective, 0);
    }
  }
}

// An inserted chart has a solid chart-area border in the automatic line
// colour and its upright axis's title turned; the single-chart request
// gives the value axis solid gridlines, the type request hides a new
// chart's value axis line and colours a pie by point.
TEST_F(ChartCommandsTest, RequestedChartsTakeTheirBorderGridlinesAndTurnedTitle) {
  for (const int32_t type : {0, 1}) {  // columns, bars
    state.clearSelection();
    std::vector<uint8_t> record = insertRecord(type, xlsRange(1, 1, 5, 3), 1, "T", 2);
    putText(record, 132, "X");
    putText(record, 226, "Y");
    xlsChartRequest request;
    ASSERT_TRUE(SheetReadChartInsertRecord(record.data(), record.size(), &request));
    ASSERT_EQ(SheetChartInsert(state, sheet, request, false), 1) << type;
    xlsChartModel* m = model(charts() - 1);
    const xlsLineFormat& border = m->getChartAreaText()->area.line;
    EXPECT_EQ(border.style, 1) << type;
    EXPECT_EQ(border.color, 23) << type;
    xlsChart* plot = m->getPlot();
    xlsChartAxis* category = plot->getCategoryAxis();
    xlsChartAxis* value = plot->getValueAxis(0);
    ASSERT_NE(category->getTitle(), nullptr) << type;
    ASSERT_NE(value->getTitle(), nullptr) << type;
    // Columns stand the value axis upright, bars the category axis.
    EXPECT_EQ(value->getTitle()->rotation, type == 0 ? 90 : 0) << type;
    EXPECT_EQ(category->getTitle()->rotation, type == 0 ? 0 : 90) << type;
    EXPECT_TRUE(value->majorGridlines.visible) << type;
    EXPECT_EQ(value->majorGridlines.line.style, 1) << type;
    EXPECT_EQ(value->majorGridlines.line.color, 23) << type;
  }
  state.clearSelection();
  ASSERT_EQ(insertAll(0, 1, xlsRange(1, 1, 5, 3)), 1);
  EXPECT_EQ(model(charts() - 1)->getPlot()->getValueAxis(0)->line.style, kChartNoLine);
  EXPECT_EQ(model(charts() - 1)->getChartAreaText()->area.line.weight, 0);
  state.clearSelection();
  ASSERT_EQ(insertAll(2, 1, xlsRange(1, 1, 5, 3)), 1);
  EXPECT_EQ(model(charts() - 1)->getPlot()->varyColors, 1);
}

TEST_F(ChartCommandsTest, DataRangePickRecordsOneEditAndCancelPutsTheChartBack) {
  EXPECT_EQ(SheetChartChangeDataRange(state, 0), 0);  // nothing selected
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3)), 1);
  const size_t before = state.edits().size();
  state.modified = 0;
  EXPECT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 2)), 0);  // no pick yet
  ASSERT_EQ(SheetChartChangeDataRange(state, 0), 17);
  EXPECT_EQ(SheetChartIsActive(state), 1);
  // The chart's own range changes nothing; a new one records one edit.
  EXPECT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 3)), 0);
  EXPECT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 2)), 1);
  EXPECT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 3, 2)), 1);
  EXPECT_EQ(state.edits().size(), before + 1);
  EXPECT_EQ(model()->getPlot()->getSeriesCount(), 1);
  EXPECT_EQ(SheetChartApplyPickedRange(state, xlsRange::wholeSheet()), 0);
  // Cancel: the range of before, the edit and the modified flag gone.
  ASSERT_EQ(SheetChartChangeDataRange(state, 1), 17);
  EXPECT_TRUE(chart()->sourceRange.equals(xlsRange(1, 1, 5, 3)));
  EXPECT_EQ(model()->getPlot()->getSeriesCount(), 2);
  EXPECT_EQ(state.edits().size(), before);
  EXPECT_EQ(state.modified, 0);
  // A second pick ended keeps its range and its one edit.
  state.clearSelection();
  ASSERT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 2)), 1);
  EXPECT_EQ(SheetChartIsActive(state), 1);
  EXPECT_EQ(SheetChartEndDataRange(state), 1);
  EXPECT_EQ(SheetChartIsActive(state), 0);
  EXPECT_EQ(state.edits().size(), before + 1);
  EXPECT_TRUE(chart()->sourceRange.equals(xlsRange(1, 1, 5, 2)));
  EXPECT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 3)), 0);
  // A chart taken off the sheet is no longer the one being picked.
  state.selectObject(sheet, chart());
  ASSERT_EQ(SheetChartChangeDataRange(state, 0), 17);
  sheet->getObjects()->removeAt(0);
  EXPECT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 3)), 0);
  EXPECT_EQ(SheetChartIsActive(state), 0);
}

TEST_F(ChartCommandsTest, RecordsAreReadByOffsetAndBadOnesRefused) {
  std::vector<uint8_t> r = insertRecord(7, xlsRange(2, 3, 4, 5), 0, "", 5);
  // A title filling its field is cut at 93 bytes; a KS X 1001 title ("\xc7\xd1" is one
  // Hangul syllable) is not taken as UTF-8.
  putText(r, 38, std::string(94, 'x'));
  putText(r, 132, "\xc7\xd1");
  xlsChartRequest request;
  ASSERT_TRUE(SheetReadChartInsertRecord(r.data(), r.size(), &request));
  EXPECT_EQ(request.kind, 7);
  EXPECT_TRUE(request.dataRange.equals(xlsRange(2, 3, 4, 5)));
  EXPECT_EQ(request.seriesIn, 0);
  EXPECT_EQ(request.legend, 5);
  EXPECT_EQ(request.title, std::string(93, 'x'));
  // Through the code-page converter when the engine has one: never as
  // bytes that are not UTF-8.
  EXPECT_TRUE(request.xAxisTitle.empty() || request.xAxisTitle == "\xed\x95\x9c") << request.xAxisTitle;
  EXPECT_FALSE(SheetReadChartInsertRecord(r.data(), r.size() - 1, &request));
  EXPECT_FALSE(SheetReadChartTypeRecord(r.data(), kSheetChartTypeRecordSize - 1, &request));
  EXPECT_FALSE(SheetReadChartInsertRecord(nullptr, r.size(), &request));
}

TEST_F(ChartCommandsTest, EventBodiesWorkOnTheOpenWorkbook) {
  std::vector<uint8_t> record = insertRecord(0, xlsRange(0, 0, 2, 1), 1, "Sales", 2);
  std::vector<uint8_t> info(kSheetChartInfoRecordSize, 0);
  // Without a workbook every body answers 0.
  CloseSheetFrame();
  EXPECT_EQ(SheetInsertChartEvent(record.data(), record.size()), 0);
  EXPECT_EQ(SheetGetChartInfo(info.data(), info.size()), 0);
  EXPECT_EQ(SheetChartDataRangeEvent(0), 0);
  EXPECT_EQ(SheetDeleteDataRangeChartObject(), 0);

  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>m</t></is></c><c r=\"B1\" "
              "t=\"inlineStr\"><is><t>Sales</t></is></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is>"
              "<t>jan</t></is></c><c r=\"B2\"><v>4</v></c></row><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is>"
              "<t>feb</t></is></c><c r=\"B3\"><v>6</v></c></row></sheetData>"};
  const std::string path = "/tmp/chart-commands-" + std::to_string(getpid()) + ".xlsx";
  const std::string bytes = f.build();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  SheetPageRequest page;
  KrGetContext()->m_status.nStatus = 1;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &page), 1);
  std::remove(path.c_str());
  KrGetContext()->m_nCurScreenWidth = 800;
  KrGetContext()->m_nCurScreenHeight = 700;
  {
    // The screen's cells laid out, headings before them.
    GetSheetFrame()->setHeadingMode(1);
    xlsHostView view;
    view.page = 1;
    view.dpiX = view.dpiY = 96;
    view.zoom = 10000;
    ASSERT_EQ(GetSheetFrame()->layoutForView(view), 1);
  }
  ASSERT_EQ(SheetInsertChartEvent(record.data(), record.size()), 1);
  xlsSheet* current = GetSheetFrame()->getCurrentSheet();
  ASSERT_EQ(current->getObjects()->count(), 1);
  {
    // The new chart stands in the middle of the screen: 600 by 450 pixels
    // from (100, 125), moved by half the headings before the cells.
    xlsPainter* painter = GetSheetFrame()->screenPainter();
    const int32_t dx = painter->layoutOf(false)->getStartPx() / 2, dy = painter->layoutOf(true)->getStartPx() / 2;
    KrRect at;
    ASSERT_TRUE(painter->getAnchorRect(current->getObjects()->at(0)->anchor, &at, false, false, false));
    EXPECT_GT(dx, 0);
    EXPECT_NEAR(at.left, 100 + dx, 2);
    EXPECT_NEAR(at.top, 125 + dy, 2);
    EXPECT_NEAR(at.right, 700 + dx, 2);
    EXPECT_NEAR(at.bottom, 575 + dy, 2);
  }
  ASSERT_EQ(SheetGetChartInfo(info.data(), info.size()), 1);
  EXPECT_EQ(getText(info, 38), "Sales");
  EXPECT_EQ(get32(info, 12), 2);
  std::vector<uint8_t> type(kSheetChartTypeRecordSize, 0);
  ASSERT_EQ(SheetGetChartTypeInfo(type.data(), type.size()), 1);
  EXPECT_EQ(get16(type, 4), 1);  // flat clustered columns
  EXPECT_EQ(GetSheetFrame()->charts().request.newSubtype, 1);
  // The insert-all event re-types the selected chart.
  std::vector<uint8_t> all = typeRecord(3, 2, xlsRange(0, 0, 2, 1));
  ASSERT_EQ(SheetInsertAllChartEvent(all.data(), all.size()), 1);
  EXPECT_EQ(current->getObjects()->count(), 1);
  ASSERT_EQ(SheetGetChartTypeInfo(type.data(), type.size()), 1);
  EXPECT_EQ(get16(type, 2), 3);
  EXPECT_EQ(get16(type, 4), 2);
  // The pick starts with the chart's cells selected in the document
  // window; a cancel selects the cells of before the pick again.
  auto selected = [] {
    std::unique_ptr<xlsRange> r = GetSheetFrame()->getDocWindow()->getSelectedRange(0);
    return r != nullptr ? *r : xlsRange(-1, -1, -1, -1);
  };
  ASSERT_NE(GetSheetFrame()->getDocWindow(), nullptr);
  GetSheetFrame()->getDocWindow()->selectRange(5, 5, 5, 5);
  EXPECT_EQ(SheetChartDataRangeEvent(0), 17);
  EXPECT_TRUE(selected().equals(xlsRange(0, 0, 2, 1)));
  ASSERT_EQ(SheetChartApplyPickedRange(GetSheetFrame()->charts(), xlsRange(0, 0, 1, 1)), 1);
  GetSheetFrame()->getDocWindow()->selectRange(0, 0, 1, 1);
  EXPECT_EQ(SheetChartDataRangeEvent(1), 17);
  EXPECT_TRUE(selected().equals(xlsRange(0, 0, 2, 1)));
  {
    // While the pick runs, a drag over the cells A2:B3 makes them the
    // chart's range.
    xlsPainter* painter = GetSheetFrame()->screenPainter();
    KrRect from, to;
    painter->getRangeRect(1, 0, 1, 0, &from, true, true);
    painter->getRangeRect(2, 1, 2, 1, &to, true, true);
    const int32_t x1 = (from.left + from.right) / 2, y1 = (from.top + from.bottom) / 2;
    const int32_t x2 = (to.left + to.right) / 2, y2 = (to.top + to.bottom) / 2;
    GetSheetFrame()->handlePointer(x1, y1, 513, 0, 1, 0, 0);
    GetSheetFrame()->handlePointer((x1 + x2) / 2, (y1 + y2) / 2, 512, 0, 1, 0, 0);
    GetSheetFrame()->handlePointer(x2, y2, 512, 0, 1, 0, 0);
    GetSheetFrame()->handlePointer(x2, y2, 514, 0, 1, 0, 0);
    EXPECT_TRUE(selected().equals(xlsRange(1, 0, 2, 1)));
    EXPECT_TRUE(static_cast<xlsChartFrame*>(current->getObjects()->at(0))->sourceRange.equals(xlsRange(1, 0, 2, 1)));
  }
  EXPECT_EQ(SheetDeleteDataRangeChartObject(), 1);
  {
    // A chart placed on a selection of two blocks charts both, one after
    // the other, and a copy of it too.
    xlsSheetView* view = GetSheetFrame()->getSheetView();
    ASSERT_NE(view, nullptr);
    xlsSelection* selection = view->getSelection();
    selection->setSingleRange(xlsRange(0, 0, 2, 1));
    selection->addRange(0, 1, 2, 1);
    xlsChartFrame placed(current);
    placed.startPlacement(view, 10, 10);
    ASSERT_EQ(placed.moreRanges.size(), 1u);
    ASSERT_NE(SheetChartDrawingOfFrame(&placed), nullptr);
    EXPECT_EQ(SheetChartDrawingOfFrame(&placed)->model()->getPlot()->getSeriesCount(), 2);
    xlsChartFrame copy(current);
    placed.releaseDrawing();
    copy.copyFrom(&placed, nullptr);
    ASSERT_NE(SheetChartDrawingOfFrame(&copy), nullptr);
    EXPECT_EQ(SheetChartDrawingOfFrame(&copy)->model()->getPlot()->getSeriesCount(), 2);
  }
  {
    // A protected sheet among the grouped tabs refuses a chart and a pick.
    xlsBook* book = GetSheetFrame()->getBook();
    xlsSheet* second = book->addSheet(1);
    ASSERT_NE(second, nullptr);
    second->setName(KrString("Second"));
    second->setProtected(true);
    xlsBookWindow* tabs = GetSheetFrame()->getSheetView()->getBookWindow();
    tabs->setSelected(0, true);
    tabs->setSelected(1, true);
    EXPECT_EQ(SheetInsertChartEvent(record.data(), record.size()), -5);
    EXPECT_EQ(SheetChartDataRangeEvent(0), -5);
    EXPECT_EQ(current->getObjects()->count(), 1);
    tabs->setSelected(1, false);
    second->setProtected(false);
  }
  // Closing the workbook forgets the selection and the edits.
  CloseSheetFrame();
  EXPECT_EQ(SheetGetChartInfo(info.data(), info.size()), 0);
}

TEST_F(ChartCommandsTest, FontQueryNamesTheChartAreaAndTitleFaces) {
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3), 1, "Weather"), 1);
  char names[6][kSheetChartFontNameSize];
  std::memset(names, 'x', sizeof names);
  SheetChartFontRecord record;
  for (int i = 0; i < 6; ++i) record.names[i] = names[i];
  record.ratio = 0;
  xlsChartModel* chart = model();
  chart->getChartAreaText()->faceName = "DejaVu Sans";
  chart->getChartAreaText()->heightTwips = 300;
  // A multi-byte face is cut before a character that does not fit.
  chart->getTitle()->faceName = std::string(30, 'T') + "\xC3\xA9";
  ASSERT_EQ(SheetChartGetFontInfo(state, &record), 1);
  EXPECT_STREQ(names[4], "DejaVu Sans");
  EXPECT_STREQ(names[3], std::string(30, 'T').c_str());
  for (int i : {0, 1, 2, 5}) EXPECT_STREQ(names[i], "") << i;
  EXPECT_FLOAT_EQ(record.ratio, 1.5f);
  // Without a title text its buffer stays empty; a title without a face
  // of its own names the chart area's.
  chart->getTitle()->faceName.clear();
  ASSERT_EQ(SheetChartGetFontInfo(state, &record), 1);
  EXPECT_STREQ(names[3], "DejaVu Sans");
  chart->getTitle()->setText("");
  ASSERT_EQ(SheetChartGetFontInfo(state, &record), 1);
  EXPECT_STREQ(names[3], "");
  // Null buffers are passed over; no selection answers 0.
  record.names[4] = nullptr;
  EXPECT_EQ(SheetChartGetFontInfo(state, &record), 1);
  EXPECT_EQ(SheetChartGetFontInfo(state, nullptr), 0);
  state.clearSelection();
  EXPECT_EQ(SheetChartGetFontInfo(state, &record), 0);
}

TEST_F(ChartCommandsTest, FontSetterGivesTheFaceToTheAreaAndTitleAndTheRestFollow) {
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3), 1, "Weather"), 1);
  xlsChartModel* chart = model();
  chart->legend().faceName = "Old";
  chart->legend().fontIndex = 3;
  xlsChartAxis* category = chart->getPlot()->getCategoryAxis();
  ASSERT_NE(category, nullptr);
  category->faceName = "Old";
  category->fontHeightTwips = 500;
  category->colorIndex = 10;
  struct Case {
    const char* name;  // the dialog's 32 bytes
    float ratio;
    const char* face;
    int32_t areaTwips, titleTwips;
  };
  const Case cases[] = {
      {"Courier New", 1.0f, "Courier New", 200, 360},
      {"\xEA\xB5\xB4\xEB\xA6\xBC", 1.5f, "\xEA\xB5\xB4\xEB\xA6\xBC", 300, 540},  // UTF-8 passes
      {"Arial", 1000.0f, "Arial", 8180, 8180},                                    // sizes stay bounded
      {"Arial", -2.0f, "Arial", 20, 20},
  };
  for (const Case& c : cases) {
    char name[32] = {};
    std::strncpy(name, c.name, sizeof name - 1);
    ASSERT_EQ(SheetChartSetFont(state, name, sizeof name, c.ratio), 1) << c.face;
    EXPECT_EQ(chart->getChartAreaText()->faceName, c.face);
    EXPECT_EQ(chart->getChartAreaText()->heightTwips, c.areaTwips) << c.face;
    EXPECT_EQ(chart->getTitle()->faceName, c.face);
    EXPECT_EQ(chart->getTitle()->heightTwips, c.titleTwips) << c.face;
  }
  // Text that is not UTF-8 goes through the platform's code page 949
  // converter: the face is what it gives (nothing without one), never the
  // raw bytes.
  char korean[32] = "\xB1\xBC\xB8\xB2";
  ASSERT_EQ(SheetChartSetFont(state, korean, sizeof korean, 1.0f), 1);
  const std::string& converted = chart->getChartAreaText()->faceName;
  EXPECT_TRUE(converted.empty() || converted == "\xEA\xB5\xB4\xEB\xA6\xBC") << converted;
  EXPECT_EQ(chart->getChartAreaText()->heightTwips, 200);
  // The legend and axes follow the chart area again; their colours stay.
  EXPECT_EQ(chart->legend().faceName, "");
  EXPECT_EQ(chart->legend().fontIndex, -1);
  EXPECT_EQ(category->faceName, "");
  EXPECT_EQ(category->fontHeightTwips, 0);
  EXPECT_EQ(category->colorIndex, 10);
  // A 32-byte name without a terminator reads its 32 bytes.
  char full[32];
  std::memset(full, 'A', sizeof full);
  ASSERT_EQ(SheetChartSetFont(state, full, sizeof full, 1.0f), 1);
  EXPECT_EQ(chart->getChartAreaText()->faceName, std::string(32, 'A'));
  EXPECT_EQ(SheetChartSetFont(state, nullptr, 0, 1.0f), 0);
  state.clearSelection();
  EXPECT_EQ(SheetChartSetFont(state, "Arial", 6, 1.0f), 1);  // answers 1 even without a chart
}

TEST_F(ChartCommandsTest, TitleBordersTableAndStyleOptionsGoBothWays) {
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3), 1, "Weather"), 1);
  std::vector<uint8_t> title(kSheetChartTitleRecordSize, 0);
  ASSERT_EQ(SheetChartGetTitleInfo(state, title.data(), title.size()), 1);
  EXPECT_EQ(title[6], 1);
  // Title off, plot border on, chart border off.
  title[6] = 0, title[7] = 1, title[9] = 0;
  EXPECT_EQ(SheetChartSetTitleInfo(state, title.data(), title.size()), 1);
  EXPECT_EQ(model()->getTitle()->getText(), "");
  EXPECT_EQ(model()->getPlot()->plotArea.line.style, 1);
  EXPECT_EQ(model()->getChartAreaText()->area.line.style, 255);
  std::vector<uint8_t> again(kSheetChartTitleRecordSize, 0);
  ASSERT_EQ(SheetChartGetTitleInfo(state, again.data(), again.size()), 1);
  EXPECT_EQ(again[6], 0);
  EXPECT_EQ(again[7], 1);
  EXPECT_EQ(again[9], 0);
  // The same request changes nothing; switched on the title shows the default text.
  EXPECT_EQ(SheetChartSetTitleInfo(state, again.data(), again.size()), 0);
  again[6] = 1;
  EXPECT_EQ(SheetChartSetTitleInfo(state, again.data(), again.size()), 1);
  EXPECT_EQ(model()->getTitle()->getText(), "Chart Title");

  // The data table's byte: shown with its outline and keys.
  std::vector<uint8_t> table(kSheetChartDataTableRecordSize, 0);
  EXPECT_EQ(SheetChartSetDataTable(state, 1 | 8 | 16), 1);
  ASSERT_EQ(SheetChartGetDataTableInfo(state, table.data(), table.size()), 1);
  EXPECT_EQ(table[2], 1 | 8 | 16);
  EXPECT_EQ(model()->getPlot()->types.dataTable, 1);
  EXPECT_EQ(model()->getPlot()->types.tableVertical, 0);

  // Style options: white outlines and a dark background are read back.
  std::vector<uint8_t> style(kSheetChartStyleRecordSize, 0);
  ASSERT_EQ(SheetChartGetStyleInfo(state, style.data(), style.size()), 1);
  EXPECT_EQ(get16(style, 4) & 5, 0);
  EXPECT_EQ(SheetChartSetStyleOptions(state, 5), 1);
  ASSERT_EQ(SheetChartGetStyleInfo(state, style.data(), style.size()), 1);
  EXPECT_EQ(get16(style, 4) & 5, 5);
  EXPECT_EQ(SheetChartSetStyleOptions(state, 0), 1);
  ASSERT_EQ(SheetChartGetStyleInfo(state, style.data(), style.size()), 1);
  EXPECT_EQ(get16(style, 4) & 5, 0);

  // A protected sheet refuses every setter before anything changes.
  sheet->setProtected(true);
  const size_t edits = state.edits().size();
  EXPECT_EQ(SheetChartSetTitleInfo(state, title.data(), title.size()), -5);
  EXPECT_EQ(SheetChartSetDataTable(state, 0), -5);
  EXPECT_EQ(SheetChartSetStyleOptions(state, 1), -5);
  EXPECT_EQ(state.edits().size(), edits);
  sheet->setProtected(false);
  // Without a selected chart the queries and setters answer 0.
  state.clearSelection();
  EXPECT_EQ(SheetChartGetTitleInfo(state, title.data(), title.size()), 0);
  EXPECT_EQ(SheetChartSetDataTable(state, 1), 0);
}

TEST_F(ChartCommandsTest, DataLabelsTakeTheirNumberFormatAndPosition) {
  struct Format {
    const char* code;
    int32_t decimals, negative;
  } formats[] = {
      {"0.00_);[Red](0.00)", 2, 1}, {"0.000;[Red]-0.000", 3, 2}, {"0", 0, 2}, {"#,##0.#", 1, 2},
  };
  for (const Format& f : formats) {
    int32_t decimals = -1, negative = -1;
    SheetChartLabelFormatStyle(f.code, &decimals, &negative);
    EXPECT_EQ(decimals, f.decimals) << f.code;
    EXPECT_EQ(negative, f.negative) << f.code;
  }
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3)), 1);
  xlsChart* plot = model()->getPlot();
  // Labels on the first series and on one point of the second.
  plot->getSeries(0)->getOrCreateLabel()->flags = xlsChartDataLabel::kValue;
  plot->getSeries(1)->getOrCreateLabel()->flags = xlsChartDataLabel::kValue;
  plot->getSeries(1)->pointAt(2)->dataLabel.reset(new xlsChartDataLabel(model(), plot->getSeries(1), plot->getSeries(1)->pointAt(2)));
  plot->getSeries(1)->pointAt(2)->dataLabel->flags = xlsChartDataLabel::kValue;
  std::vector<uint8_t> info(kSheetChartLabelRecordSize, 0);
  ASSERT_EQ(SheetChartGetDataLabelInfo(state, info.data(), info.size()), 1);
  EXPECT_EQ(get16(info, 4), 0x1F);  // flat clustered columns
  EXPECT_EQ(info[8], 0);
  EXPECT_EQ(get16(info, 10), 2);  // no format: 2 decimals, style 1
  EXPECT_EQ(get16(info, 12), 1);
  // Inside end with 2 decimals, negatives in red brackets.
  put16(info, 6, 2);
  info[8] = 1;
  put16(info, 10, 2);
  put16(info, 12, 1);
  ASSERT_EQ(SheetChartSetDataLabels(state, info.data(), info.size()), 1);
  EXPECT_EQ(plot->getSeries(1)->findPoint(2)->dataLabel->formatCode, "0.00_);[Red](0.00)");
  EXPECT_EQ(plot->getSeries(0)->dataLabel->placement, 2);
  EXPECT_EQ(SheetChartSetDataLabels(state, info.data(), info.size()), 0);  // nothing new
  std::vector<uint8_t> back(kSheetChartLabelRecordSize, 0);
  ASSERT_EQ(SheetChartGetDataLabelInfo(state, back.data(), back.size()), 1);
  EXPECT_EQ(get16(back, 6), 2);
  EXPECT_EQ(back[8], 1);
  EXPECT_EQ(get16(back, 10), 2);
  EXPECT_EQ(get16(back, 12), 1);
  // Without a format of its own a label that no longer follows its cells
  // goes back to no format and still does not follow them.
  info[8] = 0;
  ASSERT_EQ(SheetChartSetDataLabels(state, info.data(), info.size()), 1);
  EXPECT_TRUE(plot->getSeries(0)->dataLabel->formatCode.empty());
  EXPECT_EQ(plot->getSeries(0)->dataLabel->linked, 0);
  EXPECT_EQ(plot->getSeries(0)->dataLabel->placement, 2);
  // Position 0 hides every label, the points' too.
  put16(info, 6, 0);
  info[8] = 0;
  ASSERT_EQ(SheetChartSetDataLabels(state, info.data(), info.size()), 1);
  EXPECT_EQ(plot->getSeries(0)->dataLabel->flags, 0);
  EXPECT_EQ(plot->getSeries(1)->findPoint(2)->dataLabel->flags, 0);
  EXPECT_TRUE(plot->getSeries(1)->findPoint(2)->dataLabel->formatCode.empty());
}

TEST_F(ChartCommandsTest, AxesAreReadAndWrittenThroughTheirRecord) {
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3)), 1);
  std::vector<uint8_t> axes(kSheetChartAxesRecordSize, 0);
  ASSERT_EQ(SheetChartGetAxesInfo(state, axes.data(), axes.size()), 1);
  EXPECT_EQ(get16(axes, 2), 0);
  const std::vector<uint8_t> exist(axes.begin() + 4, axes.begin() + 9);
  EXPECT_EQ(exist, (std::vector<uint8_t>{1, 1, 0, 0, 0}));
  EXPECT_NE(axes[9] & 32, 0);   // the category axis is no value axis
  EXPECT_EQ(axes[10] & 32, 0);
  EXPECT_NE(axes[36 + 1] & 1, 0);  // the value axis has a value scale
  EXPECT_EQ(axes[36 + 1] & 2, 0);
  // The value axis: title on, gridlines off, logarithmic to base 2, labels
  // turned 45 degrees; the category axis reversed.
  axes[10] = static_cast<uint8_t>((axes[10] | 4) & ~8);
  axes[36 + 1] = 1 | 2;
  double two = 2;
  std::memcpy(&axes[48 + 8], &two, sizeof two);
  put32(axes, 16 + 4, 1);
  axes[36] = static_cast<uint8_t>(axes[36] | 8);
  EXPECT_EQ(SheetChartSetAxesInfo(state, axes.data(), axes.size()), 1);
  xlsChartAxis* value = model()->getPlot()->getValueAxis(0);
  ASSERT_NE(value->getTitle(), nullptr);
  EXPECT_FALSE(value->majorGridlines.visible);
  EXPECT_TRUE(value->valueScale()->isLogarithmic());
  EXPECT_DOUBLE_EQ(value->valueScale()->logBase, 2);
  EXPECT_EQ(value->labelRotation, 45);
  EXPECT_TRUE(model()->getPlot()->getCategoryAxis()->getScale()->isReversed());
  std::vector<uint8_t> back(kSheetChartAxesRecordSize, 0);
  ASSERT_EQ(SheetChartGetAxesInfo(state, back.data(), back.size()), 1);
  EXPECT_NE(back[10] & 4, 0);
  EXPECT_EQ(back[10] & 8, 0);
  EXPECT_EQ(back[37], 1 | 2);
  EXPECT_EQ(get32(back, 20), 1);
  EXPECT_NE(back[36] & 8, 0);
  // A request with the trendline byte still applies and answers -2.
  back[108] = 1;
  EXPECT_EQ(SheetChartSetAxesInfo(state, back.data(), back.size()), -2);
  // A pie answers with its type only.
  state.clearSelection();
  ASSERT_EQ(insert(2, xlsRange(1, 1, 5, 2)), 1);
  std::vector<uint8_t> pie(kSheetChartAxesRecordSize, 0);
  ASSERT_EQ(SheetChartGetAxesInfo(state, pie.data(), pie.size()), 1);
  EXPECT_EQ(get16(pie, 2), 2);
  EXPECT_EQ(std::vector<uint8_t>(pie.begin() + 4, pie.end()), std::vector<uint8_t>(pie.size() - 4, 0));
}

}  // namespace

TEST_F(ChartCommandsTest, ACopiedChartFrameHoldsItsSourcesChartAsEdited) {
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3)), 1);
  xlsChartModel* source = model();
  source->getTitle()->setText("Edited");
  source->showTitle = 1;
  source->getPlot()->getSeries(1)->setName("Sleet");
  source->getPlot()->gapWidth = 40;
  std::unique_ptr<xlsObj> copy(chart()->clone(nullptr));
  ASSERT_NE(copy, nullptr);
  auto* frame = static_cast<xlsChartFrame*>(copy.get());
  xlsChartDrawing* drawing = SheetChartDrawingOfFrame(frame);
  ASSERT_NE(drawing, nullptr);
  ASSERT_NE(drawing, SheetChartDrawingOfFrame(chart()));
  const xlsChartModel* copied = drawing->model();
  EXPECT_EQ(copied->getTitle()->getText(), "Edited");
  EXPECT_TRUE(copied->hasTitle());
  ASSERT_EQ(copied->getPlot()->getSeriesCount(), 2);
  EXPECT_EQ(copied->getPlot()->getSeries(1)->displayName(), "Sleet");
  EXPECT_EQ(copied->getPlot()->gapWidth, 40);
  EXPECT_EQ(drawing->getPalette(), owned->getPalette());
  // A source whose chart was never made gives a copy made from its cells.
  xlsChartFrame bare(sheet);
  bare.hasSourceRange = 1;
  bare.sourceRange = chart()->sourceRange;
  bare.byRows = chart()->byRows;
  xlsChartFrame again(sheet);
  again.copyFrom(&bare, nullptr);
  EXPECT_EQ(again.drawing, nullptr);
  ASSERT_NE(SheetChartDrawingOfFrame(&again), nullptr);
  EXPECT_EQ(SheetChartDrawingOfFrame(&again)->model()->getPlot()->getSeriesCount(), 2);
}

// A new data range, picked or turned, brings the chart's series to the new
// cells: what was set on the chart and on its kept series stays, series
// past the new cells go, and new series look like the chart's (white
// outlines, the first series' data labels).
TEST_F(ChartCommandsTest, ANewDataRangeKeepsWhatWasSetOnTheChart) {
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 2), 1, "Weather"), 1);
  ASSERT_EQ(model()->getPlot()->getSeriesCount(), 1);
  ASSERT_EQ(SheetChartSetStyleOptions(state, 1), 1);  // white outlines
  model()->getTitle()->setText("Kept");
  model()->getPlot()->gapWidth = 40;
  xlsChartSeries* rain = model()->getPlot()->getSeries(0);
  rain->getOrCreateLabel()->flags = xlsChartDataLabel::kValue;
  rain->explosion = 7;

  ASSERT_EQ(SheetChartChangeDataRange(state, 0), 17);
  ASSERT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 3)), 1);
  xlsChartModel* m = model();
  const int32_t white = m->colorIndexOf(0xFFFFFF);
  EXPECT_EQ(m->getTitle()->getText(), "Kept");
  EXPECT_EQ(m->getPlot()->gapWidth, 40);
  ASSERT_EQ(m->getPlot()->getSeriesCount(), 2);
  EXPECT_EQ(m->getPlot()->getSeries(0)->displayName(), "Rain");
  EXPECT_EQ(m->getPlot()->getSeries(0)->explosion, 7);
  xlsChartSeries* snow = m->getPlot()->getSeries(1);
  EXPECT_EQ(snow->displayName(), "Snow");
  EXPECT_EQ(snow->dataIndex(), 1);
  ASSERT_NE(snow->dataLabel, nullptr);
  EXPECT_EQ(snow->dataLabel->flags, xlsChartDataLabel::kValue);
  EXPECT_EQ(snow->area.line.style, 1);
  EXPECT_EQ(snow->area.line.color, white);
  EXPECT_EQ(snow->area.line.automatic, 0);
  // Cells with nothing to chart leave the chart as it is.
  EXPECT_EQ(SheetChartApplyPickedRange(state, xlsRange(20, 20, 22, 22)), 0);
  EXPECT_EQ(model()->getPlot()->getSeriesCount(), 2);
  EXPECT_TRUE(chart()->sourceRange.equals(xlsRange(1, 1, 5, 3)));
  // A narrower block drops the series past it; the first keeps its label.
  ASSERT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 2)), 1);
  ASSERT_EQ(model()->getPlot()->getSeriesCount(), 1);
  EXPECT_EQ(model()->getPlot()->getSeries(0)->explosion, 7);
  ASSERT_NE(model()->getPlot()->getSeries(0)->dataLabel, nullptr);
  EXPECT_EQ(SheetChartEndDataRange(state), 1);

  // Series along rows: a series per row named from column B, the names of
  // the columns gone, the chart's settings kept.
  ASSERT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 3)), 0);  // no pick runs
  ASSERT_EQ(SheetChartChangeDataRange(state, 0), 17);
  ASSERT_EQ(SheetChartApplyPickedRange(state, xlsRange(1, 1, 5, 3)), 1);
  EXPECT_EQ(SheetChartEndDataRange(state), 1);
  ASSERT_EQ(insert(0, xlsRange(0, 0, 0, 0), 0, "Kept"), 1);
  m = model();
  EXPECT_EQ(m->getPlot()->gapWidth, 40);
  ASSERT_EQ(m->getPlot()->getSeriesCount(), 4);
  EXPECT_EQ(m->getPlot()->getSeries(0)->explosion, 7);
  EXPECT_EQ(m->getPlot()->getSeries(0)->displayName(), "c");
  EXPECT_EQ(m->getPlot()->getSeries(0)->getPointCount(), 2);
  EXPECT_EQ(m->getPlot()->getSeries(3)->displayName(), "f");
}

namespace {
// A single-chart request of a host type, flat or 3-D, stacked or not.
int32_t insertShaped(xlsFrameChartState& state, xlsSheet* sheet, int32_t type, bool threeD, bool stacked) {
  std::vector<uint8_t> record = insertRecord(type, xlsRange(1, 1, 5, 3), 1, "", 2);
  put16(record, 322, threeD ? 1 : 0);
  record[324] = stacked ? 1 : 0;
  xlsChartRequest request;
  if (!SheetReadChartInsertRecord(record.data(), record.size(), &request)) return -100;
  return SheetChartInsert(state, sheet, request, false);
}
}  // namespace

// Each host type gives a chart its options and its further settings: the
// category axis between or on its ticks, the depth axis of 3-D lines,
// areas and surfaces, the bars' overlap, the scatter's bare points, the
// radar's style, and a new 3-D chart's view in perspective.
TEST_F(ChartCommandsTest, HostTypesSetTheirAxesOverlapLinesAndView) {
  struct Case {
    const char* what;
    int32_t type;
    bool threeD, stacked;
    int32_t between;  // of the category axis, -1 not looked at
    bool depthAxis;
    int32_t overlap;  // -1000 not looked at
  } cases[] = {
      {"flat columns", 0, false, false, 1, false, 0},
      {"stacked bars", 1, false, true, 1, false, -100},
      {"flat lines", 3, false, false, 1, false, -1000},
      {"3-D lines", 3, true, false, 1, true, -100},
      {"3-D areas", 5, true, false, 0, true, -1000},
      {"stacked 3-D areas", 5, true, true, 0, false, -1000},
      {"a radar", 7, false, false, 1, false, -1000},
      {"a surface", 8, false, false, 0, true, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.clearSelection();
    ASSERT_EQ(insertShaped(state, sheet, c.type, c.threeD, c.stacked), 1);
    xlsChart* plot = model(charts() - 1)->getPlot();
    const xlsChartCategoryScale* category = plot->getCategoryAxis()->categoryScale();
    ASSERT_NE(category, nullptr);
    if (c.between >= 0) {
      EXPECT_EQ(category->between, c.between);
    }
    EXPECT_EQ(plot->getSeriesAxis() != nullptr, c.depthAxis);
    if (c.overlap != -1000) {
      EXPECT_EQ(plot->overlap, c.overlap);
    }
    if (c.type == 8) {
      EXPECT_EQ(plot->is3D, 1);
      ASSERT_NE(plot->getSeriesAxis(), nullptr);
      ASSERT_NE(plot->getSeriesAxis()->categoryScale(), nullptr);
      EXPECT_EQ(plot->getSeriesAxis()->categoryScale()->between, 0);
    }
    if (c.type == 7) {
      EXPECT_EQ(plot->types.radarStyle, 0);
    }
    if (plot->is3D != 0) {
      // In perspective at distance 30, every value set on purpose.
      EXPECT_EQ(plot->types.rightAngleAxes, 0);
      EXPECT_EQ(plot->types.perspective, 30);
      EXPECT_EQ(plot->viewFlags & 7, 7);
    }
  }
  // A scatter's series are points: no line, their automatic markers.
  state.clearSelection();
  ASSERT_EQ(insertShaped(state, sheet, 4, false, false), 1);
  for (int32_t i = 0; i < 2; ++i) {
    const xlsChartSeries* s = model(charts() - 1)->getPlot()->getSeries(i);
    EXPECT_EQ(s->area.line.style, kChartNoLine) << i;
    EXPECT_EQ(s->marker.automatic, 1) << i;
  }
  // A 3-D pie faces the viewer, raised to 30 degrees.
  state.clearSelection();
  ASSERT_EQ(insertShaped(state, sheet, 2, true, false), 1);
  const xlsChart* pie = model(charts() - 1)->getPlot();
  EXPECT_EQ(pie->types.rotY, 0);
  EXPECT_EQ(pie->types.rotX, 30);
}

// Re-typing a chart fixes up what its old kind left: a 3-D pie puts the
// rotation aside and a chart leaving the pies takes it back with its
// slices drawn in; a combination chart goes back to one axis group; lines
// turned to points get each series' marker; data labels move to a place
// the new type has.
TEST_F(ChartCommandsTest, ReTypingFixesUpWhatTheOldKindLeft) {
  ASSERT_EQ(insertShaped(state, sheet, 0, true, false), 1);
  xlsChartModel* m = model();
  xlsChart* plot = m->getPlot();
  plot->types.rotY = 40;
  ASSERT_EQ(insertShaped(state, sheet, 2, true, false), 1);  // to a 3-D pie
  EXPECT_EQ(m->getChartType(), xlsChartModel::kPie);
  EXPECT_EQ(plot->types.rotY, 0);
  EXPECT_EQ(plot->types.savedRotY, 40);
  EXPECT_NE(plot->viewFlags & 1, 0);
  plot->getSeries(0)->explosion = 12;
  ASSERT_EQ(insertShaped(state, sheet, 0, true, false), 1);  // back to columns
  EXPECT_EQ(plot->types.rotY, 40);
  EXPECT_EQ(plot->getSeries(0)->explosion, 0);

  // A combination chart's second axis group goes.
  ASSERT_EQ(insertShaped(state, sheet, 10, false, false), 1);
  plot->setValueAxisCount(2);
  plot->getSeries(1)->setAxisGroup(1);
  ASSERT_EQ(insertShaped(state, sheet, 0, false, false), 1);
  EXPECT_EQ(plot->getValueAxisCount(), 1);
  EXPECT_EQ(plot->getSeries(1)->getAxisGroup(), 0);

  // Lines turned into a scatter: a marker by the series' place.
  ASSERT_EQ(insertShaped(state, sheet, 3, false, false), 1);
  ASSERT_EQ(insertShaped(state, sheet, 4, false, false), 1);
  EXPECT_EQ(m->getChartType(), xlsChartModel::kScatter);
  for (int32_t i = 0; i < 2; ++i)
    EXPECT_EQ(plot->getSeries(i)->marker.markerType,
              xlsChartMarker::autoMarkerType(plot->getSeries(i)->dataIndex())) << i;

  // Labels above their columns: a pie has no "above" (best fit), a flat
  // line no "best fit" (below), columns no "below" (outside end).
  ASSERT_EQ(insertShaped(state, sheet, 0, false, false), 1);
  for (int32_t i = 0; i < 2; ++i) {
    xlsChartDataLabel* label = plot->getSeries(i)->getOrCreateLabel();
    label->flags = xlsChartDataLabel::kValue;
    label->placement = xlsChartDataLabel::kAbove;
  }
  const struct {
    int32_t type;
    int16_t placement;
  } kMoves[] = {{2, xlsChartDataLabel::kBestFit}, {3, xlsChartDataLabel::kBelow}, {0, xlsChartDataLabel::kOutsideEnd}};
  for (const auto& move : kMoves) {
    ASSERT_EQ(insertShaped(state, sheet, move.type, false, false), 1) << move.type;
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(plot->getSeries(i)->dataLabel->placement, move.placement) << move.type;
  }
  // Host type 11 keeps the kind and the labels where they are.
  plot->getSeries(0)->dataLabel->placement = xlsChartDataLabel::kInsideBase;
  ASSERT_EQ(insertShaped(state, sheet, 3, false, false), 1);  // lines
  plot->getSeries(0)->dataLabel->placement = xlsChartDataLabel::kAbove;
  ASSERT_EQ(insertShaped(state, sheet, 11, false, false), 1);
  EXPECT_EQ(m->getChartType(), xlsChartModel::kLine);
  EXPECT_EQ(plot->getSeries(0)->dataLabel->placement, xlsChartDataLabel::kAbove);
}

// The legend codes of a request: hidden, or a place (1 left, 2 top, 3 right,
// 4 bottom, 5 the corner) with automatic layout for codes 1, 3 and 5 only; a
// code the chart's legend already has still sets the layout.
TEST_F(ChartCommandsTest, LegendCodesGiveThePlaceAndTheLayout) {
  const struct {
    int32_t code;
    uint8_t visible;
    int16_t position;
    uint8_t autoLayout;
  } kCodes[] = {{1, 1, xlsChartLegend::kLeft, 1},   {2, 1, xlsChartLegend::kTop, 0},
                {3, 1, xlsChartLegend::kRight, 1},  {4, 1, xlsChartLegend::kBottom, 0},
                {5, 1, xlsChartLegend::kCorner, 1}, {0, 0, -1, 0}};
  for (const bool again : {false, true}) {
    for (const auto& c : kCodes) {
      SCOPED_TRACE(c.code);
      if (!again) state.clearSelection();
      ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3), 1, "", c.code), 1);
      xlsChartLegend& legend = model(charts() - 1)->legend();
      EXPECT_EQ(legend.visible, c.visible);
      if (c.visible == 0) continue;
      EXPECT_EQ(legend.position, c.position);
      EXPECT_EQ(legend.autoPosition, c.autoLayout);
      // The same code on a chart whose layout was changed.
      legend.autoPosition = c.autoLayout != 0 ? 0 : 1;
      ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3), 1, "", c.code), 1);
      EXPECT_EQ(legend.autoPosition, c.autoLayout);
    }
  }
}

// With drawing objects selected (but not one chart), a chart asked of a
// single cell or of whole columns is made of the cells under the first
// selected object; without objects whole columns end at the used range.
TEST_F(ChartCommandsTest, NarrowRequestsTakeTheCellsUnderTheSelectedObject) {
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 2)), 1);
  state.clearSelection();
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3)), 1);
  ASSERT_EQ(charts(), 2);
  chart(0)->anchor = xlsAnchor{1, 3, 1, 5};  // over B2:D6
  state.clearSelection();
  state.selectObject(sheet, chart(0));
  state.selectObject(sheet, chart(1));
  ASSERT_EQ(insert(3, xlsRange(20, 20, 20, 20)), 1);
  ASSERT_EQ(charts(), 3);
  EXPECT_TRUE(chart(2)->sourceRange.equals(xlsRange(1, 1, 5, 3)));
  EXPECT_EQ(model(2)->getPlot()->getSeriesCount(), 2);
  // Whole columns B:C end at the used rows.
  state.clearSelection();
  ASSERT_EQ(insert(0, xlsRange(0, 1, xlsLastRow(), 2)), 1);
  EXPECT_TRUE(chart(3)->sourceRange.equals(xlsRange(1, 1, 5, 2)));
}

// A pie asked for without a title shows the automatic one; a title given
// is shown as it is.
TEST_F(ChartCommandsTest, APieWithoutATitleTakesTheAutomaticOne) {
  ASSERT_EQ(insert(2, xlsRange(1, 1, 5, 2), 1, ""), 1);
  EXPECT_TRUE(model()->hasTitle());
  EXPECT_TRUE(model()->getTitle()->isDefaultText());
  ASSERT_EQ(insert(2, xlsRange(1, 1, 5, 2), 1, "Rainfall"), 1);
  EXPECT_TRUE(model()->hasTitle());
  EXPECT_EQ(model()->getTitle()->shownText(), "Rainfall");
  // Columns without a title have none.
  state.clearSelection();
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 2), 1, ""), 1);
  EXPECT_FALSE(model(1)->hasTitle());
}

// A new chart plots visible cells only even when the request says
// otherwise; a re-typed chart takes the request's choice.
TEST_F(ChartCommandsTest, NewChartsPlotVisibleCellsOnly) {
  std::vector<uint8_t> record = insertRecord(0, xlsRange(1, 1, 5, 3), 1, "", 2);
  record[331] = 0;
  xlsChartRequest request;
  ASSERT_TRUE(SheetReadChartInsertRecord(record.data(), record.size(), &request));
  ASSERT_EQ(SheetChartInsert(state, sheet, request, false), 1);
  EXPECT_EQ(model()->getPlot()->plotVisibleOnly, 1);
  chart()->dirty = 0;  // painted
  ASSERT_EQ(SheetChartInsert(state, sheet, request, false), 1);
  EXPECT_EQ(model()->getPlot()->plotVisibleOnly, 0);
  // The re-typed chart is drawn again.
  EXPECT_EQ(chart()->dirty, 1);
}

// Cancelling a pick that applied nothing leaves the chart as it is: a
// chart whose series name cells of another sheet keeps them, and turned to
// the other direction it stays on that sheet.
TEST_F(ChartCommandsTest, ACancelledPickThatAppliedNothingLeavesTheChart) {
  xlsSheet* other = owned->addSheet(1);
  ASSERT_NE(other, nullptr);
  other->setName(KrString("Other"));
  for (int32_t r = 2; r <= 5; ++r) other->getOrCreateCell(r, 2)->setNumber(100 + r);
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 2)), 1);
  xlsChartSeries* s = model()->getPlot()->getSeries(0);
  s->valueRef = "Other!$C$3:$C$6";
  s->nameRef.clear();
  chart()->hasSourceRange = 0;  // a chart of the file
  const xlsChartModel* before = model();
  ASSERT_EQ(SheetChartChangeDataRange(state, 0), 17);
  ASSERT_EQ(SheetChartChangeDataRange(state, 1), 17);
  EXPECT_EQ(model(), before);
  EXPECT_EQ(model()->getPlot()->getSeries(0)->valueRef, "Other!$C$3:$C$6");
  EXPECT_EQ(SheetChartEndDataRange(state), 1);
  // Turned to series along rows, the chart stays on the cells of its sheet.
  ASSERT_EQ(insert(0, xlsRange(0, 0, 0, 0), 0), 1);
  ASSERT_EQ(model()->getPlot()->getSeriesCount(), 4);
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(model()->getPlot()->getSeries(i)->valueRef.rfind("Other!", 0), 0u) << model()->getPlot()->getSeries(i)->valueRef;
  double v = 0;
  ASSERT_TRUE(model()->getPlot()->getSeries(3)->valueAt(0, &v));
  EXPECT_EQ(v, 105);
}

// A new chart asked for in another style takes that style's formats: a
// dark style's chart area has no border and light texts; the style it has
// already changes nothing.
TEST_F(ChartCommandsTest, ANewChartInAnotherStyleTakesItsFormats) {
  std::vector<uint8_t> record = insertRecord(0, xlsRange(1, 1, 5, 3), 1, "", 2);
  put16(record, 328, 42);
  xlsChartRequest request;
  ASSERT_TRUE(SheetReadChartInsertRecord(record.data(), record.size(), &request));
  ASSERT_EQ(SheetChartInsert(state, sheet, request, false), 1);
  EXPECT_EQ(model()->styleNumber, 42);
  EXPECT_EQ(model()->getChartAreaText()->area.line.style, kChartNoLine);
  EXPECT_EQ(model()->legend().colorIndex, xlsChartStyle::textColor(model(), 42));
  state.clearSelection();
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3)), 1);  // style 2, as a new chart has
  EXPECT_EQ(model(1)->getChartAreaText()->area.line.style, 1);
}

// A selected chart counts as active only when its information can be read:
// a chart frame with no chart to show does not.
TEST_F(ChartCommandsTest, AChartWithoutInformationIsNotActive) {
  auto* bare = new xlsChartFrame(sheet);
  bare->setId(sheet->getObjects()->nextFreeId());
  ASSERT_TRUE(sheet->getObjects()->add(bare));
  state.selectObject(sheet, bare);
  ASSERT_EQ(state.singleSelectedChart(), bare);
  EXPECT_EQ(SheetChartIsActive(state), 0);
  state.clearSelection();
  ASSERT_EQ(insert(0, xlsRange(1, 1, 5, 3)), 1);
  EXPECT_EQ(SheetChartIsActive(state), 1);
}
