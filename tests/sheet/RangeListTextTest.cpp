// Reference texts read into the areas they name.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsModelLists.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"

namespace {

TEST(RangeListText, ReferencesBecomeAreas) {
  // This grid has 65536 rows, which is why "C:D" is expected to end at row index 65535.
  xlsSetLargeGrid(false);
  auto book = std::make_unique<xlsBook>(nullptr, false, false);
  book->reset(true);
  book->setOwner(nullptr);
  book->addSheet(1);
  book->getSheet(0)->setName(KrString("First"));
  book->getSheet(1)->setName(KrString("Other"));
  ASSERT_NE(book->getFormulaContext(), nullptr);
  struct Case {
    const char* text;
    std::vector<xlsRange> expected;  // empty: refused
  };
  // Bounds are zero-based, in the order first row, first column, last row, last column: "$B$2:C5"
  // gives rows 1 to 4 and columns 1 to 2, the dollar signs making no difference.
  const Case cases[] = {
      {"A1", {xlsRange(0, 0, 0, 0)}},
      {"$B$2:C5", {xlsRange(1, 1, 4, 2)}},
      {"(A1:B2,D4)", {xlsRange(0, 0, 1, 1), xlsRange(3, 3, 3, 3)}},
      {"C:D", {xlsRange(0, 2, 65535, 3)}},  // held to the workbook's grid
      {"Other!A1", {}},  // another sheet
      {"1+2", {}},
      {"SUM(A1)", {}},
      {"", {}},
      {"A1 B1", {}},  // an intersection names no list
  };
  for (const Case& c : cases) {
    xlsRangeList list;
    list.add(new xlsRange(9, 9, 9, 9));  // emptied whatever happens
    // Texts are read for sheet 0, "First", so "Other!A1" is refused although that sheet exists.
    const bool ok = book->parseRangeList(0, KrString(c.text), &list);
    EXPECT_EQ(ok, !c.expected.empty()) << c.text;
    // A refused text must leave no areas, not even the one added above. A wrong count ends the
    // test here, because the loop below indexes the list by the expected size.
    ASSERT_EQ(list.getCount(), static_cast<int32_t>(c.expected.size())) << c.text;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const auto* r = static_cast<const xlsRange*>(list.getAt(static_cast<int32_t>(i)));
      EXPECT_TRUE(r->equals(c.expected[i])) << c.text << " " << i << ": " << r->row1 << "," << r->col1 << ","
                                            << r->row2 << "," << r->col2;
    }
  }
  // "A1" was accepted above, so only the null list can make this call fail.
  EXPECT_FALSE(book->parseRangeList(0, KrString("A1"), nullptr));
}

}  // namespace
