// Cell entry: typed texts into formulas, numbers and texts, the format
// adjustments that follow, the validation check that puts the previous cell
// back, and the number format a formula cell takes from its result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SheetTestHelpers.h"
#include "platform/BSettings.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/edits/xlsSheetFormulaOperations.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/paint/xlsSheetWindow.h"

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
    if (k.result == 0) {
      // A refused formula leaves the cell as it was: none.
      EXPECT_EQ(cell, nullptr) << k.typed;
      ++row;
      continue;
    }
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

// A formula cell is opened for editing with its formula, not its value:
// "=" and the formula written out from its tokens, an array formula inside
// braces when they are asked for; a hidden formula on a protected sheet
// shows nothing.
TEST_F(CellEntryTest, FormulaCellsAreEditedAsTheirFormulas) {
  enter(0, 0, "4");
  enter(1, 0, "5");
  enter(0, 1, "=A1*2+SUM(A1:A2)");
  ASSERT_EQ(sheet->enterArrayFormula(xlsRange(0, 2, 1, 2), SheetKr("{=A1:A2*3}")), 1);
  book->recalculate(false);
  ASSERT_EQ(shown(0, 1), "17");
  const struct {
    int32_t row, col;
    bool braces;
    const char* edit;
  } cases[] = {{0, 1, false, "=A1*2+SUM(A1:A2)"}, {0, 1, true, "=A1*2+SUM(A1:A2)"},
               {0, 2, false, "=A1:A2*3"},         {1, 2, true, "{=A1:A2*3}"},
               {0, 0, true, "4"}};
  for (const auto& c : cases) {
    xlsTextBuffer edit;
    sheet->getEditText(c.row, c.col, &edit, c.braces);
    EXPECT_EQ(SheetUtf8(edit), c.edit) << c.row << "," << c.col;
  }
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(sheet->getEditTextString(0, 2))), "{=A1:A2*3}");
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(sheet->getFormulaTextString(0, 1, 1))), "A1*2+SUM(A1:A2)");
  EXPECT_EQ(sheet->getFormulaTextString(0, 0, 1).length(), 0);

  xlsCellRecord* cell = sheet->getCell(0, 1);
  xlsCellFormat* hidden = static_cast<xlsCellFormat*>(book->getCellFormatOf(cell)->clone(nullptr));
  hidden->hidden = 1;
  cell->setFormatIndex(static_cast<uint16_t>(book->registerCellFormat(hidden)));
  xlsTextBuffer edit;
  sheet->setProtected(true);
  sheet->getEditText(0, 1, &edit);
  EXPECT_EQ(edit.getLength(), 0);
  sheet->setProtected(false);
  sheet->getEditText(0, 1, &edit);
  EXPECT_EQ(SheetUtf8(edit), "=A1*2+SUM(A1:A2)");
}

// A block larger than its formula's matrix: a matrix of one row serves
// every row of the block and one of one column every column; places past
// a longer side are #N/A.
TEST_F(CellEntryTest, ArrayBlockRepeatsAMatrixOfOneLine) {
  enter(0, 0, "4");
  enter(1, 0, "5");
  const struct {
    const char* formula;
    int32_t col;  // of the block's first column; the block is 3 by 3
    const char* shown[3][3];
  } blocks[] = {
      {"{={1,2}}", 4, {{"1", "2", "#N/A"}, {"1", "2", "#N/A"}, {"1", "2", "#N/A"}}},
      {"{={1;2}}", 8, {{"1", "1", "1"}, {"2", "2", "2"}, {"#N/A", "#N/A", "#N/A"}}},
      {"{=A1:A2*3}", 12, {{"12", "12", "12"}, {"15", "15", "15"}, {"#N/A", "#N/A", "#N/A"}}},
      {"{=7}", 16, {{"7", "7", "7"}, {"7", "7", "7"}, {"7", "7", "7"}}},
  };
  for (const auto& b : blocks)
    ASSERT_EQ(sheet->enterArrayFormula(xlsRange(0, b.col, 2, b.col + 2), SheetKr(b.formula)), 1) << b.formula;
  book->recalculate(false);
  for (const auto& b : blocks)
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(shown(r, b.col + c), b.shown[r][c]) << b.formula << " at " << r << "," << c;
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
  // Precision as displayed keeps the number the format shows.
  formatCell(6, 0, "0.00");
  book->precisionAsDisplayed = 1;
  enter(6, 0, "2.345678");
  EXPECT_DOUBLE_EQ(sheet->getCell(6, 0)->getNumber(), 2.35);
  book->precisionAsDisplayed = 0;
  enter(6, 0, "2.345678");
  EXPECT_DOUBLE_EQ(sheet->getCell(6, 0)->getNumber(), 2.345678);
  enter(5, 0, "one\ntwo");
  EXPECT_EQ(book->getCellFormatOf(sheet->getCell(5, 0))->wrap, 1);
  // Hebrew or Arabic typed first turns the cell's reading order right to left.
  static const struct {
    const char* typed;
    uint16_t order;
  } orders[] = {
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 2},          // Hebrew
      {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", 2},  // Arabic
      {"\xEF\xBB\xBB", 2},                              // a presentation form
      {"a \xD7\xA9", 0},                                // not the first unit
      {"abc", 0},
  };
  int32_t orderRow = 10;
  for (const auto& o : orders) {
    enter(orderRow, 0, o.typed);
    EXPECT_EQ(book->getCellFormatOf(sheet->getCell(orderRow, 0))->alignWord3, o.order) << o.typed;
    ++orderRow;
  }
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

// The frame's decision after a refused value: what it answers, and the text it hands back.
struct Decision {
  int32_t answer = 1;
  const char* corrected = nullptr;
  int32_t calls = 0;
  std::string message;
};
Decision g_decision;
int32_t Decide(xlsSheet*, int32_t, int32_t, int32_t, KrString* text, const KrString& message) {
  ++g_decision.calls;
  g_decision.message = SheetUtf8(xlsTextBuffer(message));
  if (g_decision.corrected != nullptr) *text = SheetKr(g_decision.corrected);
  return g_decision.answer;
}

std::vector<xlsSheetChange> g_notices;
void Record(xlsBook*, const xlsSheetChange& c) { g_notices.push_back(c); }

TEST_F(CellEntryTest, EntriesAreToldToTheViews) {
  book->addSheet(1);
  g_notices.clear();
  xlsSetSheetChangeHook(Record);
  enter(2, 3, "=1+1");
  sheet->enterText(4, 5, SheetKr("=2"), 1);  // into the second sheet
  enter(6, 0, "12");                         // a value: no formula notice
  xlsSetSheetChangeHook(nullptr);
  std::vector<std::vector<int32_t>> formulas;
  bool valueRowRedrawn = false;
  for (const xlsSheetChange& c : g_notices) {
    if (c.code == xlsSheetChange::kCellEntered)
      formulas.push_back({c.subcode, c.sheet, c.row1, c.col1, c.row2, c.col2});
    // The value's cell was prepared with its row redrawn.
    if (c.code == xlsSheetChange::kRowsChanged && c.row1 == 6 && c.row2 == 6)
      valueRowRedrawn = true;
  }
  EXPECT_EQ(formulas,
            (std::vector<std::vector<int32_t>>{{10, 0, 2, 3, 2, 3}, {10, 1, 4, 5, 4, 5}}));
  EXPECT_TRUE(valueRowRedrawn);
  book->recalculate(false);
  EXPECT_EQ(book->getSheet(1)->getCell(4, 5)->getNumber(), 2);
}

TEST_F(CellEntryTest, TheFramesDecisionOnARefusedValue) {
  static const struct {
    int32_t answer;
    const char* corrected;
    double stored;  // B2 afterwards
    int32_t calls;
  } cases[] = {
      {1, nullptr, 20, 1},  // refused: the old value stays
      {2, nullptr, 5, 1},   // accepted anyway, without a second check
      {3, "12", 12, 1},     // tried again with a corrected text that passes
      {3, nullptr, 20, 1},  // nothing corrected: refused
      {3, "7", 20, 2},      // the correction fails too, then the frame gives up
  };
  xlsSheet::setValidationDecider(Decide);
  for (const auto& c : cases) {
    enter(1, 1, "20");
    setRule(1, 1, "B2>10", "");
    g_decision = Decision();
    g_decision.answer = c.answer;
    g_decision.corrected = c.corrected;
    if (c.calls == 2) g_decision.answer = 3;
    EXPECT_EQ(enter(1, 1, "5"), 1);
    EXPECT_EQ(sheet->getCell(1, 1)->getNumber(), c.stored) << c.answer;
    EXPECT_EQ(g_decision.calls, c.calls) << c.answer;
    EXPECT_EQ(g_decision.message, "Validation rule B2>10 failed.");
  }
  xlsSheet::setValidationDecider(nullptr);
}

TEST_F(CellEntryTest, FormulasOverABlockAndReentered) {
  for (int32_t r = 0; r < 4; ++r) enter(r, 0, std::to_string(r + 1));
  formatCell(0, 1, "0.00");
  // B1:C3 get B1's formula as a copy would give it: relative parts move.
  EXPECT_EQ(sheet->enterFormulaText(0, 1, 2, 2, SheetKr("=A1*10+$A$4")), 1);
  book->recalculate(false);
  static const struct {
    int32_t row, col;
    const char* text;
    const char* shown;
  } cells[] = {
      {0, 1, "A1*10+$A$4", "14"},  {1, 1, "A2*10+$A$4", "24"},  {2, 1, "A3*10+$A$4", "34"},
      {0, 2, "B1*10+$A$4", "144"}, {2, 2, "B3*10+$A$4", "344"},
  };
  for (const auto& c : cells) {
    const xlsCellRecord* cell = sheet->getCell(c.row, c.col);
    ASSERT_NE(cell, nullptr) << c.text;
    ASSERT_TRUE(cell->isFormula()) << c.text;
    EXPECT_EQ(static_cast<const xlsFormulaCell*>(cell)->formula()->toText(c.row, c.col), c.text);
    EXPECT_EQ(shown(c.row, c.col), c.shown) << c.text;
    EXPECT_EQ(formatCode(c.row, c.col), "0.00") << c.text;  // the source cell's format came along
  }
  // Text without "=" stores nothing; a formula that does not parse fails.
  EXPECT_EQ(sheet->enterFormulaText(5, 0, 6, 0, SheetKr("plain")), 1);
  EXPECT_EQ(sheet->getCell(5, 0), nullptr);
  EXPECT_EQ(sheet->enterFormulaText(5, 0, 6, 0, SheetKr("=SUM(")), 0);
  EXPECT_EQ(sheet->getCell(6, 0), nullptr);

  // A formula cell moved from D1 to D3 behind the engine's back reads the
  // cells next to its new place once re-entered.
  enter(0, 3, "=A1+1");
  xlsCellRecord* moved = sheet->getCell(0, 3);
  sheet->ensureCells(2, 3, 2, 3, xlsCellRecord::kDefaultFormat);
  xlsCellRecord* placeholder = sheet->getCell(2, 3);
  ASSERT_TRUE(sheet->setCellAt(2, 3, moved));  // the two cell objects change places
  ASSERT_TRUE(sheet->setCellAt(0, 3, placeholder));
  sheet->reenterFormulas(xlsRange(0, 0, 3, 3));
  book->recalculate(false);
  const auto* again = static_cast<const xlsFormulaCell*>(sheet->getCell(2, 3));
  EXPECT_EQ(again->formula()->toText(2, 3), "A3+1");
  EXPECT_EQ(again->getRow(), 2);  // the cell knows its new place
  EXPECT_EQ(shown(2, 3), "4");
}

TEST_F(CellEntryTest, NewCellsTakeTheirRowOrColumnFormat) {
  formatCell(0, 0, "0.0");
  formatCell(0, 1, "0%");
  const int32_t tenth = sheet->getCell(0, 0)->getFormatIndex();
  const int32_t percent = sheet->getCell(0, 1)->getFormatIndex();
  sheet->getColumnInfoList()->setFormat(4, 4, tenth);
  sheet->getRowInfoList()->setFormat(6, 6, percent);
  sheet->getRowInfoList()->setFormat(7, 7, tenth);
  static const struct {
    int32_t row, col;
    int32_t want;  // -1: the default 15
  } cases[] = {
      {3, 3, -1}, {3, 4, 0}, {6, 3, 1}, {7, 4, 0}, {6, 4, 2},
  };
  for (const auto& c : cases) {
    const uint16_t index = sheet->getDefaultFormatIndex(c.row, c.col);
    switch (c.want) {
      case -1:
        EXPECT_EQ(index, xlsCellRecord::kDefaultFormat) << c.row << "," << c.col;
        break;
      case 0:
        EXPECT_EQ(index, tenth) << c.row << "," << c.col;
        break;
      case 1:
        EXPECT_EQ(index, percent) << c.row << "," << c.col;
        break;
      default:  // both set: the column's format, as an equal registered copy
        EXPECT_FALSE(book->getCellFormatAt(index)->differs(book->getCellFormatAt(tenth)));
        break;
    }
  }
  // A typed number takes the column's format.
  enter(9, 4, "2");
  EXPECT_EQ(formatCode(9, 4), "0.0");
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
  book->getSheet(2)->getWindow()->getSelection()->select(1, 1, 2, 2, 1, 1);
  // The third sheet's own position gives 3, which is taken: Sheet4.
  book->getSheet(2)->setupNewSheet(false);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(book->getSheet(2)->getName())), "Sheet4");
  // Its window is a new sheet's, with the first cell selected.
  const xlsSelection* selection = book->getSheet(2)->getWindow()->getSelection();
  ASSERT_EQ(selection->getRangeCount(), 1);
  EXPECT_TRUE(selection->getRangeAt(0)->equals(xlsRange(0, 0, 0, 0)));
  EXPECT_GE(book->highestDefaultSheet, 4);
  // A rename to another sheet's name in other letter case is refused; to its own name a no-op.
  EXPECT_EQ(book->getSheet(2)->renameSheet(KrString("SHEET3")), -1);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(book->getSheet(2)->getName())), "Sheet4");
  EXPECT_EQ(book->getSheet(2)->renameSheet(KrString("Sheet4")), 0);
  const int32_t before = book->modificationCounter;
  g_notices.clear();
  xlsSetSheetChangeHook(Record);
  EXPECT_EQ(book->getSheet(2)->renameSheet(KrString("Totals")), 1);
  EXPECT_EQ(book->getSheet(2)->renameSheet(KrString("Totals")), 0);  // unchanged: no notice
  xlsSetSheetChangeHook(nullptr);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].code, 4);
  EXPECT_EQ(g_notices[0].subcode, 32);
  EXPECT_EQ(g_notices[0].sheet, 2);
  EXPECT_EQ(g_notices[0].row1, xlsLastRow());
  EXPECT_EQ(g_notices[0].col2, -2);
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
// The workbook's owner hears of renamed sheets; a temporary sheet, an
// auxiliary workbook and a name that did not change tell nobody.
std::vector<std::pair<void*, xlsBook*>> g_sheetLists;
void RecordSheetList(void* owner, xlsBook* book) { g_sheetLists.emplace_back(owner, book); }

TEST(SheetListNotice, TheOwnerHearsOfRenamedSheets) {
  int owner = 0;
  xlsBook plain(&owner, false, false);
  plain.reset(true);
  xlsBook auxiliary(&owner, true, false);
  auxiliary.reset(true);
  xlsSheet temporary(&plain, 1, true, false);
  struct Case {
    const char* what;
    xlsSheet* sheet;
    const char* name;
    bool notify, notifyOwner;
    bool heard;
  } cases[] = {
      {"a rename", plain.getSheet(0), "Totals", true, true, true},
      {"the same name again", plain.getSheet(0), "Totals", true, true, false},
      {"a name set without the owner", plain.getSheet(0), "Sums", true, false, false},
      {"a temporary sheet", &temporary, "Scratch", true, true, false},
      {"an auxiliary workbook", auxiliary.getSheet(0), "Hidden", true, true, false},
  };
  xlsSetSheetsChangedHook(&RecordSheetList);
  for (const Case& c : cases) {
    g_sheetLists.clear();
    c.sheet->setName(KrString(c.name), c.notify, c.notifyOwner);
    if (c.heard) {
      ASSERT_EQ(g_sheetLists.size(), 1u) << c.what;
      EXPECT_EQ(g_sheetLists[0].first, &owner) << c.what;
      EXPECT_EQ(g_sheetLists[0].second, &plain) << c.what;
    } else {
      EXPECT_TRUE(g_sheetLists.empty()) << c.what;
    }
  }
  xlsSetSheetsChangedHook(nullptr);
  g_sheetLists.clear();
  EXPECT_EQ(plain.getSheet(0)->renameSheet(KrString("Again")), 1);
  EXPECT_TRUE(g_sheetLists.empty());  // no hook: nobody to tell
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
  // A copy of a formula cell takes the cell's own formula; other cells have none.
  const xlsFormula* own = static_cast<const xlsFormulaCell*>(sheet->getCell(0, 1))->formula();
  EXPECT_EQ(xlsGetFormulaTokens(sheet, 0, 1, nullptr), own);
  EXPECT_EQ(xlsGetFormulaTokens(sheet, 7, 7, sheet->getCell(0, 1)), own);
  EXPECT_EQ(xlsGetFormulaTokens(sheet, 0, 0, nullptr), nullptr);
  EXPECT_EQ(xlsGetFormulaTokens(sheet, 900, 9, nullptr), nullptr);
  // A sheet without formulas: nothing to compute; its charts still read their cells.
  xlsSheet* second = book->addSheet(1);
  auto* chart = static_cast<xlsChartFrame*>(xlsCreateSheetObject(second, 5, false, false, 0));
  ASSERT_NE(chart, nullptr);
  chart->dirty = 0;
  EXPECT_FALSE(xlsInvalidateFormulas(second));
  EXPECT_EQ(chart->dirty, 1);
  EXPECT_FALSE(xlsInvalidateFormulas(nullptr));
}

}  // namespace

TEST_F(CellEntryTest, SortingABlockMovesWholeRowsWithTheirFormatsAndFormulas) {
  // A1:C4: keys in A, a name in B, C reads the cell on its left.
  const char* names[] = {"d", "b", "", "a"};
  const char* keysA[] = {"3", "1", "2", ""};
  for (int32_t r = 0; r < 4; ++r) {
    if (*keysA[r] != 0) enter(r, 0, keysA[r]);
    if (*names[r] != 0) enter(r, 1, names[r]);
    enter(r, 2, "=B" + std::to_string(r + 1) + "&\"!\"");
  }
  formatCell(1, 1, "0.00");  // B2 carries a format of its own
  enter(6, 0, "=A1");        // outside the block: keeps reading A1
  const int16_t up[] = {1};
  ASSERT_EQ(sheet->sortBlock(0, 0, 3, 2, true, up, 1), 1);
  book->recalculate(false);
  static const struct {
    int32_t row;
    const char* a;
    const char* b;
    const char* c;
    const char* formula;
  } want[] = {
      {0, "1", "b", "b!", "B1&\"!\""},
      {1, "2", "", "!", "B2&\"!\""},
      {2, "3", "d", "d!", "B3&\"!\""},
      {3, "", "a", "a!", "B4&\"!\""},  // the empty key stays last
  };
  for (const auto& w : want) {
    EXPECT_EQ(shown(w.row, 0), w.a) << w.row;
    EXPECT_EQ(shown(w.row, 1), w.b) << w.row;
    EXPECT_EQ(shown(w.row, 2), w.c) << w.row;
    const auto* cell = static_cast<const xlsFormulaCell*>(sheet->getCell(w.row, 2));
    ASSERT_TRUE(cell != nullptr && cell->isFormula()) << w.row;
    EXPECT_EQ(cell->formula()->toText(w.row, 2), w.formula) << w.row;
  }
  EXPECT_EQ(formatCode(0, 1), "0.00");  // the format moved with its row
  EXPECT_EQ(shown(6, 0), "1");          // A7 reads the new A1
  EXPECT_EQ(sheet->getSortState().keys, std::vector<int16_t>{1});

  // Descending by B, then A; the empty B still last.
  const int16_t down[] = {-2, 1};
  ASSERT_EQ(sheet->sortBlock(0, 0, 3, 2, true, down, 2), 1);
  const char* byName[] = {"d", "b", "a", ""};
  for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(shown(r, 1), byName[r]) << r;

  // Refused, nothing moved: no key, a key of 0 or past the block.
  static const struct {
    int16_t key;
    int32_t count;
  } refused[] = {{1, 0}, {0, 1}, {4, 1}, {-4, 1}};
  for (const auto& r : refused) {
    EXPECT_EQ(sheet->sortBlock(0, 0, 3, 2, true, &r.key, r.count), 0) << r.key;
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(shown(i, 1), byName[i]) << r.key;
  }
}

TEST_F(CellEntryTest, SortingWholeRowsReachesTheUsedColumnsAndColumnsSortByARow) {
  // Whole rows 0-2 with a key in column E beyond the used columns A..C.
  const char* a[] = {"z", "x", "y"};
  for (int32_t r = 0; r < 3; ++r) {
    enter(r, 0, a[r]);
    enter(r, 2, std::to_string(r));
  }
  const int16_t byA[] = {1};
  ASSERT_EQ(sheet->sortBlock(0, 0, 2, xlsLastColumn(), true, byA, 1), 1);
  const char* wantA[] = {"x", "y", "z"}, *wantC[] = {"1", "2", "0"};
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(shown(r, 0), wantA[r]) << r;
    EXPECT_EQ(shown(r, 2), wantC[r]) << r;
  }
  EXPECT_EQ(sheet->getSortState().range.col2, 2);
  const int16_t byE[] = {5};
  ASSERT_EQ(sheet->sortBlock(0, 0, 2, xlsLastColumn(), true, byE, 1), 1);
  EXPECT_EQ(sheet->getSortState().range.col2, 4);
  // Columns of row 10 sorted by that row.
  enter(10, 0, "3");
  enter(10, 1, "1");
  enter(10, 2, "2");
  enter(11, 0, "c");
  enter(11, 1, "a");
  enter(11, 2, "b");
  ASSERT_EQ(sheet->sortBlock(10, 0, 11, 2, false, byA, 1), 1);
  const char* row10[] = {"1", "2", "3"}, *row11[] = {"a", "b", "c"};
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(shown(10, c), row10[c]) << c;
    EXPECT_EQ(shown(11, c), row11[c]) << c;
  }
}

TEST_F(CellEntryTest, SortingRowsPastTheSixteenBitLineNumbers) {
  // Lines past row 32,767 keep their numbers (no wrap to negative rows).
  enter(40000, 0, "2");
  enter(40001, 0, "1");
  const int16_t key[] = {1};
  ASSERT_EQ(sheet->sortBlock(40000, 0, 40001, 0, true, key, 1), 1);
  EXPECT_EQ(shown(40000, 0), "1");
  EXPECT_EQ(shown(40001, 0), "2");
}
