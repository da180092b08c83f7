// Text effects: what the shape hands the text measurer (the run record, the
// shadow block, the boxes of the shadow and text passes), the pass results,
// and the painter left as it was found.
#include <gtest/gtest.h>

#include <vector>

#include "common/text/KrString.h"
#include "common/KrTestHeap.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/texteffect/TextMeasurer.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRecords.h"

namespace {

// Checks what paintTextEffect hands to a text measurer by putting a recording fake in its place.
// Each measure call appends a Pass to g_passes, and the draw call that follows completes that
// newest entry with the painter's state, so a draw relies on an earlier measure. The fixture
// installs the factory and resets the shared globals before each test, since the fake reads its
// planned failures and answers from them. The tests then compare the recorded passes, in call
// order, with values worked out from the shape, the view and the shadow format.
struct Pass {
  KrRect box;
  std::vector<uint16_t> text;
  int32_t effect;
  TextEffectShadow shadow;
  // Stays -1 when the pass was measured but draw was not reached, which sets it apart from the
  // flags 0 (text) and 1 (shadow).
  int32_t drawFlag = -1;
  uint32_t brushColor = 0;
  uint8_t alpha = 0;
  int16_t rotation = 0;
};

std::vector<Pass> g_passes;
int g_measureFails = -1;  // the measure call (0-based) that fails; -1 none
int g_drawAnswer = 1;
int g_calls = 0;

class FakeMeasurer : public TextMeasurer {
 public:
  // The pass is recorded before the result is decided, so a measure call that fails still counts
  // in g_passes.
  int32_t measure(KrPainter*, int32_t l, int32_t t, int32_t r, int32_t b,
                  const ShapeTextRunRecord& run, const TextEffectShadow& shadow, int32_t,
                  int32_t, int32_t) override {
    Pass p;
    p.box = KrRect(l, t, r, b);
    for (uint32_t i = 0; i < run.text.count(); ++i) p.text.push_back(*run.text.elementAt(i));
    p.effect = run.effect;
    p.shadow = shadow;
    g_passes.push_back(p);
    // The post-increment compares the index of this call: the first call tests 0, and a
    // g_measureFails of -1 matches none.
    return g_calls++ == g_measureFails ? 0 : 1;
  }
  int32_t draw(KrPainter* painter, int32_t flag) override {
    // back() needs a non-empty list, so draw may only run after a measure.
    Pass& p = g_passes.back();
    p.drawFlag = flag;
    if (painter->m_pBrush != nullptr) {
      const KrBrush* b = painter->m_pBrush;
      // Red goes in the low byte, the same layout as the fill colours: 0x0000FF is pure red.
      p.brushColor = b->m_nRed | (b->m_nGreen << 8) | (b->m_nBlue << 16);
    }
    p.alpha = painter->m_nConstAlpha;
    p.rotation = painter->m_nRotation;
    return g_drawAnswer;
  }
};

TextMeasurer* makeFake() { return new FakeMeasurer(); }

class TextEffectTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrInstallTextMeasurerFactory(&makeFake);
    g_passes.clear();
    g_measureFails = -1;
    g_drawAnswer = 1;
    g_calls = 0;
  }
  void TearDown() override {
    KrInstallTextMeasurerFactory(nullptr);
    KrTestHeap::TearDown();
  }
  static KrShape* make(KrShape* s, const char* text) {
    s->m_fill.reset(kFillSolid);
    s->m_fill.setColor(0x0000FF);
    s->m_pTextPath = new ShapeTextPath;
    s->m_pTextPath->m_strText = KrString(text);
    return s;
  }
};

TEST_F(TextEffectTest, TextOnlyWithoutAShadowFormat) {
  KrShape s(175);
  make(&s, "Hi");
  KrPainter painter;
  ShapeDrawView view{96, 96, 10000, 1, &painter};
  EXPECT_EQ(s.paintTextEffect(&view, nullptr, KrRect(0, 0, 1440, 720), 5, 7), 1);
  ASSERT_EQ(g_passes.size(), 1u);
  const Pass& p = g_passes[0];
  // At 96 dpi and zoom 10000 a pixel is 15 twips: 1440 x 720 twips give 96 x 48 pixels, moved by
  // the origin (5, 7).
  EXPECT_EQ(p.box, KrRect(5, 7, 101, 55));
  EXPECT_EQ(p.text, (std::vector<uint16_t>{'H', 'i'}));
  // The effect is the shape type less 136: 175 gives 39 here, and the later tests get 0 from 136
  // and 4 from 140.
  EXPECT_EQ(p.effect, 39);
  EXPECT_EQ(p.drawFlag, 0);
  EXPECT_EQ(p.brushColor, 0x0000FFu);
  EXPECT_EQ(p.shadow.kind, 0);
  EXPECT_EQ(p.shadow.offsetX, 0);
}

TEST_F(TextEffectTest, ShadowPassComesFirstInItsOwnBox) {
  KrShape s(136);
  make(&s, "A");
  KrShadowFormat sh;
  sh.m_nShadowType = 2;
  sh.m_nOffsetX = 1440;
  sh.m_nOffsetY = 720;
  sh.m_nScaleXToY = 11;
  sh.m_nScaleYToX = 22;
  sh.m_crColor = 0x00FF00;
  // Wider than 16 bits on purpose: the measurer receives only the low half, 0x2345.
  sh.m_nWeight = 0x12345;
  s.setShadow(sh);
  // More than a full turn, so the painter must show 390 - 360 = 30 during the pass.
  s.m_nRotation = 390;
  KrPainter painter;
  // Non-default values, so that restoring the painter can be told from resetting it.
  painter.m_nRotation = 12;
  painter.m_nConstAlpha = 77;
  KrPen pen;
  KrBrush brush;
  painter.selectPen(&pen);
  painter.selectBrush(&brush);
  // Vertical resolution 192: the shadow's y offset still scales with x's.
  ShapeDrawView view{96, 192, 10000, 1, &painter};
  EXPECT_EQ(s.paintTextEffect(&view, nullptr, KrRect(0, 0, 1440, 720), 0, 0), 1);
  ASSERT_EQ(g_passes.size(), 2u);
  const Pass& shadow = g_passes[0];
  const Pass& text = g_passes[1];
  EXPECT_EQ(shadow.drawFlag, 1);
  EXPECT_EQ(text.drawFlag, 0);
  // The x offset is 1440 / 15 = 96 pixels and the y offset 720 / 15 = 48; at the vertical
  // resolution it would be 96. The height does use 192 dpi, so 720 twips become 96 pixels.
  EXPECT_EQ(shadow.box, KrRect(96, 48, 192, 144));
  EXPECT_EQ(text.box, KrRect(0, 0, 96, 96));
  EXPECT_EQ(shadow.brushColor, 0x00FF00u);
  EXPECT_EQ(text.brushColor, 0x0000FFu);
  EXPECT_EQ(shadow.rotation, 30);
  // The kind is the shadow type plus one: type 2 arrives as 3, and type -1 in PassResults as 0.
  EXPECT_EQ(text.shadow.kind, 3);
  EXPECT_EQ(text.shadow.scaleXToY, 11);
  EXPECT_EQ(text.shadow.scaleYToX, 22);
  EXPECT_EQ(text.shadow.weight, 0x2345);
  EXPECT_EQ(text.effect, 0);
  // The painter as it was found.
  EXPECT_EQ(painter.m_nRotation, 12);
  EXPECT_EQ(painter.m_nConstAlpha, 77);
  EXPECT_EQ(painter.m_pPen, &pen);
  EXPECT_EQ(painter.m_pBrush, &brush);
  EXPECT_EQ(painter.m_pFillBounds, nullptr);
}

TEST_F(TextEffectTest, PassResults) {
  struct Row {
    const char* name;
    int32_t shadowType;  // -2: no shadow format
    int failAt;
    int drawAnswer;
    uint8_t result;
    size_t passes;
  } rows[] = {
      {"type -1 still runs the shadow pass", -1, -1, 1, 1, 2},
      {"shadow unmeasured: text alone decides", 0, 0, 1, 1, 2},
      {"text unmeasured", 0, 1, 1, 0, 2},
      {"text measured but not drawn", -2, -1, 0, 0, 1},
  };
  for (const Row& r : rows) {
    KrInstallTextMeasurerFactory(&makeFake);
    g_passes.clear();
    // failAt counts from the start of its row, so the call counter must restart here. The factory
    // is installed again because the end of each row removes it.
    g_calls = 0;
    KrShape s(150);
    make(&s, "xyz");
    // Without a format only the text pass runs, so that row expects one pass instead of two.
    if (r.shadowType != -2) {
      KrShadowFormat sh;
      sh.m_nShadowType = r.shadowType;
      s.setShadow(sh);
    }
    g_measureFails = r.failAt;
    g_drawAnswer = r.drawAnswer;
    KrPainter painter;
    ShapeDrawView view{96, 96, 10000, 1, &painter};
    EXPECT_EQ(s.paintTextEffect(&view, nullptr, KrRect(0, 0, 1440, 720), 0, 0), r.result)
        << r.name;
    EXPECT_EQ(g_passes.size(), r.passes) << r.name;
    if (r.shadowType == -1) EXPECT_EQ(g_passes[0].shadow.kind, 0) << r.name;
    KrInstallTextMeasurerFactory(nullptr);
  }
  // No view, or no measurer text: nothing.
  KrShape s(150);
  EXPECT_EQ(s.paintTextEffect(nullptr, nullptr, KrRect(0, 0, 10, 10), 0, 0), 0);
}

TEST_F(TextEffectTest, TheDrawingDriverRoutesTextEffects) {
  KrShape s(140);
  make(&s, "go");
  KrPainter painter;
  // The view carries no painter here; draw gets it as an argument, and the text effect must still
  // reach the measurer.
  ShapeDrawView view{96, 96, 10000, 1};
  s.draw(&view, &painter, KrRect(0, 0, 1440, 720), 0, 0, 0);
  ASSERT_EQ(g_passes.size(), 1u);
  EXPECT_EQ(g_passes[0].effect, 4);
  // Without a factory the base measurer lays nothing out.
  KrInstallTextMeasurerFactory(nullptr);
  ShapeDrawView v2{96, 96, 10000, 1, &painter};
  EXPECT_EQ(s.paintTextEffect(&v2, nullptr, KrRect(0, 0, 1440, 720), 0, 0), 0);
}

}  // namespace
