// A workbook's screen far down its sheet, through the shipped library as a
// host drives it: a sheet of 1,000,000 rows with the same cells in its
// first and its last 40 rows and none between (bench/far_rows_workbook.py),
// so the first screen and the last one show alike. Timed: the open of the workbook; the move
// of the active cell from A1 to the last row through the name box (the
// host's go-to) until its screen came; a scroll by one screen there; and,
// beside them, the same steps at row 1 (the move back to A1, a scroll by
// one screen from the top). Each figure is the median of the rounds.
// Goals: a screen at row 1,000,000 costs at most 1.5 times one at row 1 and
// under 20 ms; the open is not slower than before.
// --before LIB times a second library (one kept from before a change) in
// the same run, its rounds taking turns with the current library's.
//
//   bench_sheet_screen [--lib LIB] [--before LIB] [--rounds N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kRows = 1000000;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Samples {
  std::vector<double> open, farMove, farScroll, nearMove, nearScroll;
};

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One round on one library: open, the far and the near steps, close.
bool round(KmvEngine& engine, const std::string& root, const std::string& book, Samples* out, std::string& error) {
  using GoTo = int32_t (*)(const char*);
  auto go = reinterpret_cast<GoTo>(engine.symbol("KrSetNameBoxText"));
  if (go == nullptr) {
    error = "the library has no name box";
    return false;
  }
  KmvSession session(engine);
  if (!session.start(root, kWidth, kHeight, 0, error)) return false;
  auto at = Clock::now();
  if (!session.open(book, nullptr, error)) return false;
  out->open.push_back(msSince(at));
  // A screen is timed from the host's request until the engine is idle
  // with the screen drawn.
  auto timed = [&](std::vector<double>* into, auto step) {
    const auto t = Clock::now();
    step();
    session.settle();
    into->push_back(msSince(t));
  };
  const std::string last = "B" + std::to_string(kRows);
  // The first paint after the open warms the painter's caches: a move on
  // the first screen, untimed.
  go("B2");
  session.settle();
  timed(&out->farMove, [&] { go(last.c_str()); });
  timed(&out->farScroll, [&] { session.scrollBy(0, -kHeight); });
  timed(&out->nearMove, [&] { go("A1"); });
  timed(&out->nearScroll, [&] { session.scrollBy(0, kHeight); });
  session.finish();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY, before;
  int rounds = 9;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--before")) before = argv[i + 1];
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  const std::string root = KrBenchTempRoot();
  const std::string book = root + "/bench_sheet_screen_" + std::to_string(getpid()) + ".xlsx";
  const std::string make = "python3 " + KrShellQuote(std::string(KR_SOURCE_ROOT) + "/bench/far_rows_workbook.py") +
                           " " + KrShellQuote(book) + " " + std::to_string(kRows) + " 40 ends";
  if (std::system(make.c_str()) != 0) return 1;
  std::vector<std::string> libs = {lib};
  if (!before.empty()) libs.insert(libs.begin(), before);
  std::vector<std::unique_ptr<KmvEngine>> engines;
  for (const std::string& l : libs) {
    engines.push_back(std::make_unique<KmvEngine>());
    if (!KrBenchLoadEngine(*engines.back(), l)) return 1;
  }
  std::vector<Samples> samples(libs.size());
  std::string error;
  for (int r = 0; r < rounds; ++r) {
    for (size_t k = 0; k < libs.size(); ++k) {
      if (!round(*engines[k], root, book, &samples[k], error)) {
        std::fprintf(stderr, "%s: %s\n", libs[k].c_str(), error.c_str());
        std::remove(book.c_str());
        return 1;
      }
    }
  }
  std::remove(book.c_str());
  std::printf("%d rows, cells in the first and the last 40; screen %d x %d; medians of %d rounds, ms\n", kRows, kWidth,
              kHeight,
              rounds);
  std::printf("| library | open | move A1 -> last row + paint | scroll a screen there | move back to A1 + paint | "
              "scroll a screen at row 1 | far / near move | far / near scroll |\n|---|---|---|---|---|---|---|---|\n");
  for (size_t k = 0; k < libs.size(); ++k) {
    const Samples& s = samples[k];
    const double fm = median(s.farMove), fs = median(s.farScroll), nm = median(s.nearMove), ns = median(s.nearScroll);
    std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n",
                !before.empty() && k == 0 ? "before" : "current", median(s.open), fm, fs, nm, ns,
                nm > 0 ? fm / nm : 0, ns > 0 ? fs / ns : 0);
  }
  std::printf("goal: a screen at row %d at most 1.5 times one at row 1 and under 20 ms; the open not slower "
              "than before\n",
              kRows);
  return 0;
}
