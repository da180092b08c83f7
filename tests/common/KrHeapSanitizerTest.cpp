// The engine heap under AddressSanitizer: every access outside a live
// block's requested bytes is reported (past the end, before the start, a
// freed block, a second free), and with the guards on the heap still does
// what it did: data survives resizes, a full quarantine or a tight budget
// never makes a request fail that would have succeeded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/context/KrHeap_p.h"
#include "tests/common/KrTestHeap.h"

namespace {

class HeapSanitizerTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    if (!KrHeapIsPoisoned()) GTEST_SKIP() << "not an AddressSanitizer build";
  }
};

// Accesses the sanitizer must catch, each in a child process.
void WritePastTheEnd(int32_t size) {
  auto* p = static_cast<volatile uint8_t*>(KrMalloc(size));
  p[size] = 1;
}

TEST_F(HeapSanitizerTest, AccessesOutsideLiveBlocksAreReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    void (*access)();
  } cases[] = {
      {"one byte past a block", [] { WritePastTheEnd(24); }},
      {"one byte past an odd-sized block", [] { WritePastTheEnd(13); }},
      {"the red zone's last byte", [] {
         auto* p = static_cast<volatile uint8_t*>(KrMalloc(32));
         p[32 + 15] = 1;
       }},
      {"a read of a freed block", [] {
         auto* p = static_cast<volatile uint8_t*>(KrMalloc(40));
         p[0] = 7;
         KrFree(const_cast<uint8_t*>(p));
         volatile uint8_t v = p[0];
         (void)v;
       }},
      {"a block's header", [] {
         auto* p = static_cast<volatile uint8_t*>(KrMalloc(16));
         volatile uint8_t v = p[-1];
         (void)v;
       }},
      {"a second free", [] {
         void* p = KrMalloc(64);
         KrFree(p);
         KrFree(p);
       }},
      {"the tail a shrinking resize gave up", [] {
         auto* p = static_cast<uint8_t*>(KrMalloc(200));
         p = static_cast<uint8_t*>(KrRealloc(p, 10));
         static_cast<volatile uint8_t*>(p)[10] = 1;
       }},
      {"past a large block's request", [] { WritePastTheEnd(10241); }},
      {"past an auxiliary block", [] {
         auto* p = static_cast<volatile uint8_t*>(KrAuxMalloc(48));
         p[48] = 1;
       }},
      {"past a fixed-pool block", [] {
         auto* p = static_cast<volatile uint8_t*>(KrPoolAlloc(100));
         p[100] = 1;
       }},
      {"a block after the main pool's release", [] {
         auto* p = static_cast<volatile uint8_t*>(KrMalloc(24));
         KrHeapReleaseMainPool();
         volatile uint8_t v = p[0];
         (void)v;
       }},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(c.access(), "AddressSanitizer") << c.what;
  }
}

TEST_F(HeapSanitizerTest, RequestedBytesStayUsableThroughResizes) {
  // Sizes across the arena, the large-block threshold and back.
  const int32_t sizes[] = {1, 13, 64, 200, 10239, 10240, 30000, 500, 7, 12000, 10232, 3};
  auto* p = static_cast<uint8_t*>(KrMalloc(sizes[0]));
  ASSERT_NE(p, nullptr);
  p[0] = 1;
  int32_t size = sizes[0];
  for (int32_t next : sizes) {
    p = static_cast<uint8_t*>(KrRealloc(p, next));
    ASSERT_NE(p, nullptr) << next;
    for (int32_t i = 0; i < std::min(size, next); ++i) {
      ASSERT_EQ(p[i], static_cast<uint8_t>(i * 7 + 1)) << size << " -> " << next << " at " << i;
    }
    for (int32_t i = 0; i < next; ++i) p[i] = static_cast<uint8_t>(i * 7 + 1);
    size = next;
  }
  KrFree(p);
}

TEST_F(HeapSanitizerTest, FreedBlocksAreHeldBackUntilTheQuarantineIsFlushed) {
  void* first = KrMalloc(56);
  KrFree(first);
  std::vector<void*> later;
  for (int i = 0; i < 8; ++i) later.push_back(KrMalloc(56));
  for (void* p : later) EXPECT_NE(p, first);
  for (void* p : later) KrFree(p);
  // A new block is filled as the sanitizer's malloc fills one.
  auto* filled = static_cast<uint8_t*>(KrMalloc(24));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(filled[i], 0xBE) << i;
  KrFree(filled);
  KrHeapFlushQuarantine();
  EXPECT_EQ(bytesTaken(), 0u);
}

TEST_F(HeapSanitizerTest, ATightBudgetEmptiesTheQuarantineInsteadOfFailing) {
  // The budget holds one arena; the quarantine ends up holding most of it.
  heap()->limit = static_cast<int32_t>(heap()->inUse) + kKrArenaSize + 4096;
  for (int round = 0; round < 200; ++round) {
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) {
      void* p = KrMalloc(1000);
      ASSERT_NE(p, nullptr) << round << "/" << i;
      std::memset(p, i, 1000);
      blocks.push_back(p);
    }
    for (void* p : blocks) KrFree(p);
  }
}

}  // namespace
