// Chart types: layout and paint of a 10-series, 1,000-point chart of each
// family into a 1,600 x 1,200 bitmap, next to the column chart of the same
// data (compare the figures of one run); and a trendline's fit through the
// sheet's regression functions against a direct least-squares fit of the
// same 1,000 points.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "KrBenchEngine.h"
#include "common/geometry/KrRect.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/chart/draw/ChartTrendline.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/model/xlsChartTypeOptions.h"

namespace {

// Kind picks the number pattern. Kind 0 gives (i * 37 + s * 11) % 1000 + 1, so point 30 of series
// 2 is 1132 % 1000 + 1 = 133; as 37 shares no factor with 1000, a series of 1,000 points takes
// each value from 1 to 1000 once. Kind 1 counts 1, 2, 3 and ignores the series; any other kind
// stays within 1 to 50.
std::string values(const char* tag, int32_t points, int32_t s, int32_t kind) {
  // The numbers are written as literals inside the part, so the chart needs no worksheet behind
  // it.
  std::string xml = std::string("<c:") + tag + "><c:numLit><c:ptCount val=\"" + std::to_string(points) + "\"/>";
  for (int32_t i = 0; i < points; ++i) {
    const int32_t v = kind == 0 ? (i * 37 + s * 11) % 1000 + 1 : kind == 1 ? i + 1 : (i * 13 + s) % 50 + 1;
    xml += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(v) + "</c:v></c:pt>";
  }
  return xml + "</c:numLit></c:" + tag + ">";
}

// A chart part of one family: `group` the chart-group element, `series`
// series of `points` values (X values and bubble sizes where the family
// has them).
std::string chart(const std::string& group, const std::string& extra, int32_t series, int32_t points, bool xy,
                  bool bubbles, bool axes = true) {
  // The group name opens and closes the same element, and extra goes straight after the opening
  // tag, ahead of the series.
  std::string xml =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:layout/><c:" +
      group + ">" + extra;
  for (int32_t s = 0; s < series; ++s) {
    xml += "<c:ser><c:idx val=\"" + std::to_string(s) + "\"/><c:order val=\"" + std::to_string(s) + "\"/>";
    // X values come first, then Y values, then bubble sizes. A family without X values writes the
    // same kind 0 numbers under val instead of yVal, so the families plot the same data.
    if (xy) xml += values("xVal", points, s, 1);
    xml += values(xy ? "yVal" : "val", points, s, 0);
    if (bubbles) xml += values("bubbleSize", points, s, 2);
    xml += "</c:ser>";
  }
  // These two ids must match the axes written after the group, which also name each other through
  // crossAx.
  if (axes) xml += "<c:axId val=\"1\"/><c:axId val=\"2\"/>";
  xml += "</c:" + group + ">";
  if (axes) {
    // An X/Y family gets a value axis along the bottom, the others a category axis; both use id 1.
    xml += xy ? "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
              : "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>";
    xml += "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:majorGridlines/><c:crossAx val=\"1\"/>"
           "</c:valAx>";
  }
  return xml + "</c:plotArea></c:chart></c:chartSpace>";
}

// The engine context, font engine, bitmap and painter shared by the chart benchmarks. The bitmap
// has to be created before the painter begins on it and must stay alive while the painter draws.
struct Bench {
  Bench() {
    KrBenchHeapUp(context, int64_t{512} << 20);
    handle = FontEngine::Get();
    dib = std::make_unique<KrDib>();
    dib->create(1600, 1200, 16);
    painter = std::make_unique<KrPainter>();
    painter->begin(dib.get());
  }
  KrEngineContext context;
  FontEngineHandle* handle = nullptr;
  std::unique_ptr<KrDib> dib;
  std::unique_ptr<KrPainter> painter;
};

Bench& Get() {
  // Built on the first call and not deleted, so no destructor runs at exit. The benchmarks paint
  // over one another's output in the same bitmap.
  static Bench* bench = new Bench();
  return *bench;
}

// Reads the part once outside the timed loop, then times repeated paints of that one chart. The
// items argument is the number of points credited to one paint.
void run(benchmark::State& state, const std::string& part, int64_t items) {
  Bench& b = Get();
  auto frame = xlsChartDrawing::createFromXml(part.data(), part.size());
  if (!frame) {
    // The return leaves before the loop and the item count, so an unreadable part shows as an
    // error and not as a very fast chart.
    state.SkipWithError("chart not read");
    return;
  }
  for (auto _ : state) {
    // Marking the model dirty before each paint keeps layout inside the measured time; otherwise
    // later iterations could measure painting alone.
    frame->model()->markDirty();
    benchmark::DoNotOptimize(frame->paint(b.painter.get(), KrRect(0, 0, 1600, 1200)));
  }
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_Column(benchmark::State& state) {
  // The static keeps the XML from being built again when the library calls the function several
  // times to settle its iteration count.
  static const std::string part =
      chart("barChart", "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>", 10, 1000, false, false);
  run(state, part, 10000);
}
BENCHMARK(BM_Column)->Unit(benchmark::kMillisecond);

void BM_Line(benchmark::State& state) {
  static const std::string part = chart("lineChart", "<c:grouping val=\"standard\"/>", 10, 1000, false, false);
  run(state, part, 10000);
}
BENCHMARK(BM_Line)->Unit(benchmark::kMillisecond);

// Series values add up at each category: at the first one they are 1, 12, 23 and so on to 100, a
// stack of 505.
void BM_StackedArea(benchmark::State& state) {
  static const std::string part = chart("areaChart", "<c:grouping val=\"stacked\"/>", 10, 1000, false, false);
  run(state, part, 10000);
}
BENCHMARK(BM_StackedArea)->Unit(benchmark::kMillisecond);

// The part still holds ten series, but a pie shows one, so 1,000 items are counted. Compare its
// time per paint with the other families, not its items per second.
void BM_Pie(benchmark::State& state) {
  static const std::string part = chart("pieChart", "<c:varyColors val=\"1\"/>", 10, 1000, false, false, false);
  run(state, part, 1000);
}
BENCHMARK(BM_Pie)->Unit(benchmark::kMillisecond);

// No axes, as for the pie, but each series is a ring of its own, so all 10,000 points count.
void BM_Doughnut(benchmark::State& state) {
  static const std::string part = chart("doughnutChart", "<c:holeSize val=\"50\"/>", 10, 1000, false, false, false);
  run(state, part, 10000);
}
BENCHMARK(BM_Doughnut)->Unit(benchmark::kMillisecond);

void BM_Radar(benchmark::State& state) {
  static const std::string part = chart("radarChart", "<c:radarStyle val=\"marker\"/>", 10, 1000, false, false);
  run(state, part, 10000);
}
BENCHMARK(BM_Radar)->Unit(benchmark::kMillisecond);

void BM_Scatter(benchmark::State& state) {
  static const std::string part = chart("scatterChart", "<c:scatterStyle val=\"lineMarker\"/>", 10, 1000, true, false);
  run(state, part, 10000);
}
BENCHMARK(BM_Scatter)->Unit(benchmark::kMillisecond);

// Each point carries an X, a Y and a size, so the part holds 30,000 numbers while 10,000 items are
// counted.
void BM_Bubble(benchmark::State& state) {
  static const std::string part = chart("bubbleChart", "", 10, 1000, true, true);
  run(state, part, 10000);
}
BENCHMARK(BM_Bubble)->Unit(benchmark::kMillisecond);

void BM_Stock(benchmark::State& state) {
  static const std::string part = chart("stockChart", "<c:hiLowLines/><c:upDownBars/>", 10, 1000, false, false);
  run(state, part, 10000);
}
BENCHMARK(BM_Stock)->Unit(benchmark::kMillisecond);

void BM_Surface(benchmark::State& state) {
  static const std::string part = chart("surfaceChart", "", 10, 1000, false, false);
  run(state, part, 10000);
}
BENCHMARK(BM_Surface)->Unit(benchmark::kMillisecond);

// X runs from 1 to n. A negative n would turn into a huge size in the cast.
std::vector<double> xs(int32_t n) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = i + 1;
  return x;
}

// A line of slope 3 with a repeating offset of 0 to 10: i = 1 gives 3 + 37 % 11 = 7, and i = 2
// gives 6 + 74 % 11 = 14. The offsets average about 5, so against xs the fit is close to 3x + 2.
std::vector<double> ys(int32_t n) {
  std::vector<double> y(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) y[static_cast<size_t>(i)] = 3.0 * i + (i * 37 % 11);
  return y;
}

void BM_TrendlineFitFormulaEngine(benchmark::State& state) {
  // Called for its effect: the engine must be up even when a filter selects this benchmark alone.
  Get();
  const std::vector<double> x = xs(1000), y = ys(1000);
  for (auto _ : state) {
    ChartTrendlineFit f;
    benchmark::DoNotOptimize(ChartTrendlines::fit(xlsChartTrendline::kLinear, 1, x, y, &f));
  }
}
BENCHMARK(BM_TrendlineFitFormulaEngine)->Unit(benchmark::kMicrosecond);

// For information: the same straight line by the closed formulas.
void BM_TrendlineFitDirect(benchmark::State& state) {
  const std::vector<double> x = xs(1000), y = ys(1000);
  for (auto _ : state) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    // One pass gathers all four sums; the commas make them a single loop body.
    for (size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
    const double n = static_cast<double>(x.size());
    // The divisor is zero when all X values are equal. For 1 to 1000 it is 333,833,500,000 -
    // 250,500,250,000 = 83,333,250,000.
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    benchmark::DoNotOptimize(slope);
    benchmark::DoNotOptimize((sy - slope * sx) / n);
  }
}
BENCHMARK(BM_TrendlineFitDirect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
