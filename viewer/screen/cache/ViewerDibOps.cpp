/*
 * Copies, stretches, turns and fills 16-bit images directly in their pixel blocks. Each drawing
 * operation first passes its images through pixelsOf, which yields a plain view of bits, width and
 * height or refuses the image; after that the code clips in 64-bit arithmetic and writes rows.
 * Rows carry no padding, which is what lets a quarter turn reuse the same block with width and
 * height exchanged.
 */
#include "viewer/screen/cache/ViewerDibOps.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"

namespace {

// A 16-bit image's pixel rows: rows are exactly 2 x width bytes, top row first.
struct Pixels16 {
  uint16_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;

  // The offset is formed in 64 bits, so that y times width cannot wrap for a large image.
  uint16_t* row(int32_t y) const { return bits + static_cast<int64_t>(y) * width; }
};

bool pixelsOf(const KrDib* image, Pixels16* out) {
  if (image == nullptr || image->dib() == nullptr || image->bitCount() != 16) return false;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  if (w < 1 || h < 1 || image->bits() == nullptr) return false;
  // Refuses an image whose header promises more pixels than its block holds; the row loops rely on
  // this and do no further bounds checks on the block.
  if (static_cast<int64_t>(image->imageSize()) < static_cast<int64_t>(w) * h * 2) return false;
  out->bits = reinterpret_cast<uint16_t*>(image->bits());
  out->width = w;
  out->height = h;
  return true;
}

}  // namespace

int32_t ViewerDibByteSize(const KrDib* image) { return image != nullptr ? image->dibSize() : 0; }

bool ViewerDibDrawTo(KrDib* target, int32_t x, int32_t y, const KrDib* source, const KrRect& src) {
  Pixels16 t, s;
  if (!pixelsOf(target, &t) || !pixelsOf(source, &s)) return false;
  int64_t sl = src.left, st = src.top, sr = src.right, sb = src.bottom;
  int64_t dx = x, dy = y;
  // Cut to the source, then to the target, moving the other side along.
  if (sl < 0) {
    // sl is negative, so this moves the landing point right: src.left -3 with x 2 puts source
    // column 0 at target column 5.
    dx -= sl;
    sl = 0;
  }
  if (st < 0) {
    dy -= st;
    st = 0;
  }
  sr = std::min<int64_t>(sr, s.width);
  sb = std::min<int64_t>(sb, s.height);
  if (dx < 0) {
    // dx is negative, so the source start moves right: x -4 with sl 0 begins at source column 4
    // and target column 0.
    sl -= dx;
    dx = 0;
  }
  if (dy < 0) {
    st -= dy;
    dy = 0;
  }
  // No more columns than the target has left: width 100, dx 90 and sl 5 end the source at column
  // 15. A dx beyond the target makes sr fall below sl, which the next test rejects.
  sr = std::min<int64_t>(sr, sl + (t.width - dx));
  sb = std::min<int64_t>(sb, st + (t.height - dy));
  if (sl >= sr || st >= sb) return false;
  const size_t bytes = static_cast<size_t>(sr - sl) * 2;
  for (int64_t row = st; row < sb; ++row) {
    uint16_t* d = t.row(static_cast<int32_t>(dy + row - st)) + dx;
    const uint16_t* p = s.row(static_cast<int32_t>(row)) + sl;
    // The two spans may overlap when target and source are the same image, which memcpy would not
    // allow.
    std::memmove(d, p, bytes);
  }
  return true;
}

bool ViewerDibDrawScaled(KrDib* target, const KrRect& dst, const KrDib* source, const KrRect& src,
                         const KrRect* clip) {
  Pixels16 t, s;
  if (!pixelsOf(target, &t) || !pixelsOf(source, &s)) return false;
  const int64_t dw = static_cast<int64_t>(dst.right) - dst.left;
  const int64_t dh = static_cast<int64_t>(dst.bottom) - dst.top;
  const int64_t sw = static_cast<int64_t>(src.right) - src.left;
  const int64_t sh = static_cast<int64_t>(src.bottom) - src.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  // Only the destination loop is cut. Source positions are still computed from the full dst and
  // src, so a clipped draw picks the same pixels as an unclipped one.
  int64_t x0 = std::max<int64_t>(dst.left, 0), x1 = std::min<int64_t>(dst.right, t.width);
  int64_t y0 = std::max<int64_t>(dst.top, 0), y1 = std::min<int64_t>(dst.bottom, t.height);
  if (clip != nullptr) {
    x0 = std::max<int64_t>(x0, clip->left);
    x1 = std::min<int64_t>(x1, clip->right);
    y0 = std::max<int64_t>(y0, clip->top);
    y1 = std::min<int64_t>(y1, clip->bottom);
  }
  if (x0 >= x1 || y0 >= y1) return false;
  bool drew = false;
  for (int64_t y = y0; y < y1; ++y) {
    // Nearest source pixel of the destination pixel's centre.
    const int64_t sy = src.top + ((2 * (y - dst.top) + 1) * sh) / (2 * dh);
    // A sample outside the source leaves its target pixels untouched, so src may reach past the
    // image.
    if (sy < 0 || sy >= s.height) continue;
    uint16_t* d = t.row(static_cast<int32_t>(y));
    const uint16_t* p = s.row(static_cast<int32_t>(sy));
    for (int64_t x = x0; x < x1; ++x) {
      // With 4 source columns on 2 target columns, offsets 0 and 1 read columns 1 and 3; on 8
      // target columns each source column is read twice.
      const int64_t sx = src.left + ((2 * (x - dst.left) + 1) * sw) / (2 * dw);
      if (sx < 0 || sx >= s.width) continue;
      d[x] = p[sx];
      drew = true;
    }
  }
  return drew;
}

bool ViewerDibRotate(KrDib* image, int32_t degrees, KrDib* scratch) {
  Pixels16 px;
  // A mask would no longer match the turned pixels.
  if (!pixelsOf(image, &px) || image->maskDib() != nullptr) return false;
  int32_t turn = degrees % 360;
  if (turn < 0) turn += 360;
  if (turn % 90 != 0) return false;
  if (turn == 0) return true;
  const int32_t w = px.width, h = px.height;
  const size_t bytes = static_cast<size_t>(w) * h * 2;
  // The copy of the pixels lives in the scratch image when it is big enough,
  // so that turning many tiles needs no memory of its own.
  uint16_t* copy = nullptr;
  bool ownCopy = false;
  // The image cannot serve as its own scratch: the loops below would overwrite pixels they have
  // yet to read.
  if (scratch != nullptr && scratch != image && scratch->bits() != nullptr &&
      static_cast<size_t>(scratch->imageSize()) >= bytes) {
    copy = reinterpret_cast<uint16_t*>(scratch->bits());
  } else {
    copy = static_cast<uint16_t*>(KrMalloc(static_cast<int32_t>(bytes)));
    if (copy == nullptr) return false;
    ownCopy = true;
  }
  std::memcpy(copy, px.bits, bytes);
  uint16_t* out = px.bits;
  if (turn == 180) {
    for (int32_t y = 0; y < h; ++y) {
      const uint16_t* s = copy + static_cast<int64_t>(y) * w;
      uint16_t* d = out + static_cast<int64_t>(h - 1 - y) * w;
      for (int32_t x = 0; x < w; ++x) d[w - 1 - x] = s[x];
    }
  } else {
    // The turned image is h wide and w high.
    for (int32_t y = 0; y < h; ++y) {
      const uint16_t* s = copy + static_cast<int64_t>(y) * w;
      for (int32_t x = 0; x < w; ++x) {
        // For a 3 x 2 image turned by 90, pixel (0, 0) goes to (1, 0), index 1, and pixel (2, 1)
        // goes to (0, 2), index 4, in rows now 2 pixels wide. By 270, pixel (0, 0) goes to (0, 2).
        const int32_t nx = turn == 90 ? h - 1 - y : y;
        const int32_t ny = turn == 90 ? x : w - 1 - x;
        out[static_cast<int64_t>(ny) * h + nx] = s[x];
      }
    }
    // The header must follow the pixels, since row width is taken from it; a half turn keeps both
    // sizes and skips this.
    KrBitmapInfoHeader* header = image->dib();
    header->biWidth = h;
    header->biHeight = w;
  }
  if (ownCopy) KrFree(copy);
  return true;
}

bool ViewerDibFillRect(KrDib* image, const KrRect& rect, uint32_t color) {
  Pixels16 px;
  if (!pixelsOf(image, &px)) return false;
  const int32_t x0 = std::max(rect.left, 0), x1 = std::min(rect.right, px.width);
  const int32_t y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, px.height);
  if (x0 >= x1 || y0 >= y1) return false;
  const uint16_t value = ColorRefToRgb565(color);
  for (int32_t y = y0; y < y1; ++y) std::fill(px.row(y) + x0, px.row(y) + x1, value);
  return true;
}
