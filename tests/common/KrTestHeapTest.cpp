#include "common/KrTestHeap.h"

#include <gtest/gtest.h>

#include "common/context/KrContextPointItem.h"
#include "common/context/KrHeap.h"

namespace {

using KrTestHeapTest = KrTestHeap;

// A new context point item holds zero words, no buffer, the origin and flag
// 1; the buffers it is handed are its own: replacing one frees it, handing
// the same one again keeps it, and the item's end frees the last.
TEST_F(KrTestHeapTest, AContextPointItemFreesTheBuffersItOwns) {
  auto* item = new KrContextPointItem();
  EXPECT_EQ(item->word0, 0);
  EXPECT_EQ(item->word1, 0);
  EXPECT_EQ(item->word2, 0);
  EXPECT_EQ(item->buffer, nullptr);
  EXPECT_EQ(item->point.x, 0);
  EXPECT_EQ(item->point.y, 0);
  EXPECT_EQ(item->flags, 1);
  void* first = KrMalloc(40 * 1024);
  ASSERT_NE(first, nullptr);
  item->takeBuffer(first);
  item->takeBuffer(first);
  EXPECT_EQ(item->buffer, first);
  EXPECT_EQ(bytesTaken(), 40u * 1024u + 16u);
  void* second = KrMalloc(48 * 1024);
  ASSERT_NE(second, nullptr);
  item->takeBuffer(second);
  EXPECT_EQ(bytesTaken(), 48u * 1024u + 16u);
  delete item;  // through the virtual destructor
  EXPECT_EQ(bytesTaken(), 0u);
}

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
