// KrOutlineBuilder: turns the engine's geometry (point arrays, rectangles,
// Bezier point lists, recorded paths) into AGG path storages for filling
// and stroking, reports the bounds of what it built and shortens figures at
// their ends for line-end decorations.
//
// Polyline builders over integer points take every coordinate 0 as 1 (also
// of the start point and in the bounds); the Bezier, poly-polygon and fill
// builders take coordinates as they are.
#pragma once

#include <agg_path_storage.h>

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

class GfxObjList;

// Integer bounds grown point by point; starts empty.
struct KrBoundsAcc {
  bool set = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  void add(double x, double y);
  // left/top truncated, right/bottom rounded up; saturated to 32 bits.
  void store(KrRect* out) const;
};

class KrOutlineBuilder {
 public:
  // Move-to the start point (current point, else the first point), line-to
  // the others, closed when asked. With a current point the current point
  // becomes the last point.
  static void addPolyline(agg::path_storage& path, const KrPoint* points, uint32_t count,
                          bool close, KrRect* bounds, double* current);
  static void addPolylineF(agg::path_storage& path, const float* points, uint32_t count, bool close,
                           KrRect* bounds, double* current);
  // The figure shortened at both ends. firstPair (shortening, base distance)
  // is walked from the first point forward, lastPair from the last point
  // backward; the base points go to firstBase / lastBase. 0 when a walk uses
  // the figure up (nothing emitted), else 1.
  static int32_t addPolylineEnds(agg::path_storage& path, const KrPoint* points, uint32_t count,
                                 const double* firstPair, const double* lastPair, double* current,
                                 double* firstBase, double* lastBase, KrRect* bounds);
  // The same over a float point list taken as it is (flattened curves).
  static int32_t addFloatFigureEnds(agg::path_storage& path, const double* xy, uint32_t count,
                                    const double* firstPair, const double* lastPair,
                                    double* firstBase, double* lastBase);
  // A poly-Bezier shortened at its ends for line-end decorations. endPair
  // (shortening, base distance) belongs to the decoration at the figure's
  // last point, startPair to the one at its first point; the base points go
  // to endBase / startBase. The cut segments are emitted as their flattened
  // pieces, the segments between them whole. With a current point the
  // figure starts there and the current point becomes the last point. 0 when
  // the figure is too short for its shortenings (nothing emitted), else 1.
  static int32_t addBezierEnds(agg::path_storage& path, const KrPoint* points, uint32_t count,
                               const double* endPair, const double* startPair, double* endBase,
                               double* startBase, double* current);
  // 2 points: a line (1); more: closed (2) unless every point lies on one
  // horizontal or vertical line or the figure turns only once (open, 0 or 1).
  static int32_t addFillPolygon(agg::path_storage& path, const KrPoint* points, uint32_t count,
                                KrRect* bounds);
  static void addPolyPolygon(agg::path_storage& path, const KrPoint* points, const uint16_t* counts,
                             int32_t parts, KrRect* bounds);
  static void addRect(agg::path_storage& path, double l, double t, double r, double b);
  static void addRectInt(agg::path_storage& path, int32_t l, int32_t t, int32_t r, int32_t b);
  // 0 nothing (equal corners), 1 a segment (zero width or height), 2 closed.
  static int32_t addRectOrLine(agg::path_storage& path, int32_t* l, int32_t* t, int32_t* r,
                               int32_t* b);
  // Move-to, then one cubic per three points (from the current point when
  // given, which then becomes the last point).
  static void addPolyBezier(agg::path_storage& path, const KrPoint* points, uint32_t count,
                            KrRect* bounds, double* current);
  // Flattens the Bezier figure into x, y pairs (engine heap, caller frees).
  static double* flattenBezier(const KrPoint* points, uint32_t count, const double* current,
                               uint32_t* outCount);
  // The recorded path, entry by entry.
  static void replay(agg::path_storage& path, const GfxObjList* list);
  // Shortens one segment; 0 when the start distance uses it up.
  static int32_t shortenSegment(const double* from, const double* to, double* startDistance,
                                double* endDistance, double* outStart, double* outEnd);
};
