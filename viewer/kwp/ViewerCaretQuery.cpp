/*
 * Passes caret queries and view-mode changes to the word-processor painter; the host's entry does
 * nothing without an open document of class 1 or 3.
 */
#include "viewer/kwp/ViewerCaretQuery.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "platform/KrExport.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpQueries.h"

void ViewerGetCaretInfo(KrDocView* view, KrCaretInfo* info) { GetCaretInfo_KWP(view, info); }

int32_t ViewerKwpSetViewMode(KrDocView* view, int32_t mode) {
  if (view == nullptr || (view->m_nViewKind != 1 && view->m_nViewKind != 3)) return 0;
  if (HandsPointer_ViewMode_KWP(view, mode, 0) == 0) return 0;
  // Reached only when the mode change reported success, so a refused mode causes no refresh.
  UpdateScreen_KWP(view, 0, 1, 0, 0, 0, 0);
  return 1;
}

KR_EXPORT void KrGetCaretInfo_Editor(void* record) {
  if (record == nullptr || !KrIsDocumentOpen()) return;
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  if (cls != 1 && cls != 3) return;
  KrCaretInfo info;
  // The query fills a local copy, so fields it leaves alone go back unchanged, and a caught
  // failure still returns the copy.
  std::memcpy(&info, record, sizeof info);
  KIB_TRY(KrGetContext()) { ViewerGetCaretInfo(doc, &info); }
  KIB_CATCH(failure) { (void)failure; }
  std::memcpy(record, &info, sizeof info);
}
