// Reading the streams of encrypted Word 97 documents of the corpus: the
// RC4 CryptoAPI file against its plain copy (the same streams unencrypted,
// the floor of this run), and the RC4 file. Each iteration reads and parses
// the streams from the compound file in memory; the rate is of the
// compound file's bytes.
//
//   bench_doc_decrypt_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <string>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrStorage.h"
#include "tests/KrCorpusFiles.h"
#include "word/DocImporter.h"
#include "bench/KrBenchEngine.h"

namespace {

// An engine context and heap (256 MiB budget) for the whole run.
KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{1} << 28); }

void ReadStreams(benchmark::State& state, const char* file, const char* password) {
  Engine();
  const std::string bytes = KrReadFile(KrCorpusDir() + "/" + file);
  if (bytes.empty()) {
    state.SkipWithError("no corpus file");
    return;
  }
  KrDecryptContext* context = KrGetDecryptContext(0);
  context->dropPassword();
  if (password != nullptr) context->setPassword(password);
  for (auto _ : state) {
    KrStorage storage;
    storage.attach(reinterpret_cast<const uint8_t*>(bytes.data()),
                   static_cast<uint32_t>(bytes.size()));
    DocImporter importer;
    if (!importer.readStreams(&storage)) {
      state.SkipWithError("the streams did not read");
      break;
    }
    benchmark::DoNotOptimize(importer.pieceCount());
  }
  KrDestroyDecryptContext();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

void BM_PlainFloor(benchmark::State& state) {
  ReadStreams(state, "encrypted/decrypted/msoffcrypto-rc4cryptoapi_password_plain.doc", nullptr);
}
void BM_Rc4(benchmark::State& state) {
  ReadStreams(state, "encrypted/poi-password_tika_binaryrc4.doc", "tika");
}

BENCHMARK(BM_PlainFloor);
BENCHMARK(BM_Rc4);

}  // namespace

BENCHMARK_MAIN();
