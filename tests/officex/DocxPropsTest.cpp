// Run, paragraph and section properties of small DOCX packages: the style
// cascade, theme fonts and colours, indents, tabs, spacing, borders,
// shading and page setup, read through the open switch.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "common/context/KrHeap.h"
#include "common/streams/KrMemStream.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/styles/KwpStyle.h"
#include "storage/KrContainerTimeCheck.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/view/KwpParagraphShading.h"
#include "officex/docx/DmlColor.h"
#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DmlTheme.h"
#include "officex/docx/DocxLoader.h"
#include "officex/docx/DocxRunProps.h"
#include "officex/docx/DocxStyles.h"
#include "officex/docx/DocxXml.h"
#include "platform/KrSystemFontList.h"
#include "tests/common/KrTestHeap.h"
#include "tests/officex/DocxTestPackage.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/XmlReader.h"

namespace {

const char* kTheme =
    "<?xml version=\"1.0\"?><a:theme "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<a:themeElements><a:clrScheme name=\"t\">"
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1><a:accent2><a:scrgbClr r=\"0\" g=\"100000\" "
    "b=\"0\"/></a:accent2>"
    "<a:accent3><a:hslClr hue=\"14400000\" sat=\"100000\" lum=\"50000\"/></a:accent3>"
    "<a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr "
    "val=\"4BACC6\"/></a:accent5>"
    "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr "
    "val=\"0000FF\"/></a:hlink>"
    "<a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme>"
    "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/>"
    "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea "
    "typeface=\"\"/>"
    "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>";

std::string stylesXml(const std::string& inner) {
  return std::string("<?xml version=\"1.0\"?><w:styles ") + kDocxWordNs + ">" + inner +
         "</w:styles>";
}

}  // namespace

class DocxPropsTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
  }

  // Opens a package of the body, styles and theme, loaded to the end.
  void open(const std::string& body, const std::string& styles = "", bool theme = false,
            const std::string& settings = "") {
    std::vector<DocxTestPart> parts;
    if (!styles.empty()) parts.push_back({"rId1", "styles", "styles.xml", stylesXml(styles)});
    if (theme) parts.push_back({"rId2", "theme", "theme/theme1.xml", kTheme});
    if (!settings.empty()) {
      parts.push_back({"rId3", "settings", "settings.xml",
                       std::string("<?xml version=\"1.0\"?><w:settings ") + kDocxWordNs + ">" +
                           settings + "</w:settings>"});
    }
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_props.docx",
                                           DocxPackageBytes(DocxDocumentXml(body), parts));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    ASSERT_TRUE(doc()->isLoaded());
  }

  KwpLine* line(int32_t n) {
    KwpLine* l = doc()->getFirstBodyLine();
    for (int32_t i = 0; i < n && l != nullptr; ++i) l = l->nextInFlow();
    return l;
  }
  const KwpCharProps& cell(int32_t lineNo, int32_t i) {
    return doc()->m_charProps.recordAt(line(lineNo)->getAt(i)->propIndex);
  }
  const KwpParaProps& para(int32_t lineNo) {
    return doc()->m_paraProps.getAt(line(lineNo)->m_nParaIndex);
  }
  std::string fontName(uint16_t index) {
    const KwpFontRecord* r = doc()->m_fonts.getAt(index);
    std::string s;
    for (int32_t i = 0; r != nullptr && r->faceName[i] != 0; ++i)
      s += static_cast<char>(r->faceName[i]);
    return s;
  }
};

TEST_F(DocxPropsTest, StyleChainAppliesRootFirstAndDirectPropertiesLast) {
  open(
      "<w:p><w:pPr><w:pStyle w:val=\"Child\"/></w:pPr><w:r><w:t>a</w:t></w:r>"
      "<w:r><w:rPr><w:b w:val=\"false\"/><w:i/></w:rPr><w:t>b</w:t></w:r></w:p>",
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz "
      "w:val=\"20\"/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:rPr><w:b/><w:sz "
      "w:val=\"28\"/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Child\"><w:basedOn w:val=\"Base\"/>"
      "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:sz w:val=\"36\"/></w:rPr></w:style>");
  EXPECT_EQ(cell(0, 0).size, 360);
  EXPECT_NE(cell(0, 0).style & kKwpStyleBold, 0);
  EXPECT_EQ(cell(0, 1).style & kKwpStyleBold, 0);
  EXPECT_NE(cell(0, 1).style & kKwpStyleItalic, 0);
  EXPECT_EQ(para(0).align & 0x0F, 2);
}

// A right-to-left paragraph mirrors its alignment once, whether the
// direction comes from its style or its own properties: with no "w:jc" it
// stands right-aligned (its start). Hebrew and Arabic documents whose Normal
// style is right to left drew every paragraph on the left.
TEST_F(DocxPropsTest, RightToLeftParagraphsMirrorTheirAlignmentOnce) {
  struct Case {
    const char* name;
    const char* pPr;
    int32_t align;
  } cases[] = {
      {"from the style", "", 1},
      {"style and own", "<w:bidi/>", 1},
      {"start", "<w:jc w:val=\"left\"/>", 1},
      {"end", "<w:jc w:val=\"right\"/>", 0},
      {"centred", "<w:jc w:val=\"center\"/>", 2},
      {"turned off", "<w:bidi w:val=\"0\"/>", 0},
  };
  for (const Case& c : cases) {
    open(std::string("<w:p><w:pPr><w:pStyle w:val=\"Rtl\"/>") + c.pPr +
             "</w:pPr><w:r><w:t>a</w:t></w:r></w:p>",
         "<w:style w:type=\"paragraph\" w:styleId=\"Rtl\"><w:pPr><w:bidi/></w:pPr></w:style>");
    EXPECT_EQ(para(0).align & 0x0F, c.align) << c.name;
    EXPECT_EQ((para(0).paraFlags & 0x01) != 0, std::strcmp(c.name, "turned off") != 0) << c.name;
  }
}

TEST_F(DocxPropsTest, HiddenRunsAreNotShown) {
  open(
      "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:vanish/></w:rPr><w:t>hidden</w:t></w:r>"
      "<w:r><w:rPr><w:vanish w:val=\"false\"/></w:rPr><w:t>b</w:t></w:r></w:p>");
  std::string text;
  for (int32_t i = 0; i < line(0)->getCount(); ++i)
    text += static_cast<char>(line(0)->getAt(i)->code);
  EXPECT_EQ(text, "ab\n");
}

// A symbol is drawn in its own face with the run's other looks: the face
// becomes the character's Latin face, and a code of the private area (as
// symbol faces are written) stands for its low bits, which the face draws
// as its symbol ("F0CE" of Symbol is its "\u2208"); other codes stay whole.
TEST_F(DocxPropsTest, SymbolCharactersTakeTheirFace) {
  struct Case {
    const char* font;
    const char* code;
    uint16_t shown;
    const char* face;  // the face as the document's font list holds it
  } cases[] = {
      {"Symbol", "F0CE", 0xCE, "Symbol"},       {"Symbol", "F0B9", 0xB9, "Symbol"},
      {"symbol", "61", 0x61, "Symbol"},         {"Wingdings", "F0FC", 0xFC, "Wingdings"},
      {"Wingdings", "F030", 0x30, "Wingdings"}, {"Arial", "F041", 0x41, "Arial"},
      {"Arial", "2260", 0x2260, "Arial"},
  };
  std::string runs;
  for (const auto& c : cases) runs += std::string("<w:sym w:font=\"") + c.font + "\" w:char=\"" + c.code + "\"/>";
  open("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Calibri\"/><w:sz w:val=\"36\"/></w:rPr>" + runs +
       "<w:sym w:char=\"41\"/><w:t>a</w:t></w:r></w:p>");
  const int32_t n = static_cast<int32_t>(sizeof cases / sizeof cases[0]);
  ASSERT_EQ(line(0)->getCount(), n + 3);
  for (int32_t i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].code);
    EXPECT_EQ(line(0)->getAt(i)->code, cases[i].shown);
    EXPECT_EQ(fontName(cell(0, i).latinFont), cases[i].face);
    EXPECT_EQ(cell(0, i).size, 360);
  }
  // Without a face the run's own; the run's text keeps its face.
  EXPECT_EQ(line(0)->getAt(n)->code, 'A');
  EXPECT_EQ(fontName(cell(0, n).latinFont), "Calibri");
  EXPECT_EQ(fontName(cell(0, n + 1).latinFont), "Calibri");
}

// Text written with private-area codes: a symbol face draws the code's low
// bits; in any other face (a barcode face's digits, say) the code stays,
// for the face or its stand-in to show, and is not lost.
TEST_F(DocxPropsTest, PrivateAreaTextCodesFollowTheirFace) {
  struct Case {
    const char* font;
    uint16_t shown;
  } cases[] = {{"Wingdings", 0xFC}, {"Symbol", 0xFC}, {"C39T30Lfz", 0xF0FC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    open(std::string("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"") + c.font + "\" w:hAnsi=\"" + c.font +
         "\"/></w:rPr><w:t>a\xEF\x83\xBC" "b</w:t></w:r></w:p>");
    ASSERT_GE(line(0)->getCount(), 3);
    EXPECT_EQ(line(0)->getAt(0)->code, 'a');
    EXPECT_EQ(line(0)->getAt(1)->code, c.shown);
    EXPECT_EQ(line(0)->getAt(2)->code, 'b');
  }
}

// A carriage return inside a run breaks the line within its paragraph.
TEST_F(DocxPropsTest, CarriageReturnsBreakTheLine) {
  open("<w:p><w:r><w:t>a</w:t><w:cr/><w:t>b</w:t></w:r></w:p>");
  ASSERT_EQ(line(0)->getCount(), 2);
  EXPECT_EQ(line(0)->getAt(1)->code, 11);
  EXPECT_EQ(cell(0, 1).kind, kKwpCharText);
  ASSERT_NE(line(1), nullptr);
  ASSERT_EQ(line(1)->getCount(), 2);
  EXPECT_EQ(line(1)->getAt(0)->code, 'b');
  EXPECT_EQ(line(1)->getAt(1)->code, 10) << "one paragraph end, at the end";
  EXPECT_EQ(line(1)->getFlag(kKwpLineParaPos) & 1, 0) << "the line goes on the paragraph";
}

// Where the writer last broke its page the load may give its turn on: one
// time check per mark, the text around it untouched.
int g_docxTimeChecks = 0;
TEST_F(DocxPropsTest, RenderedPageBreaksAreTimeSlicePoints) {
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck([] { ++g_docxTimeChecks; });
  const char* const mark = "<w:lastRenderedPageBreak/>";
  int plain = 0;
  for (int marks : {0, 1, 3}) {
    SCOPED_TRACE(marks);
    std::string body = "<w:p><w:r><w:t>a</w:t>";
    for (int i = 0; i < marks; ++i) body += mark;
    body += "<w:t>b</w:t></w:r></w:p>";
    g_docxTimeChecks = 0;
    open(body);
    if (marks == 0) plain = g_docxTimeChecks;
    EXPECT_EQ(g_docxTimeChecks, plain + marks);
    ASSERT_EQ(line(0)->getCount(), 3);
    EXPECT_EQ(line(0)->getAt(0)->code, 'a');
    EXPECT_EQ(line(0)->getAt(1)->code, 'b');
  }
  KrSetContainerTimeCheck(saved);
}

TEST_F(DocxPropsTest, BasedOnCycleEndsTheChain) {
  open("<w:p><w:pPr><w:pStyle w:val=\"A\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>",
       "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:basedOn "
       "w:val=\"B\"/><w:rPr><w:i/></w:rPr></w:style>"
       "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:basedOn "
       "w:val=\"A\"/><w:rPr><w:b/></w:rPr></w:style>"
       "<w:style w:type=\"paragraph\" w:styleId=\"C\"><w:basedOn w:val=\"C\"/></w:style>");
  EXPECT_NE(cell(0, 0).style & kKwpStyleItalic, 0);
  EXPECT_NE(cell(0, 0).style & kKwpStyleBold, 0);
}

// The default paragraph style of a paragraph without a style: of several
// marked default the last one (the first was taken), and only "1", "on" and
// "true" mark it.
TEST_F(DocxPropsTest, TheLastStyleMarkedDefaultIsTheDefault) {
  struct Case {
    const char* name;
    const char* styles;
    bool bold, italic;
  } cases[] = {
      {"two defaults",
       "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"A\"><w:rPr><w:b/></w:rPr></w:style>"
       "<w:style w:type=\"paragraph\" w:default=\"true\" w:styleId=\"B\"><w:rPr><w:i/></w:rPr></w:style>",
       false, true},
      {"a later one not default",
       "<w:style w:type=\"paragraph\" w:default=\"on\" w:styleId=\"A\"><w:rPr><w:b/></w:rPr></w:style>"
       "<w:style w:type=\"paragraph\" w:default=\"false\" w:styleId=\"B\"><w:rPr><w:i/></w:rPr></w:style>",
       true, false},
      {"an unknown value",
       "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"A\"><w:rPr><w:b/></w:rPr></w:style>"
       "<w:style w:type=\"paragraph\" w:default=\"yes\" w:styleId=\"B\"><w:rPr><w:i/></w:rPr></w:style>",
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p><w:r><w:t>a</w:t></w:r></w:p>", c.styles);
    EXPECT_EQ((cell(0, 0).style & kKwpStyleBold) != 0, c.bold);
    EXPECT_EQ((cell(0, 0).style & kKwpStyleItalic) != 0, c.italic);
  }
}

TEST_F(DocxPropsTest, FontTableFamiliesNotDrawnHereTakeTheirStandardFace) {
  // The font table's families: an unknown name in each generic family, an
  // installed one, one with a stand-in, and a name the table does not hold.
  const std::string fonts =
      std::string("<?xml version=\"1.0\"?><w:fonts ") + kDocxWordNs + ">" +
      "<w:font w:name=\"Jwkjg\"><w:family w:val=\"swiss\"/><w:pitch w:val=\"variable\"/></w:font>"
      "<w:font w:name=\"Qzxv\"><w:pitch w:val=\"fixed\"/><w:family w:val=\"modern\"/></w:font>"
      "<w:font w:name=\"Wpoxn\"><w:family w:val=\"roman\"/></w:font>"
      "<w:font w:name=\"Ykqjd\"><w:family w:val=\"auto\"/></w:font>"
      "<w:font w:name=\"Vbnmq\"><w:family w:val=\"decorative\"/></w:font>"
      "<w:font w:name=\"DejaVu Sans\"><w:family w:val=\"roman\"/></w:font>"
      "<w:font w:name=\"Calibri\"><w:family w:val=\"roman\"/></w:font>"
      "<w:font w:name=\"Times New Roman Bold\"><w:family w:val=\"roman\"/></w:font>"
      "<w:font w:name=\"Arial Italic\"><w:family w:val=\"swiss\"/></w:font>"
      "<w:font w:name=\"Wpoxn Bold\"><w:family w:val=\"roman\"/></w:font>"
      "</w:fonts>";
  struct Case {
    const char* name;
    const char* face;
  } cases[] = {
      {"Jwkjg", "Arial"},          {"Qzxv", "Courier New"},        {"Wpoxn", "Times New Roman"},
      {"Ykqjd", "Ykqjd"},          {"Vbnmq", "Vbnmq"},             {"DejaVu Sans", "DejaVu Sans"},
      {"Calibri", "Calibri"},      {"Unlisted", "Unlisted"},
      // A drawn family named with its style keeps its name, and so its
      // style; one whose family is not drawn takes the standard face.
      {"Times New Roman Bold", "Times New Roman Bold"},
      {"Arial Italic", "Arial Italic"},
      {"Wpoxn Bold", "Times New Roman"},
  };
  std::string body;
  for (const Case& c : cases) {
    body += std::string("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"") + c.name + "\" w:hAnsi=\"" +
            c.name + "\"/></w:rPr><w:t>a</w:t></w:r></w:p>";
  }
  const std::string path =
      DocxWriteTemp(testing::TempDir() + "docx_font_table.docx",
                    DocxPackageBytes(DocxDocumentXml(body),
                                     {{"rId4", "fontTable", "fontTable.xml", fonts}}));
  KrSystemFontListSet(nullptr);
  FontEngineHandle* engine = FontEngine::Get();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  EXPECT_TRUE(doc()->isLoaded());
  for (int32_t i = 0; doc()->isLoaded() && i < static_cast<int32_t>(std::size(cases)); ++i) {
    EXPECT_EQ(fontName(cell(i, 0).latinFont), cases[i].face) << cases[i].name;
    EXPECT_EQ(fontName(cell(i, 0).eastAsianFont), cases[i].face) << cases[i].name;
  }
  FontEngine::Release(engine);
}

TEST_F(DocxPropsTest, ThemeFontsAndColoursResolve) {
  open(
      "<w:p><w:r><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"majorHAnsi\"/>"
      "<w:color w:val=\"000000\" w:themeColor=\"accent1\"/></w:rPr><w:t>a</w:t></w:r>"
      "<w:r><w:rPr><w:color w:val=\"000000\" w:themeColor=\"accent2\"/></w:rPr><w:t>b</w:t></w:r>"
      "<w:r><w:rPr><w:color w:val=\"000000\" w:themeColor=\"accent3\"/></w:rPr><w:t>c</w:t></w:r>"
      "<w:r><w:rPr><w:color w:val=\"FF0000\" w:themeColor=\"accent1\" "
      "w:themeShade=\"80\"/></w:rPr><w:t>d</w:t></w:r>"
      "<w:r><w:rPr><w:color w:val=\"123456\"/><w:highlight "
      "w:val=\"yellow\"/></w:rPr><w:t>e</w:t></w:r></w:p>",
      "", true);
  EXPECT_EQ(fontName(cell(0, 0).latinFont), "Calibri");
  EXPECT_EQ(fontName(cell(0, 0).eastAsianFont), "Cambria");
  EXPECT_EQ(cell(0, 0).textColour, 0x0000FFu);  // red as 0x00BBGGRR
  EXPECT_EQ(cell(0, 1).textColour, 0x00FF00u);  // scRGB green
  EXPECT_EQ(cell(0, 2).textColour, 0xFF0000u);  // HSL hue 240: blue
  EXPECT_EQ(cell(0, 3).textColour, 0x000080u);  // red shaded to half its lightness
  EXPECT_EQ(cell(0, 4).textColour, 0x563412u);
  EXPECT_EQ(cell(0, 4).backColour, 0x00FFFFu);
  EXPECT_EQ(cell(0, 4).hasBackColour, 1);
}

TEST_F(DocxPropsTest, OnOffValues) {
  open(
      "<w:p><w:r><w:rPr><w:b w:val=\"true\"/><w:i w:val=\"on\"/><w:strike w:val=\"1\"/>"
      "<w:caps w:val=\"0\"/><w:u w:val=\"double\"/></w:rPr><w:t>a</w:t></w:r>"
      "<w:r><w:rPr><w:b w:val=\"off\"/><w:u w:val=\"none\"/><w:vertAlign w:val=\"superscript\"/>"
      "</w:rPr><w:t>b</w:t></w:r></w:p>");
  const KwpCharProps& a = cell(0, 0);
  EXPECT_NE(a.style & kKwpStyleBold, 0);
  EXPECT_NE(a.style & kKwpStyleItalic, 0);
  EXPECT_NE(a.style & kKwpStyleStrike, 0);
  EXPECT_NE(a.style & kKwpStyleUnderline, 0);
  EXPECT_EQ(a.underlineStyle, 3);
  EXPECT_EQ(a.extFlags & kKwpExtAllCaps, 0);
  const KwpCharProps& b = cell(0, 1);
  EXPECT_EQ(b.style & kKwpStyleBold, 0);
  EXPECT_EQ(b.style & kKwpStyleUnderline, 0);
  EXPECT_EQ(b.underlineColour, 0xFFFFFFFFu);
  EXPECT_NE(b.style & kKwpStyleSuperscript, 0);
}

// Small capitals keep the run's size: the layout makes the lower-case
// letters capitals of 0.8 of it. The size was halved as well, and such text
// came out at 0.4 of its size, its capitals at half.
TEST_F(DocxPropsTest, SmallCapitalsKeepTheirSize) {
  open("<w:p><w:r><w:rPr><w:smallCaps/><w:sz w:val=\"24\"/></w:rPr><w:t>a</w:t></w:r>"
       "<w:r><w:rPr><w:sz w:val=\"24\"/><w:smallCaps/></w:rPr><w:t>b</w:t></w:r>"
       "<w:r><w:rPr><w:sz w:val=\"24\"/><w:smallCaps w:val=\"0\"/></w:rPr><w:t>c</w:t></w:r></w:p>");
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cell(0, i).size, 240);
    EXPECT_EQ(cell(0, i).altSize, 240);
    EXPECT_EQ((cell(0, i).extFlags & kKwpExtSmallCaps) != 0, i < 2);
  }
}

// A run's raised or lowered position (half-points, or a length with its
// unit) is kept in twips, from its character style or its own properties;
// before it was dropped and such text stood on the baseline.
TEST_F(DocxPropsTest, RaisedAndLoweredRunsKeepTheirPosition) {
  const struct {
    const char* rPr;
    int32_t twips;
  } kCases[] = {
      {"<w:position w:val=\"6\"/>", 60},
      {"<w:position w:val=\"-28\"/>", -280},
      {"<w:position w:val=\"3pt\"/>", 60},
      {"<w:position w:val=\"0\"/>", 0},
      {"", 0},
      {"<w:rStyle w:val=\"Up\"/>", 80},
      {"<w:rStyle w:val=\"Up\"/><w:position w:val=\"-4\"/>", -40},
      {"<w:position w:val=\"-99999999\"/>", -31680},
  };
  std::string body = "<w:p>";
  for (const auto& c : kCases) body += std::string("<w:r><w:rPr>") + c.rPr + "</w:rPr><w:t>x</w:t></w:r>";
  open(body + "</w:p>",
       "<w:style w:type=\"character\" w:styleId=\"Up\"><w:rPr><w:position w:val=\"8\"/></w:rPr></w:style>");
  for (size_t i = 0; i < std::size(kCases); ++i) {
    EXPECT_EQ(cell(0, static_cast<int32_t>(i)).signedAttr, kCases[i].twips) << kCases[i].rPr;
  }
}

// Headers are laid out by the rules the body is: a right stop set past a
// header paragraph's right indent holds the text it aligns on the line, as
// in the body, and the paragraph's border keeps to the indent. The headers
// the reader laid out while it read wrapped at the indent, each tab's text
// on a line of its own.
TEST_F(DocxPropsTest, HeaderParagraphsAreLaidOutAsBodyParagraphs) {
  const std::string paragraph =
      "<w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"1\" w:color=\"000000\"/></w:pBdr>"
      "<w:tabs><w:tab w:val=\"center\" w:pos=\"4680\"/><w:tab w:val=\"right\" w:pos=\"9360\"/></w:tabs>"
      "<w:ind w:right=\"1440\"/></w:pPr><w:r><w:t>Title</w:t></w:r><w:r><w:tab/><w:t>Centre</w:t></w:r>"
      "<w:r><w:tab/><w:t>Page</w:t></w:r></w:p>";
  const std::string header = std::string("<?xml version=\"1.0\"?><w:hdr ") + kDocxWordNs + ">" + paragraph + "</w:hdr>";
  const std::string body = paragraph +
                           "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
                           "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                           "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>";
  const std::string path =
      DocxWriteTemp(testing::TempDir() + "docx_props_hdr.docx",
                    DocxPackageBytes(DocxDocumentXml(body), {{"rIdH", "header", "header1.xml", header}}));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  KwpPage* page = doc()->getPageAt(1);
  ASSERT_NE(page, nullptr);
  KwpFrame* h = page->getHeaderFrame();
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->linkedText(), nullptr);
  KwpLine* headerLine = h->linkedText()->first();
  KwpLine* bodyLine = line(0);
  ASSERT_NE(headerLine, nullptr);
  ASSERT_NE(bodyLine, nullptr);
  EXPECT_EQ(h->linkedText()->nextInList(headerLine), nullptr) << "the header is one line";
  ASSERT_EQ(headerLine->getCount(), bodyLine->getCount());
  ASSERT_EQ(headerLine->m_cellX.count(), bodyLine->m_cellX.count());
  for (uint32_t i = 0; i < bodyLine->m_cellX.count(); ++i) {
    EXPECT_EQ(headerLine->m_cellX.at(i), bodyLine->m_cellX.at(i)) << i;
  }
  // "Page" ends at the stop, past the right indent; the border does not.
  const uint32_t end = bodyLine->m_cellX.count() - 1;
  EXPECT_GT(bodyLine->m_cellX.at(end), 7920);
  KrRect headerBorder, bodyBorder;
  ASSERT_EQ(KwpLayout::getLineBorderRect(doc(), h, headerLine, &headerBorder), 1);
  ASSERT_EQ(KwpLayout::getLineBorderRect(doc(), bodyLine->ownerFrame(), bodyLine, &bodyBorder), 1);
  EXPECT_EQ(headerBorder.right - h->m_rect.left, bodyBorder.right - bodyLine->ownerFrame()->m_rect.left);
  EXPECT_LT(bodyBorder.right, bodyLine->ownerFrame()->m_rect.right - 1000);
}

// A hanging first line may start left of the margin, and so may its tab
// stops: a stop at -720 was dropped, its tab going on to the next stop.
TEST_F(DocxPropsTest, TabStopsLeftOfTheMarginAreKept) {
  open(
      "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/><w:tab w:val=\"left\" "
      "w:pos=\"-720\"/><w:tab w:val=\"left\" w:pos=\"0\"/></w:tabs><w:ind w:hanging=\"1080\"/>"
      "</w:pPr><w:r><w:t>a</w:t></w:r></w:p>");
  const KwpParaProps& p = para(0);
  EXPECT_EQ(p.leftIndent, -1080);
  EXPECT_EQ(p.tabCount(), 2);
  EXPECT_EQ(p.tabPos[0], -720);
  EXPECT_EQ(p.tabPos[1], 720);
  uint8_t kind = 9;
  EXPECT_EQ(p.nextTabStop(-1080, 9000, &kind, 0), -720);
  EXPECT_EQ(kind, 0);
}

TEST_F(DocxPropsTest, IndentsTabsSpacingBordersAndShading) {
  open(
      "<w:p><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\" w:right=\"100\"/>"
      "<w:spacing w:before=\"120\" w:after=\"240\" w:line=\"360\" w:lineRule=\"auto\"/>"
      "<w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"5000\"/>"
      "<w:tab w:val=\"center\" w:pos=\"2000\"/></w:tabs>"
      "<w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"1\" w:color=\"FF0000\"/>"
      "<w:bottom w:val=\"nil\"/></w:pBdr>"
      "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\"/></w:pPr>"
      "<w:r><w:t>a</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:spacing w:line=\"300\" w:lineRule=\"exact\"/><w:ind w:firstLine=\"400\"/>"
      "</w:pPr><w:r><w:t>b</w:t></w:r></w:p>",
      "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calisto MT\"/></w:rPr>"
      "</w:rPrDefault></w:docDefaults>",
      false, "<w:defaultTabStop w:val=\"567\"/>");
  const KwpParaProps& p = para(0);
  EXPECT_EQ(p.firstIndent, -360);
  EXPECT_EQ(p.leftIndent, 360);
  EXPECT_EQ(p.rightIndent, 100);
  EXPECT_EQ(p.spaceBefore, 120);
  EXPECT_EQ(p.spaceAfter, 240);
  EXPECT_EQ(p.lineRule, 1);
  EXPECT_DOUBLE_EQ(p.lineValue, 173.0);  // the face's 115 % × 1.5, rounded up by a half
  EXPECT_EQ(p.tabPos[0], 2000);
  EXPECT_EQ(p.tabKind[0], 2);
  EXPECT_EQ(p.tabPos[1], 5000);
  EXPECT_EQ(p.tabKind[1], 1);
  EXPECT_EQ(p.tabLeader[1], '.');
  EXPECT_EQ(p.defaultTab, 567);
  EXPECT_EQ(p.borderSides, 1u);
  EXPECT_EQ(static_cast<uint32_t>(p.borderAttrB), 0x0000FFu);
  EXPECT_EQ(p.borderWidth, 20);
  EXPECT_EQ(p.shadeColour, 0x00FF00u);
  const KwpParaProps& q = para(1);
  EXPECT_EQ(q.lineRule, 2);
  EXPECT_DOUBLE_EQ(q.lineValue, 300.0);
  EXPECT_EQ(q.firstIndent, 400);
  EXPECT_EQ(q.leftIndent, 0);
}

// The default tab interval: the settings' w:defaultTabStop, else a quarter
// inch (it was half an inch), also without a settings part.
TEST_F(DocxPropsTest, TheDefaultTabStopIsAQuarterInchUnlessTheSettingsGiveIt) {
  struct Case {
    const char* name;
    const char* settings;  // empty: no settings part
    int32_t tab;
  } cases[] = {
      {"given", "<w:defaultTabStop w:val=\"567\"/>", 567},
      {"settings without it", "<w:evenAndOddHeaders/>", 360},
      {"no settings part", "", 360},
      {"a value out of range", "<w:defaultTabStop w:val=\"0\"/>", 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p><w:r><w:t>a</w:t></w:r></w:p>", "", false, c.settings);
    EXPECT_EQ(para(0).defaultTab, c.tab);
  }
}

// The settings' protection and compatibility mode reach the document (they
// were read and dropped, or not read at all): an editing lock, a
// recommendation or a password makes the document read-only, and only the
// modes of Word 2007, 2010 and 2013 are kept as the compatibility value.
TEST_F(DocxPropsTest, SettingsProtectionAndCompatibilityReachTheDocument) {
  struct Case {
    const char* name;
    const char* settings;
    int readOnly, recommended, password, compat;
  } cases[] = {
      {"none", "<w:evenAndOddHeaders/>", 0, 0, 0, 0},
      {"editing locked", "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>", 1, 0, 0, 0},
      {"forms only", "<w:documentProtection w:edit=\"forms\"/>", 0, 0, 0, 0},
      {"recommended", "<w:writeProtection w:recommended=\"1\"/>", 1, 1, 0, 0},
      {"with a password", "<w:writeProtection w:cryptProviderType=\"rsaAES\" w:salt=\"c2FsdA==\"/>", 1, 0, 1,
       0},
      {"mode 12", "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"12\"/></w:compat>", 0, 0,
       0, 12},
      {"mode 13", "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"13\"/></w:compat>", 0, 0,
       0, 0},
      {"mode 14", "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"14\"/></w:compat>", 0, 0,
       0, 14},
      {"mode 15", "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>", 0, 0,
       0, 15},
      {"an unknown mode", "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"11\"/></w:compat>",
       0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p><w:r><w:t>a</w:t></w:r></w:p>", "", false, c.settings);
    EXPECT_EQ(doc()->m_bReadOnly, c.readOnly);
    EXPECT_EQ(doc()->m_bReadOnlyRecommended, c.recommended);
    EXPECT_EQ(doc()->m_bPasswordProtected, c.password);
    EXPECT_EQ(doc()->m_nCompatLevel, c.compat);
  }
}

// The settings' colour mapping maps the accents and the hyperlink colours
// as well as the text and background colours (only those four were taken).
TEST_F(DocxPropsTest, TheColourMappingCoversAccentsAndHyperlinks) {
  struct Case {
    const char* name;
    const char* mapping;
    const char* themeColor;
    uint32_t colour;  // 0x00BBGGRR
  } cases[] = {
      {"accent1 as itself", "w:accent1=\"accent1\"", "accent1", 0x0000FFu},
      {"accent1 onto accent2", "w:accent1=\"accent2\"", "accent1", 0x00FF00u},
      {"accent2 onto accent1", "w:accent2=\"accent1\"", "accent2", 0x0000FFu},
      {"hyperlink onto followed", "w:hyperlink=\"followedHyperlink\"", "hyperlink", 0x800080u},
      {"text 1 onto light 1", "w:t1=\"light1\"", "text1", 0xFFFFFFu},
      {"an unknown value is light 1", "w:accent1=\"nothing\"", "accent1", 0xFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open(std::string("<w:p><w:r><w:rPr><w:color w:val=\"000000\" w:themeColor=\"") + c.themeColor +
             "\"/></w:rPr><w:t>a</w:t></w:r></w:p>",
         "", true, std::string("<w:clrSchemeMapping ") + c.mapping + "/>");
    EXPECT_EQ(cell(0, 0).textColour, c.colour);
  }
}

// The font table's names are UTF-8 and reach the document's table as their
// characters (a Korean face was listed as its bytes); "Serif" is left out.
TEST_F(DocxPropsTest, FontTableNamesAreDecodedAndSerifIsLeftOut) {
  const std::string fonts = std::string("<?xml version=\"1.0\"?><w:fonts ") + kDocxWordNs + ">" +
                            "<w:font w:name=\"\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95\"/>"
                            "<w:font w:name=\"Serif\"/><w:font w:name=\"Arial\"/></w:fonts>";
  const std::string path =
      DocxWriteTemp(testing::TempDir() + "docx_font_names.docx",
                    DocxPackageBytes(DocxDocumentXml("<w:p><w:r><w:t>a</w:t></w:r></w:p>"),
                                     {{"rId4", "fontTable", "fontTable.xml", fonts}}));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  const std::u16string korean = u"\uB9D1\uC740 \uACE0\uB515";
  bool hasKorean = false, hasSerif = false, hasArial = false, hasBytes = false;
  for (uint32_t i = 0; i < doc()->m_fonts.count(); ++i) {
    const KwpFontRecord* r = doc()->m_fonts.getAt(static_cast<int32_t>(i));
    std::u16string name;
    for (int32_t k = 0; r->faceName[k] != 0; ++k) name += static_cast<char16_t>(r->faceName[k]);
    hasKorean = hasKorean || name == korean;
    hasSerif = hasSerif || name == u"Serif";
    hasArial = hasArial || name == u"Arial";
    hasBytes = hasBytes || (!name.empty() && name[0] == 0xEB);
  }
  EXPECT_TRUE(hasKorean);
  EXPECT_TRUE(hasArial);
  EXPECT_FALSE(hasSerif);
  EXPECT_FALSE(hasBytes);
  std::remove(path.c_str());
}

// A paragraph border keeps the dashes and strokes of its style; only
// "double" was kept, and dotted or dashed borders were drawn solid.
TEST_F(DocxPropsTest, ParagraphBordersKeepTheirDashesAndStrokes) {
  const struct {
    const char* val;
    uint8_t strokes, dash;
  } kCases[] = {{"single", 1, 1},      {"dotted", 1, 2}, {"dashSmallGap", 1, 5},
                {"dotDotDash", 1, 11}, {"double", 2, 1}, {"thickThinSmallGap", 4, 1},
                {"wave", 1, 1}};
  std::string body;
  for (const auto& c : kCases) {
    body += std::string("<w:p><w:pPr><w:pBdr><w:bottom w:val=\"") + c.val +
            "\" w:sz=\"6\" w:space=\"1\" w:color=\"000000\"/></w:pBdr></w:pPr>"
            "<w:r><w:t>x</w:t></w:r></w:p><w:p/>";
  }
  open(body);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].val);
    const KwpParaProps& p = para(static_cast<int32_t>(2 * i));
    EXPECT_EQ(p.borderSides, 2u);
    EXPECT_EQ(p.borderLine1, kCases[i].strokes);
    EXPECT_EQ(p.borderLine2, kCases[i].dash);
  }
}

// Borders a paragraph turns off leave none of its style's line behind: the
// style's red double rule of 3 pt kept its colour, strokes and width on a
// paragraph whose sides were all "nil". The last drawn side in the order
// left, right, top, bottom gives the shared line.
TEST_F(DocxPropsTest, TurnedOffBordersClearTheStylesLineAndTheLastSideGivesIt) {
  const std::string style =
      "<w:style w:type=\"paragraph\" w:styleId=\"Boxed\"><w:name w:val=\"Boxed\"/><w:pPr><w:pBdr>"
      "<w:top w:val=\"double\" w:sz=\"24\" w:space=\"1\" w:color=\"FF0000\"/></w:pBdr></w:pPr>"
      "</w:style>";
  open(
      "<w:p><w:pPr><w:pStyle w:val=\"Boxed\"/><w:pBdr><w:top w:val=\"nil\"/>"
      "<w:bottom w:val=\"none\"/></w:pBdr></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pBdr><w:bottom w:val=\"dotted\" w:sz=\"16\" w:color=\"0000FF\"/>"
      "<w:left w:val=\"double\" w:sz=\"8\" w:color=\"00FF00\"/></w:pBdr></w:pPr>"
      "<w:r><w:t>b</w:t></w:r></w:p>",
      style);
  const KwpParaProps& off = para(0);
  EXPECT_EQ(off.borderSides, 0u);
  EXPECT_EQ(off.borderWidth, 0);
  EXPECT_EQ(off.borderAttrB, 0);
  EXPECT_EQ(off.borderLine1, 1);
  EXPECT_EQ(off.borderLine2, 0);
  const KwpParaProps& two = para(1);
  EXPECT_EQ(two.borderSides, 4u | 2u);
  EXPECT_EQ(two.borderWidth, 40);  // the bottom's 2 pt, taken after the left
  EXPECT_EQ(static_cast<uint32_t>(two.borderAttrB), 0xFF0000u);
  EXPECT_EQ(two.borderLine1, 1);
  EXPECT_EQ(two.borderLine2, 2);
}

// A paragraph's stop over its style's stop at the same place takes its
// alignment when it names one, and keeps the style's when it names none
// the stops know ("num"): it was made left aligned.
TEST_F(DocxPropsTest, AStopOfNoKnownAlignmentKeepsTheOneItReplaces) {
  const std::string style =
      "<w:style w:type=\"paragraph\" w:styleId=\"Stops\"><w:name w:val=\"Stops\"/><w:pPr><w:tabs>"
      "<w:tab w:val=\"right\" w:pos=\"5000\"/><w:tab w:val=\"center\" w:pos=\"3000\"/></w:tabs>"
      "</w:pPr></w:style>";
  open(
      "<w:p><w:pPr><w:pStyle w:val=\"Stops\"/><w:tabs><w:tab w:val=\"num\" w:pos=\"5000\"/>"
      "<w:tab w:val=\"decimal\" w:pos=\"3000\"/><w:tab w:val=\"num\" w:pos=\"7000\"/></w:tabs>"
      "</w:pPr><w:r><w:t>a</w:t></w:r></w:p>",
      style);
  const KwpParaProps& p = para(0);
  ASSERT_EQ(p.tabCount(), 3);
  const int32_t pos[3] = {3000, 5000, 7000};
  const uint8_t kind[3] = {3, 1, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.tabPos[i], pos[i]);
    EXPECT_EQ(p.tabKind[i], kind[i]);
  }
}

// A cell's paragraph takes no shading of its own (the cell's fill shows
// behind its text); the same shading on a body paragraph stays.
TEST_F(DocxPropsTest, CellParagraphsTakeNoShadingOfTheirOwn) {
  const std::string shaded =
      "<w:p><w:pPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/></w:pPr>"
      "<w:r><w:t>x</w:t></w:r></w:p>";
  open("<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>" + shaded +
       "</w:tc></w:tr></w:tbl>" + shaded);
  const KwpLine* anchor = doc()->getFirstBodyLine();
  ASSERT_NE(anchor, nullptr);
  ASSERT_GT(anchor->getCount(), 0);
  KwpFrame* tableFrame = doc()->findFrameById(anchor->getAt(0)->code);
  ASSERT_NE(tableFrame, nullptr);
  ASSERT_NE(tableFrame->table(), nullptr);
  KwpCell* cell = tableFrame->table()->m_pFirstRow->m_pFirstCell;
  ASSERT_NE(cell, nullptr);
  const KwpLine* cellLine = cell->m_pFrame->linkedText()->first();
  ASSERT_NE(cellLine, nullptr);
  const KwpParaProps& inCell = doc()->m_paraProps.getAt(cellLine->m_nParaIndex);
  EXPECT_EQ(inCell.shadeColour, 0xFFFFFFFFu);
  EXPECT_EQ(inCell.shadePattern, 255);
  const KwpLine* after = anchor->nextInFlow();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(doc()->m_paraProps.getAt(after->m_nParaIndex).shadeColour, 0x00FFFFu);
}

// A line rule of no known kind spaces the lines at 130 percent whatever the
// line value: it was read as an automatic rule of that value.
TEST_F(DocxPropsTest, ALineRuleOfNoKnownKindSpacesAtOneHundredThirtyPercent) {
  const struct {
    const char* rule;
    int32_t kind;
    double value;
  } kCases[] = {{"w:lineRule=\"bogus\"", 1, 130.0},
                {"w:lineRule=\"auto\"", 1, 230.0},
                {"", 1, 230.0},
                {"w:lineRule=\"exact\"", 2, 480.0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    open(std::string("<w:p><w:pPr><w:spacing w:line=\"480\" ") + c.rule +
             "/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>",
         "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calisto MT\"/></w:rPr>"
         "</w:rPrDefault></w:docDefaults>");
    EXPECT_EQ(para(0).lineRule, c.kind);
    EXPECT_NEAR(para(0).lineValue, c.value, 1e-9);
  }
}

// A percentage of the automatic colour is that grey on runs and paragraphs;
// a paragraph's percentage or stripes in a colour of their own are the
// pattern in that colour over the fill, where the paragraph was filled with
// the pattern's colour (a 15 % screen in black: a black block).
// A border takes the colour its element writes out: the theme colour it
// names beside it comes with a shade or tint that the written colour already
// holds (a grey rule named as the background's colour shaded to a half was
// drawn white).
TEST_F(DocxPropsTest, BordersTakeTheirWrittenColourNotTheThemeColourTheyName) {
  open(
      "<w:p><w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"1\" w:color=\"C08040\" "
      "w:themeColor=\"background1\" w:themeShade=\"80\"/></w:pBdr></w:pPr>"
      "<w:r><w:t>a</w:t></w:r></w:p>"
      "<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"18\" w:space=\"0\" "
      "w:color=\"C08040\" w:themeColor=\"background1\" w:themeShade=\"80\"/></w:tblBorders></w:tblPr>"
      "<w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p>"
      "</w:tc></w:tr></w:tbl><w:p/>",
      "", true);
  const KwpParaProps& p = para(0);
  EXPECT_EQ(p.borderSides, 1u);
  EXPECT_EQ(static_cast<uint32_t>(p.borderAttrB), 0x4080C0u);
  const KwpTable* table = nullptr;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr && table == nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount() && table == nullptr; ++i) {
      const KwpChar* c = l->getAt(i);
      if (KwpChar::recordIn(&doc()->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
      KwpFrame* f = doc()->findFrameById(c->code);
      if (f != nullptr) table = f->table();
    }
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getRowAt(0)->getCellAt(0)->m_borders.top().colour, 0x4080C0u);
}

TEST_F(DocxPropsTest, PercentShadingsAreGreysOrPatterns) {
  const struct {
    const char* shd;
    uint32_t colour;
    uint8_t pattern;
    uint32_t back;  // checked with a pattern
  } kCases[] = {
      {"w:val=\"pct15\" w:color=\"auto\" w:fill=\"auto\"", 0xD9D9D9, 255, 0},
      {"w:val=\"pct15\" w:color=\"auto\" w:fill=\"FFFFFF\"", 0xD9D9D9, 255, 0},
      {"w:val=\"pct15\" w:color=\"000000\" w:fill=\"FFFFFF\"", 0x000000, 2, 0xFFFFFF},
      {"w:val=\"pct25\" w:color=\"FF0000\" w:fill=\"FFFF00\"", 0x0000FF, 4, 0x00FFFF},
      {"w:val=\"pct85\" w:color=\"000080\" w:fill=\"auto\"", 0x800000, 29, 0xFFFFFF},
      {"w:val=\"diagStripe\" w:color=\"000000\" w:fill=\"FFFFFF\"", 0x000000, 40, 0xFFFFFF},
      {"w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\"", 0x00FF00, 255, 0},
  };
  std::string body;
  for (const auto& c : kCases) {
    body += std::string("<w:p><w:pPr><w:shd ") + c.shd + "/></w:pPr><w:r><w:rPr><w:shd " + c.shd +
            "/></w:rPr><w:t>x</w:t></w:r></w:p><w:p/>";
  }
  open(body);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].shd);
    const KwpParaProps& p = para(static_cast<int32_t>(2 * i));
    EXPECT_EQ(p.shadeColour, kCases[i].colour);
    EXPECT_EQ(p.shadePattern, kCases[i].pattern);
    if (kCases[i].pattern != 255) EXPECT_EQ(p.shadeBackColour, kCases[i].back);
  }
  // The run of the automatic percentages is the same grey.
  EXPECT_EQ(cell(0, 0).backColour, 0xD9D9D9u);
  EXPECT_EQ(cell(2, 0).backColour, 0xD9D9D9u);
}

TEST_F(DocxPropsTest, SectionPageSetupColumnsAndBreaks) {
  open(
      "<w:p><w:r><w:t>one</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
      "<w:pgMar w:top=\"1000\" w:right=\"1100\" w:bottom=\"1200\" w:left=\"1300\" w:header=\"500\" "
      "w:footer=\"600\" w:gutter=\"0\"/><w:cols w:num=\"2\" "
      "w:space=\"400\"/></w:sectPr></w:pPr></w:p>"
      "<w:p><w:r><w:t>two</w:t></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
      "<w:cols w:num=\"3\" w:space=\"300\" w:equalWidth=\"0\"><w:col w:w=\"4000\" w:space=\"200\"/>"
      "</w:cols></w:sectPr>");
  ASSERT_EQ(doc()->getPageCount(), 2);
  KwpLine* first = doc()->getFirstBodyLine();
  ASSERT_NE(first->getSection(), nullptr);
  const KwpSection* s = first->getSection();
  EXPECT_EQ(s->pageWidth, 12240);
  EXPECT_EQ(s->marginLeft, 1300);
  EXPECT_EQ(s->marginTop, 1000);
  EXPECT_EQ(s->headerDistance, 500);
  EXPECT_EQ(s->columnCount, 2);
  EXPECT_EQ(s->columnSpacing, 400);
  // The section's last paragraph ends with a new-page section break: the
  // empty paragraph that carries the section adds no line of its own.
  KwpLine* mark = line(0);
  EXPECT_TRUE(mark->endsWithNewPageSection());
  KwpLine* second = line(1);
  ASSERT_NE(second->getSection(), nullptr);
  const KwpSection* t = second->getSection();
  EXPECT_EQ(t->pageWidth, 16838);
  EXPECT_EQ(t->equalColumns, 0);
  ASSERT_EQ(t->columnWidths.count(), 3u);
  // The columns without a w:col share the rest, with the last given space.
  const int32_t text = 16838 - 1440 - 1440;
  EXPECT_EQ(*t->columnWidths.elementAt(0), 4000);
  EXPECT_EQ(*t->columnWidths.elementAt(1), (text - 4000 - 200 - 200) / 2);
  EXPECT_EQ(doc()->getPageAt(2)->m_size.width, 16838);
}

// A page break before a paragraph starts its page whether the paragraph or
// its style asks for it; the paragraph's own "off" wins over its style's.
TEST_F(DocxPropsTest, PageBreakBeforeFromTheParagraphOrItsStyle) {
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"Chapter\"><w:name w:val=\"Chapter\"/>"
      "<w:pPr><w:pageBreakBefore/></w:pPr></w:style>";
  const struct {
    const char* pPr;
    int32_t pages;
  } kCases[] = {
      {"<w:pPr><w:pStyle w:val=\"Chapter\"/></w:pPr>", 2},
      {"<w:pPr><w:pageBreakBefore/></w:pPr>", 2},
      {"<w:pPr><w:pStyle w:val=\"Chapter\"/><w:pageBreakBefore w:val=\"0\"/></w:pPr>", 1},
      {"", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pPr);
    open(std::string("<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p>") + c.pPr +
             "<w:r><w:t>two</w:t></w:r></w:p>",
         styles);
    EXPECT_EQ(doc()->getPageCount(), c.pages);
  }
}

// Strict files write lengths with their unit: read as integers of twips a
// letter page was a third of an inch wide and every line took a page.
TEST_F(DocxPropsTest, StrictLengthsWithUnitsAreReadInTheirUnits) {
  open(
      "<w:p><w:pPr><w:ind w:start=\"36pt\" w:hanging=\"0.25in\"/>"
      "<w:spacing w:before=\"2.54cm\" w:after=\"8pt\" w:line=\"1pc\" w:lineRule=\"exact\"/>"
      "<w:tabs><w:tab w:val=\"left\" w:pos=\"25.4mm\"/></w:tabs></w:pPr>"
      "<w:r><w:rPr><w:sz w:val=\"11pt\"/><w:spacing w:val=\"-0.5pt\"/></w:rPr><w:t>a</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:spacing w:after=\"160\"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"612pt\" w:h=\"11in\"/>"
      "<w:pgMar w:top=\"72pt\" w:right=\"1in\" w:bottom=\"1in\" w:left=\"6pi\" w:header=\"36pt\" "
      "w:footer=\"36pt\" w:gutter=\"0pt\"/></w:sectPr>");
  ASSERT_EQ(doc()->getPageCount(), 1);
  const KwpSection* s = doc()->getFirstBodyLine()->getSection();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pageWidth, 12240);
  EXPECT_EQ(s->pageHeight, 15840);
  EXPECT_EQ(s->marginTop, 1440);
  EXPECT_EQ(s->marginLeft, 1440);
  EXPECT_EQ(s->headerDistance, 720);
  const KwpParaProps& p = para(0);
  EXPECT_EQ(p.leftIndent, 720 - 360);
  EXPECT_EQ(p.firstIndent, -360);
  EXPECT_EQ(p.spaceBefore, 1440);
  EXPECT_EQ(p.spaceAfter, 160);
  EXPECT_EQ(p.lineRule, 2);
  EXPECT_DOUBLE_EQ(p.lineValue, 240.0);
  EXPECT_EQ(p.tabPos[0], 1440);
  EXPECT_EQ(cell(0, 0).size, 220);
  EXPECT_EQ(cell(0, 0).spacing, -10);
  // Plain integers stay twips.
  EXPECT_EQ(para(1).spaceAfter, 160);
}

TEST_F(DocxPropsTest, DocumentDirectionComesFromTheFirstSection) {
  const std::string rtlBreak = "<w:p><w:pPr><w:sectPr><w:bidi/></w:sectPr></w:pPr></w:p>";
  const std::string ltrBreak = "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
  struct Case {
    const char* name;
    std::string body;
    bool bidirectional;
  } cases[] = {
      {"last section only", "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:sectPr><w:bidi/></w:sectPr>", true},
      {"first of two", rtlBreak + "<w:p/><w:sectPr/>", true},
      {"second of two", ltrBreak + "<w:p/><w:sectPr><w:bidi/></w:sectPr>", false},
      {"switched off", "<w:p/><w:sectPr><w:bidi w:val=\"false\"/></w:sectPr>", false},
      {"none", "<w:p/><w:sectPr/>", false},
  };
  for (const Case& c : cases) {
    open(c.body);
    EXPECT_EQ(doc()->m_extras.bidirectional, c.bidirectional) << c.name;
  }
}

// A gradient's engine style and variant, for the importers that draw
// gradients by style: linear ones by their angle (unset -1), the circle and
// rectangle paths by the rectangle they fill to, the shape path from the
// centre.
TEST(DmlGradientStyleTest, StylesAndVariantsByAngleAndPath) {
  const struct {
    int32_t path, angle;
    int32_t rect[4];
    int32_t style, variant;
  } cases[] = {
      {0, -1, {0, 0, 0, 0}, 2, 3},         {0, 0, {0, 0, 0, 0}, 1, 1},
      {0, 24, {0, 0, 0, 0}, 2, 3},         {0, 25, {0, 0, 0, 0}, 3, 3},
      {0, 90, {0, 0, 0, 0}, 1, 4},         {0, 115, {0, 0, 0, 0}, 4, 3},
      {0, 160, {0, 0, 0, 0}, 2, 3},        {0, 249, {0, 0, 0, 0}, 3, 3},
      {0, 294, {0, 0, 0, 0}, 1, 4},        {0, 339, {0, 0, 0, 0}, 4, 3},
      {0, 340, {0, 0, 0, 0}, 2, 3},        {1, -1, {50, 50, 50, 50}, 6, 1},
      {2, -1, {0, 100, 100, 0}, 4, 1},     {1, -1, {0, 0, 100, 100}, 3, 1},
      {2, -1, {100, 100, 0, 0}, 3, 2},     {1, -1, {100, 0, 0, 100}, 4, 2},
      {1, -1, {10, 20, 30, 40}, 1, 1},     {3, -1, {0, 0, 0, 0}, 6, 1},
      {7, -1, {0, 0, 0, 0}, 1, 1},
  };
  for (const auto& c : cases) {
    int32_t style = 0, variant = 0;
    DmlGradientStyleOf(c.path, c.angle, c.rect, &style, &variant);
    EXPECT_EQ(style, c.style) << c.path << " " << c.angle;
    EXPECT_EQ(variant, c.variant) << c.path << " " << c.angle;
  }
}

TEST(DmlColorTest, TransformsAndSpaces) {
  struct Case {
    uint32_t in;
    const char* op;
    int32_t amount;
    uint32_t out;
  } cases[] = {
      {0x0000FF, "lumMod", 50000, 0x000080}, {0x0000FF, "tint", 50000, 0x8080FF},
      {0x0000FF, "shade", 50000, 0x000080},  {0x000000, "lumOff", 50000, 0x808080},
      {0xFFFFFF, "lumMod", 75000, 0xBFBFBF},
  };
  for (const Case& c : cases) {
    uint32_t got = std::string(c.op) == "lumMod"  ? DmlColor::applyLumMod(c.in, c.amount)
                   : std::string(c.op) == "tint"  ? DmlColor::applyTint(c.in, c.amount)
                   : std::string(c.op) == "shade" ? DmlColor::applyShade(c.in, c.amount)
                                                  : DmlColor::applyLumOff(c.in, c.amount);
    EXPECT_EQ(got, c.out) << c.op;
  }
  // Channels (0x00BBGGRR) set, offset and scaled, kept within a byte; the
  // hue set in 60,000ths of a degree with saturation and brightness kept.
  struct Named {
    uint32_t in;
    const char* op;
    int32_t amount;
    uint32_t out;
  } named[] = {
      {0x102030, "red", 50000, 0x10207F},      {0x102030, "greenOff", 10000, 0x103930},
      {0x102030, "blueOff", -20000, 0x002030}, {0x8080FF, "redMod", 50000, 0x80807F},
      {0x8080FF, "greenMod", 200000, 0x80FFFF}, {0x0000FF, "hue", 120 * 60000, 0x00FF00},
      {0x0000FF, "hue", 60 * 60000, 0x00FFFF},  {0x0000FF, "hue", 240 * 60000, 0xFF0000},
      {0x0000FF, "hue", -120 * 60000, 0xFF0000}, {0x7F7F7F, "hue", 90 * 60000, 0x7F7F7F},
      {0x0000FF, "inv", 0, 0xFFFF00},           {0x0000FF, "alpha", 50000, 0x0000FF},
      {0x0000FF, "hueMod", 50000, 0x0000FF},
      // Hue turned and scaled round the circle, saturation and luminance
      // offset or set in HSL (a diagram's accent steps).
      {0x0000FF, "hueOff", 120 * 60000, 0x00FF00}, {0x0000FF, "hueOff", -120 * 60000, 0xFF0000},
      {0x00FF00, "hueMod", 50000, 0x00FFFF},       {0x0000FF, "satOff", -100000, 0x808080},
      {0x0000FF, "satOff", 50000, 0x0000FF},       {0x0000FF, "lum", 25000, 0x000080},
      {0x7F7F7F, "sat", 100000, 0x0000FE},         {0x123456, "hueOff", 0, 0x123456},
      // Tints and shades of drawing colours blend in linear light: the
      // subtitle grey of the stock templates (black tinted 75 %) and a
      // half-shaded red.
      {0x000000, "tint", 75000, 0x898989},    {0x0000FF, "shade", 50000, 0x0000BC},
      {0xFFFFFF, "shade", 50000, 0xBCBCBC},   {0x0000FF, "lumMod", 50000, 0x000080},
      {0x000000, "lumOff", 50000, 0x808080},
  };
  for (const Named& c : named) EXPECT_EQ(DmlColor::applyTransform(c.in, c.op, c.amount), c.out) << c.op << " " << c.amount;
  EXPECT_EQ(DmlColor::fromScRgb(1.0, 0.0, 0.0), 0x0000FFu);
  EXPECT_EQ(DmlColor::fromScRgb(0.5, 0.5, 0.5), 0xBCBCBCu);
  EXPECT_EQ(DmlColor::fromHsl(0.0, 1.0, 0.5), 0x0000FFu);
  EXPECT_EQ(DocxRunProps::shadingColour("pct25", "auto", "FFFFFF"), 0xBFBFBFu);
  EXPECT_EQ(DocxRunProps::shadingColour("clear", "auto", "auto"), 0xFFFFFFu);
  // A clear shading with a pattern colour and no fill shades nothing: the
  // pattern colour (black from some writers) would hide the text.
  EXPECT_EQ(DocxRunProps::shadingColour("clear", "000000", nullptr), 0xFFFFFFu);
  EXPECT_EQ(DocxRunProps::shadingColour("clear", "000000", "FFFF00"), 0x00FFFFu);
}

// A theme keeps its extra colour schemes with their colour maps and every
// script face of its font collections.
class DmlThemeTest : public KrTestHeap {};

TEST_F(DmlThemeTest, ExtraSchemesAndScriptFaces) {
  std::string xml =
      "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:themeElements><a:clrScheme name=\"t\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1></a:clrScheme>"
      "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Cambria\"/><a:sym typeface=\"Symbol\"/>"
      "<a:font script=\"Arab\" typeface=\"Times New Roman\"/><a:font script=\"Hang\" typeface=\"Batang\"/>"
      "</a:majorFont></a:fontScheme></a:themeElements>"
      "<a:extraClrSchemeLst><a:extraClrScheme><a:clrScheme name=\"x1\"><a:dk1><a:srgbClr val=\"102030\"/>"
      "</a:dk1><a:accent2><a:srgbClr val=\"FF0000\"><a:lumMod val=\"50000\"/></a:srgbClr></a:accent2>"
      "<a:bogus><a:srgbClr val=\"FFFFFF\"/></a:bogus></a:clrScheme>"
      "<a:clrMap bg1=\"lt1\" tx1=\"dk1\" accent1=\"accent1\" bad=\"nothing\"/></a:extraClrScheme>"
      "<a:extraClrScheme><a:clrScheme name=\"x2\"/></a:extraClrScheme></a:extraClrSchemeLst></a:theme>";
  DmlTheme theme;
  XmlReader context;
  XmlReader::reset(&context);
  KrMemStream stream(reinterpret_cast<uint8_t*>(&xml[0]), static_cast<int32_t>(xml.size()));
  XmlHandlerBinding binding = {&theme, 0, 0};
  ASSERT_TRUE(XmlReader::parse(&stream, &binding, &context));
  XmlReader::release(&context);
  EXPECT_EQ(theme.major().symbol, "Symbol");
  EXPECT_EQ(theme.major().scriptFace("Arab"), "Times New Roman");
  EXPECT_EQ(theme.major().hang, "Batang");
  EXPECT_EQ(theme.major().scriptFace("Cyrl"), "");
  ASSERT_EQ(theme.extraSchemes().size(), 2u);
  const DmlTheme::ExtraScheme& x = theme.extraSchemes()[0];
  EXPECT_EQ(x.name, "x1");
  EXPECT_TRUE(x.set[DmlTheme::kDk1]);
  EXPECT_EQ(x.colours[DmlTheme::kDk1], 0x302010u);
  EXPECT_EQ(x.colours[DmlTheme::kAccent2], 0x000080u);
  EXPECT_FALSE(x.set[DmlTheme::kLt1]);
  EXPECT_EQ(x.mappedFrom[DmlTheme::kLt1], "bg1");
  EXPECT_EQ(x.mappedFrom[DmlTheme::kDk1], "tx1");
  EXPECT_EQ(x.mappedFrom[DmlTheme::kAccent1], "accent1");
  EXPECT_EQ(x.mappedFrom[DmlTheme::kDk2], "");
  EXPECT_EQ(theme.extraSchemes()[1].name, "x2");
  // The main scheme is the theme's own.
  uint32_t c = 1;
  ASSERT_TRUE(theme.schemeColour("dk1", &c));
  EXPECT_EQ(c, 0u);
}

class DocxHelpersTest : public KrTestHeap {};

// The small helpers: copies and numbers of attribute texts, and the run
// reader's record owning its buffer (ASan sees the buffer freed).
TEST_F(DocxHelpersTest, TextCopiesNumbersAndRecords) {
  char* copy = nullptr;
  ASSERT_TRUE(DupCString("", &copy));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[0], '\0');
  KrFree(copy);
  char* kept = reinterpret_cast<char*>(&copy);
  EXPECT_FALSE(DupCString(nullptr, &kept));
  EXPECT_EQ(kept, reinterpret_cast<char*>(&copy));
  int32_t n = 7;
  EXPECT_FALSE(AttrToInt(nullptr, &n));
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(AttrToInt("-42x", &n));
  EXPECT_EQ(n, -42);
  auto* record = new DocxAuxRecord();
  EXPECT_EQ(record->m_nIndex, -1);
  record->m_pData = static_cast<uint8_t*>(KrMalloc(16));
  delete record;
}

// Table styles keep their conditional formats for the table reader; the
// band a cell falls in follows the band sizes, a size of 0 counting as 1.
TEST_F(DocxPropsTest, TableStyleBands) {
  auto formats = [](int32_t bandSize, bool firstRow) {
    std::string style =
        "<w:style w:type=\"table\" w:styleId=\"T\"><w:tblPr><w:tblStyleRowBandSize w:val=\"" +
        std::to_string(bandSize) + "\"/></w:tblPr>";
    if (firstRow) style += "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>";
    style +=
        "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" "
        "w:fill=\"EEEEEE\"/></w:tcPr>"
        "</w:tblStylePr><w:tblStylePr w:type=\"band2Horz\"/></w:style>";
    return stylesXml(style);
  };
  struct Case {
    int32_t bandSize;
    bool firstRow;
    const char* rows;  // per row 0..4: F first row, 1 band 1, 2 band 2
  } cases[] = {{1, true, "F1212"}, {1, false, "12121"}, {0, false, "12121"}, {2, false, "11221"}};
  for (const Case& c : cases) {
    const std::string bytes =
        DocxPackageBytes(DocxDocumentXml("<w:p/>"),
                         {{"rId1", "styles", "styles.xml", formats(c.bandSize, c.firstRow)}});
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())));
    DocxStyles styles;
    ASSERT_TRUE(package.readStyles(XmlHandlerBinding{&styles, 3, 0}));
    const DocxStyle* t = styles.find("T");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->hasConditionalFormats);
    ASSERT_NE(t->conditional[DocxStyle::kBand1Horz], nullptr);
    EXPECT_EQ(t->conditional[DocxStyle::kBand1Horz]->cellNodes.size(), 1u);
    std::string got;
    for (int32_t row = 0; row < 5; ++row) {
      const DocxCondFormat* out[2];
      int32_t n = t->formatsForCell(row, 1, out, 2);
      ASSERT_EQ(n, 1);
      got += out[0] == t->conditional[DocxStyle::kFirstRow].get()    ? 'F'
             : out[0] == t->conditional[DocxStyle::kBand1Horz].get() ? '1'
                                                                     : '2';
    }
    EXPECT_EQ(got, c.rows) << c.bandSize << " " << c.firstRow;
  }
}

// Styles are found by id: a second style of an id is not the one found,
// and a chain runs from the root to the style through its bases.
TEST_F(DocxPropsTest, AStyleIdNamesItsFirstStyleAndChainsRunThroughTheBases) {
  std::string inner;
  for (int32_t i = 0; i < 300; ++i) {
    inner += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\">" +
             (i > 0 ? "<w:basedOn w:val=\"S" + std::to_string(i / 2) + "\"/>" : std::string()) +
             "</w:style>";
  }
  inner += "<w:style w:type=\"character\" w:styleId=\"S7\"/>";
  const std::string bytes = DocxPackageBytes(DocxDocumentXml("<w:p/>"),
                                             {{"rId1", "styles", "styles.xml", stylesXml(inner)}});
  OoxmlPackage package;
  ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<uint32_t>(bytes.size())));
  DocxStyles styles;
  ASSERT_TRUE(package.readStyles(XmlHandlerBinding{&styles, 3, 0}));
  ASSERT_EQ(styles.count(), 301);
  ASSERT_NE(styles.find("S7"), nullptr);
  EXPECT_EQ(styles.find("S7")->type, "paragraph");
  EXPECT_EQ(styles.find("S7"), styles.at(7));
  EXPECT_EQ(styles.find("S300"), nullptr);
  EXPECT_EQ(styles.find(nullptr), nullptr);
  std::string ids;
  for (const DocxStyle* s : styles.chain("S299")) ids += s->id + " ";
  EXPECT_EQ(ids, "S0 S1 S2 S4 S9 S18 S37 S74 S149 S299 ");
}

TEST_F(DocxPropsTest, ParagraphStylesBecomeDocumentStyles) {
  // Named styles with their chains' properties and bases; the paragraphs'
  // lines name their style; a cycle of bases ends and keeps both styles.
  open(
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>title</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>body</w:t></w:r></w:p>",
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
      "<w:rPr><w:sz w:val=\"22\"/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
      "<w:basedOn w:val=\"Normal\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:name w:val=\"Loop A\"/><w:basedOn w:val=\"B\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:name w:val=\"Loop B\"/><w:basedOn w:val=\"A\"/></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/></w:style>");
  KwpStyle* normal = doc()->m_styles.findByName(KrString::fromCodePage(65001, "Normal"));
  KwpStyle* heading = doc()->m_styles.findByName(KrString::fromCodePage(65001, "heading 1"));
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->basedOn, normal->id);
  EXPECT_EQ(heading->paraProps().align & 0x0F, 2);
  EXPECT_NE(heading->charProps().style & kKwpStyleBold, 0);
  EXPECT_EQ(heading->charProps().size, 220) << "from the base";
  EXPECT_EQ(doc()->m_styles.findByName(KrString::fromCodePage(65001, "Strong")), nullptr)
      << "character styles stay the file's";
  EXPECT_NE(doc()->m_styles.findByName(KrString::fromCodePage(65001, "Loop A")), nullptr);
  EXPECT_NE(doc()->m_styles.findByName(KrString::fromCodePage(65001, "Loop B")), nullptr);
  EXPECT_EQ(line(0)->m_nParaStyleId, heading->id);
  EXPECT_EQ(line(1)->m_nParaStyleId, normal->id) << "the default style";
}

TEST_F(DocxPropsTest, LineSpacingCountsInSingleLinesOfTheTextsFace) {
  // A single line is as tall as the face makes it: Calibri's lines are
  // taller than Times New Roman's at one size. Spacing without a rule of its
  // own is single. The paragraph's largest run gives the face.
  struct Case {
    const char* name;
    const char* fonts;    // the default run properties' w:rFonts
    const char* spacing;  // the paragraph's w:spacing
    int32_t rule;
    double value;
    const char* run = "";  // the run's own properties
  } cases[] = {
      {"Calibri, no spacing: single", "w:ascii=\"Calibri\"", "", 1, 122.0},
      {"Calibri, 1.15 lines", "w:ascii=\"Calibri\"", "w:line=\"276\" w:lineRule=\"auto\"", 1,
       122.0 * 1.15 + 0.5},
      {"Cambria, double", "w:ascii=\"Cambria\"", "w:line=\"480\" w:lineRule=\"auto\"", 1,
       117.2 * 2},
      {"Arial, single", "w:ascii=\"Arial\"", "w:line=\"240\"", 1, 114.7},
      {"theme face", "w:asciiTheme=\"minorHAnsi\"", "", 1, 122.0},
      {"a face the table lacks", "w:ascii=\"Nonesuch Sans\"", "", 1, 114.7},
      {"no face: the document's first face, Times New Roman", "", "", 1, 114.7},
      {"exact heights keep their value", "w:ascii=\"Calibri\"",
       "w:line=\"300\" w:lineRule=\"exact\"", 2, 300},
      {"at-least heights keep their value", "w:ascii=\"Calibri\"",
       "w:line=\"300\" w:lineRule=\"atLeast\"", 3, 300},
      {"a run in another face", "w:ascii=\"Calibri\"", "w:line=\"259\" w:lineRule=\"auto\"", 1,
       114.7 * 259 / 240 + 0.5, "<w:rFonts w:ascii=\"Times New Roman\"/><w:sz w:val=\"40\"/>"},
      {"a run in another face, double", "w:ascii=\"Calibri\"", "w:line=\"480\"", 1, 117.2 * 2,
       "<w:rFonts w:ascii=\"Cambria\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fonts = *c.fonts != 0 ? std::string("<w:rFonts ") + c.fonts + "/>" : "";
    const std::string spacing = *c.spacing != 0 ? std::string("<w:spacing ") + c.spacing + "/>" : "";
    open("<w:p><w:pPr>" + spacing + "</w:pPr><w:r><w:rPr>" + c.run +
             "</w:rPr><w:t>text</w:t></w:r></w:p>",
         "<w:docDefaults><w:rPrDefault><w:rPr>" + fonts + "</w:rPr></w:rPrDefault></w:docDefaults>",
         true);
    EXPECT_EQ(para(0).lineRule, c.rule);
    EXPECT_NEAR(para(0).lineValue, c.value, 1e-9);
  }
  // On the page: single Calibri lines are 1.22 times the 11 pt size apart,
  // not the 1.3 times of the model's own default.
  std::string words;
  for (int i = 0; i < 60; ++i) words += "single lines ";
  open("<w:p><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>" + words + "</w:t></w:r></w:p>",
       "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\"/></w:rPr>"
       "</w:rPrDefault></w:docDefaults>");
  ASSERT_NE(line(1), nullptr);
  EXPECT_NEAR(line(1)->m_nTop - line(0)->m_nTop, 220 * 1.22, 2);
  // An at-least rule is never below the single line: one of 5 pt had set
  // the lines at their size, 11 pt apart.
  const struct {
    const char* line;
    double pitch;
  } kAtLeast[] = {{"100", 220 * 1.22}, {"268", 220 * 1.22}, {"400", 400}};
  for (const auto& c : kAtLeast) {
    SCOPED_TRACE(c.line);
    open(std::string("<w:p><w:pPr><w:spacing w:line=\"") + c.line +
             "\" w:lineRule=\"atLeast\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>" +
             words + "</w:t></w:r></w:p>",
         "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\"/></w:rPr>"
         "</w:rPrDefault></w:docDefaults>");
    ASSERT_NE(line(1), nullptr);
    EXPECT_NEAR(line(1)->m_nTop - line(0)->m_nTop, c.pitch, 2);
  }
}

TEST_F(DocxPropsTest, LineGridGivesSnappingParagraphsItsPitch) {
  auto paragraph = [](const char* pPr, const char* size, const char* text) {
    return std::string("<w:p><w:pPr>") + pPr + "</w:pPr><w:r><w:rPr><w:sz w:val=\"" + size +
           "\"/></w:rPr><w:t>" + text + "</w:t></w:r></w:p>";
  };
  struct Case {
    const char* name;
    const char* grid;  // the section's w:docGrid
    const char* pPr;
    const char* size;  // half-points
    int32_t rule;      // the line rule the paragraph ends with
    double value;      // its value (-1: not checked)
  } cases[] = {
      {"single spacing takes one pitch", "<w:docGrid w:type=\"lines\" w:linePitch=\"400\"/>", "", "20", 3, 400},
      {"double spacing two", "<w:docGrid w:type=\"linesAndChars\" w:linePitch=\"400\"/>",
       "<w:spacing w:line=\"480\" w:lineRule=\"auto\"/>", "20", 3, 800},
      {"text too tall for a pitch takes two", "<w:docGrid w:type=\"lines\" w:linePitch=\"400\"/>", "", "48", 3,
       800},
      {"a paragraph that does not snap", "<w:docGrid w:type=\"lines\" w:linePitch=\"400\"/>",
       "<w:snapToGrid w:val=\"0\"/>", "20", 1, -1},
      {"exact spacing keeps its height", "<w:docGrid w:type=\"lines\" w:linePitch=\"400\"/>",
       "<w:spacing w:line=\"300\" w:lineRule=\"exact\"/>", "20", 2, 300},
      {"at least a smaller height takes the pitch", "<w:docGrid w:type=\"lines\" w:linePitch=\"400\"/>",
       "<w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/>", "20", 3, 400},
      {"at least a larger height keeps it", "<w:docGrid w:type=\"lines\" w:linePitch=\"400\"/>",
       "<w:spacing w:line=\"500\" w:lineRule=\"atLeast\"/>", "20", 3, 500},
      {"no line grid", "<w:docGrid w:linePitch=\"400\"/>", "", "20", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(paragraph(c.pPr, c.size, "text") + std::string("<w:sectPr>") + c.grid + "</w:sectPr>");
    EXPECT_EQ(para(0).lineRule, c.rule);
    if (c.value >= 0) {
      EXPECT_DOUBLE_EQ(para(0).lineValue, c.value);
    }
  }
  // On the page: lines of a snapping paragraph stand a pitch apart.
  std::string words;
  for (int i = 0; i < 80; ++i) words += "grid words ";
  open(paragraph("", "20", words.c_str()) + "<w:sectPr><w:docGrid w:type=\"lines\" w:linePitch=\"400\"/></w:sectPr>");
  ASSERT_NE(line(1), nullptr);
  EXPECT_GE(line(1)->m_nTop - line(0)->m_nTop, 400);
  // The text of the body's tables snaps as the body's does; it kept its
  // single lines, the table rows short against the text round them.
  open("<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>" +
       paragraph("", "20", "cell") + "</w:tc></w:tr></w:tbl>" + paragraph("", "20", "after") +
       "<w:sectPr><w:docGrid w:type=\"lines\" w:linePitch=\"400\"/></w:sectPr>");
  const KwpLine* anchor = doc()->getFirstBodyLine();
  ASSERT_NE(anchor, nullptr);
  ASSERT_GT(anchor->getCount(), 0);
  KwpFrame* tableFrame = doc()->findFrameById(anchor->getAt(0)->code);
  ASSERT_NE(tableFrame, nullptr);
  ASSERT_NE(tableFrame->table(), nullptr);
  KwpCell* cell = tableFrame->table()->m_pFirstRow->m_pFirstCell;
  ASSERT_NE(cell, nullptr);
  const KwpLine* cellLine = cell->m_pFrame->linkedText()->first();
  ASSERT_NE(cellLine, nullptr);
  const KwpParaProps& cellPara = doc()->m_paraProps.getAt(cellLine->m_nParaIndex);
  EXPECT_EQ(cellPara.lineRule, 3);
  EXPECT_DOUBLE_EQ(cellPara.lineValue, 400);
}

// Hebrew, Arabic and the other complex scripts take the complex-script forms
// of the run properties (w:szCs, w:bCs, w:iCs, the w:cs face) while Latin
// text of the same run keeps w:sz, w:b, w:i and its own face; spaces, digits
// and punctuation go with the letter before them. Arabic documents drew
// their text at the Latin size, often a third smaller than Word's.
TEST_F(DocxPropsTest, ComplexScriptTextTakesItsOwnSizeWeightAndFace) {
  // "a \u05E9\u05DC 1 b": Latin 'a', Hebrew shin and lamed, a digit, Latin 'b'.
  const char* text = "a \xD7\xA9\xD7\x9C 1 b";
  const bool complexAt[] = {false, false, true, true, true, true, true, false};
  struct Case {
    const char* name;
    const char* defaults;  // the document's default run properties
    const char* rPr;       // the run's own
    int32_t latinSize, complexSize;
    bool latinBold, complexBold;
    const char* latinFace = nullptr;
    const char* complexFace = nullptr;
  } cases[] = {
      {"sizes of both forms", "", "<w:sz w:val=\"24\"/><w:szCs w:val=\"32\"/>", 240, 320, false,
       false},
      {"bold of Latin text only", "", "<w:b/>", 200, 200, true, false},
      {"bold of complex-script text only", "", "<w:bCs/>", 200, 200, false, true},
      {"the defaults' complex size under the run's Latin one", "<w:szCs w:val=\"28\"/>",
       "<w:sz w:val=\"20\"/>", 200, 280, false, false},
      {"no complex size anywhere: the Latin one", "", "<w:sz w:val=\"30\"/>", 300, 300, false,
       false},
      {"a complex-script run: all its text", "", "<w:cs/><w:sz w:val=\"20\"/><w:szCs w:val=\"36\"/>",
       360, 360, false, false},
      {"faces of both forms", "<w:rFonts w:ascii=\"Arial\" w:cs=\"Tahoma\"/>", "", 200, 200, false,
       false, "Arial", "Tahoma"},
      {"a run's Latin face leaves the complex one", "<w:rFonts w:cs=\"Tahoma\"/>",
       "<w:rFonts w:ascii=\"Arial\"/>", 200, 200, false, false, "Arial", "Tahoma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(std::string("<w:p><w:r><w:rPr>") + c.rPr + "</w:rPr><w:t xml:space=\"preserve\">" +
             text + "</w:t></w:r></w:p>",
         std::string("<w:docDefaults><w:rPrDefault><w:rPr>") + c.defaults +
             "</w:rPr></w:rPrDefault></w:docDefaults>");
    ASSERT_GE(line(0)->getCount(), 8);
    const bool wholeRun = std::strstr(c.rPr, "<w:cs/>") != nullptr;
    for (int32_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const bool complex = complexAt[i] || wholeRun;
      const KwpCharProps& r = cell(0, i);
      EXPECT_EQ(r.size, complex ? c.complexSize : c.latinSize);
      EXPECT_EQ((r.style & kKwpStyleBold) != 0, complex ? c.complexBold : c.latinBold);
      const char* face = complex ? c.complexFace : c.latinFace;
      if (face != nullptr) EXPECT_EQ(fontName(r.latinFont), face);
    }
  }
}

// A compatibility setting keeps Word from spreading justified lines that a
// manual line break ends; the layout reads it from the document's state.
TEST_F(DocxPropsTest, CompatibilityLeavesLinesEndedByALineBreakUnspread) {
  struct Case {
    const char* settings;
    uint8_t unspread;
  } cases[] = {
      {"<w:compat><w:doNotExpandShiftReturn/></w:compat>", 1},
      {"<w:compat><w:doNotExpandShiftReturn w:val=\"0\"/></w:compat>", 0},
      {"<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    open("<w:p><w:r><w:t>a</w:t></w:r></w:p>", "", false, c.settings);
    EXPECT_EQ(KwpLayoutDocState::of(doc())->lineBreakUnspread, c.unspread);
  }
}

// Word keeps widow and orphan control on unless a style or the paragraph
// turns it off: a paragraph of two lines whose second line would start the
// next page goes over whole. Without the default its last line stood alone
// at the top of the page (Word and LibreOffice move the paragraph).
TEST_F(DocxPropsTest, WidowControlIsOnUnlessAStyleOrTheParagraphTurnsItOff) {
  // Exact lines of 600 twips in a body of 3,100: five lines to a page.
  const std::string styles =
      "<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"600\" "
      "w:lineRule=\"exact\"/></w:pPr></w:pPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Loose\"><w:pPr><w:widowControl w:val=\"0\"/>"
      "</w:pPr></w:style>";
  const struct {
    const char* pPr;
    int32_t firstLinePage;
  } kCases[] = {
      {"", 2},
      {"<w:pPr><w:widowControl w:val=\"0\"/></w:pPr>", 1},
      {"<w:pPr><w:pStyle w:val=\"Loose\"/></w:pPr>", 1},
      {"<w:pPr><w:pStyle w:val=\"Loose\"/><w:widowControl/></w:pPr>", 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pPr);
    std::string body;
    for (int32_t i = 0; i < 4; ++i) body += "<w:p><w:r><w:t>line</w:t></w:r></w:p>";
    body +=
        std::string("<w:p>") + c.pPr + "<w:r><w:t>first</w:t><w:br/><w:t>second</w:t></w:r></w:p>";
    body +=
        "<w:sectPr><w:pgSz w:w=\"6000\" w:h=\"4100\"/><w:pgMar w:top=\"500\" w:right=\"500\" "
        "w:bottom=\"500\" w:left=\"500\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
    open(body, styles);
    ASSERT_EQ(doc()->getPageCount(), 2);
    KwpLine* first = line(4);
    KwpLine* second = line(5);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getPage()->m_nPageNumber, c.firstLinePage);
    EXPECT_EQ(second->getPage()->m_nPageNumber, 2);
  }
}
