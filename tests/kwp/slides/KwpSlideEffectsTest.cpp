// Slide-show colour effects: each effect code on the colour triples, and a
// frame painted in the show with the effects of the click groups played so
// far, its own colours back afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/shape/KrFillFormat.h"
#include "image/KrDib.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "tests/kwp/KwpPaintFixture.h"

namespace {

struct Triple {
  int32_t c[3];
  bool operator==(const Triple& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2]; }
};

std::string str(const Triple& t) {
  return "(" + std::to_string(t.c[0]) + ", " + std::to_string(t.c[1]) + ", " +
         std::to_string(t.c[2]) + ")";
}

TEST(SlideColourEffect, EachCodeOnFillOutlineAndText) {
  struct Case {
    std::vector<int32_t> codes;
    Triple first, second, text;
    uint32_t effect;  // 0x00BBGGRR
    Triple firstOut, secondOut, textOut;
  };
  const Triple a{{100, 200, 50}}, b{{10, 20, 30}}, t{{1, 2, 3}};
  const uint32_t green = 0x0000FF00;
  const Triple g{{0, 255, 0}};
  const Case cases[] = {
      {{65}, a, b, t, green, a, b, g},
      {{93}, a, b, t, green, a, b, g},
      {{68}, a, b, t, green, a, g, t},
      {{69}, a, b, t, green, g, b, t},
      {{78}, a, b, t, green, g, b, g},
      {{92}, a, b, t, green, g, b, g},
      {{75}, a, b, t, green, {{50, 100, 200}}, {{30, 10, 20}}, {{3, 1, 2}}},
      {{75, 75}, a, b, t, green, {{200, 50, 100}}, {{20, 30, 10}}, {{2, 3, 1}}},
      {{76}, a, b, t, green, {{200, 50, 100}}, {{20, 30, 10}}, {{2, 3, 1}}},
      {{81}, a, b, t, green, {{-28, 72, -78}}, {{-118, -108, -98}}, {{-127, -126, -125}}},
      {{82}, a, b, t, green, {{228, 328, 178}}, {{138, 148, 158}}, {{129, 130, 131}}},
      // g = 76 x 0.8 = 60.8; each component becomes g + 0.2 x itself.
      {{84}, {{255, 0, 0}}, {{0, 0, 0}}, {{255, 255, 255}}, green, {{111, 60, 60}}, {{0, 0, 0}},
       {{255, 255, 255}}},
      {{70}, a, b, t, green, a, b, t},
      {{64}, a, b, t, green, a, b, t},
  };
  for (const Case& c : cases) {
    Triple first = c.first, second = c.second;
    KwpFrame::TextColour text{0, 0, {c.text.c[0], c.text.c[1], c.text.c[2]}};
    for (int32_t code : c.codes) {
      KwpFrame::applyColourEffect(code, first.c, second.c, &text, 1, c.effect);
    }
    const Triple textOut{{text.rgb[0], text.rgb[1], text.rgb[2]}};
    const std::string where = "code " + std::to_string(c.codes.front()) + " x" +
                              std::to_string(c.codes.size());
    EXPECT_EQ(first, c.firstOut) << where << " first " << str(first);
    EXPECT_EQ(second, c.secondOut) << where << " second " << str(second);
    EXPECT_EQ(textOut, c.textOut) << where << " text " << str(textOut);
  }
}

// What the frame's painting saw: fill, fill type, outline and text colour.
struct Seen {
  uint32_t fill;
  int32_t fillType;
  uint32_t line;
  uint32_t text;
};

class EffectNeighbours : public FakeNeighbours {
 public:
  void shapeDraw(KwpFrame* f, KwpView*, KrPainter*, const KrRect&, bool) override {
    const KrShapeFormat* format = f->shapeFormat();
    current.fill = format->m_fill.m_crColor;
    current.fillType = format->m_fill.m_nType;
    current.line = format->m_line.m_crColor;
  }
  void layoutDrawTextLines(KwpView*, KrPainter*, KwpFrame* f, const KrRect*) override {
    const KwpChar* c = KwpFrame::firstLine(f)->getAt(0);
    current.text = KwpDoc::current()->m_charProps.recordAt(c->propIndex).textColour;
  }
  Seen current{};
};

class SlideEffects : public KwpPaintTestBase {
 protected:
  void SetUp() override {
    KwpPaintTestBase::SetUp();
    doc()->m_nViewKind = 3;
    m_nb = new EffectNeighbours();
    KwpCharProps black(doc()->m_charProps.defaultRecord());
    black.textColour = 0x00000000;
    m_textIndex = doc()->m_charProps.findOrAdd(black);
    m_frame = makeFrame(kKwpFrameTextBox, {makeLine("Hi\r", m_textIndex)});
    m_frame->m_rect = KrRect(10, 10, 110, 60);
    m_frame->setPage(page(), 0);
    KwpFrame::firstLine(m_frame)->m_nTop = 0;
    auto* format = new KrShapeFormat();
    format->m_fill.setColor(0x000000FF);  // red
    format->m_line.m_crColor = 0x0000FF00;  // green
    m_frame->setShapeFormat(format);
    m_nb->shapes[m_frame];
    m_nb->stateByte = 1;
  }
  void TearDown() override {
    delete m_frame;
    delete m_nb;
    KwpNeighbours::install(&fake());
    KwpPaintTestBase::TearDown();
  }
  KwpPage* page() { return doc()->m_pages.getAt(1); }
  // One click group per effect, in order.
  void effect(int32_t preset, uint32_t colour, int32_t frameId = 0) {
    auto* e = new KwpAnimEffect();
    e->frameId = frameId != 0 ? frameId : m_frame->m_nId;
    e->preset = preset;
    e->category = kKwpAnimEmphasis;
    e->colour = colour;
    page()->ensureAnimTree()->add(e);
  }
  Seen paintAt(int32_t step, bool forStep = false) {
    doc()->m_view.show.buildStep = step;
    RecordingPainter painter;
    m_nb->current = Seen{};
    m_frame->drawWithEffects(&doc()->m_view, &painter, nullptr, 0, forStep);
    return m_nb->current;
  }
  // The frame's and the record's own colours are back.
  void expectRestored(const char* where) {
    EXPECT_EQ(m_frame->shapeFormat()->m_fill.m_crColor, 0x000000FFu) << where;
    EXPECT_EQ(m_frame->shapeFormat()->m_fill.m_nType, kFillSolid) << where;
    EXPECT_EQ(m_frame->shapeFormat()->m_line.m_crColor, 0x0000FF00u) << where;
    EXPECT_EQ(doc()->m_charProps.recordAt(m_textIndex).textColour, 0u) << where;
    EXPECT_EQ(m_frame->m_nRenderByte, 0) << where;
  }

  EffectNeighbours* m_nb = nullptr;
  KwpFrame* m_frame = nullptr;
  uint16_t m_textIndex = 0;
};

TEST_F(SlideEffects, ClickGroupsPlayedSoFarRecolourTheFrame) {
  effect(69, 0x00FF0000);  // click 0: fill blue
  effect(65, 0x0000FFFF);  // click 1: text yellow
  effect(68, 0x00000000, 999);  // click 2: another frame's outline
  struct Case {
    int32_t step;
    Seen seen;
  };
  const Case cases[] = {
      {-1, {0x000000FF, kFillSolid, 0x0000FF00, 0x00000000}},
      {0, {0x00FF0000, kFillSolid, 0x0000FF00, 0x00000000}},
      {1, {0x00FF0000, kFillSolid, 0x0000FF00, 0x0000FFFF}},
      {2, {0x00FF0000, kFillSolid, 0x0000FF00, 0x0000FFFF}},
  };
  for (const Case& c : cases) {
    const Seen s = paintAt(c.step);
    const std::string where = "step " + std::to_string(c.step);
    EXPECT_EQ(s.fill, c.seen.fill) << where;
    EXPECT_EQ(s.fillType, c.seen.fillType) << where;
    EXPECT_EQ(s.line, c.seen.line) << where;
    EXPECT_EQ(s.text, c.seen.text) << where;
    expectRestored(where.c_str());
  }
  // Outside the show the frame keeps its colours at any step.
  m_nb->stateByte = 0;
  EXPECT_EQ(paintAt(1).fill, 0x000000FFu);
}

TEST_F(SlideEffects, TheStepBeingShownAppliesOnlyItsLowCodes) {
  effect(82, 0);  // click 0: every component + 128 (held at 255)
  effect(78, 0x00FF0000);  // click 1: fill and text blue
  effect(68, 0x00FFFFFF);  // click 1 as well: outline white
  page()->m_pAnimTiming->clicks[1]->groups[0]->effects.push_back(
      std::move(page()->m_pAnimTiming->clicks[2]->groups[0]->effects[0]));
  page()->m_pAnimTiming->clicks.pop_back();
  const Seen played = paintAt(1, false);
  EXPECT_EQ(played.fill, 0x00FF0000u);
  EXPECT_EQ(played.line, 0x00FFFFFFu);
  EXPECT_EQ(played.text, 0x00FF0000u);
  const Seen shown = paintAt(1, true);
  EXPECT_EQ(shown.fill, 0x008080FFu) << "78 is left to the step itself";
  EXPECT_EQ(shown.line, 0x00FFFFFFu) << "68 applies while its step shows";
  EXPECT_EQ(shown.text, 0x00808080u);
  expectRestored("after the step");
}

// The show's frames are painted through the neighbours: while a step plays
// forward its turning effects are left to the play, once it has played
// (or when the show stepped back to it) they apply.
TEST_F(SlideEffects, TheShowPaintsThePlayingStepForTheStepItself) {
  effect(82, 0);           // click 0: every component + 128 (held at 255)
  effect(78, 0x00FF0000);  // click 1: fill and text blue
  struct Case {
    uint8_t running, effectRunning, forward;
    uint32_t fill;
  } cases[] = {
      {1, 1, 1, 0x008080FFu},  // click 1 plays: 78 is the play's
      {1, 0, 1, 0x00FF0000u},  // played
      {1, 1, 0, 0x00FF0000u},  // stepped back to it: shown as played
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.effectRunning) << int(c.forward));
    KwpSlideShowState& show = doc()->m_view.show;
    show.running = c.running;
    show.effectRunning = c.effectRunning;
    show.forward = c.forward;
    show.buildStep = 1;
    RecordingPainter painter;
    m_nb->current = Seen{};
    m_nb->KwpNeighbours::drawWithEffects(m_frame, &doc()->m_view, &painter, nullptr);
    EXPECT_EQ(m_nb->current.fill, c.fill);
    expectRestored("after the paint");
  }
  doc()->m_view.show = KwpSlideShowState();
}

// A click whose group starts several effects together recolours the frame
// when that click has played, wherever its effect stands in the group: the
// build step counts clicks, as the show steps them.
TEST_F(SlideEffects, AClickOfSeveralEffectsRecoloursTheFrameAtThatClick) {
  effect(0, 0, 999);       // click 0: another shape's effect first
  effect(69, 0x00FF0000);  // then this frame's fill blue, in the same group
  effect(65, 0x0000FFFF);  // click 1: text yellow
  auto& clicks = page()->m_pAnimTiming->clicks;
  clicks[0]->groups[0]->effects.push_back(std::move(clicks[1]->groups[0]->effects[0]));
  clicks.erase(clicks.begin() + 1);
  EXPECT_EQ(paintAt(0).fill, 0x00FF0000u);
  EXPECT_EQ(paintAt(0).text, 0x00000000u);
  EXPECT_EQ(paintAt(1).text, 0x0000FFFFu);
  expectRestored("after the paint");
}

TEST_F(SlideEffects, AShapeWithoutFillGainsOneOnlyFromAColourSetting) {
  m_frame->shapeFormat()->m_fill.m_nType = kFillNone;
  effect(81, 0);  // turns colours: nothing to turn on an unfilled shape
  EXPECT_EQ(paintAt(0).fillType, kFillNone);
  effect(69, 0x00123456);
  const Seen s = paintAt(1);
  EXPECT_EQ(s.fillType, kFillSolid);
  EXPECT_EQ(s.fill, 0x00123456u);
  EXPECT_EQ(m_frame->shapeFormat()->m_fill.m_nType, kFillNone);
  EXPECT_EQ(m_frame->shapeFormat()->m_fill.m_crColor, 0x000000FFu);
}

TEST_F(SlideEffects, TextColoursAreCollectedOncePerRecordInOrder) {
  KwpCharProps blue(doc()->m_charProps.defaultRecord());
  blue.textColour = 0x00FF0000;
  const uint16_t other = doc()->m_charProps.findOrAdd(blue);
  KwpLine* second = makeLine("abc", other);
  second->getAt(1)->propIndex = m_textIndex;
  m_frame->linkedText()->append(second);
  KwpFrame::TextColour out[4];
  int32_t count = -1;
  ASSERT_TRUE(m_frame->collectTextColours(doc(), out, 4, &count));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(out[0].index, m_textIndex);
  EXPECT_EQ(out[1].index, other);
  EXPECT_EQ(out[1].colour, 0x00FF0000u);
  EXPECT_EQ(out[1].rgb[2], 255);
  // A frame whose text is not laid out, or that is anchor-locked, has none.
  KwpFrame::firstLine(m_frame)->m_nTop = kKwpLineUnplaced;
  EXPECT_FALSE(m_frame->collectTextColours(doc(), out, 4, &count));
  EXPECT_EQ(count, 0);
  KwpFrame::firstLine(m_frame)->m_nTop = 0;
  m_frame->m_nAnchorLock = 1;
  EXPECT_FALSE(m_frame->collectTextColours(doc(), out, 4, &count));
  m_frame->m_nAnchorLock = 0;
  // Room for one record: the first only.
  ASSERT_TRUE(m_frame->collectTextColours(doc(), out, 1, &count));
  EXPECT_EQ(count, 1);
}

}  // namespace
