// Strong definitions of operations other viewer areas declared before the
// text-object painter and the view geometry existed; each forwards to the
// operation that provides it.
#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRunList.h"
#include "sheet/seams/SheetViewSeam.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/records/ViewerTextObject.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"

bool ViewerTilePixelToCell(KrDocView* view, const void* sheetRecord, int32_t zoom,
                           const KrPoint& startIndex, const KrPoint& startOrigin,
                           const KrPoint& pixel, KrPoint* index, KrPoint* origin, KrPoint* offset) {
  const ViewerSheetGrid* grid = SheetGridOf(sheetRecord);
  if (view == nullptr || grid == nullptr) return false;
  const SheetCellAnchor start(startIndex, startOrigin, KrPoint(0, 0));
  const SheetCellAnchor a =
      ViewerSheetPixelToCell(grid, start, pixel, view->m_nResX, view->m_nResY, zoom);
  if (index) *index = a.cellIndex;
  if (origin) *origin = a.cellOrigin;
  if (offset) *offset = a.cellOffset;
  return true;
}

void ViewerDrawTextObject(KrDocView* view, const KrDrawRecord* object, const KrPoint& origin,
                          int32_t flags) {
  if (view == nullptr || object == nullptr || object->typeId() != KrRunList::kType) return;
  // The painter records boxes and the content height in the object itself.
  auto* list = const_cast<KrRunList*>(static_cast<const KrRunList*>(object));
  PaintTextObject(view, view->m_pPainter, list, origin, flags & 1);
}

// ---- The continuous layout's geometry.

namespace {
ViewerPageSizeInfo ToInfo(const ContinuousLayout::PageSizeInfo& in) {
  ViewerPageSizeInfo out;
  out.nMaxW = in.maxWidth;
  out.nMaxH = in.maxHeight;
  out.nMaxWPx = in.pixelWidth100;
  out.nMaxHPx = in.pixelHeight100;
  return out;
}

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}
}  // namespace

int32_t ContinuousLayout::fitZoom(const PageSizeInfo& info, const KrDocView* view,
                                  const KrRect& screen) {
  return ViewerLayoutFitZoom(ToInfo(info), view, screen);
}

bool ContinuousLayout::trackPageExtent(int32_t width, int32_t height, int32_t resX, int32_t resY) {
  ViewerPageSizeInfo info = ToInfo(pageSizeInfo);
  const bool grew = ViewerTrackPageExtent(&info, width, height, resX, resY);
  pageSizeInfo.maxWidth = info.nMaxW;
  pageSizeInfo.maxHeight = info.nMaxH;
  pageSizeInfo.pixelWidth100 = info.nMaxWPx;
  pageSizeInfo.pixelHeight100 = info.nMaxHPx;
  return grew;
}

// The continuous body of the screen-position query: how far the screen is
// into the strip of pages and how large the strip is. Sizes are summed in
// twips and converted once, so that a long strip does not gather a pixel of
// rounding per page.
void ContinuousLayout::screenPosition(KrPoint* position, KrPoint* extent) const {
  KrPoint pos(0, 0), ext(0, 0);
  int32_t first = 0, last = 0;
  const PageEntry* entry = nullptr;
  if (view != nullptr && entries.visibleRange(screenRect, &first, &last)) {
    entry = entries.entryAt(first);
  }
  if (entry != nullptr) {
    const auto* table = static_cast<const PageCacheEntry*>(view->m_pPageTable);
    const auto tableEntry = [&](int32_t page) -> const PageCacheEntry* {
      return table != nullptr && page >= 1 && page <= view->m_nPageTableCount ? table + (page - 1)
                                                                            : nullptr;
    };
    // The page size: of the first visible page with a loaded record, else
    // the first visible page's table entry, else the largest page seen.
    int64_t pageW = 0, pageH = 0;
    for (int32_t i = first; i <= last && pageW == 0; ++i) {
      const PageEntry* e = entries.entryAt(i);
      if (e != nullptr && e->record != nullptr) {
        const auto* record = static_cast<const KrObjectList*>(e->record);
        pageW = record->width;
        pageH = record->height;
      }
    }
    if (pageW == 0) {
      const PageCacheEntry* t = tableEntry(entry->page);
      if (t != nullptr && t->nPageTwipsW != 0 && t->nPageTwipsH != 0) {
        pageW = t->nPageTwipsW;
        pageH = t->nPageTwipsH;
      } else {
        pageW = pageSizeInfo.maxWidth;
        pageH = pageSizeInfo.maxHeight;
      }
    }
    // The strip's width: the widest table entry of the visible pages.
    int64_t widest = 0;
    for (int32_t i = first; i <= last; ++i) {
      const PageEntry* e = entries.entryAt(i);
      const PageCacheEntry* t = e != nullptr ? tableEntry(e->page) : nullptr;
      if (t != nullptr && t->nPageTwipsW > widest) widest = t->nPageTwipsW;
    }
    if (widest == 0) widest = pageW;
    const int32_t zoom = view->m_nZoom;
    const int64_t count = view->m_nPageCount > 0 ? view->m_nPageCount : KrGetPageCount();
    ext = KrPoint(KrLogToPixel(Saturate(widest), view->m_nResX, zoom),
                  KrLogToPixelEx(Saturate(pageH * std::max<int64_t>(count, 1)), view->m_nResY, false,
                                 zoom));
    pos = ViewerScrolledOut(entry->pageRect);
    const int64_t above = pageH * std::max(entry->page - 1, 0);
    pos.y = Saturate(pos.y + static_cast<int64_t>(KrLogToPixelEx(Saturate(above), view->m_nResY,
                                                                   false, zoom)));
  }
  if (position) *position = pos;
  if (extent) *extent = ext;
}
