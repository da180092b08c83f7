// The view-mode command of the engine API and the search-mark reset of the
// page objects of record documents.
#include "common/context/KrEngineContext.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrPageText.h"
#include "thread/KrThreadManager.h"
#include "viewer/dispatch/KrActionEvent.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/dispatch/KrSearchControl.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/records/RecordText.h"
#include "viewer/screen/services/ViewerScreen.h"

int32_t KrSetPageMode(int32_t mode, int32_t value, int32_t) {
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || !doc->m_bLoaded) return 0;
  if (!KrIsSlideShow(1)) KrStopWorkerThread(1, 2);
  KrStopWorkerThread(2, 2);
  const int32_t cls = KrGetDocumentClass(doc);
  // Word-processor documents and slides: 258 web and 259 print layout, and
  // the other view modes of the word-processor view (256 first display, 257
  // and 260 the page view).
  if (cls == 1 || cls == 3) return HandsPointer_ViewMode_KWP(doc, mode, value) != 0 ? 1 : 0;
  // Other documents have no web layout; their other modes are the viewer's
  // own mode switch.
  if (mode == 258 || mode == 259) return 0;
  return ViewerSetViewMode(doc, mode, value, nullptr) != 0 ? 1 : 0;
}

void KrForEachPageObject(KrDocView* view, KrObjectList* list) {
  if (view == nullptr || list == nullptr) return;
  KrPageTextClearMarks(ViewerRecordTextDocument(view), list);
}
