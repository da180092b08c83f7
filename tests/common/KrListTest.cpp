#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/context/KrList.h"
#include "common/context/KrListIterator.h"
#include "common/KrTestHeap.h"

namespace {

using ListTest = KrTestHeap;

// Items are small integers disguised as pointers (never dereferenced).
void* Item(intptr_t v) { return reinterpret_cast<void*>(v); }
intptr_t Val(void* p) { return reinterpret_cast<intptr_t>(p); }

// The items from first to last, and checked from last to first as well.
std::vector<intptr_t> Items(const KrList& l) {
  std::vector<intptr_t> out;
  for (KrList::Node* n = l.firstNode(); n != nullptr; n = n->next) out.push_back(Val(n->item));
  std::vector<intptr_t> back;
  for (KrList::Node* n = l.lastNode(); n != nullptr; n = n->prev)
    back.insert(back.begin(), Val(n->item));
  EXPECT_EQ(out, back) << "prev links disagree with next links";
  EXPECT_EQ(out.size(), l.count());
  return out;
}

void Fill(KrList& l, int n) {
  for (int i = 0; i < n; ++i) ASSERT_NE(l.append(Item(i + 1)), nullptr);
}

// A list that owns copies of C strings, as typed lists of other subsystems do.
class StringList : public KrList {
 public:
  ~StringList() override { clear(); }
  void* newItem(void* item) override {
    auto* s = static_cast<const char*>(item);
    size_t n = std::char_traits<char>::length(s) + 1;
    auto* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(n)));
    std::char_traits<char>::copy(copy, s, n);
    return copy;
  }
  void deleteItem(void* item) override {
    ++deleted;
    KrFree(item);
  }
  int compareItems(void* a, void* b) override {
    return std::string(static_cast<char*>(a)).compare(static_cast<char*>(b));
  }
  int deleted = 0;
};

TEST_F(ListTest, EmptyListAnswersNothing) {
  KrList l;
  EXPECT_EQ(l.count(), 0u);
  EXPECT_EQ(l.first(), nullptr);
  EXPECT_EQ(l.last(), nullptr);
  EXPECT_EQ(l.next(), nullptr);
  EXPECT_EQ(l.prev(), nullptr);
  EXPECT_EQ(l.nodeAt(0), nullptr);
  EXPECT_EQ(l.currentIndex(), -1);
  EXPECT_FALSE(l.removeAt(0));
  EXPECT_FALSE(l.remove(nullptr));
  EXPECT_FALSE(l.insertAt(1, Item(1)));
  EXPECT_EQ(l.takeCurrent(), nullptr);
  EXPECT_EQ(l.find(Item(1), true), -1);
}

TEST_F(ListTest, CursorWalksAndFallsOffBothEnds) {
  KrList l;
  Fill(l, 3);
  EXPECT_EQ(Val(l.first()), 1);
  EXPECT_EQ(Val(l.next()), 2);
  EXPECT_EQ(Val(l.next()), 3);
  EXPECT_EQ(l.currentIndex(), 2);
  EXPECT_EQ(l.next(), nullptr);
  EXPECT_EQ(l.currentIndex(), -1);
  EXPECT_EQ(l.next(), nullptr);  // still nothing without a cursor
  EXPECT_EQ(Val(l.last()), 3);
  EXPECT_EQ(l.currentIndex(), 2);
  EXPECT_EQ(Val(l.prev()), 2);
  EXPECT_EQ(Val(l.prev()), 1);
  EXPECT_EQ(l.prev(), nullptr);
  EXPECT_EQ(l.currentIndex(), -1);
}

TEST_F(ListTest, NodeAtFromAnyCursorPosition) {
  KrList l;
  Fill(l, 100);
  struct Case {
    int cursor;  // -1: no cursor
    uint32_t request;
  } cases[] = {
      {10, 12}, {10, 1},  {10, 10}, {10, 8},  {10, 99}, {10, 60}, {-1, 0},
      {-1, 73}, {99, 98}, {50, 25}, {50, 75}, {0, 50},  {0, 49},
  };
  for (const Case& c : cases) {
    if (c.cursor < 0) {
      l.find(Item(0), true);  // absent: clears the cursor
    } else {
      ASSERT_NE(l.nodeAt(c.cursor), nullptr);
    }
    KrList::Node* n = l.nodeAt(c.request);
    ASSERT_NE(n, nullptr) << c.cursor << " -> " << c.request;
    EXPECT_EQ(Val(n->item), static_cast<intptr_t>(c.request) + 1)
        << c.cursor << " -> " << c.request;
    EXPECT_EQ(l.currentIndex(), static_cast<int32_t>(c.request));
    EXPECT_EQ(l.currentNode(), n);
  }
  // Out of range: null, and a missing cursor is put on the first node.
  l.find(Item(0), true);
  EXPECT_EQ(l.nodeAt(100), nullptr);
  EXPECT_EQ(l.currentIndex(), 0);
}

TEST_F(ListTest, InsertAndRemoveAtPositions) {
  struct Case {
    const char* what;
    bool insert;
    uint32_t index;
    bool ok;
    std::vector<intptr_t> after;
    int32_t cursor;  // index of the cursor afterwards
  } cases[] = {
      {"insert at 0 prepends", true, 0, true, {9, 1, 2, 3, 4}, 0},
      {"insert at count appends", true, 4, true, {1, 2, 3, 4, 9}, 4},
      {"insert in the middle", true, 2, true, {1, 2, 9, 3, 4}, 2},
      {"insert past the end", true, 5, false, {1, 2, 3, 4}, -2},
      {"remove the first", false, 0, true, {2, 3, 4}, 0},
      {"remove in the middle", false, 1, true, {1, 3, 4}, 1},
      {"remove the last", false, 3, true, {1, 2, 3}, 2},
      {"remove past the end", false, 4, false, {1, 2, 3, 4}, -2},
  };
  for (const Case& c : cases) {
    KrList l;
    Fill(l, 4);
    bool ok = c.insert ? l.insertAt(c.index, Item(9)) : l.removeAt(c.index);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(Items(l), c.after) << c.what;
    if (c.cursor != -2) {
      EXPECT_EQ(l.currentIndex(), c.cursor) << c.what;
    }
    if (l.currentNode() != nullptr) {
      EXPECT_EQ(l.nodeAt(l.currentIndex()), l.currentNode()) << c.what;
    }
  }
}

TEST_F(ListTest, RemovingTheLastNodeMovesTheCursorToTheNewLast) {
  KrList l;
  Fill(l, 5);
  l.last();
  EXPECT_TRUE(l.remove(nullptr));
  EXPECT_EQ(l.currentIndex(), 3);
  EXPECT_EQ(Val(l.currentNode()->item), 4);
  EXPECT_EQ(Val(l.lastNode()->item), 4);
  EXPECT_EQ(l.lastNode()->next, nullptr);
  // Emptying the list clears every end and the cursor.
  while (l.remove(nullptr)) {
  }
  EXPECT_EQ(l.count(), 0u);
  EXPECT_EQ(l.firstNode(), nullptr);
  EXPECT_EQ(l.lastNode(), nullptr);
  EXPECT_EQ(l.currentIndex(), -1);
}

TEST_F(ListTest, FindAndRemoveByItem) {
  KrList l;
  for (intptr_t v : {5, 6, 5, 7}) l.append(Item(v));
  EXPECT_EQ(l.find(Item(5), true), 0);
  EXPECT_EQ(l.find(Item(5), false), 0);  // the cursor node itself matches
  l.next();
  EXPECT_EQ(l.find(Item(5), false), 2);   // from the cursor on
  EXPECT_EQ(l.find(Item(6), false), -1);  // behind the cursor: not found, cursor cleared
  EXPECT_EQ(l.currentIndex(), -1);
  EXPECT_EQ(l.find(Item(7), false), -1);  // no cursor: nothing to walk

  EXPECT_FALSE(l.remove(Item(8)));
  EXPECT_EQ(l.currentIndex(), -1);
  EXPECT_TRUE(l.remove(Item(5)));  // the first 5
  EXPECT_EQ(Items(l), (std::vector<intptr_t>{6, 5, 7}));
  EXPECT_EQ(l.currentIndex(), 0);  // on the node that followed
  l.nodeAt(1);
  EXPECT_EQ(Val(l.takeCurrent()), 5);
  EXPECT_EQ(Items(l), (std::vector<intptr_t>{6, 7}));
}

TEST_F(ListTest, ClearDisposesThroughDeleteItemAndFreesOwnedItems) {
  StringList l;
  l.append(const_cast<char*>("b"));
  l.prepend(const_cast<char*>("a"));
  l.insertAt(2, const_cast<char*>("c"));
  EXPECT_EQ(l.find(const_cast<char*>("c"), true), 2);  // ordered comparison of copies
  EXPECT_TRUE(l.removeAt(1));
  EXPECT_EQ(l.deleted, 1);
  void* taken = l.takeCurrent();  // "c": handed back, not disposed
  EXPECT_EQ(l.deleted, 1);
  EXPECT_EQ(std::string(static_cast<char*>(taken)), "c");
  KrFree(taken);
  l.clear();
  EXPECT_EQ(l.deleted, 2);
  EXPECT_EQ(l.count(), 0u);
  EXPECT_EQ(l.currentIndex(), -1);
}

TEST_F(ListTest, AutoDeleteDecidesWhetherClearFreesTheItems) {
  auto* kept = static_cast<uint8_t*>(KrMalloc(32));
  std::memset(kept, 0xAB, 32);
  {
    KrList l;
    l.append(kept);
    l.clear();  // not owned: a freed block would carry free-list links
  }
  for (int i = 0; i < 32; ++i) ASSERT_EQ(kept[i], 0xAB) << i;
  KrFree(kept);
  {
    KrList l;
    l.setAutoDelete(true);
    l.append(KrMalloc(32));
    l.append(KrMalloc(64));
  }  // the destructor's clear frees both; the fixture checks nothing is left
}

TEST_F(ListTest, IteratorsFollowRemovalClearAndDestruction) {
  auto* l = new KrList;
  Fill(*l, 3);
  KrListIterator onSecond(*l);
  onSecond.next();
  KrListIterator onFirst(*l);
  EXPECT_EQ(Val(onSecond.item()), 2);

  l->removeAt(1);  // the iterator moves to the new cursor node, item 3
  EXPECT_EQ(Val(onSecond.item()), 3);
  EXPECT_EQ(Val(onFirst.item()), 1);
  EXPECT_EQ(onSecond.next(), nullptr);

  l->clear();
  EXPECT_EQ(onFirst.node(), nullptr);
  EXPECT_EQ(onFirst.list(), l);
  delete l;
  EXPECT_EQ(onFirst.list(), nullptr);
  EXPECT_EQ(onSecond.list(), nullptr);
}

}  // namespace
