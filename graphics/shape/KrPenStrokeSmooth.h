// Smoothing of pen strokes drawn with a finger or stylus: the raw touch
// points (device pixels) become, batch by batch, a chain of cubic Bezier
// pieces (start point, then control, control, end per piece) that the
// caller draws with move-to and poly-Bezier. A jitter filter drops small
// zig-zags; the curve passes through the midpoints of the kept points and
// is pulled toward the points themselves; each batch leaves in the raw
// array the points the next one starts from, and replaces the provisional
// last piece of the chain.
//
// Coordinates are clamped to +-32,767 before lengths are squared, and the
// squares and cross products are 64-bit: points from the host or stored
// strokes cannot overflow into a negative length.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/arrays/KrTypedArray.h"

using KrPointList = KrTypedArray<KrPoint>;

// One batch: `raw` (in/out) is consumed, `chain` (in/out) extended; `final`
// on the pointer-up event. Fewer than 2 raw points do nothing, and a later
// batch waits for 4.
void SmoothStrokePoints(KrPointList* raw, KrPointList* chain, bool final);
// The smoothing of one run of raw points: a new engine-heap array of
// *count points (the caller frees it with KrFree), null with count 0 when
// there is nothing to smooth or no memory. `raw` keeps the carry-over.
KrPoint* SmoothPointRun(KrPointList* raw, int32_t* count, bool final);
// Whether candidate C, between kept points A, B and the next point D, is a
// small wiggle to drop.
bool IsStrokeJitter(const KrPoint& a, const KrPoint& b, const KrPoint& c, const KrPoint& d);
// The control points around p1 of a three-point curve: out[2..3] and
// out[4..5] lie at p1 -+ (p2 - p0) / 6; with `withFirst` out[0..1] is the
// midpoint of p0 and the first of them (a zero coordinate takes its value).
void StrokeControlPoints(const KrPoint& p0, const KrPoint& p1, const KrPoint& p2, int32_t* out,
                         bool withFirst);
// The midpoint of the segment, computed through its length (p1 when the
// points are equal).
void MidpointOfSegment(const KrPoint& p1, const KrPoint& p2, KrPoint* out);
