// The sheet model: filling and reading back a million number cells, a
// million cells spread sparsely over the large grid, and rendering a million
// values through common number formats against snprintf("%.10g") on the
// same values. Heap figures count every C++ allocation of the benchmark.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "sheet/book/xlsBook.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsSheet.h"
#include "tests/sheet/SheetEngineHeap.h"

namespace {
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};
std::atomic<int64_t> gCount{0};

void track(int64_t delta) {
  int64_t now = gLive.fetch_add(delta) + delta;
  int64_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}
}  // namespace

// Every allocation carries its size in a small header so that the live and
// peak byte counts stay exact.
void* operator new(size_t n) {
  void* p = std::malloc(n + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  track(static_cast<int64_t>(n));
  gCount.fetch_add(1);
  return static_cast<char*>(p) + 16;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* base = static_cast<char*>(p) - 16;
  track(-static_cast<int64_t>(*reinterpret_cast<size_t*>(base)));
  std::free(base);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

using EngineFixture = SheetEngineHeap;

constexpr int32_t kCells = 1000000;

// 1,000 rows of 1,000 number cells, filled and read back.
void BM_FillAndReadNumberCells(benchmark::State& state) {
  EngineFixture engine;
  int64_t peakBytes = 0;
  for (auto _ : state) {
    int64_t before = gLive.load();
    gPeak.store(before);
    xlsBook book(nullptr, false, false);
    book.reset(true);
    xlsSheet* sheet = book.getSheet(0);
    for (int32_t r = 0; r < 1000; ++r) {
      for (int32_t c = 0; c < 1000; ++c) sheet->getOrCreateCell(r, c)->setNumber(r * 1000.0 + c);
    }
    double sum = 0;
    for (int32_t r = 0; r < 1000; ++r) {
      for (int32_t c = 0; c < 1000; ++c) sum += sheet->getCell(r, c)->getNumber();
    }
    benchmark::DoNotOptimize(sum);
    peakBytes = gPeak.load() - before;
  }
  state.counters["ns_per_cell"] =
      benchmark::Counter(static_cast<double>(kCells), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.counters["peak_heap_MB"] = static_cast<double>(peakBytes) / (1024.0 * 1024.0);
  state.counters["bytes_per_cell"] = static_cast<double>(peakBytes) / kCells;
}
BENCHMARK(BM_FillAndReadNumberCells)->Unit(benchmark::kMillisecond)->Iterations(3);

// A million cells spread over the large grid: 10,000 rows 104 apart, 100
// cells per row 16 columns apart; and one lone cell at XFD1048576.
void BM_SparseCellsOnTheLargeGrid(benchmark::State& state) {
  EngineFixture engine;
  int64_t peakBytes = 0, loneBytes = 0;
  for (auto _ : state) {
    int64_t before = gLive.load();
    gPeak.store(before);
    {
      xlsBook book(nullptr, false, true);
      book.reset(true);
      xlsSheet* sheet = book.getSheet(0);
      for (int32_t r = 0; r < 10000; ++r) {
        for (int32_t c = 0; c < 100; ++c) sheet->getOrCreateCell(r * 104, c * 16)->setNumber(c);
      }
      peakBytes = gPeak.load() - before;
    }
    int64_t mark = gLive.load();
    {
      xlsBook book(nullptr, false, true);
      book.reset(true);
      int64_t empty = gLive.load();
      book.getSheet(0)->getOrCreateCell(1048575, 16383)->setNumber(1);
      loneBytes = gLive.load() - empty;
    }
    benchmark::DoNotOptimize(mark);
  }
  xlsSetLargeGrid(false);
  state.counters["bytes_per_cell"] = static_cast<double>(peakBytes) / kCells;
  state.counters["XFD1048576_KB"] = static_cast<double>(loneBytes) / 1024.0;
}
BENCHMARK(BM_SparseCellsOnTheLargeGrid)->Unit(benchmark::kMillisecond)->Iterations(1);

const char* const kCodes[] = {"General", "#,##0.00", "0.00E+00", "yyyy-mm-dd hh:mm:ss", "# ?/?"};

std::vector<double> values() {
  std::vector<double> v(kCells);
  uint32_t seed = 12345;
  for (int32_t i = 0; i < kCells; ++i) {
    seed = seed * 1664525u + 1013904223u;
    v[static_cast<size_t>(i)] = (seed >> 8) / 256.0 + (seed & 0xFF) / 1000.0;  // 0 .. 65,536 (dates to 2079)
  }
  return v;
}

// Values per second through a format, against snprintf("%.10g") on the
// same values in the same run; allocations per value while rendering.
void BM_RenderValues(benchmark::State& state) {
  EngineFixture engine;
  const char* code = kCodes[state.range(0)];
  state.SetLabel(code);
  std::vector<double> v = values();
  xlsNumFormatContext context;
  xlsNumFormat format;
  format.parse(&context, code, nullptr, 0x300);
  xlsFormattedText out;
  xlsValue value;
  double formatSeconds = 0, printfSeconds = 0;
  int64_t allocations = 0;
  for (auto _ : state) {
    int64_t countBefore = gCount.load();
    auto t0 = std::chrono::steady_clock::now();
    size_t chars = 0;
    for (double d : v) {
      value.setNumber(d);
      format.formatValue(&context, &value, &out);
      chars += static_cast<size_t>(out.getLength());
    }
    auto t1 = std::chrono::steady_clock::now();
    allocations = gCount.load() - countBefore;
    char buf[64];
    for (double d : v) chars += static_cast<size_t>(std::snprintf(buf, sizeof buf, "%.10g", d));
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(chars);
    formatSeconds += std::chrono::duration<double>(t1 - t0).count();
    printfSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations()) * kCells;
  state.counters["Mvalues_per_s"] = n / formatSeconds / 1e6;
  state.counters["snprintf_Mvalues_per_s"] = n / printfSeconds / 1e6;
  state.counters["vs_snprintf"] = printfSeconds / formatSeconds;
  state.counters["allocs_per_value"] = static_cast<double>(allocations) / kCells;
}
BENCHMARK(BM_RenderValues)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
