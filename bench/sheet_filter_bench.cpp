// The autofilter over a 500,000-row sheet of 10 columns (column A 500,000
// distinct numbers, the others from a few to a few thousand values):
// switching the filter on and building the menus of the 10 columns, then
// applying one value of a column, then sorting the data rows by column A
// (each iteration the other way round). The floor is std::sort of column
// A's display texts, taken in the same run.
//
//   bench_sheet_filter_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/KrString.h"
#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/xlsAutoFilter.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsCellRecord.h"
#include "sheet/xlsSheet.h"

namespace {

constexpr int32_t kRows = 500000;
constexpr int32_t kCols = 10;

KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{1} << 30); }

struct Book {
  Book() : book(new xlsBook(nullptr, false, true)) {
    book->reset(true);
    book->addSheet(book->getCount());
    sheet = book->getSheet(0);
    for (int32_t c = 0; c < kCols; ++c) sheet->getOrCreateCell(0, c)->setString(KrString("head"));
    for (int32_t r = 1; r <= kRows; ++r) {
      sheet->getOrCreateCell(r, 0)->setNumber((static_cast<int64_t>(r) * 7919) % kRows);
      for (int32_t c = 1; c < kCols; ++c) {
        const int32_t distinct = c * c * 50;  // 50 to 4,050 values
        sheet->getOrCreateCell(r, c)->setNumber((r * 31 + c) % distinct);
      }
    }
    filter = xlsAutoFilter::createAutoFilter(sheet);
  }
  std::unique_ptr<xlsBook> book;
  xlsSheet* sheet = nullptr;
  xlsAutoFilter* filter = nullptr;
};

Book& TheBook() {
  Engine();
  static Book* b = new Book();
  return *b;
}

const xlsRange kArea(0, 0, kRows, kCols - 1);

void BM_FilterOnWithMenus(benchmark::State& state) {
  Book& b = TheBook();
  for (auto _ : state) {
    b.filter->turnOff();
    const bool on = b.filter->turnOn(nullptr, kArea, true);
    benchmark::DoNotOptimize(on);
  }
  state.counters["items A"] = b.filter->popup->column(0)->count();
}
BENCHMARK(BM_FilterOnWithMenus)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ApplyValue(benchmark::State& state) {
  Book& b = TheBook();
  if (!b.filter->isRunning()) b.filter->turnOn(nullptr, kArea, true);
  for (auto _ : state) {
    const int32_t r = b.filter->runCommand(nullptr, 3, false, "7", nullptr);
    benchmark::DoNotOptimize(r);
  }
  b.filter->runCommand(nullptr, 3, true, "All", nullptr);
}
BENCHMARK(BM_ApplyValue)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByColumn(benchmark::State& state) {
  Book& b = TheBook();
  int16_t key = 1;
  for (auto _ : state) {
    key = static_cast<int16_t>(-key);
    const int32_t r = b.sheet->sortBlock(1, 0, kRows, kCols - 1, true, &key, 1);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SortByColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the display texts of column A, sorted.
void BM_FloorSortDisplayTexts(benchmark::State& state) {
  Book& b = TheBook();
  std::vector<std::string> texts;
  texts.reserve(kRows);
  for (int32_t r = 1; r <= kRows; ++r) texts.push_back(xlsAutoFilter::cellText(b.sheet, r, 0));
  for (auto _ : state) {
    std::vector<std::string> work = texts;
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_FloorSortDisplayTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
