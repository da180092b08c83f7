// The format panel on a text document's selected frames: the groups a
// shape-property record writes read back through the frame queries, the
// frames that do not take a group keep it, and without a selected frame
// nothing is read or written.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

KrShapePropertyRecord Record(uint32_t mask) {
  KrShapePropertyRecord r;
  std::memset(&r, 0, sizeof r);
  r.type = 342;
  r.recordUndo = 1;
  r.mask = mask;
  return r;
}

class KwpFrameFormatTest : public KwpDocTestBase {
 protected:
  void TearDown() override {
    doc()->m_selFrames.clear(false);
    for (KwpFrame* f : frames_) delete f;
    KwpDocTestBase::TearDown();
  }
  KwpFrame* frame(uint8_t type) {
    KwpFrame* f = makeFrame(type);
    f->m_rect = KrRect(1440, 1440, 4320, 2880);
    frames_.push_back(f);
    return f;
  }
  std::vector<KwpFrame*> frames_;
};

}  // namespace

TEST_F(KwpFrameFormatTest, WrittenGroupsReadBack) {
  KwpFrame* rect = frame(kKwpFrameRect);
  ASSERT_NE(rect->getShapeFormat(), nullptr);
  KwpView& view = doc()->m_view;
  KrShapePropertyRecord r = Record(kKrShapeFill | kKrShapeLineColor | kKrShapeLineStyle | kKrShapeShadow |
                                   kKrShapeGlow | kKrShapeReflection);
  r.fill.nFillSelector = 1;
  r.fill.nSolidColor = 0x3366CC;
  r.fill.nSolidTransparency = 25;
  r.lineColor.nLineColorSelector = 1;
  r.lineColor.nSolidColor = 0x00FF00;
  r.lineStyle = {60, 1, 2, 2, 2, {0, 0, 0, 0}};
  r.shadow = {11, 0x202020, 50, 0.0f, 5.0f, 90.0f, 4.0f};
  r.glow = {2, 0x4F81BD, 5.0f, 60};
  r.reflection = {3, 50, 55.0f, 0.0f, 0.5f};
  EXPECT_EQ(view.setFrameFormat(r), 0);  // nothing selected yet
  doc()->m_selFrames.append(rect);
  ASSERT_EQ(view.setFrameFormat(r), 1);

  KR_FRAME_FORMAT_FILL fill{};
  KrFrameFormatRequest q;
  q.fill = &fill;
  ASSERT_EQ(view.getFrameFormat(q), 1);
  EXPECT_EQ(fill.nFillSelector, 1);
  EXPECT_EQ(fill.nSolidColor, 0x3366CCu);
  EXPECT_EQ(fill.nSolidTransparency, 25);

  KR_FRAME_FORMAT_LINE_STYLE style{};
  KrFrameFormatRequest s;
  s.lineStyle = &style;
  ASSERT_EQ(view.getFrameFormat(s), 1);
  EXPECT_EQ(style.nWidth, 60);
  EXPECT_EQ(style.nDashType, 2);
  EXPECT_EQ(style.nCapType, 2);
  EXPECT_EQ(style.nJoinType, 2);

  KR_FRAME_FORMAT_SHADOW shadow{};
  KrFrameFormatRequest h;
  h.shadow = &shadow;
  ASSERT_EQ(view.getFrameFormat(h), 1);
  EXPECT_NE(shadow.nPreset, 0);
  EXPECT_EQ(shadow.nColor, 0x202020u);
  EXPECT_FLOAT_EQ(shadow.nBlur, 5.0f);
  EXPECT_FLOAT_EQ(shadow.nAngle, 90.0f);

  KR_FRAME_FORMAT_GLOW glow{};
  KrFrameFormatRequest g;
  g.glow = &glow;
  ASSERT_EQ(view.getFrameFormat(g), 1);
  EXPECT_EQ(glow.nColor, 0x4F81BDu);
  EXPECT_EQ(glow.nTransparency, 60);

  KR_FRAME_FORMAT_SIZE size{};
  KrFrameFormatRequest z;
  z.size = &size;
  ASSERT_EQ(view.getFrameFormat(z), 1);
  EXPECT_FLOAT_EQ(size.nWidth, 50.8f);  // 2,880 twips
  EXPECT_FLOAT_EQ(size.nHeight, 25.4f);

  // The reset forms take each group back to none.
  KrShapePropertyRecord none = Record(kKrShapeFill | kKrShapeLineColor | kKrShapeShadow | kKrShapeGlow);
  ASSERT_EQ(view.setFrameFormat(none), 1);
  KR_FRAME_FORMAT_FILL noFill{};
  KrFrameFormatRequest nf;
  nf.fill = &noFill;
  ASSERT_EQ(view.getFrameFormat(nf), 1);
  EXPECT_EQ(noFill.nFillSelector, 0);
  KR_FRAME_FORMAT_LINE_COLOR noLine{};
  KrFrameFormatRequest nl;
  nl.lineColor = &noLine;
  ASSERT_EQ(view.getFrameFormat(nl), 1);
  EXPECT_EQ(noLine.nLineColorSelector, 0);
  KR_FRAME_FORMAT_SHADOW noShadow{};
  KrFrameFormatRequest ns;
  ns.shadow = &noShadow;
  ASSERT_EQ(view.getFrameFormat(ns), 1);
  EXPECT_EQ(noShadow.nPreset, 0);
  KR_FRAME_FORMAT_GLOW noGlow{};
  KrFrameFormatRequest ng;
  ng.glow = &noGlow;
  ASSERT_EQ(view.getFrameFormat(ng), 1);
  EXPECT_EQ(noGlow.nPreset, 0);
}

TEST_F(KwpFrameFormatTest, ALineTakesNoFillAndNoSelectionReadsNothing) {
  KwpView& view = doc()->m_view;
  KwpFrame* line = frame(kKwpFrameLine);
  ASSERT_NE(line->getShapeFormat(), nullptr);
  const int32_t kindBefore = line->getShapeFormat()->m_fill.m_nType;
  KR_FRAME_FORMAT_FILL fill{};
  fill.nFillSelector = 7;
  KrFrameFormatRequest q;
  q.fill = &fill;
  EXPECT_EQ(view.getFrameFormat(q), 0);  // nothing selected
  EXPECT_EQ(fill.nFillSelector, 7);      // the record untouched
  doc()->m_selFrames.append(line);
  KrShapePropertyRecord r = Record(kKrShapeFill);
  r.fill.nFillSelector = 1;
  r.fill.nSolidColor = 0xFF0000;
  EXPECT_EQ(view.setFrameFormat(r), 0);
  EXPECT_EQ(line->getShapeFormat()->m_fill.m_nType, kindBefore);
  EXPECT_EQ(view.getFrameFormat(q), 0);
  // Its line is still set.
  KrShapePropertyRecord l = Record(kKrShapeLineColor);
  l.lineColor.nLineColorSelector = 1;
  l.lineColor.nSolidColor = 0x0000FF;
  EXPECT_EQ(view.setFrameFormat(l), 1);
  EXPECT_EQ(line->getShapeFormat()->m_line.m_crColor, 0x0000FFu);
}
