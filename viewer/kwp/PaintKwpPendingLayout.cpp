#include "viewer/kwp/PaintKwpPendingLayout.h"

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/caret/KwpView.h"
#include "platform/BTime.h"
#include "thread/KrThreadManager.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

namespace {

// Pages a round of the layout job lays out before it looks at the clock: a
// page that only shifts takes some 40 microseconds, and every round lays
// the few lines at its stop out in full, so rounds are not too short.
constexpr int32_t kPagesPerRound = 128;
// An idle step lays out rounds for at most this long, however long the
// host's time slice: a key typed meanwhile waits about a round at most.
constexpr uint32_t kSliceMs = 8;

KwpDoc* PendingDoc(KrDocView* view) {
  const int32_t cls = KrGetDocumentClass(view);
  if (view == nullptr || (cls != 1 && cls != 3)) return nullptr;
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && KwpLayout::pendingPage(doc) != 0 ? doc : nullptr;
}

}  // namespace

bool HasPendingLayout_KWP(KrDocView* view) { return PendingDoc(view) != nullptr; }

int32_t LayPendingPages_KWP(KrDocView* view, int32_t toPage) {
  KwpDoc* doc = PendingDoc(view);
  if (doc == nullptr) return 0;
  const int32_t before = doc->getPageCount();
  KwpLayout::layoutPendingPages(doc, toPage);
  const int32_t count = doc->getPageCount();
  if (count != before) {
    // The page table and the document's extent follow the new count; the
    // screen is drawn again whole, for the page-count fields it shows.
    doc->m_view.updateVisiblePages();
    doc->requestRedraw(nullptr, false);
    view->m_nPageCount = count;
    KrSetPageCount(count);
  }
  return KwpLayout::pendingPage(doc) != 0 ? 1 : 0;
}

void LayPendingPagesRead_KWP(int32_t page) {
  KrDocView* view = KrGetDocument();
  KwpDoc* doc = PendingDoc(view);
  if (doc == nullptr || (page > 0 && page < KwpLayout::pendingPage(doc))) return;
  KrWithRecoveryPoint([&] { LayPendingPages_KWP(view, 0); });
}

int32_t ContinueLayoutSlice_KWP(KrDocView* view) {
  const uint32_t start = BGetTickCount();
  for (;;) {
    KwpDoc* doc = PendingDoc(view);
    if (doc == nullptr) return 0;
    if (LayPendingPages_KWP(view, KwpLayout::pendingPage(doc) + kPagesPerRound) == 0) return 0;
    if (KrTimeSliceSpent() || BGetElapsedTime(start) >= kSliceMs) return 1;
  }
}
