// Formula figures: parse speed of corpus formula texts (the case tables of
// tools/extract_formula_cases.py named by KR_FORMULA_CASES_DIR, else typical
// texts made here), evaluation of a long SUM and of one small formula per
// row against a plain loop over the same doubles, and the memory the formula
// manager holds for a filled-down column.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsOptimizedFormulaManager.h"

namespace {
// The item counts below, the cell arrays and the literal A100000 in the SUM benchmark all rest on
// this number, so a change here needs that formula text changed too.
constexpr int32_t kRows = 100000;

// Two columns of numbers, A and B, held in row arrays.
class ColumnCells : public xlsCellSource {
 public:
  // Row 3, counted from zero, holds A = 1.5 and B = 3; B cycles through 0 to 6.
  ColumnCells() : a_(kRows), b_(kRows) {
    for (int32_t i = 0; i < kRows; ++i) {
      a_[i] = i * 0.5;
      b_[i] = i % 7;
    }
  }
  // Columns other than A and B, and rows past the arrays, read as empty rather than as zero. The
  // sheet number is ignored.
  void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
    if (row < kRows && col == 0)
      out->setNumber(a_[row]);
    else if (row < kRows && col == 1)
      out->setNumber(b_[row]);
    else
      out->setEmpty();
  }
  // Both results are zero-based indexes of the last used row and column, not counts: 99999 and 1.
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
    *lastRow = kRows - 1;
    *lastCol = 1;
  }
  // Public so that the plain loops can read the same doubles without going through readCell.
  std::vector<double> a_, b_;
};

// The formula column of every case table, unescaped, or nothing.
std::vector<std::string> corpusTexts() {
  std::vector<std::string> out;
  const char* dir = std::getenv("KR_FORMULA_CASES_DIR");
  if (dir == nullptr) return out;
  DIR* d = opendir(dir);
  // An unset variable and a folder that can't be opened both give an empty list, which
  // formulaTexts takes as the signal to make its own texts.
  if (d == nullptr) return out;
  std::vector<std::string> files;
  while (dirent* e = readdir(d)) {
    // Copied because a later readdir may overwrite the entry.
    const std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tsv") == 0)
      files.push_back(std::string(dir) + "/" + n);
  }
  closedir(d);
  // readdir promises no order; sorting keeps the sequence of texts the same from run to run.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    std::ifstream in(f);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      size_t start = 0;
      // Steps past six tabs, leaving start at the seventh field. A line with fewer tabs ends with
      // npos and is skipped.
      for (int field = 0; field < 6 && start != std::string::npos; ++field) {
        start = line.find('\t', start);
        if (start != std::string::npos) ++start;
      }
      if (start == std::string::npos) continue;
      const size_t end = line.find('\t', start);
      std::string text =
          line.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (text.empty()) continue;
      std::string plain;
      // Undoes the table's escapes: backslash and t become a tab, while a backslash before a
      // character other than t, n or r yields that character, so a doubled one becomes single. A
      // lone backslash at the end of the text is kept.
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          const char c = text[++i];
          plain.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
        } else {
          plain.push_back(text[i]);
        }
      }
      out.push_back(std::move(plain));
    }
  }
  return out;
}

std::vector<std::string> formulaTexts() {
  const std::vector<std::string> corpus = corpusTexts();
  if (!corpus.empty()) {
    std::vector<std::string> out;
    out.reserve(kRows);
    // Cycles through the corpus until there are kRows texts; a corpus larger than that is cut to
    // its first kRows.
    for (int32_t i = 0; i < kRows; ++i)
      out.push_back(corpus[static_cast<size_t>(i) % corpus.size()]);
    return out;
  }
  const char* const shapes[] = {"SUM(A1:A{n})",
                                "A{n}*2+B{n}",
                                "IF(A{n}>B{n},\"yes\",\"no\")",
                                "ROUND(A{n}/3,2)&\" units\"",
                                "(A{n}+B{n})^2-MOD(A{n},7)",
                                "AND(A{n}>0,B{n}<5)"};
  std::vector<std::string> out;
  out.reserve(kRows);
  for (int32_t i = 0; i < kRows; ++i) {
    // For i = 7 the shape is the second and n is 8, giving A8*2+B8. Row numbers run from 1 to
    // 1000, which also bounds the SUM ranges.
    std::string s = shapes[i % 6];
    std::string n = std::to_string(i % 1000 + 1);
    for (size_t p = s.find("{n}"); p != std::string::npos; p = s.find("{n}")) s.replace(p, 3, n);
    out.push_back(std::move(s));
  }
  return out;
}

void BM_ParseFormulaTexts(benchmark::State& state) {
  // Built ahead of the loop, so neither file reading nor text building is timed.
  const std::vector<std::string> texts = formulaTexts();
  xlsFormulaParser parser;
  xlsFormula f;
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(parser.parse(t, 0, 0, &f));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
  // Tells which source fed the run, since the speeds of corpus texts and made texts are not
  // comparable.
  state.counters["corpus"] = corpusTexts().empty() ? 0 : 1;
}
BENCHMARK(BM_ParseFormulaTexts)->Unit(benchmark::kMillisecond);

// 100,000 cells of a filled-down formula compiled through the manager: one
// shared formula is kept; the bytes counted are the formulas' tokens.
void BM_ManagerFillDown(benchmark::State& state) {
  size_t held = 0, bytes = 0;
  for (auto _ : state) {
    // A new manager in each iteration makes every pass start with no formulas held; its setup and
    // teardown are part of the time, as is building the texts.
    xlsFormulaManager manager;
    int16_t error = 0;
    for (int32_t row = 0; row < kRows; ++row) {
      const std::string text = "A" + std::to_string(row + 1) + "*2+B" + std::to_string(row + 1);
      benchmark::DoNotOptimize(manager.compileFormula(nullptr, 0, row, 2, text, &error));
    }
    held = manager.getFormulaCount();
    // Computed, not measured: five tokens stand for the two references, the constant 2 and the two
    // operators.
    bytes = held * (sizeof(xlsFormula) + 5 * sizeof(xlsToken));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["formulas"] = static_cast<double>(held);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ManagerFillDown)->Unit(benchmark::kMillisecond);

void BM_SumLongColumn(benchmark::State& state) {
  ColumnCells cells;
  xlsFormulaParser parser;
  xlsFormula f;
  // Parsed once, for cell D1, which lies outside the summed column, so the timed loop covers
  // evaluation alone.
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

// The floor for BM_SumLongColumn: the same values added with no parser, calculator or cell source
// between.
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

// Evaluates "A1*2+B1" down the column, as parsed or through the optimizing
// manager's typed tokens (B1 and + fused).
void RowFormulaCells(benchmark::State& state, bool optimized) {
  ColumnCells cells;
  xlsFormulaParser parser;
  xlsFormula f;
  parser.parse("A1*2+B1", 0, 2, &f);
  // Rewrites the formula in place before timing starts, so the two variants differ only in the
  // tokens evaluated.
  if (optimized) xlsOptimizedFormulaManager::optimize(&f);
  xlsCalculator calc(&cells);
  xlsOperand r;
  for (auto _ : state) {
    double total = 0;
    for (int32_t row = 0; row < kRows; ++row) {
      // The formula was parsed at row 0, and its relative references shift with the row passed
      // here: row 3 reads A4 and B4, giving 1.5 * 2 + 3 = 6.
      calc.evaluate(f, row, 2, &r);
      total += r.number;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RowFormulaCells(benchmark::State& state) { RowFormulaCells(state, false); }
BENCHMARK(BM_RowFormulaCells)->Unit(benchmark::kMillisecond);

void BM_RowFormulaCellsOptimized(benchmark::State& state) { RowFormulaCells(state, true); }
BENCHMARK(BM_RowFormulaCellsOptimized)->Unit(benchmark::kMillisecond);

void BM_RowFormulaPlainLoop(benchmark::State& state) {
  ColumnCells cells;
  for (auto _ : state) {
    double total = 0;
    // Same arithmetic as RowFormulaCells, straight from the arrays, so the gap between the two is
    // the cost of evaluating through the calculator.
    for (int32_t row = 0; row < kRows; ++row) total += cells.a_[row] * 2 + cells.b_[row];
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowFormulaPlainLoop)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
