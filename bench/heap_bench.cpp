// Throughput of the engine heap's main pool: steady-state malloc/free of
// small blocks, a mixed workload with reallocs, large blocks, and mixed
// allocate/free at live heaps of 1, 32 and 200 MiB. The last prints how the
// cost per operation at 200 MiB compares with 1 MiB, measured in this run:
// the arena search must not slow down as the heap fills.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"

namespace {


// Keeps the compiler from dropping an allocation. Through a const value:
// DoNotOptimize on a modifiable lvalue ("+m,r") is miscompiled by GCC 12 in
// these loops, which then lose live pointers and leak the heap full.
void Keep(void* const p) { benchmark::DoNotOptimize(p); }

uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

void BM_MallocFreeSmall(benchmark::State& state) {
  KrBenchHeap heap;
  const int32_t size = static_cast<int32_t>(state.range(0));
  std::vector<void*> live(1024, nullptr);
  uint32_t seed = 1;
  for (auto _ : state) {
    void*& slot = live[Next(seed) % live.size()];
    KrFree(slot);
    slot = KrMalloc(size);
    Keep(slot);
  }
  for (void* p : live) KrFree(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocFreeSmall)->Arg(16)->Arg(64)->Arg(512);

void BM_MixedWithRealloc(benchmark::State& state) {
  KrBenchHeap heap;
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
    Keep(slot);
  }
  for (void* p : live) KrFree(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MixedWithRealloc);

void BM_LargeBlocks(benchmark::State& state) {
  KrBenchHeap heap;
  std::vector<void*> live(64, nullptr);
  uint32_t seed = 3;
  for (auto _ : state) {
    void*& slot = live[Next(seed) % live.size()];
    KrFree(slot);
    slot = KrMalloc(10240 + static_cast<int32_t>(Next(seed) % 65536));
    Keep(slot);
  }
  for (void* p : live) KrFree(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LargeBlocks);

// Nanoseconds per operation of BM_MixedAtLiveHeap, by live MiB.
std::map<int64_t, double>& LiveHeapFigures() {
  static std::map<int64_t, double> figures;
  return figures;
}

// A live heap of `MiB` mebibytes of blocks from 8 bytes to 4 KiB (a few past
// the large threshold) that stays allocated, then mixed allocate/free over a
// working set of 4,096 blocks of the same sizes on top of it. The working
// set is the same at every size, so the figures show how the search for a
// free block grows with the heap (thousands of arenas at 200 MiB), not how
// main memory answers random reads.
void BM_MixedAtLiveHeap(benchmark::State& state) {
  const int64_t liveBytes = state.range(0) << 20;
  KrBenchHeap heap(liveBytes * 2 + (int64_t{64} << 20));
  uint32_t seed = 11;
  auto size = [&seed]() -> int32_t {
    uint32_t k = Next(seed) % 100;
    if (k < 70) return 8 + static_cast<int32_t>(Next(seed) % 248);
    if (k < 99) return 256 + static_cast<int32_t>(Next(seed) % 3840);
    return 10240 + static_cast<int32_t>(Next(seed) % 20000);
  };
  std::vector<void*> background;
  std::vector<void*> live;
  int64_t filled = 0;
  for (uint32_t i = 0; filled < liveBytes; ++i) {
    const int32_t n = size();
    // Every eighth block is freed again, leaving holes all over the heap.
    (i % 8 == 7 ? live : background).push_back(KrMalloc(n));
    filled += n;
  }
  for (void* p : live) KrFree(p);
  live.assign(4096, nullptr);
  for (void*& p : live) p = KrMalloc(size());
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    void*& slot = live[Next(seed) % live.size()];
    KrFree(slot);
    slot = KrMalloc(size());
    Keep(slot);
  }
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
  for (void* p : live) KrFree(p);
  for (void* p : background) KrFree(p);
  // Each iteration is one free and one allocation.
  state.SetItemsProcessed(state.iterations() * 2);
  if (state.iterations() > 0) LiveHeapFigures()[state.range(0)] = ns / (2.0 * state.iterations());
}
BENCHMARK(BM_MixedAtLiveHeap)->Arg(1)->Arg(32)->Arg(200);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& figures = LiveHeapFigures();
  if (figures.count(1) && figures.count(200)) {
    for (const auto& [mib, ns] : figures) {
      std::printf("mixed allocate/free at %3lld MiB live: %.1f ns per operation\n",
                  static_cast<long long>(mib), ns);
    }
    std::printf("ratio 200 MiB / 1 MiB: %.2f\n", figures.at(200) / figures.at(1));
  }
  return 0;
}
