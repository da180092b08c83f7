/*
 * Turns polygon outlines into scanlines of coverage. Vertices pass through a clipper that calls
 * line() with the clipped edges, which are stored in 24.8 fixed point. rewindScanlines closes the
 * outline and builds either anti-aliased cells or, in aliased mode, a sorted list of row
 * crossings. sweepScanline then delivers one non-empty row at a time, with the position held by
 * the caller. Once built, a shape accepts no more line vertices.
 */
#include "graphics/raster/KrCellRasterizer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "common/context/KrHeap.h"

namespace {

constexpr int kShift = agg::poly_subpixel_shift;  // 8: 24.8 fixed point
// Clip limits in pixels: the widest target, and a height that keeps every
// 24.8 coordinate inside the saturating converter's range.
constexpr double kMaxClipX = 16383.0;
// 4194303 * 256 = 1,073,741,568, about half the int range, so the difference of two clipped
// coordinates still fits in an int.
constexpr double kMaxClipY = 4194303.0;

struct Tables {
  uint8_t square[256];
  uint8_t threshold[256];
  Tables() {
    for (int i = 0; i < 256; ++i) {
      const double v = 255.0 * (i / 255.0) * (i / 255.0);
      // Squares the cover as a fraction of 255: 128 gives 64.25, stored as 64.
      square[i] = static_cast<uint8_t>(std::floor(v + 0.5));
      // A hard step: 111 becomes 0 and 112 becomes 255.
      threshold[i] = i < 112 ? 0 : 255;
    }
  }
};
const Tables kTables;

// Rounds a pixel position to 24.8 after limiting it to 0..limit: 10.5 becomes 2688.
int ClipCoord(double v, double limit) {
  if (!(v > 0.0)) return 0;  // also NaN
  if (v > limit) v = limit;
  return static_cast<int>(v * 256.0 + 0.5);  // positive: half away from zero
}

inline int Upscale(double v) { return agg::ras_conv_int_sat::upscale(v); }

}  // namespace

// An index outside 0..255 is clamped, and a mode other than the two tabled ones returns the index
// itself.
uint8_t KrCellRasterizer::coverageTable(uint32_t mode, int i) {
  i = std::clamp(i, 0, 255);
  if (mode == kCoverageSquare) return kTables.square[i];
  if (mode == kCoverageThreshold) return kTables.threshold[i];
  return static_cast<uint8_t>(i);
}

KrCellRasterizer::KrCellRasterizer() {
  // Must come first, since reset() reaches the cell store through m_pCells.
  newCells();
  m_clipper.clip_box(0, 0, 0, 0);
  reset();
}

KrCellRasterizer::~KrCellRasterizer() {
  // The store was built in place inside this object, so it is destroyed by hand and not deleted.
  if (m_pCells) m_pCells->~Cells();
  KrFree(m_pEdges);
  KrFree(m_pCrossings);
}

void KrCellRasterizer::newCells() { m_pCells = new (m_cellStorage) Cells(); }

// The edge buffer and its capacity are kept for the next shape; only the counts are reset. The
// bounds start inverted so that the first edge sets them.
void KrCellRasterizer::clearShape() {
  m_pCells->reset();
  m_nEdges = 0;
  m_nCrossings = 0;
  m_nStatus = 0;
  m_bSorted = false;
  m_bHasRows = false;
  m_nScanRow = 0;
  m_nMinX = m_nMinY = INT32_MAX;
  m_nMaxX = m_nMaxY = INT32_MIN;
  m_fMinX = m_fMinY = FLT_MAX;
  m_fMaxX = m_fMaxY = -FLT_MAX;
}

void KrCellRasterizer::reset() {
  clearShape();
  m_bAutoClose = true;
  m_bAliased = 0;
  m_nCoverageMode = kCoverageLinear;
  m_bMoveToIgnored = 0;
}

void KrCellRasterizer::resetClip(double x1, double y1, double x2, double y2) {
  // Stored edges were cut to the old box, so they cannot be kept for a new one.
  clearShape();
  int cx1 = ClipCoord(x1, kMaxClipX), cy1 = ClipCoord(y1, kMaxClipY);
  int cx2 = ClipCoord(x2, kMaxClipX), cy2 = ClipCoord(y2, kMaxClipY);
  m_clipper.clip_box(cx1, cy1, cx2, cy2);  // normalises
  m_nClipX1 = std::min(cx1, cx2), m_nClipX2 = std::max(cx1, cx2);
  m_nClipY1 = std::min(cy1, cy2), m_nClipY2 = std::max(cy1, cy2);
}

void KrCellRasterizer::line(int x1, int y1, int x2, int y2) {
  // Both end points count for the bounds, in either mode.
  const int ex1 = x1 >> kShift, ex2 = x2 >> kShift, ey1 = y1 >> kShift, ey2 = y2 >> kShift;
  m_nMinX = std::min({m_nMinX, ex1, ex2});
  m_nMaxX = std::max({m_nMaxX, ex1, ex2});
  m_nMinY = std::min({m_nMinY, ey1, ey2});
  m_nMaxY = std::max({m_nMaxY, ey1, ey2});
  const float s = 1.0f / 256.0f;
  m_fMinX = std::min({m_fMinX, x1 * s, x2 * s});
  m_fMaxX = std::max({m_fMaxX, x1 * s, x2 * s});
  m_fMinY = std::min({m_fMinY, y1 * s, y2 * s});
  m_fMaxY = std::max({m_fMaxY, y1 * s, y2 * s});
  if (m_nEdges == m_nEdgeCapacity) {
    // Out of memory: further edges are dropped, what is stored still draws.
    // Large blocks from the start: the heap answers null for them when it is
    // exhausted, where small requests would end the unit of work.
    const int32_t capacity = m_nEdgeCapacity ? m_nEdgeCapacity * 2 : 1024;
    if (capacity > INT32_MAX / static_cast<int32_t>(sizeof(Edge))) return;
    // The result goes to a separate variable first, so a failed request does not overwrite
    // m_pEdges with null.
    void* grown = KrRealloc(m_pEdges, capacity * static_cast<int32_t>(sizeof(Edge)));
    if (!grown) return;
    m_pEdges = static_cast<Edge*>(grown);
    m_nEdgeCapacity = capacity;
  }
  m_pEdges[m_nEdges++] = Edge{x1, y1, x2, y2};
}

void KrCellRasterizer::closePolygon() {
  // The status runs 0 for no start point, 1 after a move-to, 2 after a line and 3 once closed.
  // Acting only on 2 means a second call adds no further edge.
  if (m_nStatus == 2) {
    m_clipper.line_to(*this, m_nStartX, m_nStartY);
    m_nStatus = 3;
  }
}

void KrCellRasterizer::addVertex(double x, double y, unsigned command) {
  if (agg::is_move_to(command)) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // Continue one chain of edges across sub-paths (the chain's first
    // move-to still places its start).
    if (m_bMoveToIgnored && m_nStatus != 0) return;
    // A move-to that gets here after a sweep starts a new shape. Clearing sets the status to 0, so
    // the close below adds nothing of the old outline.
    if (m_bSorted) clearShape();
    if (m_bAutoClose) closePolygon();
    m_nStartX = Upscale(x);
    m_nStartY = Upscale(y);
    m_clipper.move_to(m_nStartX, m_nStartY);
    m_nStatus = 1;
    return;
  }
  if (agg::is_vertex(command)) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (m_nStatus == 0) return;  // no start point: nothing to draw from
    if (m_bSorted) return;       // swept shape: a new one starts with a move-to
    m_clipper.line_to(*this, Upscale(x), Upscale(y));
    m_nStatus = 2;
    return;
  }
  if (agg::is_close(command)) closePolygon();
}

bool KrCellRasterizer::rewindScanlines() {
  if (m_bSorted) return m_bHasRows;
  if (m_bAutoClose) closePolygon();
  m_bSorted = true;
  // The mode is copied because the sweep must read the structure built here, even if m_bAliased
  // changes afterwards.
  m_bSweptAliased = m_bAliased != 0;
  m_bHasRows = m_bSweptAliased ? buildCrossings() : buildCells();
  m_nScanRow = m_bSweptAliased ? (m_nCrossings ? m_pCrossings[0].y : 0) : m_pCells->min_y();
  return m_bHasRows;
}

bool KrCellRasterizer::buildCells() {
  m_pCells->reset();
  try {
    for (int32_t i = 0; i < m_nEdges; ++i) {
      const Edge& e = m_pEdges[i];
      m_pCells->line(e.x1, e.y1, e.x2, e.y2);
    }
  } catch (const std::bad_alloc&) {
    // Cells stored so far still draw (the store stays consistent when a
    // block cannot be had).
  }
  // sort_cells cannot recover from a failed allocation half-way; the heap
  // must hold both of its arrays at once before it runs.
  if (m_pCells->total_cells() != 0) {
    // Both blocks are requested while the other is still held, then freed for the sort to use.
    // Rows 0 to 99 ask for (99 + 17) * 8 = 928 bytes.
    const int64_t cellBytes = (static_cast<int64_t>(m_pCells->total_cells()) + 17) * 8;
    const int64_t rowBytes = (static_cast<int64_t>(m_pCells->max_y()) - m_pCells->min_y() + 17) * 8;
    if (cellBytes > INT32_MAX || rowBytes > INT32_MAX || rowBytes <= 0) return false;
    void* cellProbe = KrMalloc(static_cast<int32_t>(cellBytes));
    void* rowProbe = cellProbe ? KrMalloc(static_cast<int32_t>(rowBytes)) : nullptr;
    KrFree(rowProbe);
    KrFree(cellProbe);
    if (!rowProbe) return false;
  }
  try {
    m_pCells->sort_cells();
  } catch (const std::bad_alloc&) {
    newCells();  // abandon the store (see m_pCells)
    return false;
  }
  return m_pCells->total_cells() != 0;
}

bool KrCellRasterizer::buildCrossings() {
  int64_t count = 0;
  for (int32_t i = 0; i < m_nEdges; ++i) {
    const Edge& e = m_pEdges[i];
    // One crossing for each row step: an edge from y 2.5 to 5.25 goes from row 2 to row 5 and
    // gives three, on rows 2, 3 and 4. Leaving out the lower row keeps a vertex shared by two
    // edges from counting twice.
    count += std::abs((e.y2 >> kShift) - (e.y1 >> kShift));
  }
  if (count == 0) return false;
  if (count > INT32_MAX / static_cast<int64_t>(sizeof(Crossing))) return false;
  KrFree(m_pCrossings);
  m_pCrossings = static_cast<Crossing*>(
      KrMalloc(static_cast<int32_t>(count * static_cast<int64_t>(sizeof(Crossing)))));
  if (!m_pCrossings) return false;
  int32_t n = 0;
  for (int32_t i = 0; i < m_nEdges; ++i) {
    const Edge& e = m_pEdges[i];
    const int ey1 = e.y1 >> kShift, ey2 = e.y2 >> kShift;
    if (ey1 == ey2) continue;
    const int rows = std::abs(ey2 - ey1);
    // The x change for each row in 24.8. From x 0 to 10 over four rows it is 640, giving columns
    // 0, 2, 5 and 7.
    const int64_t step = (static_cast<int64_t>(e.x2) - e.x1) / rows;
    if (ey2 > ey1) {
      for (int k = 0; k < rows; ++k) {
        m_pCrossings[n++] = Crossing{ey1 + k, static_cast<int32_t>((e.x1 + k * step) >> kShift), 1};
      }
    } else {
      // Upward edges start at k = 1 to fill the same rows as downward ones. The division drops a
      // remainder, so the last crossing takes e.x2 itself, the exact upper end.
      for (int k = 1; k <= rows; ++k) {
        const int32_t x =
            k == rows ? e.x2 >> kShift : static_cast<int32_t>((e.x1 + k * step) >> kShift);
        m_pCrossings[n++] = Crossing{ey1 - k, x, -1};
      }
    }
  }
  m_nCrossings = n;
  // Row order lets sweepAliased search by row; x order within a row lets it add up the winding
  // from left to right.
  std::sort(m_pCrossings, m_pCrossings + n, [](const Crossing& a, const Crossing& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  return true;
}

bool KrCellRasterizer::inside(int winding) const {
  return m_eFillRule == agg::fill_even_odd ? (winding & 1) != 0 : winding != 0;
}

unsigned KrCellRasterizer::alphaOf(int area) const {
  // The shift is 9. A fully covered pixel has area 256 * 512 = 131072, which gives 256 and is
  // capped at 255 below.
  int cover = area >> (kShift * 2 + 1 - 8);
  if (cover < 0) cover = -cover;
  if (m_eFillRule == agg::fill_even_odd) {
    // Folds the cover so that it rises to 256 and falls back: two overlapping layers, 512, give 0,
    // and 384 gives 128.
    cover &= 511;
    if (cover > 256) cover = 512 - cover;
  }
  if (cover > 255) cover = 255;
  switch (m_nCoverageMode) {
    case kCoverageSquare:
      return kTables.square[cover];
    case kCoverageThreshold:
      return kTables.threshold[cover];
    default:
      return static_cast<unsigned>(cover);
  }
}

bool KrCellRasterizer::sweepScanline(agg::scanline_p8& sl, int& row, int endRow) const {
  if (!m_bSorted || !m_bHasRows) return false;
  if (m_bSweptAliased) return sweepAliased(sl, row, endRow);
  const int last = std::min(m_pCells->max_y(), endRow - 1);
  if (row < m_pCells->min_y()) row = m_pCells->min_y();
  for (; row <= last; ++row) {
    sl.reset_spans();
    unsigned numCells = m_pCells->scanline_num_cells(static_cast<unsigned>(row));
    const agg::cell_aa* const* cells = m_pCells->scanline_cells(static_cast<unsigned>(row));
    int cover = 0;
    while (numCells) {
      const agg::cell_aa* cur = *cells;
      int x = cur->x;
      int area = cur->area;
      cover += cur->cover;
      // Cells in the same column are summed before any alpha is computed, so each pixel is emitted
      // once.
      while (--numCells) {
        cur = *++cells;
        if (cur->x != x) break;
        area += cur->area;
        cover += cur->cover;
      }
      if (area) {
        // An edge down the middle of a pixel has cover 256 and area 65536, so (131072 - 65536) >>
        // 9 = 128. The multiplication stands in for a left shift because cover may be negative.
        const unsigned alpha = alphaOf(cover * (1 << (kShift + 1)) - area);
        if (alpha) sl.add_cell(x, alpha);
        ++x;
      }
      // No edge touches the pixels up to the next cell, so one alpha serves them all. With a zero
      // area x was not advanced, and the cell's own pixel joins this span.
      if (numCells && cur->x > x) {
        const unsigned alpha = alphaOf(cover * (1 << (kShift + 1)));
        if (alpha) sl.add_span(x, static_cast<unsigned>(cur->x - x), alpha);
      }
    }
    if (sl.num_spans()) {
      sl.finalize(row);
      // row is left one past the delivered row, ready for the next call.
      ++row;
      return true;
    }
  }
  return false;
}

bool KrCellRasterizer::sweepAliased(agg::scanline_p8& sl, int& row, int endRow) const {
  const Crossing* begin = m_pCrossings;
  const Crossing* end = m_pCrossings + m_nCrossings;
  const Crossing* it =
      std::lower_bound(begin, end, row, [](const Crossing& c, int y) { return c.y < y; });
  while (it != end && it->y < endRow) {
    const int y = it->y;
    sl.reset_spans();
    int winding = 0;
    while (it != end && it->y == y) {
      const int x = it->x;
      // All crossings at one x are added before the test, so coincident edges of opposite
      // direction cancel and leave no sliver.
      while (it != end && it->y == y && it->x == x) {
        winding += it->winding;
        ++it;
      }
      if (it != end && it->y == y && it->x > x && inside(winding)) {
        // The right crossing is excluded: crossings at 2 and 7 fill the five pixels 2 to 6.
        sl.add_span(x, static_cast<unsigned>(it->x - x), 255);
      }
    }
    if (sl.num_spans()) {
      sl.finalize(y);
      row = y + 1;
      return true;
    }
  }
  row = endRow;
  return false;
}
