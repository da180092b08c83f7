// The selection of a sheet: ranges, the active cell, extending, Tab and
// Enter movement, and what the view hears.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

namespace {

struct TestLayout : xlsSelectionLayout {
  xlsSheet* sheet = nullptr;
  int32_t changes = 0;
  int32_t viewOptionResets = 0;
  bool rowMode = false;
  bool fullGrid = false;
  int32_t lastRow = -1, lastCol = -1;  // the area; -1: the whole grid
  xlsSheet* getSheet() const override { return sheet; }
  void notifyChange(int32_t code, void*) override {
    EXPECT_EQ(code, kChangeSelection);
    ++changes;
  }
  bool isRowSelectionMode() const override { return rowMode; }
  void resetPendingViewOption() override { ++viewOptionResets; }
  bool isFullGridMode() const override { return fullGrid; }
  void getRowSpan(int32_t* first, int32_t* last) const override {
    *first = 0;
    *last = lastRow >= 0 ? lastRow : xlsLastRow();
  }
  void getColumnSpan(int32_t* first, int32_t* last) const override {
    *first = 0;
    *last = lastCol >= 0 ? lastCol : xlsLastColumn();
  }
};

struct Fixture {
  std::unique_ptr<xlsBook> book = std::make_unique<xlsBook>(nullptr, false, false);
  TestLayout layout;
  xlsSelection selection{&layout};
  Fixture() {
    xlsSetLargeGrid(false);
    layout.sheet = book->addSheet(0);
  }
};

// "B3" -> row 2, column 1.
xlsCellPosition Cell(const char* a1) {
  xlsCellPosition p;
  p.col = a1[0] - 'A';
  p.row = std::stoi(a1 + 1) - 1;
  return p;
}

std::string Name(const xlsCellPosition& p) {
  return std::string(1, static_cast<char>('A' + p.col)) + std::to_string(p.row + 1);
}

TEST(SheetSelection, SelectingAndNotifying) {
  Fixture f;
  f.selection.select(1, 1, 2, 2, 1, 1);
  f.selection.addRange(5, 5, 6, 6);
  ASSERT_EQ(f.selection.getRangeCount(), 2);
  EXPECT_EQ(f.selection.getCurrent(), 1);
  // Selecting one cell after several ranges leaves that cell alone.
  f.selection.selectCell(3, 3);
  ASSERT_EQ(f.selection.getRangeCount(), 1);
  EXPECT_TRUE(f.selection.getActiveRange()->equals(xlsRange(3, 3, 3, 3)));
  // The same single range and cell again is not news to the view...
  const int32_t before = f.layout.changes;
  f.selection.select(3, 3, 3, 3, 3, 3);
  EXPECT_EQ(f.layout.changes, before);
  // ...unless a mode flag was cleared by it.
  f.selection.modeFlags[1] = 1;
  f.selection.select(3, 3, 3, 3, 3, 3);
  EXPECT_EQ(f.layout.changes, before + 1);
  EXPECT_EQ(f.selection.modeFlags[1], 0);
  // Row-selection mode widens a one-row selection to the whole row.
  f.layout.rowMode = true;
  f.selection.select(5, 3, 5, 7, 5, 3);
  EXPECT_TRUE(f.selection.getActiveRange()->equals(xlsRange(5, 0, 5, xlsLastColumn())));
  // A copy of an empty selection ends with A1.
  f.layout.rowMode = false;
  TestLayout other;
  other.sheet = f.layout.sheet;
  xlsSelection empty(&other);
  xlsSelection copy(&f.layout);
  copy.copyFrom(empty);
  ASSERT_EQ(copy.getRangeCount(), 1);
  EXPECT_TRUE(copy.getActiveRange()->equals(xlsRange(0, 0, 0, 0)));
  // An active cell outside every range selects it alone; inside, it stays within.
  f.selection.select(1, 1, 4, 4, 1, 1);
  f.selection.setActiveCell(3, 2);
  EXPECT_EQ(f.selection.getRangeCount(), 1);
  EXPECT_TRUE(f.selection.getActiveRange()->equals(xlsRange(1, 1, 4, 4)));
  EXPECT_EQ(Name(f.selection.getActiveCell()), "C4");
  f.selection.setActiveCell(9, 9);
  EXPECT_TRUE(f.selection.getActiveRange()->equals(xlsRange(9, 9, 9, 9)));
}

TEST(SheetSelection, ExtendingKeepsWholeRowsAndColumns) {
  const int32_t lastRow = 65535, lastCol = 255;
  static const struct {
    int32_t r1, c1, r2, c2;  // the selection before
    int32_t row, col;        // extended to
    int32_t w1, v1, w2, v2;  // the range after
  } cases[] = {
      {2, 1, 2, 1, 5, 3, 2, 1, 5, 3},                               // a block grows both ways
      {5, 3, 5, 3, 1, 0, 1, 0, 5, 3},                               // toward the top left
      {4, 0, 6, lastCol, 9, 7, 4, 0, 9, lastCol},                   // whole rows: only rows move
      {0, 2, lastRow, 4, 9, 7, 0, 2, lastRow, 7},                   // whole columns: only columns
      {0, 0, 3, lastCol, 8, 5, 0, 0, 8, lastCol},                   // whole rows from row 0
      {0, 0, lastRow, lastCol, 8, 5, 0, 0, lastRow, lastCol},       // the whole grid stays
  };
  for (const auto& c : cases) {
    Fixture f;
    f.selection.select(c.r1, c.c1, c.r2, c.c2, c.r1, c.c1);
    f.selection.extendTo(c.row, c.col);
    const xlsRange* r = f.selection.getActiveRange();
    EXPECT_TRUE(r->equals(xlsRange(c.w1, c.v1, c.w2, c.v2)))
        << c.r1 << "," << c.c1 << ":" << c.r2 << "," << c.c2 << " -> " << r->row1 << ","
        << r->col1 << ":" << r->row2 << "," << r->col2;
  }
}

TEST(SheetSelection, TabAndEnterWalkTheSelection) {
  // Within B2:C3, from a cell, Tab (along) or Enter (down), forward or back.
  static const struct {
    const char* from;
    bool alongRow, backward;
    const char* to;
  } inBlock[] = {
      {"B2", true, false, "C2"}, {"C2", true, false, "B3"}, {"C3", true, false, "B2"},
      {"B3", false, false, "C2"}, {"B2", false, false, "B3"}, {"C3", false, false, "B2"},
      {"B2", true, true, "C3"},  {"B3", true, true, "C2"},  {"C2", false, true, "B3"},
  };
  for (const auto& c : inBlock) {
    Fixture f;
    f.selection.select(1, 1, 2, 2, Cell(c.from).row, Cell(c.from).col);
    f.selection.moveActiveCell(c.alongRow, c.backward);
    EXPECT_EQ(Name(f.selection.getActiveCell()), c.to)
        << c.from << (c.alongRow ? " tab" : " enter") << (c.backward ? " back" : "");
    EXPECT_EQ(f.selection.getRangeCount(), 1);
  }

  // With two ranges the last cell of one leads to the first of the next, and back.
  Fixture f;
  f.selection.select(1, 1, 2, 2, 2, 2);
  f.selection.addRange(5, 4, 6, 4, 6, 4);
  f.selection.setActiveCell(2, 2, 0);
  f.selection.moveActiveCell(true, false);
  EXPECT_EQ(Name(f.selection.getActiveCell()), "E6");
  EXPECT_EQ(f.selection.getCurrent(), 1);
  f.selection.moveActiveCell(true, true);
  EXPECT_EQ(Name(f.selection.getActiveCell()), "C3");
  EXPECT_EQ(f.selection.getCurrent(), 0);
  EXPECT_EQ(f.selection.getRangeCount(), 2);

  // A single cell walks the sheet's area: Tab at its last column goes on
  // at the next row; Enter moves down; a merged cell is passed as one.
  Fixture g;
  g.layout.lastCol = 3;  // A:D
  g.selection.selectCell(0, 3);
  g.selection.moveActiveCell(true, false);
  EXPECT_EQ(Name(g.selection.getActiveCell()), "A2");
  g.layout.sheet->addMergedRanges(xlsRange(1, 1, 1, 2));  // B2:C2
  g.layout.sheet->rebuildMergedCells();
  g.selection.selectCell(1, 1);
  g.selection.moveActiveCell(true, false);
  EXPECT_EQ(Name(g.selection.getActiveCell()), "D2");
  // Enter from a single cell stays on it unless the view walks the grid.
  g.selection.moveActiveCell(false, false);
  EXPECT_EQ(Name(g.selection.getActiveCell()), "D2");
  g.layout.fullGrid = true;
  g.selection.moveActiveCell(false, false);
  EXPECT_EQ(Name(g.selection.getActiveCell()), "D3");

  // On a protected sheet nothing moves.
  g.layout.sheet->setProtected(true);
  g.selection.select(1, 1, 2, 2, 1, 1);
  const int32_t changes = g.layout.changes;
  g.selection.moveActiveCell(true, false);
  EXPECT_EQ(Name(g.selection.getActiveCell()), "B2");
  EXPECT_EQ(g.layout.changes, changes);
}

TEST(SheetSelection, CountsOfRowsAndColumns) {
  struct Case {
    std::vector<xlsRange> ranges;
    int32_t rows, cols;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{xlsRange(0, 0, 0, 0)}, 1, 1},
      {{xlsRange(0, 0, 1, 1), xlsRange(0, 3, 1, 4)}, 2, 4},  // A1:B2 and D1:E2
      {{xlsRange(0, 0, 1, 1), xlsRange(4, 0, 6, 1)}, 5, 2},
      {{xlsRange(2, 2, 2, 2), xlsRange(2, 2, 2, 2)}, 1, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.selection.clear();
    for (const xlsRange& r : c.ranges) f.selection.addRange(r.row1, r.col1, r.row2, r.col2);
    EXPECT_EQ(f.selection.countRows(), c.rows) << c.ranges.size();
    EXPECT_EQ(f.selection.countCols(), c.cols) << c.ranges.size();
  }
}

TEST(SheetSelection, ModesRangesAndObjectsExcludeEachOther) {
  Fixture f;
  f.selection.select(1, 1, 2, 2, 1, 1);
  int32_t before = f.layout.changes;
  const int32_t resets = f.layout.viewOptionResets;
  f.selection.setWholeRows(true);
  EXPECT_EQ(f.layout.changes, before + 1) << "told once";
  EXPECT_EQ(f.layout.viewOptionResets, resets + 1) << "the view's pending option goes first";
  EXPECT_TRUE(f.selection.isWholeRows());
  EXPECT_EQ(f.selection.getRangeCount(), 0) << "a mode clears the ranges";
  f.selection.setWholeRows(true);
  EXPECT_EQ(f.layout.changes, before + 1) << "no change, no news";
  f.selection.setWholeRows(false);
  EXPECT_FALSE(f.selection.hasSelection());
  f.selection.setWholeSheet(true);
  EXPECT_TRUE(f.selection.isWholeSheet());
  EXPECT_FALSE(f.selection.isWholeCols());

  // An object clears the modes and ranges; the same object again changes nothing.
  xlsSheetObj* a = reinterpret_cast<xlsSheetObj*>(uintptr_t{0x1000});
  xlsSheetObj* b = reinterpret_cast<xlsSheetObj*>(uintptr_t{0x2000});
  before = f.layout.changes;
  f.selection.addObject(a);
  f.selection.addObject(a);
  EXPECT_EQ(f.layout.changes, before + 1);
  EXPECT_EQ(f.selection.objectCount(), 1);
  EXPECT_FALSE(f.selection.isWholeSheet());
  f.selection.addObject(b);
  EXPECT_TRUE(f.selection.containsObject(b));
  EXPECT_EQ(f.selection.firstObject(), a);
  EXPECT_EQ(f.selection.nextObject(), b);
  EXPECT_EQ(f.selection.nextObject(), nullptr);
  f.selection.removeObject(a);
  EXPECT_FALSE(f.selection.containsObject(a));
  EXPECT_EQ(f.selection.objectAt(0), b);
  f.selection.selectObject(a);
  EXPECT_EQ(f.selection.objectCount(), 1);
  EXPECT_EQ(f.selection.objectAt(0), a);
  EXPECT_TRUE(f.selection.clearObjects());
  EXPECT_FALSE(f.selection.clearObjects());
}

// Clearing a selection clears all three kinds: its ranges, its modes and
// its objects; a single range set after it (as a paste sets one) stands
// alone.
TEST(SheetSelection, ClearingTakesRangesModesAndObjects) {
  xlsSheetObj* a = reinterpret_cast<xlsSheetObj*>(uintptr_t{0x1000});
  struct Case {
    const char* what;
    std::function<void(xlsSelection&)> before;
  };
  const std::vector<Case> cases = {
      {"ranges", [](xlsSelection& s) { s.select(1, 1, 2, 2, 1, 1); }},
      {"a mode", [](xlsSelection& s) { s.setWholeCols(true); }},
      {"an object", [a](xlsSelection& s) { s.addObject(a); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    c.before(f.selection);
    ASSERT_TRUE(f.selection.hasSelection());
    f.selection.clear();
    EXPECT_FALSE(f.selection.hasSelection());
    EXPECT_EQ(f.selection.objectCount(), 0);
    EXPECT_FALSE(f.selection.isWholeCols());
    c.before(f.selection);
    f.selection.setSingleRange(xlsRange(4, 4, 5, 5));
    EXPECT_EQ(f.selection.getRangeCount(), 1);
    EXPECT_EQ(f.selection.objectCount(), 0);
    EXPECT_FALSE(f.selection.isWholeCols());
  }
}

TEST(SheetSelection, WholeRowAndColumnRangesAndRowSelect) {
  Fixture f;
  f.selection.select(0, 2, xlsLastRow(), 3, 0, 2);
  EXPECT_TRUE(f.selection.isCurrentWholeColumns());
  EXPECT_FALSE(f.selection.isCurrentWholeRows());
  f.selection.select(4, 0, 5, xlsLastColumn(), 4, 0);
  EXPECT_TRUE(f.selection.isCurrentWholeRows());
  EXPECT_FALSE(f.selection.isCurrentWholeColumns());
  // B5:C5 becomes A5 to the last column while the view selects whole rows.
  xlsCellPosition a = Cell("B5"), b = Cell("C5");
  f.selection.extendRowSelect(&a, &b);
  EXPECT_EQ(Name(a), "B5") << "not in row-select mode";
  f.layout.rowMode = true;
  f.selection.extendRowSelect(&a, &b);
  EXPECT_EQ(a.col, 0);
  EXPECT_EQ(b.col, xlsLastColumn());
  xlsCellPosition c = Cell("B5"), d = Cell("C6");
  f.selection.extendRowSelect(&c, &d);
  EXPECT_EQ(Name(c), "B5") << "two rows stay as they are";
}

}  // namespace
