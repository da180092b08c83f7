// Raster back end against plain memory traffic over the same target bytes:
// a full-screen solid fill, an anti-aliased polygon fill and 1,000 cached
// 16-pixel grey glyphs, each beside a memset / memcpy of the target's
// 1080 x 1920 RGB565 bytes in the same run.
#include <agg_scanline_p.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/WorkerThread.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrBrushFillDriver.h"
#include "graphics/geometry/KrClipRects.h"
#include "graphics/fills/KrFillBand.h"
#include "graphics/fills/KrFillJob.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/raster/KrGlyphOutput.h"
#include "graphics/sources/KrImageAccessor.h"
#include "graphics/raster/KrRasterContext.h"
#include "image/KrDib.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
// Two bytes a pixel: 1080 * 1920 * 2 = 4,147,200. The braces turn the first factor into size_t, so
// the product is not computed in int.
constexpr size_t kTargetBytes = size_t{kWidth} * kHeight * 2;

// One engine heap and one attached 1080 x 1920 target for the whole run.
struct Scene {
  // The heap comes up before the target and the raster context are made, and the destructor undoes
  // these steps in reverse. The resize also zeroes the scratch bytes, so the first timed memcpy
  // does not read untouched memory.
  Scene() {
    KrBenchHeapUp(context, int64_t{256} << 20);
    target = std::make_unique<KrDib>();
    target->create(kWidth, kHeight, 16);
    target->fill(0xFFFFFF, 255);
    raster = std::make_unique<KrRasterContext>();
    raster->attach(target.get());
    scratch.resize(kTargetBytes);
  }
  // The resets are explicit because members are otherwise destroyed after this body, when the heap
  // would already be down. The worker goes first, while the raster and target it may have painted
  // still exist, and the raster goes before the target it is attached to.
  ~Scene() {
    KrDestroyWorker();
    raster.reset();
    target.reset();
    KrBenchHeapDown();
  }
  KrEngineContext context;
  std::unique_ptr<KrDib> target;
  std::unique_ptr<KrRasterContext> raster;
  std::vector<uint8_t> scratch;
};

// Built at the first call and torn down at process exit. The benchmarks share this one scene, so
// pixels, fill mode and any other raster state left by one are what the next one finds; a
// benchmark that changes a setting has to put it back.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_TargetMemset(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    std::memset(s.target->bits(), 0x5A, kTargetBytes);
    // Makes the compiler treat the written pixels as observed, so it cannot drop or merge the
    // stores of successive passes.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTargetBytes);
}
BENCHMARK(BM_TargetMemset);

void BM_TargetMemcpy(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    std::memcpy(s.target->bits(), s.scratch.data(), kTargetBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTargetBytes);
}
BENCHMARK(BM_TargetMemcpy);

void BM_SolidFillFullTarget(benchmark::State& state) {
  Scene& s = TheScene();
  agg::scanline_p8 sl;
  KrBrushFillDriver::Brush brush;
  brush.red = 30;
  brush.green = 120;
  brush.blue = 200;
  for (auto _ : state) {
    KrCellRasterizer& r = s.raster->m_rasterizer;
    // The outline is built inside the loop, so its cost is part of the figure. It runs to kWidth
    // and kHeight, the outer edges of the last column and row, so column 1079 and row 1919 are
    // covered in full.
    r.moveTo(0, 0);
    r.lineTo(kWidth, 0);
    r.lineTo(kWidth, kHeight);
    r.lineTo(0, kHeight);
    KrBrushFillDriver::fillOutline(*s.raster, brush, sl, 0, 0, kWidth, kHeight, false);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTargetBytes);
}
BENCHMARK(BM_SolidFillFullTarget);

// A 64-point star over most of the target: long slanted edges, partial
// coverage on every edge pixel.
void BM_AntiAliasedPolygonFill(benchmark::State& state) {
  Scene& s = TheScene();
  agg::scanline_p8 sl;
  KrBrushFillDriver::Brush brush;
  brush.red = 200;
  std::vector<double> xs, ys;
  for (int i = 0; i < 64; ++i) {
    const double a = i * 3.14159265358979 * 2 / 64;
    const double radius = (i % 2) ? 300.0 : 530.0;
    // Even points lie on the outer radius and odd ones on the inner. The fractions keep the points
    // off whole pixels: i = 0 gives (1070.37, 960.61) and i = 1 about (838.9, 1010.6). With y
    // stretched by 1.7 the star spans x 10.37 to 1070.37 and y 59.61 to 1861.61.
    xs.push_back(540 + radius * std::cos(a) + 0.37);
    ys.push_back(960 + radius * 1.7 * std::sin(a) + 0.61);
  }
  s.raster->m_nPolygonFillMode = 1;
  for (auto _ : state) {
    KrCellRasterizer& r = s.raster->m_rasterizer;
    r.moveTo(xs[0], ys[0]);
    for (size_t i = 1; i < xs.size(); ++i) r.lineTo(xs[i], ys[i]);
    KrBrushFillDriver::fillOutline(*s.raster, brush, sl, 10, 60, 1070, 1860, false);
    benchmark::ClobberMemory();
  }
  // The raster context outlives this benchmark, so the mode must not stay at 1 for the fills that
  // follow.
  s.raster->m_nPolygonFillMode = 0;
  // Counts the whole target although the star covers only part of it, so the rate shares its unit
  // with the memset and memcpy figures but is not bytes written.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTargetBytes);
}
BENCHMARK(BM_AntiAliasedPolygonFill);

// 1,000 glyphs of 16 x 16 grey coverage from one prepared bitmap, placed
// over the target like a page of text.
void BM_CachedGrayGlyphs(benchmark::State& state) {
  Scene& s = TheScene();
  std::vector<uint8_t> coverage(16 * 16);
  for (int y = 0; y < 16; ++y) {
    // Spreads the values over the byte range, so most pixels are partly covered: x = 3, y = 2
    // gives 111 + 182 = 293, which wraps to 37.
    for (int x = 0; x < 16; ++x)
      coverage[y * 16 + x] = static_cast<uint8_t>((x * 37 + y * 91) & 0xFF);
  }
  const KrGlyphBitmap glyph{16, 16, 1, -14, KrGlyphBitmap::kGray, coverage.data()};
  KrClipRects clips;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      // Fifty columns 20 pixels apart and twenty rows 90 apart, so 16-pixel glyphs do not overlap.
      // The last one, i = 999, is placed at x = 1000, y = 1750, still on the target.
      const int x = 20 + (i % 50) * 20;
      const int y = 40 + (i / 50) * 90;
      KrGlyphOutput::drawGlyph(*s.raster, clips, x, y, 0, &glyph, 0x202020, nullptr);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_CachedGrayGlyphs);

// --- split fills: the same band on one thread and over the worker ----------------

struct SolidBand {
  agg::rgba8 colour;
};

// One band as the fill drivers run them: its own scanline and mask buffer
// over the shared sorted cells.
void PaintSolidBand(const KrFillJob& job) {
  // The cast holds only for jobs whose data points to a SolidBand, as RunBand sets it.
  const SolidBand& band = *static_cast<const SolidBand*>(job.data);
  KrRasterContext& ctx = *job.painter;
  agg::scanline_p8 sl;
  // Leaves before the mask is allocated, so this exit has nothing to free.
  if (!KrPrepareScanline(ctx.m_rasterizer, sl)) return;
  uint8_t* mask = ctx.m_renderer.hasMask() ? KrAllocMaskBuffer(ctx.m_rasterizer) : nullptr;
  KrRenderRows(ctx.m_rasterizer, sl, ctx.m_renderer, band.colour, job.firstRow, job.endRow, mask);
  KrFree(mask);
}

// Forces the policy for one job and then returns it to kSplitByPolicy. The policy is set on the
// class, not on the job, so a forced value would otherwise carry over into later fills.
void RunBand(Scene& s, const SolidBand& band, KrFillJob::SplitPolicy policy) {
  KrFillJob::setSplitPolicy(policy);
  KrFillJob job;
  job.kind = KrFillJob::kGradient;
  // The job keeps only the address, so the band must live until execute returns; the callers hold
  // it in a local across the whole loop.
  job.data = &band;
  job.runBand = &PaintSolidBand;
  KrFillJob::execute(*s.raster, job);
  // PaintSolidBand leaves the cells in place because other bands may still read them. They are
  // dropped here, after execute, so the next pass starts from an empty outline.
  s.raster->m_rasterizer.reset();
  KrFillJob::setSplitPolicy(KrFillJob::kSplitByPolicy);
}

// Half-transparent, so every pixel is read, blended and written.
void SplitSolidFill(benchmark::State& state, KrFillJob::SplitPolicy policy) {
  Scene& s = TheScene();
  const SolidBand band{agg::rgba8(30, 120, 200, 160)};
  for (auto _ : state) {
    KrCellRasterizer& r = s.raster->m_rasterizer;
    r.moveTo(0, 0);
    r.lineTo(kWidth, 0);
    r.lineTo(kWidth, kHeight);
    r.lineTo(0, kHeight);
    RunBand(s, band, policy);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTargetBytes);
}
void BM_SolidFillOneThread(benchmark::State& state) {
  SplitSolidFill(state, KrFillJob::kSplitNever);
}
void BM_SolidFillSplit(benchmark::State& state) { SplitSolidFill(state, KrFillJob::kSplitAlways); }
// Wall time is what makes the pair comparable: the library's default is the CPU time of the main
// thread, which would leave out work done on the worker.
BENCHMARK(BM_SolidFillOneThread)->UseRealTime();
BENCHMARK(BM_SolidFillSplit)->UseRealTime();

void SplitPolygonFill(benchmark::State& state, KrFillJob::SplitPolicy policy) {
  Scene& s = TheScene();
  // Opaque, unlike the band in SplitSolidFill, so blending comes from the edge pixels alone.
  const SolidBand band{agg::rgba8(200, 0, 0, 255)};
  std::vector<double> xs, ys;
  for (int i = 0; i < 64; ++i) {
    const double a = i * 3.14159265358979 * 2 / 64;
    const double radius = (i % 2) ? 300.0 : 530.0;
    xs.push_back(540 + radius * std::cos(a) + 0.37);
    ys.push_back(960 + radius * 1.7 * std::sin(a) + 0.61);
  }
  for (auto _ : state) {
    KrCellRasterizer& r = s.raster->m_rasterizer;
    r.moveTo(xs[0], ys[0]);
    for (size_t i = 1; i < xs.size(); ++i) r.lineTo(xs[i], ys[i]);
    RunBand(s, band, policy);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTargetBytes);
}
void BM_PolygonFillOneThread(benchmark::State& state) {
  SplitPolygonFill(state, KrFillJob::kSplitNever);
}
void BM_PolygonFillSplit(benchmark::State& state) {
  SplitPolygonFill(state, KrFillJob::kSplitAlways);
}
BENCHMARK(BM_PolygonFillOneThread)->UseRealTime();
BENCHMARK(BM_PolygonFillSplit)->UseRealTime();

// --- gradient fills and image drawing, one thread and split -----------------------

void FullTargetOutline(Scene& s) {
  KrCellRasterizer& r = s.raster->m_rasterizer;
  r.moveTo(0, 0);
  r.lineTo(kWidth, 0);
  r.lineTo(kWidth, kHeight);
  r.lineTo(0, kHeight);
}

void GradientFill(benchmark::State& state, uint8_t kind, bool roundShape,
                  KrFillJob::SplitPolicy policy = KrFillJob::kSplitNever) {
  Scene& s = TheScene();
  KrBrush brush;
  brush.setTwoColorGradient(kind, 1, 0x2040F0, 0xF0C020, nullptr, nullptr);
  agg::scanline_p8 sl;
  KrBrushFillDriver::Brush b;
  b.kind = brush.m_nKind;
  b.source = &brush;
  KrFillJob::setSplitPolicy(policy);
  for (auto _ : state) {
    FullTargetOutline(s);
    KrBrushFillDriver::fillOutline(*s.raster, b, sl, 0, 0, kWidth, kHeight, roundShape);
    benchmark::ClobberMemory();
  }
  KrFillJob::setSplitPolicy(KrFillJob::kSplitByPolicy);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTargetBytes);
}
void BM_LinearGradientFillOneThread(benchmark::State& state) { GradientFill(state, 2, false); }
void BM_RadialGradientFillOneThread(benchmark::State& state) { GradientFill(state, 6, true); }
void BM_LinearGradientFillSplit(benchmark::State& state) {
  GradientFill(state, 2, false, KrFillJob::kSplitAlways);
}
void BM_RadialGradientFillSplit(benchmark::State& state) {
  GradientFill(state, 6, true, KrFillJob::kSplitAlways);
}
BENCHMARK(BM_LinearGradientFillOneThread)->UseRealTime();
BENCHMARK(BM_LinearGradientFillSplit)->UseRealTime();
BENCHMARK(BM_RadialGradientFillOneThread)->UseRealTime();
BENCHMARK(BM_RadialGradientFillSplit)->UseRealTime();

// A 540 x 960 RGB565 picture drawn at twice its size over the whole target
// (scaled bilinear).
void BilinearImageDraw(benchmark::State& state, KrFillJob::SplitPolicy policy) {
  Scene& s = TheScene();
  constexpr int kW = kWidth / 2, kH = kHeight / 2;
  std::vector<uint16_t> pixels(size_t{kW} * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      pixels[static_cast<size_t>(y) * kW + x] = static_cast<uint16_t>(x * 37 + y * 91);
  KrImageView view;
  // A row is kW * 2 = 1080 bytes, with no padding between rows. The pixels, view, accessor and
  // matrix are declared ahead of the loop and so stay valid through every pass.
  view.init(reinterpret_cast<uint8_t*>(pixels.data()), kW, kH, kW * 2, 16, nullptr, 0, 0, kW, kH);
  KrImageAccessor accessor(&view);
  agg::trans_affine m = agg::trans_affine_scaling(2.0, 2.0);
  // Inverted, the matrix leads from the target back to the picture: target point (1000, 600)
  // becomes (500, 300). The scale fields of the band keep the forward factor 2.0.
  m.invert();
  KrFillBand band;
  band.imageTransform = &m;
  band.accessor = &accessor;
  band.destWidth = kWidth;
  band.destHeight = kHeight;
  band.scaleX = band.scaleY = 2.0;
  KrFillJob::setSplitPolicy(policy);
  for (auto _ : state) {
    FullTargetOutline(s);
    KrFillBand::execute(*s.raster, KrFillJob::kStretchedImage, band);
    // This path calls execute directly, so the outline is cleared here, as in RunBand; otherwise
    // each pass would add another rectangle to it.
    s.raster->m_rasterizer.reset();
    benchmark::ClobberMemory();
  }
  KrFillJob::setSplitPolicy(KrFillJob::kSplitByPolicy);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTargetBytes);
}
void BM_BilinearImageDrawOneThread(benchmark::State& state) {
  BilinearImageDraw(state, KrFillJob::kSplitNever);
}
void BM_BilinearImageDrawSplit(benchmark::State& state) {
  BilinearImageDraw(state, KrFillJob::kSplitAlways);
}
BENCHMARK(BM_BilinearImageDrawOneThread)->UseRealTime();
BENCHMARK(BM_BilinearImageDrawSplit)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
