// Rotation, mirroring and distance helpers over integer points and
// rectangles. Angles are whole degrees.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

// Turns (px, py) about (cx, cy) by the angle and rounds each coordinate half
// away from zero. Pi is taken as 3.14159, not to full precision: stored
// geometry was computed that way, so large coordinates turned by 90 degrees
// land one unit off where a precise pi would not. Null outputs are skipped.
void RotatePointDeg(int32_t angle, int32_t cx, int32_t cy, int32_t px, int32_t py, int32_t* outX,
                    int32_t* outY);
// The same turn on float coordinates, nothing truncated: each result is the
// turned value moved half a unit away from zero (so angle 0 gives
// (x + 0.5, y - 0.5) for x >= 0 and y < 0). Stored handle positions were
// computed that way. Results beyond the float range saturate; NaN stays NaN.
void RotatePointDegF(int32_t angle, float cx, float cy, float px, float py, float* outX,
                     float* outY);
// The corners (left, top), (right, top), (left, bottom), (right, bottom), in
// that order, turned about (cx, cy) with RotatePointDeg.
void RotateRectCorners(int32_t angle, int32_t cx, int32_t cy, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, KrPoint out[4]);
// RotatePointDeg of (cx - dx, cy - dy) about (cx, cy).
void KrRotateOffsetPoint(int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle,
                         int32_t* outX, int32_t* outY);
// A point of a turned and mirrored box in the box's other frame: turned back
// by angle1 about the box centre (integer halves), mirrored across the
// centre lines (mirrorX, mirrorY equal to 1), then turned by angle2.
KrPoint KrMapPointInShape(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t angle1, int32_t mirrorX, int32_t mirrorY,
                          int32_t angle2);
// Whether (x, y), turned back by the angle about (cx, cy), lies in the
// rectangle, every edge included.
bool KrPtInRotatedRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t angle, int32_t cx, int32_t cy);
bool KrPtInRotatedRect(int32_t x, int32_t y, KrRect rect, int32_t angle, int32_t cx, int32_t cy);
// Whether (x, y) lies within `tolerance` of (px, py) in the turned frame (a
// square handle).
bool KrPtNearPointRotated(int32_t x, int32_t y, int32_t px, int32_t py, int32_t tolerance,
                          int32_t angle, int32_t cx, int32_t cy);
// The horizontal or vertical distance between the corners (left, top) and
// (right, bottom) turned back by the angle. The turning centre is taken as
// ((left + top) / 2, (right + bottom) / 2), as stored extents were measured;
// it moves the answer only through the rounding of the turned corners.
int32_t KrRotatedExtentX(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t angle);
int32_t KrRotatedExtentY(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t angle);

// Where c lies against the line through a and b: 0 when a unit or more off
// it; on it, 1 when a lies between b and c, 3 when b lies between a and c,
// else 2 (c between a and b, or at an end).
int32_t pointOrder(const KrPoint& a, const KrPoint& b, const KrPoint& c);
// Flattens the cubic x0, y0 .. x3, y3 (`control`, eight floats) by halving it
// until a piece is under one unit or straight, appending each piece's start
// point to `out` (x, y pairs; `*count` floats already there, updated). The
// curve's end point is the caller's to append, except once the buffer is
// more than half full: the remaining pieces then add only their two end
// points while four floats of room are left. Nothing is ever written at or
// past `capacity` floats.
void flattenCubic(float* out, int32_t* count, const float control[8], int32_t capacity);

class KrGeometry {
 public:
  KrGeometry() = delete;

  // Bounding box of the rectangle turned about its centre (pi to double
  // precision); angle 0 returns the rectangle unchanged.
  static KrRect rotate(const KrRect& rect, int32_t angle);
  static void rotateBy(KrRect rect, int32_t angle, KrRect* out);
  // The point (x + w, y + h) turned about (x, y).
  static void rotatePointOffset(int32_t x, int32_t y, int32_t w, int32_t h, int32_t angle,
                                int32_t* outX, int32_t* outY);
  // Mirrors (x, y) across the vertical (mirrorX) or horizontal (mirrorY)
  // through the centre of a frame turned by the angle.
  static void mirrorX(int32_t cx, int32_t cy, int32_t angle, int32_t x, int32_t y, KrPoint* out);
  static void mirrorY(int32_t cx, int32_t cy, int32_t angle, int32_t x, int32_t y, KrPoint* out);

  static float distancePoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Distance from (px, py) to the infinite line through the two points.
  static float distanceToLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                              int32_t py);
  static float distanceToSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                                 int32_t py);
  // True when (px, py) projects onto the segment (or the segment is a point).
  static bool projectsOntoSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                                  int32_t py);
  // Direction from one point to another in degrees, 0 up to 360, turning
  // counter-clockwise on the screen (the y axis points down).
  static double angleOf(const KrPoint& from, const KrPoint& to);
};
