// References follow cells that the model inserts, deletes or moves: areas
// stretch and shrink with the edges that lie in the moved block, references
// left only on overwritten or deleted cells become #REF!, a moved formula
// keeps its relative parts on the same cells, and shared formulas are
// copied, never changed in place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsReferenceAdjuster.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsName.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/base/xlsSheetFormulaList.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
constexpr int32_t kRowMax = 0xFFFF, kColMax = 0xFF;  // the small grid

void parseCell(const std::string& a1, int32_t* row, int32_t* col) {
  size_t i = 0;
  *col = 0;
  while (i < a1.size() && a1[i] >= 'A' && a1[i] <= 'Z') *col = *col * 26 + (a1[i++] - 'A' + 1);
  --*col;
  *row = std::stoi(a1.substr(i)) - 1;
}

// "A5:IV65533" on a sheet of the book.
xlsCellBlock block(xlsBook* book, const std::string& a1, int32_t sheet = 0) {
  xlsCellBlock b;
  b.book = book;
  b.sheet1 = b.sheet2 = sheet;
  const size_t colon = a1.find(':');
  parseCell(a1.substr(0, colon), &b.row1, &b.col1);
  if (colon == std::string::npos) {
    b.row2 = b.row1, b.col2 = b.col1;
  } else {
    parseCell(a1.substr(colon + 1), &b.row2, &b.col2);
  }
  return b;
}

class ReferenceAdjusterTest : public ::testing::Test {
 protected:
  ReferenceAdjusterTest() {
    xlsSetLargeGrid(false);
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    while (book->getCount() < 3) book->addSheet(book->getCount());
    book->getSheet(0)->setName(KrString("Sheet1"));
    book->getSheet(1)->setName(KrString("Sheet2"));
    book->getSheet(2)->setName(KrString("Sheet3"));
    manager = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  }
  ~ReferenceAdjusterTest() override { delete book; }

  const xlsFormula* compile(const std::string& text, const std::string& at, int32_t sheet = 0) {
    int32_t row = 0, col = 0;
    parseCell(at, &row, &col);
    int16_t error = 0;
    const xlsFormula* f = manager->compileFormula(book, sheet, row, col, text, &error);
    EXPECT_EQ(error, 0) << text;
    return f;
  }

  // The formula text at `at` after the move (a cell that stays put).
  std::string adjusted(xlsReferenceAdjuster& adjuster, const std::string& text,
                       const std::string& at = "Z1", bool moved = false,
                       const std::string& movedTo = "") {
    const xlsFormula* f = compile(text, at);
    if (f == nullptr) return "(parse failed)";
    const std::string now = moved ? movedTo : at;
    int32_t row = 0, col = 0;
    parseCell(now, &row, &col);
    std::unique_ptr<xlsFormula> copy = adjuster.adjustCellFormula(*f, book, 0, row, col, moved);
    return (copy ? copy.get() : f)->toText(row, col);
  }

  void setCell(const std::string& a1, const std::string& content, int32_t sheetIndex = 0) {
    int32_t row = 0, col = 0;
    parseCell(a1, &row, &col);
    xlsSheet* sheet = book->getSheet(sheetIndex);
    sheet->ensureCells(row, col, row, col, xlsCellRecord::kDefaultFormat);
    if (content[0] != '=') {
      sheet->getOrCreateCell(row, col)->setNumber(std::stod(content));
      return;
    }
    xlsCellRecord* old = sheet->getCell(row, col);
    xlsFormulaCell* cell = static_cast<xlsFormulaCell*>(manager->createFormulaCell(sheet, row, col));
    cell->swapFormula(compile(content.substr(1), a1, sheetIndex));
    sheet->setCellAt(row, col, cell);
    old->release();
  }
  const xlsFormulaCell* formulaCell(const std::string& a1, int32_t sheetIndex = 0) const {
    int32_t row = 0, col = 0;
    parseCell(a1, &row, &col);
    const xlsCellRecord* c = book->getSheet(sheetIndex)->getCell(row, col);
    return c != nullptr && c->isFormula() ? static_cast<const xlsFormulaCell*>(c) : nullptr;
  }
  std::string cellText(const std::string& a1) const {
    const xlsFormulaCell* c = formulaCell(a1);
    return c == nullptr ? "(no formula)" : c->formula()->toText(c->getRow(), c->getColumn());
  }

  xlsBook* book;
  xlsFormulaManager* manager;
};

struct Case {
  const char* before;
  const char* after;
};

struct Move {
  const char* what;
  const char* source;
  const char* destination;
  uint32_t flags;
  std::vector<Case> cases;
};

TEST_F(ReferenceAdjusterTest, ReferencesFollowInsertedDeletedAndMovedCells) {
  const uint32_t del = xlsReferenceAdjuster::kDelete;
  const std::vector<Move> moves = {
      {"three rows inserted before row 5", "A5:IV65533", "A8:IV65536", 0,
       {{"A1:A10", "A1:A13"},
        {"A6", "A9"},
        {"A5:A10", "A8:A13"},
        {"A3", "A3"},
        {"A1:A4", "A1:A4"},
        {"A:C", "A:C"},
        {"3:5", "3:8"},
        {"A65533", "A65536"},
        {"A65534", "#REF!"},
        {"SUM($B$2:B7)*2", "SUM($B$2:B10)*2"}}},
      {"rows 5 to 7 deleted", "A8:IV65536", "A5:IV65533", del,
       {{"A1:A10", "A1:A7"},
        {"A3:A6", "A3:A4"},
        {"A8", "A5"},
        {"A4:A5", "A4:A4"},
        {"A8:A12", "A5:A9"},
        {"A5:A7", "#REF!"},
        {"A5:A6", "#REF!"},
        {"A6:A10", "A6:A7"},
        {"A:A", "A:A"}}},
      {"B2:C2 deleted, cells shifted left", "D2:IV2", "B2:IT2", del,
       {{"A2:E2", "A2:C2"},
        {"D2", "B2"},
        {"B2", "#REF!"},
        {"C2:D2", "#REF!"},
        {"A1:E3", "A1:E3"}}},
      {"A1:B2 moved to D5:E6", "A1:B2", "D5:E6", 0,
       {{"A1:B2", "D5:E6"},
        {"A1", "D5"},
        {"$A$1", "$D$5"},
        {"D5", "#REF!"},
        {"E6:F7", "E6:F7"},
        {"A1:A10", "A1:A10"},
        {"$A$6:$A$4", "$A$4:$A$6"},
        {"(A1)*2", "(D5)*2"},
        {"(D5)*2", "(#REF!)*2"},
        {"IF(D5>0,A1,B9)", "IF(#REF!>0,D5,B9)"}}},
      {"A3:A4 moved to A8:A9", "A3:A4", "A8:A9", 0,
       {{"A1:A4", "A1:A9"},
        {"A1:A3", "A1:A8"},
        {"A3:A10", "A8:A10"},
        {"A3:A5", "A3:A5"},
        {"A1:A12", "A1:A12"},
        {"A8:A12", "A8:A12"},
        {"A6:A8", "A6:A8"}}},
      {"A3:A4 moved to A8:A9 over deleted cells", "A3:A4", "A8:A9", del,
       {{"A1:A12", "A1:A7"}, {"A8:A12", "A10:A12"}, {"A6:A8", "A6:A7"}}},
  };
  for (const Move& m : moves) {
    xlsReferenceAdjuster adjuster(block(book, m.source), block(book, m.destination), m.flags,
                                  kRowMax, kColMax);
    for (const Case& c : m.cases) {
      EXPECT_EQ(adjusted(adjuster, c.before), c.after) << m.what << ": " << c.before;
    }
  }
}

// A formula whose cell moved with the block keeps its relative references
// on the cells they named; references into the block follow it.
TEST_F(ReferenceAdjusterTest, MovedFormulaKeepsItsRelativeParts) {
  {
    xlsReferenceAdjuster adjuster(block(book, "A10"), block(book, "C20"), 0, kRowMax, kColMax);
    EXPECT_EQ(adjusted(adjuster, "A1", "A10", true, "C20"), "A1");
    EXPECT_EQ(adjusted(adjuster, "A1+$B$3", "A10", true, "C20"), "A1+$B$3");
  }
  xlsReferenceAdjuster adjuster(block(book, "A9:A10"), block(book, "C19:C20"), 0, kRowMax,
                                kColMax);
  EXPECT_EQ(adjusted(adjuster, "A9", "A10", true, "C20"), "C19");
  EXPECT_EQ(adjusted(adjuster, "$A$9", "A10", true, "C20"), "$C$19");
  EXPECT_EQ(adjusted(adjuster, "A9*B1", "A10", true, "C20"), "C19*B1");
  // A formula that stayed, reading a moved cell.
  EXPECT_EQ(adjusted(adjuster, "A9", "E1"), "C19");
}

// Only references whose sheets all lie in the moved block's sheets move;
// names keep their relative parts and the sheets of their references.
TEST_F(ReferenceAdjusterTest, SheetsDecideWhatMoves) {
  xlsReferenceAdjuster onSecond(block(book, "A1:B2", 1), block(book, "D5:E6", 1), 0, kRowMax,
                                kColMax);
  EXPECT_EQ(adjusted(onSecond, "SUM(Sheet1:Sheet3!A1)"), "SUM(Sheet1:Sheet3!A1)");
  EXPECT_EQ(adjusted(onSecond, "Sheet2!A1+A1"), "Sheet2!D5+A1");
  EXPECT_EQ(adjusted(onSecond, "Sheet2!D5+Sheet3!A1"), "#REF!+Sheet3!A1");

  const xlsFormula* name = compile("Sheet2!$A$1:$B$2+Sheet2!A1", "A1");
  ASSERT_NE(name, nullptr);
  std::unique_ptr<xlsFormula> copy = onSecond.adjustFreeFormula(*name, book, -1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->toText(0, 0), "Sheet2!$D$5:$E$6+Sheet2!A1");

  // The anchor of an object moved through the block.
  int32_t r1 = 0, c1 = 0, r2 = 1, c2 = 1;
  bool cut = true;
  EXPECT_TRUE(onSecond.adjustArea(book, 1, &r1, &c1, &r2, &c2, &cut));
  EXPECT_FALSE(cut);
  EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{4, 3, 5, 4}));
  r1 = 4, c1 = 3, r2 = 4, c2 = 3;
  EXPECT_FALSE(onSecond.adjustArea(book, 1, &r1, &c1, &r2, &c2, &cut));
  EXPECT_TRUE(cut);  // only overwritten cells: left as it was
  // Pushed off the grid: cut; the coordinates moved before the failing one
  // keep their moved values, the failing one its value off the grid.
  xlsReferenceAdjuster down(block(book, "A1:A10"), block(book, "A65530:A65539"), 0, kRowMax,
                            kColMax);
  r1 = 0, c1 = 0, r2 = 9, c2 = 0;
  cut = false;
  EXPECT_TRUE(down.adjustArea(book, 0, &r1, &c1, &r2, &c2, &cut));
  EXPECT_TRUE(cut);
  EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{65529, 0, 65538, 0}));
  EXPECT_EQ(adjusted(down, "A10+1"), "#REF!+1");
  // A later reference the move leaves alone is not cut.
  r1 = 20, r2 = 30;
  EXPECT_FALSE(down.adjustArea(book, 0, &r1, &c1, &r2, &c2, &cut));
  EXPECT_FALSE(cut);
}

// Through the manager: cells already moved by the model learn their place,
// shared formulas are copied, names follow, and the workbook computes again.
TEST_F(ReferenceAdjusterTest, ManagerAdjustsCellsAndNamesOfTheWorkbook) {
  for (int32_t r = 1; r <= 13; ++r) setCell("A" + std::to_string(r), std::to_string(r));
  setCell("C1", "=SUM(A1:A10)");
  setCell("C2", "=A4+A5");
  setCell("D2", "=B4+B5");  // the same formula as C2, one column over
  ASSERT_EQ(formulaCell("C2")->formula(), formulaCell("D2")->formula());
  setCell("E1", "=5+A1");   // fused by the optimizing manager
  xlsName* name = new xlsName(book);
  name->setName(KrString("Upper"));
  int16_t error = 0;
  name->setFormula(new xlsFormula(*manager->compileFormula(book, 0, 0, 0, "Sheet1!$A$5:$A$6",
                                                           &error)));
  book->addName(name);
  manager->recalculate(book);
  EXPECT_EQ(formulaCell("C1")->getNumber(), 55);

  // Three rows inserted before row 5 (the values of A5:A13 stand for the
  // cells the model pushed down).
  const xlsFormula* shared = formulaCell("C2")->formula();
  manager->adjustReferences(block(book, "A5:" + std::string("IV") + std::to_string(xlsRowCount() - 3)),
                            block(book, "A8:IV" + std::to_string(xlsRowCount())), 0);
  EXPECT_EQ(cellText("C1"), "SUM(A1:A13)");
  EXPECT_EQ(cellText("C2"), "A4+A8");
  EXPECT_EQ(cellText("D2"), "B4+B8");
  EXPECT_EQ(shared->toText(1, 2), "A4+A5");  // the shared chain is untouched
  EXPECT_EQ(name->getFormula()->toText(0, 0), "Sheet1!$A$8:$A$9");
  manager->recalculate(book);
  EXPECT_EQ(formulaCell("C1")->getNumber(), 91);
  EXPECT_EQ(formulaCell("C2")->getNumber(), 12);

  // A1 dragged onto E5: E1's reference follows it, F1's reference to the
  // overwritten E5 is cut.
  setCell("F1", "=E5*2");
  manager->adjustReferences(block(book, "A1"), block(book, "E5"), 0);
  EXPECT_EQ(cellText("E1"), "5+E5");
  EXPECT_EQ(cellText("F1"), "#REF!*2");
  manager->recalculate(book);
  EXPECT_EQ(formulaCell("F1")->getType(), xlsValue::kError);
  // Deleting the cells of a fused reference: the sum becomes #REF!.
  manager->adjustReferences(block(book, "E6:E" + std::to_string(xlsRowCount())),
                            block(book, "E5:E" + std::to_string(xlsRowCount() - 1)),
                            xlsReferenceAdjuster::kDelete);
  EXPECT_EQ(cellText("E1"), "5+#REF!");
  manager->recalculate(book);
  EXPECT_EQ(formulaCell("E1")->getType(), xlsValue::kError);
}

// Formulas a sheet keeps outside its cells follow moved cells: references
// without a sheet lie on the owning sheet, a changed formula replaces its
// entry, an untouched one stays the same object.
TEST_F(ReferenceAdjusterTest, SheetFormulaListFollowsItsSheet) {
  auto own = [&](const std::string& text, int32_t sheet) {
    return std::make_unique<xlsFormula>(*compile(text, "A1", sheet));
  };
  xlsSheetFormulaList* second = book->getSheet(1)->getFormulaList();
  second->add(own("$A$5:$A$6", 1));
  second->add(own("Sheet1!$A$5", 1));
  second->add(own("$B$2", 1));
  second->add(nullptr);
  xlsSheetFormulaList* first = book->getSheet(0)->getFormulaList();
  first->add(own("Sheet2!$A$6+$A$6", 0));
  const xlsFormula* untouched = second->at(1);
  const xlsFormula* above = second->at(2);

  // Three rows inserted before row 5 of Sheet2.
  manager->adjustReferences(block(book, "A5:IV" + std::to_string(xlsRowCount() - 3), 1),
                            block(book, "A8:IV" + std::to_string(xlsRowCount()), 1), 0);
  EXPECT_EQ(second->at(0)->toText(0, 0), "$A$8:$A$9");
  EXPECT_EQ(second->at(1), untouched);
  EXPECT_EQ(second->at(2), above);
  EXPECT_EQ(second->at(3), nullptr);
  EXPECT_EQ(first->at(0)->toText(0, 0), "Sheet2!$A$9+$A$6");

  // Rows 8 and 9 of Sheet2 deleted: what lay only there is cut.
  manager->adjustReferences(block(book, "A10:IV" + std::to_string(xlsRowCount()), 1),
                            block(book, "A8:IV" + std::to_string(xlsRowCount() - 2), 1),
                            xlsReferenceAdjuster::kDelete);
  EXPECT_EQ(second->at(0)->toText(0, 0), "#REF!");
  EXPECT_EQ(first->at(0)->toText(0, 0), "#REF!+$A$6");
  EXPECT_EQ(second->at(2)->toText(0, 0), "$B$2");
}

// An array block pushed down by inserted rows: every cell of the block gets
// the block's new place and one adjusted formula.
TEST_F(ReferenceAdjusterTest, ArrayBlockMovesWithItsCells) {
  for (int32_t r = 1; r <= 12; ++r) setCell("A" + std::to_string(r), std::to_string(r));
  // The block stood at C5:C6 reading A5:A6; the model has put its cells at C8:C9.
  const xlsFormula* f = compile("A5:A6*2+$A$1", "C5");
  ASSERT_NE(f, nullptr);
  for (int32_t row : {7, 8}) {
    xlsSheet* sheet = book->getSheet(0);
    sheet->ensureCells(row, 2, row, 2, xlsCellRecord::kDefaultFormat);
    xlsCellRecord* old = sheet->getCell(row, 2);
    xlsFormulaCell* cell = static_cast<xlsFormulaCell*>(manager->createFormulaCell(sheet, row, 2));
    cell->swapFormula(f);
    cell->setArrayRange(4, 2, 5, 2);
    sheet->setCellAt(row, 2, cell);
    old->release();
  }
  manager->adjustReferences(block(book, "A3:IV" + std::to_string(xlsRowCount() - 3)),
                            block(book, "A6:IV" + std::to_string(xlsRowCount())), 0);
  const xlsFormulaCell* first = formulaCell("C8");
  const xlsFormulaCell* second = formulaCell("C9");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->formula(), second->formula());
  EXPECT_EQ(first->formula()->toText(7, 2), "A8:A9*2+$A$1");
  for (const xlsFormulaCell* c : {first, second}) {
    const int32_t* r = c->getArrayRange();
    EXPECT_EQ((std::vector<int32_t>{r[0], r[1], r[2], r[3]}), (std::vector<int32_t>{7, 2, 8, 2}));
  }
  manager->recalculate(book);
  EXPECT_EQ(first->getNumber(), 8 * 2 + 1);
  EXPECT_EQ(second->getNumber(), 9 * 2 + 1);
}
}  // namespace

namespace {

// Drawing objects follow their cells by how they are anchored, and the
// listener hears of names and objects that changed.
TEST_F(ReferenceAdjusterTest, ObjectsFollowTheirCellsAndTheListenerHears) {
  xlsSheet* sheet = book->getSheet(0);
  struct Placed {
    uint8_t anchorKind;
    const char* cells;  // the anchor's corners
  };
  const Placed placed[] = {
      {2, "B6:C8"},  // sized with its cells: pushed down
      {1, "B6:C8"},  // keeps its size: moves with its first cell
      {0, "B6:C8"},  // placed on the sheet: stays
      {2, "B2:C3"},  // above the inserted rows
      {2, "F2:F9"},  // across them: stretched
  };
  for (const Placed& p : placed) {
    auto* object = new xlsSheetObj(sheet);
    object->anchorKind = p.anchorKind;
    const xlsCellBlock b = block(book, p.cells);
    object->anchor.row1 = b.row1, object->anchor.col1 = b.col1;
    object->anchor.row2 = b.row2, object->anchor.col2 = b.col2;
    ASSERT_TRUE(sheet->getObjects()->add(object));
  }
  xlsName* name = new xlsName(book);
  name->setName(KrString("Low"));
  int16_t error = 0;
  name->setFormula(
      new xlsFormula(*manager->compileFormula(book, 0, 0, 0, "Sheet1!$A$7", &error)));
  book->addName(name);

  struct Listener : xlsFormulaManager::AdjustListener {
    std::vector<std::string> heard;
    void nameChanged(xlsName*, const xlsFormula* f) override { heard.push_back("name " + f->toText(0, 0)); }
    void objectMoved(xlsSheet*, xlsSheetObj* o) override {
      heard.push_back("moved " + std::to_string(o->anchor.row1) + ".." + std::to_string(o->anchor.row2));
    }
    void objectRemoved(xlsSheet*, xlsSheetObj*) override { heard.push_back("removed"); }
  } listener;

  // Three rows inserted before row 5.
  const std::string last = std::to_string(xlsRowCount());
  manager->adjustReferences(block(book, "A5:IV" + std::to_string(xlsRowCount() - 3)),
                            block(book, "A8:IV" + last), 0, &listener);
  auto rows = [&](int32_t i) {
    const xlsAnchor& a = sheet->getObjects()->at(i)->anchor;
    return std::to_string(a.row1) + ".." + std::to_string(a.row2);
  };
  EXPECT_EQ(rows(0), "8..10");
  EXPECT_EQ(rows(1), "8..10");
  EXPECT_EQ(rows(2), "5..7");
  EXPECT_EQ(rows(3), "1..2");
  EXPECT_EQ(rows(4), "1..11");
  EXPECT_EQ(listener.heard,
            (std::vector<std::string>{"name Sheet1!$A$10", "moved 1..11", "moved 8..10", "moved 8..10"}));

  // With kKeepObjects the anchors stay.
  listener.heard.clear();
  manager->adjustReferences(block(book, "A5:IV" + std::to_string(xlsRowCount() - 3)),
                            block(book, "A8:IV" + last), xlsReferenceAdjuster::kKeepObjects,
                            &listener);
  EXPECT_EQ(rows(0), "8..10");
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"name Sheet1!$A$13"}));

  // Rows 8-11 deleted: the objects sized with rows 8-10 only go; the one
  // keeping its size stays where it was; the tall one shrinks.
  listener.heard.clear();
  manager->adjustReferences(block(book, "A12:IV" + last),
                            block(book, "A8:IV" + std::to_string(xlsRowCount() - 4)),
                            xlsReferenceAdjuster::kDelete, &listener);
  ASSERT_EQ(sheet->getObjects()->count(), 4);
  EXPECT_EQ(rows(0), "8..10");  // the one keeping its size
  EXPECT_EQ(rows(1), "5..7");
  EXPECT_EQ(rows(2), "1..2");
  EXPECT_EQ(rows(3), "1..7");
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"name Sheet1!$A$9", "moved 1..7", "removed"}));
}

}  // namespace
