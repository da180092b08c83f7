// A line's cell positions: whatever form they are kept in (a byte a
// position for prose, two bytes for a line within 65,536 twips, four
// otherwise), every value reads back as laid out, through every edit, and
// prose takes the small form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/KrTestHeap.h"
#include "kwp/model/text/KwpCellPositions.h"

namespace {

using KwpCellPositionsTest = KrTestHeap;

std::vector<int32_t> ValuesOf(const KwpCellPositions& p) {
  std::vector<int32_t> v;
  for (uint32_t i = 0; i < p.count(); ++i) v.push_back(p.at(i));
  std::vector<int32_t> copied(p.count());
  if (!copied.empty()) p.copyTo(copied.data(), p.count());
  EXPECT_EQ(copied, v) << "copyTo and at agree";
  const KwpCellPositions::Values decoded(p);
  EXPECT_EQ(std::vector<int32_t>(decoded.data(), decoded.data() + decoded.count()), v);
  return v;
}

// Prose: rising by one character's width at a time, across several marks.
std::vector<int32_t> Prose(uint32_t n, int32_t start) {
  std::vector<int32_t> v;
  int32_t x = start;
  for (uint32_t i = 0; i < n; ++i) {
    v.push_back(x);
    x += int32_t(40 + (i * 37) % 216);  // 40 to 255 twips
  }
  return v;
}

struct Form {
  const char* name;
  std::vector<int32_t> values;
  uint32_t largestBytesPerValue;  // of the form they must take
};

std::vector<Form> Forms() {
  std::vector<int32_t> wide = Prose(40, -2000);
  wide[20] += 70000;  // spans more than 65,535 twips
  std::vector<int32_t> rightToLeft = Prose(33, 0);
  std::reverse(rightToLeft.begin(), rightToLeft.end());
  std::vector<int32_t> tab = Prose(17, 1440);
  for (size_t i = 9; i < tab.size(); ++i) tab[i] += 3000;  // a tab's jump
  return {
      {"one", {720}, 1},
      {"prose across marks", Prose(65, 1440), 1},
      {"exactly one mark", Prose(32, 0), 1},
      {"a mark and one", Prose(33, 0), 1},
      {"zero-width cells", {100, 100, 100, 340, 340}, 1},
      {"a step of 255", {0, 100, 355, 400}, 1},
      {"a step of 256", {0, 100, 356, 400}, 2},
      {"negative start", Prose(20, -500), 1},
      {"right to left", rightToLeft, 2},
      {"a tab", tab, 2},
      {"wide", wide, 4},
      {"extremes",
       {std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max()},
       4},
  };
}

TEST_F(KwpCellPositionsTest, EveryFormGivesBackItsValues) {
  for (const Form& f : Forms()) {
    SCOPED_TRACE(f.name);
    KwpCellPositions p;
    ASSERT_TRUE(p.assign(f.values.data(), uint32_t(f.values.size())));
    EXPECT_EQ(ValuesOf(p), f.values);
    const size_t n = f.values.size();
    const size_t marks = f.largestBytesPerValue == 1 ? 2 * ((n + 31) / 32) : 0;
    EXPECT_LE(p.storageBytes(), 8 + marks + f.largestBytesPerValue * n);
    EXPECT_EQ(p.at(p.count()), 0) << "past the end";
    KwpCellPositions copy;
    ASSERT_TRUE(copy.duplicate(p));
    EXPECT_EQ(ValuesOf(copy), f.values);
  }
  KwpCellPositions empty;
  EXPECT_EQ(empty.count(), 0u);
  EXPECT_EQ(empty.at(0), 0);
  EXPECT_TRUE(empty.assign(nullptr, 0));
  EXPECT_EQ(empty.storageBytes(), 0u);
}

// A line of 60 prose characters takes about a byte a position, not four.
TEST_F(KwpCellPositionsTest, ProseTakesAboutAByteAPosition) {
  const std::vector<int32_t> v = Prose(61, 1440);
  KwpCellPositions p;
  ASSERT_TRUE(p.assign(v.data(), uint32_t(v.size())));
  EXPECT_LE(p.storageBytes(), 8u + 4u + 61u);
}

// Edits change the form when the values ask for it: a set, an insert or a
// shift that breaks the rising steps, and the ones that restore them.
TEST_F(KwpCellPositionsTest, EditsKeepEveryOtherValueWhateverTheForm) {
  for (const Form& f : Forms()) {
    SCOPED_TRACE(f.name);
    std::vector<int32_t> want = f.values;
    KwpCellPositions p;
    ASSERT_TRUE(p.assign(want.data(), uint32_t(want.size())));
    const uint32_t mid = uint32_t(want.size() / 2);
    struct Step {
      const char* what;
      bool (*apply)(KwpCellPositions&, std::vector<int32_t>&, uint32_t);
    } steps[] = {
        {"set down",
         [](KwpCellPositions& q, std::vector<int32_t>& w, uint32_t i) {
           w[i] -= 9000;
           return q.set(i, w[i]);
         }},
        {"set back",
         [](KwpCellPositions& q, std::vector<int32_t>& w, uint32_t i) {
           w[i] += 9000;
           return q.set(i, w[i]);
         }},
        {"insert at the front",
         [](KwpCellPositions& q, std::vector<int32_t>& w, uint32_t) {
           w.insert(w.begin(), 5);
           return q.insertAt(0, 5);
         }},
        {"insert at the end",
         [](KwpCellPositions& q, std::vector<int32_t>& w, uint32_t) {
           w.push_back(w.back());
           return q.insertAt(uint32_t(w.size() - 1), w.back());
         }},
        {"erase the front",
         [](KwpCellPositions& q, std::vector<int32_t>& w, uint32_t) {
           w.erase(w.begin());
           return q.eraseAt(0);
         }},
        {"shift all",
         [](KwpCellPositions& q, std::vector<int32_t>& w, uint32_t) {
           for (int32_t& x : w) x = int32_t(uint32_t(x) + 250u);
           return q.shift(250, uint32_t(w.size()));
         }},
        {"shift the first half",
         [](KwpCellPositions& q, std::vector<int32_t>& w, uint32_t i) {
           for (uint32_t k = 0; k < i; ++k) w[k] = int32_t(uint32_t(w[k]) - 30u);
           return q.shift(-30, i);
         }},
        {"truncate",
         [](KwpCellPositions& q, std::vector<int32_t>& w, uint32_t i) {
           w.resize(i + 1);
           return q.truncate(i + 1);
         }},
    };
    for (const Step& s : steps) {
      ASSERT_TRUE(s.apply(p, want, std::min<uint32_t>(mid, uint32_t(want.size()) - 1))) << s.what;
      ASSERT_EQ(ValuesOf(p), want) << s.what;
    }
    EXPECT_FALSE(p.set(p.count(), 1));
    EXPECT_FALSE(p.eraseAt(p.count()));
    EXPECT_FALSE(p.insertAt(p.count() + 1, 1));
    EXPECT_EQ(ValuesOf(p), want) << "refused edits change nothing";
  }
}

// A line longer than the edits' own room on the stack edits as well.
TEST_F(KwpCellPositionsTest, LongLinesEditAndDecodeAsShortOnes) {
  std::vector<int32_t> want = Prose(1000, 0);
  KwpCellPositions p;
  ASSERT_TRUE(p.assign(want.data(), uint32_t(want.size())));
  want.erase(want.begin() + 700);
  ASSERT_TRUE(p.eraseAt(700));
  want.insert(want.begin() + 3, 77);
  ASSERT_TRUE(p.insertAt(3, 77));
  EXPECT_EQ(ValuesOf(p), want);
}

}  // namespace
