// View modes of the word-processor view (page view, continuous web view,
// print layout), page moves, the synchronisation of the current page after
// an edit, the fit-width request and the small settings. Most handlers end
// without drawing: their callers refresh with UpdateScreen_KWP.
#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrame.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpNeeds.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace paintkwp;

namespace {

// 257 and 260 take the same branch in HandsPointer_ViewMode_KWP and return early; 256, 258 and 259
// run on to its common end, unless the document's type or options refuse the web view.
constexpr int32_t kModeFirstDisplay = 256;
constexpr int32_t kModePage = 257;
constexpr int32_t kModeWeb = 258;
constexpr int32_t kModePrint = 259;
constexpr int32_t kModePage2 = 260;

// Reflow allowed: the continuous view needs it (bit 0 of the display byte).
bool ReflowAllowed(const KwpDoc* doc) { return (doc->m_docOptions & 0x01) != 0; }

// A limit of zero or less from ViewerGetZoomRange counts as unknown, and the context keeps the one
// it had.
void RecomputeZoomLimits(KrDocView* view) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return;
  int32_t lo = 0, hi = 0;
  ViewerGetZoomRange(view, &lo, &hi);
  if (lo > 0) ctx->m_nZoomMin = lo;
  if (hi > 0) ctx->m_nZoomMax = hi;
}

// 0 stands for a caret without a line or a line without a page, so callers test for > 0 or raise
// the result to 1 before using it as a page number.
int32_t CaretPage(KwpDoc* doc) {
  KwpLine* line = doc->m_caret.line();
  KwpPage* page = line != nullptr ? line->getPage() : nullptr;
  return page != nullptr ? page->m_nPageNumber : 0;
}

// Page-view set-up: the zoom, the document's copy of resolution and zoom,
// the caret and the current pages.
void PageViewSetUp(KrDocView* view, KwpDoc* doc, int32_t pageReset) {
  KwpView* kv = &doc->m_view;
  // A zoom of 0 means none was chosen yet. It has to be filled in before the landscape comparison
  // and before TakeZoom hands it to the document.
  if (view->m_nZoom == 0) view->m_nZoom = GetFitZoom_KWP(view, 0);
  // On a screen wider than high the fit zoom can only enlarge: at zoom 6000 a fit of 9000 is taken
  // and 6000 kept in m_nLandscapeSavedZoom, while a fit of 5000 changes nothing.
  if (!Continuous(doc) && ScreenW() > ScreenH()) {
    const int32_t fit = GetFitZoom_KWP(view, Presentation(doc) ? 0 : 1);
    if (fit > view->m_nZoom) {
      view->m_nLandscapeSavedZoom = view->m_nZoom;
      view->m_nZoom = fit;
    }
  }
  TakeResolution(kv, view);
  TakeZoom(doc, view, true);
  if (pageReset != 0) {
    ResetPageScroll_KWP(view);
    if (view->m_nViewKind != 1) NewDocumentView_KWP(view);
  }
  if ((kv->layoutFlags & kKwpLayoutByView) == 0) {
    kv->setScrollPixels(view->m_nScrollX, view->m_nScrollY);
  }
  if (pageReset == 0) doc->m_caret.setMode(kKwpCaretNone);
  // A presentation gets a fixed window of three pages from the current one, page 4 giving 4 to 6
  // and page 0 giving 1 to 3, instead of one worked out from the scroll.
  if (Presentation(doc)) {
    kv->firstVisiblePage = std::max(view->m_nCurPage, 1);
    kv->lastVisiblePage = std::max(view->m_nCurPage, 1) + 2;
    view->m_nLoadPending = 2;
  } else {
    kv->updateVisiblePages();
  }
  // Only a kKwpDocText document may stay continuous here. The extent is updated last, once zoom,
  // visible pages and this setting are settled.
  if (Continuous(doc) && doc->m_nDocType != kKwpDocText) SetContinuous(doc, false);
  kv->updateDocExtent();
}

}  // namespace

// Answers 0 when the mode is refused and 1 otherwise. The page modes return from their own branch;
// the others set the by-view layout, do their own set-up and share the common end, which
// synchronises the page and the zoom limits.
int32_t HandsPointer_ViewMode_KWP(KrDocView* view, int32_t mode, int32_t pageReset) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpView* kv = &doc->m_view;
  if (mode == kModeWeb && !ReflowAllowed(doc)) return 0;
  doc->m_pen.mode = 0;
  // The web view ends a reading view; the print layout brings it back (at
  // the common end).
  if (mode == kModeWeb && kv->getOption(15) == 4) {
    // Option 15 at 4 is the mark SetReadingView_KWP sets. m_bReadingEnded remembers that it was
    // cleared here, so that a later switch to print layout can turn the reading view on again.
    kv->setOption(15, 0);
    if (KrEngineContext* ctx = KrGetContext()) ctx->m_nZoomMin = ViewerGetFitZoom(view, 0);
    ViewerScrollBy(view, 0, 0);
    view->m_bReadingEnded = 1;
  }
  view->m_kwpSelection = KwpSelectionRecord();
  const bool htmlFamily = doc->m_nDocType == kKwpDocHtml || doc->m_nDocType == kKwpDocMht;

  if (mode == kModePage || mode == kModePage2) {
    if (htmlFamily) return 1;
    // Must run while the document is still continuous: the zoom saved at first display comes back
    // only when the web view is really being left.
    if (Continuous(doc) && view->m_nContinuousZoom > 0) view->m_nZoom = view->m_nContinuousZoom;
    SyncPageInfo_KWP(view);
    RestoreScrollFromDoc_KWP(view);
    if (Continuous(doc)) {
      view->m_nScrollX = view->m_nScrollY = 0;
      SetContinuous(doc, false);
      // The caret's page is read before the caret is switched off below; a caret without a page
      // falls back to page 1.
      const int32_t p = std::max(CaretPage(doc), 1);
      kv->firstVisiblePage = kv->lastVisiblePage = p;
    }
    doc->m_selFrames.clear(false);
    doc->m_caret.setMode(kKwpCaretNone);
    // Without a first page a size of 10000 by 10000 stands in, so the page measures never stay
    // unset. The two "100" fields are the same size in pixels at zoom 10000, which is 1:1.
    KwpPage* first = doc->m_pages.getAt(1);
    const int32_t w = first != nullptr ? first->getWidth() : 10000;
    const int32_t h = first != nullptr ? first->getHeight() : 10000;
    view->m_nPageW = w;
    view->m_nPageH = h;
    view->m_nPageW100 = KrLogToPixel(w, view->m_nResX, 10000);
    view->m_nPageH100 = KrLogToPixel(h, view->m_nResY, 10000);
    return 1;
  }

  // Assigned, not combined: any other layout flag, such as kKwpLayoutPairs, is dropped. The page
  // modes have returned above and keep their flags.
  kv->layoutFlags = kKwpLayoutByView;
  view->m_nLayoutView = 1;
  if (mode == kModeFirstDisplay) {
    view->m_nContinuousZoom = view->m_nZoom;
    PageViewSetUp(view, doc, pageReset);
  } else if (htmlFamily) {
    if (mode == kModeWeb) return 0;
    PageViewSetUp(view, doc, pageReset);
  } else if (mode == kModeWeb) {
    // A range selection becomes a plain insertion caret before the text is laid out anew.
    if (doc->m_caret.mode == kKwpCaretText) doc->m_caret.setMode(kKwpCaretInsert);
    view->m_nScrollX = view->m_nScrollY = 0;
    if (doc->m_nDocType != kKwpDocHtmlFamily) {
      SetContinuous(doc, true);
      RecomputeZoomLimits(view);
      KrEngineContext* ctx = KrGetContext();
      const int32_t minimum = ctx != nullptr ? ctx->m_nZoomMin : 0;
      // The web view holds the zoom between the minimum and 10000. With a minimum of 8000, zoom
      // 5000 becomes 8000 and 12000 becomes 10000, the old value going to m_nWebSavedZoom; 9000
      // stays and saves nothing. The limits are recomputed just before, so the minimum is current.
      if (minimum > 0 && view->m_nZoom < minimum) {
        view->m_nWebSavedZoom = view->m_nZoom;
        view->m_nZoom = minimum;
      } else if (view->m_nZoom > 10000) {
        view->m_nWebSavedZoom = view->m_nZoom;
        view->m_nZoom = 10000;
      }
    }
    // Resolution, zoom and scroll reach the document's view before the relayout, and the extent is
    // taken after it, since the relayout can change the document's height.
    TakeResolution(kv, view);
    TakeZoom(doc, view, true);
    kv->setScrollPixels(0, 0);
    doc->relayoutTextView();
    kv->updateDocExtent();
    view->m_nLayoutView = 0;
  } else if (mode == kModePrint) {
    view->m_nScrollX = view->m_nScrollY = 0;
    kv->setScrollPixels(0, 0);
    if (Continuous(doc)) {
      KrEngineContext* ctx = KrGetContext();
      const int32_t minimum = ctx != nullptr ? ctx->m_nZoomMin : 0;
      // The earlier zoom returns only if the current one still equals the minimum, as it does
      // after being raised to it: 5000 raised to 8000 goes back to 5000, but a zoom changed since
      // then is kept. The test needs the continuous state, so SetContinuous comes after it.
      if (doc->m_nDocType != kKwpDocHtmlFamily && view->m_nZoom == minimum &&
          view->m_nWebSavedZoom > 0 && view->m_nWebSavedZoom != view->m_nZoom) {
        view->m_nZoom = view->m_nWebSavedZoom;
        kv->setZoom(view->m_nZoom, true);
        doc->m_nZoom = view->m_nZoom;
      }
    }
    SetContinuous(doc, false);
    kv->updateVisiblePages();
    view->m_nLayoutView = 1;
  }

  // Common end.
  RequestFullRedraw(doc);
  view->m_rcInvalid = KrRect(0, 0, 0, 0);
  view->m_bInvalidFlag = 0;
  SyncPageInfo_KWP(view);
  RecomputeZoomLimits(view);
  view->m_bRefreshPending = 0;
  // SetReadingView_KWP refuses a continuous document and otherwise toggles. Here the print branch
  // has already ended the continuous view and option 15 was cleared on the way into the web view,
  // so the call switches reading on.
  if (mode == kModePrint && view->m_bReadingEnded != 0) {
    SetReadingView_KWP(view, 0);
    view->m_bReadingEnded = 0;
  }
  return 1;
}

// Settles which page counts as current, in three ways: a continuous document has no pages to
// follow, a layout without kKwpLayoutByView follows the caret, and the by-view layout follows what
// is on the screen.
void SyncPageInfo_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  KwpView* kv = &doc->m_view;
  const int32_t count = doc->getPageCount();
  if (Continuous(doc)) {
    if (view->m_nViewKind == 1) {
      view->m_nCurPage = 1;
      kv->currentPage = 1;
    }
    return;
  }
  if ((kv->layoutFlags & kKwpLayoutByView) == 0) {
    view->m_nPageCount = count;
    KrSetPageCount(count);
    // Without a caret there is nothing to follow, and the current page stays as it is.
    if (doc->m_caret.mode == kKwpCaretNone) return;
    if (doc->m_caret.line() == nullptr) {
      doc->m_caret.setMode(kKwpCaretNone);
      return;
    }
    const int32_t p = CaretPage(doc);
    if (p > 0 && p != view->m_nCurPage) {
      RequestFullRedraw(doc);
      view->m_nCurPage = p;
      kv->currentPage = p;
    }
    return;
  }
  // The count is published only on a change, because a change also costs a full redraw.
  if (view->m_nPageCount != count) {
    RequestFullRedraw(doc);
    view->m_nPageCount = count;
    KrSetPageCount(count);
  }
  const int32_t first = kv->firstVisiblePage;
  const int32_t last = kv->lastVisiblePage;
  const int32_t caretPage = CaretPage(doc);
  // A range whose caret end is off the screen: the page of its anchor end,
  // when that one is on it.
  int32_t anchorPage = 0;
  if (doc->m_caret.mode == kKwpCaretText && doc->m_caret.anchorLine != nullptr) {
    KwpFrame* frame = doc->m_caret.anchorLine->ownerFrame();
    KwpPage* page = frame != nullptr ? frame->getPage() : nullptr;
    anchorPage = page != nullptr ? page->m_nPageNumber : 0;
  }
  // Order of choice: the caret's page if visible, the anchor's page if visible, the last page if
  // the current one no longer exists, else the first visible. With pages 3 to 5 showing, a caret
  // on 8 and an anchor on 4 give 4; with neither visible, 3.
  int32_t current;
  if ((doc->m_caret.mode == kKwpCaretInsert || doc->m_caret.mode == kKwpCaretText) &&
      caretPage >= first && caretPage <= last && caretPage > 0) {
    current = caretPage;
  } else if (anchorPage > 0 && anchorPage >= first && anchorPage <= last) {
    current = anchorPage;
  } else if (count < view->m_nCurPage) {
    current = count;
  } else {
    current = first;
  }
  // Keeps the page number at 1 or more even for a page count or first visible page of 0.
  current = std::max(current, 1);
  view->m_nCurPage = current;
  kv->currentPage = current;
}

// All refusals come before the first change, so an answer of 0 leaves the view as it was. A
// presentation may go on without a page object, which is why target is used only in the other
// case.
int32_t GoToPage_KWP(KrDocView* view, int32_t page) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  if (page < 1 || page > GetPageCount_KWP()) return 0;
  KwpView* kv = &doc->m_view;
  KwpPage* target = doc->getPageAt(page);
  if (!Presentation(doc) && target == nullptr) return 0;
  view->m_nCurPage = page;
  kv->currentPage = page;
  // A move to another page lets go of the frames selected on the old one.
  doc->m_selFrames.clear(false);
  if (!Presentation(doc)) {
    const uint8_t state = doc->m_caret.mode;
    const bool elsewhere = CaretPage(doc) != page;
    // An insertion caret already on the page keeps its place; a missing caret, a range or a caret
    // elsewhere goes to the start of the page's first text line. A caret without a page yields 0,
    // which never equals a valid page.
    if (state == kKwpCaretNone || state == kKwpCaretText || elsewhere) {
      KwpLine* line = target->getFirstTextLine();
      if (line != nullptr) {
        doc->m_caret.setLine(line, 0, kKwpCaretInsert, true, false);
      } else {
        doc->m_caret.setMode(kKwpCaretNone);
      }
    }
  } else {
    doc->m_caret.setMode(kKwpCaretNone);
  }
  if ((kv->layoutFlags & kKwpLayoutByView) != 0) {
    if ((kv->layoutFlags & kKwpLayoutPairs) != 0) {
      kv->firstVisiblePage = page - 1;
      kv->lastVisiblePage = page + 1;
    }
    // The page table has to cover the target before pageY reads its position from the view.
    GrowPageTable_KWP(view);
    // Position on the top of the page.
    const int64_t y = kv->pageY(page);
    // The view's scroll and origin take the same document position, and the viewer's pixel scroll
    // is derived from it, so all three agree before the visible pages are worked out.
    kv->scrollY = kv->originY = y;
    view->m_nScrollY = KwpView::toPixels(y, kv->scaleY());
    kv->updateVisiblePages();
  } else {
    view->m_nSavedScrollX = view->m_nScrollX;
    view->m_nSavedScrollY = view->m_nScrollY;
    // The caret's line of the page the view goes to shows on the screen.
    const KwpCaret& caret = doc->m_caret;
    if (caret.mode == kKwpCaretInsert && caret.caretLine != nullptr) {
      kv->scrollToCaret(caret.caretLine, caret.caretOffset, 0, false);
    }
    kv->firstVisiblePage = kv->lastVisiblePage = page;
  }
  if (Presentation(doc)) {
    // A presentation keeps at least two pages in its range: 5 to 5 becomes 5 to 6.
    if ((kv->layoutFlags & kKwpLayoutByView) != 0 && kv->firstVisiblePage == kv->lastVisiblePage) {
      ++kv->lastVisiblePage;
    }
    view->m_nLoadPending = 0;
    if (Activity(doc) == kKwpActivityPageImage) SetActivity(doc, kKwpActivityNormal);
  }
  RequestFullRedraw(doc);
  return 1;
}

// Toggles the reading view: 4 when it was switched on, 0 when off, -1 when refused, as for a
// continuous document. With refresh set it only renews the minimum zoom and m_bReflow, leaves
// option 15 alone and answers 1.
int32_t SetReadingView_KWP(KrDocView* view, int32_t refresh) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || Continuous(doc)) return -1;
  KwpView* kv = &doc->m_view;
  KrEngineContext* ctx = KrGetContext();
  if (refresh != 0) {
    if (ctx != nullptr) ctx->m_nZoomMin = ViewerGetFitZoom(view, 1);
    view->m_bReflow = 1;
    return 1;
  }
  if (kv->getOption(15) == 4) {
    kv->setOption(15, 0);
    // Leaving fits the whole page again: the fit becomes both the minimum and the current zoom,
    // and the scroll returns to the origin. Entering, below, changes only the minimum and leaves
    // zoom and scroll alone.
    const int32_t fit = GetFitPageZoom_KWP(view);
    if (ctx != nullptr) ctx->m_nZoomMin = fit;
    view->m_nZoom = fit;
    view->m_nScrollX = view->m_nScrollY = 0;
    view->m_bReflow = 0;
    kv->setZoom(fit, true);
    kv->setScrollPixels(0, 0);
    return 0;
  }
  kv->setOption(15, 4);
  if (ctx != nullptr) ctx->m_nZoomMin = ViewerGetFitZoom(view, 1);
  view->m_bReflow = 1;
  return 4;
}

// The margin-less view of INoMarginView and the page thumbnails is the
// word-processor reading view.
int32_t ViewerSetNoMarginView(KrDocView* view, int32_t refresh) { return SetReadingView_KWP(view, refresh); }

void SetModifiedFlag_KWP(int32_t flag) {
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr) doc->setModified(flag != 0);
}

// Reads the second word of the record, so it must hold at least two.
void PivotScreen_KWP(const int32_t* record) {
  KwpDoc* doc = KwpDoc::current();
  KrEngineContext* ctx = KrGetContext();
  KrDocView* view = ctx != nullptr ? ctx->m_pDocument : nullptr;
  if (doc == nullptr || view == nullptr || record == nullptr) return;
  view->m_nZoomBeforeFit = record[1];
  // -1 means nothing is saved yet; repeated calls therefore keep the flags of the first one.
  if (view->m_nSavedLayoutFlags == -1) view->m_nSavedLayoutFlags = doc->m_view.layoutFlags;
}

int32_t ResetScreenRect_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 1;
  // The whole screen is marked dirty before the redraw is requested.
  doc->m_dirty = ScreenRect();
  SetRedrawAll(doc, false);
  doc->requestRedraw(nullptr, false);
  return 1;
}

void SetTextGuideLineFlag_KWP(int32_t flag) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return;
  // Only bit 0 of flag counts and only bit 0x10 changes; the other option bits, including the
  // reflow permission in bit 0, must survive.
  doc->m_docOptions =
      static_cast<uint8_t>((flag & 1) != 0 ? doc->m_docOptions | 0x10 : doc->m_docOptions & ~0x10);
}

int32_t SetPageLayoutProperty_KWP(int32_t value) {
  ResetScreenRect_KWP();
  KwpDoc* doc = KwpDoc::current();
  // Only the low byte is stored, so 0x105 sets 5.
  if (doc != nullptr) doc->m_view.setOption(5, static_cast<uint32_t>(value & 0xFF));
  return 1;
}

// The record holds x, y and width in document units. The zoom makes the width fill the screen, and
// x and y become the scroll at that new zoom.
int32_t FitWidthAt_KWP(KrDocView* view, const int32_t* record) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || record == nullptr) return 0;
  const int32_t x = record[0] == 0 ? 1 : record[0];
  const int32_t y = record[1];
  const int32_t width = KrLogToPixel(record[2], view->m_nResX, 10000);
  // A width without pixels has no zoom to fit: the request does not apply.
  if (width <= 0) return 0;
  // On a quarter turn the screen's height is the width the reader sees.
  const int32_t screenW =
      view->m_nRotation == 90 || view->m_nRotation == 270 ? ScreenH() : ScreenW();
  // width is measured at zoom 10000, so 540 pixels on a 1080 pixel screen give 20000, before the
  // maximum and BoundZoom apply. The 64-bit product cannot overflow for a wide screen.
  int64_t z = 10000LL * screenW / width;
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_nZoomMax > 0) z = std::min<int64_t>(z, ctx->m_nZoomMax);
  const int32_t zoom = BoundZoom(z);
  view->m_nPrevZoom = view->m_nZoom;
  view->m_nZoom = zoom;
  view->m_nLastZoomSet = zoom;
  // The viewer, the document's view and the document each hold the zoom; all three must be set
  // together.
  doc->m_view.setZoom(zoom, true);
  doc->m_nZoom = zoom;
  view->m_nScrollX = KrLogToPixel(x, view->m_nResX, zoom);
  view->m_nScrollY = KrLogToPixel(y, view->m_nResY, zoom);
  return 1;
}

// Carries the viewer's pixel scroll into the document's view, converted at the viewer's zoom; the
// document's own zoom is not touched.
void SyncScrollOrigin_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  doc->m_view.setScrollX(
      KwpView::toTwips(view->m_nScrollX, Scale(doc->m_view.resX, view->m_nZoom)));
  doc->m_view.setScrollY(
      KwpView::toTwips(view->m_nScrollY, Scale(doc->m_view.resY, view->m_nZoom)));
}

void RestoreScrollFromDoc_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  KwpView* kv = &doc->m_view;
  if (Continuous(doc)) {
    view->m_nScrollX = view->m_nScrollY = 0;
    return;
  }
  // The viewer's scroll is measured from the top left of the first visible page. An origin of 5000
  // on a page starting at 4200 gives 800 before scaling; an origin ahead of the page gives 0, not
  // a negative scroll.
  const int32_t p = std::max(kv->firstVisiblePage, 1);
  const int64_t ox = std::max<int64_t>(kv->originX - kv->pageX(p), 0);
  const int64_t oy = std::max<int64_t>(kv->originY - kv->pageY(p), 0);
  view->m_nScrollX = KwpView::toPixels(ox, Scale(view->m_nResX, view->m_nZoom));
  view->m_nScrollY = KwpView::toPixels(oy, Scale(view->m_nResY, view->m_nZoom));
}

void ResetPageScroll_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || view->m_nCurPage == 1) return;
  GrowPageTable_KWP(view);
  if (Presentation(doc) && (doc->m_view.layoutFlags & kKwpLayoutByView) != 0) {
    view->m_nScrollY = 0;
  }
}

void GrowPageTable_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  const int32_t count = doc->getPageCount();
  // The page count is the only sign of change: while it equals the one recorded last, neither the
  // table nor the extent is rebuilt.
  if (count == view->m_nGrownPageCount) return;
  doc->m_view.growPageTable(doc->getPageSet(), 1);
  doc->m_view.updateDocExtent();
  view->m_nGrownPageCount = count;
}

void NewDocumentView_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  KwpView* kv = &doc->m_view;
  TakeResolution(kv, view);
  TakeZoom(doc, view, true);
  // The scroll origin at the zoom the document took (a view without a zoom
  // of its own keeps the document's).
  kv->setScrollX(KwpView::toTwips(view->m_nScrollX, Scale(kv->resX, kv->zoom)));
  kv->setScrollY(KwpView::toTwips(view->m_nScrollY, Scale(kv->resY, kv->zoom)));
  // Only kinds 1 and 3 are passed on; with another kind the document keeps its own.
  if (view->m_nViewKind == 1 || view->m_nViewKind == 3) {
    doc->m_nViewKind = static_cast<uint8_t>(view->m_nViewKind);
  }
  kv->updateDocExtent();
  // Publishing reads the stored extent, so it must follow updateDocExtent.
  PublishDocExtent_KWP();
}

void PublishDocExtent_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return;
  KrSetViewerWordA(Sat32(doc->m_view.extentWidth));
  KrSetViewerWordB(Sat32(doc->m_view.extentHeight));
}

// Named and never described: nothing to hand the two widths to.
void ReadingViewCommand_KWP(KrDocView*, int32_t, int32_t) {}
