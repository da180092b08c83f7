// Block edits of the sheet model: one row inserted at the top of a sheet of
// 200,000 formulas that refer across it (every formula is adjusted; the
// floor is a plain walk over their tokens), the same in a workbook computed
// before (the graph follows; the pass after it against a full
// recalculation), 10,000 and 100,000 rows sorted by two keys (floor:
// std::stable_sort of the keys), and a 1,000 x 100 block of
// formulas pasted. Allocation counts cover every C++ allocation of the
// timed part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "tests/sheet/SheetEngineHeap.h"

namespace {
// Grows with each call of the replaced operator new and is never lowered or reset, so a benchmark
// reads it before and after its timed step and reports the difference. It counts calls, not bytes
// or live blocks.
std::atomic<int64_t> gCount{0};
}  // namespace

void* operator new(size_t n) {
  // malloc may return null for a size of 0, so one byte is asked for instead; a null result then
  // means failure alone.
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  // Relaxed order is enough because no other data is published through the counter.
  gCount.fetch_add(1, std::memory_order_relaxed);
  return p;
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](size_t n) { return operator new(n); }
// The replaced operator new takes its memory from malloc, so each delete form has to give it back
// with free, which accepts null.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
// Column A holds numbers, column B a formula per row reading its own row,
// the mirrored row far away and a fixed cell.
void FillFormulas(xlsSheet* sheet, int32_t rows) {
  xlsBook* book = sheet->getBook();
  xlsFormulaContext* fc = book->getFormulaContext();
  for (int32_t r = 0; r < rows; ++r) sheet->getOrCreateCell(r, 0)->setNumber(r);
  for (int32_t r = 0; r < rows; ++r) {
    // The references are written 1-based. With 20,000 rows, r = 4 gives "A5+A19996*$A$1": its own
    // row, the row as far from the bottom, and the fixed cell.
    const std::string text = "A" + std::to_string(r + 1) + "+A" + std::to_string(rows - r) + "*$A$1";
    int16_t error = 0;
    const xlsFormula* f = fc->compileFormula(book, 0, r, 1, text, &error);
    xlsCellRecord* cell = fc->createFormulaCell(sheet, r, 1);
    auto* formula = static_cast<xlsFormulaCell*>(cell);
    formula->swapFormula(f);
    formula->setPosition(r, 1);
    xlsRow* row = sheet->getOrCreateRow(r);
    // Column B is index 1, so the row needs at least two slots before setAt. A row that already
    // has more is left as it is.
    if (row->getCount() < 2) row->setCount(2, false);
    row->setAt(1, cell);
  }
}

// The floor: every formula's tokens read once.
int64_t WalkTokens(const xlsSheet* sheet) {
  // The sum has no meaning of its own; returning it gives the caller a result to pin, so the walk
  // can't be optimized away.
  int64_t sum = 0;
  for (int32_t r = 0; r < sheet->getCount(); ++r) {
    const xlsRow* row = sheet->getRow(r);
    const xlsCellRecord* cell = row != nullptr ? row->cellAt(1) : nullptr;
    // After the insertion the new top row has no formula in column B, so missing rows and cells
    // without a formula are passed over.
    if (cell == nullptr || !cell->isFormula()) continue;
    const xlsFormula* f = static_cast<const xlsFormulaCell*>(cell)->formula();
    for (const xlsToken& t : f->tokens) sum += t.row1 + t.col1 + t.relFlags;
  }
  return sum;
}

void BM_InsertRowAboveFormulas(benchmark::State& state) {
  SheetEngineHeap engine;
  const int32_t rows = static_cast<int32_t>(state.range(0));
  double insertSeconds = 0, floorSeconds = 0, fillSeconds = 0;
  // Overwritten in each iteration, so it ends as the figure of the last one and is divided by the
  // rows alone, not by the iterations.
  int64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<xlsBook>(nullptr, false, true);
    book->reset(true);
    xlsSheet* sheet = book->getSheet(0);
    // The library's timer is paused here, so the fill is measured with its own clock.
    const auto filling = Clock::now();
    FillFormulas(sheet, rows);
    fillSeconds += std::chrono::duration<double>(Clock::now() - filling).count();
    state.ResumeTiming();
    // Read outside t0 to t1, and read again before the token walk, so the count covers the
    // insertion alone.
    const int64_t before = gCount.load();
    const auto t0 = Clock::now();
    // One cell's range with kWholeRows inserts a single full row at the top. The formula
    // "A1+A20000*$A$1" moves from B1 to B2 and becomes "A2+A20001*$A$2".
    sheet->insertCells(xlsRange(0, 0, 0, 0), xlsSheet::kWholeRows);
    const auto t1 = Clock::now();
    allocations = gCount.load() - before;
    benchmark::DoNotOptimize(WalkTokens(sheet));
    const auto t2 = Clock::now();
    insertSeconds += std::chrono::duration<double>(t1 - t0).count();
    floorSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.PauseTiming();
    book.reset();
    // The library stops a running timer when the loop ends, so the pause around the book's release
    // has to be closed first.
    state.ResumeTiming();
  }
  xlsSetLargeGrid(false);
  const double n = static_cast<double>(state.iterations());
  state.counters["insert_ms"] = insertSeconds / n * 1e3;
  state.counters["floor_ms"] = floorSeconds / n * 1e3;
  // Both totals cover the same iterations, so their ratio equals that of the averages.
  state.counters["vs_floor"] = insertSeconds / floorSeconds;
  state.counters["allocs_per_formula"] = static_cast<double>(allocations) / rows;
  state.counters["fill_ms"] = fillSeconds / n * 1e3;
}
BENCHMARK(BM_InsertRowAboveFormulas)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same row inserted into a workbook computed once (its dependency
// graph built): the insertion with the graph following the cells, then the
// pass after it (which computes only the cells whose values may change:
// none here), against a full recalculation of the workbook.
void BM_InsertRowIntoComputedFormulas(benchmark::State& state) {
  SheetEngineHeap engine;
  const int32_t rows = static_cast<int32_t>(state.range(0));
  double insertSeconds = 0, passSeconds = 0, fullSeconds = 0;
  int32_t computed = -1;
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<xlsBook>(nullptr, false, true);
    book->reset(true);
    xlsSheet* sheet = book->getSheet(0);
    FillFormulas(sheet, rows);
    xlsFormulaContext* fc = book->getFormulaContext();
    // This first computation stays outside the timed part; it leaves the graph that the insertion
    // then has to keep in step.
    fc->workbookChanged(book.get());
    fc->recalculate(book.get());
    state.ResumeTiming();
    const auto t0 = Clock::now();
    sheet->insertCells(xlsRange(0, 0, 0, 0), xlsSheet::kWholeRows);
    const auto t1 = Clock::now();
    fc->recalculate(book.get());
    const auto t2 = Clock::now();
    // Has to be read before the next recalculate, which evaluates cells again and would replace
    // the count of the pass.
    computed = static_cast<xlsFormulaManager*>(fc)->getLastEvaluatedCount();
    // Marks the whole workbook changed, so the next recalculate is a full one. Its own cost falls
    // between t2 and t3 and is part of full_ms.
    fc->workbookChanged(book.get());
    fc->recalculate(book.get());
    const auto t3 = Clock::now();
    insertSeconds += std::chrono::duration<double>(t1 - t0).count();
    passSeconds += std::chrono::duration<double>(t2 - t1).count();
    fullSeconds += std::chrono::duration<double>(t3 - t2).count();
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  xlsSetLargeGrid(false);
  const double n = static_cast<double>(state.iterations());
  state.counters["insert_ms"] = insertSeconds / n * 1e3;
  state.counters["pass_ms"] = passSeconds / n * 1e3;
  state.counters["computed"] = computed;
  state.counters["full_ms"] = fullSeconds / n * 1e3;
}
BENCHMARK(BM_InsertRowIntoComputedFormulas)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// range(0): the rows (10,000 and 100,000).
void BM_SortRowsByTwoKeys(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  SheetEngineHeap engine;
  double sortSeconds = 0, floorSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<xlsBook>(nullptr, false, true);
    book->reset(true);
    xlsSheet* sheet = book->getSheet(0);
    // A copy of columns A and B. sortBlock works on the sheet, so this copy is still in the
    // unsorted order when the floor sorts it.
    std::vector<std::pair<double, double>> keys(rows);
    uint32_t seed = 7;
    for (int32_t r = 0; r < rows; ++r) {
      // Unsigned arithmetic wraps at 32 bits, and the seed restarts at 7 in each iteration, so the
      // data repeat exactly. Row 0 gets the seed 1025555898 and so the keys 821 and 25133. With
      // 997 possible first keys, 10,000 rows must share some, and the second key decides there.
      seed = seed * 1664525u + 1013904223u;
      keys[static_cast<size_t>(r)] = {static_cast<double>(seed % 997), static_cast<double>(seed % 100003)};
      sheet->getOrCreateCell(r, 0)->setNumber(keys[static_cast<size_t>(r)].first);
      sheet->getOrCreateCell(r, 1)->setNumber(keys[static_cast<size_t>(r)].second);
      sheet->getOrCreateCell(r, 2)->setNumber(r);
    }
    state.ResumeTiming();
    // Each entry is a 1-based column whose sign gives the direction: A ascending, then B
    // descending. The comparator of the floor has to follow the same order.
    const int16_t order[] = {1, -2};
    const auto t0 = Clock::now();
    // The bounds are inclusive: column C, holding the original row number, moves with its row but
    // is not a key.
    sheet->sortBlock(0, 0, rows - 1, 2, true, order, 2);
    const auto t1 = Clock::now();
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(keys.data());
    sortSeconds += std::chrono::duration<double>(t1 - t0).count();
    floorSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  xlsSetLargeGrid(false);
  const double n = static_cast<double>(state.iterations());
  state.counters["sort_ms"] = sortSeconds / n * 1e3;
  state.counters["floor_ms"] = floorSeconds / n * 1e3;
  state.counters["vs_floor"] = sortSeconds / floorSeconds;
}
BENCHMARK(BM_SortRowsByTwoKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PasteFormulaBlock(benchmark::State& state) {
  SheetEngineHeap engine;
  int64_t allocations = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<xlsBook>(nullptr, false, true);
    book->reset(true);
    xlsSheet* sheet = book->getSheet(0);
    xlsFormulaContext* fc = book->getFormulaContext();
    for (int32_t r = 0; r < 1000; ++r) {
      for (int32_t c = 0; c < 100; ++c) {
        int16_t error = 0;
        // The reference is relative to the cell it is compiled for, so a paste elsewhere has to
        // shift it.
        const xlsFormula* f = fc->compileFormula(book.get(), 0, r, c, "A1+" + std::to_string(c), &error);
        xlsCellRecord* cell = fc->createFormulaCell(sheet, r, c);
        static_cast<xlsFormulaCell*>(cell)->swapFormula(f);
        static_cast<xlsFormulaCell*>(cell)->setPosition(r, c);
        xlsRow* row = sheet->getOrCreateRow(r);
        if (row->getCount() < c + 1) row->setCount(c + 1, false);
        row->setAt(c, cell);
      }
    }
    state.ResumeTiming();
    const int64_t before = gCount.load();
    const auto t0 = Clock::now();
    // Inclusive bounds give 1,000 x 100 cells, clear of the source block. Each cell lands 2,000
    // rows down and 200 columns right, so "A1+3" becomes "GS2001+3".
    xlsRange destination(2000, 200, 2999, 299);
    sheet->pasteBlock(&destination, sheet, xlsRange(0, 0, 999, 99), nullptr, 0, false, false, xlsSheet::kPasteAll, false);
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    allocations = gCount.load() - before;
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  xlsSetLargeGrid(false);
  state.counters["paste_ms"] = seconds / static_cast<double>(state.iterations()) * 1e3;
  // The divisor is the 1,000 x 100 pasted cells and has to change with the block's size; the count
  // is that of the last iteration.
  state.counters["allocs_per_cell"] = static_cast<double>(allocations) / 100000;
}
BENCHMARK(BM_PasteFormulaBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
