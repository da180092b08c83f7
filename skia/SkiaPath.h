// A path of move/line/quad/cubic/close verbs with a fill rule, stored in
// AGG's vertex blocks (on the engine heap). Growing past the heap throws
// std::bad_alloc; the canvas catches it and draws nothing.
#pragma once

#include <agg_path_storage.h>

#include <cstdint>

#include "skia/SkiaMatrix.h"
#include "skia/SkiaRect.h"

namespace krskia {

enum class SkiaFillType : uint8_t { winding = 0, evenOdd = 1 };

class SkiaPath {
 public:
  SkiaPath() = default;
  SkiaPath(const SkiaPath& other) : m_storage(other.m_storage), m_fillType(other.m_fillType) {}
  SkiaPath& operator=(const SkiaPath& other) {
    if (this != &other) {
      m_storage = other.m_storage;
      m_fillType = other.m_fillType;
    }
    return *this;
  }

  void moveTo(double x, double y) { m_storage.move_to(x, y); }
  void lineTo(double x, double y);
  void quadTo(double x1, double y1, double x2, double y2);
  void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void close() { m_storage.close_polygon(); }
  void addRect(const SkiaRect& r);
  void reset() { m_storage.remove_all(); }

  void setFillType(SkiaFillType t) { m_fillType = t; }
  SkiaFillType fillType() const { return m_fillType; }
  bool isEmpty() const { return m_storage.total_vertices() == 0; }
  uint32_t countPoints() const { return m_storage.total_vertices(); }
  // Maps every point in place.
  void transform(const SkiaMatrix& m);
  // The bounds of the points (control points included); empty for no points.
  SkiaRect bounds() const;

  // For the canvas: the AGG vertex source.
  agg::path_storage& storage() { return m_storage; }

 private:
  agg::path_storage m_storage;
  SkiaFillType m_fillType = SkiaFillType::winding;
};

}  // namespace krskia
