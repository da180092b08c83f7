// The chart-part record tree and its builder: the records a part gives,
// the model built from them against the model of the streaming reader for
// the same bytes (every chart part of the corpus), and hostile parts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "ChartFixtures.h"
#include "ChartModelDump.h"
#include "KrCorpusFiles.h"
#include "common/context/KrHeap.h"
#include "platform/BSettings.h"
#include "sheet/SheetEngineHeap.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/reader/ChartPartRecords.h"
#include "sheet/chart/reader/ChartSettings.h"
#include "sheet/chart/reader/ChartTreeBuilder.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "xml_parser/OoxmlPackage.h"

using namespace chartfx;

namespace {

// The fixture pins the locale and offers two ways into a part: records() gives the raw record
// tree, for checks on what the file said, and bothRoads() gives the dumps of two finished models,
// for checks that the streaming reader and the tree builder agree. Tests that look at single
// fields make their own models instead.
class ChartPartTest : public ::testing::Test {
 protected:
  // The old locale is read before the new one is set, since TearDown has only locale_ to put back.
  // With these two lines swapped, the tests would leave locale 0 behind for whatever runs after
  // them in the same process.
  void SetUp() override {
    locale_ = BGetLocale();
    impNativeSetLocale(0);
  }
  // GoogleTest calls this even when a fatal assertion has ended the test body early, so a failing
  // test does not pass its locale on to the next one.
  void TearDown() override { impNativeSetLocale(locale_); }

  // The record tree of `xml` (null when it holds no chart space).
  ChartSpaceRecord* records(const std::string& xml) {
    // Success is judged by space() and not by the reader's own result, so callers assert on the
    // pointer before following it. Each call reads into the same reader; no test here touches a
    // tree once it has asked for the next one, and a new test should keep to that.
    reader_.readXml(xml.data(), xml.size());
    return reader_.space();
  }
  // Both roads over the same bytes; their dumps.
  void bothRoads(const std::string& xml, std::string* streamed, std::string* built) {
    // The two models are separate objects, so nothing one road sets can show up in the other. Only
    // what chartdump writes is compared, which is why several tests also assert single fields
    // after comparing the dumps.
    ChartReaderModel a;
    a.readXml(xml.data(), xml.size());
    *streamed = chartdump::dump(&a);
    // The result of the build is left unchecked: the dump of whatever model came out is what
    // counts. A test that needs the build to succeed asserts that itself.
    ChartReaderModel b;
    ChartTreeBuilder::buildFromXml(&b, xml.data(), xml.size());
    *built = chartdump::dump(&b);
  }

  uint32_t locale_ = 0;
  // Declared ahead of reader_, so C++ constructs it first and destroys it last. Keep this order: a
  // reader holding anything from the engine heap then has that heap for its whole life.
  SheetEngineHeap heap_;
  // One reader serves the whole test and keeps its part name between reads:
  // ExternalDataNamesTheEmbeddedWorkbook sets the name once and still finds it on a later read.
  ChartPartReader reader_;
};

// Reads one part that touches many chart-level records at once, then two short parts for the 3-D
// view alone. It works on records only, so it shows what the file gave and which defaults the
// records hold before a builder turns them into a model.
TEST_F(ChartPartTest, RecordsOfTitleLegendView3DAndWalls) {
  // The first argument of space() lands inside the chart element and the second beside it, on the
  // chart space itself. That is why the style 18 is looked up on the space record further down
  // while the title and legend are looked up on the chart record.
  const std::string xml = space(
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>"
      "<c:autoTitleDeleted val=\"0\"/>"
      "<c:view3D><c:rotX val=\"30\"/></c:view3D>"
      "<c:floor><c:thickness val=\"3\"/><c:spPr><a:noFill/></c:spPr></c:floor>"
      "<c:plotArea><c:layout><c:manualLayout><c:x val=\"0.5\"/><c:y val=\"0.12345\"/></c:manualLayout></c:layout>"
      "</c:plotArea>"
      "<c:legend><c:legendPos val=\"tr\"/>"
      "<c:legendEntry><c:idx val=\"3\"/><c:KrDELETE val=\"1\"/></c:legendEntry>"
      "<c:legendEntry><c:idx val=\"1\"/><c:delete val=\"0\"/></c:legendEntry>"
      "<c:legendEntry><c:delete val=\"0\"/></c:legendEntry></c:legend>"
      "<c:plotVisOnly val=\"0\"/><c:dispBlanksAs val=\"span\"/>",
      "<c:roundedCorners val=\"0\"/><c:style val=\"18\"/>");
  ChartSpaceRecord* s = records(xml);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->chart, nullptr);
  EXPECT_EQ(s->style, 18u);
  const ChartRecord& c = *s->chart;
  ASSERT_NE(c.title, nullptr);
  ASSERT_NE(c.title->tx.rich, nullptr);
  EXPECT_NE(c.title->tx.rich->child("p"), nullptr);
  // The title leaves its overlay element out. The record tells "not written" from "written as 0",
  // so a later step can still choose its own default.
  EXPECT_EQ(c.title->hasOverlay, 0);
  ASSERT_NE(c.view3D, nullptr);
  // Only rotX given: the rotation keeps its default and the mask says so.
  EXPECT_EQ(c.view3D->rotX, 30);
  EXPECT_EQ(c.view3D->rotY, 20);
  EXPECT_EQ(c.view3D->rotYGiven, 0);
  // The mask has one bit for each setting the file wrote. The three views of this test pin them
  // down: rotX alone gives 2, rotX with rotY gives 3, and adding perspective gives 7, so rotY is
  // 1, rotX is 2 and perspective is 4.
  EXPECT_EQ(c.view3D->mask, 2u);
  ASSERT_NE(c.floor, nullptr);
  EXPECT_EQ(c.floor->thickness, 3u);
  EXPECT_NE(c.floor->spPr, nullptr);
  ASSERT_NE(c.legend, nullptr);
  EXPECT_EQ(c.legend->legendPos, 4);
  // Entries stay in the order of the file and are not sorted by index: the one with idx 3 comes
  // first, and the one without an idx keeps its third place even though it reads as 0.
  ASSERT_EQ(c.legend->entries.size(), 3u);
  EXPECT_EQ(c.legend->entries[0].idx, 3);
  // An entry that names no index stands for the first.
  EXPECT_EQ(c.legend->entries[2].idx, 0);
  EXPECT_EQ(c.legend->entries[0].deleted, 1);
  EXPECT_EQ(c.legend->entries[1].deleted, 0);
  ASSERT_NE(c.plotArea, nullptr);
  ASSERT_NE(c.plotArea->layout.manual, nullptr);
  EXPECT_EQ(c.plotArea->layout.manual->hasXMode, 0);  // factor mode kept
  EXPECT_DOUBLE_EQ(c.plotArea->layout.manual->x, 0.5);
  EXPECT_EQ(c.plotVisOnly, 0);
  // The records hold enumerated texts as numbers; "span" is 2 here, as "tr" is 4 for the legend
  // position above.
  EXPECT_EQ(c.dispBlanksAs, 2);

  // rotY 0 as well: given, and its bit in the mask.
  s = records(space("<c:view3D><c:rotX val=\"30\"/><c:rotY val=\"0\"/></c:view3D>"));
  ASSERT_NE(s, nullptr);
  // A written 0 must not be mistaken for a setting left out, which reads as 20 with rotYGiven 0.
  // Testing the value against zero could not tell the two apart, hence the separate flag.
  EXPECT_EQ(s->chart->view3D->rotYGiven, 1);
  EXPECT_EQ(s->chart->view3D->mask, 3u);
  // A negative elevation and a wide rotation keep their values.
  s = records(space("<c:view3D><c:rotX val=\"-20\"/><c:rotY val=\"300\"/><c:perspective val=\"0\"/></c:view3D>"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->chart->view3D->rotX, -20);
  EXPECT_EQ(s->chart->view3D->rotY, 300);
  // The same holds for perspective: its value is 0, yet its bit 4 is set in the mask, so the
  // builder can see that the file asked for it.
  EXPECT_EQ(s->chart->view3D->perspective, 0);
  EXPECT_EQ(s->chart->view3D->mask, 7u);
}

// A number point keeps the format code written on it, whichever order its
// attributes come in; text points have none; a point without an index
// stands at 0.
TEST_F(ChartPartTest, NumberPointsKeepTheirOwnFormatCodes) {
  // The part sets several traps at once: a format code on a text point, the two attributes of a
  // number point in either order, a source-wide code "General" beside the points' own codes, and a
  // last point with no attributes at all.
  const std::string xml = space(plotArea(barChart(
      "col", "clustered",
      "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
      "<c:cat><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\" formatCode=\"0.0\"><c:v>a</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v>b</c:v></c:pt></c:strLit></c:cat>"
      "<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"
      "<c:pt idx=\"0\" formatCode=\"0.00%\"><c:v>0.5</c:v></c:pt>"
      "<c:pt formatCode=\"#,##0\" idx=\"2\"><c:v>1200</c:v></c:pt><c:pt><c:v>7</c:v></c:pt>"
      "</c:numLit></c:val></c:ser>") +
      axes()));
  ChartSpaceRecord* s = records(xml);
  ASSERT_NE(s, nullptr);
  const ChartSeriesRecord& r = *s->chart->plotArea->chartTypes[0]->series[0];
  // Three points are expected although the first and the last both stand at index 0. The record
  // list keeps duplicates in file order; sorting out which value wins is not done at this level.
  ASSERT_EQ(r.val.points.size(), 3u);
  EXPECT_EQ(r.val.ptCount, 3u);
  // A point written without an index stands at 0.
  EXPECT_EQ(r.val.points[2].idx, 0u);
  EXPECT_EQ(r.val.points[2].v, "7");
  // The code of the whole source and the codes of its points live in separate fields. A point's
  // "0.00%" does not replace "General", and the source's code is not copied down to points that
  // have none.
  EXPECT_EQ(r.val.formatCode, "General");
  EXPECT_EQ(r.val.points[0].formatCode, "0.00%");
  EXPECT_EQ(r.val.points[1].idx, 2u);
  EXPECT_EQ(r.val.points[1].formatCode, "#,##0");
  ASSERT_EQ(r.cat.points.size(), 2u);
  // This text point does carry formatCode="0.0" in the part, so the empty string shows that the
  // attribute is dropped for text sources and not merely absent.
  EXPECT_EQ(r.cat.points[0].formatCode, "");
  // The group's labels, in either spelling.
  for (const char* name : {"dLbls", "dlbls"}) {
    // The labels are given after the series, as a child of the bar chart, so they belong to the
    // group and not to a series. This read reuses reader_, so the tree and series checked above
    // are finished with by now.
    const std::string labelled = space(plotArea(barChart(
        "col", "clustered", series(0, {"1"}) + "<c:" + name + "><c:showVal val=\"1\"/></c:" + name + ">")));
    ChartSpaceRecord* l = records(labelled);
    ASSERT_NE(l, nullptr) << name;
    EXPECT_NE(l->chart->plotArea->chartTypes[0]->dLbls, nullptr) << name;
  }
}

// A display-units label with text of its own shows the first run of its
// first paragraph, on both roads; without text it names the unit.
TEST_F(ChartPartTest, UnitsLabelsShowTheirOwnText) {
  // Wraps a label body in display units of millions on the value axis, so the two cases differ
  // only in what stands inside the label element.
  const auto valExtra = [](const std::string& label) {
    return "<c:dispUnits><c:builtInUnit val=\"millions\"/><c:dispUnitsLbl>" + label + "</c:dispUnitsLbl></c:dispUnits>";
  };
  // Two runs in the first paragraph and a second paragraph after it: showing " of euros" or
  // "second" would mean the text was joined or taken from the wrong place.
  const std::string rich =
      "<c:layout/><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:rPr lang=\"en-US\"/>"
      "<a:t>In millions</a:t></a:r><a:r><a:t> of euros</a:t></a:r></a:p><a:p><a:r><a:t>second</a:t></a:r></a:p>"
      "</c:rich></c:tx>";
  // A null text stands for "the label has no text of its own". The loop then asks for the
  // default-text flag instead of comparing strings.
  const struct {
    std::string label;
    const char* shown;
  } cases[] = {{rich, "In millions"}, {"<c:layout/>", nullptr}};
  for (const auto& c : cases) {
    const std::string xml = space(plotArea(barChart("col", "clustered", series(0, {"1000000", "3000000"})) +
                                           axes("", valExtra(c.label))));
    ChartReaderModel streamed;
    streamed.readXml(xml.data(), xml.size());
    ChartReaderModel built;
    ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size());
    // The same checks run on both models. They are built in full before the loop, so a failed
    // assertion on the streamed one does not hide a crash in building the other.
    for (ChartReaderModel* m : {&streamed, &built}) {
      const xlsChartTitle* label = m->getPlot()->getValueAxis(0)->getUnitsLabel();
      // The label must exist in the second case too, where the file gives it only a layout; a
      // units label without text is still a label and names its unit.
      ASSERT_NE(label, nullptr);
      if (c.shown != nullptr) {
        EXPECT_EQ(label->shownText(), c.shown);
      } else {
        EXPECT_TRUE(label->isDefaultText());
      }
    }
  }
  // The records keep the units label's text whole, a custom unit, and the
  // category axis's automatic and single-level label switches.
  ChartSpaceRecord* r = records(space(plotArea(
      barChart("col", "clustered", series(0, {"1", "3"})) +
      axes("", "<c:dispUnits><c:custUnit val=\"250\"/><c:dispUnitsLbl>" + rich + "</c:dispUnitsLbl></c:dispUnits>", "",
           "<c:auto val=\"0\"/><c:noMultiLvlLbl val=\"0\"/>"))));
  ASSERT_NE(r, nullptr);
  const auto& axisRecords = r->chart->plotArea->axes;
  // Axis records come in file order: the category axis is entry 0 and the value axis entry 1. The
  // checks below rely on these places.
  ASSERT_EQ(axisRecords.size(), 2u);
  EXPECT_EQ(axisRecords[0]->autoLabels, 0);
  EXPECT_EQ(axisRecords[0]->noMultiLvlLbl, 0);
  EXPECT_EQ(axisRecords[1]->hasCustUnit, 1);
  EXPECT_DOUBLE_EQ(axisRecords[1]->custUnit, 250.0);
  // A custom unit and a built-in one exclude each other here: with only custUnit written, the
  // built-in unit stays at -1, its mark for none, and hasCustUnit says which of the two to use.
  EXPECT_EQ(axisRecords[1]->builtInUnit, -1);
  ASSERT_NE(axisRecords[1]->unitsLabelTx, nullptr);
  // The record keeps the whole text element, with its runs and paragraphs. Picking out the first
  // run, as checked above, happens only when a model is made.
  EXPECT_NE(axisRecords[1]->unitsLabelTx->child("rich"), nullptr);
}

// An axis title's runs name its face by their East Asian typeface when
// they give one (after the latin one), on both roads; the chart title keeps
// its latin face.
TEST_F(ChartPartTest, AxisTitlesTakeTheEastAsianFaceOfTheirRuns) {
  // Builds a title text with one run whose properties hold the given font elements, so a case can
  // change the faces and leave everything else alike.
  const auto rich = [](const std::string& text, const std::string& fonts) {
    return "<c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:rPr lang=\"ko-KR\">" + fonts +
           "</a:rPr><a:t>" + text + "</a:t></a:r></a:p></c:rich></c:tx>";
  };
  const std::string both = "<a:latin typeface=\"Arial\"/><a:ea typeface=\"Batang\"/>";
  const std::string latin = "<a:latin typeface=\"Arial\"/>";
  struct Case {
    std::string fonts;
    // The face expected on the axis title. With both fonts given it is the East Asian one; with
    // the latin one alone that is the fallback, so the rule must not blank the name when no East
    // Asian face is there.
    const char* axisFace;
  } cases[] = {{both, "Batang"}, {latin, "Arial"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axisFace);
    const std::string title = "<c:title>" + rich("Months", c.fonts) + "<c:overlay val=\"0\"/></c:title>";
    // The chart title carries both fonts in each case, so its expected "Arial" shows that the East
    // Asian rule is kept to axis titles. Were both titles to share one rule, the last check of the
    // loop would fail with "Batang".
    const std::string xml =
        space("<c:title>" + rich("Sales", both) + "<c:overlay val=\"0\"/></c:title>" +
              plotArea(barChart("col", "clustered", series(0, {"1", "2"})) + axes("", "", "", title)));
    ChartReaderModel streamed;
    streamed.readXml(xml.data(), xml.size());
    ChartReaderModel built;
    ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size());
    for (ChartReaderModel* m : {&streamed, &built}) {
      SCOPED_TRACE(m == &streamed ? "streamed" : "built");
      const xlsChartTitle* axisTitle = m->getPlot()->getCategoryAxis()->getTitle();
      ASSERT_NE(axisTitle, nullptr);
      EXPECT_EQ(axisTitle->shownText(), "Months");
      EXPECT_EQ(axisTitle->faceName, c.axisFace);
      EXPECT_EQ(m->getTitle()->faceName, "Arial");
    }
  }
}

// The chart space keeps its language and the relationship of its embedded
// workbook, named by the part read, when the first attribute is the r:id.
TEST_F(ChartPartTest, ExternalDataNamesTheEmbeddedWorkbook) {
  const std::string chart = plotArea(barChart("col", "clustered", series(0, {"1"})) + axes());
  // The name is given before reading, because the external data record takes its sourcePart from
  // it while the part is read.
  reader_.setPartName("xl/charts/chart1.xml");
  ChartSpaceRecord* s = records(space(chart, "<c:lang val=\"ko-KR\"/>"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lang, "ko-KR");
  EXPECT_EQ(s->externalData, nullptr);
  const std::string tail = "<c:externalData r:id=\"rId3\"><c:autoUpdate val=\"0\"/></c:externalData>";
  std::string xml = space(chart);
  // Inserted before the last closing tag, so the element stands after the chart as a child of the
  // chart space. rfind() is used to hit the outer end tag whatever the chart holds.
  xml.insert(xml.rfind("</c:chartSpace>"), tail);
  s = records(xml);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->externalData, nullptr);
  // Only the id of the relationship is kept, together with the part that names it. An id such as
  // rId3 has meaning only within one part's relationships, so the two belong together.
  EXPECT_EQ(s->externalData->relationshipId, "rId3");
  EXPECT_EQ(s->externalData->sourcePart, "xl/charts/chart1.xml");
  EXPECT_EQ(s->externalData->autoUpdate, 0);
  // Another first attribute: a record without a relationship.
  xml = space(chart);
  // The r:id is present but second. The record is still made, yet with neither id nor source part,
  // so code using it must test for an empty relationshipId and not just for a null record.
  xml.insert(xml.rfind("</c:chartSpace>"), "<c:externalData other=\"1\" r:id=\"rId3\"/>");
  s = records(xml);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->externalData, nullptr);
  EXPECT_EQ(s->externalData->relationshipId, "");
  EXPECT_EQ(s->externalData->sourcePart, "");
  // Without an autoUpdate child the record holds 1, whereas the element above wrote 0. The two
  // checks together show that the value is read and not fixed.
  EXPECT_EQ(s->externalData->autoUpdate, 1);
  // A second chart element adds to the one chart record.
  xml = space("<c:autoTitleDeleted val=\"1\"/>");
  // The added element goes into the same chart space, after the first chart. plotVisOnly then
  // comes from the second element and autoTitleDeleted from the first, so neither one resets the
  // record.
  xml.insert(xml.rfind("</c:chartSpace>"), "<c:chart><c:plotVisOnly val=\"0\"/></c:chart>");
  s = records(xml);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->chart, nullptr);
  EXPECT_EQ(s->chart->plotVisOnly, 0);
  EXPECT_EQ(s->chart->autoTitleDeleted, 1);
}

// Follows one series from its file form to the model: first the records of its name, values,
// categories and point formats with the two axes, then the same bytes built into a model that must
// show the same data.
TEST_F(ChartPartTest, RecordsOfSeriesSourcesAndAxes) {
  // The categories declare three points but give only 0 and 2, and one point format names index 1.
  // Gaps of this kind show whether later code goes by a point's index or by its place in the list.
  const std::string xml = space(plotArea(
      barChart("col", "clustered",
               series(0, {"1", "2", "3"}, "North",
                      "<c:dPt><c:idx val=\"1\"/><c:explosion val=\"9\"/></c:dPt>"
                      "<c:cat><c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt>"
                      "<c:pt idx=\"2\"><c:v>c</c:v></c:pt></c:strLit></c:cat>")) +
      axes("<c:orientation val=\"maxMin\"/><c:max val=\"10\"/>")));
  ChartSpaceRecord* s = records(xml);
  ASSERT_NE(s, nullptr);
  const ChartPlotAreaRecord& p = *s->chart->plotArea;
  ASSERT_EQ(p.chartTypes.size(), 1u);
  const ChartTypeRecord& t = *p.chartTypes[0];
  EXPECT_EQ(t.element, "barChart");
  // "col" is 1 and "clustered" is 0. Code that compares these fields has to use the numbers, as
  // the texts are not kept in them.
  EXPECT_EQ(t.barDir, 1);
  EXPECT_EQ(t.grouping, 0);
  ASSERT_EQ(t.axIds.size(), 2u);
  ASSERT_EQ(t.series.size(), 1u);
  const ChartSeriesRecord& r = *t.series[0];
  // The series name comes as a reference with a cached text. The record keeps the kind, the
  // formula and the cache side by side, so a builder can choose between them.
  EXPECT_EQ(r.tx.ref.kind, ChartDataSourceRecord::kStrRef);
  EXPECT_EQ(r.tx.ref.formula, "Sheet1!$B$1");
  ASSERT_EQ(r.tx.ref.points.size(), 1u);
  EXPECT_EQ(r.tx.ref.points[0].v, "North");
  EXPECT_EQ(r.val.kind, ChartDataSourceRecord::kNumRef);
  EXPECT_EQ(r.val.formatCode, "General");
  EXPECT_EQ(r.val.ptCount, 3u);
  EXPECT_EQ(r.val.points.size(), 3u);
  EXPECT_EQ(r.cat.kind, ChartDataSourceRecord::kStrLit);
  // Two points, not three: the gap is not filled in the record, and the second entry says idx 2.
  // Reading points[1] as "the point at index 1" would be wrong.
  ASSERT_EQ(r.cat.points.size(), 2u);
  EXPECT_EQ(r.cat.points[1].idx, 2u);
  EXPECT_EQ(r.val.points[0].formatCode, "");
  ASSERT_EQ(r.dPts.size(), 1u);
  EXPECT_EQ(r.dPts[0].explosion, 9u);
  ASSERT_EQ(p.axes.size(), 2u);
  EXPECT_EQ(p.axes[0]->kind, 0);
  EXPECT_EQ(p.axes[1]->kind, 1);
  // Reversed order (maxMin) reads as 0 on the value axis, which is the axis that the first
  // argument of axes() reaches.
  EXPECT_EQ(p.axes[1]->orientation, 0);
  EXPECT_EQ(p.axes[1]->hasMax, 1);
  // Holds the id of the crossed axis as the file writes it, not a place in the axes list; finding
  // the axis with that id is left to the builder.
  EXPECT_EQ(p.axes[1]->crossAx, 11u);
  EXPECT_EQ(p.axes[1]->majorGridlines, 1);

  // The built model takes its data from the caches and literals; the
  // formulas stay text.
  ChartReaderModel m;
  ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&m, xml.data(), xml.size()));
  xlsChartSeries* series = m.getPlot()->getSeries(0);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->displayName(), "North");
  // The formula spans eight cells, B2 to B9, while the cache holds three values. The model keeps
  // the formula as it stands and does not stretch or recalculate the data to fit it.
  EXPECT_EQ(series->valueRef, "Sheet1!$B$2:$B$9");
  double v = 0;
  // valueAt() reports through its result whether the index has a value and writes the value to v,
  // so both are checked: index 2 exists and holds 3.
  EXPECT_TRUE(series->valueAt(2, &v));
  EXPECT_EQ(v, 3);
  // Looked up by index, the sparse categories fall into place: "c" is found at 2, although it was
  // the second entry of the record's list.
  EXPECT_EQ(series->findPoint(2)->category, "c");
  EXPECT_EQ(series->findPoint(1)->explosion, 9);
  EXPECT_TRUE(m.isReady());
}

// A 3-D view stands in perspective unless it holds its axes at right
// angles, on both roads: a view without rAngAx (only an elevation, only a
// perspective) is in perspective; rAngAx 1 holds the axes square. A view
// without rAngAx was taken for right angles.
TEST_F(ChartPartTest, ThreeDViewsAreInPerspectiveUnlessTheirAxesAreSquare) {
  // Each row leaves out or writes a different child. The last row, with no view at all, expects
  // right angles, so the default for a missing view is the opposite of the default for a view that
  // does not mention rAngAx.
  const struct {
    const char* view;
    uint8_t rightAngles;
  } cases[] = {
      {"<c:view3D><c:rotX val=\"30\"/></c:view3D>", 0},
      {"<c:view3D><c:perspective val=\"0\"/></c:view3D>", 0},
      {"<c:view3D><c:rotX val=\"15\"/><c:rAngAx val=\"1\"/></c:view3D>", 1},
      {"<c:view3D><c:rAngAx val=\"0\"/></c:view3D>", 0},
      {"", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    const std::string xml = space(std::string(c.view) +
                                  plotArea(barChart("col", "clustered", series(0, {"1", "2", "3"})) + axes()));
    ChartReaderModel streamed;
    ASSERT_TRUE(streamed.readXml(xml.data(), xml.size()));
    // The group is a plain bar chart on purpose of comparison: the flag is set from the view
    // element alone and does not wait for a 3-D chart type.
    EXPECT_EQ(streamed.getPlot()->types.rightAngleAxes, c.rightAngles);
    ChartReaderModel built;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    EXPECT_EQ(built.getPlot()->types.rightAngleAxes, c.rightAngles);
  }
}

// What a group that leaves a setting out gets, the same on both roads: the
// pie family varies its slices, a stock chart never varies and a surface
// always does, a doughnut's hole is 10 %, negative bubbles show, a radar has
// no markers.
TEST_F(ChartPartTest, GroupsThatWriteNoSettingTakeTheirOwnDefaults) {
  const struct {
    const char* group;
    const char* children;
    // vary is compared in every row; the other three only where they are not -1, since a hole size
    // means nothing for a pie, for instance.
    int vary, holeSize, showNeg, radarStyle;  // -1: not checked
  } cases[] = {
      {"pieChart", "", 1, -1, -1, -1},
      {"ofPieChart", "", 1, -1, -1, -1},
      {"doughnutChart", "", 1, 10, -1, -1},
      {"doughnutChart", "<c:varyColors val=\"0\"/><c:holeSize val=\"60\"/>", 0, 60, -1, -1},
      {"stockChart", "<c:varyColors val=\"1\"/>", 0, -1, -1, -1},
      {"surfaceChart", "<c:varyColors val=\"0\"/>", 1, -1, -1, -1},
      {"bubbleChart", "", 0, -1, 1, -1},
      {"radarChart", "", 0, -1, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << " " << c.children);
    // Settings after the series: the order the format writes them in.
    std::string body = series(0, {"1", "2", "3"});
    std::string vary;
    std::string rest = c.children;
    // Splits a leading varyColors off the row's children, because it belongs before the series and
    // the rest after them. For the second doughnut row, find() stops at the first "/>", the 2
    // steps past it, vary becomes the varyColors element and rest is left with holeSize 60.
    // rfind() with position 0 is a test for a prefix.
    if (rest.rfind("<c:varyColors", 0) == 0) {
      const size_t end = rest.find("/>") + 2;
      vary = rest.substr(0, end);
      rest = rest.substr(end);
    }
    const std::string xml =
        space(plotArea("<c:" + std::string(c.group) + ">" + vary + body + rest + "</c:" + c.group + ">"));
    ChartReaderModel streamed;
    ASSERT_TRUE(streamed.readXml(xml.data(), xml.size()));
    ChartReaderModel built;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    for (ChartReaderModel* m : {&streamed, &built}) {
      const xlsChart* plot = m->getPlot();
      // For stock and surface charts the rows write the opposite of what is expected, 1 against 0
      // and 0 against 1. The chart type therefore overrules the file there, while a doughnut's
      // written 0 is obeyed.
      EXPECT_EQ(plot->varyColors, c.vary) << (m == &built ? "built" : "streamed");
      if (c.holeSize >= 0) EXPECT_EQ(plot->types.holeSize, c.holeSize);
      if (c.showNeg >= 0) EXPECT_EQ(plot->types.showNegBubbles, c.showNeg);
      if (c.radarStyle >= 0) EXPECT_EQ(plot->types.radarStyle, c.radarStyle);
    }
  }
}

// A document's pie slice stands out at least as far as its series: its own
// explosion when larger, the series' when the slice gives less. Other
// charts keep the point's own value.
TEST_F(ChartPartTest, PieSlicesStandOutAtLeastAsFarAsTheirSeries) {
  // Gives the series an explosion of 20 and its point 1 one of its own. Both sit in the series
  // element, the series' value first, so the part varies only in the chart type and the point's
  // number.
  const auto part = [](const char* group, int pointExplosion) {
    const std::string point = "<c:dPt><c:idx val=\"1\"/><c:explosion val=\"" + std::to_string(pointExplosion) +
                              "\"/></c:dPt>";
    return space(plotArea(std::string("<c:") + group + "><c:varyColors val=\"1\"/>" +
                          series(0, {"1", "2", "3"}, "", "<c:explosion val=\"20\"/>" + point) + "</c:" + group +
                          ">"));
  };
  const struct {
    const char* group;
    // The expected value is the larger of the point's and the series' 20: 10 gives 20, 30 stays
    // 30, 0 gives 20 and 25 stays 25. A written 0 does not pull a slice back in.
    int point, expected;
  } cases[] = {{"pieChart", 10, 20}, {"pieChart", 30, 30}, {"doughnutChart", 0, 20}, {"pie3DChart", 25, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.point));
    const std::string xml = part(c.group, c.point);
    ChartReaderModel built;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    const xlsChartSeries* s = built.getPlot()->getSeries(0);
    ASSERT_NE(s, nullptr);
    // The rule changes the point only. The series keeps its 20, so points without a format of
    // their own are not affected by what one slice asks for.
    EXPECT_EQ(s->explosion, 20);
    ASSERT_NE(s->findPoint(1), nullptr);
    EXPECT_EQ(s->findPoint(1)->explosion, c.expected);
  }
}

// A caller listing a chart's data takes the names, the first series'
// categories and every value text of its series records.
TEST_F(ChartPartTest, SeriesRecordsHandTheirTextsToACollector) {
  const std::string numCat =
      "<c:cat><c:numRef><c:f>S!A1:A2</c:f><c:numCache><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>10</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v>20</c:v></c:pt></c:numCache></c:numRef></c:cat>";
  // Declares five points and gives two. The case using it expects the texts "x" and "y" but a
  // count of 5, so the count is the declared one and not the length of the list.
  const std::string strCat =
      "<c:cat><c:strLit><c:ptCount val=\"5\"/><c:pt idx=\"0\"><c:v>x</c:v></c:pt><c:pt idx=\"1\"><c:v>y</c:v></c:pt>"
      "</c:strLit></c:cat>";
  const std::string numLitCat =
      "<c:cat><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt></c:numLit></c:cat>";
  // Four values declared, with only the first and last given. The collector fills the gap with
  // "0", which yields 1, 0, 0, 4 and keeps each text at the place of its point.
  const std::string sparse =
      "<c:val><c:numRef><c:f>S!B1:B4</c:f><c:numCache><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
      "<c:pt idx=\"3\"><c:v>4</c:v></c:pt></c:numCache></c:numRef></c:val>";
  // One name element with both a cached reference and a literal. The reference comes first in the
  // file, so taking the literal is a rule and not an effect of the order.
  const std::string literalAndRefName =
      "<c:tx><c:strRef><c:f>S!C1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Cached</c:v></c:pt>"
      "</c:strCache></c:strRef><c:v>Literal</c:v></c:tx>";
  const auto ser = [](int idx, const std::string& inner) {
    return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(idx) + "\"/>" +
           inner + "</c:ser>";
  };
  struct Case {
    const char* what;
    std::string ser;
    std::vector<std::string> names, categories, values;
    // This count follows the categories and not the values: the first row has four values and no
    // categories, and expects 0.
    uint32_t pointCount;
  };
  // Categories are kept for the series with idx 0 only, as the row with idx 1 shows: same element,
  // nothing collected. A number literal is no source of categories either, though a number
  // reference is.
  const Case cases[] = {
      {"sparse values", ser(0, sparse), {}, {}, {"1", "0", "0", "4"}, 0},
      {"number categories of idx 0", ser(0, numCat + sparse), {}, {"10", "20"}, {"1", "0", "0", "4"}, 2},
      {"string literal categories, declared count", ser(0, strCat), {}, {"x", "y"}, {}, 5},
      {"categories of another series", ser(1, numCat), {}, {}, {}, 0},
      {"a number literal gives no categories", ser(0, numLitCat), {}, {}, {}, 0},
      {"the literal name before the cached one", ser(2, literalAndRefName), {"Literal"}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = space(plotArea(barChart("col", "clustered", c.ser) + axes()));
    ChartSpaceRecord* sp = records(xml);
    ASSERT_NE(sp, nullptr);
    // These guards are fatal, because the line that adds the series goes straight to the first
    // series of the first chart type without checking again.
    ASSERT_TRUE(sp->chart && sp->chart->plotArea);
    ASSERT_FALSE(sp->chart->plotArea->chartTypes.empty());
    ASSERT_FALSE(sp->chart->plotArea->chartTypes[0]->series.empty());
    ChartSeriesTexts texts;
    ChartReaderModel chart;
    // One call does two jobs: it adds the series to the chart and fills the collector. The
    // collector is fresh in each round, so nothing from an earlier case can mix in.
    ASSERT_NE(ChartTreeBuilder::addSeries(&chart, *sp->chart->plotArea->chartTypes[0]->series[0], &texts), nullptr);
    EXPECT_EQ(texts.names, c.names);
    EXPECT_EQ(texts.categories, c.categories);
    EXPECT_EQ(texts.values, c.values);
    EXPECT_EQ(texts.pointCount, c.pointCount);
  }
  // The texts of several records add up; without a collector nothing is kept.
  const std::string xml =
      space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "A") + series(1, {"3"}, "B")) + axes()));
  ChartSpaceRecord* sp = records(xml);
  ASSERT_TRUE(sp != nullptr && sp->chart && sp->chart->plotArea && !sp->chart->plotArea->chartTypes.empty());
  ChartSeriesTexts texts;
  // Here the texts are collected without building a series. The calls append to one collector, so
  // the names and values come out in the order of the records.
  for (const auto& r : sp->chart->plotArea->chartTypes[0]->series) ChartTreeBuilder::collectSeriesTexts(*r, &texts);
  EXPECT_EQ(texts.names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(texts.values, (std::vector<std::string>{"1", "2", "3"}));
  // A null collector must simply be accepted. There is nothing to compare afterwards; the test
  // passes by getting past this call.
  ChartTreeBuilder::collectSeriesTexts(*sp->chart->plotArea->chartTypes[0]->series[0], nullptr);
}

// A chart part numbers its legend entries as the legend shows them: a
// legend listing horizontal bars, or the stacks of columns from a side,
// from the last series up.
TEST_F(ChartPartTest, LegendEntriesNameTheSeriesInTheOrderTheLegendShows) {
  // Three series, so that turning the order round is visible: entry 0 becomes 2 and entry 2
  // becomes 0, while entry 1 stays where it is.
  const std::string three = series(0, {"1", "2"}, "A") + series(1, {"3", "4"}, "B") + series(2, {"5", "6"}, "C");
  const std::string pie = "<c:pieChart><c:varyColors val=\"1\"/>" + series(0, {"1", "2", "3"}, "P") + "</c:pieChart>";
  struct Case {
    const char* what;
    std::string plot;
    const char* legendPos;
    int idx;
    // Counted from the first series, as the model numbers its entries, while idx counts in the
    // order the legend displays them.
    int32_t deleted;  // the entry the legend leaves out
  };
  // Turned round, an entry becomes 3 - 1 - idx. Clustered horizontal bars and stacked columns with
  // the legend at a side are turned; stacked horizontal bars and stacked columns with the legend
  // below are not. Index 4 lies past the three series and stays 4, as 3 - 1 - 4 would be negative.
  // A pie's entries are its points and keep their numbers.
  const Case cases[] = {
      {"columns", barChart("col", "clustered", three) + axes(), "r", 0, 0},
      {"horizontal bars", barChart("bar", "clustered", three) + axes(), "r", 0, 2},
      {"horizontal bars, last entry", barChart("bar", "clustered", three) + axes(), "b", 2, 0},
      {"stacked columns, legend at a side", barChart("col", "stacked", three, "<c:overlap val=\"100\"/>") + axes(),
       "r", 1, 1},
      {"stacked columns, legend at a side, first", barChart("col", "stacked", three, "<c:overlap val=\"100\"/>") + axes(),
       "l", 0, 2},
      {"stacked columns, legend below", barChart("col", "stacked", three, "<c:overlap val=\"100\"/>") + axes(), "b", 0,
       0},
      {"stacked horizontal bars", barChart("bar", "stacked", three, "<c:overlap val=\"100\"/>") + axes(), "r", 0, 0},
      {"an entry past the series (a trendline's)", barChart("bar", "clustered", three) + axes(), "r", 4, 4},
      {"a pie's points", pie, "r", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = space(plotArea(c.plot) + "<c:legend><c:legendPos val=\"" + c.legendPos +
                                  "\"/><c:legendEntry><c:idx val=\"" + std::to_string(c.idx) +
                                  "\"/><c:delete val=\"1\"/></c:legendEntry><c:overlay val=\"0\"/></c:legend>");
    ChartReaderModel built;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    // The whole list is compared, so the check also fails when an entry is recorded twice or both
    // the file's number and the converted one are kept.
    EXPECT_EQ(built.legend().deletedEntries, std::vector<int32_t>{c.deleted});
  }
}

// A plot area whose first chart type holds no series of plot order 0 is
// built from its last chart type: that group's series come first and it
// plots on the first axes.
TEST_F(ChartPartTest, ChartTypesAreTakenFromTheLastWhenTheFirstHoldsNoFirstSeries) {
  // Index and order are separate arguments, because the rule tested here looks at the plot order.
  // The name is a plain text, which lets the test tell the series apart in the built plot.
  const auto ser = [](int idx, int order, const char* name) {
    return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(order) +
           "\"/><c:tx><c:v>" + name + "</c:v></c:tx><c:val><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1"
           "</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt></c:numLit></c:val></c:ser>";
  };
  // Uses the same axis ids, 11 and 22, as the bar group's axes. The two groups share one pair of
  // axes, so which group comes first is decided by the series and not by the axes.
  const auto line = [](const std::string& sers) {
    return "<c:lineChart><c:grouping val=\"standard\"/>" + sers +
           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:lineChart>";
  };
  // The bar group stands first in the file in both rows; only the order numbers are swapped. In
  // the second row it holds order 1 and the line group holds order 0, so building starts from the
  // line group.
  const struct {
    const char* what;
    std::string groups;
    const char* first;  // the name of the plot's first series
    int16_t firstType;
  } cases[] = {
      {"bar group first in plot order", barChart("col", "clustered", ser(0, 0, "Bar")) + line(ser(1, 1, "Line")), "Bar",
       xlsChartModel::kColumn},
      {"line group first in plot order", barChart("col", "clustered", ser(1, 1, "Bar")) + line(ser(0, 0, "Line")),
       "Line", xlsChartModel::kLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = space(plotArea(c.groups + axes()));
    ChartReaderModel built;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    // With two kinds of group the chart as a whole is a combination, and the kind of a single
    // series has to be asked of the series itself.
    EXPECT_EQ(built.getChartType(), xlsChartModel::kCombination);
    ASSERT_EQ(built.getPlot()->getSeriesCount(), 2);
    const xlsChartSeries* first = built.getPlot()->getSeries(0);
    EXPECT_EQ(first->displayName(), c.first);
    EXPECT_EQ(first->getOwnChartType(), c.firstType);
    // Plot order is the file's either way.
    EXPECT_EQ(built.getPlot()->plotOrder().front()->displayName(), c.first);
  }
}

// A chart part's title with runs of its own takes its font from them; its
// text properties format only a title without text.
TEST_F(ChartPartTest, TitleTextPropertiesFormatOnlyATitleWithoutText) {
  // The text properties ask for 10 points and the runs below for 18, so the resulting height tells
  // which of the two was used.
  const std::string txPr = "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1000\" b=\"0\"/></a:pPr></a:p></c:txPr>";
  const std::string rich = "<c:tx><c:rich><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1800\" b=\"1\"/></a:pPr><a:r>"
                           "<a:rPr lang=\"en-US\" sz=\"1800\" b=\"1\"/><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx>";
  const struct {
    const char* what;
    std::string title;
    // File sizes are hundredths of a point and a twip is a twentieth of a point: 1800 is 18 points
    // or 360 twips, and 1000 is 10 points or 200 twips.
    int32_t twips;
  } cases[] = {
      {"runs of its own", "<c:title>" + rich + "<c:overlay val=\"0\"/>" + txPr + "</c:title>", 360},
      {"no text of its own", "<c:title><c:overlay val=\"0\"/>" + txPr + "</c:title>", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = space(c.title + plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "A")) + axes()));
    ChartReaderModel built;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    EXPECT_EQ(built.getTitle()->heightTwips, c.twips);
  }
}

// The chart space's text properties slant every text of the chart when
// they say so: the chart-area text keeps the italic.
TEST_F(ChartPartTest, TheChartSpacesItalicReachesTheChartAreaText) {
  // Both spellings of true are covered, "1" and "true". A reader that turned the attribute into a
  // number would take the second for 0. A missing attribute means upright, the same as a written
  // 0.
  const struct {
    const char* attrs;
    uint8_t italic;
  } cases[] = {{" i=\"1\"", 1}, {" i=\"true\"", 1}, {" i=\"0\"", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attrs);
    const std::string txPr = std::string("<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1000\"") + c.attrs +
                             "/></a:pPr></a:p></c:txPr>";
    // The text properties go in through the second argument of space(), which puts them on the
    // chart space and not on the plot area or a title.
    const std::string xml =
        space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "A")) + axes()), txPr);
    ChartReaderModel built;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    EXPECT_EQ(built.getChartAreaText()->italic, c.italic);
  }
}

// A data table's shape and text properties give its grid line and its
// texts' font and colour, on both roads; without them the grid stays
// automatic and the texts are the category axis's.
TEST_F(ChartPartTest, DataTablesTakeTheirLineAndTextsFromTheFile) {
  // The switches are the same in both rounds, so the table is present either way and only its
  // formatting differs.
  const std::string flags = "<c:showHorzBorder val=\"1\"/><c:showVertBorder val=\"1\"/><c:showOutline val=\"1\"/>"
                            "<c:showKeys val=\"0\"/>";
  // A line of 12700 EMU is one point, which the model holds as 20 twips, and the text size 1200 is
  // 12 points or 240 twips. Line and text have different colours so that one cannot pass for the
  // other.
  const std::string formats =
      "<c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>"
      "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1200\" b=\"1\"><a:solidFill>"
      "<a:srgbClr val=\"0000FF\"/></a:solidFill><a:latin typeface=\"Arial\"/></a:defRPr></a:pPr></a:p></c:txPr>";
  for (const bool formatted : {true, false}) {
    const std::string xml = space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "A")) + axes() +
                                           "<c:dTable>" + flags + (formatted ? formats : "") + "</c:dTable>"));
    ChartReaderModel streamed;
    streamed.readXml(xml.data(), xml.size());
    ChartReaderModel built;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    for (ChartReaderModel* m : {&streamed, &built}) {
      SCOPED_TRACE(std::string(formatted ? "formatted" : "plain") + (m == &built ? " records" : " streaming"));
      const xlsChart* p = m->getPlot();
      EXPECT_EQ(p->types.dataTable, 1);
      if (formatted) {
        EXPECT_EQ(p->dataTableArea.line.automatic, 0);
        EXPECT_EQ(p->dataTableArea.line.weight, 20);
        // The model stores colours as palette indexes, so the index is looked up in the palette of
        // the same model before it is compared with the RGB value of the file.
        EXPECT_EQ(m->getPalette()->getColor(p->dataTableArea.line.color), 0xFF0000u);
        EXPECT_EQ(p->dataTableTextTwips, 240);
        EXPECT_EQ(p->dataTableBold, 1);
        EXPECT_EQ(p->dataTableFace, "Arial");
        // This one is fatal, because -1 stands for "no colour of its own" and must not be handed
        // to the palette in the next line.
        ASSERT_GE(p->dataTableTextColor, 0);
        EXPECT_EQ(m->getPalette()->getColor(p->dataTableTextColor), 0x0000FFu);
      } else {
        EXPECT_EQ(p->dataTableArea.line.automatic, 1);
        // Automatic is not the same as absent: the plain table's grid must still have a visible
        // line style, even though the file gives it no line.
        EXPECT_NE(p->dataTableArea.line.style, kChartNoLine);
        // 0 for the size and -1 for the colour say that the table sets nothing itself. A drawing
        // step has to test for these marks before using them, and take the category axis's text
        // instead.
        EXPECT_EQ(p->dataTableTextTwips, 0);
        EXPECT_EQ(p->dataTableTextColor, -1);
      }
    }
  }
}

// A plot area whose shape properties give no fill is filled solid and
// automatically, except under a pie, which shows no plot-area fill; a fill
// of the file is kept, on both roads.
TEST_F(ChartPartTest, PlotAreasWithoutAFillOfTheirOwn) {
  // These shape properties hold a line and no fill at all, which differs from the last case's
  // noFill: the first leaves the choice to the chart, the second forbids a fill.
  const std::string line = "<c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>";
  const std::string filled = "<c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr>";
  const std::string pie = "<c:pieChart><c:varyColors val=\"1\"/>" + series(0, {"1", "2", "3"}, "Pie") + "</c:pieChart>";
  const std::string bar = barChart("col", "clustered", series(0, {"1", "2"}, "A")) + axes();
  const struct {
    const char* name;
    std::string plot;
    int32_t pattern;
    int8_t automatic;
  } kCases[] = {
      {"pie, a line only", pie + line, 0, 1},
      {"column, a line only", bar + line, 1, 1},
      {"pie, a fill", pie + filled, 1, 0},
      {"pie, no fill", pie + "<c:spPr><a:noFill/></c:spPr>", 0, 0},
  };
  for (const auto& c : kCases) {
    const std::string xml = space(plotArea(c.plot));
    ChartReaderModel streamed;
    streamed.readXml(xml.data(), xml.size());
    ChartReaderModel built;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    for (ChartReaderModel* m : {&streamed, &built}) {
      SCOPED_TRACE(std::string(c.name) + (m == &built ? " records" : " streaming"));
      // Reads the plot area's own fill. With only a line given, the column chart gets pattern 1
      // and the pie gets 0, both marked automatic; a fill from the file clears the mark.
      const xlsFillFormat& fill = m->getPlot()->plotArea.fill;
      EXPECT_EQ(fill.pattern, c.pattern);
      // The automatic mark is skipped only when both expected values are 0, which is the noFill
      // row. There just the empty pattern is promised, so do not read a promise about the mark
      // into that row.
      if (c.pattern != 0 || c.automatic != 0) EXPECT_EQ(fill.automatic, c.automatic);
    }
  }
}

// The same bytes through the streaming reader and through the record tree.
TEST_F(ChartPartTest, BothRoadsGiveTheSameModel) {
  // A title using many features together: rotation, sizes at two levels, two paragraphs, overlay,
  // a tinted theme fill and a position measured from the chart's edges. The layout stands last,
  // after the shape properties, and must still be picked up.
  const std::string rich =
      "<c:title><c:tx><c:rich><a:bodyPr rot=\"-5400000\"/><a:p><a:pPr><a:defRPr sz=\"1400\" b=\"1\"/></a:pPr>"
      "<a:r><a:rPr sz=\"1600\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr><a:t>Two</a:t></a:r>"
      "</a:p><a:p><a:r><a:t>lines</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"1\"/>"
      "<c:spPr><a:solidFill><a:schemeClr val=\"accent2\"><a:lumMod val=\"60000\"/></a:schemeClr></a:solidFill></c:spPr>"
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.25\"/>"
      "<c:y val=\"0.125\"/></c:manualLayout></c:layout></c:title>";
  const std::string seriesFill =
      "<c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:ln w=\"25400\"><a:solidFill>"
      "<a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></c:spPr>"
      "<c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></c:spPr></c:dPt>";
  // A second group on axes of its own, 33 and 44. The middle value of its series is empty, so the
  // two roads must also agree on how a gap is treated.
  const std::string secondary =
      "<c:lineChart><c:grouping val=\"standard\"/>" + series(1, {"5", "", "7"}, "Line") +
      "<c:axId val=\"33\"/><c:axId val=\"44\"/></c:lineChart>";
  // The value axis comes before the category axis it crosses. The builder therefore meets a
  // crossing id before the axis with that id, and has to join the pairs by id and not by order.
  const std::string axes2 =
      "<c:valAx><c:axId val=\"44\"/><c:scaling><c:logBase val=\"10\"/></c:scaling><c:delete val=\"0\"/>"
      "<c:axPos val=\"r\"/><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:tickLblPos val=\"high\"/>"
      "<c:txPr><a:bodyPr rot=\"2700000\"/><a:p><a:pPr><a:defRPr sz=\"900\"/></a:pPr></a:p></c:txPr>"
      "<c:crossAx val=\"33\"/><c:crosses val=\"max\"/><c:dispUnits><c:builtInUnit val=\"thousands\"/>"
      "<c:dispUnitsLbl/></c:dispUnits></c:valAx>"
      "<c:catAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/>"
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Placed</a:t></a:r></a:p></c:rich></c:tx><c:layout>"
      "<c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.5\"/><c:y val=\"0.75\"/>"
      "</c:manualLayout></c:layout><c:overlay val=\"0\"/></c:title><c:crossAx val=\"44\"/>"
      "<c:lblAlgn val=\"ctr\"/></c:catAx>";
  // The checks after the loop pick parts by their place: 1 is the titled bar chart, 2 the one with
  // a second pair of axes, 3 the 3-D view and 5 the surface. New parts belong at the end, or those
  // numbers have to change with them.
  const std::string cases[] = {
      space(plotArea(barChart("col", "clustered", series(0, {"1", "2", "3"}, "A") + series(1, {"4", "5", "6"})) +
                     axes())),
      space(rich + plotArea(barChart("bar", "percentStacked", series(0, {"1", "2"}, "A", seriesFill)) +
                            axes("<c:min val=\"0\"/><c:max val=\"1\"/>", "<c:majorUnit val=\"0.25\"/>",
                                 "<c:orientation val=\"maxMin\"/>", "<c:tickLblSkip val=\"2\"/>")) +
            "<c:legend><c:legendPos val=\"b\"/><c:overlay val=\"1\"/></c:legend>"),
      space(plotArea("<c:layout><c:manualLayout><c:layoutTarget val=\"inner\"/><c:xMode val=\"edge\"/>"
                     "<c:x val=\"0.1\"/><c:w val=\"3\"/></c:manualLayout></c:layout>" +
                     barChart("col", "stacked", series(0, {"1", "x", "3"}, "A")) + secondary + axes() + axes2),
            "<c:style val=\"42\"/>"),
      space("<c:view3D><c:rotX val=\"-25\"/><c:perspective val=\"45\"/></c:view3D>" +
            plotArea("<c:bar3DChart><c:barDir val=\"col\"/>" + series(0, {"1", "2"}, "A") +
                     "<c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"0\"/></c:bar3DChart>" + axes())),
      space("<c:autoTitleDeleted val=\"1\"/>" +
            plotArea("<c:pieChart><c:varyColors val=\"1\"/>" + series(0, {"1", "2", "3"}, "Pie") +
                     "</c:pieChart>") +
            "<c:plotVisOnly val=\"0\"/><c:dispBlanksAs val=\"zero\"/>"),
      // A surface's band formats and a formatted plot area.
      space(plotArea("<c:surfaceChart>" + series(0, {"1", "2"}, "A") + series(1, {"3", "4"}) +
                     "<c:bandFmts><c:bandFmt><c:idx val=\"0\"/></c:bandFmt><c:bandFmt><c:idx val=\"3\"/><c:spPr>"
                     "<a:solidFill><a:srgbClr val=\"FF00FF\"/></a:solidFill></c:spPr></c:bandFmt></c:bandFmts>"
                     "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" + axes() +
                     "<c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr>")),
  };
  for (const std::string& xml : cases) {
    std::string streamed, built;
    bothRoads(xml, &streamed, &built);
    EXPECT_EQ(streamed, built) << xml;
  }
  {
    std::string streamed, built;
    bothRoads(cases[5], &streamed, &built);
    // Equal dumps alone would also come about if both roads dropped the band formats. Looking for
    // bands 0 and 3 in the text shows that they were in fact read.
    EXPECT_NE(built.find("band0/0 band3/2"), std::string::npos) << built;
    EXPECT_NE(built.find("formatted1"), std::string::npos) << built;
  }
  // The title placed against the chart's edges, in 1/4000 of the chart.
  ChartReaderModel m;
  ChartTreeBuilder::buildFromXml(&m, cases[1].data(), cases[1].size());
  // 0.25 of the chart's width is 0.25 * 4000 = 1000, and 0.125 of its height is 500. The fractions
  // divide evenly, so rounding plays no part.
  EXPECT_EQ(m.getTitle()->x, 1000);
  EXPECT_EQ(m.getTitle()->y, 500);
  // Paragraphs are joined with a line break when the title is asked for its whole text.
  EXPECT_EQ(m.getTitle()->getText(), "Two\nlines");
  ChartReaderModel view;
  ChartTreeBuilder::buildFromXml(&view, cases[3].data(), cases[3].size());
  EXPECT_EQ(view.getPlot()->elevation, -25);
  EXPECT_EQ(view.getPlot()->perspective, 45);
  // The second pair of axes: the centred labels and the placed title.
  ChartReaderModel second;
  ChartTreeBuilder::buildFromXml(&second, cases[2].data(), cases[2].size());
  bool found = false;
  // The axis is looked for by its file id 33 among three possible slots, since the test does not
  // want to fix which slot the second category axis takes. Slots may be null.
  for (const xlsChartAxis* cat : {second.getPlot()->getCategoryAxis(), second.getPlot()->getSecondaryCategoryAxis(),
                                  second.getPlot()->getSeriesAxis()}) {
    if (cat == nullptr || cat->axisId != 33) continue;
    found = true;
    EXPECT_EQ(cat->labelAlign, 2);
    ASSERT_NE(cat->getTitle(), nullptr);
    EXPECT_EQ(cat->getTitle()->x, 2000);
    EXPECT_EQ(cat->getTitle()->y, 3000);
  }
  // Without this flag the test would pass when no slot held axis 33, because the checks inside the
  // loop would never have run.
  EXPECT_TRUE(found);
}

// A categories element whose first attribute is "a:noFill" takes a scatter
// series' line away; "none" takes any series' marker away; on both roads.
TEST_F(ChartPartTest, CategoriesFirstAttributesTakeLinesAndMarkersAway) {
  // Puts an x-values element with the given attribute in front of the series' values. insert()
  // throws std::out_of_range if "<c:val>" is not found, so a change of the series fixture would
  // show at once. The lambda's return type is a plain string, so the result is copied before s
  // goes away.
  const auto withCat = [](const char* attribute) {
    std::string s = series(0, {"1", "2"}, "A");
    const std::string cat = std::string("<c:xVal ") + attribute +
                            "><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:xVal>";
    return s.insert(s.find("<c:val>"), cat);
  };
  // The rows show that the two attribute texts work differently: "a:noFill" removes the line of a
  // scatter series but not of a line series, while "none" removes the marker from a line series.
  // The attribute's name does not matter, only its value.
  const struct {
    const char* chartType;
    const char* attribute;
    bool lineGone, markerGone;
  } kCases[] = {{"scatterChart", "a=\"a:noFill\"", true, false},
                {"lineChart", "a=\"a:noFill\"", false, false},
                {"lineChart", "a=\"none\"", false, true},
                {"scatterChart", "a=\"other\"", false, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.chartType) + " " + c.attribute);
    const std::string xml = space(plotArea(std::string("<c:") + c.chartType + ">" + withCat(c.attribute) +
                                           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:" + c.chartType + ">" + axes()));
    ChartReaderModel streamed;
    streamed.readXml(xml.data(), xml.size());
    ChartReaderModel built;
    ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size());
    for (ChartReaderModel* m : {&streamed, &built}) {
      ASSERT_EQ(m->getPlot()->getSeriesCount(), 1);
      const xlsChartSeries* s = m->getPlot()->getSeries(0);
      EXPECT_EQ(s->area.line.style == kChartNoLine, c.lineGone);
      // A marker counts as taken away only if its type is none and it is not automatic; an
      // automatic marker of type none may still be chosen by the chart.
      EXPECT_EQ(s->marker.markerType == xlsChartMarker::kNone && s->marker.automatic == 0, c.markerGone);
    }
  }
}

// A chart read again into the same model (a streamed reader meeting a
// second chart part, a frame rebuilt from its part) is the chart of the
// last part alone: nothing of the series, axes or groups read before stays.
TEST_F(ChartPartTest, AChartReadAgainKeepsNothingOfThePartBefore) {
  // Adds a line series on a second pair of axes, with a title on the right axis. These are the
  // things most easily left over when a simpler chart is read next.
  const std::string secondary =
      "<c:lineChart><c:grouping val=\"standard\"/>" + series(2, {"5", "", "7"}, "Line") +
      "<c:axId val=\"33\"/><c:axId val=\"44\"/></c:lineChart>"
      "<c:valAx><c:axId val=\"44\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"r\"/>"
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Right</a:t></a:r></a:p></c:rich></c:tx></c:title>"
      "<c:crossAx val=\"33\"/><c:crosses val=\"max\"/></c:valAx>"
      "<c:catAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/>"
      "<c:crossAx val=\"44\"/></c:catAx>";
  // Three parts with little in common: stacked columns with a line on second axes, a 3-D chart
  // with a series axis, and a pie without axes. What one sets, another does not mention, so
  // leftovers have no chance to be overwritten by luck.
  const std::string parts[] = {
      space(plotArea(barChart("col", "stacked", series(0, {"1", "2", "3", "4"}, "A") + series(1, {"4", "5", "6"}),
                              "<c:gapWidth val=\"40\"/><c:overlap val=\"100\"/>") +
                     axes() + secondary)),
      space("<c:view3D><c:rotX val=\"-25\"/></c:view3D>" +
            plotArea("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"standard\"/>" +
                     series(0, {"1", "2"}, "A") + series(1, {"3", "4"}, "B") +
                     "<c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"55\"/></c:bar3DChart>" + axes() +
                     "<c:serAx><c:axId val=\"55\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                     "<c:crossAx val=\"22\"/></c:serAx>")),
      space(plotArea("<c:pieChart><c:varyColors val=\"1\"/>" + series(0, {"1", "2", "3"}, "Pie") + "</c:pieChart>")),
  };
  // The pairs go from a rich chart to a simple one and also the other way: the first shows
  // leftover series and axes, the second shows settings that a pie makes and that must not hold
  // for the columns read after it.
  const struct {
    int first, second;
  } pairs[] = {{0, 2}, {1, 2}, {0, 1}, {1, 0}, {2, 0}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << p.first << " then " << p.second);
    const std::string& before = parts[p.first];
    const std::string& xml = parts[p.second];
    // The yardstick is a fresh model that has seen the second part only. Both reused models below
    // are compared with this one dump, so the streamed road must match the built one as well.
    ChartReaderModel alone;
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&alone, xml.data(), xml.size()));
    const std::string expected = chartdump::dump(&alone);
    ChartReaderModel built;
    // This first read only fills the model; its outcome is not looked at. The read that is checked
    // comes next, into the same object.
    ChartTreeBuilder::buildFromXml(&built, before.data(), before.size());
    ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&built, xml.data(), xml.size()));
    EXPECT_EQ(chartdump::dump(&built), expected);
    ChartReaderModel streamed;
    streamed.readXml(before.data(), before.size());
    streamed.readXml(xml.data(), xml.size());
    EXPECT_EQ(chartdump::dump(&streamed), expected);
    EXPECT_EQ(streamed.getPlot()->getSeriesCount(), alone.getPlot()->getSeriesCount());
  }
}

// A pattern-filled series or point reads as a hatch on both roads (the
// streamed reader once kept only the pattern's foreground, as a solid
// fill): the preset's code + 1 as the fill kind, the pattern's own colour
// (fgClr) as the back colour and its ground (bgClr) as the fore colour. A
// colour the pattern leaves out stays as it was; a pattern without either
// colour changes nothing.
TEST_F(ChartPartTest, PatternFillsReadAsHatchesOnBothRoads) {
  // A null colour leaves its whole element out. The ground colour is a theme colour at half
  // brightness, so the case also shows that such changes are worked out before the colour is
  // stored.
  const auto pattern = [](const char* prst, const char* fg, const char* bg) {
    std::string x = std::string("<a:pattFill prst=\"") + prst + "\">";
    if (fg != nullptr) x += std::string("<a:fgClr><a:srgbClr val=\"") + fg + "\"/></a:fgClr>";
    if (bg != nullptr)
      x += std::string("<a:bgClr><a:schemeClr val=\"") + bg +
           "\"><a:lumMod val=\"50000\"/></a:schemeClr></a:bgClr>";
    return x + "</a:pattFill>";
  };
  // Tracing the first row: pct50 has the code 7 and is kept as 8; the white bg1 at half brightness
  // gives 808080 as the fore colour; the pattern's red becomes the back colour. In the second row
  // tx1 is black, which stays 000000 when halved. A pattern of -1 expects the fill to be
  // unchanged.
  struct Case {
    const char* what;
    std::string spPr;
    int32_t pattern;
    uint32_t fore, back;  // RGB; 0xFFFFFFFF: left as it was
  } cases[] = {
      {"50 %, both colours", pattern("pct50", "FF0000", "bg1"), 8, 0x808080, 0xFF0000},
      {"dark upward diagonal", pattern("dkUpDiag", "00FF00", "tx1"), 41, 0x000000, 0x00FF00},
      {"only its own colour", pattern("ltHorz", "0000FF", nullptr), 17, 0xFFFFFFFF, 0x0000FF},
      {"no colours", pattern("pct50", nullptr, nullptr), -1, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml =
        space(plotArea(barChart("col", "clustered",
                                series(0, {"1", "2"}, "A", "<c:spPr>" + c.spPr + "</c:spPr>")) +
                       axes()));
    std::string streamed, built;
    bothRoads(xml, &streamed, &built);
    EXPECT_EQ(streamed, built);
    // The plain model is the same chart without any shape properties. It supplies the values meant
    // by "left as it was", so the test does not have to repeat the default colours.
    ChartReaderModel plain, m;
    const std::string solid =
        space(plotArea(barChart("col", "clustered", series(0, {"1", "2"}, "A")) + axes()));
    plain.readXml(solid.data(), solid.size());
    m.readXml(xml.data(), xml.size());
    const xlsFillFormat& before = plain.getPlot()->getSeries(0)->area.fill;
    const xlsFillFormat& f = m.getPlot()->getSeries(0)->area.fill;
    // Indexes are resolved through the palette of the model they came from, hence the two lambdas:
    // the same index in the other model could name another colour. The mask leaves the RGB part of
    // the value.
    const auto rgb = [&m](int32_t index) { return m.getPalette()->getColor(index) & 0xFFFFFF; };
    const auto rgbBefore = [&plain](int32_t index) {
      return plain.getPalette()->getColor(index) & 0xFFFFFF;
    };
    EXPECT_EQ(f.pattern, c.pattern < 0 ? before.pattern : c.pattern);
    EXPECT_EQ(rgb(f.foreColor), c.fore == 0xFFFFFFFF ? rgbBefore(before.foreColor) : c.fore);
    EXPECT_EQ(rgb(f.backColor), c.back == 0xFFFFFFFF ? rgbBefore(before.backColor) : c.back);
    // A hatch from the file must clear the automatic mark, otherwise the chart would be free to
    // choose its own fill. The row without colours is left out, as nothing changes there.
    if (c.pattern > 0) EXPECT_EQ(f.automatic, 0);
  }
}

// Data labels of series, points and groups, the data table, the walls and
// floor and the box depth and height read alike on both roads.
TEST_F(ChartPartTest, LabelsTablesWallsAndBoxOnBothRoads) {
  // Two levels in one element: a label for point 1 with its own text, place and position, then the
  // settings of the series as a whole. The two give different places, inEnd and outEnd, so a
  // mix-up between them would be seen.
  const std::string seriesLabels =
      "<c:dLbls><c:dLbl><c:idx val=\"1\"/><c:layout><c:manualLayout><c:x val=\"0.05\"/><c:y val=\"-0.1\"/>"
      "</c:manualLayout></c:layout><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>peak</a:t></a:r></a:p></c:rich></c:tx>"
      "<c:dLblPos val=\"inEnd\"/><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/></c:dLbl>"
      "<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:spPr><a:solidFill><a:srgbClr val=\"FFFF00\"/>"
      "</a:solidFill></c:spPr><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1200\" b=\"1\"><a:solidFill>"
      "<a:srgbClr val=\"0000FF\"/></a:solidFill></a:defRPr></a:pPr></a:p></c:txPr><c:dLblPos val=\"outEnd\"/>"
      "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"1\"/><c:showSerName val=\"0\"/>"
      "<c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/><c:separator>; </c:separator>"
      "<c:showLeaderLines val=\"1\"/></c:dLbls>";
  const std::string groupLabels =
      "<c:dLbls><c:dLblPos val=\"ctr\"/><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/>"
      "<c:showCatName val=\"0\"/><c:showSerName val=\"1\"/><c:showPercent val=\"0\"/>"
      "<c:showBubbleSize val=\"0\"/></c:dLbls>";
  // The side wall differs from the back wall in both fill and line, which lets the checks below
  // tell whether it was stored by itself or merged with the walls.
  const std::string walls =
      // Every line given whole: the two roads start the walls apart (below).
      "<c:floor><c:thickness val=\"0\"/><c:spPr><a:solidFill><a:srgbClr val=\"C0C0C0\"/></a:solidFill>"
      "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"404040\"/></a:solidFill></a:ln></c:spPr></c:floor>"
      "<c:sideWall><c:spPr><a:noFill/><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"808080\"/>"
      "</a:solidFill></a:ln></c:spPr></c:sideWall><c:backWall><c:spPr><a:solidFill><a:srgbClr val=\"E0E0FF\"/>"
      "</a:solidFill><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000080\"/></a:solidFill></a:ln></c:spPr>"
      "</c:backWall>";
  // The height of -7 percent is out of range on purpose; the model is expected to hold 5 instead,
  // while the depth of 250 is kept as written.
  const std::string view = "<c:view3D><c:rotX val=\"20\"/><c:rotY val=\"30\"/><c:depthPercent val=\"250\"/>"
                           "<c:hPercent val=\"-7\"/><c:rAngAx val=\"0\"/><c:perspective val=\"40\"/></c:view3D>";
  // The switch for the vertical lines is left out, and the model is expected to show them: a
  // missing switch counts as on, a written 0 as off.
  const std::string table = "<c:dTable><c:showHorzBorder val=\"0\"/><c:showOutline val=\"1\"/>"
                            "<c:showKeys val=\"1\"/></c:dTable>";
  // The detailed checks below use parts 0, 1 and 3 of this list by number, so their places must be
  // kept when parts are added.
  const std::string cases[] = {
      space(plotArea(barChart("col", "clustered",
                              series(0, {"1", "2", "3"}, "A", seriesLabels) + series(1, {"4", "5", "6"}, "B"),
                              groupLabels) +
                     axes() + table)),
      space(view + walls + plotArea("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                    series(0, {"1", "2"}, "A") +
                                    series(1, {"3", "4"}, "B", "<c:shape val=\"cylinder\"/>") +
                                    "<c:shape val=\"pyramidToMax\"/><c:axId val=\"11\"/><c:axId val=\"22\"/>"
                                    "<c:axId val=\"0\"/></c:bar3DChart>" + axes())),
      space(plotArea("<c:stockChart>" + series(0, {"1", "3"}) + series(1, {"4", "2"}) +
                     "<c:hiLowLines/><c:upDownBars><c:gapWidth val=\"75\"/><c:upBars><c:spPr><a:solidFill>"
                     "<a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr></c:upBars><c:downBars><c:spPr>"
                     "<a:noFill/><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>"
                     "</c:spPr></c:downBars></c:upDownBars><c:axId val=\"11\"/><c:axId val=\"22\"/></c:stockChart>" +
                     axes())),
      // Hostile label indexes and a flood of point labels stay bounded alike.
      space(plotArea("<c:pieChart><c:varyColors val=\"1\"/>" +
                     series(0, {"1", "2"}, "P",
                            "<c:dLbls><c:dLbl><c:idx val=\"4000000000\"/><c:showVal val=\"1\"/></c:dLbl>"
                            "<c:dLbl><c:idx val=\"-1\"/><c:showVal val=\"1\"/></c:dLbl><c:dLbl><c:idx val=\"1\"/>"
                            "<c:delete val=\"1\"/></c:dLbl><c:showPercent val=\"1\"/></c:dLbls>") +
                     "</c:pieChart>")),
  };
  for (const std::string& xml : cases) {
    std::string streamed, built;
    bothRoads(xml, &streamed, &built);
    EXPECT_EQ(streamed, built) << xml;
  }
  ChartReaderModel m;
  ChartTreeBuilder::buildFromXml(&m, cases[0].data(), cases[0].size());
  const xlsChartSeries* first = m.getPlot()->getSeries(0);
  ASSERT_NE(first->dataLabel, nullptr);
  EXPECT_EQ(first->dataLabel->getPlacement(), xlsChartDataLabel::kOutsideEnd);
  EXPECT_EQ(first->dataLabel->separator, "; ");
  // 1200 in the file is 12 points, or 240 twips.
  EXPECT_EQ(first->dataLabel->heightTwips, 240);
  const xlsChartDataLabel* own = first->labelOf(1);
  // labelOf() gives the point's own label if there is one and the series' label otherwise. A
  // pointer different from the series' label therefore proves that point 1 has its own.
  ASSERT_NE(own, first->dataLabel.get());
  EXPECT_EQ(own->customText, "peak");
  EXPECT_EQ(own->manualPosition, 1);
  EXPECT_DOUBLE_EQ(own->fy, -0.1);
  // The second series takes the group's labels.
  const xlsChartSeries* second = m.getPlot()->getSeries(1);
  // This series has no labels in the file. The group's stand in for it, while the first series
  // keeps its own and takes nothing from the group.
  ASSERT_NE(second->dataLabel, nullptr);
  EXPECT_EQ(second->dataLabel->getPlacement(), xlsChartDataLabel::kCentre);
  // Compares the lower seven bits as a whole, so a switch that is on without being asked for fails
  // the check as much as one that is lacking.
  EXPECT_EQ(second->dataLabel->flags & 0x7F, xlsChartDataLabel::kValue | xlsChartDataLabel::kSeriesName);
  EXPECT_EQ(m.getPlot()->types.dataTable, 1);
  EXPECT_EQ(m.getPlot()->types.tableHorizontal, 0);
  EXPECT_EQ(m.getPlot()->types.tableVertical, 1);
  EXPECT_EQ(m.getPlot()->types.tableKeys, 1);
  ChartReaderModel box;
  ChartTreeBuilder::buildFromXml(&box, cases[1].data(), cases[1].size());
  EXPECT_EQ(box.getPlot()->types.depthPercent, 250);
  EXPECT_EQ(box.getPlot()->types.heightPercent, 5);
  EXPECT_EQ(box.getPlot()->barShape, 5);
  // A series' own shape stands beside the group's; without one, the group's.
  ASSERT_EQ(box.getPlot()->getSeriesCount(), 2);
  // -1 means that the series names no shape and the group's applies. The group's 5 (pyramidToMax)
  // is not copied into the series, so drawing code has to look at both; the second series has its
  // own 3 (cylinder).
  EXPECT_EQ(box.getPlot()->getSeries(0)->barShape, -1);
  EXPECT_EQ(box.getPlot()->getSeries(1)->barShape, 3);
  EXPECT_NE(box.getPlot()->floor.fill.pattern, 0);
  EXPECT_EQ(box.getPalette()->getColor(box.getPlot()->floor.fill.foreColor) & 0xFFFFFF, 0xC0C0C0u);
  EXPECT_EQ(box.getPalette()->getColor(box.getPlot()->walls.fill.foreColor) & 0xFFFFFF, 0xE0E0FFu);
  // The side wall keeps its own format: no fill, a grey line.
  EXPECT_EQ(box.getPlot()->hasSideWall, 1);
  // Pattern 0 is the side wall's noFill. The back wall's colour E0E0FF stays in the walls' own
  // area, so the side wall must be read through sideWallArea().
  EXPECT_EQ(box.getPlot()->sideWallArea().fill.pattern, 0);
  EXPECT_EQ(box.getPalette()->getColor(box.getPlot()->sideWallArea().line.color) & 0xFFFFFF, 0x808080u);
  // A chart part's floor formatted without a line of its own keeps the thin
  // grey edge it starts with; its walls start unlined. The spreadsheet
  // road starts all three unlined.
  const std::string filledOnly =
      space(view + "<c:floor><c:spPr><a:solidFill><a:srgbClr val=\"C0C0C0\"/></a:solidFill></c:spPr></c:floor>"
                   "<c:backWall><c:spPr><a:solidFill><a:srgbClr val=\"E0E0FF\"/></a:solidFill></c:spPr></c:backWall>" +
            plotArea("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + series(0, {"1", "2"}) +
                     "<c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"0\"/></c:bar3DChart>" + axes()));
  ChartReaderModel edged;
  ChartTreeBuilder::buildFromXml(&edged, filledOnly.data(), filledOnly.size());
  // Here the two roads differ by design of the checks: this part is not in the list compared
  // above, and the built floor has a line of style 1 while the streamed floor further down has
  // none. Comparing the dumps of such a part would fail.
  EXPECT_EQ(edged.getPlot()->floor.line.style, 1);
  EXPECT_EQ(edged.getPlot()->floor.line.color, 23);
  EXPECT_EQ(edged.getPlot()->floor.line.automatic, 0);
  EXPECT_EQ(edged.getPlot()->walls.line.style, kChartNoLine);
  EXPECT_NE(edged.getPlot()->walls.fill.pattern, 0);
  ChartReaderModel streamedWalls;
  streamedWalls.readXml(filledOnly.data(), filledOnly.size());
  EXPECT_EQ(streamedWalls.getPlot()->floor.line.style, kChartNoLine);
  ChartReaderModel pie;
  ChartTreeBuilder::buildFromXml(&pie, cases[3].data(), cases[3].size());
  const xlsChartSeries* slices = pie.getPlot()->getSeries(0);
  ASSERT_NE(slices, nullptr);
  // Labels were written for points 4000000000 and -1, but a label does not create points: the
  // series still has the two that its values give.
  EXPECT_EQ(slices->getPointCount(), 2);
  // The deleted point label shows nothing; the other takes the series'.
  ASSERT_NE(slices->labelOf(1), nullptr);
  EXPECT_FALSE(slices->labelOf(1)->hasContent());
  // The pointers are compared, not the contents: a point without a label of its own shares the
  // series' label object, so changing that object changes the point too.
  EXPECT_EQ(slices->labelOf(0), slices->dataLabel.get());
}

// A title without text of its own shows the first series' name: its plain
// text, or its cached name when its chart type has that one series.
TEST_F(ChartPartTest, TitleWithoutTextTakesTheFirstSeriesName) {
  const std::string emptyTitle = "<c:title><c:overlay val=\"0\"/></c:title>";
  // The name is a direct text and not a cached reference. This is what lets it become the title
  // even though a second series follows in the same group.
  const std::string plainName =
      "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Plain</c:v></c:tx><c:val><c:numLit><c:ptCount "
      "val=\"1\"/><c:pt idx=\"0\"><c:v>4</c:v></c:pt></c:numLit></c:val></c:ser>";
  struct Case {
    std::string xml;
    bool own;  // the title keeps its default text
    const char* text;
  };
  // Sales is the only series, so its cached name is used. With A and B, both cached, the title
  // keeps its default. Plain is used in spite of a second series. The last row has no title
  // element, and there the series name is not taken even though it stands alone.
  const Case cases[] = {
      {space(emptyTitle + plotArea(barChart("bar", "clustered", series(0, {"1", "2"}, "Sales")) + axes())), false,
       "Sales"},
      {space(emptyTitle + plotArea(barChart("bar", "clustered", series(0, {"1"}, "A") + series(1, {"2"}, "B")) + axes())),
       true, ""},
      {space(emptyTitle + plotArea(barChart("bar", "clustered", plainName + series(1, {"2"}, "B")) + axes())), false,
       "Plain"},
      // A title with text, and a chart without a title element.
      {space("<c:title><c:tx><c:rich><a:p><a:r><a:t>Own</a:t></a:r></a:p></c:rich></c:tx></c:title>" +
             plotArea(barChart("bar", "clustered", series(0, {"1"}, "Sales")) + axes())),
       false, "Own"},
      {space(plotArea(barChart("bar", "clustered", series(0, {"1"}, "Sales")) + axes())), true, ""},
  };
  for (const Case& c : cases) {
    ChartReaderModel streamed;
    streamed.readXml(c.xml.data(), c.xml.size());
    ChartReaderModel built;
    ChartTreeBuilder::buildFromXml(&built, c.xml.data(), c.xml.size());
    for (ChartReaderModel* m : {&streamed, &built}) {
      EXPECT_EQ(m->getTitle()->isDefaultText(), c.own) << c.xml;
      if (!c.own) {
        EXPECT_EQ(m->getTitle()->getText(), c.text) << c.xml;
      }
    }
  }
}

// Covers both directions of the settings record: build() fills it from the chart when its last
// argument is true, and applies the fields named in its mask to the chart. The last two blocks do
// both in one call, which shows what becomes of a given value afterwards.
TEST_F(ChartPartTest, EditorSettingsAreFilledFromTheBuiltChart) {
  const std::string title = "<c:title><c:tx><c:rich><a:p><a:r><a:t>Own</a:t></a:r></a:p></c:rich></c:tx></c:title>";
  auto legend = [](const char* pos) {
    return std::string("<c:legend><c:legendPos val=\"") + pos + "\"/></c:legend>";
  };
  const std::string two = series(0, {"1", "2"}, "A") + series(1, {"3", "4"}, "B");
  // Stacking is 0 for side by side, 1 for stacked and 2 for 100 %. Legend codes seen here are 1
  // left, 4 bottom and 5 top right; 0xFFFF, which is -1 in this signed field, means no legend.
  struct Case {
    const char* what;
    std::string xml;
    int16_t type, stacking, legendCode;
    const char* title;
  } cases[] = {
      {"clustered columns, legend top right", space(title + plotArea(barChart("col", "clustered", two) + axes()) + legend("tr")),
       ChartSettingsRecord::kColumn, 0, 5, "Own"},
      {"stacked bars, legend bottom", space(plotArea(barChart("bar", "stacked", two) + axes()) + legend("b")),
       ChartSettingsRecord::kBar, 1, 4, ""},
      {"100 % columns, legend left", space(plotArea(barChart("col", "percentStacked", two) + axes()) + legend("l")),
       ChartSettingsRecord::kColumn, 2, 1, ""},
      {"no legend", space(plotArea(barChart("col", "clustered", two) + axes())), ChartSettingsRecord::kColumn, 0,
       static_cast<int16_t>(0xFFFF), ""},
  };
  for (const Case& c : cases) {
    ChartSpaceRecord* tree = records(c.xml);
    ASSERT_NE(tree, nullptr) << c.what;
    ChartReaderModel built;
    ChartSettingsRecord settings;
    // Starts from 3, a value no row expects, so a build that left the field alone could not pass,
    // not even for the rows that expect 0.
    settings.stacking = 3;
    ChartTreeBuilder::build(&built, *tree, &settings, true);
    EXPECT_EQ(settings.typeIndex, c.type) << c.what;
    EXPECT_EQ(settings.stacking, c.stacking) << c.what;
    EXPECT_EQ(settings.legendCode, c.legendCode) << c.what;
    EXPECT_EQ(settings.title, c.title) << c.what;
  }
  // A given legend place puts a legend on a chart without one; a given
  // title replaces the part's.
  ChartSpaceRecord* tree = records(space(title + plotArea(barChart("col", "clustered", two) + axes())));
  ASSERT_NE(tree, nullptr);
  ChartReaderModel built;
  ChartSettingsRecord settings;
  // Only fields with their bit set here are taken over into the chart. Setting legendCode or title
  // without its bit would not say that the value is meant.
  settings.mask = ChartSettingsRecord::kLegend | ChartSettingsRecord::kTitle;
  settings.legendCode = 4;
  settings.title = "Given";
  // With false the record is only read from, which keeps this block to the effect that the given
  // values have on the chart.
  ChartTreeBuilder::build(&built, *tree, &settings, false);
  EXPECT_TRUE(built.legend().isVisible());
  EXPECT_EQ(built.legend().position, xlsChartLegend::kBottom);
  EXPECT_EQ(built.getTitle()->getText(), "Given");

  // A pie's title without text, whose series has no name, is the editor's
  // first series name; other charts, and titles with text, keep theirs.
  const std::string emptyTitle = "<c:title><c:overlay val=\"0\"/></c:title>";
  const std::string unnamed = "<c:pieChart><c:varyColors val=\"1\"/>" + series(0, {"1", "2"}) + "</c:pieChart>";
  const struct {
    const char* what;
    std::string xml;
    // The second and third rows give a type that contradicts the chart and ask for filling. The
    // chart's real type then decides: the pie takes the name although kColumn was given, and the
    // columns do not although kPie was given. In the rows without filling, the given type is used.
    int16_t typeIndex;
    bool fill;
    const char* text;  // null: the default text
  } titles[] = {
      {"pie", space(emptyTitle + plotArea(unnamed)), ChartSettingsRecord::kPie, false, "Fruit"},
      {"pie, type from the chart", space(emptyTitle + plotArea(unnamed)), ChartSettingsRecord::kColumn, true, "Fruit"},
      {"columns", space(emptyTitle + plotArea(barChart("col", "clustered", series(0, {"1"})) + axes())),
       ChartSettingsRecord::kPie, true, nullptr},
      {"pie with a title of its own", space(title + plotArea(unnamed)), ChartSettingsRecord::kPie, false, "Own"},
  };
  for (const auto& t : titles) {
    SCOPED_TRACE(t.what);
    ChartSpaceRecord* pieTree = records(t.xml);
    ASSERT_NE(pieTree, nullptr);
    ChartReaderModel pie;
    ChartSettingsRecord named;
    named.typeIndex = t.typeIndex;
    // Two names are given and only the first may appear, so a title of "Veg" or of both names
    // would show the wrong choice.
    named.seriesNames = {"Fruit", "Veg"};
    ChartTreeBuilder::build(&pie, *pieTree, &named, t.fill);
    if (t.text == nullptr) {
      EXPECT_TRUE(pie.getTitle()->isDefaultText());
    } else {
      EXPECT_EQ(pie.getTitle()->getText(), t.text);
      // Taking over the text is not enough: the title also has to be switched on, or the name
      // would be set and not displayed.
      EXPECT_EQ(pie.showTitle, 1);
    }
  }

  // A part with a legend of its own: the given place moves it (3 and codes
  // naming no place put it at the right), and the settings filled back
  // keep no code of their own for it; without a legend in the part the
  // given code stays.
  const struct {
    int16_t code;
    int16_t position;
  } places[] = {{1, xlsChartLegend::kLeft},   {2, xlsChartLegend::kTop},   {3, xlsChartLegend::kRight},
                {4, xlsChartLegend::kBottom}, {5, xlsChartLegend::kCorner}, {9, xlsChartLegend::kRight}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.code);
    // The part's own legend is at the left. Five of the six codes ask for another place, so a
    // build that ignored the given code would fail on them.
    ChartSpaceRecord* own = records(space(plotArea(barChart("col", "clustered", two) + axes()) + legend("l")));
    ASSERT_NE(own, nullptr);
    ChartReaderModel placed;
    ChartSettingsRecord given;
    given.mask = ChartSettingsRecord::kLegend;
    given.legendCode = p.code;
    ChartTreeBuilder::build(&placed, *own, &given, true);
    EXPECT_TRUE(placed.legend().isVisible());
    EXPECT_EQ(placed.legend().position, p.position);
    // The code that went in is replaced: after filling, -1 says that the place now lives in the
    // chart's legend. Callers who need the code they passed must keep a copy.
    EXPECT_EQ(given.legendCode, static_cast<int16_t>(0xFFFF));
  }
  ChartSpaceRecord* bare = records(space(plotArea(barChart("col", "clustered", two) + axes())));
  ASSERT_NE(bare, nullptr);
  ChartReaderModel shown;
  ChartSettingsRecord given;
  given.mask = ChartSettingsRecord::kLegend;
  given.legendCode = 2;
  ChartTreeBuilder::build(&shown, *bare, &given, true);
  EXPECT_EQ(shown.legend().position, xlsChartLegend::kTop);
  // The opposite outcome to the loop above: this part has no legend, the given code creates one at
  // the top, and the code survives the filling.
  EXPECT_EQ(given.legendCode, 2);
}

// Runs the comparison of the two roads over real files, where features come in combinations that
// the hand-written parts do not have. The parts are found by name inside each package, so a file
// may give more than one.
TEST_F(ChartPartTest, CorpusChartPartsGiveTheSameModelOnBothRoads) {
  const char* const files[] = {
      "docx/CU001-Chart-Cached-Data-01.docx", "docx/CU009-Chart-Embedded-Xlsx-01.docx",
      "docx/shp-inline-shape-access.docx",    "pptx/bar-chart.pptx",
      "pptx/chart-slide-bg.pptx",             "pptx/line-chart.pptx",
      "pptx/pie-chart.pptx",                  "pptx/radar-chart.pptx",
      "pptx/scatter-chart.pptx",              "xlsx/123233_charts.xlsx",
      "xlsx/64450.xlsx",                      "xlsx/SimpleScatterChart.xlsx",
      "xlsx/WithChart.xlsx",                  "xlsx/WithThreeCharts.xlsx",
      "xlsx/chartTitle_withTitle.xlsx",       "xlsx/chart_sheet.xlsx",
  };
  int32_t parts = 0;
  for (const char* file : files) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/" + file);
    // Stops at once when a corpus file cannot be read, so that a wrong corpus directory is
    // reported as such and not as a package that does not open.
    ASSERT_FALSE(bytes.empty()) << file;
    OoxmlPackage package;
    // The package works on the memory of bytes. That string is declared first and so outlives the
    // package, an order to keep when changing this loop.
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    for (int32_t i = 0; i < package.entryCount(); ++i) {
      const ZipEntryInfo* e = package.entryInfo(i);
      // Keeps names such as word/charts/chart1.xml and skips word/charts/_rels/chart1.xml.rels,
      // which also contains ".xml". The null test has to come first, since the name is read in the
      // tests after it.
      if (e == nullptr || std::strstr(e->name, "charts/chart") == nullptr || std::strstr(e->name, "_rels") != nullptr ||
          std::strstr(e->name, ".xml") == nullptr)
        continue;
      uint32_t size = 0;
      uint8_t* part = package.loadPart(e->name, &size);
      ASSERT_NE(part, nullptr) << file << " " << e->name;
      // Copies the part into a string so the loaded buffer can be released straight away. Were it
      // freed later, a fatal assertion in between would leave it behind.
      const std::string xml(reinterpret_cast<const char*>(part), size);
      KrFree(part);
      std::string streamed, built;
      bothRoads(xml, &streamed, &built);
      EXPECT_EQ(streamed, built) << file << " " << e->name;
      // Documents and presentations: their charts come with cached data.
      if (std::strncmp(file, "xlsx", 4) != 0) {
        ChartReaderModel m;
        ASSERT_TRUE(ChartTreeBuilder::buildFromXml(&m, xml.data(), xml.size())) << file;
        EXPECT_TRUE(m.isReady()) << file << " " << e->name;
      }
      ++parts;
    }
  }
  // Guards the loop itself: if the name filter matched nothing, the comparisons would be skipped
  // and the test would pass empty. The list has 16 files, so this asks for one part each on
  // average.
  EXPECT_GE(parts, 16);
}

// Bad indexes, counts and axis ids: bounded, the rest of the chart kept.
TEST_F(ChartPartTest, HostilePartsStayBounded) {
  struct Case {
    const char* what;
    std::string xml;
  };
  // The count is the largest 32-bit number, so making room for it up front would be ruinous. Of
  // the five points, one index is far too large, one negative, one value is not a number, and one
  // point has no index and so stands at 0.
  const std::string huge = "<c:ser><c:idx val=\"0\"/><c:val><c:numCache><c:ptCount val=\"4294967295\"/>"
                           "<c:pt idx=\"4000000000\"><c:v>1</c:v></c:pt><c:pt idx=\"-3\"><c:v>2</c:v></c:pt>"
                           "<c:pt idx=\"1\"><c:v>NaN</c:v></c:pt><c:pt idx=\"2\"><c:v>5</c:v></c:pt>"
                           "<c:pt><c:v>6</c:v></c:pt></c:numCache></c:val></c:ser>";
  // Nests 3000 elements, properly closed. The danger is not the size but the depth, for code that
  // calls itself once for each level.
  std::string deep = "<c:spPr>";
  for (int i = 0; i < 3000; ++i) deep += "<a:x>";
  for (int i = 0; i < 3000; ++i) deep += "</a:x>";
  deep += "</c:spPr>";
  // The 5000 series all carry index 7, which tests the limit on their number together with
  // repeated indexes.
  std::string manySeries;
  for (int i = 0; i < 5000; ++i) manySeries += "<c:ser><c:idx val=\"7\"/></c:ser>";
  const Case cases[] = {
      {"huge indexes and counts", space(plotArea("<c:barChart>" + huge + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"))},
      // Axes that name each other, ids no chart type names, an axis crossing itself.
      {"axis id cycle",
       space(plotArea(barChart("col", "clustered", series(0, {"1"})) +
                      "<c:catAx><c:axId val=\"11\"/><c:crossAx val=\"11\"/></c:catAx>"
                      "<c:valAx><c:axId val=\"22\"/><c:crossAx val=\"99\"/><c:crosses val=\"max\"/></c:valAx>"
                      "<c:valAx><c:axId val=\"77\"/><c:crossAx val=\"22\"/></c:valAx>"))},
      {"deep shape properties", space(plotArea(barChart("col", "clustered", series(0, {"1"}, "", deep)) + axes()))},
      {"many series", space(plotArea("<c:lineChart>" + manySeries + "</c:lineChart>"))},
      {"broken xml", space(plotArea(barChart("col", "clustered", series(0, {"1", "2"})))).substr(0, 600)},
      {"not a chart", "<w:document><c:chart/></w:document>"},
  };
  for (const Case& c : cases) {
    // The time is taken around building, checking and dumping together. The limit of 20 seconds is
    // wide, meant to catch work that grows out of hand and not to measure speed.
    const auto start = std::chrono::steady_clock::now();
    ChartReaderModel m;
    // The result is ignored, as some of these parts may rightly be refused. The model has to be
    // usable in either case, which the lines below try out.
    ChartTreeBuilder::buildFromXml(&m, c.xml.data(), c.xml.size());
    xlsChart* plot = m.getPlot();
    EXPECT_LE(plot->getSeriesCount(), xlsChart::kMaxSeries) << c.what;
    for (int32_t i = 0; i < plot->getSeriesCount(); ++i)
      EXPECT_LE(plot->getSeries(i)->getPointCount(), xlsChartSeries::kMaxPoints) << c.what;
    (void)chartdump::dump(&m);
    // A steady clock is used because the system clock may be set while the test runs, which could
    // make the difference negative or far too large.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.what;
  }
  // The huge case keeps its sound points; the bad ones are left out.
  ChartReaderModel m;
  const std::string xml = cases[0].xml;
  ChartTreeBuilder::buildFromXml(&m, xml.data(), xml.size());
  ASSERT_EQ(m.getPlot()->getSeriesCount(), 1);
  xlsChartSeries* s = m.getPlot()->getSeries(0);
  double v = 0;
  EXPECT_TRUE(s->valueAt(2, &v));
  // The point at index 2 comes after the three bad ones and is still read, so a bad point is
  // skipped and does not end the list.
  EXPECT_EQ(v, 5);
  // Index 1 was written with NaN as its value. valueAt() reports that there is none, which is how
  // callers see a gap; v must not be used after a false.
  EXPECT_FALSE(s->valueAt(1, &v));
  // The axis crossing an unknown id crosses the category axis; the third
  // value axis names no axis of the model and is left out.
  ChartReaderModel cyc;
  ChartTreeBuilder::buildFromXml(&cyc, cases[1].xml.data(), cases[1].xml.size());
  // The value axis asked to cross at the maximum of axis 99, which does not exist. The place of
  // crossing is kept on the scale of the axis that is crossed, so it is found on the category axis
  // here.
  EXPECT_EQ(cyc.getPlot()->getCategoryAxis()->getScale()->crossesAtMaximum, 1);
  // The part holds two value axes, 22 and 77, and the bar group names only 11 and 22. Counting one
  // shows that 77 was not taken in just because it names 22 as its crossing axis.
  EXPECT_EQ(cyc.getPlot()->getValueAxisCount(), 1);
}

}  // namespace
