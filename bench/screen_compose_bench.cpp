// The cost of composing a full 1080 x 1920 screen, through the shipped
// library as a host drives it: once from what the view has already drawn
// (a redraw of the page on screen), once from scratch (a page the view has
// not drawn yet), each printed next to the same run's cost of copying the
// screen's bytes once.
//
//   bench_screen_compose [--lib LIB] [--rounds N]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  int rounds = 50;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
  }
  if (rounds < 1) rounds = 1;
  const std::string root = KrBenchTempRoot();
  const std::string path = root + "/bench_compose_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 60 * (rounds + 2); ++i) {
      out << "Line " << i << ": a line of ordinary words that fills the width of the screen "
          << "well enough to give every page a full text.\n";
    }
  }
  KmvEngine engine;
  std::string error;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  int status = 0;
  {
    KmvSession session(engine);
    if (!session.start(root, kWidth, kHeight, 0, error) || !session.open(path, nullptr, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
    } else {
      const int pages = session.pageCount();
      KmvScreen screen;
      // From scratch: every round shows a page not shown before.
      int fresh = 0;
      const auto freshAt = Clock::now();
      for (int page = 2; page <= pages && fresh < rounds; ++page, ++fresh) {
        if (!session.showPage(page, screen, error)) break;
      }
      const double scratch = fresh > 0 ? secondsSince(freshAt) / fresh : 0;
      // From what is drawn: the page on screen is asked for again.
      const int current = fresh + 1;
      const auto againAt = Clock::now();
      int again = 0;
      for (; again < rounds; ++again) {
        if (!session.showPage(current, screen, error)) break;
      }
      const double drawn = again > 0 ? secondsSince(againAt) / again : 0;
      // The same run's cost of copying the screen's bytes once.
      std::vector<uint8_t> a(size_t(kWidth) * kHeight * 2, 1), b(a.size());
      const auto copyAt = Clock::now();
      for (int i = 0; i < 200; ++i) {
        std::memcpy(b.data(), a.data(), a.size());
        a[size_t(i) % a.size()] = b[size_t(i * 7) % b.size()];
      }
      const double copy = secondsSince(copyAt) / 200;
      std::printf("| 1080 x 1920 screen | ms per screen | times one copy |\n|---|---|---|\n");
      std::printf("| composed from what is drawn | %.3f | %.1f |\n", drawn * 1e3, drawn / copy);
      std::printf("| composed from scratch | %.3f | %.1f |\n", scratch * 1e3, scratch / copy);
      std::printf("| copy of the screen's bytes | %.3f | 1.0 |\n", copy * 1e3);
      if (error.size()) std::fprintf(stderr, "note: %s\n", error.c_str());
    }
    session.finish();
  }
  std::remove(path.c_str());
  return status;
}
