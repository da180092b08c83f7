// The page-properties record: defaults, margins, the column grid and its
// separators, numbering, merging and the frame-in-column test.
#include <gtest/gtest.h>

#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpPageSize.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/model/document/KwpPageProps.h"

namespace {

using KwpPagePropsTest = KwpLayoutTest;

// Checks the page-properties record as a grid of bands, each holding columns, from which
// rectangles, separator lines and reading numbers are computed in page twips. Most tests start
// from a fresh A4 record or from the two-band grid built below, change a few fields and compare
// the results with sums worked out by hand. Columns are addressed by band and column, while
// columnRects fills one flat array with 14 slots to a band. Numbers are stored in the record, so
// numberColumns has to run again after the direction changes.
void expectPoint(const KrPoint& p, int32_t x, int32_t y) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
}

// Band 0 fills the default text width exactly: 4000 + 626 + 4400 = 9026, from 1440 to 10466. Band
// 1 has one column more, which shows what merging does with unequal counts.
KwpPageProps twoBandsOfColumns() {
  KwpPageProps p;
  p.columnCount[0] = 2;
  p.setColumnWidth(0, 0, 4000);
  p.setColumnGap(0, 0, 626);
  p.setColumnWidth(0, 1, 4400);
  p.bandSize[0] = 5000;
  p.bandGap[0] = 400;
  p.columnCount[1] = 3;
  p.bandSize[1] = 3000;
  for (int c = 0; c < 3; ++c) {
    p.setColumnWidth(1, c, 2000);
    p.setColumnGap(1, c, 100);
  }
  return p;
}

TEST_F(KwpPagePropsTest, FreshRecordIsOneA4BandWithOneColumn) {
  KwpPageProps p;
  EXPECT_EQ(p.bandCount(), 1);
  KrRect rects[KwpPageProps::kSlots];
  p.columnRects(rects);
  EXPECT_EQ(rects[0], KrRect(1440, 1701, 10466, 15398));
  EXPECT_EQ(p.flagBytes[0], 1);
  EXPECT_EQ(p.indices[1], -1);
  EXPECT_EQ(p.columnNumber(0, 0), 1);
}

TEST_F(KwpPagePropsTest, MarginsFitTheFirstBandAndColumn) {
  KwpPageProps p;
  KwpPageSize a4;
  a4.init();
  p.setMargins(&a4, 720, 720, 720, 720);
  // A4 is 11906 by 16838 twips; less 720 on both sides that leaves 10466 by 15398. These are sizes
  // here, though the same numbers are edges in a fresh record's rectangle.
  EXPECT_EQ(p.bandSize[0], 15398);
  EXPECT_EQ(p.columnWidth(0, 0), 10466);
  p.setMargins(nullptr, 1, 2, 3, 4);
  EXPECT_EQ(p.leftMargin, 720);
}

TEST_F(KwpPagePropsTest, CopyLeavesTheTrailingWords) {
  KwpPageProps a = twoBandsOfColumns();
  a.trailingWords[0] = 7;
  KwpPageProps b;
  b.trailingWords[0] = 9;
  KwpPageProps::copy(&b, &a);
  EXPECT_EQ(b.bandCount(), 2);
  EXPECT_EQ(b.columnWidth(1, 2), 2000);
  EXPECT_EQ(b.trailingWords[0], 9);
}

// Bands after the first are kept apart from the record: copies and
// assignments take their own, clearing gives them back, and a place
// outside the grid reads 0 and takes nothing.
TEST_F(KwpPagePropsTest, LaterBandsBelongToEachCopyOfTheRecord) {
  KwpPageProps a = twoBandsOfColumns();
  KwpPageProps b(a);
  KwpPageProps c;
  c = a;
  b.setColumnWidth(1, 2, 1234);
  EXPECT_EQ(a.columnWidth(1, 2), 2000);
  EXPECT_EQ(c.columnWidth(1, 2), 2000);
  // Assigning a one-band record must also drop the second band that c held, so its old widths read
  // 0.
  c = KwpPageProps();
  EXPECT_EQ(c.columnWidth(1, 2), 0);
  EXPECT_EQ(c.columnWidth(0, 0), 9026);
  c = b;
  EXPECT_EQ(c.columnWidth(1, 2), 1234);
  // Self-assignment must not release the later bands before they are copied.
  c = c;
  EXPECT_EQ(c.columnWidth(1, 2), 1234);
  a.clearBands(1);
  EXPECT_EQ(a.bandCount(), 1);
  EXPECT_EQ(a.columnWidth(1, 0), 0);
  EXPECT_EQ(a.columnWidth(0, 1), 4400);
  a.mergeBands();
  b.mergeBands();
  EXPECT_EQ(b.bandCount(), 1);
  // Band 0 had two columns, so the third column of the merged band brings its width from band 1.
  EXPECT_EQ(b.columnWidth(0, 2), 1234);
  EXPECT_EQ(b.columnWidth(1, 2), 0);
  // The two places just outside the grid, one before the first index and one past the last.
  for (int32_t at : {-1, KwpPageProps::kBands}) {
    b.setColumnWidth(at, 0, 5);
    b.setColumnGap(0, at, 5);
    b.setColumnNumber(at, at, 5);
    EXPECT_EQ(b.columnWidth(at, 0), 0);
    EXPECT_EQ(b.columnGap(0, at), 0);
    EXPECT_EQ(b.columnNumber(at, at), 0);
  }
}

TEST_F(KwpPagePropsTest, ColumnRectanglesAndSeparators) {
  KwpPageProps p = twoBandsOfColumns();
  KrRect rects[KwpPageProps::kSlots];
  p.columnRects(rects);
  EXPECT_EQ(rects[0], KrRect(1440, 1701, 5440, 6701));
  EXPECT_EQ(rects[1], KrRect(6066, 1701, 10466, 6701));
  // Slot 14 is band 1, column 0. Its top is 1701 + 5000 + 400 = 7101, and column 2 starts at 1440
  // + 2 * (2000 + 100) = 5640.
  EXPECT_EQ(rects[14], KrRect(1440, 7101, 3440, 10101));
  EXPECT_EQ(rects[16], KrRect(5640, 7101, 7640, 10101));
  KrPoint a, b;
  ASSERT_EQ(p.columnSeparator(0, 0, &a, &b), 1);
  expectPoint(a, 1440 + 4000 + 313, 1701);
  expectPoint(b, 1440 + 4000 + 313, 1701 + 5000);
  ASSERT_EQ(p.bandSeparator(0, 11906, &a, &b), 1);
  expectPoint(a, 1440, 1701 + 5000 + 200);
  expectPoint(b, 11906 - 1440, 1701 + 5200);
  EXPECT_EQ(p.bandSeparator(2, 11906, &a, &b), 0);
  EXPECT_EQ(p.columnSeparator(0, 2, &a, &b), 0);
  EXPECT_EQ(p.columnSeparator(-1, 0, &a, &b), 0);
}

TEST_F(KwpPagePropsTest, SideBySideBandsStackTheirColumns) {
  KwpPageProps p = twoBandsOfColumns();
  // The axes swap: band sizes now run across and column widths down, so band 1 starts at x 1440 +
  // 5000 + 400 = 6840.
  p.orientation = 1;
  KrRect rects[KwpPageProps::kSlots];
  p.columnRects(rects);
  EXPECT_EQ(rects[0], KrRect(1440, 1701, 6440, 5701));
  EXPECT_EQ(rects[1], KrRect(1440, 6327, 6440, 10727));
  EXPECT_EQ(rects[14], KrRect(6840, 1701, 9840, 3701));
}

TEST_F(KwpPagePropsTest, NumberingFollowsTheDirection) {
  KwpPageProps p = twoBandsOfColumns();
  p.direction = 1;
  p.numberColumns();
  // Right to left within a band, with the count running on into the next: 2, 1 and then 5, 4, 3.
  EXPECT_EQ(p.columnNumber(0, 0), 2);
  EXPECT_EQ(p.columnNumber(0, 1), 1);
  EXPECT_EQ(p.columnNumber(1, 0), 5);
  EXPECT_EQ(p.columnNumber(1, 2), 3);
  p.direction = 2;
  p.directionFlag = 1;
  p.numberColumns();
  EXPECT_EQ(p.columnNumber(0, 0), 1);
  EXPECT_EQ(p.columnNumber(1, 2), 5);
}

TEST_F(KwpPagePropsTest, MergingFoldsAllBandsIntoOne) {
  KwpPageProps p = twoBandsOfColumns();
  p.mergeBands();
  EXPECT_EQ(p.bandCount(), 1);
  EXPECT_EQ(p.bandSize[0], 5000 + 400 + 3000);
  EXPECT_EQ(p.columnCount[0], 3);
  EXPECT_EQ(p.columnWidth(0, 2), 2000);
  EXPECT_EQ(p.columnNumber(0, 2), 3);
  p.clearBands(0);
  EXPECT_EQ(p.bandCount(), 0);
  p.clearBands(20);  // out of range: nothing
}

TEST_F(KwpPagePropsTest, FrameCentreOnAColumnEdgeIsInside) {
  KwpFrame frame;
  frame.m_pPage = page();
  KwpPageProps p;
  frame.m_rect = KrRect(10000, 2000, 10932, 3000);  // centre x 10466: the right edge
  EXPECT_EQ(p.frameInColumn(&frame), 1);
  // The centre moves to x 10467, one twip past the edge.
  frame.m_rect = KrRect(10002, 2000, 10932, 3000);
  EXPECT_EQ(p.frameInColumn(&frame), 0);
  EXPECT_EQ(p.frameInColumn(nullptr), 0);
  frame.m_pPage = nullptr;
  frame.m_rect = KrRect(2000, 2000, 3000, 3000);
  EXPECT_EQ(p.frameInColumn(&frame), 0);
  // A hostile column count is bounded by the grid.
  frame.m_pPage = page();
  p.columnCount[0] = 200;
  EXPECT_EQ(p.frameInColumn(&frame), 1);
}

}  // namespace
