// KrImageSpanGen: area-average reduction. Weighted source rows are summed
// into two accumulator rows (8.24 fixed point: a horizontal weight times a
// vertical weight, each 4.12), the current destination row and the next
// one, which already holds the share of the source row straddling both.
// Consecutive destination rows reuse the cache, so each source row is read
// once; the straddling row feeds both accumulators in the same pass.
//
// Sums stay within 32 bits: the weights of one destination pixel add up to
// at most 4096 per axis, so a channel sums to at most 2^24 x 255.
#include <cstring>
#include <utility>

#include "common/context/KrHeap.h"
#include "graphics/sources/KrImageSpanGen.h"
#include "graphics/sources/KrImageSpanGen_p.h"
#include "graphics/sources/KrSpanInterpolator.h"

namespace {

// Accumulator channel order of a format: 0 = blue, green, red (RGB565),
// 1 = red, green, blue (palettes).
template <class Fmt>
constexpr bool kPaletteOrder = Fmt::kBits != 16;

template <class Fmt>
inline void expand(const KrImageView& v, uint32_t value, bool keyPixel, uint32_t* P) {
  if constexpr (Fmt::kBits == 16) {
    P[0] = ((value << 3) & 0xF8) | 7;
    P[1] = ((value >> 3) & 0xFC) | 3;
    P[2] = ((value >> 8) & 0xF8) | 7;
  } else {
    if (Fmt::kBits == 1 && keyPixel) {
      P[0] = P[1] = P[2] = 255;
      return;
    }
    int32_t ch[3];
    Fmt::rgb(v, value, ch);
    P[0] = static_cast<uint32_t>(ch[0]);
    P[1] = static_cast<uint32_t>(ch[1]);
    P[2] = static_cast<uint32_t>(ch[2]);
  }
}

inline void addWeighted(uint32_t* acc, uint32_t w, const uint32_t* P, bool withAlpha, uint32_t A) {
  acc[0] += w * P[0];
  acc[1] += w * P[1];
  acc[2] += w * P[2];
  if (withAlpha) acc[3] += w * A;
}

}  // namespace

template <class I>
template <class Fmt>
bool KrImageSpanGen<I>::accumulate(const Request& r) {
  const KrImageView& v = *m_pAccessor->view;
  if (!Fmt::usable(v)) return false;
  const KrSourceGeometry s(v);
  const int32_t H = s.H, W = s.W;
  int32_t first = r.row;
  if (m_pVertical != nullptr) {
    first = H;
    if (r.row == 0) {
      first = 0;
    } else {
      int32_t ends = 0;
      for (int32_t k = 0; k < H && k < m_pVertical->count; ++k) {
        if (m_pVertical->pairs[k].w1 != 0 && ++ends == r.row) {
          first = k + 1;
          break;
        }
      }
    }
  }
  const int32_t destCount = m_pHorizontal != nullptr ? m_nDestWidth : W;
  const int32_t columns = m_pHorizontal != nullptr ? std::min(W, m_pHorizontal->count) : W;
  const bool withAlpha = v.alphaPlane != nullptr || r.key;
  int32_t drop = r.drop;
  for (int32_t sr = first; sr >= 0 && sr < H; ++sr) {
    int32_t wy0 = 4096, wy1 = -1;
    if (m_pVertical != nullptr) {
      if (sr >= m_pVertical->count) break;
      wy0 = m_pVertical->pairs[sr].w0;
      wy1 = m_pVertical->pairs[sr].w1;
    }
    const int32_t vrow = s.rowBase + sr;
    if (s.rowValid(vrow)) {
      const uint8_t* src = s.row(vrow);
      const uint8_t* alpha = v.alphaPlane ? s.alphaRow(vrow) : nullptr;
      int32_t d = 0;
      int32_t col = s.x0;
      for (int32_t i = 0; d < destCount && i < columns; ++i, ++col) {
        int32_t wx0 = 4096, wx1 = -1;
        if (m_pHorizontal != nullptr) {
          wx0 = m_pHorizontal->pairs[i].w0;
          wx1 = m_pHorizontal->pairs[i].w1;
        }
        if (s.colValid(col)) {
          const uint32_t value = Fmt::value(src, col);
          const bool keyPixel =
              r.key && v.keyValue >= 0 && value == static_cast<uint32_t>(v.keyValue);
          uint32_t P[3];
          expand<Fmt>(v, value, keyPixel, P);
          const uint32_t A = alpha != nullptr ? alpha[col] : (keyPixel ? 255u : 0u);
          const uint32_t x0w = static_cast<uint32_t>(wx0);
          addWeighted(m_pCurrent + 4 * static_cast<ptrdiff_t>(d), x0w * wy0, P, withAlpha, A);
          const bool spillX = wx1 > 0 && d + 1 < destCount;
          if (spillX) {
            addWeighted(m_pCurrent + 4 * static_cast<ptrdiff_t>(d + 1),
                        static_cast<uint32_t>(wx1) * wy0, P, withAlpha, A);
          }
          if (wy1 > 0) {
            addWeighted(m_pNext + 4 * static_cast<ptrdiff_t>(d), x0w * static_cast<uint32_t>(wy1),
                        P, withAlpha, A);
            if (spillX) {
              addWeighted(m_pNext + 4 * static_cast<ptrdiff_t>(d + 1),
                          static_cast<uint32_t>(wx1) * static_cast<uint32_t>(wy1), P, withAlpha, A);
            }
          }
        }
        if (wx1 != 0) ++d;
      }
    }
    if (wy1 != 0) {
      if (drop > 0) {
        std::swap(m_pCurrent, m_pNext);
        std::memset(m_pNext, 0, static_cast<size_t>(r.rowBytes));
      }
      if (--drop < 0) return true;
    }
  }
  return true;
}

template <class I>
bool KrImageSpanGen<I>::accumulateFor(const Request& r) {
  return KrDispatchFormat(m_pAccessor->view->bitsPerPixel,
                          [&](auto f) { return accumulate<decltype(f)>(r); });
}

namespace {

inline uint8_t emitAlpha(const KrImageView& v, uint8_t g, bool key, uint32_t acc) {
  const uint32_t top = acc >> 24;
  if (v.alphaPlane != nullptr) {
    if (top == 0 || g == 0) return 0;
    return static_cast<uint8_t>(g * top / 255);
  }
  // About 88 % or more of the area has the key colour: transparent.
  if (key && top >= 224) return 0;
  return g;
}

template <class Fmt>
inline void emitOne(const KrImageView& v, uint8_t g, bool key, const uint32_t* acc, agg::rgba8& o) {
  if constexpr (kPaletteOrder<Fmt>) {
    o.r = static_cast<uint8_t>(acc[0] >> 24);
    o.g = static_cast<uint8_t>(acc[1] >> 24);
    o.b = static_cast<uint8_t>(acc[2] >> 24);
  } else {
    o.b = static_cast<uint8_t>(acc[0] >> 24);
    o.g = static_cast<uint8_t>(acc[1] >> 24);
    o.r = static_cast<uint8_t>(acc[2] >> 24);
  }
  o.a = emitAlpha(v, g, key, acc[3]);
}

}  // namespace

template <class I>
template <class Fmt>
void KrImageSpanGen<I>::emitRow(agg::rgba8* c, bool key, unsigned len, int32_t start) {
  const KrImageView& v = *m_pAccessor->view;
  const int64_t D = m_nDestWidth;
  for (unsigned i = 0; i < len; ++i) {
    const int64_t k = static_cast<int64_t>(start) + i;
    const int64_t idx = m_bMirrorX ? D - 1 - k : k;
    if (idx < 0 || idx >= D) {
      c[i].a = 0;
      continue;
    }
    emitOne<Fmt>(v, m_nGlobalAlpha, key, m_pCurrent + 4 * idx, c[i]);
  }
}

template <class I>
template <class Fmt>
void KrImageSpanGen<I>::emitColumns(agg::rgba8* c, bool key, unsigned len) {
  const KrImageView& v = *m_pAccessor->view;
  const int64_t W = v.repeatWidth;
  for (unsigned i = 0; i < len; ++i, ++*m_pInterpolator) {
    int ix, iy;
    m_pInterpolator->coordinates(&ix, &iy);
    const int64_t col = ix >> 8;
    const int64_t idx = m_bMirrorX ? W - 1 - col : col;
    if (idx < 0 || idx >= W) {
      c[i].a = 0;
      continue;
    }
    emitOne<Fmt>(v, m_nGlobalAlpha, key, m_pCurrent + 4 * idx, c[i]);
  }
}

template <class I>
bool KrImageSpanGen<I>::areaAverage(agg::rgba8* c, int x, int y, unsigned len) {
  const KrImageView& v = *m_pAccessor->view;
  const int32_t bits = v.bitsPerPixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16) return false;
  ensureDestSize();
  Request r;
  r.key = v.keyMode != 0;
  r.start = static_cast<int32_t>(static_cast<int64_t>(x) - m_nDestX);
  r.drop = 0;
  int32_t limit;
  if (m_pHorizontal != nullptr) {
    int ix, iy;
    m_pInterpolator->coordinates(&ix, &iy);
    r.row = m_pVertical != nullptr ? y - m_nDestY : (iy >> 8);
    r.rowBytes = 16 * static_cast<int64_t>(m_nDestWidth);
    limit = m_pVertical != nullptr ? m_nDestHeight : v.repeatHeight;
  } else {
    r.row = y - m_nDestY;
    r.rowBytes = 16 * static_cast<int64_t>(v.repeatWidth);
    limit = m_nDestHeight;
  }
  const bool outside = (r.row < 0) || (r.row >= limit);
  if (outside || r.rowBytes <= 0 || 2 * r.rowBytes > INT32_MAX) {
    KrTransparent(c, len);
    return false;
  }
  const int32_t R = r.row;
  if (m_pBlock != nullptr && m_nCachedRow == R) {
    // The cached row: emit only.
  } else if (m_pBlock != nullptr && m_nCachedRow == R - 1) {
    std::swap(m_pCurrent, m_pNext);
    std::memset(m_pNext, 0, static_cast<size_t>(r.rowBytes));
    m_nCachedRow = R;
    if (!accumulateFor(r)) {
      m_nCachedRow = R - 1;
      return false;
    }
  } else {
    const bool had = m_pBlock != nullptr;
    const int32_t previous = had ? m_nCachedRow : 0;
    if (!had) {
      m_pBlock = static_cast<uint32_t*>(KrMalloc(static_cast<int32_t>(2 * r.rowBytes)));
      if (m_pBlock == nullptr) return false;
    }
    m_nCachedRow = R;
    m_pCurrent = m_pBlock;
    m_pNext = m_pBlock + r.rowBytes / 4;
    std::memset(m_pBlock, 0, static_cast<size_t>(2 * r.rowBytes));
    // A cold start below row 0 accumulates destination row R - 1 and drops
    // it first, so that the source row straddling R - 1 and R also reaches
    // R. Done for every R > 0: a band or a clip box can start the shape's
    // drawing at any row, and only row 0 has no straddling row above it.
    if (R > 0) {
      r.row = R - 1;
      r.drop = 1;
    }
    if (!accumulateFor(r)) {
      m_nCachedRow = previous;
      return false;
    }
  }
  const bool key = v.keyMode != 0;
  if (m_pHorizontal != nullptr) {
    if (bits == 16) {
      emitRow<KrFmt565>(c, key, len, r.start);
    } else {
      emitRow<KrFmtPal8>(c, key, len, r.start);
    }
  } else if (bits == 16) {
    emitColumns<KrFmt565>(c, key, len);
  } else {
    emitColumns<KrFmtPal8>(c, key, len);
  }
  return true;
}

template class KrImageSpanGen<KrLinearInterpolator>;
template class KrImageSpanGen<KrPerspectiveInterpolator>;
