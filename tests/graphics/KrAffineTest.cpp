// The affine point map: its identity, the order its products are added in,
// and non-finite input mapped to the origin.
#include <gtest/gtest.h>

#include <limits>

#include "graphics/geometry/KrAffine.h"

namespace {

struct MapCase {
  const char* name;
  KrAffine m;
  double x, y;
  double outX, outY;
};

TEST(KrAffineTest, MapsPointsThroughTheMatrix) {
  KrAffine identity;
  identity.setIdentity();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const MapCase cases[] = {
      {"identity", identity, 12.5, -3.25, 12.5, -3.25},
      {"scale and move", {2, 0, 0, 3, 5, 7}, 1, 1, 7, 10},
      {"with a shear of x into y", {2, 1, 0, 3, 5, 7}, 1, 1, 7, 11},
      // (y c + x a) + tx: 1e16 + 1 rounds back to 1e16 before tx comes in;
      // any other order (or a fused multiply-add) answers 1.
      {"products added in order", {1, 0, 1, 1, -1e16, 0}, 1, 1e16, 0, 1e16},
      {"infinite matrix", {inf, 0, 0, 1, 0, 0}, 1, 1, 0, 0},
      {"not-a-number point", identity, nan, 4, 0, 0},
      {"overflow to infinity", {1e308, 0, 0, 1, 0, 0}, 1e10, 0, 0, 0},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x = -1, y = -1;
    c.m.map(c.x, c.y, &x, &y);
    EXPECT_EQ(x, c.outX);
    EXPECT_EQ(y, c.outY);
  }
}

TEST(KrAffineTest, IdentityHasItsSixValues) {
  KrAffine m{9, 9, 9, 9, 9, 9};
  m.setIdentity();
  EXPECT_EQ(m.a, 1.0);
  EXPECT_EQ(m.b, 0.0);
  EXPECT_EQ(m.c, 0.0);
  EXPECT_EQ(m.d, 1.0);
  EXPECT_EQ(m.tx, 0.0);
  EXPECT_EQ(m.ty, 0.0);
}

}  // namespace
