// The print layout bridge of the sheet frame: the sheet view's layouts
// start at the printed page's first cell and its breaks end the page, and
// the extent of one screen page counted back from the sheet's end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "XlsxFixture.h"
#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsPrintRCRecord.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrOffCrypt.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

bool OpenPlain(OoxmlPackage* package, const char* path) { return package->open(KrString(path)); }

class SheetPrintBridge : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrOffCrypt::setPackageOpener(OpenPlain);
    KrGetContext()->m_status.nStatus = 1;
  }
  void TearDown() override {
    CloseSheetFrame();
    KrDestroyDecryptContext();
    for (const std::string& p : temps_) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }
  // Opens a one-sheet workbook of the given sheet XML: its frame.
  xlsFrame* open(const std::string& sheetXml) {
    XlsxFixture f;
    f.sheets = {sheetXml};
    const std::string path = "/tmp/sheet-print-bridge-" + std::to_string(getpid()) + ".xlsx";
    const std::string bytes = f.build();
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    temps_.push_back(path);
    SheetPageRequest request;
    if (OpenSheetDocument(path.c_str(), 1, &request) != 1) return nullptr;
    return GetSheetFrame();
  }
  std::vector<std::string> temps_;
};

TEST_F(SheetPrintBridge, ThePrintedPageSetsTheLayoutsStartAndEndsWithBreaks) {
  xlsFrame* frame = open("<sheetData><row r=\"200\"><c r=\"J200\"><v>1</v></c></row></sheetData>");
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getSheetView();
  ASSERT_NE(view, nullptr);
  xlsPainter* painter = view->getPainter();
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(frame->setRCInfoFromPainter(nullptr), 0);

  struct Case {
    uint8_t print;
    int32_t startRow, startCol, endRow, endCol;
    std::vector<int32_t> rowBreaks, colBreaks;
  } cases[] = {
      // The screen's page count: the start moves, no break is added.
      {0, 5, 2, 49, 7, {}, {}},
      // Printing: the page ends after row 49 and column 7.
      {1, 0, 0, 49, 7, {50}, {8}},
      // The next page replaces the breaks of the last one.
      {1, 50, 0, 99, 7, {100}, {8}},
  };
  for (const Case& c : cases) {
    if (c.print == 0) view->resetPrintBreaks();
    xlsPrintRCRecord record;
    record.printMode = c.print;
    record.startRow = c.startRow;
    record.startCol = c.startCol;
    record.endRow = c.endRow;
    record.endCol = c.endCol;
    EXPECT_EQ(frame->setRCInfoFromPainter(&record), 1);
    EXPECT_EQ(painter->getFirstRow(), c.startRow) << c.endRow;
    EXPECT_EQ(painter->getFirstColumn(), c.startCol) << c.endRow;
    EXPECT_EQ(view->printRowBreaks().positions(), c.rowBreaks) << c.endRow;
    EXPECT_EQ(view->printColBreaks().positions(), c.colBreaks) << c.endRow;
    EXPECT_TRUE(view->hasChangedSincePaint());
  }
}

TEST_F(SheetPrintBridge, ThePageExtentCountsBackFromTheEnd) {
  // Rows of 300 twips; the last row (100) twice as high, row 99 hidden.
  xlsFrame* frame = open(
      "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"99\" hidden=\"1\"/>"
      "<row r=\"100\" ht=\"30\" customHeight=\"1\"><c r=\"A100\"><v>1</v></c></row></sheetData>");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->getDefaultRowHeight(), 300);
  const int64_t colW = sheet->getDefaultColumnWidth();
  ASSERT_GT(colW, 0);
  KrGetContext()->m_nCurScreenWidth = 1000000;
  KrGetContext()->m_nCurScreenHeight = 3000;
  frame->computePageExtent(nullptr);  // nothing to fill: no crash

  struct Case {
    uint8_t print;
    int32_t rows, zoomY;
    int32_t firstRow, height;
  } cases[] = {
      // 600 + 0 + 8 x 300 reach 3000 at row 90 (0-based).
      {1, 100, 10000, 91, 600 + 98 * 300},
      // On screen the column heading (320) counts first: seven rows do.
      {0, 100, 10000, 92, 320 + 600 + 98 * 300},
      // At 200 % the page holds half as much.
      {1, 100, 20000, 96, 600 + 98 * 300},
      // Nothing to count, or a page that is never filled: row 1.
      {1, 0, 10000, 1, 0},
      {1, -5, 10000, 1, 0},
      {1, 3, 10000, 1, 900},
      // A zoom of 0 counts as 100 %.
      {1, 100, 0, 91, 600 + 98 * 300},
  };
  for (const Case& c : cases) {
    xlsPrintRCRecord record;
    record.printMode = c.print;
    record.rowCount = c.rows;
    record.zoomY = c.zoomY;
    record.colCount = 3;
    frame->computePageExtent(&record);
    EXPECT_EQ(record.lastPageFirstRow, c.firstRow)
        << c.rows << "@" << c.zoomY << " print " << int(c.print);
    EXPECT_EQ(record.totalHeight, c.height)
        << c.rows << "@" << c.zoomY << " print " << int(c.print);
    // The screen is far wider than three columns.
    EXPECT_EQ(record.lastPageFirstCol, 1);
    EXPECT_EQ(record.totalWidth, (c.print ? 0 : sheet->getRowHeaderWidth()) + 3 * colW);
  }

  // Formulas shown in place of values take twice the width.
  sheet->getWindow()->setShowFormulas(true);
  xlsPrintRCRecord record;
  record.printMode = 1;
  record.colCount = 3;
  frame->computePageExtent(&record);
  EXPECT_EQ(record.totalWidth, 6 * colW);
}

TEST_F(SheetPrintBridge, AHugeCountStaysWithinTheGrid) {
  xlsFrame* frame = open("<sheetData/>");
  ASSERT_NE(frame, nullptr);
  KrGetContext()->m_nCurScreenWidth = 800;
  KrGetContext()->m_nCurScreenHeight = 600;
  xlsPrintRCRecord record;
  record.printMode = 1;
  record.rowCount = INT32_MAX;
  record.colCount = INT32_MAX;
  frame->computePageExtent(&record);
  const xlsSheet* sheet = frame->getCurrentSheet();
  EXPECT_EQ(record.totalHeight,
            static_cast<int32_t>(int64_t{1048576} * sheet->getDefaultRowHeight()));
  EXPECT_GT(record.lastPageFirstRow, 1040000);
  EXPECT_GT(record.lastPageFirstCol, 16000);
}

}  // namespace
