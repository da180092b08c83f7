// The current path of the graphics state in user space: subpaths of points
// kept in three parallel arrays (x, y, curve flag). A curve adds two flagged
// control points and its end point.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfSubpath : public PdfHeapObject {
 public:
  // Starts at (x, y) with room for 256 points; isOk() false when it has none.
  PdfSubpath(float x, float y);
  // Same points, flags and capacity.
  explicit PdfSubpath(const PdfSubpath* other);
  ~PdfSubpath();
  PdfSubpath(const PdfSubpath&) = delete;
  PdfSubpath& operator=(const PdfSubpath&) = delete;

  bool isOk() const { return m_x != nullptr; }
  void lineTo(float x, float y);
  void curveTo(float x1, float y1, float x2, float y2, float x3, float y3);
  void close();
  float getLastX() const { return m_x[m_count - 1]; }
  float getLastY() const { return m_y[m_count - 1]; }

  float* m_x;
  float* m_y;
  int32_t* m_curve;
  int32_t m_count;
  int32_t m_capacity;
  int32_t m_closed;

 private:
  bool grow(int32_t by);
};

class PdfPath : public PdfHeapObject {
 public:
  PdfPath();
  ~PdfPath();
  PdfPath(const PdfPath&) = delete;
  PdfPath& operator=(const PdfPath&) = delete;

  void moveTo(float x, float y);
  void lineTo(float x, float y);
  void curveTo(float x1, float y1, float x2, float y2, float x3, float y3);
  void close();
  // A new deep copy (null, error word -1, when memory runs out).
  PdfPath* copy() const;
  bool isRectangle() const;
  bool isCurPt() const { return m_count > 0 || m_justMoved; }
  int32_t getNumSubpaths() const { return m_count; }
  PdfSubpath* getSubpath(int32_t i) const { return m_subpaths[i]; }

  int32_t m_justMoved;
  float m_firstX;
  float m_firstY;
  PdfSubpath** m_subpaths;
  int32_t m_count;
  int32_t m_capacity;
  int32_t m_dropped;

 private:
  // The subpath that a segment is added to (a new one after a move); null
  // when none can be made.
  PdfSubpath* target();
  bool append(PdfSubpath* sp);
};
