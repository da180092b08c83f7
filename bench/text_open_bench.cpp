// End-to-end figures for large plain-text documents, measured through the
// shipped library exactly as a host drives it: text files of 1, 3 and 10 MiB
// are generated, opened with IOpen, loaded under the host's timer and paged
// through. Prints one table: time from IOpen to the first painted page, time
// to load the whole document and per MiB, pages painted per second; then the
// ratio of the cost per MiB at 10 MiB to that at 1 MiB and the peak resident
// memory of the process (the 10 MiB load dominates it).
//
//   bench_text_open [--lib LIB] [--mib N] [--pages N]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = KrBenchClock;

// Ordinary prose-like lines of varying length, `bytes` in all.
bool writeText(const std::string& path, long bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  static const char* const kWords[] = {"engine",   "page",   "layout", "text",  "line",  "frame",
                                       "document", "screen", "host",   "paint", "of",    "the",
                                       "and",      "a",      "to",     "in",    "wraps", "flows"};
  unsigned seed = 12345;
  long written = 0;
  std::string line;
  while (written < bytes) {
    line.clear();
    const int words = 4 + static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 20;
    for (int w = 0; w < words; ++w) {
      seed = seed * 1103515245u + 12345u;
      if (w) line += ' ';
      line += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
    }
    line += '\n';
    written += static_cast<long>(std::fwrite(line.data(), 1, line.size(), f));
  }
  return std::fclose(f) == 0;
}

struct Figures {
  long mib = 0;
  int pages = 0;
  double firstPage = -1;
  double load = 0;
  double pagesPerSecond = 0;
  int painted = 0;
};

// Opens a generated text of `mib` MiB in a fresh session, waits for the
// whole load, then paints `pagesToPaint` pages spread over the document.
bool measure(KmvEngine& engine, const std::string& root, long mib, int pagesToPaint, Figures& out) {
  const std::string path = root + "/bench_text_open_" + std::to_string(getpid()) + ".txt";
  if (!writeText(path, mib * 1024 * 1024)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  out.mib = mib;
  std::string error;
  bool ok = true;
  {
    KmvSession session(engine);
    if (!session.start(root, 1240, 1754, 0, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::remove(path.c_str());
      return false;
    }
    if (!KrBenchTimedOpen(session, path, &out.firstPage, &out.load)) {
      ok = false;
    } else {
      out.pages = session.pageCount();
      const int n = out.pages < pagesToPaint ? out.pages : pagesToPaint;
      const auto paintAt = Clock::now();
      KmvScreen screen;
      for (int p = 1; p <= n; ++p) {
        // Pages spread over the whole document, not just its start.
        const int page =
            n > 1 ? 1 + static_cast<int>((static_cast<long>(p - 1) * (out.pages - 1)) / (n - 1))
                  : 1;
        if (!session.showPage(page, screen, error)) break;
        ++out.painted;
      }
      const double paint = KrSecondsSince(paintAt);
      out.pagesPerSecond = paint > 0 ? out.painted / paint : 0.0;
    }
    session.finish();
  }
  std::remove(path.c_str());
  return ok;
}

}  // namespace

// Without --mib the figures are taken at 1, 3 and 10 MiB in one run, and the
// cost per MiB of the largest load is compared with the smallest: the load
// must stay linear in the size of the text.
int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  std::vector<long> sizes = {1, 3, 10};
  int pagesToPaint = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--mib")) sizes = {std::atol(argv[i + 1])};
    if (!std::strcmp(argv[i], "--pages")) pagesToPaint = std::atoi(argv[i + 1]);
  }
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  std::vector<Figures> all;
  for (long mib : sizes) {
    Figures f;
    if (!measure(engine, root, mib, pagesToPaint, f)) return 1;
    all.push_back(f);
  }
  std::printf(
      "| text | pages | first page | whole load | s per MiB | pages painted per second |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Figures& f : all) {
    std::printf("| %ld MiB | %d | %.3f s | %.3f s | %.3f | %.1f (%d pages) |\n", f.mib, f.pages,
                f.firstPage, f.load, f.load / f.mib, f.pagesPerSecond, f.painted);
  }
  if (all.size() > 1) {
    const Figures& small = all.front();
    const Figures& large = all.back();
    std::printf("s per MiB at %ld MiB / at %ld MiB: %.2f\n", large.mib, small.mib,
                (large.load / large.mib) / (small.load / small.mib));
  }
  std::printf("peak resident memory: %.1f MiB\n", KrPeakRssKiB() / 1024.0);
  return 0;
}
