// Point mapping between the screen and the pages: the word-processor view
// maps through its own page positions, the record documents through their
// continuous layout or the single page placed on the screen.
#include "viewer/engine/KrTouchQueries.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/cache/TilesNeeds.h"

namespace {

bool IsWordClass(int32_t cls) { return cls == 1 || cls == 3; }

bool Inside(int32_t x, int32_t y, const KrRect& r) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

KwpPage* WordPageNear(const KwpView& view, int32_t x, int32_t y, int32_t* number) {
  KwpPageArray* pages = view.shownPages();
  int64_t cx = 0, cy = 0;
  view.screenToCanvas(x, y, &cx, &cy);
  const int64_t gap = KwpView::kPageGap;
  for (int32_t i = view.firstVisiblePage; i <= view.lastVisiblePage; ++i) {
    KwpPage* page = pages->getAt(i);
    if (page == nullptr) break;
    const int64_t l = view.pageX(i), t = view.pageY(i);
    if (cx >= l - gap && cx < l + page->getWidth() + gap && cy >= t - gap && cy < t + page->getHeight() + gap) {
      *number = i;
      return page;
    }
  }
  return nullptr;
}

int32_t WordTouch(KwpDoc* doc, int32_t* x, int32_t* y, int32_t* page, int32_t flags) {
  const KwpView& view = doc->m_view;
  KwpPageArray* pages = view.shownPages();
  if (pages == nullptr) return 0;
  if ((flags & kKrTouchDirectionMask) == 0) {
    if (*page < 1 || *page > pages->getCount()) return 0;
    KrPoint pt(*x, *y);
    view.docToScreenPointByNumber(*page, &pt);
    *x = pt.x;
    *y = pt.y;
    return 1;
  }
  int32_t number = 0;
  KwpPage* hit = view.findPageAtPoint(*x, *y, true, &number, true);
  if (hit == nullptr) {
    if ((flags & kKrTouchOutside) == 0) return 0;
    if ((view.layoutFlags & 2) != 0) {
      // Pages side by side: the first visible page whose box, widened by the
      // gap between pages, holds the point; none when it is far from all.
      hit = WordPageNear(view, *x, *y, &number);
    } else {
      // One page on the screen takes any point.
      number = view.currentPage;
      hit = pages->getAt(number);
    }
    if (hit == nullptr) return 0;
  }
  KrPoint pt(*x, *y);
  view.screenToDocPoint(hit, &pt);
  const bool inPage = pt.x >= 0 && pt.y >= 0 && pt.x < hit->getWidth() && pt.y < hit->getHeight();
  if (!inPage && (flags & kKrTouchOutside) == 0) return 0;
  *x = pt.x;
  *y = pt.y;
  *page = number;
  return 1;
}

// One page shown on the screen: its size in twips at a resolution.
struct ShownPage {
  int32_t resX, resY, width, height;
};

ShownPage RecordPage(const KrDocView* view) { return {view->m_nResX, view->m_nResY, view->m_nPageW, view->m_nPageH}; }

// The page placed at `origin` (pixels) on a screen of `width` x `height`:
// the point maps when it lies in the page's part of the screen.
// The host gives the scroll position, size and zoom: sums and differences
// stay in 32 bits however far apart they are.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t SinglePageTouch(const ShownPage& page, KrPoint origin, int32_t width, int32_t height, int32_t zoom,
                        int32_t* x, int32_t* y, int32_t flags) {
  if (page.resX <= 0 || page.resY <= 0 || zoom <= 0) return 0;
  if ((flags & kKrTouchDirectionMask) == 0) {
    *x = Clamp32(int64_t{KrLogToPixel(*x, page.resX, zoom)} + origin.x);
    *y = Clamp32(int64_t{KrLogToPixel(*y, page.resY, zoom)} + origin.y);
    return 1;
  }
  KrRect shown(origin.x, origin.y, Clamp32(int64_t{origin.x} + KrLogToPixel(page.width, page.resX, zoom)),
               Clamp32(int64_t{origin.y} + KrLogToPixel(page.height, page.resY, zoom)));
  shown.left = std::max(shown.left, 0);
  shown.top = std::max(shown.top, 0);
  shown.right = std::min(shown.right, width);
  shown.bottom = std::min(shown.bottom, height);
  if (!Inside(*x, *y, shown) && (flags & kKrTouchOutside) == 0) return 0;
  *x = KrPixelToLog(Clamp32(int64_t{*x} - origin.x), page.resX, zoom);
  *y = KrPixelToLog(Clamp32(int64_t{*y} - origin.y), page.resY, zoom);
  return 1;
}

int32_t RecordTouch(KrDocView* view, int32_t* x, int32_t* y, int32_t* page, int32_t flags) {
  if (!ViewerIsContinuous(view)) {
    KrEngineContext* ctx = KrGetContext();
    const int32_t mapped = SinglePageTouch(RecordPage(view), ViewerPlaceCurrentPage(view), ctx->m_nCurScreenWidth,
                                           ctx->m_nCurScreenHeight, view->m_nZoom, x, y, flags);
    if (mapped != 0) *page = view->m_nCurPage;
    return mapped;
  }
  KrRect box(0, 0, 0, 0);
  if ((flags & kKrTouchDirectionMask) == 0) {
    if (!ViewerContinuousPage(view, *page, &box, nullptr)) return 0;
    *x = KrLogToPixel(*x, view->m_nResX, view->m_nZoom) + box.left;
    *y = KrLogToPixel(*y, view->m_nResY, view->m_nZoom) + box.top;
    return 1;
  }
  // Outside points are taken by the first page whose box, widened by the
  // page gap at the zoom, holds them.
  const int32_t widen = (flags & kKrTouchOutside) != 0 ? ViewerGetPageBoxExtent(view) : 0;
  const int32_t hit = ViewerLayoutPageAt(view, *x, *y, &box, nullptr, widen);
  if (hit <= 0) return 0;
  *x = KrPixelToLog(*x - box.left, view->m_nResX, view->m_nZoom);
  *y = KrPixelToLog(*y - box.top, view->m_nResY, view->m_nZoom);
  *page = hit;
  return 1;
}

}  // namespace

KR_EXPORT int32_t KrGetTouchInfo(int32_t* x, int32_t* y, int32_t* page, int32_t flags) {
  if (x == nullptr || y == nullptr || page == nullptr || !KrIsDocumentOpen()) return 0;
  KrDocView* view = KrGetDocument();
  if (view == nullptr) return 0;
  // The mapping works on copies: an unmapped point leaves the caller's as
  // they were.
  int32_t cx = *x, cy = *y, cp = *page;
  int32_t mapped = 0;
  if (IsWordClass(KrGetDocumentClass(view))) {
    KwpDoc* doc = KwpDoc::current();
    mapped = doc != nullptr ? WordTouch(doc, &cx, &cy, &cp, flags) : 0;
  } else {
    mapped = RecordTouch(view, &cx, &cy, &cp, flags);
  }
  if (mapped == 0) return 0;
  *x = cx, *y = cy, *page = cp;
  return 1;
}

KR_EXPORT int32_t KrGetTouchInfoEX(int32_t* x, int32_t* y, int32_t flags, int32_t scrollX, int32_t scrollY,
                                   int32_t width, int32_t height, int32_t zoom) {
  if (x == nullptr || y == nullptr || !KrIsDocumentOpen()) return 0;
  KrDocView* view = KrGetDocument();
  if (view == nullptr) return 0;
  const int32_t format = KrGetFileFormat();
  if ((format == 10 || format == 19) && (view->m_wFlags & 0x02) == 0) return 0;
  ShownPage page = RecordPage(view);
  if (IsWordClass(KrGetDocumentClass(view))) {
    KwpDoc* doc = KwpDoc::current();
    KwpPage* current = doc != nullptr ? KwpPageArray::getAt(doc->m_view.shownPages(), doc->m_view.currentPage) : nullptr;
    if (current == nullptr) return 0;
    page = {doc->m_view.resX, doc->m_view.resY, current->getWidth(), current->getHeight()};
  }
  int32_t cx = *x, cy = *y;
  if (SinglePageTouch(page, KrPoint(Clamp32(-int64_t{scrollX}), Clamp32(-int64_t{scrollY})), width, height, zoom,
                      &cx, &cy, flags) == 0) {
    return 0;
  }
  *x = cx, *y = cy;
  return 1;
}

KR_EXPORT int32_t* KrGetMultiPointInfo(int32_t* record, int32_t) {
  // The multi-selection commands are answered without effect, so the
  // table holds no entry and every record comes back zeroed.
  if (record != nullptr) std::memset(record, 0, kKrMultiPointWords * sizeof(int32_t));
  return record;
}
