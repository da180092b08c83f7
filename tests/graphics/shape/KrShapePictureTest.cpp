// Shape pictures and the classic shadow: which picture objects a shape
// makes, which object an image belongs to, what a decode is told, how
// releasing empties them, and the picture and shadow on a real target. A
// small picture side stands in for the image services' picture objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeDraw.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "image/KrDib.h"

namespace {

// The test's picture object (handed to the shapes as their opaque
// CachedPicture): decodes to a solid image of the request's size.
class FakePicture {
 public:
  // The first four fields hold the arguments createPicture was called with, so a test can check
  // what a shape handed over.
  uint32_t id = 0;
  bool oriented = false;
  void* store = nullptr;
  int16_t handle = 0;
  uint16_t color565 = 0x07E0;  // green
  KrDib decoded;
  // Starts at -1, a value the tests never expect, so a later 0 shows that a request was made and
  // carried no turn.
  int32_t lastTurn = -1;
  int32_t lastMode = -1;
  bool turned = false;
  // Counts releaseDecoded calls, while pixelsFreed counts releasePixels calls. Only the latter
  // empties the decode.
  int released = 0;
  int pixelsFreed = 0;
};

// These casts only relabel the pointer. They hold for objects made by the createPicture hook
// below, because the fixture's pictures are really FakePicture.
FakePicture* fake(CachedPicture* p) { return reinterpret_cast<FakePicture*>(p); }
CachedPicture* opaque(FakePicture* p) { return reinterpret_cast<CachedPicture*>(p); }

// What the hooks share with the running test. live holds raw pointers that deletePicture or
// TearDown must free, and owners maps an image's address to the picture it belongs to. created and
// loads only go up, so a deleted picture still counts as created.
struct PictureSide {
  std::vector<FakePicture*> live;
  std::map<const KrDib*, CachedPicture*> owners;
  int created = 0;
  int loads = 0;
  bool failLoads = false;
};
// The hook lambdas capture nothing, so they reach the current test's state through this pointer.
// It is set in SetUp before the hooks are installed and cleared in TearDown after they are
// replaced.
PictureSide* g_side = nullptr;

// Travels through the opaque load request as raw bytes, so it must stay trivially copyable and no
// larger than the bytes array. The picture pointer in it must outlive the request.
struct Request {
  FakePicture* picture;
  KrRect rect;
  int32_t turn;
  int32_t mode;
};

// Creates a 16-bit image and writes one colour to every pixel. Returns false before touching the
// image when a side is zero or negative, which also keeps the division by h below valid.
bool fillSolid(KrDib* image, int32_t w, int32_t h, uint16_t color) {
  if (w <= 0 || h <= 0 || image->create(w, h, 16) != 1) return false;
  // The row length is taken from the whole image size, not from w * 2, so any padding at the end
  // of a row is stepped over.
  int32_t stride = image->imageSize() / h;
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image->bits() + y * stride);
    for (int32_t x = 0; x < w; ++x) row[x] = color;
  }
  return true;
}

// Builds the full picture side. Creating and deleting maintain live, the owner hooks maintain
// owners, and makeLoadRequest packs what loadPicture later unpacks.
KrShapePictureHooks testHooks() {
  KrShapePictureHooks h{};
  h.createPicture = [](uint32_t id, bool oriented, void* store, int16_t handle) {
    auto* p = new FakePicture;
    p->id = id;
    p->oriented = oriented;
    p->store = store;
    p->handle = handle;
    g_side->live.push_back(p);
    ++g_side->created;
    return opaque(p);
  };
  h.deletePicture = [](CachedPicture* o) {
    FakePicture* p = fake(o);
    // Drops every image entry that points at this picture before it is freed, so owners holds no
    // dangling pointer. erase returns the next iterator, which is why the loop has no step of its
    // own.
    for (auto it = g_side->owners.begin(); it != g_side->owners.end();) {
      it = it->second == o ? g_side->owners.erase(it) : std::next(it);
    }
    // The picture must still be in live: erasing at end() would be undefined, so each picture can
    // be deleted once.
    g_side->live.erase(std::find(g_side->live.begin(), g_side->live.end(), p));
    delete p;
  };
  h.imageOwner = [](const KrDib* image) -> CachedPicture* {
    auto it = g_side->owners.find(image);
    return it == g_side->owners.end() ? nullptr : it->second;
  };
  h.setImageOwner = [](KrDib* image, CachedPicture* owner) {
    // A null owner removes the entry rather than storing null, so the tests can use the map's size
    // and count to see that an image belongs to nobody.
    if (owner == nullptr) {
      g_side->owners.erase(image);
    } else {
      g_side->owners[image] = owner;
    }
  };
  h.decodedImage = [](CachedPicture* p, KrDib* image) {
    // An image passed in wins; without one the answer is the picture's own decode.
    return image != nullptr ? image : &fake(p)->decoded;
  };
  h.setOrientation = [](CachedPicture* p, const KrPictureFormat*, uint8_t, bool turned, bool,
                        bool) { fake(p)->turned = turned; };
  h.makeLoadRequest = [](CachedPicture* o, const ShapeDrawView*, const KrRect& rect, int32_t turn,
                         bool, int32_t mode, ShapePictureLoadRequest* out) {
    // The picture itself goes into the request because loadPicture gets no CachedPicture, yet
    // needs the colour and the decode to fill.
    FakePicture* p = fake(o);
    Request r{p, rect, turn, mode};
    static_assert(sizeof(Request) <= sizeof(out->bytes), "request fits");
    std::memcpy(out->bytes, &r, sizeof r);
    p->lastTurn = turn;
    p->lastMode = mode;
  };
  h.loadPicture = [](KrDib* image, const ShapePictureLoadRequest* request) -> int32_t {
    Request r;
    std::memcpy(&r, request->bytes, sizeof r);
    // Counted before the failure switch is looked at, so a load that fails is counted too.
    ++g_side->loads;
    if (g_side->failLoads) return 0;
    // The decode has the exact size of the requested rectangle, so a rectangle of 0, 0, 20, 10
    // gives a 20 x 10 image.
    bool ok = fillSolid(image, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top,
                        r.picture->color565);
    // The picture object keeps its own decode for later paints.
    if (ok && image != &r.picture->decoded) {
      fillSolid(&r.picture->decoded, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top,
                r.picture->color565);
    }
    return ok ? 1 : 0;
  };
  h.needsRedecode = [](CachedPicture*, int32_t w, int32_t h, int32_t iw, int32_t ih) {
    // A side may be off by up to 8 pixels before a new decode is wanted. For a 96 pixel wide
    // image, 104 still passes and 105 does not.
    return std::abs(w - iw) >= 9 || std::abs(h - ih) >= 9;
  };
  h.releaseDecoded = [](CachedPicture* p) { ++fake(p)->released; };
  h.releasePixels = [](CachedPicture* p) {
    ++fake(p)->pixelsFreed;
    fake(p)->decoded.release();
  };
  return h;
}

// At this view 15 twips make one pixel: 1440 becomes 96, 720 becomes 48 and 75 becomes 5. The
// pixel positions expected below rest on that ratio.
const ShapeDrawView kView{96, 96, 10000, 1};

// Installs the picture side around each test and owns the shapes that make() hands out as raw
// pointers.
class ShapePictureTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    g_side = &side;
    KrShapeInstallPictureHooks(testHooks());
  }
  void TearDown() override {
    // Shapes go first, while the hooks and g_side still work, so a shape that deletes its pictures
    // on the way out can do so.
    shapes.clear();
    // Frees the pictures that no shape deleted. This uses plain delete because the deletePicture
    // hook would erase from the vector being walked.
    for (FakePicture* p : side.live) delete p;
    side.live.clear();
    KrShapeInstallPictureHooks(KrShapePictureHooks{});
    g_side = nullptr;
    KrTestHeap::TearDown();
  }
  // Makes a shape with an own picture, a picture fill, both or neither; an id of 0 leaves that
  // picture out. The pointer stays valid until TearDown clears shapes.
  KrShape* make(int32_t preset, uint32_t ownId, uint32_t fillId) {
    shapes.emplace_back(new KrShape(preset));
    KrShape* s = shapes.back().get();
    if (ownId != 0) s->picture()->m_nPictureId = ownId;
    if (fillId != 0) {
      // The fill has to be made a picture fill before its picture format is asked for.
      s->m_fill.reset(kFillPicture);
      s->m_fill.picture()->m_nPictureId = fillId;
    }
    return s;
  }
  PictureSide side;
  std::vector<std::unique_ptr<KrShape>> shapes;
};

// Each row calls preparePictures twice to show that the second call keeps the existing objects.
// The own picture is oriented for preset 1 and not for preset 3, and a fill picture is not
// oriented for either.
TEST_F(ShapePictureTest, PicturesAreMadeOnceWithTheirKinds) {
  struct Row {
    int32_t preset;
    uint32_t own, fill;
    bool ownOriented;
  } rows[] = {{1, 5, 0, true}, {3, 5, 0, false}, {1, 0, 6, false}, {1, 5, 6, true}};
  for (const Row& r : rows) {
    KrShape* s = make(r.preset, r.own, r.fill);
    int dummyStore = 0;
    if (r.own != 0) s->KrShapeFormat::picture()->m_nHandle = 3;
    s->preparePictures(&dummyStore);
    s->preparePictures(&dummyStore);
    if (r.own != 0) {
      ASSERT_NE(s->m_pPictureCache, nullptr);
      EXPECT_EQ(fake(s->m_pPictureCache)->oriented, r.ownOriented) << r.preset;
      EXPECT_EQ(fake(s->m_pPictureCache)->id, r.own);
      EXPECT_EQ(fake(s->m_pPictureCache)->handle, 3);
      EXPECT_EQ(fake(s->m_pPictureCache)->store, &dummyStore);
    } else {
      EXPECT_EQ(s->m_pPictureCache, nullptr);
    }
    if (r.fill != 0) {
      ASSERT_NE(s->m_pFillPicture, nullptr);
      EXPECT_FALSE(fake(s->m_pFillPicture)->oriented);
    }
  }
  // One object for each of the first three rows and two for the last. Had the second prepare call
  // made new ones, this would be 10.
  EXPECT_EQ(side.created, 5);
  // Without a store no handle is handed on; without a picture nothing is made.
  KrShape* noStore = make(1, 9, 0);
  noStore->KrShapeFormat::picture()->m_nHandle = 4;
  noStore->preparePictures(nullptr);
  EXPECT_EQ(fake(noStore->m_pPictureCache)->handle, 0);
  KrShape* none = make(1, 0, 0);
  // The store only has to be non-null here, so that the missing picture id is what keeps an object
  // from being made.
  none->preparePictures(&side);
  EXPECT_EQ(none->m_pPictureCache, nullptr);
}

// The number passed to attachPicture picks the owner: 1 takes the fill picture if there is one and
// the shape's own otherwise, 3 takes the shape's own even beside a fill picture, and 7 leaves the
// image without an owner.
TEST_F(ShapePictureTest, AttachChoosesTheObject) {
  KrShape* s = make(1, 5, 0);
  s->preparePictures(nullptr);
  KrDib image;
  s->attachPicture(&image, 1);  // no fill picture: the shape's own
  EXPECT_EQ(side.owners[&image], s->m_pPictureCache);
  KrShape* both = make(1, 5, 6);
  both->preparePictures(nullptr);
  both->attachPicture(&image, 1);
  EXPECT_EQ(side.owners[&image], both->m_pFillPicture);
  both->attachPicture(&image, 3);
  EXPECT_EQ(side.owners[&image], both->m_pPictureCache);
  both->attachPicture(&image, 7);
  EXPECT_EQ(side.owners.count(&image), 0u);
}

// The last argument of decodePicture decides whether the shape's rotation reaches the request:
// mode 3 asks for an upright picture, mode 2 for one turned by the shape's 30.
TEST_F(ShapePictureTest, DecodeTurnsByModeAndClearsTheChangedMark) {
  KrShape* s = make(1, 5, 0);
  s->m_nRotation = 30;
  s->preparePictures(nullptr);
  KrDib image;
  s->picture()->m_bChanged = 1;
  EXPECT_EQ(s->decodePicture(&kView, &image, KrRect(0, 0, 20, 10), nullptr, 3), 1);
  EXPECT_EQ(fake(s->m_pPictureCache)->lastTurn, 0);
  EXPECT_FALSE(fake(s->m_pPictureCache)->turned);
  EXPECT_EQ(s->picture()->m_bChanged, 0);
  EXPECT_EQ(side.owners[&image], s->m_pPictureCache);  // made the image's owner
  EXPECT_EQ(s->decodePicture(&kView, &image, KrRect(0, 0, 20, 10), nullptr, 2), 1);
  EXPECT_EQ(fake(s->m_pPictureCache)->lastTurn, 30);
  EXPECT_TRUE(fake(s->m_pPictureCache)->turned);
  // The rotation is still 30 and the mode still 2, so the turn of 0 below comes from the disabled
  // effects alone.
  s->setEffectsDisabled(true);
  s->decodePicture(&kView, &image, KrRect(0, 0, 20, 10), nullptr, 2);
  EXPECT_EQ(fake(s->m_pPictureCache)->lastTurn, 0);
  // Without view, image or picture object: 0 and nothing loaded.
  int loads = side.loads;
  EXPECT_EQ(s->decodePicture(nullptr, &image, KrRect(0, 0, 1, 1), nullptr, 2), 0);
  EXPECT_EQ(s->decodePicture(&kView, nullptr, KrRect(0, 0, 1, 1), nullptr, 2), 0);
  // This shape has a picture id but never went through preparePictures, so it has no picture
  // object to decode with.
  KrShape* bare = make(1, 5, 0);
  KrDib other;
  EXPECT_EQ(bare->decodePicture(&kView, &other, KrRect(0, 0, 1, 1), nullptr, 2), 0);
  EXPECT_EQ(side.loads, loads);
  image.release();
  // owners is keyed by address, so the entry is dropped before the local image goes out of scope.
  side.owners.clear();
}

// The first flag of releasePictures deletes the objects and the second also clears the picture
// ids. With both false the objects stay and only their decoded contents go.
TEST_F(ShapePictureTest, ReleaseForgetsDeletesOrEmpties) {
  KrShape* kept = make(3, 5, 6);
  kept->preparePictures(nullptr);
  // Gives the picture real pixels first, so that the null dib() after the release shows they were
  // freed.
  ASSERT_TRUE(fillSolid(&fake(kept->m_pPictureCache)->decoded, 4, 4, 0));
  kept->releasePictures(false, false);
  ASSERT_NE(kept->m_pPictureCache, nullptr);
  ASSERT_NE(kept->m_pFillPicture, nullptr);
  EXPECT_EQ(fake(kept->m_pPictureCache)->released, 1);
  EXPECT_EQ(fake(kept->m_pPictureCache)->pixelsFreed, 1);
  EXPECT_EQ(fake(kept->m_pPictureCache)->decoded.dib(), nullptr);

  KrShape* forgotten = make(3, 5, 6);
  forgotten->preparePictures(nullptr);
  size_t before = side.live.size();
  forgotten->releasePictures(true, true);
  EXPECT_EQ(forgotten->m_pPictureCache, nullptr);
  EXPECT_EQ(forgotten->m_pFillPicture, nullptr);
  EXPECT_EQ(forgotten->picture()->m_nPictureId, 0u);
  EXPECT_EQ(forgotten->m_fill.picture()->m_nPictureId, 0u);
  // Both the own and the fill picture went through deletePicture, hence two fewer.
  EXPECT_EQ(side.live.size(), before - 2);

  KrShape* deleted = make(3, 5, 0);
  deleted->preparePictures(nullptr);
  deleted->releasePictures(true, false);
  EXPECT_EQ(deleted->m_pPictureCache, nullptr);
  // Deleting without forgetting leaves the id in the format, unlike the case before, where it
  // became 0.
  EXPECT_EQ(deleted->picture()->m_nPictureId, 5u);
}

TEST_F(ShapePictureTest, PrepareImageAndRedecodeTests) {
  KrShape* s = make(1, 5, 0);
  // Silhouette: nothing decoded.
  KrPainter painter;
  // With this flag on the view's painter, preparePictureImage reports success without asking for a
  // load, as the count of 0 below shows.
  painter.m_nFlags |= kPainterSilhouette;
  ShapeDrawView silhouette{96, 96, 10000, 1, &painter};
  s->preparePictures(nullptr);
  EXPECT_EQ(s->preparePictureImage(&silhouette, 0, 0, 1440, 1440, 0, 0, 0), 1);
  EXPECT_EQ(side.loads, 0);
  EXPECT_EQ(s->preparePictureImage(&kView, 0, 0, 1440, 720, 0, 0, 1), 1);
  EXPECT_EQ(side.loads, 1);
  EXPECT_EQ(fake(s->m_pPictureCache)->lastMode, 3);
  // The object kept its decode: no second load, and 96 x 48 fits.
  EXPECT_EQ(s->preparePictureImage(&kView, 0, 0, 1440, 720, 0, 0, 0), 1);
  EXPECT_EQ(side.loads, 1);
  side.owners[&fake(s->m_pPictureCache)->decoded] = s->m_pPictureCache;
  // The decode came from 1440 x 720 twips, which is 96 x 48 pixels, so both differences are 0. In
  // the next check the width is off by 104, well past the hook's limit of 9.
  EXPECT_FALSE(s->pictureNeedsRedecode(KrRect(0, 0, 96, 48)));
  EXPECT_TRUE(s->pictureNeedsRedecode(KrRect(0, 0, 200, 48)));
  // A header without pixels answers 0.
  fake(s->m_pPictureCache)->decoded.release();
  EXPECT_EQ(s->preparePictureImage(&kView, 0, 0, 1440, 720, 0, 0, 0), 1);
  // A shape without any picture has nothing to renew, so both questions answer false.
  EXPECT_FALSE(make(1, 0, 0)->pictureNeedsRedecode(KrRect(0, 0, 10, 10)));
  EXPECT_FALSE(make(1, 0, 0)->pictureNeedsRerender(KrRect(0, 0, 10, 10), nullptr));
}

// A 16-bit white image.
struct Target {
  KrDib image;
  int32_t stride = 0;
  Target(int32_t w, int32_t h) {
    // If the image can't be made, stride stays 0, which a test can check before it reads pixels.
    if (!fillSolid(&image, w, h, 0xFFFF)) return;
    stride = image.imageSize() / h;
  }
  // Reads one raw 16-bit pixel, with rows counted in the order fillSolid writes them. Coordinates
  // are not checked, so callers must stay inside the image.
  uint16_t at(int32_t x, int32_t y) const {
    return reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x];
  }
};

TEST_F(ShapePictureTest, PictureFillPaintsTheDecodedPicture) {
  KrShape* s = make(3, 0, 6);
  // Style 0 takes the outline away, so the pixels checked below can only come from the fill or the
  // background.
  s->m_line.m_nStyle = 0;
  s->preparePictures(nullptr);
  s->buildGeometry(KrRect(0, 0, 1440, 1440), kView.zoom, kView.resX, kView.resY);
  Target t(120, 120);
  ASSERT_GT(t.stride, 0);
  {
    // The inner block ends the painter's life before the target's pixels are read.
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&t.image));
    s->draw2D(&kView, &painter, 0, 0, 1440, 1440, 10, 10, false, 1);
  }
  // The box runs from 10 to 106 on both axes, so its middle is 10 + 48 = 58. The point 12, 12 lies
  // inside the box but about 65 pixels from the middle, beyond the ellipse's radius of 48.
  EXPECT_EQ(t.at(58, 58), 0x07E0);    // the ellipse's middle shows the picture
  EXPECT_EQ(t.at(12, 12), 0xFFFF);    // its corner box stays white
  EXPECT_EQ(side.owners.size(), 0u);  // the paint's image belongs to nobody after
  // A failing decode leaves the figure unfilled.
  side.failLoads = true;
  Target u(120, 120);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&u.image));
    s->draw2D(&kView, &painter, 0, 0, 1440, 1440, 10, 10, false, 1);
  }
  EXPECT_EQ(u.at(58, 58), 0xFFFF);
}

TEST_F(ShapePictureTest, PictureFrameDrawsItsPictureInTheBox) {
  KrShape* s = make(1, 5, 0);
  // Without a fill, green in the box can only be the shape's own picture.
  s->m_fill.reset(kFillNone);
  s->m_line.m_nStyle = 0;
  s->preparePictures(nullptr);
  s->picture()->m_nMode = 0;
  s->buildGeometry(KrRect(0, 0, 720, 720), kView.zoom, kView.resX, kView.resY);
  Target t(80, 80);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&t.image));
    s->draw2D(&kView, &painter, 0, 0, 720, 720, 10, 10, true, 1);
  }
  // 720 twips are 48 pixels, so the frame covers 10 to 58. The points at 12 and 55 lie inside it
  // near opposite corners, those at 70 and 5 outside.
  EXPECT_EQ(t.at(12, 12), 0x07E0);
  EXPECT_EQ(t.at(55, 55), 0x07E0);
  EXPECT_EQ(t.at(70, 70), 0xFFFF);
  EXPECT_EQ(t.at(5, 5), 0xFFFF);
}

TEST_F(ShapePictureTest, WithoutThePictureSideNothingIsDecoded) {
  // Replaces the hooks SetUp installed with an empty set. Both picture ids are set on the shape
  // below, so the missing hooks are the reason nothing is made.
  KrShapeInstallPictureHooks(KrShapePictureHooks{});
  KrShape* s = make(1, 5, 6);
  s->preparePictures(nullptr);
  EXPECT_EQ(s->m_pPictureCache, nullptr);
  KrDib image;
  EXPECT_EQ(s->decodePicture(&kView, &image, KrRect(0, 0, 10, 10), nullptr, 2), 0);
  s->buildGeometry(KrRect(0, 0, 720, 720), kView.zoom, kView.resX, kView.resY);
  Target t(60, 60);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&t.image));
    s->draw2D(&kView, &painter, 0, 0, 720, 720, 5, 5, false, 1);
  }
  // The box covers 5 to 53, so this point is inside the shape and would show a fill if one had
  // been painted.
  EXPECT_EQ(t.at(30, 30), 0xFFFF);
}

// The classic shadow through a recording painter: the brush colour of each
// filled copy in order, and where it went. Bodies of rectangles come as
// rectangles, their shadow copies (the outline through the shadow chain) as
// polygons.
class FillRecorder : public KrPainter {
 public:
  struct Fill {
    uint32_t color;
    int32_t left, top;
  };
  std::vector<Fill> fills;
  // Records the call instead of drawing and reports success, so the shape carries on as with a
  // real painter.
  bool rectangle(int32_t l, int32_t t, int32_t, int32_t) override {
    fills.push_back({brushColor(), l, t});
    return true;
  }
  // Notes the left and top of the polygon's bounding box, which makes it comparable with a
  // rectangle's corner. An empty polygon succeeds without leaving a record.
  bool polygon(const KrPoint* p, uint32_t n) override {
    if (n == 0) return true;
    int32_t l = p[0].x, t = p[0].y;
    for (uint32_t i = 1; i < n; ++i) l = std::min(l, p[i].x), t = std::min(t, p[i].y);
    fills.push_back({brushColor(), l, t});
    return true;
  }

 private:
  // Packs the brush the way the shape colours are written, red in the lowest byte: 0x1464C8 is red
  // 0xC8, green 0x64 and blue 0x14. A brush must be selected when a fill arrives.
  uint32_t brushColor() const {
    return m_pBrush->m_nRed | (m_pBrush->m_nGreen << 8) | (uint32_t(m_pBrush->m_nBlue) << 16);
  }
};

// Draws only the shadow copies, not the body, and checks their colour, place and order for three
// shadow types.
TEST_F(ShapePictureTest, ClassicShadowCopies) {
  struct Row {
    int32_t type;
    uint32_t color;
    // The emboss row's lighter colour is 102 higher in each channel, capped at 255: 0x14 becomes
    // 0x7A, 0x64 becomes 0xCA, and 0xC8 would overflow and ends at 0xFF.
    std::vector<uint32_t> colors;
    // The shape is drawn at 10. An offset of 75 twips puts a copy at 10 + 5 = 15, the second
    // offset of 30 at 10 + 2 = 12, and the mirrored emboss copy at 10 - 5 = 5.
    std::vector<int32_t> lefts;
  } rows[] = {
      {0, 0x808080, {0x808080}, {15}},                // offset (75 twips = 5 px)
      {1, 0x808080, {0xF2F2F2, 0x808080}, {12, 15}},  // double: second offset first
      {5, 0x1464C8, {0x7ACAFF, 0x1464C8}, {5, 15}},   // emboss: lighter at the mirror
  };
  for (const Row& r : rows) {
    KrShape shape(1);
    shape.m_fill.reset(kFillSolid);
    shape.m_fill.setColor(0x0000FF);
    KrShadowFormat shadow;
    shadow.m_nShadowType = r.type;
    shadow.m_crColor = r.color;
    shadow.m_nOffsetX = 75;
    shadow.m_nOffsetY = 75;
    shadow.m_nSecondOffsetX = 30;
    shadow.m_nSecondOffsetY = 30;
    shape.setShadow(shadow);
    shape.buildGeometry(KrRect(0, 0, 1440, 1440), kView.zoom, kView.resX, kView.resY);
    FillRecorder p;
    shape.drawFormatShadow(&kView, &p, KrRect(0, 0, 1440, 1440), 10, 10, 0);
    // Has to be an ASSERT, as the loop below indexes the expected colours and lefts by the number
    // of recorded fills.
    ASSERT_EQ(p.fills.size(), r.colors.size()) << r.type;
    for (size_t i = 0; i < p.fills.size(); ++i) {
      EXPECT_EQ(p.fills[i].color, r.colors[i]) << r.type << " " << i;
      EXPECT_EQ(p.fills[i].left, r.lefts[i]) << r.type << " " << i;
    }
    // The shape's own fill and line are back.
    EXPECT_EQ(shape.m_fill.m_crColor, 0x0000FFu);
    EXPECT_EQ(shape.m_fill.m_nType, kFillSolid);
  }
  // The default offset pair is converted to 40 twips and kept.
  KrShape shape(1);
  shape.m_fill.reset(kFillSolid);
  KrShadowFormat shadow;
  shadow.m_nShadowType = 0;
  shape.setShadow(shadow);
  shape.buildGeometry(KrRect(0, 0, 1440, 1440), kView.zoom, kView.resX, kView.resY);
  FillRecorder p;
  shape.drawFormatShadow(&kView, &p, KrRect(0, 0, 1440, 1440), 0, 0, 0);
  EXPECT_EQ(shape.shadow()->m_nOffsetX, 40);
  EXPECT_EQ(shape.shadow()->m_nOffsetY, 40);
  // No shadow type: nothing.
  KrShape plain(1);
  FillRecorder q;
  plain.drawFormatShadow(&kView, &q, KrRect(0, 0, 1440, 1440), 0, 0, 0);
  EXPECT_TRUE(q.fills.empty());
}

TEST_F(ShapePictureTest, ShadowSitsUnderTheShapeOnTheTarget) {
  KrShape shape(1);
  shape.m_fill.reset(kFillSolid);
  shape.m_fill.setColor(0x0000FF);
  shape.m_line.m_nStyle = 0;
  KrShadowFormat shadow;
  shadow.m_nShadowType = 0;
  shadow.m_crColor = 0x000000;
  // 150 twips are 10 pixels, so the body covers 10 to 58 and the shadow 20 to 68 on both axes.
  shadow.m_nOffsetX = 150;
  shadow.m_nOffsetY = 150;
  shape.setShadow(shadow);
  shape.buildGeometry(KrRect(0, 0, 720, 720), kView.zoom, kView.resX, kView.resY);
  Target t(80, 80);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&t.image));
    shape.draw(&kView, &painter, KrRect(0, 0, 720, 720), 10, 10, 0);
  }
  // This point lies in both body and shadow, so red here shows that the body was painted last. The
  // shape colour 0x0000FF is red because red is its low byte.
  EXPECT_EQ(t.at(30, 30), 0xF800);  // red body on top
  EXPECT_EQ(t.at(65, 65), 0x0000);  // black shadow below and right of it
  // Level with the shadow's lower part but left of its edge at 20, and below the body. The next
  // point is the same case turned to the upper right.
  EXPECT_EQ(t.at(12, 65), 0xFFFF);
  EXPECT_EQ(t.at(65, 12), 0xFFFF);
  EXPECT_EQ(t.at(5, 5), 0xFFFF);
}

// Makes a red rectangle with a grey shadow offset equally on both axes. The keep vector owns it,
// and the returned pointer survives later additions because the vector moves its unique_ptrs, not
// the shapes.
KrShape* shadowed(std::vector<std::unique_ptr<KrShape>>& keep, int32_t offset) {
  keep.emplace_back(new KrShape(1));
  KrShape* s = keep.back().get();
  s->m_fill.reset(kFillSolid);
  s->m_fill.setColor(0x0000FF);
  KrShadowFormat shadow;
  shadow.m_nShadowType = 0;
  shadow.m_crColor = 0x808080;
  shadow.m_nOffsetX = offset;
  shadow.m_nOffsetY = offset;
  s->setShadow(shadow);
  s->buildGeometry(KrRect(0, 0, 1440, 1440), kView.zoom, kView.resX, kView.resY);
  return s;
}

// A near shadow is printed together with the shape in one pass, a far one in a pass of its own.
// The distance counts in either direction, so 900 and -900 both split.
TEST_F(ShapePictureTest, PrintPassesSplitForFarShadows) {
  struct Row {
    int32_t offset;
    int32_t passes;
  } rows[] = {{60, 1}, {700, 1}, {900, 2}, {-900, 2}};
  for (const Row& r : rows) {
    KrShape* s = shadowed(shapes, r.offset);
    ShapePrintPasses passes;
    EXPECT_EQ(s->layoutPrintPasses(&kView, KrRect(0, 0, 1440, 1440), 8, false, &passes), r.passes)
        << r.offset;
    if (r.passes == 1) {
      // The union of shape and shadow, moved to the corner.
      EXPECT_GE(passes.size[0].x, 96 + std::abs(r.offset) / 15);
    } else {
      // The shadow's corner: the box grown by the 20-twip margin, moved.
      EXPECT_EQ(passes.offset[0].x, -KrLogToPixel(r.offset - 20, 96, 10000)) << r.offset;
    }
  }
  // Without a shadow one pass of the visual bounds (45 twips = 3 pixels out).
  KrShape plain(1);
  ShapePrintPasses passes;
  EXPECT_EQ(plain.layoutPrintPasses(&kView, KrRect(0, 0, 1440, 1440), 8, false, &passes), 1);
  EXPECT_EQ(passes.offset[0].x, 3);
  // The 96 pixel shape plus 3 pixels on each side.
  EXPECT_EQ(passes.size[0].x, 102);
}

TEST_F(ShapePictureTest, PrintDrawsShadowThenBodyAndRestoresTheMode) {
  KrEngineContext* context = KrGetContext();
  ASSERT_NE(context, nullptr);
  // The first offset prints in one pass and the second in two; both must give the same two fills
  // in the same order.
  for (int32_t offset : {60, 900}) {
    KrShape* s = shadowed(shapes, offset);
    FillRecorder p;
    // A marker value, set so that the check after drawing can tell whether printing put the
    // painter's mode back.
    p.m_nDrawingMode = 3;
    context->m_nModeFlags = kModePrinting;
    s->draw(&kView, &p, KrRect(0, 0, 1440, 1440), 10, 10, 0);
    // The context outlives this loop, so the printing flag is cleared right after the draw and
    // before an ASSERT can leave the test.
    context->m_nModeFlags = 0;
    ASSERT_EQ(p.fills.size(), 2u) << offset;
    EXPECT_EQ(p.fills[0].color, 0x808080u);  // the shadow first
    EXPECT_EQ(p.fills[1].color, 0x0000FFu);
    EXPECT_EQ(p.m_nDrawingMode, 3);
  }
  // Single modes: 2 the shadow only, 1 the body only, 7 nothing here.
  KrShape* s = shadowed(shapes, 60);
  // Mode 0 draws both parts in one call, the shadow before the body.
  struct Mode {
    int32_t mode;
    std::vector<uint32_t> colors;
  } modes[] = {{2, {0x808080}}, {1, {0x0000FF}}, {7, {}}, {0, {0x808080, 0x0000FF}}};
  for (const Mode& m : modes) {
    FillRecorder p;
    s->drawPass(&kView, &p, KrRect(0, 0, 1440, 1440), 0, 0, false, m.mode);
    ASSERT_EQ(p.fills.size(), m.colors.size()) << m.mode;
    for (size_t i = 0; i < m.colors.size(); ++i) EXPECT_EQ(p.fills[i].color, m.colors[i]);
  }
  FillRecorder onlyShadow;
  s->drawShadows(&kView, &onlyShadow, KrRect(0, 0, 1440, 1440), 0, 0, 1);
  ASSERT_EQ(onlyShadow.fills.size(), 1u);
  EXPECT_EQ(onlyShadow.fills[0].color, 0x808080u);
  // A fill-only white rectangle with the skip flag prints nothing.
  KrShape white(1);
  white.m_fill.reset(kFillSolid);
  white.m_fill.setColor(0xFFFFFF);
  // The outline has to be off as well, since the case is a shape with nothing but its white fill.
  white.m_line.m_nStyle = 0;
  white.m_bSkipWhiteFill = 1;
  FillRecorder none;
  white.drawForPrint(&kView, &none, KrRect(0, 0, 1440, 1440), 0, 0, 0);
  // The recorder is needed here: a white fill on a white target could not be told from no fill at
  // all.
  EXPECT_TRUE(none.fills.empty());
}

// The shape is filled once in the colour passed in, not in its own. Its fill colour must be back
// afterwards, and the painter must not be left with the layer flag set.
TEST_F(ShapePictureTest, SilhouetteDrawsTheShapeInOneColour) {
  KrShape s(1);
  s.m_fill.reset(kFillSolid);
  s.m_fill.setColor(0x0000FF);
  s.buildGeometry(KrRect(0, 0, 1440, 1440), kView.zoom, kView.resX, kView.resY);
  FillRecorder p;
  s.drawSilhouette(&kView, &p, KrRect(0, 0, 1440, 1440), 0, 0, 20, 128, 0x00FF00);
  ASSERT_EQ(p.fills.size(), 1u);
  EXPECT_EQ(p.fills[0].color, 0x00FF00u);
  EXPECT_EQ(s.m_fill.m_crColor, 0x0000FFu);  // put back
  EXPECT_EQ(p.m_nFlags & KrPainter::kFlagLayer, 0);
}

}  // namespace
