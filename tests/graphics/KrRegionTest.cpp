#include <gtest/gtest.h>

#include "common/KrTestHeap.h"
#include "graphics/geometry/GfxObjList.h"
#include "graphics/fills/KrRegion.h"

namespace {

class KrRegionTest : public KrTestHeap {
 protected:
  static int count(const KrRegion& r, uint8_t value) {
    int n = 0;
    for (int i = 0; i < r.width() * r.height(); ++i) n += r.mask()[i] == value;
    return n;
  }
};

TEST_F(KrRegionTest, RectanglesUnionAndIncrementalBuild) {
  KrRegion r(40, 30);
  EXPECT_TRUE(r.isEmpty());
  EXPECT_TRUE(r.contains(5, 5));  // an empty region does not clip
  EXPECT_FALSE(r.contains(40, 5));
  ASSERT_TRUE(r.addRect(2, 3, 12, 8, KrRegion::kDifference));  // first mode forced to union
  ASSERT_TRUE(r.buildMask());
  EXPECT_EQ(count(r, 255), 50);
  EXPECT_TRUE(r.contains(2, 3));
  EXPECT_FALSE(r.contains(12, 3));
  const uint8_t* before = r.mask();
  ASSERT_TRUE(r.addRect(20, 20, 25, 22, KrRegion::kUnion));
  ASSERT_TRUE(r.buildMask());
  EXPECT_EQ(r.mask(), before);  // drawn into the same mask
  EXPECT_EQ(count(r, 255), 60);
  EXPECT_FALSE(r.contains(-1, 0));
}

TEST_F(KrRegionTest, CombineModesWithRectangles) {
  struct Case {
    uint8_t mode;
    bool overlap, firstOnly, secondOnly;
  } cases[] = {{KrRegion::kDifference, false, true, false},
               {KrRegion::kIntersect, true, false, false},
               {KrRegion::kXor, false, true, true},
               {KrRegion::kReverseDifference, false, false, true},
               {KrRegion::kUnion, true, true, true}};
  for (const Case& c : cases) {
    KrRegion r(40, 30);
    ASSERT_TRUE(r.addRect(0, 0, 20, 20, 0));
    ASSERT_TRUE(r.addRect(10, 10, 30, 30, c.mode));
    EXPECT_EQ(r.contains(15, 15), c.overlap) << int(c.mode);
    EXPECT_EQ(r.contains(5, 5), c.firstOnly) << int(c.mode);
    EXPECT_EQ(r.contains(25, 25), c.secondOnly) << int(c.mode);
    EXPECT_FALSE(r.contains(35, 5)) << int(c.mode);
  }
}

TEST_F(KrRegionTest, PolygonsAndCutsAfterPendingUnions) {
  KrRegion r(40, 40);
  const KrPoint tri[] = {{0, 0}, {30, 0}, {0, 30}};
  ASSERT_TRUE(r.addPolygon(tri, 3, 0));
  ASSERT_TRUE(r.addRect(20, 0, 40, 40, 0));
  ASSERT_TRUE(r.addRect(0, 0, 5, 5, KrRegion::kDifference));
  EXPECT_FALSE(r.contains(2, 2));  // the cut also applies to the union shapes before it
  EXPECT_TRUE(r.contains(10, 2));
  EXPECT_TRUE(r.contains(30, 30));
  EXPECT_FALSE(r.contains(15, 25));
  EXPECT_FALSE(r.addPolygon(tri, 1, 0));
  EXPECT_FALSE(r.addPolygon(nullptr, 3, 0));
  EXPECT_FALSE(r.addPolyPolygon(tri, nullptr, 1, 0));

  KrRegion ring(40, 40);
  const KrPoint pts[] = {{0, 0},   {40, 0},  {40, 40}, {0, 40},
                         {10, 10}, {30, 10}, {30, 30}, {10, 30}};
  const int32_t counts[] = {4, 4};
  ring.setWinding(false);  // even-odd: the inner square is a hole
  ASSERT_TRUE(ring.addPolyPolygon(pts, counts, 2, 0));
  EXPECT_TRUE(ring.contains(5, 5));
  EXPECT_FALSE(ring.contains(20, 20));
}

TEST_F(KrRegionTest, CombineCopyAndResize) {
  KrRegion a(20, 20), other(30, 30), b(20, 20);
  ASSERT_TRUE(a.addRect(0, 0, 10, 10, 0));
  ASSERT_TRUE(other.addRect(0, 0, 30, 30, 0));
  EXPECT_FALSE(a.combine(other, KrRegion::kUnion));  // other size, non-empty target
  EXPECT_FALSE(a.contains(15, 15));
  ASSERT_TRUE(b.addRect(5, 5, 15, 15, 0));
  ASSERT_TRUE(a.combine(b, KrRegion::kIntersect));
  EXPECT_TRUE(a.contains(7, 7));
  EXPECT_FALSE(a.contains(2, 2));
  KrRegion empty;
  ASSERT_TRUE(empty.combine(other, KrRegion::kUnion));  // copied into an empty region
  EXPECT_EQ(empty.width(), 30);
  EXPECT_TRUE(empty.contains(29, 29));
  KrRegion* copy = a.clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->contains(7, 7));
  EXPECT_FALSE(copy->contains(2, 2));
  delete copy;
  a.setSize(20, 20);
  EXPECT_TRUE(a.isEmpty());
  EXPECT_EQ(a.mask(), nullptr);
}

TEST_F(KrRegionTest, RecordedPathsClipByTheirFigures) {
  GfxObjList empty;
  KrRegion r(40, 40);
  EXPECT_FALSE(r.addPath(&empty, 0));
  EXPECT_FALSE(r.addPath(nullptr, 0));
  EXPECT_TRUE(r.isEmpty());

  // Two nested squares and a Bezier bulge, kept by the region as a copy.
  auto* path = new GfxObjList();
  ASSERT_TRUE(path->addItem16a(0, 0, 30, 30));
  ASSERT_TRUE(path->addItem16a(10, 10, 20, 20));
  const KrPoint bulge[] = {{30, 0}, {45, 10}, {45, 20}, {30, 30}};
  ASSERT_TRUE(path->addPolyBezier(bulge, 4));
  struct Case {
    bool evenOdd;
    int x, y;
    bool inside;
  } cases[] = {
      {false, 5, 5, true},    {false, 15, 15, true},  // winding: the inner square is filled
      {true, 5, 5, true},     {true, 15, 15, false},  // even-odd: it is a hole
      {false, 35, 15, true},  {false, 39, 1, false},  // the curve, not its control polygon
      {false, 32, 35, false},
  };
  for (const Case& c : cases) {
    KrRegion region(40, 40);
    region.setWinding(!c.evenOdd);
    ASSERT_TRUE(region.addPath(path, KrRegion::kDifference));  // first mode forced to union
    EXPECT_EQ(region.contains(c.x, c.y), c.inside) << c.evenOdd << " " << c.x << "," << c.y;
  }
  ASSERT_TRUE(r.addPath(path, 0));
  delete path;  // the region owns its own copy
  KrRegion* copy = r.clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->contains(35, 15));

  // A path cut out of a rectangle, and a path intersected with one.
  GfxObjList hole;
  ASSERT_TRUE(hole.addItem16b(10, 10, 30, 30));  // an ellipse
  KrRegion cut(40, 40), meet(40, 40);
  ASSERT_TRUE(cut.addRect(0, 0, 40, 40, 0));
  ASSERT_TRUE(cut.addPath(&hole, KrRegion::kDifference));
  ASSERT_TRUE(meet.addRect(0, 0, 20, 40, 0));
  ASSERT_TRUE(meet.addPath(&hole, KrRegion::kIntersect));
  EXPECT_FALSE(cut.contains(20, 20));
  EXPECT_TRUE(cut.contains(11, 11));  // outside the ellipse, inside its box
  EXPECT_TRUE(cut.contains(35, 35));
  EXPECT_TRUE(meet.contains(15, 20));
  EXPECT_FALSE(meet.contains(25, 20));
  EXPECT_FALSE(meet.contains(5, 5));
  delete copy;
}

}  // namespace
