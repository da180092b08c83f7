// Recalculation figures: a full recalculation of a generated workbook of
// 200,000 formula cells (chains 1,000 long down 198 columns, 1,000 wide SUMs
// over a chain column, one circular block iterated), in cells per second,
// with the share of the time the dependency order takes; one edit with ten
// dependents at 4,000 and 40,000 formulas; the running-sum workbook's full
// recalculation at 2,000 and 20,000 rows; and the heap a workbook kept
// open holds after 1,000 edits each followed by a recalculation, against
// after the first.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "KrBenchEngine.h"
#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsRecalcWalker.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {
constexpr int32_t kChainLength = 1000;
constexpr int32_t kChainColumns = 198;
constexpr int32_t kSums = 1000;

std::string columnName(int32_t col) {
  std::string s;
  for (++col; col > 0; col = (col - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (col - 1) % 26));
  return s;
}

void putFormula(xlsFormulaManager* m, xlsBook* book, int32_t row, int32_t col,
                const std::string& text) {
  xlsSheet* sheet = book->getSheet(0);
  sheet->ensureCells(row, col, row, col, xlsCellRecord::kDefaultFormat);
  xlsCellRecord* old = sheet->getCell(row, col);
  xlsFormulaCell* cell = static_cast<xlsFormulaCell*>(m->createFormulaCell(sheet, row, col));
  int16_t error = 0;
  cell->swapFormula(m->compileFormula(book, 0, row, col, text, &error));
  sheet->setCellAt(row, col, cell);
  old->release();
}

// Each chain column starts at a number in row 1 and reads the cell above;
// the SUM column reads a whole chain column; two cells read each other.
xlsBook* makeBook() {
  xlsBook* book = new xlsBook(nullptr, false, false);
  book->reset(true);
  book->getSheet(0)->setName(KrString("Sheet1"));
  book->iterationEnabled = 1;
  book->iterationCount = 100;
  auto* m = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  for (int32_t c = 0; c < kChainColumns; ++c) {
    book->getSheet(0)->getOrCreateCell(0, c)->setNumber(c);
    const std::string name = columnName(c);
    for (int32_t r = 1; r <= kChainLength; ++r)
      putFormula(m, book, r, c, name + std::to_string(r) + "+1");
  }
  const std::string sum = "SUM(A2:A" + std::to_string(kChainLength + 1) + ")+";
  for (int32_t r = 0; r < kSums; ++r)
    putFormula(m, book, r + 1, kChainColumns, sum + std::to_string(r));
  putFormula(m, book, kChainLength + 2, 0, "A" + std::to_string(kChainLength + 4) + "/2+1");
  putFormula(m, book, kChainLength + 3, 0, "A" + std::to_string(kChainLength + 3));
  return book;
}

// The book's dependency order alone, then a full recalculation, each timed
// and added to its sum.
void orderAndRecalculate(xlsBook* book, xlsFormulaManager* m, double* orderSeconds,
                         double* totalSeconds) {
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<xlsRecalcEntry> chain;
  xlsRecalcWalker walker;
  benchmark::DoNotOptimize(walker.order(book, &chain));
  const auto t1 = std::chrono::steady_clock::now();
  m->workbookChanged(book);
  m->recalculate(book);
  const auto t2 = std::chrono::steady_clock::now();
  *orderSeconds += std::chrono::duration<double>(t1 - t0).count();
  *totalSeconds += std::chrono::duration<double>(t2 - t1).count();
}

void BM_FullRecalculation(benchmark::State& state) {
  KrBenchEngine::get(int64_t{512} << 20);
  xlsBook* book = makeBook();
  auto* m = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  int64_t cells = 0;
  double orderSeconds = 0, totalSeconds = 0;
  for (auto _ : state) {
    orderAndRecalculate(book, m, &orderSeconds, &totalSeconds);
    cells += m->getLastEvaluatedCount();
  }
  state.SetItemsProcessed(cells);
  state.counters["cells"] = static_cast<double>(m->getLastEvaluatedCount());
  state.counters["passes"] = m->getLastPassCount();
  state.counters["circular"] = m->wasCircular() ? 1 : 0;
  state.counters["order_share"] = totalSeconds > 0 ? orderSeconds / totalSeconds : 0;
  delete book;
}
BENCHMARK(BM_FullRecalculation)->Unit(benchmark::kMillisecond)->Iterations(3);

// A workbook of `formulas` formula cells in rows of four (a product, a sum
// of two, a SUM over the row's three cells before it and an IF on it),
// and one number in Z1 that ten formulas read.
xlsBook* makeEditBook(int32_t formulas) {
  xlsBook* book = new xlsBook(nullptr, false, false);
  book->reset(true);
  book->getSheet(0)->setName(KrString("Sheet1"));
  auto* m = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  xlsSheet* sheet = book->getSheet(0);
  const int32_t rows = (formulas - 10) / 4;
  for (int32_t r = 0; r < rows; ++r) {
    const std::string n = std::to_string(r + 1);
    sheet->getOrCreateCell(r, 0)->setNumber(r % 97);
    putFormula(m, book, r, 1, "A" + n + "*2");
    putFormula(m, book, r, 2, "A" + n + "+B" + n);
    putFormula(m, book, r, 3, "SUM(A" + n + ":C" + n + ")");
    putFormula(m, book, r, 4, "IF(D" + n + ">100,D" + n + ",0)");
  }
  sheet->getOrCreateCell(0, 25)->setNumber(1);
  for (int32_t k = 1; k <= 10; ++k) putFormula(m, book, k, 25, "$Z$1*" + std::to_string(k));
  m->workbookChanged(book);
  m->recalculate(book);
  return book;
}

// One edit of Z1 (the sheet's own cell operation, then the recalculation
// the model asks for) in workbooks of 4,000 and 40,000 formulas, side by
// side: the time an edit takes in each and their ratio (goal: within 5 ms
// and at most 1.5).
void BM_EditWithTenDependents(benchmark::State& state) {
  KrBenchEngine::get(int64_t{512} << 20);
  xlsBook* small = makeEditBook(4000);
  xlsBook* large = makeEditBook(40000);
  auto* m = static_cast<xlsFormulaManager*>(large->getFormulaContext());
  double seconds[2] = {0, 0};
  int64_t edits = 0;
  int32_t computed = 0;
  for (auto _ : state) {
    xlsBook* books[2] = {small, large};
    for (int32_t i = 0; i < 2; ++i) {
      xlsFormulaManager* bm = static_cast<xlsFormulaManager*>(books[i]->getFormulaContext());
      const auto t0 = std::chrono::steady_clock::now();
      books[i]->getSheet(0)->getOrCreateCell(0, 25)->setNumber(static_cast<double>(edits % 50));
      bm->recalculate(books[i]);
      seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      computed = bm->getLastEvaluatedCount();
    }
    ++edits;
  }
  state.counters["edit_ms_4000"] = seconds[0] / static_cast<double>(edits) * 1e3;
  state.counters["edit_ms_40000"] = seconds[1] / static_cast<double>(edits) * 1e3;
  state.counters["ratio"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
  state.counters["computed"] = computed;
  (void)m;
  delete small;
  delete large;
}
BENCHMARK(BM_EditWithTenDependents)->Unit(benchmark::kMicrosecond)->Iterations(200);

// A full recalculation of the running-sum workbook (a number column, a
// SUM over the growing range above each row, an IF on it and a sum: three
// formulas a row) at 2,000 and 20,000 rows: the best of three runs in
// milliseconds, with the share of the order (the dependency order alone,
// timed before it); the SUMs share running totals, so the evaluation grows
// with the rows. The growth between the sizes is printed at the end (goal:
// at most 12).
std::map<int32_t, double>& runningSumBest() {
  static std::map<int32_t, double> best;
  return best;
}

void BM_RunningSumRecalculation(benchmark::State& state) {
  KrBenchEngine::get(int64_t{512} << 20);
  const int32_t rows = static_cast<int32_t>(state.range(0));
  xlsBook* book = new xlsBook(nullptr, false, false);
  book->reset(true);
  book->getSheet(0)->setName(KrString("Sheet1"));
  auto* m = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  for (int32_t r = 0; r < rows; ++r) {
    const std::string n = std::to_string(r + 1);
    book->getSheet(0)->getOrCreateCell(r, 0)->setNumber((r * 37) % 100);
    book->getSheet(0)->getOrCreateCell(r, 1)->setNumber((r * 11) % 50);
    putFormula(m, book, r, 2, "SUM(A$1:A" + n + ")");
    putFormula(m, book, r, 3, "IF(C" + n + ">B" + n + "*10,C" + n + "-B" + n + ",B" + n + ")");
    putFormula(m, book, r, 4, "D" + n + "+A" + n);
  }
  double best = 1e30, bestOrder = 0;
  for (auto _ : state) {
    double order = 0, recalc = 0;
    orderAndRecalculate(book, m, &order, &recalc);
    if (recalc < best) {
      best = recalc;
      bestOrder = order;
    }
  }
  runningSumBest()[rows] = best;
  state.counters["order_ms"] = bestOrder * 1e3;
  state.counters["recalc_ms"] = best * 1e3;
  state.counters["cells"] = m->getLastEvaluatedCount();
  state.counters["formulas"] = static_cast<double>(m->getFormulaCount());
  delete book;
}
BENCHMARK(BM_RunningSumRecalculation)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Bytes the process holds on its heaps now: the C heap's and the engine's.
double heapBytes() {
  const struct mallinfo2 info = mallinfo2();
  const KrEngineContext* context = KrGetContext();
  const double engine =
      context != nullptr && context->m_pHeap != nullptr ? context->m_pHeap->inUse : 0.0;
  return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd) + engine;
}

// A workbook of 20,000 formula cells (chains down 20 columns) kept open;
// each round rewrites one cell with a formula into another workbook (a new
// link and span each time) and recalculates as the model does after an
// edit. Peak heap over 1,000 rounds against the heap after the first.
void BM_EditRecalculateHeap(benchmark::State& state) {
  KrBenchEngine::get(int64_t{512} << 20);
  for (auto _ : state) {
    xlsBook* book = new xlsBook(nullptr, false, false);
    book->reset(true);
    book->getSheet(0)->setName(KrString("Sheet1"));
    auto* m = static_cast<xlsFormulaManager*>(book->getFormulaContext());
    for (int32_t c = 0; c < 20; ++c) {
      book->getSheet(0)->getOrCreateCell(0, c)->setNumber(c);
      const std::string name = columnName(c);
      for (int32_t r = 1; r <= 1000; ++r) putFormula(m, book, r, c, name + std::to_string(r) + "+1");
    }
    double first = 0, peak = 0;
    for (int32_t round = 1; round <= 1000; ++round) {
      const std::string text =
          "[Book" + std::to_string(round) + ".xlsx]Data!A1+A" + std::to_string(round % 900 + 2);
      putFormula(m, book, 1001 + round % 10, 25, text);
      m->cellChanged(book, 0, 1001 + round % 10, 25);
      m->recalculate(book);
      const double now = heapBytes();
      if (round == 1) first = now;
      peak = std::max(peak, now);
    }
    state.counters["heap_first_MiB"] = first / (1 << 20);
    state.counters["heap_peak_MiB"] = peak / (1 << 20);
    state.counters["peak_ratio"] = first > 0 ? peak / first : 0;
    state.counters["links"] = m->getLinkCount();
    // Formulas the manager still holds: those of replaced cells stay until
    // recalcAll, and they are most of what the heap gains.
    state.counters["formulas"] = static_cast<double>(m->getFormulaCount());
    delete book;
  }
}
BENCHMARK(BM_EditRecalculateHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

// BIFF8 token streams of formulas of the kinds workbooks hold, encoded at
// 10,000 cells (relative references differ from cell to cell).
std::vector<std::vector<uint8_t>> encodedStreams(xlsBook* book, xlsFormulaManager* m) {
  static const char* const kTexts[] = {"A1+B1*2",
                                       "SUM(A1:C10)",
                                       "IF(A1>0,B1/A1,\"none\")",
                                       "ROUND(AVERAGE(A1:A20),2)",
                                       "Sheet1!$A$1*1.5+C3",
                                       "CHOOSE(2,A1,B1,C1)",
                                       "MAX(A1:A5)-MIN(B1:B5)",
                                       "{1,2;3,4}",
                                       "AND(A1>1,B1<2,NOT(C1))",
                                       "A1&\" \"&B1"};
  xlsBiffFormula codec(m, book, 2);
  codec.addSupBook(true, 0, std::string(), {});
  std::vector<std::vector<uint8_t>> out;
  for (int32_t i = 0; i < 10000; ++i) {
    int16_t error = 0;
    const int32_t row = 20 + i / 10, col = 4 + i % 10;
    const xlsFormula* f = m->compileFormula(book, 0, row, col, kTexts[i % 10], &error);
    if (f == nullptr || codec.encode(f, row, col, xlsFormulaStream::kFlagAbsolute, 0) != 0)
      continue;
    std::vector<uint8_t> bytes(codec.getBytes()->begin(),
                               codec.getBytes()->begin() + codec.getTotalSize());
    bytes.push_back(static_cast<uint8_t>(codec.getTokenSize()));  // the token size, last
    out.push_back(std::move(bytes));
  }
  return out;
}

xlsBook* makeEmptyBook(xlsFormulaManager** manager) {
  KrBenchEngine::get(int64_t{512} << 20);
  xlsBook* book = new xlsBook(nullptr, false, false);
  book->reset(true);
  book->getSheet(0)->setName(KrString("Sheet1"));
  *manager = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  return book;
}

void BM_BiffDecode(benchmark::State& state) {
  xlsFormulaManager* m = nullptr;
  xlsBook* book = makeEmptyBook(&m);
  const std::vector<std::vector<uint8_t>> streams = encodedStreams(book, m);
  xlsBiffFormula codec(m, book, 2);
  codec.addSupBook(true, 0, std::string(), {});
  codec.addExternSheet(0, 0, 0, 0);
  int64_t formulas = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < streams.size(); ++i) {
      const std::vector<uint8_t>& b = streams[i];
      benchmark::DoNotOptimize(codec.decode(b, 0, b.back(), 20 + static_cast<int32_t>(i) / 10,
                                            4 + static_cast<int32_t>(i) % 10, 2));
    }
    formulas += static_cast<int64_t>(streams.size());
  }
  state.SetItemsProcessed(formulas);
  delete book;
}
BENCHMARK(BM_BiffDecode)->Unit(benchmark::kMillisecond);

// The same buffers walked byte by byte: the floor a decoder is measured against.
void BM_BiffByteWalk(benchmark::State& state) {
  xlsFormulaManager* m = nullptr;
  xlsBook* book = makeEmptyBook(&m);
  const std::vector<std::vector<uint8_t>> streams = encodedStreams(book, m);
  int64_t formulas = 0;
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const std::vector<uint8_t>& b : streams) {
      for (uint8_t v : b) sum = sum * 31 + v;
    }
    benchmark::DoNotOptimize(sum);
    formulas += static_cast<int64_t>(streams.size());
  }
  state.SetItemsProcessed(formulas);
  delete book;
}
BENCHMARK(BM_BiffByteWalk)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  const auto& best = runningSumBest();
  if (best.count(2000) != 0 && best.count(20000) != 0 && best.at(2000) > 0) {
    std::printf("running-sum recalculation, 20,000 / 2,000 rows: %.2f (goal: at most 12)\n",
                best.at(20000) / best.at(2000));
  }
  benchmark::Shutdown();
  return 0;
}
