// Stream and file pictures of the word-processor readers: one per source and
// attributes in the owner's chain, the DOC reader's source streams looked up
// when read, temporary files removed with their picture only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "KrCorpusFiles.h"
#include "common/KrEngineContext.h"
#include "common/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/PictureDataObjects.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

class Owner : public ObjDataBase {
 public:
  int32_t objectKind() const override { return 0; }
};

class PictureSourceObjectsTest : public KrTestHeap {};

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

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
  FilePictureData* a =
      FilePictureData::findOrCreate(owner, temp.c_str(), 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(FilePictureData::findOrCreate(owner, temp.c_str(), 0, 0, 0, 0, 0, 0, 0, 0), a);
  FilePictureData* b =
      FilePictureData::findOrCreate(owner, temp.c_str(), 5, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_NE(b, a);
  EXPECT_EQ(FilePictureData::findOrCreate(owner, "", 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
  delete owner;
  EXPECT_FALSE(fileExists(temp));
  { FilePictureData plain(kept.c_str(), false); }
  EXPECT_TRUE(fileExists(kept));  // a document's own file stays
  std::remove(kept.c_str());
}

}  // namespace
