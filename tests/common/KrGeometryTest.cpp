/*
 * Pins down the integer geometry helpers: points, rectangles with inclusive edges and an empty
 * marker, rotation and mirroring, distances, and the flattening of cubic curves. Most tests walk a
 * table of inputs with hand-worked results and stream the failing row into the message. Points are
 * converted to a small comparable struct first, while rectangles are compared directly. Many
 * expectations fix exact rounding, truncation and failure outputs, so a change in the arithmetic
 * shows up here even when the result is still geometrically plausible. No state is shared between
 * tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "common/geometry/KrGeometry.h"
#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

// Readable failure output.
static std::ostream& operator<<(std::ostream& os, const KrRect& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// Marks an empty extent when it stands in right or bottom. It is an ordinary integer, so min, max
// and additions treat it as a coordinate unless a method checks for it.
constexpr int32_t E = KrRect::kEmptyEdge;

// Holds both coordinates as one value, so a single EXPECT_EQ compares them together and a failure
// prints the whole point.
struct Pt {
  int32_t x, y;
  bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
};
Pt P(const KrPoint& p) { return Pt{p.x, p.y}; }
std::ostream& operator<<(std::ostream& os, const Pt& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}

// ---- points -------------------------------------------------------------------------------

TEST(KrPointTest, ArithmeticAndConstruction) {
  // The steps build on one another: (3, -4) moves to (13, 6), then (14, 8), then (-6, -12), so an
  // early mistake also breaks the later checks.
  KrPoint p(3, -4);
  p.offset(10, 10);
  EXPECT_EQ(P(p), (Pt{13, 6}));
  p += KrPoint(1, 2);
  EXPECT_EQ(P(p), (Pt{14, 8}));
  p -= KrPoint(20, 20);
  EXPECT_EQ(P(p), (Pt{-6, -12}));
  // Doubles truncate toward zero.
  EXPECT_EQ(P(KrPoint(2.9, -2.9)), (Pt{2, -2}));
  EXPECT_EQ(P(KrPoint(120.0, 120.0)), (Pt{120, 120}));
  KrPoint q = p;
  EXPECT_EQ(P(q), P(p));
}

TEST(KrPointTest, OrderingsSortPointLists) {
  // The three values on each axis are distinct, so the front element after a sort is fully
  // determined and does not depend on how equal keys are placed.
  std::vector<KrPoint> pts = {KrPoint(3, 1), KrPoint(1, 3), KrPoint(2, 2)};
  std::sort(pts.begin(), pts.end(), KrPoint::xLess);
  EXPECT_EQ(pts[0].x, 1);
  std::sort(pts.begin(), pts.end(), KrPoint::xGreater);
  EXPECT_EQ(pts[0].x, 3);
  std::sort(pts.begin(), pts.end(), KrPoint::yLess);
  EXPECT_EQ(pts[0].y, 1);
  std::sort(pts.begin(), pts.end(), KrPoint::yGreater);
  EXPECT_EQ(pts[0].y, 3);
}

// ---- rectangles: measuring and the empty marker -------------------------------------------

TEST(KrRectTest, EmptyRectangleRules) {
  KrRect r;
  EXPECT_EQ(r, KrRect(0, 0, E, E));
  EXPECT_TRUE(r.isEmpty());
  EXPECT_TRUE(KrRect(0, 0, E, 5).isEmpty());
  EXPECT_TRUE(KrRect(0, 0, 5, E).isEmpty());
  EXPECT_FALSE(KrRect(E, E, 0, 0).isEmpty());  // only right and bottom carry the marker
  EXPECT_EQ(r.width(), 0);
  EXPECT_EQ(r.height(), 0);

  // Moves keep the marker.
  r.offset(3, 4);
  EXPECT_EQ(r, KrRect(3, 4, E, E));
  r.moveTo(KrPoint(10, 20));
  EXPECT_EQ(r, KrRect(10, 20, E, E));
  // Both operators start from (10, 20), which shows that they return a new rectangle and leave r
  // alone.
  EXPECT_EQ(r + KrPoint(1, 1), KrRect(11, 21, E, E));
  EXPECT_EQ(r - KrPoint(1, 1), KrRect(9, 19, E, E));
  // The marker is checked per edge: right moves from 5 to 7, while the marked bottom stays E.
  KrRect half(0, 0, 5, E);
  half.offset(2, 2);
  EXPECT_EQ(half, KrRect(2, 2, 7, E));

  // inflate has no marker checks.
  KrRect grown;
  // Left and top go down by one and right and bottom go up by one, so both marked edges become E +
  // 1 and no longer hold the marker value.
  grown.inflate(1, 1);
  EXPECT_EQ(grown, KrRect(-1, -1, E + 1, E + 1));
  KrRect set(1, 2, 3, 4);
  // All four edges are reset, not just the two that carry the marker: left and top return to 0 as
  // well.
  set.setEmpty();
  EXPECT_EQ(set, KrRect());
}

TEST(KrRectTest, WidthAndHeightCountBothEdges) {
  // Edges are inclusive, so 0 to 9 is 10 units wide. Reversed edges count the same way with a
  // negative sign: 5 to 2 gives 2 - 5 - 1 = -4. A marked edge makes only its own extent 0, so the
  // last row still has height 5.
  struct Case {
    KrRect r;
    int32_t width, height;
  } cases[] = {
      {{0, 0, 9, 9}, 10, 10}, {{5, 0, 2, 0}, -4, 1}, {{0, 0, 0, 0}, 1, 1},
      {{0, 7, 3, 2}, 4, -6},  {{0, 0, E, 4}, 0, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.r.width(), c.width) << c.r;
    EXPECT_EQ(c.r.height(), c.height) << c.r;
  }
  KrRect n(5, 9, 2, 1);
  n.normalize();
  EXPECT_EQ(n, KrRect(2, 1, 5, 9));
  // isNull concerns coinciding edges, not a zero width(): left and right are both 3 here, which by
  // the inclusive count is still one unit wide.
  EXPECT_TRUE(KrRect(3, 0, 3, 9).isNull());
  EXPECT_FALSE(KrRect(0, 0, 1, 1).isNull());
}

TEST(KrRectTest, PointsOfARectangle) {
  // The centre is left plus half the signed difference, truncated toward zero. From 0 to 9 that
  // gives 4, from 9 to 0 it gives 9 - 4 = 5, and from -10 to -3 it gives -10 + 3 = -7, where
  // halving the sum would give -6.
  struct Case {
    KrRect r;
    Pt center, topRight, bottomLeft, bottomRight, topCenter, bottomCenter, leftCenter, rightCenter;
  } cases[] = {
      {{0, 0, 9, 9}, {4, 4}, {9, 0}, {0, 9}, {9, 9}, {4, 0}, {4, 9}, {0, 4}, {9, 4}},
      // reversed edges
      {{9, 9, 0, 0}, {5, 5}, {0, 9}, {9, 0}, {0, 0}, {4, 0}, {4, 9}, {0, 5}, {9, 5}},
      // empty: (left, top) except where the marker rule of the corners applies
      {{7, 8, E, E}, {7, 8}, {7, 8}, {7, 8}, {7, 8}, {7, 8}, {7, 8}, {7, 8}, {7, 8}},
      {{7, 8, 20, E}, {7, 8}, {20, 8}, {7, 8}, {20, 8}, {7, 8}, {7, 8}, {7, 8}, {7, 8}},
      {{-10, -10, -3, -3},
       {-7, -7},
       {-3, -10},
       {-10, -3},
       {-3, -3},
       {-7, -10},
       {-7, -3},
       {-10, -7},
       {-3, -7}},
  };
  // With reversed edges the corners follow the stored edges, but topCenter and leftCenter take the
  // smaller coordinate as their side. With (7, 8, 20, E) the corners replace only the marked edge,
  // so topRight is (20, 8), while the centre and the side centres all fall back to (left, top).
  for (const Case& c : cases) {
    EXPECT_EQ(P(c.r.center()), c.center) << c.r;
    EXPECT_EQ(P(c.r.topRight()), c.topRight) << c.r;
    EXPECT_EQ(P(c.r.bottomLeft()), c.bottomLeft) << c.r;
    EXPECT_EQ(P(c.r.bottomRight()), c.bottomRight) << c.r;
    EXPECT_EQ(P(c.r.topCenter()), c.topCenter) << c.r;
    EXPECT_EQ(P(c.r.bottomCenter()), c.bottomCenter) << c.r;
    EXPECT_EQ(P(c.r.leftCenter()), c.leftCenter) << c.r;
    EXPECT_EQ(P(c.r.rightCenter()), c.rightCenter) << c.r;
  }
}

TEST(KrRectTest, InflateDeflateAndContainment) {
  KrRect r(10, 10, 20, 20);
  // The four amounts push left, top, right and bottom outward in that order: 10 - 1, 10 - 2, 20 +
  // 3, 20 + 4. The KrRect overloads below read their argument as four such amounts, not as a
  // position.
  r.inflate(1, 2, 3, 4);
  EXPECT_EQ(r, KrRect(9, 8, 23, 24));
  r.deflate(KrRect(1, 2, 3, 4));
  EXPECT_EQ(r, KrRect(10, 10, 20, 20));
  r.inflate(KrRect(5, 5, 5, 5));
  EXPECT_EQ(r, KrRect(5, 5, 25, 25));

  // Containment and overlap are both inclusive: x = 10 is inside and x = 11 is outside, and a
  // rectangle starting at 11 is already disjoint.
  KrRect box(0, 0, 10, 10);
  EXPECT_TRUE(box.contains(KrRect(0, 0, 10, 10)));  // edges may touch
  EXPECT_TRUE(box.contains(KrRect(2, 3, 4, 5)));
  EXPECT_FALSE(box.contains(KrRect(-1, 0, 10, 10)));
  EXPECT_TRUE(box.contains(KrPoint(10, 0)));
  EXPECT_FALSE(box.contains(KrPoint(11, 0)));
  EXPECT_TRUE(box.intersects(KrRect(10, 10, 20, 20)));  // touching edges overlap
  EXPECT_FALSE(box.intersects(KrRect(11, 0, 20, 10)));
  EXPECT_TRUE(box.isDisjoint(KrRect(0, 11, 10, 20)));
  EXPECT_TRUE(box.isEqual(KrRect(0, 0, 10, 10)));
  EXPECT_NE(box, KrRect(0, 0, 10, 11));
}

// ---- set operations -----------------------------------------------------------------------

TEST(KrRectTest, Intersect) {
  struct Case {
    KrRect a, b;
    bool ok;
    KrRect out;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {10, 10, 20, 20}, true, {10, 10, 10, 10}},  // a single cell
      {{0, 0, 10, 10}, {11, 0, 20, 10}, false, {0, 0, E, E}},      // apart: canonical empty
      {{0, 0, 10, 10}, {2, 2, 4, 4}, true, {2, 2, 4, 4}},
      // An overlap whose bottom holds the marker stands, but answers false.
      {{-40000, -40000, 10, E}, {-40000, -40000, 10, 10}, false, {-40000, -40000, 10, E}},
  };
  for (const Case& c : cases) {
    // The output starts with unrelated edges, so the row that lies apart proves a failed intersect
    // overwrites it with the canonical empty rectangle instead of leaving old values.
    KrRect out(1, 2, 3, 4);
    EXPECT_EQ(out.intersect(c.a, c.b), c.ok) << c.a << " & " << c.b;
    EXPECT_EQ(out, c.out) << c.a << " & " << c.b;
    // The overload taking eight edges must produce the same rectangle as the one taking two
    // rectangles, including the empty result.
    KrRect edges;
    edges.intersect(c.a.left, c.a.top, c.a.right, c.a.bottom, c.b.left, c.b.top, c.b.right,
                    c.b.bottom);
    EXPECT_EQ(edges, c.out);
  }
}

TEST(KrRectTest, IntersectStrictNeedsTwoUnitsEachWay) {
  struct Case {
    KrRect a, b;
    bool ok;
    KrRect out;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 10, 20, 20}, false, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {9, 9, 20, 20}, true, {9, 9, 10, 10}},
      {{0, 0, 10, 10}, {11, 0, 20, 10}, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Sharing one unit is not enough: from 10 to 10 the difference is 0 and the call fails, while
    // 9 to 10 succeeds. Failure writes four zeros, not the marker, and starting from the default
    // rectangle makes that difference visible.
    KrRect out;
    EXPECT_EQ(out.intersectStrict(c.a, c.b), c.ok) << c.a << " & " << c.b;
    EXPECT_EQ(out, c.out);
  }
}

TEST(KrRectTest, UniteExtendAndRawOperators) {
  struct Case {
    KrRect a, b;
    bool ok;
    KrRect out;
  } cases[] = {
      {{0, 0, 5, 5}, {3, 3, 9, 9}, true, {0, 0, 9, 9}},
      {{0, 0, 5, 0}, {0, 0, 5, 0}, false, {0, 0, 5, 0}},  // no height
      {{2, 0, 2, 9}, {2, 1, 2, 3}, false, {2, 0, 2, 9}},  // no width
      {{0, 0, 5, 5}, {}, true, {0, 0, 5, 5}},             // the empty marker is just a number
  };
  // A false return does not mean that nothing was written: two copies of (0, 0, 5, 0) unite to
  // that same rectangle, but top equals bottom, so the answer is false. The | operator and extend
  // give the same box without reporting this.
  for (const Case& c : cases) {
    KrRect out;
    EXPECT_EQ(out.unite(c.a, c.b), c.ok) << c.a << " | " << c.b;
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(c.a | c.b, c.out);
    KrRect e = c.a;
    e.extend(c.b);
    EXPECT_EQ(e, c.out);
  }
  // The raw intersection keeps whatever the min and max give, even reversed edges.
  EXPECT_EQ(KrRect(0, 0, 10, 10) & KrRect(20, 20, 30, 30), KrRect(20, 20, 10, 10));
  KrRect w(0, 0, 10, 10);
  // The result takes the larger left and top and the smaller right and bottom: max(0, 5), max(0,
  // -5), min(10, 15), min(10, 5).
  w.intersectWith(KrRect(5, -5, 15, 5));
  EXPECT_EQ(w, KrRect(5, 0, 10, 5));
}

TEST(KrRectTest, MaxEdgesIsComponentwise) {
  KrRect out;
  out.maxEdges(KrRect(-3, 4, -5, 6), KrRect(0, 0, 0, 0));
  EXPECT_EQ(out, KrRect(0, 4, 0, 6));
  // Right and bottom also take the larger value, unlike in an intersection. The result has left 4
  // beyond right 3, and the reversed edges are kept.
  out.maxEdges(KrRect(1, 2, 3, 4), KrRect(4, 3, 2, 1));
  EXPECT_EQ(out, KrRect(4, 3, 3, 4));
}

TEST(KrRectTest, SubtractKeepsTheSharedEdgeInTheResult) {
  const KrRect a(0, 0, 10, 10);
  // Four distinct values reveal which edges subtract wrote. In the row that covers all of a, left
  // and right become 0 and 10 while top and bottom stay 2 and 4, so a false return can still leave
  // a half-written output.
  const KrRect untouched(1, 2, 3, 4);
  struct Case {
    const char* what;
    KrRect b;
    bool ok;
    KrRect out;  // starting from `untouched`
  } cases[] = {
      // b spans a horizontally
      {"covers the top part", {-5, -5, 15, 4}, true, {0, 4, 10, 10}},
      {"covers the top edge only", {0, 0, 10, 0}, true, {0, 0, 10, 10}},
      {"covers the bottom part", {-5, 6, 15, 20}, true, {0, 0, 10, 6}},
      {"covers all of a", {-5, -5, 15, 15}, false, {0, 2, 10, 4}},
      {"splits a in two", {0, 3, 10, 6}, false, {0, 2, 10, 4}},
      {"lies below a", {0, 11, 10, 20}, false, {0, 2, 10, 4}},
      // b spans a vertically
      {"covers the left part", {-5, -5, 3, 15}, true, {3, 0, 10, 10}},
      {"covers the right part", {7, 0, 20, 10}, true, {0, 0, 7, 10}},
      {"splits a sideways", {3, 0, 6, 10}, false, {1, 0, 3, 10}},
      // b spans a in neither direction: true, output left as it was
      {"a corner only", {5, 5, 20, 20}, true, {1, 2, 3, 4}},
      {"apart", {50, 50, 60, 60}, true, {1, 2, 3, 4}},
  };
  // When b covers one side, the new edge of a is the edge of b itself: with b ending at 4 the rest
  // starts at 4, not 5. A true return can also mean that the output was not touched, as in the
  // last two rows.
  for (const Case& c : cases) {
    KrRect out = untouched;
    EXPECT_EQ(out.subtract(a, c.b), c.ok) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
  }
  // Callers start with the canonical empty rectangle.
  KrRect out;
  EXPECT_TRUE(out.subtract(a, KrRect(-5, -5, 15, 4)));
  EXPECT_EQ(out, KrRect(0, 4, 10, 10));
}

// ---- rotation, mirroring, distances -------------------------------------------------------

TEST(KrGeometryTest, RotatePointDegUsesFiveDigitPiAndRoundsHalfAwayFromZero) {
  struct Case {
    int32_t angle, cx, cy, px, py;
    Pt expected;
  } cases[] = {
      {0, 0, 0, 10, 5, {10, 5}},
      {90, 0, 0, 100, 0, {0, 100}},
      {90, 0, 0, 1000000, 0, {1, 1000000}},    // cos(90 deg) is 1.3e-6 with this pi
      {360, 0, 0, 1000000, 0, {1000000, -5}},  // a full turn does not come back exactly
      {720, 0, 0, 1000000, 0, {1000000, -11}},
      {180, 0, 0, 10, 3, {-10, -3}},  // -2.99997 rounds to -3, not -2
      {270, 0, 0, 100, 0, {0, -100}},
      {-90, 0, 0, 100, 0, {0, -100}},
      {45, 0, 0, 100, 0, {71, 71}},
      {45, 0, 0, -7, 0, {-5, -5}},  // -4.9497 rounds away from zero
      {60, 0, 0, 3, 0, {2, 3}},     // 1.5000023 rounds up
      {30, 10, 20, 110, 20, {97, 70}},
      {135, 5, 5, 6, 5, {4, 6}},
      {90, 100, 100, 100, 0, {200, 100}},
  };
  // Positive angles carry +x toward +y. The shortened pi makes a full turn about 5.3e-6 radians
  // too small, so a point one million units out misses by 5.3 and rounds to -5; two turns miss by
  // 10.6 and round to -11.
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    RotatePointDeg(c.angle, c.cx, c.cy, c.px, c.py, &x, &y);
    EXPECT_EQ((Pt{x, y}), c.expected) << c.angle << " deg about (" << c.cx << ", " << c.cy
                                      << ") of (" << c.px << ", " << c.py << ")";
  }
  int32_t y = 0;
  RotatePointDeg(90, 0, 0, 100, 0, nullptr, &y);  // a missing output is skipped
  EXPECT_EQ(y, 100);
}

TEST(KrGeometryTest, FloatTurnMovesEachResultHalfAUnitAwayFromZero) {
  struct Case {
    int32_t angle;
    float cx, cy, px, py, x, y;
  } cases[] = {
      {0, 0, 0, 10, -20, 10.5f, -20.5f},
      {0, 0, 0, 0, 0, 0.5f, 0.5f},       // zero counts as not negative
      {90, 0, 0, 10, 0, 0.5f, 10.5f},    // cos is 1.3e-5 here: 0.0000133 + 0.5
      {180, 1, 1, 3, 1, -1.5f, 1.5f},    // (-1, 1.00000) moved away from zero
      {-90, 0, 0, 0, 4, 4.5f, 0.5f},
  };
  for (const Case& c : cases) {
    float x = 0, y = 0;
    RotatePointDegF(c.angle, c.cx, c.cy, c.px, c.py, &x, &y);
    // The tolerance has to absorb the remainder of the inexact quarter turn, where x comes out
    // near 0.5000133 instead of 0.5.
    EXPECT_NEAR(x, c.x, 1e-4f) << c.angle;
    EXPECT_NEAR(y, c.y, 1e-4f) << c.angle;
  }
  // Out of range and non-finite inputs give defined floats.
  float x = 0, y = 0;
  // These inputs are close to the largest finite float, so the turn and the added half unit must
  // not push the results to infinity.
  RotatePointDegF(0, 0, 0, 3.0e38f, -3.0e38f, &x, &y);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
  RotatePointDegF(45, 0, 0, std::nanf(""), 1, &x, &y);
  EXPECT_TRUE(std::isnan(x));
  RotatePointDegF(45, 0, 0, 1, 1, nullptr, nullptr);  // no outputs: nothing written
}

TEST(KrGeometryTest, TurnedBoxHelpersFollowTheirRules) {
  // Corners in the order (l, t), (r, t), (l, b), (r, b).
  KrPoint corners[4];
  RotateRectCorners(90, 0, 0, 0, 0, 10, 20, corners);
  const Pt expectedCorners[4] = {{0, 0}, {0, 10}, {-20, 0}, {-20, 10}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ((Pt{corners[i].x, corners[i].y}), expectedCorners[i]) << i;

  int32_t x = 0, y = 0;
  KrRotateOffsetPoint(100, 100, 10, 0, 90, &x, &y);  // (90, 100) turned about the centre
  // The offset is subtracted from the centre, giving (100 - 10, 100 - 0). The quarter turn then
  // carries the difference (-10, 0) to (0, -10), which lands on (100, 90).
  EXPECT_EQ((Pt{x, y}), (Pt{100, 90}));

  struct MapCase {
    int32_t x, y, angle1, mirrorX, mirrorY, angle2;
    Pt out;
  } maps[] = {
      {10, 20, 0, 1, 0, 0, {90, 20}},   // mirrored across x = 50 of (0, 0, 100, 50)
      {10, 20, 0, 0, 1, 0, {10, 30}},   // across y = 25
      {10, 20, 0, 2, 2, 0, {10, 20}},   // only 1 mirrors
      {60, 25, 90, 0, 0, 0, {50, 15}},  // turned back a quarter about (50, 25)
      {60, 25, 90, 0, 0, 90, {60, 25}},
      {60, 25, 0, 1, 0, 90, {50, 15}},
  };
  // The point is turned back by angle1, mirrored, then turned forward by angle2, all about the box
  // centre (50, 25). The last row depends on mirroring before the second turn: (60, 25) becomes
  // (40, 25), then (50, 15). Turning first would give (50, 35).
  for (const MapCase& m : maps) {
    KrPoint p = KrMapPointInShape(m.x, m.y, 0, 0, 100, 50, m.angle1, m.mirrorX, m.mirrorY, m.angle2);
    EXPECT_EQ((Pt{p.x, p.y}), m.out) << m.x << "," << m.y;
  }

  struct InCase {
    int32_t x, y, angle;
    bool in;
  } ins[] = {
      {0, 0, 0, true},   {100, 0, 0, true},  {0, 50, 0, true}, {100, 50, 0, true},
      {101, 0, 0, false}, {50, -1, 0, false},
      // Turned a quarter about (50, 25): (50, 75) turns back to (100, 25).
      {50, 75, 90, true}, {50, 76, 90, false}, {100, 25, 90, false},
  };
  for (const InCase& c : ins) {
    // The point is turned back and tested against the upright box with inclusive edges. For
    // example, (100, 25) at 90 degrees goes back to (50, -25), which is above the box, although it
    // lies on the edge of the unturned one.
    EXPECT_EQ(KrPtInRotatedRect(c.x, c.y, 0, 0, 100, 50, c.angle, 50, 25), c.in)
        << c.x << "," << c.y << " at " << c.angle;
    EXPECT_EQ(KrPtInRotatedRect(c.x, c.y, KrRect(0, 0, 100, 50), c.angle, 50, 25), c.in);
  }
  // The test is a square with inclusive sides, not a circle: both differences are 3 here, which
  // passes although the straight distance is about 4.2.
  EXPECT_TRUE(KrPtNearPointRotated(13, 7, 10, 10, 3, 0, 0, 0));
  EXPECT_FALSE(KrPtNearPointRotated(14, 7, 10, 10, 3, 0, 0, 0));
  EXPECT_TRUE(KrPtNearPointRotated(0, 10, 10, 0, 1, 90, 0, 0));
  // A handle square at the end of the range saturates instead of wrapping.
  EXPECT_TRUE(KrPtNearPointRotated(INT32_MAX, 0, INT32_MAX, 0, 5, 0, 0, 0));

  EXPECT_EQ(KrRotatedExtentX(0, 0, 100, 50, 90), 50);
  EXPECT_EQ(KrRotatedExtentY(0, 0, 100, 50, 90), 100);
  EXPECT_EQ(KrRotatedExtentX(0, 0, 100, 50, 0), 100);
  EXPECT_EQ(KrRotatedExtentY(0, 0, 100, 50, 0), 50);
  EXPECT_EQ(KrRotatedExtentX(0, 0, 100, 0, 60), 50);
  // The true width of this range does not fit in 32 bits, so the check only demands that the
  // extent does not wrap to a negative number.
  EXPECT_GE(KrRotatedExtentX(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0), 0);
}

TEST(KrGeometryTest, RotateRectangleGivesTheTurnedBoundingBox) {
  struct Case {
    KrRect r;
    int32_t angle;
    KrRect out;
  } cases[] = {
      {{0, 0, 100, 50}, 0, {0, 0, 100, 50}},
      {{0, 0, 100, 50}, 90, {25, -25, 75, 75}},  // 50 wide, 100 high about (50, 25)
      {{0, 0, 100, 50}, 180, {0, 0, 100, 50}},
      {{0, 0, 100, 100}, 45, {-20, -20, 120, 121}},  // corner offsets truncate: 140 by 141
      {{0, 0, 100, 50}, -90, {25, -25, 75, 75}},
  };
  for (const Case& c : cases) {
    // The turn is about the rectangle's own centre. At 90 degrees the half sizes 50 and 25 swap
    // around (50, 25), giving x from 25 to 75 and y from -25 to 75.
    EXPECT_EQ(KrGeometry::rotate(c.r, c.angle), c.out) << c.r << " by " << c.angle;
    KrRect by;
    KrGeometry::rotateBy(c.r, c.angle, &by);
    EXPECT_EQ(by, c.out);
  }
}

TEST(KrGeometryTest, RotatePointOffsetAndMirrors) {
  int32_t x, y;
  // Here the offset is added to the centre, unlike in KrRotateOffsetPoint: (110, 10) turned a
  // quarter about (10, 10) becomes (10, 110).
  KrGeometry::rotatePointOffset(10, 10, 100, 0, 90, &x, &y);
  EXPECT_EQ((Pt{x, y}), (Pt{10, 110}));

  struct Case {
    int32_t cx, cy, angle, x, y;
    Pt mirrorX, mirrorY;
  } cases[] = {
      {0, 0, 0, 30, 40, {-30, 40}, {30, -40}},
      {100, 100, 0, 130, 90, {70, 90}, {130, 110}},
      // A frame turned by 90 degrees: the mirror axes turn with it.
      {0, 0, 90, 30, 40, {30, -40}, {-30, 40}},
  };
  // The mirror works in the turned frame. At 90 degrees (30, 40) turns back to (40, -30), mirrorX
  // flips it to (-40, -30), and turning forward gives (30, -40), which is what mirrorY gives in an
  // unturned frame.
  for (const Case& c : cases) {
    KrPoint mx, my;
    KrGeometry::mirrorX(c.cx, c.cy, c.angle, c.x, c.y, &mx);
    KrGeometry::mirrorY(c.cx, c.cy, c.angle, c.x, c.y, &my);
    EXPECT_EQ(P(mx), c.mirrorX) << c.angle;
    EXPECT_EQ(P(my), c.mirrorY) << c.angle;
  }
}

TEST(KrGeometryTest, Distances) {
  EXPECT_FLOAT_EQ(KrGeometry::distancePoints(0, 0, 3, 4), 5.0f);
  EXPECT_FLOAT_EQ(KrGeometry::distancePoints(0, 0, 0, 0), 0.0f);
  // Far apart: the squares would wrap in 32 bits.
  EXPECT_FLOAT_EQ(KrGeometry::distancePoints(0, 0, 60000, 80000), 100000.0f);

  struct Case {
    int32_t x0, y0, x1, y1, px, py;
    float line, segment;
    bool projects;
  } cases[] = {
      {0, 0, 0, 10, 5, 5, 5.0f, 5.0f, true},    // vertical line
      {0, 0, 10, 0, 5, 3, 3.0f, 3.0f, true},    // horizontal
      {0, 0, 10, 0, -3, 4, 4.0f, 5.0f, false},  // before the start
      {0, 0, 10, 0, 13, 4, 4.0f, 5.0f, false},  // past the end
      {0, 0, 10, 10, 0, 10, 7.0710678f, 7.0710678f, true},
      {0, 0, 10, 10, 1, 0, 0.70710678f, 0.70710678f, true},
      {2, 2, 2, 2, 5, 6, 3.0f, 5.0f, true},  // a point as segment
  };
  // The line is unbounded while the segment stops at its ends: for (13, 4) the line is 4 away, but
  // the nearest end (10, 0) is 5 away. When both ends coincide the line counts as vertical, so (5,
  // 6) is 3 from x = 2 but 5 from the point.
  for (const Case& c : cases) {
    EXPECT_NEAR(KrGeometry::distanceToLine(c.x0, c.y0, c.x1, c.y1, c.px, c.py), c.line, 1e-5)
        << c.px << "," << c.py;
    EXPECT_NEAR(KrGeometry::distanceToSegment(c.x0, c.y0, c.x1, c.y1, c.px, c.py), c.segment, 1e-5)
        << c.px << "," << c.py;
    EXPECT_EQ(KrGeometry::projectsOntoSegment(c.x0, c.y0, c.x1, c.y1, c.px, c.py), c.projects)
        << c.px << "," << c.py;
  }
  // The line distance truncates m*px - py + (y0 - m*x0) to an integer first:
  // (0, 0)-(2, 1) has slope 0.5, so (3, 0) gives |1.5| -> 1, over sqrt(1.25).
  EXPECT_NEAR(KrGeometry::distanceToLine(0, 0, 2, 1, 3, 0), 1.0f / std::sqrt(1.25f), 1e-6);
}

TEST(KrGeometryTest, AngleOfTurnsCounterClockwiseOnScreen) {
  struct Case {
    KrPoint to;
    double degrees;
  } cases[] = {
      {{0, 0}, 0},     {{10, 0}, 0},      {{0, -10}, 90},   {{-10, 0}, 180}, {{0, 10}, 270},
      {{10, -10}, 45}, {{-10, -10}, 135}, {{-10, 10}, 225}, {{10, 10}, 315},
  };
  // Screen y grows downward, so a target above the origin, at (0, -10), is at 90 degrees. Results
  // run from 0 up to 360 instead of going negative, which puts (0, 10) at 270, and two equal
  // points give 0.
  for (const Case& c : cases) {
    EXPECT_NEAR(KrGeometry::angleOf(KrPoint(0, 0), c.to), c.degrees, 1e-9)
        << c.to.x << "," << c.to.y;
  }
}

}  // namespace

// ---- cubic flattening ----------------------------------------------------------------------

TEST(KrGeometryTest, PointOrderAlongALine) {
  struct Case {
    KrPoint a, b, c;
    int32_t order;
  } cases[] = {
      {{0, 0}, {0, 0}, {0, 0}, 2},    // three equal points
      {{0, 0}, {10, 0}, {5, 0}, 2},   // c between a and b
      {{5, 0}, {0, 0}, {10, 0}, 1},   // a between
      {{0, 0}, {5, 0}, {10, 0}, 3},   // b between
      {{0, 0}, {10, 0}, {5, 3}, 0},   // off the line
      {{0, 0}, {0, 0}, {0, 4}, 0},    // a = b, c above them
      {{0, 10}, {0, 5}, {0, 0}, 3},   // falling y: b between by the last rule
      {{INT32_MIN, 0}, {INT32_MAX, 0}, {0, 0}, 2},  // 64-bit areas
      {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN}, 0},  // past 64 bits
  };
  // The code names the point in the middle: 1 for a, 2 for c, 3 for b, and 0 when no order is
  // reported. In the last row the area product is about 1.8e19, beyond the signed 64-bit maximum
  // of about 9.2e18, and must still not look like a straight line.
  for (const Case& c : cases) {
    EXPECT_EQ(pointOrder(c.a, c.b, c.c), c.order)
        << "(" << c.a.x << "," << c.a.y << ") (" << c.b.x << "," << c.b.y << ") (" << c.c.x
        << "," << c.c.y << ")";
  }
}

TEST(KrGeometryTest, FlattenCubicStopsAtSmallOrStraightPiecesAndNeverOverruns) {
  float out[64] = {};
  // Counts floats, not points, and works as both input and output: new coordinates are appended at
  // this position. Later steps preset it to imitate a partly filled buffer.
  int32_t count = 0;
  const float tiny[8] = {3, 4, 3.5f, 4.5f, 4, 4, 4, 5};
  // A piece that is small enough stores only its start point, here (3, 4), as two floats. Its end
  // point (4, 5) is not stored, and the straight curve below behaves the same way.
  flattenCubic(out, &count, tiny, 64);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 4);

  count = 0;
  const float straight[8] = {0, 0, 10, 0, 20, 0, 30, 0};
  flattenCubic(out, &count, straight, 64);
  EXPECT_EQ(count, 2);

  // More than half full: two end points while room remains, else nothing.
  const float curve[8] = {0, 0, 0, 100, 100, 100, 100, 0};
  // Two end points take four floats. From 6 they would reach 10 and exceed the capacity of 8, so
  // nothing is added; from 7 they reach 11 and fit into 12.
  count = 6;
  flattenCubic(out, &count, curve, 8);
  EXPECT_EQ(count, 6);
  count = 7;
  flattenCubic(out, &count, curve, 12);
  ASSERT_EQ(count, 11);
  // Indices 7 and 9 hold the x of the start and end points, so the curve's ends were appended
  // directly without its control points.
  EXPECT_EQ(out[7], 0);
  EXPECT_EQ(out[9], 100);
  count = 4;  // not more than half: the curve is split
  flattenCubic(out, &count, curve, 8);
  EXPECT_GT(count, 4);
  EXPECT_LE(count, 8);

  // Every capacity, however small, is respected.
  for (int32_t capacity = 0; capacity <= 40; ++capacity) {
    // The array is longer than the largest capacity tried, so at least eight sentinel values
    // always lie past the limit. They are checked after all start positions have run, which
    // catches an overrun from whichever start caused it.
    float guarded[48];
    for (float& g : guarded) g = -7;
    for (int32_t start = 0; start <= capacity; ++start) {
      int32_t n = start;
      flattenCubic(guarded, &n, curve, capacity);
      EXPECT_LE(n, capacity) << capacity << " from " << start;
    }
    for (int32_t i = capacity; i < 48; ++i) ASSERT_EQ(guarded[i], -7) << capacity;
  }

  // Non-finite and huge control points end.
  const float nan = std::nanf("");
  // Ordered comparisons with NaN are false, so a size or straightness test may never succeed on
  // these points. Only termination and the capacity bound are checked, not the stored values.
  const float wild[8] = {nan, 0, 1e30f, -1e30f, INFINITY, 5, 0, nan};
  count = 0;
  flattenCubic(out, &count, wild, 64);
  EXPECT_LE(count, 64);
}
