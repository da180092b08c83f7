// The cost of typing at the start of a text document, through the shipped
// library as a host drives it: each character is one host key event
// (ICharInsert's record) that edits, lays out what changed and refreshes the
// screen. Printed for a 50-page and a 500-page document next to the same
// run's cost of painting one screen from scratch (a page not shown before);
// the ratio must not grow with the page count (a 2000-page text shows the
// trend).
//
//   bench_typing [--lib LIB] [--rounds N] [--pages 50|500|2000]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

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

// The 16-byte record of a key event of the caret family.
int32_t sendKey(KmvSession& session, uint16_t type, uint16_t code, bool ctrl) {
  uint8_t record[16] = {};
  record[0] = static_cast<uint8_t>(type);
  record[1] = static_cast<uint8_t>(type >> 8);
  record[2] = static_cast<uint8_t>(code);
  record[3] = static_cast<uint8_t>(code >> 8);
  if (ctrl) record[12] = 1;
  return session.sendRecord(record);
}

struct Figures {
  int pages = 0;
  double screen = 0;  // seconds per painted screen
  double typed = 0;   // seconds per typed character until its screen came
  double typedLater = 0;  // seconds per typed character in the timer steps after it
  double enter = 0;   // seconds per paragraph mark typed until its screen came
  double later = 0;   // seconds per paragraph mark in the timer steps after it, until idle
  double longestStep = 0;  // the longest of those timer steps
};

// Timer steps a key may take before its screen comes.
constexpr int kScreenTicks = 50;

bool measure(KmvEngine& engine, const std::string& root, int wantPages, int rounds, Figures* out,
             std::string& error) {
  const std::string path =
      root + "/bench_typing_" + std::to_string(getpid()) + "_" + std::to_string(wantPages) + ".txt";
  {
    // About 40 lines of text a page at this screen's page width.
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 40 * wantPages; ++i) {
      file << "Line " << i << ": a line of ordinary words that fills the width of the page "
           << "well enough to give every page a full text.\n";
    }
  }
  bool ok = false;
  {
    KmvSession session(engine);
    if (session.start(root, kWidth, kHeight, 0, error) && session.open(path, nullptr, error)) {
      out->pages = session.pageCount();
      KmvScreen screen;
      // A screen painted from scratch: every round shows a page not shown
      // before.
      int painted = 0;
      const auto paintAt = Clock::now();
      for (int page = 2; page <= out->pages && painted < rounds; ++page, ++painted) {
        if (!session.showPage(page, screen, error)) break;
      }
      out->screen = painted > 0 ? secondsSince(paintAt) / painted : 0;
      session.showPage(1, screen, error);
      // The caret to the start of the text (ctrl+Home), then the typing.
      sendKey(session, 280, 0, true);
      session.settle();
      // A key's own cost is the time until its screen came (the edit laid
      // out and painted what the screen shows); the pages after it that the
      // engine left pending are laid out in later timer steps, timed apart
      // until the engine is idle again.
      auto keys = [&](auto codeOf, double* own, double* later, double* longest) {
        int sent = 0;
        double ownTotal = 0, laterTotal = 0;
        auto stepAt = Clock::now();
        session.setTickListener([&] {
          *longest = std::max(*longest, secondsSince(stepAt));
          stepAt = Clock::now();
        });
        for (; sent < rounds; ++sent) {
          const int screens = session.screenCount();
          const auto keyAt = Clock::now();
          if (sendKey(session, 273, codeOf(sent), false) != 1) break;
          for (int t = 0; t < kScreenTicks && session.screenCount() == screens; ++t) session.step();
          ownTotal += secondsSince(keyAt);
          const auto laterAt = Clock::now();
          stepAt = laterAt;
          session.settle();
          laterTotal += secondsSince(laterAt);
        }
        session.setTickListener(nullptr);
        *own = sent > 0 ? ownTotal / sent : 0;
        *later = sent > 0 ? laterTotal / sent : 0;
        return sent;
      };
      double longestTyped = 0;
      const int typed = keys([](int i) { return static_cast<uint16_t>('a' + i % 26); }, &out->typed,
                             &out->typedLater, &longestTyped);
      // A paragraph mark moves every later line.
      const int entered = keys([](int) { return uint16_t{13}; }, &out->enter, &out->later, &out->longestStep);
      ok = typed == rounds && entered == rounds;
      if (!ok) error = "a key event was refused";
    }
    session.finish();
  }
  std::remove(path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  int rounds = 50;
  int only = 0;  // --pages N: that size alone
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pages")) only = std::atoi(argv[i + 1]);
  }
  if (rounds < 1) rounds = 1;
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  std::string error;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  std::printf(
      "| document | pages | ms per screen | ms per typed character | ratio | ms per Enter | ratio | "
      "ms later per character | ms later per Enter | longest step after an Enter, ms |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  int status = 0;
  for (int pages : {20, 50, 500, 2000}) {
    if (only > 0 && pages != only) continue;
    Figures f;
    if (!measure(engine, root, pages, rounds, &f, error)) {
      std::fprintf(stderr, "%d pages: %s\n", pages, error.c_str());
      status = 1;
      continue;
    }
    std::printf("| %d-page text | %d | %.3f | %.3f | %.2f | %.3f | %.2f | %.3f | %.3f | %.3f |\n", pages,
                f.pages, f.screen * 1e3, f.typed * 1e3, f.screen > 0 ? f.typed / f.screen : 0,
                f.enter * 1e3, f.screen > 0 ? f.enter / f.screen : 0, f.typedLater * 1e3,
                f.later * 1e3, f.longestStep * 1e3);
  }
  return status;
}
