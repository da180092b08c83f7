// Break marks, engraved rules, hard-break arrows and find hits as drawing
// calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/geometry/KrMath.h"
#include "graphics/painter/KrPainter.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPen.h"
#include "kwp/records/KrViewport.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/base/KwpFontTable.h"
#include "kwp/layout/KwpBreakMarks.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutFixture.h"

namespace {

class Recorder : public KrPainter {
 public:
  std::vector<std::string> calls;
  void add(const char* op, int32_t a, int32_t b, int32_t c, int32_t d) {
    calls.push_back(std::string(op) + " " + std::to_string(a) + "," + std::to_string(b) + "," +
                    std::to_string(c) + "," + std::to_string(d));
  }
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    add("line", x1, y1, x2, y2);
  }
  bool fillRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
    add("fill", l, t, r, b);
    return true;
  }
  void fillSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t) override {
    add("solid", l, t, r, b);
  }
  int32_t drawText(const KrString*, int32_t x, int32_t y, int32_t) override {
    add("text", x, y, 0, 0);
    textFont = m_pFont;
    if (m_pFont != nullptr) {
      textFace.assign(m_pFont->faceName, m_pFont->faceName + m_pFont->faceNameLength);
      textSize = m_pFont->size;
    }
    return 1;
  }
  KrFontContext* textFont = nullptr;
  std::u16string textFace;
  int32_t textSize = 0;
};

using KwpMarkDrawTest = KwpLayoutTest;

TEST_F(KwpMarkDrawTest, BreakMarkIsALineWithACentredLabel) {
  Recorder p;
  KrPen* before = p.selectPen(nullptr);
  p.selectPen(before);
  // "Page Break": 10 characters of half the 10-pixel size = 50 pixels.
  KwpLayout::drawBreakMark(&p, doc(), nullptr, 1, 0, 100, 200, 100);
  std::vector<std::string> want = {"line 0,105,75,105", "line 125,105,200,105", "text 75,95,0,0"};
  EXPECT_EQ(p.calls, want);
  // The label is drawn at size 10 in the face of the document's first font,
  // and the painter's font comes back afterwards.
  const KwpFontRecord* first = doc()->m_fonts.getAt(0);
  ASSERT_NE(first, nullptr);
  const std::u16string face(first->faceName, first->faceName + first->faceNameLength());
  ASSERT_FALSE(face.empty());
  KrFontContext* fontBefore = p.m_pFont;
  p.calls.clear();
  KwpLayout::drawBreakMark(&p, doc(), nullptr, 1, 0, 100, 200, 100);
  ASSERT_NE(p.textFont, nullptr);
  EXPECT_NE(p.textFont, fontBefore);
  EXPECT_EQ(p.textFace, face);
  EXPECT_EQ(p.textSize, 10);
  EXPECT_EQ(p.m_pFont, fontBefore);
  p.calls.clear();
  KwpLayout::drawBreakMark(&p, doc(), nullptr, 1, 0, 100, 40, 100);  // too narrow
  EXPECT_EQ(p.calls, std::vector<std::string>{"line 0,100,40,100"});
  p.calls.clear();
  KwpLayoutDocState::of(doc())->hideMarks = 1;
  KwpLayout::drawBreakMark(&p, doc(), nullptr, 1, 0, 100, 200, 100);
  KwpLayout::drawHardBreakMark(&p, doc(), KrRect(0, 0, 500, 500), 10, 10, 50, 0, 0x808080, false);
  EXPECT_TRUE(p.calls.empty());
  EXPECT_EQ(p.selectPen(nullptr), before);  // the previous pen is back
}

TEST_F(KwpMarkDrawTest, VerticalBreakMarkRunsDownTheLineWithItsLabelTurned) {
  Recorder p;
  KrPen* before = p.selectPen(nullptr);
  p.selectPen(before);
  KrFontContext* font = p.m_pFont;
  struct Case {
    int32_t y1, y2;
    std::vector<std::string> want;
  } cases[] = {
      // "Page Break" is 50 pixels long at its 10-pixel size.
      {100, 300, {"line 40,100,40,175", "line 40,225,40,300", "text 45,175,0,0"}},
      {300, 100, {"line 40,100,40,175", "line 40,225,40,300", "text 45,175,0,0"}},  // upward
      {100, 140, {"line 40,100,40,140"}},  // too short for the label
  };
  for (const Case& c : cases) {
    p.calls.clear();
    KwpLayout::drawBreakMarkVertical(&p, doc(), 1, 40, c.y1, c.y2);
    EXPECT_EQ(p.calls, c.want) << c.y1 << ".." << c.y2;
  }
  EXPECT_EQ(p.selectPen(nullptr), before);  // the previous pen and font are back
  EXPECT_EQ(p.m_pFont, font);
  p.calls.clear();
  KwpLayout::drawBreakMarkVertical(&p, doc(), 0, 40, 100, 300);  // no break kind
  KwpLayoutDocState::of(doc())->hideMarks = 1;
  KwpLayout::drawBreakMarkVertical(&p, doc(), 1, 40, 100, 300);
  EXPECT_TRUE(p.calls.empty());
}

TEST_F(KwpMarkDrawTest, EngravedRuleAndArrows) {
  Recorder p;
  KwpLayout::drawEngravedRule(&p, 10, 20, 100, 4, false);
  std::vector<std::string> want = {"line 10,18,10,17", "line 10,17,110,17", "line 10,19,110,19",
                                   "line 110,19,110,16"};
  EXPECT_EQ(p.calls, want);
  p.calls.clear();
  KwpLayout::drawHardBreakMark(&p, doc(), KrRect(0, 0, 500, 500), 11, 10, 50, 0, 0, false);
  EXPECT_EQ(p.calls.size(), 4u);
  p.calls.clear();
  // Outside the area being drawn: nothing.
  KwpLayout::drawHardBreakMark(&p, doc(), KrRect(0, 0, 5, 5), 10, 100, 100, 0, 0, false);
  EXPECT_TRUE(p.calls.empty());
}

TEST_F(KwpMarkDrawTest, FindHitsAreFilled) {
  KwpLine* line = paragraph("find me");
  layoutAll(body());
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  env.findHits[0] = {line, line, 0, 4};
  env.findHitCount = 1;
  env.findHitCurrent = 0;
  KrViewport v;
  v.dpiX = v.dpiY = 144;
  v.zoom = 1000;
  Recorder p;
  KwpLayout::drawFindHits(&p, &v, body(), line, 10, 100);
  EXPECT_EQ(p.calls, std::vector<std::string>{"fill 10,95,14,101"});
  env.findHitCount = 0;
}

// A caption in a rectangle: placed by its alignments at the document's
// screen size (12 pt without properties), scaled into the rectangle when
// asked, decorated from its properties; nothing without a painter, text
// or rectangle.
TEST_F(KwpMarkDrawTest, ACaptionIsPlacedInItsRectangleByItsAlignments) {
  const std::u16string text = u"WWWW";
  const auto* units = reinterpret_cast<const uint16_t*>(text.c_str());
  const KrRect rect(100, 50, 300, 90);
  Recorder probe;
  ASSERT_EQ(KwpLayout::drawTextInRect(&probe, doc(), units, 4, nullptr, 0, 0, false, &rect, false), 1);
  ASSERT_EQ(probe.calls.size(), 1u);
  const int32_t screenSize =
      KrMulDiv(240, doc()->m_viewport.dpiY * doc()->m_viewport.zoom, 14400000);
  EXPECT_EQ(probe.textSize, screenSize);
  // The text's width and ascent as the font answers them.
  KrFontContext font;
  font.setSize(screenSize, 1);
  const KrString caption(reinterpret_cast<const KrChar*>(units), 4);
  const int32_t w = font.textWidth(&caption), a = font.ascent();
  struct Case {
    int32_t h, v;
    int32_t x, y;
  } cases[] = {
      {0, 0, 102, 52},
      {1, 0, 300 - w - 2, 52},
      {2, 1, 100 + (200 - w) / 2, 50 + (40 - a) / 2},
      {6, 2, 100, 90 - a - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "/" << c.v);
    Recorder p;
    ASSERT_EQ(KwpLayout::drawTextInRect(&p, doc(), units, 4, nullptr, c.h, c.v, false, &rect, false), 1);
    ASSERT_FALSE(p.calls.empty());
    EXPECT_EQ(p.calls.front(), "text " + std::to_string(c.x) + "," + std::to_string(c.y) + ",0,0");
  }
  // Spread: four characters share the width.
  Recorder spread;
  KwpLayout::drawTextInRect(&spread, doc(), units, 4, nullptr, 6, 0, false, &rect, false);
  EXPECT_EQ(spread.calls, (std::vector<std::string>{"text 100,52,0,0", "text 150,52,0,0", "text 200,52,0,0",
                                                    "text 250,52,0,0"}));
  // Underline and double strike from the properties.
  KwpCharProps props = doc()->m_charProps.defaultRecord();
  props.style = static_cast<uint16_t>(0x2000 | 0x1000);
  props.strikeKind = 1;
  Recorder decorated;
  KwpLayout::drawTextInRect(&decorated, doc(), units, 4, &props, 0, 0, false, &rect, false);
  ASSERT_EQ(decorated.calls.size(), 4u);
  EXPECT_EQ(decorated.calls[1].rfind("line 102,", 0), 0u);
  // Nothing to draw with or in.
  EXPECT_EQ(KwpLayout::drawTextInRect(nullptr, doc(), units, 4, nullptr, 0, 0, false, &rect, false), 0);
  EXPECT_EQ(KwpLayout::drawTextInRect(&probe, doc(), nullptr, 4, nullptr, 0, 0, false, &rect, false), 0);
  EXPECT_EQ(KwpLayout::drawTextInRect(&probe, doc(), units, 4, nullptr, 0, 0, false, nullptr, false), 0);
}

}  // namespace
