// The hyperlinks of a sheet through the edits of its cells.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsFrameData.h"
#include "sheet/notes/xlsHyperlink.h"

namespace {

xlsHyperlink Link(int32_t r1, int32_t c1, int32_t r2, int32_t c2, const char* address) {
  xlsHyperlink l;
  l.range.set(r1, c1, r2, c2);
  l.setAddress(KrString(address), 3);
  return l;
}

// Every cell the list covers, with the link's address.
std::set<std::tuple<int32_t, int32_t, std::string>> Cells(const xlsHyperlinkList& list) {
  std::set<std::tuple<int32_t, int32_t, std::string>> cells;
  for (int32_t i = 0; i < list.count(); ++i) {
    const xlsHyperlink* l = list.at(i);
    const std::string a = l->address.latin1();
    for (int32_t r = l->range.row1; r <= l->range.row2; ++r)
      for (int32_t c = l->range.col1; c <= l->range.col2; ++c) cells.insert({r, c, a});
  }
  return cells;
}

TEST(SheetHyperlinks, ClearingCutsAroundTheRange) {
  xlsHyperlinkList list;
  list.add(Link(1, 1, 3, 3, "http://a"));  // B2:D4
  list.add(Link(6, 0, 6, 0, "http://b"));  // A7
  EXPECT_TRUE(list.anyIntersects(xlsRange(2, 2, 2, 2)));
  EXPECT_FALSE(list.anyIntersects(xlsRange(9, 9, 9, 9)));
  list.clearIn(xlsRange(2, 2, 2, 2));  // C3
  auto cells = Cells(list);
  EXPECT_EQ(cells.size(), 9u);  // the eight cells of B2:D4 around C3, and A7
  EXPECT_EQ(cells.count({2, 2, "http://a"}), 0u);
  EXPECT_EQ(cells.count({1, 1, "http://a"}), 1u);
  EXPECT_EQ(cells.count({3, 3, "http://a"}), 1u);
  EXPECT_EQ(list.count(), 5);  // four pieces and A7
  // A range holding links whole removes them.
  list.clearIn(xlsRange(0, 0, 10, 10));
  EXPECT_EQ(list.count(), 0);
}

TEST(SheetHyperlinks, FindingByRangeTakesTheLastExactOne) {
  xlsHyperlinkList list;
  list.add(Link(0, 0, 1, 1, "first"));
  list.add(Link(0, 0, 1, 1, "second"));
  EXPECT_EQ(list.findRange(xlsRange(0, 0, 0, 0)), nullptr);
  ASSERT_NE(list.findRange(xlsRange(0, 0, 1, 1)), nullptr);
  EXPECT_EQ(KrString::compare(list.findRange(xlsRange(0, 0, 1, 1))->address, KrString("second")), 0);
  xlsHyperlink l;
  l.setAddress(KrString(""), 15);
  EXPECT_EQ(l.kind, 15);
  EXPECT_TRUE(l.address.isEmpty());
}

TEST(SheetHyperlinks, InsertedAndDeletedRowsAndColumns) {
  // The block from row 5 (0-based 4) down moves by `rows` (columns likewise).
  static const struct {
    int32_t r1, c1, r2, c2;  // the link
    int32_t rows, cols;
    bool kept;
    int32_t w1, v1, w2, v2;  // afterwards
  } cases[] = {
      {6, 1, 7, 2, 2, 0, true, 8, 1, 9, 2},     // below the insertion: moves down two
      {2, 1, 5, 2, 2, 0, true, 2, 1, 7, 2},     // across it: grows by two
      {1, 1, 2, 2, 2, 0, true, 1, 1, 2, 2},     // above it: stays
      {2, 1, 3, 2, -2, 0, false, 0, 0, 0, 0},   // in the deleted rows: goes
      {1, 1, 3, 2, -2, 0, true, 1, 1, 1, 2},    // partly deleted: shrinks
      {1, 1, 6, 2, -2, 0, true, 1, 1, 4, 2},    // across the deleted rows: shrinks
      {6, 1, 7, 2, -2, 0, true, 4, 1, 5, 2},    // below them: moves up
  };
  for (const auto& c : cases) {
    xlsHyperlinkList list;
    list.add(Link(c.r1, c.c1, c.r2, c.c2, "x"));
    list.shift(xlsRange(4, 0, 65535, 255), c.rows, c.cols, false);
    ASSERT_EQ(list.count(), c.kept ? 1 : 0) << c.r1 << ":" << c.r2 << " by " << c.rows;
    if (!c.kept) continue;
    const xlsRange& r = list.at(0)->range;
    EXPECT_TRUE(r.equals(xlsRange(c.w1, c.v1, c.w2, c.v2)))
        << c.r1 << ":" << c.r2 << " by " << c.rows << " -> " << r.row1 << "," << r.col1 << ":"
        << r.row2 << "," << r.col2;
  }
  // Columns: two inserted before column C move a link on C2:D3 right.
  xlsHyperlinkList list;
  list.add(Link(1, 2, 2, 3, "x"));
  list.shift(xlsRange(0, 2, 65535, 255), 0, 2, false);
  EXPECT_TRUE(list.at(0)->range.equals(xlsRange(1, 4, 2, 5)));
}

TEST(SheetHyperlinks, CopiedAndMovedIntoAnotherSheet) {
  xlsHyperlinkList source;
  source.add(Link(0, 0, 1, 1, "a"));   // A1:B2
  source.add(Link(9, 9, 9, 9, "far"));  // J10, outside the copied block
  xlsHyperlinkList dest;
  dest.add(Link(4, 3, 4, 3, "old"));  // D5
  dest.copyInto(source, xlsRange(0, 0, 2, 2), xlsRange(4, 3, 6, 5), true);
  ASSERT_EQ(dest.count(), 1);
  EXPECT_TRUE(dest.at(0)->range.equals(xlsRange(4, 3, 4, 3)));
  EXPECT_EQ(KrString::compare(dest.at(0)->address, KrString("a")), 0);
  // Not moved: the copies keep their ranges.
  xlsHyperlinkList plain;
  plain.copyInto(source, xlsRange(0, 0, 2, 2), xlsRange(4, 3, 6, 5), false);
  ASSERT_EQ(plain.count(), 1);
  EXPECT_TRUE(plain.at(0)->range.equals(xlsRange(0, 0, 1, 1)));
  // A list copied into itself takes each link once.
  plain.copyInto(plain, xlsRange(0, 0, 2, 2), xlsRange(0, 0, 2, 2), false);
  EXPECT_EQ(plain.count(), 2);
}

}  // namespace

namespace {

// A frame object's sheet-side data: added, looked up, removed with the gap
// closed, and synchronised element by element.
TEST(SheetFrameData, AddRemoveAndSync) {
  struct Data : xlsObj {
    int32_t value = 0;
    explicit Data(int32_t v) : value(v) {}
    xlsObj* clone(void*) const override { return new Data(value); }
    void copyFrom(const xlsObj* source, void*) override { value = static_cast<const Data*>(source)->value; }
    void clear() override { value = -1; }
  };
  auto valueAt = [](const xlsFrameDataList& list, int32_t i) {
    const xlsObj* o = list.get(i);
    return o == nullptr ? -100 : static_cast<const Data*>(o)->value;
  };
  xlsFrameDataList list;
  EXPECT_EQ(list.add(new Data(1)), 0);
  EXPECT_EQ(list.add(nullptr), 1);
  EXPECT_EQ(list.add(new Data(3)), 2);
  EXPECT_EQ(list.get(7), nullptr);
  EXPECT_FALSE(list.remove(1));  // an empty place is not removed
  EXPECT_FALSE(list.remove(3));
  EXPECT_FALSE(list.remove(-1));
  EXPECT_TRUE(list.remove(0));
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.get(0), nullptr);
  EXPECT_EQ(valueAt(list, 1), 3);

  // Sync: place 0 empty here takes a clone, place 1 is copied into, a
  // source place left empty resets ours, the surplus goes.
  xlsFrameDataList source;
  source.add(new Data(10));
  source.add(new Data(20));
  source.add(nullptr);
  source.add(new Data(40));
  xlsFrameDataList target;
  target.add(nullptr);
  target.add(new Data(2));
  target.add(new Data(3));
  target.add(new Data(4));
  target.add(new Data(5));
  Data* kept = static_cast<Data*>(target.get(1));
  target.syncFrom(source);
  ASSERT_EQ(target.count(), 4);
  EXPECT_EQ(valueAt(target, 0), 10);
  EXPECT_EQ(target.get(1), kept);  // copied into, not replaced
  EXPECT_EQ(kept->value, 20);
  EXPECT_EQ(valueAt(target, 2), -1);
  EXPECT_EQ(valueAt(target, 3), 40);
  // A longer source: the rest are clones, empty places stay empty.
  xlsFrameDataList small;
  small.syncFrom(source);
  ASSERT_EQ(small.count(), 4);
  EXPECT_EQ(small.get(2), nullptr);
  EXPECT_NE(small.get(3), source.get(3));
  EXPECT_EQ(valueAt(small, 3), 40);
  // A sheet keeps such a list.
  xlsBook book(nullptr, false, false);
  book.reset(true);
  EXPECT_EQ(book.getSheet(0)->frameData.add(new Data(7)), 0);
}

}  // namespace
