// Page count and first MediaBox of every corpus PDF against the reviewed
// list pdf-page-expect.tsv (made once with qpdf by make-page-expect.py);
// hostile corpus files walk their whole page tree without harm.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "PdfTestOpen.h"
#include "common/KrTestHeap.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfPage.h"

namespace {

// One row of the list. The box holds x1, y1, x2, y2, the order in which the test compares them.
struct PageCase {
  std::string file;
  std::string password;  // "-": none
  int pages;
  float box[4];
};

// gtest calls this while it builds the parameter list, before a test body runs. A list that cannot
// be opened gives no cases; a row whose page column is not a number makes std::stoi throw.
std::vector<PageCase> PageCases() {
  std::vector<PageCase> cases;
  std::ifstream in(std::string(KR_PDF_TEST_DIR) + "/pdf-page-expect.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    PageCase c;
    std::string pages, box;
    std::getline(fields, c.file, '\t');
    std::getline(fields, c.password, '\t');
    std::getline(fields, pages, '\t');
    std::getline(fields, box, '\t');
    c.pages = std::stoi(pages);
    // "\\xNN" stands for a byte above 127 (passwords of revisions 2 to 4
    // are PDFDocEncoding bytes).
    for (size_t i; (i = c.password.find("\\x")) != std::string::npos;) {
      // Each pass swaps four characters for one byte, so \xe9 becomes the byte 0xE9, and the
      // string shrinks until no escape is left.
      c.password.replace(i, 4, 1, static_cast<char>(std::stoi(c.password.substr(i + 2, 2), nullptr, 16)));
    }
    std::istringstream b(box);
    for (float& v : c.box) b >> v;
    cases.push_back(c);
  }
  return cases;
}

std::vector<std::string> HostileFiles() {
  std::vector<std::string> files;
  std::ifstream in(KrCorpusDir() + "/pdf/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::string name = line.substr(0, line.find('\t'));
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    if (name.rfind("hostile/", 0) == 0) files.push_back(name);
  }
  return files;
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

class PdfPageCorpusTest : public KrTestHeap, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PdfPageCorpusTest, PageCountAndMediaBoxMatch) {
  const PageCase& c = GetParam();
  std::string path = KrCorpusDir() + "/pdf/" + c.file;
  if (!Exists(path)) GTEST_SKIP() << "no corpus file " << path;
  int err = 0;
  PdfDocument* doc = PdfTestOpen(path, nullptr, c.password == "-" ? nullptr : c.password.c_str(), &err);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(err, 0) << c.file;
  // The catalogue is loaded through the document's cross-reference table, hence it is deleted
  // before the document.
  PdfCatalog* cat = new PdfCatalog();
  cat->load(doc->getXRef());
  EXPECT_TRUE(cat->isOk()) << c.file;
  EXPECT_EQ(cat->getNumPages(), c.pages) << c.file;
  // Page numbers start at 1: the last page must exist and the one after it must be null.
  EXPECT_NE(cat->getPage(c.pages), nullptr) << c.file;
  EXPECT_EQ(cat->getPage(c.pages + 1), nullptr) << c.file;
  PdfPage* first = cat->getPage(1);
  ASSERT_NE(first, nullptr) << c.file;
  const PdfBox* m = first->getMediaBox();
  EXPECT_NEAR(m->x1, c.box[0], 0.01) << c.file;
  EXPECT_NEAR(m->y1, c.box[1], 0.01) << c.file;
  EXPECT_NEAR(m->x2, c.box[2], 0.01) << c.file;
  EXPECT_NEAR(m->y2, c.box[3], 0.01) << c.file;
  delete cat;
  delete doc;
}

class PdfHostilePageTest : public KrTestHeap, public ::testing::WithParamInterface<std::string> {};

TEST_P(PdfHostilePageTest, PageTreeWalksWithoutHarm) {
  std::string path = KrCorpusDir() + "/pdf/" + GetParam();
  if (!Exists(path)) GTEST_SKIP() << "no corpus file " << path;
  int err = 0;
  PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
  ASSERT_NE(doc, nullptr);
  // A refusal to open is an accepted outcome; the walk needs a document that opened.
  if (err == 0) {
    PdfCatalog* cat = new PdfCatalog();
    cat->load(doc->getXRef());
    // Counts pages up to the first null. The cap of 100000 ends the walk if the tree keeps
    // answering.
    int n = 0;
    while (n < 100000 && cat->getPage(n + 1) != nullptr) ++n;
    EXPECT_LE(n, cat->getNumPages() < 0 ? 0 : cat->getNumPages());
    // The result is dropped; the call has only to return.
    cat->getDestsTree();
    delete cat;
  }
  delete doc;
}

// gtest takes only letters, digits and underscores in a parameter name, so hostile/a-b.pdf becomes
// hostile_a_b_pdf. Names must stay distinct after this.
std::string Name(const std::string& file) {
  std::string s;
  for (char ch : file) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return s;
}

// Without these two lines gtest reports a failure for a suite whose case list is empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PdfPageCorpusTest);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PdfHostilePageTest);
INSTANTIATE_TEST_SUITE_P(Corpus, PdfPageCorpusTest, ::testing::ValuesIn(PageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& i) { return Name(i.param.file); });
INSTANTIATE_TEST_SUITE_P(Corpus, PdfHostilePageTest, ::testing::ValuesIn(HostileFiles()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return Name(i.param); });

}  // namespace
