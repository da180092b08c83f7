// The closed outline polygons a 3-D shape is extruded from: the built
// geometry flattened into integer polygons (twips), with the operations the
// outline placing needs. The whole list is capped: an outline of file-made
// size that passes the caps is refused, and the shape then draws flat.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"

constexpr int64_t kShapeOutlineMaxPoints = 1000000;
constexpr int32_t kShapeOutlineMaxPolygons = 10000;

class ShapeOutlineList {
 public:
  ShapeOutlineList() = default;
  ~ShapeOutlineList() { clear(); }
  ShapeOutlineList(const ShapeOutlineList&) = delete;
  ShapeOutlineList& operator=(const ShapeOutlineList&) = delete;

  // Starts a new empty polygon; false past the polygon cap.
  bool startPolygon();
  // Appends to the current polygon; false past the point cap (the list is
  // then marked over its caps and takes nothing more).
  bool append(const KrPoint& p);
  bool append(double x, double y) { return append(KrPoint(x, y)); }
  // Cubic pieces of 3k + 1 control points (shared ends), flattened.
  bool appendBeziers(const KrPoint* points, int32_t count);
  // An elliptic arc in the box from angle a to b (degrees, counter-clockwise
  // with y upward), counter-clockwise or clockwise on the page, one sample
  // every `step` radians, both ends included.
  bool appendArc(const KrRect& box, double a, double b, bool ccwOnPage, float step);
  void removeEmpty();
  void clear();

  void offset(int32_t dx, int32_t dy);
  void flip(bool horizontal, bool vertical);
  void rotate(int32_t degrees);
  // Bounds of every point, from (32767, 32767, -32767, -32767); the four
  // corners left-top, right-top, right-bottom, left-bottom.
  KrRect bounds(KrPoint corners[4]) const;

  int32_t count() const { return static_cast<int32_t>(m_polygons.count()); }
  const KrTypedArray<KrPoint>& at(int32_t i) const { return **m_polygons.elementAt(uint32_t(i)); }
  int64_t totalPoints() const { return m_nTotal; }
  bool overCap() const { return m_bOverCap; }
  bool hasCurrent() const { return m_polygons.count() > 0; }
  // Trims the last polygon to its points (removeEmpty trims too).
  void trimLast();
  // The last point of the current polygon (false when it has none).
  bool current(KrPoint* out) const;

 private:
  // The engine's arrays grow by a fixed headroom; outlines of many points
  // grow their polygon by doubling and are trimmed to size by removeEmpty.
  KrTypedArray<KrTypedArray<KrPoint>*> m_polygons;  // owned
  uint32_t m_nUsed = 0;                             // points in the last polygon
  int64_t m_nTotal = 0;
  bool m_bOverCap = false;
};
