// Gradient shaders against the gradient equations: positions along a line
// and between two circles, clamping at the ends, the canvas matrix, both
// pixel forms and the shared references of paints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "common/KrTestHeap.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaShader.h"

using namespace krskia;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

int32_t Channel(uint32_t argb, int32_t shift) { return int32_t((argb >> shift) & 0xFF); }

// Largest channel difference of two opaque colours.
int32_t Distance(uint32_t a, uint32_t b) {
  int32_t d = 0;
  for (int32_t s = 0; s < 24; s += 8) d = std::max(d, std::abs(Channel(a, s) - Channel(b, s)));
  return d;
}

// Red to blue at fraction f.
uint32_t Mix(double f) {
  f = f < 0 ? 0 : f > 1 ? 1 : f;
  uint32_t r = uint32_t(255 * (1 - f) + 0.5), b = uint32_t(255 * f + 0.5);
  return 0xFF000000u | (r << 16) | b;
}

class SkiaShaderTest : public KrTestHeap {
 protected:
  void TearDown() override {
    bm.reset();
    KrTestHeap::TearDown();
  }
  void make(SkiaConfig config, int32_t w, int32_t h) {
    bm.reset();
    ASSERT_TRUE(bm.allocPixels(config, w, h));
    bm.eraseColor(kWhite);
  }
  // Fills the whole bitmap through `shader` (the paint holds the shader's
  // only reference once the caller's is dropped).
  void fillAll(SkiaShader* shader, const SkiaMatrix& m = SkiaMatrix(), uint8_t alpha = 255) {
    ASSERT_NE(shader, nullptr);
    SkiaPaint paint;
    paint.setShader(shader);
    shader->unref();
    paint.setAlpha(alpha);
    SkiaCanvas canvas(&bm);
    canvas.setMatrix(m);
    SkiaMatrix inv;
    ASSERT_TRUE(m.invert(&inv));
    double l, t, r, b;
    inv.map(0, 0, &l, &t);
    inv.map(bm.width(), bm.height(), &r, &b);
    SkiaPath p;
    p.addRect(SkiaRect::make(float(std::min(l, r)), float(std::min(t, b)), float(std::max(l, r)),
                             float(std::max(t, b))));
    ASSERT_TRUE(canvas.drawPath(p, paint));
  }
  SkiaBitmap bm;
};

const uint32_t kStops[2] = {kRed, kBlue};

TEST_F(SkiaShaderTest, LinearGradientFollowsItsAxisAndClampsBeyondTheEnds) {
  struct Case {
    SkiaConfig config;
    double x0, y0, x1, y1;  // axis in pixels
    int32_t tolerance;      // 5-6-5 keeps fewer bits
  } cases[] = {
      {SkiaConfig::argb8888, 20, 0, 80, 0, 3},
      {SkiaConfig::rgb565, 20, 0, 80, 0, 9},
      {SkiaConfig::argb8888, 0, 90, 0, 10, 3},  // upwards
      {SkiaConfig::argb8888, 10, 10, 90, 90, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    make(c.config, 100, 100);
    fillAll(SkiaShader::makeLinear(c.x0, c.y0, c.x1, c.y1, kStops, nullptr, 2));
    double dx = c.x1 - c.x0, dy = c.y1 - c.y0, len2 = dx * dx + dy * dy;
    int32_t worst = 0;
    for (int32_t y = 0; y < 100; y += 3) {
      for (int32_t x = 0; x < 100; x += 3) {
        double t = ((x + 0.5 - c.x0) * dx + (y + 0.5 - c.y0) * dy) / len2;
        worst = std::max(worst, Distance(bm.getColor(x, y), Mix(t)));
      }
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(SkiaShaderTest, StopPositionsShapeTheRamp) {
  // Red held to 0.5, then to blue by 1.
  const uint32_t colors[3] = {kRed, kRed, kBlue};
  const float pos[3] = {0, 0.5f, 1};
  make(SkiaConfig::argb8888, 100, 4);
  fillAll(SkiaShader::makeLinear(0, 0, 100, 0, colors, pos, 3));
  EXPECT_EQ(bm.getColor(10, 1), kRed);
  EXPECT_EQ(bm.getColor(49, 1), kRed);
  EXPECT_LE(Distance(bm.getColor(75, 1), Mix(0.5)), 4);
  EXPECT_LE(Distance(bm.getColor(99, 1), kBlue), 4);
}

TEST_F(SkiaShaderTest, RadialGradientBetweenTwoCircles) {
  struct Case {
    double x0, y0, r0, x1, y1, r1;
  } cases[] = {
      {50, 50, 0, 50, 50, 40},   // concentric, from the centre out
      {50, 50, 40, 50, 50, 10},  // concentric, shrinking
      {30, 50, 5, 60, 50, 35},   // off-centre, inner circle inside the outer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << " " << c.r0 << " / " << c.x1 << " " << c.r1);
    make(SkiaConfig::argb8888, 100, 100);
    fillAll(SkiaShader::makeTwoPointRadial(c.x0, c.y0, c.r0, c.x1, c.y1, c.r1, kStops, nullptr, 2));
    // Along the ray from the circles' centres at parameter t the point
    // c(t) + r(t) (cos a, sin a) carries colour t.
    int32_t worst = 0, checked = 0;
    for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
      for (double a : {0.0, 1.3, 4.4}) {  // away from where the circles touch
        double cx = c.x0 + t * (c.x1 - c.x0), cy = c.y0 + t * (c.y1 - c.y0);
        double r = c.r0 + t * (c.r1 - c.r0);
        int32_t px = int32_t(std::floor(cx + r * std::cos(a))), py = int32_t(std::floor(cy + r * std::sin(a)));
        if (px < 0 || py < 0 || px >= 100 || py >= 100) continue;
        // One pixel off the circle moves t by at most 1 / |r1 - r0| or so;
        // compare with the colours of the neighbouring parameters.
        double slack = 2.0 / std::max(5.0, std::fabs(c.r1 - c.r0));
        uint32_t got = bm.getColor(px, py);
        int32_t d = std::min({Distance(got, Mix(t)), Distance(got, Mix(t - slack)),
                              Distance(got, Mix(t + slack))});
        if (Distance(Mix(t - slack), got) + Distance(Mix(t + slack), got) <=
            Distance(Mix(t - slack), Mix(t + slack)) + 4) {
          d = 0;  // between the neighbours
        }
        worst = std::max(worst, d);
        ++checked;
      }
    }
    EXPECT_GT(checked, 10);
    EXPECT_LE(worst, 6);
  }
}

TEST_F(SkiaShaderTest, RadialGradientLeavesUnreachedPixelsAndClampsTheRest) {
  // Two equal circles side by side: the swept band between them is
  // painted, the area above and below it is not.
  make(SkiaConfig::argb8888, 100, 100);
  fillAll(SkiaShader::makeTwoPointRadial(30, 50, 10, 70, 50, 10, kStops, nullptr, 2));
  EXPECT_EQ(bm.getColor(50, 5), kWhite);
  EXPECT_EQ(bm.getColor(50, 95), kWhite);
  // The centre pixel lies on the circles of t = 0.2625 and 0.7625: the later wins.
  EXPECT_LE(Distance(bm.getColor(50, 50), Mix(0.7625)), 4);
  // Past the last circle the band goes on in the last colour...
  EXPECT_EQ(bm.getColor(95, 50), kBlue);
  // ...unless the gradient does not extend.
  make(SkiaConfig::argb8888, 100, 100);
  fillAll(SkiaShader::makeTwoPointRadial(30, 50, 10, 70, 50, 10, kStops, nullptr, 2, false));
  EXPECT_EQ(bm.getColor(95, 50), kWhite);
  EXPECT_EQ(bm.getColor(5, 50), kWhite);
  EXPECT_LE(Distance(bm.getColor(50, 50), Mix(0.7625)), 4);
}

TEST_F(SkiaShaderTest, ShaderLivesInLocalSpaceAndTakesThePaintAlpha) {
  make(SkiaConfig::argb8888, 100, 10);
  // Local axis 0..50 under a scale of 2 covers the whole width.
  fillAll(SkiaShader::makeLinear(0, 0, 50, 0, kStops, nullptr, 2), SkiaMatrix::scale(2, 1));
  EXPECT_LE(Distance(bm.getColor(50, 5), Mix(0.505)), 4);
  EXPECT_LE(Distance(bm.getColor(97, 5), Mix(0.975)), 4);
  make(SkiaConfig::argb8888, 10, 10);
  fillAll(SkiaShader::makeLinear(0, 0, 10, 0, kStops + 1, nullptr, 1), SkiaMatrix(), 128);
  // Blue at half alpha over white.
  EXPECT_LE(Distance(bm.getColor(5, 5), 0xFF7F7FFFu), 2);
}

TEST_F(SkiaShaderTest, DitheredFillsInto565KeepTheirMeanColour) {
  // A flat 103 of red sits between two 5-bit steps (99 and 107).
  const uint32_t flat = 0xFF670000u;
  for (bool dither : {false, true}) {
    SCOPED_TRACE(dither ? "dithered" : "plain");
    make(SkiaConfig::rgb565, 16, 16);
    SkiaShader* shader = SkiaShader::makeLinear(0, 0, 16, 0, &flat, nullptr, 1);
    ASSERT_NE(shader, nullptr);
    SkiaPaint paint;
    paint.setShader(shader);
    shader->unref();
    paint.setDither(dither);
    SkiaCanvas canvas(&bm);
    SkiaPath p;
    p.addRect(SkiaRect::make(0, 0, 16, 16));
    ASSERT_TRUE(canvas.drawPath(p, paint));
    double sum = 0;
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) sum += Channel(bm.getColor(x, y), 16);
    }
    const double mean = sum / 256;
    if (dither) {
      EXPECT_NEAR(mean, 103, 1.5);
    } else {
      EXPECT_DOUBLE_EQ(mean, 99);
    }
  }
}

TEST_F(SkiaShaderTest, PaintsShareTheShaderUntilTheLastLetsGo) {
  SkiaShader* s = SkiaShader::makeLinear(0, 0, 1, 0, kStops, nullptr, 2);
  ASSERT_NE(s, nullptr);
  {
    SkiaPaint a;
    a.setShader(s);
    s->unref();
    SkiaPaint b(a);
    SkiaPaint c;
    c = b;
    a.setShader(nullptr);
    EXPECT_EQ(b.shader(), s);
    EXPECT_EQ(c.shader(), s);
    b = SkiaPaint();
  }
  // The heap fixture reports a shader left behind.
}

TEST_F(SkiaShaderTest, RefusesShadersItCannotDraw) {
  const float nan = std::nanf("");
  EXPECT_EQ(SkiaShader::makeLinear(0, 0, 1, 0, kStops, nullptr, 0), nullptr);
  EXPECT_EQ(SkiaShader::makeLinear(0, 0, 1, 0, nullptr, nullptr, 2), nullptr);
  EXPECT_EQ(SkiaShader::makeLinear(0, 0, 1, 0, kStops, nullptr, SkiaShader::kMaxStops + 1), nullptr);
  EXPECT_EQ(SkiaShader::makeLinear(nan, 0, 1, 0, kStops, nullptr, 2), nullptr);
  EXPECT_EQ(SkiaShader::makeTwoPointRadial(0, 0, -1, 1, 0, 2, kStops, nullptr, 2), nullptr);
  // Falling or NaN positions are lifted: the ramp stays usable.
  const float pos[2] = {0.8f, nan};
  SkiaShader* s = SkiaShader::makeLinear(0, 0, 1, 0, kStops, pos, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->colorAt(0.5), kRed);
  EXPECT_EQ(s->colorAt(0.9), kBlue);
  s->unref();
  // A singular matrix draws nothing.
  make(SkiaConfig::argb8888, 8, 8);
  SkiaCanvas canvas(&bm);
  canvas.setMatrix(SkiaMatrix::scale(0, 1));
  SkiaPaint paint;
  s = SkiaShader::makeLinear(0, 0, 1, 0, kStops, nullptr, 2);
  paint.setShader(s);
  s->unref();
  SkiaPath p;
  p.addRect(SkiaRect::make(0, 0, 8, 8));
  EXPECT_TRUE(canvas.drawPath(p, paint));
  EXPECT_EQ(bm.getColor(4, 4), kWhite);
}

}  // namespace
