// Zoom, screen and page metrics of the word-processor view: the fit zooms,
// the zoom setter with its pinch gesture, adapting to a new screen, the
// layout commands, flicks and the page metrics in pixels.
//
// Pixel arithmetic runs in 64 bits and saturates, so the largest zoom on the
// longest document never wraps.
#include <algorithm>
#include <cstdlib>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/view/KwpSlideShow.h"
#include "kwp/view/KwpViewerScroll.h"
#include "platform/BTime.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/screen/zoom/ViewerZoom.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpNeeds.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace paintkwp;

namespace {

constexpr int32_t kReadingProperty = 15;
constexpr uint32_t kReadingView = 4;
constexpr int32_t kFlickLimit = 500;

int32_t ResX(const KrDocView* v) { return v->m_nResX > 0 ? v->m_nResX : 96; }
int32_t ResY(const KrDocView* v) { return v->m_nResY > 0 ? v->m_nResY : 96; }

// Screen size for the view's rotation.
int32_t RotatedW(const KrDocView* v) {
  return v->m_nRotation == 90 || v->m_nRotation == 270 ? ScreenH() : ScreenW();
}
int32_t RotatedH(const KrDocView* v) {
  return v->m_nRotation == 90 || v->m_nRotation == 270 ? ScreenW() : ScreenH();
}

// length x resolution x zoom / 14,400,000 rounded half away from zero, in
// 64 bits and saturated.
int32_t ToPixels(int64_t twips, int32_t res, int32_t zoom) {
  return KwpView::toPixels(twips, Scale(res, zoom));
}

int32_t Cap(const KrDocView* v, int64_t z) {
  const int64_t cap = ViewerKwpSmallZoom(const_cast<KrDocView*>(v)) ? 20000 : 40000;
  return Sat32(std::max<int64_t>(std::min(z, cap), 1));
}

// z = W x 10000 / size, lowered by one when the rounded result overshoots.
int64_t WidthFit(int64_t avail, int64_t size100, bool correct) {
  if (size100 <= 0 || avail <= 0) return 1;
  int64_t z = avail * 10000 / size100;
  if (correct && (size100 * z + 5000) / 10000 > avail) --z;
  return z;
}

bool Reading(KwpDoc* doc) { return doc->m_view.getOption(kReadingProperty) == kReadingView; }

}  // namespace

// The word-processor view zooms to at most 200 % while its view flags hold
// bit 1 (the flag its fit zooms and the viewer's zoom range both read).
int32_t ViewerKwpSmallZoom(KrDocView* view) {
  return view != nullptr && (view->m_wFlags & kDocViewAltMode) != 0 ? 1 : 0;
}

int32_t GetFitZoom_KWP(KrDocView* view, int32_t mode) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpView* kv = &doc->m_view;
  int64_t width = 0;
  int64_t height = 0;
  if (Presentation(doc)) {
    if ((kv->layoutFlags & kKwpLayoutPairs) != 0) {
      width = kv->extentWidth;
      height = kv->extentHeight;
    } else {
      width = static_cast<int64_t>(doc->m_nSlideW) + 240;
      height = static_cast<int64_t>(doc->m_nSlideH) + 240;
    }
  } else {
    if (Continuous(doc) && view->m_nContinuousZoom > 0) return view->m_nContinuousZoom;
    KwpPage* page = doc->getPageAt(1);
    if (page != nullptr) {
      if (Reading(doc)) {
        width = kv->extentWidth - KwpView::kPageMargin -
                (static_cast<int64_t>(page->getLeftMargin()) + page->getRightMargin());
        mode = 1;
      } else {
        width = (kv->layoutFlags & kKwpLayoutByView) != 0 ? kv->extentWidth : page->getWidth();
      }
      height = page->getHeight();
    }
  }
  const int64_t w100 = ToPixels(width, ResX(view), 10000);
  const int64_t h100 = ToPixels(height, ResY(view), 10000);
  if (w100 <= 0 || h100 <= 0) return Cap(view, 10000);
  const int64_t margin = view->m_nFitMargin;
  int64_t z;
  if (mode == 1) {
    if (Reading(doc)) {
      z = WidthFit(RotatedW(view) - 2 * (margin + 10), w100, false);
    } else {
      z = WidthFit(RotatedW(view), w100, true);
    }
  } else if (mode == 2) {
    z = WidthFit(RotatedH(view) - 2 * margin, h100, false);
  } else {
    KrEngineContext* ctx = KrGetContext();
    if ((view->m_wFlags & kDocViewAltMode) != 0 && ctx != nullptr && ctx->m_nZoomMin > 0) {
      z = ctx->m_nZoomMin;
    } else {
      z = std::min(WidthFit(RotatedW(view), w100, true),
                   WidthFit(RotatedH(view) - 2 * margin, h100, false));
    }
  }
  return Cap(view, z);
}

int32_t GetFitPageZoom_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  if (view->m_bReflow != 0) return ViewerGetFitZoom(view, 0);
  KwpView* kv = &doc->m_view;
  int64_t width = kv->extentWidth;
  if (Reading(doc)) {
    KwpPage* page = doc->getPageAt(1);
    width -= KwpView::kPageMargin;
    if (page != nullptr)
      width -= static_cast<int64_t>(page->getLeftMargin()) + page->getRightMargin();
  }
  const int64_t w100 = ToPixels(width, ResX(view), 10000);
  const int64_t h100 = ToPixels(kv->extentHeight, ResY(view), 10000);
  if (w100 <= 0 || h100 <= 0) return Cap(view, 10000);
  return Cap(view,
             std::min(WidthFit(RotatedW(view), w100, true), WidthFit(RotatedH(view), h100, false)));
}

int32_t GetDocWidthPx_KWP(KrDocView* view, int32_t zoom) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  return ToPixels(doc->m_view.extentWidth, ResX(view), zoom);
}

int32_t GetDocHeightPx_KWP(KrDocView* view, int32_t zoom) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  return ToPixels(doc->m_view.extentHeight, ResY(view), zoom);
}

int32_t GetPageWidthPx_KWP(KrDocView* view, int32_t zoom) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpPage* page = doc->getPageAt(std::max(view->m_nCurPage, 1));
  if (page == nullptr) return GetDocWidthPx_KWP(view, zoom);
  return ToPixels(page->getWidth(), ResX(view), zoom);
}

int32_t GetPageHeightPx_KWP(KrDocView* view, int32_t zoom) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpPage* page = doc->getPageAt(std::max(view->m_nCurPage, 1));
  if (page == nullptr) return GetDocHeightPx_KWP(view, zoom);
  return ToPixels(page->getHeight(), ResY(view), zoom);
}

int32_t GetPageCount_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? doc->getPageCount() : 0;
}

void ClampToTopLeftMargin_KWP(KrDocView* view, int32_t* x, int32_t* y) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  KwpPage* page = doc->getPageAt(std::max(view->m_nCurPage, 1));
  if (page == nullptr) return;
  const int32_t left = ToPixels(page->getLeftMargin(), ResX(view), view->m_nZoom);
  const int32_t top = ToPixels(page->getTopMargin(), ResY(view), view->m_nZoom);
  if (x != nullptr && static_cast<int64_t>(*x) >= static_cast<int64_t>(left) - 9) *x = left - 10;
  if (y != nullptr && static_cast<int64_t>(*y) >= static_cast<int64_t>(top) - 9) *y = top - 10;
}

int32_t SetZoom_KWP(KrDocView* view, int32_t zoom, int32_t gesture, const int32_t* origin) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpView* kv = &doc->m_view;
  const bool continuous = Continuous(doc);
  if (continuous) zoom = std::min(std::max(zoom, 7500), 20000);

  if (zoom == view->m_nZoom) {
    if (gesture == 1) return 0;
    if (gesture == 2 && !continuous) {
      if (view->m_bZooming == 0) return 0;
      view->m_bZooming = 0;
      SetActivity(doc, kKwpActivityNormal);
      UpdateScreen_KWP(view, 1, 1, 0, 0, 0, 0);
      return 1;
    }
  }
  const bool anchored = view->m_bZooming != 0 || gesture == 1;
  if (view->m_bZooming == 0 && gesture == 1) {
    view->m_nPinchScrollX = view->m_nScrollX;
    view->m_nPinchScrollY = view->m_nScrollY;
    view->m_nPinchZoom = view->m_nZoom;
  }

  const int32_t old = view->m_nZoom > 0 ? view->m_nZoom : kv->zoom;
  view->m_nLandscapeSavedZoom = 0;
  view->m_nPrevZoom = old;
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_nZoomMin > 0) zoom = std::max(zoom, ctx->m_nZoomMin);
  if (ctx != nullptr && ctx->m_nZoomMax > 0) zoom = std::min(zoom, ctx->m_nZoomMax);
  zoom = BoundZoom(zoom);
  view->m_nZoom = zoom;
  view->m_nLastZoomSet = zoom;
  kv->setZoom(zoom, true);
  doc->m_nZoom = zoom;

  if (continuous) {
    if (gesture == 1) {
      view->m_bZooming = 1;
    } else {
      doc->relayoutTextView();
    }
  } else {
    // The document point under the pinch centre stays under it, measured
    // from where the pinch started.
    const int32_t baseZoom = anchored && view->m_nPinchZoom > 0 ? view->m_nPinchZoom : old;
    KwpViewerScroll around;
    around.scrollX = anchored ? view->m_nPinchScrollX : view->m_nScrollX;
    around.scrollY = anchored ? view->m_nPinchScrollY : view->m_nScrollY;
    around.zoom = baseZoom;
    // Without a pinch centre the top-left corner stays (hosts place their
    // next taps by it).
    const bool centred = view->m_nTouchX >= 0 && view->m_nTouchY >= 0;
    const KrPoint centre = centred ? KrPoint(view->m_nTouchX, view->m_nTouchY) : KrPoint(0, 0);
    if (baseZoom > 0 && baseZoom != zoom) {
      kv->zoomAroundPoint(&around, baseZoom, zoom, centre, 0);
      view->m_nScrollX = around.scrollX;
      view->m_nScrollY = around.scrollY;
    } else {
      view->m_nScrollX = around.scrollX;
      view->m_nScrollY = around.scrollY;
    }
    if (gesture == 1) view->m_bZooming = 1;
  }

  if (!anchored) {
    const int32_t docW = GetDocWidthPx_KWP(view, zoom);
    const int32_t sw = RotatedW(view);
    if (docW > sw && static_cast<int64_t>(view->m_nScrollX) + sw > docW) {
      view->m_nScrollX = docW - sw;
    }
  }
  if (origin != nullptr) {
    view->m_nScrollX = origin[0];
    view->m_nScrollY = origin[1];
  }
  kv->setScrollPixels(view->m_nScrollX, view->m_nScrollY);
  // A slide shown whole marks the view (property 15 = 1): later zooms about
  // a point keep it from moving sideways.
  if (Presentation(doc)) kv->setOption(15, zoom == GetFitZoom_KWP(view, 0) ? 1 : 0);

  SetRedrawAll(doc, true);
  RequestFullRedraw(doc);
  if (gesture == 0 || gesture == 2) {
    if (gesture == 2) view->m_bZooming = 0;
    SetActivity(doc, kKwpActivityNormal);
  }
  UpdateScreen_KWP(view, 1, 1, 0, 0, 0, 0);
  UpdateObjectInfo_KWP();
  view->m_bInvalidFlag = 0;
  return 1;
}

int32_t SetZoom_KWP(KrDocView* view, int32_t zoom) { return SetZoom_KWP(view, zoom, 0, nullptr); }

int32_t SlideShowFitZoom_KWP(const KwpPage* page, int32_t dpiX, int32_t dpiY, int32_t sw, int32_t sh) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || page == nullptr) return 0;
  if (sw <= 0 && sh <= 0) {
    sw = ctx->m_nCurScreenWidth;
    sh = ctx->m_nCurScreenHeight;
  }
  const int64_t pw = KrLogToPixel(page->getWidth() + 240, std::max(dpiX, 1), 10000);
  const int64_t ph = KrLogToPixel(page->getHeight() + 240, std::max(dpiY, 1), 10000);
  if (sw <= 0 || sh <= 0 || pw <= 0 || ph <= 0) return 0;
  const int64_t zoom = std::min(10000LL * sw / pw, 10000LL * sh / ph);
  return zoom < 1 ? 0 : static_cast<int32_t>(std::min<int64_t>(zoom, 40000));
}

bool FitSlideShowStation_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || !KwpSlideShow::running(doc)) return false;
  const KwpView& kv = doc->m_view;
  KwpPage* page = doc->getPageAt(KwpSlideShow::state(doc)->slide);
  const int32_t resX = view->m_nResX > 0 ? view->m_nResX : kv.resX;
  const int32_t resY = view->m_nResY > 0 ? view->m_nResY : kv.resY;
  // The screen as the view is turned on it: the show's slide fits that.
  const int32_t tw = TurnedScreenW(view), th = TurnedScreenH(view);
  const int32_t zoom = SlideShowFitZoom_KWP(page, resX, resY, tw, th);
  if (zoom < 1) return false;
  const bool turned = tw != ScreenW() || th != ScreenH();
  doc->m_view.setSurfaceSize(turned ? tw : 0, turned ? th : 0);
  KrPoint corner;
  if (!KwpSlideShow::enterStation(doc, zoom, &corner)) return false;
  view->m_nZoom = zoom;
  view->m_nScrollX = -corner.x;
  view->m_nScrollY = -corner.y;
  doc->requestRedraw(nullptr, false);
  return true;
}

void AdaptToScreen_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  KwpView* kv = &doc->m_view;
  doc->m_dirty = ScreenRect();
  SetRedrawAll(doc, false);
  // A show's slide is fitted and centred on the new screen again.
  if (Presentation(doc) && SlideShow(doc) && KwpSlideShow::state(doc)->stationEntered != 0) {
    if (FitSlideShowStation_KWP(view)) {
      UpdateScreen_KWP(view, 1, 0, 0, 0, 0, 0);
      return;
    }
  }
  int32_t zoom = view->m_nZoom;
  if (Presentation(doc) && SlideShow(doc)) {
    zoom = GetFitZoom_KWP(view, 0);
  } else if (!Continuous(doc)) {
    if (ScreenW() > ScreenH()) {
      const int32_t fit = GetFitZoom_KWP(view, 1);
      if (fit > zoom) {
        view->m_nLandscapeSavedZoom = zoom;
        zoom = fit;
      }
    } else if (view->m_nLandscapeSavedZoom > 0) {
      zoom = view->m_nLandscapeSavedZoom;
      view->m_nLandscapeSavedZoom = 0;
    }
  }
  // The view's zoom may have been set for the new screen already; the
  // word-processor view still has the old one.
  if (zoom != kv->zoom && zoom > 0 && zoom == view->m_nZoom) {
    kv->setZoom(zoom, true);
    doc->m_nZoom = zoom;
  } else if (zoom != view->m_nZoom && zoom > 0) {
    const int32_t old = view->m_nZoom;
    view->m_nZoom = zoom;
    kv->setZoom(zoom, true);
    doc->m_nZoom = zoom;
    if (old > 0) {
      view->m_nScrollX = Sat32(static_cast<int64_t>(view->m_nScrollX) * zoom / old);
      view->m_nScrollY = Sat32(static_cast<int64_t>(view->m_nScrollY) * zoom / old);
    }
  }
  if (Continuous(doc)) doc->relayoutTextView();
  // A plain caret comes into sight on the new screen.
  KwpCaret& caret = doc->m_caret;
  if (caret.mode == kKwpCaretInsert && caret.caretLine != nullptr) {
    caret.syncToView();
    kv->setScrollPixels(view->m_nScrollX, view->m_nScrollY);
    kv->scrollToCaret(caret.caretLine, caret.caretOffset, 0, false);
    view->m_nScrollX = KwpView::toPixels(kv->scrollX, kv->scaleX());
    view->m_nScrollY = KwpView::toPixels(kv->scrollY, kv->scaleY());
  }
  if ((kv->layoutFlags & kKwpLayoutByView) != 0) kv->updateVisiblePages();
  UpdateScreen_KWP(view, 1, 0, 0, 0, 0, 0);
}

namespace {

// The viewer's zoom services for the view's fit zoom.
struct ViewerZoomHooks {
  ViewerZoomHooks() {
    KwpViewerZoomHooks h;
    h.fitZoom = [](void* v) { return ViewerGetFitZoom(static_cast<KrDocView*>(v), 1); };
    h.zoom = [](void* v) { return static_cast<KrDocView*>(v)->m_nZoom; };
    h.setZoom = [](void* v, int32_t zoom) { ViewerSetZoom(static_cast<KrDocView*>(v), zoom); };
    h.refreshPages = [](void* v) { UpdateScreen_KWP(static_cast<KrDocView*>(v), 1, 0, 0, 0, 0, 0); };
    KwpSetViewerZoomHooks(h);
  }
} g_viewerZoomHooks;

}  // namespace

void setScreenSizeChange_KWP(KrDocView* view, int32_t adapt, int32_t /*unused1*/,
                             int32_t /*unused2*/) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  KwpView* kv = &doc->m_view;
  doc->m_caret.clearMark();
  const bool keepZoom = ViewerGetKeepZoomFlag() != 0;
  doc->m_dirty = ScreenRect();
  SetRedrawAll(doc, false);
  if (adapt != 0) {
    int32_t zoom = view->m_nZoom;
    if (Presentation(doc) && SlideShow(doc)) {
      zoom = GetFitZoom_KWP(view, 0);
    } else if (!Continuous(doc)) {
      // The host's keep-zoom setting, not the screen's turn, decides: kept,
      // the page is at least as wide as the screen; otherwise a zoom raised
      // for an earlier screen comes back once.
      if (keepZoom) {
        const int32_t fit = GetFitZoom_KWP(view, 1);
        if (fit > zoom) {
          view->m_nLandscapeSavedZoom = zoom;
          zoom = fit;
        }
      } else if (view->m_nLandscapeSavedZoom > 0) {
        zoom = view->m_nLandscapeSavedZoom;
        view->m_nLandscapeSavedZoom = 0;
      }
    }
    if (zoom > 0 && zoom != view->m_nZoom) {
      const int32_t old = view->m_nZoom;
      view->m_nZoom = BoundZoom(zoom);
      if (old > 0) {
        view->m_nScrollX = Sat32(static_cast<int64_t>(view->m_nScrollX) * view->m_nZoom / old);
        view->m_nScrollY = Sat32(static_cast<int64_t>(view->m_nScrollY) * view->m_nZoom / old);
      }
    }
    view->m_bZooming = 0;
  }
  // The document takes the view's resolution, zoom and origin.
  TakeResolution(kv, view);
  if (view->m_nZoom > 0) {
    kv->setZoom(BoundZoom(view->m_nZoom), true);
    doc->m_nZoom = kv->zoom;
  }
  kv->setScrollPixels(view->m_nScrollX, view->m_nScrollY);
  // The continuous pages were laid out for the screen width the view last
  // recorded.
  if (Continuous(doc) && (view->m_nOldScreenW <= 0 || view->m_nOldScreenW != RotatedW(view))) {
    doc->relayoutTextView();
  }
  KwpCaret& caret = doc->m_caret;
  if (caret.mode == kKwpCaretInsert && caret.caretLine != nullptr) {
    if (view->m_nViewKind == 1 || view->m_nViewKind == 3) {
      caret.syncToView();
      kv->scrollToCaret(caret.caretLine, caret.caretOffset, 0, false);
      view->m_nScrollX = KwpView::toPixels(kv->scrollX, kv->scaleX());
      view->m_nScrollY = KwpView::toPixels(kv->scrollY, kv->scaleY());
    } else if (caret.caretLine->getPage() != nullptr &&
               caret.caretLine->getPage()->m_nPageNumber == view->m_nCurPage) {
      // Other views put a caret on the current page in the middle of the
      // screen's height.
      caret.computeCaretRect();
      view->m_nScrollY = std::max(0, Sat32(static_cast<int64_t>(view->m_nScrollY) + caret.caretY - RotatedH(view) / 2));
      kv->setScrollPixels(view->m_nScrollX, view->m_nScrollY);
    }
  }
  // A presentation goes back to the layout it was shown in: one slide at a
  // time under the keep-zoom setting or when it was saved so.
  if (Presentation(doc) && !SlideShow(doc)) {
    const bool single = keepZoom || view->m_nSavedLayoutFlags == kKwpLayoutSinglePage;
    SetViewLayout_KWP(view, single ? 293 : 292);
    if (!single) view->m_nSavedLayoutFlags = -1;
  }
  if ((kv->layoutFlags & kKwpLayoutByView) != 0) kv->updateVisiblePages();
  // Under the fit option the page fits the new screen at least.
  if (kv->getOption(15) == 4) kv->applyFitZoom(view);
  // A clip left from the old screen would cut the new one.
  if (view->m_pPainter != nullptr) view->m_pPainter->setClipRect(nullptr);
  UpdateScreen_KWP(view, 1, 0, 0, 0, 0, 0);
}

namespace {

// The pages arranged anew (8 in pairs side by side, other modes one below
// the other) and the zoom set to the width fit, which the engine's least
// zoom does not keep out.
void ArrangeAndFitWidth(KrDocView* view, KwpDoc* doc, int32_t mode) {
  KwpView* kv = &doc->m_view;
  kv->setArrangement(mode);
  const int32_t fit = GetFitZoom_KWP(view, 1);
  if (fit <= 0) return;
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_nZoomMin > fit) ctx->m_nZoomMin = fit;
  view->m_nZoom = fit;
  kv->setZoom(fit, true);
  doc->m_nZoom = fit;
}

}  // namespace

int32_t SetViewLayout_KWP(KrDocView* view, int32_t command) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || SlideShow(doc)) return 0;
  KwpView* kv = &doc->m_view;
  const bool pairs = (kv->layoutFlags & kKwpLayoutPairs) != 0;
  if (command == 292 && pairs) ArrangeAndFitWidth(view, doc, 2);
  if (command == 293 && pairs) ArrangeAndFitWidth(view, doc, 1);
  switch (command) {
    case 292:
    case 356: {
      // The page at the top of the screen stays there: its top becomes the
      // top of the screen in the pages laid out by the view (the
      // single-page origin counts from that page alone).
      const bool wasByView = (kv->layoutFlags & kKwpLayoutByView) != 0;
      const int32_t top = std::max(wasByView ? kv->firstVisiblePage : view->m_nCurPage, 1);
      if (command == 356) {
        // Pairs of pages side by side.
        kv->layoutFlags = kKwpLayoutByView | (kv->layoutFlags & kKwpLayoutPairs);
        ArrangeAndFitWidth(view, doc, 8);
      }
      if (command == 356 || !wasByView) {
        kv->layoutFlags = kKwpLayoutByView | (kv->layoutFlags & kKwpLayoutPairs);
        view->m_nLayoutView = 1;
        view->m_nCurPage = top;
        GrowPageTable_KWP(view);
        const int64_t y = kv->pageY(top);
        kv->scrollY = kv->originY = y;
        view->m_nScrollY = KwpView::toPixels(y, kv->scaleY());
        kv->updateDocExtent();
        kv->updateVisiblePages();
        RequestFullRedraw(doc);
      }
      return 1;
    }
    case 293:
      if ((kv->layoutFlags & kKwpLayoutByView) != 0) {
        // The page at the top of the screen becomes the one page shown,
        // from its top; a caret or a selection on it stays in sight.
        const int32_t top = std::max(kv->firstVisiblePage, 1);
        view->m_nScrollX = view->m_nScrollY = 0;
        kv->setScrollPixels(0, 0);
        kv->layoutFlags = kKwpLayoutSinglePage;
        view->m_nCurPage = top;
        kv->currentPage = top;
        view->m_nLayoutView = 0;
        const KwpCaret& caret = doc->m_caret;
        if ((caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText) && caret.caretLine != nullptr &&
            caret.caretLine->getPage() != nullptr && caret.caretLine->getPage()->m_nPageNumber == top) {
          kv->scrollToCaret(caret.caretLine, caret.caretOffset, 0, false);
          view->m_nScrollX = KwpView::toPixels(kv->scrollX, kv->scaleX());
          view->m_nScrollY = KwpView::toPixels(kv->scrollY, kv->scaleY());
        }
        RequestFullRedraw(doc);
      }
      kv->updateDocExtent();
      return 1;
    case 304:
      RequestFullRedraw(doc);
      return 1;
    default:
      return 1;
  }
}

int32_t Flick_KWP(KrDocView* view, int32_t dx, int32_t dy, KrEngineCommand* /*event*/) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || (dx == 0 && dy == 0)) return 0;
  const int32_t activity = Activity(doc);
  if (activity == 3 || activity == 4) return 0;
  // A picture being cropped keeps the page still under the pointer.
  if (doc->m_view.cropMode != 0) dx = dy = 0;
  dx = std::min(std::max(dx, -kFlickLimit), kFlickLimit);
  dy = std::min(std::max(dy, -kFlickLimit), kFlickLimit);
  // The first step now; the timer's gesture steps take the rest.
  // 1 only when the view moved: a flick against the edge it goes toward
  // comes to rest at once.
  const int32_t x0 = view->m_nScrollX, y0 = view->m_nScrollY;
  doc->m_view.startFlick(dx, dy);
  FlickStep_KWP(view);
  return view->m_nScrollX != x0 || view->m_nScrollY != y0 ? 1 : 0;
}

namespace {

constexpr int64_t kTurningDocHeight = 168380000;  // twips: room for both pages while turning
constexpr uint32_t kTurnStepMs = 80;

}  // namespace

int32_t TurnPage_KWP(KrDocView* view, int32_t direction, KrEngineCommand* event) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpView* kv = &doc->m_view;
  if ((kv->layoutFlags & kKwpLayoutByView) != 0) return 0;
  const int32_t p = std::max(view->m_nCurPage, 1);
  const int32_t target = direction == 2 ? p + 1 : p - 1;
  if (target < 1 || target > GetPageCount_KWP()) return 0;
  if (kv->pagePos(target) == nullptr) GrowPageTable_KWP(view);
  const KwpCanvasPoint* slot = kv->pagePos(target);
  if (slot == nullptr) return 0;
  KwpPage* page = doc->getPageAt(p);
  int64_t pageH = page != nullptr     ? page->getHeight()
                  : Presentation(doc) ? doc->m_nSlideH
                                      : kv->extentHeight;
  if (pageH <= 0) return 0;
  const int32_t screenH = RotatedH(view);
  const int32_t scaleY = Scale(ResY(view), view->m_nZoom);
  const int32_t h = KwpView::toPixels(pageH, scaleY);
  const bool small = h < screenH;
  const int32_t gap = small ? 3 : 20;
  const int32_t offset = small ? -KwpView::toPixels(kv->originY, scaleY) : 0;

  // The target page goes right below the screen (next) or right above the
  // current page (previous) for the animation.
  const KwpCanvasPoint saved = *slot;
  const int64_t savedExtent = kv->extentHeight;
  const int64_t screenTwips = KwpView::toTwips(screenH + gap, scaleY);
  const int64_t pageTwips = KwpView::toTwips(h + gap, scaleY);
  const int64_t y = direction == 2 ? kv->originY + screenTwips : kv->originY - pageTwips;
  kv->setPagePos(target, 0, y);
  kv->extentHeight = kTurningDocHeight;
  view->m_nCurPage = target;
  kv->currentPage = kv->firstVisiblePage = kv->lastVisiblePage = target;
  KrEventProcessFn callback = event != nullptr ? event->pfnCallback : nullptr;
  const uint16_t type = event != nullptr ? event->nEventType : 0;
  PostEngineCall(type, 292, 0, callback, &view->m_kwpSelection);

  kv->layoutFlags = kKwpLayoutByView;
  SetActivity(doc, kKwpActivityPageTurn);
  const int64_t distance = static_cast<int64_t>(screenH) + gap - offset;
  const int32_t step = std::max(screenH / 5, 1);
  int64_t moved = 0;
  uint32_t last = BGetTickCount();
  bool first = true;
  while (moved < distance) {
    if (!first && BGetElapsedTime(last) <= kTurnStepMs) continue;
    first = false;
    last = BGetTickCount();
    const int32_t d = static_cast<int32_t>(std::min<int64_t>(step, distance - moved));
    moved += d;
    const int32_t dy = direction == 2 ? d : -d;
    view->m_nScrollY = Sat32(static_cast<int64_t>(view->m_nScrollY) + dy);
    kv->originY = kv->scrollY = kv->originY + KwpView::toTwips(dy, scaleY);
    UpdateScreen_KWP(view, 1, 0, 0, 0, 0, dy);
    UpdateObjectInfo_KWP();
    KrDib* dib = view->m_dibScreen.pDib;
    PostEngineCall(type, 8, 0, callback, dib != nullptr ? dib->bits() : nullptr);
  }

  kv->setPagePos(target, saved.x, saved.y);
  kv->extentHeight = savedExtent;
  kv->layoutFlags = kKwpLayoutSinglePage;
  int32_t originY = 0;
  if (small) {
    KrPoint centred(0, 0);
    kv->centreScrollPixels(&centred);
    originY = centred.y;
  } else if (direction != 2) {
    originY = h - screenH;
  }
  view->m_nScrollY = originY;
  kv->setScrollPixels(view->m_nScrollX, originY);
  SetActivity(doc, kKwpActivityNormal);
  kv->updateDocExtent();
  RequestFullRedraw(doc);
  return 1;
}

int32_t GetCaretHandleInfo_KWP(KrDocView* view, int32_t* x, int32_t* y, int32_t* changed,
                               int32_t* height, int32_t* kind, int32_t* width, int32_t* frameKind) {
  int32_t cx = 0, cy = 0, cw = 0, ch = 0, orientation = 0, fk = -1, moved = 0;
  uint8_t status = 0;
  int32_t result = 0;
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr && view != nullptr) {
    doc->m_caret.getCaretInfo(&cx, &cy, &cw, &ch, &status, &orientation, &fk);
    result = status != 0 ? 1 : 0;
    if (status != 7 && result != 0) {
      KwpPage* caretPage = doc->m_caret.currentPage();
      const int32_t pageNumber = caretPage != nullptr ? caretPage->m_nPageNumber : 0;
      if ((doc->m_view.layoutFlags & kKwpLayoutByView) == 0 && pageNumber != view->m_nCurPage) {
        result = 0;
      } else if (view->m_nRotation != 0) {
        result = 0;
      } else {
        if (cx >= ScreenW()) cx -= moved + 1;
        // The caret of an empty right-to-left paragraph stands at its
        // line's right edge: the handle keeps clear of it.
        KwpLine* line = doc->m_caret.line();
        if (line != nullptr && doc->m_caret.offset() == 0 && line->isParaStart() && line->isRightToLeft() &&
            line->getCount() >= 1 && line->getCount() <= 2 && line->getAt(0)->code == 10) {
          cx -= 2;
        }
      }
    }
  }
  if (result == 0) status = 0;
  if (x != nullptr) *x = cx;
  if (y != nullptr) *y = cy;
  if (changed != nullptr) *changed = moved;
  if (height != nullptr) *height = ch;
  if (kind != nullptr) *kind = status;
  if (width != nullptr) *width = cw;
  if (frameKind != nullptr) *frameKind = fk;
  return result;
}
