#include "viewer/screen/records/RecordText.h"

#include <cstring>

#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "common/context/KibTry.h"
#include "kwp/base/KwpTimeSlice.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"
#include "viewer/screen/zoom/ViewerZoom.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/session/DocLoadSession.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "common/context/KrHeap.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrPageText.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "viewer/state/KrDocView.h"
#include "common/text/KrKscText.h"
#include "viewer/screen/extent/KrReflow.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/records/RecordPainters.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/records/ViewerGridWindow.h"
#include "viewer/screen/records/ViewerTextObject.h"
#include "viewer/screen/records/ViewerViewServices.h"

namespace {

bool Holds(const KrCharBox& b, int32_t x, int32_t y) {
  return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

// Lays the line's character boxes out (document units): at the reflowed
// places in the reflow view, else as the text painter places them.
void LayOut(KrDocView* view, KrObjectList* list, KrRunList* line) {
  for (int32_t r = 0; r < line->runCount(); ++r) line->runAt(r)->syncArrays();
  if (KrIsReflowView(view) && ViewerLayoutReflowedBoxes(view, line)) return;
  KrDocView scratch = *view;
  // The copy draws nothing and owns nothing.
  scratch.m_dibRender.bBorrowed = scratch.m_dibScreen.bBorrowed = scratch.m_dibScreen2.bBorrowed = 1;
  scratch.m_dibZoomBack.bBorrowed = 1;
  LayoutTextObjectBoxes(&scratch, nullptr, line, list, KrPoint(0, 0), 0);
}

}  // namespace

KrRecordView* ViewerRecordTextDocument(KrDocView* view) {
  // The document's marks and position belong to the page being shown.
  return const_cast<KrRecordView*>(ViewerGetRecordDocument(view));
}

int32_t ViewerRecordLineAt(KrDocView* view, KrObjectList* list, int32_t x, int32_t y) {
  if (view == nullptr || list == nullptr) return -1;
  const bool reflowed = KrIsReflowView(view);
  for (int32_t i = 0; i < list->count(); ++i) {
    KrDrawRecord* item = list->itemAt(i);
    if (item == nullptr || item->typeId() != KrRunList::kType) continue;
    auto* line = static_cast<KrRunList*>(item);
    if (line->selectionExcluded != 0 || line->runCount() == 0) continue;
    if (reflowed && line->pieces.count() > 0) {
      LayOut(view, list, line);
      for (int32_t r = 0; r < line->runCount(); ++r) {
        const KrTextRun* run = line->runAt(r);
        for (uint32_t k = 0; k < run->charBoxes.count(); ++k) {
          if (Holds(*run->charBoxes.elementAt(k), x, y)) return i;
        }
      }
      continue;
    }
    int32_t height = 0;
    int32_t width = line->w;
    if (width <= 0) width = ViewerMeasureLine(view, line, &height);
    const int32_t top = line->y - (line->h > 0 ? line->h : height);
    if (x >= line->x && x <= line->x + width && y >= top && y <= line->y + line->h / 4) {
      LayOut(view, list, line);
      return i;
    }
  }
  return -1;
}

int32_t ViewerRecordSelectAt(KrDocView* view, KrObjectList* list, int32_t x, int32_t y) {
  KrRecordView* doc = ViewerRecordTextDocument(view);
  if (doc == nullptr || list == nullptr) return 0;
  KrPageTextClearMarks(doc, list);
  doc->state[2] = 0;  // no earlier selection to clear
  const int32_t index = ViewerRecordLineAt(view, list, x, y);
  if (index < 0) return 0;
  doc->state[3] = index;
  // A point of (0, 0) still selects at the page's corner.
  const int32_t px = x == 0 && y == 0 ? 1 : x;
  if (!KrPageTextSelect(doc, list, 0, px, y, false)) return 0;
  ++doc->search.foundWord;
  return 1;
}

// ---- The marking operations of the view services.

int32_t ViewerRecordMarkAtPoint(KrDocView* view, void* pageRecord, KrRunList* object, int32_t x, int32_t y) {
  auto* list = static_cast<KrObjectList*>(pageRecord);
  KrRecordView* doc = ViewerRecordTextDocument(view);
  if (doc == nullptr || list == nullptr || object == nullptr) return 0;
  for (int32_t i = 0; i < list->count(); ++i) {
    if (list->itemAt(i) != object) continue;
    KrPageTextClearMarks(doc, list);
    doc->state[2] = 0;
    LayOut(view, list, object);
    doc->state[3] = i;
    return KrPageTextSelect(doc, list, 0, x == 0 && y == 0 ? 1 : x, y, false);
  }
  return 0;
}

int32_t ViewerRecordMarkText(KrDocView* view, int32_t mode) {
  KrRecordView* doc = ViewerRecordTextDocument(view);
  auto* list = view != nullptr ? static_cast<KrObjectList*>(view->m_pPageRecord) : nullptr;
  if (doc == nullptr || list == nullptr) return 0;
  return KrPageTextSelect(doc, list, mode >= 0 && mode <= 3 ? mode : 0, 0, 0, false);
}

// ---- The search of record documents.

namespace {

// The search text as UTF-16: UTF-8, else the platform's code page, else a
// KS X 1001 text. Empty when none of them takes it.
KrString SearchText(const char* text) {
  uint16_t units[257] = {};
  KrString needle;
  for (const int32_t codePage : {kKrCodePageUtf8, 0}) {
    const int32_t n = KrMultiByteToWideChar(codePage, text, -1, units, 257);
    if (n > 0) {
      needle.setUnicodeCodes(units, n);
      return needle;
    }
  }
  ConvertKscToUnicodeString(needle, text, static_cast<int32_t>(strnlen(text, 256)));
  return needle;
}

// The event of the host's search request, and its page notice.
constexpr int32_t kSearchAllEvent = 45;
constexpr int32_t kSearchPageNotice = 0x20;
// The search command's fourth option word (bit 4: keep the zoom).
constexpr size_t kFindKeepZoom = 262;

// The next page in the direction, around the ends.
int32_t StepPage(int32_t page, int32_t pages, bool backward) {
  page += backward ? -1 : 1;
  if (page < 1) return pages;
  if (page > pages) return 1;
  return page;
}

}  // namespace

namespace {

// A workbook's exported pages (the document model's kind).
constexpr uint8_t kWorkbookPages = 10;
// The host's notice that the search failed.
constexpr int32_t kSearchFailedNotice = 0x11;
constexpr int32_t kSearchCancelled = 0x2003, kSearchStopped = 0x2004, kSearchEnded = 0x2005;

// Moves the view to the hit on the page just searched.
void ShowHit(KrDocView* view, KrObjectList* list) {
  const bool alt = (view->m_wFlags & kDocViewAltMode) != 0;
  // A hit in a grid page's cell: the grid window brings the cell into view,
  // as the sheet's own view goes to a cell.
  if (!ViewerGridScrollToSelection(view)) {
    if (alt) {
      ViewerScrollToFoundLine(view);
    } else {
      ViewerScrollToFoundText(view);
    }
  }
  ViewerInvalidateTiles(view);
  // A workbook shown as its sheet scrolls to the sheet's cell origin.
  if (!alt && ViewerIsSheetView(view)) {
    const KrPoint origin =
        ViewerSheetCellToPixel(ViewerGridSheetOf(list), KrPoint(view->nSheetOriginX, view->nSheetOriginY),
                               KrPoint(0, 0), view->m_nResX, view->m_nResY, view->m_nZoom);
    view->m_nScrollX = origin.x;
    view->m_nScrollY = origin.y;
    ViewerScrollBy(view, 0, 0);
  }
}

// The hit the page search left in the document model, kept with the view.
void KeepHit(KrDocView* view, const KrRecordView* doc, KrObjectList* list, int32_t page) {
  view->m_rcFound = doc->hitRect;
  // A workbook page's search finds grid cells (state words 7 and 8), any
  // other page's the item and character of a text line (words 4 and 6).
  const bool grid = doc->docType == kWorkbookPages && (view->m_wFlags & kDocViewAltMode) == 0 &&
                    list->findGrid() != nullptr;
  view->m_nFoundItem = grid ? doc->state[6] : doc->state[3];
  view->m_nFoundStart = grid ? doc->state[7] : doc->state[5];
  view->m_nFoundPage = page;
}

}  // namespace

int32_t ViewerFindText(KrDocView* view, const char* text, bool matchCase, bool wholeWord, bool backward,
                       const KrEngineCommand* request) {
  KrRecordView* doc = ViewerRecordTextDocument(view);
  if (doc == nullptr || text == nullptr || *text == 0 || view->m_pPageRecord == nullptr || view->m_wDocKind == 16)
    return 0;
  const KrString needle = SearchText(text);
  if (needle.isEmpty()) return 0;
  KrEngineContext* ctx = KrGetContext();
  view->m_bMatchCase = matchCase ? 1 : 0;
  view->m_bWholeWord = wholeWord ? 1 : 0;
  view->m_bBackward = backward ? 1 : 0;
  // The host's search request searches for all occurrences; its fourth
  // option word's bit 4 keeps the zoom.
  const bool searchAll = request != nullptr && KrCommandEvent(request) == kSearchAllEvent;
  const bool keepZoom = request != nullptr && kr_commands::Fits(request, kFindKeepZoom, 2) &&
                        (kr_commands::Half(request, kFindKeepZoom) & 0x10) != 0;
  int32_t pages = view->m_nPageCount > 0 ? view->m_nPageCount : 1;
  auto render = [&](int32_t page) {
    int32_t wanted = page;
    return ViewerRenderPage(view, &wanted, 0, 0) != nullptr;
  };
  // A continuous view is searched on its single pages: the strip is left
  // now and entered again on the page the search ends on.
  ContinuousLayout* layout = ViewerIsContinuousMode(view) ? view->m_pLayout : nullptr;
  const KrRect stripPage = layout != nullptr ? layout->pageRect(view->m_nCurPage) : KrRect();
  if (layout != nullptr) layout->leaveToSinglePage();
  auto enterStrip = [&](bool atScroll) {
    if (layout == nullptr) return;
    if (atScroll || stripPage.isEmpty()) {
      const int32_t w = ViewerGetPageWidth(view, view->m_nZoom, 0);
      const int32_t h = ViewerGetPageHeight(view, view->m_nZoom, 0);
      const int32_t x = view->m_nScrollX, y = view->m_nScrollY;
      layout->enterFromSinglePage(KrRect(-x, -y, w - x, h - y), view->m_nZoom);
    } else {
      layout->enterFromSinglePage(stripPage, view->m_nZoom);
    }
  };
  auto setSearchState = [ctx](int32_t state) {
    if (ctx != nullptr) ctx->m_status.nSearchState = state;
  };
  // The page the view shows until a hit moves it.
  const int32_t shown = view->m_nCurPage;

  auto search = [&]() -> int32_t {
    // A new pass starts where the last one ended, one page on after a pass
    // that came round; a change of direction starts it where the view is.
    if (view->m_nFindStartPage == 0) {
      if (view->m_bFindState == 2) {
        view->m_bFindState = 0;
        const int32_t next = StepPage(view->m_nCurPage, pages, backward);
        if (next != view->m_nCurPage) render(next);
      }
      view->m_nFindStartPage = view->m_nCurPage;
      view->m_nFindCount = 65535;
      doc->resetState();
    } else if (doc->state[0] >= 0 && (doc->state[0] == 1) == backward) {
      view->m_nFindStartPage = view->m_nCurPage;
    }
    int32_t page = view->m_nCurPage;
    bool targetReached = false;
    for (int32_t round = 0; round < 2 && !targetReached; ++round) {
      for (int32_t step = 0; step <= pages; ++step) {
        // A document still loading brings in the page after its last one
        // first (all of it at once when the heap runs low).
        if (ViewerGetTotalPages(view, 0) == kViewerUnknownCount && page >= pages) {
          if (DocLoadSession* session = DocLoadSession::current()) {
            if (KrHeapIsLow()) {
              session->setWholeDocument(true);
              if (ctx != nullptr) ctx->m_status.nStatus = ctx->m_status.nErrorDetail = 0x10;
            } else {
              session->loadPages(nullptr, pages + 1, nullptr);
            }
            const int32_t known = session->getPageCount();
            if (known > pages) pages = view->m_nPageCount = known;
          }
        }
        if (page != view->m_nCurPage || static_cast<KrObjectList*>(view->m_pPageRecord)->pageNumber != page) {
          KrPageTextClearMarks(doc, static_cast<KrObjectList*>(view->m_pPageRecord));
          if (!render(page)) break;
          doc->resetState();
        }
        // A cancelled search ends its pass as if nothing was found.
        if (ctx != nullptr && ctx->m_status.nSearchState == kSearchCancelled) break;
        auto* list = static_cast<KrObjectList*>(view->m_pPageRecord);
        doc->search.page = page;
        KrSetSearchPage(page);
        // Each page of a search for all occurrences is reported.
        if (searchAll) PostSheetEngineEvent(request, kSearchPageNotice);
        if (KrPageTextFind(doc, needle, wholeWord, matchCase, !backward, list, view->m_wFlags)) {
          if (searchAll) {
            if (view->m_nFindTarget != 0 && view->m_nFindCount == view->m_nFindTarget) {
              targetReached = true;
              break;
            }
            view->m_nFindCount = view->m_nFindCount == 65535 ? 1 : view->m_nFindCount + 1;
            if (view->m_nZoom < 10000 && !keepZoom) {
              ViewerSetZoom(view, 10000);
              // A reflowed page is laid out again for the new zoom.
              if (KrIsReflowView(view)) KrReflowIfNeeded(view);
            }
          }
          view->m_bFindState = 1;
          view->m_nHighlightPage = page;
          // Where the hit stands on its page, for the find-hit overlay.
          ViewerCurrentHitBounds(view, list, &doc->hitRect);
          std::strncpy(view->m_szLastFind, text, sizeof view->m_szLastFind - 1);
          view->m_szLastFind[sizeof view->m_szLastFind - 1] = 0;
          ShowHit(view, list);
          enterStrip(true);
          KeepHit(view, doc, list, page);
          return 1;
        }
        page = StepPage(page, pages, backward);
        ViewerResetPageState(view, 0);
        if (page == view->m_nFindStartPage) break;
      }
      // With a hit target the pass goes round again until it is reached.
      if (view->m_nFindTarget == 0) break;
    }
    // The pass is over: the view shows its page again, without marks.
    const int32_t result = view->m_bFindState == 1 ? 16 : 0;
    if (view->m_bFindState == 1) view->m_bFindState = 2;
    view->m_nFindStartPage = 0;
    ViewerResetPageState(view, 0);
    view->m_szLastFind[0] = 0;
    setSearchState(kSearchEnded);
    KrPageTextClearMarks(doc, static_cast<KrObjectList*>(view->m_pPageRecord));
    if (view->m_nCurPage != shown) render(shown);
    doc->resetState();
    ViewerInvalidateTiles(view);
    ViewerApplyContentOrigin(view);
    setSearchState(kSearchStopped);
    enterStrip(false);
    ViewerInvalidateTiles(view);
    return result;
  };

  if (ctx == nullptr) return search();
  int32_t answer = 0;
  KIB_TRY(ctx) { answer = search(); }
  KIB_CATCH(failure) {
    // The engine's slice ran out: the search goes on at the next turn.
    if (failure.code() == kKwpTimeSliceCode) failure.release();
    {
      // Anything else ends the search: the view is left whole on its page
      // and the host told, before the failure goes on.
      KwpTimeSliceSuspend uninterruptible;
      if (view->m_bFindState == 1) view->m_bFindState = 2;
      view->m_nFindStartPage = 0;
      ViewerResetPageState(view, 1);
      view->m_szLastFind[0] = 0;
      setSearchState(kSearchEnded);
      KrPageTextClearMarks(doc, static_cast<KrObjectList*>(view->m_pPageRecord));
      if (view->m_nCurPage >= 1) render(view->m_nCurPage);
      ViewerApplyContentOrigin(view);
      enterStrip(false);
      setSearchState(kSearchStopped);
      if (KrCommandState* state = KrCurrentCommandState()) state->nActiveValue = kSearchFailedNotice;
      if (request != nullptr) PostSheetEngineEvent(request, kSearchFailedNotice);
    }
    failure.release();
  }
  return answer;
}

bool ViewerRecordHasSelection(KrDocView* view) {
  const KrRecordView* doc = view != nullptr && view->m_pDocModel != nullptr ? ViewerGetRecordDocument(view) : nullptr;
  return doc != nullptr && doc->state[2] > 0 && doc->state[0] >= 0;
}

const char* ViewerRecordFoundWord(KrDocView* view, int32_t* identifier) {
  const KrRecordView* doc = view != nullptr ? ViewerGetRecordDocument(view) : nullptr;
  if (identifier != nullptr) *identifier = doc != nullptr ? doc->search.foundWord : 0;
  if (doc == nullptr || doc->search.foundWord == 0) return nullptr;
  return doc->search.selection;
}
