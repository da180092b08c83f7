// Pen stroke interpolation: the incremental and whole-stroke windows, the
// spline chosen by piece length, the speed and pressure widths and their
// clamps, single-tap widths, end mirroring and the bounded output.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/geometry/BInterpolationGenerator.h"

namespace {

// An engine context at a known resolution for the generator's setup.
class StrokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = KrGetContext();
    KrSetContext(&m_ctx);
    KrSetEngineSetting(200);
  }
  void TearDown() override { KrSetContext(m_previous); }
  KrEngineContext m_ctx;
  KrEngineContext* m_previous = nullptr;
};

TEST_F(StrokeTest, PenUpOnTheSecondSampleEmitsOnePieceFromFirstToSecond) {
  std::vector<BStrokePoint> pts;
  BInterpolationGenerator g;
  g.init(&pts, nullptr, -1.0f, 0);
  EXPECT_EQ(g.generate(100, 100, 0, 255, false), 0);
  EXPECT_TRUE(pts.empty());
  EXPECT_EQ(g.generate(160, 100, 20, 255, true), 1);
  // Window (40,100) (100,100) (160,100) (220,100): ten B-spline points whose
  // last is (P1 + 4 P2 + P3) / 6 = 160.
  ASSERT_EQ(pts.size(), 10u);
  EXPECT_NEAR(pts.back().x, 160.0f, 1e-3);
  EXPECT_NEAR(pts.back().y, 100.0f, 1e-3);
  EXPECT_GT(pts.front().x, 100.0f);
  // The step mode picks how many points a piece gives without widths.
  std::vector<BStrokePoint> few;
  BInterpolationGenerator h;
  h.init(&few, nullptr, -1.0f, 3);
  h.generate(0, 0, 0, 255, false);
  h.generate(30, 0, 10, 255, true);
  EXPECT_EQ(few.size(), 3u);
}

TEST_F(StrokeTest, TimesNeverDecreaseAndATapBecomesFourEqualPoints) {
  std::vector<BStrokePoint> pts;
  BInterpolationGenerator g;
  g.init(&pts, nullptr, -1.0f, 0);
  g.generate(0, 0, 50, 255, false);
  g.generate(10, 0, 40, 255, false);  // earlier than the one before
  // Phantom, first, second: the second time repeats 50.
  ASSERT_EQ(g.pendingTimes().size(), 3u);
  EXPECT_EQ(g.pendingTimes()[2], 50u);

  std::vector<BStrokePoint> tap;
  std::vector<float> widths;
  BInterpolationGenerator t;
  t.init(&tap, &widths, 10.0f, 0);
  EXPECT_EQ(t.generate(7, 7, 0, 255, true), 1);
  // Four equal points: the middle two coincide, so no width and no point.
  EXPECT_TRUE(tap.empty());
  EXPECT_TRUE(widths.empty());
  // Without widths the tap is a run of points at its place.
  BInterpolationGenerator u;
  u.init(&tap, nullptr, -1.0f, 0);
  u.generate(7, 7, 0, 255, true);
  ASSERT_EQ(tap.size(), 10u);
  EXPECT_NEAR(tap[4].x, 7.0f, 1e-4);
}

TEST_F(StrokeTest, PieceLengthChoosesTheSplineAndWidthsStayInTheirRange) {
  // Resolution 200: pieces shorter than 20 pixels pass through their middle
  // points (Catmull-Rom), longer ones do not (B-spline).
  struct Case {
    int32_t step;
    bool throughMiddle;
  } cases[] = {{3, true}, {40, false}};
  for (const Case& c : cases) {
    std::vector<BStrokePoint> pts;
    std::vector<float> widths;
    BInterpolationGenerator g;
    g.init(&pts, &widths, 10.0f, 0);
    KrPoint p[4] = {KrPoint(0, 0), KrPoint(c.step, 0), KrPoint(2 * c.step, c.step),
                    KrPoint(3 * c.step, c.step)};
    uint32_t times[4] = {0, 10, 20, 30};
    ASSERT_EQ(g.addSourcePoints(p, times, nullptr, 4, false, false), 1);
    ASSERT_EQ(pts.size(), 10u);
    ASSERT_EQ(widths.size(), 10u);
    const bool ends = std::fabs(pts.back().x - 2 * c.step) < 1e-3 &&
                      std::fabs(pts.back().y - c.step) < 1e-3;
    EXPECT_EQ(ends, c.throughMiddle) << "step " << c.step;
    for (float w : widths) {
      EXPECT_GE(w, 3.0f - 1e-4);
      EXPECT_LE(w, 10.0f + 1e-4);
    }
  }
}

TEST_F(StrokeTest, PressureAndSpeedDriveTheWidth) {
  // Slow strokes (long delays): the speed width stays at its maximum, so
  // the width follows the pressure: full at 255, 0.7 of the base at 0.
  struct Case {
    int32_t pressure;
    float settles;
  } cases[] = {{255, 10.0f}, {0, 7.0f}};
  for (const Case& c : cases) {
    std::vector<BStrokePoint> pts;
    std::vector<float> widths;
    BInterpolationGenerator g;
    g.init(&pts, &widths, 10.0f, 0);
    std::vector<KrPoint> p;
    std::vector<uint32_t> t;
    std::vector<int32_t> pr;
    for (int i = 0; i < 40; ++i) {
      p.push_back(KrPoint(i * 30, 0));
      t.push_back(static_cast<uint32_t>(i) * 100000);
      pr.push_back(c.pressure);
    }
    ASSERT_EQ(g.addSourcePoints(p.data(), t.data(), pr.data(), 40, false, false), 1);
    ASSERT_FALSE(widths.empty());
    EXPECT_NEAR(widths.back(), c.settles, 0.05) << "pressure " << c.pressure;
  }
  // A very fast stroke settles at base x (0.5 - base / 80) (pressure full).
  std::vector<BStrokePoint> pts;
  std::vector<float> widths;
  BInterpolationGenerator g;
  g.init(&pts, &widths, 10.0f, 0);
  std::vector<KrPoint> p;
  std::vector<uint32_t> t;
  for (int i = 0; i < 60; ++i) {
    p.push_back(KrPoint(i * 500, 0));
    t.push_back(static_cast<uint32_t>(i));
  }
  ASSERT_EQ(g.addSourcePoints(p.data(), t.data(), nullptr, 60, false, false), 1);
  EXPECT_NEAR(widths.back(), 10.0f * (0.5f - 10.0f / 80.0f), 0.05);
}

TEST_F(StrokeTest, SingleTapWidths) {
  BInterpolationGenerator g;
  g.init(nullptr, nullptr, 8.0f, 0);
  EXPECT_FLOAT_EQ(g.getPointWidth(0, 0, 255), 4.0f);    // quick tap: half
  EXPECT_FLOAT_EQ(g.getPointWidth(0, 150, 255), 8.0f);  // slow, full pressure
  EXPECT_FLOAT_EQ(g.getPointWidth(0, 150, 0), 4.0f);    // light: clamped at half
}

TEST_F(StrokeTest, WholeStrokesMirrorTheirEndsAndRefuseTooFewPoints) {
  std::vector<BStrokePoint> pts;
  BInterpolationGenerator g;
  g.init(&pts, nullptr, -1.0f, 0);
  KrPoint two[2] = {KrPoint(0, 0), KrPoint(10, 0)};
  uint32_t t2[2] = {0, 10};
  EXPECT_EQ(g.addSourcePoints(two, t2, nullptr, 2, true, false), 0);
  EXPECT_TRUE(pts.empty());
  // Two samples with both ends mirrored still make one piece.
  EXPECT_EQ(g.addSourcePoints(two, t2, nullptr, 2, true, true), 1);
  EXPECT_EQ(pts.size(), 10u);
  EXPECT_EQ(g.addSourcePoints(nullptr, t2, nullptr, 2, true, true), 0);

  // A repeated last point and time are rewritten as the mirror of the one
  // before.
  KrPoint p[5] = {KrPoint(0, 0), KrPoint(10, 0), KrPoint(20, 0), KrPoint(30, 5), KrPoint(30, 5)};
  uint32_t t[5] = {0, 10, 20, 30, 30};
  pts.clear();
  ASSERT_EQ(g.addSourcePoints(p, t, nullptr, 5, true, true), 1);
  EXPECT_EQ(p[4].x, 40);
  EXPECT_EQ(p[4].y, 10);
  EXPECT_EQ(t[4], 40u);
  EXPECT_EQ(pts.size(), 30u);  // mirrored start plus two windows
}

TEST_F(StrokeTest, OutputIsBoundedAndPenStrokeResets) {
  PenStroke stroke;
  stroke.begin(-1.0f, false);
  std::vector<KrPoint> p;
  std::vector<uint32_t> t;
  const size_t n = BInterpolationGenerator::kMaxOutPoints / 10 + 100;
  p.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    p.push_back(KrPoint(static_cast<int32_t>(i % 1000), static_cast<int32_t>(i / 1000)));
    t.push_back(static_cast<uint32_t>(i));
  }
  EXPECT_EQ(stroke.generator.addSourcePoints(p.data(), t.data(), nullptr,
                                             static_cast<int32_t>(n), false, false),
            0);
  EXPECT_LE(stroke.points.size(), BInterpolationGenerator::kMaxOutPoints);
  stroke.reset();
  EXPECT_TRUE(stroke.points.empty());
  EXPECT_EQ(stroke.generator.pendingSamples(), 0u);
}

}  // namespace
