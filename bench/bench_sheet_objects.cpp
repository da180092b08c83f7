// Sheet objects: a sheet of 2,000 pictures and shapes read from an XLSX
// package in memory and painted into a 1920 x 1080 screen. The figures:
// open to the first painted screen, a repaint of the full screen, and the
// same repaint without the objects (the cells alone), in one run; the
// counters give the objects, the pictures in the cache and the engine heap
// taken with the pictures decoded.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "KrBenchEngine.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShapeImagePictures.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "tests/sheet/XlsxDrawingFixture.h"
#include "tests/sheet/XlsxFixture.h"

namespace {

constexpr int32_t kObjects = 2000;
constexpr int32_t kScreenW = 1920, kScreenH = 1080;

// 1,000 filled shapes of five presets and 1,000 pictures of 20 different
// PNG parts, two a cell over 40 columns and 50 rows, with a number in every
// tenth cell.
const std::string& Package() {
  static const std::string bytes = [] {
    using namespace xlsxdraw;
    std::string anchors, rels;
    static const char* const kPresets[] = {"rect", "ellipse", "roundRect", "triangle", "rightArrow"};
    for (int32_t i = 0; i < kObjects; ++i) {
      const int32_t col = (i / 2) % 40, row = (i / 2) / 40;
      std::string object;
      if (i % 2 == 0) {
        object = Shape(i + 2, "s",
                       std::string("<a:prstGeom prst=\"") + kPresets[(i / 2) % 5] +
                           "\"/><a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill>"
                           "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>");
      } else {
        object = Picture(i + 2, ("rP" + std::to_string((i / 2) % 20)).c_str());
      }
      anchors += "<xdr:twoCellAnchor>" + From(col, 0, row, 0) + From(col, 400000, row, 120000, "to") + object +
                 "<xdr:clientData/></xdr:twoCellAnchor>";
    }
    XlsxFixture f = WithDrawing(anchors, [] {
      std::string r;
      for (int32_t k = 0; k < 20; ++k) {
        r += Rel(("rP" + std::to_string(k)).c_str(), "image", "../media/p" + std::to_string(k) + ".png");
      }
      return r;
    }());
    for (int32_t k = 0; k < 20; ++k) {
      // The same pixels under twenty names: the cache keeps each part.
      f.parts.push_back({"xl/media/p" + std::to_string(k) + ".png", kPng});
    }
    std::string data = "<sheetData>";
    for (int32_t r = 1; r <= 60; ++r) {
      data += "<row r=\"" + std::to_string(r) + "\">";
      for (int32_t c = 0; c < 40; c += 10) {
        data += "<c r=\"" + std::string(1, static_cast<char>('A' + c / 10)) + std::to_string(r) + "\"><v>" +
                std::to_string(r * 10 + c) + "</v></c>";
      }
      data += "</row>";
    }
    f.sheets[0] = data + "</sheetData>" + f.sheets[0].substr(std::string("<sheetData/>").size());
    return f.build();
  }();
  return bytes;
}

struct Screen {
  KrDib dib;
  KrPainter painter;
  Screen() {
    dib.create(kScreenW, kScreenH, 16);
    painter.begin(&dib);
  }
};

struct OpenSheet {
  std::unique_ptr<OpenBook> book = std::make_unique<OpenBook>();
  bool ok = book->readFirstSheet(Package());
  xlsSheet* sheet() const { return book->book->getSheet(0); }
};

bool PaintScreen(Screen* screen, xlsBook* book, xlsSheet* sheet) {
  xlsPainter painter;
  painter.attach(book, sheet);
  painter.setDevice(96, 96, 10000);
  const KrRect clip(0, 0, kScreenW, kScreenH);
  return painter.paint(&screen->painter, xlsPainter::pageArea(sheet), 0, 0, &clip);
}

void Counters(benchmark::State& state, const OpenSheet& open) {
  state.counters["objects"] = open.sheet()->peekObjects() != nullptr ? open.sheet()->peekObjects()->count() : 0;
  const PictureCache* cache = open.book->book->peekPictures();
  state.counters["pictures"] = cache != nullptr ? cache->count() : 0;
}

// Open to the first painted screen.
void BM_OpenToFirstScreen(benchmark::State& state) {
  KrBenchHeap heap;
  KrShapeInstallImagePictures();
  Screen screen;
  for (auto _ : state) {
    OpenSheet open;
    if (!open.ok || !PaintScreen(&screen, open.book->book.get(), open.sheet())) {
      state.SkipWithError("the sheet did not open");
      return;
    }
    benchmark::DoNotOptimize(screen.dib.bits());
    state.PauseTiming();
    Counters(state, open);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenToFirstScreen)->Unit(benchmark::kMillisecond);

// A repaint of the full screen with the objects, and without them.
void BM_RepaintScreen(benchmark::State& state) {
  const bool objects = state.range(0) != 0;
  KrBenchHeap heap;
  KrShapeInstallImagePictures();
  Screen screen;
  OpenSheet open;
  if (!open.ok) {
    state.SkipWithError("the sheet did not open");
    return;
  }
  Counters(state, open);
  if (!objects) open.sheet()->getObjects()->clear();
  PaintScreen(&screen, open.book->book.get(), open.sheet());  // pictures decode on the first paint
  for (auto _ : state) {
    PaintScreen(&screen, open.book->book.get(), open.sheet());
    benchmark::DoNotOptimize(screen.dib.bits());
  }
  const KrEngineContext* context = KrGetContext();
  state.counters["heap_bytes"] =
      context != nullptr && context->m_pHeap != nullptr ? static_cast<double>(context->m_pHeap->inUse) : 0;
}
BENCHMARK(BM_RepaintScreen)->Arg(1)->Arg(0)->ArgNames({"objects"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
