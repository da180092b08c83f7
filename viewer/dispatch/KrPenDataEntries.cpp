/*
 * Sets, queries and deletes pen drawings for the open document. Some entries ask a workbook's
 * frame first, and the rest work on the floating frames of a word-processor or slide document.
 * Most queries on those frames answer 0 unless the document's pen state is on. Deletions go
 * through the document's view and then reset the undo data when frames were removed.
 */
#include "viewer/dispatch/KrPenDataEntries.h"

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/view/KwpSlideShow.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpPage.h"
#include "sheet/frame/xlsFrame.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

namespace {

// The open word-processor or slide document; null when the engine is not
// ready or another kind of document is open.
KwpDoc* WordDoc() {
  if (!KrIsDocumentOpen()) return nullptr;
  const int32_t cls = KrGetDocumentClass(KrGetDocument());
  return cls == 1 || cls == 3 ? KwpDoc::current() : nullptr;
}

// The open workbook's frame; null when the engine is not ready or another
// kind of document is open.
xlsFrame* SheetFrame() {
  if (!KrIsDocumentOpen() || KrGetDocumentClass(KrGetDocument()) != 2) return nullptr;
  return KrGetEditDocument();
}

// A group counts as ink when its group marker is set, whatever its own type. Null is allowed, so
// callers can pass the first item of an empty selection.
bool IsInk(const KwpFrame* f) {
  return f != nullptr && (f->m_nType == kKwpFrameInk || (f->isGroup() && f->m_nGroupMarker != 0));
}

}  // namespace

KR_EXPORT int32_t KrSetCorvaPenDrawMode(int32_t mode) {
  if (xlsFrame* sheet = SheetFrame()) return sheet->setPenDrawMode(mode);
  KwpDoc* doc = WordDoc();
  if (doc == nullptr) return 0;
  doc->m_nPenDrawMode = mode;
  // Leaving pen mode takes a selected ink frame out of the selection. Only the first selected
  // frame is looked at.
  if (mode == 0) {
    KwpFrame* first = doc->m_selFrames.firstItem();
    if (IsInk(first)) doc->m_selFrames.remove(first);
  }
  return 1;
}

KR_EXPORT int32_t KrGetCorvaPenDrawMode(void) {
  if (xlsFrame* sheet = SheetFrame()) return sheet->getPenDrawMode();
  KwpDoc* doc = WordDoc();
  return doc != nullptr ? doc->m_nPenDrawMode : 0;
}

// Looks at the frames whether the pen is on or not. A workbook answers 0, since WordDoc gives null
// for it.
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
  if (xlsFrame* sheet = SheetFrame()) return sheet->isPenDataHidden() ? 1 : 0;
  KwpDoc* doc = WordDoc();
  // With the pen off the answer is 0 even if the hidden flag is set.
  if (doc == nullptr || (doc->m_nPenState & (KwpDoc::kPenStateDraw | KwpDoc::kPenStateMark)) == 0) return 0;
  return (doc->m_nPenDisplay & KwpDoc::kPenMarksHidden) != 0 ? 1 : 0;
}

namespace {

bool PenOn(const KwpDoc* doc) {
  return (doc->m_nPenState & (KwpDoc::kPenStateDraw | KwpDoc::kPenStateMark)) != 0;
}

bool MarkingOn(const KwpDoc* doc) { return (doc->m_nPenState & KwpDoc::kPenStateMark) != 0; }

// With the pen on: 1 when a floating frame carries every pen flag of mask.
int32_t HasPenFrame(uint8_t mask) {
  KwpDoc* doc = WordDoc();
  if (doc == nullptr || !PenOn(doc)) return 0;
  const KwpFrameList& list = doc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    // Every flag of the mask has to be set: for drawing plus new, a frame with only the drawing
    // flag does not count.
    if ((f->m_nPenFlags & mask) == mask) return 1;
  }
  return 0;
}

// After frames left the document: the undo steps that would bring back or
// take out frames no longer there go too. 1 when any frame went.
int32_t Deleted(KwpDoc* doc, int32_t removed) {
  if (removed <= 0) return 0;
  // The whole undo history is reset, not just the steps of the removed frames, so other edits
  // cannot be undone afterwards either.
  if (doc->m_undo.canUndo() || doc->m_undo.canRedo()) doc->m_undo.resetUndoData();
  return 1;
}

}  // namespace

KR_EXPORT int32_t KrIsPenData(void) { return HasPenFrame(KwpFrame::kPenDrawing); }

KR_EXPORT int32_t KrIsNewPenData(void) { return HasPenFrame(KwpFrame::kPenDrawing | KwpFrame::kPenNew); }

// Takes the new mark off the strokes made in a running show, so KrIsNewPenData no longer counts
// them while their other flags stay.
void FinishSlidePen_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || !MarkingOn(doc) || !KwpSlideShow::running(doc)) return;
  const KwpFrameList& list = doc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    if ((f->m_nPenFlags & KwpFrame::kPenShowStroke) != 0) {
      // The complement is computed as an int, so the result is cast back to the 8-bit flags.
      f->m_nPenFlags = static_cast<uint8_t>(f->m_nPenFlags & ~KwpFrame::kPenNew);
    }
  }
}

namespace {

// A presentation: document class 3, or a word-processor document that
// holds slides (the class presentations are opened with).
bool IsPresentation(const KwpDoc* doc) {
  return doc != nullptr && (KrGetDocumentClass(KrGetDocument()) == 3 || doc->isPresentation());
}

// The open presentation with pen marking on; null otherwise.
KwpDoc* MarkedPresentation() {
  KwpDoc* doc = WordDoc();
  return IsPresentation(doc) && MarkingOn(doc) ? doc : nullptr;
}

}  // namespace

KR_EXPORT int32_t KrDeletePenDataForSlideShow(int32_t /*page*/) {
  if (!KrIsDocumentOpen()) return 0;
  // For a document that is not a presentation the answer is its class number: 2 for a workbook and
  // 1 for a plain word-processor document. That 1 does not mean that frames were deleted.
  if (!IsPresentation(WordDoc())) return KrGetDocumentClass(KrGetDocument());
  KwpDoc* doc = MarkedPresentation();
  if (doc == nullptr) return 0;
  return Deleted(doc, doc->m_view.removePenFrames(KwpFrame::kPenShowStroke));
}

KR_EXPORT int32_t KrIsPenDataForSlideShow(int32_t page) {
  KwpDoc* doc = MarkedPresentation();
  if (doc == nullptr) return 0;
  const KwpFrameList& list = doc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    const KwpPage* on = f->storedPage();
    // A frame without a stored page is skipped, as it cannot be matched to the page asked for.
    if ((f->m_nPenFlags & KwpFrame::kPenShowStroke) != 0 && on != nullptr && on->m_nPageNumber == page) return 1;
  }
  return 0;
}

KR_EXPORT int32_t KrIsPenDataForFreeDraw(void) {
  if (!KrIsDocumentOpen()) return 0;
  if (KrGetDocumentClass(KrGetDocument()) == 2) {
    xlsFrame* sheet = KrGetEditDocument();
    return sheet != nullptr && sheet->hasPenData() ? 1 : 0;
  }
  KwpDoc* doc = WordDoc();
  if (doc == nullptr || !PenOn(doc)) return 0;
  const KwpFrameList& list = doc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    // Only single ink frames count here; marked groups, which KrExistCorvaPenDrawData accepts, do
    // not.
    if (f->m_nType == kKwpFrameInk) return 1;
  }
  return 0;
}

KR_EXPORT int32_t KrDeletePenDataForFreeDraw(void) {
  if (!KrIsDocumentOpen()) return 0;
  const int32_t cls = KrGetDocumentClass(KrGetDocument());
  // As with the slide show deletion, another kind of document answers with its class, so a
  // workbook gives 2 with nothing deleted.
  if (cls != 1 && cls != 3) return cls;
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || !PenOn(doc)) return 0;
  // Deleted turns the number of removed frames into 0 or 1, so the caller does not learn how many
  // went.
  return Deleted(doc, doc->m_view.deleteAllInk());
}

// The stroke is committed only for a word-processor or slide document; otherwise the answer is 0
// and nothing is done.
KR_EXPORT int32_t KrCommitPenDataForChangeScreen(void) {
  if (WordDoc() == nullptr) return 0;
  return CommitPenStroke_KWP(KrGetDocument());
}
