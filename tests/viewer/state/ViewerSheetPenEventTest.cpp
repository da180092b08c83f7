// Sheet events of an open workbook: the pen-mode event's tool reaches the
// sheet frame's pen; the cell, frozen-pane, page-break, focus and wrap
// events reach their frame operations; the sheet save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrDecryptContext.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/viewer/SheetViewTestSupport.h"
#include "platform/BSettings.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/services/KrSheetQueries.h"
#include "viewer/sheet/ViewerSheetEvents.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrObjectList.h"
#include "viewer/screen/cache/TileGrid.h"

namespace {

class SheetEventOnWorkbook : public SheetViewFixture {
 protected:
  bool open(const std::string& sheet = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>") {
    XlsxFixture f;
    f.sheets = {sheet};
    return openWorkbook(f, TempName("sheet-pen-event"));
  }
  // The pen-mode command as the family handler queues it: the tool and
  // the flag as the first two payload words.
  int32_t post(uint16_t code, int32_t first, int32_t second) {
    std::vector<uint8_t> bytes(KrCommandSize(20));
    KrInitCommand(bytes.data(), code, KrCommandSize(20), 45, nullptr);
    KrPutI32(KrPayload(bytes.data()), 0, first);
    KrPutI32(KrPayload(bytes.data()), 4, second);
    KrSheetEditResult result = {{7, 7, 7}, nullptr};
    return ViewerHandleSheetEvent(view.get(), reinterpret_cast<KrEngineCommand*>(bytes.data()), &result);
  }
  // A sheet event as the family handler queues it (the host's 8-byte
  // event from its first byte), its bytes from +2 on given.
  int32_t postBytes(uint16_t code, const std::vector<uint8_t>& from2) {
    std::vector<uint8_t> bytes(KrCommandSize(20));
    KrInitCommand(bytes.data(), code, KrCommandSize(20), 45, nullptr);
    KrPutU16(KrPayload(bytes.data()), 0, code);
    for (size_t i = 0; i < from2.size() && i + 2 < 8; ++i) KrPayload(bytes.data())[2 + i] = from2[i];
    KrSheetEditResult result = {{7, 7, 7}, nullptr};
    return ViewerHandleSheetEvent(view.get(), reinterpret_cast<KrEngineCommand*>(bytes.data()), &result);
  }
};

}  // namespace

TEST_F(SheetEventOnWorkbook, ThePenModeEventSetsTheFramesPenTool) {
  ASSERT_TRUE(open());
  xlsFrame* frame = KrGetEditDocument();
  ASSERT_NE(frame, nullptr);
  ASSERT_FALSE(frame->isPenDrawing());
  // Each step: the tool sent, the tool the frame keeps, whether the pen draws.
  static const struct {
    int32_t tool;
    int32_t kept;
    bool drawing;
  } kSteps[] = {
      {xlsFrame::kLassoTool, xlsFrame::kLassoTool, true},
      {xlsFrame::kEraserTool, xlsFrame::kEraserTool, true},
      {0, xlsFrame::kEraserTool, false},  // the pen put away keeps its last tool
      {1, 1, true},
  };
  for (const auto& step : kSteps) {
    EXPECT_EQ(post(1280, step.tool, 1), 1) << step.tool;
    EXPECT_EQ(frame->getPenTool(), step.kept) << step.tool;
    EXPECT_EQ(frame->isPenDrawing(), step.drawing) << step.tool;
  }
}

TEST_F(SheetEventOnWorkbook, ThePenModeEventWithoutAWorkbookAnswersZero) {
  EXPECT_EQ(post(1280, 1, 1), 0);
}

TEST_F(SheetEventOnWorkbook, CellFrozenPanePageBreakFocusAndWrapEventsReachTheFrame) {
  // A1 holds 1; L40 gives the page room to freeze in.
  ASSERT_TRUE(open("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                   "<row r=\"40\"><c r=\"L40\"><v>2</v></c></row></sheetData>"));
  xlsFrame* frame = KrGetEditDocument();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  auto text = [&](int32_t row, int32_t col) {
    const KrString t = sheet->getPlainTextString(row, col);
    std::string out;
    for (int32_t i = 0; i < t.length(); ++i) out += static_cast<char>(t.at(i).unicode());
    return out;
  };
  auto info = [&] {
    xlsFrame::SheetInfo record = {};
    frame->getSheetInfo(0, &record);
    return record;
  };
  auto wraps = [&] {
    const xlsCellFormat* format = sheet->getFormatOf(sheet->getCell(0, 0), 0, 0, 0);
    return format != nullptr && format->wrap != 0;
  };
  struct Case {
    const char* what;
    uint16_t code;
    std::vector<uint8_t> payload;  // from +2
    int32_t row, col;              // the cell selected first
    std::function<bool()> changed;
    bool undoes;  // one undo step brings A1 back
  };
  const std::vector<Case> cases = {
      // +2 the direction (u16), +4 0 insert, 1 delete.
      {"cells inserted shifting right", 777, {0, 0, 0}, 0, 0, [&] { return text(0, 0).empty() && text(0, 1) == "1"; }, true},
      {"cells inserted shifting down", 777, {1, 0, 0}, 0, 0, [&] { return text(1, 0) == "1"; }, true},
      {"a whole row inserted", 777, {2, 0, 0}, 0, 0, [&] { return text(1, 0) == "1" && text(40, 11) == "2"; }, true},
      {"a whole column inserted", 777, {3, 0, 0}, 0, 0, [&] { return text(0, 1) == "1" && text(39, 12) == "2"; }, true},
      {"a direction beyond 3 shifts right", 777, {9, 0, 0}, 0, 0, [&] { return text(0, 1) == "1"; }, true},
      {"cells deleted shifting up", 777, {1, 0, 1}, 0, 0, [&] { return text(0, 0).empty() && text(1, 0).empty(); }, true},
      {"panes frozen at C3", 774, {}, 2, 2, [&] {
         const xlsSheetWindow* own = sheet->peekWindow();
         return info().hasFrozenPanes == 1 && own != nullptr && own->getFrozenRows() == 2 && own->getFrozenCols() == 2;
       }, false},
      {"panes released", 774, {}, 2, 2, [&] { return info().hasFrozenPanes == 0; }, false},
      {"page breaks before C3", 775, {}, 2, 2, [&] {
         return info().hasPageBreaks == 1 && sheet->getPageSetup()->m_aRowBreaks == std::vector<int32_t>{2} &&
                sheet->getPageSetup()->m_aColBreaks == std::vector<int32_t>{2};
       }, false},
      // +4 one byte: the step recorded for undo.
      {"texts wrapped", 792, {0, 0, 1}, 0, 0, [&] { return wraps(); }, true},
      {"the focus", 788, {}, 0, 0, [&] { return frame->getDocWindow()->isActive(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row, c.col, c.row, c.col));
    ASSERT_FALSE(c.changed());
    EXPECT_EQ(postBytes(c.code, c.payload), 1);
    EXPECT_TRUE(c.changed());
    if (!c.undoes) continue;
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(text(0, 0), "1");
    EXPECT_FALSE(c.changed());
  }
  // The wrap byte 0: the switch is made without an undo step.
  const int32_t edits = frame->getEditCount();
  EXPECT_EQ(postBytes(792, {0, 0, 0}), 1);
  EXPECT_TRUE(wraps());
  EXPECT_EQ(frame->getEditCount(), edits);
  // A protected sheet refuses the changing ones.
  sheet->setProtected(true);
  for (uint16_t code : {777, 775, 792}) EXPECT_EQ(postBytes(code, {}), xlsFrame::kProtected) << code;
  EXPECT_EQ(text(0, 0), "1");
}

// Events 285 and 360 run the same copy of the selection; event 325 hands
// the frame its object command and update and answers 1. Without a
// workbook each answers 0.
TEST_F(SheetEventOnWorkbook, TheCopyEventsAndTheObjectCommandReachTheFrame) {
  for (uint16_t code : {285, 360}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(open("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
                     "<row r=\"2\"><c r=\"A2\"><v>3</v></c></row></sheetData>"));
    xlsFrame* frame = KrGetEditDocument();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 1, 1));
    EXPECT_EQ(post(code, 0, 0), 1);
    const xlsRange* copied = xlsClipboard::getCopiedRange();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->row2, 1);
    EXPECT_EQ(copied->col2, 1);
    ViewerReleaseSheetDocument(view.get());
    xlsClipboard::clear();  // it outlives the workbook, not the heap
  }
  ASSERT_TRUE(open());
  xlsFrame* frame = KrGetEditDocument();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(post(325, 7, 9), 1);
  EXPECT_EQ(frame->getObjectCommand(), 7);
  EXPECT_EQ(frame->getObjectUpdate(), 9);
  ViewerReleaseSheetDocument(view.get());
  for (uint16_t code : {285, 325, 360}) EXPECT_EQ(post(code, 7, 9), 0) << code;
}

// The input-field and character-input events answer their first argument
// (the field's code as the call left it, the character) in the result
// record the host is sent.
TEST_F(SheetEventOnWorkbook, TheInputEventsAnswerTheirArgumentInTheResultRecord) {
  ASSERT_TRUE(open());
  auto answer = [&](uint16_t code, int32_t argument) {
    std::vector<uint8_t> bytes(KrCommandSize(20));
    KrInitCommand(bytes.data(), code, KrCommandSize(20), code, nullptr);
    KrPutI32(KrPayload(bytes.data()), 4, argument);
    KrSheetEditResult result = {{7, 7, 7}, nullptr};
    ViewerHandleSheetEvent(view.get(), reinterpret_cast<KrEngineCommand*>(bytes.data()), &result);
    return result.words[1];
  };
  static const struct {
    uint16_t code;
    int32_t argument;
  } kCases[] = {{789, 0}, {789, 1}, {793, 'A'}, {793, 0x4E00}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(answer(c.code, c.argument), c.argument);
  }
}

TEST_F(SheetEventOnWorkbook, CellAndPaneEventsWithoutAWorkbookAnswerZero) {
  for (uint16_t code : {774, 775, 777, 788, 792}) EXPECT_EQ(postBytes(code, {}), 0) << code;
}

// The sheet save (commands 262 and 816): a workbook writes nothing but its
// print pages as PDF (the host's save test), so a workbook target answers 0
// and keeps no stale save-result code.
TEST_F(SheetEventOnWorkbook, TheSheetSaveRefusesTargetsItHasNoWriterFor) {
  ASSERT_TRUE(open());
  KrEngineContext* ctx = KrGetContext();
  ctx->m_docOptions.nFileFormat = 19;
  char folder[] = "/tmp/kr-sheet-save-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  impNativeSetTempPathUtf8(folder);
  auto saveCommand = [](uint16_t code, const std::string& target) {
    std::vector<uint8_t> bytes(KrCommandSize(1044));
    KrInitCommand(bytes.data(), code, KrCommandSize(1044), code, nullptr);
    std::memcpy(KrPayload(bytes.data()), target.c_str(), target.size() + 1);
    return bytes;
  };
  struct Case {
    const char* what;
    uint16_t code;
    std::string target;
    int32_t staleWord;  // the save-result word before the save
    int32_t answer;
    int32_t wordAfter;
  };
  const std::string dir = folder;
  const Case cases[] = {
      {"a workbook file", 262, dir + "/book.xlsx", 5, 0, 0},
      // The word is this save's: a code an earlier save left is not kept.
      {"a stale known code goes", 262, dir + "/book.xls", -18, 0, 0},
      {"no target", 262, "", 7, 0, 0},
      {"the path job", 816, dir + "/other.pdf", 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = saveCommand(c.code, c.target);
    ctx->m_nLoadError = c.staleWord;
    int32_t result[4] = {9, 9, 9, 9};
    EXPECT_EQ(KrSheetSaveStep(reinterpret_cast<KrEngineCommand*>(bytes.data()), result), c.answer);
    EXPECT_EQ(result[0], c.answer);
    EXPECT_EQ(result[3], 0);
    EXPECT_EQ(ctx->m_nLoadError, c.wordAfter);
    if (c.code == 262) {
      EXPECT_EQ(ctx->m_status.nActivity, 16388) << "the save is over";
    }
    EXPECT_FALSE(std::ifstream(c.target).good()) << "nothing written";
  }
  // A document that is not a workbook passes no sheet save.
  ctx->m_docOptions.nFileFormat = 15;
  std::vector<uint8_t> bytes = saveCommand(262, dir + "/x.pdf");
  int32_t result[4] = {9, 9, 9, 9};
  EXPECT_EQ(KrSheetSaveStep(reinterpret_cast<KrEngineCommand*>(bytes.data()), result), 0);
  EXPECT_EQ(result[0], 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// The normal view (256) starts without the old mode's tiles and takes the
// sheet cell under the scroll origin as the view's sheet origin; mode 1
// (257) keeps both. Columns of 1,000 and rows of 300 twips, 15 twips a
// pixel at 96 dpi and zoom 10000.
TEST_F(SheetEventOnWorkbook, TheNormalViewTakesTheCellUnderTheScrollOrigin) {
  ASSERT_TRUE(open());
  auto* list = new KrObjectList();
  auto* grid = new KrCellGrid();
  grid->rowExtent = 300;
  grid->columnExtent = 1000;
  grid->setRowCount(50);
  ASSERT_TRUE(list->append(grid));
  list->markLastItem();
  static const struct {
    int32_t scrollX, scrollY;
    int32_t col, row, pxX, pxY;
  } kCases[] = {
      {150, 45, 2, 2, 133, 40},  // 2,250 x 675 twips: C3, its corner at 2,000 x 600
      {0, 0, 0, 0, 0, 0},
      {66, 19, 0, 0, 0, 0},  // 990 x 285 twips: still A1
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.scrollX);
    view->m_pPageRecord = list;
    view->m_nResX = view->m_nResY = 96;
    view->m_nZoom = 10000;
    view->m_nScrollX = c.scrollX;
    view->m_nScrollY = c.scrollY;
    view->nSheetOriginX = view->nSheetOriginY = -5;
    view->m_nSheetOriginPxX = view->m_nSheetOriginPxY = -5;
    auto* tiles = new TileGrid();
    ASSERT_TRUE(tiles->relayout(nullptr, nullptr, 10000, 0, 50, 50, KrRect(0, 0, 100, 100),
                                KrRect(0, 0, 100, 100), true));
    ASSERT_GT(tiles->tileCount(), 0);
    delete view->m_pPageGrid;
    view->m_pPageGrid = tiles;
    ASSERT_EQ(post(257, 720, 1280), 1);
    EXPECT_EQ(view->nSheetOriginX, -5) << "mode 1 keeps the origin";
    EXPECT_GT(view->m_pPageGrid->tileCount(), 0);
    // As the screen stood before the switch (mode 1 sized the view anew).
    view->m_nResX = view->m_nResY = 96;
    view->m_nZoom = 10000;
    view->m_nScrollX = c.scrollX;
    view->m_nScrollY = c.scrollY;
    view->m_pPageRecord = list;  // the sheet's laid-out page (the switch lays out its own after)
    ASSERT_EQ(post(256, 720, 1280), 1);
    EXPECT_EQ(view->m_pPageGrid->tileCount(), 0);
    EXPECT_EQ(view->nSheetOriginX, c.col);
    EXPECT_EQ(view->nSheetOriginY, c.row);
    EXPECT_EQ(view->m_nSheetOriginPxX, c.pxX);
    EXPECT_EQ(view->m_nSheetOriginPxY, c.pxY);
  }
  delete view->m_pPageGrid;
  view->m_pPageGrid = nullptr;
  delete list;
}

// The view-mode event's size (the host's keyboard opening over the sheet)
// keeps the active cell in sight once the screen has been painted: rows of 300 twips at 96 dpi, no
// headings, so a view of 300 pixels has 4,500 twips for its rows.
TEST_F(SheetEventOnWorkbook, TheViewModeEventsSizeKeepsTheActiveCellInSight) {
  ASSERT_TRUE(open());
  xlsFrame* frame = KrGetEditDocument();
  ASSERT_NE(frame, nullptr);
  xlsSheetWindow* settings = frame->getSheetView()->getSettings();
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(frame->getCurrentSheet()->getRowHeight(39), 300);
  ASSERT_EQ(frame->getResolution() > 0 ? frame->getResolution() : 96, 96);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(39, 0, 39, 0));
  settings->setFirstRow(0);
  ASSERT_TRUE(frame->layoutCurrentPage());  // as the screen's paint lays it out
  ASSERT_EQ(post(256, 720, 1280), 1);
  EXPECT_EQ(settings->getFirstRow(), 0);  // row 40 shows
  // Rows 34-39 take 1,800 twips, more than half of the 2,700 left below
  // them: row 40 stands 1,500 twips, a third, down.
  ASSERT_EQ(post(256, 720, 300), 1);
  EXPECT_EQ(settings->getFirstRow(), 34);
  ASSERT_EQ(post(256, 720, 1280), 1);
  EXPECT_EQ(settings->getFirstRow(), 34);  // growing never scrolls
}

// The host's screen follows the sheet view through the view-mode event's
// size: what the host reads as its first row is where the resize left the
// sheet view, and the resize starts from where the screen stood. Rows of
// 300 twips (20 pixels) at 96 dpi; a screen of 300 pixels has 4,500 twips
// for its rows.
TEST_F(SheetEventOnWorkbook, TheScreenFollowsTheSheetViewThroughTheViewModeEventsSize) {
  auto topRow = [] {
    uint8_t record[64] = {};
    if (KrGetTopRowLeftColInfo(record) != 1) return -2;
    int32_t row = 0;
    std::memcpy(&row, record + 4, 4);
    return row;
  };
  static const struct {
    const char* name;
    int32_t scrolledTo;  // the row a scroll bar brought to the screen's top first, -1 none
    int32_t activeRow;
    struct Step {
      int32_t height;
      int32_t top;  // the screen's first row after it
    } steps[3];
  } kCases[] = {
      // A cell near the bottom of the tall screen: rows 34-39 take 1,800
      // twips, more than half of the 2,700 left below them, so row 40
      // stands a third down; growing again keeps the top row.
      {"unscrolled", -1, 39, {{1280, 0}, {300, 34}, {1280, 34}}},
      // The screen scrolled to row 20 on its own: the resize starts there,
      // and row 46 ends a third down from row 40.
      {"scrolled", 20, 45, {{1280, 20}, {300, 40}, {1280, 40}}},
      // A cell the smaller screen still shows leaves the screen where it was.
      {"in sight", 20, 25, {{1280, 20}, {300, 20}, {1280, 20}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A150 gives the sheet's page room below the larger screen.
    ASSERT_TRUE(open("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                     "<row r=\"150\"><c r=\"A150\"><v>2</v></c></row></sheetData>"));
    xlsFrame* frame = KrGetEditDocument();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getCurrentSheet()->getRowHeight(c.activeRow), 300);
    view->m_bLoaded = 1;  // open for the host's queries
    view->m_nDocumentClass = 2;
    ASSERT_EQ(post(256, 720, 1280), 1);
    ASSERT_TRUE(frame->layoutCurrentPage());  // as the screen's paint lays it out
    if (c.scrolledTo >= 0) {
      ASSERT_EQ(KrSheetScrollBar(0, 601, c.scrolledTo), 1);
    }
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.activeRow, 0, c.activeRow, 0));
    frame->keepScreenScroll();  // the screen has followed the cell
    for (const auto& step : c.steps) {
      ASSERT_EQ(post(256, 720, step.height), 1) << step.height;
      EXPECT_EQ(topRow(), step.top) << step.height << " scroll " << view->m_nScrollY << " first "
                                    << frame->getSheetView()->getSettings()->getFirstRow();
    }
    ViewerReleaseSheetDocument(view.get());
  }
}

// A tab command that went through leaves the current sheet alone selected
// and gives the view record the new sheet count; a refused one leaves the
// group of tabs as it was.
TEST_F(SheetEventOnWorkbook, ATabCommandEndsTheGroupOfSelectedTabs) {
  struct Case {
    uint16_t sub;
    uint16_t tab;
    int32_t status;
    int32_t sheets;
  };
  const Case cases[] = {
      {3, 1, 1, 3},   // rename the second tab
      {2, 0, 1, 2},   // delete the current first tab (the second becomes current)
      {2, 5, -2, 3},  // no such tab: refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sub) + "/" + std::to_string(c.tab));
    XlsxFixture f;
    f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
                 "<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>";
    f.sheets = {"<sheetData/>", "<sheetData/>", "<sheetData/>"};
    if (KrGetEditDocument() != nullptr) ViewerReleaseSheetDocument(view.get());
    ASSERT_TRUE(openWorkbook(f, TempName("sheet-tab-group")));
    xlsFrame* frame = KrGetEditDocument();
    ASSERT_NE(frame, nullptr);
    xlsSheetView* sheets = frame->getDocWindow()->getSheetView();
    ASSERT_NE(sheets, nullptr);
    ASSERT_EQ(frame->getCurrentSheetIndex(), 0);
    sheets->getBookWindow()->setSelected(0, true);
    sheets->getBookWindow()->setSelected(2, true);
    view->m_nPageCount = 0;
    std::vector<uint8_t> bytes(KrCommandSize(120));
    KrInitCommand(bytes.data(), 773, KrCommandSize(120), 45, nullptr);
    uint8_t* p = KrPayload(bytes.data());
    KrPutU16(p, 2, c.sub);
    std::memcpy(p + 4, "Renamed", 7);
    KrPutU16(p, 98, c.tab);
    KrSheetEditResult result = {{7, 7, 7}, nullptr};
    const int32_t redraws = frame->viewState().redrawCount;
    EXPECT_EQ(ViewerHandleSheetEvent(view.get(), reinterpret_cast<KrEngineCommand*>(bytes.data()), &result), c.status);
    EXPECT_TRUE(sheets->isSheetSelected(0));
    // A done command has the frame show the workbook afresh; a refused one not.
    EXPECT_EQ(frame->viewState().redrawCount > redraws, c.status == 1);
    if (c.status == 1) {
      EXPECT_FALSE(sheets->isSheetSelected(1));
      EXPECT_FALSE(sheets->isSheetSelected(2));
      EXPECT_EQ(view->m_nPageCount, c.sheets);
      EXPECT_EQ(KrGetContext()->m_docOptions.nPageCount, c.sheets);
      EXPECT_EQ(view->m_nCurPage, 1);
    } else {
      EXPECT_TRUE(sheets->isSheetSelected(2));
      EXPECT_EQ(view->m_nPageCount, 0);
    }
  }
}
