// Screen size, rotation and saved positions of the current view.
#include "viewer/screen/services/ViewerScreen.h"

#include <cstdint>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "pdf/PdfViewer.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrSavedPosition.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/paint/V6Needs.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/files/ViewerBookClip.h"
#include "viewer/screen/files/ViewerInfoFile.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/extent/ViewerModeSwitch.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/zoom/ViewerZoom.h"

namespace {

// Sets the screen size, rotation, view mode, zoom and scroll origin of a view, and keeps the
// engine context, the paint settings, the layout rectangle and the page images in step with them.
// A size change or a turn first notes whether the page was fitted to the screen, stores the new
// size or angle, then asks for images of the rotated size, and goes back to the old state when
// they cannot be had. Once the images stand, the zoom is fitted again, the scroll origin is kept
// in bounds and the zoom range is refreshed. Saved positions and start settings pass through the
// same view fields, with the zoom set before the scroll origin, because the page size at that zoom
// decides which origins are accepted.
int32_t ClampTwips(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Brings an angle into 0..359. The remainder keeps the sign of its operand in C++, so -90 stays
// -90 and needs the added 360 to become 270; 450 becomes 90.
int32_t NormalizeAngle(int32_t angle) {
  angle %= 360;
  return angle < 0 ? angle + 360 : angle;
}

bool IsRightAngle(int32_t angle) { return angle % 90 == 0; }

// A layout object may exist while the view is in another mode, so both the pointer and the mode
// are tested.
bool InContinuousMode(const KrDocView* view) {
  return view->m_pLayout != nullptr && view->m_pLayout->mode == 1;
}

// The continuous layout's screen rectangle follows the rotated screen; the
// last-hit indices are stale whenever it changes.
void ResetScreenRect(KrDocView* view, int32_t rotation) {
  // The rectangle is updated whenever a layout exists, whatever its mode, so it is already right
  // when the continuous mode is entered later.
  if (view->m_pLayout != nullptr) {
    view->m_pLayout->screenRect =
        KrRect(0, 0, KrGetRotatedScreenWidth(rotation), KrGetRotatedScreenHeight(rotation));
  }
  view->m_nLastHit[0] = -1;
  view->m_nLastHit[1] = -1;
}

// Call it after the zoom and the rotation are final, since the lowest origin is asked for the view
// as it stands.
void ClampScroll(KrDocView* view) {
  const KrPoint min = ViewerGetMinScrollOrigin(view);
  ViewerClampScrollOrigin(view, min.x, min.y);
}

// Copies the view's zoom limits into the engine context. The old limits stay when the view gives
// no usable range (a lower limit of 0 or less, or an upper one below it), so readers of the
// context keep the last good pair.
void RefreshZoomRange(KrDocView* view) {
  KrEngineContext* ctx = KrGetContext();
  int32_t lo = 0, hi = 0;
  ViewerGetZoomRange(view, &lo, &hi);
  if (ctx != nullptr && lo > 0 && hi >= lo) {
    ctx->m_nZoomMin = lo;
    ctx->m_nZoomMax = hi;
  }
}

// Workbooks have no page to fit, so their smallest sheet zoom stands in for the fit zoom.
int32_t FitZoom(KrDocView* view) {
  if (ViewerIsSheetDocument(view)) return kViewerMinSheetZoom;
  return ViewerGetFitZoom(view, kViewerFitPage);
}

// Stores the unrotated size in both pairs of context fields. Callers read the old size from the
// current pair beforehand, because this overwrites the only copy they could go back to.
void SetEngineScreen(int32_t width, int32_t height) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return;
  ctx->m_nScreenWidth = width;
  ctx->m_nScreenHeight = height;
  ctx->m_nCurScreenWidth = width;
  ctx->m_nCurScreenHeight = height;
}

// The screen sizes the engine accepts: at least 10 x 10 (start-up refuses
// anything smaller) and at most what a 16-bit image row can address.
bool IsScreenSizeValid(int32_t width, int32_t height) {
  return width >= 10 && height >= 10 && width <= 32767 && height <= 32767;
}

// The painter draws into the page image, cleared to the page's background.
void PointPainterAtPageImage(KrDocView* view, int32_t width, int32_t height) {
  KrDib* image = ViewerContentImage(view);
  // Without a painter or an image there is nothing to point at. Without a page record the painter
  // is still attached, but the image keeps its pixels.
  if (view->m_pPainter == nullptr || image == nullptr) return;
  view->m_pPainter->begin(image);
  if (view->m_pPageRecord == nullptr) return;
  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  // The text background colour is used in display mode 1 or while flag 4 is set on the view;
  // otherwise the page is white.
  const bool textBackground = ViewerGetProperties()->nDisplayMode == 1 || (view->m_wFlags & 4) != 0;
  ViewerDibFillRectSafe(image, width, height, textBackground ? s->dwTextBgColour : 0xFFFFFF);
}

}  // namespace

// Fills the top-left width x height pixels, cut to the image's own size: asking for 200 x 50 of a
// 100 x 80 image fills 100 x 50. An image without a size is left alone. The partial fill writes
// 16-bit pixels, so it needs an RGB565 image.
void ViewerDibFillRectSafe(KrDib* image, int32_t width, int32_t height, uint32_t colour) {
  int32_t w = 0, h = 0;
  if (!ViewerImageSize(image, &w, &h)) return;
  if (width > w) width = w;
  if (height > h) height = h;
  if (width == w && height == h) {
    image->fill(colour, 255);
    return;
  }
  const uint16_t pixel = ColorRefToRgb565(colour);
  uint8_t* bits = image->bits();
  const int32_t stride = image->bytesPerLine(8);
  // The row offset is worked out in 64 bits so that a tall, wide image cannot overflow it. A
  // height of 0 or less draws nothing.
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(bits + static_cast<int64_t>(y) * stride);
    for (int32_t x = 0; x < width; ++x) row[x] = pixel;
  }
}

// Gives the rotated screen's width, with a null view taken as unrotated. The exception is a
// workbook being rendered for print with bit 0x400 of the fit mask set and 0x100 clear: there the
// page at the current zoom decides the width.
int32_t ViewerGetScreenWidth(KrDocView* view) {
  const int32_t rotation = view ? view->m_nRotation : 0;
  if (view != nullptr && ViewerIsSheetDocument(view) && view->m_bPrintRender &&
      (ViewerGetPaintSettings()->nSheetFitMask & 0x500) == 0x400) {
    const int32_t w = ViewerGetPageWidth(view, view->m_nZoom, 1);
    // An odd width is rounded up to an even one: 601 becomes 602, 600 stays.
    return w + (w & 1);
  }
  return KrGetRotatedScreenWidth(rotation);
}

// The height follows the same rule as ViewerGetScreenWidth, and the two conditions must stay
// alike, or a printed sheet would take one side from its page and the other from the screen.
int32_t ViewerGetScreenHeight(KrDocView* view) {
  const int32_t rotation = view ? view->m_nRotation : 0;
  if (view != nullptr && ViewerIsSheetDocument(view) && view->m_bPrintRender &&
      (ViewerGetPaintSettings()->nSheetFitMask & 0x500) == 0x400) {
    const int32_t h = ViewerGetPageHeight(view, view->m_nZoom, 1);
    return h + (h & 1);
  }
  return KrGetRotatedScreenHeight(rotation);
}

// Makes the page image fit what is about to be drawn, points the painter at it and marks the whole
// of it for redrawing. Answers 0 when there is no view, no usable size or no image, and then
// nothing is marked.
int32_t ViewerPrepareScreen(KrDocView* view) {
  if (view == nullptr) return 0;
  const int32_t rotW = KrGetRotatedScreenWidth(view->m_nRotation);
  const int32_t rotH = KrGetRotatedScreenHeight(view->m_nRotation);
  int32_t w = rotW, h = rotH;
  // The word-processor view takes the whole rotated screen. For the others, on an 800 x 600
  // screen, a page of 500 x 900 pixels gets a 500 x 600 image; rendered for print it keeps 500 x
  // 900, as the screen is no limit there.
  if (!ViewerIsKwpView(view)) {
    // Page views: the page at the current zoom, at most the screen.
    const KrPoint extent = ViewerGetScrollExtent(view, view->m_nZoom);
    const int32_t pw = extent.x, ph = extent.y;
    if (pw > 0 && ph > 0) {
      w = pw;
      h = ph;
      if (!view->m_bPrintRender) {
        if (w > rotW) w = rotW;
        if (h > rotH) h = rotH;
      }
    }
  }
  if (w <= 0 || h <= 0) return 0;
  int32_t cw = 0, ch = 0;
  ViewerImageSize(ViewerContentImage(view), &cw, &ch);
  // An image that already has the right size is used again, so repeated calls cost no allocation.
  if (cw != w || ch != h) {
    if (ViewerGetPaintSettings()->nNoRotation != 1) {
      if (ViewerAllocRenderBuffer(view, 0, w, h) == 0) return 0;
    } else {
      // With rotation switched off the image is not allocated here; negative origins are raised to
      // 0 before the page is centred from the old image size to the new one.
      if (view->m_nScrollX < 0) view->m_nScrollX = 0;
      if (view->m_nScrollY < 0) view->m_nScrollY = 0;
      ViewerKeepPageCentred(view, w, h, cw, ch);
    }
  }
  // Asked again because the centring branch above reports no failure of its own.
  if (ViewerContentImage(view) == nullptr) return 0;
  PointPainterAtPageImage(view, w, h);
  ViewerMarkRedraw(view, KrRect(0, 0, w, h));
  return 1;
}

// Takes a new screen size and turns the view by `delta` in one step. Answers 0 for a missing
// document, a size out of range or an angle that is no multiple of 90, before anything is changed;
// a failed allocation puts the old sizes back.
int32_t ViewerChangeScreen(KrDocView* view, int32_t width, int32_t height, int32_t delta) {
  KrEngineContext* ctx = KrGetContext();
  if (!ViewerHasDocument(view) || ctx == nullptr) return 0;
  if (!IsScreenSizeValid(width, height) || !IsRightAngle(delta)) return 0;
  ViewerPaintSettings* s = ViewerGetPaintSettings();
  const int32_t oldW = ctx->m_nCurScreenWidth;
  const int32_t oldH = ctx->m_nCurScreenHeight;
  // Must be found out before SetEngineScreen: afterwards the fit zoom would be that of the new
  // screen and a fitted page would no longer be recognised.
  const bool fitted =
      (view->m_nViewKind == 1 || view->m_nViewKind == 2 || view->m_nViewKind == 3) &&
      view->m_nZoom == ViewerGetFitZoom(view, kViewerFitPage);
  // Both pairs are kept for the way back, since the next lines push the requested size into the
  // previous one and overwrite it.
  const int32_t savedRequested[2] = {s->nRequestedW, s->nRequestedH};
  const int32_t savedPrevious[2] = {s->nPreviousW, s->nPreviousH};
  s->nPreviousW = s->nRequestedW;
  s->nPreviousH = s->nRequestedH;
  s->nRequestedW = width;
  s->nRequestedH = height;
  SetEngineScreen(width, height);
  const int32_t rotation = s->nNoRotation == 1 ? 0 : NormalizeAngle(view->m_nRotation + delta);
  // The rectangle still uses the old angle here. The new rotation is only committed to the view
  // after the images or the layout have taken the new size.
  ResetScreenRect(view, view->m_nRotation);
  const int32_t rw = KrGetRotatedScreenWidth(rotation);
  const int32_t rh = KrGetRotatedScreenHeight(rotation);
  int32_t answer = 0;
  // In continuous mode the layout resizes its own images; otherwise the view's render buffer is
  // allocated anew. Both get the size as turned by the new rotation.
  if (InContinuousMode(view)) {
    answer = view->m_pLayout->resizeScreen(rw, rh) ? 1 : 0;
  } else {
    answer = ViewerAllocRenderBuffer(view, 0, rw, rh);
  }
  if (answer == 0) {
    s->nRequestedW = savedRequested[0];
    s->nRequestedH = savedRequested[1];
    s->nPreviousW = savedPrevious[0];
    s->nPreviousH = savedPrevious[1];
    SetEngineScreen(oldW, oldH);
    ResetScreenRect(view, view->m_nRotation);
    return answer;
  }
  view->m_nRotation = rotation;
  ResetScreenRect(view, rotation);
  const int32_t zoomBefore = view->m_nZoom;
  const int32_t fit = FitZoom(view);
  // A fitted page stays fitted, and no page is left smaller than the fit. With a new fit of 7000,
  // a zoom of 6000 rises to 7000; with a new fit of 4000, it stays at 6000 unless the page was
  // fitted before, when it drops to 4000.
  if (fitted || fit > view->m_nZoom) view->m_nZoom = fit;
  // The continuous view's pages were placed and tiled for the old screen.
  if (InContinuousMode(view)) view->m_pLayout->placeAfterResize(zoomBefore);
  // Kept inside the scroll extent only: the content origin of the page's
  // record is no lower bound here (the reflow view's lines start at the top,
  // and a screen change must not scroll them away).
  ViewerScrollBy(view, 0, 0);
  RefreshZoomRange(view);
  // The word-processor view lays its text out for the new screen and
  // paints it (as after a pivot).
  if (ViewerIsKwpView(view)) AdaptToScreen_KWP(view);
  // The PDF viewer is given the size as the host passed it, not the rotated one.
  if (ViewerIsPdfDocument()) PdfViewerQuery(18, width, height, -1, nullptr);
  view->m_nOldScreenW = oldW;
  view->m_nOldScreenH = oldH;
  return 1;
}

// Takes a new screen size while the view's rotation stays as it is; ViewerChangeScreen is the one
// that also turns the view. It always goes through the render buffer, not the continuous layout.
int32_t ViewerPivotScreen(KrDocView* view, int32_t width, int32_t height) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || ctx == nullptr || !IsScreenSizeValid(width, height)) return 0;
  ViewerPaintSettings* s = ViewerGetPaintSettings();
  const int32_t oldW = ctx->m_nCurScreenWidth;
  const int32_t oldH = ctx->m_nCurScreenHeight;
  // With flag 2 set the page does not count as fitted, so its zoom is only ever raised to the new
  // fit, never lowered to it.
  const bool fitted =
      (view->m_wFlags & 2) == 0 && view->m_nZoom == ViewerGetFitZoom(view, kViewerFitPage);
  s->nRequestedW = s->nPreviousW = width;
  s->nRequestedH = s->nPreviousH = height;
  SetEngineScreen(width, height);
  ResetScreenRect(view, view->m_nRotation);
  const int32_t rw = KrGetRotatedScreenWidth(view->m_nRotation);
  const int32_t rh = KrGetRotatedScreenHeight(view->m_nRotation);
  if (ViewerAllocRenderBuffer(view, 0, rw, rh) == 0) {
    // The size before the pivot.
    SetEngineScreen(oldW, oldH);
    ResetScreenRect(view, view->m_nRotation);
    return 0;
  }
  PointPainterAtPageImage(view, rw, rh);
  if (view->m_dibZoomBack.pDib != nullptr && !view->m_dibZoomBack.bBorrowed) {
    view->m_dibZoomBack.pDib->release();
  }
  view->m_bZoomBack = 0;
  ViewerResetZoom(view);
  // The fit is asked for after ViewerResetZoom and with the new screen in place; the scroll origin
  // is clamped last, when the zoom is final.
  const int32_t fit = ViewerGetFitZoom(view, kViewerFitPage);
  if (fitted || fit > view->m_nZoom) view->m_nZoom = fit;
  ClampScroll(view);
  if (ViewerIsKwpView(view)) AdaptToScreen_KWP(view);
  if (ViewerIsPdfDocument()) PdfViewerQuery(18, width, height, -1, nullptr);
  return 1;
}

// Settles the zoom once a document is loaded. The answer is 1 only when the PDF viewer had to be
// switched to the view's mode; 0 covers the other cases, successful ones included.
int32_t ViewerRefitAfterLoad(KrDocView* view, KrSavedPosition* saved) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || ctx == nullptr) return 0;
  ViewerUpdatePageExtent(view);
  RefreshZoomRange(view);
  const int32_t fit = ViewerGetFitZoom(view, kViewerFitPage);
  if (!view->m_bPrintRender) {
    // On screen the zoom is only raised: a larger zoom already chosen survives the load.
    if (view->m_nZoom < fit) view->m_nZoom = fit;
  } else {
    view->m_nZoom = fit;
    // When none of the print option bits 0xF0 is set, the fit is replaced: an image document gets
    // a zoom from its pixel size and resolution, and a document that is no image is printed at 100
    // % (10000) for the three host formats named below.
    if ((ViewerGetPaintSettings()->nPrintOptions & 0xF0) == 0) {
      int32_t kind = -1, w = 0, h = 0, dpiX = 0, dpiY = 0;
      if (ViewerGetImageInfo(view, &kind, &w, &h, &dpiX, &dpiY) == 0) kind = -1;
      if (kind == -1) {
        const int32_t host = KrGetHostFormatCode();
        if (host == 5 || host == 20 || host == 40) view->m_nZoom = 10000;
      } else {
        view->m_nZoom =
            ViewerImageFitZoom(fit, w, h, dpiX, view->m_nFitPageW, KrGetEngineSetting());
      }
    }
    // An image fit may round down to 0, and the view needs a positive zoom.
    if (view->m_nZoom < 1) view->m_nZoom = 1;
  }
  if (!ViewerIsPdfDocument()) return 0;
  const int32_t pdfAlt = PdfViewerQuery(11, 0, 0, -1, nullptr);
  const int32_t altMode = (view->m_wFlags & 2) ? 1 : 0;
  // Both sides are 0 or 1. When the PDF viewer already agrees with flag 2 of the view, it is left
  // as it is.
  if (pdfAlt == altMode) return 0;
  PdfViewerQuery(8, 0, 0, -1, nullptr);
  PdfViewerQuery(10, altMode ? 2 : 1, 0, -1, nullptr);
  PdfViewerQuery(8, saved ? saved->nPage : view->m_nCurPage, 0, -1, nullptr);
  return 1;
}

// Turns the view by `angle` when `relative` is set, else to it: from 270, a relative 180 gives 90.
// Answers 0 and changes nothing for an angle off the four right ones or when the turned images
// cannot be made.
int32_t ViewerRotate(KrDocView* view, int32_t angle, int32_t relative) {
  if (!ViewerHasDocument(view)) return 0;
  // The rotation stays one of the four right angles.
  if (!IsRightAngle(angle)) return 0;
  const bool altMode = (view->m_wFlags & 2) != 0;
  // Measured before the turn, since the fit zoom depends on the rotation.
  const bool fitted = !altMode && view->m_nZoom == ViewerGetFitZoom(view, kViewerFitPage);
  int32_t rotation = relative ? NormalizeAngle(view->m_nRotation + angle) : NormalizeAngle(angle);
  if (ViewerGetPaintSettings()->nNoRotation == 1) rotation = 0;
  // The screen images take the turned screen's size (the buffer keeps its
  // pixels: a quarter turn only exchanges width and height); the page is
  // composed upright into them.
  const int32_t before = view->m_nRotation;
  view->m_nRotation = rotation;
  // Images are only remade when the angle really changes, when there are screen images to remake,
  // and outside continuous mode. A call with the present angle therefore just fits and clamps
  // again.
  if (!InContinuousMode(view) && rotation != before && view->m_dibScreen.pDib != nullptr &&
      ViewerAllocRenderBuffer(view, 0, KrGetRotatedScreenWidth(rotation),
                              KrGetRotatedScreenHeight(rotation)) == 0) {
    // Not enough memory for the turned screen: the view stays unturned,
    // with its images made again for the old rotation.
    view->m_nRotation = before;
    ViewerAllocRenderBuffer(view, 0, KrGetRotatedScreenWidth(before),
                            KrGetRotatedScreenHeight(before));
    return 0;
  }
  ResetScreenRect(view, rotation);
  const int32_t fit = ViewerGetFitZoom(view, kViewerFitPage);
  if (fitted || fit > view->m_nZoom) view->m_nZoom = fit;
  ClampScroll(view);
  RefreshZoomRange(view);
  // With flag 2 set the text objects are laid out again for the turned width, after zoom and
  // scroll are settled.
  if (altMode) ViewerRelayoutTextObjects(view);
  return 1;
}

// Switches flag 2 of the view on or off and refreshes the view. Document kinds 256 and 32 ignore
// the call, and kind 16 goes to its fit zoom instead.
void ViewerToggleAltMode(KrDocView* view) {
  if (view == nullptr || view->m_wDocKind == 256 || view->m_wDocKind == 32) return;
  if (view->m_wDocKind == 16) {
    ViewerSetZoom(view, ViewerGetFitZoom(view, kViewerFitPage));
    return;
  }
  // Flag 2 alone or together with 16 counts as being in the mode. Any other combination, such as
  // 6, is treated as entering it.
  const bool inAlt = view->m_wFlags == 2 || view->m_wFlags == 18;
  if (!inAlt) {
    if (!ViewerIsPageReady(view)) return;
    // Flags and scroll origin are put aside for the way back. While flag 4 is set they are not
    // stored, so what was saved earlier remains.
    if ((view->m_wFlags & 4) == 0) {
      view->m_wSavedFlags = view->m_wFlags;
      view->m_nSavedScrollX = view->m_nScrollX;
      view->m_nSavedScrollY = view->m_nScrollY;
    }
    view->m_wFlags = (view->m_wFlags & 16) ? 18 : 2;
    RefreshZoomRange(view);
    KrEngineContext* ctx = KrGetContext();
    // The limits may differ in the new mode, so the zoom is pulled into the range just refreshed,
    // provided that range is usable.
    if (ctx != nullptr && ctx->m_nZoomMin > 0 && ctx->m_nZoomMax >= ctx->m_nZoomMin) {
      if (view->m_nZoom < ctx->m_nZoomMin) view->m_nZoom = ctx->m_nZoomMin;
      if (view->m_nZoom > ctx->m_nZoomMax) view->m_nZoom = ctx->m_nZoomMax;
    }
  } else {
    // Flag 16 may have changed meanwhile, so its present state is carried into the saved flags:
    // saved 0 and current 18 give 16.
    view->m_wSavedFlags =
        static_cast<uint16_t>((view->m_wSavedFlags & ~16) | (view->m_wFlags & 16));
    view->m_wFlags = view->m_wSavedFlags;
    view->m_nScrollX = view->m_nSavedScrollX;
    view->m_nScrollY = view->m_nSavedScrollY;
  }
  ViewerRefreshForMode(view);
}

// Puts the view into one of the modes 256, 257, 258 or 260; any other value answers 0. `position`
// is optional and read only for 256 and 258.
int32_t ViewerSetViewMode(KrDocView* view, int32_t mode, int32_t firstDisplay,
                          const KrSavedPosition* position) {
  if (view == nullptr) return 0;
  const uint16_t kind = view->m_wDocKind;
  if (mode == 256 || mode == 258) {
    if (firstDisplay) {
      view->m_rcInvalid = KrRect(0, 0, KrGetRotatedScreenWidth(view->m_nRotation),
                                 KrGetRotatedScreenHeight(view->m_nRotation));
      view->m_bInvalidFlag = 1;
    }
    if (position != nullptr) {
      // A zoom or page of 0 or less in the position means not given, and the view's own value
      // stays. The scroll origin is taken as it stands.
      if (position->nZoom > 0) view->m_nZoom = position->nZoom;
      if (position->nPage > 0) view->m_nCurPage = position->nPage;
      view->m_nScrollX = position->nX;
      view->m_nScrollY = position->nY;
    }
    view->m_wFlags = view->m_wSavedFlags;
    // An absolute angle of 0 sets the view upright. It runs after the position is copied, so the
    // zoom and origin just taken over are fitted and clamped as well.
    ViewerRotate(view, 0, 0);
    // A workbook's pages are page records drawn by the sheet frame.
    if (ViewerIsSheetKind(kind)) {
      view->m_nViewKind = 2;
    } else if (kind == 1 || kind == 4 || kind == 32 || kind == 64 || kind == 4100 || firstDisplay) {
      view->m_nViewKind = (kind == 4 || kind == 4100) ? 3 : 1;
    }
    HandsPointer_ViewMode_KWP(view, mode, 0);
  } else if (mode == 257) {
    ViewerUpdatePageExtent(view);
    HandsPointer_ViewMode_KWP(view, mode, 0);
    // Resizing to 0 first drops the cached pages, so that none from the former mode is used again;
    // the cache then gets one place for each page.
    ViewerResizePageCache(view, 0);
    ViewerResizePageCache(view, KrGetPageCount() > 0 ? KrGetPageCount() : 0);
    view->m_nViewKind = 0;
    view->m_nPageCount = KrGetPageCount();
  } else if (mode == 260) {
    HandsPointer_ViewMode_KWP(view, mode, 0);
    if (view->m_nViewKind == 1 || view->m_nViewKind == 3) {
      // The count is read before the cache is emptied, because the second resize needs the former
      // number.
      const int32_t count = view->m_nPageTableCount;
      ViewerResizePageCache(view, 0);
      ViewerResizePageCache(view, count);
    }
  } else {
    return 0;
  }
  if (firstDisplay && view->m_nZoom == 0) view->m_nZoom = ViewerGetFitZoom(view, kViewerFitPage);
  return 1;
}

// Applies those parts of a saved position that `flags` names, in the order page, zoom, rotation,
// scroll. A page that cannot be rendered ends it with 0 before the current page is changed.
int32_t ViewerApplySavedPosition(KrDocView* view, const KrSavedPosition* saved, int32_t flags) {
  if (view == nullptr || saved == nullptr) return 0;
  const int32_t oldPage = view->m_nCurPage;
  int32_t page = view->m_nCurPage;
  if (flags & (kSavedPosAll | kSavedPosPage)) page = saved->nPage > 0 ? saved->nPage : 1;
  // For document kind 32 the zoom has to be in place before the page is rendered below; for the
  // other kinds it is set afterwards.
  if (view->m_wDocKind == 32 && (flags & (kSavedPosAll | kSavedPosZoom)) && saved->nZoom > 0) {
    view->m_nZoom = saved->nZoom;
  }
  if (view->m_pLayout != nullptr) view->m_pLayout->resetToPage(page, saved->nViewMode);
  if (ViewerRenderPage(view, &page, 0, 0) == nullptr) return 0;
  view->m_nCurPage = page;
  ViewerResetZoom(view);
  // Set after ViewerResetZoom, so that the saved zoom is the one that lasts.
  if ((flags & (kSavedPosAll | kSavedPosZoom)) && saved->nZoom > 0) view->m_nZoom = saved->nZoom;
  if (((flags & kSavedPosAll) || (flags & kSavedPosRotation)) && IsRightAngle(saved->nRotation) &&
      ViewerGetPaintSettings()->nNoRotation != 1) {
    view->m_nRotation = NormalizeAngle(saved->nRotation);
    ResetScreenRect(view, view->m_nRotation);
  }
  if (((flags & kSavedPosAll) && (flags & kSavedPosZoom)) || (flags & kSavedPosScroll)) {
    // An origin from which the page would not fill the screen is dropped
    // on that axis (the page may have shrunk since it was saved).
    const int64_t pw = ViewerGetPageWidth(view, view->m_nZoom, 0);
    const int64_t ph = ViewerGetPageHeight(view, view->m_nZoom, 0);
    const int64_t rw = KrGetRotatedScreenWidth(view->m_nRotation);
    const int64_t rh = KrGetRotatedScreenHeight(view->m_nRotation);
    // For a page 1000 wide on a screen of 800, a saved x of 200 is kept (800 + 200 just reaches
    // the edge) and 300 becomes 0. The 64-bit sums keep a huge saved origin from overflowing.
    view->m_nScrollX = (saved->nX < 0 || pw < rw + saved->nX) ? 0 : saved->nX;
    view->m_nScrollY = (saved->nY < 0 || ph < rh + saved->nY) ? 0 : saved->nY;
  }
  ViewerGetProperties()->wEngineFlags &= static_cast<uint16_t>(~32u);
  ViewerLayoutApplySaved(view, saved);
  (void)oldPage;
  return 1;
}

// Moves the view to a named book clip of a file. Answers 0 for a missing name or a clip that is
// not found, 6 when the clip's page lies past the end of the document, and 1 otherwise.
int32_t ViewerApplyBookClip(KrDocView* view, const char* clipName, const char* fileName,
                            int32_t notifyValue) {
  if (view == nullptr || clipName == nullptr || *clipName == 0 || fileName == nullptr ||
      notifyValue == 0) {
    return 0;
  }
  KrSavedPosition clip;
  KrBookClipRecord record = {};
  // The record starts zeroed and one byte is held back, so a name too long for its field is cut
  // but still terminated.
  std::strncpy(record.szClipName, clipName, sizeof record.szClipName - 1);
  std::strncpy(record.szFilePath, fileName, sizeof record.szFilePath - 1);
  if (!ViewerLoadBookClip(view, &record, &clip) || !clip.bFound) return 0;
  const int32_t count = KrGetPageCount();
  // The page is checked only when a page count is known; a count of 0 lets the clip through.
  if (count > 0 && clip.nPage > count) return 6;
  const int32_t oldPage = view->m_nCurPage;
  ViewerApplySavedPosition(view, &clip, 31);
  // The page-change notice to the host belongs to the event core's posters.
  (void)oldPage;
  return 1;
}

// Restores the position saved for the open document. The bookmark type in the engine context
// serves as the flags that say which parts are applied. The two unnamed arguments are not read.
int32_t ViewerRestoreInfoPosition(KrDocView* view, int32_t, int32_t) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || ctx == nullptr || !ViewerIsSavedBookmarkInfo(KrGetDocumentPath(), 0)) {
    return 0;
  }
  KrSavedPosition saved;
  if (!ViewerLoadBookmarkInfo(view, &saved) || !saved.bFound) return 0;
  return ViewerApplySavedPosition(view, &saved, ctx->m_nBookmarkType);
}

// Works in two passes. With `openPass` set it picks the start page and loads the bookmark into
// `*holder`; the later call, with the same holder, applies zoom, rotation and scroll. A start page
// in the settings takes precedence over the bookmark in both. Answers the page to show.
int32_t ViewerInitialViewState(KrDocView* view, KrSavedPosition** holder, int32_t openPass) {
  KrEngineContext* ctx = KrGetContext();
  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  // Open modes with any of the low four bits set use neither start settings nor a bookmark.
  if (view != nullptr && ctx != nullptr && (s->nOpenMode & 0x0F) == 0) {
    const int32_t type = ctx->m_nBookmarkType;
    const int32_t host = KrGetHostFormatCode();
    if (openPass) {
      if (s->nStartPage != 0) {
        view->m_nCurPage = s->nStartPage;
        if (view->m_wDocKind == 32 && IsRightAngle(s->nStartRotation) && s->nStartRotation >= 0) {
          view->m_nRotation = NormalizeAngle(s->nStartRotation);
        }
      } else if (ctx->m_nUseBookmark && holder != nullptr) {
        // The block is handed over through `holder` even when no bookmark was found, so the caller
        // must look at bFound and owns the block from here on. Without memory the document opens
        // as if it had no bookmark.
        auto* saved = static_cast<KrSavedPosition*>(KrMalloc(sizeof(KrSavedPosition)));
        if (saved != nullptr) {
          *saved = KrSavedPosition{};
          *holder = saved;
          ViewerLoadBookmarkInfo(view, saved);
          if (saved->bFound) {
            if (type & (kSavedPosAll | kSavedPosPage)) {
              // Only these two host formats open at the saved page; the rest start at page 1.
              view->m_nCurPage = (host == 5 || host == 20) ? saved->nPage : 1;
            }
            if (type & (kSavedPosAll | kSavedPosReflow)) {
              view->m_bReflow = static_cast<uint8_t>(saved->nViewMode);
            }
            if (view->m_wDocKind == 32 && (type & (kSavedPosAll | kSavedPosRotation))) {
              view->m_nRotation = 0;
              ResetScreenRect(view, 0);
            }
          }
        }
      }
    } else if (s->nStartPage != 0) {
      const int32_t z = s->nStartZoom > ctx->m_nZoomMin ? s->nStartZoom : ctx->m_nZoomMin;
      const int32_t fit = ViewerGetFitZoom(view, kViewerFitPage);
      const int32_t previous = view->m_nZoom;
      // The larger of the start zoom and the fit wins: with a lower limit of 2500, a start zoom of
      // 5000 and a fit of 6000, the view opens at 6000.
      view->m_nZoom = (z <= 0 || fit > z) ? fit : z;
      if ((view->m_wDocKind == 32 || view->m_wDocKind == 256) && z != previous) {
        int32_t page = view->m_nCurPage;
        ViewerRenderPage(view, &page, 0, 0);
      }
      const int32_t r = s->nStartRotation;
      view->m_nRotation = (r < 0 || !IsRightAngle(r)) ? 0 : NormalizeAngle(r);
      if (ViewerGetPaintSettings()->nNoRotation == 1) view->m_nRotation = 0;
      ResetScreenRect(view, view->m_nRotation);
      int32_t x = s->nStartX, y = s->nStartY;
      const int64_t rw = KrGetRotatedScreenWidth(view->m_nRotation);
      const int64_t rh = KrGetRotatedScreenHeight(view->m_nRotation);
      // An offset past which the page would no longer fill the screen is dropped on its own axis,
      // as in ViewerApplySavedPosition.
      if (x != 0 && ViewerGetPageWidth(view, view->m_nZoom, 0) < rw + x) x = 0;
      if (y != 0 && ViewerGetPageHeight(view, view->m_nZoom, 0) < rh + y) y = 0;
      view->m_nScrollX = x;
      view->m_nScrollY = y;
    } else if (ctx->m_nUseBookmark && holder != nullptr && *holder != nullptr &&
               (*holder)->bFound) {
      const KrSavedPosition* saved = *holder;
      if (type & (kSavedPosAll | kSavedPosZoom)) {
        const int32_t zoom = saved->nZoom > ctx->m_nZoomMin ? saved->nZoom : ctx->m_nZoomMin;
        const int32_t previous = view->m_nZoom;
        if (zoom > 0) view->m_nZoom = zoom;
        if (view->m_wDocKind == 32 && view->m_nZoom != previous) {
          int32_t page = view->m_nCurPage;
          ViewerRenderPage(view, &page, 0, 0);
        }
      }
      if (type & (kSavedPosAll | kSavedPosRotation)) {
        // The saved angle is not used on opening: the view starts upright.
        view->m_nRotation = 0;
        ResetScreenRect(view, 0);
      }
      if (type & (kSavedPosAll | kSavedPosScroll)) {
        // The view opens at the top left unless open mode bit 32 is set and the host format is not
        // 6.
        if ((s->nOpenMode & 32) == 0 || host == 6) {
          view->m_nScrollX = 0;
          view->m_nScrollY = 0;
        } else {
          // The word processor's page 1 starts at its own place in the
          // layout (past the margin around the pages): it is shown there.
          (*holder)->nPage = 1;
          int64_t x = 0, y = 0;
          if (KwpDoc* doc = KwpDoc::current()) {
            x = doc->m_view.pageX(1);
            y = doc->m_view.pageY(1);
          }
          // The layout's 64-bit coordinates are held to the 32-bit range before conversion, then
          // turned into pixels at the zoom settled above, which is why the zoom step comes first.
          // Without an open document both stay 0.
          view->m_nScrollX = KrLogToPixelEx(ClampTwips(x), view->m_nResX, false, view->m_nZoom);
          view->m_nScrollY = KrLogToPixelEx(ClampTwips(y), view->m_nResY, false, view->m_nZoom);
        }
      }
    }
  }
  const int32_t host = KrGetHostFormatCode();
  // Host formats 7 to 11 always start at page 1, overriding what was chosen above, and answer 1
  // even without a view.
  if (host >= 7 && host <= 11) {
    if (view != nullptr) view->m_nCurPage = 1;
    return 1;
  }
  return view != nullptr ? view->m_nCurPage : 0;
}

// Decides whether bit 2 of `mask` survives for a scroll direction; the other bits pass through
// unchanged. Document kind 16 always loses it, and kinds whose low 12 bits are 2 (4098, for
// example) always keep it.
int32_t ViewerFilterScrollDirection(const KrDocView* view, int32_t direction, int32_t mask) {
  if (view == nullptr) return mask;
  if (view->m_wDocKind == 16) return mask & ~2;
  if ((view->m_wDocKind & 0xFFF) == 2) return mask;
  const int32_t rotation = NormalizeAngle(view->m_nRotation);
  int32_t along = 0;
  if (rotation == 0 || rotation == 180) {
    // A quarter turn swaps the axes, so upright views test direction bits 0x5 and turned ones 0xA.
    // At 90 degrees, direction 1 matches nothing and a mask of 7 becomes 5; direction 2 matches
    // and leaves 7.
    along = direction & 0x5;
  } else if (rotation == 90 || rotation == 270) {
    along = direction & 0xA;
  } else {
    return mask;
  }
  return along != 0 ? mask : mask & ~2;
}
