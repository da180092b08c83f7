// Inserting and deleting cells, rows and columns: the cells move with their
// records, merged areas, hyperlinks and comments, and every formula of the
// workbook keeps pointing at the same cells (a reference to a deleted cell
// becomes #REF!). The table of cases below was checked by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SheetTestHelpers.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/undo/xlsSheetBackup.h"

namespace {

class SheetShiftTest : public ::testing::Test {
 protected:
  SheetShiftTest() {
    xlsSetLargeGrid(false);
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    while (book->getCount() < 3) book->addSheet(book->getCount());
    for (int32_t i = 0; i < 3; ++i) book->getSheet(i)->setName(SheetKr("Sheet" + std::to_string(i + 1)));
    sheet = book->getSheet(0);
  }
  ~SheetShiftTest() override { delete book; }

  static xlsRange at(const std::string& a1) {
    xlsRangeRef r;
    readA1Reference(a1.data(), a1.size(), &r);
    return xlsRange(r.row1, r.col1, r.row2, r.col2);
  }
  void put(xlsSheet* s, const std::string& a1, const std::string& text) {
    const xlsRange r = at(a1);
    ASSERT_EQ(s->enterText(r.row1, r.col1, SheetKr(text)), 1) << a1 << " " << text;
  }
  static std::string formula(const xlsSheet* s, const std::string& a1) {
    const xlsRange r = at(a1);
    const xlsCellRecord* cell = s->getCell(r.row1, r.col1);
    if (cell == nullptr) return "<none>";
    if (!cell->isFormula()) return "<value>";
    return static_cast<const xlsFormulaCell*>(cell)->formula()->toText(r.row1, r.col1);
  }
  double number(const xlsSheet* s, const std::string& a1) {
    const xlsRange r = at(a1);
    const xlsCellRecord* cell = s->getCell(r.row1, r.col1);
    return cell == nullptr ? -999 : cell->getNumber();
  }
  void recalc() {
    auto* m = static_cast<xlsFormulaManager*>(book->getFormulaContext());
    m->markBookDirty(book);
    m->recalcGroup(book, true);
  }

  xlsBook* book;
  xlsSheet* sheet;
};

}  // namespace

TEST_F(SheetShiftTest, FormulasFollowTheirCells) {
  enum Op { kInsertRows, kDeleteRows, kInsertColumns, kDeleteColumns, kDeleteLeft, kInsertDown };
  struct Case {
    Op op;
    const char* range;  // the inserted or deleted cells
    const char* at;     // the formula's cell before and after (it does not move)
    const char* before;
    const char* after;
  };
  static const Case kCases[] = {
      // Three rows inserted at row 5.
      {kInsertRows, "A5:A7", "K1", "A1:A10", "A1:A13"},
      {kInsertRows, "A5:A7", "K1", "A6", "A9"},
      {kInsertRows, "A5:A7", "K1", "A5:A10", "A8:A13"},
      {kInsertRows, "A5:A7", "K1", "A3+A1:A4", "A3+A1:A4"},
      {kInsertRows, "A5:A7", "K1", "SUM(A:C)", "SUM(A:C)"},
      {kInsertRows, "A5:A7", "K1", "SUM(3:5)", "SUM(3:8)"},
      {kInsertRows, "A5:A7", "K1", "A65533", "A65536"},
      {kInsertRows, "A5:A7", "K1", "A65534", "#REF!"},
      {kInsertRows, "A5:A7", "K1", "$A$6+$A6+A$6", "$A$9+$A9+A$9"},
      {kInsertRows, "A5:A7", "K1", "(A6)*2", "(A9)*2"},
      {kInsertRows, "A5:A7", "K1", "(A65534)*2", "(#REF!)*2"},
      {kInsertRows, "A5:A7", "K1", "5+B65535", "5+#REF!"},
      // Rows 5 to 7 deleted.
      {kDeleteRows, "A5:A7", "K1", "SUM(A1:A10)", "SUM(A1:A7)"},
      {kDeleteRows, "A5:A7", "K1", "SUM(A3:A6)", "SUM(A3:A4)"},
      {kDeleteRows, "A5:A7", "K1", "A8+SUM(A8:A12)", "A5+SUM(A5:A9)"},
      {kDeleteRows, "A5:A7", "K1", "A6", "#REF!"},
      {kDeleteRows, "A5:A7", "K1", "SUM(A5:A7)", "SUM(#REF!)"},
      {kDeleteRows, "A5:A7", "K1", "SUM(A6:A10)", "SUM(A6:A7)"},
      {kDeleteRows, "A5:A7", "K1", "SUM(A:A)", "SUM(A:A)"},
      // A column inserted at B, and column B deleted.
      {kInsertColumns, "B1", "A10", "B1+A1+$B$2+IU1", "C1+A1+$C$2+IV1"},
      {kInsertColumns, "B1", "A10", "SUM(B:B)+SUM(A:B)+SUM(1:1)", "SUM(C:C)+SUM(A:C)+SUM(1:1)"},
      {kInsertColumns, "B1", "A10", "IV1", "#REF!"},
      {kDeleteColumns, "B1", "A10", "C1+SUM(A1:C1)+SUM(A:C)", "B1+SUM(A1:B1)+SUM(A:B)"},
      {kDeleteColumns, "B1", "A10", "B1", "#REF!"},
      // B2:C2 deleted, the cells on their right shifted left.
      {kDeleteLeft, "B2:C2", "A5", "SUM(A2:E2)", "SUM(A2:C2)"},
      {kDeleteLeft, "B2:C2", "A5", "D2", "B2"},
      {kDeleteLeft, "B2:C2", "A5", "B2", "#REF!"},
      {kDeleteLeft, "B2:C2", "A5", "SUM(C2:D2)", "SUM(#REF!)"},
      {kDeleteLeft, "B2:C2", "A5", "SUM(A1:E3)", "SUM(A1:E3)"},
      // B2:B3 inserted, the cells below shifted down (columns outside stay).
      {kInsertDown, "B2:B3", "D1", "B2+B5+C2", "B4+B7+C2"},
      {kInsertDown, "B2:B3", "D1", "SUM(B1:B4)", "SUM(B1:B6)"},
      {kInsertDown, "B2:B3", "D1", "SUM(A1:B4)", "SUM(A1:B4)"},
  };
  for (const Case& c : kCases) {
    xlsSheet* s = sheet;
    s->reset(false);
    put(s, c.at, std::string("=") + c.before);
    const xlsRange r = at(c.range);
    switch (c.op) {
      case kInsertRows: EXPECT_EQ(s->insertCells(r, xlsSheet::kWholeRows), 1); break;
      case kDeleteRows: EXPECT_EQ(s->deleteCells(r, xlsSheet::kWholeRows), 1); break;
      case kInsertColumns: EXPECT_EQ(s->insertCells(r, xlsSheet::kWholeColumns), 1); break;
      case kDeleteColumns: EXPECT_EQ(s->deleteCells(r, xlsSheet::kWholeColumns), 1); break;
      case kDeleteLeft: EXPECT_EQ(s->deleteCells(r, xlsSheet::kShiftColumns), 1); break;
      case kInsertDown: EXPECT_EQ(s->insertCells(r, xlsSheet::kShiftRows), 1); break;
    }
    EXPECT_EQ(formula(s, c.at), c.after) << c.before << " after " << c.op << " " << c.range;
  }
}

// A formula one cell alone holds is adjusted in its own tokens; one that
// two cells share, or that a copy kept for undo holds too, on a copy: the
// other holders keep theirs.
TEST_F(SheetShiftTest, FormulasOtherHoldersShareStayAsTheyWere) {
  put(sheet, "A1", "2");
  put(sheet, "A2", "3");
  put(sheet, "C1", "=$A$1+1");
  put(sheet, "C2", "=$A$1+1");    // the same formula as C1
  put(sheet, "D1", "=$A$2*10");
  xlsSheetBackup kept;
  kept.capture(sheet, xlsSheetBackup::kWhole, 0, 0);  // D1's formula held twice
  put(sheet, "B1", "=A1*$A$2");   // alone
  recalc();
  ASSERT_EQ(number(sheet, "B1"), 6);
  const auto* b1 = static_cast<const xlsFormulaCell*>(sheet->getCell(0, 1));
  const xlsFormula* alone = b1->formula();
  ASSERT_TRUE(sheet->insertCells(at("A1"), xlsSheet::kWholeRows));
  EXPECT_EQ(static_cast<const xlsFormulaCell*>(sheet->getCell(1, 1))->formula(), alone);  // in place
  EXPECT_EQ(formula(sheet, "B2"), "A2*$A$3");
  EXPECT_EQ(formula(sheet, "C2"), "$A$2+1");
  EXPECT_EQ(formula(sheet, "C3"), "$A$2+1");
  EXPECT_EQ(formula(sheet, "D2"), "$A$3*10");
  recalc();
  EXPECT_EQ(number(sheet, "B2"), 6);
  EXPECT_EQ(number(sheet, "C3"), 3);
  EXPECT_EQ(number(sheet, "D2"), 30);
  // The copy kept for undo holds the formulas as they were.
  kept.restore(sheet);
  EXPECT_EQ(formula(sheet, "D1"), "$A$2*10");
  EXPECT_EQ(formula(sheet, "C2"), "$A$1+1");
}

TEST_F(SheetShiftTest, MovedFormulasKeepTheirReferences) {
  put(sheet, "A1", "1");
  put(sheet, "A11", "11");
  put(sheet, "A10", "=A1+A11+$A$1");
  put(sheet, "B20", "=A10*2");
  recalc();
  EXPECT_EQ(number(sheet, "B20"), 26);
  ASSERT_EQ(sheet->insertCells(at("A5:A7"), xlsSheet::kWholeRows), 1);
  EXPECT_EQ(formula(sheet, "A13"), "A1+A14+$A$1");
  EXPECT_EQ(formula(sheet, "B23"), "A13*2");
  EXPECT_EQ(sheet->getCell(9, 0), nullptr);
  recalc();
  EXPECT_EQ(number(sheet, "B23"), 26);
  // The cell a formula reads goes: the formula reads #REF!.
  ASSERT_EQ(sheet->deleteCells(at("A14"), xlsSheet::kWholeRows), 1);
  EXPECT_EQ(formula(sheet, "A13"), "A1+#REF!+$A$1");
  recalc();
  EXPECT_EQ(sheet->getCell(21, 1)->getType(), xlsValue::kError);
}

TEST_F(SheetShiftTest, OtherSheetsAndNamesFollowTheSheetThatChanged) {
  xlsSheet* two = book->getSheet(1);
  put(two, "A1", "=Sheet1!A6+A6+SUM(Sheet1:Sheet3!A6)");
  put(sheet, "B1", "=Sheet2!A6+A6");
  auto addName = [&](const char* text, int32_t scope, const char* formulaText) {
    auto* name = new xlsName(book);
    name->setName(SheetKr(text));
    name->setScope(scope);
    xlsSheetCellSource source(book, -1);
    ASSERT_EQ(name->compileFormula(&source, 0, 0, formulaText), 0);
    book->addName(name);
  };
  addName("Qualified", 0, "Sheet1!$A$6");
  addName("Local", 1, "$A$6");
  addName("Bookwide", 0, "$A$6");
  ASSERT_EQ(sheet->insertCells(at("A5:A7"), xlsSheet::kWholeRows), 1);
  EXPECT_EQ(formula(two, "A1"), "Sheet1!A9+A6+SUM(Sheet1:Sheet3!A6)");
  EXPECT_EQ(formula(sheet, "B1"), "Sheet2!A6+A9");
  EXPECT_EQ(book->findName(SheetKr("Qualified"), 0)->getFormula()->toText(), "Sheet1!$A$9");
  EXPECT_EQ(book->findName(SheetKr("Local"), 0)->getFormula()->toText(), "$A$9");
  EXPECT_EQ(book->findName(SheetKr("Bookwide"), 0)->getFormula()->toText(), "$A$6");
  // Sheet2's edit moves only what lies on Sheet2.
  ASSERT_EQ(two->insertCells(at("A1:A2"), xlsSheet::kWholeRows), 1);
  EXPECT_EQ(formula(two, "A3"), "Sheet1!A9+A8+SUM(Sheet1:Sheet3!A6)");
  EXPECT_EQ(formula(sheet, "B1"), "Sheet2!A8+A9");
}

TEST_F(SheetShiftTest, RecordsMergedAreasLinksAndCommentsMove) {
  sheet->setRowHeights(3, 3, 600, 0);
  sheet->setRowHeaderText(6, SheetKr("seven"));
  put(sheet, "A4", "top");
  sheet->addMergedRanges(at("A4:B6"));
  sheet->addMergedRanges(at("C10:D11"));
  sheet->rebuildMergedCells();
  xlsHyperlink link;
  link.range = at("E8");
  link.address = SheetKr("http://example.com");
  sheet->getHyperlinks()->add(link);
  sheet->getComments()->set(xlsComment(7, 5));
  ASSERT_EQ(sheet->insertCells(at("A5:A6"), xlsSheet::kWholeRows), 1);
  // The inserted rows take the record of the row above them.
  EXPECT_EQ(sheet->getRowHeight(3), 600);
  EXPECT_EQ(sheet->getRowHeight(4), 600);
  EXPECT_EQ(sheet->getRowHeight(6), sheet->getDefaultRowHeight());
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(sheet->getRowHeaderText(8))), "seven");
  EXPECT_TRUE(sheet->getRowHeaderText(6).isEmpty());
  ASSERT_NE(sheet->getMergedRange(3, 0), nullptr);
  EXPECT_TRUE(sheet->getMergedRange(3, 0)->equals(at("A4:B8")));
  ASSERT_NE(sheet->getMergedRange(11, 2), nullptr);
  EXPECT_TRUE(sheet->getMergedRange(11, 2)->equals(at("C12:D13")));
  EXPECT_NE(sheet->peekHyperlinks()->find(9, 4), nullptr);
  EXPECT_EQ(sheet->peekHyperlinks()->find(7, 4), nullptr);
  EXPECT_NE(sheet->peekComments()->find(9, 5), nullptr);
  // Deleting rows that cut through an area keeps the rest merged; deleting
  // all its rows removes it.
  ASSERT_EQ(sheet->deleteCells(at("A5:A6"), xlsSheet::kWholeRows), 1);
  EXPECT_TRUE(sheet->getMergedRange(3, 0)->equals(at("A4:B6")));
  ASSERT_EQ(sheet->deleteCells(at("A10:A11"), xlsSheet::kWholeRows), 1);
  EXPECT_EQ(sheet->getMergedRangeCount(), 1);
  EXPECT_NE(sheet->peekComments()->find(7, 5), nullptr);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(sheet->getRowHeaderText(6))), "seven");
}

// A record the readers share between equal cells is one object: a cell that
// moves takes a private copy along, and the cells that stay keep theirs.
TEST_F(SheetShiftTest, MovedCellsLeaveTheRecordsTheyShared) {
  struct Case {
    const char* block;
    int32_t rowShift, colShift;
    const char* movedTo;
  };
  const Case cases[] = {
      {"A5:XFD1048576", 2, 0, "A7"},   // whole rows inserted
      {"A5:B20", 3, 0, "A8"},          // part of the rows, down
      {"A5:B20", -2, 0, "A3"},         // part of the rows, up (the gap cleared)
      {"A5:Z5", 0, 2, "C5"},           // along the row
  };
  xlsCacheManager* cache = sheet->getCacheManager();
  ASSERT_NE(cache, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    for (const char* a1 : {"A1", "A5"}) {
      const xlsRange r = at(a1);
      xlsCellRecord* cell = sheet->getOrCreateCell(r.row1, r.col1);
      cell->setNumber(5);
      xlsCellRecord* equal = nullptr;
      if (cache->share(cell, &equal, false) == xlsCacheManager::kFound) {
        sheet->getRow(r.row1)->setAt(r.col1, equal);
        cell->release();
      }
    }
    xlsCellRecord* stays = sheet->getCell(0, 0);
    ASSERT_EQ(stays, sheet->getCell(4, 0));
    ASSERT_EQ(stays->refCount(), 2);
    const xlsRange b = at(c.block);
    if (c.rowShift < 0) sheet->clearBlock(b.row1 + c.rowShift, b.col1, b.row1 - 1, b.col2, false, 0, xlsSheet::kClearAll, false, true);
    sheet->shiftCells(b.row1, b.col1, b.row2, b.col2, c.rowShift, c.colShift, c.rowShift > 0 || c.colShift > 0);
    const xlsRange to = at(c.movedTo);
    const xlsCellRecord* moved = sheet->getCell(to.row1, to.col1);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, stays);
    EXPECT_FALSE(moved->isShared());
    EXPECT_DOUBLE_EQ(moved->getNumber(), 5);
    EXPECT_EQ(sheet->getCell(0, 0), stays);
    EXPECT_EQ(stays->refCount(), 1);
    sheet->clearBlock(0, 0, 40, 30, false, 0, xlsSheet::kClearAll, false, true);
  }
}

// Moving whole columns moves text between columns of other widths: the
// heights of every used row are to be fitted again, and only theirs.
TEST_F(SheetShiftTest, WholeColumnsMovedLeaveTheUsedRowsToFit) {
  put(sheet, "B3", "x");
  put(sheet, "D9", "y");
  for (const bool insert : {true, false}) {
    SCOPED_TRACE(insert);
    int32_t first = -1, last = -1;
    sheet->takePendingRowHeights(&first, &last);
    ASSERT_EQ(insert ? sheet->insertCells(at("A1"), xlsSheet::kWholeColumns)
                     : sheet->deleteCells(at("A1"), xlsSheet::kWholeColumns),
              1);
    ASSERT_TRUE(sheet->takePendingRowHeights(&first, &last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 8);
  }
}

TEST_F(SheetShiftTest, InsertedCellsTakeTheFormatsOfTheLineBefore) {
  put(sheet, "B4", "x");
  put(sheet, "C4", "y");
  sheet->getCell(3, 1)->setFormatIndex(17);
  ASSERT_EQ(sheet->insertCells(at("A5:A6"), xlsSheet::kWholeRows), 1);
  for (int32_t r : {4, 5}) {
    ASSERT_NE(sheet->getCell(r, 1), nullptr) << r;
    EXPECT_EQ(sheet->getCell(r, 1)->getFormatIndex(), 17);
    EXPECT_EQ(sheet->getCell(r, 1)->getType(), xlsValue::kEmpty);
    EXPECT_EQ(sheet->getCell(r, 2), nullptr);  // the default format needs no cell
  }
}

TEST_F(SheetShiftTest, NothingLeavesTheGrid) {
  // Content at the last row refuses an insertion of rows.
  put(sheet, "A65536", "last");
  EXPECT_EQ(sheet->insertCells(at("A1"), xlsSheet::kWholeRows), xlsSheet::kEditPushedOut);
  EXPECT_NE(sheet->getCell(65535, 0), nullptr);
  // A formatted empty cell and a merged area there are dropped instead.
  sheet->removeCell(65535, 0);
  sheet->ensureCells(65535, 2, 65535, 2, 17);
  sheet->addMergedRanges(at("E65535:F65536"));
  sheet->addMergedRanges(at("E100:F65534"));
  sheet->rebuildMergedCells();
  put(sheet, "K1", "=A65536+A1");
  ASSERT_EQ(sheet->insertCells(at("A1"), xlsSheet::kWholeRows), 1);
  EXPECT_LE(sheet->getCount(), 65536);
  EXPECT_EQ(sheet->getCell(65535, 2), nullptr);
  EXPECT_EQ(formula(sheet, "K2"), "#REF!+A2");
  for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) EXPECT_LE(sheet->getMergedRangeAt(i)->row2, 65535);
  EXPECT_EQ(sheet->getMergedRangeCount(), 1);
  // Deleting every row leaves an empty, valid sheet.
  ASSERT_EQ(sheet->deleteCells(xlsRange(0, 0, 65535, 255), xlsSheet::kWholeRows), 1);
  EXPECT_EQ(sheet->getCount(), 0);
  EXPECT_EQ(sheet->getMergedRangeCount(), 0);
  EXPECT_EQ(sheet->getRowHeight(0), sheet->getDefaultRowHeight());
  put(sheet, "A1", "again");
  EXPECT_EQ(sheet->getCount(), 1);
}

TEST_F(SheetShiftTest, ProtectedCellsRefuseTheMove) {
  put(sheet, "A3", "locked");
  sheet->setProtected(true);
  EXPECT_EQ(sheet->insertCells(at("A1"), xlsSheet::kWholeRows), xlsSheet::kEditProtected);
  EXPECT_EQ(sheet->deleteCells(at("A1"), xlsSheet::kWholeRows), xlsSheet::kEditProtected);
  EXPECT_NE(sheet->getCell(2, 0), nullptr);
}

TEST_F(SheetShiftTest, ValuesStayWhenRowsAndColumnsComeAndGo) {
  for (int32_t r = 1; r <= 10; ++r) put(sheet, "A" + std::to_string(r), std::to_string(r));
  put(sheet, "B1", "=SUM(A1:A10)");
  put(sheet, "C5", "=A5*2");
  put(sheet, "D1", "=INDEX(A1:A10,1)");
  put(sheet, "F1", "=A5");
  recalc();
  EXPECT_EQ(number(sheet, "B1"), 55);
  ASSERT_EQ(sheet->insertCells(at("A3:A4"), xlsSheet::kWholeRows), 1);
  ASSERT_EQ(sheet->insertCells(at("A1"), xlsSheet::kWholeColumns), 1);
  recalc();
  EXPECT_EQ(number(sheet, "C1"), 55);
  EXPECT_EQ(number(sheet, "D7"), 10);
  EXPECT_EQ(number(sheet, "E1"), 1);
  EXPECT_EQ(number(sheet, "G1"), 5);
  // Row 7 held the 5 and the formula that doubled it.
  ASSERT_EQ(sheet->deleteCells(at("A7"), xlsSheet::kWholeRows), 1);
  recalc();
  EXPECT_EQ(number(sheet, "C1"), 50);
  EXPECT_EQ(sheet->getCell(6, 3), nullptr);
  EXPECT_EQ(formula(sheet, "G1"), "#REF!");
  EXPECT_EQ(sheet->getCell(0, 6)->getType(), xlsValue::kError);
}

namespace {
// The value of every formula cell of the book, by sheet and place.
std::vector<std::string> FormulaValues(xlsBook* book) {
  std::vector<std::string> out;
  for (int32_t s = 0; s < book->getCount(); ++s) {
    const xlsSheet* sheet = book->getSheet(s);
    for (int32_t r = 0; r < sheet->getCount(); ++r) {
      const xlsRow* row = sheet->getRow(r);
      for (int32_t c = 0; row != nullptr && c < row->getCount(); ++c) {
        const xlsCellRecord* cell = row->cellAt(c);
        if (cell == nullptr || !cell->isFormula()) continue;
        char text[96];
        std::snprintf(text, sizeof text, "%d!R%dC%d type %d %.17g", s, r + 1, c + 1, cell->getType(),
                      cell->getNumber());
        out.push_back(text);
      }
    }
  }
  return out;
}
}  // namespace

// Lines inserted and deleted after the workbook was computed: the graph
// follows the cells, the pass after the edit computes only the cells whose
// values may change (areas that grew or shrank, references cut, places
// told by ROW and its kin) and what reads them, and every value is the one
// a full recalculation gives; later edits reach their readers where they
// now stand.
TEST_F(SheetShiftTest, ShiftedLinesComputeWhatTheyChangeOnly) {
  auto* m = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  xlsSheet* two = book->getSheet(1);
  for (int32_t r = 1; r <= 20; ++r) {
    const std::string n = std::to_string(r);
    put(sheet, "A" + n, std::to_string(r * 3 % 17));
    put(sheet, "B" + n, "=A" + n + "*2");
    put(sheet, "H" + n, "=B" + n + "+1");
  }
  put(sheet, "C1", "=SUM(A1:A20)");
  put(sheet, "C2", "=SUM(A$1:A5)");
  put(sheet, "D1", "=ROW(A10)");
  put(sheet, "D2", "=ROW()");
  put(sheet, "E1", "=ROWS(A1:A20)");
  put(sheet, "E2", "=INDEX(A1:A20,5)");
  put(sheet, "F1", "=SUM(A:A)");
  put(sheet, "G1", "=A15");
  put(sheet, "G2", "=COLUMN(H1)");
  put(two, "A1", "=Sheet1!A12*10+SUM(Sheet1!B3:B4)");
  auto* name = new xlsName(book);
  name->setName(SheetKr("Column"));
  name->setScope(0);
  xlsSheetCellSource source(book, -1);
  ASSERT_EQ(name->compileFormula(&source, 0, 0, "Sheet1!$A$1:$A$20"), 0);
  book->addName(name);
  put(sheet, "F2", "=SUM(Column)");
  m->recalculate(book);
  ASSERT_EQ(number(sheet, "B20"), 20 * 3 % 17 * 2);

  struct Case {
    const char* what;
    bool insert;
    const char* range;
    int32_t mode;
    int32_t mostComputed;  // -1: not counted
  };
  const Case cases[] = {
      {"two rows inserted at row 3", true, "A3:A4", xlsSheet::kWholeRows, -1},
      // Few of the formula cells move: the graph moves them one by one.
      {"a row inserted at row 19", true, "A19", xlsSheet::kWholeRows, -1},
      {"rows 5-6 deleted", false, "A5:A6", xlsSheet::kWholeRows, -1},
      {"a column inserted at B", true, "B1", xlsSheet::kWholeColumns, -1},
      {"column D deleted", false, "D1", xlsSheet::kWholeColumns, -1},
      {"cells inserted down at A8", true, "A8:A9", xlsSheet::kShiftRows, -1},
      {"cells deleted up at A2", false, "A2", xlsSheet::kShiftRows, -1},
      // Below every cell: the whole-column SUM and the cells computed on
      // every pass (the reader of a name, and ROWS, volatile here).
      {"a row inserted below everything", true, "A60", xlsSheet::kWholeRows, 3},
      {"the first row deleted", false, "A1", xlsSheet::kWholeRows, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A change waiting for the pass moves with its cell.
    put(sheet, "A12", std::to_string(100 + c.mode));
    m->recalculate(book);
    const int32_t result = c.insert ? sheet->insertCells(at(c.range), c.mode) : sheet->deleteCells(at(c.range), c.mode);
    ASSERT_EQ(result, 1);
    m->recalculate(book);
    if (c.mostComputed >= 0) EXPECT_LE(m->getLastEvaluatedCount(), c.mostComputed);
    const std::vector<std::string> partial = FormulaValues(book);
    recalc();
    EXPECT_EQ(partial, FormulaValues(book));
    // An edit of a moved cell reaches its readers.
    put(sheet, "A15", std::to_string(40 + c.mode));
    m->recalculate(book);
    const std::vector<std::string> edited = FormulaValues(book);
    recalc();
    EXPECT_EQ(edited, FormulaValues(book));
  }
}

// A thousand rows of formulas reading their own row, a row inserted above
// them: none is computed again.
TEST_F(SheetShiftTest, ARowAboveLocalFormulasComputesNone) {
  auto* m = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  for (int32_t r = 1; r <= 1000; ++r) {
    const std::string n = std::to_string(r);
    put(sheet, "A" + n, n);
    put(sheet, "B" + n, "=A" + n + "*2+$A$1");
  }
  m->recalculate(book);
  ASSERT_EQ(sheet->insertCells(at("A1"), xlsSheet::kWholeRows), 1);
  m->recalculate(book);
  EXPECT_EQ(m->getLastEvaluatedCount(), 0);
  EXPECT_EQ(number(sheet, "B1001"), 2001);
  put(sheet, "A2", "5");  // the old A1, which every formula reads
  m->recalculate(book);
  EXPECT_EQ(m->getLastEvaluatedCount(), 1000);
  EXPECT_EQ(number(sheet, "B1001"), 2005);
}
