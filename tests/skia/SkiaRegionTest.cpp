// Regions of device pixels: rectangles, paths (their fill rule, clipped to
// a region), combinations, bounds, points and meetings, and hostile sizes.
#include <gtest/gtest.h>

#include <string>

#include "skia/SkiaRegion.h"
#include "tests/common/KrTestHeap.h"

namespace {

using krskia::SkiaFillType;
using krskia::SkiaIRect;
using krskia::SkiaPath;
using krskia::SkiaRegion;
using krskia::SkiaRegionOp;

class SkiaRegionTest : public KrTestHeap {};

SkiaRegion rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  SkiaRegion region;
  region.setRect(SkiaIRect::make(l, t, r, b));
  return region;
}

std::string boundsOf(const SkiaRegion& r) {
  const SkiaIRect& b = r.getBounds();
  return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) +
         "," + std::to_string(b.bottom);
}

int32_t area(const SkiaRegion& r) {
  int32_t n = 0;
  for (size_t i = 0; i < r.spanCount(); ++i) n += r.spans()[i].right - r.spans()[i].left;
  return n;
}

// A five-pointed star drawn in one stroke: its middle pentagon has winding
// 2, so it is in under the non-zero rule and out under even-odd.
SkiaPath star(SkiaFillType rule) {
  SkiaPath p;
  p.setFillType(rule);
  p.moveTo(50, 0);
  p.lineTo(79, 90);
  p.lineTo(2, 35);
  p.lineTo(98, 35);
  p.lineTo(21, 90);
  p.close();
  return p;
}

TEST_F(SkiaRegionTest, RectanglesHoldTheirPixels) {
  SkiaRegion r = rect(10, 20, 30, 25);
  EXPECT_FALSE(r.isEmpty());
  EXPECT_EQ(boundsOf(r), "10,20,30,25");
  EXPECT_EQ(area(r), 100);
  EXPECT_TRUE(r.contains(10, 20));
  EXPECT_TRUE(r.contains(29, 24));
  EXPECT_FALSE(r.contains(30, 24)) << "right edge excluded";
  EXPECT_FALSE(r.contains(29, 25)) << "bottom edge excluded";
  EXPECT_FALSE(rect(5, 5, 5, 9).setRect(SkiaIRect::make(5, 5, 5, 9))) << "no width";
  SkiaRegion empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(boundsOf(empty), "0,0,0,0");
}

TEST_F(SkiaRegionTest, PathsFollowTheirFillRuleInsideTheClip) {
  const SkiaRegion all = rect(0, 0, 100, 100);
  SkiaRegion winding, evenOdd;
  ASSERT_TRUE(winding.setPath(star(SkiaFillType::winding), all));
  ASSERT_TRUE(evenOdd.setPath(star(SkiaFillType::evenOdd), all));
  EXPECT_TRUE(winding.contains(50, 50)) << "winding 2 is in";
  EXPECT_FALSE(evenOdd.contains(50, 50));
  EXPECT_TRUE(winding.contains(50, 10)) << "a point of the star";
  EXPECT_TRUE(evenOdd.contains(50, 10));
  EXPECT_FALSE(winding.contains(5, 80));
  // Clipped: only what lies in the clip region.
  SkiaRegion clipped;
  ASSERT_TRUE(clipped.setPath(star(SkiaFillType::winding), rect(0, 0, 50, 100)));
  EXPECT_LE(clipped.getBounds().right, 50);
  EXPECT_TRUE(clipped.contains(49, 50));
  EXPECT_FALSE(clipped.contains(60, 50));
  // A clip outside the path, an empty path, an empty clip: nothing.
  SkiaRegion none;
  EXPECT_FALSE(none.setPath(star(SkiaFillType::winding), rect(200, 200, 300, 300)));
  EXPECT_FALSE(none.setPath(SkiaPath(), all));
  EXPECT_FALSE(none.setPath(star(SkiaFillType::winding), SkiaRegion()));
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(SkiaRegionTest, CombinationsAndMeetings) {
  struct Case {
    const char* name;
    SkiaRegionOp op;
    int32_t area;
    const char* bounds;
  };
  const Case cases[] = {
      {"union", SkiaRegionOp::unite, 100 + 100 - 25, "0,0,15,15"},
      {"intersection", SkiaRegionOp::intersect, 25, "5,5,10,10"},
      {"difference", SkiaRegionOp::difference, 75, "0,0,10,10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkiaRegion a = rect(0, 0, 10, 10);
    a.op(rect(5, 5, 15, 15), c.op);
    EXPECT_EQ(area(a), c.area);
    EXPECT_EQ(boundsOf(a), c.bounds);
  }
  // Touching spans join; a difference can split a row.
  SkiaRegion row = rect(0, 0, 10, 1);
  row.op(rect(10, 0, 20, 1), SkiaRegionOp::unite);
  EXPECT_EQ(row.spanCount(), 1u);
  row.op(rect(8, 0, 12, 1), SkiaRegionOp::difference);
  EXPECT_EQ(row.spanCount(), 2u);
  EXPECT_EQ(area(row), 16);

  const SkiaRegion a = rect(0, 0, 10, 10);
  EXPECT_TRUE(a.intersects(rect(9, 9, 20, 20)));
  EXPECT_FALSE(a.intersects(rect(10, 0, 20, 10))) << "edges that only touch";
  EXPECT_TRUE(a.intersects(SkiaIRect::make(9, 0, 10, 1)));
  EXPECT_FALSE(a.intersects(SkiaIRect::make(10, 0, 11, 1)));
  // Two L shapes whose boxes overlap but whose pixels do not.
  SkiaRegion l1 = rect(0, 0, 10, 2);
  l1.op(rect(0, 0, 2, 10), SkiaRegionOp::unite);
  SkiaRegion l2 = rect(4, 8, 12, 10);
  l2.op(rect(10, 3, 12, 10), SkiaRegionOp::unite);
  EXPECT_FALSE(l1.intersects(l2));
  l2.translate(-4, 0);
  EXPECT_TRUE(l1.intersects(l2));
  EXPECT_EQ(boundsOf(l2), "0,3,8,10");
}

// Coordinates far outside any screen are clipped to the region's domain:
// the spans stay bounded.
TEST_F(SkiaRegionTest, HostileSizesStayBounded) {
  SkiaRegion huge = rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_FALSE(huge.isEmpty());
  EXPECT_LE(huge.spanCount(), 65536u);
  EXPECT_TRUE(huge.contains(0, 0));
  SkiaPath far;
  far.moveTo(-3e9, -3e9);
  far.lineTo(3e9, -3e9);
  far.lineTo(0, 3e9);
  far.close();
  SkiaRegion r;
  r.setPath(far, rect(-100, -100, 100, 100));
  EXPECT_TRUE(r.contains(0, 0));
  EXPECT_LE(r.spanCount(), 200u);
  huge.translate(INT32_MAX, 0);
  EXPECT_FALSE(huge.contains(0, 0));
}

}  // namespace
