// Gradient shaders: a colour per pixel from stops laid along a line (linear)
// or between two circles (two-point radial), both clamped at their ends.
//
// A shader is shared by reference count (a paint holds one reference) and
// works in the local space of the draw: the canvas hands it the inverse of
// its matrix so that a pixel centre finds its place on the gradient.
#pragma once

#include <cstdint>

#include "skia/SkiaMatrix.h"

namespace krskia {
class SkiaBitmap;
}

namespace krskia {

class SkiaShader {
 public:
  static constexpr int32_t kMaxStops = 1024;

  // A linear gradient from (x0, y0) at position 0 to (x1, y1) at position 1.
  // `colors` are unpremultiplied ARGB; `pos` rise from 0 to 1 (null spaces
  // the stops evenly). Null when there is no stop, more than kMaxStops, or
  // the heap is out. The caller holds the one reference. Without `extend`
  // nothing is painted before position 0 or past 1 (else the end colours).
  static SkiaShader* makeLinear(double x0, double y0, double x1, double y1, const uint32_t* colors,
                                const float* pos, int32_t count, bool extend = true);
  // A gradient from the circle (x0, y0, r0) at 0 to (x1, y1, r1) at 1: a
  // pixel takes the largest parameter whose circle passes through it (with a
  // radius not below 0, within [0, 1] without `extend`); pixels no circle
  // reaches stay unpainted.
  static SkiaShader* makeTwoPointRadial(double x0, double y0, double r0, double x1, double y1,
                                        double r1, const uint32_t* colors, const float* pos,
                                        int32_t count, bool extend = true);

  // A bitmap repeated across the plane in both directions (borrowed: the
  // bitmap must outlive the shader), its pixel (0, 0) at the origin of the
  // local space mapped through `localMatrix`; sampled bilinearly when
  // `filter`. Null for an empty bitmap, a singular matrix or no memory.
  static SkiaShader* makeBitmapRepeat(const SkiaBitmap* bitmap, const SkiaMatrix& localMatrix,
                                      bool filter);

  void ref() { ++m_refCount; }
  void unref();

  // Colours of `len` pixels of device row `y` from column `x`; `toLocal`
  // takes device points into the shader's space. Pixels outside the
  // gradient get 0 (transparent).
  void shadeRow(const SkiaMatrix& toLocal, int32_t x, int32_t y, int32_t len,
                uint32_t* out) const;
  // The colour at gradient position t (clamped to [0, 1]).
  uint32_t colorAt(double t) const;

 private:
  enum class Kind : uint8_t { linear, radial, bitmap };
  SkiaShader() = default;
  ~SkiaShader() = default;
  static SkiaShader* make(Kind kind, const uint32_t* colors, const float* pos, int32_t count);
  // The gradient position of local point (px, py); false outside.
  bool positionAt(double px, double py, double* t) const;

  Kind m_kind = Kind::linear;
  bool m_extend = true;
  int32_t m_refCount = 1;
  int32_t m_count = 0;
  uint32_t* m_colors = nullptr;  // m_count entries, in the same block as m_pos
  float* m_pos = nullptr;
  double m_x0 = 0, m_y0 = 0, m_r0 = 0, m_x1 = 0, m_y1 = 0, m_r1 = 0;
  const SkiaBitmap* m_pBitmap = nullptr;  // borrowed (bitmap kind)
  SkiaMatrix m_toBitmap;                  // local space to bitmap pixels
  bool m_bFilter = false;
  uint32_t bitmapColor(double u, double v) const;
};

}  // namespace krskia
