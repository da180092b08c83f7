#include <gtest/gtest.h>

#include "graphics/painter/KrPainter.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRunList.h"
#include "tests/common/KrTestHeap.h"
#include "tests/viewer/ViewerTilesTestUtil.h"
#include "viewer/state/KrDocView.h"
#include "kwp/records/KrDrawRecords.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/ViewerPageFrame.h"

namespace {

class PageFrameTest : public KrTestHeap {};

// First x of a row (from `from`) holding the colour; -1 when none.
int32_t FirstX(const KrDib* image, int32_t y, uint16_t color, int32_t from = 0) {
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  for (int32_t x = from; x < w; ++x)
    if (PixelAt(image, x, y) == color) return x;
  return -1;
}

TEST_F(PageFrameTest, MarginsAroundACentredPage) {
  // A 600-pixel page centred on an 800-pixel screen, edge width 6.
  struct Case {
    int32_t position;
    int32_t rightMarginStart;
  } cases[] = {{0, 700}, {1, 700}, {2, 706}, {3, 706}};
  for (const Case& c : cases) {
    auto image = MakeImage(800, 10, 0xFFFFFF);
    KrDocView view;
    view.m_nScrollX = -100;
    ViewerPageFrameStyle style;
    style.edgeWidth = 6;
    style.edgePosition = c.position;
    ViewerFillMarginsWith(&view, image.get(), 800, 10, 0x0000FF, style);
    EXPECT_EQ(PixelAt(image.get(), 99, 5), Rgb(0x0000FF)) << c.position;
    EXPECT_EQ(PixelAt(image.get(), 100, 5), Rgb(0xFFFFFF)) << c.position;
    EXPECT_EQ(FirstX(image.get(), 5, Rgb(0x0000FF), 100), c.rightMarginStart) << c.position;
    EXPECT_EQ(PixelAt(image.get(), 799, 9), Rgb(0x0000FF)) << c.position;
  }
  // Nothing without an image or with a non-positive size.
  KrDocView view;
  ViewerFillMargins(&view, nullptr, 800, 10, 0);
  auto image = MakeImage(8, 8, 0xFFFFFF);
  view.m_nScrollX = -2;
  ViewerFillMargins(&view, image.get(), 0, 8, 0);
  EXPECT_EQ(PixelAt(image.get(), 0, 0), Rgb(0xFFFFFF));
}

TEST_F(PageFrameTest, UnsetColoursDrawTheDefaultEdge) {
  const ViewerPageFrameStyle style =
      ViewerMakePageFrameStyle(4, 0, 0, 0xF0000000u, 0x10000000u, 0xFFFFFFFFu);
  EXPECT_EQ(style.bgColor, 0xDCDCDCu);
  EXPECT_EQ(style.edgeColor, 0x787878u);
  EXPECT_EQ(style.outlineColor, 0xBEBEBEu);
  auto image = MakeImage(100, 100, 0xFFFFFF);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(image.get()));
  // A 60 x 60 page at (20, 20): the edge falls to the right and below.
  ViewerDrawPageEdgeWith(&painter, 100, 100, 60, 60, 20, 20, style);
  EXPECT_EQ(PixelAt(image.get(), 81, 21), Rgb(0xDCDCDC));  // corner
  EXPECT_EQ(PixelAt(image.get(), 81, 50), Rgb(0x787878));  // right strip
  EXPECT_EQ(PixelAt(image.get(), 50, 81), Rgb(0x787878));  // bottom strip
  EXPECT_EQ(PixelAt(image.get(), 50, 50), Rgb(0xFFFFFF));  // the page itself
  EXPECT_EQ(PixelAt(image.get(), 10, 50), Rgb(0xFFFFFF));  // nothing on the left

  ViewerPageFrameStyle outlined = style;
  outlined.edgeWidth = 0;
  outlined.outline = true;
  auto second = MakeImage(100, 100, 0xFFFFFF);
  ASSERT_TRUE(painter.begin(second.get()));
  ViewerDrawPageEdgeWith(&painter, 100, 100, 60, 60, 20, 20, outlined);
  EXPECT_EQ(PixelAt(second.get(), 19, 50), Rgb(0xBEBEBE));
  EXPECT_EQ(PixelAt(second.get(), 80, 50), Rgb(0xBEBEBE));
  EXPECT_EQ(PixelAt(second.get(), 50, 19), Rgb(0xBEBEBE));
  EXPECT_EQ(PixelAt(second.get(), 20, 20), Rgb(0xFFFFFF));
}

TEST_F(PageFrameTest, ObjectVisibility) {
  KrDocView view;
  const KrRect clip(0, 0, 1000, 1000);
  KrRunList text;
  text.x = 1200;  // left edge past the clip's right edge
  text.y = 500;
  text.w = 0;  // zero width would need measuring; it is not reached
  text.h = 200;
  EXPECT_EQ(ViewerIsObjectVisible(&view, 55, &text, nullptr, clip), 0);
  text.x = 100;
  text.w = 300;
  EXPECT_EQ(ViewerIsObjectVisible(&view, 55, &text, nullptr, clip), 1);

  // A wide box turned by 90 degrees about its centre reaches up into a band
  // at the top that its unturned box stays below.
  KrRunList turned;
  turned.x = -400;
  turned.y = 600;
  turned.w = 1000;
  turned.h = 100;
  EXPECT_EQ(ViewerIsObjectVisible(&view, 55, &turned, nullptr, KrRect(0, 0, 1000, 200)), 0);
  turned.angle = 90;
  KrRect turnedBox;
  EXPECT_EQ(ViewerIsObjectVisible(&view, 55, &turned, &turnedBox, KrRect(0, 0, 1000, 200)), 1);
  EXPECT_LT(turnedBox.right, 200);                   // its turned box is narrow ...
  EXPECT_GT(turnedBox.bottom - turnedBox.top, 900);  // ... and tall

  KrBasicShape line;
  line.shapeKind = KrBasicShape::kLine;
  line.x = 1500;  // from bottom-right ...
  line.y = 1500;
  line.w = 900;  // ... to top-left (the second point)
  line.h = 900;
  KrRect box;
  EXPECT_EQ(ViewerIsObjectVisible(&view, 57, &line, &box, clip), 1);
  EXPECT_EQ(box, KrRect(900, 900, 1500, 1500));
  line.w = line.h = 1100;
  EXPECT_EQ(ViewerIsObjectVisible(&view, 57, &line, nullptr, clip), 0);

  KrBasicShape table;
  table.x = 10;
  table.y = -500;
  table.w = 100;
  table.h = 400;  // ends above the clip
  EXPECT_EQ(ViewerIsObjectVisible(&view, 94, &table, nullptr, clip), 0);
  table.h = 600;
  EXPECT_EQ(ViewerIsObjectVisible(&view, 94, &table, nullptr, clip), 1);
  view.m_wFlags = 2;  // alternate display mode: tables are not shown
  EXPECT_EQ(ViewerIsObjectVisible(&view, 94, &table, nullptr, clip), 0);
}

TEST_F(PageFrameTest, ObjectListRegistry) {
  KrDocView view;
  KrObjectList lists[257];
  for (int32_t i = 0; i < 257; ++i) lists[i].listId = 1000 + i;
  for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(ViewerAddObjectList(&view, &lists[i]), 1) << i;
  EXPECT_EQ(ViewerAddObjectList(&view, &lists[256]), 0);  // the 257th
  EXPECT_EQ(view.m_nObjCount, 256);
  EXPECT_EQ(ViewerFindObjectList(&view, 1010), &lists[10]);
  EXPECT_EQ(ViewerFindObjectList(&view, 1256), nullptr);
  ViewerFreeObjectLists(&view);
  KrObjectList again;
  again.listId = 7;
  KrObjectList same;
  same.listId = 7;
  EXPECT_EQ(ViewerAddObjectList(&view, &again), 1);
  EXPECT_EQ(ViewerAddObjectList(&view, &same), 0);  // identifier taken
  EXPECT_EQ(view.m_nObjCount, 1);
  ViewerFreeObjectLists(&view);
}

TEST_F(PageFrameTest, PaintRectsInDocumentUnits) {
  KrDocView view;
  view.m_nResX = view.m_nResY = 96;
  view.m_nZoom = 10000;
  view.m_nScrollX = 96;
  ViewerSetUpdateRect(&view, KrRect(0, 0, 96, 48));
  KrRect a, b;
  ViewerGetPaintRects(&view, &a, &b);
  EXPECT_EQ(a, KrRect(1440, 0, 2880, 720));
  EXPECT_EQ(b, a);
  KrPainter painter;
  view.m_pPainter = &painter;
  painter.m_clip = KrRect(0, 0, 192, 96);
  ViewerGetPaintRects(&view, &a, &b);
  EXPECT_EQ(a, KrRect(1440, 0, 4320, 1440));
}

TEST_F(PageFrameTest, PrerenderRectContainsTheScreenAndStaysOnThePage) {
  context()->m_nCurScreenWidth = 100;
  context()->m_nCurScreenHeight = 200;
  KrDocView view;
  view.m_nResX = view.m_nResY = 1440;  // one twip a pixel at 100 %
  view.m_nZoom = 10000;
  view.m_nPageW = 1000;
  view.m_nPageH = 2000;
  view.m_nScrollX = 400;
  view.m_nScrollY = 0;  // at the page's top edge
  KrRect r = ViewerGetPrerenderRect(&view, 0);
  EXPECT_LE(r.left, 0);
  EXPECT_GE(r.right, 100);
  EXPECT_LE(r.top, 0);
  EXPECT_GE(r.bottom, 200);
  EXPECT_GE(r.top, 0);  // not above the page
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 600);
  // A page narrower than three screens: the cut width goes into the height.
  view.m_nPageW = 200;
  view.m_nScrollX = 0;
  r = ViewerGetPrerenderRect(&view, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 200);
  EXPECT_GT(r.bottom - r.top, 600);
  // No page: the screen grown by its size on every side.
  view.m_nPageW = 0;
  EXPECT_EQ(ViewerGetPrerenderRect(&view, 0), KrRect(-100, -200, 200, 400));
  // Largest zoom: no overflow.
  view.m_nPageW = 1 << 30;
  view.m_nPageH = 1 << 30;
  view.m_nZoom = 400000;
  r = ViewerGetPrerenderRect(&view, 0);
  EXPECT_LE(r.left, 0);
  EXPECT_GE(r.right, 100);
}

TEST_F(PageFrameTest, ViewKindQueriesAndScreenRotation) {
  KrDocView view;
  EXPECT_EQ(ViewerIsPlainPageView(&view), 1);
  view.m_nViewKind = 3;
  EXPECT_EQ(ViewerIsPlainPageView(&view), 0);
  view.m_nViewKind = 0;
  view.m_nOverlay = 0x0100;
  EXPECT_EQ(ViewerIsPlainPageView(&view), 0);
  view.m_nOverlay = 0;
  KrSetFileFormat(19);  // a sheet the sheet painter draws
  EXPECT_EQ(ViewerIsPlainPageView(&view), 0);
  struct Ink {
    int32_t format, expected;
  } inks[] = {{0, 1}, {3, 1}, {4, 1}, {10, 0}, {12, 0}, {15, 1}, {19, 0}, {20, 1}};
  for (const Ink& c : inks) {
    EXPECT_EQ(ViewerHasInkLayer(c.format), c.expected) << c.format;
  }

  auto image = MakeImage(4, 2, 0);
  SetPixel(image.get(), 0, 0, 77);
  EXPECT_EQ(ViewerRotateScreenImage(&view, image.get()), 0);  // rotation 0
  view.m_nRotation = 90;
  KrPainter painter;
  view.m_pPainter = &painter;
  EXPECT_EQ(ViewerRotateScreenImage(&view, image.get()), 1);
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(PixelAt(image.get(), 1, 0), 77);
  EXPECT_EQ(painter.m_pTarget, image.get());
}

}  // namespace
