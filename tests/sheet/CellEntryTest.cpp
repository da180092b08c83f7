// Cell entry: typed texts into formulas, numbers and texts, the format
// adjustments that follow, the validation check that puts the previous cell
// back, and the number format a formula cell takes from its result.
#include <gtest/gtest.h>

#include <string>

#include "SheetTestHelpers.h"
#include "platform/BSettings.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsCellRecord.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsSheetFormulaOperations.h"

namespace {
class CellEntryTest : public ::testing::Test {
 protected:
  CellEntryTest() {
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    book->getSheet(0)->setName(KrString("Sheet1"));
    sheet = book->getSheet(0);
    book->automaticCalculation = 1;
  }
  ~CellEntryTest() override { delete book; }

  int32_t enter(int32_t row, int32_t col, const std::string& text, bool editFlag = false) {
    return sheet->enterText(row, col, SheetKr(text), -1, editFlag);
  }
  std::string shown(int32_t row, int32_t col) {
    return SheetUtf8(xlsTextBuffer(sheet->getPlainTextString(row, col)));
  }
  std::string formatCode(int32_t row, int32_t col) {
    const xlsNumFormat* nf = book->getNumberFormatOfCell(sheet->getCell(row, col));
    if (nf == nullptr) return "<none>";
    xlsTextBuffer code;
    nf->writeCode(nullptr, &code, 0);
    return SheetUtf8(code);
  }
  // Gives the cell a number format by entering a value and changing its cell format.
  void formatCell(int32_t row, int32_t col, const char* code) {
    sheet->ensureCells(row, col, row, col, xlsCellRecord::kDefaultFormat);
    xlsCellRecord* cell = sheet->getCell(row, col);
    int32_t index = book->findNumberFormat(KrString(code));
    if (index < 0) {
      index = book->getNumberFormatCount() < 164 ? 164 : book->getNumberFormatCount();
      xlsNumFormat* nf = new xlsNumFormat(0, index);
      ASSERT_TRUE(nf->parse(book->getNumFormatContext(), KrString(code), nullptr, 0x300));
      book->ensureNumberFormatCount(index + 1);
      book->setNumberFormatAt(index, nf);
    }
    xlsCellFormat* copy = static_cast<xlsCellFormat*>(book->getCellFormatOf(cell)->clone(nullptr));
    copy->formatIndex = static_cast<uint16_t>(index);
    copy->numberUsed = 1;
    cell->setFormatIndex(static_cast<uint16_t>(book->registerCellFormat(copy)));
  }
  void setRule(int32_t row, int32_t col, const char* rule, const char* message) {
    sheet->ensureCells(row, col, row, col, xlsCellRecord::kDefaultFormat);
    xlsCellRecord* cell = sheet->getCell(row, col);
    xlsValidation* v = new xlsValidation();
    v->ruleText = rule;
    v->message = KrString(message);
    const int32_t entry = book->addValidation(v);
    xlsCellFormat* copy = static_cast<xlsCellFormat*>(book->getCellFormatOf(cell)->clone(nullptr));
    copy->validationIndex = entry;
    cell->setFormatIndex(static_cast<uint16_t>(book->registerCellFormat(copy)));
  }

  xlsBook* book = nullptr;
  xlsSheet* sheet = nullptr;
};

TEST_F(CellEntryTest, TypedTextsBecomeFormulasNumbersOrText) {
  struct Case {
    const char* typed;
    bool editFlag;
    int32_t result;
    bool formula;
    const char* shown;
  } cases[] = {
      {"=1/0", false, 1, true, "#DIV/0!"},  {"=2*3+1", false, 1, true, "7"},
      {"{=SUM(1,2)}", false, 1, true, "3"}, {"12.5", false, 1, false, "12.5"},
      {"TRUE", false, 1, false, "TRUE"},    {"hello", false, 1, false, "hello"},
      {"'123", false, 1, false, "123"},     {"=", true, 1, false, "="},
      {"=SUM(", false, 0, false, ""},
  };
  int32_t row = 0;
  for (const Case& k : cases) {
    EXPECT_EQ(enter(row, 0, k.typed, k.editFlag), k.result) << k.typed;
    const xlsCellRecord* cell = sheet->getCell(row, 0);
    ASSERT_NE(cell, nullptr) << k.typed;
    EXPECT_EQ(cell->isFormula(), k.formula) << k.typed;
    EXPECT_EQ(shown(row, 0), k.shown) << k.typed;
    ++row;
  }
  // A number typed after the quoted one clears the quote prefix again.
  EXPECT_EQ(book->getCellFormatOf(sheet->getCell(6, 0))->prefix, 1);
  EXPECT_TRUE(sheet->getCell(6, 0)->getType() == xlsValue::kText);
  enter(6, 0, "123");
  EXPECT_EQ(book->getCellFormatOf(sheet->getCell(6, 0))->prefix, 0);
  EXPECT_TRUE(sheet->getCell(6, 0)->isNumber());
  // A value typed over a formula makes a value cell; a formula over a value a formula cell.
  enter(0, 0, "4");
  EXPECT_FALSE(sheet->getCell(0, 0)->isFormula());
  enter(0, 1, "=A1*2");
  EXPECT_EQ(shown(0, 1), "8");
  enter(0, 0, "5");
  EXPECT_EQ(shown(0, 1), "10");  // the dependant follows
}

TEST_F(CellEntryTest, TextFormatPercentAndLineBreaks) {
  formatCell(0, 0, "@");
  formatCell(1, 0, "@");
  formatCell(2, 0, "@");
  EXPECT_EQ(enter(0, 0, "1e400"), 1);
  EXPECT_EQ(enter(1, 0, "3/4"), 1);
  EXPECT_EQ(enter(2, 0, "=1+1"), 1);
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(sheet->getCell(r, 0)->getType(), xlsValue::kText) << r;
    EXPECT_FALSE(sheet->getCell(r, 0)->isFormula()) << r;
  }
  EXPECT_EQ(shown(1, 0), "3/4");
  formatCell(3, 0, "0%");
  enter(3, 0, "5");
  EXPECT_DOUBLE_EQ(sheet->getCell(3, 0)->getNumber(), 0.05);
  formatCell(4, 0, "0%");
  enter(4, 0, "5%");
  EXPECT_DOUBLE_EQ(sheet->getCell(4, 0)->getNumber(), 0.05);
  enter(5, 0, "one\ntwo");
  EXPECT_EQ(book->getCellFormatOf(sheet->getCell(5, 0))->wrap, 1);
  // Text beyond 32,767 units is refused and the cell left as it was.
  enter(7, 0, "keep");
  EXPECT_EQ(book->getCellFormatOf(sheet->getCell(7, 0))->wrap, 0);
  EXPECT_EQ(enter(7, 0, std::string(32768, 'x')), 0);
  EXPECT_EQ(shown(7, 0), "keep");
}

TEST_F(CellEntryTest, RefusedValidationPutsThePreviousCellBack) {
  enter(1, 1, "20");
  setRule(1, 1, "B2>10", "");
  xlsCellRecord* before = sheet->getCell(1, 1);
  EXPECT_EQ(enter(1, 1, "5"), 1);
  EXPECT_EQ(sheet->getCell(1, 1), before);  // the same cell object
  EXPECT_EQ(sheet->getCell(1, 1)->getNumber(), 20);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(sheet->getLastEntryMessage())),
            "Validation rule B2>10 failed.");
  EXPECT_EQ(enter(1, 1, "15"), 1);
  EXPECT_EQ(sheet->getCell(1, 1)->getNumber(), 15);
  // No formula goes into a cell with a rule.
  EXPECT_EQ(enter(1, 1, "=30"), 0);
  EXPECT_EQ(sheet->getCell(1, 1)->getNumber(), 15);
  // The rule's own message, and a rule whose result is text.
  enter(2, 2, "1");
  setRule(2, 2, "C3<0", "Only negative numbers");
  enter(2, 2, "7");
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(sheet->getLastEntryMessage())), "Only negative numbers");
  EXPECT_EQ(sheet->getCell(2, 2)->getNumber(), 1);
  enter(3, 3, "1");
  setRule(3, 3, "IF(D4>5,TRUE,\"too small\")", "");
  enter(3, 3, "2");
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(sheet->getLastEntryMessage())), "too small");
  EXPECT_EQ(sheet->getCell(3, 3)->getNumber(), 1);
}

TEST_F(CellEntryTest, FormulaCellsTakeANumberFormatFromTheirResult) {
  enter(0, 0, "=DATE(2012,3,4)");
  EXPECT_EQ(formatCode(0, 0), BGetLocale() == 1 ? "yyyy-mm-dd" : "mm/dd/yyyy");
  enter(1, 0, "=NOW()");
  EXPECT_EQ(formatCode(1, 0), BGetLocale() == 1 ? "yyyy-mm-dd h:mm" : "h:mm mm/dd/yyyy");
  // A formula reading the date cell takes its format; a sum ends in a call without one.
  enter(2, 0, "=A1+1");
  EXPECT_EQ(formatCode(2, 0), formatCode(0, 0));
  enter(3, 0, "=SUM(A1:A3)");
  EXPECT_EQ(formatCode(3, 0), "General");
  // Number and currency: the currency wins; currency and date: the first.
  formatCell(0, 2, "0.00");
  formatCell(0, 3, "\"$\"#,##0.00");
  enter(0, 2, "1");
  enter(0, 3, "2");
  enter(1, 2, "=C1+D1");
  EXPECT_EQ(formatCode(1, 2), "\"$\"#,##0.00");
  enter(1, 3, "=D1+A1");
  EXPECT_EQ(formatCode(1, 3), "\"$\"#,##0.00");
  // Text cells are never the model; a cell with a format of its own keeps it.
  formatCell(0, 4, "@");
  enter(0, 4, "abc");
  enter(1, 4, "=E1&\"x\"");
  EXPECT_EQ(formatCode(1, 4), "General");
  formatCell(2, 4, "0.000");
  enter(2, 4, "=A1+1");
  EXPECT_EQ(formatCode(2, 4), "0.000");
}
}  // namespace

namespace {
TEST_F(CellEntryTest, SheetNamesAndNewSheetDefaults) {
  book->addSheet(book->getCount());
  book->addSheet(book->getCount());
  book->getSheet(1)->setName(KrString("Sheet3"));
  book->getSheet(2)->setName(KrString(""));
  // The third sheet's own position gives 3, which is taken: Sheet4.
  book->getSheet(2)->setupNewSheet(false);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(book->getSheet(2)->getName())), "Sheet4");
  EXPECT_GE(book->highestDefaultSheet, 4);
  // A rename to another sheet's name in other letter case is refused; to its own name a no-op.
  EXPECT_EQ(book->getSheet(2)->renameSheet(KrString("SHEET3")), -1);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(book->getSheet(2)->getName())), "Sheet4");
  EXPECT_EQ(book->getSheet(2)->renameSheet(KrString("Sheet4")), 0);
  const int32_t before = book->modificationCounter;
  EXPECT_EQ(book->getSheet(2)->renameSheet(KrString("Totals")), 1);
  EXPECT_GT(book->modificationCounter, before);
  // An empty name over an empty name changes nothing.
  xlsSheet* blank = book->getSheet(1);
  blank->setName(KrString(""));
  const int32_t counted = book->modificationCounter;
  EXPECT_EQ(blank->setName(KrString(""), true, true), 0);
  EXPECT_EQ(book->modificationCounter, counted);
}
}  // namespace

namespace {
// The aggregates that look at all their numbers at once.
TEST_F(CellEntryTest, CollectingAggregates) {
  const char* values[] = {"1", "2", "3", "4", "10"};
  for (int32_t r = 0; r < 5; ++r) enter(r, 0, values[r]);
  enter(5, 0, "text");
  struct Case {
    const char* formula;
    const char* shown;
  } cases[] = {
      {"=MEDIAN(A1:A6)", "3"},
      {"=MEDIAN(A1:A4)", "2.5"},
      {"=LARGE(A1:A6,2)", "4"},
      {"=SMALL(A1:A6,1)", "1"},
      {"=LARGE(A1:A6,6)", "#NUM!"},
      {"=SMALL(A1:A6,0)", "#NUM!"},
      {"=DEVSQ(A1:A5)", "50"},
      {"=AVEDEV(A1:A5)", "2.4"},
      {"=HARMEAN(1,2,4)", "1.71428571428571"},
      {"=HARMEAN(1,0)", "#NUM!"},
      {"=SKEW(1,2,3)", "0"},
      {"=KURT(1,2,3)", "#DIV/0!"},
      {"=MEDIAN(C1:C3)", "#NUM!"},
      {"=MEDIAN(1,\"x\")", "#VALUE!"},
      {"=LARGE(A1:A5,\"x\")", "#VALUE!"},
      {"=MEDIAN(A1,1/0)", "#DIV/0!"},
  };
  int32_t row = 10;
  for (const Case& k : cases) {
    enter(row, 1, k.formula);
    EXPECT_EQ(shown(row, 1), k.shown) << k.formula;
    ++row;
  }
}
}  // namespace

namespace {
// Two arrays read in parallel (y in column A, x = 2y in column B), and SUMPRODUCT.
TEST_F(CellEntryTest, PairFunctionsAndSumProduct) {
  const char* values[] = {"1", "2", "3", "4", "10"};
  for (int32_t r = 0; r < 5; ++r) {
    enter(r, 0, values[r]);
    enter(r, 1, std::to_string(2 * std::stoi(values[r])));
  }
  enter(1, 4, "=1/0");
  struct Case {
    const char* formula;
    const char* shown;
  } cases[] = {
      {"=SLOPE(A1:A5,B1:B5)", "0.5"},     {"=INTERCEPT(A1:A5,B1:B5)", "0"},
      {"=CORREL(A1:A5,B1:B5)", "1"},      {"=RSQ(A1:A5,B1:B5)", "1"},
      {"=COVAR(A1:A5,B1:B5)", "20"},      {"=FORECAST(30,A1:A5,B1:B5)", "15"},
      {"=STEYX(A1:A5,B1:B5)", "0"},       {"=SUMPRODUCT(A1:A5,B1:B5)", "260"},
      {"=SUMXMY2(A1:A5,B1:B5)", "130"},   {"=SUMX2MY2(A1:A5,B1:B5)", "-390"},
      {"=SUMX2PY2(A1:A5,B1:B5)", "650"},  {"=SUMPRODUCT(A1:A5,B1:B4)", "#VALUE!"},
      {"=CORREL(A1:A5,B1:B4)", "#N/A"},   {"=SLOPE(C1:C3,D1:D3)", "#DIV/0!"},
      {"=SUMPRODUCT({1,2},{3,4})", "11"}, {"=SUMPRODUCT(A1:A2,E1:E2)", "#DIV/0!"},
  };
  int32_t row = 10;
  for (const Case& k : cases) {
    enter(row, 3, k.formula);
    EXPECT_EQ(shown(row, 3), k.shown) << k.formula;
    ++row;
  }
}
}  // namespace

namespace {

TEST_F(CellEntryTest, BlockNumberFormatsAndInvalidatedFormulas) {
  ASSERT_EQ(enter(0, 0, "1"), 1);
  ASSERT_EQ(enter(1, 0, "2"), 1);
  ASSERT_EQ(enter(2, 0, "abc"), 1);
  ASSERT_EQ(enter(0, 1, "=A1*2"), 1);
  book->recalculate(false);
  EXPECT_EQ(shown(0, 1), "2");

  // The existing cells of the block take the format; cells of one format
  // share the new one; rows and columns past the sheet's cells are cut.
  const int32_t percent = book->findNumberFormat(KrString("0.00%"));
  ASSERT_GE(percent, 0);
  EXPECT_EQ(xlsApplyNumberFormat(sheet, xlsRange(0, 0, 70000, 300), percent), 4);
  EXPECT_EQ(formatCode(0, 0), "0.00%");
  EXPECT_EQ(formatCode(0, 1), "0.00%");
  EXPECT_EQ(sheet->getCell(0, 0)->getFormatIndex(), sheet->getCell(1, 0)->getFormatIndex());
  EXPECT_TRUE(book->getCellFormatOf(sheet->getCell(0, 0))->numberUsed);
  EXPECT_EQ(formatCode(2, 0), "0.00%");
  EXPECT_EQ(sheet->getCell(5, 0), nullptr);  // no cell made
  // An index the workbook lacks changes nothing.
  EXPECT_EQ(xlsApplyNumberFormat(sheet, xlsRange(0, 0, 0, 0), 9999), -1);
  EXPECT_EQ(xlsApplyNumberFormat(sheet, xlsRange(0, 0, 0, 0), -1), -1);
  EXPECT_EQ(formatCode(0, 0), "0.00%");

  // A value changed behind the engine's back: the formulas compute again
  // once the sheet's formulas are invalidated.
  sheet->getCell(0, 0)->setNumber(5);
  book->recalculate(false);
  EXPECT_EQ(sheet->getCell(0, 1)->getNumber(), 2);
  EXPECT_TRUE(xlsInvalidateFormulas(sheet));
  book->recalculate(false);
  EXPECT_EQ(sheet->getCell(0, 1)->getNumber(), 10);
  // A sheet without formulas: nothing to do.
  EXPECT_FALSE(xlsInvalidateFormulas(book->addSheet(1)));
  EXPECT_FALSE(xlsInvalidateFormulas(nullptr));
}

}  // namespace
