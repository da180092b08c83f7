// The fill handle's series, typed entry of numbers and dates, tab-separated
// text into cells, sorting a block and fitting column widths.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "SheetTestHelpers.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/values/xlsDateTime.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"

namespace {

xlsRange At(const std::string& a1) {
  xlsRangeRef r;
  readA1Reference(a1.data(), a1.size(), &r);
  return xlsRange(r.row1, r.col1, r.row2, r.col2);
}

double Serial(int32_t y, int32_t m, int32_t d) {
  xlsDateTime t;
  t.setDate(m, d, y);
  t.dateToSerial();
  return t.serial;
}

class SheetFillTest : public ::testing::Test {
 protected:
  SheetFillTest() {
    xlsSetLargeGrid(false);
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    book->getSheet(0)->setName(SheetKr("Sheet1"));
    sheet = book->getSheet(0);
  }
  ~SheetFillTest() override { delete book; }

  void put(const std::string& a1, const std::string& text) {
    const xlsRange r = At(a1);
    sheet->enterText(r.row1, r.col1, SheetKr(text));
  }
  std::string shown(const std::string& a1) {
    const xlsRange r = At(a1);
    xlsFormattedText out;
    sheet->getFormattedText(r.row1, r.col1, &out);
    xlsTextBuffer plain;
    out.toDisplayText(&plain);
    return SheetUtf8(plain);
  }
  std::string text(const std::string& a1) {
    const xlsRange r = At(a1);
    return SheetUtf8(xlsTextBuffer(sheet->getPlainTextString(r.row1, r.col1)));
  }
  double number(const std::string& a1) {
    const xlsRange r = At(a1);
    const xlsCellRecord* c = sheet->getCell(r.row1, r.col1);
    return c == nullptr ? -99999 : c->getNumber();
  }
  int32_t kind(const std::string& a1) {
    const xlsRange r = At(a1);
    return sheet->getNumberFormatKind(r.row1, r.col1);
  }

  xlsBook* book;
  xlsSheet* sheet;
};

}  // namespace

TEST_F(SheetFillTest, TypedEntryRecognisesPatterns) {
  struct Case {
    const char* typed;
    double value;
    int32_t category;  // of the cell's number format afterwards
    const char* shown;
  };
  static const Case kCases[] = {
      {"42", 42, 0, "42"},
      {"1/31/2024", Serial(2024, 1, 31), 4, "1/31/2024"},
      {"31-Jan-24", Serial(2024, 1, 31), 4, "31-Jan-24"},
      {"13:45", 13.75 / 24, 5, "13:45"},
      {"1:30 PM", 13.5 / 24, 5, "1:30 PM"},
      {"12%", 0.12, 6, "12%"},
      {"12.5%", 0.125, 6, "12.50%"},
      {"$1,234", 1234, 2, "$1,234 "},
      {"1.5E+03", 1500, 8, "1.50E+03"},
      {"3 1/4", 3.25, 7, "3 1/4"},
  };
  for (const Case& c : kCases) {
    sheet->reset(false);
    put("A1", c.typed);
    ASSERT_NE(sheet->getCell(0, 0), nullptr) << c.typed;
    EXPECT_EQ(sheet->getCell(0, 0)->getType(), xlsValue::kNumber) << c.typed;
    EXPECT_NEAR(number("A1"), c.value, 1e-9) << c.typed;
    EXPECT_EQ(kind("A1"), c.category) << c.typed;
    EXPECT_EQ(shown("A1"), c.shown) << c.typed;
  }
  // A cell with a format of its own keeps it; a Text cell keeps the text.
  sheet->reset(false);
  put("A1", "5");
  xlsCellFormat* f = static_cast<xlsCellFormat*>(book->getCellFormatAt(15)->clone(nullptr));
  f->formatIndex = 2;  // 0.00
  f->numberUsed = 1;
  sheet->getCell(0, 0)->setFormatIndex(static_cast<uint16_t>(book->registerCellFormat(f)));
  put("A1", "1/31/2024");
  EXPECT_EQ(kind("A1"), 1);
  EXPECT_EQ(shown("A1"), "45322.00");
}

TEST_F(SheetFillTest, NumbersStepAndExtrapolate) {
  // 1, 2 -> 3, 4, 5 in both forms.
  put("A1", "1");
  put("A2", "2");
  ASSERT_EQ(sheet->fillTrendForward(sheet, At("A3:A5"), At("A1:A2")), 1);
  put("B1", "1");
  put("B2", "2");
  ASSERT_EQ(sheet->fillSeriesForward(sheet, At("B3:B5"), At("B1:B2"), true), 1);
  for (int32_t r = 3; r <= 5; ++r) {
    EXPECT_DOUBLE_EQ(number("A" + std::to_string(r)), r);
    EXPECT_DOUBLE_EQ(number("B" + std::to_string(r)), r);
  }
  // 1, 3 -> 5, 7, 9; a single 5 -> 6, 7, 8; up from 10, 20 -> 0, -10.
  put("C1", "1");
  put("C2", "3");
  ASSERT_EQ(sheet->fillTrendForward(sheet, At("C3:C5"), At("C1:C2")), 1);
  EXPECT_DOUBLE_EQ(number("C5"), 9);
  put("D1", "5");
  ASSERT_EQ(sheet->fillTrendForward(sheet, At("E1:G1"), At("D1")), 1);
  EXPECT_DOUBLE_EQ(number("G1"), 8);
  put("H5", "10");
  put("H6", "20");
  ASSERT_EQ(sheet->fillSeriesBackward(sheet, At("H3:H4"), At("H5:H6")), 1);
  EXPECT_DOUBLE_EQ(number("H4"), 0);
  EXPECT_DOUBLE_EQ(number("H3"), -10);
  put("I5", "10");
  put("I6", "20");
  ASSERT_EQ(sheet->fillTrendBackward(sheet, At("I3:I4"), At("I5:I6")), 1);
  EXPECT_NEAR(number("I4"), 0, 1e-9);
  EXPECT_NEAR(number("I3"), -10, 1e-9);
  // The destination equal to the source does nothing.
  EXPECT_EQ(sheet->fillSeriesForward(sheet, At("A1:A2"), At("A1:A2"), true), 0);
}

TEST_F(SheetFillTest, DatesStepByTheCalendar) {
  struct Case {
    int32_t y1, m1, d1, y2, m2, d2;  // the two source dates
    int32_t ya, ma, da, yb, mb, db;  // the next two
  };
  static const Case kCases[] = {
      {2024, 1, 31, 2024, 2, 28, 2024, 3, 25, 2024, 4, 22},  // a month less three days
      {2023, 12, 31, 2024, 1, 31, 2024, 2, 29, 2024, 3, 31},  // month ends stay month ends
      {2024, 1, 31, 2024, 2, 29, 2024, 3, 31, 2024, 4, 30},
      {2024, 3, 1, 2024, 3, 8, 2024, 3, 15, 2024, 3, 22},     // weekly
      {2020, 2, 29, 2021, 2, 28, 2022, 2, 28, 2023, 2, 28},   // yearly
  };
  for (const Case& c : kCases) {
    sheet->reset(false);
    put("A1", std::to_string(c.m1) + "/" + std::to_string(c.d1) + "/" + std::to_string(c.y1));
    put("A2", std::to_string(c.m2) + "/" + std::to_string(c.d2) + "/" + std::to_string(c.y2));
    ASSERT_EQ(kind("A1"), 4);
    ASSERT_EQ(sheet->fillSeriesForward(sheet, At("A3:A4"), At("A1:A2"), false), 1);
    EXPECT_DOUBLE_EQ(number("A3"), Serial(c.ya, c.ma, c.da)) << c.y1 << "-" << c.m1 << "-" << c.d1;
    EXPECT_DOUBLE_EQ(number("A4"), Serial(c.yb, c.mb, c.db)) << c.y1 << "-" << c.m1 << "-" << c.d1;
  }
  // A lone date steps by a day, a lone time by an hour.
  sheet->reset(false);
  put("A1", "1/31/2024");
  put("B1", "13:00");
  ASSERT_EQ(sheet->fillSeriesForward(sheet, At("A2:B3"), At("A1:B1"), false), 1);
  EXPECT_DOUBLE_EQ(number("A3"), Serial(2024, 2, 2));
  EXPECT_NEAR(number("B3"), 15.0 / 24, 1e-12);
  EXPECT_EQ(kind("A3"), 4);
  // A step past the last date the workbook holds leaves the cell as it was.
  sheet->reset(false);
  put("A1", "12/1/9999");
  put("A2", "12/31/9999");
  put("A3", "kept");
  ASSERT_EQ(sheet->fillSeriesForward(sheet, At("A3"), At("A1:A2"), false), 1);
  EXPECT_EQ(text("A3"), "kept");
  // Two dates and a number: the number's step goes on beside the dates.
  sheet->reset(false);
  put("A1", "1/1/2024");
  put("A2", "1/2/2024");
  put("A3", "10");
  ASSERT_EQ(sheet->fillSeriesForward(sheet, At("A4:A6"), At("A1:A3"), true), 1);
  EXPECT_DOUBLE_EQ(number("A4"), Serial(2024, 1, 3));
  EXPECT_DOUBLE_EQ(number("A5"), Serial(2024, 1, 4));
  EXPECT_DOUBLE_EQ(number("A6"), 11);
}

TEST_F(SheetFillTest, TextsCountAndFormulasMove) {
  put("A1", "Item 1");
  put("B1", "=A1&\"!\"");
  ASSERT_EQ(sheet->fillSeriesForward(sheet, At("A2:B3"), At("A1:B1"), true), 1);
  EXPECT_EQ(text("A2"), "Item 2");
  EXPECT_EQ(text("A3"), "Item 3");
  const xlsCellRecord* b3 = sheet->getCell(2, 1);
  ASSERT_TRUE(b3 != nullptr && b3->isFormula());
  EXPECT_EQ(static_cast<const xlsFormulaCell*>(b3)->formula()->toText(2, 1), "A3&\"!\"");
  // Backward, texts are copied as they are.
  put("D5", "Item 5");
  ASSERT_EQ(sheet->fillSeriesBackward(sheet, At("D3:D4"), At("D5")), 1);
  EXPECT_EQ(text("D3"), "Item 5");
}

namespace {
std::u16string Units(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
}  // namespace

TEST_F(SheetFillTest, TabSeparatedTextFillsItsBlock) {
  const std::u16string lines = Units("a\tb\r\n1\t2\n3\n\n1/31/2024\t12%\tx\r\n");
  XlsTextUnits input(reinterpret_cast<const uint16_t*>(lines.data()), lines.size());
  xlsRange block(2, 1, 2, 1);
  ASSERT_EQ(sheet->importDelimitedText(&block, &input, false, false), 1);
  EXPECT_TRUE(block.equals(At("B3:D7")));
  EXPECT_EQ(text("B3"), "a");
  EXPECT_EQ(number("B4"), 1);
  EXPECT_EQ(number("C4"), 2);
  EXPECT_EQ(sheet->getCell(4, 2), nullptr);  // a shorter line leaves the rest empty
  EXPECT_EQ(sheet->getRow(5), nullptr);      // the empty line
  EXPECT_EQ(kind("B7"), 4);
  EXPECT_DOUBLE_EQ(number("B7"), Serial(2024, 1, 31));
  EXPECT_DOUBLE_EQ(number("C7"), 0.12);
  EXPECT_EQ(text("D7"), "x");
  // Past the grid nothing is written.
  xlsRange late(65535, 0, 65535, 0);
  XlsTextUnits again(reinterpret_cast<const uint16_t*>(lines.data()), lines.size());
  EXPECT_EQ(sheet->importDelimitedText(&late, &again, false, false), 0);
  EXPECT_EQ(sheet->getRow(65535), nullptr);
  // A field longer than a cell holds is cut, whole characters only, and the
  // import goes on.
  std::u16string longField(40000, u'x');
  longField[32766] = 0xD83D;
  longField[32767] = 0xDE00;
  longField += u"\t7";
  XlsTextUnits big(reinterpret_cast<const uint16_t*>(longField.data()), longField.size());
  xlsRange top(20, 0, 20, 0);
  ASSERT_EQ(sheet->importDelimitedText(&top, &big, true, false), 1);
  ASSERT_NE(sheet->getCell(20, 0), nullptr);
  EXPECT_EQ(sheet->getCell(20, 0)->getText()->getLength(), 32766);
  EXPECT_EQ(number("B21"), 7);
}

// A date or a percentage read from the text is shown as one, also in a
// column whose format is a number format of its own.
TEST_F(SheetFillTest, TabSeparatedTextShowsWhatItRecognisedInAnyColumn) {
  xlsCellFormat* f = static_cast<xlsCellFormat*>(book->getCellFormatAt(15)->clone(nullptr));
  f->formatIndex = 2;  // 0.00
  f->numberUsed = 1;
  sheet->setColumnRecords(0, 2, 1, sheet->getDefaultColumnWidth(), book->registerCellFormat(f), 0, 0, 0);
  const std::u16string lines = Units("1/31/2024\t12%\t3.5\n");
  XlsTextUnits input(reinterpret_cast<const uint16_t*>(lines.data()), lines.size());
  xlsRange block(0, 0, 0, 0);
  ASSERT_EQ(sheet->importDelimitedText(&block, &input, false, false), 1);
  EXPECT_EQ(kind("A1"), 4);
  EXPECT_DOUBLE_EQ(number("A1"), Serial(2024, 1, 31));
  EXPECT_DOUBLE_EQ(number("B1"), 0.12);
  EXPECT_NE(book->getCellFormatOf(sheet->getCell(0, 1))->formatIndex, 2);
  // A plain number keeps the column's format.
  EXPECT_EQ(book->getCellFormatOf(sheet->getCell(0, 2))->formatIndex, 2);
}

TEST_F(SheetFillTest, TenMegabytesOfTextFillAMillionCells) {
  // 1,000 lines of 1,000 fields: numbers, dates and texts; column E is Text.
  sheet->setColumnRecords(4, 4, 1, sheet->getDefaultColumnWidth(), 0, 0, 0, 0);
  xlsCellFormat* f = static_cast<xlsCellFormat*>(book->getCellFormatAt(15)->clone(nullptr));
  f->formatIndex = 49;  // @
  f->numberUsed = 1;
  sheet->setColumnRecords(4, 4, 1, sheet->getDefaultColumnWidth(), book->registerCellFormat(f), 0, 0, 0);
  std::u16string text;
  text.reserve(10500000);
  for (int32_t r = 0; r < 1000; ++r) {
    for (int32_t c = 0; c < 1000; ++c) {
      if (c > 0) text += u'\t';
      switch (c % 4) {
        case 0: text += Units(std::to_string(r * 1000 + c)); break;
        case 1: text += u"3/4/2010"; break;
        case 2: text += u"some text value here"; break;
        default: text += Units(std::to_string(c) + ".5"); break;
      }
    }
    text += u"\r\n";
  }
  ASSERT_GT(text.size(), 10000000u);
  XlsTextUnits input(reinterpret_cast<const uint16_t*>(text.data()), text.size());
  xlsRange block(0, 0, 0, 0);
  xlsSetLargeGrid(true);
  xlsBook large(nullptr, false, true);
  large.reset(true);
  xlsSheet* s = large.getSheet(0);
  s->setColumnRecords(4, 4, 1, s->getDefaultColumnWidth(), large.registerCellFormat(static_cast<xlsCellFormat*>(f->clone(nullptr))), 0, 0, 0);
  ASSERT_EQ(s->importDelimitedText(&block, &input, false, false), 1);
  EXPECT_EQ(block.row2, 999);
  EXPECT_EQ(block.col2, 999);
  int64_t numbers = 0, texts = 0;
  for (int32_t r = 0; r < 1000; ++r) {
    for (int32_t c = 0; c < 1000; ++c) {
      const xlsCellRecord* cell = s->getCell(r, c);
      ASSERT_NE(cell, nullptr);
      numbers += cell->getType() == xlsValue::kNumber ? 1 : 0;
      texts += cell->getType() == xlsValue::kText ? 1 : 0;
    }
  }
  EXPECT_EQ(texts, 250000 + 1000);  // the names, and column E kept as text
  EXPECT_EQ(numbers, 750000 - 1000);
  EXPECT_EQ(s->getNumberFormatKind(7, 1), 4);
  EXPECT_EQ(s->getCell(7, 4)->getType(), xlsValue::kText);
  xlsSetLargeGrid(false);
}

TEST_F(SheetFillTest, SortIsStableAndKeepsFormulasOnTheirRows) {
  static const char* const kRows[][3] = {{"3", "c", "=A1*10"}, {"1", "a", "=A2*10"}, {"", "z", "=A3*10"},
                                         {"2", "b", "=A4*10"}, {"1", "b", "=A5*10"}};
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t c = 0; c < 3; ++c)
      if (*kRows[r][c] != 0) put(std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1), kRows[r][c]);
  const int16_t keys[] = {1, -2};
  ASSERT_EQ(sheet->sortBlock(0, 0, 4, 2, true, keys, 2), 1);
  const char* const kOrder[] = {"b", "a", "b", "c", "z"};  // 1 by B descending, 2, 3, the empty key last
  for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(text("B" + std::to_string(r + 1)), kOrder[r]) << r;
  for (int32_t r = 0; r < 5; ++r) {
    const xlsCellRecord* cell = sheet->getCell(r, 2);
    ASSERT_TRUE(cell != nullptr && cell->isFormula());
    EXPECT_EQ(static_cast<const xlsFormulaCell*>(cell)->formula()->toText(r, 2), "A" + std::to_string(r + 1) + "*10");
  }
  // A key outside the block refuses the sort.
  const int16_t bad[] = {4};
  EXPECT_EQ(sheet->sortBlock(0, 0, 4, 2, true, bad, 1), 0);
  EXPECT_EQ(text("B1"), "b");
}

// Keys of every kind in every layout the sort moves cells in: rows of a
// narrow block, rows of a block too large to copy at once (moved a band of
// columns at a time) and columns; long blocks read their keys as number
// codes until the first key of another kind. Numbers before texts (caseless) before
// booleans before errors, the empty key last both ways, ties in their old
// order; each line's other cells travel with it.
TEST_F(SheetFillTest, SortOrdersEveryKindOfKeyInEveryLayout) {
  // Entered values in their line order, and the line order after an
  // ascending and a descending sort.
  static const char* const kValues[] = {"b", "10", "", "TRUE", "#N/A", "2", "A", "FALSE", "2", "-1.5"};
  static const int32_t kUp[] = {9, 5, 8, 1, 6, 0, 7, 3, 4, 2};
  static const int32_t kDown[] = {4, 3, 7, 0, 6, 1, 5, 8, 9, 2};
  const int32_t n = static_cast<int32_t>(std::size(kValues));
  struct Layout {
    const char* what;
    bool rows;        // lines are rows
    int32_t lastRow;  // of the block, when lines are rows (the lines past n are empty)
    int32_t lastCol;  // of the block, when lines are rows
  } layouts[] = {{"rows", true, n - 1, 2},
                 {"rows of a large block", true, 299, 16383},
                 {"rows of a long block", true, 999, 2},
                 {"columns", false, 1, n - 1},
                 {"columns of a wide block", false, 1, 999}};
  xlsSetLargeGrid(true);
  for (const Layout& layout : layouts) {
    for (const int16_t key : {int16_t{1}, int16_t{-1}}) {
      xlsBook grid(nullptr, false, true);
      grid.reset(true);
      xlsSheet* s = grid.getSheet(0);
      // Line i: the key, the line's number as a tag beside it and, for rows,
      // a second tag in the block's last column.
      for (int32_t i = 0; i < n; ++i) {
        const int32_t r = layout.rows ? i : 0, c = layout.rows ? 0 : i;
        if (*kValues[i] != 0) s->enterText(r, c, SheetKr(kValues[i]));
        s->getOrCreateCell(layout.rows ? i : 1, layout.rows ? 1 : i)->setNumber(i);
        if (layout.rows) s->getOrCreateCell(i, layout.lastCol)->setNumber(100 + i);
      }
      ASSERT_EQ(s->sortBlock(0, 0, layout.lastRow, layout.lastCol, layout.rows, &key, 1), 1) << layout.what;
      for (int32_t i = 0; i < n; ++i) {
        const int32_t was = key > 0 ? kUp[i] : kDown[i];
        const xlsCellRecord* tag = layout.rows ? s->getCell(i, 1) : s->getCell(1, i);
        ASSERT_NE(tag, nullptr) << layout.what << " " << i;
        EXPECT_EQ(tag->getNumber(), was) << layout.what << " key " << key << " place " << i;
        if (layout.rows) EXPECT_EQ(s->getCell(i, layout.lastCol)->getNumber(), 100 + was) << layout.what;
      }
    }
  }
  xlsSetLargeGrid(false);
}

// Number keys of a block of many lines are sorted by their codes, not by
// comparing cells: the order must be the one the comparison of cells
// gives (xlsSortIndexes), for key columns of every shape, both
// directions, and rows that move whole or cell by cell. Numbers closer
// than the comparison's tolerance, and a text read after the numbers, take
// the comparison itself.
TEST_F(SheetFillTest, NumberKeysSortAsTheComparisonOfCellsOrdersThem) {
  constexpr int32_t n = 2000;
  struct Shape {
    const char* what;
    double (*key)(uint32_t random);  // NaN: the line has no key cell
    bool textLast = false;           // the last line's key a text instead
  } shapes[] = {
      {"whole numbers, many ties", [](uint32_t x) { return static_cast<double>(x % 7); }},
      {"fractions of both signs, zero and minus zero",
       [](uint32_t x) { return x % 13 == 0 ? -0.0 : (static_cast<double>(x % 2001) - 1000) / 8; }},
      {"empty keys among numbers",
       [](uint32_t x) { return x % 5 == 0 ? std::nan("") : static_cast<double>(x % 300) - 150; }},
      {"numbers within the tolerance of each other", [](uint32_t x) { return 1.0 + (x % 3) * 2.2e-16; }},
      {"large and tiny magnitudes",
       [](uint32_t x) { return (x % 2 != 0 ? -1.0 : 1.0) * (x % 3 == 0 ? 1e300 : 4e-320) * (x % 11); }},
      {"one value everywhere", [](uint32_t) { return 42.0; }},
      {"a text after the numbers", [](uint32_t x) { return static_cast<double>(x % 300) - 150; }, true},
  };
  struct Layout {
    const char* what;
    int32_t col1;      // the block's first column: keys there and next to it, the tag after them
    bool cellPastIt;   // a cell right of the block in one row: rows are not whole
  } layouts[] = {{"whole rows", 0, false}, {"a cell past the block", 0, true}, {"block from column B", 1, false}};
  for (const Shape& shape : shapes) {
    for (const Layout& layout : layouts) {
      for (const int16_t first : {int16_t{1}, int16_t{-1}}) {
        xlsBook grid(nullptr, false, true);
        grid.reset(true);
        xlsSheet* s = grid.getSheet(0);
        uint32_t seed = 12345;
        for (int32_t r = 0; r < n; ++r) {
          seed = seed * 1664525u + 1013904223u;
          const double key = shape.key(seed >> 8);
          if (shape.textLast && r == n - 1) {
            s->enterText(r, layout.col1, SheetKr("text"));
          } else if (!std::isnan(key)) {
            s->getOrCreateCell(r, layout.col1)->setNumber(key);
          }
          s->getOrCreateCell(r, layout.col1 + 1)->setNumber((seed >> 4) % 50);
          s->getOrCreateCell(r, layout.col1 + 2)->setNumber(r);
        }
        if (layout.cellPastIt) s->getOrCreateCell(7, layout.col1 + 5)->setNumber(-7);
        const int16_t keys[] = {first, static_cast<int16_t>(-2 * first)};
        xlsSortState state;
        state.range = xlsRange(0, layout.col1, n - 1, layout.col1 + 2);
        state.keys.assign(keys, keys + 2);
        std::vector<int32_t> expected(n);
        for (int32_t r = 0; r < n; ++r) expected[static_cast<size_t>(r)] = r;
        xlsSortIndexes(s, state, expected.data(), 0, n - 1);
        ASSERT_EQ(s->sortBlock(0, layout.col1, n - 1, layout.col1 + 2, true, keys, 2), 1);
        for (int32_t r = 0; r < n; ++r) {
          const xlsCellRecord* tag = s->getCell(r, layout.col1 + 2);
          ASSERT_NE(tag, nullptr) << shape.what << ", " << layout.what << ", row " << r;
          ASSERT_EQ(tag->getNumber(), expected[static_cast<size_t>(r)])
              << shape.what << ", " << layout.what << ", key " << first << ", row " << r;
        }
        if (layout.cellPastIt) {
          EXPECT_EQ(s->getCell(7, layout.col1 + 5)->getNumber(), -7) << shape.what;
        }
        if (layout.col1 > 0) {
          EXPECT_EQ(s->getCell(0, 0), nullptr) << shape.what;
        }
      }
    }
  }
}

TEST_F(SheetFillTest, AHundredThousandRowsSortOnTheLargeGrid) {
  xlsSetLargeGrid(true);
  xlsBook large(nullptr, false, true);
  large.reset(true);
  xlsSheet* s = large.getSheet(0);
  const int32_t n = 100000;
  for (int32_t r = 0; r < n; ++r) {
    s->getOrCreateCell(r, 0)->setNumber((r * 7919) % 1000);
    s->getOrCreateCell(r, 1)->setNumber(r);
  }
  const int16_t keys[] = {1, -2};
  ASSERT_EQ(s->sortBlock(0, 0, n - 1, 1, true, keys, 2), 1);
  for (int32_t r = 1; r < n; ++r) {
    const double a0 = s->getCell(r - 1, 0)->getNumber(), a1 = s->getCell(r, 0)->getNumber();
    ASSERT_TRUE(a0 < a1 || (a0 == a1 && s->getCell(r - 1, 1)->getNumber() > s->getCell(r, 1)->getNumber())) << r;
  }
  xlsSetLargeGrid(false);
}

