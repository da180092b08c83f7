// Sparklines: the XLSX sparkline groups read into the sheet, the points
// collected from the data range (extremes, empty and hidden cells, long
// ranges), the drawing in the cell, and the cells and ranges following
// inserted and deleted lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SheetPainterFixture.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSparkline.h"

namespace {

constexpr const char* kExtOpen =
    "<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
    "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
    "<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">";
constexpr const char* kExtClose = "</x14:sparklineGroups></ext></extLst>";

// One group: its attributes, its colour elements and its sparklines
// (data range, cell; an empty cell leaves the sqref out).
std::string Group(const std::string& attrs, const std::string& colours,
                  const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string s = "<x14:sparklineGroup " + attrs + ">" + colours + "<x14:sparklines>";
  for (const auto& l : lines) {
    s += "<x14:sparkline><xm:f>" + l.first + "</xm:f>";
    if (!l.second.empty()) s += "<xm:sqref>" + l.second + "</xm:sqref>";
    s += "</x14:sparkline>";
  }
  return s + "</x14:sparklines></x14:sparklineGroup>";
}

XlsxFixture SheetWith(const std::string& data, const std::string& groups, const std::string& cols = kCols) {
  XlsxFixture f;
  f.sheets = {cols + "<sheetData>" + data + "</sheetData>" + kExtOpen + groups + kExtClose};
  return f;
}

class SparklineTest : public SheetPainterTest {
 protected:
  xlsSparklineList& list() { return sheet()->sparklines(); }
  // A sparkline of the sheet over `range` at `cell`, with default colours.
  xlsSparkline* add(const char* range, const char* cell) {
    auto s = std::make_unique<xlsSparkline>(sheet());
    EXPECT_TRUE(s->setUp(range, cell)) << range << " " << cell;
    return list().add(std::move(s));
  }
};

// Each group's options reach every sparkline of it, in document order;
// booleans take "1" and "0" only; a sparkline without its cell is none.
TEST_F(SparklineTest, GroupsGiveTheirOptionsToEachSparkline) {
  const std::string groups =
      Group("type=\"column\" markers=\"1\" high=\"true\" lineWeight=\"2.25\" displayEmptyCellsAs=\"gap\"",
            "<x14:colorSeries theme=\"4\"/><x14:colorHigh rgb=\"FFFF0000\"/>",
            {{"One!A1:C1", "E1"}, {"One!A2:C2", "E2"}, {"One!A3:C3", ""}}) +
      Group("manualMax=\"5\" manualMin=\"-2.5\" minAxisType=\"custom\" maxAxisType=\"group\" rightToLeft=\"1\" "
            "displayXAxis=\"1\" displayHidden=\"0\" type=\"stacked\" dateAxis=\"1\" negative=\"1\" first=\"1\" "
            "last=\"1\" low=\"1\"",
            "", {{"'One'!$A$4:$C$4", "E4"}, {"One!A5:C5", "E5"}}) +
      Group("type=\"pie\" markers=\"yes\" displayEmptyCellsAs=\"nothing\"", "", {{"One!A6:C6", "E6"}});
  load(SheetWith("", groups));
  ASSERT_EQ(list().size(), 5u);
  const char* const kCells[] = {"E1", "E2", "E4", "E5", "E6"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(list().at(i)->location, kCells[i]);
  const xlsSparkline* a = list().at(0);
  EXPECT_EQ(a->type, xlsSparkline::kColumn);
  EXPECT_EQ(a->markers, 1);
  EXPECT_EQ(a->high, 0);  // "true" is no value here
  EXPECT_DOUBLE_EQ(a->lineWeight, 2.25);
  EXPECT_EQ(a->displayEmptyCellsAs, xlsSparkline::kGap);
  EXPECT_EQ(a->colours[xlsSparkline::kSeries], 70);
  EXPECT_EQ(sheet()->getBook()->getPalette()->getColor(a->colours[xlsSparkline::kHighColour]), 0xFF0000u);
  EXPECT_EQ(a->colours[xlsSparkline::kLowColour], -1);
  EXPECT_EQ(a->dataRange, "One!A1:C1");
  EXPECT_EQ(list().at(1)->type, xlsSparkline::kColumn);
  const xlsSparkline* b = list().at(2);
  EXPECT_EQ(b->type, xlsSparkline::kWinLoss);
  EXPECT_DOUBLE_EQ(b->manualMax, 5.0);
  EXPECT_DOUBLE_EQ(b->manualMin, -2.5);
  EXPECT_EQ(b->manualMaxSet, 1);
  EXPECT_EQ(b->manualMinSet, 1);
  EXPECT_EQ(b->minAxisType, xlsSparkline::kCustom);
  EXPECT_EQ(b->maxAxisType, xlsSparkline::kGroup);
  EXPECT_EQ(b->rightToLeft, 1);
  EXPECT_EQ(b->displayXAxis, 1);
  EXPECT_EQ(b->dateAxis, 1);
  EXPECT_EQ(b->negative + b->first + b->last + b->low, 4);
  EXPECT_DOUBLE_EQ(b->lineWeight, 0.75);
  EXPECT_EQ(b->displayEmptyCellsAs, xlsSparkline::kZero);
  std::string sheetName;
  xlsRange area;
  ASSERT_TRUE(b->dataArea(&sheetName, &area));
  EXPECT_EQ(sheetName, "One");
  EXPECT_EQ(area.row1, 3);
  EXPECT_EQ(area.col2, 2);
  const xlsSparkline* c = list().at(4);  // unknown names leave the defaults
  EXPECT_EQ(c->type, xlsSparkline::kLine);
  EXPECT_EQ(c->markers, 0);
  EXPECT_EQ(c->displayEmptyCellsAs, xlsSparkline::kZero);
}

// A sheet released and read again holds each sparkline once.
TEST_F(SparklineTest, ASheetReadAgainHoldsEachSparklineOnce) {
  load(SheetWith(Row(1, Num("A1", "1") + Num("B1", "2")), Group("", "", {{"One!A1:B1", "C1"}, {"One!A1:B1", "D1"}})));
  ASSERT_EQ(list().size(), 2u);
  xlsxSheet* s = book_->book->getXlsxSheet(0);
  for (int i = 0; i < 2; ++i) {
    s->reset(false);
    s->loaded = 0;
    ASSERT_EQ(book_->book->ReadXlsxPage(0), 1);
    EXPECT_EQ(list().size(), 2u);
  }
}

// A copy of the sheet holds copies of its sparklines, each belonging to the copy.
TEST_F(SparklineTest, ASheetCopyKeepsItsSparklines) {
  load(SheetWith(Row(1, Num("A1", "1") + Num("B1", "2")),
                 Group("type=\"column\" high=\"1\"", "<x14:colorHigh rgb=\"FFFF0000\"/>", {{"A1:B1", "C1"}, {"A1:B1", "D1"}})));
  std::unique_ptr<xlsObj> copy(sheet()->clone(nullptr));
  auto* other = static_cast<xlsSheet*>(copy.get());
  ASSERT_EQ(other->sparklines().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const xlsSparkline* a = list().at(i);
    const xlsSparkline* b = other->sparklines().at(i);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->getSheet(), other);
    EXPECT_EQ(b->location, a->location);
    EXPECT_EQ(b->dataRange, a->dataRange);
    EXPECT_EQ(b->type, xlsSparkline::kColumn);
    EXPECT_EQ(b->colours[xlsSparkline::kHighColour], a->colours[xlsSparkline::kHighColour]);
    std::vector<xlsSparkline::Point> points;
    double hi = 0, lo = 0;
    ASSERT_TRUE(other->sparklines().at(i)->cloneFor(other)->collect(10, &points, &hi, &lo));
    EXPECT_DOUBLE_EQ(hi, 2);
  }
}

// Ten thousand groups of one sparkline each are all read, in order.
TEST_F(SparklineTest, TenThousandGroupsAreRead) {
  std::string groups;
  for (int i = 1; i <= 10000; ++i)
    groups += Group(i % 2 == 0 ? "type=\"column\"" : "", "",
                    {{"One!A" + std::to_string(i) + ":C" + std::to_string(i), "E" + std::to_string(i)}});
  load(SheetWith("", groups));
  ASSERT_EQ(list().size(), 10000u);
  EXPECT_EQ(list().at(9999)->location, "E10000");
  EXPECT_EQ(list().at(9999)->type, xlsSparkline::kColumn);
  EXPECT_EQ(list().at(9998)->type, xlsSparkline::kLine);
}

// Texts that name no cell or no area are refused; the data range alone
// may be a single cell and then gives no points.
TEST_F(SparklineTest, SetUpRefusesWhatNamesNoArea) {
  load(SheetWith(Row(1, Num("A1", "1")), ""));
  struct Case {
    const char *range, *cell;
    bool ok;
  } const kCases[] = {
      {"One!A1:C1", "E1", true},     {"A1:C1", "$E$1", true},  {"'It''s'!A1:B2", "E1", true},
      {"One!A1", "E1", false},       {"One!A1:C", "E1", false}, {"One!A1:C1", "1E", false},
      {"One!A1:XFE1", "E1", false},  {"!A1:B1", "E1", false},   {"One!A1:B1", "", false},
  };
  for (const Case& c : kCases) {
    xlsSparkline s(sheet());
    EXPECT_EQ(s.setUp(c.range, c.cell), c.ok) << c.range << " " << c.cell;
  }
  xlsSparkline s(sheet());
  ASSERT_TRUE(s.setUp("A1:C1", "$E$1"));
  EXPECT_EQ(s.location, "E1");
  EXPECT_EQ(s.getRow(), 0);
  EXPECT_EQ(s.getColumn(), 4);
  EXPECT_NE(s.colours[xlsSparkline::kSeries], -1);
  EXPECT_EQ(sheet()->getBook()->getPalette()->getColor(s.colours[xlsSparkline::kNegativeColour]), 0xC0504Du);
}

// The collected points: first and last, high and low (within 1e-5),
// negatives, empty cells by the empty-cell setting, hidden cells, right to
// left and the custom axis ends.
TEST_F(SparklineTest, CollectedPointsCarryTheirFlags) {
  const uint8_t E = xlsSparkline::kEmptyPoint, F = xlsSparkline::kFirst, L = xlsSparkline::kLast,
                H = xlsSparkline::kHigh, W = xlsSparkline::kLow, N = xlsSparkline::kNegative;
  load(SheetWith(Row(1, Num("A1", "1") + Num("B1", "2") + Num("C1", "3")) +
                     Row(2, Num("A2", "5") + Num("B2", "5.000001") + Num("C2", "5")) +
                     Row(3, Num("A3", "4") + Num("C3", "-2")) +
                     Row(4, Num("A4", "2") + Num("B4", "9") + Num("C4", "1")) +
                     Row(5, Str("A5", "7") + Str("B5", "x") + Num("C5", "1")),
                 ""));
  sheet()->getColumnInfoList()->hide(1, 1, true);  // column B of row 4 (A4:C4 with hidden B)
  struct Case {
    const char* range;
    int32_t empty;
    uint8_t rtl, hidden, customMax;
    std::vector<double> values;
    std::vector<uint8_t> flags;
    double max, min;
  } const kCases[] = {
      {"A1:C1", 2, 0, 1, 0, {1, 2, 3}, {uint8_t(F | W), 0, uint8_t(L | H)}, 3, 1},
      {"A2:C2", 2, 0, 1, 0, {5, 5.000001, 5}, {uint8_t(F | H | W), uint8_t(H | W), uint8_t(L | H | W)}, 5.000001, 5},
      {"A3:C3", 2, 0, 1, 0, {4, 0, -2}, {uint8_t(F | H), E, uint8_t(L | N | W)}, 4, -2},
      {"A3:C3", 1, 0, 1, 0, {4, 0, -2}, {uint8_t(F | H), E, uint8_t(L | N | W)}, 4, -2},
      {"A3:D3", 1, 0, 1, 0, {4, 0, -2, 0}, {uint8_t(F | H), E, uint8_t(L | N | W), E}, 4, -2},
      {"A3:D3", 0, 0, 1, 0, {4, 0, -2, 0}, {uint8_t(F | H), E, uint8_t(N | W), uint8_t(E | L)}, 4, -2},
      {"A1:C1", 2, 1, 1, 0, {1, 2, 3}, {uint8_t(L | W), 0, uint8_t(F | H)}, 3, 1},
      {"A4:C4", 2, 0, 0, 0, {2, 1}, {uint8_t(F | H), uint8_t(L | W)}, 2, 1},
      {"A4:C4", 2, 0, 1, 1, {2, 9, 1}, {F, H, uint8_t(L | W)}, 100, 1},
      {"A5:C5", 2, 0, 1, 0, {7, 0, 1}, {uint8_t(F | H), uint8_t(W | 0), L}, 7, 0},
  };
  for (const Case& c : kCases) {
    xlsSparkline s(sheet());
    ASSERT_TRUE(s.setUp(c.range, "F1"));
    s.displayEmptyCellsAs = c.empty;
    s.rightToLeft = c.rtl;
    s.displayHidden = c.hidden;
    if (c.customMax != 0) s.maxAxisType = xlsSparkline::kCustom, s.manualMax = 100;
    std::vector<xlsSparkline::Point> points;
    double hi = 0, lo = 0;
    ASSERT_TRUE(s.collect(200, &points, &hi, &lo)) << c.range;
    ASSERT_EQ(points.size(), c.values.size()) << c.range;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i].value, c.values[i]) << c.range << " point " << i;
      EXPECT_EQ(points[i].flags, c.flags[i]) << c.range << " point " << i << " empty " << c.empty << " rtl " << int(c.rtl);
    }
    EXPECT_DOUBLE_EQ(hi, c.max) << c.range;
    EXPECT_DOUBLE_EQ(lo, c.min) << c.range;
  }
}

// A whole-column range walks only the cells that exist, and more points
// than pixel columns come down to one point per column.
TEST_F(SparklineTest, AWholeColumnComesDownToOnePointPerPixelColumn) {
  load(SheetWith(Row(1, Num("A1", "3")) + Row(524289, Num("A524289", "-1")) + Row(1048576, Num("A1048576", "8")), ""));
  xlsSparkline s(sheet());
  ASSERT_TRUE(s.setUp("A1:A1048576", "C1"));
  std::vector<xlsSparkline::Point> points;
  double hi = 0, lo = 0;
  ASSERT_TRUE(s.collect(64, &points, &hi, &lo));
  ASSERT_EQ(points.size(), 64u);
  EXPECT_DOUBLE_EQ(points[0].value, 3);
  EXPECT_DOUBLE_EQ(points[32].value, -1);
  EXPECT_DOUBLE_EQ(points[63].value, 8);
  int32_t empties = 0;
  for (const auto& p : points) empties += (p.flags & xlsSparkline::kEmptyPoint) != 0;
  EXPECT_EQ(empties, 61);
  EXPECT_DOUBLE_EQ(hi, 8);
  EXPECT_DOUBLE_EQ(lo, -1);
  // A data range on a sheet that does not exist, or none at all, gives nothing.
  xlsSparkline none(sheet());
  ASSERT_TRUE(none.setUp("Missing!A1:A3", "C1"));
  EXPECT_FALSE(none.collect(64, &points, &hi, &lo));
  EXPECT_FALSE(none.draw(nullptr, KrRect(0, 0, 10, 10)));
}

// Drawn in its cell: a win/loss chart of 2, 0, -1 gives a bar up, nothing
// and a bar down; a rising line with markers has its high point in the
// high colour; an empty data range draws nothing.
TEST_F(SparklineTest, SparklinesDrawInTheirCells) {
  const std::string cols = "<cols><col min=\"1\" max=\"3\" width=\"10.5\" customWidth=\"1\"/>"
                           "<col min=\"5\" max=\"5\" width=\"30\" customWidth=\"1\"/></cols>";
  const std::string tall = "<row r=\"1\" ht=\"60\" customHeight=\"1\">" + Num("A1", "2") + Num("B1", "0") +
                           Num("C1", "-1") + "</row><row r=\"2\" ht=\"60\" customHeight=\"1\">" + Num("A2", "1") +
                           Num("B2", "2") + Num("C2", "3") + "</row><row r=\"3\" ht=\"60\" customHeight=\"1\"/>" +
                           "<row r=\"4\" ht=\"60\" customHeight=\"1\">" + Num("A4", "1e308") + Num("B4", "-1e308") +
                           Num("C4", "4.9e-324") + "</row>";
  const std::string groups =
      Group("type=\"stacked\"", "<x14:colorSeries rgb=\"FF0000FF\"/>", {{"One!A1:C1", "E1"}}) +
      Group("markers=\"1\" high=\"1\" lineWeight=\"1.5\"",
            "<x14:colorSeries rgb=\"FF0000FF\"/><x14:colorMarkers rgb=\"FF00C000\"/><x14:colorHigh rgb=\"FFFF0000\"/>",
            {{"One!A2:C2", "E2"}}) +
      Group("", "<x14:colorSeries rgb=\"FF0000FF\"/>", {{"One!G1:H1", "E3"}}) +
      // Values at the ends of the doubles, with a custom axis beyond them: drawn within bounds.
      Group("markers=\"1\" maxAxisType=\"custom\" manualMax=\"1e308\" displayXAxis=\"1\"", "", {{"One!A4:C4", "E4"}}) +
      Group("type=\"column\" minAxisType=\"custom\" manualMin=\"-1e308\"", "", {{"One!A4:C4", "F4"}});
  load(SheetWith(tall, groups, cols));
  ASSERT_EQ(list().size(), 5u);
  paint(xlsRange(0, 0, 3, 5), "sparklines");
  auto blue = [](uint32_t c) { return (c & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40; };
  auto red = [](uint32_t c) { return ((c >> 16) & 0xFF) > 0xC0 && (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40; };
  auto green = [](uint32_t c) { return ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40; };
  auto count = [this](const Box& b, int32_t x0, int32_t x1, int32_t y0, int32_t y1, auto test) {
    int32_t n = 0;
    for (int32_t y = b.top + y0; y < b.top + y1; ++y)
      for (int32_t x = b.left + x0; x < b.left + x1; ++x) n += test(pixel(x, y)) ? 1 : 0;
    return n;
  };
  const Box w = cell(0, 4);
  const int32_t third = (w.right - w.left) / 3, half = (w.bottom - w.top) / 2;
  EXPECT_GT(count(w, 1, third, 1, half, blue), 0);           // 2: up
  EXPECT_EQ(count(w, 1, third, half, w.bottom - w.top - 1, blue), 0);
  EXPECT_EQ(count(w, third, 2 * third, 1, w.bottom - w.top - 1, blue), 0);  // 0: nothing
  EXPECT_GT(count(w, 2 * third, w.right - w.left - 1, half, w.bottom - w.top - 1, blue), 0);  // -1: down
  EXPECT_EQ(count(w, 2 * third, w.right - w.left - 1, 1, half - 1, blue), 0);
  const Box l = cell(1, 4);
  const int32_t h = l.bottom - l.top;
  EXPECT_GT(count(l, third, 2 * third, 1, h - 1, blue), 0);  // the line
  EXPECT_GT(count(l, 1, third, half, h - 1, green), 0);       // the low first point's marker
  EXPECT_EQ(count(l, 1, third, 1, h - 1, red), 0);
  EXPECT_GT(count(l, 2 * third, l.right - l.left - 1, 1, half, red), 0);  // the high one
  const Box e = cell(2, 4);
  EXPECT_EQ(inkIn(e), 0);
}

// Lines inserted or deleted move the sparkline's cell and its data range;
// deleting its cell's line removes it.
TEST_F(SparklineTest, SparklinesFollowInsertedAndDeletedLines) {
  load(SheetWith(Row(3, Num("A3", "1") + Num("B3", "2")), ""));
  struct Case {
    const char* what;
    int32_t mode;
    xlsRange lines;
    bool insert;
    const char *cell, *range;
    const char *newCell, *newRange;  // null: removed
  } const kCases[] = {
      {"two rows above", xlsSheet::kWholeRows, xlsRange(0, 0, 1, 0), true, "B5", "One!A3:B3", "B7", "One!A5:B5"},
      {"a row between", xlsSheet::kWholeRows, xlsRange(3, 0, 3, 0), true, "B5", "A3:B3", "B6", "A3:B3"},
      {"column before Z", xlsSheet::kWholeColumns, xlsRange(0, 25, 0, 25), true, "Z3", "A3:B3", "AA3", "A3:B3"},
      {"column inside the data", xlsSheet::kWholeColumns, xlsRange(0, 1, 0, 1), true, "Z3", "A3:B3", "AA3", "A3:C3"},
      {"its own row", xlsSheet::kWholeRows, xlsRange(4, 0, 4, 0), false, "B5", "A3:B3", nullptr, nullptr},
      {"a row above", xlsSheet::kWholeRows, xlsRange(0, 0, 0, 0), false, "B5", "A3:B3", "B4", "A2:B2"},
      {"the data's first column", xlsSheet::kWholeColumns, xlsRange(0, 0, 0, 0), false, "D5", "A3:B3", "C5", "A3:A3"},
      {"rows of another sheet", xlsSheet::kWholeRows, xlsRange(0, 0, 0, 0), true, "B5", "Other!A3:B3", "B6", "Other!A3:B3"},
  };
  for (const Case& c : kCases) {
    list().clear();
    xlsSparkline* s = add(c.range, c.cell);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(c.insert ? sheet()->insertCells(c.lines, c.mode) : sheet()->deleteCells(c.lines, c.mode), 1) << c.what;
    if (c.newCell == nullptr) {
      EXPECT_TRUE(list().empty()) << c.what;
      continue;
    }
    ASSERT_EQ(list().size(), 1u) << c.what;
    EXPECT_EQ(list().at(0)->location, c.newCell) << c.what;
    EXPECT_EQ(list().at(0)->dataRange, c.newRange) << c.what;
  }
}

}  // namespace
