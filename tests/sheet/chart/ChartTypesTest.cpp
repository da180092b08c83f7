// The chart types beyond columns and bars, by their numbers: trendline fits
// and equation texts, moving averages, pie slice angles and drawing order,
// doughnut rings, of-pie splits, bubble sizes, marker boxes, radar spokes,
// and the type settings the chart-part reader keeps. Hostile settings stay
// bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChartFixtures.h"
#include "common/KrTestHeap.h"
#include "common/geometry/KrRect.h"
#include "sheet/chart/draw/Chart3DBars.h"
#include "sheet/chart/draw/Chart3DProjection.h"
#include "sheet/chart/draw/Chart3DRibbons.h"
#include "sheet/chart/draw/ChartErrorBars.h"
#include "sheet/chart/draw/ChartLegend.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartPieSeries.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartRadarSeries.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/ChartTrendline.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/model/xlsChartModel.h"

using namespace chartfx;

namespace {

// A chart group of any type with the given series and children.
std::string group(const std::string& type, const std::string& seriesXml, const std::string& extra = std::string(),
                  bool withAxes = true) {
  return "<c:" + type + ">" + extra + seriesXml + (withAxes ? "<c:axId val=\"11\"/><c:axId val=\"22\"/>" : "") +
         "</c:" + type + ">";
}

// Reads a chart part and lays it out (no painter) in a w x h box.
std::unique_ptr<xlsChartDrawing> layOut(const std::string& xml, int32_t w = 400, int32_t h = 300) {
  std::unique_ptr<xlsChartDrawing> frame = xlsChartDrawing::createFromXml(xml.data(), xml.size());
  if (frame) frame->paint(nullptr, KrRect(0, 0, w, h));
  return frame;
}

template <typename T>
T* rendererOf(xlsChartDrawing* frame, int32_t i) {
  ChartPlotBase* plot = frame->drawable()->getPlot();
  if (plot == nullptr || i >= plot->getRendererCount()) return nullptr;
  return dynamic_cast<T*>(plot->getRendererAt(i));
}

class ChartBubbleTest : public KrTestHeap {};
class ChartErrorBarTest : public KrTestHeap {};
class Chart3DTest : public KrTestHeap {};
class ChartHostileTest : public KrTestHeap {};
class ChartMarkerBoxTest : public KrTestHeap {};
class ChartPieTest : public KrTestHeap {};
class ChartLayoutTest : public KrTestHeap {};
class ChartRadarTest : public KrTestHeap {};
class ChartTrendlineTest : public KrTestHeap {};
class ChartTypeReaderTest : public KrTestHeap {};

// ---- trendlines -------------------------------------------------------------------

TEST_F(ChartTrendlineTest, FitsAndEquationsOfEveryKind) {
  struct Case {
    int16_t type;
    int32_t order;
    std::vector<double> x, y;
    std::vector<double> coefficients;
    double intercept;
    const char* equation;
  };
  const std::vector<Case> cases = {
      // y = 2x on categories 1..3.
      {xlsChartTrendline::kLinear, 1, {1, 2, 3}, {2, 4, 6}, {2}, 0, "y=2*x"},
      {xlsChartTrendline::kLinear, 1, {1, 2, 3, 4}, {1, 3, 5, 7}, {2}, -1, "y=2*x-1"},
      // An exact parabola: the zero middle coefficient leaves its term out.
      {xlsChartTrendline::kPolynomial, 2, {1, 2, 3, 4}, {4, 7, 12, 19}, {1, 0}, 3, "y=1*x^2+3"},
      {xlsChartTrendline::kPolynomial, 3, {1, 2, 3, 4, 5}, {-1, -8, -27, -64, -125}, {-1, 0, 0}, 0, "y=-1*x^3"},
      // y = 2 e^(0.5 x): factor first, rate in the exponent.
      {xlsChartTrendline::kExponential, 1, {1, 2, 3}, {2 * std::exp(0.5), 2 * std::exp(1.0), 2 * std::exp(1.5)},
       {2}, 0.5, "y=2*e^(0.5x)"},
      // y = 3 x^2.
      {xlsChartTrendline::kPower, 1, {1, 2, 4}, {3, 12, 48}, {3}, 2, "y=3*x^2"},
      // y = 1 + 2 ln x.
      {xlsChartTrendline::kLogarithmic, 1, {1, std::exp(1.0), std::exp(2.0)}, {1, 3, 5}, {2}, 1, "y=2*ln(x)+1"},
  };
  for (const Case& c : cases) {
    ChartTrendlineFit f;
    ASSERT_TRUE(ChartTrendlines::fit(c.type, c.order, c.x, c.y, &f)) << c.equation;
    ASSERT_EQ(f.coefficients.size(), c.coefficients.size()) << c.equation;
    for (size_t j = 0; j < c.coefficients.size(); ++j) EXPECT_NEAR(f.coefficients[j], c.coefficients[j], 1e-9) << c.equation;
    EXPECT_NEAR(f.interceptB, c.intercept, 1e-9) << c.equation;
    EXPECT_EQ(ChartTrendlines::equation(c.type, f), c.equation);
    // An exact fit explains everything.
    EXPECT_NEAR(f.rSquared, 1.0, 1e-9) << c.equation;
    for (size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(ChartTrendlines::evaluate(c.type, f, c.x[i]), c.y[i], 1e-6);
  }
}

TEST_F(ChartTrendlineTest, EquationValuesAreTruncatedToThreeDecimals) {
  EXPECT_EQ(ChartTrendlines::number(1.23456), "1.234");
  EXPECT_EQ(ChartTrendlines::number(-1.23456), "-1.234");
  EXPECT_EQ(ChartTrendlines::number(2.0), "2");
  EXPECT_EQ(ChartTrendlines::number(-0.0004), "0");
  ChartTrendlineFit f;
  f.ok = true;
  f.coefficients = {1.23456};
  f.interceptB = -0.0004;
  // The constant is outside the +-1e-9 band, so it is written (as 0, with
  // its sign so that it does not run into the term before it).
  EXPECT_EQ(ChartTrendlines::equation(xlsChartTrendline::kLinear, f), "y=1.234*x+0");
  f.interceptB = 1e-12;
  EXPECT_EQ(ChartTrendlines::equation(xlsChartTrendline::kLinear, f), "y=1.234*x");
  // A tiny polynomial term is left out without a stray sign.
  f.coefficients = {2, 1e-12};
  f.interceptB = 5;
  EXPECT_EQ(ChartTrendlines::equation(xlsChartTrendline::kPolynomial, f), "y=2*x^2+5");
  EXPECT_EQ(ChartTrendlines::equation(xlsChartTrendline::kMovingAverage, f), "y=");
}

TEST_F(ChartTrendlineTest, MovingAveragesAndTheirBounds) {
  std::vector<double> out;
  ASSERT_TRUE(ChartTrendlines::movingAverage({1, 3, 5, 7}, 2, &out));
  EXPECT_EQ(out, (std::vector<double>{2, 2, 4, 6}));
  ASSERT_TRUE(ChartTrendlines::movingAverage({1, 2, 3, 4, 5}, 3, &out));
  EXPECT_EQ(out, (std::vector<double>{2, 2, 2, 3, 4}));
  // A period of 0 (or 1) averages pairs instead of dividing by zero.
  ASSERT_TRUE(ChartTrendlines::movingAverage({1, 3, 5, 7}, 0, &out));
  EXPECT_EQ(out, (std::vector<double>{2, 2, 4, 6}));
  // A period longer than the series draws no line and reads nothing past it.
  EXPECT_FALSE(ChartTrendlines::movingAverage({1, 3, 5, 7}, 5, &out));
  EXPECT_FALSE(ChartTrendlines::movingAverage({1, 3}, 1000000000, &out));
  EXPECT_TRUE(out.empty());
}

TEST_F(ChartTrendlineTest, FitsThatCannotBeMadeGiveNoLine) {
  ChartTrendlineFit f;
  // The logarithm of a value that is not positive: no fit, no equation.
  EXPECT_FALSE(ChartTrendlines::fit(xlsChartTrendline::kExponential, 1, {1, 2, 3}, {1, 0, 4}, &f));
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(ChartTrendlines::equation(xlsChartTrendline::kExponential, f), "y=");
  EXPECT_FALSE(ChartTrendlines::fit(xlsChartTrendline::kPower, 1, {-1, 2, 3}, {1, 2, 4}, &f));
  EXPECT_FALSE(ChartTrendlines::fit(xlsChartTrendline::kLogarithmic, 1, {0, 2, 3}, {1, 2, 4}, &f));
  // Orders outside the format's range and too few points.
  EXPECT_FALSE(ChartTrendlines::fit(xlsChartTrendline::kPolynomial, 1000, {1, 2, 3}, {1, 2, 4}, &f));
  EXPECT_FALSE(ChartTrendlines::fit(xlsChartTrendline::kPolynomial, -3, {1, 2, 3}, {1, 2, 4}, &f));
  EXPECT_FALSE(ChartTrendlines::fit(xlsChartTrendline::kLinear, 1, {1}, {1}, &f));
  EXPECT_FALSE(ChartTrendlines::fit(99, 1, {1, 2}, {1, 2}, &f));
}

TEST_F(ChartTrendlineTest, ReaderKeepsTrendlinesAndHostileOrdersDrawNothing) {
  const std::string tl =
      "<c:trendline><c:trendlineType val=\"poly\"/><c:order val=\"1000\"/><c:dispEq val=\"1\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"movingAvg\"/><c:period val=\"1000000000\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"exp\"/><c:dispRSqr val=\"1\"/></c:trendline>";
  const std::string xml =
      space(plotArea(group("lineChart", series(0, {"1", "-2", "3", "4"}, "", tl), "<c:grouping val=\"standard\"/>") +
                     axes()));
  auto frame = layOut(xml);
  ASSERT_NE(frame, nullptr);
  const xlsChartSeries* s = frame->model()->getPlot()->getSeries(0);
  ASSERT_EQ(s->options.trendlines.size(), 3u);
  EXPECT_EQ(s->options.trendlines[0].trendType, xlsChartTrendline::kPolynomial);
  EXPECT_EQ(s->options.trendlines[0].order, 1000);
  EXPECT_EQ(s->options.trendlines[0].showEquation, 1);
  EXPECT_EQ(s->options.trendlines[1].trendType, xlsChartTrendline::kMovingAverage);
  EXPECT_EQ(s->options.trendlines[1].period, 1000000000);
  EXPECT_EQ(s->options.trendlines[2].showRSquared, 1);
  // Painting them (order 1000, period 10^9, exp over a negative value) is
  // quick and draws nothing of them.
  EXPECT_TRUE(frame->paint(nullptr, KrRect(0, 0, 400, 300)));
}

// ---- pies -------------------------------------------------------------------------

TEST_F(ChartPieTest, FirstSliceAngles) {
  EXPECT_DOUBLE_EQ(ChartPieSeries::firstStartAngle(0), 90);
  EXPECT_DOUBLE_EQ(ChartPieSeries::firstStartAngle(90), 360);
  EXPECT_DOUBLE_EQ(ChartPieSeries::firstStartAngle(89), 1);
  EXPECT_DOUBLE_EQ(ChartPieSeries::firstStartAngle(100), 350);
  EXPECT_DOUBLE_EQ(ChartPieSeries::normalise(0), 360);
  EXPECT_DOUBLE_EQ(ChartPieSeries::normalise(-10), 350);
  EXPECT_DOUBLE_EQ(ChartPieSeries::normalise(370), 10);
}

TEST_F(ChartPieTest, SliceAnglesAndBackToFrontOrder) {
  const std::string xml = space(plotArea(group("pieChart", series(0, {"1", "1", "2"}), "<c:varyColors val=\"1\"/>", false)));
  auto frame = layOut(xml, 300, 300);
  ASSERT_NE(frame, nullptr);
  auto* pie = rendererOf<ChartPieSeries>(frame.get(), 0);
  ASSERT_NE(pie, nullptr);
  ASSERT_EQ(pie->slices().size(), 3u);
  EXPECT_DOUBLE_EQ(pie->total(), 4);
  // Drawing order: the half at the top first (it touches 90 degrees and is
  // the larger of the two that do), then the quarters.
  const std::vector<PieSlice>& s = pie->slices();
  EXPECT_EQ(s[0].pointIndex, 2);
  EXPECT_DOUBLE_EQ(s[0].startAngle, 270);
  EXPECT_DOUBLE_EQ(s[0].endAngle, 90);
  EXPECT_EQ(s[1].pointIndex, 0);
  EXPECT_DOUBLE_EQ(s[1].startAngle, 90);
  EXPECT_DOUBLE_EQ(s[1].endAngle, 360);
  EXPECT_EQ(s[2].pointIndex, 1);
  EXPECT_DOUBLE_EQ(s[2].startAngle, 360);
  EXPECT_DOUBLE_EQ(s[2].endAngle, 270);
  double sum = 0;
  for (const PieSlice& slice : s) sum += ChartPieSeries::sweepOf(slice);
  EXPECT_NEAR(sum, 360, 1e-9);
}

TEST_F(ChartPieTest, ExplodedSlicesStayInsideThePlot) {
  // A hostile explosion is brought into the format's range; the pie shrinks
  // so that the moved slice still fits.
  const std::string dpt = "<c:dPt><c:idx val=\"0\"/><c:explosion val=\"2147483647\"/></c:dPt>";
  const std::string xml = space(plotArea(group("pieChart", series(0, {"3", "1"}, "", dpt), "", false)));
  auto frame = layOut(xml, 300, 300);
  ASSERT_NE(frame, nullptr);
  auto* pie = rendererOf<ChartPieSeries>(frame.get(), 0);
  ASSERT_NE(pie, nullptr);
  const xlsRect& plot = *frame->drawable()->getPlot();
  ASSERT_EQ(pie->slices().size(), 2u);
  for (const PieSlice& s : pie->slices()) {
    EXPECT_GE(s.box[0], plot.x - 1);
    EXPECT_GE(s.box[1], plot.y - 1);
    EXPECT_LE(s.box[2], plot.x + plot.width + 1);
    EXPECT_LE(s.box[3], plot.y + plot.height + 1);
  }
  // The exploded slice moved away from the other one's box.
  const PieSlice& a = pie->slices()[0].pointIndex == 0 ? pie->slices()[0] : pie->slices()[1];
  const PieSlice& b = pie->slices()[0].pointIndex == 0 ? pie->slices()[1] : pie->slices()[0];
  EXPECT_NE(a.box[0], b.box[0]);
}

// A pie keeps twice the chart's outer margin from every edge of the chart,
// and a whole margin from its title and from its legend; it stood a pad
// from the edges and half a margin from the title and the legend, so pies
// were drawn larger than their charts lay them out.
TEST_F(ChartPieTest, PiesKeepTwiceTheOuterMargin) {
  const std::string pie = group("pieChart", series(0, {"1", "1", "2"}), "<c:varyColors val=\"1\"/>", false);
  const std::string title =
      "<c:title><c:tx><c:rich><a:p><a:r><a:t>Pie</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
  auto legend = [](const char* pos) {
    return std::string("<c:legend><c:legendPos val=\"") + pos + "\"/><c:overlay val=\"0\"/></c:legend>";
  };
  struct Case {
    const char* what;
    std::string chart;
  };
  const std::vector<Case> cases = {
      {"alone", plotArea(pie)},
      {"title", title + plotArea(pie)},
      {"legend at the right", plotArea(pie) + legend("r")},
      {"legend at the bottom", title + plotArea(pie) + legend("b")},
      {"legend at the left", plotArea(pie) + legend("l")},
      {"legend at the top", plotArea(pie) + legend("t")},
  };
  const int32_t W = 400, H = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = layOut(space(c.chart), W, H);
    ASSERT_NE(frame, nullptr);
    const xlsChartDrawable* chart = frame->drawable();
    ASSERT_NE(chart->getPlot(), nullptr);
    const xlsRect& plot = *chart->getPlot();
    // The margin of a legend's layout, or of the chart's (144 twips at 96 dpi).
    const int32_t m = chart->getLegendDrawable() != nullptr ? chart->marginX() : 10;
    ASSERT_GT(m, 0);
    EXPECT_GE(plot.x, 2 * m);
    EXPECT_GE(plot.y, 2 * m);
    EXPECT_LE(plot.x + plot.width, W - 2 * m);
    EXPECT_LE(plot.y + plot.height, H - 2 * m);
    if (chart->getTitleDrawable() != nullptr) {
      const xlsRect& t = chart->titleBox();
      EXPECT_GE(plot.y, t.y + t.height + m);
    }
    if (const ChartLegendDrawable* l = chart->getLegendDrawable()) {
      const xlsRect& box = *l;
      const bool apart = box.x >= plot.x + plot.width + m || box.x + box.width + m <= plot.x ||
                         box.y >= plot.y + plot.height + m || box.y + box.height + m <= plot.y;
      EXPECT_TRUE(apart) << box.x << "," << box.y << " " << box.width << "x" << box.height << " plot " << plot.x
                         << "," << plot.y << " " << plot.width << "x" << plot.height;
    }
    // The pie itself fills the plot's shorter side.
    const xlsRect& square = static_cast<const ChartPiePlot*>(chart->getPlot())->pieRect();
    EXPECT_EQ(square.width, std::min(plot.width, plot.height));
  }
}

// Every plot stands a whole margin below the chart's title (it stood half
// a pad below it, so plots reached up to their titles).
TEST_F(ChartLayoutTest, PlotsStandAMarginBelowTheirTitle) {
  const std::string axes = "<c:catAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                           "<c:crossAx val=\"22\"/></c:catAx><c:valAx><c:axId val=\"22\"/><c:scaling/>"
                           "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"11\"/></c:valAx>";
  const std::string title =
      "<c:title><c:tx><c:rich><a:p><a:r><a:t>Title</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
  const std::string two = series(0, {"1", "4", "2"}) + series(1, {"3", "2", "5"});
  const struct {
    const char* what;
    std::string plot;
  } cases[] = {
      {"columns", group("barChart", two, "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>") + axes},
      {"bars", group("barChart", two, "<c:barDir val=\"bar\"/><c:grouping val=\"clustered\"/>") + axes},
      {"lines", group("lineChart", two, "<c:grouping val=\"standard\"/>") + axes},
      {"areas", group("areaChart", two, "<c:grouping val=\"standard\"/>") + axes},
      {"pie", group("pieChart", series(0, {"1", "2"}), "", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = layOut(space(title + "<c:autoTitleDeleted val=\"0\"/>" + plotArea(c.plot)), 400, 300);
    ASSERT_NE(frame, nullptr);
    const xlsChartDrawable* chart = frame->drawable();
    ASSERT_NE(chart->getPlot(), nullptr);
    ASSERT_NE(chart->getTitleDrawable(), nullptr);
    const xlsRect& t = chart->titleBox();
    ASSERT_GT(t.height, 0);
    // 144 twips at 96 dpi.
    EXPECT_GE(chart->getPlot()->y, t.y + t.height + 10);
  }
}

TEST_F(ChartPieTest, ThreeDPiesAreSquashedAndThick) {
  std::string xml = space(plotArea(group("pie3DChart", series(0, {"1", "3"}), "<c:varyColors val=\"1\"/>", false)));
  xml.insert(xml.find("<c:plotArea>"), "<c:view3D><c:rotX val=\"30\"/></c:view3D>");
  auto frame = layOut(xml, 300, 300);
  ASSERT_NE(frame, nullptr);
  auto* pie = rendererOf<ChartPieSeries>(frame.get(), 0);
  ASSERT_NE(pie, nullptr);
  ASSERT_EQ(pie->slices().size(), 2u);
  const PieSlice& s = pie->slices()[0];
  const int32_t w = s.box[2] - s.box[0], h = s.box[3] - s.box[1];
  // sin 30 = 0.5: the ellipse is half as high as wide.
  EXPECT_NEAR(h, w / 2, 2);
  EXPECT_GT(s.baseBox[1], s.box[1]);
  EXPECT_EQ(s.baseBox[3] - s.baseBox[1], h);
  const xlsRect& plot = *frame->drawable()->getPlot();
  EXPECT_LE(s.baseBox[3], plot.y + plot.height + 1);
}

TEST_F(ChartPieTest, ZeroTotalsAndSingleSlices) {
  // All values 0: no slice, nothing drawn but the plot box.
  auto zero = layOut(space(plotArea(group("pieChart", series(0, {"0", "0"}), "", false))));
  ASSERT_NE(zero, nullptr);
  auto* pie = rendererOf<ChartPieSeries>(zero.get(), 0);
  ASSERT_NE(pie, nullptr);
  EXPECT_FALSE(pie->isVisible());
  EXPECT_TRUE(pie->slices().empty());
  // One value: a whole pie, start = end + 360.
  auto one = layOut(space(plotArea(group("pieChart", series(0, {"5"}), "", false))));
  pie = rendererOf<ChartPieSeries>(one.get(), 0);
  ASSERT_NE(pie, nullptr);
  ASSERT_EQ(pie->slices().size(), 1u);
  EXPECT_DOUBLE_EQ(pie->slices()[0].startAngle, pie->slices()[0].endAngle + 360);
}

TEST_F(ChartPieTest, DoughnutRingsShareOneCentre) {
  const std::string xml = space(plotArea(
      group("doughnutChart", series(0, {"1", "1"}) + series(1, {"1", "3"}), "<c:holeSize val=\"50\"/>", false)));
  // The plot box is the chart less its padding; a square chart keeps it square.
  auto frame = layOut(xml, 230, 230);
  ASSERT_NE(frame, nullptr);
  auto* inner = rendererOf<ChartDoughnutSeries>(frame.get(), 0);
  auto* outer = rendererOf<ChartDoughnutSeries>(frame.get(), 1);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(outer, nullptr);
  const xlsRect& square = static_cast<ChartPiePlot*>(frame->drawable()->getPlot())->pieRect();
  const int32_t R = (square.width & ~1) / 2;
  const int32_t hole = static_cast<int32_t>(50 * R / 100.0 + 0.5);
  EXPECT_EQ(outer->ringWidth(), (R - hole) / 2);
  ASSERT_FALSE(inner->slices().empty());
  ASSERT_FALSE(outer->slices().empty());
  const int32_t* bi = inner->slices()[0].box;
  const int32_t* bo = outer->slices()[0].box;
  EXPECT_EQ(bi[0] + bi[2], bo[0] + bo[2]);
  EXPECT_EQ(bi[1] + bi[3], bo[1] + bo[3]);
  // The inner ring is one ring width smaller on each side.
  EXPECT_EQ(bi[0] - bo[0], outer->ringWidth());
  // The outer ring's quarter: 1 of 4.
  EXPECT_NEAR(ChartPieSeries::sweepOf(outer->slices()[0]), 90, 1e-9);
}

TEST_F(ChartPieTest, HostileHoleSizeIsBounded) {
  const std::string xml =
      space(plotArea(group("doughnutChart", series(0, {"1", "1"}), "<c:holeSize val=\"0\"/>", false)));
  auto frame = layOut(xml, 230, 230);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->model()->getPlot()->types.holeSize, 1);
  auto* ring = rendererOf<ChartDoughnutSeries>(frame.get(), 0);
  ASSERT_NE(ring, nullptr);
  EXPECT_GT(ring->ringWidth(), 0);
}

TEST_F(ChartPieTest, PieOfPieAndBarOfPieSplitByPosition) {
  for (const char* type : {"pie", "bar"}) {
    const std::string extra = std::string("<c:ofPieType val=\"") + type +
                              "\"/><c:varyColors val=\"1\"/><c:splitType val=\"pos\"/><c:splitPos val=\"2\"/>"
                              "<c:secondPieSize val=\"75\"/>";
    const std::string xml =
        space(plotArea(group("ofPieChart", series(0, {"4", "3", "2", "1", "1", "1"}), extra, false)));
    auto frame = layOut(xml, 500, 300);
    ASSERT_NE(frame, nullptr) << type;
    auto* pie = rendererOf<ChartPieSeries>(frame.get(), 0);
    ASSERT_NE(pie, nullptr) << type;
    // Six points and the aggregate slice standing for the last two.
    ASSERT_EQ(pie->slices().size(), 7u) << type;
    int32_t second = 0;
    for (const PieSlice& s : pie->slices()) second += s.inSecondPlot ? 1 : 0;
    EXPECT_EQ(second, 2) << type;
    const PieSlice& aggregate = pie->slices().back();
    EXPECT_EQ(aggregate.pointIndex, -1);
    // The aggregate slice faces the second plot: centred on 0 degrees.
    const double mid = aggregate.startAngle - ChartPieSeries::sweepOf(aggregate) / 2;
    EXPECT_NEAR(std::fmod(mid + 360, 360), 0, 1e-6) << type;
    // The connectors reach to the right of the first pie.
    EXPECT_GT(pie->connectors()[1].x, pie->connectors()[0].x) << type;
  }
}

// A bar of pie leaves between its pie and its bar the gap width's share of
// a quarter of the two together: 150 gives 0.375 of them, 0 none.
TEST_F(ChartPieTest, ABarOfPieKeepsItsGapBetweenPieAndBar) {
  const struct {
    int32_t gap;
    double share;  // gap / (pie + gap + bar)
  } kCases[] = {{150, 0.375 / 1.375}, {0, 0.0}, {300, 0.75 / 1.75}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.gap);
    const std::string extra = "<c:ofPieType val=\"bar\"/><c:gapWidth val=\"" + std::to_string(c.gap) +
                              "\"/><c:splitType val=\"pos\"/><c:splitPos val=\"2\"/><c:secondPieSize val=\"75\"/>";
    auto frame = layOut(space(plotArea(group("ofPieChart", series(0, {"4", "3", "2", "1", "1", "1"}), extra, false))),
                        962, 400);
    ASSERT_NE(frame, nullptr);
    auto* pie = rendererOf<ChartPieSeries>(frame.get(), 0);
    ASSERT_NE(pie, nullptr);
    int32_t pieLeft = 1 << 30, pieRight = -(1 << 30), barLeft = 1 << 30, barRight = -(1 << 30);
    for (const PieSlice& s : pie->slices()) {
      if (s.inSecondPlot) {
        barLeft = std::min(barLeft, s.baseBox[0]), barRight = std::max(barRight, s.baseBox[2]);
      } else {
        pieLeft = std::min(pieLeft, s.baseBox[0]), pieRight = std::max(pieRight, s.baseBox[2]);
      }
    }
    ASSERT_LT(pieLeft, pieRight);
    ASSERT_LT(barLeft, barRight);
    const double whole = barRight - pieLeft;
    EXPECT_NEAR((barLeft - pieRight) / whole, c.share, 0.01);
    // The bar is the second size's share of the pie's radius wide.
    EXPECT_NEAR(double(barRight - barLeft) / ((pieRight - pieLeft) / 2.0), 0.75, 0.02);
  }
}

TEST_F(ChartPieTest, CustomSplitsNameTheSecondPlotsPoints) {
  const std::string extra = "<c:ofPieType val=\"pie\"/><c:gapWidth val=\"150\"/><c:splitType val=\"cust\"/>"
                            "<c:custSplit><c:secondPiePt val=\"0\"/><c:secondPiePt val=\"2\"/>"
                            "<c:secondPiePt val=\"4000000000\"/></c:custSplit><c:secondPieSize val=\"75\"/>";
  auto frame = layOut(space(plotArea(group("ofPieChart", series(0, {"1", "2", "3", "4"}), extra, false))), 962, 400);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->model()->getPlot()->types.customSplit, (std::vector<int32_t>{0, 2}));
  auto* pie = rendererOf<ChartPieSeries>(frame.get(), 0);
  ASSERT_NE(pie, nullptr);
  ASSERT_EQ(pie->slices().size(), 5u);
  EXPECT_TRUE(pie->slices()[0].inSecondPlot);
  EXPECT_FALSE(pie->slices()[1].inSecondPlot);
  EXPECT_TRUE(pie->slices()[2].inSecondPlot);
  // The second pie is 75 % of the first: trunc(2w / (1.75 x 5.5)) and its 75 %.
  const PieSlice& first = pie->slices()[1];
  const PieSlice& second = pie->slices()[0];
  const int32_t R = first.baseBox[2] - first.baseBox[0], r2 = second.baseBox[2] - second.baseBox[0];
  EXPECT_NEAR(static_cast<double>(r2) / R, 0.75, 0.02);
}

TEST_F(ChartPieTest, SplitPositionPastTheSeriesFallsBack) {
  // The last third of the points, rounded up: the first pie keeps
  // n - (n + 2) / 3 of them.
  const struct {
    int32_t points, second;
  } kCases[] = {{6, 2}, {7, 3}, {3, 1}, {2, 1}};
  for (const auto& c : kCases) {
    std::vector<std::string> values;
    for (int32_t i = 0; i < c.points; ++i) values.push_back(std::to_string(i + 1));
    for (const char* given : {"<c:splitPos val=\"99\"/>", ""}) {
      const std::string extra = std::string("<c:ofPieType val=\"bar\"/><c:splitType val=\"pos\"/>") + given;
      auto frame = layOut(space(plotArea(group("ofPieChart", series(0, values), extra, false))));
      auto* pie = rendererOf<ChartPieSeries>(frame.get(), 0);
      ASSERT_NE(pie, nullptr);
      int32_t second = 0;
      for (const PieSlice& s : pie->slices()) second += s.inSecondPlot ? 1 : 0;
      EXPECT_EQ(second, c.second) << c.points << " points " << given;
    }
  }
  const struct {
    int32_t n, position;
  } kPositions[] = {{7, 4}, {3, 2}, {1, 0}, {6, 4}};
  for (const auto& p : kPositions) EXPECT_EQ(xlsChart::defaultSplitPosition(p.n), p.position) << p.n;
}

// ---- markers, radar, bubbles ------------------------------------------------------

TEST_F(ChartMarkerBoxTest, SidesAndAutomaticShapes) {
  EXPECT_EQ(ChartLineSeries::markerBox(xlsChartMarker::kDiamond, 7, 50, 50).width, 8);
  EXPECT_EQ(ChartLineSeries::markerBox(xlsChartMarker::kCircle, 8, 50, 50).width, 8);
  EXPECT_EQ(ChartLineSeries::markerBox(xlsChartMarker::kSquare, 8, 50, 50).width, 9);
  const xlsRect dash = ChartLineSeries::markerBox(xlsChartMarker::kDash, 11, 50, 50);
  EXPECT_EQ(dash.width, 11);
  EXPECT_EQ(dash.height, 2);
  const xlsRect none = ChartLineSeries::markerBox(xlsChartMarker::kNone, 11, 50, 60);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.x, 50);
  const int16_t expected[] = {2, 1, 3, 4, 5, 8, 9, 6, 7, 2};
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(ChartLineSeries::autoMarkerType(i), expected[i]) << i;
  EXPECT_EQ(ChartLineSeries::autoMarkerSize(2), 140);
  EXPECT_EQ(ChartLineSeries::autoMarkerSize(12), 180);
  EXPECT_EQ(ChartLineSeries::autoMarkerSize(30), 260);
}

TEST_F(ChartRadarTest, SpokesRunClockwiseFromTheTop) {
  const KrPoint top = ChartRadarSeries::spokePoint(100, 100, 0, 4, 50);
  const KrPoint right = ChartRadarSeries::spokePoint(100, 100, 1, 4, 50);
  const KrPoint bottom = ChartRadarSeries::spokePoint(100, 100, 2, 4, 50);
  const KrPoint left = ChartRadarSeries::spokePoint(100, 100, 3, 4, 50);
  EXPECT_NEAR(top.x, 100, 1);
  EXPECT_NEAR(top.y, 50, 1);
  EXPECT_NEAR(right.x, 150, 1);
  EXPECT_NEAR(right.y, 100, 1);
  EXPECT_NEAR(bottom.y, 150, 1);
  EXPECT_NEAR(left.x, 50, 1);
}

TEST_F(ChartRadarTest, ValuesLieAlongTheirSpokes) {
  const std::string scale = "<c:max val=\"10\"/><c:min val=\"0\"/>";
  const std::string xml = space(plotArea(group("radarChart", series(0, {"10", "5", "0", "10"}),
                                               "<c:radarStyle val=\"marker\"/>") +
                                         axes(scale)));
  auto frame = layOut(xml, 400, 400);
  ASSERT_NE(frame, nullptr);
  auto* radar = rendererOf<ChartRadarSeries>(frame.get(), 0);
  auto* plot = dynamic_cast<ChartRadarPlot*>(frame->drawable()->getPlot());
  ASSERT_NE(radar, nullptr);
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(radar->getEntryCount(), 4);
  const int32_t cx = plot->centreX(), cy = plot->centreY(), R = plot->radius();
  EXPECT_NEAR(radar->entryAt(0).cx(), cx, 1);
  EXPECT_NEAR(radar->entryAt(0).cy(), cy - R, 1);
  EXPECT_NEAR(radar->entryAt(1).cx(), cx + R / 2, 1);
  // The scale minimum sits in the centre.
  EXPECT_NEAR(radar->entryAt(2).cx(), cx, 1);
  EXPECT_NEAR(radar->entryAt(2).cy(), cy, 1);
  EXPECT_NEAR(radar->entryAt(3).cx(), cx - R, 1);
}

TEST_F(ChartBubbleTest, DiametersAndLargestSizes) {
  // Area sizing takes the square root; width sizing the ratio itself.
  EXPECT_EQ(ChartBubbleSeries::bubbleDiameter(400, 4, 16, 100, false), 50);
  EXPECT_EQ(ChartBubbleSeries::bubbleDiameter(400, 4, 16, 100, true), 25);
  EXPECT_EQ(ChartBubbleSeries::bubbleDiameter(400, 16, 16, 200, false), 200);
  // A largest size of 0 (or below) divides nothing: no bubble.
  EXPECT_EQ(ChartBubbleSeries::bubbleDiameter(400, 4, 0, 100, false), 0);
  EXPECT_EQ(ChartBubbleSeries::bubbleDiameter(400, -4, 16, 100, false), 0);
  EXPECT_EQ(ChartBubbleSeries::bubbleDiameter(400, NAN, 16, 100, false), 0);
}

std::string bubbleSeries(int idx, const std::vector<std::string>& x, const std::vector<std::string>& y,
                         const std::vector<std::string>& sizes) {
  const auto cache = [](const char* tag, const std::vector<std::string>& v) {
    std::string s = std::string("<c:") + tag + "><c:numLit><c:ptCount val=\"" + std::to_string(v.size()) + "\"/>";
    for (size_t i = 0; i < v.size(); ++i) s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + v[i] + "</c:v></c:pt>";
    return s + "</c:numLit></c:" + tag + ">";
  };
  return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(idx) + "\"/>" +
         cache("xVal", x) + cache("yVal", y) + cache("bubbleSize", sizes) + "</c:ser>";
}

std::string valueAxes() {
  return "<c:valAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"22\"/>"
         "</c:valAx><c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
         "<c:crossAx val=\"11\"/></c:valAx>";
}

TEST_F(ChartBubbleTest, SizesFromThePartAndNegativeBubbles) {
  const std::string xml = space(plotArea(
      group("bubbleChart", bubbleSeries(0, {"1", "2", "3"}, {"1", "2", "3"}, {"4", "16", "-4"}) +
                               "<c:showNegBubbles val=\"0\"/>",
            "<c:varyColors val=\"0\"/>", true) +
      valueAxes()));
  auto frame = layOut(xml, 400, 300);
  ASSERT_NE(frame, nullptr);
  const xlsChartSeries* s = frame->model()->getPlot()->getSeries(0);
  // Sizes do not lengthen the series.
  EXPECT_EQ(s->getPointCount(), 3);
  double size = 0;
  ASSERT_TRUE(s->options.bubbleSize(1, &size));
  EXPECT_EQ(size, 16);
  auto* bubbles = rendererOf<ChartBubbleSeries>(frame.get(), 0);
  ASSERT_NE(bubbles, nullptr);
  // The negative bubble is left out (showNegBubbles is off).
  ASSERT_EQ(bubbles->bubbles().size(), 2u);
  EXPECT_NEAR(bubbles->bubbles()[1].r, 2 * bubbles->bubbles()[0].r, 1);
  EXPECT_GT(bubbles->bubbles()[1].x, bubbles->bubbles()[0].x);
  EXPECT_LT(bubbles->bubbles()[1].y, bubbles->bubbles()[0].y);
  // A group that does not say shows its negative bubble too.
  auto shown = layOut(space(plotArea(
      group("bubbleChart", bubbleSeries(0, {"1", "2", "3"}, {"1", "2", "3"}, {"4", "16", "-4"}), "", true) +
      valueAxes())));
  auto* all = rendererOf<ChartBubbleSeries>(shown.get(), 0);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->bubbles().size(), 3u);
  // All sizes 0: no bubbles.
  auto none = layOut(space(plotArea(
      group("bubbleChart", bubbleSeries(0, {"1", "2"}, {"1", "2"}, {"0", "0"}), "", true) + valueAxes())));
  bubbles = rendererOf<ChartBubbleSeries>(none.get(), 0);
  ASSERT_NE(bubbles, nullptr);
  EXPECT_TRUE(bubbles->bubbles().empty());
}


// A bubble without a size is not drawn and leaves the axis ranges alone:
// the value and X extremes are those of the sized bubbles. (Its value and
// its X stretched both axes.)
TEST_F(ChartBubbleTest, BubblesWithoutASizeLeaveTheRangesAlone) {
  struct Case {
    std::vector<std::string> sizes;
    double yMax, xMax;
  } cases[] = {{{"4", "16", "9"}, 100, 30}, {{"4", "16"}, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizes.size());
    auto frame = layOut(space(plotArea(
        group("bubbleChart", bubbleSeries(0, {"1", "2", "30"}, {"1", "2", "100"}, c.sizes), "", true) +
        valueAxes())));
    ASSERT_NE(frame, nullptr);
    const xlsChart* plot = frame->model()->getPlot();
    EXPECT_DOUBLE_EQ(plot->valueExtreme(0, false), c.yMax);
    EXPECT_DOUBLE_EQ(plot->valueExtreme(0, true), 1);
    EXPECT_DOUBLE_EQ(plot->xExtreme(false), c.xMax);
  }
}

// ---- error bars -------------------------------------------------------------------

TEST_F(ChartErrorBarTest, ValuesOfEveryKind) {
  const std::vector<double> base = {-20, 10, 30};
  const std::vector<uint8_t> present = {1, 1, 1};
  const ChartErrorBars::Statistics stats = ChartErrorBars::statistics(base, present, 2);
  EXPECT_NEAR(stats.mean, 20.0 / 3, 1e-12);
  const double sd = std::sqrt(((-20 - 20.0 / 3) * (-20 - 20.0 / 3) + (10 - 20.0 / 3) * (10 - 20.0 / 3) +
                               (30 - 20.0 / 3) * (30 - 20.0 / 3)) / 2);
  EXPECT_NEAR(stats.deviation, 2 * sd, 1e-9);
  EXPECT_NEAR(stats.error, sd / std::sqrt(3.0), 1e-9);
  struct Case {
    int16_t valueType, barType;
    double amount;
    int32_t point;
    double plus, centre, minus;
  };
  const Case cases[] = {
      {xlsChartErrorBars::kFixed, 0, 1.5, 1, 11.5, 10, 8.5},
      // A percentage keeps the sign of its value.
      {xlsChartErrorBars::kPercent, 0, 10, 0, -22, -20, -18},
      // Plus only, minus only.
      {xlsChartErrorBars::kFixed, 1, 2, 1, 12, 10, 10},
      {xlsChartErrorBars::kFixed, 2, 2, 1, 10, 10, 8},
      {xlsChartErrorBars::kStdDev, 0, 2, 2, 20.0 / 3 + 2 * sd, 20.0 / 3, 20.0 / 3 - 2 * sd},
      {xlsChartErrorBars::kStdErr, 0, 0, 2, 30 + sd / std::sqrt(3.0), 30, 30 - sd / std::sqrt(3.0)},
      // Custom lists: point 2 lies past both lists and takes their last
      // amounts, point 1 past the minus list only.
      {xlsChartErrorBars::kCustom, 0, 0, 0, -19, -20, -23},
      {xlsChartErrorBars::kCustom, 0, 0, 1, 12, 10, 7},
      {xlsChartErrorBars::kCustom, 0, 0, 2, 32, 30, 27},
  };
  for (const Case& c : cases) {
    xlsChartErrorBars e;
    e.present = 1;
    e.valueType = c.valueType;
    e.barType = c.barType;
    e.value = c.amount;
    e.plus = {1, 2};
    e.minus = {3};
    const ChartErrorBars::Statistics st = ChartErrorBars::statistics(base, present, c.amount);
    double plus = 0, centre = 0, minus = 0;
    ASSERT_TRUE(ChartErrorBars::values(e, st, base[static_cast<size_t>(c.point)], c.point, &plus, &centre, &minus));
    EXPECT_NEAR(plus, c.plus, 1e-9) << c.valueType << " " << c.point;
    EXPECT_NEAR(centre, c.centre, 1e-9) << c.valueType << " " << c.point;
    EXPECT_NEAR(minus, c.minus, 1e-9) << c.valueType << " " << c.point;
  }
  // A single value has no deviation; nothing divides by zero.
  const ChartErrorBars::Statistics one = ChartErrorBars::statistics({5}, {1}, 1);
  EXPECT_EQ(one.mean, 5);
  EXPECT_EQ(one.deviation, 0);
  EXPECT_EQ(ChartErrorBars::statistics({}, {}, 1).mean, 0);
}

TEST_F(ChartErrorBarTest, CustomListsAreReadAndBounded) {
  const std::string bars =
      "<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"both\"/><c:errValType val=\"cust\"/>"
      "<c:plus><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>0.5</c:v></c:pt><c:pt idx=\"1\"><c:v>1.5</c:v>"
      "</c:pt></c:numLit></c:plus><c:minus><c:numRef><c:f>Sheet1!$C$1</c:f><c:numCache><c:ptCount val=\"1\"/>"
      "<c:pt idx=\"0\"><c:v>2</c:v></c:pt><c:pt idx=\"99999999\"><c:v>7</c:v></c:pt></c:numCache></c:numRef>"
      "</c:minus></c:errBars>";
  const std::string xml = space(
      plotArea(group("lineChart", series(0, {"1", "2", "3"}, "", bars), "<c:grouping val=\"standard\"/>") + axes()));
  auto frame = layOut(xml);
  ASSERT_NE(frame, nullptr);
  const xlsChartErrorBars& e = frame->model()->getPlot()->getSeries(0)->options.errorBars[0];
  EXPECT_EQ(e.present, 1);
  EXPECT_EQ(e.valueType, xlsChartErrorBars::kCustom);
  EXPECT_EQ(e.plus, (std::vector<double>{0.5, 1.5}));
  // The index far past any drawable point is dropped.
  EXPECT_EQ(e.minus, (std::vector<double>{2}));
  // The series values are unaffected by the lists.
  EXPECT_EQ(frame->model()->getPlot()->getSeries(0)->getPointCount(), 3);
}


// ---- 3-D --------------------------------------------------------------------------

TEST_F(Chart3DTest, ObliqueAnglesAreHalved) {
  struct Case {
    int32_t rotY, rotX;
    double rotation, elevation;  // the angles the projection turns by
  } cases[] = {{20, 15, -10, -7}, {200, 15, 10, -7}, {300, 30, 30, -15}, {360, 0, -180, 0}, {90, -90, -45, 45}};
  for (const Case& c : cases) {
    Chart3DProjection p;
    p.setup(Chart3DView::clamped(c.rotX, c.rotY, 30, true), 0, 0, 0);
    EXPECT_NEAR(p.sinRot, std::sin(c.rotation * 0.017453289), 1e-5) << c.rotY;
    EXPECT_NEAR(p.sinElev, std::sin(c.elevation * 0.017453289), 1e-5) << c.rotX;
  }
  // In perspective the angles are used whole.
  Chart3DProjection p;
  p.setup(Chart3DView::clamped(15, 20, 30, false), 0, 0, 0);
  EXPECT_NEAR(p.sinRot, std::sin(-20 * 0.017453289), 1e-5);
}

// Projected points are rounded to whole units before the box is fitted to
// the screen: the bounds, the scale and every corner follow from the
// rounded points.
TEST_F(Chart3DTest, ProjectedPointsAreWholeUnitsBeforeTheScreen) {
  struct Case {
    int32_t rotX, rotY;
    bool rightAngles;
    int32_t w, h, d;
  } cases[] = {{15, 20, true, 201, 97, 41}, {30, 200, true, 77, 133, 19}, {15, 20, false, 153, 61, 29},
               {-20, 300, false, 45, 45, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rotX) + " " + std::to_string(c.rotY) + (c.rightAngles ? " oblique" : " turned"));
    Chart3DProjection p;
    // A perspective angle of 0: projected orthographically either way.
    p.setup(Chart3DView::clamped(c.rotX, c.rotY, 0, c.rightAngles), 0, 40, 30);
    p.setupBox(c.w, c.h, c.d, 310, 190);
    float px[8], py[8];
    float lx = 1e30f, hx = -1e30f, ly = 1e30f, hy = -1e30f;
    for (int32_t k = 0; k < 8; ++k) {
      const Chart3DPoint& q = p.corners[k];
      const Chart3DPoint r = p.rotate(q, c.rightAngles ? Chart3DPoint{q.x, q.y, -c.d / 2.0f} : Chart3DPoint{0, 0, 0});
      px[k] = std::trunc(r.x + 0.5f), py[k] = std::trunc(r.y + 0.5f);
      lx = std::min(lx, px[k]), hx = std::max(hx, px[k]), ly = std::min(ly, py[k]), hy = std::max(hy, py[k]);
    }
    const float scale = std::min(310.0f / (hx - lx), 190.0f / (hy - ly));
    for (int32_t k = 0; k < 8; ++k) {
      const int32_t x = static_cast<int32_t>(0.5f + (px[k] - (lx + hx) * 0.5f) * scale) + 40;
      const int32_t y = static_cast<int32_t>(0.5f + ((ly + hy) * 0.5f - py[k]) * scale) + 30;
      EXPECT_EQ(p.screenCorners[k].x, x) << k;
      EXPECT_EQ(p.screenCorners[k].y, y) << k;
    }
  }
}

TEST_F(Chart3DTest, HostileViewsStayFinite) {
  const Chart3DView v = Chart3DView::clamped(-32768, 70000, 32767, false);
  EXPECT_EQ(v.rotX, -90);
  EXPECT_EQ(v.rotY, 360);
  EXPECT_EQ(v.perspective, 240);
  for (int32_t rotX : {-32768, -90, 0, 90, 32767})
    for (int32_t perspective : {0, 1, 179, 180, 240, 32767})
      for (bool rightAngles : {true, false}) {
        Chart3DProjection p;
        p.setup(Chart3DView::clamped(rotX, 20, perspective, rightAngles), 0, 100, 100);
        const float scale = p.setupBox(200, 100, 80, 300, 200);
        EXPECT_TRUE(std::isfinite(scale) && scale > 0) << rotX << " " << perspective;
        int32_t x = 0, y = 0;
        for (const Chart3DPoint& c : p.corners) {
          p.toScreen(c, &x, &y);
          EXPECT_LT(std::abs(x), 100000) << rotX << " " << perspective;
          EXPECT_LT(std::abs(y), 100000) << rotX << " " << perspective;
        }
      }
  // An empty box projects to a point and keeps the scale at 1.
  Chart3DProjection flat;
  flat.setup(Chart3DView(), 0, 0, 0);
  EXPECT_EQ(flat.setupBox(0, 0, 0, 100, 100), 1.0f);
}

// A 3-D plot seen at right angles draws its depth beside the data
// rectangle, toward the back; the rectangle took the whole plot, so the
// back wall and the backs of the solids stood out over the plot's top (and
// over the chart's).
TEST_F(Chart3DTest, RightAngledDepthStaysInsideThePlot) {
  const std::string cats = "<c:catAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
                           "<c:crossAx val=\"22\"/></c:catAx>";
  const std::string vals = "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                           "<c:majorGridlines/><c:crossAx val=\"11\"/></c:valAx>";
  const std::string walls = "<c:backWall><c:spPr><a:solidFill><a:srgbClr val=\"404040\"/></a:solidFill></c:spPr>"
                            "</c:backWall>";
  for (const char* dir : {"bar", "col"}) {
    for (const char* rotY : {"20", "200"}) {
      SCOPED_TRACE(std::string(dir) + " " + rotY);
      const std::string view = std::string("<c:view3D><c:rotX val=\"15\"/><c:rotY val=\"") + rotY +
                               "\"/><c:rAngAx val=\"1\"/></c:view3D>";
      const std::string plot = group("bar3DChart",
                                     series(0, {"1", "4", "2"}) + series(1, {"3", "2", "5"}),
                                     std::string("<c:barDir val=\"") + dir + "\"/><c:grouping val=\"clustered\"/>");
      auto frame = layOut(space(view + walls + "<c:plotArea><c:layout/>" + plot + cats + vals + "</c:plotArea>"), 400,
                          300);
      ASSERT_NE(frame, nullptr);
      auto* axes = dynamic_cast<ChartAxesPlot*>(frame->drawable()->getPlot());
      ASSERT_NE(axes, nullptr);
      const xlsRect& plotBox = *axes;
      // Seen at right angles the box is projected obliquely: its depth
      // shows across and up the screen, and the whole box, back face
      // included, is fitted into the data rectangle inside the plot.
      const Chart3DBox* box = axes->box3D();
      ASSERT_NE(box, nullptr);
      EXPECT_FALSE(box->projection.perspectiveOn);
      EXPECT_NE(box->corner(0).x, box->corner(3).x);
      for (int32_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(box->corner(k).x, plotBox.x - 1);
        EXPECT_LE(box->corner(k).x, plotBox.x + plotBox.width + 1);
        EXPECT_GE(box->corner(k).y, plotBox.y - 1);
        EXPECT_LE(box->corner(k).y, plotBox.y + plotBox.height + 1);
      }
    }
  }
}

TEST_F(Chart3DTest, FacesAndDepth) {
  Chart3DProjection p;
  p.setup(Chart3DView(), 0, 0, 0);
  int32_t shade = 0;
  EXPECT_EQ(p.faceShade({0, 0, 0}, false, &shade), 0);
  EXPECT_EQ(p.faceShade({0, 0, -1}, true, &shade), 1);
  EXPECT_GE(shade, 90);
  EXPECT_LE(shade, 180);
  EXPECT_EQ(p.faceShade({0, 0, 1}, true, &shade), 0);
  // The default view looks from the front right and from above: deeper
  // points lie to the right and higher on the screen.
  double dx = 0, dy = 0;
  Chart3DBars::depthStep(p, &dx, &dy);
  EXPECT_GT(dx, 0);
  EXPECT_LT(dy, 0);
  EXPECT_EQ(Chart3DBars::shaded(0x808080, 90), 0x808080u);
  EXPECT_EQ(Chart3DBars::shaded(0x808080, 180), 0x404040u);
}

TEST_F(Chart3DTest, ReaderKeepsTheViewAsGiven) {
  const std::string view = "<c:view3D><c:rotX val=\"-32768\"/><c:rotY val=\"400\"/><c:perspective val=\"0\"/>"
                           "<c:rAngAx val=\"0\"/></c:view3D>";
  const std::string xml = space(plotArea(group("bar3DChart", series(0, {"1", "2"}), "<c:barDir val=\"col\"/>") +
                                         axes()),
                                std::string()) ;
  // The view sits in c:chart before the plot area.
  std::string withView = xml;
  withView.insert(withView.find("<c:plotArea>"), view);
  auto frame = layOut(withView);
  ASSERT_NE(frame, nullptr);
  const xlsChart* plot = frame->model()->getPlot();
  EXPECT_EQ(plot->is3D, 1);
  EXPECT_EQ(plot->types.rotX, -32768);
  EXPECT_EQ(plot->types.rotY, 400);
  EXPECT_EQ(plot->types.rightAngleAxes, 0);
}


// ---- hostile sizes ----------------------------------------------------------------

std::string manyValues(int32_t n) {
  std::vector<std::string> v(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = std::to_string(i % 97 + 1);
  return series(0, v, "",
                "<c:trendline><c:trendlineType val=\"poly\"/><c:order val=\"6\"/><c:dispEq val=\"1\"/></c:trendline>"
                "<c:trendline><c:trendlineType val=\"movingAvg\"/><c:period val=\"7\"/></c:trendline>");
}

TEST_F(ChartHostileTest, TheLargestDrawableSeriesLayOutInBoundedTime) {
  const int32_t n = xlsChartModel::kMaxValidPoints;
  const std::string pie = space(plotArea(group("pieChart", manyValues(n), "<c:varyColors val=\"1\"/>", false)));
  auto p = layOut(pie, 800, 600);
  ASSERT_NE(p, nullptr);
  auto* slices = rendererOf<ChartPieSeries>(p.get(), 0);
  ASSERT_NE(slices, nullptr);
  EXPECT_EQ(static_cast<int32_t>(slices->slices().size()), n);
  const std::string line = space(plotArea(
      group("lineChart", manyValues(n), "<c:grouping val=\"standard\"/><c:dropLines/><c:hiLowLines/>") + axes()));
  auto l = layOut(line, 800, 600);
  ASSERT_NE(l, nullptr);
  auto* entries = rendererOf<ChartLineSeries>(l.get(), 0);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries->getEntryCount(), n);
  // One point more than a chart draws: the chart is not drawn at all.
  const std::string tooMany = space(plotArea(group("pieChart", manyValues(n + 1), "", false)));
  auto t = layOut(tooMany);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->drawable()->getPlot(), nullptr);
}


TEST_F(ChartHostileTest, CombinationsOfEveryTypeLayOut) {
  // Each type's series next to columns: no renderer meets a plot it cannot
  // lay out on (radar and pie series draw nothing there).
  for (const char* type : {"lineChart", "areaChart", "scatterChart", "radarChart", "bubbleChart", "pieChart",
                           "doughnutChart", "surfaceChart"}) {
    const std::string xml = space(plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + "<c:" + type + ">" +
                                           series(1, {"2", "1"}) + "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:" +
                                           type + ">" + axes()));
    auto frame = layOut(xml);
    ASSERT_NE(frame, nullptr) << type;
    EXPECT_EQ(frame->model()->getChartType(), xlsChartModel::kCombination) << type;
    EXPECT_EQ(frame->drawable()->getPlot()->getRendererCount(), 2) << type;
  }
}

// ---- reader -----------------------------------------------------------------------

TEST_F(ChartTypeReaderTest, GroupAndSeriesSettings) {
  const std::string marker = "<c:marker><c:symbol val=\"none\"/></c:marker><c:smooth val=\"1\"/>"
                             "<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"plus\"/>"
                             "<c:errValType val=\"percentage\"/><c:val val=\"5\"/></c:errBars>";
  const std::string xml = space(plotArea(group("scatterChart", series(0, {"1", "2"}, "", marker),
                                               "<c:scatterStyle val=\"smoothMarker\"/>") +
                                         valueAxes()));
  auto frame = layOut(xml);
  ASSERT_NE(frame, nullptr);
  const xlsChart* plot = frame->model()->getPlot();
  EXPECT_EQ(plot->types.scatterStyle, 5);
  const xlsChartSeries* s = plot->getSeries(0);
  EXPECT_EQ(s->options.smooth, 1);
  EXPECT_EQ(s->marker.markerType, xlsChartMarker::kNone);
  EXPECT_EQ(s->marker.automatic, 0);
  const xlsChartErrorBars& e = s->options.errorBars[0];
  EXPECT_EQ(e.present, 1);
  EXPECT_EQ(e.barType, 1);
  EXPECT_EQ(e.valueType, xlsChartErrorBars::kPercent);
  EXPECT_EQ(e.value, 5);
  // The values still came through the series' own reader.
  double v = 0;
  ASSERT_TRUE(s->valueAt(1, &v));
  EXPECT_EQ(v, 2);

  const std::string pie = space(plotArea(group(
      "pieChart", series(0, {"1"}), "<c:firstSliceAngle val=\"-32768\"/><c:holeSize val=\"500\"/>", false)));
  auto p = layOut(pie);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->model()->getPlot()->types.firstSliceAngle, 0);
  EXPECT_EQ(p->model()->getPlot()->types.holeSize, 90);

  const std::string radar = space(
      plotArea(group("radarChart", series(0, {"1", "2", "3"}), "<c:radarStyle val=\"filled\"/>") + axes()));
  auto r = layOut(radar);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->model()->getPlot()->types.radarStyle, 4);
}

}  // namespace
