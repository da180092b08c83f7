// The result codes of a workbook's recalculation reach the host through the
// sheet-result poster the viewer installs at start-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSheet.h"
#include "tests/sheet/SheetEngineHeap.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/sheet/SheetResultNotice.h"

namespace {
// Results are kept in the order they arrive. The hook is a plain function pointer with no object
// to carry state, so the record is a global, and each test must start with it empty.
std::vector<std::pair<int32_t, int32_t>> g_results;

int32_t RecordSheetResult(int32_t value, int32_t value2) {
  g_results.emplace_back(value, value2);
  return 0;
}

class SheetResultNoticeTest : public ::testing::Test {
 protected:
  // The hook table is set before the notice is installed, so the route to RecordSheetResult is
  // complete before a test builds its workbook.
  SheetResultNoticeTest() {
    g_results.clear();
    hooks_.sendSheetResultToUI = RecordSheetResult;
    KrSetHostCallbackHooks(&hooks_);
    SheetInstallResultNotice();
  }
  ~SheetResultNoticeTest() override {
    // These sinks are static and outlive the fixture. All three are cleared along with the hook
    // table, or a later test in the same process would still report into g_results.
    xlsFormulaManager::setDefaultResultNotice(nullptr, nullptr);
    shPivotTableEventProcessor::setDefaultNotify(nullptr);
    xlsAutoFilter::setResultNotice(nullptr);
    KrSetHostCallbackHooks(nullptr);
  }

  // A formula cell at (row, col) of sheet 0, stored through the sheet.
  static void setFormula(xlsBook* book, int32_t row, int32_t col, const std::string& text) {
    xlsSheet* sheet = book->getSheet(0);
    xlsFormulaContext* fc = book->getFormulaContext();
    sheet->ensureCells(row, col, row, col, xlsCellRecord::kDefaultFormat);
    // The old cell is fetched before setCellAt replaces it and released only afterwards, so the
    // sheet never holds a released cell. ensureCells comes first so that there is a cell to fetch.
    xlsCellRecord* old = sheet->getCell(row, col);
    xlsFormulaCell* cell = static_cast<xlsFormulaCell*>(fc->createFormulaCell(sheet, row, col));
    int16_t error = 0;
    cell->swapFormula(fc->compileFormula(book, 0, row, col, text, &error));
    ASSERT_EQ(error, 0) << text;
    ASSERT_TRUE(sheet->setCellAt(row, col, cell));
    old->release();
  }

  SheetEngineHeap heap_;  // the model's texts live on the engine heap
  // Static because KrSetHostCallbackHooks is given its address.
  static KrHostCallbackHooks hooks_;
};
KrHostCallbackHooks SheetResultNoticeTest::hooks_{};

TEST_F(SheetResultNoticeTest, CircularWorkbookTellsTheHostOnce) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  // A1 = B1+1 and B1 = A1 add 1 on every round, so the change never drops below 0.001 and the
  // values cannot settle.
  book.iterationEnabled = 1;
  book.iterationCount = 100;
  book.maxChange = 0.001;
  setFormula(&book, 0, 0, "B1+1");
  setFormula(&book, 0, 1, "A1");
  book.getFormulaContext()->recalculate(&book);
  // A precedent written through the sheet runs the circle again.
  setFormula(&book, 0, 0, "B1+2");
  book.getFormulaContext()->recalculate(&book);
  // g_results is not cleared between the two recalculations, so a single entry shows that the
  // second run added none.
  const std::vector<std::pair<int32_t, int32_t>> once = {{xlsFormulaManager::kResultCircular, 0}};
  EXPECT_EQ(g_results, once);
}

TEST_F(SheetResultNoticeTest, WorkbookWithoutCircleTellsTheHostNothing) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  // A1 is stored before B1 has a value; the recalculation must then give 2 + 1 = 3.
  setFormula(&book, 0, 0, "B1+1");
  setFormula(&book, 0, 1, "2");
  book.getFormulaContext()->recalculate(&book);
  EXPECT_EQ(book.getSheet(0)->getCell(0, 0)->getNumber(), 3);
  EXPECT_TRUE(g_results.empty());
}
TEST_F(SheetResultNoticeTest, LoadedSheetsTellTheHostOfTheirPivotTables) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  book.addSheet(book.getCount());
  auto table = std::make_unique<xlsPivotTableDef>();
  table->location = xlsRange(2, 0, 5, 2);
  ASSERT_TRUE(book.getSheet(1)->getPivotTables()->add(std::move(table)));
  // The sink a document's processor starts with is the host's.
  ASSERT_NE(shPivotTableEventProcessor::init(), nullptr);
  // The return value equals the second number sent: 1 for the sheet with a pivot table, 0 for the
  // one without, which is still reported.
  EXPECT_EQ(shPivotTableEventProcessor::onSheetLoad(book.getSheet(1)), 1);
  EXPECT_EQ(shPivotTableEventProcessor::onSheetLoad(book.getSheet(0)), 0);
  shPivotTableEventProcessor::destroy();
  const std::vector<std::pair<int32_t, int32_t>> told = {{PivotSheetNotice::kCode, 1},
                                                         {PivotSheetNotice::kCode, 0}};
  EXPECT_EQ(g_results, told);
  // Without a set-up processor nothing is sent.
  g_results.clear();
  // The default sink is still installed here; only the processor is gone.
  shPivotTableEventProcessor::onSheetLoad(book.getSheet(1));
  EXPECT_TRUE(g_results.empty());
}

// The autofilter's codes carry the opened menu's column, else the number
// of filter columns.
TEST_F(SheetResultNoticeTest, AutofilterCodesCarryTheOpenColumnOrTheColumnCount) {
  xlsAutoFilter filter;
  // The two values differ so that the source shows: codes 0 and 3 send the count 3, code 1 sends
  // column 2, although openColumn stays 2 throughout.
  filter.popup->columnCount = 3;
  filter.popup->openColumn = 2;
  filter.sendResult(xlsAutoFilter::kResultMenus);
  filter.sendResult(xlsAutoFilter::kResultMenuOpened);
  filter.sendResult(xlsAutoFilter::kResultRanges);
  const std::vector<std::pair<int32_t, int32_t>> told = {{0, 3}, {1, 2}, {3, 3}};
  EXPECT_EQ(g_results, told);
}
}  // namespace
