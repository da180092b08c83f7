// Rectangle helpers of the common services, on plain edges (left, top,
// right, bottom) so that any rectangle type of the engine can forward to them.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

// Grows the rectangle to contain (x, y).
void KrRectIncludePoint(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom, int32_t x,
                        int32_t y);
void KrRectFIncludePoint(float& left, float& top, float& right, float& bottom, float x, float y);
// Bounding rectangle of n points given as x, y pairs; for n below 2 the first
// point alone (nothing is written for a null array or n below 1).
void KrBoundsOfPoints(const int32_t* xy, int32_t n, int32_t& left, int32_t& top, int32_t& right,
                      int32_t& bottom);
// Replaces the rectangle by the bounds of its rotation about its centre by
// the angle modulo 360: 0 and 180 only normalise it, 90 and 270 exchange width
// and height (integer halves), other angles rotate the four corners and take
// their bounding box, rounded to whole numbers.
void KrRectRotateBounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom,
                        int32_t degrees);
void KrRectDRotateBounds(double& left, double& top, double& right, double& bottom, double degrees);

// The same on the engine's rectangle and point types.
void KrRectIncludePoint(KrRect& rect, int32_t x, int32_t y);
void KrRectRotateBounds(KrRect& rect, int32_t degrees);
// Null or n below 1 gives the empty rectangle.
KrRect KrBoundsOfPoints(const KrPoint* points, int32_t n);
