// Walks over a sheet's drawing objects: forward and backward, skipped
// objects passed over, the list changing between steps.
#include <gtest/gtest.h>

#include <string>

#include "sheet/import/xlsxBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjIterator.h"

namespace {

// The objects' identifiers a walk visits, in order ("" when none).
std::string Walk(xlsSheetObjList* list, bool forward) {
  xlsSheetObjIterator it;
  std::string out;
  for (int32_t found = forward ? it.initFirst(list) : it.initLast(list); found != 0;
       found = forward ? it.next() : it.prev())
    out += std::to_string(it.current()->getId());
  return out;
}

struct ObjIterator : ::testing::Test {
  xlsxBook book{nullptr};
  xlsSheet* sheet = book.addSheet(0);
  xlsSheetObjList* list = sheet->getObjects();
  xlsSheetObj* add(uint32_t id, bool skip) {
    auto* o = new xlsSheetObj(sheet);
    o->setId(id);
    o->skipInWalks = skip ? 1 : 0;
    EXPECT_TRUE(list->add(o));
    return o;
  }
};

TEST_F(ObjIterator, WalksPassOverSkippedObjectsBothWays) {
  // Skipped objects at both ends and in a run in the middle.
  const struct {
    const char* skips;  // '1' marks a skipped object; identifiers are 1..n
    const char* forward;
    const char* backward;
  } cases[] = {
      {"", "", ""},          {"0", "1", "1"},       {"1", "", ""},
      {"000", "123", "321"}, {"10110", "25", "52"}, {"0110", "14", "41"},
      {"111", "", ""},
  };
  for (const auto& c : cases) {
    list->clear();
    for (uint32_t i = 0; c.skips[i] != 0; ++i) add(i + 1, c.skips[i] == '1');
    EXPECT_EQ(Walk(list, true), c.forward) << c.skips;
    EXPECT_EQ(Walk(list, false), c.backward) << c.skips;
  }
}

TEST_F(ObjIterator, EndOfWalkClearsTheCurrentObjectAndResetForgetsIt) {
  add(1, false);
  xlsSheetObjIterator it(list);
  EXPECT_EQ(it.current(), nullptr);
  EXPECT_EQ(it.next(), 0);  // no current object: nothing follows
  ASSERT_EQ(it.first(), 1);
  EXPECT_EQ(it.next(), 0);
  EXPECT_EQ(it.current(), nullptr);
  ASSERT_EQ(it.last(), 1);
  it.reset();
  EXPECT_EQ(it.current(), nullptr);
  EXPECT_EQ(it.prev(), 0);
  // A walk over no list finds nothing.
  EXPECT_EQ(it.initFirst(nullptr), 0);
  EXPECT_EQ(it.initLast(nullptr), 0);
}

TEST_F(ObjIterator, TheWalkFollowsTheListAsItChanges) {
  xlsSheetObj* a = add(1, false);
  xlsSheetObj* b = add(2, false);
  add(3, false);
  xlsSheetObjIterator it(list);
  ASSERT_EQ(it.first(), 1);
  // Brought to the front, the current object is last: nothing follows it.
  list->bringToFront(a);
  EXPECT_EQ(it.next(), 0);
  ASSERT_EQ(it.first(), 1);
  EXPECT_EQ(it.current(), b);
  // An object inserted before the current one does not move the walk.
  auto* d = new xlsSheetObj(sheet);
  d->setId(4);
  ASSERT_TRUE(list->insertAfter(nullptr, d) && list->indexOf(d) == 3);
  list->sendToBack(d);
  ASSERT_EQ(it.next(), 1);
  EXPECT_EQ(it.current()->getId(), 3u);
  // The current object taken out ends the walk.
  xlsSheetObj* c = it.current();
  ASSERT_TRUE(list->unlink(c));
  EXPECT_EQ(it.next(), 0);
  EXPECT_EQ(it.current(), nullptr);
  delete c;
}

}  // namespace
