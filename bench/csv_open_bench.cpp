// A comma-separated file read into a one-sheet workbook by the frame, at
// 50,000 and 500,000 rows (10 and 100 MB: four fields a row, one of them
// quoted with a comma and doubled quotes inside, one a number), against
// reading the same file's bytes through the engine's file handle in blocks
// of 64 KB (the floor: no parsing, no cells). The figures: MB/s of each
// (best of the runs) and their ratio, the memory the workbook holds over
// the file's size (resident growth of the first open), and the number
// cells (the number field of every row). Writing the file is not timed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "KrBenchClock.h"
#include "KrBenchEngine.h"
#include "common/context/KrFile.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"

namespace {

using Clock = std::chrono::steady_clock;

// The file of `rows` rows in the temporary folder.
std::string CsvFile(int32_t rows) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/bench-csv-open-" +
                           std::to_string(getpid()) + "-" + std::to_string(rows) + ".csv";
  std::ofstream out(path, std::ios::binary);
  std::string line;
  for (int32_t r = 0; r < rows; ++r) {
    line = "item " + std::to_string(r) + " of the list of goods in stock,";
    line += "\"Warehouse " + std::to_string(r % 97) + ", aisle " + std::to_string(r % 13) +
            " \"\"north\"\"\",";
    line += std::to_string(r * 37 % 100000) + "." + std::to_string(r % 100) + ",";
    line += "a note on the goods that runs for a while " + std::to_string(r % 1000) + "\r\n";
    // Pad each row to 200 bytes.
    if (line.size() < 200) line.insert(line.size() - 2, std::string(200 - line.size(), '.'));
    out << line;
  }
  return path;
}

double FileMegabytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<double>(in.tellg()) / (1024.0 * 1024.0);
}

// range(0): rows.
void BM_CsvOpenAgainstFileRead(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  const std::string path = CsvFile(rows);
  const double megabytes = FileMegabytes(path);
  KrBenchEngine::get(int64_t{1800} << 20);
  double readSeconds = 1e30, openSeconds = 1e30, heldMegabytes = -1;
  int64_t checksum = 0, numbers = 0;
  std::vector<uint8_t> block(64 * 1024);
  for (auto _ : state) {
    auto at = Clock::now();
    if (KrFile* file = KrFileOpen(path.c_str(), "rb", 0, 0, 0)) {
      for (int32_t got; (got = KrFileRead(file, block.data(), static_cast<int32_t>(block.size()))) > 0;)
        checksum += block[static_cast<size_t>(got) - 1];
      KrFileClose(file);
    }
    readSeconds = std::min(readSeconds, std::chrono::duration<double>(Clock::now() - at).count());

    const long before = KrRssNowKiB();
    at = Clock::now();
    {
      xlsFrame frame;
      frame.createListeners();
      int32_t status = 0;
      if (frame.readCsvFile(path.c_str(), &status) != 1 || frame.getBook() == nullptr) {
        state.SkipWithError("the file did not open");
        break;
      }
      openSeconds = std::min(openSeconds, std::chrono::duration<double>(Clock::now() - at).count());
      if (heldMegabytes < 0) heldMegabytes = static_cast<double>(KrRssNowKiB() - before) / 1024.0;
      xlsSheet* sheet = frame.getBook()->getSheet(0);
      checksum += sheet->getCount();
      numbers = 0;
      for (int32_t r = 0; r < sheet->getCount(); ++r) {
        const xlsCellRecord* cell = sheet->getCell(r, 2);
        if (cell != nullptr && cell->isNumber()) ++numbers;
      }
    }
  }
  std::remove(path.c_str());
  benchmark::DoNotOptimize(checksum);
  state.counters["file_MB"] = megabytes;
  state.counters["read_MB_per_s"] = megabytes / readSeconds;
  state.counters["csv_open_MB_per_s"] = megabytes / openSeconds;
  state.counters["read_over_open"] = openSeconds / readSeconds;
  state.counters["held_over_file"] = heldMegabytes / megabytes;
  state.counters["number_cells"] = static_cast<double>(numbers);
}
BENCHMARK(BM_CsvOpenAgainstFileRead)->Arg(50000)->Iterations(5)->ArgNames({"rows"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvOpenAgainstFileRead)->Arg(500000)->Iterations(3)->ArgNames({"rows"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
