// Shape painting: 1,000 shapes of mixed presets with gradient fills and
// dashed outlines on a 1080 x 1920 target, against 1,000 solid rectangles
// on the same target (the ratio of the two is the figure that matters).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "graphics/KrPainter.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "image/KrDib.h"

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

}  // namespace

BENCHMARK_MAIN();
