// Pen strokes: points a second through the stroke generator, live
// (generate, sample by sample) and whole (addSourcePoints), against a bare
// loop over the same 10-point B-spline weights (the floor); and the hit
// region of a 1,000-point stroke outline against AGG rasterising the same
// polygon into an 8-bit mask (the floor of a region build).
#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/services/KrUnits.h"
#include "graphics/geometry/BInterpolationGenerator.h"
#include "kwp/view/KwpInkContent.h"

namespace {

constexpr int kSamples = 1000;

struct Sample {
  int32_t x, y;
  uint32_t time;
  int32_t pressure;
};

// A loop-the-loop stroke with a steady 8 ms between samples.
std::vector<Sample> Stroke() {
  std::vector<Sample> s;
  for (int i = 0; i < kSamples; ++i) {
    const double a = i * 0.05;
    s.push_back({static_cast<int32_t>(400 + 300 * std::cos(a) + i * 0.3),
                 static_cast<int32_t>(400 + 200 * std::sin(a * 1.3)), static_cast<uint32_t>(8 * i),
                 60 + (i * 13) % 190});
  }
  return s;
}

void BM_PenGenerateLive(benchmark::State& state) {
  KrBenchHeap heap;
  KrSetEngineSetting(160);
  const std::vector<Sample> s = Stroke();
  PenStroke stroke;
  size_t emitted = 0;
  for (auto _ : state) {
    stroke.begin(8.0f, state.range(0) != 0);
    for (int i = 0; i < kSamples; ++i) {
      stroke.generator.generate(s[i].x, s[i].y, s[i].time, s[i].pressure, i + 1 == kSamples);
    }
    emitted = stroke.points.size();
    benchmark::DoNotOptimize(stroke.points.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * emitted));
}
BENCHMARK(BM_PenGenerateLive)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PenAddSourcePoints(benchmark::State& state) {
  KrBenchHeap heap;
  KrSetEngineSetting(160);
  const std::vector<Sample> s = Stroke();
  std::vector<KrPoint> pts;
  std::vector<uint32_t> times;
  std::vector<int32_t> pressures;
  for (const Sample& p : s) {
    pts.emplace_back(p.x, p.y);
    times.push_back(p.time);
    pressures.push_back(p.pressure);
  }
  PenStroke stroke;
  size_t emitted = 0;
  for (auto _ : state) {
    stroke.begin(8.0f, state.range(0) != 0);
    stroke.generator.addSourcePoints(pts.data(), times.data(), pressures.data(), kSamples, true,
                                     true);
    emitted = stroke.points.size();
    benchmark::DoNotOptimize(stroke.points.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * emitted));
}
BENCHMARK(BM_PenAddSourcePoints)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: every window of four samples through the 10-point uniform
// cubic B-spline weights, four multiply-adds a coordinate, nothing else.
void BM_PenBareSplineLoop(benchmark::State& state) {
  KrBenchHeap heap;
  const std::vector<Sample> s = Stroke();
  float w[10][4];
  for (int k = 1; k <= 10; ++k) {
    const float t = k / 10.0f, t2 = t * t, t3 = t2 * t;
    w[k - 1][0] = (1 - t) * (1 - t) * (1 - t) / 6;
    w[k - 1][1] = (3 * t3 - 6 * t2 + 4) / 6;
    w[k - 1][2] = (-3 * t3 + 3 * t2 + 3 * t + 1) / 6;
    w[k - 1][3] = t3 / 6;
  }
  std::vector<KrPointF> out;
  out.reserve(10 * kSamples);
  for (auto _ : state) {
    out.clear();
    for (int i = 0; i + 3 < kSamples; ++i) {
      for (int k = 0; k < 10; ++k) {
        out.emplace_back(
            w[k][0] * s[i].x + w[k][1] * s[i + 1].x + w[k][2] * s[i + 2].x + w[k][3] * s[i + 3].x,
            w[k][0] * s[i].y + w[k][1] * s[i + 1].y + w[k][2] * s[i + 2].y + w[k][3] * s[i + 3].y);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_PenBareSplineLoop)->Unit(benchmark::kMicrosecond);

// A 1,000-point closed outline around the stroke (there and back, 6 pixels
// apart), as an eraser or hit region is built from.
std::vector<KwpInkPoint> Outline() {
  const std::vector<Sample> s = Stroke();
  std::vector<KwpInkPoint> o;
  for (int i = 0; i < kSamples; i += 2) o.push_back({float(s[i].x), float(s[i].y) - 3});
  for (int i = kSamples - 2; i >= 0; i -= 2) o.push_back({float(s[i].x), float(s[i].y) + 3});
  return o;
}

void BM_PenRegionBuild(benchmark::State& state) {
  KrBenchHeap heap;
  const std::vector<KwpInkPoint> o = Outline();
  const KrRect clip(0, 0, 1200, 1000);
  PenRegion region;
  for (auto _ : state) {
    region.setPolygon(o.data(), static_cast<int32_t>(o.size()), clip, nullptr);
    benchmark::DoNotOptimize(region.region().spans());
  }
}
BENCHMARK(BM_PenRegionBuild)->Unit(benchmark::kMicrosecond);

void BM_PenAggMask(benchmark::State& state) {
  KrBenchHeap heap;
  const std::vector<KwpInkPoint> o = Outline();
  const int w = 1200, h = 1000;
  std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
  agg::rendering_buffer buf(mask.data(), w, h, w);
  agg::pixfmt_gray8 fmt(buf);
  agg::renderer_base<agg::pixfmt_gray8> base(fmt);
  agg::renderer_scanline_bin_solid<agg::renderer_base<agg::pixfmt_gray8>> ren(base);
  agg::rasterizer_scanline_aa<> ras;
  agg::scanline_u8 sl;
  for (auto _ : state) {
    base.clear(agg::gray8(0));
    ras.reset();
    ras.move_to_d(o[0].x, o[0].y);
    for (size_t i = 1; i < o.size(); ++i) ras.line_to_d(o[i].x, o[i].y);
    ras.close_polygon();
    ren.color(agg::gray8(255));
    agg::render_scanlines(ras, sl, ren);
    benchmark::DoNotOptimize(mask.data());
  }
}
BENCHMARK(BM_PenAggMask)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
