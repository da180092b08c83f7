// How far drawing-object anchors reach: the twip sums of their corners and
// the cells a one-cell anchor's own size covers; and the pixel rectangles
// the used-extent walk takes (cell fractions, hidden rows counting 0).
#include <gtest/gtest.h>

#include "common/services/KrUnits.h"
#include "sheet/frame/xlsAnchorExtent.h"
#include "sheet/objects/xlsObjectAnchor.h"
#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// Each test gets a fresh one-sheet setup at 96 pixels per inch, where 15 twips make a pixel; the
// tests' expected twips and pixels all follow from that ratio.
class ObjectAnchor : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setting outlives the fixture, so the old value is kept here and put back in TearDown.
    saved_ = KrGetEngineSetting();
    KrSetEngineSetting(96);
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    sheet = book->getSheet(0);
    // Rows 300 twips (20 px), columns 1080 twips (72 px).
    sheet->setRowHeights(0, 100, 300, 0);
    sheet->setColumnWidths(0, 50, 1080, 0);
  }
  void TearDown() override {
    delete book;
    KrSetEngineSetting(saved_);
  }
  // Corners are zero-based cell indexes. The fractions dx and dy stay at their initial 0 unless a
  // test sets them, so an end corner then lies at the top left of its cell.
  xlsSheetObj* object(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
    auto* o = new xlsSheetObj(sheet);
    EXPECT_TRUE(sheet->getObjects()->add(o));
    o->anchor.row1 = row1, o->anchor.col1 = col1, o->anchor.row2 = row2, o->anchor.col2 = col2;
    return o;
  }
  xlsBook* book = nullptr;
  xlsSheet* sheet = nullptr;
  int32_t saved_ = 0;
};

KrRect AnchorRect(const xlsSheet* sheet, const xlsSheetObj* o) {
  KrRect r(0, 0, 0, 0);
  GetObjectAnchorRect(sheet, o, &r, 96);
  return r;
}

void ExpectRect(const KrRect& r, int32_t l, int32_t t, int32_t rt, int32_t b, const char* what) {
  EXPECT_EQ(r.left, l) << what;
  EXPECT_EQ(r.top, t) << what;
  EXPECT_EQ(r.right, rt) << what;
  EXPECT_EQ(r.bottom, b) << what;
}

TEST_F(ObjectAnchor, SizesOfRowsAndColumns) {
  // Hidden before the cases run: row 4 must measure 0 in both units, as must index 2000000, far
  // past the rows given a height.
  sheet->getRowInfoList()->hide(4, 4, true);
  struct Case {
    int32_t index;
    bool isRow, inTwips;
    int32_t expected;
  };
  const Case cases[] = {
      {0, true, true, 300}, {0, true, false, 20}, {3, false, false, 72},
      {4, true, false, 0},  {4, true, true, 0},   {2000000, true, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetRowColSize(sheet, c.index, c.isRow, c.inTwips, 96), c.expected) << c.index << " " << c.isRow;
  EXPECT_EQ(GetRowColSize(nullptr, 0, true, true, 96), 0);
  // The start corner sums the cells before it, the end corner includes its own cell: y1 is row 0
  // (300), y2 rows 0 to 3 (4 x 300), x1 columns 0 and 1, x2 columns 0 to 2.
  const xlsAnchorTwips t = SumRowColSizes(sheet, 1, 2, 3, 2);
  EXPECT_EQ(t.y1, 300);
  EXPECT_EQ(t.y2, 1200);
  EXPECT_EQ(t.x1, 2160);
  EXPECT_EQ(t.x2, 3240);
}

TEST_F(ObjectAnchor, FractionOffsets) {
  xlsSheetObj* whole = object(1, 1, 1, 1);
  // Fractions count 1024 to a column and 256 to a row, so these full values push the end corner to
  // the far edges of the same cell.
  whole->anchor.dx2 = 1024, whole->anchor.dy2 = 256;
  ExpectRect(AnchorRect(sheet, whole), 72, 20, 144, 40, "one whole cell");

  xlsSheetObj* half = object(1, 1, 2, 2);
  // Added to the cell origins: left 72 + 36, top 20 + 10, right 144 + 18, bottom 40 + 5.
  half->anchor.dx1 = 512, half->anchor.dy1 = 128, half->anchor.dx2 = 256, half->anchor.dy2 = 64;
  // 512/1024 of 72 px rounds to 36; 256/1024 of 72 to 18; 128/256 of 20 to
  // 10; 64/256 of 20 to 5.
  ExpectRect(AnchorRect(sheet, half), 108, 30, 162, 45, "half cells");

  // A hidden row inside the anchor adds nothing.
  sheet->getRowInfoList()->hide(2, 2, true);
  // Rows 0, 1 and 3 give the bottom 60. With dx2 at 0 in column 0 the rectangle has no width.
  xlsSheetObj* over = object(1, 0, 3, 0);
  over->anchor.dy2 = 256;
  ExpectRect(AnchorRect(sheet, over), 0, 20, 0, 60, "hidden row inside");

  ExpectRect(AnchorRect(nullptr, over), 0, 0, 0, 0, "no sheet");
  ExpectRect(AnchorRect(sheet, nullptr), 0, 0, 0, 0, "no object");
}

TEST_F(ObjectAnchor, OneCellAnchorsKeepTheirSize) {
  xlsSheetObj* o = object(2, 1, 0, 0);
  // With kind 1 the end corner (0, 0) is ignored and the extent gives the size: 1440 / 15 = 96 and
  // 720 / 15 = 48 pixels.
  o->anchorKind = 1;
  o->extWidth = 1440;
  o->extHeight = 720;
  ExpectRect(AnchorRect(sheet, o), 72, 40, 72 + 96, 40 + 48, "own size");
  int32_t lastRow = -1, lastCol = -1;
  GetObjectCoveredEnd(sheet, o, &lastRow, &lastCol);
  // 720 twips from row 2 end in row 4 (rows of 300); 1440 from column 1 in column 2.
  EXPECT_EQ(lastRow, 4);
  EXPECT_EQ(lastCol, 2);
  // With kind 2 the end corner decides again, although the extents are still set.
  o->anchorKind = 2;
  o->anchor.row2 = 7, o->anchor.col2 = 9;
  GetObjectCoveredEnd(sheet, o, &lastRow, &lastCol);
  EXPECT_EQ(lastRow, 7);
  EXPECT_EQ(lastCol, 9);
}

}  // namespace
