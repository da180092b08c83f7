// PDF parsing figures: opening and fetching every object of the corpus
// files, and Flate decoding against zlib's uncompress on the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/base/PdfMem.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfOutputDevice.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfFlateStream.h"
#include "pdf/stream/PdfMemStream.h"

namespace {

// The interpreter's operator tables come with every engine context.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// KR_CORPUS_DIR wins when it is set and not empty; an empty value counts as unset.
std::string CorpusDir() {
  const char* dir = std::getenv("KR_CORPUS_DIR");
  return dir != nullptr && *dir != 0 ? dir : "/work/shared/corpus";
}

// Reads into memory the files named in the first tab-separated column of the manifest, skipping
// names under hostile/. Without a manifest the result is empty and the benchmark loops over
// nothing.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::ifstream in(CorpusDir() + "/pdf/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::string name = line.substr(0, line.find('\t'));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (!name.empty() && name.rfind("hostile/", 0) != 0) {
      std::ifstream f(CorpusDir() + "/pdf/" + name, std::ios::binary);
      files.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
  }
  return files;
}

void BM_OpenAndFetchCorpus(benchmark::State& state) {
  // Declared first, so that it is destroyed after the objects made below.
  KrBenchHeap heap;
  std::vector<std::string> files = CorpusFiles();
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& data : files) {
      PdfObject none;
      PdfMemStream str(data.data(), 0, static_cast<int64_t>(data.size()), &none);
      PdfXRef xref(&str);
      // isOk() is tested first, so getSize() is not asked of a table that failed to load.
      for (int32_t num = 0; xref.isOk() && num < xref.getSize(); ++num) {
        const PdfXRefEntry* e = xref.getEntry(num);
        if (e == nullptr) continue;
        PdfObject obj;
        // Objects inside object streams have generation 0 by the PDF rules, so the entry's gen
        // field is used only for the others.
        xref.fetch(num, e->type == xrefEntryCompressed ? 0 : e->gen, &obj);
        obj.free();
      }
      bytes += static_cast<int64_t>(data.size());
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_OpenAndFetchCorpus)->Unit(benchmark::kMillisecond);

// Fills plain with at least 8 MiB of path operators and returns it zlib-compressed. The numbers
// come from a fixed seed with wrapping 32-bit arithmetic, so both Flate benchmarks decode the same
// bytes: the first step makes seed 1015568748, which gives "0 0 m 968 89 l S".
std::string FlateInput(std::string* plain) {
  plain->clear();
  uint32_t seed = 1;
  while (plain->size() < (8u << 20)) {
    seed = seed * 1664525u + 1013904223u;
    *plain +=
        "0 0 m " + std::to_string(seed >> 20) + " " + std::to_string((seed >> 8) & 1023) + " l S\n";
  }
  // n goes in as the worst-case capacity and comes back as the real length, to which z is then
  // cut.
  uLongf n = compressBound(plain->size());
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(&z[0]), &n, reinterpret_cast<const Bytef*>(plain->data()),
           plain->size());
  z.resize(n);
  return z;
}

// Decodes through the stream class in blocks of up to 64 KiB, with a new stream per iteration. The
// throughput counts plain bytes, as in BM_ZlibUncompress, so the two figures compare directly.
void BM_FlateStream(benchmark::State& state) {
  KrBenchHeap heap;
  std::string plain;
  std::string z = FlateInput(&plain);
  std::vector<char> buf(65536);
  for (auto _ : state) {
    PdfObject none;
    PdfFlateStream flate(new PdfMemStream(z.data(), 0, static_cast<int64_t>(z.size()), &none), 1, 1,
                         1, 8);
    flate.reset();
    int64_t total = 0;
    int n;
    while ((n = flate.getBlock(buf.data(), static_cast<int>(buf.size()))) > 0) total += n;
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_FlateStream)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress(benchmark::State& state) {
  std::string plain;
  std::string z = FlateInput(&plain);
  std::vector<Bytef> out(plain.size());
  for (auto _ : state) {
    // uncompress overwrites n with the length it wrote, so the capacity is set again each time.
    uLongf n = out.size();
    uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(z.data()), z.size());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

// A device that takes every call and draws nothing.
struct NullDevice : PdfOutputDevice {
  bool isTopDown() override { return true; }
  bool drawsCharsSeparately() override { return false; }
  bool reservedQueryB() override { return false; }
};

// A map-like page of 100,008 operators: small filled and stroked shapes,
// each in its own state with its own colour and placement.
std::string MapPage(int64_t* operators) {
  std::string s;
  int64_t ops = 0;
  char buf[200];
  for (int i = 0; ops < 100000; ++i) {
    // Shapes go left to right in steps of one and up a row after 600: i = 1234 lands at x = 34, y
    // = 2.
    int x = i % 600, y = (i / 600) % 780;
    std::snprintf(
        buf, sizeof(buf),
        "q 1 0 0 1 %d %d cm 0.%d 0.5 0.8 rg 0 0 m 3.5 1 l 2 4.25 l h f 0.5 w 0 0 m 4 4 l S Q\n", x,
        y, i % 10);
    s += buf;
    ops += 14;
  }
  *operators = ops;
  return s;
}

void BM_ContentOperatorsIntoNullDevice(benchmark::State& state) {
  KrBenchHeap heap;
  int64_t perPage = 0;
  std::string page = MapPage(&perPage);
  const float box[4] = {0, 0, 612, 792};
  NullDevice dev;
  int64_t ops = 0;
  for (auto _ : state) {
    PdfObject none;
    PdfObject obj;
    obj.initStream(new PdfMemStream(page.data(), 0, static_cast<int64_t>(page.size()), &none));
    PdfGfx* gfx = new PdfGfx();
    gfx->initPage(nullptr, &dev, 1, nullptr, nullptr, 72, 72, box, nullptr, 0, nullptr, nullptr,
                  nullptr);
    gfx->runContent(&obj, true);
    // The interpreter goes first, then the content object it was reading.
    delete gfx;
    obj.free();
    ops += perPage;
  }
  state.counters["operators/s"] =
      benchmark::Counter(static_cast<double>(ops), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContentOperatorsIntoNullDevice)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
