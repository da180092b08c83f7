// Chart parts of documents: a 50-series column chart part read into its
// record tree, built into the chart model and painted the first time,
// against the XLSX streaming road over the same bytes; and one drag frame
// of the chart view (the moved plot laid out and the chart repainted)
// against a full repaint of a chart laid out from scratch.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "KrBenchEngine.h"
#include "common/geometry/KrRect.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/view/xlsChartView.h"

namespace {

// A column chart part: `series` named series of `points` cached values,
// with categories, a title and a legend.
std::string columnChart(int32_t series, int32_t points) {
  std::string xml =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>"
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Figures</a:t></a:r></a:p></c:rich></c:tx></c:title>"
      "<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>";
  for (int32_t s = 0; s < series; ++s) {
    xml += "<c:ser><c:idx val=\"" + std::to_string(s) + "\"/><c:order val=\"" + std::to_string(s) +
           "\"/><c:tx><c:strRef><c:f>Sheet1!$A$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>S" +
           std::to_string(s) + "</c:v></c:pt></c:strCache></c:strRef></c:tx>"
           "<c:spPr><a:solidFill><a:srgbClr val=\"4F81BD\"><a:lumMod val=\"75000\"/></a:srgbClr></a:solidFill></c:spPr>"
           "<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$41</c:f><c:strCache><c:ptCount val=\"" + std::to_string(points) + "\"/>";
    for (int32_t i = 0; i < points; ++i)
      xml += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>C" + std::to_string(i) + "</c:v></c:pt>";
    xml += "</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:f>Sheet1!$B$2:$B$41</c:f><c:numCache>"
           "<c:formatCode>General</c:formatCode><c:ptCount val=\"" + std::to_string(points) + "\"/>";
    for (int32_t i = 0; i < points; ++i)
      xml += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string((i * 37 + s * 11) % 1000 + 1) +
             "</c:v></c:pt>";
    xml += "</c:numCache></c:numRef></c:val></c:ser>";
  }
  xml +=
      "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
      "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
      "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:majorGridlines/><c:crossAx val=\"1\"/></c:valAx>"
      "</c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend></c:chart></c:chartSpace>";
  return xml;
}

struct Bench {
  Bench() {
    KrBenchHeapUp(context, int64_t{512} << 20);
    handle = FontEngine::Get();
    dib = std::make_unique<KrDib>();
    dib->create(1200, 800, 16);
    painter = std::make_unique<KrPainter>();
    painter->begin(dib.get());
    part = columnChart(50, 40);
  }
  KrEngineContext context;
  FontEngineHandle* handle = nullptr;
  std::unique_ptr<KrDib> dib;
  std::unique_ptr<KrPainter> painter;
  std::string part;
};

Bench& Get() {
  static Bench* bench = new Bench();
  return *bench;
}

// Record tree, model and first paint.
void BM_RecordRoadFirstPaint(benchmark::State& state) {
  Bench& b = Get();
  for (auto _ : state) {
    auto chart = xlsChartDrawing::createFromRecords(b.part.data(), b.part.size());
    if (!chart) {
      state.SkipWithError("chart not built");
      return;
    }
    benchmark::DoNotOptimize(chart->paint(b.painter.get(), KrRect(0, 0, 1200, 800)));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.part.size()));
}
BENCHMARK(BM_RecordRoadFirstPaint)->Unit(benchmark::kMillisecond);

// The streaming road over the same bytes.
void BM_StreamingRoadFirstPaint(benchmark::State& state) {
  Bench& b = Get();
  for (auto _ : state) {
    auto chart = xlsChartDrawing::createFromXml(b.part.data(), b.part.size());
    if (!chart) {
      state.SkipWithError("chart not read");
      return;
    }
    benchmark::DoNotOptimize(chart->paint(b.painter.get(), KrRect(0, 0, 1200, 800)));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.part.size()));
}
BENCHMARK(BM_StreamingRoadFirstPaint)->Unit(benchmark::kMillisecond);

// One drag frame: the plot moved by a pixel (laid out again) and the view repainted.
void BM_ViewDragFrame(benchmark::State& state) {
  Bench& b = Get();
  auto chart = xlsChartDrawing::createFromRecords(b.part.data(), b.part.size());
  if (!chart) {
    state.SkipWithError("chart not built");
    return;
  }
  xlsChartLayoutRect& l = chart->model()->getPlot()->layout;
  l.automatic = 0;
  l.x = l.y = 0.2;
  l.w = l.h = 0.5;
  xlsChartView view(chart->model());
  view.layout(xlsRect(0, 0, 1200, 800));
  xlsChartTracker tracker(&view);
  const xlsRect plot = view.elementRect(kChartKindPlot);
  int32_t x = plot.getCenterX(), y = plot.getCenterY();
  tracker.pointerDown(x, y);
  int32_t step = 1;
  for (auto _ : state) {
    x += step;
    if (x > plot.getCenterX() + 100 || x < plot.getCenterX() - 100) step = -step;
    tracker.pointerMove(x, y);
    view.paint(b.painter.get());
  }
  tracker.pointerUp(x, y);
}
BENCHMARK(BM_ViewDragFrame)->Unit(benchmark::kMillisecond);

// A full repaint: the chart laid out from scratch and painted.
void BM_ViewFullRepaint(benchmark::State& state) {
  Bench& b = Get();
  auto chart = xlsChartDrawing::createFromRecords(b.part.data(), b.part.size());
  if (!chart) {
    state.SkipWithError("chart not built");
    return;
  }
  for (auto _ : state) {
    chart->model()->markDirty();
    benchmark::DoNotOptimize(chart->paint(b.painter.get(), KrRect(0, 0, 1200, 800)));
  }
}
BENCHMARK(BM_ViewFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
