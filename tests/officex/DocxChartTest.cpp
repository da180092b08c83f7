// DOCX charts: a c:chart graphic becomes a chart frame that carries its
// chart part's name, relationship id and bytes; a chart whose part is
// missing leaves an empty box and the document opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpSection.h"
#include "officex/docx/DmlChartTheme.h"
#include "officex/docx/DocxLoader.h"
#include "tests/KrCorpusFiles.h"
#include "tests/officex/DocxTestPackage.h"
#include "tests/officex/DocxTestText.h"

namespace {

// These declarations are spliced into each w:drawing start tag. They leave out the w: and r:
// prefixes, which the fragments also use, so the root element around a fragment has to declare
// those.
const char* kNs =
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"";

// Returns one complete paragraph, so results can be joined or followed by other body elements. The
// string must keep starting with a bare "<w:p>", because the header-only test inserts paragraph
// properties at offset 5. The id goes in unchecked, which lets a test name a relationship that
// does not exist.
std::string inlineChart(const std::string& rid) {
  return std::string("<w:p><w:r><w:drawing ") + kNs +
         "><wp:inline><wp:extent cx=\"2743200\" cy=\"1828800\"/><wp:docPr id=\"1\" name=\"Chart 1\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
         "<c:chart r:id=\"" + rid + "\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// The values are literals inside the chart (c:numLit), so no workbook part is needed. Tests
// compare loaded bytes with this string exactly, so any edit here changes both the input and the
// expected result.
const std::string kChartXml =
    "<?xml version=\"1.0\"?><c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
    "<c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:val><c:numLit>"
    "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt></c:numLit>"
    "</c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>";

// Fixture for loading a document built in memory and gathering the chart frames it produced. Tests
// that load several documents call doc()->clear(true) between them, so that counts do not carry
// over.
class DocxChartTest : public KwpDocTestBase {
 protected:
  // Runs before each test body, so the reader is installed and the status set before the first
  // openFile call.
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    context()->m_status.nStatus = 1;
  }
  // Goes through a real file because openFile takes a path. It returns void because ASSERT_EQ
  // needs a void function to return from.
  void openBytes(const std::string& bytes) {
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_chart.docx", bytes);
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    // The file goes before the caller checks anything, so later chartPartBytes() calls have to be
    // answered from what the document kept, not from disk.
    std::remove(path.c_str());
  }
  // Walks the floating frame list only: it does not descend into groups or look at m_extraFrames,
  // where header charts are found. The pointers are the document's own frames, so collect them
  // again after a clear or another open.
  std::vector<KwpChartFrame*> charts() {
    std::vector<KwpChartFrame*> out;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f))
      if (f->m_nType == kKwpFrameChart) out.push_back(static_cast<KwpChartFrame*>(f));
    return out;
  }
};

TEST_F(DocxChartTest, ChartGraphicMakesAChartFrameWithItsPart) {
  // Each part is given as relationship id, type, target and content. The target is relative to the
  // main document's folder, which is why the frame's part name below gains the "word/" prefix.
  openBytes(DocxPackageBytes(DocxDocumentXml(inlineChart("rId7")), {{"rId7", "chart", "charts/chart1.xml", kChartXml}}));
  const std::vector<KwpChartFrame*> found = charts();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0]->m_chartPart == "word/charts/chart1.xml");
  // The frame keeps the relationship id as a number: "rId7" gives 7.
  EXPECT_EQ(found[0]->m_nChartId, 7);
  EXPECT_EQ(found[0]->chartPartBytes(), kChartXml);
  // 2743200 x 1828800 EMU: 4320 x 2880 twips.
  EXPECT_EQ(found[0]->m_rect.right - found[0]->m_rect.left, 4320);
  // One twip is 635 EMU, so 1828800 / 635 = 2880.
  EXPECT_EQ(found[0]->m_rect.bottom - found[0]->m_rect.top, 2880);
}

TEST_F(DocxChartTest, AChartInAGroupIsAMemberChartFrame) {
  // A group of a shape and a chart: the chart's box is its place in the
  // group's child space, which here maps 1:1 onto the group's 2880 x 1440.
  const std::string group =
      std::string("<w:p><w:r><w:drawing ") + kNs +
      " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
      " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
      "<wp:inline><wp:extent cx=\"1828800\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"Group 1\"/>"
      "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
      "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/>"
      "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1828800\" cy=\"914400\"/></a:xfrm></wpg:grpSpPr>"
      "<wps:wsp><wps:cNvPr id=\"2\" name=\"s\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"457200\" "
      "cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"/></wps:spPr><wps:bodyPr/></wps:wsp>"
      "<wpg:graphicFrame><wpg:cNvPr id=\"3\" name=\"Chart 3\"/><wpg:cNvFrPr/><wpg:xfrm><a:off x=\"914400\" "
      "y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></wpg:xfrm><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"rId7\"/></a:graphicData>"
      "</a:graphic></wpg:graphicFrame></wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  openBytes(DocxPackageBytes(DocxDocumentXml(group), {{"rId7", "chart", "charts/chart1.xml", kChartXml}}));
  KwpFrame* g = nullptr;
  // The body holds a single group, so keeping the last match is enough.
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f))
    if (f->m_nType == kKwpFrameGroup) g = f;
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->memberList(), nullptr);
  std::vector<KwpFrame*> members;
  for (KwpFrame* m = g->memberList()->first(); m != nullptr; m = g->memberList()->next(m)) members.push_back(m);
  // Members are expected in document order, the shape at index 0 and the chart at index 1. The
  // count is asserted first because the next lines index the vector.
  ASSERT_EQ(members.size(), 2u);
  ASSERT_EQ(members[1]->m_nType, kKwpFrameChart);
  auto* chart = static_cast<KwpChartFrame*>(members[1]);
  EXPECT_TRUE(chart->m_chartPart == "word/charts/chart1.xml");
  EXPECT_EQ(chart->chartPartBytes(), kChartXml);
  EXPECT_EQ(chart->m_rect.right - chart->m_rect.left, 1440);
  EXPECT_EQ(chart->m_rect.bottom - chart->m_rect.top, 1440);
  // The chart starts at x = 914400 in the child space, which is 1440 twips. Subtracting the
  // group's left edge keeps the check independent of where the group lands on the page.
  EXPECT_EQ(chart->m_rect.left - g->m_rect.left, 1440);
}

TEST_F(DocxChartTest, MissingChartPartsLeaveNoChartFrame) {
  // An unknown id, and an id whose target is not in the package.
  openBytes(DocxPackageBytes(DocxDocumentXml(inlineChart("rId9") + inlineChart("rId8")),
                             {{"rId8", "chart", "charts/gone.xml", "", true}}));
  // openBytes has already required the open to succeed, so an empty list here means each bad
  // reference cost only its chart.
  EXPECT_TRUE(charts().empty());
}

TEST_F(DocxChartTest, HeaderAndFooterChartsComeFromTheirOwnParts) {
  // The header's chart id names a target in the header's relationships; the
  // main part's rId7 names another chart, which the header must not take.
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
      "relationships\"><Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
      "2006/relationships/chart\" Target=\"charts/chart2.xml\"/></Relationships>";
  // Wraps a body in its own root element, hdr or ftr, with the word namespaces declared there,
  // since each part is parsed as a separate XML document.
  auto story = [](const char* tag, const std::string& body) {
    return std::string("<?xml version=\"1.0\"?><w:") + tag + " " + kDocxWordNs + ">" + body + "</w:" + tag + ">";
  };
  // A trailing comment is legal after the root element, so this is the same chart with different
  // bytes, and a mix-up between the two parts shows in the comparison.
  const std::string chart2 = kChartXml + "<!-- 2 -->";
  // The charts field counts the whole document: the body's chart is always one of them, and the
  // header adds a second only when its id resolves.
  struct Case {
    const char* what;
    std::string headerBody;
    bool withRels;
    size_t charts;
  };
  const Case cases[] = {
      {"chart in the header", inlineChart("rId7"), true, 2},
      {"header id without a relationship", inlineChart("rId9"), true, 1},
      {"header without relationships", inlineChart("rId7"), false, 1},
  };
  for (const Case& c : cases) {
    doc()->clear(true);
    // The second chart is listed under rIdC2, an id no c:chart uses. Only the header's own
    // relationships tie rId7 to it.
    std::vector<DocxTestPart> parts = {{"rId7", "chart", "charts/chart1.xml", kChartXml},
                                       {"rIdHdr", "header", "header1.xml", story("hdr", c.headerBody)},
                                       {"rIdFtr", "footer", "footer1.xml", story("ftr", "<w:p/>")},
                                       {"rIdC2", "x-chart", "charts/chart2.xml", chart2}};
    // Without this part the header's rId7 has nothing to resolve against. Falling back to the main
    // part's rId7 would give two charts where the third case expects one.
    if (c.withRels) parts.push_back({"rIdHR", "x-rels", "_rels/header1.xml.rels", rels});
    openBytes(DocxPackageBytes(DocxDocumentXml(inlineChart("rId7") +
                                               "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/>"
                                               "<w:footerReference w:type=\"default\" r:id=\"rIdFtr\"/></w:sectPr>"),
                               parts));
    std::vector<KwpChartFrame*> found = charts();
    // Body charts come from the floating list and header charts from the extra list, so both are
    // needed for the total.
    for (KwpFrame* f = doc()->m_extraFrames.first(); f != nullptr; f = doc()->m_extraFrames.next(f))
      if (f->m_nType == kKwpFrameChart) found.push_back(static_cast<KwpChartFrame*>(f));
    ASSERT_EQ(found.size(), c.charts) << c.what;
    int32_t fromHeader = 0;
    for (KwpChartFrame* f : found) {
      if (f->m_chartPart == "word/charts/chart2.xml") {
        ++fromHeader;
        EXPECT_EQ(f->chartPartBytes(), chart2) << c.what;
      } else {
        EXPECT_TRUE(f->m_chartPart == "word/charts/chart1.xml") << c.what;
      }
    }
    // In the first case two charts are found and one is chart2.xml. In the other two only the
    // body's chart1.xml remains, so the count is 0.
    EXPECT_EQ(fromHeader, c.charts == 2 ? 1 : 0) << c.what;
  }
}

TEST_F(DocxChartTest, AHeaderHoldingOnlyAChartPlacesItsLine) {
  // The chart's line with the paragraph's spacing is taller than the chart:
  // the header grows until the line is placed, so the chart is drawn.
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
      "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
      "2006/relationships/chart\" Target=\"charts/chart1.xml\"/></Relationships>";
  struct Case {
    const char* what;
    const char* spacing;
    const char* text;
  };
  // With the auto rule w:line is in 240ths of a line: 276 / 240 = 1.15 and 480 / 240 = 2. w:after
  // is in twentieths of a point, so 200 is 10 points and 600 is 30.
  const Case cases[] = {
      {"no spacing", "", ""},
      {"spacing after and 1.15 lines", "<w:spacing w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\"/>", ""},
      {"double lines", "<w:spacing w:after=\"600\" w:line=\"480\" w:lineRule=\"auto\"/>", ""},
      {"text before the chart", "<w:spacing w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\"/>",
       "<w:r><w:t>Head</w:t></w:r>"},
  };
  for (const Case& c : cases) {
    doc()->clear(true);
    std::string paragraph = inlineChart("rId1");
    // Offset 5 is just past "<w:p>". The properties must be the paragraph's first child, and the
    // optional text run then comes before the chart's run on the same line.
    paragraph.insert(5, std::string("<w:pPr>") + c.spacing + "</w:pPr>" + c.text);
    const std::string header = std::string("<?xml version=\"1.0\"?><w:hdr ") + kDocxWordNs + ">" + paragraph + "</w:hdr>";
    // The body has text but no chart, so any chart frame counted below came from the header.
    openBytes(DocxPackageBytes(
        DocxDocumentXml("<w:p><w:r><w:t>Body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" "
                        "r:id=\"rIdHdr\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>"),
        {{"rIdHdr", "header", "header1.xml", header},
         {"rIdHR", "x-rels", "_rels/header1.xml.rels", rels},
         {"rIdC1", "x-chart", "charts/chart1.xml", kChartXml}}));
    KwpSection* section = doc()->getFirstBodyLine()->getSection();
    ASSERT_NE(section, nullptr) << c.what;
    KwpFrame* headerFrame = section->frameAt(KwpSection::kHeader);
    ASSERT_NE(headerFrame, nullptr) << c.what;
    KwpLine* line = headerFrame->linkedText()->first();
    ASSERT_NE(line, nullptr) << c.what;
    // A line that did not fit would keep the unplaced marker as its top.
    EXPECT_NE(line->m_nTop, kKwpLineUnplaced) << c.what;
    // 1828800 EMU: the chart is 2880 twips tall.
    EXPECT_GE(headerFrame->m_rect.bottom - headerFrame->m_rect.top, 2880) << c.what;
    // Exactly one is expected: zero would mean the chart was lost, and more would mean repeated
    // layout of the growing header left duplicates.
    int32_t inHeader = 0;
    for (KwpFrame* f = doc()->m_extraFrames.first(); f != nullptr; f = doc()->m_extraFrames.next(f))
      if (f->m_nType == kKwpFrameChart) ++inHeader;
    EXPECT_EQ(inHeader, 1) << c.what;
  }
}

TEST_F(DocxChartTest, CorpusDocumentsCarryTheirCharts) {
  for (const char* file : {"CU001-Chart-Cached-Data-01.docx", "shp-inline-shape-access.docx"}) {
    doc()->clear(true);
    // Opened directly rather than through openBytes, which writes a temporary copy and deletes it.
    ASSERT_EQ(doc()->openFile(nullptr, (KrCorpusDir() + "/docx/" + file).c_str(), 7, 0x7FFFFFFF), 1) << file;
    const std::vector<KwpChartFrame*> found = charts();
    ASSERT_EQ(found.size(), 1u) << file;
    // Only the first five characters are compared, enough to show that the part arrived as XML
    // text; empty bytes would fail.
    EXPECT_EQ(found[0]->chartPartBytes().compare(0, 5, "<?xml"), 0) << file;
  }
  // The chart carries the document's theme: CU001's fifth accent is 4472C4.
  doc()->clear(true);
  // The loop ended with the other file loaded, so this one is opened again.
  ASSERT_EQ(doc()->openFile(nullptr, (KrCorpusDir() + "/docx/CU001-Chart-Cached-Data-01.docx").c_str(), 7, 0x7FFFFFFF), 1);
  const std::vector<KwpChartFrame*> found = charts();
  ASSERT_EQ(found.size(), 1u);
  DmlChartTheme theme;
  // The reader is given nothing but the chart's bytes, so the theme has to be found inside them.
  ASSERT_TRUE(DmlReadChartTheme(found[0]->chartPartBytes().data(), found[0]->chartPartBytes().size(), &theme));
  // A theme lists two dark and two light colours before the accents, so the fifth accent is index
  // 4 + 4 = 8. The flag is checked apart from the value to show that the colour was really read.
  EXPECT_TRUE(theme.set[8]);
  EXPECT_EQ(theme.colours[8], 0x4472C4u);
  EXPECT_FALSE(theme.minor.empty());
}

}  // namespace
