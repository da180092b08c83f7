/*
 * Works out the zoom limits and fit zooms of a view and applies zoom changes together with the
 * scroll position. ViewerGetFitZoom measures the current page at 100 % and turns the free screen
 * pixels into a zoom; the range, the state flags and the page-change rule build on it.
 * ViewerZoomToFit and ViewerZoomToRect change the zoom through ViewerSetZoom, which may clamp the
 * request, so the zoom in force has to be read back from m_nZoom. PDF limits come from the PDF
 * controller, and view kinds 1 to 4 branch off to rules of their own at several points.
 */
#include "viewer/screen/zoom/ViewerZoom.h"

#include <algorithm>
#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfViewer.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"

namespace {

// PDF controller queries of the zoom rules.
constexpr int32_t kPdfQueryFitPage = 34;  // also the minimum zoom
constexpr int32_t kPdfQueryMaxZoom = 35;
constexpr int32_t kPdfQueryFitWidth = 36;
constexpr int32_t kPdfQueryFitHeight = 37;
constexpr int32_t kPdfQueryZoomRange = 9;

constexpr int32_t kFocusReserve = 23;  // pixels kept free in the focus reading mode
constexpr int32_t kHostFormatSms = 11;
constexpr int32_t kImageZoomStep = 1625;

bool AltMode(const KrDocView* view) { return (view->m_wFlags & kDocViewAltMode) != 0; }

bool IsSheetFormat() {
  const int32_t f = KrGetFileFormat();
  return f == 10 || f == 19;
}

bool IsPdf() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

// Word-processor and presentation views show the engine's current
// word-processor document; the other views their own model.
bool HasDocument(const KrDocView* view) {
  // A view with a model or a loaded document of its own counts whatever its kind; kinds 1, 3 and 4
  // also count while the engine context holds m_pKwpDocument. A null view counts as having none.
  if (view == nullptr) return false;
  if (view->m_pDocModel != nullptr || view->m_pLoaded != nullptr) return true;
  const int32_t kind = view->m_nViewKind;
  const KrEngineContext* ctx = KrGetContext();
  return (kind == 1 || kind == 3 || kind == 4) && ctx != nullptr && ctx->m_pKwpDocument != nullptr;
}

bool IsKwpKind(int32_t kind) { return kind == 1 || kind == 3 || kind == 4; }

// Zoom arithmetic is done in 64 bits and saturated, so that tiny pages or
// huge screens never wrap.
int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The page size is given in pixels at 100 %, so the quotient is a zoom: 1080 free pixels over an
// 800 pixel page give 13500. A size of 0 counts as 1 to avoid a division by zero.
int32_t FitAxis(int64_t available, int32_t page) {
  return Saturate(available * 10000 / std::max(page, 1));
}

// The current page's size in pixels at `zoom`.
void PageExtent(KrDocView* view, int32_t zoom, int32_t* w, int32_t* h) {
  const KrPoint e = ViewerGetPageExtent(view, zoom, view->m_nCurPage);
  *w = e.x;
  *h = e.y;
}

int32_t MaxZoomFor(const KrDocView* view) {
  return AltMode(view) ? kViewerMaxZoomAlt : kViewerMaxZoom;
}

}  // namespace

int32_t ViewerGetFitZoom(KrDocView* view, int32_t mode) {
  if (view == nullptr) return 0;
  if (IsKwpKind(view->m_nViewKind)) return GetFitZoom_KWP(view, mode);
  const int32_t m = (view->m_wFlags & kDocViewRestricted) ? kFocusReserve : 0;
  int32_t fitW = 0, fitH = 0;
  PageExtent(view, 10000, &fitW, &fitH);
  // More than a query: the page size at 100 % is left in the view on every call that gets this
  // far, raised to at least 1 pixel because both values serve as divisors below.
  view->m_nFitPageW = fitW;
  view->m_nFitPageH = fitH;
  view->m_nFitPageW = std::max(view->m_nFitPageW, 1);
  view->m_nFitPageH = std::max(view->m_nFitPageH, 1);
  const int32_t pw = view->m_nFitPageW;
  const int32_t ph = view->m_nFitPageH;
  const int64_t W = KrGetRotatedScreenWidth(view->m_nRotation);
  const int64_t H = KrGetRotatedScreenHeight(view->m_nRotation);
  const int64_t margin2 = 2 * static_cast<int64_t>(ViewerGetProperties()->nPageMargin);
  const bool alt = AltMode(view);

  int32_t z = 0;
  if (IsPdf()) {
    const int32_t query = mode == kViewerFitWidth    ? kPdfQueryFitWidth
                          : mode == kViewerFitHeight ? kPdfQueryFitHeight
                                                     : kPdfQueryFitPage;
    z = PdfViewerQuery(query, 0, 0, -1, nullptr);
  } else if (mode == kViewerFitWidth) {
    z = FitAxis(W - margin2 - m, pw);
  } else if (mode == kViewerFitHeight) {
    z = FitAxis(H, ph);
  } else if (alt && KrGetContext() != nullptr && KrGetContext()->m_nZoomMin != 0) {
    z = KrGetContext()->m_nZoomMin;
  } else if (IsSheetFormat() && !alt && view->m_bPrintRender) {
    // Print rendering of the sheet formats fits the view's own screen size and leaves the page
    // margin out.
    z = std::min(FitAxis(static_cast<int64_t>(ViewerGetScreenWidth(view)) - m, pw),
                 FitAxis(static_cast<int64_t>(ViewerGetScreenHeight(view)) - m, ph));
  } else {
    // The smaller axis wins so that the whole page shows: a 1080 x 1920 screen with a margin of 10
    // and an 800 x 1000 page gives 13250 across and 19000 down, so 13250.
    z = std::min(FitAxis(W - margin2 - m, pw), FitAxis(H - margin2 - m, ph));
  }
  // In the alternate mode the default zoom replaces the result of every branch above, whatever fit
  // mode was asked for.
  if (alt) z = view->m_nDefaultZoom;
  z = std::min(z, MaxZoomFor(view));
  // A screen smaller than its margins would ask for a zero or negative zoom.
  return std::max(z, 1);
}

void ViewerGetZoomRange(KrDocView* view, int32_t* minimum, int32_t* maximum) {
  int32_t lo = 0, hi = 0;
  if (HasDocument(view)) {
    if (IsPdf()) {
      lo = PdfViewerQuery(kPdfQueryFitPage, 0, 0, -1, nullptr);
      hi = PdfViewerQuery(kPdfQueryMaxZoom, 0, 0, -1, nullptr);
    } else {
      const int32_t kind = view->m_nViewKind;
      if (kind == 1 || kind == 3) {
        lo = GetFitPageZoom_KWP(view);
      } else if (kind == 2) {
        lo = kViewerMinSheetZoom;
      } else {
        lo = ViewerGetFitZoom(view, kViewerFitPage);
      }
      // The minimum is settled in layers, the later one winning: first the rule of the view kind,
      // then the continuous layout's fit if it is above 0, then the default zoom in the alternate
      // mode.
      if (ViewerIsContinuous(view)) {
        const int32_t fit = ViewerContinuousFitZoom(view);
        if (fit > 0) lo = fit;
      }
      if (AltMode(view)) lo = view->m_nDefaultZoom;
      if (kind == 1 || kind == 3) {
        hi = ViewerKwpSmallZoom(view) ? kViewerMaxZoomAlt : kViewerMaxZoom;
      } else {
        hi = MaxZoomFor(view);
      }
    }
  }
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
}

void ViewerResetZoom(KrDocView* view) {
  if (view == nullptr || view->m_nViewKind == 1 || view->m_nViewKind == 3) return;
  ViewerUpdatePageExtent(view);
  const bool alt = AltMode(view);
  // The alternate mode keeps its current zoom; otherwise a layout change drops back to the
  // whole-page fit.
  if (!alt) {
    view->m_nZoom = ViewerGetFitZoom(view, kViewerFitPage);
    if (view->m_wDocKind == 16) view->m_nZoomStep = kImageZoomStep;
  }
  int32_t lo = 0, hi = 0;
  ViewerGetZoomRange(view, &lo, &hi);
  KrEngineContext* ctx = KrGetContext();
  if (ctx) {
    ctx->m_nZoomMin = lo;
    ctx->m_nZoomMax = hi;
  }
  const int32_t phase = ViewerGetTextZoomSettings()->nZoomPhase;
  // The added 1 rounds the step up, so that nZoomPhase steps cover the whole range: from 5000 to
  // 40000 in 10 phases the step is 3501, and ten of them span 35010. It also replaces the image
  // step set above.
  if (phase > 0) view->m_nZoomStep = (hi - lo) / phase + 1;
  if (IsPdf()) PdfViewerQuery(kPdfQueryZoomRange, lo, hi, -1, nullptr);
}

int32_t ViewerGetZoomState(KrDocView* view) {
  if (view == nullptr) return 0;
  const ViewerTextZoomSettings* s = ViewerGetTextZoomSettings();
  int32_t z = view->m_nZoom;
  // While a document opens, the flags describe the zoom it will open with, not the one still held
  // by the view.
  if (s->bOpening && s->nPendingOpenZoom != 0) z = s->nPendingOpenZoom;
  const int32_t fitPage = ViewerGetFitZoom(view, kViewerFitPage);
  int32_t flags = 0;
  if (z == fitPage) flags |= kZoomStateFitPage;
  if (z == ViewerGetFitZoom(view, kViewerFitWidth)) flags |= kZoomStateFitWidth;
  if (z == ViewerGetFitZoom(view, kViewerFitHeight)) flags |= kZoomStateFitHeight;

  // Held in 64 bits so that adding the step to a limit cannot wrap.
  int64_t lo, step, hi;
  if (AltMode(view)) {
    lo = view->m_nDefaultZoom;
    step = view->m_nZoomStep;
    hi = kViewerMaxZoomAlt;
  } else {
    lo = fitPage;
    // With phases the stored step is an absolute amount. Without them it is a share of the current
    // zoom: a step of 1625 is 1625 at zoom 10000 and 3250 at 20000, and never less than 1.
    step = s->nZoomPhase != 0
               ? view->m_nZoomStep
               : std::max<int64_t>(1, static_cast<int64_t>(z) * view->m_nZoomStep / 10000);
    hi = kViewerMaxZoom;
  }
  // The limit itself is not near: with a minimum of 10000 and a step of 1625, the zooms 10001 to
  // 11625 set this flag and 10000 does not.
  if (lo < z && z <= lo + step) flags |= kZoomStateNearMin;
  if (hi - step <= z && z < hi) flags |= kZoomStateNearMax;
  if (lo < z && z < hi) {
    flags |= kZoomStateInside;
  } else if (z > lo && z >= hi) {
    flags |= kZoomStateAtMax;
  } else if (z <= lo && z < hi) {
    flags |= kZoomStateBelowMax;
  } else {
    // Reached when the range leaves no room, as when the fit zoom is itself the maximum: minimum,
    // zoom and maximum all 40000 set both flags.
    flags |= kZoomStateBelowMax | kZoomStateAtMax;
  }
  return flags;
}

int32_t ViewerSetZoom(KrDocView* view, int32_t zoom) {
  if (view == nullptr) return -1;
  if (view->m_nViewKind == 1 || view->m_nViewKind == 3) return SetZoom_KWP(view, zoom);
  if (view->m_nViewKind == 2) {
    ViewerSheetSetZoom(view, zoom);
    return 1;
  }
  const int32_t old = view->m_nZoom;
  view->m_nPrevZoom = old;
  if (!HasDocument(view)) return -1;
  const ViewerTextZoomSettings* s = ViewerGetTextZoomSettings();
  const bool alt = AltMode(view);
  int32_t z = zoom;
  // Only the limit in the direction of the change is applied. Going from 3000 to 4000 stays at
  // 4000 even when the whole-page fit is 5000, while a request at or below the old zoom is raised
  // to that fit. Display mode 1 skips these limits.
  if (ViewerGetProperties()->nDisplayMode != 1) {
    if (alt) {
      z = zoom > old ? std::min(zoom, kViewerMaxZoomAlt) : std::max(zoom, view->m_nDefaultZoom);
    } else if (zoom > old) {
      z = std::min(zoom, kViewerMaxZoom);
    } else {
      const int32_t floor =
          KrGetHostFormatCode() == kHostFormatSms ? 10000 : ViewerGetFitZoom(view, kViewerFitPage);
      z = std::max(zoom, floor);
    }
  }
  // A variable scale never ends above 1000: a request of 800 that the minimum raised to 5000
  // becomes 1000.
  if (s->bVariableScale) z = (z > 1000 || zoom > 1000) ? 1000 : std::max(z, zoom);
  // Every later division and pixel conversion needs a positive zoom.
  z = std::max(z, 1);
  view->m_nZoom = z;
  // Scaling the scroll with the zoom keeps the same page point at the screen's top-left corner: a
  // scroll of 300 at 10000 becomes 600 at 20000. An old zoom of 0 or below gives no ratio, so the
  // scroll is then left as it is.
  if (!IsPdf() && old > 0 && old != z) {
    view->m_nScrollX = Saturate(static_cast<int64_t>(view->m_nScrollX) * z / old);
    view->m_nScrollY = Saturate(static_cast<int64_t>(view->m_nScrollY) * z / old);
  }
  // Has to follow the assignments above, since the call works on the new zoom and scroll.
  if (!IsPdf()) ViewerScrollBy(view, 0, 0);
  if (!alt && KrGetFileFormat() == 10 && old > 0) {
    const double oldF = old / 10000.0;
    const double newF = z / 10000.0;
    view->nSheetOriginX = Saturate(static_cast<int64_t>(view->nSheetOriginX / oldF * newF));
    view->nSheetOriginY = Saturate(static_cast<int64_t>(view->nSheetOriginY / oldF * newF));
  }
  return 1;
}

int32_t ViewerZoomToFit(KrDocView* view, int32_t mode) {
  if (!HasDocument(view)) return -1;
  if (view->m_nViewKind == 2) ViewerSheetPrepareFit(view);
  return ViewerSetZoom(view, ViewerGetFitZoom(view, mode));
}

// Only answers a zoom and leaves m_nZoom to the caller, but it can store or use up m_nPendingZoom,
// so calling it twice for one page change may give different answers.
int32_t ViewerZoomForPage(KrDocView* view, int32_t requested, int32_t pageChange,
                          int32_t useRequest) {
  if (view == nullptr) return requested;
  int32_t lo = 0, hi = 0;
  ViewerGetZoomRange(view, &lo, &hi);
  const int32_t kind = view->m_nViewKind;
  const bool ownPageView = kind != 1 && kind != 2 && kind != 3 && kind != 4;
  if (ownPageView && !AltMode(view) && !IsSheetFormat() && pageChange) {
    int32_t z;
    // While the zoom is kept, the request is parked in m_nPendingZoom. The first later page change
    // without bKeepZoom takes it up and clears it, so it applies once.
    if (ViewerGetProperties()->bKeepZoom) {
      view->m_nPendingZoom = requested;
      z = view->m_nZoom;
    } else if (view->m_nPendingZoom != 0) {
      z = view->m_nPendingZoom;
      view->m_nPendingZoom = 0;
    } else {
      z = view->m_nZoom;
    }
    int32_t w = 0, h = 0;
    PageExtent(view, 10000, &w, &h);
    const int32_t fitWidth = ViewerGetFitZoom(view, kViewerFitWidth);
    // A portrait page is never shown narrower than its width fit: with a width fit of 12000, a
    // zoom of 9000 becomes 12000, while a landscape page stays at 9000.
    if (h > w && z <= fitWidth) z = fitWidth;
    return z;
  }
  // The other views never fall below the range's minimum, and return to it when both pageChange
  // and useRequest are set.
  if (lo >= view->m_nZoom) return lo;
  return (pageChange && useRequest) ? lo : view->m_nZoom;
}

void ViewerZoomToRect(KrDocView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!HasDocument(view)) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int32_t rot = view->m_nRotation;
  const bool quarter = rot == 90 || rot == 270;
  const int32_t W = KrGetRotatedScreenWidth(rot);
  const int32_t H = KrGetRotatedScreenHeight(rot);
  int32_t pw = 0, ph = 0;
  PageExtent(view, view->m_nZoom, &pw, &ph);
  // The page on the screen: half-open rectangles in screen pixels.
  const int64_t pl = -static_cast<int64_t>(view->m_nScrollX);
  const int64_t pt = -static_cast<int64_t>(view->m_nScrollY);
  const int64_t visL = std::max<int64_t>(pl, 0), visT = std::max<int64_t>(pt, 0);
  const int64_t visR = std::min<int64_t>(pl + pw, W), visB = std::min<int64_t>(pt + ph, H);
  if (visR <= visL || visB <= visT) return;
  // PageExtent answers the unturned page, so a quarter turn swaps its sides before they are
  // compared with the turned screen.
  const int64_t pageW = quarter ? ph : pw;
  const int64_t pageH = quarter ? pw : ph;
  int64_t areaL = 0, areaT = 0, areaR = W, areaB = H;
  // A page smaller than the screen is centred: 600 pixels on a 1000 pixel screen occupy 200 to
  // 800. The dragged rectangle is cut to that area.
  if (pageW < W) {
    areaL += (W - pageW) / 2;
    areaR -= (W - pageW) / 2;
  }
  if (pageH < H) {
    areaT += (H - pageH) / 2;
    areaB -= (H - pageH) / 2;
  }
  int64_t rl = std::max<int64_t>(x1, areaL), rt = std::max<int64_t>(y1, areaT);
  int64_t rr = std::min<int64_t>(x2, areaR), rb = std::min<int64_t>(y2, areaB);
  if (rr < rl || rb < rt) return;
  const int32_t maxZoom = MaxZoomFor(view);
  const int32_t oldZoom = view->m_nZoom;
  int32_t newZoom;
  // A click or a drag along a line has no area to divide by and asks for the largest zoom.
  if (rr == rl || rb == rt) {
    newZoom = maxZoom;
  } else {
    // Both sides are in pixels of one axis each, so the twips ratio is the
    // pixel ratio.
    const float fx = static_cast<float>(visR - visL) / static_cast<float>(rr - rl);
    const float fy = static_cast<float>(visB - visT) / static_cast<float>(rb - rt);
    // The side that was narrowed most decides: 800 x 600 visible pixels and a 400 x 200 rectangle
    // give ratios 2 and 3, so zoom 10000 becomes 30000. The comparison is made in float, before
    // the cast, so a huge ratio cannot overflow the integer.
    const float z = static_cast<float>(oldZoom) * std::max(fx, fy);
    newZoom = z >= static_cast<float>(maxZoom) ? maxZoom : static_cast<int32_t>(z);
  }
  ViewerSetZoom(view, newZoom);
  // ViewerSetZoom may have clamped the value, so the zoom really set is used from here on.
  newZoom = view->m_nZoom;
  int64_t offX, offY;
  // Turns the rectangle's offset on the screen into one along the unturned page's axes. At 90
  // degrees, an area 0 to 1000 wide starting at top 0 and a rectangle from (100, 50) to (300, 150)
  // give offX 50 and offY 700.
  switch (rot) {
    case 90:
      offX = rt - areaT;
      offY = areaR - rr;
      break;
    case 180:
      offX = areaR - rr;
      offY = areaB - rb;
      break;
    case 270:
      offX = areaB - rb;
      offY = rl - areaL;
      break;
    default:
      offX = rl - areaL;
      offY = rt - areaT;
      break;
  }
  if (oldZoom > 0) {
    view->m_nScrollX =
        Saturate(static_cast<int64_t>(newZoom) * (view->m_nScrollX + offX) / oldZoom);
    view->m_nScrollY =
        Saturate(static_cast<int64_t>(newZoom) * (view->m_nScrollY + offY) / oldZoom);
  }
  int32_t npw = 0, nph = 0;
  PageExtent(view, newZoom, &npw, &nph);
  const int64_t screenX = quarter ? KrGetScreenHeightPx() : KrGetScreenWidthPx();
  const int64_t screenY = quarter ? KrGetScreenWidthPx() : KrGetScreenHeightPx();
  const int64_t remW = static_cast<int64_t>(npw) - view->m_nScrollX;
  const int64_t remH = static_cast<int64_t>(nph) - view->m_nScrollY;
  // Pulls the scroll back so that the page's far edge meets the screen's: a 1500 pixel page
  // scrolled by 1000 leaves 500 of an 800 pixel screen filled, so the scroll becomes 700.
  if (remW < screenX) view->m_nScrollX = Saturate(view->m_nScrollX - (screenX - remW));
  if (remH < screenY) view->m_nScrollY = Saturate(view->m_nScrollY - (screenY - remH));
  if (AltMode(view)) {
    ViewerRelayoutTextObjects(view);
  } else {
    ViewerApplyContentOrigin(view);
  }
}
