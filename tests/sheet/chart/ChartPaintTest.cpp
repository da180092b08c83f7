// Charts painted into an RGB565 target and read back: bars where the axis
// mapping puts them, stacks without gaps, reversed axes, bar charts, the
// corpus charts. With KR_CHART_PAINT_DUMP set, every target is also written
// to <dir>/<name>.ppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ChartFixtures.h"
#include "KrCorpusFiles.h"
#include "sheet/XlsxFixture.h"
#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "xml_parser/OoxmlPackage.h"

using namespace chartfx;

namespace {

const char* const kRed = "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>";
const char* const kBlue = "<c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr>";

struct PixelRun {
  int32_t first = -1, last = -1;  // inclusive; -1 when the colour is absent
};

class ChartPaintTest : public FontEngineFixture {
 protected:
  // Reads and paints a chart part into a w x h target.
  xlsChartDrawing* paint(const std::string& xml, int32_t w, int32_t h, const char* dumpName) {
    frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
    EXPECT_NE(frame_, nullptr);
    if (!frame_) return nullptr;
    KrPainter& p = target(w, h);
    EXPECT_TRUE(frame_->paint(&p, KrRect(0, 0, w, h)));
    dump(dumpName);
    return frame_.get();
  }
  uint32_t pixel(int32_t x, int32_t y) const {
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32);
    const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
    const uint32_t r = (v >> 11) << 3, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
    return (r << 16) | (g << 8) | b;
  }
  static bool isRed(uint32_t c) { return (c >> 16) >= 0xF0 && ((c >> 8) & 0xFF) < 0x10 && (c & 0xFF) < 0x10; }
  static bool isBlue(uint32_t c) { return (c >> 16) < 0x10 && ((c >> 8) & 0xFF) < 0x10 && (c & 0xFF) >= 0xF0; }
  // The first and last pixel of a colour along a column or a row.
  template <typename Test>
  PixelRun column(int32_t x, Test test) const {
    PixelRun r;
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    for (int32_t y = 0; y < h; ++y)
      if (test(pixel(x, y))) {
        if (r.first < 0) r.first = y;
        r.last = y;
      }
    return r;
  }
  template <typename Test>
  PixelRun row(int32_t y, Test test) const {
    PixelRun r;
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    for (int32_t x = 0; x < w; ++x)
      if (test(pixel(x, y))) {
        if (r.first < 0) r.first = x;
        r.last = x;
      }
    return r;
  }
  // The bar renderer of a series; the test stops when it is not one.
  ChartBarSeries* bars(int32_t renderer) {
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    ChartSeriesRenderer* r = plot->getRendererAt(renderer);
    if (r->getChartType() != 0) {
      ADD_FAILURE() << "renderer " << renderer << " draws no bars";
      static ChartBarSeries none(nullptr, 0);
      return &none;
    }
    return static_cast<ChartBarSeries*>(r);
  }
  ChartAxisObj& valueAxis() {
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    return plot->getPlotArea(0)->valueAxis;
  }
  void dump(const char* name) const {
    const char* dir = std::getenv("KR_CHART_PAINT_DUMP");
    if (dir == nullptr || name == nullptr) return;
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6 %d %d 255\n", w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = pixel(x, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                      static_cast<unsigned char>(c)};
        std::fwrite(rgb, 1, 3, f);
      }
    std::fclose(f);
  }
  std::unique_ptr<xlsChartDrawing> frame_;
};

const std::string kFixed = "<c:max val=\"50\"/><c:min val=\"0\"/>";
const std::string kTen = "<c:majorUnit val=\"10\"/>";

TEST_F(ChartPaintTest, FixedScaleColumnsStandWhereTheAxisPutsTheirValues) {
  const std::vector<std::string> values = {"10", "20", "35", "50"};
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, values, "", kRed)) + axes(kFixed, kTen))), 400,
                  300, "fixed-columns"),
            nullptr);
  ChartBarSeries* s = bars(0);
  ASSERT_EQ(s->getBarCount(), 4);
  ChartAxisObj& val = valueAxis();
  for (int32_t i = 0; i < 4; ++i) {
    const xlsRect& r = s->getBarRect(i);
    const double v = std::stod(values[static_cast<size_t>(i)]);
    EXPECT_EQ(r.y, val.valueCoord(v)) << i;
    EXPECT_EQ(r.y + r.height, val.valueCoord(0)) << i;
    const PixelRun up = column(r.x + r.width / 2, isRed);
    EXPECT_NEAR(up.first, r.y, 1) << "bar " << i;
    EXPECT_NEAR(up.last, r.y + r.height - 1, 1) << "bar " << i;
    const PixelRun across = row(r.y + r.height / 2, [&](uint32_t c) { return isRed(c); });
    if (i == 0) EXPECT_NEAR(across.first, r.x, 1);
  }
  // The bars grow with the values: 50 reaches the top of the scale.
  EXPECT_EQ(s->getBarRect(3).y, val.valueCoord(50));
  EXPECT_EQ(val.valueCoord(50), val.line().y1);
  // Hit tests: a bar, the plot around it, the chart box, outside.
  const xlsRect& third = s->getBarRect(2);
  int32_t series = 0, point = 0;
  EXPECT_EQ(frame_->drawable()->hitTest(third.x + 1, third.y + third.height - 2, &series, &point), kChartKindPoint);
  EXPECT_EQ(series, 0);
  EXPECT_EQ(point, 2);
  EXPECT_EQ(frame_->drawable()->hitTest(third.x + 1, third.y - 3, &series, &point), kChartKindPlot);
  EXPECT_EQ(point, -1);
  EXPECT_EQ(frame_->drawable()->hitTest(2, 2, nullptr, nullptr), kChartKindChart);
  EXPECT_EQ(frame_->drawable()->hitTest(400, 10, nullptr, nullptr), -1);
  // Heights are proportional to the values (within a pixel).
  const double unit = s->getBarRect(3).height / 50.0;
  EXPECT_NEAR(s->getBarRect(0).height, 10 * unit, 1);
  EXPECT_NEAR(s->getBarRect(2).height, 35 * unit, 1);
}

TEST_F(ChartPaintTest, StackedColumnsMeetWithoutGaps) {
  for (const char* grouping : {"stacked", "percentStacked"}) {
    ASSERT_NE(paint(space(plotArea(barChart("col", grouping,
                                            series(0, {"10", "30"}, "", kRed) + series(1, {"15", "10"}, "", kBlue)) +
                                   axes())),
                    400, 300, grouping),
              nullptr);
    for (int32_t i = 0; i < 2; ++i) {
      const xlsRect& lower = bars(0)->getBarRect(i);
      const xlsRect& upper = bars(1)->getBarRect(i);
      EXPECT_EQ(lower.x, upper.x) << grouping;
      EXPECT_EQ(upper.y + upper.height, lower.y) << grouping << " point " << i;
      const int32_t x = lower.x + lower.width / 2;
      const PixelRun red = column(x, isRed), blue = column(x, isBlue);
      ASSERT_GE(red.first, 0) << grouping;
      ASSERT_GE(blue.first, 0) << grouping;
      EXPECT_EQ(blue.last + 1, red.first) << grouping << ": the runs touch";
    }
    if (std::string(grouping) == "percentStacked") {
      // Every stack reaches 100 %.
      EXPECT_EQ(bars(1)->getBarRect(0).y, bars(1)->getBarRect(1).y);
    }
  }
}

TEST_F(ChartPaintTest, SeriesLinesJoinTheStacksOfNeighbouringCategories) {
  const std::string lines = "<c:overlap val=\"100\"/><c:serLines><c:spPr><a:ln w=\"25400\"><a:solidFill>"
                            "<a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></c:spPr></c:serLines>";
  const auto isGreen = [](uint32_t c) {
    return (c >> 16) < 0x30 && ((c >> 8) & 0xFF) >= 0xE0 && (c & 0xFF) < 0x30;
  };
  const struct {
    const char* grouping;
    bool records;  // read through the chart-part record tree
    bool shown;
  } kCases[] = {{"stacked", false, true}, {"percentStacked", false, true}, {"stacked", true, true},
                {"clustered", false, false}};
  for (const auto& c : kCases) {
    const std::string xml = space(plotArea(
        barChart("col", c.grouping, series(0, {"10", "30", "20"}, "", kRed) + series(1, {"15", "10", "5"}, "", kBlue),
                 lines) +
        axes()));
    if (c.records) {
      frame_ = xlsChartDrawing::createFromRecords(xml.data(), xml.size(), nullptr);
      ASSERT_NE(frame_, nullptr);
      KrPainter& p = target(400, 300);
      ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
    } else {
      ASSERT_NE(paint(xml, 400, 300, c.grouping), nullptr);
    }
    for (int32_t r = 0; r < 2; ++r) {
      for (int32_t i = 0; i + 1 < 3; ++i) {
        const xlsRect& a = bars(r)->getBarRect(i);
        const xlsRect& b = bars(r)->getBarRect(i + 1);
        // Halfway across the gap, halfway between the two bars' tops.
        const int32_t x = (a.x + a.width + b.x) / 2, y = (a.y + b.y) / 2;
        bool green = false;
        for (int32_t dy = -3; dy <= 3 && !green; ++dy) green = isGreen(pixel(x, y + dy));
        EXPECT_EQ(green, c.shown) << c.grouping << (c.records ? " (records)" : "") << " series " << r << " gap " << i;
      }
    }
  }
}

// The chart space's italic slants the chart's texts (its axis labels here),
// its underline and strike draw their lines with them.
TEST_F(ChartPaintTest, TheChartSpacesItalicSlantsItsTexts) {
  auto shot = [&](const char* attrs) {
    const std::string txPr = std::string("<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1400\"") + attrs +
                             "/></a:pPr></a:p></c:txPr>";
    EXPECT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"10", "30"}, "", kRed)) + axes()), txPr),
                    400, 300, nullptr),
              nullptr);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 400; ++x) out.push_back(pixel(x, y));
    return out;
  };
  const std::vector<uint32_t> upright = shot(""), slanted = shot(" i=\"1\"");
  EXPECT_TRUE(upright == shot(" i=\"0\""));
  EXPECT_FALSE(upright == slanted);
  // Underlined and struck texts draw their lines: more dark pixels, and
  // "none" or "noStrike" none.
  auto dark = [](const std::vector<uint32_t>& pixels) {
    int64_t n = 0;
    for (uint32_t p : pixels) n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200 ? 1 : 0;
    return n;
  };
  EXPECT_GT(dark(shot(" u=\"sng\"")), dark(upright));
  EXPECT_GT(dark(shot(" strike=\"sngStrike\"")), dark(upright));
  EXPECT_TRUE(upright == shot(" u=\"none\" strike=\"noStrike\""));
}

TEST_F(ChartPaintTest, BarShadowsStandOutByHalfTheirDistance) {
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"10", "30"}, "", kRed)) + axes())), 400,
                  300, nullptr),
            nullptr);
  xlsChartSeries* s = frame_->model()->getPlot()->getSeries(0);
  s->area.setShadow(true);
  s->area.shadow->distance = 8;
  s->area.shadow->color = frame_->model()->colorIndexOf(0x0000FF);
  KrPainter& p = target(400, 300);
  ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
  ChartGraphics g(nullptr, frame_->model()->getPalette(), 96, 10000);
  const int32_t half = g.px(8 * 15, 1) / 2;
  ASSERT_GT(half, 1);
  for (int32_t i = 0; i < 2; ++i) {
    const xlsRect& r = bars(0)->getBarRect(i);
    // The last shadow pixel right of the bar, along its middle row.
    int32_t last = -1;
    for (int32_t x = r.x + r.width; x < r.x + r.width + 3 * half; ++x)
      if (isBlue(pixel(x, r.y + r.height / 2))) last = x;
    EXPECT_EQ(last, r.x + r.width - 1 + half) << i;
  }
}

TEST_F(ChartPaintTest, ReversedValueAxisBarsHangFromTheTop) {
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"10", "40"}, "", kRed)) +
                                 axes(kFixed + "<c:orientation val=\"maxMin\"/>", kTen))),
                  400, 300, "reversed-value"),
            nullptr);
  ChartAxisObj& val = valueAxis();
  for (int32_t i = 0; i < 2; ++i) {
    const xlsRect& r = bars(0)->getBarRect(i);
    EXPECT_EQ(r.y, val.line().y1) << i;  // from the top
    const PixelRun run = column(r.x + r.width / 2, isRed);
    EXPECT_NEAR(run.first, val.line().y1, 1);
    EXPECT_NEAR(run.last, val.valueCoord(i == 0 ? 10 : 40) - 1, 1);
  }
  EXPECT_GT(bars(0)->getBarRect(1).height, bars(0)->getBarRect(0).height);
}

TEST_F(ChartPaintTest, BarChartsRunFromTheValueAxisAndReversedCategoriesMirror) {
  ASSERT_NE(paint(space(plotArea(barChart("bar", "clustered", series(0, {"10", "40"}, "", kRed)) + axes(kFixed, kTen))),
                  400, 300, "bars"),
            nullptr);
  ChartAxisObj& val = valueAxis();
  ASSERT_FALSE(val.vertical);
  const xlsRect& first = bars(0)->getBarRect(0);
  const xlsRect& second = bars(0)->getBarRect(1);
  EXPECT_EQ(first.x, val.valueCoord(0));
  EXPECT_EQ(first.x + first.width, val.valueCoord(10));
  EXPECT_GT(first.y, second.y);  // the first category at the bottom
  const PixelRun run = row(second.y + second.height / 2, isRed);
  EXPECT_NEAR(run.last, val.valueCoord(40) - 1, 1);

  // Columns on a reversed category axis: the first category on the right.
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"10", "40"}, "", kRed)) +
                                 axes(kFixed, kTen, "<c:orientation val=\"maxMin\"/>"))),
                  400, 300, "reversed-categories"),
            nullptr);
  EXPECT_GT(bars(0)->getBarRect(0).x, bars(0)->getBarRect(1).x);
  const PixelRun tall = row(bars(0)->getBarRect(1).y + 2, isRed);
  EXPECT_NEAR(tall.first, bars(0)->getBarRect(1).x, 1);
}

// An automatic horizontal value axis takes as many divisions as its labels
// leave room for: one-digit labels step by 1 up to 9 for data up to 8.2 (a
// fixed allowance of 4.7 characters a label stepped 0 to 10 by 2), long
// labels fewer.
TEST_F(ChartPaintTest, HorizontalValueAxesDivideByTheirLabelsWidth) {
  // Labels of 18 points, as a slide's chart writes them.
  const std::string large =
      "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1800\"/></a:pPr></a:p></c:txPr>";
  struct Case {
    const char* top;
    int32_t width;
    double max, unit;
  } cases[] = {{"8.2", 500, 9, 1}, {"8.2", 120, 10, 10}, {"8200000", 500, 10000000, 5000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.top) + " " + std::to_string(c.width));
    ASSERT_NE(paint(space(plotArea(barChart("bar", "clustered", series(0, {c.top, "1.2"}, "", kRed)) + axes()), large),
                    c.width, 300, "bar-divisions"),
              nullptr);
    ChartAxisObj& val = valueAxis();
    ASSERT_FALSE(val.vertical);
    const xlsChartValueScale* scale = val.getModel()->valueScale();
    ASSERT_NE(scale, nullptr);
    EXPECT_DOUBLE_EQ(scale->scaleMin, 0);
    EXPECT_DOUBLE_EQ(scale->scaleMax, c.max);
    EXPECT_DOUBLE_EQ(scale->majorUnit, c.unit);
  }
  // The first guess the margins are measured with: up a column chart's
  // value axis, a plot of L pixels whose labels of either axis are a line h
  // high takes trunc(L / 1.1h) divisions, at most 10, as the automatic
  // scale of that many gives them.
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"60", "1.2"}, "", kRed)) + axes())), 400, 300,
                  nullptr),
            nullptr);
  ChartAxisObj& val = valueAxis();
  ASSERT_TRUE(val.vertical);
  ChartGraphics g(nullptr, frame_->model()->getPalette(), 96, 10000);
  g.selectFont(200, false, 8);
  const int32_t h = g.lineHeight();
  for (const int32_t length : {100, 160, 300, 1000}) {
    xlsChartValueScale* scale = val.getModel()->valueScale();
    ChartAxesPlot::chooseValueDivisions(&g, val, length, h);
    xlsChartValueScale expected(nullptr);
    expected.dataMin = scale->dataMin, expected.dataMax = scale->dataMax;
    expected.autoScaleLinear(std::max(1, std::min(10, static_cast<int32_t>(length / (1.1f * h)))), false);
    EXPECT_EQ(scale->majorCount, expected.majorCount) << length;
    EXPECT_DOUBLE_EQ(scale->scaleMax, expected.scaleMax) << length;
  }
}

// A series filled with a DrawingML gradient runs from one end stop to the
// other (it was drawn flat in its first stop's colour): up for 270 degrees,
// down for 90, left to right for 0.
TEST_F(ChartPaintTest, GradientFilledColumnsRunBetweenTheirEndStops) {
  const auto gradient = [](int32_t degrees) {
    return "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs>"
           "<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"50000\"><a:srgbClr val=\"00FF00\"/></a:gs>"
           "</a:gsLst><a:lin ang=\"" + std::to_string(degrees * 60000) + "\" scaled=\"0\"/></a:gradFill></c:spPr>";
  };
  struct Case {
    int32_t degrees;
    bool topRed, bottomRed;
  } cases[] = {{270, false, true}, {90, true, false}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"10"}, "", gradient(c.degrees))) +
                                   axes(kFixed, kTen))),
                    300, 300, "gradient"),
              nullptr);
    const xlsRect& bar = bars(0)->getBarRect(0);
    const int32_t x = bar.x + bar.width / 2;
    uint32_t top = pixel(x, bar.y + 1), bottom = pixel(x, bar.y + bar.height - 2);
    // Across: its left and right ends.
    if (c.degrees == 0) top = pixel(bar.x + 1, bar.y + bar.height / 2), bottom = pixel(bar.x + bar.width - 2, bar.y + bar.height / 2);
    const auto red = [](uint32_t px) { return (px >> 16) > 0xC0 && (px & 0xFF) < 0x40; };
    const auto blue = [](uint32_t px) { return (px & 0xFF) > 0xC0 && (px >> 16) < 0x40; };
    EXPECT_TRUE(c.topRed ? red(top) : blue(top)) << std::hex << top;
    EXPECT_TRUE(c.bottomRed ? red(bottom) : blue(bottom)) << std::hex << bottom;
  }
}

// The last label of a horizontal value axis is centred on the axis' end:
// the plot leaves room for half of the widest label, so "1,500,000" stays
// inside the chart (it was cut at the chart's right edge).
TEST_F(ChartPaintTest, HorizontalValueLabelsStayInsideTheChart) {
  const std::string format = "<c:numFmt formatCode=\"#,##0\" sourceLinked=\"0\"/>";
  ASSERT_NE(paint(space(plotArea(barChart("bar", "clustered", series(0, {"1234567", "1400000"}, "", kRed)) +
                                 axes("", format))),
                  320, 200, "wide-labels"),
            nullptr);
  ChartAxisObj& val = valueAxis();
  ASSERT_FALSE(val.vertical);
  int32_t w = 0, h = 0;
  m_dib->size(&w, &h);
  const auto dark = [](uint32_t c) { return (c >> 16) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80; };
  for (int32_t x = w - 2; x < w; ++x) {
    for (int32_t y = 0; y < h; ++y) EXPECT_FALSE(dark(pixel(x, y))) << x << "," << y;
  }
}

TEST_F(ChartPaintTest, SecondaryAxisGroupsScaleTheirOwnSeries) {
  const std::string secondary =
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + series(1, {"100", "200"}, "", kBlue) +
      "<c:gapWidth val=\"300\"/><c:axId val=\"33\"/><c:axId val=\"44\"/></c:barChart>";
  const std::string axes2 =
      "<c:catAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"44\"/>"
      "</c:catAx><c:valAx><c:axId val=\"44\"/><c:scaling><c:max val=\"200\"/><c:min val=\"0\"/></c:scaling>"
      "<c:axPos val=\"r\"/><c:crossAx val=\"33\"/><c:crosses val=\"max\"/></c:valAx>";
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "", kRed)) + secondary +
                                 axes(kFixed.substr(0, 0) + "<c:max val=\"2\"/><c:min val=\"0\"/>", "") + axes2)),
                  400, 300, "secondary"),
            nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ASSERT_EQ(plot->getPlotAreaCount(), 2);
  ASSERT_EQ(bars(0)->getBarCount(), 2);
  ASSERT_EQ(bars(1)->getBarCount(), 2);
  const ChartAxisObj& v1 = plot->getPlotArea(0)->valueAxis;
  const ChartAxisObj& v2 = plot->getPlotArea(1)->valueAxis;
  // Both second points reach the top of their own axis.
  EXPECT_EQ(bars(0)->getBarRect(1).y, v1.valueCoord(2));
  EXPECT_EQ(bars(1)->getBarRect(1).y, v2.valueCoord(200));
  EXPECT_EQ(v1.valueCoord(2), v2.valueCoord(200));
  EXPECT_EQ(bars(1)->getBarRect(0).y, v2.valueCoord(100));
  // The secondary value axis stands at the right end of the plot.
  EXPECT_EQ(v2.line().x1, plot->innerRect().x + plot->innerRect().width);
  // Each group clusters alone: both bars are centred over the category.
  const xlsRect& a = bars(0)->getBarRect(0);
  const xlsRect& b = bars(1)->getBarRect(0);
  EXPECT_NEAR(a.x + a.width / 2, b.x + b.width / 2, 2);
}

TEST_F(ChartPaintTest, ColumnsStayBetweenTheTicksWhateverTheFileSays) {
  std::string valueAxes = axes();
  valueAxes.replace(valueAxes.find("between\"/>"), 10, "midCat\"/>");
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"1", "2", "3"}, "", kRed)) + valueAxes)), 300,
                  200, "midcat"),
            nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const ChartAxisObj& cat = plot->getPlotArea(0)->categoryAxis;
  EXPECT_TRUE(cat.between);
  for (int32_t i = 0; i < 3; ++i) {
    const xlsRect& r = bars(0)->getBarRect(i);
    EXPECT_GE(r.x, cat.tickCoord(i)) << i;
    EXPECT_LE(r.x + r.width, cat.tickCoord(i + 1) + 1) << i;
  }
}

TEST_F(ChartPaintTest, ClustersSplitTheCategory) {
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered",
                                          series(0, {"10"}, "", kRed) + series(1, {"20"}, "", kBlue) +
                                              series(2, {"30"}),
                                          "<c:gapWidth val=\"150\"/>") +
                                 axes())),
                  460, 300, "cluster"),
            nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const ChartAxisObj& cat = plot->getPlotArea(0)->categoryAxis;
  const int32_t w = cat.categoryWidth(0);
  const xlsRect& a = bars(0)->getBarRect(0);
  const xlsRect& b = bars(1)->getBarRect(0);
  const xlsRect& c = bars(2)->getBarRect(0);
  EXPECT_NEAR(a.width, w / 4.5, 1.0);  // three bars and a gap of 1.5 bars
  EXPECT_NEAR(b.x, a.x + a.width, 1);
  EXPECT_NEAR(c.x, b.x + b.width, 1);
  // The cluster is centred in its category.
  const int32_t left = a.x - cat.tickCoord(0), right = cat.tickCoord(1) - (c.x + c.width);
  EXPECT_NEAR(left, right, 2);
}

TEST_F(ChartPaintTest, HiddenRowsLeaveChartsThatPlotVisibleCellsOnly) {
  XlsxFixture workbook;
  workbook.sheets = {
      "<sheetData><row r=\"1\"><c r=\"B1\"><v>10</v></c></row><row r=\"2\"><c r=\"B2\"><v>20</v></c></row>"
      "<row r=\"3\" hidden=\"1\"><c r=\"B3\"><v>30</v></c></row><row r=\"4\"><c r=\"B4\"><v>40</v></c></row>"
      "</sheetData>"};
  OpenBook book;
  ASSERT_TRUE(book.readFirstSheet(workbook.build()));
  const std::string ser =
      "<c:ser><c:idx val=\"0\"/><c:val><c:numRef><c:f>One!$B$1:$B$4</c:f></c:numRef></c:val></c:ser>";
  for (const char* visibleOnly : {"1", "0"}) {
    const std::string xml = space(plotArea(barChart("col", "clustered", ser) + axes(kFixed, kTen)) +
                                  "<c:plotVisOnly val=\"" + visibleOnly + "\"/>");
    frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
    ASSERT_NE(frame_, nullptr);
    EXPECT_EQ(frame_->resolveSources(book.book.get()), 1);
    const xlsChartSeries* s = frame_->model()->getPlot()->getSeries(0);
    ASSERT_EQ(s->getPointCount(), 4);
    KrPainter& p = target(400, 300);
    ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
    const bool only = visibleOnly[0] == '1';
    const int32_t slots = frame_->model()->getPlot()->getCategoryAxis()->categoryScale()->categoryCount;
    EXPECT_EQ(slots, only ? 3 : 4) << visibleOnly;
    EXPECT_EQ(bars(0)->getBarRect(2).height > 0, !only) << visibleOnly;
    // The last point takes the third slot when the third row is left out.
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const ChartAxisObj& cat = plot->getPlotArea(0)->categoryAxis;
    const xlsRect& last = bars(0)->getBarRect(3);
    EXPECT_GE(last.x, cat.tickCoord(only ? 2 : 3)) << visibleOnly;
    EXPECT_LT(last.x + last.width, cat.tickCoord(only ? 3 : 4) + 1) << visibleOnly;
    EXPECT_EQ(last.y, valueAxis().valueCoord(40));
  }
}

// A scatter series whose X values are dates read from their cells: the
// points stand at the dates' serials (not at 1, 2, 3 as the shown "m/d"
// texts made them), and an X axis that follows its source writes its labels
// in the cells' m/d format (they showed serials); the value axis takes its
// cells' format the same way.
TEST_F(ChartPaintTest, ScatterXValuesAreTheirCellsNumbersInTheirFormat) {
  XlsxFixture workbook;
  workbook.styles =
      "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"m/d\"/><numFmt numFmtId=\"165\" "
      "formatCode=\"0.0\"/></numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
      "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs count=\"3\"><xf/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"165\" applyNumberFormat=\"1\"/></cellXfs>";
  workbook.sheets = {
      "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45658</v></c><c r=\"B1\" s=\"2\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45660</v></c><c r=\"B2\" s=\"2\"><v>3</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45665</v></c><c r=\"B3\" s=\"2\"><v>2</v></c></row></sheetData>"};
  OpenBook book;
  ASSERT_TRUE(book.readFirstSheet(workbook.build()));
  const std::string linked = "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
  const std::string xml = space(plotArea(
      "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
      "<c:xVal><c:numRef><c:f>One!$A$1:$A$3</c:f></c:numRef></c:xVal>"
      "<c:yVal><c:numRef><c:f>One!$B$1:$B$3</c:f></c:numRef></c:yVal></c:ser>"
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:scatterChart>"
      "<c:valAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>" + linked +
      "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:valAx>"
      "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/>" + linked +
      "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"11\"/></c:valAx>"));
  frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
  ASSERT_NE(frame_, nullptr);
  EXPECT_EQ(frame_->resolveSources(book.book.get()), 1);
  xlsChart* container = frame_->model()->getPlot();
  const xlsChartSeries* s = container->getSeries(0);
  ASSERT_EQ(s->getPointCount(), 3);
  std::vector<double> xs;
  EXPECT_TRUE(ChartScatterSeries::xValues(s, &xs));
  EXPECT_EQ(xs, (std::vector<double>{45658, 45660, 45665}));
  KrPainter& p = target(400, 300);
  ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
  const xlsChartAxis* x = container->getCategoryAxis();
  const xlsChartAxis* y = container->getValueAxis(0);
  ASSERT_NE(x->valueScale(), nullptr);
  EXPECT_EQ(ChartAxesPlot::labelCode(x, container), "m/d");
  EXPECT_EQ(ChartAxesPlot::formatValue(*x->valueScale(), ChartAxesPlot::labelCode(x, container), false, 45658), "1/1");
  EXPECT_EQ(ChartAxesPlot::labelCode(y, container), "0.0");
  // The markers stand at their dates along the X axis.
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const ChartAxisObj& xAxis = plot->getPlotArea(0)->categoryAxis;
  EXPECT_LT(xAxis.valueCoord(45658), xAxis.valueCoord(45660));
  // The refresh a painted sheet chart takes from its cells (a binary
  // workbook's chart: its axes follow their data) gives the same.
  frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
  ASSERT_NE(frame_, nullptr);
  EXPECT_EQ(ChartRefreshSeries(frame_->model(), book.book.get()), 1);
  container = frame_->model()->getPlot();
  EXPECT_TRUE(ChartScatterSeries::xValues(container->getSeries(0), &xs));
  EXPECT_EQ(xs, (std::vector<double>{45658, 45660, 45665}));
  EXPECT_EQ(ChartAxesPlot::labelCode(container->getCategoryAxis(), container), "m/d");
  EXPECT_EQ(ChartAxesPlot::labelCode(container->getValueAxis(0), container), "0.0");
}

// A turned value-axis title stands beyond its axis' labels wherever they
// are: beside the axis line, or at the plot's edge ("low") while the axis
// crosses inside the plot (the title was set off the axis line and lay over
// the labels).
TEST_F(ChartPaintTest, TurnedAxisTitlesStandBeyondTheirLabels) {
  for (const char* position : {"nextTo", "low"}) {
    const std::string xml = space(plotArea(
        "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
        "<c:xVal><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>-1</c:v></c:pt><c:pt idx=\"1\"><c:v>10</c:v></c:pt>"
        "</c:numLit></c:xVal><c:yVal><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1000</c:v></c:pt>"
        "<c:pt idx=\"1\"><c:v>3000</c:v></c:pt></c:numLit></c:yVal></c:ser>"
        "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:scatterChart>"
        "<c:valAx><c:axId val=\"11\"/><c:scaling><c:max val=\"10\"/><c:min val=\"-1\"/></c:scaling><c:delete val=\"0\"/>"
        "<c:axPos val=\"b\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:valAx>"
        "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
        "<c:title><c:tx><c:rich><a:bodyPr rot=\"-5400000\"/><a:p><a:r><a:t>Metres</a:t></a:r></a:p></c:rich></c:tx>"
        "</c:title><c:tickLblPos val=\"" + std::string(position) + "\"/><c:crossAx val=\"11\"/></c:valAx>"));
    frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
    ASSERT_NE(frame_, nullptr);
    KrPainter& p = target(400, 300);
    ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const ChartPlotArea* area = plot->getPlotArea(0);
    const ChartAxisObj& y = area->valueAxis;
    const ChartAxisTitleDrawable* title = area->axisTitle(true);
    ASSERT_NE(title, nullptr) << position;
    ASSERT_GT(title->width, 0) << position;
    // The labels end a tick and a gap off their base and reach back by
    // their widest ("3000").
    const int32_t base = position[0] == 'l' ? area->x : y.line().x1;
    ASSERT_GT(y.line().x1, area->x + 10) << "the Y axis crosses at X = 0, inside the plot";
    EXPECT_LE(title->x + title->width, base - y.labelExtent - 5) << position;
    EXPECT_GE(title->x, 0) << position;
  }
}

TEST_F(ChartPaintTest, OddRectanglesAndZoomsLayOutWithoutFaults) {
  const std::string xml = space("<c:title><c:tx><c:rich><a:p><a:r><a:t>T</a:t></a:r></a:p></c:rich></c:tx></c:title>" +
                                plotArea(barChart("col", "stacked", series(0, {"1", "-2", "3"}) + series(1, {"4", "5", ""})) +
                                         axes("", "<c:title><c:tx><c:rich><a:p><a:r><a:t>V</a:t></a:r></a:p></c:rich>"
                                                  "</c:tx></c:title>")));
  frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
  ASSERT_NE(frame_, nullptr);
  const struct {
    KrRect rect;
    int32_t zoom;
  } cases[] = {{KrRect(0, 0, 3, 3), 10000},          {KrRect(0, 0, 200000, 150000), 10000},
               {KrRect(-50, -50, 30, 20), 10000},    {KrRect(0, 0, 300, 200), 1},
               {KrRect(0, 0, 300, 200), 1000000},    {KrRect(0, 0, 1, 100000), 10000}};
  for (const auto& c : cases) {
    // Layout alone (no painter), then into a small target that clips.
    frame_->model()->markDirty();
    EXPECT_TRUE(frame_->paint(nullptr, c.rect, 96, c.zoom));
    KrPainter& p = target(120, 90);
    frame_->model()->markDirty();
    frame_->paint(&p, c.rect, 96, c.zoom);
  }
}

TEST_F(ChartPaintTest, EveryChartTypeGetsAPlotFromTheFactory) {
  const struct {
    const char* element;
    int16_t type;
  } cases[] = {{"barChart", 4},      {"bar3DChart", 4},    {"lineChart", 1},      {"line3DChart", 1},
               {"areaChart", 2},     {"pieChart", 6},      {"pie3DChart", 6},     {"ofPieChart", 6},
               {"doughnutChart", 7}, {"scatterChart", 8},  {"bubbleChart", 9},    {"radarChart", 10},
               {"surfaceChart", 12}, {"stockChart", 1}};
  for (const auto& c : cases) {
    const std::string group = std::string("<c:") + c.element + ">" + series(0, {"3", "-1", "4"}) + series(1, {"2", "5", ""}) +
                              "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:" + c.element + ">";
    const std::string xml = space(plotArea(group + axes()));
    frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
    ASSERT_NE(frame_, nullptr) << c.element;
    EXPECT_EQ(frame_->model()->getChartType(), c.type) << c.element;
    KrPainter& p = target(240, 160);
    EXPECT_TRUE(frame_->paint(&p, KrRect(0, 0, 240, 160))) << c.element;
    ASSERT_NE(frame_->drawable()->getPlot(), nullptr) << c.element;
    EXPECT_EQ(frame_->drawable()->getPlot()->getChartType(), c.type) << c.element;
    EXPECT_EQ(frame_->drawable()->getPlot()->getRendererCount(), 2) << c.element;
    EXPECT_GE(frame_->drawable()->hitTest(120, 80, nullptr, nullptr), kChartKindChart) << c.element;
  }
  // Columns with a line group: the columns are drawn as bars, the line
  // series by the line renderer.
  const std::string combo = space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "", kRed)) +
                                           "<c:lineChart>" + series(1, {"2", "1"}) +
                                           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + axes()));
  ASSERT_NE(paint(combo, 240, 160, "combination"), nullptr);
  EXPECT_EQ(frame_->model()->getChartType(), xlsChartModel::kCombination);
  EXPECT_EQ(frame_->drawable()->getPlot()->getRendererAt(0)->getChartType(), 0);
  EXPECT_EQ(frame_->drawable()->getPlot()->getRendererAt(1)->getChartType(), xlsChartModel::kLine);
  EXPECT_GT(bars(0)->getBarRect(1).height, bars(0)->getBarRect(0).height);
}

// A change of chart type brings the plot of the new type at the next
// layout; a type without a plot (11, or a code naming no type) keeps the
// plot the chart had.
TEST_F(ChartPaintTest, AChangedChartTypeReplacesThePlotUnlessItHasNone) {
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"3", "5"})) + axes())), 240, 160, "columns"),
            nullptr);
  ASSERT_EQ(frame_->drawable()->getPlot()->getChartType(), xlsChartModel::kColumn);
  const struct {
    int16_t type;
    int16_t plotType;
    bool kept;
  } steps[] = {{xlsChartModel::kBar, xlsChartModel::kBar, false},
               {xlsChartModel::kNoPlot, xlsChartModel::kBar, true},
               {99, xlsChartModel::kBar, true},
               {xlsChartModel::kLine, xlsChartModel::kLine, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.type);
    const ChartPlotBase* before = frame_->drawable()->getPlot();
    frame_->model()->setChartType(step.type);
    frame_->model()->markDirty();
    KrPainter& p = target(240, 160);
    frame_->paint(&p, KrRect(0, 0, 240, 160));
    ASSERT_NE(frame_->drawable()->getPlot(), nullptr);
    EXPECT_EQ(frame_->drawable()->getPlot()->getChartType(), step.plotType);
    EXPECT_EQ(frame_->drawable()->getPlot() == before, step.kept);
  }
}

// A series that inverts its negative values fills them white while it is
// drawn as columns or bars; the same series drawn as a line, an area or a
// pie keeps its colour.
TEST_F(ChartPaintTest, OnlyColumnsAndBarsInvertTheirNegativeValues) {
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered",
                                          series(0, {"3", "-2"}, "", "<c:invertIfNegative val=\"1\"/>")) +
                                 axes())),
                  240, 160, nullptr),
            nullptr);
  xlsChartSeries* s = frame_->model()->getPlot()->getSeries(0);
  ASSERT_TRUE(s->invertIfNegative);
  const xlsChartDrawable* chart = frame_->drawable();
  const int32_t white = frame_->model()->colorIndexOf(0xFFFFFF);
  const struct {
    int16_t type;
    bool inverted;
  } cases[] = {{xlsChartModel::kColumn, true}, {xlsChartModel::kBar, true}, {xlsChartModel::kLine, false},
               {xlsChartModel::kArea, false},  {xlsChartModel::kPie, false}, {xlsChartModel::kBubble, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    s->storeChartType(c.type);
    int32_t positive = -1, negative = -1;
    ASSERT_TRUE(chart->fillColour(s, 0, &positive));
    ASSERT_TRUE(chart->fillColour(s, 1, &negative));
    EXPECT_NE(positive, white);
    EXPECT_EQ(negative == white, c.inverted);
  }
}

TEST_F(ChartPaintTest, ChartsWithoutSeriesDrawOnlyTheirBox) {
  const std::string xml = space(plotArea(barChart("col", "clustered", "") + axes()));
  frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
  ASSERT_NE(frame_, nullptr);
  KrPainter& p = target(200, 150);
  EXPECT_FALSE(frame_->paint(&p, KrRect(0, 0, 200, 150)));
  EXPECT_EQ(frame_->drawable()->getPlot(), nullptr);
  // An empty rectangle paints nothing.
  EXPECT_FALSE(frame_->paint(&p, KrRect(10, 10, 10, 40)));
}

TEST_F(ChartPaintTest, CorpusChartsPaintThroughTheSheetHooks) {
  xlsChartDrawing::installSheetHooks();
  const struct {
    const char* file;
    const char* part;
    const char* dump;
    int32_t ink;  // at least this many pixels painted
  } cases[] = {
      // Values from the workbook's cells (the parts cache none).
      {"123233_charts.xlsx", "xl/charts/chart1.xml", "corpus-123233-1", 20000},
      {"123233_charts.xlsx", "xl/charts/chart3.xml", "corpus-123233-3", 20000},
      {"chart_sheet.xlsx", "xl/charts/chart1.xml", "corpus-chart-sheet", 20000},
      // Line and pie charts: axes, or the box alone, until their renderers come.
      {"WithChart.xlsx", "xl/charts/chart1.xml", "corpus-with-chart", 400},
      {"123233_charts.xlsx", "xl/charts/chart2.xml", "corpus-pie", 1},
  };
  for (const auto& c : cases) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/xlsx/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    OpenBook book;
    ASSERT_TRUE(book.open(bytes));
    ASSERT_EQ(book.book->ReadWorkbook(), 1);
    for (int32_t i = 0; i < book.book->getCount(); ++i) book.book->ReadXlsxPage(i);
    void* frame = SheetCreateChartDrawing(&book.book->package(), c.part, book.book.get(), nullptr);
    ASSERT_NE(frame, nullptr) << c.file << " " << c.part;
    KrPainter& p = target(480, 320);
    const KrRect rect(0, 0, 480, 320);
    EXPECT_TRUE(SheetPaintChartDrawing(frame, &p, &rect, 96, 10000)) << c.file << " " << c.part;
    EXPECT_GE(inked(), c.ink) << c.file << " " << c.part;
    dump(c.dump);
    SheetReleaseChartDrawing(frame);
  }
  EXPECT_EQ(SheetCreateChartDrawing(nullptr, "xl/charts/chart1.xml", nullptr, nullptr), nullptr);
  SheetSetChartHooks(nullptr);
}

}  // namespace

#include "sheet/chart/draw/ChartMarker.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/base/xlsPalette.h"

namespace {

TEST_F(ChartPaintTest, MarkersStayInTheirBox) {
  xlsPalette palette(true);
  const struct {
    int16_t shape;
    bool inked;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true},
               {7, true},  {8, true}, {9, true}, {10, true}, {42, true}};
  for (const auto& c : cases) {
    KrPainter& p = target(40, 40);
    ChartGraphics g(&p, &palette, 96, 10000);
    xlsChartMarker marker;
    marker.markerType = c.shape;
    marker.automatic = 0;
    marker.size = 200;  // 13 pixels: a diameter of 14
    marker.fillColor = 10;
    marker.lineColor = 8;
    ASSERT_EQ(ChartMarkerPainter::diameter(&g, marker, false), 14);
    ChartMarkerPainter::drawMarker(&g, marker, 20, 20, false);
    int32_t left = 40, top = 40, right = -1, bottom = -1;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x)
        if (pixel(x, y) != 0xF8FCF8) {
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_EQ(right >= 0, c.inked) << "shape " << c.shape;
    if (right < 0) continue;
    EXPECT_GE(left, 20 - 7 - 1) << "shape " << c.shape;
    EXPECT_LE(right, 20 + 7) << "shape " << c.shape;
    EXPECT_GE(top, 20 - 7 - 1) << "shape " << c.shape;
    EXPECT_LE(bottom, 20 + 7) << "shape " << c.shape;
    if (c.shape == 7) EXPECT_LE(bottom - top, 3) << "a dash is thin";
    if (c.shape == 1) EXPECT_EQ(pixel(20, 20), 0xF80000u) << "filled in palette slot 10 (red)";
  }
}

}  // namespace

namespace {

// Dot and dash markers are bars a fifth of the diameter thick, filled in
// the marker's fill and outlined in its line as a square is: a thick dash
// shows its border around its fill.
TEST_F(ChartPaintTest, DashMarkersAreFilledAndOutlined) {
  xlsPalette palette(true);
  KrPainter& p = target(60, 60);
  ChartGraphics g(&p, &palette, 96, 10000);
  xlsChartMarker marker;
  marker.markerType = 7;
  marker.automatic = 0;
  marker.size = 500;  // 33 pixels: a diameter of 34, a bar 6 thick
  marker.fillColor = 10;  // red
  marker.lineColor = 12;  // blue
  ASSERT_EQ(ChartMarkerPainter::diameter(&g, marker, false), 34);
  ChartMarkerPainter::drawMarker(&g, marker, 30, 30, false);
  const int32_t top = 30 - 6 / 2;
  const auto blueIn = [&](int32_t y0, int32_t y1) {
    for (int32_t yy = y0; yy <= y1; ++yy)
      if (pixel(30, yy) == 0x0000F8u) return true;
    return false;
  };
  EXPECT_EQ(pixel(30, top + 2), 0xF80000u) << std::hex << pixel(30, top + 2);  // inside: the fill
  EXPECT_TRUE(blueIn(top - 1, top));                                          // the border's top
  EXPECT_TRUE(blueIn(top + 4, top + 5));                                      // and its bottom
}

TEST_F(ChartPaintTest, TurnedTextsAreCentredOnTheirPoint) {
  xlsPalette palette(true);
  const struct {
    int32_t rotation;
    bool tall;
  } cases[] = {{0, false}, {90, true}, {180, true}, {255, true}, {45, false}};
  for (const auto& c : cases) {
    KrPainter& p = target(200, 200);
    ChartGraphics g(&p, &palette, 96, 10000);
    g.selectFont(240, false, 8);
    int32_t w = 0, h = 0;
    g.drawTextCentred(100, 100, "Revenue in Euro", c.rotation, &w, &h);
    int32_t left = 200, top = 200, right = -1, bottom = -1;
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 200; ++x)
        if (pixel(x, y) != 0xF8FCF8) {
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << c.rotation;
    if (c.rotation != 45) EXPECT_EQ(bottom - top > right - left, c.tall) << c.rotation;
    EXPECT_NEAR((left + right) / 2, 100, 3) << c.rotation;
    EXPECT_NEAR((top + bottom) / 2, 100, c.rotation == 0 ? 6 : 3) << c.rotation;
  }
}

}  // namespace

namespace {

// A binary workbook's palette grows past the theme slots as its charts add
// colours; those are no theme, and the chart's text stays black.
TEST(ChartThemeColourTest, AWorkbookWithoutAThemeLendsItsChartsNoThemeColours) {
  xlsPalette binary(false);
  for (uint32_t c : {0x4F81BDu, 0xC0504Du, 0x9BBB59u, 0x8064A2u, 0x4BACC6u, 0xF79646u}) binary.append(c);
  xlsChartDrawing plain(&binary);
  uint32_t rgb = 0;
  EXPECT_FALSE(plain.getThemeColour(xlsChartStyle::kDark1, &rgb));
  EXPECT_EQ(binary.getColor(xlsChartStyle::textColor(plain.model(), 2)) & 0xFFFFFF, 0u);
  EXPECT_EQ(xlsChartStyle::themeColour(plain.model(), xlsChartStyle::kAccent1 + 1), 0xC0504Du);

  xlsPalette themed(true);
  while (themed.getCount() < kXlsxThemeBase) themed.append(0);
  for (int32_t i = 0; i < 12; ++i) themed.append(i == xlsChartStyle::kDark1 ? 0x1F1F1Fu : 0x808080u);
  themed.setThemed(true);
  xlsChartDrawing book(&themed);
  ASSERT_TRUE(book.getThemeColour(xlsChartStyle::kDark1, &rgb));
  EXPECT_EQ(rgb, 0x1F1F1Fu);
}

}  // namespace

namespace {

// A 3-D column chart over a category, a value and (for standard grouping)
// a series axis, seen as `view` gives.
std::string columns3D(const std::string& view, const std::string& grouping, const std::string& seriesXml,
                      const std::string& walls) {
  const std::string seriesAxis =
      grouping == "standard"
          ? "<c:serAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
            "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:serAx>"
          : "";
  return space(view + walls +
               plotArea("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"" + grouping +
                        "\"/><c:varyColors val=\"0\"/>" + seriesXml +
                        "<c:gapWidth val=\"150\"/><c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"33\"/></c:bar3DChart>" + axes() +
                        seriesAxis));
}

std::string view3D(int rotX, int rotY, int rightAngles, int perspective) {
  return "<c:view3D><c:rotX val=\"" + std::to_string(rotX) + "\"/><c:rotY val=\"" + std::to_string(rotY) +
         "\"/><c:rAngAx val=\"" + std::to_string(rightAngles) + "\"/><c:perspective val=\"" +
         std::to_string(perspective) + "\"/></c:view3D>";
}

const char* const kRedFloorGreenWalls =
    "<c:floor><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:floor>"
    "<c:backWall><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr></c:backWall>";

bool reddish(uint32_t c) { return (c >> 16) >= 0x80 && ((c >> 8) & 0xFF) < 0x30 && (c & 0xFF) < 0x30; }
bool greenish(uint32_t c) { return (c >> 16) < 0x30 && ((c >> 8) & 0xFF) >= 0x80 && (c & 0xFF) < 0x30; }
bool bluish(uint32_t c) { return (c >> 16) < 0x30 && ((c >> 8) & 0xFF) < 0x30 && (c & 0xFF) >= 0x60; }

// A point a share `t` of the way from a to b.
KrPoint toward(const KrPoint& a, const KrPoint& b, double t) {
  return KrPoint(static_cast<int32_t>(a.x + (b.x - a.x) * t), static_cast<int32_t>(a.y + (b.y - a.y) * t));
}

}  // namespace

// A box in perspective is as high as the plot when 3-D scaling leaves its
// height at 100 %, and as high as its share of the plot's width otherwise;
// seen from the side, from behind or at right angles past 180 degrees, its
// axes stand on the far edges.
TEST_F(ChartPaintTest, PerspectiveBoxesTakeThePlotsHeightAtTheirOwnHundredPercent) {
  const struct {
    const char* hPercent;
    bool scaled;
    double heightShare;  // of the width; 0: the plot's height
  } kCases[] = {{"", true, 0}, {"<c:hPercent val=\"100\"/>", true, 0}, {"<c:hPercent val=\"50\"/>", true, 0.5},
                {"", false, 1.0}};
  for (const auto& c : kCases) {
    std::string view = view3D(15, 20, 0, 30);
    view.insert(view.find("</c:view3D>"), c.hPercent);
    const std::string xml =
        columns3D(view, "clustered", series(0, {"10", "20", "30", "40"}, "", kBlue), kRedFloorGreenWalls);
    frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
    ASSERT_NE(frame_, nullptr);
    frame_->model()->getPlot()->scaled3D = c.scaled ? 1 : 0;
    KrPainter& p = target(500, 250);
    ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 500, 250)));
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const Chart3DBox* box = plot->box3D();
    ASSERT_NE(box, nullptr) << c.hPercent;
    const xlsRect& plane = box->plane;
    if (c.heightShare == 0) {
      EXPECT_EQ(box->projection.width, plane.width) << c.hPercent;
      EXPECT_EQ(box->projection.height, plane.height) << c.hPercent;
    } else {
      // The box stands in its share of the width, made smaller to fit the
      // plot's height when it is higher.
      const double expected = c.heightShare * box->projection.width;
      EXPECT_NEAR(box->projection.height, expected, 2) << c.hPercent;
      if (c.heightShare * plane.width > plane.height) EXPECT_LT(box->projection.width, plane.width) << c.hPercent;
    }
  }
}

TEST_F(ChartPaintTest, PerspectiveBoxesShrinkTheirFarEdgesAndDrawTheirFloorAndWalls) {
  // Without right-angle axes the box is seen in perspective: its back face
  // is narrower and lower than its front; a perspective of 0 keeps the two
  // alike. Right-angle axes see the same box obliquely, its back face as
  // large as its front; columns of other shapes stand in the box too.
  const struct {
    int rightAngles, perspective;
    const char* shape;
    bool boxed, shrinks;
  } cases[] = {{0, 30, "box", true, true},
               {0, 80, "box", true, true},
               {0, 0, "box", true, false},
               {1, 30, "box", true, false},
               {0, 30, "cylinder", true, true}};
  for (const auto& c : cases) {
    const std::string name =
        "3d-box-" + std::to_string(c.rightAngles) + "-" + std::to_string(c.perspective) + "-" + c.shape;
    const std::string shape = std::string("<c:shape val=\"") + c.shape + "\"/>";
    ASSERT_NE(paint(columns3D(view3D(15, 20, c.rightAngles, c.perspective), "clustered",
                              series(0, {"10", "20", "30", "40"}, "", kBlue) + shape, kRedFloorGreenWalls),
                    400, 300, name.c_str()),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const Chart3DBox* box = plot->box3D();
    ASSERT_EQ(box != nullptr, c.boxed) << name;
    if (box == nullptr) continue;
    const KrPoint* k = box->projection.screenCorners;
    // The box stays inside the plot's inner rectangle.
    const xlsRect& inner = plot->innerRect();
    for (int32_t i = 0; i < 8; ++i) {
      EXPECT_GE(k[i].x, inner.x - 1) << name << " corner " << i;
      EXPECT_LE(k[i].x, inner.x + inner.width + 1) << name << " corner " << i;
      EXPECT_GE(k[i].y, inner.y - 1) << name << " corner " << i;
      EXPECT_LE(k[i].y, inner.y + inner.height + 1) << name << " corner " << i;
    }
    const int32_t frontWidth = k[1].x - k[0].x, backWidth = k[2].x - k[3].x;
    const int32_t frontHeight = k[0].y - k[4].y, backHeight = k[3].y - k[7].y;
    ASSERT_GT(frontWidth, 0) << name;
    if (c.shrinks) {
      EXPECT_LT(backWidth, frontWidth - 2) << name;
      EXPECT_LT(backHeight, frontHeight - 2) << name;
    } else {
      EXPECT_NEAR(backWidth, frontWidth, 2) << name;
      EXPECT_NEAR(backHeight, frontHeight, 2) << name;
    }
    // Seen from above and the right: the back lies up the screen and the
    // floor's far left corner left of its far right one.
    EXPECT_LT(k[3].y, k[0].y) << name;
    // The floor is red, the back wall green near its upper corners.
    // The floor shows left of the first column and right of the last.
    const KrPoint leftMiddle = toward(k[0], k[3], 0.5), rightMiddle = toward(k[1], k[2], 0.5);
    for (const KrPoint& p : {toward(leftMiddle, rightMiddle, 0.03), toward(rightMiddle, leftMiddle, 0.03)})
      EXPECT_TRUE(reddish(pixel(p.x, p.y))) << name << " floor at " << p.x << "," << p.y << ": " << std::hex
                                            << pixel(p.x, p.y);
    const KrPoint wallMiddle = toward(k[3], k[6], 0.5);
    for (const KrPoint& p : {toward(k[7], wallMiddle, 0.1), toward(k[6], wallMiddle, 0.1)})
      EXPECT_TRUE(greenish(pixel(p.x, p.y))) << name << " back wall at " << p.x << "," << p.y << ": " << std::hex
                                             << pixel(p.x, p.y);
    // The columns stand on the floor, the taller ones higher on the screen:
    // the front face of each, at its value's height.
    ChartBarSeries* s = bars(0);
    int32_t lastTop = 1 << 30;
    for (int32_t i = 0; i < s->getBarCount(); ++i) {
      const xlsRect& r = s->getBarRect(i);
      double z = 0, hd = 0;
      s->depthRow(&z, &hd);
      const KrPoint top = box->screen(box->toBox(r.x + r.width / 2.0, r.y + 1, z - hd));
      const KrPoint foot = box->screen(box->toBox(r.x + r.width / 2.0, r.y + r.height - 1, z - hd));
      EXPECT_TRUE(bluish(pixel(top.x, top.y + 2))) << name << " column " << i;
      EXPECT_TRUE(bluish(pixel(foot.x, foot.y - 2))) << name << " column " << i;
      EXPECT_LT(top.y, lastTop) << name << " column " << i;
      lastTop = top.y;
    }
  }
}

// Which faces of the box carry the walls and the floor: only a box in
// perspective turned past 90 degrees shows its back wall on the near face
// (the oblique view halves the turn and keeps the wall behind), and an
// oblique box seen from below shows no floor.
TEST_F(ChartPaintTest, WallsAndFloorStandOnTheFacesTheViewShows) {
  const struct {
    int rotX, rotY, rightAngles;
    bool backWallBehind;  // green on the far face (k3 k2 k6 k7)
    int floorShown;       // red on the floor (k0 k1 k2 k3); -1: the columns hide it
  } cases[] = {
      {15, 20, 1, true, 1},     // the usual oblique view
      {15, 120, 1, true, -1},   // oblique, turned past 90: the wall stays behind
      {-15, 20, 1, true, 0},    // oblique from below: no floor
      {15, 20, 0, true, 1},     // in perspective
  };
  for (const auto& c : cases) {
    const std::string name = "walls-" + std::to_string(c.rotX) + "-" + std::to_string(c.rotY) + "-" +
                             std::to_string(c.rightAngles);
    ASSERT_NE(paint(columns3D(view3D(c.rotX, c.rotY, c.rightAngles, 30), "clustered",
                              series(0, {"10", "20", "30", "40"}, "", kBlue), kRedFloorGreenWalls),
                    400, 300, nullptr),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const Chart3DBox* box = plot->box3D();
    ASSERT_NE(box, nullptr) << name;
    const KrPoint* k = box->projection.screenCorners;
    const KrPoint wallMiddle = toward(k[3], k[6], 0.5);
    for (const KrPoint& p : {toward(k[7], wallMiddle, 0.1), toward(k[6], wallMiddle, 0.1)})
      EXPECT_EQ(greenish(pixel(p.x, p.y)), c.backWallBehind)
          << name << " back wall at " << p.x << "," << p.y << ": " << std::hex << pixel(p.x, p.y);
    if (c.floorShown < 0) continue;
    const KrPoint leftMiddle = toward(k[0], k[3], 0.5), rightMiddle = toward(k[1], k[2], 0.5);
    for (const KrPoint& p : {toward(leftMiddle, rightMiddle, 0.03), toward(rightMiddle, leftMiddle, 0.03)})
      EXPECT_EQ(reddish(pixel(p.x, p.y)), c.floorShown == 1)
          << name << " floor at " << p.x << "," << p.y << ": " << std::hex << pixel(p.x, p.y);
  }
}

TEST_F(ChartPaintTest, DepthRowsOfSeriesShareTheBoxDepthWithAGapBetweenThem) {
  // Standard grouping: each series a row of its own, the first in front;
  // a row's solid takes 1 / (1 + gap depth) of its share of the depth.
  // Clustered columns share one row in the middle.
  const struct {
    const char* grouping;
    int32_t gapDepth;
  } cases[] = {{"standard", 150}, {"standard", 0}, {"clustered", 150}};
  for (const auto& c : cases) {
    const std::string name = std::string("3d-rows-") + c.grouping + "-" + std::to_string(c.gapDepth);
    const std::string gap = "<c:gapDepth val=\"" + std::to_string(c.gapDepth) + "\"/>";
    const std::string xml = columns3D(view3D(15, 20, 0, 30), c.grouping,
                                      series(0, {"10", "20"}, "", kBlue) + series(1, {"15", "25"}, "", kRed) + gap, "");
    ASSERT_NE(paint(xml, 400, 300, name.c_str()), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const Chart3DBox* box = plot->box3D();
    ASSERT_NE(box, nullptr) << name;
    const double depth = box->projection.depth;
    ASSERT_GT(depth, 0) << name;
    double z0 = 0, hd0 = 0, z1 = 0, hd1 = 0;
    bars(0)->depthRow(&z0, &hd0);
    bars(1)->depthRow(&z1, &hd1);
    if (std::string(c.grouping) == "clustered") {
      EXPECT_DOUBLE_EQ(z0, 0) << name;
      EXPECT_DOUBLE_EQ(z1, 0) << name;
      EXPECT_NEAR(hd0, depth / (2 * (1 + c.gapDepth / 100.0)), 1e-6) << name;
      continue;
    }
    EXPECT_NEAR(z0, -depth / 4, 1e-6) << name;
    EXPECT_NEAR(z1, depth / 4, 1e-6) << name;
    EXPECT_NEAR(hd0, depth / 2 / (2 * (1 + c.gapDepth / 100.0)), 1e-6) << name;
    EXPECT_DOUBLE_EQ(hd0, hd1) << name;
    // The rows touch only without a gap depth.
    if (c.gapDepth == 0) {
      EXPECT_NEAR(z0 + hd0, z1 - hd1, 1e-6) << name;
    } else {
      EXPECT_LT(z0 + hd0, z1 - hd1 - 1) << name;
    }
    // The front row's column is drawn over the row behind: at the foot of
    // the first column's front face the colour is the first series'.
    const xlsRect& r = bars(0)->getBarRect(1);
    const KrPoint foot = box->screen(box->toBox(r.x + r.width / 2.0, r.y + r.height - 2, z0 - hd0));
    EXPECT_TRUE(bluish(pixel(foot.x, foot.y - 1))) << name << std::hex << " " << pixel(foot.x, foot.y - 1);
  }
}

TEST_F(ChartPaintTest, PerspectiveBoxesKeepTheirAxisTitlesBesideTheirLabels) {
  const std::string title =
      "<c:title><c:tx><c:rich><a:bodyPr rot=\"-5400000\"/><a:p><a:r><a:t>Metres</a:t></a:r></a:p></c:rich></c:tx>"
      "</c:title>";
  const std::string xml =
      space(view3D(15, 20, 0, 30) +
            plotArea("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/>" +
                     series(0, {"10", "20", "30"}, "", kBlue) +
                     "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:bar3DChart>" + axes("", title)));
  ASSERT_NE(paint(xml, 400, 300, "3d-box-title"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const Chart3DBox* box = plot->box3D();
  ASSERT_NE(box, nullptr);
  const ChartAxisTitleDrawable* drawn = plot->getPlotArea(0)->axisTitle(true);
  ASSERT_NE(drawn, nullptr);
  ASSERT_GT(drawn->width, 0);
  // Left of the box's front left edge, where its labels stand.
  const KrPoint* k = box->projection.screenCorners;
  EXPECT_LT(drawn->x + drawn->width, std::min(k[0].x, k[4].x) - 10);
  EXPECT_GE(drawn->x, 0);
}

TEST_F(ChartPaintTest, PerspectiveColumnsCarryTheirLabelsOnTheirProjectedFaces) {
  const std::string labels =
      "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
      "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>";
  ASSERT_NE(paint(columns3D(view3D(15, 20, 0, 30), "clustered", series(0, {"10", "20", "30"}, "", kBlue + labels), ""),
                  400, 300, "3d-box-labels"),
            nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const Chart3DBox* box = plot->box3D();
  ASSERT_NE(box, nullptr);
  ChartBarSeries* s = bars(0);
  for (int32_t i = 0; i < s->getBarCount(); ++i) {
    const ChartPointEntry* e = s->getEntry(i);
    ASSERT_TRUE(e != nullptr && e->hasLabel()) << i;
    const ChartDataLabelDrawable* label = e->labelView();
    const xlsRect& r = s->getBarRect(i);
    double z = 0, hd = 0;
    s->depthRow(&z, &hd);
    const KrPoint a = box->screen(box->toBox(r.x, r.y, z - hd));
    const KrPoint b = box->screen(box->toBox(r.x + r.width, r.y + r.height, z - hd));
    const int32_t centre = label->x + label->width / 2;
    EXPECT_GE(centre, std::min(a.x, b.x)) << i;
    EXPECT_LE(centre, std::max(a.x, b.x)) << i;
    EXPECT_LT(label->y + label->height / 2, (a.y + b.y) / 2) << i << ": in the column's upper half or above it";
  }
}

// A 3-D line's labels stand on the faces of its ribbon: a series of one
// point has no face and shows no label; two points show both.
TEST_F(ChartPaintTest, ThreeDLinesOfOnePointShowNoLabel) {
  const std::string labels =
      "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
      "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>";
  const struct {
    std::vector<std::string> values;
    bool labelled;
  } cases[] = {{{"10"}, false}, {{"10", "20"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.size());
    const std::string xml = space(
        view3D(15, 20, 0, 30) +
        plotArea("<c:line3DChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>" +
                 series(0, c.values, "", labels) +
                 "<c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"33\"/></c:line3DChart>" + axes() +
                 "<c:serAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                 "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:serAx>"));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot->box3D(), nullptr);
    ChartSeriesRenderer* r = plot->getRendererAt(0);
    ASSERT_NE(r, nullptr);
    for (int32_t i = 0; i < static_cast<int32_t>(c.values.size()); ++i) {
      const ChartPointEntry* e = r->getEntry(i);
      ASSERT_TRUE(e != nullptr && e->hasLabel()) << i;
      EXPECT_EQ(e->labelView()->width > 0, c.labelled) << i;
    }
  }
}

TEST_F(ChartPaintTest, PerspectiveRibbonsStandInTheirSeriesRows) {
  // 3-D areas and lines of standard grouping: the first series in the front
  // row, the second behind it; each shows its own colour on the front of
  // its row at its values.
  const auto dominant = [](uint32_t c, int32_t shift) {
    const int32_t v = (c >> shift) & 0xFF;
    const int32_t others = static_cast<int32_t>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) - v;
    return v >= 0x40 && v > others;
  };
  const auto lineIn = [](const char* rgb) {
    return std::string("<c:spPr><a:ln w=\"28575\"><a:solidFill><a:srgbClr val=\"") + rgb +
           "\"/></a:solidFill></a:ln></c:spPr>";
  };
  for (const char* element : {"area3DChart", "line3DChart"}) {
    const bool area = element[0] == 'a';
    const std::string blue = area ? kBlue : lineIn("0000FF"), red = area ? kRed : lineIn("FF0000");
    const std::string xml = space(
        view3D(15, 20, 0, 30) +
        plotArea(std::string("<c:") + element + "><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>" +
                 series(0, {"10", "10", "10"}, "", blue) + series(1, {"30", "30", "30"}, "", red) +
                 "<c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"33\"/></c:" + element + ">" + axes() +
                 "<c:serAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                 "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:serAx>"));
    ASSERT_NE(paint(xml, 400, 300, element), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const Chart3DBox* box = plot->box3D();
    ASSERT_NE(box, nullptr) << element;
    ChartAxisObj& val = valueAxis();
    const int32_t middle = plot->innerRect().x + plot->innerRect().width / 2;
    const struct {
      int32_t row;
      double value;
      int32_t shift;  // the colour channel of the series (blue 0, red 16)
    } probes[] = {{0, area ? 5 : 10, 0}, {1, area ? 20 : 30, 16}};
    for (const auto& p : probes) {
      double z = 0, hd = 0;
      box->row(p.row, 2, false, &z, &hd);
      // Areas on their front face, lines at the middle of their ribbon.
      const KrPoint at = box->screen(box->toBox(middle, val.valueCoord(p.value), area ? z - hd * 0.5 : z));
      EXPECT_TRUE(dominant(pixel(at.x, at.y), p.shift))
          << element << " row " << p.row << " at " << at.x << "," << at.y << ": " << std::hex << pixel(at.x, at.y);
    }
  }
}

// A box in perspective draws the tick marks of its axes (red here) where a
// flat plot draws them, and none where they are off.
TEST_F(ChartPaintTest, PerspectiveBoxesDrawTheirAxesTickMarks) {
  const std::string red =
      "<c:spPr><a:ln w=\"9525\"><a:solidFill><a:srgbClr "
      "val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>";
  int32_t reds[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const std::string mark =
        std::string("<c:majorTickMark val=\"") + (k == 0 ? "none" : "out") + "\"/>";
    const std::string xml = space(
        view3D(15, 20, 0, 30) + plotArea("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping "
                                         "val=\"clustered\"/><c:varyColors val=\"0\"/>" +
                                         series(0, {"10", "20", "30"}, "", kBlue) +
                                         "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:bar3DChart>" +
                                         axes("", mark + red, "", mark + red)));
    ASSERT_NE(paint(xml, 400, 300, k == 0 ? "3d-box-no-ticks" : "3d-box-ticks"), nullptr);
    ASSERT_NE(static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->box3D(), nullptr);
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 400; ++x) reds[k] += isRed(pixel(x, y)) ? 1 : 0;
  }
  // Four category ticks and a value tick per label, each a few pixels long.
  EXPECT_GT(reds[1] - reds[0], 8 * 2) << reds[0] << " " << reds[1];
}

// Category labels too long for their room are turned on a box in
// perspective as on a flat plot, and end at their category under the box's
// front edge: they stood level and ran into each other.
TEST_F(ChartPaintTest, PerspectiveBoxesTurnTheirCrowdedCategoryLabels) {
  std::string cats = "<c:cat><c:strLit><c:ptCount val=\"8\"/>";
  std::vector<std::string> values;
  for (int i = 0; i < 8; ++i) {
    cats += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>Categoryname" + std::to_string(i) +
            "</c:v></c:pt>";
    values.push_back(std::to_string(10 + i));
  }
  cats += "</c:strLit></c:cat>";
  const std::string xml =
      space(view3D(15, 20, 0, 30) +
            plotArea("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping "
                     "val=\"clustered\"/><c:varyColors val=\"0\"/>" +
                     series(0, values, "", kBlue + cats) +
                     "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:bar3DChart>" + axes()));
  ASSERT_NE(paint(xml, 400, 300, "3d-box-turned-labels"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const Chart3DBox* box = plot->box3D();
  ASSERT_NE(box, nullptr);
  const int16_t turn = plot->getPlotArea(0)->categoryAxis.shownRotation;
  ASSERT_TRUE(turn > 0 && turn <= 90) << turn;
  // The text under the box's lowest front corner reaches well below one
  // line: the turned labels hang down from the edge.
  const KrPoint* k = box->projection.screenCorners;
  int32_t edge = 0;
  for (int i = 0; i < 8; ++i) edge = std::max(edge, k[i].y);
  int32_t first = -1, last = -1;
  for (int32_t y = edge + 2; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) {
      const uint32_t c = pixel(x, y);
      if (((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60) {
        if (first < 0) first = y;
        last = y;
      }
    }
  ASSERT_GE(first, 0);
  EXPECT_GT(last - first, 40) << first << ".." << last;
}

// Cylinders, cones and pyramids stand in the box in perspective as the
// boxes do (they kept the oblique drawing), columns upright and bars on
// their side: across the long solid the red is as wide near its end as near
// its base for a box or a cylinder, and narrows toward the end for cones and
// pyramids, to a point or to their cut. Below the axis the base is on the
// axis' side and the solid narrows away from it.
TEST_F(ChartPaintTest, PerspectiveColumnsAndBarsTakeTheirSolidsShape) {
  const struct {
    const char* dir;
    bool negative;
    const char* shape;
    double lo, hi;  // the width near the end over the width near the base
    const char* own = "";  // the series' own shape, drawn over the group's
  } kCases[] = {{"col", false, "box", 0.9, 1.2},        {"col", false, "cylinder", 0.85, 1.2},
                {"col", false, "cone", 0.0, 0.35},      {"col", false, "pyramid", 0.0, 0.35},
                {"col", false, "coneToMax", 0.15, 0.6}, {"col", false, "pyramidToMax", 0.15, 0.6},
                {"bar", false, "box", 0.9, 1.2},        {"bar", false, "cylinder", 0.85, 1.2},
                {"bar", false, "cone", 0.0, 0.35},      {"bar", false, "pyramid", 0.0, 0.35},
                {"bar", false, "coneToMax", 0.15, 0.6}, {"bar", false, "pyramidToMax", 0.15, 0.6},
                {"col", true, "cone", 0.0, 0.35},       {"bar", true, "cone", 0.0, 0.35},
                {"bar", true, "cylinder", 0.85, 1.2},
                {"col", false, "box", 0.0, 0.35, "cone"},
                {"bar", false, "box", 0.0, 0.35, "pyramid"},
                {"col", false, "cone", 0.9, 1.2, "box"}};
  for (const auto& c : kCases) {
    const bool bar = std::string(c.dir) == "bar";
    SCOPED_TRACE(std::string(c.dir) + " " + c.shape + (c.negative ? " below" : "") + " " + c.own);
    const std::string own = *c.own ? std::string("<c:shape val=\"") + c.own + "\"/>" : std::string();
    const std::string xml = space(
        view3D(15, 20, 0, 30) +
        plotArea("<c:bar3DChart><c:barDir val=\"" + std::string(c.dir) +
                 "\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/>" +
                 series(0,
                        c.negative ? std::vector<std::string>{"-3", "-9"}
                                   : std::vector<std::string>{"3", "9"},
                        "",
                        "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>" + own) +
                 "<c:shape val=\"" + c.shape +
                 "\"/><c:axId val=\"11\"/><c:axId val=\"22\"/></c:bar3DChart>" +
                 axes(c.negative ? "<c:max val=\"0\"/><c:min val=\"-12\"/>"
                                 : "<c:max val=\"12\"/><c:min val=\"0\"/>")));
    ASSERT_NE(paint(xml, 400, 300, (std::string("3d-solid-") + c.dir + "-" + c.shape).c_str()),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    ASSERT_EQ(plot->isCategoryAxisHorizontal(), !bar);
    const Chart3DBox* box = plot->box3D();
    ASSERT_NE(box, nullptr);
    ChartBarSeries* s = bars(0);
    ASSERT_EQ(s->getBarCount(), 2);
    const xlsRect& r = s->getBarRect(1);
    double z = 0, hd = 0;
    s->depthRow(&z, &hd);
    // The width of the reds across the solid at a share of its length from
    // its base. Shaded faces are darker reds.
    const auto redWidth = [&](double share) {
      double px = r.x + r.width / 2.0, py = r.y + r.height / 2.0;
      if (bar)
        px = c.negative ? r.x + r.width * (1 - share) : r.x + r.width * share;
      else
        py = c.negative ? r.y + r.height * share : r.y + r.height * (1 - share);
      const KrPoint p = box->screen(box->toBox(px, py, z));
      const auto red = [](uint32_t v) {
        return (v >> 16) > 0x80 && ((v >> 8) & 0xFF) < 0x40 && (v & 0xFF) < 0x40;
      };
      int32_t n = 0;
      for (int32_t d = -60; d <= 60; ++d) {
        const int32_t x = bar ? p.x : p.x + d, y = bar ? p.y + d : p.y;
        n += x >= 0 && x < 400 && y >= 0 && y < 300 && red(pixel(x, y)) ? 1 : 0;
      }
      return n;
    };
    const int32_t low = redWidth(0.1), high = redWidth(0.85);
    ASSERT_GT(low, 4);
    const double ratio = static_cast<double>(high) / low;
    EXPECT_GE(ratio, c.lo) << low << " " << high;
    EXPECT_LE(ratio, c.hi) << low << " " << high;
  }
}

// Stacked cones and pyramids are slices of one solid over the whole stack:
// the upper of two equal values starts where the lower one ends, at half
// the base's width, instead of a whole new solid on top of the first.
TEST_F(ChartPaintTest, StackedConesAndPyramidsAreSlicesOfOneSolid) {
  const struct {
    const char* dir;
    const char* shape;
  } kCases[] = {{"col", "cone"}, {"col", "pyramid"}, {"bar", "cone"}, {"bar", "pyramid"}};
  for (const auto& c : kCases) {
    const bool bar = std::string(c.dir) == "bar";
    SCOPED_TRACE(std::string(c.dir) + " " + c.shape);
    const std::string xml = space(
        view3D(15, 20, 0, 30) +
        plotArea("<c:bar3DChart><c:barDir val=\"" + std::string(c.dir) +
                 "\"/><c:grouping val=\"stacked\"/><c:varyColors val=\"0\"/>" + series(0, {"6"}, "", kRed) +
                 series(1, {"6"}, "", kBlue) + "<c:overlap val=\"100\"/><c:shape val=\"" + c.shape +
                 "\"/><c:axId val=\"11\"/><c:axId val=\"22\"/></c:bar3DChart>" +
                 axes("<c:max val=\"12\"/><c:min val=\"0\"/>")));
    ASSERT_NE(paint(xml, 400, 300, (std::string("3d-stack-") + c.dir + "-" + c.shape).c_str()), nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const Chart3DBox* box = plot->box3D();
    ASSERT_NE(box, nullptr);
    // The width of one colour across a segment at a share of its length
    // from its base (shaded faces are darker).
    const auto widthAt = [&](int32_t series, double share, bool blue) {
      ChartBarSeries* s = bars(series);
      const xlsRect& r = s->getBarRect(0);
      double z = 0, hd = 0;
      s->depthRow(&z, &hd);
      double px = r.x + r.width / 2.0, py = r.y + r.height / 2.0;
      if (bar) {
        px = r.x + r.width * share;
      } else {
        py = r.y + r.height * (1 - share);
      }
      const KrPoint p = box->screen(box->toBox(px, py, z));
      int32_t n = 0;
      for (int32_t d = -80; d <= 80; ++d) {
        const int32_t x = bar ? p.x : p.x + d, y = bar ? p.y + d : p.y;
        if (x < 0 || x >= 400 || y < 0 || y >= 300) continue;
        const uint32_t v = pixel(x, y);
        const uint32_t hi = blue ? (v & 0xFF) : (v >> 16), g = (v >> 8) & 0xFF, other = blue ? (v >> 16) : (v & 0xFF);
        n += hi > 0x60 && g < 0x40 && other < 0x40 ? 1 : 0;
      }
      return n;
    };
    const int32_t lowerBase = widthAt(0, 0.1, false), upperBase = widthAt(1, 0.1, true);
    ASSERT_GT(lowerBase, 6);
    const double ratio = static_cast<double>(upperBase) / lowerBase;
    EXPECT_GT(ratio, 0.25) << lowerBase << " " << upperBase;
    EXPECT_LT(ratio, 0.7) << lowerBase << " " << upperBase;
  }
}

TEST_F(ChartPaintTest, PerspectiveBarsRunAcrossTheBoxFromItsLeftFloor) {
  // Bar charts in perspective: the values run across the box, the floor is
  // its left side, and the longer bars reach farther right.
  const std::string xml =
      space(view3D(15, 20, 0, 30) + kRedFloorGreenWalls +
            plotArea("<c:bar3DChart><c:barDir val=\"bar\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/>" +
                     series(0, {"10", "20", "30"}, "", kBlue) +
                     "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:bar3DChart>" +
                     "<c:catAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
                     "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/></c:catAx>"
                     "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                     "<c:majorGridlines/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"11\"/>"
                     "<c:crossBetween val=\"between\"/></c:valAx>"));
  ASSERT_NE(paint(xml, 400, 300, "3d-box-bars"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ASSERT_FALSE(plot->isCategoryAxisHorizontal());
  const Chart3DBox* box = plot->box3D();
  ASSERT_NE(box, nullptr);
  const KrPoint* k = box->projection.screenCorners;
  // The back face shrinks: its height and width are below the front's.
  EXPECT_LT(k[3].y - k[7].y, k[0].y - k[4].y - 2);
  EXPECT_LT(k[2].x - k[3].x, k[1].x - k[0].x - 2);
  // The floor (the left side, 4-0-3-7) is red between the categories.
  const KrPoint floorMiddle = toward(toward(k[0], k[4], 1 / 3.0), toward(k[3], k[7], 1 / 3.0), 0.5);
  EXPECT_TRUE(reddish(pixel(floorMiddle.x, floorMiddle.y))) << std::hex << pixel(floorMiddle.x, floorMiddle.y);
  ChartBarSeries* s = bars(0);
  int32_t lastEnd = -1;
  for (int32_t i = 0; i < s->getBarCount(); ++i) {
    const xlsRect& r = s->getBarRect(i);
    double z = 0, hd = 0;
    s->depthRow(&z, &hd);
    const KrPoint end = box->screen(box->toBox(r.x + r.width - 1, r.y + r.height / 2.0, z - hd));
    EXPECT_TRUE(bluish(pixel(end.x - 2, end.y))) << "bar " << i << std::hex << " " << pixel(end.x - 2, end.y);
    EXPECT_GT(end.x, lastEnd) << "bar " << i;
    lastEnd = end.x;
  }
}

#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/paint/xlsFillDrawing.h"

namespace {

// One hatch fill painted by the sheet's rectangle fill and by a chart
// area: both show its set bits in the fore colour and its clear bits in
// the back colour, with kind k drawing row k - 2 of the table (the
// rectangle fill once drew the colours the other way round, and both
// painters one row later).
TEST_F(ChartPaintTest, HatchFillsPaintAlikeInRectanglesAndChartAreas) {
  xlsPalette palette(true);
  constexpr int32_t kSide = 24, kRedSlot = 10, kBlueSlot = 12;
  // Sparse dots, the 50 % checker, light horizontal, dark upward diagonal
  // and the table's last row.
  const struct {
    int32_t kind;
    uint8_t firstRows[2];  // the table's rows 0 and 1 for this kind
  } kinds[] = {{3, {0xFF, 0xF7}},
               {8, {0xAA, 0x55}},
               {17, {0xFF, 0xFF}},
               {41, {0x66, 0x33}},
               {55, {0x07, 0x07}}};
  for (const auto& k : kinds) {
    const uint8_t* rows = xlsHatchPattern(k.kind);
    ASSERT_NE(rows, nullptr) << k.kind;
    EXPECT_EQ(rows[0], k.firstRows[0]) << k.kind;
    EXPECT_EQ(rows[1], k.firstRows[1]) << k.kind;
    for (int32_t painter = 0; painter < 2; ++painter) {
      KrPainter& p = target(kSide, kSide);
      ChartGraphics g(&p, &palette, 96, 10000);
      if (painter == 0) {
        xlsFillFormat fill(k.kind, kRedSlot, kBlueSlot, 0);
        FillShape(&fill, &p, 0, 0, kSide, kSide, 0, [&g](int32_t c) { return g.colourRef(c); });
      } else {
        xlsChartArea area;
        area.fill.set(k.kind, kRedSlot, kBlueSlot, 0);
        area.line.set(255, 0, 0, 0);
        g.drawArea(0, 0, kSide, kSide, area);
      }
      int32_t wrong = 0;
      for (int32_t y = 2; y < kSide - 2; ++y) {
        for (int32_t x = 2; x < kSide - 2; ++x) {
          const bool set = (rows[y & 7] >> (7 - (x & 7))) & 1;
          if (set ? !isRed(pixel(x, y)) : !isBlue(pixel(x, y))) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << (painter == 0 ? "rectangle fill" : "chart area") << ", kind "
                          << k.kind;
    }
  }
  EXPECT_EQ(xlsHatchPattern(1), nullptr);
  EXPECT_EQ(xlsHatchPattern(56), nullptr);
}

}  // namespace

namespace {

// Pattern-filled columns of a chart part show the pattern: its dots and
// lines (the table's clear bits) in fgClr, its ground in bgClr. They were
// once drawn solid in fgClr.
TEST_F(ChartPaintTest, PatternFilledColumnsShowTheirPattern) {
  const struct {
    const char* prst;
    int32_t row;  // the table row the preset draws
  } cases[] = {{"pct50", 6}, {"ltHorz", 15}, {"dkUpDiag", 39}, {"smGrid", 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prst);
    const std::string fill = std::string("<c:spPr><a:pattFill prst=\"") + c.prst +
                             "\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr><a:bgClr><a:srgbClr "
                             "val=\"0000FF\"/></a:bgClr></a:pattFill></c:spPr>";
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"40"}, "", fill)) +
                                   axes(kFixed, kTen))),
                    300, 300, "pattern-columns"),
              nullptr);
    const uint8_t* rows = xlsHatchPattern(c.row + 2);
    ASSERT_NE(rows, nullptr);
    const xlsRect& bar = bars(0)->getBarRect(0);
    ASSERT_GT(bar.width, 8);
    // Where the brush starts its tiles is the painter's business: some
    // phase of the pattern must match every pixel.
    int32_t fewest = -1;
    for (int32_t phase = 0; phase < 64; ++phase) {
      int32_t wrong = 0;
      for (int32_t y = bar.y + 2; y < bar.y + bar.height - 2; ++y) {
        for (int32_t x = bar.x + 2; x < bar.x + bar.width - 2; ++x) {
          const int32_t u = (x + phase % 8) & 7, v = (y + phase / 8) & 7;
          const bool set = (rows[v] >> (7 - u)) & 1;
          if (set ? !isBlue(pixel(x, y)) : !isRed(pixel(x, y))) ++wrong;
        }
      }
      if (fewest < 0 || wrong < fewest) fewest = wrong;
    }
    EXPECT_EQ(fewest, 0);
  }
}

}  // namespace

namespace {

// A box with a shadow: the shadow stands out below and right of it by half
// its distance, and an unfilled box over it is filled solid so that the
// shadow does not show through. Shadows of boxes were not drawn.
TEST_F(ChartPaintTest, ShadowedBoxesStandOverTheirShadow) {
  xlsPalette palette(true);
  for (const bool filled : {true, false}) {
    SCOPED_TRACE(filled ? "filled" : "unfilled");
    KrPainter& p = target(100, 100);
    ChartGraphics g(&p, &palette, 96, 10000);
    xlsChartArea area;
    area.fill.set(filled ? 1 : 0, 10, 1, 0);  // red when filled
    area.line.setStyle(kChartNoLine);
    area.setShadow(true);
    area.shadow->distance = 8;  // 120 twips: 8 pixels, the shadow 4 out
    area.shadow->color = 8;     // black
    g.drawArea(20, 20, 60, 60, area);
    // Beyond the box's right and bottom edges: the shadow.
    EXPECT_EQ(pixel(62, 40), 0x000000u);
    EXPECT_EQ(pixel(40, 62), 0x000000u);
    EXPECT_NE(pixel(66, 40), 0x000000u);
    // Inside the box: its fill, or for an unfilled box its fill colour
    // rather than the shadow.
    EXPECT_NE(pixel(58, 58), 0x000000u);
    if (filled) EXPECT_EQ(pixel(40, 40), 0xF80000u);
  }
}

}  // namespace
