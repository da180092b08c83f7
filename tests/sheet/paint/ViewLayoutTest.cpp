// A view's layout lists: requests worked out within the view area (frozen
// parts, hidden rows, the grid's last row, page breaks, heading bands,
// zoom), bringing an index into view, the largest first index, the shift
// of a new layout, the scroll position and sheet pixels; and the painter's
// view set-up that drives them. Rows are 300 twips: 20 pixels at 96 dpi.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/paint/UniformSheet.h"

namespace {

// Runs the view's layout lists against a real sheet and compares the records, indexes and pixels
// they report with worked-out values. Setters on a list only place a request; layout carries it
// out, and the getters then tell what was laid. The first tests drive a bare rclist, while the
// later ones also go through xlsPainter, which fills a row list and a column list from a sheet
// window or a page setup and an attached device. The fixture gives each test a new book, but the
// cases of one table share its sheet, so loops that hide rows first show them all again.
class ViewLayoutTest : public FontEngineFixture {
 protected:
  // The base fixture is set up before the book and torn down after it, so the book lives wholly
  // inside that set-up. Columns of 1500 twips are 100 pixels wide at 96 dpi.
  void SetUp() override {
    FontEngineFixture::SetUp();
    book_ = MakeUniformSheet(300, 1500, &sheet_);
  }
  void TearDown() override {
    book_.reset();
    FontEngineFixture::TearDown();
  }
  // A row list over [0, endPx) laid out from `first`.
  rclist rowsFrom(int32_t first, int32_t endPx, int32_t scrollPx = 0, int32_t frozen = 0) {
    rclist rows;
    // The flags are those the case table calls print and completeOnly: this is a screen list that
    // keeps a last row cut by the edge.
    rows.init(false, xlsLastRow(), false);
    rows.setArea(0, endPx);
    rows.setFrozen(0, frozen);
    rows.setFirstIndex(first);
    rows.setScrollPx(scrollPx);
    // This first call gives the list its sheet, its axis (true for rows) and its resolution. The
    // tests later call layout() with no arguments on the returned list, which relies on these.
    rows.layout(sheet_, true, 96);
    return rows;
  }

  std::unique_ptr<xlsBook> book_;
  // Borrowed from book_, so it is good only until TearDown resets the book.
  xlsSheet* sheet_ = nullptr;
};

TEST_F(ViewLayoutTest, LayoutWithinTheArea) {
  const int32_t last = xlsLastRow();
  // One request and its expected result. A hiddenFirst or maxIndex of -1 leaves that setting out.
  // The rows of the table are filled by position, so a new field in the middle shifts every value
  // after it.
  struct Case {
    const char* name;
    int32_t hiddenFirst = -1, hiddenLast = -1;
    int32_t maxIndex = -1, minIndex = 0, frozen = 0;
    // The index to start from or, with toLast, the index to end on: 9 with toLast in a view of 100
    // pixels gives rows 5 to 9.
    int32_t first = 0;
    bool toLast = false;
    int32_t scrollPx = 0, header = 0, endPx = 100, resolution = 96;
    bool print = false, printFixed = false, completeOnly = false;
    // Break 4 ends a print page after row 3. 65540 has 4 in its low 16 bits, so a list that cut it
    // down to 16 bits would wrongly end the page there too.
    std::vector<int32_t> breaks;
    std::string records;
    // lastComplete and lastLaid differ in two ways. In 110 pixels row 5 spans 100 to 120, so it is
    // laid but row 4 is the last complete one. With rows 5 to 9 hidden and a largest index of 7,
    // row 4 is the last one laid, yet the complete index runs on over the hidden rows to 7.
    int32_t lastComplete, lastLaid, firstStartPx;
  } cases[] = {
      {"rows fill the view exactly", -1, -1, -1, 0, 0, 0, false, 0, 0, 100, 96, false, false, false, {},
       "0 1 2 3 4", 4, 4, 0},
      {"the last row cut by the edge", -1, -1, -1, 0, 0, 0, false, 0, 0, 110, 96, false, false, false, {},
       "0 1 2 3 4 5", 4, 5, 0},
      {"a cut row dropped", -1, -1, -1, 0, 0, 0, false, 0, 0, 110, 96, false, false, true, {},
       "0 1 2 3 4", 4, 4, 0},
      {"hidden rows skipped at once", 10, 500, -1, 0, 0, 8, false, 0, 0, 100, 96, false, false, false, {},
       "8 9 501 502 503", 503, 503, 0},
      {"a request inside the frozen rows", -1, -1, -1, 0, 3, 1, false, 0, 0, 100, 96, false, false, false, {},
       "0 1 2* 3 4", 4, 4, 0},
      {"a print page from inside the frozen rows", -1, -1, -1, 0, 3, 1, false, 0, 0, 100, 96, true, true, false,
       {}, "0* 1 2 3 4", 4, 4, 0},
      {"print without the fixed part", -1, -1, -1, 0, 3, 1, false, 0, 0, 100, 96, true, false, false, {},
       "1 2 3 4 5", 5, 5, 0},
      {"a print page ends before a break", -1, -1, -1, 0, 0, 0, false, 0, 0, 200, 96, true, false, false, {4},
       "0 1 2 3", 3, 3, 0},
      {"a break past 16 bits is never honoured", -1, -1, -1, 0, 0, 39998, false, 0, 0, 100, 96, true, false, false,
       {40000}, "39998 39999 40000 40001 40002", 40002, 40002, 0},
      {"a break that is no 16-bit index", -1, -1, -1, 0, 0, 0, false, 0, 0, 100, 96, true, false, false, {65540},
       "0 1 2 3 4", 4, 4, 0},
      {"on screen a break only moves on", -1, -1, -1, 0, 0, 0, false, 0, 0, 100, 96, false, false, false, {2},
       "0 1 2 3 4", 4, 4, 0},
      {"hidden rows reaching a break end a section", 2, 3, -1, 0, 0, 0, false, 0, 0, 100, 96, false, false, false,
       {4}, "0 1 4* 5 6", 6, 6, 0},
      {"the largest index ends a section", -1, -1, 6, 0, 0, 3, false, 0, 0, 200, 96, false, false, false, {},
       "3 4 5 6*", 6, 6, 0},
      {"hidden rows up to a hidden largest index", 5, 9, 7, 0, 0, 3, false, 0, 0, 200, 96, false, false, false, {},
       "3 4*", 7, 4, 0},
      {"a scroll offset under the band", -1, -1, -1, 0, 0, 0, false, 10, 0, 100, 96, false, false, false, {},
       "0 1 2 3 4 5", 4, 5, -10},
      {"a heading band", -1, -1, -1, 0, 0, 0, false, 0, 20, 100, 96, false, false, false, {}, "0 1 2 3", 3, 3,
       20},
      {"200 % zoom", -1, -1, -1, 0, 0, 0, false, 0, 0, 100, 192, false, false, false, {}, "0 1 2", 1, 2, 0},
      {"the grid's last row", -1, -1, -1, 0, 0, last - 1, false, 0, 0, 100, 96, false, false, false, {},
       std::to_string(last - 1) + " " + std::to_string(last) + "*", last, last, 0},
      {"ending on a row", -1, -1, -1, 0, 0, 9, true, 0, 0, 100, 96, false, false, false, {}, "5 6 7 8 9", 9, 9,
       0},
      {"ending on a row past hidden ones", 3, 7, -1, 0, 0, 9, true, 0, 0, 100, 96, false, false, false, {},
       "0 1 2 8 9", 9, 9, 0},
      {"a smallest first index", -1, -1, -1, 3, 0, 0, false, 0, 0, 100, 96, false, false, false, {}, "3 4 5 6 7",
       7, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hidden rows stay on the shared sheet, so without this a case would inherit those of the case
    // before it.
    sheet_->setRowsHidden(0, last, false);
    if (c.hiddenFirst >= 0) sheet_->setRowsHidden(c.hiddenFirst, c.hiddenLast, true);
    rclist rows;
    rows.init(c.print, last, c.completeOnly);
    if (c.maxIndex >= 0) rows.setMaxIndex(c.maxIndex);
    rows.setMinIndex(c.minIndex);
    rows.setArea(0, c.endPx);
    rows.setHeaderSize(c.header);
    rows.setFrozen(0, c.frozen);
    rows.setPrintFixed(c.printFixed);
    // The list is handed the address of the case's own vector, which outlives it.
    rows.setBreaks(&c.breaks);
    rows.setScrollPx(c.scrollPx);
    if (c.toLast) {
      rows.setLastIndex(c.first);
    } else {
      rows.setFirstIndex(c.first);
    }
    ASSERT_TRUE(rows.needsLayout());
    rows.layout(sheet_, true, c.resolution);
    EXPECT_FALSE(rows.needsLayout());
    EXPECT_EQ(DumpRecords(rows), c.records);
    EXPECT_EQ(rows.getLastCompleteIndex(), c.lastComplete);
    EXPECT_EQ(rows.getLastIndex(), c.lastLaid);
    // Stops the test here on an empty list, since at(0) below needs a record.
    ASSERT_GT(rows.count(), 0);
    EXPECT_EQ(rows.at(0).startPx, c.firstStartPx);
    // Records touch even where indexes jump: with rows 10 to 500 hidden, row 9 ends at 40 and row
    // 501 starts at 40. The same holds between the frozen rows and the first scrolled one.
    for (int32_t k = 1; k < rows.count(); ++k) EXPECT_EQ(rows.at(k).startPx, rows.at(k - 1).endPx);
  }
}

TEST_F(ViewLayoutTest, RequestsWaitForTheLayout) {
  rclist rows = rowsFrom(10, 100);
  EXPECT_FALSE(rows.needsLayout());
  rows.setFirstIndex(30);
  EXPECT_TRUE(rows.isDirty());
  // Until the layout runs, getFirstIndex still tells what is laid and getRequestedFirst what is
  // wanted.
  EXPECT_EQ(rows.getFirstIndex(), 10);
  EXPECT_EQ(rows.getRequestedFirst(), 30);
  // A pending request is not undone by an invalidation.
  rows.invalidate();
  EXPECT_EQ(rows.getRequestedFirst(), 30);
  rows.layout();
  EXPECT_EQ(rows.getFirstIndex(), 30);
  // Invalidated, a list lays out again from its first laid index.
  rows.invalidate();
  EXPECT_EQ(rows.getRequestedFirst(), 30);
  // Removing the frozen rows brings them back into view.
  rclist frozen = rowsFrom(10, 100, 0, 3);
  EXPECT_EQ(DumpRecords(frozen), "0 1 2* 10 11");
  // Unfreezing also replaces the first index: the list restarts at row 0, not at the 10 it was
  // scrolled to, as rows 0 to 2 would otherwise drop out of view.
  frozen.setFrozen(0, 0);
  frozen.layout();
  EXPECT_EQ(DumpRecords(frozen), "0 1 2 3 4");
}

// scrollTo answers whether it had to place a request. A target below the view becomes the last
// complete row: 20 in a view of five rows gives 16 to 20. A target already first but partly
// scrolled under the band is requested again at offset 0. Two frozen rows take 40 of the 100
// pixels, leaving room for rows 10 to 12.
TEST_F(ViewLayoutTest, ScrollToAnIndex) {
  struct Case {
    const char* name;
    int32_t first, scrollPx, frozen, target;
    bool requested;
    int32_t firstAfter, lastCompleteAfter;
  } cases[] = {
      {"before the first row", 10, 0, 0, 5, true, 5, 9},
      {"shown whole", 10, 0, 0, 12, false, 10, 14},
      {"after the last complete row", 10, 0, 0, 20, true, 16, 20},
      {"under the heading band", 10, 5, 0, 10, true, 10, 14},
      {"in the frozen rows", 10, 0, 2, 1, false, 10, 12},
      {"under the frozen rows", 10, 5, 2, 10, true, 10, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rclist rows = rowsFrom(c.first, 100, c.scrollPx, c.frozen);
    EXPECT_EQ(rows.scrollTo(c.target), c.requested);
    EXPECT_EQ(rows.needsLayout(), c.requested);
    rows.layout();
    EXPECT_EQ(rows.getFirstIndex(), c.firstAfter);
    EXPECT_EQ(rows.getLastCompleteIndex(), c.lastCompleteAfter);
    if (c.requested) EXPECT_EQ(rows.getLaidScrollPx(), 0);
  }
}

// The largest first index is found by filling the view backwards from the last visible row. With
// rows 97 to 99 hidden, the five rows that fit are 92 to 96; with two frozen rows only 60 pixels
// are left, so 97 to 99 fit.
TEST_F(ViewLayoutTest, LargestFirstIndex) {
  struct Case {
    const char* name;
    int32_t hiddenFirst, hiddenLast, maxIndex, frozen, header;
    int32_t maxFirst, lastShown;
  } cases[] = {
      {"five rows fill the view", -1, -1, 99, 0, 0, 95, 99},
      {"hidden rows at the end", 97, 99, 99, 0, 0, 92, 96},
      {"frozen rows take room", -1, -1, 99, 2, 0, 97, 99},
      {"a heading band takes room", -1, -1, 99, 0, 20, 96, 99},
      {"fewer rows than the view", -1, -1, 3, 0, 0, 0, 3},
      {"the grid's last row", -1, -1, -1, 0, 0, xlsLastRow() - 4, xlsLastRow()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_->setRowsHidden(0, xlsLastRow(), false);
    if (c.hiddenFirst >= 0) sheet_->setRowsHidden(c.hiddenFirst, c.hiddenLast, true);
    rclist rows;
    rows.init(false, xlsLastRow(), false);
    if (c.maxIndex >= 0) rows.setMaxIndex(c.maxIndex);
    rows.setArea(0, 100);
    rows.setHeaderSize(c.header);
    rows.setFrozen(0, c.frozen);
    // updateMaxFirst is given no sheet or resolution, so the list must have been laid out once
    // before it is called.
    rows.layout(sheet_, true, 96);
    // The answer tells whether the value changed. It starts at 0, so a short sheet of four rows,
    // whose result is 0 as well, answers false.
    EXPECT_EQ(rows.updateMaxFirst(), c.maxFirst != 0);
    EXPECT_EQ(rows.getMaxFirst(), c.maxFirst);
    // Worked out once until something changes.
    EXPECT_FALSE(rows.updateMaxFirst());
    // Laid out from there, the list shows the last rows whole.
    rows.setFirstIndex(c.maxFirst);
    rows.layout();
    ASSERT_GT(rows.count(), 0);
    EXPECT_EQ(rows.getLastIndex(), c.lastShown);
    EXPECT_EQ(rows.getLastCompleteIndex(), c.lastShown);
  }
}

// The shift is how far the pixels already painted can be moved: scrolling forward moves them up,
// so two rows on give -40. Where no old row stays in view, as in a jump from 10 to 100, or where
// nothing moved, the answer is false.
TEST_F(ViewLayoutTest, ShiftOfANewLayout) {
  struct Case {
    const char* name;
    int32_t newFirst, newScroll;
    bool moved;
    int32_t shift;
    int32_t spanEnd;
  } cases[] = {
      {"a finer scroll forward", 10, 7, true, -7, 100},
      {"a finer scroll back", 10, 0, false, 999, 100},
      {"two rows forward", 12, 0, true, -40, 100},
      {"two rows back", 8, 0, true, 40, 100},
      {"a jump past the old rows", 100, 0, false, 999, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rclist rows = rowsFrom(10, 100);
    rows.setFirstIndex(c.newFirst);
    rows.setScrollPx(c.newScroll);
    // 999 shows that a false answer leaves the shift unwritten. The span is filled in either way.
    int32_t shift = 999, span[2] = {-1, -1};
    EXPECT_EQ(rows.relayoutWithShift(&shift, span), c.moved);
    EXPECT_EQ(shift, c.shift);
    EXPECT_EQ(span[0], 0);
    EXPECT_EQ(span[1], c.spanEnd);
    // relayoutWithShift carries out the pending request itself, with no separate call to layout.
    EXPECT_EQ(rows.getFirstIndex(), c.newFirst);
  }
  // A view one row high whose row stays the first and the last complete
  // one is painted again whole.
  rclist oneRow = rowsFrom(10, 20);
  oneRow.setScrollPx(7);
  int32_t unused = 999, oneSpan[2] = {0, 0};
  EXPECT_FALSE(oneRow.relayoutWithShift(&unused, oneSpan));
  EXPECT_EQ(unused, 999);
  // A short sheet: the band to repaint ends a grid line after the rows.
  rclist shortRows;
  shortRows.init(false, xlsLastRow(), false);
  shortRows.setMaxIndex(2);
  shortRows.setArea(0, 200);
  shortRows.layout(sheet_, true, 96);
  shortRows.setScrollPx(5);
  int32_t shift = 0, span[2] = {0, 0};
  EXPECT_TRUE(shortRows.relayoutWithShift(&shift, span));
  EXPECT_EQ(shift, -5);
  // The three rows end at 60 before the shift and at 55 after it. The band reaches past the old
  // end, so what was drawn there is covered, but it does not run on to the area's end at 200.
  EXPECT_EQ(span[1], 62);
}

// The offset is the pixels of the visible rows before the first one plus the scrolled pixels: ten
// rows and 5 give 205, and with rows 2 to 4 hidden seven rows give 140. toAbsolutePx turns a view
// position into a sheet position. With two frozen rows, position 50 lies 10 pixels into row 10,
// which starts at 200 on the sheet, so it becomes 210. A range that starts in the frozen rows
// keeps its position.
TEST_F(ViewLayoutTest, ScrollPositionAndSheetPixels) {
  struct Case {
    const char* name;
    int32_t hiddenFirst, hiddenLast, frozen, first, scrollPx, resolution;
    int32_t pos, rangeFirst, rangeLast;
    int32_t firstEx, offset, absolute;
  } cases[] = {
      {"from the first row", -1, -1, 0, 0, 0, 96, 15, 0, 0, 0, 0, 15},
      {"scrolled by rows and pixels", -1, -1, 0, 10, 5, 96, 15, 10, 10, 0, 205, 220},
      {"hidden rows scrolled away", 2, 4, 0, 10, 0, 96, 0, 10, 10, 0, 140, 140},
      {"200 % zoom", -1, -1, 0, 10, 0, 192, 0, 10, 10, 0, 400, 400},
      {"frozen rows and the rows scrolled past them", -1, -1, 2, 10, 0, 96, 50, 10, 10, 2, 200, 210},
      {"a range across the frozen end", -1, -1, 2, 10, 0, 96, 50, 1, 10, 2, 200, 50},
      {"frozen rows and hidden ones scrolled past", 3, 4, 2, 10, 0, 96, 50, 10, 10, 2, 160, 170},
      {"inside the frozen rows", -1, -1, 2, 10, 0, 96, 5, 0, 0, 2, 200, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_->setRowsHidden(0, xlsLastRow(), false);
    if (c.hiddenFirst >= 0) sheet_->setRowsHidden(c.hiddenFirst, c.hiddenLast, true);
    rclist rows;
    rows.init(false, xlsLastRow(), false);
    rows.setArea(0, 200);
    rows.setFrozen(0, c.frozen);
    rows.setFirstIndex(c.first);
    rows.setScrollPx(c.scrollPx);
    rows.layout(sheet_, true, c.resolution);
    // With frozen rows this is the first index after them, 2 for two frozen rows, and not the
    // scrolled first row.
    EXPECT_EQ(rows.getFirstIndexEx(true), c.firstEx);
    EXPECT_EQ(rows.getScrollOffsetPx(true), c.offset);
    EXPECT_EQ(rows.getScrollOffsetPx(false), c.offset);
    EXPECT_EQ(rows.toAbsolutePx(c.pos, c.rangeFirst, c.rangeLast), c.absolute);
  }
}

// Rows 10 to 14 are laid. A range also counts as visible when it ends or starts right next to
// them: 0 to 9 and 15 to 20 do, 0 to 8 and 16 to 20 do not.
TEST_F(ViewLayoutTest, VisibleRangeAndVisibleIndexes) {
  rclist rows = rowsFrom(10, 100);
  struct Case {
    int32_t first, last;
    bool enable, answer;
  } cases[] = {
      {0, 8, true, false}, {0, 9, true, true},    {12, 12, true, true},
      {15, 20, true, true}, {16, 20, true, false}, {12, 12, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    rcvisible v;
    // A stale value, to show that the call overwrites it even when the range is switched off.
    v.lastRecord = 7;
    EXPECT_EQ(rows.getVisibleRange(&v, c.first, c.last, c.enable), c.answer);
    if (!c.enable) {
      EXPECT_EQ(v.lastRecord, -1);
      continue;
    }
    EXPECT_EQ(v.lastRecord, 4);
    EXPECT_EQ(v.firstIndex, 10);
    EXPECT_EQ(v.lastIndex, 14);
    if (c.answer) {
      // The pixels are those of the whole laid list, not of the range asked for: 12 to 12 also
      // gives 0 to 100.
      EXPECT_EQ(v.startPx, 0);
      EXPECT_EQ(v.endPx, 100);
    }
  }
  sheet_->setRowsHidden(5, 9, true);
  rows.setMaxIndex(7);
  rows.layout();
  // findVisible goes on past a hidden target in the direction of the move. From 0 to 5 it meets
  // only hidden rows up to the largest index, 7, so it turns back to 4.
  struct Find {
    int32_t from, to, answer;
  } finds[] = {{0, 5, 4}, {20, 7, 4}, {0, 0, 0}, {0, 3, 3}};
  for (const Find& f : finds) {
    SCOPED_TRACE(std::to_string(f.from) + "->" + std::to_string(f.to));
    EXPECT_EQ(rows.findVisible(f.from, f.to), f.answer);
  }
  // The new largest index counts at once, without a layout: the search from 0 to 5 can now pass
  // the hidden rows and reach 10.
  rows.setMaxIndex(xlsLastRow());
  EXPECT_EQ(rows.findVisible(0, 5), 10);
  EXPECT_EQ(rows.findVisible(20, 7), 4);
  EXPECT_FALSE(rows.anyVisible(5, 9, true));
  EXPECT_TRUE(rows.anyVisible(5, 10, true));
  EXPECT_FALSE(rows.anyVisible(5, 10, false));
}

TEST_F(ViewLayoutTest, PainterSetUp) {
  struct Case {
    const char* name;
    // Zoom is in hundredths of a percent: 10000 is 100 % and keeps 96 dpi, 20000 doubles it to
    // 192.
    int32_t frozenRows, firstRow, zoom;
    bool headings, rtl, print;
    std::string rows;
    int32_t resY;
  } cases[] = {
      {"plain", 0, 10, 10000, false, false, false, "10 11 12 13 14", 96},
      {"frozen rows", 2, 10, 10000, false, false, false, "0 1* 10 11 12", 96},
      {"zoomed", 0, 10, 20000, false, false, false, "10 11 12", 192},
      {"headings", 0, 10, 10000, true, false, false, "10 11 12 13 14", 96},
      {"right to left", 0, 10, 10000, true, true, false, "10 11 12 13 14", 96},
      {"a print page", 0, 0, 10000, false, false, true, "0 1 2 3", 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xlsSheetWindow window(sheet_);
    window.setFrozenRows(c.frozenRows);
    window.setFirstRow(c.firstRow);
    window.setZoom(c.zoom);
    window.setShowRowHeadings(c.headings);
    window.setShowColHeadings(c.headings);
    window.setRightToLeft(c.rtl);
    // Set in every case, but only the print page ends at the break, after row 3.
    sheet_->getPageSetup()->m_aRowBreaks = {4};
    // Declared before the painter, so it is destroyed after it and outlasts the painter's use of
    // it. It starts at 100 %; attaching it gives it the window's zoom.
    xlsGraphics gfx(book_.get(), nullptr, 96, 10000);
    xlsPainter painter;
    painter.init(sheet_, &window, nullptr, c.print, c.print);
    painter.attachDevice(&gfx);
    EXPECT_EQ(painter.getResY(), c.resY);
    EXPECT_EQ(gfx.getZoom(), c.zoom);
    // The column band is the standard row size of the sheet (320 twips
    // when a sheet is made), truncated to pixels.
    const int32_t band = c.headings ? sheet_->getColumnHeaderHeight() * c.resY / 1440 : 0;
    // The band is added to the height, so the rows keep 100 pixels and the expected records are
    // the same with headings or without.
    painter.setViewRect(KrRect(0, 0, 400, 100 + band));
    EXPECT_TRUE(painter.needsLayout());
    // The painter already answers with the first row taken from the window, before anything is
    // laid out. Below, it likewise tells the requested row 30 ahead of the layout.
    EXPECT_EQ(painter.getFirstRow(), c.firstRow);
    EXPECT_TRUE(painter.relayout());
    const rclist* rows = painter.layoutOf(true);
    const rclist* cols = painter.layoutOf(false);
    EXPECT_EQ(DumpRecords(*rows), c.rows);
    ASSERT_GT(rows->count(), 0);
    ASSERT_GT(cols->count(), 0);
    EXPECT_EQ(rows->at(0).startPx, band);
    EXPECT_EQ(window.getFirstRow(), rows->getFirstIndex());
    EXPECT_EQ(painter.getFirstRow(), rows->getFirstIndex());
    EXPECT_EQ(painter.getFirstColumn(), 0);
    EXPECT_EQ(cols->isMirrored(), c.rtl);
    KrRect band2;
    if (c.headings) {
      ASSERT_TRUE(painter.getRowHeadingRect(&band2));
      // The row numbers at the left, or at the right edge of a
      // right-to-left sheet.
      if (c.rtl) {
        EXPECT_EQ(band2.right, 400);
      } else {
        EXPECT_EQ(band2.left, 0);
      }
    } else {
      EXPECT_FALSE(painter.getRowHeadingRect(&band2));
    }
    // Laid out, nothing is pending until the view changes.
    EXPECT_FALSE(painter.relayout());
    painter.setViewRect(KrRect(0, 0, 400, 60 + band));
    EXPECT_TRUE(painter.needsLayout());
    // listOf gives the list for changing, where layoutOf gives it for reading only.
    painter.listOf(true)->setFirstIndex(30);
    EXPECT_EQ(painter.getFirstRow(), 30);
    EXPECT_TRUE(painter.relayout());
    EXPECT_EQ(painter.getFirstRow(), 30);
    painter.detachDevice();
    EXPECT_EQ(painter.getDevice(), nullptr);
  }
}

// A view's rows each take their own whole pixels (255 twips at 72 dpi are
// 13 pixels a row: ends at 13, 26, 39, not rounded from their running
// sum), and the painter's heading bands are the axes' standard sizes: the
// column band the row standard, the row band the column standard. A new layout marks the
// view for a whole repaint and its scroll bars for a new count.
TEST_F(ViewLayoutTest, EachRowOfAViewTakesItsOwnPixelsAndTheBandsAreTheStandardSizes) {
  // 255 twips are 12.75 pixels at 72 dpi. Rounded from the running sum, the third row would end at
  // 38 (38.25) instead of 39, so the loop below tells the two ways apart.
  sheet_->setRowHeights(0, 200, 255, 1);
  rclist rows;
  rows.init(false, xlsLastRow(), false);
  rows.setArea(0, 80);
  rows.setFirstIndex(0);
  rows.layout(sheet_, true, 72);
  ASSERT_GE(rows.count(), 6);
  for (int32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(rows.at(k).startPx, 13 * k) << k;
    EXPECT_EQ(rows.at(k).endPx, 13 * (k + 1)) << k;
  }
  EXPECT_EQ(rows.getLastCompleteIndex(), 5);  // 78 < 80; row 6 is cut

  struct Band {
    const char* name;
    int16_t rowStandard, colStandard;
    int32_t rows;  // rows shown from row 0
    int32_t colBand, rowBand;
  };
  // Bands are truncated, unlike the rows above, which round 12.75 up to 13: at 96 dpi 340 twips
  // are 22.67 pixels and give 22, and 320 give 21. 600 and 900 come out even at 40 and 60.
  const Band bands[] = {
      {"as a sheet is made", 320, 340, 3, 21, 22},
      {"standard sizes of their own", 600, 900, 3, 40, 60},
      // Long row numbers take a smaller font, not a wider band.
      {"three-digit row numbers", 320, 340, 3, 21, 22},
  };
  for (const Band& b : bands) {
    SCOPED_TRACE(b.name);
    // The names cross over: the height of the column band is the standard row size, and the width
    // of the row band the standard column size.
    sheet_->setColumnHeaderHeight(b.rowStandard);
    sheet_->setRowHeaderWidth(b.colStandard);
    xlsSheetWindow window(sheet_);
    window.setShowRowHeadings(true);
    window.setShowColHeadings(true);
    // The case is picked by the first letter of its name, so renaming a case can change the row it
    // starts from.
    window.setFirstRow(b.name[0] == 't' ? 150 : 0);  // rows 150 and on: three digits
    xlsGraphics gfx(book_.get(), nullptr, 96, 10000);
    xlsSheetView* none = nullptr;
    xlsPainter painter;
    painter.init(sheet_, &window, none, false, false);
    painter.attachDevice(&gfx);
    painter.setViewRect(KrRect(0, 0, 400, 100));
    ASSERT_TRUE(painter.relayout());
    EXPECT_EQ(painter.layoutOf(true)->at(0).startPx, b.colBand);
    EXPECT_EQ(painter.layoutOf(false)->at(0).startPx, b.rowBand);
    painter.detachDevice();
  }
}

TEST_F(ViewLayoutTest, PrintSwitchesComeFromThePageSetup) {
  xlsPageSetup* setup = sheet_->getPageSetup();
  setup->m_bPrintRowHeadings = 1;
  setup->m_bPrintColHeadings = 0;
  xlsGraphics gfx(book_.get(), nullptr, 96, 10000);
  xlsPainter painter;
  // There is no window here, so the heading switches can come only from the page setup.
  painter.init(sheet_, nullptr, nullptr, true, true);
  painter.attachDevice(&gfx);
  painter.setViewRect(KrRect(0, 0, 400, 100));
  painter.relayout();
  KrRect r;
  EXPECT_TRUE(painter.getRowHeadingRect(&r));
  EXPECT_FALSE(painter.getColumnHeadingRect(&r));
  // Row numbers stand to the left of the cells, so they push the columns along and leave the rows
  // at 0. A column band would do the reverse.
  EXPECT_EQ(painter.layoutOf(true)->at(0).startPx, 0);
  EXPECT_GT(painter.layoutOf(false)->at(0).startPx, 0);
}

}  // namespace
