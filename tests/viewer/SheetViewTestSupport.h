// A workbook opened into a view of its own, as the viewer's sheet tests
// drive it: the engine's screen 720 x 1280, the view at 96 dpi and 100 %.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "storage/KrDecryptContext.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/state/KrDocView.h"

class SheetViewFixture : public KrTestHeap {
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
      ViewerFreeRenderBuffer(view.get());  // the screen a zoom or a scroll painted
    }
    KrDestroyDecryptContext();
    KrGetContext()->m_pDocument = nullptr;
    view.reset();
    if (!path_.empty()) std::remove(path_.c_str());
    KrTestHeap::TearDown();
  }
  // Writes the workbook to `path` (removed after the test), opens it in the
  // view and renders its first page: whether both went through.
  bool openWorkbook(const XlsxFixture& f, const std::string& path) {
    path_ = path;
    const std::string bytes = f.build();
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (ViewerLoadSheetDocument(view.get(), path_.c_str()) != 1) return false;
    int32_t page = 1;
    return ViewerRenderSheetPage(view.get(), &page) != nullptr;
  }
  // A file name in /tmp of this process for `stem`.
  static std::string TempName(const char* stem) {
    return std::string("/tmp/") + stem + "-" + std::to_string(getpid()) + ".xlsx";
  }
  std::unique_ptr<KrDocView> view;
  std::string path_;
};
