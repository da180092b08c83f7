// Texts and colours of charts: style colours, data label texts and whole
// percentages, legends (entries, order, rows, sizes, positions), axis label
// fitting, data labels placed by their bars. With KR_CHART_PAINT_DUMP set,
// the painted targets are written to <dir>/<name>.ppm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "ChartFixtures.h"
#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "sheet/chart/draw/ChartAxisLabels.h"
#include "sheet/chart/draw/ChartDataLabel.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartLegend.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartPieSeries.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/ChartTitle.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/model/xlsChartFormatRecord.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/chart/reader/ChartTreeBuilder.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/base/xlsPalette.h"

using namespace chartfx;

namespace {

// An OOXML workbook host without a theme (or with one).
class StyleHost : public xlsChartHost {
 public:
  xlsPalette* getPalette() override { return &palette; }
  bool isOoxmlWorkbook() const override { return ooxml; }
  bool getThemeColour(int32_t n, uint32_t* rgb) const override {
    if (!themed) return false;
    *rgb = n == 1 ? 0x112233 : n == 0 ? 0xEEEEEE : 0x102030 * static_cast<uint32_t>(n);
    return true;
  }
  xlsPalette palette{true};
  bool ooxml = true;
  bool themed = false;
};

uint32_t rgbOf(xlsChartModel& chart, int32_t index) { return chart.getPalette()->getColor(index) & 0xFFFFFF; }

std::unique_ptr<xlsChartDrawing> read(const std::string& xml) { return xlsChartDrawing::createFromXml(xml.data(), xml.size()); }

std::string pieChart(const std::string& seriesXml, const std::string& extra = std::string()) {
  return "<c:pieChart><c:varyColors val=\"1\"/>" + seriesXml + extra + "</c:pieChart>";
}

std::string withCategories(int idx, const std::vector<std::string>& cats, const std::vector<std::string>& values,
                           const std::string& extra = std::string()) {
  std::string cat = "<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$99</c:f><c:strCache><c:ptCount val=\"" +
                    std::to_string(cats.size()) + "\"/>";
  for (size_t i = 0; i < cats.size(); ++i)
    cat += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + cats[i] + "</c:v></c:pt>";
  cat += "</c:strCache></c:strRef></c:cat>";
  // The categories go before the values, as files write them.
  std::string s = series(idx, values, "", extra);
  const size_t at = s.find("<c:val>");
  return s.insert(at, cat);
}

const char* const kShowValue =
    "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
    "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>";

// Model tests run on the engine heap (number formats allocate there).
class ChartTextModel : public KrTestHeap {};

}  // namespace

// ---- style colours ------------------------------------------------------------------

TEST_F(ChartTextModel, ChartStyleColours_TransferFunctionsAndTheirInverse) {
  EXPECT_DOUBLE_EQ(xlsChartStyle::srgbToLinear(0.0), 0.0);
  EXPECT_DOUBLE_EQ(xlsChartStyle::srgbToLinear(1.5), 1.0);
  EXPECT_NEAR(xlsChartStyle::srgbToLinear(0.04045), 0.04045 / 12.92, 1e-12);
  EXPECT_NEAR(xlsChartStyle::srgbToLinear(0.5), 0.2140, 1e-4);
  for (double x : {0.01, 0.2, 0.5, 0.9}) EXPECT_NEAR(xlsChartStyle::linearToSrgb(xlsChartStyle::srgbToLinear(x)), x, 1e-9);
  // Lightening by 1 gives white, darkening by 0 black, by 1 the colour.
  EXPECT_EQ(xlsChartStyle::lighten(0x4F81BD, 1.0), 0xFFFFFFu);
  EXPECT_EQ(xlsChartStyle::darken(0x4F81BD, 0.0), 0u);
  EXPECT_EQ(xlsChartStyle::darken(0x4F81BD, 1.0), 0x4F81BDu);
  EXPECT_EQ(xlsChartStyle::lighten(0x4F81BD, 0.0), 0x4F81BDu);
}

TEST_F(ChartTextModel, ChartStyleColours_VaryLightensLateAndDarkensEarlySeries) {
  // i = 0 of n = 2: p = (1/3 * 200 - 100) * 0.7 = -23.3, darkened by 0.76.
  EXPECT_EQ(xlsChartStyle::vary(0x4F81BD, 0, 2), xlsChartStyle::darken(0x4F81BD, 0.76));
  // The middle of an odd count keeps the colour.
  EXPECT_EQ(xlsChartStyle::vary(0x4F81BD, 0, 1), 0x4F81BDu);
  // i = 1 of 2: p = 23.3, lightened by 0.23.
  EXPECT_EQ(xlsChartStyle::vary(0x4F81BD, 1, 2), xlsChartStyle::lighten(0x4F81BD, 0.23));
}

TEST_F(ChartTextModel, ChartStyleColours_SeriesColoursByStyleColumnAndHost) {
  EXPECT_EQ(xlsChartStyle::defaultPaletteIndex(0), 24);
  EXPECT_EQ(xlsChartStyle::defaultPaletteIndex(39), 63);
  EXPECT_EQ(xlsChartStyle::defaultPaletteIndex(40), 8);
  EXPECT_EQ(xlsChartStyle::defaultPaletteIndex(54), 24);

  xlsChartModel chart;
  chart.initChildren();
  // Without a host: the default palette.
  EXPECT_EQ(xlsChartStyle::seriesColor(&chart, 0, 3, 2, true), 24);
  StyleHost host;
  chart.setHost(&host);
  // Colourful style 2, fewer than six series: the plain accents.
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::seriesColor(&chart, 0, 3, 2, true)), 0x4F81BDu);
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::seriesColor(&chart, 2, 3, 2, true)), 0x9BBB59u);
  // Style 3 (accent 1 only): the series vary around accent 1.
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::seriesColor(&chart, 1, 3, 3, true)), 0x4F81BDu);
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::seriesColor(&chart, 0, 3, 3, true)), xlsChartStyle::vary(0x4F81BD, 0, 3));
  // Style 8 (column 0) takes accent 6.
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::seriesColor(&chart, 0, 1, 8, true)), 0xF79646u);
  // Greyscale style 41 lightens black by 0.95 for the first series.
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::seriesColor(&chart, 0, 1, 41, true)), xlsChartStyle::lighten(0, 0.95));
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::seriesColor(&chart, 0, 1, 1, true)), xlsChartStyle::lighten(0, 0.115));
  // An XLS workbook without styles: the default palette.
  host.ooxml = false;
  EXPECT_EQ(xlsChartStyle::seriesColor(&chart, 40, 41, 2, false), 8);
  host.ooxml = true;
  // A theme replaces the built-in accents.
  host.themed = true;
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::seriesColor(&chart, 0, 1, 2, true)), 0x102030u * 4);
  // Style 45 writes light texts; row 2 borders are light 1.
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::textColor(&chart, 45)), 0xEEEEEEu);
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::textColor(&chart, 2)), 0x112233u);
  bool has = false;
  EXPECT_EQ(rgbOf(chart, xlsChartStyle::borderColor(&chart, 0, 10, true, &has)), 0xEEEEEEu);
  EXPECT_TRUE(has);
  xlsChartStyle::borderColor(&chart, 0, 2, true, &has);
  EXPECT_FALSE(has);
  chart.setHost(nullptr);
}

// ---- percentages and label texts ------------------------------------------------------

TEST_F(ChartTextModel, ChartDataLabels_WholePercentagesAddUpToAHundred) {
  struct Case {
    std::vector<double> values;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {{1, 1, 1}, {34, 33, 33}},  // ties: the first takes the unit
      {{1, 2, 3, 4}, {10, 20, 30, 40}},
      {{-1, 1}, {50, 50}},     // absolute values
      {{0, 0, 0}, {0, 0, 0}},  // nothing to share: all 0
      {{2, 1, 1, 1, 1, 1, 1}, {25, 13, 13, 13, 12, 12, 12}},
      {{1e-300, 1}, {0, 100}},
      // 8.2 and 1.2 of 14 leave the same 4/7 but for the division's
      // rounding: the first takes the unit (the fourth took it).
      {{8.2, 3.2, 1.4, 1.2}, {59, 23, 10, 8}},
  };
  for (const Case& c : cases) {
    xlsChartModel chart;
    chart.initChildren();
    xlsChartSeries* s = chart.getPlot()->addSeries(0);
    s->setPointCount(static_cast<int32_t>(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i) s->setValue(static_cast<int32_t>(i), c.values[i]);
    EXPECT_EQ(s->percentages(), c.expected);
  }
  // Many small slices still sum to exactly 100.
  xlsChartModel chart;
  chart.initChildren();
  xlsChartSeries* s = chart.getPlot()->addSeries(0);
  s->setPointCount(997);
  for (int32_t i = 0; i < 997; ++i) s->setValue(i, 1 + (i % 7));
  const std::vector<int32_t> p = s->percentages();
  EXPECT_EQ(std::accumulate(p.begin(), p.end(), 0), 100);
}

TEST_F(ChartTextModel, ChartDataLabels_TextsOfTheItemsShown) {
  struct Case {
    int16_t type;
    uint16_t flags;
    const char* custom;
    const char* expected;
  };
  const Case cases[] = {
      {xlsChartModel::kPie, 0x8004, "", "30"},
      {xlsChartModel::kPie, 0x8006, "", "B\n30"},
      {xlsChartModel::kColumn, 0x0006, "", "B,30"},
      {xlsChartModel::kColumn, 0x0001, "", "Sales"},
      {xlsChartModel::kColumn, 0x0004, "abc", "abc"},
      {xlsChartModel::kColumn, 0x0008, "", "30"},   // percentage only on a column: the value
      {xlsChartModel::kLine, 0x0010, "", "30"},     // bubble size only off bubbles: the value
      {xlsChartModel::kPie, 0x0008, "", "50%"},
      {xlsChartModel::kPie, 0x800A, "", "B\n50%"},
      {xlsChartModel::kColumn, 0x0084, "", ""},     // deleted
      // Bubble sizes on a bubble chart: alone, and after the value.
      {xlsChartModel::kBubble, 0x0010, "", "2.5"},
      {xlsChartModel::kBubble, 0x0014, "", "30,2.5"},
  };
  for (const Case& c : cases) {
    xlsChartModel chart;
    chart.initChildren();
    chart.setChartType(c.type);
    xlsChartSeries* s = chart.getPlot()->addSeries(0);
    s->setName("Sales");
    s->setPointCount(3);
    s->setValue(0, 10), s->setValue(1, 30), s->setValue(2, 20);
    s->setCategory(0, "A"), s->setCategory(1, "B"), s->setCategory(2, "C");
    s->options.setBubbleSize(1, 2.5);
    xlsChartDataLabel* label = s->getOrCreateLabel();
    label->flags = c.flags;
    label->setCustomText(c.custom, false);
    EXPECT_EQ(label->buildText(s, 1), c.expected) << std::hex << c.flags;
  }
}

TEST_F(ChartTextModel, ChartDataLabels_NegativeValuesTurnRedWhenAsked) {
  struct Case {
    uint8_t negativeColor;
    uint8_t lineAutomatic;
    uint16_t flags;
    int32_t point;  // values 10, -30, 20
    bool red;
  };
  const Case cases[] = {
      {1, 1, 0x0004, 1, true},
      {1, 1, 0x0004, 0, false},   // positive value
      {0, 1, 0x0004, 1, false},   // not asked
      {1, 0, 0x0004, 1, false},   // the label's line has a colour of its own
      {1, 1, 0x0006, 1, false},   // the value is not the only item
      {1, 1, 0x0001, 1, false},   // no value shown
  };
  for (const Case& c : cases) {
    xlsChartModel chart;
    chart.initChildren();
    chart.setChartType(xlsChartModel::kColumn);
    xlsChartSeries* s = chart.getPlot()->addSeries(0);
    s->setPointCount(3);
    s->setValue(0, 10), s->setValue(1, -30), s->setValue(2, 20);
    xlsChartDataLabel* label = s->getOrCreateLabel();
    label->flags = c.flags;
    label->colorIndex = 12;
    label->negativeColor = c.negativeColor;
    label->area.line.automatic = c.lineAutomatic;
    ChartDataLabelDrawable view(nullptr);
    view.setLabel(label, s, c.point, nullptr);
    if (c.red) {
      EXPECT_EQ(rgbOf(chart, view.textColorIndex()), 0xFF0000u) << int(c.negativeColor) << int(c.lineAutomatic);
    } else {
      EXPECT_EQ(view.textColorIndex(), 12) << int(c.negativeColor) << int(c.lineAutomatic) << " " << c.flags;
    }
    // The red belongs to that point's text: the series' label and the next
    // point keep their colour, and copies carry the request.
    EXPECT_EQ(label->colorIndex, 12);
    view.setLabel(label, s, 2, nullptr);
    EXPECT_EQ(view.textColorIndex(), 12);
    xlsChartDataLabel copy(&chart, s, nullptr);
    copy.copyFrom(*label);
    EXPECT_EQ(copy.negativeColor, c.negativeColor);
  }
}

TEST_F(ChartTextModel, ChartDataLabels_ContentDefaultsAndMergedCopies) {
  xlsChartModel chart;
  chart.initChildren();
  xlsChartSeries* s = chart.getPlot()->addSeries(0);
  xlsChartDataLabel a(&chart, s, nullptr), b(&chart, s, nullptr);
  a.flags = 0x80;
  EXPECT_FALSE(a.hasContent());
  a.setCustomText("x", false);
  EXPECT_TRUE(a.hasContent());
  a.flags = 0x02;
  b.flags = 0x04;
  b.copyFrom(a);
  EXPECT_EQ(b.flags, 0x06);
  // Default placements by chart type.
  chart.setChartType(xlsChartModel::kColumn);
  EXPECT_EQ(b.getPlacement(), xlsChartDataLabel::kOutsideEnd);
  chart.getPlot()->setGrouping(true, false);
  EXPECT_EQ(b.getPlacement(), xlsChartDataLabel::kCentre);
  chart.setChartType(xlsChartModel::kPie);
  EXPECT_EQ(b.getPlacement(), xlsChartDataLabel::kBestFit);
  chart.setChartType(xlsChartModel::kDoughnut);
  EXPECT_EQ(b.getPlacement(), xlsChartDataLabel::kOutsideEnd);
  chart.setChartType(xlsChartModel::kLine);
  EXPECT_EQ(b.getPlacement(), xlsChartDataLabel::kRight);
}

TEST_F(ChartTextModel, ChartDataLabels_FormatRecordsGoBothWays) {
  xlsChartModel chart;
  chart.initChildren();
  xlsChartSeries* s = chart.getPlot()->addSeries(0);
  s->setPointCount(3);
  xlsChartDataLabel* label = s->getOrCreateLabel();
  label->flags = xlsChartDataLabel::kValue | xlsChartDataLabel::kCategory;
  label->placement = xlsChartDataLabel::kAbove;
  label->formatCode = "0.0";
  label->linked = 0;
  // Two points carry labels of their own, one placed by hand.
  for (int32_t i : {0, 2}) {
    xlsChartDataPoint* p = s->pointAt(i);
    p->dataLabel = std::make_unique<xlsChartDataLabel>(&chart, s, p);
    p->dataLabel->flags = xlsChartDataLabel::kValue;
  }
  s->findPoint(2)->dataLabel->manualPosition = 1;
  s->findPoint(2)->dataLabel->fx = 0.1;
  std::unique_ptr<xlsChartFormatRecord> record = label->createFormat();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->label.flags, xlsChartDataLabel::kValue | xlsChartDataLabel::kCategory);
  EXPECT_EQ(record->label.placement, xlsChartDataLabel::kAbove);
  EXPECT_EQ(record->number.formatCode, "0.0");
  EXPECT_EQ(record->linked, 0);
  // The dialog changes the placement and the format; the items stay.
  record->label.changed = 1;
  record->label.placement = xlsChartDataLabel::kBelow;
  record->label.placementSet = 1;
  record->number.changed = 1;
  record->number.formatCode = "0%";
  record->number.formatSet = 1;
  label->applyFormat(record.get());
  EXPECT_EQ(label->placement, xlsChartDataLabel::kBelow);
  EXPECT_EQ(label->formatCode, "0%");
  EXPECT_EQ(label->flags, xlsChartDataLabel::kValue | xlsChartDataLabel::kCategory);
  // Passed on to the points' own labels; the hand-placed one goes back to
  // its automatic place.
  for (int32_t i : {0, 2}) {
    EXPECT_EQ(s->findPoint(i)->dataLabel->placement, xlsChartDataLabel::kBelow) << i;
    EXPECT_EQ(s->findPoint(i)->dataLabel->formatCode, "0%") << i;
    EXPECT_EQ(s->findPoint(i)->dataLabel->flags, xlsChartDataLabel::kValue) << i;
  }
  EXPECT_EQ(s->findPoint(2)->dataLabel->manualPosition, 0);
  // A placement outside the codes becomes the default.
  record->label.placement = 42;
  label->applyFormat(record.get());
  EXPECT_EQ(label->placement, xlsChartDataLabel::kDefault);
}

TEST_F(ChartTextModel, ChartDataLabels_PieOfZerosShowsZeroPercent) {
  xlsChartModel chart;
  chart.initChildren();
  chart.setChartType(xlsChartModel::kPie);
  xlsChartSeries* s = chart.getPlot()->addSeries(0);
  s->setPointCount(2);
  s->setValue(0, 0), s->setValue(1, 0);
  xlsChartDataLabel* label = s->getOrCreateLabel();
  label->flags = xlsChartDataLabel::kPercent;
  EXPECT_EQ(label->buildText(s, 0), "0%");
  label->linked = 0;
  label->formatCode = "0%";
  EXPECT_EQ(label->buildText(s, 1), "0%");
}

TEST_F(ChartTextModel, ChartDataLabels_ReadFromSeriesPointsAndGroups) {
  const std::string pointLabel =
      "<c:dLbls><c:dLbl><c:idx val=\"2\"/><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>peak</a:t></a:r></a:p></c:rich></c:tx>"
      "<c:dLblPos val=\"inEnd\"/><c:showVal val=\"1\"/></c:dLbl>"
      "<c:dLbl><c:idx val=\"4000000000\"/><c:showVal val=\"1\"/></c:dLbl>"
      "<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:separator>; </c:separator>"
      "<c:showVal val=\"1\"/><c:showCatName val=\"1\"/><c:showLeaderLines val=\"1\"/></c:dLbls>";
  const std::string groupLabels = "<c:dLbls><c:dLblPos val=\"ctr\"/><c:showVal val=\"1\"/></c:dLbls>";
  const std::string xml = space(plotArea(barChart("col", "clustered",
                                                  withCategories(0, {"a", "b", "c"}, {"1", "2", "3"}, pointLabel) +
                                                      series(1, {"4", "5", "6"}),
                                                  groupLabels) +
                                         axes()));
  auto frame = read(xml);
  ASSERT_NE(frame, nullptr);
  xlsChart* plot = frame->model()->getPlot();
  ASSERT_EQ(plot->getSeriesCount(), 2);
  const xlsChartSeries* first = plot->getSeries(0);
  ASSERT_NE(first->dataLabel, nullptr);
  EXPECT_EQ(first->dataLabel->flags, 0x8006);
  EXPECT_EQ(first->dataLabel->separator, "; ");
  EXPECT_EQ(first->dataLabel->formatCode, "0.0");
  EXPECT_EQ(first->dataLabel->linked, 0);
  EXPECT_EQ(first->dataLabel->showLeaderLines, 1);
  const xlsChartDataLabel* own = first->labelOf(2);
  ASSERT_NE(own, first->dataLabel.get());
  EXPECT_EQ(own->customText, "peak");
  EXPECT_EQ(own->getPlacement(), xlsChartDataLabel::kInsideEnd);
  EXPECT_EQ(first->labelOf(1), first->dataLabel.get());
  xlsChartDataLabel copy(frame->model(), const_cast<xlsChartSeries*>(first), nullptr);
  copy.copyFrom(*first->dataLabel);
  // Several items: the value in the general format; alone: in the label's.
  EXPECT_EQ(copy.buildText(first, 1), "b; 2");
  copy.flags = xlsChartDataLabel::kValue;
  EXPECT_EQ(copy.buildText(first, 1), "2.0");
  // The second series takes the group's labels.
  const xlsChartSeries* second = plot->getSeries(1);
  ASSERT_NE(second->dataLabel, nullptr);
  EXPECT_EQ(second->dataLabel->flags & 0x7F, xlsChartDataLabel::kValue);
  EXPECT_EQ(second->dataLabel->getPlacement(), xlsChartDataLabel::kCentre);
}

// ---- legend -------------------------------------------------------------------------

class ChartLegendTest : public FontEngineFixture {
 protected:
  xlsChartDrawing* paint(const std::string& xml, int32_t w, int32_t h, const char* dumpName) {
    frame_ = read(xml);
    EXPECT_NE(frame_, nullptr);
    if (!frame_) return nullptr;
    frame_->embedded = embedded_;
    KrPainter& p = target(w, h);
    EXPECT_TRUE(frame_->paint(&p, KrRect(0, 0, w, h)));
    const char* dir = std::getenv("KR_CHART_PAINT_DUMP");
    if (dir != nullptr && dumpName != nullptr) {
      int32_t tw = 0, th = 0;
      m_dib->size(&tw, &th);
      FILE* f = std::fopen((std::string(dir) + "/" + dumpName + ".ppm").c_str(), "wb");
      if (f != nullptr) {
        std::fprintf(f, "P6 %d %d 255\n", tw, th);
        for (int32_t y = 0; y < th; ++y)
          for (int32_t x = 0; x < tw; ++x) {
            const uint16_t v = reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32))[x];
            const unsigned char rgb[3] = {static_cast<unsigned char>((v >> 11) << 3),
                                          static_cast<unsigned char>(((v >> 5) & 63) << 2),
                                          static_cast<unsigned char>((v & 31) << 3)};
            std::fwrite(rgb, 1, 3, f);
          }
        std::fclose(f);
      }
    }
    return frame_.get();
  }
  ChartLegendDrawable* legend() { return frame_->drawable()->getLegendDrawable(); }
  std::unique_ptr<xlsChartDrawing> frame_;
  // Paint as a chart of a document or a presentation.
  uint8_t embedded_ = 0;
};

std::string legendAt(const char* pos, const std::string& extra = std::string()) {
  return "<c:legend><c:legendPos val=\"" + std::string(pos) + "\"/>" + extra + "<c:overlay val=\"0\"/></c:legend>";
}

TEST_F(ChartLegendTest, EntriesPerSeriesOrPerPointInTheirOrder) {
  const std::string two = series(0, {"1", "2"}, "North") + series(1, {"3", "4"}, "South");
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", two) + axes()) + legendAt("r")), 500, 300, "legend-columns"),
            nullptr);
  ASSERT_NE(legend(), nullptr);
  ASSERT_EQ(legend()->entryCount(), 2);
  EXPECT_EQ(legend()->entry(0).text, "North");
  EXPECT_EQ(legend()->entry(1).text, "South");
  // Horizontal bars list the series from the last to the first.
  ASSERT_NE(paint(space(plotArea(barChart("bar", "clustered", two) + axes()) + legendAt("r")), 500, 300, nullptr), nullptr);
  ASSERT_EQ(legend()->entryCount(), 2);
  EXPECT_EQ(legend()->entry(0).text, "South");
  // A pie lists its points; a deleted entry leaves no gap.
  const std::string pie = pieChart(withCategories(0, {"a", "b", "c", "d", "e"}, {"1", "2", "3", "4", "5"}));
  ASSERT_NE(paint(space(plotArea(pie) + legendAt("r")), 500, 300, nullptr), nullptr);
  EXPECT_EQ(legend()->entryCount(), 5);
  ASSERT_NE(paint(space(plotArea(pie) + legendAt("r", "<c:legendEntry><c:idx val=\"1\"/><c:delete val=\"1\"/></c:legendEntry>")),
                  500, 300, nullptr),
            nullptr);
  ASSERT_EQ(legend()->entryCount(), 4);
  EXPECT_EQ(legend()->entry(1).text, "c");
  // A bar of pie keeps its "other" slice's format as a point after the
  // data: it has no entry; a last point with a value keeps its own.
  struct OfPie {
    const char* label;
    std::string extra;
    int32_t entries;
  };
  for (const OfPie& c : {OfPie{"other slice formatted", "<c:dPt><c:idx val=\"5\"/></c:dPt>", 5}, OfPie{"none", "", 5}}) {
    SCOPED_TRACE(c.label);
    const std::string ofPie = "<c:ofPieChart><c:ofPieType val=\"bar\"/><c:varyColors val=\"1\"/>" +
                              withCategories(0, {"a", "b", "c", "d", "e"}, {"40", "30", "20", "6", "4"}, c.extra) +
                              "<c:splitType val=\"pos\"/><c:splitPos val=\"2\"/></c:ofPieChart>";
    ASSERT_NE(paint(space(plotArea(ofPie) + legendAt("r")), 500, 300, nullptr), nullptr);
    ASSERT_EQ(legend()->entryCount(), c.entries);
    EXPECT_EQ(legend()->entry(4).text, "e");
  }
  // A point's entry reads as its category on the axis: numbers in the
  // categories' format, a missing cell of named categories a blank (they
  // showed the raw serial number and the point's number).
  {
    const auto withCats = [](const std::string& cat) {
      std::string s = series(0, {"1", "2", "3"});
      return s.insert(s.find("<c:val>"), cat);
    };
    struct Case {
      const char* label;
      std::string cat;
      const char* texts[3];
    };
    const Case cases[] = {
        {"dates", "<c:cat><c:numRef><c:f>Sheet1!$A$2:$A$4</c:f><c:numCache><c:formatCode>m/d/yyyy</c:formatCode>"
                  "<c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>45292</c:v></c:pt><c:pt idx=\"1\"><c:v>45293</c:v></c:pt>"
                  "<c:pt idx=\"2\"><c:v>45294</c:v></c:pt></c:numCache></c:numRef></c:cat>",
         {"1/1/2024", "1/2/2024", "1/3/2024"}},
        {"a gap", "<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$4</c:f><c:strCache><c:ptCount val=\"3\"/>"
                  "<c:pt idx=\"0\"><c:v>a</c:v></c:pt><c:pt idx=\"2\"><c:v>c</c:v></c:pt></c:strCache></c:strRef></c:cat>",
         {"a", " ", "c"}},
        {"none", "", {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      ASSERT_NE(paint(space(plotArea(pieChart(withCats(c.cat))) + legendAt("r")), 500, 300, nullptr), nullptr);
      ASSERT_EQ(legend()->entryCount(), 3);
      for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(legend()->entry(i).text, c.texts[i]) << i;
    }
  }
  // Horizontal bars coloured by point list their points from the last too.
  const std::string varied = "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"1\"/>" +
                             withCategories(0, {"a", "b", "c"}, {"1", "2", "3"}) +
                             "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:barChart>";
  ASSERT_NE(paint(space(plotArea(varied + axes()) + legendAt("r")), 500, 300, nullptr), nullptr);
  ASSERT_EQ(legend()->entryCount(), 3);
  EXPECT_EQ(legend()->entry(0).text, "c");
  EXPECT_EQ(legend()->entry(2).text, "a");
  // Entry keys and texts stay inside the legend.
  for (int32_t i = 0; i < legend()->entryCount(); ++i) {
    const ChartLegendEntry& e = legend()->entry(i);
    EXPECT_GE(e.keyRect.x, legend()->x);
    EXPECT_LE(e.keyRect.y + e.keyRect.height, legend()->y + legend()->height);
    EXPECT_GT(e.textRect.x, e.keyRect.x);
  }
}

// A legend entry the file colours draws its text in that colour, read alike
// on both roads; the other entries keep the legend's.
TEST_F(ChartLegendTest, ColouredEntriesDrawTheirTextInTheirColour) {
  const std::string two = series(0, {"1", "2"}, "North") + series(1, {"3", "4"}, "South");
  const std::string entry =
      "<c:legendEntry><c:idx val=\"1\"/><c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1000\">"
      "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:defRPr></a:pPr><a:endParaRPr lang=\"en-US\"/>"
      "</a:p></c:txPr></c:legendEntry>";
  const std::string xml = space(plotArea(barChart("col", "clustered", two) + axes()) + legendAt("r", entry));
  ChartReaderModel tree;
  ChartTreeBuilder::buildFromXml(&tree, xml.data(), xml.size());
  EXPECT_EQ(tree.legend().entryColour(0), -1);
  EXPECT_EQ(tree.legend().entryColour(1) >= 0 ? tree.getPalette()->getColor(tree.legend().entryColour(1)) & 0xFFFFFF : 0,
            0xFF0000u);
  ASSERT_NE(paint(xml, 500, 300, nullptr), nullptr);
  EXPECT_EQ(frame_->model()->legend().entryColour(1), tree.legend().entryColour(1));
  ASSERT_NE(legend(), nullptr);
  ASSERT_EQ(legend()->entryCount(), 2);
  const auto redIn = [&](const xlsRect& r) {
    int32_t n = 0;
    for (int32_t y = r.y; y < r.y + r.height; ++y)
      for (int32_t x = r.x; x < r.x + r.width; ++x) {
        const uint16_t v =
            reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32))[x];
        const uint32_t cr = (v >> 11) << 3, cg = ((v >> 5) & 63) << 2, cb = (v & 31) << 3;
        if (cr > 150 && cg < 90 && cb < 90) ++n;
      }
    return n;
  };
  EXPECT_EQ(redIn(legend()->entry(0).textRect), 0);
  EXPECT_GT(redIn(legend()->entry(1).textRect), 0);
}

TEST_F(ChartLegendTest, PositionsTakeTheirRoomFromThePlot) {
  const std::string bars = barChart("col", "clustered", series(0, {"1", "2"}, "North") + series(1, {"3", "4"}, "South"));
  struct Case {
    const char* pos;
    bool below, above, left, right;
  };
  const Case cases[] = {{"b", true, false, false, false}, {"t", false, true, false, false},
                        {"l", false, false, true, false}, {"r", false, false, false, true},
                        {"tr", false, false, false, true}};
  for (const Case& c : cases) {
    ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt(c.pos)), 600, 400, (std::string("legend-") + c.pos).c_str()),
              nullptr);
    ChartLegendDrawable* l = legend();
    ASSERT_NE(l, nullptr);
    ASSERT_GT(l->width, 0);
    const xlsRect& plot = *frame_->drawable()->getPlot();
    // The legend and the plot do not overlap.
    const bool apart = l->x >= plot.x + plot.width || l->x + l->width <= plot.x || l->y >= plot.y + plot.height ||
                       l->y + l->height <= plot.y;
    EXPECT_TRUE(apart) << c.pos;
    if (c.below) {
      EXPECT_GE(l->y, plot.y + plot.height) << c.pos;
    }
    if (c.above) {
      EXPECT_LE(l->y + l->height, plot.y) << c.pos;
    }
    if (c.left) {
      EXPECT_LE(l->x + l->width, plot.x) << c.pos;
    }
    if (c.right) {
      EXPECT_GE(l->x, plot.x + plot.width) << c.pos;
    }
    // Two short entries: one row at the top and bottom, one column at the sides.
    const bool row = c.below || c.above;
    EXPECT_EQ(l->entry(0).keyRect.y == l->entry(1).keyRect.y, row) << c.pos;
  }
}

// Moving a legend along the plot takes the plot's top and height when it
// stands above the plot or is taller; across, the plot's left and width
// when it starts left of it. Its entries move with its corner.
TEST_F(ChartLegendTest, LegendsLineUpWithThePlotWhenMoved) {
  const std::string two = series(0, {"1", "2"}, "North") + series(1, {"3", "4"}, "South");
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", two) + axes()) + legendAt("r")), 500, 300, nullptr),
            nullptr);
  ChartLegendDrawable* l = legend();
  ASSERT_NE(l, nullptr);
  const xlsRect plot(100, 50, 200, 150);
  struct Case {
    bool along;
    int32_t x, y;
    xlsRect expected;
  };
  const int32_t w = l->width, h = l->height;
  ASSERT_LT(h, plot.height);
  const Case cases[] = {
      {true, 350, 20, xlsRect(350, 50, w, 150)},   // above the plot's top
      {true, 350, 80, xlsRect(350, 80, w, h)},     // within it: unchanged
      {false, 40, 220, xlsRect(100, 220, 200, h)}, // left of the plot
      {false, 120, 220, xlsRect(120, 220, w, h)},  // within it: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    l->setBounds(0, 0, w, h);
    const int32_t keyDx = l->entry(0).keyRect.x - l->x, keyDy = l->entry(0).keyRect.y - l->y;
    l->moveTo(c.x, c.y, c.along, plot);
    EXPECT_EQ(l->x, c.expected.x);
    EXPECT_EQ(l->y, c.expected.y);
    EXPECT_EQ(l->width, c.expected.width);
    EXPECT_EQ(l->height, c.expected.height);
    EXPECT_EQ(l->entry(0).keyRect.x - l->x, keyDx);
    EXPECT_EQ(l->entry(0).keyRect.y - l->y, keyDy);
  }
}

// Row legends give every entry a key four fifths of a line square, its
// centre a fifth of a line and half a key below the row's top, one row or
// several alike. (The keys were an eighth smaller and a quarter key
// higher.)
TEST_F(ChartLegendTest, RowLegendKeysAreTheKeyGapSquare) {
  std::string two = series(0, {"1"}, "North") + series(1, {"2"}, "South"), many;
  for (int i = 0; i < 20; ++i) many += series(i, {"1"}, "Series with a long name " + std::to_string(i));
  struct Case {
    const char* label;
    std::string seriesXml;
    const char* pos;
  };
  const Case cases[] = {{"one row", two, "b"}, {"rows", many, "b"}, {"top", two, "t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", c.seriesXml) + axes()) + legendAt(c.pos)), 400, 300,
                    nullptr),
              nullptr);
    ChartLegendDrawable* l = legend();
    ASSERT_NE(l, nullptr);
    ASSERT_GT(l->entryCount(), 1);
    const int32_t h = l->entry(0).textRect.height;
    const int32_t g8 = static_cast<int32_t>(0.8 * h);
    for (int32_t i = 0; i < l->entryCount(); ++i) {
      const ChartLegendEntry& e = l->entry(i);
      if (e.keyRect.width == 0) continue;  // no room: not drawn
      EXPECT_EQ(e.keyRect.width, g8) << i;
      EXPECT_EQ(e.keyRect.height, g8) << i;
      const int32_t rowTop = e.textRect.y + e.textRect.height - h;
      EXPECT_EQ(e.keyRect.y + g8 / 2 - rowTop, static_cast<int32_t>(0.2 * h + g8 / 2)) << i;
    }
  }
}

TEST_F(ChartLegendTest, RowsColumnsAndCaps) {
  // Twenty long names at the bottom of a narrow chart: several rows, as
  // wide as the chart allows, at most half its height.
  std::string many;
  for (int i = 0; i < 20; ++i) many += series(i, {"1"}, "Series with a long name " + std::to_string(i));
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", many) + axes()) + legendAt("b")), 400, 300, "legend-rows"),
            nullptr);
  ChartLegendDrawable* l = legend();
  ASSERT_NE(l, nullptr);
  EXPECT_LE(l->width, 400);
  EXPECT_LE(l->height, 150);
  int32_t rows = 0, lastY = -100000;
  for (int32_t i = 0; i < l->entryCount(); ++i)
    if (l->entry(i).keyRect.y != lastY) ++rows, lastY = l->entry(i).keyRect.y;
  EXPECT_GT(rows, 1);
  // A stacked legend is at most 0.35 of the chart wide.
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", many) + axes()) + legendAt("r")), 400, 300, nullptr), nullptr);
  EXPECT_LE(legend()->width, static_cast<int32_t>(0.35 * 400));
  // Its stored size in points follows the pixels at 96 dpi and 100 %.
  const xlsChartLegend& model = frame_->model()->legend();
  EXPECT_EQ(model.widthPt, (legend()->width + 1) * 72 / 96);
  EXPECT_EQ(model.heightPt, (legend()->height + 1) * 72 / 96);
}

// A stacked legend gives each entry its lines and a key gap of four fifths
// of a line: one-line entries a line and the gap apart from half the gap
// down, wrapped ones their lines and the gap apart from half the gap and
// half a line down. (Rows stood a fifth of the gap apart.) Its stored size
// in points divides its width by the target's horizontal resolution and
// its height by the vertical one.
TEST_F(ChartLegendTest, StackedLegendsSpaceTheirEntriesByTheKeyGap) {
  struct Case {
    const char* label;
    std::vector<std::string> names;
    bool wraps;
  };
  const Case cases[] = {
      {"one line each", {"North", "South", "East"}, false},
      {"wrapped", {"Mountaineering Equipment Sales of the Whole Northern Region",
                   "Personal Accessories of the Year Sold in the Southern Region", "Outdoor Protection"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string xml;
    for (size_t i = 0; i < c.names.size(); ++i) xml += series(static_cast<int>(i), {"1"}, c.names[i]);
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", xml) + axes()) + legendAt("r")), 500, 300, nullptr),
              nullptr);
    ChartLegendDrawable* l = legend();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->entryCount(), 3);
    const int32_t t = l->entry(0).textRect.height;
    ASSERT_GT(t, 0);
    const int32_t g8 = static_cast<int32_t>(0.8 * t), k7 = static_cast<int32_t>(0.7 * t);
    int32_t lines = 1;
    for (int32_t i = 0; i < 3; ++i) lines = std::max(lines, l->entry(i).lineCount);
    EXPECT_EQ(lines > 1, c.wraps);
    const int32_t pitch = lines * t + g8;
    const int32_t y0 = c.wraps ? g8 / 2 + t / 2 + 1 : (g8 + 1) / 2;
    for (int32_t i = 0; i < 3; ++i) {
      const xlsRect& key = l->entry(i).keyRect;
      EXPECT_EQ(key.y + k7 / 2 - l->y, y0 + t / 2 + i * pitch) << i;
    }
    EXPECT_EQ(l->height, c.wraps ? 3 * pitch + y0 : 3 * pitch);
  }
  // Placed by the file too low for its five entries, it is cut to end at
  // the chart's bottom margin, its gaps shrinking in proportion (it was
  // pushed up over the plot); a room too low for the entries' lines would
  // drop entries, and the legend keeps its height inside the chart.
  {
    std::string five;
    const char* names[] = {"North", "South", "East", "West", "Central"};
    for (int i = 0; i < 5; ++i) five += series(i, {"1", "2"}, names[i]);
    const auto at = [&](int32_t top) {
      char box[200];
      std::snprintf(box, sizeof box,
                    "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.8\"/>"
                    "<c:y val=\"%.6f\"/></c:manualLayout></c:layout>",
                    top / 400.0);
      return paint(space(plotArea(barChart("col", "clustered", five) + axes()) + legendAt("r", box)), 600, 400, nullptr);
    };
    ASSERT_NE(at(20), nullptr);
    const int32_t t = legend()->entry(0).textRect.height;
    ASSERT_GT(t, 0);
    const int32_t g8 = static_cast<int32_t>(0.8 * t), full = 5 * (t + g8);
    EXPECT_EQ(legend()->height, full);
    const int32_t margin = 10;  // 144 twips at 96 dpi
    const int32_t room = 5 * t + g8;
    const int32_t top = 400 - margin - room;
    ASSERT_NE(at(top), nullptr);
    ChartLegendDrawable* l = legend();
    ASSERT_EQ(l->entryCount(), 5);
    EXPECT_EQ(l->y, top);
    EXPECT_EQ(l->height, room);
    EXPECT_EQ(l->entry(1).keyRect.y - l->entry(0).keyRect.y, t + g8 * room / full);
    // Lower still: uncut, inside the chart, every entry within it.
    ASSERT_NE(at(400 - margin - 4 * t), nullptr);
    l = legend();
    EXPECT_EQ(l->height, full);
    EXPECT_EQ(l->y + l->height, 400);
    EXPECT_LE(l->entry(4).textRect.y + l->entry(4).textRect.height, l->y + l->height);
  }
  // Stored in points at 96 dpi across and 192 dpi down.
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"1"}, "North")) + axes()) + legendAt("r")),
                  500, 300, nullptr),
            nullptr);
  ChartLegendDrawable* l = legend();
  ASSERT_NE(l, nullptr);
  KrPainter& p = target(500, 300);
  ChartGraphics g(&p, frame_->model()->getPalette(), 96, 10000);
  g.verticalDpi = 192;
  l->markDirty();
  l->layout(&g, 500, 300, 10, 10);
  const xlsChartLegend& model = frame_->model()->legend();
  EXPECT_EQ(model.widthPt, (l->width + 1) * 72 / 96);
  EXPECT_EQ(model.heightPt, (l->height + 1) * 72 / 192);
}

// Entries of a legend sized by the file wrap where they pass its right
// edge; "..." ends only a last line that has no room below it. (Lines laid
// out a little wider than the column were cut with "..." although the
// legend was tall enough for them wrapped.)
TEST_F(ChartLegendTest, EntriesWrapAtTheRightEdgeAndAreCutOnlyAtTheBottom) {
  const std::vector<std::string> names = {"Mountaineering Equipment Sales", "Personal Accessories of the Year",
                                          "Outdoor Protection"};
  std::string three;
  for (size_t i = 0; i < names.size(); ++i) three += series(static_cast<int>(i), {"1"}, names[i]);
  int32_t wrapped = 0;
  for (int width = 120; width <= 200; width += 4) {
    char box[200];
    std::snprintf(box, sizeof box,
                  "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.55\"/>"
                  "<c:y val=\"0.05\"/><c:w val=\"%.4f\"/><c:h val=\"0.9\"/></c:manualLayout></c:layout>",
                  width / 500.0);
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", three) + axes()) + legendAt("r", box)), 500, 300, nullptr),
              nullptr);
    ChartLegendDrawable* l = legend();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->entryCount(), 3);
    KrPainter& p = target(500, 300);
    ChartGraphics g(&p, frame_->model()->getPalette(), 96, 10000);
    const xlsChartLegend& model = frame_->model()->legend();
    g.selectFont(model.effectiveHeightTwips(), model.bold != 0, model.effectiveColorIndex(), model.faceName);
    for (int32_t i = 0; i < l->entryCount(); ++i) {
      const ChartLegendEntry& e = l->entry(i);
      const std::vector<std::string> lines = l->shownLines(&g, e);
      std::string joined;
      for (const std::string& line : lines) {
        EXPECT_LE(g.textWidth(line), l->x + l->width - e.textRect.x) << width << " " << line;
        joined += (joined.empty() ? "" : " ") + line;
      }
      EXPECT_EQ(joined, names[static_cast<size_t>(i)]) << "width " << width;
      if (lines.size() > 1) ++wrapped;
    }
  }
  EXPECT_GT(wrapped, 0);
}

TEST_F(ChartTextModel, ChartLegendModel_ShowingPutsTheLegendAtTheRight) {
  xlsChartModel chart;
  chart.initChildren();
  xlsChartLegend& l = chart.legend();
  EXPECT_EQ(l.topLeftMode, 5);
  EXPECT_EQ(l.bottomRightMode, 2);
  EXPECT_EQ(l.widthPt, 72);
  EXPECT_EQ(l.heightPt, 72);
  l.position = xlsChartLegend::kBottom;
  l.setVisible(false);
  EXPECT_EQ(l.position, xlsChartLegend::kBottom);
  l.setVisible(true);
  EXPECT_EQ(l.position, xlsChartLegend::kRight);
  EXPECT_EQ(l.autoPosition, 1);
  l.deleteEntry(3), l.deleteEntry(1), l.deleteEntry(3), l.deleteEntry(2000000000);
  EXPECT_EQ(l.deletedEntries, (std::vector<int32_t>{1, 3}));
  // A copy takes the whole text part and the place, size and layout, not
  // the overlap.
  l.italic = 1, l.underline = 1, l.rotation = 45, l.hAlign = 3;
  l.setText("Key");
  l.position = xlsChartLegend::kTop, l.widthPt = 90, l.heightPt = 40, l.vertical = 0, l.fixedSize = 1;
  l.overlay = 1;
  xlsChartModel other;
  other.initChildren();
  xlsChartLegend& copy = other.legend();
  copy.copyFrom(l);
  EXPECT_EQ(copy.italic, 1);
  EXPECT_EQ(copy.underline, 1);
  EXPECT_EQ(copy.rotation, 45);
  EXPECT_EQ(copy.hAlign, 3);
  EXPECT_EQ(copy.getText(), "Key");
  EXPECT_EQ(copy.position, xlsChartLegend::kTop);
  EXPECT_EQ(copy.widthPt, 90);
  EXPECT_EQ(copy.heightPt, 40);
  EXPECT_EQ(copy.vertical, 0);
  EXPECT_EQ(copy.fixedSize, 1);
  EXPECT_EQ(copy.visible, 1);
  EXPECT_EQ(copy.overlay, 0);
  EXPECT_EQ(copy.deletedEntries, (std::vector<int32_t>{1, 3}));
}

// ---- axis labels ----------------------------------------------------------------------

TEST_F(ChartTextModel, ChartAxisLabels_BoxCountsGapsAndTurnedSizes) {
  EXPECT_EQ(ChartAxisObj::labelBoxCount(12, 5, true), 4);
  EXPECT_EQ(ChartAxisObj::labelBoxCount(10, 5, true), 2);
  EXPECT_EQ(ChartAxisObj::labelBoxCount(10, 5, false), 3);
  EXPECT_EQ(ChartAxisObj::labelBoxCount(0, 0, true), 1);
  EXPECT_EQ(ChartAxisObj::labelGap(100, 12), 4);
  EXPECT_EQ(ChartAxisObj::labelGap(0, 12), 0);
  int32_t w = 0, h = 0, w2 = 0, h2 = 0;
  ChartAxisObj::rotatedSize(100, 20, 90, &w, &h);
  EXPECT_NEAR(w, 20, 1);
  EXPECT_NEAR(h, 100, 1);
  // 135 turns clockwise by 45: the same box as 45.
  ChartAxisObj::rotatedSize(100, 20, 135, &w, &h);
  ChartAxisObj::rotatedSize(100, 20, 45, &w2, &h2);
  EXPECT_EQ(w, w2);
  EXPECT_EQ(h, h2);
  EXPECT_NEAR(w, 84, 1);
  ChartAxisObj::rotatedSize(100, 20, 255, &w, &h);
  EXPECT_EQ(w, 100);
}

TEST_F(ChartLegendTest, CrowdedCategoryAxesTurnOrThinTheirLabels) {
  struct Case {
    int count;
    const char* prefix;
    int32_t width;
    bool turned;
    bool thinned;
  };
  const Case cases[] = {
      {6, "", 600, false, false},            // short labels fit unturned
      {12, "Region ", 500, false, false},    // words fit their cells: wrapped, not turned
      {12, "Category", 500, true, false},    // wider than their cells: turned
      {200, "Month ", 500, true, true},      // dense: turned and thinned
  };
  for (const Case& c : cases) {
    std::vector<std::string> cats, values;
    for (int i = 0; i < c.count; ++i) cats.push_back(c.prefix + std::to_string(i + 1)), values.push_back(std::to_string(i % 9 + 1));
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", withCategories(0, cats, values)) + axes())), c.width, 360,
                    (std::string("axis-") + std::to_string(c.count)).c_str()),
              nullptr);
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const ChartAxisObj& cat = plot->getPlotArea(0)->categoryAxis;
    EXPECT_EQ(cat.shownRotation != 0, c.turned) << c.count;
    EXPECT_EQ(cat.labelInterval > 1, c.thinned) << c.count;
    // Turned labels leave the plot less height.
    EXPECT_GT(plot->innerRect().height, 100) << c.count;
  }
}

// ---- data labels on bars ----------------------------------------------------------------

// A point's selection handles take the shape of what the point is drawn as:
// one on a line marker, six on a pie slice (centre, both arc ends, the arc's
// middle and the two radii's middles), five on a ring segment.
TEST_F(ChartLegendTest, PointHandlesFollowTheShapeOfThePoint) {
  const std::string line = space(plotArea("<c:lineChart><c:grouping val=\"standard\"/>" +
                                          series(0, {"1", "3", "2"}, "", kShowValue) +
                                          "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + axes()));
  ASSERT_NE(paint(line, 400, 300, nullptr), nullptr);
  auto* lines = dynamic_cast<ChartLineSeries*>(
      static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->getRendererAt(0));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->getEntryCount(), 3);
  std::vector<xlsRect> handles;
  lines->getEntry(1)->selectionHandles(&handles);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].x + 2, lines->entryAt(1).cx());
  EXPECT_EQ(handles[0].y + 2, lines->entryAt(1).cy());

  struct Case {
    const char* chart;
    size_t handles;
  } cases[] = {{"pieChart", 6}, {"doughnutChart", 5}};
  for (const Case& c : cases) {
    const std::string xml = space(plotArea("<c:" + std::string(c.chart) + "><c:varyColors val=\"1\"/>" +
                                           series(0, {"1", "1", "2"}, "", kShowValue) +
                                           (c.handles == 5 ? "<c:holeSize val=\"50\"/>" : "") + "</c:" +
                                           c.chart + ">"));
    ASSERT_NE(paint(xml, 300, 300, nullptr), nullptr) << c.chart;
    auto* pie = dynamic_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
    ASSERT_NE(pie, nullptr) << c.chart;
    ASSERT_EQ(pie->getEntryCount(), 3) << c.chart;
    handles.clear();
    // The first slice starts at the top: the third point fills the left
    // half of the circle, from the bottom round to the top.
    pie->getEntry(2)->selectionHandles(&handles);
    ASSERT_EQ(handles.size(), c.handles) << c.chart;
    const PieSlice* slice = nullptr;
    for (const PieSlice& s : pie->slices())
      if (s.pointIndex == 2) slice = &s;
    ASSERT_NE(slice, nullptr) << c.chart;
    const int32_t cx = (slice->box[0] + slice->box[2]) / 2, cy = (slice->box[1] + slice->box[3]) / 2;
    const int32_t left = slice->box[0];
    bool centre = false, low = false;
    for (const xlsRect& h : handles) {
      centre = centre || (std::abs(h.x + 2 - cx) <= 1 && std::abs(h.y + 2 - cy) <= 1);
      low = low || (std::abs(h.x + 2 - left) <= 2 && std::abs(h.y + 2 - cy) <= 2);
    }
    // A pie slice has a handle at the centre, a ring segment none; both
    // mark the middle of the outer arc.
    EXPECT_EQ(centre, c.handles == 6) << c.chart;
    EXPECT_TRUE(low) << c.chart;
    // The selected series: one handle per slice, the last slice's first; a
    // pie's at the middle of its outline (on the arc), a ring's a quarter
    // of the way (on the outer arc as well).
    handles.clear();
    pie->selectionHandles(&handles);
    ASSERT_EQ(handles.size(), 3u) << c.chart;
    std::vector<KrPoint> outline;
    pie->outlineAt(2, &outline);
    ASSERT_EQ(outline.size(), 30u) << c.chart;
    const KrPoint& at = outline[c.handles == 6 ? 15 : 7];
    EXPECT_EQ(handles[0].x + 2, at.x) << c.chart;
    EXPECT_EQ(handles[0].y + 2, at.y) << c.chart;
  }
}

// The plot's extent is its rectangle grown over every laid-out data label;
// the hit targets come from the last series first.
TEST_F(ChartLegendTest, PlotExtentsCoverTheirDataLabels) {
  const std::string plain = space(plotArea(barChart("col", "clustered", series(0, {"10", "35"})) + axes()));
  ASSERT_NE(paint(plain, 400, 300, nullptr), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  EXPECT_TRUE(plot->getExtent().equalsRect(*plot));
  std::vector<ChartDataLabelDrawable*> none;
  plot->collectHitTargets(&none);
  EXPECT_TRUE(none.empty());
  // Labels over bars that reach the axis' maximum stand above the plot.
  const std::string xml =
      space(plotArea(barChart("col", "clustered",
                              series(0, {"10", "35"}, "", kShowValue) + series(1, {"35", "5"}, "", kShowValue)) +
                     axes("<c:max val=\"35\"/><c:min val=\"0\"/>")));
  ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
  plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  std::vector<ChartDataLabelDrawable*> labels;
  plot->collectHitTargets(&labels);
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0]->text(), "35");  // the second series' first point
  EXPECT_EQ(labels[2]->text(), "10");
  xlsRect expected;
  expected.setBoundsFrom(*plot);
  for (const ChartDataLabelDrawable* l : labels) expected.unionWith(*l);
  const xlsRect extent = plot->getExtent();
  EXPECT_TRUE(extent.equalsRect(expected));
  EXPECT_LE(extent.y, labels[0]->y);
  EXPECT_TRUE(plot->intersectsClip(xlsRect(extent.x, extent.y, 1, 1)));
  EXPECT_FALSE(plot->intersectsClip(xlsRect(extent.x + extent.width + 5, extent.y, 10, 10)));
}

// A renderer binds its points by the empty-cell mode: five points of which
// two lack values bind three where gaps or spans skip them, five where
// they count as zero; its labels are counted and gathered in entry order.
TEST_F(ChartLegendTest, RenderersBindPointsByTheEmptyCellMode) {
  const struct {
    const char* mode;
    std::vector<int32_t> bound;
  } kCases[] = {{"gap", {0, 2, 4}}, {"span", {0, 2, 4}}, {"zero", {0, 1, 2, 3, 4}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    const std::string withMode =
        space(plotArea("<c:lineChart><c:grouping val=\"standard\"/>" + series(0, {"1", "", "3", "", "5"}, "", kShowValue) +
                       "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + axes()) +
              "<c:dispBlanksAs val=\"" + c.mode + "\"/>");
    ASSERT_NE(paint(withMode, 400, 300, nullptr), nullptr);
    const ChartSeriesRenderer* r = frame_->drawable()->getPlot()->getRendererAt(0);
    EXPECT_EQ(r->boundPoints(), c.bound);
    std::vector<ChartDataLabelDrawable*> labels;
    r->collectDataLabels(&labels);
    EXPECT_EQ(static_cast<int32_t>(labels.size()), r->countDataLabels());
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0]->text(), "1");
  }
}

// The plot's list of one renderer's data labels: refilled for the
// renderer asked, two handles per label from the last, kept while the
// label list is the selection and dropped for any other.
TEST_F(ChartLegendTest, DataLabelListsGatherOneSeriesLabels) {
  const std::string xml = space(plotArea(
      barChart("col", "clustered", series(0, {"10", "20"}, "", kShowValue) + series(1, {"5", "6"})) + axes()));
  ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
  ChartPlotBase* plot = frame_->drawable()->getPlot();
  ChartDataLabelList* list = plot->getDataLabelList(plot->getRendererAt(0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getKind(), kChartKindLabels);
  EXPECT_TRUE(list->isSelectable());
  ASSERT_EQ(list->labels().size(), 2u);
  EXPECT_EQ(list->getModel(), plot->getRendererAt(0)->series()->dataLabel.get());
  std::vector<xlsRect> handles;
  list->selectionHandles(&handles);
  ASSERT_EQ(handles.size(), 4u);
  const ChartDataLabelDrawable* last = list->labels()[1];
  EXPECT_EQ(handles[0].x + 2, last->x);
  EXPECT_EQ(handles[1].x + 2, last->x + last->width);
  EXPECT_EQ(handles[0].y + 2, last->y + last->height / 2);
  // The unlabelled series' list is empty and not selectable.
  EXPECT_EQ(plot->getDataLabelList(plot->getRendererAt(1)), list);
  EXPECT_TRUE(list->labels().empty());
  EXPECT_FALSE(list->isSelectable());
  plot->dropStaleLabelList(kChartKindLabels);
  EXPECT_NE(plot->labelList(), nullptr);
  plot->dropStaleLabelList(kChartKindPlot);
  EXPECT_EQ(plot->labelList(), nullptr);
}

TEST_F(ChartLegendTest, ValueLabelsSitOutsideTheEndsOfTheirBars) {
  const std::string xml =
      space(plotArea(barChart("col", "clustered", series(0, {"10", "-20", "35"}, "", kShowValue)) + axes()));
  ASSERT_NE(paint(xml, 400, 300, "labels-columns"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  auto* bars = static_cast<ChartBarSeries*>(plot->getRendererAt(0));
  ASSERT_EQ(bars->getEntryCount(), 3);
  const char* texts[] = {"10", "-20", "35"};
  for (int32_t i = 0; i < 3; ++i) {
    ChartPointEntry* e = bars->getEntry(i);
    ASSERT_TRUE(e->hasLabel()) << i;
    const ChartDataLabelDrawable* label = e->labelView();
    EXPECT_EQ(label->text(), texts[i]);
    const xlsRect& bar = bars->getBarRect(i);
    // Centred on the bar, above a positive one and below a negative one.
    EXPECT_NEAR(label->x + label->width / 2, bar.x + bar.width / 2, 1) << i;
    if (i == 1) {
      EXPECT_GE(label->y, bar.y + bar.height) << i;
    } else {
      EXPECT_LE(label->y + label->height, bar.y) << i;
    }
  }
  // A bar's point entry shows eight handles on its outline.
  std::vector<xlsRect> handles;
  bars->getEntry(0)->selectionHandles(&handles);
  ASSERT_EQ(handles.size(), 8u);
  const xlsRect& first = bars->getBarRect(0);
  EXPECT_EQ(handles[0].x + 2, first.x);
  EXPECT_EQ(handles[4].y + 2, first.y + first.height - 1);
  // Stacked columns put their labels in the middle of the bars.
  const std::string stacked = space(plotArea(
      barChart("col", "stacked", series(0, {"10", "20"}, "", kShowValue) + series(1, {"30", "5"}, "", kShowValue),
               "<c:overlap val=\"100\"/>") +
      axes()));
  ASSERT_NE(paint(stacked, 400, 300, "labels-stacked"), nullptr);
  plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  for (int32_t r = 0; r < 2; ++r) {
    bars = static_cast<ChartBarSeries*>(plot->getRendererAt(r));
    for (int32_t i = 0; i < 2; ++i) {
      const ChartDataLabelDrawable* label = bars->getEntry(i)->labelView();
      ASSERT_NE(label, nullptr);
      const xlsRect& bar = bars->getBarRect(i);
      EXPECT_NEAR(label->y + label->height / 2, bar.y + bar.height / 2, 1) << r << "," << i;
    }
  }
}

// Labels "from cells": each point's label is a custom text made of a field
// whose text stands in for the cells' values; the cells themselves sit in an
// extension of the series.
TEST_F(ChartLegendTest, LabelsOfCellRangeFieldsStayAtTheirPoints) {
  std::string labels = "<c:dLbls>";
  for (int i = 0; i < 6; ++i)
    labels += "<c:dLbl><c:idx val=\"" + std::to_string(i) +
              "\"/><c:layout/><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:fld id=\"{6E0B6F0A-0000-0000-0000-00000000000" +
              std::to_string(i) +
              "}\" type=\"CELLRANGE\"><a:rPr lang=\"en-US\"/><a:pPr/><a:t>[CELLRANGE]</a:t></a:fld><a:endParaRPr "
              "lang=\"en-US\"/></a:p></c:rich></c:tx><c:dLblPos val=\"outEnd\"/><c:showLegendKey val=\"0\"/>"
              "<c:showVal val=\"0\"/><c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent val=\"0\"/>"
              "<c:showBubbleSize val=\"0\"/><c:extLst><c:ext uri=\"{CE6537A1-D6FC-4f65-9D91-7224C49458BB}\" "
              "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\"><c15:dlblFieldTable/>"
              "<c15:showDataLabelsRange val=\"1\"/></c:ext></c:extLst></c:dLbl>";
  labels += "<c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/><c:showCatName val=\"0\"/><c:showSerName val=\"0\"/>"
            "<c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/><c:extLst><c:ext "
            "uri=\"{CE6537A1-D6FC-4f65-9D91-7224C49458BB}\" "
            "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\"><c15:showDataLabelsRange "
            "val=\"1\"/><c15:showLeaderLines val=\"0\"/></c:ext></c:extLst></c:dLbls>";
  std::string range = "<c:extLst><c:ext uri=\"{02D57815-91ED-43cb-92C2-25804820EDAC}\" "
                      "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\"><c15:datalabelsRange>"
                      "<c15:f>Sheet1!$C$2:$C$7</c15:f><c15:dlblRangeCache><c:ptCount val=\"6\"/>";
  for (int i = 0; i < 6; ++i)
    range += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>n" + std::to_string(i) + "</c:v></c:pt>";
  range += "</c15:dlblRangeCache></c15:datalabelsRange></c:ext></c:extLst>";
  std::string ser = series(0, {"10", "20", "30", "25", "15", "5"}, "", labels);
  ser.insert(ser.rfind("</c:ser>"), range);
  const std::string xml = space(plotArea(barChart("col", "clustered", ser) + axes()));
  ASSERT_NE(paint(xml, 500, 300, "labels-cell-range"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  auto* bars = static_cast<ChartBarSeries*>(plot->getRendererAt(0));
  ASSERT_EQ(bars->getEntryCount(), 6);
  for (int32_t i = 0; i < 6; ++i) {
    ChartPointEntry* e = bars->getEntry(i);
    ASSERT_TRUE(e->hasLabel()) << i;
    const ChartDataLabelDrawable* label = e->labelView();
    ASSERT_NE(label, nullptr) << i;
    // Every point shows its label, centred over its own bar.
    const xlsRect& bar = bars->getBarRect(i);
    EXPECT_NEAR(label->x + label->width / 2, bar.x + bar.width / 2, 1) << i;
    EXPECT_LE(label->y + label->height, bar.y) << i;
    EXPECT_FALSE(label->text().empty()) << i;
  }
}

TEST_F(ChartLegendTest, LabelsStayInsideTheChart) {
  // A bar reaching the top of the plot keeps its label within the chart.
  const std::string xml = space(plotArea(
      barChart("col", "clustered", series(0, {"50", "50"}, "", kShowValue)) +
      axes("<c:max val=\"50\"/><c:min val=\"0\"/>")));
  ASSERT_NE(paint(xml, 300, 200, nullptr), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  auto* bars = static_cast<ChartBarSeries*>(plot->getRendererAt(0));
  for (int32_t i = 0; i < 2; ++i) {
    const ChartDataLabelDrawable* label = bars->getEntry(i)->labelView();
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->y, 0);
    EXPECT_LE(label->y + label->height, 200);
  }
}

TEST_F(ChartTextModel, ChartLeaderLines_HitsWithinThreePixels) {
  ChartLeaderLine line;
  line.set(0, 0, 100, 0);
  EXPECT_TRUE(line.hit(50, 3));
  EXPECT_FALSE(line.hit(50, 4));
  EXPECT_TRUE(line.hit(-3, 0));
  EXPECT_FALSE(line.hit(104, 0));
  xlsRect r;
  line.set(10, 40, 4, 20);
  line.getBounds(&r);
  EXPECT_EQ(r.x, 4);
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.width, 6);
  EXPECT_EQ(r.height, 20);
}

// ---- value extremes ---------------------------------------------------------------------

TEST_F(ChartTextModel, ChartRanges_ErrorBarsWidenTheExtremes) {
  struct Case {
    const char* what;
    int16_t valueType;
    int16_t barType;
    double value;
    double min, max;
  } cases[] = {
      // Values 2, 8, 5.
      {"fixed 3 both ways", xlsChartErrorBars::kFixed, 0, 3, -1, 11},
      {"10 % plus only", xlsChartErrorBars::kPercent, 1, 10, 2, 8.8},
      {"minus 5", xlsChartErrorBars::kFixed, 2, 5, -3, 8},
      // Mean 5, sample deviation 3: one deviation around the mean.
      {"one standard deviation", xlsChartErrorBars::kStdDev, 0, 1, 2, 8},
  };
  for (const Case& c : cases) {
    xlsChartModel chart;
    chart.initChildren();
    xlsChart* plot = chart.getPlot();
    xlsChartSeries* s = plot->addSeries(0);
    s->setPointCount(3);
    s->setValue(0, 2), s->setValue(1, 8), s->setValue(2, 5);
    xlsChartErrorBars& bars = s->options.errorBars[0];
    bars.present = 1;
    bars.valueType = c.valueType;
    bars.barType = c.barType;
    bars.value = c.value;
    EXPECT_DOUBLE_EQ(plot->valueExtreme(0, true), c.min) << c.what;
    EXPECT_DOUBLE_EQ(plot->valueExtreme(0, false), c.max) << c.what;
  }
  // Stacked: the top of the stack and the bar end of its last series.
  xlsChartModel chart;
  chart.initChildren();
  xlsChart* plot = chart.getPlot();
  xlsChartSeries* a = plot->addSeries(0);
  xlsChartSeries* b = plot->addSeries(1);
  a->setPointCount(1), b->setPointCount(1);
  a->setValue(0, 4), b->setValue(0, 3);
  b->options.errorBars[0].present = 1;
  b->options.errorBars[0].value = 10;  // fixed: 3 + 10 reaches past the stack of 7
  plot->setGrouping(true, false);
  EXPECT_DOUBLE_EQ(plot->stackedExtreme(0, false), 13);
  EXPECT_DOUBLE_EQ(plot->stackedExtreme(0, true), -7);
  // Custom amounts shorter than the series give nothing past their end.
  b->options.errorBars[0].valueType = xlsChartErrorBars::kCustom;
  EXPECT_DOUBLE_EQ(plot->stackedExtreme(0, false), 7);
  // Scatter: X bars reach below zero and keep the minimum they set.
  xlsChartModel xy;
  xy.initChildren();
  xy.setChartType(xlsChartModel::kScatter);
  xlsChartSeries* p = xy.getPlot()->addSeries(0);
  p->setPointCount(2);
  p->setCategory(0, "10"), p->setCategory(1, "20");
  p->setValue(0, 1), p->setValue(1, 2);
  EXPECT_DOUBLE_EQ(xy.getPlot()->xExtreme(true), 0);  // the five-sixths rule
  p->options.errorBars[1].present = 1;
  p->options.errorBars[1].value = 12;
  EXPECT_DOUBLE_EQ(xy.getPlot()->xExtreme(true), -2);
  EXPECT_DOUBLE_EQ(xy.getPlot()->xExtreme(false), 32);
}

TEST_F(ChartTextModel, ChartRanges_ExtremesPlainStackedAndScatter) {
  xlsChartModel chart;
  chart.initChildren();
  xlsChart* plot = chart.getPlot();
  EXPECT_EQ(plot->valueExtreme(0, true), 0.0);
  EXPECT_EQ(plot->valueExtreme(0, false), 0.0);
  xlsChartSeries* a = plot->addSeries(0);
  xlsChartSeries* b = plot->addSeries(1);
  a->setPointCount(2), b->setPointCount(2);
  a->setValue(0, 30), a->setValue(1, 5);
  b->setValue(0, -10), b->setValue(1, 7);
  EXPECT_EQ(plot->valueExtreme(0, true), -10);
  EXPECT_EQ(plot->valueExtreme(0, false), 30);
  plot->setGrouping(true, false);
  EXPECT_DOUBLE_EQ(plot->stackedExtreme(0, false), 30);
  EXPECT_DOUBLE_EQ(plot->stackedExtreme(0, true), -10);
  EXPECT_DOUBLE_EQ(plot->stackedSum(0, 1, false), 12);
  EXPECT_DOUBLE_EQ(plot->maxSeriesTotal(), 35);
  {
    // Percent stacks of 30 and -10 in one category reach +75 and -25.
    xlsChartModel one;
    one.initChildren();
    xlsChart* p = one.getPlot();
    xlsChartSeries* x = p->addSeries(0);
    xlsChartSeries* y = p->addSeries(1);
    x->setPointCount(1), y->setPointCount(1);
    x->setValue(0, 30), y->setValue(0, -10);
    p->setGrouping(true, true);
    EXPECT_DOUBLE_EQ(p->stackedExtreme(0, false), 75);
    EXPECT_DOUBLE_EQ(p->stackedExtreme(0, true), -25);
  }
  // Scatter X axes start at zero unless the smallest X is near the largest.
  chart.setChartType(xlsChartModel::kScatter);
  a->setCategory(0, "10"), a->setCategory(1, "11");
  b->setCategory(0, "10.5"), b->setCategory(1, "x");
  EXPECT_EQ(plot->xExtreme(true), 10);
  a->setCategory(0, "2");
  EXPECT_EQ(plot->xExtreme(true), 0);
  EXPECT_EQ(plot->xExtreme(false), 11);
}

// ---- titles ---------------------------------------------------------------------------

TEST_F(ChartTextModel, ChartTitles_TurnedBoxesAndAngles) {
  EXPECT_EQ(ChartTitleDrawable::layoutAngle(90), 90);
  EXPECT_EQ(ChartTitleDrawable::layoutAngle(135), 44);
  EXPECT_EQ(ChartTitleDrawable::layoutAngle(255), 73);
  EXPECT_EQ(ChartTitleDrawable::paintAngle(135), 45);
  EXPECT_EQ(ChartTitleDrawable::paintAngle(30), -30);
  // A 1000 x 400 chart with 20-pixel lines: W0 800, H 160.
  int32_t w = 0, h = 0;
  ChartTitleDrawable::turnedBox(800, 160, 90, &w, &h);
  EXPECT_EQ(w, 159);
  EXPECT_EQ(h, 800);
  ChartTitleDrawable::turnedBox(800, 160, 45, &w, &h);
  EXPECT_EQ(w, 113);
  EXPECT_EQ(h, 113);
  int32_t ex = 0, ey = 0;
  ChartTitleDrawable::rotatedHalves(200, 30, 90, &ex, &ey);
  EXPECT_NEAR(ex, 15, 1);
  EXPECT_NEAR(ey, 100, 1);
  ChartTitleDrawable::rotatedHalves(200, 30, 0, &ex, &ey);
  EXPECT_EQ(ex, 100);
  EXPECT_EQ(ey, 15);
}

TEST_F(ChartLegendTest, ChartTitlesAreCentredAndLongOnesWrap) {
  const std::string bars = barChart("col", "clustered", series(0, {"1", "2"}));
  const auto titled = [&](const std::string& text) {
    return space("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>" + text +
                 "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>" + plotArea(bars + axes()));
  };
  ASSERT_NE(paint(titled("Sales"), 600, 400, "title-short"), nullptr);
  ChartTitleDrawable* t = frame_->drawable()->getTitleDrawable();
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR(t->x + t->width / 2, 300, 1);
  EXPECT_EQ(t->lines().size(), 1u);
  const xlsRect& plot = *frame_->drawable()->getPlot();
  EXPECT_GE(plot.y, t->y + t->height);
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "word ";
  ASSERT_NE(paint(titled(longText), 400, 300, "title-long"), nullptr);
  t = frame_->drawable()->getTitleDrawable();
  ASSERT_NE(t, nullptr);
  EXPECT_GT(t->lines().size(), 1u);
  EXPECT_LE(t->width, 320);  // 0.8 of the chart
  EXPECT_LE(t->height, 120);  // 0.4 of the chart
}

// A title longer than its box ends on the last line that fits: three
// characters of that line give way to "..." (whole words here, so the cut
// takes the line's last word and leaves the space before it).
TEST_F(ChartLegendTest, OverlongTitlesGiveUpThreeCharactersOfTheirLastLine) {
  const std::string bars = barChart("col", "clustered", series(0, {"1", "2"}));
  std::string text;
  for (int i = 10; i < 99; ++i) text += "w" + std::to_string(i) + " ";
  text.pop_back();
  ASSERT_NE(paint(space("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>" + text +
                        "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>" +
                        plotArea(bars + axes())),
                  300, 120, "title-cut"),
            nullptr);
  ChartTitleDrawable* t = frame_->drawable()->getTitleDrawable();
  ASSERT_NE(t, nullptr);
  const std::vector<std::string>& lines = t->lines();
  ASSERT_GE(lines.size(), 1u);
  const std::string& last = lines.back();
  ASSERT_GE(last.size(), 3u);
  ASSERT_EQ(last.substr(last.size() - 3), "...");
  std::string kept;
  for (size_t i = 0; i + 1 < lines.size(); ++i) kept += lines[i] + " ";
  kept += last.substr(0, last.size() - 3);
  ASSERT_LT(kept.size() + 3, text.size());
  EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << kept;
  // The three characters given up are the line's last word, then its end.
  const std::string dropped = text.substr(kept.size(), 3);
  EXPECT_EQ(dropped.find(' '), std::string::npos) << dropped;
  EXPECT_EQ(text[kept.size() + 3], ' ');
}

TEST_F(ChartTextModel, ChartStyleColours_SettingAStyleFormatsTheWholeChart) {
  xlsChartModel chart;
  chart.initChildren();
  StyleHost host;
  chart.setHost(&host);
  xlsChartStyle::setChartStyle(&chart, 0, false);
  EXPECT_EQ(chart.styleNumber, 1);
  // Style 45: dark chart area without a border, light texts.
  xlsChartStyle::setChartStyle(&chart, 45, false);
  const xlsChartArea& area = chart.getChartAreaText()->area;
  EXPECT_EQ(area.fill.pattern, 1);
  EXPECT_EQ(rgbOf(chart, area.fill.foreColor), 0u);
  EXPECT_EQ(area.line.style, kChartNoLine);
  EXPECT_EQ(rgbOf(chart, chart.getChartAreaText()->colorIndex), 0xFFFFFFu);
  EXPECT_EQ(rgbOf(chart, chart.legend().colorIndex), 0xFFFFFFu);
  EXPECT_EQ(rgbOf(chart, chart.getPlot()->getCategoryAxis()->colorIndex), 0xFFFFFFu);
  // Style 2, plain: no chart-area box; the normal treatment has one.
  xlsChartStyle::setChartStyle(&chart, 2, true);
  EXPECT_EQ(chart.getChartAreaText()->area.fill.pattern, 0);
  EXPECT_EQ(chart.getChartAreaText()->area.line.style, kChartNoLine);
  xlsChartStyle::setChartStyle(&chart, 2, false);
  EXPECT_EQ(chart.getChartAreaText()->area.fill.pattern, 1);
  EXPECT_EQ(chart.getChartAreaText()->area.line.style, 1);
  EXPECT_EQ(rgbOf(chart, chart.getChartAreaText()->colorIndex), 0u);
  // Style 36 fills the plot area with accent 2 lightened by 0.8.
  xlsChartStyle::setChartStyle(&chart, 36, false);
  EXPECT_EQ(rgbOf(chart, chart.getPlot()->plotArea.fill.foreColor), xlsChartStyle::lighten(0xC0504D, 0.8));
  EXPECT_EQ(chart.getPlot()->plotArea.fill.pattern, 1);
  // A 3-D plot: the walls and the floor alike take the style's fill where
  // they have none, and lose an automatic pattern in the plain rows.
  chart.getPlot()->is3D = 1;
  const struct {
    int32_t style;
    int32_t pattern;
    uint32_t fore;
  } sides[] = {
      {36, 1, xlsChartStyle::lighten(0xC0504D, 0.8)},
      {45, 1, xlsChartStyle::lighten(0, 0.05)},
  };
  for (const auto& c : sides) {
    chart.styleNumber = c.style;
    for (xlsChartArea* side : {&chart.getPlot()->walls, &chart.getPlot()->floor}) side->fill.setPattern(0);
    xlsChartStyle::applyAxesStyle(&chart, false);
    for (const xlsChartArea* side : {&chart.getPlot()->walls, &chart.getPlot()->floor}) {
      EXPECT_EQ(side->fill.pattern, c.pattern) << c.style;
      EXPECT_EQ(rgbOf(chart, side->fill.foreColor), c.fore) << c.style;
    }
  }
  chart.styleNumber = 2;
  for (xlsChartArea* side : {&chart.getPlot()->walls, &chart.getPlot()->floor}) {
    side->fill.set(1, 10, 0, 0);
    side->fill.patternAuto = 1;
  }
  xlsChartStyle::applyAxesStyle(&chart, false);
  EXPECT_EQ(chart.getPlot()->walls.fill.pattern, 0);
  EXPECT_EQ(chart.getPlot()->floor.fill.pattern, 0);
  chart.setHost(nullptr);
}

TEST_F(ChartLegendTest, HostileLabelsAndLegendsStayBounded) {
  // A pie of 30,000 points, every one labelled with its percentage, and
  // its legend; then a label offset far out of range.
  std::vector<std::string> values(30000, "1");
  values[0] = "0";
  const std::string labels =
      "<c:dLbls><c:showVal val=\"0\"/><c:showPercent val=\"1\"/><c:showLeaderLines val=\"1\"/></c:dLbls>";
  ASSERT_NE(paint(space(plotArea(pieChart(series(0, values, "", labels))) + legendAt("b")), 300, 200, nullptr), nullptr);
  EXPECT_GT(legend()->entryCount(), 0);
  const xlsChartSeries* s = frame_->model()->getPlot()->getSeries(0);
  const std::vector<int32_t> p = s->percentages();
  EXPECT_EQ(std::accumulate(p.begin(), p.end(), 0), 100);
  const std::string far = space(plotArea(barChart("col", "clustered", series(0, {"1", "2"})) +
                                         axes("", "", "", "<c:lblOffset val=\"2000000000\"/>")));
  ASSERT_NE(paint(far, 300, 200, nullptr), nullptr);
  EXPECT_EQ(ChartAxisObj::labelGap(2000000000, 12), 40);
  // 20,000 categories turned by the file (no automatic fitting) draw at
  // most one label per pixel of the axis.
  std::vector<std::string> cats(20000, "Category name"), many(20000, "1");
  const std::string txPr = "<c:txPr><a:bodyPr rot=\"-2700000\"/><a:p><a:pPr><a:defRPr/></a:pPr></a:p></c:txPr>";
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", withCategories(0, cats, many)) + axes("", "", "", txPr))),
                  400, 300, nullptr),
            nullptr);
  EXPECT_EQ(ChartAxisObj::labelGap(-5, 12), 0);
}

TEST_F(ChartLegendTest, StackedAndFixedTurnsOfCategoryLabels) {
  std::vector<std::string> cats, values;
  for (int i = 0; i < 5; ++i) cats.push_back("Label" + std::to_string(i)), values.push_back("3");
  const auto chartWith = [&](const std::string& bodyPr) {
    const std::string txPr = "<c:txPr>" + bodyPr + "<a:p><a:pPr><a:defRPr/></a:pPr></a:p></c:txPr>";
    return space(plotArea(barChart("col", "clustered", withCategories(0, cats, values)) + axes("", "", "", txPr)));
  };
  ASSERT_NE(paint(chartWith("<a:bodyPr/>"), 500, 300, "axis-flat"), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  const int32_t flat = plot->innerRect().height;
  EXPECT_EQ(plot->getPlotArea(0)->categoryAxis.shownRotation, 0);
  // Stacked letters take a column of lines; a fixed -45 turn is kept.
  ASSERT_NE(paint(chartWith("<a:bodyPr vert=\"wordArtVert\"/>"), 500, 300, "axis-stacked"), nullptr);
  plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  EXPECT_EQ(plot->getPlotArea(0)->categoryAxis.shownRotation, 255);
  EXPECT_LT(plot->innerRect().height, flat - 40);
  ASSERT_NE(paint(chartWith("<a:bodyPr rot=\"-2700000\"/>"), 500, 300, "axis-45"), nullptr);
  plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  EXPECT_EQ(plot->getPlotArea(0)->categoryAxis.shownRotation, 45);
  EXPECT_LT(plot->innerRect().height, flat);
}

// The category labels of a vertical axis (a bar chart) end one label gap
// left of the axis line, whatever its tick marks: they stood beyond the
// outward ticks as value labels do.
TEST_F(ChartLegendTest, VerticalCategoryLabelsStandTheLabelGapFromTheirAxis) {
  const auto dark = [&](int32_t x, int32_t y) {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint16_t v = reinterpret_cast<const uint16_t*>(m_dib->bits())[y * w + x];
    return (v >> 11) < 12 && ((v >> 5) & 63) < 24 && (v & 31) < 12;
  };
  for (const char* ticks : {"out", "cross", "none"}) {
    for (int offset : {50, 100}) {
      SCOPED_TRACE(std::string(ticks) + " " + std::to_string(offset));
      const std::string catExtra = std::string("<c:majorTickMark val=\"") + ticks + "\"/><c:lblOffset val=\"" +
                                   std::to_string(offset) + "\"/>";
      ASSERT_NE(paint(space(plotArea(barChart("bar", "clustered", withCategories(0, {"H", "H"}, {"1", "2"})) +
                                     axes("", "", "", catExtra))),
                      500, 400, nullptr),
                nullptr);
      xlsChartModel* chart = frame_->model();
      const xlsChartAxis* m = chart->getPlot()->getCategoryAxis();
      ChartGraphics g(nullptr, chart->getPalette(), 96, 10000);
      g.setDefaultFace(chart->getChartAreaText()->faceName);
      g.selectFont(m->fontHeightTwips > 0 ? m->fontHeightTwips : chart->getChartAreaText()->heightTwips, false,
                   m->colorIndex, m->faceName);
      const int32_t gap = std::max(1, ChartAxisObj::labelGap(offset, g.lineHeight()));
      auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
      const ChartAxisObj& cat = plot->getPlotArea(0)->categoryAxis;
      ASSERT_TRUE(cat.vertical);
      // The label's ink at the middle of its category, right to left.
      const int32_t lineX = cat.line().x1, row = (cat.drawnTick(0) + cat.drawnTick(1) + 1) / 2;
      int32_t right = -1;
      for (int32_t x = lineX - 1; x >= 0 && right < 0; --x)
        for (int32_t y = row - 3; y <= row + 3; ++y)
          if (dark(x, y)) {
            right = x;
            break;
          }
      ASSERT_GE(right, 0);
      EXPECT_GE(lineX - right - 1, gap - 1);
      EXPECT_LE(lineX - right - 1, gap + 2);
    }
  }
}

// Unturned names under a horizontal axis sit one and a half label gaps
// below the axis line, their band: a larger offset moves them down by one
// and a half times the larger gap; the largest offset keeps them inside
// the chart (they fell past its edge).
TEST_F(ChartLegendTest, HorizontalCategoryLabelsStandOneAndAHalfGapsBelowTheirAxis) {
  const auto dark = [&](int32_t x, int32_t y) {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint16_t v =
        reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32))[x];
    return (v >> 11) < 12 && ((v >> 5) & 63) < 24 && (v & 31) < 12;
  };
  int32_t tops[3] = {0, 0, 0}, gaps[3] = {0, 0, 0}, bottom = 0, chartBottom = 0;
  const int offsets[3] = {0, 100, 1000};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(offsets[k]);
    const std::string catExtra = "<c:majorTickMark val=\"none\"/><c:lblOffset val=\"" + std::to_string(offsets[k]) + "\"/>";
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", withCategories(0, {"H", "H"}, {"1", "2"})) +
                                   axes("", "", "", catExtra))),
                    500, 400, nullptr),
              nullptr);
    xlsChartModel* chart = frame_->model();
    const xlsChartAxis* m = chart->getPlot()->getCategoryAxis();
    ChartGraphics g(nullptr, chart->getPalette(), 96, 10000);
    g.setDefaultFace(chart->getChartAreaText()->faceName);
    g.selectFont(m->fontHeightTwips > 0 ? m->fontHeightTwips : chart->getChartAreaText()->heightTwips, false,
                 m->colorIndex, m->faceName);
    gaps[k] = std::max(1, ChartAxisObj::labelGap(offsets[k], g.lineHeight()));
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    const ChartAxisObj& cat = plot->getPlotArea(0)->categoryAxis;
    ASSERT_FALSE(cat.vertical);
    // The first ink below the axis line at the middle of the first category.
    const int32_t lineY = cat.line().y1, column = (cat.drawnTick(0) + cat.drawnTick(1) + 1) / 2;
    int32_t top = -1, last = -1;
    for (int32_t y = lineY + 2; y < 400; ++y)
      for (int32_t x = column - 3; x <= column + 3; ++x)
        if (dark(x, y)) {
          if (top < 0) top = y;
          last = y;
          break;
        }
    ASSERT_GE(top, 0);
    tops[k] = top;
    bottom = last;
    chartBottom = frame_->drawable()->y + frame_->drawable()->height;
  }
  EXPECT_NEAR(tops[1] - tops[0], (gaps[1] * 3 / 2) - (gaps[0] * 3 / 2), 1);
  EXPECT_LT(bottom, chartBottom);
}

// Box keys stand three key widths wide beside the line keys of a
// combination chart, not in a stock chart, and in a chart of boxes only
// when one has a trendline.
TEST_F(ChartLegendTest, BoxKeysWidenOnlyBesideLinesOfCombinationsAndTrendlines) {
  const std::string bars = barChart("col", "clustered", series(0, {"1", "2"}, "Bars"));
  const std::string line = "<c:lineChart><c:grouping val=\"standard\"/>" + series(1, {"2", "3"}, "Line") +
                           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>";
  const std::string stock = "<c:stockChart>" + series(1, {"3", "4"}, "High") + series(2, {"1", "2"}, "Low") +
                            series(3, {"2", "3"}, "Close") + "<c:hiLowLines/><c:axId val=\"11\"/><c:axId val=\"22\"/></c:stockChart>";
  const std::string trend = "<c:trendline><c:trendlineType val=\"linear\"/></c:trendline>";
  const struct {
    const char* what;
    std::string plot;
    bool wide;
  } kCases[] = {{"combination", bars + line, true},
                {"stock with volume", bars + stock, false},
                {"bars with a trendline", barChart("col", "clustered", series(0, {"1", "2"}, "Bars", trend)), true},
                {"bars alone", bars, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(paint(space(plotArea(c.plot + axes()) + "<c:legend><c:legendPos val=\"r\"/></c:legend>"), 500, 300, nullptr),
              nullptr);
    const ChartLegendDrawable* legend = frame_->drawable()->getLegendDrawable();
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->widensBoxKeys(), c.wide);
  }
}

TEST_F(ChartLegendTest, ManuallyPlacedLegendsKeepTheirBox) {
  const std::string bars = barChart("col", "clustered", series(0, {"1", "2"}, "North") + series(1, {"3", "4"}, "South") +
                                                             series(2, {"5", "6"}, "East"));
  const std::string manual =
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.1\"/><c:y val=\"0.2\"/>"
      "<c:w val=\"0.5\"/><c:h val=\"0.25\"/></c:manualLayout></c:layout>";
  // In a document or a presentation the entries are laid out in the box
  // the file stores; at the side they stay stacked while one column is
  // tall enough.
  embedded_ = 1;
  ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt("r", manual)), 600, 400, nullptr), nullptr);
  ASSERT_EQ(legend()->entryCount(), 3);
  EXPECT_LT(legend()->entry(0).keyRect.y, legend()->entry(1).keyRect.y);
  EXPECT_EQ(legend()->entry(0).keyRect.x, legend()->entry(1).keyRect.x);
  ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt("b", manual)), 600, 400, "legend-manual"), nullptr);
  ChartLegendDrawable* l = legend();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->x, 60);
  EXPECT_EQ(l->y, 80);
  EXPECT_EQ(l->width, 300);
  EXPECT_EQ(l->height, 100);
  // Three short entries fit side by side in the wide box.
  ASSERT_EQ(l->entryCount(), 3);
  EXPECT_EQ(l->entry(0).keyRect.y, l->entry(2).keyRect.y);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_GE(l->entry(i).keyRect.x, 60);
    EXPECT_LE(l->entry(i).textRect.x + l->entry(i).textRect.width, 360);
  }
  // Out-of-range fractions are kept inside the chart.
  const std::string far =
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"5\"/><c:y val=\"-3\"/>"
      "</c:manualLayout></c:layout>";
  ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt("r", far)), 600, 400, nullptr), nullptr);
  l = legend();
  EXPECT_LE(l->x + l->width, 600);
  EXPECT_GE(l->y, 0);
  // A sized legend that reaches the chart's right edge ends two pixels
  // before it; one short of the edge stays where the file puts it.
  struct Sized {
    const char* x;
    int32_t left;
  };
  for (const Sized& c : {Sized{"0.7", 418}, Sized{"0.8", 418}, Sized{"0.6", 360}}) {
    SCOPED_TRACE(c.x);
    const std::string sized = std::string("<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/>") +
                              "<c:x val=\"" + c.x + "\"/><c:y val=\"0.2\"/><c:w val=\"0.3\"/><c:h val=\"0.5\"/>" +
                              "</c:manualLayout></c:layout>";
    ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt("r", sized)), 600, 400, nullptr), nullptr);
    l = legend();
    EXPECT_EQ(l->width, 180);
    EXPECT_EQ(l->x, c.left);
  }
  // In a sheet the stored width bounds an automatic layout whose entries
  // take their own height, at the stored corner.
  embedded_ = 0;
  ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt("r", manual)), 600, 400, nullptr), nullptr);
  l = legend();
  ASSERT_EQ(l->entryCount(), 3);
  EXPECT_EQ(l->x, 60);
  EXPECT_EQ(l->y, 80);
  EXPECT_LE(l->width, 300);
  const int32_t t = l->entry(0).textRect.height;
  EXPECT_EQ(l->height, 3 * (t + static_cast<int32_t>(0.8 * t)));
  EXPECT_EQ(l->entry(0).keyRect.x, l->entry(2).keyRect.x);
  const std::string narrow =
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.1\"/><c:y val=\"0.2\"/>"
      "<c:w val=\"0.05\"/><c:h val=\"0.25\"/></c:manualLayout></c:layout>";
  ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt("r", narrow)), 600, 400, nullptr), nullptr);
  EXPECT_LE(legend()->width, 30);
}

// A legend is drawn within the chart: its box and a thick border never
// over the chart's last row and column of pixels, where the chart's own
// frame stands.
TEST_F(ChartLegendTest, LegendsAreDrawnInsideTheChartsLastPixels) {
  const std::string bars = barChart("col", "clustered", series(0, {"1", "2"}, "North") + series(1, {"3", "4"}, "South"));
  const std::string boxed =
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.7\"/><c:y val=\"0.8\"/>"
      "<c:w val=\"0.3\"/><c:h val=\"0.2\"/></c:manualLayout></c:layout><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/>"
      "</a:solidFill><a:ln w=\"50800\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>";
  embedded_ = 1;
  ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt("r", boxed)), 600, 400, nullptr), nullptr);
  ChartLegendDrawable* l = legend();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->y + l->height, 400);
  const auto pixel = [&](int32_t x, int32_t y) {
    const uint16_t v = reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32))[x];
    return ((v >> 11) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3);
  };
  const auto red = [](uint32_t c) { return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40; };
  int32_t inside = 0, edge = 0;
  for (int32_t x = l->x + 4; x < l->x + l->width - 4; ++x) {
    if (red(pixel(x, 397))) ++inside;
    if (red(pixel(x, 399))) ++edge;
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(edge, 0);
  for (int32_t y = l->y + 4; y < 396; ++y) EXPECT_FALSE(red(pixel(599, y))) << y;
}

// A manual layout whose w and h are edges ("edge" modes) puts the legend's
// right and bottom sides there; they were read as its size, so a legend
// from 78 % to 97 % of the width was 97 % wide and pushed onto the plot.
// The entries share the box a line each at least: the box Excel sizes for
// five entries holds the five (a gap of four fifths of a line each dropped
// the last two).
TEST_F(ChartLegendTest, ManualLegendsTakeEdgesAndHoldTheirEntries) {
  std::string five;
  const char* names[] = {"North", "South", "East", "West", "Central"};
  for (int i = 0; i < 5; ++i) five += series(i, {"1", "2"}, names[i]);
  const std::string bars = barChart("col", "clustered", five);
  const std::string edges =
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:wMode val=\"edge\"/>"
      "<c:hMode val=\"edge\"/><c:x val=\"0.78\"/><c:y val=\"0.25\"/><c:w val=\"0.97\"/><c:h val=\"0.75\"/>"
      "</c:manualLayout></c:layout>";
  // The box is the stored one in a document or a presentation.
  embedded_ = 1;
  ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt("r", edges)), 600, 400, "legend-edges"), nullptr);
  ChartLegendDrawable* l = legend();
  ASSERT_NE(l, nullptr);
  EXPECT_NEAR(l->x, 468, 1);
  EXPECT_NEAR(l->y, 100, 1);
  EXPECT_NEAR(l->width, 114, 1);
  EXPECT_NEAR(l->height, 200, 1);
  // A box five lines of its text high and a few pixels more holds the five.
  ASSERT_EQ(l->entryCount(), 5);
  const int32_t lh = l->entry(0).textRect.height;
  ASSERT_GT(lh, 0);
  const double fits = (5 * lh + 4) / 400.0;
  const std::string low =
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.8\"/>"
      "<c:y val=\"0.3\"/><c:w val=\"0.18\"/><c:h val=\"" + std::to_string(fits) + "\"/></c:manualLayout></c:layout>";
  ASSERT_NE(paint(space(plotArea(bars + axes()) + legendAt("r", low)), 600, 400, "legend-low"), nullptr);
  l = legend();
  ASSERT_EQ(l->entryCount(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_LE(l->entry(i).keyRect.y + l->entry(i).keyRect.height, l->y + l->height) << i;
    EXPECT_LE(l->entry(i).textRect.y + l->entry(i).textRect.height, l->y + l->height + 1) << i;
  }
}

TEST_F(ChartTextModel, ChartAxisLabels_RadarLabelsGoAroundTheCircle) {
  const std::vector<ChartAxisObj::RadarLabel> four = ChartAxisObj::placeRadarCategoryLabels(4, 100, 100, 50, 1);
  ASSERT_EQ(four.size(), 4u);
  const int32_t sides[] = {ChartAxisObj::kAbove, ChartAxisObj::kRightOf, ChartAxisObj::kBelow, ChartAxisObj::kLeftOf};
  const int32_t xs[] = {100, 150, 100, 50}, ys[] = {50, 100, 150, 100};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(four[static_cast<size_t>(i)].side, sides[i]) << i;
    EXPECT_EQ(four[static_cast<size_t>(i)].x, xs[i]) << i;
    EXPECT_EQ(four[static_cast<size_t>(i)].y, ys[i]) << i;
  }
  // Every second category only.
  EXPECT_EQ(ChartAxisObj::placeRadarCategoryLabels(10, 0, 0, 10, 2).size(), 5u);
  EXPECT_TRUE(ChartAxisObj::placeRadarCategoryLabels(0, 0, 0, 10, 1).empty());
  const std::vector<int32_t> values = ChartAxisObj::placeRadarValueLabels(5, 200, 100);
  EXPECT_EQ(values, (std::vector<int32_t>{200, 180, 160, 140, 120, 100}));
  EXPECT_EQ(ChartAxisObj::placeRadarValueLabels(1000, 0, 10).size(), 100u);
}

TEST_F(ChartLegendTest, FontFacesOfTheFileReachTheTextsAndTheirDrawing) {
  const std::string txPr = [](const char* face) {
    return std::string("<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1000\"><a:latin typeface=\"") + face +
           "\"/></a:defRPr></a:pPr></a:p></c:txPr>";
  }("DejaVu Serif");
  const std::string title =
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:rPr sz=\"1800\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
      "</a:solidFill><a:latin typeface=\"Liberation Mono\"/></a:rPr><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx>"
      "<c:overlay val=\"0\"/></c:title>";
  const std::string axisFace =
      "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr><a:latin typeface=\"+mn-lt\"/></a:defRPr></a:pPr></a:p></c:txPr>";
  std::string catAx = axes();
  catAx.insert(catAx.find("<c:crossAx val=\"22\"/>"), axisFace);
  const std::string longFace(40, 'F');
  const std::string legend = "<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/><c:txPr><a:bodyPr/><a:p><a:pPr>"
                             "<a:defRPr><a:latin typeface=\"" + longFace + "\"/></a:defRPr></a:pPr></a:p></c:txPr></c:legend>";
  const std::string xml =
      space(title + plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "A")) + catAx) + legend);
  // The chart space's text properties follow the chart element.
  std::string withArea = xml;
  withArea.insert(withArea.find("</c:chartSpace>"), txPr);
  ASSERT_NE(paint(withArea, 400, 300, "font-faces"), nullptr);
  xlsChartModel* chart = frame_->model();
  EXPECT_EQ(chart->getChartAreaText()->faceName, "DejaVu Serif");
  ASSERT_NE(chart->getTitle(), nullptr);
  EXPECT_EQ(chart->getTitle()->faceName, "Liberation Mono");
  EXPECT_EQ(rgbOf(*chart, chart->getTitle()->colorIndex), 0xFF0000u);  // the colour still read beside the face
  // A theme reference is kept and names the theme's face when drawn.
  const xlsChartAxis* category = chart->getPlot()->getCategoryAxis();
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->faceName, "+mn-lt");
  // Faces longer than a font can name are cut to 31 characters.
  EXPECT_EQ(chart->legend().faceName, longFace.substr(0, 31));
  // Texts without a face of their own inherit the chart area's.
  xlsChartDataLabel plain(chart, chart->getPlot()->getSeries(0), nullptr);
  EXPECT_EQ(plain.effectiveFaceName(), "DejaVu Serif");

  // Drawing selects each text's face, the chart area's for the others.
  ChartGraphics g(nullptr, chart->getPalette(), 96, 10000);
  g.setDefaultFace(chart->getChartAreaText()->faceName);
  g.selectFont(200, false, 8);
  EXPECT_EQ(g.selectedFace(), "DejaVu Serif");
  g.selectFont(360, true, 8, chart->getTitle()->faceName);
  EXPECT_EQ(g.selectedFace(), "Liberation Mono");
  EXPECT_GT(g.textWidth("Sales"), 0);
  // Theme references and faceless texts take the theme's faces.
  g.setThemeFonts("Carlito", "Caladea");
  g.selectFont(200, false, 8, category->faceName);
  EXPECT_EQ(g.selectedFace(), "Carlito");
  g.selectFont(200, false, 8, "+mj-lt");
  EXPECT_EQ(g.selectedFace(), "Caladea");
  g.setDefaultFace("");
  g.selectFont(200, false, 8);
  EXPECT_EQ(g.selectedFace(), "Carlito");
}

TEST_F(ChartLegendTest, AutomaticPieTitlesNameTheirSeries) {
  const std::string seriesXml = series(0, {"1", "2"}, "Share");
  ASSERT_NE(paint(space("<c:title><c:overlay val=\"0\"/></c:title>" + plotArea(pieChart(seriesXml))), 400, 300, nullptr),
            nullptr);
  ChartTitleDrawable* t = frame_->drawable()->getTitleDrawable();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->lines().size(), 1u);
  EXPECT_EQ(t->lines()[0], "Share");
}

TEST_F(ChartTextModel, ChartStyleColours_SeriesLinesByStyleRow) {
  const std::string lines = space(plotArea("<c:lineChart><c:grouping val=\"standard\"/>" + series(0, {"1", "2"}) +
                                           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + axes()));
  const std::string bars = space(plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + axes()));
  struct Case {
    const std::string* xml;
    int32_t style;
    int16_t lineStyle;
    int32_t weight;
  };
  const Case cases[] = {{&lines, 2, 1, 45},  {&lines, 26, 1, 105}, {&lines, 10, 1, 75},
                        {&bars, 2, kChartNoLine, 15}, {&bars, 10, 1, 15}, {&bars, 34, 1, 15}};
  for (const Case& c : cases) {
    auto frame = read(*c.xml);
    ASSERT_NE(frame, nullptr);
    frame->model()->styleNumber = c.style;
    const xlsChartSeries* s = frame->model()->getPlot()->getSeries(0);
    xlsLineFormat line;
    frame->drawable()->seriesLine(s, -1, 96, &line);
    EXPECT_EQ(line.style, c.lineStyle) << c.style;
    EXPECT_EQ(line.weight, c.weight) << c.style;
    if (c.lineStyle == 1 && c.xml == &lines) {
      EXPECT_EQ(line.color, frame->drawable()->automaticColour(s, -1));
    }
  }
}

TEST_F(ChartLegendTest, TitlesPlacedByTheFileKeepTheirCorner) {
  const std::string bars = barChart("col", "clustered", series(0, {"1", "2"}));
  const std::string title =
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Placed</a:t></a:r></a:p></c:rich></c:tx>"
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.1\"/><c:y val=\"0.05\"/>"
      "</c:manualLayout></c:layout><c:overlay val=\"0\"/></c:title>";
  ASSERT_NE(paint(space(title + plotArea(bars + axes())), 600, 400, nullptr), nullptr);
  ChartTitleDrawable* t = frame_->drawable()->getTitleDrawable();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->x, 60);
  EXPECT_EQ(t->y, 20);
}

TEST_F(ChartLegendTest, DataLabelsOfAChartAreBounded) {
  // Four labelled series of 26,000 points: the allowance of labels runs
  // out before the last series, which then shows none.
  const std::vector<std::string> values(26000, "1");
  std::string all;
  for (int i = 0; i < 4; ++i) all += series(i, values, "", kShowValue);
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", all) + axes())), 400, 300, nullptr), nullptr);
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  int32_t labelled = 0;
  for (int32_t r = 0; r < plot->getRendererCount(); ++r) labelled += plot->getRendererAt(r)->getEntryCount();
  EXPECT_EQ(labelled, 3 * 26000);
  EXPECT_EQ(plot->getRendererAt(3)->getEntryCount(), 0);
}

TEST_F(ChartTextModel, ChartRanges_TextIndexesAndThePlotAreaFormat) {
  xlsChartModel chart;
  chart.initChildren();
  xlsChart* plot = chart.getPlot();
  plot->getCategoryAxis()->fontIndex = 4;
  plot->getValueAxis(0)->colorIndex = 10;
  xlsChartSeries* s = plot->addSeries(0);
  s->setPointCount(3);
  s->getOrCreateLabel()->colorIndex = 12;
  s->pointAt(2)->dataLabel = std::make_unique<xlsChartDataLabel>(&chart, s, nullptr);
  s->pointAt(2)->dataLabel->fontIndex = 3;
  plot->resetTextIndices();
  EXPECT_EQ(plot->getCategoryAxis()->fontIndex, -1);
  EXPECT_EQ(plot->getValueAxis(0)->colorIndex, -1);
  EXPECT_EQ(s->dataLabel->colorIndex, -1);
  EXPECT_EQ(s->findPoint(2)->dataLabel->fontIndex, -1);
  plot->plotArea.setSolidFill(10);
  const std::unique_ptr<xlsChartFormatRecord> record = plot->createFormatRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->fill.pattern, 1);
  EXPECT_EQ(record->fill.fore, 10);
}

TEST_F(ChartTextModel, ChartStyleColours_VariedColoursByPointOrBySeries) {
  const std::string rings = space(plotArea("<c:doughnutChart><c:varyColors val=\"1\"/>" + series(0, {"1", "2"}) +
                                           series(1, {"3", "4"}) + "<c:holeSize val=\"50\"/></c:doughnutChart>"));
  auto frame = read(rings);
  ASSERT_NE(frame, nullptr);
  const xlsChart* plot = frame->model()->getPlot();
  const xlsChartDrawable* d = frame->drawable();
  // Rings share the colours of their points.
  EXPECT_EQ(d->automaticColour(plot->getSeries(0), 1), d->automaticColour(plot->getSeries(1), 1));
  EXPECT_NE(d->automaticColour(plot->getSeries(0), 0), d->automaticColour(plot->getSeries(0), 1));
  // Two column series colour by series.
  auto columns = read(space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}) + series(1, {"3", "4"})) + axes())));
  ASSERT_NE(columns, nullptr);
  const xlsChart* cp = columns->model()->getPlot();
  EXPECT_EQ(columns->drawable()->automaticColour(cp->getSeries(0), 0), columns->drawable()->automaticColour(cp->getSeries(0), 1));
  EXPECT_NE(columns->drawable()->automaticColour(cp->getSeries(0), 0), columns->drawable()->automaticColour(cp->getSeries(1), 0));
  // A pie varies its slices only when asked to, also with a second series
  // (which it does not show).
  const struct {
    const char* vary;
    int series;
    bool varied;
  } pies[] = {{"1", 1, true}, {"1", 2, true}, {"0", 1, false}, {"0", 2, false}};
  for (const auto& c : pies) {
    SCOPED_TRACE(testing::Message() << "varyColors " << c.vary << ", " << c.series << " series");
    std::string list = series(0, {"1", "2", "3"});
    if (c.series > 1) list += series(1, {"4", "5", "6"});
    auto pie = read(space(plotArea("<c:pieChart><c:varyColors val=\"" + std::string(c.vary) + "\"/>" + list +
                                   "</c:pieChart>")));
    ASSERT_NE(pie, nullptr);
    const xlsChartSeries* first = pie->model()->getPlot()->getSeries(0);
    EXPECT_EQ(pie->drawable()->automaticColour(first, 0) != pie->drawable()->automaticColour(first, 1), c.varied);
  }
  // Without the element the pie family varies its slices and the others do
  // not; a stock chart never varies, whatever it says, and a surface always.
  const struct {
    const char* group;
    const char* vary;  // null: no element
    int expected;
  } groups[] = {{"pieChart", nullptr, 1},      {"doughnutChart", nullptr, 1}, {"pie3DChart", nullptr, 1},
                {"ofPieChart", nullptr, 1},    {"pieChart", "0", 0},          {"barChart", nullptr, 0},
                {"stockChart", "1", 0},        {"surfaceChart", "0", 1},      {"surface3DChart", nullptr, 1}};
  for (const auto& c : groups) {
    SCOPED_TRACE(testing::Message() << c.group << " varyColors " << (c.vary != nullptr ? c.vary : "none"));
    const std::string vary = c.vary != nullptr ? "<c:varyColors val=\"" + std::string(c.vary) + "\"/>" : "";
    auto chart = read(space(plotArea("<c:" + std::string(c.group) + ">" + vary + series(0, {"1", "2", "3"}) +
                                     "</c:" + c.group + ">")));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->model()->getPlot()->varyColors, c.expected);
  }
  // The settings of a group that does not write them: a doughnut's hole of
  // 10 %, negative bubbles shown, a radar without markers.
  const struct {
    const char* group;
    const char* children;
    int holeSize, showNeg, radarStyle;
  } settings[] = {{"doughnutChart", "", 10, -1, -1},
                  {"doughnutChart", "<c:holeSize val=\"50\"/>", 50, -1, -1},
                  {"bubbleChart", "", -1, 1, -1},
                  {"bubbleChart", "<c:showNegBubbles val=\"0\"/>", -1, 0, -1},
                  {"radarChart", "", -1, -1, 0},
                  {"radarChart", "<c:radarStyle val=\"marker\"/>", -1, -1, 1}};
  for (const auto& c : settings) {
    SCOPED_TRACE(testing::Message() << c.group << " " << c.children);
    auto chart = read(space(plotArea("<c:" + std::string(c.group) + ">" + series(0, {"1", "2", "3"}) + c.children +
                                     "</c:" + c.group + ">")));
    ASSERT_NE(chart, nullptr);
    const xlsChartGroupOptions& o = chart->model()->getPlot()->types;
    if (c.holeSize >= 0) EXPECT_EQ(o.holeSize, c.holeSize);
    if (c.showNeg >= 0) EXPECT_EQ(o.showNegBubbles, c.showNeg);
    if (c.radarStyle >= 0) EXPECT_EQ(o.radarStyle, c.radarStyle);
  }
}

// ---- labels of pies, doughnuts and point charts ---------------------------------------

namespace {

std::string percentLabels(const std::string& pos, bool leaders) {
  return "<c:dLbls>" + (pos.empty() ? std::string() : "<c:dLblPos val=\"" + pos + "\"/>") +
         "<c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/><c:showCatName val=\"0\"/><c:showSerName val=\"0\"/>"
         "<c:showPercent val=\"1\"/><c:showBubbleSize val=\"0\"/><c:showLeaderLines val=\"" +
         (leaders ? "1" : "0") + "\"/></c:dLbls>";
}

// The angle of (x, y) about a slice's centre, in degrees counter-clockwise
// (y down), 0..360.
double angleAbout(const PieSlice& s, double x, double y) {
  const double cx = (s.box[0] + s.box[2]) / 2.0, cy = (s.box[1] + s.box[3]) / 2.0;
  double a = std::atan2(cy - y, x - cx) * 180.0 / 3.141592;
  return a < 0 ? a + 360 : a;
}

bool withinSlice(const PieSlice& s, double a) {
  double d = std::fmod(s.startAngle - a, 360.0);
  if (d < 0) d += 360;
  return d <= ChartPieSeries::sweepOf(s) + 1e-9;
}

double distanceFromCentre(const PieSlice& s, double x, double y) {
  const double cx = (s.box[0] + s.box[2]) / 2.0, cy = (s.box[1] + s.box[3]) / 2.0;
  return std::hypot(x - cx, y - cy);
}

}  // namespace

TEST_F(ChartTextModel, ChartPieLabels_MiddleAnglesAndQuadrants) {
  struct Case {
    double start, end;
    int32_t middle, quadrant;
  } cases[] = {
      {90, 0, 45, 1},       // upper right
      {180, 90, 135, 2},    // upper left
      {270, 180, 225, 3},   // lower left
      {360, 270, 315, 4},   // lower right
      {30, 300, 345, 4},    // across 0 degrees: the start taken one turn on
      {450, 90, 270, 3},    // a whole pie starting at the top
      {100, 80, 90, 1},     // 90 itself is the upper right
      {181, 179, 180, 2},   // 180 the upper left
  };
  for (const Case& c : cases) {
    PieSlice s;
    s.startAngle = c.start, s.endAngle = c.end;
    EXPECT_EQ(ChartPieSeries::middleAngle(s), c.middle) << c.start << " " << c.end;
    EXPECT_EQ(ChartPieSeries::quadrantOf(ChartPieSeries::middleAngle(s)), c.quadrant) << c.start << " " << c.end;
  }
}

TEST_F(ChartLegendTest, PieLabelsFitTheirSlicesOrGoOutside) {
  // Large slices take their best-fit labels inside, clear of the centre.
  const std::string big = withCategories(0, {"a", "b", "c", "d"}, {"40", "30", "20", "10"}, percentLabels("", true));
  ASSERT_NE(paint(space(plotArea(pieChart(big))), 500, 500, "pie-labels-inside"), nullptr);
  auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  ASSERT_EQ(pie->slices().size(), 4u);
  const char* texts[] = {"40%", "30%", "20%", "10%"};
  for (const PieSlice& s : pie->slices()) {
    const ChartDataLabelDrawable* d = pie->getEntry(s.pointIndex)->labelView();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(), texts[s.pointIndex]);
    EXPECT_EQ(d->inside, 1) << s.pointIndex;
    const double mx = d->x + d->width / 2.0, my = d->y + d->height / 2.0;
    EXPECT_TRUE(withinSlice(s, angleAbout(s, mx, my))) << s.pointIndex;
    EXPECT_LT(distanceFromCentre(s, mx, my), (s.box[2] - s.box[0]) / 2.0) << s.pointIndex;
    const int32_t cx = (s.box[0] + s.box[2]) / 2, cy = (s.box[1] + s.box[3]) / 2;
    EXPECT_FALSE(cx > d->x && cx < d->x + d->width && cy > d->y && cy < d->y + d->height) << s.pointIndex;
    // Labels inside their slices need no leader.
    const ChartLeaderLine* leader = d->getLeader();
    ASSERT_NE(leader, nullptr);
    EXPECT_TRUE(leader->x1 == leader->x2 && leader->y1 == leader->y2);
  }
  const int32_t withLabels = pie->slices()[0].box[2] - pie->slices()[0].box[0];
  // Without labels the pie keeps its whole radius; best-fit labels of an
  // automatic plot area take a sixth of it.
  ASSERT_NE(paint(space(plotArea(pieChart(withCategories(0, {"a", "b", "c", "d"}, {"40", "30", "20", "10"})))), 500,
                  500, nullptr),
            nullptr);
  pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  const int32_t without = pie->slices()[0].box[2] - pie->slices()[0].box[0];
  EXPECT_NEAR(withLabels / 2, without / 2 - (without / 2 + 3) / 6, 2);

  // Outside-end labels lie beyond the rim, in the direction of their slice.
  const std::string out = withCategories(0, {"a", "b", "c", "d", "e"}, {"25", "25", "20", "15", "15"},
                                         percentLabels("outEnd", false));
  ASSERT_NE(paint(space(plotArea(pieChart(out))), 500, 500, "pie-labels-outside"), nullptr);
  pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  for (const PieSlice& s : pie->slices()) {
    const ChartDataLabelDrawable* d = pie->getEntry(s.pointIndex)->labelView();
    ASSERT_NE(d, nullptr);
    const double mx = d->x + d->width / 2.0, my = d->y + d->height / 2.0;
    EXPECT_GT(distanceFromCentre(s, mx, my), (s.box[2] - s.box[0]) / 2.0) << s.pointIndex;
    EXPECT_TRUE(withinSlice(s, angleAbout(s, mx, my))) << s.pointIndex;
    EXPECT_EQ(d->getLeader(), nullptr);
  }
}

// A best-fit label that cannot stay inside its slice in the upper right
// goes above and to the right of the slice's edge only when that box stays
// within the slice's angles; a thin slice near the top has it centred over
// its edge point instead, clear of the pie.
TEST_F(ChartLegendTest, UpperRightPieLabelsOutsideTheirSliceStayWithinItsAnglesOrCentreAbove) {
  const std::string labels =
      "<c:dLbls><c:dLblPos val=\"bestFit\"/><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/>"
      "<c:showCatName val=\"1\"/><c:showSerName val=\"0\"/><c:showPercent val=\"1\"/>"
      "<c:showBubbleSize val=\"0\"/><c:showLeaderLines val=\"1\"/></c:dLbls>";
  const std::string s = withCategories(0, {"Northern", "South"}, {"5", "95"}, labels);
  ASSERT_NE(paint(space(plotArea(pieChart(s, "<c:firstSliceAng val=\"0\"/>"))), 400, 400, "pie-label-top"), nullptr);
  auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  ASSERT_EQ(pie->slices().size(), 2u);
  const PieSlice& thin = pie->slices()[0].pointIndex == 0 ? pie->slices()[0] : pie->slices()[1];
  ASSERT_EQ(thin.pointIndex, 0);
  const ChartDataLabelDrawable* d = pie->getEntry(0)->labelView();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->inside, 0);
  EXPECT_EQ(d->quadrant, 1);
  const int32_t m = ChartPieSeries::middleAngle(thin);
  const double a = m * 3.14159265358979 / 180.0;
  const int32_t cx = (thin.box[0] + thin.box[2]) / 2, cy = (thin.box[1] + thin.box[3]) / 2;
  const int32_t rx = (thin.box[2] - thin.box[0]) / 2, ry = (thin.box[3] - thin.box[1]) / 2;
  const int32_t ex = cx + static_cast<int32_t>(std::cos(a) * rx), ey = cy - static_cast<int32_t>(std::sin(a) * ry);
  // Centred on the edge point and standing on it.
  EXPECT_NEAR(d->x + d->width / 2, ex, 1);
  EXPECT_NEAR(d->y + d->height, ey, 1);
}

TEST_F(ChartLegendTest, CrowdedPieLabelsMoveApartWithLeaders) {
  // Thin slices side by side: their labels cannot fit inside, go outside
  // and those that would overlap their neighbours are moved, each moved
  // one keeping a leader back to its slice.
  std::vector<std::string> cats, values;
  for (int i = 0; i < 12; ++i) {
    cats.push_back("c" + std::to_string(i));
    values.push_back(i < 8 ? "1" : "100");
  }
  const std::string xml =
      space(plotArea(pieChart(withCategories(0, cats, values, percentLabels("bestFit", true)),
                              "<c:firstSliceAng val=\"0\"/>")));
  ASSERT_NE(paint(xml, 500, 400, "pie-labels-crowded"), nullptr);
  auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  int32_t outside = 0;
  for (const PieSlice& s : pie->slices()) {
    const ChartDataLabelDrawable* d = pie->getEntry(s.pointIndex)->labelView();
    ASSERT_NE(d, nullptr);
    // Every label stays within the chart.
    EXPECT_GE(d->x, 0);
    EXPECT_GE(d->y, 0);
    EXPECT_LE(d->x + d->width, 500);
    EXPECT_LE(d->y + d->height, 400);
    if (s.pointIndex < 8) {
      EXPECT_EQ(d->inside, 0) << s.pointIndex;
      ++outside;
    }
    const ChartLeaderLine* leader = d->getLeader();
    ASSERT_NE(leader, nullptr);
    if (d->moved) {
      // From the rim to the label's left side.
      EXPECT_EQ(leader->x2, d->x);
      EXPECT_EQ(leader->y2, d->y + d->height / 2);
      EXPECT_NEAR(distanceFromCentre(s, leader->x1, leader->y1), (s.box[2] - s.box[0]) / 2.0, 2.0);
    } else {
      EXPECT_TRUE(leader->x1 == leader->x2 && leader->y1 == leader->y2) << s.pointIndex;
    }
  }
  EXPECT_EQ(outside, 8);
}

TEST_F(ChartLegendTest, DoughnutLabelsSitInTheMiddleOfTheirRing) {
  const std::string rings = withCategories(0, {"a", "b", "c"}, {"1", "2", "3"}, percentLabels("", false)) +
                            withCategories(1, {"a", "b", "c"}, {"3", "2", "1"}, percentLabels("", false));
  const std::string xml = space(plotArea("<c:doughnutChart><c:varyColors val=\"1\"/>" + rings +
                                         "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart>"));
  ASSERT_NE(paint(xml, 400, 400, "doughnut-labels"), nullptr);
  ChartPlotBase* plot = frame_->drawable()->getPlot();
  ASSERT_EQ(plot->getRendererCount(), 2);
  for (int32_t r = 0; r < 2; ++r) {
    auto* ring = static_cast<ChartDoughnutSeries*>(plot->getRendererAt(r));
    for (const PieSlice& s : ring->slices()) {
      const ChartDataLabelDrawable* d = ring->getEntry(s.pointIndex)->labelView();
      ASSERT_NE(d, nullptr) << r << "," << s.pointIndex;
      const double mx = d->x + d->width / 2.0, my = d->y + d->height / 2.0;
      const double outer = (s.box[2] - s.box[0]) / 2.0;
      EXPECT_NEAR(distanceFromCentre(s, mx, my), outer - ring->ringWidth() / 2.0, 2.0) << r << "," << s.pointIndex;
      EXPECT_TRUE(withinSlice(s, angleAbout(s, mx, my))) << r << "," << s.pointIndex;
    }
  }
}

TEST_F(ChartLegendTest, PointLabelsSitByTheirMarkers) {
  const std::string valueAt = [] {
    std::string s = kShowValue;
    return s.insert(s.find("<c:showLegendKey"), "<c:dLblPos val=\"t\"/>");
  }();
  // Lines: above each marker, centred on it.
  const std::string line = "<c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>" +
                           series(0, {"10", "30", "20"}, "", valueAt) +
                           "<c:marker val=\"1\"/><c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>";
  ASSERT_NE(paint(space(plotArea(line + axes())), 400, 300, "line-labels"), nullptr);
  auto* lines = static_cast<ChartLineSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  ASSERT_EQ(lines->getEntryCount(), 3);
  const char* texts[] = {"10", "30", "20"};
  for (int32_t i = 0; i < 3; ++i) {
    const ChartLineSeries::Entry& e = lines->entryAt(i);
    const ChartDataLabelDrawable* d = lines->ChartSeriesRenderer::getEntry(e.point)->labelView();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(), texts[e.point]);
    EXPECT_NEAR(d->x + d->width / 2, e.cx(), 1) << i;
    EXPECT_LT(d->y + d->height, e.cy()) << i;
  }
  // Bubbles: to the right of each bubble by default.
  const std::string bubbles =
      "<c:bubbleChart><c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + std::string(kShowValue) +
      "<c:xVal><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>3</c:v></c:pt>"
      "</c:numLit></c:xVal><c:yVal><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>5</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v>7</c:v></c:pt></c:numLit></c:yVal><c:bubbleSize><c:numLit><c:ptCount val=\"2\"/>"
      "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>4</c:v></c:pt></c:numLit></c:bubbleSize></c:ser>"
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:bubbleChart>"
      "<c:valAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"22\"/></c:valAx>"
      "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"11\"/></c:valAx>";
  ASSERT_NE(paint(space(plotArea(bubbles)), 400, 300, "bubble-labels"), nullptr);
  auto* bubble = static_cast<ChartBubbleSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  ASSERT_EQ(bubble->bubbles().size(), 2u);
  for (const ChartBubbleSeries::Bubble& b : bubble->bubbles()) {
    const ChartDataLabelDrawable* d = bubble->getEntry(b.point)->labelView();
    ASSERT_NE(d, nullptr);
    EXPECT_GE(d->x, b.x + b.r) << b.point;
    EXPECT_NEAR(d->y + d->height / 2, b.y, 1) << b.point;
  }
}

// The labels of an area stand in its band: centred on the category,
// halfway between the area's upper and lower edge, for the lowest area and
// one stacked on it alike. They stood beside the upper edge.
TEST_F(ChartLegendTest, AreaLabelsStandInTheMiddleOfTheirBand) {
  const std::string areas = "<c:areaChart><c:grouping val=\"stacked\"/><c:varyColors val=\"0\"/>" +
                            series(0, {"10", "30", "20"}, "", kShowValue) + series(1, {"20", "10", "30"}, "", kShowValue) +
                            "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:areaChart>";
  ASSERT_NE(paint(space(plotArea(areas + axes())), 400, 300, "area-labels"), nullptr);
  for (int32_t r = 0; r < 2; ++r) {
    auto* area = dynamic_cast<ChartAreaSeries*>(frame_->drawable()->getPlot()->getRendererAt(r));
    ASSERT_NE(area, nullptr) << r;
    const std::vector<KrPoint>& outline = area->outline();
    ASSERT_EQ(outline.size(), 6u) << r;
    for (int32_t i = 0; i < 3; ++i) {
      const KrPoint& up = outline[static_cast<size_t>(i)];
      const KrPoint& low = outline[static_cast<size_t>(5 - i)];
      const ChartDataLabelDrawable* d = area->getEntry(i)->labelView();
      ASSERT_NE(d, nullptr) << r << "," << i;
      EXPECT_NEAR(d->x + d->width / 2.0, up.x, 1) << r << "," << i;
      EXPECT_NEAR(d->y + d->height / 2.0, (up.y + low.y) / 2.0, 1) << r << "," << i;
    }
  }
}

// A step area's labels stand by the middle of each step's top, as a
// point's would, not in the band as an area's do.
TEST_F(ChartLegendTest, StepAreaLabelsStandByTheirStepTops) {
  const std::string areas = "<c:areaChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>" +
                            series(0, {"1", "3", "2"}, "", kShowValue) +
                            "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:areaChart>";
  ASSERT_NE(paint(space(plotArea(areas + axes())), 400, 300, nullptr), nullptr);
  frame_->model()->setChartType(xlsChartModel::kStepArea);
  KrPainter& p = target(400, 300);
  ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, 400, 300)));
  auto* steps = dynamic_cast<ChartStepAreaSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  ASSERT_NE(steps, nullptr);
  const std::vector<KrPoint>& outline = steps->outline();
  ASSERT_EQ(outline.size(), 12u);
  for (int32_t i = 0; i < 3; ++i) {
    const KrPoint& a = outline[static_cast<size_t>(2 * i)];
    const KrPoint& b = outline[static_cast<size_t>(2 * i + 1)];
    EXPECT_EQ(a.y, b.y) << i;
    const ChartDataLabelDrawable* d = steps->getEntry(i)->labelView();
    ASSERT_NE(d, nullptr) << i;
    EXPECT_NEAR(d->y + d->height / 2.0, a.y, 1) << i;
    EXPECT_GE(d->x, (a.x + b.x) / 2) << i;
    EXPECT_LT(d->x, b.x) << i;
  }
}

TEST_F(ChartTextModel, ChartAxisLabels_ThreeDViewsTurnAndFlipLabelLayouts) {
  ChartReaderModel chart;
  xlsChart* plot = chart.getPlot();
  ASSERT_NE(plot, nullptr);
  xlsChartAxis* series = plot->createSeriesAxis();
  ASSERT_NE(series, nullptr);
  struct Case {
    bool threeD, rightAngles;
    int32_t rotation;
    int32_t kind;       // 0 category, 1 value, 2 series
    bool verticalAxis;  // the axis object's own orientation
    int32_t rise;       // the line's rise over a run of 100
    bool vertical, flip;
  } cases[] = {
      {false, true, 120, 1, true, 100, true, false},    // 2-D: as the axis is
      {true, true, 20, 1, true, 100, true, false},      // seen from the front
      {true, true, 100, 1, true, 100, true, true},      // seen from behind: flipped
      {true, true, 269, 1, true, 100, true, true},
      {true, true, 270, 1, true, 100, true, false},
      {true, true, 100, 0, false, 60, true, true},      // a steep category axis
      {true, true, 130, 0, false, 60, true, false},
      {true, true, 100, 0, false, 59, false, false},    // not steep enough
      {true, true, 10, 2, false, 80, true, true},       // a steep series axis
      {true, true, 90, 2, false, 80, true, false},
      {true, true, 90, 1, false, 80, true, false},      // a steep value axis
      {true, false, 10, 2, false, 0, true, true},       // oblique views: series axes
      {true, false, 170, 2, false, 0, true, true},
      {true, false, 190, 2, false, 0, true, false},
      {true, false, 345, 2, false, 0, true, false},
      {true, false, 90, 2, false, 0, false, false},
      {true, false, 10, 0, false, 0, false, false},     // other axes keep their layout
  };
  for (const Case& c : cases) {
    plot->is3D = c.threeD ? 1 : 0;
    plot->types.rightAngleAxes = c.rightAngles ? 1 : 0;
    plot->types.rotY = c.rotation;
    xlsChartAxis* model = c.kind == 0 ? plot->getCategoryAxis() : c.kind == 1 ? plot->getValueAxis(0) : series;
    ChartAxisObj axis;
    axis.bindModel(model);
    axis.vertical = c.verticalAxis;
    axis.farSide = false;
    axis.setLine(0, 0, 100, c.rise);
    bool flip = true;
    EXPECT_EQ(axis.isLabelLayoutVertical(&flip), c.vertical) << c.rotation << " kind " << c.kind;
    EXPECT_EQ(flip, c.flip) << c.rotation << " kind " << c.kind;
  }
}

TEST_F(ChartLegendTest, BarOfPieLabelsSitInTheirSegments) {
  const std::string values = std::string(kShowValue);
  const std::string xml = space(plotArea(
      "<c:ofPieChart><c:ofPieType val=\"bar\"/><c:varyColors val=\"1\"/>" +
      withCategories(0, {"a", "b", "c", "d", "e"}, {"40", "30", "20", "6", "4"}, values) +
      "<c:gapWidth val=\"100\"/><c:splitType val=\"pos\"/><c:splitPos val=\"2\"/><c:secondPieSize val=\"75\"/>"
      "</c:ofPieChart>"));
  ASSERT_NE(paint(xml, 600, 400, "bar-of-pie-labels"), nullptr);
  auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  int32_t segments = 0;
  for (const PieSlice& s : pie->slices()) {
    if (s.pointIndex < 0) continue;  // the aggregate slice has no point of its own
    const ChartDataLabelDrawable* d = pie->getEntry(s.pointIndex)->labelView();
    ASSERT_NE(d, nullptr) << s.pointIndex;
    if (!s.inSecondPlot) continue;
    ++segments;
    // Centred on its segment of the bar.
    EXPECT_NEAR(d->x + d->width / 2, (s.box[0] + s.box[2]) / 2, 1) << s.pointIndex;
    EXPECT_NEAR(d->y + d->height / 2, (s.box[1] + s.box[3]) / 2, 1) << s.pointIndex;
  }
  EXPECT_EQ(segments, 2);
  // The aggregate slice shows the second plot's sum.
  const ChartDataLabelDrawable* other = pie->otherLabel();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->text(), "10");
  const PieSlice& aggregate = pie->slices().back();
  ASSERT_EQ(aggregate.pointIndex, -1);
  EXPECT_TRUE(withinSlice(aggregate, angleAbout(aggregate, other->x + other->width / 2.0, other->y + other->height / 2.0)));
  // With names and percentages it reads "Other" and the summed share.
  std::string both = values;
  const auto turn = [&both](const std::string& from, const std::string& to) { both.replace(both.find(from), from.size(), to); };
  turn("<c:showCatName val=\"0\"/>", "<c:showCatName val=\"1\"/>");
  turn("<c:showPercent val=\"0\"/>", "<c:showPercent val=\"1\"/>");
  turn("<c:showVal val=\"1\"/>", "<c:showVal val=\"0\"/>");
  const std::string named = space(plotArea(
      "<c:ofPieChart><c:ofPieType val=\"pie\"/><c:varyColors val=\"1\"/>" +
      withCategories(0, {"a", "b", "c", "d", "e"}, {"40", "30", "20", "6", "4"}, both) +
      "<c:gapWidth val=\"100\"/><c:splitType val=\"pos\"/><c:splitPos val=\"2\"/><c:secondPieSize val=\"75\"/>"
      "</c:ofPieChart>"));
  ASSERT_NE(paint(named, 600, 400, "pie-of-pie-other"), nullptr);
  pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  ASSERT_NE(pie->otherLabel(), nullptr);
  EXPECT_EQ(pie->otherLabel()->text(), "Other\n10%");
}

// An axis title the file places itself (against the chart's edges) has its
// box's top left corner at that share of the chart, on both reading roads;
// in factor mode it stays by its axis.
TEST_F(ChartLegendTest, AxisTitlesStandWhereTheirManualLayoutPutsThem) {
  const auto title = [](const char* text, const char* mode) {
    return std::string("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>") + text +
           "</a:t></a:r></a:p></c:rich></c:tx><c:layout><c:manualLayout><c:xMode val=\"" + mode +
           "\"/><c:yMode val=\"" + mode +
           "\"/><c:x val=\"0.5\"/><c:y val=\"0.25\"/></c:manualLayout></c:layout><c:overlay val=\"0\"/></c:title>";
  };
  for (const char* mode : {"edge", "factor"}) {
    SCOPED_TRACE(mode);
    const std::string xml = space(plotArea(barChart("col", "clustered", series(0, {"1", "3", "2"})) +
                                           axes("", title("Amount", mode), "", title("Month", mode))));
    const bool edge = std::string(mode) == "edge";
    for (const bool tree : {false, true}) {
      SCOPED_TRACE(tree);
      if (tree) {
        ChartReaderModel model;
        ChartTreeBuilder::buildFromXml(&model, xml.data(), xml.size());
        const xlsChartTitle* t = model.getPlot()->getValueAxis(0)->getTitle();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, edge ? 2000 : -1);
        EXPECT_EQ(t->y, edge ? 1000 : -1);
        continue;
      }
      ASSERT_NE(paint(xml, 400, 400, nullptr), nullptr);
      ChartPlotArea* area = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->getPlotArea(0);
      for (const bool value : {false, true}) {
        const ChartAxisTitleDrawable* d = area->axisTitle(value);
        ASSERT_NE(d, nullptr) << value;
        if (edge) {
          EXPECT_NEAR(d->x, 200, 1) << value;
          EXPECT_NEAR(d->y, 100, 1) << value;
        } else {
          EXPECT_GT(std::abs(d->x - 200) + std::abs(d->y - 100), 20) << value;
        }
      }
    }
  }
}

TEST_F(ChartLegendTest, AxisTitlesAndUnitsLabelsAreDrawnElements) {
  const auto title = [](const char* text) {
    return std::string("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>") + text +
           "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
  };
  const std::string xml = space(plotArea(
      barChart("col", "clustered", series(0, {"1000", "3000", "2000"})) +
      axes("", title("Amount") + "<c:dispUnits><c:builtInUnit val=\"thousands\"/><c:dispUnitsLbl/></c:dispUnits>", "",
           title("Month"))));
  ASSERT_NE(paint(xml, 500, 400, "axis-titles"), nullptr);
  const auto pixel = [&](int32_t x, int32_t y) {
    const uint16_t v = reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32))[x];
    return ((v >> 11) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3);
  };
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  ChartPlotArea* area = plot->getPlotArea(0);
  ASSERT_NE(area, nullptr);
  const ChartAxisTitleDrawable* drawn[] = {area->axisTitle(false), area->axisTitle(true), area->unitsLabel()};
  const char* texts[] = {"Month", "Amount", nullptr};
  for (int i = 0; i < 3; ++i) {
    const ChartAxisTitleDrawable* d = drawn[i];
    ASSERT_NE(d, nullptr) << i;
    ASSERT_NE(d->getTextObject(), nullptr) << i;
    if (texts[i] != nullptr) {
      EXPECT_EQ(d->getTextObject()->shownText(), texts[i]);
    }
    EXPECT_EQ(d->getKind(), kChartKindTitle);
    EXPECT_TRUE(d->isSelectable()) << i;
    EXPECT_GT(d->width, 0) << i;
    EXPECT_GT(d->height, 0) << i;
    EXPECT_EQ(d->titleBox.x, d->x);
    EXPECT_EQ(d->titleBox.height, d->height);
    // The text is drawn in the box, and a tap there finds a title.
    bool ink = false;
    for (int32_t y = d->y; y < d->y + d->height && !ink; ++y)
      for (int32_t x = d->x; x < d->x + d->width && !ink; ++x) {
        const uint32_t c = pixel(x, y);
        ink = ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
      }
    EXPECT_TRUE(ink) << i;
    int32_t series = 0, point = 0;
    EXPECT_EQ(frame_->drawable()->hitTest(d->x + d->width / 2, d->y + d->height / 2, &series, &point), kChartKindTitle)
        << i;
  }
  // The value axis' title stands left of the plot, the category axis' below.
  EXPECT_LE(drawn[1]->x + drawn[1]->width, plot->innerRect().x);
  EXPECT_GE(drawn[0]->y, plot->innerRect().y + plot->innerRect().height);
  // Without titles or units there are no such elements.
  ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + axes())), 500, 400, nullptr),
            nullptr);
  area = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->getPlotArea(0);
  EXPECT_EQ(area->axisTitle(false), nullptr);
  EXPECT_EQ(area->axisTitle(true), nullptr);
  EXPECT_EQ(area->unitsLabel(), nullptr);
}

// A category axis title is painted as its text asks: flat, stacked one
// character under the other from its box's top left, or turned; its box
// shows the title's own fill.
TEST_F(ChartLegendTest, CategoryAxisTitlesStackTurnAndFillTheirBox) {
  const auto title = [](const char* body, const char* shape) {
    return std::string("<c:title><c:tx><c:rich><a:bodyPr") + body +
           "/><a:p><a:r><a:t>WXYZ</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/>" + shape + "</c:title>";
  };
  const char* const kGreen = "<c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr>";
  const struct Case {
    const char* body;
    bool tall;   // the ink is taller than wide
    bool green;  // the title has a green fill (else no shape properties)
  } kCases[] = {{"", false, true}, {" vert=\"wordArtVert\"", true, true}, {" rot=\"-5400000\"", true, true},
                {"", false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.body) + (c.green ? " green" : " plain"));
    const std::string xml = space(plotArea(barChart("col", "clustered", series(0, {"1", "3", "2"})) +
                                           axes("", "", "", title(c.body, c.green ? kGreen : ""))));
    ASSERT_NE(paint(xml, 500, 400, nullptr), nullptr);
    const auto pixel = [&](int32_t x, int32_t y) {
      const uint16_t v =
          reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32))[x];
      return ((v >> 11) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3);
    };
    ChartPlotArea* area = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->getPlotArea(0);
    const ChartAxisTitleDrawable* d = area->axisTitle(false);
    ASSERT_NE(d, nullptr);
    int32_t minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1, green = 0;
    for (int32_t y = std::max(0, d->y - 2); y < std::min(400, d->y + d->height + 2); ++y)
      for (int32_t x = std::max(0, d->x - 3); x < std::min(500, d->x + d->width + 3); ++x) {
        const uint32_t px = pixel(x, y);
        const int32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        if (r < 0x60 && g < 0x60 && b < 0x60) {
          minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        if (r < 0x40 && g > 0xC0 && b < 0x40) ++green;
      }
    ASSERT_GE(maxX, 0);
    const int32_t w = maxX - minX + 1, h = maxY - minY + 1;
    EXPECT_EQ(h > w, c.tall) << w << " x " << h;
    if (!c.green) {
      // Without shape properties the box shows neither fill nor border:
      // the only ink is the text's, within the box.
      EXPECT_EQ(green, 0);
      EXPECT_LE(w, d->width);
      EXPECT_LE(h, d->height);
      continue;
    }
    // The fill covers most of the box that the text leaves free.
    EXPECT_GT(green, d->width * d->height / 3);
    if (std::string(c.body).find("vert") != std::string::npos) {
      // Four lines of one character each, from the box's top left.
      EXPECT_LT(minX - d->x, 3);
      EXPECT_GE(d->height, 4 * (h / 4));
      EXPECT_LE(w, h / 3);
    }
  }
}

// A value axis title the file keeps flat shows its lines one under the
// other; turned by 90 (the default) they stand side by side.
TEST_F(ChartLegendTest, FlatValueAxisTitlesStackTheirLines) {
  for (const char* body : {" rot=\"0\"", ""}) {
    SCOPED_TRACE(body);
    const std::string title = std::string("<c:title><c:tx><c:rich><a:bodyPr") + body +
                              "/><a:p><a:r><a:t>MMM</a:t></a:r></a:p><a:p><a:r><a:t>MMM</a:t></a:r></a:p></c:rich>"
                              "</c:tx><c:overlay val=\"0\"/></c:title>";
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"1", "3", "2"})) + axes("", title))), 500,
                    400, nullptr),
              nullptr);
    const auto pixel = [&](int32_t x, int32_t y) {
      const uint16_t v =
          reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32))[x];
      return ((v >> 11) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3);
    };
    const ChartAxisTitleDrawable* d =
        static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->getPlotArea(0)->axisTitle(true);
    ASSERT_NE(d, nullptr);
    int32_t minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    for (int32_t y = std::max(0, d->y); y < std::min(400, d->y + d->height); ++y)
      for (int32_t x = std::max(0, d->x); x < std::min(500, d->x + d->width); ++x) {
        const uint32_t px = pixel(x, y);
        if (((px >> 16) & 0xFF) < 0x60 && ((px >> 8) & 0xFF) < 0x60 && (px & 0xFF) < 0x60) {
          minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
      }
    ASSERT_GE(maxX, 0);
    const int32_t w = maxX - minX + 1, h = maxY - minY + 1;
    // Two lines of "MMM": flat, about as tall as wide (two line heights,
    // three wide letters); turned, the same shape the other way round.
    // Flat lines side by side would be a band one line high and two texts
    // wide.
    if (*body != 0) {
      EXPECT_GT(h * 2, w) << w << " x " << h;
    } else {
      EXPECT_GT(w * 2, h) << w << " x " << h;
    }
  }
}

// A stacked value axis title stands one upright character under the other:
// "IIII" is then a thin column four lines high, where turned by 90 it is a
// short band of four strokes across.
TEST_F(ChartLegendTest, StackedValueAxisTitlesStandUpright) {
  for (const bool stacked : {true, false}) {
    SCOPED_TRACE(stacked ? "stacked" : "turned");
    const std::string title = std::string("<c:title><c:tx><c:rich><a:bodyPr") +
                              (stacked ? " vert=\"wordArtVert\"" : "") +
                              "/><a:p><a:r><a:t>IIII</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
    ASSERT_NE(paint(space(plotArea(barChart("col", "clustered", series(0, {"1", "3", "2"})) + axes("", title))), 500,
                    400, nullptr),
              nullptr);
    const auto pixel = [&](int32_t x, int32_t y) {
      const uint16_t v =
          reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32))[x];
      return ((v >> 11) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3);
    };
    const ChartAxisTitleDrawable* d =
        static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot())->getPlotArea(0)->axisTitle(true);
    ASSERT_NE(d, nullptr);
    int32_t minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    for (int32_t y = std::max(0, d->y); y < std::min(400, d->y + d->height); ++y)
      for (int32_t x = std::max(0, d->x); x < std::min(500, d->x + d->width); ++x) {
        const uint32_t px = pixel(x, y);
        if (((px >> 16) & 0xFF) < 0x60 && ((px >> 8) & 0xFF) < 0x60 && (px & 0xFF) < 0x60) {
          minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
      }
    ASSERT_GE(maxX, 0);
    const int32_t w = maxX - minX + 1, h = maxY - minY + 1;
    EXPECT_EQ(h > 6 * w, stacked) << w << " x " << h;
  }
}

// A label placed by hand at the outside end of its slice keeps a leader
// back to the slice; on an exploded slice it has none (the leader is a
// point at the label's corner).
TEST_F(ChartLegendTest, HandPlacedLabelsOfExplodedSlicesHaveNoLeader) {
  for (const bool exploded : {false, true}) {
    SCOPED_TRACE(exploded ? "exploded" : "whole");
    const std::string own =
        std::string(exploded ? "<c:dPt><c:idx val=\"0\"/><c:explosion val=\"25\"/></c:dPt>" : "") +
        "<c:dLbls><c:dLbl><c:idx val=\"0\"/><c:layout><c:manualLayout><c:x val=\"0.15\"/><c:y val=\"-0.1\"/>"
        "</c:manualLayout></c:layout><c:dLblPos val=\"outEnd\"/><c:showPercent val=\"1\"/></c:dLbl>"
        "<c:dLblPos val=\"outEnd\"/><c:showPercent val=\"1\"/><c:showLeaderLines val=\"1\"/></c:dLbls>";
    ASSERT_NE(paint(space(plotArea(pieChart(withCategories(0, {"a", "b", "c"}, {"30", "40", "30"}, own)))), 400, 400,
                    nullptr),
              nullptr);
    auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
    const ChartDataLabelDrawable* d = pie->getEntry(0)->labelView();
    ASSERT_NE(d, nullptr);
    const ChartLeaderLine* leader = d->getLeader();
    ASSERT_NE(leader, nullptr);
    const bool none = leader->x1 == leader->x2 && leader->y1 == leader->y2;
    EXPECT_EQ(none, exploded) << leader->x1 << "," << leader->y1 << " " << leader->x2 << "," << leader->y2;
    if (exploded) {
      EXPECT_EQ(leader->x1, d->x);
      EXPECT_EQ(leader->y1, d->y);
    }
  }
}

// A best-fit label placed by hand on the lower half of a 3-D pie stands at
// the bottom face's edge; only an exploded slice's label is pushed out
// further by half its box (a 3-D slice's faces always differ by the pie's
// thickness, which is no explosion).
TEST_F(ChartLegendTest, HandPlacedBestFitLabelsUnderA3DPieMoveOutOnlyWhenExploded) {
  for (const bool exploded : {false, true}) {
    SCOPED_TRACE(exploded ? "exploded" : "whole");
    const std::string own =
        std::string(exploded ? "<c:dPt><c:idx val=\"1\"/><c:explosion val=\"25\"/></c:dPt>" : "") +
        "<c:dLbls><c:dLbl><c:idx val=\"1\"/><c:layout><c:manualLayout><c:x val=\"0.01\"/><c:y val=\"0.01\"/>"
        "</c:manualLayout></c:layout><c:dLblPos val=\"bestFit\"/><c:showPercent val=\"1\"/></c:dLbl>"
        "<c:dLblPos val=\"bestFit\"/><c:showPercent val=\"1\"/></c:dLbls>";
    ASSERT_NE(paint(space(plotArea("<c:view3D><c:rotX val=\"30\"/></c:view3D>" +
                                   std::string("<c:pie3DChart><c:varyColors val=\"1\"/>") +
                                   withCategories(0, {"a", "b", "c"}, {"30", "40", "30"}, own) + "</c:pie3DChart>")),
                    400, 400, nullptr),
              nullptr);
    auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
    ASSERT_NE(frame_->drawable()->model()->getPlot()->is3D, 0);
    const ChartDataLabelDrawable* d = pie->getEntry(1)->labelView();
    ASSERT_NE(d, nullptr);
    const PieSlice* slice = nullptr;
    for (const PieSlice& s : pie->slices())
      if (s.pointIndex == 1) slice = &s;
    ASSERT_NE(slice, nullptr);
    // The slice runs from 342 down to 198 degrees: its middle is straight
    // down, so the anchor lies below the bottom face's centre by the radius.
    const int32_t bottomCy = (slice->baseBox[1] + slice->baseBox[3]) / 2;
    const int32_t bottomCx = (slice->baseBox[0] + slice->baseBox[2]) / 2;
    const int32_t ry = (slice->box[3] - slice->box[1]) / 2;
    const int32_t hh = d->height / 2;
    EXPECT_NEAR(d->automaticY, bottomCy + ry + (exploded ? hh : 0), 1);
    EXPECT_NEAR(d->automaticX, bottomCx - (exploded ? hh : 0), 1);
  }
}

// A label placed by hand in a placement other than best fit has its leader
// run from the slice's edge point at the middle angle to the label's nearer
// side, even when the label lies over that point.
TEST_F(ChartLegendTest, HandPlacedLabelsRunTheirLeaderFromTheSlicesEdge) {
  const struct {
    const char *x, *y;
  } kCases[] = {{"0.001", "0.001"}, {"0.15", "-0.1"}, {"-0.05", "0.05"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.x) + " " + c.y);
    const std::string own = std::string("<c:dLbls><c:dLbl><c:idx val=\"0\"/><c:layout><c:manualLayout><c:x val=\"") +
                            c.x + "\"/><c:y val=\"" + c.y +
                            "\"/></c:manualLayout></c:layout><c:dLblPos val=\"ctr\"/><c:showPercent val=\"1\"/>"
                            "</c:dLbl><c:dLblPos val=\"ctr\"/><c:showPercent val=\"1\"/>"
                            "<c:showLeaderLines val=\"1\"/></c:dLbls>";
    ASSERT_NE(paint(space(plotArea(pieChart(withCategories(0, {"a", "b", "c"}, {"30", "40", "30"}, own)))), 400, 400,
                    nullptr),
              nullptr);
    auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
    const PieSlice* slice = nullptr;
    for (const PieSlice& s : pie->slices())
      if (s.pointIndex == 0) slice = &s;
    ASSERT_NE(slice, nullptr);
    const ChartDataLabelDrawable* d = pie->getEntry(0)->labelView();
    ASSERT_NE(d, nullptr);
    const ChartLeaderLine* leader = d->getLeader();
    ASSERT_NE(leader, nullptr);
    // The slice's edge point at its middle angle.
    const int32_t m = ChartPieSeries::middleAngle(*slice);
    const double cm = std::cos(m * M_PI / 180), sm = std::sin(m * M_PI / 180);
    const int32_t cx = (slice->box[0] + slice->box[2]) / 2, cy = (slice->box[1] + slice->box[3]) / 2;
    const int32_t rx = (slice->box[2] - slice->box[0]) / 2, ry = (slice->box[3] - slice->box[1]) / 2;
    const int32_t ex = static_cast<int32_t>(std::trunc(cx + cm * rx)), ey = static_cast<int32_t>(std::trunc(cy - sm * ry));
    EXPECT_EQ(leader->x1, ex);
    EXPECT_EQ(leader->y1, ey);
    EXPECT_TRUE(leader->x2 == d->x || leader->x2 == d->x + d->width || leader->y2 == d->y ||
                leader->y2 == d->y + d->height)
        << leader->x2 << "," << leader->y2 << " box " << d->x << "," << d->y << " " << d->width << "x" << d->height;
  }
}

// A point's best-fit label under a series placed at the outside end is an
// outside-end label: the overlap pass of best-fit labels leaves it alone
// and gives it no leader from nowhere.
TEST_F(ChartLegendTest, BestFitPointLabelsOfAnOutsideEndSeriesStayOutOfTheOverlapPass) {
  std::string own = "<c:dLbls>";
  for (int i = 0; i < 6; ++i)
    own += "<c:dLbl><c:idx val=\"" + std::to_string(i) +
           "\"/><c:dLblPos val=\"bestFit\"/><c:showCatName val=\"1\"/><c:showPercent val=\"1\"/></c:dLbl>";
  own += "<c:dLblPos val=\"outEnd\"/><c:showCatName val=\"1\"/><c:showPercent val=\"1\"/>"
         "<c:showLeaderLines val=\"1\"/></c:dLbls>";
  ASSERT_NE(paint(space(plotArea(pieChart(withCategories(0, {"first", "second", "third", "fourth", "fifth", "rest"},
                                                         {"1", "1", "1", "1", "1", "40"}, own)))),
                  400, 400, nullptr),
            nullptr);
  auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  for (int32_t i = 0; i < 6; ++i) {
    const ChartDataLabelDrawable* d = pie->getEntry(i)->labelView();
    ASSERT_NE(d, nullptr) << i;
    const ChartLeaderLine* leader = d->getLeader();
    if (leader == nullptr) continue;
    EXPECT_EQ(d->moved, 0) << i;
    const bool drawn = leader->x1 != leader->x2 || leader->y1 != leader->y2;
    EXPECT_FALSE(drawn && leader->x1 == 0 && leader->y1 == 0) << i;
  }
}

// A best-fit label dragged by hand only a little (2 % down, 3 % across at
// most) keeps the leader it had, none; dragged further it gets one.
TEST_F(ChartLegendTest, NudgedBestFitPieLabelsKeepTheirLeader) {
  const struct {
    const char *x, *y;
    bool leader;
  } kCases[] = {{"0.02", "0.01", false}, {"-0.2", "0.015", false}, {"0.2", "0.15", true}, {"0.02", "-0.2", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.x) + " " + c.y);
    const std::string own = std::string("<c:dLbls><c:dLbl><c:idx val=\"0\"/><c:layout><c:manualLayout><c:x val=\"") + c.x +
                            "\"/><c:y val=\"" + c.y +
                            "\"/></c:manualLayout></c:layout><c:dLblPos val=\"bestFit\"/><c:showPercent val=\"1\"/></c:dLbl>"
                            "<c:dLblPos val=\"bestFit\"/><c:showPercent val=\"1\"/><c:showLeaderLines val=\"1\"/></c:dLbls>";
    ASSERT_NE(paint(space(plotArea(pieChart(withCategories(0, {"a", "b", "c"}, {"30", "40", "30"}, own)))), 400, 400,
                    nullptr),
              nullptr);
    auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
    const ChartDataLabelDrawable* d = pie->getEntry(0)->labelView();
    ASSERT_NE(d, nullptr);
    const ChartLeaderLine* leader = d->getLeader();
    ASSERT_NE(leader, nullptr);
    const bool drawn = leader->x1 != leader->x2 || leader->y1 != leader->y2;
    EXPECT_EQ(drawn, c.leader) << leader->x1 << "," << leader->y1 << " " << leader->x2 << "," << leader->y2;
  }
}

TEST_F(ChartLegendTest, HostilePieLabelsStayBounded) {
  // Five thousand labelled slices, a label dragged far off and one with
  // a huge manual offset: labels stay inside the chart, nothing crashes.
  std::vector<std::string> cats, values;
  for (int i = 0; i < 5000; ++i) {
    cats.push_back(std::to_string(i));
    values.push_back(i % 7 == 0 ? "1e6" : "1");
  }
  const std::string own = "<c:dLbls><c:dLbl><c:idx val=\"3\"/><c:layout><c:manualLayout><c:x val=\"9.5\"/>"
                          "<c:y val=\"-9.5\"/></c:manualLayout></c:layout><c:showVal val=\"1\"/></c:dLbl>"
                          "<c:dLblPos val=\"bestFit\"/><c:showPercent val=\"1\"/><c:showLeaderLines val=\"1\"/></c:dLbls>";
  ASSERT_NE(paint(space(plotArea(pieChart(withCategories(0, cats, values, own)))), 400, 300, nullptr), nullptr);
  auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  ASSERT_EQ(pie->getEntryCount(), 5000);
  for (int32_t i : {0, 3, 4999}) {
    const ChartDataLabelDrawable* d = pie->getEntry(i)->labelView();
    ASSERT_NE(d, nullptr) << i;
    EXPECT_GE(d->x, 0) << i;
    EXPECT_GE(d->y, 0) << i;
    EXPECT_LE(d->x + d->width, 400) << i;
    EXPECT_LE(d->y + d->height, 300) << i;
  }
  // A doughnut of zero values and a pie whose only value is 0 show nothing.
  ASSERT_NE(paint(space(plotArea(pieChart(withCategories(0, {"a", "b"}, {"0", "0"}, own)))), 300, 300, nullptr), nullptr);
  pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  EXPECT_TRUE(pie->slices().empty());
}

TEST_F(ChartLegendTest, LongPieLabelsWrapWithinAShareOfTheChart) {
  const std::string names =
      "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/><c:showCatName val=\"1\"/><c:showSerName val=\"0\"/>"
      "<c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>";
  const std::string xml = space(plotArea(pieChart(withCategories(
      0, {"A rather long name for the first slice", "Second", "A third slice with a long name too"}, {"5", "3", "2"},
      names))));
  ASSERT_NE(paint(xml, 600, 400, "pie-labels-wrapped"), nullptr);
  auto* pie = static_cast<ChartPieSeries*>(frame_->drawable()->getPlot()->getRendererAt(0));
  for (int32_t i : {0, 2}) {
    const ChartDataLabelDrawable* d = pie->getEntry(i)->labelView();
    ASSERT_NE(d, nullptr) << i;
    // Within a quarter of the chart at most, on more than one line.
    EXPECT_LE(d->width, 600 / 4) << i;
    EXPECT_GT(d->height, d->width / 12) << i;
    EXPECT_LT(d->width * 2, d->height * 20) << i;
  }
  const ChartDataLabelDrawable* shortOne = pie->getEntry(1)->labelView();
  ASSERT_NE(shortOne, nullptr);
  EXPECT_LT(shortOne->height, pie->getEntry(0)->labelView()->height);
}

// Both readers of a chart part keep the cells a series' bubble sizes come
// from, beside the cached sizes.
TEST_F(ChartLegendTest, BubbleSizesKeepTheirCells) {
  const std::string bubbles =
      "<c:bubbleChart><c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
      "<c:xVal><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>3</c:v></c:pt>"
      "</c:numLit></c:xVal><c:yVal><c:numRef><c:f>Data!$B$2:$B$3</c:f><c:numCache><c:ptCount val=\"2\"/>"
      "<c:pt idx=\"0\"><c:v>5</c:v></c:pt><c:pt idx=\"1\"><c:v>7</c:v></c:pt></c:numCache></c:numRef></c:yVal>"
      "<c:bubbleSize><c:numRef><c:f>Data!$C$2:$C$3</c:f><c:numCache><c:ptCount val=\"2\"/>"
      "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>4</c:v></c:pt></c:numCache></c:numRef></c:bubbleSize>"
      "</c:ser><c:axId val=\"11\"/><c:axId val=\"22\"/></c:bubbleChart>"
      "<c:valAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"22\"/></c:valAx>"
      "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"11\"/></c:valAx>";
  const std::string xml = space(plotArea(bubbles));
  ChartReaderModel tree;
  ChartTreeBuilder::buildFromXml(&tree, xml.data(), xml.size());
  std::unique_ptr<xlsChartDrawing> streamed = read(xml);
  ASSERT_NE(streamed, nullptr);
  for (const xlsChartModel* m : {static_cast<const xlsChartModel*>(&tree), static_cast<const xlsChartModel*>(streamed->model())}) {
    ASSERT_EQ(m->getPlot()->getSeriesCount(), 1);
    const xlsChartSeries* s = m->getPlot()->getSeries(0);
    EXPECT_EQ(s->bubbleRef, "Data!$C$2:$C$3");
    EXPECT_EQ(s->valueRef, "Data!$B$2:$B$3");
    double size = 0;
    ASSERT_TRUE(s->options.bubbleSize(1, &size));
    EXPECT_EQ(size, 4);
  }
}
