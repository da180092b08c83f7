#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "common/arrays/KrArray.h"
#include "common/context/KrCollection.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "common/arrays/KrTypedArray.h"
#include "common/arrays/KrVector.h"

namespace {

using ArrayTest = KrTestHeap;

std::vector<uint8_t> Bytes(const KrArray& a) {
  return a.size() ? std::vector<uint8_t>(a.data(), a.data() + a.size()) : std::vector<uint8_t>();
}

void Put(KrArray& a, const std::string& s) {
  ASSERT_TRUE(a.resize(static_cast<uint32_t>(s.size())));
  std::memcpy(a.at(0), s.data(), s.size());
}

std::string Str(const KrArray& a) {
  return a.size() ? std::string(reinterpret_cast<const char*>(a.data()), a.size()) : std::string();
}

// ---- explicit sharing ---------------------------------------------------------------------

TEST_F(ArrayTest, CopiesShareOneBlockAndSeeEveryWrite) {
  KrArray a;
  Put(a, "abcdef");
  KrArray b(a);
  KrArray c;
  c = b;
  EXPECT_EQ(a.refCount(), 3u);
  EXPECT_TRUE(a.sharesWith(c));

  // Each kind of write made through one holder is seen by all of them.
  *c.at(0) = 'X';
  EXPECT_EQ(Str(a), "Xbcdef");
  ASSERT_TRUE(b.resize(3));
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(Str(c), "Xbc");
  const uint8_t z = 'z';
  ASSERT_TRUE(a.fill(&z, 2, 1));
  EXPECT_EQ(Str(b), "zz");
  ASSERT_TRUE(c.insertGap(4, 1, 2));
  EXPECT_EQ(b.size(), 4u);
}

TEST_F(ArrayTest, DetachGivesAPrivateCopy) {
  KrArray a;
  Put(a, "shared");
  KrArray b(a);
  b.detach();
  EXPECT_FALSE(b.sharesWith(a));
  EXPECT_EQ(a.refCount(), 1u);
  EXPECT_EQ(b.refCount(), 1u);
  EXPECT_EQ(Str(b), "shared");
  EXPECT_EQ(b.capacity(), 6u);  // the private copy is exactly the size
  *b.at(0) = 'S';
  ASSERT_TRUE(b.resize(2));
  EXPECT_EQ(Str(a), "shared");
  EXPECT_EQ(Str(b), "Sh");
}

TEST_F(ArrayTest, DetachOfTheOnlyHolderAllocatesNothing) {
  KrArray a;
  Put(a, "alone");
  const uint8_t* before = a.data();
  uint32_t capacity = a.capacity();
  uint32_t inUse = heap()->inUse;
  a.detach();
  EXPECT_EQ(a.data(), before);
  EXPECT_EQ(a.capacity(), capacity);
  EXPECT_EQ(heap()->inUse, inUse);
}

TEST_F(ArrayTest, ResizeToZeroOnASharedArrayLeavesTheSharersAlone) {
  KrArray a;
  Put(a, "keep");
  KrArray b(a);
  ASSERT_TRUE(b.resize(0));
  EXPECT_EQ(Str(a), "keep");
  EXPECT_EQ(a.refCount(), 1u);
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.refCount(), 1u);
}

TEST_F(ArrayTest, AssignReleasesTheOldBlockAndSelfAssignChangesNothing) {
  KrArray a;
  Put(a, "one");
  KrArray b;
  Put(b, "two");
  KrArray keepB(b);
  b = a;
  EXPECT_TRUE(b.sharesWith(a));
  EXPECT_EQ(keepB.refCount(), 1u);
  EXPECT_EQ(Str(keepB), "two");
  KrArray& alias = a;
  a = alias;
  EXPECT_EQ(a.refCount(), 2u);
  EXPECT_EQ(Str(a), "one");
}

// ---- growth ---------------------------------------------------------------------------------

TEST_F(ArrayTest, GrowthLeavesExactlyOneHundredBytesOfHeadroom) {
  struct Case {
    uint32_t first, then;
    uint32_t capacity;  // after both resizes
  } cases[] = {
      {1, 1, 101},      // a new array of one byte takes 101
      {500, 500, 600},  // no doubling
      {10, 110, 110},   // within the capacity: no reallocation
      {10, 111, 211},   // one beyond: the request plus 100
      {300, 20, 400},   // shrinking keeps the buffer
  };
  for (const Case& c : cases) {
    KrArray a;
    ASSERT_TRUE(a.resize(c.first));
    ASSERT_TRUE(a.resize(c.then));
    EXPECT_EQ(a.size(), c.then) << c.first << " -> " << c.then;
    EXPECT_EQ(a.capacity(), c.capacity) << c.first << " -> " << c.then;
  }
}

// The exact form grows to the size asked and no further, keeps the bytes
// and the sharing of resize, and leaves later growth its headroom.
TEST_F(ArrayTest, ExactResizeGrowsToTheSizeAskedOnly) {
  KrArray a;
  Put(a, "0123456789");
  KrArray shared(a);
  ASSERT_TRUE(a.resizeExact(a.capacity() + 7));
  EXPECT_EQ(a.capacity(), a.size());
  EXPECT_EQ(Str(a).substr(0, 10), "0123456789");
  for (uint32_t i = 10; i < a.size(); ++i) ASSERT_EQ(*a.at(i), 0) << i;
  EXPECT_EQ(shared.size(), a.size());  // explicitly shared, as resize is
  const uint32_t exact = a.size();
  ASSERT_TRUE(a.resizeExact(4));  // shrinking keeps the buffer
  EXPECT_EQ(a.capacity(), exact);
  ASSERT_TRUE(a.resize(exact + 1));
  EXPECT_EQ(a.capacity(), exact + 1 + KrArray::kHeadroom);
  KrTypedArray<int32_t> cells;
  ASSERT_TRUE(cells.resizeExact(12 * sizeof(int32_t)));
  EXPECT_EQ(cells.count(), 12u);
  EXPECT_EQ(cells.capacity(), 48u);
}

TEST_F(ArrayTest, SizedConstructor) {
  struct Case {
    int32_t n;
    uint32_t size, capacity;
  } cases[] = {{-5, 0, 0}, {0, 0, 0}, {10, 10, 110}};
  for (const Case& c : cases) {
    KrArray a(c.n);
    EXPECT_EQ(a.size(), c.size) << c.n;
    EXPECT_EQ(a.capacity(), c.capacity) << c.n;
    for (uint32_t i = 0; i < a.capacity(); ++i) ASSERT_EQ(*a.at(i), 0) << c.n << " byte " << i;
  }
}

TEST_F(ArrayTest, ShrinkAndRegrowShowsTheOldBytesGrowingPastCapacityShowsZeros) {
  KrArray a;
  Put(a, "0123456789");
  ASSERT_TRUE(a.resize(5));
  ASSERT_TRUE(a.resize(10));
  EXPECT_EQ(Str(a), "0123456789");  // bytes 5 to 9 were never cleared

  ASSERT_TRUE(a.resize(a.capacity() + 1));
  EXPECT_EQ(Str(a).substr(0, 10), "0123456789");
  for (uint32_t i = 10; i < a.size(); ++i) ASSERT_EQ(*a.at(i), 0) << i;
}

TEST_F(ArrayTest, SizesBeyondTheHeapRangeFailWithoutTerminating) {
  KrArray a;
  Put(a, "intact");
  bool results[4] = {true, true, true, true};
  EXPECT_EQ(KrWithRecoveryPoint([&] {
              results[0] = a.resize(0xFFFFFFFFu);
              results[1] = a.resize(0x7FFFFFFFu - 99);  // the headroom would pass 2^31
              results[2] = a.insertGap(0xFFFFFFF0u, 0, 0xFFFFFFF0u - 6);
              results[3] = a.fill("x", 0x40000000, 4);  // count x size wraps 32 bits
            }),
            0);
  for (bool r : results) EXPECT_FALSE(r);
  EXPECT_EQ(Str(a), "intact");
  EXPECT_EQ(a.capacity(), 106u);
}

TEST_F(ArrayTest, ExhaustedHeapTerminatesAndLeavesTheArrayAsItWas) {
  KrArray a;
  Put(a, "before");
  KrArray b(a);
  heap()->limit = static_cast<int32_t>(heap()->inUse) + 4096;  // no room for a large block
  EXPECT_EQ(KrWithRecoveryPoint([&] { a.resize(1 << 20); }), -1);
  EXPECT_EQ(KrWithRecoveryPoint([&] { b.insertGap(1 << 20, 2, (1 << 20) - 6); }), -1);
  heap()->limit = 64 << 20;
  EXPECT_EQ(Str(a), "before");
  EXPECT_EQ(a.capacity(), 106u);
  EXPECT_TRUE(a.sharesWith(b));
  EXPECT_EQ(context()->m_status.nStatus, -1);
}

// ---- insertGap ------------------------------------------------------------------------------

TEST_F(ArrayTest, InsertGapInsideTheCapacityMovesTheTailAndKeepsOldGapBytes) {
  KrArray a;
  Put(a, "ABCDEFGH");
  ASSERT_TRUE(a.resize(5));  // "ABCDE", the buffer still holds FGH
  const uint8_t* before = a.data();
  ASSERT_TRUE(a.insertGap(7, 2, 2));
  EXPECT_EQ(a.data(), before);
  // The tail CDE moved up by two; the gap shows what lay there before (CD).
  EXPECT_EQ(Str(a), "ABCDCDE");
}

TEST_F(ArrayTest, InsertGapBeyondTheCapacityZeroesTheGap) {
  KrArray a;
  Put(a, "ABCD");
  uint32_t grown = a.capacity() + 4;
  ASSERT_TRUE(a.insertGap(grown, 1, grown - 4));
  EXPECT_EQ(a.capacity(), grown + 100);
  EXPECT_EQ(*a.at(0), 'A');
  for (uint32_t i = 1; i < grown - 3; ++i) ASSERT_EQ(*a.at(i), 0) << i;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(a.at(grown - 3)), 3), "BCD");
}

TEST_F(ArrayTest, InsertWordAtMovesTheLaterWordsUpAndIgnoresIndexesBeyondTheCount) {
  KrArray a;
  auto words = [&a]() {
    std::vector<int32_t> out(a.size() / 4);
    if (!out.empty()) std::memcpy(out.data(), a.data(), a.size());
    return out;
  };
  EXPECT_TRUE(a.insertWordAt(0, 7));    // empty: the count is 0
  EXPECT_TRUE(a.insertWordAt(1, 9));    // at the count: appended
  EXPECT_TRUE(a.insertWordAt(1, -3));   // inside: 9 moves up
  EXPECT_TRUE(a.insertWordAt(0, 1));
  EXPECT_EQ(words(), (std::vector<int32_t>{1, 7, -3, 9}));
  EXPECT_FALSE(a.insertWordAt(5, 4));   // beyond the count: nothing changes
  EXPECT_EQ(words(), (std::vector<int32_t>{1, 7, -3, 9}));
}

TEST_F(ArrayTest, InsertGapRejectsAMoveOutsideTheNewSize) {
  struct Case {
    uint32_t newSize, position, gap;
    bool ok;
  } cases[] = {
      {6, 4, 2, true},   // append at the end
      {6, 0, 2, true},   // insert at the start
      {6, 5, 1, false},  // position beyond the old size
      {6, 1, 3, false},  // the tail would run past the new size
      {3, 1, 1, false},  // smaller than the old size
      {4, 2, 7, true},   // new size equal to the old: nothing moves
      {0, 9, 9, true},   // new size 0: emptied
  };
  for (const Case& c : cases) {
    KrArray a;
    Put(a, "wxyz");
    EXPECT_EQ(a.insertGap(c.newSize, c.position, c.gap), c.ok)
        << c.newSize << "," << c.position << "," << c.gap;
    if (c.ok) {
      EXPECT_EQ(a.size(), c.newSize);
    } else {
      EXPECT_EQ(Str(a), "wxyz");
    }
  }
}

// ---- fill, find, equality -------------------------------------------------------------------

TEST_F(ArrayTest, FillWithNegativeCountSetsWholeElementsWithoutResizing) {
  KrArray a(14);  // three 32-bit elements and two spare bytes
  const uint32_t v = 0xA1B2C3D4u;
  ASSERT_TRUE(a.fill(&v, -1, 4));
  EXPECT_EQ(a.size(), 14u);
  for (int i = 0; i < 3; ++i) {
    uint32_t got;
    std::memcpy(&got, a.at(4 * i), 4);
    EXPECT_EQ(got, v);
  }
  EXPECT_EQ(*a.at(12), 0);
}

TEST_F(ArrayTest, FillResizesToCountTimesElementSize) {
  struct Case {
    const char* value;
    uint32_t elementSize;
    int32_t count;
    const char* expected;
  } cases[] = {
      {"q", 1, 4, "qqqq"},        {"ab", 2, 3, "ababab"}, {"xyz", 3, 2, "xyzxyz"},
      {"abcd", 4, 2, "abcdabcd"}, {"a", 1, 0, ""},
  };
  for (const Case& c : cases) {
    KrArray a;
    Put(a, "old content");
    ASSERT_TRUE(a.fill(c.value, c.count, c.elementSize)) << c.expected;
    EXPECT_EQ(Str(a), c.expected);
  }
  KrArray a;
  EXPECT_FALSE(a.fill("x", 3, 0));  // no element size
  EXPECT_FALSE(a.fill(nullptr, 3, 1));
}

TEST_F(ArrayTest, FindComparesWholeElementsFromTheStart) {
  KrTypedArray<int32_t> a;
  for (int32_t v : {5, 7, 5, 9}) ASSERT_TRUE(a.append(v));
  ASSERT_TRUE(a.resize(a.size() + 2));  // a partial trailing element
  struct Case {
    int32_t value, start, expected;
  } cases[] = {
      {5, 0, 0},   {5, 1, 2},  {9, 0, 3},
      {7, 2, -1},  {4, 0, -1}, {5, 4, -1},  // start at the partial element
      {5, 9, -1},                           // start beyond the end
      {5, -1, -1}, {0, 4, -1},              // the partial element's zero bytes are never compared
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.find(c.value, c.start), c.expected) << c.value << " from " << c.start;
  }
  const uint8_t odd[3] = {7, 0, 0};
  EXPECT_EQ(static_cast<KrArray&>(a).find(odd, 0, 3), -1);
  EXPECT_EQ(static_cast<KrArray&>(a).find(odd, 0, 0), -1);
}

TEST_F(ArrayTest, IsEqual) {
  KrArray empty1, empty2, x, y, z, shorter;
  Put(x, "same");
  Put(y, "same");
  Put(z, "diff");
  Put(shorter, "sam");
  KrArray xs(x);
  EXPECT_TRUE(empty1.isEqual(empty2));
  EXPECT_TRUE(x.isEqual(y));
  EXPECT_TRUE(x.isEqual(xs));
  EXPECT_FALSE(x.isEqual(z));
  EXPECT_FALSE(x.isEqual(shorter));
  EXPECT_FALSE(x.isEqual(empty1));
}

// ---- duplicate, adopt, raw data -------------------------------------------------------------

TEST_F(ArrayTest, DuplicateMakesAnExactPrivateCopy) {
  KrArray src;
  Put(src, "source");
  KrArray dst;
  Put(dst, "target, longer");
  KrArray dstSharer(dst);
  ASSERT_TRUE(dst.duplicate(src));
  EXPECT_EQ(Str(dst), "source");
  EXPECT_EQ(dst.capacity(), 6u);
  EXPECT_FALSE(dst.sharesWith(src));
  EXPECT_EQ(Str(dstSharer), "target, longer");  // the old bytes stay with the sharer
  EXPECT_EQ(src.refCount(), 1u);

  // An unshared target of the same size is overwritten in place.
  KrArray other;
  Put(other, "OTHERS");
  const uint8_t* before = dst.data();
  ASSERT_TRUE(dst.duplicate(other));
  EXPECT_EQ(dst.data(), before);
  EXPECT_EQ(Str(dst), "OTHERS");

  ASSERT_TRUE(dst.duplicate(KrArray()));
  EXPECT_EQ(dst.data(), nullptr);
  EXPECT_EQ(dst.capacity(), 0u);
}

TEST_F(ArrayTest, DuplicateOfBytes) {
  KrArray a;
  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(a.duplicate(bytes, 3));
  EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(a.capacity(), 3u);
  ASSERT_TRUE(a.duplicate(a.data() + 1, 2));  // from its own bytes
  EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{2, 3}));
  ASSERT_TRUE(a.duplicate(nullptr, 5));
  EXPECT_EQ(a.size(), 0u);
  ASSERT_TRUE(a.duplicate(bytes, 0));
  EXPECT_EQ(a.data(), nullptr);
}

TEST_F(ArrayTest, AdoptTakesOwnershipOfAHeapBuffer) {
  KrArray a;
  Put(a, "old");
  KrArray sharer(a);
  auto* buf = static_cast<uint8_t*>(KrAuxMalloc(4));
  std::memcpy(buf, "mine", 4);
  ASSERT_TRUE(a.adopt(buf, 4));
  EXPECT_EQ(a.data(), buf);
  EXPECT_EQ(a.capacity(), 4u);
  EXPECT_EQ(Str(a), "mine");
  EXPECT_EQ(Str(sharer), "old");
  EXPECT_EQ(sharer.refCount(), 1u);
  ASSERT_TRUE(a.adopt(nullptr, 99));  // a null buffer carries no bytes
  EXPECT_EQ(a.size(), 0u);
}

TEST_F(ArrayTest, RawDataIsForgottenOnlyWithTheSamePointerAndLength) {
  static const uint8_t external[4] = {9, 8, 7, 6};
  KrArray a;
  Put(a, "xx");
  a.setRawData(external, 4);
  EXPECT_EQ(a.data(), external);
  EXPECT_EQ(a.capacity(), 4u);
  a.resetRawData(external + 1, 4);
  EXPECT_EQ(a.data(), external);
  a.resetRawData(external, 3);
  EXPECT_EQ(a.data(), external);
  a.resetRawData(external, 4);
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(a.size(), 0u);
}

TEST_F(ArrayTest, TypedArrayAppendsElements) {
  struct Pair {
    int32_t a, b;
  };
  KrTypedArray<Pair> pairs;
  for (int32_t i = 0; i < 40; ++i) ASSERT_TRUE(pairs.append(Pair{i, -i}));
  EXPECT_EQ(pairs.count(), 40u);
  EXPECT_EQ(pairs.capacity(), 420u);  // regrown at 8, 112, 216 and 320 bytes
  EXPECT_EQ(pairs.elementAt(39)->b, -39);
  KrTypedArray<Pair> view(pairs);
  view.elementAt(0)->a = 77;
  EXPECT_EQ(pairs.elementAt(0)->a, 77);
}

// ---- collection base ------------------------------------------------------------------------

TEST_F(ArrayTest, CollectionDeleteItemFreesOnlyWithAutoDelete) {
  KrVector owner;  // any collection: deleteItem is the base's
  EXPECT_FALSE(owner.autoDelete());
  void* item = KrMalloc(24);
  uint32_t inUse = heap()->inUse;
  int x = 0;
  EXPECT_EQ(owner.newItem(&x), &x);
  owner.deleteItem(item);  // not owned: still allocated
  EXPECT_EQ(heap()->inUse, inUse);
  owner.setAutoDelete(true);
  owner.deleteItem(item);  // owned: the last main-pool block goes, and its arena with it
  KrHeapFlushQuarantine();  // sanitizer builds hold freed blocks back a while
  EXPECT_EQ(heap()->inUse, 0u);
  owner.deleteItem(nullptr);
}

}  // namespace
