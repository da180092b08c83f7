// The advanced filter: criteria rows (and within a row, or across rows),
// comparison texts and formulas, the output through its headers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/xlsAdvancedFilter.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsCellRecord.h"
#include "sheet/xlsSheet.h"

namespace {

struct FilterBook {
  std::unique_ptr<xlsBook> book = std::make_unique<xlsBook>(nullptr, false, false);
  xlsSheet* sheet = nullptr;
  FilterBook() {
    xlsSetLargeGrid(false);
    book->reset(true);
    sheet = book->getSheet(0);
    sheet->setName(KrString("Data"));
    book->addSheet(1)->setName(KrString("Other"));
    const char* names[] = {"Name", "a", "b", "c", "d", "e", "f"};
    const double qty[] = {0, 5, 12, 7, -1, 20, 3};
    const char* city[] = {"City", "X", "Y", "X", "X", "Z", "Y"};
    for (int32_t r = 0; r < 7; ++r) {
      text(r, 0, names[r]);
      if (r == 0)
        text(0, 1, "Qty");
      else if (r == 4)
        text(4, 1, "n/a");  // a text where numbers stand
      else
        sheet->getOrCreateCell(r, 1)->setNumber(qty[r]);
      text(r, 2, city[r]);
    }
  }
  void text(int32_t r, int32_t c, const char* t) {
    sheet->getOrCreateCell(r, c)->setString(KrString(t));
  }
  std::string at(int32_t r, int32_t c) const {
    const xlsCellRecord* cell = sheet->getCell(r, c);
    if (cell == nullptr || cell->getType() == xlsValue::kEmpty) return "";
    if (cell->getType() == xlsValue::kNumber) return std::to_string(static_cast<int>(cell->getNumber()));
    std::string out;
    for (int32_t i = 0; cell->getText() != nullptr && i < cell->getText()->getLength(); ++i)
      out += static_cast<char>(cell->getText()->charAt(i));
    return out;
  }
};

TEST(AdvancedFilter, CriteriaRowsAndTheOutput) {
  FilterBook f;
  // E1:F3: Qty >= 5 and City X, or Qty > 15.
  f.text(0, 4, "Qty");
  f.text(0, 5, "City");
  f.text(1, 4, ">=5");
  f.text(1, 5, "X");
  f.text(2, 4, ">15");
  // The output header H1:I1 (one row: everything below is cleared first).
  f.text(0, 7, "City");
  f.text(0, 8, "Name");
  f.text(30, 7, "stale");
  xlsAdvancedFilter filter;
  ASSERT_EQ(filter.setListRange(f.book.get(), "A1:C7"), xlsAdvancedFilter::kOk);
  ASSERT_EQ(filter.setCriteriaRange(f.book.get(), "Data!$E$1:$F$3"), xlsAdvancedFilter::kOk);
  ASSERT_EQ(filter.setOutputRange(f.book.get(), "H1:I1"), xlsAdvancedFilter::kOk);
  ASSERT_EQ(filter.run(), xlsAdvancedFilter::kOk);
  // a (5, X), c (7, X), e (20); d's "n/a" is no number for ">=5".
  EXPECT_EQ(filter.getMatches(), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(f.at(1, 7) + f.at(1, 8), "Xa");
  EXPECT_EQ(f.at(2, 7) + f.at(2, 8), "Xc");
  EXPECT_EQ(f.at(3, 7) + f.at(3, 8), "Ze");
  EXPECT_EQ(f.at(4, 7), "");
  EXPECT_EQ(f.at(30, 7), "");
}

TEST(AdvancedFilter, ConditionsTextsAndFormulas) {
  static const struct {
    const char* header;
    const char* condition;
    std::vector<int32_t> rows;
  } cases[] = {
      {"Name", "a", {1}},              // without an operator: equal only
      {"Name", "<>a", {2, 3, 4, 5, 6}},
      {"name", "<c", {1, 2}},          // headers and texts without case
      {"Qty", "<=7", {1, 3, 6}},
      {"Qty", "=12", {2}},
      {"City", ">X", {2, 5, 6}},     // Y and Z
  };
  for (const auto& c : cases) {
    FilterBook f;
    f.text(0, 4, c.header);
    f.text(1, 4, c.condition);
    xlsAdvancedFilter filter;
    ASSERT_EQ(filter.setListRange(f.book.get(), "A1:C7"), 0);
    ASSERT_EQ(filter.setCriteriaRange(f.book.get(), "E1:E2"), 0);
    ASSERT_EQ(filter.run(), 0) << c.condition;
    EXPECT_EQ(filter.getMatches(), c.rows) << c.header << " " << c.condition;
  }
  // A formula written for the list's first row, moved down the list.
  FilterBook f;
  f.text(0, 4, "Qty");
  xlsFormulaContext* context = f.book->getFormulaContext();
  int16_t error = 0;
  const xlsFormula* formula = context->compileFormula(f.book.get(), 0, 1, 4, "B2>10", &error);
  ASSERT_EQ(error, 0);
  auto* cell = static_cast<xlsFormulaCell*>(context->createFormulaCell(f.sheet, 1, 4));
  cell->swapFormula(formula);
  f.sheet->ensureCells(1, 4, 1, 4, xlsCellRecord::kDefaultFormat);
  xlsCellRecord* old = f.sheet->getCell(1, 4);
  f.sheet->setCellAt(1, 4, cell);
  if (old != nullptr) old->release();
  cell->setBool(false);
  xlsAdvancedFilter filter;
  ASSERT_EQ(filter.setListRange(f.book.get(), "A1:C7"), 0);
  ASSERT_EQ(filter.setCriteriaRange(f.book.get(), "E1:E2"), 0);
  ASSERT_EQ(filter.run(), 0);
  // 12, 20, and d's text (a text compares above every number).
  EXPECT_EQ(filter.getMatches(), (std::vector<int32_t>{2, 4, 5}));
}

TEST(AdvancedFilter, BadRangesAndHeadersFailClearly) {
  FilterBook f;
  xlsAdvancedFilter filter;
  EXPECT_EQ(filter.setListRange(f.book.get(), "A1:C7,E1"), xlsAdvancedFilter::kNotOneRange);
  EXPECT_EQ(filter.setListRange(f.book.get(), "1+"), xlsAdvancedFilter::kNotOneRange);
  EXPECT_EQ(filter.setListRange(f.book.get(), "[Other.xls]Data!A1:B2"),
            xlsAdvancedFilter::kOtherWorkbook);
  EXPECT_EQ(filter.setListRange(f.book.get(), "Other!A1:B2"), xlsAdvancedFilter::kOk);
  EXPECT_EQ(filter.run(), xlsAdvancedFilter::kBadCriteria);  // no criteria
  ASSERT_EQ(filter.setListRange(f.book.get(), "A1:C7"), 0);
  f.text(0, 4, "Nope");
  f.text(1, 4, "1");
  ASSERT_EQ(filter.setCriteriaRange(f.book.get(), "E1:E2"), 0);
  EXPECT_EQ(filter.run(), xlsAdvancedFilter::kBadCriteria);
  f.sheet->getOrCreateCell(0, 4)->setNumber(3);  // a header that is no text
  EXPECT_EQ(filter.run(), xlsAdvancedFilter::kBadCriteria);
  // A criteria range of whole columns is walked only as far as the sheet
  // goes; its empty rows are alternatives without conditions: every record.
  f.text(0, 4, "City");
  f.text(1, 4, "Y");
  ASSERT_EQ(filter.setCriteriaRange(f.book.get(), "E:E"), 0);
  ASSERT_EQ(filter.run(), 0);
  EXPECT_EQ(filter.getMatches(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(filter.setCriteriaRange(f.book.get(), "E1:E2"), 0);
  ASSERT_EQ(filter.run(), 0);
  EXPECT_EQ(filter.getMatches(), (std::vector<int32_t>{2, 6}));
}

}  // namespace
