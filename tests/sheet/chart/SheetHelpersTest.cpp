// The sheet-engine helpers kept with the charts: pointer item sets, the
// sheet-object name record, the word-and-bytes value and the buffer lists.
#include <gtest/gtest.h>

#include <vector>

#include "common/KrHeap.h"
#include "sheet/SheetEngineHeap.h"
#include "sheet/chart/model/xlsSheetHelpers.h"

namespace {

class Item : public MouserItem {
 public:
  Item(bool takes, int32_t pressAnswer, int32_t releaseAnswer)
      : takes_(takes), pressAnswer_(pressAnswer), releaseAnswer_(releaseAnswer) {}
  bool accepts(const MouserEvent&) const override { return takes_; }
  int32_t press(const MouserEvent& e) override {
    ++presses;
    MouserItem::press(e);
    return pressAnswer_;
  }
  int32_t release(const MouserEvent& e) override {
    ++releases;
    MouserItem::release(e);
    return releaseAnswer_;
  }
  int presses = 0, releases = 0;

 private:
  bool takes_;
  int32_t pressAnswer_, releaseAnswer_;
};

class Set : public MouserItemSet {
 public:
  Set() : MouserItemSet("ChartMouserItems") {}
  std::vector<int32_t> released;

 protected:
  void onReleased(const std::vector<MouserItem*>&, int32_t index) override { released.push_back(index); }
};

TEST(SheetHelpersTest, PointerItemSets) {
  Item refuses(false, 1, 1), first(true, 0, 0), second(true, 5, 7), third(true, 9, 9);
  Set set;
  MouserEvent e;
  EXPECT_EQ(set.dispatchPress(e), 0);  // an empty set
  set.add(&refuses);
  set.add(&first);
  set.add(&second);
  set.add(&third);
  // The first accepting item answers 0: the next one runs and ends the walk.
  EXPECT_EQ(set.dispatchPress(e), 5);
  EXPECT_EQ(refuses.presses, 0);
  EXPECT_EQ(first.presses, 1);
  EXPECT_EQ(second.presses, 1);
  EXPECT_EQ(third.presses, 0);
  EXPECT_EQ(first.active, 0);
  EXPECT_EQ(second.active, 1);
  EXPECT_EQ(second.pressed, 1);
  EXPECT_EQ(set.dispatchRelease(e), 7);
  ASSERT_EQ(set.released.size(), 1u);
  EXPECT_EQ(set.released[0], 2);
  EXPECT_EQ(second.active, 0);
  EXPECT_EQ(second.pressed, 0);
  EXPECT_EQ(set.markAccepting(e), 1);
  EXPECT_EQ(third.active, 1);
  EXPECT_EQ(first.active, 0);

  // A release no item answers: 0 and no completion.
  Item quiet(true, 0, 0);
  Set other;
  other.add(&refuses);
  other.add(&quiet);
  EXPECT_EQ(other.dispatchRelease(e), 0);
  EXPECT_TRUE(other.released.empty());
  Set none;
  none.add(&refuses);
  EXPECT_EQ(none.markAccepting(e), 0);
  none.setActive(5, 1);  // out of range: nothing
}

TEST(SheetHelpersTest, NamesPairsAndBuffers) {
  SheetEngineHeap heap;
  SheetObjNameRecord a, b;
  a.setText(KrString("Chart 1"));
  b.copyFrom(&a, nullptr);
  EXPECT_TRUE(b.text == "Chart 1");
  b.copyFrom(&b, nullptr);
  EXPECT_TRUE(b.text == "Chart 1");

  xlsWordBytePair p{7, 1, 2}, q{7, 1, 2}, r{7, 2, 1};
  EXPECT_TRUE(p.equals(q));
  EXPECT_FALSE(p.equals(r));
  r.assign(p);
  EXPECT_TRUE(r.equals(p));
  r.clear();
  EXPECT_EQ(r.word, 0);
  EXPECT_FALSE(r.equals(p));

  std::vector<xlsFrameBuffer> list(3);
  for (xlsFrameBuffer& f : list) {
    f.buffer = KrMalloc(16);
    f.count = 16;
  }
  xlsFrameBuffer* same = xlsFrameBufferList::destroyEntry(&list[1]);
  EXPECT_EQ(same, &list[1]);
  EXPECT_EQ(list[1].buffer, nullptr);
  EXPECT_EQ(list[1].count, 0);
  EXPECT_EQ(xlsFrameBufferList::destroyEntry(&list[1]), &list[1]);  // twice: nothing more
  xlsFrameBufferList::destroyAll(&list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(xlsFrameBufferList::destroyEntry(nullptr), nullptr);
}

}  // namespace
