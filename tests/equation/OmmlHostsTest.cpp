// Equations in presentations and workbooks: a14:m inside a slide's text
// body (the Choice of mc:AlternateContent) becomes an equation run of its
// paragraph, one in a sheet drawing's text box the shape's equation; both
// read from the fixtures tests/equation/data/make_fixtures.py writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KrCorpusFiles.h"
#include "equation/OmmlEquation.h"
#include "equation/OmmlMarkup.h"
#include "ppt/pptx/PptxLoader.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "tests/font/FontTestFixture.h"

namespace {

const std::string kData = KR_EQUATION_DATA;

// The quadratic formula of both fixtures: x = (-b ± √(b² - 4ac)) / 2a.
void expectQuadratic(const OmmlEquation& eq) {
  const std::string outline = MathOutline(eq.tree());
  EXPECT_EQ(outline.compare(0, 2, "1 "), 0) << outline;
  EXPECT_NE(outline.find("19 \"x\" 0\n"), std::string::npos) << outline;
  EXPECT_NE(outline.find(" 3 0\n"), std::string::npos) << outline;  // the fraction
  EXPECT_NE(outline.find("4 0\n"), std::string::npos) << outline;    // the radical
  EXPECT_NE(outline.find("18 0\n"), std::string::npos) << outline;   // b squared
  EXPECT_NE(outline.find("19 \"ac\" 0\n"), std::string::npos) << outline;
  EXPECT_FALSE(eq.failed());
}

class OmmlHostsTest : public FontEngineFixture {};

TEST_F(OmmlHostsTest, SlideTextHoldsEquationRuns) {
  PptxLoader loader;
  ASSERT_EQ(loader.open((kData + "/equation.pptx").c_str()), 1);
  std::string layout, master;
  std::unique_ptr<SlidePageRecord> slide = loader.loadSlide(1, &layout, &master);
  ASSERT_NE(slide, nullptr);
  // The Choice is taken, not the picture fallback: two text shapes.
  ASSERT_EQ(slide->shapes.size(), 2u);
  const QbShape& first = *slide->shapes[0];
  ASSERT_EQ(first.paragraphs.size(), 1u);
  ASSERT_EQ(first.paragraphs[0].runs.size(), 1u);
  const SlideTextRun& eqRun = first.paragraphs[0].runs[0];
  ASSERT_NE(eqRun.equation, nullptr);
  EXPECT_EQ(eqRun.equation->hostKind(), 20);
  expectQuadratic(*eqRun.equation);
  EXPECT_EQ(eqRun.equation->justification(), 1);
  EXPECT_GT(eqRun.equation->width(), 0);
  // A paragraph mixing text and an equation keeps them in order.
  const SlideParagraph& mixed = slide->shapes[1]->paragraphs.at(0);
  ASSERT_EQ(mixed.runs.size(), 3u);
  EXPECT_EQ(mixed.runs[0].text, u"Sum: ");
  ASSERT_NE(mixed.runs[1].equation, nullptr);
  EXPECT_TRUE(mixed.runs[1].text.empty());
  EXPECT_EQ(mixed.runs[2].text, u" done");
  const std::string sum = MathOutline(mixed.runs[1].equation->tree());
  EXPECT_NE(sum.find("  12 "), std::string::npos) << sum;  // the n-ary sum
  EXPECT_FALSE(mixed.runs[1].equation->hasParagraph());
}

TEST_F(OmmlHostsTest, SheetDrawingTextBoxHoldsItsEquation) {
  const std::string bytes = KrReadFile(kData + "/equation.xlsx");
  ASSERT_FALSE(bytes.empty());
  xlsxBook book(nullptr);
  ASSERT_TRUE(book.package().openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            static_cast<uint32_t>(bytes.size())));
  ASSERT_EQ(book.ReadWorkbook(), 1);
  ASSERT_EQ(book.ReadXlsxPage(0), 1);
  xlsSheet* sheet = book.getSheet(0);
  ASSERT_NE(sheet, nullptr);
  const xlsSheetObjList* objects = sheet->peekObjects();
  ASSERT_NE(objects, nullptr);
  ASSERT_EQ(objects->count(), 1);
  const xlsSheetObj* o = objects->at(0);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->equation, nullptr);
  EXPECT_EQ(o->equation->hostKind(), 19);
  expectQuadratic(*o->equation);
  EXPECT_EQ(o->equation->alignmentForShape(), 2);
  EXPECT_GT(o->equation->height(), 0);
}

// A presentation's equation runs start from its default run style: a:rPr
// applies it first, then its own; other hosts, and runs without a:rPr, do
// not take it.
TEST_F(OmmlHostsTest, PresentationRunsStartFromTheDefaultRunStyle) {
  const std::string ns =
      " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  OmmlRunStyle style;
  style.bold = 1;
  style.size = 2400;
  struct Case {
    const char* name;
    int32_t host;
    const char* rPr;
    int bold, size;  // size 0: the equation's own default
  } cases[] = {
      {"the default, then the run's own size", 20, "<a:rPr lang=\"en-US\" sz=\"1200\" b=\"0\"/>", 1, 12},
      {"the default alone", 20, "<a:rPr lang=\"en-US\"/>", 1, 24},
      {"no a:rPr", 20, "", 0, 0},
      {"a sheet's equation", 19, "<a:rPr lang=\"en-US\"/>", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OmmlEquation> eq = OmmlEquationFromMarkup(
        "<m:oMath" + ns + "><m:r>" + c.rPr + "<m:t>x</m:t></m:r></m:oMath>", c.host, &style);
    ASSERT_NE(eq, nullptr);
    MathNode* run = eq->root()->child(0);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->m_bold, c.bold);
    if (c.size != 0) EXPECT_EQ(run->m_size, c.size);
    if (c.size == 0) EXPECT_NE(run->m_size, 24);
  }
}

// Markup the hosts hand over: malformed or equation-less markup gives no
// equation; escaped text arrives as text.
TEST_F(OmmlHostsTest, MarkupWithoutAnEquationGivesNone) {
  const char* ns = " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";
  EXPECT_EQ(OmmlEquationFromMarkup("", 20), nullptr);
  EXPECT_EQ(OmmlEquationFromMarkup("<a:p/>", 20), nullptr);
  EXPECT_EQ(OmmlEquationFromMarkup(std::string("<m:oMath") + ns + "><m:r><m:t>x", 20), nullptr);
  std::string text;
  OmmlAppendEscaped(&text, "a<b&\"c\"");
  EXPECT_EQ(text, "a&lt;b&amp;&quot;c&quot;");
  std::unique_ptr<OmmlEquation> eq =
      OmmlEquationFromMarkup(std::string("<m:oMath") + ns + "><m:r><m:t>" + text + "</m:t></m:r></m:oMath>", 20);
  ASSERT_NE(eq, nullptr);
  EXPECT_NE(MathOutline(eq->tree()).find("a<b&"), std::string::npos) << MathOutline(eq->tree());
}

}  // namespace
