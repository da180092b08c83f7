// The floating image of a drag: pictures drawn turned into 16-bit surfaces
// and the square every turn stays in, and the descriptor that saves the
// page, draws the picture moved, scaled, turned or half-transparent and
// restores what the picture uncovers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/KrTestHeap.h"
#include "image/DibDrawRotated.h"
#include "image/ImageDesc.h"
#include "image/KrDibSplit.h"
#include "tests/image/KrDibTestImages.h"

namespace {

using DibPtr = std::unique_ptr<KrBitmapInfoHeader, DibDeleter>;

class ImageDescTest : public KrTestHeap {
 protected:
  void TearDown() override {
    KrDibSetSplitPolicy(KrDibSplitPolicy::kByThreadUse);
    KrTestHeap::TearDown();
  }
};

uint16_t pagePixel(int x, int y) { return static_cast<uint16_t>(0x8000 | ((x * 31 + y * 17) & 0x7FFF)); }
uint16_t picturePixel(int x, int y) { return static_cast<uint16_t>((x * 7 + y * 3) & 0x7FFF); }

KrBitmapInfoHeader* makePage(int w = 200, int h = 150) { return Make16(w, h, pagePixel); }

// A picture of its own (the descriptor owns it) with an optional mask.
KrDib* makePicture(int w, int h, bool withMask = false, uint8_t maskValue = 255) {
  KrDib* image = new KrDib();
  image->attach(Make16(w, h, picturePixel), 0);
  if (withMask) image->setMaskDib(MakePlane(w, h, [&](int, int) { return maskValue; }));
  return image;
}

// Pixels of `target` that differ from the page outside [l, r) x [t, b).
int changedOutside(KrBitmapInfoHeader* target, int l, int t, int r, int b) {
  int n = 0;
  for (int y = 0; y < target->biHeight; ++y) {
    for (int x = 0; x < target->biWidth; ++x) {
      const bool in = x >= l && x < r && y >= t && y < b;
      if (!in && Px16(target, x, y) != pagePixel(x, y)) ++n;
    }
  }
  return n;
}

bool equalsPage(KrBitmapInfoHeader* target) { return changedOutside(target, 0, 0, 0, 0) == 0; }

uint16_t mix(uint16_t a, uint16_t b) {
  return static_cast<uint16_t>(((a & 0xF7DE) >> 1) + ((b & 0xF7DE) >> 1));
}

TEST_F(ImageDescTest, TurningSquaresAreSixtyFourBit) {
  struct Case {
    int32_t x, y, w, h;
    KrRect out;
  };
  const Case cases[] = {
      {10, 20, 30, 40, {0, 15, 50, 65}},
      {0, 0, 1, 1, {0, 0, 1, 1}},
      // 2 x 46341^2 passes 31 bits.
      {0, 0, 46341, 46341, {-9598, -9598, 55938, 55938}},
      {0, 0, INT32_MAX, INT32_MAX, {-444758426, -444758426, INT32_MAX, INT32_MAX}},
  };
  for (const Case& c : cases) {
    KrRect r;
    RotatedBoundsSquare(&r, c.x, c.y, c.w, c.h);
    EXPECT_EQ(r, c.out) << c.w;
  }
}

TEST_F(ImageDescTest, TurnedDrawsLandAroundTheirCentre) {
  DibPtr target(Make16(100, 80, [](int, int) { return 0; }));
  DibPtr source(Make16(30, 10, [](int x, int y) { return 1 + x + 30 * y; }));
  // Angle 0: a copy with its top-left at (centre - size / 2).
  DibDrawRotated(target.get(), 50, 40, source.get(), 0, nullptr, 0);
  EXPECT_EQ(Px16(target.get(), 35, 35), 1);
  EXPECT_EQ(Px16(target.get(), 64, 44), 300);
  EXPECT_EQ(Px16(target.get(), 65, 44), 0);
  // Angle 90: the box is 10 wide and 30 high, around the same centre.
  DibPtr turned(Make16(100, 80, [](int, int) { return 0; }));
  DibDrawRotated(turned.get(), 50, 40, source.get(), 90, nullptr, 0);
  int l = 100, r = -1, t = 80, b = -1;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (Px16(turned.get(), x, y) == 0) continue;
      l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    }
  }
  // Sampling at truncated positions leaves the box's first column empty.
  EXPECT_GE(l, 45);
  EXPECT_LE(r, 54);
  EXPECT_GE(r - l + 1, 9);
  EXPECT_EQ(t, 25);
  EXPECT_EQ(b, 54);
  // A mask byte 0 keeps the target; half-blending ignores the mask.
  DibPtr plain(Make16(100, 80, [](int, int) { return 0x1234; }));
  DibPtr clear(MakePlane(30, 10, [](int, int) { return 0; }));
  DibDrawRotated(plain.get(), 50, 40, source.get(), 30, clear.get(), 0);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) ASSERT_EQ(Px16(plain.get(), x, y), 0x1234);
  }
  DibDrawRotated(plain.get(), 50, 40, source.get(), 0, clear.get(), 1);
  EXPECT_EQ(Px16(plain.get(), 35, 35), mix(0x1234, 1));
  // Boxes partly or wholly off the target; pictures that are not 16-bit.
  DibDrawRotated(plain.get(), -5, -3, source.get(), 45, nullptr, 0);
  DibDrawRotated(plain.get(), 5000, 5000, source.get(), 45, nullptr, 0);
  DibDrawRotated(plain.get(), INT32_MAX, INT32_MIN, source.get(), 271, nullptr, 0);
  DibPtr grey(MakeGrey8(30, 10, [](int, int) { return 7; }));
  DibPtr before(Make16(100, 80, [](int, int) { return 0x1234; }));
  DibDrawRotated(before.get(), 50, 40, grey.get(), 0, nullptr, 0);
  EXPECT_TRUE(SamePixels(before.get(), DibPtr(Make16(100, 80, [](int, int) { return 0x1234; })).get()));
}

// The restores of the table: the first restore after the set-up records the
// size; a move restores the strips it uncovered; a narrower picture its
// right strip.
TEST_F(ImageDescTest, RestoresPutBackWhatThePictureUncovers) {
  DibPtr page(makePage());
  ImageDesc d{};
  ASSERT_EQ(ImageRenderPrepare(&d, page.get(), makePicture(100, 50), 0, 0), 1);
  Px16(page.get(), 20, 20) = 1;  // not restored by a restore that only records
  ImageRestoreMoved(&d, 10, 10, 0, 0);
  EXPECT_EQ(d.m_nWidth, 100);
  EXPECT_EQ(d.m_nHeight, 50);
  EXPECT_EQ(Px16(page.get(), 20, 20), 1);
  ImageDrawCentered(&d, 10, 10, 0);
  EXPECT_EQ(Px16(page.get(), 20, 20), picturePixel(10, 10));
  // (10, 10) to (15, 8): (10, 10, 15, 60) and (10, 58, 110, 60) come back.
  ImageRestoreMoved(&d, 15, 8, 0, 0);
  EXPECT_EQ(Px16(page.get(), 14, 30), pagePixel(14, 30));
  EXPECT_EQ(Px16(page.get(), 50, 59), pagePixel(50, 59));
  EXPECT_EQ(Px16(page.get(), 50, 57), picturePixel(40, 47)) << "still covered";
  EXPECT_EQ(Px16(page.get(), 15, 30), picturePixel(5, 20));
  ImageDrawCentered(&d, 15, 8, 0);
  EXPECT_EQ(changedOutside(page.get(), 15, 8, 115, 58), 0);
  // 100 x 50 to 80 x 50 in place: the right strip (95..115) comes back.
  ImageDrawTransformed(&d, 15, 8, 100, 50, 0);
  ImageRestoreExposed(&d, 15, 8, 80, 50, 0, 0);
  EXPECT_EQ(Px16(page.get(), 100, 30), pagePixel(100, 30));
  EXPECT_EQ(Px16(page.get(), 90, 30), picturePixel(75, 22));
  ImageDrawTransformed(&d, 15, 8, 80, 50, 0);
  EXPECT_EQ(changedOutside(page.get(), 15, 8, 95, 58), 0);
  // Taken off: the page again.
  ImageDrawDibAt(&d, 0, 0, 0, 1);
  EXPECT_TRUE(equalsPage(page.get()));
  ImageDescFree(&d);
  EXPECT_EQ(d.m_pSaved, nullptr);
}

// A picture moved left or up through the exposed-strip restore, and taken
// off without the whole flag, leaves nothing behind.
TEST_F(ImageDescTest, MovesLeftAndUpLeaveNoGhosts) {
  DibPtr page(makePage());
  ImageDesc d{};
  ASSERT_EQ(ImageRenderPrepare(&d, page.get(), makePicture(60, 40), 0, 0), 1);
  const int32_t path[][2] = {{50, 50}, {45, 46}, {30, 40}, {31, 20}, {60, 70}};
  for (const auto& p : path) {
    ImageRestoreExposed(&d, p[0], p[1], 60, 40, 0, 0);
    ImageDrawTransformed(&d, p[0], p[1], 60, 40, 0);
    EXPECT_EQ(changedOutside(page.get(), p[0], p[1], p[0] + 60, p[1] + 40), 0) << p[0];
  }
  ImageDrawDibAt(&d, 0, 0, 0, 0);
  EXPECT_TRUE(equalsPage(page.get())) << "only the picture's place is put back, where it was";
  ImageDescFree(&d);
}

// Half-transparent pictures are the even mix of picture and page however
// often they are drawn over their last place.
TEST_F(ImageDescTest, HalfTransparentDragsDoNotAccumulate) {
  DibPtr page(makePage());
  ImageDesc d{};
  ASSERT_EQ(ImageRenderPrepare(&d, page.get(), makePicture(50, 30), 0, 1), 1);
  ImageRestoreMoved(&d, 20, 20, 0, 0);
  for (int step = 0; step < 4; ++step) {
    ImageRestoreMoved(&d, 20 + step, 20, 0, 0);
    ImageDrawCentered(&d, 20 + step, 20, 0);
  }
  EXPECT_EQ(Px16(page.get(), 40, 30), mix(pagePixel(40, 30), picturePixel(40 - 23, 10)));
  // Scaled in place, over what it drew last.
  for (int step = 0; step < 3; ++step) {
    ImageRestoreExposed(&d, 23, 20, 50, 30, 0, 0);
    ImageDrawTransformed(&d, 23, 20, 50, 30, 0);
  }
  EXPECT_EQ(Px16(page.get(), 40, 30), mix(pagePixel(40, 30), picturePixel(17, 10)));
  // Turned, with the full restore between draws.
  ImageRestoreMoved(&d, 23, 20, 1, 0);
  ImageDrawCentered(&d, 23, 20, 30);
  std::vector<uint16_t> once(DibPixels(page.get()), DibPixels(page.get()) + 200 * 150);
  ImageRestoreMoved(&d, 23, 20, 1, 0);
  ImageDrawCentered(&d, 23, 20, 30);
  EXPECT_EQ(std::vector<uint16_t>(DibPixels(page.get()), DibPixels(page.get()) + 200 * 150), once);
  ImageDescFree(&d);
}

TEST_F(ImageDescTest, TurnedPicturesStayInTheirSquare) {
  for (int32_t angle : {0, 30, 45, 90, 180, 271}) {
    SCOPED_TRACE(angle);
    DibPtr page(makePage());
    ImageDesc d{};
    ASSERT_EQ(ImageRenderPrepare(&d, page.get(), makePicture(70, 30, true, 255), 0, 0), 1);
    ImageRestoreMoved(&d, 60, 50, 1, 0);
    ImageDrawCentered(&d, 60, 50, angle);
    KrRect square;
    RotatedBoundsSquare(&square, 60, 50, 70, 30);
    EXPECT_EQ(changedOutside(page.get(), square.left, square.top, square.right, square.bottom), 0);
    EXPECT_FALSE(equalsPage(page.get()));
    // Scaled and turned through the work buffers, then taken off.
    ImageRestoreExposed(&d, 50, 40, 90, 40, 1, 0);
    ImageDrawTransformed(&d, 50, 40, 90, 40, angle);
    RotatedBoundsSquare(&square, 50, 40, 90, 40);
    EXPECT_EQ(changedOutside(page.get(), square.left, square.top, square.right, square.bottom), 0);
    ImageDrawDibAt(&d, 0, 0, 0, 0);
    EXPECT_TRUE(equalsPage(page.get()));
    ImageDescFree(&d);
  }
}

// Masked pictures composite through their mask (a mask all 255 is
// dropped); the scaled draw starts at the picture's part inside the target.
TEST_F(ImageDescTest, MasksAndPicturesCutAtTheEdge) {
  DibPtr page(makePage());
  ImageDesc d{};
  KrDib* opaque = makePicture(40, 20, true, 255);
  ASSERT_EQ(ImageRenderPrepare(&d, page.get(), opaque, 0, 0), 1);
  EXPECT_EQ(opaque->maskDib(), nullptr) << "an opaque mask is dropped";
  ASSERT_EQ(ImageDescSetImage(&d, makePicture(40, 20, true, 0)), 1);
  ASSERT_NE(d.m_pScaledMask, nullptr);
  KrDibSetSplitPolicy(KrDibSplitPolicy::kAlways);
  ImageRestoreMoved(&d, 10, 10, 0, 0);
  ImageDrawCentered(&d, 10, 10, 0);
  ImageDrawTransformed(&d, 10, 10, 80, 40, 0);
  EXPECT_TRUE(equalsPage(page.get())) << "a transparent mask shows the page";
  ImageDescSetImage(&d, makePicture(100, 50));
  EXPECT_EQ(d.m_pScaledMask, nullptr);
  ImageDrawTransformed(&d, -20, 10, 100, 50, 0);
  EXPECT_EQ(Px16(page.get(), 0, 10), picturePixel(20, 0)) << "from the 21st column";
  EXPECT_EQ(Px16(page.get(), 79, 59), picturePixel(99, 49));
  ImageDescFree(&d);
}

TEST_F(ImageDescTest, RegionsBorrowedPicturesAndFailures) {
  DibPtr page(makePage());
  ImageDesc d{};
  KrRect r(10, 10, 30, 20);
  ASSERT_EQ(ImageDescSaveRegion(&d, page.get(), &r), 1);
  EXPECT_EQ(r, KrRect(8, 8, 32, 22)) << "enlarged by 2";
  EXPECT_EQ(d.m_pSaved->biWidth, 24);
  Px16(page.get(), 9, 9) = 1;
  ImageDrawDibAt(&d, 0, 0, 0, 1);
  EXPECT_EQ(Px16(page.get(), 9, 9), 1) << "no image: nothing is drawn";
  KrRect off(500, 500, 510, 510);
  EXPECT_EQ(ImageDescSaveRegion(&d, page.get(), &off), 0);
  ImageDescFree(&d);
  Px16(page.get(), 9, 9) = pagePixel(9, 9);

  // A borrowed picture outlives the descriptor.
  std::unique_ptr<KrDib> mine(makePicture(20, 20));
  ASSERT_EQ(ImageRenderInit(&d, page.get(), mine.get(), 0, 0), 1);
  d.m_bImageBorrowed = 1;
  ImageDescFree(&d);
  EXPECT_NE(mine->dib(), nullptr);

  // Failures leave nothing ImageDescFree cannot release.
  EXPECT_EQ(ImageRenderInit(&d, nullptr, makePicture(4, 4), 0, 0), 0);
  ImageDescFree(&d);
  DibPtr grey(MakeGrey8(50, 50, [](int, int) { return 1; }));
  EXPECT_EQ(ImageRenderInit(&d, grey.get(), makePicture(4, 4), 0, 0), 0) << "not a 16-bit surface";
  ImageDescFree(&d);
  const KrRect away(1000, 1000, 1100, 1100);
  EXPECT_EQ(ImageRenderInitFromDib(&d, page.get(), makePicture(4, 4), &away, 0), 0);
  ImageDescFree(&d);
  EXPECT_EQ(ImageDescSetImage(&d, nullptr), 0);
  ImageDescFree(nullptr);
}

// Hostile sizes: a picture without pixels, zero and negative sizes, and a
// turned picture far larger than the surface draw nothing and allocate
// nothing large.
TEST_F(ImageDescTest, HostileSizesDrawNothing) {
  DibPtr page(makePage());
  ImageDesc d{};
  ASSERT_EQ(ImageRenderInit(&d, page.get(), new KrDib(), 0, 0), 1);
  ImageRestoreMoved(&d, 5, 5, 0, 0);
  ImageDrawCentered(&d, 5, 5, 30);
  ImageDrawDibAt(&d, 0, 0, 0, 0);
  EXPECT_EQ(ImageDescPrepareBuffers(&d, d.m_pImage), 0);
  ImageDescFree(&d);
  EXPECT_TRUE(equalsPage(page.get()));

  ASSERT_EQ(ImageRenderPrepare(&d, page.get(), makePicture(10, 10), 0, 0), 1);
  const int32_t held = d.m_nScaledSize;
  ImageDrawTransformed(&d, 5, 5, 0, 10, 0);
  ImageDrawTransformed(&d, 5, 5, -10, -10, 45);
  ImageDrawTransformed(&d, -30000, -30000, 60000, 60000, 45);
  ImageDrawTransformed(&d, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 30);
  ImageDrawTransformed(&d, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0);
  EXPECT_EQ(d.m_nScaledSize, held) << "refused before any allocation";
  ImageRestoreExposed(&d, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 1, 0);
  ImageRestoreMoved(&d, INT32_MAX, INT32_MIN, 0, 0);
  ImageDrawDibAt(&d, 0, 0, 0, 1);
  EXPECT_TRUE(equalsPage(page.get()));
  ImageDescFree(&d);
}

}  // namespace
