// A new, empty document in the sheet frame, and the frame made on demand for
// callers that need the frame's workbook without a page open (the charts of
// host documents).
#include <new>
#include <string>

#include "common/context/KrEngineContext.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameTouch_p.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"

int32_t xlsFrame::newDocument(int32_t kind, int32_t isNew, int32_t isXlsx) {
  // The recorded edits, the window and the workbook it shows go; the path
  // is the caller's to set again.
  const std::string path = m_path;
  close();
  m_path = path;
  m_bXlsx = isXlsx != 0;
  m_nDocKind = kind;
  xlsBook* book = nullptr;
  if (m_bXlsx) {
    m_pBook = new (std::nothrow) xlsxBook(nullptr);
    book = m_pBook;
  } else {
    m_pBiff = new (std::nothrow) xlsBiffBook(nullptr);
    book = m_pBiff;
  }
  if (book == nullptr) return 0;
  if (isNew != 0) {
    // A new workbook: one sheet and the default tables (Arial fonts).
    book->reset(true);
    book->rebuildVisibleList(false);
    book->automaticCalculation = 1;  // a new workbook computes as it is edited
  }
  m_read.assign(static_cast<size_t>(getVisibleSheetCount()), 0);
  m_bLoadStopped = false;
  m_pTouch.reset();
  m_pDocWindow.reset(new (std::nothrow) xlsDocWindow(kind, book, isNew == 0));
  if (m_pDocWindow == nullptr) return 0;
  m_pDocWindow->getSheetView()->setActiveSheetIndex(getSheetOfPage(1));
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_nDocumentKindWord = static_cast<uint16_t>(kind);
  setUndoLimit(10);
  m_pDocWindow->getSheetView()->addListener(m_pListener.get());
  m_viewState = xlsFrameViewState();
  m_bDocChanged = false;
  return 1;
}

xlsFrame* SheetFrameOnDemand() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return nullptr;
  if (ctx->m_pSheetFrame != nullptr)
    return ctx->m_pSheetFrame->getBook() != nullptr ? ctx->m_pSheetFrame : nullptr;
  xlsFrame* frame = new (std::nothrow) xlsFrame();
  if (frame == nullptr) return nullptr;
  ctx->m_pSheetFrame = frame;
  InitSheetEngineObjects();
  frame->createListeners();
  if (frame->newDocument(0, 1, 1) != 1 || frame->getBook() == nullptr) {
    CloseSheetFrame();
    return nullptr;
  }
  return frame;
}
