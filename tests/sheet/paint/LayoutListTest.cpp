// The sheet layout lists on their own: the axis limits (largest index,
// smallest first index) and the section ends they mark, the index and
// fraction under a pixel, the nearest grid line and the repaint extent of
// an index range, over rows of 20 pixels (300 twips at 96 dpi).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/KrTestHeap.h"
#include "sheet/paint/rclist.h"
#include "sheet/book/xlsBook.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/paint/UniformSheet.h"

namespace {

class LayoutListTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    book_ = MakeUniformSheet(300, 0, &sheet_);
  }
  void TearDown() override {
    book_.reset();
    KrTestHeap::TearDown();
  }

  std::unique_ptr<xlsBook> book_;
  xlsSheet* sheet_ = nullptr;
};

TEST_F(LayoutListTest, SectionEndsAndTheSmallestFirstIndex) {
  struct Case {
    const char* name;
    int32_t hiddenFirst, hiddenLast;  // -1: none
    int32_t maxIndex, minIndex;       // -1: the default
    int32_t frozenCount;              // rows 0.. frozen; scrolling from `first`
    int32_t first, last;
    std::string records;
  } cases[] = {
      {"reaches the largest index", -1, -1, 9, -1, 0, 0, 9, "0 1 2 3 4 5 6 7 8 9*"},
      {"the area ends first", -1, -1, 20, -1, 0, 0, 9, "0 1 2 3 4 5 6 7 8 9"},
      {"the largest index cuts the area", -1, -1, 5, -1, 0, 0, 9, "0 1 2 3 4 5*"},
      {"hidden rows up to the largest index", 4, 5, 5, -1, 0, 0, 9, "0 1 2 3*"},
      {"hidden rows before the area's end", 4, 5, 20, -1, 0, 0, 9, "0 1 2 3 6 7 8 9"},
      {"the grid's last row", -1, -1, -1, -1, 0, xlsLastRow() - 2, xlsLastRow() + 5,
       (std::to_string(xlsLastRow() - 2) + " " + std::to_string(xlsLastRow() - 1) + " " +
        std::to_string(xlsLastRow()) + "*")},
      {"a smallest first index", -1, -1, -1, 3, 0, 0, 5, "3 4 5"},
      {"frozen rows end a section", -1, -1, -1, -1, 2, 6, 8, "0 1* 6 7 8"},
      {"frozen rows and the largest index", -1, -1, 8, -1, 2, 6, 9, "0 1* 6 7 8*"},
      {"a smallest first index below the frozen end", -1, -1, -1, 1, 2, 0, 4, "0 1* 2 3 4"},
      {"a smallest first index after the frozen end", -1, -1, -1, 5, 2, 0, 7, "0 1* 5 6 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_->setRowsHidden(0, xlsLastRow(), false);
    if (c.hiddenFirst >= 0) sheet_->setRowsHidden(c.hiddenFirst, c.hiddenLast, true);
    rclist rows;
    rows.setLastValid(xlsLastRow());
    if (c.maxIndex >= 0) rows.setMaxIndex(c.maxIndex);
    if (c.minIndex >= 0) rows.setMinIndex(c.minIndex);
    if (c.frozenCount > 0) {
      rows.buildFrozen(sheet_, true, 0, c.frozenCount, c.first, c.last, 96, 0, 0);
    } else {
      rows.build(sheet_, true, c.first, c.last, 96, 0);
    }
    EXPECT_EQ(DumpRecords(rows), c.records);
  }
}

TEST_F(LayoutListTest, IndexesAndFractionsUnderPixels) {
  sheet_->setRowsHidden(3, 4, true);
  // Rows 0-9 from pixel 10: 0 [10, 30), 1 [30, 50), 2 [50, 70), 5 [70, 90) ...
  rclist rows;
  rows.setLastValid(11);
  rows.build(sheet_, true, 0, 9, 96, 10);
  // Rows 0-1 frozen from 0, the scrolling ones from row 6, 5 pixels of it
  // under the frozen part: 0 [0, 20), 1 [20, 40), 6 [35, 55), 7 [55, 75) ...
  rclist frozen;
  frozen.setLastValid(11);
  frozen.buildFrozen(sheet_, true, 0, 2, 6, 9, 96, 0, 5);
  struct Case {
    const rclist* list;
    int32_t px;
    bool inFrozen;
    int32_t index;
    int16_t fraction;  // of 256
  } cases[] = {
      {&rows, 10, false, 0, 0},      {&rows, 20, false, 0, 128},
      {&rows, 29, false, 0, 243},    {&rows, 30, false, 1, 0},
      {&rows, 69, false, 2, 243},    {&rows, 70, false, 5, 0},      // past the hidden rows
      {&rows, 5, false, 0, 0},                                      // before the first index
      {&rows, 175, false, 10, 64},                                  // after the laid rows
      {&rows, 209, false, 11, 243},  {&rows, 210, false, 11, 256},  // past the grid's last row
      {&rows, 5000, false, 11, 256}, {&frozen, 10, true, 0, 128},
      {&frozen, 45, true, 2, 64},  // measured on from the frozen rows
      {&frozen, 45, false, 6, 128},  {&frozen, 35, false, 6, 0},
      {&frozen, 30, false, 5, 192},  // under the frozen part: the row before
  };
  for (const Case& c : cases) {
    int32_t index = -1;
    int16_t fraction = -1;
    EXPECT_EQ(c.list->hitTest(c.px, &index, &fraction, 256, c.inFrozen), c.fraction)
        << (c.list == &rows ? "plain " : "frozen ") << c.px;
    EXPECT_EQ(index, c.index) << c.px;
    EXPECT_EQ(fraction, c.fraction) << c.px;
  }
  // The stored form answers the same.
  rows.hitTestStore(20, 256, false);
  EXPECT_EQ(rows.getHitIndex(), 0);
  EXPECT_EQ(rows.getHitFraction(), 128);
  // A list never laid out answers index 0.
  rclist empty;
  int32_t index = -1;
  int16_t fraction = -1;
  EXPECT_EQ(empty.hitTest(50, &index, &fraction, 256, false), 0);
  EXPECT_EQ(index, 0);
}

TEST_F(LayoutListTest, MirroredColumnsAreHitFromTheRight) {
  sheet_->setColumnWidths(0, xlsLastColumn(), 1500, 1);  // 100 pixels
  rclist cols;
  cols.build(sheet_, false, 0, 3, 96, 0);
  cols.mirror();  // column 0 is [300, 400), column 3 [0, 100)
  struct Case {
    int32_t px;
    int32_t index;
    int16_t fraction;  // of 1024
  } cases[] = {{399, 0, 0}, {350, 0, 502}, {300, 0, 1014}, {299, 1, 0}, {0, 3, 1014}};
  for (const Case& c : cases) {
    int32_t index = -1;
    int16_t fraction = -1;
    cols.hitTest(c.px, &index, &fraction, 1024, false);
    EXPECT_EQ(index, c.index) << c.px;
    EXPECT_EQ(fraction, c.fraction) << c.px;
  }
}

// The grid's last column ends a section, and pixels past it answer it
// with the whole width; a hidden column has no record and no pixels.
TEST_F(LayoutListTest, TheGridsLastColumnAndHiddenColumns) {
  sheet_->setColumnWidths(0, xlsLastColumn(), 1500, 1);
  sheet_->setColumnsHidden(xlsLastColumn() - 1, xlsLastColumn() - 1, true);
  const int32_t last = xlsLastColumn();
  rclist cols;  // last - 3 [0, 100), last - 2 [100, 200), last [200, 300)
  cols.build(sheet_, false, last - 3, last + 4, 96, 0);
  ASSERT_EQ(cols.count(), 3);
  EXPECT_EQ(cols.at(2).index, last);
  EXPECT_EQ(cols.at(2).bLast, 1);
  EXPECT_EQ(cols.getLastValid(), last);
  struct Case {
    int32_t px;
    int32_t index;
    int16_t fraction;  // of 1024
  } cases[] = {
      {150, last - 2, 512}, {200, last, 0}, {250, last, 512}, {300, last, 1024}, {900, last, 1024}};
  for (const Case& c : cases) {
    int32_t index = -1;
    int16_t fraction = -1;
    cols.hitTest(c.px, &index, &fraction, 1024, false);
    EXPECT_EQ(index, c.index) << c.px;
    EXPECT_EQ(fraction, c.fraction) << c.px;
  }
  EXPECT_EQ(cols.sizeInPixels(last - 1), 0);
  EXPECT_EQ(cols.sizeInPixels(last), 100);
  ASSERT_TRUE(cols.locateRange(last - 1, last - 1, true));
  EXPECT_EQ(cols.getLocStartPx(), 199);
  EXPECT_EQ(cols.getLocEndPx(), 201);
}

TEST_F(LayoutListTest, NearestGridLines) {
  sheet_->setColumnWidths(0, xlsLastColumn(), 1500, 1);
  rclist rows;
  rows.build(sheet_, true, 0, 9, 96, 10);
  rclist cols;
  cols.build(sheet_, false, 0, 3, 96, 0);
  rclist mirrored = cols;
  mirrored.mirror();
  struct Case {
    const rclist* list;
    int16_t scale;
    int32_t px;
    int32_t line;
  } cases[] = {
      // Lines lie on the last pixel of each index: rows end at 29, 49 ...
      {&rows, 256, 15, 9},
      {&rows, 256, 25, 29},
      {&rows, 256, 19, 9},
      {&rows, 256, 20, 29},  // the middle goes to the line after
      {&rows, 256, 185, 189},
      {&cols, 1024, 130, 99},
      {&cols, 1024, 170, 199},
      // Mirrored: each line on the last pixel before a column's right edge.
      {&mirrored, 1024, 130, 99},
      {&mirrored, 1024, 170, 199},
      {&mirrored, 1024, 390, 399},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.list->nearestBoundary(c.px, c.scale), c.line) << (c.list == &rows   ? "rows "
                                                                  : c.list == &cols ? "columns "
                                                                                    : "mirrored ")
                                                              << c.px;
  }
  rclist empty;
  EXPECT_EQ(empty.nearestBoundary(42, 256), 42);
}

TEST_F(LayoutListTest, RepaintExtentsOfIndexRanges) {
  sheet_->setRowsHidden(3, 4, true);
  sheet_->setColumnWidths(0, xlsLastColumn(), 1500, 1);
  rclist rows;  // 0 [10, 30), 1 [30, 50), 2 [50, 70), 5 [70, 90) ... 9 [150, 170)
  rows.build(sheet_, true, 0, 9, 96, 10);
  rclist later;  // rows 2-9 only: 2 [10, 30), 5 [30, 50) ...
  later.build(sheet_, true, 2, 9, 96, 10);
  rclist frozen;  // 0 [0, 20), 1 [20, 40), 6 [35, 55), 7 [55, 75) ...
  frozen.buildFrozen(sheet_, true, 0, 2, 6, 9, 96, 0, 5);
  rclist mirrored;  // columns 0-3 from the right: 0 [300, 400) ... 3 [0, 100)
  mirrored.build(sheet_, false, 0, 3, 96, 0);
  mirrored.mirror();
  struct Case {
    const char* name;
    rclist* list;
    int32_t first, last;
    bool enable;
    bool located;
    int32_t start, end;
  } cases[] = {
      {"one row", &rows, 0, 0, true, true, 9, 31},
      {"two rows", &rows, 1, 2, true, true, 29, 71},
      {"reversed", &rows, 2, 1, true, true, 29, 71},
      {"hidden rows only", &rows, 3, 4, true, true, 69, 71},
      {"across hidden rows", &rows, 2, 5, true, true, 49, 91},
      {"touching the end", &rows, 10, 12, true, true, 169, 171},
      {"past the end", &rows, 11, 12, true, false, 0, 0},
      {"the whole axis", &rows, 0, xlsLastRow(), true, true, 9, 171},
      {"not enabled", &rows, 0, 0, false, false, 0, 0},
      {"touching the start", &later, 0, 1, true, true, 9, 11},
      {"before the start", &later, 0, 0, true, false, 0, 0},
      {"from before the start", &later, 0, 5, true, true, 9, 51},
      {"a scrolling row under the frozen ones", &frozen, 6, 6, true, true, 39, 56},
      {"from a frozen row on", &frozen, 1, 6, true, true, 19, 56},
      {"rows scrolled away", &frozen, 3, 5, true, true, 39, 41},
      {"mirrored columns", &mirrored, 1, 2, true, true, 99, 301},
      {"a mirrored column", &mirrored, 0, 0, true, true, 299, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool located = c.list->locateRange(c.first, c.last, c.enable);
    EXPECT_EQ(located, c.located);
    if (!located || !c.located) continue;
    EXPECT_EQ(c.list->getLocStartPx(), c.start);
    EXPECT_EQ(c.list->getLocEndPx(), c.end);
  }
  rclist empty;
  EXPECT_FALSE(empty.locateRange(0, 5, true));
}

// A screen lays only the rows it shows, far into the sheet: each must stand
// exactly where the walk of every row from row 0 puts it (the ends rounded
// from the running sum, so a wrong base shows as a pixel off), at every
// resolution, across rows of mixed heights and hidden runs; the index under
// a pixel and the spans of rows the screen did not lay come from the same
// walk.
TEST_F(LayoutListTest, AScreensRowsStandWhereTheWalkFromRowZeroPutsThem) {
  const int32_t heights[] = {255, 300, 345, 390, 301, 17};
  for (int32_t r = 0; r < 3000; r += 7) sheet_->setRowHeights(r, r + 6, heights[(r / 7) % 6], 1);
  sheet_->setRowsHidden(100, 180, true);
  sheet_->setRowsHidden(2000, 2003, true);
  for (int32_t resolution : {96, 48, 72, 37, 144, 211}) {
    SCOPED_TRACE("at " + std::to_string(resolution) + " dpi");
    const int32_t origin = -12345;
    rclist whole;
    whole.build(sheet_, true, 0, 3100, resolution, origin);
    for (int32_t first : {0, 1, 99, 101, 181, 1234, 1999, 2001, 2950}) {
      rclist part;
      part.buildFrom(sheet_, true, 0, origin, first, first + 60, resolution, origin);
      // The same rows, hidden ones left out (a screen inside a hidden run
      // has none).
      int32_t shown = 0;
      for (int32_t k = 0; k < whole.count(); ++k) shown += whole.at(k).index >= first && whole.at(k).index <= first + 60;
      EXPECT_EQ(part.count(), shown) << first;
      for (int32_t k = 0; k < part.count(); ++k) {
        const int32_t at = whole.find(part.at(k).index);
        ASSERT_GE(at, 0) << part.at(k).index;
        EXPECT_EQ(part.at(k).startPx, whole.at(at).startPx) << "row " << part.at(k).index;
        EXPECT_EQ(part.at(k).endPx, whole.at(at).endPx) << "row " << part.at(k).index;
      }
      // Rows before the laid ones, walked: their spans are the whole layout's.
      for (int32_t row : {0, first / 2, first - 1}) {
        if (part.count() == 0 || row < 0 || row >= first || whole.find(row) < 0) continue;
        int32_t span[2];
        part.getSpan(row, row, span, true, false);
        EXPECT_EQ(span[0], whole.at(whole.find(row)).startPx) << "row " << row << " before " << first;
        EXPECT_EQ(span[1], whole.at(whole.find(row)).endPx) << "row " << row << " before " << first;
      }
    }
    // The row under each pixel, found by the size runs (a row rounded to
    // no pixel has none).
    for (int32_t k = 0; k < whole.count(); k += 13) {
      const rcitem& item = whole.at(k);
      for (int32_t px : {item.startPx, item.endPx - 1}) {
        if (item.endPx <= item.startPx) continue;
        EXPECT_EQ(whole.indexAtOffset(sheet_, true, resolution, 0, int64_t{px} - origin), item.index) << px;
      }
      EXPECT_EQ(whole.offsetOf(sheet_, true, resolution, 0, item.index), int64_t{item.startPx} - origin);
    }
  }
  // Near the grid's last row (1,000,000 of the large grid): where the runs'
  // sums put it.
  const int32_t farRow = std::min(999999, xlsLastRow() - 10);
  rclist far;
  far.buildFrom(sheet_, true, 0, 0, farRow, farRow + 10, 96, 0);
  ASSERT_GT(far.count(), 0);
  const int64_t twips = sheet_->getRowInfoList()->positionOf(farRow);
  EXPECT_EQ(far.at(0).index, farRow);
  EXPECT_EQ(far.at(0).startPx, (twips * 96 + 720) / 1440);
  EXPECT_EQ(far.indexAtOffset(sheet_, true, 96, 0, far.at(0).startPx), farRow);
}

}  // namespace
