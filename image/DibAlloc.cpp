/*
 * Allocates, crops and shrinks packed DIBs, in which one block holds the header, then the palette
 * or colour masks, then the pixels. All allocators end in AllocOn, which writes the header;
 * LevelPlane adds the mask flag and fills the pixels. Rows lie byte-packed at (bits x width + 7) /
 * 8 bytes, with no padding to 4, and cropping and shrinking rely on that stride. KrDibPixelOffset
 * finds the first row from the header, so the header must be complete before it is asked.
 */
#include "image/DibAlloc.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "platform/BMemory.h"

namespace {

KrBitmapInfoHeader* AllocOn(bool host, int32_t width, int32_t height, int32_t bitCount) {
  if (width == 0 || height == 0) return nullptr;
  if (bitCount == 0) bitCount = 16;
  int32_t head = 0;
  const int32_t total = KrDibSizeFor(&head, width, height, bitCount);
  if (total == 0) return nullptr;
  void* block = host ? BMalloc(static_cast<size_t>(total)) : KrMalloc(total);
  if (!block) return nullptr;
  auto* h = static_cast<KrBitmapInfoHeader*>(block);
  // A partial last byte rounds up: 10 pixels of 1 bit give 17 / 8 = 2 bytes.
  const int64_t stride = (static_cast<int64_t>(bitCount) * width + 7) / 8;
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<uint16_t>(bitCount);
  // 3 is BI_BITFIELDS: three 4-byte colour masks follow the 40-byte header, and the memset below
  // clears those 12 bytes.
  h->biCompression = bitCount == 16 ? 3 : 0;
  h->biSizeImage = static_cast<uint32_t>(stride * height);
  h->biXPelsPerMeter = 0;
  h->biYPelsPerMeter = 0;
  h->biClrUsed = 0;
  // The field carries flags here, so the header itself tells which heap the block came from.
  h->biClrImportant = host ? KrDib::kDibHostHeap : 0;
  if (bitCount == 16) std::memset(reinterpret_cast<uint8_t*>(h) + 40, 0, 12);
  return h;
}

KrBitmapInfoHeader* LevelPlane(bool host, int32_t width, int32_t height, int32_t fill) {
  KrBitmapInfoHeader* h = AllocOn(host, width, height, 8);
  if (!h) return nullptr;
  // This replaces the value AllocOn stored, so the host flag has to be put in again.
  h->biClrImportant = KrDib::kDibIsMask | (host ? KrDib::kDibHostHeap : 0);
  std::memset(reinterpret_cast<uint8_t*>(h) + KrDibPixelOffset(h), fill ? 255 : 0,
              h->biSizeImage);
  return h;
}

}  // namespace

KrBitmapInfoHeader* DibAlloc(int32_t width, int32_t height, int32_t bitCount) {
  return AllocOn(false, width, height, bitCount);
}

KrBitmapInfoHeader* DibAllocHost(int32_t width, int32_t height, int32_t bitCount) {
  return AllocOn(true, width, height, bitCount);
}

KrBitmapInfoHeader* DibAllocLevelPlane(int32_t width, int32_t height, int32_t fill) {
  return LevelPlane(false, width, height, fill);
}

KrBitmapInfoHeader* DibAllocLevelPlaneHost(int32_t width, int32_t height, int32_t fill) {
  return LevelPlane(true, width, height, fill);
}

KrBitmapInfoHeader DibHeaderForRows(int32_t width, int32_t height, int32_t bitCount) {
  KrBitmapInfoHeader h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<uint16_t>(bitCount);
  const int64_t size = ((int64_t{bitCount} * width + 7) / 8) * height;
  h.biSizeImage = size > 0 && size <= INT32_MAX ? static_cast<uint32_t>(size) : 0;
  return h;
}

int32_t DibPaletteEntries(const KrBitmapInfoHeader* dib) {
  if (!dib || dib->biBitCount > 8) return 0;
  // A biClrUsed of 0 stands for the full palette, 16 entries at 4 bits. Another count is passed on
  // as it is, so DibCrop limits it before copying.
  return dib->biClrUsed ? static_cast<int32_t>(dib->biClrUsed) : 1 << dib->biBitCount;
}

void DibShiftRowCopy(uint8_t* destination, const uint8_t* source, int32_t count, int32_t shift) {
  if (count <= 0) return;
  if (shift == 0) {
    std::memcpy(destination, source, static_cast<size_t>(count));
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t next = i + 1 < count ? source[i + 1] : 0;
    // With shift 4, the bytes 0x12 0x34 become 0x23 0x40: the second has no successor and takes
    // zero bits.
    destination[i] = static_cast<uint8_t>((source[i] << shift) | (next >> (8 - shift)));
  }
}

namespace {

// DibShiftRowCopy that knows how many source bytes the row really has.
void ShiftCopyWithin(uint8_t* destination, const uint8_t* source, int32_t count, int32_t shift,
                     int64_t available) {
  if (shift == 0) {
    std::memcpy(destination, source, static_cast<size_t>(count));
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    // available may exceed count, and then the last output byte still takes its low bits from the
    // real next source byte. Eight 1-bit pixels from column 3 fill one byte but need two.
    const uint32_t next = i + 1 < available ? source[i + 1] : 0;
    destination[i] = static_cast<uint8_t>((source[i] << shift) | (next >> (8 - shift)));
  }
}

}  // namespace

KrBitmapInfoHeader* DibCrop(const KrBitmapInfoHeader* dib, int32_t left, int32_t top,
                            int32_t right, int32_t bottom) {
  if (!dib) return nullptr;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, dib->biWidth);
  bottom = std::min(bottom, dib->biHeight);
  const int32_t w = right - left, h = bottom - top;
  if (w < 1 || h < 1) return nullptr;
  const int32_t bits = dib->biBitCount;
  KrBitmapInfoHeader* out = DibAlloc(w, h, bits);
  if (!out) return nullptr;
  const auto* src = reinterpret_cast<const uint8_t*>(dib);
  auto* dst = reinterpret_cast<uint8_t*>(out);
  if (bits <= 8) {
    const int32_t entries = std::min(DibPaletteEntries(dib), 1 << bits);
    std::memcpy(dst + 40, src + 40, static_cast<size_t>(4 * entries));
    // Set before the pixel offset of the new DIB is taken, so that rows are written where later
    // readers of this header look for them.
    if (entries < (1 << bits)) out->biClrUsed = static_cast<uint32_t>(entries);
  }
  const int64_t srcStride = (static_cast<int64_t>(bits) * dib->biWidth + 7) / 8;
  const int64_t dstStride = (static_cast<int64_t>(bits) * w + 7) / 8;
  const uint8_t* srcRows = src + KrDibPixelOffset(dib);
  uint8_t* dstRows = dst + KrDibPixelOffset(out);
  if (bits == 2) return out;  // only the palette is copied
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = srcRows + (top + y) * srcStride;
    uint8_t* to = dstRows + y * dstStride;
    if (bits == 4) {
      // The last source byte may not exist past the row: copy through the row end.
      const int64_t avail = srcStride - left / 2;
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(dstStride, avail));
      // For left 3, copying starts at byte 1 with shift 4, so the low nibble of byte 1, which is
      // pixel 3, becomes the first pixel.
      ShiftCopyWithin(to, row + left / 2, n, (left & 1) * 4, avail);
    } else if (bits == 1) {
      const int64_t avail = srcStride - left / 8;
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(dstStride, avail));
      ShiftCopyWithin(to, row + left / 8, n, left % 8, avail);
    } else {
      // 8, 16, 24 and 32 bits: a byte copy per row.
      std::memcpy(to, row + static_cast<int64_t>(left) * (bits / 8),
                  static_cast<size_t>(dstStride));
    }
  }
  return out;
}

void DibShrinkInPlace(KrBitmapInfoHeader* dib, int32_t width, int32_t height) {
  if (!dib || width < 1 || height < 1 || width > dib->biWidth || height > dib->biHeight) return;
  const int64_t oldStride = (static_cast<int64_t>(dib->biBitCount) * dib->biWidth + 7) / 8;
  const int64_t stride = (static_cast<int64_t>(dib->biBitCount) * width + 7) / 8;
  uint8_t* pixels = reinterpret_cast<uint8_t*>(dib) + KrDibPixelOffset(dib);
  if (width != dib->biWidth) {
    // Rows move towards the start, and in ascending order no move covers a row still to be read.
    // Going from 10 to 6 bytes per row, row 1 moves from offset 10 to 6; the ranges can overlap,
    // hence memmove. Row 0 is already in place.
    for (int32_t i = 1; i < height; ++i) {
      std::memmove(pixels + i * stride, pixels + i * oldStride, static_cast<size_t>(stride));
    }
  }
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biSizeImage = static_cast<uint32_t>(stride * height);
}

void PaletteTo565(uint16_t* table, const uint8_t* palette, int32_t tableBytes) {
  for (int32_t i = 0; i < tableBytes / 2; ++i) {
    const uint8_t* e = palette + 4 * i;
    // Blue 0xFF, green 0x80 and red 0x10 give 0x001F | 0x0400 | 0x1000 = 0x141F.
    table[i] = static_cast<uint16_t>((e[2] & 0xF8) << 8 | (e[1] & 0xFC) << 3 | e[0] >> 3);
  }
}
