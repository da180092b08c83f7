// Worksheet function figures: a million calls each of NORMSDIST, NORMSINV,
// GAMMALN and BINOMDIST through the calculator against the C library's
// erfc and lgamma on the same inputs; VLOOKUP (exact and sorted), MATCH and
// SUMIFS over 100,000 rows against plain loops over the row arrays (cells
// scanned per second); XIRR and RATE per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaParser.h"

namespace {
constexpr int32_t kRows = 100000;
constexpr int32_t kCalls = 1000000;

// Column A: 0, 1, 2 ... (sorted); B: row % 7; C: inputs of the
// distributions in (0, 1); D and E: cash flows and their dates.
class ColumnCells : public xlsCellSource {
 public:
  ColumnCells() : a_(kRows), b_(kRows), c_(kRows) {
    for (int32_t i = 0; i < kRows; ++i) {
      a_[i] = i;
      b_[i] = i % 7;
      c_[i] = (i + 0.5) / kRows;
    }
  }
  void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
    if (row >= kRows || row < 0) {
      out->setEmpty();
      return;
    }
    switch (col) {
      case 0:
        out->setNumber(a_[row]);
        break;
      case 1:
        out->setNumber(b_[row]);
        break;
      case 2:
        out->setNumber(c_[row]);
        break;
      case 3:
        if (row < 12)
          out->setNumber(row == 0 ? -10000 : 1000 + 37 * row);
        else
          out->setEmpty();
        break;
      case 4:
        if (row < 12)
          out->setNumber(39448 + 31 * row);
        else
          out->setEmpty();
        break;
      default:
        out->setEmpty();
        break;
    }
  }
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
    *lastRow = kRows - 1;
    *lastCol = 4;
  }
  std::vector<double> a_, b_, c_;
};

// Evaluates the text at rows 0 .. calls-1 of column F (relative references
// move with the row, wrapping every kRows rows).
void runCalls(benchmark::State& state, const char* text, int32_t calls) {
  ColumnCells cells;
  xlsFormulaParser parser;
  xlsFormula f;
  if (parser.parse(text, 0, 5, &f) != 0) {
    state.SkipWithError("parse failed");
    return;
  }
  xlsCalculator calc(&cells);
  xlsOperand r;
  for (auto _ : state) {
    double total = 0;
    for (int32_t i = 0; i < calls; ++i) {
      calc.evaluate(f, i % kRows, 5, &r);
      total += r.number;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * calls);
}

void BM_NormsDist(benchmark::State& state) { runCalls(state, "NORMSDIST(C1*8-4)", kCalls); }
BENCHMARK(BM_NormsDist)->Unit(benchmark::kMillisecond);

void BM_NormsDistFloorErfc(benchmark::State& state) {
  ColumnCells cells;
  for (auto _ : state) {
    double total = 0;
    for (int32_t i = 0; i < kCalls; ++i)
      total += 0.5 * std::erfc(-(cells.c_[i % kRows] * 8 - 4) / std::sqrt(2.0));
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_NormsDistFloorErfc)->Unit(benchmark::kMillisecond);

void BM_NormsInv(benchmark::State& state) { runCalls(state, "NORMSINV(C1)", kCalls); }
BENCHMARK(BM_NormsInv)->Unit(benchmark::kMillisecond);

void BM_GammaLn(benchmark::State& state) { runCalls(state, "GAMMALN(C1*50)", kCalls); }
BENCHMARK(BM_GammaLn)->Unit(benchmark::kMillisecond);

void BM_GammaLnFloorLgamma(benchmark::State& state) {
  ColumnCells cells;
  for (auto _ : state) {
    double total = 0;
    for (int32_t i = 0; i < kCalls; ++i) total += std::lgamma(cells.c_[i % kRows] * 50);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_GammaLnFloorLgamma)->Unit(benchmark::kMillisecond);

void BM_BinomDist(benchmark::State& state) { runCalls(state, "BINOMDIST(B1,10,C1,FALSE)", kCalls); }
BENCHMARK(BM_BinomDist)->Unit(benchmark::kMillisecond);

// Lookups and conditional sums over the whole 100,000 rows: items are cells scanned.
void runScan(benchmark::State& state, const char* text, int64_t cellsPerCall) {
  ColumnCells cells;
  xlsFormulaParser parser;
  xlsFormula f;
  if (parser.parse(text, 0, 5, &f) != 0) {
    state.SkipWithError("parse failed");
    return;
  }
  xlsCalculator calc(&cells);
  xlsOperand r;
  for (auto _ : state) {
    calc.evaluate(f, 0, 5, &r);
    benchmark::DoNotOptimize(r.number);
  }
  state.SetItemsProcessed(state.iterations() * cellsPerCall);
}

// The value sought is in the last row: the exact search reads every row.
void BM_VlookupExact(benchmark::State& state) {
  runScan(state, "VLOOKUP(99999,$A$1:$B$100000,2,FALSE)", kRows);
}
BENCHMARK(BM_VlookupExact)->Unit(benchmark::kMillisecond);

void BM_VlookupSorted(benchmark::State& state) {
  runScan(state, "VLOOKUP(99998.5,$A$1:$B$100000,2,TRUE)", 1);  // items: calls (a binary search)
}
BENCHMARK(BM_VlookupSorted)->Unit(benchmark::kMicrosecond);

void BM_MatchExact(benchmark::State& state) {
  runScan(state, "MATCH(99999,$A$1:$A$100000,0)", kRows);
}
BENCHMARK(BM_MatchExact)->Unit(benchmark::kMillisecond);

void BM_Sumifs(benchmark::State& state) {
  runScan(state, "SUMIFS($A$1:$A$100000,$B$1:$B$100000,3,$A$1:$A$100000,\">500\")", 3 * kRows);
}
BENCHMARK(BM_Sumifs)->Unit(benchmark::kMillisecond);

void BM_ScanFloorPlainLoop(benchmark::State& state) {
  ColumnCells cells;
  for (auto _ : state) {
    int64_t found = -1;
    for (int32_t i = 0; i < kRows; ++i) {
      if (cells.a_[i] == 99999) {
        found = i;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScanFloorPlainLoop)->Unit(benchmark::kMillisecond);

void BM_SumifsFloorPlainLoop(benchmark::State& state) {
  ColumnCells cells;
  for (auto _ : state) {
    double sum = 0;
    for (int32_t i = 0; i < kRows; ++i) {
      if (cells.b_[i] == 3 && cells.a_[i] > 500) sum += cells.a_[i];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 3 * kRows);
}
BENCHMARK(BM_SumifsFloorPlainLoop)->Unit(benchmark::kMillisecond);

// Iterative functions: one call each.
void BM_Xirr(benchmark::State& state) { runScan(state, "XIRR($D$1:$D$12,$E$1:$E$12)", 1); }
BENCHMARK(BM_Xirr)->Unit(benchmark::kMicrosecond);

void BM_Rate(benchmark::State& state) { runScan(state, "RATE(360,-1000,150000)", 1); }
BENCHMARK(BM_Rate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
