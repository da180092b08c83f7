// The viewer operations the engine API's view entries call, answered by the
// viewer's own routines (zoom rules, page extents, screen size, document
// binding, screen composition, the word-processor view and the continuous
// layout).
#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "image/KrDib.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/services/KrSheetQueries.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/sheet/SheetViewZoom.h"
#include "viewer/screen/zoom/ViewerZoom.h"
#include "viewer/jobs/ViewerBinding.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerExtentMath.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/kwp/PaintKwpNeeds.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/print/SheetPrint.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/sheet/ViewerScreenCompose.h"
#include "viewer/engine/KrTouchCentreScope_p.h"
#include "viewer/engine/KrPageThumbnailPaint.h"
#include "viewer/screen/cache/PageCache.h"

namespace {

using kr_view_entries::TouchCentreScope;

bool Continuous(const KrDocView* view) {
  return view != nullptr && view->m_pLayout != nullptr && view->m_pLayout->mode == 1;
}

int32_t ContinuousZoom(KrDocView* view, int32_t zoom) {
  const int32_t old = view->m_nZoom;
  const KrPoint anchor = ViewerGetTouchCentre(view);
  view->m_pLayout->zoomAt(anchor, old, zoom);
  view->m_nZoom = zoom;
  // The word-processor and slide views paint their own screen: they take
  // the zoom too, or the screen keeps the old one. Their scroll is in
  // pixels of the old zoom: scaled about the anchor, the document point
  // under it stays there (kept as it was, a page far down the document
  // showed another part of it).
  if (ContinuousLayout::paintsOwnScreen(view)) {
    if (old > 0 && old != zoom) {
      const auto scaled = [&](int32_t scroll, int32_t at) {
        return ViewerSat32((static_cast<int64_t>(scroll) + at) * zoom / old - at);
      };
      view->m_nScrollX = scaled(view->m_nScrollX, anchor.x);
      view->m_nScrollY = scaled(view->m_nScrollY, anchor.y);
    }
    AdaptToScreen_KWP(view);
  }
  return 1;
}

}  // namespace

int32_t ViewerQuickZoom(KrDocView* document, int32_t zoom) {
  if (document == nullptr || zoom <= 0) return 0;
  // The view-mode requests pass their fit as the value (1 the whole page,
  // 2 the page's width); no zoom is that small. Taken as zooms they left
  // the view at a hundredth of a percent.
  if (zoom == 1 || zoom == 2) {
    const int32_t fit = ViewerGetFitZoom(document, zoom == 1 ? kViewerFitPage : kViewerFitWidth);
    if (fit <= 0) return 0;
    zoom = fit;
  }
  if (Continuous(document)) return ContinuousZoom(document, zoom);
  // The word-processor view scales its screen image while the pinch runs.
  if (document->m_nViewKind == 1 || document->m_nViewKind == 3) {
    return SetZoom_KWP(document, zoom, 1, nullptr);
  }
  return ViewerSetZoom(document, zoom) > 0 ? 1 : 0;
}

int32_t ViewerZoomAbout(KrDocView* document, int32_t zoom, int32_t x, int32_t y) {
  if (document == nullptr || zoom <= 0) return 0;
  TouchCentreScope touch(document, x, y);
  if (Continuous(document)) return ContinuousZoom(document, zoom);
  const int32_t old = document->m_nZoom;
  // A workbook keeps the point under (x, y) where it is.
  if (document->m_nViewKind == 2) SheetSetZoomAnchor(document, x, y);
  if (ViewerSetZoom(document, zoom) <= 0) return 0;
  const bool ownRules = document->m_nViewKind >= 1 && document->m_nViewKind <= 3;
  const int32_t reached = document->m_nZoom;
  // No job follows a workbook's zoom: its screen is painted here at the
  // zoom reached, or the screen the host reads keeps the old scale.
  if (document->m_nViewKind == 2) SheetRepaintScreen(document);
  if (!ownRules && old > 0 && reached != old) {
    // Place the page so that the touch centre keeps its spot.
    document->m_nZoom = old;
    ViewerZoomAtPoint(document, reached, old);
    document->m_nZoom = reached;
    const KrPoint min = ViewerGetMinScrollOrigin(document);
    ViewerClampScrollOrigin(document, min.x, min.y);
  }
  return 1;
}

void ViewerScrollBy(int32_t point[2], KrDocView* document, int32_t x, int32_t y, int32_t mode,
                    int32_t touch) {
  if (point == nullptr) return;
  point[0] = point[1] = 0;
  if (document == nullptr) return;
  if (Continuous(document)) {
    const KrPoint moved = document->m_pLayout->clampScroll(KrPoint(x, y));
    document->m_pLayout->scrollBy(moved.x, moved.y);
    point[0] = moved.x;
    point[1] = moved.y;
    return;
  }
  scrollByOffset_Painter(point, document, x, y, mode, touch);
}

void ViewerScrollDirection(int32_t point[2], KrDocView* document, uint16_t direction) {
  if (point == nullptr) return;
  point[0] = point[1] = 0;
  if (document == nullptr) return;
  const KrPoint moved = ViewerScrollCommandDelta(document, direction);
  point[0] = moved.x;
  point[1] = moved.y;
}

int32_t ViewerResize(KrDocView* document, int32_t width, int32_t height, int32_t step) {
  return document ? ViewerChangeScreen(document, width, height, step) : 0;
}

// The viewer drawing its own pages (job-queue mode 1) takes the screen and
// the zoom as its view does: the strip's layout when it shows one, else the
// page's own view.
int32_t ViewerResizeOwnPages(KrDocView* document, int32_t width, int32_t height, int32_t step) {
  if (document == nullptr) return 0;
  if (Continuous(document)) {
    return document->m_pLayout->rotateScreen(width, height, step) ? 1 : 0;
  }
  return ViewerChangeScreen(document, width, height, step);
}

void ViewerZoomToRectOwnPages(KrDocView* document, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
  if (document == nullptr) return;
  if (Continuous(document)) {
    document->m_pLayout->zoomToRect(KrRect(left, top, right, bottom));
  } else {
    ViewerZoomToRect(document, left, top, right, bottom);
  }
}

void ViewerEmptyHook(KrDocView*, int32_t) {}

// The page table's thumbnail when it holds one; else the page is painted
// anew (and kept there while the host keeps thumbnails).
KrDib* ViewerRenderThumbnail(KrDocView* document, int32_t page, int32_t* width, int32_t* height) {
  if (KrDib* cached = ViewerPageThumbnail(document, page, width, height)) return cached;
  if (page < 1 || page > KrGetPageCount()) return nullptr;
  KrDib* painted = ViewerPaintPageThumbnail(document, page, width, height);
  if (painted != nullptr) PageCache::storeThumbnail(document, page, painted);
  return painted;
}

// Command 545: payload +0 page, +4 width, +8 request word (flags), +12 height.
int32_t ViewerSlideThumbnail(KrDocView* document, const KrEngineCommand* request) {
  if (document == nullptr || request == nullptr) return 0;
  KwpThumbnailRequest r;
  r.nEvent = request->nEventType;
  r.pCallback = reinterpret_cast<void*>(request->pfnCallback);
  r.nPage = kr_commands::Word(request, 1);
  r.nWidth = kr_commands::Word(request, 2);
  r.nHeight = kr_commands::Word(request, 4);
  r.nFlags = static_cast<uint32_t>(kr_commands::Word(request, 3));
  return PageThumbnail_KWP(document, &r);
}

// Command 545 on a workbook: the page's A4 image fitted into the wanted
// size, handed to the host as the slides' thumbnails are.
int32_t ViewerSheetThumbnail(KrDocView* document, const KrEngineCommand* request) {
  if (document == nullptr || request == nullptr) return 0;
  ViewerThumbnailRequest r;
  r.nPage = kr_commands::Word(request, 1);
  r.nWidth = kr_commands::Word(request, 2);
  r.nHeight = kr_commands::Word(request, 4);
  r.nFlags = static_cast<uint32_t>(kr_commands::Word(request, 3));
  KrDib thumbnail;
  if (ViewerSheetPageThumbnail(document, &r, &thumbnail) != 1) return 0;
  KwpThumbnailRequest delivery;
  delivery.nEvent = request->nEventType;
  delivery.pCallback = reinterpret_cast<void*>(request->pfnCallback);
  delivery.nPage = r.nPage;
  delivery.nWidth = r.nWidth;
  delivery.nHeight = r.nHeight;
  delivery.nFlags = r.nFlags;
  KrWritePageImage(&thumbnail, &delivery);
  return 1;
}

void ViewerSetPageMode(KrDocView* document, int32_t mode, int32_t) {
  if (document != nullptr) HandsPointer_ViewMode_KWP(document, mode, 0);
}
