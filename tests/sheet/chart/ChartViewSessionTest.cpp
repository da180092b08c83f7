// The host's chart window over the selected chart of an open workbook,
// driven step by step through the exported functions: the legend selected,
// moved 50 pixels, the move undone and redone to the exact model place; the
// plot resized and kept inside the chart; the window closing when its chart
// is made again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/state/KrDocView.h"
#include "common/context/KrEngineContext.h"
#include "font/FontTestFixture.h"
#include "sheet/XlsxFixture.h"
#include "sheet/chart/draw/ChartDrawable.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/chart/view/xlsChartWnd.h"
#include "sheet/chart/view/xlsEmbeddedChartView.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/window/xlsEmbeddedView.h"
#include "sheet/window/xlsSheetView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/sheet/KrSheetChartEvents.h"

namespace {

class ChartViewSessionTest : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    XlsxFixture f;
    f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>3</v></c><c r=\"B1\"><v>4</v></c></row><row r=\"2\">"
                "<c r=\"A2\"><v>5</v></c><c r=\"B2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><v>6</v></c>"
                "<c r=\"B3\"><v>1</v></c></row></sheetData>"};
    path_ = "/tmp/chart-view-session-" + std::to_string(getpid()) + ".xlsx";
    const std::string bytes = f.build();
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    KrGetContext()->m_status.nStatus = 1;
    SheetPageRequest page;
    ASSERT_EQ(OpenSheetDocument(path_.c_str(), 1, &page), 1);
    // A column chart with its legend on the right, selected.
    std::vector<uint8_t> record(kSheetChartInfoRecordSize, 0);
    record[0] = 790 & 0xFF, record[1] = 790 >> 8;
    record[12] = 2, record[16] = 1;  // A1:B3
    record[36] = 1;
    record[320] = 2;
    record[331] = 1;
    ASSERT_EQ(SheetInsertChartEvent(record.data(), record.size()), 1);
  }
  void TearDown() override {
    KrChartViewClose();
    CloseSheetFrame();
    std::remove(path_.c_str());
    FontEngineFixture::TearDown();
  }
  void drag(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    KrChartViewPointer(0, x, y);
    for (int32_t i = 1; i <= 5; ++i) KrChartViewPointer(1, x + dx * i / 5, y + dy * i / 5);
    KrChartViewPointer(2, x + dx, y + dy);
  }
  std::string path_;
};

TEST_F(ChartViewSessionTest, LegendMoveUndoRedoReturnsExactly) {
  EXPECT_EQ(KrChartViewOpen(0, 300), 0);
  ASSERT_EQ(KrChartViewOpen(400, 300), 1);
  int32_t legend[4] = {};
  ASSERT_EQ(KrChartViewElementRect(kChartKindLegend, legend), 1);
  const int32_t cx = legend[0] + legend[2] / 2, cy = legend[1] + legend[3] / 2;
  KrChartViewPointer(0, cx, cy);
  KrChartViewPointer(2, cx, cy);
  ASSERT_EQ(KrChartViewSelectedKind(), kChartKindLegend);
  int32_t before[4] = {};
  ASSERT_EQ(KrChartViewModelPosition(kChartKindLegend, before), 1);
  drag(cx, cy, -50, 0);
  int32_t moved[4] = {};
  ASSERT_EQ(KrChartViewModelPosition(kChartKindLegend, moved), 1);
  // 50 pixels of 400 are 500 of 4000.
  EXPECT_EQ(moved[0], (legend[0] - 50) * 10);
  EXPECT_EQ(KrChartViewUndo(), 1);
  int32_t back[4] = {};
  ASSERT_EQ(KrChartViewModelPosition(kChartKindLegend, back), 1);
  EXPECT_EQ(std::vector<int32_t>(back, back + 4), std::vector<int32_t>(before, before + 4));
  EXPECT_EQ(KrChartViewUndo(), 0);
  EXPECT_EQ(KrChartViewRedo(), 1);
  int32_t again[4] = {};
  ASSERT_EQ(KrChartViewModelPosition(kChartKindLegend, again), 1);
  EXPECT_EQ(std::vector<int32_t>(again, again + 4), std::vector<int32_t>(moved, moved + 4));
  EXPECT_EQ(KrChartViewRedo(), 0);
  EXPECT_EQ(KrChartViewKey(27), 1);
  EXPECT_EQ(KrChartViewSelectedKind(), 0);
}

TEST_F(ChartViewSessionTest, PlotResizeStaysInsideAndAGoneChartClosesTheWindow) {
  ASSERT_EQ(KrChartViewOpen(400, 300), 1);
  int32_t plot[4] = {};
  ASSERT_EQ(KrChartViewElementRect(kChartKindPlot, plot), 1);
  KrChartViewPointer(0, plot[0] + plot[2] / 2, plot[1] + plot[3] / 2);
  KrChartViewPointer(2, plot[0] + plot[2] / 2, plot[1] + plot[3] / 2);
  ASSERT_EQ(KrChartViewSelectedKind(), kChartKindPlot);
  // The bottom-right handle far out: the plot ends inside the chart.
  drag(plot[0] + plot[2], plot[1] + plot[3], 2000, 2000);
  int32_t grown[4] = {};
  ASSERT_EQ(KrChartViewElementRect(kChartKindPlot, grown), 1);
  EXPECT_LE(grown[0] + grown[2], 400);
  EXPECT_LE(grown[1] + grown[3], 300);
  EXPECT_GT(grown[2], plot[2]);
  // Re-typing the chart makes it again: the window closes, nothing is touched.
  xlsFrameChartState& state = GetSheetFrame()->charts();
  ASSERT_EQ(SheetSetChartType(state.singleSelectedChart(), 3), 1);
  EXPECT_EQ(KrChartViewPointer(0, 10, 10), 0);
  EXPECT_EQ(KrChartViewUndo(), 0);
  EXPECT_EQ(state.viewSession(), nullptr);
  // Without a workbook there is no window.
  CloseSheetFrame();
  EXPECT_EQ(KrChartViewOpen(400, 300), 0);
}

TEST_F(ChartViewSessionTest, QueuedChartCommandsReachTheSheetFrame) {
  xlsFrameChartState& state = GetSheetFrame()->charts();
  xlsSheet* sheet = GetSheetFrame()->getCurrentSheet();
  ASSERT_EQ(sheet->getObjects()->count(), 1);
  state.clearSelection();
  // An insert command carrying the host's record makes a second chart.
  std::vector<uint8_t> command(KrCommandSize(12 + kSheetChartInfoRecordSize), 0);
  KrInitCommand(command.data(), 790, static_cast<uint16_t>(command.size()), 790, nullptr);
  uint8_t* record = KrPayload(command.data());
  record[0] = 790 & 0xFF, record[1] = 790 >> 8;
  record[2] = 3;                   // a line chart
  record[12] = 2, record[16] = 0;  // A1:A3
  record[36] = 1;
  record[331] = 1;
  EXPECT_EQ(KrSheetChartCommand(reinterpret_cast<KrEngineCommand*>(command.data())), 1);
  EXPECT_EQ(sheet->getObjects()->count(), 2);
  EXPECT_EQ(KrIsChartActive(), 1);
  // The pick of the new chart's range, then its end.
  std::vector<uint8_t> pick(KrCommandSize(16), 0);
  KrInitCommand(pick.data(), 804, static_cast<uint16_t>(pick.size()), 804, nullptr);
  EXPECT_EQ(KrSheetChartCommand(reinterpret_cast<KrEngineCommand*>(pick.data())), 1);
  EXPECT_TRUE(state.isPicking());
  EXPECT_EQ(KrDeleteDataRangeChartObject(), 1);
  EXPECT_FALSE(state.isPicking());
  // The chart information through the engine query.
  std::vector<uint8_t> info(kSheetChartInfoRecordSize, 0);
  ASSERT_EQ(KrGetChartInfo(info.data()), 1);
  EXPECT_EQ(info[2], 3);
  // The font dialog's command (event 799 queued as 797): the face comes
  // back through the font query.
  std::vector<uint8_t> font(KrCommandSize(12 + 40), 0);
  KrInitCommand(font.data(), 797, static_cast<uint16_t>(font.size()), 799, nullptr);
  uint8_t* fontRecord = KrPayload(font.data());
  std::memcpy(fontRecord + 2, "Courier New", 11);
  const float ratio = 1.2f;
  std::memcpy(fontRecord + 36, &ratio, sizeof ratio);
  EXPECT_EQ(KrSheetChartCommand(reinterpret_cast<KrEngineCommand*>(font.data())), 1);
  char names[6][32] = {};
  SheetChartFontRecord fonts = {{names[0], names[1], names[2], names[3], names[4], names[5]}, 0.0f};
  // The query answers for an open workbook only.
  EXPECT_EQ(KrGetChartFontInfo(&fonts), 0) << "no document is open";
  KrDocView workbook;
  workbook.m_nDocumentClass = 2;
  workbook.m_bLoaded = 1;
  KrGetContext()->m_pDocument = &workbook;
  const int32_t answer = KrGetChartFontInfo(&fonts);
  KrGetContext()->m_pDocument = nullptr;
  ASSERT_EQ(answer, 1);
  EXPECT_STREQ(names[4], "Courier New");
  EXPECT_FLOAT_EQ(fonts.ratio, 1.2f);
  // Code 797 of another event is not the font command.
  KrInitCommand(font.data(), 797, static_cast<uint16_t>(font.size()), 797, nullptr);
  EXPECT_EQ(KrSheetChartCommand(reinterpret_cast<KrEngineCommand*>(font.data())), 0);
  // Codes that are not the chart commands' are left to the other processors.
  std::vector<uint8_t> other(KrCommandSize(24), 0);
  KrInitCommand(other.data(), 794, static_cast<uint16_t>(other.size()), 794, nullptr);
  EXPECT_EQ(KrSheetChartCommand(reinterpret_cast<KrEngineCommand*>(other.data())), 0);
  KrInitCommand(other.data(), 777, static_cast<uint16_t>(other.size()), 777, nullptr);
  EXPECT_EQ(KrSheetChartCommand(reinterpret_cast<KrEngineCommand*>(other.data())), 0);
  // A command cut short reads no record: nothing is inserted.
  std::vector<uint8_t> cut(KrCommandSize(40), 0);
  KrInitCommand(cut.data(), 790, static_cast<uint16_t>(cut.size()), 790, nullptr);
  EXPECT_EQ(KrSheetChartCommand(reinterpret_cast<KrEngineCommand*>(cut.data())), 1);
  EXPECT_EQ(sheet->getObjects()->count(), 2);
}

// The previews the host is sent: their indexes and sizes, and whether
// their pixels were there.
struct PreviewLog {
  std::vector<int32_t> indexes;
  int32_t width = 0, height = 0;
  bool pixels = true;
};
PreviewLog* g_previews = nullptr;

int32_t RecordPreview(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (g_previews == nullptr || m == nullptr || m->nCode != kKrChartPreviewMessage) return 1;
  const auto* image = static_cast<const KrChartPreviewImage*>(m->pPayload);
  g_previews->indexes.push_back(image->index);
  g_previews->width = image->width, g_previews->height = image->height;
  g_previews->pixels = g_previews->pixels && image->pixels != nullptr && m->nEvent == 357;
  return 1;
}

TEST_F(ChartViewSessionTest, StylePreviewsReachTheHostOneByOne) {
  PreviewLog log;
  g_previews = &log;
  auto previews = [](int32_t count, int32_t width, int32_t height, size_t payload) {
    std::vector<uint8_t> command(KrCommandSize(static_cast<uint32_t>(12 + payload)), 0);
    KrInitCommand(command.data(), 357, static_cast<uint16_t>(command.size()), 357, &RecordPreview);
    uint8_t* p = KrPayload(command.data());
    const int32_t words[3] = {count, width, height};
    std::memcpy(p, words, std::min(payload, sizeof words));
    return KrSheetChartCommand(reinterpret_cast<KrEngineCommand*>(command.data()));
  };
  EXPECT_TRUE(KrIsSheetChartEvent(357));
  // The inserted chart is selected.
  EXPECT_EQ(previews(4, 80, 60, 12), 1);
  EXPECT_EQ(log.indexes, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(log.width, 80);
  EXPECT_EQ(log.height, 60);
  EXPECT_TRUE(log.pixels);
  // More previews than the style table holds, a bad size or a short
  // command: nothing is sent.
  log.indexes.clear();
  previews(25, 80, 60, 12);
  previews(3, 0, 60, 12);
  previews(3, 80, 60, 4);
  EXPECT_TRUE(log.indexes.empty());
  // Without a selected chart: none either.
  GetSheetFrame()->charts().clearSelection();
  previews(2, 80, 60, 12);
  EXPECT_TRUE(log.indexes.empty());
  g_previews = nullptr;
}

}  // namespace

// A chart frame's embedded view: the sheet view makes the chart view of
// the frame's chart, laid out in the record's rectangle; a change of the
// chart counts in the workbook and redraws the sheet view; a chart made
// again leaves the view holding nothing of the old one.
TEST_F(ChartViewSessionTest, AChartFramesEmbeddedViewShowsItsChartAndRedrawsTheSheetView) {
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  xlsChartFrame* chart = frame->charts().singleSelectedChart();
  ASSERT_NE(chart, nullptr);
  xlsSheetView* view = frame->getSheetView();
  ASSERT_NE(view, nullptr);
  // Without the chart views' maker the record has no inner view.
  xlsSetChartViewMaker(nullptr);
  chart->setEmbeddedView(view, 0, 0, 100, 100);
  ASSERT_NE(chart->embeddedView(), nullptr);
  EXPECT_EQ(chart->embeddedView()->innerView(), nullptr);
  delete chart->embeddedView();

  xlsChartWndInstall();
  chart->setEmbeddedView(view, 10, 20, 400, 300);
  ASSERT_NE(chart->embeddedView(), nullptr);
  auto* inner = dynamic_cast<xlsEmbeddedChartView*>(chart->embeddedView()->innerView());
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner->chartView(), nullptr);
  auto* drawing = static_cast<xlsChartDrawing*>(chart->drawing);
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(inner->chartView()->getChart(), drawing->model());
  EXPECT_NE(inner->listener(), nullptr);
  const xlsRect placed = inner->chartView()->bounds();
  EXPECT_EQ(placed.x, 10);
  EXPECT_EQ(placed.y, 20);
  EXPECT_EQ(placed.width, 400);
  EXPECT_EQ(placed.height, 300);
  chart->setEmbeddedView(view, 30, 40, 200, 100);
  EXPECT_EQ(inner->chartView()->bounds().x, 30);
  EXPECT_EQ(inner->chartView()->bounds().width, 200);

  xlsBook* book = frame->getBook();
  const int32_t counted = book->modificationCounter;
  view->commitImageState();
  ASSERT_FALSE(view->hasChangedSincePaint());
  drawing->model()->notifyListeners();
  EXPECT_EQ(book->modificationCounter, counted + 1);
  EXPECT_TRUE(view->hasChangedSincePaint());

  // The chart made again: the view lets go of the old one first.
  ASSERT_EQ(SheetSetChartType(chart, 3), 1);
  EXPECT_EQ(chart->drawing, nullptr);
  EXPECT_EQ(inner->chartView(), nullptr);
  chart->setEmbeddedView(view, 0, 0, 50, 50);  // nothing to lay out
  xlsSetChartViewMaker(nullptr);
}
