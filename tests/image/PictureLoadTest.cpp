// Loading and saving pictures by kind: the dispatchers over memory, files and
// compound-file streams, the fitted size, metafiles through the player's
// hooks, the data objects' default load and saving by kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>

#include "KrCorpusFiles.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "image/ImageKind.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/KrDibSource.h"
#include "image/ObjDataBase.h"
#include "image/metafile/MetafileLoad.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

// Encodes, identifies, decodes and saves pictures, then compares sizes, masks, ownership of blocks
// and the engine's status word. The usual path is bytes from the corpus or from an encoded KrDib,
// a KrImageInfo probe, a decode into a second KrDib, and checks on the result. The tests share the
// engine context: SetUp gives it a 480 x 800 screen, from which the fitted sizes follow, and
// installs the hooks without which WMF and EMF are not recognised. A block returned by encode
// stays with the test until it is freed with KrFree or handed to an image as source data.
class PictureLoadTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    MetafileInstallImageHooks();
    context()->m_nCurScreenWidth = 480;
    context()->m_nCurScreenHeight = 800;
  }
  void TearDown() override {
    // The hooks go first, while the heap fixture is still up, in the reverse order of SetUp.
    KrSetImageMetafileHooks(nullptr);
    KrTestHeap::TearDown();
  }
  KrEngineContext* context() { return KrGetContext(); }
  static std::string Corpus(const char* name) { return KrReadFile(KrCorpusDir() + "/" + name); }
  // The result points into the string, so the string must stay alive and unchanged while the bytes
  // are in use.
  static const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
  }
  static int32_t Size(const std::string& s) { return static_cast<int32_t>(s.size()); }
  static std::string TempPath(const char* name) {
    return ::testing::TempDir() + "/kr_picture_load_" + name;
  }
};

// An image of 16 x 12 with a red left half, for the round trips.
void MakeTwoColourImage(KrDib* image, int withMask) {
  // The 64 x 48 size is what the round trips expect back. A fatal assertion in a helper leaves
  // only the helper, so a calling test goes on after a failure here.
  ASSERT_EQ(image->createWithMask(64, 48, withMask, 1, 16), 1);
  image->fill(0x00FF0000, -1);  // blue
  // Colours hold red in the low byte, so this paints red over the blue fill.
  image->fillRect(0x000000FF, 0, 0, 31, 47, 0);
  if (withMask) {
    // The mask has one byte per pixel and 64 bytes per row, and 0 means transparent. The cleared
    // bytes run from 10 * 64 + 20 = 660 to 29 * 64 + 20 = 1876, a line one pixel wide in column
    // 20.
    for (int32_t y = 10; y < 30; ++y) image->maskBits()[y * 64 + 20] = 0;
  }
}

// The box is one and a half screens, 480 * 1.5 = 720 by 800 * 1.5 = 1200, and the picture keeps
// its proportions: 3000 x 2000 is limited by its width and becomes 720 x 480. A crop c widens the
// box so that the visible part keeps its detail: with c = 0.2 the width is 720 / 0.8 = 900 and the
// height 600. The horizontal crop of 0.5 in the last two rows does not decide the result.
TEST_F(PictureLoadTest, FittedSizeFollowsScreenCropAndMemory) {
  struct Row {
    int32_t width, height;
    double left, top, right, bottom;  // crop (all 0: none)
    int32_t wantW, wantH;
  } rows[] = {
      {3000, 2000, 0, 0, 0, 0, 720, 480},        // box 720 x 1200
      {600, 400, 0, 0, 0, 0, 600, 400},          // fits: unchanged
      {3000, 2000, 0.25, 0, 0.25, 0, 720, 480},  // vertical sum 0: c = 0
      {3000, 2000, 0.25, 0.1, 0.25, 0.1, 900, 600},  // c = 0.2
  };
  for (const Row& r : rows) {
    ObjDataAttr attr;
    // A row with four zeros leaves the attributes as constructed, so it also covers attributes on
    // which no crop was ever set.
    if (r.left || r.top || r.right || r.bottom) attr.setCrop(r.left, r.top, r.right, r.bottom);
    const KrSize32 got = KrDibFitDecodeSize(r.width, r.height, kImageJpeg, 24, 1000, 0, &attr, nullptr);
    EXPECT_EQ(got.width, r.wantW) << r.width << "x" << r.height << " crop " << r.left;
    EXPECT_EQ(got.height, r.wantH) << r.width << "x" << r.height << " crop " << r.left;
  }
  // Large pictures get two screens' width.
  const KrSize32 large = KrDibFitDecodeSize(20000, 20000, kImagePng, 32, 0, 1, nullptr, nullptr);
  // Two screens' width is 2 * 480 = 960, where the ordinary box would give 720.
  EXPECT_EQ(large.width, 960);
  EXPECT_EQ(large.height, 960);
}

TEST_F(PictureLoadTest, MemoryRoundTripsByKind) {
  KrDib source;
  MakeTwoColourImage(&source, 0);
  // JPEG is lossy, so status and size are compared for the kinds here, not pixels.
  for (int32_t kind : {kImagePng, kImageBmp, kImageJpeg, kImageDib}) {
    int32_t size = 0;
    uint8_t* data = source.encode(kind, &size, 0);
    ASSERT_NE(data, nullptr) << kind;
    KrImageInfo info;
    ASSERT_EQ(KrImageInfoFromMemory(data, size, &info), 1) << kind;
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    KrDib back;
    // Width and height 0 ask for no particular size, and the picture comes back at its own 64 x
    // 48.
    EXPECT_EQ(back.decodeMemory(data, size, 0, 0, 100, nullptr, nullptr), 1) << kind;
    EXPECT_EQ(back.status(), 0u);
    int32_t w = 0, h = 0;
    back.size(&w, &h);
    EXPECT_EQ(w, 64) << kind;
    EXPECT_EQ(h, 48) << kind;
    KrFree(data);
  }
}

TEST_F(PictureLoadTest, CorpusPicturesDecodeFromFilesWithTheirKind) {
  struct Row {
    const char* name;
    int32_t kind;
  } rows[] = {{"images/cat.jpg", kImageJpeg},        {"images/basn6a08.png", kImagePng},
              {"images/sample_1.gif", kImageGif},    {"images/pal8rle.bmp", kImageBmp},
              {"metafiles/pillow-drawing.wmf", kImageWmf},
              {"metafiles/pillow-drawing.emf", kImageEmf}};
  for (const Row& r : rows) {
    const std::string path = KrCorpusDir() + "/" + r.name;
    KrImageInfo info;
    ASSERT_EQ(KrImageInfoFromFile(path.c_str(), &info), 1) << r.name;
    EXPECT_EQ(info.kind, r.kind) << r.name;
    KrDib image;
    KrPictureTarget target;
    // The WMF and EMF rows need this mode to yield pixels; the other rows decode with it as well.
    target.mode = KrPictureTarget::kRenderMetafiles;
    EXPECT_EQ(image.loadFile(path.c_str(), 0, 100, 100, 100, nullptr, &target), 1) << r.name;
    EXPECT_NE(image.dib(), nullptr) << r.name;
    // The loader reports the kind it found through the target, and it must agree with the probe
    // above.
    EXPECT_EQ(target.kind, r.kind) << r.name;
  }
}

TEST_F(PictureLoadTest, MissingFileAndFailedDispatchSetTheErrorWord) {
  KrDib image;
  // Starting from 1 shows that the -4 below was written by the failing call.
  context()->m_status.nStatus = 1;
  EXPECT_EQ(image.decodeFile("/nonexistent/picture.png", 0, 0, 0, 100, nullptr, nullptr), 0);
  EXPECT_EQ(image.status(), KrDib::kStatusUndecodable);
  EXPECT_EQ(context()->m_status.nStatus, -4);
  // A successful decode puts the caller's word back; garbage leaves 16.
  context()->m_status.nStatus = 7;
  KrDib source;
  MakeTwoColourImage(&source, 0);
  int32_t size = 0;
  uint8_t* png = source.encode(kImagePng, &size, 0);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(image.decodeMemory(png, size, 0, 0, 100, nullptr, nullptr), 1);
  EXPECT_EQ(context()->m_status.nStatus, 7);
  // A PNG has 8 signature bytes, then 4 of length and 4 of type, so the IHDR data starts at 16 and
  // byte 20 is the top byte of the height. The stored CRC no longer matches it.
  png[20] ^= 0xFF;  // header CRC broken
  png[1] = 'X';     // and no longer a PNG
  EXPECT_EQ(image.decodeMemory(png, size, 0, 0, 100, nullptr, nullptr), 0);
  EXPECT_EQ(context()->m_status.nStatus, 16);
  KrFree(png);
  // A corrupt JPEG is a failure too, not an empty success.
  const std::string jpeg = Corpus("images/cat.jpg");
  ASSERT_FALSE(jpeg.empty());
  std::string broken = jpeg.substr(0, 200);
  EXPECT_EQ(image.decodeMemory(Bytes(broken), Size(broken), 0, 0, 100, nullptr, nullptr), 0);
  // The same object held the decoded PNG earlier, so a null here also shows that a failed decode
  // leaves no old picture behind.
  EXPECT_EQ(image.dib(), nullptr);
  context()->m_status.nStatus = 1;
}

TEST_F(PictureLoadTest, MetafilesNeedATargetToBeRendered) {
  const std::string wmf = Corpus("metafiles/pillow-drawing.wmf");
  ASSERT_FALSE(wmf.empty());
  KrDib image;
  // Without a target nobody has asked for rendering, so the metafile is refused although the hooks
  // are installed.
  EXPECT_EQ(image.decodeMemory(Bytes(wmf), Size(wmf), 0, 0, 100, nullptr, nullptr), 0);
  EXPECT_EQ(image.dib(), nullptr);
  KrPictureTarget target;
  target.mode = KrPictureTarget::kRenderMetafiles;
  target.right = 120;
  target.bottom = 90;
  EXPECT_EQ(image.decodeMemory(Bytes(wmf), Size(wmf), 0, 0, 100, nullptr, &target), 1);
  EXPECT_EQ(target.kind, kImageWmf);
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  // A rendered metafile comes back with a mask beside its pixels.
  EXPECT_NE(image.maskDib(), nullptr);
  // Without the player's hooks a metafile is an unknown picture.
  KrSetImageMetafileHooks(nullptr);
  KrImageInfo info;
  EXPECT_EQ(KrImageInfoFromMemory(Bytes(wmf), Size(wmf), &info), 0);
  // The hooks must be back before the next probe, which expects the same bytes to be recognised
  // again.
  MetafileInstallImageHooks();
  ASSERT_EQ(KrImageInfoFromMemory(Bytes(wmf), Size(wmf), &info), 1);
  EXPECT_EQ(info.kind, kImageWmf);
  EXPECT_EQ(info.bitCount, 16);
}

TEST_F(PictureLoadTest, MetafilesDrawStraightIntoTheTargetsPainter) {
  const std::string emf = Corpus("metafiles/pillow-drawing.emf");
  ASSERT_FALSE(emf.empty());
  // The drawing goes on from a heap block because the target reports this very pointer as kept.
  // The test remains its owner and frees it once, after the target and the image are gone.
  auto* block = static_cast<uint8_t*>(KrMalloc(Size(emf)));
  std::memcpy(block, emf.data(), emf.size());
  KrDib canvas;
  ASSERT_EQ(canvas.create(200, 150, 16), 1);
  canvas.fill(0x00FFFFFF, -1);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&canvas));
    KrPictureTarget target;
    // Setting a painter, with the mode left at its default, is what selects drawing over decoding
    // into the image.
    target.painter = &painter;
    target.right = 200;
    target.bottom = 150;
    KrDib image;
    EXPECT_EQ(image.decodeMemory(block, Size(emf), 0, 0, 100, nullptr, &target), 1);
    EXPECT_EQ(image.dib(), nullptr);  // nothing decoded: drawn
    EXPECT_EQ(target.keptData, block);  // the target's owner keeps the bytes
    EXPECT_EQ(target.keptLength, static_cast<uint32_t>(emf.size()));
    // The painter lets go of the canvas before it is destroyed, and the canvas is read only after
    // that.
    painter.detachTarget();
  }
  KrFree(block);
  int32_t painted = 0;
  const auto* px = reinterpret_cast<const uint16_t*>(canvas.bits());
  // White is 0xFFFF in 16 bits, so this counts the pixels the metafile changed. A flat walk over
  // 30000 pixels works because a row is 200 * 2 = 400 bytes, a multiple of 4, and needs no
  // padding.
  for (int32_t i = 0; i < 200 * 150; ++i) painted += px[i] != 0xFFFF;
  EXPECT_GT(painted, 0);
}

// Every hostile picture, whole and cut short, ends in a clean failure or a
// picture through the dispatchers, and leaves the engine usable.
TEST_F(PictureLoadTest, HostilePicturesEndCleanly) {
  const std::string dir = KrCorpusDir() + "/images/hostile";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  int files = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string bytes = KrReadFile(dir + "/" + e->d_name);
    if (bytes.empty()) continue;
    ++files;
    // The minimum keeps the last cut inside short files: 1000 bytes give cuts of 1000, 500 and
    // 130, while 100 bytes give 100, 50 and 100.
    for (int32_t cut : {Size(bytes), Size(bytes) / 2, std::min<int32_t>(Size(bytes), 130)}) {
      KrImageInfo info;
      KrImageInfoFromMemory(Bytes(bytes), cut, &info);
      KrDib image;
      KrPictureTarget target;
      target.mode = KrPictureTarget::kRenderMetafiles;
      // The result is ignored on purpose, since failure and success are both accepted; what counts
      // is that the call returns.
      image.decodeMemory(Bytes(bytes), cut, 64, 64, 100, nullptr, &target);
    }
  }
  closedir(d);
  // An empty or nearly empty directory would otherwise pass without testing anything.
  EXPECT_GT(files, 10);
  KrDib after;
  MakeTwoColourImage(&after, 0);
  EXPECT_NE(after.dib(), nullptr);
  context()->m_status.nStatus = 1;
}

TEST_F(PictureLoadTest, CompoundFileStreamDecodesFittedAndByRange) {
  const std::string ppt = Corpus("ppt/54541_cropped_bitmap.ppt");
  ASSERT_FALSE(ppt.empty());
  KrStorage* storage = new KrStorage();
  storage->attach(Bytes(ppt), static_cast<uint32_t>(ppt.size()));
  ASSERT_EQ(storage->error(), 0);
  KrStream* stream = storage->openStream("Pictures");
  ASSERT_NE(stream, nullptr);
  // The 25 bytes are 8 of record header, 16 of picture id and 1 tag byte.
  const int32_t base = 25;  // record and blip headers before the PNG
  const auto length = static_cast<int32_t>(stream->size()) - base;
  KrImageInfo info;
  stream->seek(base);
  // Offset 0 reads from the current position, hence the seek before it. The probe puts the
  // position back to 25.
  ASSERT_EQ(KrImageInfoFromStream(stream, 0, length, &info), 1);
  EXPECT_EQ(info.kind, kImagePng);
  EXPECT_EQ(stream->tell(), static_cast<uint32_t>(base));

  KrDib fitted;
  KrPictureTarget target;
  stream->seek(base);
  ASSERT_EQ(fitted.decodeStreamFitted(stream, length, 0, nullptr, &target), 1);
  EXPECT_EQ(stream->tell(), static_cast<uint32_t>(base));
  EXPECT_EQ(target.kind, kImagePng);
  // The target carries the picture's own width, not the fitted one, so it equals the probed width
  // even when the decode is smaller.
  EXPECT_EQ(target.width, info.width);
  KrDib ranged;
  // The stream already stands at 25 here, so the offset counts from the stream's start: added to
  // the position it would give 50 and miss the PNG's first byte.
  ASSERT_EQ(ranged.decodeStream(stream, length, base, info.width, info.height, 100, nullptr, nullptr), 1);
  int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  fitted.size(&w1, &h1);
  ranged.size(&w2, &h2);
  EXPECT_GT(w1, 0);
  EXPECT_EQ(w2, info.width);
  EXPECT_EQ(h2, info.height);
  // The storage owns the stream it opened, so the stream is not deleted separately and must not be
  // used afterwards.
  delete storage;  // with its streams
}

TEST_F(PictureLoadTest, SavedRectangleKeepsTheMasksPart) {
  KrDib image;
  MakeTwoColourImage(&image, 1);
  const std::string path = TempPath("rect.png");
  // Right and bottom are exclusive: 50 - 10 = 40 columns and 30 - 10 = 20 rows.
  ASSERT_EQ(image.saveRectToFile(path.c_str(), kImagePng, 10, 10, 50, 30), 1);
  KrImageInfo info;
  ASSERT_EQ(KrImageInfoFromFile(path.c_str(), &info), 1);
  EXPECT_EQ(info.width, 40);
  EXPECT_EQ(info.height, 20);
  KrDib back;
  ASSERT_EQ(back.decodeFile(path.c_str(), 0, 0, 0, 100, nullptr, nullptr), 1);
  ASSERT_NE(back.maskBits(), nullptr);
  // Column 20 of rows 10-29 was transparent: column 10 of every saved row.
  for (int32_t y = 0; y < 20; ++y) {
    // The saved mask has rows of 40 bytes, not 64. Its neighbour in column 11 must be opaque,
    // which shows that the hole did not shift or spread.
    EXPECT_EQ(back.maskBits()[y * 40 + 10], 0) << y;
    EXPECT_EQ(back.maskBits()[y * 40 + 11], 255) << y;
  }
  int32_t w = 0, h = 0;
  // The kind argument decides the format, not the name: this writes a BMP over the earlier file
  // although the path ends in png.
  ASSERT_EQ(image.saveToFile(path.c_str(), &w, &h, kImageBmp), 1);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  // GIF can be read but not written, so saving it reports 0.
  EXPECT_EQ(KrDib::saveDibAs(path.c_str(), image.dib(), kImageGif, nullptr), 0);
  std::remove(path.c_str());
}

TEST_F(PictureLoadTest, LoadPictureFromBareDibSourceIsAScaledCopy) {
  KrDib image;
  MakeTwoColourImage(&image, 0);
  ASSERT_EQ(image.keepAsSource(0, 0xFFFFFFFF), 1);
  KrDib target;
  // The scaled copy goes into the separate target at half size, 64 / 2 = 32 by 48 / 2 = 24.
  ASSERT_EQ(image.loadPicture(nullptr, nullptr, 0, 32, 24, 100, &target), 1);
  int32_t w = 0, h = 0;
  target.size(&w, &h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 24);
  // Encoded source data decodes again.
  KrDib png;
  MakeTwoColourImage(&png, 0);
  int32_t size = 0;
  uint8_t* data = png.encode(kImagePng, &size, 0);
  ASSERT_NE(data, nullptr);
  KrDib fromData;
  // The image takes over the encoded block here, so the test does not free it.
  ASSERT_EQ(fromData.setSourceData(data, static_cast<uint32_t>(size), 0xFFFFFFFF, 0, 0), 1);
  // With no target the image decodes into itself, and its source data stays available for another
  // load.
  ASSERT_EQ(fromData.loadPicture(nullptr, nullptr, 0, 0, 0, 100, nullptr), 1);
  fromData.size(&w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(fromData.hasSourceData(), 1);
}

// A data object over encoded bytes: counts its decodes.
class CountingPicture : public ObjDataBase {
 public:
  explicit CountingPicture(std::string bytes) : m_bytes(std::move(bytes)) {}
  int32_t objectKind() const override { return 1; }
  int32_t decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes) override {
    // Counted before decoding, so failed attempts count too; the test below uses this to tell a
    // decode from a reuse of the kept image.
    ++m_nDecodes;
    // Passing the request on lets the decoder report the picture's kind to the caller.
    return image->decodeMemory(reinterpret_cast<const uint8_t*>(m_bytes.data()),
                               static_cast<int32_t>(m_bytes.size()), 0, 0, 100, attributes,
                               request);
  }
  int m_nDecodes = 0;

 private:
  std::string m_bytes;
};

TEST_F(PictureLoadTest, DataObjectLoadKeepsAndLendsItsImage) {
  KrDib source;
  MakeTwoColourImage(&source, 1);
  int32_t size = 0;
  uint8_t* png = source.encode(kImagePng, &size, 0);
  ASSERT_NE(png, nullptr);
  // The explicit length is needed because PNG data contains zero bytes, at which a plain C string
  // would end. The string is a copy, so the block can be freed next.
  auto* object = new CountingPicture(std::string(reinterpret_cast<char*>(png), size));
  KrFree(png);
  KrPictureTarget request;
  request.right = 64;
  request.bottom = 48;
  KrDib first;
  ASSERT_EQ(object->load(&request, &first, 1), 1);
  EXPECT_EQ(object->m_nDecodes, 1);
  EXPECT_EQ(object->m_nDecodeKind, kImagePng);
  EXPECT_EQ(object->isTransparent(), 1);  // the PNG carries the mask as alpha
  ASSERT_NE(object->m_pOwned, nullptr);
  // Kept: later loads copy or borrow the owned image without decoding.
  KrDib copied, lent;
  // In this default load, 0 gives the caller its own copy of the kept image and 1 lends its
  // pixels. The stream and file pictures' load reads the flag the other way round, so it can't be
  // carried over between them.
  ASSERT_EQ(object->load(nullptr, &copied, 0), 1);
  ASSERT_EQ(object->load(nullptr, &lent, 1), 1);
  EXPECT_EQ(object->m_nDecodes, 1);
  EXPECT_NE(copied.dib(), object->m_pOwned->dib());
  EXPECT_EQ(lent.dib(), object->m_pOwned->dib());
  // The lent image shares the object's pixels and has to let go of them before checkScale drops
  // their owner.
  lent.clear();
  // A changed document scale drops the kept image.
  object->checkScale(50);
  EXPECT_EQ(object->m_pOwned, nullptr);
  // The image's source record reaches the object through its load.
  KrDib viaSource;
  viaSource.setSourceProvider(object);
  KrDib out;
  EXPECT_EQ(viaSource.loadPicture(nullptr, nullptr, 0, 0, 0, 100, &out), 1);
  // The kept image is gone, so this load had to decode again: one decode before, two now.
  EXPECT_EQ(object->m_nDecodes, 2);
  // The image refers to the object as its provider and gives it up before the object is deleted.
  viaSource.clear();
  delete object;
}

}  // namespace
