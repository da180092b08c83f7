// Every page of every corpus file runs through the interpreter into a
// counting device: no crash, bounded work, and the ordinary files draw.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "PdfTestOpen.h"
#include "common/context/KibTry.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/gfx/PdfOutputDevice.h"

namespace {

// Runs the install during static initialization, before any test body; the comma expression only
// supplies a value to initialize the constant with.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// Splits the calls into paints (stroke and both fills) and others. The paints feed the overall
// total, while the sum of both decides whether a file reached the device at all.
struct CountingDevice : PdfOutputDevice {
  bool isTopDown() override { return true; }
  bool drawsCharsSeparately() override { return false; }
  bool reservedQueryB() override { return false; }
  void stroke(PdfGfxState*) override { ++paints; }
  void fill(PdfGfxState*, int32_t, int32_t) override { ++paints; }
  void eoFill(PdfGfxState*) override { ++paints; }
  void clip(PdfGfxState*) override { ++others; }
  void eoClip(PdfGfxState*) override { ++others; }
  void saveState(PdfGfxState*) override { ++others; }
  void updateCTM(PdfGfxState*, const float*) override { ++others; }
  void updateFillColor(PdfGfxState*) override { ++others; }
  void updateStrokeColor(PdfGfxState*) override { ++others; }
  void drawImage(PdfGfxState* s, PdfObject* r, PdfStream* str, int32_t w, int32_t h,
                 PdfImageColorMap* m, const int32_t* k, bool inl) override {
    // An image counts under others, so a page holding only images adds no paints. The call is
    // still forwarded so that the base class handling runs too.
    ++others;
    PdfOutputDevice::drawImage(s, r, str, w, h, m, k, inl);
  }
  int64_t paints = 0;
  int64_t others = 0;
};

struct CorpusEntry {
  std::string file;
  std::string password;  // empty: none
  bool hostile;
};

// The user password of the manifest's expectation text, else its first
// quoted word after "password".
std::string PasswordOf(const std::string& expect) {
  // For the text user "abc" this returns abc. Both search strings end in the quote, so an opening
  // quote is certain to be found from p on. Without a closing quote the rest of the text is
  // returned.
  size_t p = expect.find("user \"");
  if (p == std::string::npos) p = expect.find("password \"");
  if (p == std::string::npos) return "";
  size_t q = expect.find('"', p) + 1;
  return expect.substr(q, expect.find('"', q) - q);
}

std::vector<CorpusEntry> Entries() {
  std::vector<CorpusEntry> out;
  std::ifstream in(KrCorpusDir() + "/pdf/MANIFEST.tsv");
  std::string line;
  // Drops the header row. If the manifest cannot be opened, both reads fail and the list stays
  // empty, which makes the test skip.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    size_t start = 0;
    // Empty columns are kept so that later column indexes stay right; the text after the last tab
    // is added below the loop.
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      cols.push_back(line.substr(start, tab - start));
    }
    cols.push_back(line.substr(start));
    // A blank line still yields one empty column, so it is the second check that skips it.
    if (cols.empty() || cols[0].empty()) continue;
    out.push_back(
        {cols[0], cols.size() > 4 ? PasswordOf(cols[4]) : "", cols[0].rfind("hostile/", 0) == 0});
  }
  return out;
}

class PdfGfxCorpusTest : public KrTestHeap {};

TEST_F(PdfGfxCorpusTest, EveryPageOfEveryFileRuns) {
  std::vector<CorpusEntry> entries = Entries();
  if (entries.empty()) GTEST_SKIP() << "no corpus";
  int64_t paints = 0, pagesRun = 0, ordinaryFilesDrawn = 0, ordinaryFilesOpened = 0;
  for (const CorpusEntry& e : entries) {
    std::string path = KrCorpusDir() + "/pdf/" + e.file;
    // Declared outside the lambda, like the counters below, so that the document is deleted and
    // the finished pages stay counted even when the run is cut short.
    struct Hold {
      PdfDocument* doc = nullptr;
      ~Hold() { delete doc; }
    } h;
    int64_t filePaints = 0, fileCalls = 0;
    int32_t unwound = KrWithRecoveryPoint([&] {
      int err = 0;
      h.doc = PdfTestOpen(path, nullptr, e.password.empty() ? nullptr : e.password.c_str(), &err);
      // A file that does not open is no failure here, whether hostile or not; it is just left out
      // of the opened count.
      if (h.doc == nullptr || err != 0 || !h.doc->loadCatalog()) return;
      if (!e.hostile) ++ordinaryFilesOpened;
      PdfCatalog* cat = h.doc->getCatalog();
      int32_t n = cat->getNumPages();
      // Pages are numbered from 1, and the cap of 200 bounds the work for a file that claims a
      // huge page count.
      for (int32_t i = 1; i <= n && i <= 200; ++i) {
        PdfPage* page = cat->getPage(i);
        if (page == nullptr) break;
        CountingDevice dev;
        // The guard is set for each page, so an error is reported against its page and the next
        // page still runs. The counts gathered before the error are added as well.
        KIB_TRY(context()) {
          if (page->display(&dev, 72, 72, 0, false, true, false, false, false, false, cat, nullptr,
                            nullptr, nullptr, nullptr) == 1) {
            ++pagesRun;
          }
        }
        KIB_CATCH(failure) {
          ADD_FAILURE() << e.file << " page " << i << " raised " << failure.code();
        }
        filePaints += dev.paints;
        fileCalls += dev.paints + dev.others;
      }
    });
    // Only the fatal stop of an exhausted heap may end a file early, and only
    // a hostile one.
    if (unwound != 0) {
      EXPECT_TRUE(e.hostile) << e.file << " unwound with " << unwound;
    }
    // Set after every file, so a status left by one file is not carried into the next.
    context()->m_status.nStatus = 1;
    paints += filePaints;
    if (!e.hostile && fileCalls > 0) ++ordinaryFilesDrawn;
  }
  EXPECT_GT(pagesRun, 100);
  EXPECT_GT(paints, 1000);
  // Nearly every ordinary file reaches the device (text alone does not yet).
  EXPECT_GT(ordinaryFilesDrawn * 10, ordinaryFilesOpened * 8);
  std::printf("pages run %lld, paints %lld, ordinary files reaching the device %lld of %lld\n",
              static_cast<long long>(pagesRun), static_cast<long long>(paints),
              static_cast<long long>(ordinaryFilesDrawn),
              static_cast<long long>(ordinaryFilesOpened));
}

}  // namespace
