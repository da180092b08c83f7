// Charts of documents and presentations: a chart frame of the word
// processor keeps its part's bytes and paints them through the chart hooks;
// the chart built through the record tree paints the same pixels as the
// streaming road's chart of the same part.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ChartFixtures.h"
#include "KrCorpusFiles.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "image/KrDib.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "xml_parser/OoxmlPackage.h"

using namespace chartfx;

namespace {

// Runs chart parts through KwpChartFrame with a hook table that forwards to xlsChartDrawing and
// counts creations and releases, then compares the two ways of building a drawing from XML. The
// fixture installs the table before a test and puts the former one back afterwards, because the
// hooks are set for the frame class and not for one frame. The counters are globals shared by the
// tests, so they are zeroed in SetUp. The last test leaves the frames out and compares
// createFromXml with createFromRecords pixel by pixel.
int g_created = 0;
int g_released = 0;

// Ownership leaves the unique_ptr here as a plain pointer, and releaseChart is the matching
// delete. The count goes up before the part is read, so a failed read counts as a creation too.
void* createChart(const char* bytes, size_t size, bool) {
  ++g_created;
  return xlsChartDrawing::createFromRecords(bytes, size).release();
}

// The cast holds only for pointers made by createChart. The rectangle is dereferenced without a
// test, so a caller must pass one.
bool paintChart(void* chart, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom) {
  return static_cast<xlsChartDrawing*>(chart)->paint(painter, *rect, dpi, zoom);
}

void releaseChart(void* chart) {
  ++g_released;
  delete static_cast<xlsChartDrawing*>(chart);
}

// The frame class is given this table's address, so the table has static lifetime and outlives the
// frames of a test.
const KwpChartHooks kHooks = {&createChart, &paintChart, &releaseChart};

class ChartDocumentTest : public FontEngineFixture {
 protected:
  // The former hooks must be read before the new ones are set, or TearDown would have nothing to
  // go back to.
  void SetUp() override {
    FontEngineFixture::SetUp();
    previous_ = KwpChartFrame::chartHooks();
    KwpChartFrame::setChartHooks(&kHooks);
    g_created = g_released = 0;
  }
  // This also covers the test that sets the hooks to null itself.
  void TearDown() override {
    KwpChartFrame::setChartHooks(previous_);
    FontEngineFixture::TearDown();
  }
  // Returns a copy, so one chart's pixels survive the painting of the next. The bits are read as
  // one run of w * h 16-bit values: 320 x 200 gives 64,000.
  std::vector<uint16_t> pixels() const {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    const auto* p = reinterpret_cast<const uint16_t*>(m_dib->bits());
    return std::vector<uint16_t>(p, p + static_cast<size_t>(w) * h);
  }
  // The pixels of a chart drawing painted into a w x h target.
  std::vector<uint16_t> painted(xlsChartDrawing* chart, int32_t w, int32_t h) {
    // The target is made even for a null chart, so the caller still gets pixels to compare while
    // the expectation records the failure.
    KrPainter& p = target(w, h);
    EXPECT_NE(chart, nullptr);
    if (chart != nullptr) chart->paint(&p, KrRect(0, 0, w, h));
    return pixels();
  }
  const KwpChartHooks* previous_ = nullptr;
};

const std::string kChart = space(
    plotArea(barChart("col", "clustered",
                      series(0, {"3", "5", "2"}, "A",
                             "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>")) +
             axes()) +
    "<c:legend><c:legendPos val=\"r\"/></c:legend>");

TEST_F(ChartDocumentTest, FramePaintsItsPartThroughTheHooks) {
  auto* frame = new KwpChartFrame();
  ASSERT_TRUE(frame->setChartPartBytes(kChart.data(), kChart.size()));
  KrPainter& p = target(240, 160);
  EXPECT_TRUE(frame->paintChart(&p, KrRect(0, 0, 240, 160), 96, 10000));
  EXPECT_GT(inked(), 200);
  // The chart is read once and kept for the next paints.
  EXPECT_TRUE(frame->paintChart(&p, KrRect(0, 0, 240, 160), 96, 10000));
  // Two paints with one creation show that the second paint used the kept chart.
  EXPECT_EQ(g_created, 1);
  ASSERT_NE(frame->chart(), nullptr);
  // The hooks above don't set this flag, so it has to be set on the way through the frame or the
  // record road.
  EXPECT_EQ(static_cast<xlsChartDrawing*>(frame->chart())->embedded, 1);

  // A copy carries the part, not the chart: it makes its own.
  auto* copy = static_cast<KwpChartFrame*>(frame->clone(nullptr));
  EXPECT_EQ(copy->chartPartBytes(), kChart);
  EXPECT_EQ(copy->chart(), nullptr);
  EXPECT_TRUE(copy->paintChart(&p, KrRect(0, 0, 240, 160), 96, 10000));
  EXPECT_EQ(g_created, 2);
  delete copy;
  delete frame;
  // Each of the two creations is matched by one release once both frames are gone.
  EXPECT_EQ(g_released, 2);
}

TEST_F(ChartDocumentTest, BadPartsPaintNothingAndAreNotReadAgain) {
  // Three ways to fail: text that is not XML, elements left open, and closed XML whose only series
  // has neither values nor axes.
  const std::string cases[] = {
      std::string("not xml at all"),
      std::string("<c:chartSpace xmlns:c=\"x\"><c:chart>"),
      space(plotArea("<c:barChart><c:ser><c:idx val=\"0\"/></c:ser></c:barChart>")),
  };
  for (const std::string& bytes : cases) {
    g_created = 0;
    KwpChartFrame frame;
    frame.setChartPartBytes(bytes.data(), bytes.size());
    KrPainter& p = target(120, 80);
    frame.paintChart(&p, KrRect(0, 0, 120, 80), 96, 10000);
    // This second paint is the one that would raise the count to 2 if the failed read were not
    // remembered.
    frame.paintChart(&p, KrRect(0, 0, 120, 80), 96, 10000);
    // At most one, not exactly one: a frame that turns the part down before calling the hook
    // passes as well.
    EXPECT_LE(g_created, 1) << bytes;
  }
  // No part, no hooks: nothing painted, no failure.
  KwpChartFrame empty;
  KrPainter& p = target(120, 80);
  EXPECT_FALSE(empty.paintChart(&p, KrRect(0, 0, 120, 80), 96, 10000));
  // With the hooks gone, even the good part used in the first test must give false.
  KwpChartFrame::setChartHooks(nullptr);
  KwpChartFrame withPart;
  withPart.setChartPartBytes(kChart.data(), kChart.size());
  EXPECT_FALSE(withPart.paintChart(&p, KrRect(0, 0, 120, 80), 96, 10000));
  EXPECT_FALSE(empty.setChartPartBytes(nullptr, 0));
}

// The corpus' document and presentation charts, and a workbook's, drawn at
// one size through both roads: the same pixels.
TEST_F(ChartDocumentTest, BothRoadsPaintTheSamePixels) {
  const char* const files[] = {"docx/CU001-Chart-Cached-Data-01.docx", "docx/shp-inline-shape-access.docx",
                               "pptx/bar-chart.pptx", "pptx/line-chart.pptx", "pptx/chart-slide-bg.pptx",
                               "xlsx/WithChart.xlsx"};
  for (const char* file : files) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/" + file);
    ASSERT_FALSE(bytes.empty()) << file;
    // The package is opened over the memory of bytes, which is declared first and so is destroyed
    // after it.
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    int32_t charts = 0;
    for (int32_t i = 0; i < package.entryCount(); ++i) {
      const ZipEntryInfo* e = package.entryInfo(i);
      // A name such as charts/chart1.xml passes, while names containing _rels are left out. The
      // null test comes first because strstr would read through the entry.
      if (e == nullptr || std::strstr(e->name, "charts/chart") == nullptr || std::strstr(e->name, "_rels") != nullptr)
        continue;
      uint32_t size = 0;
      uint8_t* part = package.loadPart(e->name, &size);
      ASSERT_NE(part, nullptr);
      const std::string xml(reinterpret_cast<const char*>(part), size);
      // The caller frees the loaded part, which is possible here because xml already holds a copy.
      KrFree(part);
      auto streamed = xlsChartDrawing::createFromXml(xml.data(), xml.size());
      auto built = xlsChartDrawing::createFromRecords(xml.data(), xml.size());
      const std::vector<uint16_t> a = painted(streamed.get(), 320, 200);
      const std::vector<uint16_t> b = painted(built.get(), 320, 200);
      // The target now holds the built chart. The streamed one is covered by the comparison below,
      // so two equally blank pictures can't pass.
      EXPECT_GT(inked(), 500) << file << " " << e->name;
      size_t differ = 0;
      for (size_t k = 0; k < a.size() && k < b.size(); ++k) differ += a[k] != b[k];
      EXPECT_EQ(differ, 0u) << file << " " << e->name;
      ++charts;
    }
    // Without this, a file in which no name matched would pass with nothing compared.
    EXPECT_GE(charts, 1) << file;
  }
}

}  // namespace
