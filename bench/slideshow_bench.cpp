// The slide show's renderer on Mesa's surfaceless OpenGL ES (llvmpipe) at
// 1,280 x 720: frames per second of each transition family, with the ratio
// to one full-screen textured quad of the same program (counter vs_quad,
// below 1 when a frame costs more than the quad); the uploads of a show's
// start against glTexImage2D of the same bytes; and the idle step after an
// effect.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "image/KrDib.h"
#include "platform/BTime.h"
#include "slideshow/GlesSlideShowRenderer.h"
#include "tools/gles/KrGlesSurfaceless.h"

namespace {

constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;

uint32_t g_ticks = 1000000u;
uint32_t benchTicks() { return g_ticks; }
bool noLocalTime(int*, int*, int*, int*, int*, int*, int*) { return false; }
const BClock kClock = {&benchTicks, &noLocalTime};

void paintSlide(KrDib* dib, bool stripes) {
  uint8_t* bits = dib->bits();
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const uint16_t v = stripes ? (((x + y) / 24) % 2 ? 0xFFE0 : 0x811F)
                                 : ((x % 32 == 0 || y % 32 == 0)   ? 0
                                    : (x < kW / 2) == (y < kH / 2) ? 0xF800
                                                                   : 0x07FF);
      bits[(y * kW + x) * 2] = static_cast<uint8_t>(v);
      bits[(y * kW + x) * 2 + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
}

// The process's context, target and renderer.
struct Show {
  KrGlesSurfaceless gl;
  KrDib target;
  GlesSlideShowRenderer renderer;
  KrDib* slide = nullptr;  // the renderer's
  bool ready = false;
  double quadSeconds = 0;  // one full-screen quad, drawn and finished

  static Show& get() {
    static Show* show = make();
    return *show;
  }

  static Show* make() {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    KrBenchEngine::get(int64_t{512} << 20);
    BSetClock(&kClock);
    auto* s = new Show();
    if (!s->gl.open(kW, kH) || s->target.create(kW, kH, 16) != 1) return s;
    s->slide = KrDibNew();
    if (s->slide == nullptr || s->slide->create(kW, kH, 16) != 1) return s;
    paintSlide(s->slide, false);
    if (s->renderer.initStation(s->target.dib(), 0, 0, s->slide, 0, 0, 0, 0, 0, 0) != 1) return s;
    paintSlide(s->slide, true);
    s->ready = true;
    // The reference: one textured quad over the whole slide.
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) s->drawQuad();
    s->quadSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / 200;
    return s;
  }

  void drawQuad() {
    renderer.resetFrame();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderer.m_texFront));
    renderer.drawFullSlide();
    glFinish();
  }
};

void BM_FullScreenQuad(benchmark::State& state) {
  Show& show = Show::get();
  if (!show.ready) {
    state.SkipWithError("no surfaceless OpenGL ES context");
    return;
  }
  for (auto _ : state) show.drawQuad();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullScreenQuad)->Unit(benchmark::kMillisecond)->UseRealTime();

// One family: a station of 100 s whose clock steps 100 ms a frame through
// its first 99.9 s, so every progress is drawn and the station never ends.
void BM_Transition(benchmark::State& state) {
  Show& show = Show::get();
  if (!show.ready) {
    state.SkipWithError("no surfaceless OpenGL ES context");
    return;
  }
  const int32_t id = static_cast<int32_t>(state.range(0));
  const uint32_t base = g_ticks;
  if (show.renderer.updateStation(id, 100000, 0, 0, 0, 2) != 1) {
    state.SkipWithError("the station did not start");
    return;
  }
  int64_t frame = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    g_ticks = base + static_cast<uint32_t>(1 + frame++ % 999) * 100000u;
    show.renderer.nextStation();
    glFinish();
  }
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
      static_cast<double>(frame);
  state.SetItemsProcessed(state.iterations());
  state.counters["fps"] = 1.0 / perFrame;
  state.counters["vs_quad"] = show.quadSeconds / perFrame;
  show.renderer.stopStation(false);
  g_ticks = base + 200000000u;
}
BENCHMARK(BM_Transition)
    ->ArgName("id")
    ->Arg(1)    // fade
    ->Arg(63)   // flash
    ->Arg(61)   // layered soft wipe
    ->Arg(8)    // wipe
    ->Arg(30)   // diagonal wipe
    ->Arg(26)   // split
    ->Arg(34)   // circle
    ->Arg(25)   // wheel of eight spokes
    ->Arg(40)   // push
    ->Arg(37)   // spin zoom
    ->Arg(102)  // zoom
    ->Arg(86)   // swap
    ->Arg(64)   // ripple
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 3-D families, one id each (layered ones without their layer pictures:
// the slots then hold black, the cost is the same).
BENCHMARK(BM_Transition)
    ->ArgName("id")
    ->Arg(13)   // tilted slide-out
    ->Arg(43)   // tilted slide-in
    ->Arg(104)  // layered slide
    ->Arg(116)  // layered doors
    ->Arg(122)  // layered zoom
    ->Arg(92)   // cube
    ->Arg(127)  // page lift
    ->Arg(129)  // curl in
    ->Arg(137)  // curl off
    ->Arg(139)  // page turn
    ->Arg(131)  // curtains
    ->Arg(134)  // fan lift
    ->Arg(132)  // cloth
    ->Arg(143)  // paper plane
    ->Arg(145)  // paper bird
    ->Arg(135)  // shatter
    ->Arg(136)  // crumple
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The tile, strip and gallery turns, one id a renderer (layered ones with
// black slots, as above).
BENCHMARK(BM_Transition)
    ->ArgName("id")
    ->Arg(96)   // doors
    ->Arg(98)   // box turn
    ->Arg(88)   // card flip
    ->Arg(78)   // tile vortex
    ->Arg(82)   // shred in strips
    ->Arg(84)   // shred in tiles
    ->Arg(90)   // gallery with reflections
    ->Arg(110)  // layered gallery
    ->Arg(108)  // wheel swing
    ->Arg(112)  // centre turn
    ->Arg(118)  // box-face turn
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The start of a shatter or crumple station: its first frame, tables and
// vertex arrays included.
void BM_MeshStationStart(benchmark::State& state) {
  Show& show = Show::get();
  if (!show.ready) {
    state.SkipWithError("no surfaceless OpenGL ES context");
    return;
  }
  const int32_t id = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    if (show.renderer.updateStation(id, 100000, 0, 0, 0, 2) != 1) {
      state.SkipWithError("the station did not start");
      return;
    }
    glFinish();
    state.PauseTiming();
    show.renderer.stopStation(false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeshStationStart)
    ->ArgName("id")
    ->Arg(135)
    ->Arg(136)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A show's start: the program, the back picture and both slide uploads.
void BM_InitStation(benchmark::State& state) {
  Show& show = Show::get();
  if (!show.ready) {
    state.SkipWithError("no surfaceless OpenGL ES context");
    return;
  }
  GlesSlideShowRenderer renderer;
  KrDib target;
  target.create(kW, kH, 16);
  for (auto _ : state) {
    state.PauseTiming();
    KrDib* slide = KrDibNew();
    slide->create(kW, kH, 16);
    paintSlide(slide, true);
    state.ResumeTiming();
    // Duration 0 with no effect: the start and its one plain frame.
    renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0);
    glFinish();
  }
  renderer.destroy();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InitStation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes handed to GL directly: two RGB textures of the slide.
void BM_TexImage2D(benchmark::State& state) {
  Show& show = Show::get();
  if (!show.ready) {
    state.SkipWithError("no surfaceless OpenGL ES context");
    return;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(kW) * kH * 3, 0x80);
  GLuint names[2] = {0, 0};
  glGenTextures(2, names);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (auto _ : state) {
    for (GLuint name : names) {
      glBindTexture(GL_TEXTURE_2D, name);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kW, kH, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }
    glFinish();
  }
  glDeleteTextures(2, names);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TexImage2D)->Unit(benchmark::kMillisecond)->UseRealTime();

// The timer's tick after an effect has ended: the finished slide again.
void BM_IdleStep(benchmark::State& state) {
  Show& show = Show::get();
  if (!show.ready) {
    state.SkipWithError("no surfaceless OpenGL ES context");
    return;
  }
  show.renderer.updateStation(8, 0, 0, 0, 0, 2);  // ends at once, stays an effect
  for (auto _ : state) {
    show.renderer.nextStation();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
