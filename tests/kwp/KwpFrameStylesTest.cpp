// What a frame shows the host's editing screens: the fill's transparency in
// percent, the host's shape code of its preset, and the line gallery style
// its outline matches.
//
// The quick styles of the shape gallery applied to frames: the fill,
// outline and shadow each row gives in its column's colours, what a line
// frame takes, and the numbers outside the gallery.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "KwpModelFixture.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpPolyShape.h"

namespace {

class KwpFrameStylesTest : public KwpModelTest {
 protected:
  // A text box of the preset over the rectangle, owning its shape.
  KwpFrame* shapeFrame(int32_t preset, const KrRect& rect = KrRect(0, 0, 1440, 720)) {
    KwpFrame* f = makeFrame(kKwpFrameTextBox);
    f->m_rect = rect;
    KrShape* shape = KrShape::create(preset, rect);
    EXPECT_NE(shape, nullptr) << preset;
    f->setShapeFormat(shape);
    return f;
  }
};

TEST_F(KwpFrameStylesTest, TransparencyIsTheFillAlphaInPercent) {
  KwpFrame* f = shapeFrame(1);
  struct Case {
    int32_t set, alpha, read;
  };
  const Case cases[] = {{50, 127, 50}, {0, 255, 0}, {100, 0, 100}, {150, 255, 0}, {-3, 255, 0}, {20, 204, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    f->setTransparency(c.set);
    EXPECT_EQ(f->getShapeFormat()->m_fill.m_nAlpha, c.alpha);
    EXPECT_EQ(f->getTransparency(), c.read);
  }
  // Every percent reads back as set.
  for (int32_t p = 0; p <= 100; ++p) {
    f->setTransparency(p);
    EXPECT_EQ(f->getTransparency(), p);
  }
  // Without a shape format nothing is kept.
  KwpFrame* table = makeFrame(kKwpFrameTable);
  table->setTransparency(40);
  EXPECT_EQ(table->getTransparency(), 0);
  delete table;
  delete f;
}

TEST_F(KwpFrameStylesTest, ShapeCodesFollowThePresetAndTheArrowheads) {
  struct Case {
    int32_t preset;
    KrRect rect;
    int32_t startHead, endHead;
    int32_t code;
  };
  const KrRect wide(0, 0, 1440, 720), square(0, 0, 720, 720);
  const Case cases[] = {
      {1, wide, 0, 0, 201},    {3, square, 0, 0, 206}, {3, wide, 0, 0, 209},  {61, wide, 0, 0, 601},
      {326, wide, 0, 0, 506},  {10, wide, 0, 0, 0},    // a preset the host has no code for
      {32, wide, 0, 0, 101},   {32, wide, 0, 1, 102},  {32, wide, 1, 0, 102}, {32, wide, 2, 1, 103},
      {34, wide, 0, 0, 104},   {34, wide, 1, 1, 106},  {38, wide, 0, 5, 108}, {20, wide, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.preset << " " << c.startHead << c.endHead);
    KwpFrame* f = shapeFrame(c.preset, c.rect);
    f->getShapeFormat()->m_line.setEndKinds(c.startHead, c.endHead);
    EXPECT_EQ(f->getShapeCode(), c.code);
    EXPECT_FALSE(f->hasPolyPath());
    delete f;
  }
  // A polygon frame is a polyline path.
  KwpFrame* poly = makeFrame(kKwpFramePoly);
  EXPECT_TRUE(poly->hasPolyPath());
  EXPECT_EQ(poly->getShapeCode(), 13);
  delete poly;
  KwpFrame* table = makeFrame(kKwpFrameTable);
  EXPECT_EQ(table->getShapeCode(), 0);
  delete table;
}

TEST_F(KwpFrameStylesTest, TheLineGalleryStyleOfAnOutline) {
  struct Case {
    uint32_t colour;
    int32_t width, endKind, style, sizes;
    int32_t index;
  };
  const Case cases[] = {
      {0x000000, 20, 1, 1, 3, 1},   {0x000000, 40, 1, 1, 3, 2},  {0x000000, 20, 4, 1, 3, 5},
      {0x5A4DFF, 40, 2, 1, 3, 10},  {0x27C986, 40, 4, 1, 3, 24}, {0xFF9A69, 20, 1, 1, 3, 13},
      {0x123456, 20, 1, 1, 3, 0},   // not a gallery colour
      {0x000000, 30, 1, 1, 3, 0},   // nor width
      {0x000000, 20, 3, 1, 3, 0},   // nor end
      {0x000000, 20, 1, 2, 3, 0},   // nor line style
      {0x000000, 20, 1, 1, 2, 0},   // nor end size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    KwpFrame* f = shapeFrame(32);
    KrLineFormat& line = f->getShapeFormat()->m_line;
    line.m_crColor = c.colour;
    line.m_nWidth = c.width;
    line.m_nStyle = static_cast<uint8_t>(c.style);
    line.setEndKinds(0, c.endKind);
    line.setStartSize(c.sizes);
    line.setEndSize(c.sizes);
    EXPECT_EQ(f->getLineStyleIndex(), c.index);
    delete f;
  }
}

}  // namespace

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

class KwpFrameQuickStylesTest : public KwpDocTestBase {
 protected:
  std::unique_ptr<KwpFrame> shape(int32_t preset) {
    std::unique_ptr<KwpFrame> f(doc()->createFrame(kKwpFrameTextBox));
    f->m_rect = KrRect(0, 0, 2000, 1000);
    f->setShapeFormat(KrShape::create(preset, f->m_rect));
    return f;
  }
};

TEST_F(KwpFrameQuickStylesTest, EachRowGivesItsLookInItsColumnsColours) {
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

TEST_F(KwpFrameQuickStylesTest, LinesTakeOnlyTheirColumnsLineColour) {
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
