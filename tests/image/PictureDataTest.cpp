// Picture data objects: BLIP records of a compound-file stream, picture
// files, and cached pictures shared through the picture cache.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KrCorpusFiles.h"
#include "KrDibTestImages.h"
#include "common/KrTestHeap.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/KrDib.h"
#include "image/KrPictureTarget.h"
#include "image/ObjDataAttr.h"
#include "image/PictureCache.h"
#include "image/PictureDataObjects.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

// Checks the objects that supply pictures, from finding the encoded bytes to the pixels drawn.
// DocBlipData, HwpBinData and FilePictureData find the bytes in a stream, a storage or a file, and
// load() decodes them into a KrDib and fills in the request. A CachedPicture stands over such a
// source or over a cache entry: it picks the decode size, prepares requests, takes over format
// values and shares decodes through a PictureCache. A source stays the caller's, so tests that
// allocate one delete it after the pictures and the cache.
class PictureDataTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    // Set after the base SetUp and before each test, so that no test depends on a screen size left
    // by another.
    KrGetContext()->m_nCurScreenWidth = 480;
    KrGetContext()->m_nCurScreenHeight = 800;
  }
};

TEST_F(PictureDataTest, BlipRecordsOfAStream) {
  const std::string ppt = KrReadFile(KrCorpusDir() + "/ppt/54541_cropped_bitmap.ppt");
  ASSERT_FALSE(ppt.empty());
  KrStorage* storage = new KrStorage();
  storage->attach(reinterpret_cast<const uint8_t*>(ppt.data()), static_cast<uint32_t>(ppt.size()));
  KrStream* stream = storage->openStream("Pictures");
  ASSERT_NE(stream, nullptr);
  // A PNG BLIP at 0: header, one UID and the tag byte before the picture.
  DocBlipData blip(stream, 0);
  uint32_t offset = 0, length = 0;
  int32_t kind = 0;
  ASSERT_TRUE(blip.body(&offset, &length, &kind));
  // 8 bytes of record header + 16 of the UID + 1 tag byte = 25.
  EXPECT_EQ(offset, 25u);
  EXPECT_EQ(kind, kImagePng);
  int32_t size = 0;
  // The buffer is handed to the caller, who frees it with KrFree.
  uint8_t* bytes = blip.data(&size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(size), length);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "\x89PNG");
  KrFree(bytes);
  KrImageInfo info;
  ASSERT_EQ(blip.info(&info), 1);
  KrDib image;
  KrPictureTarget request;
  ASSERT_EQ(blip.load(&request, &image, 0), 1);
  // load() writes the picture's own width into the request, which must agree with what info() read
  // without a target image.
  EXPECT_EQ(request.width, info.width);
  EXPECT_EQ(blip.m_nDecodeKind, kImagePng);
  EXPECT_FALSE(blip.key().isEmpty());
  // No record, a record past the stream, and bytes that are no BLIP.
  for (int32_t at : {-1, static_cast<int32_t>(stream->size()) - 4, 1}) {
    // At size - 4 only four bytes are left, too few for the eight-byte header; at 1 the header is
    // read one byte out of step. Each must yield null data and a load of 0.
    DocBlipData none(stream, at);
    EXPECT_EQ(none.data(&size), nullptr) << at;
    KrDib empty;
    EXPECT_EQ(none.load(nullptr, &empty, 0), 0) << at;
  }
  delete storage;
}

// HWP 5 pictures: BinData streams, raw deflate when the file header's
// compression flag is set (bit 0 of the properties word at byte 36).
TEST_F(PictureDataTest, HwpBinDataStreams) {
  const std::string hwp = KrReadFile(KrCorpusDir() + "/hwp/hwplib-changing-image.hwp");
  ASSERT_FALSE(hwp.empty());
  KrStorage* storage = new KrStorage();
  storage->attach(reinterpret_cast<const uint8_t*>(hwp.data()), static_cast<uint32_t>(hwp.size()));
  ASSERT_EQ(storage->error(), 0);
  KrStream* header = storage->openStream("FileHeader");
  ASSERT_NE(header, nullptr);
  // 40 bytes reach just past the properties word at 36 to 39. Its lowest byte comes first, so bit
  // 0 is found in head[36].
  uint8_t head[40] = {};
  header->seek(0);
  ASSERT_EQ(header->read(head, 40), 40u);
  const bool compressed = (head[36] & 1) != 0;
  ASSERT_EQ(storage->openSubStorage("BinData"), 1);
  ASSERT_GT(storage->subStreamCount(), 0u);
  // Copied into a string of the test's own before the sub-storage is closed. The picture is then
  // given only the storage and this name, and has to find the stream in BinData by itself.
  const std::string name = storage->subStream(0)->name();
  storage->closeSubStorage();
  HwpBinData picture(storage, name.c_str(), compressed);
  KrImageInfo info;
  ASSERT_EQ(picture.info(&info), 1) << name;
  EXPECT_GT(info.width, 0);
  KrDib image;
  KrPictureTarget request;
  ASSERT_EQ(picture.load(&request, &image, 0), 1) << name;
  EXPECT_EQ(request.width, info.width);
  EXPECT_FALSE(picture.key().isEmpty());
  // Crops in twips: 10 pixels from the left, the right edge 10 pixels in.
  picture.m_attr.setCrop(150, 0, (info.width - 10) * 15.0, info.height * 15.0);
  KrDib cropped;
  ASSERT_EQ(picture.load(nullptr, &cropped, 0), 1);
  int32_t w = 0, h = 0;
  cropped.size(&w, &h);
  EXPECT_NEAR(w, info.width - 20, 1);
  EXPECT_NEAR(h, info.height, 1);
  HwpBinData missing(storage, "BIN9999.png", compressed);
  KrDib none;
  EXPECT_EQ(missing.load(nullptr, &none, 0), 0);
  delete storage;
}

TEST_F(PictureDataTest, FilePicturesKeepSmallFilesAsData) {
  const std::string path = KrCorpusDir() + "/images/basn6a08.png";
  FilePictureData now(path.c_str(), true);
  KrDib decoded;
  ASSERT_EQ(now.load(nullptr, &decoded, 0), 1);
  EXPECT_NE(decoded.dib(), nullptr);
  EXPECT_EQ(now.isTransparent(), 1);  // RGBA picture: a mask
  // With false, decode() leaves the picture undecoded: there is no bitmap yet, only the file's
  // bytes and their kind, to be decoded later.
  FilePictureData later(path.c_str(), false);
  KrDib kept;
  later.decode(&kept, nullptr, nullptr);
  EXPECT_EQ(kept.dib(), nullptr);
  EXPECT_EQ(kept.hasSourceData(), 1);
  EXPECT_EQ(kept.sourceKind(), kImagePng);
  FilePictureData missing("/nonexistent.png", true);
  KrDib nothing;
  EXPECT_EQ(missing.load(nullptr, &nothing, 0), 0);
}

TEST_F(PictureDataTest, DecodeSizeAndReuseRules) {
  FilePictureData source("unused", true);
  // No cache is needed here, as the size rules depend on the source alone.
  CachedPicture cached(nullptr, &source, 0);
  int32_t w = 0, h = 0;
  // With the flag set the budget is 2,250,000 pixels. At a ratio of 1.5 the width is the root of
  // 2,250,000 x 1.5, about 1837, and the height 1837 / 1.5, about 1225. The rounded product,
  // 2,250,325, may pass the budget slightly.
  source.m_bFlag = 1;
  cached.decodeSize(3000, 2000, &w, &h);
  EXPECT_EQ(w, 1837);
  EXPECT_EQ(h, 1225);
  // Without the flag the sizes match a budget twice as large: the root of 4,500,000 x 1.5 is about
  // 2598, and 2598 / 1.5 = 1732.
  source.m_bFlag = 0;
  cached.decodeSize(3000, 2000, &w, &h);
  EXPECT_EQ(w, 2598);
  EXPECT_EQ(h, 1732);
  // Records a last decode of 1837 x 1225. The two rows larger than that in both directions keep
  // it; the smaller row and the one with a width of 0 ask for a new decode.
  source.m_nDecodeWidth = 1837;
  source.m_nDecodeHeight = 1225;
  source.m_nDecodeKind = kImageJpeg;
  struct Row {
    int32_t w, h;
    bool redecode;
  } rows[] = {{3000, 2000, false}, {1000, 600, true}, {1840, 1300, false}, {0, 600, true}};
  for (const Row& r : rows) {
    EXPECT_EQ(cached.needsRedecode(r.w, r.h, 1837, 1225), r.redecode) << r.w << "x" << r.h;
  }
}

TEST_F(PictureDataTest, PreparedRequestsFollowTheBudgetAndTheScreen) {
  FilePictureData source("unused", true);
  CachedPicture cached(nullptr, &source, 0);
  source.m_bFlag = 1;  // the 2,250,000-pixel budget
  // Rectangles are left, top, right, bottom. A 3000 x 2000 picture at (10, 20) is cut to 1837 x
  // 1225, which gives the corner (1847, 1245); from a left edge of 900 the right one is 900 + 1837
  // = 2737. A scale of 200 divides the size by two, 300 x 200 becoming 150 x 100, and 0 means no
  // scale. The reversed rectangle comes back with its edges in order.
  struct Case {
    const char* name;
    int32_t kind;  // of the source's last decode
    KrRect rect;
    int32_t scale, mode;
    KrRect target;
    uint8_t placement;
  } cases[] = {
      {"mode 0: decode size, off screen",
       kImageJpeg,
       {10, 20, 3010, 2020},
       0,
       0,
       {10, 20, 1847, 1245},
       KrPictureTarget::kPlaceOffScreen},
      {"a bitmap on screen: decode size",
       kImageJpeg,
       {10, 20, 3010, 2020},
       0,
       1,
       {10, 20, 1847, 1245},
       KrPictureTarget::kPlaceOnScreen},
      {"a bitmap off screen",
       kImageJpeg,
       {900, 0, 3900, 2000},
       0,
       1,
       {900, 0, 2737, 1225},
       KrPictureTarget::kPlaceOffScreen},
      {"a metafile far above the screen: its own size",
       kImageEmf,
       {10, 20, 3010, 2020},
       0,
       1,
       {10, 20, 3010, 2020},
       KrPictureTarget::kPlaceOnScreenAsIs},
      {"a metafile off screen",
       kImageEmf,
       {-4000, 0, -1000, 2000},
       0,
       1,
       {-4000, 0, -1000, 2000},
       KrPictureTarget::kPlaceOffScreen},
      {"a small metafile: within the budget",
       kImageEmf,
       {0, 0, 300, 200},
       0,
       1,
       {0, 0, 300, 200},
       KrPictureTarget::kPlaceOnScreen},
      {"scaled 200 %",
       kImageJpeg,
       {0, 0, 300, 200},
       200,
       1,
       {0, 0, 150, 100},
       KrPictureTarget::kPlaceOnScreen},
      {"a reversed rectangle",
       kImageJpeg,
       {300, 200, 0, 0},
       0,
       4,
       {0, 0, 300, 200},
       KrPictureTarget::kPlaceOnScreen},
  };
  for (const Case& c : cases) {
    // prepare() takes the kind from the source's last decode, not from an argument, so it has to
    // be set before each call. It decides whether a large picture on screen is cut to the budget
    // or, as a metafile, keeps its size.
    source.m_nDecodeKind = c.kind;
    KrPictureTarget request;
    cached.prepare(800, 600, c.rect, 77, c.scale, c.mode, &request);
    EXPECT_EQ(KrRect(request.left, request.top, request.right, request.bottom), c.target) << c.name;
    EXPECT_EQ(request.placement, c.placement) << c.name;
    // The word is simply carried through to the request; 77 is any value that would show up if it
    // were lost.
    EXPECT_EQ(request.word, 77) << c.name;
    EXPECT_EQ(request.preparedMode4, c.mode == 4 ? 1 : 0) << c.name;
  }
  EXPECT_EQ(cached.m_nWidth, 800);  // the screen recorded for the reuse rules
  EXPECT_EQ(source.m_nHeight, 600);
  cached.prepare(800, 600, KrRect(0, 0, 10, 10), 0, 0, 0, nullptr);  // no request: nothing
}

TEST_F(PictureDataTest, FormatsFillThePicturesAttributes) {
  PictureFormatValues format;
  // Contrast and the light tint are left out of the format on purpose of the checks below: a value
  // the format lacks must leave the attribute as it was.
  format.cropSet = true;
  format.cropLeft = 0.1, format.cropTop = 0.2, format.cropRight = 0.3, format.cropBottom = 0.05;
  format.bilevel = true;
  format.threshold = 40;
  format.brightness = -20;
  format.transparentColor = 0x00FF00;
  format.darkTint = 0x0000FF;
  // Neither picture has a cache or a source, since filling attributes uses only the format and the
  // opacity.
  CachedPicturePlain plain(nullptr, nullptr, 0);
  CachedPictureFlagged flagged(nullptr, nullptr, 0);
  struct Case {
    const char* name;
    const CachedPicture* picture;
    uint8_t opacity;
    bool transparency;
    uint16_t percent;
  } cases[] = {
      {"plain: no transparency", &plain, 128, false, 0},
      {"flagged: the opacity", &flagged, 128, true, 49},  // (255 - 128) / 255 x 100
      {"flagged, opaque", &flagged, 255, false, 0},
  };
  for (const Case& c : cases) {
    // A new record for each case, so that flags set by one don't show in the next.
    ObjDataAttr attr;
    attr.setContrast(30);  // the importer's own value stays
    c.picture->fillFromFormat(format, c.opacity, &attr);
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(attr.getCrop(&l, &t, &r, &b), 1) << c.name;
    EXPECT_DOUBLE_EQ(l, 0.1);
    EXPECT_DOUBLE_EQ(b, 0.05);
    EXPECT_NE(attr.m_nFlagsA & ObjDataAttr::kBlackAndWhite, 0) << c.name;
    EXPECT_EQ(attr.m_nThreshold, 40) << c.name;
    int16_t v = 0;
    ASSERT_EQ(attr.getBrightness(&v), 1);
    EXPECT_EQ(v, -20);
    ASSERT_EQ(attr.getContrast(&v), 1);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(attr.getColor(), 0x00FF00u) << c.name;
    EXPECT_EQ(attr.m_nDarkTint, 0x0000FFu) << c.name;
    EXPECT_EQ(attr.m_nLightTint, ObjDataAttr::kNoColor) << c.name;
    EXPECT_EQ((attr.m_nFlagsA & ObjDataAttr::kTransparencySet) != 0, c.transparency) << c.name;
    if (c.transparency) EXPECT_EQ(attr.m_nTransparency, c.percent) << c.name;
  }
}

TEST_F(PictureDataTest, CachedPicturesShareTheDecodedPicture) {
  const std::string path = KrCorpusDir() + "/images/cat.jpg";
  // Shared by both pictures and owned by the test; the inner block ends the cache before the
  // source is deleted.
  auto* source = new FilePictureData(path.c_str(), true);
  {
    PictureCache cache;
    auto* first = new CachedPicturePlain(&cache, source, 0);
    KrPictureTarget request;
    request.right = 100;
    request.bottom = 80;
    KrDib a;
    ASSERT_EQ(first->load(&request, &a, 0), 1);
    int32_t w = 0, h = 0;
    a.size(&w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    ASSERT_EQ(cache.count(), 1u);
    // Id 0 stands for no entry; after the load the picture holds the entry made for its decode.
    ASSERT_NE(first->m_nOwnId, 0u);
    // A second picture over the same source reuses the cached decode.
    CachedPicture* second = first->clone();
    KrDib b;
    ASSERT_EQ(second->load(&request, &b, 0), 1);
    EXPECT_EQ(second->m_nOwnId, first->m_nOwnId);
    EXPECT_EQ(cache.count(), 1u);
    // Each picture counts as one use of the shared entry. Deleting the second brings it to 1 and
    // the entry stays; deleting the first brings it to 0 and the entry goes.
    EXPECT_EQ(cache.find(first->m_nOwnId)->m_nUses, 2);
    // The loaded images are let go before the pictures they came from are deleted.
    a.clear();
    b.clear();
    delete second;
    EXPECT_EQ(cache.count(), 1u);
    delete first;
    EXPECT_EQ(cache.count(), 0u);
  }
  delete source;
}

// A request that asks for a scaled copy keeps the fitted picture with the
// object (the out image shares it) and leaves the cache alone; a request
// marked to be ignored loads as without one, at the picture's own size.
TEST_F(PictureDataTest, CachedLoadKeepsAScaledCopyOrIgnoresTheRequest) {
  const std::string path = KrCorpusDir() + "/images/cat.jpg";
  auto* source = new FilePictureData(path.c_str(), true);
  {
    PictureCache cache;
    CachedPicturePlain picture(&cache, source, 0);
    KrPictureTarget request;
    request.right = 100;
    request.bottom = 80;
    // The decode is fitted for this object alone, so no entry appears in the cache and copyDibTo()
    // has a picture to give.
    request.scaledCopy = 1;
    KrDib out;
    ASSERT_EQ(picture.load(&request, &out, 0), 1);
    int32_t w = 0, h = 0;
    out.size(&w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(cache.count(), 0u);
    KrDib kept;
    ASSERT_EQ(picture.copyDibTo(&kept), 1);
    kept.size(&w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    kept.clear();
    out.clear();

    // A second object, because the first already holds a scaled copy and copyDibTo() would succeed
    // on it.
    CachedPicturePlain plain(&cache, source, 0);
    KrPictureTarget ignored;
    ignored.right = 100;
    ignored.bottom = 80;
    ignored.ignore = 1;
    KrDib natural;
    ASSERT_EQ(plain.load(&ignored, &natural, 0), 1);
    natural.size(&w, &h);
    // The picture's own size isn't written down here; the test asks only that the request's 100 x
    // 80 was not applied.
    EXPECT_FALSE(w == 100 && h == 80) << w << " x " << h;
    EXPECT_EQ(plain.copyDibTo(&kept), 0);
    natural.clear();
  }
  delete source;
}

// A picture of the document's cache drawn again at the same size, as a
// master slide's is on every page, is decoded and resampled once, also for
// the picture of another entry of the same bytes (a slide's own copy of the
// master's picture): each load and fit gives what a picture object of a
// cache of its own gives, at each size and attribute, and a picture of
// other bytes gets its own.
uint32_t AddBytes(PictureCache* cache, const std::string& bytes) {
  // The cache is given a buffer from KrMalloc that this function doesn't free, so each call needs
  // a new copy of the bytes.
  auto* data = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bytes.size())));
  std::memcpy(data, bytes.data(), bytes.size());
  return cache->addPictureBytes(data, static_cast<uint32_t>(bytes.size()));
}

TEST_F(PictureDataTest, APictureDrawnAgainIsWhatAFreshDecodeGives) {
  const std::string files[2] = {KrReadFile(KrCorpusDir() + "/images/cat.jpg"),
                                KrReadFile(KrCorpusDir() + "/images/basn6a08.png")};
  // Each file takes a turn as the shared picture and as the other one, so both a JPEG and a PNG
  // with alpha go through the kept decode.
  for (int32_t f = 0; f < 2; ++f) {
    const std::string& bytes = files[f];
    const std::string& otherBytes = files[1 - f];
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(otherBytes.empty());
    PictureCache cache;
    // The same bytes added twice get two ids, so anything the two pictures share has to be found
    // by content, not by entry.
    const uint32_t id = AddBytes(&cache, bytes), twinId = AddBytes(&cache, bytes);
    const uint32_t otherId = AddBytes(&cache, otherBytes);
    ASSERT_NE(id, 0u);
    ASSERT_NE(twinId, id);
    // The order matters: a size repeated at once, another size, a return to the first, then
    // brightness on, repeated and off again. A kept decode that ignored a size or attribute change
    // would give the wrong pixels in the row after it.
    struct Row {
      int32_t width, height;
      int16_t brightness;  // 0: none
    } const rows[] = {
        {100, 80, 0},  {100, 80, 0},  {120, 80, 0}, {100, 80, 0},
        {100, 80, 30}, {100, 80, 30}, {100, 80, 0}, {33, 17, 0},
    };
    CachedPicturePlain kept(&cache, nullptr, id), twin(&cache, nullptr, twinId),
        other(&cache, nullptr, otherId);
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << f << ": " << r.width << "x" << r.height << " "
                                      << r.brightness);
      for (CachedPicture* picture : {static_cast<CachedPicture*>(&kept),
                                     static_cast<CachedPicture*>(&twin),
                                     static_cast<CachedPicture*>(&other)}) {
        const bool own = picture != &other;
        // Built anew for each comparison, so the expected picture can't come from an earlier row's
        // decode.
        PictureCache alone;
        CachedPicturePlain fresh(&alone, nullptr, AddBytes(&alone, own ? bytes : otherBytes));
        for (CachedPicture* p : {picture, static_cast<CachedPicture*>(&fresh)}) {
          // Reset first, since the pictures live across rows and a brightness of 30 would
          // otherwise carry over into the rows with none.
          p->m_attr = ObjDataAttr();
          if (r.brightness != 0) p->m_attr.setBrightness(r.brightness);
        }
        KrPictureTarget asked, again;
        asked.right = again.right = r.width;
        asked.bottom = again.bottom = r.height;
        KrDib a, b;
        ASSERT_EQ(picture->load(&asked, &a, 0), 1);
        ASSERT_EQ(fresh.load(&again, &b, 0), 1);
        EXPECT_TRUE(SamePixels(a.dib(), b.dib()));
        EXPECT_EQ(a.maskBits() != nullptr, b.maskBits() != nullptr);
        EXPECT_EQ(asked.kind, again.kind);
        // Fitted to the rectangle it is drawn in (the kept decode's
        // resampling is kept too): what the fresh decode's resampling gives.
        KrPictureTarget fit;
        // Integer arithmetic: 100 x 80 becomes 150 x 53, or 151 x 53 with brightness, and 33 x 17
        // becomes 49 x 11. The extra pixel gives the brightness rows a fitted size of their own.
        fit.right = r.width * 3 / 2 + (r.brightness != 0 ? 1 : 0);
        fit.bottom = r.height * 2 / 3;
        // Other pixels of the decode's size fitted through the same object
        // are resampled, not given the kept decode's resampling.
        KrDib changed, changedPlain;
        // Taken before a is fitted, because fitToTarget() replaces a's pixels. One inverted byte
        // is enough to make this another picture of the same size.
        ASSERT_EQ(changed.copy(&a, 1, 1), 1);
        changed.bits()[0] ^= 0xFF;
        ASSERT_EQ(changedPlain.copy(&changed, 1, 1), 1);
        ASSERT_EQ(picture->fitToTarget(&a, &fit), 1);
        ASSERT_EQ(fresh.fitToTarget(&b, &fit), 1);
        EXPECT_TRUE(SamePixels(a.dib(), b.dib()));
        ASSERT_EQ(a.maskBits() != nullptr, b.maskBits() != nullptr);
        if (a.maskBits() != nullptr) EXPECT_TRUE(SamePixels(a.maskDib(), b.maskDib()));
        ASSERT_EQ(picture->fitToTarget(&changed, &fit), 1);
        // The expected result is a plain resampling of the changed pixels, made without any
        // picture object or cache.
        ASSERT_EQ(changedPlain.scaleTo(fit.rectWidth(), fit.rectHeight()), 1);
        EXPECT_TRUE(SamePixels(changed.dib(), changedPlain.dib()));
      }
    }
  }
}

}  // namespace
