/*
 * Serves the host's pen calls straight from the current KwpDoc, without queueing a command. Each
 * entry gets its document from WordDoc and answers 0 without one, so a mode of 0 can also mean
 * that no fitting document is open.
 */
#include "viewer/KrPenDataEntries.h"

#include "common/KrEngineContext.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpFrameList.h"
#include "kwp/KwpObjRing.h"
#include "viewer/KrContextAccess.h"
#include "viewer/KrDocView.h"

namespace {

// The open word-processor or slide document; null when the engine is not
// ready or another kind of document is open.
KwpDoc* WordDoc() {
  if (!KrIsDocumentOpen()) return nullptr;
  const int32_t cls = KrGetDocumentClass(KrGetDocument());
  return cls == 1 || cls == 3 ? KwpDoc::current() : nullptr;
}

bool IsInk(const KwpFrame* f) {
  // A group is judged by its marker alone; its members are not looked at.
  return f != nullptr && (f->m_nType == kKwpFrameInk || (f->isGroup() && f->m_nGroupMarker != 0));
}

}  // namespace

KR_EXPORT int32_t KrSetCorvaPenDrawMode(int32_t mode) {
  KwpDoc* doc = WordDoc();
  if (doc == nullptr) return 0;
  doc->m_nPenDrawMode = mode;
  if (mode == 0) {
    KwpFrame* first = doc->m_selFrames.firstItem();
    // Only the first selected frame is tested, so ink further along stays selected.
    if (IsInk(first)) doc->m_selFrames.remove(first);
  }
  return 1;
}

KR_EXPORT int32_t KrGetCorvaPenDrawMode(void) {
  KwpDoc* doc = WordDoc();
  return doc != nullptr ? doc->m_nPenDrawMode : 0;
}

KR_EXPORT int32_t KrExistCorvaPenDrawData(void) {
  KwpDoc* doc = WordDoc();
  if (doc == nullptr) return 0;
  const KwpFrameList& list = doc->m_floatFrames;
  for (KwpFrame* f = list.last(); f != nullptr; f = list.prev(f)) {
    if (IsInk(f)) return 1;
  }
  return 0;
}

KR_EXPORT int32_t KrIsHideModeForPenData(void) {
  KwpDoc* doc = WordDoc();
  // With neither pen bit set the answer is 0, even if the marks are flagged hidden.
  if (doc == nullptr || (doc->m_nPenState & (KwpDoc::kPenStateDraw | KwpDoc::kPenStateMark)) == 0) return 0;
  return (doc->m_nPenDisplay & KwpDoc::kPenMarksHidden) != 0 ? 1 : 0;
}
