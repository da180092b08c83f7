// Base of the frame tests that open workbooks written from fixtures: each
// fixture goes to a temporary file and opens as the viewer opens a sheet
// document; the frame and the files go at the end of each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sheet/frame/xlsClipboard.h"
#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsBook.h"
#include "storage/KrDecryptContext.h"
#include "tests/sheet/XlsxPackageFixture.h"

class OpenedWorkbookTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrGetContext()->m_status.nStatus = 1;
  }
  void TearDown() override {
    CloseSheetFrame();
    xlsClipboard::clear();  // it outlives the workbooks, not the heap
    KrDestroyDecryptContext();
    for (const std::string& p : temps_) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }

  // The fixture written to a temporary file named from `stem`: its path.
  std::string write(const XlsxFixture& f, const char* stem) {
    const std::string path =
        "/tmp/" + std::string(stem) + "-" + std::to_string(getpid()) + "-" + std::to_string(temps_.size()) + ".xlsx";
    const std::string bytes = f.build();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    temps_.push_back(path);
    return path;
  }

  // The workbook at `path` opened at its first page (with `everySheet`,
  // every sheet read too): its frame, or null.
  static xlsFrame* openPath(const std::string& path, bool everySheet) {
    SheetPageRequest request;
    if (OpenSheetDocument(path.c_str(), 1, &request) != 1) return nullptr;
    xlsFrame* frame = GetSheetFrame();
    if (everySheet)
      for (int32_t i = frame->getBook()->getCount() - 1; i >= 0; --i) frame->loadSheet(i, nullptr);
    return frame;
  }

  std::vector<std::string> temps_;
};
