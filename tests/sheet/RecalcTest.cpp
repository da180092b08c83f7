// Recalculation in dependency order: chains, diamonds, areas and names as
// precedents, partial passes after single changes, circular references with
// and without iteration, and chains far longer than any call stack.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sheet/formula/biff/xlsBiffFormulaReader.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsRecalcWalker.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"

namespace {
// A workbook of two sheets whose cells are given as A1 text: a leading "="
// makes a formula cell, anything else a number.
class RecalcTest : public ::testing::Test {
 protected:
  RecalcTest() {
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    book->addSheet(book->getCount());
    book->getSheet(0)->setName(KrString("Sheet1"));
    book->getSheet(1)->setName(KrString("Sheet2"));
    manager = static_cast<xlsFormulaManager*>(book->getFormulaContext());
    manager->setResultNotice(
        [](int32_t code, void* data) { static_cast<std::vector<int32_t>*>(data)->push_back(code); },
        &notices);
  }
  ~RecalcTest() override { delete book; }

  static void parseA1(const char* a1, int32_t* row, int32_t* col) {
    *col = 0;
    while (*a1 >= 'A' && *a1 <= 'Z') *col = *col * 26 + (*a1++ - 'A' + 1);
    --*col;
    *row = std::stoi(a1) - 1;
  }
  void set(const char* a1, const std::string& content, int32_t sheetIndex = 0) {
    int32_t row = 0, col = 0;
    parseA1(a1, &row, &col);
    setAt(sheetIndex, row, col, content);
  }
  void setAt(int32_t sheetIndex, int32_t row, int32_t col, const std::string& content) {
    xlsSheet* sheet = book->getSheet(sheetIndex);
    sheet->ensureCells(row, col, row, col, xlsCellRecord::kDefaultFormat);
    if (content.empty() || content[0] != '=') {
      sheet->getOrCreateCell(row, col)->setNumber(std::stod(content));
    } else {
      xlsCellRecord* old = sheet->getCell(row, col);
      xlsFormulaCell* cell =
          static_cast<xlsFormulaCell*>(manager->createFormulaCell(sheet, row, col));
      int16_t error = 0;
      cell->swapFormula(
          manager->compileFormula(book, sheetIndex, row, col, content.substr(1), &error));
      ASSERT_EQ(error, 0) << content;
      sheet->setCellAt(row, col, cell);
      old->release();
    }
    // The sheet's own operations tell the manager; nothing is announced here.
  }
  double value(const char* a1, int32_t sheetIndex = 0) const {
    int32_t row = 0, col = 0;
    parseA1(a1, &row, &col);
    const xlsCellRecord* cell = book->getSheet(sheetIndex)->getCell(row, col);
    return cell == nullptr ? -999 : cell->getNumber();
  }
  // The cells of the order as A1 text.
  std::string order() {
    std::vector<xlsRecalcEntry> chain;
    xlsRecalcWalker walker;
    const bool circular = walker.order(book, &chain);
    std::string out;
    for (const xlsRecalcEntry& e : chain) {
      if (!out.empty()) out += ' ';
      if (e.sheet != 0) out += std::to_string(e.sheet) + '!';
      out += static_cast<char>('A' + e.col);
      out += std::to_string(e.row + 1);
    }
    return circular ? out + " circular" : out;
  }
  void recalc() { manager->recalculate(book); }

  xlsBook* book;
  xlsFormulaManager* manager;
  std::vector<int32_t> notices;
};

TEST_F(RecalcTest, ChainIsOrderedWhateverTheFillOrder) {
  set("A1", "=B1+1");
  set("B1", "=C1*2");
  set("C1", "3");
  EXPECT_EQ(order(), "B1 A1");
  set("C1", "=3");
  EXPECT_EQ(order(), "C1 B1 A1");
  recalc();
  EXPECT_EQ(value("A1"), 7);
  EXPECT_EQ(value("B1"), 6);
  EXPECT_FALSE(manager->wasCircular());
  EXPECT_TRUE(notices.empty());
}

// The cells of an array block serve places of the matrix computed at its
// first cell: they are ordered after that cell and after what the formula
// reads there, wherever the walk meets them first (here through A1).
TEST_F(RecalcTest, ArrayBlockCellsFollowTheirFirstCell) {
  set("D9", "4");
  set("C5", "=D9+1");
  set("C6", "3");
  set("A1", "=B2+100");
  set("B1", "=C5:C6+C5");
  set("B2", "=0");
  auto* first = static_cast<xlsFormulaCell*>(book->getSheet(0)->getCell(0, 1));
  auto* second = static_cast<xlsFormulaCell*>(book->getSheet(0)->getCell(1, 1));
  second->swapFormula(first->formula());
  first->setArrayRange(0, 1, 1, 1);
  second->setArrayRange(0, 1, 1, 1);
  EXPECT_EQ(order(), "C5 B1 B2 A1");
  struct Step {
    const char* cell;
    const char* content;
    double b1, b2, a1;
  };
  const Step steps[] = {
      {nullptr, nullptr, 10, 8, 108},
      {"D9", "9", 20, 13, 113},  // through the formula cell C5
      {"C6", "7", 20, 17, 117},  // a number the block reads
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cell != nullptr ? s.cell : "first");
    if (s.cell != nullptr) {
      set(s.cell, s.content);
      int32_t row = 0, col = 0;
      parseA1(s.cell, &row, &col);
      manager->cellChanged(book, 0, row, col);
    } else {
      manager->workbookChanged(book);
    }
    recalc();
    EXPECT_EQ(value("B1"), s.b1);
    EXPECT_EQ(value("B2"), s.b2);
    EXPECT_EQ(value("A1"), s.a1);
  }
}

TEST_F(RecalcTest, DiamondComputesEachCellOnceAfterBothSides) {
  set("A1", "1");
  set("B1", "=A1+1");
  set("C1", "=A1*2");
  set("D1", "=B1+C1+B1");  // the same cell read twice is ordered once
  recalc();
  EXPECT_EQ(value("D1"), 6);
  EXPECT_EQ(order(), "B1 C1 D1");
  set("A1", "10");
  recalc();
  EXPECT_EQ(value("D1"), 42);
  EXPECT_EQ(manager->getLastEvaluatedCount(), 3);
}

TEST_F(RecalcTest, AChangedCellRecomputesOnlyItsDependants) {
  set("A1", "1");
  set("B1", "=A1+1");
  set("C1", "=B1+1");
  set("A2", "5");
  set("B2", "=A2*2");
  set("C2", "=B2*2");
  recalc();
  EXPECT_EQ(value("C1"), 3);
  EXPECT_EQ(value("C2"), 20);
  // Marks stored into the other chain show whether it was computed again.
  book->getSheet(0)->getCell(1, 1)->setNumber(-1);
  book->getSheet(0)->getCell(1, 2)->setNumber(-1);
  set("A1", "2");
  recalc();
  EXPECT_EQ(value("C1"), 4);
  EXPECT_EQ(manager->getLastEvaluatedCount(), 2);
  EXPECT_EQ(value("B2"), -1);
  EXPECT_EQ(value("C2"), -1);
  // Nothing changed: nothing is computed.
  recalc();
  EXPECT_EQ(value("C1"), 4);
  // A new formula computes itself and its dependants, not its precedents.
  set("B1", "=A1*100");
  recalc();
  EXPECT_EQ(value("C1"), 201);
  EXPECT_EQ(manager->getLastEvaluatedCount(), 2);
  // A change of the whole workbook computes everything.
  manager->workbookChanged(book);
  recalc();
  EXPECT_EQ(value("C2"), 20);
  EXPECT_EQ(manager->getLastEvaluatedCount(), 4);
}

TEST_F(RecalcTest, TheSheetsCellOperationsMarkTheirDependants) {
  set("A1", "1");
  set("B1", "=A1+1");
  set("C1", "=B1*2");
  set("A3", "5");
  set("A2", "=A3+1");
  recalc();
  ASSERT_EQ(value("C1"), 4);
  xlsSheet* sheet = book->getSheet(0);
  struct Case {
    const char* what;
    std::function<void()> change;
    double b1, c1, a2;
    int32_t evaluated;
  };
  const Case cases[] = {
      {"value written", [&] { sheet->getOrCreateCell(0, 0)->setNumber(4); }, 5, 10, 6, 2},
      {"formula stored", [&] { set("A1", "=7"); }, 8, 16, 6, 3},
      {"cell removed", [&] { sheet->removeCell(0, 0); }, 1, 2, 6, 2},
      {"row deleted", [&] { sheet->deleteRow(2); }, 1, 2, 1, 1},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_TRUE(manager->isGroupDirty(book)) << c.what;
    recalc();
    EXPECT_EQ(value("B1"), c.b1) << c.what;
    EXPECT_EQ(value("C1"), c.c1) << c.what;
    EXPECT_EQ(value("A2"), c.a2) << c.what;
    EXPECT_EQ(manager->getLastEvaluatedCount(), c.evaluated) << c.what;
  }
  // Removing what is not there changes nothing.
  sheet->removeCell(0, 0);
  sheet->removeCell(50, 3);
  EXPECT_FALSE(manager->isGroupDirty(book));
  // Cells written while the workbook is read keep what the file stored:
  // only a formula cell read without a value is computed (and its readers).
  book->loading = 1;
  sheet->getOrCreateCell(2, 0)->setNumber(9);
  set("B1", "=A1+1");
  sheet->getCell(0, 1)->setEmpty();
  book->loading = 0;
  recalc();
  EXPECT_EQ(value("A2"), 1);
  EXPECT_EQ(value("B1"), 1);
  EXPECT_EQ(value("C1"), 2);
  EXPECT_EQ(manager->getLastEvaluatedCount(), 2);
  // Asked for as a whole, everything is computed from what the cells hold.
  manager->workbookChanged(book);
  recalc();
  EXPECT_EQ(value("A2"), 10);
  EXPECT_EQ(manager->getLastEvaluatedCount(), 3);
}

TEST_F(RecalcTest, AreasNamesAndOtherSheetsArePrecedents) {
  set("A1", "=SUM(B1:B3)");
  set("B1", "4");
  set("B2", "=B3+1");
  set("B3", "=1");
  set("A2", "=SUM(Sheet2!A1:A2)");
  set("A1", "=10", 1);
  set("A2", "=Sheet1!B1*2", 1);
  set("A3", "=SUM(Sheet1:Sheet2!C1)");
  set("C1", "=Total", 1);
  xlsName* n = new xlsName(book);
  n->setName(KrString("Total"));
  n->setScope(0);
  n->setPendingText("Sheet1!$A$1");
  book->addName(n);
  set("D1", "=Total*2");
  recalc();
  EXPECT_EQ(value("A1"), 4 + 2 + 1);
  EXPECT_EQ(value("A2"), 18);
  EXPECT_EQ(value("D1"), 14);
  EXPECT_EQ(value("C1", 1), 7);
  EXPECT_EQ(value("A3"), 7);
  const std::string o = " " + order() + " ";
  auto at = [&o](const char* cell) { return o.find(std::string(" ") + cell + " "); };
  EXPECT_LT(at("B3"), at("B2"));
  EXPECT_LT(at("B2"), at("A1"));
  EXPECT_LT(at("A1"), at("D1"));
  EXPECT_LT(at("1!C1"), at("A3"));
  EXPECT_LT(at("1!A2"), at("A2"));
  EXPECT_EQ(o.find("circular"), std::string::npos);
  // A value inside a range reaches the range's readers and theirs.
  set("B1", "5");
  recalc();
  EXPECT_EQ(value("A1"), 8);
  EXPECT_EQ(value("A2"), 20);
  EXPECT_EQ(value("D1"), 16);
  EXPECT_EQ(value("C1", 1), 8);
  EXPECT_EQ(value("A3"), 8);
  // A cell outside every range computes nothing but the name readers,
  // which are always computed, and their readers (A3).
  set("Z9", "1");
  recalc();
  EXPECT_EQ(manager->getLastEvaluatedCount(), 3);
}

// A name's relative reference that passes the last row comes back at row 1,
// for the value and for the order alike.
TEST_F(RecalcTest, ANamesRelativeReferenceWrapsPastTheLastRow) {
  xlsName* n = new xlsName(book);
  n->setName(KrString("Below"));
  n->setScope(0);
  n->setPendingText("Sheet1!XFD1048576");  // relative to A1: up one, left one
  book->addName(n);
  set("C2", "=Below*2");  // reads B1
  set("B1", "=C3+1");
  set("C3", "=4");
  recalc();
  EXPECT_EQ(value("B1"), 5);
  EXPECT_EQ(value("C2"), 10);
  const std::string o = " " + order() + " ";
  EXPECT_LT(o.find(" B1 "), o.find(" C2 "));
}

TEST_F(RecalcTest, CircularReferenceIteratesWithinTheLimits) {
  book->iterationEnabled = 1;
  book->iterationCount = 100;
  book->maxChange = 0.001;
  set("A1", "=B1/2+1");
  set("B1", "=A1");
  EXPECT_EQ(order(), "B1 A1 circular");
  recalc();
  EXPECT_TRUE(manager->wasCircular());
  EXPECT_NEAR(value("A1"), 2, 0.002);
  EXPECT_LT(manager->getLastPassCount(), 100);
  EXPECT_GT(manager->getLastPassCount(), 5);
  // A circle that never settles stops at the iteration count.
  set("A1", "=B1+1");
  recalc();
  EXPECT_EQ(manager->getLastPassCount(), 100);
  EXPECT_EQ(value("A1") - value("B1"), 1);
  // The host hears of the circle once.
  EXPECT_EQ(notices, std::vector<int32_t>{xlsFormulaManager::kResultCircular});
  // One iteration is one ordinary pass.
  book->iterationCount = 1;
  set("A1", "=B1+1");
  recalc();
  EXPECT_EQ(manager->getLastPassCount(), 1);
}

TEST_F(RecalcTest, CircularReferenceWithoutIterationHoldsZero) {
  set("A1", "=B1+1");
  set("B1", "=A1");
  set("C1", "=C1+1");  // itself
  EXPECT_EQ(order(), "B1 A1 C1 circular");
  recalc();
  EXPECT_EQ(value("A1"), 0);
  EXPECT_EQ(value("B1"), 0);
  EXPECT_EQ(value("C1"), 0);
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(RecalcTest, LongChainsNeedNoDeepRecursion) {
  // A(i) reads A(i+1): the walk from A1 goes 100,000 cells deep.
  constexpr int32_t kLength = 100000;
  for (int32_t r = 0; r < kLength - 1; ++r) setAt(0, r, 0, "=A" + std::to_string(r + 2) + "+1");
  setAt(0, kLength - 1, 0, "1");
  recalc();
  EXPECT_EQ(value("A1"), kLength);
  EXPECT_EQ(manager->getLastEvaluatedCount(), kLength - 1);
  setAt(0, kLength - 1, 0, "2");
  recalc();
  EXPECT_EQ(value("A1"), kLength + 1);
  EXPECT_EQ(value("A50000"), kLength - 50000 + 2);
}

TEST_F(RecalcTest, ModelRequestsRecalculateWhenAutomatic) {
  set("A1", "2");
  set("B1", "=A1*3");
  book->automaticCalculation = 1;
  EXPECT_EQ(KrString::compare(book->getSheet(0)->getPlainTextString(0, 1), KrString("6")), 0);
  // A suspended (loading) book is not recalculated.
  set("A1", "3");
  book->loading = 1;
  recalc();
  EXPECT_EQ(value("B1"), 6);
  book->loading = 0;
  recalc();
  EXPECT_EQ(value("B1"), 9);
  // One cell on demand: only that cell, an empty result stored as 0.
  set("C1", "=B1+1");
  set("D1", "=Z99");
  manager->recalcCell(book, 0, 0, 3);
  EXPECT_EQ(book->getSheet(0)->getCell(0, 3)->getType(), xlsValue::kNumber);
  EXPECT_EQ(value("D1"), 0);
  EXPECT_NE(book->getSheet(0)->getCell(0, 2)->getType(), xlsValue::kNumber);
  manager->recalcCell(book, 5, 0, 0);  // no such sheet
  manager->recalcCell(book, 0, 0, 0);  // no formula
  EXPECT_EQ(value("A1"), 3);
}
}  // namespace

namespace {
// After a recalculation of the whole set, formulas no cell holds any more
// are forgotten; the cells keep computing.
TEST_F(RecalcTest, RecalcAllForgetsFormulasNoCellHolds) {
  set("A1", "2");
  set("B1", "=A1*3");
  set("C1", "=B1+1");
  const size_t held = manager->getFormulaCount();
  EXPECT_EQ(manager->recalcAll(book->getBookSet()), 0);
  EXPECT_EQ(value("C1"), 7);
  set("C1", "=B1+100");  // the old formula of C1 is held by no cell now
  EXPECT_EQ(manager->getFormulaCount(), held + 1);
  EXPECT_EQ(manager->recalcAll(book->getBookSet()), 1);
  EXPECT_EQ(manager->getFormulaCount(), held);
  EXPECT_EQ(value("C1"), 106);
  // The index still finds the formulas kept: an equal formula is shared.
  set("D1", "=C1*3");  // as B1's formula: the cell to its left times 3
  EXPECT_EQ(manager->getFormulaCount(), held);
  set("A1", "5");
  EXPECT_EQ(manager->recalcAll(book->getBookSet()), 0);
  EXPECT_EQ(value("C1"), 115);
  EXPECT_EQ(value("D1"), 345);
}
}  // namespace

namespace {
// Without iteration a circle holds 0 while the rest of the workbook is
// computed (the cells after it from those zeros); a self-reference in a
// branch that is never taken is no circle. Regression: a circle once left
// every other formula of the workbook uncomputed.
TEST_F(RecalcTest, CircleWithoutIterationLeavesTheRestComputed) {
  set("E1", "4");
  set("A1", "=B1+1");
  set("B1", "=A1");
  set("C1", "=E1*2");
  set("D1", "=A1+3");
  set("F1", "=IF(E1>0,E1+1,F1)");
  recalc();
  EXPECT_EQ(value("A1"), 0);
  EXPECT_EQ(value("B1"), 0);
  EXPECT_EQ(value("C1"), 8);
  EXPECT_EQ(value("D1"), 3);
  EXPECT_EQ(value("F1"), 5);
  EXPECT_EQ(notices, std::vector<int32_t>{xlsFormulaManager::kResultCircular});
}

TEST_F(RecalcTest, SelfReferenceInABranchNotTakenIsNoCircle) {
  set("E1", "4");
  set("F1", "=IF(E1>0,E1+1,F1)");
  set("G1", "=F1*10");
  recalc();
  EXPECT_EQ(value("F1"), 5);
  EXPECT_EQ(value("G1"), 50);
  EXPECT_FALSE(manager->wasCircular());
  EXPECT_TRUE(notices.empty());
}
}  // namespace

namespace {
// 3-D references follow their sheets when a sheet is put before them and
// when sheets are deleted; a span inside the deleted block becomes #REF!.
TEST_F(RecalcTest, QualifiedReferencesFollowMovedAndDeletedSheets) {
  book->addSheet(book->getCount());
  book->addSheet(book->getCount());
  book->getSheet(2)->setName(KrString("Sheet3"));
  book->getSheet(3)->setName(KrString("Sheet4"));
  for (int32_t s = 1; s <= 3; ++s) set("A1", std::to_string(10 * s), s);
  set("A1", "=Sheet2!A1");
  set("B1", "=SUM(Sheet2:Sheet4!A1)");
  set("C1", "=Sheet3!A1+Sheet4!A1");
  recalc();
  EXPECT_EQ(value("A1"), 10);
  EXPECT_EQ(value("B1"), 60);
  auto text = [this](const char* a1) {
    int32_t row = 0, col = 0;
    parseA1(a1, &row, &col);
    const auto* cell = static_cast<const xlsFormulaCell*>(book->getSheet(0)->getCell(row, col));
    return cell->formula()->toText(row, col);
  };
  // A new sheet in second place: the references still name their sheets.
  book->addSheet(1);
  book->getSheet(1)->setName(KrString("New"));
  recalc();
  EXPECT_EQ(text("A1"), "Sheet2!A1");
  EXPECT_EQ(value("A1"), 10);
  EXPECT_EQ(value("B1"), 60);
  // Deleting Sheet3 (now index 3): the span shrinks to Sheet2:Sheet4, the
  // reference to Sheet3 alone becomes #REF!.
  book->removeRange(3, 1);
  book->renumberSheets();
  manager->sheetsDeleted(book, 3, 3);
  recalc();
  EXPECT_EQ(text("B1"), "SUM(Sheet2:Sheet4!A1)");
  EXPECT_EQ(value("B1"), 40);
  EXPECT_EQ(text("C1"), "#REF!A1+Sheet4!A1");
  // Deleting every sheet of a span.
  book->removeRange(2, 2);
  book->renumberSheets();
  manager->sheetsDeleted(book, 2, 3);
  recalc();
  EXPECT_EQ(text("B1"), "SUM(#REF!A1)");
  EXPECT_EQ(book->getSheet(0)->getCell(0, 1)->getType(), xlsValue::kError);
}
}  // namespace

namespace {
TEST_F(RecalcTest, PrecisionAsDisplayedKeepsTheShownNumber) {
  set("A1", "=1/3");
  set("B1", "=A1*3");
  set("C1", "=2/3");  // General: full precision
  xlsCellFormat* twoPlaces = new xlsCellFormat();
  twoPlaces->formatIndex = 2;  // "0.00"
  book->getSheet(0)->getCell(0, 0)->setFormatIndex(
      static_cast<uint16_t>(book->addCellFormat(twoPlaces)));
  recalc();
  EXPECT_DOUBLE_EQ(value("A1"), 1.0 / 3);
  EXPECT_DOUBLE_EQ(value("B1"), 1);
  book->precisionAsDisplayed = 1;
  manager->markBookDirty(book);
  recalc();
  EXPECT_DOUBLE_EQ(value("A1"), 0.33);
  EXPECT_DOUBLE_EQ(value("B1"), 0.99);
  EXPECT_DOUBLE_EQ(value("C1"), 2.0 / 3);
}
}  // namespace

namespace {

// The host's time check interrupts a long pass: the manager stays usable,
// and the next recalculation resumes at the interrupted cell unless the
// workbook changed in between.
int g_checks = 0;
int g_throwAt = 0;
void InterruptingCheck() {
  if (++g_checks == g_throwAt) throw std::runtime_error("time slice used up");
}

TEST_F(RecalcTest, InterruptedPassResumesAtItsCell) {
  constexpr int32_t kCells = 300;
  set("A1", "1");
  for (int32_t r = 2; r <= kCells; ++r) {
    set(("A" + std::to_string(r)).c_str(), "=A" + std::to_string(r - 1) + "+1");
  }
  const std::string last = "A" + std::to_string(kCells);
  for (bool changeBetween : {false, true}) {
    SCOPED_TRACE(changeBetween ? "changed in between" : "resumed");
    manager->workbookChanged(book);
    g_checks = 0;
    g_throwAt = 2;  // the second check: after 2 x 64 cells
    xlsFormulaManager::setTimeCheck(InterruptingCheck);
    EXPECT_THROW(recalc(), std::runtime_error);
    const int32_t before = manager->getLastEvaluatedCount();
    EXPECT_EQ(before, 2 * xlsFormulaManager::kTimeCheckCells - 1);
    EXPECT_TRUE(manager->isGroupDirty(book));
    if (changeBetween) {
      set("A1", "10");
      manager->cellChanged(book, 0, 0, 0);
    }
    xlsFormulaManager::setTimeCheck(nullptr);
    recalc();
    EXPECT_FALSE(manager->isGroupDirty(book));
    EXPECT_EQ(value(last.c_str()), changeBetween ? kCells + 9 : kCells);
    // Resumed: only the cells the interrupted pass had not reached (the
    // changed book orders again and computes the cells that read A1).
    EXPECT_EQ(manager->getLastEvaluatedCount(), changeBetween ? kCells - 1 : kCells - 1 - before);
  }
}


// A pass that is not full walks the chain without moving the place an
// interrupted pass resumes at: interrupted, it is begun again whole, where
// a full pass resumes at its interrupted cell. Both end with every value
// current.
TEST_F(RecalcTest, OnlyAFullPassMovesThePlaceToResumeAt) {
  constexpr int32_t kCells = 300;
  set("A1", "1");
  for (int32_t r = 2; r <= kCells; ++r) {
    set(("A" + std::to_string(r)).c_str(), "=A" + std::to_string(r - 1) + "+1");
  }
  const std::string last = "A" + std::to_string(kCells);
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "not full");
    manager->workbookChanged(book);
    g_checks = 0;
    g_throwAt = 2;  // the second check: after 2 x 64 cells
    xlsFormulaManager::setTimeCheck(InterruptingCheck);
    EXPECT_THROW(manager->recalcGroup(book, full), std::runtime_error);
    const int32_t before = manager->getLastEvaluatedCount();
    EXPECT_EQ(before, 2 * xlsFormulaManager::kTimeCheckCells - 1);
    EXPECT_TRUE(manager->isGroupDirty(book));
    xlsFormulaManager::setTimeCheck(nullptr);
    recalc();
    EXPECT_FALSE(manager->isGroupDirty(book));
    EXPECT_EQ(value(last.c_str()), kCells);
    EXPECT_EQ(manager->getLastEvaluatedCount(), full ? kCells - 1 - before : kCells - 1);
  }
}

// The cleanup keeps the formulas the rules of conditional formats borrow,
// and every formula while a BIFF codec that may hold some is alive.
TEST_F(RecalcTest, RecalcAllKeepsFormulasOtherHoldersBorrow) {
  set("A1", "7");
  xlsSheet* sheet = book->getSheet(0);
  auto* rule = new xlsCondRule(book);
  ASSERT_TRUE(rule->addFormulaText(sheet, 0, 0, "A1>5"));
  auto* format = new xlsCondFormat();
  format->addRange(xlsRange(0, 0, 3, 0));
  format->addRule(rule);
  ASSERT_TRUE(sheet->getCondFormatHolder()->getList()->appendFormat(format));
  const xlsFormula* borrowed = rule->formulas[0];
  ASSERT_NE(borrowed, nullptr);
  const size_t held = manager->getFormulaCount();
  manager->recalcAll(book->getBookSet());
  EXPECT_EQ(manager->getFormulaCount(), held);
  EXPECT_TRUE(rule->evaluateBool(sheet, borrowed, 0, 0));
  // A formula nobody holds stays while a codec is alive, and goes after.
  int16_t error = 0;
  ASSERT_NE(manager->compileFormula(book, 0, 0, 0, "A1*12345", &error), nullptr);
  {
    std::unique_ptr<xlsBiffFormulaReader> codec = manager->createBiffFormulaReader(book, 2);
    manager->recalcAll(book->getBookSet());
    EXPECT_EQ(manager->getFormulaCount(), held + 1);
  }
  EXPECT_EQ(manager->recalcAll(book->getBookSet()), 1);
  EXPECT_EQ(manager->getFormulaCount(), held);
  EXPECT_TRUE(rule->evaluateBool(sheet, borrowed, 0, 0));
}
}  // namespace

// After the cleanup of a full recalculation the defined names carry the
// mark of use exactly when a formula cell reaches them, directly or through
// another name, and a name whose last user went is unmarked by the next one.
TEST_F(RecalcTest, CleanupMarksTheNamesTheCellsStillUse) {
  auto addName = [&](const char* text, const char* formula) {
    xlsName* n = new xlsName(book);
    n->setName(KrString(text));
    n->setScope(0);
    n->setPendingText(formula);
    book->addName(n);
    return n;
  };
  xlsName* base = addName("Base", "Sheet1!$B$1");
  xlsName* total = addName("Total", "Base*2");
  xlsName* spare = addName("Spare", "Sheet1!$B$2");
  set("B1", "4");
  set("B2", "5");
  set("A1", "=Total+1");
  set("A2", "=Spare", 1);
  manager->recalcAll(book->getBookSet());
  EXPECT_EQ(value("A1"), 9);
  EXPECT_EQ(total->getMark(), -2);
  EXPECT_EQ(base->getMark(), -2);  // through Total
  EXPECT_EQ(spare->getMark(), -2);
  set("A2", "=1", 1);
  manager->recalcAll(book->getBookSet());
  EXPECT_EQ(spare->getMark(), -1);
  EXPECT_EQ(total->getMark(), -2);
  EXPECT_EQ(base->getMark(), -2);
}

namespace {
// A chain computed from its cursor to its end: the cursor ends past the
// last cell, cells before it stay as they were, numbers are kept as shown
// under precision as displayed, and a cursor at the end computes nothing.
TEST_F(RecalcTest, ChainsComputeFromTheirCursor) {
  set("A1", "1");
  set("A2", "=A1/3");
  set("A3", "=A2*3");
  set("A4", "=A3+1");
  std::vector<xlsRecalcEntry> chain;
  xlsRecalcWalker walker;
  ASSERT_FALSE(walker.order(book, &chain));
  ASSERT_EQ(chain.size(), 3u);
  xlsCellFormat* twoPlaces = new xlsCellFormat();
  twoPlaces->formatIndex = 2;  // "0.00"
  book->getSheet(0)->getCell(1, 0)->setFormatIndex(static_cast<uint16_t>(book->addCellFormat(twoPlaces)));
  book->precisionAsDisplayed = 1;
  size_t cursor = 0;
  EXPECT_EQ(manager->recalcChain(book, chain, &cursor), 3);
  EXPECT_EQ(cursor, 3u);
  EXPECT_DOUBLE_EQ(value("A2"), 0.33);
  EXPECT_DOUBLE_EQ(value("A3"), 0.99);
  EXPECT_DOUBLE_EQ(value("A4"), 1.99);
  // From the third cell only: A2 and A3 keep their values.
  set("A1", "2");
  book->precisionAsDisplayed = 0;
  cursor = 2;
  EXPECT_EQ(manager->recalcChain(book, chain, &cursor), 1);
  EXPECT_DOUBLE_EQ(value("A2"), 0.33);
  EXPECT_DOUBLE_EQ(value("A4"), 1.99);
  EXPECT_EQ(manager->recalcChain(book, chain, &cursor), 0);
  EXPECT_EQ(manager->recalcChain(nullptr, chain, &cursor), 0);
  EXPECT_FALSE(manager->isCalcLatched());
}

// A sheet set to the alternate expression evaluation computes its formulas
// so (text counts as 0), in a recalculation and for a text computed there;
// the workbook's other sheets keep the ordinary rules.
TEST_F(RecalcTest, ASheetsAlternateEvaluationRulesItsFormulas) {
  set("A1", "=\"3\"+1");
  set("A1", "=\"3\"+1", 1);
  book->getSheet(0)->setAlternateEvaluation(true);
  recalc();
  EXPECT_EQ(value("A1"), 1);
  EXPECT_EQ(value("A1", 1), 4);
  for (int32_t sheet : {0, 1}) {
    xlsOperand v;
    ASSERT_TRUE(manager->evaluateText("\"2\"*5", book, sheet, 0, 0, &v));
    ASSERT_EQ(v.type, xlsOperand::kNumber);
    EXPECT_EQ(v.number, sheet == 0 ? 0 : 10) << sheet;
  }
}

// A text computed at a cell without keeping its formula: references read
// from that cell, a text that does not compile or is empty gives false.
TEST_F(RecalcTest, TextsComputeAtACellWithoutBeingKept) {
  set("A1", "4");
  set("B1", "5", 1);
  const size_t held = manager->getFormulaCount();
  const struct {
    const char* text;
    int32_t row, col;
    bool ok;
    double value;
  } cases[] = {
      {"1+2", 0, 0, true, 3},
      {"A1*2", 0, 0, true, 8},
      {"B1+1", 0, 0, true, 1},  // empty: 0
      {"Sheet2!B1", 3, 3, true, 5},
      {"SUM(A1,Sheet2!B1)", 0, 2, true, 9},
      {"1+)", 0, 0, false, 0},
      {"", 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    xlsOperand v;
    EXPECT_EQ(manager->evaluateText(c.text, book, 0, c.row, c.col, &v), c.ok) << c.text;
    if (c.ok) {
      ASSERT_EQ(v.type, xlsOperand::kNumber) << c.text;
      EXPECT_DOUBLE_EQ(v.number, c.value) << c.text;
    }
  }
  EXPECT_EQ(manager->getFormulaCount(), held);
}
}  // namespace

namespace {
// The readers a changed cell reaches through areas of every shape the
// dependency graph files apart: a short area across two row blocks, a
// tall one, a wide one, and a 3-D span; and a replaced formula that no
// longer reads what its old text read.
TEST_F(RecalcTest, ChangedCellsReachTheReadersOfEveryAreaShape) {
  set("B1", "=SUM(A60:A70)");          // short, across the blocks of rows 0-63 and 64-127
  set("C1", "=SUM(A1:A5000)");         // tall
  set("D1", "=SUM(A65:Z65)");          // wide
  set("E1", "=SUM(Sheet1:Sheet2!A65)");  // on both sheets
  set("F1", "=A5000*2");
  recalc();
  struct Case {
    const char* cell;
    int32_t sheet;
    double value;
    int32_t evaluated;  // the readers computed
  };
  const Case cases[] = {
      {"A62", 0, 1, 2},    // B1 and C1
      {"A65", 0, 2, 4},    // B1, C1, D1, E1
      {"A65", 1, 3, 1},    // E1 alone (another sheet)
      {"Y65", 0, 4, 1},    // D1
      {"A5000", 0, 5, 2},  // C1 and F1
      {"A6000", 0, 6, 0},  // outside every area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    set(c.cell, std::to_string(c.value), c.sheet);
    recalc();
    EXPECT_EQ(manager->getLastEvaluatedCount(), c.evaluated);
  }
  EXPECT_EQ(value("B1"), 1 + 2);
  EXPECT_EQ(value("C1"), 1 + 2 + 5);
  EXPECT_EQ(value("D1"), 2 + 4);
  EXPECT_EQ(value("E1"), 2 + 3);
  EXPECT_EQ(value("F1"), 10);
  // F1 reads another cell now: its old precedent reaches nothing.
  set("F1", "=A1+1");
  recalc();
  EXPECT_EQ(value("F1"), 1);
  set("A5000", "7");
  recalc();
  EXPECT_EQ(manager->getLastEvaluatedCount(), 1);  // C1 only
  EXPECT_EQ(value("F1"), 1);
  // A formula cell turned into a number leaves the graph: its readers
  // follow it, and the cells it read reach it no more.
  set("G1", "=F1*10");
  recalc();
  EXPECT_EQ(value("G1"), 10);
  set("F1", "3");
  recalc();
  EXPECT_EQ(value("G1"), 30);
  set("A1", "100");
  recalc();
  EXPECT_EQ(value("G1"), 30);
}
}  // namespace

namespace {
// Every formula cell of the sheet computed again on its own, without the
// pass's shared totals: the value a plain walk gives.
void ExpectSameAsAPlainWalk(xlsBook* book, xlsFormulaManager* manager, int32_t sheetIndex) {
  xlsSheet* sheet = book->getSheet(sheetIndex);
  for (int32_t r = 0; r < sheet->getCount(); ++r) {
    const xlsRow* row = sheet->getRow(r);
    for (int32_t c = 0; row != nullptr && c < row->getCount(); ++c) {
      const xlsCellRecord* cell = row->cellAt(c);
      if (cell == nullptr || !cell->isFormula()) continue;
      xlsOperand plain;
      ASSERT_TRUE(manager->evaluate(static_cast<const xlsFormulaCell*>(cell)->formula(), book, sheetIndex, r, c,
                                    &plain));
      SCOPED_TRACE("row " + std::to_string(r + 1) + " column " + std::to_string(c + 1));
      if (plain.type == xlsOperand::kError) {
        EXPECT_EQ(cell->getType(), xlsValue::kError);
        EXPECT_EQ(cell->getNumber(), plain.number);
      } else {
        ASSERT_EQ(plain.type, xlsOperand::kNumber);
        // The same number to the last bit: the totals add in the walk's order.
        EXPECT_EQ(cell->getNumber(), plain.number);
      }
    }
  }
}
}  // namespace

// Growing ranges (down a column, along a row), many SUMs of one range, a
// SUM whose area is not its first number, an area of formula cells of the
// same pass, shrinking ranges and an error inside the growing range: the
// values a full pass gives are those of each formula computed alone, and
// an edit afterwards computes from the new value.
TEST_F(RecalcTest, GrowingRangesGiveTheSumsOfAPlainWalk) {
  constexpr int32_t kRows = 300;
  for (int32_t r = 0; r < kRows; ++r) {
    const std::string n = std::to_string(r + 1);
    // Fractions whose sums round differently in another order.
    xlsCellRecord* number = book->getSheet(0)->getOrCreateCell(r, 0);
    number->setNumber(0.1 * (r % 7) + 1e-9 * r);
    if (r % 11 == 5) number->setString(KrString("text"));
    set(("B" + n).c_str(), "=SUM(A$1:A" + n + ")");
    set(("C" + n).c_str(), "=SUM(B$1:B" + n + ")");  // formula cells of the same pass
    set(("D" + n).c_str(), "=SUM(A$1:A" + n + ",0.3)");
    set(("E" + n).c_str(), "=SUM(0.3,A$1:A" + n + ")");
    set(("F" + n).c_str(), "=SUM(A$1:A$" + std::to_string(kRows) + ")");
    set(("G" + n).c_str(), "=SUM(A$1:A" + std::to_string(kRows - r) + ")");
    set(("H" + n).c_str(), "=SUM(I$1:I" + n + ")");
    if (r == 150)
      set(("I" + n).c_str(), "=1/0");
    else
      book->getSheet(0)->getOrCreateCell(r, 8)->setNumber(r * 0.01 + 1e-12);
  }
  // Along a row: the running totals of row 310.
  for (int32_t c = 0; c < 26; ++c) {
    book->getSheet(0)->getOrCreateCell(309, c)->setNumber(0.7 * c + 0.01);
    setAt(0, 310, c, "=SUM($A310:" + std::string(1, static_cast<char>('A' + c)) + "310)");
  }
  manager->workbookChanged(book);
  recalc();
  ExpectSameAsAPlainWalk(book, manager, 0);
  EXPECT_EQ(book->getSheet(0)->getCell(151, 7)->getType(), xlsValue::kError);  // past the error
  EXPECT_EQ(book->getSheet(0)->getCell(149, 7)->getType(), xlsValue::kNumber);
  // An edit inside the ranges: the readers take the new value.
  set("A10", "1000.25");
  recalc();
  ExpectSameAsAPlainWalk(book, manager, 0);
  EXPECT_GT(value("B300"), 1000);
}

// A SUM over an area that INDIRECT names is ordered without its cells (it
// may be computed before them); a later SUM of the same area named by its
// own reference takes nothing from the first.
TEST_F(RecalcTest, AnAreaNamedByTextLendsNoTotal) {
  for (int32_t r = 0; r < 40; ++r) {
    const std::string n = std::to_string(r + 1);
    setAt(0, r, 0, std::to_string(r + 1));
    set(("B" + n).c_str(), "=A" + n + "*2");
  }
  set("C1", "=SUM(INDIRECT(\"B1:B40\"))");
  set("D40", "=SUM(B1:B40)");
  manager->workbookChanged(book);
  recalc();
  for (int32_t r = 0; r < 40; ++r) book->getSheet(0)->getCell(r, 0)->setNumber(100);
  manager->workbookChanged(book);
  recalc();
  EXPECT_EQ(value("D40"), 40 * 200);
}
