// Small view computations the viewer, the continuous layout and the engine
// API share: centring a page smaller than the screen, the continuous fit
// zoom, rectangles and points turned with a rotated screen, sheet cells to
// pixels and back, and the sort order of sheet objects.
//
// Screen rectangles here are KrRect (left, top, right, bottom) as given;
// arithmetic that can overflow 32 bits at large zooms is done in 64 bits.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

struct KrDocView;
struct KrEngineContext;

// A point of a sheet as a cell: the cell's column and row, its origin and the
// point's offset inside it (logical units).
struct SheetCellAnchor {
  SheetCellAnchor() {}
  SheetCellAnchor(const KrPoint& index, const KrPoint& origin, const KrPoint& offset)
      : cellIndex(index), cellOrigin(origin), cellOffset(offset) {}
  void assign(const SheetCellAnchor& other) {
    cellIndex = other.cellIndex;
    cellOrigin = other.cellOrigin;
    cellOffset = other.cellOffset;
  }
  KrPoint cellIndex;   // column, row
  KrPoint cellOrigin;  // logical units
  KrPoint cellOffset;  // logical units
};

// The column and row records of a sheet as the cell conversions read them.
// A page list's cell grid answers it (SheetGridOf, viewer/screen/records/ViewerGridWindow.cpp).
class ViewerSheetGrid {
 public:
  virtual ~ViewerSheetGrid() = default;
  virtual int32_t defaultColumnWidth() const = 0;  // logical units
  virtual int32_t defaultRowHeight() const = 0;
  virtual int32_t columnCount() const = 0;
  virtual int32_t rowCount() const = 0;
  // The record covering column or row `index` (kind 0 columns, 1 rows):
  // the last index of its run, its hidden flag and the size of each member.
  // False when no record covers it (the default size applies).
  virtual bool lookup(int32_t kind, int32_t index, int32_t* lastIndex, bool* hidden,
                      int32_t* size) const = 0;
};

// The largest page size a continuous layout has seen, and that size in
// pixels at zoom value 100 (1 %).
struct ViewerPageSizeInfo {
  int32_t nMaxW = 0;  // logical units
  int32_t nMaxH = 0;
  int32_t nMaxWPx = 0;  // pixels at zoom 100, even
  int32_t nMaxHPx = 0;
};

// Where a page smaller than the screen is drawn (pixels); (0, 0) for sheets
// and in the alternate display mode.
KrPoint ViewerPageCentringOffset(const KrEngineContext* ctx, int32_t pageW, int32_t pageH,
                                 int32_t screenW, int32_t screenH);
// The continuous layout's fit zoom from its page-size info (0 before any
// page was seen).
int32_t ViewerLayoutFitZoom(const ViewerPageSizeInfo& info, const KrDocView* view,
                            const KrRect& screen);
// Records a page size; true when either dimension grew.
bool ViewerTrackPageExtent(ViewerPageSizeInfo* info, int32_t width, int32_t height, int32_t resX,
                           int32_t resY);
// The part of `rect` on the page, in page coordinates; empty (-32767 edges)
// when they do not meet.
KrRect ViewerVisiblePart(const KrRect& page, const KrRect& rect);
// How far a rectangle reaches beyond the screen's left and top edges.
KrPoint ViewerScrolledOut(const KrRect& rect);
// A screen point turned by -angle and moved back into a w x h screen.
KrPoint ViewerRotatePoint(const KrPoint& point, int32_t angle, int32_t w, int32_t h);
// A rectangle turned with a w x h screen (any angle; -90 is 270).
KrRect ViewerRotateRect(const KrRect& rect, int32_t angle, int32_t w, int32_t h);
// Source and destination rectangles of drawing a tile of `tileW` x `tileH`
// whose top-left is at `tileOrigin` on the page into a screen rectangle:
// false when they do not meet.
bool ViewerTileDrawMapping(const KrPoint& tileOrigin, int32_t tileW, int32_t tileH,
                           const KrRect& screen, const KrPoint& scroll, KrRect* source,
                           KrRect* dest);
// The page placed centred, turned by the angle within the screen and clipped.
KrRect ViewerThumbnailPageRect(const KrEngineContext* ctx, int32_t pageW, int32_t pageH,
                               int32_t screenW, int32_t screenH, int32_t angle);
// Cell position (column, row) plus an in-cell pixel offset to pixels; (0, 0)
// beyond the sheet or without a grid.
KrPoint ViewerSheetCellToPixel(const ViewerSheetGrid* sheet, const KrPoint& cell,
                               const KrPoint& inCellOffset, int32_t resX, int32_t resY,
                               int32_t zoom);
// A pixel point to a cell, walking from `start`.
SheetCellAnchor ViewerSheetPixelToCell(const ViewerSheetGrid* sheet, const SheetCellAnchor& start,
                                       const KrPoint& pixel, int32_t resX, int32_t resY,
                                       int32_t zoom);
// qsort order of two sheet objects (int32_t words): by the fifth word, then
// the fourth; 1 when a comes later, -1 otherwise (never 0).
int ViewerCompareByRowColumn(const void* a, const void* b);
// Hooks that do nothing.
void ViewerNoOp(void* unused);
void ViewerNoOpArray(void* const* items, int32_t count);
