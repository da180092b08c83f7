// Document binding, first display and scrolling by offsets.
#include "viewer/jobs/ViewerBinding.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "image/KrDib.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/base/KwpTimeSlice.h"
#include "pdf/PdfViewer.h"
#include "platform/BTrace.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrFontRecord.h"
#include "viewer/state/KrSavedPosition.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/paint/V6Needs.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/records/ViewerGridWindow.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/extent/ViewerModeSwitch.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/sheet/ViewerScreenCompose.h"
#include "viewer/screen/zoom/ViewerZoom.h"

namespace {

// The viewer's document model (a KrRecordView whenever one is set; word
// documents keep none, their pages come from the word processor).
KrRecordView* RecordModel(KrDocView* view) { return static_cast<KrRecordView*>(view->m_pDocModel); }

// Both progress values move together: 1 from ViewerNewDocument, 0 when ViewerBindOpenedDocument
// cannot set up its display mode.
void SetLoadResults(int32_t value) {
  ViewerProperties* props = ViewerGetProperties();
  props->nProgress[0] = props->nProgress[1] = value;
}

void SetMinScrollOrigin(KrDocView* view) {
  const KrPoint min = ViewerGetMinScrollOrigin(view);
  view->m_nScrollX = min.x;
  view->m_nScrollY = min.y;
  ViewerClampScrollOrigin(view, min.x, min.y);
}

}  // namespace

// Either way the view ends on page 1. Only a view with a document model also gets the default
// font, since the font table belongs to the model.
void ViewerSyncCurrentPage(KrDocView* view) {
  if (view == nullptr) return;
  if (view->m_pDocModel == nullptr) {
    view->m_nCurPage = 1;
    return;
  }
  int32_t first = 0;
  if (KrRecordView* model = RecordModel(view)) {
    (void)model;  // record documents start at their first page
  }
  view->m_nCurPage = first + 1;
  ViewerEnsureDefaultFont(view);
}

void ViewerEnsureDefaultFont(KrDocView* view) {
  if (view == nullptr) return;
  KrRecordView* model = RecordModel(view);
  if (model == nullptr) return;
  const KrFontRecord record = KrDefaultFontRecord();
  const int32_t count = model->fontCount();
  // Only the last font is compared, which makes repeated calls cheap once the default has been
  // appended. The count test keeps an empty table from being read at index -1.
  if (count > 0 && KrFontRecordEquals(*model->fontAt(count - 1), record)) return;
  model->findOrAddFont(record);
}

// Creates an empty word document or presentation and shows its first page. The view's own fields
// stay untouched until the session exists, so a refused or failed creation leaves the view as it
// was.
int32_t ViewerNewDocument(KrDocView* view, int32_t presentationArg) {
  ViewerPaintSettings* s = ViewerGetPaintSettings();
  s->nLoadState = 0x1002;
  SetLoadResults(1);
  if (view == nullptr || view->m_wDocKind == 0) return 0;
  if (view->m_nViewKind == 2) return 0;  // new sheets need the sheet frame (not in this build)
  const bool presentation = view->m_nViewKind == 3;
  KwpOpenRequest request;
  // Only a presentation passes on the caller's argument; a word document uses the fixed 7.
  if (KwpSession::createNew(nullptr, &request, presentation, presentation ? presentationArg : 7) !=
      1) {
    return 0;
  }
  DocLoadSession* session = KwpSession::current();
  if (session == nullptr) return 0;
  view->m_wDocKind = presentation ? 4 : 1;
  view->m_pLoaded = session;
  int32_t page = 1;
  ViewerRenderPage(view, &page, 0, 0);
  view->m_nCurPage = 1;
  ViewerResizePageCache(view, 1);
  KrSetPageCount(1);
  KrSetFileFormat(3);
  ViewerEnsureDefaultFont(view);
  view->m_nScrollX = view->m_nScrollY = 0;
  // A presentation starts at the zoom that fits its width, while a word document keeps the zoom
  // the view already has.
  if (presentation) {
    view->m_nZoom = ViewerGetFitZoom(view, kViewerFitWidth);
    view->m_nPrevZoom = 0;
  }
  // The buffer takes the screen's size after rotation, so the view's rotation has to be settled
  // before this call.
  if (ViewerAllocRenderBuffer(view, 0, KrGetRotatedScreenWidth(view->m_nRotation),
                              KrGetRotatedScreenHeight(view->m_nRotation)) == 0) {
    return 0;
  }
  view->m_rcInvalid = KrRect(0, 0, 0, 0);
  view->m_bInvalidFlag = 0;
  NewDocumentView_KWP(view);
  HandsPointer_ViewMode_KWP(view, 256, 0);
  return 1;
}

// Prepares the view for a document that is already open: display mode, first page, zoom, scroll
// position, then the saved copies. It answers 1 on success and 0 when the display mode or the
// first page fails.
int32_t ViewerBindOpenedDocument(KrDocView* view, const char* name) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || ctx == nullptr) return 0;
  // Binding the same path again keeps the current page, zoom and scroll position. The shortcut
  // needs a document model, so word documents, which keep none, go through the whole sequence.
  if (view->m_pDocModel != nullptr && name != nullptr &&
      std::strncmp(name, ctx->m_docOptions.szPath, sizeof ctx->m_docOptions.szPath) == 0) {
    return 1;
  }
  if (ViewerInitDisplayMode(view) == 0) {
    SetLoadResults(0);
    return 0;
  }
  ViewerSyncCurrentPage(view);
  ViewerLoadObjectLists(view);

  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  KrSavedPosition* saved = nullptr;
  // This first call supplies the page to render. The second one, with 0, comes after
  // ViewerResetZoom, so that the reset does not undo what it sets. `saved` is owned here and is
  // freed on both ways out.
  int32_t page = ViewerInitialViewState(view, &saved, 1);
  if (view->m_pLayout != nullptr) {
    int32_t mode = view->m_pLayout->preferredMode();
    const int32_t host = KrGetHostFormatCode();
    // Open-mode bit 32 and the host format codes 5, 20 and 40 override the layout's preferred mode
    // with 0.
    if ((s->nOpenMode & 32) != 0 || host == 5 || host == 20 || host == 40) mode = 0;
    view->m_pLayout->resetToPage(page, mode);
  }
  if (ViewerRenderPage(view, &page, 0, 0) == nullptr) {
    KrFree(saved);
    return 0;
  }
  ViewerResetZoom(view);
  ViewerInitialViewState(view, &saved, 0);
  if (view->m_nScrollX < 0) view->m_nScrollX = 0;
  if (view->m_nScrollY < 0) view->m_nScrollY = 0;
  const int32_t format = KrGetFileFormat();
  if ((view->m_wFlags & 2) == 0 && format != 10 && format != 19) {
    int32_t pw = 0, ph = 0;
    ViewerPageSizeAt(view, view->m_nZoom, view->m_nCurPage, &pw, &ph);
    if (pw < ph && (view->m_nRotation == 90 || view->m_nRotation == 180)) {
      const int32_t fitWidth = ViewerGetFitZoom(view, kViewerFitWidth);
      // The width fit can only lower the zoom: at a zoom of 10000 a fit of 8000 is taken, while
      // one of 12000 changes nothing.
      if (fitWidth > 0 && fitWidth < view->m_nZoom) view->m_nZoom = fitWidth;
    }
  }
  // The placement still reads `saved`, so the record is released only after it.
  ViewerLayoutPlaceCurrentPage(view, saved);
  KrFree(saved);
  saved = nullptr;
  if (view->m_nViewKind == 1 || view->m_nViewKind == 3) SetMinScrollOrigin(view);
  // The saved copies are taken last, so that they hold the flags, scroll position and zoom left by
  // all the adjustments above.
  view->m_wSavedFlags = view->m_wFlags;
  view->m_nSavedScrollX = view->m_nScrollX;
  view->m_nSavedScrollY = view->m_nScrollY;
  view->m_nPrevZoom = view->m_nZoom;
  return 1;
}

// Settles the zoom and then paints by one of several routes: the continuous strip, an image
// composed for the host, the tile grid, or a prepared screen. The first routes return early and
// leave the zoom limits and the zoom below untouched.
void ViewerFitAndPaint(KrDocView* view) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || ctx == nullptr) return;
  // A strip of pages keeps its own zoom (its least zoom is its own fit
  // zoom) and draws the pages it shows as the engine loop does after an
  // event: a job's repaint (a find, a page load) shows its pages, not the
  // single page's grid.
  if (ViewerIsContinuousMode(view) && !ContinuousLayout::paintsOwnScreen(view)) {
    ViewerRenderAfterEvent(view, nullptr);
    return;
  }
  ViewerPaintSettings* s = ViewerGetPaintSettings();
  if (view->m_pPageRecord == nullptr && view->m_nViewKind == 0) {
    if (view->m_bZoomBack) return;
    ViewerPrepareScreen(view);
    int32_t w = 0, h = 0;
    if ((ViewerGetProperties()->wEngineFlags & 0x4000) == 0) {
      KwpTimeSliceSuspend noSlice;  // the host's image is composed in one go
      ViewerComposeForHost(view, &w, &h);
    } else {
      ViewerComposeForHost(view, &w, &h);
    }
    return;
  }
  ViewerUpdatePageExtent(view);
  const bool sheet = ViewerIsSheetDocument(view);
  if (sheet) {
    ctx->m_nZoomMin = 3000;
    ctx->m_nZoomMax = 40000;
  } else {
    int32_t lo = 0, hi = 0;
    ViewerGetZoomRange(view, &lo, &hi);
    // An unusable range is ignored: with 0 and 0 the context keeps the limits it had.
    if (lo > 0 && hi >= lo) {
      ctx->m_nZoomMin = lo;
      ctx->m_nZoomMax = hi;
    }
  }
  const int32_t fit = sheet ? kViewerMinSheetZoom : ViewerGetFitZoom(view, kViewerFitPage);
  if (!view->m_bPageImageMode) {
    // Outside the alternate view, which is fixed at 5000, the page fit is a lower bound: with a
    // fit of 6500, a zoom of 5000 rises to 6500 and one of 8000 stays.
    view->m_nZoom = view->m_bAltView ? 5000 : (view->m_nZoom > fit ? view->m_nZoom : fit);
  } else {
    // A page image starts from the fit, and only print flag 0x100 refines it. If the image's data
    // cannot be read, the host format codes 5, 20 and 40 get 10000 and the others keep the fit.
    view->m_nZoom = fit;
    if (s->nPrintFlags & 0x100) {
      int32_t kind = -1, w = 0, h = 0, dpiX = 0, dpiY = 0;
      if (ViewerGetImageInfo(view, &kind, &w, &h, &dpiX, &dpiY) == 0) kind = -1;
      if (kind == -1) {
        const int32_t host = KrGetHostFormatCode();
        if (host == 5 || host == 20 || host == 40) view->m_nZoom = 10000;
      } else {
        view->m_nZoom =
            ViewerImageFitZoom(view->m_nZoom, w, h, dpiX, view->m_nPageW100, KrGetEngineSetting());
      }
    }
    // A fit or image zoom of zero or less is raised to 1 before the size calculations below use
    // it.
    if (view->m_nZoom < 1) view->m_nZoom = 1;
  }
  // Viewer files show their pages through the tile grid, as tiled pages do.
  if ((view->m_nViewKind == 5 || ViewerIsViewerDocument(view)) && !(sheet && view->m_bPageImageMode)) {
    if (ViewerIsPdfDocument() && (view->m_wFlags & 2)) {
      PdfViewerQuery(10, 2, 0, -1, nullptr);
      return;
    }
    if (KrGetFileFormat() != 26) {
      int32_t pw = 0, ph = 0;
      ViewerPageSizeAt(view, view->m_nZoom, view->m_nCurPage, &pw, &ph);
      // The page is placed relative to the screen: a scroll of 100 on a page 800 wide gives -100
      // to 700. The subtraction is done in 64 bits and then saturated, so large values cannot wrap
      // around.
      const KrRect page(-view->m_nScrollX, -view->m_nScrollY,
                        ViewerSaturate(int64_t{pw} - view->m_nScrollX),
                        ViewerSaturate(int64_t{ph} - view->m_nScrollY));
      const KrRect screen(0, 0, KrGetRotatedScreenWidth(view->m_nRotation),
                          KrGetRotatedScreenHeight(view->m_nRotation));
      ViewerPaintTiledPage(view, &page, &screen, 0);
    }
    return;
  }
  if (ViewerPrepareScreen(view)) {
    ViewerPaintView(view, ViewerPageImage(view));
  } else {
    KrTerminate();
  }
}

// Scrolls by an offset, or to a position when `absolute` is set, and returns in `out` the distance
// really moved. `out` is zeroed first, so a null view or a scroll that changes nothing reports no
// movement.
int32_t* scrollByOffset_Painter(int32_t out[2], KrDocView* view, int32_t x, int32_t y,
                                int32_t absolute, int32_t touch) {
  if (out == nullptr) return out;
  out[0] = out[1] = 0;
  if (view == nullptr) return out;
  // A workbook's page (a grid page) scrolls its sheet window, a cell at a
  // time; no document is drawn by a sheet painter of its own here.
  if (!absolute && ViewerGridScrollView(view, x, y, out)) return out;
  const int32_t oldX = view->m_nScrollX, oldY = view->m_nScrollY;
  (void)touch;
  // The page table is grown before the scroll limits are applied, so that the clamp below works
  // with the grown table.
  if (ViewerIsKwpView(view)) GrowPageTable_KWP(view);
  if (!absolute) {
    ViewerScrollByDelta(view, x, y);
  } else {
    view->m_nScrollX = x;
    view->m_nScrollY = y;
  }
  // Past the end of the document the scroll stops there: the caller learns
  // the distance actually moved.
  const KrPoint min = ViewerGetMinScrollOrigin(view);
  // An absolute position is stored unchecked above, so this clamp is what bounds it. From 900, a
  // move of 300 that is stopped at 1000 reports 100.
  ViewerClampScrollOrigin(view, min.x, min.y);
  if (view->m_nScrollX == oldX && view->m_nScrollY == oldY) return out;
  out[0] = ViewerSaturate(int64_t{view->m_nScrollX} - oldX);
  out[1] = ViewerSaturate(int64_t{view->m_nScrollY} - oldY);
  if (ViewerIsKwpView(view)) {
    // The screen update receives the clamped distance, not the requested one, so that the picture
    // shifts by as much as the scroll position did.
    UpdateScreen_KWP(view, 0, 0, 0, 0, out[0], out[1]);
    BTrace("%s[%d] pPainter->doc.m_nCurPage = %d ", __func__, __LINE__, view->m_nCurPage);
  }
  return out;
}
