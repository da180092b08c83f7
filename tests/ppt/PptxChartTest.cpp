// PPTX charts: the chart graphic frames of the corpus decks become chart
// frames carrying their chart part's name and bytes.
#include <gtest/gtest.h>

#include <string>

#include "common/context/KrEngineContext.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "officex/docx/DocxLoader.h"
#include "ppt/PptLoadEntry.h"
#include "tests/KrCorpusFiles.h"

// Loads four decks in turn into the fixture's one document, pumps each until it is loaded, then
// walks its floating frames for charts. SetUp installs the readers before the first deck is
// opened.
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
    // Each call asks for one page more than the document has so far; the cap of 1000 rounds ends a
    // load that never reports itself finished.
    for (int guard = 0; !doc()->isLoaded() && guard < 1000; ++guard)
      ASSERT_EQ(doc()->continueLoading(doc()->getPageCount() + 1), 1);
    int charts = 0;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
      if (f->m_nType != kKwpFrameChart) continue;
      // The cast relies on the m_nType check above.
      auto* chart = static_cast<KwpChartFrame*>(f);
      ++charts;
      // Only the 11 characters of the folder prefix are compared, so "ppt/charts/chart1.xml"
      // passes whatever its file name.
      EXPECT_EQ(std::string(chart->m_chartPart.latin1()).compare(0, 11, "ppt/charts/"), 0) << name;
      EXPECT_NE(chart->chartPartBytes().find("chartSpace"), std::string::npos) << name;
    }
    // Without this count, a deck that yielded no chart frame would pass with nothing checked.
    EXPECT_EQ(charts, 1) << name;
  }
}
