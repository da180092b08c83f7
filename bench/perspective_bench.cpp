// Pictures mapped onto a 1080 x 1920 quadrilateral (perspective) against
// the same picture stretched affinely onto the 1080 x 1920 rectangle, through
// the painter and through the drawing layer's blitter; and the outline of a
// 100-character text effect against the plain glyph outlines of the same
// text. Compare the pairs as ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <new>

#include "bench/KrBenchEngine.h"
#include "common/text/KrString.h"
#include "font/FontEngine.h"
#include "font/FontEngineFlat.h"
#include "font/FontEngineHandle.h"
#include "font/KrFontContext.h"
#include "font/KrFontTextMeasurer.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/texteffect/TextMeasurer.h"
#include "image/KrDib.h"
#include "image/KrImageAttributes.h"
#include "skia/KrSkiaImageBlitter.h"

namespace {

// Times the same blit with and without a perspective quad, and 100 characters outlined with and
// without a text effect. The inputs live in two singletons, pictures() and fonts(), built on first
// use and shared by the benchmarks that follow. The Fonts constructor calls pictures() first,
// because that is where the engine heap is brought up. Within a pair the sizes and item counts are
// equal, so the rates can be divided directly.
constexpr int32_t kW = 1080, kH = 1920;

struct Pictures {
  Pictures() {
    // Brings up the engine with 512 << 20 = 536,870,912 bytes before the pictures below are
    // created.
    KrBenchHeapUp(context, int64_t{512} << 20);
    target.create(kW, kH, 16);
    // A 640 x 480 picture of gradients and a grid, so that sampling matters.
    picture.create(640, 480, 16);
    auto* p = reinterpret_cast<uint16_t*>(picture.bits());
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        // Red climbs from 0 to 31 across the width, green from 0 to 63 down the height, and blue
        // flips between 4 and 31 in 16-pixel cells. At x = 639, y = 0 the cell is odd, so the
        // 5-6-5 pixel is 0xF81F.
        const uint32_t r = x * 31 / 639, g = y * 63 / 479, b = ((x / 16 + y / 16) & 1) ? 31 : 4;
        // Indexing by y * 640 relies on rows without padding; a row is 1280 bytes, already a
        // multiple of 4.
        p[y * 640 + x] = uint16_t((r << 11) | (g << 5) | b);
      }
    }
    // Corners go clockwise from the upper left, in target pixels. Opposite sides are not parallel,
    // so no affine mapping could produce this shape, and all four corners lie within the 1080 x
    // 1920 target.
    KrImageQuad q;
    q.x[0] = 200, q.y[0] = 40;
    q.x[1] = 900, q.y[1] = 0;
    q.x[2] = 1080, q.y[2] = 1920;
    q.x[3] = 0, q.y[3] = 1800;
    keystone.setQuad(q);
  }
  KrEngineContext context;
  KrDib target, picture;
  KrImageAttributes keystone;
};

// The object is never deleted, so no engine teardown runs at exit. The first caller builds it
// before its timed loop starts.
Pictures& pictures() {
  static Pictures* p = new Pictures();
  return *p;
}

void BM_PainterAffineStretch(benchmark::State& state) {
  Pictures& p = pictures();
  KrPainter painter;
  painter.begin(&p.target);
  for (auto _ : state) {
    painter.stretchImage(0, 0, kW, kH, &p.picture, 0, 0, 640, 480, 0x00CC0020, nullptr);
    benchmark::DoNotOptimize(p.target.bits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_PainterAffineStretch)->Unit(benchmark::kMillisecond);

// Differs from BM_PainterAffineStretch only in passing the keystone attributes, so the gap between
// the two is the cost of the perspective path.
void BM_PainterPerspective(benchmark::State& state) {
  Pictures& p = pictures();
  KrPainter painter;
  painter.begin(&p.target);
  for (auto _ : state) {
    painter.stretchImage(0, 0, kW, kH, &p.picture, 0, 0, 640, 480, 0x00CC0020, &p.keystone);
    benchmark::DoNotOptimize(p.target.bits());
  }
  // Counts the full rectangle, 2,073,600 pixels, as the affine twin does, which keeps the two
  // rates in the ratio of their times.
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_PainterPerspective)->Unit(benchmark::kMillisecond);

// Calls the blitter directly with the painter pair's picture and sizes, leaving the painter out of
// the measurement.
void BM_BlitterAffineStretch(benchmark::State& state) {
  Pictures& p = pictures();
  KrSkiaImageBlitter b;
  b.setTarget(&p.target);
  for (auto _ : state) {
    b.drawImageClipped(0, 0, kW, kH, &p.picture, 0, 0, 640, 480, 0, 0, nullptr);
    benchmark::DoNotOptimize(p.target.bits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_BlitterAffineStretch)->Unit(benchmark::kMillisecond);

void BM_BlitterPerspective(benchmark::State& state) {
  Pictures& p = pictures();
  KrSkiaImageBlitter b;
  b.setTarget(&p.target);
  for (auto _ : state) {
    b.drawImageClipped(0, 0, kW, kH, &p.picture, 0, 0, 640, 480, 0, 0, &p.keystone);
    benchmark::DoNotOptimize(p.target.bits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_BlitterPerspective)->Unit(benchmark::kMillisecond);

// ---- text effects ----------------------------------------------------------------------

const char* kText =
    "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs!! 0123456789";

struct Fonts {
  Fonts() {
    // Called for its side effect: the engine heap has to be up before the font engine is fetched.
    pictures();
    handle = FontEngine::Get();
    KrFontInstallTextMeasurer();
    // The text is plain ASCII, so each byte widens to one UTF-16 unit. It has 97 characters, and
    // the loop below adds three x to reach the 100 that the item counts assume.
    for (const char* c = kText; *c != 0 && run.text.count() < 100; ++c) {
      run.text.append(static_cast<uint16_t>(*c));
    }
    while (run.text.count() < 100) run.text.append(uint16_t('x'));
    run.effect = 18;  // an arch
  }
  FontEngineHandle* handle = nullptr;
  ShapeTextRunRecord run;
};

Fonts& fonts() {
  static Fonts* f = new Fonts();
  return *f;
}

// Measures the whole run in one call per iteration. The measurer is created after fonts() has
// installed the text measurer, and it is deleted once the loop ends.
void BM_TextEffectOutline100(benchmark::State& state) {
  Fonts& f = fonts();
  TextMeasurer* m = KrCreateTextMeasurer();
  const TextEffectShadow shadow{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(m->measure(nullptr, 0, 0, 1000, 300, f.run, shadow, 96, 96, 10000));
  }
  delete m;
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TextEffectOutline100)->Unit(benchmark::kMicrosecond);

void BM_PlainGlyphOutlines100(benchmark::State& state) {
  Fonts& f = fonts();
  if (f.handle == nullptr) {
    state.SkipWithError("no font engine");
    return;
  }
  // Set up before the loop so that only fetching the outlines is timed.
  KrFontContext font;
  font.setDeviceScale(1, 10000, 96, 96);
  font.setSize(960, 1000);
  font.realize();
  auto* record = new (std::nothrow) FontGlyphOutline();
  for (auto _ : state) {
    int64_t points = 0;
    for (uint32_t i = 0; i < f.run.text.count(); ++i) {
      const uint16_t u = *f.run.text.elementAt(i);
      // The UTF-16 unit is passed as low byte, then high byte: T (0x0054) goes in as 0x54 and
      // 0x00. The one record is overwritten for each glyph.
      FontEngineGlyphOutline(f.handle, record, uint8_t(u & 0xFF), uint8_t(u >> 8));
      points += record->pointCount;
    }
    // Summing the point counts gives the loop a result that the compiler must keep.
    benchmark::DoNotOptimize(points);
  }
  delete record;
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PlainGlyphOutlines100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
