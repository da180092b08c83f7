// Gradient colour tables and fills, pattern and tiled-image fills, image
// sampling (copy, nearest, bilinear, area average) and the painter's image
// operations, compared with pixels worked out from the formulas: RGB565
// expansion (p >> 8) & 0xF8, (p >> 3) & 0xFC, (p << 3) & 0xFF, palette
// entries blue, green, red, the 4.12 area weights and the 8.24
// accumulators, the gradient index size x (d - d1) / (d2 - d1) plus dither.
#include <agg_scanline_p.h>
#include <gtest/gtest.h>

#include "common/geometry/KrBitmap.h"
#include "graphics/painter/KrGradientSetup.h"
#include "graphics/sources/KrGradient.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/KrTestHeap.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KibTry.h"
#include "common/records/KrThreadState.h"
#include "common/context/KrHeap.h"
#include "graphics/raster/KrBitmapTransformerAgg.h"
#include "image/DibAlloc.h"
#include "image/KrDib.h"
#include "image/KrDibResample.h"
#include "common/services/KrUnits.h"
#include "graphics/sources/KrAreaWeights.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrBrushFillDriver.h"
#include "graphics/sources/KrGradient.h"
#include "graphics/sources/KrGradientFunction.h"
#include "graphics/sources/KrGradientSpanGen.h"
#include "graphics/sources/KrImageSpanGen.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/sources/KrPatternSpanGen.h"
#include "graphics/painter/KrPen.h"
#include "graphics/sources/KrPenPatternSource.h"
#include "graphics/raster/KrPixelWriter565.h"
#include "graphics/sources/KrSpanInterpolator.h"
#include "image/KrDib.h"

namespace agg {
inline bool operator==(const rgba8& a, const rgba8& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline std::ostream& operator<<(std::ostream& os, const rgba8& c) {
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace agg

namespace {

constexpr uint16_t kBg = 0x1234;

uint16_t pack(int r, int g, int b) { return KrPixelWriter565::pack(r, g, b); }

// A packed device-independent bitmap: header, palette (COLORREFs), rows
// packed to whole bytes, top row first.
struct PackedDib {
  std::vector<uint8_t> bytes;
  PackedDib(int32_t w, int32_t h, int bits, const std::vector<uint32_t>& palette,
            const std::vector<uint8_t>& rows) {
    bytes.resize(40 + 4 * palette.size() + rows.size() + 16);
    KrBitmapInfoHeader hdr{};
    hdr.biSize = 40;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<uint16_t>(bits);
    hdr.biClrUsed = static_cast<uint32_t>(palette.size());
    std::memcpy(bytes.data(), &hdr, 40);
    for (size_t i = 0; i < palette.size(); ++i) {
      const uint32_t c = palette[i];
      bytes[40 + 4 * i] = static_cast<uint8_t>(c >> 16);
      bytes[40 + 4 * i + 1] = static_cast<uint8_t>(c >> 8);
      bytes[40 + 4 * i + 2] = static_cast<uint8_t>(c);
    }
    std::memcpy(bytes.data() + 40 + 4 * palette.size(), rows.data(), rows.size());
  }
  KrBitmapInfoHeader* header() { return reinterpret_cast<KrBitmapInfoHeader*>(bytes.data()); }
};

std::vector<uint8_t> rows565(const std::vector<uint16_t>& px) {
  std::vector<uint8_t> out(px.size() * 2);
  for (size_t i = 0; i < px.size(); ++i) {
    out[2 * i] = static_cast<uint8_t>(px[i]);
    out[2 * i + 1] = static_cast<uint8_t>(px[i] >> 8);
  }
  return out;
}

// --- gradient colour tables ----------------------------------------------------------------

struct TableFixture : KrTestHeap {
  agg::rgba8* build(KrGradient& g, int32_t* n, int32_t l, int32_t t, int32_t r, int32_t b) {
    agg::rgba8* table = g.buildTable(n, l, t, r, b);
    m_tables.emplace_back(table);
    return table;
  }
  void TearDown() override {
    for (auto* t : m_tables) KrFree(t);
    m_tables.clear();
    KrTestHeap::TearDown();
  }
  std::vector<agg::rgba8*> m_tables;
};

const KrGradientStop kWhiteBlack[2] = {{0xFFFFFF, 0, 0, 0, 0}, {0x000000, 100, 0, 0, 0}};

using GradientTableTest = TableFixture;

TEST_F(GradientTableTest, WhiteToBlackFollowsTheInterpolationFormula) {
  KrGradient g;
  ASSERT_TRUE(g.set(1, 1, kWhiteBlack, 2, nullptr, nullptr));
  int32_t n = 0;
  agg::rgba8* t = build(g, &n, 0, 0, 40, 100);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(n, 100);
  // Colours moved one unit towards each other: 254 down to 1 over 100.
  float v = 254, step = (1 - 254) / 100.0f;
  for (int i = 0; i < n; ++i, v += step) {
    ASSERT_EQ(t[i].r, static_cast<int>(v)) << i;
    ASSERT_EQ(t[i].a, 255) << i;
  }
  EXPECT_EQ(t[0].r, 254);
}

TEST_F(GradientTableTest, LengthsAndLayoutsByKind) {
  struct Case {
    uint8_t kind, subkind;
    int32_t l, t, r, b;
    int32_t length;
  } cases[] = {
      {1, 1, 0, 0, 10, 300, 255},                            // capped
      {2, 1, 0, 0, 80, 5, 80},    {3, 1, 0, 0, 30, 40, 50},  // diagonal
      {5, 1, 0, 0, 30, 70, 30},   {6, 2, 0, 0, 90, 20, 20},
      {1, 7, 0, 0, 10, 10, 0},   // subkind outside 1..4: no table
      {10, 1, 0, 0, 10, 10, 0},  // no such kind
      {1, 1, 0, 5, 10, 5, 0},    // empty box
  };
  for (const Case& c : cases) {
    KrGradient g;
    ASSERT_TRUE(g.set(c.kind, c.subkind, kWhiteBlack, 2, nullptr, nullptr));
    int32_t n = -1;
    agg::rgba8* t = build(g, &n, c.l, c.t, c.r, c.b);
    EXPECT_EQ(n, c.length) << int(c.kind) << "/" << int(c.subkind);
    EXPECT_EQ(t != nullptr, c.length > 0);
  }
}

TEST_F(GradientTableTest, ReversedMirroredAndFlatEnds) {
  KrGradient fwd, rev, mir;
  ASSERT_TRUE(fwd.set(1, 1, kWhiteBlack, 2, nullptr, nullptr));
  ASSERT_TRUE(rev.set(1, 2, kWhiteBlack, 2, nullptr, nullptr));
  ASSERT_TRUE(mir.set(1, 3, kWhiteBlack, 2, nullptr, nullptr));
  int32_t n1, n2, n3;
  agg::rgba8* f = build(fwd, &n1, 0, 0, 1, 64);
  agg::rgba8* r = build(rev, &n2, 0, 0, 1, 64);
  agg::rgba8* m = build(mir, &n3, 0, 0, 1, 10);
  ASSERT_TRUE(f && r && m);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(r[i].r, f[63 - i].r) << i;
  // Mirrored over 10: 0-4 forward (5 entries), 5-9 back.
  KrGradient half;
  ASSERT_TRUE(half.set(1, 1, kWhiteBlack, 2, nullptr, nullptr));
  int32_t n5;
  agg::rgba8* h = build(half, &n5, 0, 0, 1, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(m[i].r, h[i].r) << i;
    EXPECT_EQ(m[5 + i].r, h[4 - i].r) << i;
  }
  // Stops at 20 and 80: flat ends.
  const KrGradientStop inner[2] = {{0x0000FF, 20, 0, 0, 0}, {0xFF0000, 80, 50, 0, 0}};
  KrGradient g;
  ASSERT_TRUE(g.set(1, 1, inner, 2, nullptr, nullptr));
  int32_t n;
  agg::rgba8* t = build(g, &n, 0, 0, 1, 100);
  ASSERT_EQ(n, 100);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(t[i], agg::rgba8(255, 0, 0, 255)) << i;
  for (int i = 80; i < 100; ++i) EXPECT_EQ(t[i], agg::rgba8(0, 0, 255, 127)) << i;
  EXPECT_EQ(t[20].r, 254);  // moved one unit towards the end colour
  EXPECT_EQ(t[20].a, 254);
}

TEST_F(GradientTableTest, SplitHorizontalRecordsItsCentre) {
  KrGradient g;
  ASSERT_TRUE(g.set(2, 3, kWhiteBlack, 2, nullptr, nullptr));
  int32_t n;
  agg::rgba8* t = build(g, &n, 10, 0, 50, 10);
  ASSERT_EQ(n, 40);
  EXPECT_EQ(g.m_pointA.x, 10);
  EXPECT_EQ(g.m_pointB.x, 50);
  // Left part forward, right part reversed: symmetric around the centre.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(t[i].r, t[39 - i].r) << i;
  EXPECT_GT(t[0].r, t[19].r);
}

// --- gradient functions and the span generator ---------------------------------------------

TEST(GradientFunctionTest, LargeCoordinatesDoNotOverflow) {
  KrGradientRadial radial;
  const int32_t big = 1 << 24;  // 2^24 sixteenths: the square is 2^49
  const int64_t expected = static_cast<int64_t>(std::sqrt(2.0) * big);
  EXPECT_NEAR(radial.calculate(big, big, INT32_MAX / 2), expected, 1);
  KrGradientSquare square;
  EXPECT_EQ(square.calculate(-big, 3, 1 << 30), big);
  // The modulo 2 x d2 keeps the sign.
  KrGradientHorizontal h;
  EXPECT_EQ(h.calculate(-35, 0, 16), -3);
  EXPECT_EQ(h.calculate(40, 0, 16), 8);
  EXPECT_EQ(h.calculate(40, 0, 0), 40);  // no d2: no modulo (no division by zero)
}

struct SpanFixture : KrTestHeap {
  std::vector<agg::rgba8> table;
  void makeTable(int n) {
    table.resize(n);
    for (int i = 0; i < n; ++i) table[i] = agg::rgba8(i % 256, 255 - i % 256, 7, 255);
  }
  agg::rgba8 expect(int index, int x, int y) const {
    agg::rgba8 c = table[index];
    const int dither = (x & 1) + 2 * (y & 1);
    c.r = std::min(255, c.r + dither);
    c.g = std::min(255, c.g + dither);
    c.b = std::min(255, c.b + dither);
    return c;
  }
};

using GradientSpanTest = SpanFixture;

TEST_F(GradientSpanTest, VerticalRowTakesItsIndexPlusDither) {
  makeTable(200);
  agg::trans_affine identity;
  KrLinearInterpolator interp(identity);
  KrGradientVertical f;
  KrGradientSpanGen gen(&interp, &f, table.data(), 200, 0, 100);
  gen.m_nKind = 1;
  agg::rgba8 c[8];
  for (int y : {0, 50, 51, 99}) {
    ASSERT_TRUE(gen.generate(c, 3, y, 8));
    const int d = static_cast<int>((y + 0.5) * 16);
    const int index = std::min(199, 200 * d / 1600);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c[i], expect(index, 3, y)) << y;
  }
  // Row 50: distance 808 sixteenths, colour 101.
  ASSERT_TRUE(gen.generate(c, 0, 50, 1));
  EXPECT_EQ(c[0], expect(101, 0, 50));
}

TEST_F(GradientSpanTest, SpecialisedKindsMatchTheGenericMapping) {
  // Horizontal over 0..64 with a 64-colour table: one colour per pixel, the
  // running index and the per-pixel mapping agree.
  makeTable(64);
  agg::trans_affine identity;
  KrLinearInterpolator interp(identity);
  KrGradientHorizontal f;
  KrGradientSpanGen fast(&interp, &f, table.data(), 64, 0, 64);
  fast.m_nKind = 2;
  KrGradientSpanGen slow(&interp, &f, table.data(), 64, 0, 64);
  slow.m_bGeneric = 1;
  agg::rgba8 a[64], b[64];
  ASSERT_TRUE(fast.generate(a, 0, 5, 64));
  ASSERT_TRUE(slow.generate(b, 0, 5, 64));
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(a[i], b[i]) << i;
    EXPECT_EQ(b[i], expect(i, 0, 5)) << i;
  }
  // Adjacent spans at even and odd x differ in dither by one.
  agg::rgba8 even[1], odd[1];
  ASSERT_TRUE(slow.generate(even, 10, 4, 1));
  ASSERT_TRUE(slow.generate(odd, 11, 4, 1));
  EXPECT_EQ(even[0], expect(10, 10, 4));
  EXPECT_EQ(odd[0], expect(11, 11, 4));
}

TEST_F(GradientSpanTest, RadialKind10CopiesTheMirroredHalf) {
  makeTable(100);
  // Gradient space centred on x = 0 (the transform translates by -13).
  agg::trans_affine m = agg::trans_affine_translation(-13, -5);
  KrLinearInterpolator interp(m);
  KrGradientRadial f;
  KrGradientSpanGen gen(&interp, &f, table.data(), 100, 0, 20);
  gen.m_nKind = 10;
  gen.m_nParam[0] = 40;
  agg::rgba8 c[10];
  ASSERT_TRUE(gen.generate(c, 10, 7, 10));  // first pixel in column -3
  EXPECT_EQ(c[3], c[2]);
  EXPECT_EQ(c[4], c[1]);
  EXPECT_EQ(c[5], c[0]);
  KrGradientSpanGen generic(&interp, &f, table.data(), 100, 0, 20);
  generic.m_bGeneric = 1;
  agg::rgba8 g[10];
  ASSERT_TRUE(generic.generate(g, 10, 7, 10));
  for (int i : {0, 1, 2, 6, 7, 8, 9}) EXPECT_EQ(c[i], g[i]) << i;
}

TEST_F(GradientSpanTest, EqualDistancesAndTinyTablesStayInRange) {
  makeTable(1);
  agg::trans_affine identity;
  KrLinearInterpolator interp(identity);
  KrGradientHorizontal f;
  // d2 = d1: the divisor becomes 1; every pixel beyond d1 takes the last colour.
  KrGradientSpanGen gen(&interp, &f, table.data(), 1, 3, 3);
  for (uint8_t kind : {0, 1, 2, 3, 5, 6, 8, 9, 10}) {
    gen.m_nKind = kind;
    agg::rgba8 c[300];
    ASSERT_TRUE(gen.generate(c, -100, 2, 300)) << int(kind);
    for (const auto& px : c) ASSERT_EQ(px.a, 255) << int(kind);
  }
}

// --- fills through the brush fill driver ---------------------------------------------------

class FillDriverTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_target = std::make_unique<KrDib>();
    ASSERT_EQ(m_target->create(64, 48, 16), 1);
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = kBg;
    m_painter = std::make_unique<KrPainter>();
    ASSERT_TRUE(m_painter->begin(m_target.get()));
  }
  void TearDown() override {
    m_painter.reset();
    m_target.reset();
    KrTestHeap::TearDown();
  }
  uint16_t px(int x, int y) const {
    return reinterpret_cast<const uint16_t*>(m_target->bits())[y * 64 + x];
  }
  int changed() const {
    int n = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) n += px(x, y) != kBg;
    return n;
  }
  std::unique_ptr<KrDib> m_target;
  std::unique_ptr<KrPainter> m_painter;
};

TEST_F(FillDriverTest, HorizontalGradientBrushFillsFromTheTable) {
  KrBrush brush;
  brush.setTwoColorGradient(2, 1, 0x0000FF, 0xFF0000, nullptr, nullptr);
  ASSERT_EQ(brush.m_nKind, KrBrush::kGradient);
  m_painter->selectBrush(&brush);
  ASSERT_TRUE(m_painter->fillRect(0, 0, 64, 10));
  KrGradient g;
  const KrGradientStop stops[2] = {{0x0000FF, 0, 0, 0, 0}, {0xFF0000, 100, 0, 0, 0}};
  ASSERT_TRUE(g.set(2, 1, stops, 2, nullptr, nullptr));
  int32_t n;
  agg::rgba8* t = g.buildTable(&n, 0, 0, 64, 10);
  ASSERT_EQ(n, 64);
  for (int y : {0, 5}) {
    for (int x = 0; x < 64; ++x) {
      // Pixel centre x + 0.5: distance 16x + 8 sixteenths, index x.
      const int dither = (x & 1) + 2 * (y & 1);
      const agg::rgba8 c = t[x];
      ASSERT_EQ(px(x, y), pack(std::min(255, c.r + dither), std::min(255, c.g + dither),
                               std::min(255, c.b + dither)))
          << x << "," << y;
    }
  }
  EXPECT_EQ(px(0, 10), kBg);
  KrFree(t);
}

TEST_F(FillDriverTest, RadialGradientOnEllipseAndDraftColour) {
  KrBrush brush;
  brush.setTwoColorGradient(6, 1, 0xFFFFFF, 0x000000, nullptr, nullptr);
  m_painter->selectBrush(&brush);
  KrPen pen(KrPenBase::kNullStyle, 1, 0);
  m_painter->selectPen(&pen);
  ASSERT_TRUE(m_painter->ellipse(0, 0, 40, 40));
  // The centre has distance 0 (first colour), the rim the last colours.
  EXPECT_GT(px(20, 20) >> 11, px(20, 2) >> 11);
  m_painter->m_bDraft = 1;
  ASSERT_TRUE(m_painter->fillRect(44, 0, 64, 20));
  uint8_t r, g, b, a;
  brush.gradientColor(&r, &g, &b, &a);
  EXPECT_EQ(px(50, 10), pack(r, g, b));
}

TEST_F(FillDriverTest, PatternBrushRepeatsFromTheBoxCorner) {
  const uint8_t rows[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
  KrBrush brush;
  ASSERT_TRUE(brush.setPattern(rows, 0x0000FF, 0xFFFFFF, 8, 8));
  ASSERT_EQ(brush.m_nKind, KrBrush::kPattern);
  // Source row 0 is the last buffer row.
  EXPECT_EQ(brush.m_view.row16(7)[0], pack(255, 0, 0));
  EXPECT_EQ(brush.m_view.row16(0)[0], pack(255, 255, 255));
  m_painter->selectBrush(&brush);
  ASSERT_TRUE(m_painter->fillRect(4, 4, 36, 36));
  for (int y = 4; y < 36; ++y) {
    for (int x = 4; x < 36; ++x) {
      const bool red = (x - 4) % 8 == 0 && (y - 4) % 8 == 7;
      ASSERT_EQ(px(x, y), red ? pack(248, 0, 0) : pack(248, 252, 248)) << x << "," << y;
    }
  }
  // Equal colours make a solid brush.
  ASSERT_TRUE(brush.setPattern(rows, 0x00FF00, 0x00FF00, 8, 8));
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);
}

TEST_F(FillDriverTest, TiledImageFlipsEveryOtherTileAndHonoursOffsets) {
  // A 10 x 1 ramp: column c has blue 8c.
  std::vector<uint16_t> ramp(10);
  for (int c = 0; c < 10; ++c) ramp[c] = pack(0, 0, 8 * c);
  PackedDib dib(10, 1, 16, {}, rows565(ramp));
  KrDib image;
  ASSERT_EQ(image.attach(dib.header(), 1), 1);
  struct Case {
    uint8_t flip;
    int32_t offset;
    int32_t scale;
  } cases[] = {{1, 0, 100}, {0, -3, 100}, {0, 0, 200}};
  for (const Case& c : cases) {
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = kBg;
    KrBrush brush;
    ASSERT_TRUE(brush.setTiledImage(&image, 0xFFFFFFFFu, c.scale, c.scale, c.flip, c.offset, 0, 0));
    m_painter->selectBrush(&brush);
    ASSERT_TRUE(m_painter->fillRect(0, 0, 30, 4));
    const int tw = 10 * c.scale / 100;
    for (int x = 0; x < 30; ++x) {
      const int dx = x - c.offset;
      const int cx = static_cast<int>(std::floor(static_cast<double>(dx) / tw));
      const int tx = dx - cx * tw;
      int sx = tx * 10 / tw;
      if (c.flip == 1 && (cx & 1)) sx = 9 - sx;
      if (c.scale == 100) {
        ASSERT_EQ(px(x, 1), ramp[sx]) << int(c.flip) << " " << c.offset << " x=" << x;
      } else {
        // A tile of 16 pixels or less is scaled in advance by the image
        // scaler, whose dithered RGB565 packing may add one to a field.
        const int got = px(x, 1), want = ramp[sx];
        EXPECT_NEAR(got & 31, want & 31, 1) << "x=" << x;
        EXPECT_NEAR((got >> 5) & 63, (want >> 5) & 63, 1) << "x=" << x;
        EXPECT_NEAR(got >> 11, want >> 11, 1) << "x=" << x;
      }
    }
    m_painter->selectBrush(nullptr);
  }
  // A scale that makes the tile narrower than a pixel draws nothing.
  auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
  for (int i = 0; i < 64 * 48; ++i) p[i] = kBg;
  KrBrush tiny;
  ASSERT_TRUE(tiny.setTiledImage(&image, 0xFFFFFFFFu, 5, 5, 0, 0, 0, 0));
  KrBrush* previous = m_painter->selectBrush(&tiny);
  ASSERT_TRUE(m_painter->fillRect(0, 0, 30, 4));
  EXPECT_EQ(changed(), 0);
  m_painter->selectBrush(previous);
}

TEST_F(FillDriverTest, TileOriginByAlignment) {
  std::vector<uint16_t> px(100 * 50, 0);
  PackedDib dib(100, 50, 16, {}, rows565(px));
  KrDib image;
  ASSERT_EQ(image.attach(dib.header(), 1), 1);
  struct Case {
    uint8_t alignment;
    double right;
    int32_t x;
  } cases[] = {{4, 250, 25}, {4, 300, 0}, {2, 60, -40}, {0, 250, 0}, {9, 250, 0}};
  for (const Case& c : cases) {
    KrBrush brush;
    ASSERT_TRUE(brush.setTiledImage(&image, 0xFFFFFFFFu, 100, 100, 0, 0, 0, c.alignment));
    int32_t x, y;
    brush.tileOrigin(&x, &y, 0, 0, c.right, 50);
    EXPECT_EQ(x, c.x) << int(c.alignment) << " " << c.right;
    EXPECT_EQ(y, 0);
  }
}

TEST_F(FillDriverTest, PatternPenPaintsItsPattern) {
  const uint8_t rows[8] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
  KrPen pen;
  ASSERT_TRUE(pen.setPatternPen(0, 4, rows, 0x0000FF, 0xFF0000, 8, 8));
  EXPECT_EQ(pen.m_nImageKind, 1u);
  EXPECT_EQ(pen.m_nWidth, 4);
  ASSERT_NE(pen.patternView(), nullptr);
  EXPECT_FALSE(pen.setPatternPen(0, 4, rows, 0x0000FF, 0xFF0000, 1, 8));
  KrPen* previous = m_painter->selectPen(&pen);
  m_painter->drawLine(2, 20, 60, 20);
  // Rows alternate: source row 0 (set bits, red) is the last buffer row.
  bool red = false, blue = false;
  for (int y = 17; y < 24; ++y) {
    red |= px(30, y) == pack(248, 0, 0);
    blue |= px(30, y) == pack(0, 0, 248);
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
  m_painter->selectPen(previous);
}

// Nib and ink pens stroke with their textures: the nib's soft rim and the
// ink's rising alpha show as several shades of the pen colour across the
// line, where a plain pen gives one.
TEST_F(FillDriverTest, NibAndInkPensTextureTheirStrokes) {
  KrSetEngineSetting(96);
  struct Case {
    const char* name;
    int kind;  // 0 plain, 2 nib, 4 ink
  } cases[] = {{"plain", 0}, {"nib", 2}, {"ink", 4}};
  for (const Case& c : cases) {
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = 0xFFFF;
    KrPen pen(1, 10, 0x0000FF);
    if (c.kind == 2) ASSERT_TRUE(pen.setBuiltInTexture(0, 10, 0x0000FF));
    if (c.kind == 4) ASSERT_TRUE(pen.setInkPen(10, 255, 0, 0, 160, 10000));
    if (c.kind != 0) ASSERT_NE(pen.patternView(), nullptr) << c.name;
    KrPen* previous = m_painter->selectPen(&pen);
    m_painter->drawLine(4, 24, 60, 24);
    m_painter->selectPen(previous);
    // Across the middle of the line, then over the whole stroke.
    int reddish = 0, white = 0;
    for (int y = 14; y < 35; ++y) {
      const uint16_t v = px(32, y);
      white += v == 0xFFFF;
      reddish += v != 0xFFFF && (v >> 11) == 31;  // red over white
    }
    EXPECT_GE(reddish, 6) << c.name;
    EXPECT_GT(white, 8) << c.name;  // the stroke stays about the pen's width
    std::set<uint16_t> shades;
    for (int y = 14; y < 35; ++y) {
      for (int x = 8; x < 56; ++x) {
        if (px(x, y) != 0xFFFF) shades.insert(px(x, y));
      }
    }
    if (c.kind == 0) {
      EXPECT_LE(shades.size(), 3u) << c.name;  // solid, perhaps antialiased edges
    } else {
      EXPECT_GE(shades.size(), 5u) << c.name;
    }
  }
}

TEST(BrushImageTest, KeyModes) {
  struct Case {
    int bits;
    uint32_t key;
    uint8_t mode;
    int32_t value;
  } cases[] = {{16, 0x0000FF, 1, 0xF800},
               {16, 0x1000F81F, 1, 0xF81F},
               {8, 0xFFFFFFFFu, 0, -1},
               {4, 0xFFFFFFFEu, 2, 14},
               {16, 0xFFFFFFFEu, 0, -1}};
  for (const Case& c : cases) {
    std::vector<uint32_t> palette(c.bits <= 8 ? 1 << c.bits : 0, 0);
    PackedDib dib(8, 2, c.bits, palette, std::vector<uint8_t>(64, 0));
    KrBrush brush;
    ASSERT_TRUE(brush.setImage(dib.header(), KrBrush::kStretchedImage, c.key, nullptr));
    EXPECT_EQ(brush.m_view.keyMode, c.mode) << c.bits << " " << c.key;
    EXPECT_EQ(brush.m_view.keyValue, c.value) << c.bits << " " << c.key;
  }
  KrBrush brush;
  EXPECT_FALSE(brush.setImage(nullptr, KrBrush::kTiledImage, 0xFFFFFFFFu, nullptr));
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);
}

// --- image span generators -----------------------------------------------------------------

struct SpanSource {
  KrImageView view;
  KrImageAccessor accessor;
  agg::trans_affine inverse;
  KrLinearInterpolator interp{inverse};
  std::unique_ptr<KrImageSpanGen<KrLinearInterpolator>> gen;

  SpanSource(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, int bits,
             const uint8_t* palette, double scaleX, double scaleY, int32_t dw, int32_t dh)
      : accessor() {
    view.init(pixels, w, h, stride, bits, palette, 0, 0, w, h);
    accessor = KrImageAccessor(&view);
    inverse = agg::trans_affine_scaling(scaleX, scaleY);
    inverse.invert();
    interp = KrLinearInterpolator(inverse);
    gen = std::make_unique<KrImageSpanGen<KrLinearInterpolator>>(&accessor, &interp);
    gen->m_dScaleX = scaleX;
    gen->m_dScaleY = scaleY;
    gen->m_nDestWidth = dw;
    gen->m_nDestHeight = dh;
    gen->prepare(0, 0, dw, dh);
  }
};

struct ImageSpanTest : KrTestHeap {};

TEST_F(ImageSpanTest, AreaWeightsTable) {
  struct Case {
    int32_t s, d;
    std::vector<std::pair<int32_t, int32_t>> pairs;
  } cases[] = {{3, 2, {{2730, 0}, {1365, 1365}, {2730, -1}}},
               {4, 2, {{2048, 0}, {2048, -1}, {2048, 0}, {2048, -1}}}};
  for (const Case& c : cases) {
    KrAreaWeights* t = buildAreaWeights(c.s, c.d);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < c.s; ++i) {
      EXPECT_EQ(t->pairs[i].w0, c.pairs[i].first) << c.s << ":" << i;
      EXPECT_EQ(t->pairs[i].w1, c.pairs[i].second) << c.s << ":" << i;
    }
    KrFree(t);
  }
  EXPECT_EQ(buildAreaWeights(2, 3), nullptr);
  EXPECT_EQ(buildAreaWeights(0, 0), nullptr);
}

using WideTableTest = KrTestHeap;

TEST_F(WideTableTest, AreaWeightsOfWideImagesUse64BitProducts) {
  // Wide tables: D x 4096 exceeds 32 bits; every destination pixel still
  // collects about 4096.
  KrAreaWeights* wide = buildAreaWeights(1200000, 1000000);
  ASSERT_NE(wide, nullptr);
  int64_t sum = 0;
  int ends = 0;
  for (int i = 0; i < 1200000; ++i) {
    sum += wide->pairs[i].w0 + (wide->pairs[i].w1 > 0 ? wide->pairs[i].w1 : 0);
    ends += wide->pairs[i].w1 != 0;
  }
  EXPECT_EQ(ends, 1000000);
  EXPECT_NEAR(static_cast<double>(sum) / ends, 4096, 2);
  KrFree(wide);
}

TEST_F(ImageSpanTest, AreaAverageOfAKnownImage) {
  // 4 x 4 RGB565: columns alternate black and white; rows 2 and 3 are red.
  std::vector<uint16_t> px(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) px[y * 4 + x] = y >= 2 ? 0xF800 : ((x & 1) ? 0xFFFF : 0x0000);
  std::vector<uint8_t> bytes = rows565(px);
  SpanSource s(bytes.data(), 4, 4, 8, 16, nullptr, 0.5, 0.5, 2, 2);
  ASSERT_NE(s.gen->m_pHorizontal, nullptr);
  ASSERT_NE(s.gen->m_pVertical, nullptr);
  agg::rgba8 c[2];
  // Row 1 asked for first (a cold start: row 0 is accumulated and dropped).
  ASSERT_TRUE(s.gen->generate(c, 0, 1, 2));
  // Red 0xF800 expands to (255, 3, 7): weights 2048 x 2048 x 4 = 2^24.
  EXPECT_EQ(c[0], agg::rgba8(255, 3, 7, 255));
  ASSERT_TRUE(s.gen->generate(c, 0, 0, 2));
  // Black (7, 3, 7) and white (255, 255, 255), half each.
  const int r = static_cast<int>((int64_t{2048} * 2048 * 2 * (7 + 255)) >> 24);
  const int g = static_cast<int>((int64_t{2048} * 2048 * 2 * (3 + 255)) >> 24);
  EXPECT_EQ(c[0], agg::rgba8(r, g, r, 255));
  EXPECT_EQ(c[1], c[0]);
  // 3 onto 2 horizontally: weights sum to 4095 -> 254.
  std::vector<uint8_t> white = rows565(std::vector<uint16_t>(3, 0xFFFF));
  SpanSource t(white.data(), 3, 1, 6, 16, nullptr, 2.0 / 3.0, 1.0, 2, 1);
  ASSERT_TRUE(t.gen->generate(c, 0, 0, 2));
  EXPECT_EQ(c[0], agg::rgba8(254, 254, 254, 255));
  EXPECT_EQ(c[1], agg::rgba8(254, 254, 254, 255));
}

TEST_F(ImageSpanTest, PalettesCopyNearestAndBilinear) {
  const uint32_t colours[4] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
  std::vector<uint8_t> palette(16, 0);
  for (int i = 0; i < 4; ++i) {
    palette[4 * i] = static_cast<uint8_t>(colours[i] >> 16);
    palette[4 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
    palette[4 * i + 2] = static_cast<uint8_t>(colours[i]);
  }
  // One row of 8 pixels, indexes 0 1 2 3 3 2 1 0, in each depth.
  const int idx[8] = {0, 1, 2, 3, 3, 2, 1, 0};
  std::vector<uint8_t> p8(idx, idx + 8);
  std::vector<uint8_t> p4 = {0x01, 0x23, 0x32, 0x10};
  struct Case {
    int bits;
    std::vector<uint8_t> row;
  } cases[] = {{8, p8}, {4, p4}};
  for (auto& c : cases) {
    SpanSource s(c.row.data(), 8, 1, static_cast<int32_t>(c.row.size()), c.bits, palette.data(),
                 1.0, 1.0, 8, 1);
    agg::rgba8 out[8];
    ASSERT_TRUE(s.gen->generate(out, 0, 0, 8));
    for (int i = 0; i < 8; ++i) {
      const uint32_t col = colours[idx[i]];
      EXPECT_EQ(out[i], agg::rgba8(col & 255, (col >> 8) & 255, col >> 16, 255))
          << c.bits << ":" << i;
    }
    // Mirrored copy: pixel k shows column W - 1 - k.
    s.gen->m_bMirrorX = 1;
    ASSERT_TRUE(s.gen->generate(out, 0, 0, 8));
    for (int i = 0; i < 8; ++i) {
      const uint32_t col = colours[idx[7 - i]];
      EXPECT_EQ(out[i].r, col & 255) << c.bits << ":" << i;
    }
  }
  // 1-bit: bit 7 - (x mod 8), palette 0 black, 1 red.
  std::vector<uint8_t> p1 = {0xA0};
  SpanSource one(p1.data(), 8, 1, 1, 1, palette.data(), 1.0, 1.0, 8, 1);
  agg::rgba8 out[8];
  ASSERT_TRUE(one.gen->generate(out, 0, 0, 8));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i].r, (i == 0 || i == 2) ? 255 : 0) << i;
  // Palette indexes beyond the palette read black, not past it.
  std::vector<uint8_t> high = {200};
  SpanSource h(high.data(), 1, 1, 1, 8, palette.data(), 1.0, 1.0, 1, 1);
  h.view.paletteSize = 4;
  ASSERT_TRUE(h.gen->generate(out, 0, 0, 1));
  EXPECT_EQ(out[0], agg::rgba8(0, 0, 0, 255));
  // No palette: nothing is drawn.
  SpanSource none(p8.data(), 8, 1, 8, 8, nullptr, 1.0, 1.0, 8, 1);
  EXPECT_FALSE(none.gen->generate(out, 0, 0, 8));
}

TEST_F(ImageSpanTest, BilinearAndNearestScaling) {
  // 2 x 2 scaled by 2: pixel (1, 1) samples u = v = 0.5, the plain average.
  const uint16_t src[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  std::vector<uint8_t> bytes = rows565(std::vector<uint16_t>(src, src + 4));
  SpanSource s(bytes.data(), 2, 2, 4, 16, nullptr, 2.0, 2.0, 4, 4);
  agg::rgba8 c[4];
  ASSERT_TRUE(s.gen->generate(c, 0, 1, 4));
  const float r = ((248 * 0.5f + 0 * 0.5f) * 0.5f + (0 * 0.5f + 248 * 0.5f) * 0.5f);
  EXPECT_EQ(c[1].r, static_cast<int>(r));
  EXPECT_EQ(c[1].g, static_cast<int>((252 * 0.5f + 252 * 0.5f) * 0.5f + 0));
  EXPECT_EQ(c[0].r, 248 / 2);  // u = 0: the left column, halfway down
  ASSERT_TRUE(s.gen->generate(c, 0, 3, 4));
  EXPECT_EQ(c[3], agg::rgba8(248, 252, 248, 255));  // clamped to pixel (1, 1)
  // Nearest at the same scale repeats source pixels.
  ASSERT_TRUE(s.gen->generateNearest(c, 0, 0, 4));
  EXPECT_EQ(c[0], agg::rgba8(248, 0, 0, 255));
  EXPECT_EQ(c[1], agg::rgba8(248, 0, 0, 255));
  EXPECT_EQ(c[2], agg::rgba8(0, 252, 0, 255));
  EXPECT_EQ(c[3], agg::rgba8(0, 252, 0, 255));
}

TEST_F(ImageSpanTest, KeyAndAlphaPlane) {
  std::vector<uint8_t> bytes = rows565({0xF81F, 0x1234, 0xF81F, 0x0000});
  std::vector<uint8_t> alpha = {0, 128, 255, 255};
  SpanSource s(bytes.data(), 4, 1, 8, 16, nullptr, 1.0, 1.0, 4, 1);
  s.view.keyMode = KrImageView::kKeyRgb565;
  s.view.keyValue = 0xF81F;
  agg::rgba8 c[4];
  ASSERT_TRUE(s.gen->generate(c, 0, 0, 4));
  EXPECT_EQ(c[0].a, 0);
  EXPECT_EQ(c[1].a, 255);
  EXPECT_EQ(c[2].a, 0);
  // With an alpha plane the key is ignored; g x a / 255.
  s.view.alphaPlane = alpha.data();
  s.view.alphaStride = 4;
  s.gen->m_nGlobalAlpha = 128;
  ASSERT_TRUE(s.gen->generate(c, 0, 0, 4));
  EXPECT_EQ(c[0].a, 0);
  EXPECT_EQ(c[1].a, 128 * 128 / 255);
  EXPECT_EQ(c[2].a, 128);
  s.gen->m_nGlobalAlpha = 0;
  ASSERT_TRUE(s.gen->generate(c, 0, 0, 4));
  for (const auto& px : c) EXPECT_EQ(px.a, 0);
}

TEST_F(ImageSpanTest, RowsOutsideTheSourceDrawNothing) {
  std::vector<uint8_t> bytes = rows565({0xFFFF, 0xFFFF});
  SpanSource s(bytes.data(), 2, 1, 4, 16, nullptr, 1.0, 1.0, 2, 1);
  agg::rgba8 c[4];
  EXPECT_FALSE(s.gen->generate(c, 0, -1, 2));
  EXPECT_FALSE(s.gen->generate(c, 0, 1, 2));
  // A span longer than the source row: the rest is transparent.
  ASSERT_TRUE(s.gen->generate(c, 0, 0, 4));
  EXPECT_EQ(c[1].a, 255);
  EXPECT_EQ(c[2].a, 0);
  EXPECT_EQ(c[3].a, 0);
  // 24-bit sources draw nothing.
  SpanSource deep(bytes.data(), 1, 1, 3, 24, nullptr, 1.0, 1.0, 1, 1);
  EXPECT_FALSE(deep.gen->generate(c, 0, 0, 1));
  EXPECT_FALSE(deep.gen->generateNearest(c, 0, 0, 1));
}

TEST_F(ImageSpanTest, PatternSourceAndPatternGenerator) {
  // Pattern source of image pens: first and last rows transparent.
  std::vector<uint16_t> px = {0xFFFF, 0xFFFF, 0xFFFF};
  KrImageView view;
  view.init(reinterpret_cast<uint8_t*>(px.data()), 1, 3, 2, 16);
  KrPenPatternSource source(&view, &view);
  EXPECT_EQ(source.pixel(0, 0).a, 0);
  EXPECT_EQ(source.pixel(0, 1), agg::rgba8(248, 252, 248, 255));
  EXPECT_EQ(source.pixel(0, 2).a, 0);
  // With an alpha plane the middle rows take it; the edge rows stay clear.
  std::vector<uint8_t> plane = {200, 77, 200};
  KrImageView withPlane;
  withPlane.init(reinterpret_cast<uint8_t*>(px.data()), 1, 3, 2, 16);
  withPlane.alphaPlane = plane.data();
  withPlane.alphaStride = 1;
  KrPenPatternSource planeSource(&withPlane, &view);
  EXPECT_EQ(planeSource.pixel(0, 0).a, 0);
  EXPECT_EQ(planeSource.pixel(0, 1).a, 77);
  EXPECT_EQ(planeSource.pixel(0, 2).a, 0);
  // A one-row pattern is its own first row: clear.
  KrImageView oneRow;
  oneRow.init(reinterpret_cast<uint8_t*>(px.data()), 1, 1, 2, 16);
  EXPECT_EQ(KrPenPatternSource(&withPlane, &oneRow).pixel(0, 0).a, 0);
  // Pattern generator: repeats from the origin, negative offsets wrap.
  std::vector<uint16_t> pat = {0xF800, 0x07E0, 0x001F};
  KrImageView pv;
  pv.init(reinterpret_cast<uint8_t*>(pat.data()), 3, 1, 6, 16);
  KrPatternSpanGen gen(&pv, 1, 0, 255);
  agg::rgba8 c[7];
  ASSERT_TRUE(gen.generate(c, -2, 5, 7));
  const uint16_t expected[7] = {0xF800, 0x07E0, 0x001F, 0xF800, 0x07E0, 0x001F, 0xF800};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(pack(c[i].r, c[i].g, c[i].b), expected[i]) << i;
  }
}

// The pattern generator drops keyed pixels, and with an alpha plane
// ignores the key and scales the plane by the global alpha.
TEST_F(ImageSpanTest, PatternGeneratorKeyAndAlphaPlane) {
  std::vector<uint16_t> pat = {0xF81F, 0x07E0};
  std::vector<uint8_t> plane = {128, 0};
  struct Case {
    bool withPlane;
    uint8_t global;
    uint8_t alpha[2];
  } cases[] = {{false, 200, {0, 200}}, {true, 255, {128, 0}}, {true, 128, {64, 0}}, {true, 0, {0, 0}}};
  for (const Case& k : cases) {
    KrImageView pv;
    pv.init(reinterpret_cast<uint8_t*>(pat.data()), 2, 1, 4, 16);
    pv.keyMode = KrImageView::kKeyRgb565;
    pv.keyValue = 0xF81F;
    if (k.withPlane) {
      pv.alphaPlane = plane.data();
      pv.alphaStride = 2;
    }
    KrPatternSpanGen gen(&pv, 0, 0, k.global);
    agg::rgba8 c[4];
    ASSERT_TRUE(gen.generate(c, 0, 0, 4));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i].a, k.alpha[i % 2]) << k.withPlane << " " << int(k.global) << " " << i;
    EXPECT_EQ(pack(c[1].r, c[1].g, c[1].b), 0x07E0);
  }
}

// --- painter image operations --------------------------------------------------------------

// Records the driver calls of the image operations.
class RecordingPainter : public KrPainter {
 public:
  struct Call {
    int32_t dx, dy, dw, dh, sx, sy, sw, sh;
    uint8_t stretch;
    uint8_t sliced;  // the calling thread's time-slice byte during the call
  };
  bool blitImage(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const KrBitmapInfoHeader*,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint8_t stretch, uint32_t,
                 uint32_t, const KrImageAttributes*, const uint8_t*) override {
    calls.push_back(
        {dx, dy, dw, dh, sx, sy, sw, sh, stretch, KrFindThreadState(KrGetContext())->m_bTimeSliced});
    return result;
  }
  std::vector<Call> calls;
  bool result = true;
};

TEST_F(FillDriverTest, ImageOperationsNormaliseAndClamp) {
  std::vector<uint16_t> pixels(100 * 10, 0);
  PackedDib dib(100, 10, 16, {}, rows565(pixels));
  KrDib image;
  ASSERT_EQ(image.attach(dib.header(), 1), 1);
  RecordingPainter p;
  ASSERT_TRUE(p.begin(m_target.get()));
  ASSERT_TRUE(p.drawImage(5, 6, &image, 0, 0, -40, 30, 0x00CC0020, nullptr));
  ASSERT_EQ(p.calls.size(), 1u);
  EXPECT_EQ(p.calls[0].dw, 40);
  EXPECT_EQ(p.calls[0].dh, 30);
  EXPECT_EQ(p.calls[0].sw, -40);
  EXPECT_EQ(p.calls[0].stretch, 0);
  EXPECT_FALSE(p.drawImage(5, 6, nullptr, 0, 0, 4, 4, 0x00CC0020, nullptr));
  struct Case {
    int32_t sx, sw, outSx, outSw;
  } cases[] = {
      {90, 20, 90, 10}, {100, 5, 100, 0}, {-5, 20, -5, 15}, {30, -10, 30, -30}, {-5, -5, -5, 0}};
  for (const Case& c : cases) {
    p.calls.clear();
    const KrRect dest(0, 0, 10, 10), src(c.sx, 0, c.sx + c.sw, 5);
    ASSERT_TRUE(
        p.stretchBits(&dest, dib.header(), &src, 0xFFFFFFFFu, 0x00CC0020, nullptr, nullptr));
    ASSERT_EQ(p.calls.size(), 1u);
    EXPECT_EQ(p.calls[0].sx, c.outSx) << c.sx << "," << c.sw;
    EXPECT_EQ(p.calls[0].sw, c.outSw) << c.sx << "," << c.sw;
    EXPECT_EQ(p.calls[0].stretch, 1);
  }
  // Both secondary clip rectangles: two calls (B first); a failing first
  // call stops the sequence.
  const KrRect a(0, 0, 20, 20), b(30, 0, 50, 20);
  p.setSecondaryClipRectA(&a);
  p.setSecondaryClipRectB(&b);
  p.calls.clear();
  ASSERT_TRUE(p.drawImage(0, 0, &image, 0, 0, 10, 10, 0x00CC0020, nullptr));
  EXPECT_EQ(p.calls.size(), 2u);
  p.calls.clear();
  p.result = false;
  EXPECT_FALSE(p.drawImage(0, 0, &image, 0, 0, 10, 10, 0x00CC0020, nullptr));
  EXPECT_EQ(p.calls.size(), 1u);
}

// The image operations run without yielding and give the thread its
// time-slice byte back on every path, the null source's too; the stretch
// primitive alone leaves the byte as it finds it.
TEST_F(FillDriverTest, ImageOperationsSuspendTheTimeSliceAndRestoreIt) {
  std::vector<uint16_t> pixels(16 * 8, 0);
  PackedDib dib(16, 8, 16, {}, rows565(pixels));
  KrDib image;
  ASSERT_EQ(image.attach(dib.header(), 1), 1);
  RecordingPainter p;
  ASSERT_TRUE(p.begin(m_target.get()));
  KrThreadState* me = KrFindThreadState(KrGetContext());
  ASSERT_NE(me, nullptr);
  const KrRect dest(0, 0, 8, 8), src(0, 0, 8, 8);
  struct Op {
    const char* name;
    bool (*run)(RecordingPainter&, KrDib*, const KrBitmapInfoHeader*);
    uint8_t slicedInCall;
  } ops[] = {
      {"drawImage",
       [](RecordingPainter& q, KrDib* d, const KrBitmapInfoHeader*) {
         return q.drawImage(0, 0, d, 0, 0, 8, 8, 0x00CC0020, nullptr);
       },
       0},
      {"drawImageBits",
       [](RecordingPainter& q, KrDib* d, const KrBitmapInfoHeader* h) {
         return q.drawImageBits(0, 0, h, 0, 0, 8, 8, 0xFFFFFFFFu, 0x00CC0020, d->bits(), nullptr);
       },
       0},
      {"stretchImage",
       [](RecordingPainter& q, KrDib* d, const KrBitmapInfoHeader*) {
         return q.stretchImage(0, 0, 8, 8, d, 0, 0, 8, 8, 0x00CC0020, nullptr);
       },
       0},
      {"stretchImageBits",
       [](RecordingPainter& q, KrDib* d, const KrBitmapInfoHeader* h) {
         const KrRect to(0, 0, 8, 8), from(0, 0, 8, 8);
         return q.stretchImageBits(&to, h, &from, 0xFFFFFFFFu, 0x00CC0020, d->bits(), nullptr);
       },
       0},
      {"stretchBits",
       [](RecordingPainter& q, KrDib* d, const KrBitmapInfoHeader* h) {
         const KrRect to(0, 0, 8, 8), from(0, 0, 8, 8);
         return q.stretchBits(&to, h, &from, 0xFFFFFFFFu, 0x00CC0020, nullptr, d->bits());
       },
       1},
  };
  for (const Op& op : ops) {
    me->m_bTimeSliced = 1;
    p.calls.clear();
    ASSERT_TRUE(op.run(p, &image, dib.header())) << op.name;
    ASSERT_EQ(p.calls.size(), 1u) << op.name;
    EXPECT_EQ(p.calls[0].sliced, op.slicedInCall) << op.name;
    EXPECT_EQ(me->m_bTimeSliced, 1) << op.name << " gives the byte back";
  }
  me->m_bTimeSliced = 1;
  EXPECT_FALSE(p.drawImage(0, 0, nullptr, 0, 0, 8, 8, 0x00CC0020, nullptr));
  EXPECT_EQ(me->m_bTimeSliced, 1) << "restored after a null source";
  me->m_bTimeSliced = 0;
  ASSERT_TRUE(p.drawImage(0, 0, &image, 0, 0, 8, 8, 0x00CC0020, nullptr));
  EXPECT_EQ(me->m_bTimeSliced, 0) << "a byte that was clear stays clear";
}

TEST_F(FillDriverTest, DrawImageCopiesMirrorsAndKeys) {
  std::vector<uint16_t> pixels(4 * 2);
  for (int i = 0; i < 8; ++i) pixels[i] = static_cast<uint16_t>(0x0841 * (i + 1));
  pixels[5] = 0xF81F;
  PackedDib dib(4, 2, 16, {}, rows565(pixels));
  KrDib image;
  ASSERT_EQ(image.attach(dib.header(), 1), 1);
  ASSERT_TRUE(m_painter->drawImage(3, 2, &image, 0, 0, 4, 2, 0x00CC0020, nullptr));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px(3 + x, 2 + y), pixels[y * 4 + x]) << x << "," << y;
  EXPECT_EQ(changed(), 8);
  // Destination width -4: the image is drawn mirrored, 4 pixels further left.
  ASSERT_TRUE(m_painter->blitImage(20, 10, -4, 2, dib.header(), 0, 0, 4, 2, 0, 0xFFFFFFFFu,
                                   0x00CC0020, nullptr, nullptr));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px(16 + x, 10 + y), pixels[y * 4 + 3 - x]) << x;
  // Transparent colour 0x00FF00FF keys RGB565 0xF81F.
  ASSERT_TRUE(m_painter->drawImageBits(30, 20, dib.header(), 0, 0, 4, 2, 0x00FF00FF, 0x00CC0020,
                                       nullptr, nullptr));
  EXPECT_EQ(px(31, 21), kBg);
  EXPECT_EQ(px(30, 21), pixels[4]);
  // A constant alpha of 128 blends.
  m_painter->m_nConstAlpha = 128;
  ASSERT_TRUE(m_painter->drawImage(40, 30, &image, 0, 0, 4, 2, 0x00CC0020, nullptr));
  const uint16_t p0 = pixels[0];
  EXPECT_EQ(px(40, 30), KrPixelWriter565::blendToward(kBg, (p0 >> 8) & 0xF8, (p0 >> 3) & 0xFC,
                                                      (p0 << 3) & 0xFF, (128 * 256) >> 8));
}

TEST_F(FillDriverTest, StretchImageBilinearAndDraftNearest) {
  const uint16_t src[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  PackedDib dib(2, 2, 16, {}, rows565(std::vector<uint16_t>(src, src + 4)));
  KrDib image;
  ASSERT_EQ(image.attach(dib.header(), 1), 1);
  ASSERT_TRUE(m_painter->stretchImage(0, 0, 4, 4, &image, 0, 0, 2, 2, 0x00CC0020, nullptr));
  EXPECT_EQ(px(0, 0), 0xF800);
  EXPECT_EQ(px(3, 3), 0xFFFF);
  const int r = static_cast<int>((248 * 0.5f) * 0.5f + (248 * 0.5f) * 0.5f);
  const int g = static_cast<int>((252 * 0.5f + 252 * 0.5f) * 0.5f);
  const int b = static_cast<int>((248 * 0.5f + 248 * 0.5f) * 0.5f);
  EXPECT_EQ(px(1, 1), pack(r, g, b));
  m_painter->m_bDraft = 1;
  ASSERT_TRUE(m_painter->stretchImage(10, 0, 4, 4, &image, 0, 0, 2, 2, 0x00CC0020, nullptr));
  EXPECT_EQ(px(11, 1), 0xF800);
  EXPECT_EQ(px(12, 1), 0x07E0);
  EXPECT_EQ(px(13, 3), 0xFFFF);
  // Half size, smooth: area average of the four.
  m_painter->m_bDraft = 0;
  std::vector<uint16_t> quad(16, 0xFFFF);
  PackedDib big(4, 4, 16, {}, rows565(quad));
  KrDib bigImage;
  ASSERT_EQ(bigImage.attach(big.header(), 1), 1);
  ASSERT_TRUE(m_painter->stretchImage(20, 0, 2, 2, &bigImage, 0, 0, 4, 4, 0x00CC0020, nullptr));
  EXPECT_EQ(px(20, 0), 0xFFFF);
  EXPECT_EQ(px(21, 1), 0xFFFF);
}

// A picture with a mask (a metafile played onto a key colour, say) is
// stretched through it: unpainted pixels show what lies below, at one
// size and at twice it.
TEST_F(FillDriverTest, StretchImageDrawsThroughThePicturesMask) {
  KrDib image;
  ASSERT_EQ(image.createWithMask(2, 2, 1, 0, 16), 1);
  auto* bits = reinterpret_cast<uint16_t*>(image.bits());
  for (int i = 0; i < 4; ++i) bits[i] = 0x001F;
  uint8_t* mask = image.maskBits();
  ASSERT_NE(mask, nullptr);
  mask[0] = 255, mask[1] = 0, mask[2] = 0, mask[3] = 255;
  ASSERT_TRUE(m_painter->stretchImage(0, 0, 2, 2, &image, 0, 0, 2, 2, 0x00CC0020, nullptr));
  EXPECT_EQ(px(0, 0), 0x001F);
  EXPECT_EQ(px(1, 0), kBg);
  EXPECT_EQ(px(0, 1), kBg);
  EXPECT_EQ(px(1, 1), 0x001F);
  ASSERT_TRUE(m_painter->stretchImage(10, 10, 4, 4, &image, 0, 0, 2, 2, 0x00CC0020, nullptr));
  EXPECT_NE(px(10, 10), kBg);
  EXPECT_EQ(px(13, 10), kBg) << "the masked corner stays";
  EXPECT_EQ(px(10, 13), kBg) << "the masked corner stays";
  EXPECT_NE(px(13, 13), kBg);
}

// A picture with an alpha channel drawn a little larger than its pixels (a
// 390-pixel diagram in a 391-pixel frame): a frame of one black pixel round
// a white box, on transparent black, keeps all four sides. The left and top
// sides used to take the alpha of the transparent pixel before them.
TEST_F(FillDriverTest, StretchedMaskKeepsTheLeftAndTopEdgesOfAShape) {
  constexpr int kSize = 40, kFirst = 4, kLast = 30;
  KrDib image;
  ASSERT_EQ(image.createWithMask(kSize, kSize, 1, 0, 16), 1);
  auto* bits = reinterpret_cast<uint16_t*>(image.bits());
  uint8_t* mask = image.maskBits();
  ASSERT_NE(mask, nullptr);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool inside = x >= kFirst && x <= kLast && y >= kFirst && y <= kLast;
      const bool edge = inside && (x == kFirst || x == kLast || y == kFirst || y == kLast);
      bits[y * kSize + x] = inside && !edge ? 0xFFFF : 0x0000;
      mask[y * kSize + x] = inside ? 255 : 0;
    }
  }
  auto dark = [](uint16_t p) { return ((p >> 11) & 31) < 8 && ((p >> 5) & 63) < 16 && (p & 31) < 8; };
  struct Case {
    int32_t size;
    int32_t left, right;  // destination columns (and rows) of the frame's sides
  } cases[] = {{kSize + 1, kFirst, kLast + 1}, {kSize + 4, kFirst, kLast + 3}};
  for (const Case& c : cases) {
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = kBg;
    ASSERT_TRUE(
        m_painter->stretchImage(0, 0, c.size, c.size, &image, 0, 0, kSize, kSize, 0x00CC0020, nullptr));
    const int mid = c.size / 2;
    EXPECT_EQ(px(c.left - 1, mid), kBg) << c.size;
    EXPECT_TRUE(dark(px(c.left, mid))) << c.size << " left side: " << px(c.left, mid);
    EXPECT_TRUE(dark(px(mid, c.left))) << c.size << " top side: " << px(mid, c.left);
    EXPECT_TRUE(dark(px(c.right, mid))) << c.size << " right side";
    EXPECT_TRUE(dark(px(mid, c.right))) << c.size << " bottom side";
    EXPECT_EQ(px(mid, mid), 0xFFFF) << c.size;
  }
}

TEST_F(FillDriverTest, HostileImageArgumentsDrawNothing) {
  std::vector<uint16_t> pixels(4, 0xFFFF);
  PackedDib dib(2, 2, 16, {}, rows565(pixels));
  struct Case {
    int32_t dx, dy, dw, dh, sx, sy, sw, sh;
  } cases[] = {{0, 0, INT32_MIN, 4, 0, 0, 2, 2},
               {0, 0, 4, 4, 0, 0, INT32_MIN, INT32_MIN},
               {INT32_MAX, 0, INT32_MAX, 4, 0, 0, 2, 2},
               {0, 0, 0, 4, 0, 0, 2, 2},
               {0, 0, 4, 4, 0, 0, 0, 2}};
  for (const Case& c : cases) {
    EXPECT_FALSE(m_painter->blitImage(c.dx, c.dy, c.dw, c.dh, dib.header(), c.sx, c.sy, c.sw, c.sh,
                                      1, 0xFFFFFFFFu, 0x00CC0020, nullptr, nullptr));
  }
  // Source rectangles far outside the image, huge stretches: drawn without
  // reading outside the pixels.
  EXPECT_TRUE(m_painter->blitImage(0, 0, 64, 48, dib.header(), 1000, -1000, 3, 3, 1, 0xFFFFFFFFu,
                                   0x00CC0020, nullptr, nullptr));
  EXPECT_TRUE(m_painter->blitImage(-100000, -100000, 1 << 28, 1 << 28, dib.header(), 0, 0, 2, 2, 1,
                                   0xFFFFFFFFu, 0x00CC0020, nullptr, nullptr));
  EXPECT_EQ(px(10, 10), 0xFFFF);
  EXPECT_FALSE(m_painter->blitImage(0, 0, 4, 4, nullptr, 0, 0, 2, 2, 1, 0xFFFFFFFFu, 0x00CC0020,
                                    nullptr, nullptr));
}

TEST_F(FillDriverTest, FillRectWithImageRepeatsAtZoom) {
  std::vector<uint16_t> pixels(20 * 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) pixels[y * 20 + x] = static_cast<uint16_t>(0x0841 * x + 0x20 * y);
  PackedDib dib(20, 10, 16, {}, rows565(pixels));
  m_painter->fillRectWithImage(dib.header(), nullptr, 100);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(px(x, y), pixels[y * 20 + x]);
  EXPECT_EQ(px(20, 0), kBg);
  // Zoom 50: two copies across and down, each 10 x 5 (every other pixel).
  const KrRect rect(30, 20, 50, 30);
  m_painter->fillRectWithImage(dib.header(), &rect, 50);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(px(30 + x, 20 + y), pixels[(y % 5) * 2 * 20 + (x % 10) * 2]) << x << "," << y;
  // Wholly outside: nothing.
  const int before = changed();
  const KrRect outside(100, 100, 120, 120);
  m_painter->fillRectWithImage(dib.header(), &outside, 100);
  EXPECT_EQ(changed(), before);
}

// An image whose header carries a row record is read at the record's row
// size (here rows padded to 8 bytes for 3 pixels).
// A turned painter turns the filled outline about the rectangle's centre
// while the tiles stay upright from the turned outline's bounds; a
// measuring painter only grows its updated area; the constant alpha blends.
TEST_F(FillDriverTest, FillRectWithImageTurnsMeasuresAndBlends) {
  std::vector<uint16_t> pixels(20 * 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) pixels[y * 20 + x] = static_cast<uint16_t>(0x0841 * x + 0x20 * y + 1);
  PackedDib dib(20, 10, 16, {}, rows565(pixels));
  const KrRect rect(10, 10, 30, 20);  // centre (20, 15): turned, x 15..25 and y 5..25
  m_painter->m_nRotation = 90;
  m_painter->fillRectWithImage(dib.header(), &rect, 100);
  m_painter->m_nRotation = 0;
  EXPECT_EQ(px(12, 15), kBg) << "inside the rectangle, outside the turned outline";
  EXPECT_EQ(px(20, 7), pixels[2 * 20 + 5]) << "the tiles start at the turned bounds (15, 5)";
  EXPECT_EQ(px(16, 6), pixels[1 * 20 + 1]);
  EXPECT_EQ(px(17, 22), pixels[7 * 20 + 2]);

  auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
  for (int i = 0; i < 64 * 48; ++i) p[i] = kBg;
  m_painter->m_raster.resetUpdatedArea();
  m_painter->m_nFlags |= KrPainter::kFlagMeasureOnly;
  m_painter->fillRectWithImage(dib.header(), &rect, 100);
  m_painter->m_nFlags &= static_cast<uint16_t>(~KrPainter::kFlagMeasureOnly);
  EXPECT_EQ(changed(), 0);
  float area[4];
  ASSERT_TRUE(m_painter->m_raster.updatedArea(area));
  EXPECT_LE(area[0], 10.f);
  EXPECT_LE(area[1], 10.f);
  EXPECT_GE(area[2], 29.f);
  EXPECT_GE(area[3], 19.f);

  m_painter->m_nConstAlpha = 128;
  m_painter->fillRectWithImage(dib.header(), &rect, 100);
  m_painter->m_nConstAlpha = 255;
  EXPECT_NE(px(15, 12), kBg);
  EXPECT_NE(px(15, 12), pixels[2 * 20 + 5]) << "half transparent over the ground";
}

TEST_F(FillDriverTest, FillRectWithImageReadsTheAttachedRowSize) {
  const std::vector<uint16_t> padded = {0xF800, 0x07E0, 0x001F, 0, 0x1111, 0x2222, 0x3333, 0};
  PackedDib dib(3, 2, 16, {}, rows565(padded));
  KrBitmapRowRecord record{3, 2, 8, 16};
  ASSERT_TRUE(KrBitmap::attach(dib.header(), &record));
  m_painter->fillRectWithImage(dib.header(), nullptr, 100);
  KrBitmap::detach(dib.header());
  EXPECT_EQ(px(0, 0), 0xF800);
  EXPECT_EQ(px(2, 0), 0x001F);
  EXPECT_EQ(px(0, 1), 0x1111);
  EXPECT_EQ(px(2, 1), 0x3333);
}

// Masks scaled for the blits go through the bitmap transformer's stretch
// once the painter layer has installed it: an 8-bit mask takes the nearest
// source level, or a bilinear blend with the render flag on, where the tent
// resampler gave levels of its own; a 1-bit mask and an 8-bit plane that is
// no mask are resampled as before.
class MaskStretchTest : public KrTestHeap {
 protected:
  // A w x h 8-bit plane, marked a mask or not, from its levels.
  static KrBitmapInfoHeader* Plane(int32_t w, int32_t h, const std::vector<uint8_t>& levels, bool mask) {
    KrBitmapInfoHeader* p = DibAllocLevelPlane(w, h, 0);
    std::memcpy(reinterpret_cast<uint8_t*>(p) + KrDibPixelOffset(p), levels.data(), levels.size());
    if (!mask) p->biClrImportant &= ~1u;
    return p;
  }
  static std::vector<uint8_t> Levels(const KrBitmapInfoHeader* p) {
    const auto* rows = reinterpret_cast<const uint8_t*>(p) + KrDibPixelOffset(p);
    return std::vector<uint8_t>(rows, rows + int64_t{p->biWidth} * p->biHeight);
  }
};

TEST_F(MaskStretchTest, MasksAreStretchedByTheTransformer) {
  const std::vector<uint8_t> checker = {0, 255, 255, 0};
  const std::vector<uint8_t> doubled = {0, 0, 255, 255, 0, 0, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0};
  KrInstallBitmapTransformer();
  {
    // Nearest levels: each source pixel becomes a 2 x 2 block.
    KrBitmapInfoHeader* mask = Plane(2, 2, checker, true);
    KrBitmapInfoHeader* scaled = DibScaleGrey(mask, 4, 4, 0, 0, 2, 2);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->biBitCount, 8);
    EXPECT_EQ(scaled->biClrImportant & 1u, 1u) << "a level plane";
    EXPECT_EQ(Levels(scaled), doubled);
    KrFree(scaled);
    // A part of the mask: its lower right pixel over the whole plane.
    scaled = DibScaleGrey(mask, 3, 3, 1, 1, 2, 2);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(Levels(scaled), std::vector<uint8_t>(9, 0));
    KrFree(scaled);
    KrFree(mask);
  }
  {
    // The render flag smooths: a step from 0 to 255 rises through levels
    // between, left to right.
    const int previous = KrSetModeBit12(1);
    KrBitmapInfoHeader* mask = Plane(2, 1, {0, 255}, true);
    KrBitmapInfoHeader* scaled = DibScaleGrey(mask, 8, 1, 0, 0, 2, 1);
    ASSERT_NE(scaled, nullptr);
    const std::vector<uint8_t> row = Levels(scaled);
    EXPECT_EQ(row.front(), 0);
    EXPECT_EQ(row.back(), 255);
    EXPECT_TRUE(std::is_sorted(row.begin(), row.end()));
    EXPECT_TRUE(std::any_of(row.begin(), row.end(), [](uint8_t v) { return v > 0 && v < 255; }));
    KrFree(scaled);
    KrFree(mask);
    KrSetModeBit12(previous);
  }
  {
    // An 8-bit plane that is no mask, and a 1-bit mask: the resampler.
    KrBitmapInfoHeader* plane = Plane(2, 2, checker, false);
    KrBitmapInfoHeader* scaled = DibScaleGrey(plane, 4, 4, 0, 0, 2, 2);
    ScaleResult result;
    KrBitmapInfoHeader* resampled = DibResampleGrey(&result, plane, 4, 4, 0, 0, 2, 2);
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(resampled, nullptr);
    EXPECT_EQ(Levels(scaled), Levels(resampled));
    EXPECT_NE(Levels(scaled), doubled);
    KrFree(scaled);
    KrFree(resampled);
    KrFree(plane);
  }
  DibInstallBitmapTransformer(nullptr);
}

}  // namespace

// The gradient box values and transforms of the brush fill, kind by kind:
// the centred kinds square their space, the square kind widens the box,
// the focus kind measures from its focus and the angled kind takes its
// extent and direction code.
TEST(GradientSetupTest, BoxValuesAndTransformsByKind) {
  struct Case {
    uint8_t kind, subkind;
    int32_t focusX, focusY;
    int16_t angle9;
    double a, b, c, d;
    double px, py, gx, gy;  // a device point and where the transform takes it
    uint8_t flags;
  } cases[] = {
      // Kind 6 over 0..40 x 0..20: centred, y scaled by hw / hh = 2.
      {6, 0, 0, 0, 0, 0, 0, 40, 20, 30, 15, 10, 10, 0},
      // Kind 8 over the same box: widened to a square, c, d its far corner.
      {8, 1, 0, 0, 0, 40, 20, 40, 30, 10, 5, 10, 5, 0},
      // Kind 5 subkind 6 with the focus at (25 %, 50 %): ex = 30, ey = 10.
      {5, 6, 25, 50, 0, 30, 10, 40, 20, 10, 10, 0, 0, 0},
      // Kind 9 at 0 degrees: half length 20, direction 5.
      {9, 0, 0, 0, 0, 0, 20, 40, 20, 10, 10, 10, 10, 0},
      // Kind 9 at 180 degrees: direction 6 sets bit 3.
      {9, 0, 0, 0, 180, 0, 20, 40, 20, 10, 10, 30, 10, 8},
  };
  for (const Case& c : cases) {
    KrGradient g;
    g.m_nKind = c.kind;
    g.m_nSubkind = c.subkind;
    g.m_nFocusX = c.focusX;
    g.m_nFocusY = c.focusY;
    KrGradientSetup s;
    KrGradientSetup::Input in;
    in.gradient = &g;
    in.angle9 = c.angle9;
    ASSERT_TRUE(s.fitBox(in, 0, 0, 40, 20));
    ASSERT_TRUE(s.build(in)) << int(c.kind);
    EXPECT_NEAR(s.a, c.a, 1e-9) << int(c.kind) << "/" << int(c.subkind);
    EXPECT_NEAR(s.b, c.b, 1e-9) << int(c.kind) << "/" << int(c.subkind);
    EXPECT_NEAR(s.c, c.c, 1e-9) << int(c.kind) << "/" << int(c.subkind);
    EXPECT_NEAR(s.d, c.d, 1e-9) << int(c.kind) << "/" << int(c.subkind);
    double x = c.px, y = c.py;
    s.transform.transform(&x, &y);
    EXPECT_NEAR(x, c.gx, 1e-6) << int(c.kind) << "/" << int(c.subkind);
    EXPECT_NEAR(y, c.gy, 1e-6) << int(c.kind) << "/" << int(c.subkind);
    EXPECT_EQ(s.flags, c.flags) << int(c.kind) << "/" << int(c.subkind);
  }
}
