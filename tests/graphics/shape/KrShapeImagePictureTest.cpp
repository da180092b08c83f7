// Shape pictures over the image services' picture objects: a PNG of the
// corpus held in a picture cache entry draws through the shape painter as
// a picture frame and as a picture fill, pixel for pixel as the painter
// draws a direct decode of the same file; a second paint reuses the decode
// and releasing the shape's pictures frees them (the heap check).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/KrTestHeap.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/export/KrRasterDevice.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeImagePictures.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/KrPictureRecords.h"
#include "image/KrPictureTarget.h"
#include "image/PictureCache.h"
#include "image/PictureDataObjects.h"
#include "image/metafile/MetafileLoad.h"
#include "tests/common/KrRecordingExportTarget.h"

namespace {

const ShapeDrawView kView{96, 96, 10000, 1};

// A 16-bit white image.
struct Target {
  KrDib image;
  int32_t stride = 0;
  Target(int32_t w, int32_t h) {
    if (image.create(w, h, 16) != 1) return;
    stride = image.imageSize() / h;
    std::memset(image.bits(), 0xFF, static_cast<size_t>(image.imageSize()));
  }
  uint16_t at(int32_t x, int32_t y) const {
    return reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x];
  }
};

class ShapeImagePictureTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrShapeInstallImagePictures();
    png = KrReadFile(KrCorpusDir() + "/images/basn2c08.png");
  }
  void TearDown() override {
    KrShapeInstallPictureHooks(KrShapePictureHooks{});
    KrTestHeap::TearDown();
  }
  // The file's bytes as the source data of a new cache entry.
  uint32_t addToCache(PictureCache* cache) {
    const auto n = static_cast<int32_t>(png.size());
    auto* data = static_cast<uint8_t*>(KrMalloc(n));
    if (data == nullptr) return 0;
    std::memcpy(data, png.data(), png.size());
    KrDib* entry = KrDibNew();
    entry->setSourceData(data, static_cast<uint32_t>(n), 0xFFFFFFFF, 0, 0);
    return cache->get(entry, KrDibDetectKind(data, n, n), 1, 1, nullptr);
  }
  // The painter's own drawing of a direct 32 x 32 decode at (x, y).
  void drawReference(Target* t, int32_t x, int32_t y) {
    KrDib decoded;
    ASSERT_EQ(decoded.decodeMemory(reinterpret_cast<const uint8_t*>(png.data()),
                                   static_cast<int32_t>(png.size()), 32, 32, 100, nullptr, nullptr),
              1);
    int32_t iw = 0, ih = 0;
    decoded.size(&iw, &ih);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&t->image));
    painter.stretchImage(x, y, 32, 32, &decoded, 0, 0, iw, ih, 0xCC0020, nullptr);
  }
  std::string png;
};

TEST_F(ShapeImagePictureTest, PictureFrameDrawsTheFileAndReusesTheDecode) {
  if (png.empty()) GTEST_SKIP() << "corpus image missing";
  PictureCache cache;
  const uint32_t id = addToCache(&cache);
  ASSERT_NE(id, 0u);
  {
    KrShape s(1);
    s.m_fill.reset(kFillNone);
    s.m_line.m_nStyle = 0;
    s.picture()->m_nPictureId = id;
    s.preparePictures(&cache);
    ASSERT_NE(s.m_pPictureCache, nullptr);
    EXPECT_NE(dynamic_cast<CachedPictureFlagged*>(s.m_pPictureCache), nullptr);
    s.picture()->m_nMode = 0;
    s.buildGeometry(KrRect(0, 0, 480, 480), kView.zoom, kView.resX, kView.resY);  // 32 px
    Target shape(50, 50), reference(50, 50);
    ASSERT_GT(shape.stride, 0);
    {
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&shape.image));
      s.draw2D(&kView, &painter, 0, 0, 480, 480, 5, 5, true, 1);
    }
    drawReference(&reference, 5, 5);
    const struct {
      int32_t x, y;
    } points[] = {{5, 5}, {20, 8}, {36, 36}, {12, 30}, {30, 12}, {21, 21}, {2, 2}, {45, 45}};
    for (const auto& p : points) {
      EXPECT_EQ(shape.at(p.x, p.y), reference.at(p.x, p.y)) << p.x << "," << p.y;
    }
    EXPECT_NE(shape.at(20, 8), 0xFFFF);  // the picture, not the white ground
    EXPECT_EQ(shape.at(45, 45), 0xFFFF);

    // The second paint shows the same decode without decoding again.
    KrDib* decoded = KrShapePictures().decodedImage(s.m_pPictureCache, nullptr);
    ASSERT_NE(decoded, nullptr);
    const uint8_t* bits = decoded->bits();
    ASSERT_NE(bits, nullptr);
    Target again(50, 50);
    {
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&again.image));
      s.draw2D(&kView, &painter, 0, 0, 480, 480, 5, 5, true, 1);
    }
    EXPECT_EQ(KrShapePictures().decodedImage(s.m_pPictureCache, nullptr)->bits(), bits);
    for (const auto& p : points) EXPECT_EQ(again.at(p.x, p.y), shape.at(p.x, p.y));

    s.releasePictures(true, false);
    EXPECT_EQ(s.m_pPictureCache, nullptr);
  }
  EXPECT_EQ(cache.count(), 1u);  // the file's entry stays with its store
}

// A picture placed thinner than a pixel at the drawing resolution (a rule
// drawn as a picture of a few twips) leaves one row or column of ink; it
// was not drawn at all.
TEST_F(ShapeImagePictureTest, APictureThinnerThanAPixelLeavesOneRowOfInk) {
  if (png.empty()) GTEST_SKIP() << "corpus image missing";
  struct Case {
    const char* name;
    int32_t width, height;  // twips
    bool across;            // the ink runs across (one row) or down (one column)
  } cases[] = {
      {"a rule a quarter pixel tall", 600, 4, true},
      {"a bar a quarter pixel wide", 4, 600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureCache cache;
    const uint32_t id = addToCache(&cache);
    ASSERT_NE(id, 0u);
    KrShape s(1);
    s.m_fill.reset(kFillNone);
    s.m_line.m_nStyle = 0;
    s.picture()->m_nPictureId = id;
    s.preparePictures(&cache);
    s.picture()->m_nMode = 0;
    s.buildGeometry(KrRect(0, 0, c.width, c.height), kView.zoom, kView.resX, kView.resY);
    Target t(60, 60);
    ASSERT_GT(t.stride, 0);
    {
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&t.image));
      s.draw2D(&kView, &painter, 0, 0, c.width, c.height, 5, 5, true, 1);
    }
    int32_t inked = 0, rows = 0, columns = 0;
    for (int32_t y = 0; y < 60; ++y) {
      int32_t inRow = 0;
      for (int32_t x = 0; x < 60; ++x) inRow += t.at(x, y) != 0xFFFF ? 1 : 0;
      inked += inRow;
      rows += inRow > 0 ? 1 : 0;
    }
    for (int32_t x = 0; x < 60; ++x) {
      int32_t inColumn = 0;
      for (int32_t y = 0; y < 60; ++y) inColumn += t.at(x, y) != 0xFFFF ? 1 : 0;
      columns += inColumn > 0 ? 1 : 0;
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(c.across ? rows : columns, 1);
    s.releasePictures(true, false);
  }
}

// A turned picture frame draws its picture turned with it, as the painter
// turns a picture about its box's centre.
TEST_F(ShapeImagePictureTest, ATurnedPictureFrameTurnsItsPicture) {
  if (png.empty()) GTEST_SKIP() << "corpus image missing";
  PictureCache cache;
  const uint32_t id = addToCache(&cache);
  ASSERT_NE(id, 0u);
  KrShape s(1);
  s.m_fill.reset(kFillNone);
  s.m_line.m_nStyle = 0;
  s.m_nRotation = 90;
  s.picture()->m_nPictureId = id;
  s.preparePictures(&cache);
  s.picture()->m_nMode = 0;
  s.buildGeometry(KrRect(0, 0, 480, 480), kView.zoom, kView.resX, kView.resY);
  Target shape(50, 50), upright(50, 50), reference(50, 50);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&shape.image));
    s.draw2D(&kView, &painter, 0, 0, 480, 480, 5, 5, true, 1);
  }
  drawReference(&upright, 5, 5);
  {
    KrDib decoded;
    ASSERT_EQ(decoded.decodeMemory(reinterpret_cast<const uint8_t*>(png.data()),
                                   static_cast<int32_t>(png.size()), 32, 32, 100, nullptr, nullptr),
              1);
    int32_t iw = 0, ih = 0;
    decoded.size(&iw, &ih);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&reference.image));
    painter.m_nRotation = 90;
    painter.stretchImage(5, 5, 32, 32, &decoded, 0, 0, iw, ih, 0xCC0020, nullptr);
  }
  int32_t same = 0, turned = 0;
  for (int32_t y = 8; y < 34; y += 2) {
    for (int32_t x = 8; x < 34; x += 2) {
      same += shape.at(x, y) == reference.at(x, y);
      turned += shape.at(x, y) != upright.at(x, y);
    }
  }
  EXPECT_GE(same, 13 * 13 - 4);
  EXPECT_GT(turned, 13 * 13 / 4);
  s.releasePictures(true, false);
}

// A picture turned in three dimensions projects its corners through the
// shape code's spatial transform once the hooks are installed: a quarter
// turn about z moves the top-left corner of (0, 0)-(100, 50) to (75, -25);
// the distance word is turned into pixels in place (1,440 twips at 96 dpi).
TEST_F(ShapeImagePictureTest, APictureTurnedInThreeDimensionsProjectsItsCorners) {
  KrShapeInstallImagePictures();
  const int32_t saved = KrGetEngineSetting();
  KrSetEngineSetting(96);
  ImageTransform3D turn(0, 0, 1.5707963267948966, 0, 0, 0, 1440);
  const KrQuadPoint* quad = turn.setRectAndGet(0, 0, 100, 50);
  ASSERT_NE(quad, nullptr);
  EXPECT_NEAR(quad[0].x, 75, 0.01);
  EXPECT_NEAR(quad[0].y, -25, 0.01);
  EXPECT_NEAR(quad[2].x, 25, 0.01);
  EXPECT_NEAR(quad[2].y, 75, 0.01);
  EXPECT_EQ(turn.m_nWord[3], 96);
  ASSERT_NE(turn.source(), nullptr);
  EXPECT_EQ(turn.source()[1].x, 100);
  ImageTransform3D flat(0, 0, 0, 0, 0, 0, 0);
  quad = flat.setRectAndGet(10, 20, 30, 40);
  EXPECT_NEAR(quad[2].x, 30, 1e-9);
  EXPECT_NEAR(quad[2].y, 40, 1e-9);
  KrSetEngineSetting(saved > 0 ? saved : 96);
}

TEST_F(ShapeImagePictureTest, PictureFillPaintsTheFile) {
  if (png.empty()) GTEST_SKIP() << "corpus image missing";
  PictureCache cache;
  const uint32_t id = addToCache(&cache);
  ASSERT_NE(id, 0u);
  KrShape s(1);
  s.m_line.m_nStyle = 0;
  s.m_fill.reset(kFillPicture);
  s.m_fill.picture()->m_nPictureId = id;
  s.preparePictures(&cache);
  ASSERT_NE(s.m_pFillPicture, nullptr);
  EXPECT_NE(dynamic_cast<CachedPicturePlain*>(s.m_pFillPicture), nullptr);
  s.buildGeometry(KrRect(0, 0, 480, 480), kView.zoom, kView.resX, kView.resY);
  Target shape(50, 50), reference(50, 50);
  for (int pass = 0; pass < 2; ++pass) {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&shape.image));
    s.draw2D(&kView, &painter, 0, 0, 480, 480, 5, 5, false, 1);
  }
  drawReference(&reference, 5, 5);
  for (int32_t xy : {8, 16, 21, 30}) {
    EXPECT_EQ(shape.at(xy, 36 - xy), reference.at(xy, 36 - xy)) << xy;
  }
  EXPECT_NE(shape.at(16, 20), 0xFFFF);
  EXPECT_EQ(shape.at(45, 45), 0xFFFF);
  s.releasePictures(true, false);
  EXPECT_EQ(s.m_pFillPicture, nullptr);
}

// The picture object sizes each load: a raster request over the pixel
// budget decodes at the budget's size, keeping the top-left corner and the
// aspect; smaller requests keep their rectangle, in every mode.
TEST_F(ShapeImagePictureTest, LoadRequestsKeepWithinThePixelBudget) {
  if (png.empty()) GTEST_SKIP() << "corpus image missing";
  PictureCache cache;
  const uint32_t id = addToCache(&cache);
  ASSERT_NE(id, 0u);
  const KrShapePictureHooks& hooks = KrShapeImagePictureHooks();
  CachedPicture* picture = hooks.createPicture(id, false, &cache, 0);
  ASSERT_NE(picture, nullptr);
  context()->m_nCurScreenWidth = 480;
  context()->m_nCurScreenHeight = 800;
  struct Row {
    KrRect rect;
    int32_t mode;
    KrRect want;
    uint8_t placement;
  } rows[] = {
      {KrRect(0, 0, 3000, 2000), 2, KrRect(0, 0, 2598, 1732), KrPictureTarget::kPlaceOnScreen},
      {KrRect(-10, 20, 2990, 2020), 3, KrRect(-10, 20, 2588, 1752),
       KrPictureTarget::kPlaceOnScreen},
      {KrRect(0, 0, 3000, 2000), 0, KrRect(0, 0, 2598, 1732), KrPictureTarget::kPlaceOffScreen},
      {KrRect(5, 6, 105, 86), 2, KrRect(5, 6, 105, 86), KrPictureTarget::kPlaceOnScreen},
      {KrRect(900, 900, 1000, 1000), 2, KrRect(900, 900, 1000, 1000),
       KrPictureTarget::kPlaceOffScreen},
  };
  for (const Row& r : rows) {
    ShapePictureLoadRequest request{};
    hooks.makeLoadRequest(picture, &kView, r.rect, 0, false, r.mode, &request);
    KrPictureTarget target;
    std::memcpy(&target, request.bytes, sizeof target);
    EXPECT_EQ(KrRect(target.left, target.top, target.right, target.bottom), r.want)
        << r.rect.left << "," << r.rect.top << " mode " << r.mode;
    EXPECT_EQ(target.placement, r.placement) << r.rect.left << " mode " << r.mode;
    EXPECT_EQ(target.decodeMode, r.mode);
  }
  hooks.deletePicture(picture);
}

TEST_F(ShapeImagePictureTest, EveryAttachedImageDecodesHoweverMany) {
  if (png.empty()) GTEST_SKIP() << "corpus image missing";
  PictureCache cache;
  const uint32_t id = addToCache(&cache);
  ASSERT_NE(id, 0u);
  const KrShapePictureHooks& hooks = KrShapeImagePictureHooks();
  constexpr int kPictures = 300;  // more than a paint ever held at once before
  std::vector<CachedPicture*> pictures;
  std::vector<std::unique_ptr<KrDib>> images;
  for (int i = 0; i < kPictures; ++i) {
    pictures.push_back(hooks.createPicture(id, false, &cache, 0));
    ASSERT_NE(pictures.back(), nullptr);
    images.push_back(std::make_unique<KrDib>());
    hooks.setImageOwner(images.back().get(), pictures.back());
  }
  ShapePictureLoadRequest request;
  hooks.makeLoadRequest(nullptr, &kView, KrRect(0, 0, 16, 16), 0, false, 0, &request);
  int decoded = 0;
  for (int i = 0; i < kPictures; ++i) {
    EXPECT_EQ(hooks.imageOwner(images[i].get()), pictures[i]) << i;
    decoded += hooks.loadPicture(images[i].get(), &request) == 1 && images[i]->dib() != nullptr;
  }
  EXPECT_EQ(decoded, kPictures);
  // Detaching one and deleting the others leaves no owner behind.
  hooks.setImageOwner(images[0].get(), nullptr);
  EXPECT_EQ(hooks.imageOwner(images[0].get()), nullptr);
  EXPECT_EQ(hooks.loadPicture(images[0].get(), &request), 0);
  for (int i = 0; i < kPictures; ++i) hooks.deletePicture(pictures[i]);
  for (int i = 0; i < kPictures; ++i) EXPECT_EQ(hooks.imageOwner(images[i].get()), nullptr) << i;
  images.clear();
}

TEST_F(ShapeImagePictureTest, MissingEntryDecodesNothing) {
  PictureCache cache;
  KrShape s(1);
  s.m_fill.reset(kFillNone);
  s.m_line.m_nStyle = 0;
  s.picture()->m_nPictureId = 77;  // no such entry
  s.preparePictures(&cache);
  ASSERT_NE(s.m_pPictureCache, nullptr);
  s.picture()->m_nMode = 0;
  s.buildGeometry(KrRect(0, 0, 480, 480), kView.zoom, kView.resX, kView.resY);
  Target t(50, 50);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&t.image));
    s.draw2D(&kView, &painter, 0, 0, 480, 480, 5, 5, true, 1);
  }
  EXPECT_EQ(t.at(20, 20), 0xFFFF);
  s.releasePictures(true, false);
}

TEST_F(ShapeImagePictureTest, TheFormatsAdjustmentsReachThePicturesAttributes) {
  // What the format gives is added; an importer's own crop stays when the
  // format has none.
  KrPictureFormat format;
  ObjDataAttr attr;
  attr.setCrop(0.1, 0, 0, 0);
  KrShapePictureAttributes(format, 255, &attr);
  double l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(attr.getCrop(&l, &t, &r, &b), 1);
  EXPECT_DOUBLE_EQ(l, 0.1);
  EXPECT_EQ(attr.m_nFlagsA & (ObjDataAttr::kGreyscale | ObjDataAttr::kBlackAndWhite), 0);
  KrCropRect crop{1, 0.0, 0.25, 0.5, 0.0};
  format.setCrop(&crop);
  format.setGrayscale(1);
  format.setBilevel(1, 40);
  format.setBrightness(20, 1);
  format.setContrast(-30, 1);
  format.setTransparentColor(0x00FF00);
  KrShapePictureAttributes(format, 128, &attr);
  ASSERT_EQ(attr.getCrop(&l, &t, &r, &b), 1);
  EXPECT_DOUBLE_EQ(l, 0.0);
  EXPECT_DOUBLE_EQ(r, 0.25);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_NE(attr.m_nFlagsA & ObjDataAttr::kGreyscale, 0);
  EXPECT_NE(attr.m_nFlagsA & ObjDataAttr::kBlackAndWhite, 0);
  EXPECT_EQ(attr.m_nThreshold, 40);
  int16_t v = 0;
  ASSERT_EQ(attr.getBrightness(&v), 1);
  EXPECT_EQ(v, 20);
  ASSERT_EQ(attr.getContrast(&v), 1);
  EXPECT_EQ(v, -30);
  EXPECT_EQ(attr.getColor(), 0x00FF00u);
  EXPECT_EQ(attr.m_nTransparency, 49);
  // The recolour colours: the third extra colour keeps black, the second
  // keeps white.
  EXPECT_EQ(attr.m_nDarkTint, ObjDataAttr::kNoColor);
  EXPECT_EQ(attr.m_nLightTint, ObjDataAttr::kNoColor);
  format.setExtraColor3(0xBD814F);
  format.setExtraColor2(0x0000FF);
  KrShapePictureAttributes(format, 255, &attr);
  EXPECT_EQ(attr.m_nDarkTint, 0xBD814Fu);
  EXPECT_EQ(attr.m_nLightTint, 0x0000FFu);
}

// A picture recoloured from black keeps its dark parts and takes the
// colour where it is light: in red, no green or blue is left.
TEST_F(ShapeImagePictureTest, ARecolouredPictureTakesItsColour) {
  if (png.empty()) GTEST_SKIP() << "corpus image missing";
  PictureCache cache;
  const uint32_t id = addToCache(&cache);
  ASSERT_NE(id, 0u);
  Target out(50, 50);
  ASSERT_GT(out.stride, 0);
  KrShape s(1);
  s.m_fill.reset(kFillNone);
  s.m_line.m_nStyle = 0;
  s.picture()->m_nPictureId = id;
  s.picture()->setExtraColor3(0x0000FF);
  s.preparePictures(&cache);
  ASSERT_NE(s.m_pPictureCache, nullptr);
  s.buildGeometry(KrRect(0, 0, 480, 480), kView.zoom, kView.resX, kView.resY);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&out.image));
  s.draw2D(&kView, &painter, 0, 0, 480, 480, 5, 5, true, 1);
  s.releasePictures(true, false);
  int red = 0;
  for (int32_t y = 8; y < 34; y += 5) {
    for (int32_t x = 8; x < 34; x += 5) {
      const uint16_t c = out.at(x, y);
      EXPECT_LE((c >> 5) & 63, 2) << x << "," << y;
      EXPECT_LE(c & 31, 1) << x << "," << y;
      if ((c >> 11) > 4) ++red;
    }
  }
  EXPECT_GT(red, 5);
}

TEST_F(ShapeImagePictureTest, AGreyscalePictureDrawsGrey) {
  if (png.empty()) GTEST_SKIP() << "corpus image missing";
  PictureCache cache;
  const uint32_t id = addToCache(&cache);
  ASSERT_NE(id, 0u);
  auto paint = [&](bool grey, Target* out) {
    KrShape s(1);
    s.m_fill.reset(kFillNone);
    s.m_line.m_nStyle = 0;
    s.picture()->m_nPictureId = id;
    s.picture()->setGrayscale(grey ? 1 : 0);
    s.preparePictures(&cache);
    ASSERT_NE(s.m_pPictureCache, nullptr);
    s.buildGeometry(KrRect(0, 0, 480, 480), kView.zoom, kView.resX, kView.resY);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&out->image));
    s.draw2D(&kView, &painter, 0, 0, 480, 480, 5, 5, true, 1);
    s.releasePictures(true, false);
  };
  Target colour(50, 50), grey(50, 50);
  ASSERT_GT(colour.stride, 0);
  paint(false, &colour);
  paint(true, &grey);
  int coloured = 0;
  for (int32_t y = 8; y < 34; y += 5) {
    for (int32_t x = 8; x < 34; x += 5) {
      const uint16_t c = colour.at(x, y), g = grey.at(x, y);
      const int cr = c >> 11, cg = (c >> 5) & 63, cb = c & 31;
      const int gr = g >> 11, gg = (g >> 5) & 63, gb = g & 31;
      if (std::abs(cr * 2 - cg) > 4 || std::abs(cr - cb) > 2) ++coloured;
      EXPECT_LE(std::abs(gr * 2 - gg), 2) << x << "," << y;
      EXPECT_LE(std::abs(gr - gb), 1) << x << "," << y;
    }
  }
  EXPECT_GT(coloured, 5);  // the picture itself is not grey
}

}  // namespace

namespace {

// The load request carries the shape's turn, the mode-50 flag and the decode
// mode beside the target rectangle.
TEST(ShapeImageLoadRequest, CarriesTurnFlagAndMode) {
  struct Row {
    int32_t turn;
    bool extra;
    int32_t mode;
    int16_t turnOut;
    uint8_t extraOut, modeOut;
  } rows[] = {{0, false, 2, 0, 0, 2}, {90, true, 3, 90, 1, 3}, {-450, false, 2, -90, 0, 2},
              {30, true, 999, 30, 1, 0}};
  for (const Row& r : rows) {
    ShapePictureLoadRequest request{};
    KrShapeImagePictureHooks().makeLoadRequest(nullptr, nullptr, KrRect(1, 2, 30, 40), r.turn,
                                               r.extra, r.mode, &request);
    KrPictureTarget target;
    std::memcpy(&target, request.bytes, sizeof target);
    EXPECT_EQ(target.left, 1);
    EXPECT_EQ(target.bottom, 40);
    EXPECT_EQ(target.mode, KrPictureTarget::kRenderMetafiles);
    EXPECT_EQ(target.turn, r.turnOut);
    EXPECT_EQ(target.extraFlag, r.extraOut);
    EXPECT_EQ(target.decodeMode, r.modeOut);
  }
}

}  // namespace

// A metafile picture drawn in a larger box than it was rendered for is
// rendered again for that box: the smaller rendering, widened, blurred its
// one-pixel strokes and small glyphs into grey.
TEST_F(ShapeImagePictureTest, AMetafileDrawnLargerIsRenderedAgain) {
  MetafileInstallImageHooks();
  // A placeable WMF of one inch square (1,440 units) holding a black line
  // across its middle.
  std::vector<uint16_t> words = {0xCDD7, 0x9AC6, 0, 0, 0, 1440, 1440, 1440, 0, 0, 0};
  uint16_t sum = 0;
  for (size_t i = 0; i < 10; ++i) sum ^= words[i];
  words[10] = sum;
  const std::vector<uint16_t> records = {
      1, 9, 0x0300, 0, 0, 1, 0, 0, 0,   // header (sizes patched below)
      5, 0, 0x020B, 0, 0,               // SetWindowOrg 0, 0
      5, 0, 0x020C, 1440, 1440,         // SetWindowExt
      5, 0, 0x0214, 720, 0,             // MoveTo (y, x)
      5, 0, 0x0213, 720, 1440,          // LineTo
      3, 0, 0x0000};                    // end
  words.insert(words.end(), records.begin(), records.end());
  const size_t total = words.size() - 11;
  words[11 + 3] = static_cast<uint16_t>(total);
  words[11 + 7] = 5;
  std::string wmf(words.size() * 2, '\0');
  std::memcpy(&wmf[0], words.data(), wmf.size());
  PictureCache cache;
  png = wmf;
  const uint32_t id = addToCache(&cache);
  ASSERT_NE(id, 0u);
  KrShape s(1);
  s.m_fill.reset(kFillNone);
  s.m_line.m_nStyle = 0;
  s.picture()->m_nPictureId = id;
  s.preparePictures(&cache);
  ASSERT_NE(s.m_pPictureCache, nullptr);
  s.picture()->m_nMode = 0;
  int32_t widths[2] = {};
  const int32_t zooms[2] = {5000, 10000};
  for (int pass = 0; pass < 2; ++pass) {
    const ShapeDrawView view{96, 96, zooms[pass], 1};
    s.buildGeometry(KrRect(0, 0, 1440, 1440), view.zoom, view.resX, view.resY);
    Target t(120, 120);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&t.image));
    s.draw2D(&view, &painter, 0, 0, 1440, 1440, 0, 0, true, 1);
    KrDib* decoded = KrShapePictures().decodedImage(s.m_pPictureCache, nullptr);
    ASSERT_NE(decoded, nullptr);
    int32_t h = 0;
    decoded->size(&widths[pass], &h);
  }
  EXPECT_NEAR(widths[0], 48, 1);
  EXPECT_NEAR(widths[1], 96, 1) << "rendered again for the larger box";
  s.releasePictures(true, false);
  KrSetImageMetafileHooks(nullptr);
}

namespace {

// A placeable WMF of one inch square (1,440 units) that writes `text` at
// its middle and draws a line under it.
std::string TextMetafile(const std::string& text) {
  std::vector<uint16_t> words = {0xCDD7, 0x9AC6, 0, 0, 0, 1440, 1440, 1440, 0, 0, 0};
  uint16_t sum = 0;
  for (size_t i = 0; i < 10; ++i) sum ^= words[i];
  words[10] = sum;
  std::vector<uint16_t> records = {1, 9, 0x0300, 0,    0,
                                   1, 0, 0,      0,            // header (sizes patched below)
                                   5, 0, 0x020B, 0,    0,      // SetWindowOrg 0, 0
                                   5, 0, 0x020C, 1440, 1440,   // SetWindowExt
                                   5, 0, 0x0214, 900,  100,    // MoveTo (y, x)
                                   5, 0, 0x0213, 900,  1300};  // LineTo
  // TextOut: the length, the bytes (padded to a whole word), y, x.
  const uint16_t padded = static_cast<uint16_t>((text.size() + 1) / 2);
  records.push_back(static_cast<uint16_t>(3 + 1 + padded + 2));
  records.push_back(0);
  records.push_back(0x0521);
  records.push_back(static_cast<uint16_t>(text.size()));
  for (uint16_t k = 0; k < padded; ++k) {
    const size_t at = 2u * k;
    const uint8_t lo = static_cast<uint8_t>(text[at]);
    const uint8_t hi = at + 1 < text.size() ? static_cast<uint8_t>(text[at + 1]) : 0;
    records.push_back(static_cast<uint16_t>(lo | (hi << 8)));
  }
  records.push_back(600);  // y
  records.push_back(200);  // x
  const std::vector<uint16_t> end = {3, 0, 0x0000};
  records.insert(records.end(), end.begin(), end.end());
  words.insert(words.end(), records.begin(), records.end());
  const size_t total = words.size() - 11;
  words[11 + 3] = static_cast<uint16_t>(total);
  words[11 + 7] = static_cast<uint16_t>(3 + 1 + padded + 2);
  std::string wmf(words.size() * 2, '\0');
  std::memcpy(&wmf[0], words.data(), wmf.size());
  return wmf;
}

}  // namespace

// A metafile picture exported to PDF plays its drawing calls into the
// export device, so its text stays text there; it was one image of the
// rendered picture, with no text to find, select or copy. A turned or
// recoloured picture keeps the image (the device cannot turn or recolour
// the calls), and a screen painter gets the image as before.
TEST_F(ShapeImagePictureTest, AnExportedMetafileKeepsItsTextAsText) {
  MetafileInstallImageHooks();
  png = TextMetafile("Quarterly");
  PictureCache cache;
  const uint32_t id = addToCache(&cache);
  ASSERT_NE(id, 0u);
  struct Case {
    const char* what;
    int32_t rotation;
    bool grey;
    bool crop;
    bool text;  // the text reaches the export as text
  } cases[] = {{"upright", 0, false, false, true},
               {"turned", 30, false, false, false},
               {"greyed", 0, true, false, false},
               {"cropped", 0, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingExportScope scope;
    KrRasterDevice device;
    ASSERT_TRUE(device.setSize(200, 200));
    ASSERT_TRUE(device.beginDocument("doc", nullptr, 1));
    ASSERT_TRUE(device.beginPage(200, 200));
    KrRecordingExportLog::get().calls.clear();
    KrShape s(1);
    s.m_fill.reset(kFillNone);
    s.m_line.m_nStyle = 0;
    s.picture()->m_nPictureId = id;
    s.picture()->m_bGrayscale = c.grey ? 1 : 0;
    if (c.crop) {
      const KrCropRect crop{1, 0.1, 0.1, 0.1, 0.1};
      s.picture()->setCrop(&crop);
    }
    s.m_nRotation = c.rotation;
    s.preparePictures(&cache);
    ASSERT_NE(s.m_pPictureCache, nullptr);
    s.buildGeometry(KrRect(0, 0, 1440, 1440), kView.zoom, kView.resX, kView.resY);
    s.draw2D(&kView, &device, 0, 0, 1440, 1440, 10, 10, true, 1);
    device.endPage();
    const KrRecordingExportLog& log = KrRecordingExportLog::get();
    int32_t found = 0;
    for (const std::string& call : log.calls) {
      found += call.rfind("text ", 0) == 0 && call.find("Quarterly") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(found, c.text ? 1 : 0) << log.joined();
    // Either way the picture reaches the page: the line as an image when
    // played, the whole picture as one otherwise.
    EXPECT_GE(log.count("image "), 1) << log.joined();
    device.endDocument(0);  // nothing written
    s.releasePictures(true, false);
  }
  KrSetImageMetafileHooks(nullptr);
}
