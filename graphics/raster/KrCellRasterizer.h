// KrCellRasterizer: the painter's scan converter. Path commands in device
// pixels (doubles) are converted to 24.8 fixed point (saturating, so huge
// coordinates cannot overflow; non-finite vertices are dropped), clipped to
// the clip box by AGG's saturating integer clipper and kept as clipped edges.
// When the rows are asked for, the edges become either AGG cells
// (rasterizer_cells_aa: exact area coverage 0..255, then the fill rule and
// the coverage table) or, in aliased mode, whole-row crossings swept with
// coverage 255. Deciding at sweep time lets callers (the clip region, the
// anti-aliasing-off fills) switch the aliased flag after adding the outline.
//
// Clipping is always on: before the first resetClip the clip box is empty.
// The box is at most 16,383 pixels wide, which keeps every clipped edge
// shorter than the length at which AGG's cell generator loses coverage.
#pragma once

#include <agg_basics.h>
#include <agg_rasterizer_cells_aa.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_rasterizer_sl_clip.h>
#include <agg_scanline_p.h>

#include <cstdint>

class KrCellRasterizer {
 public:
  enum CoverageMode : uint32_t { kCoverageLinear = 0, kCoverageSquare = 1, kCoverageThreshold = 2 };

  // Entry i of the coverage table of a mode (mode 0: i itself). Mode 1 is
  // the square law round(255 (i / 255)^2), mode 2 the threshold at 112.
  static uint8_t coverageTable(uint32_t mode, int i);

  KrCellRasterizer();
  ~KrCellRasterizer();
  KrCellRasterizer(const KrCellRasterizer&) = delete;
  KrCellRasterizer& operator=(const KrCellRasterizer&) = delete;

  // Clears edges, cells, bounds and status; auto-close on, aliased flag,
  // coverage mode and move-to-ignored flag cleared. The fill rule stays.
  void reset();
  // Clears edges, cells, bounds and status (flags and fill rule stay) and
  // sets the clip box: values <= 0 (and NaN) become 0, others 24.8 rounded
  // half away from zero, capped; the box is normalised.
  void resetClip(double x1, double y1, double x2, double y2);

  // 1 move-to, 2..14 line-to, end-of-polygon with the close flag closes.
  void addVertex(double x, double y, unsigned command);
  void moveTo(double x, double y) { addVertex(x, y, agg::path_cmd_move_to); }
  void lineTo(double x, double y) { addVertex(x, y, agg::path_cmd_line_to); }
  void closePolygon();
  template <class VertexSource>
  void addPath(VertexSource& vs, unsigned pathId = 0) {
    double x = 0, y = 0;
    unsigned cmd;
    vs.rewind(pathId);
    while (!agg::is_stop(cmd = vs.vertex(&x, &y))) addVertex(x, y, cmd);
  }

  // Closes the open contour and builds and sorts the cells (or crossings);
  // false when there are none or sorting ran out of memory. Calling it again
  // for the same shape answers the same without rebuilding.
  bool rewindScanlines();
  // The next row at or after `row` (and below endRow) with at least one run,
  // into `sl` (reset by the caller for minX()..maxX()); `row` moves past it.
  // Reads only sorted state, so two bands may sweep disjoint rows at once.
  bool sweepScanline(agg::scanline_p8& sl, int& row, int endRow) const;

  void setFillRule(agg::filling_rule_e rule) { m_eFillRule = rule; }
  agg::filling_rule_e fillRule() const { return m_eFillRule; }
  void setAutoClose(bool on) { m_bAutoClose = on; }
  void setAliased(bool on) { m_bAliased = on ? 1 : 0; }
  bool aliased() const { return m_bAliased != 0; }
  void setCoverageMode(uint32_t mode) { m_nCoverageMode = mode; }
  uint32_t coverageMode() const { return m_nCoverageMode; }
  void setMoveToIgnored(bool on) { m_bMoveToIgnored = on ? 1 : 0; }

  // The clip box (24.8 fixed point, normalised).
  int clipX1() const { return m_nClipX1; }
  int clipY1() const { return m_nClipY1; }
  int clipX2() const { return m_nClipX2; }
  int clipY2() const { return m_nClipY2; }

  // Integer pixel bounds of the clipped edges (min > max when there are none).
  int minX() const { return m_nMinX; }
  int minY() const { return m_nMinY; }
  int maxX() const { return m_nMaxX; }
  int maxY() const { return m_nMaxY; }
  // Float bounds of every clipped edge end point.
  float floatMinX() const { return m_fMinX; }
  float floatMinY() const { return m_fMinY; }
  float floatMaxX() const { return m_fMaxX; }
  float floatMaxY() const { return m_fMaxY; }
  bool hasEdges() const { return m_nEdges != 0; }
  // The row the non-range render loops start from (set by rewindScanlines).
  int scanRow() const { return m_nScanRow; }

  // Clipped edge sink for the AGG clipper.
  void line(int x1, int y1, int x2, int y2);

 private:
  using Cells = agg::rasterizer_cells_aa<agg::cell_aa>;
  struct Edge {
    int32_t x1, y1, x2, y2;
  };
  struct Crossing {
    int32_t y, x, winding;
  };

  void clearShape();
  void newCells();
  bool buildCells();
  bool buildCrossings();
  unsigned alphaOf(int area) const;
  bool sweepAliased(agg::scanline_p8& sl, int& row, int endRow) const;
  bool inside(int winding) const;

  alignas(Cells) unsigned char m_cellStorage[sizeof(Cells)];
  // Lives in m_cellStorage. After a failed sort the store's own arrays are
  // unsafe to free; it is abandoned (its blocks stay with the heap, which
  // releases them with the pool) and a fresh store is built in its place.
  Cells* m_pCells = nullptr;
  agg::rasterizer_sl_clip_int_sat m_clipper;

  Edge* m_pEdges = nullptr;  // owned, engine heap
  int32_t m_nEdges = 0;
  int32_t m_nEdgeCapacity = 0;
  Crossing* m_pCrossings = nullptr;  // owned, engine heap
  int32_t m_nCrossings = 0;

  agg::filling_rule_e m_eFillRule = agg::fill_non_zero;
  bool m_bAutoClose = true;
  uint8_t m_bAliased = 0;
  uint32_t m_nCoverageMode = kCoverageLinear;
  uint8_t m_bMoveToIgnored = 0;
  int m_nStatus = 0;  // 0 initial, 1 move-to, 2 line-to, 3 closed
  int m_nStartX = 0;
  int m_nStartY = 0;
  bool m_bSorted = false;  // cells or crossings are built for the current edges
  bool m_bHasRows = false;
  bool m_bSweptAliased = false;
  int m_nScanRow = 0;

  int m_nClipX1 = 0, m_nClipY1 = 0, m_nClipX2 = 0, m_nClipY2 = 0;
  int m_nMinX, m_nMinY, m_nMaxX, m_nMaxY;
  float m_fMinX, m_fMinY, m_fMaxX, m_fMaxY;
};
