// The format panel on a text document's selected frames: the groups a
// shape-property record writes read back through the frame queries, the
// frames that do not take a group keep it, and without a selected frame
// nothing is read or written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeFormat.h"
#include "graphics/shape/KrShapeRecords.h"
#include "image/KrDib.h"
#include "image/KrPictureRecords.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/layout/OleObjectRecord.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpPolyShape.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "tests/KrCorpusFiles.h"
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
  // A package's shape: its shadows are the DrawingML effects (an inner one
  // here), which a binary document's classic record cannot hold.
  rect->getShapeFormat()->m_bOoxmlSource = 1;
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
  // The reset fill's colours are automatic, with no pattern or gradient
  // style.
  const KrFillFormat& reset = rect->getShapeFormat()->m_fill;
  EXPECT_EQ(reset.m_crColor, 0xFCFCFCu);
  EXPECT_EQ(reset.m_crBackColor, 0xFCFCFCu);
  EXPECT_EQ(reset.m_nPattern, -1);
  EXPECT_EQ(reset.m_nGradientStyle, -1);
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

// The 3-D, picture colour and cropping groups read from the first selected
// frame: bevels and depth in points, the camera's preset, the picture's
// colour mode and the uncropped picture over the frame in millimetres.
TEST_F(KwpFrameFormatTest, ThreeDPictureColourAndCroppingGroupsRead) {
  KwpFrame* box = frame(kKwpFrameTextBox);
  box->setShapeFormat(KrShape::create(1, box->m_rect));
  auto* shape = dynamic_cast<KrShape*>(box->getShapeFormat());
  ASSERT_NE(shape, nullptr);
  doc()->m_selFrames.append(box);
  KwpView& view = doc()->m_view;
  KR_FRAME_FORMAT_3D_FORMAT f3 = {};
  KrFrameFormatRequest q;
  q.format3D = &f3;
  EXPECT_EQ(view.getFrameFormat(q), 1) << "no extrusion: answered, nothing filled";
  EXPECT_EQ(f3.nBevelTopType, 0);
  shape->m_pExtrusion = new ShapeExtrusion();
  shape->m_pExtrusion->m_nBevelTopPreset = 3;  // circle
  shape->m_pExtrusion->m_nBevelTopWidth = 76200;  // 6 pt
  shape->m_pExtrusion->m_nBevelBottomPreset = 12;
  shape->m_pExtrusion->m_nBackDepth = 508000;  // 40 pt
  shape->m_pExtrusion->m_nExtrusionColor = 0x123456;
  ASSERT_EQ(view.getFrameFormat(q), 1);
  EXPECT_EQ(f3.nBevelTopType, 1);
  EXPECT_EQ(f3.nBevelTopWidth, 6.0f);
  EXPECT_EQ(f3.nBevelBottomType, 6);
  EXPECT_EQ(f3.nBackDepth, 40.0f);
  EXPECT_EQ(f3.nDepthColor, 0x123456u);
  // The camera's turn, negative angles brought into a turn.
  KR_FRAME_FORMAT_3D_ROATION rot = {};
  KrFrameFormatRequest qr;
  qr.rotation3D = &rot;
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
  EXPECT_EQ(rot.nYRotation, 330.0f);
  EXPECT_EQ(rot.nZRotation, 10.0f);
  const struct {
    int32_t camera, preset;
  } cameras[] = {{1, 5}, {3, 2}, {10, 11}, {20, 4}, {47, 0}, {2, 1}, {0, 1}};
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
  box->m_nFlags1 = static_cast<uint8_t>(box->m_nFlags1 | 0x80);
  KrPictureFormat* picture = shape->picture();
  const struct {
    int32_t brightness, contrast;
    uint8_t grey, bilevel;
    int32_t mode;
  } modes[] = {{70, -70, 1, 0, 5}, {0, 0, 1, 0, 2}, {0, 0, 0, 1, 3}, {10, 0, 0, 0, 3}};
  for (const auto& m : modes) {
    picture->m_nBrightness = m.brightness;
    picture->m_nContrast = m.contrast;
    picture->m_bGrayscale = m.grey;
    picture->m_bBilevel = m.bilevel;
    ASSERT_EQ(view.getFrameFormat(qc), 1);
    EXPECT_EQ(colour.nColorMode, m.mode) << "the last mode stays when none holds";
  }
  // The picture's colours: a duotone (mode 7, its colour in the sixth
  // word), a recolour (8, in the seventh; the greyscale preset's colour
  // reads as 2) and a colour change (6).
  picture->m_nBrightness = picture->m_nContrast = 0;
  const struct {
    uint32_t change, duotone, recolour;
    int32_t mode;
    uint32_t sixth, seventh;
  } colours[] = {{KrPictureFormat::kNoColor, 0x336699, KrPictureFormat::kNoColor, 7, 0x336699, 0},
                 {KrPictureFormat::kNoColor, KrPictureFormat::kNoColor, 0x123456, 8, 0, 0x123456},
                 {KrPictureFormat::kNoColor, KrPictureFormat::kNoColor, 0xE9F3FB, 2, 0, 0},
                 {0x00FF00, KrPictureFormat::kNoColor, KrPictureFormat::kNoColor, 6, 0, 0}};
  for (const auto& c : colours) {
    picture->m_crExtra1 = c.change;
    picture->m_crExtra2 = c.duotone;
    picture->m_crExtra3 = c.recolour;
    colour = {};
    ASSERT_EQ(view.getFrameFormat(qc), 1);
    EXPECT_EQ(colour.nColorMode, c.mode);
    EXPECT_EQ(colour.nColors[1], c.sixth);
    EXPECT_EQ(colour.nColors[2], c.seventh);
  }
  picture->m_crExtra1 = picture->m_crExtra2 = picture->m_crExtra3 = KrPictureFormat::kNoColor;
  int32_t artistic = 0;
  KrFrameFormatRequest qa;
  qa.artisticEffect = &artistic;
  EXPECT_EQ(view.getFrameFormat(qa), 1);
  box->m_rect = KrRect(1440, 1440, 3360, 2880);
  KrCropRect crop{1, 0.25, 0.0, 0.0, 0.0};
  picture->setCrop(&crop);
  KR_FRAME_FORMAT_CROPPING cut = {};
  KrFrameFormatRequest qk;
  qk.cropping = &cut;
  ASSERT_EQ(view.getFrameFormat(qk), 1);
  EXPECT_EQ(cut.nShape, 201) << "a rectangle";
  EXPECT_NEAR(cut.nPicturePositionWidth, 2560 * 254.0 / 14400, 0.01);
  EXPECT_NEAR(cut.nPicturePositionOffsetX, -320 * 254.0 / 14400, 0.01);
  EXPECT_NEAR(cut.nPicturePositionOffsetY, 0.0, 0.01);
  EXPECT_NEAR(cut.nCropPositionWidth, 1920 * 254.0 / 14400, 0.01);
  EXPECT_NEAR(cut.nCropPositionLeft, 1440 * 254.0 / 14400, 0.01);
  // A shape kind outside the table crops as a rectangle's host code 101.
  box->setShapeFormat(KrShape::create(14, box->m_rect));
  box->getShapeFormat()->picture();
  ASSERT_EQ(view.getFrameFormat(qk), 1);
  EXPECT_EQ(cut.nShape, 101);
}

namespace {

// A fill record whose picture block points at the host's pixels.
KrShapePropertyRecord PixelFill(const void* pixels, int32_t format, int32_t w, int32_t h, int32_t transparency) {
  KrShapePropertyRecord r = Record(kKrShapeFill);
  r.fill.nFillSelector = 3;
  r.fill.picture.nSourceKind = 2;
  r.fill.picture.nPixelFormat = format;
  r.fill.picture.nPixelWidth = w;
  r.fill.picture.nPixelHeight = h;
  const uint64_t address = reinterpret_cast<uintptr_t>(pixels);
  r.fill.picture.nPixelAddress = static_cast<uint32_t>(address);
  std::memcpy(r.fill.picture.nPixelAddressWide, &address, sizeof address);
  r.fill.nPictureTransparency = transparency;
  return r;
}

}  // namespace

TEST_F(KwpFrameFormatTest, PictureFillTakesTheHostsPixels) {
  KwpFrame* rect = frame(kKwpFrameTextBox);
  rect->setShapeFormat(KrShape::create(1, rect->m_rect));
  auto* shape = dynamic_cast<KrShape*>(rect->getShapeFormat());
  ASSERT_NE(shape, nullptr);
  KwpView& view = doc()->m_view;
  const std::vector<uint8_t> rgba(40 * 20 * 4, 0x7F), rgb565(40 * 20 * 2, 0x3C);
  // A plain drawing rectangle takes one too (its painter stretches the
  // picture over it); a line takes no fill at all.
  KwpFrame* plain = frame(kKwpFrameRect);
  ASSERT_NE(plain->getShapeFormat(), nullptr);
  doc()->m_selFrames.append(plain);
  EXPECT_EQ(view.setFrameFormat(PixelFill(rgba.data(), 1, 40, 20, 0)), 1);
  EXPECT_EQ(plain->getShapeFormat()->m_fill.m_nType, kFillPicture);
  EXPECT_NE(plain->m_nFlags1 & 0x80, 0);
  doc()->m_selFrames.clear(false);
  KwpFrame* line = frame(kKwpFrameLine);
  ASSERT_NE(line->getShapeFormat(), nullptr);
  doc()->m_selFrames.append(line);
  EXPECT_EQ(view.setFrameFormat(PixelFill(rgba.data(), 1, 40, 20, 0)), 0);
  EXPECT_NE(line->getShapeFormat()->m_fill.m_nType, kFillPicture);
  doc()->m_selFrames.clear(false);
  doc()->m_selFrames.append(rect);
  const struct {
    const char* what;
    const void* pixels;
    int32_t format, w, h, transparency;
    int32_t want;
    const char* head;  // the kept bytes' signature
    int32_t alpha;
  } kCases[] = {
      {"RGBA as PNG", rgba.data(), 1, 40, 20, 30, 1, "\x89PNG", 178},
      {"RGB 565 as JPEG", rgb565.data(), 2, 40, 20, 150, 1, "\xFF\xD8", 0},
      {"RGBA 4444 refused", rgba.data(), 3, 40, 20, 0, 0, nullptr, 0},
      {"no pixels", nullptr, 1, 40, 20, 0, 0, nullptr, 0},
      {"no height", rgba.data(), 1, 40, 0, 0, 0, nullptr, 0},
      {"more pixels than a picture may bring", rgba.data(), 1, 8192, 8193, 0, 0, nullptr, 0},
  };
  uint32_t keptId = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a plain solid fill.
    KrShapePropertyRecord solid = Record(kKrShapeFill);
    solid.fill.nFillSelector = 1;
    solid.fill.nSolidColor = 0x102030;
    ASSERT_EQ(view.setFrameFormat(solid), 1);
    EXPECT_EQ(rect->m_nFlags1 & 0x80, 0) << "a solid fill shows no picture";
    const uint32_t pictures = doc()->m_pictures.count();
    EXPECT_EQ(view.setFrameFormat(PixelFill(c.pixels, c.format, c.w, c.h, c.transparency)), c.want);
    if (c.want != 1) {
      // Refused before anything changed: the fill and the pictures as they were.
      EXPECT_EQ(shape->m_fill.m_nType, kFillSolid);
      EXPECT_EQ(shape->m_fill.m_crColor & 0xFFFFFF, 0x102030u);
      EXPECT_EQ(doc()->m_pictures.count(), pictures);
      continue;
    }
    ASSERT_EQ(shape->m_fill.m_nType, kFillPicture);
    EXPECT_NE(rect->m_nFlags1 & 0x80, 0);
    EXPECT_EQ(shape->m_fill.m_nAlpha, c.alpha);
    ASSERT_NE(shape->m_fill.m_pPicture, nullptr);
    PictureCacheEntry* entry = doc()->m_pictures.find(shape->m_fill.m_pPicture->m_nPictureId);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->m_pImage, nullptr);
    uint32_t size = 0;
    const uint8_t* bytes = entry->m_pImage->sourceData(&size, 1);
    ASSERT_NE(bytes, nullptr);
    ASSERT_GE(size, std::strlen(c.head));
    EXPECT_EQ(std::memcmp(bytes, c.head, std::strlen(c.head)), 0);
    // The format panel reads the picture fill back.
    KR_FRAME_FORMAT_FILL fill{};
    KrFrameFormatRequest q;
    q.fill = &fill;
    ASSERT_EQ(view.getFrameFormat(q), 1);
    EXPECT_EQ(fill.nFillSelector, 3);
    keptId = entry->m_nId;
  }
  ASSERT_NE(keptId, 0u);
  // A picture frame keeps its own picture bit when its fill turns solid.
  KwpFrame* picture = frame(kKwpFrameTextBox);
  picture->setShapeFormat(KrShape::create(1, picture->m_rect));
  ASSERT_NE(picture->getShapeFormat(), nullptr);
  picture->getShapeFormat()->picture()->m_nPictureId = keptId;
  picture->m_nFlags1 = static_cast<uint8_t>(picture->m_nFlags1 | 0x80);
  doc()->m_selFrames.clear(false);
  doc()->m_selFrames.append(picture);
  ASSERT_EQ(view.setFrameFormat(PixelFill(rgba.data(), 1, 40, 20, 0)), 1);
  KrShapePropertyRecord solid = Record(kKrShapeFill);
  solid.fill.nFillSelector = 1;
  ASSERT_EQ(view.setFrameFormat(solid), 1);
  EXPECT_NE(picture->m_nFlags1 & 0x80, 0);
  picture->getShapeFormat()->picture()->m_nPictureId = 0;
}

// The fill's picture may also come from a file the host names: a picture
// is kept as its own bytes; a missing file or one that is no picture
// leaves the fill as it was.
TEST_F(KwpFrameFormatTest, PictureFillTakesAPictureFile) {
  KwpFrame* plain = frame(kKwpFrameEllipse);
  ASSERT_NE(plain->getShapeFormat(), nullptr);
  doc()->m_selFrames.append(plain);
  KwpView& view = doc()->m_view;
  const struct {
    const char* what;
    std::string path;
    int32_t want;
    const char* head;
  } kCases[] = {
      {"a PNG file", KrCorpusDir() + "/images/basn2c08.png", 1, "\x89PNG"},
      {"a JPEG file", KrCorpusDir() + "/images/3.jpg", 1, "\xFF\xD8"},
      {"no such file", "/no/such/picture.png", 0, nullptr},
      {"a text file", KrCorpusDir() + "/text/empty.txt", 0, nullptr},
      {"an empty path", "", 0, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    KrShapePropertyRecord solid = Record(kKrShapeFill);
    solid.fill.nFillSelector = 1;
    solid.fill.nSolidColor = 0x405060;
    ASSERT_EQ(view.setFrameFormat(solid), 1);
    KrShapePropertyRecord r = Record(kKrShapeFill);
    r.fill.nFillSelector = 3;
    r.fill.picture.nSourceKind = 1;
    std::strncpy(r.fill.picture.szPictureFilePath, c.path.c_str(), sizeof r.fill.picture.szPictureFilePath - 1);
    r.fill.nPictureTransparency = 40;
    const uint32_t pictures = doc()->m_pictures.count();
    EXPECT_EQ(view.setFrameFormat(r), c.want);
    const KrFillFormat& fill = plain->getShapeFormat()->m_fill;
    if (c.want != 1) {
      EXPECT_EQ(fill.m_nType, kFillSolid);
      EXPECT_EQ(doc()->m_pictures.count(), pictures);
      continue;
    }
    ASSERT_EQ(fill.m_nType, kFillPicture);
    EXPECT_EQ(fill.m_nAlpha, 153);
    ASSERT_NE(fill.m_pPicture, nullptr);
    PictureCacheEntry* entry = doc()->m_pictures.find(fill.m_pPicture->m_nPictureId);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->m_pImage, nullptr);
    uint32_t size = 0;
    const uint8_t* bytes = entry->m_pImage->sourceData(&size, 1);
    ASSERT_NE(bytes, nullptr);
    ASSERT_GE(size, std::strlen(c.head));
    EXPECT_EQ(std::memcmp(bytes, c.head, std::strlen(c.head)), 0);
  }
}

TEST_F(KwpFrameFormatTest, ClearingThreeDRemovesOnlyAnUntouchedExtrusion) {
  KwpFrame* rect = frame(kKwpFrameRect);
  auto* shape = dynamic_cast<KrShape*>(rect->getShapeFormat());
  ASSERT_NE(shape, nullptr);
  const auto give3D = [&](int32_t bevel, int32_t camera) {
    shape->removeExtrusion();
    shape->m_pExtrusion = new ShapeExtrusion();
    shape->m_pExtrusion->m_nFlags |= kExtrusionOn;
    shape->m_pExtrusion->m_nBevelTopPreset = bevel;
    shape->m_pExtrusionView = new ShapeExtrusionView();
    shape->m_pExtrusionView->m_nCamera = camera;
    shape->ensureExtrusion();
  };
  give3D(0, 47);
  ASSERT_NE(shape->m_pExtrusionModel, nullptr);
  EXPECT_EQ(KwpView::set3DFormat(rect, nullptr), 0);
  EXPECT_EQ(shape->m_pExtrusion, nullptr);
  EXPECT_EQ(shape->m_pExtrusionView, nullptr);
  EXPECT_EQ(shape->m_pExtrusionModel, nullptr);
  // A bevel or another camera is the document's own 3-D: it stays.
  give3D(3, 47);
  KwpView::set3DFormat(rect, nullptr);
  EXPECT_NE(shape->m_pExtrusion, nullptr);
  give3D(0, 18);
  KwpView::set3DFormat(rect, nullptr);
  EXPECT_NE(shape->m_pExtrusionView, nullptr);
  EXPECT_EQ(KwpView::set3DRotation(rect, nullptr), 0);
  EXPECT_NE(shape->m_pExtrusionView, nullptr);
  // No extrusion and no shape format: nothing to do.
  shape->removeExtrusion();
  EXPECT_EQ(KwpView::set3DFormat(rect, nullptr), 0);
}

// A binary document's shape keeps the panel's shadow in its classic
// record: grey, the opacity and offsets from the record, a scaled record
// for another size, the perspective forms; reading the record back gives
// distance, angle, size and the preset again. Inner shadows have no
// classic form.
TEST_F(KwpFrameFormatTest, BinaryShapesTakeTheClassicShadowRecord) {
  KwpView& view = doc()->m_view;
  KwpFrame* rect = frame(kKwpFrameRect);
  KrShapeFormat* format = rect->getShapeFormat();
  ASSERT_NE(format, nullptr);
  ASSERT_NE(format->m_bOoxmlSource, 1);
  doc()->m_selFrames.append(rect);
  struct Case {
    KR_FRAME_FORMAT_SHADOW written;
    int32_t type, alpha, x, y, scaleXToX, skew, originX, originY, scaleYToY;
    int32_t preset;  // read back
    float distance, angle, size;
  };
  // The opacity is worked out in 16.16 fixed point and rounded down: 60 %
  // transparency gives 101, not 102.
  const Case cases[] = {
      // Offset presets: (42, 42) twips is 3 points at 45 degrees.
      {{6, 0, 60, 100.0f, 4.0f, 45.0f, 3.0f}, 0, 101, 42, 42, 0, 0, 0, 0, 0, 6, 3.0f, 45.0f, 100.0f},
      {{2, 0, 60, 100.0f, 4.0f, 180.0f, 3.0f}, 0, 101, -60, 0, 0, 0, 0, 0, 0, 2, 3.0f, 180.0f, 100.0f},
      // Another size scales the record and moves its origin by d.
      {{9, 0, 60, 50.0f, 4.0f, 225.0f, 3.0f}, 2, 101, -42, -42, 82062, 0, -41031, -41031, 82062, 1, 3.0f, 225.0f, 50.0f},
      // Perspective presets.
      {{20, 0, 80, 100.0f, 6.0f, 225.0f, 0.0f}, 2, 50, 0, 0, 0, 142137, 0, 82062, 82062, 20, 0.0f, 0.0f, 100.0f},
      {{24, 0, 80, 100.0f, 6.0f, 45.0f, 1.0f}, 2, 50, 14, 14, 0, -142137, 0, 82062, -82062, 24, 1.0f, 45.0f, 100.0f},
      // A custom one stays custom.
      {{1, 0x123456, 25, 100.0f, 0.0f, 90.0f, 5.0f}, 0, 191, 0, 100, 0, 0, 0, 0, 0, 1, 5.0f, 90.0f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written.nPreset);
    KrShapePropertyRecord r = Record(kKrShapeShadow);
    r.shadow = c.written;
    ASSERT_EQ(view.setFrameFormat(r), 1);
    ASSERT_NE(format->m_pShadow, nullptr);
    const KrShadowFormat& s = *format->m_pShadow;
    EXPECT_EQ(s.m_nShadowType, c.type);
    EXPECT_EQ(s.m_crColor, 0x808080u);  // the record's colour is not taken
    EXPECT_EQ(s.m_crBackColor, 0xBEBEBEu);
    EXPECT_EQ(s.m_nAlpha, c.alpha);
    EXPECT_EQ(s.m_nOffsetX, c.x);
    EXPECT_EQ(s.m_nOffsetY, c.y);
    EXPECT_EQ(s.m_nScaleXToX, c.scaleXToX);
    EXPECT_EQ(s.m_nScaleYToX, c.skew);
    EXPECT_EQ(s.m_nOriginX, c.originX);
    EXPECT_EQ(s.m_nOriginY, c.originY);
    EXPECT_EQ(s.m_nScaleYToY, c.scaleYToY);
    EXPECT_EQ(format->m_pOuterShadow, nullptr);  // no DrawingML effect written
    KR_FRAME_FORMAT_SHADOW back{};
    KrFrameFormatRequest q;
    q.shadow = &back;
    ASSERT_EQ(view.getFrameFormat(q), 1);
    EXPECT_EQ(back.nPreset, c.preset);
    EXPECT_EQ(back.nColor, 0x808080u);
    EXPECT_EQ(back.nTransparency, c.written.nTransparency);
    EXPECT_FLOAT_EQ(back.nDistance, c.distance);
    EXPECT_NEAR(back.nAngle, c.angle, 0.001);
    EXPECT_FLOAT_EQ(back.nSize, c.size);
    EXPECT_FLOAT_EQ(back.nBlur, 0.0f);
  }
  // An inner shadow removes the shadow; none reads preset 0.
  KrShapePropertyRecord inner = Record(kKrShapeShadow);
  inner.shadow = {12, 0, 50, 0.0f, 5.0f, 0.0f, 4.0f};
  view.setFrameFormat(inner);
  ASSERT_NE(format->m_pShadow, nullptr);
  EXPECT_EQ(format->m_pShadow->m_nShadowType, -1);
  KR_FRAME_FORMAT_SHADOW none{};
  none.nPreset = 9;
  KrFrameFormatRequest q;
  q.shadow = &none;
  ASSERT_EQ(view.getFrameFormat(q), 1);
  EXPECT_EQ(none.nPreset, 0);
  // A gallery style with a shadow writes it the same way, and is still
  // recognised.
  ASSERT_EQ(rect->applyShapeStyle(5), 1);
  ASSERT_NE(format->m_pShadow, nullptr);
  EXPECT_EQ(format->m_pShadow->m_nShadowType, 0);
  EXPECT_EQ(format->m_pOuterShadow, nullptr);
  EXPECT_EQ(rect->getShapeStyleIndex(), 5);
}

// Fill and line colour reads: the colours the frame has no value for stay
// -1; a line is any compound kind; shape kind 202 reports its colours
// without a fill or a line.
TEST_F(KwpFrameFormatTest, ColoursWithoutAValueStayUnsetAndKind202ShowsThem) {
  KwpView& view = doc()->m_view;
  KwpFrame* rect = frame(kKwpFrameRect);
  KrShapeFormat* format = rect->getShapeFormat();
  ASSERT_NE(format, nullptr);
  doc()->m_selFrames.append(rect);
  format->m_fill.reset(kFillNone);
  format->m_fill.m_crColor = 0x112233;
  format->m_line.m_nCompound = 0;
  format->m_line.m_nStyle = 0;
  format->m_line.m_crColor = 0x445566;
  format->m_line.m_nAlpha = 128;
  KR_FRAME_FORMAT_FILL fill{};
  KrFrameFormatRequest f;
  f.fill = &fill;
  ASSERT_EQ(view.getFrameFormat(f), 1);
  EXPECT_EQ(fill.nFillSelector, 0);
  EXPECT_EQ(fill.nSolidColor, 0xFFFFFFFFu);
  EXPECT_EQ(fill.nGradientPresetColors, -1);
  EXPECT_EQ(fill.nPatternForeColor, 0xFFFFFFFFu);
  EXPECT_EQ(fill.nPatternBackColor, 0xFFFFFFFFu);
  KR_FRAME_FORMAT_LINE_COLOR line{};
  KrFrameFormatRequest l;
  l.lineColor = &line;
  ASSERT_EQ(view.getFrameFormat(l), 1);
  EXPECT_EQ(line.nLineColorSelector, 0);
  EXPECT_EQ(line.nSolidColor, 0xFFFFFFFFu);
  EXPECT_EQ(line.nSolidTransparency, 50);  // (255 - 128) / 255, rounded
  // A compound kind without a dash pattern is still a line.
  format->m_line.m_nCompound = 1;
  line = {};
  ASSERT_EQ(view.getFrameFormat(l), 1);
  EXPECT_EQ(line.nLineColorSelector, 1);
  EXPECT_EQ(line.nSolidColor, 0x445566u);

  KrShape* shape = dynamic_cast<KrShape*>(format);
  ASSERT_NE(shape, nullptr);
  shape->m_nPreset = 202;
  format->m_line.m_nCompound = 0;
  fill = {};
  line = {};
  ASSERT_EQ(view.getFrameFormat(f), 1);
  EXPECT_EQ(fill.nFillSelector, 0);
  EXPECT_EQ(fill.nSolidColor, 0x112233u);
  ASSERT_EQ(view.getFrameFormat(l), 1);
  EXPECT_EQ(line.nLineColorSelector, 0);
  EXPECT_EQ(line.nSolidColor, 0x445566u);
}

// An embedded object of kind 3 takes a shadow and a glow but no fill;
// other embedded objects take a fill but neither of the two effects.
TEST_F(KwpFrameFormatTest, EmbeddedObjectsOfKindThreeTakeShadowAndGlowOnly) {
  KwpView& view = doc()->m_view;
  for (int32_t kind : {3, 1}) {
    SCOPED_TRACE(kind);
    KwpFrame* object = new KwpFrame();
    object->m_nType = kKwpFrameEmbedded;
    object->setContent(new OleObjectRecord(kind, 0, nullptr, 0, 0));
    object->setId(doc()->issueFrameId(), 0);
    object->m_rect = KrRect(1440, 1440, 4320, 2880);
    object->setShapeFormat(KrShape::create(1, object->m_rect));
    frames_.push_back(object);
    KrShapeFormat* format = object->getShapeFormat();
    ASSERT_NE(format, nullptr);
    format->m_bOoxmlSource = 1;
    doc()->m_selFrames.clear(false);
    doc()->m_selFrames.append(object);
    const bool shapeLike = kind == 3;
    KR_FRAME_FORMAT_SHADOW shadow{};
    KR_FRAME_FORMAT_GLOW glow{};
    KR_FRAME_FORMAT_FILL fill{};
    KrFrameFormatRequest qs, qg, qf;
    qs.shadow = &shadow;
    qg.glow = &glow;
    qf.fill = &fill;
    EXPECT_EQ(view.getFrameFormat(qs), shapeLike ? 1 : 0);
    EXPECT_EQ(view.getFrameFormat(qg), shapeLike ? 1 : 0);
    EXPECT_EQ(view.getFrameFormat(qf), shapeLike ? 0 : 1);
    KrShapePropertyRecord r = Record(kKrShapeShadow | kKrShapeGlow | kKrShapeFill);
    r.shadow = {6, 0, 60, 100.0f, 4.0f, 45.0f, 3.0f};
    r.glow = {2, 0x4F81BD, 5.0f, 60};
    r.fill.nFillSelector = 1;
    r.fill.nSolidColor = 0xFF0000;
    EXPECT_EQ(view.setFrameFormat(r), 1);
    EXPECT_EQ(format->m_pOuterShadow != nullptr, shapeLike);
    EXPECT_EQ(format->m_pGlow != nullptr, shapeLike);
    EXPECT_EQ(format->m_fill.m_crColor == 0xFF0000u, !shapeLike);
  }
}

// The quick-style group reports the gallery style a shape or a line has;
// a package's linear gradient reports its angle and direction by any of
// its style codes; a line that is not drawn shows no width.
TEST_F(KwpFrameFormatTest, QuickStylesGradientAnglesAndUndrawnLines) {
  KwpView& view = doc()->m_view;
  KwpFrame* box = frame(kKwpFrameTextBox);
  box->setShapeFormat(KrShape::create(1, box->m_rect));
  KrShapeFormat* format = box->getShapeFormat();
  ASSERT_NE(format, nullptr);
  doc()->m_selFrames.append(box);
  ASSERT_EQ(box->applyShapeStyle(8), 1);
  KR_FRAME_FORMAT_QUICK_STYLE quick{};
  KrFrameFormatRequest qq;
  qq.quickStyle = &quick;
  quick.nQuickStyleFrameType = KR_QUICK_STYLE_FRAME_SHAPE;
  ASSERT_EQ(view.getFrameFormat(qq), 1);
  EXPECT_EQ(quick.nShapePreset, 8);
  // A shape is not a line.
  quick.nQuickStyleFrameType = KR_QUICK_STYLE_FRAME_LINE;
  EXPECT_EQ(view.getFrameFormat(qq), 0);

  struct Case {
    int32_t code, angle, type, direction;
  };
  const Case cases[] = {{0, 90, 1, 1}, {9, 100, 1, 0}, {11, 315, 1, 7}, {60, 180, 1, 3}, {22, 0, 3, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    format->m_bOoxmlSource = 1;
    format->m_fill.reset(kFillGradient);
    format->m_fill.m_nGradientStyle = c.code;
    format->m_fill.m_nAngle = c.angle;
    KR_FRAME_FORMAT_FILL fill{};
    KrFrameFormatRequest qf;
    qf.fill = &fill;
    ASSERT_EQ(view.getFrameFormat(qf), 1);
    EXPECT_EQ(fill.nFillSelector, 2);
    EXPECT_EQ(fill.nGradientType, c.type);
    EXPECT_EQ(fill.nGradientDirection, c.direction);
    if (c.type == 1) EXPECT_EQ(fill.nGradientAngle, c.angle);
  }

  format->m_line.m_nWidth = 40;
  format->m_line.m_nCompound = 0;
  KR_FRAME_FORMAT_LINE_STYLE style{};
  KrFrameFormatRequest ql;
  ql.lineStyle = &style;
  ASSERT_EQ(view.getFrameFormat(ql), 1);
  EXPECT_EQ(style.nWidth, 0);
  format->m_line.m_nCompound = 1;
  ASSERT_EQ(view.getFrameFormat(ql), 1);
  EXPECT_EQ(style.nWidth, 40);
}

// A package's gradient keeps each stop's two values (transparency and
// brightness) on the way in and reports them on the way out.
TEST_F(KwpFrameFormatTest, GradientStopsKeepTheirTwoValues) {
  KwpView& view = doc()->m_view;
  KwpFrame* rect = frame(kKwpFrameRect);
  KrShapeFormat* format = rect->getShapeFormat();
  ASSERT_NE(format, nullptr);
  format->m_bOoxmlSource = 1;
  doc()->m_selFrames.append(rect);
  KrShapePropertyRecord r = Record(kKrShapeFill);
  r.fill.nFillSelector = 2;
  r.fill.nGradientType = 1;
  r.fill.nGradientDirection = 0;  // no direction: the angle decides
  r.fill.nGradientAngle = 30;
  r.fill.nGradientStopCount = 2;
  r.fill.stops[0] = {0x0000FF, 0, 40, -20};
  r.fill.stops[1] = {0x00FF00, 100, 0, 35};
  ASSERT_EQ(view.setFrameFormat(r), 1);
  ASSERT_EQ(format->m_fill.m_aStops.count(), 2u);
  EXPECT_EQ(format->m_fill.m_aStops.elementAt(0)->transparency, 40);
  EXPECT_EQ(format->m_fill.m_aStops.elementAt(0)->brightness, -20);
  EXPECT_EQ(format->m_fill.m_nGradientStyle, 60);
  EXPECT_EQ(format->m_fill.m_nAngle, 30);
  KR_FRAME_FORMAT_FILL back{};
  KrFrameFormatRequest q;
  q.fill = &back;
  ASSERT_EQ(view.getFrameFormat(q), 1);
  ASSERT_EQ(back.nGradientStopCount, 2);
  EXPECT_EQ(back.stops[0].nValue1, 40);
  EXPECT_EQ(back.stops[0].nValue2, -20);
  EXPECT_EQ(back.stops[1].nValue2, 35);
  EXPECT_EQ(back.stops[1].nPosition, 100);
}

// A package's shadow keeps the fraction of its angle.
TEST_F(KwpFrameFormatTest, ShadowDirectionKeepsTheAnglesFraction) {
  KwpView& view = doc()->m_view;
  KwpFrame* rect = frame(kKwpFrameRect);
  KrShapeFormat* format = rect->getShapeFormat();
  ASSERT_NE(format, nullptr);
  format->m_bOoxmlSource = 1;
  doc()->m_selFrames.append(rect);
  for (const float angle : {45.5f, 12.25f}) {
    KrShapePropertyRecord r = Record(kKrShapeShadow);
    r.shadow = {1, 0, 50, 100.0f, 2.0f, angle, 3.0f};
    ASSERT_EQ(view.setFrameFormat(r), 1);
    ASSERT_NE(format->m_pOuterShadow, nullptr);
    EXPECT_EQ(format->m_pOuterShadow->direction, static_cast<int32_t>(angle * 60000.0));
  }
}

// The format panel shows transparencies to the nearest percent and a
// reflection's distance in whole points; the sheets' readers keep cutting
// the percent off (alpha 100 is 60.78 %).
TEST_F(KwpFrameFormatTest, TransparenciesAndTheReflectionDistanceReadRounded) {
  KwpView& view = doc()->m_view;
  KwpFrame* rect = frame(kKwpFrameRect);
  KrShapeFormat* format = rect->getShapeFormat();
  ASSERT_NE(format, nullptr);
  format->m_bOoxmlSource = 1;
  doc()->m_selFrames.append(rect);

  struct FillCase {
    int32_t type, selector, alpha, percent;
  };
  for (const FillCase& c : {FillCase{kFillSolid, 1, 100, 61}, FillCase{kFillSolid, 1, 128, 50},
                            FillCase{kFillSolid, 1, 254, 0}, FillCase{kFillPicture, 3, 100, 61},
                            FillCase{kFillPicture, 3, 1, 100}}) {
    format->m_fill.reset(c.type);
    format->m_fill.m_nAlpha = c.alpha;
    KR_FRAME_FORMAT_FILL fill{};
    KrFrameFormatRequest q;
    q.fill = &fill;
    ASSERT_EQ(view.getFrameFormat(q), 1);
    EXPECT_EQ(fill.nFillSelector, c.selector);
    EXPECT_EQ(c.selector == 1 ? fill.nSolidTransparency : fill.nPictureTransparency, c.percent)
        << "fill kind " << c.type << " alpha " << c.alpha;
  }
  format->m_fill.reset(kFillSolid);
  format->m_fill.m_nAlpha = 100;
  KR_FRAME_FORMAT_FILL sheetFill{};
  KrFrameGetFill(*format, &sheetFill);
  EXPECT_EQ(sheetFill.nSolidTransparency, 60);

  KrOuterShadowEffect outer = KrDefaultOuterShadow();
  outer.kind = kEffectOuterShadow;
  outer.alpha = 100;
  outer.blurRadius = 80000;
  outer.distance = 60000;
  outer.scaleX = outer.scaleY = 100000;
  format->setOuterShadow(outer);
  KR_FRAME_FORMAT_SHADOW shadow{};
  KrFrameFormatRequest h;
  h.shadow = &shadow;
  ASSERT_EQ(view.getFrameFormat(h), 1);
  EXPECT_EQ(shadow.nPreset, 1);
  EXPECT_EQ(shadow.nTransparency, 61);
  EXPECT_FLOAT_EQ(shadow.nBlur, 4.0f);
  EXPECT_FLOAT_EQ(shadow.nDistance, 3.0f);

  struct ReflectionCase {
    int32_t startAlpha, distance, transparency;
    float points;
  };
  for (const ReflectionCase& c : {ReflectionCase{35600, 50000, 64, 3.0f}, ReflectionCase{50000, 70000, 50, 4.0f},
                                  ReflectionCase{52000, 29000, 48, 1.0f}}) {
    KrReflectionEffect e = KrDefaultReflection();
    e.kind = kEffectReflection;
    e.blurRadius = 0;
    e.startAlpha = c.startAlpha;
    e.endPosition = 35000;
    e.distance = c.distance;
    format->setReflection(e);
    KR_FRAME_FORMAT_REFLECTION reflection{};
    KrFrameFormatRequest r;
    r.reflection = &reflection;
    ASSERT_EQ(view.getFrameFormat(r), 1);
    EXPECT_EQ(reflection.nTransparency, c.transparency) << c.startAlpha;
    EXPECT_FLOAT_EQ(reflection.nDistance, c.points) << c.distance;
  }
  // 48 % over 35 % at no distance is the first preset of the table.
  KrReflectionEffect tight = KrDefaultReflection();
  tight.kind = kEffectReflection;
  tight.blurRadius = 0;
  tight.startAlpha = 51800;  // 48.2 % transparent
  tight.endPosition = 35000;
  tight.distance = 9000;     // 0.45 pt
  format->setReflection(tight);
  KR_FRAME_FORMAT_REFLECTION preset{};
  KrFrameFormatRequest p;
  p.reflection = &preset;
  ASSERT_EQ(view.getFrameFormat(p), 1);
  EXPECT_EQ(preset.nPreset, 2);
}

// Arrow ends go on lines and on drawn paths that stay open; a closed
// polygon and a rectangle take none.
TEST_F(KwpFrameFormatTest, ArrowEndsGoOnOpenDrawnPaths) {
  KwpView& view = doc()->m_view;
  struct Case {
    uint8_t type;
    bool closed;
    bool arrows;
  };
  for (const Case& c : {Case{kKwpFramePoly, false, true}, Case{kKwpFramePoly, true, false},
                        Case{kKwpFrameLine, false, true}, Case{kKwpFrameRect, false, false}}) {
    KwpFrame* f = frame(c.type);
    KrShapeFormat* format = f->getShapeFormat();
    ASSERT_NE(format, nullptr) << int(c.type);
    if (auto* poly = dynamic_cast<KwpPolyShape*>(format)) {
      const KrPoint points[3] = {KrPoint(0, 0), KrPoint(500, 800), KrPoint(1000, 0)};
      ASSERT_TRUE(poly->setPoints(points, 3));
      poly->m_bClosed = c.closed ? 1 : 0;
    }
    ASSERT_EQ(format->m_line.m_pEnds, nullptr);
    doc()->m_selFrames.clear(false);
    doc()->m_selFrames.append(f);
    KrShapePropertyRecord r = Record(kKrShapeLineStyle);
    r.lineStyle = {20, 1, 1, 1, 1, {2, 3, 4, 5}};
    ASSERT_EQ(view.setFrameFormat(r), 1);
    EXPECT_EQ(format->m_line.startKind(), c.arrows ? 2 : 0) << int(c.type) << " closed " << c.closed;
    EXPECT_EQ(format->m_line.endKind(), c.arrows ? 3 : 0) << int(c.type) << " closed " << c.closed;
    EXPECT_EQ(format->m_line.endSize(), c.arrows ? 5 : 0) << int(c.type);
  }
}

// A format edit the host asks to keep is one undo step over every frame it
// changed: undo gives each frame its format back, redo the edit again; an
// edit without the request, or one that changes nothing, keeps no step.
TEST_F(KwpFrameFormatTest, AFormatEditUndoesAndRedoesAsOneStep) {
  KwpView& view = doc()->m_view;
  KwpFrame* shapes[2] = {makeFrame(kKwpFrameRect), makeFrame(kKwpFrameRect)};
  for (KwpFrame* f : shapes) {
    f->m_rect = KrRect(1440, 1440, 4320, 2880);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    doc()->m_selFrames.append(f);
  }
  const auto fillOf = [&](KwpFrame* f) {
    doc()->m_selFrames.clear(false);
    doc()->m_selFrames.append(f);
    KR_FRAME_FORMAT_FILL fill{};
    KrFrameFormatRequest q;
    q.fill = &fill;
    EXPECT_EQ(view.getFrameFormat(q), 1);
    return fill.nSolidColor;
  };
  const auto setFill = [&](uint32_t colour, uint8_t keep) {
    doc()->m_selFrames.clear(false);
    for (KwpFrame* f : shapes) doc()->m_selFrames.append(f);
    KrShapePropertyRecord r = Record(kKrShapeFill);
    r.recordUndo = keep;
    r.fill.nFillSelector = 1;
    r.fill.nSolidColor = colour;
    return view.setFrameFormat(r);
  };
  KwpUndoManager& undo = doc()->m_undo;
  ASSERT_EQ(setFill(0x3366CC, 1), 1);
  EXPECT_TRUE(undo.canUndo()) << "the edit keeps a step";
  ASSERT_EQ(setFill(0x00AA00, 1), 1);
  ASSERT_EQ(setFill(0x111111, 0), 1);
  // The request without a frame that takes it: nothing changes, no step.
  doc()->m_selFrames.clear(false);
  KwpFrame* line = makeFrame(kKwpFrameLine);
  doc()->m_floatFrames.insertByOrder(line, kKwpOrderAppend);
  doc()->m_selFrames.append(line);
  KrShapePropertyRecord r = Record(kKrShapeFill);
  r.fill.nFillSelector = 1;
  r.fill.nSolidColor = 0x222222;
  EXPECT_EQ(view.setFrameFormat(r), 0);

  // One undo takes both frames back past the unkept edit to the first
  // colour; the redo gives back what the undo replaced.
  ASSERT_EQ(undo.undo(doc(), nullptr), 1);
  for (KwpFrame* f : shapes) EXPECT_EQ(fillOf(f), 0x3366CCu);
  ASSERT_EQ(undo.undo(doc(), nullptr), 1);
  for (KwpFrame* f : shapes) EXPECT_NE(fillOf(f), 0x3366CCu);
  ASSERT_EQ(undo.redo(doc(), nullptr), 1);
  for (KwpFrame* f : shapes) EXPECT_EQ(fillOf(f), 0x3366CCu);
  ASSERT_EQ(undo.redo(doc(), nullptr), 1);
  for (KwpFrame* f : shapes) EXPECT_EQ(fillOf(f), 0x111111u);

  // A picture fill goes and comes back with the frame's picture bit.
  doc()->m_selFrames.clear(false);
  doc()->m_selFrames.append(shapes[0]);
  const std::vector<uint8_t> rgba(8 * 4 * 4, 0x7F);
  ASSERT_EQ(view.setFrameFormat(PixelFill(rgba.data(), 1, 8, 4, 0)), 1);
  ASSERT_EQ(shapes[0]->getShapeFormat()->m_fill.m_nType, kFillPicture);
  ASSERT_EQ(undo.undo(doc(), nullptr), 1);
  EXPECT_NE(shapes[0]->getShapeFormat()->m_fill.m_nType, kFillPicture);
  EXPECT_EQ(shapes[0]->m_nFlags1 & 0x80, 0);
  EXPECT_EQ(fillOf(shapes[0]), 0x111111u);
  ASSERT_EQ(undo.redo(doc(), nullptr), 1);
  EXPECT_EQ(shapes[0]->getShapeFormat()->m_fill.m_nType, kFillPicture);
  EXPECT_NE(shapes[0]->m_nFlags1 & 0x80, 0);
}
