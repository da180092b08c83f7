// Charts: layout and paint of a 10-series, 1,000-point column chart into a
// 1,600 x 1,200 bitmap against the floor of filling the same 10,000 bar
// rectangles straight through the painter; and the parse of a 5 MB chart
// part into the chart model against the XML layer's bare parse of it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "KrBenchEngine.h"
#include "common/streams/KrMemStream.h"
#include "common/geometry/KrRect.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "xml_parser/XmlReader.h"

namespace {

// A column chart part: `series` series of `points` cached values each.
std::string columnChart(int32_t series, int32_t points) {
  std::string xml =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:layout/>"
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>";
  for (int32_t s = 0; s < series; ++s) {
    // The `c:f` range is fixed text and does not follow `points`; the number of values is carried
    // by `c:ptCount`.
    xml += "<c:ser><c:idx val=\"" + std::to_string(s) + "\"/><c:order val=\"" + std::to_string(s) +
           "\"/><c:val><c:numRef><c:f>Sheet1!$B$2:$B$1001</c:f><c:numCache><c:formatCode>General</c:formatCode>"
           "<c:ptCount val=\"" + std::to_string(points) + "\"/>";
    // Values run from 1 to 1000 and depend only on the indices, so every run gets the same chart:
    // series 2, point 30 gives (1110 + 22) % 1000 + 1 = 133. As 37 shares no factor with 1000, a
    // series of 1,000 points takes each value once.
    for (int32_t i = 0; i < points; ++i)
      xml += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string((i * 37 + s * 11) % 1000 + 1) +
             "</c:v></c:pt>";
    xml += "</c:numCache></c:numRef></c:val></c:ser>";
  }
  // The axis ids tie the parts together: the bar chart names axes 1 and 2, and each axis names the
  // other as the one it crosses.
  xml +=
      "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
      "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
      "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:majorGridlines/><c:crossAx val=\"1\"/></c:valAx>"
      "</c:plotArea></c:chart></c:chartSpace>";
  return xml;
}

class NullHandler : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame*) override { return 1; }
};

// State shared by the four benchmarks. The current engine context points at the `context` member
// and the painter is begun on `dib`, so the object has to stay in place while any of them runs.
struct Bench {
  Bench() {
    KrBenchHeapUp(context, int64_t{512} << 20);
    handle = FontEngine::Get();
    dib = std::make_unique<KrDib>();
    dib->create(1600, 1200, 16);
    painter = std::make_unique<KrPainter>();
    painter->begin(dib.get());
    paintPart = columnChart(10, 1000);
    // About 5 MB: 60 series of 2,500 points.
    parsePart = columnChart(60, 2500);
  }
  KrEngineContext context;
  FontEngineHandle* handle = nullptr;
  std::unique_ptr<KrDib> dib;
  std::unique_ptr<KrPainter> painter;
  std::string paintPart, parsePart;
};

// Built on the first call, which each benchmark makes before its timed loop, so generating the
// parts is not timed. It is never deleted, so the context stays current until the process ends.
Bench& Get() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_ColumnChartLayoutPaint(benchmark::State& state) {
  Bench& b = Get();
  auto frame = xlsChartDrawing::createFromXml(b.paintPart.data(), b.paintPart.size());
  if (!frame) {
    state.SkipWithError("chart not read");
    return;
  }
  for (auto _ : state) {
    // Marking the model dirty makes each pass lay the chart out again; without it, later passes
    // could time the paint alone.
    frame->model()->markDirty();
    benchmark::DoNotOptimize(frame->paint(b.painter.get(), KrRect(0, 0, 1600, 1200)));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ColumnChartLayoutPaint)->Unit(benchmark::kMillisecond);

// The floor: the same 10,000 bar rectangles filled straight through the painter.
void BM_BarRectanglesFloor(benchmark::State& state) {
  Bench& b = Get();
  auto frame = xlsChartDrawing::createFromXml(b.paintPart.data(), b.paintPart.size());
  // Painting with a null painter is used here for the layout alone, which has to come before the
  // bar rectangles are read.
  if (!frame || !frame->paint(nullptr, KrRect(0, 0, 1600, 1200))) {
    state.SkipWithError("chart not laid out");
    return;
  }
  std::vector<KrRect> rects;
  // The casts are unchecked and hold only because the part has one bar chart on a category and a
  // value axis.
  auto* plot = static_cast<ChartAxesPlot*>(frame->drawable()->getPlot());
  for (int32_t r = 0; r < plot->getRendererCount(); ++r) {
    auto* bars = static_cast<ChartBarSeries*>(plot->getRendererAt(r));
    for (int32_t i = 0; i < bars->getBarCount(); ++i) {
      const xlsRect& x = bars->getBarRect(i);
      // From origin and size to edges: x 10 with width 3 becomes left 10, right 13.
      rects.emplace_back(x.x, x.y, x.x + x.width, x.y + x.height);
    }
  }
  for (auto _ : state) {
    b.painter->fillSolidRect(0, 0, 1600, 1200, 0xFFFFFF);
    // Restarted in each pass so that all passes paint alike; the step is added before the fill, so
    // the first bar gets 0x5082BE.
    uint32_t colour = 0x4F81BD;
    for (const KrRect& r : rects) b.painter->fillSolidRect(r.left, r.top, r.right, r.bottom, colour += 0x010101);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rects.size()));
}
BENCHMARK(BM_BarRectanglesFloor)->Unit(benchmark::kMillisecond);

void BM_ChartPartParse(benchmark::State& state) {
  Bench& b = Get();
  for (auto _ : state) {
    // A new model for each pass, so no parse meets the contents of the last; making and destroying
    // it is timed too.
    ChartReaderModel model;
    benchmark::DoNotOptimize(model.readXml(b.parsePart.data(), b.parsePart.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.parsePart.size()));
}
BENCHMARK(BM_ChartPartParse)->Unit(benchmark::kMillisecond);

// The floor: the XML layer's parse of the same part with a handler that keeps nothing.
void BM_ChartPartBareParse(benchmark::State& state) {
  Bench& b = Get();
  for (auto _ : state) {
    XmlReader* reader = new XmlReader();
    XmlReader::reset(reader);
    KrMemStream stream(reinterpret_cast<uint8_t*>(&b.parsePart[0]), static_cast<int32_t>(b.parsePart.size()));
    NullHandler handler;
    XmlHandlerBinding binding = {&handler, 0, 0};
    benchmark::DoNotOptimize(XmlReader::parse(&stream, &binding, reader));
    // The stream is a local of this pass and not the reader's to keep, so the pointer is cleared
    // before the release.
    reader->stream = nullptr;
    XmlReader::release(reader);
    delete reader;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.parsePart.size()));
}
BENCHMARK(BM_ChartPartBareParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
