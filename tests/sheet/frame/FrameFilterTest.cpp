// The autofilter of an opened workbook: a sheet saved with value and custom
// filters opens with the rows they reject hidden and its sort state read,
// and switching the filter off shows them; the filter switched on over the
// block around a cell offers "All", "Ascending", "Descending" and the
// column's distinct values; a value hides exactly the rows without it and
// "All" shows every row; a sort by a column puts blanks last and its undo
// gives back the rows, formats and formulas.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/filter/FilterIndexComboControl.h"
#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/filter/xlsOverlayWindow.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrContainerTimeCheck.h"
#include "common/context/KibTry.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

std::string Ascii(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint16_t u = s.at(i).unicode();
    out += u < 128 ? static_cast<char>(u) : '?';
  }
  return out;
}

// Name, kind and size of eight things under a header row; C3 shown as a
// percentage, C9 a formula.
const char* const kTable =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"B1\" "
    "t=\"inlineStr\"><is><t>Kind</t></is></c>"
    "<c r=\"C1\" t=\"inlineStr\"><is><t>Size</t></is></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"B2\" "
    "t=\"inlineStr\"><is><t>x</t></is></c><c r=\"C2\"><v>5</v></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>b</t></is></c><c r=\"B3\" "
    "t=\"inlineStr\"><is><t>y</t></is></c><c r=\"C3\" s=\"1\"><v>20</v></c></row>"
    "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>c</t></is></c><c r=\"B4\" "
    "t=\"inlineStr\"><is><t>x</t></is></c><c r=\"C4\"><v>11</v></c></row>"
    "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>d</t></is></c><c r=\"B5\" "
    "t=\"inlineStr\"><is><t>z</t></is></c><c r=\"C5\"><v>30</v></c></row>"
    "<row r=\"6\"><c r=\"A6\" t=\"inlineStr\"><is><t>e</t></is></c><c r=\"C6\"><v>12</v></c></row>"
    "<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t>f</t></is></c><c r=\"B7\" "
    "t=\"inlineStr\"><is><t>Y</t></is></c><c r=\"C7\"><v>15</v></c></row>"
    "<row r=\"8\"><c r=\"A8\" t=\"inlineStr\"><is><t>g</t></is></c><c r=\"B8\" "
    "t=\"inlineStr\"><is><t>x</t></is></c><c r=\"C8\"><v>10.5</v></c></row>"
    "<row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t>h</t></is></c><c r=\"B9\" "
    "t=\"inlineStr\"><is><t>z</t></is></c>"
    "<c r=\"C9\"><f>10*10</f><v>100</v></c></row>";

std::string HiddenRows(xlsSheet* sheet) {
  std::string out;
  for (int32_t r = 0; r < 12; ++r)
    if (sheet->isRowHidden(r)) out += std::to_string(r + 1) + " ";
  return out;
}

std::string Menu(xlsAutoFilter* filter, int32_t index) {
  std::string out;
  FilterItemList* list = filter->popup->column(index);
  for (int32_t i = 0; i < list->count(); ++i) {
    const FilterItem* item = list->at(i);
    out += std::string(item->kind != 0 ? "" : "=") + item->text.c_str() +
           (item->mark != 0 ? "+" : "") + "|";
  }
  return out;
}

std::string Dump(xlsSheet* sheet) {
  std::ostringstream o;
  for (int32_t r = 0; r < sheet->getCount(); ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    for (int32_t c = 0; c < row->getCount(); ++c) {
      const xlsCellRecord* cell = row->cellAt(c);
      if (cell == nullptr || cell->getType() == xlsValue::kEmpty) continue;
      o << r << "," << c << "=" << Ascii(sheet->getPlainTextString(r, c)) << " f"
        << cell->getFormatIndex() << (cell->isFormula() ? " formula" : "") << "\n";
    }
  }
  return o.str();
}

class FrameFilterTest : public OpenedWorkbookTest {
 protected:
  xlsFrame* open(const std::string& afterData) {
    XlsxFixture f;
    f.sheets = {std::string("<sheetData>") + kTable + "</sheetData>" + afterData};
    f.styles =
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
        "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"10\" "
        "applyNumberFormat=\"1\"/></cellXfs>";
    return openPath(write(f, "frame-filter"), false);
  }

  std::vector<std::string> temps_;
};

}  // namespace

// The file's filter read, then reset: no range, no columns, empty sort
// ranges; a sort condition before any sort state still fills it.
TEST_F(FrameFilterTest, AResetFilterKeepsNothingOfTheFile) {
  xlsFrame* frame = open(
      "<autoFilter ref=\"A1:D20\"><sortCondition descending=\"1\" ref=\"B2:B20\"/>"
      "<filterColumn colId=\"0\"><filters><filter val=\"x\"/></filters></filterColumn>"
      "<filterColumn colId=\"2\"><customFilters><customFilter val=\"7\"/></customFilters>"
      "</filterColumn></autoFilter>");
  ASSERT_NE(frame, nullptr);
  xlsAutoFilter* filter = frame->getCurrentSheet()->getAutoFilter();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->range.row1, 0);
  EXPECT_EQ(filter->range.row2, 19);
  EXPECT_EQ(filter->range.col2, 3);
  ASSERT_EQ(filter->xlsxColumns.size(), 2u);
  EXPECT_EQ(filter->xlsxColumns[1]->colId, 2);
  ASSERT_EQ(filter->xlsxColumns[1]->conditions.size(), 1u);
  EXPECT_EQ(filter->xlsxColumns[1]->conditions[0].op, 1) << "no operator: equal";
  EXPECT_EQ(filter->sortState.descending, 1);
  EXPECT_EQ(filter->sortState.conditionRange.col1, 1);
  filter->dropImportedConditions();
  EXPECT_EQ(filter->range.row1, -1);
  EXPECT_EQ(filter->range.col2, -1);
  EXPECT_TRUE(filter->xlsxColumns.empty());
  EXPECT_EQ(filter->sortState.range.row1, -1);
  EXPECT_EQ(filter->sortState.conditionRange.col1, -1);
}

// Kind x or y, size above 10.5 (read as 10.5, not 10): only rows 3, 4
// and 7 stay; the sort state keeps its range and a descending "true".
TEST_F(FrameFilterTest, AWorkbookOpensWithItsFiltersAppliedAndShowsEveryRowWhenSwitchedOff) {
  xlsFrame* frame = open(
      "<autoFilter ref=\"A1:C9\"><filterColumn colId=\"1\"><filters><filter val=\"x\"/><filter "
      "val=\"y\"/></filters>"
      "</filterColumn><filterColumn colId=\"2\"><customFilters><customFilter "
      "operator=\"greaterThan\" val=\"10.5\"/>"
      "</customFilters></filterColumn><sortState ref=\"A2:C9\"><sortCondition descending=\"true\" "
      "ref=\"C2:C9\"/>"
      "</sortState></autoFilter>");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsAutoFilter* filter = sheet->getAutoFilter();
  ASSERT_NE(filter, nullptr);
  ASSERT_EQ(filter->xlsxColumns.size(), 2u);
  EXPECT_EQ(filter->xlsxColumns[0]->colId, 1);
  ASSERT_EQ(filter->xlsxColumns[0]->shown.size(), 2u);
  EXPECT_EQ(Ascii(filter->xlsxColumns[0]->shown[1]), "y");
  ASSERT_EQ(filter->xlsxColumns[1]->conditions.size(), 1u);
  EXPECT_EQ(filter->xlsxColumns[1]->conditions[0].op, 3);
  EXPECT_TRUE(filter->xlsxColumns[1]->conditions[0].isNumber);
  EXPECT_DOUBLE_EQ(filter->xlsxColumns[1]->conditions[0].number, 10.5);
  EXPECT_EQ(filter->sortState.range.row1, 1);
  EXPECT_EQ(filter->sortState.range.row2, 8);
  EXPECT_EQ(filter->sortState.conditionRange.col1, 2);
  EXPECT_EQ(filter->sortState.descending, 1);

  EXPECT_EQ(frame->isAutoFilterRunning(), 1);
  // "Y" matches "y" as the file's values do, in either case.
  EXPECT_EQ(HiddenRows(sheet), "2 5 6 8 9 ");
  // Opened, the menu shows the values of the hidden rows unticked.
  ASSERT_EQ(frame->openFilterMenu(1), 1);
  EXPECT_EQ(Menu(filter, 1), "All|Ascending|Descending|=|=x+|=y+|=z|");

  int32_t done = -1;
  EXPECT_EQ(frame->toggleAutoFilter(&done), 1);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(frame->isAutoFilterRunning(), 0);
  EXPECT_EQ(HiddenRows(sheet), "");
}

TEST_F(FrameFilterTest, TextPatternsAndEitherConditionOfACustomFilter) {
  struct Case {
    const char* custom;
    const char* hidden;
  } cases[] = {
      {"<customFilters><customFilter val=\"x\"/></customFilters>", "3 5 6 7 9 "},
      {"<customFilters><customFilter operator=\"notEqual\" val=\"x\"/></customFilters>", "2 4 8 "},
      {"<customFilters><customFilter val=\"?\"/><customFilter operator=\"lessThan\" "
       "val=\"y\"/></customFilters>",
       "6 "},
      {"<customFilters and=\"1\"><customFilter operator=\"greaterThanOrEqual\" val=\"y\"/>"
       "<customFilter operator=\"lessThanOrEqual\" val=\"y\"/></customFilters>",
       "2 4 5 6 8 9 "},
      {"<filters blank=\"1\"><filter val=\"z\"/></filters>", "2 3 4 7 8 "},
  };
  for (const Case& c : cases) {
    xlsFrame* frame = open(std::string("<autoFilter ref=\"A1:C9\"><filterColumn colId=\"1\">") +
                           c.custom + "</filterColumn></autoFilter>");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(HiddenRows(frame->getCurrentSheet()), c.hidden) << c.custom;
    CloseSheetFrame();
  }
}

TEST_F(FrameFilterTest, MenusOfferTheDistinctValuesAndAValueHidesTheRowsWithoutIt) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  ASSERT_EQ(done, 1);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  EXPECT_EQ(filter->filterRange.row1, 0);
  EXPECT_EQ(filter->filterRange.row2, 8);
  EXPECT_EQ(filter->filterRange.col2, 2);
  EXPECT_EQ(filter->popup->columnCount, 3);
  const struct {
    int32_t column;
    const char* menu;
  } menus[] = {
      {0, "All+|Ascending|Descending|=a+|=b+|=c+|=d+|=e+|=f+|=g+|=h+|"},
      {1, "All+|Ascending|Descending|=+|=x+|=y+|=z+|"},
      {2, "All+|Ascending|Descending|=5+|=10.5+|=11+|=12+|=15+|=2000.00%+|=30+|=100+|"},
  };
  for (const auto& m : menus) EXPECT_EQ(Menu(filter, m.column), m.menu) << m.column;

  const struct {
    int32_t column;
    int32_t fixed;
    const char* item;
    int32_t result;
    const char* hidden;
  } steps[] = {
      {1, 0, "y", 1, "2 4 5 6 8 9 "},
      {1, 0, "none such", 0, "2 4 5 6 8 9 "},
      {1, 1, "All", 1, ""},
      {2, 0, "10.5", 1, "2 3 4 5 6 7 9 "},
      {1, 0, "", 1, "2 3 4 5 7 8 9 "},  // the blank of row 6
      {-1, 1, "clear", 1, ""},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(frame->filterCommand(s.column, s.fixed, s.item), s.result) << s.item;
    EXPECT_EQ(HiddenRows(sheet), s.hidden) << s.item;
  }
  EXPECT_EQ(frame->filterCommand(1, 0, "y"), 1);
  EXPECT_EQ(Menu(filter, 1), "All|Ascending|Descending|=|=x|=y+|=z|");
  EXPECT_EQ(Menu(filter, 0), "All+|Ascending|Descending|=a|=b|=c|=d|=e|=f|=g|=h|");
  // Switching off shows every row.
  EXPECT_EQ(frame->toggleAutoFilter(&done), 1);
  EXPECT_EQ(HiddenRows(sheet), "");
}

TEST_F(FrameFilterTest, ASortPutsBlanksLastAndItsUndoGivesTheRowsBack) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  const std::string before = Dump(sheet);
  const int32_t percent = sheet->getCell(2, 2)->getFormatIndex();
  auto column = [sheet](int32_t col) {
    std::string out;
    for (int32_t r = 1; r <= 8; ++r) out += Ascii(sheet->getPlainTextString(r, col)) + ",";
    return out;
  };
  ASSERT_EQ(frame->sortRows(xlsRange(1, 0, 8, 2), 1, true), 1);
  EXPECT_EQ(column(1), "z,z,y,Y,x,x,x,,");
  EXPECT_EQ(column(0), "d,h,b,f,a,c,g,e,");
  // The size 20 keeps its percentage format as it moves.
  EXPECT_EQ(sheet->getCell(3, 2)->getFormatIndex(), percent);
  EXPECT_TRUE(sheet->getCell(2, 2)->isFormula());  // h's formula moved up with its row
  const std::string sorted = Dump(sheet);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Dump(sheet), before);
  ASSERT_EQ(frame->redo(), 1);
  EXPECT_EQ(Dump(sheet), sorted);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Dump(sheet), before);
  ASSERT_EQ(frame->sortRows(xlsRange(1, 0, 8, 2), 1, false), 1);
  EXPECT_EQ(column(1), "x,x,x,y,Y,z,z,,");
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Dump(sheet), before);

  // Through the host's sort range and keys; a key column out of the range
  // and a range off the grid do nothing.
  const int32_t rect[4] = {1, 0, 8, 2};
  ASSERT_EQ(frame->setSortRange(rect), 1);
  EXPECT_EQ(frame->sortSelection(1, -3, 0, 0), 1);
  EXPECT_EQ(column(2), "100,30,20,15,12,11,10.5,5,");
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Dump(sheet), before);
  EXPECT_EQ(frame->sortRows(xlsRange(1, 0, 8, 2), 5, true), 0);
  const int32_t bad[4] = {3, 0, 1, 2};
  EXPECT_EQ(frame->setSortRange(bad), 0);
}

// The text of a sheet comes in blocks of about 100 rows, each cell's text
// and a space, walking each row's own cells (a cell in the grid's last
// column makes the used area as wide as the grid).
TEST_F(FrameFilterTest, TextExtractionWalksEachRowsCellsInBlocks) {
  XlsxFixture f;
  std::string cells = "<sheetData>";
  for (int r = 1; r <= 250; ++r) {
    const std::string n = std::to_string(r);
    cells += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
    if (r == 1) cells += "<c r=\"XFD1\" t=\"inlineStr\"><is><t>far</t></is></c>";
    cells += "</row>";
  }
  f.sheets = {cells + "</sheetData>"};
  const std::string path = "/tmp/frame-extract-" + std::to_string(getpid()) + ".xlsx";
  const std::string bytes = f.build();
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  temps_.push_back(path);
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
  xlsFrame* frame = GetSheetFrame();
  auto rows = [](int from, int to) {
    std::string out;
    for (int r = from; r <= to; ++r) out += std::to_string(r) + " ";
    return out;
  };
  int32_t more = 0;
  EXPECT_EQ(frame->extractText(1, &more), "1 far " + rows(2, 101));
  EXPECT_EQ(more, 1);
  EXPECT_EQ(frame->extractText(1, &more), rows(102, 202));
  EXPECT_EQ(more, 1);
  EXPECT_EQ(frame->extractText(1, &more), rows(203, 250));
  EXPECT_EQ(more, 0);
  EXPECT_EQ(frame->extractText(2, &more), "");
  EXPECT_EQ(more, 0);
}

// A column of 200,000 distinct values builds its menu (sorted once, not
// inserted value by value) with every value in order (a million are the
// benchmark's).
TEST_F(FrameFilterTest, ManyDistinctValuesMakeOneMenuInOrder) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  constexpr int32_t kRows = 200000;
  // Descending numbers under the header of column E.
  sheet->getOrCreateCell(0, 4)->setString(KrString("big"));
  for (int32_t r = 1; r <= kRows; ++r) sheet->getOrCreateCell(r, 4)->setNumber(kRows - r);
  frame->getDocWindow()->selectRange(0, 4, kRows, 4);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  ASSERT_EQ(done, 1);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  FilterItemList* list = filter->popup->column(0);
  ASSERT_EQ(list->count(), kRows + 3);
  EXPECT_STREQ(list->at(3)->text.c_str(), "0");
  EXPECT_STREQ(list->at(4)->text.c_str(), "1");
  EXPECT_STREQ(list->at(kRows + 2)->text.c_str(), "199999");
  EXPECT_EQ(frame->filterCommand(0, 0, "199999"), 1);
  EXPECT_FALSE(sheet->isRowHidden(1));
  EXPECT_TRUE(sheet->isRowHidden(2));
  EXPECT_TRUE(sheet->isRowHidden(kRows));
}

namespace {

// The time checks a build makes, by the data row it was about to read.
std::vector<int32_t> g_checks;
int32_t g_unwindAt = -1;
void CountingCheck() {
  g_checks.push_back(static_cast<int32_t>(g_checks.size()));
  if (g_unwindAt >= 0 && static_cast<int32_t>(g_checks.size()) == g_unwindAt) KrUnwindToRecoveryPoint(-7);
}

}  // namespace

// Collecting a column's values gives the engine's turn back before every
// hundredth row (rows 100 and 200 of a 250-row column: two checks per
// column), and a job cancelled at such a check unwinds with the columns
// built before it kept and no window left for the one it was building.
TEST_F(FrameFilterTest, LongColumnsCheckTheTimeSliceEveryHundredRows) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  constexpr int32_t kRows = 250;
  sheet->getOrCreateCell(0, 4)->setString(KrString("p"));
  sheet->getOrCreateCell(0, 5)->setString(KrString("q"));
  for (int32_t r = 1; r <= kRows; ++r) {
    sheet->getOrCreateCell(r, 4)->setNumber(r % 7);
    sheet->getOrCreateCell(r, 5)->setNumber(r % 5);
  }
  const KrContainerTimeCheckFn before = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck(CountingCheck);
  g_checks.clear();
  g_unwindAt = -1;
  frame->getDocWindow()->selectRange(0, 4, kRows, 5);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  EXPECT_EQ(g_checks.size(), 4u);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  EXPECT_EQ(filter->combos.size(), 2u);
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  EXPECT_EQ(filter->combos.size(), 0u);

  // Cancelled at the first check of the second column.
  g_checks.clear();
  g_unwindAt = 3;
  const int32_t unwound = KrWithRecoveryPoint([&] { frame->toggleAutoFilter(&done); });
  EXPECT_EQ(unwound, -7);
  EXPECT_EQ(filter->combos.size(), 1u);
  EXPECT_EQ(filter->overlays->count(), 1);
  KrSetContainerTimeCheck(before);
  g_unwindAt = -1;
}

// A filter asked for around one cell is built again over the block around
// that cell after an insertion, and its filter range follows the block as
// its header and data ranges do
// (the host reads the running filter's columns through it; a range left
// empty would refuse every column of a running filter).
TEST_F(FrameFilterTest, AFilterAroundOneCellKeepsItsRangeThroughAnInsertion) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  ASSERT_EQ(filter->filterRange.row2, 8);
  frame->getDocWindow()->selectRange(2, 0, 2, 0);
  ASSERT_EQ(frame->insertRows(1, true), 1);
  EXPECT_EQ(frame->isAutoFilterRunning(), 1);
  // The empty inserted row 3 cuts the block: the one around the asked
  // cell (now row 4) runs from it down.
  EXPECT_EQ(filter->headerRange.row1, 3);
  EXPECT_EQ(filter->filterRange.row1, 3);
  EXPECT_EQ(filter->filterRange.row2, 9);
  EXPECT_EQ(filter->filterRange.col1, 0);
  EXPECT_EQ(filter->filterRange.col2, 2);
  EXPECT_EQ(filter->dataRange.row2, 9);
}

// A sort from a column's menu moves the values and their other formatting
// with their rows while the borders stay with the grid: the thick border of
// the first data cell stays there under the value sorted into it.
TEST_F(FrameFilterTest, AFilterSortLeavesTheBordersInPlace) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsBook* book = frame->getBook();
  const int32_t thick = book->addBorder(5, 5, 5, 5, 0, 8, 8, 8, 8, 8, 0);
  xlsCellRecord* a2 = sheet->getCell(1, 0);
  ASSERT_NE(a2, nullptr);
  auto* format = static_cast<xlsCellFormat*>(book->getCellFormatOf(a2)->clone(nullptr));
  format->borderIndex = thick;
  format->borderUsed = 1;
  a2->setFormatIndex(static_cast<uint16_t>(book->registerCellFormat(format)));
  // C3 keeps its percent format through the sort.
  frame->getDocWindow()->selectRange(0, 0, 8, 2);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  ASSERT_EQ(frame->filterCommand(0, 1, "Descending"), 1);
  auto text = [&](int32_t r, int32_t c) { return Ascii(sheet->getPlainTextString(r, c)); };
  EXPECT_EQ(text(1, 0), "h");
  EXPECT_EQ(text(8, 0), "a");
  EXPECT_EQ(book->getCellFormatOf(sheet->getCell(1, 0))->borderIndex, thick);
  EXPECT_NE(book->getCellFormatOf(sheet->getCell(8, 0))->borderIndex, thick);
  // b (row 3, its size a percent) sorted to row 8: the number format goes
  // with it.
  EXPECT_EQ(text(7, 0), "b");
  EXPECT_EQ(book->getCellFormatOf(sheet->getCell(7, 2))->formatIndex, 10);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(text(1, 0), "a");
  EXPECT_EQ(book->getCellFormatOf(sheet->getCell(1, 0))->borderIndex, thick);
}

// The sort range the host asks for: the block around a single cell, a
// larger selection cut to its data, grown to the block when asked; the
// keys of the last sort while the cursor is inside it.
TEST_F(FrameFilterTest, SortRangeAndKeysForTheHost) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  int32_t r[4] = {};
  const struct {
    int32_t row1, col1, row2, col2;
    bool extend;
    int32_t result;
    int32_t range[4];
    int32_t canExtend;
  } cases[] = {
      {4, 1, 4, 1, false, 1, {0, 0, 8, 2}, 0},   {2, 0, 20, 1, false, 1, {2, 0, 8, 1}, 1},
      {2, 0, 20, 1, true, 1, {0, 0, 8, 2}, 1},   {0, 0, 8, 2, false, 1, {0, 0, 8, 2}, 0},
      {20, 5, 20, 5, false, 0, {0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2);
    std::fill(r, r + 4, 0);
    EXPECT_EQ(frame->deriveSortRange(r, c.extend), c.result) << c.row1 << "," << c.col1;
    EXPECT_EQ(std::vector<int32_t>(r, r + 4), std::vector<int32_t>(c.range, c.range + 4))
        << c.row1 << "," << c.col1;
    EXPECT_EQ(frame->canExtendSortRange(), c.canExtend) << c.row1 << "," << c.col1;
  }
  // The last case left no sort range: a sort does nothing.
  EXPECT_EQ(frame->sortSelection(1, 1, 0, 0), 0);
  int16_t k1 = 9, k2 = 9, k3 = 9;
  EXPECT_EQ(frame->getSortKeyInfo(&k1, &k2, &k3), 0);
  ASSERT_EQ(frame->sortRows(xlsRange(1, 0, 8, 2), 2, true), 1);
  EXPECT_EQ(frame->getSortKeyInfo(&k1, &k2, &k3), 1);
  EXPECT_EQ(k1, -3);
  EXPECT_EQ(k2, 0);
  EXPECT_EQ(frame->getSortByInfo(), 1);
}

// The running filter of a deleted sheet does not outlive it: the sheet
// shown next has none, and the frame keeps no filter of the deleted one.
TEST_F(FrameFilterTest, ADeletedSheetLeavesNoRunningFilterBehind) {
  XlsxFixture f;
  f.workbook =
      "<sheet name=\"Two\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"One\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {std::string("<sheetData>") + kTable +
                  "</sheetData><autoFilter ref=\"A1:C9\"><filterColumn colId=\"1\"><filters>"
                  "<filter val=\"z\"/></filters></filterColumn></autoFilter>",
              "<sheetData/>"};
  xlsFrame* frame = openPath(write(f, "frame-filter-delete"), false);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->getCurrentSheetIndex(), 0);
  ASSERT_EQ(frame->isAutoFilterRunning(), 1);
  ASSERT_NE(frame->getActiveAutoFilter(), nullptr);
  ASSERT_EQ(frame->getActiveAutoFilter(), frame->getCurrentSheet()->getAutoFilter());
  ASSERT_EQ(frame->deleteSheet(0), 1);
  ASSERT_EQ(Ascii(frame->getCurrentSheet()->getName()), "One");
  EXPECT_EQ(frame->getActiveAutoFilter(), nullptr);
  EXPECT_EQ(frame->isAutoFilterRunning(), 0);
}

// A released sheet's filter loses its controls and keeps its rows; the
// autofilter element is found by its attribute's name wherever it stands.
TEST_F(FrameFilterTest, ReleasingASheetDropsTheControlsAndRefIsFoundByName) {
  xlsFrame* frame = open(
      "<autoFilter xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\" "
      "xr:uid=\"{00000000-0001-0000-0000-000000000000}\" ref=\"A1:C9\"><filterColumn "
      "colId=\"1\"><filters>"
      "<filter val=\"z\"/></filters></filterColumn></autoFilter>");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  EXPECT_EQ(frame->isAutoFilterRunning(), 1);
  EXPECT_EQ(HiddenRows(sheet), "2 3 4 6 7 8 ");
  xlsFrame::resetAutoFilterOf(sheet);
  EXPECT_EQ(frame->isAutoFilterRunning(), 0);
  EXPECT_EQ(frame->getActiveAutoFilter(), nullptr);
  EXPECT_EQ(sheet->getAutoFilter()->popup->columnCount, 0);
  EXPECT_EQ(HiddenRows(sheet), "2 3 4 6 7 8 ");
}

// Switching the filter on and off and its value commands each leave one
// undo step: undo walks back through the hidden rows, the menus and the
// filter's running state, redo forward again. A file's own filter comes
// back with the rows it hid when its switching off is undone.
TEST_F(FrameFilterTest, FilterSwitchesAndValuesAreUndoneAndRedoneOneStepEach) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  const int32_t edits = frame->getEditCount();
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  ASSERT_EQ(frame->filterCommand(1, 0, "y"), 1);
  ASSERT_EQ(frame->filterCommand(2, 0, "10.5"), 1);
  EXPECT_EQ(frame->filterCommand(1, 0, "none such"), 0);  // leaves no step
  EXPECT_EQ(frame->getEditCount(), edits + 3);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  const struct {
    bool undo;
    int32_t running;
    const char* hidden;
    const char* menu1;  // column B's menu, when running
  } steps[] = {
      {true, 1, "2 4 5 6 8 9 ", "All|Ascending|Descending|=|=x|=y+|=z|"},
      {true, 1, "", "All+|Ascending|Descending|=+|=x+|=y+|=z+|"},
      {true, 0, "", nullptr},
      {false, 1, "", "All+|Ascending|Descending|=+|=x+|=y+|=z+|"},
      {false, 1, "2 4 5 6 8 9 ", "All|Ascending|Descending|=|=x|=y+|=z|"},
      {false, 1, "2 3 4 5 6 7 9 ", "All+|Ascending|Descending|=|=x|=y|=z|"},
  };
  for (const auto& s : steps) {
    ASSERT_EQ(s.undo ? frame->undo(false) : frame->redo(), 1) << s.hidden;
    EXPECT_EQ(frame->isAutoFilterRunning(), s.running) << s.hidden;
    EXPECT_EQ(HiddenRows(sheet), s.hidden);
    if (s.menu1 != nullptr) {
      ASSERT_EQ(frame->openFilterMenu(1), 1);
      EXPECT_EQ(Menu(filter, 1), s.menu1) << s.hidden;
    }
  }
}

TEST_F(FrameFilterTest, UndoingTheSwitchOffOfAFilesFilterHidesItsRowsAgain) {
  xlsFrame* frame = open(
      "<autoFilter ref=\"A1:C9\"><filterColumn colId=\"1\"><filters><filter val=\"z\"/>"
      "</filters></filterColumn></autoFilter>");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  ASSERT_EQ(HiddenRows(sheet), "2 3 4 6 7 8 ");
  // A row hidden by hand outside the filter stays as it is throughout.
  sheet->setRowsHidden(10, 10, true);
  int32_t done = -1;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  EXPECT_EQ(HiddenRows(sheet), "11 ");
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(frame->isAutoFilterRunning(), 1);
  EXPECT_EQ(frame->getActiveAutoFilter(), sheet->getAutoFilter());
  EXPECT_EQ(HiddenRows(sheet), "2 3 4 6 7 8 11 ");
  ASSERT_EQ(frame->redo(), 1);
  EXPECT_EQ(frame->isAutoFilterRunning(), 0);
  EXPECT_EQ(HiddenRows(sheet), "11 ");
}

// The host hears 0 and 3 when the menus are built or torn down (a failed
// switch-on included), 1 when a menu is opened, 2 when the painted buttons
// moved; code 3's ranges go first column, last column, first row, last
// row for the filter, header, data and requested range.
std::vector<int32_t> g_filterResults;
void RecordFilterResult(int32_t code, const xlsAutoFilter*) { g_filterResults.push_back(code); }

TEST_F(FrameFilterTest, TheHostIsToldOfMenusOpenedMenusAndRanges) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  g_filterResults.clear();
  xlsAutoFilter::setResultNotice(RecordFilterResult);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(20, 5, 20, 5);  // an empty cell: no filter
  int32_t done = -1;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(g_filterResults, (std::vector<int32_t>{0, 3}));
  int32_t message[16];
  sheet->getAutoFilter()->rangeMessage(message);
  EXPECT_EQ(std::vector<int32_t>(message, message + 4), (std::vector<int32_t>{-1, -1, -1, -1}));

  g_filterResults.clear();
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  ASSERT_EQ(done, 1);
  sheet->getAutoFilter()->rangeMessage(message);
  EXPECT_EQ(std::vector<int32_t>(message, message + 16),
            (std::vector<int32_t>{0, 2, 0, 8, 0, 2, 0, 0, 0, 2, 1, 8, 1, 1, 3, 3}));
  ASSERT_EQ(frame->openFilterMenu(1), 1);
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  EXPECT_EQ(g_filterResults, (std::vector<int32_t>{0, 3, 1, 0, 3}));
  xlsAutoFilter::setResultNotice(nullptr);
}

// The host's filter items of a column: each distinct value once, in the
// order the values sort, a value's text that of its first row ("y" before
// "Y"), equal values however far apart; numbers by value, not by text.
TEST_F(FrameFilterTest, FilterItemsComeOnceEachInTheOrderTheValuesSort) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  // More rows under column C, repeating values of rows far above.
  for (int32_t r = 9; r < 400; ++r) {
    sheet->getOrCreateCell(r, 0)->setString(KrString("r"));
    sheet->getOrCreateCell(r, 2)->setNumber((r * 7) % 5 == 0 ? 30 : r % 3 + 1);
  }
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  const struct {
    int32_t column;
    const char* items;
  } cases[] = {
      {1, "|x|y|z|"},
      {2, "1|2|3|5|10.5|11|12|15|2000.00%|30|100|"},
      {0, "a|b|c|d|e|f|g|h|r|"},
  };
  for (const auto& c : cases) {
    FilterItemList list;
    ASSERT_GT(frame->getFilterItems(c.column, &list), 0) << c.column;
    std::string items = "|";
    for (int32_t i = 0; i < list.count(); ++i) items += std::string(list.at(i)->text.c_str()) + "|";
    EXPECT_EQ(items, std::string("|") + c.items) << c.column;
  }
}

// Edits under a running filter: rows inserted build the menus again over
// the range it was asked for (every row shown again); clearing the header
// row's contents switches it off, clearing only part of it does not;
// clearing everything in a data cell builds the menus again without the
// value; a copied sheet's filter runs over the same range.
TEST_F(FrameFilterTest, InsertedRowsAndClearedCellsBuildTheFilterAgainOrSwitchItOff) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(0, 0, 19, 2);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  ASSERT_EQ(filter->filterRange.row2, 8);
  ASSERT_EQ(frame->filterCommand(1, 0, "y"), 1);
  ASSERT_EQ(HiddenRows(sheet), "2 4 5 6 8 9 ");

  frame->getDocWindow()->selectRange(2, 0, 2, 0);
  ASSERT_EQ(frame->insertRows(1, true), 1);
  EXPECT_EQ(frame->isAutoFilterRunning(), 1);
  EXPECT_EQ(frame->getActiveAutoFilter(), filter);
  EXPECT_EQ(filter->filterRange.row2, 9);
  EXPECT_EQ(filter->requestedRange.row2, 19);
  EXPECT_EQ(HiddenRows(sheet), "");
  EXPECT_EQ(Menu(filter, 1), "All+|Ascending|Descending|=+|=x+|=y+|=z+|");

  // Everything of B4 (x, now row 4) cleared: one x less, still there.
  frame->getDocWindow()->selectRange(4, 1, 4, 1);
  ASSERT_EQ(frame->clearSelection(xlsSheet::kClearAll), 1);
  EXPECT_EQ(frame->isAutoFilterRunning(), 1);
  frame->getDocWindow()->selectRange(5, 1, 5, 1);  // z of d
  ASSERT_EQ(frame->clearSelection(xlsSheet::kClearAll), 1);
  frame->getDocWindow()->selectRange(9, 1, 9, 1);  // z of h
  ASSERT_EQ(frame->clearSelection(xlsSheet::kClearAll), 1);
  EXPECT_EQ(Menu(filter, 1), "All+|Ascending|Descending|=+|=x+|=y+|");

  // Part of the header row's contents: the filter stays; all of it: off.
  frame->getDocWindow()->selectRange(0, 1, 0, 1);
  ASSERT_EQ(frame->clearSelection(xlsSheet::kClearContents), 1);
  EXPECT_EQ(frame->isAutoFilterRunning(), 1);
  frame->getDocWindow()->selectRange(0, 0, 0, 2);
  ASSERT_EQ(frame->clearSelection(xlsSheet::kClearContents), 1);
  EXPECT_EQ(frame->isAutoFilterRunning(), 0);
  EXPECT_EQ(frame->getActiveAutoFilter(), nullptr);
  ASSERT_EQ(frame->undo(false), 1);  // the header's texts back
  frame->getDocWindow()->selectRange(0, 0, 19, 2);
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  ASSERT_EQ(done, 1);

  // The copy of the sheet runs its own filter over the same range.
  ASSERT_EQ(frame->insertSheet(-1, "Copy", true), 1);
  ASSERT_EQ(frame->getBook()->getCount(), 2);
  xlsSheet* copy = frame->getBook()->getSheet(1);
  ASSERT_NE(copy, sheet);
  ASSERT_NE(copy->getAutoFilter(), nullptr);
  EXPECT_TRUE(copy->getAutoFilter()->isRunning());
  EXPECT_EQ(frame->getActiveAutoFilter(), copy->getAutoFilter());
  EXPECT_EQ(copy->getAutoFilter()->filterRange.row2, 9);
  EXPECT_EQ(copy->getAutoFilter()->filterRange.col2, 2);
}

// The sort range around one cell: an empty cell just below the block takes
// the block without its own empty row; a lone filled cell gives none; a
// cell touching the block's corner diagonally joins it.
TEST_F(FrameFilterTest, TheSortRangeAroundOneCellGrowsOverDiagonalNeighbours) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  sheet->getOrCreateCell(20, 6)->setNumber(1);
  const struct {
    int32_t row, col;
    bool withCorner;  // D10 filled first
    int32_t result;
    std::vector<int32_t> range;
  } cases[] = {
      {9, 0, false, 1, {0, 0, 8, 2}},
      {4, 1, false, 1, {0, 0, 8, 2}},
      {20, 6, false, 0, {0, 0, 0, 0}},
      {4, 1, true, 1, {0, 0, 9, 3}},
  };
  for (const auto& c : cases) {
    if (c.withCorner) sheet->getOrCreateCell(9, 3)->setNumber(7);
    frame->getDocWindow()->selectRange(c.row, c.col, c.row, c.col);
    int32_t r[4] = {0, 0, 0, 0};
    EXPECT_EQ(frame->deriveSortRange(r, false), c.result) << c.row << "," << c.col;
    EXPECT_EQ(std::vector<int32_t>(r, r + 4), c.range) << c.row << "," << c.col;
  }
}

// A press on a drawn filter button opens its column's menu (the host told
// with the menu's column) and marks the frame's filter popup, a release at
// once is a click that closes it; a press elsewhere is not taken and closes
// every combo and the popup.
std::vector<std::pair<int32_t, int32_t>> g_opened;
void RecordOpened(int32_t code, const xlsAutoFilter* filter) {
  g_opened.emplace_back(code, filter->popup->openColumn);
}

TEST_F(FrameFilterTest, APressOnAFilterButtonOpensItsColumnsMenu) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  // The buttons as the painter places them: 40 pixels a column.
  for (auto& combo : filter->combos)
    combo->buttonRect = KrRect{combo->listIndex * 40 + 30, 0, combo->listIndex * 40 + 40, 20};
  g_opened.clear();
  xlsAutoFilter::setResultNotice(RecordOpened);
  EXPECT_EQ(frame->getFilterPopup(), 0);
  EXPECT_EQ(frame->handlePointer(75, 10, 513, 1, 1, 0, 0), 1);  // column B's button
  EXPECT_EQ(filter->combos[1]->expanded, 1);
  EXPECT_EQ(frame->getFilterPopup(), 1);  // the host's popup is up while pressed
  EXPECT_EQ(filter->popup->openColumn, 1);
  EXPECT_EQ(g_opened, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
  EXPECT_EQ(Menu(filter, 1), "All+|Ascending|Descending|=+|=x+|=y+|=z+|");
  EXPECT_EQ(frame->handlePointer(75, 10, 514, 1, 1, 0, 0), 1);
  EXPECT_EQ(filter->combos[1]->expanded, 0);
  EXPECT_EQ(frame->getFilterPopup(), 0);
  EXPECT_EQ(frame->handlePointer(75, 10, 513, 1, 1, 0, 0), 1);
  EXPECT_EQ(frame->getFilterPopup(), 1);
  // An entry chosen from the menu closes the popup too.
  EXPECT_EQ(frame->filterCommand(1, 1, "All"), 1);
  EXPECT_EQ(frame->getFilterPopup(), 0);
  EXPECT_EQ(frame->handlePointer(75, 10, 513, 1, 1, 0, 0), 1);
  EXPECT_EQ(frame->getFilterPopup(), 1);
  EXPECT_EQ(frame->handlePointer(200, 200, 513, 1, 1, 0, 0), 0);
  for (auto& combo : filter->combos) EXPECT_EQ(combo->expanded, 0);
  EXPECT_EQ(frame->getFilterPopup(), 0);  // a press elsewhere closes it
  xlsAutoFilter::setResultNotice(nullptr);
  // Off, the buttons are gone from the list.
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  EXPECT_EQ(filter->overlays->count(), 0);
  EXPECT_EQ(frame->handlePointer(75, 10, 513, 1, 1, 0, 0), 0);
}

// A header row scrolled off the screen takes its buttons away for the
// host: their rectangles become (-1, -1, -1, -1), told once with result 2;
// back on the screen they are the header cells again, told again.
TEST_F(FrameFilterTest, ButtonsScrolledAwayAreToldGone) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  ASSERT_FALSE(filter->combos.empty());
  auto rects = [&] {
    std::vector<int32_t> out;
    for (auto& combo : filter->combos) {
      const FilterItemList* list = filter->popup->column(combo->listIndex);
      out.insert(out.end(), list->buttonRect, list->buttonRect + 4);
    }
    return out;
  };
  auto paint = [&](int32_t scrollY) {
    KrDib dib;
    ASSERT_EQ(dib.create(640, 480, 16), 1);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&dib));
    frame->paintScreen(1, &painter, 96, 96, 10000, 0, scrollY, nullptr);
  };
  g_filterResults.clear();
  xlsAutoFilter::setResultNotice(RecordFilterResult);
  paint(0);
  const std::vector<int32_t> shown = rects();
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_GE(shown[i], 0) << i;
  EXPECT_EQ(g_filterResults, (std::vector<int32_t>{2}));
  const struct {
    int32_t scrollY;
    bool onScreen;
    std::vector<int32_t> told;
  } kSteps[] = {{4000, false, {2}}, {4200, false, {}}, {0, true, {2}}, {0, true, {}}};
  for (const auto& c : kSteps) {
    SCOPED_TRACE(c.scrollY);
    g_filterResults.clear();
    paint(c.scrollY);
    EXPECT_EQ(rects(), c.onScreen ? shown : std::vector<int32_t>(shown.size(), -1));
    EXPECT_EQ(g_filterResults, c.told);
  }
  xlsAutoFilter::setResultNotice(nullptr);
}

// The host's menu record tells which filter buttons each column pane
// shows (combos counted from the first): with column A frozen, A's button
// in the frozen pane and B and C's in the scrolling one; the scrolling
// pane moved far right shows none; without frozen columns the scrolling
// pane shows all three. A header row scrolled away leaves them as they were.
TEST_F(FrameFilterTest, TheMenuRecordTellsWhichButtonsEachPaneShows) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  ASSERT_EQ(filter->combos.size(), 3u);
  const FilterPopupRecord* record = filter->popup.get();
  auto paint = [&](int32_t frozenCols, int32_t scrollX, int32_t scrollY) {
    for (xlsSheetWindow* w : {sheet->getWindow(), frame->getSheetView()->getSettings()}) {
      w->setFrozenFirstCol(0);
      w->setFrozenCols(frozenCols);
    }
    KrDib dib;
    ASSERT_EQ(dib.create(640, 480, 16), 1);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&dib));
    frame->paintScreen(1, &painter, 96, 96, 10000, scrollX, scrollY, nullptr);
  };
  const struct {
    const char* what;
    int32_t frozenCols, scrollX, scrollY;
    int32_t told[5];  // frozenShown, frozenFirst, frozenLast, scrollFirst, scrollLast
  } kSteps[] = {{"nothing frozen", 0, 0, 0, {0, -1, -1, 0, 2}},
                {"column A frozen", 1, 0, 0, {1, 0, 0, 1, 2}},
                {"scrolled far right", 1, 20000, 0, {1, 0, 0, -1, -1}},
                {"header row scrolled away", 1, 20000, 4000, {1, 0, 0, -1, -1}},
                {"back, nothing frozen", 0, 0, 0, {0, 0, 0, 0, 2}}};
  for (const auto& c : kSteps) {
    SCOPED_TRACE(c.what);
    paint(c.frozenCols, c.scrollX, c.scrollY);
    EXPECT_EQ(record->frozenShown, c.told[0]);
    EXPECT_EQ(record->frozenFirst, c.told[1]);
    EXPECT_EQ(record->frozenLast, c.told[2]);
    EXPECT_EQ(record->scrollFirst, c.told[3]);
    EXPECT_EQ(record->scrollLast, c.told[4]);
  }
}

// Every menu entry has a command and a drop-down line labelled with the
// entry's text whose mark the combo points at, item by item.
void ExpectEntriesFollowItems(xlsAutoFilter* filter) {
  for (auto& combo : filter->combos) {
    FilterItemList* list = filter->popup->column(combo->listIndex);
    ASSERT_EQ(combo->menuEntries.size(), static_cast<size_t>(list->count())) << combo->listIndex;
    ASSERT_EQ(combo->entries.size(), combo->menuEntries.size());
    ASSERT_EQ(combo->marks.size(), combo->menuEntries.size());
    for (size_t i = 0; i < combo->menuEntries.size(); ++i) {
      const char* text = list->at(static_cast<int32_t>(i))->text.c_str();
      EXPECT_EQ(combo->menuEntries[i].text, text) << i;
      ASSERT_NE(combo->menuEntries[i].command, nullptr);
      EXPECT_EQ(combo->entries[i]->label, text) << i;
      EXPECT_EQ(combo->marks[i], &combo->entries[i]->mark) << i;
    }
  }
}

// A value's own entry command does what the value command by its text
// does; the entries, their commands and drop-down lines are built again
// when a menu opens (a new value unticked, the other marks kept) and go
// with the menus.
TEST_F(FrameFilterTest, EachValueEntryRunsItsOwnCommandAndEntriesFollowTheMenu) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  ASSERT_EQ(filter->combos.size(), 3u);
  ExpectEntriesFollowItems(filter);

  auto state = [&]() {
    return HiddenRows(sheet) + "/" + Menu(filter, 0) + "/" + Menu(filter, 1) + "/" +
           Menu(filter, 2);
  };
  // By text through the frame, then by the entry itself ("y" is entry 5
  // of column B), each after "All" in another column left its marks.
  ASSERT_EQ(frame->filterCommand(2, 0, "10.5"), 1);
  ASSERT_EQ(frame->filterCommand(1, 0, "y"), 1);
  const std::string byText = state();
  EXPECT_EQ(HiddenRows(sheet), "2 4 5 6 8 9 ");
  ASSERT_EQ(frame->filterCommand(2, 0, "10.5"), 1);
  FilterIndexComboControl* combo = filter->combos[1].get();
  ASSERT_EQ(combo->menuEntries[5].text, "y");
  EXPECT_EQ(combo->menuEntries[5].command->execute(frame), 1);
  EXPECT_EQ(state(), byText);
  // The blank of row 6 is entry 3.
  EXPECT_EQ(combo->menuEntries[3].command->execute(frame), 1);
  EXPECT_EQ(HiddenRows(sheet), "2 3 4 5 7 8 9 ");
  EXPECT_EQ(combo->menuEntries[5].command->execute(frame), 1);

  // B2 now shows "w": opening the menu lists it unticked, "y" stays ticked.
  sheet->getOrCreateCell(1, 1)->setString(KrString("w"));
  ASSERT_TRUE(filter->openMenu(frame, 1));
  EXPECT_EQ(Menu(filter, 1), "All|Ascending|Descending|=|=w|=x|=y+|=z|");
  ExpectEntriesFollowItems(filter);
  ASSERT_EQ(combo->menuEntries[4].text, "w");
  EXPECT_EQ(combo->menuEntries[4].command->execute(frame), 1);
  EXPECT_EQ(HiddenRows(sheet), "3 4 5 6 7 8 9 ");
  EXPECT_EQ(Menu(filter, 1), "All|Ascending|Descending|=|=w+|=x|=y|=z|");

  // Off: the combos go with their entries (the sanitizer build checks the
  // lines and commands are freed); on again, they are built anew.
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  EXPECT_TRUE(filter->combos.empty());
  EXPECT_EQ(HiddenRows(sheet), "");
  frame->getDocWindow()->selectRange(3, 1, 3, 1);
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  ExpectEntriesFollowItems(filter);
  EXPECT_EQ(Menu(filter, 1), "All+|Ascending|Descending|=+|=w+|=x+|=y+|=z+|");
}

// A value entry matches rows by the text they show, whatever number is
// behind it: 7 shown as "7.00" is not "7", and 7.001 shown so is.
TEST_F(FrameFilterTest, AValueMatchesTheRowsShowingItsText) {
  XlsxFixture f;
  f.sheets = {
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>N</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>7</v></c></row><row r=\"3\"><c r=\"A3\" s=\"1\"><v>7</v></c></row>"
      "<row r=\"4\"><c r=\"A4\"><v>7</v></c></row><row r=\"5\"><c r=\"A5\" s=\"1\"><v>7.001</v></c></row>"
      "<row r=\"6\"><c r=\"A6\"><v>8</v></c></row></sheetData>"};
  f.styles =
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
      "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"2\" applyNumberFormat=\"1\"/></cellXfs>";
  xlsFrame* frame = openPath(write(f, "frame-filter-shown"), false);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  frame->getDocWindow()->selectRange(1, 0, 1, 0);
  int32_t done = 0;
  ASSERT_EQ(frame->toggleAutoFilter(&done), 1);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  // Each value once, shown as its first row shows it.
  EXPECT_EQ(Menu(filter, 0), "All+|Ascending|Descending|=7+|=7.00+|=8+|");
  EXPECT_EQ(frame->filterCommand(0, 0, "7"), 1);
  EXPECT_EQ(HiddenRows(sheet), "3 5 6 ");
  EXPECT_EQ(frame->filterCommand(0, 0, "7.00"), 1);
  EXPECT_EQ(HiddenRows(sheet), "2 4 6 ");
}
