// A pixel buffer: RGB_565 (native-endian u16, r in the top five bits) or
// ARGB_8888 (native-endian u32 0xAARRGGBB, premultiplied). Pixels are owned
// (engine heap) or external (borrowed, rowBytes given by the owner).
#pragma once

#include <cstdint>
#include <cstring>

namespace krskia {

// a8: one coverage byte per pixel (masks); canvases do not draw into it.
enum class SkiaConfig : uint8_t { none = 0, rgb565 = 1, argb8888 = 2, a8 = 3 };

class SkiaBitmap {
 public:
  // The largest buffer allocPixels makes unless told otherwise.
  static constexpr uint64_t kDefaultMaxBytes = 256ull << 20;

  SkiaBitmap() = default;
  ~SkiaBitmap() { reset(); }
  SkiaBitmap(const SkiaBitmap&) = delete;
  SkiaBitmap& operator=(const SkiaBitmap&) = delete;

  static int32_t bytesPerPixel(SkiaConfig c) {
    return c == SkiaConfig::rgb565     ? 2
           : c == SkiaConfig::argb8888 ? 4
           : c == SkiaConfig::a8       ? 1
                                       : 0;
  }
  // Owned pixels, cleared to zero. False (and the bitmap empty) when a side
  // is not positive, the size in bytes (computed in 64 bits) exceeds
  // maxBytes, or the heap refuses.
  bool allocPixels(SkiaConfig config, int32_t width, int32_t height,
                   uint64_t maxBytes = kDefaultMaxBytes);
  // Borrowed pixels; false when the geometry does not fit rowBytes.
  bool setExternalPixels(SkiaConfig config, int32_t width, int32_t height, int32_t rowBytes,
                         void* pixels);
  void reset();
  // Exchanges pixels and geometry with `other`.
  void swap(SkiaBitmap& other) {
    SkiaBitmap* o = &other;
    SkiaConfig c = m_config;
    m_config = o->m_config, o->m_config = c;
    int32_t t = m_width;
    m_width = o->m_width, o->m_width = t;
    t = m_height, m_height = o->m_height, o->m_height = t;
    t = m_rowBytes, m_rowBytes = o->m_rowBytes, o->m_rowBytes = t;
    void* p = m_pixels;
    m_pixels = o->m_pixels, o->m_pixels = p;
    bool w = m_owned;
    m_owned = o->m_owned, o->m_owned = w;
  }

  SkiaConfig config() const { return m_config; }
  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  int32_t rowBytes() const { return m_rowBytes; }
  void* pixels() const { return m_pixels; }
  uint8_t* row(int32_t y) const {
    return static_cast<uint8_t*>(m_pixels) + int64_t(y) * m_rowBytes;
  }
  bool isEmpty() const { return m_pixels == nullptr; }

  // Every pixel to `argb` (unpremultiplied).
  void eraseColor(uint32_t argb);
  // The pixel as unpremultiplied 0xAARRGGBB (565 widened, alpha 255); 0
  // outside the bitmap.
  uint32_t getColor(int32_t x, int32_t y) const;

 private:
  SkiaConfig m_config = SkiaConfig::none;
  int32_t m_width = 0, m_height = 0, m_rowBytes = 0;
  void* m_pixels = nullptr;
  bool m_owned = false;
};

// Colour packing shared by the bitmap and the canvas.
inline uint16_t SkiaPack565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// n pixels of one 565 value from p on, four to a store: page fills run to
// millions of pixels, and a pixel at a time was most of their cost.
inline void SkiaFill565(uint16_t* p, size_t n, uint16_t v) {
  if ((v >> 8) == (v & 0xFF)) {
    std::memset(p, v & 0xFF, n * 2);
    return;
  }
  const uint64_t four = uint64_t(v) * 0x0001000100010001ull;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) std::memcpy(p + i, &four, 8);
  for (; i < n; ++i) p[i] = v;
}
inline uint32_t SkiaPremultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) |
         mul(argb & 0xFF);
}

}  // namespace krskia
