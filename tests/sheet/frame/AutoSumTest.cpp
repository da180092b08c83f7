// AutoSum on an opened workbook: the block suggested for one cell (numbers
// above first, empty cells skipped before the block, a text or SUBTOTAL
// ending it, the row to the left otherwise), totals past a column's last
// value, the row, column and corner totals of a block with a free last
// row and column, the function names, refusals, and the undo step.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sheet/frame/XlsAutoSum.h"
#include "sheet/window/CellEditState.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

std::string Ascii(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.at(i).unicode() & 0x7F);
  return out;
}

// Cells as (reference, content): a number, "t:" a text, "f:" a formula
// (its cached number after "|").
std::string SheetData(const std::vector<std::pair<std::string, std::string>>& cells) {
  std::string rows;
  for (const auto& c : cells) {
    std::string digits;
    for (char ch : c.first)
      if (ch >= '0' && ch <= '9') digits += ch;
    std::string cell = "<c r=\"" + c.first + "\"";
    if (c.second.rfind("t:", 0) == 0) {
      cell += " t=\"inlineStr\"><is><t>" + c.second.substr(2) + "</t></is></c>";
    } else if (c.second.rfind("f:", 0) == 0) {
      const size_t bar = c.second.find('|');
      cell +=
          "><f>" + c.second.substr(2, bar - 2) + "</f><v>" + c.second.substr(bar + 1) + "</v></c>";
    } else {
      cell += "><v>" + c.second + "</v></c>";
    }
    rows += "<row r=\"" + digits + "\">" + cell + "</row>";
  }
  return "<sheetData>" + rows + "</sheetData>";
}

std::vector<std::pair<std::string, std::string>> Column(char col, int first, int last) {
  std::vector<std::pair<std::string, std::string>> cells;
  for (int r = first; r <= last; ++r)
    cells.push_back({std::string(1, col) + std::to_string(r), std::to_string(r)});
  return cells;
}

class AutoSumTest : public OpenedWorkbookTest {
 protected:
  xlsFrame* open(const std::vector<std::pair<std::string, std::string>>& cells) {
    XlsxFixture f;
    f.sheets = {SheetData(cells)};
    return openPath(write(f, "autosum"), true);
  }
  // The formula text of a cell ("" for none), from its reference.
  static std::string FormulaAt(xlsFrame* frame, const char* ref) {
    int32_t row = 0, col = 0;
    std::string r(ref);
    size_t i = 0;
    while (i < r.size() && r[i] >= 'A') col = col * 26 + (r[i++] - 'A' + 1);
    row = std::stoi(r.substr(i)) - 1;
    return Ascii(frame->getDocWindow()->getFormulaText(row, col - 1));
  }
};

struct SingleCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> cells;
  int32_t row, col;  // the active cell
  const char* cell;  // its reference
  const char* formula;
};

TEST_F(AutoSumTest, OneCellTakesTheBlockNextToIt) {
  auto with = [](std::vector<std::pair<std::string, std::string>> a,
                 const std::vector<std::pair<std::string, std::string>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<SingleCase> cases = {
      {"numbers right above", Column('A', 1, 4), 4, 0, "A5", "=SUM(A1:A4)"},
      {"an empty cell ends the block",
       {{"A1", "1"}, {"A2", "2"}, {"A4", "4"}},
       4,
       0,
       "A5",
       "=SUM(A4)"},
      {"empty cells before the block are skipped", Column('A', 1, 4), 5, 0, "A6", "=SUM(A1:A5)"},
      {"a header ends the block", with({{"B1", "t:Amount"}}, Column('B', 2, 10)), 10, 1, "B11",
       "=SUM(B2:B10)"},
      {"a text above: the row to the left", {{"B2", "t:x"}, {"A3", "3"}}, 2, 1, "B3", "=SUM(A3)"},
      {"a SUBTOTAL above is taken alone",
       with(Column('A', 1, 2), {{"A3", "f:SUBTOTAL(9,A1:A2)|3"}}), 3, 0, "A4", "=SUM(A3)"},
      {"a SUM above counts as a number", with(Column('A', 1, 2), {{"A3", "f:SUM(A1:A2)|3"}}), 3, 0,
       "A4", "=SUM(A1:A3)"},
      {"the first row sums to its left", {{"A1", "1"}, {"B1", "2"}}, 0, 2, "C1", "=SUM(A1:B1)"},
      {"the first column sums above even with a text row",
       {{"A1", "1"}, {"B2", "t:x"}},
       1,
       0,
       "A2",
       "=SUM(A1)"},
  };
  for (const SingleCase& c : cases) {
    SCOPED_TRACE(c.what);
    xlsFrame* frame = open(c.cells);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row, c.col, c.row, c.col));
    EXPECT_EQ(frame->autoSum(0), 17);
    EXPECT_EQ(FormulaAt(frame, c.cell), c.formula);
    EXPECT_EQ("=" + frame->lastAutoSumFormula(), c.formula);
    CloseSheetFrame();
  }
}

TEST_F(AutoSumTest, FunctionsAndRefusals) {
  static const char* const kNames[] = {"=SUM(A1:A4)", "=MAX(A1:A4)", "=MIN(A1:A4)",
                                       "=AVERAGE(A1:A4)", "=COUNT(A1:A4)"};
  for (int32_t f = 0; f < 5; ++f) {
    SCOPED_TRACE(f);
    xlsFrame* frame = open(Column('A', 1, 4));
    ASSERT_NE(frame, nullptr);
    frame->getDocWindow()->selectRange(4, 0, 4, 0);
    EXPECT_EQ(frame->autoSum(f), 17);
    EXPECT_EQ(FormulaAt(frame, "A5"), kNames[f]);
    if (f == 0) EXPECT_EQ(Ascii(frame->getDocWindow()->getCellText(nullptr, 4, 0)), "10");
    CloseSheetFrame();
  }
  xlsFrame* frame = open(Column('A', 1, 4));
  ASSERT_NE(frame, nullptr);
  frame->getDocWindow()->selectRange(4, 0, 4, 0);
  EXPECT_EQ(frame->autoSum(5), -3);
  EXPECT_EQ(frame->autoSum(-1), -3);
  EXPECT_EQ(FormulaAt(frame, "A5"), "");
  // Nothing next to the cell: nothing written, nothing to undo.
  frame->getDocWindow()->selectRange(5, 4, 5, 4);
  const int32_t edits = frame->getEditCount();
  EXPECT_EQ(frame->autoSum(0), 0);
  EXPECT_EQ(frame->getEditCount(), edits);
  EXPECT_EQ(frame->lastAutoSumFormula(), "");
  // A protected sheet refuses.
  ASSERT_EQ(frame->toggleSheetProtection(), 1);
  frame->getDocWindow()->selectRange(4, 0, 4, 0);
  EXPECT_EQ(frame->autoSum(0), xlsFrame::kProtected);
  EXPECT_EQ(frame->autoSum(5), xlsFrame::kProtected);  // before the function is looked at
  EXPECT_EQ(FormulaAt(frame, "A5"), "");
}

TEST_F(AutoSumTest, SelectionsGetTheirTotals) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> cells;
    int32_t row1, col1, row2, col2;
    std::vector<std::pair<const char*, const char*>> formulas;  // cell, formula ("" none)
  };
  const std::vector<Case> cases = {
      {"a column's total goes past the values below it",
       {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A4", "4"}, {"A5", "5"}},
       0,
       0,
       3,
       0,
       {{"A6", "=SUM(A1:A4)"}, {"A5", ""}}},
      {"a column with an empty last cell sums into it",
       Column('A', 1, 3),
       0,
       0,
       3,
       0,
       {{"A4", "=SUM(A1:A3)"}}},
      {"an empty column beside numbers gets row totals",
       {{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}},
       0,
       2,
       1,
       2,
       {{"C1", "=SUM(A1:B1)"}, {"C2", "=SUM(A2:B2)"}}},
      {"an empty row under numbers gets column totals",
       {{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}},
       2,
       0,
       2,
       1,
       {{"A3", "=SUM(A1:A2)"}, {"B3", "=SUM(B1:B2)"}}},
      {"an empty column near the sheet's edge sums into its last cell",
       {{"A1", "1"}},
       0,
       1,
       2,
       1,
       {{"B3", "=SUM(B1:B2)"}, {"B1", ""}}},
      {"a row's total goes to its right",
       {{"A1", "1"}, {"B1", "2"}},
       0,
       0,
       0,
       1,
       {{"C1", "=SUM(A1:B1)"}}},
      {"a block with a free last row and column",
       {{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}},
       0,
       0,
       2,
       2,
       {{"C1", "=SUM(A1:B1)"},
        {"C2", "=SUM(A2:B2)"},
        {"A3", "=SUM(A1:A2)"},
        {"B3", "=SUM(B1:B2)"},
        {"C3", "=SUM(A3:B3)"}}},
      {"a full block gets totals below each column",
       {{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}},
       0,
       0,
       1,
       1,
       {{"A3", "=SUM(A1:A2)"}, {"B3", "=SUM(B1:B2)"}, {"C1", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xlsFrame* frame = open(c.cells);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2));
    EXPECT_EQ(frame->autoSum(0), 1);
    for (const auto& f : c.formulas) EXPECT_EQ(FormulaAt(frame, f.first), f.second) << f.first;
    // The active cell is where it was.
    EXPECT_EQ(frame->getActiveRow(), c.row1);
    EXPECT_EQ(frame->getActiveCol(), c.col1);
    CloseSheetFrame();
  }
}

// Whole columns are scanned over the used range only, and a selection that
// would take more totals than one command writes takes none.
TEST_F(AutoSumTest, WholeColumnsStayBounded) {
  xlsFrame* frame = open({{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}});
  ASSERT_NE(frame, nullptr);
  const int32_t last = frame->getDocWindow()->getRowBound();
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, last, 2));
  EXPECT_EQ(frame->autoSum(0), 1);
  EXPECT_EQ(FormulaAt(frame, "C1"), "=SUM(A1:B1)");
  EXPECT_EQ(FormulaAt(frame, "C2"), "=SUM(A2:B2)");
  EXPECT_EQ(FormulaAt(frame, "C3"), "");
  // The free last row of the columns takes their totals.
  EXPECT_EQ(FormulaAt(frame, "A1048576"), "=SUM(A1:A1048575)");
  // Empty whole columns would total every row.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 4, last, 6));
  EXPECT_EQ(frame->autoSum(0), 0);
  EXPECT_EQ(FormulaAt(frame, "G1"), "");
  // An empty whole column beside numbers: one total per row is too many.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 3, last, 3));
  EXPECT_EQ(frame->autoSum(0), 0);
  EXPECT_EQ(FormulaAt(frame, "D1"), "");
}

TEST_F(AutoSumTest, UndoTakesTheTotalsBack) {
  xlsFrame* frame = open({{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}});
  ASSERT_NE(frame, nullptr);
  frame->getDocWindow()->selectRange(0, 0, 2, 2);
  ASSERT_EQ(frame->autoSum(0), 1);
  ASSERT_EQ(FormulaAt(frame, "C3"), "=SUM(A3:B3)");
  EXPECT_EQ(frame->undo(false), 1);
  for (const char* ref : {"C1", "C2", "A3", "B3", "C3"})
    EXPECT_EQ(FormulaAt(frame, ref), "") << ref;
  EXPECT_EQ(frame->redo(), 1);
  EXPECT_EQ(FormulaAt(frame, "B3"), "=SUM(B1:B2)");
}

// Two sheets grouped: each gets its own totals over the same selection,
// the first sheet stays current with its selection, and one undo takes
// both back.
TEST_F(AutoSumTest, EverySheetOfAGroupGetsItsOwnTotals) {
  XlsxFixture f;
  f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {SheetData(Column('A', 1, 3)), SheetData({{"A1", "10"}, {"A2", "20"}, {"A3", "30"}})};
  xlsFrame* frame = openPath(write(f, "autosum-group"), true);
  ASSERT_NE(frame, nullptr);
  ASSERT_GE(frame->getBook()->getCount(), 2);
  frame->setCurrentSheet(0);
  xlsBookWindow* tabs = frame->getSheetView()->getBookWindow();
  ASSERT_NE(tabs, nullptr);
  tabs->selectOnly(0);
  tabs->setSelected(1, true);
  frame->getDocWindow()->selectRange(0, 0, 3, 0);
  ASSERT_EQ(frame->autoSum(0), 1);
  EXPECT_EQ(frame->getCurrentSheetIndex(), 0);
  EXPECT_TRUE(frame->getSheetView()->isSheetSelected(1)) << "the group stays";
  EXPECT_EQ(FormulaAt(frame, "A4"), "=SUM(A1:A3)");
  ASSERT_NE(frame->getSelection(), nullptr);
  EXPECT_EQ(frame->getSelection()->getRangeAt(0)->row2, 3);
  xlsSheet* second = frame->getBook()->getSheet(1);
  frame->getBook()->recalculate(false);
  EXPECT_EQ(Ascii(second->getFormulaTextString(3, 0, 0)), "SUM(A1:A3)");
  EXPECT_EQ(Ascii(second->getPlainTextString(3, 0)), "60");
  EXPECT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Ascii(second->getPlainTextString(3, 0)), "");
  EXPECT_EQ(FormulaAt(frame, "A4"), "");
}

// In apply mode with an editor the suggestion is typed: the bare function
// first, then the reference at the caret; the cell itself is not written.
TEST_F(AutoSumTest, TypedIntoTheEditorWhenOneIsGiven) {
  xlsFrame* frame = open(Column('A', 1, 4));
  ASSERT_NE(frame, nullptr);
  frame->getDocWindow()->setActiveCell(4, 0);
  xlsTextEditor editor;
  XlsAutoSum sum(frame->getDocWindow(), 1, 6);
  sum.setEditor(&editor);
  ASSERT_TRUE(sum.suggestRange());
  EXPECT_EQ(Ascii(editor.getText()), "=AVERAGE(A1:A4)");
  EXPECT_EQ(editor.getSelectionStart(), 14);
  EXPECT_EQ(editor.getSelectionEnd(), 14);
  EXPECT_EQ(FormulaAt(frame, "A5"), "");
  // Nothing to sum: the editor keeps the bare function, caret inside.
  frame->getDocWindow()->setActiveCell(0, 0);
  xlsTextEditor bare;
  XlsAutoSum none(frame->getDocWindow(), 1, 3);
  none.setEditor(&bare);
  EXPECT_FALSE(none.suggestRange());
  EXPECT_EQ(Ascii(bare.getText()), "=SUM()");
  EXPECT_EQ(bare.getSelectionStart(), 5);
}

// The class a cell takes, read without the frame's command around it.
TEST_F(AutoSumTest, CellClasses) {
  xlsFrame* frame = open({{"A1", "1"},
                          {"A2", "t:x"},
                          {"A3", "f:SUBTOTAL(9,A1)|1"},
                          {"A4", "f:SUMSQ(A1)|1"},
                          {"A5", "f:SUM(A1)|1"}});
  ASSERT_NE(frame, nullptr);
  XlsAutoSum sum(frame->getDocWindow(), 0, 3);
  const int32_t expected[] = {1, 2, 3, 1, 1, 0};
  for (int32_t r = 0; r < 6; ++r) EXPECT_EQ(sum.classifyCell(r, 0), expected[r]) << r;
  EXPECT_EQ(sum.classifyCell(-1, 0), 0);
  EXPECT_EQ(sum.formulaFor(0, 0, 0, 0), "SUM(A1)");
  EXPECT_EQ(sum.formulaFor(1, 2, 9, 27), "SUM(C2:AB10)");
  XlsAutoSum none(frame->getDocWindow(), 0, 9);
  EXPECT_EQ(none.functionName(), "");
  EXPECT_EQ(none.formulaFor(0, 0, 1, 0), "(A1:A2)");
  // (Opening another workbook closes the first: it comes last.)
  // A formula's text or truth value counts as empty; a cell inside a merged
  // area answers for the area's first cell.
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
              "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>\"a\"</f><v>a</v></c></row>"
              "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>head</t></is></c></row></sheetData>"
              "<mergeCells count=\"1\"><mergeCell ref=\"B3:C3\"/></mergeCells>"};
  xlsFrame* merged = openPath(write(f, "autosum-kinds"), true);
  ASSERT_NE(merged, nullptr);
  XlsAutoSum kinds(merged->getDocWindow(), 0, 3);
  EXPECT_EQ(merged->getDocWindow()->getCellKind(1, 0), -2);
  EXPECT_EQ(kinds.classifyCell(1, 0), 0);
  EXPECT_EQ(kinds.classifyCell(2, 2), 2);
  EXPECT_EQ(merged->getDocWindow()->getCellKind(2, 2), 2);
}

}  // namespace

namespace {

// AutoSum over the selection it summed last writes those totals again:
// the row totals of a block (mode 0), its column totals (mode 1), both with
// the corner (mode 2), or the total of a single column; another selection
// does not.
TEST_F(AutoSumTest, TheSameSelectionAgainWritesItsTotalsAgain) {
  struct Case {
    const char* what;
    int32_t row1, col1, row2, col2;  // the selection summed twice
    const char* overwritten;         // a total overwritten between the two
    int32_t row, col;
    const char* again;  // what the second AutoSum leaves there ("" kept as typed)
    bool sameSelection;
  } const kCases[] = {
      {"row totals of a block", 0, 0, 2, 3, "D2", 1, 3, "=SUM(A2:C2)", true},
      {"column totals of a block", 0, 0, 3, 2, "B4", 3, 1, "=SUM(B1:B3)", true},
      {"both and the corner", 0, 0, 3, 3, "D4", 3, 3, "=SUM(A4:C4)", true},
      {"one column's last cell", 0, 0, 3, 0, "A4", 3, 0, "=SUM(A1:A3)", true},
      {"another selection", 0, 0, 2, 3, "D2", 1, 3, "", false},
  };
  std::vector<std::pair<std::string, std::string>> cells;
  for (char col : {'A', 'B', 'C'})
    for (int r = 1; r <= 3; ++r) cells.push_back({std::string(1, col) + std::to_string(r), std::to_string(r * 10 + (col - 'A'))});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    xlsFrame* frame = open(cells);
    ASSERT_NE(frame, nullptr);
    xlsDocWindow* window = frame->getDocWindow();
    ASSERT_TRUE(window->selectRange(c.row1, c.col1, c.row2, c.col2));
    ASSERT_EQ(frame->autoSum(0), 1);
    EXPECT_EQ(FormulaAt(frame, c.overwritten), c.again[0] != 0 ? c.again : std::string("=SUM(A2:C2)"));
    ASSERT_EQ(window->setCellText(frame->getCurrentSheetIndex(), c.row, c.col, KrString("7")), 1);
    EXPECT_EQ(FormulaAt(frame, c.overwritten), "");
    if (c.sameSelection)
      ASSERT_TRUE(window->selectRange(c.row1, c.col1, c.row2, c.col2));
    else
      ASSERT_TRUE(window->selectRange(c.row1, c.col1, c.row2 + 1, c.col2));
    frame->autoSum(0);
    EXPECT_EQ(FormulaAt(frame, c.overwritten), c.again);
    CloseSheetFrame();
  }
}

}  // namespace
