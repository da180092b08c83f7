/*
 * Turns rows of source pixels in several layouts into RGB565 rows, shrinking by whole factors on
 * the way. The setters and ImageComputeReduction leave palette, transparency, factors and
 * remainders in the ImageStream, so they run before the first row. A row function then walks its
 * blocks through DriveRow, sums each block and hands the sums to FinishPixel; the BGRA, BGR and
 * RGB functions take a shortcut when nothing is reduced, keyed or blended. Dither residues and the
 * row counter also live in the stream, so the rows of one picture are converted in order and one
 * at a time.
 */
#include "image/ImageReduce.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/context/KrHeap.h"

// ---- Stream settings ------------------------------------------------------------

void ImageStream::setPalette(const uint8_t* table, int32_t count, int32_t format) {
  // A nonzero format marks a palette this stream owns. The old one is released before table is
  // looked at, so table must not be the palette already owned here; a null table or a count of 0
  // just clears the palette.
  if (m_pPalette && m_nPaletteFormat != 0) KrFree(m_pPalette);
  m_pPalette = nullptr;
  m_nPaletteFormat = 0;
  m_nPaletteCount = 0;
  if (!table || count <= 0) return;
  count = std::min(count, 256);
  // Entries are kept as three bytes in the order blue, green, red. Format 1 has red first and gets
  // its ends swapped; format 3 has four bytes per entry, of which the fourth is dropped.
  if (format == 1 || format == 3) {
    const int32_t step = format == 1 ? 3 : 4;
    auto* copy = static_cast<uint8_t*>(KrMalloc(3 * count));
    if (!copy) {
      // Used unconverted and left the caller's.
      m_pPalette = const_cast<uint8_t*>(table);
      m_nPaletteCount = count;
      return;
    }
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* e = table + step * i;
      if (format == 1) {
        copy[3 * i] = e[2];
        copy[3 * i + 1] = e[1];
        copy[3 * i + 2] = e[0];
      } else {
        std::memcpy(copy + 3 * i, e, 3);
      }
    }
    m_pPalette = copy;
    m_nPaletteFormat = format;
  } else {
    // Format 2 takes the caller's table over without a copy, so it has to come from the KrMalloc
    // heap. Other formats only borrow it, and it must then outlive its use here.
    m_pPalette = const_cast<uint8_t*>(table);
    m_nPaletteFormat = format == 2 ? 2 : 0;
  }
  m_nPaletteCount = count;
}

// Both colours carry red in the low byte. The key is looked up in the palette at once, so
// setPalette has to run first for m_nTransIndex2 to be found.
void ImageStream::setTransparency(int32_t transIndex, uint32_t colorKey, uint32_t background) {
  m_nTransIndex = transIndex;
  if (background != static_cast<uint32_t>(kNoIndex)) {
    m_bBlend = 1;
    // The background parts are stored already at their RGB565 bit positions, ready for the blend
    // in FinishPixel: 0x0000FF gives a red part of 0xF800 and zero green and blue.
    m_nBackR = static_cast<uint16_t>((background & 0xF8) << 8);
    m_nBackG = static_cast<uint16_t>(((background >> 8) & 0xFC) << 3);
    m_nBackB = static_cast<uint16_t>(((background >> 16) & 0xF8) >> 3);
  }
  if (colorKey != static_cast<uint32_t>(kNoIndex)) {
    m_bColorKey = 1;
    m_KeyRGB[0] = static_cast<uint8_t>(colorKey);
    m_KeyRGB[1] = static_cast<uint8_t>(colorKey >> 8);
    m_KeyRGB[2] = static_cast<uint8_t>(colorKey >> 16);
    if (m_pPalette) {
      for (int32_t i = 0; i < m_nPaletteCount; ++i) {
        const uint8_t* e = m_pPalette + 3 * i;  // blue, green, red
        // The match is exact and stops at the first equal entry; a later duplicate of the same
        // colour is not marked transparent.
        if (e[2] == m_KeyRGB[0] && e[1] == m_KeyRGB[1] && e[0] == m_KeyRGB[2]) {
          m_nTransIndex2 = i;
          break;
        }
      }
    }
  }
}

void ImageStream::setAlphaTable(const uint8_t* alphas, int32_t count, int32_t bitsPerIndex) {
  if (!alphas || count <= 0) return;
  if (!m_pAlphaTable) {
    m_pAlphaTable = static_cast<uint8_t*>(KrMalloc(256));
    if (!m_pAlphaTable) return;
  }
  // Indexes without an alpha of their own stay opaque.
  std::memset(m_pAlphaTable, 255, 256);
  const int32_t bits = std::clamp(bitsPerIndex, 1, 8);
  // Limits the slot to the values an index can have: with 2 bits the mask is 3, so alpha number 5
  // lands on slot 1 and replaces what was there.
  const int32_t mask = 255 >> (8 - bits);
  for (int32_t i = 0; i < std::min(count, 256); ++i) m_pAlphaTable[i & mask] = alphas[i];
}

// ---- Reduction ------------------------------------------------------------------

bool ImageComputeReduction(KrSize32* out, ImageStream* s, int32_t srcWidth, int32_t srcHeight,
                           int32_t wantWidth, int32_t wantHeight, int32_t outBits, int32_t percent,
                           const ImageDecodeParams* params) {
  s->m_nSrcWidth = srcWidth;
  s->m_nSrcHeight = srcHeight;
  // Neutral factors are set first, so the early returns below leave the stream describing a
  // full-size decode.
  s->m_nFactorX = s->m_nFactorY = 1;
  s->m_nRemainderX = s->m_nRemainderY = 0;
  out->width = srcWidth;
  out->height = srcHeight;
  if (params && params->hasCrop) {
    const double l = std::max(params->cropLeft, 0.0), r = std::max(params->cropRight, 0.0);
    const double t = std::max(params->cropTop, 0.0), b = std::max(params->cropBottom, 0.0);
    const double visibleX = std::min(1.0 - l - r, 1.0), visibleY = std::min(1.0 - t - b, 1.0);
    if (visibleX <= 0.0 || visibleY <= 0.0) return false;
    // The wanted size is divided by the visible share: 100 wanted with a quarter cropped off left
    // and right gives 100 / 0.5 = 200. The cap of 1e9 keeps a very thin visible strip within
    // int32_t.
    wantWidth = static_cast<int32_t>(std::min(wantWidth / visibleX, 1e9));
    wantHeight = static_cast<int32_t>(std::min(wantHeight / visibleY, 1e9));
  }
  if (percent <= 0 || percent > 100) percent = 80;
  // Low output depths and unusable sizes are not errors; the picture is decoded at full size.
  if (outBits < 9 || wantWidth < 1 || wantHeight == 0 || srcWidth < 1 || srcHeight < 1) return true;
  // With a source of 1000, 200 wanted and 80 percent, this is 100000 / 16000 = 6, so the output is
  // 166 wide with 4 columns left over. The products are 64-bit because 100 times a large width
  // overflows 32 bits. A negative wanted height leaves the rows unreduced.
  const int64_t fx = (int64_t{100} * srcWidth) / (int64_t{percent} * wantWidth);
  const int64_t fy = wantHeight > 0 ? (int64_t{100} * srcHeight) / (int64_t{percent} * wantHeight) : 1;
  // The upper limit keeps at least one output pixel per side when far less than the source size is
  // wanted.
  const int64_t clampedX = std::clamp<int64_t>(fx, 1, srcWidth);
  const int64_t clampedY = std::clamp<int64_t>(fy, 1, srcHeight);
  if (clampedX * clampedY > 1) {
    s->m_nFactorX = static_cast<int32_t>(clampedX);
    s->m_nFactorY = static_cast<int32_t>(clampedY);
    s->m_nRemainderX = srcWidth % s->m_nFactorX;
    s->m_nRemainderY = srcHeight % s->m_nFactorY;
    out->width = srcWidth / s->m_nFactorX;
    out->height = srcHeight / s->m_nFactorY;
  }
  return true;
}

void ImageExpand2To4(ImageStream*, uint8_t* output, const uint8_t* input, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // The leftmost pixel sits in the top two bits: byte 0x1B holds 0, 1, 2, 3 and becomes 0x01,
    // 0x23. Input and output must not overlap, since an output byte is written before its input
    // byte is fully read.
    const uint32_t v = (input[i / 4] >> (6 - 2 * (i % 4))) & 3;
    if (i % 2 == 0) {
      // Plain assignment clears the low half, so an odd count ends with a zero pixel as padding.
      output[i / 2] = static_cast<uint8_t>(v << 4);
    } else {
      output[i / 2] |= static_cast<uint8_t>(v);
    }
  }
}

// ---- Block conversion -----------------------------------------------------------
//
// Every converter walks one block, sums the colour of the pixels that count
// and their coverage, then finishes the pixel the same way: average, dither,
// colour key, pack, premultiply and blend.

namespace {

// What one block adds up to. total counts transparent pixels too, so visible / total is the
// covered share, while colours are averaged over visible alone.
struct Sums {
  uint32_t r = 0, g = 0, b = 0;
  uint32_t visible = 0;  // pixels that add colour
  uint32_t alphaSum = 0;  // channel sources: sum of alpha
  uint32_t total = 0;
};

// Where the output alpha comes from: kCoverage uses the share of visible pixels, kChannelAlpha the
// mean source alpha. kNoAlpha writes none of its own but reads the value already in the alpha row,
// which must therefore be filled beforehand.
enum Coverage { kCoverage, kChannelAlpha, kNoAlpha };

struct Finish {
  bool dither;
  bool colorKey;
  Coverage coverage;
  bool multiplied;  // source colours are already premultiplied
  uint32_t start;   // sums start (rounded averages)
};

// Gives v / 255 rounded down without a division, for products of two bytes: 255 * 255 = 65025
// yields 65280 >> 8 = 255.
uint32_t Div255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

// Carries the bits that packing drops over to the next pixel. With v 100, residue 5 and offset 1
// the result is 106; packing to five bits keeps 104 and the residue becomes 106 & 7 = 2.
inline uint32_t DitherOne(uint32_t v, uint8_t* residue, uint32_t offset, uint32_t keep) {
  v += *residue + offset;
  // At the top of the range the residue is dropped, so a bright area does not spill into its
  // neighbour.
  if (v >= 255) {
    *residue = 0;
    return 255;
  }
  *residue = static_cast<uint8_t>(v & keep);
  return v;
}

// The masks follow RGB565: red and blue lose three bits when packed, green two.
inline __attribute__((always_inline)) void Dither(ImageStream* s, uint32_t* r, uint32_t* g,
                                                  uint32_t* b) {
  const uint32_t off = static_cast<uint32_t>(s->m_nDitherOffset);
  *r = DitherOne(*r, &s->m_nDitherR, off, 7);
  *g = DitherOne(*g, &s->m_nDitherG, off, 3);
  *b = DitherOne(*b, &s->m_nDitherB, off, 7);
}

// Turns the sums of a block into the final pixel. The order matters: alpha is settled first so
// transparent blocks leave before they touch the dither residues, and the key is tested on the
// dithered colour, before any premultiplying changes it.
uint16_t FinishPixel(ImageStream* s, uint8_t* alpha, Sums sum, const Finish& f) {
  uint32_t a = 255;
  if (alpha) {
    if (f.coverage == kCoverage) {
      // The half of total rounds to nearest: 3 visible pixels of 4 give (765 + 2) / 4 = 191.
      a = sum.total ? (255 * sum.visible + sum.total / 2) / sum.total : 0;
      *alpha = static_cast<uint8_t>(a);
      if (a == 0) return 0xFFFF;
    } else if (f.coverage == kChannelAlpha) {
      a = sum.total ? (sum.alphaSum + sum.total / 2) / sum.total : 0;
      *alpha = static_cast<uint8_t>(a);
      if (a == 0) return 0xFFFF;
    } else if (*alpha == 0) {
      return 0xFFFF;
    } else {
      a = *alpha;
    }
  } else if (f.coverage == kChannelAlpha) {
    // There is no alpha row to write, but the mean is still needed for the premultiply and the
    // background blend below.
    a = sum.total ? (sum.alphaSum + sum.total / 2) / sum.total : 0;
  }
  uint32_t r = sum.r, g = sum.g, b = sum.b;
  // Sums of a single pixel are already its colour, and a block without visible pixels keeps zero
  // sums, which also avoids dividing by 0.
  if (sum.visible > 1) {
    r = (r + f.start) / sum.visible;
    g = (g + f.start) / sum.visible;
    b = (b + f.start) / sum.visible;
  }
  r = std::min(r, 255u);
  g = std::min(g, 255u);
  b = std::min(b, 255u);
  if (f.dither && s->m_bDither) Dither(s, &r, &g, &b);
  if (f.colorKey && s->m_bColorKey) {
    const double dr = double(r) - s->m_KeyRGB[0], dg = double(g) - s->m_KeyRGB[1],
                 db = double(b) - s->m_KeyRGB[2];
    // The key catches near matches within a distance of 10: against white, 250, 250, 250 is about
    // 8.7 away and turns transparent, while 249, 249, 249 is about 10.4 away and stays. Without an
    // alpha row such a pixel simply comes out white.
    if (std::sqrt(dr * dr + dg * dg + db * db) < 10.0) {
      if (alpha) *alpha = 0;
      return 0xFFFF;
    }
  }
  // Green with nonzero low bits gets its lowest surviving bit set, so 130 becomes 134 and packs as
  // 132 instead of 128.
  if (g & 3) g |= 4;
  if (s->m_bPremultiplied && !f.multiplied) {
    r = Div255(r * a);
    g = Div255(g * a);
    b = Div255(b * a);
  }
  uint32_t p = (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3;
  if (!s->m_bBlend || a == 255) return static_cast<uint16_t>(p);
  const uint32_t inv = 255 - a;
  uint32_t pr = p & 0xF800, pg = p & 0x7E0, pb = p & 0x1F;
  // Colours that already contain their alpha only get the background's share added; the others are
  // weighted by a first. The parts stay at their packed positions throughout.
  if (s->m_bPremultiplied || f.multiplied) {
    pr += s->m_nBackR * inv / 255;
    pg += s->m_nBackG * inv / 255;
    pb += s->m_nBackB * inv / 255;
  } else {
    pr = (pr * a + s->m_nBackR * inv) / 255;
    pg = (pg * a + s->m_nBackG * inv) / 255;
    pb = (pb * a + s->m_nBackB * inv) / 255;
  }
  // The divisions leave fractions in the bits below each channel, and the masks keep them out of
  // the neighbour: red 0xF800 at alpha 128 over black gives 0x7C7C, cut to 0x7800.
  return static_cast<uint16_t>((pr & 0xF800) | (pg & 0x7E0) | (pb & 0x1F));
}

// One source pixel per output pixel with nothing to blend or key: the
// common full-size case, without the block sums.
inline bool PlainOneToOne(const ImageStream* s, int32_t blockWidth, int32_t blockHeight) {
  // Each condition names something the shortcut leaves out: summing, widening the last block, the
  // key test, the blend and the premultiply.
  return blockWidth == 1 && blockHeight == 1 && s->m_nRemainderX == 0 && !s->m_bColorKey &&
         !s->m_bBlend && !s->m_bPremultiplied;
}

// Channels (3 or 4 bytes per pixel) at offsets r, g, b (a < 0: no alpha).
template <int R, int G, int B, int A>
void OneToOneRow(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                 int32_t outWidth, int32_t bpp) {
  s->m_nDitherR = s->m_nDitherG = s->m_nDitherB = s->m_nDitherSpare = 0;
  const bool dither = s->m_bDither != 0;
  for (int32_t i = 0; i < outWidth; ++i, src += bpp) {
    uint32_t r = src[R], g = src[G], b = src[B];
    // A is a template constant, so layouts without alpha drop this test when compiled.
    if (A >= 0 && src[A] == 0) {
      // A fully transparent pixel adds no colour.
      if (alphaRow) {
        alphaRow[i] = 0;
        out[i] = 0xFFFF;
        continue;
      }
      // Without an alpha row the pixel still needs a value; it becomes black, as a block with no
      // visible pixels does in FinishPixel.
      r = g = b = 0;
    } else if (A >= 0 && alphaRow) {
      alphaRow[i] = src[A];
    }
    if (dither) {
      // The offset repeats over 2 x 2 pixels: 0, 1 on even rows and 2, 3 on odd ones. DriveRow
      // uses the same pattern.
      s->m_nDitherOffset = 2 * (s->m_nDitherRow & 1) + (i & 1);
      Dither(s, &r, &g, &b);
    }
    if (g & 3) g |= 4;
    out[i] = static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
  }
  ++s->m_nDitherRow;
}

// The alpha table, when present, overrides both transparent indexes. Only an alpha of exactly 0
// counts; a partly transparent index is treated as fully visible.
bool IndexTransparent(const ImageStream* s, uint32_t index) {
  if (s->m_pAlphaTable) return s->m_pAlphaTable[index & 255] == 0;
  return (s->m_nTransIndex != ImageStream::kNoIndex &&
          index == (static_cast<uint32_t>(s->m_nTransIndex) & 255)) ||
         (s->m_nTransIndex2 != ImageStream::kNoIndex &&
          index == (static_cast<uint32_t>(s->m_nTransIndex2) & 255));
}

// Drives one row: `block(x, width, alpha)` converts the block whose first
// source pixel is column x.
template <class Block>
void DriveRow(ImageStream* s, uint8_t* alphaRow, uint16_t* out, int32_t outWidth,
              int32_t blockWidth, bool clearResidues, Block block) {
  // Callers that clear the residues make each row's dither independent of the row before; the
  // others let them run on from row to row.
  if (clearResidues) s->m_nDitherR = s->m_nDitherG = s->m_nDitherB = s->m_nDitherSpare = 0;
  for (int32_t i = 0; i < outWidth; ++i) {
    if (s->m_bDither) s->m_nDitherOffset = 2 * (s->m_nDitherRow & 1) + (i & 1);
    int32_t w = blockWidth;
    // The last block takes the columns that do not fill a whole one: at width 1000 and factor 6,
    // block 165 starts at column 990 and spans 10.
    if (i == outWidth - 1) w += s->m_nRemainderX;
    out[i] = block(i * blockWidth, w, alphaRow ? alphaRow + i : nullptr);
  }
  ++s->m_nDitherRow;
}

// Shared body of the palette rows; Bits is 1, 2, 4 or 8.
template <int Bits>
void IndexRow(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
              int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight) {
  // Without a palette neither output row is written and the dither row does not advance.
  if (!s->m_pPalette) return;
  // The colour distance test is off because setTransparency has already turned the key into a
  // palette index.
  const Finish f{false, false, kCoverage, false, 0};
  const int32_t count = s->m_nPaletteCount;
  DriveRow(s, alphaRow, out, outWidth, blockWidth, false, [&](int32_t x0, int32_t w, uint8_t* a) {
    Sums sum;
    for (int32_t y = 0; y < blockHeight; ++y) {
      const uint8_t* row = src + static_cast<int64_t>(y) * srcStride;
      for (int32_t x = x0; x < x0 + w; ++x) {
        uint32_t index;
        if (Bits == 8) {
          index = row[x];
        } else {
          const int32_t perByte = 8 / Bits;
          // The leftmost pixel is in the high bits. For 2-bit pixels, x = 5 is the second pixel of
          // byte 1, with shift 8 - 2 * 2 = 4.
          const int32_t shift = 8 - Bits * (x % perByte + 1);
          index = (row[x / perByte] >> shift) & ((1u << Bits) - 1);
        }
        ++sum.total;
        // Transparency needs an alpha row to go to; without one the transparent entries are
        // averaged in like other colours.
        if (a && IndexTransparent(s, index)) continue;
        ++sum.visible;
        // An index past the palette adds no colour but has been counted as visible, so it acts as
        // black.
        if (static_cast<int32_t>(index) < count) {
          const uint8_t* e = s->m_pPalette + 3 * index;
          sum.b += e[0];
          sum.g += e[1];
          sum.r += e[2];
        }
      }
    }
    return FinishPixel(s, a, sum, f);
  });
}

}  // namespace

// The four index functions differ only in how many bits IndexRow takes per pixel.
void ImageRowIndex8(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                    int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight) {
  IndexRow<8>(s, alphaRow, out, src, srcStride, outWidth, blockWidth, blockHeight);
}

void ImageRowIndex4(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                    int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight) {
  IndexRow<4>(s, alphaRow, out, src, srcStride, outWidth, blockWidth, blockHeight);
}

void ImageRowIndex2(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                    int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight) {
  IndexRow<2>(s, alphaRow, out, src, srcStride, outWidth, blockWidth, blockHeight);
}

void ImageRowIndex1(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                    int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight) {
  IndexRow<1>(s, alphaRow, out, src, srcStride, outWidth, blockWidth, blockHeight);
}

void ImageRowGreyAlpha(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                       int32_t srcStride, int32_t outWidth, int32_t blockWidth,
                       int32_t blockHeight) {
  if (!s->m_pPalette) return;
  // Alpha comes from the second byte of each pixel. The colour is dithered but not tested against
  // the key.
  const Finish f{true, false, kChannelAlpha, false, 0};
  const int32_t count = s->m_nPaletteCount;
  DriveRow(s, alphaRow, out, outWidth, blockWidth, false, [&](int32_t x0, int32_t w, uint8_t* a) {
    Sums sum;
    for (int32_t y = 0; y < blockHeight; ++y) {
      const uint8_t* row = src + static_cast<int64_t>(y) * srcStride;
      for (int32_t x = x0; x < x0 + w; ++x) {
        uint32_t grey = row[2 * x];
        const uint32_t alpha = row[2 * x + 1];
        ++sum.total;
        // Alpha is summed for transparent pixels too, so they lower the block's mean. The colours
        // themselves are not weighted by alpha.
        sum.alphaSum += alpha;
        if (alpha == 0) continue;
        if (grey == 0) grey = 1;  // a grey level of 0 takes palette entry 1
        ++sum.visible;
        if (static_cast<int32_t>(grey) < count) {
          const uint8_t* e = s->m_pPalette + 3 * grey;
          sum.b += e[0];
          sum.g += e[1];
          sum.r += e[2];
        }
      }
    }
    return FinishPixel(s, a, sum, f);
  });
}

void ImageRowBgra(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                  int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight,
                  int32_t bpp) {
  // Other pixel sizes leave the output rows untouched.
  if (bpp != 4 && bpp != 8) return;
  if (bpp == 4 && PlainOneToOne(s, blockWidth, blockHeight)) {
    OneToOneRow<2, 1, 0, 3>(s, alphaRow, out, src, outWidth, 4);
    return;
  }
  // The colours are taken as already multiplied by alpha, so FinishPixel does not multiply them
  // again.
  const Finish f{true, true, kChannelAlpha, true, 0};
  DriveRow(s, alphaRow, out, outWidth, blockWidth, true, [&](int32_t x0, int32_t w, uint8_t* a) {
    // 16-bit little-endian channels are summed whole and the sums divided by
    // 256.
    uint64_t r = 0, g = 0, b = 0, alphas = 0;
    Sums sum;
    for (int32_t y = 0; y < blockHeight; ++y) {
      const uint8_t* row = src + static_cast<int64_t>(y) * srcStride;
      for (int32_t x = x0; x < x0 + w; ++x) {
        const uint8_t* p = row + static_cast<int64_t>(x) * bpp;
        uint32_t pb, pg, pr, al;
        if (bpp == 4) {
          pb = p[0], pg = p[1], pr = p[2], al = p[3];
        } else {
          pb = p[0] | p[1] << 8, pg = p[2] | p[3] << 8, pr = p[4] | p[5] << 8, al = p[6] | p[7] << 8;
        }
        ++sum.total;
        alphas += al;
        if (al == 0) continue;
        ++sum.visible;
        r += pr;
        g += pg;
        b += pb;
      }
    }
    // Dividing the whole sum keeps more precision than cutting each pixel to 8 bits: four values
    // of 0x8000 sum to 131072, shift to 512 and average to 128.
    const uint32_t shift = bpp == 8 ? 8 : 0;
    sum.r = static_cast<uint32_t>(r >> shift);
    sum.g = static_cast<uint32_t>(g >> shift);
    sum.b = static_cast<uint32_t>(b >> shift);
    sum.alphaSum = static_cast<uint32_t>(alphas >> shift);
    return FinishPixel(s, a, sum, f);
  });
}

void ImageRowCmyk(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                  int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight) {
  DriveRow(s, alphaRow, out, outWidth, blockWidth, true, [&](int32_t x0, int32_t w, uint8_t* a) {
    Sums sum;
    for (int32_t y = 0; y < blockHeight; ++y) {
      const uint8_t* row = src + static_cast<int64_t>(y) * srcStride;
      for (int32_t x = x0; x < x0 + w; ++x) {
        const uint8_t* p = row + 4 * static_cast<int64_t>(x);
        const uint32_t k = p[3];
        // With the flag set the bytes are amounts of ink, so four zeros give white. Otherwise they
        // are amounts of light, and four times 255 gives white.
        if (s->m_bInvertCmyk) {
          sum.r += (255 - p[0]) * (255 - k) / 255;
          sum.g += (255 - p[1]) * (255 - k) / 255;
          sum.b += (255 - p[2]) * (255 - k) / 255;
        } else {
          sum.r += p[0] * k / 255;
          sum.g += p[1] * k / 255;
          sum.b += p[2] * k / 255;
        }
        ++sum.visible;
        ++sum.total;
      }
    }
    // Built per block because the rounding start depends on the pixel count: a sum of 5 over 2
    // pixels gives (5 + 1) / 2 = 3.
    const Finish f{true, true, kNoAlpha, false, sum.visible / 2};
    return FinishPixel(s, a, sum, f);
  });
}

void ImageRowBgr(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                 int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight,
                 int32_t bpp) {
  if (bpp < 3) return;
  // An alpha row rules the shortcut out, because its existing values have to be read by
  // FinishPixel.
  if (bpp != 6 && !alphaRow && PlainOneToOne(s, blockWidth, blockHeight)) {
    OneToOneRow<2, 1, 0, -1>(s, alphaRow, out, src, outWidth, bpp);
    return;
  }
  const Finish f{true, true, kNoAlpha, false, 0};
  DriveRow(s, alphaRow, out, outWidth, blockWidth, true, [&](int32_t x0, int32_t w, uint8_t* a) {
    Sums sum;
    uint64_t r16 = 0, g16 = 0, b16 = 0;  // 16-bit channels, divided by 256 at the end
    for (int32_t y = 0; y < blockHeight; ++y) {
      const uint8_t* row = src + static_cast<int64_t>(y) * srcStride;
      for (int32_t x = x0; x < x0 + w; ++x) {
        const uint8_t* p = row + static_cast<int64_t>(x) * bpp;
        if (bpp == 6) {
          b16 += p[0] | p[1] << 8, g16 += p[2] | p[3] << 8, r16 += p[4] | p[5] << 8;
        } else {
          // With 4-byte pixels the last byte is skipped unread.
          sum.b += p[0], sum.g += p[1], sum.r += p[2];
        }
        ++sum.visible;
        ++sum.total;
      }
    }
    if (bpp == 6) {
      sum.r = static_cast<uint32_t>(r16 >> 8);
      sum.g = static_cast<uint32_t>(g16 >> 8);
      sum.b = static_cast<uint32_t>(b16 >> 8);
    }
    return FinishPixel(s, a, sum, f);
  });
}

void ImageRowRgb(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                 int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight,
                 int32_t bpp) {
  if (bpp != 3 && bpp != 4) return;
  // Three-byte pixels with an alpha row take the long way, which honours the alpha already stored
  // there.
  if (PlainOneToOne(s, blockWidth, blockHeight) && (bpp == 4 || !alphaRow)) {
    if (bpp == 4) {
      OneToOneRow<0, 1, 2, 3>(s, alphaRow, out, src, outWidth, 4);
    } else {
      OneToOneRow<0, 1, 2, -1>(s, alphaRow, out, src, outWidth, 3);
    }
    return;
  }
  const Finish f{true, true, bpp == 4 ? kChannelAlpha : kNoAlpha, true, 0};
  DriveRow(s, alphaRow, out, outWidth, blockWidth, true, [&](int32_t x0, int32_t w, uint8_t* a) {
    Sums sum;
    for (int32_t y = 0; y < blockHeight; ++y) {
      const uint8_t* row = src + static_cast<int64_t>(y) * srcStride;
      for (int32_t x = x0; x < x0 + w; ++x) {
        const uint8_t* p = row + static_cast<int64_t>(x) * bpp;
        ++sum.total;
        if (bpp == 4) {
          sum.alphaSum += p[3];
          if (p[3] == 0) continue;
        }
        sum.r += p[0], sum.g += p[1], sum.b += p[2];
        ++sum.visible;
      }
    }
    return FinishPixel(s, a, sum, f);
  });
}

void ImageRow16(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight,
                int32_t is555, int32_t swapRB) {
  DriveRow(s, alphaRow, out, outWidth, blockWidth, false, [&](int32_t x0, int32_t w, uint8_t* a) {
    uint32_t r = 0, g = 0, b = 0, n = 0;
    for (int32_t y = 0; y < blockHeight; ++y) {
      const uint8_t* row = src + static_cast<int64_t>(y) * srcStride;
      for (int32_t x = x0; x < x0 + w; ++x) {
        const uint32_t v = row[2 * x] | uint32_t{row[2 * x + 1]} << 8;
        uint32_t hi, mid, lo;
        if (is555) {
          // Five-bit green is widened to six bits as 2g + 1, so 31 becomes 63 and 0 becomes 1.
          hi = (v >> 10) & 31, mid = 2 * ((v >> 5) & 31) + 1, lo = v & 31;
        } else {
          hi = (v >> 11) & 31, mid = (v >> 5) & 63, lo = v & 31;
        }
        if (swapRB) std::swap(hi, lo);
        r += hi, g += mid, b += lo;
        ++n;
      }
    }
    // Averaging happens at the packed depth, rounded to nearest, before the channels are widened.
    if (n > 1) {
      r = (r + n / 2) / n;
      g = (g + n / 2) / n;
      b = (b + n / 2) / n;
    }
    Sums sum;
    sum.r = r << 3, sum.g = g << 2, sum.b = b << 3;
    // The sums already hold the average, so a count of 1 stops FinishPixel from dividing again.
    sum.visible = 1;
    sum.total = 1;
    // No dither: the widened channels have zero low bits, so packing loses nothing.
    const Finish f{false, true, kNoAlpha, false, 0};
    return FinishPixel(s, a, sum, f);
  });
}
