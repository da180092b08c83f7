/*
 * Gives one pixel buffer its memory, its geometry and its colour conversions. Attaching pixels,
 * owned or borrowed, starts with reset, so a failed attempt leaves the bitmap empty instead of
 * keeping the former picture. The fields are set together after the checks pass, and m_owned
 * decides whether reset hands the buffer back to the heap.
 */
#include "skia/SkiaBitmap.h"

#include <cstring>
#include <new>

#include "graphics/KrAggHeap.h"

namespace krskia {

bool SkiaBitmap::allocPixels(SkiaConfig config, int32_t width, int32_t height, uint64_t maxBytes) {
  reset();
  int32_t bpp = bytesPerPixel(config);
  if (bpp == 0 || width <= 0 || height <= 0) return false;
  // Rows are padded to a multiple of four bytes: three 565 pixels need 6 bytes and get (6 + 3) &
  // ~3 = 8.
  uint64_t rowBytes = (uint64_t(width) * bpp + 3) & ~uint64_t(3);
  uint64_t total = rowBytes * uint64_t(height);
  // The product cannot wrap in 64 bits, as both sides are below 2^31 and a pixel has at most four
  // bytes. The row size must also fit the int32_t m_rowBytes.
  if (rowBytes > 0x7FFFFFFF || total > maxBytes || total > SIZE_MAX) return false;
  void* p = nullptr;
  try {
    p = kr_agg_new_array(static_cast<size_t>(total));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (p == nullptr) return false;
  std::memset(p, 0, static_cast<size_t>(total));
  m_config = config;
  m_width = width;
  m_height = height;
  m_rowBytes = static_cast<int32_t>(rowBytes);
  m_pixels = p;
  m_owned = true;
  return true;
}

bool SkiaBitmap::setExternalPixels(SkiaConfig config, int32_t width, int32_t height,
                                   int32_t rowBytes, void* pixels) {
  reset();
  int32_t bpp = bytesPerPixel(config);
  if (bpp == 0 || width <= 0 || height <= 0 || pixels == nullptr) return false;
  // Compared in 64 bits so that a wide row cannot wrap; a negative rowBytes fails here too.
  if (int64_t(rowBytes) < int64_t(width) * bpp) return false;
  m_config = config;
  m_width = width;
  m_height = height;
  m_rowBytes = rowBytes;
  m_pixels = pixels;
  m_owned = false;
  return true;
}

void SkiaBitmap::reset() {
  if (m_owned && m_pixels != nullptr) kr_agg_delete_array(m_pixels);
  m_pixels = nullptr;
  m_owned = false;
  m_config = SkiaConfig::none;
  m_width = m_height = m_rowBytes = 0;
}

void SkiaBitmap::eraseColor(uint32_t argb) {
  if (m_pixels == nullptr || m_height <= 0) return;
  if (m_config == SkiaConfig::a8) {
    for (int32_t y = 0; y < m_height; ++y) std::memset(row(y), int(argb >> 24), size_t(m_width));
    return;
  }
  // The first row is filled, the others are copies of it.
  size_t bytes;
  if (m_config == SkiaConfig::rgb565) {
    SkiaFill565(reinterpret_cast<uint16_t*>(row(0)), size_t(m_width),
                SkiaPack565((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    bytes = size_t(m_width) * 2;
  } else {
    uint32_t v = SkiaPremultiply(argb);
    uint32_t* p = reinterpret_cast<uint32_t*>(row(0));
    for (int32_t x = 0; x < m_width; ++x) p[x] = v;
    bytes = size_t(m_width) * 4;
  }
  // Copies the pixels but not the padding, which may belong to the lender of external memory.
  for (int32_t y = 1; y < m_height; ++y) std::memcpy(row(y), row(0), bytes);
}

uint32_t SkiaBitmap::getColor(int32_t x, int32_t y) const {
  if (m_pixels == nullptr || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  if (m_config == SkiaConfig::a8) return uint32_t(row(y)[x]) << 24;
  if (m_config == SkiaConfig::rgb565) {
    uint16_t v = reinterpret_cast<const uint16_t*>(row(y))[x];
    uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
           ((b << 3) | (b >> 2));
  }
  uint32_t v = reinterpret_cast<const uint32_t*>(row(y))[x];
  uint32_t a = v >> 24;
  if (a == 0) return 0;
  auto un = [a](uint32_t c) {
    // Rounds to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 = 128. The cap handles a
    // stored channel larger than its alpha.
    uint32_t u = (c * 255 + a / 2) / a;
    return u > 255 ? 255u : u;
  };
  return (a << 24) | (un((v >> 16) & 0xFF) << 16) | (un((v >> 8) & 0xFF) << 8) | un(v & 0xFF);
}

}  // namespace krskia
