// Picture operations against plain memory traffic over the same bytes: the
// area-average downscale of a 4,000 x 3,000 RGB565 picture to 1,080 pixels
// wide (810 high) on one thread and split over the worker thread, beside a
// memcpy of the source's 24 MB in the same run. Figures in source megapixels
// per second (items) and source bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/WorkerThread.h"
#include "image/KrDib.h"
#include "image/KrDibScale.h"
#include "image/KrDibSplit.h"

namespace {

constexpr int kSrcWidth = 4000;
constexpr int kSrcHeight = 3000;
constexpr int kDstWidth = 1080;
constexpr int kDstHeight = kSrcHeight * kDstWidth / kSrcWidth;
constexpr size_t kSourceBytes = size_t{kSrcWidth} * kSrcHeight * 2;

struct Scene {
  Scene() {
    KrBenchHeapUp(context, int64_t{256} << 20);
    source = std::make_unique<KrDib>();
    source->create(kSrcWidth, kSrcHeight, 16);
    auto* px = reinterpret_cast<uint16_t*>(source->bits());
    for (size_t i = 0; i < size_t{kSrcWidth} * kSrcHeight; ++i) {
      px[i] = static_cast<uint16_t>((i * 2654435761u) >> 13);
    }
    scratch.resize(kSourceBytes);
  }
  ~Scene() {
    KrDestroyWorker();
    source.reset();
    KrBenchHeapDown();
  }
  KrEngineContext context;
  std::unique_ptr<KrDib> source;
  std::vector<uint8_t> scratch;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Report(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSrcWidth * kSrcHeight);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSourceBytes);
}

void BM_SourceMemcpy(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    std::memcpy(s.scratch.data(), s.source->bits(), kSourceBytes);
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_SourceMemcpy)->Unit(benchmark::kMillisecond);

void Downscale(benchmark::State& state, KrDibSplitPolicy policy) {
  Scene& s = TheScene();
  KrDibSetSplitPolicy(policy);
  for (auto _ : state) {
    KrBitmapInfoHeader* out = DibScale(s.source->dib(), kDstWidth, kDstHeight);
    if (out == nullptr) {
      state.SkipWithError("scaling failed");
      break;
    }
    benchmark::DoNotOptimize(out);
    KrFree(out);
  }
  KrDibSetSplitPolicy(KrDibSplitPolicy::kByThreadUse);
  Report(state);
}

void BM_AreaDownscaleOneThread(benchmark::State& state) { Downscale(state, KrDibSplitPolicy::kNever); }
BENCHMARK(BM_AreaDownscaleOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AreaDownscaleTwoThreads(benchmark::State& state) {
  Downscale(state, KrDibSplitPolicy::kAlways);
}
BENCHMARK(BM_AreaDownscaleTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
