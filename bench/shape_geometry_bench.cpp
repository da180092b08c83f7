// Shape outline building: every preset built for 1,000 boxes of random
// proportions, against the floor of evaluating the same number of constant
// polygons; and the heap taken by a document's worth of shapes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrPresetTables.h"
#include "graphics/shape/KrShape.h"

namespace {

// The benchmarks here call this first, before they create a shape. The shift is worked out in int
// and then widened: 512 << 20 is 536,870,912, and int holds up to 2047 << 20.
KrBenchEngine& engine() { return KrBenchEngine::get(int64_t{512 << 20}); }

// The fixed seed gives both build benchmarks the same 1,000 boxes, so the floor is measured on
// equal input. The order in which the two side(rng) arguments are evaluated is up to the compiler,
// so width and height may trade places between builds.
std::vector<KrRect> boxes() {
  std::mt19937 rng(26);
  std::uniform_int_distribution<int32_t> side(200, 20000);
  std::vector<KrRect> out;
  for (int i = 0; i < 1000; ++i) out.emplace_back(0, 0, side(rng), side(rng));
  return out;
}

std::vector<int32_t> presets() {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < kPresetNameCount; ++i) {
    int32_t n = static_cast<int32_t>(kPresetNames[i].number);
    // Numbers 136 to 175 are left out, both ends included, as are those of zero or below; 135 and
    // 176 stay.
    if (n > 0 && !(n >= 136 && n <= 175)) out.push_back(n);
  }
  return out;
}

void BM_BuildEveryPreset(benchmark::State& state) {
  engine();
  const std::vector<KrRect> box = boxes();
  const std::vector<int32_t> numbers = presets();
  std::vector<KrShape*> shapes;
  for (int32_t n : numbers) {
    // Created once outside the timed loop, so only outline building is timed; each shape is
    // rebuilt for one box after another.
    KrShape* s = KrShape::create(n, KrRect());
    s->m_bOoxmlSource = 1;
    shapes.push_back(s);
  }
  int64_t builds = 0;
  for (auto _ : state) {
    for (const KrRect& b : box) {
      for (KrShape* s : shapes) benchmark::DoNotOptimize(ShapeBuildOutline(s, b));
    }
    builds += static_cast<int64_t>(box.size() * shapes.size());
  }
  state.counters["builds/s"] =
      benchmark::Counter(static_cast<double>(builds), benchmark::Counter::kIsRate);
  for (KrShape* s : shapes) delete s;
}
BENCHMARK(BM_BuildEveryPreset)->Unit(benchmark::kMillisecond);

// The floor: the rectangle polygon, no guides.
void BM_BuildConstantPolygons(benchmark::State& state) {
  engine();
  const std::vector<KrRect> box = boxes();
  // Taking the count from the same list makes both benchmarks do equally many builds per
  // iteration.
  const size_t count = presets().size();
  KrShape* s = KrShape::create(1, KrRect());
  int64_t builds = 0;
  for (auto _ : state) {
    for (const KrRect& b : box) {
      for (size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(ShapeBuildOutline(s, b));
    }
    builds += static_cast<int64_t>(box.size() * count);
  }
  state.counters["builds/s"] =
      benchmark::Counter(static_cast<double>(builds), benchmark::Counter::kIsRate);
  delete s;
}
BENCHMARK(BM_BuildConstantPolygons)->Unit(benchmark::kMillisecond);

// Peak heap of 10,000 built shapes (presets in turn, 2 x 1 inch boxes).
void BM_TenThousandShapes(benchmark::State& state) {
  KrBenchEngine& e = engine();
  const std::vector<int32_t> numbers = presets();
  double peak = 0;
  for (auto _ : state) {
    uint32_t before = e.context.m_pHeap->inUse;
    std::vector<KrShape*> shapes;
    shapes.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
      KrShape* s = KrShape::create(numbers[static_cast<size_t>(i) % numbers.size()], KrRect());
      s->m_bOoxmlSource = 1;
      ShapeBuildOutline(s, KrRect(0, 0, 2880, 1440));
      shapes.push_back(s);
    }
    // Read while all 10,000 shapes are alive, so it has to stay ahead of the deletes. Each
    // iteration overwrites it, and the counters report the last one.
    peak = static_cast<double>(e.context.m_pHeap->inUse - before);
    for (KrShape* s : shapes) delete s;
  }
  state.counters["heap_bytes"] = peak;
  state.counters["bytes/shape"] = peak / 10000;
}
BENCHMARK(BM_TenThousandShapes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
