// The autofilter over sheets of 50,000 and 500,000 rows of 10 columns
// (column A distinct numbers, the others from a few to a few thousand
// values): switching the filter on and building the menus of the 10
// columns, then applying one value of a column, then sorting the data rows
// by column A (each iteration the other way round). Each job's floor is
// std::sort of column A's display texts, taken in the same run: the
// counters give the job's best time, the floor's and their ratio.
//
//   bench_sheet_filter_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/text/KrString.h"
#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kCols = 10;

KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{1} << 30); }

struct Book {
  explicit Book(int32_t rows) : rows(rows), book(new xlsBook(nullptr, false, true)) {
    book->reset(true);
    book->addSheet(book->getCount());
    sheet = book->getSheet(0);
    for (int32_t c = 0; c < kCols; ++c) sheet->getOrCreateCell(0, c)->setString(KrString("head"));
    for (int32_t r = 1; r <= rows; ++r) {
      sheet->getOrCreateCell(r, 0)->setNumber((static_cast<int64_t>(r) * 7919) % rows);
      for (int32_t c = 1; c < kCols; ++c) {
        const int32_t distinct = c * c * 50;  // 50 to 4,050 values
        sheet->getOrCreateCell(r, c)->setNumber((r * 31 + c) % distinct);
      }
    }
    filter = xlsAutoFilter::createAutoFilter(sheet);
    area = xlsRange(0, 0, rows, kCols - 1);
  }
  // The floor: the display texts of column A, sorted (best of three).
  double floorSeconds() {
    if (floor > 0) return floor;
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(rows));
    for (int32_t r = 1; r <= rows; ++r) texts.push_back(xlsAutoFilter::cellText(sheet, r, 0));
    floor = 1e30;
    for (int32_t i = 0; i < 3; ++i) {
      std::vector<std::string> work = texts;
      const auto at = Clock::now();
      std::sort(work.begin(), work.end());
      floor = std::min(floor, std::chrono::duration<double>(Clock::now() - at).count());
      benchmark::DoNotOptimize(work.data());
    }
    return floor;
  }
  int32_t rows;
  std::unique_ptr<xlsBook> book;
  xlsSheet* sheet = nullptr;
  xlsAutoFilter* filter = nullptr;
  xlsRange area;
  double floor = 0;
};

Book& TheBook(int32_t rows) {
  Engine();
  static std::map<int32_t, Book*> books;
  Book*& b = books[rows];
  if (b == nullptr) b = new Book(rows);
  return *b;
}

// Each job's best time by its name and the rows, for the growth printed at
// the end.
std::map<std::string, std::map<int32_t, double>>& jobBest() {
  static std::map<std::string, std::map<int32_t, double>> best;
  return best;
}

// The best time of the job over the iterations, against the floor.
template <class Job>
void Measure(benchmark::State& state, Book& b, const char* name, Job job) {
  double best = 1e30;
  for (auto _ : state) {
    const auto at = Clock::now();
    job();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - at).count());
  }
  const double floor = b.floorSeconds();
  state.counters["job_ms"] = best * 1e3;
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["vs_floor"] = best / floor;
  jobBest()[name][b.rows] = best;
}

// range(0): the data rows.
void BM_FilterOnWithMenus(benchmark::State& state) {
  Book& b = TheBook(static_cast<int32_t>(state.range(0)));
  Measure(state, b, "filter on with menus", [&] {
    b.filter->turnOff();
    const bool on = b.filter->turnOn(nullptr, b.area, true);
    benchmark::DoNotOptimize(on);
  });
  state.counters["items A"] = b.filter->popup->column(0)->count();
}
BENCHMARK(BM_FilterOnWithMenus)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ApplyValue(benchmark::State& state) {
  Book& b = TheBook(static_cast<int32_t>(state.range(0)));
  if (!b.filter->isRunning()) b.filter->turnOn(nullptr, b.area, true);
  Measure(state, b, "one value applied", [&] {
    const int32_t r = b.filter->runCommand(nullptr, 3, false, "7", nullptr);
    benchmark::DoNotOptimize(r);
  });
  b.filter->runCommand(nullptr, 3, true, "All", nullptr);
}
BENCHMARK(BM_ApplyValue)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByColumn(benchmark::State& state) {
  Book& b = TheBook(static_cast<int32_t>(state.range(0)));
  int16_t key = 1;
  Measure(state, b, "sort by a column", [&] {
    key = static_cast<int16_t>(-key);
    const int32_t r = b.sheet->sortBlock(1, 0, b.rows, kCols - 1, true, &key, 1);
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(BM_SortByColumn)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // The growth of each job when the sheet grows ten times.
  for (const auto& job : jobBest()) {
    const auto& t = job.second;
    if (t.count(50000) == 0 || t.count(500000) == 0 || t.at(50000) <= 0) continue;
    std::printf("%s, 500,000 / 50,000 rows: %.2f (goal: at most 12)\n", job.first.c_str(),
                t.at(500000) / t.at(50000));
  }
  benchmark::Shutdown();
  return 0;
}
