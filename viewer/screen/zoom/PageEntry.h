// PageEntry: one page of the continuous layout that is on or near the
// screen: its rectangle on the screen at the current zoom, its loaded page
// record and the tiles rendered for it.
//
// Rectangles are half-open device pixels in screen coordinates (right and
// bottom exclusive), like the tile grid's.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/records/KrViewerHeapNew.h"
#include "viewer/screen/cache/TileGrid.h"

struct KrDocView;

class PageEntry {
 public:
  KR_VIEWER_HEAP_NEW

  PageEntry(int32_t pageNumber, const KrRect& rect) : page(pageNumber), pageRect(rect) {}
  // Frees the record (clearing the view's current page record when it is
  // this one) and the tiles.
  virtual ~PageEntry();
  PageEntry(const PageEntry&) = delete;
  PageEntry& operator=(const PageEntry&) = delete;

  // Frees the page record; `view` (may be null) forgets it when it points at it.
  void freeRecord(KrDocView* view);
  // Clears the mark bytes of the page record (nothing without one).
  void resetRecordMarks(KrDocView* view);
  // The entry's rectangle cut to `rect`, moved to page coordinates, tested
  // with the grid; an empty cut counts as rendered.
  bool isRenderedWithin(const KrRect& rect) const;

  int32_t width() const { return pageRect.right - pageRect.left; }
  int32_t height() const { return pageRect.bottom - pageRect.top; }

  int32_t page;            // 1-based
  TileGrid grid;           // the page's tiles (owned)
  void* record = nullptr;  // the loaded page record (owned), null when not loaded
  KrRect pageRect;
  KrDocView* owner = nullptr;  // the view whose m_pPageRecord may borrow `record`
};
