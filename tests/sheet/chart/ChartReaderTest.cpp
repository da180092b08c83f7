// The XLSX chart reader: chart parts written in the test and the chart
// parts of the corpus workbooks read into the chart model; hostile parts
// load in bounded memory and time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "ChartFixtures.h"
#include "KrCorpusFiles.h"
#include "platform/BSettings.h"
#include "sheet/seams/ChartTagTable.h"
#include "sheet/SheetEngineHeap.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "sheet/chart/reader/ChartTreeBuilder.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "xml_parser/OoxmlPackage.h"

using namespace chartfx;

namespace {

// Shares one model between the reads of a test; tests that must rule out leftovers from an earlier
// case build a model of their own inside the loop. The base class gives each TEST_F a new fixture
// object, so nothing read in one test reaches the next.
class ChartReaderTest : public ::testing::Test {
 protected:
  // Default names in English.
  void SetUp() override {
    // The locale belongs to the process, not to the fixture, so the old one is kept and put back.
    // Default names such as "series4" depend on it, and a test that switches it and stops early
    // would otherwise change the names seen by the tests after it.
    locale_ = BGetLocale();
    impNativeSetLocale(0);
  }
  void TearDown() override { impNativeSetLocale(locale_); }
  uint32_t locale_ = 0;
  // Several tests call this repeatedly on the same model, so a read has to start from a clean
  // state: a title deleted by one part must be shown again by the next part that keeps it.
  bool read(const std::string& xml) { return model.readXml(xml.data(), xml.size()); }
  xlsChart* plot() { return model.getPlot(); }
  // Declared before the model, so the heap is constructed first and destroyed last; swapping the
  // two members would leave the model without it at both ends of its life.
  SheetEngineHeap heap;
  ChartReaderModel model;
};

TEST_F(ChartReaderTest, ChartTypesAndGroupings) {
  const struct {
    std::string dir, grouping;
    // Expected chart type number: 0 for columns, 4 for bars. Stacking does not change it; it is
    // reported by the two flags that follow.
    int16_t type;
    bool stacked, percent;
    // Overlap in the model's sign, which is the reverse of the file's: a c:overlap of 25 reads
    // back as -25. The -100 of the stacked groupings therefore means that the bars lie fully on
    // top of one another.
    int32_t overlap;
  } cases[] = {
      {"col", "clustered", 0, false, false, 0},  {"bar", "clustered", 4, false, false, 0},
      {"col", "stacked", 0, true, false, -100},  {"bar", "percentStacked", 4, true, true, -100},
      {"Col", "clustered", 4, false, false, 0},  // case-sensitive: the direction stays a bar
  };
  for (const auto& c : cases) {
    // A new model per case matters for "Col": the case before the stacked pair is also a bar, and
    // with a shared model a 4 could be left over from an earlier read instead of being the
    // reader's own starting direction.
    ChartReaderModel m;
    const std::string xml = space(plotArea(barChart(c.dir, c.grouping, series(0, {"1", "2"})) + axes()));
    ASSERT_TRUE(m.readXml(xml.data(), xml.size()));
    EXPECT_EQ(m.getChartType(), c.type) << c.dir << " " << c.grouping;
    EXPECT_EQ(m.getPlot()->isStacked(), c.stacked) << c.grouping;
    EXPECT_EQ(m.getPlot()->isPercentStacked(), c.percent) << c.grouping;
    EXPECT_EQ(m.getPlot()->overlap, c.overlap) << c.grouping;
  }
  // A line group over the columns makes a combination chart.
  ASSERT_TRUE(read(space(plotArea(barChart("col", "clustered", series(0, {"1"})) +
                                  "<c:lineChart><c:grouping val=\"standard\"/>" + series(1, {"2"}) +
                                  "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + axes()))));
  EXPECT_EQ(model.getChartType(), xlsChartModel::kCombination);
  ASSERT_EQ(plot()->getSeriesCount(), 2);
  // The line group names the same axis ids as the bars, and its series keeps its own type (1, a
  // line) although the chart as a whole reports a combination.
  EXPECT_EQ(plot()->getSeries(1)->effectiveChartType(), 1);
}

// Covers a series from its cached points to what the model answers: the name, the values by index,
// the gaps between them and the spacing of the group.
TEST_F(ChartReaderTest, SeriesNamesValuesAndGaps) {
  ASSERT_TRUE(read(space(plotArea(barChart("col", "clustered",
                                           series(0, {"1.5", "", "-3", "NaN", "INF"}, "Sales") + series(3, {"4"}),
                                           "<c:gapWidth val=\"80\"/><c:overlap val=\"25\"/>") +
                                  axes()))));
  ASSERT_EQ(plot()->getSeriesCount(), 2);
  const xlsChartSeries* s = plot()->getSeries(0);
  EXPECT_EQ(s->displayName(), "Sales");
  // The count includes the gaps: of the five entries, indexes 0 and 2 have a number, and the other
  // three still hold their places so that later values do not move to an earlier category.
  EXPECT_EQ(s->getPointCount(), 5);
  double v = 0;
  EXPECT_TRUE(s->valueAt(0, &v));
  EXPECT_DOUBLE_EQ(v, 1.5);
  EXPECT_FALSE(s->valueAt(1, &v));  // no c:pt
  EXPECT_TRUE(s->valueAt(2, &v));
  EXPECT_DOUBLE_EQ(v, -3);
  EXPECT_FALSE(s->valueAt(3, &v));  // "NaN" is a missing point
  // "INF" is treated like "NaN": an infinite value would otherwise end up in the range of the
  // axis.
  EXPECT_FALSE(s->valueAt(4, &v));
  // The index comes from c:idx, not from the position in the group: the second series says 3 and
  // keeps 3. The default name counts from one, so 3 gives "series4" and not "series2".
  EXPECT_EQ(plot()->getSeries(1)->dataIndex(), 3);
  EXPECT_EQ(plot()->getSeries(1)->displayName(), "series4");
  // Switching the locale after the read shows that the default name is put together when it is
  // asked for; a name stored while reading would stay English here.
  impNativeSetLocale(1);
  // The literal is split before the 4 because a hex escape takes in as many hex digits as follow
  // it; joined, the digit would become part of the last escape.
  EXPECT_EQ(plot()->getSeries(1)->displayName(), "\xEA\xB3\x84\xEC\x97\xB4" "4");
  impNativeSetLocale(0);
  EXPECT_EQ(plot()->gapWidth, 80);
  // The file's 25 changes its sign on the way into the model, while the gap width is kept as
  // written.
  EXPECT_EQ(plot()->overlap, -25);
}

// A series whose name is the error of a reference that is gone shows the
// default name, as one without a name does.
TEST_F(ChartReaderTest, SeriesNamedByALostReferenceShowTheDefaultName) {
  ASSERT_TRUE(read(space(plotArea(barChart("col", "clustered", series(0, {"1"}, "#REF!") + series(1, {"2"}, "#REF")) +
                                  axes()))));
  ASSERT_EQ(plot()->getSeriesCount(), 2);
  // The error text with its exclamation mark is dropped, and index 0 plus one gives the default
  // name. The next line holds the limit of the rule: "#REF" without the mark is an ordinary name
  // and stays.
  EXPECT_EQ(plot()->getSeries(0)->displayName(), "series1");
  EXPECT_EQ(plot()->getSeries(1)->displayName(), "#REF");
}

// Puts another attribute in front of the wanted one. A reader that took the first attribute would
// see "x" as the grouping and "0.0" as the point's index.
TEST_F(ChartReaderTest, AttributesAreFoundByNameInAnyOrder) {
  const std::string ser =
      "<c:ser><c:idx val=\"0\"/><c:val><c:numLit><c:ptCount val=\"5\"/>"
      "<c:pt formatCode=\"0.0\" idx=\"3\"><c:v>7</c:v></c:pt></c:numLit></c:val></c:ser>";
  ASSERT_TRUE(read(space(plotArea("<c:barChart><c:grouping foo=\"x\" val=\"stacked\"/>" + ser +
                                  "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:barChart>" + axes()))));
  const xlsChartSeries* s = plot()->getSeries(0);
  double v = 0;
  // Five points are announced and a single one is given, at index 3. Its 7 must not slide down to
  // index 0, which stays a gap. The values stand in c:numLit here, and are read as cached ones
  // are.
  EXPECT_FALSE(s->valueAt(0, &v));
  ASSERT_TRUE(s->valueAt(3, &v));
  EXPECT_DOUBLE_EQ(v, 7);
  EXPECT_TRUE(plot()->isStacked());
}

// The chart's colours and sizes as the document gives them: scheme colours
// from the host's theme with their modifiers in order (tints and shades in
// linear light), negative axis ids binding their axes, and the default
// title size following the chart text's.
TEST_F(ChartReaderTest, ThemeColoursAxisIdsAndTextSizes) {
  // Plays the workbook's part and answers with an accent1 that differs from the built-in one
  // (4472C4 against 4F81BD), so the result shows which theme was used. The number 4 is the slot
  // asked for accent1 and 1 the slot for tx1.
  class ThemeHost : public xlsChartHost {
   public:
    xlsPalette* getPalette() override { return &palette; }
    bool isOoxmlWorkbook() const override { return true; }
    bool getThemeColour(int32_t n, uint32_t* rgb) const override {
      *rgb = n == 4 ? 0x4472C4 : n == 1 ? 0x000000 : 0xFFFFFF;
      return true;
    }
    // The host is declared outside the loops, so it and this palette outlive the models that are
    // given a pointer to it.
    xlsPalette palette{true};
  } host;
  // Worked values: tinting black by 75% leaves 0.25 in linear light, which is 0.537 in sRGB, or
  // 0x89; 50% shade of FF is 0.5 linear, or 0xBC. For tx1, lumMod keeps the luminance at 0 and
  // lumOff adds 0.35, and 0.35 * 255 gives 0x59. With those two swapped the result would be 0.35 *
  // 0.65, a much darker grey, so the order of the modifiers counts.
  const struct {
    const char* colour;
    uint32_t rgb;  // with the standard theme's accent1 (0x4F81BD) when no host
    uint32_t themed;
  } cases[] = {
      {"<a:schemeClr val=\"accent1\"/>", 0x4F81BD, 0x4472C4},
      {"<a:schemeClr val=\"tx1\"><a:tint val=\"75000\"/></a:schemeClr>", 0x898989, 0x898989},
      {"<a:schemeClr val=\"tx1\"><a:lumMod val=\"65000\"/><a:lumOff val=\"35000\"/></a:schemeClr>", 0x595959, 0x595959},
      {"<a:srgbClr val=\"FF0000\"><a:shade val=\"50000\"/></a:srgbClr>", 0xBC0000, 0xBC0000},
  };
  for (const auto& c : cases) {
    for (bool themed : {false, true}) {
      ChartReaderModel m;
      // The host is set before the read, so its theme is in place when the scheme colours of the
      // part are looked up.
      if (themed) m.setHost(&host);
      const std::string fill = std::string("<c:spPr><a:solidFill>") + c.colour + "</a:solidFill></c:spPr>";
      const std::string xml = space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "", fill)) + axes()));
      ASSERT_TRUE(m.readXml(xml.data(), xml.size()));
      const xlsChartSeries* s = m.getPlot()->getSeries(0);
      ASSERT_NE(s, nullptr);
      // The series holds a palette index rather than a colour, so the check goes through the
      // model's palette. The mask compares the red, green and blue bytes and leaves the top byte
      // out.
      EXPECT_EQ(m.getPalette()->getColor(s->area.fill.foreColor) & 0xFFFFFF, themed ? c.themed : c.rgb)
          << c.colour << (themed ? " themed" : "");
    }
  }
  // Axis ids written as negative numbers: the axes take their gridlines.
  std::string negative = plotArea(barChart("bar", "clustered", series(0, {"8.2", "3.2"})) + axes());
  // Ids 11 and 22 become -1884094431 and -1884094432. The replacement hits the axis' own id, the
  // crossing reference and the group's list alike, so the links between them hold. If negative ids
  // were clamped to 0, both axes would share one id and could not be told apart.
  for (const char* id : {"11", "22"}) {
    const std::string from = std::string("val=\"") + id + "\"", to = std::string("val=\"-188409443") + id[0] + "\"";
    for (size_t at = 0; (at = negative.find(from, at)) != std::string::npos; at += to.size()) negative.replace(at, from.size(), to);
  }
  ASSERT_TRUE(read(space(negative)));
  EXPECT_TRUE(plot()->getValueAxis(0)->majorGridlines.visible);
  // Title sizes: none given (18 points), the chart text's given (1.2 times
  // it), the title's own.
  const struct {
    std::string title, outside;
    // Expected heights in twips, 20 to the point, while sz counts hundredths of a point: 1800 is
    // 18 points or 360 twips, and 1.2 times that is 432. With no text size given, the chart's text
    // stands at 200 and the title at 360. A title's own 1400 gives 280, whatever the chart's text
    // says.
    int32_t area, height;
  } sizes[] = {
      {"<c:title><c:overlay val=\"0\"/></c:title>", "", 200, 360},
      {"<c:title><c:overlay val=\"0\"/></c:title>",
       "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1800\"/></a:pPr></a:p></c:txPr>", 360, 432},
      {"<c:title><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1400\"/></a:pPr></a:p></c:txPr></c:title>",
       "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1800\"/></a:pPr></a:p></c:txPr>", 360, 280},
  };
  for (const auto& c : sizes) {
    std::string xml = space(c.title + plotArea(barChart("col", "clustered", series(0, {"1"})) + axes()));
    // The chart's text properties go in just before the end of the part, after the title. The
    // title's default size therefore cannot be settled when the title is met, since the size it
    // follows comes later.
    xml.insert(xml.find("</c:chartSpace>"), c.outside);
    ASSERT_TRUE(read(xml));
    EXPECT_EQ(model.getChartAreaText()->heightTwips, c.area) << c.outside;
    EXPECT_EQ(model.getTitle()->heightTwips, c.height) << c.title;
  }
}

// autoTitleDeleted deletes the title for "1", "true" and "TRUE" alike;
// "0" and other values keep it. ("true" was read as no value and kept it.)
TEST_F(ChartReaderTest, AutoTitleDeletedTakesItsThreeSpellings) {
  const struct {
    const char* value;
    bool shown;
  } cases[] = {{"1", false}, {"true", false}, {"TRUE", false}, {"0", true}, {"false", true}, {"yes", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Each part has a c:title element, so the flag alone decides whether it is shown. The cases
    // share one model: "0" comes after "TRUE" and must bring the title back.
    ASSERT_TRUE(read(space("<c:title><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"" +
                           std::string(c.value) + "\"/>" +
                           plotArea(barChart("col", "clustered", series(0, {"1"})) + axes()))));
    EXPECT_EQ(model.showTitle != 0, c.shown);
  }
}

// Calls the attribute readers directly. Where a value must be left alone, the variable starts with
// something the reader could not have produced from that text, so an unwanted write shows.
TEST_F(ChartReaderTest, AttributeReaders) {
  // The element info points at the array of name and value pairs, ended by a null pointer, so the
  // arrays below are named locals that live as long as the info is in use.
  const auto info = [](const char** attributes) {
    XmlElementInfo i{"c:x", attributes, nullptr, 0};
    return i;
  };
  const char* twelve[] = {"val", "12.7", nullptr};
  const char* minus[] = {"val", "-3", nullptr};
  const char* big[] = {"val", "70000", nullptr};
  const char* yes[] = {"val", "true", nullptr};
  const char* loose[] = {"val", "x12", nullptr};
  XmlElementInfo e = info(twelve);
  int32_t i = 0;
  EXPECT_EQ(ChartAttr::readInt(&e, &i), 1);
  // The fraction is cut off, not rounded: 12.7 gives 12.
  EXPECT_EQ(i, 12);
  e = info(minus);
  uint32_t u = 5;
  ChartAttr::readUInt(&e, &u);
  // A negative number becomes 0 for an unsigned value. Starting from 5 shows that the 0 was
  // written and not just left there.
  EXPECT_EQ(u, 0u);
  e = info(big);
  uint16_t h = 0;
  ChartAttr::readShort(&e, &h);
  // The low 16 bits are kept: 70000 - 65536 = 4464.
  EXPECT_EQ(h, 4464);
  e = info(yes);
  uint8_t b = 7;
  ChartAttr::readBool(&e, &b);
  EXPECT_EQ(b, 7);  // only "1" and "0"
  e = info(loose);
  std::vector<uint32_t> ids;
  // Text in front of the digits is skipped for an id, so "x12" gives 12.
  ChartAttr::appendId(&e, &ids);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], 12u);
  // Doubles: a number followed by other text is that number; no number
  // leaves the value alone.
  const struct {
    const char* text;
    int32_t read;
    double value;
  } doubles[] = {{"2.5", 1, 2.5}, {"1.5abc", 1, 1.5}, {"-4e1x", 1, -40.0}, {"abc", 0, 9.0}, {"", 0, 9.0}};
  for (const auto& c : doubles) {
    const char* attrs[] = {"val", c.text, nullptr};
    e = info(attrs);
    // 9.0 appears in none of the texts that hold a number, so finding it afterwards means that
    // nothing was written; the return value of 0 reports the same.
    double d = 9.0;
    EXPECT_EQ(ChartAttr::readDouble(&e, &d), c.read) << c.text;
    EXPECT_DOUBLE_EQ(d, c.value) << c.text;
  }
  // Bytes keep the low 8 bits; floats are rounded to single precision.
  const char* b300[] = {"val", "300", nullptr};
  e = info(b300);
  uint8_t byte = 0;
  EXPECT_EQ(ChartAttr::readByte(&e, &byte), 1);
  // 300 - 256 = 44.
  EXPECT_EQ(byte, 44);
  const char* third[] = {"val", "0.1", nullptr};
  e = info(third);
  float f = 0;
  EXPECT_EQ(ChartAttr::readFloat(&e, &f), 1);
  EXPECT_EQ(f, 0.1f);
  // An id without digits appends 0.
  const char* none[] = {"val", "", nullptr};
  e = info(none);
  std::vector<uint32_t> empty;
  // The reader reports success and adds an entry even for an empty text, so the list grows by one
  // for the element instead of skipping it.
  EXPECT_EQ(ChartAttr::appendId(&e, &empty), 1);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0], 0u);
  // Axis ids written as negative numbers keep their 32-bit pattern.
  const char* negative[] = {"val", "-1884094432", nullptr};
  e = info(negative);
  // The list still holds the 12 from above, so this id lands at position 1. Unlike readUInt, which
  // turns -3 into 0, appendId keeps the bits: -1884094432 is stored as 2410872864, and two
  // different negative ids stay different.
  ChartAttr::appendId(&e, &ids);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[1], static_cast<uint32_t>(-1884094432));
  // The lookup returns the number of a name within its own table, or -1 if it is not there. Letter
  // case counts, as the "Hundreds" below shows.
  EXPECT_EQ(ChartValueNames::current().find(ChartValueNames::kDisplayUnits, "hundreds"), 1);
  EXPECT_EQ(ChartValueNames::current().find(ChartValueNames::kDisplayUnits, "Hundreds"), -1);
  EXPECT_EQ(ChartValueNames::current().find(ChartValueNames::kOrientations, "minMax"), 1);
  EXPECT_EQ(ChartValueNames::current().find(ChartValueNames::kMarkerSymbols, "x"), 10);
}

// One part with settings on both axes, the title and the legend. The two axes get different
// settings, so a value that went to the wrong axis would be noticed.
TEST_F(ChartReaderTest, AxesScalesAndTitles) {
  const std::string valAxis =
      "<c:orientation val=\"maxMin\"/><c:max val=\"50\"/><c:min val=\"0\"/>";
  const std::string valExtra =
      "<c:majorUnit val=\"10\"/><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>"
      "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"900\"><a:solidFill><a:schemeClr val=\"tx1\">"
      "<a:lumMod val=\"65000\"/><a:lumOff val=\"35000\"/></a:schemeClr></a:solidFill></a:defRPr></a:pPr></a:p></c:txPr>"
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Euro</a:t></a:r></a:p><a:p><a:r><a:t>m</a:t></a:r></a:p>"
      "</c:rich></c:tx><c:overlay val=\"0\"/></c:title>"
      "<c:dispUnits><c:builtInUnit val=\"thousands\"/><c:dispUnitsLbl/></c:dispUnits>";
  ASSERT_TRUE(read(space("<c:title><c:tx><c:rich><a:p><a:r><a:rPr sz=\"1600\" b=\"1\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                         "</a:solidFill></a:rPr><a:t>Year</a:t></a:r></a:p></c:rich></c:tx></c:title>"
                         "<c:autoTitleDeleted val=\"0\"/>" +
                         plotArea(barChart("col", "clustered", series(0, {"1", "2", "3"})) +
                                  axes(valAxis, valExtra, "<c:orientation val=\"maxMin\"/>",
                                       "<c:majorTickMark val=\"none\"/><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r>"
                                       "<a:rPr sz=\"1200\" b=\"0\"/><a:t>Plain</a:t></a:r></a:p></c:rich></c:tx></c:title>")) +
                         "<c:legend><c:legendPos val=\"b\"/></c:legend>")));
  EXPECT_TRUE(model.hasTitle());
  EXPECT_EQ(model.getTitle()->shownText(), "Year");
  EXPECT_EQ(model.getPalette()->getColor(model.getTitle()->colorIndex), 0xFF0000u);
  // 1600 hundredths of a point are 16 points, or 320 twips.
  EXPECT_EQ(model.getTitle()->heightTwips, 320);
  const xlsChartAxis* val = plot()->getValueAxis(0);
  ASSERT_NE(val->valueScale(), nullptr);
  const xlsChartValueScale* s = val->valueScale();
  EXPECT_TRUE(s->isReversed());
  EXPECT_DOUBLE_EQ(s->dataMin, 0);
  EXPECT_DOUBLE_EQ(s->dataMax, 50);
  EXPECT_DOUBLE_EQ(s->majorUnitRequest, 10);
  // The file fixes the minimum, the maximum and the major unit, so none of the three low flags may
  // stay set; a flag left on would let a recalculation replace the file's number.
  EXPECT_EQ(s->autoFlags & 7, 0);
  // "thousands" is 2 in the same numbering in which "hundreds" is 1.
  EXPECT_EQ(s->displayUnit, 2);
  EXPECT_NE(val->getUnitsLabel(), nullptr);
  EXPECT_EQ(val->numberFormat, "0.0");
  EXPECT_EQ(val->fontHeightTwips, 180);
  // Without a host tx1 is black, so the 65% and 35% modifiers give the same 0x595959 as in the
  // theme test.
  EXPECT_EQ(model.getPalette()->getColor(val->colorIndex), 0x595959u);
  // The axis' own format "0.0" stays with the axis; the values of the series keep theirs.
  EXPECT_EQ(plot()->getSeries(0)->valueFormat, "General");
  ASSERT_NE(val->getTitle(), nullptr);
  // The title has two paragraphs, and they are joined by a line break.
  EXPECT_EQ(val->getTitle()->shownText(), "Euro\nm");
  // An axis title that names no font is bold at the chart's text size.
  EXPECT_EQ(val->getTitle()->bold, 1);
  EXPECT_EQ(val->getTitle()->heightTwips, 0);
  EXPECT_TRUE(val->majorGridlines.visible);
  const xlsChartAxis* cat = plot()->getCategoryAxis();
  EXPECT_TRUE(cat->getScale()->isReversed());
  EXPECT_EQ(cat->majorTick.kind, 0);
  ASSERT_NE(cat->getTitle(), nullptr);
  // An explicit b="0" wins over the bold that an axis title has by default, and 1200 gives 12
  // points or 240 twips.
  EXPECT_EQ(cat->getTitle()->bold, 0);
  EXPECT_EQ(cat->getTitle()->heightTwips, 240);
  EXPECT_TRUE(model.legend().visible);
  EXPECT_EQ(model.legend().position, 0);
}

// Parts some writers make without cached values, as 123233_charts.xlsx
// does: axes numbered from 0 (the value axis' title and number format went
// to the category axis, which a third id of 0 still is not), a pie's
// c:firstSliceAng (read under another name) and point formats of a series
// whose points come from the cells later (they were dropped).
TEST_F(ChartReaderTest, AxesFromZeroSliceAngleAndPointFormatsWithoutCaches) {
  // The category axis has the id 0, which must count as a real id and not as a missing one. The
  // title and the number format stand on the value axis, id 2, and the checks look for them there
  // and for their absence on the other axis.
  const std::string axesFromZero =
      "<c:catAx><c:axId val=\"0\"/><c:crossAx val=\"2\"/><c:axPos val=\"b\"/><c:scaling/><c:delete val=\"0\"/>"
      "</c:catAx><c:valAx><c:axId val=\"2\"/><c:crossAx val=\"0\"/><c:axPos val=\"l\"/><c:scaling/>"
      "<c:delete val=\"0\"/><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Revenue</a:t></a:r></a:p></c:rich>"
      "</c:tx></c:title><c:numFmt formatCode=\"#,##0.00\" sourceLinked=\"0\"/></c:valAx>";
  ASSERT_TRUE(read(space(plotArea("<c:lineChart><c:grouping val=\"standard\"/>" + series(0, {"1", "2"}) +
                                  "<c:axId val=\"0\"/><c:axId val=\"2\"/></c:lineChart>" + axesFromZero))));
  ASSERT_NE(plot()->getValueAxis(0)->getTitle(), nullptr);
  EXPECT_EQ(plot()->getValueAxis(0)->getTitle()->shownText(), "Revenue");
  EXPECT_EQ(plot()->getValueAxis(0)->numberFormat, "#,##0.00");
  EXPECT_EQ(plot()->getCategoryAxis()->getTitle(), nullptr);
  EXPECT_EQ(plot()->getCategoryAxis()->numberFormat, "");
  ChartReaderModel pie;
  // Formats for points 0 and 2 of a series that gives a cell range and no cached values. They have
  // to be kept although the series has no points yet at that time.
  const std::string points = "<c:dPt><c:idx val=\"0\"/><c:spPr><a:solidFill><a:srgbClr val=\"333399\"/></a:solidFill>"
                             "</c:spPr></c:dPt><c:dPt><c:idx val=\"2\"/><c:spPr><a:solidFill><a:srgbClr "
                             "val=\"CC9933\"/></a:solidFill></c:spPr></c:dPt>";
  const std::string xml = space(plotArea(
      "<c:pieChart><c:varyColors val=\"1\"/><c:firstSliceAng val=\"90\"/><c:ser><c:idx val=\"0\"/>"
      "<c:order val=\"0\"/>" + points + "<c:val><c:numRef><c:f>Data!$B$2:$B$6</c:f></c:numRef></c:val></c:ser>"
      "</c:pieChart>"));
  ASSERT_TRUE(pie.readXml(xml.data(), xml.size()));
  EXPECT_EQ(pie.getPlot()->types.firstSliceAngle, 90);
  const xlsChartSeries* s = pie.getPlot()->getSeries(0);
  ASSERT_NE(s, nullptr);
  for (const auto& [index, rgb] : {std::pair<int32_t, uint32_t>{0, 0x333399}, {2, 0xCC9933}}) {
    const xlsChartDataPoint* p = s->findPoint(index);
    ASSERT_NE(p, nullptr) << index;
    ASSERT_NE(p->ownArea(), nullptr) << index;
    EXPECT_EQ(pie.getPalette()->getColor(p->ownArea()->fill.foreColor) & 0xFFFFFF, rgb) << index;
  }
}

// A date axis steps by whole time units and keeps the dates the file fixes;
// a category axis with a label skip keeps its labels unturned. Both chart
// part readers read them alike.
TEST_F(ChartReaderTest, DateAxisUnitsRangesAndLabelSkips) {
  // The maximum has a fraction, 45350.7, and a date axis counts whole days, so 45350 is expected.
  // The major unit is in days and the minor one in months, so mixing up the two would show.
  const std::string dateAxis =
      "<c:dateAx><c:axId val=\"11\"/><c:scaling><c:orientation val=\"minMax\"/><c:max val=\"45350.7\"/>"
      "<c:min val=\"45292\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:tickLblPos val=\"nextTo\"/>"
      "<c:crossAx val=\"22\"/><c:auto val=\"1\"/><c:lblOffset val=\"100\"/><c:baseTimeUnit val=\"days\"/>"
      "<c:majorUnit val=\"7\"/><c:majorTimeUnit val=\"days\"/><c:minorUnit val=\"2\"/>"
      "<c:minorTimeUnit val=\"months\"/></c:dateAx>"
      "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"11\"/>"
      "</c:valAx>";
  const std::string xml = space(plotArea(
      "<c:lineChart><c:grouping val=\"standard\"/>" + series(0, {"1", "2", "3"}) +
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + dateAxis));
  // Reads the same text once through the streaming reader and once through the tree builder, and
  // holds both to the same numbers.
  for (const bool records : {false, true}) {
    SCOPED_TRACE(records ? "records" : "streamed");
    ChartReaderModel m;
    if (records) {
      ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&m, xml.data(), xml.size()));
    } else {
      ASSERT_TRUE(m.readXml(xml.data(), xml.size()));
    }
    const xlsChartCategoryScale* c = m.getPlot()->getCategoryAxis()->categoryScale();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->dateAxis, 1);
    EXPECT_EQ(c->majorUnit, 7);
    EXPECT_EQ(c->minorUnit, 2);
    // Time units are numbered from days: 0 for days, 1 for months.
    EXPECT_EQ(c->majorTimeUnit, 0);
    EXPECT_EQ(c->minorTimeUnit, 1);
    EXPECT_EQ(c->catMin, 45292);
    EXPECT_EQ(c->catMax, 45350);
    // Fixed: both ends, both units and the base unit; the crossing and the
    // date detection stay automatic.
    EXPECT_EQ(c->autoFlags & (xlsChartCategoryScale::kAutoMinimum | xlsChartCategoryScale::kAutoMaximum |
                              xlsChartCategoryScale::kAutoMajorUnit | xlsChartCategoryScale::kAutoMinorUnit |
                              xlsChartCategoryScale::kAutoBaseUnit),
              0);
    EXPECT_TRUE(c->isAuto(xlsChartCategoryScale::kAutoCrossing));
  }
  // A label skip of the file's own: the labels stand unturned.
  for (const bool skip : {false, true}) {
    ChartReaderModel m;
    const std::string cat = skip ? "<c:tickLblSkip val=\"3\"/>" : "";
    const std::string part = space(plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + axes("", "", "", cat)));
    ASSERT_TRUE(m.readXml(part.data(), part.size()));
    const xlsChartAxis* axis = m.getPlot()->getCategoryAxis();
    EXPECT_EQ(axis->autoRotation, skip ? 0 : 1) << skip;
    // Without an element in the file the skip is 1, which means that no label is left out.
    EXPECT_EQ(axis->categoryScale()->labelSkip, skip ? 3 : 1) << skip;
  }
}

// Two column groups in one plot area, each with its own pair of axis ids. The ids 33 and 44 are
// what puts the second group on the second pair of axes.
TEST_F(ChartReaderTest, SecondaryAxisGroupAndManualLayout) {
  const std::string secondary =
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + series(1, {"100", "200"}) +
      "<c:axId val=\"33\"/><c:axId val=\"44\"/></c:barChart>";
  // The second category axis is marked as deleted, yet its entry is still needed: the value axis
  // 44 names it as the axis it crosses. That value axis stands on the right, which reads back as
  // position 2.
  const std::string axes2 =
      "<c:catAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"44\"/></c:catAx>"
      "<c:valAx><c:axId val=\"44\"/><c:scaling/><c:axPos val=\"r\"/><c:crossAx val=\"33\"/><c:crosses val=\"max\"/></c:valAx>";
  ASSERT_TRUE(read(space("<c:plotArea><c:layout><c:manualLayout><c:layoutTarget val=\"inner\"/>"
                         "<c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.1\"/><c:y val=\"0.2\"/>"
                         "<c:w val=\"0.5\"/><c:h val=\"0.6\"/></c:manualLayout></c:layout>" +
                         barChart("col", "clustered", series(0, {"1", "2"})) + secondary + axes() + axes2 +
                         "</c:plotArea>")));
  ASSERT_EQ(plot()->getSeriesCount(), 2);
  EXPECT_EQ(plot()->getSeries(0)->getAxisGroup(), 0);
  EXPECT_EQ(plot()->getSeries(1)->getAxisGroup(), 1);
  // Two column groups: a combination whose series all keep the column type.
  EXPECT_EQ(model.getChartType(), xlsChartModel::kCombination);
  EXPECT_EQ(plot()->getSeries(0)->effectiveChartType(), 0);
  EXPECT_EQ(plot()->getSeries(1)->effectiveChartType(), 0);
  EXPECT_EQ(plot()->getValueAxisCount(), 2);
  EXPECT_EQ(plot()->getValueAxis(1)->position, 2);
  EXPECT_EQ(plot()->layout.automatic, 0);
  EXPECT_EQ(plot()->layout.inner, 1);
  // Position and size are fractions of the chart, kept as written and not turned into a length
  // while reading.
  EXPECT_DOUBLE_EQ(plot()->layout.x, 0.1);
  EXPECT_DOUBLE_EQ(plot()->layout.h, 0.6);
}

TEST_F(ChartReaderTest, ShapePropertiesColourTheSeriesAndPoints) {
  // The last point format has an index of four billion. It must neither make the series longer nor
  // disturb the format of point 1; the point count at the end of the test is still 2.
  const std::string fill =
      "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
      "<a:schemeClr val=\"accent1\"><a:lumMod val=\"50000\"/></a:schemeClr></a:solidFill></a:ln></c:spPr>"
      "<c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr></c:dPt>"
      "<c:dPt><c:idx val=\"4000000000\"/><c:spPr><a:noFill/></c:spPr></c:dPt>";
  ASSERT_TRUE(read(space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "", fill)) + axes()))));
  const xlsChartSeries* s = plot()->getSeries(0);
  xlsPalette* palette = model.getPalette();
  EXPECT_EQ(s->autoFill, 0);
  EXPECT_EQ(palette->getColor(s->area.fill.foreColor), 0xFF0000u);
  // 12700 EMU are one point, and the weight is kept in twips: 20.
  EXPECT_EQ(s->area.line.weight, 20);
  const uint32_t dark = palette->getColor(s->area.line.color);
  // The blue byte alone is compared, and just for being darker than before, so the exact rounding
  // of the luminance change is not fixed by this test.
  EXPECT_LT(dark & 0xFF, 0xBDu);  // accent1 (4F81BD) darkened
  const xlsChartDataPoint* p = s->findPoint(1);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->ownArea(), nullptr);
  EXPECT_EQ(palette->getColor(p->ownArea()->fill.foreColor), 0x00FF00u);
  EXPECT_EQ(s->getPointCount(), 2);
}

TEST_F(ChartReaderTest, HostilePartsLoadBoundedAndFast) {
  // The clock runs over the whole test, including the building of the large parts, so the limit at
  // the end is for the sum of the steps.
  const auto start = std::chrono::steady_clock::now();
  // Indexes of four billion and a point count of two billion.
  const std::string huge =
      "<c:ser><c:idx val=\"4000000000\"/><c:val><c:numCache><c:ptCount val=\"2000000000\"/>"
      "<c:pt idx=\"4000000000\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>5</c:v></c:pt>"
      "</c:numCache></c:val></c:ser>";
  ASSERT_TRUE(read(space(plotArea(barChart("col", "clustered", huge) + axes()))));
  ASSERT_EQ(plot()->getSeriesCount(), 1);
  const xlsChartSeries* s = plot()->getSeries(0);
  EXPECT_EQ(s->getPointCount(), xlsChartSeries::kMaxPoints);
  // An index of 4000000000 does not fit a signed 32-bit number; it comes back as 0 rather than
  // wrapped to a negative one.
  EXPECT_EQ(s->dataIndex(), 0);
  double v = 0;
  // An ordinary point after the one with the huge index is still read, so one bad index does not
  // cost the series its other values.
  EXPECT_TRUE(s->valueAt(2, &v));
  EXPECT_FALSE(model.isReady());  // more than 32000 points: not drawn

  // 100,000 series: the model keeps a bounded number.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/></c:ser>";
  ChartReaderModel m2;
  const std::string xml2 = space(plotArea(barChart("col", "clustered", many) + axes()));
  ASSERT_TRUE(m2.readXml(xml2.data(), xml2.size()));
  EXPECT_EQ(m2.getPlot()->getSeriesCount(), xlsChart::kMaxSeries);
  EXPECT_FALSE(m2.isReady());

  // Unknown elements nested 9,000 deep, and a tiny fixed major unit.
  std::string deep;
  // The unknown elements stand before the plot area, so the reader has to find its way back out of
  // 9,000 levels before it can read the chart. The isReady check below shows that it did.
  for (int i = 0; i < 9000; ++i) deep += "<c:x>";
  for (int i = 0; i < 9000; ++i) deep += "</c:x>";
  ChartReaderModel m3;
  const std::string xml3 =
      space(deep + plotArea(barChart("col", "clustered", series(0, {"3", "17"})) +
                            axes("<c:max val=\"17\"/><c:min val=\"0\"/>", "<c:majorUnit val=\"1e-300\"/>")));
  ASSERT_TRUE(m3.readXml(xml3.data(), xml3.size()));
  ASSERT_TRUE(m3.isReady());
  xlsChartValueScale* scale = m3.getPlot()->getValueAxis(0)->valueScale();
  scale->recalcScale();
  // A unit of 1e-300 on an axis from 0 to 17 would ask for about 1.7e301 steps. The scale has to
  // stop at its maximum instead, and n steps have n + 1 ticks.
  EXPECT_LE(static_cast<int32_t>(scale->majorTickValues().size()), ChartAxisScale::kMaxMajorSteps + 1);
  // Deeper than the XML layer follows: a failure, the model keeps what it read.
  std::string deeper;
  for (int i = 0; i < 12000; ++i) deeper += "<c:x>";
  ChartReaderModel m5;
  // The deep elements follow the plot area here, so the series is read before the failure and is
  // still there afterwards.
  const std::string xml5 = space(plotArea(barChart("col", "clustered", series(0, {"1"}))) + deeper);
  EXPECT_FALSE(m5.readXml(xml5.data(), xml5.size()));
  EXPECT_EQ(m5.getPlot()->getSeriesCount(), 1);
  // Broken XML: a failure, the engine still usable.
  ChartReaderModel m4;
  // Cutting the text after 300 characters leaves elements open, so the part ends in the middle.
  const std::string broken = space(plotArea(barChart("col", "clustered", series(0, {"1"})))).substr(0, 300);
  EXPECT_FALSE(m4.readXml(broken.data(), broken.size()));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count(), 20);
}

// ---- corpus -------------------------------------------------------------------------

struct CorpusChart {
  const char* file;
  const char* part;
  int16_t type;
  // Expected number of series, or -1 where the table does not fix it; the test then asks for at
  // least one.
  int32_t series;
  // Length of the longest series. -1 leaves it unchecked, and 0 marks a chart without cached
  // values, which takes a different path in the test.
  int32_t points;
};

// Opens the workbooks as packages and reads one chart part from each, so the reader meets files as
// they are written and not just the markup built by the fixtures.
TEST_F(ChartReaderTest, CorpusChartParts) {
  const CorpusChart cases[] = {
      // No cached values: the series name their sheet ranges only.
      {"123233_charts.xlsx", "xl/charts/chart1.xml", 0, 5, 0},
      {"123233_charts.xlsx", "xl/charts/chart4.xml", 1, 5, 0},
      {"WithChart.xlsx", "xl/charts/chart1.xml", 1, 2, 6},
      {"WithThreeCharts.xlsx", "xl/charts/chart3.xml", 2, -1, -1},
      {"chart_sheet.xlsx", "xl/charts/chart1.xml", 0, -1, -1},
      {"chartTitle_withTitle.xlsx", "xl/charts/chart1.xml", 8, -1, -1},
  };
  for (const CorpusChart& c : cases) {
    // The bytes are declared before the package, so they are still there when the package is
    // destroyed.
    const std::string bytes = KrReadFile(KrCorpusDir() + "/xlsx/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())))
        << c.file;
    ChartReaderModel m;
    ASSERT_TRUE(m.readPart(&package, c.part)) << c.file << " " << c.part;
    EXPECT_EQ(m.getChartType(), c.type) << c.file << " " << c.part;
    EXPECT_GE(m.getPlot()->getSeriesCount(), 1) << c.file << " " << c.part;
    if (c.series >= 0) EXPECT_EQ(m.getPlot()->getSeriesCount(), c.series) << c.file;
    if (c.points >= 0) EXPECT_EQ(m.longestSeries(), c.points) << c.file;
    if (c.points == 0) {
      // With no cached values the series must at least name the cells its values come from. The
      // check for readiness is skipped, since there is nothing to draw until those cells have been
      // read.
      EXPECT_FALSE(m.getPlot()->getSeries(0)->valueRef.empty()) << c.file;
      continue;
    }
    EXPECT_TRUE(m.isReady()) << c.file << " " << c.part << ": " << m.getPlot()->getSeriesCount() << " series of " << m.longestSeries();
  }
}

}  // namespace

// Marker symbols by name, sizes in points kept as twips; a picture marker
// (which is not drawn) shows no marker, and a name the engine does not know
// leaves the marker as it was.
TEST_F(ChartReaderTest, MarkerSymbolsAndSizes) {
  const struct {
    const char* symbol;
    int16_t type;
    uint8_t automatic;
  } cases[] = {{"circle", 8, 0}, {"dot", 6, 0}, {"plus", 9, 0}, {"none", 0, 0}, {"picture", 0, 0}, {"bogus", -1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const std::string marker = std::string("<c:marker><c:symbol val=\"") + c.symbol + "\"/><c:size val=\"7\"/></c:marker>";
    const std::string xml = space(plotArea("<c:lineChart><c:grouping val=\"standard\"/>" +
                                           series(0, {"1", "2"}, "", marker) +
                                           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>" + axes()));
    ChartReaderModel m1;
    ASSERT_TRUE(m1.readXml(xml.data(), xml.size()));
    const xlsChartMarker& m = m1.getPlot()->getSeries(0)->marker;
    // -1 stands for the name the engine does not know; its marker type is not compared.
    if (c.type >= 0) EXPECT_EQ(m.markerType, c.type);
    // 7 points are 140 twips. The size is read independently of the symbol, so it holds for
    // "none", "picture" and the unknown name too.
    EXPECT_EQ(m.size, 140);
    EXPECT_EQ(m.automatic, 0);
  }
}
