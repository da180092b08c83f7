/*
 * Checks a fixed-size queue of command records that lives inside the engine context and is reached
 * through free functions acting on the current context. The fixture installs a context and builds
 * its heap and pools before a test, then undoes this in the opposite direction. Tests build a
 * record as plain bytes and post it, which stores a copy in engine memory, and identify that copy
 * later by its tag. A popped record belongs to the test, which hands it to KrFreeRecord, while a
 * peeked one stays with the queue. Some tests swap in their own clock or allocator and put the
 * default back before the fixture tears down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "common/context/KrHeap.h"
#include "common/context/KrHeap_p.h"
#include "platform/BMemory.h"
#include "platform/BTime.h"

namespace {

// A command record: code, length, then a 32-bit tag at offset 12 that tells
// the copies apart.
std::vector<uint8_t> Record(uint16_t code, uint32_t tag = 0, uint16_t length = 16) {
  // Room for the header even when the length field claims less.
  std::vector<uint8_t> bytes(std::max<uint16_t>(length, 4), 0);
  std::memcpy(&bytes[0], &code, 2);
  std::memcpy(&bytes[2], &length, 2);
  // The tag fills bytes 12 to 15, so a record shorter than 16 bytes has no room for it and the
  // argument is dropped.
  if (length >= 16) std::memcpy(&bytes[12], &tag, 4);
  return bytes;
}

// The result borrows the vector's storage. A temporary, as in AsCommand(Record(1)), lives until
// the end of the full expression, which is long enough for a call that copies the record.
const KrEngineCommand* AsCommand(const std::vector<uint8_t>& bytes) {
  return reinterpret_cast<const KrEngineCommand*>(bytes.data());
}

uint16_t CodeOf(const KrEngineCommand* record) {
  uint16_t code;
  std::memcpy(&code, record, 2);
  return code;
}

// Needs a record of at least 16 bytes, because nothing here checks the length field.
uint32_t TagOf(const KrEngineCommand* record) {
  uint32_t tag;
  std::memcpy(&tag, reinterpret_cast<const uint8_t*>(record) + 12, 4);
  return tag;
}

class KrEventQueueTest : public ::testing::Test {
 protected:
  // The context has to be current first: the heap and pool calls take no argument and leave their
  // result in it, as the check on smallPool shows.
  void SetUp() override {
    KrSetContext(&ctx);
    KrHeapCreate();
    KrCreateSmallPool();
    KrCreateLargePool();
    ASSERT_NE(ctx.m_heapSettings.smallPool, nullptr);
  }
  // The queue is emptied while the pools holding its records still exist, and the context is
  // detached last because the calls before it work on it.
  void TearDown() override {
    KrQueueClear();
    KrFreeSmallPool();
    KrFreeLargePool();
    KrHeapReleaseMainPool();
    KrHeapDestroy();
    BSetClock(nullptr);
    KrSetContext(nullptr);
  }

  // Counts up to the first null slot, testing the bound first so that a full queue is not read
  // past its end. The result is the true number of records only while Compact() holds.
  int Count() {
    int n = 0;
    while (n < kKrQueueSlots && ctx.m_queue[n]) ++n;
    return n;
  }
  // The queue is compact: nothing behind the first null slot.
  bool Compact() {
    for (int i = Count(); i < kKrQueueSlots; ++i) {
      if (ctx.m_queue[i]) return false;
    }
    return true;
  }
  std::vector<uint16_t> Codes() {
    std::vector<uint16_t> codes;
    for (int i = 0; i < Count(); ++i) codes.push_back(CodeOf(ctx.m_queue[i]));
    return codes;
  }
  // A failed assertion leaves only this helper, not the calling test, which goes on with one
  // record fewer and is still reported as failed.
  void Post(uint16_t code, uint32_t tag = 0) {
    ASSERT_EQ(KrQueuePost(AsCommand(Record(code, tag))), 1);
  }

  KrEngineContext ctx;
};

TEST_F(KrEventQueueTest, PostCopiesAndPopTakesTheOldestFirst) {
  std::vector<uint8_t> original = Record(7, 70, 40);
  ASSERT_EQ(KrQueuePost(AsCommand(original)), 1);
  original[12] = 0xFF;  // the queue holds its own copy
  Post(8, 80);
  Post(9, 90);
  EXPECT_EQ(ctx.m_recentAction.nCode, -1);

  KrEngineCommand* first = KrQueuePop();
  ASSERT_NE(first, nullptr);
  // Still 70 although the source's tag byte became 255 after the post.
  EXPECT_EQ(TagOf(first), 70u);
  EXPECT_NE(KrPoolOfAddress(first), nullptr);
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(Compact());
  EXPECT_EQ(TagOf(ctx.m_queue[0]), 80u);
  KrFreeRecord(first);

  for (uint32_t tag : {80u, 90u}) {
    KrEngineCommand* next = KrQueuePop();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(TagOf(next), tag);
    KrFreeRecord(next);
  }
  EXPECT_EQ(KrQueuePop(), nullptr);
  EXPECT_EQ(KrQueuePeekNewest(), nullptr);
}

TEST_F(KrEventQueueTest, PopFromAFullQueueLeavesTheLastSlotNull) {
  for (uint32_t i = 0; i < kKrQueueSlots; ++i) Post(1, i);
  KrEngineCommand* oldest = KrQueuePop();
  EXPECT_EQ(TagOf(oldest), 0u);
  KrFreeRecord(oldest);
  EXPECT_EQ(Count(), 31);
  // The remaining records move down one slot, so tag 31 ends in slot 30. Were slot 31 not nulled,
  // two slots would name the same record.
  EXPECT_EQ(ctx.m_queue[31], nullptr);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(TagOf(ctx.m_queue[i]), static_cast<uint32_t>(i + 1));
}

TEST_F(KrEventQueueTest, PostIntoAnEmptyQueueClearsStaleSlots) {
  // Left behind without being owned by the queue any more.
  ctx.m_queue[5] = reinterpret_cast<KrEngineCommand*>(0x10);
  // These addresses are invented and must not be dereferenced or freed. With slot 0 null the queue
  // counts as empty, so the post has to drop them, or later records would run into them.
  ctx.m_queue[31] = reinterpret_cast<KrEngineCommand*>(0x20);
  Post(3, 30);
  EXPECT_EQ(Count(), 1);
  EXPECT_TRUE(Compact());
  EXPECT_EQ(TagOf(ctx.m_queue[0]), 30u);
}

TEST_F(KrEventQueueTest, PeekNewestLeavesTheRecordQueued) {
  // One record, one free slot left, and a full queue with no null slot to mark the end. For 32
  // records the newest tag is 131.
  for (int count : {1, 31, 32}) {
    SCOPED_TRACE(count);
    KrQueueClear();
    for (int i = 0; i < count; ++i) Post(2, 100 + i);
    KrEngineCommand* newest = KrQueuePeekNewest();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(TagOf(newest), static_cast<uint32_t>(100 + count - 1));
    EXPECT_EQ(Count(), count);
  }
}

TEST_F(KrEventQueueTest, RemoveTypeKeepsTheOldestOfItsCode) {
  constexpr uint16_t T = 23, A = 5;
  struct Case {
    std::vector<uint16_t> queued;
    int removed;
    std::vector<uint16_t> left;
  };
  // The result is a flag, not a count: {T, A, T, T} loses two records and still answers 1. A lone
  // T stays and gives 0.
  const Case cases[] = {
      {{T, A, T, T}, 1, {T, A}},
      {{T, T, A, T, A}, 1, {T, A, A}},
      {{A, T, A}, 0, {A, T, A}},
      {{A, A}, 0, {A, A}},
      {{}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.queued));
    KrQueueClear();
    for (uint16_t code : c.queued) Post(code);
    EXPECT_EQ(KrQueueHasType(T), std::count(c.queued.begin(), c.queued.end(), T) > 0 ? 1 : 0);
    EXPECT_EQ(KrQueueRemoveType(T), c.removed);
    EXPECT_EQ(Codes(), c.left);
    EXPECT_TRUE(Compact());
  }
}

TEST_F(KrEventQueueTest, ClearFreesEveryRecordAndFreeRecordsClearsTheCount) {
  for (int i = 0; i < 5; ++i) Post(4);
  KrQueueClear();
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(Compact());

  KrEngineCommand* slots[kKrQueueSlots] = {};
  slots[0] = KrQueueCopyRecord(AsCommand(Record(4)));
  slots[1] = KrQueueCopyRecord(AsCommand(Record(4)));
  int32_t count = 2;
  // Works on a caller's array as well as its count, and resets both.
  KrFreeRecords(slots, &count);
  EXPECT_EQ(slots[0], nullptr);
  EXPECT_EQ(slots[1], nullptr);
  EXPECT_EQ(count, 0);
}

// Counts what the platform allocator gives back.
int g_nReleased = 0;
void CountingRelease(void* block) {
  ++g_nReleased;
  std::free(block);
}

TEST_F(KrEventQueueTest, FreeRecordFreesTheBuffersItsCodeOwns) {
  const BAllocator counting = {std::malloc, CountingRelease, std::realloc};
  BSetAllocator(&counting);
  struct Case {
    uint16_t code;
    uint16_t length;
    std::vector<size_t> owned;  // offsets of owned buffers
  };
  // Code 17 has the same length as the print job but owns nothing, so the code decides what is
  // freed. The expected releases are 2, 1 and 0; the record's own block adds none.
  const Case cases[] = {
      {kKrPrintJobCode, 1092, {kKrPrintJobTitleOffset, kKrPrintJobTextOffset}},
      {kKrFileListJobCode, 1052, {kKrFileListPathsOffset}},
      {17, 1092, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<uint8_t> bytes = Record(c.code, 0, c.length);
    // Buffers of 10,240 bytes and more come straight from the platform.
    for (size_t offset : c.owned) {
      void* buffer = KrMalloc(20000);
      ASSERT_NE(buffer, nullptr);
      std::memcpy(&bytes[offset], &buffer, sizeof buffer);
    }
    // The copy carries the same buffer pointers as the bytes it came from, so freeing the copy is
    // what releases the buffers. The vector must not free them too.
    KrEngineCommand* copy = KrQueueCopyRecord(AsCommand(bytes));
    ASSERT_NE(copy, nullptr);
    g_nReleased = 0;
    KrFreeRecord(copy);
    EXPECT_EQ(g_nReleased, static_cast<int>(c.owned.size()));
  }
  // The allocator goes back before TearDown, since the pools were set up before the swap and the
  // counting table is a local.
  BSetAllocator(nullptr);
}

TEST_F(KrEventQueueTest, ARecordTooShortForItsOwnedBufferFreesNoneOfIt) {
  // A code-16 record that ends before its buffer fields: nothing beyond it is read.
  KrEngineCommand* copy = KrQueueCopyRecord(AsCommand(Record(kKrPrintJobCode, 0, 16)));
  ASSERT_NE(copy, nullptr);
  KrFreeRecord(copy);
  // A length that cannot hold the record's own header is refused.
  EXPECT_EQ(KrQueueCopyRecord(AsCommand(Record(1, 0, 2))), nullptr);
  EXPECT_EQ(KrQueuePost(AsCommand(Record(1, 0, 2))), 0);
}

TEST_F(KrEventQueueTest, AFullFixedPoolMakesThePostFail) {
  // Takes 256-byte blocks until none is left, so a 1100-byte record cannot fit. The same post
  // succeeds once they are returned, which shows that its length was not the reason.
  std::vector<void*> hogs;
  while (void* block = KrPoolAlloc(256)) hogs.push_back(block);
  EXPECT_EQ(KrQueuePost(AsCommand(Record(6, 0, 1100))), 0);
  EXPECT_EQ(Count(), 0);
  for (void* block : hogs) KrPoolFree(block);
  EXPECT_EQ(KrQueuePost(AsCommand(Record(6, 0, 1100))), 1);
}

uint32_t g_nTick = 0;
uint32_t g_nTickStep = 0;
int g_nTickCalls = 0;
// Advances before answering, so with a step of 100000 the first look gives 100000 and the second
// 200000.
uint32_t InjectedTick() {
  ++g_nTickCalls;
  g_nTick += g_nTickStep;
  return g_nTick;
}

TEST_F(KrEventQueueTest, AFullQueueWithNothingRunningFailsAfterABoundedWait) {
  for (uint32_t i = 0; i < kKrQueueSlots; ++i) Post(1, i);
  const uint32_t poolFree = ctx.m_heapSettings.smallPool->totalFree;
  // A clock that moves 100 ms a look, and one that never moves: the wait
  // ends either way.
  for (uint32_t step : {100000u, 0u}) {
    SCOPED_TRACE(step);
    g_nTick = 0;
    g_nTickStep = step;
    g_nTickCalls = 0;
    const BClock clock = {InjectedTick, nullptr};
    BSetClock(&clock);
    EXPECT_EQ(KrQueuePost(AsCommand(Record(2, 99))), 0);
    // More than one look shows that the post waited before giving up. With step 0 no time ever
    // passes, so something other than elapsed time has to end the wait.
    EXPECT_GT(g_nTickCalls, 1);
    BSetClock(nullptr);
    EXPECT_EQ(Count(), kKrQueueSlots);
    EXPECT_EQ(TagOf(ctx.m_queue[31]), 31u);
    EXPECT_EQ(ctx.m_heapSettings.smallPool->totalFree, poolFree);  // the copy went back
  }
  KrFreeRecord(KrQueuePop());
  Post(2, 99);
  EXPECT_EQ(TagOf(ctx.m_queue[31]), 99u);
}

TEST_F(KrEventQueueTest, RecentActionStampIsSetAndClearedByAPost) {
  KrSetRecentAction(12);
  ASSERT_NE(KrGetRecentAction(), nullptr);
  EXPECT_EQ(KrGetRecentAction()->nCode, 12);
  Post(1);
  EXPECT_EQ(KrGetRecentAction()->nCode, -1);
  EXPECT_EQ(KrGetRecentAction()->nTick, 0u);
}

// Uses no fixture, so there is neither a context nor a heap. The final KrQueueClear has no result
// to check and only has to return.
TEST(KrEventQueueNoContextTest, EveryOperationAnswersNothing) {
  KrSetContext(nullptr);
  std::vector<uint8_t> record = Record(1);
  EXPECT_EQ(KrQueuePost(AsCommand(record)), 0);
  EXPECT_EQ(KrQueuePop(), nullptr);
  EXPECT_EQ(KrQueuePeekNewest(), nullptr);
  EXPECT_EQ(KrQueueHasType(1), 0);
  EXPECT_EQ(KrQueueRemoveType(1), 0);
  EXPECT_EQ(KrGetRecentAction(), nullptr);
  KrQueueClear();
}

}  // namespace
