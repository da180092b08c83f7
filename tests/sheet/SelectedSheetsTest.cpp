// One command on every grouped sheet, the fill handle's choice, the format
// state of a selection over every range and sheet, and the Format Cells
// dialog's number codes.
#include <gtest/gtest.h>

#include <string>

#include "SheetTestHelpers.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsFormatBuilder.h"
#include "sheet/edits/xlsFormatDialog.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsValue.h"

namespace {

// Corners come out 0-based, so A65536 is row 65535. The result of the reading is not checked, so
// the text must be a well-formed reference.
xlsRange At(const std::string& a1) {
  xlsRangeRef r;
  readA1Reference(a1.data(), a1.size(), &r);
  return xlsRange(r.row1, r.col1, r.row2, r.col2);
}

class SelectedSheetsTest : public ::testing::Test {
 protected:
  // The small grid has 65536 rows, which the test that fills A65536 depends on. It is set before
  // the book is made, and the window's tab count is kept equal to the three sheets the tests
  // select from.
  SelectedSheetsTest() : selection(nullptr) {
    xlsSetLargeGrid(false);
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    while (book->getCount() < 3) book->addSheet(book->getCount());
    book->window.setTabCount(3);
  }
  ~SelectedSheetsTest() override { delete book; }
  // Enters the text as if typed, so 7 becomes a number, 1/5/2024 a date and =1+2 a formula. Only
  // the first corner of the reference is used.
  void put(int32_t sheet, const std::string& a1, const std::string& text) {
    const xlsRange r = At(a1);
    book->getSheet(sheet)->enterText(r.row1, r.col1, SheetKr(text));
  }
  // Reads the value without its number format. A cell that was never filled gives an empty string,
  // which the tests use to show that a sheet was left alone.
  std::string text(int32_t sheet, const std::string& a1) {
    const xlsRange r = At(a1);
    return SheetUtf8(xlsTextBuffer(book->getSheet(sheet)->getPlainTextString(r.row1, r.col1)));
  }

  xlsBook* book;
  xlsSelection selection;
};

std::string Code(const xlsNumberFormatChoices& c) {
  xlsTextBuffer out;
  BuildNumberFormatCode(nullptr, &out, c);
  return SheetUtf8(out);
}

}  // namespace

TEST_F(SelectedSheetsTest, CommandsRunOnEverySelectedSheet) {
  // One tab selected: that sheet alone.
  book->window.setActiveSheet(1);
  book->window.selectOnly(1);
  xlsSelectedSheets one(book, &selection);
  EXPECT_EQ(one.count(), 1);
  ASSERT_EQ(one.enterText(0, 0, SheetKr("x")), 1);
  EXPECT_EQ(text(1, "A1"), "x");
  EXPECT_EQ(text(0, "A1"), "");
  // The first and third selected.
  book->window.setSelected(1, false);
  book->window.setSelected(0, true);
  book->window.setSelected(2, true);
  // Sheet 1 was made active above but has lost its mark, and the marks decide: the command reaches
  // sheets 0 and 2 and skips it.
  xlsSelectedSheets two(book, &selection);
  EXPECT_EQ(two.count(), 2);
  ASSERT_EQ(two.enterText(0, 0, SheetKr("y")), 1);
  EXPECT_EQ(text(0, "A1"), "y");
  EXPECT_EQ(text(1, "A1"), "x");
  EXPECT_EQ(text(2, "A1"), "y");
  // A sheet that refuses refuses for all: nothing moves anywhere.
  put(2, "A65536", "last");
  // Row 65536 is the last of the grid, so one more row would push its text off sheet 2. Sheet 0
  // comes earlier in the order and still has its y in A1, which shows that room is tested on the
  // selected sheets before a change is made.
  EXPECT_EQ(two.insertCells(At("A1"), xlsSheet::kWholeRows), xlsSheet::kEditPushedOut);
  EXPECT_EQ(text(0, "A1"), "y");
  book->getSheet(2)->removeCell(65535, 0);
  ASSERT_EQ(two.insertCells(At("A1"), xlsSheet::kWholeRows), 1);
  EXPECT_EQ(text(0, "A2"), "y");
  EXPECT_EQ(text(2, "A2"), "y");
  EXPECT_EQ(text(1, "A1"), "x");
  ASSERT_EQ(two.deleteCells(At("A1"), xlsSheet::kWholeRows), 1);
  EXPECT_EQ(text(2, "A1"), "y");
  // Paste and clear on both.
  ASSERT_EQ(two.pasteBlock(At("B1:B2"), nullptr, At("A1"), 0, xlsSheet::kPasteAll, false), 1);
  EXPECT_EQ(text(2, "B2"), "y");
  ASSERT_EQ(two.clearBlock(At("A1:B2"), xlsSheet::kClearAll, 1), 1);
  EXPECT_EQ(text(0, "B2"), "");
  EXPECT_EQ(text(2, "A1"), "");
  EXPECT_EQ(two.testRange(At("A1:B2")), 1);
  // One filled cell on one of the sheets is enough to turn the answer for the group to 0.
  put(2, "B2", "z");
  EXPECT_EQ(two.testRange(At("A1:B2")), 0);
  // A formula over a block and a plain string, on both.
  ASSERT_EQ(two.enterFormulaText(At("C1:C3"), SheetKr("=ROW()*2")), 1);
  book->recalculate(false);
  EXPECT_EQ(text(2, "C3"), "6");
  EXPECT_EQ(text(1, "C3"), "");
  // setCellString stores the text as given, whereas a leading equals sign passed to enterText can
  // make a formula.
  ASSERT_EQ(two.setCellString(0, 3, SheetKr("=not a formula")), 1);
  EXPECT_EQ(text(0, "D1"), "=not a formula");
}

// A formula entered on the first and third sheets: stored on both; one
// that does not parse stops at the first sheet and leaves the next as it
// was; a protected sheet refuses before any sheet changes.
TEST_F(SelectedSheetsTest, FormulasGoOnEverySelectedSheetAndStopAtARefusal) {
  book->window.setActiveSheet(0);
  book->window.selectOnly(0);
  book->window.setSelected(2, true);
  xlsSelectedSheets two(book, &selection);
  ASSERT_EQ(two.count(), 2);
  // The formula is passed without its equals sign. Row 0, column 4 is E1, so ROW() + 1 gives 2 on
  // both sheets.
  ASSERT_EQ(two.enterFormula(0, 4, "ROW()+1"), 1);
  EXPECT_EQ(two.lastResult(), 1);
  book->recalculate(false);
  EXPECT_EQ(text(0, "E1"), "2");
  EXPECT_EQ(text(2, "E1"), "2");
  EXPECT_EQ(text(1, "E1"), "") << "not selected";

  put(2, "E2", "kept");
  // A failed parse is found while the loop runs and protection before it, so the two refusals are
  // tested apart: 0 here, kEditProtected below.
  EXPECT_EQ(two.enterFormula(1, 4, "SUM((1"), 0);
  EXPECT_EQ(two.lastResult(), 0);
  EXPECT_EQ(text(2, "E2"), "kept") << "the loop stopped at the first sheet";

  // Entered before the protection is set, so the 9 in E3 shows that the recalculation below did
  // run while E4 is still empty.
  ASSERT_EQ(two.enterFormula(2, 4, "3*3"), 1);
  xlsSetSheetProtected(book->getSheet(2), true, true);
  EXPECT_EQ(two.enterFormula(3, 4, "4*4"), xlsSheet::kEditProtected);
  book->recalculate(false);
  EXPECT_EQ(text(0, "E3"), "9");
  EXPECT_EQ(text(0, "E4"), "") << "refused before the first sheet changed";
}

TEST_F(SelectedSheetsTest, TheFillHandleChoosesCopyOrSeries) {
  book->window.setActiveSheet(0);
  xlsSelectedSheets s(book, &selection);
  put(0, "A1", "7");
  put(0, "B1", "1/5/2024");
  put(0, "C1", "Mon");
  put(0, "D1", "word");
  put(0, "E1", "1");
  put(0, "E2", "2");
  // In the table, alternate turns the copy of a lone number into a series.
  struct Case {
    const char* source;
    const char* target;
    bool alternate;
    int32_t kind;
    int32_t mode;
  };
  static const Case kCases[] = {
      {"A1", "A1:A4", false, xlsSelectedSheets::kNumber, xlsSelectedSheets::kCopy},
      {"A1", "A1:A4", true, xlsSelectedSheets::kNumber, xlsSelectedSheets::kSeries},
      {"B1", "B1:B4", false, xlsSelectedSheets::kDate, xlsSelectedSheets::kSeries},
      {"C1", "C1:C4", false, xlsSelectedSheets::kListText, xlsSelectedSheets::kSeries},
      {"D1", "D1:D4", false, xlsSelectedSheets::kText, xlsSelectedSheets::kCopy},
      {"E1:E2", "E1:E5", false, xlsSelectedSheets::kNumber, xlsSelectedSheets::kSeries},
      {"A1:B1", "A1:B4", false, xlsSelectedSheets::kNumber, xlsSelectedSheets::kCopy},  // dates are numbers
      {"D1:E1", "D1:E4", false, xlsSelectedSheets::kMixed, xlsSelectedSheets::kCopy},
      {"A1", "A1", false, xlsSelectedSheets::kNumber, xlsSelectedSheets::kNone},
      {"A1", "B2:C3", false, xlsSelectedSheets::kNumber, xlsSelectedSheets::kNone},
  };
  // One number gives nothing to step by and is copied, while 1 and 2 set a step and go on as a
  // series; a lone date or weekday name is a series from the start. kNone comes out when the
  // target equals the source or does not contain it, as with A1 and B2:C3.
  for (const Case& c : kCases) {
    EXPECT_EQ(s.classifyFillSource(At(c.source)), c.kind) << c.source;
    EXPECT_EQ(s.chooseFillMode(At(c.source), At(c.target), c.alternate), c.mode) << c.source << " " << c.target;
  }
  ASSERT_EQ(s.fillByHandle(At("E1:E2"), At("E1:E5"), false), 1);
  EXPECT_EQ(text(0, "E5"), "5");
  ASSERT_EQ(s.fillByHandle(At("A1"), At("A1:A3"), false), 1);
  EXPECT_EQ(text(0, "A3"), "7");
  ASSERT_EQ(s.fillByHandle(At("D1"), At("D1:D2"), false), 1);
  EXPECT_EQ(text(0, "D2"), "word");
  // Up from a date.
  ASSERT_EQ(s.fillByHandle(At("B2"), At("B2"), false), 0);
  // The lists: weekday and month names and their local forms.
  xlsSeriesLists* lists = book->getSeriesLists();
  EXPECT_EQ(lists->getCount(), 15);
  xlsTextBuffer tuesday(SheetKr("TUESDAY"));
  int32_t list = 0, item = 0;
  ASSERT_TRUE(lists->find(&tuesday, &list, &item));
  EXPECT_EQ(list, 2);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(lists->itemCount(10), 12);
  EXPECT_EQ(lists->itemCount(13), 4);
}

TEST_F(SelectedSheetsTest, FormatsCollectAndApplyOverTheSelection) {
  book->window.setActiveSheet(0);
  book->window.setSelected(0, true);
  book->window.setSelected(1, true);
  put(0, "A1", "1");
  put(0, "B5", "2");
  put(1, "A1", "3");
  selection.addRange(0, 0, 1, 1);
  selection.addRange(4, 1, 4, 1);
  xlsSelectedSheets sheets(book, &selection);
  {
    // isMixed can be asked straight after construction, so the builder gathers the state then. The
    // setters record what is wanted, and applyToSelection writes it to the cells.
    xlsFormatBuilder state(sheets);
    EXPECT_FALSE(state.isMixed(xlsFormatBuilder::kHAlign));
    state.setHAlign(3);
    state.setNumberFormatCode(SheetKr("0.000"));
    ASSERT_EQ(state.applyToSelection(sheets), 1);
  }
  for (int32_t s : {0, 1}) {
    const xlsCellFormat* f = book->getCellFormatOf(book->getSheet(s)->getCell(0, 0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->hAlign, 3) << s;
  }
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(book->getSheet(0)->getPlainTextString(4, 1))), "2");
  xlsFormattedText shown;
  // B5 lies in the second range. Its stored value still reads 2, while the code 0.000 shows it as
  // 2.000.
  book->getSheet(0)->getFormattedText(4, 1, &shown);
  xlsTextBuffer plain;
  shown.toDisplayText(&plain);
  EXPECT_EQ(SheetUtf8(plain), "2.000");
  EXPECT_EQ(book->getSheet(2)->getCell(0, 0), nullptr);
  // A mixed state after one cell changes.
  book->getSheet(1)->getCell(0, 0)->setFormatIndex(15);
  xlsFormatBuilder mixed(sheets);
  EXPECT_TRUE(mixed.isMixed(xlsFormatBuilder::kHAlign));
  // Whole columns change the column record and the cells there are, and
  // make no cells.
  xlsSelection columns(nullptr);
  // Rows 0 to the last one of the grid in column D, index 3, make the range count as a whole
  // column.
  columns.addRange(0, 3, xlsLastRow(), 3);
  xlsSelectedSheets first(book, &columns);
  book->window.setSelected(1, false);
  xlsFormatBuilder wrap(first);
  wrap.setWrap(1);
  ASSERT_EQ(wrap.applyToSelection(first), 1);
  // The format is reached through the index in the column record, as there is no cell to ask.
  const xlsRowColInfo* column = book->getSheet(0)->getColumnInfo(3);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(book->getCellFormatAt(column->formatIndex)->wrap, 1);
  EXPECT_EQ(book->getSheet(0)->getCell(100, 3), nullptr);
}

TEST(FormatDialog, ChoicesBuildTheirCodes) {
  struct Case {
    int32_t category, decimals;
    bool thousands;
    int32_t currency, accounting, negative, date, time, fraction;
    const char* code;
  };
  // The thousands choice counts for category 1 but not for 2 and 3, where false still gives #,##0.
  // Decimals are capped: 45 comes out as a shorter run of zeros. With no decimals category 8 keeps
  // the point, as in 0.E+00. A date type or category out of range gives an empty code. The
  // backslash between the question marks before a slash keeps the three characters from being read
  // as a trigraph.
  static const Case kCases[] = {
      {1, 2, true, 0, 0, 0, 0, 0, 0, "#,##0.00_);[Red](#,##0.00)"},
      {1, 0, false, 0, 0, 4, 0, 0, 0, "0_ ;[Red]-0 "},
      {1, 1, false, 0, 0, 3, 0, 0, 0, "0.0_ "},
      {2, 0, false, 6, 0, 4, 0, 0, 0, "[$\u00A5-804]#,##0;[Red][$\u00A5-804]-#,##0"},
      {2, 0, false, 1, 0, 2, 0, 0, 0, "[$\u20A9-412]#,##0;[Red][$\u20A9-412]#,##0"},
      {2, 2, false, 4, 0, 3, 0, 0, 0, "[$\u20AC-2] #,##0.00"},
      {3, 2, false, 0, 0, 3, 0, 0, 0, "_-* #,##0.00_-;-* #,##0.00_-;_-* \"-\"??_-;_-@_-"},
      {6, 45, false, 0, 0, 3, 0, 0, 0, "0.000000000000000000000000000000%"},
      {8, 0, false, 0, 0, 3, 0, 0, 0, "0.E+00"},
      {4, 0, false, 0, 0, 3, 3, 0, 0, "d\"-\"mmm\"-\"yy;@"},
      {5, 0, false, 0, 0, 3, 0, 2, 0, "h:mm AM/PM;@"},
      {7, 0, false, 0, 0, 3, 0, 0, 6, "# ?\?/16"},
      {9, 0, false, 0, 0, 3, 0, 0, 0, "@"},
      {0, 0, false, 0, 0, 3, 0, 0, 0, "General"},
      {4, 0, false, 0, 0, 3, 12, 0, 0, ""},  // a date type out of range
      {11, 0, false, 0, 0, 3, 0, 0, 0, ""},
  };
  for (const Case& c : kCases) {
    xlsNumberFormatChoices ch;
    ch.category = c.category, ch.decimals = c.decimals, ch.thousands = c.thousands;
    ch.currencySymbol = c.currency, ch.accountingSymbol = c.accounting, ch.negativeStyle = c.negative;
    ch.dateType = c.date, ch.timeType = c.time, ch.fractionType = c.fraction;
    EXPECT_EQ(Code(ch), c.code) << c.category << "/" << c.negative;
  }
}

TEST(FormatDialog, CodesReadBackIntoTheChoices) {
  struct Case {
    const char* code;
    int32_t category;  // as the format's category gives it
    // In the table, date is 0xFFFF and time is -1 when the code gives no date or time type; the
    // other fields use the same numbering as the choices that build a code.
    int32_t wantCategory, decimals, thousands, currency, negative, date, time, fraction;
  };
  // Several rows are codes from the test above and have to come back as the choices that built
  // them, such as fraction type 6 for sixteenths. The euro row goes in as category 1 and comes out
  // as 2, so the currency sign outweighs the category given. In these rows thousands is 1 wherever
  // the code holds a comma, the long date included.
  static const Case kCases[] = {
      {"#,##0.00_);[Red](#,##0.00)", 1, 1, 2, 1, 0, 0, 0xFFFF, -1, 0},
      {"[$\u20AC-2] #,##0.00", 1, 2, 2, 1, 4, 3, 0xFFFF, -1, 0},
      {"# ?\?/16", 7, 7, 0, 0, 0, 3, 0xFFFF, -1, 6},
      {"# ??\?/???", 7, 7, 0, 0, 0, 3, 0xFFFF, -1, 2},
      {"0_ ;[Red]-0 ", 1, 1, 0, 0, 0, 4, 0xFFFF, -1, 0},
      {"$#,##0;($#,##0)", 2, 2, 0, 1, 2, 1, 0xFFFF, -1, 0},
      {"d\"-\"mmm\"-\"yy;@", 4, 4, 0, 0, 0, 3, 3, -1, 0},
      {"[$-F800]dddd, mmmm dd, yyyy", 4, 4, 0, 1, 0, 3, 9, -1, 0},
      {"h:mm:ss", 5, 5, 0, 0, 0, 3, 0xFFFF, 1, 0},
      {"0.00E+00", 8, 8, 2, 0, 0, 3, 0xFFFF, -1, 0},
  };
  for (const Case& c : kCases) {
    xlsNumberFormatChoices ch;
    ASSERT_TRUE(ReadNumberFormatChoices(SheetKr(c.code), c.category, &ch)) << c.code;
    EXPECT_EQ(ch.category, c.wantCategory) << c.code;
    EXPECT_EQ(ch.decimals, c.decimals) << c.code;
    EXPECT_EQ(ch.thousands ? 1 : 0, c.thousands) << c.code;
    EXPECT_EQ(ch.currencySymbol, c.currency) << c.code;
    EXPECT_EQ(ch.negativeStyle, c.negative) << c.code;
    EXPECT_EQ(ch.dateType, c.date) << c.code;
    EXPECT_EQ(ch.timeType, c.time) << c.code;
    EXPECT_EQ(ch.fractionType, c.fraction) << c.code;
  }
  // A null output is passed with the empty code, so the refusal has to come before anything is
  // written.
  EXPECT_FALSE(ReadNumberFormatChoices(KrString(), 0, nullptr));
}

TEST_F(SelectedSheetsTest, TheDialogRecordDescribesTheSelection) {
  put(0, "A1", "12.5%");
  xlsFormatBuilder state(book->getSheet(0), 0, 0, 0, 0);
  xlsFormatDialogRecord record;
  ASSERT_EQ(state.fillDialogRecord(&record, 0), 1);
  // The typed 12.5% gives the cell a percentage format with two decimals; category 6 is the one
  // that builds a code ending in % in the test above.
  EXPECT_EQ(record.u16(xlsFormatDialogRecord::kCategory), 6);
  EXPECT_EQ(record.u16(xlsFormatDialogRecord::kDecimals), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bytes + xlsFormatDialogRecord::kFontName)), "Arial");
  EXPECT_EQ(record.u32(xlsFormatDialogRecord::kFontSize), 11u);
  EXPECT_NE(record.u32(xlsFormatDialogRecord::kMask) & 3u, 0u);
  EXPECT_EQ(record.u32(xlsFormatDialogRecord::kBorderStyles) >> 20, 0u);   // no left line
  EXPECT_EQ(record.u32(xlsFormatDialogRecord::kBorderStyles) & 0xFu, 0xEu);  // no inside line in one cell
  EXPECT_EQ(record.u32(xlsFormatDialogRecord::kBorderColours), 0xFFFFFFFFu);
  EXPECT_EQ(state.fillDialogRecord(nullptr, 0), 0);
  // A long UTF-8 font name is cut on a character boundary within 31 bytes.
  xlsFormatBuilder named;
  named.setNumberFormatCode(SheetKr("0"));
  // 10 + 7 * 3 = 31 bytes, so the name fits the limit exactly and is kept whole.
  named.fontName = SheetKr(std::string(10, 'a') + "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
  ASSERT_EQ(named.fillDialogRecord(&record, 0), 1);
  const std::string cut(reinterpret_cast<const char*>(record.bytes + xlsFormatDialogRecord::kFontName));
  EXPECT_EQ(cut.size(), 10u + 3 * 7);
  // 10 + 8 + 5 * 3 = 33 bytes is too long. A cut at 31 leaves 13 bytes for the three-byte
  // characters, so four of them stay and the name ends at 18 + 12 = 30.
  named.fontName = SheetKr(std::string(10, 'a') + std::string(8, 'b') + "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
  ASSERT_EQ(named.fillDialogRecord(&record, 0), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bytes + xlsFormatDialogRecord::kFontName)).size(), 30u);
  // Applying the choices through the command.
  book->window.setActiveSheet(0);
  selection.addRange(0, 0, 0, 0);
  xlsSelectedSheets sheets(book, &selection);
  xlsFormatBuilder dialog(sheets);
  xlsNumberFormatChoices c;
  c.category = 1, c.decimals = 1, c.negativeStyle = 2;
  ASSERT_EQ(ApplyNumberFormatChoices(&dialog, sheets, c), 1);
  xlsFormattedText shown;
  book->getSheet(0)->getFormattedText(0, 0, &shown);
  xlsTextBuffer plain;
  shown.toDisplayText(&plain);
  // The cell still holds 0.125; only the format goes from percentage to one decimal, so it shows
  // 0.1.
  EXPECT_EQ(SheetUtf8(plain), "0.1");
  c.category = 42;
  // A category that the command does not know is refused with -3.
  EXPECT_EQ(ApplyNumberFormatChoices(&dialog, sheets, c), -3);
}

// The cell record's helpers that the sheet, the painter and the readers
// share: the owner flags, the format index kept in the low half of the
// attribute word, a binary formula record's saved result, and the
// validation entry and formula a cell leads to.
TEST_F(SelectedSheetsTest, CellRecordHelpersReadFlagsResultsAndValidation) {
  put(0, "A1", "1");
  xlsCellRecord* cell = book->getSheet(0)->getCell(0, 0);
  ASSERT_NE(cell, nullptr);
  // The low half of the word is the format index, here 7, and the bits above it are flags.
  // kFormula is set on a cell that holds a plain 1, so the word must be reset before the cell is
  // used as a normal one further down.
  cell->setAttributes(xlsCellRecord::kFlag16 | xlsCellRecord::kFormula | 7);
  // Cleared so that the check after setFormatIndex can tell that the call itself marks the cell as
  // changed.
  cell->setChanged(false);
  EXPECT_TRUE(cell->isFlag20Only());
  EXPECT_FALSE(cell->flagBit19());
  cell->setFormatIndex(42);
  EXPECT_EQ(cell->getAttributes(), xlsCellRecord::kFlag16 | xlsCellRecord::kFormula | 42);
  EXPECT_TRUE(cell->isChanged());
  cell->setFlag19();  // clears bit 16
  EXPECT_TRUE(cell->flagBit19());
  EXPECT_FALSE(cell->isFlag16());
  EXPECT_FALSE(cell->isFlag20Only());
  cell->setFlag16();
  cell->clearFlags16And19();
  EXPECT_EQ(cell->getAttributes(), xlsCellRecord::kFormula | 42);
  // Overwrites the whole word, which also takes kFormula off, so formulaOf can return null for
  // this cell later.
  cell->setAttributes(xlsCellRecord::kDefaultFormat);

  struct Case {
    const char* name;
    uint8_t bytes[8];
    int16_t type;
    double number;
  };
  // The eight bytes are a little-endian double unless the last two are 0xFF. In that case the
  // first byte gives the kind, and the third carries the boolean or the error code: 1, 0, 1 at the
  // front is true and 1, 0, 0 is false.
  const Case results[] = {
      {"number 2.5", {0, 0, 0, 0, 0, 0, 0x04, 0x40}, xlsValue::kNumber, 2.5},
      {"true", {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, xlsValue::kBoolean, 1},
      {"false", {1, 0, 0, 0, 0, 0, 0xFF, 0xFF}, xlsValue::kBoolean, 0},
      {"#DIV/0!", {2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF}, xlsValue::kError,
       static_cast<double>(xlsValue::errorFromFileCode(0x07))},
      {"empty text", {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, xlsValue::kText, 0},
      // A text result comes in its own record: the value is left as it was.
      {"text follows", {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, xlsValue::kNumber, -1},
  };
  for (const Case& c : results) {
    xlsValue value;
    // The -1 is a mark: when setCachedResult leaves the value alone, as in the case where the text
    // follows, the number and its type are still there to see.
    value.setNumber(-1);
    xlsCellRecord::setCachedResult(&value, c.bytes);
    EXPECT_EQ(value.getType(), c.type) << c.name;
    if (c.type != xlsValue::kText) {
      EXPECT_EQ(value.getNumber(), c.number) << c.name;
    }
    // Empty text counts as a value too, while a freshly made or null xlsValue has none.
    EXPECT_EQ(xlsCellRecord::hasValue(&value), true) << c.name;
  }
  xlsValue empty;
  EXPECT_FALSE(xlsCellRecord::hasValue(&empty));
  EXPECT_FALSE(xlsCellRecord::hasValue(nullptr));
  xlsCellRecord::setCachedResult(nullptr, results[0].bytes);  // no crash

  // Validation through the cell's format: none, an entry without a rule,
  // and one with a rule.
  xlsSheet* sheet = book->getSheet(0);
  EXPECT_EQ(xlsCellRecord::cellValidation(cell, sheet), book->getValidationOf(book->getCellFormatOf(cell)));
  EXPECT_EQ(xlsCellRecord::cellValidation(nullptr, sheet), nullptr);
  EXPECT_EQ(xlsCellRecord::cellValidation(cell, nullptr), nullptr);
  for (const char* rule : {"", "A1>0"}) {
    auto* v = new xlsValidation();
    v->ruleText = rule;
    const int32_t entry = book->addValidation(v);
    // The format is cloned because other cells may share the present one. The copy gets the
    // validation entry, and the cell takes the index under which the book registers it. Neither v
    // nor the copy is freed here once handed to the book.
    auto* format = static_cast<xlsCellFormat*>(book->getCellFormatOf(cell)->clone(nullptr));
    format->validationIndex = entry;
    cell->setFormatIndex(static_cast<uint16_t>(book->registerCellFormat(format)));
    EXPECT_EQ(xlsCellRecord::cellValidation(cell, sheet), v) << rule;
    EXPECT_EQ(xlsCellRecord::hasValidationRule(cell, sheet), *rule != 0) << rule;
  }

  // The formula of a formula cell, none for a constant.
  EXPECT_EQ(xlsCellRecord::formulaOf(cell), nullptr);
  put(0, "B1", "=1+2");
  xlsCellRecord* formula = sheet->getCell(0, 1);
  ASSERT_NE(formula, nullptr);
  ASSERT_TRUE(formula->isFormula());
  // The formula object is there as soon as the text is entered; no recalculation is needed for it.
  EXPECT_NE(xlsCellRecord::formulaOf(formula), nullptr);
  EXPECT_EQ(xlsCellRecord::formulaOf(nullptr), nullptr);
}
