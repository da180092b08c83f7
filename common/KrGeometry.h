// Rotation, mirroring and distance helpers over integer points and
// rectangles. Angles are whole degrees.
#pragma once

#include <cstdint>

#include "common/KrPoint.h"
#include "common/KrRect.h"

// Turns (px, py) about (cx, cy) by the angle and rounds each coordinate half
// away from zero. Pi is taken as 3.14159, not to full precision: stored
// geometry was computed that way, so large coordinates turned by 90 degrees
// land one unit off where a precise pi would not. Null outputs are skipped.
void RotatePointDeg(int32_t angle, int32_t cx, int32_t cy, int32_t px, int32_t py, int32_t* outX,
                    int32_t* outY);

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
