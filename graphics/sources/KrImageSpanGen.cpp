// KrImageSpanGen: construction, routine choice, and the copy, bilinear and
// nearest sampling routines. Area averaging: KrImageSpanGenArea.cpp; image
// fills: KrImageSpanGenTiled.cpp.
#include "graphics/sources/KrImageSpanGen.h"

#include <algorithm>

#include "common/context/KrHeap.h"
#include "graphics/sources/KrImageSpanGen_p.h"
#include "graphics/sources/KrSpanInterpolator.h"

namespace {

// Fills a row of destination pixels with colours sampled from the source view. generate and
// generateNearest start the interpolator at the span's first pixel, then choose a routine by the
// weight tables, the transform flag and the scale, and KrDispatchFormat supplies the pixel format
// by bit depth. Each routine finds its source columns and rows, reads raw values through Fmt,
// turns them into red, green and blue, and takes alpha from pixelAlpha. The flags, scales and
// destination origin must be set before the first span, and prepare must run before generate if
// reductions are to be averaged.
inline void putColour(agg::rgba8& o, const int32_t* ch) {
  o.r = static_cast<uint8_t>(ch[0]);
  o.g = static_cast<uint8_t>(ch[1]);
  o.b = static_cast<uint8_t>(ch[2]);
}

// Alpha of a sampled pixel: the plane's byte (or the interpolated alpha)
// scaled by g, else the colour key, else g. A bilinear sample passes the
// alpha row and column of the source pixel nearest to it.
inline uint8_t pixelAlpha(const KrImageView& v, uint8_t g, const uint8_t* alphaRow, int32_t col,
                          uint32_t value, int32_t interpolated) {
  // An alpha plane takes precedence: the colour key is not tested when there is one. A zero byte
  // at the chosen pixel cuts the sample even if the interpolated alpha is above zero. With g = 128
  // and A = 200 the result is 25600 / 255 = 100.
  if (v.alphaPlane != nullptr) {
    const uint32_t a = alphaRow[col];
    if (a == 0 || g == 0) return 0;
    const uint32_t A = interpolated >= 0 ? static_cast<uint32_t>(interpolated) : a;
    return static_cast<uint8_t>(g * A / 255);
  }
  // The key is compared with the raw pixel value, before its conversion to red, green and blue. A
  // negative keyValue switches the test off.
  if (v.keyMode != 0 && v.keyValue >= 0 && value == static_cast<uint32_t>(v.keyValue)) return 0;
  return g;
}

}  // namespace

template <class I>
KrImageSpanGen<I>::KrImageSpanGen(KrImageAccessor* accessor, I* interpolator)
    : m_pAccessor(accessor), m_pInterpolator(interpolator) {}

template <class I>
KrImageSpanGen<I>::~KrImageSpanGen() {
  // m_pCurrent and m_pNext are not freed, since the two accumulator rows belong to m_pBlock.
  KrFree(m_pHorizontal);
  KrFree(m_pVertical);
  KrFree(m_pBlock);
}

template <class I>
void KrImageSpanGen<I>::ensureDestSize() {
  // A non-zero width marks both sizes as set, so a caller that presets the width must preset the
  // height too.
  if (m_nDestWidth != 0) return;
  const KrImageView* v = m_pAccessor->view;
  const double w = v->repeatWidth * m_dScaleX, h = v->repeatHeight * m_dScaleY;
  // The range is tested before the cast because converting an out-of-range double to int32_t is
  // undefined. A width of 101 at scale 1.25 gives 126.25, stored as 126; a negative, NaN or huge
  // product gives 0, which makes the scaled routines draw nothing.
  m_nDestWidth = w > 0 && w < INT32_MAX ? static_cast<int32_t>(w) : 0;
  m_nDestHeight = h > 0 && h < INT32_MAX ? static_cast<int32_t>(h) : 0;
}

template <class I>
void KrImageSpanGen<I>::prepare(int32_t, int32_t, int32_t width, int32_t height) {
  // m_bTransformed must already be set here: generate looks at the weight tables before the
  // transform flag, so a table built for a transformed drawing would send it to area averaging.
  if (m_pAccessor == nullptr || m_pAccessor->view == nullptr || m_pInterpolator == nullptr ||
      m_bTransformed) {
    return;
  }
  const int32_t W = m_pAccessor->view->repeatWidth, H = m_pAccessor->view->repeatHeight;
  if (width < 1 || height < 1) return;
  // Only a reduced axis gets a table: 400 x 300 drawn at 100 x 300 builds the horizontal one
  // alone. If that build fails, both pointers stay null and generate falls back to bilinear
  // sampling.
  if (width < W) {
    m_pHorizontal = buildAreaWeights(W, width);
    if (height < H && m_pHorizontal != nullptr) {
      m_pVertical = buildAreaWeights(H, height);
      // When both axes shrink, both tables are needed. If the second fails the first is dropped,
      // so that generate does not enter area averaging with one reduced axis lacking its weights.
      if (m_pVertical == nullptr) {
        KrFree(m_pHorizontal);
        m_pHorizontal = nullptr;
      }
    }
  } else if (height < H) {
    m_pVertical = buildAreaWeights(H, height);
  }
}

template <class I>
bool KrImageSpanGen<I>::generate(agg::rgba8* c, int x, int y, unsigned len) {
  // This comes before the choice of routine because copy and the transformed routines read their
  // coordinates from the interpolator. The default start offset of 0.5 samples at the pixel's
  // centre.
  m_pInterpolator->begin(x + m_dStartX, y + m_dStartY, len);
  if (m_pHorizontal != nullptr || m_pVertical != nullptr) return areaAverage(c, x, y, len);
  const int32_t bits = m_pAccessor->view->bitsPerPixel;
  if (m_bTransformed) {
    return KrDispatchFormat(bits,
                            [&](auto f) { return transformedBilinear<decltype(f)>(c, x, y, len); });
  }
  // The comparison is exact: a scale of 1.0001 on either axis goes to the bilinear routine.
  if (m_dScaleX == 1.0 && m_dScaleY == 1.0) {
    return KrDispatchFormat(bits, [&](auto f) { return copy<decltype(f)>(c, x, y, len); });
  }
  return KrDispatchFormat(bits, [&](auto f) { return scaledBilinear<decltype(f)>(c, x, y, len); });
}

template <class I>
bool KrImageSpanGen<I>::generateNearest(agg::rgba8* c, int x, int y, unsigned len) {
  // The weight tables are not consulted here, so nearest sampling of a reduction skips source
  // pixels instead of averaging them.
  m_pInterpolator->begin(x + m_dStartX, y + m_dStartY, len);
  const int32_t bits = m_pAccessor->view->bitsPerPixel;
  if (m_bTransformed) {
    return KrDispatchFormat(bits,
                            [&](auto f) { return transformedNearest<decltype(f)>(c, x, y, len); });
  }
  if (m_dScaleX == 1.0 && m_dScaleY == 1.0) {
    return KrDispatchFormat(bits, [&](auto f) { return copy<decltype(f)>(c, x, y, len); });
  }
  return KrDispatchFormat(bits, [&](auto f) { return scaledNearest<decltype(f)>(c, x, y, len); });
}

template <class I>
template <class Fmt>
bool KrImageSpanGen<I>::copy(agg::rgba8* c, int, int, unsigned len) {
  const KrImageView& v = *m_pAccessor->view;
  if (!Fmt::usable(v)) return false;
  const KrSourceGeometry s(v);
  int ix, iy;
  // The coordinates are read once. At scale 1 each destination pixel moves the source by exactly
  // one column, so u is simply incremented. The shift rounds down: 640 gives column 2, and -128
  // gives -1, which counts as left of the source.
  m_pInterpolator->coordinates(&ix, &iy);
  int32_t u = ix >> 8;
  const int32_t row = s.rowBase + (iy >> 8);
  if (!s.rowValid(row)) {
    KrTransparent(c, len);
    return false;
  }
  unsigned i = 0;
  // Pixels left of the source only get alpha 0. With u = -3 the first three are transparent and
  // sampling starts at the fourth.
  while (u < 0 && i < len) {
    c[i++].a = 0;
    ++u;
  }
  if (i == len) return false;
  const uint8_t* src = s.row(row);
  const uint8_t* alpha = v.alphaPlane ? s.alphaRow(row) : nullptr;
  const uint8_t g = m_nGlobalAlpha;
  int32_t ch[3];
  for (; i < len; ++i, ++u) {
    const int32_t col = m_bMirrorX ? s.lastCol - u : s.x0 + u;
    // Beyond the source rectangle (or the buffer): transparent.
    if (u >= s.W || !s.colValid(col)) {
      c[i].a = 0;
      continue;
    }
    const uint32_t value = Fmt::value(src, col);
    Fmt::rgb(v, value, ch);
    putColour(c[i], ch);
    c[i].a = pixelAlpha(v, g, alpha, col, value, -1);
  }
  return true;
}

template <class I>
template <class Fmt>
bool KrImageSpanGen<I>::scaledBilinear(agg::rgba8* c, int x, int y, unsigned len) {
  const KrImageView& v = *m_pAccessor->view;
  if (!Fmt::usable(v)) return false;
  ensureDestSize();
  // The sums are 64-bit so that origin plus size cannot overflow. On the right only the span's
  // start is tested; later pixels past the end repeat the edge column through the clamps below.
  if (y < m_nDestY || y >= static_cast<int64_t>(m_nDestY) + m_nDestHeight ||
      x >= static_cast<int64_t>(m_nDestX) + m_nDestWidth) {
    KrTransparent(c, len);
    return false;
  }
  unsigned i = 0;
  while (x < m_nDestX && i < len) {
    c[i++].a = 0;
    ++x;
  }
  if (i == len) return false;
  const KrSourceGeometry s(v);
  if (!s.overlaps()) return false;
  // The position comes from the destination origin, not from the interpolator. At scale 2 with
  // origin 10, y = 13 gives 1.5: rows 1 and 2 of the source rectangle, half of each.
  const float fvv = static_cast<float>((1.0 / m_dScaleY) * (y - m_nDestY));
  const int32_t iv = static_cast<int32_t>(fvv);
  const float fv = fvv - static_cast<float>(iv);
  const int32_t r0 = s.clampRow(std::min(s.rowBase + iv, s.lastRow), s.rowBase, s.lastRow);
  const int32_t r1 = s.clampRow(std::min(s.rowBase + iv + 1, s.lastRow), s.rowBase, s.lastRow);
  const uint8_t *row0 = s.row(r0), *row1 = s.row(r1);
  const uint8_t* a0 = v.alphaPlane ? s.alphaRow(r0) : nullptr;
  const uint8_t* a1 = v.alphaPlane ? s.alphaRow(r1) : nullptr;
  const double inv = 1.0 / m_dScaleX;
  const uint8_t g = m_nGlobalAlpha;
  const float gv = 1.0f - fv;
  for (; i < len; ++i, ++x) {
    const float u = static_cast<float>(inv * (x - m_nDestX));
    const int32_t iu = static_cast<int32_t>(u);
    const float fu = u - static_cast<float>(iu);
    int32_t c0, c1;
    // When mirrored, the second neighbour lies one column to the left, so fu still weighs towards
    // the column that the next destination pixels approach.
    if (m_bMirrorX) {
      c0 = std::max(s.lastCol - iu, s.x0);
      c1 = std::max(s.lastCol - iu - 1, s.x0);
    } else {
      c0 = std::min(s.x0 + iu, s.lastCol);
      c1 = std::min(s.x0 + iu + 1, s.lastCol);
    }
    c0 = s.clampCol(c0, s.x0, s.lastCol);
    c1 = s.clampCol(c1, s.x0, s.lastCol);
    const uint32_t v00 = Fmt::value(row0, c0), v01 = Fmt::value(row0, c1);
    const uint32_t v10 = Fmt::value(row1, c0), v11 = Fmt::value(row1, c1);
    int32_t p00[3], p01[3], p10[3], p11[3];
    Fmt::rgb(v, v00, p00);
    Fmt::rgb(v, v01, p01);
    Fmt::rgb(v, v10, p10);
    Fmt::rgb(v, v11, p11);
    const float gu = 1.0f - fu;
    int32_t ch[3];
    for (int k = 0; k < 3; ++k) {
      // Each row pair is blended by fv, then the two columns by fu. The cast truncates, so 99.75
      // becomes 99.
      ch[k] =
          static_cast<int32_t>((p11[k] * fv + p01[k] * gv) * fu + (p10[k] * fv + p00[k] * gv) * gu);
    }
    putColour(c[i], ch);
    int32_t A = -1;
    if (a0 != nullptr) {
      A = static_cast<int32_t>((a1[c1] * fv + a0[c1] * gv) * fu + (a1[c0] * fv + a0[c0] * gv) * gu);
    }
    // The alpha byte that can cut the sample is that of the source pixel
    // nearest to it, not the top-left one: just above one-to-one, sample k
    // lies a hair before pixel k, and the left and top edge of every opaque
    // shape took its transparent neighbour's alpha and vanished.
    c[i].a = pixelAlpha(v, g, fv > 0.5f ? a1 : a0, fu > 0.5f ? c1 : c0, v00, A);
  }
  return true;
}

template <class I>
template <class Fmt>
bool KrImageSpanGen<I>::transformedBilinear(agg::rgba8* c, int, int, unsigned len) {
  const KrImageView& v = *m_pAccessor->view;
  if (!Fmt::usable(v)) return false;
  const KrSourceGeometry s(v);
  if (!s.overlaps()) return false;
  const uint8_t g = m_nGlobalAlpha;
  for (unsigned i = 0; i < len; ++i, ++*m_pInterpolator) {
    int ix, iy;
    m_pInterpolator->coordinates(&ix, &iy);
    // Coordinates refer to pixel centres, so half a pixel is taken off to find the upper left
    // neighbour. 640 becomes 512: column 2, fraction 0. 100 becomes -28: column -1, fraction 228,
    // and the clamp then moves that column to the edge.
    const int32_t xs = ix - m_nHalfPixelX, ys = iy - m_nHalfPixelY;
    const int32_t cx = xs >> 8, fx = xs & 255, cy = ys >> 8, fy = ys & 255;
    int32_t c0, c1;
    if (m_bMirrorX) {
      c0 = s.clampCol(s.lastCol - cx, s.x0, s.lastCol);
      c1 = s.clampCol(s.lastCol - cx - 1, s.x0, s.lastCol);
    } else {
      c0 = s.clampCol(s.x0 + cx, s.x0, s.lastCol);
      c1 = s.clampCol(s.x0 + cx + 1, s.x0, s.lastCol);
    }
    const int32_t r0 = s.clampRow(s.rowBase + cy, s.rowBase, s.lastRow);
    const int32_t r1 = s.clampRow(s.rowBase + cy + 1, s.rowBase, s.lastRow);
    const uint8_t *row0 = s.row(r0), *row1 = s.row(r1);
    // The four weights sum to 65536. With fx = 64 and fy = 128 they are 24576, 8192, 24576 and
    // 8192. Adding 32768 before the shift by 16 rounds to nearest, and the largest sum still fits
    // in 32 bits.
    const uint32_t w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy);
    const uint32_t w10 = (256 - fx) * fy, w11 = fx * fy;
    const uint32_t v00 = Fmt::value(row0, c0);
    int32_t p00[3], p01[3], p10[3], p11[3];
    Fmt::rgb(v, v00, p00);
    Fmt::rgb(v, Fmt::value(row0, c1), p01);
    Fmt::rgb(v, Fmt::value(row1, c0), p10);
    Fmt::rgb(v, Fmt::value(row1, c1), p11);
    int32_t ch[3];
    for (int k = 0; k < 3; ++k) {
      ch[k] = static_cast<int32_t>(
          (w00 * p00[k] + w01 * p01[k] + w10 * p10[k] + w11 * p11[k] + 32768u) >> 16);
    }
    putColour(c[i], ch);
    int32_t A = -1;
    const uint8_t* nearest = nullptr;
    if (v.alphaPlane != nullptr) {
      const uint8_t* a0 = s.alphaRow(r0);
      const uint8_t* a1 = s.alphaRow(r1);
      A = static_cast<int32_t>(
          ((w00 * a0[c0] + w01 * a0[c1] + w10 * a1[c0] + w11 * a1[c1] + 32768u) >> 16) & 255);
      // A fraction of exactly 128 is a tie and keeps the upper row; the column choice below
      // likewise keeps c0.
      nearest = fy > 128 ? a1 : a0;
    }
    c[i].a = pixelAlpha(v, g, nearest, fx > 128 ? c1 : c0, v00, A);
  }
  return true;
}

template <class I>
template <class Fmt>
bool KrImageSpanGen<I>::scaledNearest(agg::rgba8* c, int x, int, unsigned len) {
  const KrImageView& v = *m_pAccessor->view;
  if (!Fmt::usable(v)) return false;
  ensureDestSize();
  const int32_t D = m_nDestWidth;
  // Also protects the division for step from a zero width.
  if (D < 1) return false;
  const KrSourceGeometry s(v);
  const double step = static_cast<double>(s.W) / D;
  int64_t k = static_cast<int64_t>(x) - m_nDestX;
  double pos = static_cast<double>(k) * step;
  auto columnAt = [&](double p) {
    // Clamped before the cast, which is undefined outside the int32_t range. The column is
    // returned in 64 bits so that adding the offset cannot overflow.
    const double t = p < -2147483648.0 ? -2147483648.0 : (p > 2147483647.0 ? 2147483647.0 : p);
    const int32_t off = static_cast<int32_t>(t);
    return m_bMirrorX ? static_cast<int64_t>(s.lastCol) - off : static_cast<int64_t>(s.x0) + off;
  };
  int64_t col = columnAt(pos);
  int ix, iy;
  // Only the row is taken from the interpolator; columns follow from k and step.
  m_pInterpolator->coordinates(&ix, &iy);
  const int32_t row = s.rowBase + (iy >> 8);
  if (!s.rowValid(row)) {
    KrTransparent(c, len);
    return false;
  }
  unsigned i = 0;
  while (col < 0 && i < len) {
    c[i++].a = 0;
    ++col;
  }
  if (i == len) return false;
  const uint8_t* src = s.row(row);
  const uint8_t* alpha = v.alphaPlane ? s.alphaRow(row) : nullptr;
  const uint8_t g = m_nGlobalAlpha;
  // At most D pixels are sampled. With D = 40 and 100 pixels left, 40 are sampled and the other 60
  // are copied from 40 places back.
  const unsigned sampled = len - i > static_cast<unsigned>(D) ? i + static_cast<unsigned>(D) : len;
  const unsigned first = i;
  int32_t ch[3];
  for (; i < sampled; ++i) {
    if (col > s.colMax || col < 0) {
      c[i].a = 0;
    } else {
      const int32_t cc = static_cast<int32_t>(col);
      const uint32_t value = Fmt::value(src, cc);
      Fmt::rgb(v, value, ch);
      putColour(c[i], ch);
      c[i].a = pixelAlpha(v, g, alpha, cc, value, -1);
    }
    pos += step;
    ++k;
    // Restarts at the first column after D pixels. The test on pos also catches accumulated
    // rounding that reaches W early. With W = 100 and D = 40 the step is 2.5, and k = 40 starts
    // again at 0.
    if (static_cast<int64_t>(pos) >= s.W || k >= D) {
      pos = 0;
      k = 0;
      col = m_bMirrorX ? s.lastCol : s.x0;
    } else {
      col = columnAt(pos);
    }
  }
  // A span longer than the destination width repeats its first D colours.
  for (; i < len; ++i) c[i] = c[i - static_cast<unsigned>(D)];
  (void)first;
  return true;
}

template <class I>
template <class Fmt>
bool KrImageSpanGen<I>::transformedNearest(agg::rgba8* c, int, int, unsigned len) {
  const KrImageView& v = *m_pAccessor->view;
  if (!Fmt::usable(v)) return false;
  const KrSourceGeometry s(v);
  const uint8_t g = m_nGlobalAlpha;
  int32_t ch[3];
  for (unsigned i = 0; i < len; ++i, ++*m_pInterpolator) {
    int ix, iy;
    m_pInterpolator->coordinates(&ix, &iy);
    // No half pixel is subtracted, since the shift alone gives the pixel that contains the point:
    // 640 is column 2. The 64-bit sums keep far-off coordinates from wrapping into range before
    // the test below.
    const int64_t col = m_bMirrorX ? static_cast<int64_t>(s.lastCol) - (ix >> 8)
                                   : static_cast<int64_t>(s.x0) + (ix >> 8);
    const int64_t row = static_cast<int64_t>(s.rowBase) + (iy >> 8);
    if (col < 0 || col > s.colMax || row < s.rowMin || row > s.rowMax) {
      c[i].a = 0;
      // The loop header still advances the interpolator, so later pixels stay in step.
      continue;
    }
    const uint8_t* src = s.row(static_cast<int32_t>(row));
    const uint32_t value = Fmt::value(src, static_cast<int32_t>(col));
    Fmt::rgb(v, value, ch);
    putColour(c[i], ch);
    c[i].a = pixelAlpha(v, g, v.alphaPlane ? s.alphaRow(static_cast<int32_t>(row)) : nullptr,
                        static_cast<int32_t>(col), value, -1);
  }
  return true;
}

// The member templates are defined in a source file, so each interpolator type needs an explicit
// instantiation here to link.
template class KrImageSpanGen<KrLinearInterpolator>;
template class KrImageSpanGen<KrPerspectiveInterpolator>;
