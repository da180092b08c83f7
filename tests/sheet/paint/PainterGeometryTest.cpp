// The sheet painter's pixel questions after a paint: repaint rectangles,
// heading bands, grid snapping, anchors under pixels and their offsets, the
// frozen part, the window's end after hidden rows, and the repaint of
// formula values that changed. Rows are 300 twips (20 pixels at 96 dpi and
// 100 %), columns 1500 twips (100 pixels).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/edits/xlsRangeEx.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/paint/UniformSheet.h"

namespace {

// Puts the four edges in one string, in the order left, top, right, bottom, so a table can hold
// the expected rectangle as text and a failed comparison shows all of it at once.
std::string Str(const KrRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// What one paint() call varies. The defaults give the plain view the tables count from: row r
// covers pixels [20r, 20r + 20) and column c covers [100c, 100c + 100), both numbered from 0, with
// no headings and nothing frozen.
struct View {
  bool rtl = false;
  int32_t frozenRows = 0, frozenCols = 0;
  // The first scrolling row and column, laid directly after the frozen ones, and the pixels they
  // are moved back on both axes. With 2 frozen rows, firstRow 10 and shift 5, row 10 starts at 2 *
  // 20 - 5 = 35, so its first 5 pixels lie under the frozen rows that end at 40.
  int32_t firstRow = 0, firstCol = 0, shift = 0;
  bool headings = false;
  // The zoom is in hundredths of a percent: 10000 is 100 % and 20000 makes a row 40 pixels high
  // and a column 200 wide.
  int32_t dpiX = 96, dpiY = 96, zoom = 10000;
  // A single column to hide; -1 hides none.
  int32_t hiddenCol = -1;
};

class PainterGeometryTest : public FontEngineFixture {
 protected:
  // Every test gets its own book. Settings that paint() does not put back, such as hidden rows,
  // the first frozen row and the window's last row, therefore end with the test that made them.
  void SetUp() override {
    FontEngineFixture::SetUp();
    book_ = MakeUniformSheet(300, 1500, &sheet_);
  }
  // The painter was attached to the book and its sheet by plain pointers, so it goes before them;
  // the font engine is shut down last.
  void TearDown() override {
    painter_.reset();
    book_.reset();
    FontEngineFixture::TearDown();
  }
  // Paints A1:H26 at (0, 0) as the view asks.
  void paint(const View& v) {
    xlsSheetWindow* w = sheet_->getWindow();
    w->setRightToLeft(v.rtl);
    w->setFrozenRows(v.frozenRows);
    w->setFrozenCols(v.frozenCols);
    // The cases of one test share the sheet, so a column hidden for an earlier case has to be
    // shown again before this view's own column is hidden.
    sheet_->setColumnsHidden(0, xlsLastColumn(), false);
    if (v.hiddenCol >= 0) sheet_->setColumnsHidden(v.hiddenCol, v.hiddenCol, true);
    // A new painter for each call keeps layouts and kept formula values of an earlier view from
    // reaching this one. Pointers and references taken from layoutOf() before the call are no
    // longer valid after it.
    painter_ = std::make_unique<xlsPainter>();
    painter_->attach(book_.get(), sheet_);
    painter_->setDevice(v.dpiX, v.dpiY, v.zoom);
    painter_->setHeadings(v.headings, v.headings);
    xlsPainter::PaneOrigin origin;
    origin.firstRow = v.firstRow;
    origin.firstCol = v.firstCol;
    origin.shiftX = origin.shiftY = v.shift;
    // The range is 8 columns by 26 rows, 800 x 520 pixels at 100 %, which is already higher than
    // the 500-pixel target. The lists still hold all of it, which is why expected rectangles may
    // end at 520, or at 1600 when zoomed. A failed assertion here leaves only this helper; the
    // calling test goes on.
    ASSERT_TRUE(
        painter_->paintPanes(&target(900, 500), xlsRange(0, 0, 25, 7), 0, 0, nullptr, origin));
  }
  // Makes a number cell that counts as a formula by setting the attribute bit; there is no
  // expression behind it, so its value changes only when a test sets it. An align of 0 without
  // wrap leaves the cell on the shared default format.
  xlsCellRecord* formulaCell(int32_t row, int32_t col, double value, uint16_t align = 0,
                             bool wrap = false) {
    sheet_->ensureCells(row, col, row, col, xlsCellRecord::kDefaultFormat);
    xlsCellRecord* cell = sheet_->getCell(row, col);
    cell->setNumber(value);
    cell->setAttributes(cell->getAttributes() | xlsCellRecord::kFormula);
    if (align != 0 || wrap) {
      // Cells refer to formats by index, so the format is cloned, changed and registered under an
      // index of its own. Changing the default format in place would align or wrap the
      // neighbouring cells as well.
      auto* copy = static_cast<xlsCellFormat*>(book_->getCellFormatOf(cell)->clone(nullptr));
      copy->hAlign = align;
      copy->wrap = wrap ? 1 : 0;
      cell->setFormatIndex(static_cast<uint16_t>(book_->registerCellFormat(copy)));
    }
    return cell;
  }
  // Runs one pass over the formula cells and returns the reported bands in the order they came. A
  // pass with compare false keeps the current values; one with compare true reports the cells that
  // differ from what was kept. The two flags choose the pane: scrollingRows false means the frozen
  // rows, and likewise for columns.
  std::vector<std::string> refresh(bool compare, bool scrollingRows = true,
                                   bool scrollingCols = true) {
    std::vector<std::string> bands;
    painter_->refreshChangedValues([&](const KrRect& r) { bands.push_back(Str(r)); }, compare,
                                   scrollingRows, scrollingCols);
    return bands;
  }

  std::unique_ptr<xlsBook> book_;
  // Filled in by MakeUniformSheet and used as a plain pointer beside book_, so it must not be
  // followed once book_ is reset.
  xlsSheet* sheet_ = nullptr;
  std::unique_ptr<xlsPainter> painter_;
};

// The rectangle is the range's cells, cut to the laid area and to its pane, then grown by one
// pixel on every side so that the bordering grid lines are repainted too. B2:C3 covers [100, 300)
// by [20, 60) and gives 99,19,301,61; a whole row runs only to the last laid column, 800 + 1.
TEST_F(PainterGeometryTest, RepaintRectanglesPlainMirroredAndFrozen) {
  View plain;
  View mirrored;
  mirrored.rtl = true;
  // Rows 0-1 and column A frozen; row 10 and column D scroll in from 5
  // pixels under them: row 10 [35, 55), column D [95, 195).
  View frozen;
  frozen.frozenRows = 2;
  frozen.frozenCols = 1;
  frozen.firstRow = 10;
  frozen.firstCol = 3;
  frozen.shift = 5;
  View zoomed;  // rows 40 and columns 200 pixels
  zoomed.zoom = 20000;
  View hidden;  // column C hidden: D [200, 300)
  hidden.hiddenCol = 2;
  struct Case {
    const char* name;
    const View* view;
    int32_t row1, col1, row2, col2;
    bool rowsEnable, colsEnable;
    // A range with no visible pixel can still answer true. Row 26 starts where the last laid row
    // ends, at 520, and gives the strip 519 to 521; rows 5-6 scrolled away under the frozen part
    // shrink to the boundary at 100,40 and give 99,39,101,41. Row 30 touches nothing and answers
    // false.
    bool answer;
    const char* rect;
  } cases[] = {
      {"a range", &plain, 1, 1, 2, 2, true, true, true, "99,19,301,61"},
      {"a whole row", &plain, 3, 0, 3, xlsLastColumn(), true, true, true, "-1,59,801,81"},
      {"below the laid rows", &plain, 30, 0, 31, 1, true, true, false, ""},
      {"touching the last laid row", &plain, 26, 0, 27, 0, true, true, true, "-1,519,101,521"},
      {"rows not enabled", &plain, 1, 1, 2, 2, false, true, false, ""},
      {"columns not enabled", &plain, 1, 1, 2, 2, true, false, false, ""},
      {"mirrored", &mirrored, 1, 1, 1, 1, true, true, true, "599,19,701,41"},
      {"mirrored across", &mirrored, 1, 0, 1, 2, true, true, true, "499,19,801,41"},
      {"scrolling cell under the frozen part", &frozen, 10, 3, 10, 3, true, true, true,
       "99,39,196,56"},
      {"from the frozen part", &frozen, 1, 0, 10, 3, true, true, true, "-1,19,196,56"},
      {"scrolled away", &frozen, 5, 1, 6, 2, true, true, true, "99,39,101,41"},
      {"zoomed", &zoomed, 1, 1, 2, 2, true, true, true, "199,39,601,121"},
      {"a hidden column", &hidden, 0, 2, 0, 2, true, true, true, "199,-1,201,21"},
      {"across a hidden column", &hidden, 0, 1, 0, 3, true, true, true, "99,-1,301,21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paint(*c.view);
    KrRect out(0, 0, 0, 0);
    const bool answer =
        painter_->getRepaintRect(c.row1, c.col1, c.row2, c.col2, &out, c.rowsEnable, c.colsEnable);
    EXPECT_EQ(answer, c.answer);
    // The rectangle is compared only when both answers are true, since the false cases carry an
    // empty string and say nothing about what is left in the output.
    if (answer && c.answer) {
      EXPECT_EQ(Str(out), c.rect);
    }
  }
}

// The three heading rectangles must meet without gap or overlap: the corner, the row band below it
// and the column band beside it. Right to left the corner and the row band move behind the cells,
// to x = 800 at 100 % and 1600 at 200 %, and the cells start at 0.
TEST_F(PainterGeometryTest, HeadingRectanglesFollowTheBands) {
  for (int32_t zoom : {10000, 20000}) {
    for (bool rtl : {false, true}) {
      SCOPED_TRACE(std::string(rtl ? "right to left" : "left to right") + " at " +
                   std::to_string(zoom));
      View v;
      v.rtl = rtl;
      v.headings = true;
      v.zoom = zoom;
      paint(v);
      // The resolution the zoom leads to, 96 or 192. The bands are measured in twips and converted
      // at this resolution in one step, so their rounding matches the layout's; doubling the 100 %
      // pixel width could differ by one.
      const int32_t res = 96 * zoom / 10000;
      const int32_t bandW = static_cast<int32_t>(
          rclist::twipsToPx(xlsPainter::printBandWidthTwips(sheet_, xlsRange(0, 0, 25, 7)), res));
      const int32_t bandH =
          static_cast<int32_t>(rclist::twipsToPx(xlsPainter::printBandHeightTwips(sheet_), res));
      // The 8 columns of 100 pixels and 26 rows of 20, scaled by the zoom.
      const int32_t cellsW = 800 * zoom / 10000, cellsH = 520 * zoom / 10000;
      // The row band before the columns, or after them right to left.
      const int32_t bandLeft = rtl ? cellsW : 0, cellsLeft = rtl ? 0 : bandW;
      KrRect r;
      ASSERT_TRUE(painter_->getCornerHeadingRect(&r));
      EXPECT_EQ(Str(r), Str(KrRect(bandLeft, 0, bandLeft + bandW, bandH)));
      ASSERT_TRUE(painter_->getRowHeadingRect(&r));
      EXPECT_EQ(Str(r), Str(KrRect(bandLeft, bandH, bandLeft + bandW, bandH + cellsH)));
      ASSERT_TRUE(painter_->getColumnHeadingRect(&r));
      EXPECT_EQ(Str(r), Str(KrRect(cellsLeft, 0, cellsLeft + cellsW, bandH)));
      // The bands hold the lists' first pixels.
      EXPECT_EQ(painter_->layoutOf(true)->getStartPx(), bandH);
      EXPECT_EQ(painter_->layoutOf(false)->getStartPx(), cellsLeft);
    }
  }
  // Without headings there is no band to describe, and all three questions answer false.
  View none;
  paint(none);
  KrRect r;
  EXPECT_FALSE(painter_->getCornerHeadingRect(&r));
  EXPECT_FALSE(painter_->getRowHeadingRect(&r));
  EXPECT_FALSE(painter_->getColumnHeadingRect(&r));
}

// A grid line is the last pixel of its row or column, so the lines are at 99, 199 and 19, 39 and
// not at the round numbers. The halves are split at the cell's middle: x = 130 lies in the first
// half of [100, 200) and goes back to 99, while 170 goes on to 199.
TEST_F(PainterGeometryTest, PointsSnapToTheNearestGridLines) {
  struct Case {
    bool rtl;
    int32_t zoom;
    int32_t x, y;
    int32_t snappedX, snappedY;
  } cases[] = {
      {false, 10000, 130, 25, 99, 19},
      {false, 10000, 170, 35, 199, 39},
      {false, 10000, 150, 30, 199, 39},  // the middle goes to the line after
      {false, 20000, 130, 25, 199, 39},  // columns 200 and rows 40 pixels
      {false, 20000, 260, 70, 199, 79},
      {true, 10000, 130, 25, 99, 19},  // mirrored lines end each column
      {true, 10000, 170, 25, 199, 19},
  };
  for (const Case& c : cases) {
    View v;
    v.rtl = c.rtl;
    v.zoom = c.zoom;
    paint(v);
    KrPoint p(c.x, c.y);
    painter_->snapToGrid(&p);
    EXPECT_EQ(p.x, c.snappedX) << c.x << "," << c.y << (c.rtl ? " rtl" : "") << " zoom " << c.zoom;
    EXPECT_EQ(p.y, c.snappedY) << c.x << "," << c.y << (c.rtl ? " rtl" : "") << " zoom " << c.zoom;
  }
}

// Turns two pixels into the cells under them and offsets into those cells, in 256ths of a row and
// 1024ths of a column, or in twips. Pixel 260 is 60 into column 2: 60 * 1024 / 100 = 614.4, kept
// as 614, or 60 * 15 = 900 twips. The corners may come in any order.
TEST_F(PainterGeometryTest, AnchorsUnderPixels) {
  View plain;
  View mirrored;
  mirrored.rtl = true;
  View frozen;  // rows 0-1 frozen, row 10 right after them
  frozen.frozenRows = 2;
  frozen.firstRow = 10;
  View hidden;  // column C hidden
  hidden.hiddenCol = 2;
  View zoomed;
  zoomed.zoom = 20000;
  struct Case {
    const char* name;
    const View* view;
    int32_t x1, y1, x2, y2;
    // With rowsFrozen the rows count on from the frozen ones as if nothing were scrolled: y = 50
    // is 10 pixels past the frozen end at 40, which is row 2 then, and row 10 otherwise. Right to
    // left, offsets run leftwards from a column's last pixel: x = 260 in column 5, [200, 300), is
    // 299 - 260 = 39 in, or 399 of 1024, and the larger x gives the first column.
    bool twips, rowsFrozen;
    // row1, dyTop, col1, dxLeft, row2, dyBottom, col2, dxRight
    int32_t anchor[8];
  } cases[] = {
      {"fractions", &plain, 150, 30, 260, 70, false, false, {1, 128, 1, 512, 3, 128, 2, 614}},
      {"corners given backwards",
       &plain,
       260,
       70,
       150,
       30,
       false,
       false,
       {1, 128, 1, 512, 3, 128, 2, 614}},
      {"twips", &plain, 150, 30, 260, 70, true, false, {1, 150, 1, 750, 3, 150, 2, 900}},
      {"cell corners", &plain, 100, 20, 100, 20, false, false, {1, 0, 1, 0, 1, 0, 1, 0}},
      {"right to left",
       &mirrored,
       150,
       30,
       260,
       70,
       false,
       false,
       {1, 128, 5, 399, 3, 128, 6, 502}},
      {"scrolling rows", &frozen, 0, 50, 0, 50, false, false, {10, 128, 0, 0, 10, 128, 0, 0}},
      {"from the frozen rows", &frozen, 0, 50, 0, 50, false, true, {2, 128, 0, 0, 2, 128, 0, 0}},
      {"past a hidden column", &hidden, 200, 0, 250, 0, false, false, {0, 0, 3, 0, 0, 0, 3, 512}},
      {"zoomed", &zoomed, 300, 60, 300, 60, false, false, {1, 128, 1, 512, 1, 128, 1, 512}},
      {"zoomed in twips", &zoomed, 300, 60, 300, 60, true, false, {1, 150, 1, 750, 1, 150, 1, 750}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paint(*c.view);
    xlsRangeEx a;
    ASSERT_TRUE(painter_->hitTestAnchor(&a, c.x1, c.y1, c.x2, c.y2, c.twips, c.rowsFrozen, false));
    const int32_t got[8] = {a.row1, a.dyTop,    a.col1, a.dxLeft,
                            a.row2, a.dyBottom, a.col2, a.dxRight};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.anchor[i]) << "field " << i;
  }
  // A row of 20 pixels with offset 128 of 256: 10 pixels into the row, so
  // the anchor found under a pixel places the object back on it.
  EXPECT_EQ(xlsPainter::fractionToPx(20, 20, 128, 256), 30);
  EXPECT_EQ(xlsPainter::fractionToPx(100, 100, 512, 1024), 150);
  // A painter that was never attached has no layout to search, so it answers false.
  xlsPainter unbound;
  xlsRangeEx a;
  EXPECT_FALSE(unbound.hitTestAnchor(&a, 0, 0, 1, 1, false, false, false));
}

// Converts an offset inside one row or column between a fraction of its size and twips, in the
// direction toTwips names. Half of a 300-twip row is 128 of 256 or 150 twips, at any zoom or
// resolution, because the pixel size cancels out.
TEST_F(PainterGeometryTest, OffsetsBetweenFractionsAndTwips) {
  struct Case {
    int32_t dpiX, dpiY, zoom;
    bool rows;
    int32_t index, value;
    int32_t scale;
    bool toTwips;
    // The way through whole pixels shows for large offsets: 32767 twips are 2184.47 pixels, taken
    // as 2184, and 2184 * 1024 / 100 gives 22364 where the exact ratio would give 22368. Results
    // are held to 16 bits, so 30000 twips in 16384ths, 327680, become 32767. A hidden row has no
    // size and gives 0.
    int32_t answer;
  } cases[] = {
      {96, 96, 10000, true, 1, 128, 256, true, 150},
      {96, 96, 10000, true, 1, 150, 256, false, 128},
      {96, 96, 10000, false, 1, 512, 1024, true, 750},
      {96, 96, 10000, false, 1, 750, 1024, false, 512},
      {96, 96, 20000, true, 1, 128, 256, true, 150},  // the zoom does not change twips
      {96, 96, 20000, true, 1, 150, 256, false, 128},
      {96, 96, 10000, true, 1, 256, 256, true, 300},
      // Each axis at its own resolution: columns by the horizontal one.
      {96, 192, 10000, false, 1, 512, 1024, true, 750},
      {96, 192, 10000, true, 1, 128, 256, true, 150},
      {192, 96, 10000, false, 1, 750, 1024, false, 512},
      {96, 96, 10000, true, 4, 128, 256, true, 0},  // hidden
      {96, 96, 10000, false, 1, 30000, 1024, false, 20480},
      {96, 96, 10000, false, 1, 32767, 1024, false, 22364},
      {96, 96, 10000, false, 2, 30000, 16384, false, 32767},  // saturates
      {96, 96, 10000, true, 1, INT32_MIN, 256, true, -32768},
      {96, 96, 10000, true, 1, INT32_MAX, 256, true, 32767},
  };
  // paint() shows all columns again but leaves rows alone, so hiding row 4 once lasts for all
  // cases.
  sheet_->setRowsHidden(4, 4, true);
  for (const Case& c : cases) {
    View v;
    v.dpiX = c.dpiX;
    v.dpiY = c.dpiY;
    v.zoom = c.zoom;
    paint(v);
    const rclist& list = *painter_->layoutOf(c.rows);
    EXPECT_EQ(painter_->pxToFraction(list, c.index, c.value, c.scale, c.toTwips), c.answer)
        << c.dpiX << "x" << c.dpiY << " zoom " << c.zoom << (c.rows ? " row " : " column ")
        << c.index << " " << c.value;
  }
}

// An index belongs to the frozen part when it lies before the first frozen row plus the frozen
// count: with 3 + 2, row 4 does and row 5 does not. With a count of 0 nothing is frozen, not even
// row 0.
TEST_F(PainterGeometryTest, TheFrozenPartOfEachList) {
  struct Case {
    int32_t frozenFirst, frozenRows;
    int32_t index;
    bool inFrozen;
  } cases[] = {
      {0, 2, 0, true},  {0, 2, 1, true},  {0, 2, 2, false}, {0, 2, 40, false},
      {3, 2, 4, true},  {3, 2, 5, false}, {3, 2, 0, true},  // before the frozen rows too
      {0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Set ahead of paint(), which sets the count of frozen rows but not where they start.
    sheet_->getWindow()->setFrozenFirstRow(c.frozenFirst);
    View v;
    v.frozenRows = c.frozenRows;
    v.frozenCols = 1;
    v.firstRow = 10;
    v.firstCol = 2;
    paint(v);
    EXPECT_EQ(xlsPainter::isInFrozenPart(*painter_->layoutOf(true), c.index), c.inFrozen)
        << c.frozenFirst << "+" << c.frozenRows << " row " << c.index;
  }
  // Asked of the layout the last case left behind; its one frozen column is column 0.
  EXPECT_TRUE(xlsPainter::isInFrozenPart(*painter_->layoutOf(false), 0));
  EXPECT_FALSE(xlsPainter::isInFrozenPart(*painter_->layoutOf(false), 1));
}

// The rows after row 10 are hidden up to the window's last row: the view
// ends after row 10 with the window-end line (the layout marks it).
TEST_F(PainterGeometryTest, AWindowEndingInHiddenRowsEndsAfterTheLastShownRow) {
  // Rows are numbered from 0 here, so indexes 10 to 12 are hidden and index 9 is the last one
  // shown. It ends at pixel 200, which puts its line at y = 199, and the line of the row above at
  // 179.
  sheet_->setRowsHidden(10, 12, true);
  sheet_->getWindow()->setMaxRow(12);
  View v;
  paint(v);
  const rclist& rows = *painter_->layoutOf(true);
  ASSERT_EQ(rows.at(rows.count() - 1).index, 9);
  EXPECT_EQ(rows.at(rows.count() - 1).bLast, 1);
  // The target has 16-bit pixels and is 900 wide, so pixel (x, y) is element y * 900 + x. x = 50
  // is the middle of column A, away from the vertical lines.
  const uint16_t* bits = reinterpret_cast<const uint16_t*>(m_dib->bits());
  EXPECT_EQ(bits[199 * 900 + 50], 0x0000) << "the window-end line under row 10";
  EXPECT_NE(bits[179 * 900 + 50], 0x0000) << "an ordinary grid line";
  // Without the limit the rows go on and nothing is marked.
  sheet_->getWindow()->setMaxRow(xlsLastRow());
  paint(v);
  EXPECT_EQ(painter_->layoutOf(true)->at(painter_->layoutOf(true)->count() - 1).bLast, 0);
  bits = reinterpret_cast<const uint16_t*>(m_dib->bits());  // a new target
  EXPECT_NE(bits[199 * 900 + 50], 0x0000);
}

// A changed value may be longer or shorter than the old one, so the band covers every place the
// text could spill to, up to the next cell with a value. B2 starts at 100 and is stopped by E2 at
// 400; the right-aligned C4 runs left from 300 to the sheet's edge at 0; wrapped text stays in its
// own cell.
TEST_F(PainterGeometryTest, ChangedFormulaValuesRepaintTheBandsTheirTextsMayCover) {
  xlsCellRecord* b2 = formulaCell(1, 1, 1);  // spills right over C2 and D2
  sheet_->ensureCells(1, 4, 1, 4, xlsCellRecord::kDefaultFormat);
  sheet_->getCell(1, 4)->setNumber(9);                // E2 holds a value
  xlsCellRecord* c4 = formulaCell(3, 2, 1, 3);        // right-aligned: over A4 and B4
  xlsCellRecord* b6 = formulaCell(5, 1, 1, 0, true);  // wrapped: its own cell
  xlsCellRecord* b8 = formulaCell(7, 1, 1);           // left unchanged
  xlsCellRecord* b10 = formulaCell(9, 1, 1, 2);       // centred: both ways
  sheet_->ensureCells(9, 3, 9, 3, xlsCellRecord::kDefaultFormat);
  sheet_->getCell(9, 3)->setNumber(9);  // D10 stops it
  (void)b8;
  View v;
  paint(v);
  // The first pass only keeps values and must report nothing. It has to come before the changes,
  // or there would be nothing to compare with.
  EXPECT_TRUE(refresh(false).empty());
  b2->setNumber(2);
  c4->setNumber(2);
  b6->setNumber(2);
  // The number 1 becomes a boolean, so the change of type counts even where the values could be
  // taken for equal.
  b10->setBool(true);  // another type
  const std::vector<std::string> expected = {"100,20,400,40", "0,60,300,80", "100,100,200,120",
                                             "0,180,300,200"};
  EXPECT_EQ(refresh(true), expected);
  // A new pass keeps the new values: nothing differs from them.
  EXPECT_TRUE(refresh(false).empty());
  EXPECT_TRUE(refresh(true).empty());
  // A value with nothing kept for it (the cell became a formula in between).
  refresh(false);
  formulaCell(11, 0, 5);
  // A formula cell with no kept value counts as changed. A12 has no neighbour with a value, so its
  // band runs over all 8 columns, 0 to 800.
  EXPECT_EQ(refresh(true), std::vector<std::string>{"0,220,800,240"});
}

// The frozen and the scrolling rows are separate passes, each reporting only its own cells. B1 is
// at [0, 20) in the frozen rows; row 10 follows them at 40, so B12, row 11, is reported at [60,
// 80).
TEST_F(PainterGeometryTest, ChangedValuesArePaneByPane) {
  xlsCellRecord* b1 = formulaCell(0, 1, 1, 0, true);  // a frozen row
  xlsCellRecord* b12 = formulaCell(11, 1, 1, 0, true);
  View v;
  v.frozenRows = 2;
  v.firstRow = 10;
  paint(v);
  // Each pane keeps its values, then compares them, in the same order.
  refresh(false, false, true);
  refresh(false, true, true);
  b1->setNumber(2);
  b12->setNumber(3);
  EXPECT_EQ(refresh(true, false, true), std::vector<std::string>{"100,0,200,20"});
  EXPECT_EQ(refresh(true, true, true), std::vector<std::string>{"100,60,200,80"});
  // Panes without records (no frozen columns) see nothing.
  EXPECT_TRUE(refresh(true, false, false).empty());
  xlsPainter unbound;
  unbound.refreshChangedValues([](const KrRect&) { ADD_FAILURE(); }, true, true, true);
}

}  // namespace

// Unlike a repaint rectangle, an anchor's rectangle is neither grown nor cut: under the frozen
// part it keeps its full 95,35,195,55, and rows past the laid area are counted on, row 30 starting
// at 600.
TEST_F(PainterGeometryTest, AnchorCornersGiveTheirRectangleAndWhereTheRangeLies) {
  View plain;
  // Rows 0-1 and column A frozen; row 10 [35, 55) and column D [95, 195)
  // scroll in from 5 pixels under them, row 11 [55, 75), column E [195, 295).
  View frozen;
  frozen.frozenRows = 2;
  frozen.frozenCols = 1;
  frozen.firstRow = 10;
  frozen.firstCol = 3;
  frozen.shift = 5;
  struct Case {
    const char* name;
    const View* view;
    int32_t row1, rowOff1, col1, colOff1, row2, rowOff2, col2, colOff2;
    bool twips, rowsFrozen, colsFrozen;
    const char* rect;
    // 1 when the range lies wholly in the asked pane's visible area, 2 when part of it is under
    // the frozen columns or rows, and 0 when it is past the laid area or in the frozen part. The
    // rectangle is filled in for these zeros too, so the answer must be read along with it.
    int32_t answer;
  };
  const Case cases[] = {
      // Half a row is 10.5 pixels rounded to 10, half a column 50.5 to 50.
      {"fractions", &plain, 1, 128, 1, 512, 2, 64, 3, 256, false, false, false, "150,30,325,45", 1},
      {"twips", &plain, 1, 150, 1, 750, 2, 75, 3, 375, true, false, false, "150,30,325,45", 1},
      {"whole cells", &plain, 2, 0, 1, 0, 3, 256, 2, 1024, false, false, false, "100,40,300,80", 1},
      {"past the area's end", &plain, 30, 0, 0, 0, 31, 256, 0, 1024, false, false, false, "0,600,100,640", 0},
      {"in the frozen part", &frozen, 0, 0, 0, 0, 1, 256, 0, 1024, false, true, true, "0,0,100,40", 0},
      {"partly under the frozen columns", &frozen, 10, 0, 3, 0, 10, 256, 3, 1024, false, false, false,
       "95,35,195,55", 2},
      {"wholly scrolling", &frozen, 11, 0, 4, 0, 11, 256, 4, 1024, false, false, false, "195,55,295,75", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paint(*c.view);
    KrRect r;
    EXPECT_EQ(c.answer, painter_->getAnchorRect(c.row1, c.rowOff1, c.col1, c.colOff1, c.row2, c.rowOff2,
                                                c.col2, c.colOff2, &r, c.twips, c.rowsFrozen, c.colsFrozen));
    EXPECT_EQ(c.rect, Str(r));
    // The same anchor kept as a range with offsets.
    xlsRangeEx range;
    // The range form keeps its offsets in 16 bits; the largest here, 1024, fits. Both forms have
    // to agree on answer and rectangle.
    range.set(c.row1, static_cast<int16_t>(c.rowOff1), c.col1, static_cast<int16_t>(c.colOff1), c.row2,
              static_cast<int16_t>(c.rowOff2), c.col2, static_cast<int16_t>(c.colOff2));
    KrRect e;
    EXPECT_EQ(c.answer, painter_->getRangeExRect(range, &e, c.twips, c.rowsFrozen, c.colsFrozen));
    EXPECT_EQ(c.rect, Str(e));
  }
  KrRect untouched(1, 2, 3, 4);
  // Without an output rectangle or without a sheet the answer is 0, and the caller's rectangle
  // keeps what it held.
  EXPECT_EQ(0, painter_->getAnchorRect(0, 0, 0, 0, 1, 0, 1, 0, nullptr, false, false, false));
  xlsPainter unbound;
  EXPECT_EQ(0, unbound.getAnchorRect(0, 0, 0, 0, 1, 0, 1, 0, &untouched, false, false, false));
  EXPECT_EQ("1,2,3,4", Str(untouched));
}

// The caller passes the end pixel, so the start is found as end - size and the scaled offset is
// added to it: 100 - 20 + 128 * 20 / 256 = 90. A hidden row has size 0 and gives its end for any
// offset, and a scale of 0 must not be divided by.
TEST_F(PainterGeometryTest, EndEdgesAreFractionsOfTheirRowOrColumnFromItsStart) {
  struct Case {
    int32_t end, size, offset, scale, px;
  };
  const Case cases[] = {
      {100, 20, 0, 256, 80},           // the start of the row
      {100, 20, 256, 256, 100},        // its end
      {100, 20, 128, 256, 90},         // half-way
      {100, 20, 32, 256, 83},          // 2.5 rounds up
      {300, 100, 512, 1024, 250},      // half a column
      {300, 100, 5, 1024, 200},        // 0.49 rounds down
      {40, 0, 200, 256, 40},           // a hidden row
      {100, 20, 64, 0, 80},            // no scale: the start
      {INT32_MIN + 10, 20, 0, 256, INT32_MIN},  // saturates
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.end) + "/" + std::to_string(c.size) + "/" + std::to_string(c.offset));
    EXPECT_EQ(c.px, xlsPainter::fractionToPxEnd(c.end, c.size, c.offset, c.scale));
  }
}

// A point is a 72nd of an inch at the zoomed resolution, rounded and at least 1 pixel: 600 / 72 =
// 8.33 gives 8, and half of it, 4.17, gives 4. At 300 dpi and 200 % the resolution is 600 again,
// with the same widths. Outside print mode all widths are 1.
TEST_F(PainterGeometryTest, PrintLayoutsDrawLinesAPointOrHalfAPointWide) {
  struct Case {
    const char* name;
    bool print;
    int32_t dpiX, dpiY, zoom;
    int32_t pointX, pointY, halfX, halfY;
  };
  const Case cases[] = {
      {"screen", false, 600, 600, 10000, 1, 1, 1, 1},
      {"print at 96 dpi", true, 96, 96, 10000, 1, 1, 1, 1},
      {"print at 600 dpi", true, 600, 600, 10000, 8, 8, 4, 4},
      {"print at 300 dpi, 200 %", true, 300, 300, 20000, 8, 8, 4, 4},
      {"print at 72 dpi, 50 %: never 0", true, 72, 72, 5000, 1, 1, 1, 1},
      {"print at 600 x 300 dpi", true, 600, 300, 10000, 8, 4, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xlsSheetWindow window(sheet_);
    window.setZoom(c.zoom);
    xlsPainter painter;
    painter.init(sheet_, &window, nullptr, c.print, false);
    EXPECT_EQ(c.print, painter.isPrintMode());
    if (c.dpiX == c.dpiY) {
      // The graphics object is given 100 % in every case, so the 200 % case gets its 8 pixels only
      // if the painter takes the zoom from the window. The widths are read after detachDevice(),
      // so they must outlast the device, which ends with this block.
      xlsGraphics gfx(book_.get(), nullptr, c.dpiX, 10000);
      painter.attachDevice(&gfx);
      painter.detachDevice();
    } else {
      // One graphics object carries a single resolution, so differing axes are set directly, along
      // with the zoom.
      painter.setDevice(c.dpiX, c.dpiY, c.zoom);
    }
    EXPECT_EQ(c.pointX, painter.getPointPxX());
    EXPECT_EQ(c.pointY, painter.getPointPxY());
    EXPECT_EQ(c.halfX, painter.getHalfPointPxX());
    EXPECT_EQ(c.halfY, painter.getHalfPointPxY());
  }
  // A screen layout of the same sheet is back to single pixels.
  xlsPainter painter;
  painter.init(sheet_, nullptr, nullptr, true, false);
  painter.setDevice(600, 600, 10000);
  EXPECT_EQ(8, painter.getPointPxX());
  // Calling init() again without print mode must put the widths back at once, with no new
  // setDevice() call.
  painter.init(sheet_, nullptr, nullptr, false, false);
  EXPECT_EQ(1, painter.getPointPxX());
  EXPECT_EQ(1, painter.getHalfPointPxY());
}

// Both conditions are needed: a heading picture is asked for, and the window has neither frozen
// rows nor frozen columns. One frozen row or column is enough to paint the cells again. The counts
// come from the window given to init(), not from the sheet's own.
TEST_F(PainterGeometryTest, OnlyTheBandsArePaintedForAHeadingPictureWithoutFrozenPanes) {
  struct Case {
    bool headingPicture;
    int32_t frozenRows, frozenCols;
    bool headingsOnly;
  };
  const Case cases[] = {
      {false, 0, 0, false}, {true, 0, 0, true}, {true, 2, 0, false},
      {true, 0, 1, false},  {true, 2, 1, false}, {false, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.headingPicture) + "/" + std::to_string(c.frozenRows) + "/" +
                 std::to_string(c.frozenCols));
    xlsSheetWindow window(sheet_);
    window.setFrozenRows(c.frozenRows);
    window.setFrozenCols(c.frozenCols);
    xlsPainter painter;
    painter.init(sheet_, &window, nullptr, false, false);
    painter.setHeadingBitmap(c.headingPicture);
    EXPECT_EQ(c.headingsOnly, painter.isHeadingsOnly());
  }
}

// The exact cell without the extra pixel of a repaint rectangle. In frozen panes it is cut at the
// frozen end: row 10 and column D start at 35 and 95 but give 40 and 100.
TEST_F(PainterGeometryTest, ACellsPaneRectangleFromTheCornerOfTheCellArea) {
  View plain;
  View mirrored;
  mirrored.rtl = true;
  View frozen;  // row 10 [35, 55) and column D [95, 195) under the frozen part
  frozen.frozenRows = 2;
  frozen.frozenCols = 1;
  frozen.firstRow = 10;
  frozen.firstCol = 3;
  frozen.shift = 5;
  struct Case {
    const char* name;
    const View* view;
    int32_t row, col;
    // fromAreaCorner stretches the rectangle back to the corner where the cells begin, the top
    // left, or the top right when mirrored: B2 is then [600, 700) and its right edge goes out to
    // 800.
    bool rowsEnable, colsEnable, fromAreaCorner;
    const char* rect;  // empty: false
  } cases[] = {
      {"the cell", &plain, 2, 2, true, true, false, "200,40,300,60"},
      {"from the corner", &plain, 2, 2, true, true, true, "0,0,300,60"},
      {"mirrored", &mirrored, 1, 1, true, true, false, "600,20,700,40"},
      {"mirrored from the corner", &mirrored, 1, 1, true, true, true, "600,0,800,40"},
      {"frozen panes: the corner is not read", &frozen, 10, 3, true, true, true, "100,40,195,55"},
      {"rows not asked", &plain, 2, 2, false, true, true, ""},
      {"columns not asked", &plain, 2, 2, true, false, false, ""},
      {"not laid out", &plain, 40, 2, true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paint(*c.view);
    KrRect out(0, 0, 0, 0);
    const bool answer =
        painter_->getCellPaneRect(c.row, c.col, &out, c.rowsEnable, c.colsEnable, c.fromAreaCorner);
    EXPECT_EQ(answer, c.rect[0] != '\0');
    if (answer) EXPECT_EQ(Str(out), c.rect);
  }
}

// The painter is attached but never painted with, so looking up a format must not depend on a
// layout.
TEST_F(PainterGeometryTest, ACellShowsItsOwnFormatAndAnEmptyPlaceItsRowsAndColumns) {
  xlsCellRecord* own = formulaCell(3, 2, 1.0, 3);  // right-aligned, its own format
  ASSERT_NE(own->getFormatIndex(), xlsCellRecord::kDefaultFormat);
  sheet_->ensureCells(3, 5, 3, 5, xlsCellRecord::kDefaultFormat);  // a blank cell in F4
  painter_ = std::make_unique<xlsPainter>();
  painter_->attach(book_.get(), sheet_);
  // Taken after both cells of the row were made, so the record holds them when the cases look them
  // up.
  const xlsRow* row = sheet_->getRow(3);
  ASSERT_NE(row, nullptr);
  const xlsCellFormat* empty = sheet_->getEffectiveFormat(3, 1, 0);
  struct Case {
    const char* name;
    const xlsRow* record;
    int32_t row, col;
    const xlsCellFormat* format;
    bool hasValue;
  } cases[] = {
      {"a cell of the record", row, 3, 2, book_->getCellFormatOf(own), true},
      {"a blank cell of the record", row, 3, 5, book_->getCellFormatOf(row->cellAt(5)), false},
      {"no cell at that column", row, 3, 1, empty, false},
      {"no row record", nullptr, 3, 2, sheet_->getEffectiveFormat(3, 2, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.format, nullptr);
    const xlsCellFormat* got = painter_->getCellFormat(c.record, c.row, c.col);
    ASSERT_NE(got, nullptr);
    // Formats are compared by their horizontal alignment, not by address. Only the cell in column
    // 2 was given alignment 3, which tells its own format from the one its row and column would
    // give.
    EXPECT_EQ(got->hAlign, c.format->hAlign);
    EXPECT_EQ(xlsPainter::cellHasValue(c.record != nullptr ? c.record->cellAt(c.col) : nullptr), c.hasValue);
  }
  EXPECT_EQ(painter_->getCellFormat(row, 3, 2)->hAlign, 3);
  // Without a sheet there is no book to look the format up in, so the result is null even though
  // the row record is valid.
  EXPECT_EQ(xlsPainter().getCellFormat(row, 3, 2), nullptr);
}
