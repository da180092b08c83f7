// Integer geometry shared by the object painters, the tile grid, the
// continuous layout and the zoom anchoring: points and rectangles scaled or
// turned about a centre. Results are whole units; the roundings below are
// part of the contract (callers compare positions computed both ways).
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

// The point's offset from the centre times the factors, rounded half away
// from zero, plus the centre. Results saturate to the 32-bit range.
KrPoint ScalePointAbout(const KrPoint& centre, const KrPoint& point, double factorX,
                        double factorY);
KrPoint ScalePointAboutUniform(const KrPoint& centre, const KrPoint& point, double factor);
// Both corners scaled about the centre.
KrRect ScaleRectAbout(const KrPoint& centre, const KrRect& rect, double factorX, double factorY);
KrRect ScaleRectAboutUniform(const KrPoint& centre, const KrRect& rect, double factor);

// Turns the point about the centre by whole degrees (clockwise on a screen
// whose y points down). The angle goes through single-precision pi and each
// coordinate is truncated toward zero, so (10, 0) by 90 degrees gives (0, 9).
KrPoint RotatePointDegInt(const KrPoint& centre, const KrPoint& point, int32_t degrees);
// Every point of the array, in place; nothing for a null array or count < 1.
void RotatePointsDegInt(const KrPoint& centre, KrPoint* points, int32_t count, int32_t degrees);

// Turns a half-open pixel rectangle of a w x h frame clockwise by a right
// angle (negative angles count from 360) into the turned frame (h x w for 90
// and 270). Exact, so that turned tiles meet without gaps; other angles
// leave the rectangle as it is.
KrRect ViewerTurnRect(const KrRect& r, int32_t angle, int32_t w, int32_t h);
