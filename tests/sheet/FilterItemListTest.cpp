// The value lists of the autofilter menus: growth to index + 1 + the step,
// the bound on indexes from hosts and files, moves of entries with their
// nested lists, look-ups by text and kind, and the group and range lists of
// a filtered range.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sheet/edits/FilterItemList.h"

namespace {

TEST(FilterText, CopiesAndComparesItsBytes) {
  FilterText t("abc");
  EXPECT_EQ(t.length(), 3);
  EXPECT_STREQ(t.c_str(), "abc");
  // The copy must hold its own bytes, so giving t a new text below leaves the copy at "abc".
  FilterText copy(t);
  t.assign("x");
  EXPECT_STREQ(copy.c_str(), "abc");
  EXPECT_TRUE(copy.equals("abc"));
  EXPECT_FALSE(copy.equals("ab"));
  EXPECT_FALSE(copy.equals(nullptr));
  FilterText none;
  // A null text is a state of its own: its length is 0 and it equals nullptr, but it does not
  // equal the empty string.
  none.assign(static_cast<const char*>(nullptr));
  EXPECT_TRUE(none.isNull());
  EXPECT_EQ(none.length(), 0);
  EXPECT_TRUE(none.equals(nullptr));
  EXPECT_FALSE(none.equals(""));
  EXPECT_STREQ(FilterText().c_str(), "");
}

// One growth case: a list made with the first number is asked for one slot, and its capacity is
// then compared.
struct GrowthCase {
  int32_t capacity;  // made with
  int32_t index;     // asked for, unbounded
  int32_t expected;  // capacity afterwards; 0: refused (null)
};

TEST(FilterItemList, GrowsToIndexPlusOnePlusTheStepAndNoFurtherThanTheGrid) {
  // With a step of 10, index 25 in an empty list gives 25 + 1 + 10 = 36. In a list of 10, index 9
  // still fits and nothing grows, while index 10 is the first outside and gives 21. The last index
  // accepted is kFilterMaxIndex - 1.
  const GrowthCase cases[] = {
      {0, 0, 11},           {0, 25, 36},         {10, 9, 10},
      {10, 10, 21},         {10, 500, 511},      {0, kFilterMaxIndex - 1, kFilterMaxIndex + 10},
      {0, kFilterMaxIndex, 0}, {0, 0x7FFFFFF0, 0}, {0, -1, 0},
  };
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(c.index);
    FilterItemList list(c.capacity);
    FilterItem* item = list.slot(c.index);
    if (c.expected == 0) {
      EXPECT_EQ(item, nullptr);
      // A refused index must leave the array as it was, not half grown.
      EXPECT_EQ(list.capacity(), c.capacity);
    } else {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(list.capacity(), c.expected);
      EXPECT_EQ(item->state, 1);
      EXPECT_STREQ(item->text.c_str(), "");
    }
  }
}

TEST(FilterItemList, BoundedAccessStopsAtTheCount) {
  FilterItemList list(4);
  // The list has room for four but holds no entries yet; at() goes by the count, where slot() goes
  // by the capacity and can grow it.
  EXPECT_EQ(list.at(0), nullptr);
  FilterItem a;
  a.text.assign("one");
  ASSERT_NE(list.append(a, 7), nullptr);
  ASSERT_NE(list.at(0), nullptr);
  // The second argument of append becomes the entry's state.
  EXPECT_EQ(list.at(0)->state, 7);
  EXPECT_EQ(list.at(1), nullptr);
  EXPECT_EQ(list.at(-1), nullptr);
  EXPECT_EQ(list.capacity(), 4);
}

TEST(FilterItemList, AppendMovesTheNestedListAndFindMatchesTextAndKind) {
  FilterItemList list;
  const char* texts[] = {"b", "a", "b", ""};
  const uint8_t kinds[] = {0, 0, 2, 0};
  for (int i = 0; i < 4; ++i) {
    FilterItem item;
    item.text.assign(texts[i]);
    item.kind = kinds[i];
    // Only the first entry gets a nested list; its capacity of 3 identifies it again after the
    // move.
    if (i == 0) item.children = std::make_unique<FilterItemList>(3);
    ASSERT_NE(list.append(item, 1), nullptr);
    EXPECT_EQ(item.children, nullptr) << "moved away";
  }
  EXPECT_EQ(list.count(), 4);
  ASSERT_NE(list.at(0)->children, nullptr);
  EXPECT_EQ(list.at(0)->children->capacity(), 3);
  EXPECT_EQ(list.find("b"), 0);
  EXPECT_EQ(list.find("a"), 1);
  // Entries 0 and 2 share the text "b", so asking for kind 2 has to pass over entry 0.
  EXPECT_EQ(list.find("b", 2), 2);
  // The empty text is an entry that can be found, whereas a null text matches nothing.
  EXPECT_EQ(list.find(""), 3);
  EXPECT_EQ(list.find("c"), -1);
  EXPECT_EQ(list.find("a", 2), -1);
  EXPECT_EQ(list.find(nullptr), -1);
}

TEST(FilterItemList, ResizeKeepsTheFirstItemsInOrderAndFillsTheRest) {
  FilterItemList list(2);
  for (const char* t : {"x", "y"}) {
    FilterItem item;
    item.text.assign(t);
    list.append(item, 1);
  }
  FilterItem fill;
  fill.text.assign("fill");
  fill.state = 5;
  // Slots 0 and 1 keep their entries and slots 2 to 4 take the fill, but the count stays 2 because
  // filled slots are not appended entries.
  ASSERT_TRUE(list.resize(5, fill));
  EXPECT_EQ(list.count(), 2);
  EXPECT_STREQ(list.slot(0)->text.c_str(), "x");
  EXPECT_STREQ(list.slot(1)->text.c_str(), "y");
  EXPECT_STREQ(list.slot(4)->text.c_str(), "fill");
  EXPECT_EQ(list.slot(4)->state, 5);
  // Shrinking cuts the count; 0 frees the array; bad sizes change nothing.
  ASSERT_TRUE(list.resize(1, fill));
  EXPECT_EQ(list.count(), 1);
  EXPECT_STREQ(list.at(0)->text.c_str(), "x");
  EXPECT_FALSE(list.resize(-1, fill));
  // One more than the largest capacity that growth can reach, which is the one for index
  // kFilterMaxIndex - 1.
  EXPECT_FALSE(list.resize(kFilterMaxIndex + kFilterGrowthStep + 1, fill));
  EXPECT_EQ(list.capacity(), 1);
  ASSERT_TRUE(list.resize(0, fill));
  EXPECT_EQ(list.capacity(), 0);
  EXPECT_EQ(list.count(), 0);
  // The fill may be a slot of the array being replaced.
  FilterItemList self(1);
  self.slot(0)->text.assign("me");
  // The fill's text has to outlive the old array until the new slots are filled; slot 2 shows it,
  // as slot 0 is merely kept.
  ASSERT_TRUE(self.resize(3, *self.slot(0)));
  EXPECT_STREQ(self.slot(2)->text.c_str(), "me");
}

TEST(FilterItemList, ClearResetsAndAssignTakesTheItemsOver) {
  FilterItemList from;
  for (const char* t : {"p", "q", "r"}) {
    FilterItem item;
    item.text.assign(t);
    item.mark = 1;
    item.children = std::make_unique<FilterItemList>(1);
    from.append(item, 3);
  }
  FilterItemList to(1);
  // The target has room for one entry and must grow to take three. Nested lists have a single
  // owner, so they leave the source, whose entries can still be reached.
  to.assign(from);
  EXPECT_EQ(to.count(), 3);
  EXPECT_STREQ(to.at(2)->text.c_str(), "r");
  EXPECT_EQ(to.at(2)->state, 3);
  EXPECT_NE(to.at(2)->children, nullptr);
  EXPECT_EQ(from.at(2)->children, nullptr);
  to.clear();
  EXPECT_EQ(to.count(), 0);
  // After clear() the count is 0 and at(0) would give null, so the reset entry is reached through
  // slot().
  FilterItem* reset = to.slot(0);
  ASSERT_NE(reset, nullptr);
  EXPECT_STREQ(reset->text.c_str(), "");
  EXPECT_EQ(reset->state, 1);
  EXPECT_EQ(reset->mark, 0);
  EXPECT_EQ(reset->children, nullptr);
}

TEST(FilterListSet, GroupsAndRangesGrowAsListsDoWithinTheGrid) {
  FilterListSet set;
  EXPECT_EQ(set.groupCapacity(), kFilterGrowthStep);
  EXPECT_EQ(set.rangeCapacity(), kFilterGrowthStep);
  EXPECT_EQ(set.value, -1);
  FilterItemGroup* g = set.group(3);
  ASSERT_NE(g, nullptr);
  g->range.row1 = 4;
  FilterItem item;
  item.text.assign("kept");
  g->items.append(item, 1);
  // Growing to 40 + 1 + 10 = 51 replaces the array, so g must not be used from here on and group 3
  // is fetched anew.
  ASSERT_NE(set.group(40), nullptr);
  EXPECT_EQ(set.groupCapacity(), 51);
  // The group moved with its items when the array grew.
  EXPECT_EQ(set.group(3)->range.row1, 4);
  EXPECT_STREQ(set.group(3)->items.at(0)->text.c_str(), "kept");
  FilterRange* r = set.rangeAt(12);
  ASSERT_NE(r, nullptr);
  // A range not yet set has -1 as its first row, which tells it from one starting at row 0.
  EXPECT_EQ(r->row1, -1);
  EXPECT_EQ(set.rangeCapacity(), 23);
  EXPECT_EQ(set.group(kFilterMaxIndex), nullptr);
  EXPECT_EQ(set.rangeAt(kFilterMaxIndex), nullptr);
  EXPECT_EQ(set.group(-2), nullptr);
  EXPECT_FALSE(set.resizeGroups(-1));
  EXPECT_FALSE(set.resizeGroups(kFilterMaxIndex + kFilterGrowthStep + 1));
  FilterItemGroup copy;
  copy.assign(*set.group(3));
  EXPECT_EQ(copy.range.row1, 4);
  EXPECT_EQ(copy.items.count(), 1);
}

}  // namespace
