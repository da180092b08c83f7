// Font engine throughput: glyphs drawn per second from the glyph cache and
// with the cache emptied before every string, at 12 and 48 pixels, and the
// time to measure a 10,000-character line.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"

namespace {

// One engine context, heap and font engine for the whole run.
struct Engine {
  // The context is set before the heap calls, and the heap must exist before its limit is set
  // through context.m_pHeap.
  Engine() {
    KrSetContext(&context);
    int64_t budget = 256 << 20;
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    // 256 << 20 is 268,435,456, which fits a 32-bit integer, so the cast loses nothing.
    context.m_pHeap->limit = static_cast<int32_t>(budget);
    handle = FontEngine::Get();
    dib = std::make_unique<KrDib>();
    dib->create(1024, 256, 16);
    painter = std::make_unique<KrPainter>();
    painter->begin(dib.get());
    const char* sample = "The quick brown fox jumps over the lazy dog. 0123456789 ";
    uint16_t units[64];
    int n = 0;
    // The sample has 56 characters, within the 64 units; a longer one may need a larger array.
    for (; sample[n] != 0; ++n) units[n] = static_cast<uint8_t>(sample[n]);
    line.setUnicodeCodes(units, n);
    // Accented Latin: no reference widths, so every glyph is rendered.
    uint16_t accented[48];
    for (int i = 0; i < 48; ++i) accented[i] = static_cast<uint16_t>(0xC0 + i);
    text.setUnicodeCodes(accented, 48);
    uint16_t name[] = {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's'};
    // The name has no terminator, so its length of 11 is passed. A null handle is let through
    // here; the benchmarks check it and skip with an error.
    if (handle != nullptr) handle->engine->SetFaceName(name, 11);
  }
  KrEngineContext context;
  FontEngineHandle* handle = nullptr;
  std::unique_ptr<KrDib> dib;
  std::unique_ptr<KrPainter> painter;
  KrString line;
  KrString text;
};

Engine& Get() {
  static Engine* engine = new Engine();
  return *engine;
}

void DrawGlyphs(benchmark::State& state, bool cached) {
  Engine& g = Get();
  if (g.handle == nullptr) {
    state.SkipWithError("no font engine");
    return;
  }
  FontEngine* e = g.handle->engine;
  // The engine is shared, so each benchmark sets its own size and doesn't depend on which ran
  // before.
  e->SetSize(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    // Cleared inside the timed loop, so the cost of emptying the cache is part of the uncached
    // figure.
    if (!cached) e->cache->Clear();
    benchmark::DoNotOptimize(
        e->DrawString(g.painter.get(), 0, 40, &g.text, g.text.length(), nullptr));
  }
  // kIsRate divides by elapsed time: 1,000 iterations of 48 glyphs in 0.5 seconds give 96,000
  // glyphs/s.
  state.counters["glyphs/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * g.text.length(), benchmark::Counter::kIsRate);
}

void BM_DrawCached(benchmark::State& state) { DrawGlyphs(state, true); }
void BM_DrawUncached(benchmark::State& state) { DrawGlyphs(state, false); }
BENCHMARK(BM_DrawCached)->Arg(12)->Arg(48);
BENCHMARK(BM_DrawUncached)->Arg(12)->Arg(48);

void BM_MeasureLine10000(benchmark::State& state) {
  Engine& g = Get();
  if (g.handle == nullptr) {
    state.SkipWithError("no font engine");
    return;
  }
  FontEngine* e = g.handle->engine;
  e->SetSize(12);
  KrString big;
  uint16_t units[10000];
  for (int i = 0; i < 10000; ++i) {
    // Every seventh character is accented, the rest cycle through the sample: 0 gives 0xC0, 7
    // gives 0xC7, 8 gives the 'k' of "quick". As 7 and 48 share no factor, all 48 accented codes
    // turn up within each 336 characters.
    units[i] = i % 7 == 0 ? static_cast<uint16_t>(0xC0 + i % 48)
                          : g.line.unicode()[i % g.line.length()].ucs;
  }
  big.setUnicodeCodes(units, 10000);
  for (auto _ : state) {
    int32_t sum = 0;
    for (int i = 0; i < 10000; ++i) sum += e->CharWidth(big.unicode()[i].ucs);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MeasureLine10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
