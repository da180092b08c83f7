// The picture cache: ids, sharing of equal pictures, counts and frees.
#include <gtest/gtest.h>

#include <cstring>

#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/ImageKind.h"
#include "image/KrDib.h"
#include "image/ObjDataAttr.h"
#include "image/PictureCache.h"

namespace {

int g_freed = 0;

// An image that counts its destruction.
class CountedDib : public KrDib {
 public:
  ~CountedDib() override { ++g_freed; }
};

class PictureCacheTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    g_freed = 0;
    KrDib picture;
    ASSERT_EQ(picture.create(20, 10, 16), 1);
    picture.fill(0x0000FF00, -1);
    m_jpeg = picture.encode(kImageJpeg, &m_jpegSize, 0);
    ASSERT_NE(m_jpeg, nullptr);
  }
  void TearDown() override {
    KrFree(m_jpeg);
    KrTestHeap::TearDown();
  }
  // An undecoded image over a copy of the JPEG bytes.
  KrDib* Undecoded() {
    auto* image = new CountedDib();
    auto* copy = static_cast<uint8_t*>(KrMalloc(m_jpegSize));
    std::memcpy(copy, m_jpeg, static_cast<size_t>(m_jpegSize));
    image->setSourceData(copy, static_cast<uint32_t>(m_jpegSize), 0xFFFFFFFF, 0, 0);
    return image;
  }
  // A decoded image of its own pixels.
  KrDib* Decoded(uint32_t colour) {
    auto* image = new CountedDib();
    image->create(8, 8, 16);
    image->fill(colour, -1);
    return image;
  }

  uint8_t* m_jpeg = nullptr;
  int32_t m_jpegSize = 0;
};

TEST_F(PictureCacheTest, NextIdFillsTheFirstGap) {
  struct Row {
    std::vector<uint32_t> ids;
    uint32_t next;
  } rows[] = {{{}, 1}, {{1, 2}, 3}, {{1, 2, 4}, 3}, {{5}, 4}, {{1, 3}, 2}};
  for (const Row& r : rows) {
    PictureCache cache;
    for (uint32_t id : r.ids) {
      auto* entry = new PictureCacheEntry();
      entry->set(id, Decoded(id), 12);
      ASSERT_NE(cache.addEntry(entry), 0u);
      entry->m_nId = id;  // place the id the row asks for
    }
    EXPECT_EQ(cache.nextId(), r.next) << r.ids.size();
  }
}

TEST_F(PictureCacheTest, EqualPicturesShareOneEntry) {
  PictureCache cache;
  const uint32_t first = cache.get(Undecoded(), kImageJpeg, 1, 0, nullptr);
  const uint32_t again = cache.get(Undecoded(), kImageJpeg, 1, 0, nullptr);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(again, first);
  EXPECT_EQ(g_freed, 1);  // the second copy was dropped
  PictureCacheEntry* entry = cache.find(first);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_nUses, 2);
  EXPECT_EQ(entry->m_nHolds, 2);
  // Another kind, other attributes, or forced: new entries.
  EXPECT_EQ(cache.get(Undecoded(), kImagePng, 1, 0, nullptr), 2u);
  ObjDataAttr grey;
  grey.m_nFlagsA |= ObjDataAttr::kGreyscale;
  EXPECT_EQ(cache.get(Undecoded(), kImageJpeg, 1, 0, &grey), 3u);
  EXPECT_EQ(cache.get(Undecoded(), kImageJpeg, 1, 1, nullptr), 4u);
  // Decoded pictures of the same size but other pixels stay apart.
  const uint32_t green = cache.get(Decoded(0x00FF00), kImageDib, 1, 0, nullptr);
  const uint32_t red = cache.get(Decoded(0x0000FF), kImageDib, 1, 0, nullptr);
  EXPECT_NE(green, red);
  EXPECT_EQ(cache.count(), 6u);
  cache.clear();
  EXPECT_EQ(g_freed, 7);
}

TEST_F(PictureCacheTest, ReleaseWithRemoveFreesOnceAtTheLastUse) {
  PictureCache cache;
  const uint32_t id = cache.get(Undecoded(), kImageJpeg, 1, 0, nullptr);
  cache.get(Undecoded(), kImageJpeg, 1, 0, nullptr);
  const uint32_t other = cache.get(Decoded(0x123456), kImageDib, 0, 0, nullptr);
  ASSERT_EQ(g_freed, 1);
  cache.release(id, 1, 1);
  ASSERT_NE(cache.find(id), nullptr);
  EXPECT_EQ(cache.find(id)->m_nUses, 1);
  cache.release(id, 1, 1);
  EXPECT_EQ(cache.find(id), nullptr);
  EXPECT_EQ(g_freed, 2);
  cache.release(id, 1, 1);  // unknown ids do nothing
  EXPECT_EQ(g_freed, 2);
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_NE(cache.find(other), nullptr);
  // Without remove an entry whose uses reach 0 stays.
  cache.release(other, 0, 0);
  ASSERT_NE(cache.find(other), nullptr);
  EXPECT_EQ(cache.find(other)->m_nUses, 0);
  cache.release(other, 0, 0);
  EXPECT_EQ(cache.find(other)->m_nUses, 0);  // never wraps below 0
}

TEST_F(PictureCacheTest, CountsSaturateSoASharedPictureIsNeverFreedInUse) {
  PictureCache cache;
  const uint32_t id = cache.get(Decoded(0x00FF00), kImageDib, 1, 0, nullptr);
  PictureCacheEntry* entry = cache.find(id);
  ASSERT_NE(entry, nullptr);
  for (int i = 0; i < 70000; ++i) cache.addUse(id);
  EXPECT_EQ(entry->m_nUses, 0xFFFF);
  EXPECT_EQ(entry->m_nHolds, 0xFFFF);
  for (int i = 0; i < 70001; ++i) cache.release(id, 1, 1);
  EXPECT_NE(cache.find(id), nullptr);
  EXPECT_EQ(g_freed, 0);
}

}  // namespace
