/*
 * Checks how a TileGrid cuts a page area into tiles, carries their images through changes of zoom
 * and tile size, gives images up and draws them. Most tests build a grid from a zoom, a tile size,
 * the page area and the visible rectangle, then colour each tile by its index so that a pixel
 * later tells which tile it came from. Tile rectangles count from the page's corner, not the
 * screen's, so a scrolled page has a negative area origin. The valid flag is followed apart from
 * the bitmap, because scaled or partly covered images are kept without being valid.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/painter/KrPainter.h"
#include "tests/common/KrTestHeap.h"
#include "tests/viewer/ViewerTilesTestUtil.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/cache/PageTile.h"
#include "viewer/screen/cache/SheetTile.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/ViewerGeometry.h"

namespace {

class TileGridTest : public KrTestHeap {
 protected:
  // Gives every tile an image filled with its own colour, valid.
  static void RenderAll(TileGrid& grid, uint32_t base = 0x000010) {
    // Tile i gets base x (i + 1), counted row by row, so the tests can work out the expected
    // colour from a position. A failed ASSERT leaves only this helper; the calling test runs on.
    for (int32_t i = 0; i < grid.tileCount(); ++i) {
      ViewTile* tile = grid.tileAt(i);
      ASSERT_NE(tile->createBitmap(KrRect(0, 0, tile->tileWidth(), tile->tileHeight())), nullptr);
      tile->bitmap->fill(base * static_cast<uint32_t>(i + 1), 255);
      // The flag is set by hand, standing in for a finished rendering.
      tile->valid = true;
    }
  }
  static int32_t CountWithImages(const TileGrid& grid) {
    int32_t n = 0;
    for (int32_t i = 0; i < grid.tileCount(); ++i) n += grid.tileAt(i)->bitmap != nullptr ? 1 : 0;
    return n;
  }
  static int64_t CoveredArea(const TileGrid& grid) {
    int64_t a = 0;
    for (int32_t i = 0; i < grid.tileCount(); ++i) {
      const ViewTile* t = grid.tileAt(i);
      a += int64_t{t->tileWidth()} * t->tileHeight();
    }
    return a;
  }
};

TEST_F(TileGridTest, LayoutAlignsTileEdgesOnTheVisibleRectangle) {
  struct Case {
    const char* name;
    KrRect area, visible;
    int32_t tw, th;
    int32_t columns, rows;
    KrRect firstTile;
  } cases[] = {
      {"narrower than a tile", {0, 0, 50, 300}, {0, 0, 100, 100}, 100, 100, 1, 3, {0, 0, 50, 100}},
      {"left edge on the visible edge",
       {0, 0, 500, 500},
       {0, 100, 100, 200},
       100,
       100,
       5,
       5,
       {0, 0, 100, 100}},
      {"visible holds the page",
       {10, 10, 260, 160},
       {0, 0, 800, 600},
       100,
       100,
       3,
       2,
       {0, 0, 100, 100}},
      {"scrolled into the page",
       {-130, -40, 370, 460},
       {0, 0, 100, 100},
       100,
       100,
       6,
       6,
       {0, 0, 30, 40}},
      {"zero tile size", {0, 0, 500, 500}, {0, 0, 100, 100}, 0, 100, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // In the scrolled case the screen's left edge falls on page x 130. Tile edges must meet it, so
    // the 500 pixels split into 30, 100, 100, 100, 100 and 70: six columns. Vertically 40, four
    // times 100 and 60 give six rows.
    TileGrid grid(10000, c.tw, c.th, c.area, c.visible);
    EXPECT_EQ(grid.columns, c.columns) << c.name;
    EXPECT_EQ(grid.rows, c.rows) << c.name;
    ASSERT_EQ(grid.tileCount(), c.columns * c.rows) << c.name;
    // A tile size of 0 gives a grid without tiles, so there is no first or last tile to look at.
    if (grid.tileCount() == 0) continue;
    EXPECT_EQ(grid.tileAt(0)->rect, c.firstTile) << c.name;
    // The tiles cover the area exactly, row by row.
    EXPECT_EQ(CoveredArea(grid), int64_t{grid.areaWidth} * grid.areaHeight) << c.name;
    const ViewTile* last = grid.tileAt(grid.tileCount() - 1);
    EXPECT_EQ(last->rect.right, grid.areaWidth) << c.name;
    EXPECT_EQ(last->rect.bottom, grid.areaHeight) << c.name;
  }
  // The second column of the scrolled case starts where the screen starts.
  TileGrid grid(10000, 100, 100, KrRect(-130, -40, 370, 460), KrRect(0, 0, 100, 100));
  EXPECT_EQ(grid.tileAt(1, 1)->rect, KrRect(30, 40, 130, 140));
}

TEST_F(TileGridTest, GridsAtSeveralZoomsAndSizes) {
  // A 600 x 800 pixel page at 100 % shown at 50 %, 100 %, 250 % and 800 %.
  for (int32_t zoom : {5000, 10000, 25000, 80000}) {
    const int32_t w = 600 * zoom / 10000, h = 800 * zoom / 10000;
    for (KrRect screen : {KrRect(0, 0, 10, 10), KrRect(0, 0, 480, 800), KrRect(0, 0, 4096, 4096)}) {
      const int32_t tw = screen.right, th = screen.bottom;
      // The page starts a third of its size left of and above the screen. The far edges are
      // written as w - w / 3 and h - h / 3 so that the size stays exact when the third is rounded:
      // a height of 400 runs from -133 to 267.
      TileGrid grid(zoom, tw, th, KrRect(-w / 3, -h / 3, w - w / 3, h - h / 3), screen);
      ASSERT_GT(grid.tileCount(), 0) << zoom;
      EXPECT_EQ(CoveredArea(grid), int64_t{w} * h) << zoom;
      for (int32_t i = 0; i < grid.tileCount(); ++i) {
        const ViewTile* t = grid.tileAt(i);
        ASSERT_LE(t->tileWidth(), tw);
        ASSERT_LE(t->tileHeight(), th);
      }
    }
  }
  // Too many tiles is refused, not a heap exhausted with tile records.
  TileGrid huge(80000, 1, 1, KrRect(0, 0, 40000, 40000), KrRect(0, 0, 10, 10));
  EXPECT_EQ(huge.tileCount(), 0);
}

TEST_F(TileGridTest, TileRangeAndRelease) {
  TileGrid grid(10000, 100, 100, KrRect(0, 0, 400, 300), KrRect(0, 0, 800, 600));
  // The answer holds column and row numbers, and its right and bottom are inclusive: x 150 to 250
  // touches columns 1 and 2, y 50 to 120 touches rows 0 and 1.
  EXPECT_EQ(grid.tileRange(KrRect(150, 50, 250, 120)), KrRect(1, 0, 2, 1));
  EXPECT_EQ(grid.tileRange(KrRect(1000, 1000, 1100, 1100)), KrRect(0, 0, 0, 0));
  EXPECT_EQ(grid.tileRange(KrRect(100, 100, 100, 200)), KrRect(0, 0, 0, 0));  // empty

  RenderAll(grid);
  // 4 columns x 3 rows make 12 tiles of equal size. With true, only the valid ones are added up.
  EXPECT_EQ(grid.bitmapBytes(false), int64_t{12} * ViewerDibByteSize(grid.tileAt(0)->bitmap));
  grid.tileAt(5)->valid = false;
  EXPECT_EQ(grid.bitmapBytes(true), int64_t{11} * ViewerDibByteSize(grid.tileAt(0)->bitmap));

  // The page at (-100, 0) on a 200 x 300 screen: columns 1 and 2 are seen.
  grid.releaseUnfinishedOutsideScreen(KrRect(-100, 0, 300, 300), KrRect(0, 0, 200, 300));
  // Tile 5 is still marked as not valid, but it lies in column 1, row 1, which is on the screen,
  // so it keeps its image too.
  EXPECT_EQ(CountWithImages(grid), 12);  // all finished: kept
  grid.tileAt(0)->valid = false;
  grid.releaseUnfinishedOutsideScreen(KrRect(-100, 0, 300, 300), KrRect(0, 0, 200, 300));
  EXPECT_EQ(grid.tileAt(0)->bitmap, nullptr);
  EXPECT_EQ(CountWithImages(grid), 11);
  grid.releaseTilesOutsideScreen(KrRect(-100, 0, 300, 300), KrRect(0, 0, 200, 300));
  // This call drops finished tiles as well. Columns 0 and 3 only touch the screen's edges at 0 and
  // 200 and do not count as seen, which leaves 2 columns x 3 rows.
  EXPECT_EQ(CountWithImages(grid), 6);
  EXPECT_NE(grid.tileAt(1, 0)->bitmap, nullptr);
  EXPECT_EQ(grid.tileAt(3, 0)->bitmap, nullptr);
  // Off screen: the partial release keeps nothing, finished or not.
  grid.releaseTilesOutsideScreen(KrRect(1000, 0, 1400, 300), KrRect(0, 0, 200, 300));
  // With the page wholly off the screen the two calls differ: this one leaves the six images
  // alone, the next one clears them all, even though some are finished.
  EXPECT_EQ(CountWithImages(grid), 6);
  grid.releaseUnfinishedOutsideScreen(KrRect(1000, 0, 1400, 300), KrRect(0, 0, 200, 300));
  EXPECT_EQ(CountWithImages(grid), 0);
}

TEST_F(TileGridTest, RelayoutKeepsOrScalesTheOldPixels) {
  TileGrid grid(10000, 100, 100, KrRect(0, 0, 200, 200), KrRect(0, 0, 800, 600));
  // The multiples are 0xF8, 0x1F0, 0x2E8 and 0x3E0. Their low bytes fall by 8 each time, a step
  // that still shows with five bits for the channel.
  RenderAll(grid, 0x0000F8);  // shades of red
  ViewTile* first = grid.tileAt(0);
  KrDib* image = first->bitmap;
  // Unchanged parameters: the same tiles and images.
  ASSERT_TRUE(grid.relayout(nullptr, nullptr, 10000, 0, 100, 100, KrRect(0, 0, 200, 200),
                            KrRect(0, 0, 800, 600), false));
  EXPECT_EQ(grid.tileAt(0), first);
  EXPECT_EQ(grid.tileAt(0)->bitmap, image);

  // Same zoom, smaller tiles: unscaled copies, valid where one old tile
  // covers a new one.
  ASSERT_TRUE(grid.relayout(nullptr, nullptr, 10000, 0, 50, 50, KrRect(0, 0, 200, 200),
                            KrRect(0, 0, 800, 600), false));
  ASSERT_EQ(grid.tileCount(), 16);
  for (int32_t i = 0; i < 16; ++i) {
    ASSERT_NE(grid.tileAt(i)->bitmap, nullptr) << i;
    EXPECT_TRUE(grid.tileAt(i)->valid) << i;
  }
  // Pixel (49, 49) of tile (3, 3) is page pixel (199, 199), in the old tile with index 3.
  EXPECT_EQ(PixelAt(grid.tileAt(3, 3)->bitmap, 49, 49), Rgb(0x0000F8 * 4));
  // The column comes first: column 1, row 2 starts at page pixel (50, 100), in the old tile with
  // index 2. With the arguments swapped it would be index 1.
  EXPECT_EQ(PixelAt(grid.tileAt(1, 2)->bitmap, 0, 0), Rgb(0x0000F8 * 3));
  // Back to one tile of the whole page: four partial copies, not valid.
  ASSERT_TRUE(grid.relayout(nullptr, nullptr, 10000, 0, 200, 200, KrRect(0, 0, 200, 200),
                            KrRect(0, 0, 800, 600), false));
  ASSERT_EQ(grid.tileCount(), 1);
  EXPECT_FALSE(grid.tileAt(0)->valid);
  EXPECT_EQ(PixelAt(grid.tileAt(0)->bitmap, 150, 150), Rgb(0x0000F8 * 4));

  // Zoom doubled: the old pixels scaled into the new tiles, not valid.
  ASSERT_TRUE(grid.relayout(nullptr, nullptr, 20000, 0, 200, 200, KrRect(0, 0, 400, 400),
                            KrRect(0, 0, 800, 600), false));
  ASSERT_EQ(grid.tileCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_NE(grid.tileAt(i)->bitmap, nullptr) << i;
    EXPECT_FALSE(grid.tileAt(i)->valid) << i;
  }
  EXPECT_EQ(PixelAt(grid.tileAt(1, 1)->bitmap, 199, 199), Rgb(0x0000F8 * 4));
  // Pixel (10, 10) of column 0, row 1 is page pixel (10, 210). Halved for the old zoom that is (5,
  // 105), again the old tile with index 2.
  EXPECT_EQ(PixelAt(grid.tileAt(0, 1)->bitmap, 10, 10), Rgb(0x0000F8 * 3));
}

TEST_F(TileGridTest, RescaleStopsWhenTheHeapIsShort) {
  // A document that handles its own failures: exhausted allocations answer null.
  KrDocView document;
  document.m_bNoTerminate = 1;
  context()->m_pDocument = &document;
  // 100 x 100 tiles need 20,000-byte images: large blocks within the budget.
  TileGrid grid(10000, 100, 100, KrRect(0, 0, 200, 200), KrRect(0, 0, 800, 600));
  RenderAll(grid);
  // Set after RenderAll, so the old images exist and only the new, scaled ones run short.
  heap()->limit = static_cast<int32_t>(heap()->inUse);  // no room to grow
  grid.relayout(nullptr, nullptr, 20000, 0, 100, 100, KrRect(0, 0, 400, 400),
                KrRect(0, 0, 800, 600), false);
  // The new grid has 16 tiles and at least one must be without an image. Whatever was scaled in
  // time is not valid either.
  EXPECT_LT(CountWithImages(grid), grid.tileCount());
  for (int32_t i = 0; i < grid.tileCount(); ++i) EXPECT_FALSE(grid.tileAt(i)->valid);
  heap()->limit = 64 << 20;
  // Still usable: the grid lays out and a tile gets an image again.
  ASSERT_TRUE(grid.layout(20000, 100, 100, KrRect(0, 0, 400, 400), KrRect(0, 0, 800, 600)));
  ViewTile* t = grid.tileAt(15);
  EXPECT_NE(t->createBitmap(t->rect), nullptr);
  // The document is a local of this test, so the context must not keep pointing to it.
  context()->m_pDocument = nullptr;
}

TEST_F(TileGridTest, DrawIntoPlacesTilesAndFillsGaps) {
  TileGrid grid(10000, 30, 20, KrRect(0, 0, 60, 40), KrRect(0, 0, 100, 80));
  RenderAll(grid, 0x100000);
  grid.tileAt(3)->reset();  // bottom-right tile not rendered
  for (int32_t angle : {0, 90, 180, 270}) {
    const bool turned = angle == 90 || angle == 270;
    // A quarter turn swaps the sides of the image, while the page and screen rectangles given to
    // drawInto stay unturned.
    auto screen = MakeImage(turned ? 80 : 100, turned ? 100 : 80, 0x123456);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(screen.get()));
    const KrRect page(10, 20, 70, 60);
    grid.drawInto(&painter, page, KrRect(0, 0, 100, 80), angle);
    // Page-oriented screen point (x, y) on the turned image.
    auto at = [&](int32_t x, int32_t y) {
      // A rectangle of one pixel is turned, not a bare point: its left and top then name the right
      // pixel after any of the four turns.
      const KrRect p = ViewerTurnRect(KrRect(x, y, x + 1, y + 1), angle, 100, 80);
      return PixelAt(screen.get(), p.left, p.top);
    };
    // The page starts at (10, 20) and tiles are 30 x 20. Point (45, 25) is 35 pixels in, so column
    // 1; point (15, 45) is 25 down, so row 1.
    EXPECT_EQ(at(10, 20), Rgb(0x100000 * 1)) << angle;
    EXPECT_EQ(at(45, 25), Rgb(0x100000 * 2)) << angle;
    EXPECT_EQ(at(15, 45), Rgb(0x100000 * 3)) << angle;
    EXPECT_EQ(at(69, 59), Rgb(0xFFFFFF)) << angle;  // the missing tile: background
    EXPECT_EQ(at(9, 20), Rgb(0x123456)) << angle;   // outside the page: untouched
  }
}

TEST_F(TileGridTest, TurningKeepsPixelsAndValidity) {
  TileGrid grid(10000, 4, 3, KrRect(0, 0, 4, 3), KrRect(0, 0, 4, 3));
  ViewTile* t = grid.tileAt(0);
  ASSERT_NE(t->createBitmap(t->rect), nullptr);
  // Each pixel gets its own value from 0 to 11, so a mirrored or shifted turn cannot pass.
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) SetPixel(t->bitmap, x, y, static_cast<uint16_t>(y * 4 + x));
  t->valid = true;
  ASSERT_TRUE(t->setAngle(90));
  int32_t w = 0, h = 0;
  t->bitmap->size(&w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 4);
  EXPECT_TRUE(t->valid);
  // The angle is absolute, not added to the last one, so 0 has to undo the 90 degrees.
  ASSERT_TRUE(t->setAngle(0));  // by 270 back
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(t->bitmap, x, y), y * 4 + x);
  t->reset();
  EXPECT_FALSE(t->valid);
  EXPECT_EQ(t->angle, 0);
}

TEST_F(TileGridTest, OwnershipMovesBetweenGrids) {
  auto image = MakeImage(30, 20, 0x00FF00);
  // The unique_ptr lets go of the image and the grid takes it over.
  TileGrid single(image.release(), 7500, true);
  ASSERT_EQ(single.tileCount(), 1);
  EXPECT_EQ(single.areaWidth, 30);
  EXPECT_TRUE(single.tileAt(0)->valid);

  TileGrid other;
  other.takeFrom(single);
  EXPECT_EQ(single.tileCount(), 0);
  EXPECT_EQ(single.zoom, 0);
  EXPECT_EQ(other.zoom, 7500);
  ASSERT_EQ(other.tileCount(), 1);
  // Constructing from another grid also moves the tiles, but unlike takeFrom it leaves the
  // source's zoom as it was.
  TileGrid moved(other);
  EXPECT_EQ(other.tileCount(), 0);
  EXPECT_EQ(other.zoom, 7500);  // fields kept
  EXPECT_EQ(moved.tileCount(), 1);

  // Keeps the measures without the tiles; the caller owns the result.
  TileGrid* empty = moved.cloneEmpty();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->areaHeight, 20);
  EXPECT_EQ(empty->tileCount(), 0);
  delete empty;

  auto* tile = static_cast<PageTile*>(moved.tileAt(0));
  PageTile* copy = tile->clone();
  ASSERT_NE(copy, nullptr);
  // The copy has a bitmap of its own and starts as not valid, although its source is valid.
  EXPECT_FALSE(copy->valid);
  EXPECT_NE(copy->bitmap, tile->bitmap);
  delete copy;

  KrDocView view;
  tile->applyTarget(&view);
  EXPECT_EQ(view.m_rcMark, KrRect(0, 0, 30, 20));
  EXPECT_EQ(view.m_nScrollX, 0);
}

TEST_F(TileGridTest, SheetTilesCarryTheirAnchorIntoTheView) {
  TileGrid grid;
  ASSERT_TRUE(grid.relayout(nullptr, nullptr, 10000, 0, 50, 50, KrRect(0, 0, 100, 100),
                            KrRect(0, 0, 100, 100), true));
  // The last argument of relayout chose sheet tiles; the cast gives null if the grid had made
  // another kind.
  auto* tile = dynamic_cast<SheetTile*>(grid.tileAt(1, 1));
  ASSERT_NE(tile, nullptr);
  tile->anchorIndex = KrPoint(3, 7);
  tile->anchorOffset = KrPoint(1440, 720);
  KrDocView view;
  view.m_nResX = view.m_nResY = 96;
  view.m_nZoom = 10000;
  view.m_wFlags = 2;  // laid-out pages: logical offsets
  tile->applyTarget(&view);
  EXPECT_EQ(view.nSheetOriginX, 3);
  EXPECT_EQ(view.nSheetOriginY, 7);
  EXPECT_EQ(view.m_nSheetOriginPxX, 1440);
  // Column 1 of 50 pixel tiles starts at 50, and that left edge becomes the scroll position.
  EXPECT_EQ(view.m_nScrollX, 50);
  KrSetFileFormat(10);
  view.m_wFlags = 0;  // the sheet painter: pixels
  tile->applyTarget(&view);
  // 1440 twips at 96 dpi are 96 pixels and 720 are 48. With the flag set above, the offset was
  // passed on unchanged.
  EXPECT_EQ(view.m_nSheetOriginPxX, 96);
  EXPECT_EQ(view.m_nSheetOriginPxY, 48);
}

}  // namespace
