// Throughput of the engine heap's main pool: steady-state malloc/free of
// small blocks, a mixed workload with reallocs, and large blocks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "common/KrEngineContext.h"
#include "common/KrHeap.h"

namespace {

class HeapFixture {
 public:
  HeapFixture() {
    KrSetContext(&m_ctx);
    int64_t budget = int64_t{256} << 20;
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    m_ctx.m_pHeap->limit = static_cast<int32_t>(budget);
  }
  ~HeapFixture() {
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrHeapDestroy();
    KrFreeLargePool();
    KrFreeSmallPool();
    KrSetContext(nullptr);
  }

 private:
  KrEngineContext m_ctx;
};

uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

void BM_MallocFreeSmall(benchmark::State& state) {
  HeapFixture heap;
  const int32_t size = static_cast<int32_t>(state.range(0));
  std::vector<void*> live(1024, nullptr);
  uint32_t seed = 1;
  for (auto _ : state) {
    void*& slot = live[Next(seed) % live.size()];
    KrFree(slot);
    slot = KrMalloc(size);
    benchmark::DoNotOptimize(slot);
  }
  for (void* p : live) KrFree(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocFreeSmall)->Arg(16)->Arg(64)->Arg(512);

void BM_MixedWithRealloc(benchmark::State& state) {
  HeapFixture heap;
  std::vector<void*> live(4096, nullptr);
  uint32_t seed = 7;
  for (auto _ : state) {
    void*& slot = live[Next(seed) % live.size()];
    int32_t size = 1 + static_cast<int32_t>(Next(seed) % 2048);
    switch (Next(seed) % 3) {
      case 0:
        KrFree(slot);
        slot = KrMalloc(size);
        break;
      case 1:
        slot = KrRealloc(slot, size);
        break;
      default:
        KrFree(slot);
        slot = nullptr;
    }
    benchmark::DoNotOptimize(slot);
  }
  for (void* p : live) KrFree(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MixedWithRealloc);

void BM_LargeBlocks(benchmark::State& state) {
  HeapFixture heap;
  std::vector<void*> live(64, nullptr);
  uint32_t seed = 3;
  for (auto _ : state) {
    void*& slot = live[Next(seed) % live.size()];
    KrFree(slot);
    slot = KrMalloc(10240 + static_cast<int32_t>(Next(seed) % 65536));
    benchmark::DoNotOptimize(slot);
  }
  for (void* p : live) KrFree(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LargeBlocks);

}  // namespace

BENCHMARK_MAIN();
