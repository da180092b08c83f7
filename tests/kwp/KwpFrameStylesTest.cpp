// The quick styles of the shape gallery applied to frames: the fill,
// outline and shadow each row gives in its column's colours, what a line
// frame takes, and the numbers outside the gallery.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/KwpFrame.h"

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

class KwpFrameStylesTest : public KwpDocTestBase {
 protected:
  std::unique_ptr<KwpFrame> shape(int32_t preset) {
    std::unique_ptr<KwpFrame> f(doc()->createFrame(kKwpFrameTextBox));
    f->m_rect = KrRect(0, 0, 2000, 1000);
    f->setShapeFormat(KrShape::create(preset, f->m_rect));
    return f;
  }
};

TEST_F(KwpFrameStylesTest, EachRowGivesItsLookInItsColumnsColours) {
  struct Case {
    int32_t style;
    bool filled;
    uint32_t fill;
    bool outlined;
    uint32_t line;
    bool shadow;
  };
  const Case cases[] = {
      {1, false, 0, true, Rgb(192, 80, 77), false},               // column 0, row 0: outline only
      {2, true, Rgb(192, 80, 77), true, Rgb(140, 56, 54), false},  // row 1: the darker outline
      {3, true, Rgb(192, 80, 77), true, Rgb(192, 80, 77), false},  // row 2
      {4, true, Rgb(192, 80, 77), false, 0, false},                // row 3: the fill alone
      {5, true, Rgb(192, 80, 77), true, Rgb(140, 56, 54), true},   // row 4: with a shadow
      {14, true, Rgb(255, 138, 0), true, Rgb(147, 80, 0), false},  // column 2, row 1
      {68, true, Rgb(0, 0, 0), true, Rgb(0, 0, 0), false},         // black has no darker outline
      {100, false, 0, true, Rgb(79, 129, 189), false},             // outside the gallery: style 49
      {-3, false, 0, true, Rgb(79, 129, 189), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    auto f = shape(1);
    KrShapeFormat* s = f->shapeFormat();
    // A look from before goes.
    s->m_line.m_nWidth = 7;
    ASSERT_EQ(f->applyShapeStyle(c.style), 1);
    EXPECT_EQ(s->m_fill.m_nType == kFillSolid, c.filled);
    if (c.filled) EXPECT_EQ(s->m_fill.m_crColor, c.fill);
    EXPECT_EQ(s->m_line.m_nStyle != 0, c.outlined);
    if (c.outlined) {
      EXPECT_EQ(s->m_line.m_crColor, c.line);
      EXPECT_EQ(s->m_line.m_nWidth, 40);
    }
    // The shadow lies 4 pt away at 45 degrees.
    EXPECT_EQ(s->outerShadow().distance > 0 && s->outerShadow().direction == 45 * 60000, c.shadow);
  }
  // A shadowed style followed by a plain one leaves no shadow.
  auto f = shape(1);
  f->applyShapeStyle(5);
  f->applyShapeStyle(2);
  EXPECT_EQ(f->shapeFormat()->outerShadow().distance, KrDefaultOuterShadow().distance);
}

TEST_F(KwpFrameStylesTest, LinesTakeOnlyTheirColumnsLineColour) {
  auto line = shape(20);
  ASSERT_TRUE(line->isLine());
  KrShapeFormat* s = line->shapeFormat();
  s->m_line.m_nWidth = 15;
  const int32_t fillType = s->m_fill.m_nType;
  ASSERT_EQ(line->applyShapeStyle(8), 1);  // column 1
  EXPECT_EQ(s->m_line.m_crColor, Rgb(220, 5, 0));
  EXPECT_EQ(s->m_line.m_nWidth, 15);
  EXPECT_EQ(s->m_fill.m_nType, fillType);
  // Style 0 and frames without a drawing format: nothing.
  EXPECT_EQ(line->applyShapeStyle(0), 0);
  std::unique_ptr<KwpFrame> bare(doc()->createFrame(kKwpFrameTextBox));
  EXPECT_EQ(bare->applyShapeStyle(2), 0);
}

}  // namespace
