// Strong definitions of operations other viewer areas declared before the
// text-object painter and the view geometry existed; each forwards to the
// operation that provides it.
#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "kwp/records/KrRunList.h"
#include "sheet/seams/SheetViewSeam.h"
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
// into the strip of pages and how large the strip is (pixels at the zoom).
void ContinuousLayout::screenPosition(KrPoint* position, KrPoint* extent) const {
  KrPoint pos(0, 0), ext(0, 0);
  int32_t first = 0, last = 0;
  const PageEntry* entry = nullptr;
  if (view != nullptr && entries.visibleRange(screenRect, &first, &last)) {
    entry = entries.entryAt(first);
  }
  if (entry != nullptr) {
    const int32_t zoom = view->m_nZoom;
    KrPoint page = pageSizeAt(entry->page, zoom);
    if (page.x <= 0 || page.y <= 0) {
      page = KrPoint(KrLogToPixel(pageSizeInfo.maxWidth, view->m_nResX, zoom),
                     KrLogToPixelEx(pageSizeInfo.maxHeight, view->m_nResY, false, zoom));
    }
    int32_t widest = page.x;
    for (int32_t i = first; i <= last; ++i) {
      if (const PageEntry* e = entries.entryAt(i))
        widest = std::max(widest, pageSizeAt(e->page, zoom).x);
    }
    const int64_t count = view->m_nPageCount > 0 ? view->m_nPageCount : KrGetPageCount();
    ext = KrPoint(widest, Saturate(static_cast<int64_t>(page.y) * std::max<int64_t>(count, 1)));
    pos = ViewerScrolledOut(entry->pageRect);
    pos.y = Saturate(pos.y + static_cast<int64_t>(page.y) * std::max(entry->page - 1, 0));
  }
  if (position) *position = pos;
  if (extent) *extent = ext;
}
