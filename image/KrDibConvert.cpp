/*
 * Expands palette and RGB565 pictures to 24 or 32 bits per pixel. KrDib::convertTo turns a format
 * code into a depth and a byte order, allocates the result, and passes it to one of four
 * converters chosen by source and target depth. The converters check depths and sizes themselves
 * and return 0 on a mismatch, upon which convertTo frees the new block. A mask is blended into
 * 24-bit output from RGB565, but becomes the fourth byte of 32-bit output.
 */
#include "image/KrDibConvert.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"

namespace {

bool SameSize(const KrBitmapInfoHeader* a, const KrBitmapInfoHeader* b) {
  return a->biWidth == b->biWidth && a->biHeight == b->biHeight;
}

// Null stands for any mask that cannot be indexed with the picture's coordinates; the converters
// then treat the picture as opaque.
const KrBitmapInfoHeader* UsableMask(const KrBitmapInfoHeader* mask, const KrBitmapInfoHeader* src) {
  return mask && mask->biBitCount == 8 && SameSize(mask, src) ? mask : nullptr;
}

bool PaletteDepth(const KrBitmapInfoHeader* src) {
  return src->biBitCount == 1 || src->biBitCount == 4 || src->biBitCount == 8;
}

// Any depth other than 8 or 4 is read as 1 bit, so callers check PaletteDepth first. Column 3 at 4
// bits is the low nibble of byte 1; column 9 at 1 bit is byte 1 shifted right by 6.
uint32_t IndexAt(const uint8_t* row, int32_t x, int32_t bits) {
  if (bits == 8) return row[x];
  if (bits == 4) return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
  return (row[x / 8] >> (7 - (x & 7))) & 1;
}

// The entries a palette picture's block holds; indices beyond read black.
const uint8_t* EntryOf(const KrBitmapInfoHeader* src, uint32_t index) {
  // Static so that the returned pointer outlives the call.
  static const uint8_t kBlack[4] = {0, 0, 0, 0};
  if (static_cast<int32_t>(index) >= DibPaletteEntries(src)) return kBlack;
  return DibPalette(src) + 4 * index;
}

}  // namespace

int32_t Dib565To24(const KrBitmapInfoHeader* src, const KrBitmapInfoHeader* mask,
                   KrBitmapInfoHeader* dst, int32_t orderFlag) {
  if (!src || !dst || src->biBitCount != 16 || dst->biBitCount != 24 || !SameSize(src, dst)) return 0;
  mask = UsableMask(mask, src);
  // Without a mask nothing has to be blended, so whole rows go through the row converters.
  if (mask == nullptr) {
    for (int32_t y = 0; y < src->biHeight; ++y) {
      const auto* s = reinterpret_cast<const uint16_t*>(DibRow(src, y));
      if (orderFlag) {
        Rgb565RowToBgr888(DibRow(dst, y), s, src->biWidth);
      } else {
        Rgb565RowToRgb888(DibRow(dst, y), s, src->biWidth);
      }
    }
    return 1;
  }
  // The first and last byte of each pixel: blue first or red first.
  const int32_t firstShift = orderFlag ? 0 : 16, lastShift = orderFlag ? 16 : 0;
  for (int32_t y = 0; y < src->biHeight; ++y) {
    const auto* s = reinterpret_cast<const uint16_t*>(DibRow(src, y));
    const uint8_t* m = mask ? DibRow(mask, y) : nullptr;
    uint8_t* d = DibRow(dst, y);
    for (int32_t x = 0; x < src->biWidth; ++x, d += 3) {
      const uint16_t p = s[x];
      // Blue in the low byte, red in the third.
      const uint32_t bgr = Rgb565Blue(p) | uint32_t{Rgb565Green(p)} << 8 |
                           uint32_t{Rgb565Red(p)} << 16;
      // Green stays in the middle for both orders; only the outer two bytes trade places.
      const uint32_t out[3] = {(bgr >> firstShift) & 0xFF, (bgr >> 8) & 0xFF,
                               (bgr >> lastShift) & 0xFF};
      const uint32_t a = m ? m[x] : 255;
      // Opaque pixels need their own path because the blend below divides by 256, not 255: white
      // at full opacity would come out as 255 * 255 >> 8 = 254.
      if (a == 255) {
        d[0] = static_cast<uint8_t>(out[0]);
        d[1] = static_cast<uint8_t>(out[1]);
        d[2] = static_cast<uint8_t>(out[2]);
        continue;
      }
      // Reads the bytes already in dst, so a masked call needs a destination filled beforehand.
      // Black at a = 128 over 255 gives 255 * 127 >> 8 = 126.
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((out[k] * a + d[k] * (255 - a)) >> 8);
    }
  }
  return 1;
}

int32_t DibPaletteTo24(const KrBitmapInfoHeader* src, KrBitmapInfoHeader* dst, int32_t orderFlag) {
  if (!src || !dst || !PaletteDepth(src) || dst->biBitCount != 24 || !SameSize(src, dst)) return 0;
  for (int32_t y = 0; y < src->biHeight; ++y) {
    const uint8_t* s = DibRow(src, y);
    uint8_t* d = DibRow(dst, y);
    for (int32_t x = 0; x < src->biWidth; ++x, d += 3) {
      const uint8_t* e = EntryOf(src, IndexAt(s, x, src->biBitCount));
      // A set flag keeps the byte order of the palette entry; a clear one swaps its first and
      // third bytes.
      d[0] = orderFlag ? e[0] : e[2];
      d[1] = e[1];
      d[2] = orderFlag ? e[2] : e[0];
    }
  }
  return 1;
}

int32_t Dib565To32(const KrBitmapInfoHeader* src, const KrBitmapInfoHeader* mask,
                   KrBitmapInfoHeader* dst, int32_t orderFlag) {
  if (!src || !dst || src->biBitCount != 16 || dst->biBitCount != 32 || !SameSize(src, dst)) return 0;
  mask = UsableMask(mask, src);
  for (int32_t y = 0; y < src->biHeight; ++y) {
    const auto* s = reinterpret_cast<const uint16_t*>(DibRow(src, y));
    const uint8_t* m = mask ? DibRow(mask, y) : nullptr;
    uint8_t* d = DibRow(dst, y);
    for (int32_t x = 0; x < src->biWidth; ++x, d += 4) {
      const uint8_t a = m ? m[x] : 255;
      // Fully transparent pixels become four zero bytes, so their colour is lost. For other mask
      // values the colour is stored unscaled next to the alpha.
      if (a == 0) {
        std::memset(d, 0, 4);
        continue;
      }
      uint8_t bgr[3];
      Rgb565ToBgr888(bgr, &s[x]);
      d[0] = orderFlag ? bgr[0] : bgr[2];
      d[1] = bgr[1];
      d[2] = orderFlag ? bgr[2] : bgr[0];
      d[3] = a;
    }
  }
  return 1;
}

int32_t DibPaletteTo32(const KrBitmapInfoHeader* src, const KrBitmapInfoHeader* mask,
                       KrBitmapInfoHeader* dst, int32_t orderFlag) {
  if (!src || !dst || !PaletteDepth(src) || dst->biBitCount != 32 || !SameSize(src, dst)) return 0;
  mask = UsableMask(mask, src);
  for (int32_t y = 0; y < src->biHeight; ++y) {
    const uint8_t* s = DibRow(src, y);
    const uint8_t* m = mask ? DibRow(mask, y) : nullptr;
    uint8_t* d = DibRow(dst, y);
    for (int32_t x = 0; x < src->biWidth; ++x, d += 4) {
      const uint8_t* e = EntryOf(src, IndexAt(s, x, src->biBitCount));
      d[0] = orderFlag ? e[2] : e[0];
      d[1] = e[1];
      d[2] = orderFlag ? e[0] : e[2];
      // The mask only fills the fourth byte; unlike in Dib565To32, the colour stays in place where
      // the mask is 0.
      d[3] = m ? m[x] : 255;
    }
  }
  return 1;
}

// Returns 0 without touching *out on failure. On success the new block passes to the caller, and
// hostHeap decides which allocator made it.
int KrDib::convertTo(int hostHeap, int32_t formatCode, int useMask, KrBitmapInfoHeader** out) const {
  static const int32_t kBits[10] = {1, 4, 8, 8, 16, 16, 24, 24, 32, 32};
  if (!m_pDib || !out || formatCode < 0 || formatCode > 9) return 0;
  const int32_t bits = kBits[formatCode];
  const int32_t own = m_pDib->biBitCount;
  // The table covers ten codes, but only 6 to 9 get past this test, and only for sources of at
  // most 16 bits.
  if (bits == own || own > 16 || (bits != 24 && bits != 32)) return 0;
  // Codes 6 and 8 set the order flag for 24 and 32 bits; 7 and 9 leave it clear.
  const int32_t order = formatCode == 6 || formatCode == 8 ? 1 : 0;
  KrBitmapInfoHeader* dst = hostHeap ? DibAllocHost(m_pDib->biWidth, m_pDib->biHeight, bits)
                                     : DibAlloc(m_pDib->biWidth, m_pDib->biHeight, bits);
  if (!dst) return 0;
  const KrBitmapInfoHeader* mask = useMask ? m_pMask : nullptr;
  int32_t ok = 0;
  if (own == 1 || own == 4 || own == 8) {
    // The 24-bit palette converter takes no mask, so useMask has no effect on that combination.
    ok = bits == 24 ? DibPaletteTo24(m_pDib, dst, order) : DibPaletteTo32(m_pDib, mask, dst, order);
  } else if (own == 16) {
    // A masked 24-bit result blends over white, never over uninitialised bytes.
    if (bits == 24 && mask) std::memset(DibPixels(dst), 0xFF, dst->biSizeImage);
    ok = bits == 24 ? Dib565To24(m_pDib, mask, dst, order) : Dib565To32(m_pDib, mask, dst, order);
  }
  // Also catches a source depth that neither branch above handles, since ok is then still 0.
  if (!ok) {
    KrDibFreeBlock(&dst);
    return 0;
  }
  *out = dst;
  return ok;
}
