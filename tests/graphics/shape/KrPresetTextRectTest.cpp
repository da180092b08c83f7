// Preset text rectangles: the catalogue's worked examples as a table (preset,
// unit system, box, adjust values, expected rectangle), the finishing step
// and the adjust conversions.
#include <gtest/gtest.h>

#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/shape/KrPresetTextRect.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/ShapeGeometryContext.h"

namespace {

// One adjust value with its zero-based slot in the context: index 2 is what the callout test below
// calls adj3.
struct Adj {
  int index;
  int32_t value;
};

// Width and height size the box, while expected is in thousandths of that box, so 250 means a
// quarter of the way across whatever w is. Slots absent from adjust are left as the context
// constructor set them.
struct Row {
  int32_t preset;
  bool ooxml;
  int32_t w, h;
  std::vector<Adj> adjust;
  KrRect expected;
};

// Builds a new shape for each call, so nothing carries over between rows. The start rectangle is
// stored before the computation; a preset that writes nothing therefore hands start back, which
// LeftUnchanged relies on.
KrRect compute(const Row& r, KrRect start = KrRect(0, 0, 1000, 1000)) {
  KrShape shape(r.preset);
  shape.m_bOoxmlSource = r.ooxml ? 1 : 0;
  shape.m_rectWindow = start;
  // The box deliberately sits away from the origin: a 700 x 300 row becomes (100, 200, 800, 500).
  // Code that took the right edge for the width would get other results than the table's.
  ShapeGeometryContext ctx(&shape, KrRect(100, 200, 100 + r.w, 200 + r.h));
  for (const Adj& a : r.adjust) {
    ctx.adjust[a.index] = a.value;
    // Value and mark are set as a pair, since the context keeps supplied slots apart from unset
    // ones.
    ctx.given[a.index] = 1;
  }
  ComputePresetTextRect(ctx);
  return shape.m_rectWindow;
}

class PresetTextRectTest : public KrTestHeap {};

TEST_F(PresetTextRectTest, CatalogueExamples) {
  // The recurring 146 and 854 come from the inscribed ellipse at 45 degrees: 500 - 353.6 = 146.4
  // and 500 + 353.6 = 853.6. Being relative to the box, they are the same for 400 x 200 as for 100
  // x 100.
  const Row rows[] = {
      {4, false, 700, 300, {{0, 9999}}, {250, 250, 750, 750}},
      {110, true, 300, 700, {}, {250, 250, 750, 750}},
      {125, false, 100, 100, {}, {250, 250, 750, 750}},
      {126, true, 100, 100, {}, {250, 250, 750, 750}},
      {309, true, 500, 100, {}, {250, 250, 750, 750}},
      {3, false, 400, 200, {}, {146, 146, 854, 854}},
      {120, true, 100, 100, {}, {146, 146, 854, 854}},
      {23, true, 100, 100, {}, {146, 146, 854, 854}},
      {135, false, 100, 100, {}, {0, 146, 854, 854}},
      {2, false, 1000, 1000, {}, {83, 83, 917, 917}},
      {2, true, 2000, 1000, {}, {41, 83, 958, 917}},
      {2, true, 1000, 2000, {}, {62, 20, 937, 979}},
      {5, false, 1000, 1000, {{0, 10800}}, {253, 503, 747, 997}},
      {56, true, 300, 900, {}, {203, 203, 796, 996}},
      {73, false, 10, 10, {}, {354, 393, 629, 669}},
      {74, true, 10, 10, {}, {247, 107, 752, 670}},
      {6, false, 500, 500, {}, {55, 500, 500, 1000}},
      {6, false, 300, 500, {}, {5, 500, 500, 1000}},
      {12, false, 100, 300, {{0, 5000}}, {320, 400, 680, 780}},
      {324, false, 100, 100, {}, {320, 400, 680, 780}},
      {325, false, 100, 100, {}, {320, 400, 680, 780}},
      {58, false, 100, 100, {}, {245, 245, 755, 755}},
      {58, true, 100, 100, {}, {245, 245, 755, 755}},
      {59, true, 100, 100, {{0, 50000}}, {146, 146, 854, 854}},
      {183, true, 100, 100, {}, {323, 323, 677, 677}},
      {184, false, 100, 100, {}, {33, 250, 500, 750}},
      {184, true, 100, 100, {}, {33, 250, 500, 750}},
      {184, false, 100, 100, {{0, 10800}}, {33, 250, 500, 750}},
      {95, true, 100, 100, {}, {0, 0, 1000, 500}},
      {321, true, 100, 100, {}, {0, 0, 500, 1000}},
      {321, true, 200, 100, {}, {0, 500, 1000, 1000}},
      {319, false, 100, 100, {}, {0, 0, 0, 0}},  // crossing edges collapse
      {13, true, 100, 100, {}, {0, 250, 750, 750}},
      {13, false, 100, 100, {}, {0, 250, 875, 750}},
      {70, false, 100, 100, {}, {250, 125, 750, 875}},
      {81, true, 100, 100, {}, {259, 0, 741, 1000}},
      {81, false, 100, 100, {}, {250, 0, 750, 1000}},
      {91, false, 100, 100, {}, {571, 134, 779, 437}},
      {91, true, 100, 100, {}, {0, 0, 1000, 1000}},
      {101, false, 300, 100, {{0, 1}}, {0, 390, 250, 1000}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(compute(r), r.expected)
        << "preset " << r.preset << (r.ooxml ? " ooxml" : " legacy") << " " << r.w << "x" << r.h;
  }
}

TEST_F(PresetTextRectTest, UpDownCalloutTakesTheLargerInset) {
  // adj3 converts to 300 on a square box, more than adj4's 200.
  Row r{82, true, 100, 100, {{2, 30000}, {3, 20000}}, {}};
  // The larger inset applies at both ends, which keeps the rectangle centred: top 300, bottom 1000
  // - 300 = 700.
  EXPECT_EQ(compute(r), KrRect(0, 300, 1000, 700));
}

TEST_F(PresetTextRectTest, WaveUsesTheAbsoluteOffset) {
  // 21600 and 0 lie equally far from 10800, on opposite sides. Left and right may depend on that
  // distance but not on its sign.
  Row a{64, false, 100, 100, {{1, 21600}}, {}};
  Row b{64, false, 100, 100, {{1, 0}}, {}};
  KrRect ra = compute(a), rb = compute(b);
  EXPECT_EQ(ra.left, rb.left);
  EXPECT_EQ(ra.right, rb.right);
}

TEST_F(PresetTextRectTest, LeftUnchanged) {
  // An unusual start is needed here. With the default one, a preset that writes the whole box, as
  // 91 does for ooxml, would look the same as one that writes nothing.
  const KrRect start(1, 2, 3, 4);
  for (int32_t preset : {0, 1, 15, 20, 61, 109, 136, 200, 328, 1000, -1}) {
    Row r{preset, true, 100, 100, {}, {}};
    EXPECT_EQ(compute(r, start), start) << preset;
  }
  // Boxes without width or height keep the rectangle, whatever the preset.
  for (int32_t preset : {3, 4, 13, 2}) {
    EXPECT_EQ(compute(Row{preset, true, 0, 100, {}, {}}, start), start) << preset;
    EXPECT_EQ(compute(Row{preset, false, 100, 0, {}, {}}, start), start) << preset;
  }
  // A new shape keeps the whole box.
  KrShape shape(1);
  EXPECT_EQ(shape.m_rectWindow, KrRect(0, 0, 1000, 1000));
}

TEST_F(PresetTextRectTest, FinishingModes) {
  KrShape shape(1);
  ShapeGeometryContext ctx(&shape, KrRect(0, 0, 100, 100));
  // With ref -1 an edge on the border moves in by 83.3, and truncation gives 83 and 916. Otherwise
  // ref is the inset at which nothing moves: 90 against 50 pushes the inner edges out by 20, from
  // 100 to 80. Crossed edges both become 0 and are not swapped.
  struct Case {
    double l, t, r, b, inset, ref;
    KrRect expected;
  } cases[] = {
      {0, 0, 1000, 1000, 0, -1, {83, 83, 916, 916}},       // shrink by 1000/12
      {200, 200, 800, 800, 0, -1, {203, 203, 796, 796}},   // (500 - 200) / (1000/12) = 3.6
      {100, 100, 900, 900, 50, 50, {100, 100, 900, 900}},  // inset at the reference
      {0, 100, 1000, 900, 90, 50, {0, 80, 1000, 920}},     // edges on the border stay
      {600, 0, 400, 1000, 0, 0, {0, 0, 0, 1000}},          // crossing edges collapse
      {0, 700, 1000, 300, 0, 0, {0, 0, 1000, 0}},
      {10.9, 20.9, 30.9, 40.9, 0, 0, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    StorePresetTextRect(ctx, c.l, c.t, c.r, c.b, c.inset, c.ref);
    EXPECT_EQ(shape.m_rectWindow, c.expected) << c.l << " " << c.inset << " " << c.ref;
  }
}

TEST_F(PresetTextRectTest, AdjustConversions) {
  KrRect square(0, 0, 100, 100), wide(0, 0, 200, 100);
  // The first scale is 21600 to the whole, the second 100000. The second is measured on the
  // shorter side: on the 200 x 100 box 25000 means 25 units, which is 125 thousandths of the width
  // but 250 of the height.
  EXPECT_EQ(AdjustToPermilleX(square, 10800, false, false), 500);
  EXPECT_EQ(AdjustToPermilleX(square, 25000, true, false), 250);
  EXPECT_EQ(AdjustToPermilleX(wide, 25000, true, false), 125);
  EXPECT_EQ(AdjustToPermilleY(wide, 25000, true, false), 250);
  EXPECT_EQ(AdjustToPermilleX(wide, 50000, true, true), 250);
  EXPECT_EQ(PresetAdjustPermille(wide, 10800, 50000, true, false, true), 500);
  EXPECT_EQ(PresetAdjustPermille(wide, 10800, 50000, false, false, false), 500);
  EXPECT_EQ(PresetAdjustPermilleY(wide, 0, 25000, true, false), 250);
  KrPoint p, q;
  // Angles run anticlockwise while y grows downward, so 135 is the upper left and 90 the top.
  // Coordinates are rounded to nearest here (853.6 gives 854), unlike the truncation in
  // StorePresetTextRect.
  EXPECT_TRUE(InscribedEllipsePoints(0, 0, 1000, 1000, 135, &p, 315, &q));
  EXPECT_TRUE(p.x == 146 && p.y == 146);
  EXPECT_TRUE(q.x == 854 && q.y == 854);
  EXPECT_TRUE(InscribedEllipsePoints(0, 0, 1000, 1000, 90, &p, 0, nullptr));
  EXPECT_TRUE(p.x == 500 && p.y == 0) << p.x << "," << p.y;
}

TEST_F(PresetTextRectTest, ExtremeAdjustValuesStayBounded) {
  // Every preset in range with huge, negative and zero adjust values on
  // odd boxes: no crash, no undefined arithmetic.
  for (int32_t preset = 2; preset <= 327; ++preset) {
    for (int32_t v : {INT32_MIN, -1, 0, 1, 21600, 100000, INT32_MAX}) {
      for (bool ooxml : {false, true}) {
        Row r{preset, ooxml, 1, 30000, {{0, v}, {1, v}, {2, v}, {3, v}}, {}};
        compute(r);
        // INT32_MIN has no positive counterpart in 32 bits, so negating it would itself be
        // undefined; INT32_MAX stands in.
        int32_t w = v == INT32_MIN ? INT32_MAX : -v;
        // A negative width puts the right edge left of the left one. Neighbouring slots carry
        // opposite signs, so a plain 32-bit difference of two large adjust values would overflow.
        Row s{preset, ooxml, -500, 7, {{0, v}, {1, w}, {2, v}, {3, w}}, {}};
        compute(s);
      }
    }
  }
}

}  // namespace
