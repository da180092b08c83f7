// The database query behind the database functions, and the 1 x 1 error
// array the array-answering functions report failures with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formula/functions/xlsFunctionLibraries.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsDatabaseQuery.h"
#include "sheet/formula/xlsFormulaParser.h"

namespace {

constexpr int32_t kRows = 8, kCols = 10;

// Cells of sheet 0 in a small grid; every cell outside it is empty.
class Grid : public xlsCellSource {
 public:
  void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
    if (row >= 0 && row < kRows && col >= 0 && col < kCols)
      *out = cells_[row][col];
    else
      out->setEmpty();
  }
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
    *lastRow = kRows - 1, *lastCol = kCols - 1;
  }

 protected:
  xlsOperand cells_[kRows][kCols];
};

// Sheet 0:
//   A1:C7, the database: Name | City | Qty with the records
//     a X 5 / b Y #DIV/0! / c X 7 / d Z "n/a" / e Z 9 / f Y TRUE
//   E1:F3, City | Qty over "X" and "Z" ">6": City X, or City Z with Qty above 6
//   H1:H3, City over "Y" and "X"
//   J1:J2, Town over "X": a label the database lacks
class Records : public Grid {
 public:
  Records() {
    const char* heads[] = {"Name", "City", "Qty"};
    for (int32_t c = 0; c < 3; ++c) cells_[0][c].setText(heads[c]);
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    const char* cities[] = {"X", "Y", "X", "Z", "Z", "Y"};
    for (int32_t r = 0; r < 6; ++r) {
      cells_[r + 1][0].setText(names[r]);
      cells_[r + 1][1].setText(cities[r]);
    }
    cells_[1][2].setNumber(5);
    cells_[2][2].setError(2);
    cells_[3][2].setNumber(7);
    cells_[4][2].setText("n/a");
    cells_[5][2].setNumber(9);
    cells_[6][2].setBool(true);
    cells_[0][4].setText("City");
    cells_[0][5].setText("Qty");
    cells_[1][4].setText("X");
    cells_[2][4].setText("Z");
    cells_[2][5].setText(">6");
    cells_[0][7].setText("city");  // labels match without case
    cells_[1][7].setText("Y");
    cells_[2][7].setText("X");
    cells_[0][9].setText("Town");
    cells_[1][9].setText("X");
  }
};

std::vector<xlsOperand> Areas(std::vector<std::vector<int32_t>> boxes) {
  std::vector<xlsOperand> out;
  for (const std::vector<int32_t>& b : boxes) {
    xlsOperand a;
    a.setArea(b[0], b[1], b[2], b[3]);
    a.setSheets(0, 0);
    out.push_back(a);
  }
  return out;
}

xlsOperand Number(double x) {
  xlsOperand v;
  v.setNumber(x);
  return v;
}

xlsOperand Text(const char* s) {
  xlsOperand v;
  v.setText(s);
  return v;
}

constexpr double kLowest = -1.7976931348623157e308;
constexpr double kHighest = 1.7976931348623157e308;

}  // namespace

TEST(DatabaseQuery, TakesOneAreaOfOneSheet) {
  xlsDatabaseQuery query;
  EXPECT_TRUE(query.setDatabaseArea(Areas({{0, 0, 6, 2}})));
  EXPECT_FALSE(query.setDatabaseArea({}));
  EXPECT_FALSE(query.setDatabaseArea(Areas({{0, 0, 6, 2}, {0, 4, 2, 5}})));
  std::vector<xlsOperand> span = Areas({{0, 0, 6, 2}});
  span[0].setSheets(0, 1);
  EXPECT_FALSE(query.setCriteriaArea(span));
  std::vector<xlsOperand> plain(1, Number(3));
  EXPECT_FALSE(query.setCriteriaArea(plain));
}

// Alternatives OR-ed, the conditions of one row AND-ed; a row under a label
// the database lacks selects nothing; the label row alone selects all.
TEST(DatabaseQuery, CriteriaRowsSelectRecords) {
  const Records cells;
  xlsCalculator calc(&cells);
  struct Case {
    std::vector<int32_t> criteria;
    std::vector<int32_t> rows;
  };
  const Case cases[] = {
      {{0, 4, 2, 5}, {1, 3, 5}},           // X, or Z with Qty > 6
      {{0, 7, 2, 7}, {1, 2, 3, 6}},        // Y or X
      {{0, 9, 1, 9}, {}},                  // Town: nothing
      {{0, 7, 0, 7}, {1, 2, 3, 4, 5, 6}},  // labels only
  };
  xlsDatabaseQuery query;  // reused: nothing of one query leaks into the next
  for (const Case& c : cases) {
    SCOPED_TRACE(c.criteria[1]);
    ASSERT_TRUE(query.setDatabaseArea(Areas({{0, 0, 6, 2}})));
    ASSERT_TRUE(query.setCriteriaArea(Areas({c.criteria})));
    query.compileCriteria(calc);
    EXPECT_EQ(query.findMatches(calc), static_cast<int32_t>(c.rows.size()));
    EXPECT_EQ(query.getMatches(), c.rows);
  }
}

TEST(DatabaseQuery, AggregatesALabelOrNumberField) {
  const Records cells;
  struct Case {
    const char* what;
    std::vector<int32_t> criteria;
    xlsOperand field;
    bool transition;
    int16_t resultType;
    int32_t numbers, counted, nonEmpty;
    double maximum, minimum, sum, squares, product, first;
  };
  const Case cases[] = {
      {"numbers by label",
       {0, 4, 2, 5},
       Text("QTY"),
       false,
       xlsOperand::kNumber,
       3,
       3,
       3,
       9,
       5,
       21,
       155,
       315,
       5},
      {"numbers by number",
       {0, 4, 2, 5},
       Number(3.7),
       false,
       xlsOperand::kNumber,
       3,
       3,
       3,
       9,
       5,
       21,
       155,
       315,
       5},
      {"numeric text field",
       {0, 4, 2, 5},
       Text("3"),
       false,
       xlsOperand::kNumber,
       3,
       3,
       3,
       9,
       5,
       21,
       155,
       315,
       5},
      // 5, #DIV/0!, 7, TRUE: the error becomes the result; the boolean is a
      // value only, counted under the transition option.
      {"error and boolean",
       {0, 7, 2, 7},
       Text("Qty"),
       false,
       xlsOperand::kError,
       2,
       2,
       4,
       7,
       5,
       12,
       74,
       35,
       5},
      {"transition option",
       {0, 7, 2, 7},
       Text("Qty"),
       true,
       xlsOperand::kError,
       2,
       3,
       4,
       7,
       5,
       12,
       74,
       35,
       5},
      // Names: texts count only under the transition option.
      {"texts",
       {0, 4, 2, 5},
       Text("Name"),
       false,
       xlsOperand::kNumber,
       0,
       0,
       3,
       kLowest,
       kHighest,
       0,
       0,
       1,
       0},
      {"texts, transition",
       {0, 4, 2, 5},
       Text("Name"),
       true,
       xlsOperand::kNumber,
       0,
       3,
       3,
       kLowest,
       kHighest,
       0,
       0,
       1,
       0},
      // No field: both value counts are the record count.
      {"no field",
       {0, 4, 2, 5},
       xlsOperand(),
       false,
       xlsOperand::kNumber,
       0,
       3,
       3,
       kLowest,
       kHighest,
       0,
       0,
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xlsCalculator calc(&cells);
    calc.setAlternateEvaluation(c.transition);
    xlsDatabaseQuery query;
    ASSERT_TRUE(query.setDatabaseArea(Areas({{0, 0, 6, 2}})));
    ASSERT_TRUE(query.setCriteriaArea(Areas({c.criteria})));
    query.compileCriteria(calc);
    query.findMatches(calc);
    xlsOperand result = Text("left over");
    ASSERT_TRUE(query.aggregate(calc, &result, c.field));
    ASSERT_EQ(result.type, c.resultType);
    if (c.resultType == xlsOperand::kError) {
      EXPECT_EQ(result.number, 2);
    } else {
      EXPECT_EQ(result.number, 0);  // the result starts at 0
    }
    const xlsDatabaseQuery::Aggregate& a = query.getAggregate();
    EXPECT_EQ(a.numbers, c.numbers);
    EXPECT_EQ(a.counted, c.counted);
    EXPECT_EQ(a.nonEmpty, c.nonEmpty);
    EXPECT_EQ(a.maximum, c.maximum);
    EXPECT_EQ(a.minimum, c.minimum);
    EXPECT_EQ(a.secondSum, c.sum);
    EXPECT_EQ(a.sum, c.sum);  // booleans are values only for the database functions
    EXPECT_EQ(a.squares, c.squares);
    EXPECT_EQ(a.product, c.product);
    if (c.field.type == xlsOperand::kEmpty) continue;
    if (c.field.type == xlsOperand::kText && std::string(c.field.text) == "Name") {
      EXPECT_EQ(a.first.text, "a");
    } else {
      EXPECT_EQ(a.first.number, c.first);
    }
  }
}

TEST(DatabaseQuery, AFieldOutsideTheDatabaseIsValue) {
  const Records cells;
  xlsCalculator calc(&cells);
  xlsDatabaseQuery query;
  ASSERT_TRUE(query.setDatabaseArea(Areas({{0, 0, 6, 2}})));
  ASSERT_TRUE(query.setCriteriaArea(Areas({{0, 4, 2, 5}})));
  query.compileCriteria(calc);
  query.findMatches(calc);
  xlsOperand boolean;
  boolean.setBool(false);
  for (const xlsOperand& field : {Number(0), Number(4), Text("Price"), Text("City "), boolean}) {
    xlsOperand result;
    EXPECT_FALSE(query.aggregate(calc, &result, field));
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.number, 3);
    EXPECT_EQ(query.getAggregate().column, -1);
    EXPECT_EQ(query.getAggregate().nonEmpty, 0);
  }
}

namespace {

xlsOperand Evaluate(xlsCalculator& calc, const std::string& text, bool asArray = false) {
  xlsFormula f;
  xlsFormulaParser parser;
  xlsOperand r;
  if (parser.parse(text, 20, 0, &f) != 0) return Text("parse error");
  if (asArray)
    calc.evaluateArray(f, 20, 0, &r);
  else
    calc.evaluate(f, 20, 0, &r);
  return r;
}

}  // namespace

// One calculator runs many database calls through its one query: each call
// sets its areas anew.
TEST(DatabaseQuery, TheCalculatorsQueryServesCallAfterCall) {
  const Records cells;
  xlsCalculator calc(&cells);
  struct Case {
    const char* formula;
    bool transition;
    int16_t type;
    double number;
  };
  const Case cases[] = {
      {"DSUM(A1:C7,\"Qty\",E1:F3)", false, xlsOperand::kNumber, 21},
      {"DSUM(A1:C7,3,H1:H3)", false, xlsOperand::kNumber, 12},  // the error cell passed over
      {"DCOUNT(A1:C7,\"Qty\",H1:H3)", false, xlsOperand::kNumber, 2},
      {"DCOUNT(A1:C7,\"Qty\",H1:H3)", true, xlsOperand::kNumber, 3},
      {"DCOUNTA(A1:C7,,E1:F3)", false, xlsOperand::kNumber, 3},
      {"DCOUNT(A1:C7,,J1:J2)", false, xlsOperand::kNumber, 0},
      {"DMAX(A1:C7,\"Qty\",E1:F3)", false, xlsOperand::kNumber, 9},
      {"DMIN(A1:C7,\"Name\",E1:F3)", false, xlsOperand::kNumber, 0},
      {"DAVERAGE(A1:C7,\"Qty\",J1:J2)", false, xlsOperand::kError, 2},
      {"DGET(A1:C7,\"Name\",E1:F3)", false, xlsOperand::kError, 6},  // three records
      {"DGET(A1:C7,\"Name\",J1:J2)", false, xlsOperand::kError, 3},  // none
      {"DSUM(A1:C7,\"Price\",E1:F3)", false, xlsOperand::kError, 3},
      {"DSUM((A1:C7,E1:F3),3,E1:F3)", false, xlsOperand::kError, 4},  // two areas: #REF!
      {"DPRODUCT(A1:C7,\"Qty\",E1:F3)", false, xlsOperand::kNumber, 315},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    calc.setAlternateEvaluation(c.transition);
    const xlsOperand r = Evaluate(calc, c.formula);
    ASSERT_EQ(r.type, c.type);
    EXPECT_EQ(r.number, c.number);
  }
}

namespace {

// A1:D6, headings of three kinds after Qty: a boolean TRUE, a number 1 and a
// text "true":
//   Qty | TRUE | 1 | true
//   10  | a    | b | b
//   20  | b    | a | a
//   30  | #N/A | a | x
//   40  | 2    | b | 5
//   50  | A    | c | a
// F1:F2 "true" over "<>a", G1:G2 TRUE over "a", H1:H2 1 over "a".
class MixedHeadings : public Grid {
 public:
  MixedHeadings() {
    const char* rows[6][4] = {{"", "", "", "true"}, {"", "a", "b", "b"}, {"", "b", "a", "a"},
                              {"", "", "a", "x"},   {"", "", "b", ""},   {"", "A", "c", "a"}};
    for (int32_t r = 0; r < 6; ++r) {
      for (int32_t c = 0; c < 4; ++c)
        if (*rows[r][c] != 0) cells_[r][c].setText(rows[r][c]);
      if (r > 0) cells_[r][0].setNumber(10.0 * r);
    }
    cells_[0][0].setText("Qty");
    cells_[0][1].setBool(true);
    cells_[0][2].setNumber(1);
    cells_[3][1].setError(7);
    cells_[4][1].setNumber(2);
    cells_[4][3].setNumber(5);
    cells_[0][5].setText("true");
    cells_[1][5].setText("<>a");
    cells_[0][6].setBool(true);
    cells_[1][6].setText("a");
    cells_[0][7].setNumber(1);
    cells_[1][7].setText("a");
  }
};

}  // namespace

// Criteria labels and field labels find the first heading with their text,
// whatever the heading's kind; "<>a" takes the error records too.
TEST(DatabaseQuery, LabelsMatchHeadingsOfEveryKindByTheirText) {
  const MixedHeadings cells;
  xlsCalculator calc(&cells);
  const struct {
    const char* formula;
    double number;
  } cases[] = {
      {"DSUM(A1:D6,\"Qty\",F1:F2)", 90},    // "true" finds TRUE: b, #N/A, 2
      {"DCOUNT(A1:D6,\"Qty\",F1:F2)", 3},
      {"DSUM(A1:D6,1,G1:G2)", 60},          // TRUE finds TRUE: a, A
      {"DSUM(A1:D6,1,H1:H2)", 50},          // 1 finds the heading 1: a, a
      {"DCOUNTA(A1:D6,\"1\",F1:F2)", 3},    // the field "1" is the heading 1
      {"DCOUNT(A1:D6,\"true\",F1:F2)", 1},  // the field "true" is the TRUE column
      {"DCOUNTA(A1:D6,TRUE,G1:G2)", 2},     // a boolean field is a column number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const xlsOperand r = Evaluate(calc, c.formula);
    ASSERT_EQ(r.type, xlsOperand::kNumber);
    EXPECT_EQ(r.number, c.number);
  }
}

TEST(ErrorArray, SetErrorArrayMakesAOneByOneArray) {
  xlsOperand op = Text("anything");
  op.setArea(0, 0, 3, 3);
  xlsArrayStatFunction::setErrorArray(&op, 6);
  ASSERT_EQ(op.type, xlsOperand::kArray);
  EXPECT_EQ(op.arrayRows, 1);
  EXPECT_EQ(op.arrayColumns, 1);
  ASSERT_EQ(op.items.size(), 1u);
  EXPECT_TRUE(op.items[0].isError());
  EXPECT_EQ(op.items[0].number, 6);
  EXPECT_TRUE(op.text.empty());
}

// A failing array function answers a 1 x 1 error array in an array formula
// and its error as a single value elsewhere.
TEST(ErrorArray, FailingArrayFunctionsAnswerIt) {
  const Records cells;
  struct Case {
    const char* formula;
    int32_t code;
  };
  const Case cases[] = {
      {"MINVERSE({1,2;2,4})", 6},      // singular
      {"MINVERSE({1,2,3;4,5,6})", 3},  // not square
      {"MINVERSE(A1:B2)", 3},          // text
      {"MMULT({1,2},{1,2})", 3},       // 2 columns against 1 row
      {"MMULT(C2:C3,{1,2})", 2},       // the error element of C3
      {"LINEST({1;2;3},{1;2})", 4},    // sizes differ
      {"TREND({1;2;3},{1;2;3},{1,\"x\"})", 3},
      {"LOGEST({1;-2;3})", 6},        // no logarithm of -2
      {"GROWTH({1;2},{1;2},A1)", 3},  // a new x that is text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    xlsCalculator calc(&cells);
    const xlsOperand array = Evaluate(calc, c.formula, true);
    ASSERT_EQ(array.type, xlsOperand::kArray);
    ASSERT_EQ(array.arrayRows, 1);
    ASSERT_EQ(array.arrayColumns, 1);
    ASSERT_EQ(array.items.size(), 1u);
    EXPECT_TRUE(array.items[0].isError());
    EXPECT_EQ(array.items[0].number, c.code);
    const xlsOperand single = Evaluate(calc, c.formula);
    ASSERT_TRUE(single.isError());
    EXPECT_EQ(single.number, c.code);
  }
  // A working one keeps its full array.
  xlsCalculator calc(&cells);
  const xlsOperand inverse = Evaluate(calc, "MINVERSE({2,0;0,4})", true);
  ASSERT_EQ(inverse.type, xlsOperand::kArray);
  EXPECT_EQ(inverse.arrayRows, 2);
  EXPECT_EQ(inverse.items[3].number, 0.25);
}
