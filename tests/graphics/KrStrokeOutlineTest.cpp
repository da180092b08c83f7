// The outline of a stroke drawn with the painter's pen: half the width to
// each side of the centre line and beyond both ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/painter/KrStrokeOutline.h"
#include "common/KrTestHeap.h"

namespace {

class KrStrokeOutlineTest : public KrTestHeap {};

struct Bounds {
  float l, t, r, b;
};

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
  KrPen pen(1, 4, 0, 0, 0);
  painter.selectPen(&pen);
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
