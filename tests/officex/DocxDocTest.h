// The fixture of DOCX document tests: a document body written into a
// package, opened through the word-processor open switch and read to the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "officex/docx/DocxLoader.h"
#include "tests/officex/DocxTestPackage.h"

class DocxDocTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    context()->m_status.nStatus = 1;
  }

  // Opens a package whose document holds `body`; the file (named after
  // `name` and the process) is removed again.
  void openBody(const std::string& body, const std::string& name) {
    const std::string path = DocxWriteTemp(testing::TempDir() + name + ".docx",
                                           DocxPackageBytes(DocxDocumentXml(body)));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1)
        << "status " << context()->m_status.nStatus << " " << doc()->m_nLoadStatus;
    std::remove(path.c_str());
  }
};
