// Stream and file pictures of the word-processor readers: one per source and
// attributes in the owner's chain, the DOC reader's source streams looked up
// when read, temporary files removed with their picture only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "KrCorpusFiles.h"
#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "common/records/KrThreadState.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/KrPictureTarget.h"
#include "image/PictureDataObjects.h"
#include "image/metafile/MetafileLoad.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

class Owner : public ObjDataBase {
 public:
  int32_t objectKind() const override { return 0; }
};

class PictureSourceObjectsTest : public KrTestHeap {};

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}

void put32(std::string* out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xFFFF));
  put16(out, static_cast<uint16_t>(v >> 16));
}

// An OfficeArt BLIP record: header, `prefix` bytes of ids, tag or metafile
// header (each byte 0xEE), then the picture.
std::string blipRecord(uint16_t type, uint16_t instance, uint32_t prefix,
                       const std::string& picture) {
  std::string r;
  put16(&r, static_cast<uint16_t>(instance << 4));
  put16(&r, type);
  put32(&r, static_cast<uint32_t>(prefix + picture.size()));
  r.append(prefix, '\xEE');
  r += picture;
  return r;
}

// A memory stream holding the bytes, made the DOC reader's first source.
KrStream* firstSource(const std::string& bytes) {
  KrStream* s = new KrStream("Data", static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(s->write(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  KrGetContext()->m_docSources.pFirst = s;
  return s;
}

std::string writeTemp(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return std::string();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

TEST_F(PictureSourceObjectsTest, StreamPicturesAreFoundAgainByOffsetAndAttributes) {
  Owner* owner = new Owner();
  DocBlipData* a = DocBlipData::findOrCreate(owner, 1, 100, 0xFF, 0.1, 0.2, 0.3, 0.4, 0, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(owner->m_pChild, a);
  EXPECT_EQ(DocBlipData::findOrCreate(owner, 1, 100, 0xFF, 0.1, 0.2, 0.3, 0.4, 0, 0, 0), a);
  DocBlipData* b = DocBlipData::findOrCreate(owner, 1, 100, 0xFE, 0.1, 0.2, 0.3, 0.4, 0, 0, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(a->m_pChild, b);  // linked at the chain's end
  DocBlipData* c = DocBlipData::findOrCreate(owner, 2, 200, 0xFF, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(b->m_pChild, c);
  EXPECT_EQ(DocBlipData::findOrCreate(owner, 0, 100, 0xFF, 0, 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(DocBlipData::findOrCreate(nullptr, 1, 100, 0xFF, 0, 0, 0, 0, 0, 0, 0), nullptr);

  // The crop in constructor order, and the single getters.
  double ca = 0, cb = 0, cc = 0, cd = 0;
  a->getCrop(&ca, &cb, &cc, &cd);
  EXPECT_DOUBLE_EQ(ca, 0.1);
  EXPECT_DOUBLE_EQ(cd, 0.4);
  EXPECT_DOUBLE_EQ(a->cropB(), 0.2);
  EXPECT_DOUBLE_EQ(a->cropD(), 0.4);
  EXPECT_DOUBLE_EQ(a->cropA(), 0.1);
  EXPECT_DOUBLE_EQ(a->cropC(), 0.3);
  // The picture shows with its colour and crop.
  double l = 0, t = 0, r = 0, bo = 0;
  EXPECT_EQ(a->m_attr.getCrop(&l, &t, &r, &bo), 1);
  EXPECT_DOUBLE_EQ(t, 0.2);
  EXPECT_EQ(a->m_attr.getColor(), 0xFFu);
  a->reset();
  EXPECT_FALSE(a->sameAttributes(0xFF, 0.1, 0.2, 0.3, 0.4, 0, 0, 0));
  delete owner;  // frees the whole chain
}

TEST_F(PictureSourceObjectsTest, SourceStreamsAreTheReadersWhileItHasThem) {
  const std::string ppt = KrReadFile(KrCorpusDir() + "/ppt/54541_cropped_bitmap.ppt");
  ASSERT_FALSE(ppt.empty());
  KrStorage* storage = new KrStorage();
  storage->attach(reinterpret_cast<const uint8_t*>(ppt.data()), static_cast<uint32_t>(ppt.size()));
  KrStream* stream = storage->openStream("Pictures");
  ASSERT_NE(stream, nullptr);
  Owner owner;
  DocBlipData* first = DocBlipData::findOrCreate(&owner, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0);
  DocBlipData* other = DocBlipData::findOrCreate(&owner, 3, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0);
  int32_t size = 0;
  EXPECT_EQ(first->data(&size), nullptr);  // the reader has no stream open
  KrGetContext()->m_docSources.pFirst = stream;
  uint8_t* bytes = first->data(&size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "\x89PNG");
  KrFree(bytes);
  EXPECT_EQ(other->data(&size), nullptr);  // source 3 names no stream
  KrGetContext()->m_docSources.pFirst = nullptr;
  delete storage;
}

TEST_F(PictureSourceObjectsTest, TemporaryFilesGoWithTheirPictureOnly) {
  const std::string temp = ::testing::TempDir() + "/kr_picture_source_temp.png";
  const std::string kept = ::testing::TempDir() + "/kr_picture_source_kept.png";
  for (const std::string& p : {temp, kept}) {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
  }
  Owner* owner = new Owner();
  FilePictureData* a = FilePictureData::findOrCreate(owner, temp.c_str(), 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(FilePictureData::findOrCreate(owner, temp.c_str(), 0, 0, 0, 0, 0, 0, 0, 0), a);
  FilePictureData* b = FilePictureData::findOrCreate(owner, temp.c_str(), 5, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_NE(b, a);
  EXPECT_EQ(FilePictureData::findOrCreate(owner, "", 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
  delete owner;
  EXPECT_FALSE(fileExists(temp));
  { FilePictureData plain(kept.c_str(), false); }
  EXPECT_TRUE(fileExists(kept));  // a document's own file stays
  std::remove(kept.c_str());
}

// Where the picture bytes of a record start: after the ids and the tag byte
// or metafile header of its instance, or straight after the ids for other
// instances. A record that leaves no picture bytes, or is no BLIP, has none.
TEST_F(PictureSourceObjectsTest, StreamPictureDataSkipsWhatItsInstancePutsFirst) {
  const std::string picture = "PICTUREBYTES";
  struct Row {
    uint16_t type, instance;
    uint32_t prefix;  // ids plus tag or metafile header
    bool hasData;
  } const rows[] = {
      {0xF01A, 0x3D4, 16 + 34, true},  // EMF, one id
      {0xF01A, 0x3D5, 32 + 34, true},  // EMF, two ids
      {0xF01B, 0x216, 16 + 34, true},  // WMF
      {0xF01D, 0x46A, 16 + 1, true},   // JPEG
      {0xF01E, 0x6E1, 32 + 1, true},   // PNG, two ids
      {0xF029, 0x6E4, 16, true},       // another instance: the ids only
      {0xF117, 0x7A8, 16 + 1, true},   // the last BLIP type
      {0xF017, 0x6E0, 16 + 1, false},  // below the BLIP types
      {0xF118, 0x6E0, 16 + 1, false},  // above them
  };
  for (const Row& r : rows) {
    const std::string lead(40, 'x');  // the record lies at offset 40
    KrStream* stream = firstSource(lead + blipRecord(r.type, r.instance, r.prefix, picture));
    Owner owner;
    DocBlipData* blip = DocBlipData::findOrCreate(&owner, 1, 40, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(blip, nullptr);
    stream->seek(7);
    int32_t size = -1;
    uint8_t* bytes = blip->data(&size);
    EXPECT_EQ(stream->tell(), 7u) << "the stream position is kept";
    if (r.hasData) {
      ASSERT_NE(bytes, nullptr) << std::hex << r.type << " " << r.instance;
      EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), picture)
          << std::hex << r.instance;
    } else {
      EXPECT_EQ(bytes, nullptr) << std::hex << r.type;
      EXPECT_EQ(size, 0);
    }
    KrFree(bytes);
    KrGetContext()->m_docSources.pFirst = nullptr;
    delete stream;
  }
  // A PNG record of length 17 is its id and tag byte: no picture bytes.
  KrStream* stream = firstSource(blipRecord(0xF01E, 0x6E0, 17, ""));
  Owner owner;
  DocBlipData* empty = DocBlipData::findOrCreate(&owner, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  int32_t size = -1;
  EXPECT_EQ(empty->data(&size), nullptr);
  EXPECT_EQ(size, 0);
  KrGetContext()->m_docSources.pFirst = nullptr;
  delete stream;
}

// Reading a picture's data keeps the thread's turn; the time-slice switch is
// as it was afterwards, whether it was on or off, and with the engine's
// interruptible-loading flag.
TEST_F(PictureSourceObjectsTest, PictureDataLeavesTheTimeSliceSwitchAsItWas) {
  KrThreadState* me = KrFindThreadState(KrGetContext());
  ASSERT_NE(me, nullptr);
  KrStream* stream = firstSource(blipRecord(0xF01E, 0x6E0, 17, "\x89PNG...."));
  const std::string png = KrReadFile(KrCorpusDir() + "/images/basn6a08.png");
  ASSERT_FALSE(png.empty());
  const std::string path = writeTemp("kr_picture_slice.png", png);
  Owner* owner = new Owner();
  DocBlipData* blip = DocBlipData::findOrCreate(owner, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  FilePictureData* file =
      FilePictureData::findOrCreate(owner, path.c_str(), 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(file, nullptr);
  ObjDataBase* const objects[] = {blip, file};
  for (uint16_t flags : {uint16_t{0}, uint16_t{0x4000}}) {
    KrGetContext()->m_nModeFlags = flags;
    for (uint8_t before : {uint8_t{1}, uint8_t{0}}) {
      for (ObjDataBase* o : objects) {
        me->m_bTimeSliced = before;
        int32_t size = 0;
        uint8_t* bytes = o->data(&size);
        EXPECT_NE(bytes, nullptr);
        KrFree(bytes);
        EXPECT_EQ(me->m_bTimeSliced, before) << flags;
      }
    }
  }
  KrGetContext()->m_nModeFlags = 0;
  me->m_bTimeSliced = 0;
  delete owner;
  KrGetContext()->m_docSources.pFirst = nullptr;
  delete stream;
}

// A reader's file picture answers the pixel rows of the file decoded no
// larger than 320 x 320, smaller pictures at their own size; a document's
// picture file answers the file's bytes.
TEST_F(PictureSourceObjectsTest, FilePictureDataIsThePixelBlockOfABoundedDecode) {
  KrDib wide;
  ASSERT_EQ(wide.create(800, 200, 24), 1);
  wide.fill(0x3366CC, 255);
  int32_t encodedSize = 0;
  uint8_t* encoded = wide.encode(kImagePng, &encodedSize, 0);
  ASSERT_NE(encoded, nullptr);
  const std::string widePath =
      writeTemp("kr_picture_wide.png", std::string(reinterpret_cast<char*>(encoded), encodedSize));
  KrFree(encoded);
  const std::string small = KrReadFile(KrCorpusDir() + "/images/basn6a08.png");
  const std::string smallPath = writeTemp("kr_picture_small.png", small);
  struct Row {
    const std::string* path;
    int32_t width, height;
  } const rows[] = {{&widePath, 320, 80}, {&smallPath, 32, 32}};
  for (const Row& r : rows) {
    // The expected size: the whole picture brought down to that size.
    KrDib expected;
    ASSERT_EQ(expected.decodeFile(r.path->c_str(), 0, 0, 0, 100, nullptr, nullptr), 1);
    ASSERT_EQ(expected.scaleTo(r.width, r.height), 1);
    int32_t w = 0, h = 0;
    expected.size(&w, &h);
    ASSERT_EQ(w, r.width);
    ASSERT_EQ(h, r.height);
    Owner* owner = new Owner();
    FilePictureData* picture =
        FilePictureData::findOrCreate(owner, r.path->c_str(), 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(picture, nullptr);
    int32_t size = 0;
    uint8_t* bytes = picture->data(&size);
    ASSERT_NE(bytes, nullptr) << *r.path;
    EXPECT_EQ(size, expected.imageSize()) << *r.path;
    // A picture at its own size: the very rows of its decode.
    if (r.path == &smallPath && size == expected.imageSize()) {
      EXPECT_EQ(std::memcmp(bytes, expected.bits(), static_cast<size_t>(size)), 0);
    }
    KrFree(bytes);
    delete owner;  // removes the temporary file
  }
  // No path, a missing file and bytes that are no picture answer nothing.
  const std::string junkPath = writeTemp("kr_picture_junk.png", "not a picture at all");
  for (const std::string& p : {std::string(), std::string("/nonexistent/picture.png"), junkPath}) {
    Owner owner;
    FilePictureData none(&owner, p.c_str(), 0, 0, 0, 0, 0, 0, 0, 0);
    int32_t size = -1;
    EXPECT_EQ(none.data(&size), nullptr) << p;
    EXPECT_EQ(size, 0);
  }
  EXPECT_FALSE(fileExists(junkPath));
  // A document's own picture file: its bytes.
  const std::string keptPath = writeTemp("kr_picture_kept.png", small);
  FilePictureData document(keptPath.c_str(), true);
  int32_t size = 0;
  uint8_t* bytes = document.data(&size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), small);
  KrFree(bytes);
  std::remove(keptPath.c_str());
}

// A caller that takes no metafiles gets no WMF or EMF picture from a stream
// or file picture; other pictures still decode for it.
TEST_F(PictureSourceObjectsTest, MetafilesAreRefusedWhenTheRequestTakesNone) {
  MetafileInstallImageHooks();
  const std::string emf = KrReadFile(KrCorpusDir() + "/metafiles/pillow-drawing.emf");
  const std::string wmf = KrReadFile(KrCorpusDir() + "/metafiles/pillow-drawing.wmf");
  const std::string png = KrReadFile(KrCorpusDir() + "/images/basn6a08.png");
  ASSERT_FALSE(emf.empty());
  ASSERT_FALSE(wmf.empty());
  ASSERT_FALSE(png.empty());
  const std::string records = blipRecord(0xF01A, 0x3D4, 16 + 34, emf);
  KrStream* stream = firstSource(records + blipRecord(0xF01E, 0x6E0, 17, png));
  Owner* owner = new Owner();
  DocBlipData* emfBlip = DocBlipData::findOrCreate(owner, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0);
  DocBlipData* pngBlip = DocBlipData::findOrCreate(owner, 1, static_cast<int32_t>(records.size()),
                                                   0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0);
  const std::string wmfPath = writeTemp("kr_picture_refused.wmf", wmf);
  const std::string pngPath = writeTemp("kr_picture_taken.png", png);
  FilePictureData* wmfFile =
      FilePictureData::findOrCreate(owner, wmfPath.c_str(), 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0);
  FilePictureData* pngFile =
      FilePictureData::findOrCreate(owner, pngPath.c_str(), 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0);
  struct Row {
    ObjDataBase* picture;
    bool metafile;
  } const rows[] = {{emfBlip, true}, {pngBlip, false}, {wmfFile, true}, {pngFile, false}};
  for (const Row& r : rows) {
    for (int32_t mode : {KrPictureTarget::kNoMetafiles, KrPictureTarget::kRenderMetafiles}) {
      KrPictureTarget request;
      request.right = 64;
      request.bottom = 64;
      request.mode = mode;
      KrDib image;
      const int32_t expected = r.metafile && mode == KrPictureTarget::kNoMetafiles ? 0 : 1;
      EXPECT_EQ(r.picture->decode(&image, &request, nullptr), expected)
          << "metafile " << r.metafile << " mode " << mode;
      // Decoded, or kept as its data for a later decode.
      EXPECT_EQ(image.dib() != nullptr || image.hasSourceData() != 0, expected == 1);
    }
  }
  delete owner;
  KrGetContext()->m_docSources.pFirst = nullptr;
  delete stream;
}

// The file picture's own data block goes with reset and with the picture.
TEST_F(PictureSourceObjectsTest, FilePictureDataBlockIsFreedByResetAndDestruction) {
  const std::string path = writeTemp("kr_picture_block.png", "x");
  Owner* owner = new Owner();
  FilePictureData* picture =
      FilePictureData::findOrCreate(owner, path.c_str(), 7, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(picture, nullptr);
  picture->m_pData = static_cast<uint8_t*>(KrMalloc(64));
  ASSERT_NE(picture->m_pData, nullptr);
  picture->reset();
  EXPECT_EQ(picture->m_pData, nullptr);
  EXPECT_FALSE(picture->sameAttributes(7, 0, 0, 0, 0, 0, 0, 0));  // the colour went too
  picture->m_pData = static_cast<uint8_t*>(KrMalloc(64));
  delete owner;  // the heap fixture fails the test when the block leaks
}

// A picture asked to keep its decode keeps it while the pixel block is
// within the engine's limit for kept copies; past it nothing is kept and the
// load fails. A kept copy is then given out: an own copy for a caller that
// keeps one, else lent.
TEST_F(PictureSourceObjectsTest, KeptCopiesStayWithinTheLimit) {
  const std::string png = KrReadFile(KrCorpusDir() + "/images/basn6a08.png");
  ASSERT_FALSE(png.empty());
  KrStream* stream = firstSource(blipRecord(0xF01E, 0x6E0, 16 + 1, png));
  const std::string path = writeTemp("kr_picture_keep.png", png);
  KrEngineContext* ctx = KrGetContext();
  const int32_t savedLimit = ctx->m_nDecodedCopyLimit;
  KrDib decoded;
  ASSERT_EQ(decoded.decodeFile(path.c_str(), 0, 0, 0, 100, nullptr, nullptr), 1);
  const int32_t pixels = decoded.imageSize();  // the picture's pixel block
  ASSERT_GT(pixels, 0);
  struct Row {
    int32_t limit;
    int32_t keepCopy;
    int32_t result;
    bool kept;
  } const rows[] = {
      {0, 1, 1, true},            // the engine's own limit
      {pixels, 1, 1, true},       // exactly at the limit
      {pixels - 1, 1, 0, false},  // one byte over it
      {pixels - 1, 0, 1, false},  // not asked to keep
  };
  for (const Row& r : rows) {
    ctx->m_nDecodedCopyLimit = r.limit;
    Owner owner;
    FilePictureData file(path.c_str(), true);
    ObjDataBase* pictures[] = {
        DocBlipData::findOrCreate(&owner, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0), &file};
    for (ObjDataBase* picture : pictures) {
      ASSERT_NE(picture, nullptr);
      SCOPED_TRACE(testing::Message() << (picture == &file ? "file" : "stream") << " limit "
                                      << r.limit << " keep " << r.keepCopy);
      KrDib image;
      EXPECT_EQ(picture->load(nullptr, &image, r.keepCopy), r.result);
      ASSERT_NE(image.dib(), nullptr);
      EXPECT_EQ(image.imageSize(), pixels);
      EXPECT_EQ(picture->m_pOwned != nullptr, r.kept);
      if (!r.kept) continue;
      // Given out again without a decode: lent, or an own copy.
      ctx->m_docSources.pFirst = nullptr;
      std::rename(path.c_str(), (path + ".away").c_str());
      KrDib lent, own;
      EXPECT_EQ(picture->load(nullptr, &lent, 0), 1);
      EXPECT_EQ(lent.bits(), picture->m_pOwned->bits());
      EXPECT_EQ(picture->load(nullptr, &own, 1), 1);
      ASSERT_NE(own.bits(), nullptr);
      EXPECT_NE(own.bits(), picture->m_pOwned->bits());
      EXPECT_EQ(std::memcmp(own.bits(), image.bits(), static_cast<size_t>(pixels)), 0);
      lent.clear();
      std::rename((path + ".away").c_str(), path.c_str());
      ctx->m_docSources.pFirst = stream;
    }
  }
  ctx->m_nDecodedCopyLimit = savedLimit;
  ctx->m_docSources.pFirst = nullptr;
  delete stream;
  std::remove(path.c_str());
}

// A reader's file picture decodes from its file at most 320 x 320 whatever
// the screen, keyed by its colour alone: its crop values do not cut the
// decode.
TEST_F(PictureSourceObjectsTest, ReaderFilePictureDecodesBoundedWithItsColour) {
  KrDib wide;
  ASSERT_EQ(wide.create(800, 200, 24), 1);
  wide.fill(0x3366CC, 255);
  int32_t encodedSize = 0;
  uint8_t* encoded = wide.encode(kImagePng, &encodedSize, 0);
  ASSERT_NE(encoded, nullptr);
  const std::string bytes(reinterpret_cast<char*>(encoded), encodedSize);
  KrFree(encoded);
  KrEngineContext* ctx = KrGetContext();
  const int32_t savedWidth = ctx->m_nCurScreenWidth, savedHeight = ctx->m_nCurScreenHeight;
  ctx->m_nCurScreenWidth = 1280;  // the whole picture would fit this screen
  ctx->m_nCurScreenHeight = 800;
  struct Row {
    uint32_t colour;
    double crop;
    bool keyed;
  } const rows[] = {
      {0x123456, 0, true},
      {0x123456, 0.25, true},
      {ObjDataAttr::kNoColor, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "colour " << r.colour << " crop " << r.crop);
    const std::string path = writeTemp("kr_picture_reader.png", bytes);
    Owner owner;
    FilePictureData* picture = FilePictureData::findOrCreate(
        &owner, path.c_str(), r.colour, r.crop, r.crop, 1 - r.crop, 1 - r.crop, 0, 0, 0);
    ASSERT_NE(picture, nullptr);
    KrPictureTarget request;
    request.right = 1000;
    request.bottom = 1000;
    KrDib image;
    ASSERT_EQ(picture->load(&request, &image, 0), 1);
    int32_t w = 0, h = 0;
    image.size(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(request.width, 800);
    EXPECT_EQ(request.height, 200);
    EXPECT_EQ(image.maskDib() != nullptr || picture->isTransparent() != 0, r.keyed);
  }
  ctx->m_nCurScreenWidth = savedWidth;
  ctx->m_nCurScreenHeight = savedHeight;
}

// reset forgets a stream picture's colour for the decodes after it too.
TEST_F(PictureSourceObjectsTest, StreamPictureResetForgetsTheDecodeColour) {
  Owner owner;
  DocBlipData* picture = DocBlipData::findOrCreate(&owner, 1, 0, 0x123456, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->m_attr.getColor(), 0x123456u);
  picture->reset();
  // -1 is no colour: no key is left, whichever way it is asked.
  EXPECT_EQ(picture->m_attr.getColor(), ObjDataAttr::kNoColor);
  EXPECT_TRUE(picture->sameAttributes(0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0));
}

}  // namespace
