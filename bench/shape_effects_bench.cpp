// Shapes with effects on a 1080 x 1920 target: 100 shapes with glow, outer
// shadow and reflection drawn the first time (offscreen rendering of every
// effect) and again from their cached render items, next to the same shapes
// without effects, so the figures read as ratios; one extruded shape with
// bevels per frame against its flat draw; and the stack blur of an effect
// picture's mask on its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "image/KrDib.h"
#include "image/KrDibSplit.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kShapes = 100;
constexpr int32_t kPx = 15000;  // one pixel at 96 dpi and 100 % in fine units
const ShapeDrawView kView{96, 96, 10000, 1};
const KrRect kBox(0, 0, 1200, 900);  // 80 x 60 pixels

KrBenchEngine& engine() { return KrBenchEngine::get(int64_t{512} << 20); }

std::vector<std::unique_ptr<KrShape>> makeShapes(bool effects) {
  std::vector<std::unique_ptr<KrShape>> shapes;
  for (int i = 0; i < kShapes; ++i) {
    auto s = std::make_unique<KrShape>(i % 2 ? 1 : 5);
    s->m_bOoxmlSource = 1;
    s->m_fill.reset(kFillSolid);
    s->m_fill.setColor(0x30A0F0);
    s->m_line.m_nWidth = 30;
    if (effects) {
      s->setGlow(KrGlowEffect{kEffectGlow, 6 * kPx, 0x20C040, 180});
      KrOuterShadowEffect o{};
      o.kind = kEffectOuterShadow;
      o.alignment = 7;
      o.blurRadius = 6 * kPx;
      o.direction = 45 * 60000;
      o.distance = 6 * kPx;
      o.scaleX = o.scaleY = 100000;
      o.alpha = 110;
      s->setOuterShadow(o);
      KrReflectionEffect r{};
      r.kind = kEffectReflection;
      r.alignment = 1;
      r.blurRadius = kPx / 2;
      r.startAlpha = 60000;
      r.endPosition = 60000;
      r.scaleX = 100000;
      r.scaleY = -100000;
      s->setReflection(r);
    }
    s->buildGeometry(kBox, kView.zoom, kView.resX, kView.resY);
    shapes.push_back(std::move(s));
  }
  return shapes;
}

void drawAll(std::vector<std::unique_ptr<KrShape>>& shapes, KrPainter& painter) {
  for (int i = 0; i < kShapes; ++i) {
    int32_t x = 20 + (i % 10) * 105, y = 20 + (i / 10) * 190;
    shapes[i]->draw(&kView, &painter, kBox, x, y, 0);
  }
}

// Arg 0: plain shapes; 1: effects, first draw (caches dropped each time);
// 2: effects, redraw from the cached items.
void BM_HundredShapes(benchmark::State& state) {
  engine();
  KrDib target;
  target.create(kWidth, kHeight, 16);
  KrPainter painter;
  painter.begin(&target);
  const int mode = static_cast<int>(state.range(0));
  auto shapes = makeShapes(mode != 0);
  if (mode == 2) drawAll(shapes, painter);
  for (auto _ : state) {
    if (mode == 1) {
      for (auto& s : shapes) s->freeRenderItems();
    }
    drawAll(shapes, painter);
    benchmark::DoNotOptimize(target.bits());
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}
BENCHMARK(BM_HundredShapes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One rounded rectangle 400 x 300 pixels: mode 0 flat, 1 extruded with a
// circle bevel under a turned DrawingML camera, 2 the same extruded in the
// legacy view.
void BM_ExtrudedShape(benchmark::State& state) {
  engine();
  KrDib target;
  target.create(kWidth, kHeight, 16);
  KrPainter painter;
  painter.begin(&target);
  const int mode = static_cast<int>(state.range(0));
  const KrRect box(0, 0, 6000, 4500);
  KrShape s(2);
  s.m_bOoxmlSource = mode == 2 ? 0 : 1;
  s.m_fill.reset(kFillSolid);
  s.m_fill.setColor(0x30A0F0);
  s.m_line.m_nWidth = 30;
  if (mode != 0) {
    s.m_pExtrusion = new ShapeExtrusion;
    s.m_pExtrusion->m_nFlags |= kExtrusionOn;
    s.m_pExtrusion->m_nBackDepth = 36 * 12700;
    s.m_pExtrusion->m_nBevelTopPreset = mode == 1 ? 3 : 0;
    s.m_pExtrusion->m_nBevelTopWidth = s.m_pExtrusion->m_nBevelTopHeight = 6 * 12700;
    s.m_pExtrusionView = new ShapeExtrusionView;
    s.m_pExtrusionView->m_nCamera = mode == 1 ? 55 : 0;
    s.m_pExtrusionView->m_dRotationX = -20;
    s.m_pExtrusionView->m_dRotationY = 30;
    s.ensureExtrusion();
  }
  // Second argument: 0 the body's copy made and drawn every frame, 1 the
  // kept copy drawn, 2 the body built and drawn directly.
  const int64_t route = state.range(1);
  s.buildGeometry(box, kView.zoom, kView.resX, kView.resY);
  for (auto _ : state) {
    if (route != 1) {
      s.freeRenderItems();
      s.buildGeometry(box, kView.zoom, kView.resX, kView.resY);
    }
    if (route == 2) {
      s.drawBody(&kView, &painter, box, 200, 200, 0);
    } else {
      s.draw(&kView, &painter, box, 200, 200, 0);
    }
    benchmark::DoNotOptimize(target.bits());
  }
}
BENCHMARK(BM_ExtrudedShape)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"mode", "route"})
    ->Unit(benchmark::kMillisecond);

// The mask blur of a glow-sized picture at a radius, on the calling thread
// alone and split with the worker (real time: the worker's half counts).
void MaskBlur(benchmark::State& state, KrDibSplitPolicy policy) {
  engine();
  KrDib picture;
  picture.createWithMask(400, 300, 1, 0, 16);
  uint8_t* mask = picture.maskBits();
  for (int y = 60; y < 240; ++y) {
    for (int x = 80; x < 320; ++x) mask[y * 400 + x] = 255;
  }
  const int32_t radius = static_cast<int32_t>(state.range(0));
  KrDibSetSplitPolicy(policy);
  const uint32_t splitBefore = KrDibSplitCount();
  for (auto _ : state) {
    picture.blur(radius, 1);
    benchmark::DoNotOptimize(picture.maskBits());
  }
  state.counters["split"] = static_cast<double>(KrDibSplitCount() - splitBefore);
  KrDibSetSplitPolicy(KrDibSplitPolicy::kByThreadUse);
  state.SetItemsProcessed(state.iterations() * 400 * 300);
}

void BM_MaskBlur(benchmark::State& state) { MaskBlur(state, KrDibSplitPolicy::kByThreadUse); }
BENCHMARK(BM_MaskBlur)->Arg(4)->Arg(16)->Arg(64);

void BM_MaskBlurOneThread(benchmark::State& state) { MaskBlur(state, KrDibSplitPolicy::kNever); }
BENCHMARK(BM_MaskBlurOneThread)->Arg(4)->Arg(16)->Arg(64)->UseRealTime();

void BM_MaskBlurTwoThreads(benchmark::State& state) { MaskBlur(state, KrDibSplitPolicy::kAlways); }
BENCHMARK(BM_MaskBlurTwoThreads)->Arg(4)->Arg(16)->Arg(64)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
