// Conditional formats: the code tables, the edits of the frame's commands
// (preset rules, removal of an area, extension), and the evaluation of
// every rule kind for tables of cell values (which cells match, which
// colour, bar length or icon they get).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SheetTestHelpers.h"
#include "common/KrTestHeap.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsCondFormatEval.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/edits/xlsRangeCellWalker.h"
#include "sheet/book/xlsSheet.h"

namespace {

// The string goes through an xlsTextBuffer because SheetUtf8 is called on one here. The
// std::string that comes back lets EXPECT_EQ compare with a plain literal and print both sides on
// a failure.
std::string Utf8Of(const KrString& s) {
  xlsTextBuffer b;
  b.assign(s);
  return SheetUtf8(b);
}

// The lookups are case-sensitive, and each family has its own answer for a name it does not know.
// "cellIs" gives 3 but "CellIs" gives 0, "LessThan" falls back to 256, and "3arrows" or an empty
// name falls back to 512. A null name is also accepted by the rule type lookup.
TEST(CondFormatCodes, NamesMapToTheirCodes) {
  struct Case {
    int32_t (*map)(const char*);
    const char* name;
    int32_t code;
  } cases[] = {
      {xlsCondRuleTypeOf, "aboveAverage", 1},          {xlsCondRuleTypeOf, "cellIs", 3},
      {xlsCondRuleTypeOf, "expression", 11},           {xlsCondRuleTypeOf, "uniqueValues", 18},
      {xlsCondRuleTypeOf, "CellIs", 0},                {xlsCondRuleTypeOf, nullptr, 0},
      {xlsCondOperatorOf, "lessThanOrEqual", 265},     {xlsCondOperatorOf, "greaterThanOrEqual", 263},
      {xlsCondOperatorOf, "LessThan", 256},            {xlsCondOperatorOf, "notEqual", 268},
      {xlsCondValueKindOf, "percentile", 6},           {xlsCondValueKindOf, "autoMin", 0},
      {xlsCondIconSetOf, "3Arrows", 513},              {xlsCondIconSetOf, "5Boxes", 532},
      {xlsCondIconSetOf, "3arrows", 512},              {xlsCondIconSetOf, "", 512},
  };
  for (const Case& c : cases) EXPECT_EQ(c.map(c.name), c.code) << (c.name ? c.name : "(null)");
  // Positions count from 0, so position 4 is the last icon of the five-icon set 532. A position
  // past the set, or a set code that does not exist, answers 0 rather than reading outside the
  // table.
  EXPECT_EQ(xlsCondIconNumber(513, 0), 36);
  EXPECT_EQ(xlsCondIconNumber(532, 4), 22);
  EXPECT_EQ(xlsCondIconNumber(513, 3), 0);  // past the set
  EXPECT_EQ(xlsCondIconNumber(513, 1000), 0);
  EXPECT_EQ(xlsCondIconNumber(600, 0), 0);
  EXPECT_EQ(xlsCondIconCount(528), 5);
  EXPECT_EQ(xlsCondIconCount(512), 0);
}

// A workbook of one sheet whose cells are set from a table.
class CondFormatSheet : public KrTestHeap {
 protected:
  // The base set-up runs before the book is built, and TearDown destroys the book before the base
  // tear-down, so the book's whole life falls between the two. Keep that order when adding members
  // that own parts of the book.
  void SetUp() override {
    KrTestHeap::SetUp();
    book_ = std::make_unique<xlsBook>(nullptr, false, false);
    book_->reset(true);
    book_->addSheet(book_->getCount());
    sheet_ = book_->getSheet(0);
  }
  void TearDown() override {
    book_.reset();
    KrTestHeap::TearDown();
  }
  // The cell is written directly, so the modification count has to be raised by hand. The
  // evaluator reuses the values it collected for a format until that count changes, and a write
  // without the increment could be judged against old ranks, averages or anchors.
  void number(int32_t row, int32_t col, double v) {
    sheet_->getOrCreateCell(row, col)->setNumber(v);
    ++book_->modificationCounter;
  }
  void text(int32_t row, int32_t col, const std::string& t) {
    sheet_->getOrCreateCell(row, col)->setString(SheetKr(t));
    ++book_->modificationCounter;
  }
  // Column A from row 0 down.
  void column(const std::vector<double>& values) {
    for (size_t i = 0; i < values.size(); ++i) number(static_cast<int32_t>(i), 0, values[i]);
  }
  // A fill-only differential format of a direct colour (0x00BBGGRR).
  int32_t dxf(uint32_t bgr) {
    // The list is created on first use. Each call appends an entry, even for a colour that is
    // already there, so the returned index belongs to this call alone and changing that entry
    // cannot affect another rule.
    xlsDxfList* list = book_->getDxfList() ? book_->getDxfList() : book_->createDxfList();
    xlsCellFill* fill = list->add()->takeFill();
    fill->pattern = 1;
    // The bit 0x01000000 marks the word as a direct colour. Red 0x0000FF is stored as 0x010000FF,
    // and the paint record later gives it back without the mark.
    fill->foreColour = static_cast<int32_t>(bgr | 0x01000000);
    return list->getCount() - 1;
  }
  // A format over `range` holding `rule` (owned by the format).
  xlsCondFormat* format(const xlsRange& range, xlsCondRule* rule) {
    // The unique_ptr owns the format only until release() hands it to the sheet's list. The raw
    // pointer returned stays usable while the list keeps the format, so it must not be used after
    // removeAll(), and neither must the rule inside it.
    auto f = std::make_unique<xlsCondFormat>(book_.get());
    f->ranges.push_back(range);
    if (rule != nullptr) f->addRule(rule);
    xlsCondFormat* raw = f.get();
    EXPECT_TRUE(xlsCondFormatHolder::getHolder(sheet_)->getList()->appendFormat(f.release()));
    return raw;
  }
  // The caller holds a bare pointer until format() or addRule() takes the rule over. Every rule
  // starts with a red fill of its own, which is what lets a test read "the rule matched" from
  // hasFill. Tests that need another colour overwrite dxfIndex afterwards.
  xlsCondRule* rule(int32_t type, int32_t priority = 1) {
    auto* r = new xlsCondRule(book_.get());
    r->type = type;
    r->priority = priority;
    r->dxfIndex = dxf(0x0000FF);
    return r;
  }
  // A new evaluator and a new paint record are made for each call, so nothing is carried over from
  // an earlier cell. The width is the cell's width in pixels and matters for the data bar tests,
  // which pass 200.
  xlsCondPaint at(int32_t row, int32_t col, int32_t width = 100) {
    xlsCondFormatEvaluator e(sheet_);
    xlsCondPaint p;
    e.evaluate(row, col, width, &p);
    return p;
  }
  // Reads column A from row 0 down, one flag per row. It reports matches only for rules that paint
  // a fill, so bars and icons have to be checked through at() instead.
  std::vector<bool> fills(int32_t count) {
    std::vector<bool> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(at(i, 0).hasFill);
    return out;
  }

  // The book owns the sheet, and sheet_ is only a borrowed pointer that becomes invalid once
  // TearDown resets book_.
  std::unique_ptr<xlsBook> book_;
  xlsSheet* sheet_ = nullptr;
};

// The values are 1, 5, 10 and 15. The row with the formula "$A$2*2" reads A2, which is 5, and
// compares every cell with 10: 10 > 10 fails and only 15 matches. The reference is absolute, so
// the operand stays the same for all four rows.
TEST_F(CondFormatSheet, CellIsComparesEachOperator) {
  const std::vector<double> values = {1, 5, 10, 15};
  column(values);
  struct Case {
    int32_t op;
    const char* f0;
    const char* f1;
    std::vector<bool> expected;
  } cases[] = {
      {kCondOpEqual, "5", nullptr, {false, true, false, false}},
      {kCondOpNotEqual, "5", nullptr, {true, false, true, true}},
      {kCondOpGreaterThan, "5", nullptr, {false, false, true, true}},
      {kCondOpGreaterThanOrEqual, "5", nullptr, {false, true, true, true}},
      {kCondOpLessThan, "10", nullptr, {true, true, false, false}},
      {kCondOpLessThanOrEqual, "10", nullptr, {true, true, true, false}},
      {kCondOpBetween, "5", "10", {false, true, true, false}},
      {kCondOpBetween, "10", "5", {false, true, true, false}},  // bounds in either order
      {kCondOpNotBetween, "5", "10", {true, false, false, true}},
      {kCondOpGreaterThan, "$A$2*2", nullptr, {false, false, false, true}},  // a formula operand
      {kCondOpGreaterThan, "\"x\"", nullptr, {false, false, false, false}},   // text operand: numbers never match
      {kCondOpNone, "5", nullptr, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    // The rule of the previous case has to go first. It covers the same cells with the same
    // priority, and its fill would be read as a match of the current rule.
    xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
    xlsCondRule* r = rule(kCondCellIs);
    r->op = c.op;
    r->addFormulaText(sheet_, 0, 0, c.f0);
    // Only the between operators have a second operand. For the others the rule keeps a single
    // formula, so they must not count on a second entry being there.
    if (c.f1 != nullptr) r->addFormulaText(sheet_, 0, 0, c.f1);
    format(xlsRange(0, 0, 3, 0), r);
    EXPECT_EQ(fills(4), c.expected) << c.op << " " << c.f0;
  }
}

// The operator evaluators apart: the fill operation applies only the
// differential format's fill, the content operation only its style for the
// text (answering 2); a rule without a differential format applies nothing,
// and without a paint record the operations only test.
TEST_F(CondFormatSheet, OperatorEvaluatorsFillAndStyleApart) {
  number(0, 0, 7);
  struct Case {
    int32_t op;
    double v, f;
    bool match;
  } cases[] = {
      {kCondOpEqual, 7, 7, true},
      {kCondOpEqual, 7, 8, false},
      {kCondOpGreaterThan, 7, 6, true},
      {kCondOpGreaterThan, 7, 7, false},
      {kCondOpLessThan, 7, 8, true},
      {kCondOpLessThan, 7, 7, false},
      {kCondOpBetween, 7, 9, true},
      {kCondOpBetween, 10, 9, false},
      {kCondOpBetween, 4, 9, true},
      {kCondOpBeginsWith, 7, 7, false},
      {12345, 7, 7, false},
  };
  xlsCondFormatEvaluator e(sheet_);
  xlsCondRule* r = rule(kCondCellIs);
  format(xlsRange(0, 0, 0, 0), r);
  // The operators get the first operand already evaluated as c.f, so the "9" here serves mainly to
  // put "4" in second place, where between looks for it. With bounds 9 and 4, the value 7 matches,
  // 10 does not, and 4 matches because the bounds are included.
  r->addFormulaText(sheet_, 0, 0, "9");
  r->addFormulaText(sheet_, 0, 0, "4");  // between's second operand, evaluated by the operator
  for (const Case& c : cases) {
    // make() has to return an object even for a code it does not know, as op is used without a
    // null check. The code 12345 and the text operator kCondOpBeginsWith both give operators that
    // never match these numbers.
    const std::unique_ptr<xlsCondOperator> op = xlsCondOperator::make(c.op);
    xlsCondPaint fill, content;
    EXPECT_EQ(op->matchAndFill(&e, r, 0, 0, c.v, c.f, r->dxfIndex, &fill), c.match)
        << c.op << " " << c.v;
    EXPECT_EQ(fill.hasFill, c.match) << c.op;
    EXPECT_EQ(fill.dxf, nullptr) << c.op;
    EXPECT_EQ(op->matchAndDrawContent(&e, r, 0, 0, c.v, c.f, r->dxfIndex, &content),
              c.match ? 2 : 0)
        << c.op;
    EXPECT_FALSE(content.hasFill) << c.op;
    EXPECT_EQ(content.dxf != nullptr, c.match) << c.op;
    EXPECT_EQ(op->matchAndFill(&e, r, 0, 0, c.v, c.f, r->dxfIndex, nullptr), c.match) << c.op;
    xlsCondPaint none;
    // The index -1 stands for a rule without a differential format. The answers are then false and
    // 0 even where the values match, such as 7 equal to 7, so a caller cannot read them as a pure
    // comparison. Both calls share one record, which must still be untouched afterwards.
    EXPECT_FALSE(op->matchAndFill(&e, r, 0, 0, c.v, c.f, -1, &none)) << c.op;
    EXPECT_EQ(op->matchAndDrawContent(&e, r, 0, 0, c.v, c.f, -1, &none), 0) << c.op;
    EXPECT_FALSE(none.hasFill || none.dxf != nullptr) << c.op;
  }
}

// Against the operand "pear", "zebra" is greater, "Pear" is equal and "apple" is smaller, so case
// plays no part. The number 7 in the last row matches neither operator, because a number is never
// compared with a text operand.
TEST_F(CondFormatSheet, CellIsComparesTextIgnoringCase) {
  text(0, 0, "apple");
  text(1, 0, "Pear");
  text(2, 0, "zebra");
  number(3, 0, 7);
  xlsCondRule* r = rule(kCondCellIs);
  r->op = kCondOpGreaterThan;
  r->addFormulaText(sheet_, 0, 0, "\"pear\"");
  format(xlsRange(0, 0, 3, 0), r);
  EXPECT_EQ(fills(4), (std::vector<bool>{false, false, true, false}));
  // The rule now belongs to the format but may still be edited in place. No cell changes, so the
  // modification count stays as it is. The next fills() call reads the operator afresh and needs
  // no new collection.
  r->op = kCondOpEqual;
  EXPECT_EQ(fills(4), (std::vector<bool>{false, true, false, false}));
}

TEST_F(CondFormatSheet, ExpressionFollowsTheCellWithRelativeReferences) {
  column({1, 8, 3, 9});
  // Column B holds 5 in each row, so the moved formula compares 1, 8, 3 and 9 with 5 and matches
  // rows 1 and 3. If the reference did not move, every row would repeat the answer of A1 > B1,
  // which is false.
  for (int32_t r = 0; r < 4; ++r) number(r, 1, 5);
  xlsCondRule* r = rule(kCondExpression);
  // Compiled at the first cell of the range: A1 > B1 moves down with the cell.
  r->addFormulaText(sheet_, 0, 0, "A1>B1");
  format(xlsRange(0, 0, 3, 0), r);
  EXPECT_EQ(fills(4), (std::vector<bool>{false, true, false, true}));
  // A formula that fails to evaluate counts as no match.
  xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
  // A new rule is needed here because removeAll() has dropped the format that held the first one,
  // so r must not be used again.
  xlsCondRule* bad = rule(kCondExpression);
  bad->addFormulaText(sheet_, 0, 0, "1/0");
  // A null entry among the formulas has to be tolerated as well. The rule counts as not matching
  // instead of dereferencing it.
  bad->formulas.push_back(nullptr);
  format(xlsRange(0, 0, 3, 0), bad);
  EXPECT_EQ(fills(4), (std::vector<bool>{false, false, false, false}));
}

// A percent rank is turned into a number of values: 40 % of five is 2 and 20 % is 1, while 1 %
// would be 0.05 and is raised to one. A rank of 10 among five values takes them all, and rank 0
// takes none. The average is 30, and the cell holding exactly 30 is neither above nor below it.
TEST_F(CondFormatSheet, RankedAndAveragedRules) {
  column({10, 20, 30, 40, 50});
  struct Case {
    const char* name;
    int32_t type;
    int32_t rank;
    uint8_t bottom, percent, above;
    std::vector<bool> expected;
  } cases[] = {
      {"top 2", kCondTop10, 2, 0, 0, 1, {false, false, false, true, true}},
      {"bottom 2", kCondTop10, 2, 1, 0, 1, {true, true, false, false, false}},
      {"top 10 of five", kCondTop10, 10, 0, 0, 1, {true, true, true, true, true}},
      {"top 40 %", kCondTop10, 40, 0, 1, 1, {false, false, false, true, true}},
      {"bottom 20 %", kCondTop10, 20, 1, 1, 1, {true, false, false, false, false}},
      {"top 1 % (at least one)", kCondTop10, 1, 0, 1, 1, {false, false, false, false, true}},
      {"rank 0", kCondTop10, 0, 0, 0, 1, {false, false, false, false, false}},
      {"above average", kCondAboveAverage, 0, 0, 0, 1, {false, false, false, true, true}},
      {"below average", kCondAboveAverage, 0, 0, 0, 0, {true, true, false, false, false}},
  };
  for (const Case& c : cases) {
    xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
    xlsCondRule* r = rule(c.type);
    r->rank = c.rank;
    r->bottom = c.bottom;
    r->percent = c.percent;
    r->aboveAverage = c.above;
    format(xlsRange(0, 0, 4, 0), r);
    EXPECT_EQ(fills(5), c.expected) << c.name;
  }
}

// The ranks are taken among the numbers of the format's first range; a
// cell of a later range is ranked against them.
TEST_F(CondFormatSheet, RankedRulesAtTheirEdges) {
  // Percent ranks match by membership, not by passing a threshold. The top 40 % of 10 to 50 are
  // the values 40 and 50, so a later 40 is filled while 45 is not. In the same way the bottom 40 %
  // are 10 and 20, and 15 is left out. Without numbers in the first range, a plain top rank
  // matches any number, and a bottom or percent rank matches none.
  struct Case {
    const char* name;
    std::vector<double> first;  // column A; empty: one text cell
    double later;               // the number in B1, a second range of the format
    int32_t rank;
    uint8_t bottom, percent;
    bool firstFilled, laterFilled;
  } cases[] = {
      {"bottom 20 % of equal values", {5, 5, 5}, 5, 20, 1, 1, true, true},
      {"top 20 % of equal values", {5, 5, 5}, 5, 20, 0, 1, true, true},
      {"top 40 %: past the threshold, not a top value", {10, 20, 30, 40, 50}, 45, 40, 0, 1, false, false},
      {"bottom 40 %: below the threshold, not a bottom value", {10, 20, 30, 40, 50}, 15, 40, 1, 1, true, false},
      {"top 40 %: one of the top values", {10, 20, 30, 40, 50}, 40, 40, 0, 1, false, true},
      {"top 3 without numbers to rank against", {}, 7, 3, 0, 0, false, true},
      {"bottom 3 without numbers to rank against", {}, 7, 3, 1, 0, false, false},
      {"top 10 % without numbers", {}, 7, 10, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
    for (int32_t row = 0; row < 6; ++row)
      for (int32_t col = 0; col < 2; ++col) sheet_->removeCell(row, col);
    // removeCell() is called directly here, not through number() or text(), so the count is raised
    // for it too.
    ++book_->modificationCounter;
    // The text gives the first range a cell but no number, which is the state the last three cases
    // need. column() does nothing for an empty table, so the text is not overwritten.
    if (c.first.empty()) text(0, 0, "none");
    column(c.first);
    number(0, 1, c.later);
    xlsCondRule* r = rule(kCondTop10);
    r->rank = c.rank;
    r->bottom = c.bottom;
    r->percent = c.percent;
    // The size is made signed before 1 is subtracted, so an empty table gives -1 and then 0, not a
    // huge unsigned number. The first range is then the single cell A1, which holds the text.
    const int32_t last = std::max<int32_t>(0, static_cast<int32_t>(c.first.size()) - 1);
    // The second range is added through the returned pointer after the format is already in the
    // list. Its place matters: B1 must come after column A, since the numbers to rank against are
    // taken from ranges[0].
    format(xlsRange(0, 0, last, 0), r)->ranges.push_back(xlsRange(0, 1, 0, 1));
    EXPECT_EQ(at(0, 0).hasFill, c.firstFilled) << c.name;
    EXPECT_EQ(at(0, 1).hasFill, c.laterFilled) << c.name;
  }
}

TEST_F(CondFormatSheet, DuplicatesUniquesTextAndBlanks) {
  number(0, 0, 3);
  number(1, 0, 4);
  number(2, 0, 3);
  text(3, 0, "Ab");
  text(4, 0, "ab");
  text(5, 0, "Ab");
  // row 6 empty
  text(7, 0, "   ");
  // Duplicates compare text with its case, so "Ab" in rows 3 and 5 is a pair while "ab" in row 4
  // is unique. The text rules ignore case and match all three. The empty row 6 is neither
  // duplicate nor unique and does not count as "not containing" a text. The cell of three spaces
  // counts as blank, yet it is also a unique value.
  struct Case {
    const char* name;
    int32_t type;
    const char* text;
    std::vector<bool> expected;
  } cases[] = {
      {"duplicates", kCondDuplicateValues, "", {true, false, true, true, false, true, false, false}},
      {"uniques", kCondUniqueValues, "", {false, true, false, false, true, false, false, true}},
      {"contains b", kCondContainsText, "B", {false, false, false, true, true, true, false, false}},
      {"not contains b", kCondNotContainsText, "b", {true, true, true, false, false, false, false, true}},
      {"begins with a", kCondBeginsWith, "a", {false, false, false, true, true, true, false, false}},
      {"ends with B", kCondEndsWith, "B", {false, false, false, true, true, true, false, false}},
      {"blanks", kCondContainsBlanks, "", {false, false, false, false, false, false, true, true}},
      {"no blanks", kCondNotContainsBlanks, "", {true, true, true, true, true, true, false, false}},
  };
  for (const Case& c : cases) {
    xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
    xlsCondRule* r = rule(c.type);
    r->text = SheetKr(c.text);
    format(xlsRange(0, 0, 7, 0), r);
    EXPECT_EQ(fills(8), c.expected) << c.name;
  }
}

TEST_F(CondFormatSheet, TimePeriodsCompareWithToday) {
  // Today's serial from the formula engine itself.
  xlsCondRule probe(book_.get());
  probe.addFormulaText(sheet_, 0, 0, "TODAY()");
  double today = 0;
  // An ASSERT and not an EXPECT, because every value written below is built from this serial and
  // would be meaningless without it.
  ASSERT_TRUE(probe.evaluateNumber(sheet_, 0, 0, 0, &today));
  // One serial unit is one day, so today + 0.5 is noon and must still count as today. That shows
  // the time of day is ignored. The last seven days take in yesterday and today but not tomorrow,
  // and today - 40 lies outside every period in the table.
  column({today - 1, today + 0.5, today + 1, today - 40});
  struct Case {
    const char* period;
    std::vector<bool> expected;
  } cases[] = {
      {"yesterday", {true, false, false, false}},
      {"today", {false, true, false, false}},
      {"tomorrow", {false, false, true, false}},
      {"last7Days", {true, true, false, false}},
      {"nextYear", {false, false, false, false}},  // not a period: never matches
  };
  for (const Case& c : cases) {
    xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
    xlsCondRule* r = rule(kCondTimePeriod);
    r->timePeriod = SheetKr(c.period);
    format(xlsRange(0, 0, 3, 0), r);
    EXPECT_EQ(fills(4), c.expected) << c.period;
  }
}

// A colour scale over 0..100 in steps of 25, colours as painter words.
TEST_F(CondFormatSheet, ColourScalesShadeByValue) {
  column({0, 25, 50, 75, 100});
  // Between two anchors each channel moves in proportion to the value. From black to white, 25
  // gives 255 * 0.25 = 63.75, about 0x40. In the three-colour scale the median is 50, so 25 lies
  // halfway from 0x0000FF to 0x00FFFF and becomes 0x0080FF. Values outside number anchors take the
  // colour of the nearer end.
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, double>> points;
    std::vector<uint32_t> colours;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"two colours, min to max",
       {{kCondValueMin, 0}, {kCondValueMax, 0}},
       {0x000000, 0xFFFFFF},
       {0x000000, 0x404040, 0x808080, 0xBFBFBF, 0xFFFFFF}},
      {"three colours, percentile 50",
       {{kCondValueMin, 0}, {kCondValuePercentile, 50}, {kCondValueMax, 0}},
       {0x0000FF, 0x00FFFF, 0x00FF00},
       {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF80, 0x00FF00}},
      {"numbers 25 and 75 clamp the ends",
       {{kCondValueNum, 25}, {kCondValueNum, 75}},
       {0x000000, 0xFFFFFF},
       {0x000000, 0x000000, 0x808080, 0xFFFFFF, 0xFFFFFF}},
      {"percent anchors by value",
       {{kCondValuePercent, 0}, {kCondValuePercent, 50}, {kCondValuePercent, 100}},
       {0x000000, 0x0000FF, 0xFFFFFF},
       {0x000000, 0x000080, 0x0000FF, 0x8080FF, 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
    xlsCondRule* r = rule(kCondColorScale);
    r->colorScale = new xlsCondColorScale();
    for (const auto& p : c.points) {
      xlsCondValuePoint v;
      v.kind = p.first;
      v.value = p.second;
      r->colorScale->points.push_back(v);
    }
    // Points and colours are parallel lists: the colour at index i belongs to the point at index
    // i. Both must be filled in the same order and to the same length.
    for (uint32_t colour : c.colours) r->colorScale->colours.push_back(static_cast<int32_t>(colour | 0x01000000));
    format(xlsRange(0, 0, 4, 0), r);
    for (int32_t i = 0; i < 5; ++i) {
      const xlsCondPaint p = at(i, 0);
      ASSERT_TRUE(p.hasFill) << c.name << " row " << i;
      // The shifts 0, 8 and 16 check red, green and blue apart. A difference of 1 is allowed
      // because shares such as 63.75 may be rounded either way.
      for (int32_t s = 0; s <= 16; s += 8) {
        EXPECT_NEAR(static_cast<int32_t>((p.fillColour >> s) & 0xFF), static_cast<int32_t>((c.expected[i] >> s) & 0xFF),
                    1)
            << c.name << " row " << i;
      }
    }
  }
}

// With every value at 7 all the anchors coincide, and there is no span to divide by. A scale of
// two points then paints nothing, while one of three points takes its last colour, here 0x10 * 3 =
// 0x30.
TEST_F(CondFormatSheet, ColourScalesOverEqualValues) {
  column({7, 7, 7});
  for (int32_t n : {2, 3}) {
    xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
    xlsCondRule* r = rule(kCondColorScale);
    r->colorScale = new xlsCondColorScale();
    for (int32_t i = 0; i < n; ++i) {
      xlsCondValuePoint v;
      v.kind = i == 0 ? kCondValueMin : (i == n - 1 ? kCondValueMax : kCondValuePercentile);
      v.value = 50;
      r->colorScale->points.push_back(v);
      r->colorScale->colours.push_back(static_cast<int32_t>(0x01000000 | (0x10 * (i + 1))));
    }
    format(xlsRange(0, 0, 2, 0), r);
    const xlsCondPaint p = at(1, 0);
    EXPECT_EQ(p.hasFill, n == 3);
    if (n == 3) EXPECT_EQ(p.fillColour, 0x30u);
  }
}

TEST_F(CondFormatSheet, DataBarLengthsStayInTheCell) {
  column({0, 50, 100, -20, 500});
  // Between the points a bar in a 200-pixel cell is 20 + 160 * share, cut to whole pixels. From
  // -20 to 500, the value 50 gives 20 + 160 * 70 / 520 = 41. Min and max points keep the ends at
  // 20 and 180. With number or percentile points, a value at or beyond a point gets 0 or 200.
  // Percentiles 0 and 50 are -20 and 50 here, so 0 gives 20 + 160 * 20 / 70 = 65.
  struct Case {
    const char* name;
    std::pair<int32_t, double> lo, hi;
    std::vector<int32_t> expected;  // lengths in a 200-pixel cell
  } cases[] = {
      {"min to max", {kCondValueMin, 0}, {kCondValueMax, 0}, {26, 41, 56, 20, 180}},
      {"numbers 0 and 100", {kCondValueNum, 0}, {kCondValueNum, 100}, {0, 100, 200, 0, 200}},
      {"percentile 0 and 50", {kCondValuePercentile, 0}, {kCondValuePercentile, 50}, {65, 200, 200, 0, 200}},
  };
  for (const Case& c : cases) {
    xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
    xlsCondRule* r = rule(kCondDataBar);
    r->dataBar = new xlsCondDataBar();
    r->dataBar->colours.push_back(0x01000000 | 0x123456);
    // The low point has to be added first, since the bar reads its two points by position.
    for (const auto& p : {c.lo, c.hi}) {
      xlsCondValuePoint v;
      v.kind = p.first;
      v.value = p.second;
      r->dataBar->points.push_back(v);
    }
    format(xlsRange(0, 0, 4, 0), r);
    for (int32_t i = 0; i < 5; ++i) {
      const xlsCondPaint p = at(i, 0, 200);
      EXPECT_EQ(p.barLength, c.expected[i]) << c.name << " row " << i;
      EXPECT_EQ(p.barColour, 0x123456u);
      EXPECT_FALSE(p.hasFill);
    }
  }
  // Equal values: half the longest bar.
  xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
  for (int32_t i = 0; i < 5; ++i) number(i, 0, 4);
  xlsCondRule* r = rule(kCondDataBar);
  r->dataBar = new xlsCondDataBar();
  r->dataBar->points.resize(2);
  r->dataBar->points[0].kind = kCondValueMin;
  r->dataBar->points[1].kind = kCondValueMax;
  format(xlsRange(0, 0, 4, 0), r);
  // In a 200-pixel cell the longest min-to-max bar is 180, and half of that is 90. No share is
  // computed, as min and max are both 4 and the span is 0.
  EXPECT_EQ(at(2, 0, 200).barLength, 90);
}

TEST_F(CondFormatSheet, IconSetsPickTheirBucket) {
  column({0, 32, 33, 66, 67, 100});
  // A cell gets the last position whose threshold it reaches, and reaching includes equality: with
  // 0, 33 and 67 the value 33 is in position 1 and 32 in position 0. The values run from 0 to 100,
  // so percent thresholds equal the values themselves. Reversing turns position p into 2 - p for
  // three icons.
  struct Case {
    const char* name;
    int32_t set;
    int32_t kind;
    std::vector<double> thresholds;
    uint8_t reverse;
    std::vector<int32_t> positions;
  } cases[] = {
      {"3 arrows by percent", 513, kCondValuePercent, {0, 33, 67}, 0, {0, 0, 1, 1, 2, 2}},
      {"reversed", 513, kCondValuePercent, {0, 33, 67}, 1, {2, 2, 1, 1, 0, 0}},
      {"by number", 519, kCondValueNum, {0, 50, 100}, 0, {0, 0, 0, 1, 1, 2}},
      {"5 quarters", 528, kCondValuePercent, {0, 20, 40, 60, 80}, 0, {0, 1, 1, 3, 3, 4}},
  };
  for (const Case& c : cases) {
    xlsCondFormatHolder::getHolder(sheet_)->getList()->removeAll();
    xlsCondRule* r = rule(kCondIconSet);
    r->iconSet = new xlsCondIconSet();
    r->iconSet->iconSetCode = c.set;
    r->iconSet->reverse = c.reverse;
    for (double t : c.thresholds) {
      xlsCondValuePoint v;
      v.kind = c.kind;
      v.value = t;
      r->iconSet->points.push_back(v);
    }
    format(xlsRange(0, 0, 5, 0), r);
    for (int32_t i = 0; i < 6; ++i) {
      const xlsCondPaint p = at(i, 0);
      EXPECT_EQ(p.iconPosition, c.positions[i]) << c.name << " row " << i;
      // The icon number follows from the final position, after any reversal, so a painter needs no
      // knowledge of the reverse flag.
      EXPECT_EQ(p.iconNumber, xlsCondIconNumber(c.set, c.positions[i]));
    }
  }
}

TEST_F(CondFormatSheet, SmallestPriorityWinsFillsAndIcons) {
  column({5, 50});
  const int32_t red = dxf(0x0000FF), blue = dxf(0xFF0000);
  xlsCondRule* greater = rule(kCondCellIs, 2);
  greater->op = kCondOpGreaterThan;
  greater->addFormulaText(sheet_, 0, 0, "1");
  greater->dxfIndex = red;
  xlsCondRule* big = rule(kCondCellIs, 1);
  big->op = kCondOpGreaterThan;
  big->addFormulaText(sheet_, 0, 0, "10");
  big->dxfIndex = blue;
  // The weaker rule is added first on purpose, so that the order of adding and the order of
  // priority differ. The value 5 passes only the rule "> 1" and is red. The value 50 passes both
  // rules and takes the blue of priority 1.
  xlsCondFormat* f = format(xlsRange(0, 0, 1, 0), greater);
  f->addRule(big);
  ASSERT_EQ(f->getRule(0), big);  // sorted by priority
  EXPECT_EQ(at(0, 0).fillColour, 0x0000FFu);
  EXPECT_EQ(at(1, 0).fillColour, 0xFF0000u);
  // Two formats with icon sets over one cell: the smaller priority shows.
  for (int32_t set : {513, 528}) {
    xlsCondRule* icons = rule(kCondIconSet, set == 513 ? 7 : 3);
    icons->iconSet = new xlsCondIconSet();
    icons->iconSet->iconSetCode = set;
    // The rule needs one point for each icon of its set. The default points are enough, because
    // only the set that wins is checked, not the position within it.
    icons->iconSet->points.resize(static_cast<size_t>(xlsCondIconCount(set)));
    format(xlsRange(0, 0, 1, 0), icons);
  }
  EXPECT_EQ(at(1, 0).iconSet, 528);
  // getIconSetCodeAt answers the one met last.
  EXPECT_EQ(xlsCondFormatHolder::getHolder(sheet_)->getIconSetCodeAt(xlsRange(0, 0)), 528);
  EXPECT_TRUE(xlsCondFormatHolder::getHolder(sheet_)->getList()->hasIconSetAt(1, 0));
  EXPECT_FALSE(xlsCondFormatHolder::getHolder(sheet_)->getList()->hasIconSetAt(5, 0));
}

TEST_F(CondFormatSheet, PresetRulesStackOnOneFormat) {
  xlsCondFormatHolder* h = xlsCondFormatHolder::getHolder(sheet_);
  xlsCondRequest q;
  q.row1 = 0, q.col1 = 0, q.row2 = 9, q.col2 = 0;
  q.preset = 0;
  q.text = "5";
  ASSERT_TRUE(h->addPresetRule(&q));
  q.preset = 1;
  // The same request is sent again with another preset, so the range is identical and the rule
  // joins the existing format. The newest rule takes priority 1 and the first place, and the older
  // one is pushed to priority 2.
  ASSERT_TRUE(h->addPresetRule(&q));
  ASSERT_EQ(h->getList()->getCount(), 1);
  const xlsCondFormat* f = h->getList()->getFormat(0);
  ASSERT_EQ(f->getRuleCount(), 2);
  EXPECT_EQ(f->getRule(0)->op, kCondOpLessThan);
  EXPECT_EQ(f->getRule(0)->priority, 1);
  EXPECT_EQ(f->getRule(1)->priority, 2);
  // Each comparison preset has a pale red fill of its own.
  const xlsDxf* dxf = book_->getDxfList()->getAt(f->getRule(0)->dxfIndex);
  ASSERT_NE(dxf, nullptr);
  ASSERT_NE(dxf->getFill(), nullptr);
  EXPECT_EQ(book_->getPalette()->getColor(dxf->getFill()->foreColour), 0xFFC7CEu);
  // 3 is less than 5, so the newer less-than rule is the one that fills the cell.
  number(0, 0, 3);
  EXPECT_TRUE(at(0, 0).hasFill);
  struct Case {
    int32_t preset;
    int32_t type;
    int32_t detail;  // rank, colour count or icon set
  } cases[] = {{3, kCondDuplicateValues, 0}, {4, kCondTop10, 7}, {5, kCondTop10, 10}, {8, kCondColorScale, 3},
               {11, kCondColorScale, 2},     {12, kCondIconSet, 513}, {14, kCondIconSet, 528}};
  for (const Case& c : cases) {
    xlsCondRequest p;
    // Each case has a row of its own, from 23 to 34, clear of A1:A10 and of the other cases. Every
    // preset therefore starts a new format, and its rule is found at index 0.
    p.row1 = p.row2 = 20 + c.preset;
    p.preset = c.preset;
    p.text = "7";
    ASSERT_TRUE(h->addPresetRule(&p));
    const int32_t i = h->getList()->findFormatByRange(p.row1, 0, p.row2, 0);
    const xlsCondRule* r = h->getList()->getRule(i, 0);
    ASSERT_NE(r, nullptr) << c.preset;
    EXPECT_EQ(r->type, c.type);
    // Preset 4 takes its rank from the request's text, which is 7, while preset 5 has a fixed rank
    // of 10 and ignores that text.
    if (c.type == kCondTop10) EXPECT_EQ(r->rank, c.detail);
    if (c.type == kCondColorScale) EXPECT_EQ(static_cast<int32_t>(r->colorScale->colours.size()), c.detail);
    if (c.type == kCondIconSet) EXPECT_EQ(r->iconSet->iconSetCode, c.detail);
  }
  xlsCondRequest bad;
  bad.preset = 15;
  EXPECT_FALSE(h->addPresetRule(&bad));
  EXPECT_FALSE(h->addPresetRule(nullptr));
}

TEST_F(CondFormatSheet, RemovingAnAreaCutsTheRanges) {
  xlsCondFormatHolder* h = xlsCondFormatHolder::getHolder(sheet_);
  format(xlsRange(0, 0, 3, 3), rule(kCondDuplicateValues));  // A1:D4
  format(xlsRange(1, 1, 2, 2), rule(kCondDuplicateValues));  // B2:C3, inside the cut
  xlsCondRequest q;
  q.row1 = 1, q.col1 = 1, q.row2 = 2, q.col2 = 2;
  ASSERT_TRUE(h->removeRange(&q));
  ASSERT_EQ(h->getList()->getCount(), 1);
  const std::vector<xlsRange>& r = h->getList()->getFormat(0)->ranges;
  ASSERT_EQ(r.size(), 4u);
  // Cutting B2:C3 out of A1:D4 leaves four strips in the order top, left, right, bottom. The top
  // and bottom strips keep the full width, and the side strips cover only the cut rows, so no cell
  // is held twice. The second format lost its only range and was dropped from the list.
  const int32_t expected[4][4] = {{0, 0, 0, 3}, {1, 0, 2, 0}, {1, 3, 2, 3}, {3, 0, 3, 3}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].row1, expected[i][0]);
    EXPECT_EQ(r[i].col1, expected[i][1]);
    EXPECT_EQ(r[i].row2, expected[i][2]);
    EXPECT_EQ(r[i].col2, expected[i][3]);
  }
  // Extending the format puts the bounding box first.
  h->extendFormat(xlsRange(0, 3, 6, 5));
  // The remaining strips span A1:D4 and the added range is D1:F7, so the box around them is A1:F7,
  // with last column 5 and last row 6. The reference r taken above should not be used after this
  // edit, since the vector has changed.
  EXPECT_EQ(h->getList()->getFormat(0)->ranges[0].col2, 5);
  EXPECT_EQ(h->getList()->getFormat(0)->ranges[0].row2, 6);
  xlsCondRequest all;
  all.row2 = 100, all.col2 = 100;
  EXPECT_TRUE(h->removeRange(&all));
  EXPECT_EQ(h->getList()->getCount(), 0);
  // With no format left there is nothing to cut, and the answer is false. The result tells the
  // caller whether anything changed, not whether the request was valid.
  EXPECT_FALSE(h->removeRange(&all));
}

TEST_F(CondFormatSheet, CopiesKeepTheirRulesAndParts) {
  xlsCondRule* r = rule(kCondContainsText);
  r->text = SheetKr("abc");
  r->timePeriod = SheetKr("today");
  r->aboveAverage = 0;
  r->dataBar = new xlsCondDataBar();
  r->dataBar->gradient = 0;
  format(xlsRange(2, 2, 4, 4), r);
  // A holder of its own on the stack, separate from the one getHolder() gives for the same sheet,
  // so the source list is not changed by the copy.
  xlsCondFormatHolder target(sheet_);
  xlsCondFormatHolder::copyFormatsIn(&target, xlsCondFormatHolder::getHolder(sheet_)->getList(), nullptr);
  ASSERT_EQ(target.getList()->getCount(), 1);
  const xlsCondRule* copy = target.getList()->getRule(0, 0);
  // The copy must be another object, because each list owns its rules and a shared one would be
  // freed twice. The same holds for the data bar part.
  ASSERT_NE(copy, r);
  EXPECT_EQ(Utf8Of(copy->text), "abc");
  EXPECT_EQ(Utf8Of(copy->timePeriod), "today");
  EXPECT_EQ(copy->aboveAverage, 0);
  ASSERT_NE(copy->dataBar, nullptr);
  EXPECT_EQ(copy->dataBar->gradient, 0);
  EXPECT_EQ(target.getList()->getFormat(0)->copied, 1);
  // With a range only the formats that meet it.
  xlsCondFormatHolder other(sheet_);
  // A1:B2 ends at row 1 and column 1 and the format starts at row 2 and column 2. They touch only
  // at a corner and share no cell, so nothing is copied.
  const xlsRange corner(0, 0, 1, 1);
  xlsCondFormatHolder::copyFormatsIn(&other, xlsCondFormatHolder::getHolder(sheet_)->getList(), &corner);
  EXPECT_EQ(other.getList()->getCount(), 0);
}

TEST_F(CondFormatSheet, ValuesAreCollectedOncePerChange) {
  for (int32_t i = 0; i < 1000; ++i) number(i, 0, i);
  xlsCondRule* r = rule(kCondTop10);
  r->rank = 10;
  const xlsCondFormat* f = format(xlsRange(0, 0, 999, 0), r);
  // One evaluator is kept for the whole test, unlike in at(), because the reuse of the collected
  // values is the thing being checked.
  xlsCondFormatEvaluator e(sheet_);
  const xlsCondFormatCache* first = e.valuesOf(f);
  xlsCondPaint p;
  for (int32_t i = 0; i < 1000; ++i) e.evaluate(i, 0, 100, &p);
  EXPECT_EQ(e.valuesOf(f), first);  // the same collection served every cell
  EXPECT_TRUE((e.evaluate(995, 0, 100, &p), p.hasFill));
  number(1000, 0, 5000);  // outside the range: a new count still collects again
  // The top ten were 990 to 999. With 2000 in A1 they are 2000 and 991 to 999, so row 0 enters and
  // 990 drops to eleventh place. Values kept from before the change would give the opposite answer
  // for both cells.
  number(0, 0, 2000);
  EXPECT_TRUE((e.evaluate(0, 0, 100, &p), p.hasFill));
  // The record still holds the fill of the call above, so this also shows that evaluate() clears
  // its result for a cell that does not match.
  EXPECT_FALSE((e.evaluate(990, 0, 100, &p), p.hasFill));
}

TEST_F(CondFormatSheet, WholeGridRangesAndManyFormatsStayBounded) {
  number(5, 5, 1);
  number(70000 % 65536, 3, 2);
  xlsCondRule* r = rule(kCondAboveAverage);
  // The two numbers are 1 and 2, the average is 1.5, and only the 2 in row 4464 lies above it. The
  // range has to be cut to the grid, and the empty cells in it must not count as zeros, or 1 would
  // be above the average as well.
  format(xlsRange(0, 0, xlsLastRow() + 50, xlsLastColumn() + 50), r);  // partly past the grid
  EXPECT_FALSE(at(5, 5).hasFill);
  EXPECT_TRUE(at(70000 % 65536, 3).hasFill);
  EXPECT_FALSE(at(xlsLastRow(), xlsLastColumn()).hasFill);
  xlsCondFormatList* list = xlsCondFormatHolder::getHolder(sheet_)->getList();
  // These formats have no rules and all lie in column H, a hundred of them on each of 1000 rows.
  // They only make the list long, so that a lookup elsewhere has to get past them.
  for (int32_t i = 0; i < 100000; ++i) {
    auto f = std::make_unique<xlsCondFormat>(book_.get());
    f->ranges.emplace_back(i % 1000, 7, i % 1000, 7);
    list->appendFormat(f.release());
  }
  EXPECT_EQ(list->getCount(), 100001);
  EXPECT_FALSE(at(3, 3).hasFill);
  // An icon index far outside every set gives no icon number.
  xlsCondRule* icons = rule(kCondIconSet);
  icons->iconSet = new xlsCondIconSet();
  icons->iconSet->iconSetCode = 1000;
  format(xlsRange(5, 5, 5, 5), icons);
  EXPECT_EQ(at(5, 5).iconNumber, -1);
}

// The range walker of find and replace makes the cells it visits.
TEST_F(CondFormatSheet, RangeWalkerMakesMissingCellsAndKeepsOthers) {
  number(1, 1, 42);
  xlsCellRecord* kept = sheet_->getCell(1, 1);
  // The corners normalise to rows 0 to 3 and columns 1 to 2, which makes the eight visits counted
  // below.
  xlsRangeCellWalker walker(sheet_, xlsRange(3, 2, 0, 1));  // corners in either order
  ASSERT_TRUE(walker.start());
  EXPECT_GE(sheet_->getCount(), 4);
  int32_t visited = 0;
  // start() already stands on the first cell, so the loop body runs before next(). Calling next()
  // first would skip that cell.
  do {
    xlsCellRecord* cell = walker.current();
    ASSERT_NE(cell, nullptr);
    // The cell that existed before must be the same record with its number intact. The others are
    // new and carry the default format.
    if (walker.row() == 1 && walker.column() == 1) {
      EXPECT_EQ(cell, kept);
      EXPECT_EQ(cell->getNumber(), 42);
    } else {
      EXPECT_EQ(cell->getFormatIndex(), xlsCellRecord::kDefaultFormat);
    }
    ++visited;
  } while (walker.next());
  EXPECT_EQ(visited, 8);
  EXPECT_NE(sheet_->getCell(3, 2), nullptr);
  EXPECT_EQ(walker.current(), nullptr);  // past the end
  // The whole range lies below the last row, so nothing is left after cutting it to the grid, and
  // start() refuses.
  xlsRangeCellWalker outside(sheet_, xlsRange(xlsLastRow() + 5, 0, xlsLastRow() + 9, 0));
  EXPECT_FALSE(outside.start());
}

TEST_F(CondFormatSheet, StopIfTrueKeepsLaterRulesOff) {
  column({3, 10});
  xlsCondRule* big = rule(kCondCellIs, 1);
  big->op = kCondOpGreaterThan;
  big->addFormulaText(sheet_, 0, 0, "5");
  big->stopIfTrue = 1;
  // The stopping rule sits in a format of its own, and the rules it must hold back, with
  // priorities 2 and 3, are in a second format. Stopping therefore has to work across all formats
  // of the cell in priority order, not just within one.
  format(xlsRange(0, 0, 1, 0), big);
  xlsCondRule* icons = rule(kCondIconSet, 2);
  icons->iconSet = new xlsCondIconSet();
  icons->iconSet->iconSetCode = 513;
  icons->iconSet->points.resize(3);
  xlsCondRule* any = rule(kCondCellIs, 3);
  any->op = kCondOpGreaterThan;
  any->addFormulaText(sheet_, 0, 0, "0");
  any->dxfIndex = dxf(0x00FF00);
  xlsCondFormat* f = format(xlsRange(0, 0, 1, 0), icons);
  f->addRule(any);
  // 10 matches the stopping rule: red, no icon, no green.
  EXPECT_EQ(at(1, 0).fillColour, 0x0000FFu);
  EXPECT_EQ(at(1, 0).iconNumber, -1);
  // 3 does not: the later rules apply.
  EXPECT_EQ(at(0, 0).fillColour, 0x00FF00u);
  EXPECT_GE(at(0, 0).iconNumber, 0);
}

}  // namespace
