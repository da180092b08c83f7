// What a formula's holders ask of it through its handle: the anchor's
// bounds, a new anchor filed again in the formula manager, the used mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaManager.h"

namespace {

const xlsFormula* Compile(xlsFormulaManager& manager, const char* text) {
  int16_t error = -1;
  const xlsFormula* f = manager.compileFormula(nullptr, 0, 0, 0, text, &error);
  EXPECT_EQ(error, 0) << text;
  return f;
}

}  // namespace

TEST(FormulaHandle, BoundsComeFromTheFirstToken) {
  xlsFormulaManager manager;
  struct Case {
    const char* text;
    int32_t firstRow, firstColumn, lastRow, lastColumn;
  };
  const Case cases[] = {
      {"B3:D7", 2, 1, 6, 3},
      {"$C$4+1", 3, 2, 3, 2},  // a cell answers itself for both corners
      {"1+B2", -1, -1, -1, -1},
      {"SUM(A1:A3)", 0, 0, 2, 0},  // the call's area comes first in the chain
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const xlsFormula* f = Compile(manager, c.text);
    ASSERT_NE(f, nullptr);
    const xlsFormulaHandle* handle = f;
    EXPECT_EQ(handle->getFirstRow(), c.firstRow);
    EXPECT_EQ(handle->getFirstColumn(), c.firstColumn);
    EXPECT_EQ(handle->getLastRow(), c.lastRow);
    EXPECT_EQ(handle->getLastColumn(), c.lastColumn);
  }
  xlsFormula empty;
  empty.setAnchor(&manager, 1, 1, 2, 2);  // nothing to hold the anchor
  EXPECT_TRUE(empty.tokens.empty());
  EXPECT_EQ(empty.getFirstRow(), -1);
  EXPECT_EQ(empty.getLastColumn(), -1);
}

// After a new anchor the manager finds the formula under what it now says:
// an equal formula compiled later is the same object, and it is the last
// one held.
TEST(FormulaHandle, ANewAnchorIsFiledAgain) {
  xlsFormulaManager manager;
  const xlsFormula* moved = Compile(manager, "C3:D4");
  const xlsFormula* other = Compile(manager, "E5");
  ASSERT_NE(moved, other);
  ASSERT_EQ(manager.getFormulaAt(0), moved);
  const size_t count = manager.getFormulaCount();
  xlsFormulaHandle* handle = const_cast<xlsFormula*>(moved);
  handle->setAnchor(&manager, 10, 2, 12, 3);
  EXPECT_EQ(handle->getFirstRow(), 10);
  EXPECT_EQ(handle->getFirstColumn(), 2);
  EXPECT_EQ(handle->getLastRow(), 12);
  EXPECT_EQ(handle->getLastColumn(), 3);
  EXPECT_EQ(moved->toText(), "C11:D13");
  EXPECT_EQ(manager.getFormulaCount(), count);
  EXPECT_EQ(manager.getFormulaAt(count - 1), moved);
  EXPECT_EQ(Compile(manager, "C11:D13"), moved);
  EXPECT_EQ(Compile(manager, "E5"), other);
  EXPECT_EQ(manager.getFormulaCount(), count);
  // The old text is a formula of its own now.
  EXPECT_NE(Compile(manager, "C3:D4"), moved);
  EXPECT_EQ(manager.getFormulaCount(), count + 1);

  // A formula the manager does not hold changes alone.
  xlsFormula loose = *other;
  loose.setAnchor(&manager, 0, 0, 0, 0);
  EXPECT_EQ(loose.toText(), "A1");
  EXPECT_EQ(manager.getFormulaCount(), count + 1);
  EXPECT_EQ(Compile(manager, "E5"), other);
}

// Every held formula given a new anchor in turn, from the middle, the
// last and the first place of the held list: each is filed under its new
// text, every other one is still found under its own, and none is lost
// or held twice.
TEST(FormulaHandle, EveryFormulaOfAListTakesANewAnchorInTurn) {
  xlsFormulaManager manager;
  constexpr int32_t kHeld = 200;
  std::vector<const xlsFormula*> held;
  for (int32_t i = 0; i < kHeld; ++i) held.push_back(Compile(manager, ("$A$" + std::to_string(i + 1)).c_str()));
  const size_t count = manager.getFormulaCount();
  // Middle, last, first, then the rest in an odd order.
  std::vector<int32_t> turn = {kHeld / 2, kHeld - 1, 0};
  for (int32_t i = 1; i < kHeld - 1; i += 2) turn.push_back(i);
  for (int32_t i = kHeld - 2; i > 0; i -= 2)
    if (i != kHeld / 2) turn.push_back(i);
  for (int32_t i : turn) {
    const_cast<xlsFormula*>(held[static_cast<size_t>(i)])->setAnchor(&manager, 1000 + i, 3, 1000 + i, 3);
    ASSERT_EQ(manager.getFormulaCount(), count) << i;
  }
  for (int32_t i = 0; i < kHeld; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Compile(manager, ("$D$" + std::to_string(1001 + i)).c_str()), held[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(manager.getFormulaCount(), count);
  std::vector<const xlsFormula*> listed;
  for (size_t i = 0; i < manager.getFormulaCount(); ++i) listed.push_back(manager.getFormulaAt(i));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
}

TEST(FormulaHandle, MarkUsedMarksOnce) {
  xlsFormulaManager manager;
  xlsFormulaHandle* handle = const_cast<xlsFormula*>(Compile(manager, "A1*2"));
  EXPECT_EQ(handle->getState(), -1);
  handle->markUsed();
  EXPECT_EQ(handle->getState(), -2);
  handle->markUsed();
  EXPECT_EQ(handle->getState(), -2);
}
