#include <algorithm>

#include "kwp/base/KwpTimeSlice.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"

namespace KwpLayout {

void relayoutPendingLines(KwpDoc* doc, KwpLine* first, int32_t gap) {
  if (doc == nullptr || first == nullptr) return;
  // A flow holds far fewer lines; the count ends a ring that loops.
  int64_t budget = int64_t{1} << 26;
  int32_t laidOut = 0;
  for (KwpLine* l = first->getParaStart(); l != nullptr && budget-- > 0;) {
    if (!l->needsLayout()) {
      if (gap >= 0 && ++laidOut > gap) return;
      l = l->nextInFlow();
      continue;
    }
    laidOut = 0;
    KwpLine* start = l->getParaStart();
    KwpLine* end = relayoutFrom(doc, start);
    if (end == nullptr) return;
    l = end->nextInFlow();
    // A frame that is full (a cell of a fixed height, the part of a row on
    // its page) stops the run inside the paragraph, and what follows in it
    // stays pending: starting the paragraph again would stop at the same
    // line forever. The walk goes on after the paragraph instead.
    if (l != nullptr && !l->isParaStart() && l->needsLayout() && l->getParaStart() == start) {
      while (l != nullptr && !l->isParaStart() && budget-- > 0) l = l->nextInFlow();
    }
  }
}

DeferScope::DeferScope(KwpDoc* doc, int32_t lastPage) : m_pDoc(doc), m_nSaved(0) {
  if (doc == nullptr) return;
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  m_nSaved = st->deferPageLimit;
  st->deferPageLimit = std::max(lastPage, 0);
}

DeferScope::~DeferScope() {
  if (m_pDoc != nullptr) KwpLayoutDocState::of(m_pDoc)->deferPageLimit = m_nSaved;
}

int32_t pendingPage(const KwpDoc* doc) {
  return doc != nullptr ? KwpLayoutDocState::of(doc)->pendingPage : 0;
}

int32_t layoutPendingPages(KwpDoc* doc, int32_t toPage) {
  if (doc == nullptr) return 0;
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  // Every round lays out from a pending page on and either stops at a
  // later page or ends the run; the bound ends a run that never settles.
  for (int32_t round = 0; st->pendingPage > 0; ++round) {
    if (toPage > 0 && st->pendingPage > toPage) return 1;
    KwpPageArray* pages = doc->getPageSet();
    const int32_t count = pages != nullptr ? pages->getCount() : 0;
    // Pages removed since: the run starts on the last page there is.
    const int32_t p = std::min(st->pendingPage, count);
    st->pendingPage = 0;
    KwpPage* page = p >= 1 ? pages->getAt(p) : nullptr;
    KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
    if (first == nullptr || round > count + 16) return 0;
    KwpLine* end;
    {
      DeferScope scope(doc, toPage);
      // Laid out whole or not at all: a slice does not cut the pass.
      KwpTimeSliceSuspend whole;
      // A pass cut short all the same (an unwind on failure) leaves the
      // text from its start on pending: where it stopped is not known, and
      // a line it laid out would otherwise be taken for the old layout.
      struct KeepPending {
        KwpLayoutDocState* st;
        KwpLine* first;
        int32_t page;
        bool done = false;
        ~KeepPending() {
          if (done) return;
          int32_t guard = 0;
          for (KwpLine* l = first; l != nullptr && guard < (1 << 24); l = l->nextInFlow(), ++guard) {
            KwpLineState::setPending(l, true);
          }
          if (st->pendingPage == 0 || page < st->pendingPage) st->pendingPage = page;
        }
      } keep{st, first, p};
      // The page's first line stands for the edited range: past it the
      // pass stops where it meets the old layout again.
      end = layoutText(doc, first, first, false, 0, false, false);
      keep.done = true;
    }
    if (st->pendingPage != 0) continue;
    // The pass met the old layout again: lines an earlier edit left
    // pending further on are next.
    int32_t guard = 0;
    for (KwpLine* l = end; l != nullptr && guard < (1 << 24); l = l->nextInFlow(), ++guard) {
      if (!KwpLineState::pending(l)) continue;
      KwpPage* at = l->getPage();
      if (at != nullptr) st->pendingPage = at->m_nPageNumber;
      break;
    }
  }
  return 0;
}

}  // namespace KwpLayout
