// KrPainter: the geometry of compound pens. A double, thick-thin, thin-thick
// or triple pen draws two or three parallel strokes inside its drawn width
// W; these operations answer where each stroke lies and how wide it is, and
// the outline routines stroke each one.
#include <cmath>

#include "common/context/KrHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"

namespace {

// One stroke of the table: signed offset (outward positive) and width, as
// fractions of W.
struct Stroke {
  double offset, width;
};

// Strokes of the closed shapes (rectangles, rounded rectangles, ellipses).
int32_t ShapeStrokes(uint8_t kind, double w, Stroke* out) {
  switch (kind) {
    case 2:
      out[0] = {w / 3, w / 3};
      out[1] = {-w / 3, w / 3};
      return 2;
    case 3:
      out[0] = {w / 5, 2 * w / 5};
      out[1] = {-2 * w / 5, w / 5};
      return 2;
    case 4:
      out[0] = {2 * w / 5, w / 5};
      out[1] = {-w / 5, 2 * w / 5};
      return 2;
    case 5:
      out[0] = {w / 2, w / 6};
      out[1] = {0, w / 3};
      out[2] = {-w / 2, w / 6};
      return 3;
    default:
      return 0;
  }
}

double* Allocate(int32_t strokes, int32_t perStroke) {
  return static_cast<double*>(KrMalloc(static_cast<int32_t>(sizeof(double)) * strokes * perStroke));
}

}  // namespace

double* KrPainter::compoundLine(double x1, double y1, double x2, double y2) const {
  if (m_pPen == nullptr) return nullptr;
  return compoundLineOf(m_pPen->m_nCompound, m_pPen->m_nWidth, m_nMirror == 2 || m_nMirror == 3, x1,
                        y1, x2, y2);
}

double* KrPainter::compoundLineOf(uint8_t kind, double w, bool mirroredY, double x1, double y1,
                                  double x2, double y2) {
  Stroke s[3];
  int32_t n = 0;
  switch (kind) {
    case 2:
      s[0] = {w / 3, w / 3};
      s[1] = {-w / 3, w / 3};
      n = 2;
      break;
    case 5:
      s[0] = {w / 2, w / 6};
      s[1] = {0, w / 3};
      s[2] = {-w / 2, w / 6};
      n = 3;
      break;
    case 3:
    case 4: {
      // Form A: the thick stroke on the positive side, first; form B: the
      // thin one. Mirroring in y swaps which side is which.
      const bool formA = kind == 3 ? mirroredY : !mirroredY;
      if (formA) {
        s[0] = {w / 4, w / 2};
        s[1] = {-3 * w / 8, w / 4};
      } else {
        s[0] = {3 * w / 8, w / 4};
        s[1] = {-w / 4, w / 2};
      }
      n = 2;
      break;
    }
    default:
      return nullptr;
  }
  double* out = Allocate(n, 5);
  if (out == nullptr) return nullptr;
  const double dx = x2 - x1, dy = y2 - y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  for (int32_t i = 0; i < n; ++i) {
    // A line of no length has no side to move to: its strokes stay on it.
    const double ox = len > 0 ? -dy * s[i].offset / len : 0;
    const double oy = len > 0 ? dx * s[i].offset / len : 0;
    double* r = out + 5 * i;
    r[0] = x1 + ox;
    r[1] = y1 + oy;
    r[2] = x2 + ox;
    r[3] = y2 + oy;
    r[4] = s[i].width;
  }
  return out;
}

double* KrPainter::compoundRect(int32_t l, int32_t t, int32_t r, int32_t b) const {
  if (m_pPen == nullptr) return nullptr;
  Stroke s[3];
  const int32_t n = ShapeStrokes(m_pPen->m_nCompound, m_pPen->m_nWidth, s);
  if (n == 0) return nullptr;
  double* out = Allocate(n, 5);
  if (out == nullptr) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    double* o = out + 5 * i;
    o[0] = l - s[i].offset;
    o[1] = t - s[i].offset;
    o[2] = r + s[i].offset;
    o[3] = b + s[i].offset;
    o[4] = s[i].width;
  }
  return out;
}

double* KrPainter::compoundRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw,
                                     int32_t ch) const {
  if (m_pPen == nullptr) return nullptr;
  Stroke s[3];
  const int32_t n = ShapeStrokes(m_pPen->m_nCompound, m_pPen->m_nWidth, s);
  if (n == 0) return nullptr;
  double* out = Allocate(n, 7);
  if (out == nullptr) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    double* o = out + 7 * i;
    o[0] = l - s[i].offset;
    o[1] = t - s[i].offset;
    o[2] = r + s[i].offset;
    o[3] = b + s[i].offset;
    o[4] = s[i].width;
    o[5] = cw + s[i].offset;
    o[6] = ch + s[i].offset;
  }
  return out;
}

double* KrPainter::compoundEllipse(double rx, double ry) const {
  if (m_pPen == nullptr) return nullptr;
  Stroke s[3];
  const int32_t n = ShapeStrokes(m_pPen->m_nCompound, m_pPen->m_nWidth, s);
  if (n == 0) return nullptr;
  double* out = Allocate(n, 4);
  if (out == nullptr) return nullptr;
  const double given = std::sqrt(rx * rx + ry * ry);
  for (int32_t i = 0; i < n; ++i) {
    double* o = out + 4 * i;
    o[0] = rx + s[i].offset;
    o[1] = ry + s[i].offset;
    o[2] = s[i].width;
    // Radii of nothing (a dot-sized ellipse) keep their dashes unscaled.
    o[3] = s[i].offset == 0 || !(given > 0) ? 1.0 : std::sqrt(o[0] * o[0] + o[1] * o[1]) / given;
  }
  return out;
}
