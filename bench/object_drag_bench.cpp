// Live feedback of a drawing-object drag on a filled sheet, against full
// repaints of the same 1920 x 1080 screen in the same run: one picture, and
// fifty shapes dragged together, each moved or turned step by step. A
// feedback frame puts the kept screen back and draws the dragged objects'
// images at the pointer; a full repaint paints cells and objects anew. The
// figures are frames per second (the `fps` counter).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KrBenchEngine.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShapeImagePictures.h"
#include "image/KrDib.h"
#include "image/KrDibSplit.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "tests/sheet/XlsxDrawingFixture.h"
#include "tests/sheet/XlsxFixture.h"

namespace {

constexpr int32_t kScreenW = 1920, kScreenH = 1080;
constexpr int32_t kShapes = 50;

// A number in every cell of A1:Z60, one picture over C3:F12 and fifty
// filled shapes over H3:Q22 (the picture is the first object, the shapes
// the others).
const std::string& Package() {
  static const std::string bytes = [] {
    using namespace xlsxdraw;
    std::string anchors = "<xdr:twoCellAnchor>" + From(2, 0, 2, 0) + From(5, 0, 11, 0, "to") +
                          Picture(2, "rP0") + "<xdr:clientData/></xdr:twoCellAnchor>";
    static const char* const kPresets[] = {"rect", "ellipse", "roundRect", "triangle", "rightArrow"};
    for (int32_t i = 0; i < kShapes; ++i) {
      const int32_t col = 7 + (i % 10), row = 2 + (i / 10) * 4;
      anchors += "<xdr:twoCellAnchor>" + From(col, 0, row, 0) + From(col, 500000, row + 3, 0, "to") +
                 Shape(i + 3, "s",
                       std::string("<a:prstGeom prst=\"") + kPresets[i % 5] +
                           "\"/><a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill>"
                           "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>") +
                 "<xdr:clientData/></xdr:twoCellAnchor>";
    }
    XlsxFixture f = WithDrawing(anchors, Rel("rP0", "image", "../media/p0.png"));
    f.parts.push_back({"xl/media/p0.png", kPng});
    std::string data = "<sheetData>";
    for (int32_t r = 1; r <= 60; ++r) {
      data += "<row r=\"" + std::to_string(r) + "\">";
      for (int32_t c = 0; c < 26; ++c)
        data += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r) + "\"><v>" +
                std::to_string(r * 100 + c) + "</v></c>";
      data += "</row>";
    }
    f.sheets[0] = data + "</sheetData>" + f.sheets[0].substr(std::string("<sheetData/>").size());
    return f.build();
  }();
  return bytes;
}

struct Scene {
  KrBenchHeap heap;
  std::unique_ptr<OpenBook> book = std::make_unique<OpenBook>();
  xlsPainter view;
  KrDib screen, kept;
  KrPainter target;
  std::vector<xlsSheetObj*> dragged;
  bool ok = false;

  // `shapes`: the fifty shapes, else the picture.
  explicit Scene(bool shapes) {
    KrShapeInstallImagePictures();
    // Pictures scale on this thread alone: the figures are the feedback's.
    KrDibSetSplitPolicy(KrDibSplitPolicy::kNever);
    if (!book->readFirstSheet(Package())) return;
    xlsSheet* sheet = book->book->getSheet(0);
    view.attach(book->book.get(), sheet);
    view.setDevice(96, 96, 10000);
    if (screen.create(kScreenW, kScreenH, 16) != 1 || kept.create(kScreenW, kScreenH, 16) != 1) return;
    if (!target.begin(&screen) || !paint()) return;
    std::memcpy(kept.bits(), screen.bits(), static_cast<size_t>(screen.imageSize()));
    const xlsSheetObjList* list = sheet->peekObjects();
    if (list == nullptr || list->count() != kShapes + 1) return;
    for (int32_t i = shapes ? 1 : 0; i < (shapes ? list->count() : 1); ++i) dragged.push_back(list->at(i));
    ok = true;
  }
  bool paint() {
    const KrRect clip(0, 0, kScreenW, kScreenH);
    return view.paint(&target, xlsPainter::pageArea(book->book->getSheet(0)), 0, 0, &clip);
  }
  // Every dragged object pressed on its body (9) or its turning handle (8).
  void begin(int32_t handle) {
    for (xlsSheetObj* o : dragged) {
      KrRect r;
      view.objectRect(o, &r);
      const KrRect h = o->getHandleRect(r, handle == 8 ? 8 : 0);
      const int32_t x = handle == 8 ? (h.left + h.right) / 2 : (r.left + r.right) / 2;
      const int32_t y = handle == 8 ? (h.top + h.bottom) / 2 : (r.top + r.bottom) / 2;
      o->beginTracking(r, handle, x, y);
    }
  }
  // One feedback frame: the kept screen back, each object's image drawn
  // where the pointer took it.
  bool frame(int32_t step, int32_t handle) {
    std::memcpy(screen.bits(), kept.bits(), static_cast<size_t>(screen.imageSize()));
    bool drawn = true;
    for (xlsSheetObj* o : dragged) {
      const int32_t dx = handle == 8 ? (step % 40) * 5 : (step % 60) * 3, dy = handle == 8 ? 0 : (step % 60) * 2;
      o->trackTo(&view, o->track.pointer.x + dx, o->track.pointer.y + dy, false);
      drawn = drawTrackingImage(&view, o, &target, 0, 0) && drawn;
    }
    return drawn;
  }
};

// Frames of live feedback: range(0) 0 the picture, 1 the fifty shapes;
// range(1) 9 moved, 8 turned.
void BM_DragFeedback(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  if (!scene.ok) {
    state.SkipWithError("the sheet did not open");
    return;
  }
  const int32_t handle = static_cast<int32_t>(state.range(1));
  scene.begin(handle);
  int32_t step = 1;
  for (auto _ : state) {
    if (!scene.frame(step++, handle)) {
      state.SkipWithError("a feedback frame was not drawn");
      return;
    }
    benchmark::DoNotOptimize(scene.screen.bits());
  }
  for (xlsSheetObj* o : scene.dragged) o->cancelTracking();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = static_cast<double>(scene.dragged.size());
}
BENCHMARK(BM_DragFeedback)
    ->Args({0, 9})
    ->Args({0, 8})
    ->Args({1, 9})
    ->Args({1, 8})
    ->ArgNames({"shapes", "handle"})
    ->Unit(benchmark::kMillisecond);

// Full repaints of the same screen with the objects moved a step each
// time (range(0) as above).
void BM_FullRepaint(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  if (!scene.ok) {
    state.SkipWithError("the sheet did not open");
    return;
  }
  KrRect start;
  int32_t step = 0;
  for (auto _ : state) {
    // Each object moved by a pixel and back, so the paint lays it out anew.
    for (xlsSheetObj* o : scene.dragged) {
      scene.view.objectRect(o, &start);
      const int32_t d = (step & 1) != 0 ? -1 : 1;
      o->applyTrackedRectWith(&scene.view, KrRect(start.left + d, start.top, start.right + d, start.bottom), 0);
    }
    ++step;
    if (!scene.paint()) {
      state.SkipWithError("the screen was not painted");
      return;
    }
    benchmark::DoNotOptimize(scene.screen.bits());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = static_cast<double>(scene.dragged.size());
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->ArgNames({"shapes"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
