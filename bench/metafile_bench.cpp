// Metafile playback: records per second of a synthetic 5 MB EMF (brush and
// pen changes, rectangles, ellipses, polylines and polygons) played into an
// 800 x 600 target, next to the same playback into a painter without a
// target (the floor: record walking, mapping and object handling only), and
// the same EMF clipped by an elliptic clip path against it unclipped (the
// ratio of their times).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrRect.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "image/metafile/MetafileRenderer.h"

namespace {

KrBenchEngine& engine() { return KrBenchEngine::get(int64_t{256} << 20); }

void put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 255));
}
void rec(std::string* s, uint32_t type, const std::vector<int32_t>& params) {
  put32(s, type);
  put32(s, static_cast<uint32_t>(8 + 4 * params.size()));
  for (int32_t p : params) put32(s, static_cast<uint32_t>(p));
}

// About 5 MB of records over a 1000 x 1000 device frame; clipped: an
// ellipse path selected as the clip first.
const std::string& sampleEmf(uint32_t* records, bool clipped = false) {
  static std::string plain, withClip;
  static uint32_t plainCount = 0, clipCount = 0;
  std::string& data = clipped ? withClip : plain;
  uint32_t& count = clipped ? clipCount : plainCount;
  if (data.empty()) {
    std::vector<int32_t> header(25, 0);
    header[0] = 0, header[1] = 0, header[2] = 1000, header[3] = 1000;  // bounds
    header[6] = 26458, header[7] = 26458;                               // frame 0.01 mm
    header[8] = 0x464D4520;
    header[12] = 4;  // handles
    header[16] = 1000, header[17] = 1000, header[18] = 265, header[19] = 265;
    rec(&data, 1, header);
    if (clipped) {
      rec(&data, 59, {});
      rec(&data, 42, {100, 100, 900, 900});
      rec(&data, 60, {});
      rec(&data, 67, {5});
      count += 4;
    }
    for (int i = 0; data.size() < (5u << 20); ++i) {
      const int32_t x = (i * 37) % 900, y = (i * 53) % 900;
      rec(&data, 39, {1, 0, static_cast<int32_t>((i * 2654435761u) & 0xFFFFFF), 0});
      rec(&data, 37, {1});
      rec(&data, 38, {2, 0, 1, 0, static_cast<int32_t>(i & 0xFF)});
      rec(&data, 37, {2});
      rec(&data, 43, {x, y, x + 40, y + 30});
      rec(&data, 42, {x + 10, y + 10, x + 60, y + 45});
      rec(&data, 4, {0, 0, 0, 0, 4, x, y, x + 50, y + 5, x + 20, y + 60, x + 70, y + 70});
      rec(&data, 3, {0, 0, 0, 0, 3, x, y + 80, x + 40, y + 90, x + 10, y + 99});
      count += 8;
    }
    rec(&data, 14, {0, 0, 0});
    count += 2;
  }
  *records = count;
  return data;
}

void play(benchmark::State& state, bool withTarget) {
  engine();
  uint32_t records = 0;
  const std::string& emf = sampleEmf(&records);
  KrDib target;
  target.create(800, 600, 16);
  KrPainter painter;
  if (withTarget) painter.begin(&target);
  MetafileRenderer renderer;
  for (auto _ : state) {
    MetafilePlay(&renderer, &painter, KrRect(0, 0, 800, 600),
                 reinterpret_cast<const uint8_t*>(emf.data()), static_cast<uint32_t>(emf.size()));
    benchmark::DoNotOptimize(target.bits());
  }
  if (withTarget) painter.detachTarget();
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(records) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["MB"] = static_cast<double>(emf.size()) / (1 << 20);
}

// Both pictures played in turn; the counter is the clipped one's time over
// the unclipped one's.
void BM_EmfClipPathOverUnclipped(benchmark::State& state) {
  engine();
  uint32_t records = 0;
  const std::string& plain = sampleEmf(&records, false);
  const std::string& clipped = sampleEmf(&records, true);
  KrDib target;
  target.create(800, 600, 16);
  KrPainter painter;
  painter.begin(&target);
  MetafileRenderer renderer;
  double plainSeconds = 0, clippedSeconds = 0;
  auto timed = [&](const std::string& emf) {
    const auto start = std::chrono::steady_clock::now();
    MetafilePlay(&renderer, &painter, KrRect(0, 0, 800, 600),
                 reinterpret_cast<const uint8_t*>(emf.data()), static_cast<uint32_t>(emf.size()));
    painter.resetClipRegion();
    benchmark::DoNotOptimize(target.bits());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    plainSeconds += timed(plain);
    clippedSeconds += timed(clipped);
  }
  painter.detachTarget();
  state.counters["clipped/unclipped"] = plainSeconds > 0 ? clippedSeconds / plainSeconds : 0;
}

void BM_EmfPlayIntoTarget(benchmark::State& state) { play(state, true); }
void BM_EmfPlayNoTargetFloor(benchmark::State& state) { play(state, false); }

}  // namespace

BENCHMARK(BM_EmfPlayIntoTarget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmfPlayNoTargetFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmfClipPathOverUnclipped)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
