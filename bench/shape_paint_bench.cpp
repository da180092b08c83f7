// Shape painting: 1,000 shapes of mixed presets with gradient fills and
// dashed outlines on a 1080 x 1920 target, against 1,000 solid rectangles
// on the same target (the ratio of the two is the figure that matters); and
// a page of 20 picture frames drawn the first time (every picture decoded
// from PNG at its fitted size) against the same page redrawn from the
// decoded pictures, with the process's peak memory.
//
// The picture objects are the inspection tool's stand-in over the image
// services' PNG decoder, until the picture cache installs its hooks.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "tools/inspect/KrPngPictureSide.h"

namespace {

KrBenchEngine& engine() { return KrBenchEngine::get(int64_t{512 << 20}); }

const ShapeDrawView kView{96, 96, 10000, 1};

struct Placed {
  std::unique_ptr<KrShape> shape;
  KrRect box;
};

std::vector<Placed> makeShapes(bool mixed) {
  static const int32_t kPresets[] = {1, 3, 5, 13, 16, 56, 4, 9, 12, 183};
  std::mt19937 rng(27);
  std::uniform_int_distribution<int32_t> pos(0, 14000), side(300, 3000), pick(0, 9);
  std::vector<Placed> out;
  for (int i = 0; i < 1000; ++i) {
    int32_t l = pos(rng), t = pos(rng) * 2;
    KrRect box(l, t, l + side(rng), t + side(rng));
    auto s = std::make_unique<KrShape>(mixed ? kPresets[pick(rng)] : 1);
    if (mixed) {
      s->m_fill.reset(kFillGradient);
      s->m_fill.setColor(0x3060C0);
      s->m_fill.setBackColor(0xFFFFFF);
      s->m_fill.m_nGradientStyle = 0;
      s->m_line.m_nStyle = 4;
    } else {
      s->m_fill.reset(kFillSolid);
      s->m_fill.setColor(0x3060C0);
    }
    s->m_line.m_nWidth = 20;
    s->buildGeometry(box, kView.zoom, kView.resX, kView.resY);
    out.push_back({std::move(s), box});
  }
  return out;
}

void paintAll(benchmark::State& state, bool mixed) {
  engine();
  std::vector<Placed> shapes = makeShapes(mixed);
  KrDib target;
  if (target.create(1080, 1920, 16) != 1) {
    state.SkipWithError("no target");
    return;
  }
  KrPainter painter;
  painter.begin(&target);
  for (auto _ : state) {
    for (Placed& p : shapes) {
      p.shape->paintGeometry(&kView, &painter, p.box.left, p.box.top, p.box.right, p.box.bottom, 0,
                             0, false, true);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_MixedGradientDashed(benchmark::State& state) { paintAll(state, true); }
void BM_SolidRectangles(benchmark::State& state) { paintAll(state, false); }

BENCHMARK(BM_MixedGradientDashed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolidRectangles)->Unit(benchmark::kMillisecond);

// --- the picture page ---

void installPictureSide() {
  static bool made = false;
  static std::vector<uint8_t> png;
  if (!made) {
    made = true;
    // A 1600 x 1200 photograph-like source: smooth colour ramps and noise.
    const int32_t w = 1600, h = 1200;
    std::vector<uint8_t> pixels(size_t(w) * h * 3);
    std::mt19937 rng(5);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* p = &pixels[(size_t(y) * w + x) * 3];
        p[0] = uint8_t(x * 255 / w + (rng() & 15));
        p[1] = uint8_t(y * 255 / h + (rng() & 15));
        p[2] = uint8_t((x + y) * 127 / (w + h) + (rng() & 15));
      }
    }
    int32_t size = 0;
    uint8_t* data = PngEncodeToMemory(w, h, 24, pixels.data(), &size);
    if (data != nullptr) {
      png.assign(data, data + size);
      KrFree(data);
    }
  }
  KrPngPictureSide::install(png);
}

void paintPicturePage(benchmark::State& state, bool fromCache) {
  engine();
  installPictureSide();
  if (KrPngPictureSide::get().png.empty()) {
    state.SkipWithError("no source picture");
    return;
  }
  // 20 frames in a 4 x 5 grid on an A4-like page at 96 dpi.
  std::vector<Placed> frames;
  for (int i = 0; i < 20; ++i) {
    int32_t l = 400 + (i % 4) * 2700, t = 400 + (i / 4) * 3000;
    KrRect box(l, t, l + 2500, t + 1900);
    auto s = std::make_unique<KrShape>(1);
    s->m_fill.reset(kFillNone);
    s->m_line.m_nStyle = 0;
    s->picture()->m_nPictureId = uint32_t(i + 1);
    s->preparePictures(nullptr);
    s->buildGeometry(box, kView.zoom, kView.resX, kView.resY);
    frames.push_back({std::move(s), box});
  }
  KrDib target;
  if (target.create(794, 1123, 16) != 1) {
    state.SkipWithError("no target");
    return;
  }
  KrPainter painter;
  painter.begin(&target);
  auto drawPage = [&] {
    for (Placed& f : frames) {
      f.shape->draw2D(&kView, &painter, f.box.left, f.box.top, f.box.right, f.box.bottom, 0, 0,
                      true, 1);
    }
  };
  if (fromCache) drawPage();  // the decodes the redraws reuse
  int64_t before = KrPngPictureSide::get().decodes;
  for (auto _ : state) {
    if (!fromCache) {
      state.PauseTiming();
      for (Placed& f : frames) f.shape->releasePictures(false, false);
      state.ResumeTiming();
    }
    drawPage();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["decodes_per_page"] = double(KrPngPictureSide::get().decodes - before) /
                                       double(std::max<int64_t>(1, state.iterations()));
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
  frames.clear();
  KrPngPictureSide::remove();
}

void BM_PicturePageFirstDraw(benchmark::State& state) { paintPicturePage(state, false); }
void BM_PicturePageFromCache(benchmark::State& state) { paintPicturePage(state, true); }

BENCHMARK(BM_PicturePageFirstDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturePageFromCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
