// PPTX charts: the chart graphic frames of the corpus decks become chart
// frames carrying their chart part's name and bytes.
#include <gtest/gtest.h>

#include <string>

#include "common/KrTestHeap.h"

#include "common/context/KrEngineContext.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "officex/docx/DocxLoader.h"
#include "ppt/PptLoadEntry.h"
#include "tests/KrCorpusFiles.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "tests/sheet/chart/ChartFixtures.h"

class PptxChartTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    PptInstallReader();
    context()->m_status.nStatus = 1;
  }
};

TEST_F(PptxChartTest, ChartFramesCarryTheirPartBytes) {
  for (const char* name : {"bar-chart.pptx", "line-chart.pptx", "pie-chart.pptx", "chart-slide-bg.pptx"}) {
    doc()->clear(true);
    const std::string path = KrCorpusDir() + "/pptx/" + name;
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1) << name;
    for (int guard = 0; !doc()->isLoaded() && guard < 1000; ++guard)
      ASSERT_EQ(doc()->continueLoading(doc()->getPageCount() + 1), 1);
    int charts = 0;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
      if (f->m_nType != kKwpFrameChart) continue;
      auto* chart = static_cast<KwpChartFrame*>(f);
      ++charts;
      EXPECT_EQ(std::string(chart->m_chartPart.latin1()).compare(0, 11, "ppt/charts/"), 0) << name;
      EXPECT_NE(chart->chartPartBytes().find("chartSpace"), std::string::npos) << name;
    }
    EXPECT_EQ(charts, 1) << name;
  }
}

// A data label's rich text is the text of its runs: a field (a cell range,
// a value, a name) is no run, and its text is only the writer's placeholder,
// never drawn as the label.
class PptxChartLabelText : public KrTestHeap {};

TEST_F(PptxChartLabelText, FieldsOfARichLabelAreNoText) {
  using namespace chartfx;
  struct Case {
    const char* paragraph;  // the label's rich paragraph
    const char* text;       // its custom text
    bool content;           // whether the label shows anything
  } cases[] = {
      {"<a:r><a:t>peak</a:t></a:r>", "peak", true},
      {"<a:fld id=\"{1}\" type=\"CELLRANGE\"><a:rPr/><a:pPr/><a:t>[CELLRANGE]</a:t></a:fld>", "", false},
      {"<a:r><a:t>at </a:t></a:r><a:fld id=\"{1}\" type=\"VALUE\"><a:t>[VALUE]</a:t></a:fld><a:r><a:t> here</a:t></a:r>",
       "at  here", true},
  };
  for (const Case& c : cases) {
    const std::string labels = std::string("<c:dLbls><c:dLbl><c:idx val=\"1\"/><c:tx><c:rich><a:bodyPr/><a:p>") +
                               c.paragraph + "</a:p></c:rich></c:tx><c:showVal val=\"0\"/></c:dLbl>"
                               "<c:showVal val=\"0\"/></c:dLbls>";
    const std::string xml =
        space("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:fld id=\"{2}\" type=\"TxLink\"><a:t>[x]</a:t></a:fld>"
              "<a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>" +
              plotArea(barChart("col", "clustered", series(0, {"1", "2", "3"}, "", labels)) + axes()));
    auto drawing = xlsChartDrawing::createFromXml(xml.data(), xml.size());
    ASSERT_NE(drawing, nullptr) << c.paragraph;
    xlsChart* plot = drawing->model()->getPlot();
    ASSERT_EQ(plot->getSeriesCount(), 1);
    const xlsChartDataLabel* own = plot->getSeries(0)->labelOf(1);
    ASSERT_NE(own, nullptr) << c.paragraph;
    EXPECT_EQ(own->customText, c.text) << c.paragraph;
    EXPECT_EQ(own->hasContent(), c.content) << c.paragraph;
    ASSERT_NE(drawing->model()->getTitle(), nullptr);
    EXPECT_EQ(drawing->model()->getTitle()->getText(), "Sales");
  }
}
