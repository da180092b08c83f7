// Pen stroke smoothing: the jitter filter, the midpoint curve and its
// carry-over between batches, the three-point control points and the
// segment midpoint, and far points that must not overflow the lengths.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrPenStrokeSmooth.h"
#include "tests/common/KrTestHeap.h"

namespace {

class KrPenStrokeSmoothTest : public KrTestHeap {};

using Points = std::vector<std::pair<int32_t, int32_t>>;

void setList(KrPointList* list, const Points& points) {
  list->resize(0);
  for (const auto& p : points) list->append(KrPoint(p.first, p.second));
}

Points listOf(const KrPointList& list) {
  Points out;
  for (uint32_t i = 0; i < list.count(); ++i) {
    out.emplace_back(list.elementAt(i)->x, list.elementAt(i)->y);
  }
  return out;
}

std::string show(const Points& p) {
  std::string s;
  for (const auto& q : p) s += "(" + std::to_string(q.first) + "," + std::to_string(q.second) + ")";
  return s;
}

TEST_F(KrPenStrokeSmoothTest, FirstBatchesSmoothAsTheTableSays) {
  struct Case {
    const char* name;
    Points raw;
    bool final;
    Points chain;
    Points carry;
  };
  const Case cases[] = {
      // P0, P0, ((P0 + P1) / 2 + P0) / 2, P1.
      {"two points", {{0, 0}, {8, 4}}, false, {{0, 0}, {0, 0}, {2, 1}, {8, 4}}, {{0, 0}, {8, 4}}},
      // (11,1) is a short wiggle whose bends turn opposite ways, (12,0) is
      // short and straight, (30,0) steps 20 pixels: over the threshold.
      {"six points",
       {{0, 0}, {10, 0}, {11, 1}, {12, 0}, {30, 0}, {40, 0}},
       false,
       {{0, 0}, {0, 0}, {1, 0}, {5, 0}, {8, 0}, {15, 0}, {30, 0}},
       {{10, 0}, {30, 0}, {40, 0}}},
      // The pen lifted: the last point ends the curve.
      {"six points, final",
       {{0, 0}, {10, 0}, {11, 1}, {12, 0}, {30, 0}, {40, 0}},
       true,
       {{0, 0}, {0, 0}, {1, 0}, {5, 0}, {8, 0}, {12, 0}, {20, 0}, {27, 0}, {32, 0}, {40, 0}},
       {{30, 0}, {40, 0}}},
      // Leading repeats are dropped before smoothing.
      {"repeated leading points",
       {{5, 5}, {5, 5}, {5, 5}, {9, 9}},
       false,
       {{5, 5}, {5, 5}, {6, 6}, {9, 9}},
       {{5, 5}, {9, 9}}},
      {"only repeats", {{5, 5}, {5, 5}, {5, 5}}, false, {}, {{5, 5}}},
      {"one point", {{3, 3}}, true, {}, {{3, 3}}},
      // Halves truncate toward zero.
      {"negative halves", {{0, 0}, {-7, -3}}, false, {{0, 0}, {0, 0}, {-1, 0}, {-7, -3}},
       {{0, 0}, {-7, -3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KrPointList raw, chain;
    setList(&raw, c.raw);
    SmoothStrokePoints(&raw, &chain, c.final);
    EXPECT_EQ(show(listOf(chain)), show(c.chain));
    EXPECT_EQ(show(listOf(raw)), show(c.carry));
  }
}

// A stroke smoothed in batches is one chain: each batch replaces the
// provisional last piece, and a batch of fewer than four points waits.
TEST_F(KrPenStrokeSmoothTest, LaterBatchesContinueTheChain) {
  KrPointList raw, chain;
  setList(&raw, {{0, 0}, {10, 0}, {11, 1}, {12, 0}, {30, 0}, {40, 0}});
  SmoothStrokePoints(&raw, &chain, false);
  const Points first = listOf(chain);
  // Three raw points: nothing changes.
  raw.append(KrPoint(40, 30));
  ASSERT_EQ(raw.count(), 4u);
  KrPointList three;
  setList(&three, {{10, 0}, {30, 0}, {40, 0}});
  SmoothStrokePoints(&three, &chain, false);
  EXPECT_EQ(show(listOf(chain)), show(first));
  EXPECT_EQ(show(listOf(three)), show({{10, 0}, {30, 0}, {40, 0}}));
  // Four: the chain keeps all but its last two points and goes on from the
  // proper piece toward the midpoint of (10,0) and (30,0).
  SmoothStrokePoints(&raw, &chain, true);
  const Points now = listOf(chain);
  ASSERT_GE(now.size(), first.size());
  for (size_t i = 0; i + 2 < first.size(); ++i) EXPECT_EQ(now[i], first[i]) << i;
  EXPECT_EQ((now.size() - 1) % 3, 0u) << "start point and whole pieces";
  EXPECT_EQ(now.back(), std::make_pair(40, 30));
  // The same stroke in one batch gives the same chain.
  KrPointList once, whole;
  setList(&once, {{0, 0}, {10, 0}, {11, 1}, {12, 0}, {30, 0}, {40, 0}, {40, 30}});
  SmoothStrokePoints(&once, &whole, true);
  EXPECT_EQ(show(listOf(whole)), show(now));
  EXPECT_EQ(show(now), show({{0, 0}, {0, 0}, {1, 0}, {5, 0}, {8, 0}, {12, 0}, {20, 0}, {27, 0},
                             {32, 7}, {40, 30}}));
}

TEST_F(KrPenStrokeSmoothTest, JitterTestTable) {
  struct Case {
    const char* name;
    KrPoint a, b, c, d;
    bool drop;
  };
  const Case cases[] = {
      {"wiggle turning both ways", {0, 0}, {10, 0}, {11, 1}, {12, 0}, true},
      {"short and straight", {0, 0}, {10, 0}, {12, 0}, {30, 0}, true},
      {"long step", {0, 0}, {10, 0}, {30, 0}, {40, 0}, false},
      {"sharp turn back", {0, 0}, {10, 0}, {11, 0}, {10, 0}, false},
      {"bends the same way", {0, 0}, {10, 0}, {11, 1}, {11, 3}, false},
      // Far points: squared lengths in 32 bits would wrap to small or
      // negative values and drop these; clamped and 64-bit they stay.
      {"far candidate", {0, 0}, {10, 0}, {65546, 0}, {65547, 0}, false},
      {"far ends", {-2147483647, 0}, {0, 0}, {1, 1}, {2147483647, 0}, true},
      {"far step", {0, 0}, {0, 0}, {0, 46341}, {0, 46342}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsStrokeJitter(c.a, c.b, c.c, c.d), c.drop);
  }
}

TEST_F(KrPenStrokeSmoothTest, ControlPointsAndMidpoints) {
  int32_t out[6] = {-1, -1, -1, -1, -1, -1};
  StrokeControlPoints(KrPoint(0, 0), KrPoint(6, 6), KrPoint(12, 0), out, false);
  EXPECT_EQ(out[0], -1) << "the first pair is untouched without withFirst";
  EXPECT_EQ(out[1], -1);
  EXPECT_EQ(out[2], 4);
  EXPECT_EQ(out[3], 6);
  EXPECT_EQ(out[4], 8);
  EXPECT_EQ(out[5], 6);
  StrokeControlPoints(KrPoint(0, 0), KrPoint(6, 6), KrPoint(12, 0), out, true);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
  // A first-point coordinate of exactly 0 takes the control point's.
  StrokeControlPoints(KrPoint(-4, 0), KrPoint(6, 6), KrPoint(12, 0), out, true);
  EXPECT_EQ(out[2], 3);  // 6 - (16 / 3) / 2, truncated
  EXPECT_EQ(out[0], 3) << "-4 + (3 + 4) / 2 truncates to 0";

  struct Mid {
    KrPoint p1, p2, out;
  };
  const Mid mids[] = {
      {{7, 7}, {7, 7}, {7, 7}},
      {{0, 0}, {10, 0}, {5, 0}},
      {{10, 4}, {0, 0}, {5, 2}},
      {{-3, -3}, {0, 0}, {-1, -1}},
  };
  for (const Mid& m : mids) {
    KrPoint o(99, 99);
    MidpointOfSegment(m.p1, m.p2, &o);
    EXPECT_EQ(o.x, m.out.x);
    EXPECT_EQ(o.y, m.out.y);
  }
}

// A hostile batch: points across the whole 32-bit range and a long run stay
// bounded and give a chain of whole pieces.
TEST_F(KrPenStrokeSmoothTest, FarAndLongBatchesStayBounded) {
  KrPointList raw, chain;
  for (int32_t i = 0; i < 20000; ++i) {
    const int32_t big = (i % 2 == 0) ? INT32_MAX : INT32_MIN;
    const int32_t other = (i % 2 == 0) ? INT32_MIN : INT32_MAX;
    raw.append(KrPoint(i % 3 == 0 ? big : i, i % 5 == 0 ? other : i));
  }
  SmoothStrokePoints(&raw, &chain, true);
  EXPECT_GT(chain.count(), 1u);
  EXPECT_EQ((chain.count() - 1) % 3, 0u);
  EXPECT_EQ(raw.count(), 2u);
}

}  // namespace
