// The PPTX reader on small decks built by the test: group transforms,
// placeholder inheritance, markup compatibility, numbering, fields, colours
// through the master's theme, and hostile parts (deep groups, odd slide
// sizes, a missing master, targets outside the package).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "platform/BTime.h"
#include "ppt/pptx/PptxLoader.h"
#include "tests/ppt/PptxTestDeck.h"

namespace {

std::string sp(const std::string& inner, int id = 3, const std::string& nvPr = "") {
  return "<p:sp><p:nvSpPr><p:cNvPr id='" + std::to_string(id) + "' name='s'/><p:cNvSpPr/><p:nvPr>" + nvPr +
         "</p:nvPr></p:nvSpPr>" + inner + "</p:sp>";
}

std::string xfrm(long x, long y, long cx, long cy) {
  return "<a:xfrm><a:off x='" + std::to_string(x) + "' y='" + std::to_string(y) + "'/><a:ext cx='" +
         std::to_string(cx) + "' cy='" + std::to_string(cy) + "'/></a:xfrm>";
}

std::string text(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A deck whose slide holds a diagram frame at one inch, 1828800 EMU square,
// whose saved drawing holds one ellipse of transform `shapeXfrm` and text
// "abc", with `textXfrm` (a dsp:txXfrm element, or nothing) after its text.
PptxTestDeck diagramDeck(const std::string& shapeXfrm, const std::string& textXfrm) {
  PptxTestDeck deck(
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id='4' name='d'/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x='914400' y='914400'/><a:ext cx='1828800' cy='1828800'/></p:xfrm>"
      "<a:graphic><a:graphicData uri='http://schemas.openxmlformats.org/drawingml/2006/diagram'>"
      "<dgm:relIds xmlns:dgm='http://schemas.openxmlformats.org/drawingml/2006/diagram' r:dm='rId2'/>"
      "</a:graphicData></a:graphic></p:graphicFrame>");
  deck.parts["ppt/slides/_rels/slide1.xml.rels"] =
      PptxTestDeck::rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                          {"rId2", "diagramData", "../diagrams/data1.xml"},
                          {"rId6", "diagramDrawing", "../diagrams/drawing1.xml"}});
  deck.parts["ppt/diagrams/data1.xml"] =
      "<dgm:dataModel xmlns:dgm='http://schemas.openxmlformats.org/drawingml/2006/diagram'"
      " xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><dgm:extLst>"
      "<a:ext uri='http://schemas.microsoft.com/office/drawing/2008/diagram'>"
      "<dsp:dataModelExt xmlns:dsp='http://schemas.microsoft.com/office/drawing/2008/diagram' relId='rId6'/>"
      "</a:ext></dgm:extLst></dgm:dataModel>";
  deck.parts["ppt/diagrams/drawing1.xml"] =
      "<dsp:drawing xmlns:dsp='http://schemas.microsoft.com/office/drawing/2008/diagram'"
      " xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><dsp:spTree><dsp:nvGrpSpPr>"
      "<dsp:cNvPr id='0' name=''/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/><dsp:sp><dsp:nvSpPr>"
      "<dsp:cNvPr id='0' name=''/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr>" +
      shapeXfrm +
      "<a:prstGeom prst='ellipse'/></dsp:spPr><dsp:txBody><a:bodyPr/><a:p><a:r><a:t>abc</a:t></a:r></a:p>"
      "</dsp:txBody>" +
      textXfrm + "</dsp:sp></dsp:spTree></dsp:drawing>";
  return deck;
}

class PptxFixtureTest : public KrTestHeap {
 protected:
  std::unique_ptr<SlidePageRecord> load(PptxTestDeck& deck, const char* name) {
    m_reader = std::make_unique<PptxLoader>();
    if (m_reader->open(deck.write(name).c_str()) != 1) return nullptr;
    return m_reader->loadSlide(1, &m_layout, &m_master);
  }
  void TearDown() override {
    m_reader.reset();
    KrTestHeap::TearDown();
  }
  std::unique_ptr<PptxLoader> m_reader;
  std::string m_layout, m_master;
};

}  // namespace

TEST_F(PptxFixtureTest, GroupMembersMapThroughTheGroupTransform) {
  // The group draws child space (0,0)-(1000000,1000000) into (914400,914400)
  // sized 457200 square: half size, moved by one inch.
  PptxTestDeck deck(
      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id='9' name='g'/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
      "<p:grpSpPr><a:xfrm><a:off x='914400' y='914400'/><a:ext cx='457200' cy='457200'/>"
      "<a:chOff x='0' y='0'/><a:chExt cx='914400' cy='914400'/></a:xfrm></p:grpSpPr>" +
      sp("<p:spPr>" + xfrm(0, 0, 914400, 914400) + "</p:spPr>") +
      sp("<p:spPr>" + xfrm(457200, 457200, 457200, 457200) + "</p:spPr>", 4) + "</p:grpSp>");
  auto record = load(deck, "group.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  ASSERT_EQ(record->shapes[0]->kind, QbShape::kGroup);
  const auto& members = static_cast<QbGroup&>(*record->shapes[0]).members;
  ASSERT_EQ(members.size(), 2u);
  struct Case {
    int32_t l, t, r, b;
  } expected[] = {{1440, 1440, 2160, 2160}, {1800, 1800, 2160, 2160}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(members[i]->rect.left, expected[i].l) << i;
    EXPECT_EQ(members[i]->rect.top, expected[i].t) << i;
    EXPECT_EQ(members[i]->rect.right, expected[i].r) << i;
    EXPECT_EQ(members[i]->rect.bottom, expected[i].b) << i;
  }
}

TEST_F(PptxFixtureTest, TitlePlaceholderTakesLayoutPlaceAndMasterStyle) {
  PptxTestDeck deck(sp("<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>Title</a:t></a:r></a:p></p:txBody>", 3,
                       "<p:ph type='title'/>"));
  auto record = load(deck, "title.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbShape& s = *record->shapes[0];
  EXPECT_EQ(s.rect.left, 1440);
  EXPECT_EQ(s.rect.top, 720);
  EXPECT_EQ(s.rect.right, 1440 + 11520);
  EXPECT_EQ(s.rect.bottom, 720 + 1800);
  ASSERT_EQ(s.paragraphs.size(), 1u);
  EXPECT_EQ(s.paragraphs[0].align, 2);
  ASSERT_EQ(s.paragraphs[0].runs.size(), 1u);
  EXPECT_EQ(s.paragraphs[0].runs[0].size, 4400);
  EXPECT_EQ(text(s.paragraphs[0].runs[0].text), "Title");
  EXPECT_FALSE(m_layout.empty());
  EXPECT_FALSE(m_master.empty());
}

// A date placeholder whose paragraph is nothing but its date field shows the
// day the deck is opened, day/month/year, not the date saved in the field;
// the saved text stays beside a run, and in other placeholders.
bool fourthOfMarch(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second) {
  *year = 2026, *month = 2, *day = 4, *weekday = 3, *hour = 9, *minute = 5, *second = 0;  // months from 0
  return true;
}

TEST_F(PptxFixtureTest, DatePlaceholderFieldShowsTodaysDate) {
  const std::string field = "<a:fld id='{EC0AFAE2-B382-4785-8DE0-76C38FAF836F}' type='datetime1'><a:rPr lang='en-US'/>"
                            "<a:t>12/16/2016</a:t></a:fld>";
  const struct {
    const char* what;
    const char* ph;
    std::string paragraph;
    const char* shown;
  } cases[] = {
      {"field alone in a date placeholder", "<p:ph type='dt' sz='half' idx='10'/>",
       field + "<a:endParaRPr lang='en-US'/>", "4/3/2026"},
      {"field after a run", "<p:ph type='dt' sz='half' idx='10'/>", "<a:r><a:t>On </a:t></a:r>" + field,
       "On 12/16/2016"},
      {"field alone in a footer", "<p:ph type='ftr' sz='quarter' idx='11'/>", field, "12/16/2016"},
  };
  const BClock clock{nullptr, fourthOfMarch};
  BSetClock(&clock);
  for (const auto& c : cases) {
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 2743200, 365125) + "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p>" +
                             c.paragraph + "</a:p></p:txBody>",
                         3, c.ph));
    auto record = load(deck, "date.pptx");
    ASSERT_NE(record, nullptr) << c.what;
    ASSERT_EQ(record->shapes.size(), 1u) << c.what;
    ASSERT_EQ(record->shapes[0]->paragraphs.size(), 1u) << c.what;
    std::string shown;
    for (const SlideTextRun& r : record->shapes[0]->paragraphs[0].runs) shown += text(r.text);
    EXPECT_EQ(shown, c.shown) << c.what;
  }
  BSetClock(nullptr);
}

// Text insets are read in EMU and kept to the nearest twip (635 EMU): a
// truncating reader put text of 0.1 cm insets (36000 EMU, 56.7 twips) a twip
// closer to the box than the other readers do.
TEST_F(PptxFixtureTest, TextInsetsRoundToTheNearestTwip) {
  PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 914400, 914400) +
                       "</p:spPr><p:txBody><a:bodyPr lIns='36000' tIns='317' rIns='318' bIns='91440'/>"
                       "<a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody>"));
  auto record = load(deck, "insets.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbShape& s = *record->shapes[0];
  const int32_t expected[4] = {57, 0, 1, 144};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.insets[i], expected[i]) << "inset " << i;
}

TEST_F(PptxFixtureTest, UnknownBodyValuesKeepTheLayouts) {
  // The layout's title sets its text unwrapped and at the bottom, vertical
  // or across; the slide's title gives known values or values no writer
  // gives.
  struct Case {
    const char* layoutBody;
    const char* body;
    bool wraps;
    int anchor;
    bool vertical;
  } cases[] = {
      {"wrap='none' anchor='b' vert='vert'", "wrap='none' anchor='b' vert='vert'", false, 2, true},
      {"wrap='none' anchor='b' vert='vert'", "wrap='square' anchor='t' vert='horz'", true, 0, false},
      {"wrap='none' anchor='b' vert='vert'", "wrap='sideways' anchor='middle' vert='diagonal'", false, 2, true},
      {"wrap='none' anchor='b' vert='horz'", "anchor='ctr' vert='diagonal'", false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    PptxTestDeck deck(sp("<p:spPr/><p:txBody><a:bodyPr " + std::string(c.body) +
                             "/><a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody>",
                         3, "<p:ph type='title'/>"));
    std::string& layout = deck.parts["ppt/slideLayouts/slideLayout1.xml"];
    const size_t at = layout.find("</p:spPr></p:sp>");
    ASSERT_NE(at, std::string::npos);
    layout.insert(at + 9, std::string("<p:txBody><a:bodyPr ") + c.layoutBody + "/><a:p/></p:txBody>");
    auto record = load(deck, "body.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    EXPECT_EQ(record->shapes[0]->wrap, c.wraps);
    EXPECT_EQ(record->shapes[0]->anchor, c.anchor);
    EXPECT_EQ(record->shapes[0]->vertical, c.vertical);
  }
}

TEST_F(PptxFixtureTest, ColoursResolveThroughTheMastersTheme) {
  PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                       "<a:solidFill><a:schemeClr val='accent2'/></a:solidFill>"
                       "<a:ln w='12700'><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></a:ln></p:spPr>"
                       "<p:txBody><a:bodyPr anchor='ctr' lIns='0'/><a:p><a:r><a:rPr sz='1200' b='1'>"
                       "<a:solidFill><a:schemeClr val='tx1'/></a:solidFill></a:rPr><a:t>x</a:t></a:r></a:p></p:txBody>"));
  auto record = load(deck, "colours.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbShape& s = *record->shapes[0];
  EXPECT_EQ(s.fill.kind, 1);
  EXPECT_EQ(s.fill.colour, 0x4D50C0u);  // C0504D as 0x00BBGGRR
  EXPECT_TRUE(s.line.visible);
  EXPECT_EQ(s.line.colour, 0x00FF00u);
  EXPECT_EQ(s.line.width, 12700);
  EXPECT_EQ(s.anchor, 1);
  EXPECT_EQ(s.insets[0], 0);
  EXPECT_EQ(s.insets[1], 72);
  ASSERT_EQ(s.paragraphs.size(), 1u);
  EXPECT_TRUE(s.paragraphs[0].runs[0].bold);
  EXPECT_EQ(s.paragraphs[0].runs[0].colour, 0u);
  // The master's background, through its theme.
  auto master = m_reader->loadMaster(m_master);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->background.kind, 1);
  EXPECT_EQ(master->background.colour, 0x302010u);
}

// A text block centred across its box (anchorCtr) centres each of its
// lines, whatever their own alignment; distributed and justified anchors
// stand in the middle.
TEST_F(PptxFixtureTest, CentredTextBlocksCentreTheirLines) {
  struct Case {
    const char* bodyPr;
    int32_t anchor, align;
  } cases[] = {{"<a:bodyPr anchor='t' anchorCtr='1'/>", 0, 2}, {"<a:bodyPr anchor='b' anchorCtr='0'/>", 2, 1},
               {"<a:bodyPr/>", 0, 1},                           {"<a:bodyPr anchor='just'/>", 1, 1},
               {"<a:bodyPr anchor='dist' anchorCtr='1'/>", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodyPr);
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "</p:spPr><p:txBody>" + c.bodyPr +
                         "<a:p><a:pPr algn='r'/><a:r><a:t>x</a:t></a:r></a:p></p:txBody>"));
    auto record = load(deck, "anchorctr.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.anchor, c.anchor);
    ASSERT_EQ(s.paragraphs.size(), 1u);
    EXPECT_EQ(s.paragraphs[0].align, c.align);
  }
}

// A background that refers to the theme takes the theme's fill style of its
// number (from 1001 its background fill styles) in the reference's colour:
// a gradient, or a tiled picture named by the theme part. Only the
// reference's colour was taken, so such backgrounds came out plain.
TEST_F(PptxFixtureTest, ThemeBackgroundReferencesTakeTheirFillStyle) {
  struct Case {
    int idx;
    int kind;              // 0 none, 1 solid, 3 gradient, 4 picture
    uint32_t colour;       // the fill's first colour
    const char* picture;   // the picture part, for picture fills
  } cases[] = {
      {2, 1, 0x00FF00, ""},                      // fill style 2, its own colour
      {1001, 1, 0xBD814F, ""},                   // phClr: the reference's accent1 (4F81BD)
      {1002, 3, 0xFFFFFF, ""},                   // from white to the reference's colour
      {1004, 4, 0, "ppt/media/image1.png"},      // the theme's picture, tiled
      {1003, 3, 0xBD814F, ""},                   // one stop: the reference's colour throughout
      {1000, 0, 0, ""},
      {1009, 0, 0, ""},
      {1005, 0, 0, ""},
      // Each thousand counts the background styles from 1 again.
      {2002, 3, 0xFFFFFF, ""},
      {3001, 1, 0xBD814F, ""},
      {2000, 0, 0, ""},
      {0, 0, 0, ""},
      {-5, 0, 0, ""},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck("");
    std::string& theme = deck.parts["ppt/theme/theme1.xml"];
    theme.replace(theme.find("</a:themeElements>"), 0,
                  "<a:fmtScheme name='f'><a:fillStyleLst><a:solidFill><a:schemeClr val='phClr'/></a:solidFill>"
                  "<a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></a:fillStyleLst>"
                  "<a:bgFillStyleLst><a:solidFill><a:schemeClr val='phClr'/></a:solidFill>"
                  "<a:gradFill><a:gsLst><a:gs pos='0'><a:srgbClr val='FFFFFF'/></a:gs>"
                  "<a:gs pos='100000'><a:schemeClr val='phClr'/></a:gs></a:gsLst><a:lin ang='5400000'/></a:gradFill>"
                  "<a:gradFill><a:gsLst><a:gs pos='0'><a:srgbClr val='FF0000'/></a:gs></a:gsLst></a:gradFill>"
                  "<a:blipFill><a:blip r:embed='rId1' xmlns:r='http://schemas.openxmlformats.org/officeDocument/"
                  "2006/relationships'/><a:tile tx='0' ty='0' sx='50000' sy='50000'/></a:blipFill>"
                  "</a:bgFillStyleLst></a:fmtScheme>");
    deck.parts["ppt/theme/_rels/theme1.xml.rels"] = PptxTestDeck::rels({{"rId1", "image", "../media/image1.png"}});
    std::string& slide = deck.parts["ppt/slides/slide1.xml"];
    slide.insert(slide.find("<p:cSld>") + 8, "<p:bg><p:bgRef idx='" + std::to_string(c.idx) +
                                                 "'><a:schemeClr val='accent1'/></p:bgRef></p:bg>");
    auto record = load(deck, "bgref.pptx");
    ASSERT_NE(record, nullptr) << c.idx;
    const QbFill& bg = record->background;
    EXPECT_EQ(bg.kind, c.kind) << c.idx;
    if (c.kind == 1 || c.kind == 3) EXPECT_EQ(bg.colour, c.colour) << c.idx;
    if (c.kind == 3) {
      ASSERT_EQ(bg.stops.size(), 2u);
      EXPECT_EQ(bg.stops[1].colour, 0xBD814Fu);
    }
    if (c.kind == 4) {
      EXPECT_EQ(bg.pictureTarget, c.picture);
      EXPECT_TRUE(bg.tile);
      EXPECT_EQ(bg.tileScaleX, 50);
    }
  }
  // A theme without fill styles gives the reference no background: the
  // slide shows its master's.
  for (int idx : {1, 1001}) {
    PptxTestDeck deck("");
    std::string& slide = deck.parts["ppt/slides/slide1.xml"];
    slide.insert(slide.find("<p:cSld>") + 8, "<p:bg><p:bgRef idx='" + std::to_string(idx) +
                                                 "'><a:schemeClr val='accent1'/></p:bgRef></p:bg>");
    auto record = load(deck, "bgref-nostyles.pptx");
    ASSERT_NE(record, nullptr) << idx;
    EXPECT_EQ(record->background.kind, 0) << idx;
  }
}

// A picture background keeps the crop of its picture (its srcRect), from
// the page's own fill and from a theme's background style alike.
TEST_F(PptxFixtureTest, PictureBackgroundsKeepTheirCrop) {
  const std::string blip =
      "<a:blipFill><a:blip r:embed='rId7' xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships'/><a:srcRect l='10000' t='20000' r='-5000' b='0'/><a:stretch><a:fillRect/></a:stretch>"
      "</a:blipFill>";
  for (bool fromTheme : {false, true}) {
    SCOPED_TRACE(fromTheme ? "theme style" : "own fill");
    PptxTestDeck deck("");
    std::string& slide = deck.parts["ppt/slides/slide1.xml"];
    if (fromTheme) {
      std::string& theme = deck.parts["ppt/theme/theme1.xml"];
      theme.replace(theme.find("</a:themeElements>"), 0,
                    "<a:fmtScheme name='f'><a:fillStyleLst/><a:bgFillStyleLst>" + blip + "</a:bgFillStyleLst></a:fmtScheme>");
      deck.parts["ppt/theme/_rels/theme1.xml.rels"] = PptxTestDeck::rels({{"rId7", "image", "../media/image7.png"}});
      slide.insert(slide.find("<p:cSld>") + 8, "<p:bg><p:bgRef idx='1001'><a:schemeClr val='bg1'/></p:bgRef></p:bg>");
    } else {
      deck.parts["ppt/slides/_rels/slide1.xml.rels"] =
          PptxTestDeck::rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                              {"rId7", "image", "../media/image7.png"}});
      slide.insert(slide.find("<p:cSld>") + 8, "<p:bg><p:bgPr>" + blip + "<a:effectLst/></p:bgPr></p:bg>");
    }
    auto record = load(deck, "bgcrop.pptx");
    ASSERT_NE(record, nullptr);
    const QbFill& bg = record->background;
    ASSERT_EQ(bg.kind, 4);
    EXPECT_EQ(bg.pictureTarget, "ppt/media/image7.png");
    EXPECT_FALSE(bg.tile);
    EXPECT_EQ(bg.crop[0], 10000);
    EXPECT_EQ(bg.crop[1], 20000);
    EXPECT_EQ(bg.crop[2], -5000);
    EXPECT_EQ(bg.crop[3], 0);
  }
}

// Automatic numbers run on while the scheme stays the same; paragraphs
// without a number, empty ones included, leave the count alone (an empty
// numbered line or an unnumbered sub-point used to restart the list at 1).
TEST_F(PptxFixtureTest, AutomaticNumbersRunOnAcrossParagraphsWithoutNumbers) {
  // Each paragraph: its lvl attribute ("" for none), its bullet, its text.
  struct Para {
    const char* level;
    const char* bullet;
    const char* text;
  };
  const char* arabic = "<a:buAutoNum type='arabicPeriod'/>";
  const char* alpha = "<a:buAutoNum type='alphaLcPeriod'/>";
  struct Case {
    const char* name;
    std::vector<Para> paras;
    std::vector<const char*> bullets;
  };
  const Case cases[] = {
      {"same scheme over levels, then a new scheme with its start",
       {{"0", arabic, "t"}, {"0", arabic, "t"}, {"1", arabic, "t"}, {"0", arabic, "t"},
        {"", "<a:buNone/>", "plain"}, {"", "<a:buAutoNum type='romanUcParenR' startAt='3'/>", "t"},
        {"", "<a:buChar char='-'/>", "t"}},
       {"1.", "2.", "3.", "4.", "", "III)", "-"}},
      {"start values",
       {{"", arabic, "t"}, {"", arabic, "t"}, {"", arabic, "t"},
        {"", "<a:buAutoNum type='arabicPeriod' startAt='5'/>", "t"},
        {"", "<a:buAutoNum type='arabicPeriod' startAt='5'/>", "t"}, {"", arabic, "t"}},
       {"1.", "2.", "3.", "5.", "6.", "3."}},
      {"an outer list resumes after an inner one of another scheme",
       {{"", arabic, "t"}, {"", arabic, "t"}, {"1", alpha, "t"}, {"", arabic, "t"}},
       {"1.", "2.", "a.", "3."}},
      {"an outer list written with lvl 0 restarts after an inner one",
       {{"", arabic, "t"}, {"", arabic, "t"}, {"1", alpha, "t"}, {"0", arabic, "t"}},
       {"1.", "2.", "a.", "1."}},
      {"empty and unnumbered paragraphs between numbers",
       {{"", arabic, "a"}, {"2", "", "sub"}, {"", arabic, ""}, {"", arabic, "b"}, {"1", "<a:buNone/>", ""},
        {"", arabic, "c"}},
       {"1.", "", "", "2.", "", "3."}},
  };
  for (const Case& c : cases) {
    std::string paras;
    for (const Para& p : c.paras) {
      const std::string level = *p.level != '\0' ? std::string(" lvl='") + p.level + "'" : std::string();
      const std::string run = *p.text != '\0' ? std::string("<a:r><a:t>") + p.text + "</a:t></a:r>" : std::string();
      paras += "<a:p><a:pPr" + level + ">" + p.bullet + "</a:pPr>" + run + "</a:p>";
    }
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "</p:spPr><p:txBody><a:bodyPr/>" + paras +
                         "</p:txBody>"));
    auto record = load(deck, "numbers.pptx");
    ASSERT_NE(record, nullptr) << c.name;
    ASSERT_EQ(record->shapes.size(), 1u) << c.name;
    const auto& p = record->shapes[0]->paragraphs;
    ASSERT_EQ(p.size(), c.bullets.size()) << c.name;
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(text(p[i].bullet), c.bullets[i]) << c.name << " " << i;
  }
}

TEST_F(PptxFixtureTest, SlideNumberFieldShowsTheSlidesNumber) {
  PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                       "</p:spPr><p:txBody><a:bodyPr/><a:p><a:fld id='{1}' type='slidenum'><a:t>&lt;#&gt;</a:t>"
                       "</a:fld></a:p></p:txBody>"));
  auto record = load(deck, "field.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  ASSERT_EQ(record->shapes[0]->paragraphs[0].runs.size(), 1u);
  EXPECT_EQ(text(record->shapes[0]->paragraphs[0].runs[0].text), "1");
}

// A text box of the master's or the layout's own (no placeholder) with a
// slide-number field shows each slide's number on that slide; the master
// and layout pages, drawn once behind every slide, printed the field's
// stored "<#>" instead.
TEST_F(PptxFixtureTest, MasterAndLayoutTextWithASlideNumberShowEachSlidesNumber) {
  auto numbered = [](int id, const char* before) {
    return sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>" +
                  before +
                  "</a:t></a:r><a:fld id='{1}' "
                  "type='slidenum'><a:t>&lt;#&gt;</a:t></a:fld></a:p></p:txBody>",
              id);
  };
  const std::string plain = sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                                   "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>Draft</a:t></a:r>"
                                   "</a:p></p:txBody>",
                               7);
  auto texts = [](const std::vector<std::unique_ptr<QbShape>>& shapes) {
    std::vector<std::string> out;
    std::vector<const QbShape*> todo;
    for (const auto& s : shapes) todo.push_back(s.get());
    for (size_t i = 0; i < todo.size(); ++i) {
      if (todo[i]->kind == QbShape::kGroup) {
        for (const auto& m : static_cast<const QbGroup*>(todo[i])->members) todo.push_back(m.get());
      }
      for (const SlideParagraph& p : todo[i]->paragraphs) {
        std::u16string all;
        for (const SlideTextRun& r : p.runs) all += r.text;
        out.push_back(text(all));
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  struct Case {
    const char* slideFlag;   // the second slide's
    const char* layoutFlag;  // the layout's
    std::vector<std::string> first, second;
  } cases[] = {
      {"", "", {"Layout 1", "Page 1"}, {"Layout 2", "Page 2"}},
      {" showMasterSp='0'", "", {"Layout 1", "Page 1"}, {}},
      // A layout that hides the master's shapes hides its numbered text too.
      {"", " showMasterSp='0'", {"Layout 1"}, {"Layout 2"}},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck("");
    deck.parts["ppt/presentation.xml"].replace(
        deck.parts["ppt/presentation.xml"].find("</p:sldIdLst>"), 0,
        "<p:sldId id='257' r:id='rId3'/>");
    deck.parts["ppt/_rels/presentation.xml.rels"] =
        PptxTestDeck::rels({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                            {"rId2", "slide", "slides/slide1.xml"},
                            {"rId3", "slide", "slides/slide2.xml"}});
    deck.parts["ppt/slides/slide2.xml"] = std::string("<p:sld") + PptxTestDeck::kNs + c.slideFlag +
                                          "><p:cSld><p:spTree></p:spTree></p:cSld></p:sld>";
    deck.parts["ppt/slides/_rels/slide2.xml.rels"] = deck.parts["ppt/slides/_rels/slide1.xml.rels"];
    std::string& masterXml = deck.parts["ppt/slideMasters/slideMaster1.xml"];
    masterXml.replace(masterXml.find("<p:spTree></p:spTree>"), 21,
                      "<p:spTree>" + numbered(5, "Page ") + plain + "</p:spTree>");
    // The layout's numbered text sits in a group.
    std::string& layoutXml = deck.parts["ppt/slideLayouts/slideLayout1.xml"];
    layoutXml.replace(
        layoutXml.find("</p:spTree>"), 0,
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id='8' name='g'/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr/>" +
            numbered(6, "Layout ") + "</p:grpSp>");
    layoutXml.replace(layoutXml.find("<p:sldLayout") + 12, 0, c.layoutFlag);
    PptxLoader reader;
    ASSERT_EQ(reader.open(deck.write("numbered.pptx").c_str()), 1);
    std::string layoutKey, masterKey;
    auto first = reader.loadSlide(1, &layoutKey, &masterKey);
    auto second = reader.loadSlide(2, &layoutKey, &masterKey);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(texts(first->shapes), c.first) << c.slideFlag << c.layoutFlag;
    EXPECT_EQ(texts(second->shapes), c.second) << c.slideFlag << c.layoutFlag;
    // The master and layout pages keep only what every slide shows alike.
    auto master = reader.loadMaster(masterKey);
    auto layout = reader.loadLayout(layoutKey);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(texts(master->shapes), std::vector<std::string>{"Draft"});
    EXPECT_TRUE(texts(layout->shapes).empty());
  }
}

// A member whose fill is grpFill takes the fill of the group holding it
// (through groups that pass theirs on with grpFill of their own); outside a
// group, or in a group without a fill, it has none. It took none at all.
TEST_F(PptxFixtureTest, GroupFillMembersTakeTheirGroupsFill) {
  auto member = [](int id, const std::string& fill) {
    return sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "<a:prstGeom prst='rect'/>" + fill + "</p:spPr>",
              id);
  };
  auto group = [](int id, const std::string& fill, const std::string& members) {
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id='" + std::to_string(id) +
           "' name='g'/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>" + xfrm(0, 0, 100, 100) +
           fill + "</p:grpSpPr>" + members + "</p:grpSp>";
  };
  const std::string red = "<a:solidFill><a:srgbClr val='FF0000'/></a:solidFill>";
  const std::string blue = "<a:solidFill><a:srgbClr val='0000FF'/></a:solidFill>";
  const std::string fromGroup = "<a:grpFill/>";
  PptxTestDeck deck(
      group(
          10, red,
          member(11, fromGroup) + member(12, blue) + group(13, fromGroup, member(14, fromGroup))) +
      group(20, "", member(21, fromGroup)) + member(30, fromGroup) +
      group(40,
            "<a:gradFill><a:gsLst><a:gs pos='0'><a:srgbClr val='00FF00'/></a:gs>"
            "<a:gs pos='100000'><a:srgbClr val='000000'/></a:gs></a:gsLst></a:gradFill>",
            member(41, fromGroup)));
  auto record = load(deck, "groupfill.pptx");
  ASSERT_NE(record, nullptr);
  std::map<int32_t, const QbShape*> byId;
  std::vector<const QbShape*> todo;
  for (const auto& s : record->shapes) todo.push_back(s.get());
  for (size_t i = 0; i < todo.size(); ++i) {
    byId[todo[i]->id] = todo[i];
    if (todo[i]->kind == QbShape::kGroup) {
      for (const auto& m : static_cast<const QbGroup*>(todo[i])->members) todo.push_back(m.get());
    }
  }
  const struct {
    int32_t id, kind;
    uint32_t colour;  // 0xBBGGRR
  } expected[] = {{11, 1, 0x0000FF}, {12, 1, 0xFF0000}, {14, 1, 0x0000FF},
                  {21, 0, 0},        {30, 0, 0},        {41, 3, 0x00FF00}};
  for (const auto& e : expected) {
    ASSERT_NE(byId.count(e.id), 0u) << e.id;
    EXPECT_EQ(byId[e.id]->fill.kind, e.kind) << e.id;
    if (e.kind != 0) EXPECT_EQ(byId[e.id]->fill.colour, e.colour) << e.id;
  }
}

TEST_F(PptxFixtureTest, AlternateContentReadsOneBranch) {
  auto shape = [](int id) { return sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "</p:spPr>", id); };
  struct Case {
    const char* first;
    const char* second;
    int32_t id;  // the shape read
  } cases[] = {{"a14", "a14", 1}, {"p14", "a14", 2}, {"p14", "p15", 3}, {"a14 p14", "", 3}};
  for (const Case& c : cases) {
    PptxTestDeck deck("<mc:AlternateContent xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006'>"
                      "<mc:Choice Requires='" + std::string(c.first) + "'>" + shape(1) +
                      "</mc:Choice><mc:Choice Requires='" + c.second + "'>" + shape(2) +
                      "</mc:Choice><mc:Fallback>" + shape(3) + "</mc:Fallback></mc:AlternateContent>");
    auto record = load(deck, "alternate.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u) << c.first;
    EXPECT_EQ(record->shapes[0]->id, c.id) << c.first << " / " << c.second;
  }
}

TEST_F(PptxFixtureTest, DeepGroupsDoNotOverflowTheStack) {
  std::string tree;
  for (int i = 0; i < 10000; ++i) tree += "<p:grpSp><p:grpSpPr/>";
  tree += sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "</p:spPr>");
  for (int i = 0; i < 10000; ++i) tree += "</p:grpSp>";
  PptxTestDeck deck(tree);
  auto record = load(deck, "deep.pptx");
  // The slide reads (its innermost shapes are past the tree's depth), and
  // nothing deeper than the group cap is kept.
  ASSERT_NE(record, nullptr);
  int depth = 0;
  const QbShape* at = record->shapes.empty() ? nullptr : record->shapes[0].get();
  while (at != nullptr && at->kind == QbShape::kGroup) {
    ++depth;
    const auto& m = static_cast<const QbGroup*>(at)->members;
    at = m.empty() ? nullptr : m[0].get();
  }
  EXPECT_LE(depth, 65);
}

TEST_F(PptxFixtureTest, OddSlideSizesFallBackToTheDefault) {
  const char* sizes[] = {"cx='0' cy='0'", "cx='2147483648' cy='2147483648'", "cx='-5' cy='914400'",
                         "cx='junk' cy='1'"};
  for (const char* size : sizes) {
    PptxTestDeck deck("", size);
    PptxLoader reader;
    ASSERT_EQ(reader.open(deck.write("size.pptx").c_str()), 1) << size;
    EXPECT_EQ(reader.slideWidth(), 14400) << size;
    EXPECT_EQ(reader.slideHeight(), 10800) << size;
  }
  PptxTestDeck wide("", "cx='12192000' cy='6858000'");
  PptxLoader reader;
  ASSERT_EQ(reader.open(wide.write("wide.pptx").c_str()), 1);
  EXPECT_EQ(reader.slideWidth(), 19200);
}

TEST_F(PptxFixtureTest, MissingMasterAndEscapingTargetsLeaveThePlainSlide) {
  {
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 914400, 914400) + "</p:spPr>"));
    deck.parts.erase("ppt/slideMasters/slideMaster1.xml");
    auto record = load(deck, "nomaster.pptx");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->shapes.size(), 1u);
    EXPECT_TRUE(m_master.empty());
  }
  {
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 914400, 914400) + "</p:spPr>"));
    deck.parts["ppt/slides/_rels/slide1.xml.rels"] =
        PptxTestDeck::rels({{"rId1", "slideLayout", "../../../../etc/passwd"}});
    auto record = load(deck, "escape.pptx");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(m_layout.empty());
    EXPECT_EQ(record->shapes.size(), 1u);
  }
  {
    // A slide part that is not XML: an empty page, not a failure.
    PptxTestDeck deck("");
    deck.parts["ppt/slides/slide1.xml"] = "<p:sld><unclosed>";
    auto record = load(deck, "broken.pptx");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->shapes.empty());
  }
}

TEST_F(PptxFixtureTest, NotAPresentationPackage) {
  PptxTestDeck deck("");
  deck.parts["_rels/.rels"] = PptxTestDeck::rels({{"rId1", "officeDocument", "word/document.xml"}});
  PptxLoader reader;
  EXPECT_EQ(reader.open(deck.write("word.pptx").c_str()), -4);
  EXPECT_EQ(reader.slideCount(), 0);
  EXPECT_EQ(reader.loadSlide(1, nullptr, nullptr), nullptr);
}

TEST_F(PptxFixtureTest, LinksAutofitAndCropsReachTheRecord) {
  PptxTestDeck deck(
      sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
         "</p:spPr><p:txBody><a:bodyPr><a:normAutofit fontScale='50000'/></a:bodyPr><a:p>"
         "<a:r><a:rPr sz='2000'><a:hlinkClick r:id='rId9'/></a:rPr><a:t>link</a:t></a:r>"
         "<a:r><a:rPr sz='2000' u='none'><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill>"
         "<a:hlinkClick r:id='rId9'/></a:rPr><a:t>own</a:t></a:r></a:p></p:txBody>") +
      "<p:pic><p:nvPicPr><p:cNvPr id='7' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
      "<a:blip r:embed='rId5'/><a:srcRect l='10000' t='20000' r='-5000'/></p:blipFill><p:spPr>" +
      xfrm(0, 0, 100, 100) + "</p:spPr></p:pic>");
  auto record = load(deck, "links.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 2u);
  const auto& runs = record->shapes[0]->paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 2u);
  struct Row {
    uint32_t colour;
    bool underline;
    int32_t size;
  } rows[] = {{0xFF0000u, true, 1000}, {0x0000FFu, false, 1000}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(runs[i].hyperlink) << i;
    EXPECT_EQ(runs[i].colour, rows[i].colour) << i;
    EXPECT_EQ(runs[i].underline, rows[i].underline) << i;
    EXPECT_EQ(runs[i].size, rows[i].size) << i;
  }
  const QbShape& pic = *record->shapes[1];
  EXPECT_EQ(pic.kind, QbShape::kPicture);
  EXPECT_EQ(pic.crop[0], 10000);
  EXPECT_EQ(pic.crop[1], 20000);
  EXPECT_EQ(pic.crop[2], -5000);
  EXPECT_EQ(pic.crop[3], 0);
}

// A shrunk text body (normAutofit's fontScale) sets every run at the scale,
// also runs whose size comes from the master's body style, and a layout
// placeholder's scale holds for a slide placeholder that gives none.
TEST_F(PptxFixtureTest, GradientFilledTextTakesTheGradientsColour) {
  // Text filled with a gradient is set in the gradient's first colour: that
  // of its first stop in position order, whatever order the stops are
  // written in (it was set in the mean of the middle stops, a colour the
  // text never names).
  struct Case {
    const char* fill;
    uint32_t colour;  // 0x00BBGGRR
  } cases[] = {
      {"<a:gradFill><a:gsLst><a:gs pos='100000'><a:srgbClr val='0000FF'/></a:gs><a:gs pos='0'>"
       "<a:srgbClr val='FF0000'/></a:gs></a:gsLst><a:lin ang='0'/></a:gradFill>",
       0x0000FFu},
      {"<a:gradFill><a:gsLst><a:gs pos='0'><a:srgbClr val='FF0000'/></a:gs><a:gs pos='50000'>"
       "<a:srgbClr val='FFFF00'/></a:gs><a:gs pos='100000'><a:srgbClr val='0000FF'/></a:gs></a:gsLst>"
       "</a:gradFill>",
       0x0000FFu},
      // Equal positions: the one written first.
      {"<a:gradFill><a:gsLst><a:gs pos='40000'><a:srgbClr val='00FF00'/></a:gs><a:gs pos='40000'>"
       "<a:srgbClr val='FF0000'/></a:gs><a:gs pos='90000'><a:srgbClr val='0000FF'/></a:gs></a:gsLst></a:gradFill>",
       0x00FF00u},
      {"<a:solidFill><a:srgbClr val='00FF00'/></a:solidFill>", 0x00FF00u},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 914400, 914400) + "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:rPr>" +
                         c.fill + "</a:rPr><a:t>art</a:t></a:r></a:p></p:txBody>"));
    auto record = load(deck, "gradient-text.pptx");
    ASSERT_NE(record, nullptr) << c.fill;
    ASSERT_EQ(record->shapes.size(), 1u);
    ASSERT_FALSE(record->shapes[0]->paragraphs.empty());
    ASSERT_FALSE(record->shapes[0]->paragraphs[0].runs.empty());
    EXPECT_EQ(record->shapes[0]->paragraphs[0].runs[0].colour, c.colour) << c.fill;
  }
}

TEST_F(PptxFixtureTest, TextWarpPresetsMakeWordArtFilledAsTheirFirstRun) {
  // A text warp preset of the shape's own body makes the shape WordArt of
  // that preset (its text along the path), filled and outlined as its first
  // run says; "textNoShape" leaves plain text.
  const std::string run =
      "<a:r><a:rPr><a:ln w='12700'><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></a:ln><a:gradFill><a:gsLst>"
      "<a:gs pos='0'><a:srgbClr val='FF0000'/></a:gs><a:gs pos='100000'><a:srgbClr val='0000FF'/></a:gs></a:gsLst>"
      "</a:gradFill></a:rPr><a:t>art</a:t></a:r>";
  struct Case {
    const char* warp;
    int32_t effect;
  } cases[] = {{"textArchUp", 144}, {"textPlain", 136}, {"textNoShape", 0}};
  for (const Case& c : cases) {
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 914400, 914400) +
                         "<a:solidFill><a:srgbClr val='FFFF00'/></a:solidFill></p:spPr><p:txBody><a:bodyPr>"
                         "<a:prstTxWarp prst='" + c.warp + "'><a:avLst/></a:prstTxWarp></a:bodyPr><a:p>" + run +
                         "</a:p></p:txBody>"));
    auto record = load(deck, "wordart.pptx");
    ASSERT_NE(record, nullptr) << c.warp;
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& shape = *record->shapes[0];
    EXPECT_EQ(shape.wordArt.textEffect, c.effect) << c.warp;
    if (c.effect == 0) {
      EXPECT_EQ(shape.fill.kind, 1) << c.warp;  // the shape's own yellow
      continue;
    }
    EXPECT_EQ(shape.fill.kind, 3) << c.warp;
    ASSERT_EQ(shape.fill.stops.size(), 2u);
    EXPECT_EQ(shape.fill.stops[0].colour, 0x0000FFu);
    EXPECT_TRUE(shape.line.visible);
    EXPECT_EQ(shape.line.colour, 0x00FF00u);
  }
}

TEST_F(PptxFixtureTest, AutofitScaleShrinksInheritedSizes) {
  struct Case {
    const char* slideBody;
    const char* layoutBody;
    int32_t size;  // hundredths of a point
  } cases[] = {
      {"<a:bodyPr><a:normAutofit fontScale='62500'/></a:bodyPr>", "<a:bodyPr/>", 2000},
      {"<a:bodyPr/>", "<a:bodyPr><a:normAutofit fontScale='50000'/></a:bodyPr>", 1600},
      {"<a:bodyPr><a:noAutofit/></a:bodyPr>", "<a:bodyPr><a:normAutofit fontScale='50000'/></a:bodyPr>", 3200},
      {"<a:bodyPr/>", "<a:bodyPr/>", 3200},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(sp("<p:spPr/><p:txBody>" + std::string(c.slideBody) +
                             "<a:p><a:r><a:t>body</a:t></a:r></a:p></p:txBody>",
                         3, "<p:ph idx='1'/>"));
    std::string& layout = deck.parts["ppt/slideLayouts/slideLayout1.xml"];
    layout.replace(layout.find("</p:spTree>"), 0,
                   std::string("<p:sp><p:nvSpPr><p:cNvPr id='3' name='Body'/><p:cNvSpPr/><p:nvPr><p:ph idx='1'/>"
                               "</p:nvPr></p:nvSpPr><p:spPr>") +
                       xfrm(914400, 1828800, 7315200, 3657600) + "</p:spPr><p:txBody>" + c.layoutBody +
                       "<a:p/></p:txBody></p:sp>");
    auto record = load(deck, "autofit.pptx");
    ASSERT_NE(record, nullptr) << c.slideBody;
    ASSERT_EQ(record->shapes.size(), 1u);
    ASSERT_FALSE(record->shapes[0]->paragraphs.empty());
    ASSERT_FALSE(record->shapes[0]->paragraphs[0].runs.empty());
    EXPECT_EQ(record->shapes[0]->paragraphs[0].runs[0].size, c.size) << c.slideBody << c.layoutBody;
  }
  // An empty paragraph's own end size shrinks as the runs do, and the
  // paragraph's own line spacing gives up the body's lnSpcReduction.
  PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                       "</p:spPr><p:txBody><a:bodyPr><a:normAutofit fontScale='50000' lnSpcReduction='20000'/>"
                       "</a:bodyPr><a:p><a:pPr><a:lnSpc><a:spcPct val='150000'/></a:lnSpc></a:pPr><a:r>"
                       "<a:rPr sz='2400'/><a:t>a</a:t></a:r></a:p><a:p><a:endParaRPr sz='4000'/></a:p>"
                       "</p:txBody>"));
  auto record = load(deck, "reduction.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const auto& paras = record->shapes[0]->paragraphs;
  ASSERT_EQ(paras.size(), 2u);
  EXPECT_EQ(paras[0].lineSpacing, 120000);  // 150 % less a fifth
  EXPECT_EQ(paras[0].runs[0].size, 1200);
  EXPECT_EQ(paras[1].endRun.size, 2000);
}

// Line spacing comes from the shape's own list style at its first level,
// whatever the paragraph's level, and not from the master placeholder's list
// style: a paragraph at the second level took the shape's second level, and
// a body placeholder took its master placeholder's spacing over the master's
// body style.
TEST_F(PptxFixtureTest, LineSpacingTakesTheShapesFirstLevelAndNotTheMasterPlaceholders) {
  const std::string percent150 = "<a:lnSpc><a:spcPct val='150000'/></a:lnSpc>";
  struct Case {
    const char* what;
    bool placeholder;
    std::string lists;        // the shape's own list style
    int32_t level;            // the paragraph's
    int32_t lineSpacing;      // percent × 1000, 0: single
  } cases[] = {
      {"second level, the first's spacing",
       false,
       "<a:lvl1pPr><a:lnSpc><a:spcPct val='80000'/></a:lnSpc></a:lvl1pPr><a:lvl2pPr>"
       "<a:lnSpc><a:spcPct val='200000'/></a:lnSpc></a:lvl2pPr>",
       1, 80000},
      {"second level alone gives none", false,
       "<a:lvl2pPr><a:lnSpc><a:spcPct val='200000'/></a:lnSpc></a:lvl2pPr>", 1, 0},
      {"first level", false, "<a:lvl1pPr><a:lnSpc><a:spcPct val='80000'/></a:lnSpc></a:lvl1pPr>", 0, 80000},
      {"master body style under the master placeholder", true, "", 0, 90000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pPr = "<a:pPr lvl='" + std::to_string(c.level) + "'/>";
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 4572000, 2743200) + "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle>" +
                             c.lists + "</a:lstStyle><a:p>" + pPr + "<a:r><a:t>text</a:t></a:r></a:p></p:txBody>",
                         3, c.placeholder ? "<p:ph idx='1'/>" : ""));
    std::string& master = deck.parts["ppt/slideMasters/slideMaster1.xml"];
    master.replace(master.find("<p:spTree></p:spTree>"), 21,
                   "<p:spTree><p:sp><p:nvSpPr><p:cNvPr id='5' name='Body'/><p:cNvSpPr/><p:nvPr><p:ph type='body' "
                   "idx='1'/></p:nvPr></p:nvSpPr><p:spPr>" +
                       xfrm(457200, 1600200, 8229600, 4525963) + "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr>" +
                       percent150 + "</a:lvl1pPr></a:lstStyle><a:p/></p:txBody></p:sp></p:spTree>");
    const std::string bodyLevel = "<p:bodyStyle><a:lvl1pPr>";
    master.replace(master.find(bodyLevel) + bodyLevel.size(), 0, "<a:lnSpc><a:spcPct val='90000'/></a:lnSpc>");
    auto record = load(deck, "linespacing.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    ASSERT_EQ(record->shapes[0]->paragraphs.size(), 1u);
    const SlideParagraph& para = record->shapes[0]->paragraphs[0];
    EXPECT_EQ(para.level, c.level);
    EXPECT_EQ(para.lineSpacing, c.lineSpacing);
    EXPECT_EQ(para.lineSpacingPoints, 0);
  }
}

TEST_F(PptxFixtureTest, TurnedAndMirroredGroupsMoveTheirMembers) {
  // A member to the right of the group's centre.
  struct Case {
    int32_t rotation;
    bool flipH, flipV;
    int32_t left, top;  // the member's new corner
    int32_t memberRotation;
    bool memberFlipH;
  } cases[] = {
      {0, false, false, 300, 0, 0, false},    // unchanged
      {90, false, false, -100, 400, 90, false},  // right of centre turns to below it
      {180, false, false, -500, 0, 180, false},
      {0, true, false, -500, 0, 0, true},  // mirrored to the left
  };
  for (const Case& c : cases) {
    QbGroup group;
    auto member = std::make_unique<QbShape>();
    member->rect = KrRect(300, 0, 500, 200);  // centre (400, 100)
    group.members.push_back(std::move(member));
    // The group's centre is (0, 100).
    PptxLoader::turnMembers(&group, KrRect(-600, -500, 600, 700), c.rotation, c.flipH, c.flipV);
    const QbShape& m = *group.members[0];
    EXPECT_EQ(m.rect.left, c.left) << c.rotation;
    EXPECT_EQ(m.rect.top, c.top) << c.rotation;
    EXPECT_EQ(m.rect.right - m.rect.left, 200) << c.rotation;
    EXPECT_EQ(m.rotation, c.memberRotation) << c.rotation;
    EXPECT_EQ(m.flipH, c.memberFlipH) << c.rotation;
  }
}

TEST_F(PptxFixtureTest, MasterIdWordIsComputedWideAndSaturated) {
  struct Case {
    int64_t id, number;
    int32_t word;
  } cases[] = {{0, 0, 0},
               {100, 1, 356},
               {2147483391, 1, 2147483647},
               {2147483648LL, 1, 2147483647},  // ids of the presentation part
               {2147483648LL + 256, 3, 2147483647},
               {-1, 1, 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(PptxLoader::masterIdWord(c.id, c.number), c.word) << c.id;
  // The built deck's slide: its master is 2147483648, the layout unlisted.
  PptxTestDeck deck("");
  auto record = load(deck, "key.pptx");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->masterIdWord, 2147483647);
}

TEST_F(PptxFixtureTest, ThemeFontReferencesTakeTheThemesFaces) {
  PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                       "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:rPr><a:latin typeface='+mj-lt'/>"
                       "<a:ea typeface='+mn-ea'/></a:rPr><a:t>x</a:t></a:r><a:r><a:rPr>"
                       "<a:latin typeface='Arial'/></a:rPr><a:t>y</a:t></a:r><a:r><a:rPr>"
                       "<a:latin typeface='+MJ-LT'/><a:ea typeface='+mn-xx'/></a:rPr><a:t>z</a:t></a:r>"
                       "<a:r><a:rPr><a:latin typeface='+mn-lt'/></a:rPr><a:t>w</a:t></a:r></a:p></p:txBody>"));
  deck.parts["ppt/theme/theme1.xml"].replace(
      deck.parts["ppt/theme/theme1.xml"].find("</a:themeElements>"), 0,
      "<a:fontScheme name='f'><a:majorFont><a:latin typeface='Major Face'/><a:ea typeface=''/>"
      "<a:cs typeface=''/></a:majorFont><a:minorFont><a:latin typeface='Minor Face'/>"
      "<a:ea typeface='Minor EA'/><a:cs typeface=''/></a:minorFont></a:fontScheme>");
  auto record = load(deck, "fonts.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const auto& runs = record->shapes[0]->paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].latinFont, "Major Face");
  EXPECT_EQ(runs[0].eastAsianFont, "Minor EA");
  EXPECT_EQ(runs[1].latinFont, "Arial");
  // Only the six placeholders as written name the theme's faces.
  EXPECT_EQ(runs[2].latinFont, "+MJ-LT");
  EXPECT_EQ(runs[2].eastAsianFont, "+mn-xx");
  EXPECT_EQ(runs[3].latinFont, "Minor Face");
  // No face anywhere: Arial (the theme's major complex-script slot is empty).
  PptxTestDeck none(sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                       "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:rPr/><a:t>x</a:t></a:r><a:r><a:rPr>"
                       "<a:latin typeface='+mj-cs'/></a:rPr><a:t>y</a:t></a:r></a:p></p:txBody>"));
  none.parts["ppt/theme/theme1.xml"] = deck.parts["ppt/theme/theme1.xml"];
  auto bare = load(none, "nofont.pptx");
  ASSERT_NE(bare, nullptr);
  ASSERT_EQ(bare->shapes.size(), 1u);
  for (const SlideTextRun& r : bare->shapes[0]->paragraphs[0].runs) EXPECT_EQ(r.latinFont, "Arial") << r.text.size();
  // ... and East Asian text in Gulim (the theme's East Asian slots are
  // empty or not referred to), whatever the Latin face.
  const std::string gulim = "\xEA\xB5\xB4\xEB\xA6\xBC";
  for (const SlideTextRun& r : bare->shapes[0]->paragraphs[0].runs) EXPECT_EQ(r.eastAsianFont, gulim);
  EXPECT_EQ(runs[1].eastAsianFont, gulim);
  EXPECT_EQ(runs[2].eastAsianFont, "+mn-xx");
  // A theme reference in a deck without a theme names no face: the slots'
  // last resorts apply, not a face called "+mn-lt".
  PptxTestDeck themeless(sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                            "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:rPr><a:latin typeface='+mn-lt'/>"
                            "<a:ea typeface='+mj-ea'/></a:rPr><a:t>x</a:t></a:r></a:p></p:txBody>"));
  themeless.parts.erase("ppt/theme/theme1.xml");
  auto plain = load(themeless, "notheme.pptx");
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->shapes.size(), 1u);
  ASSERT_EQ(plain->shapes[0]->paragraphs[0].runs.size(), 1u);
  EXPECT_EQ(plain->shapes[0]->paragraphs[0].runs[0].latinFont, "Arial");
  EXPECT_EQ(plain->shapes[0]->paragraphs[0].runs[0].eastAsianFont, gulim);
  // An empty typeface in the run leaves the faces its list level gives.
  PptxTestDeck empty(sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                        "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr><a:defRPr>"
                        "<a:latin typeface='Level Face'/><a:ea typeface='Level EA'/><a:sym typeface='Level Sym'/>"
                        "</a:defRPr></a:lvl1pPr></a:lstStyle><a:p><a:r><a:rPr><a:latin typeface=''/>"
                        "<a:ea typeface=''/><a:sym typeface=''/></a:rPr><a:t>x</a:t></a:r></a:p></p:txBody>"));
  auto level = load(empty, "emptyface.pptx");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->shapes.size(), 1u);
  ASSERT_EQ(level->shapes[0]->paragraphs[0].runs.size(), 1u);
  EXPECT_EQ(level->shapes[0]->paragraphs[0].runs[0].latinFont, "Level Face");
  EXPECT_EQ(level->shapes[0]->paragraphs[0].runs[0].eastAsianFont, "Level EA");
  EXPECT_EQ(level->shapes[0]->paragraphs[0].runs[0].symbolFont, "Level Sym");
}

// The line-break switches of a paragraph: off when any level of its chain
// turns them off (the paragraph's own setting cannot turn them back on);
// punctuation hangs unless a level says it does not.
TEST_F(PptxFixtureTest, LineBreakSwitchesStayOffOnceALevelTurnsThemOff) {
  const struct {
    const char* level;  // attributes of the list's first level
    const char* own;    // attributes of the paragraph's pPr
    bool latin, eastAsian, hanging;
  } cases[] = {
      {"", "", true, true, true},
      {"latinLnBrk='0' eaLnBrk='0' hangingPunct='0'", "", false, false, false},
      {"latinLnBrk='0' eaLnBrk='0' hangingPunct='0'", "latinLnBrk='1' eaLnBrk='1' hangingPunct='1'", false, false, false},
      {"latinLnBrk='1' eaLnBrk='1' hangingPunct='1'", "latinLnBrk='0' eaLnBrk='0' hangingPunct='0'", false, false, false},
      {"", "latinLnBrk='1' eaLnBrk='1' hangingPunct='1'", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " / " + c.own);
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr " +
                         c.level + "/></a:lstStyle><a:p><a:pPr " + c.own +
                         "/><a:r><a:rPr/><a:t>x</a:t></a:r></a:p></p:txBody>"));
    auto record = load(deck, "breaks.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    ASSERT_EQ(record->shapes[0]->paragraphs.size(), 1u);
    const SlideParagraph& p = record->shapes[0]->paragraphs[0];
    EXPECT_EQ(p.latinLineBreak, c.latin);
    EXPECT_EQ(p.eastAsianLineBreak, c.eastAsian);
    EXPECT_EQ(p.hangingPunctuation, c.hanging);
  }
}

// A shape style's font reference gives its text the theme's major or minor
// face over the presentation's default text style (which named Arial), under
// the shape's own list style and runs.
TEST_F(PptxFixtureTest, StyleFontReferencesGiveTheThemesFace) {
  struct Case {
    const char* ref;
    const char* lstStyle;
    const char* expected;
  } cases[] = {
      {"minor", "", "Minor Face"},
      {"major", "", "Major Face"},
      {"none", "", "Arial"},
      {"minor", "<a:lvl1pPr><a:defRPr><a:latin typeface='Own Face'/></a:defRPr></a:lvl1pPr>", "Own Face"},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(sp(std::string("<p:spPr>") + xfrm(0, 0, 100, 100) + "</p:spPr><p:style><a:lnRef idx='0'>"
                         "<a:schemeClr val='accent1'/></a:lnRef><a:fillRef idx='0'><a:schemeClr val='accent1'/>"
                         "</a:fillRef><a:effectRef idx='0'><a:schemeClr val='accent1'/></a:effectRef>"
                         "<a:fontRef idx='" + c.ref + "'><a:schemeClr val='lt1'/></a:fontRef></p:style>"
                         "<p:txBody><a:bodyPr/><a:lstStyle>" + c.lstStyle + "</a:lstStyle><a:p><a:r><a:rPr/>"
                         "<a:t>x</a:t></a:r></a:p></p:txBody>"));
    std::string& theme = deck.parts["ppt/theme/theme1.xml"];
    theme.replace(theme.find("</a:themeElements>"), 0,
                  "<a:fontScheme name='f'><a:majorFont><a:latin typeface='Major Face'/><a:ea typeface=''/>"
                  "<a:cs typeface=''/></a:majorFont><a:minorFont><a:latin typeface='Minor Face'/>"
                  "<a:ea typeface=''/><a:cs typeface=''/></a:minorFont></a:fontScheme>");
    std::string& presentation = deck.parts["ppt/presentation.xml"];
    presentation.replace(presentation.find("</p:presentation>"), 0,
                         "<p:defaultTextStyle><a:lvl1pPr><a:defRPr><a:latin typeface='Arial'/></a:defRPr>"
                         "</a:lvl1pPr></p:defaultTextStyle>");
    auto record = load(deck, "fontref.pptx");
    ASSERT_NE(record, nullptr) << c.ref;
    ASSERT_EQ(record->shapes.size(), 1u);
    ASSERT_FALSE(record->shapes[0]->paragraphs.empty());
    ASSERT_FALSE(record->shapes[0]->paragraphs[0].runs.empty());
    EXPECT_EQ(record->shapes[0]->paragraphs[0].runs[0].latinFont, c.expected) << c.ref << c.lstStyle;
  }
}

TEST_F(PptxFixtureTest, PresetsDashesEndsAndHiddenShapesReachTheRecord) {
  // Adjust values sit in the slots their names give, whatever their order.
  struct Row {
    const char* geometry;  // prstGeom name
    const char* dash;
    int32_t preset, style;
    const char* guides;
    uint16_t mask;
    int32_t slot, value;
  } rows[] = {{"rect", "solid", 1, 0, "<a:gd name='adj' fmla='val 25000'/>", 0x1, 0, 25000},
              {"ellipse", "dash", 3, 5, "<a:gd name='adj1' fmla='val 25000'/>", 0x1, 0, 25000},
              {"roundRect", "sysDot", 2, 2, "<a:gd name='adj2' fmla='val 40000'/>", 0x2, 1, 40000},
              {"rightArrow", "lgDashDot", 13, 9,
               "<a:gd name='adj2' fmla='val 30000'/><a:gd name='adj1' fmla='val 60000'/>", 0x3, 1, 30000},
              {"noSuchShape", "nonsense", 1, 5, "<a:gd name='x' fmla='val 25000'/>", 0x1, 0, 25000}};
  std::string tree;
  int id = 10;
  for (const Row& r : rows) {
    tree += sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "<a:prstGeom prst='" + r.geometry + "'><a:avLst>" +
                   r.guides + "</a:avLst></a:prstGeom>"
                   "<a:ln w='25400'><a:solidFill><a:srgbClr val='000000'/></a:solidFill><a:prstDash val='" +
                   r.dash + "'/><a:tailEnd type='triangle'/></a:ln></p:spPr>",
               id++);
  }
  tree += "<p:sp><p:nvSpPr><p:cNvPr id='99' name='h' hidden='1'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" +
          xfrm(0, 0, 100, 100) + "</p:spPr></p:sp>";
  PptxTestDeck deck(tree);
  auto record = load(deck, "presets.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 6u);
  for (size_t i = 0; i < 5; ++i) {
    const QbShape& s = *record->shapes[i];
    EXPECT_EQ(s.preset, rows[i].preset) << rows[i].geometry;
    EXPECT_EQ(s.line.dash, rows[i].style) << rows[i].dash;
    EXPECT_EQ(s.line.width, 25400);
    EXPECT_EQ(s.line.tailEnd, 1);
    EXPECT_EQ(s.line.headEnd, 0);
    EXPECT_EQ(s.adjustMask, rows[i].mask) << rows[i].guides;
    EXPECT_EQ(s.adjust[rows[i].slot], rows[i].value) << rows[i].guides;
  }
  EXPECT_TRUE(record->shapes[5]->hidden);
}

// Every preset dash has its pen dash style (0 is solid in the slide
// records); a value outside the table is a dash.
TEST_F(PptxFixtureTest, PresetDashesTakeTheirPenDashStyle) {
  const struct {
    const char* dash;
    int32_t style;
  } rows[] = {{"solid", 0},        {"sysDot", 2},      {"dot", 3},           {"dash", 5},
              {"sysDash", 5},      {"dashDot", 6},     {"sysDashDot", 6},    {"lgDash", 8},
              {"lgDashDot", 9},    {"lgDashDotDot", 10}, {"sysDashDotDot", 11}, {"wavy", 5}};
  std::string tree;
  int id = 10;
  for (const auto& r : rows) {
    tree += sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                   "<a:prstGeom prst='rect'><a:avLst/></a:prstGeom><a:ln w='25400'><a:solidFill>"
                   "<a:srgbClr val='000000'/></a:solidFill><a:prstDash val='" +
                   r.dash + "'/></a:ln></p:spPr>",
               id++);
  }
  PptxTestDeck deck(tree);
  auto record = load(deck, "dashes.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), sizeof rows / sizeof rows[0]);
  for (size_t i = 0; i < record->shapes.size(); ++i) EXPECT_EQ(record->shapes[i]->line.dash, rows[i].style) << rows[i].dash;
}

TEST_F(PptxFixtureTest, StyleFontColourSitsOverInheritedLevelsAndUnderTheShapesOwn) {
  // The master's title and body levels colour their text dark blue (tx2);
  // the shape style's font reference asks for white (lt1).
  const std::string style =
      "<p:style><a:lnRef idx='0'><a:schemeClr val='accent1'/></a:lnRef><a:fillRef idx='0'>"
      "<a:schemeClr val='accent1'/></a:fillRef><a:effectRef idx='0'><a:schemeClr val='accent1'/></a:effectRef>"
      "<a:fontRef idx='minor'><a:schemeClr val='lt1'/></a:fontRef></p:style>";
  const std::string ownLevel =
      "<a:lstStyle><a:lvl1pPr><a:defRPr><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></a:defRPr>"
      "</a:lvl1pPr></a:lstStyle>";
  const std::string runColour = "<a:rPr><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill></a:rPr>";
  struct Case {
    const char* what;
    const char* nvPr;
    bool styled;
    bool shapeLevel;
    bool runOwn;
    uint32_t colour;  // 0x00BBGGRR
  } cases[] = {
      {"title without a style takes the master's", "<p:ph type='title'/>", false, false, false, 0x7D491Fu},
      {"styled title takes the style's", "<p:ph type='title'/>", true, false, false, 0xFFFFFFu},
      {"styled body placeholder takes the style's", "<p:ph idx='1'/>", true, false, false, 0xFFFFFFu},
      {"styled text box takes the style's", "", true, false, false, 0xFFFFFFu},
      {"the shape's own level beats the style", "<p:ph type='title'/>", true, true, false, 0x00FF00u},
      {"the run's own colour beats them all", "<p:ph type='title'/>", true, true, true, 0x0000FFu},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 914400, 914400) + "</p:spPr>" + (c.styled ? style : "") +
                             "<p:txBody><a:bodyPr/>" + (c.shapeLevel ? ownLevel : "") + "<a:p><a:r>" +
                             (c.runOwn ? runColour : "") + "<a:t>x</a:t></a:r></a:p></p:txBody>",
                         3, c.nvPr));
    deck.parts["ppt/slideMasters/slideMaster1.xml"] =
        std::string("<p:sldMaster") + PptxTestDeck::kNs +
        "><p:cSld><p:spTree></p:spTree></p:cSld><p:clrMap bg1='lt1' tx1='dk1' bg2='lt2' tx2='dk2'/>"
        "<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz='4400'><a:solidFill><a:schemeClr val='tx2'/>"
        "</a:solidFill></a:defRPr></a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr><a:defRPr sz='3200'>"
        "<a:solidFill><a:schemeClr val='tx2'/></a:solidFill></a:defRPr></a:lvl1pPr></p:bodyStyle></p:txStyles>"
        "</p:sldMaster>";
    auto record = load(deck, "fontref.pptx");
    ASSERT_NE(record, nullptr) << c.what;
    ASSERT_EQ(record->shapes.size(), 1u) << c.what;
    const QbShape& s = *record->shapes[0];
    ASSERT_EQ(s.paragraphs.size(), 1u) << c.what;
    ASSERT_EQ(s.paragraphs[0].runs.size(), 1u) << c.what;
    EXPECT_EQ(s.paragraphs[0].runs[0].colour, c.colour) << c.what;
  }
}

// A gradient's stops run from the start whatever order they are written in.
TEST_F(PptxFixtureTest, GradientStopsRunInPositionOrder) {
  PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 914400, 914400) +
                       "<a:gradFill><a:gsLst><a:gs pos='100000'><a:srgbClr val='0000FF'/></a:gs>"
                       "<a:gs pos='0'><a:srgbClr val='FF0000'/></a:gs><a:gs pos='50000'><a:srgbClr val='00FF00'/></a:gs>"
                       "</a:gsLst><a:lin ang='0'/></a:gradFill></p:spPr>"));
  auto record = load(deck, "stops.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbFill& f = record->shapes[0]->fill;
  EXPECT_EQ(f.kind, 3);
  ASSERT_EQ(f.stops.size(), 3u);
  const struct {
    int32_t position;
    uint32_t colour;
  } expected[] = {{0, 0x0000FFu}, {50, 0x00FF00u}, {100, 0xFF0000u}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f.stops[i].position, expected[i].position) << i;
    EXPECT_EQ(f.stops[i].colour, expected[i].colour) << i;
  }
  EXPECT_EQ(f.colour, 0x0000FFu);
  EXPECT_EQ(f.colour2, 0xFF0000u);
}

// A diagram's saved drawing may give a shape's text a box of its own: the
// shape keeps its outline and its insets reach the text box; a text box
// that leaves the shape changes nothing.
TEST_F(PptxFixtureTest, DiagramTextBoxesBecomeInsets) {
  struct Case {
    const char* what;
    long x, y, cx, cy;  // the text box, EMU in the drawing
    int32_t insets[4];
  } cases[] = {
      {"box in the upper part", 91440, 91440, 731520, 274320, {144 + 144, 72 + 144, 144 + 144, 72 + 864}},
      {"box over the whole shape", 0, 0, 914400, 914400, {144, 72, 144, 72}},
      {"box outside the shape", -91440, 0, 914400, 914400, {144, 72, 144, 72}},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck = diagramDeck(xfrm(0, 0, 914400, 914400), "<dsp:txXfrm><a:off x='" + std::to_string(c.x) +
                                                                     "' y='" + std::to_string(c.y) + "'/><a:ext cx='" +
                                                                     std::to_string(c.cx) + "' cy='" +
                                                                     std::to_string(c.cy) + "'/></dsp:txXfrm>");
    auto record = load(deck, "diagram.pptx");
    ASSERT_NE(record, nullptr) << c.what;
    ASSERT_EQ(record->shapes.size(), 1u) << c.what;
    ASSERT_EQ(record->shapes[0]->kind, QbShape::kGroup) << c.what;
    const auto& members = static_cast<QbGroup&>(*record->shapes[0]).members;
    ASSERT_EQ(members.size(), 1u) << c.what;
    const QbShape& s = *members[0];
    EXPECT_EQ(s.rect.left, 1440) << c.what;
    EXPECT_EQ(s.rect.right, 2880) << c.what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.insets[i], c.insets[i]) << c.what << " inset " << i;
    ASSERT_EQ(s.paragraphs.size(), 1u) << c.what;
  }
}

// A custom outline's own text rectangle (a:rect) sets the text inside it:
// the insets grow by what the rectangle lies inside the box, at the box's
// drawn size (here a group halves it).
TEST_F(PptxFixtureTest, ACustomShapesTextRectangleBecomesInsets) {
  const std::string path =
      "<a:pathLst><a:path w='100' h='100'><a:moveTo><a:pt x='0' y='0'/></a:moveTo><a:lnTo><a:pt x='100' "
      "y='100'/></a:lnTo></a:path></a:pathLst>";
  struct Case {
    const char* what;
    std::string rect;
    int32_t insets[4];
  } cases[] = {
      {"none", "", {144, 72, 144, 72}},
      {"the box by name", "<a:rect l='l' t='t' r='r' b='b'/>", {144, 72, 144, 72}},
      {"EMU", "<a:rect l='182880' t='0' r='r' b='1645920'/>", {144 + 144, 72, 144, 72 + 144}},
      {"guides", "<a:gdLst><a:gd name='q' fmla='*/ w 1 4'/></a:gdLst><a:rect l='q' t='q' r='r' b='b'/>",
       {144 + 360, 72 + 360, 144, 72}},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id='9' name='g'/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/>"
        "<a:chOff x='0' y='0'/><a:chExt cx='1828800' cy='1828800'/></a:xfrm></p:grpSpPr>" +
        sp("<p:spPr>" + xfrm(0, 0, 1828800, 1828800) + "<a:custGeom>" + c.rect + path +
           "</a:custGeom></p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>abc</a:t></a:r></a:p></p:txBody>") +
        "</p:grpSp>");
    auto record = load(deck, "custom.pptx");
    ASSERT_NE(record, nullptr) << c.what;
    ASSERT_EQ(record->shapes.size(), 1u) << c.what;
    const auto& members = static_cast<QbGroup&>(*record->shapes[0]).members;
    ASSERT_EQ(members.size(), 1u) << c.what;
    const QbShape& s = *members[0];
    EXPECT_EQ(s.rect.right - s.rect.left, 1440) << c.what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.insets[i], c.insets[i]) << c.what << " inset " << i;
  }
}

// A turned diagram shape whose text has a box of its own: the text becomes a
// box of its own at that place, turned by the shape's turn and the box's
// (it was turned with the shape alone, so the text of a shape turned a
// quarter with its box turned back stood on its side).
TEST_F(PptxFixtureTest, TurnedDiagramShapesSetTheirTextInItsOwnTurnedBox) {
  struct Case {
    const char* what;
    int32_t shapeTurn, boxTurn;  // 60000ths of a degree
    int32_t textTurn;            // degrees; -1: no box of its own
  } cases[] = {
      {"turned back upright", 5400000, -5400000, 0},
      {"turned with the shape", 2700000, 0, 45},
      {"turned box of an upright shape", 0, -5400000, 270},
      {"both upright", 0, 0, -1},
  };
  for (const Case& c : cases) {
    const std::string shapeXfrm = "<a:xfrm rot='" + std::to_string(c.shapeTurn) +
                                  "'><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></a:xfrm>";
    PptxTestDeck deck = diagramDeck(shapeXfrm, "<dsp:txXfrm rot='" + std::to_string(c.boxTurn) +
                                                   "'><a:off x='91440' y='182880'/><a:ext cx='457200' "
                                                   "cy='274320'/></dsp:txXfrm>");
    auto record = load(deck, "turneddiagram.pptx");
    ASSERT_NE(record, nullptr) << c.what;
    ASSERT_EQ(record->shapes.size(), 1u) << c.what;
    const auto& members = static_cast<QbGroup&>(*record->shapes[0]).members;
    ASSERT_EQ(members.size(), c.textTurn < 0 ? 1u : 2u) << c.what;
    EXPECT_EQ(members[0]->rotation, c.shapeTurn / 60000) << c.what;
    EXPECT_EQ(members[0]->paragraphs.empty(), c.textTurn >= 0) << c.what;
    if (c.textTurn < 0) continue;
    const QbShape& text = *members[1];
    EXPECT_EQ(text.rotation, c.textTurn) << c.what;
    // The drawing sits at the frame's inch: 1440 + 144 twips across, 1440 +
    // 288 down, 720 by 432 twips.
    EXPECT_EQ(text.rect.left, 1584) << c.what;
    EXPECT_EQ(text.rect.top, 1728) << c.what;
    EXPECT_EQ(text.rect.right, 1584 + 720) << c.what;
    EXPECT_EQ(text.rect.bottom, 1728 + 432) << c.what;
    EXPECT_EQ(text.fill.kind, 0) << c.what;
    EXPECT_FALSE(text.line.visible) << c.what;
    ASSERT_EQ(text.paragraphs.size(), 1u) << c.what;
  }
}

// Space before and after in percent of a line: a line is 100 / 81 of the
// paragraph's largest size, in whole points; the first paragraph keeps no
// space above it and the last none below it. Points are kept as given, and a
// level's percentage gives way to the paragraph's own points.
TEST_F(PptxFixtureTest, ParagraphSpaceInPercentOfALineBecomesPoints) {
  PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 4572000, 2743200) +
                       "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr><a:spcBef><a:spcPct val='20000'/>"
                       "</a:spcBef><a:spcAft><a:spcPct val='50000'/></a:spcAft></a:lvl1pPr></a:lstStyle>"
                       "<a:p><a:r><a:rPr sz='2800'/><a:t>first</a:t></a:r></a:p>"
                       "<a:p><a:r><a:rPr sz='2800'/><a:t>level</a:t></a:r><a:r><a:rPr sz='4000'/><a:t>big</a:t></a:r></a:p>"
                       "<a:p><a:pPr><a:spcBef><a:spcPts val='600'/></a:spcBef><a:spcAft><a:spcPts val='1000'/>"
                       "</a:spcAft></a:pPr><a:r><a:rPr sz='2800'/><a:t>points</a:t></a:r></a:p>"
                       "<a:p><a:r><a:rPr sz='1000'/><a:t>last</a:t></a:r></a:p></p:txBody>"));
  auto record = load(deck, "spacing.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const auto& paragraphs = record->shapes[0]->paragraphs;
  ASSERT_EQ(paragraphs.size(), 4u);
  const struct {
    int32_t before, after;  // twips
  } expected[] = {
      {0, 17 * 20},           // 28 pt × 50 / 81 = 17.28 points after
      {9 * 20, 24 * 20},      // the largest size, 40 pt: 9.87 and 24.69 points
      {120, 200},             // its own points
      {2 * 20, 0},            // 10 pt × 20 / 81 = 2.47 points before
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(paragraphs[i].spaceBefore, expected[i].before) << i;
    EXPECT_EQ(paragraphs[i].spaceAfter, expected[i].after) << i;
  }
}

// A run with a symbol face sets its symbol characters (the private-use codes
// of a symbol font) in that face and the rest in its own: they were drawn in
// the run's face, whose stand-in took them from the Symbol table ("◊" for a
// Wingdings arrow).
TEST_F(PptxFixtureTest, SymbolCharactersTakeTheRunsSymbolFace) {
  PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                       "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:rPr><a:latin typeface='Arial'/>"
                       "<a:sym typeface='Wingdings'/></a:rPr><a:t>\xEF\x83\xA0 go \xEF\x83\xBC</a:t></a:r>"
                       "<a:r><a:rPr><a:latin typeface='Arial'/></a:rPr><a:t>\xEF\x83\xA0</a:t></a:r></a:p></p:txBody>"));
  auto record = load(deck, "symbol.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const std::vector<SlideTextRun>& runs = record->shapes[0]->paragraphs[0].runs;
  struct Piece {
    std::u16string text;
    std::string font;
  };
  const Piece expected[] = {{u"\uF0E0", "Wingdings"}, {u" go ", "Arial"}, {u"\uF0FC", "Wingdings"}, {u"\uF0E0", "Arial"}};
  ASSERT_EQ(runs.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(runs[i].text, expected[i].text) << i;
    EXPECT_EQ(runs[i].latinFont, expected[i].font) << i;
  }
}

// A bullet's size given in points is that size whatever the text's (it was
// drawn at the text's size), one in percent follows the text, and a bullet
// character is the first of those written.
// Hebrew and Arabic slides: a paragraph reads right to left where its
// properties (its own or its list style's) say so, and a run where its
// language is Hebrew or Arabic. Both were read left to right, which put
// their bullets and closing punctuation at the wrong end.
TEST_F(PptxFixtureTest, HebrewAndArabicTextReadsRightToLeft) {
  struct Case {
    const char* lstStyle;
    const char* pPr;
    const char* lang;
    bool paragraph, run;
  } cases[] = {
      {"", "rtl='1'", "he-IL", true, true},
      {"", "", "ar-SA", false, true},
      {"", "rtl='1'", "en-US", true, false},
      {"<a:lvl1pPr rtl='1'/>", "", "he", true, true},
      {"<a:lvl1pPr rtl='1'/>", "rtl='0'", "HE-IL", false, false},
      {"", "", "ar", false, false},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle>" +
                         c.lstStyle + "</a:lstStyle><a:p><a:pPr " + c.pPr + "/><a:r><a:rPr lang='" + c.lang +
                         "'/><a:t>text:</a:t></a:r></a:p></p:txBody>"));
    auto record = load(deck, "rtl.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const SlideParagraph& p = record->shapes[0]->paragraphs[0];
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.rightToLeft, c.paragraph) << c.lstStyle << " " << c.pPr;
    EXPECT_EQ(p.runs[0].rightToLeft, c.run) << c.lang;
  }
}

// A bullet without a colour of its own (none given, or buClrTx over a level's
// buClr) is drawn in the text colour of the paragraph's last run, the colour
// the run's properties give: a paragraph opening with a link had its bullet
// in the link's blue.
TEST_F(PptxFixtureTest, ABulletWithoutItsOwnColourTakesTheTextColourNotTheLinkColour) {
  const std::string green = "<a:solidFill><a:srgbClr val='00FF00'/></a:solidFill>";
  const std::string red = "<a:solidFill><a:srgbClr val='FF0000'/></a:solidFill>";
  struct Case {
    const char* name;
    std::string pPr;
    std::string runs;
    uint32_t bullet;  // 0x00BBGGRR
  } cases[] = {
      {"link", "<a:buChar char='-'/>", "<a:r><a:rPr><a:hlinkClick r:id='rId9'/></a:rPr><a:t>link</a:t></a:r>",
       0x00FF00u},
      {"last run", "<a:buChar char='-'/>",
       "<a:r><a:rPr>" + red + "</a:rPr><a:t>a</a:t></a:r><a:r><a:rPr><a:hlinkClick r:id='rId9'/></a:rPr>"
       "<a:t>b</a:t></a:r>",
       0x00FF00u},
      {"follows text", "<a:buClrTx/><a:buChar char='-'/>", "<a:r><a:rPr>" + red + "</a:rPr><a:t>a</a:t></a:r>",
       0x0000FFu},
      {"own", "<a:buClr><a:srgbClr val='112233'/></a:buClr><a:buChar char='-'/>",
       "<a:r><a:rPr>" + red + "</a:rPr><a:t>a</a:t></a:r>", 0x332211u},
  };
  for (const Case& c : cases) {
    // The shape's list style gives the text green and the bullet grey.
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) +
                         "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr><a:buClr><a:srgbClr val='808080'/>"
                         "</a:buClr><a:defRPr>" +
                         green + "</a:defRPr></a:lvl1pPr></a:lstStyle><a:p><a:pPr>" + c.pPr + "</a:pPr>" + c.runs +
                         "</a:p></p:txBody>"));
    if (c.pPr.find("buClr") == std::string::npos) {
      // Without a bullet colour anywhere.
      const size_t at = deck.parts["ppt/slides/slide1.xml"].find("<a:buClr>");
      deck.parts["ppt/slides/slide1.xml"].erase(at, std::string("<a:buClr><a:srgbClr val='808080'/></a:buClr>").size());
    }
    auto record = load(deck, "bulletcolour.pptx");
    ASSERT_NE(record, nullptr) << c.name;
    ASSERT_EQ(record->shapes.size(), 1u) << c.name;
    const SlideParagraph& p = record->shapes[0]->paragraphs[0];
    EXPECT_EQ(p.bulletColour, c.bullet) << c.name;
  }
}

TEST_F(PptxFixtureTest, BulletSizesInPointsAndPercentAndOneCharacter) {
  struct Case {
    const char* pPr;
    int32_t size;  // hundredths of a point
    std::u16string bullet;
  } cases[] = {
      {"<a:buSzPts val='1200'/><a:buChar char='\xE2\x96\xAA'/>", 1200, u"\u25AA"},
      {"<a:buSzPct val='50000'/><a:buChar char='ab'/>", 1600, u"a"},
      {"<a:buSzPts val='1200'/><a:buSzTx/><a:buChar char='-'/>", 3200, u"-"},
      // A picture bullet shows the round bullet (it showed none).
      {"<a:buBlip><a:blip r:embed='rId9'/></a:buBlip>", 3200, u"\u2022"},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "</p:spPr><p:txBody><a:bodyPr/><a:p><a:pPr>" + c.pPr +
                         "</a:pPr><a:r><a:rPr sz='3200'/><a:t>text</a:t></a:r></a:p></p:txBody>"));
    auto record = load(deck, "bullets.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const SlideParagraph& p = record->shapes[0]->paragraphs[0];
    EXPECT_EQ(p.bulletSize, c.size) << c.pPr;
    EXPECT_EQ(p.bullet, c.bullet) << c.pPr;
  }
}

// A shape's line whose own outline and style give no width is 3/4 point
// (9,525 EMU) wide; it was a point wide. A width either gives stands.
TEST_F(PptxFixtureTest, LinesWithoutAWidthAreThreeQuartersOfAPoint) {
  struct Case {
    const char* ln;
    const char* style;
    int32_t width;
  } cases[] = {
      {"<a:ln><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></a:ln>", "", 9525},
      {"<a:ln w='25400'><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></a:ln>", "", 25400},
      {"", "<p:style><a:lnRef idx='2'><a:srgbClr val='000000'/></a:lnRef><a:fillRef idx='0'><a:srgbClr val='000000'/>"
           "</a:fillRef><a:effectRef idx='0'><a:srgbClr val='000000'/></a:effectRef><a:fontRef idx='minor'/></p:style>",
       25400},
      // From 1001 on the reference counts the line styles again from their
      // first: 1002 is the second.
      {"", "<p:style><a:lnRef idx='1002'><a:srgbClr val='000000'/></a:lnRef><a:fillRef idx='0'><a:srgbClr val='000000'/>"
           "</a:fillRef><a:effectRef idx='0'><a:srgbClr val='000000'/></a:effectRef><a:fontRef idx='minor'/></p:style>",
       25400},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck("<p:sp><p:nvSpPr><p:cNvPr id='3' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" +
                      xfrm(0, 0, 100, 100) + std::string(c.ln) + "</p:spPr>" + c.style + "</p:sp>");
    auto record = load(deck, "line-width.pptx");
    ASSERT_NE(record, nullptr) << c.ln;
    ASSERT_EQ(record->shapes.size(), 1u);
    EXPECT_TRUE(record->shapes[0]->line.visible) << c.ln;
    EXPECT_EQ(record->shapes[0]->line.width, c.width) << c.ln << c.style;
  }
}

// Paragraph alignments by name (a distributed paragraph and an alignment
// not known here are centred), default tab sizes (a size of no width is 100
// twips), levels (one outside the nine is the first) and margins (beyond
// 56 inches none).
TEST_F(PptxFixtureTest, ParagraphAlignmentsAndDefaultTabsByTheirValues) {
  struct Case {
    const char* pPr;
    int32_t align, tab, level = 0, margin = 0;
  } cases[] = {
      {"algn='l'", 0, 0},          {"algn='r'", 1, 0},       {"algn='ctr'", 2, 0},
      {"algn='just'", 3, 0},       {"algn='justLow'", 3, 0}, {"algn='dist'", 2, 0},
      {"algn='thaiDist'", 2, 0},   {"defTabSz='0'", 0, 100}, {"defTabSz='914400'", 0, 1440},
      {"lvl='3'", 0, 0, 3},        {"lvl='9'", 0, 0, 0},     {"lvl='-1'", 0, 0, 0},
      {"marL='914400'", 0, 0, 0, 1440}, {"marL='51206400'", 0, 0, 0, 80640}, {"marL='51206401'", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(sp("<p:spPr>" + xfrm(0, 0, 100, 100) + "</p:spPr><p:txBody><a:bodyPr/><a:p><a:pPr " +
                         c.pPr + "/><a:r><a:t>x</a:t></a:r></a:p></p:txBody>"));
    auto record = load(deck, "align.pptx");
    ASSERT_NE(record, nullptr) << c.pPr;
    ASSERT_EQ(record->shapes.size(), 1u) << c.pPr;
    ASSERT_EQ(record->shapes[0]->paragraphs.size(), 1u) << c.pPr;
    const SlideParagraph& p = record->shapes[0]->paragraphs[0];
    EXPECT_EQ(p.align, c.align) << c.pPr;
    if (c.tab != 0) EXPECT_EQ(p.defaultTab, c.tab) << c.pPr;
    EXPECT_EQ(p.level, c.level) << c.pPr;
    EXPECT_EQ(p.leftMargin, c.margin) << c.pPr;
  }
}

// A slide placeholder takes its place from the first layout placeholder that
// matches it, else from the master's: a body by its index only on the
// layout, by the body type on the master; a date by its type; a placeholder
// without a type (an object) by its index.
TEST_F(PptxFixtureTest, PlaceholdersMatchByTheRulesOfTheirType) {
  auto ph = [](const std::string& attrs, long left) {
    return sp("<p:spPr>" + xfrm(635 * left, 635 * 500, 635 * 800, 635 * 400) + "</p:spPr>", 5,
              "<p:ph " + attrs + "/>");
  };
  const struct {
    const char* slide;  // the slide placeholder's attributes
    int32_t left;       // the left edge it takes, twips
  } kCases[] = {
      {"idx='1'", 2000},                // the layout's object placeholder of index 1
      {"idx='2'", 1000},                // the layout's body of index 2
      {"type='dt'", 3000},              // the layout's date, by its type
      {"type='body' idx='5'", 4000},    // no layout body of index 5: the master's body
      {"type='subTitle' idx='7'", 4000},  // on the master a subtitle takes the body
      // A typeless placeholder the layout lacks takes the master's body, not
      // the master's date of the same index.
      {"idx='3'", 4000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.slide);
    PptxTestDeck deck(sp("<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody>", 3,
                         std::string("<p:ph ") + c.slide + "/>"));
    deck.parts["ppt/slideLayouts/slideLayout1.xml"] =
        std::string("<p:sldLayout") + PptxTestDeck::kNs + "><p:cSld><p:spTree>" + ph("type='body' idx='2'", 1000) +
        ph("idx='1'", 2000) + ph("type='dt' idx='10'", 3000) + "</p:spTree></p:cSld></p:sldLayout>";
    std::string master = deck.parts["ppt/slideMasters/slideMaster1.xml"];
    const std::string emptyTree = "<p:spTree></p:spTree>";
    master.replace(master.find(emptyTree), emptyTree.size(),
                   "<p:spTree>" + ph("type='body' idx='1'", 4000) + ph("type='dt' idx='3'", 5000) + "</p:spTree>");
    deck.parts["ppt/slideMasters/slideMaster1.xml"] = master;
    auto record = load(deck, "placeholders.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    EXPECT_EQ(record->shapes[0]->rect.left, c.left);
  }
}
