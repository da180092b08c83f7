// Document types by file-name extension.
#include <gtest/gtest.h>

#include <memory>

#include "common/context/KrEngineContext.h"
#include "viewer/state/KrDocumentType.h"
#include "viewer/state/KrDocView.h"

namespace {

// Types are compared as plain numbers: 4098 is 4096 + 2 and 4100 is 4096 + 4, so the newer sheet
// and slide formats carry their family's number plus 4096, while .docx stays a plain 1. An unknown
// extension answers 0 and not an error.
TEST(KrDocumentTypeTest, ExtensionTable) {
  const struct {
    const char* path;
    int32_t type;
  } cases[] = {
      // Word-processor family.
      {"a.sms", 1},
      {"a.htm", 1},
      {"a.html", 1},
      {"a.mht", 1},
      {"a.mhtml", 1},
      {"a.doc", 1},
      {"a.dot", 1},
      {"a.hwp", 1},
      {"a.docx", 1},
      {"a.dotx", 1},
      {"a.rtf", 1},
      {"a.txt", 1},
      {"a.asc", 1},
      {"a.vcf", 1},
      {"a.vcd", 1},
      {"a.vcs", 1},
      {"a.vmg", 1},
      {"a.vnt", 1},
      // Sheets, presentations, PDF, pictures.
      {"a.xls", 2},
      {"a.xlt", 2},
      {"a.csv", 2},
      {"a.ppt", 4},
      {"a.pot", 4},
      {"a.pps", 4},
      {"a.pptx", 4100},
      {"a.potx", 4100},
      {"a.ppsx", 4100},
      {"a.xlsx", 4098},
      {"a.xltx", 4098},
      {"a.pdf", 8},
      {"a.jpg", 16},
      {"a.jpeg", 16},
      {"a.bmp", 16},
      {"a.gif", 16},
      {"a.png", 16},
      {"a.tif", 16},
      {"a.tiff", 16},
      {"a.wmf", 16},
      {"a.emf", 16},
      {"a.wmz", 16},
      {"a.emz", 16},
      {"a.wbmp", 16},
      {"a.pcx", 16},
      // The engine's own format and unknown extensions.
      {"a.kmv", 0},
      {"a.zip", 0},
      {"a.", 0},
      {"a.d", 0},
      // Case, missing extensions, several dots, dotted folders.
      {"/sd/REPORT.DOCX", 1},
      {"/sd/Sheet.XlSx", 4098},
      {"/sd/SLIDES.PPTX", 4100},
      {"/sd/readme", 0},
      {"", 0},
      {"/sd/archive.tar.pdf", 8},
      {"/sd/a.pdf.kmv", 0},
      {"/sd/a.docx.txt", 1},
      {"/my.docs/readme", 0},
      {"/sd.x/file.xls", 2},
      {"/v1.2/notes.txt", 1},
      {"/sd/.pdf", 8},
      // An extension longer than seven characters is none at all.
      {"/sd/a.abcdefgh", 0},
      {"/sd/a.docxdocx", 0},
      // Protected containers: the platform reports no content extension.
      {"/sd/a.dm", 0},
      {"/sd/a.DCF", 0},
      {"/sd/a.odf", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(KrGetDocumentType(c.path), c.type) << c.path;
}

class KrDocumentTypeContextTest : public ::testing::Test {
 protected:
  // The document is left unattached here; a test that needs an open one sets m_pDocument itself.
  void SetUp() override {
    ctx_ = std::make_unique<KrEngineContext>();
    KrSetContext(ctx_.get());
  }
  void TearDown() override {
    // Goes through ctx_ because a test may already have set the current context to null. document_
    // belongs to the fixture, so the context has to let go of it first.
    ctx_->m_pDocument = nullptr;
    KrSetContext(nullptr);
  }
  std::unique_ptr<KrEngineContext> ctx_;
  KrDocView document_;
};

// Each step changes one condition: the stored format is answered only with a context, an attached
// and loaded document, and no suspension.
TEST_F(KrDocumentTypeContextTest, NullPathAnswersTheOpenDocumentsFormat) {
  // Set before anything else, so that the zeros below come from the conditions and not from a
  // format still unset.
  KrSetFileFormat(15);
  EXPECT_EQ(KrGetDocumentType(nullptr), 0);  // no document
  ctx_->m_pDocument = &document_;
  EXPECT_EQ(KrGetDocumentType(nullptr), 0);  // still loading
  document_.m_bLoaded = 1;
  EXPECT_EQ(KrGetDocumentType(nullptr), 15);
  ctx_->m_bSuspended = 1;
  EXPECT_EQ(KrGetDocumentType(nullptr), 0);
  KrSetContext(nullptr);
  EXPECT_EQ(KrGetDocumentType(nullptr), 0);
}

// With format 20 open, .ppt and .pot answer 4100 instead of 4; with 11 they keep the table's
// answer. m_bLoaded is not set here, so this rule does not wait for loading to end.
TEST_F(KrDocumentTypeContextTest, OldPresentationExtensionsFollowAnOpenPptx) {
  ctx_->m_pDocument = &document_;
  KrSetFileFormat(20);
  EXPECT_EQ(KrGetDocumentType("/sd/a.ppt"), 4100);
  EXPECT_EQ(KrGetDocumentType("/sd/a.POT"), 4100);
  EXPECT_EQ(KrGetDocumentType("/sd/a.doc"), 1);
  KrSetFileFormat(11);
  EXPECT_EQ(KrGetDocumentType("/sd/a.pps"), 4);
}

TEST(KrFileExtensionTest, LowerCasedFromTheLastDot) {
  // Room for the dot, six characters and the terminator; "x.abcdefg" would need nine bytes and is
  // refused.
  char extension[8];
  ASSERT_TRUE(KrGetFileExtensionLower("/A.B/File.DocX", extension));
  EXPECT_STREQ(extension, ".docx");
  ASSERT_TRUE(KrGetFileExtensionLower("x.abcdef", extension));  // seven with the dot
  EXPECT_STREQ(extension, ".abcdef");
  EXPECT_FALSE(KrGetFileExtensionLower("x.abcdefg", extension));
  EXPECT_FALSE(KrGetFileExtensionLower("noext", extension));
  EXPECT_FALSE(KrGetFileExtensionLower(nullptr, extension));
}

}  // namespace
