// KrPixelWriter565: writes runs of coverage and colour into a 16-bit RGB565
// surface, playing the role of an AGG pixel format. Three surface kinds: a
// plain surface, a surface with an 8-bit alpha plane, and a surface with the
// transparency layer's planes (recomposited over the saved background at
// every write). The raster operation SRCCOPY selects the copy path, which
// obeys the mix mode; any other raster operation selects the
// raster-operation path.
//
// Effective alpha of a pixel: a = colour alpha x (cover + 1) >> 8; a = 0
// leaves the pixel alone. Callers clip: x, y and lengths must lie inside the
// surface (KrBaseRenderer does this).
#pragma once

#include <agg_color_rgba.h>

#include <cstdint>

#include "graphics/raster/KrImageView.h"

class KrPixelWriter565 {
 public:
  using color_type = agg::rgba8;

  // The colour alpha and layer surfaces start with: what is painted is told
  // by the coverage (alpha) alone, so painted pixels of this colour count.
  static constexpr uint16_t EMPTY_PIXEL = 0xF7BE;
  static constexpr uint32_t kSrcCopy = 0x00CC0020;
  static constexpr uint32_t kSolidFill = 0x10000000;
  static constexpr uint32_t kDarker = 0x80000000;
  static constexpr uint32_t kBlackness = 0x00000042;
  static constexpr uint32_t kWhiteness = 0x00FF0062;
  static constexpr uint32_t kSrcInvert = 0x00660046;
  static constexpr uint32_t kPatInvert = 0x005A0049;
  static constexpr uint32_t kSrcPaint = 0x00EE0086;
  static constexpr uint32_t kSrcAnd = 0x008800C6;
  static constexpr uint32_t kPatAndDest = 0x00A000C9;
  static constexpr uint32_t kMergePaint = 0x00BB0226;
  static constexpr uint32_t kNotSrcCopy = 0x00330008;
  static constexpr uint32_t kNotSrcErase = 0x001100A6;
  static constexpr uint32_t kSrcErase = 0x00440328;
  static constexpr uint32_t kDstInvert = 0x00550009;
  static constexpr uint32_t kPatCopy = 0x00F00021;
  static constexpr uint32_t kPatPaint = 0x00FB0A09;
  static constexpr uint32_t kMergeCopy = 0x00C000CA;
  static constexpr uint8_t kMixXor = 7;
  static constexpr uint8_t kMixMask = 9;
  static constexpr uint8_t kMixNop = 11;
  static constexpr uint8_t kMixCopy = 13;
  static constexpr uint8_t kMixDarker = 17;

  static uint16_t pack(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
  }
  // Blend of pixel p toward (r, g, b) with weight a / 256.
  static uint16_t blendToward(uint16_t p, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
  // The same toward the channels of the 565 value b.
  static uint16_t blend565(uint16_t a, uint16_t b, uint32_t alpha);
  // Straight-alpha over of (r, g, b) at alpha a onto pixel p with alpha byte A.
  static void blendOver565(uint16_t& p, uint8_t& A, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
  // The same under a mix mode: darker (17) keeps the smaller packed value and
  // the larger alpha instead.
  static void blendOver565(uint16_t& p, uint8_t& A, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                           uint8_t mix);

  KrPixelWriter565() = default;
  explicit KrPixelWriter565(KrImageView* surface) { attach(surface); }
  // Mix mode 13, SRCCOPY, alpha mode 0, factor from the surface's depth.
  void attach(KrImageView* surface);

  KrImageView* surface() const { return m_pSurface; }
  int32_t width() const { return m_pSurface ? m_pSurface->width : 0; }
  int32_t height() const { return m_pSurface ? m_pSurface->height : 0; }

  uint8_t mixMode() const { return m_nMixMode; }
  void setMixMode(uint8_t mode) { m_nMixMode = mode; }
  uint32_t rasterOp() const { return m_nRasterOp; }
  // Bit 0x20000000: alpha mode 1; else bit 0x40000000: alpha mode 2; the
  // bit is removed. BLACKNESS and WHITENESS set the fill colour.
  void setRasterOp(uint32_t code);
  // The solid-colour operation 0x10000000 with its colour (alpha mode 0).
  void setSolidFill(uint8_t r, uint8_t g, uint8_t b);
  uint8_t alphaMode() const { return m_nAlphaMode; }
  void setAlphaMode(uint8_t mode) { m_nAlphaMode = mode; }
  void initBytesPerPixel();
  double bytesPerPixel() const { return m_dBytesPerPixel; }

  // Routing by raster operation (SRCCOPY: copy path).
  void blendHLine(int x, int y, unsigned len, const color_type& c, uint8_t cover);
  void blendSolidHSpan(int x, int y, unsigned len, const color_type& c, const uint8_t* covers);
  void blendColorHSpan(int x, int y, unsigned len, const color_type* colors, const uint8_t* covers,
                       uint8_t cover);
  void blendColorVSpan(int x, int y, unsigned len, const color_type* colors, const uint8_t* covers,
                       uint8_t cover);

  // Copy path: mix modes 13 (and unknown codes), 7 xor, 9 mask, 11 nothing,
  // 17 darker.
  void blendHLineCopy(int x, int y, unsigned len, const color_type& c, uint8_t cover);
  void blendSolidSpanCopy(int x, int y, unsigned len, const color_type& c, const uint8_t* covers);
  void blendColorSpanCopy(int x, int y, unsigned len, const color_type* colors,
                          const uint8_t* covers, uint8_t cover);
  // Raster-operation path: every other code; the mix mode is ignored.
  void blendHLineRop(int x, int y, unsigned len, const color_type& c, uint8_t cover);
  void blendSolidSpanRop(int x, int y, unsigned len, const color_type& c, const uint8_t* covers);
  void blendColorSpanRop(int x, int y, unsigned len, const color_type* colors,
                         const uint8_t* covers, uint8_t cover);

  // One pixel through the copy-path rule of the surface kind, a = effective alpha.
  void copyPixel(int x, int y, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
  // One pixel through the raster-operation rule of the surface kind (the
  // alpha mode decides how colour alpha and cover make the pixel's alpha).
  void ropPixel(int x, int y, const color_type& c, uint8_t cover);

  // The pure plain-surface rules: the new value of pixel p under a mix mode
  // or under the writer's raster operation, a = effective alpha (1..255).
  static uint16_t plainCopyValue(uint16_t p, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                                 uint8_t mix);
  uint16_t plainRopValue(uint16_t p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) const;

 private:
  // The mix mode as the copy path reads it (unknown codes act as copy).
  uint8_t copyMix() const;
  uint16_t fillPacked() const { return pack(m_nFillRed, m_nFillGreen, m_nFillBlue); }
  bool isFillOp() const {
    return m_nRasterOp == kBlackness || m_nRasterOp == kWhiteness || m_nRasterOp == kSolidFill;
  }
  // The pixel's alpha on the raster-operation path of an alpha-plane surface.
  uint32_t ropAlpha(const color_type& c, uint8_t cover) const;
  void layerPixel(uint16_t* p, int x, int y, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                  uint8_t mix);
  static void alphaCopyPixel(uint16_t* p, uint8_t& A, uint32_t r, uint32_t g, uint32_t b,
                             uint32_t a, uint8_t mix);
  void alphaRopPixel(uint16_t* p, uint8_t& A, uint32_t r, uint32_t g, uint32_t b, uint32_t a) const;

  KrImageView* m_pSurface = nullptr;  // borrowed: the owner's view
  uint8_t m_nMixMode = kMixCopy;
  uint32_t m_nRasterOp = kSrcCopy;
  uint8_t m_nFillRed = 0;
  uint8_t m_nFillGreen = 0;
  uint8_t m_nFillBlue = 0;
  uint8_t m_nAlphaMode = 0;
  double m_dBytesPerPixel = 2.0;
};
