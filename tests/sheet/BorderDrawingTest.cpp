// Cell borders drawn into an RGB565 target: how the corners of two edges
// join (wide lines closing the corner, double lines interlocking, a double
// line's gap never covering its neighbour), the thin variant and mirrored
// sheets.
#include <gtest/gtest.h>

#include <vector>

#include "font/FontTestFixture.h"
#include "sheet/paint/xlsBorderDrawing.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/base/xlsPalette.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGrey = 0x808080, kWhite = 0xFFFFFF;

class BorderDrawing : public FontEngineFixture {
 protected:
  uint32_t pixel(int32_t x, int32_t y) const {
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32);
    const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
    return ((v & 31) << 19) | (((v >> 5) & 63) << 10) | ((v >> 11) << 3);
  }
  static bool Near(uint32_t a, uint32_t b) {
    for (int32_t s = 0; s <= 16; s += 8) {
      const int32_t d = static_cast<int32_t>((a >> s) & 0xFF) - static_cast<int32_t>((b >> s) & 0xFF);
      if (d > 8 || d < -8) return false;
    }
    return true;
  }
};

struct Spot {
  int32_t x, y;
  uint32_t colour;
};

// The cell's grid lines are x 10 and 40, y 10 and 30. Where two edges
// cover the same pixel, the later one (left, top, right, bottom) shows.
TEST_F(BorderDrawing, CornersAndVariants) {
  struct Case {
    const char* what;
    uint8_t left, top, right, bottom;
    bool mirrored, thin;
    std::vector<Spot> spots;
  } cases[] = {
      {"two doubles interlock",
       6, 6, 0, 0, false, false,
       {{9, 9, kRed}, {10, 9, kRed}, {9, 10, kBlue}, {10, 10, kWhite}, {11, 10, kWhite}, {10, 11, kWhite},
        {11, 11, kRed}, {12, 11, kRed}, {11, 12, kBlue}, {20, 9, kRed}, {20, 10, kWhite}, {20, 11, kRed},
        {9, 20, kBlue}, {10, 20, kWhite}, {11, 20, kBlue}}},
      {"double at a thick neighbour keeps its gap off the thick band",
       5, 6, 0, 0, false, false,
       {{10, 10, kBlue}, {11, 10, kBlue}, {12, 10, kWhite}, {20, 9, kRed}, {20, 11, kRed}}},
      {"two mediums meet without a gap or an overhang",
       2, 2, 0, 0, false, false,
       {{10, 10, kRed}, {11, 11, kRed}, {10, 12, kBlue}, {12, 10, kRed}, {9, 9, kGrey}, {9, 12, kGrey}}},
      {"thin draws a thick border one pixel wide",
       5, 5, 0, 0, false, true,
       {{20, 10, kRed}, {20, 9, kGrey}, {20, 11, kGrey}, {10, 20, kBlue}, {11, 20, kGrey}}},
      {"mirrored: the left edge is drawn at the right",
       6, 0, 0, 0, true, false,
       {{39, 20, kBlue}, {40, 20, kWhite}, {41, 20, kBlue}, {10, 20, kGrey}}},
      {"bottom and right doubles interlock",
       0, 0, 6, 6, false, false,
       {{41, 31, kRed}, {40, 31, kRed}, {41, 30, kBlue}, {40, 30, kWhite}, {39, 29, kRed}, {38, 29, kRed},
        {39, 28, kBlue}}},
  };
  for (const Case& c : cases) {
    KrPainter& p = target(64, 48);
    p.fillSolidRect(0, 0, 64, 48, kGrey);
    xlsBorderSpec spec;
    spec.styles[0] = c.left;
    spec.styles[1] = c.top;
    spec.styles[2] = c.right;
    spec.styles[3] = c.bottom;
    // Vertical edges blue, horizontal ones red.
    spec.colours[0] = spec.colours[2] = kBlue;
    spec.colours[1] = spec.colours[3] = kRed;
    xlsGraphics graphics(nullptr, &p, 96, 10000);
    DrawCellBordersThin(spec, &graphics, 10, 10, 40, 30, true, true, true, true, c.mirrored,
                        c.thin);
    for (const Spot& s : c.spots)
      EXPECT_TRUE(Near(pixel(s.x, s.y), s.colour))
          << c.what << " at " << s.x << "," << s.y << ": " << std::hex << pixel(s.x, s.y);
  }
}

// The edges take the width of the pen selected for them: the style's
// minimum width at the drawing context's zoom and resolution; the cell
// stands at the context's origin.
TEST_F(BorderDrawing, EdgeWidthsFollowThePenOfTheContext) {
  struct Case {
    const char* what;
    uint8_t top;
    int32_t dpi, zoom, originY;
    int32_t firstRed, lastRed;  // rows of the top edge at x = 20
  } cases[] = {
      {"thin at 100 %", 1, 96, 10000, 0, 10, 10},
      {"thin at 200 %", 1, 96, 20000, 0, 10, 11},
      {"medium at 100 %", 2, 96, 10000, 0, 10, 11},
      {"medium at 200 %", 2, 96, 20000, 0, 9, 12},
      {"thick at 200 %", 5, 96, 20000, 0, 8, 13},
      {"thick at 192 dpi", 5, 192, 10000, 0, 8, 13},
      {"thick below 100 % stays three pixels", 5, 96, 5000, 0, 9, 11},
      {"the origin moves the cell", 2, 96, 10000, 4, 14, 15},
  };
  for (const Case& c : cases) {
    KrPainter& p = target(64, 48);
    p.fillSolidRect(0, 0, 64, 48, kGrey);
    xlsBorderSpec spec;
    spec.styles[1] = c.top;
    spec.colours[1] = kRed;
    xlsGraphics graphics(nullptr, &p, c.dpi, c.zoom);
    graphics.setOrigin(0, c.originY);
    DrawCellBorders(spec, &graphics, 10, 10, 40, 30, true, true, true, true, false);
    for (int32_t y = 4; y < 20; ++y) {
      const bool red = y >= c.firstRed && y <= c.lastRed;
      EXPECT_TRUE(Near(pixel(20, y), red ? kRed : kGrey)) << c.what << " at row " << y;
    }
  }
}

TEST_F(BorderDrawing, StylesOutsideTheTableDrawNothing) {
  KrPainter& p = target(64, 48);
  p.fillSolidRect(0, 0, 64, 48, kGrey);
  xlsBorderSpec spec;
  spec.styles[0] = 14;
  spec.styles[1] = 200;
  spec.colours[0] = spec.colours[1] = kRed;
  xlsGraphics graphics(nullptr, &p, 96, 10000);
  DrawCellBorders(spec, &graphics, 10, 10, 40, 30, true, true, true, true, false);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) ASSERT_TRUE(Near(pixel(x, y), kGrey)) << x << "," << y;
  DrawCellBorders(spec, nullptr, 10, 10, 40, 30, true, true, true, true, false);
}

}  // namespace

// The pen's width in pixels follows the line format's weight (twips) at the
// context's zoom (at most 100 %) and resolution, one pixel at least; a
// weight narrower than the pixels drawn grows to them.
TEST(BorderPixelWidthTest, PixelsOfThePenAndTheWeightGrownToThem) {
  struct Case {
    const char* what;
    int32_t weight, zoom, dpi;
    int32_t pixels, weightAfter;
  } cases[] = {
      {"one pixel exactly", 15, 10000, 96, 1, 15},
      {"a hairline grows to a pixel", 0, 10000, 96, 1, 15},
      {"below a pixel", 7, 10000, 96, 1, 15},
      {"two pixels", 30, 10000, 96, 2, 30},
      {"between pixels keeps its weight", 44, 10000, 96, 2, 44},
      {"half zoom", 30, 5000, 96, 1, 30},
      {"below a pixel at half zoom", 15, 5000, 96, 1, 30},
      {"lines never grow past 100 %", 45, 20000, 96, 3, 45},
      {"a printer's resolution", 10, 10000, 300, 2, 10},
      {"below a printer's pixel", 3, 10000, 300, 1, 5},
      {"the widest pen", 1000000, 10000, 96, 128, 1000000},
  };
  for (const Case& c : cases) {
    xlsGraphics g(nullptr, nullptr, c.dpi, c.zoom);
    g.lineFormat()->weight = c.weight;
    EXPECT_EQ(BorderPixelWidth(&g), c.pixels) << c.what;
    EXPECT_EQ(g.lineFormat()->weight, c.weightAfter) << c.what;
    // Asked again, the grown weight gives the same pixels and stays.
    EXPECT_EQ(BorderPixelWidth(&g), c.pixels) << c.what;
    EXPECT_EQ(g.lineFormat()->weight, c.weightAfter) << c.what;
  }
  EXPECT_EQ(BorderPixelWidth(nullptr), 1);
}
