// Stroke services of the painter for other subsystems: a path stroked at a
// given width straight into the scan converter, a float polyline stroked
// and painted with the current pen, and a polyline whose width changes from
// point to point.
#pragma once

#include <agg_path_storage.h>

#include <cstdint>

#include "common/geometry/KrPointF.h"

class KrPainter;

// Strokes the path at `width` (butt caps, miter joins, miter limit 2,
// pixel-snapped for odd widths when the painter snaps strokes) into the
// painter's scan converter; nothing is rendered.
void KrStrokePathWidth(KrPainter* painter, const agg::path_storage& path, double width);

// Strokes the polyline (each point moved by the offset, none when null) with
// the current pen, unsnapped, and paints it. False without a target, a pen
// or with the null pen, or for fewer than 2 points.
bool KrStrokeFloatPolyline(KrPainter* painter, const KrPointF* points, int32_t count,
                           const KrPointF* offset);

// A polyline whose width changes from point to point (widths[i] at point i),
// filled as one polygon: the end segments keep the pen's caps, each inner
// point contributes the two side points of its segment's end. False as
// KrStrokeFloatPolyline, and when the polygon cannot be allocated.
bool KrStrokeVariableWidth(KrPainter* painter, const KrPointF* points, const float* widths,
                           int32_t count, const KrPointF* offset);
