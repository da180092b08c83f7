// Stand-ins for the event-core services of ContinuousNeeds.h and for the
// view-geometry members of the layout; every body is weak.
#include "viewer/screen/zoom/ContinuousNeeds.h"

#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "kwp/records/KrObjectList.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"

#define KR_CONTINUOUS_WEAK __attribute__((weak))

// A page still has to be loaded when the view shows no record for it and
// the open document is one of the viewer's own files (kind 0 with a model):
// their pages load as records that each entry owns. The other documents keep
// one page record at a time (a workbook's frame owns its page list, the
// word-processor session its pages), which the strip of pages must not hold
// several of; PDF and image pages are painted from their documents.
KR_CONTINUOUS_WEAK bool KrPageNeedsLoad(KrDocView* view, const KrEngineCommand*) {
  if (view == nullptr || view->m_pPageRecord != nullptr) return false;
  return (view->m_wDocKind & 0x0FFF) == 0 && view->m_pDocModel != nullptr;
}

// The page's record is rendered through the page cache into *record, which
// the caller's page entry owns from then on. The page renderer makes what
// it renders the view's own page; in the strip of pages the view stays on
// its current page, so everything it changes is put back, and the view's
// record is hidden from it first (it would free a record another entry
// owns).
KR_CONTINUOUS_WEAK bool KrLoadPage(KrDocView* view, int32_t page, void** record,
                                   const KrEngineCommand*) {
  if (view == nullptr || record == nullptr || page < 1) return false;
  if (*record != nullptr) return true;
  struct Shown {
    KrDocView* view;
    void* record;
    const KrRecordView* document;
    int32_t page, width, height;
    ~Shown() {
      view->m_pPageRecord = record;
      view->m_pPageDocument = document;
      view->m_nCurPage = page;
      view->m_nPageW = width;
      view->m_nPageH = height;
    }
  } shown{view,           view->m_pPageRecord, view->m_pPageDocument, view->m_nCurPage,
          view->m_nPageW, view->m_nPageH};
  view->m_pPageRecord = nullptr;
  int32_t wanted = page;
  void* loaded = ViewerRenderPage(view, &wanted, 0, 0);
  if (loaded == nullptr) return false;
  if (wanted != page) {
    // Beyond the document: the renderer fell back on another page (whose
    // record stays with that page's entry when the strip holds one).
    const ContinuousLayout* strip = view->m_pLayout;
    if (view->m_pDocModel != nullptr &&
        (strip == nullptr || strip->entries.holding(loaded) == nullptr)) {
      delete static_cast<KrObjectList*>(loaded);
    }
    return false;
  }
  *record = loaded;
  return true;
}
KR_CONTINUOUS_WEAK bool KrIsDocumentLoading() {
  const KrEngineContext* ctx = KrGetContext();
  return ctx && ctx->m_pDocument && ctx->m_pDocument->m_bLoading &&
         !ctx->m_pDocument->m_bLoadFinished;
}
KR_CONTINUOUS_WEAK void PostRenderDone(const KrEngineCommand* event) {
  if (event != nullptr) PostEngineCall5(event, 0, 0);
}
KR_CONTINUOUS_WEAK int32_t KrGetLineStep() {
  const KrEngineContext* ctx = KrGetContext();
  return ctx && ctx->m_nScrollStep > 0 ? ctx->m_nScrollStep : 40;
}

KR_CONTINUOUS_WEAK int32_t KrChangeScreen(int32_t width, int32_t height, int32_t rotationStep,
                                          int32_t) {
  const KrEngineContext* ctx = KrGetContext();
  KrDocView* view = ctx ? ctx->m_pDocument : nullptr;
  if (view == nullptr || view->m_pLayout == nullptr) return 0;
  return view->m_pLayout->rotateScreen(width, height, rotationStep) ? 1 : 0;
}

// ---- View geometry of the layout (fit zoom and page-size tracking).

KR_CONTINUOUS_WEAK int32_t ContinuousLayout::fitZoom(const PageSizeInfo& info,
                                                     const KrDocView* view, const KrRect& screen) {
  const int32_t w = info.pixelWidth100;
  const int32_t h = info.pixelHeight100;
  if (w == 0 && h == 0) return 0;
  if (view != nullptr && (view->m_wFlags & kDocViewAltMode) != 0) return view->m_nDefaultZoom;
  const int32_t reserve = view != nullptr && (view->m_wFlags & kDocViewRestricted) ? 23 : 0;
  const int64_t margin = 2 * int64_t{ViewerGetProperties()->nPageMargin};
  const int64_t sw = int64_t{screen.right} - screen.left - reserve - margin;
  const int64_t sh = int64_t{screen.bottom} - screen.top - reserve - margin;
  const int64_t zw = w > 0 ? 100 * sw / w : INT32_MAX;
  const int64_t zh = h > 0 ? 100 * sh / h : INT32_MAX;
  return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>({zw, zh, INT32_MAX})));
}

KR_CONTINUOUS_WEAK bool ContinuousLayout::trackPageExtent(int32_t width, int32_t height,
                                                          int32_t resX, int32_t resY) {
  bool grew = false;
  if (width > pageSizeInfo.maxWidth) {
    pageSizeInfo.maxWidth = width;
    pageSizeInfo.pixelWidth100 = (KrLogToPixel(width, resX, 100) + 1) & ~1;
    grew = true;
  }
  if (height > pageSizeInfo.maxHeight) {
    pageSizeInfo.maxHeight = height;
    pageSizeInfo.pixelHeight100 = (KrLogToPixelEx(height, resY, false, 100) + 1) & ~1;
    grew = true;
  }
  return grew;
}

KR_CONTINUOUS_WEAK void ContinuousLayout::screenPosition(KrPoint* position, KrPoint* extent) const {
  if (position) *position = KrPoint(0, 0);
  if (extent) *extent = KrPoint(0, 0);
}
