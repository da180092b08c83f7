// The sheet cell store, merged areas, row and column records, cell texts,
// the workbook's tables and its load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "SheetTestHelpers.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "graphics/shape/KrShapeRecords.h"
#include "image/KrDib.h"
#include "platform/KrIcuConverters.h"
#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsLineEnds.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsSheetUtilities.h"

namespace {

// Most tests here run on this fixture, which gives each test a fresh workbook on the small grid
// and its first sheet. The tests build cells, merged areas or records straight through the sheet
// and read them back, with no file involved. The sheet belongs to the book, so deleting the book
// ends both and no test deletes the sheet itself. Tests that need a second workbook, or one in
// another state, make it locally. Several of them switch between pointers and indexes: a format,
// font or validation is known by its index in its own book.
class SheetStore : public ::testing::Test {
 protected:
  void SetUp() override {
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    sheet = book->getSheet(0);
  }
  void TearDown() override { delete book; }
  xlsBook* book = nullptr;
  xlsSheet* sheet = nullptr;
};

TEST_F(SheetStore, LookupsOutsideTheStoreAnswerNull) {
  EXPECT_EQ(sheet->getCell(-1, 0), nullptr);
  EXPECT_EQ(sheet->getCell(0, -1), nullptr);
  EXPECT_EQ(sheet->getCell(100, 0), nullptr);
  sheet->getOrCreateCell(2, 1);
  EXPECT_EQ(sheet->getCell(2, 5), nullptr);  // the row is shorter
  EXPECT_NE(sheet->getCell(2, 1), nullptr);
  EXPECT_EQ(sheet->getOrCreateCell(-1, 3), nullptr);
  xlsValue v;
  v.setNumber(3);
  // The value holds 3 beforehand, so finding it empty proves that visiting a missing cell clears
  // the output instead of leaving the caller's old value in it.
  sheet->visitCell(9, 9, &v);
  EXPECT_TRUE(v.isEmpty());
}

TEST_F(SheetStore, CreateRowsAndCells) {
  // Asking for row 10 lengthens the store to 11 entries, but rows 0 to 9 stay null. Code that
  // loops to getCount() therefore has to expect null rows.
  xlsRow* row = sheet->getOrCreateRow(10);
  EXPECT_EQ(sheet->getCount(), 11);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(sheet->getRow(r), nullptr);
  xlsCellRecord* cell = row->getOrCreateCell(7);
  // The row may hold more slots than the 8 that column 7 needs, so the count is checked as a lower
  // bound.
  EXPECT_EQ(row->getCount() >= 8, true);
  EXPECT_EQ(cell->getFormatIndex(), 15);
  EXPECT_TRUE(cell->isKindOf(37));
  EXPECT_FALSE(cell->isKindOf(47));
  // Asking again for an existing plain cell gives the same record, so pointers taken earlier stay
  // good as long as the cell is no formula.
  EXPECT_EQ(sheet->getOrCreateCell(10, 7), cell);
  cell->setNumber(4.5);
  xlsValue v;
  sheet->visitCell(10, 7, &v);
  EXPECT_EQ(v.getNumber(), 4.5);

  // A value written over a formula cell replaces it with a plain cell.
  cell->setAttributes(cell->getAttributes() | xlsCellRecord::kFormula);
  // Format 33 differs from the 15 a new cell gets, so finding 33 afterwards shows that the
  // replacement took over the old cell's format. The pointer in cell is not used again once the
  // record has been replaced.
  cell->setFormatIndex(33);
  xlsCellRecord* plain = sheet->getOrCreateCell(10, 7);
  EXPECT_FALSE(plain->isFormula());
  EXPECT_EQ(plain->getFormatIndex(), 33);

  // Rows 0 to 9 exist as empty entries of the store, yet the used range starts at row 10: it is
  // measured from cells, not from the row count.
  xlsRange used;
  sheet->getUsedRange(&used);
  EXPECT_EQ(used.row1, 10);
  EXPECT_EQ(used.row2, 10);
  EXPECT_EQ(used.col1, 7);
}

TEST_F(SheetStore, UsedRangeEnsureCellsAndPrune) {
  xlsRange used;
  // A sheet without cells answers -1 in all four corners, which callers have to check before using
  // the range as indexes.
  sheet->getUsedRange(&used);
  EXPECT_TRUE(used.equals(xlsRange(-1, -1, -1, -1)));
  sheet->getOrCreateCell(5, 3);
  sheet->getUsedRange(&used);
  EXPECT_EQ(used.row1, 5);
  EXPECT_EQ(used.col1, 3);
  EXPECT_EQ(sheet->getLastUsedRow(), 5);
  // The block B2:C3 gets cells of format 21. The cell at row 5, column 3 lies outside it and keeps
  // the default format.
  sheet->ensureCells(1, 1, 2, 2, 21);
  EXPECT_EQ(sheet->getCell(2, 2)->getFormatIndex(), 21);
  EXPECT_EQ(sheet->getCell(5, 3)->getFormatIndex(), 15);  // kept

  // An empty row with a custom height stays; one at the default height goes.
  xlsSheet* s = book->addSheet(1);
  // Both rows are made without cells, so their height records alone decide what prune() does. The
  // default height is 300: row 3 at 600 differs from it and stays, row 4 at 300 says nothing new
  // and goes, and the count falls from 5 to 4.
  s->getOrCreateRow(3);
  s->getOrCreateRow(4);
  s->setRowRecords(3, 3, 0, 0, 600, 15, 0, 0, 0);
  s->setRowRecords(4, 4, 0, 0, 300, 15, 0, 0, 0);
  s->prune();
  EXPECT_NE(s->getRow(3), nullptr);
  EXPECT_EQ(s->getRow(4), nullptr);
  EXPECT_EQ(s->getCount(), 4);
}

// Readers store rows and cells at positions they computed; a position past
// the counts used to be written without a check.
TEST_F(SheetStore, SetRowAtAndSetCellAtRefuseOutOfRangePositions) {
#ifdef NDEBUG
  // A refused row stays the caller's, which is why the test deletes it itself. The checks run in
  // release builds alone, because a debug build stops at an assertion for the same positions.
  xlsRow* stray = new xlsRow(sheet);
  EXPECT_FALSE(sheet->setRowAt(70000, stray));
  delete stray;
  // One record is offered three times. Row 0 does not exist at first, so column 3 is refused; once
  // row 0 exists, column 5000 is still past its slots; column 0 fits. From then on the sheet holds
  // the record, and the test must not delete it.
  xlsCellRecord* loose = new xlsCellRecord(sheet);
  EXPECT_FALSE(sheet->setCellAt(0, 3, loose));
  sheet->getOrCreateCell(0, 1);
  EXPECT_FALSE(sheet->setCellAt(0, 5000, loose));
  EXPECT_TRUE(sheet->setCellAt(0, 0, loose));
  EXPECT_EQ(sheet->getCell(0, 0), loose);
#else
  GTEST_SKIP() << "debug builds assert on these positions";
#endif
}

TEST_F(SheetStore, SharedRecordsAndRowCopies) {
  // The record counts one holder before addRef() makes it two. Each release() gives up one, and
  // the last one deletes the record, so the pointer must not be touched after it.
  xlsCellRecord* shared = new xlsCellRecord(sheet);
  shared->markShared();
  shared->addRef();
  EXPECT_EQ(shared->refCount(), 2);
  shared->release();
  EXPECT_EQ(shared->refCount(), 1);
  shared->release();  // deleted here (the sanitizer build checks it)

  xlsRow* row = sheet->getOrCreateRow(0);
  row->getOrCreateCell(0)->setNumber(1);
  // Column 0 gets formatting runs and column 2 gets none, while column 1 has no cell. The copy has
  // to keep all three situations apart: six run values, a null run list and a null cell.
  row->getOrCreateCell(0)->setRuns({0, 1, 0, 3, 2, 0});
  row->getOrCreateCell(2)->setString(SheetKr("x"));
  xlsSheet* other = book->addSheet(1);
  xlsRow* copy = other->getOrCreateRow(0);
  // No copy context is passed because both sheets belong to the same workbook, where a format
  // index means the same thing on either side. The copied cells must name the destination sheet as
  // their owner, not the source.
  copy->copyFrom(row, nullptr);
  ASSERT_EQ(copy->getCount(), row->getCount());
  EXPECT_EQ(copy->cellAt(0)->getNumber(), 1);
  ASSERT_NE(copy->cellAt(0)->runs(), nullptr);
  EXPECT_EQ(copy->cellAt(0)->runs()->size(), 6u);
  EXPECT_EQ(copy->cellAt(2)->runs(), nullptr);
  EXPECT_EQ(copy->cellAt(1), nullptr);
  EXPECT_EQ(copy->cellAt(2)->getSheet(), other);
}

TEST_F(SheetStore, CopyAcrossWorkbooksInternsFormats) {
  xlsCellFormat* f = new xlsCellFormat();
  f->fontIndex = 3;
  f->hAlign = 2;
  int32_t index = book->addCellFormat(f);
  xlsCellRecord* cell = sheet->getOrCreateCell(0, 0);
  cell->setFormatIndex(static_cast<uint16_t>(index));
  xlsBook other(nullptr, false, false);
  other.reset(true);
  // A format index has meaning only inside its own workbook. With both books named in the context,
  // the row copy has to add the format to the destination and store the index found there.
  xlsCopyContext context;
  context.sourceBook = book;
  context.destinationBook = &other;
  xlsSheet* target = other.getSheet(0);
  xlsRow* row = target->getOrCreateRow(0);
  row->copyFrom(sheet->getRow(0), &context);
  // The mapped index may differ from the one in the source book, so the format is looked up in the
  // destination. Its font index is translated in the same way, and fonts are therefore compared by
  // content and not by number.
  int32_t mapped = row->cellAt(0)->getFormatIndex();
  ASSERT_NE(other.getCellFormatAt(mapped), nullptr);
  EXPECT_EQ(other.getCellFormatAt(mapped)->hAlign, 2);
  // The font is the source's font 3 as the destination's list holds it.
  const xlsFont* copied = other.getFontAt(other.getCellFormatAt(mapped)->fontIndex);
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(book->getFontAt(3), nullptr);
  EXPECT_TRUE(copied->equals(book->getFontAt(3)));
}

TEST_F(SheetStore, SheetCopyKeepsCellsMergesAndRecords) {
  sheet->getOrCreateCell(1, 1)->setNumber(2);
  sheet->addMergedRanges(xlsRange(1, 1, 2, 3));
  sheet->setColumnRecords(4, 6, 0, 2000, 15, 0, 0, 0);
  sheet->setName(SheetKr("Data"));
  // The clone is not added to the workbook's sheets, so the caller owns it and deletes it. Merged
  // areas can be looked up in it at once, without a call to rebuildMergedCells() here.
  xlsObj* copy = sheet->clone(nullptr);
  xlsSheet* s = static_cast<xlsSheet*>(copy);
  EXPECT_EQ(s->getCell(1, 1)->getNumber(), 2);
  ASSERT_NE(s->getMergedRange(2, 3), nullptr);
  EXPECT_EQ(s->getColumnWidth(5), 2000);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(s->getName())), "Data");
  delete copy;
}

TEST_F(SheetStore, MergedAreasInGridAndListMode) {
  sheet->addMergedRanges(xlsRange(0, 0, 1, 1));  // A1:B2
  sheet->addMergedRanges(xlsRange(3, 3, 4, 4));  // D4:E5
  sheet->rebuildMergedCells();
  EXPECT_FALSE(sheet->mergedCells().isListMode());
  // The bounds are the box around both areas, A1:E5, which is 25 cells and small enough for a
  // lookup grid. C3 lies inside that box but in neither area, so it has to answer null.
  EXPECT_TRUE(sheet->mergedCells().bounds().equals(xlsRange(0, 0, 4, 4)));
  ASSERT_NE(sheet->getMergedRange(1, 1), nullptr);
  EXPECT_TRUE(sheet->getMergedRange(1, 1)->equals(xlsRange(0, 0, 1, 1)));
  EXPECT_EQ(sheet->getMergedRange(2, 2), nullptr);
  EXPECT_EQ(sheet->getMergedRange(-5, 0), nullptr);

  // A bounding box too large for a grid: the list is searched instead.
  xlsSheet* s = book->addSheet(1);
  // These areas span rows 0 to 60001 and columns 0 to 201, a box of 60002 x 202, about 12 million
  // cells, for just three areas. Lookups must give the same answers in list mode as they do
  // through the grid.
  s->addMergedRanges(xlsRange(0, 0, 1, 1));
  s->addMergedRanges(xlsRange(60000, 200, 60001, 201));
  s->addMergedRanges(xlsRange(30000, 100, 30002, 100));
  s->rebuildMergedCells();
  EXPECT_TRUE(s->mergedCells().isListMode());
  ASSERT_NE(s->getMergedRange(60001, 201), nullptr);
  EXPECT_EQ(s->getMergedRange(60001, 201)->row1, 60000);
  ASSERT_NE(s->getMergedRange(30001, 100), nullptr);
  EXPECT_EQ(s->getMergedRange(30001, 101), nullptr);
  EXPECT_NE(s->getMergedRange(0, 1), nullptr);
  EXPECT_EQ(s->getMergedRangeCount(), 3);
  EXPECT_EQ(s->getMergeCountAt(0), 3);
  // Touching an area is enough to unmerge it: the block ends at row 30001, in the middle of the
  // area from 30000 to 30002, and that area goes whole. Only the one at row 60000 is left.
  s->unmergeIntersecting(0, 0, 30001, 100);
  EXPECT_EQ(s->getMergedRangeCount(), 1);
  EXPECT_EQ(s->getMergeCountAt(0), 1);
}

// A block's values copied out row by row, missing cells empty; blocks
// outside the grid or too large for a matrix refused.
TEST_F(SheetStore, BlocksCopyIntoValueMatrices) {
  sheet->getOrCreateCell(1, 1)->setNumber(4);
  sheet->getOrCreateCell(2, 3)->setString(SheetKr("x"));
  xlsValueMatrix m;
  // Matrix positions count from the block's own corner: sheet cell (1,1) lands at (0,0) and (2,3)
  // at (1,2). The block is 2 rows by 3 columns, and the four cells never created come out empty.
  ASSERT_TRUE(sheet->copyRangeToMatrix(1, 1, 2, 3, &m));
  ASSERT_EQ(m.rowCount(), 2);
  ASSERT_EQ(m.colCount(), 3);
  EXPECT_TRUE(m.at(0, 0)->isNumber());
  EXPECT_EQ(m.at(0, 0)->getNumber(), 4);
  EXPECT_TRUE(m.at(0, 1)->isEmpty());
  EXPECT_TRUE(m.at(1, 2)->isString());
  // A second, smaller copy leaves no value of the first behind.
  ASSERT_TRUE(sheet->copyRangeToMatrix(2, 1, 2, 2, &m));
  EXPECT_EQ(m.rowCount(), 1);
  EXPECT_TRUE(m.at(0, 0)->isEmpty());
  // The refused blocks have a negative row, a negative column, rows in reverse, columns in
  // reverse, and 1048576 x 16384 cells, a product that does not fit in 32 bits. A refusal leaves
  // the matrix as it was, so it still has the one row of the previous copy.
  const struct {
    int32_t r1, c1, r2, c2;
  } refused[] = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {3, 0, 2, 0}, {0, 3, 0, 2}, {0, 0, 1048575, 16383}};
  for (const auto& b : refused) {
    EXPECT_FALSE(sheet->copyRangeToMatrix(b.r1, b.c1, b.r2, b.c2, &m)) << b.r1 << "," << b.c1 << "," << b.r2 << "," << b.c2;
    EXPECT_EQ(m.rowCount(), 1);
  }
  EXPECT_FALSE(sheet->copyRangeToMatrix(0, 0, 0, 0, nullptr));
}

// Unmerging with the format spread: the area's cells take general
// horizontal and centred vertical alignment; without it they keep theirs.
TEST_F(SheetStore, UnmergingSpreadsTheAlignment) {
  xlsCellFormat* f = new xlsCellFormat();
  f->hAlign = 2;
  f->vAlign = 2;
  const uint16_t centred = static_cast<uint16_t>(book->addCellFormat(f));
  for (bool spread : {true, false}) {
    // A new sheet for each pass keeps the cells of one mode from influencing the other. The
    // formats are shared by the whole book, so the second pass also shows that spreading did not
    // alter the centred format in place.
    xlsSheet* s = book->addSheet(book->getCount());
    s->ensureCells(0, 0, 1, 1, centred);
    s->ensureCells(4, 4, 4, 5, centred);
    s->addMergedRanges(xlsRange(0, 0, 1, 1));
    s->addMergedRanges(xlsRange(4, 4, 4, 5));
    // The range is just B2, the far corner of A1:B2, yet the whole area is unmerged. A2 is read
    // afterwards because it is neither the corner that was named nor the area's first cell. With
    // the spread, its alignments 2 and 2 become 0 and 1.
    s->unmergeIntersectingRange(xlsRange(1, 1, 1, 1), spread);
    EXPECT_EQ(s->getMergedRangeCount(), 1) << spread;
    const xlsCellFormat* a = book->getCellFormatAt(s->getCell(1, 0)->getFormatIndex());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->hAlign, spread ? 0 : 2) << spread;
    EXPECT_EQ(a->vAlign, spread ? 1 : 2) << spread;
    // The area left merged keeps its cells as they were.
    EXPECT_EQ(s->getCell(4, 5)->getFormatIndex(), centred);
  }
}

TEST_F(SheetStore, RowAndColumnRecords) {
  EXPECT_EQ(sheet->getRowHeight(0), 300);
  EXPECT_EQ(sheet->getColumnWidth(255), 1080);
  EXPECT_EQ(sheet->getRowHeight(70000), 0);  // no run beyond the small grid
  EXPECT_EQ(sheet->getColumnHeaderHeight(), 320);
  EXPECT_EQ(sheet->getRowHeaderWidth(), 340);
  // A height of 0 hides the rows, and a later height of 450 shows them again: size and hidden
  // state are tied together in setRowHeights(), so no separate call is needed to unhide.
  sheet->setRowHeights(4, 6, 0, 0);
  EXPECT_TRUE(sheet->isRowHidden(5));
  EXPECT_EQ(sheet->getRowHeight(5), 0);
  sheet->setRowHeights(4, 6, 450, 0);
  EXPECT_FALSE(sheet->isRowHidden(5));
  EXPECT_EQ(sheet->getRowHeight(6), 450);
  sheet->setColumnsHidden(2, 2, true);
  EXPECT_TRUE(sheet->isColumnHidden(2));
  EXPECT_EQ(sheet->getColumnWidth(2), 0);
  // The position of column 4 is the sum of the widths before it. Column 2 is hidden and counts as
  // 0, which leaves three columns of 1080, or 3240.
  EXPECT_EQ(sheet->getColumnInfoList()->positionOf(4), 1080 * 3);
  xlsBook large(nullptr, false, true);
  large.reset(true);
  // On the large grid row 70000 exists and has the default height. The grid size is set by a free
  // function and not by the fixture's book, so it is put back to small before the test goes on.
  EXPECT_EQ(large.getSheet(0)->getRowHeight(70000), 300);
  xlsSetLargeGrid(false);

  // Row format 40 and column format 30 combine; 20 and 30 give the column's.
  for (int i = book->getCellFormatCount(); i <= 40; ++i) {
    // The list is filled up to index 40 so that formats 30 and 40 exist. Each new format names its
    // own index as its font, which lets the combined format show which of the two its font came
    // from.
    xlsCellFormat* f = new xlsCellFormat();
    f->fontIndex = static_cast<uint16_t>(i);
    f->fontUsed = 1;
    book->addCellFormat(f);
  }
  book->getCellFormatAt(30)->hAlign = 3;
  book->getCellFormatAt(30)->alignmentUsed = 1;
  sheet->setRowRecords(8, 8, 0, 0, -1, 40, 0, 0, 0);
  sheet->setColumnRecords(9, 9, 0, -1, 30, 0, 0, 0);
  // There is no cell at this position, so the format comes from the row and column records: the
  // font from the row's format 40, the alignment from the column's format 30. The second call must
  // return the same pointer, so the pair is combined once.
  const xlsCellFormat* combined = sheet->getEffectiveFormat(8, 9, 0);
  EXPECT_EQ(combined->fontIndex, 40);
  EXPECT_EQ(combined->hAlign, 3);
  EXPECT_EQ(sheet->getEffectiveFormat(8, 9, 0), combined);  // cached
  sheet->setRowRecords(8, 8, 0, 0, -1, 20, 0, 0, 0);
  // With row format 20 nothing is left to combine, and the answer is the column's own format
  // object and not a copy that equals it.
  EXPECT_EQ(sheet->getEffectiveFormat(8, 9, 0), book->getCellFormatAt(30));
}

// Random hides, sizes, formats, whole records, shifts and copies on a short
// axis, against a plain array of one record an index: every index reads
// the record the array holds, and the runs are as few as the array allows
// (each change merges only around itself, the rest stays merged).
TEST(RowColumnRecords, RunsFollowAPlainArrayOfRecords) {
  constexpr int32_t kMax = 199;
  xlsRowColInfoList list;
  list.init(kMax, 300, 0, 0);
  std::vector<xlsRowColInfo> plain(kMax + 1);
  // The size is the one field set by hand. The others rely on a new record's defaults matching
  // what init() stored, and the comparison after the first step would fail if they did not.
  for (xlsRowColInfo& r : plain) r.size = 300;
  auto same = [](const xlsRowColInfo& a, const xlsRowColInfo& b) {
    return a.size == b.size && a.extra == b.extra && a.formatIndex == b.formatIndex &&
           a.defaultSizeFlag == b.defaultSizeFlag && a.defaultByte == b.defaultByte && a.collapsed == b.collapsed &&
           a.hidden == b.hidden && a.outlineLevel == b.outlineLevel;
  };
  // The seed is fixed, so a failure comes back at the same step number on each run. The
  // generator's low bits repeat after short periods, which is why next() drops eight of them
  // before taking the remainder.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 8) % n);
  };
  for (int32_t step = 0; step < 3000; ++step) {
    // Short spans mostly, as a filter's runs are; now and then a long one.
    int32_t first = next(kMax + 1), last = first + (next(8) == 0 ? next(kMax + 1) : next(4));
    last = std::min(last, kMax);
    // Three of the seven kinds hide or show, so the axis breaks into many short runs. The other
    // kinds are one each: size, format, whole records and shifting.
    const int32_t kind = next(7);
    if (kind <= 2) {
      const bool hidden = next(2) == 0;
      list.hide(first, last, hidden);
      for (int32_t i = first; i <= last; ++i) plain[static_cast<size_t>(i)].hidden = hidden ? 1 : 0;
    } else if (kind == 3) {
      const int32_t size = 300 + 150 * next(2);
      list.setSize(first, last, size, 0);
      for (int32_t i = first; i <= last; ++i) {
        xlsRowColInfo& r = plain[static_cast<size_t>(i)];
        // Setting a size also clears the hidden state and the flag for the default size. The model
        // has to do the same, or the two drift apart on the first hidden row that gets a size.
        r.size = size, r.extra = 0, r.defaultSizeFlag = 0, r.hidden = 0;
      }
    } else if (kind == 4) {
      const int32_t format = 15 + next(2);
      list.setFormat(first, last, format);
      for (int32_t i = first; i <= last; ++i) plain[static_cast<size_t>(i)].formatIndex = format;
    } else if (kind == 5) {
      const uint8_t level = static_cast<uint8_t>(next(2));
      // The size is passed as -1, which leaves the stored size alone, so the model changes each
      // field except size and extra. The hidden state is cleared as well.
      list.setRecords(first, last, 1, 0, -1, 15, level, 0, 0);
      for (int32_t i = first; i <= last; ++i) {
        xlsRowColInfo& r = plain[static_cast<size_t>(i)];
        r.defaultSizeFlag = 1, r.defaultByte = 0, r.formatIndex = 15, r.outlineLevel = level;
        r.collapsed = 0, r.hidden = 0;
      }
    } else {
      // Records inserted or removed at first: the array shifts the same way.
      const int32_t count = next(2) == 0 ? 1 + next(3) : -(1 + next(3));
      list.shiftRecords(first, count);
      std::vector<xlsRowColInfo> moved;
      xlsRowColInfo fresh;
      fresh.size = 300;
      if (count > 0) {
        // Inserted records copy the one just before the insertion point. At index 0 there is no
        // such record, and default ones are used.
        const xlsRowColInfo copied = first > 0 ? plain[static_cast<size_t>(first - 1)] : fresh;
        moved.assign(plain.begin(), plain.begin() + first);
        moved.insert(moved.end(), static_cast<size_t>(count), copied);
        moved.insert(moved.end(), plain.begin() + first, plain.end());
      } else {
        // A negative count removes the records in front of first: with first 10 and count -3,
        // records 7, 8 and 9 go. Near the start the span is cut, so first 1 with count -3 removes
        // index 0 alone.
        const int32_t from = std::max(0, first + count);
        moved.assign(plain.begin(), plain.begin() + from);
        moved.insert(moved.end(), plain.begin() + first, plain.end());
      }
      // The axis keeps its length. After an insertion the records pushed past index 199 are
      // dropped; after a removal the end is filled with default records.
      moved.resize(kMax + 1, fresh);
      plain.swap(moved);
    }
    // The fewest runs possible is one plus the number of neighbours that differ. Counting them in
    // the array catches a list that gives the right records but has stopped merging equal runs
    // next to each other.
    int32_t runs = 1;
    for (int32_t i = 0; i <= kMax; ++i) {
      const xlsRowColInfo* r = list.lookup(i);
      ASSERT_NE(r, nullptr) << "step " << step << " index " << i;
      ASSERT_TRUE(same(*r, plain[static_cast<size_t>(i)])) << "step " << step << " index " << i;
      if (i > 0 && !same(plain[static_cast<size_t>(i - 1)], plain[static_cast<size_t>(i)])) ++runs;
    }
    ASSERT_EQ(list.runCount(), runs) << "step " << step;
  }
}

TEST_F(SheetStore, CharacterWidthUnits) {
  EXPECT_EQ(xlsSheet::toCharacterWidthUnits(1440, 0), 0);  // no division by zero
  EXPECT_EQ(sheet->toCharacterWidthUnits(1440), 0);       // no measuring device yet
  // 1440 twips are 96 pixels at 96 dpi. At 8 pixels a character that makes 12 characters, and at
  // 256 units a character 3072.
  EXPECT_EQ(xlsSheet::toCharacterWidthUnits(1440, 8), 3072);
}

TEST_F(SheetStore, CellTexts) {
  const struct {
    int32_t col;
    const char* letters;
  } letters[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  // Column letters are a base-26 count without a zero digit: 26 columns have one letter and 676
  // have two, so 701 is the last two-letter column and 702 is the first with three.
  for (const auto& l : letters) {
    xlsTextBuffer b;
    xlsSheet::appendColumnLetters(l.col, &b);
    EXPECT_EQ(SheetUtf8(b), l.letters);
  }
  xlsTextBuffer trend;
  // B2:B4 has three cells, and the formula asks for the fourth value of the series. The row A3:B3
  // further down has two cells and asks for the third. The empty second argument leaves the x
  // values at TREND's default of 1, 2, 3 and so on.
  xlsSheet::buildTrendFormula(xlsRange(1, 1, 3, 1), &trend, true, true, 1, 4);
  EXPECT_EQ(SheetUtf8(trend), "=trend(B2:B4,,4,true)");
  trend.clear();
  xlsSheet::buildTrendFormula(xlsRange(2, 0, 2, 1), &trend, false, true, 2, 2);
  EXPECT_EQ(SheetUtf8(trend), "=trend(A3:B3,,3,true)");
  EXPECT_TRUE(xlsSheet::isArrayFormulaText(SheetKr("{=A1}")));
  EXPECT_FALSE(xlsSheet::isArrayFormulaText(SheetKr("{")));

  KrString imported;
  // A carriage return followed by a line feed becomes one line feed and a tab becomes a space, but
  // a carriage return alone stays. The length is passed separately and counts all 8 bytes.
  xlsSheet::importMultibyteText("a\r\nb\tc\rd", 8, &imported);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(imported)), "a\nb c\rd");
  // Bytes that are no UTF-8 are read in the system code page (Korean by
  // default): "\xB0\xA1" is one syllable, not nothing.
  ASSERT_EQ(loadUCNVlib(), 1);
  const struct {
    const char* bytes;
    const char* text;
  } multibyte[] = {{"\xB0\xA1\xB3\xAA", "\xEA\xB0\x80\xEB\x82\x98"},
                   {"\xEA\xB0\x80\r\n", "\xEA\xB0\x80\n"},
                   {"\xB0\xA1\tx", "\xEA\xB0\x80 x"}};
  // The middle entry is valid UTF-8 and must not go through the code page, though its line end is
  // still converted. The last one shows that tabs are replaced in text from the code page too.
  for (const auto& m : multibyte) {
    KrString text;
    xlsSheet::importMultibyteText(m.bytes, static_cast<int32_t>(std::strlen(m.bytes)), &text);
    EXPECT_EQ(SheetUtf8(xlsTextBuffer(text)), m.text) << m.bytes;
  }

  const struct {
    const char* text;
    bool web;
  } webs[] = {{"www.a.com", false}, {"www.abc.de", true}, {"http://abc", true}, {"http://a@b.c", false},
              {"hTTp://abcdef", false}, {"rtsp://abcde", true}, {"HTTPS://abcd", true}};
  for (const auto& w : webs) EXPECT_EQ(xlsSheet::isWebAddress(SheetKr(w.text)), w.web) << w.text;
  const struct {
    const char* text;
    bool require;
    bool phone;
  } phones[] = {{"000-0000-0000", true, true}, {"2000-01-01", true, false}, {"01-01-2000", true, false},
                {"+00 00", false, false},      {"(00)000-000", false, true}, {"0000000", true, false},
                {"0000000", false, true},      {"123-", false, false}};
  // Seven bare digits are a phone number only when the second argument is false. Two dates with
  // dashes are in the table because they have the digits and separators of a number and still have
  // to be refused.
  for (const auto& p : phones) EXPECT_EQ(xlsSheet::isPhoneNumber(SheetKr(p.text), p.require), p.phone) << p.text;
}

TEST_F(SheetStore, FormattedPlainAndEditTexts) {
  xlsCellRecord* c = sheet->getOrCreateCell(0, 0);
  c->setNumber(1234.5);
  c->setFormatIndex(4 + 0);  // cell format 4 uses number format 0; use a format of our own
  xlsCellFormat* f = new xlsCellFormat();
  f->formatIndex = 4;  // "#,##0.00"
  // The cell's format index points to a cell format, and that format points to a number format.
  // The value therefore needs an entry of its own in the book's list before number format 4
  // applies to it.
  c->setFormatIndex(static_cast<uint16_t>(book->addCellFormat(f)));
  xlsFormattedText text;
  sheet->getFormattedText(0, 0, &text);
  EXPECT_EQ(SheetUtf8(text), "1,234.50");
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(sheet->getPlainTextString(0, 0))), "1234.5");
  xlsTextBuffer edit;
  sheet->getEditText(0, 0, &edit);
  EXPECT_EQ(SheetUtf8(edit), "1234.5");

  xlsCellFormat* percent = new xlsCellFormat();
  percent->formatIndex = 9;
  xlsCellRecord* p = sheet->getOrCreateCell(1, 0);
  p->setNumber(0.5);
  p->setFormatIndex(static_cast<uint16_t>(book->addCellFormat(percent)));
  // The buffer still holds the text of the previous cell. Reading exactly "50" shows that
  // getEditText() replaces the contents and does not append to them.
  sheet->getEditText(1, 0, &edit);
  EXPECT_EQ(SheetUtf8(edit), "50");

  xlsCellFormat* dateTime = new xlsCellFormat();
  dateTime->formatIndex = 22;
  xlsCellRecord* d = sheet->getOrCreateCell(2, 0);
  // Serial 45000 is 15 March 2023 and the half is noon. The edit text shows the date and time in
  // full, down to the seconds, so that entering it again loses nothing.
  d->setNumber(45000.5);
  d->setFormatIndex(static_cast<uint16_t>(book->addCellFormat(dateTime)));
  sheet->getEditText(2, 0, &edit);
  EXPECT_EQ(SheetUtf8(edit), "3/15/2023 12:00:00 PM");

  sheet->getOrCreateCell(0, 1)->setString(SheetKr("x"));
  xlsTextBuffer block;
  // The block uses the displayed texts, so 0.5 reads 50% here although its edit text is 50.
  // Columns are parted by tabs and each row ends in a line feed, the last one included; B2 has no
  // cell and leaves an empty field.
  sheet->rangeToText(0, 0, 1, 1, false, &block);
  EXPECT_EQ(SheetUtf8(block), "1,234.50\tx\n50%\t\n");
  EXPECT_EQ(sheet->getCellTypeCode(0, 1), 2);
  EXPECT_FALSE(sheet->isRangeBlank(0, 0, 3, 3));
  EXPECT_TRUE(sheet->isRangeBlank(10, 10, 20, 20));
  EXPECT_TRUE(sheet->hasContent(0, 1));
  EXPECT_FALSE(sheet->hasContent(9, 9));
}

// A percentage is edited as its percent value without the sign: a whole
// value through the percent format, any other as its value times 100.
TEST_F(SheetStore, PercentagesAreEditedWithoutTheirSign) {
  const struct {
    double value;
    int32_t format;
    const char* edit;
  } cases[] = {{0.5, 9, "50"}, {0.125, 10, "12.5"}, {1, 9, "100"}, {2, 10, "200"}, {-0.25, 9, "-25"},
               {0.07, 9, "7"}, {0, 9, "0"}};
  int32_t row = 0;
  // The case 0.07 needs care: multiplied by 100 in binary floating point it gives
  // 7.000000000000001. The percent format turns it into a clean 7, whereas 0.125 is no whole
  // percentage and keeps its decimals as 12.5.
  for (const auto& c : cases) {
    xlsCellFormat* percent = new xlsCellFormat();
    percent->formatIndex = static_cast<uint16_t>(c.format);
    xlsCellRecord* cell = sheet->getOrCreateCell(row, 0);
    cell->setNumber(c.value);
    cell->setFormatIndex(static_cast<uint16_t>(book->addCellFormat(percent)));
    xlsTextBuffer edit;
    sheet->getEditText(row, 0, &edit);
    EXPECT_EQ(SheetUtf8(edit), c.edit) << c.value;
    ++row;
  }
}

// A merged area is one cell of a copied block: its text once, the columns
// it spans left out, and the rows it spans at the block's end with it;
// a row with a cell of its own beside a taller area keeps its text.
TEST_F(SheetStore, CopiedBlocksTakeMergedAreasAsOneCell) {
  const struct {
    int32_t row, col;
    const char* text;
  } cells[] = {{0, 0, "a"}, {0, 3, "d"}, {1, 0, "b"}, {3, 0, "m"}, {4, 2, "e"}, {5, 2, "f"}};
  for (const auto& c : cells) sheet->getOrCreateCell(c.row, c.col)->setString(SheetKr(c.text));
  sheet->addMergedRanges(xlsRange(0, 0, 0, 2));  // A1:C1
  sheet->addMergedRanges(xlsRange(3, 0, 4, 1));  // A4:B5
  sheet->addMergedRanges(xlsRange(1, 2, 2, 3));  // C2:D3, at the block's end
  sheet->addMergedRanges(xlsRange(0, 4, 1, 4));  // E1:E2
  const struct {
    int32_t row1, col1, row2, col2;
    const char* text;
  } blocks[] = {
      {0, 0, 0, 3, "a\td\n"},
      // C2:D3 ends rows 2 and 3; row 3 shows nothing of its own.
      {1, 0, 2, 3, "b\t\t\n"},
      // E1:E2 ends rows 1 and 2, but row 2 holds "b".
      {0, 0, 1, 4, "a\td\t\nb\t\t\t\n"},
      {1, 2, 2, 3, "\n"},
      // A4:B5 beside cells of their own: both rows stay.
      {3, 0, 5, 2, "m\t\n\te\n\t\tf\n"},
      {3, 0, 4, 1, "m\n"},
  };
  // In the third block, row 1 gives A1:C1, D1 and E1, so two tabs. Row 2 gives A2, B2, the area
  // C2:D3 and E2, so three. In the fifth block A4:B5 takes one field in both of its rows, its text
  // in the first and nothing in the second.
  for (const auto& b : blocks) {
    xlsTextBuffer text;
    sheet->rangeToText(b.row1, b.col1, b.row2, b.col2, true, &text);
    EXPECT_EQ(SheetUtf8(text), b.text) << b.row1 << "," << b.col1;
  }
  std::vector<uint8_t> bytes;
  sheet->rangeToTextBytes(0, 0, 0, 3, true, &bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a\td\r\n");
}

// The block as bytes for a byte stream: the same texts as the text form,
// carriage return and line feed after each row, "?" for a unit with no
// Latin-1 byte; whole columns stop at the last row used in them.
TEST_F(SheetStore, RangeTextAsBytes) {
  sheet->getOrCreateCell(0, 0)->setNumber(1.5);
  sheet->getOrCreateCell(0, 1)->setString(SheetKr("caf\xC3\xA9"));
  sheet->getOrCreateCell(1, 1)->setString(SheetKr("\xED\x95\x9C!"));
  sheet->getOrCreateCell(3, 0)->setNumber(7);
  struct Case {
    int32_t row1, col1, row2, col2;
    std::string bytes;
  };
  // Whole column B stops after row 2, its own last used row, even though column A has a cell in
  // row 4. Row 3 of the third case has no cells but still gives its tab and line end, and a block
  // whose rows run backwards gives no bytes.
  const Case cases[] = {
      {0, 0, 1, 1, "1.5\tcaf\xE9\r\n\t?!\r\n"},
      {0, 1, xlsRowCount() - 1, 1, "caf\xE9\r\n?!\r\n"},  // column B: rows 1-2
      {2, 0, 2, 1, "\t\r\n"},
      {5, 5, 4, 5, ""},  // an empty block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row1) + "," + std::to_string(c.col1));
    std::vector<uint8_t> bytes;
    sheet->rangeToTextBytes(c.row1, c.col1, c.row2, c.col2, true, &bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
  }
  sheet->rangeToTextBytes(0, 0, 1, 1, true, nullptr);  // nowhere to write: nothing done
}

// The formula error mark: only a single formula cell whose value is an
// error has one, a 22-pixel square right of the cell's top-right corner.
TEST_F(SheetStore, FormulaErrorInfo) {
  xlsFormulaContext* context = book->getFormulaContext();
  ASSERT_NE(context, nullptr);
  // The order matters: ensureCells() first makes the row long enough, since setCellAt() refuses a
  // position beyond it. The old record is fetched before it is replaced and released afterwards,
  // because setCellAt() leaves that to the caller.
  auto formulaCell = [&](int32_t row, int32_t col) {
    sheet->ensureCells(row, col, row, col, xlsCellRecord::kDefaultFormat);
    xlsCellRecord* old = sheet->getCell(row, col);
    xlsCellRecord* cell = context->createFormulaCell(sheet, row, col);
    sheet->setCellAt(row, col, cell);
    if (old != nullptr) old->release();
    return cell;
  };
  formulaCell(0, 0)->setError(7);
  formulaCell(1, 0)->setNumber(3);
  sheet->getOrCreateCell(2, 0)->setError(7);  // a value, no formula
  xlsPixelRect rect;
  rect.left = 100, rect.top = 40, rect.right = 164, rect.bottom = 60;
  struct Case {
    xlsRange range;
    int16_t type;
  };
  // The last case covers two cells, the first of them with the error, and still answers 0. The
  // mark belongs to a single cell and is not searched for in a range.
  const Case cases[] = {
      {xlsRange(0, 0), 7}, {xlsRange(1, 0), 0}, {xlsRange(2, 0), 0},
      {xlsRange(9, 9), 0}, {xlsRange(0, 0, 1, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.range.row1) + "," + std::to_string(c.range.row2));
    xlsFormulaErrorInfo info;
    // The type starts as 99, so an answer of 0 has to be written by the call. For type 0 the
    // rectangle is left unchecked.
    info.type = 99;
    sheet->getFormulaErrorInfo(c.range, rect, &info);
    EXPECT_EQ(info.type, c.type);
    if (c.type == 0) continue;
    // The square starts at the cell's right edge: 164 + 22 is 186, and 40 + 22 is 62. It is taller
    // than the cell, which ends at 60, so its size does not follow the cell's height.
    EXPECT_EQ(info.indicatorRect.left, 164);
    EXPECT_EQ(info.indicatorRect.top, 40);
    EXPECT_EQ(info.indicatorRect.right, 186);
    EXPECT_EQ(info.indicatorRect.bottom, 62);
  }
}

TEST(Workbook, DefaultsAfterCompletion) {
  xlsBook book(nullptr, false, false);
  // The defaults are completed without a reset() before them, so this call alone has to supply the
  // sheet, the fonts, the formats and the first validation.
  book.completeDefaults();
  EXPECT_EQ(book.getCount(), 1);
  EXPECT_EQ(book.getCellFormatCount() >= 21, true);
  ASSERT_NE(book.getFontAt(4), nullptr);
  EXPECT_EQ(book.getFontAt(4)->height, 154);
  EXPECT_EQ(book.getFontAt(0)->height, 220);
  EXPECT_EQ(book.getValidationCount(), 1);
  EXPECT_EQ(book.ready, 1);
  EXPECT_EQ(book.getCellFormatAt(16)->formatIndex, 43);
  EXPECT_EQ(book.getCellFormatAt(20)->formatIndex, 9);
  ASSERT_NE(book.getNumberFormatAt(14), nullptr);
  xlsTextBuffer code;
  book.getNumberFormatAt(14)->writeCode(nullptr, &code, 0);
  EXPECT_EQ(SheetUtf8(code), "m/d/yyyy");
  EXPECT_EQ(book.findNumberFormat(SheetKr("0.00%")), 10);
  EXPECT_EQ(book.findNumberFormat(SheetKr("0.000")), -1);
  EXPECT_NE(book.getSheet(0)->defaultStyle[0], -1);
}

// The validation a cell format names, and the taken-from bytes cleared
// over a span of formats cut to the list.
TEST(Workbook, ValidationOfAFormatAndTakenBytes) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  EXPECT_EQ(book.getValidationOf(nullptr), nullptr);
  auto* v = new xlsValidation();
  const int32_t at = book.addValidation(v);
  xlsCellFormat* f = book.getCellFormatAt(15);
  ASSERT_NE(f, nullptr);
  f->validationIndex = at;
  EXPECT_EQ(book.getValidationOf(f), v);
  // An index past the end of the validation list answers null, the same as a missing format does,
  // so a damaged index is no error.
  f->validationIndex = at + 5;
  EXPECT_EQ(book.getValidationOf(f), nullptr);
  const int32_t n = book.getCellFormatCount();
  for (int32_t i = 0; i < n; ++i) {
    book.getCellFormatAt(i)->usedFromFonts = 1;
    book.getCellFormatAt(i)->usedFromFormats = 1;
  }
  // Both ends of the span are included, so formats 2, 3 and 4 are cleared. The second span runs
  // past the end and is cut to the last two formats; the third lies wholly before the list and
  // must not touch format 0.
  book.clearUsedFromFonts(2, 4);
  book.clearUsedFromFormats(n - 2, n + 10);
  book.clearUsedFromFormats(-5, -1);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(book.getCellFormatAt(i)->usedFromFonts, i >= 2 && i <= 4 ? 0 : 1) << i;
    EXPECT_EQ(book.getCellFormatAt(i)->usedFromFormats, i >= n - 2 ? 0 : 1) << i;
  }
}

// The document's pictures: a bare bitmap stored under kind 12, an equal one
// answered with the first's id, another kind or picture not found.
TEST(Workbook, PicturesFoundAndAdded) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  auto make = [](uint8_t shade) {
    KrDib* d = new KrDib();
    EXPECT_EQ(d->create(4, 4, 16), 1);
    d->fill(shade, 255);
    return d;
  };
  // The probe is only lent to findPicture(), so it stays the test's and is deleted at the end.
  // Pictures passed to addPicture() belong to the book, including the duplicate it drops. An id of
  // 0 means no picture.
  KrDib* probe = make(10);
  EXPECT_EQ(book.findPicture(probe, 12), 0u);  // no list yet
  EXPECT_EQ(book.addPicture(nullptr), 0u);
  const uint32_t id = book.addPicture(make(10));
  ASSERT_NE(id, 0u);
  EXPECT_EQ(book.findPicture(probe, 12), id);
  EXPECT_EQ(book.findPicture(probe, 5), 0u);
  EXPECT_EQ(book.addPicture(make(10)), id);  // an equal picture: its id, the copy dropped
  KrDib* other = make(200);
  EXPECT_EQ(book.findPicture(other, 12), 0u);
  EXPECT_NE(book.addPicture(other), id);
  delete probe;
}

TEST(Workbook, FontFourStaysEmpty) {
  xlsBook book(nullptr, false, false);
  // Four fonts take indexes 0 to 3 and the fifth gets 5, leaving a null at 4 until
  // completeDefaults() fills it. Code that walks the font list before then has to allow for the
  // gap.
  for (int i = 0; i < 4; ++i) book.addFont(new xlsFont());
  EXPECT_EQ(book.addFont(new xlsFont()), 5);
  EXPECT_EQ(book.getFontAt(4), nullptr);
  book.completeDefaults();
  EXPECT_EQ(book.getFontAt(4)->height, 154);
  xlsFont* same = new xlsFont();
  same->copyFrom(book.getFontAt(5), nullptr);
  EXPECT_EQ(book.findOrAddFont(same, true), 0);  // the first equal font
}

TEST(Workbook, CompactKeepsBuiltInFormats) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  int32_t first = book.getCellFormatCount();
  xlsCellFormat* used = new xlsCellFormat();
  used->hAlign = 1;
  xlsCellFormat* unused = new xlsCellFormat();
  unused->hAlign = 2;
  // The unused format is added first so that it stands below the used one. Removing it forces the
  // used one to a lower index, and both the cell and the record of row 3 have to be rewritten to
  // match.
  int32_t unusedIndex = book.addCellFormat(unused);
  int32_t usedIndex = book.addCellFormat(used);
  ASSERT_GT(usedIndex, unusedIndex);
  xlsCellRecord* c = book.getSheet(0)->getOrCreateCell(0, 0);
  c->setFormatIndex(static_cast<uint16_t>(usedIndex));
  book.getSheet(0)->setRowRecords(3, 3, 0, 0, -1, usedIndex, 0, 0, 0);
  book.compactFormats();
  EXPECT_EQ(book.getCellFormatAt(c->getFormatIndex())->hAlign, 1);
  EXPECT_EQ(book.getSheet(0)->getRowInfo(3)->formatIndex, c->getFormatIndex());  // row records follow
  EXPECT_LT(c->getFormatIndex(), usedIndex);
  EXPECT_GE(book.getCellFormatCount(), 21);
  EXPECT_LE(book.getCellFormatCount(), first + 1);
}

TEST(Workbook, CompactDropsUnusedValidations) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  int32_t unused = book.addValidation(new xlsValidation());
  int32_t used = book.addValidation(new xlsValidation());
  ASSERT_EQ(used, unused + 1);
  // The book starts with validation 0, so the new ones stand at 1 and 2. When the unused one goes,
  // the other moves down to 1 and the format naming it must follow.
  book.getCellFormatAt(5)->validationIndex = used;
  book.compactFormats();
  EXPECT_EQ(book.getValidationCount(), 2);  // entry 0 (every default format) and the used one
  EXPECT_EQ(book.getCellFormatAt(5)->validationIndex, 1);
}

TEST(Workbook, BookSetSkipsAuxiliaryBooks) {
  xlsBook aux(nullptr, true, false);
  aux.name = SheetKr("Budget");
  EXPECT_EQ(aux.getBookSet()->findBook(SheetKr("Budget")), nullptr);
  xlsBook real(nullptr, false, false);
  real.name = SheetKr("Budget");
  // Names are matched without regard to case. The first book has the same name but was made as an
  // auxiliary one, and its lookup finds nothing.
  EXPECT_EQ(real.getBookSet()->findBook(SheetKr("budget")), &real);
  EXPECT_TRUE(real.getBookSet()->isKindOf(3));
  xlsCellRecord* r = real.getBookSet()->createCellRecord(nullptr);
  EXPECT_EQ(r->getFormatIndex(), 15);
  delete r;
}

// The stream is a temporary that is destroyed at the end of its statement. The file is therefore
// closed and complete before the path is returned and a test loads it.
std::string writeTemp(const std::string& name, const std::string& bytes) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(Workbook, LoadStatus) {
  const struct {
    const char* name;
    std::string bytes;
    int32_t status;
    int32_t result;
  } files[] = {
      {"sheet_short.bin", std::string("\x09\x08", 2), -4, -1},
      {"sheet_ole.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), -4, -1},
      {"sheet_bare_biff8.xls", std::string("\x09\x08\x10\x00\x00\x06\x05\x00", 8) + std::string(12, '\0'), -4, -1},
      {"sheet_biff4.xls", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10), -2, -1},
      {"sheet_nul.txt", std::string("ab\0cdefghij", 11), -4, -1},
      {"sheet_text.txt", std::string("a\tb\r\nc\td\r\n"), 0, 3},
  };
  // On failure load() returns -1 and the status tells why: -2 for the older format, -4 for the
  // rest of the refused files. The status starts as 99 so that the 0 of a successful load is seen
  // to be written, and the loading flag must be down either way.
  for (const auto& f : files) {
    xlsBook book(nullptr, false, false);
    int32_t status = 99;
    int32_t result = book.load(SheetKr(writeTemp(f.name, f.bytes)), &status);
    EXPECT_EQ(status, f.status) << f.name;
    EXPECT_EQ(result, f.result) << f.name;
    EXPECT_EQ(book.loading, 0) << f.name;
  }
  xlsBook book(nullptr, false, false);
  int32_t status = 0;
  EXPECT_EQ(book.load(SheetKr("/nonexistent/sheet.xls"), &status), -1);
  EXPECT_EQ(status, -4);
  // A real workbook loads whole: the BIFF8 version code, every sheet read.
  std::string corpus = KrCorpusDir() + "/xls/1900DateWindowing.xls";
  // The workbook is part of a corpus that may be absent, in which case this part is skipped
  // without a failure. The book used here has just failed to load another path, so it also shows
  // that a failed load does not spoil the next one.
  if (!KrReadFile(corpus).empty()) {
    status = 99;
    EXPECT_EQ(book.load(SheetKr(corpus), &status), 11);
    EXPECT_EQ(status, 0);
    ASSERT_GT(book.getCount(), 0);
    EXPECT_EQ(book.getSheet(0)->loaded, 1);
    EXPECT_NE(book.getSheet(0)->getCell(0, 0), nullptr);
    // The same stream opening with the BOF of a worksheet, or of another
    // version, is no workbook: refused before anything is read.
    std::string bytes = KrReadFile(corpus);
    const size_t bof = bytes.find(std::string("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
    ASSERT_NE(bof, std::string::npos);
    // The version is stored at bytes 4 and 5 of the record and the stream's type at 6 and 7, low
    // byte first. Writing 0x10 at 6 turns type 5 into 0x10, a worksheet; writing 7 at 5 turns
    // version 0x0600 into 0x0700.
    for (const auto& [at, value] : {std::pair<size_t, char>{6, '\x10'}, {5, '\x07'}}) {
      std::string patched = bytes;
      patched[bof + at] = value;
      xlsBook other(nullptr, false, false);
      status = 99;
      EXPECT_EQ(other.load(SheetKr(writeTemp("sheet_bof.xls", patched)), &status), -1) << at;
      EXPECT_EQ(status, -4) << at;
      EXPECT_EQ(other.loading, 0);
    }
  }
}

TEST(Formatting, BordersFillsAndLines) {
  xlsCellBorder a, b;
  a.set(6, 1, 1, 4, 0, 8, 8, 8, 8, 0, 0);
  EXPECT_EQ(a.heavy[1], 1);
  EXPECT_EQ(a.heavy[0], 0);
  b.copyFrom(&a, nullptr);
  EXPECT_TRUE(a.equals(&b));
  b.diagColour = 9;
  EXPECT_FALSE(a.equals(&b));
  xlsOwningList pool;
  EXPECT_EQ(pool.intern(&a, 0), 0);
  EXPECT_EQ(pool.intern(&b, 0), 1);
  xlsCellBorder c;
  c.copyFrom(&a, nullptr);
  // An equal border answers the index of the entry already in the pool, so borders can be compared
  // by index once they are interned. The copy b differs from a in one diagonal colour, and that is
  // enough for a second entry.
  EXPECT_EQ(pool.intern(&c, 0), 0);
  EXPECT_TRUE(a.hasBorder());
  int32_t pen = 0, width = 0;
  xlsBorderPen(5, &pen, &width);
  EXPECT_EQ(pen, 1);
  EXPECT_EQ(width, 3);

  xlsFillFormat fill;
  EXPECT_EQ(fill.set(1, 1, 0, 1), 0);
  EXPECT_EQ(fill.colorAuto, 1);
  EXPECT_EQ(fill.set(2, 5, 6, 0), 1);
  EXPECT_EQ(fill.colorAuto, 0);
  fill.swapColorsForPattern();
  EXPECT_EQ(fill.foreColor, 6);
  fill.setPattern(1);
  // Under pattern 1 the swap does nothing. Had it run again, the foreground would have returned
  // from 6 to 5.
  fill.swapColorsForPattern();
  EXPECT_EQ(fill.foreColor, 6);
  xlsLineFormat line;
  line.setAutomatic(1);
  EXPECT_EQ(line.weight, 15);
  // Choosing a colour ends the automatic state, so setAutomatic() has to come after setColor() if
  // the line is to be automatic.
  line.setColor(3);
  EXPECT_EQ(line.automatic, 0);
  EXPECT_EQ(xlsLineFormat::normalizeStyle(9), 0);
  EXPECT_EQ(xlsLineFormat::normalizeStyle(255), 255);
}

// A fill's 3-D extrusion: when it makes the fill 3-D, and how copies take
// it (deep, and an absent record removes the copy's own).
TEST(Formatting, FillExtrusionRecords) {
  struct Case {
    const char* what;
    int32_t foreDepth, backDepth;
    uint32_t flags;
    uint8_t has3D;
  } cases[] = {
      {"a back depth", 0, 457200, 0, 1},
      {"a front depth", 12700, 0, 0, 1},
      {"no depth, switched on", 0, 0, 0x80008, 1},
      {"no depth, switched off", 0, 0, 0x80000, 0},
  };
  for (const Case& c : cases) {
    xlsFillFormat fill;
    auto* e = new ShapeExtrusion();
    e->m_nForeDepth = c.foreDepth;
    e->m_nBackDepth = c.backDepth;
    e->m_nFlags = c.flags;
    // The fill takes over the extrusion record and keeps this very object, so the test does not
    // delete it. The last two cases have no depth and differ only in flag bit 8, which then
    // decides.
    fill.setExtrusion(e);
    EXPECT_EQ(fill.has3D, c.has3D) << c.what;
    EXPECT_EQ(fill.getExtrusion(), e) << c.what;
  }
  xlsFillFormat source;
  auto* e = new ShapeExtrusion();
  e->m_nBackDepth = 1000;
  source.setExtrusion(e);
  auto* v = new ShapeExtrusionView();
  v->m_dRotationX = 30;
  source.setExtrusionView(v);
  source.setPattern(3);
  xlsFillFormat copy;
  copy.copyFrom(&source, nullptr);
  ASSERT_NE(copy.getExtrusion(), nullptr);
  EXPECT_NE(copy.getExtrusion(), e);
  EXPECT_EQ(copy.getExtrusion()->m_nBackDepth, 1000);
  ASSERT_NE(copy.getExtrusionView(), nullptr);
  EXPECT_EQ(copy.getExtrusionView()->m_dRotationX, 30);
  EXPECT_EQ(copy.has3D, 1);
  EXPECT_EQ(copy.pattern, 3);
  // The extrusion alone, and a source without one clearing the target's.
  xlsFillFormat only;
  // Copying the extrusion alone leaves the rest of the fill untouched: the pattern is still the
  // default 1, not the source's 3.
  only.copyExtrusion(&source);
  EXPECT_NE(only.getExtrusion(), nullptr);
  EXPECT_EQ(only.pattern, 1);
  xlsFillFormat plain;
  copy.copyFrom(&plain, nullptr);
  EXPECT_EQ(copy.getExtrusion(), nullptr);
  EXPECT_EQ(copy.getExtrusionView(), nullptr);
  EXPECT_EQ(copy.has3D, 0);
  // clone() hands a new object to the caller, who has to delete it, hence the unique_ptr. The cast
  // is needed because it comes back as the base type.
  std::unique_ptr<xlsObj> cloned(source.clone(nullptr));
  EXPECT_NE(static_cast<xlsFillFormat*>(cloned.get())->getExtrusion(), nullptr);
  source.setExtrusion(nullptr);
  EXPECT_EQ(source.has3D, 0);
}

TEST(Formatting, PaletteAndColours) {
  xlsPalette xls(false), xlsx(true);
  EXPECT_EQ(xls.getCount(), 73);
  EXPECT_EQ(xlsx.getCount(), 66);
  EXPECT_EQ(xls.getColor(63), 0x333333u);
  EXPECT_EQ(xls.findIndex(0xFF0000, 0, false), 10);
  // The colour 0x010000 is not in the palette, and the search answers the nearest entry, the black
  // at index 8, and not a failure.
  EXPECT_EQ(xls.findIndex(0x010000, 0, false), 8);
  EXPECT_EQ(xlsx.findIndex(0x000000, 64, false), 64);
  EXPECT_EQ(xlsx.findIndex(0x000000, 20, false), 8);
  EXPECT_EQ(xls.getColorRef(10), 0x0000FFu);  // painter order
  EXPECT_EQ(xls.getColorRef(0x01123456), 0x01123456u);
  // Unlike findIndex(), indexOf() with true adds a colour it does not find. The palette had 73
  // entries, so the new one gets index 73 and the count becomes 74.
  EXPECT_EQ(xls.indexOf(0x123456, true), 73);
  EXPECT_EQ(xls.getCount(), 74);
  struct Listener : xlsPaletteListener {
    int first = -1, last = -1;
    void paletteChanged(const xlsPaletteChange& c) override { first = c.first, last = c.last; }
  } listener;
  xls.addListener(&listener);
  // A change of the whole table reaches the listener cut down to entries 8 to 63, so a listener is
  // not told about the fixed entries on either side.
  xls.notify(0, 72);
  EXPECT_EQ(listener.first, 8);
  EXPECT_EQ(listener.last, 63);
  EXPECT_EQ(ScaleColorBrightness(0x123456, 0), 0u);
  // Scaling by 130 percent would take a full channel past 255. Each channel stops there, so white
  // stays white and does not wrap around.
  EXPECT_EQ(ScaleColorBrightness(0xFFFFFF, 130), 0xFFFFFFu);
  EXPECT_EQ(ShadeColor(0x808080, 200), 0x404040u);
  int32_t h, s, v;
  RgbToHsv(0x0000FF, &h, &s, &v);  // red in the painter's order
  EXPECT_EQ(h, 0);
  EXPECT_EQ(HsvToRgb(h, s, v), 0x0000FFu);
}

// Stands in for a real painter: it reports a chosen line width and keeps the shapes it is told to
// draw. A polygon is stored flat as x and y in turn, so element 2 is the x of its second point.
class RecordingPainter : public xlsLinePainterContext {
 public:
  int32_t width = 1;
  std::vector<std::vector<int32_t>> polygons;
  int ellipses = 0;
  int32_t lineWidthPixels() const override { return width; }
  void fillPolygon(const int32_t* xs, const int32_t* ys, int32_t n) override {
    std::vector<int32_t> p;
    for (int32_t i = 0; i < n; ++i) p.push_back(xs[i]), p.push_back(ys[i]);
    polygons.push_back(p);
  }
  void ellipse(int32_t, int32_t, int32_t, int32_t) override { ++ellipses; }
};

TEST(Formatting, LineEndsPointOutward) {
  xlsLineEnds ends;
  EXPECT_TRUE(ends.isEmpty());
  ends.setKinds(1, 1);
  ends.setSize(true, 8);
  ends.setSize(false, 8);
  RecordingPainter painter;
  painter.width = 20;
  int32_t xs[2] = {0, 100}, ys[2] = {50, 50};
  ends.drawEnds(&painter, 0, xs, ys, 2);
  ASSERT_EQ(painter.polygons.size(), 2u);
  // The start arrowhead reaches into the line (to the right of its tip), the
  // end one back to the left of its tip.
  EXPECT_GT(painter.polygons[0][2], 0);
  // The polygons arrive with the start of the line first and the end second. The line runs from x
  // 0 to x 100, so the body of the end arrowhead must lie at less than 100.
  EXPECT_LT(painter.polygons[1][2], 100);
  int32_t sx, sy;
  xlsLineEnds::scales(8, 1, 0, &sx, &sy);
  EXPECT_EQ(sx, 1);
  xlsLineEnds::scales(8, 20, 0, &sx, &sy);
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(xlsLineEnds::segmentAngle(0, 0, 10, 0), 0);
  // Screen y grows downward, so a segment from (0,10) to (0,0) points up, and its angle is 90 and
  // not -90.
  EXPECT_EQ(xlsLineEnds::segmentAngle(0, 10, 0, 0), 90);
}

}  // namespace

namespace {

TEST_F(SheetStore, AnchorsAndPixelRectangles) {
  sheet->setColumnWidths(0, 255, 960, 0);  // 64 pixels at 96 dpi
  xlsAnchor a;
  // Column offsets are in 1024ths of the column and row offsets in 256ths of the row. With columns
  // of 64 pixels, 512 means 32 pixels, and a dy2 of 256 reaches the bottom of the row, 300 twips
  // or 20 pixels.
  a.col1 = 0, a.col2 = 1, a.row1 = 0, a.row2 = 0;
  a.dx1 = 512, a.dx2 = 0, a.dy1 = 0, a.dy2 = 256;
  xlsPixelRect r;
  sheet->anchorToRect(a, &r, false);
  EXPECT_EQ(r.left - (-1), 32);  // half of the column from its edge
  EXPECT_EQ(r.right, 64);        // the start of column 1
  EXPECT_EQ(r.bottom, 20);       // a whole row of 300 twips
  int32_t index = 0, offset = 0;
  // Beyond the last column there is no width to take a fraction of, so the offset comes back as
  // the plain distance of 77. Inside the grid, 960 + 480 is halfway into column 1 and gives 512 of
  // 1024.
  int64_t pastEnd = xlsSheet::getColumnPosition(sheet->getColumnInfoList(), 256) + 77;
  xlsSheet::positionToIndex(sheet->getColumnInfoList(), pastEnd, 1024, &index, &offset, false);
  EXPECT_EQ(index, 256);
  EXPECT_EQ(offset, 77);
  xlsSheet::positionToIndex(sheet->getColumnInfoList(), 960 + 480, 1024, &index, &offset, false);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(offset, 512);
  xlsAnchor back;
  // The rectangle is in pixels: 96 is one column of 64 and half of the next, 128 is exactly two
  // columns, and 40 is two rows of 20.
  sheet->rectToAnchor(&back, 96, 0, 128, 40, false);
  EXPECT_EQ(back.col1, 1);
  EXPECT_EQ(back.dx1, 512);
  EXPECT_EQ(back.col2, 2);
  EXPECT_EQ(back.row2, 2);
}

TEST_F(SheetStore, ImportCellFormatFromAnotherWorkbook) {
  xlsBook other(nullptr, false, false);
  other.reset(true);
  xlsFont* font = new xlsFont();
  // The colour is added to the other book's palette alone. The imported font must therefore end at
  // a slot of this book that holds the same colour, whatever its number, which is why the test
  // compares colours and not indexes.
  font->colourIndex = static_cast<uint16_t>(other.getPalette()->append(0x123456));
  int32_t fontIndex = other.addFont(font);
  xlsCellFormat* f = new xlsCellFormat();
  f->fontIndex = static_cast<uint16_t>(fontIndex);
  f->hAlign = 2;
  f->fillIndex = other.addFill(1, 10, 9);
  xlsCellRecord* source = other.getSheet(0)->getOrCreateCell(0, 0);
  source->setFormatIndex(static_cast<uint16_t>(other.addCellFormat(f)));
  xlsCellRecord* target = sheet->getOrCreateCell(0, 0);
  sheet->importCellFormat(other.getSheet(0), target, source);
  const xlsCellFormat* g = book->getCellFormatOf(target);
  EXPECT_EQ(g->hAlign, 2);
  const xlsFont* imported = book->getFontOf(g);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(book->getPalette()->getColor(imported->colourIndex), 0x123456u);
  EXPECT_EQ(book->getFillAt(g->fillIndex)->foreColour, 10);  // the same colour stands at the same slot
}

}  // namespace

#include "sheet/book/xlsCellIterator.h"

namespace {

TEST_F(SheetStore, CellIteratorWalksNonEmptyCells) {
  sheet->getOrCreateCell(1, 1)->setNumber(1);
  sheet->getOrCreateCell(1, 3)->setNumber(2);
  sheet->getOrCreateCell(1, 2);  // empty: skipped
  sheet->getOrCreateCell(4, 0)->setNumber(3);
  sheet->getOrCreateCell(6, 9)->setNumber(4);  // beyond the block's last column
  // The iterator goes row by row, and left to right within a row. first() and next() return 0 when
  // nothing is left, so the loop must test the result before it reads row() or column().
  xlsCellIterator it(sheet, xlsRange(0, 0, 8, 5));
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (int32_t ok = it.first(); ok; ok = it.next()) seen.push_back({it.row(), it.column()});
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, 3}, {4, 0}}));
  // Row 6 does hold a value, but in column 9. The column limit has to be applied before a row
  // counts as having something to visit.
  xlsCellIterator only(sheet, xlsRange(6, 0, 6, 5));
  EXPECT_EQ(only.first(), 0);
  xlsCellIterator all(sheet);
  int32_t n = 0;
  for (int32_t ok = all.first(); ok; ok = all.next()) ++n;
  EXPECT_EQ(n, 4);
}

TEST(Workbook, FontsThatDifferOnlyInNameDiffer) {
  xlsFont a, b;
  a.faceName = SheetKr("Arial");
  b.faceName = SheetKr("Calibri");
  EXPECT_FALSE(a.equals(&b));
  b.faceName = SheetKr("Arial");
  EXPECT_TRUE(a.equals(&b));
  b.family[1] = 129;
  EXPECT_FALSE(a.equals(&b));
}

}  // namespace

// Rows shown again: a run that kept its size shows at it; one without a
// size (hidden by a height of 0) takes the default size and follows the
// default from then on, where it stayed out of sight.
TEST(RowColumnRecords, ShownAgainARunWithoutASizeTakesTheDefault) {
  xlsRowColInfoList list;
  list.init(100, 300, 320, 0);
  list.setSize(2, 3, 0, 0);    // hidden by a height of 0
  list.setSize(6, 6, 600, 0);  // a size of its own
  list.hide(6, 6, true);
  EXPECT_EQ(list.sizeOrZero(2), 0);
  EXPECT_EQ(list.sizeOrZero(6), 0);
  // One call covers both kinds of run. Rows 2 and 3 have no size to return to and take the default
  // 300, then move to 400 with it; row 6 still knows its 600 and ignores the new default.
  list.hide(0, 10, false);
  EXPECT_EQ(list.sizeOrZero(2), 300);
  EXPECT_EQ(list.sizeOrZero(3), 300);
  EXPECT_EQ(list.sizeOrZero(6), 600);
  list.setDefaultSize(400);
  EXPECT_EQ(list.sizeOrZero(2), 400);  // at the default now
  EXPECT_EQ(list.sizeOrZero(6), 600);
}

namespace {
struct WindowNotices : xlsBookWindowListener {
  std::vector<std::pair<int32_t, int32_t>> heard;
  void bookWindowChanged(int32_t what, int32_t value) override { heard.emplace_back(what, value); }
};
}  // namespace

// The workbook window tells its listener when a tab's selection or the
// active sheet changes, and only then; a copy of another window keeps its
// own listener.
TEST(Workbook, WindowTellsItsListenerOfTabChanges) {
  xlsBookWindow w;
  w.reset();
  WindowNotices notices;
  w.setListener(&notices);
  // The steps share one window, so each starts from the state the previous one left, and their
  // order cannot be changed. A call with false as its last argument changes the state without a
  // notice.
  const struct {
    const char* what;
    std::function<void()> act;
    size_t notices;
  } steps[] = {
      {"a tab selected", [&] { w.setSelected(2, true); }, 1},
      {"the same again", [&] { w.setSelected(2, true); }, 0},
      {"a flag cleared beyond the tabs", [&] { w.setSelected(9, false); }, 0},
      {"one tab alone", [&] { w.selectOnly(1); }, 1},
      {"the same tab alone again", [&] { w.selectOnly(1); }, 0},
      {"the active sheet", [&] { w.setActiveSheet(1); }, 1},
      {"the same active sheet", [&] { w.setActiveSheet(1); }, 0},
      {"the active sheet, quietly", [&] { w.setActiveSheet(0, false); }, 0},
      {"the active sheet's tab removed", [&] { w.setActiveSheet(3, false); w.onSheetRemoved(2); }, 1},
  };
  for (const auto& s : steps) {
    notices.heard.clear();
    s.act();
    EXPECT_EQ(notices.heard.size(), s.notices) << s.what;
    for (const auto& n : notices.heard) EXPECT_EQ(n, std::make_pair(2, 0)) << s.what;
  }
  // The last step set the active sheet to 3 and then reported a removal, after which sheet 1 is
  // active and its tab selected. The window corrects its own state, so a caller has to read it
  // again.
  EXPECT_EQ(w.getActiveSheet(), 1);
  EXPECT_TRUE(w.isSelected(1));
  xlsBookWindow other;
  other.reset();
  notices.heard.clear();
  // The other window has no listener, yet the next change is still heard, so copyFrom() leaves the
  // listener out of what it copies. The count of 1 covers the copy and the change together.
  w.copyFrom(other);
  w.setActiveSheet(4);
  EXPECT_EQ(notices.heard.size(), 1u);
  w.setListener(nullptr);
  w.setActiveSheet(5);
  EXPECT_EQ(notices.heard.size(), 1u);
}
