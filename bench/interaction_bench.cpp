// Interaction drawing against plain references over the same work:
//
// - one frame of a floating-image drag (restore the strips the move
//   uncovered, draw the picture) of a 1,000 x 800 picture over a 1080 x 1920
//   page, straight and turned by 30 degrees (the turning square restored),
//   beside a memcpy of the picture's 1.6 MB;
// - a 2,000-point pen stroke smoothed and drawn: into a Bezier chain drawn
//   with poly-Bezier, and into the stroke generator's outline drawn as a
//   float polyline, beside the same points drawn as a plain polyline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/services/KrUnits.h"
#include "graphics/geometry/BInterpolationGenerator.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrPenStrokeSmooth.h"
#include "image/DibAlloc.h"
#include "image/ImageDesc.h"
#include "image/KrDib.h"

namespace {

constexpr int kPageWidth = 1080;
constexpr int kPageHeight = 1920;
constexpr int kPictureWidth = 1000;
constexpr int kPictureHeight = 800;
constexpr size_t kPictureBytes = size_t{kPictureWidth} * kPictureHeight * 2;
constexpr int kStrokePoints = 2000;

KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{512} << 20); }

// A page and a picture with busy pixels.
struct DragScene {
  DragScene() {
    Engine();
    page.create(kPageWidth, kPageHeight, 16);
    auto* p = reinterpret_cast<uint16_t*>(page.bits());
    for (size_t i = 0; i < size_t{kPageWidth} * kPageHeight; ++i) {
      p[i] = static_cast<uint16_t>((i * 2654435761u) >> 15);
    }
    scratch.resize(kPictureBytes);
  }
  KrDib* newPicture() const {
    KrDib* image = new KrDib();
    image->create(kPictureWidth, kPictureHeight, 16);
    auto* q = reinterpret_cast<uint16_t*>(image->bits());
    for (size_t i = 0; i < size_t{kPictureWidth} * kPictureHeight; ++i) {
      q[i] = static_cast<uint16_t>(i * 40503u);
    }
    return image;
  }
  KrDib page;
  std::vector<uint8_t> scratch;
};

DragScene& Scene() {
  static DragScene scene;
  return scene;
}

void BM_PictureMemcpy(benchmark::State& state) {
  DragScene& s = Scene();
  KrDib* picture = s.newPicture();
  for (auto _ : state) {
    std::memcpy(s.scratch.data(), picture->bits(), kPictureBytes);
    benchmark::ClobberMemory();
  }
  delete picture;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}
BENCHMARK(BM_PictureMemcpy)->Unit(benchmark::kMillisecond);

void DragFrames(benchmark::State& state, int32_t angle) {
  DragScene& s = Scene();
  ImageDesc desc{};
  if (!ImageRenderPrepare(&desc, s.page.dib(), s.newPicture(), 0, 0)) {
    ImageDescFree(&desc);
    state.SkipWithError("no floating image");
    return;
  }
  int32_t x = 40, y = 500, step = 0;
  ImageRestoreMoved(&desc, x, y, 0, 0);
  ImageDrawCentered(&desc, x, y, angle);
  for (auto _ : state) {
    // Back and forth by a few pixels, as a finger moves between frames.
    const int32_t dx = (step++ & 8) != 0 ? -3 : 3;
    x += dx;
    y += dx;
    ImageRestoreMoved(&desc, x, y, angle != 0 ? 1 : 0, 0);
    ImageDrawCentered(&desc, x, y, angle);
    benchmark::ClobberMemory();
  }
  ImageDrawDibAt(&desc, 0, 0, 0, 1);
  ImageDescFree(&desc);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}

void BM_DragFrame(benchmark::State& state) { DragFrames(state, 0); }
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

void BM_DragFrameTurned30(benchmark::State& state) { DragFrames(state, 30); }
BENCHMARK(BM_DragFrameTurned30)->Unit(benchmark::kMillisecond);

// A 2,000-sample stroke across the page: a wave with jitter, 8 ms apart.
struct StrokeScene {
  StrokeScene() {
    Engine();
    target.create(kPageWidth, kPageHeight, 16);
    for (int i = 0; i < kStrokePoints; ++i) {
      const double t = i / double(kStrokePoints);
      points.emplace_back(static_cast<int32_t>(40 + 1000 * t + (i % 3)),
                          static_cast<int32_t>(960 + 700 * std::sin(t * 18) + (i % 2)));
      times.push_back(static_cast<uint32_t>(8 * i));
    }
  }
  KrDib target;
  std::vector<KrPoint> points;
  std::vector<uint32_t> times;
};

StrokeScene& Stroke() {
  static StrokeScene scene;
  return scene;
}

struct Painter {
  explicit Painter(KrDib* target) : painter(new KrPainter()), pen(1, 3, 20, 40, 160) {
    pen.m_nCap = 2;
    pen.m_nJoin = 3;
    painter->begin(target);
    painter->selectPen(&pen);
  }
  ~Painter() { painter->selectPen(nullptr); }
  std::unique_ptr<KrPainter> painter;
  KrPen pen;
};

void BM_StrokePolyline(benchmark::State& state) {
  StrokeScene& s = Stroke();
  Painter p(&s.target);
  for (auto _ : state) {
    p.painter->drawPolyline(s.points.data(), kStrokePoints);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kStrokePoints);
}
BENCHMARK(BM_StrokePolyline)->Unit(benchmark::kMicrosecond);

void BM_StrokeBezierChain(benchmark::State& state) {
  StrokeScene& s = Stroke();
  Painter p(&s.target);
  for (auto _ : state) {
    // In batches of 16 points, as they arrive, then the pen-up batch.
    KrPointList raw, chain;
    for (int i = 0; i < kStrokePoints; ++i) {
      raw.append(s.points[i]);
      if (raw.count() >= 16) SmoothStrokePoints(&raw, &chain, false);
    }
    SmoothStrokePoints(&raw, &chain, true);
    const KrPoint* c = chain.elementAt(0);
    p.painter->moveTo(c[0].x, c[0].y);
    p.painter->polyBezierTo(c + 1, chain.count() - 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kStrokePoints);
}
BENCHMARK(BM_StrokeBezierChain)->Unit(benchmark::kMicrosecond);

void BM_StrokeInkOutline(benchmark::State& state) {
  StrokeScene& s = Stroke();
  Painter p(&s.target);
  for (auto _ : state) {
    PenStroke stroke;
    stroke.begin(-1, false);
    std::vector<KrPoint> points = s.points;
    std::vector<uint32_t> times = s.times;
    stroke.generator.addSourcePoints(points.data(), times.data(), nullptr, kStrokePoints, true,
                                     true);
    p.painter->drawPolylineF(stroke.points.data(), static_cast<uint32_t>(stroke.points.size()),
                             nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kStrokePoints);
}
BENCHMARK(BM_StrokeInkOutline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
