/*
 * Turns and mirrors DIBs by copying pixels without changing their values. The public turn
 * functions settle on an angle and go through RotateInto, which walks the destination and computes
 * the source pixel for each position; RotateNew first allocates and fills in a header for it.
 * DibRotateInPlace turns into a work DIB and copies the pixels back, because a turn cannot read
 * and write the same pixels. DibFlip needs no second picture, as mirroring only swaps pairs
 * through a small buffer.
 */
#include "image/KrDibRotate.h"

#include <algorithm>
#include <cstring>

#include "common/geometry/KrBitmap.h"
#include "common/context/KrHeap.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"

namespace {

// Pixel access by bit count: 1 and 4 bits inside their bytes (leftmost
// pixel in the high bits), 8 and more as whole bytes.
struct PixelRows {
  uint8_t* base;
  int32_t stride;
  int32_t bits;

  // Reads one pixel of 1, 4 or 8 bits as a number. Other depths give 0 here, since wider pixels
  // are moved through at() instead.
  uint32_t get(int32_t x, int32_t y) const {
    const uint8_t* row = base + static_cast<int64_t>(y) * stride;
    switch (bits) {
      case 1:
        return (row[x / 8] >> (7 - (x & 7))) & 1;
      case 4:
        return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
      case 8:
        return row[x];
      default:
        return 0;
    }
  }
  // Changes only the bits of pixel x, so neighbours already written to the same byte survive. For
  // 4 bits v must not exceed 15, or it would spill into the other pixel.
  void set(int32_t x, int32_t y, uint32_t v) const {
    uint8_t* row = base + static_cast<int64_t>(y) * stride;
    switch (bits) {
      case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x / 8] = static_cast<uint8_t>(v ? row[x / 8] | bit : row[x / 8] & ~bit);
        break;
      }
      case 4:
        row[x / 2] = static_cast<uint8_t>((x & 1) ? (row[x / 2] & 0xF0) | v : (row[x / 2] & 0x0F) | v << 4);
        break;
      case 8:
        row[x] = static_cast<uint8_t>(v);
        break;
      default:
        break;
    }
  }
  uint8_t* at(int32_t x, int32_t y, int32_t bytes) const {
    return base + static_cast<int64_t>(y) * stride + static_cast<int64_t>(x) * bytes;
  }
};

// Bits a pixel as the turns move them: other counts below 9 move as 1 bit.
int32_t MoveBits(int32_t bits) {
  if (bits == 4 || bits == 8) return bits;
  if (bits < 9) return 1;
  return bits;
}

// The destination may be larger than the turned picture but must not share pixels with the source,
// because pixels are overwritten while others are still to be read. Any angle other than 90 or 180
// is handled as 270, so callers check it first.
int32_t RotateInto(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src, int32_t angle) {
  if (!dst || !src || dst->biBitCount != src->biBitCount) return 0;
  const int32_t W = src->biWidth, H = src->biHeight;
  const int32_t rw = angle == 180 ? W : H, rh = angle == 180 ? H : W;
  if (W < 0 || H < 0 || dst->biWidth < rw || dst->biHeight < rh) return 0;
  const int32_t bits = MoveBits(src->biBitCount);
  const PixelRows s{DibPixels(src), DibStride(src), bits};
  const PixelRows d{DibPixels(dst), DibStride(dst), bits};
  // Maps destination row r, column c to source column sx, row sy. For a source 3 wide and 2 high
  // turned by 90, destination (0, 0) takes row 1, column 0: the bottom left pixel moves to the top
  // left.
  auto source = [&](int32_t r, int32_t c, int32_t& sx, int32_t& sy) {
    if (angle == 90) {
      sy = H - 1 - c;
      sx = r;
    } else if (angle == 180) {
      sy = H - 1 - r;
      sx = W - 1 - c;
    } else {
      sy = c;
      sx = W - 1 - r;
    }
  };
  if (bits >= 9) {
    // Pixels of two, three or four bytes move whole.
    const int32_t bytes = bits / 8;
    for (int32_t r = 0; r < rh; ++r) {
      for (int32_t c = 0; c < rw; ++c) {
        int32_t sx, sy;
        source(r, c, sx, sy);
        std::memcpy(d.at(c, r, bytes), s.at(sx, sy, bytes), static_cast<size_t>(bytes));
      }
    }
    return 1;
  }
  for (int32_t r = 0; r < rh; ++r) {
    for (int32_t c = 0; c < rw; ++c) {
      int32_t sx, sy;
      source(r, c, sx, sy);
      d.set(c, r, s.get(sx, sy));
    }
  }
  return 1;
}

// A half turn keeps the dimensions and a quarter turn swaps them. The caller owns the returned
// block.
KrBitmapInfoHeader* RotateNew(const KrBitmapInfoHeader* src, int32_t angle) {
  if (!src) return nullptr;
  const int32_t rw = angle == 180 ? src->biWidth : src->biHeight;
  const int32_t rh = angle == 180 ? src->biHeight : src->biWidth;
  KrBitmapInfoHeader* out = DibAlloc(rw, rh, src->biBitCount);
  if (!out) return nullptr;
  // The header part (header, palette, colour masks) of the source, as far
  // as the new block has room for it.
  const int32_t newHead = KrDibPixelOffset(out);
  const int32_t srcHead = KrDibPixelOffset(src);
  std::memcpy(out, src, static_cast<size_t>(std::min(newHead, srcHead)));
  // If the source's header part did not fit, its colour count no longer describes what was copied,
  // so it is reset to 0.
  if (srcHead > newHead) out->biClrUsed = 0;
  // The copy brought in the source's dimensions, so the turned ones are set again here. This must
  // come before DibStride(out) and before RotateInto, which checks the destination size against
  // them.
  out->biWidth = rw;
  out->biHeight = rh;
  out->biSizeImage = static_cast<uint32_t>(static_cast<int64_t>(DibStride(out)) * rh);
  out->biClrImportant = DibCarriedFlags(src);
  if (!RotateInto(out, src, angle)) {
    KrFree(out);
    return nullptr;
  }
  return out;
}

}  // namespace

int32_t DibRotate90Into(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src) {
  return RotateInto(dst, src, 90);
}
int32_t DibRotate180Into(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src) {
  return RotateInto(dst, src, 180);
}
int32_t DibRotate270Into(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src) {
  return RotateInto(dst, src, 270);
}
KrBitmapInfoHeader* DibRotate90(const KrBitmapInfoHeader* src) { return RotateNew(src, 90); }
KrBitmapInfoHeader* DibRotate180(const KrBitmapInfoHeader* src) { return RotateNew(src, 180); }
KrBitmapInfoHeader* DibRotate270(const KrBitmapInfoHeader* src) { return RotateNew(src, 270); }

// Angles are checked here because RotateNew would treat an unknown one as 270.
KrBitmapInfoHeader* DibRotateNew(const KrBitmapInfoHeader* src, int32_t angle) {
  if (angle != 90 && angle != 180 && angle != 270) return nullptr;
  return RotateNew(src, angle);
}

int32_t DibRotateInto(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src, int32_t angle) {
  if (angle != 90 && angle != 180 && angle != 270) return 0;
  return RotateInto(dst, src, angle);
}

// The work DIB must be a different one from dib. Its pixels are overwritten, but its dimensions
// are put back before returning.
int32_t DibRotateInPlace(KrBitmapInfoHeader* dib, int32_t angle, KrBitmapInfoHeader* work) {
  if (!dib || dib->biBitCount < 9 || (angle != 90 && angle != 180 && angle != 270)) return 0;
  // Set only for a work DIB allocated here, so that the KrFree(own) calls leave a caller's DIB
  // alone.
  KrBitmapInfoHeader* own = nullptr;
  if (!work) {
    own = work = DibAlloc(dib->biWidth, dib->biHeight, dib->biBitCount);
    if (!work) return 0;
  }
  const int32_t bytes = static_cast<int32_t>(dib->biSizeImage);
  // The work DIB needs the same depth and at least as many image bytes and pixels; its shape may
  // differ, since it is given the turned dimensions below.
  if (work->biBitCount != dib->biBitCount || bytes > static_cast<int32_t>(work->biSizeImage) ||
      static_cast<int64_t>(dib->biWidth) * dib->biHeight >
          static_cast<int64_t>(work->biWidth) * work->biHeight) {
    KrFree(own);
    return 0;
  }
  const int32_t workW = work->biWidth, workH = work->biHeight;
  const bool quarter = angle != 180;
  // The work DIB takes the turned size (and stride) for the operation.
  work->biWidth = quarter ? dib->biHeight : dib->biWidth;
  work->biHeight = quarter ? dib->biWidth : dib->biHeight;
  // This has to run before the swap below, because it reads dib by its old width and height.
  RotateInto(work, dib, angle);
  if (quarter) {
    std::swap(dib->biWidth, dib->biHeight);
    if (KrBitmapRowRecord* record = KrBitmap::attached(dib)) {
      std::swap(record->width, record->height);
      // Computed from the width just swapped in, so it must follow the swap: a 16-bit picture of
      // 100 x 40 becomes 40 wide, with 80 bytes a row.
      record->rowBytes = record->bitCount * record->width / 8;
    }
  }
  std::memcpy(DibPixels(dib), DibPixels(work), static_cast<size_t>(bytes));
  work->biWidth = workW;
  work->biHeight = workH;
  KrFree(own);
  return 1;
}

// Mirrors by swapping pairs from the two ends towards the middle, so each pair must be visited
// once; a second visit would undo the swap.
int32_t DibFlip(KrBitmapInfoHeader* dib, int32_t vertical, int32_t horizontal) {
  if (!dib || (!vertical && !horizontal) || dib->biBitCount < 8) return 0;
  const int32_t stride = DibStride(dib);
  // Holds a whole row for the vertical flip or one pixel for the others. The minimum of 4 leaves
  // room for a 32-bit pixel.
  auto* buffer = static_cast<uint8_t*>(KrDibAllocBytes(std::max(stride, 4)));
  if (!buffer) return 0;
  const int32_t W = dib->biWidth, H = dib->biHeight;
  const int32_t bytes = dib->biBitCount / 8;  // 8 bits: bytes; more: whole pixels
  auto px = [&](int32_t x, int32_t y) {
    return DibPixels(dib) + static_cast<int64_t>(y) * stride + static_cast<int64_t>(x) * bytes;
  };
  auto swapPx = [&](uint8_t* a, uint8_t* b) {
    std::memcpy(buffer, a, static_cast<size_t>(bytes));
    std::memcpy(a, b, static_cast<size_t>(bytes));
    std::memcpy(b, buffer, static_cast<size_t>(bytes));
  };
  if (vertical && !horizontal) {
    // Whole rows trade places, padding included; with an odd height the middle row stays where it
    // is.
    for (int32_t i = 0; i < H / 2; ++i) {
      std::memcpy(buffer, px(0, i), static_cast<size_t>(stride));
      std::memcpy(px(0, i), px(0, H - 1 - i), static_cast<size_t>(stride));
      std::memcpy(px(0, H - 1 - i), buffer, static_cast<size_t>(stride));
    }
  } else if (horizontal && !vertical) {
    for (int32_t y = 0; y < H; ++y) {
      // Stopping at W / 2 leaves the middle pixel of an odd width alone: with W of 5, columns 0
      // and 4 swap, then 1 and 3.
      for (int32_t k = 0; k < W / 2; ++k) swapPx(px(k, y), px(W - 1 - k, y));
    }
  } else {
    // Rounding up takes in the middle row of an odd height, which still has to be reversed: with H
    // of 3, row 0 trades with row 2 and row 1 is handled by itself.
    for (int32_t i = 0; i < (H + 1) / 2; ++i) {
      // The middle row of an odd height pairs with itself: reversed once.
      const int32_t n = i == H - 1 - i ? W / 2 : W;
      // Swapping pixel k of row i with pixel W - 1 - k of the opposite row does both mirrorings in
      // one step.
      for (int32_t k = 0; k < n; ++k) swapPx(px(k, i), px(W - 1 - k, H - 1 - i));
    }
  }
  KrFree(buffer);
  return 1;
}
