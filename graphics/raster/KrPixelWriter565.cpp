/*
 * Solid and coloured runs are mixed into an RGB565 surface, pixel by pixel or a whole run at once.
 * attach() binds the surface and resets the mix mode, raster operation and alpha mode, so these
 * are chosen after it. Horizontal spans take the copy path when the operation is kSrcCopy and the
 * raster-operation path otherwise. Both paths weigh colour alpha with coverage, then pick the
 * destination in a fixed order: active layer planes, else alpha plane, else the plain surface. The
 * run functions have shortcuts whose results can differ from the per-pixel rules, so a change to
 * one needs a look at the other.
 */
#include "graphics/raster/KrPixelWriter565.h"

#include <cstring>

#include "common/geometry/KrFill.h"

namespace {

// The + 1 makes full coverage neutral: alpha 255 gives (255 * 256) >> 8 = 255 at cover 255 and 127
// at cover 127. An alpha up to 255 at cover 0 gives 0.
inline uint32_t EffectiveAlpha(uint32_t colourAlpha, uint32_t cover) {
  return (colourAlpha * (cover + 1)) >> 8;
}

// c8 * A is the old channel weighted by its alpha; the source pulls it toward c, and dividing by
// outA takes the weight out again. For c8 = 200, A = 128, c = 100, a = 128 and outA = 191 the
// result is 25600 / 191 = 134. outA must not be 0.
inline int32_t OverChannel(int32_t c8, int32_t A, int32_t a, int32_t c, int32_t outA,
                           int32_t maxValue) {
  const int32_t v = (c8 * A + a * (c - (c8 * A) / 255)) / outA;
  return v >= 255 ? maxValue : v;
}

}  // namespace

// Each channel moves a / 256 of the way to its target. At a = 0 the pixel comes back unchanged,
// but a = 255 falls short: red from 0 toward 248 gives 255 * 248 = 63240, which is field 30
// instead of 31. That is why callers store the packed colour for opaque pixels instead of
// blending.
uint16_t KrPixelWriter565::blendToward(uint16_t p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const int32_t R8 = (p >> 8) & 0xF8, G8 = (p >> 3) & 0xFC, B8 = (p << 3) & 0xFF;
  const int32_t alpha = static_cast<int32_t>(a);
  const int32_t R = (R8 << 8) + alpha * (static_cast<int32_t>(r) - R8);
  const int32_t G = (G8 << 8) + alpha * (static_cast<int32_t>(g) - G8);
  const int32_t B = (B8 << 8) + alpha * (static_cast<int32_t>(b) - B8);
  return static_cast<uint16_t>((R & 0xF800) | ((G >> 5) & 0x7E0) | (B >> 11));
}

uint16_t KrPixelWriter565::blend565(uint16_t a, uint16_t b, uint32_t alpha) {
  return blendToward(a, (b >> 8) & 0xF8, (b >> 3) & 0xFC, (b << 3) & 0xFF, alpha);
}

void KrPixelWriter565::blendOver565(uint16_t& p, uint8_t& A, uint32_t r, uint32_t g, uint32_t b,
                                    uint32_t a) {
  const int32_t inA = A, alpha = static_cast<int32_t>(a);
  // The alpha grows by the source's share of what is still transparent: 128 with 128 gives (32768
  // + 128 * 127) >> 8 = 191.
  const int32_t outA = ((inA << 8) + alpha * (255 - inA)) >> 8;
  // This guards the division in OverChannel(). It is reached when the old alpha is 0 and the
  // source alpha is at most 1, as 255 >> 8 = 0.
  if (outA == 0) {
    p = 0;
    A = 0;
    return;
  }
  const int32_t R8 = (p >> 8) & 0xF8, G8 = (p >> 3) & 0xFC, B8 = (p << 3) & 0xFF;
  const int32_t nr = OverChannel(R8, inA, alpha, static_cast<int32_t>(r), outA, 0xF8);
  const int32_t ng = OverChannel(G8, inA, alpha, static_cast<int32_t>(g), outA, 0xFC);
  const int32_t nb = OverChannel(B8, inA, alpha, static_cast<int32_t>(b), outA, 0xFF);
  p = pack(static_cast<uint32_t>(nr), static_cast<uint32_t>(ng), static_cast<uint32_t>(nb));
  A = static_cast<uint8_t>(outA);
}

void KrPixelWriter565::blendOver565(uint16_t& p, uint8_t& A, uint32_t r, uint32_t g, uint32_t b,
                                    uint32_t a, uint8_t mix) {
  // Darker compares the packed words as integers, so red decides first, then green, then blue:
  // full blue, 0x001F, counts as darker than the faintest red, 0x0800. The alpha can only rise
  // here.
  if (mix == kMixDarker) {
    const uint16_t S = pack(r, g, b);
    if (S < p) p = S;
    if (a > A) A = static_cast<uint8_t>(a);
    return;
  }
  blendOver565(p, A, r, g, b, a);
}

void KrPixelWriter565::attach(KrImageView* surface) {
  m_pSurface = surface;
  m_nMixMode = kMixCopy;
  m_nRasterOp = kSrcCopy;
  m_nFillRed = m_nFillGreen = m_nFillBlue = 0;
  m_nAlphaMode = 0;
  initBytesPerPixel();
}

void KrPixelWriter565::setRasterOp(uint32_t code) {
  // The flag bit selects where ropAlpha() takes its alpha from. It has to be stripped because the
  // operation is later compared as a whole value.
  if (code & 0x20000000) {
    m_nAlphaMode = 1;
    code &= ~0x20000000u;
  } else if (code & 0x40000000) {
    m_nAlphaMode = 2;
    code &= ~0x40000000u;
  } else {
    m_nAlphaMode = 0;
  }
  m_nRasterOp = code;
  // The fill colour follows the operation for these two codes only; for kSolidFill it comes from
  // setSolidFill().
  if (code == kBlackness) m_nFillRed = m_nFillGreen = m_nFillBlue = 0;
  if (code == kWhiteness) m_nFillRed = m_nFillGreen = m_nFillBlue = 255;
}

void KrPixelWriter565::setSolidFill(uint8_t r, uint8_t g, uint8_t b) {
  m_nRasterOp = kSolidFill;
  m_nFillRed = r;
  m_nFillGreen = g;
  m_nFillBlue = b;
  m_nAlphaMode = 0;
}

void KrPixelWriter565::initBytesPerPixel() {
  // A null surface counts as 16 bits, so attach() may be given one. The result sizes the copy into
  // the layer plane in blendHLineCopy().
  const int32_t bits = m_pSurface ? m_pSurface->bitsPerPixel : 16;
  switch (bits) {
    case 1:
      m_dBytesPerPixel = 0.125;
      break;
    case 4:
      m_dBytesPerPixel = 0.5;
      break;
    case 8:
      m_dBytesPerPixel = 1.0;
      break;
    default:
      m_dBytesPerPixel = 2.0;
      break;
  }
}

// Modes without a rule of their own on the copy path are reduced to kMixCopy, so the code after it
// has only four special cases to tell apart.
uint8_t KrPixelWriter565::copyMix() const {
  switch (m_nMixMode) {
    case kMixXor:
    case kMixMask:
    case kMixNop:
    case kMixDarker:
      return m_nMixMode;
    default:
      return kMixCopy;
  }
}

// --- pixel rules ---------------------------------------------------------------------------

uint16_t KrPixelWriter565::plainCopyValue(uint16_t p, uint32_t r, uint32_t g, uint32_t b,
                                          uint32_t a, uint8_t mix) {
  // The blend toward p comes first and the mix rule then works on its result, so at partial alpha
  // xor and darker combine p with an already blended value.
  const uint16_t v = a >= 255 ? pack(r, g, b) : blendToward(p, r, g, b, a);
  switch (mix) {
    case kMixNop:
      return p;
    case kMixXor:
      return static_cast<uint16_t>(p ^ v);
    case kMixMask:
      // A mask colour with full red is the transparent part of the mask.
      return r == 255 ? p : v;
    case kMixDarker:
      return v < p ? v : p;
    default:
      return v;
  }
}

uint16_t KrPixelWriter565::plainRopValue(uint16_t p, uint32_t r, uint32_t g, uint32_t b,
                                         uint32_t a) const {
  const bool full = a >= 255;
  const uint16_t S = pack(r, g, b);
  const uint16_t v = full ? S : blendToward(p, r, g, b, a);
  switch (m_nRasterOp) {
    case kSrcInvert:
    case kPatInvert:
      return static_cast<uint16_t>(p ^ v);
    case kSrcPaint:
      return static_cast<uint16_t>(p | v);
    case kSrcAnd:
      return static_cast<uint16_t>(p & v);
    case kPatAndDest:
      // With full alpha the colour acts as a mask, where red 255 keeps the pixel and anything else
      // stores S; with partial alpha the operation is a bitwise AND.
      if (!full) return static_cast<uint16_t>(p & v);
      return r == 255 ? p : S;
    case kMergePaint:
      return v == 0 ? static_cast<uint16_t>(p | 1) : p;
    case kNotSrcCopy:
      // Inversion in this group is logical, not bitwise: a zero word inverts to 1 and any other
      // word to 0, so the result is the pixel value 1 or 0 and not a complemented colour.
      return v == 0 ? 1 : 0;
    case kNotSrcErase:
      return p == 0 && v == 0 ? 1 : 0;
    case kSrcErase:
      if (full) return p != 0 ? 0 : static_cast<uint16_t>(S & 1);
      return p == 0 && (v & 1) ? 1 : 0;
    case kDstInvert:
      // This is the same logical inversion applied to the pixel: 0 becomes 1, while 1 and
      // everything above become 0.
      return p <= 1 ? static_cast<uint16_t>(1 - p) : 0;
    case kBlackness:
    case kWhiteness:
    case kSolidFill:
      // The fill colour stands in for the source colour, of which only the alpha still counts.
      return full ? fillPacked() : blendToward(p, m_nFillRed, m_nFillGreen, m_nFillBlue, a);
    case kDarker:
      return v < p ? v : p;
    default:
      return v;
  }
}

// The visible pixel is rebuilt from the saved background and the layer at each write, not blended
// onto itself, so repeated painting builds up in the layer and its alpha alone.
void KrPixelWriter565::layerPixel(uint16_t* p, int x, int y, uint32_t r, uint32_t g, uint32_t b,
                                  uint32_t a, uint8_t mix) {
  const KrImageView& v = *m_pSurface;
  KrLayerPlanes* lp = v.layerPlanes;
  // The planes share the surface's row stride: the same byte offset.
  const ptrdiff_t index = reinterpret_cast<uint8_t*>(p) - v.pixels;
  uint16_t& G = *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(lp->background) + index);
  uint16_t& L = *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(lp->layer) + index);
  // Rows of the layer alpha are width bytes long, so the byte offset used for the other two planes
  // does not fit and the position comes from x and y.
  uint8_t& C = lp->layerAlpha[static_cast<ptrdiff_t>(y) * v.width + x];
  const uint16_t S = pack(r, g, b);
  // Layer alpha 0 means nothing has been drawn here yet, so the source colour and alpha are taken
  // as they are, whatever the mix mode.
  if (C == 0) {
    L = S;
    C = static_cast<uint8_t>(a);
    *p = a >= 255 ? L : blend565(G, L, a);
    return;
  }
  if (a >= 255) {
    // Darker compares with the layer's colour, not with the visible pixel.
    L = mix == kMixDarker ? (S < L ? S : L) : S;
    C = 255;
    *p = L;
    return;
  }
  // Once the layer pixel is opaque, a partial darker write is blended like an ordinary copy.
  if (mix == kMixDarker && C < 255) {
    if (S < L) L = S;
    if (a > C) C = static_cast<uint8_t>(a);
  } else {
    blendOver565(L, C, r, g, b, a);
  }
  *p = blend565(G, L, C);
}

// A pixel with alpha 0 counts as empty: its stored colour is ignored and the source is stored
// together with its alpha. An occupied pixel is composited or replaced. Xor has no rule here and
// draws as a copy.
void KrPixelWriter565::alphaCopyPixel(uint16_t* p, uint8_t& A, uint32_t r, uint32_t g, uint32_t b,
                                      uint32_t a, uint8_t mix) {
  const uint16_t S = pack(r, g, b);
  if (A != 0) {
    if (mix == kMixMask) {
      // A mask colour on an occupied pixel replaces the colour but leaves the pixel's alpha as it
      // was.
      if (r != 255) *p = S;
    } else if (a < 255) {
      blendOver565(*p, A, r, g, b, a, mix);
    } else {
      *p = mix == kMixDarker ? (S < *p ? S : *p) : S;
      A = 255;
    }
    return;
  }
  if (mix == kMixMask) {
    // On an empty pixel a mask colour leaves its red as transparency.
    if (r < 255) {
      *p = S;
      // Red 55 gives alpha 200.
      A = static_cast<uint8_t>(255 - r);
    }
    return;
  }
  *p = S;
  A = static_cast<uint8_t>(a);
}

void KrPixelWriter565::alphaRopPixel(uint16_t* p, uint8_t& A, uint32_t r, uint32_t g, uint32_t b,
                                     uint32_t a) const {
  const uint16_t S = pack(r, g, b);
  const uint32_t op = m_nRasterOp;
  // The stored word of an empty pixel is not read; EMPTY_PIXEL takes its place as the destination
  // operand.
  if (A == 0) {
    uint16_t out = S;
    uint32_t newAlpha = a;
    switch (op) {
      case kSrcInvert:
      case kPatInvert:
        out = static_cast<uint16_t>(S ^ EMPTY_PIXEL);
        break;
      case kSrcPaint:
        out = static_cast<uint16_t>(S | EMPTY_PIXEL);
        break;
      case kSrcAnd:
        out = static_cast<uint16_t>(S & EMPTY_PIXEL);
        break;
      case kMergePaint:
        out = static_cast<uint16_t>(EMPTY_PIXEL | (S == 0 ? 1 : 0));
        break;
      case kNotSrcCopy:
        out = S == 0 ? 1 : 0;
        break;
      case kNotSrcErase:
      case kDstInvert:
      case kSrcErase:
        out = 0;
        break;
      case kBlackness:
      case kWhiteness:
      case kSolidFill:
        out = fillPacked();
        break;
      case kPatAndDest:
        // Red serves as transparency: 255 leaves the pixel empty, 55 stores the colour with alpha
        // 200.
        if (r == 255) return;
        newAlpha = 255 - r;
        break;
      default:
        break;
    }
    *p = out;
    // A result equal to EMPTY_PIXEL keeps alpha 0, so the pixel still counts as empty.
    if (out != EMPTY_PIXEL) A = static_cast<uint8_t>(newAlpha);
    return;
  }
  const uint16_t d = *p;
  uint16_t out = S;
  // Records whether the operation has a rule of its own in the switch, which decides below what
  // happens to the alpha.
  bool listed = true;
  switch (op) {
    case kSrcInvert:
    case kPatInvert:
      out = static_cast<uint16_t>(d ^ S);
      break;
    case kSrcPaint:
      out = static_cast<uint16_t>(d | S);
      break;
    case kSrcAnd:
      out = static_cast<uint16_t>(d & S);
      break;
    case kPatAndDest:
      out = r == 255 ? d : S;
      break;
    case kMergePaint:
      out = S == 0 ? static_cast<uint16_t>(d | 1) : d;
      break;
    case kNotSrcCopy:
      out = S == 0 ? 1 : 0;
      break;
    case kNotSrcErase:
      out = d == 0 && S == 0 ? 1 : 0;
      break;
    case kSrcErase:
      out = d != 0 ? 0 : static_cast<uint16_t>(S & 1);
      break;
    case kDstInvert:
      out = d <= 1 ? static_cast<uint16_t>(1 - d) : 0;
      break;
    case kBlackness:
    case kWhiteness:
    case kSolidFill:
      // Set before the shared alpha step below, which leaves it at 255 unless alpha mode 2 puts
      // the source alpha there.
      A = 255;
      out = fillPacked();
      break;
    case kDarker:
      out = S;
      break;
    default:
      listed = false;
      break;
  }
  *p = out;
  // Operations without their own rule take the source alpha, the others keep the old one unless
  // alpha mode 2 is on. kPatInvert can empty a pixel again: on an empty pixel it stores S ^
  // EMPTY_PIXEL, and a second pass with the same S yields EMPTY_PIXEL, so the alpha returns to 0.
  if (!listed) {
    A = static_cast<uint8_t>(a);
  } else if (op == kPatInvert && out == EMPTY_PIXEL) {
    A = 0;
  } else if (A == 0 || m_nAlphaMode == 2) {
    A = static_cast<uint8_t>(a);
  }
}

// Modes 1 and 2 treat coverage as on or off, so cover 1 counts as much as 255; mode 1 reads the
// alpha from the red channel. Only surfaces drawn through their alpha plane use this, the others
// use EffectiveAlpha().
uint32_t KrPixelWriter565::ropAlpha(const color_type& c, uint8_t cover) const {
  switch (m_nAlphaMode) {
    case 1:
      return cover == 0 ? 0 : c.r;
    case 2:
      return cover == 0 ? 0 : c.a;
    default:
      return EffectiveAlpha(c.a, cover);
  }
}

// `a` is the alpha after coverage has been applied. x and y must lie on the surface, as nothing
// here checks them.
void KrPixelWriter565::copyPixel(int x, int y, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint8_t mix = copyMix();
  if (mix == kMixNop || a == 0) return;
  const KrImageView& v = *m_pSurface;
  uint16_t* p = v.row16(y) + x;
  if (v.layerPlanes) {
    layerPixel(p, x, y, r, g, b, a, mix);
  } else if (v.alphaPlane) {
    alphaCopyPixel(p, v.alphaRow(y)[x], r, g, b, a, mix);
  } else {
    *p = plainCopyValue(*p, r, g, b, a, mix);
  }
}

void KrPixelWriter565::ropPixel(int x, int y, const color_type& c, uint8_t cover) {
  const KrImageView& v = *m_pSurface;
  uint16_t* p = v.row16(y) + x;
  if (v.layerPlanes) {
    // Layers draw every raster operation as a copy, darker as darker.
    const uint32_t a = EffectiveAlpha(c.a, cover);
    if (a != 0)
      layerPixel(p, x, y, c.r, c.g, c.b, a, m_nRasterOp == kDarker ? kMixDarker : kMixCopy);
    return;
  }
  if (v.alphaPlane) {
    const uint32_t a = ropAlpha(c, cover);
    if (a != 0) alphaRopPixel(p, v.alphaRow(y)[x], c.r, c.g, c.b, a);
    return;
  }
  const uint32_t a = EffectiveAlpha(c.a, cover);
  // Alpha 0 must be skipped and not passed on: the blended value would equal the pixel, and an
  // inverting operation would turn p ^ p into 0.
  if (a != 0) *p = plainRopValue(*p, c.r, c.g, c.b, a);
}

// --- routing -------------------------------------------------------------------------------

void KrPixelWriter565::blendHLine(int x, int y, unsigned len, const color_type& c, uint8_t cover) {
  // The mix mode is consulted on the copy side only; the raster-operation side gets its darker
  // rule from kDarker.
  if (m_nRasterOp == kSrcCopy) {
    blendHLineCopy(x, y, len, c, cover);
  } else {
    blendHLineRop(x, y, len, c, cover);
  }
}

void KrPixelWriter565::blendSolidHSpan(int x, int y, unsigned len, const color_type& c,
                                       const uint8_t* covers) {
  if (m_nRasterOp == kSrcCopy) {
    blendSolidSpanCopy(x, y, len, c, covers);
  } else {
    blendSolidSpanRop(x, y, len, c, covers);
  }
}

void KrPixelWriter565::blendColorHSpan(int x, int y, unsigned len, const color_type* colors,
                                       const uint8_t* covers, uint8_t cover) {
  if (m_nRasterOp == kSrcCopy) {
    blendColorSpanCopy(x, y, len, colors, covers, cover);
  } else {
    blendColorSpanRop(x, y, len, colors, covers, cover);
  }
}

void KrPixelWriter565::blendColorVSpan(int x, int y, unsigned len, const color_type* colors,
                                       const uint8_t* covers, uint8_t cover) {
  // Vertical spans have no raster-operation variant and go through copyPixel() whatever the
  // current operation is. A null `covers` means that one `cover` applies to the whole span.
  for (unsigned i = 0; i < len; ++i) {
    const color_type& c = colors[i];
    if (c.a == 0) continue;
    copyPixel(x, y + static_cast<int>(i), c.r, c.g, c.b,
              EffectiveAlpha(c.a, covers ? covers[i] : cover));
  }
}

// --- copy path -----------------------------------------------------------------------------

void KrPixelWriter565::blendHLineCopy(int x, int y, unsigned len, const color_type& c,
                                      uint8_t cover) {
  const uint8_t mix = copyMix();
  const uint32_t a = EffectiveAlpha(c.a, cover);
  if (mix == kMixNop || a == 0 || len == 0) return;
  const KrImageView& v = *m_pSurface;
  const uint16_t S = pack(c.r, c.g, c.b);
  uint16_t* p = v.row16(y) + x;
  if (v.layerPlanes) {
    // For an opaque run the three fills below leave what layerPixel() would leave for each pixel.
    // Darker is excluded because it has to compare with the layer pixel by pixel.
    if (a == 255 && mix != kMixDarker) {
      KrLayerPlanes* lp = v.layerPlanes;
      const ptrdiff_t index = reinterpret_cast<uint8_t*>(p) - v.pixels;
      auto* L = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(lp->layer) + index);
      // The surface row is filled first because the layer row is then copied from it; 10 pixels at
      // 2.0 bytes make 20 bytes.
      kr_memset16_arm(p, S, static_cast<int>(len));
      std::memcpy(L, p, static_cast<size_t>(m_dBytesPerPixel * len));
      std::memset(lp->layerAlpha + static_cast<ptrdiff_t>(y) * v.width + x, 255, len);
      return;
    }
    for (unsigned i = 0; i < len; ++i)
      layerPixel(p + i, x + static_cast<int>(i), y, c.r, c.g, c.b, a, mix);
    return;
  }
  if (v.alphaPlane) {
    uint8_t* A = v.alphaRow(y) + x;
    if (a == 255) {
      if (mix == kMixMask && c.r == 255) return;
      if (mix == kMixDarker) {
        for (unsigned i = 0; i < len; ++i) {
          // An empty pixel takes S without a comparison, since its stored colour does not count.
          const bool painted = A[i] != 0;
          if (!painted || S < p[i]) p[i] = S;
          A[i] = 255;
        }
        return;
      }
      // Opaque runs paint every pixel, xor and mask included, and make it opaque.
      kr_memset16_arm(p, S, static_cast<int>(len));
      std::memset(A, 255, len);
      return;
    }
    // Partial runs have no mask rule, unlike alphaCopyPixel(): a mask colour is stored or blended
    // here like any other.
    for (unsigned i = 0; i < len; ++i) {
      if (A[i] == 0) {
        p[i] = S;
        A[i] = static_cast<uint8_t>(a);
      } else {
        blendOver565(p[i], A[i], c.r, c.g, c.b, a, mix);
      }
    }
    return;
  }
  // At alpha 255 copy and mask do not depend on the old pixel, so one fill does the run. Xor and
  // darker do depend on it and take the loop below.
  if (a == 255 && mix != kMixXor && mix != kMixDarker) {
    if (mix == kMixMask && c.r == 255) return;
    kr_memset16_arm(p, S, static_cast<int>(len));
    return;
  }
  for (unsigned i = 0; i < len; ++i) p[i] = plainCopyValue(p[i], c.r, c.g, c.b, a, mix);
}

void KrPixelWriter565::blendSolidSpanCopy(int x, int y, unsigned len, const color_type& c,
                                          const uint8_t* covers) {
  const uint8_t mix = copyMix();
  if (mix == kMixNop || c.a == 0) return;
  const KrImageView& v = *m_pSurface;
  if (!v.layerPlanes && !v.alphaPlane) {
    uint16_t* p = v.row16(y) + x;
    for (unsigned i = 0; i < len; ++i) {
      const uint32_t a = EffectiveAlpha(c.a, covers[i]);
      // The zero test matters for xor, where an uncovered pixel would otherwise become p ^ p = 0.
      if (a != 0) p[i] = plainCopyValue(p[i], c.r, c.g, c.b, a, mix);
    }
    return;
  }
  for (unsigned i = 0; i < len; ++i) {
    copyPixel(x + static_cast<int>(i), y, c.r, c.g, c.b, EffectiveAlpha(c.a, covers[i]));
  }
}

void KrPixelWriter565::blendColorSpanCopy(int x, int y, unsigned len, const color_type* colors,
                                          const uint8_t* covers, uint8_t cover) {
  for (unsigned i = 0; i < len; ++i) {
    const color_type& c = colors[i];
    if (c.a == 0) continue;
    copyPixel(x + static_cast<int>(i), y, c.r, c.g, c.b,
              EffectiveAlpha(c.a, covers ? covers[i] : cover));
  }
}

// --- raster-operation path -------------------------------------------------------------------

void KrPixelWriter565::blendHLineRop(int x, int y, unsigned len, const color_type& c,
                                     uint8_t cover) {
  if (len == 0) return;
  const KrImageView& v = *m_pSurface;
  const uint32_t op = m_nRasterOp;
  // These three have no case in plainRopValue() and fall to its default, so an opaque run of them
  // is a plain fill with S.
  const bool copyLike = op == kPatCopy || op == kPatPaint || op == kMergeCopy;
  uint16_t* p = v.row16(y) + x;
  if (!v.layerPlanes && v.alphaPlane) {
    const uint32_t a = ropAlpha(c, cover);
    if (a == 0) return;
    uint8_t* A = v.alphaRow(y) + x;
    const uint16_t S = pack(c.r, c.g, c.b);
    // The run replaces colour and alpha outright even at partial alpha: a = 128 fills the plane
    // with 128 and stores the colour unblended.
    if (isFillOp() || copyLike) {
      kr_memset16_arm(p, isFillOp() ? fillPacked() : S, static_cast<int>(len));
      std::memset(A, static_cast<int>(a), len);
      return;
    }
    // Runs do their own comparison because alphaRopPixel() stores S for kDarker without making
    // one.
    if (op == kDarker) {
      for (unsigned i = 0; i < len; ++i) {
        if (A[i] == 0) {
          p[i] = S;
          A[i] = static_cast<uint8_t>(a);
        } else if (a == 255) {
          if (S < p[i]) p[i] = S;
          A[i] = static_cast<uint8_t>(a);
        } else {
          blendOver565(p[i], A[i], c.r, c.g, c.b, a, kMixDarker);
        }
      }
      return;
    }
    for (unsigned i = 0; i < len; ++i) alphaRopPixel(p + i, A[i], c.r, c.g, c.b, a);
    return;
  }
  // Only full alpha allows the fill on a plain surface, since partial alpha must blend with each
  // old pixel. Layers are left to ropPixel(), which updates all their planes.
  if (!v.layerPlanes && EffectiveAlpha(c.a, cover) == 255 && (isFillOp() || copyLike)) {
    kr_memset16_arm(p, isFillOp() ? fillPacked() : pack(c.r, c.g, c.b), static_cast<int>(len));
    return;
  }
  for (unsigned i = 0; i < len; ++i) ropPixel(x + static_cast<int>(i), y, c, cover);
}

void KrPixelWriter565::blendSolidSpanRop(int x, int y, unsigned len, const color_type& c,
                                         const uint8_t* covers) {
  // Uncovered pixels need no test here, as ropPixel() drops a zero alpha itself.
  for (unsigned i = 0; i < len; ++i) ropPixel(x + static_cast<int>(i), y, c, covers[i]);
}

void KrPixelWriter565::blendColorSpanRop(int x, int y, unsigned len, const color_type* colors,
                                         const uint8_t* covers, uint8_t cover) {
  for (unsigned i = 0; i < len; ++i) {
    ropPixel(x + static_cast<int>(i), y, colors[i], covers ? covers[i] : cover);
  }
}
