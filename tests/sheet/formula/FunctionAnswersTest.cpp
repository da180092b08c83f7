// Worksheet functions and operators answering tables of cases: the formula
// text, evaluated on a small sheet, against the answer it must give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsNumericHelpers.h"
#include "sheet/ranges/xlsA1Reference.h"

namespace {

// A sheet of a few values: A1:A5 the numbers 1 to 5, B1 "abc", B2 the text
// "3", B3 TRUE, B4 FALSE, C1 #DIV/0!, C2 #N/A; D1:D3 2, 4, 8; everything
// else empty.
class FewCells : public xlsCellSource {
 public:
  // Rows and columns count from 0 here, while the formulas use A1 names: number(0, 3, 2) fills D1
  // and text(1, 1, "3") fills B2. The expected answers below are worked out from these values, so
  // a change to a cell, or a new one, can alter answers in several tests.
  FewCells() {
    for (int32_t r = 0; r < 5; ++r) number(r, 0, r + 1);
    text(0, 1, "abc");
    // This must stay a text and not become the number 3. Range functions pass texts over, so
    // SUM(B1:B2) is 0 and COUNTIF(A1:B2,">1") finds just A2, although the literal in "3"+1 is
    // converted.
    text(1, 1, "3");
    cells_[{2, 1}].setBool(true);
    cells_[{3, 1}].setBool(false);
    // An error is stored by its number, the same one that ERROR.TYPE reports: ERROR.TYPE(C2) must
    // give 7 for the #N/A set on the next line. C1 and C2 hold different errors so that a case can
    // tell which of two errors came out.
    cells_[{0, 2}].setError(2);
    cells_[{1, 2}].setError(7);
    number(0, 3, 2);
    number(1, 3, 4);
    number(2, 3, 8);
  }
  void number(int32_t r, int32_t c, double x) { cells_[{r, c}].setNumber(x); }
  void text(int32_t r, int32_t c, const char* s) { cells_[{r, c}].setText(s); }
  // The first argument is ignored, so the same cells answer whatever it holds. The operand is
  // written on both paths; a cell that was never filled reads as empty and not as 0 or "", which
  // lets Z99=0 and Z99="" both be TRUE and ISBLANK(Z99) work.
  void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
    auto it = cells_.find({row, col});
    if (it == cells_.end())
      out->setEmpty();
    else
      *out = it->second;
  }
  // Gives the last row and column as indexes from 0, both inclusive: 4 and 3 for this sheet, that
  // is row 5 and column D. With no cells at all it would give 0 and 0, the same as a sheet holding
  // just A1.
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
    *lastRow = 0, *lastCol = 0;
    // The map is ordered by row and then by column, so its last key has the largest row but not
    // the largest column. Here that key is {4, 0} while the data reach column 3, hence the walk
    // over the whole map.
    for (const auto& c : cells_) {
      *lastRow = std::max(*lastRow, c.first.first);
      *lastCol = std::max(*lastCol, c.first.second);
    }
  }

 private:
  // Keyed by {row, column}, both from 0.
  std::map<std::pair<int32_t, int32_t>, xlsOperand> cells_;
};

// Numbers in 15 significant digits, texts quoted, errors by their text.
std::string Shown(const xlsOperand& v) {
  // Truth values and errors keep their value in v.number, as numbers do, so the type must be
  // looked at first: a 1 may be the number 1 or TRUE.
  switch (v.type) {
    case xlsOperand::kNumber:
      return numberText(v.number);
    case xlsOperand::kText:
      // The quotes keep a text apart from a number or truth value that looks the same: 1&2 must
      // give "12" in quotes, not 12. Quotes inside the text are not doubled, so the formula
      // ="a""b" is shown as "a"b".
      return "\"" + v.text + "\"";
    case xlsOperand::kBoolean:
      return v.number != 0 ? "TRUE" : "FALSE";
    case xlsOperand::kError:
      return errorText(static_cast<int32_t>(v.number));
    case xlsOperand::kEmpty:
      return "<empty>";
    default:
      // A result of some other kind comes out as its type number in angle brackets, so a case that
      // ends in one fails with a readable message.
      return "<" + std::to_string(v.type) + ">";
  }
}

// The formula (written with its "=") computed at F11 (row 10, column 5).
std::string AnswerOn(const xlsCellSource& cells, const std::string& text, bool alternate) {
  // The formula passes through parse, evaluate, resolve and Shown in that order. Parser and
  // calculator are made anew for each formula, so neither the mode nor anything else they keep
  // carries over from one case to the next.
  xlsFormula f;
  xlsFormulaParser parser;
  // The parser gets the text without its "=". A nonzero return becomes the words "parse error",
  // which the tables use as an expected answer like any other. The position 10, 5 counts from 0
  // and must match the one given to evaluate below; ROW() and COLUMN() are expected to answer 11
  // and 6 for it.
  if (parser.parse(text.substr(text[0] == '=' ? 1 : 0), 10, 5, &f) != 0) return "parse error";
  xlsCalculator calc(&cells);
  // The mode has to be set before evaluate, since it changes how operands are read: "3"+1 is 4
  // without it and 1 with it.
  calc.setAlternateEvaluation(alternate);
  xlsOperand r;
  calc.evaluate(f, 10, 5, &r);
  // Shown has cases for single values only, so the result is resolved first. A formula that ends
  // in a reference, such as =OFFSET(A1,1,0), is expected as the value of the cell, here 2.
  calc.resolve(r);
  return Shown(r);
}

// The sheet is built on the first call and then shared by the later ones. It is const and formulas
// only read it, so the order of cases and tests does not matter.
std::string Answer(const std::string& text, bool alternate = false) {
  static const FewCells cells;
  return AnswerOn(cells, text, alternate);
}

// The formula is always a literal, but the answer is a std::string because some tables compute it
// with numberTextOf when they are first used. Such an answer goes through the same number
// formatting as the result, so both sides are cut to the same digits.
struct Case {
  const char* formula;
  std::string answer;
};

// A computed expectation written as the results are shown.
std::string numberTextOf(double x) { return numberText(x); }

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong row, and the
// formula added to the message tells which row it was. The count must come from the caller,
// because the array has become a plain pointer here and sizeof would no longer give its length.
void ExpectAnswers(const Case* cases, size_t n, bool alternate = false) {
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(Answer(cases[i].formula, alternate), cases[i].answer) << cases[i].formula;
}

}  // namespace

// Of two error operands the left one wins: NA()+1/0 is #N/A. An error also wins over a text that
// is no number, on whichever side it stands, so "abc"+1/0 is #DIV/0! and not #VALUE!. In
// comparisons numbers sort below texts and texts below truth values.
TEST(OperatorAnswers, ArithmeticComparisonAndReferences) {
  // A space intersects two areas and a comma within parentheses joins them. A1:B2 and B2:C3 share
  // just B2, a text, so the sum is 0 while ROWS is 1; areas with nothing in common give #NULL!.
  // The union (A1:A2,A4) adds 1 + 2 + 4 = 7.
  static const Case cases[] = {
      {"=1/0", "#DIV/0!"},
      {"=0^0", "#NUM!"},
      {"=(-8)^(1/3)", "-2"},
      {"=(-8)^0.4", "#NUM!"},
      {"=(-2)^3", "-8"},
      {"=\"3\"+1", "4"},
      {"=\"abc\"+1", "#VALUE!"},
      {"=TRUE+1", "2"},
      {"=NA()+1/0", "#N/A"},
      {"=\"abc\"+1/0", "#DIV/0!"},
      {"=1/0+\"abc\"", "#DIV/0!"},
      {"=1&2", "\"12\""},
      {"=1<\"a\"", "TRUE"},
      {"=\"a\"<TRUE", "TRUE"},
      {"=TRUE<NA()", "#N/A"},
      {"=Z99=0", "TRUE"},
      {"=Z99=\"\"", "TRUE"},
      {"=1=1.0000000000000002", "TRUE"},
      {"=SUM(A1:B2 B2:C3)", "0"},
      {"=ROWS(A1:B2 B2:C3)", "1"},
      {"=A1:A2 C1:C2", "#NULL!"},
      {"=50%", "0.5"},
      {"=-B3", "-1"},
      {"=SUM((A1:A2,A4))", "7"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
  // In the alternate mode a text operand counts as 0 in arithmetic, even one that looks like a
  // number, so "3"+1 is 1, and joining two numbers with & is refused.
  static const Case alternate[] = {
      {"=\"3\"+1", "1"},
      {"=1&2", "#VALUE!"},
  };
  ExpectAnswers(alternate, sizeof alternate / sizeof alternate[0], true);
}

// Paired functions match values by their order and not by the shape of the arrays: {1,2;3,4} pairs
// with {1,2,3,5}, while 3 values against 4 are #N/A. A pair with a text in it is dropped whole, so
// STEYX over {1,"a",3} has two pairs left, too few for its n - 2 divisor.
TEST(ArrayStatisticsAnswers, PairsOrderStatisticsAndMatrices) {
  // Some rows traced: TRIMMEAN with 0.4 of 5 values drops 2, one from each end, and averages 2, 3
  // and 4. PERCENTILE of four values at 0.5 falls at place 0.5 * 3 = 1.5, halfway between 2 and 3.
  // FREQUENCY gives one row more than there are bins, the last counting the values above the
  // highest bin. An array constant cannot hold an expression, so {3;1/0} already fails in the
  // parser.
  static const Case cases[] = {
      {"=SLOPE({1,2,3},{1,2,3})", "1"},
      {"=INTERCEPT({1,2,3},{1,2,3})", "0"},
      {"=SLOPE({1,2,3},{2,2,2})", "#DIV/0!"},
      {"=SLOPE({1},{2})", "#DIV/0!"},
      {"=FORECAST(4,{2,4,6},{1,2,3})", "8"},
      {"=FORECAST(\"x\",{2,4,6},{1,2,3})", "#VALUE!"},
      {"=FORECAST(4,{2,2,2},{1,1,1})", "#DIV/0!"},
      {"=CORREL({1,2,3},{1,2,3,4})", "#N/A"},
      {"=CORREL({1,2;3,4},{1,2,3,5})", "0.982707629823991"},
      {"=PEARSON({1,2,3},{3,2,1})", "-1"},
      {"=RSQ({1,2,3},{3,2,1})", "1"},
      {"=STEYX({1,\"a\",3},{1,2,3})", "#DIV/0!"},
      // Sums of deviations from the means: values far from 0 keep their digits
      // (raw sums of squares lose them all, even below 0 under the root).
      {"=ROUND(STEYX({100000001,100000002,100000004},{1,2,3}),12)", "0.408248290464"},
      {"=ROUND(SLOPE({100000001,100000002,100000004},{1,2,3}),12)", "1.5"},
      {"=COVAR({1,2,3},{1,2,4})", "1"},
      {"=SUMX2MY2({1,2},{3,4})", "-20"},
      {"=SUMX2PY2({1,2},{3,4})", "30"},
      {"=SUMXMY2({1,2},{3,5})", "13"},
      {"=LARGE({5,1,3},4)", "#NUM!"},
      {"=LARGE({5,1,3},0.9)", "#NUM!"},
      {"=LARGE({5,1,3},2)", "3"},
      {"=LARGE({1,2,3,4,5,6,7,8},7)", "2"},
      {"=SMALL({1,2,3,4,5,6,7,8},7)", "7"},
      {"=SMALL(A1:A5,\"x\")", "#VALUE!"},
      {"=TRIMMEAN({1,2,3,4,100},0.4)", "3"},
      // Excel's stored answer for a percent of 1 (the whole count trimmed).
      {"=TRIMMEAN({1,2,3,4},1)", "#NUM!"},
      {"=TRIMMEAN({1,2,3,4},1.5)", "#NUM!"},
      {"=QUARTILE({1,2,3,4,5},1.9)", "2"},
      {"=PERCENTILE({1,2,3,4,5},0.25)", "2"},
      {"=QUARTILE({1,2,3,4,5},5)", "#NUM!"},
      {"=PERCENTILE({1,2,3,4},0.5)", "2.5"},
      {"=PERCENTILE({1,2},-0.1)", "#NUM!"},
      // The fraction is checked before the values are read.
      {"=PERCENTILE({1,#N/A},1.5)", "#NUM!"},
      {"=PERCENTILE({1,#N/A},\"x\")", "#VALUE!"},
      {"=PERCENTILE({1,#N/A},0.5)", "#N/A"},
      {"=MDETERM({0,1;1,0})", "-1"},
      {"=MDETERM({1,2;2,4})", "0"},
      {"=MDETERM({1,2,3})", "#VALUE!"},
      {"=MDETERM({1,\"a\";1,1})", "#VALUE!"},
      {"=MINVERSE({1,2;2,4})", "#NUM!"},
      {"=INDEX(MINVERSE({2,0;0,4}),2,2)", "0.25"},
      {"=MMULT({1,2,3;4,5,6},{1,2;3,4})", "#VALUE!"},
      {"=MMULT({1,2},{3;4})", "11"},
      {"=MMULT({1,\"a\"},{3;4})", "#VALUE!"},
      {"=MMULT({1,2},{3;1/0})", "parse error"},
      {"=INDEX(TRANSPOSE({1,2,3}),3,1)", "3"},
      {"=INDEX(FREQUENCY({1,2,3,4,5},{2,4}),3,1)", "1"},
      {"=INDEX(FREQUENCY({1,2,3,4,5},{2,4}),1,1)", "2"},
      {"=FREQUENCY(E1:E2,{1,2})", "#NUM!"},  // no data to count
      {"=AND(\"1\",FALSE)&OR(\"1\",FALSE)", "\"FALSETRUE\""},
      {"=OR(\"x\",TRUE)", "#VALUE!"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// Functions ending in A read cells differently from literals: in B1:B4 a text counts as 0 and TRUE
// as 1, so VARA sees 0, 0, 1, 0 and gives 0.75 / 3 = 0.25, but a literal "x" is #VALUE!. MODE
// settles a tie by the value that comes first in the list. PERCENTRANK cuts its answer to three
// digits and does not round, so 2/3 is 0.666.
TEST(ArrayStatisticsAnswers, VariableArgumentGroup) {
  // LINEST with statistics gives five rows, the intercept in the last column of the first. For a
  // perfect fit of three points the degrees of freedom are 3 - 2 = 1, the regression sum of
  // squares is 2, and the F value divides by zero and is #NUM!. With three predictors the table is
  // four columns wide and places without a statistic are #N/A. A third argument of 2 keeps the
  // intercept as TRUE does, but a fourth of 2 leaves a single row.
  static const Case cases[] = {
      {"=MEDIAN(1,2,3,4)", "2.5"},
      {"=MEDIAN(B1:B2)", "#NUM!"},
      {"=MODE(1,2,2,3,3)", "2"},
      {"=MODE(3,3,2,2,1)", "3"},
      {"=MODE(1,2,3)", "#N/A"},
      {"=RANK(3,{1,3,5})", "2"},
      {"=RANK(3,{1,3,5},1)", "2"},
      {"=RANK(4,{1,3,5})", "#N/A"},
      {"=RANK(3,A1:A5)", "3"},
      {"=RANK(3,A1:A5,1)", "3"},
      {"=PERCENTRANK({1,2,3,4},3)", "0.666"},
      {"=PERCENTRANK({1,2,3,4},2.5)", "0.5"},
      {"=PERCENTRANK({1,2,3},0)", "#N/A"},
      {"=PERCENTRANK({1,2,3},4)", "#N/A"},
      {"=PERCENTRANK({1,2,3},2,0)", "#NUM!"},
      {"=PERCENTRANK({1,2,3},2,309)", "#DIV/0!"},
      {"=PERCENTRANK({7},7)", "1"},
      {"=PROB({1,2},{0.5,0.5},1)", "0.5"},
      {"=PROB({1,2},{0.5,0.4},1)", "#NUM!"},
      {"=PROB({1,2},{0,1},1)", "#NUM!"},
      {"=PROB({1,2,3},{0.5,0.5},1)", "#N/A"},
      {"=PROB({1,2},{0.5,0.5},1,2)", "1"},
      {"=VARA(5)", "#DIV/0!"},
      {"=VARPA(5)", "0"},
      {"=VARA(B1:B4)", "0.25"},
      {"=VARA(1,\"x\")", "#VALUE!"},
      {"=DEVSQ(B1)", "#NUM!"},
      {"=AVEDEV(B1)", "#NUM!"},
      {"=MAXA(B1:B2)", "0"},
      {"=VARPA(B1:B2)", "0"},
      {"=STDEVPA(2,4)", "1"},
      {"=AVERAGEA(B1:B4)", "0.25"},
      {"=MAXA(B1:B4)", "1"},
      {"=MINA(B2:B3)", "0"},
      {"=MAXA(B1,C1)", "#DIV/0!"},
      {"=KURT(1,2,3)", "#DIV/0!"},
      {"=SKEW(1,2)", "#DIV/0!"},
      // Deviations from the mean: the last digit true (0.9352195295828245).
      {"=SKEW(1,2,4)", "0.935219529582824"},
      {"=DEVSQ(1,2,3)", "2"},
      {"=AVEDEV(1,2,3,6)", "1.5"},
      {"=GEOMEAN(2,8)", "4"},
      {"=HARMEAN(1,3)", "1.5"},
      {"=INDEX(LOGEST({1,0,3}),1,1)", "#NUM!"},
      {"=INDEX(LINEST({2,4,6}),1,1)", "2"},
      {"=ROUND(INDEX(LINEST({2,4,6}),1,2),9)", "0"},
      {"=INDEX(LINEST({1,2,3},{1,2,3},1,1),4,1)", "#NUM!"},
      {"=INDEX(LINEST({1,2,3},{1,2,3},1,1),4,2)", "1"},
      {"=ROUND(INDEX(LINEST({1,2,3},{1,2,3},1,1),5,1),9)", "2"},
      {"=ROUND(INDEX(LINEST({1,2,3},{1,2,3},1,1),3,1),9)", "1"},
      {"=INDEX(LINEST({1,2,3},{1,2,3},2),1,2)", "0"},
      {"=ROUND(INDEX(LINEST({2,3,4},{1,2,3},TRUE),1,2),9)", "1"},
      {"=ROUND(INDEX(TREND({2,3,4},{1,2,3},{4},2),1,1),9)", "5"},
      {"=ROWS(LINEST({2,3,4},{1,2,3},1,2))", "1"},
      {"=ROUND(INDEX(LINEST({1,2,3},{1,2,3},2),1,1),9)", "1"},
      {"=INDEX(LINEST({1,2,3},{1,2,3},0,1),2,2)", "#N/A"},
      {"=TREND({1,2,3},{1,2,3},{4})", "4"},
      {"=ROUND(INDEX(GROWTH({2,4,8}),1,3),9)", "8"},
      {"=ROUND(INDEX(LOGEST({2,4,8}),1,1),9)", "2"},
      {"=ROUND(INDEX(LOGEST({2,4,8}),1,2),9)", "1"},
      {"=INDEX(LINEST({1,2,3,5,8},{1,2,3,4,5;2,1,4,3,5;1,1,2,3,9},TRUE,TRUE),3,4)", "#N/A"},
      {"=COLUMNS(LINEST({1,2,3,5,8},{1,2,3,4,5;2,1,4,3,5;1,1,2,3,9},TRUE,TRUE))", "4"},
      {"=ROWS(LINEST({1,2,3,5,8},{1,2,3,4,5;2,1,4,3,5;1,1,2,3,9},TRUE,TRUE))", "5"},
      {"=INDEX(LINEST({1,2,3},{1,2}),1,1)", "#REF!"},
  };
  // The tables are static arrays in the test body, so their length is taken here, where the array
  // type is still known.
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// Dates as serials: 36526 is 1 January 2000, 36891 31 December 2000,
// 36922 31 January 2001, 36906 15 January 2001, 36981 31 March 2001.
TEST(FinancialAddInAnswers, DayCountsCouponsAndSimpleFunctions) {
  // The 365 days from 36526 to 36891 give a different fraction on each basis: 365/366 on basis 1,
  // 365/360 on basis 2 and exactly 1 on bases 0 and 3. Swapped dates give the same fraction. The
  // coupon cases mature on 37346, 31 March 2002, so with two coupons a year the dates fall on 31
  // March and 30 September: from 36906 the next is 36981, the one before is 36799, and three
  // remain.
  static const Case cases[] = {
      {"=YEARFRAC(36526,36891,1)", numberTextOf(365.0 / 366)},
      {"=YEARFRAC(36526,36891,5)", "#NUM!"},
      {"=YEARFRAC(36891,36526,1)", numberTextOf(365.0 / 366)},
      {"=YEARFRAC(36526,36891)", "1"},
      {"=YEARFRAC(36526,36891,2)", numberTextOf(365.0 / 360)},
      {"=YEARFRAC(36526,36891,3)", "1"},
      {"=COUPNCD(36906,37346,2)", "36981"},
      {"=COUPNCD(36990,37346,2)", "37164"},
      {"=COUPPCD(36906,37346,2)", "36799"},
      {"=COUPNUM(36906,37346,2)", "3"},
      {"=COUPDAYS(36906,37346,2,1)", "182"},
      {"=COUPDAYS(36906,37346,2,3)", "182.5"},
      {"=COUPDAYS(36906,37346,2)", "180"},
      {"=COUPNCD(37346,36906,2)", "#NUM!"},
      {"=COUPNCD(36906,37346,3)", "#NUM!"},
      {"=EDATE(36922,1)", "36950"},
      {"=EOMONTH(36906,-1)", "36891"},
      {"=EDATE(100,-12)", "#NUM!"},
      // The serial 0 is the last day of 1899: a month on is 31 January 1900.
      {"=EOMONTH(0,0)", "#NUM!"},
      {"=EOMONTH(0,1)&\" \"&EDATE(0,1)", "\"31 31\""},
      {"=TBILLPRICE(36906,36906,0.05)", "100"},
      {"=TBILLPRICE(36906,37346,0.05)", "#NUM!"},
      {"=TBILLEQ(36906,36981,0.05)", numberTextOf(365 * 0.05 / (360 - 0.05 * 75))},
      {"=TBILLYIELD(36906,36981,98)", numberTextOf((100 - 98) / 98.0 * 360 / 75)},
      {"=CUMIPMT(0.01,12,1000,1,13,0)", "#NUM!"},
      {"=CUMIPMT(0.01,12,1000,1,1,1)", "0"},
      {"=CUMIPMT(0.01,12,1000,1,1,0)", "-10"},
      {"=ACCRINTM(36526,36891,0.1,,0)", "100"},
      {"=ACCRINTM(36891,36526,0.1,1000,0)", "#NUM!"},
      {"=DISC(36526,36891,98,100,0)", "0.02"},
      {"=INTRATE(36526,36891,98,100,0)", numberTextOf(2 / 98.0)},
      {"=PRICEDISC(36526,36891,0.02,100,0)", "98"},
      {"=RECEIVED(36526,36891,98,0.02,0)", numberTextOf(98 / 0.98)},
      {"=EFFECT(0.1,2)", numberTextOf(1.05 * 1.05 - 1)},
      {"=EFFECT(0.1,0.5)", "#NUM!"},
      {"=NOMINAL(0.1025,2)", numberTextOf((std::pow(1.1025, 0.5) - 1) * 2)},
      {"=ISPMT(0.1,1,10,1000)", "-90"},
      // YIELDMAT spreads over the years from issue to maturity less those to
      // settlement (basis 1: 547/365 - 182/366, not the 365/366 between).
      {"=YIELDMAT(36708,37073,36526,0.05,99,1)",
       numberTextOf(((100 + 547 / 365.0 * 5) / (99 + 182 / 366.0 * 5) - 1) / (547 / 365.0 - 182 / 366.0))},
      {"=YIELDMAT(36708,37073,36708,0.05,99,1)", "#NUM!"},
      {"=ISPMT(0.1,1.9,10.8,1000)", "-90"},  // whole periods
  };
  // Answers that are no short decimals are written as the expression behind them, such as 98 /
  // 0.98 for RECEIVED, so a reader can check the formula as well as the digits.
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// PRICE gives 100 when coupon rate and yield agree on a coupon date. YIELD is checked as the
// inverse of PRICE: the price computed for a yield of 0.07 must lead back to 0.07. The odd-period
// rows are refused because the issue date, or the last interest date, 36926, lies after the
// settlement on 36906.
TEST(FinancialAddInAnswers, BondsOddPeriodsAndDepreciation) {
  // AMORDEGRC rounds each year to a whole amount and goes on from the rounded rest. At 0.25 the
  // working rate is 0.375: 1000 gives 375, 625 gives 234, 391 gives 147, and the remaining 244 is
  // split into 122 and 122, leaving 0 for period 5. AMORLINC takes 300 a year until the 900 above
  // the salvage value is used up, which leaves nothing for period 3.
  static const Case cases[] = {
      {"=PRICE(36981,37346,0.05,0.05,100,2)", "100"},
      {"=ROUND(YIELD(36906,37346,0.05,PRICE(36906,37346,0.05,0.07,100,2),100,2),12)", "0.07"},
      {"=ODDFPRICE(36906,37346,36926,37164,0.05,0.05,100,2)", "#NUM!"},
      {"=ODDLPRICE(36906,37346,36926,0.05,0.05,100,2)", "#NUM!"},
      {"=AMORDEGRC(1000,36526,36891,0,1,0.22,0)", "#NUM!"},
      {"=AMORDEGRC(1000,36526,36891,0,1,0.3,2)", "#NUM!"},
      {"=AMORLINC(1000,36526,36891,0,1,0.3,2)", "#NUM!"},
      {"=AMORDEGRC(1000,36526,36891,0,0,0.25,0)", "375"},
      {"=AMORDEGRC(1000,36526,36891,0,1,0.25,0)", "234"},
      {"=AMORDEGRC(1000,36526,36891,0,2,0.25,0)", "147"},
      {"=AMORDEGRC(1000,36526,36891,0,3,0.25,0)", "122"},
      {"=AMORDEGRC(1000,36526,36891,0,4,0.25,0)", "122"},
      {"=AMORDEGRC(1000,36526,36891,0,5,0.25,0)", "0"},
      {"=AMORLINC(1000,36526,36891,100,0,0.3,0)", "300"},
      {"=AMORLINC(1000,36526,36891,100,3,0.3,0)", "0"},
      {"=AMORLINC(1000,36526,36891,100,2,0.3,0)", "300"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// Years below 1900 are added to 1900, so 99 means 1999 and 1899 means 3799. Months and days out of
// range run over into the neighbouring ones: month 13 of 2000 is January 2001, day 0 of March is
// 29 February. Serial 61 for 1 March 1900 comes from the day numbering, which counts a 29 February
// 1900.
TEST(DateFunctionAnswers, FixedArgumentDatesTimesAndCountIf) {
  // A time is rounded to the whole second before it is split. The serial 10/24 - 0.4/86400 is
  // 9:59:59.6 and must read as hour 10, minute 0, second 0; rounding the seconds alone would give
  // hour 9 or a second of 60. TIME(25,0,0) wraps past midnight to 1/24. COUNTIF wants a reference
  // to count in, so an array or a plain number there is #N/A.
  static const Case cases[] = {
      {"=DATE(99,1,1)", "36161"},
      {"=DATE(1899,1,1)", "693598"},
      {"=DATE(2000,13,1)", "36892"},
      {"=DATE(2000,3,0)", "36585"},
      {"=DATE(10000,1,1)", "#NUM!"},
      {"=DATE(40000,1,1)", "#VALUE!"},
      {"=DATE(1900,3,1)", "61"},
      {"=DATE(2000,1,-1)", "36524"},
      {"=TIME(12,0,0)", "0.5"},
      {"=TIME(25,0,0)", numberTextOf(1.0 / 24)},
      {"=TIME(-1,0,0)", "#NUM!"},
      // Excel's stored answers (TIME_HOUR_MINUTE_SECOND.xlsx D12, D5): the
      // parts are truncated and only their total must not be negative.
      {"=TIME(12,-2,10)", numberTextOf((12 * 3600 - 120 + 10) / 86400.0)},
      {"=TIME(3.1,20.7,0.9)", numberTextOf((3 * 3600 + 20 * 60) / 86400.0)},
      {"=TIME(1/0,\"x\",0)", "#DIV/0!"},
      {"=HOUR(0.5)", "12"},
      {"=HOUR(2958466)", "#NUM!"},
      {"=SECOND(2958465.5)", "0"},
      {"=HOUR(10/24-0.4/86400)", "10"},
      {"=MINUTE(10/24-0.4/86400)", "0"},
      {"=SECOND(10/24-0.4/86400)", "0"},
      {"=DAY(-1)", "#NUM!"},
      {"=YEAR(2958466)", "#NUM!"},
      {"=MONTH(36585)", "2"},
      {"=DAY(36585)", "29"},
      {"=COUNTIF(A1:B2,\">1\")", "1"},
      // Excel's stored answers (COUNTIF.xlsx AI3, AA2): a truth value or an
      // error value as the criteria counts the cells holding it.
      {"=COUNTIF(A1:B5,TRUE)", "1"},
      {"=COUNTIF(A1:C2,NA())", "1"},
      {"=COUNTIF({1,2},1)", "#N/A"},
      {"=DATE(2000,1,40000)", "#VALUE!"},
      {"=COUNTIF(5,1)", "#N/A"},
      {"=COUNTIF(A1:A5,\">=3\")", "3"},
      {"=DATEVALUE(\"2000-02-29\")", "36585"},
      {"=DATEVALUE(\"x\")", "#VALUE!"},
      {"=TIMEVALUE(\"12:00\")", "0.5"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
  // In the alternate mode a number or truth value given to these text functions passes through as
  // a number and is not refused.
  static const Case alternate[] = {
      {"=DATEVALUE(5)", "5"},
      {"=TIMEVALUE(TRUE)", "1"},
  };
  ExpectAnswers(alternate, sizeof alternate / sizeof alternate[0], true);
}

// Dates: 40574 is 2011-01-31, 40573 2011-01-30, 40572 2011-01-29, 40602
// 2011-02-28, 40633 2011-03-31.
TEST(FinancialKernelAnswers, AnnuitiesCashFlowsDepreciationAndDays360) {
  // A rate of 0 needs its own path, as the annuity formula divides by the rate: PMT(0,10,1000) is
  // plainly 1000 / 10 with the sign turned. DAYS360 from 29 January to 31 March is 62 because the
  // end rolls to 1 April, while a start on the 30th or 31st pulls the end back to the 30th and
  // gives 60. DDB for period 2.5 is 192, midway between 240 for period 2 and 144 for period 3.
  static const Case cases[] = {
      {"=PMT(0,10,1000)", "-100"},
      {"=PV(0,10,-100)", "1000"},
      {"=FV(0,10,-100)", "1000"},
      {"=NPER(0,0,1000)", "#DIV/0!"},
      {"=PMT(0.1,0,1000)", "#DIV/0!"},
      {"=ROUND(PMT(0.1,2,1000,0,1),9)", numberTextOf(std::round(-0.1 / (1 - std::pow(1.1, -2)) * 1000 / 1.1 * 1e9) / 1e9)},
      {"=FV(0.1,2,-100,0,1)", numberTextOf((1.21 - 1) / 0.1 * 110)},
      {"=NPER(0.1,-200,1000)", numberTextOf(std::log(2.0) / std::log(1.1))},
      {"=PV(-1,2,100)", "#DIV/0!"},
      // A period past the last, even a fractional one, has no interest part.
      {"=IPMT(0.1,2.5,2,1000)", "#NUM!"},
      {"=PPMT(0.1,2.5,2,1000)", "#NUM!"},
      // Paid in advance, the payments before the second carry no interest.
      {"=IPMT(0.1,1.5,2,1000,0,1)", "0"},
      {"=ROUND(PPMT(0.1,1.5,2,1000,0,1)-PMT(0.1,2,1000,0,1),9)", "0"},
      {"=ROUND(IPMT(0.1,1.5,2,1000),9)", numberTextOf(std::round(-(std::pow(1.1, 0.5) * 1000 +
          (std::pow(1.1, 0.5) - 1) / 0.1 * (-0.1 / (1 - std::pow(1.1, -2)) * 1000)) * 0.1 * 1e9) / 1e9)},
      {"=IPMT(0.1,1,2,1000,0,1)", "0"},
      {"=IPMT(0.1,0,2,1000)", "#NUM!"},
      {"=IPMT(0.1,3,2,1000)", "#NUM!"},
      {"=IPMT(0.1,1,2,1000)", "-100"},
      {"=ROUND(PPMT(0.1,1,2,1000)+IPMT(0.1,1,2,1000)-PMT(0.1,2,1000),9)", "0"},
      {"=ROUND(IRR({-100,110}),12)", "0.1"},
      {"=IRR({100,110})", "#NUM!"},
      {"=NPV(0.1,110,121)", "200"},
      {"=NPV(\"x\",1)", "#VALUE!"},
      {"=DAYS360(40574,40633)", "60"},
      {"=DAYS360(40573,40633)", "60"},
      {"=DAYS360(40572,40633)", "62"},
      {"=DAYS360(40602,40633)", "30"},
      {"=DAYS360(40574,40633,TRUE)", "60"},
      {"=VDB(2400,300,10,0,1)", "480"},
      {"=VDB(2400,300,10,0,11)", "#NUM!"},
      {"=DDB(2400,300,10,1)", "480"},
      {"=DDB(2400,300,10,11)", "#NUM!"},
      {"=VDB(2400,300,10,0,0.5)", "240"},
      {"=ROUND(VDB(2400,300,10,0,10),9)", "2100"},
      {"=VDB(-1,0,10,0,1)", "#NUM!"},
      // DDB is the declining balance over its period alone: a fractional
      // period between the whole ones, a period below 1 refused.
      {"=DDB(1000,100,5,2.5)", "192"},
      {"=DDB(1000,100,5,0.5)", "#NUM!"},
      // A factor above the life writes the cost off in the first period.
      {"=DDB(100,10,4,1,40)&\" \"&DDB(100,10,4,3,40)", "\"90 0\""},
      {"=VDB(100,10,4,0,3,40)", "90"},
  };
  // Where both sides go through powers and divisions, result and expectation are rounded to the
  // same nine digits, so the last bits of the arithmetic do not decide the case.
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// A1:A5 hold 1..5, D1:D3 2, 4, 8, B1:B4 "abc", "3", TRUE, FALSE.
TEST(LookupKernelAnswers, SearchesAndIndex) {
  // An ascending search takes the last value not above the one sought, so 2.5 in 1 to 5 is place
  // 2; a descending one takes the last value not below it, so 2.5 in {3,2,1} is place 1, and of
  // equal values the first is taken. A row or column of 0 in INDEX means the whole column or row.
  // In a union the fourth argument picks the area: place 3 of D1:D3 is 8.
  static const Case cases[] = {
      {"=VLOOKUP(3,A1:A5,1,FALSE)", "3"},
      {"=VLOOKUP(6,A1:A5,1,FALSE)", "#N/A"},
      {"=MATCH(2.5,A1:A5,1)", "2"},
      {"=MATCH(0.5,A1:A5,1)", "#N/A"},
      {"=MATCH(9,A1:A5,1)", "5"},
      {"=MATCH(2.5,{3,2,1},-1)", "1"},
      {"=MATCH(2,{3,2,2,1},-1)", "2"},
      {"=MATCH(0.5,{3,2,1},-1)", "3"},
      {"=MATCH(4,{3,2,1},-1)", "#N/A"},
      {"=MATCH(\"a?c\",B1:B4,0)", "1"},
      {"=MATCH(\"A*\",B1:B4,0)", "1"},
      {"=MATCH(TRUE,B1:B4,0)", "3"},
      {"=MATCH(5,D1:D3,1)", "2"},
      {"=LOOKUP(5,D1:D3)", "4"},
      {"=LOOKUP(5,D1:D3,A1:A3)", "2"},
      {"=HLOOKUP(2,{1,2,3;4,5,6},2,FALSE)", "5"},
      {"=VLOOKUP(2,A1:D3,5,FALSE)", "#REF!"},
      {"=ROWS(INDEX(A1:C3,2,0))", "1"},
      {"=COLUMNS(INDEX(A1:C3,2,0))", "3"},
      {"=ROWS(INDEX(A1:C3,0,2))", "3"},
      {"=COLUMNS(INDEX(A1:C3,0,2))", "1"},
      {"=INDEX(A1:C3,4,1)", "#REF!"},
      // Excel's stored answers (INDEX.xlsx C9, IndexFunctionTestCaseData.xls):
      // a negative row is #VALUE!, not the whole column, and a lone index on
      // a table of rows and columns is #REF!.
      {"=ROWS(INDEX(A1:C3,-1,2))", "#VALUE!"},
      {"=INDEX(A1:C3,2)", "#REF!"},
      // A single value has no places to index.
      {"=INDEX(5,1,1)", "#VALUE!"},
      {"=INDEX(\"x\",1)", "#VALUE!"},
      {"=INDEX(1/0,1)", "#DIV/0!"},
      {"=INDEX({1,2,3},1,2,1)", "2"},
      {"=INDEX(A1:C3,3,1)", "3"},
      {"=ROWS(INDEX({1,2,3;4,5,6},0,2))", "2"},
      {"=INDEX(INDEX({1,2,3;4,5,6},0,2),2,1)", "5"},
      {"=INDEX({1,2,3;4,5,6},2,3)", "6"},
      {"=INDEX((A1:A2,D1:D3),3,1,2)", "8"},
      {"=INDEX((A1:A2,D1:D3),1,1,3)", "#REF!"},
      {"=INDEX(A1:A5,1,1,0)", "#VALUE!"},
      {"=INDEX((A1:A2,D1:D3),1,1,0)", "#VALUE!"},
      {"=INDEX(1/0,1,1,0)", "#DIV/0!"},
      {"=INDEX(#N/A,1,1,-3)", "#N/A"},
      {"=INDEX(A1:A5,1,1,2)", "#REF!"},
      {"=INDEX(A1:A5,,1)", "#VALUE!"},
      {"=INDEX(A1:C1,,2)", "\"abc\""},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
  // In the alternate mode a search that finds nothing is #VALUE! and not #N/A.
  static const Case alternate[] = {
      {"=VLOOKUP(6,A1:A5,1,FALSE)", "#VALUE!"},
      {"=MATCH(0,A1:A5,1)", "#VALUE!"},
      {"=LOOKUP(0,A1:A5)", "#VALUE!"},
      {"=LOOKUP(0,A1:A5,D1:D5)", "#VALUE!"},
      {"=HLOOKUP(9,{1,2},1,FALSE)", "#VALUE!"},
      // A text matches only itself, case and all, even in a sorted search;
      // a truth value is looked up as a number.
      {"=MATCH(\"b\",{\"a\",\"b\",\"c\"},1)", "2"},
      {"=MATCH(\"B\",{\"a\",\"b\",\"c\"},1)", "#VALUE!"},
      {"=MATCH(\"bb\",{\"a\",\"b\",\"c\"},1)", "#VALUE!"},
      {"=MATCH(\"b*\",{\"a\",\"b\",\"c\"},0)", "#VALUE!"},
      {"=MATCH(TRUE,{0,1,2},0)", "2"},
  };
  ExpectAnswers(alternate, sizeof alternate / sizeof alternate[0], true);
}

// The two suffixes i and j cannot be mixed in one sum: "1+i" with "2+3j" is #NUM!. A part of 1 or
// -1 is written without its digit, a part of 0 is left out, and 0 alone stands for a number with
// no parts.
TEST(EngineeringAnswers, ComplexNumbersAndTheirText) {
  // IMPRODUCT over A1:A9 stops at row 5, the last row getUsedArea reports, so it multiplies 1 to 5
  // into 120 and the empty cells below do not turn the product into 0. The square root of -4 keeps
  // a tiny real part: it is 2 times the cosine of half of pi, which is not exactly 0 in double
  // precision.
  static const Case cases[] = {
      {"=COMPLEX(3,4)", "\"3+4i\""},
      // A product over a cell that holds nothing is 0, wherever a single
      // cell lies; an area reaches only as far as the data (a sum passes
      // the cell over).
      {"=IMPRODUCT(Z99,\"1+i\")", "\"0\""},
      {"=IMPRODUCT(A1:A9,\"1+i\")", "\"120+120i\""},
      {"=IMPRODUCT(A1:A2,\"1+i\")", "\"2+2i\""},
      {"=IMPRODUCT(Z99,1/0)", "#DIV/0!"},
      {"=IMSUM(Z99,\"1+i\")", "\"1+i\""},
      {"=COMPLEX(3,-1,\"j\")", "\"3-j\""},
      {"=COMPLEX(0,1)", "\"i\""},
      {"=COMPLEX(0,-1)", "\"-i\""},
      {"=COMPLEX(0,0)", "\"0\""},
      {"=COMPLEX(1,0)", "\"1\""},
      {"=COMPLEX(0,2.5,\"j\")", "\"2.5j\""},
      {"=COMPLEX(1,1,\"k\")", "#VALUE!"},
      {"=COMPLEX(1,1,\"I\")", "#VALUE!"},
      {"=IMREAL(\"3+4i\")", "3"},
      {"=IMAGINARY(\"-2.5j\")", "-2.5"},
      {"=IMABS(\"3+4i\")", "5"},
      {"=IMAGINARY(\"i\")", "1"},
      {"=IMAGINARY(\"-i\")", "-1"},
      {"=IMAGINARY(\"4-i\")", "-1"},
      {"=IMSUM(\"1+i\",\"2+3j\")", "#NUM!"},
      {"=IMSUM(\"1+i\",2)", "\"3+i\""},
      {"=IMSUM(A1:A2,\"i\")", "\"3+i\""},
      {"=IMPRODUCT(\"1+i\",\"1-i\")", "\"2\""},
      {"=IMPRODUCT(\"1+i\",2)", "\"2+2i\""},
      {"=IMREAL(\"3+4\")", "#NUM!"},
      {"=IMREAL(\"abc\")", "#NUM!"},
      {"=IMREAL(TRUE)", "#VALUE!"},
      {"=IMREAL(Z99)", "0"},  // a missing cell counts as the number 0
      {"=IMREAL(A3)", "3"},
      {"=IMARGUMENT(\"0\")", "#DIV/0!"},
      // Excel's stored answer (COMPLEXs.xlsx AD22..AI22), not #DIV/0!.
      {"=IMLN(\"0\")", "#NUM!"},
      {"=IMLOG10(\"0\")", "#NUM!"},
      {"=IMLOG2(0)", "#NUM!"},
      // Excel's stored answers (COMPLEXs.xlsx J2, K2): the true e, not the
      // single-precision one of the description.
      {"=ROUND(IMREAL(IMCOS(\"12+6i\")),9)", "170.21853808"},
      {"=ROUND(IMAGINARY(IMCOS(\"12+6i\")),9)", "108.233817449"},
      {"=IMPOWER(\"0\",0)", "#NUM!"},
      {"=IMCONJUGATE(\"3+4i\")", "\"3-4i\""},
      {"=IMSUB(\"1+i\",\"1+i\")", "\"0\""},
      {"=IMSUB(\"1+i\",\"1+j\")", "#NUM!"},
      {"=IMDIV(\"2+2i\",\"1+i\")", "\"2\""},
      {"=IMSQRT(\"0\")", "\"0\""},
      // Small parts written out plainly, as Excel writes complex text.
      {"=IMSQRT(\"-4\")", "\"0.000000000000000122464679914735+2i\""},
      {"=IMEXP(\"0\")", "\"1\""},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// Cases written as a difference, such as BESSELJ(1,1.9)-BESSELJ(1,1), show that two calls agree,
// here that the order is cut to a whole number, without stating the value itself.
TEST(EngineeringAnswers, BesselAndErrorFunctions) {
  // The two signs of BESSELI at -2 follow from its symmetry: an odd order changes sign with its
  // argument, an even one does not. ERFC(30) is too small for a double and becomes 0.
  static const Case cases[] = {
      {"=ERF(0)", "0"},
      {"=ROUND(ERF(1),10)", "0.8427007929"},
      {"=ERF(0,1)-ERF(1)", "0"},
      // Excel's stored answers (ERFs.xlsx D9, C8, E9): negative limits are
      // taken, not refused.
      {"=ROUND(ERF(-1),10)", "-0.8427007929"},
      {"=ROUND(ERF(0,-1),10)", "-0.8427007929"},
      {"=ERFC(0)", "1"},
      {"=ERFC(30)", "0"},
      {"=ROUND(ERFC(-1),10)", "1.8427007929"},
      {"=ROUND(ERFC(2),12)", "0.004677734981"},
      {"=ROUND(BESSELJ(1.9,2),9)", "0.329925829"},
      {"=ROUND(BESSELI(1.5,1),6)", "0.981666"},
      {"=ROUND(BESSELK(1.5,1),6)", "0.277388"},
      {"=ROUND(BESSELY(2.5,1),6)", "0.145918"},
      // Excel's stored answers (BESSEL.xlsx): K and Y at 0 are #NUM!; a high
      // order is computed, not reported as the largest number.
      {"=BESSELK(0,1)", "#NUM!"},
      {"=ROUND(BESSELK(1,32)/1E+43,6)", "1.75166"},
      {"=BESSELY(0,1)", "#NUM!"},
      {"=BESSELJ(1,-1)", "#NUM!"},
      {"=BESSELJ(1,1.9)-BESSELJ(1,1)", "0"},
      {"=BESSELI(-2,1)<0", "TRUE"},
      {"=BESSELI(-2,2)>0", "TRUE"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// In plain aggregates texts and truth values in cells are passed over: COUNT over A1:C2 finds 2
// numbers where COUNTA finds 6 filled cells, errors included, and MAX over B1:B4 has nothing to
// compare and gives 0.
TEST(AggregateAnswers, LogicalConditionalAndSumIf) {
  // The third argument of SUMIF gives just the corner of the area to add, which takes its size
  // from the first. With D1 and a test on A1:A3 the cells added are D2 and D3, 4 + 8 = 12. From
  // D1048576 a second row would run off the sheet, hence #VALUE!.
  static const Case cases[] = {
      // IFERROR gives its first argument as it is unless that is an error.
      {"=IFERROR(TRUE,5)", "TRUE"},
      {"=IFERROR(1/0,5)", "5"},
      {"=IFERROR(\"abc\",5)", "\"abc\""},
      {"=IFERROR(\"12\",5)", "\"12\""},
      {"=IF(0,1,2)", "2"},
      {"=IF(\"x\",1,2)", "#VALUE!"},
      {"=SUMIF(A1:A3,\">1\")", "5"},
      {"=SUMIF(A1:A3,\">1\",D1)", "12"},
      {"=SUMIF(A1:A2,\">0\",D1048576)", "#VALUE!"},
      {"=SUMIF(A1:A3,TRUE)", "0"},  // the criteria matcher takes a truth value
      {"=SUMIF(A1:A5,\">0\",B1:B5)", "0"},
      {"=SUMIF(A1:A3,\">0\",C1:C3)", "#DIV/0!"},
      {"=AND(TRUE,1/0)", "#VALUE!"},  // an error among the values: the wrong kind
      {"=COUNT(1,1/0,\"a\")", "1"},
      {"=COUNT(A1:C2)", "2"},
      {"=COUNTA(A1:C2)", "6"},
      {"=AVERAGE(A1:B3)", "2"},
      {"=SUMSQ(A1:A3)", "14"},
      {"=PRODUCT(A1:A5)", "120"},
      {"=MAX(B1:B4)", "0"},
      {"=CHOOSE(2,\"a\",\"b\")", "\"b\""},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
  // In the alternate mode a text is false as a condition, even "TRUE". The aggregates differ in
  // what they count: AVERAGE(A1:B4) is 10 / 4 and leaves the truth values out, while SUMSQ adds 1
  // for TRUE to the 30 of the numbers.
  static const Case alternate[] = {
      {"=IF(\"x\",1,2)", "2"},
      {"=IF(\"TRUE\",1,2)", "2"},
      {"=IF(B1,1,2)", "2"},
      {"=NOT(\"x\")", "TRUE"},
      {"=AVERAGE(A1:B4)", "2.5"},
      {"=SUMSQ(A1:B4)", "31"},
  };
  ExpectAnswers(alternate, sizeof alternate / sizeof alternate[0], true);
}

// The formulas are computed at F11 (row 11, column 6).
TEST(LookupFunctionAnswers, ReferencesAddressesAndIndirect) {
  // Out of reach and malformed are different errors: column 3 of a two-column table is #REF!,
  // column 0 is #VALUE!. OFFSET cuts fractions, so 0.9 rows is no move. With a height of -2 from
  // A3 it covers A2:A3, 2 + 3 = 5. INDIRECT needs a text that names a reference, so "1+" is #REF!.
  static const Case cases[] = {
      {"=ROW()", "11"},
      {"=COLUMN()", "6"},
      {"=ROW(B2:D9)", "2"},
      {"=COLUMN(B2:D9)", "2"},
      {"=ROW((A1,B2))", "#REF!"},
      {"=ROW((B2))", "2"},
      {"=SUM(OFFSET(A1,-1,0))", "#REF!"},
      {"=SUM(OFFSET(A1,0,0,0,1))", "#REF!"},
      {"=OFFSET(A1,1,0)", "2"},
      {"=SUM(OFFSET(A1,0,0,3,1))", "6"},
      // A negative height reaches up from the moved corner, as workbooks
      // saved by Excel rely on (the description refuses it).
      {"=SUM(OFFSET(A3,0,0,-2,1))", "5"},
      {"=OFFSET(A1,0.9,0)", "1"},
      {"=VLOOKUP(1,A1:B5,3)", "#REF!"},
      {"=VLOOKUP(1,A1:B5,0)", "#VALUE!"},
      {"=MATCH(1,A1:B5)", "#N/A"},
      {"=LOOKUP(1,A1:A5,B1:C5)", "#N/A"},
      {"=ADDRESS(5,3)", "\"$C$5\""},
      {"=ADDRESS(5,3,4)", "\"C5\""},
      {"=ADDRESS(5,3,2)", "\"C$5\""},
      {"=ADDRESS(5,3,3)", "\"$C5\""},
      // Excel's stored answers (ADDRESS.xlsx B40, G15, B33): kinds past 4
      // are #VALUE!, the R1C1 form is written, a sheet name with a space is
      // quoted.
      {"=ADDRESS(5,3,6)", "#VALUE!"},
      {"=ADDRESS(5,3,9)", "#VALUE!"},
      {"=ADDRESS(5,3,1,FALSE)", "\"R5C3\""},
      {"=ADDRESS(5,3,1,TRUE,\"Data\")", "\"Data!$C$5\""},
      {"=ADDRESS(5,3,1,TRUE,\"My Data\")", "\"'My Data'!$C$5\""},
      {"=ADDRESS(0,1)", "#VALUE!"},
      {"=INDIRECT(\"A2\")", "2"},
      {"=INDIRECT(\"A2\",TRUE)", "2"},
      {"=INDIRECT(\"A2\",\"x\")", "#VALUE!"},
      {"=INDIRECT(\"1+\")", "#REF!"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// DB rounds its rate to three digits: 1 - 0.1^(1/5) becomes 0.369, so the first full year is
// exactly 369. With 7 months in the first year it is 369 * 7 / 12 = 215.25, and the missing 5
// months form a sixth period, which is refused when the first year is a full one.
TEST(FinancialKernelAnswers, RateDbAndTheOptionalArguments) {
  static const Case cases[] = {
      {"=ROUND(RATE(10,-100,800),4)", "0.0428"},
      {"=ROUND(RATE(10,-100,800,0,0,0),4)", "0.0428"},
      {"=RATE(10,100,800)", "#NUM!"},
      {"=DB(1000,100,5,1)", "369"},
      {"=DB(1000,100,5,1,7)", "215.25"},
      {"=DB(1000,100,5,6)", "#NUM!"},
      {"=ROUND(DB(1000,100,5,6,7),9)", "19.127749951"},
      {"=DB(0,0,5,1)", "0"},
      {"=DB(1000,1000,5,1)", "0"},
      {"=DB(1000,100,5,1,13)", "#NUM!"},
      // Excel's stored answer (DB_DDB.xlsx G26): a negative period is #NUM!.
      {"=DB(1000,100,5,-1)", "#NUM!"},
      {"=DDB(1000,100,5,1)", "400"},
      {"=DDB(1000,100,5,2,3)", "240"},
      {"=PV(0.1,2,-100,0,TRUE)", numberTextOf(100 + 100 / 1.1)},
      {"=PV(0.1,2,-100,0,\"x\")", "#VALUE!"},
      {"=PV(0.1,\"x\",-100)", "#VALUE!"},
      {"=DAYS360(-1,5)", "#NUM!"},
      {"=VDB(2400,300,10,0,1,2,TRUE)", "480"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// SUM converts literals but not cells: "3" and TRUE written in the call add to 4, while TRUE in B3
// adds nothing. Among several errors the first one met is the answer, so the order of C1 and C2 in
// the arguments decides between #DIV/0! and #N/A.
TEST(SumAnswers, ArgumentsReferencesAndErrors) {
  static const Case cases[] = {
      {"=SUM(\"3\",TRUE)", "4"},
      {"=SUM(\"x\")", "#VALUE!"},
      {"=SUM(B3:B4)", "0"},
      {"=SUM(B1:B2)", "0"},
      {"=SUM(A1:A1048576)", "15"},
      {"=SUM(C1:C2)", "#DIV/0!"},
      {"=SUM(A1,C2,C1)", "#N/A"},
      {"=SUM({1,2;3,4})", "10"},
      {"=SUM(B3)", "0"},
      {"=SUM(C2)", "#N/A"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
  // The alternate mode turns these rules round: a literal text counts as 0 and is not refused, and
  // a TRUE held in a cell adds 1.
  static const Case alternate[] = {
      {"=SUM(\"3\",TRUE)", "1"},
      {"=SUM(\"x\")", "0"},
      {"=SUM(B3:B4)", "1"},
      {"=SUM(B3)", "1"},
      {"=SUM(B1:B2)", "0"},
  };
  ExpectAnswers(alternate, sizeof alternate / sizeof alternate[0], true);
}

// B1:B4 hold "abc", "3", TRUE, FALSE; Z1:Z9 are missing cells.
TEST(CriteriaAnswers, ComparisonsWildcardsAndEmptyCells) {
  // Z1:Z9 lies wholly outside the used area, yet its nine empty cells must be counted when the
  // criterion asks for empty ones, so the count cannot stop at the last filled cell. A comparison
  // with a number passes texts and truth values over, but "<>5" holds for all four cells of B1:B4.
  static const Case cases[] = {
      {"=COUNTIF(A1:A5,\">=3\")", "3"},
      {"=COUNTIF(A1:A5,3)", "1"},
      {"=COUNTIF(A1:A5,\"3\")", "1"},
      {"=COUNTIF(B1:B4,\"ab*\")", "1"},
      {"=COUNTIF(B1:B4,\"*c\")", "1"},
      {"=COUNTIF(B1:B4,\"a?c\")", "1"},
      {"=COUNTIF(B1:B4,\"<>5\")", "4"},
      {"=COUNTIF(B1:B4,\">5\")", "0"},
      {"=COUNTIF(Z1:Z9,\"\")", "9"},
      {"=COUNTIF(Z1:Z9,\"=\")", "9"},
      {"=COUNTIF(Z1:Z9,\"<>\")", "0"},
      {"=COUNTIF(A1:A5,\"<>\")", "5"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

namespace {

// A database A1:C5 (labels Name, Size, Note; records a 2 "x", b 4 "y",
// a "t" and c with an empty Size and the Note 5) and criteria areas: E1:E2
// Name = a, E4:E5 Name = b, G1:G2 Name = z, I1:I2 Name = c.
class SmallDatabase : public xlsCellSource {
 public:
  // Fills the table first and then the criteria areas, with the same indexes from 0 as the sheet
  // above.
  SmallDatabase() {
    text(0, 0, "Name"), text(0, 1, "Size"), text(0, 2, "Note");
    text(1, 0, "a"), number(1, 1, 2), text(1, 2, "x");
    text(2, 0, "b"), number(2, 1, 4), text(2, 2, "y");
    // The second record named a has a text as its Size. That is what parts DCOUNT from DCOUNTA:
    // for E1:E2 the first finds one number, the second two filled cells.
    text(3, 0, "a"), text(3, 1, "t");
    // The Size of c is never set. It makes a matching record without a value, so DGET on it is
    // #VALUE! and DMAX, DMIN and DPRODUCT have no number and give 0.
    text(4, 0, "c"), number(4, 2, 5);
    const char* names[][2] = {{"a", nullptr}, {"b", nullptr}, {"z", nullptr}, {"c", nullptr}};
    // Each place is the {row, column} of a label, in the order of the names above: E1, E4, G1 and
    // I1. The loop writes the label there and the value wanted in the cell beneath, so the two
    // arrays must keep the same length and order.
    const int32_t places[][2] = {{0, 4}, {3, 4}, {0, 6}, {0, 8}};
    for (int32_t i = 0; i < 4; ++i) {
      text(places[i][0], places[i][1], "Name");
      text(places[i][0] + 1, places[i][1], names[i][0]);
    }
  }
  void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
    auto it = cells_.find({row, col});
    if (it == cells_.end())
      out->setEmpty();
    else
      *out = it->second;
  }
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
    *lastRow = 5, *lastCol = 8;
  }

 private:
  void number(int32_t r, int32_t c, double x) { cells_[{r, c}].setNumber(x); }
  void text(int32_t r, int32_t c, const char* s) { cells_[{r, c}].setText(s); }
  std::map<std::pair<int32_t, int32_t>, xlsOperand> cells_;
};

}  // namespace

TEST(DatabaseAnswers, FieldsCriteriaAndTheAggregates) {
  static const SmallDatabase db;
  // DGET wants exactly one record: none is #VALUE! and more than one is #NUM!. With the field left
  // out DCOUNT counts the matching records themselves, 2 for the name a. Field 4 lies past the
  // three columns. A single record has no sample deviation, so DSTDEV is #DIV/0! while DSTDEVP is
  // 0.
  static const Case cases[] = {
      {"=DCOUNT(A1:C5,,E1:E2)", "2"},
      {"=DCOUNT(A1:C5,\"Size\",E1:E2)", "1"},
      {"=DCOUNTA(A1:C5,\"Size\",E1:E2)", "2"},
      {"=DGET(A1:C5,\"Size\",G1:G2)", "#VALUE!"},
      {"=DGET(A1:C5,\"Size\",E1:E2)", "#NUM!"},
      {"=DGET(A1:C5,\"Size\",E4:E5)", "4"},
      {"=DGET(A1:C5,\"Size\",I1:I2)", "#VALUE!"},
      {"=DAVERAGE(A1:C5,\"Size\",E1:E2)", "2"},
      {"=DAVERAGE(A1:C5,2,G1:G2)", "#DIV/0!"},
      {"=DSUM(A1:C5,4,E1:E2)", "#VALUE!"},
      // Excel's stored answer (DCOUNT_DCOUNTA_DGET_DPRODUCT.xlsx B44): a field
      // that names no column is #VALUE! for the counts too.
      {"=DCOUNT(A1:C5,4,E1:E2)", "#VALUE!"},
      {"=DSTDEV(A1:C5,\"Size\",E4:E5)", "#DIV/0!"},
      {"=DSTDEVP(A1:C5,\"Size\",E4:E5)", "0"},
      {"=DVARP(A1:C5,2,E4:E5)", "0"},
      {"=DMAX(A1:C5,\"Size\",I1:I2)", "0"},
      {"=DMIN(A1:C5,\"Size\",I1:I2)", "0"},
      {"=DPRODUCT(A1:C5,\"Size\",I1:I2)", "0"},
      {"=DSUM(A1:C5,\"Note\",I1:I2)", "5"},
      {"=DSUM((A1:C5,A1:C5),\"Note\",I1:I2)", "#REF!"},
      {"=DSUM(A1:C5,\"Note\",(I1:I2,E1:E2))", "#REF!"},
      {"=DSUM(5,\"Note\",I1:I2)", "#REF!"},
      {"=DSUM(A1:C5,\"Note\",1/0)", "#DIV/0!"},
  };
  // ExpectAnswers always reads the sheet of few cells, so this table has its own loop that passes
  // the database to AnswerOn.
  for (const Case& c : cases) EXPECT_EQ(AnswerOn(db, c.formula, false), c.answer) << c.formula;
}

// Counts and degrees of freedom are cut to whole numbers before the range check, so CHIDIST(2,1.9)
// equals CHIDIST(2,1), while 0.5 becomes 0 and is #NUM!. NORMSINV answers 0 and 1 with the lowest
// and highest double and not with an error.
TEST(DistributionAnswers, ProbabilitiesInversesAndTests) {
  // CRITBINOM(6,0.5,0.75) is 4 because the cumulated chance is 42/64 at 3 and first passes 0.75 at
  // 4, with 57/64. BETADIST with bounds 2 and 4 maps 3 to 0.5 first. ZTEST without a deviation
  // takes that of the sample, which is 1 for {1,2,3}, so both calls must agree.
  static const Case cases[] = {
      {"=ROUND(BINOMDIST(3,10,0.5,FALSE),12)", "0.1171875"},
      {"=BINOMDIST(11,10,0.5,TRUE)", "#NUM!"},
      {"=CHIDIST(2,1.9)-CHIDIST(2,1)", "0"},
      {"=CHIDIST(2,0.5)", "#NUM!"},
      {"=TDIST(1,1,3)", "#NUM!"},
      {"=ROUND(TDIST(1,1,2),12)", "0.5"},
      {"=NORMSINV(0)", "-1.79769313486232E+308"},
      {"=NORMSINV(1)", "1.79769313486232E+308"},
      {"=CHITEST({1,2},{1,0})", "#DIV/0!"},
      {"=CHITEST({1},{1})", "#N/A"},
      {"=CHITEST({1,2},{1,2,3})", "#N/A"},
      {"=ZTEST({1,2,3},2,1,5)-ZTEST({1,2,3},2)", "0"},
      {"=ZTEST({1,2,3},2,0)", "#NUM!"},
      {"=ZTEST({4},2)", "#DIV/0!"},
      {"=FTEST({1},{1,2,3})", "#DIV/0!"},
      {"=FTEST({1,1},{1,2,3})", "#DIV/0!"},
      {"=TTEST({1,2,3},{1,2,4},3,1)", "#NUM!"},
      {"=TTEST({1,2,3},{1,2,4},2,4)", "#NUM!"},
      {"=EXPONDIST(1,0,TRUE)", "#NUM!"},
      {"=ROUND(EXPONDIST(1,2,TRUE),12)", numberTextOf(std::round((1 - std::exp(-2.0)) * 1e12) / 1e12)},
      {"=FISHER(1)", "#NUM!"},
      {"=FISHERINV(0)", "0"},
      {"=STANDARDIZE(5,3,0)", "#NUM!"},
      {"=STANDARDIZE(5,3,2)", "1"},
      {"=GAMMALN(0)", "#NUM!"},
      {"=ROUND(GAMMALN(3),12)", numberTextOf(std::round(std::log(2.0) * 1e12) / 1e12)},
      {"=COMBIN(5,2)", "10"},
      {"=COMBIN(2,5)", "#NUM!"},
      {"=PERMUT(5,2)", "20"},
      {"=ROUND(COMBIN(5.9,2.9),9)", "10"},
      {"=CONFIDENCE(1,1,10)", "#NUM!"},
      {"=NEGBINOMDIST(0,1,1)", "#NUM!"},
      {"=ROUND(HYPGEOMDIST(1,4,8,20),12)", numberTextOf(std::round(8.0 * 220 / 4845 * 1e12) / 1e12)},
      {"=HYPGEOMDIST(5,4,8,20)", "#NUM!"},
      {"=BETADIST(0.5,2,2)", "0.5"},
      {"=BETADIST(3,2,2,2,4)", "0.5"},
      {"=BETADIST(5,2,2,2,4)", "#NUM!"},
      {"=BETAINV(0,2,2)", "#NUM!"},
      {"=ROUND(BETAINV(0.5,2,2,2,4),9)", "3"},
      {"=POISSON(-1,2,TRUE)", "#NUM!"},
      {"=ROUND(POISSON(0,2,FALSE),12)", numberTextOf(std::round(std::exp(-2.0) * 1e12) / 1e12)},
      {"=WEIBULL(0,1,1,FALSE)", "1"},
      {"=CRITBINOM(6,0.5,0.75)", "4"},
      {"=CRITBINOM(6,1,0.75)", "#NUM!"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// Ten digits make a number in two's complement, so "1000000000" in binary is 512 - 1024 = -512.
// The binary result therefore ends at 511: HEX2BIN takes 1FF and refuses 200. The number of places
// is ignored for a negative value, which always fills ten digits.
TEST(ConversionAnswers, BasesAndUnits) {
  // In CONVERT a metric prefix is taken for metric units only and just once: "km" works, "kft" and
  // "kkJ" are #N/A. The letter e as a prefix stands for ten. For temperatures the prefix is
  // applied before the offset: 1000 mK is 1 K, or -272.15 C.
  static const Case cases[] = {
      {"=BIN2DEC(\"1111111111\")", "-1"},
      {"=BIN2DEC(\"1000000000\")", "-512"},
      {"=BIN2DEC(1111111111)", "-1"},
      {"=BIN2DEC(\"2\")", "#NUM!"},
      {"=BIN2DEC(Z99)", "0"},
      {"=BIN2DEC(TRUE)", "#VALUE!"},
      {"=BIN2DEC(1.5)", "#NUM!"},
      {"=DEC2BIN(-1,3)", "\"1111111111\""},
      {"=DEC2BIN(5,2)", "#NUM!"},
      {"=DEC2BIN(5)", "\"101\""},
      {"=DEC2BIN(5,8)", "\"00000101\""},
      {"=DEC2BIN(0)", "\"0\""},
      {"=DEC2BIN(512)", "#NUM!"},
      {"=DEC2BIN(5,11)", "#NUM!"},
      {"=DEC2HEX(549755813887)", "\"7FFFFFFFFF\""},
      {"=DEC2HEX(-549755813888)", "\"8000000000\""},
      {"=HEX2DEC(\"ffffffffff\")", "-1"},
      {"=HEX2DEC(\"12345678901\")", "#NUM!"},
      {"=HEX2BIN(\"1FF\")", "\"111111111\""},
      {"=HEX2BIN(\"200\")", "#NUM!"},
      {"=OCT2HEX(\"7777777777\")", "\"FFFFFFFFFF\""},
      {"=OCT2DEC(\"8\")", "#NUM!"},
      {"=CONVERT(1,\"m\",\"mi\")", "0.000621371192237334"},
      {"=CONVERT(100,\"C\",\"F\")", "212"},
      {"=CONVERT(1,\"gal\",\"l\")", "3.785412"},
      {"=CONVERT(1,\"m\",\"sec\")", "#N/A"},
      {"=CONVERT(1,\"\",\"m\")", "#N/A"},
      {"=CONVERT(1,\"km\",\"m\")", "1000"},
      {"=CONVERT(1,\"kft\",\"m\")", "#N/A"},
      {"=CONVERT(1000,\"mK\",\"C\")", "-272.15"},
      {"=CONVERT(1,\"eJ\",\"J\")", "10"},
      {"=CONVERT(1,\"kkJ\",\"J\")", "#N/A"},
      {"=CONVERT(1,\"J\",\"e\")", "10000000"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// 2006-01-01 (38718) is a Sunday, 2007-01-01 (39083) a Monday; 2011-01-03
// (40546) is a Monday, 40550 its Friday, 40551 the Saturday after.
TEST(AnalysisAnswers, ArithmeticDatesAndCashFlows) {
  // DOLLARDE reads the decimals as a count of fractions: 1.02 in sixteenths is 1 + 2/16 = 1.125.
  // NETWORKDAYS from 40546 to 40557 has 10 weekdays; a holiday on a Saturday takes nothing off,
  // and a holiday listed twice counts once, leaving 9. XIRR spans 365 days, so 1000 growing to
  // 1100 is exactly 0.1.
  static const Case cases[] = {
      {"=DELTA(5)", "0"},
      {"=DELTA(0)", "1"},
      {"=DELTA(3,3)", "1"},
      {"=GESTEP(-1)", "0"},
      {"=GESTEP(2,2)", "1"},
      {"=GESTEP(\"a\")", "#VALUE!"},
      // Excel's stored answers (GESTEP_DELTA.xlsx D4, C8): an empty second
      // argument is 0 and a numeric text is its number.
      {"=DELTA(1,Z99)", "0"},
      {"=GESTEP(\"2\",1)", "1"},
      {"=DOLLARDE(1.02,16)", "1.125"},
      {"=DOLLARFR(1.125,16)", "1.02"},
      {"=DOLLARDE(1.5,1)", "1.5"},
      {"=DOLLARDE(1.5,0)", "#DIV/0!"},
      {"=DOLLARDE(-1.02,16)", "-1.125"},
      {"=FACTDOUBLE(6)", "48"},
      {"=FACTDOUBLE(7)", "105"},
      {"=FACTDOUBLE(0)", "1"},
      {"=FACTDOUBLE(301)", "#NUM!"},
      {"=FACTDOUBLE(6.9)", "48"},
      {"=MROUND(10,3)", "9"},
      {"=MROUND(11,3)", "12"},
      {"=MROUND(-10,3)", "#NUM!"},
      {"=MROUND(5,0)", "0"},
      {"=QUOTIENT(-10,3)", "-3"},
      {"=QUOTIENT(10,0)", "#DIV/0!"},
      {"=RANDBETWEEN(1.5,1.7)", "2"},
      {"=RANDBETWEEN(4,4)", "4"},
      {"=RANDBETWEEN(3,1)", "#NUM!"},
      {"=RANDBETWEEN(5)", "#N/A"},
      {"=RANDBETWEEN(\"a\",5)", "#VALUE!"},
      {"=SQL.REQUEST(\"a\",\"b\",\"c\",\"d\")", "#N/A"},
      {"=ROUND(MULTINOMIAL(2,3,4),6)", "1260"},
      {"=MULTINOMIAL(0,1)", "1"},
      {"=MULTINOMIAL(-1,2)", "#NUM!"},
      {"=SERIESSUM(2,1,1,{1,1})", "6"},
      {"=ISEVEN(-3)", "FALSE"},
      {"=ISODD(-3)", "TRUE"},
      {"=ISEVEN(2.9)", "TRUE"},
      {"=ISODD(40000000)", "FALSE"},
      {"=GCD(12,18)", "6"},
      {"=GCD(12,-1)", "#NUM!"},
      {"=LCM(4,6)", "12"},
      {"=LCM(4,0)", "0"},
      {"=SQRTPI(-1)", "#NUM!"},
      {"=FVSCHEDULE(100,{0.1,0.1})", "121"},
      {"=WEEKNUM(38724,1)", "1"},
      {"=WEEKNUM(38725,1)", "2"},
      {"=WEEKNUM(39089,2)", "1"},
      {"=WEEKNUM(39090,2)", "2"},
      {"=WEEKNUM(38724,3)", "#NUM!"},
      {"=NETWORKDAYS(40546,40550)", "5"},
      {"=NETWORKDAYS(40550,40546)", "-5"},
      {"=NETWORKDAYS(40551,40552)", "0"},
      {"=NETWORKDAYS(40546,40557,40551)", "10"},
      {"=NETWORKDAYS(40546,40557,{40548,40548})", "9"},
      {"=WORKDAY(40546,1)", "40547"},
      {"=WORKDAY(40550,1)", "40553"},
      {"=WORKDAY(40546,-1)", "40543"},
      {"=WORKDAY(40546,0,40546)", "40546"},
      {"=WORKDAY(40546,1,40547)", "40548"},
      {"=XNPV(0.1,{1,2,3},{40546,40546,40546})", "6"},
      {"=ROUND(XIRR({-1000,1100},{40546,40911}),10)", "0.1"},
      {"=XIRR({1000,1100},{40546,40911})", "#NUM!"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// Drawn many times, RANDBETWEEN stays a whole number inside its bounds and
// reaches both ends.
TEST(AnalysisAnswers, RandBetweenDrawsWholeNumbersWithinItsBounds) {
  bool low = false, high = false;
  // The range has six whole numbers. If they are equally likely, the chance that 400 draws miss a
  // given end is (5/6)^400, about 2e-32, so a failure at the end points to the function and not to
  // bad luck.
  for (int32_t i = 0; i < 400; ++i) {
    // Answer parses and evaluates the formula anew on each call, which is what makes each pass a
    // fresh draw.
    const std::string a = Answer("=RANDBETWEEN(-2,3)");
    const int32_t v = std::atoi(a.c_str());
    // Turning the number back into text catches what atoi passes over: "1.5" would become 1 and an
    // error text 0, and neither matches its original. The assertion ends the test at the first bad
    // draw.
    ASSERT_EQ(a, std::to_string(v));
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 3);
    // Both flags stay set once an end has been seen, so they can be checked together after the
    // loop.
    low = low || v == -2, high = high || v == 3;
  }
  EXPECT_TRUE(low && high);
}

// C1 holds #DIV/0!, C2 #N/A.
TEST(InformationAnswers, FixedArgumentInformationAndLogic) {
  // ISERR leaves #N/A out, which is why C1 and C2 answer differently. T and N look at the first
  // cell of an area: N(A2:A3) is 2. A union is refused by ROWS with #VALUE!, and TYPE then reports
  // 16, the kind of an error value.
  static const Case cases[] = {
      {"=ISNA(C2)", "TRUE"},
      {"=ISERR(C2)", "FALSE"},
      {"=ISERR(C1)", "TRUE"},
      {"=ERROR.TYPE(C2)", "7"},
      {"=ERROR.TYPE(1)", "#N/A"},
      {"=ROWS(A1)", "1"},
      {"=ROWS(\"a\")", "#VALUE!"},
      {"=ROWS(1/0)", "#DIV/0!"},
      {"=ROWS(5)", "1"},
      {"=ROWS({1,2;3,4;5,6})", "3"},
      {"=COLUMNS({1,2;3,4;5,6})", "2"},
      {"=TYPE(A1:B2)", "64"},  // an area of several cells is an array to Excel
      {"=TYPE(A1:A1)", "1"},
      {"=TYPE({1,2})", "64"},
      {"=TYPE(Z99)", "1"},
      {"=TYPE(\"a\")", "2"},
      {"=TYPE(TRUE)", "4"},
      {"=TYPE(C1)", "16"},
      {"=T(1)", "\"\""},
      {"=T(B1:B2)", "\"abc\""},
      {"=N(\"a\")", "0"},
      {"=N(TRUE)", "1"},
      {"=N(A2:A3)", "2"},
      // Truth values of texts as Excel reads them (see the coercion rules).
      {"=NOT(\"0\")", "#VALUE!"},
      {"=NOT(\"TRUE\")", "FALSE"},
      {"=ROWS((A1,B2))", "#VALUE!"},
      {"=TYPE((A1,B2))", "16"},
      {"=NOT(\"abc\")", "#VALUE!"},
      {"=ISREF(A1)", "TRUE"},
      {"=ISREF(A1:B2)", "TRUE"},
      {"=ISREF(1)", "FALSE"},
      {"=ISBLANK(Z99)", "TRUE"},
      {"=ISNONTEXT(B1)", "FALSE"},
      {"=ISLOGICAL(B3)", "TRUE"},
      {"=1+NA()", "#N/A"},
      {"=SUM(1,TRUE())", "2"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

TEST(AggregateAnswers, StatisticalAccumulators) {
  // VARA over D1, B3 and B1 reads 2, TRUE as 1 and a text as 0: the mean is 1 and the variance 2 /
  // 2 = 1. The MINA case uses values past the range of a signed 32-bit integer. Three equal values
  // with a decimal part must have a variance of exactly 0, with no rounding left over.
  static const Case cases[] = {
      {"=VAR(1,2,3,4)", numberTextOf(5.0 / 3)},
      {"=VARP(1,2,3,4)", "1.25"},
      {"=STDEV(5)", "#DIV/0!"},
      {"=VARP(5)", "0"},
      {"=VARA(D1,B3,B1)", "1"},
      {"=MINA(A5,B1)", "0"},
      {"=MINA(3000000000,4000000000)", "3000000000"},
      {"=MAXA(-5,B1)", "0"},
      {"=AVERAGEA(1,TRUE)", "1"},
      {"=AVERAGEA(\"x\")", "#VALUE!"},
      {"=DEVSQ(1,2,3)", "2"},
      {"=AVEDEV(1,2,3)", numberTextOf(2.0 / 3)},
      {"=KURT(1,2,3)", "#DIV/0!"},
      {"=SKEW(1,2,3)", "0"},
      {"=GEOMEAN(1,4)", "2"},
      {"=GEOMEAN(0)", "#NUM!"},
      {"=HARMEAN(1,2)", numberTextOf(4.0 / 3)},
      {"=CORREL({1,2,3},{2,4,6})", "1"},
      {"=COVAR({1,2,3},{2,4,6})", numberTextOf(4.0 / 3)},
      {"=CORREL({1,2,3},{5,5,5})", "#DIV/0!"},
      {"=SLOPE({2,4,6},{1,2,3})", "2"},
      {"=INTERCEPT({2,4,6},{1,2,3})", "0"},
      {"=VAR(123456789.1,123456789.1,123456789.1)", "0"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// Blanks mean different things by place: before the parenthesis of a call they are skipped,
// between two references they intersect, and inside "<=" they break the operator. A1:A3 (A2:A4)
// shares A2:A3, so the sum is 5.
TEST(FormulaTextAnswers, TokensOfTheText) {
  // The minus sign binds tighter than the power, so -2^2 is 4, and the percent sign tighter still,
  // so 2^50% is the square root of 2. Addition comes before &, which gives "a3", and & before the
  // comparison, so 1=1&"" compares a number with a text and is FALSE.
  static const Case cases[] = {
      {"=SUM (A1:A3)", "6"},
      {"=true", "TRUE"},
      {"=TRUE()", "TRUE"},
      {"=FALSE ()", "FALSE"},
      {"=\"a\"\"b\"", "\"a\"b\""},
      {"=SUM(A1:B2 B1:B3)", "0"},
      {"=SUM(A1:A3 (A2:A4))", "5"},
      {"=1<=2", "TRUE"},
      {"=1< =2", "parse error"},
      {"=-2^2", "4"},
      {"=2^50%", numberTextOf(std::pow(2.0, 0.5))},
      {"=1+2*3^2", "19"},
      {"=\"a\"&1+2", "\"a3\""},
      {"=1=1&\"\"", "FALSE"},
      {"=$A$1+A2", "3"},
      {"=#N/A", "#N/A"},
      {"=#DIV/0!+1", "#DIV/0!"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// Operators of equal rank group from the left, powers included: 2^3^2 is 8^2 = 64. An operator
// left without a right operand at the end is accepted and the value before it stands, so "1+" is
// 1.
TEST(FormulaTextAnswers, Grammar) {
  // An IF without its third argument gives FALSE when the condition fails. An argument left blank
  // counts as nothing in SUM. The rows of an array constant must be of equal length and there must
  // be at least one value, or the text does not parse.
  static const Case cases[] = {
      {"=1-2-3", "-4"},
      {"=2^3^2", "64"},
      {"=--1", "1"},
      {"=-1^2", "1"},
      {"=5%", "0.05"},
      {"=SUM(A1,A2)", "3"},
      {"=SUM((A1,A2))", "3"},
      {"=IF(A1,1)", "1"},
      {"=IF(0,1)", "FALSE"},
      {"=IF(C1,1,2)", "#DIV/0!"},
      {"=IF(B4,5)", "FALSE"},
      {"=CHOOSE(3,1,2)", "#VALUE!"},
      {"=CHOOSE(C2,1,2)", "#N/A"},
      {"=SUM(1,)", "1"},
      {"=SUM(,1)", "1"},
      {"=ROUND(1)", "parse error"},
      {"=ROUND(1,2,3)", "parse error"},
      {"=1+", "1"},
      {"=2*3-", "6"},
      {"=SUM({1,2;3,4})", "10"},
      {"={1,2;3}", "parse error"},
      {"={}", "parse error"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// FREQUENCY answers in the order the bins were given, even when they are not sorted. For bins
// {10,5} the first row counts the values above 5 and up to 10, just the 6; the second counts 1 and
// 4; the last, above 10, counts the 12.
TEST(ArrayStatisticsAnswers, DriversPairsKthValuesAndFrequency) {
  // In SUMXMY2({1,"a"},{"b",2}) each pair has a text on one side, so no pair is left and the
  // answer is #DIV/0! and not 0. A fractional place is cut, so the 2.9th largest is the second, 5.
  static const Case cases[] = {
      {"=SUMXMY2({1,2,3},{3,2,1})", "8"},
      {"=SUMXMY2({1,2;3,4},{1,2,3,5})", "1"},
      {"=SUMXMY2({1,2;3,4},{1,2,3})", "#N/A"},
      {"=SUMXMY2({1,\"a\"},{\"b\",2})", "#DIV/0!"},
      {"=SMALL({5,1,9},2)", "5"},
      {"=LARGE({5,1,9},4)", "#NUM!"},
      {"=LARGE({5,1,9},0)", "#NUM!"},
      {"=LARGE({5,1,9},2.9)", "5"},
      {"=LARGE({3,8,1,7,2,6,4,5},6)", "3"},
      {"=INDEX(FREQUENCY({1,4,6,12},{10,5}),1,1)", "1"},
      {"=INDEX(FREQUENCY({1,4,6,12},{10,5}),2,1)", "2"},
      {"=INDEX(FREQUENCY({1,4,6,12},{10,5}),3,1)", "1"},
      {"=FORECAST(4,{2,4,6},{1,2,3})", "8"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}

// For these functions a wrong number of arguments shows when the formula is evaluated, not when it
// is parsed: too few give #N/A, too many #VALUE!. ROUND in the grammar table differs, as there a
// wrong count is a parse error. Names are matched without regard to case, so xirr and XIRR must
// agree.
TEST(AnalysisAnswers, CallsByNameCheckTheirArgumentCounts) {
  static const Case cases[] = {
      {"=xirr({-1000,1100},{40546,40911})-XIRR({-1000,1100},{40546,40911})", "0"},
      {"=QUOTIENT(1,2,3)", "#VALUE!"},
      {"=QUOTIENT(1)", "#N/A"},
      {"=GCD(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30)", "#VALUE!"},
      {"=CONVERT(1,\"m\")", "#N/A"},
      {"=ISEVEN(1,2)", "#VALUE!"},
  };
  ExpectAnswers(cases, sizeof cases / sizeof cases[0]);
}
