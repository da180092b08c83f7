// A recorded path's points and commands in arrays grown to what it holds.
//
// The display list keeps one path for every fill, stroke and clip of a page;
// a page of shading pieces or map outlines records tens of thousands. A
// krskia::SkiaPath keeps its points in blocks of 256 with a table of 512
// block pointers, over 8 KB however few points it holds, so a page of small
// pieces would fill the engine heap. The display list therefore keeps its
// paths here and makes the drawable path only while an item draws.
//
// Growing past the heap throws std::bad_alloc, as a SkiaPath does.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "skia/SkiaMatrix.h"
#include "skia/SkiaPath.h"
#include "skia/SkiaRect.h"

class PdfCompactPath {
 public:
  PdfCompactPath() = default;
  ~PdfCompactPath();
  PdfCompactPath(const PdfCompactPath&) = delete;
  PdfCompactPath& operator=(const PdfCompactPath&) = delete;

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  // Closes the open figure; nothing after a close or before any point.
  void close();
  void setFillType(krskia::SkiaFillType t) { m_fillType = t; }
  krskia::SkiaFillType fillType() const { return m_fillType; }
  bool isEmpty() const { return m_count == 0; }
  // Commands counted as a SkiaPath counts its vertices (a close is one).
  uint32_t countPoints() const { return m_count; }
  // Maps every point in place.
  void transform(const krskia::SkiaMatrix& m);
  // The bounds of the points (control points included); empty for none.
  krskia::SkiaRect bounds() const;
  // Gives back the room grown past the points.
  void shrink();
  // The same commands and points, exactly.
  bool sameAs(const PdfCompactPath& other) const;
  // The drawable path (the fill rule with it); false when memory runs out.
  bool toSkia(krskia::SkiaPath* out) const;

 private:
  enum : uint8_t { kMove = 0, kLine = 1, kCubic = 2, kClose = 3 };
  void add(uint8_t cmd, double x, double y);

  double* m_xy = nullptr;    // two per command (a close keeps 0, 0)
  uint8_t* m_cmd = nullptr;  // one per command; a cubic takes three in a row
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
  krskia::SkiaFillType m_fillType = krskia::SkiaFillType::winding;
};
