// The save job on real documents: plain text and web archives that reopen
// with the same text, targets the engine has no writer for, a temporary
// folder that cannot be written, and the export to PDF through a recording
// export target (calls, pages, the ".qpk" file, the rename, status words);
// the file-list job's pictures written as a PDF file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "kwp/model/document/KwpPage.h"
#include "pdf/PdfExportDocument.h"
#include "tests/common/KrRecordingExportTarget.h"
#include "tests/pdf/PdfWrittenFile.h"
#include "tests/viewer/ViewerOutputTestSupport.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/dispatch/PaintKwpSave.h"

using namespace kr_output_test;

namespace {

std::string Corpus(const std::string& name) { return KrCorpusDir() + "/" + name; }

// Text compared across formats: no-break spaces count as spaces (a web
// archive marks an empty paragraph with one), and spaces at line ends,
// carriage returns and empty lines at the end do not count.
std::string Normal(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      s.push_back(' ');
      ++i;
    } else if (text[i] != '\r') {
      s.push_back(text[i]);
    }
  }
  std::string out, line;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
      line.clear();
    } else {
      line.push_back(s[i]);
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class ViewerSaveTest : public OutputFixture {
 protected:
  int32_t save(const std::string& target, const std::vector<int32_t>& pages = {}) {
    std::vector<uint8_t> record = SaveCommand(target, pages);
    return KrSaveJob(reinterpret_cast<KrEngineCommand*>(record.data()));
  }

  // Picture frames of the document: their sizes in twips.
  std::vector<std::pair<int32_t, int32_t>> pictureSizes() {
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (KwpFrameList* list : {&m_doc->m_floatFrames, &m_doc->m_extraFrames}) {
      for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
        if (f->m_nType == kKwpFramePicture) {
          sizes.emplace_back(f->m_rect.right - f->m_rect.left, f->m_rect.bottom - f->m_rect.top);
        }
      }
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
  }
};

// A body of empty paragraphs (its section breaks on the paragraphs before
// them) is an empty document: the plain text holds nothing, not even the
// byte-order mark; the headers are not body text.
TEST_F(ViewerSaveTest, ADocxOfEmptyParagraphsSavesAsAnEmptyFile) {
  const std::string source = Corpus("docx/Headers.docx");
  if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
  ASSERT_TRUE(open(source, 15));
  const std::string target = m_dir + "/empty.txt";
  ASSERT_EQ(save(target), 1);
  EXPECT_TRUE(Exists(target));
  EXPECT_TRUE(ReadAll(target).empty());
}

TEST_F(ViewerSaveTest, PlainTextOfADocxReopensWithTheSameText) {
  for (const char* name : {"docx/sct-first-page-hdrftr.docx", "docx/VariousPictures.docx"}) {
    const std::string source = Corpus(name);
    if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
    ASSERT_TRUE(open(source, 15)) << name;
    const std::string text = textOf(m_doc);
    ASSERT_FALSE(text.empty()) << name;
    const std::string target = m_dir + "/out.txt";
    ASSERT_EQ(save(target), 1) << name;
    const std::string bytes = ReadAll(target);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    EXPECT_NE(bytes.find(std::string("\r\0\n\0", 4)), std::string::npos);
    EXPECT_EQ(bytes.size() % 2, 0u);
    EXPECT_FALSE(Exists(target + ".qbk"));
    // The saved file became the current document's path.
    EXPECT_STREQ(KrGetDocumentPath(), target.c_str());
    ASSERT_TRUE(open(target, 4)) << name;
    EXPECT_EQ(Normal(textOf(m_doc)), Normal(text)) << name;
  }
}

TEST_F(ViewerSaveTest, PlainTextOfAChineseTextFileMatchesTheExpectedText) {
  const std::string source = Corpus("text/zh-luxun.gb18030.txt");
  if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
  ASSERT_TRUE(open(source, 4));
  const std::string target = m_dir + "/luxun.txt";
  ASSERT_EQ(save(target), 1);
  ASSERT_TRUE(open(target, 4));
  EXPECT_EQ(Normal(textOf(m_doc)), Normal(ReadAll(Corpus("text/expected/zh-luxun.utf8.txt"))));
}

TEST_F(ViewerSaveTest, AWebArchiveReopensWithItsPagesTextAndPictures) {
  for (const char* name : {"docx/Headers.docx", "docx/VariousPictures.docx"}) {
    const std::string source = Corpus(name);
    if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
    ASSERT_TRUE(open(source, 15)) << name;
    const std::string text = textOf(m_doc);
    const int32_t pages = m_doc->getPageCount();
    const auto pictures = pictureSizes();
    const std::string target = m_dir + "/archive.mht";
    ASSERT_EQ(save(target), 1) << name;
    ASSERT_TRUE(open(target, 14)) << name;
    EXPECT_EQ(m_doc->getPageCount(), pages) << name;
    EXPECT_EQ(Normal(textOf(m_doc)), Normal(text)) << name;
    const auto again = pictureSizes();
    ASSERT_EQ(again.size(), pictures.size()) << name;
    for (size_t i = 0; i < again.size(); ++i) {
      EXPECT_NEAR(again[i].first, pictures[i].first, 1) << name << " picture " << i;
      EXPECT_NEAR(again[i].second, pictures[i].second, 1) << name << " picture " << i;
    }
  }
}

TEST_F(ViewerSaveTest, TargetsWithoutAWriterFailAndLeaveTheFileAlone) {
  const std::string source = Corpus("docx/Headers.docx");
  if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
  ASSERT_TRUE(open(source, 15));
  for (const char* name : {"x.docx", "x.doc", "x.hwp", "x.pptx", "x.xyz"}) {
    const std::string target = m_dir + "/" + name;
    std::ofstream(target, std::ios::binary) << "original";
    EXPECT_LE(save(target), 0) << name;
    EXPECT_EQ(ReadAll(target), "original") << name;
    EXPECT_FALSE(Exists(target + ".qbk")) << name;
  }
  EXPECT_STREQ(KrGetDocumentPath(), source.c_str());
}

TEST_F(ViewerSaveTest, AnUnwritableTemporaryFolderWritesNothing) {
  const std::string source = Corpus("docx/Headers.docx");
  if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
  ASSERT_TRUE(open(source, 15));
  // The folder's probe file cannot be made: a folder holds its name.
  const std::string temp = KrEngineTempFolder();
  ASSERT_EQ(mkdir((temp + "test.test").c_str(), 0700), 0);
  std::ofstream((temp + "test.test/keep"), std::ios::binary) << "x";
  const std::string target = m_dir + "/out.txt";
  EXPECT_EQ(save(target), 0);
  EXPECT_EQ(context()->m_nLoadError, -17);
  EXPECT_EQ(context()->m_status.nActivity, 16388);
  EXPECT_FALSE(Exists(target));
  EXPECT_FALSE(Exists(target + ".qbk"));
  EXPECT_STREQ(KrGetDocumentPath(), source.c_str());
}

// The save frame's progress fields: the report page is the page after the
// document's last, the counter's 100 ends in the limit, the target stays
// unset; the same whether the save ran or the folder stopped it.
TEST_F(ViewerSaveTest, TheSaveFrameSetsUpItsProgressFields) {
  const std::string source = Corpus("docx/Headers.docx");
  if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
  ASSERT_TRUE(open(source, 15));
  const int32_t pages = KrGetPageCount();
  ASSERT_GE(pages, 1);
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "saved" : "temporary folder not writable");
    if (!writable) ASSERT_EQ(mkdir((std::string(KrEngineTempFolder()) + "test.test").c_str(), 0700), 0);
    KrCommandState* state = KrCurrentCommandState();
    ASSERT_NE(state, nullptr);
    state->nReportPage = 0;
    EXPECT_EQ(save(m_dir + "/progress.txt"), writable ? 1 : 0);
    EXPECT_EQ(state->nReportPage, pages + 1);
    EXPECT_EQ(context()->m_nPageLimit, 100);
    EXPECT_EQ(context()->m_nPageTarget, -1);
    EXPECT_EQ(context()->m_status.nActivity, 16388);
  }
}

TEST_F(ViewerSaveTest, ExportToPdfDrawsEveryPageIntoTheTargetAndRenamesItsFile) {
  const std::string source = Corpus("docx/Headers.docx");
  if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
  ASSERT_TRUE(open(source, 15));
  const int32_t pages = m_doc->getPageCount();
  ASSERT_GE(pages, 2);
  RecordingExportScope scope;
  KrRecordingExportLog& log = KrRecordingExportLog::get();
  const std::string target = m_dir + "/out.pdf";
  ASSERT_EQ(save(target), 1) << log.joined();
  EXPECT_EQ(log.name, target + ".qpk");
  EXPECT_EQ(log.value, pages);
  EXPECT_EQ(log.count("page "), pages);
  EXPECT_EQ(log.count("finish"), pages);
  EXPECT_EQ(log.count("end 1"), 1);
  EXPECT_GT(log.count("text "), 0);
  EXPECT_EQ(ReadAll(target).rfind("%PDF", 0), 0u);
  EXPECT_FALSE(Exists(target + ".qpk"));
  // An export leaves the current document where it was.
  EXPECT_STREQ(KrGetDocumentPath(), source.c_str());
  // Listed pages: only those that exist, the writer opened for them alone.
  log.reset();
  ASSERT_EQ(save(m_dir + "/two.pdf", {2, 99}), 1);
  EXPECT_EQ(log.value, 1);
  EXPECT_EQ(log.count("page "), 1);
}

TEST_F(ViewerSaveTest, ARefusedExportLeavesTheOldFileAndNoTemporaryFile) {
  const std::string source = Corpus("doc/page-break.doc");
  if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
  ASSERT_TRUE(open(source, 3));
  const std::string target = m_dir + "/old.pdf";
  std::ofstream(target, std::ios::binary) << "old pdf";
  // No writer installed: "not written".
  EXPECT_EQ(save(target), -1);
  EXPECT_EQ(ReadAll(target), "old pdf");
  EXPECT_FALSE(Exists(target + ".qpk"));
  // A writer that refuses the document.
  RecordingExportScope scope;
  KrRecordingExportLog::get().beginAnswer = 0;
  EXPECT_EQ(save(target), -1);
  EXPECT_EQ(ReadAll(target), "old pdf");
  // A writer that refuses the pages.
  KrRecordingExportLog::get().beginAnswer = 1;
  KrRecordingExportLog::get().pageAnswer = 0;
  EXPECT_EQ(save(target), -24);
  EXPECT_EQ(ReadAll(target), "old pdf");
  EXPECT_FALSE(Exists(target + ".qpk"));
  // And one that takes them.
  KrRecordingExportLog::get().pageAnswer = 1;
  EXPECT_EQ(save(target), 1);
  EXPECT_EQ(ReadAll(target).rfind("%PDF", 0), 0u);
}

// The file-list job (command 1542): an output path, a count and the block of
// 1,024-byte paths the record owns; its pictures become the pages of a PDF.
std::vector<uint8_t> FileListCommand(const std::string& path, const std::vector<std::string>& files,
                                     std::vector<char>* block, int32_t count) {
  std::vector<uint8_t> record(kKrFileListPathsOffset + sizeof(void*), 0);
  KrInitCommand(record.data(), kKrFileListJobCode, static_cast<uint16_t>(record.size()), 1552,
                nullptr);
  std::memcpy(KrPayload(record.data()), path.data(), std::min<size_t>(path.size(), 1023));
  KrPutI32(KrPayload(record.data()), 1024, count);
  block->assign(std::max<size_t>(files.size(), 1) * kPdfFileListEntryBytes, 0);
  for (size_t i = 0; i < files.size(); ++i) {
    std::memcpy(block->data() + i * kPdfFileListEntryBytes, files[i].data(),
                std::min(files[i].size(), kPdfFileListEntryBytes));
  }
  KrPutPtr(record.data(), kKrFileListPathsOffset, files.empty() ? nullptr : block->data());
  return record;
}

TEST_F(ViewerSaveTest, TheFileListJobWritesItsPicturesAsPdfPages) {
  const std::string cat = Corpus("images/cat.jpg"), png = Corpus("images/tbrn2c08.png");
  if (!Exists(cat) || !Exists(png)) GTEST_SKIP() << "corpus pictures missing";
  // A path that fills its entry to the last byte is read within the entry.
  const std::string full(kPdfFileListEntryBytes, 'x');
  struct Case {
    const char* name;
    std::string target;
    std::vector<std::string> files;
    int32_t count;  // the record's count word
    int32_t result, pages;
  };
  const std::vector<Case> cases = {
      {"two pictures and a missing file", "/a.pdf", {cat, png, m_dir + "/none.png"}, 3, 1, 3},
      {"more paths than a list holds", "/b.PDF", std::vector<std::string>(60, cat), 60, 1, 50},
      {"an entry without its end", "/c.pdf", {cat, full}, 2, 1, 2},
      {"an output that is no PDF", "/d.png", {cat}, 1, 0, 0},
      {"no pictures", "/e.pdf", {}, 0, 0, 0},
      {"a negative count", "/f.pdf", {cat}, -3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = m_dir + c.target;
    std::vector<char> block;
    std::vector<uint8_t> record = FileListCommand(target, c.files, &block, c.count);
    EXPECT_EQ(KrExportPdfJob(reinterpret_cast<KrEngineCommand*>(record.data())), c.result);
    EXPECT_EQ(context()->m_status.nActivity, 16388);
    EXPECT_FALSE(Exists(target + ".qpk"));
    if (c.result != 1) {
      EXPECT_FALSE(Exists(target));
      continue;
    }
    EXPECT_TRUE(PdfQpdfChecks(target));
    EXPECT_EQ(PdfQpdfPages(target), c.pages);
  }
}

}  // namespace
