/*
 * Checks how a line kind and a width become pen settings, and which pixels the resulting lines
 * ink. Each test starts with a painter begun on a white 16-bit image of 48 by 40 pixels; the
 * drawing tests draw through it and read the colours back from the image's memory. Ink stays until
 * the image is filled again, so a test that judges a second line alone has to refill it first. The
 * settings and pen tests look only at returned values and pen fields.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/painter/KrStyledLine.h"
#include "image/KrDib.h"

namespace {
constexpr uint16_t kWhite = 0xFFFF;
// The channels are cut to 5, 6 and 5 bits: 192 becomes 24, 48 and 24, packed as 24 << 11 | 48 << 5
// | 24.
constexpr uint16_t kGrey = 0xC618;  // 0xC0C0C0 in RGB565
}  // namespace

class KrStyledLineTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ASSERT_EQ(m_image.create(m_w, m_h, 16), 1);
    m_image.fill(0xFFFFFF, 255);
    m_p = std::make_unique<KrPainter>();
    ASSERT_TRUE(m_p->begin(&m_image));
  }
  // Undoes SetUp in reverse: the painter goes before the image it was begun on, and both before
  // the base class tears down.
  void TearDown() override {
    m_p.reset();
    m_image.release();
    KrTestHeap::TearDown();
  }
  uint16_t px(int32_t x, int32_t y) const {
    // Assumes rows without padding, which holds at this width: 48 pixels of 2 bytes are 96 bytes,
    // a multiple of four. The coordinates are not range-checked.
    return reinterpret_cast<const uint16_t*>(m_image.bits())[y * m_w + x];
  }
  // Rows with at least one pixel that is not white in the columns from x0 up to, but not
  // including, x1.
  std::set<int32_t> inkedRows(int32_t x0, int32_t x1) const {
    std::set<int32_t> rows;
    for (int32_t y = 0; y < m_h; ++y) {
      for (int32_t x = x0; x < x1; ++x) {
        if (px(x, y) != kWhite) rows.insert(y);
      }
    }
    return rows;
  }
  // A picture of the pixels for failure messages.
  std::string dump() const {
    std::string s;
    for (int32_t y = 0; y < m_h; ++y) {
      for (int32_t x = 0; x < m_w; ++x) s += px(x, y) == kWhite ? '.' : px(x, y) == 0 ? '#' : '+';
      s += '\n';
    }
    return s;
  }
  int32_t m_w = 48, m_h = 40;
  KrDib m_image;
  std::unique_ptr<KrPainter> m_p;
};

TEST_F(KrStyledLineTest, PenSettingsByKind) {
  struct Case {
    uint16_t kind;
    int32_t width;
    uint32_t style;
    uint8_t compound;
    int32_t drawn, offset;
    bool wave;
  } cases[] = {
      {3, 2, 1, 2, 6, 2, false},  // double: one line six wide, two down
      {12, 0, 2, 1, 2, 0, false}, // width 0 counts as 1, doubled for 9..17
      {4, 3, 2, 1, 3, 0, false},  {5, 1, 5, 1, 1, 0, false},  {13, 1, 5, 1, 2, 0, false},
      {6, 1, 8, 1, 1, 0, false},  {17, 1, 8, 1, 2, 0, false}, {7, 1, 6, 1, 1, 0, false},
      {14, 1, 6, 1, 2, 0, false}, {8, 1, 11, 1, 1, 0, false}, {15, 1, 11, 1, 2, 0, false},
      {11, 1, 1, 1, 2, 0, false}, {1, 4, 1, 1, 4, 0, false},  {40, 4, 1, 1, 4, 0, false},
      {0, 4, 1, 1, 4, 0, false},  {9, 2, 0, 1, 4, 0, true},   {16, 2, 0, 1, 4, 0, true},
      {10, 2, 0, 1, 12, 0, true},
  };
  for (const Case& c : cases) {
    const KrStyledLinePen p = KrStyledLinePenFor(c.kind, c.width, true);
    EXPECT_EQ(p.wave, c.wave) << c.kind;
    // The style is not compared for waves; the 0 in their rows only fills the column.
    if (!c.wave) EXPECT_EQ(p.style, c.style) << c.kind;
    EXPECT_EQ(p.compound, c.compound) << c.kind;
    EXPECT_EQ(p.width, c.drawn) << c.kind;
    EXPECT_EQ(p.offset, c.offset) << c.kind;
  }
  // Wave sizes: twice the width, the width for the double wave, and in Word
  // documents 0.7 of the width but at least 6.
  EXPECT_EQ(KrStyledLinePenFor(9, 2, true).waveSize, 8);
  EXPECT_EQ(KrStyledLinePenFor(10, 2, true).waveSize, 4);
  // Changes state that later calls read, so the checks for other documents have to come first.
  // Kind 9 at width 2 is drawn 4 wide, and 0.7 * 4 = 2.8 is raised to 6; kind 16 at width 10 gives
  // 0.7 * 20 = 14.
  KrSetFileFormat(15);
  EXPECT_EQ(KrStyledLinePenFor(9, 2, true).waveSize, 6);
  EXPECT_EQ(KrStyledLinePenFor(16, 10, true).waveSize, 14);
  EXPECT_EQ(KrStyledLinePenFor(10, 2, true).waveSize, 4);
  // Hostile widths saturate.
  EXPECT_EQ(KrStyledLinePenFor(10, INT32_MAX, true).width, INT32_MAX);
}

TEST_F(KrStyledLineTest, OnePixelLinesLandOnTheirRowAndColumn) {
  drawLineWithPen(m_p.get(), 2, 10, 30, 10, 1, 0, 1, 1);
  EXPECT_EQ(inkedRows(0, m_w), (std::set<int32_t>{10})) << dump();
  EXPECT_EQ(px(2, 10), 0);
  EXPECT_EQ(px(29, 10), 0);
  // The first line crosses columns 19 and 21 in row 10 and would fail the white checks beside the
  // vertical line.
  m_image.fill(0xFFFFFF, 255);
  drawStyledLine(m_p.get(), 20, 3, 20, 30, 1, 0, 1, false);
  for (int32_t y = 3; y < 30; ++y) {
    EXPECT_EQ(px(20, y), 0) << y;
    EXPECT_EQ(px(19, y), kWhite) << y;
    EXPECT_EQ(px(21, y), kWhite) << y;
  }
}

TEST_F(KrStyledLineTest, DoubleLineAndItsShadow) {
  // Kind 3 at width 2: six rows centred two below y, in two strokes.
  drawStyledLine(m_p.get(), 4, 10, 30, 10, 2, 0, 3, true);
  // The centre is 10 + 2 = 12, and three rows to each side give 9 to 14. Row 14 is also the
  // shadow's first row (9 + 5), so black there shows that the line covers its shadow.
  for (int32_t y : {9, 10, 13, 14}) EXPECT_EQ(px(12, y), 0) << y << "\n" << dump();
  EXPECT_EQ(px(12, 11), kWhite) << dump();  // the gap between the strokes
  EXPECT_EQ(px(12, 12), kWhite) << dump();
  // The shadow runs parallel, 5 right and 5 down, under the line.
  for (int32_t x = 31; x < 35; ++x) {
    EXPECT_EQ(px(x, 14 + 5), kGrey) << x << "\n" << dump();
    EXPECT_EQ(px(x, 9 + 5), kGrey) << x;
  }
  EXPECT_EQ(px(32, 16), kWhite);
  EXPECT_EQ(px(5, 14), 0);  // the line is drawn over its shadow
  EXPECT_EQ(px(36, 19), kWhite);
}

TEST_F(KrStyledLineTest, WavesSwingAcrossTheirBand) {
  drawStyledLine(m_p.get(), 2, 10, 42, 10, 3, 0, 9, false);  // 6 thick, 12 long
  std::set<int32_t> tops;
  for (int32_t x = 4; x < 40; ++x) {
    // Stays -1 in a column without ink, so the lower bound below also catches a gap in the wave.
    int32_t top = -1;
    for (int32_t y = 0; y < m_h; ++y) {
      if (px(x, y) != kWhite) {
        top = y;
        break;
      }
    }
    ASSERT_GE(top, 6) << x << "\n" << dump();
    ASSERT_LE(top, 16) << x << "\n" << dump();
    tops.insert(top);
  }
  // A straight line would give a single top row; three different ones need a real swing.
  EXPECT_GE(tops.size(), 3u) << dump();  // the wave rises and falls
  for (int32_t y : inkedRows(0, m_w)) EXPECT_TRUE(y >= 6 && y <= 16) << y << "\n" << dump();

  // A vertical wave swings across columns.
  m_image.fill(0xFFFFFF, 255);
  drawStyledLine(m_p.get(), 20, 2, 20, 38, 3, 0, 16, false);
  std::set<int32_t> lefts;
  for (int32_t y = 4; y < 36; ++y) {
    for (int32_t x = 0; x < m_w; ++x) {
      if (px(x, y) != kWhite) {
        lefts.insert(x);
        break;
      }
    }
  }
  EXPECT_GE(lefts.size(), 3u) << dump();
}

TEST_F(KrStyledLineTest, HostileLinesDrawNothingOutsideAndEnd) {
  drawStyledLine(nullptr, 0, 0, 10, 10, 1, 0, 9, true);
  // The differences between these ends do not fit in 32 bits, so lengths and directions need wider
  // arithmetic.
  drawStyledLine(m_p.get(), INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, 0, 10, true);
  drawStyledLine(m_p.get(), 5, 5, 5, 5, 1, 0, 9, true);
  // Runs far past both sides of the image, yet the part inside must still be inked.
  drawLineWithPen(m_p.get(), -100000000, 5, 100000000, 5, 1, 0, 1, 1);
  EXPECT_EQ(px(10, 5), 0);
}

TEST_F(KrStyledLineTest, PenWidthSettersAndCopies) {
  KrPen pen(1, 3, 0x123456u);
  struct Case {
    int32_t width, extra, nominal;
  } cases[] = {{30, 30, 2}, {0, 0, 0}, {4, 22, 1}, {4, 23, 2}, {-7, 15, 1}};
  // The nominal width follows the second value divided by 15 and rounded to nearest: 22 gives 1
  // and 23 gives 2. The drawn widths keep the first value as it is, even when negative.
  for (const Case& c : cases) {
    EXPECT_EQ(c.width == c.extra ? pen.setPenWidth(c.width) : pen.setPenWidthEx(c.width, c.extra),
              1);
    EXPECT_EQ(pen.m_nWidth, c.width);
    EXPECT_EQ(pen.m_dWidthX, c.width);
    EXPECT_EQ(pen.m_dWidthY, c.width);
    EXPECT_EQ(pen.m_nDrawnWidth, c.width);
    EXPECT_EQ(pen.m_nNominalWidth, c.nominal) << c.width << "/" << c.extra;
  }

  // A copy owns its own pattern: it outlives the original.
  auto patterned = std::make_unique<KrPen>(1, 2, 0u);
  const uint8_t rows[2] = {0xA0, 0x50};
  ASSERT_TRUE(patterned->setPatternPen(0, 2, rows, 0x0000FF, 0x00FF00, 4, 2));
  patterned->m_nCap = 2;
  patterned->m_startEnd.kind = 2;
  KrPen copy(*patterned);
  EXPECT_EQ(copy.m_nImageKind, 1u);
  // Different addresses mean two buffers; with a shared one, the copy would be left pointing at
  // freed memory once the original is destroyed.
  EXPECT_NE(copy.m_pPattern, patterned->m_pPattern);
  EXPECT_EQ(copy.m_nCap, 2);
  EXPECT_EQ(copy.m_startEnd.kind, 2);
  patterned.reset();
  ASSERT_NE(copy.patternView(), nullptr);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(copy.m_pPattern)[0] != 0, true);

  // The wave pen: marker kind 16, 8 along and 4 across, drawn 2 thick.
  KrPen wave;
  ASSERT_TRUE(wave.setMarkerTexture(16, 0x000080, 8, 4, true));
  ASSERT_NE(wave.m_pTexture, nullptr);
  int32_t w = 0, h = 0;
  wave.m_pTexture->size(&w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(wave.m_nWidth, 4);
  EXPECT_EQ(wave.m_nImageKind, 6u);
  EXPECT_EQ(wave.m_nNominalWidth, 0);
  ASSERT_NE(wave.patternView(), nullptr);
  int32_t opaque = 0;
  // The mask has one byte for each of the 8 * 4 = 32 pixels. The bounds below reject both a nearly
  // empty tile and a solid one.
  for (int32_t i = 0; i < 32; ++i) opaque += wave.m_pTexture->maskBits()[i] != 0;
  EXPECT_GT(opaque, 4);
  EXPECT_LT(opaque, 32);
  KrPen waveCopy(wave);
  EXPECT_NE(waveCopy.m_pTexture, wave.m_pTexture);
  EXPECT_EQ(waveCopy.m_nImageKind, 6u);
  KrPen vertical;
  // With the last argument false the tile is turned: 8 along and 4 across become 4 wide and 8
  // high, and the image kind is 7 instead of 6.
  ASSERT_TRUE(vertical.setMarkerTexture(10, 0, 8, 4, false));
  vertical.m_pTexture->size(&w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(vertical.m_nImageKind, 7u);
  KrPen refused;
  EXPECT_FALSE(refused.setMarkerTexture(9, 0, 0, 4, true));
  EXPECT_FALSE(refused.setMarkerTexture(9, 0, 4, -1, true));
  EXPECT_FALSE(refused.setMarkerTexture(9, 0, 1 << 20, 4, true));
  // Zero, negative and oversized tiles are refused without leaving a texture behind in the pen.
  EXPECT_EQ(refused.m_pTexture, nullptr);
}
