// Charts on a sheet: a 1920 x 1080 screen of a sheet with 50 column charts
// of 1,000 points each, made from the sheet's cells (their series read and
// their layout made: the charts' load) and drawn, against drawing the same
// screen without the charts, in one run; and the repaint after one cell of
// a chart's range changed (the charts read their cells again), with the
// refresh of one chart's series alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "KrBenchEngine.h"
#include "common/geometry/KrRect.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

constexpr int32_t kCharts = 50, kPoints = 1000;
constexpr int32_t kScreenW = 1920, kScreenH = 1080;

struct Sheet {
  Sheet() {
    // The chart code paints the sheet's chart frames.
    xlsChartDrawing::installSheetHooks();
    handle = FontEngine::Get();
    book = std::make_unique<xlsBook>(nullptr, false, false);
    book->reset(true);
    sheet = book->getSheet(0);
    sheet->setName(KrString("Sheet1"));
    for (int32_t r = 0; r < kPoints; ++r)
      for (int32_t c = 0; c < kCharts; ++c) sheet->getOrCreateCell(r, c)->setNumber((r * 37 + c * 11) % 1000 + 1);
    dib = std::make_unique<KrDib>();
    dib->create(kScreenW, kScreenH, 16);
    painter = std::make_unique<KrPainter>();
    painter->begin(dib.get());
  }
  ~Sheet() {
    painter.reset();
    dib.reset();
    book.reset();
    FontEngine::Release(handle);
  }
  // The charts, ten across and five down over the screen.
  void addCharts() {
    for (int32_t k = 0; k < kCharts; ++k) {
      xlsAnchor a;
      a.col1 = (k % 10) * 3, a.col2 = a.col1 + 3;
      a.row1 = (k / 10) * 10, a.row2 = a.row1 + 10;
      SheetInsertChart(sheet, xlsRange(0, k, kPoints - 1, k), 0, 1, a, nullptr);
    }
  }
  // Lets every chart go, so that the next paint makes it again.
  void dropCharts() {
    xlsSheetObjList* list = sheet->getObjects();
    for (int32_t i = 0; i < list->count(); ++i) {
      auto* f = static_cast<xlsChartFrame*>(list->at(i));
      if (f->drawing != nullptr) SheetReleaseChartDrawing(f->drawing);
      f->drawing = nullptr;
    }
  }
  bool paint() {
    xlsPainter p;
    p.attach(book.get(), sheet);
    p.setDevice(96, 96, 10000);
    const KrRect clip(0, 0, kScreenW, kScreenH);
    return p.paint(painter.get(), xlsPainter::pageArea(sheet), 0, 0, &clip);
  }
  // The engine heap comes up before the objects that take from it.
  KrBenchHeap heap{int64_t{512} << 20};
  FontEngineHandle* handle = nullptr;
  std::unique_ptr<xlsBook> book;
  xlsSheet* sheet = nullptr;
  std::unique_ptr<KrDib> dib;
  std::unique_ptr<KrPainter> painter;
};

// Made from the cells and drawn (charts 1), or the cells alone (charts 0).
void BM_SheetChartsLoadAndDraw(benchmark::State& state) {
  Sheet s;
  if (state.range(0) != 0) s.addCharts();
  for (auto _ : state) {
    s.dropCharts();
    if (!s.paint()) {
      state.SkipWithError("the sheet was not painted");
      return;
    }
    benchmark::DoNotOptimize(s.dib->bits());
  }
  state.counters["charts"] = s.sheet->getObjects()->count();
}
BENCHMARK(BM_SheetChartsLoadAndDraw)->Arg(1)->Arg(0)->ArgNames({"charts"})->Unit(benchmark::kMillisecond);

// One cell of a chart's range changed, then the screen drawn again.
void BM_SheetChartsRepaintAfterCellChange(benchmark::State& state) {
  Sheet s;
  s.addCharts();
  s.paint();
  int32_t n = 0;
  for (auto _ : state) {
    s.sheet->getOrCreateCell(5, 7)->setNumber(++n % 900);
    s.paint();
    benchmark::DoNotOptimize(s.dib->bits());
  }
}
BENCHMARK(BM_SheetChartsRepaintAfterCellChange)->Unit(benchmark::kMillisecond);

// The series of one chart read again from its 1,000 cells.
void BM_SheetChartRefreshOne(benchmark::State& state) {
  Sheet s;
  s.addCharts();
  s.paint();
  auto* frame = static_cast<xlsChartFrame*>(s.sheet->getObjects()->at(7));
  auto* chart = static_cast<xlsChartDrawing*>(frame->drawing);
  if (chart == nullptr) {
    state.SkipWithError("no chart");
    return;
  }
  int32_t n = 0;
  for (auto _ : state) {
    s.sheet->getOrCreateCell(5, 7)->setNumber(++n % 900);
    benchmark::DoNotOptimize(ChartRefreshSeries(chart->model(), s.book.get()));
  }
}
BENCHMARK(BM_SheetChartRefreshOne)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
