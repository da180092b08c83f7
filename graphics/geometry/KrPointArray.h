// KrPointArray: a growable array of integer points (8 bytes each, on the
// engine's shared byte array) with the polygon approximations callers need
// where curves cannot go: rectangles, ellipses and elliptic arcs, pies and
// flattened cubic Béziers, and the reverse step of a polyline smoothed into
// cubic control points. Points built from doubles are truncated toward zero
// unless an operation says otherwise.
//
// Like every KrArray, copies share one block until detach().
//
// A call never appends more than kMaxAppended points: an arc, pie or curve
// that would need more is sampled coarser, and non-finite angles or steps
// append nothing (they never loop).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"

class KrPointArray : public KrTypedArray<KrPoint> {
 public:
  static constexpr int32_t kMaxAppended = 8192;

  KrPointArray() = default;
  KrPointArray(const KrPointArray& other) = default;
  KrPointArray& operator=(const KrPointArray& other) = default;
  // The corners (left, top), (right, top), (right, bottom), (left, bottom),
  // and the first again when `closed`.
  KrPointArray(const KrRect& rect, bool closed);

  int32_t pointCount() const { return static_cast<int32_t>(count()); }
  // A copy of point i; (0, 0) outside the array.
  KrPoint at(int32_t i) const;
  // Point i when i < count, else nothing.
  void setPoint(int32_t i, int32_t x, int32_t y);
  bool addPoint(int32_t x, int32_t y);
  bool addPoints(const KrPoint* points, int32_t n);
  // Resizes to n points and sets the first from the (x, y) pairs given; the
  // rest are (0, 0).
  bool setPoints(int32_t n, std::initializer_list<int32_t> coordinates);

  // The smallest rectangle holding every point; the empty rectangle without
  // points.
  KrRect bounds() const;
  // The same for a plain array: fewer than 2 points give the first point's
  // degenerate rectangle (the empty rectangle for none).
  static KrRect boundsOf(const KrPoint* points, int32_t n);
  // A block from the engine heap holding the points (the caller frees it
  // with KrFree); null for an empty array or without memory.
  KrPoint* copyOut() const;

  void translate(int32_t dx, int32_t dy);
  // Every point turned about the origin, truncated; multiples of 360 leave
  // the points alone.
  void rotate(int32_t degrees);
  // Negates every y when `vertical`, else every x.
  void mirror(bool vertical);

  // The array becomes the ellipse or the elliptic arc inside the box (left,
  // top, width, height); angles in 1/16 degree (5760 a full turn),
  // counter-clockwise on the screen from three o'clock. Empty for a box
  // narrower or lower than one unit or a zero sweep.
  void addEllipse(int32_t left, int32_t top, int32_t width, int32_t height);
  void addArc(int32_t left, int32_t top, int32_t width, int32_t height, int32_t start,
              int32_t sweep);
  // Appends the arc of the ellipse in the box from one angle to another
  // (degrees, counter-clockwise on the screen; `clockwise` takes the other
  // way round) sampled every `step` radians, each point rounded by adding
  // one half and truncating, repeats dropped, the end point last; the start
  // point left out with `skipFirst`.
  void addArcF(int32_t left, int32_t top, int32_t right, int32_t bottom, float startDegrees,
               float endDegrees, bool skipFirst, bool clockwise, float step);
  void addArcTo(int32_t left, int32_t top, int32_t right, int32_t bottom, float startDegrees,
                float endDegrees, bool clockwise, float step) {
    addArcF(left, top, right, bottom, startDegrees, endDegrees, true, clockwise, step);
  }
  // Centre, the arc from the direction of a to the direction of b, centre.
  void addPie(const KrRect& rect, const KrPoint& a, const KrPoint& b);
  // The direction from the centre to the point in degrees, 0 to 360,
  // counter-clockwise on the screen; 0 for equal points.
  static double angleOf(const KrPoint& centre, const KrPoint& point);

  // Flattens one cubic (four control points) and appends its points, or
  // replaces the array by them without `append`; the last point is the
  // curve's end point.
  bool addBezier(const KrPoint control[4], bool append);
  // Every whole cubic of a 3k + 1 point list.
  bool addPolyBezier(const KrPoint* points, int32_t n, bool append);
  // The array becomes a chain of cubic segments through every second point
  // of the polyline, the midpoints of its edges as control points: P0, m01,
  // m12, P2, m23, m34, P4, ... An even list ends with the segment m(n-2,n-1),
  // Pn-1, Pn-1. Fewer than 3 points: false and nothing changes. `*count`
  // holds the polyline's points and receives the array's.
  bool bezierFromPolyline(const KrPoint* points, int32_t* count);
  bool bezierFromPolyline(std::initializer_list<int32_t> coordinates);

  // The incremental quarter-turn of one ellipse quadrant from p0 to p1 with
  // corner p2 in 16.16 fixed point: stores K + 1 points at *count onwards
  // (the array is sized by the caller) and advances *count.
  void addQuadrant(int32_t* count, int32_t n, double p0x, double p0y, double p1x, double p1y,
                   double p2x, double p2y);
};
