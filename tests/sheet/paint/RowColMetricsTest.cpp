// Row and column metrics: the pixel size of one row or column (twips or
// character units, resolution and zoom, show-formulas doubling, hidden and
// uncovered indexes), the heading band with its scaling switches, width
// unit conversion; and the layout-list questions built on them: spans
// measured from either part with walks past the laid records (and the time
// slice checks of the forward walks), the index under a pixel into a cell,
// a reset list, and the painter's metrics reaching its lists.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/rcmetrics.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/paint/UniformSheet.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/import/XlsColumnUnits.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

class RowColMetricsTest : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    book_ = MakeUniformSheet(300, 1080, &sheet_);
  }
  void TearDown() override {
    rcmetricsSetHeadingScaleSource(nullptr);
    book_.reset();
    FontEngineFixture::TearDown();
  }

  std::unique_ptr<xlsBook> book_;
  xlsSheet* sheet_ = nullptr;
};

// A heading test with fixed answers.
struct FixedHeadings : xlsHeadingTest {
  bool rowHeadings = true, colHeadings = true;
  bool showRowHeadings() const override { return rowHeadings; }
  bool showColHeadings() const override { return colHeadings; }
  bool showGridlines(const xlsGraphics*) const override { return true; }
};

TEST_F(RowColMetricsTest, PixelSizeOfOneRowOrColumn) {
  struct Case {
    const char* name;
    bool rows;
    int32_t size;  // stored for index 5; -1: hidden
    int32_t res;
    bool units;  // column widths in 1/256 of the digit "0"
    int32_t charWidth;
    bool showFormulas;
    int32_t px;
  } cases[] = {
      {"row at 96 dpi", true, 300, 96, false, 0, false, 20},
      {"row at 144 dpi (150 %)", true, 300, 144, false, 0, false, 30},
      {"row rounded down", true, 22, 96, false, 0, false, 1},
      {"row rounded up", true, 23, 96, false, 0, false, 2},
      {"row of one twip", true, 1, 96, false, 0, false, 0},
      {"hidden row", true, -1, 96, false, 0, false, 0},
      {"rows never doubled", true, 300, 96, false, 0, true, 20},
      {"column in twips", false, 1080, 96, false, 8, false, 72},
      {"column showing formulas", false, 1080, 96, false, 8, true, 144},
      {"column in character units", false, 2560, 96, true, 7, false, 70},
      {"character units ignore the resolution", false, 2560, 192, true, 7, false, 70},
      {"character units showing formulas", false, 2560, 96, true, 7, true, 140},
      {"character units without a digit width", false, 2560, 96, true, 0, false, 0},
      {"hidden column", false, -1, 96, false, 8, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    book_->setTwipsWidths(!c.units);
    xlsSheetWindow window(sheet_);
    window.setShowFormulas(c.showFormulas);
    if (c.rows) {
      sheet_->setRowHeights(5, 5, c.size < 0 ? 300 : c.size, 1);
      sheet_->setRowsHidden(5, 5, c.size < 0);
    } else {
      sheet_->setColumnWidths(5, 5, c.size < 0 ? 1080 : c.size, 1);
      sheet_->setColumnsHidden(5, 5, c.size < 0);
    }
    rcmetrics m;
    m.set(sheet_, &window, nullptr, c.res, c.res, c.charWidth, c.rows);
    EXPECT_EQ(m.getSizeInPixels(5), c.px);
    EXPECT_EQ(m.getStoredSize(5), c.size < 0 ? 0 : c.size);
    ASSERT_NE(m.getInfo(5), nullptr);
    // Past the axis nothing covers the index: no size at all.
    EXPECT_EQ(m.getInfo(xlsLastRow() + 1), nullptr);
    EXPECT_EQ(m.getStoredSize(xlsLastRow() + 1), 0);
    EXPECT_EQ(m.getSizeInPixels(xlsLastRow() + 1), 0);
  }
  book_->setTwipsWidths(true);
}

TEST_F(RowColMetricsTest, ConstructorsAndSums) {
  const rcmetrics empty;
  EXPECT_EQ(empty.getResX(), 0);
  EXPECT_EQ(empty.getSizeInPixels(0), 0);
  EXPECT_EQ(empty.getHeaderSize(), 0);
  const rcmetrics rows(sheet_, nullptr, nullptr, true);
  const rcmetrics cols(sheet_, nullptr, nullptr, false);
  EXPECT_EQ(rows.getResY(), 96);
  EXPECT_EQ(rows.getCharWidth(), 0);
  EXPECT_EQ(cols.getCharWidth(), 8);
  EXPECT_EQ(cols.getSizeInPixels(3), 72);
  // The readers' form measures the digit in a font; nothing measures yet.
  const rcmetrics reader(sheet_, nullptr, nullptr, false, 0);
  EXPECT_EQ(reader.getResX(), 96);
  EXPECT_EQ(reader.getCharWidth(), book_->getDigitWidth(0));
  // Sums round once, both signs alike; a whole grid of tall rows fits.
  EXPECT_EQ(rows.pixelsOf(3 * 23), 5);  // 4.6, not 3 x 2
  EXPECT_EQ(rows.pixelsOf(-3 * 23), -5);
  EXPECT_EQ(rows.pixelsOf(int64_t{1048576} * 8180), (int64_t{1048576} * 8180 * 96 + 720) / 1440);
  // A copy answers alike.
  rcmetrics copy(cols);
  EXPECT_EQ(copy.getSizeInPixels(3), 72);
  copy = rows;
  EXPECT_TRUE(copy.isRows());
}

TEST_F(RowColMetricsTest, HeadingBandSize) {
  struct Case {
    const char* name;
    bool rows;
    bool shown;
    int32_t res, zoom;
    bool units;
    bool keepSize, doubled, halved;
    int32_t px;
  } cases[] = {
      // The standard sizes: 320 twips over the columns, 340 beside the rows.
      {"column letters' band", true, true, 96, 10000, false, false, false, false, 21},
      {"row numbers' band", false, true, 96, 10000, false, false, false, false, 22},
      {"band switched off", true, false, 96, 10000, false, false, false, false, 0},
      {"band grows with the zoom", true, true, 192, 20000, false, false, false, false, 42},
      {"halving needs the kept size", true, true, 96, 10000, false, false, false, true, 21},
      {"kept size at 200 %", true, true, 192, 20000, false, true, false, false, 21},
      {"kept size doubled", true, true, 192, 20000, false, true, true, false, 42},
      {"kept size halved", true, true, 192, 20000, false, true, false, true, 10},
      {"kept size doubled and halved", false, true, 144, 15000, false, true, true, true, 22},
      {"row numbers in character units", false, true, 192, 20000, true, true, true, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    book_->setTwipsWidths(!c.units);
    sheet_->setHeadingHalved(c.halved);
    xlsSheetWindow window(sheet_);
    window.setZoom(c.zoom);
    FixedHeadings headings;
    // A row list's band holds the column letters, a column list's the row numbers.
    (c.rows ? headings.colHeadings : headings.rowHeadings) = c.shown;
    (c.rows ? headings.rowHeadings : headings.colHeadings) = !c.shown;
    static bool keep, twice;
    keep = c.keepSize;
    twice = c.doubled;
    rcmetricsSetHeadingScaleSource([] {
      rcHeadingScale s;
      s.keepSize = keep;
      s.doubled = twice;
      return s;
    });
    rcmetrics m;
    m.set(sheet_, &window, &headings, c.res, c.res, 7, c.rows);
    EXPECT_EQ(m.getHeaderSize(), c.px);
  }
  book_->setTwipsWidths(true);
  sheet_->setHeadingHalved(false);
}

TEST_F(RowColMetricsTest, WindowAndPageSetupAnswerTheHeadingTest) {
  xlsSheetWindow window(sheet_);
  window.setShowRowHeadings(false);
  window.setShowColHeadings(true);
  window.setShowGrid(false);
  const xlsHeadingTest& w = window;
  EXPECT_FALSE(w.showRowHeadings());
  EXPECT_TRUE(w.showColHeadings());
  EXPECT_FALSE(w.showGridlines(nullptr));
  xlsPageSetup setup(sheet_);
  setup.m_bPrintRowHeadings = 1;
  const xlsHeadingTest& p = setup;
  EXPECT_TRUE(p.showRowHeadings());
  EXPECT_FALSE(p.showColHeadings());
  EXPECT_TRUE(p.showGridlines(nullptr));
  // The row list asks for the column letters: none printed, no band.
  rcmetrics rows;
  rows.set(sheet_, nullptr, &setup, 96, 96, 0, true);
  EXPECT_EQ(rows.getHeaderSize(), 0);
  rcmetrics cols;
  cols.set(sheet_, nullptr, &setup, 96, 96, 8, false);
  EXPECT_EQ(cols.getHeaderSize(), 22);
}

TEST_F(RowColMetricsTest, WidthUnitConversion) {
  struct Case {
    int32_t charWidth, resX, value;
    bool toTwips;
    int32_t expected;
  } cases[] = {
      {7, 96, 2560, true, 1050},  // ten digits of 7 pixels
      {7, 96, 1050, false, 2560},
      {8, 96, 256, true, 120},
      {8, 192, 256, true, 60},  // the same pixels are fewer twips at a higher resolution
      {8, 96, 1440, false, 3072},
      {8, 96, -256, true, -119},  // half added, then cut toward zero
      {0, 96, 2560, true, 0},      // no measured digit
      {8, 0, 2560, false, 0},      // no resolution
      {255, 1, INT32_MAX, true, INT32_MAX},  // far beyond 32 bits: saturated
      {255, 1, INT32_MIN, true, INT32_MIN},
      {1, 1440, INT32_MAX, false, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.charWidth) + " " + std::to_string(c.resX) + " " + std::to_string(c.value));
    rcmetrics m;
    m.set(sheet_, nullptr, nullptr, c.resX, c.resX, c.charWidth, false);
    EXPECT_EQ(m.convertWidth(c.value, c.toTwips), c.expected);
  }
  // The sheet's width units go the same way.
  EXPECT_EQ(xlsSheet::toCharacterWidthUnits(1050, 7), 2560);
  EXPECT_EQ(xlsSheet::toCharacterWidthUnits(1440, -8), 0);
}

// ---- the lists over the metrics ----

int g_checks = 0;
void CountCheck() { ++g_checks; }

TEST_F(RowColMetricsTest, SpansOfIndexRanges) {
  // Rows 20 pixels; rows 12-13 hidden; row 30 is 40 pixels. The lists start
  // at pixel 100: without a frozen part rows 10..19 lie at [100, 260) (the
  // hidden rows between 11 and 14); with frozen rows 0-2 those take
  // [100, 160) and the scrolling rows follow.
  sheet_->setRowsHidden(12, 13, true);
  sheet_->setRowHeights(30, 30, 600, 1);
  struct Case {
    const char* name;
    int32_t frozenFirst, frozen;
    int32_t shift;  // pixels of the first scrolling row hidden
    bool mirrored;
    int32_t first, last;
    bool laidOnly, absolute;
    int32_t start, end;
  } cases[] = {
      {"inside the records", 0, 0, 0, false, 10, 11, true, false, 100, 140},
      {"hidden ends", 0, 0, 0, false, 12, 13, true, false, 140, 140},
      {"across the hidden rows", 0, 0, 0, false, 11, 14, true, false, 120, 160},
      {"before the records", 0, 0, 0, false, 5, 7, true, false, 0, 60},
      {"from before into them", 0, 0, 0, false, 8, 10, true, false, 60, 120},
      {"after the records", 0, 0, 0, false, 20, 21, true, false, 260, 300},
      {"across the tall row", 0, 0, 0, false, 29, 31, true, false, 440, 520},
      {"from inside past them", 0, 0, 0, false, 19, 20, true, false, 240, 280},
      {"reversed range", 0, 0, 0, false, 11, 10, true, false, 100, 140},
      {"scrolled by 5", 0, 0, 5, false, 10, 10, true, false, 95, 115},
      {"scrolled, absolute", 0, 0, 5, false, 10, 10, true, true, 300, 320},
      {"mirrored list", 0, 0, 0, true, 10, 10, true, false, 240, 260},
      {"mirrored, after the records", 0, 0, 0, true, 20, 20, true, false, 80, 100},
      {"frozen part", 0, 3, 0, false, 1, 2, false, false, 120, 160},
      {"after the frozen part", 0, 3, 0, false, 3, 4, false, false, 160, 200},
      {"scrolling part with a frozen one", 0, 3, 0, false, 10, 10, true, false, 160, 180},
      {"absolute: after the frozen part", 0, 3, 0, false, 3, 3, true, true, 160, 180},
      {"absolute: the rows under the frozen part", 0, 3, 0, false, 10, 10, true, true, 300, 320},
      {"before the frozen part", 2, 1, 0, false, 0, 0, false, false, 60, 80},
      {"a negative first index", 0, 0, 0, false, -5, 2, true, false, -100, -40},
      {"past the grid's last row", 0, 0, 0, false, xlsLastRow() - 1, xlsLastRow() + 9, true, false,
       100 + (xlsLastRow() - 13) * 20 + 20, 100 + (xlsLastRow() - 13) * 20 + 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rclist rows;
    rows.buildFrozen(sheet_, true, c.frozenFirst, c.frozen, 10, 19, 96, 100, c.shift);
    if (c.mirrored) rows.mirror();
    int32_t out[2] = {-1, -1};
    rows.getSpan(c.first, c.last, out, c.laidOnly, c.absolute);
    EXPECT_EQ(out[0], c.start);
    EXPECT_EQ(out[1], c.end);
    rows.getSpanStore(c.first, c.last, c.laidOnly, c.absolute);
    EXPECT_EQ(rows.getSpanStart(), c.start);
    EXPECT_EQ(rows.getSpanEnd(), c.end);
  }
  // A list that never held records has no span.
  rclist never;
  int32_t out[2] = {7, 7};
  never.getSpan(0, 5, out, true, false);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
}

TEST_F(RowColMetricsTest, LongForwardSpansCheckTheTimeSlice) {
  // Blocks of 50 rows alternate between 300 and 600 twips: a run starts at
  // every multiple of 50.
  for (int32_t b = 0; b < 20; ++b) sheet_->setRowHeights(b * 50, b * 50 + 49, b % 2 == 0 ? 300 : 600, 1);
  const KrContainerTimeCheckFn previous = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck(CountCheck);
  rclist rows;
  rows.build(sheet_, true, 10, 19, 96, 0);
  g_checks = 0;
  int32_t out[2];
  rows.getSpan(20, 999, out, true, false);
  // Ten blocks of 50 x 20 and ten of 50 x 40 pixels from row 0 at -200.
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(out[1], 10 * 1000 + 10 * 2000 - 200);
  EXPECT_EQ(g_checks, 19);  // before the runs at 50, 100, .., 950
  // Backward walks do not check.
  rclist late;
  late.build(sheet_, true, 990, 995, 96, 0);
  g_checks = 0;
  late.getSpan(0, 10, out, true, false);
  EXPECT_EQ(g_checks, 0);
  EXPECT_EQ(out[1] - out[0], 11 * 20);
  KrSetContainerTimeCheck(previous);
}

TEST_F(RowColMetricsTest, IndexUnderAPixelIntoACell) {
  struct Case {
    const char* name;
    bool rows;
    int32_t first, last;  // laid from pixel 100
    int32_t px;
    bool orNext;
    bool answer;
    int32_t index;  // -1: the cell keeps its value
  } cases[] = {
      {"row record", true, 10, 19, 145, false, true, 12},
      {"first pixel of a record", true, 10, 19, 100, false, true, 10},
      {"before the cells", true, 10, 19, 20, false, false, -1},
      {"before the cells, or the next", true, 10, 19, 20, true, true, 0},
      {"past the records", true, 10, 19, 400, false, false, -1},
      {"past the records, or the next", true, 10, 19, 400, true, true, 20},
      {"column record", false, 3, 6, 100 + 72 + 1, false, true, 4},
      {"past the grid's last column", false, xlsLastColumn() - 5, xlsLastColumn(), 5000, true, true,
       xlsLastColumn()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rclist list;
    list.build(sheet_, c.rows, c.first, c.last, 96, 100);
    xlsCellPosition cell;
    cell.row = cell.col = -1;
    EXPECT_EQ(list.indexAtPixel(c.px, &cell, c.orNext), c.answer);
    EXPECT_EQ(c.rows ? cell.row : cell.col, c.index);
    EXPECT_EQ(c.rows ? cell.col : cell.row, -1);  // the other axis untouched
  }
}

TEST_F(RowColMetricsTest, ResetKeepsStorageAndMetrics) {
  rclist rows;
  rows.init(true, 500, true);
  rows.setArea(0, 200);
  rows.setFrozen(0, 2);
  rows.setFirstIndex(40);
  rows.setScrollPx(3);
  rows.setMinIndex(5);
  rows.layout(sheet_, true, 96);
  ASSERT_GT(rows.count(), 0);
  rows.hitTestStore(50, 256, false);
  rows.reset();
  EXPECT_EQ(rows.count(), 0);
  EXPECT_EQ(rows.getFirstIndex(), 0);
  EXPECT_EQ(rows.getScrollPx(), 0);
  EXPECT_EQ(rows.getFrozenRecords(), 0);
  EXPECT_EQ(rows.getRequestedFrozenCount(), 0);
  EXPECT_EQ(rows.getMinIndex(), 0);
  EXPECT_EQ(rows.getMaxIndex(), xlsLastRow());
  EXPECT_EQ(rows.getHitIndex(), 0);
  EXPECT_FALSE(rows.isPrint());
  EXPECT_TRUE(rows.getPrintOption());
  EXPECT_EQ(rows.getAreaEndPx(), 0);
  // The metrics stay: a new layout over the same sheet takes them on.
  EXPECT_EQ(rows.getMetrics().getSheet(), sheet_);
  EXPECT_TRUE(rows.getMetrics().isRows());
  rows.setArea(0, 100);
  rows.layout(sheet_, true, 96);
  EXPECT_EQ(rows.count(), 5);
  EXPECT_EQ(rows.at(0).index, 0);
}

TEST_F(RowColMetricsTest, ThePaintersMetricsReachItsLists) {
  struct Case {
    const char* name;
    bool showFormulas;
    int32_t zoom;
    int32_t rowPx, colPx;
  } cases[] = {
      {"plain", false, 10000, 20, 72},
      {"showing formulas", true, 10000, 20, 144},
      {"zoomed", false, 15000, 30, 108},
      {"zoomed, showing formulas", true, 15000, 30, 216},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xlsSheetWindow window(sheet_);
    window.setShowFormulas(c.showFormulas);
    window.setShowRowHeadings(false);
    window.setShowColHeadings(false);
    window.setZoom(c.zoom);
    xlsGraphics gfx(book_.get(), nullptr, 96, 10000);
    xlsPainter painter;
    painter.init(sheet_, &window, nullptr, false, false);
    painter.attachDevice(&gfx);
    painter.setViewRect(KrRect(0, 0, 1000, 200));
    painter.relayout();
    const rclist* rows = painter.layoutOf(true);
    const rclist* cols = painter.layoutOf(false);
    ASSERT_GT(rows->count(), 1);
    ASSERT_GT(cols->count(), 1);
    EXPECT_EQ(rows->at(0).endPx - rows->at(0).startPx, c.rowPx);
    EXPECT_EQ(cols->at(0).endPx - cols->at(0).startPx, c.colPx);
    EXPECT_EQ(cols->getMetrics().getWindow(), &window);
    EXPECT_EQ(cols->getMetrics().getSizeInPixels(1), c.colPx);
    EXPECT_EQ(rows->getMetrics().getHeadingTest(), &window);
    // Hit tests measure the same pixels the records show.
    int32_t index = -1;
    int16_t fraction = 0;
    cols->hitTest(c.colPx + 1, &index, &fraction, 1024, false);
    EXPECT_EQ(index, 1);
    painter.detachDevice();
  }
}

// A painter laid out over a 1000 x 200 view of the fixture's sheet (rows
// 20 px, columns 72 px at 96 dpi), headings on unless switched off.
struct LaidPainter {
  LaidPainter(xlsBook* book, xlsSheet* sheet, int32_t zoom, bool headings, int32_t frozenRows,
              xlsFont* contextFont = nullptr)
      : window(sheet), gfx(book, nullptr, 96, 10000) {
    window.setShowRowHeadings(headings);
    window.setShowColHeadings(headings);
    window.setZoom(zoom);
    window.setFrozenRows(frozenRows);
    if (contextFont != nullptr) gfx.setFont(contextFont);
    painter.init(sheet, &window, nullptr, false, false);
    painter.attachDevice(&gfx);
    painter.setViewRect(KrRect(0, 0, 1000, 200));
    painter.relayout();
  }
  ~LaidPainter() { painter.detachDevice(); }
  xlsSheetWindow window;
  xlsGraphics gfx;
  xlsPainter painter;
};

TEST_F(RowColMetricsTest, TheDigitWidthIsMeasuredInTheFirstFont) {
  // Widths in character units show the measured "0", at the context's
  // resolution and the window's zoom.
  book_->setTwipsWidths(false);
  int32_t at100 = 0;
  for (int32_t zoom : {10000, 20000}) {
    SCOPED_TRACE(zoom);
    xlsFont own;
    LaidPainter laid(book_.get(), sheet_, zoom, false, 0, &own);
    xlsGraphics probe(book_.get(), nullptr, 96, zoom);
    probe.setFont(book_->getFontAt(0));
    const int32_t expected = probe.charWidth(KrChar('0'));
    ASSERT_GT(expected, 0);
    EXPECT_EQ(laid.painter.getDigitWidth(), expected);
    EXPECT_EQ(laid.painter.layoutOf(true)->getMetrics().getCharWidth(), expected);
    // The context's own font is selected back.
    EXPECT_EQ(laid.gfx.currentFont(), &own);
    // 1080 / 256 of a digit per column.
    const rclist* cols = laid.painter.layoutOf(false);
    ASSERT_GT(cols->count(), 1);
    EXPECT_EQ(cols->at(0).endPx - cols->at(0).startPx, (1080 * expected + 128) / 256);
    if (zoom == 10000) at100 = expected;
  }
  // Twice the zoom, about twice the digit (the font rounds its size).
  xlsFont own;
  LaidPainter doubled(book_.get(), sheet_, 20000, false, 0, &own);
  EXPECT_NEAR(doubled.painter.getDigitWidth(), 2 * at100, 2);
  // Without a context nothing is measured: the common 8 pixels.
  xlsSheetWindow window(sheet_);
  xlsPainter bare;
  bare.init(sheet_, &window, nullptr, false, false);
  bare.relayout();
  EXPECT_EQ(bare.getDigitWidth(), 8);
}

TEST_F(RowColMetricsTest, CellUnderAPixelIntoAnAddress) {
  LaidPainter laid(book_.get(), sheet_, 10000, true, 0);
  const rclist* rows = laid.painter.layoutOf(true);
  const rclist* cols = laid.painter.layoutOf(false);
  const int32_t cx = cols->getStartPx(), cy = rows->getStartPx();
  ASSERT_GT(cx, 0);  // a row-heading band
  ASSERT_GT(cy, 0);  // a column-heading band
  const int32_t nextRow = rows->getLastIndex() + 1, nextCol = cols->getLastIndex() + 1;
  struct Case {
    const char* name;
    int32_t x, y;
    bool rowOrNext, colOrNext;
    bool answer;
    int32_t row, col;  // -1, -1: the address keeps its value
  } cases[] = {
      {"a cell", cx + 72 + 5, cy + 2 * 20 + 3, false, false, true, 2, 1},
      {"first pixel of the first cell", cx, cy, false, false, true, 0, 0},
      {"column heading band", cx + 5, cy - 1, false, false, false, -1, -1},
      {"column heading band, or the next", cx + 5, cy - 1, true, false, true, 0, 0},
      {"row heading band, or the next", cx - 1, cy + 25, false, true, true, 1, 0},
      {"below the rows, or the next", cx + 5, 10000, true, false, true, nextRow, 0},
      {"right of the columns, or the next", 10000, cy + 5, false, true, true, 0, nextCol},
      // One lookup failing leaves the whole address as it was.
      {"row found, column missing", 10000, cy + 5, false, false, false, -1, -1},
      {"column found, row missing", cx + 5, 10000, false, false, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xlsCellPosition cell;
    cell.row = cell.col = -1;
    EXPECT_EQ(laid.painter.cellAtPixel(c.x, c.y, &cell, c.rowOrNext, c.colOrNext), c.answer);
    EXPECT_EQ(cell.row, c.row);
    EXPECT_EQ(cell.col, c.col);
    if (c.answer && !c.rowOrNext && !c.colOrNext) {
      // The same cell as the plain lookup.
      int32_t row = -1, col = -1;
      EXPECT_TRUE(laid.painter.cellAtPixel(c.x, c.y, &row, &col));
      EXPECT_EQ(row, c.row);
      EXPECT_EQ(col, c.col);
    }
  }
}

TEST_F(RowColMetricsTest, TheFixedPartLaidOutAgain) {
  struct Case {
    const char* name;
    bool headings;
    int32_t frozenRows;
  } cases[] = {
      {"headings, three frozen rows", true, 3},
      {"no headings, three frozen rows", false, 3},
      {"headings, nothing frozen", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidPainter laid(book_.get(), sheet_, 10000, c.headings, c.frozenRows);
    const rclist* rows = laid.painter.layoutOf(true);
    const int32_t cellsStart = rows->getStartPx();
    const int32_t frozenEnd = rows->getFrozenEndPx();
    EXPECT_EQ(cellsStart > 0, c.headings);
    EXPECT_EQ(frozenEnd, cellsStart + 20 * c.frozenRows);
    ASSERT_GT(rows->count(), c.frozenRows);
    laid.painter.layoutFixedPart(true);
    // The band and the frozen part land where they were; only the frozen
    // records are left.
    EXPECT_EQ(rows->getStartPx(), cellsStart);
    EXPECT_EQ(rows->getFrozenEndPx(), frozenEnd);
    EXPECT_EQ(rows->count(), c.frozenRows);
  }
}

}  // namespace

// Column widths of a workbook file in characters of its default face: a
// Korean, Japanese or Chinese face takes whole-pixel digits (the "0" at 100
// dpi, rounded) and a width is trunc((256 w + trunc(128 / d)) / 256 * d)
// pixels, 1/256 units their share of d; other faces, DengXian and PMingLiU
// among them, keep their widest digit's advance.
TEST_F(RowColMetricsTest, EastAsianDefaultFacesTakeWholePixelDigits) {
  struct Case {
    const char16_t* face;
    bool whole;
  };
  const Case cases[] = {
      {u"\uB9D1\uC740 \uACE0\uB515", true},                     // Malgun Gothic
      {u"\uB3CB\uC6C0", true},                                   // Dotum
      {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", true},   // MS PGothic
      {u"\u5B8B\u4F53", true},                                   // SimSun
      {u"Malgun Gothic", true},
      {u"MS PGothic", true},
      {u"\u7B49\u7EBF", false},                                  // DengXian
      {u"DengXian", false},
      {u"\u65B0\u7D30\u660E\u9AD4", false},                      // PMingLiU
      {u"Calibri", false},
      {u"Arial", false},
  };
  for (const Case& c : cases) {
    const std::u16string name(c.face);
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_EQ(XlsColumnUnits::takesWholeDigits(reinterpret_cast<const uint16_t*>(name.data()),
                                               static_cast<int32_t>(name.size())),
              c.whole);
    xlsBook book(nullptr, false, false);
    book.reset(true);
    xlsFont* font = book.getDefaultFont();
    ASSERT_NE(font, nullptr);
    KrString face;
    face.setUnicodeCodes(reinterpret_cast<const uint16_t*>(name.data()), static_cast<int32_t>(name.size()));
    font->set(220, face, 0, 0);
    const XlsColumnUnits units(&book, true);
    const int32_t d = units.wholeDigitPx();
    if (!c.whole) {
      EXPECT_EQ(d, 0);
      EXPECT_EQ(units.charsToTwips(10), static_cast<int32_t>(10 * units.digitTwips() / 15 + 0.5) * 15);
      continue;
    }
    ASSERT_GE(d, 5);
    ASSERT_LE(d, 12);
    for (double w : {1.0, 8.43, 10.0, 13.5}) {
      const int32_t px = static_cast<int32_t>((256 * w + (128 / d)) / 256 * d);
      EXPECT_EQ(units.charsToTwips(w), px * 15) << w;
    }
    EXPECT_EQ(units.unitsToTwips(2560), static_cast<int32_t>(2560.0 * d * 15 / 256 + 0.5));
  }
}
