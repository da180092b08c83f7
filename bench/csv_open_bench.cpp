// A comma-separated file of 100 MB (500,000 rows of four fields, one of
// them quoted with a comma inside) read into a one-sheet workbook by the
// frame, against reading the same file's bytes through the engine's file
// handle in blocks of 64 KB (the floor: no parsing, no cells).
// The figures: MB/s of each and their ratio. Writing the file is not timed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "KrBenchEngine.h"
#include "common/KrFile.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsSheet.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kRows = 500000;

// The file in the temporary folder, written once per process.
const std::string& CsvFile() {
  static std::string path;
  if (!path.empty()) return path;
  const char* tmp = std::getenv("TMPDIR");
  path = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/bench-csv-open-" +
         std::to_string(getpid()) + ".csv";
  std::ofstream out(path, std::ios::binary);
  std::string line;
  for (int32_t r = 0; r < kRows; ++r) {
    line = "item " + std::to_string(r) + " of the list of goods in stock,";
    line += "\"Warehouse " + std::to_string(r % 97) + ", aisle " + std::to_string(r % 13) +
            " \"\"north\"\"\",";
    line += std::to_string(r * 37 % 100000) + "." + std::to_string(r % 100) + ",";
    line += "a note on the goods that runs for a while " + std::to_string(r % 1000) + "\r\n";
    // Pad each row to 200 bytes so that the file holds 100 MB.
    if (line.size() < 200) line.insert(line.size() - 2, std::string(200 - line.size(), '.'));
    out << line;
  }
  return path;
}

double FileMegabytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<double>(in.tellg()) / (1024.0 * 1024.0);
}

void BM_CsvOpenAgainstFileRead(benchmark::State& state) {
  const std::string& path = CsvFile();
  const double megabytes = FileMegabytes(path);
  KrBenchEngine::get(int64_t{1800} << 20);
  double readSeconds = 0, openSeconds = 0;
  int64_t checksum = 0;
  std::vector<uint8_t> block(64 * 1024);
  for (auto _ : state) {
    auto at = Clock::now();
    if (KrFile* file = KrFileOpen(path.c_str(), "rb", 0, 0, 0)) {
      for (int32_t got;
           (got = KrFileRead(file, block.data(), static_cast<int32_t>(block.size()))) > 0;)
        checksum += block[static_cast<size_t>(got) - 1];
      KrFileClose(file);
    }
    readSeconds += std::chrono::duration<double>(Clock::now() - at).count();

    at = Clock::now();
    {
      xlsFrame frame;
      frame.createListeners();
      int32_t status = 0;
      if (frame.readCsvFile(path.c_str(), &status) != 1 || frame.getBook() == nullptr) {
        state.SkipWithError("the file did not open");
        return;
      }
      checksum += frame.getBook()->getSheet(0)->getCount();
      openSeconds += std::chrono::duration<double>(Clock::now() - at).count();
    }
  }
  benchmark::DoNotOptimize(checksum);
  const double n = static_cast<double>(state.iterations());
  const double readRate = readSeconds > 0 ? megabytes * n / readSeconds : 0;
  const double openRate = openSeconds > 0 ? megabytes * n / openSeconds : 0;
  state.counters["file_MB"] = megabytes;
  state.counters["read_MB_per_s"] = readRate;
  state.counters["csv_open_MB_per_s"] = openRate;
  state.counters["read_over_open"] = openRate > 0 ? readRate / openRate : 0;
}
BENCHMARK(BM_CsvOpenAgainstFileRead)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(CsvFile().c_str());
  return 0;
}
