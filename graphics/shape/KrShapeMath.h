// Small geometry helpers of the shape code: quarter-arc set-up, angles of
// points and vectors, points on an ellipse, float rectangles and the 3 x 3
// float matrix, rectangle fitting and the line-end size check. Angles in
// degrees unless said otherwise; y points down.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrPointF.h"
#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"

struct KrPointD {
  double x;
  double y;
};

struct KrRectF {
  float left;
  float top;
  float right;
  float bottom;
};

// Row-major; a point maps as x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5.
struct KrMatrixF {
  float m[9];
  static const KrMatrixF& identity();
};

int32_t PointQuadrant(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void SplitRectByDirection(KrPoint* a, KrPoint* b, int32_t direction, int32_t x1, int32_t y1,
                          int32_t x2, int32_t y2);
void AnglesForQuadrant(int32_t quadrant, int32_t* start, int32_t* sweep);
void AngleForRectDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float* start,
                           float* end);
int32_t AngleOfPointInBox(double x, double y, double w, double h, const KrPoint& p);
void EllipsePointAtAngle(double cx, double cy, double rx, double ry, double angle, double* x,
                         double* y);
double AngleOfVector(const KrPointD& from, const KrPointD& to);
// Document points start .. start + count as device pixels plus the offset;
// count is shortened to the points there are. Null when none is left.
KrPoint* ShapePathCopyRange(int32_t resX, int32_t resY, int32_t zoom,
                            const KrTypedArray<KrPoint>& source, int32_t start, int32_t* count,
                            KrTypedArray<KrPoint>* dest, const KrPoint& offset);
int32_t LineEndSizeCode(int32_t code);
// Whether a cached picture of width x height must be rebuilt for the rectangle.
bool DibSizeDiffers(bool hasImage, int32_t width, int32_t height, const KrRect& rect);
bool ShrinkRectToFit(KrRect* rect, float* scale, int32_t maxW, int32_t maxH);
bool MatrixPreRotate(KrMatrixF* m, float radians);
void MatrixMapPointF(KrPointF* out, const KrMatrixF& m, const KrPointF& p);
KrRectF* RotatedRectBounds(KrRectF* out, const KrRectF& r, const KrPointF& centre, double degrees);
void RectFCorners(KrPointF out[4], const KrRectF& r);
void PointsFBounds(KrRectF* out, const KrPointF p[4]);
KrRectF* RectFUnion(KrRectF* out, const KrRectF& a, const KrRectF& b);
void RectFArrayBounds(KrRectF* out, const KrRectF* first, const KrRectF* end);
// Fine units (thousandths of a twip) to device pixels, floored.
KrPointF* FineSizeToDeviceFloor(KrPointF* out, bool hasView, int32_t resX, int32_t resY,
                                int32_t zoom, const KrPointF& size);
void RectToFloatRect(KrRectF* out, const KrRect& in);
void FloatRectToRect(KrRect* out, const KrRectF& in);
void FloatPointToPoint(KrPoint* out, const KrPointF& in);
