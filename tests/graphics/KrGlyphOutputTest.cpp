/*
 * Checks how glyph bitmaps reach an RGB565 target: first the rectangles that limit output, then
 * the drawing itself. KrClipRects stores one clip rectangle and two secondary ones and answers
 * which of them apply; GlyphTest passes its instance to each glyph or text-cell call together with
 * the raster context, whose constant alpha, mix mode and flags select the blending. Those settings
 * persist between draws, so a test that changes them sees them in its later calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/geometry/KrClipRects.h"
#include "graphics/raster/KrGlyphOutput.h"
#include "graphics/KrRasterFixture.h"

namespace {

using R = KrClipRects::Rect;
using W = KrPixelWriter565;

TEST(KrClipRectsTest, StoreClampedRect) {
  struct Case {
    R in;
    bool null;
    R out;
  } cases[] = {{{-5, 10, 5000, 40}, false, {0, 10, 800, 40}},
               {{1, 2, 3, -32767}, false, {0, 0, 0, 0}},
               {{1, 2, -32767, 3}, false, {0, 0, 0, 0}},
               {{0, 0, 0, 0}, true, {0, 0, 0, 0}},
               {{10, 20, 30, 40}, false, {10, 20, 30, 40}}};
  for (const Case& c : cases) {
    // The slot starts with 7s, so a result of zeros proves that it was overwritten and not just
    // left alone. Coordinates are limited to 800 x 600, and a right or bottom edge before its
    // opposite edge turns the whole rectangle into zeros.
    R slot{7, 7, 7, 7};
    KrClipRects::storeClampedRect(slot, c.null ? nullptr : &c.in, 800, 600);
    EXPECT_EQ(slot.left, c.out.left);
    EXPECT_EQ(slot.top, c.out.top);
    EXPECT_EQ(slot.right, c.out.right);
    EXPECT_EQ(slot.bottom, c.out.bottom);
  }
}

TEST(KrClipRectsTest, SecondaryRectsTrimAndPointTest) {
  struct Case {
    R a, b, trimmed;
  } cases[] = {
      {{0, 0, 100, 100}, {0, 80, 100, 200}, {0, 0, 100, 80}},
      {{0, 50, 100, 150}, {0, 0, 100, 60}, {0, 60, 100, 150}},
      {{0, 0, 50, 100}, {60, 80, 100, 200}, {0, 0, 50, 80}},  // overlap in one axis suffices
      {{200, 0, 300, 100}, {0, 80, 100, 200}, {200, 0, 300, 80}}};
  for (const Case& c : cases) {
    KrClipRects clips;
    clips.setSecondaryClipRectA(&c.a, 800, 600);
    // B is set second and cuts the stored A where their rows overlap: A 0..100 against B 80..200
    // keeps rows 0..80, and A 50..150 against B 0..60 keeps 60..150.
    clips.setSecondaryClipRectB(&c.b, 800, 600);
    R a;
    clips.getSecondaryClipRectA(a);
    EXPECT_EQ(a.top, c.trimmed.top);
    EXPECT_EQ(a.bottom, c.trimmed.bottom);
  }
  KrClipRects clips;
  EXPECT_TRUE(clips.ptInClipRect(-5, 1000));  // unset: everything is inside
  const R clip{10, 10, 20, 20};
  clips.setClipRect(&clip, 800, 600);
  // The right edge is exclusive: 19 is inside a rectangle ending at 20, and 20 is not.
  EXPECT_TRUE(clips.ptInClipRect(19, 19));
  EXPECT_FALSE(clips.ptInClipRect(20, 19));
  EXPECT_FALSE(clips.ptInClipRect(9, 10));
  const R* rects[2];
  EXPECT_EQ(clips.outputRects(rects), 1);
  const R b{0, 0, 5, 5};
  clips.setSecondaryClipRectB(&b, 800, 600);
  ASSERT_EQ(clips.outputRects(rects), 1);
  EXPECT_EQ(rects[0]->right, 5);  // secondary rectangles replace the clip rectangle
}

class GlyphTest : public KrRasterFixture {
 protected:
  // Wraps the caller's vector without copying it, one byte per pixel and w bytes per row, so the
  // vector has to outlive the bitmap and hold the bytes that get drawn.
  KrGlyphBitmap gray(int w, int h, std::vector<uint8_t>& px, int left = 0, int top = 0) {
    return KrGlyphBitmap{w, h, left, top, KrGlyphBitmap::kGray, px.data()};
  }
  // Colours keep red in the low byte, so the default 0x0000FF paints 0xF800. The inset comes last
  // here but goes before the glyph in drawGlyph.
  void draw(const KrGlyphBitmap& g, int x, int y, uint32_t colour = 0x0000FF, int inset = 0) {
    KrGlyphOutput::drawGlyph(*m_ctx, m_clips, x, y, inset, &g, colour, nullptr);
  }
  KrClipRects m_clips;
};

// Each weight is coverage x alpha / 255, rounded down. At alpha 128 the coverages 255, 128, 64 and
// 1 become 128, 64, 32 and 0, so the last pixel keeps the background.
TEST_F(GlyphTest, GrayCoverageAndConstantAlpha) {
  std::vector<uint8_t> cov = {255, 128, 64, 1};
  const KrGlyphBitmap g = gray(4, 1, cov);
  struct Case {
    uint8_t alpha;
    uint16_t expect[4];
  } cases[] = {
      {255,
       {0xF800, KrGlyphOutput::blendPixel(kBackground, 255, 0, 0, 128),
        KrGlyphOutput::blendPixel(kBackground, 255, 0, 0, 64),
        KrGlyphOutput::blendPixel(kBackground, 255, 0, 0, 1)}},
      {128,
       {KrGlyphOutput::blendPixel(kBackground, 255, 0, 0, 128),
        KrGlyphOutput::blendPixel(kBackground, 255, 0, 0, 64),  // 128*128/255 = 64
        KrGlyphOutput::blendPixel(kBackground, 255, 0, 0, 32), kBackground}},
      {0, {kBackground, kBackground, kBackground, kBackground}},
  };
  for (const Case& c : cases) {
    clear(kBackground);
    m_ctx->m_nConstantAlpha = c.alpha;
    draw(g, 5, 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(px(5 + i, 5), c.expect[i]) << int(c.alpha) << " " << i;
    EXPECT_EQ(changedOutside(5, 5, 9, 6), 0);
  }
}

TEST_F(GlyphTest, PixelBlendFormula) {
  // A weight of 255 must reach the full colour. At weight 0 black and white survive, but a red
  // field of 1 falls to 0, so blending with no weight is not always the identity.
  EXPECT_EQ(KrGlyphOutput::blendPixel(0x0000, 255, 255, 255, 255), 0xFFFF);
  EXPECT_EQ(KrGlyphOutput::blendPixel(0x0000, 9, 9, 9, 0), 0x0000);
  EXPECT_EQ(KrGlyphOutput::blendPixel(0xFFFF, 9, 9, 9, 0), 0xFFFF);
  EXPECT_EQ(KrGlyphOutput::blendPixel(0x0800, 0, 0, 0, 0), 0x0000);  // low red bit lost
  // Same coverage, different rules: the fill pipeline weights (c + 1) / 256,
  // glyphs floor(c * a / 255) / 256 after widening.
  // Coverage 200 at alpha 200: 200 x 201 >> 8 = 157 against 200 x 200 / 255 = 156.
  const uint16_t fill = KrRasterFixture::fillBlend(0, 255, 255, 255, 200, 200);
  const uint16_t glyph = KrGlyphOutput::blendPixel(0, 255, 255, 255, 156);
  EXPECT_EQ(fill, W::blendToward(0, 255, 255, 255, 157));
  EXPECT_NE(fill, glyph);
  clear(0);
  m_ctx->m_nConstantAlpha = 200;
  std::vector<uint8_t> cov = {200};
  draw(gray(1, 1, cov), 0, 0, 0xFFFFFF);
  EXPECT_EQ(px(0, 0), glyph);
}

TEST_F(GlyphTest, FourBitAndMonoFormats) {
  std::vector<uint8_t> nibbles = {0xF8};
  const KrGlyphBitmap g4{2, 1, 0, 0, KrGlyphBitmap::kGray4, nibbles.data()};
  // The high nibble is the left pixel, and a nibble counts 16 times its value: 0xF gives 240 and 8
  // gives 128, so even a full nibble stays below 255.
  draw(g4, 0, 0, 0xFFFFFF);
  EXPECT_EQ(px(0, 0), KrGlyphOutput::blendPixel(kBackground, 255, 255, 255, 240));
  EXPECT_EQ(px(1, 0), KrGlyphOutput::blendPixel(kBackground, 255, 255, 255, 128));
  // The top bit is the leftmost pixel, so 0xA0 sets columns 0 and 2. The set bit in 0x40 stands
  // for column 9, which is padding past the width of 9 and must not be drawn.
  std::vector<uint8_t> bits = {0xA0, 0x40};  // 9 wide: row of 2 bytes
  const KrGlyphBitmap g1{9, 1, 0, 0, KrGlyphBitmap::kMono, bits.data()};
  m_ctx->m_nConstantAlpha = 100;  // mono never blends
  draw(g1, 0, 3, 0x00FF00);
  EXPECT_EQ(px(0, 3), 0x07E0);
  EXPECT_EQ(px(1, 3), kBackground);
  EXPECT_EQ(px(2, 3), 0x07E0);
  EXPECT_EQ(px(9, 3), kBackground);
  std::vector<uint8_t> cells(2, 0);
  const KrGlyphBitmap odd{2, 1, 0, 0, 3, cells.data()};  // unknown format
  draw(odd, 0, 10);
  EXPECT_EQ(changedOutside(0, 0, 9, 4), 0);
}

TEST_F(GlyphTest, XorTwiceRestores) {
  std::vector<uint8_t> cov(6, 255);
  // The bitmap's offsets are added to the pen position: 10 + 1 and 10 - 1 put its first pixel at
  // (11, 9).
  const KrGlyphBitmap g = gray(3, 2, cov, 1, -1);
  m_ctx->m_nMixMode = W::kMixXor;
  draw(g, 10, 10, 0x00FFFF);
  EXPECT_EQ(px(11, 9), kBackground ^ 0xFFE0);
  draw(g, 10, 10, 0x00FFFF);
  EXPECT_EQ(changedCount(), 0);
}

TEST_F(GlyphTest, ClippingNeverLeavesTheTarget) {
  std::vector<uint8_t> cov(100, 255);
  const KrGlyphBitmap g = gray(10, 10, cov);
  // A 10 x 10 glyph at (-5, -7) shows only its last 5 columns and 3 rows, at the target's top
  // left.
  draw(g, -5, -7);  // drawn from its first visible column and row
  EXPECT_EQ(px(0, 0), 0xF800);
  EXPECT_EQ(px(4, 2), 0xF800);
  EXPECT_EQ(changedOutside(0, 0, 5, 3), 0);
  clear(kBackground);
  // Only (60, 45) touches the 64 x 48 target, with 4 columns and 3 rows. The others lie just past
  // an edge or at the limits of int32, where adding the glyph's size can overflow.
  const int32_t hostile[][2] = {
      {2147483647, 0}, {-2147483647 - 1, -2147483647 - 1}, {60, 45}, {64, 0}, {0, 48}, {-10, 0}};
  for (const auto& p : hostile) draw(g, p[0], p[1]);
  EXPECT_EQ(changedOutside(60, 45, 64, 48), 0);
  const KrGlyphBitmap huge{2147483647, 2147483647, 0, 0, KrGlyphBitmap::kGray, cov.data()};
  // Clipped to the target before a byte is read: only (0, 0) of the
  // visible part exists in the buffer, so draw it at the bottom-right corner.
  KrGlyphOutput::drawGlyph(*m_ctx, m_clips, 63, 47, 0, &huge, 0, nullptr);
  EXPECT_EQ(px(63, 47), 0x0000);
  KrGlyphOutput::drawGlyph(*m_ctx, m_clips, 0, 0, 0, nullptr, 0, nullptr);
}

TEST_F(GlyphTest, ClipRectInsetAndSecondaryRects) {
  std::vector<uint8_t> cov(400, 255);
  const KrGlyphBitmap g = gray(20, 20, cov);
  const R clip{5, 5, 15, 15};
  m_clips.setClipRect(&clip, 64, 48);
  // The inset of 3 lifts the bottom of the clip rectangle from 15 to 12, while the left edge stays
  // at 5.
  draw(g, 0, 0, 0x0000FF, 3);
  EXPECT_EQ(changedOutside(5, 5, 15, 12), 0);
  EXPECT_EQ(px(5, 11), 0xF800);
  clear(kBackground);
  const R b{30, 0, 40, 10};
  m_clips.setSecondaryClipRectB(&b, 64, 48);
  m_ctx->m_nMixMode = W::kMixXor;  // a second pass over a pixel would undo it
  draw(g, 25, 0, 0x0000FF);
  EXPECT_EQ(changedOutside(30, 0, 40, 10), 0);
  EXPECT_EQ(px(30, 0), kBackground ^ 0xF800);
  // The glyph covers columns 25 to 44 and rows 0 to 19, so it crosses both secondary rectangles,
  // and a single draw has to paint the parts inside each.
  const R a{38, 12, 50, 30};
  m_clips.setSecondaryClipRectA(&a, 64, 48);
  clear(kBackground);
  draw(g, 25, 0, 0x0000FF);
  EXPECT_EQ(px(35, 5), kBackground ^ 0xF800);   // B
  EXPECT_EQ(px(40, 15), kBackground ^ 0xF800);  // A
  EXPECT_EQ(px(20, 15), kBackground);
}

TEST_F(GlyphTest, AlphaPlaneModes) {
  ASSERT_EQ(m_target->createMask(nullptr, 0), 1);
  m_ctx->m_view.alphaPlane = m_target->maskBits();
  m_ctx->m_view.alphaStride = 64;
  std::vector<uint8_t> cov = {64, 255};
  const KrGlyphBitmap g = gray(2, 1, cov);
  // With both flags the coverage goes into the plane and the pixel gets the unblended colour. With
  // kFlagAlphaMode alone, further down, the plane gets 255 and the pixel is blended by the
  // coverage instead.
  m_ctx->m_nFlags = KrRasterContext::kFlagAlphaMode | KrRasterContext::kFlagAlphaKeep;
  draw(g, 0, 0, 0x0000FF);
  EXPECT_EQ(m_target->maskBits()[0], 64);
  EXPECT_EQ(px(0, 0), 0xF800);  // full colour: the anti-aliasing is in the plane
  EXPECT_EQ(m_target->maskBits()[1], 255);
  // A one-bit glyph in alpha-keep mode: the plane takes the painter's alpha
  // and a set bit XORs in mix mode 7, also below full alpha.
  std::vector<uint8_t> bit = {0x80};
  const KrGlyphBitmap g1{1, 1, 0, 0, KrGlyphBitmap::kMono, bit.data()};
  m_ctx->m_nConstantAlpha = 100;
  m_ctx->m_nMixMode = W::kMixXor;
  draw(g1, 5, 0, 0x0000FF);
  EXPECT_EQ(m_target->maskBits()[5], 100);
  EXPECT_EQ(px(5, 0), kBackground ^ 0xF800);
  m_ctx->m_nMixMode = W::kMixCopy;
  m_ctx->m_nConstantAlpha = 255;
  m_ctx->m_nFlags = KrRasterContext::kFlagAlphaMode;
  draw(g, 0, 1, 0x0000FF);
  // Index 64 is the first byte of row 1, as the plane's stride is 64.
  EXPECT_EQ(m_target->maskBits()[64], 255);
  EXPECT_EQ(px(0, 1), KrGlyphOutput::blendPixel(kBackground, 255, 0, 0, 64));
}

TEST_F(GlyphTest, TextCell) {
  // The cell has a width but no pixels; the fill uses only its geometry. At x = -4 and 12 wide it
  // leaves columns 0 to 7, and 20 rows from y = 40 stop at the target's last row, 47.
  KrGlyphBitmap cell{12, 0, 0, 0, KrGlyphBitmap::kGray, nullptr};
  KrGlyphOutput::fillTextCell(*m_ctx, m_clips, -4, 40, &cell, 0, 0x00FF00, 12, 20);
  EXPECT_EQ(changedOutside(0, 40, 8, 48), 0);
  EXPECT_EQ(px(7, 47), 0x07E0);
  clear(kBackground);
  // A cell ending exactly at column 0 paints nothing, and neither does one on the target whose
  // colour is 0xFFFFFFFF.
  KrGlyphOutput::fillTextCell(*m_ctx, m_clips, -12, 0, &cell, 0, 0x00FF00, 12, 20);
  KrGlyphOutput::fillTextCell(*m_ctx, m_clips, 3, 3, &cell, 0, 0xFFFFFFFF, 12, 20);
  EXPECT_EQ(changedCount(), 0);
}

}  // namespace
