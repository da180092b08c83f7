// KrImageSpanGen: the image-fill forms. The tiled family repeats the
// picture, scaled to tiles of trunc(repeat size x scale), across the
// rectangle (destination x, y, width, height) from the tile offsets, with
// mirroring and every-other-tile flips; the repeat family (draft quality)
// repeats the source from its origin without the rectangle's tile
// arithmetic, and its transformed form draws the picture once.
#include <cmath>

#include "graphics/sources/KrImageSpanGen.h"
#include "graphics/sources/KrImageSpanGen_p.h"
#include "graphics/sources/KrSpanInterpolator.h"

namespace {

// Rounds towards minus infinity, where plain division truncates towards zero, so that pixels left
// of or above the tile origin fall in tile -1. For -3 and 10 the quotient is 0 with a remainder,
// the signs differ, and the result is -1; tiled() then gets the tile position -3 + 10 = 7.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The negated comparison also sends NaN to 0, and the callers refuse a tile size of 0 instead of
// dividing by it.
int32_t truncSize(double v) {
  if (!(v >= 1.0)) return 0;
  return v >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(v);
}

// Reads one source pixel without blending. An alpha plane takes precedence over the colour key:
// with a global alpha of 128 and a plane byte of 128 the result is 16384 / 255 = 64.
template <class Fmt>
inline void sample(const KrSourceGeometry& s, uint8_t g, int32_t sx, int32_t row, agg::rgba8& o) {
  const KrImageView& v = *s.v;
  if (!s.rowValid(row) || !s.colValid(sx)) {
    o.a = 0;
    return;
  }
  const uint32_t value = Fmt::value(s.row(row), sx);
  int32_t ch[3];
  Fmt::rgb(v, value, ch);
  o.r = static_cast<uint8_t>(ch[0]);
  o.g = static_cast<uint8_t>(ch[1]);
  o.b = static_cast<uint8_t>(ch[2]);
  if (v.alphaPlane != nullptr) {
    const uint32_t a = s.alphaRow(row)[sx];
    o.a = (a == 0 || g == 0) ? 0 : static_cast<uint8_t>(g * a / 255);
  } else if (v.keyMode != 0 && v.keyValue >= 0 && value == static_cast<uint32_t>(v.keyValue)) {
    o.a = 0;
  } else {
    o.a = g;
  }
}

}  // namespace

template <class I>
bool KrImageSpanGen<I>::generateTiled(agg::rgba8* c, int x, int y, unsigned len) {
  m_pInterpolator->begin(x + m_dStartX, y + m_dStartY, len);
  return KrDispatchFormat(m_pAccessor->view->bitsPerPixel,
                          [&](auto f) { return tiled<decltype(f)>(c, x, y, len); });
}

template <class I>
bool KrImageSpanGen<I>::generateRepeated(agg::rgba8* c, int x, int y, unsigned len) {
  m_pInterpolator->begin(x + m_dStartX, y + m_dStartY, len);
  return KrDispatchFormat(m_pAccessor->view->bitsPerPixel,
                          [&](auto f) { return repeated<decltype(f)>(c, x, y, len); });
}

// Works backwards from destination to source: rectangle test, mirroring, tile index, position in
// the tile, then the nearest source pixel. A tile that truncates to nothing returns false with the
// colours untouched.
template <class I>
template <class Fmt>
bool KrImageSpanGen<I>::tiled(agg::rgba8* c, int x, int y, unsigned len) {
  const KrImageView& v = *m_pAccessor->view;
  if (!Fmt::usable(v)) return false;
  const int32_t tw = truncSize(v.repeatWidth * m_dScaleX);
  const int32_t th = truncSize(v.repeatHeight * m_dScaleY);
  if (tw < 1 || th < 1) return false;
  const KrSourceGeometry s(v);
  const int64_t ox = m_nDestX, oy = m_nDestY;
  const int64_t right = ox + m_nDestWidth, bottom = oy + m_nDestHeight;
  unsigned i = 0;
  if (!m_bTransformed) {
    // Without a transform the span lies on one row, so a miss is settled here for all pixels at
    // once. They are still made transparent, although the result is false.
    if (y < oy || y >= bottom || x >= right) {
      KrTransparent(c, len);
      return false;
    }
    while (x + static_cast<int64_t>(i) < ox && i < len) c[i++].a = 0;
    if (i == len) return false;
  }
  const double pw = v.width, ph = v.height;
  const uint8_t g = m_nGlobalAlpha;
  for (; i < len; ++i) {
    int64_t px, py;
    if (m_bTransformed) {
      int ix, iy;
      m_pInterpolator->coordinates(&ix, &iy);
      ++*m_pInterpolator;
      px = ix >> 8;
      py = iy >> 8;
    } else {
      px = x + static_cast<int64_t>(i);
      py = y;
    }
    if (px < ox || py < oy || px >= right || py >= bottom) {
      c[i].a = 0;
      continue;
    }
    // The reflection stays inside the rectangle: with x = 10 and width 100, pixel 10 becomes 20 +
    // 100 - 1 - 10 = 109.
    if (m_bMirrorX) px = 2 * ox + m_nDestWidth - 1 - px;
    if (m_bMirrorY) py = 2 * oy + m_nDestHeight - 1 - py;
    const int64_t dx = px - ox - m_nTileOffsetX, dy = py - oy - m_nTileOffsetY;
    const int64_t cx = floorDiv(dx, tw), cy = floorDiv(dy, th);
    const int64_t tx = dx - cx * tw, ty = dy - cy * th;
    // As tx is at most tw - 1, the column stays below the view width: width 50 in a tile of 100
    // takes tx = 99 to 49.5, cut to 49.
    int32_t sx = static_cast<int32_t>(static_cast<double>(tx) * pw / tw);
    int32_t sy = static_cast<int32_t>(static_cast<double>(ty) * ph / th);
    // The low bit is also right for negative tile numbers (-1 & 1 is 1), so the flips keep
    // alternating across the origin.
    if ((m_nTileFlip == 1 || m_nTileFlip == 3) && (cx & 1)) sx = v.width - 1 - sx;
    if ((m_nTileFlip == 2 || m_nTileFlip == 3) && (cy & 1)) sy = v.height - 1 - sy;
    sample<Fmt>(s, g, sx, sy, c[i]);
  }
  return true;
}

template <class I>
template <class Fmt>
bool KrImageSpanGen<I>::repeated(agg::rgba8* c, int x, int, unsigned len) {
  const KrImageView& v = *m_pAccessor->view;
  if (!Fmt::usable(v) || v.width < 1 || v.height < 1) return false;
  const KrSourceGeometry s(v);
  const uint8_t g = m_nGlobalAlpha;
  const int32_t originY = v.stride > 0 ? v.originY : 0;
  if (m_bTransformed) {
    for (unsigned i = 0; i < len; ++i, ++*m_pInterpolator) {
      int ix, iy;
      m_pInterpolator->coordinates(&ix, &iy);
      const int64_t sx = m_bMirrorX
                             ? static_cast<int64_t>(v.originX) + v.repeatWidth - 1 - (ix >> 8)
                             : static_cast<int64_t>(v.originX) + (ix >> 8);
      const int64_t sy = static_cast<int64_t>(originY) + (iy >> 8);
      if (sx < 0 || sx >= v.width || sy < 0 || sy >= v.height) {
        c[i].a = 0;
        continue;
      }
      sample<Fmt>(s, g, static_cast<int32_t>(sx), static_cast<int32_t>(sy), c[i]);
    }
    return true;
  }
  const int32_t tw = truncSize(v.repeatWidth * m_dScaleX);
  if (tw < 1) return false;
  int ix, iy;
  m_pInterpolator->coordinates(&ix, &iy);
  const int64_t rowRaw = static_cast<int64_t>(iy >> 8) + originY;
  // The remainder keeps the sign of the dividend, so a row above the source can give a negative
  // index, which must not reach sample().
  const int64_t sy = rowRaw % v.height;
  if (sy < 0) {
    KrTransparent(c, len);
    return false;
  }
  const double pw = v.width;
  for (unsigned i = 0; i < len; ++i) {
    const int64_t t = (static_cast<int64_t>(x) + i - m_nDestX) % tw;
    if (t < 0) {
      c[i].a = 0;
      continue;
    }
    // The origin is added after scaling and then wrapped: width 50, tile 100, t = 99 and origin 5
    // give 49 + 5 = 54, hence column 4.
    int64_t sx = (static_cast<int64_t>(static_cast<double>(t) * pw / tw) + v.originX) % v.width;
    if (m_bMirrorX) sx = v.width - 1 - sx;
    sample<Fmt>(s, g, static_cast<int32_t>(sx), static_cast<int32_t>(sy), c[i]);
  }
  return true;
}

// The member templates are defined in a source file, so another interpolator type needs its own
// line here to link.
template class KrImageSpanGen<KrLinearInterpolator>;
template class KrImageSpanGen<KrPerspectiveInterpolator>;
