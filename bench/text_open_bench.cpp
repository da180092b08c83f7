// End-to-end figures for a large plain-text document, measured through the
// shipped library exactly as a host drives it: a 10 MB text file is
// generated, opened with IOpen, loaded under the host's timer and paged
// through. Prints one table: time from IOpen to the first painted page, time
// to load the whole document, pages painted per second, and peak resident
// memory of the process.
//
//   bench_text_open [--lib LIB] [--mib N] [--pages N]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

long peakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Ordinary prose-like lines of varying length, `bytes` in all.
bool writeText(const std::string& path, long bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  static const char* const kWords[] = {"engine", "page", "layout", "text", "line", "frame",
                                       "document", "screen", "host", "paint", "of", "the",
                                       "and", "a", "to", "in", "wraps", "flows"};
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

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  long mib = 10;
  int pagesToPaint = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--mib")) mib = std::atol(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pages")) pagesToPaint = std::atoi(argv[i + 1]);
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string root = tmp && *tmp ? tmp : "/tmp";
  const std::string path = root + "/bench_text_open_" + std::to_string(getpid()) + ".txt";
  if (!writeText(path, mib * 1024 * 1024)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }

  KmvEngine engine;
  std::string error;
  if (!engine.load(lib.c_str(), error)) {
    std::fprintf(stderr, "%s: %s\n", lib.c_str(), error.c_str());
    return 1;
  }
  int status = 0;
  {
    KmvSession session(engine);
    if (!session.start(root, 1240, 1754, 0, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    double firstPage = -1;
    const auto openedAt = Clock::now();
    session.setTickListener([&] {
      if (firstPage < 0 && session.screenCount() > 0) firstPage = secondsSince(openedAt);
    });
    const bool opened = session.open(path, nullptr, error);
    const double load = secondsSince(openedAt);
    if (firstPage < 0 && session.screenCount() > 0) firstPage = load;
    session.setTickListener(nullptr);
    if (!opened) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
    } else {
      const int pages = session.pageCount();
      const int n = pages < pagesToPaint ? pages : pagesToPaint;
      const auto paintAt = Clock::now();
      int painted = 0;
      KmvScreen screen;
      for (int p = 1; p <= n; ++p) {
        // Pages spread over the whole document, not just its start.
        const int page = n > 1 ? 1 + static_cast<int>((static_cast<long>(p - 1) * (pages - 1)) /
                                                      (n - 1))
                               : 1;
        if (!session.showPage(page, screen, error)) break;
        ++painted;
      }
      const double paint = secondsSince(paintAt);
      std::printf("| measure | value |\n|---|---|\n");
      std::printf("| text size | %ld MiB |\n", mib);
      std::printf("| pages | %d |\n", pages);
      std::printf("| IOpen to first painted page | %.3f s |\n", firstPage);
      std::printf("| IOpen to whole document loaded | %.3f s |\n", load);
      std::printf("| pages painted per second | %.1f (%d pages) |\n",
                  paint > 0 ? painted / paint : 0.0, painted);
      std::printf("| peak resident memory | %.1f MiB |\n", peakRssKiB() / 1024.0);
    }
    session.finish();
  }
  std::remove(path.c_str());
  return status;
}
