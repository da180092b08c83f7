/*
 * Tests KrPointArray, which turns rectangles, ellipses, arcs, pies, Bézier curves and polylines
 * into integer points. Exact points are pinned where rounding is settled, such as the ends of
 * quadrants; elsewhere tolerances or count limits apply. Coordinates grow downward, so a positive
 * arc angle moves toward smaller y, whereas rotate takes +x toward +y. Bad indexes and unusable
 * input are answered with a zero point, an empty result or false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "graphics/geometry/KrPointArray.h"

namespace {

bool same(const KrPoint& a, const KrPoint& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

class KrPointArrayTest : public KrTestHeap {};

TEST_F(KrPointArrayTest, RectanglesPointsAndBounds) {
  EXPECT_EQ(KrPointArray(KrRect(0, 0, 10, 5), false).pointCount(), 4);
  KrPointArray closed(KrRect(0, 0, 10, 5), true);
  ASSERT_EQ(closed.pointCount(), 5);
  EXPECT_TRUE(same(closed.at(2), KrPoint(10, 5)));
  EXPECT_TRUE(same(closed.at(4), closed.at(0)));

  closed.setPoint(5, 99, 99);  // beyond the count: nothing
  EXPECT_EQ(closed.pointCount(), 5);
  closed.setPoint(1, 20, -3);
  // Bounds run through the outermost points themselves: the corner moved to (20, -3) gives right
  // 20 and top -3.
  EXPECT_EQ(closed.bounds(), KrRect(0, -3, 20, 5));
  // A bad index reads as the origin, which a real point can also be; pointCount tells the two
  // apart.
  EXPECT_TRUE(same(closed.at(-1), KrPoint(0, 0)));
  EXPECT_TRUE(same(closed.at(7), KrPoint(0, 0)));

  KrPointArray empty;
  EXPECT_TRUE(empty.bounds().isEmpty());
  EXPECT_EQ(empty.copyOut(), nullptr);
  const KrPoint one[1] = {KrPoint(4, 7)};
  EXPECT_EQ(KrPointArray::boundsOf(one, 1), KrRect(4, 7, 4, 7));
  EXPECT_TRUE(KrPointArray::boundsOf(nullptr, 3).isEmpty());

  KrPointArray set;
  // Two pairs for three points: the third is filled with zeros.
  ASSERT_TRUE(set.setPoints(3, {1, 2, 3, 4}));
  ASSERT_EQ(set.pointCount(), 3);
  EXPECT_TRUE(same(set.at(1), KrPoint(3, 4)));
  EXPECT_TRUE(same(set.at(2), KrPoint(0, 0)));
  // The copy belongs to the caller, who releases it with KrFree; an array without points gives
  // null instead.
  KrPoint* out = set.copyOut();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(same(out[1], KrPoint(3, 4)));
  KrFree(out);

  set.translate(10, -1);
  EXPECT_TRUE(same(set.at(0), KrPoint(11, 1)));
  // Passing true negates y and false negates x, both about the origin.
  set.mirror(true);
  EXPECT_TRUE(same(set.at(0), KrPoint(11, -1)));
  set.mirror(false);
  EXPECT_TRUE(same(set.at(0), KrPoint(-11, -1)));
}

TEST_F(KrPointArrayTest, RotationTruncatesAndSkipsWholeTurns) {
  KrPointArray a;
  a.addPoint(1000, 0);
  // Whole turns leave the points as they are; sine, cosine and truncation could cost units, as the
  // quarter turn below does.
  a.rotate(720);
  EXPECT_TRUE(same(a.at(0), KrPoint(1000, 0)));
  a.rotate(90);  // single-precision angle, truncated: one unit short
  EXPECT_EQ(a.at(0).x, 0);
  EXPECT_EQ(a.at(0).y, 999);
}

TEST_F(KrPointArrayTest, EllipsePolygonsFollowTheQuadrantSteps) {
  // A one-unit box: the smallest exponent, 4 x (floor(pi/2 x 8) + 1) points.
  KrPointArray dot;
  dot.addEllipse(7, 9, 1, 1);
  ASSERT_EQ(dot.pointCount(), 52);
  for (int32_t i = 0; i < 52; ++i) EXPECT_TRUE(same(dot.at(i), KrPoint(7, 9))) << i;

  KrPointArray e;
  e.addEllipse(0, 0, 201, 101);  // centre (100, 50), radii 100 and 50
  const int32_t n = e.pointCount();
  ASSERT_GT(n, 100);
  // The four quadrants hold equal numbers of points, so multiples of n / 4 land on the axis
  // points.
  ASSERT_EQ(n % 4, 0);
  EXPECT_TRUE(same(e.at(0), KrPoint(200, 50)));      // right-middle first
  EXPECT_TRUE(same(e.at(n / 4), KrPoint(100, 0)));   // then top-middle
  EXPECT_TRUE(same(e.at(n / 2), KrPoint(0, 50)));    // left-middle
  EXPECT_TRUE(same(e.at(3 * n / 4), KrPoint(100, 100)));
  for (int32_t i = 0; i < n; ++i) {
    const double dx = (e.at(i).x - 100) / 100.0, dy = (e.at(i).y - 50) / 50.0;
    // An error of one unit on both axes shifts the sum by at most about 0.045 at radii 100 and 50,
    // so 0.05 leaves room for rounding and little more.
    EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.05) << i;
  }

  // A quarter the other way: the fourth quadrant, from right-middle down.
  KrPointArray q;
  // Angles count sixteenths of a degree: 1440 is 90 degrees, and the minus sign sends the arc down
  // the screen.
  q.addArc(0, 0, 201, 101, 0, -1440);
  ASSERT_GT(q.pointCount(), 10);
  EXPECT_NEAR(q.at(0).x, 200, 1);
  EXPECT_NEAR(q.at(0).y, 50, 1);
  EXPECT_NEAR(q.at(q.pointCount() - 1).x, 100, 1);
  EXPECT_NEAR(q.at(q.pointCount() - 1).y, 100, 1);
  for (int32_t i = 1; i < q.pointCount(); ++i) EXPECT_GE(q.at(i).y, q.at(i - 1).y) << i;

  // A positive quarter turns up from three o'clock.
  KrPointArray up;
  up.addArc(0, 0, 201, 101, 0, 1440);
  EXPECT_NEAR(up.at(0).y, 50, 1);
  EXPECT_NEAR(up.at(up.pointCount() - 1).x, 100, 1);
  EXPECT_NEAR(up.at(up.pointCount() - 1).y, 0, 1);

  KrPointArray none;
  none.addArc(0, 0, 0, 10, 0, 1440);
  EXPECT_EQ(none.pointCount(), 0);
  none.addArc(0, 0, 10, 10, 0, 0);
  EXPECT_EQ(none.pointCount(), 0);
}

TEST_F(KrPointArrayTest, HostileArcsStayBounded) {
  KrPointArray big;
  big.addEllipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_LE(big.pointCount(), KrPointArray::kMaxAppended);
  EXPECT_GT(big.pointCount(), 0);
  // Reuses the filled array: the count after both calls must stay within the one limit, even for a
  // sweep of about 173 turns.
  big.addArc(-1000000000, 0, 2000000000, 5, 123, -999999);
  EXPECT_LE(big.pointCount(), KrPointArray::kMaxAppended);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN makes ordered comparisons false, so a test such as step <= 0 would miss it. A step of
  // 1e-12f would ask for more than 10^12 samples, and adding it to a float angle near 359 changes
  // nothing, so a loop that merely added steps would not end.
  struct Case {
    float start, end, step;
    int32_t atMost;
  } cases[] = {
      {0, 90, 0, 2},       // a zero step: start and end only
      {0, 90, -1, 2},
      {0, 90, nan, 2},
      {nan, 90, 0.1f, 0},  // non-finite angles: nothing
      {0, inf, 0.1f, 0},
      {0, 359, 1e-12f, KrPointArray::kMaxAppended},
  };
  for (const Case& c : cases) {
    KrPointArray a;
    a.addArcF(0, 0, 1000, 1000, c.start, c.end, false, false, c.step);
    EXPECT_LE(a.pointCount(), c.atMost) << c.start << " " << c.end << " " << c.step;
  }
}

TEST_F(KrPointArrayTest, SampledArcsAndPies) {
  KrPointArray a;
  // A width of 200 reaches x = 200 here, while addEllipse above needs 201 for the same point.
  a.addArcF(0, 0, 200, 100, 0, 90, false, false, 0.1f);
  ASSERT_GE(a.pointCount(), 10);
  EXPECT_TRUE(same(a.at(0), KrPoint(200, 50)));
  EXPECT_TRUE(same(a.at(a.pointCount() - 1), KrPoint(100, 0)));
  // Fine steps can round to the same integer point; such repeats must not be stored.
  for (int32_t i = 1; i < a.pointCount(); ++i) EXPECT_FALSE(same(a.at(i), a.at(i - 1))) << i;

  KrPointArray cw;
  // Clockwise from 0 to 90 covers the other 270 degrees, through the bottom and the left.
  cw.addArcF(0, 0, 200, 100, 0, 90, true, true, 0.1f);  // the long way, first left out
  EXPECT_FALSE(same(cw.at(0), KrPoint(200, 50)));
  EXPECT_GT(cw.at(0).y, 50);  // clockwise goes down first
  EXPECT_TRUE(same(cw.at(cw.pointCount() - 1), KrPoint(100, 0)));

  // The first argument is the centre and angles run anticlockwise on screen: (5, 0) lies above it
  // and gives 90. Equal points have no direction and give 0.
  EXPECT_DOUBLE_EQ(KrPointArray::angleOf(KrPoint(5, 5), KrPoint(5, 0)), 90);
  EXPECT_DOUBLE_EQ(KrPointArray::angleOf(KrPoint(5, 5), KrPoint(5, 9)), 270);
  EXPECT_DOUBLE_EQ(KrPointArray::angleOf(KrPoint(5, 5), KrPoint(0, 5)), 180);
  EXPECT_DOUBLE_EQ(KrPointArray::angleOf(KrPoint(5, 5), KrPoint(5, 5)), 0);

  KrPointArray pie;
  pie.addPie(KrRect(0, 0, 100, 100), KrPoint(100, 50), KrPoint(50, 0));
  ASSERT_GE(pie.pointCount(), 4);
  EXPECT_TRUE(same(pie.at(0), KrPoint(50, 50)));
  EXPECT_TRUE(same(pie.at(1), KrPoint(100, 50)));
  EXPECT_TRUE(same(pie.at(pie.pointCount() - 2), KrPoint(50, 0)));
  EXPECT_TRUE(same(pie.at(pie.pointCount() - 1), KrPoint(50, 50)));
}

TEST_F(KrPointArrayTest, BeziersFlattenInsideTheirHullAndEndAtTheEndPoint) {
  const KrPoint arch[4] = {KrPoint(0, 0), KrPoint(0, 100), KrPoint(100, 100), KrPoint(100, 0)};
  KrPointArray a;
  ASSERT_TRUE(a.addBezier(arch, false));
  ASSERT_GT(a.pointCount(), 8);
  EXPECT_LE(a.pointCount(), 2 * 102);
  EXPECT_TRUE(same(a.at(0), KrPoint(0, 0)));
  EXPECT_TRUE(same(a.at(a.pointCount() - 1), KrPoint(100, 0)));
  for (int32_t i = 0; i < a.pointCount(); ++i) {
    // The height limit is the curve's own peak, not the control points' 100: halfway along, y = (3
    // * 100 + 3 * 100) / 8 = 75.
    EXPECT_TRUE(a.at(i).x >= 0 && a.at(i).x <= 100 && a.at(i).y >= 0 && a.at(i).y <= 75) << i;
  }
  // A straight curve keeps its two ends: nothing vanishes.
  const KrPoint line[4] = {KrPoint(0, 0), KrPoint(10, 0), KrPoint(20, 0), KrPoint(30, 0)};
  KrPointArray l;
  ASSERT_TRUE(l.addBezier(line, false));
  ASSERT_EQ(l.pointCount(), 2);
  EXPECT_TRUE(same(l.at(1), KrPoint(30, 0)));

  // Two segments of a poly-Bézier join without repeating the shared point.
  const KrPoint two[7] = {KrPoint(0, 0),   KrPoint(0, 50),   KrPoint(50, 50), KrPoint(50, 0),
                          KrPoint(50, -50), KrPoint(100, -50), KrPoint(100, 0)};
  KrPointArray p;
  ASSERT_TRUE(p.addPolyBezier(two, 7, false));
  EXPECT_TRUE(same(p.at(p.pointCount() - 1), KrPoint(100, 0)));
  for (int32_t i = 1; i < p.pointCount(); ++i) EXPECT_FALSE(same(p.at(i), p.at(i - 1))) << i;

  // Differences between these coordinates reach 2^32 - 1, which int32_t cannot hold.
  const KrPoint huge[4] = {KrPoint(INT32_MIN, INT32_MIN), KrPoint(INT32_MAX, INT32_MIN),
                           KrPoint(INT32_MIN, INT32_MAX), KrPoint(INT32_MAX, INT32_MAX)};
  KrPointArray h;
  EXPECT_TRUE(h.addBezier(huge, false));
  EXPECT_LE(h.pointCount(), KrPointArray::kMaxAppended + 1);
}

TEST_F(KrPointArrayTest, PolylinesBecomeMidpointCubicChains) {
  const KrPoint five[5] = {KrPoint(0, 0), KrPoint(10, 0), KrPoint(10, 10), KrPoint(0, 10),
                           KrPoint(0, 21)};
  KrPointArray a;
  int32_t n = 5;
  // n goes in as the polyline's count and comes back as the chain's. Points 0, 2 and 4 stay on the
  // curve, and the midpoints of the two spans between them become the controls, for example (10 +
  // 21) / 2 = 15 after truncation. Two segments need 1 + 2 * 3 = 7 points.
  ASSERT_TRUE(a.bezierFromPolyline(five, &n));
  ASSERT_EQ(n, 7);
  ASSERT_EQ(a.pointCount(), 7);
  const KrPoint want[7] = {KrPoint(0, 0),  KrPoint(5, 0),  KrPoint(10, 5), KrPoint(10, 10),
                           KrPoint(5, 10), KrPoint(0, 15), KrPoint(0, 21)};
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(same(a.at(i), want[i])) << i;

  // An even list closes on its last point with whole segments.
  KrPointArray b;
  ASSERT_TRUE(b.bezierFromPolyline({0, 0, -9, 0, -9, -9, 0, -9}));
  ASSERT_EQ(b.pointCount(), 7);
  EXPECT_TRUE(same(b.at(1), KrPoint(-4, 0)));  // halves toward zero
  // The fourth point has no partner left, so it serves as both the second control and the end of
  // the last segment.
  EXPECT_TRUE(same(b.at(5), KrPoint(0, -9)));
  EXPECT_TRUE(same(b.at(6), KrPoint(0, -9)));

  n = 2;
  // Two points are too few; the refusal leaves the 7 points of the earlier call in place.
  EXPECT_FALSE(a.bezierFromPolyline(five, &n));
  EXPECT_EQ(a.pointCount(), 7);
}
