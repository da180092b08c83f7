// CSS: lengths, colours, declarations, selectors and the cascade.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "html/HtmlCascade.h"
#include "html/HtmlCss.h"
#include "html/HtmlElement.h"
#include "html/HtmlSource.h"
#include "tests/KrCorpusFiles.h"

namespace {

int32_t Twips(const char* text, int32_t fontSize = 240) {
  HtmlCssLength l;
  if (!HtmlCssParseLength(text, &l)) return -999;
  return HtmlCssResolve(l, fontSize);
}

const HtmlElement* FindById(const HtmlElement* e, const char* id) {
  if (!e->isText() && e->attributeUtf8("id") == id) return e;
  for (const HtmlElement* c : e->children()) {
    const HtmlElement* f = FindById(c, id);
    if (f != nullptr) return f;
  }
  return nullptr;
}

}  // namespace

TEST(HtmlCss, Lengths) {
  struct Case {
    const char* text;
    int32_t twips;
  } cases[] = {
      {"12pt", 240}, {"1in", 1440}, {"2.54cm", 1440}, {"10mm", 567}, {"16px", 240}, {"1pc", 240},
      {"0", 0},      {"1.5em", 360}, {"50%", 120},    {"-.25in", -360}, {"  3PT ", 60},
      {"12furlongs", -999}, {"pt", -999}, {"", -999},
  };
  for (const Case& c : cases) EXPECT_EQ(Twips(c.text), c.twips) << c.text;
}

// Numbers beyond 32 bits saturate instead of wrapping into small or
// negative lengths.
TEST(HtmlCss, HugeNumbersSaturate) {
  const int32_t big = Twips("99999999999999999999999pt");
  EXPECT_GT(big, 1 << 27);
  EXPECT_EQ(Twips("4294967296px"), big);
  EXPECT_LT(Twips("-99999999999999999999in"), -(1 << 27));
  EXPECT_EQ(Twips("1.00000000000000000001pt"), 20);
}

TEST(HtmlCss, Colours) {
  struct Case {
    const char* text;
    uint32_t bgr;
  } cases[] = {
      {"#FF0000", 0x0000FF}, {"#00f", 0xFF0000}, {"red", 0x0000FF}, {"Navy", 0x800000},
      {"rgb(0, 128, 255)", 0xFF8000}, {"rgb(100%,0%,0%)", 0x0000FF}, {"rgb(999,-5,0)", 0x0000FF},
      {"windowtext", 0},
  };
  for (const Case& c : cases) {
    uint32_t v = 1;
    EXPECT_TRUE(HtmlCssParseColour(c.text, &v)) << c.text;
    EXPECT_EQ(v, c.bgr) << c.text;
  }
  uint32_t v = 0;
  EXPECT_FALSE(HtmlCssParseColour("#12345", &v));
  EXPECT_FALSE(HtmlCssParseColour("nosuchcolour", &v));
  EXPECT_TRUE(HtmlParseColourAttribute("00FF00", &v));  // attributes may leave out the "#"
  EXPECT_EQ(v, 0x00FF00u);
}

// The font shorthand: style, variant and weight words lead, then the size,
// a line height after a slash (joined or standing alone), then the family;
// a size word that is no size, or one that starts with the slash, fails.
TEST(HtmlCss, FontShorthandSplits) {
  struct Case {
    const char* value;
    bool ok;
    const char* style;
    const char* weight;
    const char* size;
    const char* lineHeight;
    const char* family;
  };
  const Case cases[] = {
      {"bold 12pt/14pt Arial", true, "", "bold", "12pt", "14pt", "Arial"},
      {"bold 12pt / 14pt Arial", true, "", "bold", "12pt", "14pt", "Arial"},
      {"italic 700 12pt /14pt Arial", true, "italic", "700", "12pt", "14pt", "Arial"},
      {"bold /12pt Arial", false, "", "", "", "", ""},
      {"minor-latin", false, "", "", "", "", ""},
      {"12pt Arial/x", false, "", "", "", "", ""},
      {"normal normal 13px Coming Soon", true, "", "normal", "13px", "", "Coming Soon"},
      {"x-large \"Times New Roman\"", true, "", "", "x-large", "", "\"Times New Roman\""},
      {"bold", true, "", "bold", "", "", ""},
  };
  for (const Case& c : cases) {
    HtmlFontShorthand f;
    EXPECT_EQ(HtmlCssSplitFontShorthand(c.value, &f), c.ok) << c.value;
    if (!c.ok) continue;
    EXPECT_EQ(f.style, c.style) << c.value;
    EXPECT_EQ(f.weight, c.weight) << c.value;
    EXPECT_EQ(f.size, c.size) << c.value;
    EXPECT_EQ(f.lineHeight, c.lineHeight) << c.value;
    EXPECT_EQ(f.family, c.family) << c.value;
  }
  // In a declaration: the line height counts, a lone slash names no face,
  // and a value that is no font value sets nothing.
  HtmlDeclarations d;
  d.parse("font: bold 12pt / 18pt Arial");
  EXPECT_EQ(d.fontFamily, "Arial");
  EXPECT_TRUE(d.has(kCssLineHeight));
  EXPECT_EQ(HtmlCssResolve(d.lineHeight, 240), 360);
  HtmlDeclarations none;
  none.parse("font: italic minor-latin 12pt Arial");
  EXPECT_FALSE(none.has(kCssFontStyle));
  EXPECT_FALSE(none.has(kCssFontSize));
  EXPECT_FALSE(none.has(kCssFontFamily));
}

TEST(HtmlCss, Declarations) {
  HtmlDeclarations d;
  d.parse("font-family: 'Arial Black', sans-serif; FONT-SIZE:14pt; font-weight:700;"
          "text-decoration: underline line-through; margin: 1pt 2pt 3pt; text-align:center;"
          "color:#123456 !important; bogus; : ; line-height:1.5; mso-list:l0 level1 lfo1");
  EXPECT_EQ(d.fontFamily, "Arial Black");
  EXPECT_EQ(HtmlCssResolve(d.fontSize, 240), 280);
  EXPECT_TRUE(d.bold);
  EXPECT_TRUE(d.underline);
  EXPECT_TRUE(d.strike);
  EXPECT_EQ(HtmlCssResolve(d.marginTop, 240), 20);
  EXPECT_EQ(HtmlCssResolve(d.marginRight, 240), 40);
  EXPECT_EQ(HtmlCssResolve(d.marginBottom, 240), 60);
  EXPECT_EQ(HtmlCssResolve(d.marginLeft, 240), 40);
  EXPECT_EQ(d.textAlign, kCssAlignCenter);
  EXPECT_EQ(d.lineHeight.unit, kCssEm);
  EXPECT_EQ(d.lineHeight.value, 1500);
  EXPECT_TRUE((d.important >> kCssColor) & 1);
  // An important value is not overridden by a later plain one.
  HtmlDeclarations later;
  later.parse("color:red; font-weight:normal");
  d.merge(later);
  EXPECT_EQ(d.color, 0x563412u);
  EXPECT_FALSE(d.bold);
  // Word's "Single File Web Page" margins: its own mso-margin-*-alt words are
  // not margins (read as margin-top and margin-bottom "auto" they took the gap
  // between paragraphs away); the plain margins of the same rule are.
  struct {
    const char* text;
    bool top, bottom;
    int32_t topTwips;
  } const word[] = {
      {"mso-margin-top-alt:auto;margin-right:0in;mso-margin-bottom-alt:auto;margin-left:0in", false, false, 0},
      {"mso-margin-top-alt:auto;margin-top:6pt;mso-margin-bottom-alt:auto", true, false, 120},
      {"margin-top:6pt;mso-margin-top-alt:auto", true, false, 120},
  };
  for (const auto& c : word) {
    HtmlDeclarations w;
    w.parse(c.text);
    EXPECT_EQ(((w.set >> kCssMarginTop) & 1) != 0, c.top) << c.text;
    EXPECT_EQ(((w.set >> kCssMarginBottom) & 1) != 0, c.bottom) << c.text;
    if (c.top) EXPECT_EQ(HtmlCssResolve(w.marginTop, 240), c.topTwips) << c.text;
  }
  // Only "hidden" hides: a row of "visibility: collapse" kept its place with
  // its cells emptied.
  struct {
    const char* text;
    bool hidden;
  } const visibility[] = {
      {"visibility:hidden", true}, {"VISIBILITY: HIDDEN", true}, {"visibility:collapse", false},
      {"visibility:visible", false}};
  for (const auto& c : visibility) {
    HtmlDeclarations v;
    v.parse(c.text);
    EXPECT_TRUE((v.set >> kCssVisibility) & 1) << c.text;
    EXPECT_EQ(v.hidden, c.hidden) << c.text;
  }
}

// Rules apply in specificity order, then in sheet order; the style attribute
// comes last; properties inherit into children.
TEST(HtmlCss, CascadeOnAPage) {
  HtmlParseDriver driver;
  const HtmlElement* root = driver.parseText(KrUtf8ToUtf16(
      "<html><head><style>"
      "p {color:red; font-size:10pt} .big {font-size:20pt} p.big {color:green}"
      "#one {color:blue} div p {font-style:italic} div > b {text-decoration:underline}"
      "span:hover {color:yellow} a[href] {color:yellow} @media print { p {color:black} }"
      "@page Section1 {size:8.5in 11in} @font-face {font-family:x}"
      "</style></head><body>"
      "<p id=one class='x BIG'>a</p><p class=big>b</p><div><p id=three style='color:#00ff00'>c"
      "<span id=four>d</span></p><b id=five>e</b><i><b id=six>f</b></i></div>"
      "<font id=seven size=5 color=red face=Arial>g</font><h1 id=eight>h</h1>"
      "<p style='color:green'><a id=nine href=x style='color:inherit;text-decoration:none'>i</a>"
      "<a id=ten href=y>j</a></p>"
      "</body></html>"));
  ASSERT_NE(root, nullptr);
  struct Case {
    const char* id;
    uint32_t colour;
    int32_t size;
    bool italic, underline;
  } cases[] = {
      {"one", 0xFF0000, 400, false, false},    // the id wins over the classes
      {"three", 0x00FF00, 200, true, false},  // the style attribute over the rules
      {"four", 0x00FF00, 200, true, false},   // inherited; :hover never matches
      {"five", kCssNoColour, 240, false, true},
      {"six", kCssNoColour, 240, true, false},  // not a child of the div
      {"seven", 0x0000FF, 346, false, false},  // size 5
      {"eight", kCssNoColour, 480, false, false},
      // A link's own blue and underline give way to the page's rules:
      // "inherit" is the parent's colour (the link stayed blue).
      {"nine", 0x008000, 200, false, false},
      {"ten", 0xFF0000, 200, false, true},
  };
  for (const Case& c : cases) {
    const HtmlElement* e = FindById(root, c.id);
    ASSERT_NE(e, nullptr) << c.id;
    ASSERT_NE(e->style, nullptr) << c.id;
    EXPECT_EQ(e->style->color, c.colour) << c.id;
    EXPECT_EQ(e->style->fontSize, c.size) << c.id;
    EXPECT_EQ(e->style->italic, c.italic) << c.id;
    EXPECT_EQ(e->style->underline, c.underline) << c.id;
  }
  EXPECT_EQ(FindById(root, "seven")->style->fontFamily, "Arial");
  EXPECT_TRUE(FindById(root, "eight")->style->bold);
}

// A sheet of many rules with long selector lists parses in bounded time and
// memory: rules past the limit are dropped, overlong selectors ignored.
TEST(HtmlCss, HostileSheetsAreBounded) {
  std::string sheet;
  for (int i = 0; i < 30000; ++i) sheet += "p.c" + std::to_string(i) + ",";
  sheet += "p {color:red}";
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "div ";
  sheet += deep + "p {color:blue}";
  for (int i = 0; i < 10000; ++i) sheet += "@media screen {";
  HtmlStyleSheet s;
  s.parse(sheet, nullptr);
  EXPECT_LE(s.ruleCount(), HtmlStyleSheet::kMaxRules);
  EXPECT_GT(s.ruleCount(), 0u);
}

// Linked sheets that import each other load once each, and a chain of
// imports is followed this deep at most.
class HtmlCssFiles : public KrTestHeap {};

TEST_F(HtmlCssFiles, LinkedSheetsLoadOnceWithBoundedNesting) {
  const std::string dir = testing::TempDir() + "html_css_" + std::to_string(getpid()) + "_";
  std::vector<std::string> files;
  auto put = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + name, std::ios::binary) << text;
    files.push_back(dir + name);
  };
  put("a.css", "@import url(\"" + dir + "b.css\"); p {color:red}");
  put("b.css", "@import '" + dir + "a.css'; b {font-style:italic}");
  for (int i = 0; i < 12; ++i) {
    put("c" + std::to_string(i) + ".css",
        "@import \"" + dir + "c" + std::to_string(i + 1) + ".css\"; .c" + std::to_string(i) + "{color:blue}");
  }
  HtmlParseDriver driver;
  HtmlElement* root = driver.parseText(KrUtf8ToUtf16(
      "<link rel=stylesheet href='" + dir + "a.css'><link rel=Stylesheet href='" + dir +
      "a.css'><link rel=stylesheet href='" + dir + "c0.css'><p id=p class='c7 c11'>x<b id=b>y</b></p>"));
  ASSERT_NE(root, nullptr);
  const HtmlElement* p = FindById(root, "p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->style->color, 0xFF0000u);  // .c7 (nesting 8) loaded, .c11 not
  EXPECT_TRUE(FindById(root, "b")->style->italic);
  HtmlCascade cascade("");
  cascade.run(root);
  // a and b once each, c0 to c7.
  EXPECT_EQ(cascade.sheetsLoaded(), 2 + HtmlCascade::kMaxSheetNesting);
  for (const std::string& f : files) std::remove(f.c_str());
}

// A link loads the sheet only when its rel is the one word "stylesheet",
// in any case; a rel with another word beside it loads nothing.
TEST_F(HtmlCssFiles, LinkRelMustBeStylesheetAlone) {
  const std::string sheet = testing::TempDir() + "html_css_rel_" + std::to_string(getpid()) + ".css";
  std::ofstream(sheet, std::ios::binary) << "p {color:red}";
  struct Case {
    const char* rel;
    bool loads;
  };
  const Case cases[] = {{"stylesheet", true},          {"StyleSheet", true},          {" STYLESHEET ", true},
                        {"alternate stylesheet", false}, {"stylesheet preload", false}, {"icon", false}};
  for (const Case& c : cases) {
    HtmlParseDriver driver;
    HtmlElement* root = driver.parseText(KrUtf8ToUtf16(std::string("<link rel='") + c.rel + "' href='" + sheet +
                                                       "'><p id=p>x</p>"));
    ASSERT_NE(root, nullptr) << c.rel;
    const HtmlElement* p = FindById(root, "p");
    ASSERT_NE(p, nullptr) << c.rel;
    EXPECT_EQ(p->style->color == 0x0000FFu, c.loads) << c.rel;  // red
  }
  std::remove(sheet.c_str());
}

// Border values: sunken and raised lines become double, dot-dot-dash its
// own dash kind, em widths 240 twips an em, and the words are read up to
// the first that is no colour, style or width (the ones before it count).
TEST(HtmlCss, BorderValuesKeepWhatTheyRecognise) {
  struct Case {
    const char* value;
    bool ok;
    uint32_t type;
    int32_t width;
    uint32_t colour;
    bool none;
  } cases[] = {
      {"2px dotted #ff0000", true, 0x0102, 30, 0x0000FF, false},
      {"groove 1pt", true, 0x0201, 20, 0, false},
      {"ridge 1pt", true, 0x0201, 20, 0, false},
      {"inset 1pt", true, 0x0201, 20, 0, false},
      {"outset 1pt", true, 0x0201, 20, 0, false},
      {"dot-dot-dash 1pt", true, 0x010A, 20, 0, false},
      {"solid 0.25em", true, 0x0101, 60, 0, false},
      {"solid 1pt red foo blue", true, 0x0101, 20, 0x0000FF, false},
      {"foo solid", false, 0x0101, 15, 0, true},
      {"none", true, 0x0101, 15, 0, true},
  };
  for (const Case& c : cases) {
    HtmlCssBorder b;
    EXPECT_EQ(HtmlCssParseBorder(c.value, &b), c.ok) << c.value;
    if (!c.ok) continue;
    EXPECT_EQ(b.type, c.type) << c.value;
    EXPECT_EQ(b.width, c.width) << c.value;
    EXPECT_EQ(b.colour, c.colour) << c.value;
    EXPECT_EQ(b.none, c.none) << c.value;
  }
  // A longhand reads its words while they are of its part: the two widths
  // before "x" spread over the sides (left, top, right, bottom).
  HtmlCssBorder sides[4];
  ASSERT_TRUE(HtmlCssParseBorderPart("1pt 2pt x", HtmlCssBorder::kWidthPart, 4, sides));
  EXPECT_EQ(sides[0].width, 40);
  EXPECT_EQ(sides[1].width, 20);
  EXPECT_EQ(sides[2].width, 40);
  EXPECT_EQ(sides[3].width, 20);
  EXPECT_FALSE(HtmlCssParseBorderPart("x 1pt", HtmlCssBorder::kWidthPart, 4, sides));
}
