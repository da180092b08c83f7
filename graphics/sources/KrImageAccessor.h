// KrImageAccessor: a cursor over a source image view for the image span
// generators. span() answers the address of a pixel inside the view, or
// that of pixel (0, 0) for a position outside it, so that no address
// outside the buffer is ever formed. The repeat form wraps x and y modulo
// the view's size first (tiled images and patterns).
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/raster/KrImageView.h"

struct KrImageAccessor {
  const KrImageView* view = nullptr;  // borrowed
  double bytesPerPixel = 2.0;         // 0.125, 0.5, 1 or 2 by the view's depth
  bool repeat = false;
  int32_t x = 0;
  int32_t firstX = 0;
  int32_t y = 0;
  const uint8_t* pixel = nullptr;

  KrImageAccessor() = default;
  explicit KrImageAccessor(const KrImageView* v, bool wrap = false) : view(v), repeat(wrap) {
    const int32_t bits = v ? v->bitsPerPixel : 16;
    bytesPerPixel = bits == 1 ? 0.125 : bits == 4 ? 0.5 : bits == 8 ? 1.0 : 2.0;
  }

  static int32_t wrap(int32_t v, int32_t n) {
    if (n <= 0) return 0;
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
  }

  const uint8_t* span(int32_t px, int32_t py) {
    if (repeat && view) {
      px = wrap(px, view->width);
      py = wrap(py, view->height);
    }
    x = firstX = px;
    y = py;
    pixel = at(px, py);
    return pixel;
  }

  const uint8_t* at(int32_t px, int32_t py) const {
    if (view == nullptr || view->pixels == nullptr) return nullptr;
    if (py < 0 || py >= view->height || px < 0 || px >= view->width) return view->pixels;
    return view->pixels + static_cast<ptrdiff_t>(view->stride) * py +
           static_cast<ptrdiff_t>(px * bytesPerPixel);
  }
};
