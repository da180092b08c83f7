/*
 * Checks the viewer's whole-number geometry and its operations on 16-bit images. Points and
 * rectangles are compared with values worked out by hand, images with a pixel-by-pixel reference
 * or with the source pixel that should have landed there. Turns are clockwise with y pointing
 * down, and a quarter turn swaps width and height, for rectangles and images alike. Rectangles
 * leave out their right and bottom edges, which the expected numbers depend on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/common/KrTestHeap.h"
#include "tests/viewer/ViewerTilesTestUtil.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/ViewerGeometry.h"

namespace {

// The offset from the centre is scaled and rounded before the centre is added. For (13, 7) about
// (10, 10) the offsets 3 and -3 become 1.5 and -1.5, then 2 and -2, giving (12, 8); rounding the
// final 8.5 instead would give 9. A result too large for 32 bits stops at INT32_MAX.
TEST(ViewerGeometry, ScalingRoundsHalfAwayFromZero) {
  struct Case {
    KrPoint centre, point;
    double fx, fy;
    KrPoint expected;
  } cases[] = {
      {{0, 0}, {3, 0}, 0.5, 0.5, {2, 0}},
      {{0, 0}, {-3, 0}, 0.5, 0.5, {-2, 0}},
      {{10, 10}, {13, 7}, 0.5, 0.5, {12, 8}},
      {{0, 0}, {5, 5}, 2.0, 3.0, {10, 15}},
      {{0, 0}, {2000000000, 0}, 4.0, 1.0, {INT32_MAX, 0}},
  };
  for (const Case& c : cases) {
    const KrPoint p = ScalePointAbout(c.centre, c.point, c.fx, c.fy);
    EXPECT_EQ(p.x, c.expected.x) << c.point.x;
    EXPECT_EQ(p.y, c.expected.y) << c.point.y;
  }
  // The edges follow the same rounding: -1.5, 1.5, 2.5 and 3.5 become -2, 2, 3 and 4.
  const KrRect r = ScaleRectAboutUniform(KrPoint(0, 0), KrRect(-3, 3, 5, 7), 0.5);
  EXPECT_EQ(r, KrRect(-2, 2, 3, 4));
}

// A length of 10 comes out as 9 after 90 or 180 degrees. At 45 degrees 7.07 gives 7, and a turn of
// 0 leaves the point unchanged.
TEST(ViewerGeometry, RotationLosesTheLastUnitAtRightAngles) {
  struct Case {
    KrPoint point;
    int32_t degrees;
    KrPoint expected;
  } cases[] = {
      {{10, 0}, 90, {0, 9}},
      {{10, 0}, 180, {-9, 0}},
      {{10, 0}, 45, {7, 7}},
      {{10, 0}, 0, {10, 0}},
  };
  for (const Case& c : cases) {
    const KrPoint p = RotatePointDegInt(KrPoint(0, 0), c.point, c.degrees);
    EXPECT_EQ(p.x, c.expected.x) << c.degrees;
    EXPECT_EQ(p.y, c.expected.y) << c.degrees;
  }
  KrPoint pts[2] = {{110, 100}, {100, 110}};
  // The array form turns the points in place. The first lies (10, 0) from the centre, which
  // becomes (0, 9) as in the table above.
  RotatePointsDegInt(KrPoint(100, 100), pts, 2, 90);
  EXPECT_EQ(pts[0].x, 100);
  EXPECT_EQ(pts[0].y, 109);
  RotatePointsDegInt(KrPoint(0, 0), nullptr, 3, 90);  // nothing to do, no crash
}

TEST(ViewerGeometry, TurnedRectanglesMatchTurnedPixels) {
  // A 7 x 5 frame; pixel (x, y) turned by 90 lands on (H - 1 - y, x).
  const KrRect r(1, 2, 4, 3);
  // As right and bottom are exclusive, the pixel rule's H - 1 - y becomes H - y for edges: left is
  // 5 - 3 = 2 and right is 5 - 2 = 3, while top and bottom take the old left and right, 1 and 4.
  EXPECT_EQ(ViewerTurnRect(r, 90, 7, 5), KrRect(2, 1, 3, 4));
  EXPECT_EQ(ViewerTurnRect(r, 180, 7, 5), KrRect(3, 2, 6, 3));
  EXPECT_EQ(ViewerTurnRect(r, 270, 7, 5), KrRect(2, 3, 3, 6));
  EXPECT_EQ(ViewerTurnRect(r, -90, 7, 5), ViewerTurnRect(r, 270, 7, 5));
  // Four quarter turns give the rectangle back.
  KrRect t = r;
  int32_t w = 7, h = 5;
  for (int i = 0; i < 4; ++i) {
    t = ViewerTurnRect(t, 90, w, h);
    // The next turn works in the frame the last one produced, 5 x 7 after the first, so the sizes
    // must swap each time.
    std::swap(w, h);
  }
  EXPECT_EQ(t, r);
}

class ViewerDibOpsTest : public KrTestHeap {};

// Reference: the pixel of the source that a clockwise turn puts at (x, y).
uint16_t ReferenceTurned(const KrDib* src, int32_t turn, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  src->size(&w, &h);
  // Runs the turn backwards: x and y belong to the turned image, w and h to the source. For a 5 x
  // 3 source turned by 90, pixel (0, 0) comes from source pixel (0, 2). The default branch serves
  // 270.
  switch (turn) {
    case 90:
      return PixelAt(src, y, h - 1 - x);
    case 180:
      return PixelAt(src, w - 1 - x, h - 1 - y);
    default:
      return PixelAt(src, w - 1 - y, x);
  }
}

TEST_F(ViewerDibOpsTest, RotationMatchesAPerPixelReference) {
  auto scratchBig = MakeImage(16, 16);
  auto scratchSmall = MakeImage(2, 2);
  // No scratch image, one with room to spare and one too small must all give the same result. Each
  // is reused for three turns, so pixels left from an earlier turn must not show.
  for (KrDib* scratch : {static_cast<KrDib*>(nullptr), scratchBig.get(), scratchSmall.get()}) {
    for (int32_t turn : {90, 180, 270}) {
      auto src = MakeImage(5, 3);
      auto img = MakeImage(5, 3);
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
          // The values run from 1 to 37 without repeats, so a misplaced pixel cannot pass. The
          // rotation changes img in place, and src keeps the original for the reference.
          SetPixel(src.get(), x, y, static_cast<uint16_t>(y * 16 + x + 1));
          SetPixel(img.get(), x, y, static_cast<uint16_t>(y * 16 + x + 1));
        }
      ASSERT_TRUE(ViewerDibRotate(img.get(), turn, scratch));
      int32_t w = 0, h = 0;
      img->size(&w, &h);
      EXPECT_EQ(w, turn == 180 ? 5 : 3);
      EXPECT_EQ(h, turn == 180 ? 3 : 5);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          ASSERT_EQ(PixelAt(img.get(), x, y), ReferenceTurned(src.get(), turn, x, y))
              << "turn " << turn << " at " << x << "," << y;
    }
  }
  auto eight = std::unique_ptr<KrDib>(new KrDib());
  ASSERT_TRUE(eight->create(4, 4, 8));
  EXPECT_FALSE(ViewerDibRotate(eight.get(), 90, nullptr));  // 16-bit images only
}

TEST_F(ViewerDibOpsTest, CopiesAndStretchesClipToBothImages) {
  // Targets start at 0 and the source holds 10 to 15, so an untouched pixel is easy to tell from a
  // copied one.
  auto target = MakeImage(6, 4, 0);
  auto source = MakeImage(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x)
      SetPixel(source.get(), x, y, static_cast<uint16_t>(10 + y * 3 + x));
  // Half outside the target on the left and the bottom.
  EXPECT_TRUE(ViewerDibDrawTo(target.get(), -1, 3, source.get(), KrRect(0, 0, 3, 2)));
  // Source column 0 falls off the left and source row 1 off the bottom, which leaves 11 and 12 at
  // x 0 and 1.
  EXPECT_EQ(PixelAt(target.get(), 0, 3), 11);
  EXPECT_EQ(PixelAt(target.get(), 1, 3), 12);
  EXPECT_EQ(PixelAt(target.get(), 2, 3), 0);
  // At x = 6 nothing overlaps the 6-pixel-wide target, and the answer is false.
  EXPECT_FALSE(ViewerDibDrawTo(target.get(), 6, 0, source.get(), KrRect(0, 0, 3, 2)));

  // Doubling: every source pixel becomes a 2 x 2 block.
  auto big = MakeImage(6, 4, 0);
  EXPECT_TRUE(ViewerDibDrawScaled(big.get(), KrRect(0, 0, 6, 4), source.get(), KrRect(0, 0, 3, 2)));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(PixelAt(big.get(), x, y), PixelAt(source.get(), x / 2, y / 2));
  // A clip keeps the rest untouched.
  auto clipped = MakeImage(6, 4, 0);
  const KrRect clip(2, 0, 4, 4);
  // The clip limits what is written but not the scale: target column 2 still takes source column 2
  // / 2 = 1, and columns 2 and 3 are the only ones drawn.
  ViewerDibDrawScaled(clipped.get(), KrRect(0, 0, 6, 4), source.get(), KrRect(0, 0, 3, 2), &clip);
  EXPECT_EQ(PixelAt(clipped.get(), 1, 0), 0);
  EXPECT_EQ(PixelAt(clipped.get(), 2, 0), PixelAt(source.get(), 1, 0));
  EXPECT_EQ(PixelAt(clipped.get(), 4, 0), 0);
}

}  // namespace
