// The format panel on a text document's selected frames: the groups a
// shape-property record writes read back through the frame queries, the
// frames that do not take a group keep it, and without a selected frame
// nothing is read or written.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "graphics/shape/KrShapeRecords.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

// Writes shape-property records through the view's setFrameFormat and reads them back through
// getFrameFormat, checking both the answer and the values. Record() builds a zeroed record whose
// mask names the groups to write, and a test fills in the members of those groups. For a read, a
// KrFrameFormatRequest gets the address of a caller's group record, which the query fills. Both
// calls act on the frames in the document's m_selFrames, so a frame has to be appended there
// first. The fixture's frame() keeps each frame it makes so that TearDown can delete it.
KrShapePropertyRecord Record(uint32_t mask) {
  KrShapePropertyRecord r;
  // A masked group that the test leaves alone therefore carries selector or preset 0, which is
  // what the reset record further down relies on.
  std::memset(&r, 0, sizeof r);
  r.type = 342;
  r.recordUndo = 1;
  r.mask = mask;
  return r;
}

class KwpFrameFormatTest : public KwpDocTestBase {
 protected:
  void TearDown() override {
    // The selection still points at the frames, so it is emptied before they are deleted, and the
    // document goes last, in the base TearDown. The frames are freed by the loop below, not by the
    // list.
    doc()->m_selFrames.clear(false);
    for (KwpFrame* f : frames_) delete f;
    KwpDocTestBase::TearDown();
  }
  KwpFrame* frame(uint8_t type) {
    KwpFrame* f = makeFrame(type);
    // 2,880 by 1,440 twips, two inches by one; the size group is checked against this.
    f->m_rect = KrRect(1440, 1440, 4320, 2880);
    frames_.push_back(f);
    return f;
  }
  std::vector<KwpFrame*> frames_;
};

}  // namespace

TEST_F(KwpFrameFormatTest, WrittenGroupsReadBack) {
  KwpFrame* rect = frame(kKwpFrameRect);
  // This type has a shape format straight from makeFrame; a text box is given one with
  // setShapeFormat in the last test.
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
  // The same record is passed again after the append, so the change from 0 to 1 comes from the
  // selection alone.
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
  // Only a non-zero preset is asked for, not the 11 that was written; 0 is the value that stands
  // for no shadow after the reset.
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
  // Size was not in the written mask. It is worked out from the frame's rectangle in millimetres:
  // 2,880 / 1,440 * 25.4 = 50.8 and 1,440 / 1,440 * 25.4 = 25.4.
  ASSERT_EQ(view.getFrameFormat(z), 1);
  EXPECT_FLOAT_EQ(size.nWidth, 50.8f);  // 2,880 twips
  EXPECT_FLOAT_EQ(size.nHeight, 25.4f);

  // The reset forms take each group back to none.
  KrShapePropertyRecord none = Record(kKrShapeFill | kKrShapeLineColor | kKrShapeShadow | kKrShapeGlow);
  // A group that is in the mask but all zero is written as none rather than skipped. Line style
  // and reflection are left out of this mask.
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
  // The test needs only that the fill type stays the same, so the value is saved instead of a
  // particular type being expected.
  const int32_t kindBefore = line->getShapeFormat()->m_fill.m_nType;
  KR_FRAME_FORMAT_FILL fill{};
  // A marker value: a query that wrote anything here, even a zero, would show.
  fill.nFillSelector = 7;
  KrFrameFormatRequest q;
  q.fill = &fill;
  EXPECT_EQ(view.getFrameFormat(q), 0);  // nothing selected
  EXPECT_EQ(fill.nFillSelector, 7);      // the record untouched
  doc()->m_selFrames.append(line);
  KrShapePropertyRecord r = Record(kKrShapeFill);
  r.fill.nFillSelector = 1;
  r.fill.nSolidColor = 0xFF0000;
  // The line is selected, yet the answer is 0 because the record's only group is one a line does
  // not take.
  EXPECT_EQ(view.setFrameFormat(r), 0);
  EXPECT_EQ(line->getShapeFormat()->m_fill.m_nType, kindBefore);
  // The read is refused in the same way as the write, although a frame is now selected.
  EXPECT_EQ(view.getFrameFormat(q), 0);
  // Its line is still set.
  KrShapePropertyRecord l = Record(kKrShapeLineColor);
  l.lineColor.nLineColorSelector = 1;
  l.lineColor.nSolidColor = 0x0000FF;
  // The same frame answers 1 for another group, so the refusal is decided by group and not by
  // frame.
  EXPECT_EQ(view.setFrameFormat(l), 1);
  EXPECT_EQ(line->getShapeFormat()->m_line.m_crColor, 0x0000FFu);
}

// The 3-D, picture colour and cropping groups read from the first selected
// frame: bevels and depth in points, the camera's preset, the picture's
// colour mode and the uncropped picture over the frame in millimetres.
TEST_F(KwpFrameFormatTest, ThreeDPictureColourAndCroppingGroupsRead) {
  KwpFrame* box = frame(kKwpFrameTextBox);
  box->setShapeFormat(KrShape::create(1, box->m_rect));
  // The extrusion and view records below are reached through KrShape, while getShapeFormat() is
  // used elsewhere as the general format; a format of another class would give null and stop the
  // test here.
  auto* shape = dynamic_cast<KrShape*>(box->getShapeFormat());
  ASSERT_NE(shape, nullptr);
  doc()->m_selFrames.append(box);
  KwpView& view = doc()->m_view;
  KR_FRAME_FORMAT_3D_FORMAT f3 = {};
  KrFrameFormatRequest q;
  q.format3D = &f3;
  EXPECT_EQ(view.getFrameFormat(q), 1) << "no extrusion: answered, nothing filled";
  EXPECT_EQ(f3.nBevelTopType, 0);
  // The test does not delete this record, so the shape has to free it or the heap check at the end
  // fails.
  shape->m_pExtrusion = new ShapeExtrusion();
  shape->m_pExtrusion->m_nBevelTopPreset = 3;  // circle
  shape->m_pExtrusion->m_nBevelTopWidth = 76200;  // 6 pt
  shape->m_pExtrusion->m_nBevelBottomPreset = 12;
  shape->m_pExtrusion->m_nBackDepth = 508000;  // 40 pt
  shape->m_pExtrusion->m_nExtrusionColor = 0x123456;
  ASSERT_EQ(view.getFrameFormat(q), 1);
  // The panel numbers bevels differently from the model: preset 3 reads as 1, and preset 12 at the
  // bottom reads as 6.
  EXPECT_EQ(f3.nBevelTopType, 1);
  // Model lengths are in EMU, 12,700 to the point: 76,200 / 12,700 = 6, and for the depth 508,000
  // / 12,700 = 40.
  EXPECT_EQ(f3.nBevelTopWidth, 6.0f);
  EXPECT_EQ(f3.nBevelBottomType, 6);
  EXPECT_EQ(f3.nBackDepth, 40.0f);
  EXPECT_EQ(f3.nDepthColor, 0x123456u);
  // The camera's turn, negative angles brought into a turn.
  KR_FRAME_FORMAT_3D_ROATION rot = {};
  KrFrameFormatRequest qr;
  qr.rotation3D = &rot;
  // Unlike the 3-D format group, which answers 1 without an extrusion, rotation answers 0 until
  // its record exists.
  EXPECT_EQ(view.getFrameFormat(qr), 0) << "no view record";
  shape->m_pExtrusionView = new ShapeExtrusionView();
  shape->m_pExtrusionView->m_dRotationX = 20;
  shape->m_pExtrusionView->m_dRotationY = 30;
  shape->m_pExtrusionView->m_dRotationZ = -10;
  shape->m_pExtrusionView->m_nCamera = 18;
  shape->m_bOoxmlSource = 1;
  ASSERT_EQ(view.getFrameFormat(qr), 1);
  EXPECT_EQ(rot.nPreset, 3);
  EXPECT_EQ(rot.nXRotation, 20.0f);
  // Y and Z come back with the sign turned and then brought into 0 to 360: 30 becomes -30 and so
  // 330, -10 becomes 10. X keeps its sign.
  EXPECT_EQ(rot.nYRotation, 330.0f);
  EXPECT_EQ(rot.nZRotation, 10.0f);
  const struct {
    int32_t camera, preset;
  } cameras[] = {{1, 5}, {3, 2}, {10, 11}, {20, 4}, {47, 0}, {2, 1}, {0, 1}};
  // The angles stay as they were, so the camera number alone decides the preset. Different cameras
  // may share one: 2 and 0 both read as 1.
  for (const auto& c : cameras) {
    shape->m_pExtrusionView->m_nCamera = c.camera;
    ASSERT_EQ(view.getFrameFormat(qr), 1);
    EXPECT_EQ(rot.nPreset, c.preset) << c.camera;
  }
  // Pictures: the colour mode, then the crop over a frame cut 25 % from
  // the left of a picture 2,880 twips wide (1440..4320 shows 1,920 of it).
  KR_FRAME_FORMAT_PICTURE_COLOR colour = {};
  KrFrameFormatRequest qc;
  qc.pictureColor = &colour;
  EXPECT_EQ(view.getFrameFormat(qc), 0) << "not a picture";
  // The frame type stays a text box; with this bit set and the picture record fetched, the picture
  // groups that answered 0 above answer 1.
  box->m_nFlags1 = static_cast<uint8_t>(box->m_nFlags1 | 0x80);
  KrPictureFormat* picture = shape->picture();
  const struct {
    int32_t brightness, contrast;
    uint8_t grey, bilevel;
    int32_t mode;
  } modes[] = {{70, -70, 1, 0, 5}, {0, 0, 1, 0, 2}, {0, 0, 0, 1, 3}, {10, 0, 0, 0, 3}};
  // The order of the rows matters: colour is not cleared between them, so the last row, which
  // matches no mode, still shows the 3 of the row before. Grey with brightness 70 and contrast -70
  // reads as 5, grey alone as 2.
  for (const auto& m : modes) {
    picture->m_nBrightness = m.brightness;
    picture->m_nContrast = m.contrast;
    picture->m_bGrayscale = m.grey;
    picture->m_bBilevel = m.bilevel;
    ASSERT_EQ(view.getFrameFormat(qc), 1);
    EXPECT_EQ(colour.nColorMode, m.mode) << "the last mode stays when none holds";
  }
  int32_t artistic = 0;
  KrFrameFormatRequest qa;
  qa.artisticEffect = &artistic;
  EXPECT_EQ(view.getFrameFormat(qa), 1);
  // The frame is now 3,360 - 1,440 = 1,920 twips wide and shows what the crop leaves of the
  // picture.
  box->m_rect = KrRect(1440, 1440, 3360, 2880);
  KrCropRect crop{1, 0.25, 0.0, 0.0, 0.0};
  picture->setCrop(&crop);
  KR_FRAME_FORMAT_CROPPING cut = {};
  KrFrameFormatRequest qk;
  qk.cropping = &cut;
  ASSERT_EQ(view.getFrameFormat(qk), 1);
  EXPECT_EQ(cut.nShape, 201) << "a rectangle";
  // With a quarter cut off, 1,920 twips are three quarters of the picture: 1,920 / 0.75 = 2,560.
  // The factor 254 / 14,400 turns twips into millimetres, giving about 45.16.
  EXPECT_NEAR(cut.nPicturePositionWidth, 2560 * 254.0 / 14400, 0.01);
  // The offset runs from centre to centre. The whole picture spans 800 to 3,360 with its centre at
  // 2,080, the frame's centre is 2,400, and the difference is -320.
  EXPECT_NEAR(cut.nPicturePositionOffsetX, -320 * 254.0 / 14400, 0.01);
  EXPECT_NEAR(cut.nPicturePositionOffsetY, 0.0, 0.01);
  EXPECT_NEAR(cut.nCropPositionWidth, 1920 * 254.0 / 14400, 0.01);
  EXPECT_NEAR(cut.nCropPositionLeft, 1440 * 254.0 / 14400, 0.01);
  // A shape kind outside the table crops as a rectangle's host code 101.
  box->setShapeFormat(KrShape::create(14, box->m_rect));
  // The pointers shape and picture belong to the format just replaced, so the new one is reached
  // through the box.
  box->getShapeFormat()->picture();
  ASSERT_EQ(view.getFrameFormat(qk), 1);
  EXPECT_EQ(cut.nShape, 101);
}
