// PDF page figures through the viewer's page view: time to the first
// painted page and pages per second at 150 dpi over vector-heavy corpus
// files, each beside `mutool draw -r 150 FILE` on the same pages when mutool
// is installed (ratio printed; the engine aims at 1.0 or below), and the
// process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/viewer/PdfPageView.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

std::string CorpusDir() {
  const char* dir = std::getenv("KR_CORPUS_DIR");
  return dir != nullptr && *dir != 0 ? dir : "/work/shared/corpus";
}

// Vector-heavy pages of the corpus: many filled and stroked paths, dashes, clips.
const char* const kFiles[] = {"pdfium-many_rectangles.pdf", "pdfium-rectangles.pdf",
                              "pdfium-dashed_lines.pdf", "pdfium-clip_path.pdf"};

KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{256} << 20); }

// Opens `path` on a screen of its first page at 150 dpi and paints `pages`
// pages (all when 0); the number painted.
int PaintPages(const std::string& path, int pages) {
  Engine();
  PdfPageView probe(1, 1);
  if (!probe.open(path.c_str(), nullptr, 1)) return 0;
  int32_t w = 0, h = 0;
  probe.backend()->getPageSizeAt(1, 150, 150, &w, &h);
  probe.close();
  PdfPageView view(w, h);
  if (!view.open(path.c_str(), nullptr, 1)) return 0;
  const int count = pages > 0 && pages < view.pageCount() ? pages : view.pageCount();
  for (int p = 1; p <= count; ++p) {
    view.gotoPage(p);
    while (!view.isPageReady(p) && view.hasPendingWork()) view.step();
    int32_t sw = 0, sh = 0;
    benchmark::DoNotOptimize(view.screenImage(&sw, &sh));
  }
  return count;
}

void BM_FirstPage(benchmark::State& state) {
  const std::string path = CorpusDir() + "/pdf/" + kFiles[state.range(0)];
  for (auto _ : state) {
    if (PaintPages(path, 1) != 1) {
      state.SkipWithError("the file does not open");
      return;
    }
  }
  state.SetLabel(kFiles[state.range(0)]);
}
BENCHMARK(BM_FirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_PagesPerSecond(benchmark::State& state) {
  const std::string path = CorpusDir() + "/pdf/" + kFiles[state.range(0)];
  int64_t pages = 0;
  for (auto _ : state) pages += PaintPages(path, 0);
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  state.SetLabel(kFiles[state.range(0)]);
}
BENCHMARK(BM_PagesPerSecond)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

double Seconds(const std::chrono::steady_clock::time_point& t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The engine and mutool side by side on the same files, whole documents.
void CompareWithMutool() {
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) {
    std::printf("mutool is not installed: no comparison\n");
    return;
  }
  constexpr int kRuns = 10;
  std::printf("%-30s %12s %12s %8s\n", "file (all pages, 150 dpi)", "engine ms", "mutool ms",
              "ratio");
  for (const char* name : kFiles) {
    const std::string path = CorpusDir() + "/pdf/" + name;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) PaintPages(path, 0);
    const double ours = Seconds(t0) / kRuns;
    const std::string command = "mutool draw -q -r 150 '" + path + "' >/dev/null 2>&1";
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) {
      if (std::system(command.c_str()) != 0) break;
    }
    const double theirs = Seconds(t0) / kRuns;
    std::printf("%-30s %12.2f %12.2f %8.2f\n", name, ours * 1e3, theirs * 1e3,
                theirs > 0 ? ours / theirs : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  CompareWithMutool();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %ld KiB\n", usage.ru_maxrss);
  benchmark::Shutdown();
  return 0;
}
