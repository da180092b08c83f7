// The outline builders: the commands each emits, the zero-coordinate rule
// and the shortening of figures at their ends for line-end decorations.
#include <gtest/gtest.h>

#include <agg_path_storage.h>

#include <cmath>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/geometry/KrArcSource.h"
#include "graphics/geometry/KrOutlineBuilder.h"

namespace {

class OutlineBuilderTest : public KrTestHeap {};

struct Vertex {
  unsigned cmd;
  double x, y;
};

std::vector<Vertex> Vertices(agg::path_storage& path) {
  std::vector<Vertex> out;
  path.rewind(0);
  double x, y;
  unsigned cmd;
  while (!agg::is_stop(cmd = path.vertex(&x, &y))) out.push_back({cmd, x, y});
  return out;
}

int Count(const std::vector<Vertex>& v, unsigned cmd) {
  int n = 0;
  for (const Vertex& e : v) n += (e.cmd & agg::path_cmd_mask) == cmd;
  return n;
}

int Closes(const std::vector<Vertex>& v) {
  int n = 0;
  for (const Vertex& e : v) n += agg::is_end_poly(e.cmd) && agg::is_closed(e.cmd);
  return n;
}

}  // namespace

TEST_F(OutlineBuilderTest, CommandsAndTheZeroCoordinate) {
  {
    agg::path_storage path;
    const KrPoint pts[2] = {{0, 5}, {10, 5}};
    KrOutlineBuilder::addPolyline(path, pts, 2, false, nullptr, nullptr);
    auto v = Vertices(path);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].x, 1.0);  // 0 is taken as 1
    EXPECT_EQ(v[0].y, 5.0);
  }
  {
    agg::path_storage path;
    int32_t l = 0, t = 0, r = 0, b = 10;
    EXPECT_EQ(KrOutlineBuilder::addRectOrLine(path, &l, &t, &r, &b), 1);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(r, 1);
    auto v = Vertices(path);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].x, 1.0);
    EXPECT_EQ(v[1].y, 10.0);
    int32_t c = 3, d = 3, e = 3, f = 3;
    agg::path_storage none;
    EXPECT_EQ(KrOutlineBuilder::addRectOrLine(none, &c, &d, &e, &f), 0);
    EXPECT_EQ(none.total_vertices(), 0u);
  }
  {
    agg::path_storage path;
    const KrPoint pts[6] = {{0, 0}, {10, 0}, {0, 10}, {20, 20}, {30, 20}, {20, 30}};
    const uint16_t counts[2] = {3, 3};
    KrOutlineBuilder::addPolyPolygon(path, pts, counts, 2, nullptr);
    auto v = Vertices(path);
    EXPECT_EQ(Count(v, agg::path_cmd_move_to), 2);
    EXPECT_EQ(Count(v, agg::path_cmd_line_to), 4);
    EXPECT_EQ(Closes(v), 2);
  }
  {
    agg::path_storage path;
    const KrPoint pts[7] = {{0, 0}, {5, 10}, {10, 10}, {15, 0}, {20, -10}, {25, -10}, {30, 0}};
    KrOutlineBuilder::addPolyBezier(path, pts, 7, nullptr, nullptr);
    auto v = Vertices(path);
    EXPECT_EQ(Count(v, agg::path_cmd_move_to), 1);
    EXPECT_EQ(Count(v, agg::path_cmd_curve4), 6);  // two cubic segments
  }
  {
    agg::path_storage path;
    const KrPoint pts[2] = {{10, 10}, {20, 10}};
    const double start[2] = {12, 12};
    EXPECT_EQ(KrOutlineBuilder::addPolylineEnds(path, pts, 2, start, nullptr, nullptr, nullptr,
                                                nullptr, nullptr),
              0);
    EXPECT_EQ(path.total_vertices(), 0u);
  }
}

// A poly-Bezier shortened for its decorations: the cut segments become their
// flattened pieces, the ones between stay whole cubics.
TEST_F(OutlineBuilderTest, BezierEnds) {
  // Three segments along a wave from (10, 50) to (100, 50).
  const KrPoint wave[10] = {{10, 50},  {20, 20},  {30, 20}, {40, 50}, {50, 80},
                            {60, 80},  {70, 50},  {80, 20}, {90, 20}, {100, 50}};
  const double pair[2] = {2, 3};
  {
    agg::path_storage path;
    double endBase[2] = {0, 0}, startBase[2] = {0, 0};
    ASSERT_EQ(KrOutlineBuilder::addBezierEnds(path, wave, 10, pair, pair, endBase, startBase,
                                              nullptr),
              1);
    auto v = Vertices(path);
    ASSERT_GE(v.size(), 5u);
    EXPECT_EQ(v[0].cmd, unsigned(agg::path_cmd_move_to));
    EXPECT_EQ(Count(v, agg::path_cmd_curve4), 3);  // the middle segment, whole
    EXPECT_EQ(Count(v, agg::path_cmd_move_to), 1);
    // The first curve vertex follows the first segment's flattened pieces.
    size_t firstCurve = 0;
    while (v[firstCurve].cmd != agg::path_cmd_curve4) ++firstCurve;
    EXPECT_GT(firstCurve, 2u);
    EXPECT_EQ(v[firstCurve].x, 50);  // the middle segment's first control point
    EXPECT_EQ(v[firstCurve + 2].x, 70);
    // The cuts lie 2 pixels from the ends, the base points further in.
    EXPECT_NEAR(std::hypot(v[0].x - 10, v[0].y - 50), 2.0, 1e-9);
    EXPECT_NEAR(std::hypot(v.back().x - 100, v.back().y - 50), 2.0, 1e-9);
    EXPECT_GT(std::hypot(startBase[0] - 10, startBase[1] - 50), 2.0);
    EXPECT_GT(std::hypot(endBase[0] - 100, endBase[1] - 50), 2.0);
  }
  // Too short for its start shortening: nothing, the start base point at the
  // figure's last point and the end base point at its first.
  {
    agg::path_storage path;
    const KrPoint small[4] = {{10, 10}, {11, 10}, {12, 10}, {13, 10}};
    const double big[2] = {20, 22};
    double endBase[2] = {-1, -1}, startBase[2] = {-1, -1};
    EXPECT_EQ(KrOutlineBuilder::addBezierEnds(path, small, 4, pair, big, endBase, startBase,
                                              nullptr),
              0);
    EXPECT_EQ(path.total_vertices(), 0u);
    EXPECT_EQ(startBase[0], 13);
    EXPECT_EQ(endBase[0], 10);
  }
  // An end pair with shortening 0 keeps the end; its base lies b back from
  // the flattened point before the last.
  {
    agg::path_storage path;
    const KrPoint line[4] = {{10, 10}, {40, 30}, {70, 30}, {100, 10}};
    const double keep[2] = {0, 5};
    double endBase[2] = {0, 0};
    ASSERT_EQ(KrOutlineBuilder::addBezierEnds(path, line, 4, keep, nullptr, endBase, nullptr,
                                              nullptr),
              1);
    auto v = Vertices(path);
    EXPECT_EQ(v.back().x, 100);
    ASSERT_GE(v.size(), 3u);
    ASSERT_GE(v.size(), 4u);
    // 5 back along the flattening from the point before the last.
    double walked = 0;
    for (size_t k = v.size() - 2; k > 0 && walked < 5; --k) {
      const double piece = std::hypot(v[k].x - v[k - 1].x, v[k].y - v[k - 1].y);
      if (walked + piece >= 5) {
        const double f = (5 - walked) / piece;
        EXPECT_NEAR(endBase[0], v[k].x + (v[k - 1].x - v[k].x) * f, 1e-9);
        EXPECT_NEAR(endBase[1], v[k].y + (v[k - 1].y - v[k].y) * f, 1e-9);
      }
      walked += piece;
    }
  }
  // A straight curve is a single flattened piece: its decoration keeps a
  // base point on the line rather than vanishing.
  {
    agg::path_storage path;
    const KrPoint line[4] = {{10, 10}, {40, 10}, {70, 10}, {100, 10}};
    double endBase[2] = {0, 0};
    ASSERT_EQ(KrOutlineBuilder::addBezierEnds(path, line, 4, pair, nullptr, endBase, nullptr,
                                              nullptr),
              1);
    EXPECT_NEAR(endBase[0], 97, 1e-9);
    EXPECT_EQ(endBase[1], 10);
  }
  // From the current point: the figure starts there and the current point
  // becomes the last point, also when nothing is drawn; cuts that cross in
  // one segment draw nothing.
  {
    agg::path_storage path;
    const KrPoint to[3] = {{20, 10}, {30, 10}, {40, 10}};
    double current[2] = {10, 10};
    ASSERT_EQ(KrOutlineBuilder::addBezierEnds(path, to, 3, nullptr, pair, nullptr, nullptr,
                                              current),
              1);
    auto v = Vertices(path);
    EXPECT_NEAR(v[0].x, 12, 1e-9);
    EXPECT_EQ(current[0], 40);
    agg::path_storage crossing;
    const double half[2] = {20, 20};
    double again[2] = {10, 10};
    EXPECT_EQ(KrOutlineBuilder::addBezierEnds(crossing, to, 3, half, half, nullptr, nullptr, again),
              0);
    EXPECT_EQ(crossing.total_vertices(), 0u);
    EXPECT_EQ(again[0], 40);
  }
}

// An arc shortened for its line ends moves its angles along the arc by the
// distances (measured on its own chords); an arc drawn from a given point
// cuts the straight lead first. Results: 2 arc left, 1 only lead left, 0
// nothing left.
TEST_F(OutlineBuilderTest, ArcEndsAreShortenedAlongTheArc) {
  constexpr double kPi = 3.141592653589793;
  struct Case {
    const char* name;
    double a1, a2;      // radians of the source (a quarter of radius 50 unless said)
    bool lead;          // a given start point at (0, 0) with the arc at x = 100
    double s0, b0;      // the first point's shortening and base (s0 < 0: none)
    double s1, b1;      // the arc end's (s1 < 0: none)
    int32_t want;
    double start, end;  // the angles after a result 2
  } cases[] = {
      {"start cut", 0, -kPi / 2, false, 10, 10, -1, 0, 2, -0.2, -kPi / 2},
      {"end cut", 0, -kPi / 2, false, -1, 0, 10, 10, 2, 0, -kPi / 2 + 0.2},
      {"both cut", 0, -kPi / 2, false, 5, 5, 20, 20, 2, -0.1, -kPi / 2 + 0.4},
      {"zero cuts nothing", 0, -kPi / 2, false, 0, 0, 0, 0, 2, 0, -kPi / 2},
      {"cuts cross", 0, -kPi / 2, false, 40, 40, 40, 40, 0, 0, 0},
      {"base past the end", 0, -kPi / 2, false, 10, 90, -1, 0, 0, 0, 0},
      {"lead cut", -kPi, -kPi - 0.5, true, 20, 20, -1, 0, 2, -kPi, -kPi - 0.5},
      {"lead and arc used up", -kPi, -kPi - 0.5, true, -1, 0, 40, 40, 1, 0, 0},
      {"lead passed", -kPi, -kPi - 0.5, true, 111.80339887 + 5, 111.80339887 + 5, -1, 0, 2,
       -kPi - 0.1, -kPi - 0.5},
  };
  for (const Case& c : cases) {
    const double cx = c.lead ? 150 : 50;
    KrArcSource src(cx, 50, 50, 50, c.a1, c.a2, false);
    if (c.lead) {
      double x = 0, y = 0;
      src.setStartPoint(x, y);
    }
    KrArcEnd first, last;
    first.shorten = c.s0;
    first.base = c.b0;
    last.shorten = c.s1;
    last.base = c.b1;
    const int32_t got = src.shortenEnds(c.s0 >= 0 ? &first : nullptr, c.s1 >= 0 ? &last : nullptr);
    EXPECT_EQ(got, c.want) << c.name;
    if (got == 2) {
      EXPECT_NEAR(src.m_dStart, c.start, 2e-3) << c.name;
      EXPECT_NEAR(src.m_dEnd, c.end, 2e-3) << c.name;
    }
    if (c.s1 >= 0 && got == 2) {
      // The cut point lies on the arc at the new end angle.
      EXPECT_NEAR(last.cutX, cx + std::cos(src.m_dEnd) * 50, 1e-6) << c.name;
      EXPECT_NEAR(last.cutY, 50 + std::sin(src.m_dEnd) * 50, 1e-6) << c.name;
      EXPECT_TRUE(last.onArc) << c.name;
    }
  }

  // A lead cut moves the figure's first point along the lead; the arc stays.
  KrArcSource lead(150, 50, 50, 50, -kPi, -kPi - 0.5, false);
  double x = 0, y = 0;
  lead.setStartPoint(x, y);
  KrArcEnd first;
  first.shorten = 20;
  first.base = 30;
  ASSERT_EQ(lead.shortenEnds(&first, nullptr), 2);
  const double len = std::hypot(100.0, 50.0);
  EXPECT_NEAR(lead.m_dStartX, 100 * 20 / len, 1e-9);
  EXPECT_NEAR(lead.m_dStartY, 50 * 20 / len, 1e-9);
  EXPECT_NEAR(first.baseX, 100 * 30 / len, 1e-9);
  EXPECT_FALSE(first.onArc);

  // The arc used up from its end: the cut lies on the lead, 15 short of the
  // arc's start (the arc is 25 long).
  KrArcSource used(150, 50, 50, 50, -kPi, -kPi - 0.5, false);
  x = y = 0;
  used.setStartPoint(x, y);
  KrArcEnd last;
  last.shorten = 40;
  last.base = 40;
  ASSERT_EQ(used.shortenEnds(nullptr, &last), 1);
  EXPECT_NEAR(last.cutX, 100 * (len - 15) / len, 0.05);
  EXPECT_NEAR(last.cutY, 50 * (len - 15) / len, 0.05);
  EXPECT_NEAR(used.m_dEnd, -kPi - 0.5, 1e-12);  // unchanged
}
