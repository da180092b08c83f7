// The latency from a finger's press to the repainted screen in a 100-page
// text, through the shipped library as a host drives it: each tap is the
// host's press and release (IHIDAction's records, actions 0 and 2) that
// place the caret, followed by the timer steps until the engine is idle and
// the screen it sent. Printed next to the same run's cost of composing one
// screen from scratch (a page not shown before), with their ratio.
//
//   bench_press_latency [--lib LIB] [--rounds N] [--pages N]
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/KrBenchClock.h"
#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int32_t pointer(KmvSession& session, int action, int x, int y) {
  KrHIDActionEvent r{};
  r.type = kKrEvHIDAction;
  r.nArg1 = action;
  r.nArg2 = x;
  r.nArg3 = y;
  return session.sendAndSettle(&r);
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  int rounds = 50;
  int pages = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pages")) pages = std::atoi(argv[i + 1]);
  }
  if (rounds < 1) rounds = 1;
  if (pages < 2) pages = 2;
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  std::string error;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  const std::string path = root + "/bench_press_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 40 * pages; ++i) {
      file << "Line " << i << ": a line of ordinary words that fills the width of the page "
           << "well enough to give every page a full text.\n";
    }
  }
  int status = 1;
  {
    KmvSession session(engine);
    if (session.start(root, kWidth, kHeight, 0, error) && session.open(path, nullptr, error)) {
      KmvScreen screen;
      const int count = session.pageCount();
      int painted = 0;
      const auto paintAt = Clock::now();
      for (int page = 2; page <= count && painted < rounds; ++page, ++painted) {
        if (!session.showPage(page, screen, error)) break;
      }
      const double compose = painted > 0 ? secondsSince(paintAt) / painted : 0;
      session.showPage(1, screen, error);
      int tapped = 0;
      const auto tapAt = Clock::now();
      for (; tapped < rounds; ++tapped) {
        // Taps on the lines of the upper half of the screen, one after the other.
        const int x = 200 + (tapped * 37) % 600, y = 150 + (tapped * 53) % 800;
        if (pointer(session, 0, x, y) != 1 || pointer(session, 2, x, y) != 1) break;
        session.takeScreen(screen);
      }
      const double press = tapped > 0 ? secondsSince(tapAt) / tapped : 0;
      std::printf("| document | pages | ms per screen | ms per press to screen | ratio |\n|---|---|---|---|---|\n");
      std::printf("| %d-page text | %d | %.3f | %.3f | %.2f |\n", pages, count, compose * 1e3, press * 1e3,
                  compose > 0 ? press / compose : 0);
      status = tapped == rounds ? 0 : 1;
      if (status != 0) std::fprintf(stderr, "a press was refused\n");
    } else {
      std::fprintf(stderr, "%s\n", error.c_str());
    }
    session.finish();
  }
  std::remove(path.c_str());
  return status;
}
