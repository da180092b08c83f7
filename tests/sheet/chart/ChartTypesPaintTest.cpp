// The chart types painted into an RGB565 target and read back: line
// segments and their gaps, filled areas, pie slices where their angles put
// them, the doughnut hole, scatter markers at their X values, bubbles,
// filled radars and trendlines over the series. With KR_CHART_PAINT_DUMP
// set, every target is also written to <dir>/<name>.ppm.
#include "ChartTypesPaintFixture.h"
#include "sheet/chart/model/xlsChartStyle.h"

namespace {

// An axis without a number format of its own shows its labels in the
// data's format; one whose format is not linked keeps its own.
TEST_F(ChartTypesPaintTest, AxesWithoutANumberFormatFollowTheirData) {
  for (const bool own : {false, true}) {
    const std::string valExtra = own ? "<c:numFmt formatCode=\"0.00\" sourceLinked=\"0\"/>" : "";
    const std::string xml = space(plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + axes("", valExtra)));
    ChartReaderModel m;
    ASSERT_TRUE(m.readXml(xml.data(), xml.size()));
    const xlsChartAxis* axis = m.getPlot()->getValueAxis(0);
    EXPECT_EQ(axis->sourceLinked, own ? 0 : 1) << own;
    m.getPlot()->getSeries(0)->valueFormat = "0.0%";
    EXPECT_EQ(ChartAxesPlot::labelCode(axis, m.getPlot()), own ? "0.00" : "0.0%") << own;
  }
}

// The category labels of a bar chart take at most a third of the plot's
// width: long names reach over the plot from the chart's left edge instead
// of squeezing the bars into a sliver.
// Axis labels begin where the ticks end outside the axis line: right at
// the label gap without ticks or with inside ticks, half a tick further
// with crossing ticks, a whole tick further with outside ticks. The room
// of an outside tick was kept for every kind.
TEST_F(ChartTypesPaintTest, AxisLabelsBeginWhereTheTicksEnd) {
  struct Case {
    const char* mark;
    int32_t share;  // of the tick length, in halves
  };
  const Case cases[] = {{"none", 0}, {"in", 0}, {"cross", 1}, {"out", 2}};
  ChartGraphics g(nullptr, nullptr, 96, 10000);
  // Major marks are 60 twips long.
  const int32_t tick = g.px(60, 3);
  int32_t bare = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    const std::string mark = std::string("<c:majorTickMark val=\"") + c.mark + "\"/>";
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"3", "5"})) + axes(kScale, mark))), 400, 300,
                    nullptr),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    EXPECT_EQ(plot->getPlotArea(0)->valueAxis.getModel()->majorTick.kind,
              std::string(c.mark) == "none" ? 0 : std::string(c.mark) == "in" ? 1 : std::string(c.mark) == "out" ? 2 : 3);
    const int32_t left = plot->innerRect().x;
    if (bare < 0) bare = left;
    EXPECT_EQ(left - bare, tick * c.share / 2);
    // The axis' own length: a longer outside mark takes its own room.
    xlsChartAxis* m = plot->getPlotArea(0)->valueAxis.getModel();
    EXPECT_EQ(m->majorTick.length, 60);
    EXPECT_EQ(m->minorTick.length, 30);
    if (c.share == 2) {
      m->majorTick.length = 150;
      KrPainter& p = target(400, 300);
      ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
      plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
      EXPECT_EQ(plot->innerRect().x - bare, g.px(150, 3));
    }
  }
  EXPECT_GT(tick, 2);
}

// A value axis marks its minor steps too when its minor tick marks are
// asked for: short marks outside the line at every minor value, none
// between them, none at all without the minor marks.
TEST_F(ChartTypesPaintTest, ValueAxesMarkTheirMinorSteps) {
  for (const bool minor : {true, false}) {
    SCOPED_TRACE(minor ? "minor marks out" : "no minor marks");
    const std::string marks = std::string("<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"") +
                              (minor ? "out" : "none") + "\"/><c:majorUnit val=\"5\"/><c:minorUnit val=\"1\"/>";
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"3", "5"})) + axes(kScale, marks))), 400,
                    300, "minor-ticks"),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const ChartAxisObj& axis = plot->getPlotArea(0)->valueAxis;
    ASSERT_TRUE(axis.vertical);
    const int32_t x = axis.line().x1;
    const auto dark = [&](int32_t px, int32_t py) {
      const uint32_t c = pixel(px, py);
      return ((c >> 16) & 0xFF) < 0xA0 && ((c >> 8) & 0xFF) < 0xA0 && (c & 0xFF) < 0xA0;
    };
    // Value 2 is a minor step; the middle of 2 and 3 is none.
    const int32_t at = axis.scaleCoord(2), between = (axis.scaleCoord(2) + axis.scaleCoord(3)) / 2;
    ASSERT_GT(std::abs(at - between), 3);
    bool marked = false;
    for (int32_t dy = -1; dy <= 1; ++dy) marked = marked || dark(x - 2, at + dy);
    EXPECT_EQ(marked, minor);
    EXPECT_FALSE(dark(x - 2, between));
  }
}

// The labels of a horizontal value axis stand a whole tick beyond the axis
// line whatever its marks, below the plot or above it when the categories
// run downwards; the category names beside a bar chart's plot begin where
// their own ticks end. Taking no room for unmarked value labels moved the
// plot of a bar chart without ticks by a tick.
TEST_F(ChartTypesPaintTest, BarChartValueLabelsKeepAWholeTick) {
  ChartGraphics g(nullptr, nullptr, 96, 10000);
  const int32_t tick = g.px(60, 3);  // the major marks' length
  ASSERT_GT(tick, 2);
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "categories top down" : "categories bottom up");
    const std::string catScaling = reversed ? "<c:orientation val=\"maxMin\"/>" : "";
    int32_t edge = -1, left = -1;
    for (const char* mark : {"none", "in", "cross", "out"}) {
      SCOPED_TRACE(mark);
      const std::string ticks = std::string("<c:majorTickMark val=\"") + mark + "\"/>";
      ASSERT_NE(paint(space(plotArea(barChart("bar", "clustered", series(0, {"3", "5"})) +
                                     axes(kScale, ticks, catScaling, ticks))),
                      400, 300, nullptr),
                nullptr);
      auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
      ASSERT_EQ(plot->getPlotArea(0)->valueAxis.getModel()->majorTick.kind,
                plot->getPlotArea(0)->categoryAxis.getModel()->majorTick.kind);
      const xlsRect& inner = plot->innerRect();
      const int32_t side = reversed ? inner.y : inner.y + inner.height;
      if (edge < 0) edge = side, left = inner.x;
      EXPECT_EQ(side, edge);
      const int32_t share = std::string(mark) == "cross" ? 1 : std::string(mark) == "out" ? 2 : 0;
      EXPECT_EQ(inner.x - left, tick * share / 2);
    }
  }
}

TEST_F(ChartTypesPaintTest, BarChartCategoryLabelsTakeAtMostAThirdOfThePlot) {
  const std::string cats = "<c:cat><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>A category whose name runs on "
                           "and on, far wider than the chart</c:v></c:pt><c:pt idx=\"1\"><c:v>B</c:v></c:pt></c:strLit>"
                           "</c:cat>";
  for (const int32_t width : {400, 240}) {
    SCOPED_TRACE(width);
    ASSERT_NE(paint(space(plotArea(barChart("bar", "clustered", series(0, {"3", "5"}, "", cats)) + axes())), width,
                    300, nullptr),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const xlsRect& inner = plot->innerRect();
    EXPECT_LE(inner.x - plot->x, plot->width / 3 + 1);
    EXPECT_GT(inner.width, plot->width / 2);
  }
}

// When one of two value axes is hidden, both cover the wider range of the
// two groups, so that the series of the hidden one stay inside the plot.
TEST_F(ChartTypesPaintTest, AHiddenSecondValueAxisSharesTheWiderRange) {
  const std::string columns = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                              series(0, {"10", "20"}) + "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:barChart>";
  const std::string line = "<c:lineChart><c:grouping val=\"standard\"/>" + series(1, {"50", "30"}) +
                           "<c:axId val=\"33\"/><c:axId val=\"44\"/></c:lineChart>";
  const auto secondAxes = [](bool deleted) {
    return std::string("<c:catAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/>"
                       "<c:crossAx val=\"44\"/></c:catAx><c:valAx><c:axId val=\"44\"/><c:scaling/><c:delete val=\"") +
           (deleted ? "1" : "0") + "\"/><c:axPos val=\"r\"/><c:crossAx val=\"33\"/><c:crosses val=\"max\"/></c:valAx>";
  };
  for (const bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "second axis deleted" : "both shown");
    ASSERT_NE(paint(space(plotArea(columns + line + axes() + secondAxes(deleted))), 400, 300, nullptr), nullptr);
    const xlsChart* container = frame_->model()->getPlot();
    ASSERT_EQ(container->getValueAxisCount(), 2);
    const xlsChartValueScale* first = container->getValueAxis(0)->valueScale();
    const xlsChartValueScale* second = container->getValueAxis(1)->valueScale();
    ASSERT_TRUE(first && second);
    EXPECT_GE(second->scaleMax, 50);
    if (deleted) {
      EXPECT_GE(first->scaleMax, 50);
      EXPECT_DOUBLE_EQ(first->scaleMax, second->scaleMax);
    } else {
      EXPECT_LT(first->scaleMax, 50);
    }
  }
}

// The connectors of a pie of pie are its series lines: drawn in their
// format when the chart shows series lines, not drawn otherwise.
TEST_F(ChartTypesPaintTest, PieOfPieConnectorsAreItsSeriesLines) {
  const std::string lines = "<c:serLines><c:spPr><a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"00FF00\"/>"
                            "</a:solidFill></a:ln></c:spPr></c:serLines>";
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "series lines" : "none");
    const std::string extra = std::string("<c:ofPieType val=\"pie\"/><c:varyColors val=\"1\"/>") +
                              series(0, {"5", "4", "3", "2", "1", "1"}) + "<c:gapWidth val=\"100\"/>" +
                              "<c:splitType val=\"pos\"/><c:splitPos val=\"2\"/><c:secondPieSize val=\"75\"/>" +
                              (shown ? lines : "");
    ASSERT_NE(paint(space(plotArea("<c:ofPieChart>" + extra + "</c:ofPieChart>")), 500, 300, nullptr), nullptr);
    auto* pie = renderer<ChartPieSeries>(0);
    ASSERT_NE(pie, nullptr);
    const KrPoint* c = pie->connectors();
    ASSERT_GT(c[1].x, c[0].x);
    int32_t green = 0;
    for (int32_t k = 1; k < 10; ++k) {
      const int32_t x = c[0].x + (c[1].x - c[0].x) * k / 10, y = c[0].y + (c[1].y - c[0].y) * k / 10;
      if (colourNear(x, y, 0x00FF00, 1, 40)) ++green;
    }
    if (shown) {
      EXPECT_GE(green, 8);
    } else {
      EXPECT_EQ(green, 0);
    }
  }
}

// The leader lines of pie labels take the chart part's c:leaderLines
// format on both roads of the reader; they were always thin and black.
TEST_F(ChartTypesPaintTest, PieLeaderLinesTakeTheirFormat) {
  const std::string cats = "<c:cat><c:strLit><c:ptCount val=\"5\"/><c:pt idx=\"0\"><c:v>Large</c:v></c:pt>"
                           "<c:pt idx=\"1\"><c:v>Tiny one</c:v></c:pt><c:pt idx=\"2\"><c:v>Tiny two</c:v></c:pt>"
                           "<c:pt idx=\"3\"><c:v>Tiny three</c:v></c:pt><c:pt idx=\"4\"><c:v>Big</c:v></c:pt>"
                           "</c:strLit></c:cat>";
  // The label of the first tiny slice dragged away from it, with its leader.
  const std::string dragged = "<c:dLbl><c:idx val=\"1\"/><c:layout><c:manualLayout><c:x val=\"0.15\"/>"
                              "<c:y val=\"-0.2\"/></c:manualLayout></c:layout><c:dLblPos val=\"bestFit\"/>"
                              "<c:showVal val=\"0\"/><c:showCatName val=\"1\"/><c:showPercent val=\"1\"/></c:dLbl>";
  const std::string labels = "<c:dLbls>" + dragged + "<c:dLblPos val=\"bestFit\"/><c:showVal val=\"0\"/><c:showCatName val=\"1\"/>"
                             "<c:showPercent val=\"1\"/><c:showLeaderLines val=\"1\"/><c:leaderLines><c:spPr>"
                             "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>"
                             "</c:spPr></c:leaderLines></c:dLbls>";
  const std::string xml = space(plotArea("<c:pieChart><c:varyColors val=\"0\"/>" +
                                         series(0, {"60", "1", "1", "1", "37"}, "",
                                                "<c:spPr><a:solidFill><a:srgbClr val=\"C0C0C0\"/></a:solidFill></c:spPr>" +
                                                    labels + cats) +
                                         "</c:pieChart>"));
  for (const bool records : {false, true}) {
    SCOPED_TRACE(records ? "records" : "streaming");
    if (records) {
      frame_ = xlsChartDrawing::createFromRecords(xml.data(), xml.size(), nullptr);
      ASSERT_NE(frame_, nullptr);
      KrPainter& p = target(500, 400);
      ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 500, 400)));
    } else {
      ASSERT_NE(paint(xml, 500, 400, nullptr), nullptr);
    }
    const xlsLineFormat& leaders = frame_->model()->getPlot()->leaderLines;
    EXPECT_NE(leaders.style, kChartNoLine);
    auto* pie = renderer<ChartPieSeries>(0);
    ASSERT_NE(pie, nullptr);
    int32_t drawn = 0, red = 0;
    for (int32_t i = 0; i < 5; ++i) {
      const ChartDataLabelDrawable* d = pie->getEntry(i) != nullptr ? pie->getEntry(i)->labelView() : nullptr;
      const ChartLeaderLine* l = d != nullptr ? d->getLeader() : nullptr;
      if (l == nullptr || (std::abs(l->x2 - l->x1) < 6 && std::abs(l->y2 - l->y1) < 6)) continue;
      ++drawn;
      if (colourNear((l->x1 + l->x2) / 2, (l->y1 + l->y2) / 2, 0xFF0000, 1, 48)) ++red;
    }
    ASSERT_GT(drawn, 0);
    EXPECT_EQ(red, drawn);
  }
}

// A combination chart draws its line series over its columns: a line group
// written before the column group is drawn after it.
TEST_F(ChartTypesPaintTest, CombinationLinesStandOverTheirColumns) {
  const std::string thick = "<c:spPr><a:ln w=\"50800\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>"
                            "</c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
  const std::string line = "<c:lineChart><c:grouping val=\"standard\"/>" + series(0, {"5", "5"}, "", thick) +
                           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>";
  const std::string columns = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                              series(1, {"8", "8"}, "", kRedFill) + "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:barChart>";
  for (const bool lineFirst : {true, false}) {
    SCOPED_TRACE(lineFirst ? "line written first" : "columns written first");
    ASSERT_NE(paint(space(plotArea((lineFirst ? line + columns : columns + line) + axes(kScale))), 400, 300, nullptr),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const std::vector<ChartSeriesRenderer*> order = plot->drawingOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order.back()->series()->effectiveChartType(), xlsChartModel::kLine);
    // Where the line crosses a column, the line shows.
    ChartBarSeries* bars = nullptr;
    ChartLineSeries* lineRenderer = nullptr;
    for (int32_t i = 0; i < 2; ++i) {
      if (auto* b = renderer<ChartBarSeries>(i)) bars = b;
      if (auto* l = renderer<ChartLineSeries>(i)) lineRenderer = l;
    }
    ASSERT_TRUE(bars != nullptr && lineRenderer != nullptr);
    const xlsRect& bar = bars->getBarRect(0);
    const int32_t y = lineRenderer->entryAt(0).cy();
    EXPECT_TRUE(colourNear(bar.x + bar.width / 2, y, 0x0000FF, 0, 40)) << std::hex << pixel(bar.x + bar.width / 2, y);
  }
}

// A pie group in a combination chart is drawn by a pie plot of its own,
// laid out in the square of the first plot area: its slices take the
// series' values and its colours show on the page.
TEST_F(ChartTypesPaintTest, CombinationPiesStandInTheFirstPlotArea) {
  const std::string columns = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                              series(0, {"8", "8"}) + "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:barChart>";
  const std::string pie = "<c:pieChart><c:varyColors val=\"0\"/>" + series(1, {"1", "3"}, "", kRedFill) +
                          "</c:pieChart>";
  ASSERT_NE(paint(space(plotArea(columns + pie + axes(kScale))), 400, 300, "combination-pie"), nullptr);
  ASSERT_EQ(frame_->model()->getChartType(), xlsChartModel::kCombination);
  auto* plot = dynamic_cast<ChartComboPlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  ASSERT_NE(plot->nestedPie(), nullptr);
  auto* slices = renderer<ChartPieSeries>(1);
  ASSERT_NE(slices, nullptr);
  ASSERT_EQ(slices->slices().size(), 2u);
  // A quarter and three quarters of the turn, in a circle centred in the
  // plot area and as wide as its shorter side.
  const PieSlice* big = nullptr;
  for (const PieSlice& slice : slices->slices()) {
    EXPECT_NEAR(ChartPieSeries::sweepOf(slice), slice.pointIndex == 0 ? 90 : 270, 1) << slice.pointIndex;
    if (slice.pointIndex == 1) big = &slice;
  }
  ASSERT_NE(big, nullptr);
  const xlsRect& area = *plot->getPlotArea(0);
  const int32_t* b = big->box;
  EXPECT_NEAR((b[0] + b[2]) / 2, area.x + area.width / 2, 3);
  EXPECT_NEAR((b[1] + b[3]) / 2, area.y + area.height / 2, 3);
  EXPECT_NEAR(b[3] - b[1], std::min(area.width, area.height), 4);
  // The larger slice is painted: red a little left of the pie's centre.
  EXPECT_TRUE(colourNear((b[0] + b[2]) / 2 - (b[2] - b[0]) / 4, (b[1] + b[3]) / 2, 0xFF0000, 0, 40))
      << std::hex << pixel((b[0] + b[2]) / 2 - (b[2] - b[0]) / 4, (b[1] + b[3]) / 2);
}

// A radar placed by hand fills its plot's shorter side; placed
// automatically it leaves the widest category label and a margin at its
// sides, the label height and a margin above and below.
TEST_F(ChartTypesPaintTest, RadarWebsFillTheirRoom) {
  const std::string cats = "<c:cat><c:strLit><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>North by north-west</c:v>"
                           "</c:pt><c:pt idx=\"1\"><c:v>East</c:v></c:pt><c:pt idx=\"2\"><c:v>South</c:v></c:pt>"
                           "<c:pt idx=\"3\"><c:v>West</c:v></c:pt></c:strLit></c:cat>";
  const std::string group = "<c:radarChart><c:radarStyle val=\"marker\"/>" + series(0, {"10", "5", "2", "10"}, "", cats) +
                            "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:radarChart>";
  const std::string manual = "<c:layout><c:manualLayout><c:layoutTarget val=\"inner\"/><c:xMode val=\"edge\"/>"
                             "<c:yMode val=\"edge\"/><c:x val=\"0.1\"/><c:y val=\"0.1\"/><c:w val=\"0.6\"/>"
                             "<c:h val=\"0.5\"/></c:manualLayout></c:layout>";
  for (const bool byHand : {true, false}) {
    SCOPED_TRACE(byHand ? "by hand" : "automatic");
    const std::string xml = space("<c:plotArea>" + (byHand ? manual : std::string("<c:layout/>")) + group + axes() +
                                  "</c:plotArea>");
    ASSERT_NE(paint(xml, 500, 300, nullptr), nullptr);
    auto* plot = dynamic_cast<ChartRadarPlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot, nullptr);
    if (byHand) {
      // The plot is 300 by 150 pixels: a radius of 75.
      EXPECT_NEAR(plot->radius(), 75, 1);
    } else {
      ChartGraphics g(nullptr, frame_->model()->getPalette(), 96, 10000);
      g.selectFont(200, false, 8);
      const xlsChartDrawable* d = frame_->drawable();
      const int32_t rx = d->width / 2 - (g.textWidth("North by north-west") + d->marginX());
      const int32_t ry = d->height / 2 - (g.lineHeight() + d->marginY());
      EXPECT_NEAR(plot->radius(), std::min(rx, ry), 3);
    }
  }
}

// The category names of a radar stand outside its web: beside the spoke
// ends on the right and the left, over the top one and under the bottom
// one. Centred on a point just past the end, a long name reached back over
// the web.
TEST_F(ChartTypesPaintTest, RadarCategoryNamesStandOutsideTheWeb) {
  const KrPoint at(100, 100);
  struct Box {
    int32_t i, x, y;
  };
  const Box boxes[] = {{0, 80, 86}, {1, 104, 95}, {2, 80, 104}, {3, 56, 95}};
  for (const Box& b : boxes) {
    const xlsRect r = ChartRadarSeries::categoryLabelBox(at, b.i, 4, 40, 10, 4);
    EXPECT_EQ(r.x, b.x) << b.i;
    EXPECT_EQ(r.y, b.y) << b.i;
    EXPECT_EQ(r.width, 40) << b.i;
  }
  const std::string cats = "<c:cat><c:strLit><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>N</c:v></c:pt>"
                           "<c:pt idx=\"1\"><c:v>A long eastern name</c:v></c:pt><c:pt idx=\"2\"><c:v>S</c:v></c:pt>"
                           "<c:pt idx=\"3\"><c:v>A long western name</c:v></c:pt></c:strLit></c:cat>";
  const std::string radar = "<c:radarChart><c:radarStyle val=\"marker\"/>" +
                            series(0, {"10", "10", "10", "10"}, "", std::string(kRedLine) + cats) +
                            "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:radarChart>";
  ASSERT_NE(paint(space(plotArea(radar + axes())), 500, 300, "radar-names"), nullptr);
  auto* plot = dynamic_cast<ChartRadarPlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  const int32_t cx = plot->centreX(), cy = plot->centreY(), r = plot->radius();
  ASSERT_GT(r, 20);
  // No text inside the web along the side spokes (the spoke and the red
  // series line are no black text).
  const auto ink = [&](int32_t x0, int32_t x1) {
    for (int32_t y = cy - 4; y <= cy + 4; ++y)
      for (int32_t x = x0; x <= x1; ++x)
        if (near(pixel(x, y), 0x000000, 0x50)) return true;
    return false;
  };
  EXPECT_FALSE(ink(cx + r / 2, cx + r - 3));
  EXPECT_FALSE(ink(cx - r + 3, cx - r / 2));
  // The names are there, beyond the ends.
  EXPECT_TRUE(ink(cx + r + 2, std::min(499, cx + r + 60)));
  EXPECT_TRUE(ink(std::max(0, cx - r - 60), cx - r - 2));
}

// A radar names every label-skip-th spoke only (the file's skip, not fitted
// to any length), and its value labels end 10 pixels left of the upward
// spoke, each centred on its ring.
TEST_F(ChartTypesPaintTest, RadarLabelsKeepTheirSkipAndStandTenPixelsOffTheSpoke) {
  const std::string cats = "<c:cat><c:strLit><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>North</c:v></c:pt>"
                           "<c:pt idx=\"1\"><c:v>Eastern</c:v></c:pt><c:pt idx=\"2\"><c:v>South</c:v></c:pt>"
                           "<c:pt idx=\"3\"><c:v>Western</c:v></c:pt></c:strLit></c:cat>";
  const std::string radar = "<c:radarChart><c:radarStyle val=\"marker\"/>" +
                            series(0, {"10", "10", "10", "10"}, "", std::string(kRedLine) + cats) +
                            "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:radarChart>";
  const auto axesWith = [](int skip) {
    return "<c:catAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
           "<c:crossAx val=\"22\"/><c:tickLblSkip val=\"" + std::to_string(skip) + "\"/></c:catAx>"
           "<c:valAx><c:axId val=\"22\"/><c:scaling><c:max val=\"10\"/><c:min val=\"0\"/></c:scaling>"
           "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorUnit val=\"5\"/><c:crossAx val=\"11\"/></c:valAx>";
  };
  struct Case {
    int skip;
    bool east, west;
  } cases[] = {{1, true, true}, {2, false, false}, {3, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skip);
    ASSERT_NE(paint(space(plotArea(radar + axesWith(c.skip))), 500, 300, nullptr), nullptr);
    auto* plot = dynamic_cast<ChartRadarPlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->categoryLabelInterval(), c.skip);
    const int32_t cx = plot->centreX(), cy = plot->centreY(), r = plot->radius();
    ASSERT_GT(r, 30);
    const auto ink = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
      for (int32_t y = std::max(0, y0); y <= std::min(299, y1); ++y)
        for (int32_t x = std::max(0, x0); x <= std::min(499, x1); ++x)
          if (near(pixel(x, y), 0x000000, 0x50)) return true;
      return false;
    };
    EXPECT_TRUE(ink(cx - 30, cx + 30, cy - r - 30, cy - r - 1));  // category 0, over the top spoke
    EXPECT_EQ(ink(cx + r + 2, cx + r + 70, cy - 6, cy + 6), c.east);
    EXPECT_EQ(ink(cx - r - 70, cx - r - 2, cy - 6, cy + 6), c.west);
    // The label of the ring of 5: its text right-aligned 10 pixels left of
    // the spoke, nothing of it nearer.
    const int32_t ring = cy - r / 2;
    EXPECT_TRUE(ink(cx - 30, cx - ChartRadarPlot::kValueLabelGap, ring - 3, ring + 3));
    EXPECT_FALSE(ink(cx - ChartRadarPlot::kValueLabelGap + 2, cx - 2, ring - 6, ring + 6));
  }
}

// The spokes of a radar take the category axis's line; without gridlines
// each ring of the value axis shows as short ticks across the spokes, thin
// and in the gridlines' (automatic grey) colour, not the spokes' line.
TEST_F(ChartTypesPaintTest, RadarSpokesAndRingTicks) {
  const std::string radar = "<c:radarChart><c:radarStyle val=\"marker\"/>" +
                            series(0, {"2", "2", "2", "2"}, "", "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>"
                                                                "<c:marker><c:symbol val=\"none\"/></c:marker>") +
                            "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:radarChart>";
  const std::string ax =
      "<c:catAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
      "<c:spPr><a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>"
      "<c:crossAx val=\"22\"/></c:catAx><c:valAx><c:axId val=\"22\"/><c:scaling><c:max val=\"10\"/>"
      "<c:min val=\"0\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorUnit val=\"5\"/>"
      "<c:crossAx val=\"11\"/></c:valAx>";
  ASSERT_NE(paint(space(plotArea(radar + ax)), 400, 300, "radar-ticks"), nullptr);
  auto* plot = dynamic_cast<ChartRadarPlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  const int32_t cx = plot->centreX(), cy = plot->centreY(), r = plot->radius();
  ASSERT_GT(r, 40);
  // The right-hand spoke: red.
  EXPECT_TRUE(colourNear(cx + r / 3, cy, 0xFF0000, 1, 48));
  // A tick across it where the ring of 5 lies, none between the rings.
  const uint32_t grey = 0x808080;
  EXPECT_TRUE(colourNear(cx + r / 2, cy - 3, grey, 1, 40)) << std::hex << pixel(cx + r / 2, cy - 3);
  EXPECT_FALSE(colourNear(cx + r / 2, cy - 3, 0xFF0000, 0, 48));
  EXPECT_FALSE(colourNear(cx + r / 4, cy - 3, grey, 0, 40));
}

// The rings of a radar are thin solid lines in the gridlines' colour, even
// when the gridlines are dashed and wide; a category axis whose line is
// switched off leaves the spokes out.
TEST_F(ChartTypesPaintTest, RadarRingsAreThinSolidLinesAndSpokesFollowTheAxisLine) {
  const std::string radar = "<c:radarChart><c:radarStyle val=\"marker\"/>" +
                            series(0, {"2", "2", "2", "2"}, "", "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>"
                                                                "<c:marker><c:symbol val=\"none\"/></c:marker>") +
                            "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:radarChart>";
  const std::string ax =
      "<c:catAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
      "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:crossAx val=\"22\"/></c:catAx>"
      "<c:valAx><c:axId val=\"22\"/><c:scaling><c:max val=\"10\"/><c:min val=\"0\"/></c:scaling>"
      "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines><c:spPr><a:ln w=\"76200\"><a:solidFill>"
      "<a:srgbClr val=\"0000FF\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln></c:spPr></c:majorGridlines>"
      "<c:majorUnit val=\"5\"/><c:crossAx val=\"11\"/></c:valAx>";
  ASSERT_NE(paint(space(plotArea(radar + ax)), 400, 300, "radar-rings"), nullptr);
  auto* plot = dynamic_cast<ChartRadarPlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  const int32_t cx = plot->centreX(), cy = plot->centreY(), r = plot->radius();
  ASSERT_GT(r, 40);
  // The outer ring's edge from the top spoke to the right one: blue all
  // along (no dash gaps), and not 4 pixels beside it (no 6-point width).
  const auto blueAround = [&](int32_t x, int32_t y, int32_t radius) {
    for (int32_t dy = -radius; dy <= radius; ++dy)
      for (int32_t dx = -radius; dx <= radius; ++dx) {
        const uint32_t c = pixel(x + dx, y + dy);
        if (static_cast<int32_t>(c & 0xFF) - static_cast<int32_t>(c >> 16) > 0x40) return true;
      }
    return false;
  };
  for (int32_t k = 2; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const int32_t x = cx + r * k / 10, y = cy - r + r * k / 10;
    EXPECT_TRUE(blueAround(x, y, 1)) << std::hex << pixel(x, y);
    EXPECT_FALSE(blueAround(x + 3, y - 3, 0));
    EXPECT_FALSE(blueAround(x - 3, y + 3, 0));
  }
  // No spoke between the rings on the right.
  EXPECT_FALSE(colourNear(cx + r / 4, cy, 0x808080, 1, 40));
  EXPECT_FALSE(colourNear(cx + r * 3 / 4, cy, 0x808080, 1, 40));
}

// A radar's plot format fills the square around its web, not the whole
// plot box.
TEST_F(ChartTypesPaintTest, RadarPlotFormatFillsTheSquareOfTheWeb) {
  const std::string radar = "<c:radarChart><c:radarStyle val=\"marker\"/>" + series(0, {"5", "8", "3", "6"}) +
                            "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:radarChart>";
  const std::string fill = "<c:spPr><a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill></c:spPr>";
  ASSERT_NE(paint(space("<c:plotArea><c:layout/>" + radar + axes() + fill + "</c:plotArea>"), 500, 300, nullptr),
            nullptr);
  auto* plot = dynamic_cast<ChartRadarPlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  const int32_t cx = plot->centreX(), cy = plot->centreY(), r = plot->radius();
  ASSERT_GT(r, 20);
  EXPECT_TRUE(near(pixel(cx - r + 2, cy - r + 2), 0xFFFF00, 24)) << std::hex << pixel(cx - r + 2, cy - r + 2);
  // Beside the square, still inside the wide plot: not filled.
  ASSERT_GT(plot->x + 4, 0);
  ASSERT_LT(plot->x + 4, cx - r - 4);
  EXPECT_FALSE(near(pixel(plot->x + 4, cy), 0xFFFF00, 24));
}

// Series that neither stack nor stand side by side (a standard column
// grouping: the bars of a category over one another) are drawn from the
// last to the first, so that the first series ends on top; clustered
// columns keep the first-to-last order.
TEST_F(ChartTypesPaintTest, OverlappingSeriesAreDrawnLastToFirst) {
  const std::string blue = "<c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr>";
  for (const bool standard : {true, false}) {
    SCOPED_TRACE(standard ? "standard" : "clustered, full overlap");
    const std::string group = std::string("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"") +
                              (standard ? "standard" : "clustered") + "\"/>" + series(0, {"20", "20"}, "", kRedFill) +
                              series(1, {"10", "10"}, "", blue) + (standard ? "" : "<c:overlap val=\"100\"/>") +
                              "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:barChart>";
    ASSERT_NE(paint(space(plotArea(group + axes())), 400, 300, nullptr), nullptr);
    ASSERT_EQ(frame_->model()->getPlot()->clustered, standard ? 0 : 1);
    const auto* front = renderer<ChartBarSeries>(0);
    const auto* back = renderer<ChartBarSeries>(1);
    ASSERT_TRUE(front != nullptr && back != nullptr);
    const xlsRect& low = back->getBarRect(0);
    ASSERT_GT(low.height, 4);
    // Where both bars lie: the first series' red, or the second's blue.
    const uint32_t c = pixel(low.x + low.width / 2, low.y + low.height / 2);
    EXPECT_TRUE(near(c, standard ? 0xFF0000 : 0x0000FF, 40)) << std::hex << c;
  }
}

// Stacked columns pile each sign apart; a stacked area is one band per
// series over the running sum of every series before it, whatever the signs.
TEST_F(ChartTypesPaintTest, StackedAreasSumEverySignWhereColumnsSplitThem) {
  struct Case {
    const char* group;
    double base, top;
  } cases[] = {
      {"<c:areaChart><c:grouping val=\"stacked\"/>", 5, 2},
      {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"stacked\"/><c:overlap val=\"100\"/>", 0, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const std::string end = std::string(c.group).find("area") != std::string::npos ? "</c:areaChart>" : "</c:barChart>";
    const std::string xml = space(plotArea(std::string(c.group) + series(0, {"5", "4"}) + series(1, {"-3", "2"}) +
                                           "<c:axId val=\"11\"/><c:axId val=\"22\"/>" + end + axes()));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    const xlsChart* container = frame_->model()->getPlot();
    ASSERT_EQ(container->getSeriesCount(), 2);
    double base = 0, top = 0;
    ASSERT_TRUE(container->stackedPair(container->getSeries(1), 0, &base, &top));
    EXPECT_DOUBLE_EQ(base, c.base);
    EXPECT_DOUBLE_EQ(top, c.top);
    // Points of one sign stack alike in both.
    ASSERT_TRUE(container->stackedPair(container->getSeries(1), 1, &base, &top));
    EXPECT_DOUBLE_EQ(base, 4);
    EXPECT_DOUBLE_EQ(top, 6);
  }
}

// A combination chart stacks the series of its stacked groups only: stacked
// columns under a line that keeps its own values, whatever group comes
// last. The plot container's own grouping flag, which the last group set,
// left the columns standing over one another.
TEST_F(ChartTypesPaintTest, CombinationChartsStackTheirStackedGroupsOnly) {
  const std::string columns = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"stacked\"/>" +
                              series(0, {"10", "20"}, "", kRedFill) + series(1, {"30", "5"}) +
                              "<c:overlap val=\"100\"/><c:axId val=\"11\"/><c:axId val=\"22\"/></c:barChart>";
  const std::string line = "<c:lineChart><c:grouping val=\"standard\"/>" + series(2, {"15", "15"}) +
                           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>";
  for (const bool lineFirst : {false, true}) {
    SCOPED_TRACE(lineFirst ? "line first" : "columns first");
    const std::string xml = space(plotArea((lineFirst ? line + columns : columns + line) + axes()));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    const xlsChart* container = frame_->model()->getPlot();
    ASSERT_EQ(frame_->model()->getChartType(), xlsChartModel::kCombination);
    EXPECT_TRUE(container->isStacked());
    EXPECT_FALSE(container->isPercentStacked());
    const xlsChartSeries* a = nullptr;
    const xlsChartSeries* b = nullptr;
    const xlsChartSeries* l = nullptr;
    for (int32_t i = 0; i < container->getSeriesCount(); ++i) {
      const xlsChartSeries* s = container->getSeries(i);
      (s->dataIndex() == 0 ? a : s->dataIndex() == 1 ? b : l) = s;
    }
    ASSERT_TRUE(a && b && l);
    EXPECT_TRUE(container->stacks(a));
    EXPECT_TRUE(container->stacks(b));
    EXPECT_FALSE(container->stacks(l));
    double base = 0, top = 0;
    ASSERT_TRUE(container->stackedPair(b, 0, &base, &top));
    EXPECT_DOUBLE_EQ(base, 10);
    EXPECT_DOUBLE_EQ(top, 40);
    ASSERT_TRUE(container->stackedPair(l, 0, &base, &top));
    EXPECT_DOUBLE_EQ(base, 0);
    EXPECT_DOUBLE_EQ(top, 15);
    // The value axis reaches the stacks' top, 40.
    double lo = 0, hi = 0;
    ASSERT_TRUE(container->valueRange(0, &lo, &hi));
    EXPECT_DOUBLE_EQ(hi, 40);
    EXPECT_DOUBLE_EQ(lo, 0);
  }
  // A chart of one stacked group stacks all its series; from the last
  // series to the first, the series of one type take the grouping.
  ChartReaderModel m;
  xlsChart* plot = m.getPlot();
  for (int32_t i = 0; i < 3; ++i) plot->addSeries(i)->storeChartType(i == 0 ? 0 : 1);
  plot->setGrouping(true, true);
  plot->applyStackingToType(1);
  EXPECT_EQ(plot->getSeries(0)->stacked, 0);
  EXPECT_EQ(plot->getSeries(1)->stacked, 1);
  EXPECT_EQ(plot->getSeries(2)->percentStacked, 1);
  // Dropping the second value axis sends its series to the first.
  plot->setValueAxisCount(2);
  plot->getSeries(2)->setAxisGroup(1);
  plot->setValueAxisCount(1);
  EXPECT_EQ(plot->getSeries(2)->getAxisGroup(), 0);
  EXPECT_EQ(plot->getValueAxisCount(), 1);
  // The defaults a file may leave out: gap width 100, no perspective.
  ChartReaderModel fresh;
  EXPECT_EQ(fresh.getPlot()->gapWidth, 100);
  EXPECT_EQ(fresh.getPlot()->perspective, 0);
}

// Line points stand on the ticks unless the file puts them between (a part
// that says nothing leaves them on the ticks), between once the chart shows
// up and down bars, and in the columns of a data table.
TEST_F(ChartTypesPaintTest, LinePointsStandOnTheTicksUnlessTheChartSaysOtherwise) {
  const std::string valAxis =
      "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
      "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"11\"/>CROSS</c:valAx>";
  const std::string catAxis = "<c:catAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                              "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:catAx>";
  const std::string bars = "<c:upDownBars><c:gapWidth val=\"150\"/><c:upBars/><c:downBars/></c:upDownBars>";
  const std::string table = "<c:dTable><c:showHorzBorder val=\"1\"/></c:dTable>";
  const struct {
    const char* what;
    std::string cross, groupExtra, plotExtra;
    bool between;
  } kCases[] = {
      {"no crossBetween", "", "", "", false},
      {"midCat", "<c:crossBetween val=\"midCat\"/>", "", "", false},
      {"between", "<c:crossBetween val=\"between\"/>", "", "", true},
      {"up and down bars", "<c:crossBetween val=\"midCat\"/>", bars, "", true},
      {"data table", "<c:crossBetween val=\"midCat\"/>", "", table, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string axes = catAxis + valAxis;
    axes.replace(axes.find("CROSS"), 5, c.cross);
    const std::string xml = space(plotArea(
        "<c:lineChart><c:grouping val=\"standard\"/>" + series(0, {"1", "2", "3", "4"}) +
        series(1, {"4", "3", "2", "1"}) + c.groupExtra + "<c:marker val=\"1\"/><c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" +
        c.plotExtra + axes));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    ChartAxisObj& cat = plot->getPlotArea(0)->categoryAxis;
    auto* line = renderer<ChartLineSeries>(0);
    ASSERT_NE(line, nullptr);
    const int32_t first = line->entryAt(0).cx(), last = line->entryAt(3).cx();
    const int32_t ends[2] = {std::min(cat.line().x1, cat.line().x2), std::max(cat.line().x1, cat.line().x2)};
    if (c.between) {
      // Four columns: the points in the middles of the first and the last.
      EXPECT_NEAR(first - ends[0], (ends[1] - ends[0]) / 8, 2);
      EXPECT_NEAR(ends[1] - last, (ends[1] - ends[0]) / 8, 2);
    } else {
      EXPECT_NEAR(first, ends[0], 1);
      EXPECT_NEAR(last, ends[1], 1);
    }
  }
}

// A data table under a date axis draws the category names in a header row of
// its own; under a plain category axis the axis's labels are its first row.
TEST_F(ChartTypesPaintTest, DataTablesUnderDateAxesShowAHeaderRow) {
  const std::string table = "<c:dTable><c:showHorzBorder val=\"1\"/><c:showOutline val=\"1\"/></c:dTable>";
  const struct {
    const char* axis;
    bool header;
  } kCases[] = {{"catAx", false}, {"dateAx", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.axis);
    const std::string cat = std::string("<c:") + c.axis +
                            "><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                            "<c:numFmt formatCode=\"m/d/yyyy\" sourceLinked=\"0\"/><c:tickLblPos val=\"nextTo\"/>"
                            "<c:crossAx val=\"22\"/></c:" + c.axis + ">";
    const std::string val = "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
                            "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"11\"/></c:valAx>";
    const std::string xml = space(plotArea(
        "<c:lineChart><c:grouping val=\"standard\"/>" + series(0, {"1", "2", "3"}) +
        "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + table + cat + val));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    EXPECT_EQ(ChartDataTable::headerMode(plot), c.header);
    // The header row stands for the axis's labels.
    EXPECT_EQ(plot->getPlotArea(0)->categoryAxis.labelExtent == 0, c.header);
  }
}

// A bar chart's data table lies under the value axis's labels, in header
// mode, its grid spread over the plot's width; the plot gives it room.
TEST_F(ChartTypesPaintTest, BarChartsShowTheirDataTables) {
  const std::string table = "<c:dTable><c:showHorzBorder val=\"1\"/><c:showVertBorder val=\"1\"/>"
                            "<c:showOutline val=\"1\"/></c:dTable>";
  int32_t plain = 0;
  for (const bool withTable : {false, true}) {
    SCOPED_TRACE(withTable);
    const std::string xml = space(plotArea(barChart("bar", "clustered", series(0, {"3", "5"}) + series(1, {"4", "2"})) +
                                           (withTable ? table : std::string()) + axes(kScale)));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    EXPECT_EQ(ChartDataTable::shown(plot), withTable);
    EXPECT_EQ(ChartDataTable::headerMode(plot), withTable);
    const xlsRect& inner = plot->innerRect();
    if (!withTable) {
      plain = inner.height;
      continue;
    }
    // Three rows (the header and two series) take their room under the plot.
    EXPECT_LT(inner.height, plain - 3 * 10);
    // The grid's outline runs along the plot's right edge below the
    // value axis's labels.
    const int32_t x = inner.x + inner.width;
    int32_t dark = 0;
    const auto isDark = [&](int32_t px, int32_t py) {
      const uint32_t c = pixel(px, py);
      return ((c >> 16) & 0xFF) < 200 && ((c >> 8) & 0xFF) < 200 && (c & 0xFF) < 200;
    };
    for (int32_t y = inner.y + inner.height + 1; y < 300; ++y)
      if (isDark(x - 1, y) || isDark(x, y)) ++dark;
    EXPECT_GT(dark, 3 * 10);
  }
}

// Up and down bars paint the file's pattern fill as a pattern (they were
// always solid): a bar with horizontal lines shows both of its colours.
TEST_F(ChartTypesPaintTest, UpDownBarsPaintTheirPatternFills) {
  const std::string own = "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
  const std::string bars =
      "<c:upDownBars><c:gapWidth val=\"50\"/><c:upBars><c:spPr><a:pattFill prst=\"narHorz\"><a:fgClr>"
      "<a:srgbClr val=\"FF0000\"/></a:fgClr><a:bgClr><a:srgbClr val=\"0000FF\"/></a:bgClr></a:pattFill>"
      "</c:spPr></c:upBars><c:downBars/></c:upDownBars>";
  const std::string xml = space(plotArea("<c:lineChart><c:grouping val=\"standard\"/>" +
                                         series(0, {"2", "2", "2"}, "", own) + series(1, {"8", "8", "8"}, "", own) +
                                         bars + "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" +
                                         axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "up-bars-pattern"), nullptr);
  auto* line = renderer<ChartLineSeries>(0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->getEntryCount(), 3);
  ChartAxisObj& y = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->getPlotArea(0)->valueAxis;
  const int32_t x = line->entryAt(1).cx();
  bool red = false, blue = false;
  for (int32_t py = y.valueCoord(7); py <= y.valueCoord(3); ++py) {
    red = red || colourNear(x, py, 0xFF0000, 0, 0x30);
    blue = blue || colourNear(x, py, 0x0000FF, 0, 0x30);
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
}

TEST_F(ChartTypesPaintTest, LineSegmentsJoinNeighboursAndLeaveGaps) {
  // Points 0, 1 and 3: one segment 0-1, then a gap before 3.
  const std::string xml = space(plotArea(
      group("lineChart", series(0, {"2", "8", "", "4"}, "", kRedLine), "<c:grouping val=\"standard\"/>") +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "line-gap"), nullptr);
  auto* line = renderer<ChartLineSeries>(0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->getEntryCount(), 3);
  const auto& a = line->entryAt(0);
  const auto& b = line->entryAt(1);
  const auto& c = line->entryAt(2);
  EXPECT_EQ(c.point, 3);
  EXPECT_TRUE(colourNear((a.cx() + b.cx()) / 2, (a.cy() + b.cy()) / 2, 0xFF0000));
  EXPECT_TRUE(colourNear(a.cx(), a.cy(), 0xFF0000));
  EXPECT_FALSE(colourNear((b.cx() + c.cx()) / 2, (b.cy() + c.cy()) / 2, 0xFF0000, 1));
  int32_t series = -1, hit = -1;
  EXPECT_EQ(frame_->drawable()->hitTest(c.cx() + 1, c.cy() - 1, &series, &hit), kChartKindPoint);
  EXPECT_EQ(hit, 3);
  // Higher values lie higher.
  EXPECT_LT(b.cy(), a.cy());
}

// A point of a line chart below the value axis's minimum starts no
// segment and shows no label; the segment that ends at it is drawn. Only
// logarithmic axes knew the rule, so a fixed linear minimum left a line
// running on from the point and its label drawn under the plot.
TEST_F(ChartTypesPaintTest, LinePointsBelowTheMinimumStartNoSegmentAndShowNoLabel) {
  const std::string labels = std::string(kRedLine) +
                             "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
                             "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/>"
                             "</c:dLbls>";
  struct Case {
    const char* name;
    const char* scaling;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"linear", "<c:max val=\"20\"/><c:min val=\"10\"/>", {"15", "5", "12", "18"}},
      {"logarithmic", "<c:logBase val=\"10\"/><c:max val=\"100\"/><c:min val=\"10\"/>", {"50", "5", "20", "80"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string xml = space(plotArea(
        group("lineChart", series(0, c.values, "", labels), "<c:grouping val=\"standard\"/>") + axes(c.scaling)));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* line = renderer<ChartLineSeries>(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->getEntryCount(), 4);
    const auto mid = [&](int32_t i) {
      const auto& a = line->entryAt(i);
      const auto& b = line->entryAt(i + 1);
      return std::make_pair((a.cx() + b.cx()) / 2, (a.cy() + b.cy()) / 2);
    };
    const bool drawn[] = {true, false, true};
    for (int32_t i = 0; i < 3; ++i) {
      const auto m = mid(i);
      EXPECT_EQ(colourNear(m.first, m.second, 0xFF0000, 1), drawn[i]) << "segment " << i;
    }
    for (int32_t i = 0; i < 4; ++i) {
      const ChartPointEntry* e = line->ChartSeriesRenderer::getEntry(i);
      ASSERT_NE(e, nullptr) << i;
      ASSERT_NE(e->labelView(), nullptr) << i;
      EXPECT_EQ(e->labelView()->width > 0, i != 1) << "label " << i;
    }
  }
}

// The automatic lines of line series are as wide as their chart style's
// row gives: 2.25 points in the first row, 5.25 in the fourth, 3.75 in the
// others.
TEST_F(ChartTypesPaintTest, AutomaticSeriesLinesFollowTheirStylesRow) {
  struct Case {
    int32_t style;
    int32_t twips;
  };
  const Case cases[] = {{2, 45}, {8, 45}, {9, 75}, {18, 75}, {26, 105}, {34, 75}, {42, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const std::string xml = space(plotArea(group("lineChart", series(0, {"5", "5"}), "<c:grouping val=\"standard\"/>") +
                                           axes(kScale)),
                                  "<c:style val=\"" + std::to_string(c.style) + "\"/>");
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* line = renderer<ChartLineSeries>(0);
    ASSERT_NE(line, nullptr);
    ChartGraphics g(nullptr, frame_->model()->getPalette(), 96, 10000);
    const ChartPen pen = ChartShapes::seriesLinePen(&g, frame_->drawable(), line->series(), 0);
    EXPECT_EQ(pen.width, g.px(c.twips, 1));
  }
}

// A series line whose a:ln gives a colour but no width keeps the chart
// style's width for series lines (2.25 points in the first row of styles),
// on both roads of the reader; it was drawn one pixel wide.
TEST_F(ChartTypesPaintTest, SeriesLinesWithoutAWidthTakeTheStylesWidth) {
  struct Case {
    const char* name;
    const char* ln;
    int32_t least, most;  // the line's thickness in pixels at 96 dpi
  };
  const Case cases[] = {
      {"no width", "<a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>", 3, 4},
      {"one point", "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>", 1, 2},
  };
  for (const Case& c : cases) {
    for (const bool records : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (records ? " records" : " streaming"));
      const std::string own = std::string("<c:spPr>") + c.ln + "</c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
      const std::string xml = space(plotArea(
          group("lineChart", series(0, {"5", "5", "5"}, "", own), "<c:grouping val=\"standard\"/>") + axes(kScale)));
      if (records) {
        frame_ = xlsChartDrawing::createFromRecords(xml.data(), xml.size(), nullptr);
        ASSERT_NE(frame_, nullptr);
        KrPainter& p = target(400, 300);
        ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
      } else {
        ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
      }
      auto* line = renderer<ChartLineSeries>(0);
      ASSERT_NE(line, nullptr);
      ASSERT_EQ(line->getEntryCount(), 3);
      const int32_t x = (line->entryAt(0).cx() + line->entryAt(1).cx()) / 2, y = line->entryAt(0).cy();
      int32_t thick = 0;
      for (int32_t dy = -8; dy <= 8; ++dy)
        if (near(pixel(x, y + dy), 0xFF0000, 60)) ++thick;
      EXPECT_GE(thick, c.least);
      EXPECT_LE(thick, c.most);
    }
  }
}

// A series line keeps its dash: long dashes are long and dots short, both
// with gaps, and a solid line has none. Every style past the first three
// was drawn solid, and the chart part's "lgDash" and "sysDash" read as dots.
TEST_F(ChartTypesPaintTest, DashedSeriesLinesKeepTheirDashes) {
  const struct {
    const char* dash;
    int32_t length;  // a dash's usual length in line widths (0: solid)
  } kCases[] = {{"solid", 0},  {"dash", 4},      {"lgDash", 8}, {"sysDash", 3},
                {"sysDot", 1}, {"lgDashDot", 8}, {"dot", 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dash);
    // A 3-pixel red line at 5 on a 0 to 10 axis, without markers.
    const std::string line =
        std::string(
            "<c:spPr><a:ln w=\"28575\" cap=\"flat\"><a:solidFill><a:srgbClr val=\"FF0000\"/>") +
        "</a:solidFill><a:prstDash val=\"" + c.dash +
        "\"/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
    const std::string xml =
        space(plotArea(group("lineChart", series(0, {"5", "5", "5", "5"}, "", line),
                             "<c:grouping val=\"standard\"/>") +
                       axes(kScale)));
    ASSERT_NE(paint(xml, 600, 300, nullptr), nullptr);
    auto* series = renderer<ChartLineSeries>(0);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->getEntryCount(), 4);
    const int32_t x0 = series->entryAt(0).cx() + 2, x1 = series->entryAt(3).cx() - 2,
                  y = series->entryAt(0).cy();
    std::vector<int32_t> runs =
        RedRuns([this](int32_t x, int32_t yy) { return pixel(x, yy); }, x0, x1, y);
    ASSERT_FALSE(runs.empty());
    const int32_t width = 3;
    if (c.length == 0) {
      EXPECT_EQ(runs.size(), 1u);
      continue;
    }
    // The inner runs (the ends may cut the first and the last; the pattern
    // starts again at each point, which may join two dashes), the usual one
    // from the upper quarter.
    ASSERT_GE(runs.size(), 6u);
    runs = std::vector<int32_t>(runs.begin() + 1, runs.end() - 1);
    std::sort(runs.begin(), runs.end());
    EXPECT_NEAR(runs[runs.size() * 3 / 4], c.length * width, 1);
  }
}

// Gridlines and other straight lines of the chart keep their dash too
// (they were filled in as solid bars whatever their style).
TEST_F(ChartTypesPaintTest, DashedGridlinesKeepTheirDashes) {
  std::string withGrid = axes(kScale);
  const std::string plain = "<c:majorGridlines/>";
  withGrid.replace(withGrid.find(plain), plain.size(),
                   "<c:majorGridlines><c:spPr><a:ln w=\"19050\" "
                   "cap=\"flat\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                   "</a:solidFill><a:prstDash val=\"lgDash\"/></a:ln></c:spPr></c:majorGridlines>");
  const std::string xml = space(plotArea(
      group("lineChart", series(0, {"1", "1"}, "", kRedFill), "<c:grouping val=\"standard\"/>") +
      withGrid));
  ASSERT_NE(paint(xml, 600, 300, nullptr), nullptr);
  // Every row that holds a gridline's red holds it in long dashes with gaps.
  int32_t rows = 0;
  for (int32_t y = 0; y < 300; ++y) {
    const std::vector<int32_t> runs =
        RedRuns([this](int32_t x, int32_t yy) { return pixel(x, yy); }, 0, 599, y);
    int32_t red = 0;
    for (int32_t r : runs) red += r;
    if (red < 100) continue;
    ++rows;
    EXPECT_GE(runs.size(), 8u) << y;
  }
  EXPECT_GE(rows, 5);
}

TEST_F(ChartTypesPaintTest, SmoothedLinesPassThroughTheirPoints) {
  const std::string xml = space(plotArea(
      group("lineChart", series(0, {"2", "8", "3", "9"}, "", std::string(kRedLine) + "<c:smooth val=\"1\"/>"),
            "<c:grouping val=\"standard\"/>") +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "line-smooth"), nullptr);
  auto* line = renderer<ChartLineSeries>(0);
  ASSERT_NE(line, nullptr);
  for (int32_t i = 0; i < line->getEntryCount(); ++i)
    EXPECT_TRUE(colourNear(line->entryAt(i).cx(), line->entryAt(i).cy(), 0xFF0000)) << i;
}

TEST_F(ChartTypesPaintTest, StackedAreasFillBetweenTheirEdges) {
  const std::string xml = space(plotArea(
      group("areaChart", series(0, {"2", "2", "2"}, "", kRedFill) + series(1, {"3", "3", "3"}),
            "<c:grouping val=\"stacked\"/>") +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "area-stacked"), nullptr);
  auto* lower = renderer<ChartAreaSeries>(0);
  auto* upper = renderer<ChartAreaSeries>(1);
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  ASSERT_EQ(upper->outline().size(), 6u);
  // The upper series starts where the lower one ends: its lower edge is the
  // lower series' upper edge.
  EXPECT_EQ(upper->outline()[5].y, lower->outline()[0].y);
  EXPECT_LT(upper->outline()[0].y, upper->outline()[5].y);
  const int32_t x = (lower->outline()[0].x + lower->outline()[1].x) / 2;
  const int32_t yRed = (lower->outline()[0].y + lower->outline()[5].y) / 2;
  const int32_t yOther = (upper->outline()[0].y + upper->outline()[5].y) / 2;
  EXPECT_TRUE(colourNear(x, yRed, 0xFF0000, 0));
  EXPECT_FALSE(colourNear(x, yOther, 0xFF0000, 0));
  EXPECT_FALSE(colourNear(x, upper->outline()[0].y - 5, 0xFF0000, 0));
}

TEST_F(ChartTypesPaintTest, PieSlicesLieAtTheirAngles) {
  // A quarter (red) from the top clockwise, then three quarters (blue).
  const std::string xml =
      space(plotArea(group("pieChart", series(0, {"1", "3"}, "", point(0, "FF0000") + point(1, "0000FF")), "", false)));
  ASSERT_NE(paint(xml, 300, 300, "pie-quarters"), nullptr);
  auto* pie = renderer<ChartPieSeries>(0);
  ASSERT_NE(pie, nullptr);
  ASSERT_FALSE(pie->slices().empty());
  const int32_t* b = pie->slices()[0].box;
  const int32_t cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2, r = (b[2] - b[0]) / 2;
  const int32_t d = r / 2;
  EXPECT_TRUE(colourNear(cx + d, cy - d, 0xFF0000, 0));   // upper right
  EXPECT_TRUE(colourNear(cx - d, cy - d, 0x0000FF, 0));   // upper left
  EXPECT_TRUE(colourNear(cx - d, cy + d, 0x0000FF, 0));   // lower left
  EXPECT_TRUE(colourNear(cx + d, cy + d, 0x0000FF, 0));   // lower right
  EXPECT_FALSE(colourNear(cx + r + 4, cy, 0x0000FF, 0));  // outside
  // Hit tests find the slice under a position.
  int32_t series = -1, hit = -1;
  EXPECT_EQ(frame_->drawable()->hitTest(cx + d, cy - d, &series, &hit), kChartKindPoint);
  EXPECT_EQ(hit, 0);
  EXPECT_EQ(frame_->drawable()->hitTest(cx - d, cy + d, &series, &hit), kChartKindPoint);
  EXPECT_EQ(hit, 1);
  EXPECT_NE(frame_->drawable()->hitTest(cx + r + 4, cy + r + 4, &series, &hit), kChartKindPoint);
}

// Slices and legend keys of a binary workbook whose lines are automatic are
// outlined with a black hairline, as its bars are: the slices were outlined
// in white and the keys not at all (a pie written with automatic formats).
TEST_F(ChartTypesPaintTest, AutomaticOutlinesOfBinaryWorkbooksAreBlackHairlines) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(KR_XLS_FIXTURES "/pie_automatic_lines.xls"), &status), 1);
  ASSERT_EQ(book.readSheet(0, &status), 1);
  ASSERT_EQ(book.readSheet(1, &status), 1);  // the data
  xlsSheetObjList* objects = book.getSheet(0)->getObjects();
  ASSERT_TRUE(objects != nullptr && objects->count() == 1);
  auto* chart = dynamic_cast<xlsChartFrame*>(objects->at(0));
  ASSERT_TRUE(chart != nullptr && chart->chartStream != nullptr);
  frame_ = std::make_unique<xlsChartDrawing>(book.getPalette());
  frame_->setOoxmlWorkbook(false);
  xlsChartReader reader(frame_->model(), chart->chartStream.get(), true);
  reader.read();
  ChartRefreshSeries(frame_->model(), &book);
  KrPainter& p = target(400, 300);
  ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
  dump("pie-automatic-outlines");
  auto* pie = renderer<ChartPieSeries>(0);
  ASSERT_NE(pie, nullptr);
  ASSERT_FALSE(pie->slices().empty());
  const int32_t* b = pie->slices()[0].box;
  const int32_t cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2, r = (b[2] - b[0]) / 2;
  // The first slice starts at the top: its edge runs up from the centre,
  // and the pie's rim is outlined.
  EXPECT_TRUE(colourNear(cx, cy - r / 2, 0x000000, 1, 40));
  EXPECT_TRUE(colourNear(cx - r, cy, 0x000000, 1, 40));
  EXPECT_FALSE(colourNear(cx, cy - r / 2, 0xFFFFFF, 1, 40));
  // The legend's keys are framed: a dark pixel inside the legend box other
  // than its own frame.
  const ChartLegendDrawable* legend = frame_->drawable()->getLegendDrawable();
  ASSERT_NE(legend, nullptr);
  int32_t dark = 0;
  for (int32_t y = legend->y + 2; y < legend->y + legend->height - 2; ++y)
    for (int32_t x = legend->x + 2; x < legend->x + 12 && x < legend->x + legend->width - 2; ++x)
      if (near(pixel(x, y), 0x000000, 40)) ++dark;
  EXPECT_GT(dark, 8);
}

// A series' c:explosion moves every slice out but those whose data point
// gives its own (0 keeps a slice at the centre); it was not read, and the
// pie stood whole.
TEST_F(ChartTypesPaintTest, SeriesExplosionMovesEverySliceWithoutItsOwn) {
  const std::string own = "<c:dPt><c:idx val=\"1\"/><c:explosion val=\"0\"/></c:dPt>"
                          "<c:dPt><c:idx val=\"2\"/><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
                          "</c:spPr></c:dPt>";
  const std::string xml = space(plotArea(group(
      "pieChart", series(0, {"1", "1", "1", "1"}, "", "<c:explosion val=\"25\"/>" + own), "", false)));
  ASSERT_NE(paint(xml, 300, 300, "pie-series-explosion"), nullptr);
  auto* pie = renderer<ChartPieSeries>(0);
  ASSERT_NE(pie, nullptr);
  ASSERT_EQ(pie->slices().size(), 4u);
  for (const PieSlice& slice : pie->slices()) {
    const bool moved = slice.box[0] != slice.baseBox[0] || slice.box[1] != slice.baseBox[1];
    EXPECT_EQ(moved, slice.pointIndex != 1) << slice.pointIndex;
  }
}

TEST_F(ChartTypesPaintTest, DoughnutLeavesItsHoleEmpty) {
  const std::string xml = space(plotArea(
      group("doughnutChart", series(0, {"1", "1"}, "", point(0, "FF0000") + point(1, "FF0000")),
            "<c:holeSize val=\"50\"/>", false)));
  ASSERT_NE(paint(xml, 300, 300, "doughnut"), nullptr);
  auto* ring = renderer<ChartDoughnutSeries>(0);
  ASSERT_NE(ring, nullptr);
  ASSERT_FALSE(ring->slices().empty());
  const int32_t* b = ring->slices()[0].box;
  const int32_t cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
  EXPECT_FALSE(colourNear(cx, cy, 0xFF0000, 3));
  // Inside the ring, away from the slice borders at the top and bottom.
  EXPECT_TRUE(colourNear(b[0] + ring->ringWidth() / 2, cy, 0xFF0000, 0));
  EXPECT_TRUE(colourNear(b[2] - ring->ringWidth() / 2, cy, 0xFF0000, 0));
  EXPECT_FALSE(colourNear(b[0] - 3, cy, 0xFF0000, 0));
}

// A doughnut can be drawn while it has a positive total and room beyond
// the chart's margins: series that sum to nothing, or a plot squeezed to
// the margins, cannot.
TEST_F(ChartTypesPaintTest, DoughnutsDrawOnlyWithATotalAndRoom) {
  const struct {
    std::vector<std::string> values;
    bool squeeze;
    bool drawable;
  } cases[] = {{{"1", "3"}, false, true}, {{"0", "0"}, false, false}, {{"", ""}, false, false}, {{"1", "3"}, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values[0] + (c.squeeze ? " squeezed" : ""));
    ASSERT_NE(paint(space(plotArea(group("doughnutChart", series(0, c.values), "", false))), 300, 300, nullptr), nullptr);
    auto* plot = dynamic_cast<ChartDoughnutPlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot, nullptr);
    if (c.squeeze) plot->setBounds(plot->x, plot->y, 2 * frame_->drawable()->marginX(), plot->height);
    EXPECT_EQ(plot->canDraw(), c.drawable);
  }
}

// The X axis of a scatter chart ends in a value label centred on its end:
// the plot keeps half of its widest label free on the right, so that the
// last label stays inside the plot.
TEST_F(ChartTypesPaintTest, ScatterXAxesKeepRoomForTheirLastLabel) {
  const std::string ser =
      "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
      "<c:xVal><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>100000</c:v></c:pt><c:pt idx=\"1\">"
      "<c:v>700000</c:v></c:pt></c:numLit></c:xVal>"
      "<c:yVal><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>5</c:v></c:pt>"
      "</c:numLit></c:yVal></c:ser>";
  const std::string ax =
      "<c:valAx><c:axId val=\"11\"/><c:scaling><c:max val=\"800000\"/><c:min val=\"0\"/></c:scaling>"
      "<c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"22\"/></c:valAx><c:valAx><c:axId val=\"22\"/>"
      "<c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"11\"/></c:valAx>";
  ASSERT_NE(paint(space(plotArea(group("scatterChart", ser, "<c:scatterStyle val=\"marker\"/>") + ax)), 400, 300,
                  nullptr),
            nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ChartGraphics g(nullptr, frame_->model()->getPalette(), 96, 10000);
  g.selectFont(200, false, 8);
  const int32_t half = g.textWidth("800000") / 2;
  ASSERT_GT(half, 10);
  const xlsRect& inner = plot->innerRect();
  EXPECT_LE(inner.x + inner.width + half, plot->x + plot->width);
}

TEST_F(ChartTypesPaintTest, ScatterMarkersSitAtTheirXValues) {
  const std::string ser =
      "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:spPr><a:ln><a:noFill/></a:ln></c:spPr>"
      "<c:marker><c:symbol val=\"square\"/><c:size val=\"7\"/><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/>"
      "</a:solidFill></c:spPr></c:marker>"
      "<c:xVal><c:numLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>9</c:v></c:pt>"
      "<c:pt idx=\"2\"><c:v>2</c:v></c:pt></c:numLit></c:xVal>"
      "<c:yVal><c:numLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>5</c:v></c:pt>"
      "<c:pt idx=\"2\"><c:v>9</c:v></c:pt></c:numLit></c:yVal></c:ser>";
  const std::string ax =
      "<c:valAx><c:axId val=\"11\"/><c:scaling><c:max val=\"10\"/><c:min val=\"0\"/></c:scaling><c:delete val=\"0\"/>"
      "<c:axPos val=\"b\"/><c:crossAx val=\"22\"/></c:valAx><c:valAx><c:axId val=\"22\"/><c:scaling>"
      "<c:max val=\"10\"/><c:min val=\"0\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
      "<c:crossAx val=\"11\"/></c:valAx>";
  ASSERT_NE(paint(space(plotArea(group("scatterChart", ser, "<c:scatterStyle val=\"lineMarker\"/>") + ax)), 400, 300,
                  "scatter"),
            nullptr);
  auto* s = renderer<ChartScatterSeries>(0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->getEntryCount(), 3);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ChartAxisObj& x = plot->getPlotArea(0)->categoryAxis;
  ChartAxisObj& y = plot->getPlotArea(0)->valueAxis;
  const double xs[] = {1, 9, 2}, ys[] = {1, 5, 9};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s->entryAt(i).cx(), x.valueCoord(xs[i])) << i;
    EXPECT_EQ(s->entryAt(i).cy(), y.valueCoord(ys[i])) << i;
    EXPECT_TRUE(colourNear(s->entryAt(i).cx(), s->entryAt(i).cy(), 0xFF0000, 1)) << i;
  }
  // No connecting line: the middle between two markers stays clear.
  EXPECT_FALSE(colourNear((s->entryAt(0).cx() + s->entryAt(1).cx()) / 2,
                          (s->entryAt(0).cy() + s->entryAt(1).cy()) / 2, 0xFF0000, 1));
}

TEST_F(ChartTypesPaintTest, FilledRadarCoversItsCentre) {
  const std::string xml = space(plotArea(
      group("radarChart", series(0, {"8", "8", "8", "8", "8"}, "", kRedFill), "<c:radarStyle val=\"filled\"/>") +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 400, "radar-filled"), nullptr);
  auto* plot = dynamic_cast<ChartRadarPlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(colourNear(plot->centreX() + 5, plot->centreY() + 5, 0xFF0000, 0));
  EXPECT_FALSE(colourNear(plot->centreX(), plot->centreY() - plot->radius() + 2, 0xFF0000, 0));
}

TEST_F(ChartTypesPaintTest, LinearTrendlineFollowsTheFit) {
  // Points on y = x + 1 with no line of their own; the trendline in red.
  const std::string tl =
      "<c:trendline><c:spPr><a:ln w=\"28575\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>"
      "</c:spPr><c:trendlineType val=\"linear\"/><c:dispEq val=\"1\"/></c:trendline>";
  const std::string own = "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
  const std::string xml = space(plotArea(
      group("lineChart", series(0, {"2", "3", "4", "5"}, "", own + tl), "<c:grouping val=\"standard\"/>") +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "trendline"), nullptr);
  const xlsChartTrendline& t = frame_->model()->getPlot()->getSeries(0)->options.trendlines.at(0);
  EXPECT_EQ(t.autoLine, 0);
  auto* line = renderer<ChartLineSeries>(0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->getEntryCount(), 4);
  // The fit passes exactly through the points.
  const auto& a = line->entryAt(1);
  const auto& b = line->entryAt(2);
  EXPECT_TRUE(colourNear((a.cx() + b.cx()) / 2, (a.cy() + b.cy()) / 2, 0xFF0000));
}

// An empty cell keeps its category: the points after it are fitted at
// their own categories, and the curve runs on over every category (the
// fit of y = x + 1 passes between the last two points too).
TEST_F(ChartTypesPaintTest, TrendlinesKeepTheCategoriesOfEmptyCells) {
  const std::string tl =
      "<c:trendline><c:spPr><a:ln w=\"28575\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>"
      "</c:spPr><c:trendlineType val=\"linear\"/></c:trendline>";
  const std::string own = "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
  const std::string xml = space(plotArea(
      group("lineChart", series(0, {"2", "3", "", "5", "6"}, "", own + tl), "<c:grouping val=\"standard\"/>") +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "trendline-gap"), nullptr);
  auto* line = renderer<ChartLineSeries>(0);
  ASSERT_NE(line, nullptr);
  int32_t third = -1, fourth = -1;
  for (int32_t i = 0; i < line->getEntryCount(); ++i) {
    if (line->entryAt(i).point == 3) third = i;
    if (line->entryAt(i).point == 4) fourth = i;
  }
  ASSERT_GE(third, 0);
  ASSERT_GE(fourth, 0);
  const auto& a = line->entryAt(third);
  const auto& b = line->entryAt(fourth);
  EXPECT_TRUE(colourNear((a.cx() + b.cx()) / 2, (a.cy() + b.cy()) / 2, 0xFF0000));
}

// The legend lists every trendline after the series, under its own name
// or its kind and its series' name, its key a piece of the trendline in
// its pen; a legend entry deleted by the file's number (series first, then
// trendlines) goes. Trendlines had no entries.
TEST_F(ChartTypesPaintTest, LegendsListTrendlinesAfterTheSeries) {
  const std::string linear = "<c:trendline><c:spPr><a:ln w=\"38100\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                             "</a:solidFill></a:ln></c:spPr><c:trendlineType val=\"linear\"/></c:trendline>";
  const std::string named = "<c:trendline><c:name>My average</c:name><c:trendlineType val=\"movingAvg\"/>"
                            "<c:period val=\"2\"/></c:trendline>";
  const std::string average = "<c:trendline><c:trendlineType val=\"movingAvg\"/><c:period val=\"3\"/></c:trendline>";
  struct Case {
    const char* name;
    std::string legendExtra;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"all", "", {"Sales", "Costs", "Linear (Sales)", "My average", "3 per.Mov.Avg.(Costs)"}},
      {"second trendline deleted", "<c:legendEntry><c:idx val=\"3\"/><c:delete val=\"1\"/></c:legendEntry>",
       {"Sales", "Costs", "Linear (Sales)", "3 per.Mov.Avg.(Costs)"}},
  };
  for (const Case& c : cases) {
    for (const bool records : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (records ? " records" : " streaming"));
      const std::string xml =
          space(plotArea(barChart("col", "clustered",
                                  series(0, {"1", "3", "2", "4"}, "Sales", std::string(kRedFill) + linear + named) +
                                      series(1, {"2", "2", "3", "3"}, "Costs", average)) +
                         axes()) +
                "<c:legend><c:legendPos val=\"r\"/>" + c.legendExtra + "<c:overlay val=\"0\"/></c:legend>");
      if (records) {
        frame_ = xlsChartDrawing::createFromRecords(xml.data(), xml.size(), nullptr);
        ASSERT_NE(frame_, nullptr);
        KrPainter& p = target(500, 300);
        ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 500, 300)));
      } else {
        ASSERT_NE(paint(xml, 500, 300, nullptr), nullptr);
      }
      const ChartLegendDrawable* legend = frame_->drawable()->getLegendDrawable();
      ASSERT_NE(legend, nullptr);
      ASSERT_EQ(legend->entryCount(), static_cast<int32_t>(c.texts.size()));
      for (int32_t i = 0; i < legend->entryCount(); ++i) EXPECT_EQ(legend->entry(i).text, c.texts[static_cast<size_t>(i)]) << i;
      // The linear trendline's key: red across its middle.
      const xlsRect& k = legend->entry(2).keyRect;
      EXPECT_TRUE(colourNear(k.x + k.width / 2, k.y + k.height / 2, 0xFF0000, 1, 40));
    }
  }
}

TEST_F(ChartTypesPaintTest, ErrorBarsReachTheirEnds) {
  const std::string bars = "<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"both\"/>"
                           "<c:errValType val=\"fixedVal\"/><c:val val=\"2\"/></c:errBars>";
  const std::string own =
      "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
  const std::string xml = space(plotArea(
      group("lineChart", series(0, {"5", "5"}, "", own + bars), "<c:grouping val=\"standard\"/>") + axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "error-bars"), nullptr);
  auto* line = renderer<ChartLineSeries>(0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->getEntryCount(), 2);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ChartAxisObj& y = plot->getPlotArea(0)->valueAxis;
  const int32_t x = line->entryAt(0).cx();
  // Dark from 3 to 7 (the thin pen is smoothed), with a cap at each end;
  // nothing beyond.
  EXPECT_TRUE(colourNear(x, (y.valueCoord(5) + y.valueCoord(6.5)) / 2, 0x000000, 1, 0x60));
  EXPECT_TRUE(colourNear(x + 3, y.valueCoord(7), 0x000000, 1, 0x60));
  EXPECT_TRUE(colourNear(x - 3, y.valueCoord(3), 0x000000, 1, 0x60));
  EXPECT_FALSE(colourNear(x, y.valueCoord(8), 0x000000, 1, 0x60));
}

// A bar of amount 0 among bars that have a length still shows its caps;
// a bar that is only plus draws nothing below its point.
TEST_F(ChartTypesPaintTest, ErrorBarsOfAmountZeroKeepTheirCaps) {
  const auto amounts = [](const char* name, const char* middle) {
    return std::string("<c:") + name + "><c:numLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>2</c:v></c:pt>" +
           "<c:pt idx=\"1\"><c:v>" + middle + "</c:v></c:pt><c:pt idx=\"2\"><c:v>2</c:v></c:pt></c:numLit></c:" +
           name + ">";
  };
  const std::string own =
      "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
  const struct {
    const char* type;
    bool capAtZero, below;
  } cases[] = {{"both", true, true}, {"plus", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string bars = std::string("<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"") + c.type +
                             "\"/><c:errValType val=\"cust\"/>" + amounts("plus", "0") + amounts("minus", "0") +
                             "</c:errBars>";
    const std::string xml = space(plotArea(group("lineChart", series(0, {"5.5", "5.5", "5.5"}, "", own + bars),
                                                 "<c:grouping val=\"standard\"/>") +
                                           axes(kScale)));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    const xlsChartErrorBars& e = frame_->model()->getPlot()->getSeries(0)->options.errorBars[0];
    ASSERT_EQ(e.plus.size(), 3u);
    auto* line = renderer<ChartLineSeries>(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->getEntryCount(), 3);
    ChartAxisObj& y = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->getPlotArea(0)->valueAxis;
    const int32_t x0 = line->entryAt(0).cx(), x1 = line->entryAt(1).cx();
    EXPECT_EQ(colourNear(x1 + 2, y.valueCoord(5.5), 0x000000, 1, 0x60), c.capAtZero);
    EXPECT_EQ(colourNear(x0, (y.valueCoord(5.5) + y.valueCoord(3.5)) / 2, 0x000000, 1, 0x60), c.below);
  }
}

// Error bars take the line their chart part gives them, on both roads of
// the reader: a thick red line, or none at all. They were always thin and
// black.
TEST_F(ChartTypesPaintTest, ErrorBarsTakeTheirOwnLine) {
  const std::string own =
      "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
  struct Case {
    const char* name;
    const char* spPr;
    bool red;      // a wide red bar
    bool visible;  // any bar at all
  };
  const Case cases[] = {
      {"automatic", "", false, true},
      {"red", "<c:spPr><a:ln w=\"50800\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>", true,
       true},
      {"none", "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>", false, false},
  };
  for (const Case& c : cases) {
    for (const bool records : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (records ? " records" : " streaming"));
      const std::string bars = std::string("<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"both\"/>"
                                           "<c:errValType val=\"fixedVal\"/><c:val val=\"2\"/>") +
                               c.spPr + "</c:errBars>";
      const std::string xml = space(plotArea(
          group("lineChart", series(0, {"5", "5"}, "", own + bars), "<c:grouping val=\"standard\"/>") + axes(kScale)));
      if (records) {
        frame_ = xlsChartDrawing::createFromRecords(xml.data(), xml.size(), nullptr);
        ASSERT_NE(frame_, nullptr);
        KrPainter& p = target(400, 300);
        ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
      } else {
        ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
      }
      const xlsChartErrorBars& e = frame_->model()->getPlot()->getSeries(0)->options.errorBars[0];
      EXPECT_EQ(e.autoLine, std::string(c.name) == "automatic" ? 1 : 0);
      auto* line = renderer<ChartLineSeries>(0);
      ASSERT_NE(line, nullptr);
      ASSERT_EQ(line->getEntryCount(), 2);
      auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
      ChartAxisObj& y = plot->getPlotArea(0)->valueAxis;
      const int32_t x = line->entryAt(0).cx();
      const int32_t mid = (y.valueCoord(5) + y.valueCoord(6.5)) / 2;
      EXPECT_EQ(colourNear(x, mid, 0x000000, 1, 0x60), c.visible && !c.red);
      EXPECT_EQ(colourNear(x, mid, 0xFF0000, 0, 0x30), c.red);
      // A wide bar: red a pixel beside its middle on either side.
      EXPECT_EQ(colourNear(x + 1, mid, 0xFF0000, 0, 0x30) && colourNear(x - 1, mid, 0xFF0000, 0, 0x30), c.red);
    }
  }
}

// The error bars of a line chart lie under its markers; those of a column
// chart over its columns.
TEST_F(ChartTypesPaintTest, ErrorBarsLieUnderLineMarkersAndOverColumns) {
  const std::string bars = "<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"both\"/>"
                           "<c:errValType val=\"fixedVal\"/><c:val val=\"3\"/></c:errBars>";
  const std::string marker = "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"square\"/>"
                             "<c:size val=\"20\"/><c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
                             "<a:ln><a:noFill/></a:ln></c:spPr></c:marker>";
  ASSERT_NE(paint(space(plotArea(group("lineChart", series(0, {"5", "5"}, "", marker + bars),
                                       "<c:grouping val=\"standard\"/>") +
                                 axes(kScale))),
                  400, 300, nullptr),
            nullptr);
  auto* line = renderer<ChartLineSeries>(0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->getEntryCount(), 2);
  const int32_t x = line->entryAt(0).cx(), y = line->entryAt(0).cy();
  // Inside the marker no bar shows; beyond it, the bar.
  for (const int32_t dy : {-5, 5}) EXPECT_FALSE(colourNear(x, y + dy, 0x000000, 1, 0x60)) << dy;
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  EXPECT_TRUE(colourNear(x, plot->getPlotArea(0)->valueAxis.valueCoord(7), 0x000000, 1, 0x60));
  // Columns: the bar runs over the column.
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"5", "5"}, "", std::string(kRedFill) + bars)) +
                                 axes(kScale))),
                  400, 300, nullptr),
            nullptr);
  auto* columns = renderer<ChartBarSeries>(0);
  ASSERT_NE(columns, nullptr);
  const xlsRect& r = columns->getBarRect(0);
  const int32_t cx = r.x + r.width / 2;
  plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  EXPECT_TRUE(colourNear(cx, plot->getPlotArea(0)->valueAxis.valueCoord(4), 0x000000, 1, 0x60));
}

TEST_F(ChartTypesPaintTest, StockChartsDrawHighLowLinesAndUpDownBars) {
  // Open, high, low, close: up in the first category, down in the second.
  const std::string none = "<c:marker><c:symbol val=\"none\"/></c:marker>";
  const std::string seriesXml = series(0, {"2", "6"}, "", none) + series(1, {"9", "8"}, "", none) +
                                series(2, {"1", "2"}, "", none) + series(3, {"6", "3"}, "", none);
  const std::string xml = space(plotArea(
      "<c:stockChart>" + seriesXml +
      "<c:hiLowLines/><c:upDownBars><c:gapWidth val=\"150\"/><c:upBars/><c:downBars/></c:upDownBars>"
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:stockChart>" +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "stock"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ChartStockLines lines;
  lines.layout(plot, 0);
  ASSERT_EQ(lines.highLowLines.size(), 2u);
  ASSERT_EQ(lines.upBars.size(), 1u);
  ASSERT_EQ(lines.downBars.size(), 1u);
  EXPECT_TRUE(lines.dropLines.empty());
  ChartAxisObj& y = plot->getPlotArea(0)->valueAxis;
  EXPECT_EQ(lines.highLowLines[0].y1, y.valueCoord(9));
  EXPECT_EQ(lines.highLowLines[0].y2, y.valueCoord(1));
  EXPECT_EQ(lines.upBars[0].y, y.valueCoord(6));
  EXPECT_EQ(lines.upBars[0].y + lines.upBars[0].height, y.valueCoord(2));
  // The bars are the category width over 2.5.
  EXPECT_NEAR(lines.upBars[0].width, plot->getPlotArea(0)->categoryAxis.categoryWidth(0) / 2.5, 1);
  const xlsRect& down = lines.downBars[0];
  EXPECT_TRUE(colourNear(down.x + 2, down.y + down.height / 2, 0x000000, 0));
  const xlsRect& up = lines.upBars[0];
  EXPECT_TRUE(colourNear(up.x + 3, up.y + up.height / 2, 0xFFFFFF, 0));
  // No connecting line runs between the closes of the two categories.
  auto* close = renderer<ChartLineSeries>(3);
  ASSERT_NE(close, nullptr);
  const int32_t mx = (close->entryAt(0).cx() + close->entryAt(1).cx()) / 2;
  const int32_t my = (close->entryAt(0).cy() + close->entryAt(1).cy()) / 2;
  EXPECT_TRUE(colourNear(mx, my, 0xFFFFFF, 0) || colourNear(mx, my, 0xF8FCF8, 0));
}

TEST_F(ChartTypesPaintTest, StockDecorationsAreHitAndShowTheirHandles) {
  const std::string none = "<c:marker><c:symbol val=\"none\"/></c:marker>";
  const std::string seriesXml = series(0, {"2", "6"}, "", none) + series(1, {"9", "8"}, "", none) +
                                series(2, {"1", "2"}, "", none) + series(3, {"6", "3"}, "", none);
  const std::string xml = space(plotArea(
      "<c:stockChart>" + seriesXml +
      "<c:hiLowLines/><c:upDownBars><c:gapWidth val=\"150\"/><c:upBars/><c:downBars/></c:upDownBars>"
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:stockChart>" +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "stock-hits"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ChartStockLines lines;
  lines.layout(plot, 0);
  ASSERT_EQ(lines.highLowLines.size(), 2u);
  const xlsRect up = lines.upBars[0], down = lines.downBars[0];
  const ChartStockLines::Segment line = lines.highLowLines[0];
  int32_t series = -1, point = -1;
  struct Case {
    const char* what;
    int32_t x, y, kind;
  } cases[] = {
      {"inside the up bar", up.x + up.width / 2, up.y + up.height / 2, kChartKindUpBars},
      {"inside the down bar", down.x + 1, down.y + down.height / 2, kChartKindDownBars},
      {"on the high-low line above the bar", line.x, (line.y1 + up.y) / 2, kChartKindHighLowLines},
      {"3 pixels beside it", line.x + 3, (line.y1 + up.y) / 2, kChartKindHighLowLines},
  };
  for (const Case& c : cases) EXPECT_EQ(frame_->drawable()->hitTest(c.x, c.y, &series, &point), c.kind) << c.what;
  // Four pixels off the line, above the bars: no decoration.
  const int32_t far = frame_->drawable()->hitTest(line.x + 4, (line.y1 + up.y) / 2, &series, &point);
  EXPECT_TRUE(far < kChartKindHighLowLines || far > kChartKindDownBars) << far;
  std::vector<xlsRect> handles;
  ChartStockLines::handlesAll(plot, kChartKindHighLowLines, &handles);
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0].getCenterX(), line.x);
  handles.clear();
  ChartStockLines::handlesAll(plot, kChartKindUpBars, &handles);
  ASSERT_EQ(handles.size(), 4u);
  // The corners of the bar, the right and bottom ones a unit inside it.
  const int32_t corners[4][2] = {{up.x, up.y}, {up.x, up.getBottom() - 1}, {up.getRight() - 1, up.y},
                                 {up.getRight() - 1, up.getBottom() - 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(handles[size_t(k)].getCenterX(), corners[k][0]) << k;
    EXPECT_EQ(handles[size_t(k)].getCenterY(), corners[k][1]) << k;
  }
}

TEST_F(ChartTypesPaintTest, UpDownBarsTakeTheirFormatsAndGap) {
  const std::string none = "<c:marker><c:symbol val=\"none\"/></c:marker>";
  const std::string seriesXml = series(0, {"2", "6"}, "", none) + series(1, {"6", "3"}, "", none);
  const std::string bars =
      "<c:upDownBars><c:gapWidth val=\"50\"/><c:upBars><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/>"
      "</a:solidFill><a:ln><a:noFill/></a:ln></c:spPr></c:upBars><c:downBars><c:spPr><a:solidFill>"
      "<a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr></c:downBars></c:upDownBars>";
  const std::string xml = space(plotArea("<c:lineChart><c:grouping val=\"standard\"/>" + seriesXml + bars +
                                         "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "up-down-formats"), nullptr);
  const xlsChart* container = frame_->model()->getPlot();
  EXPECT_EQ(container->upDownGap, 50);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ChartStockLines lines;
  lines.layout(plot, 0);
  ASSERT_EQ(lines.upBars.size(), 1u);
  ASSERT_EQ(lines.downBars.size(), 1u);
  // A gap of half a bar: the bars are two thirds of the category width.
  EXPECT_NEAR(lines.upBars[0].width, plot->getPlotArea(0)->categoryAxis.categoryWidth(0) / 1.5, 1);
  const xlsRect& up = lines.upBars[0];
  const xlsRect& down = lines.downBars[0];
  EXPECT_TRUE(colourNear(up.x + 3, up.y + up.height / 2, 0x00FF00, 0));
  EXPECT_TRUE(colourNear(down.x + 3, down.y + down.height / 2, 0x0000FF, 0));
  // The up bars have no frame; the down bars keep the automatic black one.
  EXPECT_TRUE(colourNear(up.x, up.y + up.height / 2, 0x00FF00, 0));
  EXPECT_TRUE(colourNear(down.x, down.y + down.height / 2, 0x000000, 1, 0x60));
  EXPECT_FALSE(colourNear(up.x, up.y + up.height / 2, 0x000000, 1, 0x60));
  // Hostile gaps are held to the format's range.
  const std::string wide = space(plotArea("<c:lineChart><c:grouping val=\"standard\"/>" + seriesXml +
                                          "<c:upDownBars><c:gapWidth val=\"-7000000\"/></c:upDownBars>"
                                          "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + axes(kScale)));
  ASSERT_NE(paint(wide, 400, 300, nullptr), nullptr);
  EXPECT_EQ(frame_->model()->getPlot()->upDownGap, 0);
}

TEST_F(ChartTypesPaintTest, DropLinesRunToTheAxis) {
  const std::string none = "<c:marker><c:symbol val=\"none\"/></c:marker>";
  const std::string xml = space(plotArea(
      group("lineChart", series(0, {"4", "7"}, "", none), "<c:grouping val=\"standard\"/><c:dropLines/>") +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "drop-lines"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ChartStockLines lines;
  lines.layout(plot, 0);
  ASSERT_EQ(lines.dropLines.size(), 2u);
  // A single series has no high-low lines.
  EXPECT_TRUE(lines.highLowLines.empty());
  ChartAxisObj& y = plot->getPlotArea(0)->valueAxis;
  EXPECT_EQ(lines.dropLines[1].y1, y.valueCoord(7));
  EXPECT_EQ(lines.dropLines[1].y2, y.valueCoord(0));
}

// Drop lines and high-low lines take the formats their elements (or the
// binary chart's line records) give: a coloured drop line is drawn in its
// colour, a shown line without a format thin and black.
TEST_F(ChartTypesPaintTest, DropAndHighLowLinesTakeTheirFormats) {
  const std::string none = "<c:marker><c:symbol val=\"none\"/></c:marker>";
  const auto lines = [](const char* element, const char* rgb) {
    return std::string("<c:") + element + ">" +
           (rgb != nullptr ? std::string("<c:spPr><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"") + rgb +
                                 "\"/></a:solidFill></a:ln></c:spPr>"
                           : std::string()) +
           "</c:" + element + ">";
  };
  const struct {
    const char* element;
    const char* rgb;
    uint32_t expected;
  } kCases[] = {{"dropLines", "00FF00", 0x00FF00}, {"hiLowLines", "0000FF", 0x0000FF}, {"dropLines", nullptr, 0x000000}};
  for (const auto& c : kCases) {
    for (const bool records : {false, true}) {
      SCOPED_TRACE(std::string(c.element) + (c.rgb ? c.rgb : " plain") + (records ? " records" : ""));
      const std::string xml = space(plotArea(
          group("lineChart", series(0, {"2", "3"}, "", none) + series(1, {"6", "8"}, "", none),
                "<c:grouping val=\"standard\"/>" + lines(c.element, c.rgb)) +
          axes(kScale)));
      if (records) {
        frame_ = xlsChartDrawing::createFromRecords(xml.data(), xml.size(), nullptr);
        ASSERT_NE(frame_, nullptr);
        KrPainter& p = target(400, 300);
        ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
      } else {
        ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
      }
      const xlsChart* container = frame_->model()->getPlot();
      const bool drop = std::string(c.element) == "dropLines";
      EXPECT_NE((drop ? container->dropLines : container->highLowLines).style, kChartNoLine);
      auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
      ChartStockLines set;
      set.layout(plot, 0);
      const auto& segments = drop ? set.dropLines : set.highLowLines;
      ASSERT_EQ(segments.size(), 2u);
      // Below the lower series, on the line: its colour.
      const auto& seg = segments[1];
      const int32_t y = drop ? (seg.y2 + plot->getPlotArea(0)->valueAxis.valueCoord(3)) / 2 : (seg.y1 + seg.y2) / 2;
      EXPECT_TRUE(colourNear(seg.x, y, c.expected, 1, 40)) << std::hex << pixel(seg.x, y);
    }
  }
}

// The drop and high-low lines and the up/down bars begin the front layer:
// they lie over the series' markers.
TEST_F(ChartTypesPaintTest, HighLowLinesLieOverTheMarkers) {
  const std::string marker = "<c:marker><c:symbol val=\"square\"/><c:size val=\"9\"/><c:spPr><a:solidFill>"
                             "<a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:marker>";
  const std::string lines = "<c:hiLowLines><c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
                            "</a:solidFill></a:ln></c:spPr></c:hiLowLines>";
  const std::string xml = space(plotArea(
      group("lineChart", series(0, {"2", "3"}, "", marker) + series(1, {"6", "8"}, "", marker),
            "<c:grouping val=\"standard\"/>" + lines) +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "high-low-over-markers"), nullptr);
  auto* line = renderer<ChartLineSeries>(0);
  ASSERT_NE(line, nullptr);
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t x = line->entryAt(i).cx(), y = line->entryAt(i).cy();
    EXPECT_TRUE(colourNear(x, y, 0x0000FF, 0, 40)) << i << ": " << std::hex << pixel(x, y);
    // The marker shows beside the line.
    EXPECT_TRUE(colourNear(x - 3, y, 0xFF0000, 0, 40)) << i;
  }
}

// An area whose values change sign is cut at each crossing for its second
// (shaded) fill: 2, -2 gives two triangles meeting on the zero line; values
// of one sign are not cut.
TEST_F(ChartTypesPaintTest, AreasAreCutWhereTheirValuesChangeSign) {
  const struct {
    std::vector<std::string> values;
    size_t parts;
  } cases[] = {{{"2", "-2"}, 2}, {{"2", "-2", "3"}, 3}, {{"1", "2"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.size());
    const std::string xml = space(plotArea("<c:areaChart><c:grouping val=\"standard\"/>" + series(0, c.values) +
                                           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:areaChart>" +
                                           axes("<c:max val=\"4\"/><c:min val=\"-4\"/>")));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* area = renderer<ChartAreaSeries>(0);
    ASSERT_NE(area, nullptr);
    std::vector<std::vector<KrPoint>> parts;
    area->splitAtSignChanges(&parts);
    ASSERT_EQ(parts.size(), c.parts);
    if (c.parts != 2) continue;
    const std::vector<KrPoint>& outline = area->outline();
    ASSERT_EQ(outline.size(), 4u);
    ASSERT_EQ(parts[0].size(), 3u);
    ASSERT_EQ(parts[1].size(), 3u);
    // The crossing: halfway between the two points, on the zero line (the
    // lower edge).
    const KrPoint& cross = parts[0][1];
    EXPECT_NEAR(cross.x, (outline[0].x + outline[1].x) / 2, 1);
    EXPECT_NEAR(cross.y, outline[3].y, 1);
    // Both triangles share it; the one below zero runs the other way.
    bool shared = false;
    for (const KrPoint& p : parts[1]) shared = shared || (p.x == cross.x && p.y == cross.y);
    EXPECT_TRUE(shared);
    EXPECT_EQ(parts[1].front().x, outline[2].x);
  }
}

// The lines of a title stand in its box as its horizontal alignment says:
// at the left, in the middle or at the right.
TEST_F(ChartTypesPaintTest, TitleLinesFollowTheirAlignment) {
  const std::string title =
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>A rather long first line</a:t></a:r></a:p><a:p><a:r>"
      "<a:t>x</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
  const std::string xml = space(title + plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + axes()));
  for (const int16_t align : {1, 2, 3}) {
    SCOPED_TRACE(align);
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    xlsChartTitle* model = frame_->model()->getTitle();
    ASSERT_EQ(model->hAlign, 2);
    model->hAlign = align;
    KrPainter& p = target(400, 300);
    ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
    const ChartTitleDrawable* d = frame_->drawable()->getTitleDrawable();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->lines().size(), 2u);
    // The ink of the second line (the short one), below the first line's
    // descenders.
    int32_t first = -1, last = -1;
    for (int32_t y = d->y + d->height * 5 / 8; y < d->y + d->height; ++y)
      for (int32_t x = d->x; x < d->x + d->width; ++x) {
        const uint32_t c = pixel(x, y);
        if (((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80) {
          first = first < 0 ? x : std::min(first, x);
          last = std::max(last, x);
        }
      }
    ASSERT_GE(first, 0);
    const int32_t middle = (first + last) / 2, centre = d->x + d->width / 2;
    if (align == 1) {
      EXPECT_LT(first - d->x, 4);
    } else if (align == 3) {
      EXPECT_LT(d->x + d->width - 1 - last, 4);
    } else {
      EXPECT_LT(std::abs(middle - centre), 4);
    }
  }
}

// A flat chart title without a border is centred and stands the chart's
// outer margin (144 twips) plus 2 pixels below the chart's top.
TEST_F(ChartTypesPaintTest, ChartTitleStandsAMarginBelowTheTop) {
  const std::string title =
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx>"
      "<c:overlay val=\"0\"/></c:title>";
  ASSERT_NE(paint(space(title + plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + axes())), 400, 300,
                  nullptr),
            nullptr);
  const ChartTitleDrawable* d = frame_->drawable()->getTitleDrawable();
  ASSERT_NE(d, nullptr);
  ChartGraphics g(nullptr, nullptr, 96, 10000);
  EXPECT_EQ(d->y, g.px(144, 2) + 2);
  EXPECT_NEAR(d->x, (400 - d->width) / 2, 1);
}

// A distributed title line spreads its characters over the whole box: its
// ink starts at the box's left and ends at its right; centred, the same
// short line stays in the middle.
TEST_F(ChartTypesPaintTest, DistributedTitleLinesSpanTheirBox) {
  const std::string title =
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>A rather long first line</a:t></a:r></a:p><a:p><a:r>"
      "<a:t>HIH</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
  const std::string xml = space(title + plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + axes()));
  for (const int16_t align : {2, 5}) {
    SCOPED_TRACE(align);
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    frame_->model()->getTitle()->hAlign = align;
    KrPainter& p = target(400, 300);
    ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
    const ChartTitleDrawable* d = frame_->drawable()->getTitleDrawable();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->lines().size(), 2u);
    int32_t first = -1, last = -1;
    for (int32_t y = d->y + d->height * 5 / 8; y < d->y + d->height; ++y)
      for (int32_t x = d->x; x < d->x + d->width; ++x) {
        const uint32_t c = pixel(x, y);
        if (((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80) {
          first = first < 0 ? x : std::min(first, x);
          last = std::max(last, x);
        }
      }
    ASSERT_GE(first, 0);
    if (align == 5) {
      EXPECT_LT(first - d->x, 4);
      EXPECT_LT(d->x + d->width - 1 - last, 4);
    } else {
      EXPECT_GT(first - d->x, d->width / 4);
      EXPECT_GT(d->x + d->width - 1 - last, d->width / 4);
    }
  }
}

// A value-axis format that asks for red shows the labels of negative values
// in red, and only those.
TEST_F(ChartTypesPaintTest, RedFormatsColourTheNegativeValueLabels) {
  const struct Case {
    const char* code;
    bool red;
  } cases[] = {{"0;[Red]-0", true}, {"0;-0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string extra = std::string("<c:numFmt formatCode=\"") + c.code +
                              "\" sourceLinked=\"0\"/><c:majorUnit val=\"10\"/>";
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"-15", "15"})) +
                                   axes("<c:max val=\"20\"/><c:min val=\"-20\"/>", extra))),
                    400, 300, nullptr),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const xlsRect& inner = plot->innerRect();
    int32_t above = 0, below = 0;
    for (int32_t y = inner.y; y < inner.y + inner.height; ++y)
      for (int32_t x = 0; x < inner.x; ++x) {
        const uint32_t px = pixel(x, y);
        if (((px >> 16) & 0xFF) > 150 && ((px >> 8) & 0xFF) < 90 && (px & 0xFF) < 90)
          ++(y < inner.y + inner.height / 2 ? above : below);
      }
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below > 0, c.red) << below;
  }
}

// A 3-D bubble is shaded as a ball: light toward its upper left, darker
// toward its lower right; a flat one is filled evenly. In a shaded chart
// style a flat bubble series keys with a shaded ball too.
TEST_F(ChartTypesPaintTest, ThreeDBubblesAreShadedBalls) {
  for (const int mode : {0, 1, 2}) {
    const bool ball = mode == 1, shadedStyle = mode == 2;
    SCOPED_TRACE(ball ? "3-D" : shadedStyle ? "flat in a shaded style" : "flat");
    const std::string bubbles =
        "<c:bubbleChart><c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + std::string(kRedFill) +
        "<c:xVal><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:xVal>"
        "<c:yVal><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>5</c:v></c:pt></c:numLit></c:yVal>"
        "<c:bubbleSize><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>2</c:v></c:pt></c:numLit></c:bubbleSize>"
        "<c:bubble3D val=\"" + std::string(ball ? "1" : "0") + "\"/></c:ser>"
        "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:bubbleChart>"
        "<c:valAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"22\"/></c:valAx>"
        "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"11\"/></c:valAx>";
    // A large legend font makes a key large enough to see its shading.
    const std::string legend =
        "<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/><c:txPr><a:bodyPr/><a:p><a:pPr>"
        "<a:defRPr sz=\"4000\"/></a:pPr></a:p></c:txPr></c:legend>";
    ASSERT_NE(paint(space(plotArea(bubbles) + legend, shadedStyle ? "<c:style val=\"30\"/>" : ""), 400, 300,
                    ball ? "bubble-3d" : nullptr),
              nullptr);
    auto* series = renderer<ChartBubbleSeries>(0);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->bubbles().size(), 1u);
    const ChartBubbleSeries::Bubble& b = series->bubbles()[0];
    ASSERT_GT(b.r, 12);
    const auto brightness = [&](int32_t x, int32_t y) {
      const uint32_t c = pixel(x, y);
      return static_cast<int32_t>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
    };
    const int32_t upperLeft = brightness(b.x - b.r / 3, b.y - b.r / 2);
    const int32_t lowerRight = brightness(b.x + b.r * 2 / 3, b.y + b.r / 2);
    if (ball) {
      EXPECT_GT(upperLeft, lowerRight + 60);
      EXPECT_FALSE(near(pixel(b.x - b.r / 3, b.y - b.r / 2), 0xFF0000, 24));
    } else if (!shadedStyle) {
      EXPECT_NEAR(upperLeft, lowerRight, 12);
      EXPECT_TRUE(near(pixel(b.x - b.r / 3, b.y - b.r / 2), 0xFF0000, 24));
    }
    // Its legend key is shaded alike.
    const ChartLegendDrawable* keys = frame_->drawable()->getLegendDrawable();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->entryCount(), 1);
    const xlsRect& k = keys->entry(0).keyRect;
    ASSERT_GT(k.width, 20);
    const int32_t kx = k.x + k.width / 2, ky = k.y + k.height / 2, kr = k.width / 2;
    const int32_t keyUpperLeft = brightness(kx - kr / 3, ky - kr / 2), keyLowerRight = brightness(kx + kr * 2 / 3, ky + kr / 2);
    if (ball || shadedStyle) {
      EXPECT_GT(keyUpperLeft, keyLowerRight + 60);
    } else {
      EXPECT_NEAR(keyUpperLeft, keyLowerRight, 12);
      EXPECT_TRUE(near(pixel(kx, ky), 0xFF0000, 24));
    }
  }
}

// Markers of the chart styles of rows 4 and 6 are bevelled: a square's
// upper left face lit, its lower and right faces darkened; a diamond's
// upper half lit and its lower half darkened. Markers of other styles are
// filled evenly.
TEST_F(ChartTypesPaintTest, MarkersOfBevelledStylesAreShaded) {
  struct Case {
    int32_t style;
    const char* symbol;
    bool bevelled;
  };
  const Case cases[] = {{2, "square", false}, {26, "square", true}, {42, "square", true}, {26, "diamond", true},
                        {10, "diamond", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + c.symbol);
    const std::string marker = std::string("<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"") +
                               c.symbol + "\"/><c:size val=\"20\"/><c:spPr><a:solidFill><a:srgbClr val=\"C00000\"/>"
                               "</a:solidFill><a:ln><a:noFill/></a:ln></c:spPr></c:marker>";
    const std::string xml = space(plotArea(group("lineChart", series(0, {"5", "5"}, "", marker),
                                                 "<c:grouping val=\"standard\"/>") +
                                           axes(kScale)),
                                  "<c:style val=\"" + std::to_string(c.style) + "\"/>");
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* line = renderer<ChartLineSeries>(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->getEntryCount(), 2);
    const int32_t x = line->entryAt(0).cx(), y = line->entryAt(0).cy();
    const int32_t q = 6;  // well inside a marker 20 points across
    const uint32_t upper = pixel(x - 2, y - q), lower = pixel(x, y + q);
    const auto red = [](uint32_t v) { return static_cast<int32_t>((v >> 16) & 0xFF); };
    if (c.bevelled) {
      EXPECT_GT(red(upper), red(lower) + 8) << std::hex << upper << " " << lower;
    } else {
      EXPECT_NEAR(red(upper), red(lower), 4) << std::hex << upper << " " << lower;
    }
  }
}

TEST(ChartBevelTest, OffsetsProfilesAndHandles) {
  using P = ChartBevel::Point3;
  std::vector<P> out{{7, 7, 7}};
  EXPECT_FALSE(ChartBevel::offsetPolygon(&out, {{0, 0, 0}, {1, 0, 0}}, 1));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].x, 7);
  // A counter-clockwise square moved in by 1: each corner by the root of 2
  // along its diagonal; z kept.
  ASSERT_TRUE(ChartBevel::offsetPolygon(&out, {{0, 0, 3}, {10, 0, 3}, {10, 10, 3}, {0, 10, 3}}, 1));
  ASSERT_EQ(out.size(), 4u);
  const float expect[4][2] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out[static_cast<size_t>(i)].x, expect[i][0], 1e-4) << i;
    EXPECT_NEAR(out[static_cast<size_t>(i)].y, expect[i][1], 1e-4) << i;
    EXPECT_EQ(out[static_cast<size_t>(i)].z, 3) << i;
  }
  // A spike's miter is held to 8 times the distance.
  ASSERT_TRUE(ChartBevel::offsetPolygon(&out, {{0, 0, 0}, {100, 0, 0}, {0, 1, 0}}, 1));
  for (const P& p : out) EXPECT_LT(std::hypot(p.x, p.y), 110.0);
  std::vector<ChartBevel::Face> faces;
  ChartBevel::extrudeSides(&faces, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 5, 1, 0x123456);
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[2].p[2].x, 0);  // the last face closes the ring
  EXPECT_EQ(faces[0].p[0].z, 5);
  EXPECT_EQ(faces[0].p[1].z, 1);
  EXPECT_EQ(faces[1].color, 0x123456u);
  // Profiles: rising offsets from 0 to 1, falling heights, equal lengths.
  for (int32_t type = 0; type <= 13; ++type) {
    std::vector<float> offsets, heights;
    ChartBevel::bevelProfile(type, &offsets, &heights);
    if (type == 0 || type == 13) {
      EXPECT_TRUE(offsets.empty()) << type;
      continue;
    }
    ASSERT_GE(offsets.size(), 2u) << type;
    ASSERT_EQ(offsets.size(), heights.size()) << type;
    EXPECT_EQ(offsets.front(), 0.0f) << type;
    EXPECT_NEAR(offsets.back(), 1.0f, 1e-6) << type;
    EXPECT_EQ(heights.back(), 0.0f) << type;
    for (size_t i = 1; i < offsets.size(); ++i) {
      EXPECT_GE(offsets[i], offsets[i - 1]) << type;
      EXPECT_LE(heights[i], heights[i - 1]) << type;
    }
  }
  std::vector<float> offsets, heights;
  ChartBevel::bevelProfile(3, &offsets, &heights);
  ASSERT_EQ(offsets.size(), 19u);
  EXPECT_NEAR(offsets[1], 0.004, 0.0005);
  EXPECT_NEAR(offsets[3], 0.034, 0.0005);
  EXPECT_NEAR(offsets[17], 0.913, 0.0005);
  EXPECT_NEAR(heights[1], 0.913, 0.0005);
  struct Start {
    int32_t type;
    bool face;
    float inner, outer;
  } starts[] = {{3, false, 1, 1}, {5, false, 1, 0.5f}, {6, true, 0, 0.6f}, {8, false, 0.8f, 1}, {8, true, 0.2f, 1},
                {9, true, 0.35f, 1}, {11, false, 0, 1}, {11, true, 1, 1}, {12, true, 0.66f, 1}, {1, true, 0, 1}};
  for (const Start& s : starts) {
    float inner = -1, outer = -1;
    ChartBevel::profileStart(s.type, s.face, &inner, &outer);
    EXPECT_FLOAT_EQ(inner, s.inner) << s.type << " " << s.face;
    EXPECT_FLOAT_EQ(outer, s.outer) << s.type << " " << s.face;
  }
  // The eight handles of a 10 x 10 box at the origin, centred on
  // (0,0) (9,0) (0,9) (9,9), (5,0) (5,9), (0,5) (9,5).
  std::vector<xlsRect> handles;
  ChartHandles::drawEightHandles(&handles, xlsRect(0, 0, 10, 10));
  const int32_t centres[8][2] = {{0, 0}, {9, 0}, {0, 9}, {9, 9}, {5, 0}, {5, 9}, {0, 5}, {9, 5}};
  ASSERT_EQ(handles.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(handles[static_cast<size_t>(i)].x + 2, centres[i][0]) << i;
    EXPECT_EQ(handles[static_cast<size_t>(i)].y + 2, centres[i][1]) << i;
    EXPECT_EQ(handles[static_cast<size_t>(i)].width, 5);
  }
  handles.clear();
  ChartHandles::drawItemHandles(&handles, {xlsRect(0, 0, 4, 4), xlsRect(10, 10, 4, 4)});
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0].x, 10);  // the last item first
  handles.clear();
  ChartHandles::drawLineHandles(&handles, 0, 0, 10, 20, false, true);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].y, 8);
  ChartHandles::drawQuarterHandle(&handles, {KrPoint(0, 0), KrPoint(1, 1), KrPoint(2, 2), KrPoint(3, 3)});
  EXPECT_EQ(handles.back().x, -1);
}

TEST_F(ChartTypesPaintTest, BevelStylesShadeBarsAndShapes) {
  const std::string columns = plotArea(barChart("col", "clustered", series(0, {"8", "6"}, "A")) + axes(kScale));
  int32_t lastSum = -1;
  for (int style : {26, 2}) {
    ASSERT_NE(paint(space(columns, "<c:style val=\"" + std::to_string(style) + "\"/>"), 400, 300,
                    style == 26 ? "bevel-26" : nullptr),
              nullptr);
    auto* bars = dynamic_cast<ChartBarSeries*>(static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->getRendererAt(0));
    ASSERT_NE(bars, nullptr);
    const xlsRect& r = bars->getBarRect(0);
    const uint32_t top = pixel(r.x + r.width / 2, r.y + 2), bottom = pixel(r.x + r.width / 2, r.y + r.height - 3);
    const uint32_t side = pixel(r.x + 2, r.y + r.height / 2), middle = pixel(r.x + r.width / 2, r.y + r.height / 2 + 8);
    const auto sum = [](uint32_t c) { return int32_t((c >> 16) & 0xFF) + int32_t((c >> 8) & 0xFF) + int32_t(c & 0xFF); };
    if (style == 26) {
      // Lit from above: the top triangle lightest, the sides darkest.
      EXPECT_GT(sum(top), sum(bottom) + 10);
      EXPECT_GT(sum(bottom), sum(side) + 10);
      EXPECT_GT(sum(top), sum(side) + 30);
      lastSum = sum(middle);
    } else {
      EXPECT_TRUE(near(top, bottom, 4));
      EXPECT_TRUE(near(top, side, 4));
    }
  }
  (void)lastSum;
  // A bevel of type 0 draws nothing at all.
  KrPainter& p = target(50, 50);
  ChartGraphics g(&p, nullptr, 96, 10000);
  const uint32_t before = pixel(25, 25);
  ChartBevel::Settings none;
  none.type = 0;
  ChartBevel::drawBevelledPolygon(&g, {KrPoint(5, 5), KrPoint(45, 5), KrPoint(45, 45), KrPoint(5, 45)}, 0x0000FF, none);
  EXPECT_EQ(pixel(25, 25), before);
  // Type 3: the flat top keeps the colour, the rim is darker.
  ChartBevel::drawBevelledPolygon(&g, {KrPoint(5, 5), KrPoint(45, 5), KrPoint(45, 45), KrPoint(5, 45)}, 0x0000FF,
                                  ChartBevel::Settings());
  EXPECT_TRUE(near(pixel(25, 25), 0xFF0000, 8));
  const uint32_t rim = pixel(8, 25);
  EXPECT_LT((rim >> 16) & 0xFF, 0xF0u);
  EXPECT_GT((rim >> 16) & 0xFF, 0x80u);
}

TEST_F(ChartTypesPaintTest, ThreeDColumnsShowTheirTopAndSide) {
  const std::string xml = space(plotArea(
      group("bar3DChart", series(0, {"4", "8"}, "", kRedFill), "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>") +
      axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "columns-3d"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  auto* bars = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
  ASSERT_NE(bars, nullptr);
  const xlsRect& r = bars->getBarRect(1);
  // Seen at right angles the column stands in the box, projected
  // obliquely: the front face in the series colour, the top face above it
  // darker red, the side face to its right.
  const Chart3DBox* box = plot->box3D();
  ASSERT_NE(box, nullptr);
  double z = 0, hd = 0;
  bars->depthRow(&z, &hd);
  const auto at = [&](double px, double py, double depth) { return box->screen(box->toBox(px, py, depth)); };
  const KrPoint front = at(r.x + r.width / 2.0, r.y + r.height / 2.0, z - hd);
  EXPECT_TRUE(colourNear(front.x, front.y, 0xFF0000, 0));
  const KrPoint top = at(r.x + r.width / 2.0, r.y, z);
  const uint32_t above = pixel(top.x, top.y);
  EXPECT_GT((above >> 16) & 0xFF, 0x60u);
  EXPECT_LT((above >> 8) & 0xFF, 0x40u);
  EXPECT_FALSE(near(above, 0xFF0000, 12));
  const KrPoint right = at(r.x + r.width, r.y + r.height / 2.0, z);
  const uint32_t side = pixel(right.x, right.y);
  EXPECT_GT((side >> 16) & 0xFF, 0x40u);
  EXPECT_LT((side >> 8) & 0xFF, 0x40u);
  EXPECT_FALSE(near(side, 0xFF0000, 12));
}

// A 3-D column chart of the standard grouping (with a series axis) stands
// each series in a row of its own, the first in front and the next behind
// it; the series were drawn in one place, one over the other.
TEST_F(ChartTypesPaintTest, ThreeDColumnsOfSeriesAxesStandInRows) {
  const char* const blue = "<c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr>";
  const std::string serAx =
      "<c:serAx><c:axId val=\"33\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
      "<c:axPos val=\"b\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:serAx>";
  std::string xml = space(plotArea(
      "<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"standard\"/>" + series(0, {"8"}, "", kRedFill) +
      series(1, {"8"}, "", blue) + "<c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"33\"/></c:bar3DChart>" +
      axes(kScale) + serAx));
  ASSERT_NE(paint(xml, 400, 300, "columns-3d-rows"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  auto* front = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
  ASSERT_NE(front, nullptr);
  const xlsRect r = frontFace(plot, front, 0);
  // The front row's column covers its own place in red; the blue row
  // behind it shows past its right side and above its top.
  EXPECT_TRUE(colourNear(r.x + r.width / 2, r.y + r.height / 2, 0xFF0000, 0));
  int32_t blueRight = 0;
  for (int32_t x = r.x + r.width; x < r.x + 2 * r.width; ++x) blueRight += near(pixel(x, r.y + r.height / 2), 0x0000FF, 40);
  EXPECT_GT(blueRight, 3);
  EXPECT_FALSE(colourNear(r.x + r.width / 2, r.y + r.height / 2, 0x0000FF, 3, 40));
}

// The series axis of a 3-D chart takes its names' room beside the plot:
// the data rectangle ends the widest name and its gap before the plot's
// right edge, never more than a third of the plot; a deleted series axis
// takes none. (Its names ran past the plot.)
TEST_F(ChartTypesPaintTest, ThreeDSeriesAxisNamesTakeTheirRoomBesideThePlot) {
  const auto chart = [](const std::string& name, bool deleted) {
    const std::string serAx = std::string("<c:serAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"") +
                              (deleted ? "1" : "0") +
                              "\"/><c:axPos val=\"b\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:serAx>";
    const std::string named = "<c:tx><c:v>" + name + "</c:v></c:tx>";
    // In perspective: the box stands in the data rectangle the margins leave.
    return space("<c:view3D><c:rotX val=\"15\"/><c:rotY val=\"20\"/><c:rAngAx val=\"0\"/></c:view3D>" +
                 plotArea("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"standard\"/>" +
                          series(0, {"8", "6"}, "", named + kRedFill) +
                          "<c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"33\"/></c:bar3DChart>" +
                          axes(kScale) + serAx));
  };
  ChartGraphics g(nullptr, nullptr, 96, 10000);
  g.selectFont(200, false, 8);
  ASSERT_TRUE(g.hasFont());
  struct Case {
    const char* name;
    bool deleted;
  } cases[] = {{"Western region", false}, {"A very long name of a region far away in the west", false},
               {"Western region", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(paint(chart(c.name, c.deleted), 400, 300, nullptr), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const int32_t room = plot->x + plot->width - (plot->innerRect().x + plot->innerRect().width);
    const int32_t name = g.textWidth(c.name);
    if (c.deleted) {
      EXPECT_LT(room, name);
    } else if (name < plot->width / 3) {
      EXPECT_GE(room, name);
    } else {
      EXPECT_LE(room, plot->width / 3 + 2);
      EXPECT_GE(room, plot->width / 3 - 2);
    }
  }
}

// A series name longer than the room beside the box is cut with "..." at
// the chart's edge, on the perspective and on the oblique road alike.
TEST_F(ChartTypesPaintTest, LongSeriesAxisNamesEndInsideTheChart) {
  const std::string longName = "A very long name of a region far away in the west of the country";
  for (const char* view : {"<c:rAngAx val=\"0\"/>", "<c:rAngAx val=\"1\"/>"}) {
    SCOPED_TRACE(view);
    const std::string serAx = "<c:serAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                              "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:serAx>";
    const std::string xml =
        space(std::string("<c:view3D><c:rotX val=\"15\"/><c:rotY val=\"20\"/>") + view + "</c:view3D>" +
              plotArea("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"standard\"/>" +
                       series(0, {"8", "6"}, "", "<c:tx><c:v>" + longName + "</c:v></c:tx>" + kRedFill) +
                       "<c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"33\"/></c:bar3DChart>" + axes(kScale) +
                       serAx));
    frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
    ASSERT_NE(frame_, nullptr);
    // The chart in the left 400 pixels of a wider target: nothing of it
    // beyond.
    KrPainter& p = target(600, 300);
    ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
    int32_t beyond = 0;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 402; x < 600; ++x)
        if (!near(pixel(x, y), 0xFFFFFF, 40)) ++beyond;
    EXPECT_EQ(beyond, 0);
  }
}

// The category labels are those of the series with the most points: a
// first series shorter than the next left the last category unlabelled;
// categories referring to cells that are gone were left empty.
TEST_F(ChartTypesPaintTest, CategoryLabelsComeFromTheLongestSeries) {
  auto cats = [](const std::vector<std::string>& names) {
    std::string c = "<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$9</c:f><c:strCache><c:ptCount val=\"" +
                    std::to_string(names.size()) + "\"/>";
    for (size_t i = 0; i < names.size(); ++i)
      c += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + names[i] + "</c:v></c:pt>";
    return c + "</c:strCache></c:strRef></c:cat>";
  };
  const std::string two = series(0, {"1", "2"}, "", cats({"a", "b"})) +
                          series(1, {"3", "4", "5"}, "", cats({"a", "b", "c"}));
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", two) + axes())), 400, 300, nullptr), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const ChartAxisObj& axis = plot->getPlotArea(0)->categoryAxis;
  EXPECT_EQ(ChartCategoryLabelTexts(frame_->drawable()->model(), 0, axis.getModel()),
            (std::vector<std::string>{"a", "b", "c"}));
  // Categories whose cells are gone, with no cache, are numbered.
  const std::string lost = series(0, {"1", "2", "3"}, "", "<c:cat><c:numRef><c:f>#REF!</c:f></c:numRef></c:cat>");
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", lost) + axes())), 400, 300, nullptr), nullptr);
  plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  EXPECT_EQ(ChartCategoryLabelTexts(frame_->drawable()->model(), 0, plot->getPlotArea(0)->categoryAxis.getModel()),
            (std::vector<std::string>{"1", "2", "3"}));
}

// Columns over a date axis stand at their dates, one slot per day from
// the first date to the last (a date without a point leaves its slot
// empty), and the axis labels each slot with its date; they stood in the
// order of their points, one slot each.
TEST_F(ChartTypesPaintTest, DateAxesPlaceTheirPointsByDate) {
  for (const char* unit : {"days", "months"}) {
    SCOPED_TRACE(unit);
    // 1, 4 and 2 January 2000 by day; 1 January, 20 March, 15 February by month.
    const bool days = std::string(unit) == "days";
    const std::vector<std::string> dates = days ? std::vector<std::string>{"36526", "36529", "36527"}
                                                : std::vector<std::string>{"36526", "36605", "36571"};
    std::string cat = "<c:cat><c:numLit><c:formatCode>m/d/yyyy</c:formatCode><c:ptCount val=\"3\"/>";
    for (size_t i = 0; i < dates.size(); ++i)
      cat += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + dates[i] + "</c:v></c:pt>";
    cat += "</c:numLit></c:cat>";
    std::string xml = space(plotArea(barChart("col", "clustered", series(0, {"3", "5", "4"}, "", kRedFill + cat)) +
                                     axes(kScale)));
    const std::string dateAx = std::string("<c:dateAx><c:axId val=\"11\"/><c:scaling><c:orientation val=\"minMax\"/>"
                                           "</c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:numFmt formatCode=\"") +
                               (days ? "d" : "mmm") + "\" sourceLinked=\"0\"/><c:tickLblPos val=\"nextTo\"/>"
                               "<c:crossAx val=\"22\"/><c:baseTimeUnit val=\"" + unit + "\"/></c:dateAx>";
    const size_t a = xml.find("<c:catAx>"), b = xml.find("</c:catAx>") + 10;
    xml.replace(a, b - a, dateAx);
    ASSERT_NE(paint(xml, 400, 300, "date-axis"), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    auto* bars = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
    ASSERT_NE(bars, nullptr);
    const ChartAxisObj& axis = plot->getPlotArea(0)->categoryAxis;
    const std::vector<std::string> want = days ? std::vector<std::string>{"1", "2", "3", "4"}
                                               : std::vector<std::string>{"Jan", "Feb", "Mar"};
    EXPECT_EQ(ChartCategoryLabelTexts(frame_->drawable()->model(), 0, axis.getModel()), want);
    // Each column at its date's slot.
    const int32_t slots = static_cast<int32_t>(want.size());
    const int32_t slotOf[3] = {0, days ? 3 : 2, 1};
    for (int32_t k = 0; k < 3; ++k) {
      const xlsRect& r = bars->getBarRect(k);
      const int32_t mid = r.x + r.width / 2;
      EXPECT_EQ((mid - axis.line().x1) * slots / std::max(1, axis.line().x2 - axis.line().x1), slotOf[k]) << k;
    }
  }
}

// A 3-D pie is an ellipse as wide as its plot: squashed by the elevation it
// needs less height than width, and it was kept in the plot's square.
TEST_F(ChartTypesPaintTest, ThreeDPiesTakeTheirPlotsWidth) {
  std::string xml = space(plotArea(group("pie3DChart", series(0, {"1", "3"}, "", point(0, "FF0000") + point(1, "0000FF")),
                                         "", false)));
  xml.insert(xml.find("<c:plotArea>"), "<c:view3D><c:rotX val=\"15\"/></c:view3D>");
  ASSERT_NE(paint(xml, 500, 200, "pie-3d-wide"), nullptr);
  auto* pie = renderer<ChartPieSeries>(0);
  ASSERT_NE(pie, nullptr);
  ASSERT_FALSE(pie->slices().empty());
  const int32_t* b = pie->slices()[0].box;
  const xlsRect& plot = *frame_->drawable()->getPlot();
  EXPECT_GT(b[2] - b[0], plot.height * 3 / 2);
}

// A 3-D pie is as thick as a quarter of its radius at the view's height
// of 100 % (less the elevation's cosine): the height scales it.
TEST_F(ChartTypesPaintTest, ThreeDPiesAreAsThickAsTheirHeightSays) {
  int32_t full = 0;
  for (const int32_t height : {100, 50, 200}) {
    SCOPED_TRACE(height);
    std::string xml = space(plotArea(group("pie3DChart", series(0, {"1", "3"}), "", false)));
    xml.insert(xml.find("<c:plotArea>"), "<c:view3D><c:rotX val=\"30\"/><c:hPercent val=\"" +
                                             std::to_string(height) + "\"/><c:rAngAx val=\"0\"/></c:view3D>");
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* pie = renderer<ChartPieSeries>(0);
    ASSERT_NE(pie, nullptr);
    ASSERT_FALSE(pie->slices().empty());
    const PieSlice& s = pie->slices()[0];
    const int32_t thick = s.baseBox[1] - s.box[1];
    // The scaled radius: half the box's width.
    const double radius = (s.box[2] - s.box[0]) / 2.0;
    if (height == 100) full = thick;
    EXPECT_NEAR(thick / radius, height * 0.01 * 0.25 * std::cos(30 * 3.141592 / 180), 0.03);
  }
  EXPECT_GT(full, 0);
}

// A 3-D pie whose chart part gives a rotation turns its first slice by it
// (a 2-D pie, or a 3-D one without the rotation, starts at the top).
TEST_F(ChartTypesPaintTest, ThreeDPiesTurnByTheirRotation) {
  struct Case {
    const char* type;
    const char* view;
    double start;  // of the first slice, degrees
  };
  const Case cases[] = {{"pie3DChart", "<c:view3D><c:rotX val=\"30\"/><c:rotY val=\"90\"/></c:view3D>", 360},
                        {"pie3DChart", "<c:view3D><c:rotX val=\"30\"/><c:rotY val=\"45\"/></c:view3D>", 45},
                        {"pie3DChart", "<c:view3D><c:rotX val=\"30\"/></c:view3D>", 90},
                        {"pieChart", "<c:view3D><c:rotX val=\"30\"/><c:rotY val=\"90\"/></c:view3D>", 90}};
  for (const Case& c : cases) {
    for (const bool records : {false, true}) {
      SCOPED_TRACE(std::string(c.type) + " " + c.view + (records ? " records" : " streaming"));
      std::string xml = space(plotArea(group(c.type, series(0, {"1", "1", "1", "1"}), "", false)));
      xml.insert(xml.find("<c:plotArea>"), c.view);
      if (records) {
        frame_ = xlsChartDrawing::createFromRecords(xml.data(), xml.size(), nullptr);
        ASSERT_NE(frame_, nullptr);
        KrPainter& p = target(400, 300);
        ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
      } else {
        ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
      }
      auto* pie = renderer<ChartPieSeries>(0);
      ASSERT_NE(pie, nullptr);
      bool found = false;
      for (const auto& slice : pie->slices()) {
        if (slice.pointIndex != 0) continue;
        found = true;
        EXPECT_NEAR(slice.startAngle, c.start, 1e-6);
      }
      EXPECT_TRUE(found);
    }
  }
}

TEST_F(ChartTypesPaintTest, ThreeDPieShowsItsFrontWall) {
  std::string xml = space(plotArea(group("pie3DChart", series(0, {"1", "3"}, "", point(0, "FF0000") + point(1, "0000FF")),
                                         "", false)));
  xml.insert(xml.find("<c:plotArea>"), "<c:view3D><c:rotX val=\"30\"/></c:view3D>");
  ASSERT_NE(paint(xml, 300, 300, "pie-3d"), nullptr);
  auto* pie = renderer<ChartPieSeries>(0);
  ASSERT_NE(pie, nullptr);
  ASSERT_FALSE(pie->slices().empty());
  const int32_t* top = pie->slices()[0].box;
  const int32_t* bottom = pie->slices()[0].baseBox;
  const int32_t cx = (top[0] + top[2]) / 2;
  // Below the top face's front edge: the blue slice's darker wall.
  const uint32_t wall = pixel(cx - 5, (top[3] + bottom[3]) / 2);
  EXPECT_GT(wall & 0xFF, 0x80u);
  EXPECT_LT(wall & 0xFF, 0xF0u);
  EXPECT_LT((wall >> 16) & 0xFF, 0x20u);
}

// A 3-D combination of columns and a line stands in one projected box:
// the columns' front faces and the line's ribbon where the box puts them
// (they were drawn obliquely beside it).
TEST_F(ChartTypesPaintTest, ThreeDCombinationsStandInTheProjectedBox) {
  const std::string blueLine =
      "<c:spPr><a:ln w=\"38100\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></c:spPr>";
  const std::string xml = space(
      "<c:view3D><c:rotX val=\"15\"/><c:rotY val=\"20\"/><c:rAngAx val=\"0\"/></c:view3D>" +
      plotArea(group("bar3DChart", series(0, {"4", "8"}, "", kRedFill),
                     "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>") +
               group("line3DChart", series(1, {"2", "2"}, "", blueLine), "<c:grouping val=\"standard\"/>") +
               axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, "combination-3d"), nullptr);
  EXPECT_EQ(frame_->model()->getChartType(), xlsChartModel::kCombination);
  const auto* plot = static_cast<const ChartAxesPlot*>(frame_->drawable()->getPlot());
  const Chart3DBox* box = plot->box3D();
  ASSERT_NE(box, nullptr);
  auto* bars = renderer<ChartBarSeries>(0);
  ASSERT_NE(bars, nullptr);
  // The taller column's front face, projected, is red in its middle.
  const xlsRect face = frontFace(plot, bars, 1);
  ASSERT_GT(face.width, 4);
  EXPECT_TRUE(colourNear(face.x + face.width / 2, face.y + face.height / 2, 0xFF0000, 1, 40));
  // The line's ribbon, in its row behind the columns: blue ink where it
  // passes between them.
  auto* line = renderer<ChartLineSeries>(1);
  ASSERT_NE(line, nullptr);
  ASSERT_GT(line->getEntryCount(), 0);
  double z = 0, hd = 0;
  box->row(1, plot->getRendererCount(), false, &z, &hd);
  const KrPoint at = box->screen(box->toBox(plot->innerRect().x + plot->innerRect().width / 2,
                                            plot->getPlotArea(0)->valueAxis.valueCoord(2), z));
  bool blue = false;
  for (int32_t dy = -6; dy <= 6 && !blue; ++dy)
    for (int32_t dx = -6; dx <= 6 && !blue; ++dx) {
      const uint32_t c = pixel(at.x + dx, at.y + dy);
      blue = (c & 0xFF) > 0x60 && ((c >> 16) & 0xFF) < 0x40;
    }
  EXPECT_TRUE(blue);
  // Behind the taller column's front face no blue shows.
  bool hidden = true;
  for (int32_t y = face.y + 2; y < face.y + face.height - 2; ++y)
    for (int32_t x = face.x + 2; x < face.x + face.width - 2; ++x) {
      const uint32_t c = pixel(x, y);
      if ((c & 0xFF) > 0x60 && ((c >> 16) & 0xFF) < 0x40) hidden = false;
    }
  EXPECT_TRUE(hidden);
}

TEST_F(ChartTypesPaintTest, ThreeDAreasAndLinesAreRibbons) {
  const std::string blueFill = "<c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr>";
  const std::string area = space(plotArea(
      group("area3DChart", series(0, {"3", "3", "3"}, "", kRedFill) + series(1, {"8", "8", "8"}, "", blueFill),
            "<c:grouping val=\"standard\"/>") +
      axes(kScale)));
  ASSERT_NE(paint(area, 400, 300, "area-3d"), nullptr);
  auto* front = renderer<ChartAreaSeries>(0);
  ASSERT_NE(front, nullptr);
  ASSERT_EQ(front->outline().size(), 6u);
  // The front series (red) is drawn last, over the taller one behind it
  // (each in its row of the box, the first in front).
  const auto* areaPlot = static_cast<const ChartAxesPlot*>(frame_->drawable()->getPlot());
  const KrPoint mid((front->outline()[1].x + front->outline()[4].x) / 2,
                    (front->outline()[1].y + front->outline()[4].y) / 2);
  const KrPoint p = onScreen(areaPlot, mid, 0, 2, false);
  EXPECT_TRUE(colourNear(p.x, p.y, 0xFF0000, 0));
  // The blue series stands behind, higher up.
  auto* back = renderer<ChartAreaSeries>(1);
  ASSERT_NE(back, nullptr);
  const KrPoint backTop = onScreen(areaPlot, back->outline()[1], 1, 2, false);
  ASSERT_LT(backTop.y, p.y);
  bool blue = false;
  for (int32_t y = backTop.y - 10; y < backTop.y + 20 && !blue; ++y)
    blue = (pixel(backTop.x + 5, y) & 0xFF) > 0x60 && ((pixel(backTop.x + 5, y) >> 16) & 0xFF) < 0x20;
  EXPECT_TRUE(blue);

  // Stacked ribbons share the front row and are drawn from the lowest up:
  // the one above covers the top of the one below (which was drawn last,
  // its top standing over the front of the one above).
  for (const char* grouping : {"stacked", "percentStacked"}) {
    SCOPED_TRACE(grouping);
    const std::string stacked = space(plotArea(
        group("area3DChart", series(0, {"3", "3", "3"}, "", kRedFill) + series(1, {"3", "3", "3"}, "", blueFill),
              std::string("<c:grouping val=\"") + grouping + "\"/>") +
        axes()));
    ASSERT_NE(paint(stacked, 400, 300, nullptr), nullptr);
    auto* lower = renderer<ChartAreaSeries>(0);
    auto* upper = renderer<ChartAreaSeries>(1);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    const auto* stackPlot = static_cast<const ChartAxesPlot*>(frame_->drawable()->getPlot());
    const KrPoint edge = onScreen(stackPlot, lower->outline()[1], 0, 2, true);
    ASSERT_LT(onScreen(stackPlot, upper->outline()[1], 1, 2, true).y, edge.y - 6);
    const uint32_t c = pixel(edge.x, edge.y - 3);
    EXPECT_TRUE((c & 0xFF) > 0x60 && ((c >> 16) & 0xFF) < 0x20) << std::hex << c;
  }

  const std::string line = space(plotArea(
      group("line3DChart", series(0, {"2", "8", "4"}, "", kRedLine), "<c:grouping val=\"standard\"/>") +
      axes(kScale)));
  ASSERT_NE(paint(line, 400, 300, "line-3d"), nullptr);
  auto* ribbon = renderer<ChartLineSeries>(0);
  ASSERT_NE(ribbon, nullptr);
  ASSERT_EQ(ribbon->getEntryCount(), 3);
  const auto& a = ribbon->entryAt(0);
  const auto& b = ribbon->entryAt(1);
  // The ribbon's face starts on the line and runs back (up and right).
  bool red = false;
  for (int32_t dy = -12; dy <= 2 && !red; ++dy)
    red = ((pixel((a.cx() + b.cx()) / 2 + 3, (a.cy() + b.cy()) / 2 + dy) >> 16) & 0xFF) > 0x80;
  EXPECT_TRUE(red);
}

// Drop lines of 3-D areas and lines lie on the ribbon's front, from each
// point down to the lower edge (the axis for a line); no flat segments are
// laid over the picture, and none show once the front is turned away.
TEST_F(ChartTypesPaintTest, ThreeDDropLinesLieOnTheRibbonFront) {
  const std::string green =
      "<c:dropLines><c:spPr><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>"
      "</c:spPr></c:dropLines>";
  const std::string none = "<c:marker><c:symbol val=\"none\"/></c:marker>";
  const struct {
    const char* type;
    std::string seriesXml;
  } kCases[] = {{"area3DChart", series(0, {"3", "6", "4"}, "", kRedFill)},
                {"line3DChart", series(0, {"3", "6", "4"}, "", kRedLine + none)}};
  for (const auto& c : kCases) {
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(c.type) + (turned ? " turned" : ""));
      std::string xml = space(plotArea(group(c.type, c.seriesXml, "<c:grouping val=\"standard\"/>" + green) +
                                       axes(kScale)));
      if (turned)
        xml.insert(xml.find("<c:plotArea>"),
                   "<c:view3D><c:rotX val=\"15\"/><c:rotY val=\"200\"/><c:rAngAx val=\"0\"/></c:view3D>");
      ASSERT_NE(paint(xml, 400, 300, turned ? nullptr : "drop-lines-3d"), nullptr);
      auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
      ASSERT_NE(plot->box3D(), nullptr);
      ChartStockLines flat;
      flat.layout(plot, 0);
      EXPECT_TRUE(flat.dropLines.empty());
      // The middle point's drop line, halfway down on the front.
      KrPoint top, bottom;
      if (auto* area = renderer<ChartAreaSeries>(0)) {
        ASSERT_EQ(area->outline().size(), 6u);
        top = area->outline()[1], bottom = area->outline()[4];
      } else {
        auto* line = renderer<ChartLineSeries>(0);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->getEntryCount(), 3);
        top = KrPoint(line->entryAt(1).cx(), line->entryAt(1).cy());
        bottom = KrPoint(top.x, plot->getPlotArea(0)->valueAxis.crossingCoord());
      }
      const KrPoint a = onScreen(plot, top, 0, 1, false), b = onScreen(plot, bottom, 0, 1, false);
      const int32_t mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
      bool greenSeen = false;
      for (int32_t dx = -2; dx <= 2 && !greenSeen; ++dx) greenSeen = colourNear(mx + dx, my, 0x00FF00, 0, 60);
      EXPECT_EQ(greenSeen, !turned) << std::hex << pixel(mx, my);
    }
  }
}

// A 3-D chart paints its plot area's own format over the whole plot
// rectangle behind the walls, kept off the chart's right and bottom edges;
// a plot area the file leaves unformatted paints nothing there.
TEST_F(ChartTypesPaintTest, ThreeDPlotsPaintTheirPlotAreaBehindTheWalls) {
  const std::string blue = "<c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr>";
  for (const bool formatted : {true, false}) {
    SCOPED_TRACE(formatted ? "formatted" : "unformatted");
    const std::string xml = space(plotArea(group("bar3DChart", series(0, {"8", "5"}, "", kRedFill),
                                                 "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>") +
                                           axes(kScale) + (formatted ? blue : std::string())));
    ASSERT_NE(paint(xml, 400, 300, formatted ? "plot-background-3d" : nullptr), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot->box3D(), nullptr);
    EXPECT_EQ(frame_->drawable()->model()->getPlot()->plotAreaFormatted, formatted ? 1 : 0);
    // The plot's top-left corner lies outside the projected box.
    EXPECT_EQ(colourNear(plot->x + 3, plot->y + 3, 0x0000FF, 0, 40), formatted) << std::hex << pixel(plot->x + 3, plot->y + 3);
    const xlsChartDrawable* c = frame_->drawable();
    if (plot->x + plot->width >= c->x + c->width - 1)
      EXPECT_FALSE(colourNear(c->x + c->width - 1, plot->y + 3, 0x0000FF, 0, 40));
  }
}

// In the bevelled styles (rows 4 and 6) a 3-D box column's faces darken
// toward their edges; the middle of the front face keeps its colour.
// A selected line series shows a handle at every marker, the last point's
// first.
TEST_F(ChartTypesPaintTest, LineSeriesHandlesSitOnTheirMarkers) {
  const std::string xml = space(plotArea(group("lineChart", series(0, {"3", "6", "4"}), "<c:grouping val=\"standard\"/>") +
                                         axes(kScale)));
  ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
  auto* line = renderer<ChartLineSeries>(0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->getEntryCount(), 3);
  std::vector<xlsRect> handles;
  line->selectionHandles(&handles);
  ASSERT_EQ(handles.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    const ChartLineSeries::Entry& e = line->entryAt(2 - i);
    EXPECT_EQ(handles[static_cast<size_t>(i)].x + 2, e.cx()) << i;
    EXPECT_EQ(handles[static_cast<size_t>(i)].y + 2, e.cy()) << i;
    EXPECT_EQ(handles[static_cast<size_t>(i)].width, 5);
  }
}

// A point's own marker shows at that point, the series' marker at the
// others; an automatic series marker is what a point's marker given only
// a fill starts from (the series' shape, outlined in the fill).
TEST_F(ChartTypesPaintTest, PointsShowTheirOwnMarkers) {
  const std::string seriesMarker =
      "<c:marker><c:symbol val=\"square\"/><c:size val=\"7\"/><c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/>"
      "</a:solidFill></c:spPr></c:marker>";
  const std::string redDiamond =
      "<c:dPt><c:idx val=\"1\"/><c:marker><c:symbol val=\"diamond\"/><c:size val=\"12\"/><c:spPr><a:solidFill>"
      "<a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:marker></c:dPt>";
  const std::string greenOnly =
      "<c:dPt><c:idx val=\"2\"/><c:marker><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
      "</c:spPr></c:marker></c:dPt>";
  struct Case {
    const char* what;
    std::string extra;
    int16_t type[3];
    int64_t fill[3];  // 0xRRGGBB of each point's marker fill, -1 not checked
  } cases[] = {
      {"own marker at point 1", seriesMarker + redDiamond, {1, 2, 1}, {0x0000FF, 0xFF0000, 0x0000FF}},
      {"fill only over the series' square", seriesMarker + greenOnly, {1, 1, 1}, {0x0000FF, 0x0000FF, 0x00FF00}},
      {"fill only over an automatic marker", greenOnly, {0, 0, 0}, {-1, -1, 0x00FF00}},
  };
  for (const Case& c : cases) {
    const std::string xml = space(plotArea(
        group("lineChart", series(0, {"3", "6", "4"}, "", c.extra), "<c:grouping val=\"standard\"/>") + axes(kScale)));
    for (bool records : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (records ? " (record tree)" : " (stream)"));
      if (records) {
        frame_ = xlsChartDrawing::createFromRecords(xml.data(), xml.size(), nullptr);
        ASSERT_NE(frame_, nullptr);
        KrPainter& p = target(400, 300);
        ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
      } else {
        ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
      }
      auto* line = renderer<ChartLineSeries>(0);
      ASSERT_NE(line, nullptr);
      ASSERT_EQ(line->getEntryCount(), 3);
      for (int32_t i = 0; i < 3; ++i) {
        xlsChartMarker m;
        line->markerFor(i, &m);
        if (c.type[i] != 0) EXPECT_EQ(m.markerType, c.type[i]) << i;
        if (c.fill[i] < 0) continue;
        EXPECT_EQ(m.noFill, 0) << i;
        ASSERT_GE(m.fillColor, 0) << i;
        EXPECT_EQ(frame_->model()->getPalette()->getColor(m.fillColor) & 0xFFFFFFu, static_cast<uint32_t>(c.fill[i])) << i;
      }
      // The automatic series' shape at point 2 (its own fill only).
      if (c.type[0] == 0) {
        xlsChartMarker first, third;
        line->markerFor(0, &first);
        line->markerFor(2, &third);
        EXPECT_EQ(third.markerType, first.markerType);
      }
    }
  }
}

// A marker the file formats and that is made automatic later (a change of
// the chart's kind, say) keeps the file's outline and fill as its own: they
// take the series' colour eight places on; a marker given only its shape
// takes the series' colour.
TEST_F(ChartTypesPaintTest, AutomaticMarkersKeepTheFilesOutlineAndFill) {
  struct Case {
    const char* what;
    const char* marker;
    bool ownLine, ownFill;
  } cases[] = {
      {"shape only", "<c:marker><c:symbol val=\"square\"/></c:marker>", false, false},
      {"fill given", "<c:marker><c:symbol val=\"square\"/><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                     "</a:solidFill></c:spPr></c:marker>", false, true},
      {"fill and line given", "<c:marker><c:symbol val=\"square\"/><c:spPr><a:solidFill><a:srgbClr "
                              "val=\"FF0000\"/></a:solidFill><a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/>"
                              "</a:solidFill></a:ln></c:spPr></c:marker>", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = space(plotArea(group("lineChart", series(0, {"3", "6", "4"}, "", c.marker) +
                                                                  series(1, {"2", "5", "1"}),
                                                 "<c:grouping val=\"standard\"/>") +
                                           axes(kScale)));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* line = renderer<ChartLineSeries>(0);
    ASSERT_NE(line, nullptr);
    xlsChartSeries* s = frame_->model()->getPlot()->getSeries(0);
    ASSERT_NE(s, nullptr);
    s->marker.automatic = 1;
    xlsChartMarker m;
    line->markerFor(0, &m);
    const int32_t own = frame_->drawable()->automaticColour(s, 0);
    const int32_t second = xlsChartStyle::seriesColor(frame_->model(), s->dataIndex() + 8, 2, frame_->model()->styleNumber, false);
    ASSERT_NE(own, second);
    EXPECT_EQ(m.lineColor, c.ownLine ? second : own);
    EXPECT_EQ(m.fillColor, c.ownFill ? second : own);
  }
}

TEST_F(ChartTypesPaintTest, BevelledStylesBevelThreeDBoxFaces) {
  int32_t dark[2] = {0, 0};
  uint32_t middle[2] = {0, 0};
  const int32_t styles[2] = {2, 26};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(styles[i]);
    const std::string xml = space(plotArea(group("bar3DChart", series(0, {"8"}, "", kRedFill),
                                                 "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>") +
                                           axes(kScale)),
                                  "<c:style val=\"" + std::to_string(styles[i]) + "\"/>");
    ASSERT_NE(paint(xml, 400, 300, i == 1 ? "bevel-3d-box" : nullptr), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot->box3D(), nullptr);
    auto* bars = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
    ASSERT_NE(bars, nullptr);
    const xlsRect& r = bars->getBarRect(0);
    const int32_t cy = r.y + r.height / 2;
    middle[i] = pixel(r.x + r.width / 2, cy);
    // Reddish pixels across the bar's middle row clearly darker than its
    // middle.
    const uint32_t red = (middle[i] >> 16) & 0xFF;
    for (int32_t x = r.x - 4; x <= r.x + r.width + 4; ++x) {
      const uint32_t p = pixel(x, cy);
      const uint32_t pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF;
      if (pr > pg + 40 && pr + 25 < red) ++dark[i];
    }
  }
  EXPECT_EQ(middle[0], middle[1]);
  EXPECT_GT(dark[1], dark[0] + 3) << dark[0] << " " << dark[1];
}

TEST_F(ChartTypesPaintTest, ThreeDBarShapes) {
  for (const char* shape : {"cylinder", "cone", "pyramid"}) {
    const std::string xml = space(plotArea(
        group("bar3DChart", series(0, {"8"}, "", kRedFill),
              std::string("<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:shape val=\"") + shape + "\"/>") +
        axes(kScale)));
    ASSERT_NE(paint(xml, 300, 300, (std::string("shape-") + shape).c_str()), nullptr) << shape;
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    auto* bars = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
    ASSERT_NE(bars, nullptr);
    const xlsRect& r = bars->getBarRect(0);
    // Red in the lower middle of the bar; pointed shapes leave the top
    // corners of the box empty.
    const uint32_t mid = pixel(r.x + r.width / 2, r.y + r.height * 3 / 4);
    EXPECT_GT((mid >> 16) & 0xFF, 0x80u) << shape;
    EXPECT_LT((mid >> 8) & 0xFF, 0x40u) << shape;
    const uint32_t corner = pixel(r.x + 2, r.y + 6);
    if (std::string(shape) != "cylinder") {
      EXPECT_GT((corner >> 8) & 0xFF, 0x80u) << shape;
    }
  }
}

TEST_F(ChartTypesPaintTest, ShapesToTheMaximumAreCutAtTheirTop) {
  // A column of half the axis: a shape pointing at the axis maximum keeps
  // about half its width at the column's top, one pointing at its own top
  // ends in a point there.
  EXPECT_DOUBLE_EQ(Chart3DBars::cutShare(150, 250, 50), 0.5);
  EXPECT_DOUBLE_EQ(Chart3DBars::cutShare(50, 250, 50), 0.0);
  EXPECT_DOUBLE_EQ(Chart3DBars::cutShare(40, 250, 50), 0.0);  // above the axis top: no cut
  EXPECT_DOUBLE_EQ(Chart3DBars::cutShare(100, 100, 120), 0.0);
  const auto redRun = [&](const xlsRect& r, int32_t y) {
    int32_t run = 0;
    for (int32_t x = r.x - 20; x < r.x + r.width + 20; ++x) {
      const uint32_t p = pixel(x, y);
      if (((p >> 16) & 0xFF) > 0x60 && ((p >> 8) & 0xFF) < 0x50) ++run;
    }
    return run;
  };
  for (const char* shape : {"pyramid", "pyramidToMax", "cone", "coneToMax"}) {
    const std::string xml = space(plotArea(
        group("bar3DChart", series(0, {"5"}, "", kRedFill),
              std::string("<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:shape val=\"") + shape + "\"/>") +
        axes("<c:max val=\"10\"/><c:min val=\"0\"/>")));
    ASSERT_NE(paint(xml, 300, 300, (std::string("shape-") + shape).c_str()), nullptr) << shape;
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    auto* bars = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
    ASSERT_NE(bars, nullptr);
    // The solid stands on the middle of its row in the box.
    double z = 0, hd = 0;
    bars->depthRow(&z, &hd);
    const xlsRect r = onScreen(plot, bars->getBarRect(0), z);
    const int32_t base = redRun(r, r.y + r.height - 2);
    const int32_t top = redRun(r, r.y + 4);
    EXPECT_GT(base, r.width / 2) << shape;
    if (std::string(shape).find("ToMax") != std::string::npos) {
      EXPECT_GT(top, base / 4) << shape;
      EXPECT_LT(top, base * 3 / 4) << shape;
    } else {
      EXPECT_LT(top, base / 4) << shape;
    }
  }
}

TEST_F(ChartTypesPaintTest, ThreeDWallsAndFloorTakeTheirFormats) {
  const std::string walls =
      "<c:floor><c:spPr><a:solidFill><a:srgbClr val=\"00C000\"/></a:solidFill></c:spPr></c:floor>"
      "<c:backWall><c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr></c:backWall>";
  const std::string chart =
      plotArea(group("bar3DChart", series(0, {"1"}, "", kRedFill), "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>") +
               axes(kScale));
  for (bool formatted : {true, false}) {
    ASSERT_NE(paint(space((formatted ? walls : std::string()) + chart), 400, 300, formatted ? "walls-3d" : nullptr),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const ChartPlotArea* area = plot->getPlotArea(0);
    ASSERT_NE(area, nullptr);
    const Chart3DRibbons::Depth d = Chart3DRibbons::depthOf(plot, 1, 1);
    const int32_t ox = static_cast<int32_t>(d.dx * d.front), oy = static_cast<int32_t>(d.dy * d.front);
    ASSERT_GT(ox, 4);
    ASSERT_LT(oy, -4);
    // Above the column, between two gridlines: the back wall; by the
    // plot's bottom left, pushed back: the floor.
    const int32_t unit = area->height / 10;
    const uint32_t back = pixel(area->x + area->width / 2, area->y + unit * 3 + unit / 2);
    const uint32_t floor = pixel(area->x + 6 + ox / 2, area->y + area->height + oy / 2);
    if (formatted) {
      EXPECT_GT(back & 0xFF, 0xC0u);
      EXPECT_LT((back >> 16) & 0xFF, 0x40u);
      EXPECT_GT((floor >> 8) & 0xFF, 0x80u);
      EXPECT_LT((floor >> 16) & 0xFF, 0x40u);
    } else {
      EXPECT_NE(back & 0xFFFFFF, 0x0000FFu);
      EXPECT_NE(floor & 0xFFFFFF, 0x00C000u);
    }
  }
}

TEST_F(ChartTypesPaintTest, StylesOfTheThirdRowFillWithGradients) {
  const auto rgbOf = [](uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); };
  const std::string columns = plotArea(barChart("col", "clustered", series(0, {"8", "6"}, "A") +
                                                series(1, {"5", "7"}, "B", kRedFill)) +
                                       axes(kScale));
  struct Case {
    int style;
    bool gradient;
  } cases[] = {{17, true}, {20, true}, {24, true}, {16, false}, {33, false}, {2, false}};
  for (const Case& c : cases) {
    ASSERT_NE(paint(space(columns, "<c:style val=\"" + std::to_string(c.style) + "\"/>"), 400, 300,
                    c.style == 20 ? "gradient-20" : nullptr),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    auto* automatic = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
    auto* own = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(1));
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(own, nullptr);
    const xlsRect& r = automatic->getBarRect(0);
    const uint32_t top = pixel(r.x + r.width / 2, r.y + 1), bottom = pixel(r.x + r.width / 2, r.y + r.height - 2);
    ChartGradient gradient;
    EXPECT_EQ(frame_->drawable()->gradientFill(nullptr, automatic->series(), 0, &gradient), c.gradient) << c.style;
    const uint32_t from = gradient.first, to = gradient.last;
    if (c.gradient) {
      // From the colour darkened to 0.8 at the top to 0.5 at the bottom.
      EXPECT_TRUE(near(top, rgbOf(from))) << c.style << std::hex << " " << top << " " << rgbOf(from);
      EXPECT_TRUE(near(bottom, rgbOf(to))) << c.style << std::hex << " " << bottom << " " << rgbOf(to);
      int32_t sumTop = 0, sumBottom = 0;
      for (int shift : {16, 8, 0}) sumTop += (top >> shift) & 0xFF, sumBottom += (bottom >> shift) & 0xFF;
      EXPECT_GT(sumTop, sumBottom + 20) << c.style;
    } else {
      EXPECT_TRUE(near(top, bottom, 4)) << c.style;
    }
    // A fill of the file's own stays flat whatever the style.
    const xlsRect& o = own->getBarRect(1);
    EXPECT_FALSE(frame_->drawable()->gradientFill(nullptr, own->series(), 1, &gradient)) << c.style;
    EXPECT_TRUE(near(pixel(o.x + o.width / 2, o.y + 1), 0xFF0000, 10)) << c.style;
    EXPECT_TRUE(near(pixel(o.x + o.width / 2, o.y + o.height - 2), 0xFF0000, 10)) << c.style;
  }
}

// A gradient fill runs at its linear angle (0: left to right) or from its
// path's focus out to the box's edges; only gradients running down were
// drawn, the others in their first colour.
TEST_F(ChartTypesPaintTest, GradientsRunAtTheirAngleOrFromTheirFocus) {
  const std::string across =
      "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFFFF\"/></a:gs><a:gs pos=\"100000\">"
      "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"1\"/></a:gradFill></c:spPr>";
  const std::string area =
      "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFFFF\"/></a:gs><a:gs pos=\"100000\">"
      "<a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst><a:path path=\"rect\"><a:fillToRect l=\"50000\" t=\"50000\" "
      "r=\"50000\" b=\"50000\"/></a:path></a:gradFill></c:spPr>";
  const std::string xml = space(plotArea(barChart("col", "clustered", series(0, {"8", "6"}, "A", across)) +
                                         axes(kScale) + "<c:spPr><a:noFill/></c:spPr>"),
                                "") ;
  std::string withArea = xml;
  withArea.insert(withArea.rfind("</c:chartSpace>"), area);
  ASSERT_NE(paint(withArea, 400, 300, "gradients"), nullptr);
  auto* bars = renderer<ChartBarSeries>(0);
  ASSERT_NE(bars, nullptr);
  const xlsRect& r = bars->getBarRect(0);
  const uint32_t left = pixel(r.x + 1, r.y + r.height / 2), right = pixel(r.x + r.width - 2, r.y + r.height / 2);
  EXPECT_TRUE(near(left, 0xFFFFFF, 40)) << std::hex << left;
  EXPECT_TRUE(near(right, 0x0000FF, 40)) << std::hex << right;
  EXPECT_TRUE(near(pixel(r.x + r.width / 2, r.y + 2), pixel(r.x + r.width / 2, r.y + r.height - 3), 4));
  // The chart area: white at its centre, red in its corners and at its edges.
  EXPECT_TRUE(near(pixel(2, 2), 0xFF0000, 24)) << std::hex << pixel(2, 2);
  EXPECT_TRUE(near(pixel(397, 150), 0xFF0000, 24)) << std::hex << pixel(397, 150);
  EXPECT_TRUE(near(pixel(200, 2), 0xFF0000, 24)) << std::hex << pixel(200, 2);
  int32_t light = 0;
  for (int shift : {16, 8, 0}) light += (pixel(120, 150) >> shift) & 0xFF;
  int32_t edge = 0;
  for (int shift : {16, 8, 0}) edge += (pixel(20, 150) >> shift) & 0xFF;
  EXPECT_GT(light, edge + 100);
}

TEST_F(ChartTypesPaintTest, DataTableSitsUnderTheCategoryLabels) {
  const std::string table = "<c:dTable><c:showHorzBorder val=\"1\"/><c:showVertBorder val=\"1\"/>"
                            "<c:showOutline val=\"1\"/><c:showKeys val=\"1\"/></c:dTable>";
  const std::string plain = space(plotArea(
      barChart("col", "clustered", series(0, {"4", "8"}, "First", kRedFill) + series(1, {"2", "6"}, "Second")) +
      axes(kScale)));
  std::string withTable = plain;
  withTable.insert(withTable.find("<c:catAx>"), table);
  ASSERT_NE(paint(plain, 400, 300, nullptr), nullptr);
  const xlsRect before = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->innerRect();
  ASSERT_NE(paint(withTable, 400, 300, "data-table"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  EXPECT_TRUE(frame_->model()->getPlot()->types.dataTable);
  EXPECT_EQ(frame_->model()->getPlot()->types.tableKeys, 1);
  const xlsRect& after = plot->innerRect();
  // Two rows of the table take room below; the names take room left.
  EXPECT_LT(after.height, before.height - 2 * 10);
  EXPECT_GT(after.x, before.x);
  // The table's item holds the area under the plot, the name column included.
  const xlsRect& area = plot->tablePart().area();
  EXPECT_EQ(area.y, after.y + after.height);
  EXPECT_EQ(area.x + area.width, after.x + after.width);
  EXPECT_LT(area.x, after.x);
  EXPECT_GT(area.height, 2 * 10);
  // The key of the first series is drawn in its colour left of the plot.
  bool key = false;
  for (int32_t y = after.y + after.height; y < 300 && !key; ++y)
    for (int32_t x = 0; x < after.x && !key; ++x) key = near(pixel(x, y), 0xFF0000, 12);
  EXPECT_TRUE(key);
}

// A data table whose shape properties give it a line draws its grid in
// that line; without them the grid is a thin grey one.
TEST_F(ChartTypesPaintTest, DataTableGridsTakeTheirLine) {
  const std::string flags = "<c:showHorzBorder val=\"1\"/><c:showVertBorder val=\"1\"/><c:showOutline val=\"1\"/>"
                            "<c:showKeys val=\"0\"/>";
  const std::string green =
      "<c:spPr><a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"00C000\"/></a:solidFill></a:ln></c:spPr>";
  for (const bool formatted : {true, false}) {
    SCOPED_TRACE(formatted ? "green line" : "automatic line");
    std::string xml = space(plotArea(
        barChart("col", "clustered", series(0, {"4", "8"}, "First", kRedFill) + series(1, {"2", "6"}, "Second")) +
        axes(kScale)));
    xml.insert(xml.find("<c:catAx>"), "<c:dTable>" + flags + (formatted ? green : "") + "</c:dTable>");
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    const auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const xlsRect& area = plot->tablePart().area();
    int32_t greenPixels = 0;
    for (int32_t y = area.y; y < std::min(300, area.y + area.height + 2); ++y)
      for (int32_t x = std::max(0, area.x); x < std::min(400, area.x + area.width + 2); ++x)
        if (near(pixel(x, y), 0x00C000, 40)) ++greenPixels;
    if (formatted) {
      EXPECT_GT(greenPixels, area.width);  // the outline and the row lines at least
    } else {
      EXPECT_EQ(greenPixels, 0);
    }
  }
}

TEST_F(ChartTypesPaintTest, DataTableCellsShowTheirValuesAsTheirLabelsWould) {
  const std::string table = "<c:dTable><c:showHorzBorder val=\"1\"/><c:showVertBorder val=\"1\"/>"
                            "<c:showOutline val=\"1\"/><c:showKeys val=\"1\"/></c:dTable>";
  // A label of its own format on the second series; the first shows its
  // values linked to their cells.
  const std::string ownFormat = "<c:dLbls><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>"
                                "<c:showVal val=\"1\"/></c:dLbls>";
  const std::string xml = space(plotArea(
      group("lineChart",
            series(0, {"1.23456", "2.5", "", "-0.125"}, "First", kRedLine) +
                series(1, {"1.23456", "7"}, "Second", ownFormat),
            "<c:grouping val=\"standard\"/>") +
      table + axes("", "<c:majorUnit val=\"1\"/>")));
  ASSERT_NE(paint(xml, 400, 300, "data-table-values"), nullptr);
  const xlsChart* container = frame_->model()->getPlot();
  ASSERT_EQ(container->getSeriesCount(), 2);
  // Values in full, whatever the value axis's step; an empty cell stays
  // empty; a label's own format code formats its series' cells.
  const struct {
    int32_t series, point;
    const char* text;
  } kCells[] = {{0, 0, "1.23456"}, {0, 1, "2.5"}, {0, 2, ""}, {0, 3, "-0.125"}, {1, 0, "1.2"}, {1, 1, "7.0"}};
  for (const auto& c : kCells)
    EXPECT_EQ(ChartDataTable::cellText(container->getSeries(c.series), c.point), c.text) << c.series << "," << c.point;
  // The key of the line series is a piece of its line, three key sides
  // long, not a square one side wide.
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const xlsRect& inner = plot->innerRect();
  ChartGraphics g(nullptr, frame_->model()->getPalette(), 96, 10000);
  g.selectFont(200, false, 8);
  const int32_t k = g.lineHeight() * 7 / 10;
  int32_t longest = 0;
  for (int32_t y = inner.y + inner.height; y < 300; ++y) {
    int32_t run = 0;
    for (int32_t x = 0; x < inner.x; ++x) {
      run = near(pixel(x, y), 0xFF0000, 40) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GE(longest, 3 * k - 2);
}

TEST_F(ChartTypesPaintTest, DataTablesOfThreeDChartsDrawTheirOwnHeaderRow) {
  const std::string table = "<c:dTable><c:showHorzBorder val=\"1\"/><c:showVertBorder val=\"1\"/>"
                            "<c:showOutline val=\"1\"/><c:showKeys val=\"0\"/></c:dTable>";
  const std::string cats = "<c:cat><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>North</c:v></c:pt>"
                           "<c:pt idx=\"1\"><c:v>South</c:v></c:pt></c:strLit></c:cat>";
  const auto chart = [&](const std::string& type, const std::string& grouping, const std::string& extraAxes) {
    return space(plotArea("<c:" + type + "><c:barDir val=\"col\"/><c:grouping val=\"" + grouping + "\"/>" +
                          series(0, {"4", "8"}, "First", cats) + series(1, {"2", "6"}, "Second", cats) +
                          "<c:axId val=\"11\"/><c:axId val=\"22\"/>" + extraAxes + "</c:" + type + ">" + table +
                          axes(kScale)));
  };
  // 2-D: plain mode, the axis labels are the table's first row.
  ASSERT_NE(paint(chart("barChart", "clustered", ""), 400, 300, nullptr), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  EXPECT_TRUE(ChartDataTable::shown(plot));
  EXPECT_FALSE(ChartDataTable::headerMode(plot));
  EXPECT_GT(plot->getPlotArea(0)->categoryAxis.labelExtent, 0);
  // 3-D clustered columns: header mode, no category labels on the axis.
  ASSERT_NE(paint(chart("bar3DChart", "clustered", ""), 400, 300, "data-table-3d"), nullptr);
  plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ASSERT_TRUE(ChartDataTable::headerMode(plot));
  ChartAxisObj& cat = plot->getPlotArea(0)->categoryAxis;
  EXPECT_EQ(cat.labelExtent, 0);
  const xlsRect& inner = plot->innerRect();
  int32_t height = 0, names = 0;
  ChartGraphics g(nullptr, frame_->model()->getPalette(), 96, 10000);
  g.selectFont(200, false, 8);
  const int32_t rh = ChartDataTable::rowHeight(&g);
  ChartDataTable::measure(&g, plot, &height, &names);
  EXPECT_EQ(height, 3 * rh + g.px(60, 2));
  // The header row holds text over each category's column; the rows of
  // the series below it hold text too.
  const auto textIn = [&](int32_t left, int32_t right, int32_t top, int32_t bottom) {
    for (int32_t y = top + 2; y < bottom - 1; ++y)
      for (int32_t x = left + 2; x < right - 2; ++x)
        if (near(pixel(x, y), 0x000000, 0x60)) return true;
    return false;
  };
  const int32_t y0 = inner.y + inner.height + g.px(60, 2);
  for (int32_t c = 0; c < 2; ++c) {
    EXPECT_TRUE(textIn(cat.drawnTick(c), cat.drawnTick(c + 1), y0, y0 + rh)) << c;
    EXPECT_TRUE(textIn(cat.drawnTick(c), cat.drawnTick(c + 1), y0 + rh, y0 + 2 * rh)) << c;
  }
  // The series names stand left of the plot, in the series rows only.
  EXPECT_TRUE(textIn(inner.x - names, inner.x, y0 + rh, y0 + 2 * rh));
  EXPECT_FALSE(textIn(inner.x - names, inner.x - 2, y0, y0 + rh - 1));
  // A 3-D chart with a series axis and a bar chart show no table.
  ASSERT_NE(paint(chart("bar3DChart", "standard", "<c:axId val=\"33\"/>") , 400, 300, nullptr), nullptr);
  EXPECT_FALSE(ChartDataTable::shown(static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())));
}

// The name column of a data table: the widest name, 20 pixels of padding,
// the key's side when keys are shown and, for line keys, the key's gap and
// 15 pixels more; the texts take the category axis's font.
TEST_F(ChartTypesPaintTest, DataTableNameColumnsFitNamesAndKeys) {
  struct Case {
    const char* type;
    bool keys;
    int32_t axisPoints;  // the category axis's text size, 0: the chart's
  };
  const Case cases[] = {{"bar", false, 0}, {"bar", true, 0}, {"line", true, 0}, {"line", false, 0}, {"bar", true, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.keys ? " keys " : " ") + std::to_string(c.axisPoints));
    const std::string table = std::string("<c:dTable><c:showHorzBorder val=\"1\"/><c:showVertBorder val=\"1\"/>"
                                          "<c:showOutline val=\"1\"/><c:showKeys val=\"") +
                              (c.keys ? "1" : "0") + "\"/></c:dTable>";
    const std::string seriesXml = series(0, {"4", "8"}, "First", std::string(kRedFill)) + series(1, {"2", "6"}, "Second one");
    const std::string chart = std::string(c.type) == "bar"
                                  ? barChart("col", "clustered", seriesXml)
                                  : group("lineChart", seriesXml, "<c:grouping val=\"standard\"/>");
    const std::string catText = c.axisPoints == 0 ? std::string()
                                                  : "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"" +
                                                        std::to_string(c.axisPoints * 100) + "\"/></a:pPr></a:p></c:txPr>";
    ASSERT_NE(paint(space(plotArea(chart + table + axes(kScale, "", "", catText))), 400, 300, nullptr), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    ChartGraphics g(nullptr, frame_->model()->getPalette(), 96, 10000);
    int32_t height = 0, names = 0;
    ChartDataTable::measure(&g, plot, &height, &names);
    g.selectFont(c.axisPoints > 0 ? c.axisPoints * 20 : 200, false, 8);
    const int32_t h = g.lineHeight();
    const int32_t widest = std::max(g.textWidth("First"), g.textWidth("Second one"));
    int32_t expected = widest + 20;
    if (c.keys) expected += std::max(2, h * 7 / 10);
    if (c.keys && std::string(c.type) == "line") expected += h * 8 / 10 + 15;
    EXPECT_EQ(names, expected);
    EXPECT_EQ(height, 2 * ChartDataTable::rowHeight(&g));
  }
}

// The square key of a series stands in its outline.
TEST_F(ChartTypesPaintTest, DataTableSquareKeysShowTheirOutline) {
  const std::string table = "<c:dTable><c:showHorzBorder val=\"1\"/><c:showVertBorder val=\"1\"/>"
                            "<c:showOutline val=\"1\"/><c:showKeys val=\"1\"/></c:dTable>";
  const std::string fillAndBorder = "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                                    "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>"
                                    "</c:spPr>";
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"4", "8"}, "First", fillAndBorder)) + table +
                                 axes(kScale))),
                  400, 300, "data-table-square-key"),
            nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const xlsRect& inner = plot->innerRect();
  bool red = false, blue = false;
  for (int32_t y = inner.y + inner.height; y < 300; ++y)
    for (int32_t x = 0; x < inner.x; ++x) {
      red = red || near(pixel(x, y), 0xFF0000, 24);
      blue = blue || near(pixel(x, y), 0x0000FF, 24);
    }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
}

TEST_F(ChartTypesPaintTest, CurvedTrendlinesWidenTheirAxisOnce) {
  // An exponential fit through values that level off rises above the
  // data's maximum at the last category.
  const std::string tl = "<c:trendline><c:trendlineType val=\"exp\"/></c:trendline>";
  const std::string xml = space(plotArea(
      group("lineChart", series(0, {"1", "2", "4", "8", "10"}, "", tl), "<c:grouping val=\"standard\"/>") + axes()));
  ASSERT_NE(paint(xml, 400, 300, "trendline-exp"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  xlsChartValueScale* scale = plot->getPlotArea(0)->valueAxis.getModel()->valueScale();
  ASSERT_NE(scale, nullptr);
  ChartTrendlineFit f;
  ASSERT_TRUE(ChartTrendlines::fit(xlsChartTrendline::kExponential, 1, {1, 2, 3, 4, 5}, {1, 2, 4, 8, 10}, &f));
  const double top = ChartTrendlines::evaluate(xlsChartTrendline::kExponential, f, 5);
  ASSERT_GT(top, 11);
  EXPECT_GE(scale->dataMax, top - 1e-9);
  EXPECT_GE(scale->scaleMax, top);
  // A second paint finds the range wide enough and keeps it.
  const double max = scale->scaleMax;
  ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
  EXPECT_EQ(frame_->model()->getPlot()->getValueAxis(0)->valueScale()->scaleMax, max);
}

}  // namespace
