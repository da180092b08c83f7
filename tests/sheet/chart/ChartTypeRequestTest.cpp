// The chart dialog's type requests on a sheet: the legend place, the 3-D
// view and depth axis of a new chart, the of-pie and bubble settings, the
// fix-ups when the selected chart changes type, and the three style
// options (white outlines, bevels, dark background).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "common/text/KrString.h"
#include "sheet/XlsxFixture.h"
#include "sheet/chart/ChartRequestFixture.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/chart/draw/xlsChartTypeView.h"
#include "sheet/chart/draw/xlsHostCharts.h"
#include "image/KrDib.h"
#include "sheet/chart/model/ChartAxisScale.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartLegend.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"

namespace {

using namespace chart_requests;

class ChartTypeRequestTest : public ChartRequestFixture {
 protected:
  // A type request: a new chart, or with a chart selected its re-typing.
  int32_t request(int32_t type, int32_t subtype, int32_t legend = 3) {
    xlsChartRequest r;
    const std::vector<uint8_t> record = typeRecord(type, subtype, xlsRange(1, 1, 5, 3), legend);
    EXPECT_TRUE(SheetReadChartTypeRecord(record.data(), record.size(), &r));
    return SheetChartInsert(state, sheet, r, true);
  }
  int32_t fresh(int32_t type, int32_t subtype, int32_t legend = 3) {
    state.clearSelection();
    return request(type, subtype, legend);
  }
  xlsChartModel* model() const {
    const int32_t n = sheet->getObjects()->count();
    return SheetChartDrawingOfFrame(static_cast<xlsChartFrame*>(sheet->getObjects()->at(n - 1)))->model();
  }
  xlsChart* plot() const { return model()->getPlot(); }
  uint8_t between() const { return plot()->getCategoryAxis()->categoryScale()->between; }
};

TEST_F(ChartTypeRequestTest, LegendCodesPlaceTheLegendAndReadBack) {
  const struct {
    int32_t code;
    int16_t position;
    uint8_t vertical;
  } cases[] = {
      {1, xlsChartLegend::kLeft, 1},   {2, xlsChartLegend::kTop, 0},     {3, xlsChartLegend::kRight, 1},
      {4, xlsChartLegend::kBottom, 0}, {5, xlsChartLegend::kCorner, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(fresh(0, 1, c.code), 1);
    const xlsChartLegend& legend = model()->legend();
    EXPECT_EQ(legend.visible, 1);
    EXPECT_EQ(legend.position, c.position);
    EXPECT_EQ(legend.vertical, c.vertical);
    EXPECT_EQ(legend.styleIndex, 1);
    std::vector<uint8_t> info(kSheetChartTypeRecordSize, 0);
    ASSERT_EQ(SheetChartGetTypeInfo(state, info.data(), info.size()), 1);
    EXPECT_EQ(info[324] | (info[325] << 8), c.code);
  }
  ASSERT_EQ(fresh(0, 1, 0), 1);
  EXPECT_EQ(model()->legend().visible, 0);
  EXPECT_EQ(model()->legend().styleIndex, 0);
  // A legend placed by hand goes back to its automatic place when the
  // request places it again.
  ASSERT_EQ(fresh(0, 1, 3), 1);
  model()->legend().manual = 1;
  ASSERT_EQ(request(0, 1, 4), 1);
  EXPECT_EQ(model()->legend().manual, 0);
  EXPECT_EQ(model()->legend().position, xlsChartLegend::kBottom);
}

// A pie without a title of its own is titled by its series (the drawing
// shows the first series' name); other charts and given titles as asked.
TEST_F(ChartTypeRequestTest, APieWithoutTitleTakesTheAutomaticTitle) {
  const struct {
    int32_t type;
    const char* title;
    bool shown, automatic;
  } cases[] = {
      {2, "", true, true},
      {2, "Share", true, false},
      {0, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " '" + c.title + "'");
    state.clearSelection();
    std::vector<uint8_t> record = typeRecord(c.type, 1, xlsRange(1, 1, 5, 3), 3);
    std::memcpy(&record[42], c.title, std::strlen(c.title));
    xlsChartRequest r;
    ASSERT_TRUE(SheetReadChartTypeRecord(record.data(), record.size(), &r));
    ASSERT_EQ(SheetChartInsert(state, sheet, r, true), 1);
    EXPECT_EQ(model()->hasTitle(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(model()->getTitle()->isDefaultText(), c.automatic);
    if (!c.automatic) {
      EXPECT_EQ(model()->getTitle()->getText(), c.title);
    }
  }
  // The untitled pie re-typed to columns keeps no automatic title.
  ASSERT_EQ(fresh(2, 1), 1);
  ASSERT_TRUE(model()->hasTitle());
  ASSERT_EQ(request(0, 1), 1);
  EXPECT_FALSE(model()->hasTitle());
}

// A new chart's 3-D view: in perspective where the series stand in depth
// (with the depth axis), and the spacing of its categories.
TEST_F(ChartTypeRequestTest, NewChartsTakeTheirViewDepthAxisAndSpacing) {
  const struct {
    int32_t type, subtype;
    uint8_t rightAngles;
    int32_t perspective, elevation, rotation;
    bool depthAxis;
    int32_t between;  // -1: not a category chart
  } cases[] = {
      {0, 1, 1, 30, 15, 20, false, 1},    // flat clustered columns
      {0, 4, 1, 30, 15, 20, false, 1},    // 3-D clustered columns keep right angles
      {0, 7, 0, 30, 15, 20, true, 1},     // 3-D columns: series in depth
      {0, 19, 0, 30, 15, 20, true, 1},    // 3-D pyramids
      {3, 7, 0, 30, 15, 20, true, -1},    // 3-D lines
      {5, 4, 0, 30, 15, 20, true, 0},     // 3-D areas
      {5, 5, 0, 30, 15, 20, false, 0},    // stacked 3-D areas
      {2, 2, 0, 30, 30, 0, false, -1},    // 3-D pie
      {8, 1, 0, 30, 15, 20, true, 0},     // surface
      {8, 3, 0, 0, 90, 0, true, 0},       // surface seen from above
  };
  for (const auto& c : cases) {
    const std::string at = std::to_string(c.type) + "/" + std::to_string(c.subtype);
    ASSERT_EQ(fresh(c.type, c.subtype), 1) << at;
    const xlsChartGroupOptions& o = plot()->types;
    EXPECT_EQ(o.rightAngleAxes, c.rightAngles) << at;
    EXPECT_EQ(o.perspective, c.perspective) << at;
    EXPECT_EQ(o.rotX, c.elevation) << at;
    EXPECT_EQ(o.rotY, c.rotation) << at;
    EXPECT_EQ(plot()->getSeriesAxis() != nullptr, c.depthAxis) << at;
    if (c.between >= 0) {
      EXPECT_EQ(between(), c.between) << at;
    }
    EXPECT_EQ(plot()->layout.inner, plot()->is3D == 0 && c.type != 2 && c.type != 8 ? 1 : 0) << at;
    // 3-D charts but pies: floor and walls unfilled, the side wall edged.
    const bool walls = plot()->is3D != 0 && c.type != 2;
    EXPECT_EQ(plot()->hasSideWall, walls ? 1 : 0) << at;
    if (walls) {
      EXPECT_EQ(plot()->sideWall.line.style, 1) << at;
      EXPECT_EQ(plot()->sideWall.line.color, 23) << at;
      EXPECT_EQ(plot()->sideWall.fill.pattern, 0) << at;
      EXPECT_EQ(plot()->walls.line.style, kChartNoLine) << at;
      EXPECT_EQ(plot()->floor.line.style, kChartNoLine) << at;
      EXPECT_EQ(plot()->walls.fill.pattern, 0) << at;
    }
  }
}

TEST_F(ChartTypeRequestTest, OfPieAndBubbleSubtypesSetTheirPlots) {
  for (const int32_t sub : {3, 6}) {
    ASSERT_EQ(fresh(2, sub), 1);
    EXPECT_EQ(plot()->types.ofPieType, sub == 3 ? 1 : 2);
    EXPECT_EQ(plot()->types.secondPieSize, 75);
    EXPECT_EQ(plot()->gapWidth, 100);
    std::vector<uint8_t> info(kSheetChartTypeRecordSize, 0);
    ASSERT_EQ(SheetChartGetTypeInfo(state, info.data(), info.size()), 1);
    EXPECT_EQ(info[4], sub);
  }
  // Bubbles without sizes of their own are all of size 1.
  ASSERT_EQ(fresh(9, 1), 1);
  ASSERT_GT(plot()->getSeriesCount(), 0);
  for (int32_t i = 0; i < plot()->getSeriesCount(); ++i) {
    const xlsChartSeries* s = plot()->getSeries(i);
    ASSERT_GT(s->getPointCount(), 0);
    for (int32_t k = 0; k < s->getPointCount(); ++k) {
      double size = 0;
      EXPECT_TRUE(s->options.bubbleSize(k, &size)) << i << "/" << k;
      EXPECT_EQ(size, 1.0);
    }
  }
}

// The selected chart changing type: the depth axis only where the new type
// has one, explosions and the pie's rotation by the change, labels moved
// to a place the new type has.
TEST_F(ChartTypeRequestTest, ATypeChangeFixesTheDepthAxisExplosionsAndLabels) {
  ASSERT_EQ(fresh(0, 7), 1);
  ASSERT_NE(plot()->getSeriesAxis(), nullptr);
  ASSERT_EQ(request(0, 1), 1);  // re-typed, not a second chart
  EXPECT_EQ(sheet->getObjects()->count(), 1);
  EXPECT_EQ(plot()->getSeriesAxis(), nullptr);

  // An exploded pie back to columns: no explosion left, the rotation the
  // chart had before the 3-D pie given back.
  plot()->types.rotY = 40;
  ASSERT_EQ(request(2, 5), 1);
  EXPECT_EQ(plot()->types.rotY, 0);
  EXPECT_EQ(plot()->getSeries(0)->explosion, 25);
  ASSERT_EQ(request(0, 1), 1);
  EXPECT_EQ(plot()->getSeries(0)->explosion, 0);
  EXPECT_EQ(plot()->types.rotY, 40);
  // A pie of pie to a plain pie leaves the second plot; to a bar of pie it
  // keeps one.
  ASSERT_EQ(request(2, 3), 1);
  ASSERT_EQ(request(2, 6), 1);
  EXPECT_EQ(plot()->types.ofPieType, 2);
  ASSERT_EQ(request(2, 1), 1);
  EXPECT_EQ(plot()->types.ofPieType, 0);

  // A surface seen from above back to the standard surface: turned and
  // raised again, its depth axis kept; from above it has none.
  ASSERT_EQ(request(8, 3), 1);
  EXPECT_EQ(plot()->types.rotX, 90);
  EXPECT_EQ(plot()->getSeriesAxis(), nullptr);
  ASSERT_EQ(request(8, 1), 1);
  EXPECT_EQ(plot()->types.rotY, 30);
  EXPECT_EQ(plot()->types.rotX, 25);
  EXPECT_EQ(plot()->types.perspective, 0);
  EXPECT_EQ(plot()->types.rightAngleAxes, 0);
  EXPECT_NE(plot()->getSeriesAxis(), nullptr);

  // Data labels inside the base of stacked columns: a pie has no such
  // place (best fit), a line shows them below.
  ASSERT_EQ(request(0, 2), 1);
  for (int32_t i = 0; i < plot()->getSeriesCount(); ++i) {
    xlsChartDataLabel* label = plot()->getSeries(i)->getOrCreateLabel();
    label->flags = xlsChartDataLabel::kValue;
    label->placement = xlsChartDataLabel::kInsideBase;
  }
  ASSERT_EQ(request(2, 1), 1);
  EXPECT_EQ(plot()->getSeries(1)->dataLabel->placement, xlsChartDataLabel::kBestFit);
  ASSERT_EQ(request(3, 1), 1);
  EXPECT_EQ(plot()->getSeries(0)->dataLabel->placement, xlsChartDataLabel::kBelow);
}

// A chart of one series asked to become a surface answers -1 and stays as
// it was (only the edit is recorded).
TEST_F(ChartTypeRequestTest, ASurfaceOfOneSeriesLeavesTheChartAsItWas) {
  state.clearSelection();
  xlsChartRequest r;
  std::vector<uint8_t> record = typeRecord(3, 4, xlsRange(1, 1, 5, 2), 3);
  ASSERT_TRUE(SheetReadChartTypeRecord(record.data(), record.size(), &r));
  ASSERT_EQ(SheetChartInsert(state, sheet, r, true), 1);
  ASSERT_EQ(plot()->getSeriesCount(), 1);
  const size_t edits = state.edits().size();
  ASSERT_EQ(request(8, 1), -1);
  EXPECT_EQ(sheet->getObjects()->count(), 1);
  EXPECT_EQ(model()->getChartType(), xlsChartModel::kLine);
  EXPECT_EQ(plot()->is3D, 0);
  EXPECT_EQ(state.edits().size(), edits + 1);
}

TEST_F(ChartTypeRequestTest, LabelPlacesByNewType) {
  using L = xlsChartDataLabel;
  const struct {
    int32_t type;
    bool flat, stacked;
    int16_t p, q;
  } cases[] = {
      {2, true, false, L::kCentre, L::kCentre},      {2, true, false, L::kAbove, L::kBestFit},
      {4, true, false, L::kRight, L::kRight},        {9, true, false, L::kOutsideEnd, L::kBelow},
      {3, true, false, L::kLeft, L::kLeft},          {3, false, false, L::kLeft, L::kDefault},
      {5, true, true, L::kCentre, L::kDefault},      {0, false, false, L::kCentre, L::kDefault},
      {0, true, false, L::kCentre, L::kOutsideEnd},  {1, true, true, L::kCentre, L::kCentre},
      {1, true, true, L::kOutsideEnd, L::kInsideBase},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SheetChartLabelPlacementFor(c.type, c.flat, c.stacked, c.p), c.q) << c.type << " " << c.p;
}

// Outlines go on the markers of line charts (their lines are the data),
// each option acts only where the chart is not so already, effects follow
// the group.
TEST_F(ChartTypeRequestTest, StyleOptionsOutlineMarkersBevelsAndDarkOnce) {
  ASSERT_EQ(fresh(3, 4), 1);  // lines with markers
  xlsLineFormat before;
  before.copyFrom(&plot()->getSeries(0)->area.line, nullptr);
  ASSERT_EQ(SheetChartSetStyleOptions(state, 1 | 4), 1);
  const int32_t white = model()->colorIndexOf(0xFFFFFF);
  for (int32_t i = 0; i < plot()->getSeriesCount(); ++i) {
    const xlsChartSeries* s = plot()->getSeries(i);
    EXPECT_TRUE(s->area.line.equals(&before)) << i;
    EXPECT_NE(s->area.line.style, kChartNoLine) << i;
    EXPECT_EQ(s->marker.automatic, 0) << i;
    EXPECT_NE(s->marker.markerType, xlsChartMarker::kNone) << i;
    EXPECT_EQ(s->marker.lineColor, white) << i;
    EXPECT_EQ(s->marker.noLine, 0) << i;
  }
  EXPECT_EQ(model()->darkStyle, 1);
  // The same request again changes nothing, but is recorded.
  const size_t edits = state.edits().size();
  model()->getChartAreaText()->colorIndex = 12;
  ASSERT_EQ(SheetChartSetStyleOptions(state, 1 | 4), 1);
  EXPECT_EQ(model()->getChartAreaText()->colorIndex, 12);
  EXPECT_EQ(state.edits().size(), edits + 1);
  // A chart no longer dark (its areas filled since) takes the option again.
  model()->getChartAreaText()->area.setSolidFill(model()->colorIndexOf(0x336699));
  ASSERT_EQ(SheetChartSetStyleOptions(state, 1 | 4), 1);
  EXPECT_EQ(model()->getChartAreaText()->colorIndex, 9);
  // Off: the markers' outlines in their own colour, a light background.
  ASSERT_EQ(SheetChartSetStyleOptions(state, 0), 1);
  EXPECT_NE(plot()->getSeries(0)->marker.lineColor, white);
  EXPECT_EQ(plot()->getSeries(0)->marker.lineColor, plot()->getSeries(0)->marker.fillColor);
  EXPECT_EQ(model()->getChartAreaText()->colorIndex, 8);
  EXPECT_EQ(model()->darkStyle, 0);

  // With two objects selected the options go to the first when it is a
  // chart.
  xlsChartModel* lines = model();
  xlsChartFrame* lineFrame = static_cast<xlsChartFrame*>(sheet->getObjects()->at(sheet->getObjects()->count() - 1));
  ASSERT_EQ(fresh(0, 1), 1);
  state.clearSelection();
  state.selectObject(sheet, lineFrame);
  state.selectObject(sheet, sheet->getObjects()->at(sheet->getObjects()->count() - 1));
  ASSERT_EQ(state.selectedCount(), 2);
  ASSERT_EQ(SheetChartSetStyleOptions(state, 4), 1);
  EXPECT_EQ(lines->darkStyle, 1);
  EXPECT_EQ(model()->darkStyle, 0);

  // An outlined pie re-typed to lines: the outline moves to the markers,
  // the lines are drawn again in their own colour.
  ASSERT_EQ(fresh(2, 1), 1);
  ASSERT_EQ(SheetChartSetStyleOptions(state, 1), 1);
  ASSERT_EQ(plot()->getSeries(0)->area.line.color, white);
  ASSERT_EQ(request(3, 4), 1);
  for (int32_t i = 0; i < plot()->getSeriesCount(); ++i) {
    const xlsChartSeries* s = plot()->getSeries(i);
    EXPECT_NE(s->area.line.color, white) << i;
    EXPECT_EQ(s->autoLine, 1) << i;
    EXPECT_EQ(s->marker.lineColor, white) << i;
  }

  // Columns: effects off takes a bevelled style to its first row.
  ASSERT_EQ(fresh(0, 1), 1);
  model()->styleNumber = 26;
  ASSERT_EQ(SheetChartSetStyleOptions(state, 2), 1);
  EXPECT_EQ(model()->styleNumber, 26);
  ASSERT_EQ(SheetChartSetStyleOptions(state, 0), 1);
  EXPECT_EQ(model()->styleNumber, 2);
  EXPECT_FALSE(ChartBevel::styleBevels(model()));
  // A pie carries its bevel itself, whatever its style, and reads it back.
  ASSERT_EQ(fresh(2, 1), 1);
  ASSERT_EQ(SheetChartSetStyleOptions(state, 2), 1);
  EXPECT_TRUE(ChartBevel::styleBevels(model()));
  std::vector<uint8_t> styleInfo(kSheetChartStyleRecordSize, 0);
  ASSERT_EQ(SheetChartGetStyleInfo(state, styleInfo.data(), styleInfo.size()), 1);
  EXPECT_EQ(styleInfo[4] & 2, 2);
  model()->styleNumber = 42;
  ASSERT_EQ(SheetChartSetStyleOptions(state, 0), 1);
  EXPECT_FALSE(ChartBevel::styleBevels(model()));
  EXPECT_EQ(model()->styleNumber, 42);
  // A style chosen afterwards gives its own look again: row 6 bevels.
  model()->styleNumber = 44;
  EXPECT_TRUE(ChartBevel::styleBevels(model()));
  model()->styleNumber = 42;
  // Bevelled as a pie, then columns without effects: no bevel left.
  ASSERT_EQ(SheetChartSetStyleOptions(state, 2), 1);
  ASSERT_EQ(request(0, 1), 1);
  ASSERT_EQ(SheetChartSetStyleOptions(state, 0), 1);
  EXPECT_FALSE(ChartBevel::styleBevels(model()));
}

// On an open workbook a new chart is placed on the screen as a new object
// is: 5,760 x 4,320 twips from a quarter of the screen (not beside its
// data, 8 columns by 15 rows).
TEST_F(ChartTypeRequestTest, ANewChartIsPlacedOnTheScreen) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>m</t></is></c><c r=\"B1\" "
              "t=\"inlineStr\"><is><t>Sales</t></is></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is>"
              "<t>jan</t></is></c><c r=\"B2\"><v>4</v></c></row><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is>"
              "<t>feb</t></is></c><c r=\"B3\"><v>6</v></c></row></sheetData>"};
  const std::string path = "/tmp/chart-type-request-" + std::to_string(getpid()) + ".xlsx";
  const std::string bytes = f.build();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  SheetPageRequest page;
  KrGetContext()->m_status.nStatus = 1;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &page), 1);
  std::remove(path.c_str());
  // An 800 x 600 screen for this test only (given back however it ends).
  struct Screen {
    KrEngineContext* context = KrGetContext();
    int32_t w = context->m_nCurScreenWidth, h = context->m_nCurScreenHeight;
    Screen() { context->m_nCurScreenWidth = 800, context->m_nCurScreenHeight = 600; }
    ~Screen() { context->m_nCurScreenWidth = w, context->m_nCurScreenHeight = h; }
  } screen;
  xlsSheetView* view = GetSheetFrame()->getSheetView();
  ASSERT_NE(view, nullptr);
  xlsPainter* painter = view->getPainter();
  ASSERT_NE(painter, nullptr);
  const std::vector<uint8_t> record = typeRecord(0, 1, xlsRange(0, 0, 2, 1), 3);
  view->commitImageState();
  ASSERT_FALSE(view->hasChangedSincePaint());
  const size_t edits = GetSheetFrame()->charts().edits().size();
  ASSERT_EQ(SheetInsertAllChartEvent(record.data(), record.size()), 1);
  EXPECT_TRUE(view->hasChangedSincePaint());
  // One edit: the new chart (placing and its range record nothing more).
  EXPECT_EQ(GetSheetFrame()->charts().edits().size(), edits + 1);
  // The style options show on the view too.
  view->commitImageState();
  ASSERT_EQ(SheetChartStyleEvent(4), 1);
  EXPECT_TRUE(view->hasChangedSincePaint());
  xlsSheet* current = GetSheetFrame()->getCurrentSheet();
  ASSERT_EQ(current->getObjects()->count(), 1);
  KrRect at;
  ASSERT_TRUE(painter->objectRect(current->getObjects()->at(0), &at));
  const int32_t w = KrLogToPixel(5760, painter->getDpiX(), painter->getZoom());
  const int32_t h = KrLogToPixel(4320, painter->getDpiY(), painter->getZoom());
  // The anchor holds whole cells here: within a column and a row.
  EXPECT_NEAR(at.left, 200, 72);
  EXPECT_NEAR(at.top, 150, 20);
  EXPECT_NEAR(at.right - at.left, w, 72);
  EXPECT_NEAR(at.bottom - at.top, h, 20);
  // Placing took the view's selected cell; the chart keeps the request's.
  EXPECT_TRUE(static_cast<xlsChartFrame*>(current->getObjects()->at(0))->sourceRange.equals(xlsRange(0, 0, 2, 1)));
  CloseSheetFrame();
}

// The style previews draw the chart's type and subtype: lines with
// markers, markers only and plain lines preview apart.
void keepFirstImage(void* context, int32_t index, int32_t, std::unique_ptr<KrDib> image) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  if (index != 0 || image == nullptr) return;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  const uint8_t* bits = image->bits();
  out->assign(bits, bits + static_cast<size_t>(image->bytesPerLine(8)) * static_cast<size_t>(h));
}

TEST_F(ChartTypeRequestTest, StylePreviewsDrawTheChartsSubtype) {
  std::vector<std::vector<uint8_t>> images;
  for (const auto& t : {std::make_pair(3, 1), std::make_pair(3, 4), std::make_pair(4, 1)}) {
    ASSERT_EQ(fresh(t.first, t.second), 1);
    std::vector<uint8_t> first;
    ASSERT_EQ(SheetChartRenderStylePreviews(state, 1, 120, 90, keepFirstImage, &first), 1);
    ASSERT_FALSE(first.empty());
    images.push_back(first);
  }
  EXPECT_NE(images[0], images[1]);  // markers or none
  EXPECT_NE(images[1], images[2]);  // lines or none
}

}  // namespace
