/*
 * Creates bitmaps, moves ARGB colours in and out of them, and crops, scales or turns them; every
 * pixel allocation here is capped by maxBytes. Colour writes end in setPixel, which drops points
 * outside the bitmap and has writeValue build the stored form, while plain crops and nearest-pixel
 * copies move raw bytes instead. The resampling centres on transform, which walks the target and
 * maps each pixel back to the source; scaleTo only builds a matrix for it, and filtered masks
 * first try the box averaging of downscaleMask. A resampling call can answer the source bitmap
 * itself, so a caller has to compare pointers before deleting either one.
 */
#include "pdf/render/PdfBitmap.h"

#include <cmath>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "pdf/base/PdfFoundation.h"

using krskia::SkiaBitmap;
using krskia::SkiaConfig;
using krskia::SkiaMatrix;

namespace {

// The 4 x 4 ordered (Bayer) matrix with values 0..7, by row (y & 3) and
// column (x & 3).
constexpr uint8_t kDither[4][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}};

// Goes row by row, copying only the bytes that hold pixels, so the two bitmaps need not share the
// same row spacing.
bool CopyPixels(const SkiaBitmap& from, SkiaBitmap* to) {
  if (from.isEmpty()) return false;
  if (!to->allocPixels(from.config(), from.width(), from.height(), PdfBitmap::maxBytes())) {
    return false;
  }
  const size_t n = size_t(from.width()) * size_t(SkiaBitmap::bytesPerPixel(from.config()));
  for (int32_t y = 0; y < from.height(); ++y) std::memcpy(to->row(y), from.row(y), n);
  return true;
}

}  // namespace

// An empty source leaves this bitmap empty without an error; only a copy that fails sets one.
PdfBitmap::PdfBitmap(const SkiaBitmap& source) {
  if (!source.isEmpty() && !CopyPixels(source, &m_bitmap)) PdfSetError(-1);
}

// 256 MB, or a quarter of the engine heap's limit when one is set and that is less: a 64 MB heap
// allows 16 MB per bitmap.
uint64_t PdfBitmap::maxBytes() {
  uint64_t cap = uint64_t(256) << 20;
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_pHeap != nullptr && ctx->m_pHeap->limit > 0) {
    const uint64_t quarter = uint64_t(ctx->m_pHeap->limit) / 4;
    if (quarter < cap) cap = quarter;
  }
  return cap;
}

// The caller owns the result. Null always comes with the error set.
PdfBitmap* PdfBitmap::create(int32_t width, int32_t height, SkiaConfig config) {
  PdfBitmap* b = new PdfBitmap();
  if (b == nullptr || !b->m_bitmap.allocPixels(config, width, height, maxBytes())) {
    delete b;
    PdfSetError(-1);
    return nullptr;
  }
  return b;
}

PdfBitmap* PdfBitmap::createFromColors(const uint32_t* colors, int32_t width, int32_t height,
                                       SkiaConfig config) {
  if (colors == nullptr) return nullptr;
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  PdfBitmap* b = create(width, height, config);
  // Colours are packed without gaps, so the width is also the stride.
  if (b != nullptr) b->writePixels(colors, 0, width, 0, 0, width, height);
  return b;
}

uint32_t PdfBitmap::getPixel(int32_t x, int32_t y) const {
  if (m_bitmap.config() == SkiaConfig::a8) return 0;
  return m_bitmap.getColor(x, y);
}

bool PdfBitmap::readPixels(uint32_t* dst, int32_t offset, int32_t stride, int32_t x, int32_t y,
                           int32_t count, int32_t rows) const {
  if (dst == nullptr || m_bitmap.isEmpty() || m_bitmap.config() == SkiaConfig::a8) return false;
  // The whole rectangle must lie inside the bitmap, otherwise nothing is read. The sums are 64-bit
  // so that a large x plus count cannot wrap round and pass.
  if (x < 0 || y < 0 || count < 0 || rows < 0 || int64_t(x) + count > m_bitmap.width() ||
      int64_t(y) + rows > m_bitmap.height()) {
    return false;
  }
  for (int32_t i = 0; i < rows; ++i) {
    uint32_t* out = dst + int64_t(offset) + int64_t(i) * stride;
    for (int32_t k = 0; k < count; ++k) out[k] = m_bitmap.getColor(x + k, y + i);
  }
  return true;
}

uint32_t PdfBitmap::writeValue(int32_t x, int32_t y, uint32_t argb) const {
  if (m_bitmap.config() == SkiaConfig::rgb565) {
    const uint32_t d = kDither[y & 3][x & 3];
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // Subtracting r >> 5 first keeps the sum within a byte: 255 - 7 + 7 is 255, which gives 31 and
    // never spills into the next field. A value between two levels is spread by position: 4
    // becomes 1 where d is 4 or more, half of the matrix, and 0 elsewhere.
    const uint32_t r5 = (r - (r >> 5) + d) >> 3;
    // Green has six bits and so steps of 4, hence half the dither value (0..3): 255 - 3 + 3 still
    // gives 63.
    const uint32_t g6 = (g - (g >> 6) + (d >> 1)) >> 2;
    const uint32_t b5 = (b - (b >> 5) + d) >> 3;
    return (r5 << 11) | (g6 << 5) | b5;
  }
  return krskia::SkiaPremultiply(argb);
}

void PdfBitmap::setPixel(int32_t x, int32_t y, uint32_t argb) {
  if (m_bitmap.isEmpty() || x < 0 || y < 0 || x >= m_bitmap.width() || y >= m_bitmap.height()) {
    return;
  }
  if (m_bitmap.config() == SkiaConfig::rgb565) {
    reinterpret_cast<uint16_t*>(m_bitmap.row(y))[x] = static_cast<uint16_t>(writeValue(x, y, argb));
  } else if (m_bitmap.config() == SkiaConfig::argb8888) {
    reinterpret_cast<uint32_t*>(m_bitmap.row(y))[x] = writeValue(x, y, argb);
  }
}

int32_t PdfBitmap::writePixels(const uint32_t* src, int32_t offset, int32_t stride, int32_t x,
                               int32_t y, int32_t width, int32_t height) {
  const SkiaConfig c = m_bitmap.config();
  if (src == nullptr || m_bitmap.isEmpty() ||
      (c != SkiaConfig::rgb565 && c != SkiaConfig::argb8888)) {
    return 0;
  }
  // Clipping is left to setPixel, so a rectangle partly or wholly outside still answers 1.
  for (int32_t i = 0; i < height; ++i) {
    const uint32_t* in = src + int64_t(offset) + int64_t(i) * stride;
    for (int32_t k = 0; k < width; ++k) setPixel(x + k, y + i, in[k]);
  }
  return 1;
}

// Answers this bitmap, a new one the caller owns, or null. The matrix offset never shifts pixels
// inside the result, because the target always starts at the corner of the mapped box.
PdfBitmap* PdfBitmap::transform(int32_t x, int32_t y, int32_t w, int32_t h, const SkiaMatrix* m,
                                bool filter) {
  if (m_bitmap.isEmpty() || x < 0 || y < 0 || w <= 0 || h <= 0) return nullptr;
  if (int64_t(x) + w > m_bitmap.width() || int64_t(y) + h > m_bitmap.height()) return nullptr;
  const bool whole = x == 0 && y == 0 && w == m_bitmap.width() && h == m_bitmap.height();
  const bool moves = m == nullptr || (m->a == 1 && m->b == 0 && m->c == 0 && m->d == 1);
  if (whole && moves) return this;
  const SkiaConfig config = m_bitmap.config();
  const int32_t bpp = SkiaBitmap::bytesPerPixel(config);
  if (moves) {
    PdfBitmap* part = create(w, h, config);
    if (part == nullptr) return nullptr;
    for (int32_t r = 0; r < h; ++r) {
      std::memcpy(part->m_bitmap.row(r), m_bitmap.row(y + r) + int64_t(x) * bpp, size_t(w) * bpp);
    }
    return part;
  }
  // The mapped area's box gives the new size; each target pixel samples the
  // source through the inverse of the matrix.
  double xs[4], ys[4];
  m->map(0, 0, &xs[0], &ys[0]);
  m->map(w, 0, &xs[1], &ys[1]);
  m->map(0, h, &xs[2], &ys[2]);
  m->map(w, h, &xs[3], &ys[3]);
  double l = xs[0], t = ys[0], r = xs[0], b = ys[0];
  for (int k = 1; k < 4; ++k) {
    l = std::fmin(l, xs[k]), r = std::fmax(r, xs[k]);
    t = std::fmin(t, ys[k]), b = std::fmax(b, ys[k]);
  }
  // A 10 x 20 area under a quarter turn maps to a box 20 wide and 10 high, which becomes the
  // target size.
  const double tw = std::round(r - l), th = std::round(b - t);
  const double det = m->a * m->d - m->b * m->c;
  if (tw < 1 || th < 1 || tw > 0x7FFFFFFF || th > 0x7FFFFFFF || det == 0) return nullptr;
  if (filter && config == SkiaConfig::a8) {
    PdfBitmap* reduced = create(int32_t(tw), int32_t(th), config);
    // The null matrix makes this call a plain crop, or this bitmap when the area is all of it;
    // hence the comparison before the delete.
    PdfBitmap* area = reduced != nullptr ? transform(x, y, w, h, nullptr, false) : nullptr;
    const bool ok = area != nullptr && area->downscaleMaskSliced(reduced) == 1;
    if (area != this) delete area;
    if (ok) return reduced;
    // The averaging refuses targets that are not smaller both ways; the nearest-pixel loop below
    // then does the work.
    delete reduced;
  }
  PdfBitmap* out = create(int32_t(tw), int32_t(th), config);
  if (out == nullptr) return nullptr;
  const double ia = m->d / det, ib = -m->b / det, ic = -m->c / det, id = m->a / det;
  // Filtered: each target pixel blends the four source pixels around the
  // point it maps back to (the area's edge pixels repeat outwards); masks
  // and unfiltered draws take the nearest pixel.
  const bool blend = filter && config != SkiaConfig::a8;
  // A turn or skew leaves slanted edges: their pixels take the share of
  // the pixel the area covers (4 x 4 samples) over the cleared target.
  const bool slanted = (m->b != 0 || m->c != 0) && config != SkiaConfig::a8;
  auto inside = [&](double qx, double qy) {
    const double ux = ia * qx + ic * qy, uy = ib * qx + id * qy;
    return ux >= 0 && uy >= 0 && ux < w && uy < h;
  };
  for (int32_t ty = 0; ty < out->height(); ++ty) {
    for (int32_t tx = 0; tx < out->width(); ++tx) {
      // Target pixel centre back into the area.
      const double px = tx + 0.5 + l - m->e, py = ty + 0.5 + t - m->f;
      // At half size ia is 2, so the centre of target column 0 (0.5) lands on 1.0, the border
      // between source columns 0 and 1. Nearest picks column 1; blending passes 1.0 - 0.5 and
      // mixes both equally.
      const double sx = ia * px + ic * py, sy = ib * px + id * py;
      if (slanted) {
        int32_t covered = 0;
        // The samples lie 1/8, 3/8, 5/8 and 7/8 of the way across and down the target pixel.
        for (int k = 0; k < 16; ++k)
          covered += inside(px - 0.5 + (k % 4 + 0.5) / 4, py - 0.5 + (k / 4 + 0.5) / 4) ? 1 : 0;
        if (covered == 0) continue;
        // A partly covered pixel can have its centre outside the area. The clamp brings it back,
        // and the upper bound just below w still truncates to the last column, w - 1.
        const double usx = std::fmin(std::fmax(sx, 0.0), w - 1e-9);
        const double usy = std::fmin(std::fmax(sy, 0.0), h - 1e-9);
        uint32_t c = blend ? sampleBetween(x, y, w, h, usx - 0.5, usy - 0.5)
                           : m_bitmap.getColor(x + int32_t(usx), y + int32_t(usy));
        if (covered < 16) {
          // Opaque targets darken towards their cleared black; others lose alpha.
          const uint32_t part = config == SkiaConfig::rgb565 ? 0x00FFFFFFu : 0xFF000000u;
          // Channels outside the mask keep their value. With alpha, scaling that byte is enough,
          // since setPixel premultiplies the colour by it afterwards.
          uint32_t scaled = c & ~part;
          for (int shift = 0; shift < 32; shift += 8) {
            if (((part >> shift) & 0xFF) == 0) continue;
            // Adding 8 rounds to nearest: 255 with 8 of 16 samples covered gives 2048 / 16 = 128.
            scaled |= ((((c >> shift) & 0xFF) * uint32_t(covered) + 8) / 16) << shift;
          }
          c = scaled;
        }
        out->setPixel(tx, ty, c);
        continue;
      }
      // A turned or skewed mask does not fill its box; pixels that map outside the area stay as
      // allocated.
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      if (blend) {
        out->setPixel(tx, ty, sampleBetween(x, y, w, h, sx - 0.5, sy - 0.5));
        continue;
      }
      const int32_t ix = x + int32_t(sx), iy = y + int32_t(sy);
      const uint8_t* from = m_bitmap.row(iy) + int64_t(ix) * bpp;
      // The raw copy also serves masks, which setPixel does not write, and avoids dithering or
      // premultiplying a second time.
      std::memcpy(out->m_bitmap.row(ty) + int64_t(tx) * bpp, from, size_t(bpp));
    }
  }
  return out;
}

uint32_t PdfBitmap::sampleBetween(int32_t x, int32_t y, int32_t w, int32_t h, double sx,
                                  double sy) const {
  // Coordinates count from pixel centres, which is why callers subtract 0.5. At sx = -0.5 the
  // neighbours are columns -1 and 0, both clamped to 0, so the edge pixel blends with itself.
  const double fx = std::floor(sx), fy = std::floor(sy);
  const double wx = sx - fx, wy = sy - fy;
  auto clampTo = [](double v, int32_t n) { return int32_t(v < 0 ? 0 : v > n - 1 ? n - 1 : v); };
  const int32_t x0 = clampTo(fx, w), x1 = clampTo(fx + 1, w);
  const int32_t y0 = clampTo(fy, h), y1 = clampTo(fy + 1, h);
  const uint32_t c[4] = {m_bitmap.getColor(x + x0, y + y0), m_bitmap.getColor(x + x1, y + y0),
                         m_bitmap.getColor(x + x0, y + y1), m_bitmap.getColor(x + x1, y + y1)};
  const double k[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
  uint32_t argb = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    double v = 0;
    for (int i = 0; i < 4; ++i) v += k[i] * double((c[i] >> shift) & 0xFF);
    argb |= uint32_t(std::lround(v < 0 ? 0 : v > 255 ? 255 : v)) << shift;
  }
  return argb;
}

// At an unchanged size the matrix is the identity and transform answers this bitmap, not a copy.
PdfBitmap* PdfBitmap::scaleTo(int32_t width, int32_t height, bool filter) {
  if (m_bitmap.isEmpty() || width <= 0 || height <= 0) return nullptr;
  const SkiaMatrix m =
      SkiaMatrix::scale(double(width) / m_bitmap.width(), double(height) / m_bitmap.height());
  return transform(0, 0, m_bitmap.width(), m_bitmap.height(), &m, filter);
}

// Each target pixel is the mean of a block of source pixels. Rows from firstRow on are written at
// their own position in the target, at most rowCount of them. A buffer passed in must hold source
// width times bandRows bytes.
int32_t PdfBitmap::downscaleMask(PdfBitmap* target, int32_t firstRow, int32_t rowCount,
                                 uint8_t* buffer, bool invert) const {
  if (target == nullptr || m_bitmap.config() != SkiaConfig::a8 ||
      target->m_bitmap.config() != SkiaConfig::a8 || m_bitmap.isEmpty() ||
      target->m_bitmap.isEmpty()) {
    return 0;
  }
  const int32_t sw = m_bitmap.width(), sh = m_bitmap.height();
  const int32_t dw = target->width(), dh = target->height();
  // Quotient and remainder share the source out without gaps: 10 rows onto 4 give qy 2 and ry 2,
  // so the blocks take 2, 3, 2 and 3 rows.
  const int32_t qy = sh / dh, ry = sh % dh, qx = sw / dw, rx = sw % dw;
  const int32_t bandRows = qy + 1 < sh ? qy + 1 : sh;
  uint8_t* own = nullptr;
  if (buffer == nullptr) {
    own = static_cast<uint8_t*>(PdfMem::allocArray(int64_t(sw), bandRows));
    if (own == nullptr) {
      PdfSetError(-1);
      return 0;
    }
    buffer = own;
  }
  int32_t sy = 0, ey = 0, written = 0;
  for (int32_t ty = 0; ty < dh && written < rowCount; ++ty) {
    ey += ry;
    int32_t rows = qy;
    if (ey >= dh) {
      ++rows;
      ey -= dh;
    }
    if (sy + rows > sh) rows = sh - sy;
    // Rows before firstRow still advance sy and ey, so a later band reads the same source rows as
    // it would in one full pass.
    if (ty >= firstRow) {
      for (int32_t r = 0; r < rows; ++r)
        std::memcpy(buffer + size_t(r) * sw, m_bitmap.row(sy + r), size_t(sw));
      uint8_t* out = target->m_bitmap.row(ty);
      int32_t sx = 0, ex = 0;
      for (int32_t tx = 0; tx < dw; ++tx) {
        ex += rx;
        int32_t cols = qx;
        if (ex >= dw) {
          ++cols;
          ex -= dw;
        }
        if (sx + cols > sw) cols = sw - sx;
        float sum = 0;
        for (int32_t r = 0; r < rows; ++r)
          for (int32_t c = 0; c < cols; ++c) sum += buffer[size_t(r) * sw + size_t(sx + c)];
        const float area = float(cols) * float(rows > 1 ? rows : 1);
        // Rounds down, so a block of 255, 255, 0, 0 gives 127. A block with no columns counts as 0
        // before any inversion.
        const int32_t v = area > 0 ? static_cast<int32_t>(std::floor(sum / area)) : 0;
        out[tx] = static_cast<uint8_t>(invert ? 255 - v : v);
        sx += cols;
      }
      ++written;
    }
    sy += rows;
  }
  // Null when the caller lent the buffer, which therefore stays the caller's.
  PdfMem::free(own);
  return 1;
}

int32_t PdfBitmap::downscaleMaskSliced(PdfBitmap* target) const {
  if (target == nullptr || target->height() <= 1) return 0;
  // Requiring both sides to shrink gives every target pixel a block of at least one source pixel.
  if (width() <= target->width() || height() <= target->height()) return 0;
  return downscaleMask(target, 0, target->height(), nullptr, false);
}
