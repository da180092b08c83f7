// PDF search and page-text figures: a word on page 900 of a generated
// 1,000-page text file searched from page 1 (pages per second), the page
// text of a dense two-column page (text only, and with the whole layout
// analysis: the ratio of the two), each page built anew. When `mutool` is installed the same pages
// are read by `mutool draw -F txt` in the same run and the ratio is
// reported (ours / mutool's; below 1 is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "bench/PdfBenchOpen.h"
#include "common/context/KrFile.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/base/PdfObject.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfFileStream.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfTextDevice.h"
#include "pdf/viewer/PdfTextPage.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// A file whose page n shows `content(n)` in Helvetica (F1), 595 x 842.
template <class Content>
std::string MakeFile(int pages, Content content) {
  std::string body;
  std::vector<long> offsets;
  auto add = [&](const std::string& obj) {
    offsets.push_back(long(body.size()));
    body += std::to_string(offsets.size()) + " 0 obj\n" + obj + "\nendobj\n";
  };
  add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  add("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
  for (int p = 0; p < pages; ++p) {
    const std::string c = content(p + 1);
    add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources 3 0 R /Contents " +
        std::to_string(5 + 2 * p) + " 0 R >>");
    add("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c + "\nendstream");
  }
  const long xref = long(body.size()) + 9;
  std::string out = "%PDF-1.4\n" + body + "xref\n0 " + std::to_string(offsets.size() + 1) +
                    "\n0000000000 65535 f\r\n";
  for (long off : offsets) {
    char line[32];
    std::snprintf(line, sizeof(line), "%010ld 00000 n\r\n", off + 9);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = "/tmp/kr-pdf-search-bench-" + name + ".pdf";
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Ten lines of running text; page 900 alone has the word "zephyr".
std::string TextPage(int page) {
  std::string c = "BT /F1 11 Tf 13 TL 50 780 Td\n";
  for (int l = 0; l < 10; ++l) {
    std::string s = "Page " + std::to_string(page) + " line " + std::to_string(l) +
                    " some ordinary words to search through";
    if (page == 900 && l == 7) s += " zephyr";
    c += "(" + s + ") Tj T*\n";
  }
  return c + "ET";
}

// Two columns of 60 lines of 45 characters each, paragraphs of six lines.
std::string DenseTwoColumnPage(int) {
  std::string c = "BT /F1 7 Tf 9 TL\n";
  for (int col = 0; col < 2; ++col) {
    c += col == 0 ? "1 0 0 1 40 800 Tm\n" : "1 0 0 1 305 800 Tm\n";
    for (int l = 0; l < 80; ++l) {
      std::string s;
      for (int k = 0; k < 52; ++k) s += char(k % 6 == 5 ? ' ' : 'a' + (l * 7 + k + col) % 26);
      c += "(" + s + ") Tj T*\n";
      if (l % 6 == 5) c += "T*\n";
    }
  }
  return c + "ET";
}

// Seconds of `mutool draw -F txt` over `pages` of the file per run, or 0.
double MutoolSeconds(const std::string& path, const std::string& pages, int runs) {
  if (std::system("command -v mutool > /dev/null 2>&1") != 0) return 0;
  const std::string cmd = "mutool draw -q -F txt -o /dev/null " + path + " " + pages + " > /dev/null 2>&1";
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    if (std::system(cmd.c_str()) != 0) return 0;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
}

class Sink : public PdfBackendSink {
 public:
  void notify(int32_t, int32_t) override {}
};

void BM_SearchWordOnPage900(benchmark::State& state) {
  KrBenchHeap heap;
  const std::string path = WriteFile("1000", MakeFile(1000, TextPage));
  PdfDocHost host;
  Sink sink;
  auto* view = new PdfDocView(600, 800);
  view->open(&host, &sink, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF);
  int64_t runs = 0;
  bool found = true;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    view->clearSearch();
    view->gotoPage(1);
    view->backend()->releaseTextPages();
    found = found && view->findText("zephyr", 0, false, false) && view->currentHit()->page == 900;
    ++runs;
  }
  const double ours =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(runs);
  state.counters["pages/s"] = 900.0 / ours;
  const double mu = MutoolSeconds(path, "1-900", 1);
  if (mu > 0) state.counters["ratio_vs_mutool"] = ours / mu;
  state.SetLabel(!found ? "NOT FOUND" : mu > 0 ? "mutool compared" : "mutool not installed");
  delete view;
  std::remove(path.c_str());
}

void DensePage(benchmark::State& state, bool textOnly) {
  KrBenchHeap heap;
  // Fifty such pages, so that mutool's start is spread over many.
  const std::string path = WriteFile("dense", MakeFile(50, DenseTwoColumnPage));
  PdfDocument* doc = PdfBenchOpen(path);
  const int32_t w = 595 * 300 / 72, h = 842 * 300 / 72;
  int64_t pages = 0, chars = 0;
  auto build = [&](bool only) {
    PdfTextPage* t = new PdfTextPage(1, w, h);
    {
      PdfTextDevice device(t);
      doc->displayPage(&device, 1, 300, 300, 0, false, true, false, false, false, false, nullptr,
                       nullptr, nullptr, nullptr);
    }
    t->finish(nullptr, nullptr, only);
    chars = t->charCount();
    delete t;
  };
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    build(textOnly);
    ++pages;
  }
  const double ours =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(pages);
  state.counters["chars"] = double(chars);
  if (!textOnly) {
    // The analysis against the text alone, in this run.
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) build(true);
    const double text = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count() / 20;
    state.counters["ratio_vs_text_only"] = ours / text;
  }
  const double mu = MutoolSeconds(path, "1-50", 2) / 50;
  if (mu > 0) state.counters["ratio_vs_mutool"] = ours / mu;
  state.SetLabel(mu > 0 ? "mutool compared" : "mutool not installed");
  delete doc;
  std::remove(path.c_str());
}

void BM_DensePageText(benchmark::State& state) { DensePage(state, true); }
void BM_DensePageWholeAnalysis(benchmark::State& state) { DensePage(state, false); }

BENCHMARK(BM_SearchWordOnPage900)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DensePageText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DensePageWholeAnalysis)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
