// Formula figures: parse speed of typical formula texts, and evaluation of
// a long SUM and of one small formula per row against a plain loop over the
// same doubles.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaParser.h"

namespace {
constexpr int32_t kRows = 100000;

// Two columns of numbers, A and B, held in row arrays.
class ColumnCells : public xlsCellSource {
 public:
  ColumnCells() : a_(kRows), b_(kRows) {
    for (int32_t i = 0; i < kRows; ++i) {
      a_[i] = i * 0.5;
      b_[i] = i % 7;
    }
  }
  void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
    if (row < kRows && col == 0)
      out->setNumber(a_[row]);
    else if (row < kRows && col == 1)
      out->setNumber(b_[row]);
    else
      out->setEmpty();
  }
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
    *lastRow = kRows - 1;
    *lastCol = 1;
  }
  std::vector<double> a_, b_;
};

std::vector<std::string> formulaTexts() {
  const char* const shapes[] = {"SUM(A1:A{n})",
                                "A{n}*2+B{n}",
                                "IF(A{n}>B{n},\"yes\",\"no\")",
                                "ROUND(A{n}/3,2)&\" units\"",
                                "(A{n}+B{n})^2-MOD(A{n},7)",
                                "AND(A{n}>0,B{n}<5)"};
  std::vector<std::string> out;
  out.reserve(kRows);
  for (int32_t i = 0; i < kRows; ++i) {
    std::string s = shapes[i % 6];
    std::string n = std::to_string(i % 1000 + 1);
    for (size_t p = s.find("{n}"); p != std::string::npos; p = s.find("{n}")) s.replace(p, 3, n);
    out.push_back(std::move(s));
  }
  return out;
}

void BM_ParseFormulaTexts(benchmark::State& state) {
  const std::vector<std::string> texts = formulaTexts();
  xlsFormulaParser parser;
  xlsFormula f;
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(parser.parse(t, 0, 0, &f));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_ParseFormulaTexts)->Unit(benchmark::kMillisecond);

void BM_SumLongColumn(benchmark::State& state) {
  ColumnCells cells;
  xlsFormulaParser parser;
  xlsFormula f;
  parser.parse("SUM(A1:A100000)", 0, 3, &f);
  xlsCalculator calc(&cells);
  xlsOperand r;
  for (auto _ : state) {
    calc.evaluate(f, 0, 3, &r);
    benchmark::DoNotOptimize(r.number);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SumLongColumn)->Unit(benchmark::kMillisecond);

void BM_SumLongColumnPlainLoop(benchmark::State& state) {
  ColumnCells cells;
  for (auto _ : state) {
    double sum = 0;
    for (double v : cells.a_) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SumLongColumnPlainLoop)->Unit(benchmark::kMillisecond);

void BM_RowFormulaCells(benchmark::State& state) {
  ColumnCells cells;
  xlsFormulaParser parser;
  xlsFormula f;
  parser.parse("A1*2+B1", 0, 2, &f);
  xlsCalculator calc(&cells);
  xlsOperand r;
  for (auto _ : state) {
    double total = 0;
    for (int32_t row = 0; row < kRows; ++row) {
      calc.evaluate(f, row, 2, &r);
      total += r.number;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowFormulaCells)->Unit(benchmark::kMillisecond);

void BM_RowFormulaPlainLoop(benchmark::State& state) {
  ColumnCells cells;
  for (auto _ : state) {
    double total = 0;
    for (int32_t row = 0; row < kRows; ++row) total += cells.a_[row] * 2 + cells.b_[row];
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowFormulaPlainLoop)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
