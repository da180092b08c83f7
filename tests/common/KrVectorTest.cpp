/*
 * Exercises KrVector's slot table on the test heap: growth, shrinking, slot access, search,
 * copying, assignment and disposal. Most items are small integers cast to pointers, so zero reads
 * as an empty slot and no memory stands behind them. Make builds a vector from such values and
 * Slots reads it back, checking the item count on the way. SortedVector supplies an ordering and
 * logs disposals instead of freeing anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "common/arrays/KrVector.h"

namespace {

using VectorTest = KrTestHeap;

// The result is a tag, not an address: it can be compared and converted back by Val, but not
// dereferenced or freed.
void* Item(intptr_t v) { return reinterpret_cast<void*>(v); }
intptr_t Val(void* p) { return reinterpret_cast<intptr_t>(p); }

// Slot values, 0 for a hole; also checks that count() matches the non-null slots.
std::vector<intptr_t> Slots(const KrVector& v) {
  std::vector<intptr_t> out;
  uint32_t used = 0;
  for (uint32_t i = 0; i < v.size(); ++i) {
    out.push_back(Val(v.at(i)));
    if (v.at(i) != nullptr) ++used;
  }
  EXPECT_EQ(v.count(), used);
  return out;
}

// Zeros skip setAt and stay holes, so Make({4, 0, 6}) has size 3 and count 2.
KrVector Make(std::initializer_list<intptr_t> values) {
  KrVector v(static_cast<uint32_t>(values.size()));
  uint32_t i = 0;
  for (intptr_t x : values) {
    if (x != 0) v.setAt(i, Item(x));
    ++i;
  }
  return v;
}

// Items ordered by value, with a log of what was disposed of.
class SortedVector : public KrVector {
 public:
  // Clearing here lets deleteItem still dispatch to this class and append to a live log; by the
  // time the base destructor runs, both the override and the log are gone.
  ~SortedVector() override { clear(); }
  // Compares rather than subtracts, since an intptr_t difference narrowed to int could lose its
  // sign.
  int compareItems(void* a, void* b) override {
    return Val(a) < Val(b) ? -1 : (Val(a) > Val(b) ? 1 : 0);
  }
  void deleteItem(void* item) override { disposed.push_back(Val(item)); }
  std::vector<intptr_t> disposed;
};

TEST_F(VectorTest, SizedConstructorAndGrowthHeadroomOfFiftySlots) {
  KrVector empty;
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.capacity(), 0u);
  KrVector sized(10);
  EXPECT_EQ(sized.size(), 10u);
  EXPECT_EQ(sized.capacity(), 60u);
  EXPECT_EQ(sized.count(), 0u);

  // A new table gets the requested size plus 50. From 10 slots (capacity 60), 60 still fits, while
  // 61 reallocates to 111. Shrinking from 100 to 5 keeps the table of 150.
  struct Case {
    uint32_t first, then, capacity;
  } cases[] = {
      {1, 1, 51}, {10, 60, 60}, {10, 61, 111}, {100, 5, 150}, {0, 7, 57},
  };
  for (const Case& c : cases) {
    KrVector v;
    ASSERT_TRUE(v.resize(c.first));
    ASSERT_TRUE(v.resize(c.then));
    EXPECT_EQ(v.size(), c.then) << c.first << " -> " << c.then;
    EXPECT_EQ(v.capacity(), c.capacity) << c.first << " -> " << c.then;
  }
}

TEST_F(VectorTest, AppendingOneSlotAtATimeReallocatesEveryFiftySlots) {
  KrVector v;
  std::vector<uint32_t> capacities;
  for (uint32_t n = 1; n <= 120; ++n) {
    ASSERT_TRUE(v.resize(n));
    ASSERT_TRUE(v.setAt(n - 1, Item(n)));
    // Records a capacity only when it changes: 51 at n = 1, 102 at n = 52 and 153 at n = 103,
    // which lasts to 120.
    if (capacities.empty() || capacities.back() != v.capacity()) capacities.push_back(v.capacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint32_t>{51, 102, 153}));
  EXPECT_EQ(Val(v.at(119)), 120);
  EXPECT_EQ(v.count(), 120u);
}

TEST_F(VectorTest, ShrinkingDisposesOfCutItemsAndRegrowingShowsHoles) {
  SortedVector v;
  ASSERT_TRUE(v.resize(10));
  for (uint32_t i = 0; i < 10; ++i) v.setAt(i, Item(i + 1));
  ASSERT_TRUE(v.resize(5));
  EXPECT_EQ(v.disposed, (std::vector<intptr_t>{6, 7, 8, 9, 10}));
  EXPECT_EQ(v.count(), 5u);
  // Growing back fits the table that was kept, so the cut slots must have been nulled or the
  // disposed items would reappear.
  ASSERT_TRUE(v.resize(10));
  EXPECT_EQ(Slots(v), (std::vector<intptr_t>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0}));
  // Size zero is the exception to keeping the table: the capacity drops to 0 as well.
  ASSERT_TRUE(v.resize(0));
  EXPECT_EQ(v.capacity(), 0u);
  EXPECT_EQ(v.count(), 0u);
}

TEST_F(VectorTest, ASlotCountWhoseHeadroomOverflowsFails) {
  KrVector v = Make({1, 2});
  bool results[2] = {true, true};
  EXPECT_EQ(KrWithRecoveryPoint([&] {
              // Adding 50 to this count wraps round 32 bits to 39, which would pass for a tiny
              // table.
              results[0] = v.resize(0xFFFFFFFFu - 10);
              results[1] = v.resize(0x7FFFFFFFu / sizeof(void*));  // table bytes past 2^31
            }),
            0);
  EXPECT_FALSE(results[0]);
  EXPECT_FALSE(results[1]);
  EXPECT_EQ(Slots(v), (std::vector<intptr_t>{1, 2}));
}

TEST_F(VectorTest, ExhaustedHeapTerminatesAndLeavesTheVectorAsItWas) {
  KrVector v = Make({1, 2, 3});
  heap()->limit = static_cast<int32_t>(heap()->inUse) + 4096;
  // The -1 shows that the lambda was left through the recovery point; in the overflow test resize
  // returns false and the result is 0.
  EXPECT_EQ(KrWithRecoveryPoint([&] { v.resize(100000); }), -1);
  heap()->limit = 64 << 20;
  EXPECT_EQ(Slots(v), (std::vector<intptr_t>{1, 2, 3}));
  EXPECT_EQ(v.capacity(), 53u);
}

TEST_F(VectorTest, SetRemoveAndTakeSlots) {
  SortedVector v;
  ASSERT_TRUE(v.resize(3));
  EXPECT_TRUE(v.setAt(0, Item(7)));
  EXPECT_TRUE(v.setAt(0, Item(8)));  // the old item is disposed of
  EXPECT_EQ(v.disposed, (std::vector<intptr_t>{7}));
  EXPECT_TRUE(v.setAt(0, nullptr));  // a null item empties the slot
  EXPECT_EQ(v.disposed, (std::vector<intptr_t>{7, 8}));
  EXPECT_EQ(v.count(), 0u);
  EXPECT_TRUE(v.setAt(2, Item(9)));
  EXPECT_EQ(Val(v.takeAt(2)), 9);  // handed back, not disposed
  EXPECT_EQ(v.disposed.size(), 2u);
  EXPECT_EQ(v.takeAt(2), nullptr);
  EXPECT_TRUE(v.setAt(1, Item(4)));
  EXPECT_TRUE(v.removeAt(1));
  EXPECT_TRUE(v.removeAt(1));  // already empty
  // 9 is missing because takeAt handed it back, and the second removeAt adds no entry.
  EXPECT_EQ(v.disposed, (std::vector<intptr_t>{7, 8, 4}));
  EXPECT_EQ(v.count(), 0u);
}

TEST_F(VectorTest, SlotIndexesBeyondTheSizeAreRefused) {
  KrVector v = Make({1, 2});
  ASSERT_TRUE(v.resize(1));  // slot 1 still exists in the table but is not content
  EXPECT_FALSE(v.setAt(1, Item(5)));
  EXPECT_FALSE(v.removeAt(1));
  EXPECT_EQ(v.takeAt(1), nullptr);
  EXPECT_FALSE(v.setAt(1000, Item(5)));
  EXPECT_EQ(v.at(1000), nullptr);
  KrVector none;
  EXPECT_FALSE(none.setAt(0, Item(1)));
  EXPECT_EQ(Slots(v), (std::vector<intptr_t>{1}));
}

TEST_F(VectorTest, SearchFindsTheFirstOfEqualItems) {
  // Slots are given in ascending order. In the run of five 3s a plain bisection hits index 2
  // first, but the answer must be 0, so a hit alone does not end the search.
  struct Case {
    std::vector<intptr_t> slots;
    intptr_t item;
    int32_t expected;
  } cases[] = {
      {{1, 3, 3, 3, 5, 8}, 3, 1},
      {{3, 3, 3, 3, 3}, 3, 0},
      {{1, 3, 5, 8}, 8, 3},
      {{1, 3, 5, 8}, 1, 0},
      {{1, 3, 5, 8}, 4, -1},
      {{1, 3, 5, 8}, 9, -1},
      {{}, 4, -1},
      {{1, 3, 5}, 0, -1},  // a null item
  };
  for (const Case& c : cases) {
    SortedVector v;
    ASSERT_TRUE(v.resize(static_cast<uint32_t>(c.slots.size())));
    for (size_t i = 0; i < c.slots.size(); ++i) v.setAt(static_cast<uint32_t>(i), Item(c.slots[i]));
    EXPECT_EQ(v.search(Item(c.item)), c.expected) << "item " << c.item;
  }
}

TEST_F(VectorTest, IndexOfAndCountOf) {
  KrVector v = Make({4, 0, 6, 4, 0, 9});
  // The start index is inclusive, a null item finds holes, and a start at or past the size (6 or
  // 99 here) gives -1.
  struct Case {
    intptr_t item;
    uint32_t start;
    int32_t index;
  } cases[] = {
      {4, 0, 0},  {4, 1, 3}, {4, 4, -1}, {0, 0, 1},  {0, 2, 4},
      {0, 5, -1}, {9, 0, 5}, {7, 0, -1}, {4, 6, -1}, {0, 99, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(v.indexOf(Item(c.item), c.start), c.index) << c.item << " from " << c.start;
  }
  EXPECT_EQ(v.countOf(Item(4)), 2u);
  // Counts the holes at 1 and 4 only; spare slots beyond the size do not count.
  EXPECT_EQ(v.countOf(nullptr), 2u);
  EXPECT_EQ(v.countOf(Item(7)), 0u);
}

TEST_F(VectorTest, ACopySharesItemsAndDoesNotOwnThem) {
  KrVector owner;
  owner.setAutoDelete(true);
  ASSERT_TRUE(owner.resize(3));
  owner.setAt(0, KrMalloc(16));
  owner.setAt(2, KrMalloc(16));
  {
    KrVector copy(owner);
    // With the flag on in both vectors, each would free the same two blocks.
    EXPECT_FALSE(copy.autoDelete());
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy.capacity(), owner.capacity());
    EXPECT_EQ(copy.count(), 2u);
    EXPECT_EQ(copy.at(0), owner.at(0));
    EXPECT_EQ(copy.at(1), nullptr);
  }  // destroying the copy leaves the items alive
  // Writing to the blocks lets a memory checker notice if the copy had freed them.
  std::memset(owner.at(0), 1, 16);
  std::memset(owner.at(2), 2, 16);
}  // the owner frees both; the fixture checks nothing is left

TEST_F(VectorTest, AssignStoresThroughNewItemAndSelfAssignKeepsTheContent) {
  class CountingVector : public KrVector {
   public:
    void* newItem(void* item) override {
      ++stored;
      return item;
    }
    int stored = 0;
  };
  KrVector src = Make({1, 0, 3});
  CountingVector dst;
  ASSERT_TRUE(dst.resize(4));
  dst.setAt(3, Item(5));
  // Drops any store counted during setup, so that only those made by assign are left.
  dst.stored = 0;
  EXPECT_TRUE(dst.assign(src));
  EXPECT_EQ(dst.stored, 2);  // the two non-null items
  EXPECT_EQ(Slots(dst), (std::vector<intptr_t>{1, 0, 3}));
  KrVector& alias = src;
  src = alias;
  EXPECT_EQ(Slots(src), (std::vector<intptr_t>{1, 0, 3}));
}

TEST_F(VectorTest, DestroyAllRunsEachItemsOwnDestructorOnce) {
  struct Base {
    virtual ~Base() = default;
  };
  // Static because a local class cannot use its function's automatic variables; the reset below
  // keeps a repeated run from starting at the old total.
  static int destroyed;
  destroyed = 0;
  struct Derived : Base {
    ~Derived() override { ++destroyed; }
  };
  SortedVector v;
  ASSERT_TRUE(v.resize(4));
  v.setAt(0, new Derived);
  v.setAt(3, new Derived);
  v.destroyAll<Base>();
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(v.disposed.empty());  // no second disposal through deleteItem
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(v.count(), 0u);
}

}  // namespace
