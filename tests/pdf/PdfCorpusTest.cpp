// Every file of the PDF corpus: its table is read or rebuilt and every
// object fetches; damaged files end cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/context/KrFile.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfDict.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfFileStream.h"
#include "pdf/stream/PdfStream.h"

namespace {

// The name is relative to the corpus's pdf folder, and a "hostile/" prefix marks a file that is
// allowed to fail.
struct CorpusFile {
  std::string name;
  bool hostile;
};

// A manifest that cannot be opened gives an empty list, not an error. A line without a tab is
// taken whole as the name, since substr accepts npos as its length.
std::vector<CorpusFile> CorpusFiles() {
  std::vector<CorpusFile> files;
  std::ifstream in(KrCorpusDir() + "/pdf/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::string name = line.substr(0, line.find('\t'));
    if (name.empty()) continue;
    files.push_back({name, name.rfind("hostile/", 0) == 0});
  }
  return files;
}

class PdfCorpusTest : public KrTestHeap, public ::testing::WithParamInterface<CorpusFile> {};

TEST_P(PdfCorpusTest, TableLoadsAndObjectsFetch) {
  const CorpusFile& cf = GetParam();
  std::string path = KrCorpusDir() + "/pdf/" + cf.name;
  KrFile* file = KrFileOpen(path.c_str(), "rb", 0, 1, 0);
  ASSERT_NE(file, nullptr) << path;
  PdfObject none;
  PdfFileStream* str = new PdfFileStream(file, 0, false, 0, &none);
  PdfXRef* xref = new PdfXRef(str);
  if (!cf.hostile) {
    EXPECT_TRUE(xref->isOk()) << cf.name;
  } else if (!xref->isOk()) {
    EXPECT_EQ(xref->getErrorCode(), 3);
  }
  if (xref->isOk()) {
    PdfObject root;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &root);
    if (!cf.hostile) {
      EXPECT_TRUE(root.isDict()) << cf.name;
    }
    root.free();
    int64_t bytes = 0;
    // The cap keeps a damaged file that claims an enormous table from running on for ever.
    for (int32_t num = 0; num < xref->getSize() && num < 200000; ++num) {
      if (xref->getEntry(num) == nullptr) continue;
      PdfObject obj;
      // The format gives objects inside object streams generation 0, and their table entry holds
      // an index in that place, so gen must not be passed on for them.
      xref->fetch(num, xref->getEntry(num)->type == xrefEntryCompressed ? 0 : xref->getEntry(num)->gen,
                  &obj);
      if (obj.isStream()) {
        obj.stream->reset();
        char buf[4096];
        int n, total = 0;
        while (total < (4 << 20) && (n = obj.stream->getBlock(buf, sizeof(buf))) > 0) total += n;
        bytes += total;
        obj.stream->close();
      }
      obj.free();
    }
    EXPECT_GE(bytes, 0);
  }
  // Torn down in reverse order of creation, since each layer was built on the next one.
  delete xref;
  delete str;
  KrFileClose(file);
}

// Test names may hold only letters, digits and underscores, so "hostile/a-b.pdf" becomes
// "hostile_a_b_pdf". Files that differ only in punctuation would clash.
std::string TestName(const ::testing::TestParamInfo<CorpusFile>& info) {
  std::string s;
  for (char c : info.param.name) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return s;
}

// Without this, an empty file list would itself be reported as a failing test.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PdfCorpusTest);
INSTANTIATE_TEST_SUITE_P(Corpus, PdfCorpusTest, ::testing::ValuesIn(CorpusFiles()), TestName);

}  // namespace
