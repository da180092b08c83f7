// The advanced filter: criteria rows (and within a row, or across rows),
// comparison texts and formulas, the output through its headers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/edits/xlsAdvancedFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"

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

// The aggregate of one field of the matching rows, as the database
// functions read it.
TEST(AdvancedFilter, AggregateOfAField) {
  FilterBook f;
  // A boolean and an error in the Qty column of rows f and b.
  f.sheet->getOrCreateCell(6, 1)->setBool(true);
  f.sheet->getOrCreateCell(2, 1)->setError(2);  // #DIV/0!
  // City X or Y: a (5), b (#DIV/0!), c (7), d ("n/a"), f (TRUE).
  f.text(0, 4, "City");
  f.text(1, 4, "X");
  f.text(2, 4, "Y");
  xlsAdvancedFilter filter;
  ASSERT_EQ(filter.setListRange(f.book.get(), "A1:C7"), xlsAdvancedFilter::kOk);
  ASSERT_EQ(filter.setCriteriaRange(f.book.get(), "E1:E3"), xlsAdvancedFilter::kOk);
  ASSERT_EQ(filter.run(), xlsAdvancedFilter::kOk);
  ASSERT_EQ(filter.getMatches(), (std::vector<int32_t>{1, 2, 3, 4, 6}));

  struct Case {
    bool alternate;
    xlsOperand field;
    int16_t resultType;
    int32_t numbers, counted, nonEmpty;
    double maximum, minimum, sum, secondSum, squares, product;
  };
  xlsOperand byName, byNumber, none, zero, tooWide, names;
  byName.setText("qty");  // headers match without case
  byNumber.setNumber(2);
  zero.setNumber(0);
  tooWide.setNumber(4);
  names.setText("Name");
  const Case cases[] = {
      // numbers 5 and 7, TRUE as 1 for maximum, minimum, sum and product;
      // the error becomes the result.
      {false, byName, xlsOperand::kError, 2, 2, 5, 7, 1, 13, 12, 74, 35},
      {true, byNumber, xlsOperand::kError, 2, 4, 5, 7, 1, 13, 12, 74, 35},
      // No field: both value counters are the row count.
      {false, none, xlsOperand::kEmpty, 0, 5, 5, -1.7976931348623157e308, 1.7976931348623157e308,
       0, 0, 0, 1},
      // Texts only: counted under the alternate evaluation alone.
      {false, names, xlsOperand::kEmpty, 0, 0, 5, -1.7976931348623157e308,
       1.7976931348623157e308, 0, 0, 0, 1},
      {true, names, xlsOperand::kEmpty, 0, 5, 5, -1.7976931348623157e308, 1.7976931348623157e308,
       0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.type == xlsOperand::kText ? c.field.text : std::to_string(c.field.number));
    filter.setAlternateEvaluation(c.alternate);
    xlsOperand result;
    result.setNumber(99);  // cleared first
    filter.aggregate(&result, c.field);
    EXPECT_EQ(result.type, c.resultType);
    if (c.resultType == xlsOperand::kError) {
      EXPECT_EQ(result.number, 2);
    }
    const xlsAdvancedFilter::Aggregate& a = filter.getAggregate();
    EXPECT_EQ(a.numbers, c.numbers);
    EXPECT_EQ(a.counted, c.counted);
    EXPECT_EQ(a.nonEmpty, c.nonEmpty);
    EXPECT_EQ(a.maximum, c.maximum);
    EXPECT_EQ(a.minimum, c.minimum);
    EXPECT_EQ(a.sum, c.sum);
    EXPECT_EQ(a.secondSum, c.secondSum);
    EXPECT_EQ(a.squares, c.squares);
    EXPECT_EQ(a.product, c.product);
  }
  // The first matching row's value.
  xlsOperand result;
  filter.aggregate(&result, byName);
  EXPECT_EQ(filter.getAggregate().first.type, xlsOperand::kNumber);
  EXPECT_EQ(filter.getAggregate().first.number, 5);
  EXPECT_EQ(filter.getAggregate().column, 1);
  // Field 0, a number past the list's width and an unknown header: #VALUE!.
  xlsOperand unknown;
  unknown.setText("Price");
  for (const xlsOperand& bad : {zero, tooWide, unknown}) {
    filter.aggregate(&result, bad);
    EXPECT_EQ(result.type, xlsOperand::kError);
    EXPECT_EQ(result.number, 3);
    EXPECT_EQ(filter.getAggregate().column, -1);
  }
  // clear forgets the matches: no rows, nothing gathered.
  filter.clear();
  filter.aggregate(&result, byName);
  EXPECT_EQ(result.type, xlsOperand::kEmpty);
  EXPECT_EQ(filter.getAggregate().nonEmpty, 0);
  EXPECT_EQ(filter.getAggregate().first.type, xlsOperand::kEmpty);
}
