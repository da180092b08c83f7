// Band gradients and shaded rectangles: the bands a style paints (through a
// recording painter), the colours at the figure's corners on a real target,
// and the HSV light and dark variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrBandGradient.h"
#include "graphics/shape/KrFillFormat.h"
#include "image/KrDib.h"

namespace {

// One recorded fill call. For "rect" the four numbers are the edges. For "poly", l and t hold the
// first point, r the number of points, and b is 0, so r must not be read as a coordinate there.
struct Band {
  std::string op;
  int32_t l, t, r, b;
  uint32_t color;
  // -1 when no brush was selected at the time of the call.
  int16_t kind;
  // True only when a pen is selected and that pen is invisible. With no pen at all it stays false,
  // so the tests can tell a deliberately selected null pen from a missing one.
  bool nullPen;
};

// Takes the place of a real target: the two fill calls are stored, not drawn, and report success
// so that the code under test carries on. Brush and pen are read at the moment of the call,
// because the gradient code puts the caller's own back before it returns.
class BandRecorder : public KrPainter {
 public:
  std::vector<Band> bands;
  bool fillRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
    add("rect", l, t, r, b);
    return true;
  }
  // Reads p[0] without a check, so a polygon must have at least one point.
  bool fillPolygon(const KrPoint* p, uint32_t n) override {
    add("poly", p[0].x, p[0].y, int32_t(n), 0);
    return true;
  }
  KrBrush* brush() const { return m_pBrush; }
  KrPen* pen() const { return m_pPen; }

 private:
  void add(const char* op, int32_t l, int32_t t, int32_t r, int32_t b) {
    // Packs the brush channels as 0x00BBGGRR, red in the low byte, the same layout as the colours
    // passed to the fill functions. Without a brush the colour is 0, which kind -1 tells apart
    // from black.
    uint32_t c =
        m_pBrush
            ? (m_pBrush->m_nRed | (m_pBrush->m_nGreen << 8) | (uint32_t(m_pBrush->m_nBlue) << 16))
            : 0;
    bands.push_back(Band{op, l, t, r, b, c, m_pBrush ? m_pBrush->m_nKind : int16_t(-1),
                         m_pPen != nullptr && !m_pPen->isVisible()});
  }
};

class BandGradientTest : public KrTestHeap {};

TEST_F(BandGradientTest, EqualColoursFillOnce) {
  BandRecorder p;
  fillBandGradient(&p, 0, 0, 0, 50, 20, 0x123456, 0x123456);
  ASSERT_EQ(p.bands.size(), 1u);
  EXPECT_EQ(p.bands[0].color, 0x123456u);
  EXPECT_EQ(p.bands[0].r, 50);
  EXPECT_TRUE(p.bands[0].nullPen);
}

TEST_F(BandGradientTest, LinearBandCountAndWidths) {
  struct Row {
    // The style decides the axis that firstExtent measures: the height of the first band for style
    // 2, its width for the other rows.
    int32_t style, w, h;
    uint32_t a, b;
    size_t bands;
    int32_t firstExtent;
  } rows[] = {
      {0, 100, 10, 0x000000, 0x050000, 5, 20},   // five steps of blue over 100 pixels
      {0, 3, 10, 0x000000, 0xFFFFFF, 3, 1},      // narrower than the colour steps
      {2, 10, 100, 0x000000, 0x000005, 5, 20},   // along y
      {4, 100, 10, 0x000000, 0x000005, 10, 10},  // mirrored: two halves of five
  };
  for (const Row& r : rows) {
    BandRecorder p;
    fillBandGradient(&p, r.style, 0, 0, r.w, r.h, r.a, r.b);
    // An ASSERT, since bands[0] is read next and a failed count may mean an empty vector.
    ASSERT_EQ(p.bands.size(), r.bands) << r.style;
    const Band& f = p.bands[0];
    EXPECT_EQ(r.style == 2 ? f.b - f.t : f.r - f.l, r.firstExtent) << r.style;
    for (const Band& band : p.bands) EXPECT_TRUE(band.nullPen);
  }
  // Colours run from A to B; the mirrored style comes back to A.
  BandRecorder p;
  // Ten bands of 10 pixels. The first half paints 0 to 4 and stops one step short of B; the second
  // starts with B itself at x 50 and falls from 5 to 1, so A is not painted again at the far end.
  fillBandGradient(&p, 4, 0, 0, 100, 10, 0x000000, 0x000005);
  EXPECT_EQ(p.bands[0].color, 0u);
  EXPECT_EQ(p.bands[4].color, 4u);
  EXPECT_EQ(p.bands[5].color, 5u);
  EXPECT_EQ(p.bands[5].l, 50);
  EXPECT_EQ(p.bands[9].color, 1u);
}

TEST_F(BandGradientTest, StylesWithoutFigureDrawNothing) {
  // The colours differ, so a style with a figure would paint here. An unknown or negative style
  // must end without a call and not fall back to some default figure.
  for (int32_t style : {16, 19, 24, 29, 34, 39, 42, 60, -1}) {
    BandRecorder p;
    fillBandGradient(&p, style, 0, 0, 40, 40, 0, 0xFFFFFF);
    EXPECT_TRUE(p.bands.empty()) << style;
  }
}

TEST_F(BandGradientTest, FiguresBandCounts) {
  struct Row {
    int32_t style;
    size_t bands;
    const char* op;
  } rows[] = {{8, 40, "poly"},  {13, 40, "poly"}, {20, 20, "poly"},
              {33, 20, "poly"}, {40, 23, "rect"}, {41, 23, "rect"}};
  for (const Row& r : rows) {
    BandRecorder p;
    // 40 x 20 pixels, colours 255 apart: N is the smaller side.
    fillBandGradient(&p, r.style, 0, 0, 40, 20, 0x000000, 0x0000FF);
    // N is 20 here. Styles 8 and 13 take two bands per step, 40 in all, while 20 and 33 take one.
    // Styles 40 and 41 are built from rectangles, which is why the kind of call is compared too.
    ASSERT_EQ(p.bands.size(), r.bands) << r.style;
    EXPECT_EQ(p.bands[0].op, r.op) << r.style;
  }
}

TEST_F(BandGradientTest, PainterBrushAndPenComeBack) {
  BandRecorder p;
  KrBrush mine(0x00FF00);
  KrPen pen(0, 1, 0u);
  p.selectBrush(&mine);
  p.selectPen(&pen);
  // The gradient selects a brush and a null pen of its own while it paints. The painter holds
  // plain pointers, so a missing restore would leave it with the wrong objects after the call.
  fillBandGradient(&p, 40, 0, 0, 30, 30, 0, 0xFFFFFF);
  EXPECT_EQ(p.brush(), &mine);
  EXPECT_EQ(p.pen(), &pen);
  KrFillFormat fill(kFillSolid);
  fill.setColor(0x0000FF);
  // The shaded variant takes another path to the painter and has to restore the caller's brush as
  // well.
  fillShadedRect(fill, &p, 0, 0, 10, 10, kShadeLight130);
  EXPECT_EQ(p.brush(), &mine);
}

// 16-bit white image; the colour at a pixel as 0x00BBGGRR with 8-bit channels.
struct Target {
  KrDib image;
  // Stays 0 when the image could not be created; the test checks for that before it paints.
  int32_t stride = 0;
  Target(int32_t w, int32_t h) {
    if (image.create(w, h, 16) != 1) return;
    // Taken from the image size and not from w * 2, so padding at the end of a row is counted.
    stride = image.imageSize() / h;
    for (int32_t y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(image.bits() + y * stride);
      // White cannot occur in a run from black to red, so a pixel that is still white was not
      // painted.
      for (int32_t x = 0; x < w; ++x) row[x] = 0xFFFF;
    }
  }
  uint32_t at(int32_t x, int32_t y) const {
    uint16_t p = reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x];
    // Splits a 5-6-5 pixel, red in the top five bits, and stretches each channel to 0..255: a full
    // 31 or 63 gives exactly 255.
    uint32_t r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63,
             b = (p & 31) * 255 / 31;
    return r | (g << 8) | (b << 16);
  }
};

int32_t red(uint32_t c) { return int32_t(c & 255); }

TEST_F(BandGradientTest, FiguresPutTheColoursWhereTheStyleSays) {
  // A is black, B red; red channel at four corners and the centre.
  struct Row {
    int32_t style;
    bool tlDark, trDark, blDark, brDark, centreDark;
  } rows[] = {
      {0, true, false, true, false, false},   // A left
      {3, false, false, true, true, false},   // B at the top
      {5, false, false, false, false, true},  // B-A-B across
      {8, true, false, false, false, false},  // from A at top-left
      {10, false, true, false, false, false},
      {12, true, false, false, true, false},   // mirrored: A at both ends
      {20, true, false, false, false, false},  // A at the top-left corner
      {23, false, false, false, true, false},
      {31, true, false, true, true, false},  // colours exchanged: B at the top-right corner
      {40, true, true, true, true, false},   // A outside
      {41, false, false, false, false, true},
  };
  for (const Row& r : rows) {
    Target t(64, 64);
    ASSERT_GT(t.stride, 0);
    {
      // The painter lives only in this inner block, so it is destroyed before the pixels are read.
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&t.image));
      fillBandGradient(&painter, r.style, 0, 0, 64, 64, 0x000000, 0x0000FF);
    }
    // The limit lies below half of 255, so the middle of a plain A to B run, about 127, counts as
    // not dark. The corners are sampled one pixel inside the edge.
    auto dark = [&](int32_t x, int32_t y) { return red(t.at(x, y)) < 96; };
    EXPECT_EQ(dark(1, 1), r.tlDark) << r.style;
    EXPECT_EQ(dark(62, 1), r.trDark) << r.style;
    EXPECT_EQ(dark(1, 62), r.blDark) << r.style;
    EXPECT_EQ(dark(62, 62), r.brDark) << r.style;
    EXPECT_EQ(dark(32, 32), r.centreDark) << r.style;
    // Every pixel is covered: nothing stays white.
    int white = 0;
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) white += t.at(x, y) == 0xFFFFFFu;
    }
    // Up to 64 of the 4096 pixels, as many as one row holds, are tolerated.
    EXPECT_LE(white, 64) << r.style;
  }
}

// Worked rows: red 200 at 130 % is 260, so the value is clipped to 255 and the excess of 5 comes
// off the saturation, which lifts the other channels to 5. Darken by 50 doubles 200 to 400; the
// excess of 145 leaves saturation 110 and the other channels at 145, or 0x91. A percentage of 0
// has no reciprocal and gives black both ways.
TEST_F(BandGradientTest, BrightenAndDarken) {
  struct Row {
    uint32_t color;
    int32_t percent;
    bool bright;
    uint32_t expected;
  } rows[] = {
      {0x0000C8, 130, true, 0x0505FF},  // value clipped, saturation 250
      {0x0000C8, 0, true, 0x000000},   {0x0000C8, 0, false, 0x000000},
      {0x808080, 100, true, 0x808080}, {0x0000C8, 200, false, 0x000064},  // half the value
      {0x0000C8, 50, true, 0x000064},                                     // 50 % is darken by 200
      {0x0000C8, 50, false, 0x9191FF},  // darken 50 is brighten 200: saturation 110
  };
  for (const Row& r : rows) {
    uint32_t got = r.bright ? brighten(r.color, r.percent) : darken(r.color, r.percent);
    EXPECT_EQ(got, r.expected) << std::hex << r.color << " " << std::dec << r.percent;
  }
  // Hue sectors survive a round trip.
  for (uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0x336699u, 0x808080u}) {
    // Must be exact, also for 0x336699 with three different channels and for the grey, which has
    // no saturation.
    EXPECT_EQ(KrHsvToRgb(KrRgbToHsv(c)), c) << std::hex << c;
  }
  // Hues are in degrees. Red is the low byte, so 0xFF0000 is blue.
  EXPECT_EQ(KrRgbToHsv(0x00FF00).h, 120);
  EXPECT_EQ(KrRgbToHsv(0xFF0000).h, 240);
}

TEST_F(BandGradientTest, ShadedRectVariants) {
  struct Row {
    int32_t type;
    uint8_t variant;
    size_t calls;
    // Compared only for solid brushes; the 0 in the pattern row is a filler. For the picture row
    // 166 is 10000 / 60 rounded down: a picture paints nothing in the plain variant, but its dark
    // variant is a solid rectangle in the darkened fill colour.
    uint32_t color;
    int16_t kind;
  } rows[] = {
      {kFillSolid, kShadeFill, 1, 0x204080, KrBrush::kSolid},
      {kFillPattern, kShadeFillAlt, 1, 0, KrBrush::kPattern},
      {kFillSolid, kShadeNone, 0, 0, 0},
      {kFillSolid, 9, 0, 0, 0},
      {kFillPicture, kShadeFill, 0, 0, 0},
      {kFillPicture, kShadeDark60, 1, darken(0x204080, 166), KrBrush::kSolid},
      {kFillNone, kShadeLight113, 0, 0, 0},
  };
  for (const Row& r : rows) {
    KrFillFormat fill(r.type);
    fill.m_crColor = 0x204080;
    fill.m_nPattern = 3;
    BandRecorder p;
    fillShadedRect(fill, &p, 2, 3, 12, 13, r.variant);
    ASSERT_EQ(p.bands.size(), r.calls) << r.type << " " << int(r.variant);
    // Without a call there is no first band to look at.
    if (r.calls == 0) continue;
    EXPECT_EQ(p.bands[0].kind, r.kind);
    if (r.kind == KrBrush::kSolid) {
      EXPECT_EQ(p.bands[0].color, r.color);
    }
    EXPECT_EQ(p.bands[0].r, 12);
  }
  // A gradient goes to the band painter with fill and back colours.
  KrFillFormat g(kFillGradient);
  // The same colours, style and size range as a direct call with five steps, so the count shows
  // that style and both colours reach the band painter.
  g.m_crColor = 0x000000;
  g.m_crBackColor = 0x000005;
  g.m_nGradientStyle = 0;
  BandRecorder p;
  fillShadedRect(g, &p, 0, 0, 100, 10, kShadeFill);
  EXPECT_EQ(p.bands.size(), 5u);
  // Colour -1 draws nothing.
  KrFillFormat none(kFillSolid);
  // Written straight into the field. A light variant is asked for because the test for "no colour"
  // has to win over the brightening, which would otherwise turn -1 into a real colour.
  none.m_crColor = 0xFFFFFFFF;
  BandRecorder q;
  fillShadedRect(none, &q, 0, 0, 10, 10, kShadeLight130);
  EXPECT_TRUE(q.bands.empty());
}

TEST_F(BandGradientTest, PatternRectForms) {
  BandRecorder solid;
  // Pattern -1 means no pattern: the rectangle is filled with a solid brush in the given colour.
  fillPatternRect(&solid, 0, 0, 8, 8, -1, 0x00FF00);
  ASSERT_EQ(solid.bands.size(), 1u);
  EXPECT_EQ(solid.bands[0].kind, KrBrush::kSolid);
  BandRecorder hatch;
  fillPatternRect(&hatch, 0, 0, 8, 8, 4, 0x00FF00);
  ASSERT_EQ(hatch.bands.size(), 1u);
  EXPECT_EQ(hatch.bands[0].kind, KrBrush::kPattern);
  // Both values stand for "nothing to paint", even when the pattern itself is valid.
  for (uint32_t c : {0xFFFFFFFFu, 0xFFFFFFFEu}) {
    BandRecorder none;
    fillPatternRect(&none, 0, 0, 8, 8, 4, c);
    EXPECT_TRUE(none.bands.empty());
  }
}

}  // namespace
