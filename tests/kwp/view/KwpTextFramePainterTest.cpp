// The text frame painter: a laid-out frame painted into a recording painter,
// checked by the text runs, fills and lines it draws.
#include <gtest/gtest.h>

#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/records/KrViewport.h"
#include "kwp/view/KwpParagraphShading.h"
#include "kwp/view/KwpTextDecorations.h"
#include "kwp/view/KwpTextFramePainter.h"

namespace {

class Recorder : public KrPainter {
 public:
  struct Text {
    std::u16string text;
    int32_t x, y;
    int32_t shadow;  // the font's shadow colour, -1 none
  };
  std::vector<Text> texts;
  std::vector<std::string> fills;  // "l,t,r,b"
  std::vector<std::string> lines;  // "x1,y1,x2,y2"
  static std::string four(int32_t a, int32_t b, int32_t c, int32_t d) {
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
           std::to_string(d);
  }
  int32_t drawText(const KrString* s, int32_t x, int32_t y, int32_t) override {
    std::u16string t;
    for (int32_t i = 0; i < s->length(); ++i) t += static_cast<char16_t>(s->at(i).ucs);
    texts.push_back({t, x, y, m_pFont != nullptr ? m_pFont->shadowColor : -1});
    return 1;
  }
  bool fillRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
    fills.push_back(four(l, t, r, b));
    return true;
  }
  void fillSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t) override {
    fills.push_back(four(l, t, r, b));
  }
  std::vector<std::string> frames;
  bool frameRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
    frames.push_back(four(l, t, r, b));
    return true;
  }
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    lines.push_back(four(x1, y1, x2, y2));
  }
  std::vector<int32_t> brushKinds;  // the kind of every brush selected
  KrBrush* selectBrush(KrBrush* brush) override {
    if (brush != nullptr) brushKinds.push_back(brush->m_nKind);
    return KrPainter::selectBrush(brush);
  }
  std::vector<uint32_t> penStyles;  // the style of every pen selected
  KrPen* selectPen(KrPen* pen) override {
    if (pen != nullptr) penStyles.push_back(pen->m_nStyle);
    return KrPainter::selectPen(pen);
  }
  std::u16string allText() const {
    std::u16string s;
    for (const Text& t : texts) s += t.text;
    return s;
  }
};

class KwpTextFramePainterTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    // 144 dpi at 100 %: one pixel is ten twips.
    m_vp.dpiX = m_vp.dpiY = 144;
    m_vp.zoom = 10000;
  }
  int32_t paint(Recorder* r, bool layoutFirst = false) {
    return KwpLayout::paintTextFrame(nullptr, r, &m_vp, body(), layoutFirst);
  }
  // Two paragraphs of one line-spacing rule, laid out and painted.
  void paintTwo(uint8_t rule, double value, const std::u16string& a, const std::u16string& b,
                uint16_t props, Recorder* r) {
    clearFrame(body());
    KwpParaProps pp;
    pp.lineRule = rule;
    pp.lineValue = value;
    const uint16_t para = paraProps(pp);
    paragraph(body(), a, props, para);
    paragraph(body(), b, props, para);
    layoutAll(body());
    ASSERT_EQ(paint(r), 1);
  }
  KrViewport m_vp;
};

TEST_F(KwpTextFramePainterTest, DeviceMappingRoundsHalfAwayFromZero) {
  struct Case {
    int32_t twips, dpi, zoom, want;
  } cases[] = {{15, 144, 10000, 2},
               {14, 144, 10000, 1},
               {-15, 144, 10000, -2},
               {1440, 96, 5000, 48},
               {2000000000, 2400, 40000, 2147483647}};
  for (const Case& c : cases) {
    KrViewport v;
    v.dpiX = v.dpiY = c.dpi;
    v.zoom = c.zoom;
    EXPECT_EQ(KwpLayout::toDevicePixels(&v, c.twips, true), c.want) << c.twips;
  }
}

TEST_F(KwpTextFramePainterTest, DrawsEachCharacterAtItsLaidOutPlace) {
  paragraph("Hi there");
  paragraph("second");
  layoutAll(body());
  Recorder r;
  ASSERT_EQ(paint(&r), 1);
  EXPECT_EQ(r.allText(),
            u"Hithere"
            u"second");
  ASSERT_EQ(r.texts.size(), 13u);
  // Latin letters are 100 twips (10 px) wide; the frame's left edge is 144 px.
  KwpLine* first = body()->linkedText()->first();
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(r.texts[i].x, 144 + first->m_cellX.at(i) / 10) << i;
  }
  EXPECT_EQ(r.texts[1].x - r.texts[0].x, 10);
  EXPECT_EQ(r.texts[2].x - r.texts[1].x, 20);  // the space is skipped, not drawn
  // One baseline per line, the second below the first.
  EXPECT_EQ(r.texts[0].y, r.texts[6].y);
  EXPECT_GT(r.texts[7].y, r.texts[0].y);
  // Painting clears the moved bit layout set.
  EXPECT_FALSE(KwpLineState::test(first, KwpLineState::kMoved));
}

// A line thinner than a pixel at the scale it is painted at (a rule drawn
// as a picture a few twips tall, or any line at a thumbnail's scale) is
// still drawn, on the row it falls in: it was left out, and with it the
// objects it holds.
TEST_F(KwpTextFramePainterTest, LinesThinnerThanAPixelAreStillDrawn) {
  paragraph("ab");
  paragraph("cd");
  layoutAll(body());
  struct Case {
    int32_t dpi;
  } cases[] = {{144}, {4}, {2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    m_vp.dpiX = m_vp.dpiY = c.dpi;
    Recorder r;
    KrRect clip(0, 0, 100000, 100000);
    r.setClipRect(&clip);
    ASSERT_EQ(paint(&r), 1);
    EXPECT_EQ(r.allText(), u"abcd");
  }
}

TEST_F(KwpTextFramePainterTest, UnplacedOrPendingFrameDrawsNothingUnlessLaidOutFirst) {
  paragraph("abc");
  Recorder r;
  EXPECT_EQ(paint(&r), 0);
  EXPECT_TRUE(r.texts.empty());
  EXPECT_EQ(paint(&r, true), 1);
  EXPECT_EQ(r.allText(), u"abc");
  // Missing frame and painter are refused.
  EXPECT_EQ(KwpLayout::paintTextFrame(nullptr, nullptr, &m_vp, body(), false), 0);
  EXPECT_EQ(KwpLayout::paintTextFrame(nullptr, &r, &m_vp, nullptr, false), 0);
}

TEST_F(KwpTextFramePainterTest, FrameDrawingReachesThePainterThroughTheDefaultNeighbours) {
  paragraph("xyz");
  KwpPaintViewportScope scope(&m_vp);
  Recorder r;
  KwpNeighbours::current().layoutDrawTextLines(nullptr, &r, body(), nullptr);
  EXPECT_EQ(r.allText(), u"xyz");
}

// A slide line takes all its spacing above its text, and a tighter one
// loses it there: the text moves by the whole spacing. Drawn with four
// fifths of it above, the first line of a loose paragraph stood low.
TEST_F(KwpTextFramePainterTest, SlideLinesTakeTheirSpacingAboveTheText) {
  doc()->m_flags[2] |= 0x08;  // a presentation
  const uint16_t size = charProps(300);  // 15 pt, 30 px
  struct Case {
    double percent;
    int32_t extra;  // twips of spacing on a 300-twip line
  } cases[] = {{100, 0}, {120, 60}, {150, 150}, {80, -60}};
  int32_t plainTop = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    Recorder r;
    ASSERT_NO_FATAL_FAILURE(paintTwo(1, c.percent, u"a", u"b", size, &r));
    ASSERT_EQ(r.texts.size(), 2u);
    KwpLine* first = body()->linkedText()->first();
    KwpLine* second = body()->linkedText()->nextInList(first);
    EXPECT_EQ(second->m_nTop - first->m_nTop, 300 + c.extra);
    // Each line's text moves by its whole spacing: the two baselines keep
    // the lines' pitch.
    EXPECT_EQ(r.texts[1].y - r.texts[0].y, (300 + c.extra) / 10);
    const int32_t top = r.texts[0].y - first->m_nTop / 10;
    if (c.extra == 0) {
      plainTop = top;
      continue;
    }
    EXPECT_EQ(top - plainTop, c.extra / 10);
  }
}

// In Word and RTF documents a multiple or added line spacing stands below
// the line's text, which keeps its place at the top of the line; exact and
// at-least heights, and other documents, still share theirs out above and
// below. Shared out, the single line of a table cell (whose rule gives the
// face's height as a multiple of its size) stood low, its descenders on the
// row's bottom border.
TEST_F(KwpTextFramePainterTest, WordLinesKeepTheirTextAtTheTopOfTheLine) {
  const uint16_t size = charProps(300);  // 15 pt, 30 px
  struct Case {
    const char* what;
    int32_t docType;  // 3 DOC, 7 RTF, 4 plain text
    bool wordLayout;
    uint8_t rule;
    double value;
    bool below;
  } cases[] = {
      {"DOC multiple", 3, true, 1, 140, true},   {"RTF multiple", 7, false, 1, 140, true},
      {"DOC added", 3, true, 0, 200, true},      {"DOC exact", 3, true, 2, 500, false},
      {"DOC at least", 3, true, 3, 500, false},  {"text multiple", 4, false, 1, 140, false},
  };
  // The text's place and the line's spacing under a rule.
  auto drawn = [&](uint8_t rule, double value, int32_t* spacing) {
    clearFrame(body());
    KwpParaProps pp;
    pp.lineRule = rule;
    pp.lineValue = value;
    paragraph(body(), u"a", size, paraProps(pp));
    layoutAll(body());
    Recorder r;
    EXPECT_EQ(paint(&r), 1);
    KwpLine* line = body()->linkedText()->first();
    *spacing = KwpLayout::getLineSpacing(doc(), line, true, false);
    return r.texts.size() == 1 ? r.texts[0].y - line->m_nTop / 10 : -9999;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KwpLayoutDocState::setWordLayout(doc(), c.wordLayout);
    doc()->m_nDocType = c.docType;
    int32_t none = 0, spacing = 0;
    const int32_t plain = drawn(1, 100, &none);
    const int32_t spaced = drawn(c.rule, c.value, &spacing);
    ASSERT_EQ(none, 0);
    ASSERT_GT(spacing, 0);
    EXPECT_NEAR(spaced - plain, c.below ? 0 : spacing / 20, 1);
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

// HWP documents: layout puts a line's baseline at its bottom; the text
// stands on its writer's baseline, 85 % of the line's height down, so that
// descenders stay inside the line (a cell's last line ran over the cell's
// bottom rule). The lines keep their places and pitch.
TEST_F(KwpTextFramePainterTest, HwpTextStandsOnItsWritersBaseline) {
  KwpLayoutDocState::setHwpLayout(doc(), true);
  struct Case {
    int32_t size;
    double percent;
  } cases[] = {{200, 100}, {300, 100}, {300, 160}, {400, 250}, {1000, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Recorder r;
    ASSERT_NO_FATAL_FAILURE(paintTwo(1, c.percent, u"a", u"b", charProps(c.size), &r));
    ASSERT_EQ(r.texts.size(), 2u);
    KwpLine* first = body()->linkedText()->first();
    KwpLine* second = body()->linkedText()->nextInList(first);
    ASSERT_EQ(first->m_nExtentA, c.size);
    ASSERT_EQ(first->m_nExtentB, 0);
    // The glyph cell stands its height above the baseline, less the face's
    // descent (ten twips a pixel).
    const int32_t descent = KwpLayout::getLineFontExtentAt(doc(), first, false, &m_vp);
    const int32_t baseline = r.texts[0].y + c.size / 10 - descent;
    const int32_t top = body()->m_rect.top + first->m_nTop - first->m_nExtentA;
    EXPECT_NEAR(baseline * 10, top + c.size * 85 / 100, 10);
    EXPECT_NEAR((r.texts[1].y - r.texts[0].y) * 10, second->m_nTop - first->m_nTop, 10);
  }
  KwpLayoutDocState::setHwpLayout(doc(), false);
}

TEST_F(KwpTextFramePainterTest, EnDashLabelDrawsAsHyphen) {
  uint16_t label = charProps(200, 0, 8);
  paragraph(body(), u"\u2013", label);
  layoutAll(body());
  Recorder r;
  paint(&r);
  EXPECT_EQ(r.allText(), u"-");
}

// The dash stays a dash where a symbol face draws it: the label's own
// face, or one of the two faces its numbering names for its labels.
TEST_F(KwpTextFramePainterTest, EnDashLabelKeepsItsCodeInASymbolFace) {
  KwpFontRecord symbol;
  symbol.clear();
  symbol.setFaceName("Symbol");
  const uint16_t symbolFont = static_cast<uint16_t>(doc()->m_fonts.findOrAdd(symbol));
  const struct {
    const char* what;
    bool ownFace;
    const char* eastAsian;
    const char* latin;
    std::u16string drawn;
  } kCases[] = {
      {"plain", false, "", "", u"-"},
      {"own face", true, "", "", u"\u2013"},
      {"numbering's Latin face", false, "Times New Roman", "Symbol", u"\u2013"},
      {"numbering's East Asian face", false, "Wingdings", "Times New Roman", u"\u2013"},
      {"numbering's plain faces", false, "Times New Roman", "Arial", u"-"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    clearFrame(body());
    KwpCharProps p;
    p.size = p.altSize = 200;
    p.kindFlags = 8;
    if (c.ownFace) p.latinFont = symbolFont;
    const uint16_t label = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
    KwpLine* line = paragraph(body(), u"\u2013", label);
    KwpNumbering n;
    n.eastAsianFace = KrString(c.eastAsian);
    n.latinFace = KrString(c.latin);
    n.builtinKind = static_cast<uint8_t>(&c - kCases);  // one definition each
    line->m_nNumberingId = doc()->m_numbering.findOrAdd(n) + 1;
    layoutAll(body());
    Recorder r;
    paint(&r);
    EXPECT_EQ(r.allText(), c.drawn);
  }
}

// Arabic is drawn in the forms its layout chose: joined letters and the
// lam-alef ligature, the absorbed lam not at all. Drawn as stored, every
// letter stood isolated.
TEST_F(KwpTextFramePainterTest, ArabicLettersAreDrawnInTheirJoiningForms) {
  paragraph(body(), u"\u0628\u0628\u0628 \u0644\u0627", 0);
  layoutAll(body());
  Recorder r;
  paint(&r);
  std::u16string drawn = r.allText();
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, u"\uFE90\uFE91\uFE92\uFEFB");
}

TEST_F(KwpTextFramePainterTest, ShadedRunsAreFilledPerColour) {
  KwpCharProps p;
  p.size = p.altSize = 200;
  p.hasBackColour = 1;
  p.backColour = 0x00FFFF;
  uint16_t yellow = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
  p.backColour = 0xFF0000;
  uint16_t blue = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
  KwpLine* line = paragraph(body(), u"aabbc");
  for (int32_t i = 0; i < 2; ++i) line->getAt(i)->propIndex = yellow;
  for (int32_t i = 2; i < 4; ++i) line->getAt(i)->propIndex = blue;
  layoutAll(body());
  Recorder r;
  paint(&r);
  ASSERT_EQ(r.fills.size(), 2u);
  EXPECT_EQ(r.fills[0].substr(0, 4), "144,");
  EXPECT_NE(r.fills[0].find(",164,"), std::string::npos);  // the first run ends at 2 letters
  EXPECT_EQ(r.fills[1].substr(0, 4), "164,");
}

// Shadowed characters are drawn with the font's shadow, the others without:
// the shadow bit of a run was never drawn.
TEST_F(KwpTextFramePainterTest, ShadowedRunsCastAShadow) {
  KwpCharProps p;
  p.size = p.altSize = 200;
  p.style = kKwpStyleShadow;
  const uint16_t shadowed = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
  KwpLine* line = paragraph(body(), u"abcd");
  for (int32_t i = 1; i < 3; ++i) line->getAt(i)->propIndex = shadowed;
  layoutAll(body());
  Recorder r;
  paint(&r);
  ASSERT_EQ(r.allText(), u"abcd");
  std::vector<bool> cast;
  for (size_t i = 0; i < r.texts.size(); ++i) {
    for (size_t k = 0; k < r.texts[i].text.size(); ++k) cast.push_back(r.texts[i].shadow != -1);
  }
  EXPECT_EQ(cast, (std::vector<bool>{false, true, true, false}));
}

// On a slide a highlighted run's band covers its line, from the line's top
// to its bottom, spacing included: centred on the drawn baseline with half
// the spacing either side, it stood a third of a line high.
TEST_F(KwpTextFramePainterTest, SlideHighlightsCoverTheirLine) {
  doc()->m_flags[2] |= 0x08;  // a presentation
  KwpCharProps p;
  p.size = p.altSize = 300;
  p.hasBackColour = 1;
  p.backColour = 0x00FFFF;
  const uint16_t marked = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
  for (double percent : {100.0, 150.0}) {
    SCOPED_TRACE(percent);
    clearFrame(body());
    KwpParaProps pp;
    pp.lineRule = 1;
    pp.lineValue = percent;
    paragraph(body(), u"ab", marked, paraProps(pp));
    layoutAll(body());
    Recorder r;
    paint(&r);
    ASSERT_EQ(r.fills.size(), 1u);
    int32_t l = 0, t = 0, rt = 0, b = 0;
    ASSERT_EQ(std::sscanf(r.fills[0].c_str(), "%d,%d,%d,%d", &l, &t, &rt, &b), 4);
    KwpLine* line = body()->linkedText()->first();
    const int32_t lineTop = body()->m_rect.top + line->m_nTop - line->m_nExtentA;
    const int32_t lineBottom = body()->m_rect.top + line->m_nTop + (percent == 150.0 ? 150 : 0);
    EXPECT_NEAR(t, lineTop / 10, 1);
    EXPECT_NEAR(b, lineBottom / 10, 1);
  }
}

// A shaded run's band hangs from the laid-out baseline moved down by half
// the spacing: from the line's top to its baseline plus its spacing, a
// pixel more either way without spacing, wherever the text is drawn. Taken
// from the drawn text, it rose by the em box's lift, and with the spacing
// kept below Word's text by half the spacing, over the line above.
TEST_F(KwpTextFramePainterTest, ShadingBandsHangFromTheLaidOutBaseline) {
  KwpCharProps p;
  p.size = p.altSize = 300;  // 15 pt, 30 px
  p.hasBackColour = 1;
  p.backColour = 0x00FFFF;
  const uint16_t marked = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
  struct Case {
    const char* what;
    int32_t docType;  // 3 DOC, 7 RTF, 4 plain text
    bool wordLayout;
    uint8_t rule;
    double value;
  } cases[] = {
      {"DOC single", 3, true, 1, 100},    {"DOC double", 3, true, 1, 200},
      {"RTF multiple", 7, false, 1, 150}, {"DOC added", 3, true, 0, 200},
      {"DOC exact", 3, true, 2, 500},     {"text multiple", 4, false, 1, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KwpLayoutDocState::setWordLayout(doc(), c.wordLayout);
    doc()->m_nDocType = c.docType;
    Recorder r;
    ASSERT_NO_FATAL_FAILURE(paintTwo(c.rule, c.value, u"ab", u"cd", marked, &r));
    ASSERT_EQ(r.fills.size(), 2u);
    KwpLine* line = body()->linkedText()->first();
    for (size_t k = 0; k < 2; ++k, line = body()->linkedText()->nextInList(line)) {
      SCOPED_TRACE(k);
      int32_t l = 0, t = 0, rt = 0, b = 0;
      ASSERT_EQ(std::sscanf(r.fills[k].c_str(), "%d,%d,%d,%d", &l, &t, &rt, &b), 4);
      const int32_t spacing = KwpLayout::getLineSpacing(doc(), line, true, false);
      const int32_t position = body()->m_rect.top + line->m_nTop;
      const int32_t extra = spacing > 0 ? 0 : 1;
      EXPECT_NEAR(t, (position - line->m_nExtentA) / 10 - extra, 1);
      EXPECT_NEAR(b, (position + std::max(spacing, 0)) / 10 + extra, 1);
    }
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

TEST_F(KwpTextFramePainterTest, AdjacentParagraphsWithOneSettingShareOneShadeAndOneBox) {
  KwpParaProps pp;
  pp.shadeColour = 0x00FF00;
  pp.borderSides = 15;
  uint16_t boxed = paraProps(pp);
  paragraph(body(), u"one", 0, boxed);
  paragraph(body(), u"two", 0, boxed);
  paragraph(body(), u"plain");
  layoutAll(body());
  Recorder r;
  paint(&r);
  ASSERT_EQ(r.fills.size(), 1u);
  ASSERT_EQ(r.frames.size(), 1u);
  // Both cover the two lines: from above the first to below the second.
  KwpLine* second = body()->linkedText()->nextInList(body()->linkedText()->first());
  int32_t bottom = std::stoi(r.frames[0].substr(r.frames[0].rfind(',') + 1));
  EXPECT_GT(bottom, (body()->m_rect.top + second->m_nTop) / 10);
  // A shadowed box narrower than 2 pixels gets 2-pixel strips.
  clearFrame(body());
  pp.shadeColour = 0xFFFFFFFFu;
  pp.borderSides = 47;
  pp.borderAttrA = 5;
  paragraph(body(), u"shadow", 0, paraProps(pp));
  layoutAll(body());
  r.fills.clear();
  r.frames.clear();
  paint(&r);
  ASSERT_EQ(r.fills.size(), 2u);
  ASSERT_EQ(r.frames.size(), 1u);
  int32_t l, t, rt, b;
  ASSERT_EQ(sscanf(r.fills[0].c_str(), "%d,%d,%d,%d", &l, &t, &rt, &b), 4);
  EXPECT_EQ(b - t, 2);
}

// A patterned paragraph shading fills its run with the pattern's brush, a
// plain one with its colour: the pattern was dropped, and a 15 % screen in
// black filled the paragraph black.
TEST_F(KwpTextFramePainterTest, PatternedParagraphShadingFillsWithItsPattern) {
  for (uint8_t pattern : {uint8_t{2}, uint8_t{255}}) {
    SCOPED_TRACE(pattern);
    clearFrame(body());
    KwpParaProps pp;
    pp.shadeColour = 0;
    pp.shadeBackColour = 0xFFFFFF;
    pp.shadePattern = pattern;
    paragraph(body(), u"screened", 0, paraProps(pp));
    layoutAll(body());
    Recorder r;
    paint(&r);
    ASSERT_EQ(r.fills.size(), 1u);
    ASSERT_FALSE(r.brushKinds.empty());
    EXPECT_EQ(r.brushKinds.front(), pattern == 255 ? KrBrush::kSolid : KrBrush::kPattern);
  }
}

// A boxed paragraph between paragraphs of its own style with contextual
// spacing has no space before or after in the layout (by Word's rules the
// larger of a space after and the next space before is kept, and contextual
// spacing drops the space after); its box took the nominal spacing anyway,
// and its rules ran through the text above and below.
TEST_F(KwpTextFramePainterTest, ParagraphBoxKeepsOffItsNeighboursText) {
  for (bool word : {true, false}) {
    SCOPED_TRACE(word ? "Word layout" : "plain layout");
    KwpLayoutDocState::setWordLayout(doc(), word);
    KwpParaProps plain;
    plain.spaceBefore = 320;
    plain.spaceAfter = 320;
    plain.paraFlags = 0x10;
    KwpParaProps boxed = plain;
    boxed.borderSides = 15;
    boxed.borderWidth = 45;
    boxed.borderWords[1] = 20;
    boxed.borderWords[3] = 20;
    clearFrame(body());
    KwpLine* above = paragraph(body(), u"above", 0, paraProps(plain));
    KwpLine* box = paragraph(body(), u"boxed", 0, paraProps(boxed));
    KwpLine* below = paragraph(body(), u"below", 0, paraProps(plain));
    layoutAll(body());
    ASSERT_TRUE(KwpLineState::laidOut(below));
    KrRect r;
    ASSERT_EQ(KwpLayout::getLineBorderRect(doc(), body(), box, &r), 1);
    const int32_t top = body()->m_rect.top;
    const int32_t aboveBottom = top + above->m_nTop + above->m_nExtentB +
                                KwpLayout::getLineSpacing(doc(), above, true, true);
    const int32_t belowTop = top + below->m_nTop - below->m_nExtentA;
    EXPECT_GE(r.top, aboveBottom - boxed.borderWidth / 2);
    EXPECT_LE(r.bottom, belowTop + boxed.borderWords[3] + boxed.borderWidth);
    // Without contextual spacing the box takes its space after.
    clearFrame(body());
    plain.paraFlags = 0;
    boxed.paraFlags = 0;
    paragraph(body(), u"above", 0, paraProps(plain));
    box = paragraph(body(), u"boxed", 0, paraProps(boxed));
    paragraph(body(), u"below", 0, paraProps(plain));
    layoutAll(body());
    KrRect spaced;
    ASSERT_EQ(KwpLayout::getLineBorderRect(doc(), body(), box, &spaced), 1);
    EXPECT_GE(spaced.bottom - r.bottom, boxed.spaceAfter);
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

// A double paragraph border is two lines a third of its width either side of
// the edge, as a box or side by side; it was one line.
TEST_F(KwpTextFramePainterTest, DoubleParagraphBordersDrawTwoLines) {
  KwpParaProps pp;
  pp.borderSides = 15;
  pp.borderLine1 = 2;
  pp.borderWidth = 60;
  paragraph(body(), u"boxed", 0, paraProps(pp));
  layoutAll(body());
  Recorder r;
  paint(&r);
  ASSERT_EQ(r.frames.size(), 2u);
  int32_t l1, t1, r1, b1, l2, t2, r2, b2;
  ASSERT_EQ(sscanf(r.frames[0].c_str(), "%d,%d,%d,%d", &l1, &t1, &r1, &b1), 4);
  ASSERT_EQ(sscanf(r.frames[1].c_str(), "%d,%d,%d,%d", &l2, &t2, &r2, &b2), 4);
  EXPECT_EQ(l2 - l1, 4);
  EXPECT_EQ(t2 - t1, 4);
  EXPECT_EQ(r1 - r2, 4);
  EXPECT_EQ(b1 - b2, 4);
  // Top and bottom only: two lines each.
  clearFrame(body());
  pp.borderSides = 3;
  paragraph(body(), u"ruled", 0, paraProps(pp));
  layoutAll(body());
  r.frames.clear();
  r.lines.clear();
  paint(&r);
  EXPECT_TRUE(r.frames.empty());
  EXPECT_EQ(r.lines.size(), 4u);
  // A single border stays one line a side.
  clearFrame(body());
  pp.borderLine1 = 1;
  paragraph(body(), u"single", 0, paraProps(pp));
  layoutAll(body());
  r.lines.clear();
  paint(&r);
  EXPECT_EQ(r.lines.size(), 2u);
}

// A dotted or dashed paragraph border strokes with the pen style of its dash
// kind, boxed or as sides; it was always stroked solid.
TEST_F(KwpTextFramePainterTest, DottedAndDashedParagraphBordersStrokeWithTheirDash) {
  struct Case {
    uint32_t sides;
    uint8_t dash;
    uint32_t penStyle;  // 0 and 1 draw solid
  } cases[] = {{15, 2, 2}, {2, 2, 2}, {15, 5, 5}, {3, 11, 11}, {15, 1, 0}, {2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sides) + "/" + std::to_string(c.dash));
    clearFrame(body());
    KwpParaProps pp;
    pp.borderSides = c.sides;
    pp.borderLine2 = c.dash;
    paragraph(body(), u"bordered", 0, paraProps(pp));
    layoutAll(body());
    Recorder r;
    paint(&r);
    ASSERT_EQ(r.frames.size() + r.lines.size(), c.sides == 15 ? 1u : c.sides == 3 ? 2u : 1u);
    ASSERT_FALSE(r.penStyles.empty());
    EXPECT_EQ(r.penStyles.front(), c.penStyle);
  }
}

// The short rule above the notes comes once per frame, above the first line
// that belongs to a note: footnote settings in a note area, endnote settings
// in a body frame; never above body text or a later note.
TEST_F(KwpTextFramePainterTest, NoteSeparatorIsDrawnOnceAboveTheFirstNoteLine) {
  KwpParaProps spaced;
  spaced.spaceBefore = 120;
  const uint16_t before = paraProps(spaced);
  auto noteLine = [&](KwpFrame* f, const char* text, int32_t note) {
    KwpLine* l = paragraph(f, std::u16string(text, text + std::strlen(text)), 0, before);
    l->m_nGroupRef = note;
    return l;
  };
  auto expectedRule = [&](KwpFrame* f, KwpLine* l, int32_t above, int32_t length) {
    KrRect text;
    KwpLayout::getLineTextRect(doc(), f, l, &text);
    KrRect r(f->m_rect.left, text.top - above, f->m_rect.left + length, text.top - above);
    m_vp.rectToDevice(&r, true);
    return Recorder::four(r.left, r.top, r.right, r.top);
  };
  KwpNoteSettings* foot = doc()->getFootnoteSettings();
  KwpNoteSettings* end = doc()->getEndnoteSettings();
  foot->separatorLength = 2835;
  end->separatorLength = 1440;

  // A note area holding two notes: one rule, above note 1's first line,
  // its paragraph's space-before higher; a Word-laid-out document's rule
  // stands 0.1 cm above the notes instead.
  KwpFrame* area = newFrame(kKwpFrameNotes, KrRect(1440, 14000, 10466, 15398));
  KwpLine* first = noteLine(area, "one", 1);
  noteLine(area, "more", 1);
  noteLine(area, "two", 2);
  layoutAll(area);
  for (bool word : {false, true}) {
    KwpLayoutDocState::setWordLayout(doc(), word);
    Recorder r;
    ASSERT_EQ(KwpLayout::paintTextFrame(nullptr, &r, &m_vp, area, false), 1);
    ASSERT_EQ(r.lines.size(), 1u) << word;
    EXPECT_EQ(r.lines[0], expectedRule(area, first, word ? 62 : 120, 2835)) << word;
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
  // A vertically aligned area sets no rule above its first line.
  for (uint8_t align : {1, 2}) {
    const uint8_t saved = area->m_nFlags0;
    area->m_nFlags0 = static_cast<uint8_t>((saved & ~0x0C) | (align << 2));
    Recorder r;
    KwpLayout::paintTextFrame(nullptr, &r, &m_vp, area, false);
    area->m_nFlags0 = saved;
    EXPECT_TRUE(r.lines.empty()) << int(align);
  }
  foot->separatorSwitch = 0;
  {
    Recorder r;
    KwpLayout::paintTextFrame(nullptr, &r, &m_vp, area, false);
    EXPECT_TRUE(r.lines.empty()) << "the document asked for no separator";
  }

  // Body text alone draws no rule; endnotes after it draw the endnote one.
  paragraph("body text");
  layoutAll(body());
  {
    Recorder r;
    paint(&r);
    EXPECT_TRUE(r.lines.empty());
  }
  KwpLine* endnote = noteLine(body(), "end one", 1);
  noteLine(body(), "end two", 2);
  layoutAll(body());
  Recorder r;
  paint(&r);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], expectedRule(body(), endnote, 120, 1440));
}

// Painting that lays pending text out first and so adds pages asks for the
// whole document to be drawn again (the pages after this one moved); one
// that adds none asks for nothing.
TEST_F(KwpTextFramePainterTest, PaintThatAddsPagesAsksForAWholeRedraw) {
  for (int32_t i = 0; i < 80; ++i) paragraph("line of text");
  const int32_t pagesBefore = doc()->getPageCount();
  const uint32_t requestsBefore = doc()->m_nRedrawRequests;
  Recorder r;
  paint(&r, true);
  ASSERT_GT(doc()->getPageCount(), pagesBefore) << "the text runs onto a second page";
  EXPECT_GT(doc()->m_nRedrawRequests, requestsBefore);
  const uint32_t afterFirst = doc()->m_nRedrawRequests;
  Recorder again;
  paint(&again, true);
  EXPECT_EQ(doc()->m_nRedrawRequests, afterFirst);
}

// A reflowed document draws only the lines its view shows: a view a few
// pixels high above the body's first line shows none of them; the same view
// of a paged document still draws them all (its pages are drawn whole).
TEST_F(KwpTextFramePainterTest, ReflowedFrameDrawsOnlyWhatItsViewShows) {
  paragraph("first");
  paragraph("second");
  layoutAll(body());
  KwpView* view = &doc()->m_view;
  view->setSurfaceSize(800, 2);
  struct Case {
    bool reflow;
    std::u16string drawn;
  } cases[] = {{false, u"firstsecond"}, {true, u""}};
  for (const Case& c : cases) {
    KwpLayoutDocState::setReflow(doc(), c.reflow);
    Recorder r;
    KwpLayout::paintTextFrame(view, &r, &m_vp, body(), false);
    KwpLayoutDocState::setReflow(doc(), false);
    EXPECT_EQ(r.allText(), c.drawn) << c.reflow;
  }
  view->setSurfaceSize(0, 0);
}

TEST_F(KwpTextFramePainterTest, PageBreakLabelGoesToScreensNotRecorders) {
  uint16_t pageBreak = charProps(200, 0, 1);
  KwpLine* l = paragraph(body(), u"ab", 0, 0, false);
  KwpItemList* list = new KwpItemList(3);
  for (int32_t i = 0; i < 3; ++i) list->cellAt(i)->code = l->getAt(i < 2 ? i : 1)->code;
  list->cellAt(2)->code = 10;
  list->cellAt(2)->propIndex = pageBreak;
  l->setCells(list);
  layoutAll(body());
  KwpLayoutDocState::of(doc())->showMarks = 1;
  Recorder screen;
  paint(&screen);
  EXPECT_EQ(screen.allText().substr(0, 2), u"ab");
  EXPECT_FALSE(screen.lines.empty());  // the label's rule
  Recorder recorder;
  recorder.m_nFlags |= KwpLayout::kPainterRecords;
  paint(&recorder);
  EXPECT_EQ(recorder.allText(), u"ab");
  EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(KwpTextFramePainterTest, ParagraphMarksShowOnlyWhenAskedAndNotWhileTheEngineIsBusy) {
  paragraph("a");
  layoutAll(body());
  Recorder hidden;
  paint(&hidden);
  EXPECT_TRUE(hidden.lines.empty()) << "marks are hidden unless the host shows them";
  EXPECT_EQ(hidden.allText(), u"a");
  KwpLayoutDocState::of(doc())->showMarks = 1;
  Recorder shown;
  paint(&shown);
  EXPECT_EQ(shown.lines.size(), 4u);  // the paragraph-end arrow
  KwpLayoutEnv::current().busy = 1;
  Recorder busy;
  paint(&busy);
  KwpLayoutEnv::current().busy = 0;
  EXPECT_TRUE(busy.lines.empty());
  EXPECT_EQ(busy.allText(), u"a");
  // Nor in the view environment's single-view state.
  KwpLayoutEnv::current().singleView = 1;
  Recorder single;
  paint(&single);
  KwpLayoutEnv::current().singleView = 0;
  EXPECT_TRUE(single.lines.empty());
  EXPECT_EQ(single.allText(), u"a");
  EXPECT_EQ(KwpLayoutDocState::of(doc())->hideMarks, 0);  // the setting is back
  // A second view of the document and a page rendered into an image show
  // none either, unless the rendering asks for them (whatever the host's
  // setting).
  KwpView* view = &doc()->m_view;
  struct Case {
    uint8_t dualView;
    int32_t pointerState;
    uint8_t renderMarks, hostShows;
    size_t lines;
  } cases[] = {{0, 0, 0, 1, 4u},  {1, 0, 0, 1, 0u},  {0, 15, 0, 1, 0u},
               {0, 15, 1, 1, 4u}, {0, 15, 1, 0, 4u}, {0, 0, 1, 0, 0u}};
  for (const Case& c : cases) {
    view->dualView = c.dualView;
    view->pointerState = c.pointerState;
    view->renderMarks = c.renderMarks;
    KwpLayoutDocState::of(doc())->showMarks = c.hostShows;
    Recorder r;
    KwpLayout::paintTextFrame(view, &r, &m_vp, body(), false);
    EXPECT_EQ(r.lines.size(), c.lines) << int(c.dualView) << " " << c.pointerState << " "
                                       << int(c.renderMarks) << " " << int(c.hostShows);
    EXPECT_EQ(r.allText(), u"a");
    EXPECT_EQ(KwpLayoutDocState::of(doc())->hideMarks, 0);
  }
  view->dualView = 0;
  view->pointerState = 0;
  view->renderMarks = 0;
}

// Characters outside the area being drawn are skipped; one widened past
// 100 % is tested over its scaled width, and one with emphasis dots over
// half a character more on either side.
TEST_F(KwpTextFramePainterTest, WidenedAndEmphasisedCharactersCountTheirReachWhenClipped) {
  class Clipped : public Recorder {
   public:
    KrRect clip;
    KrRect getClipRect() override { return clip; }
  };
  struct Case {
    const char* what;
    int16_t scale;
    uint8_t emphasis;
    int32_t pastCell;  // the area's left edge, in character widths past b's cell
    bool drawn;
  } cases[] = {
      {"plain, just past", 100, 0, 0, false},
      {"emphasis, just past", 100, 1, 0, true},
      {"emphasis, a width past", 100, 1, 1, false},
      {"scaled 200 %, just past", 200, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearFrame(body());
    KwpCharProps cp;
    cp.size = cp.altSize = 240;
    cp.widthScale = c.scale;
    cp.emphasisKind = c.emphasis;
    const uint16_t props = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(cp));
    paragraph(body(), u"abc", props);
    layoutAll(body());
    Recorder whole;
    ASSERT_EQ(paint(&whole), 1);
    int32_t bx = -1, cx = -1;
    for (const Recorder::Text& t : whole.texts) {
      if (t.text == u"b") bx = t.x;
      if (t.text == u"c") cx = t.x;
    }
    ASSERT_GE(bx, 0);
    ASSERT_GT(cx, bx + 4);
    Clipped r;
    r.clip = KrRect(cx + 1 + c.pastCell * (cx - bx), -100000, 100000, 100000);
    ASSERT_EQ(paint(&r), 1);
    bool sawB = false;
    for (const Recorder::Text& t : r.texts) sawB = sawB || t.text == u"b";
    EXPECT_EQ(sawB, c.drawn);
  }
}

// A page field whose drawn number is wider than the room its line gives it
// (the room taken away after layout) pushes the rest of the line right when
// the environment asks for it, and overlaps what follows otherwise.
TEST_F(KwpTextFramePainterTest, WideFieldPushesTheRestOfItsLineOnlyWhenAsked) {
  const uint16_t field = charProps(200, 0, 9);
  KwpLine* l = paragraph(body(), u"A#BC");
  l->getAt(1)->propIndex = field;
  l->getAt(1)->code = 136;  // the page count
  layoutAll(body());
  ASSERT_GT(l->m_cellX.count(), 4u);
  const int32_t fieldAt = l->m_cellX.at(1);
  const int32_t laidRoom = l->m_cellX.at(2) - fieldAt;
  ASSERT_GT(KwpLayout::toDevicePixels(&m_vp, laidRoom, true), 1) << "the number takes room";
  // One pixel of room left to the field.
  const int32_t cut = laidRoom - 10;
  for (uint32_t i = 2; i < l->m_cellX.count(); ++i) l->m_cellX.set(i, l->m_cellX.at(i) - cut);
  auto gapAfterField = [](const Recorder& r) {
    int32_t fieldX = -1, bX = -1;
    for (const Recorder::Text& t : r.texts) {
      if (t.text == u"1") fieldX = t.x;
      if (t.text == u"B") bX = t.x;
    }
    EXPECT_GE(fieldX, 0);
    EXPECT_GE(bX, 0);
    return bX - fieldX;
  };
  struct Case {
    uint8_t push;
    int32_t gapPx;
  } cases[] = {{0, 1}, {1, KwpLayout::toDevicePixels(&m_vp, laidRoom, true)}};
  for (const Case& c : cases) {
    KwpLayoutEnv::current().fieldWidthPush = c.push;
    Recorder r;
    paint(&r);
    KwpLayoutEnv::current().fieldWidthPush = 0;
    EXPECT_NEAR(gapAfterField(r), c.gapPx, 1) << "push " << int(c.push);
  }
}

class KwpDecorationTest : public KwpTextFramePainterTest {
 protected:
  // A laid-out one-line paragraph; every character takes the record.
  KwpLine* line(const std::u16string& text, const KwpCharProps& p) {
    uint16_t idx = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
    KwpLine* l = paragraph(body(), text, idx);
    layoutAll(body());
    return l;
  }
  static KwpCharProps props(int32_t size) {
    KwpCharProps p;
    p.size = p.altSize = static_cast<uint16_t>(size);
    return p;
  }
};

TEST_F(KwpDecorationTest, WordsOnlyUnderlineLeavesTheSpaceBare) {
  KwpCharProps p = props(200);
  p.style |= 0x2000;
  p.underlineStyle = 2;
  KwpLine* l = line(u"ab cd", p);
  Recorder r;
  KwpLayout::paintLineDecorations(nullptr, &r, &m_vp, body(), l, 0, 100, 1, 4);
  ASSERT_EQ(r.fills.size(), 2u) << r.fills.size();
  // "ab" spans 0..20 (+1), "cd" starts after the space at 30. Both run
  // under the letters: the line's descent (4) and a twelfth of the size (1)
  // to the letters' baseline, and a twelfth more below it.
  EXPECT_EQ(r.fills[0].substr(0, 5), "0,106");
  EXPECT_EQ(r.fills[1].substr(0, 6), "30,106");
  // Single underline draws one segment over the space.
  r.fills.clear();
  clearFrame(body());
  p.underlineStyle = 1;
  l = line(u"ab cd", p);
  KwpLayout::paintLineDecorations(nullptr, &r, &m_vp, body(), l, 0, 100, 1, 4);
  EXPECT_EQ(r.fills.size(), 1u);
}

// An underlined right-to-left word is underlined under all its letters:
// its letters stand right to left, and the run was stretched as if they
// went the other way, so that it covered only the letters between the
// first and the last.
TEST_F(KwpDecorationTest, UnderlinedRightToLeftWordIsUnderlinedWhole) {
  KwpCharProps p = props(200);
  p.style |= 0x2000;
  p.underlineStyle = 1;
  KwpLine* l = line(u"\u05D0\u05D1\u05D2\u05D3", p);
  ASSERT_EQ(l->m_cellX.at(3), 0);  // the last letter stands leftmost
  Recorder r;
  KwpLayout::paintLineDecorations(nullptr, &r, &m_vp, body(), l, 0, 100, 1, 4);
  ASSERT_EQ(r.fills.size(), 1u);
  int32_t l0 = 0, t0 = 0, r0 = 0, b0 = 0;
  ASSERT_EQ(std::sscanf(r.fills[0].c_str(), "%d,%d,%d,%d", &l0, &t0, &r0, &b0), 4) << r.fills[0];
  // The four letters, ten pixels each, span 0..40.
  EXPECT_EQ(l0, 0);
  EXPECT_GE(r0, 40);
  EXPECT_LE(r0, 41);
}

TEST_F(KwpDecorationTest, UnderlineColourChangeSplitsTheRun) {
  KwpCharProps p = props(200);
  p.style |= 0x2000;
  p.underlineStyle = 1;
  uint16_t red = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
  p.underlineColour = 0x00FF00;
  uint16_t green = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
  KwpLine* l = paragraph(body(), u"ab", red);
  l->getAt(1)->propIndex = green;
  layoutAll(body());
  Recorder r;
  KwpLayout::paintLineDecorations(nullptr, &r, &m_vp, body(), l, 0, 100, 1, 4);
  EXPECT_EQ(r.fills.size(), 2u);
}

// An underline run is drawn in its own kind: a double underline was one bar.
// Single and words-only runs stay the plain bar; the others are stroked
// with the pen of their kind.
TEST_F(KwpDecorationTest, UnderlineKindsKeepTheirShape) {
  struct Strokes : Recorder {
    std::vector<std::string> pens;  // "s<style> c<compound> w<width>"
    void moveTo(double, double) override {
      pens.push_back("s" + std::to_string(m_pPen->m_nStyle) + " c" + std::to_string(m_pPen->m_nCompound) +
                     " w" + std::to_string(m_pPen->m_nWidth));
    }
    void lineTo(double, double) override {}
  };
  const struct {
    uint16_t kind;
    const char* pen;  // nullptr: the plain bar
  } kCases[] = {{1, nullptr},    {2, nullptr},    {3, "s1 c2 w3"}, {4, "s2 c1 w1"},
                {5, "s5 c1 w1"}, {7, "s6 c1 w1"}, {11, "s1 c1 w2"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    clearFrame(body());
    KwpCharProps p = props(200);
    p.style |= 0x2000;
    p.underlineStyle = c.kind;
    KwpLine* l = line(u"ab", p);
    Strokes r;
    KwpLayout::paintLineDecorations(nullptr, &r, &m_vp, body(), l, 0, 100, 1, 4);
    if (c.pen == nullptr) {
      EXPECT_EQ(r.fills.size(), 1u);
      EXPECT_TRUE(r.pens.empty());
    } else {
      EXPECT_TRUE(r.fills.empty());
      EXPECT_EQ(r.pens, (std::vector<std::string>{c.pen}));
    }
  }
}

TEST_F(KwpDecorationTest, DoubleStrikeGapFollowsTheSize) {
  struct Case {
    int32_t sizeTwips, gap;
  } cases[] = {{140, 2}, {210, 3}};
  for (const Case& c : cases) {
    clearFrame(body());
    KwpCharProps p = props(c.sizeTwips);
    p.style |= 0x1000;
    p.strikeKind = 1;
    KwpLine* l = line(u"a", p);
    Recorder r;
    KwpLayout::paintLineDecorations(nullptr, &r, &m_vp, body(), l, 0, 100, 1, 0);
    ASSERT_EQ(r.lines.size(), 2u) << c.sizeTwips;
    int32_t y1 = std::stoi(r.lines[0].substr(r.lines[0].find(',') + 1));
    int32_t y2 = std::stoi(r.lines[1].substr(r.lines[1].find(',') + 1));
    EXPECT_EQ(y2 - y1, c.gap) << c.sizeTwips;
  }
}

// In Word, RTF and HTML documents the underline lies an eighth of the size
// below the letters' feet and the strike-through a quarter of it above them,
// the double strike-through straddling that place; other documents keep
// theirs (the underline on the feet, the strike-through near the capitals'
// tops). HTML links were underlined through the descenders.
TEST_F(KwpDecorationTest, WordDecorationsSitAsWordsFacesPutThem) {
  struct Case {
    const char* what;
    bool word;
    int32_t docType;
    int32_t underY, strikeY, doubleY1, doubleY2;
  } cases[] = {
      {"DOC or DOCX", true, 3, 109, 101, 100, 102},
      {"RTF", false, 7, 109, 101, 100, 102},
      {"HTML", false, 1, 109, 101, 100, 102},
      {"MHT", false, 14, 109, 101, 100, 102},
      {"other", false, 4, 106, 95, 95, 97},
  };
  auto y = [](const std::string& entry) { return std::stoi(entry.substr(entry.find(',') + 1)); };
  const uint8_t flags = doc()->m_flags[2];
  const int32_t type = doc()->m_nDocType;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc()->m_flags[2] = static_cast<uint8_t>(c.word ? flags | 0x40 : flags & ~0x40);
    doc()->m_nDocType = c.docType;
    for (int kind = 0; kind < 3; ++kind) {
      clearFrame(body());
      KwpCharProps p = props(200);
      p.style |= kind == 0 ? 0x2000 : 0x1000;
      p.underlineStyle = 1;
      p.strikeKind = static_cast<uint8_t>(kind == 2 ? 1 : 0);
      // Strike-through is drawn per character.
      KwpLine* l = line(kind == 0 ? u"ab" : u"a", p);
      Recorder r;
      KwpLayout::paintLineDecorations(nullptr, &r, &m_vp, body(), l, 0, 100, 1, 4);
      if (kind == 0) {
        ASSERT_EQ(r.fills.size(), 1u);
        EXPECT_EQ(y(r.fills[0]), c.underY);
      } else if (kind == 1) {
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(y(r.lines[0]), c.strikeY);
      } else {
        ASSERT_EQ(r.lines.size(), 2u);
        EXPECT_EQ(y(r.lines[0]), c.doubleY1);
        EXPECT_EQ(y(r.lines[1]), c.doubleY2);
      }
    }
  }
  doc()->m_flags[2] = flags;
  doc()->m_nDocType = type;
}

TEST_F(KwpDecorationTest, SuperscriptUnderlineJoinsTheMainBaselineOnlyWhenContinued) {
  KwpCharProps sup = props(200);
  sup.style |= 0x2000 | 0x0001;
  sup.underlineStyle = 1;
  KwpCharProps plain = props(200);
  plain.style |= 0x2000;
  plain.underlineStyle = 1;
  uint16_t a = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(sup));
  uint16_t b = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(plain));
  KwpLine* l = paragraph(body(), u"xy", a);
  l->getAt(1)->propIndex = b;
  layoutAll(body());
  Recorder r;
  KwpLayout::paintLineDecorations(nullptr, &r, &m_vp, body(), l, 0, 100, 1, 4);
  ASSERT_EQ(r.fills.size(), 1u);  // one run under the main baseline
  EXPECT_EQ(r.fills[0].substr(0, 5), "0,106");
  // Followed by text that is not underlined, it is underlined at its raised
  // baseline.
  clearFrame(body());
  uint16_t bare = charProps(200);
  l = paragraph(body(), u"xy", a);
  l->getAt(1)->propIndex = bare;
  layoutAll(body());
  r.fills.clear();
  KwpLayout::paintLineDecorations(nullptr, &r, &m_vp, body(), l, 0, 100, 1, 4);
  ASSERT_EQ(r.fills.size(), 1u);
  EXPECT_EQ(r.fills[0].find("0,106,"), std::string::npos);
}

TEST_F(KwpDecorationTest, UnderlinedTextIsDecoratedWhenTheFrameIsPainted) {
  KwpCharProps p = props(200);
  p.style |= 0x2000;
  p.underlineStyle = 1;
  line(u"abc", p);
  Recorder r;
  paint(&r);
  EXPECT_EQ(r.allText(), u"abc");
  EXPECT_EQ(r.fills.size(), 1u);
}

}  // namespace

// A superscript is drawn raised: the foot of its smaller cell (where the
// font engine puts its baseline) stands at least a quarter of the size
// above the plain letter's.
TEST_F(KwpDecorationTest, SuperscriptGlyphsStandRaised) {
  KwpCharProps sup = props(200);
  sup.style |= 0x0001;
  const uint16_t plain = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(props(200)));
  const uint16_t raised = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(sup));
  KwpLine* l = paragraph(body(), u"xy", plain);
  l->getAt(1)->propIndex = raised;
  layoutAll(body());
  Recorder r;
  ASSERT_EQ(paint(&r), 1);
  ASSERT_EQ(r.texts.size(), 2u);
  // Cells of 20 px plain and 13 px raised.
  EXPECT_LE(r.texts[1].y + 13, r.texts[0].y + 20 - 5);
}
