// Hatch patterns painted by every painter that takes a fill format: the
// shape fill brush, the drawing-object figures' brush and the shaded
// rectangles of the band painter. Each must show a pattern's dots and lines
// (its clear bits) in the fill colour and its ground (its set bits) in the
// back colour, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrBandGradient.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "image/KrDib.h"

namespace {

constexpr int32_t kSide = 16;
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kGrey = 0x808080;
const ShapeDrawView kView{96, 96, 10000, 1};

class HatchPainters : public KrTestHeap {
 protected:
  // Paints into a grey 16 x 16 image and answers its pixels as painter
  // words (0x00BBGGRR), row by row.
  std::vector<uint32_t> paint(const std::function<void(KrPainter*)>& draw) {
    KrDib image;
    EXPECT_EQ(image.create(kSide, kSide, 16), 1);
    const int32_t stride = image.imageSize() / kSide;
    {
      KrPainter painter;
      EXPECT_TRUE(painter.begin(&image));
      painter.fillSolidRect(0, 0, kSide, kSide, kGrey);
      draw(&painter);
    }
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < kSide; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(image.bits() + y * stride);
      for (int32_t x = 0; x < kSide; ++x) {
        const uint16_t v = row[x];
        const uint32_t r = (v >> 11) * 255 / 31, g = ((v >> 5) & 63) * 255 / 63,
                       b = (v & 31) * 255 / 31;
        out.push_back(r | (g << 8) | (b << 16));
      }
    }
    return out;
  }
  // Every pixel against the table: clear bits `ink`, set bits `ground`.
  static std::string mismatch(const std::vector<uint32_t>& pixels, int32_t pattern, uint32_t ink,
                              uint32_t ground) {
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        const bool set = (KrHatchPatterns[pattern - 1][y & 7] >> (7 - (x & 7))) & 1;
        const uint32_t want = set ? ground : ink, got = pixels[static_cast<size_t>(y) * kSide + x];
        if (got != want) {
          char text[96];
          std::snprintf(text, sizeof text, "pixel %d,%d is %06X, not %06X", x, y, got, want);
          return text;
        }
      }
    }
    return "";
  }
  static KrFillFormat hatch(int32_t pattern, uint32_t colour, uint32_t back) {
    KrFillFormat fill(kFillPattern);
    fill.setPattern(pattern);
    fill.setColor(colour);
    fill.setBackColor(back);
    return fill;
  }
};

TEST_F(HatchPainters, EveryPainterShowsTheDotsInTheFillColour) {
  // 5 % (two dots), 50 % (the checker), light horizontal (one line in
  // four), dark upward diagonal and sphere.
  const int32_t patterns[] = {1, 7, 16, 40, 54};
  struct Painter {
    const char* name;
    uint32_t ground;  // the colour of the set bits, for a red-on-blue fill
    std::function<void(KrPainter*, const KrFillFormat&)> draw;
  } painters[] = {
      {"shape fill brush", kBlue,
       [](KrPainter* p, const KrFillFormat& fill) {
         KrShape shape(1);
         shape.m_fill = fill;
         KrBrush brush;
         shape.applyFill(&kView, nullptr, &brush, KrRect(0, 0, kSide, kSide), nullptr, false, false,
                         false);
         KrBrush* old = p->selectBrush(&brush);
         p->fillRect(0, 0, kSide, kSide);
         p->selectBrush(old);
       }},
      {"drawing-object brush", kBlue,
       [](KrPainter* p, const KrFillFormat& fill) {
         KrBrush brush;
         KrBrush* old = fill.selectBrush(p, &brush);
         p->fillRect(0, 0, kSide, kSide);
         p->selectBrush(old);
       }},
      {"shaded rectangle (on white)", kWhite,
       [](KrPainter* p, const KrFillFormat& fill) {
         fillShadedRect(fill, p, 0, 0, kSide, kSide, kShadeFill);
       }},
      {"pattern rectangle (on white)", kWhite,
       [](KrPainter* p, const KrFillFormat& fill) {
         fillPatternRect(p, 0, 0, kSide, kSide, fill.m_nPattern, fill.m_crColor);
       }},
  };
  for (int32_t pattern : patterns) {
    for (const Painter& painter : painters) {
      const KrFillFormat fill = hatch(pattern, kRed, kBlue);
      const std::vector<uint32_t> pixels = paint([&](KrPainter* p) { painter.draw(p, fill); });
      EXPECT_EQ(mismatch(pixels, pattern, kRed, painter.ground), "")
          << painter.name << ", pattern " << pattern;
    }
  }
}

TEST_F(HatchPainters, TheHatchBrushTakesNumbersPastTheTableAsTheFirstPattern) {
  struct Case {
    int32_t pattern, drawn;
  } cases[] = {{1, 1}, {54, 54}, {0, 1}, {-1, 1}, {55, 1}, {1000, 1}};
  for (const Case& c : cases) {
    const std::vector<uint32_t> pixels = paint([&](KrPainter* p) {
      KrBrush brush;
      ASSERT_TRUE(KrSetHatchBrush(&brush, c.pattern, kRed, kBlue));
      EXPECT_EQ(brush.m_nKind, KrBrush::kPattern);
      KrBrush* old = p->selectBrush(&brush);
      p->fillRect(0, 0, kSide, kSide);
      p->selectBrush(old);
    });
    EXPECT_EQ(mismatch(pixels, c.drawn, kRed, kBlue), "") << "pattern " << c.pattern;
  }
  // Equal colours: one solid colour; no brush: refused.
  KrBrush solid;
  EXPECT_TRUE(KrSetHatchBrush(&solid, 7, kRed, kRed));
  EXPECT_EQ(solid.m_nKind, KrBrush::kSolid);
  EXPECT_FALSE(KrSetHatchBrush(nullptr, 7, kRed, kBlue));
}

}  // namespace
