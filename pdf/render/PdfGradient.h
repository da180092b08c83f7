// A shaded fill recorded by the Skia output device: the axial or radial
// geometry of a shading in device pixels of the page, the parameter range
// the fill covers and the colour stops the interpreter sampled from the
// shading's functions. A path item that holds one fills through a gradient
// shader instead of its flat colour.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

namespace krskia {
class SkiaPaint;
}

class PdfGradient : public PdfHeapObject {
 public:
  static constexpr int32_t kMaxStops = 1024;

  // `type` 2 (axial: x0, y0, x1, y1) or 3 (radial: x0, y0, r0, x1, y1, r1),
  // coordinates already in device pixels; the fill covers parameters tMin
  // to tMax of the shading (0 and 1 are its two ends); `extend` paints
  // beyond the ends in the end colours.
  PdfGradient(int32_t type, const double* coords, float tMin, float tMax, bool extend);
  ~PdfGradient();
  PdfGradient(const PdfGradient&) = delete;
  PdfGradient& operator=(const PdfGradient&) = delete;

  // A stop at shading parameter t (0xAARRGGBB, unpremultiplied); stops past
  // kMaxStops or out of memory are dropped (false).
  bool addStop(uint32_t argb, float t);
  int32_t stopCount() const { return m_count; }
  const uint32_t* stopColors() const { return m_colors; }
  // Positions from 0 (tMin) to 1 (tMax).
  const float* stopPositions() const { return m_positions; }
  int32_t type() const { return m_type; }
  int64_t byteSize() const { return 48 + 8 * int64_t(m_capacity); }

  // Sets the shader of this gradient on `paint`, in page pixels (the
  // canvas matrix carries the zoom); false when there is none to set (no
  // stop, another type, or no memory): the caller then fills flat.
  bool gradientPaint(krskia::SkiaPaint* paint) const;

 private:
  int32_t m_type;
  double m_coords[6] = {0, 0, 0, 0, 0, 0};
  float m_tMin, m_tMax;
  bool m_extend;
  uint32_t* m_colors = nullptr;  // owned (PdfMem), m_capacity entries
  float* m_positions = nullptr;  // owned (PdfMem)
  int32_t m_count = 0, m_capacity = 0;
};
