// A small PDF file of `pages` pages of 144 x 144 points, the left half of
// each red, written to the test's temporary folder under a name made of
// `stem`, the process and the running test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/pdf/PdfTestPdf.h"

inline std::string PdfWriteHalfRedPages(int pages, const std::string& stem) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  const std::string content = "1 0 0 rg 0 0 72 144 re f";
  for (int i = 0; i < pages; ++i) {
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 144] /Contents " + std::to_string(4 + 2 * i) +
          " 0 R >>");
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  f.finish();
  const std::string path = ::testing::TempDir() + "/" + stem + "-" + std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}
