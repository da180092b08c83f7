// The engine API's status queries the host reads without the event queue:
// the configuration block (pages, zoom, scroll possibilities, rotation),
// the document's file-type code, the screen position of the view and the
// text under a touch.
#include <algorithm>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "pdf/PdfViewer.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/sheet/SheetViewZoom.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/engine/KrEngineQueries.h"
#include "viewer/screen/services/KrSheetQueries.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/kwp/PaintKwp_p.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpPendingLayout.h"
#include "viewer/screen/records/RecordText.h"
#include "viewer/screen/records/ViewerGridWindow.h"
#include "viewer/screen/services/ViewerServices.h"
#include "viewer/screen/zoom/ViewerZoom.h"

namespace {

bool IsPdf() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }
bool IsWordClass(int32_t cls) { return cls == 1 || cls == 3; }

// The zoom-state bits: bit 0 the fit-width zoom, bit 1 the fit-page zoom,
// bit 2 at the smallest zoom, bit 3 at the largest.
int32_t ZoomState(KrDocView* doc, int32_t zoom, int32_t zmin, int32_t zmax) {
  int32_t bits = 0;
  if (zoom == ViewerGetFitZoom(doc, 1)) bits |= 1;
  if (zoom == ViewerGetFitZoom(doc, 0)) bits |= 2;
  if (zmin > 0 && zoom <= zmin) bits |= 4;
  if (zmax > 0 && zoom >= zmax) bits |= 8;
  return bits;
}

}  // namespace

KR_EXPORT void KrSetTextGuideLineFlag(int32_t flag) { SetTextGuideLineFlag_KWP(flag); }

int32_t KrGetScrollCaps(void) {
  if (!KrIsDocumentOpen()) return 0;
  KrDocView* doc = KrGetDocument();
  // The view keeps the bits it answered last for the scroll handlers.
  doc->m_nScrollBits = ViewerGetScrollCaps(doc);
  return doc->m_nScrollBits;
}

KR_EXPORT int32_t KrGetConfig(int32_t* block) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return -256;
  if (block == nullptr) return 1;
  KrDocView* doc = KrGetDocument();
  KrCommandState* state = KrCommandStateOf(ctx);
  const int32_t cls = KrGetDocumentClass(doc);
  const int32_t zmin = ctx->m_nZoomMin, zmax = ctx->m_nZoomMax;
  int32_t displayPage = doc != nullptr ? doc->m_nCurPage : 0;
  int32_t zoom = 0;
  if (KrIsDocumentOpen() && doc != nullptr) {
    const int32_t format = KrGetFileFormat();
    if ((format == 10 || format == 19) && (doc->m_wFlags & 0x02) == 0) {
      // A workbook loads in the background until its current sheet and
      // every other visible sheet are read.
      block[2] = GetSheetConfigFlagA() != 0 && GetSheetConfigFlagB() != 0 ? 0 : 1;
    } else {
      // Busy while the document loads, and while pages an edit left pending
      // are laid out (the page count then is not final).
      block[2] = !KwpSession::isIdle() || (IsWordClass(cls) && HasPendingLayout_KWP(doc)) ? 1 : 0;
    }
    zoom = IsPdf() ? PdfViewerQuery(6, 0, 0, -1, nullptr) : doc->m_nZoom;
    block[3] = zoom;
    block[4] = ViewerDocIsRestricted(doc) ? 0 : ZoomState(doc, zoom, zmin, zmax);
    block[5] = KrGetScrollCaps() & 0x3F;
    block[6] = doc->m_nRotation;
    block[7] = (doc->m_wFlags & 0x02) == 0 && doc->m_nViewKind != 32 && doc->m_nRotation == 0 ? 1 : 0;
    block[10] = ViewerDocIsRestricted(doc) ? 1 : -1;
    // The reflow state: set once a reflowed view was seen, kept until the
    // document closes.
    if (state != nullptr && (doc->m_nViewKind == 16 || doc->m_nViewKind == 32)) state->nReflowState = 2;
    block[11] = state != nullptr ? state->nReflowState : 0;
    block[14] = ViewerGetFitZoom(doc, 1);
    block[15] = ViewerGetFitZoom(doc, 2);
  }
  block[8] = zmin;
  block[9] = zmax;
  if (ctx->m_status.nSearchState == 8194) {
    // A running search: its page, and no page count yet.
    block[0] = KrGetSearchPage();
    block[1] = 0;
  } else if (IsWordClass(cls) && doc != nullptr) {
    KwpDoc* kdoc = KwpDoc::current();
    block[0] = doc->m_nCurPage;
    block[1] = kdoc != nullptr ? kdoc->getPageCount() : 0;
  } else {
    block[0] = displayPage;
    block[1] = KrGetPageCount();
  }
  // The zoom level among the document's steps.
  const int32_t step = doc != nullptr && doc->m_nZoomStep > 0 ? doc->m_nZoomStep : 2500;
  const int32_t levels = zmax > zmin && step > 0 ? (zmax - zmin) / step + 1 : 0;
  if (levels > 0) {
    if (zoom < zmin + (step - 1)) {
      block[12] = 0;
    } else if (zoom >= zmax - (step - 1)) {
      block[12] = levels - 1;
    } else {
      block[12] = (zoom - zmin) / step;
    }
  }
  KwpDoc* kdoc = IsWordClass(cls) ? KwpDoc::current() : nullptr;
  // Word-processor and slide documents: their continuous mode; the others:
  // 1 while the viewer draws them through its own job queue.
  if (kdoc != nullptr) {
    block[13] = paintkwp::Continuous(kdoc) ? 1 : 0;
  } else {
    block[13] = doc != nullptr && !IsWordClass(cls) && doc->m_nViewerMode == 1 ? 1 : 0;
  }
  block[16] = KrGetHostFormatCode();
  return 1;
}

int32_t KrGetScrollTarget(int32_t dx, int32_t dy, int32_t* out) {
  if (out != nullptr) out[0] = out[1] = 0;
  // A grid page scrolls its sheet window; the viewer's other pages scroll
  // the view as a drag does (within the page). PDF and the documents with a
  // class scroll through their own views.
  int32_t moved[2] = {0, 0};
  KrDocView* doc = KrGetDocument();
  if (!ViewerGridScrollView(doc, dx, dy, moved)) {
    if (doc == nullptr || KrGetDocumentClass(doc) != 0 || IsPdf() || (dx == 0 && dy == 0)) return 0;
    ViewerScrollBy(moved, doc, dx, dy, 0, 1);
  }
  if (out != nullptr) {
    out[0] = moved[0];
    out[1] = moved[1];
  }
  return moved[0] != 0 || moved[1] != 0 ? 1 : 0;
}

int32_t KrDocumentShowsPages() {
  KrDocView* doc = KrIsDocumentOpen() ? KrGetDocument() : nullptr;
  return doc != nullptr && KrGetDocumentClass(doc) == 0 && !IsPdf() &&
                 (doc->m_pPageRecord != nullptr || doc->m_pLayout != nullptr)
             ? 1
             : 0;
}

KR_EXPORT int32_t KrGetDocType(void) { return KrGetDocument() != nullptr ? KrGetFileFormat() : 0; }

KR_EXPORT int32_t KrGetScreenPos(int32_t* block) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || block == nullptr) return 0;
  std::memset(block, 0, 8 * sizeof(int32_t));
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr) return 0;
  const int32_t cls = KrGetDocumentClass(doc);
  if (IsWordClass(cls)) {
    // The scroll position and the screen in document units (twips).
    KwpDoc* kdoc = KwpDoc::current();
    if (kdoc == nullptr) return 0;
    const KwpView& kv = kdoc->m_view;
    block[0] = static_cast<int32_t>(std::min<int64_t>(kv.scrollX, INT32_MAX));
    block[1] = static_cast<int32_t>(std::min<int64_t>(kv.scrollY, INT32_MAX));
    block[2] = static_cast<int32_t>(KwpView::toTwips(paintkwp::ScreenW(), kv.scaleX()));
    block[3] = static_cast<int32_t>(KwpView::toTwips(paintkwp::ScreenH(), kv.scaleY()));
    return 1;
  }
  if (cls == 2) {
    // The sheet window's origin and the screen, in document units at its zoom.
    return SheetGetScreenPos(&block[0], &block[1], &block[2], &block[3]);
  }
  if (!KrIsDocumentOpen()) return 0;
  if (kr_commands::ViewerMode1(doc) && doc->m_pLayout != nullptr) {
    KrPoint position(0, 0), extent(0, 0);
    doc->m_pLayout->screenPosition(&position, &extent);
    block[0] = position.x;
    block[1] = position.y;
    block[2] = extent.x;
    block[3] = extent.y;
    return 1;
  }
  if (doc->m_pPageRecord != nullptr) {
    // The scroll position, and the page's size at the zoom on view.
    kr_commands::UnslicedScope unsliced;
    block[0] = doc->m_nScrollX;
    block[1] = doc->m_nScrollY;
    block[2] = ViewerGetPageWidth(doc, doc->m_nZoom, 0);
    block[3] = ViewerGetPageHeight(doc, doc->m_nZoom, 0);
    return 1;
  }
  if (IsPdf()) {
    // The PDF view's scroll block and page extent, in thousandths of the
    // screen's width.
    int32_t scroll[4] = {0, 0, 0, 0};
    PdfViewerQuery(17, 0, 0, -1, scroll);
    const int32_t zoom = PdfViewerQuery(41, 0, 0, -1, nullptr);
    int32_t extent[2] = {0, 0};
    PdfViewerQuery(5, 0, 0, -1, extent);
    const int32_t screen = ctx->m_nCurScreenWidth;
    if (screen <= 0) return 0;
    const double s = 1000.0 / screen;
    auto truncated = [](double v) {
      return static_cast<int32_t>(std::max<double>(INT32_MIN, std::min<double>(INT32_MAX, v)));
    };
    block[0] = truncated(scroll[0] * s);
    block[1] = scroll[3] != 0 ? truncated(scroll[1] * (zoom * 100.0 / scroll[3])) : 0;
    block[2] = truncated(extent[0] * s);
    block[3] = truncated(extent[1] * s);
    return 1;
  }
  return 1;
}

KR_EXPORT int32_t KrGetTouchStringInfo(int32_t x, int32_t y, char* buffer, KrEventProcessFn callback) {
  if (!KrIsDocumentOpen() || buffer == nullptr) return 0;
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  if (IsWordClass(cls)) {
    buffer[0] = 0;
    KrGetSeparateMarkString_Editor(buffer);
    return buffer[0] != 0 ? 1 : 0;
  }
  if (cls == 2) return SheetGetTouchString(x, y, buffer);
  int32_t before = 0;
  ViewerRecordFoundWord(doc, &before);
  if (KrFindWordStep(3, 3, x, y) == 0) return 0;
  int32_t identifier = 0;
  const char* word = ViewerRecordFoundWord(doc, &identifier);
  if (word != nullptr) {
    const size_t n = std::min<size_t>(std::strlen(word), kKrTouchStringBytes - 1);
    std::memcpy(buffer, word, n);
    // Never inside a character.
    size_t cut = n;
    while (cut > 0 && cut < std::strlen(word) && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    buffer[cut] = 0;
  } else if (identifier == before) {
    return identifier != 0 ? 1 : 0;
  }
  alignas(8) uint8_t redraw[KrCommandSize(12)];
  KrInitCommand(redraw, 17, sizeof redraw, 50, callback);
  PostViewMessage(reinterpret_cast<KrEngineCommand*>(redraw), doc->m_nZoom, 0, 0, 0);
  return identifier != 0 ? 1 : 0;
}
