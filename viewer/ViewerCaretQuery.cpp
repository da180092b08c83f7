/*
 * Answers caret queries from the word-processor view and switches that view's mode. The exported
 * entry copies the host's record, lets ViewerGetCaretInfo fill the copy, and writes it back.
 */
#include "viewer/ViewerCaretQuery.h"

#include <cstring>

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "platform/KrExport.h"
#include "viewer/KrContextAccess.h"
#include "viewer/KrDocView.h"
#include "viewer/PaintKwp.h"

// Both flags are cleared before the view is checked, so an early return reports no caret while
// position and size keep the caller's values.
void ViewerGetCaretInfo(KrDocView* view, KrCaretInfo* info) {
  if (info == nullptr) return;
  info->bCaret = 0;
  info->bOnlyCaretMove = 0;
  if (view == nullptr) return;
  const int32_t kind = view->m_nViewKind;
  if (kind != 1 && kind != 3 && kind != 5) return;
  int32_t x = 0, y = 0, moved = 0, height = 0, caret = 0, width = 0, frame = -1;
  if (GetCaretHandleInfo_KWP(view, &x, &y, &moved, &height, &caret, &width, &frame) == 0) return;
  info->nX = x;
  info->nY = y;
  info->nWidth = width;
  info->nHeight = height;
  info->bCaret = static_cast<uint8_t>(caret);
  info->bOnlyCaretMove = static_cast<uint8_t>(moved != 0 ? 1 : 0);
  info->nFrameType = frame;
  info->nDirection = 0;
}

int32_t ViewerKwpSetViewMode(KrDocView* view, int32_t mode) {
  if (view == nullptr || (view->m_nViewKind != 1 && view->m_nViewKind != 3)) return 0;
  if (HandsPointer_ViewMode_KWP(view, mode, 0) == 0) return 0;
  // The screen is updated only once the mode change has been accepted.
  UpdateScreen_KWP(view, 0, 1, 0, 0, 0, 0);
  return 1;
}

KR_EXPORT void KrGetCaretInfo_Editor(void* record) {
  if (record == nullptr || !KrIsDocumentOpen()) return;
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  if (cls != 1 && cls != 3) return;
  KrCaretInfo info;
  std::memcpy(&info, record, sizeof info);
  KIB_TRY(KrGetContext()) { ViewerGetCaretInfo(doc, &info); }
  KIB_CATCH(failure) { (void)failure; }
  // Reached after a caught failure too, so the host then gets whatever had been filled in.
  std::memcpy(record, &info, sizeof info);
}
