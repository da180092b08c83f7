/*
 * Finds, marks and searches text on record pages, keeping the outcome in the record document that
 * ViewerRecordTextDocument returns. A point is resolved to a line of the page's object list, whose
 * character boxes are laid out before KrPageTextSelect marks the text. A search starts on the
 * current page and renders each further page before looking in it. These operations share the
 * document's state and search members, so old marks are cleared before a point selection and on
 * leaving a page.
 */
#include "viewer/RecordText.h"

#include "common/KrCodePage.h"
#include "kwp/KrObjectList.h"
#include "kwp/KrPageText.h"
#include "kwp/KrRecordView.h"
#include "kwp/KrRunList.h"
#include "viewer/KrDocView.h"
#include "viewer/KrReflow.h"
#include "viewer/PageCache.h"
#include "viewer/RecordPainters.h"
#include "viewer/TextObjectsNeeds.h"
#include "viewer/ViewerGridWindow.h"
#include "viewer/ViewerTextObject.h"

namespace {

// All four edges count as inside, so a point on the border of two touching boxes lies in both and
// the first one tested wins.
bool Holds(const KrCharBox& b, int32_t x, int32_t y) {
  return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

// Lays the line's character boxes out (document units): at the reflowed
// places in the reflow view, else as the text painter places them.
void LayOut(KrDocView* view, KrObjectList* list, KrRunList* line) {
  for (int32_t r = 0; r < line->runCount(); ++r) line->runAt(r)->syncArrays();
  if (KrIsReflowView(view) && ViewerLayoutReflowedBoxes(view, line)) return;
  // Layout works on a copy, so values it sets directly in the view leave the shown one alone. The
  // four surfaces are flagged as borrowed because the original view still uses them after the copy
  // is gone.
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

// Answers the index of the first matching line in list order, or -1. Lines without runs and lines
// excluded from selection are passed over. The line returned has its character boxes laid out, so
// ViewerRecordSelectAt can select in it straight away.
int32_t ViewerRecordLineAt(KrDocView* view, KrObjectList* list, int32_t x, int32_t y) {
  if (view == nullptr || list == nullptr) return -1;
  const bool reflowed = KrIsReflowView(view);
  for (int32_t i = 0; i < list->count(); ++i) {
    KrDrawRecord* item = list->itemAt(i);
    if (item == nullptr || item->typeId() != KrRunList::kType) continue;
    auto* line = static_cast<KrRunList*>(item);
    if (line->selectionExcluded != 0 || line->runCount() == 0) continue;
    if (reflowed && line->pieces.count() > 0) {
      // A line broken into reflow pieces is not tested by its own rectangle: its boxes are laid
      // out first and tested one by one.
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
    // The band reaches up from y and a little below it: with y 1000 and h 400 it runs from 600 to
    // 1100, the last 100 being a quarter of h.
    const int32_t top = line->y - (line->h > 0 ? line->h : height);
    if (x >= line->x && x <= line->x + width && y >= top && y <= line->y + line->h / 4) {
      LayOut(view, list, line);
      return i;
    }
  }
  return -1;
}

// The old marks go before the hit test, so a point that meets no line still clears the selection
// and answers 0.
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
  // Here (0, 0) is passed unshifted, unlike in the two point selections, and a mode outside 0 to 3
  // counts as 0.
  return KrPageTextSelect(doc, list, mode >= 0 && mode <= 3 ? mode : 0, 0, 0, false);
}

// ---- The search of record documents.

int32_t ViewerFindGeneric(KrDocView* view, const char* text, bool matchCase, bool wholeWord, bool backward) {
  KrRecordView* doc = ViewerRecordTextDocument(view);
  if (doc == nullptr || text == nullptr || *text == 0 || view->m_pPageRecord == nullptr) return 0;
  uint16_t units[257] = {};
  const int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, text, -1, units, 257);
  if (n <= 0) return 0;
  KrString needle;
  needle.setUnicodeCodes(units, n);
  const int32_t pages = view->m_nPageCount > 0 ? view->m_nPageCount : 1;
  KrPageSearch& search = doc->search;
  // Another text or direction is another search: no page is searched yet.
  if (needle.compare(search.text) != 0 || backward != search.backward) {
    search.searchedPages.resize(0);
    search.text = needle;
    search.backward = backward;
  }
  for (int32_t step = 0; step < pages; ++step) {
    // Read anew on each step, because rendering the next page below may put another page record in
    // the view.
    auto* list = static_cast<KrObjectList*>(view->m_pPageRecord);
    search.page = view->m_nCurPage;
    if (KrPageTextFind(doc, needle, wholeWord, matchCase, !backward, list, 0)) {
      view->m_nHighlightPage = view->m_nCurPage;
      // A hit in a grid page's cell: the window brings the cell into view.
      ViewerGridScrollToSelection(view);
      return 1;
    }
    search.pageAlreadySearched(false);
    if (pages == 1) break;
    // The next page in the direction, around the end; its search starts
    // over and the old page's marks go with it.
    int32_t next = view->m_nCurPage + (backward ? -1 : 1);
    // With 5 pages, going back from page 1 gives 0 and becomes 5; going forward from 5 gives 6 and
    // becomes 1.
    if (next < 1) next = pages;
    if (next > pages) next = 1;
    search.page = next;
    if (!search.pageAlreadySearched(true)) break;
    KrPageTextClearMarks(doc, list);
    int32_t page = next;
    if (ViewerRenderPage(view, &page, 0, 0) == nullptr) break;
    doc->resetState();
  }
  // A search that ends without a hit forgets the pages it searched, so the same text can be looked
  // for afresh; after a hit the list stays for the next call.
  search.searchedPages.resize(0);
  return 0;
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
