// Small helpers of the tile, page-frame and shape tests: 16-bit images and
// their pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "image/KrDib.h"

// Makes 16-bit images filled with one colour, or null when create() fails, and reads or writes
// single RGB565 pixels.
inline std::unique_ptr<KrDib> MakeImage(int32_t w, int32_t h, uint32_t color = 0xFFFFFF) {
  std::unique_ptr<KrDib> image(new KrDib());
  if (!image->create(w, h, 16)) return nullptr;
  image->fill(color, 255);
  return image;
}

// Rows follow each other without padding: at width 800, pixel (3, 2) is element 1603. Both
// coordinates must lie inside the image.
inline uint16_t PixelAt(const KrDib* image, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  return reinterpret_cast<const uint16_t*>(image->bits())[static_cast<int64_t>(y) * w + x];
}

inline void SetPixel(KrDib* image, int32_t x, int32_t y, uint16_t v) {
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  reinterpret_cast<uint16_t*>(image->bits())[static_cast<int64_t>(y) * w + x] = v;
}

inline uint16_t Rgb(uint32_t color) { return ColorRefToRgb565(color); }
