// Faults the action sweep (tests/fuzz/ActionSweepTest.cpp) found, each as
// the host's script on the corpus file that showed it. Under the sanitizer
// build the host process stops on a report, so these fail there too when
// a fault comes back without a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvHostRun.h"

namespace {

std::string corpus(const std::string& name) { return KrCorpusDir() + "/" + name; }

class KmvSweepFaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
  const std::string& dir() const { return m_dir.path(); }

  // Runs `lines` on `document`, which must be in the corpus.
  HostRun script(const std::string& document, const std::string& lines) {
    std::ofstream(dir() + "/s.kmv") << lines;
    return runHost(dir(), "--script s.kmv " + quote(corpus(document)));
  }
  bool have(const std::string& document) { return !KrReadFile(corpus(document)).empty(); }

  TempDir m_dir;
};

// The case change lays its lines out again; the selection it then put back
// still pointed at the lines it had before (freed by the layout).
TEST_F(KmvSweepFaults, ACaseChangeThatRelaysItsLinesKeepsTheSelection) {
  if (!have("docx/56392.docx")) GTEST_SKIP() << "no corpus";
  const HostRun r = script("docx/56392.docx",
                           "select-all\nquery selection\ncase upper\nquery selection\nundo\nquery selection\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<std::string> selections;
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("selection ", 0) == 0) selections.push_back(l);
  }
  ASSERT_EQ(selections.size(), 3u) << r.out;
  EXPECT_NE(selections[1].find("TEST DOPISU ODSTOUPEN"), std::string::npos) << selections[1];
  EXPECT_EQ(selections[1].size(), selections[0].size());
  EXPECT_EQ(selections[2], selections[0]);
}

// A paragraph style lays the paragraphs out again; the style ids, the caret
// and its anchor then went to the lines the layout had freed.
TEST_F(KmvSweepFaults, AParagraphStyleThatRelaysItsParagraphsKeepsTheCaret) {
  if (!have("docx/ThreeColHeadFoot.docx")) GTEST_SKIP() << "no corpus";
  const HostRun r = script("docx/ThreeColHeadFoot.docx",
                           "style 1\nquery caret\nselect-all\nstyle 1\nquery selection\nundo\necho end\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("caret "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("selection This is a sample word document."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
}

// A replacement lays its line out again; the search went on from a place on
// the line the layout had freed.
TEST_F(KmvSweepFaults, AReplacementThatRelaysItsLineGoesOnFromTheRightPlace) {
  if (!have("html/pt-Hebrew-02.html")) GTEST_SKIP() << "no corpus";
  const HostRun r = script("html/pt-Hebrew-02.html", "find e\nreplace e E\nreplace e E\nquery caret\necho end\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("replace: found"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
}

// The writer never writes an encrypted PDF: saving its pages failed after
// the target had been opened for writing, left an empty file there, and
// the host took the file for a saved one.
TEST_F(KmvSweepFaults, PagesOfAnEncryptedPdfThatCannotBeSavedLeaveNoFile) {
  if (!have("pdf/qpdf-20-pages.pdf")) GTEST_SKIP() << "no corpus";
  std::ofstream(dir() + "/pw") << "user\n";
  std::ofstream(dir() + "/s.kmv") << "save-pages " << dir() << "/out/pages.pdf 1-2\nexport-pdf " << dir()
                                  << "/out/export.pdf 1\necho end\n";
  std::system(("mkdir -p " + quote(dir() + "/out")).c_str());
  const HostRun r = runHost(dir(), "--password-file pw --script s.kmv " + quote(corpus("pdf/qpdf-20-pages.pdf")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("save-pages: the pages were not saved"), std::string::npos) << r.err;
  for (const char* f : {"/out/pages.pdf", "/out/pages.pdf.qbk", "/out/export.pdf", "/out/export.pdf.qbk"}) {
    EXPECT_EQ(std::fopen((dir() + f).c_str(), "rb"), nullptr) << f;
  }
}

// The host took the old target away before it asked for the pages, to tell
// a saved file: a refused save then lost the file that was there.
TEST_F(KmvSweepFaults, PagesThatCannotBeSavedLeaveTheOldTargetAsItWas) {
  if (!have("pdf/qpdf-20-pages.pdf")) GTEST_SKIP() << "no corpus";
  std::ofstream(dir() + "/pw") << "user\n";
  std::ofstream(dir() + "/old.pdf") << "the old pages\n";
  std::ofstream(dir() + "/s.kmv") << "save-pages " << dir() << "/old.pdf 1-2\necho end\n";
  const HostRun r = runHost(dir(), "--password-file pw --script s.kmv " + quote(corpus("pdf/qpdf-20-pages.pdf")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("save-pages: the pages were not saved"), std::string::npos) << r.err;
  std::ifstream in(dir() + "/old.pdf");
  std::stringstream held;
  held << in.rdbuf();
  EXPECT_EQ(held.str(), "the old pages\n");
}

// Sorting moves cells of an array formula away from the block their formula
// names: the recalculation then keyed the cell's place with a negative row
// shifted left (undefined; the sanitizer build stopped on it).
TEST_F(KmvSweepFaults, ASortThatMovesCellsOfAnArrayFormulaRecalculates) {
  if (!have("xls/testArraysAndTables.xls")) GTEST_SKIP() << "no corpus";
  const HostRun r = script("xls/testArraysAndTables.xls", "sort A1:C20 A asc\ncell A1\nquery cell\necho end\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("cell A1 type"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
}

// A PDF page of one point by one: the engine draws no image of that size,
// and the host took its own check for a failed render, ending the script.
TEST_F(KmvSweepFaults, APageTheEngineDoesNotDrawAtItsSizeIsNotRendered) {
  if (!have("pdf/hostile/pdfium-bug_1265.pdf")) GTEST_SKIP() << "no corpus";
  const HostRun r = script("pdf/hostile/pdfium-bug_1265.pdf", "render " + dir() + "/pages 1\necho end\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("render: page 1: the engine drew "), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
}

}  // namespace
