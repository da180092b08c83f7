// The view's undo, redo and cancel commands over the document's history.
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/caret/KwpView.h"

// The manager belongs to the document; callers must not keep it longer.
KwpUndoManager* KwpView::undoManager() const {
  return m_pDoc != nullptr ? &m_pDoc->m_undo : nullptr;
}

int32_t KwpView::runHistoryCommand(int32_t which) {
  KwpUndoManager* undo = undoManager();
  if (undo == nullptr) return 0;
  const bool can = which == 0 ? undo->canUndo() : which == 1 ? undo->canRedo() : undo->canCancel();
  if (!can) return 0;
  const int32_t pageBefore = currentPage;
  int32_t ok = 0;
  // Cancel is an undo run in discard mode. The mode is switched off again even if the undo fails.
  if (which == 2) {
    undo->setDiscardMode(true);
    ok = undo->undo(m_pDoc, this);
    undo->setDiscardMode(false);
  } else {
    ok = which == 0 ? undo->undo(m_pDoc, this) : undo->redo(m_pDoc, this);
  }
  // A step that failed may have been half applied, so the remaining history is dropped.
  if (ok == 0) {
    undo->resetUndoData();
    return 0;
  }
  const int32_t pages = m_pDoc->getPageCount();
  // The step can remove pages: from page 9 of a document now 7 long, the view goes to 7.
  if (pages > 0 && pageBefore > pages) {
    currentPage = pages;
    m_pDoc->requestRedraw(nullptr, false);
  }
  return 1;
}

int32_t KwpView::undoCommand() { return runHistoryCommand(0); }
int32_t KwpView::redoCommand() { return runHistoryCommand(1); }
int32_t KwpView::cancelCommand() { return runHistoryCommand(2); }
