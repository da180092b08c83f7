// A one-page file for the font and text tests: the page's content, its
// media box, its Font resources (F1 and F2 name object 5) and further
// objects from number 5 on, written to the test's temporary folder and
// opened as the viewer opens files. Null when it does not open.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPdf.h"
#include "pdf/doc/PdfCatalog.h"

inline PdfDocument* PdfTestTextPage(const std::string& content, const std::string& mediaBox,
                                    const std::vector<std::string>& objects,
                                    const std::string& fileTag) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox +
        "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R /F2 5 0 R >> >> >>");
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  for (const std::string& o : objects) f.add(o);
  f.finish();
  // One file per test: ctest runs the tests of a binary side by side.
  std::string path = ::testing::TempDir() + "/" + fileTag + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  int err = 0;
  PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
  if (doc != nullptr && (err != 0 || !doc->loadCatalog())) {
    delete doc;
    doc = nullptr;
  }
  return doc;
}
