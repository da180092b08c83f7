#include "common/KrTestHeap.h"

#include <gtest/gtest.h>

#include "common/context/KrHeap.h"

namespace {

using KrTestHeapTest = KrTestHeap;

// A large block first sets the main pool up (its first arena) and is then
// taken apart from it; freeing the block leaves the arena empty but counted.
TEST_F(KrTestHeapTest, LargeFirstAllocationLeavesNothingTakenOnceFreed) {
  void* p = KrMalloc(40 * 1024);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(bytesTaken(), 40u * 1024u + 16u);
  KrFree(p);
  EXPECT_GT(heap()->inUse, 0u);  // the pool's first arena stays
  EXPECT_EQ(bytesTaken(), 0u);
  void* q = KrAuxMalloc(20 * 1024);
  ASSERT_NE(q, nullptr);
  KrAuxFree(q);
  EXPECT_EQ(bytesTaken(), 0u);
}

// The check still sees a block left in an arena and a large block left.
TEST_F(KrTestHeapTest, BlocksStillTakenAreCounted) {
  void* big = KrMalloc(40 * 1024);
  void* small = KrMalloc(24);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  KrFree(big);
  EXPECT_EQ(bytesTaken(), heap()->inUse);  // the arena holding `small` counts whole
  void* aux = KrAuxMalloc(24);
  ASSERT_NE(aux, nullptr);
  KrFree(small);
  EXPECT_EQ(bytesTaken(), heap()->inUse);
  KrAuxFree(aux);
  EXPECT_EQ(bytesTaken(), 0u);
}

}  // namespace
