// The process-wide font-data cache: shared program bytes, bounded idle
// blocks, safe use from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "common/KrTestHeap.h"
#include "pdf/base/PdfMem.h"
#include "pdf/font/PdfFontDataCache.h"
#include "pdf/font/PdfFontProgram.h"

namespace {

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> ReadAll(const char* path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

PdfFontProgram* FromDocumentBlock(const std::vector<uint8_t>& bytes) {
  auto* copy = static_cast<uint8_t*>(PdfMem::alloc(int64_t(bytes.size())));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, bytes.data(), bytes.size());
  return PdfFontProgram::fromMemory(copy, int32_t(bytes.size()));
}

class PdfFontDataCacheTest : public KrTestHeap {};

TEST_F(PdfFontDataCacheTest, ProgramsOfTheSameBytesShareOneBlock) {
  std::vector<uint8_t> bytes = ReadAll(kSans);
  if (bytes.empty()) GTEST_SKIP() << "fonts-dejavu-core not installed";
  PdfFontDataCache& cache = PdfFontDataCache::instance();
  cache.purgeIdle();
  PdfFontDataCacheStats before = cache.stats();
  PdfFontProgram* a = FromDocumentBlock(bytes);
  PdfFontProgram* b = FromDocumentBlock(bytes);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  PdfFontDataCacheStats both = cache.stats();
  EXPECT_EQ(both.entries, before.entries + 1);
  EXPECT_EQ(both.bytes, before.bytes + int64_t(bytes.size()));
  EXPECT_EQ(both.hits, before.hits + 1);
  EXPECT_EQ(a->identity(), b->identity());
  // The first program going leaves the second one's bytes whole.
  uint32_t g = b->glyphOfUnicode('A');
  delete a;
  ASSERT_NE(g, 0u);
  const PdfGlyphOutline* o = b->outline(g);
  ASSERT_NE(o, nullptr);
  EXPECT_GT(o->pointCount, 3);
  delete b;
  // Idle, the block stays for the next document (its bytes off every
  // document heap: the fixture's heap check passes).
  EXPECT_EQ(cache.stats().idle, before.idle + 1);
  PdfFontProgram* c = FromDocumentBlock(bytes);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(cache.stats().hits, before.hits + 2);
  EXPECT_EQ(cache.stats().entries, before.entries + 1);
  delete c;
  // Bytes FreeType refuses make no program; the cache keeps no user.
  std::vector<uint8_t> junk(100, 0x5A);
  EXPECT_EQ(PdfFontProgram::fromBytes(junk.data(), int32_t(junk.size())), nullptr);
  EXPECT_EQ(PdfFontProgram::fromBytes(nullptr, 10), nullptr);
  cache.purgeIdle();
  EXPECT_EQ(cache.stats().entries, before.entries - before.idle);
}

TEST(PdfFontDataCacheBounds, IdleBlocksAreBoundedAndBlocksInUseStay) {
  PdfFontDataCache cache;
  std::vector<uint8_t> kept(1000, 7);
  PdfSharedFontData* held = cache.acquire(kept.data(), int32_t(kept.size()));
  ASSERT_NE(held, nullptr);
  for (int32_t i = 0; i < 3 * PdfFontDataCache::kMaxIdleEntries; ++i) {
    std::vector<uint8_t> v(64, uint8_t(i));
    v[0] = uint8_t(i >> 8);
    v[1] = 0xEE;
    PdfSharedFontData* b = cache.acquire(v.data(), int32_t(v.size()));
    ASSERT_NE(b, nullptr);
    cache.release(b);
    EXPECT_LE(cache.stats().idle, PdfFontDataCache::kMaxIdleEntries);
  }
  PdfFontDataCacheStats s = cache.stats();
  EXPECT_EQ(s.entries, s.idle + 1);
  // The block in use was never dropped and still holds its bytes.
  EXPECT_EQ(std::memcmp(held->bytes, kept.data(), kept.size()), 0);
  // Equal CRC is not enough: equal bytes are needed (same length, other
  // content makes a second block).
  std::vector<uint8_t> other(1000, 8);
  PdfSharedFontData* b2 = cache.acquire(other.data(), int32_t(other.size()));
  ASSERT_NE(b2, nullptr);
  EXPECT_NE(b2, held);
  EXPECT_EQ(cache.acquire(kept.data(), int32_t(kept.size())), held);
  cache.release(held);
  cache.release(held);
  cache.release(held);  // one release too many: ignored
  cache.release(b2);
  cache.release(nullptr);
  cache.purgeIdle();
  EXPECT_EQ(cache.stats().entries, 0);
  EXPECT_EQ(cache.stats().bytes, 0);
  EXPECT_EQ(cache.acquire(kept.data(), 0), nullptr);
}

TEST(PdfFontDataCacheBounds, ThreadsShareBlocksSafely) {
  PdfFontDataCache cache;
  std::atomic<int32_t> wrong{0};
  // Fifty patterns go round more often than the idle blocks can hold them,
  // so idle blocks are dropped while other threads use theirs; every tenth
  // round comes back to one pattern, which an idle block still holds.
  auto work = [&](int32_t seed) {
    for (int32_t i = 0; i < 400; ++i) {
      const int32_t pattern = i % 10 == 9 ? 0 : (seed * 7 + i) % 50;
      std::vector<uint8_t> v(256, uint8_t(pattern));
      PdfSharedFontData* b = cache.acquire(v.data(), int32_t(v.size()));
      if (b == nullptr || b->length != 256 || std::memcmp(b->bytes, v.data(), v.size()) != 0)
        ++wrong;
      cache.release(b);
    }
  };
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < 4; ++t) threads.emplace_back(work, t);
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  PdfFontDataCacheStats s = cache.stats();
  EXPECT_EQ(s.entries, s.idle);
  EXPECT_LE(s.idle, PdfFontDataCache::kMaxIdleEntries);
  EXPECT_GT(s.hits, 0);
}

}  // namespace
