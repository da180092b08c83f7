/*
 * Puts a counting allocator with a fixed budget behind the memory calls and checks that blocks
 * pass through it and that refusal comes back as null. Its counters are static, so the fixture
 * resets them before each test and uninstalls the allocator afterwards. The last test runs on the
 * C library's functions instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/BMemory.h"

namespace {

// A platform that refuses once its budget is spent, and counts what it gives.
struct CountingPlatform {
  // Releasing a block gives nothing back to the budget: three blocks of 300 leave 100 of the 1000,
  // although each was freed.
  static size_t budget;
  static int live;
  static void* allocate(size_t size) {
    if (size > budget) return nullptr;
    budget -= size;
    ++live;
    return std::malloc(size);
  }
  static void release(void* block) {
    --live;
    std::free(block);
  }
  // Tests the size against the budget without charging it, and leaves live alone because the
  // number of blocks stays the same.
  static void* reallocate(void* block, size_t size) {
    if (size > budget) return nullptr;
    return std::realloc(block, size);
  }
};
size_t CountingPlatform::budget = 0;
int CountingPlatform::live = 0;

class BMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CountingPlatform::budget = 1000;
    CountingPlatform::live = 0;
    BAllocator platform{CountingPlatform::allocate, CountingPlatform::release,
                        CountingPlatform::reallocate};
    BSetAllocator(&platform);
  }
  void TearDown() override { BSetAllocator(nullptr); }
};

TEST_F(BMemoryTest, EveryPairGoesThroughTheInstalledAllocatorUntilItRefuses) {
  void* (*const allocs[])(size_t) = {BMalloc, BMallocEx, BFileMapMalloc};
  void (*const frees[])(void*) = {BFree, BFreeEx, BFileMapFree};
  for (int i = 0; i < 3; ++i) {
    void* block = allocs[i](300);
    ASSERT_NE(block, nullptr) << i;
    EXPECT_EQ(CountingPlatform::live, 1);
    frees[i](block);
    EXPECT_EQ(CountingPlatform::live, 0);
  }
  // 100 bytes of the budget are left: refusal is a plain null.
  EXPECT_EQ(BMalloc(101), nullptr);
  EXPECT_EQ(BMallocEx(101), nullptr);
  EXPECT_EQ(BFileMapMalloc(101), nullptr);
  EXPECT_EQ(CountingPlatform::live, 0);
}

TEST_F(BMemoryTest, NullBlocksAreIgnoredAndReallocKeepsContents) {
  BFree(nullptr);
  BFreeEx(nullptr);
  BFileMapFree(nullptr);
  EXPECT_EQ(CountingPlatform::live, 0);

  char* block = static_cast<char*>(BMalloc(8));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abcdefg", 8);
  char* grown = static_cast<char*>(BRealloc(block, 64));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "abcdefg");
  EXPECT_EQ(BRealloc(grown, 100000), nullptr);  // refused; the old block stays ours
  BFree(grown);
}

TEST(BMemoryDefaultTest, CLibraryIsRestoredAndMemmoveHandlesOverlap) {
  BSetAllocator(nullptr);
  char* block = static_cast<char*>(BMalloc(16));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "0123456789", 11);
  // Source and target share six bytes, which a plain forward copy would overwrite before reading.
  // "01234567" lands at offset 2, and the terminator at index 10 is not touched.
  EXPECT_EQ(BMmemmove(block + 2, block, 8), block + 2);
  EXPECT_STREQ(block, "0101234567");
  EXPECT_EQ(BMmemmove(nullptr, nullptr, 0), nullptr);
  BFree(block);
}

}  // namespace
