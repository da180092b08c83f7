// Print pages of a 20,000 x 5 sheet of numbers: the pages cut (the whole
// list, at the default setup and fitted to the page width) and painted as
// A4 page images at 96 dpi; the floor paints the same cells of a page
// (48 rows x 5 columns) through the screen painter's plain pass into an
// image of the same size. Pages per second are reported as counters.
//
//   bench_sheet_print_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/KrBenchEngine.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsPrintHelper.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"

namespace {

KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{1} << 30); }

constexpr int32_t kRows = 20000;
constexpr int32_t kCols = 5;

struct Book {
  Book() : book(new xlsBook(nullptr, false, false)) {
    handle = FontEngine::Get();
    book->reset(true);
    book->addSheet(book->getCount());
    book->rebuildVisibleList(true);
    sheet = book->getSheet(0);
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kCols; ++c) sheet->getOrCreateCell(r, c)->setNumber(r * 10 + c);
    dib.create(794, 1123, 16);
    painter.begin(&dib);
  }
  // The heap comes up before any member that allocates from it.
  bool heap = (Engine(), true);
  std::unique_ptr<xlsBook> book;
  xlsSheet* sheet = nullptr;
  FontEngineHandle* handle = nullptr;
  KrDib dib;
  KrPainter painter;
};
Book& Shared() {
  static Book* book = new Book();
  return *book;
}

void Cut(benchmark::State& state, uint32_t options) {
  Book& b = Shared();
  xlsPrintHelper helper;
  xlsPrintRequest request;
  request.options = kPrintAllSheets | options;
  int64_t pages = 0;
  for (auto _ : state) {
    pages += helper.buildPageList(b.book.get(), request);
    benchmark::DoNotOptimize(helper.count());
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}

void Paint(benchmark::State& state, uint32_t options) {
  Book& b = Shared();
  xlsPrintHelper helper;
  xlsPrintRequest request;
  request.options = kPrintAllSheets | options;
  const int32_t count = helper.buildPageList(b.book.get(), request);
  if (count <= 0) {
    state.SkipWithError("no pages");
    return;
  }
  int32_t page = 0;
  for (auto _ : state) {
    helper.paintPage(b.book.get(), page, &b.painter, 0, 0);
    page = (page + 1) % count;
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CutDefault(benchmark::State& state) { Cut(state, 0); }
void BM_CutFitWidth(benchmark::State& state) { Cut(state, kPrintFitWidth); }
void BM_PaintDefault(benchmark::State& state) { Paint(state, 0); }
void BM_PaintFitWidth(benchmark::State& state) { Paint(state, kPrintFitWidth); }

// The floor: the same 48 x 5 cells a page holds, through the plain paint.
void BM_FloorScreenPaint(benchmark::State& state) {
  Book& b = Shared();
  xlsPainter painter;
  painter.attach(b.book.get(), b.sheet);
  painter.setDevice(96, 96, 10000);
  int32_t first = 0;
  for (auto _ : state) {
    b.painter.fillSolidRect(0, 0, 794, 1123, 0xFFFFFF);
    painter.paint(&b.painter, xlsRange(first, 0, first + 47, kCols - 1), 67, 72, nullptr);
    first = (first + 48) % (kRows - 48);
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_CutDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutFitWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFitWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorScreenPaint)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
