// The RTF tokenizer's rate over a generated 10 MB document of formatted
// paragraphs, against the same run's floor: a plain scan of the bytes for
// '\', '{' and '}'. Both report bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/KrBenchEngine.h"
#include "bench/rtf_open_docs.h"
#include "rtf/RtfReader.h"

namespace {

const std::string& document() {
  static const std::string rtf = RtfBenchFormattedDocument(10 * 1000000);
  return rtf;
}

void BM_RtfTokenizer(benchmark::State& state) {
  KrBenchEngine::get(int64_t{512} << 20);
  const std::string& rtf = document();
  int64_t tokens = 0;
  for (auto _ : state) {
    RtfReader reader;
    if (!reader.loadData(reinterpret_cast<const uint8_t*>(rtf.data()), static_cast<int32_t>(rtf.size()))) {
      state.SkipWithError("load failed");
      return;
    }
    while (reader.nextToken() != 0) ++tokens;
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_RtfTokenizer)->Unit(benchmark::kMillisecond);

void BM_RtfScanFloor(benchmark::State& state) {
  const std::string& rtf = document();
  int64_t marks = 0;
  for (auto _ : state) {
    for (const char c : rtf) marks += c == '\\' || c == '{' || c == '}';
    benchmark::DoNotOptimize(marks);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_RtfScanFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
