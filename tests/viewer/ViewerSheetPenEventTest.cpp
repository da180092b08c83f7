// The pen-mode event of an open workbook: the tool it carries reaches the
// sheet frame's pen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/frame/xlsFrame.h"
#include "storage/KrDecryptContext.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "viewer/KrContextAccess.h"
#include "viewer/KrDocView.h"
#include "viewer/KrEngineCommand.h"
#include "viewer/SheetPage.h"
#include "viewer/ViewerLifecycle.h"
#include "viewer/ViewerSheetEvents.h"

namespace {

// Opens a one-cell workbook from a temporary file, sends pen-mode events to it and reads the pen
// state back from the sheet frame. SetUp() makes the view the context's document, open() loads the
// workbook into that view and renders page 1, and post() builds a command record and passes it to
// the sheet event handler. A test that needs the frame must call open() first.
class SheetEventOnWorkbook : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrEngineContext* ctx = KrGetContext();
    ctx->m_status.nStatus = 1;
    ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = 720;
    ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = 1280;
    view = std::make_unique<KrDocView>();
    view->m_nResX = view->m_nResY = 96;
    view->m_nZoom = 10000;
    ctx->m_pDocument = view.get();
  }
  void TearDown() override {
    if (view) {
      ViewerReleaseSheetDocument(view.get());
      ViewerResizePageCache(view.get(), 0);
    }
    // The context's pointer to the view is cleared before the view is destroyed, so it is not left
    // dangling.
    KrDestroyDecryptContext();
    KrGetContext()->m_pDocument = nullptr;
    view.reset();
    std::remove(path_.c_str());
    KrTestHeap::TearDown();
  }
  bool open() {
    XlsxFixture f;
    f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"};
    path_ = "/tmp/sheet-pen-event-" + std::to_string(getpid()) + ".xlsx";
    const std::string bytes = f.build();
    // The unnamed stream dies at the end of this statement, which flushes and closes the file
    // before the load below reads it.
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (ViewerLoadSheetDocument(view.get(), path_.c_str()) != 1) return false;
    int32_t page = 1;
    return ViewerRenderSheetPage(view.get(), &page) != nullptr;
  }
  // The pen-mode command as the family handler queues it: the tool and
  // the flag as the first two payload words.
  int32_t post(uint16_t code, int32_t first, int32_t second) {
    // Of the 20 bytes, 12 are the header; the other 8 hold the two 32-bit words at payload offsets
    // 0 and 4.
    std::vector<uint8_t> bytes(KrCommandSize(20));
    KrInitCommand(bytes.data(), code, KrCommandSize(20), 45, nullptr);
    KrPutI32(KrPayload(bytes.data()), 0, first);
    KrPutI32(KrPayload(bytes.data()), 4, second);
    KrSheetEditResult result = {{7, 7, 7}, nullptr};
    return ViewerHandleSheetEvent(view.get(), reinterpret_cast<KrEngineCommand*>(bytes.data()), &result);
  }
  std::unique_ptr<KrDocView> view;
  std::string path_;
};

}  // namespace

TEST_F(SheetEventOnWorkbook, ThePenModeEventSetsTheFramesPenTool) {
  ASSERT_TRUE(open());
  xlsFrame* frame = KrGetEditDocument();
  ASSERT_NE(frame, nullptr);
  // With drawing off at the start, the first step's true must come from its event.
  ASSERT_FALSE(frame->isPenDrawing());
  // Each step: the tool sent, the tool the frame keeps, whether the pen draws.
  static const struct {
    int32_t tool;
    int32_t kept;
    bool drawing;
  } kSteps[] = {
      {xlsFrame::kLassoTool, xlsFrame::kLassoTool, true},
      {xlsFrame::kEraserTool, xlsFrame::kEraserTool, true},
      {0, xlsFrame::kEraserTool, false},  // the pen put away keeps its last tool
      {1, 1, true},
  };
  // All steps act on one frame, so their order matters: tool 0 in the third row expects the eraser
  // left by the second.
  for (const auto& step : kSteps) {
    EXPECT_EQ(post(1280, step.tool, 1), 1) << step.tool;
    EXPECT_EQ(frame->getPenTool(), step.kept) << step.tool;
    EXPECT_EQ(frame->isPenDrawing(), step.drawing) << step.tool;
  }
}

// The view exists but open() was not called, so the 0 answers the missing workbook.
TEST_F(SheetEventOnWorkbook, ThePenModeEventWithoutAWorkbookAnswersZero) {
  EXPECT_EQ(post(1280, 1, 1), 0);
}
