// Small pictures for the image operation tests: packed DIBs filled from a
// formula, a grey palette, and pixel access by (x, y).
#pragma once

#include <cstdint>
#include <cstring>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"

struct DibDeleter {
  void operator()(KrBitmapInfoHeader* p) const { KrFree(p); }
};

inline uint16_t& Px16(KrBitmapInfoHeader* dib, int32_t x, int32_t y) {
  return reinterpret_cast<uint16_t*>(DibRow(dib, y))[x];
}

inline uint8_t& Px8(KrBitmapInfoHeader* dib, int32_t x, int32_t y) { return DibRow(dib, y)[x]; }

// A 16-bit picture whose pixel at (x, y) is f(x, y).
template <class F>
KrBitmapInfoHeader* Make16(int32_t w, int32_t h, F f) {
  KrBitmapInfoHeader* dib = DibAlloc(w, h, 16);
  if (!dib) return nullptr;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) Px16(dib, x, y) = static_cast<uint16_t>(f(x, y));
  }
  return dib;
}

// An 8-bit picture with a grey palette (entry i = grey i), pixel f(x, y).
template <class F>
KrBitmapInfoHeader* MakeGrey8(int32_t w, int32_t h, F f) {
  KrBitmapInfoHeader* dib = DibAlloc(w, h, 8);
  if (!dib) return nullptr;
  uint8_t* pal = DibPalette(dib);
  for (int i = 0; i < 256; ++i) {
    pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = static_cast<uint8_t>(i);
    pal[4 * i + 3] = 0;
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) Px8(dib, x, y) = static_cast<uint8_t>(f(x, y));
  }
  return dib;
}

// A level plane (mask) whose byte at (x, y) is f(x, y).
template <class F>
KrBitmapInfoHeader* MakePlane(int32_t w, int32_t h, F f) {
  KrBitmapInfoHeader* dib = DibAllocLevelPlane(w, h, 0);
  if (!dib) return nullptr;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) Px8(dib, x, y) = static_cast<uint8_t>(f(x, y));
  }
  return dib;
}

inline bool SamePixels(const KrBitmapInfoHeader* a, const KrBitmapInfoHeader* b) {
  if (!a || !b || a->biWidth != b->biWidth || a->biHeight != b->biHeight ||
      a->biBitCount != b->biBitCount) {
    return false;
  }
  return std::memcmp(DibPixels(a), DibPixels(b), a->biSizeImage) == 0;
}

inline uint16_t Pack565(int r, int g, int b) {
  return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}
