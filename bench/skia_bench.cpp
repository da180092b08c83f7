// The Skia-shaped canvas against AGG driven directly (the floor): one
// anti-aliased fill of a 1,000-segment path over a 1080 x 1920 RGB565
// bitmap, unclipped and under a path clip.
#include <agg_pixfmt_rgb_packed.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/KrBenchEngine.h"
#include "skia/SkiaCanvas.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kSegments = 1000;

// A closed 1,000-segment wobbly star filling most of the bitmap.
void Point(int i, double* x, double* y) {
  double a = 2 * M_PI * i / kSegments;
  // Odd points sit at radius 500 and even ones between 320 and 440, so the edge zigzags at each
  // step. With the 1.6 stretch in y, the star spans at most x 40 to 1040 and y 160 to 1760, inside
  // the bitmap.
  double r = (i & 1) ? 500 : 380 + 60 * std::sin(a * 7);
  *x = kWidth / 2.0 + r * std::cos(a);
  *y = kHeight / 2.0 + r * 1.6 * std::sin(a);
}

void BM_SkiaCanvasFill(benchmark::State& state) {
  // Declared first, so it is destroyed after the bitmap, path and canvas below.
  KrBenchHeap heap;
  krskia::SkiaBitmap bm;
  bm.allocPixels(krskia::SkiaConfig::rgb565, kWidth, kHeight);
  krskia::SkiaPath path;
  for (int i = 0; i < kSegments; ++i) {
    double x, y;
    Point(i, &x, &y);
    i == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
  }
  path.close();
  krskia::SkiaPaint paint;
  paint.setColor(0xFF3366CCu);
  paint.setAntiAlias(true);
  krskia::SkiaCanvas canvas(&bm);
  // Arg 0 fills unclipped; Arg 1 first sets a triangular clip, once and outside the timed loop.
  if (state.range(0) != 0) {
    krskia::SkiaPath clip;
    clip.moveTo(0, 0);
    clip.lineTo(kWidth, 200);
    clip.lineTo(200, kHeight);
    clip.close();
    canvas.clipPath(clip, krskia::SkiaClipOp::intersect, true);
  }
  for (auto _ : state) {
    canvas.drawPath(path, paint);
    benchmark::DoNotOptimize(bm.pixels());
  }
}
BENCHMARK(BM_SkiaCanvasFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AggDirectFill(benchmark::State& state) {
  KrBenchHeap heap;
  krskia::SkiaBitmap bm;
  bm.allocPixels(krskia::SkiaConfig::rgb565, kWidth, kHeight);
  // Wraps the bitmap's own pixels without a copy, so bm must outlive rbuf; the stride is in bytes,
  // not pixels.
  agg::rendering_buffer rbuf(static_cast<agg::int8u*>(bm.pixels()), kWidth, kHeight, bm.rowBytes());
  agg::pixfmt_rgb565 pixf(rbuf);
  agg::renderer_base<agg::pixfmt_rgb565> ren(pixf);
  agg::scanline_u8 sl;
  agg::rasterizer_scanline_aa<> ras;
  for (auto _ : state) {
    // Drops the previous pass's outline, which would otherwise pile up in the rasterizer.
    ras.reset();
    // The points are computed and fed in on each pass, so their sine and cosine cost is timed
    // here, while BM_SkiaCanvasFill builds its path once before timing.
    for (int i = 0; i < kSegments; ++i) {
      double x, y;
      Point(i, &x, &y);
      i == 0 ? ras.move_to_d(x, y) : ras.line_to_d(x, y);
    }
    ras.close_polygon();
    agg::render_scanlines_aa_solid(ras, sl, ren, agg::rgba8(0x33, 0x66, 0xCC));
    benchmark::DoNotOptimize(bm.pixels());
  }
}
BENCHMARK(BM_AggDirectFill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
