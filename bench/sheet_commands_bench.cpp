// The frame's editing commands on a 100,000 x 20 sheet of numbers, each
// followed by its undo: one row inserted at row 1, column A deleted, the
// used range filled (cleared and typed back through the whole-sheet copy of
// a clear), and the floor they are measured against: one copy of the
// sheet's cells (what a whole-sheet undo copy costs) in the same run.
// Then one-row scrolls of the screen against full repaints: a kept screen
// moves its picture and paints the uncovered strip.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "tests/sheet/SheetEngineHeap.h"

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kCols = 20;

struct Workbook {
  SheetEngineHeap engine;
  xlsFrame frame;
  xlsSheet* sheet = nullptr;
  Workbook() {
    frame.createListeners();
    if (frame.newDocument(0, 1, 1) != 1) return;
    sheet = frame.getBook()->getSheet(0);
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kCols; ++c) sheet->getOrCreateCell(r, c)->setNumber(r * kCols + c);
    frame.getBook()->automaticCalculation = 0;  // numbers only: nothing to compute
  }
};

void BM_InsertRowAtTopAndUndo(benchmark::State& state) {
  Workbook w;
  if (w.sheet == nullptr) return state.SkipWithError("no workbook");
  for (auto _ : state) {
    w.frame.getDocWindow()->selectRange(0, 0, 0, 0);
    benchmark::DoNotOptimize(w.frame.insertRows(1, true));
    benchmark::DoNotOptimize(w.frame.undo(false));
  }
}
BENCHMARK(BM_InsertRowAtTopAndUndo)->Unit(benchmark::kMillisecond);

void BM_DeleteColumnAAndUndo(benchmark::State& state) {
  Workbook w;
  if (w.sheet == nullptr) return state.SkipWithError("no workbook");
  for (auto _ : state) {
    w.frame.getDocWindow()->selectRange(0, 0, 0, 0);
    benchmark::DoNotOptimize(w.frame.insertCols(1, false));
    benchmark::DoNotOptimize(w.frame.undo(false));
  }
}
BENCHMARK(BM_DeleteColumnAAndUndo)->Unit(benchmark::kMillisecond);

void BM_ClearUsedRangeAndUndo(benchmark::State& state) {
  Workbook w;
  if (w.sheet == nullptr) return state.SkipWithError("no workbook");
  for (auto _ : state) {
    w.frame.getDocWindow()->selectRange(0, 0, kRows - 1, kCols - 1);
    benchmark::DoNotOptimize(w.frame.clearSelection(3));
    benchmark::DoNotOptimize(w.frame.undo(false));
  }
}
BENCHMARK(BM_ClearUsedRangeAndUndo)->Unit(benchmark::kMillisecond);

// The floor: one copy of every row of the sheet.
void BM_FloorOneCopyOfTheCells(benchmark::State& state) {
  Workbook w;
  if (w.sheet == nullptr) return state.SkipWithError("no workbook");
  for (auto _ : state) {
    std::vector<std::unique_ptr<xlsRow>> copy;
    copy.reserve(kRows);
    for (int32_t r = 0; r < kRows; ++r) {
      copy.push_back(std::make_unique<xlsRow>(w.sheet));
      copy.back()->copyFrom(w.sheet->getRow(r), nullptr);
    }
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_FloorOneCopyOfTheCells)->Unit(benchmark::kMillisecond);

// One-row scrolls of a kept screen against whole repaints.
void ScreenScroll(benchmark::State& state, bool keep) {
  Workbook w;
  if (w.sheet == nullptr) return state.SkipWithError("no workbook");
  KrDib target;
  if (target.create(800, 600, 16) == 0) return state.SkipWithError("no screen");
  KrPainter painter;
  painter.m_pTarget = &target;
  w.frame.screenPainter()->setKeepScreen(keep);
  SheetPageRequest request;
  w.frame.readPage(1, &request);
  int32_t y = 0;
  for (auto _ : state) {
    y = (y + 20) % 20000;
    benchmark::DoNotOptimize(w.frame.paintScreen(1, &painter, 96, 96, 10000, 0, y, nullptr));
  }
}
void BM_ScrollOneRowBlit(benchmark::State& state) { ScreenScroll(state, true); }
void BM_ScrollOneRowRepaint(benchmark::State& state) { ScreenScroll(state, false); }
BENCHMARK(BM_ScrollOneRowBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollOneRowRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
