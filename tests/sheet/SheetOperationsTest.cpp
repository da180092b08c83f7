// Operations on a sheet as a whole: change notices, protection, sorting by
// keys, reversal, the Ctrl+arrow movement and the loaded flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/xlsBook.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsSheetMemory.h"
#include "sheet/xlsSheetObj.h"
#include "sheet/xlsSheetOperations.h"

namespace {

std::vector<xlsSheetChange> g_changes;

struct Fixture {
  std::unique_ptr<xlsBook> book = std::make_unique<xlsBook>(nullptr, false, false);
  xlsSheet* sheet = nullptr;
  Fixture() {
    xlsSetLargeGrid(false);
    sheet = book->addSheet(0);
    g_changes.clear();
    xlsSetSheetChangeHook([](xlsBook*, const xlsSheetChange& c) { g_changes.push_back(c); });
  }
  ~Fixture() { xlsSetSheetChangeHook(nullptr); }
  void number(int32_t row, int32_t col, double v) { sheet->getOrCreateCell(row, col)->setNumber(v); }
  void text(int32_t row, int32_t col, const char* t) {
    sheet->getOrCreateCell(row, col)->setString(KrString(t));
  }
};

TEST(SheetOperations, ChangeNoticesAndProtection) {
  Fixture f;
  const int32_t counter = f.book->modificationCounter;
  xlsNotifyRowsChanged(f.sheet, 3, 7, true, true);
  xlsNotifyRowsChanged(f.sheet, 1, 2, false, false);
  ASSERT_EQ(g_changes.size(), 2u);
  EXPECT_EQ(g_changes[0].code, 32);
  EXPECT_EQ(g_changes[0].subcode, 19);
  EXPECT_EQ(g_changes[0].row1, 3);
  EXPECT_EQ(g_changes[0].row2, 7);
  EXPECT_EQ(g_changes[0].col2, 255);
  EXPECT_EQ(g_changes[1].subcode, 3);
  EXPECT_EQ(f.sheet->dirtyFirstRow, 3);  // the second call did not remember
  EXPECT_EQ(f.sheet->dirtyLastRow, 7);
  EXPECT_EQ(f.book->modificationCounter, counter + 2);

  f.number(4, 1, 1);
  f.number(9, 2, 2);
  xlsNotifySheetChanged(f.sheet, true, true, false);
  xlsNotifySheetChanged(f.sheet, false, false, true);
  ASSERT_EQ(g_changes.size(), 4u);
  EXPECT_EQ(g_changes[2].code, 12);
  EXPECT_EQ(g_changes[2].subcode, 128);
  EXPECT_EQ(g_changes[2].row1, 65535);
  EXPECT_EQ(g_changes[2].row2, -2);
  EXPECT_EQ(g_changes[3].code, 4);
  EXPECT_EQ(g_changes[3].subcode, 0);
  EXPECT_EQ(f.sheet->dirtyFirstRow, 4);
  EXPECT_EQ(f.sheet->dirtyLastRow, 9);
  EXPECT_EQ(f.book->modificationCounter, counter + 3);

  // Without objects only the cells are protected; a visible picture
  // protects the objects and scenarios too, a hidden one does not.
  xlsSetSheetProtected(f.sheet, true, false);
  EXPECT_TRUE(f.sheet->isProtected());
  EXPECT_FALSE(f.sheet->isProtected(1));
  Fixture g;
  xlsSheetObj* hidden = new xlsSheetObj(g.sheet);
  hidden->visible = 0;
  g.sheet->getObjects()->add(hidden);
  xlsSetSheetProtected(g.sheet, true, true);
  EXPECT_FALSE(g.sheet->isProtected(1));
  EXPECT_EQ(g_changes.size(), 1u);  // the redraw
  g.sheet->getObjects()->add(new xlsSheetObj(g.sheet));
  xlsSetSheetProtected(g.sheet, true, false);
  EXPECT_TRUE(g.sheet->isProtected(1));
  EXPECT_TRUE(g.sheet->isProtected(2));
}

TEST(SheetOperations, SortingByKeys) {
  Fixture f;
  // Rows 0-5, keys in columns A (descending) and B (ascending).
  const struct {
    bool hasA;
    double a;
    const char* b;
  } rows[] = {{true, 2, "x"}, {false, 0, "a"}, {true, 5, "b"}, {true, 2, "a"}, {false, 0, "c"},
              {true, 2, "a"}};
  for (int32_t r = 0; r < 6; ++r) {
    if (rows[r].hasA) f.number(r, 0, rows[r].a);
    f.text(r, 1, rows[r].b);
  }
  xlsSortState state;
  state.range.set(0, 0, 5, 1);
  state.byColumns = true;
  state.keys = {-1, 2};
  std::vector<int16_t> lines = {0, 1, 2, 3, 4, 5};
  xlsSortIndexes(f.sheet, state, lines.data(), 0, 5);
  // 5 first (descending), then the 2s by B (rows 3 and 5 equal: in their
  // order), then the rows without A at the end by B.
  EXPECT_EQ(lines, (std::vector<int16_t>{2, 3, 5, 0, 1, 4}));
  EXPECT_EQ(xlsCompareLines(f.sheet, state, 3, 5), -1);
  EXPECT_EQ(xlsCompareLines(f.sheet, state, 5, 3), 1);
  EXPECT_EQ(xlsCompareLines(f.sheet, state, 3, 3), 0);
  // Ascending too, the empty cells stay last.
  state.keys = {1};
  lines = {0, 1, 2, 3, 4, 5};
  xlsSortIndexes(f.sheet, state, lines.data(), 0, 5);
  EXPECT_EQ(lines, (std::vector<int16_t>{0, 3, 5, 2, 1, 4}));
  // Columns sorted by a key row.
  Fixture g;
  g.number(2, 0, 3);
  g.number(2, 1, 1);
  g.number(2, 2, 2);
  xlsSortState across;
  across.range.set(2, 0, 2, 2);
  across.byColumns = false;
  across.keys = {1};
  std::vector<int16_t> cols = {0, 1, 2};
  xlsSortIndexes(g.sheet, across, cols.data(), 0, 2);
  EXPECT_EQ(cols, (std::vector<int16_t>{1, 2, 0}));
}

TEST(SheetOperations, ReversingNumbersAfterAStartCell) {
  Fixture f;
  for (int32_t r = 0; r < 6; ++r) f.number(r, 0, r);
  xlsReverseValues(f.sheet, xlsRange(0, 0, 5, 0), true, 0, 0);
  // After row 0: 1 2 3 4 5 -> 5 4 3 2 1 is two swaps ((5-0)/2 = 2): 5 4 3 2 1.
  const double want[] = {0, 5, 4, 3, 2, 1};
  for (int32_t r = 0; r < 6; ++r) EXPECT_EQ(f.sheet->getCell(r, 0)->getNumber(), want[r]) << r;
  double v = -1;
  EXPECT_TRUE(xlsTakeNumberFromCell(f.sheet, 1, 0, &v));
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(xlsTakeNumberFromCell(f.sheet, 40, 3, &v));
  EXPECT_EQ(v, 0);
  f.text(7, 0, "t");
  v = 9;
  EXPECT_FALSE(xlsTakeNumberFromCell(f.sheet, 7, 0, &v));
  EXPECT_EQ(v, 9);
}

TEST(SheetOperations, CtrlArrowMovesToTheEdgeOfTheData) {
  Fixture f;
  // Column B (1): rows 2-4 filled, gap, row 8 filled. Row 10: C-E filled.
  for (int32_t r : {2, 3, 4, 8}) f.number(r, 1, r);
  for (int32_t c : {2, 3, 4}) f.number(10, c, c);
  static const struct {
    int32_t row, col, direction;
    int32_t wantRow, wantCol;
  } cases[] = {
      {2, 1, 3, 4, 1},       // down from a filled cell: the block's last cell
      {4, 1, 3, 8, 1},       // down from the block's end: over the gap
      {0, 1, 3, 2, 1},       // down from an empty cell: the first filled
      {8, 1, 3, 65535, 1},   // nothing below: the grid's last row
      {20, 1, 2, 8, 1},      // up from far below
      {2, 1, 2, 0, 1},       // up from the block's top: to row 0
      {0, 1, 2, 0, 1},       // up from row 0 stays
      {5, 0, 0, 5, 0},       // left from column 0 stays
      {10, 0, 1, 10, 2},     // right from empty: the first filled
      {10, 2, 1, 10, 4},     // right within the block
      {10, 4, 1, 10, 255},   // right past it: the last column
      {10, 255, 1, 10, 255}, // right at the last column stays
      {65535, 3, 3, 65535, 3},
  };
  for (const auto& c : cases) {
    int32_t row = c.row, col = c.col;
    xlsFindDataEdge(f.sheet, c.direction, &row, &col);
    EXPECT_EQ(row, c.wantRow) << c.row << "," << c.col << " dir " << c.direction;
    EXPECT_EQ(col, c.wantCol) << c.row << "," << c.col << " dir " << c.direction;
  }
}

TEST(SheetOperations, LoadedFlagCompletesTheLoad) {
  Fixture f;
  f.sheet->loaded = 0;
  xlsSetSheetLoaded(f.sheet, true);
  EXPECT_EQ(f.sheet->loaded, 1);
  EXPECT_EQ(f.book->getMemoryManager()->getLastEvent(f.sheet),
            xlsSheetMemoryManager::kEventLoadComplete);
  EXPECT_FALSE(xlsIsLoadingStateBusy(f.sheet));
  f.book->getMemoryManager()->postEvent(f.sheet, xlsSheetMemoryManager::kEventOutOfMemory);
  EXPECT_TRUE(xlsIsLoadingStateBusy(f.sheet));
}

}  // namespace
