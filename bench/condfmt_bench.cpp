// Paint-time evaluation of conditional formats over 100,000 visible cells
// (1,000 rows x 100 columns of numbers): a three-colour scale, a data bar
// and an icon set, each over the whole block, evaluated cell by cell as
// the painter asks; the floor is a plain loop reading the same cells'
// numbers. Cells per second are reported as counters. Then the cell-text
// layout of 10,000 wrapped cells: a first paint (every cell laid out) and
// a repaint from the painter's layout cache.
//
//   bench_condfmt_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <memory>

#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsCellFormat.h"
#include "common/context/KrHeap.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsCondFormatEval.h"
#include "sheet/book/xlsSheet.h"
#include "bench/KrBenchEngine.h"

namespace {

// Asks for a heap of 1 GiB; the 64-bit operand keeps the shift out of int range. Callers ignore
// the result and call it only to have the engine up.
KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{1} << 30); }

// The block size sets the cell fill, the format's range, the loops and the cells/s counters
// together, so a change here carries through to all of them.
constexpr int32_t kRows = 1000;
constexpr int32_t kCols = 100;

xlsCondValuePoint Point(int32_t kind, double value) {
  xlsCondValuePoint p;
  p.kind = kind;
  p.value = value;
  return p;
}

// A workbook whose sheet holds the block and one format of the given kind.
struct Book {
  // Fills the block with numbers, then builds one rule of the given kind and attaches it through a
  // format to the sheet. A kind other than colour scale or data bar takes the icon set branch.
  explicit Book(int32_t kind) : book(new xlsBook(nullptr, false, false)) {
    book->reset(true);
    book->addSheet(book->getCount());
    sheet = book->getSheet(0);
    // Scatters values over 0 to 10006 in a fixed pattern: row 1, column 1 gives 112648 % 10007 =
    // 2571. The largest sum before the remainder is 18,279,252, well inside 32 bits.
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kCols; ++c) sheet->getOrCreateCell(r, c)->setNumber((r * 7919 + c * 104729) % 10007);
    // The rule, its details and the format are passed on as raw pointers; nothing in this
    // constructor deletes them.
    auto* rule = new xlsCondRule(book.get());
    rule->type = kind;
    rule->priority = 1;
    if (kind == kCondColorScale) {
      rule->colorScale = new xlsCondColorScale();
      // Points and colours pair up by position, so the two lists must stay the same length. The
      // middle point sits at the 50th percentile, the median.
      rule->colorScale->points = {Point(kCondValueMin, 0), Point(kCondValuePercentile, 50), Point(kCondValueMax, 0)};
      rule->colorScale->colours = {0x0100FF00, 0x0100FFFF, 0x010000FF};
    } else if (kind == kCondDataBar) {
      rule->dataBar = new xlsCondDataBar();
      rule->dataBar->points = {Point(kCondValueMin, 0), Point(kCondValueMax, 0)};
      rule->dataBar->colours = {0x01C08000};
    } else {
      rule->iconSet = new xlsCondIconSet();
      rule->iconSet->iconSetCode = 528;
      // Five thresholds cut the values into five bands of 20 percentiles. A cell at the 45th
      // passes 0, 20 and 40 and so falls in the third band.
      rule->iconSet->points = {Point(kCondValuePercentile, 0), Point(kCondValuePercentile, 20),
                               Point(kCondValuePercentile, 40), Point(kCondValuePercentile, 60),
                               Point(kCondValuePercentile, 80)};
    }
    auto* format = new xlsCondFormat(book.get());
    // Both corners are inclusive, hence the - 1: rows 0 to 999 and columns 0 to 99.
    format->ranges.emplace_back(0, 0, kRows - 1, kCols - 1);
    format->addRule(rule);
    xlsCondFormatHolder::getHolder(sheet)->getList()->appendFormat(format);
  }
  std::unique_ptr<xlsBook> book;
  // Points into the book above, so it is valid only as long as that book lives.
  xlsSheet* sheet = nullptr;
};

// Times one full pass over the block per iteration, with a single evaluator kept across
// iterations, as for a sheet that is painted again and again.
void Evaluate(benchmark::State& state, int32_t kind) {
  Engine();
  Book b(kind);
  xlsCondFormatEvaluator e(b.sheet);
  int64_t drawn = 0;
  for (auto _ : state) {
    // A new paint after an edit: the values are collected again once.
    ++b.book->modificationCounter;
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kCols; ++c) {
        // A fresh result for each cell, so a fill, bar or icon from the previous cell can't be
        // counted again.
        xlsCondPaint p;
        e.evaluate(r, c, 64, &p);
        // Adds 1 if the cell got any of the three effects. Bar length and icon number count from 0
        // upwards, so zero is a drawn result and a negative value means none.
        drawn += p.hasFill || p.barLength >= 0 || p.iconNumber >= 0;
      }
  }
  benchmark::DoNotOptimize(drawn);
  // The library divides the total by the measured time: 20 iterations in one second would show
  // 2,000,000 cells/s. The cast comes first so that the product is computed in floating point.
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows * kCols,
                                                 benchmark::Counter::kIsRate);
}

void BM_ColourScale(benchmark::State& state) { Evaluate(state, kCondColorScale); }
void BM_DataBar(benchmark::State& state) { Evaluate(state, kCondDataBar); }
void BM_IconSet(benchmark::State& state) { Evaluate(state, kCondIconSet); }

void BM_FloorReadNumbers(benchmark::State& state) {
  Engine();
  // The kind is only there because Book needs one; the rule isn't evaluated in this benchmark.
  Book b(kCondDataBar);
  double sum = 0;
  for (auto _ : state) {
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kCols; ++c) {
        const xlsCellRecord* cell = b.sheet->getCell(r, c);
        if (cell != nullptr && cell->isNumber()) sum += cell->getNumber();
      }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows * kCols,
                                                 benchmark::Counter::kIsRate);
}

// 100 rows x 100 columns of wrapped text in narrow cells.
struct TextBook {
  TextBook() : book(new xlsBook(nullptr, false, false)) {
    Engine();
    handle = FontEngine::Get();
    book->reset(true);
    book->addSheet(book->getCount());
    sheet = book->getSheet(0);
    // Wrapping is set on a clone, so the format at 15 and the cells using it stay as they are. The
    // cells then refer to the new format by its index.
    auto* wrapped = static_cast<xlsCellFormat*>(book->getCellFormatAt(15)->clone(nullptr));
    wrapped->wrap = 1;
    const int32_t index = book->addCellFormat(wrapped);
    for (int32_t r = 0; r < 100; ++r) {
      for (int32_t c = 0; c < 100; ++c) {
        xlsCellRecord* cell = sheet->getOrCreateCell(r, c);
        cell->setString(KrString("several words that wrap in a narrow cell"));
        // The index is narrowed to 16 bits, so it must not exceed 65535.
        cell->setFormatIndex(static_cast<uint16_t>(index));
      }
    }
    dib.create(1400, 1800, 16);
    painter.begin(&dib);
  }
  std::unique_ptr<xlsBook> book;
  xlsSheet* sheet = nullptr;
  FontEngineHandle* handle = nullptr;
  KrDib dib;
  KrPainter painter;
};

void BM_TextLayoutFirstPaint(benchmark::State& state) {
  // Kept across the library's repeated calls, so the 10,000 cells are filled only once. The
  // repaint benchmark has a separate book of its own.
  static TextBook* t = new TextBook();
  for (auto _ : state) {
    xlsPainter p;  // a new painter: every cell is laid out
    // Creating, attaching and setting up the painter are part of the measured time here, unlike in
    // the repaint benchmark.
    p.attach(t->book.get(), t->sheet);
    p.setDevice(96, 96, 10000);
    p.paint(&t->painter, xlsRange(0, 0, 99, 99), 0, 0, nullptr);
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                                                 benchmark::Counter::kIsRate);
}

void BM_TextLayoutRepaint(benchmark::State& state) {
  static TextBook* t = new TextBook();
  xlsPainter p;
  p.attach(t->book.get(), t->sheet);
  p.setDevice(96, 96, 10000);
  // This untimed paint fills the layout cache. Without it the first timed iteration would be a
  // first paint.
  p.paint(&t->painter, xlsRange(0, 0, 99, 99), 0, 0, nullptr);
  for (auto _ : state) p.paint(&t->painter, xlsRange(0, 0, 99, 99), 0, 0, nullptr);
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                                                 benchmark::Counter::kIsRate);
  // Reported so a reader can see how many layouts the painter held when the repaints ended.
  state.counters["cached"] = static_cast<double>(p.cachedLayouts());
}

BENCHMARK(BM_FloorReadNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayoutFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayoutRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
