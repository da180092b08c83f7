// Stroking a polyline through the painter, next to a memset / memcpy of the
// target's bytes in the same run, so the figures read as multiples of the
// cost of touching every byte of the target once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The shift is done in int before the widening: 256 << 20 is 268,435,456 and fits, but 2048 << 20
// would not.
KrBenchEngine& engine() { return KrBenchEngine::get(int64_t{256 << 20}); }

// Even points lie at y 500 and odd ones at y 100. With n = 64, x runs from 20 to 20 + 63 * 760 /
// 64 = 768, so the line's points stay inside the 800 x 600 target.
std::vector<KrPoint> zigzag(int n) {
  std::vector<KrPoint> pts;
  for (int i = 0; i < n; ++i) {
    pts.push_back({20 + (i * 760) / n, (i % 2) ? 100 : 500});
  }
  return pts;
}

void BM_StrokedPolyline(benchmark::State& state) {
  engine();
  KrDib target;
  target.create(kWidth, kHeight, 16);
  KrPainter painter;
  painter.begin(&target);
  KrPen pen(1, static_cast<int32_t>(state.range(0)), 0x0000FF);
  painter.selectPen(&pen);
  std::vector<KrPoint> pts = zigzag(64);
  for (auto _ : state) {
    painter.polyline(pts.data(), static_cast<uint32_t>(pts.size()));
    benchmark::DoNotOptimize(target.bits());
  }
  // The pen is declared after the painter and so destroyed before it; the default pen goes back
  // first, so that the painter is not left with a dead one.
  painter.selectPen(painter.m_pDefaultPen);
  // Items are segments, one fewer than the points: 63 per iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size() - 1));
}
BENCHMARK(BM_StrokedPolyline)->Arg(1)->Arg(3)->Arg(9);

void BM_DashedPolyline(benchmark::State& state) {
  engine();
  KrDib target;
  target.create(kWidth, kHeight, 16);
  KrPainter painter;
  painter.begin(&target);
  // Differs from the solid pen of argument 3 only in the first parameter, so the two results
  // compare directly.
  KrPen pen(2, 3, 0x0000FF);
  painter.selectPen(&pen);
  std::vector<KrPoint> pts = zigzag(64);
  for (auto _ : state) {
    painter.polyline(pts.data(), static_cast<uint32_t>(pts.size()));
    benchmark::DoNotOptimize(target.bits());
  }
  painter.selectPen(painter.m_pDefaultPen);
}
BENCHMARK(BM_DashedPolyline);

void BM_TargetMemset(benchmark::State& state) {
  // Two bytes a pixel, as in the 16-bit target: 800 * 600 * 2 = 960,000 bytes.
  std::vector<uint8_t> a(kWidth * kHeight * 2);
  for (auto _ : state) {
    std::memset(a.data(), 0x5A, a.size());
    benchmark::DoNotOptimize(a.data());
    // Nothing reads the buffer, so without these two calls the compiler could drop the writes.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_TargetMemset);

void BM_TargetMemcpy(benchmark::State& state) {
  // Both vectors are filled here, so their pages are already touched when timing starts.
  std::vector<uint8_t> a(kWidth * kHeight * 2), b(kWidth * kHeight * 2, 1);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), a.size());
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_TargetMemcpy);

}  // namespace

BENCHMARK_MAIN();
