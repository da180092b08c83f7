// Private to the image span generator's files: the source geometry and the
// per-format pixel readers.
#pragma once

#include <agg_color_rgba.h>

#include <cstddef>
#include <cstdint>

#include "graphics/raster/KrImageView.h"

// The source rectangle of a view and the view rows and columns that exist.
struct KrSourceGeometry {
  const KrImageView* v;
  int32_t x0, W, H;
  int32_t rowBase, lastRow, lastCol;
  int32_t rowMin, rowMax;  // view rows inside the buffer
  int32_t colMax;          // last column inside the buffer

  explicit KrSourceGeometry(const KrImageView& view) : v(&view) {
    x0 = view.originX;
    W = view.repeatWidth;
    H = view.repeatHeight;
    rowBase = view.stride >= 0 ? view.originY : 0;
    lastRow = rowBase + H - 1;
    lastCol = x0 + W - 1;
    if (view.stride >= 0) {
      rowMin = 0;
      rowMax = view.height - 1;
    } else {
      rowMax = H - 1 + view.originY;
      rowMin = rowMax - (view.height - 1);
    }
    colMax = view.width - 1;
  }
  // The source rectangle has at least one pixel inside the buffer (the
  // clamping samplers need one).
  bool overlaps() const {
    if (W < 1 || H < 1) return false;
    const int32_t r0 = rowBase > rowMin ? rowBase : rowMin;
    const int32_t r1 = lastRow < rowMax ? lastRow : rowMax;
    const int32_t c0 = x0 > 0 ? x0 : 0;
    const int32_t c1 = lastCol < colMax ? lastCol : colMax;
    return r0 <= r1 && c0 <= c1;
  }
  bool rowValid(int32_t r) const { return r >= rowMin && r <= rowMax; }
  bool colValid(int32_t c) const { return c >= 0 && c <= colMax; }
  int32_t clampRow(int32_t r, int32_t lo, int32_t hi) const {
    if (lo < rowMin) lo = rowMin;
    if (hi > rowMax) hi = rowMax;
    return r < lo ? lo : (r > hi ? hi : r);
  }
  int32_t clampCol(int32_t c, int32_t lo, int32_t hi) const {
    if (lo < 0) lo = 0;
    if (hi > colMax) hi = colMax;
    return c < lo ? lo : (c > hi ? hi : c);
  }
  const uint8_t* row(int32_t r) const { return v->pixels + static_cast<ptrdiff_t>(v->stride) * r; }
  const uint8_t* alphaRow(int32_t r) const {
    return v->alphaPlane + static_cast<ptrdiff_t>(v->alphaStride) * r;
  }
};

inline void KrPaletteColour(const KrImageView& v, uint32_t i, int32_t* ch) {
  if (static_cast<int32_t>(i) >= v.paletteSize) {
    ch[0] = ch[1] = ch[2] = 0;
    return;
  }
  const uint8_t* e = v.palette + 4 * static_cast<size_t>(i);
  ch[0] = e[2];
  ch[1] = e[1];
  ch[2] = e[0];
}

// Format readers: value() is the raw pixel (the RGB565 word or the palette
// index, the thing the colour key compares), rgb() its expanded channels.
struct KrFmt565 {
  static constexpr int kBits = 16;
  static bool usable(const KrImageView&) { return true; }
  static uint32_t value(const uint8_t* row, int32_t c) {
    const uint8_t* p = row + 2 * static_cast<ptrdiff_t>(c);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
  }
  static void rgb(const KrImageView&, uint32_t p, int32_t* ch) {
    ch[0] = (p >> 8) & 0xF8;
    ch[1] = (p >> 3) & 0xFC;
    ch[2] = (p << 3) & 0xFF;
  }
};

struct KrFmtPal8 {
  static constexpr int kBits = 8;
  static bool usable(const KrImageView& v) { return v.palette != nullptr; }
  static uint32_t value(const uint8_t* row, int32_t c) { return row[c]; }
  static void rgb(const KrImageView& v, uint32_t i, int32_t* ch) { KrPaletteColour(v, i, ch); }
};

struct KrFmtPal4 {
  static constexpr int kBits = 4;
  static bool usable(const KrImageView& v) { return v.palette != nullptr; }
  static uint32_t value(const uint8_t* row, int32_t c) {
    const uint8_t b = row[c >> 1];
    return (c & 1) ? (b & 15u) : (b >> 4);
  }
  static void rgb(const KrImageView& v, uint32_t i, int32_t* ch) { KrPaletteColour(v, i, ch); }
};

struct KrFmtPal1 {
  static constexpr int kBits = 1;
  static bool usable(const KrImageView& v) { return v.palette != nullptr; }
  static uint32_t value(const uint8_t* row, int32_t c) {
    return (row[c >> 3] >> (7 - (c & 7))) & 1u;
  }
  static void rgb(const KrImageView& v, uint32_t i, int32_t* ch) { KrPaletteColour(v, i, ch); }
};

inline void KrTransparent(agg::rgba8* c, unsigned n) {
  for (unsigned i = 0; i < n; ++i) c[i].a = 0;
}

// Picks the routine of a bit depth; false for depths without one.
template <class F>
bool KrDispatchFormat(int32_t bits, F&& f) {
  switch (bits) {
    case 16:
      return f(KrFmt565());
    case 8:
      return f(KrFmtPal8());
    case 4:
      return f(KrFmtPal4());
    case 1:
      return f(KrFmtPal1());
    default:
      return false;
  }
}
