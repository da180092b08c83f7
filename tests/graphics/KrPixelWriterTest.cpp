/*
 * Checks how colours land in RGB565 pixels, first through KrPixelWriter565 alone, then through
 * KrBaseRenderer, which clips and masks a run before it reaches the writer. The writer tests draw
 * into a small Surface whose view the writer consults while drawing, so alpha or layer planes hung
 * on that view change the rules in force. Expected pixels come from hand-worked constants, the
 * writer's own static blend functions or KrRasterFixture::fillBlend. The writer takes a start and
 * a length, the renderer two inclusive ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/raster/KrBaseRenderer.h"
#include "graphics/raster/KrPixelWriter565.h"
#include "graphics/KrRasterFixture.h"

namespace {

using W = KrPixelWriter565;

// A bare surface without the heap.
struct Surface {
  // The writer works through the address of view, and view through the vectors' storage, so a
  // Surface must stay where it was built and its vectors must not be resized.
  explicit Surface(int w, int h, uint16_t fill = 0x1234, bool withAlpha = false)
      : pixels(static_cast<size_t>(w * h), fill), alpha(withAlpha ? w * h : 0, 0) {
    view.init(reinterpret_cast<uint8_t*>(pixels.data()), w, h, w * 2, 16);
    if (withAlpha) {
      view.alphaPlane = alpha.data();
      view.alphaStride = w;
    }
    writer.attach(&view);
  }
  std::vector<uint16_t> pixels;
  std::vector<uint8_t> alpha;
  KrImageView view;
  W writer;
};

TEST(KrPixelWriter565Test, PackingAndExpansion) {
  EXPECT_EQ(W::pack(0xFF, 0xFF, 0xFF), 0xFFFF);
  // Keeping the top 5, 6 and 5 bits turns 0xF7 per channel into 0xF7BE, so an ordinary light grey
  // has the same bits as the empty marker.
  EXPECT_EQ(W::pack(0xF7, 0xF7, 0xF7), W::EMPTY_PIXEL);
  EXPECT_EQ(W::pack(0x12, 0x34, 0x56), (0x10 << 8) | (0x34 << 3) | (0x56 >> 3));
  // Weight 255/256 does not reach the colour; the opaque rules write it.
  EXPECT_EQ(W::blendToward(0x0000, 0x80, 0, 0, 255), 0x7800);
}

TEST(KrPixelWriter565Test, CopyModeAlphaAndCoverage) {
  struct Case {
    uint8_t alpha, cover;
    uint16_t expect;
  } cases[] = {
      {255, 255, W::pack(200, 100, 50)},                      // exact colour
      {255, 127, W::blendToward(0x1234, 200, 100, 50, 127)},  // alpha 127
      {128, 255, W::blendToward(0x1234, 200, 100, 50, 128)},  // 128 x 256 >> 8
      {1, 1, 0x1234},                                         // alpha 0: untouched
      {0, 255, 0x1234},
  };
  // The weight is (alpha * (cover + 1)) >> 8: 1 with 1 gives 0. The run and the span with one
  // cover per pixel have to agree on it.
  for (const Case& c : cases) {
    Surface s(4, 1);
    s.writer.blendHLine(0, 0, 4, agg::rgba8(200, 100, 50, c.alpha), c.cover);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(s.pixels[x], c.expect) << int(c.alpha) << "/" << int(c.cover);
    Surface t(4, 1);
    const uint8_t covers[4] = {c.cover, c.cover, c.cover, c.cover};
    t.writer.blendSolidHSpan(0, 0, 4, agg::rgba8(200, 100, 50, c.alpha), covers);
    EXPECT_EQ(t.pixels, s.pixels);
  }
}

TEST(KrPixelWriter565Test, XorTwiceRestoresAndNopDrawsNothing) {
  for (uint8_t cover : {255, 100}) {
    Surface s(5, 1, 0xA5C3);
    s.writer.setMixMode(W::kMixXor);
    const agg::rgba8 c(0x80, 0x40, 0x20, 255);
    s.writer.blendHLine(0, 0, 5, c, 255);
    EXPECT_EQ(s.pixels[0], 0xA5C3 ^ W::pack(0x80, 0x40, 0x20));
    // At full weight the xored value, 0x8204 here, does not depend on the pixel, so 0xA5C3 becomes
    // 0x27C7 and then returns.
    s.writer.blendHLine(0, 0, 5, c, 255);
    for (uint16_t p : s.pixels) EXPECT_EQ(p, 0xA5C3);
    if (cover != 255) {
      // Partial coverage xors the blend toward the colour.
      s.writer.blendHLine(0, 0, 1, c, cover);
      // 255 * 101 >> 8 gives 100. This blend depends on the pixel under it, so a second partial
      // pass need not restore that pixel.
      const uint32_t a = (255u * (cover + 1)) >> 8;
      EXPECT_EQ(s.pixels[0], 0xA5C3 ^ W::blendToward(0xA5C3, 0x80, 0x40, 0x20, a));
    }
  }
  Surface n(3, 1);
  n.writer.setMixMode(W::kMixNop);
  n.writer.blendHLine(0, 0, 3, agg::rgba8(1, 2, 3, 255), 255);
  for (uint16_t p : n.pixels) EXPECT_EQ(p, 0x1234);
}

TEST(KrPixelWriter565Test, RasterOperationAndDarkerMixMode) {
  // The full table of modes and operations is in KrRasterModesTest.
  Surface s(3, 1);
  s.writer.setRasterOp(0x00660046);  // SRCINVERT
  s.writer.blendHLine(0, 0, 3, agg::rgba8(255, 0, 0, 255), 255);
  for (uint16_t p : s.pixels) EXPECT_EQ(p, 0x1234 ^ 0xF800);
  // 0x40000000 selects alpha mode 2 and is stripped, leaving SRCCOPY, under which the mix mode set
  // next decides the pixel.
  s.writer.setRasterOp(0x40CC0020);
  EXPECT_EQ(s.writer.alphaMode(), 2);
  EXPECT_EQ(s.writer.rasterOp(), W::kSrcCopy);
  s.writer.setMixMode(W::kMixDarker);
  s.writer.blendHLine(0, 0, 3, agg::rgba8(255, 0, 0, 255), 255);
  // Whole 16-bit values are compared; a minimum taken channel by channel would give 0xE800.
  for (uint16_t p : s.pixels) EXPECT_EQ(p, 0xEA34);  // min(0xEA34, 0xF800)
}

TEST(KrPixelWriter565Test, AlphaPlaneRules) {
  Surface s(2, 1, W::EMPTY_PIXEL, true);
  const agg::rgba8 half(255, 0, 0, 128);
  // On an empty pixel the colour goes in undiluted and its weight becomes the alpha; blending from
  // the key colour would tint the red.
  s.writer.blendHLine(0, 0, 1, half, 255);
  EXPECT_EQ(s.pixels[0], W::pack(255, 0, 0));
  EXPECT_EQ(s.alpha[0], 128);
  s.writer.blendHLine(0, 0, 1, half, 255);
  EXPECT_EQ(s.alpha[0], 191);  // 128 over 128
  EXPECT_EQ(s.pixels[0], W::pack(0xF8, 0, 0));
  // The alpha alone tells what is painted: a key-coloured pixel with alpha
  // is paint that a partly covering colour blends over; a painted colour
  // with alpha 0 is empty.
  s.pixels[1] = W::EMPTY_PIXEL;
  s.alpha[1] = 200;
  s.writer.blendHLine(1, 0, 1, agg::rgba8(0, 0, 255, 64), 255);
  uint16_t over = W::EMPTY_PIXEL;
  uint8_t overAlpha = 200;
  // The new alpha is (200 * 256 + 64 * 55) >> 8 = 213.
  W::blendOver565(over, overAlpha, 0, 0, 255, 64);
  EXPECT_EQ(s.pixels[1], over);
  EXPECT_EQ(s.alpha[1], overAlpha);
  EXPECT_NE(s.pixels[1], W::pack(0, 0, 255));
  s.pixels[1] = W::pack(0, 255, 0);
  s.alpha[1] = 0;
  s.writer.blendHLine(1, 0, 1, agg::rgba8(0, 0, 255, 64), 255);
  EXPECT_EQ(s.pixels[1], W::pack(0, 0, 255));
  EXPECT_EQ(s.alpha[1], 64);
  // Opaque runs paint and make opaque, also in XOR mode.
  s.writer.setMixMode(W::kMixXor);
  s.writer.blendHLine(0, 0, 2, agg::rgba8(0, 255, 0, 255), 255);
  EXPECT_EQ(s.pixels[0], W::pack(0, 255, 0));
  EXPECT_EQ(s.alpha[1], 255);
}

TEST(KrPixelWriter565Test, BlendOverFormula) {
  uint16_t p = W::pack(0, 0, 248);
  uint8_t A = 128;
  W::blendOver565(p, A, 248, 0, 0, 128);
  // A' = (128*256 + 128*127) >> 8 = 191; red = (0 + 128*248) / 191 = 166,
  // blue = (248*128 + 128*(0 - 124)) / 191 = 83.
  EXPECT_EQ(A, 191);
  EXPECT_EQ(p, W::pack(166, 0, 83));
  // Two zero alphas make the new alpha 0, which cannot be a divisor; the result is pixel 0,
  // neither the old 0x1234 nor EMPTY_PIXEL.
  uint16_t q = 0x1234;
  uint8_t Z = 0;
  W::blendOver565(q, Z, 1, 2, 3, 0);
  EXPECT_EQ(q, 0);
  EXPECT_EQ(Z, 0);
}

TEST(KrPixelWriter565Test, LayerRulesCompositeOverTheBackground) {
  Surface s(2, 1, 0);
  std::vector<uint16_t> background = {0x001F, 0x001F};
  std::vector<uint16_t> layer = {W::EMPTY_PIXEL, W::EMPTY_PIXEL};
  std::vector<uint8_t> layerAlpha = {0, 0};
  KrLayerPlanes planes{background.data(), layer.data(), layerAlpha.data()};
  // Set after the writer was attached, yet in force, because the writer looks at the view when it
  // draws. The planes must outlive the draws.
  s.view.layerPlanes = &planes;
  s.writer.blendHLine(0, 0, 1, agg::rgba8(255, 0, 0, 255), 255);
  EXPECT_EQ(layer[0], 0xF800);
  EXPECT_EQ(layerAlpha[0], 255);
  EXPECT_EQ(s.pixels[0], 0xF800);
  s.writer.blendHLine(1, 0, 1, agg::rgba8(255, 0, 0, 128), 255);
  EXPECT_EQ(layer[1], 0xF800);
  EXPECT_EQ(layerAlpha[1], 128);
  // The shown pixel mixes the layer colour with the blue background, not with the surface's old 0.
  EXPECT_EQ(s.pixels[1], W::blend565(0x001F, 0xF800, 128));
  EXPECT_EQ(background[1], 0x001F);
}

TEST(KrBaseRendererTest, ClipBoxAndMask) {
  Surface s(10, 3);
  KrBaseRenderer ren;
  ASSERT_TRUE(ren.attach(&s.writer));
  // Box corners are inclusive: columns 2 to 6 of row 1.
  ren.setClipBox(2, 1, 6, 1);
  const agg::rgba8 c(255, 255, 255, 255);
  ren.blendHLine(8, 0, -5, c, 255, nullptr);  // row outside the box
  ren.blendHLine(-100, 2, 100, c, 255, nullptr);
  for (uint16_t p : s.pixels) EXPECT_EQ(p, 0x1234);
  ren.blendHLine(100, 1, -100, c, 255, nullptr);  // reversed, crossing both edges
  for (int x = 0; x < 10; ++x) EXPECT_EQ(s.pixels[10 + x], x >= 2 && x <= 6 ? 0xFFFF : 0x1234) << x;
  // A box beyond the surface is cut to it.
  ren.setClipBox(-50, -50, 5000, 5000);
  EXPECT_EQ(ren.xmax(), 9);
  EXPECT_EQ(ren.ymax(), 2);

  std::vector<uint8_t> mask(30, 0);
  for (int x = 0; x < 10; ++x) mask[x] = static_cast<uint8_t>(x * 28);
  EXPECT_FALSE(ren.setMask(mask.data(), 11, 3));
  ASSERT_TRUE(ren.setMask(mask.data(), 10, 3));
  uint8_t buffer[16];
  ren.blendHLine(0, 0, 9, agg::rgba8(255, 0, 0, 255), 255, buffer);
  for (int x = 0; x < 10; ++x) {
    // At full cover this yields the mask value itself, (255 * 252 + 255) >> 8 = 252 at x = 9; at x
    // = 0 it is 0 and the pixel stays.
    const uint8_t cover = static_cast<uint8_t>((255u * mask[x] + 255) >> 8);
    EXPECT_EQ(s.pixels[x], KrRasterFixture::fillBlend(0x1234, 255, 0, 0, 255, cover)) << x;
  }
}

TEST(KrBaseRendererTest, MaskAppliesWithoutABuffer) {
  Surface s(300, 1);
  KrBaseRenderer ren;
  ASSERT_TRUE(ren.attach(&s.writer));
  std::vector<uint8_t> mask(300, 0);
  for (int x = 0; x < 300; x += 2) mask[x] = 255;
  ASSERT_TRUE(ren.setMask(mask.data(), 300, 1));
  // A null buffer must not turn the mask off, not even for a run of 300 pixels.
  ren.blendHLine(0, 0, 299, agg::rgba8(0, 0, 0, 255), 255, nullptr);
  for (int x = 0; x < 300; ++x) EXPECT_EQ(s.pixels[x], x % 2 ? 0x1234 : 0x0000) << x;
}

TEST(KrBaseRendererTest, TargetWidthLimit) {
  KrImageView view;
  std::vector<uint16_t> row(16384);
  // Row and stride have room for 16384 pixels, so the refusal below comes from the width limit and
  // not from a short stride.
  view.init(reinterpret_cast<uint8_t*>(row.data()), 16383, 1, 16384 * 2, 16);
  EXPECT_TRUE(KrBaseRenderer::acceptsSurface(view));
  view.width = 16384;
  EXPECT_FALSE(KrBaseRenderer::acceptsSurface(view));
  view.width = 8;
  view.bitsPerPixel = 8;
  EXPECT_FALSE(KrBaseRenderer::acceptsSurface(view));
}

}  // namespace
