// A new document in the sheet frame: the open workbook, its window and its
// recorded edits give way to an empty workbook of the asked kind; and the
// frame made on demand for callers without a page open.
#include <gtest/gtest.h>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"

namespace {

class SheetFrameDocumentTest : public KrTestHeap {
 protected:
  void TearDown() override {
    CloseSheetFrame();
    KrTestHeap::TearDown();
  }
};

}  // namespace

TEST_F(SheetFrameDocumentTest, NewDocumentsReplaceTheOpenOne) {
  struct Case {
    const char* what;
    int32_t kind, isNew, isXlsx;
    bool xlsx;
    int32_t sheets;
  } cases[] = {
      {"a new XLSX workbook", 0, 1, 1, true, 1},
      {"a new XLS workbook", 2, 1, 0, false, 1},
      {"an XLSX workbook to be read", 4098, 0, 1, true, 0},
      {"an XLS workbook to be read", 2, 0, 0, false, 0},
  };
  xlsFrame frame;
  for (const Case& c : cases) {
    // What the document before left behind.
    frame.setUndoLimit(3);
    frame.recordEdit(1, 2);
    ASSERT_EQ(frame.getEditCount(), 1) << c.what;
    frame.setDocChanged(true);
    frame.viewState().viewWidth = 99;
    if (frame.getBook() != nullptr) frame.getBook()->modificationCounter = 12345;

    ASSERT_EQ(frame.newDocument(c.kind, c.isNew, c.isXlsx), 1) << c.what;
    xlsBook* book = frame.getBook();
    ASSERT_NE(book, nullptr) << c.what;
    EXPECT_NE(book->modificationCounter, 12345) << c.what;  // not the workbook before
    EXPECT_EQ(frame.getXlsxBook() != nullptr, c.xlsx) << c.what;
    EXPECT_EQ(frame.getXlsBook() != nullptr, !c.xlsx) << c.what;
    EXPECT_EQ(frame.isXlsxDocument(), c.xlsx) << c.what;
    EXPECT_EQ(frame.getDocKind(), c.kind) << c.what;
    EXPECT_EQ(KrGetContext()->m_nDocumentKindWord, c.kind) << c.what;
    EXPECT_EQ(book->getCount(), c.sheets) << c.what;
    EXPECT_EQ(frame.getVisibleSheetCount(), c.sheets) << c.what;
    if (c.sheets > 0) {
      EXPECT_GE(book->getFontCount(), 6) << c.what;  // the default tables
    }

    // The edits went with the old document; undo keeps ten from here on.
    EXPECT_EQ(frame.getEditCount(), 0) << c.what;
    EXPECT_EQ(frame.getUndoLimit(), 10) << c.what;
    EXPECT_FALSE(frame.isDocChanged()) << c.what;
    EXPECT_EQ(frame.viewState().viewWidth, 0) << c.what;

    // The window shows the new workbook, and its view tells the frame of
    // changes.
    ASSERT_NE(frame.getDocWindow(), nullptr) << c.what;
    EXPECT_EQ(frame.getDocWindow()->getBook(), book) << c.what;
    EXPECT_EQ(frame.getSheetView()->getSheet() != nullptr, c.sheets > 0) << c.what;
    frame.getSheetView()->tellListenersA();
    EXPECT_TRUE(frame.isDocChanged()) << c.what;
  }
}

TEST_F(SheetFrameDocumentTest, ThePathStaysForTheCallerToSet) {
  xlsFrame frame;
  ASSERT_EQ(frame.newDocument(0, 1, 1), 1);
  EXPECT_EQ(frame.getDocumentPath(), "");
  int32_t status = 1;
  EXPECT_EQ(frame.openDocument("/nonexistent/sheet-frame-document.xlsx", &status), 0);
  EXPECT_EQ(frame.getBook(), nullptr);  // a failed open leaves no workbook
  ASSERT_EQ(frame.newDocument(2, 1, 0), 1);
  EXPECT_NE(frame.getXlsBook(), nullptr);
}

TEST_F(SheetFrameDocumentTest, TheFrameIsMadeOnDemandOnce) {
  KrEngineContext* ctx = KrGetContext();
  ASSERT_EQ(ctx->m_pSheetFrame, nullptr);
  xlsFrame* frame = SheetFrameOnDemand();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(ctx->m_pSheetFrame, frame);
  // A new XLSX document of kind 0 with one sheet.
  ASSERT_NE(frame->getXlsxBook(), nullptr);
  EXPECT_EQ(frame->getDocKind(), 0);
  EXPECT_EQ(frame->getBook()->getCount(), 1);
  xlsBook* book = frame->getBook();
  EXPECT_EQ(SheetFrameOnDemand(), frame);
  EXPECT_EQ(frame->getBook(), book);  // the frame in the slot keeps its workbook

  // A frame in the slot without a workbook is not replaced.
  CloseSheetFrame();
  EXPECT_EQ(ctx->m_pSheetFrame, nullptr);
  auto* empty = new xlsFrame();
  ctx->m_pSheetFrame = empty;
  EXPECT_EQ(SheetFrameOnDemand(), nullptr);
  EXPECT_EQ(ctx->m_pSheetFrame, empty);
}
