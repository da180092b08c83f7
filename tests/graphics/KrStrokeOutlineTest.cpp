// The outline of a stroke drawn with the painter's pen: half the width to
// each side of the centre line and beyond both ends.
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/painter/KrSnapStroke.h"
#include "graphics/painter/KrStrokeOutline.h"
#include "common/KrTestHeap.h"

namespace {

class KrStrokeOutlineTest : public KrTestHeap {};

struct Bounds {
  float l, t, r, b;
};

// The list must not be empty, because the first point seeds all four sides. The callers assert the
// result or the point count first.
Bounds boundsOf(const std::vector<KrPointF>& pts) {
  Bounds b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const KrPointF& p : pts) {
    b.l = std::min(b.l, p.x);
    b.t = std::min(b.t, p.y);
    b.r = std::max(b.r, p.x);
    b.b = std::max(b.b, p.y);
  }
  return b;
}

TEST_F(KrStrokeOutlineTest, OutlinesSurroundTheStroke) {
  KrPainter painter;
  // The second argument is the width: 4 puts 2 units on each side of the centre line, so the
  // single point (5, 5) gives a square from 3 to 7.
  KrPen pen(1, 4, 0, 0, 0);
  painter.selectPen(&pen);
  // A point with a NaN coordinate is dropped rather than ending the stroke, so the last case
  // expects the same six points and bounds as the plain horizontal line.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<KrPointF> points;
    size_t count;
    Bounds bounds;
  };
  const std::vector<Case> cases = {
      {"one point", {{5, 5}}, 4, {3, 3, 7, 7}},
      {"repeated point", {{5, 5}, {5, 5}, {5, 5}}, 4, {3, 3, 7, 7}},
      {"horizontal", {{0, 0}, {10, 0}}, 6, {-2, -2, 12, 2}},
      {"vertical", {{0, 0}, {0, 10}}, 6, {-2, -2, 2, 12}},
      {"corner", {{0, 0}, {10, 0}, {10, 10}}, 8, {-2, -2, 12, 12}},
      {"bad points left out", {{0, 0}, {nan, 3}, {10, 0}}, 6, {-2, -2, 12, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<KrPointF> out;
    ASSERT_TRUE(KrStrokeOutlinePoints(&painter, k.points.data(),
                                      static_cast<int32_t>(k.points.size()), &out));
    ASSERT_EQ(out.size(), k.count);
    const Bounds b = boundsOf(out);
    EXPECT_NEAR(b.l, k.bounds.l, 0.01);
    EXPECT_NEAR(b.t, k.bounds.t, 0.01);
    EXPECT_NEAR(b.r, k.bounds.r, 0.01);
    EXPECT_NEAR(b.b, k.bounds.b, 0.01);
  }
  // Starts with a point in it, so the empty check after the first refused call shows that a
  // failure clears the output.
  std::vector<KrPointF> out{{1, 1}};
  const KrPointF one{1, 1};
  EXPECT_FALSE(KrStrokeOutlinePoints(&painter, nullptr, 3, &out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(KrStrokeOutlinePoints(&painter, &one, 0, &out));
  EXPECT_FALSE(KrStrokeOutlinePoints(&painter, &one, 1, nullptr));
  // Without a pen the stroke is one unit wide.
  ASSERT_TRUE(KrStrokeOutlinePoints(nullptr, &one, 1, &out));
  EXPECT_NEAR(boundsOf(out).r, 1.5f, 0.01);
}

}  // namespace

// --- the stroke generator and its pixel-snap mode ---------------------------------------------

namespace {

struct Pt {
  double x, y;
};

// The commands hold everything up to the stop, the points only real vertices, so the two lists can
// differ in length and must not be indexed together.
struct Stroked {
  std::vector<Pt> points;
  std::vector<unsigned> cmds;
};

// The default width of 3 is odd on purpose for the snap cases: its half, 1.5, puts the edges of a
// line on a whole coordinate at half pixels.
struct StrokeSetup {
  double width = 3;
  agg::line_cap_e cap = agg::butt_cap;
  agg::line_join_e join = agg::miter_join;
  double miterLimit = 2;
};

// Both stroke converters get their settings here, so a difference between their outlines can only
// come from the converter itself or its snap mode.
template <class S>
void setUp(S& s, const StrokeSetup& o) {
  s.width(o.width);
  s.line_cap(o.cap);
  s.line_join(o.join);
  s.inner_join(agg::inner_miter);
  s.miter_limit(o.miterLimit);
  s.inner_miter_limit(1.01);
  s.approximation_scale(1.0);
}

template <class S>
Stroked collect(S& s) {
  Stroked out;
  double x, y;
  unsigned cmd;
  s.rewind(0);
  while (!agg::is_stop(cmd = s.vertex(&x, &y))) {
    out.cmds.push_back(cmd);
    // Polygon-end commands carry flags and no coordinates, so x and y are stored only for vertex
    // commands.
    if (agg::is_vertex(cmd)) out.points.push_back({x, y});
  }
  return out;
}

agg::path_storage figure(std::initializer_list<Pt> pts, bool closed = false) {
  agg::path_storage p;
  bool first = true;
  for (const Pt& q : pts) {
    if (first) {
      p.move_to(q.x, q.y);
    } else {
      p.line_to(q.x, q.y);
    }
    first = false;
  }
  // Closing adds an end-of-polygon command, after which the stroker joins the last segment to the
  // first instead of capping two ends.
  if (closed) p.close_polygon();
  return p;
}

// The path is taken by non-const reference because reading it moves its own iterator. The
// comparisons therefore give each converter a fresh copy of the figure.
Stroked snapped(agg::path_storage& p, const StrokeSetup& o, bool snap = true) {
  KrSnapStroke<agg::path_storage> s(p);
  setUp(s, o);
  s.pixel_snap(snap);
  return collect(s);
}

Stroked reference(agg::path_storage& p, const StrokeSetup& o) {
  agg::conv_stroke<agg::path_storage> s(p);
  setUp(s, o);
  return collect(s);
}

// Whether `want` appears in `got` as consecutive points (to 1/1000).
bool containsRun(const std::vector<Pt>& got, const std::vector<Pt>& want) {
  // Adding to i instead of subtracting the sizes keeps the unsigned arithmetic from wrapping when
  // the wanted run is the longer one. A run that continues from the last point to the first is not
  // found.
  for (size_t i = 0; i + want.size() <= got.size(); ++i) {
    bool all = true;
    for (size_t k = 0; k < want.size() && all; ++k) {
      all = std::fabs(got[i + k].x - want[k].x) < 1e-3 && std::fabs(got[i + k].y - want[k].y) < 1e-3;
    }
    if (all) return true;
  }
  return false;
}

std::string dump(const std::vector<Pt>& pts) {
  std::string s;
  for (const Pt& p : pts) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
  return s;
}

}  // namespace

// Snapping goes down to the whole pixel, also below zero (-0.3 gives -1, not 0), with a tolerance
// of about a thousandth: 20.999 counts as 21, while 20.998 falls to 20.
TEST_F(KrStrokeOutlineTest, StrokeSnapsCoordinatesToWholePixels) {
  const struct {
    double in, out;
  } cases[] = {{21.5, 21}, {18.5, 18}, {20.998, 20}, {20.999, 21}, {-0.3, -1}, {-2, -2}, {7, 7}};
  for (const auto& c : cases) EXPECT_EQ(KrSnapCoord(c.in), c.out) << c.in;
}

// With the mode off, and in pixel-snap mode on figures without horizontal or
// vertical segments, the outline is exactly AGG's stroke converter's.
TEST_F(KrStrokeOutlineTest, StrokeMatchesAggWhereNothingSnaps) {
  const agg::line_join_e joins[] = {agg::miter_join, agg::miter_join_revert, agg::round_join,
                                    agg::bevel_join, agg::miter_join_round};
  const agg::line_cap_e caps[] = {agg::butt_cap, agg::square_cap, agg::round_cap};
  for (agg::line_join_e j : joins) {
    for (agg::line_cap_e c : caps) {
      for (int closed = 0; closed < 2; ++closed) {
        StrokeSetup o;
        o.width = 5;
        o.cap = c;
        o.join = j;
        // Has a horizontal and a vertical segment, which the snap mode would move, so it is used
        // with the mode off. No segment of the diagonal figure is parallel to an axis, not even
        // the closing one.
        auto axisFigure = [&] {
          return figure({{10, 10}, {40, 10}, {40, 40}, {12, 38}, {30, 20}}, closed != 0);
        };
        auto diagonalFigure = [&] {
          return figure({{10, 11}, {40, 13}, {41, 40}, {12, 38}, {30, 21}}, closed != 0);
        };
        agg::path_storage a = axisFigure(), b = axisFigure();
        Stroked off = snapped(a, o, false), agg = reference(b, o);
        EXPECT_EQ(off.cmds, agg.cmds) << j << " " << c << " " << closed;
        ASSERT_EQ(off.points.size(), agg.points.size());
        for (size_t i = 0; i < off.points.size(); ++i) {
          // Compared for exact equality, not nearness: the snapping converter has to do the same
          // arithmetic as AGG's, down to the last bit.
          EXPECT_EQ(off.points[i].x, agg.points[i].x);
          EXPECT_EQ(off.points[i].y, agg.points[i].y);
        }
        // The local variable agg does not get in the way here, since a name before :: is looked up
        // only among namespaces, types and templates.
        agg::path_storage d = diagonalFigure(), e = diagonalFigure();
        Stroked on = snapped(d, o, true), agg2 = reference(e, o);
        EXPECT_EQ(on.cmds, agg2.cmds);
        ASSERT_EQ(on.points.size(), agg2.points.size());
        for (size_t i = 0; i < on.points.size(); ++i) {
          EXPECT_EQ(on.points[i].x, agg2.points[i].x);
          EXPECT_EQ(on.points[i].y, agg2.points[i].y);
        }
      }
    }
  }
}

TEST_F(KrStrokeOutlineTest, StrokeSnappedCapsJoinsAndMiters) {
  struct Case {
    const char* name;
    std::vector<Pt> fig;
    StrokeSetup setup;
    std::vector<Pt> expected;  // a run of the outline
  };
  StrokeSetup butt, round, miter, roundJoin;
  round.cap = agg::round_cap;
  roundJoin.join = agg::round_join;
  // At width 3 the edges of y = 20 are 21.5 and 18.5, which snap to 21 and 18. The round cap then
  // consists of two quarter circles of radius 1, about (10, 20) and (10, 19), with a straight step
  // of one pixel between them: 1 + 1 + 1 = 3. In the round join the middle point stays fractional:
  // x is 20 + 1.5 * 0.7071 = 21.061.
  const Case cases[] = {
      {"butt caps", {{10.3, 20}, {50.7, 20}}, butt, {{10, 21}, {10, 18}, {50, 18}, {50, 21}}},
      {"round caps",
       {{10.3, 20}, {50.7, 20}},
       round,
       {{10, 21}, {9.293, 20.707}, {9, 20}, {9, 19}, {9.293, 18.293}, {10, 18},
        {50, 18}, {50.707, 18.293}, {51, 19}, {51, 20}, {50.707, 20.707}, {50, 21}}},
      {"vertical round cap",
       {{20, 10}, {20, 40}},
       round,
       {{18, 10}, {18.293, 9.293}, {19, 9}, {20, 9}, {20.707, 9.293}, {21, 10}}},
      {"outer miter", {{10, 10}, {40, 10}, {40, 40}}, miter, {{41, 8}}},
      {"inner miter", {{10, 10}, {40, 10}, {40, 40}}, miter, {{38, 11}}},
      {"round join", {{20, 10}, {20, 40}, {5, 40}}, roundJoin, {{21, 39}, {21.061, 40.061}, {20, 41}}},
  };
  for (const Case& c : cases) {
    // Built by hand because figure() takes an initializer list, which cannot be made from a
    // vector.
    agg::path_storage p;
    p.move_to(c.fig[0].x, c.fig[0].y);
    for (size_t i = 1; i < c.fig.size(); ++i) p.line_to(c.fig[i].x, c.fig[i].y);
    const Stroked s = snapped(p, c.setup);
    EXPECT_TRUE(containsRun(s.points, c.expected)) << c.name << ": " << dump(s.points);
  }
  // Without the mode the miter corners are AGG's.
  agg::path_storage p = figure({{10, 10}, {40, 10}, {40, 40}});
  // The exact corners lie 1.5 from (40, 10) in both directions, (41.5, 8.5) outside and (38.5,
  // 11.5) inside. The snapped cases above expect them at (41, 8) and (38, 11).
  const Stroked exact = snapped(p, miter, false);
  EXPECT_TRUE(containsRun(exact.points, {{41.5, 8.5}}));
  EXPECT_TRUE(containsRun(exact.points, {{38.5, 11.5}}));
}

TEST_F(KrStrokeOutlineTest, StrokeOddRoundCapHasItsOnePixelStep) {
  // Width 5: radius 2, four arc steps; the third arc point comes twice, once
  // on the snapped row and once a pixel across the stroke.
  StrokeSetup o;
  o.width = 5;
  o.cap = agg::round_cap;
  agg::path_storage p = figure({{10.4, 20}, {40, 20}});
  const Stroked s = snapped(p, o);
  // Seven points make up the first cap: its two ends, the four arc points and the one repeat. The
  // arc points lie 36 degrees apart, so the third is at 20 - 2 * sin(18) = 19.382.
  ASSERT_GE(s.points.size(), 7u);
  EXPECT_EQ(s.points[0].y, 22);  // snap(20 + 2.5)
  EXPECT_EQ(s.points[6].y, 17);  // snap(20 - 2.5)
  EXPECT_EQ(s.points[3].x, s.points[4].x);
  EXPECT_EQ(s.points[3].y, 19);  // snap(19.382)
  EXPECT_NEAR(s.points[4].y, 18.382, 1e-3);  // 19.382 moved, not snapped
  EXPECT_NEAR(s.points[5].y, 17.382, 1e-3);  // later points carry the move
}

TEST_F(KrStrokeOutlineTest, StrokeMiterOfDiagonalAndHorizontalComesTwice) {
  StrokeSetup o;
  agg::path_storage p = figure({{10, 10}, {30, 10}, {45, 30}});
  const Stroked s = snapped(p, o);
  agg::path_storage q = figure({{10, 10}, {30, 10}, {45, 30}});
  const Stroked exact = snapped(q, o, false);
  // The outer corner: snapped on the horizontal's side, then exact.
  ASSERT_EQ(s.points.size(), exact.points.size() + 2);
  bool found = false;
  for (size_t i = 0; i + 1 < s.points.size(); ++i) {
    const Pt& a = s.points[i];
    const Pt& b = s.points[i + 1];
    // A snapped point must be followed directly by its exact twin. The last condition rules out
    // two equal points at whole coordinates, which would otherwise pass as a snapped pair.
    if (a.x == KrSnapCoord(b.x) && a.y == KrSnapCoord(b.y) && (a.x != b.x || a.y != b.y)) found = true;
  }
  EXPECT_TRUE(found) << dump(s.points);
}
