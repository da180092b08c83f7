/*
 * Creates, crops and shrinks packed DIBs, whose header, colour data and pixels form one block, and
 * fills or converts their pixels. Both allocators share one routine that writes the header, and
 * crops and level planes are built on the engine-heap one. Rows are packed to whole bytes without
 * further padding, which the size, plane fill and shrink arithmetic relies on. Rectangle fills
 * clip first and then work row by row, with blending done through the single-pixel conversions.
 */
#include "image/KrDibInterim.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "common/KrFill.h"
#include "common/KrHeap.h"
#include "image/KrDib.h"
#include "image/KrDibPixels_p.h"
#include "interface/BMemory.h"

namespace {

KrBitmapInfoHeader* AllocOn(int32_t width, int32_t height, int32_t bitCount, bool host) {
  if (bitCount == 0) bitCount = 16;
  int32_t head = 0;
  // A total of 0 is the sign that no block can be made for these dimensions.
  const int32_t total = KrDibSizeFor(&head, width, height, bitCount);
  if (total == 0) return nullptr;
  void* block = host ? BMalloc(static_cast<size_t>(total)) : KrMalloc(total);
  if (!block) return nullptr;
  auto* h = static_cast<KrBitmapInfoHeader*>(block);
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<uint16_t>(bitCount);
  // 3 is BI_BITFIELDS: three 4-byte colour masks follow the 40-byte header, and the memset below
  // clears them.
  h->biCompression = bitCount == 16 ? 3 : 0;
  h->biSizeImage = static_cast<uint32_t>((static_cast<int64_t>(bitCount) * width + 7) / 8 * height);
  h->biXPelsPerMeter = 0;
  h->biYPelsPerMeter = 0;
  h->biClrUsed = 0;
  // The field serves as a flag word here and records which heap the block came from.
  h->biClrImportant = host ? KrDib::kDibHostHeap : 0;
  if (bitCount == 16) std::memset(static_cast<uint8_t*>(block) + 40, 0, 12);
  return h;
}

// Clips a fill rectangle: a negative origin moves to 0 without shortening.
bool ClipFill(const KrBitmapInfoHeader* dib, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
  x = std::max(x, 0);
  y = std::max(y, 0);
  // Added in 64 bits, so a width near the 32-bit limit is clipped instead of overflowing. An x of
  // -5 with width 10 has already become 0 with width 10, covering columns 0 to 9.
  if (static_cast<int64_t>(x) + w > dib->biWidth) w = std::max(dib->biWidth - x, 0);
  if (static_cast<int64_t>(y) + h > dib->biHeight) h = std::max(dib->biHeight - y, 0);
  return w > 0 && h > 0;
}

// Takes a five-bit level already shifted to the top of a byte. Lifting only the full level to 255
// lets white survive Rgb565Blend: 255 * 255 keeps level 31, while 0xF8 * 255 = 0xF708 would fall
// to 30.
uint32_t Expand5(uint32_t v) { return v == 0xF8 ? 255 : v; }

}  // namespace

KrBitmapInfoHeader* DibAlloc(int32_t width, int32_t height, int32_t bitCount) {
  return AllocOn(width, height, bitCount, false);
}

KrBitmapInfoHeader* DibAllocHost(int32_t width, int32_t height, int32_t bitCount) {
  return AllocOn(width, height, bitCount, true);
}

KrBitmapInfoHeader* DibAllocLevelPlane(int32_t width, int32_t height, int32_t fill) {
  KrBitmapInfoHeader* plane = DibAlloc(width, height, 8);
  if (!plane) return nullptr;
  plane->biClrImportant = KrDib::kDibIsMask;
  // One memset covers the plane because an 8-bit row is exactly width bytes long.
  std::memset(DibPixels(plane), fill ? 255 : 0,
              static_cast<size_t>(width) * static_cast<size_t>(height));
  return plane;
}

KrBitmapInfoHeader* DibCrop(const KrBitmapInfoHeader* dib, int32_t left, int32_t top,
                            int32_t right, int32_t bottom) {
  if (!dib || left < 0 || top < 0 || right > dib->biWidth || bottom > dib->biHeight ||
      left >= right || top >= bottom) {
    return nullptr;
  }
  const int32_t bits = dib->biBitCount;
  const int32_t w = right - left, h = bottom - top;
  KrBitmapInfoHeader* out = DibAlloc(w, h, bits);
  if (!out) return nullptr;
  out->biClrImportant = DibCarriedFlags(dib);
  if (bits <= 8) {
    const int32_t entries = std::min(DibPaletteEntries(dib), 1 << bits);
    std::memcpy(DibPalette(out), DibPalette(dib), static_cast<size_t>(entries) * 4);
  }
  const int32_t outStride = DibStride(out);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = DibRow(dib, top + y);
    uint8_t* dst = DibRow(out, y);
    if (bits >= 8) {
      std::memcpy(dst, src + static_cast<int64_t>(left) * (bits / 8), static_cast<size_t>(outStride));
      continue;
    }
    // Sub-byte rows: shift the bits so that pixel `left` lands at bit 7.
    const int64_t bitStart = static_cast<int64_t>(left) * bits;
    // At 1 bit and left 10 the row starts in byte 1 with shift 2, so each output byte joins six
    // bits of one source byte with two of the next.
    const int32_t shift = static_cast<int32_t>(bitStart % 8);
    const uint8_t* from = src + bitStart / 8;
    // Bytes beyond the source row count as 0, so the last row is not read past its end. Spare bits
    // after the new width may still hold neighbouring pixels.
    const int32_t srcBytes = DibStride(dib) - static_cast<int32_t>(bitStart / 8);
    for (int32_t i = 0; i < outStride; ++i) {
      const uint32_t hi = i < srcBytes ? from[i] : 0;
      const uint32_t lo = shift != 0 && i + 1 < srcBytes ? from[i + 1] : 0;
      dst[i] = static_cast<uint8_t>(shift == 0 ? hi : ((hi << shift) | (lo >> (8 - shift))));
    }
  }
  return out;
}

void DibShrinkInPlace(KrBitmapInfoHeader* dib, int32_t width, int32_t height) {
  if (!dib || width > dib->biWidth || height > dib->biHeight || width < 0 || height < 0) return;
  // Both strides are needed while the header still has the old width.
  const int32_t oldStride = DibStride(dib);
  const int32_t stride = static_cast<int32_t>((static_cast<int64_t>(dib->biBitCount) * width + 7) / 8);
  uint8_t* pixels = DibPixels(dib);
  if (width != dib->biWidth) {
    // Rows move towards the start in ascending order, so none is overwritten before its turn. From
    // 10 to 6 pixels at 16 bits, row 1 moves from byte 20 to byte 12. Row 0 is already in place.
    for (int32_t i = 1; i < height; ++i) {
      std::memmove(pixels + static_cast<int64_t>(i) * stride,
                   pixels + static_cast<int64_t>(i) * oldStride, static_cast<size_t>(stride));
    }
  }
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biSizeImage = static_cast<uint32_t>(static_cast<int64_t>(stride) * height);
}

// The size is that of the table in bytes: 512 fills 256 entries and reads 1024 palette bytes.
void PaletteTo565(uint16_t* table, const uint8_t* palette, int32_t tableBytes) {
  for (int32_t i = 0; i < tableBytes / 2; ++i) {
    const uint8_t* e = palette + 4 * i;
    table[i] = static_cast<uint16_t>((e[2] & 0xF8) << 8 | (e[1] & 0xFC) << 3 | e[0] >> 3);
  }
}

void DibFillRect(KrBitmapInfoHeader* dib, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t color, int32_t index) {
  if (!dib || dib->biBitCount < 8 || !ClipFill(dib, x, y, width, height)) return;
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* row = DibRow(dib, y + r);
    if (dib->biBitCount < 16) {
      std::memset(row + x, index & 0xFF, static_cast<size_t>(width));
    } else {
      kr_memset16_arm(row + static_cast<int64_t>(x) * (dib->biBitCount / 8),
                      ColorRefToRgb565(color), width);
    }
  }
}

void DibFillRectBlend(KrBitmapInfoHeader* dib, int32_t x, int32_t y, int32_t width,
                      int32_t height, uint32_t color, int32_t alpha) {
  if (!dib || dib->biBitCount < 8 || !ClipFill(dib, x, y, width, height)) return;
  // An 8-bit plane receives alpha itself as the new byte, with no mixing. Full opacity needs no
  // blend either.
  if (dib->biBitCount < 16 || alpha == 255) {
    DibFillRect(dib, x, y, width, height, color, alpha);
    return;
  }
  const uint16_t c = ColorRefToRgb565(color);
  for (int32_t r = 0; r < height; ++r) {
    auto* row = reinterpret_cast<uint16_t*>(DibRow(dib, y + r)) + x;
    for (int32_t i = 0; i < width; ++i) Rgb565Blend(row + i, c, alpha);
  }
}

void Rgb888ToRgb565(uint16_t* dst, const uint8_t* src) {
  *dst = static_cast<uint16_t>((src[0] & 0xF8) << 8 | (src[1] & 0xFC) << 3 | src[2] >> 3);
}

void Bgr888ToRgb565(uint16_t* dst, const uint8_t* src) {
  *dst = static_cast<uint16_t>((src[2] & 0xF8) << 8 | (src[1] & 0xFC) << 3 | src[0] >> 3);
}

// The full green level 0xFC becomes 255 just as the full five-bit levels do; other levels keep
// zero low bits.
void Rgb565ToBgr888(uint8_t* dst, uint16_t p) {
  dst[2] = static_cast<uint8_t>(Expand5((p >> 8) & 0xF8));
  const uint32_t g = (p >> 3) & 0xFC;
  dst[1] = static_cast<uint8_t>(g == 0xFC ? 255 : g);
  dst[0] = static_cast<uint8_t>(Expand5((p << 3) & 0xF8));
}

void Rgb565ToRgb888(uint8_t* dst, uint16_t p) {
  uint8_t bgr[3];
  Rgb565ToBgr888(bgr, p);
  dst[0] = bgr[2];
  dst[1] = bgr[1];
  dst[2] = bgr[0];
}

// The weights add up to 255, so each sum fills about 16 bits and its top bits are taken without a
// division. White over black at 128 gives 32640 per channel, levels 15, 31 and 15, or 0x7BEF. An
// opacity outside 0 to 255 would wrap the unsigned weights.
void Rgb565Blend(uint16_t* pixel, uint16_t color, int32_t a) {
  uint8_t d[3], c[3];
  Rgb565ToBgr888(d, *pixel);
  Rgb565ToBgr888(c, color);
  const uint32_t inv = static_cast<uint32_t>(255 - a), ua = static_cast<uint32_t>(a);
  const uint32_t sb = c[0] * ua + d[0] * inv, sg = c[1] * ua + d[1] * inv, sr = c[2] * ua + d[2] * inv;
  *pixel = static_cast<uint16_t>((sr & 0xF800) | ((sg >> 5) & 0x7E0) | ((sb >> 11) & 0x1F));
}

// Takes 64 bits so that callers can multiply sizes without overflow; zero, negative and too large
// sizes give null. The caller frees the block with KrFree.
void* KrDibAllocBytes(int64_t bytes) {
  if (bytes <= 0 || bytes > INT32_MAX) return nullptr;
  return KrMalloc(static_cast<int32_t>(bytes));
}

void* KrDibAllocZeroed(int64_t bytes) {
  void* p = KrDibAllocBytes(bytes);
  if (p) std::memset(p, 0, static_cast<size_t>(bytes));
  return p;
}
