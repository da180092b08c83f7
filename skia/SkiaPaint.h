// How a path is drawn: colour (0xAARRGGBB, unpremultiplied) or a gradient
// shader, style, stroke geometry, dash and anti-aliasing.
#pragma once

#include <cstdint>

namespace krskia {

class SkiaShader;

enum class SkiaPaintStyle : uint8_t { fill = 0, stroke = 1, strokeAndFill = 2 };
enum class SkiaCap : uint8_t { butt = 0, round = 1, square = 2 };
enum class SkiaJoin : uint8_t { miter = 0, round = 1, bevel = 2 };
// How drawn pixels meet the target: source over it (the default) or the
// source replacing it (Skia's transfer modes 3 and 1).
enum class SkiaXfermode : uint8_t { src = 1, srcOver = 3 };

class SkiaPaint {
 public:
  static constexpr int32_t kMaxDash = 16;

  SkiaPaint() = default;
  SkiaPaint(const SkiaPaint& other);
  SkiaPaint& operator=(const SkiaPaint& other);
  ~SkiaPaint();

  void setColor(uint32_t argb) { m_color = argb; }
  uint32_t color() const { return m_color; }
  void setAlpha(uint8_t a) { m_color = (m_color & 0x00FFFFFFu) | (static_cast<uint32_t>(a) << 24); }
  uint8_t alpha() const { return static_cast<uint8_t>(m_color >> 24); }
  void setStyle(SkiaPaintStyle s) { m_style = s; }
  SkiaPaintStyle style() const { return m_style; }
  void setStrokeWidth(float w) { m_strokeWidth = w >= 0 ? w : 0; }
  float strokeWidth() const { return m_strokeWidth; }
  void setStrokeCap(SkiaCap c) { m_cap = c; }
  SkiaCap strokeCap() const { return m_cap; }
  void setStrokeJoin(SkiaJoin j) { m_join = j; }
  SkiaJoin strokeJoin() const { return m_join; }
  void setStrokeMiter(float m) { m_miter = m >= 1 ? m : 1; }
  float strokeMiter() const { return m_miter; }
  // Shaded fills into 5-6-5 pixels spread their rounding over a 4 x 4
  // ordered pattern instead of showing bands.
  void setDither(bool on) { m_dither = on; }
  bool isDither() const { return m_dither; }
  void setAntiAlias(bool on) { m_antiAlias = on; }
  bool isAntiAlias() const { return m_antiAlias; }
  // Bitmaps drawn scaled or turned are sampled between their pixels
  // (bilinear) instead of taking the nearest one.
  void setFilterBitmap(bool on) { m_filterBitmap = on; }
  bool isFilterBitmap() const { return m_filterBitmap; }
  void setXfermode(SkiaXfermode mode) { m_xfermode = mode; }
  SkiaXfermode xfermode() const { return m_xfermode; }
  // Dash on/off lengths (pairs; an odd count repeats once); lengths that are
  // not positive or more than kMaxDash entries turn the dash off.
  void setDash(const float* intervals, int32_t count, float phase);
  int32_t dashCount() const { return m_dashCount; }
  const float* dash() const { return m_dash; }
  float dashPhase() const { return m_dashPhase; }
  // The paint takes its own reference to `shader` (null removes it). With a
  // shader the colour's alpha still scales what the shader gives.
  void setShader(SkiaShader* shader);
  SkiaShader* shader() const { return m_shader; }

 private:
  uint32_t m_color = 0xFF000000u;
  SkiaPaintStyle m_style = SkiaPaintStyle::fill;
  SkiaCap m_cap = SkiaCap::butt;
  SkiaJoin m_join = SkiaJoin::miter;
  bool m_antiAlias = false;
  bool m_dither = false;
  bool m_filterBitmap = false;
  SkiaXfermode m_xfermode = SkiaXfermode::srcOver;
  float m_strokeWidth = 0;
  float m_miter = 4;
  float m_dash[kMaxDash] = {};
  int32_t m_dashCount = 0;
  float m_dashPhase = 0;
  SkiaShader* m_shader = nullptr;  // one reference held
};

}  // namespace krskia
