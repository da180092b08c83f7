// The closed outline polygons of a shape that is extruded in 3-D, cleaned
// for the face builder: repeated points removed, holes marked by depth (by
// the preset: there is no containment test) and every polygon turned so that
// outer outlines run at -1 and holes at +1. Orientation +1 is clockwise on
// the y-down device ((0,0) (10,0) (10,10) (0,10) is +1), 0 degenerate.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/arrays/KrTypedArray.h"
#include "graphics/shape/KrShapeHeap.h"

class KrPainter;

class ShapeContour : public KrShapeHeapObject {
 public:
  ShapeContour() = default;
  virtual ~ShapeContour() = default;
  ShapeContour(const ShapeContour&) = delete;
  ShapeContour& operator=(const ShapeContour&) = delete;

  bool addPoint(const KrPoint& p);
  void removePoint(int32_t index);
  bool removeDuplicatePoints();
  void reverse();
  int32_t indexOfMaxX() const;
  int32_t prevIndex(int32_t i) const { return i == 0 ? count() - 1 : i - 1; }
  int32_t nextIndex(int32_t i) const { return i + 1 >= count() ? 0 : i + 1; }
  // The points' storage cut to exactly the points held (a contour is
  // complete when the list takes it); kept as it was when no smaller block
  // can be had.
  void trim();
  // The outline with a one-pixel pen and a small square on every vertex
  // (inspection only).
  virtual void draw(KrPainter* painter, const KrPoint& offset) const;

  int32_t count() const { return static_cast<int32_t>(m_points.count()); }
  const KrPoint& at(int32_t i) const { return *m_points.elementAt(static_cast<uint32_t>(i)); }

  KrTypedArray<KrPoint> m_points;
  bool m_bClosed = false;
  int32_t m_nDepth = 0;
};

class ShapeContourList : public KrShapeHeapObject {
 public:
  ShapeContourList() = default;
  virtual ~ShapeContourList();
  ShapeContourList(const ShapeContourList&) = delete;
  ShapeContourList& operator=(const ShapeContourList&) = delete;

  // Takes the contour (deleted here when it cannot be stored).
  bool add(ShapeContour* contour);
  static void addChild(ShapeContour* outer, ShapeContour* hole);
  bool removeDuplicatePoints();
  // The orientation at a vertex, walking on past collinear vertices until
  // stop (-1: once around).
  static int32_t orientationAt(const ShapeContour& contour, int32_t start, int32_t stop);
  int32_t outerOrientation() const;
  bool fixOrientations();
  // The face builder's entry: duplicates, holes by preset, orientations.
  bool prepare();
  virtual void draw(KrPainter* painter, const KrPoint& offset) const;

  int32_t count() const { return static_cast<int32_t>(m_contours.count()); }
  ShapeContour* at(int32_t i) const { return *m_contours.elementAt(static_cast<uint32_t>(i)); }

  KrTypedArray<ShapeContour*> m_contours;  // owned
  int32_t m_nPreset = -1;
  bool m_bDuplicatesRemoved = false;
  bool m_bOrientationsFixed = false;
};
