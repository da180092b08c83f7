/*
 * Turns paths and polylines into stroke outlines for the painter's scan converter.
 * KrStrokePathWidth stops once the outline is loaded, while the two polyline functions check the
 * painter and pen first, send their shape through KrSendTransformed and then paint it with
 * PaintWithPen. The variable-width stroke is assembled from separately stroked segments, so it
 * depends on the vertex order AGG gives a single segment: the start side first, then the end side.
 */
#include "graphics/painter/KrStrokeServices.h"

#include <agg_conv_stroke.h>
#include <agg_scanline_p.h>

#include <vector>

#include "common/context/KrHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPainter_p.h"
#include "graphics/painter/KrPen.h"

namespace {

// A line needs two points; the target and pen are checked here because the callers use
// painter->m_pPen without another test.
bool CanStroke(const KrPainter* painter, const void* points, int32_t count) {
  return painter != nullptr && painter->hasTarget() && points != nullptr && count >= 2 &&
         KrPenVisible(painter->m_pPen);
}

// Renders the scan converter with the pen over an empty box, the coverage
// map off for the call.
void PaintWithPen(KrPainter* painter) {
  const uint8_t coverage = painter->m_nCoverageMode;
  painter->m_nCoverageMode = 0;
  agg::scanline_p8 sl;
  painter->fillOutlineWith(&sl, 0, 0, 0, 0);
  painter->m_nCoverageMode = coverage;
}

// The outline of the segment a -> b stroked alone at `width` with `cap`
// (join 0, unsnapped), every vertex in order.
std::vector<double> SegmentOutline(double ax, double ay, double bx, double by, double width,
                                   uint8_t cap) {
  agg::path_storage segment;
  segment.move_to(ax, ay);
  segment.line_to(bx, by);
  agg::conv_stroke<agg::path_storage> stroke(segment);
  KrStrokeParams params;
  params.width = width;
  params.cap = cap;
  KrApplyStroke(stroke, params);
  std::vector<double> out;
  stroke.rewind(0);
  double x, y;
  unsigned cmd;
  while (!agg::is_stop(cmd = stroke.vertex(&x, &y))) {
    // The closing end-poly command carries no point; keeping it would break the x, y pairs the
    // caller indexes.
    if (!agg::is_vertex(cmd)) continue;
    out.push_back(x);
    out.push_back(y);
  }
  return out;
}

}  // namespace

void KrStrokePathWidth(KrPainter* painter, const agg::path_storage& path, double width) {
  if (painter == nullptr || !painter->hasTarget()) return;
  KrStrokeParams params;
  params.width = width;
  const int32_t w = static_cast<int32_t>(width);
  // Snapping needs the painter's flag and a width that is at most 1 or a whole odd number: 3
  // qualifies, 2 and 2.5 do not.
  const bool snap = (painter->m_nStrokeFlags & 1) && (std::fabs(width) <= 1 || (w == width && (w & 1)));
  KrCellRasterizer& ras = painter->m_raster.m_rasterizer;
  params.snap = snap;
  agg::path_storage copy;
  // Reading an AGG path moves its internal read position, hence the cast; the stroke then works on
  // the copy and the caller's vertices stay unchanged.
  copy.concat_path(const_cast<agg::path_storage&>(path), 0);
  KrSnapStroke<agg::path_storage> stroke(copy);
  KrApplyStroke(stroke, params);
  ras.addPath(stroke, 0);
}

bool KrStrokeFloatPolyline(KrPainter* painter, const KrPointF* points, int32_t count,
                           const KrPointF* offset) {
  if (!CanStroke(painter, points, count)) return false;
  const double ox = offset ? offset->x : 0, oy = offset ? offset->y : 0;
  agg::path_storage path;
  path.move_to(points[0].x + ox, points[0].y + oy);
  for (int32_t i = 1; i < count; ++i) path.line_to(points[i].x + ox, points[i].y + oy);
  const agg::trans_affine identity;
  // A collecting pen receives the bare centre line, since its image is drawn along the lines and
  // not inside an outline.
  if (painter->m_pPen->collectsPath()) {
    KrSendTransformed(painter, path, identity, false);
  } else {
    KrStrokeParams params = KrPenStroke(painter);
    params.snap = false;
    agg::conv_stroke<agg::path_storage> stroke(path);
    KrApplyStroke(stroke, params);
    KrSendTransformed(painter, stroke, identity, false);
  }
  PaintWithPen(painter);
  return true;
}

bool KrStrokeVariableWidth(KrPainter* painter, const KrPointF* points, const float* widths,
                           int32_t count, const KrPointF* offset) {
  if (!CanStroke(painter, points, count) || widths == nullptr) return false;
  const double ox = offset ? offset->x : 0, oy = offset ? offset->y : 0;
  auto X = [&](int32_t i) { return points[i].x + ox; };
  auto Y = [&](int32_t i) { return points[i].y + oy; };
  const uint8_t cap = painter->wideLineStyle();
  // The end segments with their caps: the first half of each outline is
  // its start side, the second its end side.
  const std::vector<double> first = SegmentOutline(X(0), Y(0), X(1), Y(1), widths[0], cap);
  const std::vector<double> last = SegmentOutline(X(count - 2), Y(count - 2), X(count - 1),
                                                  Y(count - 1), widths[count - 1], cap);
  // Half of the vertices, counted in doubles and kept even so that no x, y pair is split: 8
  // doubles give 4, and 10 also give 4.
  const size_t firstHalf = first.size() / 4 * 2, lastHalf = last.size() / 4 * 2;
  const int64_t inner = count - 2;
  // An upper bound: both end outlines count in full though about half of each is used, and an
  // inner point needs at most 4 doubles. The two fill positions therefore cannot cross.
  const int64_t doubles = static_cast<int64_t>(first.size() + last.size()) + 4 * inner;
  if (doubles <= 0 || doubles * static_cast<int64_t>(sizeof(double)) > INT32_MAX) return false;
  auto* polygon = static_cast<double*>(KrMalloc(static_cast<int32_t>(doubles * sizeof(double))));
  if (polygon == nullptr) return false;
  // Out along one side, back along the other.
  int64_t front = 0, back = doubles;
  for (size_t i = 0; i < firstHalf; ++i) polygon[front++] = first[i];
  for (int32_t k = 1; k <= count - 2; ++k) {
    // Cap 0 makes the outline of a segment with length exactly four vertices. Elements 4 to 7 are
    // the pair at its end, point k, already set apart by widths[k].
    const std::vector<double> seg = SegmentOutline(X(k - 1), Y(k - 1), X(k), Y(k), widths[k], 0);
    if (seg.size() != 8) continue;  // a point repeating the one before adds no side points
    polygon[front++] = seg[4];
    polygon[front++] = seg[5];
    // The position moves down before each write, so y goes in first and the pair still reads as x,
    // y from low to high.
    polygon[--back] = seg[7];
    polygon[--back] = seg[6];
  }
  for (size_t i = last.size() - lastHalf; i < last.size(); ++i) polygon[front++] = last[i];
  agg::path_storage path;
  bool started = false;
  auto add = [&](double x, double y) {
    if (started) {
      path.line_to(x, y);
    } else {
      path.move_to(x, y);
      started = true;
    }
  };
  for (int64_t i = 0; i + 1 < front; i += 2) add(polygon[i], polygon[i + 1]);
  // The back part was filled from the top down, so reading it upwards returns from the last inner
  // point to the first. The unused gap between front and back is skipped.
  for (int64_t i = back; i + 1 < doubles; i += 2) add(polygon[i], polygon[i + 1]);
  KrFree(polygon);
  if (!started) return true;
  path.end_poly(agg::path_flags_close);
  const agg::trans_affine identity;
  KrSendTransformed(painter, path, identity, false);
  PaintWithPen(painter);
  return true;
}
