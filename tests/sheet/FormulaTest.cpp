// Formula text parsed, evaluated on a small sheet and rendered back.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sheet/formula/functions/xlsAddInLibraries.h"
#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsCriteria.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsNumericHelpers.h"
#include "sheet/formula/xlsOperatorInfo.h"
#include "sheet/formula/xlsOptimizedFormulaManager.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"

namespace {
// Runs formula text against a small in-memory sheet and compares the outcome with expected text. A
// string goes through xlsFormulaParser, which fills an xlsFormula token chain for a base cell;
// xlsCalculator then runs that chain at a row and column, reading operands through the cell source
// interface this class implements, and show turns the result into one comparable string. Later
// groups use a source over a real book, or stop after parsing to check rendering, sharing and
// lookup. Rows and columns are zero-based in calls, so the common position (4, 1) is B5.
class MapCells : public xlsCellSource {
 public:
  // Stores a value under the zero-based first corner of the address, so "A1" lands at {0, 0} and
  // "B3" at {2, 1}. An address that cannot be read fails the assertion, which leaves this void
  // method before anything is stored, while the calling test runs on.
  void set(const char* a1, xlsOperand v) {
    xlsRangeRef r;
    // The reader returns the number of characters it took, and 0 means no reference was found.
    // Text after a valid reference would not be noticed here, because the count is not compared
    // with the length.
    ASSERT_NE(readA1Reference(a1, std::char_traits<char>::length(a1), &r), 0u);
    // Setting the same address again replaces the earlier value, since the map holds one operand
    // per cell.
    cells_[{r.row1, r.col1}] = std::move(v);
  }
  void setNumber(const char* a1, double d) {
    xlsOperand v;
    v.setNumber(d);
    set(a1, v);
  }
  void setText(const char* a1, const char* s) {
    xlsOperand v;
    v.setText(s);
    set(a1, v);
  }
  // Gives a cell that was never set as an empty operand, which is neither 0 nor "": ISBLANK(Z99)
  // depends on that difference. The sheet index is ignored, so the same cells answer for whatever
  // sheet is asked.
  void readCell(int32_t sheet, int32_t row, int32_t col, xlsOperand* out) const override {
    (void)sheet;
    // The lookup uses find because the method is const and must not insert an entry for a cell
    // that is merely read; an inserted one would also widen the area getUsedArea reports.
    auto it = cells_.find({row, col});
    if (it == cells_.end())
      out->setEmpty();
    else
      *out = it->second;
  }
  // Reports the largest row and the largest column separately, so the corner itself need not hold
  // a value: the fixture's cells A1:A3, B1:B3 and C1 give (2, 2), which is C3. An empty map gives
  // (0, 0), the same answer as a lone A1.
  void getUsedArea(int32_t sheet, int32_t* lastRow, int32_t* lastCol) const override {
    (void)sheet;
    *lastRow = 0;
    *lastCol = 0;
    // The map is ordered by row first, so its last key has the greatest row but not always the
    // greatest column. With A3 and C1 stored the last key is A3, and the column of C1 is found
    // only by walking on through the entries.
    for (const auto& c : cells_) {
      *lastRow = std::max(*lastRow, c.first.first);
      *lastCol = std::max(*lastCol, c.first.second);
    }
  }

 private:
  // Keyed by zero-based (row, column). An absent key stands for an empty cell.
  std::map<std::pair<int32_t, int32_t>, xlsOperand> cells_;
};

// The result as one comparable text: numbers in 15 digits, texts quoted.
std::string show(const xlsOperand& v) {
  // Logical values and errors both keep their payload in number, so the type has to be looked at
  // first: number 2 is the text "2" in a number operand but #DIV/0! in an error operand.
  switch (v.type) {
    case xlsOperand::kNumber:
      return numberText(v.number);
    case xlsOperand::kText:
      // Quotes inside the text are not doubled, so the value a"b shows as "a"b". Expected strings
      // in the tables follow that form, not the form of a formula's string constant.
      return "\"" + v.text + "\"";
    case xlsOperand::kBoolean:
      return v.number != 0 ? "TRUE" : "FALSE";
    case xlsOperand::kError:
      return errorText(static_cast<int32_t>(v.number));
    default:
      // Types without a text of their own, an empty operand among them, show as their type number
      // in angle brackets. A case that expected a value then fails visibly instead of comparing
      // against an empty string.
      return "<" + std::to_string(v.type) + ">";
  }
}

// The test framework builds a new fixture object for each test, so cells added in one test, such
// as D1 to E2 for the optimizer, are not there in the next.
class FormulaTest : public ::testing::Test {
 protected:
  // Column A holds plain numbers, column B a word, a numeric text and TRUE, and C1 the error
  // #DIV/0!. The mix shows what a function skips: SUM(A1:B3) is 6 because the text "3" and TRUE
  // inside a reference do not count, while COUNTA(A1:C3) is 7.
  FormulaTest() {
    cells.setNumber("A1", 1);
    cells.setNumber("A2", 2);
    cells.setNumber("A3", 3);
    cells.setText("B1", "abc");
    cells.setText("B2", "3");
    xlsOperand t;
    t.setBool(true);
    cells.set("B3", t);
    xlsOperand e;
    e.setError(2);
    cells.set("C1", e);
  }
  // Evaluates text parsed at (baseRow, baseCol) at (row, col); B5 by default.
  std::string eval(const std::string& text, int32_t row = 4, int32_t col = 1, int32_t baseRow = 4,
                   int32_t baseCol = 1) {
    // A parse failure comes back as text with its code. That text can never equal an expected
    // value, so a case with a syntax problem fails and shows why.
    xlsOperand r;
    const int16_t err = evaluate(text, &r, row, col, baseRow, baseCol);
    return err != 0 ? "parse error " + std::to_string(err) : show(r);
  }
  // The operand the text gives; the parser's error code, 0 when it parsed.
  int16_t evaluate(const std::string& text, xlsOperand* r, int32_t row = 4, int32_t col = 1, int32_t baseRow = 4,
                   int32_t baseCol = 1) {
    // Relative references are kept as distances from the base position, so parsing at one cell and
    // evaluating at another moves them by the difference. With equal positions, which the defaults
    // give, they read the cells as typed.
    xlsFormula f;
    xlsFormulaParser parser;
    const int16_t err = parser.parse(text, baseRow, baseCol, &f);
    // The operand is left untouched on a parse error, so a caller has to check the returned code
    // before it looks at the result.
    if (err != 0) return err;
    // A calculator is made for each call, so nothing it may hold passes from one case to the next,
    // and the evaluation mode is taken afresh from the field below.
    xlsCalculator calc(&cells);
    calc.setAlternateEvaluation(alternate);
    calc.evaluate(f, row, col, r);
    return 0;
  }
  MapCells cells;
  // Read on each evaluation, so a test may switch the mode between two calls and compare both
  // results for the same text.
  bool alternate = false;
};

// Covers precedence, coercion and error order. Powers group from the left, so 2^3^2 is 8^2 = 64,
// and the sign binds tighter than the power, so -1^2 is 1. Of two errors the left one wins, but an
// error beats a text that is no number: "abc"+#DIV/0! gives #DIV/0!.
TEST_F(FormulaTest, ValuesFollowExcelRules) {
  // The second text is what show gives, so texts carry quotes and numbers have at most 15 digits.
  // Values typed as arguments are converted while those in references are not:
  // SUM(A1:A3,10,TRUE,"2") is 6+10+1+2 = 19. SUM(1:2) is an error since row 1 contains C1, whereas
  // SUM(2:$3) passes it by and gives 5.
  const std::pair<const char*, const char*> cases[] = {
      {"1+2*3", "7"},
      {"(1+2)*3", "9"},
      {"1-2-3", "-4"},
      {"2^3^2", "64"},
      {"-1^2", "1"},
      {"--1", "1"},
      {"50%", "0.5"},
      {"1+5%", "1.05"},
      {"1/0", "#DIV/0!"},
      {"0^0", "#NUM!"},
      {"(-8)^(1/3)", "-2"},
      {"(-8)^0.4", "#NUM!"},
      {"(-2)^3", "-8"},
      {"10^400", "#NUM!"},
      {"\"3\"+1", "4"},
      {"\"abc\"+1", "#VALUE!"},
      {"TRUE+1", "2"},
      {"#N/A+#DIV/0!", "#N/A"},
      {"\"abc\"+#DIV/0!", "#DIV/0!"},
      {"#DIV/0!+\"abc\"", "#DIV/0!"},
      {"1&2", "\"12\""},
      {"-0&\"\"", "\"0\""},
      {"1E+15&\"|\"&123456789012345", "\"1E+15|123456789012345\""},
      {"\"a\"\"b\"&TRUE", "\"a\"bTRUE\""},
      {"0.1+0.2&\"\"", "\"0.3\""},
      {"1<\"a\"", "TRUE"},
      {"\"a\"<TRUE", "TRUE"},
      {"TRUE=#N/A", "#N/A"},
      {"\"ABC\"=\"abc\"", "TRUE"},
      {"1=1.0000000000000002", "TRUE"},
      {"Z99=0", "TRUE"},
      {"Z99=\"\"", "TRUE"},
      {"1<=1", "TRUE"},
      {"2<>2", "FALSE"},
      {"A1+A2*A3", "7"},
      {"$A$1+A$2", "3"},
      {"B1&B2", "\"abc3\""},
      {"B2*2", "6"},
      {"-B3", "-1"},
      {"C1+1", "#DIV/0!"},
      {"Z99", "0"},
      {"SUM(A1:A3)", "6"},
      {"SUM(A1:B3)", "6"},
      {"SUM(A1:A3,10,TRUE,\"2\")", "19"},
      {"SUM(A1:C1)", "#DIV/0!"},
      {"SUM(\"x\")", "#VALUE!"},
      {"SUM(1,)", "1"},
      {"SUM(A1:A2 A2:A3)", "2"},
      {"SUM(A1:A3 B1:B3)", "#NULL!"},
      {"SUM(A1:A2:A3)", "6"},
      {"SUM(A:A)", "6"},
      {"SUM($A:B)", "6"},
      {"SUM(1:2)", "#DIV/0!"},
      {"SUM(2:$3)", "5"},
      {"IF(A1,\"y\",\"n\")", "\"y\""},
      {"IF(A1>5,\"y\")", "FALSE"},
      {"IF(C1,1,2)", "#DIV/0!"},
      {"IF(1,,2)", "0"},
      {"AND(TRUE,A1)", "TRUE"},
      {"OR(FALSE,0)", "FALSE"},
      {"AND(B1)", "#VALUE!"},
      {"NOT(0)", "TRUE"},
      {"ROUND(1.005,2)", "1.01"},
      {"ROUND(-2.5,0)", "-3"},
      {"ROUND(1234,-2)", "1200"},
      {"MOD(-3,2)", "1"},
      {"MOD(1,0)", "#DIV/0!"},
      {"SQRT(-1)", "#NUM!"},
      {"ABS(-2)+INT(-1.5)", "0"},
      {"PI()", "3.14159265358979"},
      {"TRUE()", "TRUE"},
      {"NoSuchName+1", "#NAME?"},
      {"FOO(1,2)", "#NAME?"},
      {"sum (a1:a3)", "6"},
  };
  // The formula is added to the failure message, and EXPECT lets the loop go on, so one run lists
  // the failing cases together.
  for (const auto& c : cases) EXPECT_EQ(eval(c.first), c.second) << c.first;
}

// Texts compare by their letters and accents, case aside, in every
// script the formulas meet; so do the functions that look texts up.
TEST_F(FormulaTest, TextsCompareCollated) {
  // The letters are written as UTF-8 byte escapes, so the meaning does not depend on how the
  // source file is decoded. MATCH gives 2 because "ete" differs from the key by its accents, not
  // only by case. The last row shows that the = operator reads "*" literally, unlike a criterion.
  const std::pair<const char*, const char*> cases[] = {
      {"\"\xC3\x89T\xC3\x89\"=\"\xC3\xA9t\xC3\xA9\"", "TRUE"},         // ÉTÉ = été
      {"\"e\"<\"\xC3\xA9\"", "TRUE"},                                  // e < é
      {"\"\xC3\xA9\"<\"f\"", "TRUE"},                                  // é < f
      {"\"\xC3\xA4\"=\"a\"", "FALSE"},                                 // ä <> a
      {"\"\xD0\x9F\xD0\xB8\"=\"\xD0\xBF\xD0\x98\"", "TRUE"},        // Пи = пИ
      {"\"\xCE\xA9\"=\"\xCF\x89\"", "TRUE"},                             // Ω = ω
      {"\"\xED\x95\x9C\"<\"\xED\x9E\x88\"", "TRUE"},                   // Hangul by code
      {"MATCH(\"\xC3\x89T\xC3\x89\",{\"ete\",\"\xC3\xA9t\xC3\xA9\"},0)", "2"},
      {"\"a*\"=\"abc\"", "FALSE"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.first), c.second) << c.first;
}

// Most rows sit on a boundary where a formula changes its rule: zero divisors, signs that
// disagree, the last factorial that fits a double, and samples too small for a deviation, such as
// STDEV(5), whose divisor is 1-1 = 0.
TEST_F(FormulaTest, BuiltInFunctions) {
  // MOD takes the divisor's sign: MOD(-7,3) is -7+9 = 2. FLOOR(-2.5,1) goes down to -3, but a
  // negative step turns it towards zero, -2. COUNT(A1:C3,"1","x",TRUE,1/0) is 3 numbers in the
  // area plus "1" and TRUE, 5 in all; "x" and the error are passed over. VARP(1,2,3,4) is 5/4 and
  // VAR 5/3, from the same squares about 2.5.
  const std::pair<const char*, const char*> cases[] = {
      // Math and trigonometry.
      {"MOD(7,-3)", "-2"},
      {"MOD(-7,3)", "2"},
      {"MOD(5,0)", "#DIV/0!"},
      {"MOD(5,1E-10)", "9.99998178390134E-11"},  // the exact remainder
      {"ATAN2(0,0)", "#DIV/0!"},
      {"ATAN2(1,1)*4", "3.14159265358979"},
      {"FACT(170)>1E306", "TRUE"},
      {"FACT(171)", "#NUM!"},
      {"FACT(-1)", "#NUM!"},
      {"FACT(3.9)", "6"},
      {"FLOOR(3,0)", "#DIV/0!"},
      {"FLOOR(0,0)", "0"},
      {"FLOOR(2.5,-1)", "#NUM!"},
      {"FLOOR(-2.5,1)", "-3"},
      {"FLOOR(-2.5,-1)", "-2"},
      {"FLOOR(7,2.5)", "5"},
      {"CEILING(3,0)", "0"},
      {"CEILING(2.1,1)", "3"},
      {"CEILING(-2.5,-1)", "-3"},
      {"CEILING(-2.5,1)", "-2"},
      {"CEILING(0,-1)", "0"},
      {"ODD(0)", "1"},
      {"ODD(2)", "3"},
      {"ODD(-2)", "-3"},
      {"ODD(1.5)", "3"},
      {"EVEN(1)", "2"},
      {"EVEN(-1)", "-2"},
      {"EVEN(2)", "2"},
      {"ROUNDUP(123.456,-1)", "130"},
      {"ROUNDDOWN(123.456,-1)", "120"},
      {"ROUNDUP(-1.21,1)", "-1.3"},
      {"TRUNC(-1.29,1)", "-1.2"},
      {"TRUNC(5.5)", "5"},
      {"TRUNC(1E+100,400)", "1E+100"},
      {"SIGN(-3)&SIGN(0)&SIGN(2)", "\"-101\""},
      {"LN(0)", "#NUM!"},
      {"LOG10(1000)", "3"},
      {"LOG(8,2)", "3"},
      {"LOG(100)", "2"},
      {"LOG(8,1)", "#DIV/0!"},
      {"LOG(-1,1)", "#NUM!"},  // the domain of x before the base of 1, as Excel's cached results have it
      {"LOG(-1,2)", "#NUM!"},
      {"LOG(1000)&\" \"&LOG(0.001)", "\"3 -3\""},
      {"EXP(1)", "2.71828182845905"},
      {"ASIN(2)", "#NUM!"},
      {"ACOSH(0.5)", "#NUM!"},
      {"ATANH(1)", "#NUM!"},
      {"TANH(200)", "1"},
      {"POWER(2,10)", "1024"},
      {"POWER(0,-1)", "#DIV/0!"},
      {"DEGREES(PI())", "180"},
      {"RADIANS(180)=PI()", "TRUE"},
      {"SYD(1000,100,5,6)", "#NUM!"},
      {"SYD(1000,100,5,1)", "300"},
      {"SLN(1000,100,0)", "#DIV/0!"},
      {"SLN(1000,100,9)", "100"},
      {"ABS(\"x\")", "#VALUE!"},
      {"SQRT(\"4\")", "2"},
      // Choices and errors.
      {"CHOOSE(2,\"a\",\"b\")", "\"b\""},
      {"CHOOSE(3,1,2)", "#VALUE!"},
      {"CHOOSE(0,1,2)", "#VALUE!"},
      {"CHOOSE(2.9,1,2)", "2"},
      {"SUM(CHOOSE(2,A1,A1:A3))", "6"},
      {"IFERROR(1/0,\"x\")", "\"x\""},
      {"IFERROR(A1,\"x\")", "1"},
      {"NA()", "#N/A"},
      {"ISNA(NA())&ISERR(NA())&ISERROR(NA())", "\"TRUEFALSETRUE\""},
      {"ISNUMBER(A1)&ISTEXT(B1)&ISLOGICAL(B3)&ISNONTEXT(A1)", "\"TRUETRUETRUETRUE\""},
      {"ISBLANK(Z99)&ISBLANK(\"\")&ISREF(A1)&ISREF(1)", "\"TRUEFALSETRUEFALSE\""},
      {"AND(\"\",TRUE)", "#VALUE!"},  // a direct text that is no truth value or number
      {"OR(\"TRUE\")", "TRUE"},
      {"OR(\"1\")", "TRUE"},
      // Aggregates: references give their numbers only, direct values are coerced.
      {"COUNT(A1:C3)", "3"},
      {"COUNT(A1:C3,\"1\",\"x\",TRUE,1/0)", "5"},
      {"COUNTA(A1:C3)", "7"},
      {"AVERAGE(A1:A3)", "2"},
      {"AVERAGE(B1)", "#DIV/0!"},
      {"MAX(A1:A3,-5)&MIN(A1:A3,-5)", "\"3-5\""},
      {"MAX(B1:B2)", "0"},
      {"MAX(A1:C1)", "#DIV/0!"},
      {"PRODUCT(A1:A3,2)", "12"},
      {"SUMSQ(A1:A3)", "14"},
      {"VAR(1,2,3,4)", "1.66666666666667"},
      {"VARP(1,2,3,4)", "1.25"},
      {"STDEV(5)", "#DIV/0!"},
      {"VARP(5)", "0"},
      {"STDEVP(A1:A3)^2*3", "2"},
      {"STDEV(A1:A3)", "1"},
      // Unions of references and array constants.
      {"SUM((A1,A3))", "4"},
      {"SUM((A1:A2,A2:A3),A1)", "9"},
      {"COUNT((A1,B1,B3))", "1"},
      {"(A1,A2)+1", "#VALUE!"},
      {"SUM((A1,C1))", "#DIV/0!"},
      {"SUM({1,2;3,4})", "10"},
      {"SUM({1,\"2\",TRUE})", "1"},
      {"COUNTA({1,\"a\";#N/A,FALSE})", "4"},
      {"{5,6}+1", "6"},
      {"AND({TRUE,FALSE})", "FALSE"},
      // Known functions this engine does not compute, and unknown names.
      {"CALL(\"lib\",\"proc\",\"J\")", "#FORMULA!"},
      {"NOSUCH(1)", "#NAME?"},
  };
  // Evaluated at B5, the default position, so references into rows 1 to 3 do not touch the
  // formula's own cell.
  for (const auto& c : cases) EXPECT_EQ(eval(c.first), c.second) << c.first;
}

// Lookup, text and date functions at their edges, and arguments meant to
// make them huge or slow: each gives an error or a bounded result.
TEST_F(FormulaTest, LookupTextAndDateFunctionsAtTheirEdges) {
  // Several calls are often joined with &, so "21048576" is COUNTIF 2 followed by 1048576: "<>0"
  // also counts the blank cells of a whole column. One failing call turns the joined result into
  // its error. NETWORKDAYS for 1 to 7 January 2024 is 5 weekdays less one holiday: the repeated
  // 45292 counts once, and 45298 is a Sunday. XNPV gives 0 because 110/1.1 equals 100 after
  // exactly 365 days.
  const std::pair<const char*, const char*> cases[] = {
      {"VLOOKUP(2,A1:B3,2,FALSE)", "\"3\""},
      {"VLOOKUP(2.5,A1:A3,1)", "2"},
      {"VLOOKUP(0.5,A1:A3,1)", "#N/A"},
      {"VLOOKUP(9,A1:A3,1)", "3"},
      {"VLOOKUP(2,A1:B3,3)", "#REF!"},
      {"VLOOKUP(2,A1:B3,0)", "#VALUE!"},
      {"VLOOKUP(\"a*\",B1:B3,1,FALSE)", "\"abc\""},
      {"HLOOKUP(2,A1:C3,9)", "#REF!"},
      {"HLOOKUP(9,A1:C3,2,FALSE)", "#N/A"},
      {"MATCH(3,A1:A3,0)&MATCH(2.5,A1:A3)", "\"32\""},
      {"MATCH(1,A1:B3)", "#N/A"},
      {"INDEX(A1:C3,2,1)", "2"},
      {"INDEX(A1:C3,4,1)", "#REF!"},
      {"INDEX(A1:A3,-1)", "#VALUE!"},
      {"INDEX({1,2;3,4},2,2)", "4"},
      {"SUM(INDEX(A1:C3,0,1))", "6"},
      {"ROWS(A1:C3)*10+COLUMNS(A1:C3)", "33"},
      {"ROW(B7)&COLUMN(C1)", "\"73\""},
      {"SUM(OFFSET(A1,1,0,2,1))", "5"},
      {"OFFSET(A1,-1,0)", "#REF!"},
      {"OFFSET(A1,0,0,0,1)", "#REF!"},
      {"OFFSET(A1,1048576,0)", "#REF!"},
      {"ADDRESS(5,3)&ADDRESS(5,3,4)&ADDRESS(5,3,2,FALSE)", "\"$C$5C5R5C[3]\""},
      {"ADDRESS(0,1)", "#VALUE!"},
      {"SUM(INDIRECT(\"A1:A3\"))", "6"},
      {"INDIRECT(\"1+\")", "#REF!"},
      {"COUNTIF(A1:C3,\">1\")&COUNTIF(A:A,\"<>0\")", "\"21048576\""},
      {"SUMIF(A1:A3,\">1\")&SUMIF(A1:A3,\">1\",A1)", "\"55\""},
      {"COUNTIFS(A1:A3,\">1\",A1:A3,\"<3\")", "1"},
      {"AVERAGEIFS(A1:A3,A1:A3,\">5\")", "#DIV/0!"},
      {"SUMIFS(A1:A3,A1:A3,\">1\",B1:B3,\"<>abc\")&AVERAGEIF(A1:A3,\">1\")", "\"52.5\""},
      {"SUMIFS(A1:A3,A1:A2,\">0\")", "#VALUE!"},
      {"COUNTIFS(A1:A3,\">0\",B1:D1,\"a*\")", "#VALUE!"},
      {"COUNTBLANK(A1:C4)", "5"},
      {"LEN(\"h\xC3\xA9llo\")&MID(\"abcdef\",2,3)&LEFT(\"abc\")&RIGHT(\"abc\",5)", "\"5bcdaabc\""},
      {"MID(\"abc\",0,1)", "#VALUE!"},
      // The byte functions: a unit above U+00FF counts two bytes.
      {"LENB(\"a\xEA\xB0\x80\")&LENB(\"\")", "\"30\""},
      {"LEFTB(\"\xEA\xB0\x80" "a\",1)&\"|\"&LEFTB(\"\xEA\xB0\x80" "a\",2)&\"|\"&LEFTB(\"abc\",5)", "\"|\xEA\xB0\x80|abc\""},
      {"RIGHTB(\"\xEA\xB0\x80" "a\",1)&RIGHTB(\"\xEA\xB0\x80" "a\",2)&\"|\"&RIGHTB(\"\xEA\xB0\x80" "a\",3)&RIGHTB(\"abc\")", "\"aa|\xEA\xB0\x80" "ac\""},
      {"LEFTB(\"abc\",-1)", "#VALUE!"},
      {"LEFTB(\"abc\",1E10)&MIDB(\"abc\",2,1E10)&REPLACEB(\"abc\",2,1E10,\"X\")", "\"abcbcaX\""},
      {"MIDB(\"\xEA\xB0\x80" "a\xEA\xB0\x80\",2,3)&\"|\"&MIDB(\"a\xEA\xB0\x80" "b\",2,2)&\"|\"&MIDB(\"a\xEA\xB0\x80" "b\",2,1)&\"|\"&MIDB(\"abc\",5,1)", "\"a\xEA\xB0\x80|\xEA\xB0\x80||\""},
      {"MIDB(\"abc\",0,1)", "#VALUE!"},
      {"REPLACEB(\"\xEA\xB0\x80" "a\",2,1,\"X\")&\"|\"&REPLACEB(\"a\xEA\xB0\x80" "b\",2,2,\"X\")&\"|\"&REPLACEB(\"abc\",2,0,\"X\")&\"|\"&REPLACEB(\"abc\",9,1,\"X\")", "\"Xa|aXb|aXbc|abcX\""},
      {"REPLACEB(\"abc\",0,1,\"X\")", "#VALUE!"},
      {"FINDB(\"a\",\"\xEA\xB0\x80" "a\")&FINDB(\"b\",\"\xEA\xB0\x80" "ab\",3)&FINDB(\"a\",\"xa\",-5)", "\"342\""},
      {"FINDB(\"a\",\"abc\",10)", "#VALUE!"},
      {"SEARCHB(\"A\",\"abc\")", "#VALUE!"},
      {"FINDB(\"a\",\"\")", "#VALUE!"},
      {"ASC(\"abc\")&JUNJA(\"\xEA\xB0\x80\")", "\"abc\xEA\xB0\x80\""},
      {"REGISTERID(\"lib\",\"proc\")", "#N/A"},
      {"UPPER(\"\xC3\xA9t\xC3\xA9\")&PROPER(\"hELLO wORLD\")", "\"\xC3\x89T\xC3\x89Hello World\""},
      {"TRIM(\"  a   b  \")&\"|\"", "\"a b|\""},
      // CLEAN drops DEL and the unused C1 codes too, and keeps the euro sign.
      {"CLEAN(CHAR(7)&\"a\"&CHAR(127)&CHAR(129)&CHAR(141)&CHAR(143)&CHAR(144)&CHAR(157)&\"b\"&CHAR(128))",
       "\"ab\xE2\x82\xAC\""},
      {"SUBSTITUTE(\"aaa\",\"a\",\"b\",2)&SUBSTITUTE(\"aaa\",\"a\",\"bb\")", "\"ababbbbbb\""},
      {"FIND(\"B\",\"abcB\")&SEARCH(\"b?\",\"abcB\")&SEARCH(\"~*\",\"a*b\")", "\"422\""},
      {"FIND(\"z\",\"abc\")", "#VALUE!"},
      // The start lies inside the text: an empty text is found from there,
      // not past the end, and a text is never found in an empty one.
      {"FIND(\"\",\"abc\",3)&SEARCH(\"\",\"abc\",2)", "\"32\""},
      {"FIND(\"\",\"abc\",4)", "#VALUE!"},
      {"SEARCH(\"\",\"abc\",4)", "#VALUE!"},
      {"FIND(\"\",\"\")", "#VALUE!"},
      {"SEARCH(\"a\",\"\")", "#VALUE!"},
      {"REPT(\"ab\",3)", "\"ababab\""},
      {"REPT(\"ab\",1E9)", "#VALUE!"},
      {"CHAR(65)&CODE(\"A\")&CHAR(128)", "\"A65\xE2\x82\xAC\""},
      {"CHAR(0)", "#VALUE!"},
      {"FIXED(1234.567,1)&\" \"&DOLLAR(-1234.567)", "\"1,234.6 ($1,234.57)\""},
      {"FIXED(1,128)", "#VALUE!"},
      // DOLLAR and WON through their currency formats: the sign picks the
      // section, also for an amount that rounds to nothing; WON shows whole
      // amounts unless given a count, the locale's digits for an empty one.
      {"DOLLAR(1234.5)&\" \"&DOLLAR(-0.001)&\" \"&DOLLAR(1234.5,-2)&\" \"&DOLLAR(0.5,0)", "\"$1,234.50 ($0.00) $1,200 $1\""},
      {"WON(1234.5)&\" \"&WON(-1234.5,1)&\" \"&WON(1234.5,)&\" \"&WON(-0.2)", "\"$1,235 ($1,234.5) $1,234.50 ($0)\""},
      {"DOLLAR(1,128)", "#VALUE!"},
      {"WON(1,128)", "#VALUE!"},
      {"ROMAN(1999)&ROMAN(499,4)&ROMAN(0)", "\"MCMXCIXID\""},
      {"ROMAN(4000)", "#VALUE!"},
      {"ROMAN(499)&\"|\"&ROMAN(499,1)&\"|\"&ROMAN(499,TRUE)&\"|\"&ROMAN(499,FALSE)",
       "\"CDXCIX|LDVLIV|CDXCIX|ID\""},
      {"VALUE(\"1,234.5\")&VALUE(\"12%\")", "\"1234.50.12\""},
      {"VALUE(\"abc\")", "#VALUE!"},
      {"DATE(2024,2,29)&\" \"&DATE(1900,3,0)&\" \"&DATE(2024,13,1)", "\"45351 60 45658\""},
      {"DATE(10000,1,1)", "#NUM!"},
      {"DATE(9999,13,-1)", "#NUM!"},
      {"YEAR(45351)&MONTH(45351)&DAY(45351)", "\"2024229\""},
      {"DAY(60)&MONTH(60)", "\"292\""},
      {"YEAR(-1)", "#NUM!"},
      {"WEEKDAY(45292)&WEEKDAY(45292,2)&WEEKDAY(45292,3)", "\"210\""},
      {"WEEKDAY(45292,4)", "#NUM!"},
      {"WEEKDAY(45292,11)", "#NUM!"},  // types 1 to 3 only
      {"WEEKDAY(45292,16)", "#NUM!"},
      {"TIME(25,0,0)*24", "1"},
      {"HOUR(0.75)&MINUTE(0.75+1/1440)&SECOND(1/86400*59.6)", "\"1810\""},
      {"DAYS360(DATE(2024,1,31),DATE(2024,3,31))&\" \"&DAYS360(DATE(2024,1,15),DATE(2024,3,31))", "\"60 76\""},
      {"DATEVALUE(\"2024-01-01\")", "45292"},
      // Add-in functions called by name, and their refusals.
      {"GCD(12,18)&LCM(4,6)&LCM(0,5)", "\"6120\""},
      {"LCM(-1,2)", "#NUM!"},
      {"LCM(2^52,3)", "#NUM!"},
      {"MROUND(10,3)&QUOTIENT(7,2)&ISO.CEILING(-4.5,2)", "\"93-4\""},
      {"MROUND(5,-2)", "#NUM!"},
      {"ISEVEN(TRUE)", "#VALUE!"},
      {"EDATE(45322,1)&\" \"&EOMONTH(45292,1)", "\"45351 45351\""},
      {"DEC2BIN(-512)&\" \"&DEC2HEX(255,4)&\" \"&HEX2DEC(\"FFFFFFFFFF\")", "\"1000000000 00FF -1\""},
      {"DEC2BIN(512)", "#NUM!"},
      {"HEX2DEC(\"G\")", "#NUM!"},
      {"HEX2BIN(\"FFFFFFFE00\")&\" \"&OCT2HEX(\"7777777777\")&\" \"&BIN2OCT(101,5)",
       "\"1000000000 FFFFFFFFFF 00005\""},
      {"HEX2BIN(\"200\")", "#NUM!"},
      {"BIN2DEC(TRUE)", "#VALUE!"},
      {"BIN2HEX(NA())", "#N/A"},
      // Financial functions.
      {"ROUND(PMT(0.1/12,12,1000),6)", "-87.915887"},
      {"ROUND(PV(0.05,10,-100),6)&\" \"&ROUND(FV(0.05,10,-100),6)", "\"772.173493 1257.789254\""},
      {"ROUND(NPER(0.01,-100,1000),6)", "10.588644"},
      {"ROUND(RATE(10,-100,800),8)", "0.04277498"},
      {"ROUND(IRR({-100,60,60}),8)", "0.13066239"},
      {"IRR({100,60})", "#NUM!"},
      {"ROUND(MIRR({-100,60,60},0.1,0.1),8)", "0.12249722"},
      {"MIRR({-100,-60,0},0.1,0.1)", "#DIV/0!"},  // no positive flow
      {"MIRR({100,60},0.1,0.1)", "#DIV/0!"},      // no negative flow
      {"ROUND(NPV(0.1,100,100),6)", "173.553719"},
      {"DDB(100,10,4,3)&\" \"&DB(1000,100,5,1)", "\"12.5 369\""},
      {"PMT(-1,1,100)", "#NUM!"},
      {"VDB(2400,300,10,0,1)&\" \"&ROUND(VDB(2400,300,10,0,10),6)", "\"480 2100\""},
      {"VDB(2400,300,10,0,11)", "#NUM!"},
      {"IPMT(0.1,0,3,100)", "#NUM!"},
      // Statistical and information functions.
      {"AVERAGEA(A1:B3)&\" \"&MAXA(B1:B3)&MINA(A1:B3)", "\"1.16666666666667 10\""},
      {"ROUND(NORMSDIST(1.96),8)&\" \"&ROUND(NORMSINV(0.975),8)", "\"0.9750021 1.95996398\""},
      {"NORMSINV(-0.1)&NORMSINV(1.1)", "#NUM!"},
      {"NORMINV(0.5,3,0)", "#NUM!"},
      {"ROUND(NORMSINV(1E-300),6)", "-37.047096"},
      {"COMBIN(10,3)&\" \"&PERMUT(10,3)", "\"120 720\""},
      {"COMBIN(3,4)", "#NUM!"},
      {"COMBIN(10000,5000)", "#NUM!"},
      {"ROUND(BINOMDIST(3,10,0.5,FALSE),8)&\" \"&ROUND(POISSON(2,3,TRUE),8)", "\"0.1171875 0.42319008\""},
      {"BINOMDIST(3,2,0.5,TRUE)", "#NUM!"},
      {"POISSON(1E9,1E9,TRUE)", "1"},
      {"ROUND(GAMMALN(10),8)&\" \"&GEOMEAN(2,8)&\" \"&TRIMMEAN({1,2,3,4,100},0.4)", "\"12.80182748 4 3\""},
      {"TYPE(1)&TYPE(\"a\")&TYPE(TRUE)&\" \"&TYPE(1/0)&\" \"&TYPE({1,2})", "\"124 16 64\""},
      {"ERROR.TYPE(1/0)&ERROR.TYPE(NA())", "\"27\""},
      {"ERROR.TYPE(1)", "#N/A"},
      {"TEXT(1234.5,\"#,##0.00\")&\"|\"&TEXT(0.5,\"0%\")&\"|\"&TEXT(45292,\"yyyyy-mm-dddd\")", "\"1,234.50|50%|2024-01-Monday\""},
      {"TEXT(1/3,\"General\")&\"|\"&TEXT(123456789012,\"General\")&\"|\"&TEXT(\"abc\",\"0\")&\"|\"&TEXT(1,\"\")", "\"0.333333333|1.23457E+11|abc|\""},
      {"TEXT(-1,\"yyyy\")", "#VALUE!"},
      // Text and logical values take the format's text section, else stay as they are.
      {"TEXT(\"jello\",\";;;\"\"hi\"\"\")&\"|\"&TEXT(\"jello\",\";;;-@-@\")&\"|\"&TEXT(TRUE,\"General\")&\"|\"&"
       "TEXT(FALSE,\";;;-@-\")&\"|\"&TEXT(TRUE,\"0.00\")",
       "\"hi|-jello-jello|TRUE|-FALSE-|TRUE\""},
      // The financial add-in.
      {"YEARFRAC(36526,36891,1)=365/366", "TRUE"},
      {"YEARFRAC(36526,36891,5)", "#NUM!"},
      {"YEARFRAC(36891,36526,0)=YEARFRAC(36526,36891,0)", "TRUE"},
      {"COUPNCD(DATE(2024,1,15),DATE(2025,3,31),2)=DATE(2024,3,31)", "TRUE"},
      {"COUPPCD(DATE(2024,4,15),DATE(2025,3,31),2)=DATE(2024,3,31)", "TRUE"},
      {"COUPNCD(DATE(2024,4,15),DATE(2025,3,31),2)=DATE(2024,9,30)", "TRUE"},
      {"COUPNUM(DATE(2024,1,15),DATE(2025,3,31),2)", "3"},
      {"COUPNUM(DATE(2025,3,31),DATE(2024,1,15),2)", "#NUM!"},
      {"COUPNUM(DATE(2024,1,15),DATE(2025,3,31),3)", "#NUM!"},
      {"TBILLPRICE(45292,45292+90,0.05)&\" \"&TBILLPRICE(45292,45292+400,0.05)", "#NUM!"},
      {"TBILLPRICE(45292,45292+90,0.05)", "98.75"},
      {"ROUND(CUMIPMT(0.01,12,1000,1,12,0),6)", "-66.185464"},
      {"CUMIPMT(0.01,12,1000,1,13,0)", "#NUM!"},
      {"ROUND(ACCRINTM(DATE(2024,1,1),DATE(2024,7,1),0.1,1000,0),6)", "50"},
      // Complex numbers and the error function.
      {"COMPLEX(3,4)&\" \"&COMPLEX(0,-1,\"j\")&\" \"&IMSUM(\"1+i\",\"2-3i\",4)", "\"3+4i -j 7-2i\""},
      {"IMABS(\"3+4i\")&\" \"&IMREAL(\"-2.5i\")&\" \"&IMAGINARY(\"-2.5i\")", "\"5 0 -2.5\""},
      {"IMPRODUCT(\"1+i\",\"1-i\")&\" \"&IMDIV(\"-238+240i\",\"10+24i\")", "\"2 5+12i\""},
      {"IMSUM(\"1+i\",\"1+j\")", "#NUM!"},
      {"IMDIV(\"1+i\",0)", "#NUM!"},
      {"IMLN(0)", "#NUM!"},
      {"IMREAL(\"3+4k\")", "#NUM!"},
      {"COMPLEX(1,1,\"k\")", "#VALUE!"},
      {"ROUND(ERF(1),10)&\" \"&ERF(0)&\" \"&ROUND(ERFC(2),12)", "\"0.8427007929 0 0.004677734981\""},
      // Working days, week numbers and dated cash flows.
      {"NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31))&\" \"&NETWORKDAYS(DATE(2024,1,31),DATE(2024,1,1))", "\"23 -23\""},
      {"NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,7),{45292,45292,45298})", "4"},
      {"WORKDAY(DATE(2024,1,5),1)=DATE(2024,1,8)", "TRUE"},
      {"WORKDAY(DATE(2024,1,8),-1)=DATE(2024,1,5)", "TRUE"},
      {"WORKDAY(DATE(2024,1,5),1,DATE(2024,1,8))=DATE(2024,1,9)", "TRUE"},
      {"WORKDAY(1,1E9)", "#NUM!"},
      {"WEEKNUM(DATE(2024,1,6))&WEEKNUM(DATE(2024,1,7))&\" \"&WEEKNUM(DATE(2024,1,7),2)&\" \"&WEEKNUM(DATE(2021,1,1),21)", "\"12 1 53\""},
      {"ROUND(XNPV(0.1,{-100,110},{45292,45657}),6)", "0"},
      {"ROUND(XIRR({-100,110},{45292,45657}),8)", "0.1"},
      {"XIRR({100,110},{45292,45658})", "#NUM!"},
  };
  // Serial 60 is 29 February 1900 in this date system, which is why DATE(1900,3,0) gives 60 and
  // DAY(60)&MONTH(60) reads "292". Dates in the table are built on that count, for example 45292
  // for 1 January 2024, a Monday.
  for (const auto& c : cases) EXPECT_EQ(eval(c.first), c.second) << c.first;
}

// The inverse normal's ends are numbers a cell keeps, one step inside the
// largest double's bound (which itself would become #NUM! when stored).
TEST_F(FormulaTest, TheInverseNormalAtZeroAndOneIsTheLargestNumberACellKeeps) {
  // The expected values are doubles rather than texts, because 15 digits cannot separate these
  // numbers from the largest double: both would show as 1.79769313486232E+308.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"NORMSINV(0)", -1.7976931348623153e308},
      {"NORMSINV(1)", 1.7976931348623153e308},
      {"NORMINV(0,0,1)", -1.7976931348623153e308},
      {"NORMINV(1,0,1)", 1.7976931348623153e308},
  };
  // Calls evaluate instead of eval to get at the operand itself; eval would have rounded the
  // number to text.
  for (const auto& c : cases) {
    xlsOperand r;
    ASSERT_EQ(evaluate(c.text, &r), 0) << c.text;
    // The type is asserted before the number is read, since an error operand keeps its code in the
    // same field and would otherwise be compared as if it were a value.
    ASSERT_EQ(r.type, xlsOperand::kNumber) << c.text << " " << show(r);
    EXPECT_EQ(r.number, c.value) << c.text;
    // Strictly below the largest double: IsFiniteDouble treats that bound itself as not finite, as
    // the numeric helper test shows.
    EXPECT_LT(std::fabs(r.number), DBL_MAX) << c.text;
  }
  EXPECT_EQ(eval("NORMSINV(0)"), "-1.79769313486232E+308");
}

// Checks the jump tokens that make IF and CHOOSE run a single branch, first by their positions in
// the chain and then by results.
TEST_F(FormulaTest, IfAndChooseJumpToTheChosenValue) {
  xlsFormulaParser parser;
  xlsFormula f;
  ASSERT_EQ(parser.parse("IF(A1,2,3)", 4, 1, &f), 0);
  // condition, IF jump, 2, goto, 3, goto, the call
  ASSERT_EQ(f.tokens.size(), 7u);
  // Jumps are absolute indices into tokens. The condition's jump leads to 4, the value used when
  // it is false. The two gotos lead to 7, one past the last token, so the call token at index 6 is
  // skipped once a branch has left its value.
  EXPECT_EQ(f.tokens[1].attr, kAttrIf);
  EXPECT_EQ(f.tokens[1].jump, 4);
  EXPECT_EQ(f.tokens[3].jump, 7);
  EXPECT_EQ(f.tokens[5].jump, 7);
  // CHOOSE(2,1/0,5) gives 5, so the error in the branch not chosen has no effect. An omitted value
  // is the number 0 and not an empty cell, so IF(1,,2)="" is FALSE although Z99="" is TRUE.
  // IF(IF(A1,0,1),...) has an inner result of 0, takes the CHOOSE branch and ends as "c!".
  const std::pair<const char*, const char*> cases[] = {
      {"IF(0,1)", "FALSE"},
      {"IF(1,,2)", "0"},
      {"IF(0,1,)", "0"},
      {"IF(1,,2)=\"\"", "FALSE"},
      {"IF(C1,1,2)", "#DIV/0!"},
      {"IF(\"x\",1,2)", "#VALUE!"},
      {"CHOOSE(2,1/0,5)", "5"},
      {"CHOOSE(\"x\",1,2)", "#VALUE!"},
      {"CHOOSE(C1,1,2)", "#DIV/0!"},
      {"CHOOSE(4,1,2,3)", "#VALUE!"},
      {"CHOOSE(3,1,2,)", "0"},
      {"IF(IF(A1,0,1),\"a\",CHOOSE(2,\"b\",\"c\"))&\"!\"", "\"c!\""},
      {"SUM(IF(A1,A1:A3,0))", "6"},
      {"IF(A1,IF(0,1),CHOOSE(1,3,4))", "FALSE"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.first), c.second) << c.first;
  // The jumps survive a copy and render no text.
  xlsFormula nested;
  // Nested jumps are the harder case for a copy: since the targets are indices, they stay valid in
  // the copied chain as long as it keeps the same tokens in the same order.
  ASSERT_EQ(parser.parse("IF(A1,IF(B3,1,2),CHOOSE(2,3,4))", 4, 1, &nested), 0);
  xlsFormula copy(nested);
  EXPECT_EQ(copy.toText(), "IF(A1,IF(B3,1,2),CHOOSE(2,3,4))");
  xlsCalculator calc(&cells);
  xlsOperand r;
  // A1 is 1 and B3 is TRUE, so both conditions lead to the first value and the copy gives 1.
  calc.evaluate(copy, 4, 1, &r);
  EXPECT_EQ(show(r), "1");
}

// The numbers after the text are the row and column evaluated at, then the row and column parsed
// at. Where the last two are left out the text is parsed at B5, so a differing row moves the
// relative references.
TEST_F(FormulaTest, ImplicitIntersectionAndRelativeReferences) {
  // A1:A3 read from row 2 gives A2; from row 5 there is no cell in common.
  EXPECT_EQ(eval("$A$1:$A$3*1", 1, 4, 1, 4), "2");
  // Row 5 lies outside A1:A3, so no single cell can stand for the area and the operator gets
  // #VALUE! in place of an arbitrary member.
  EXPECT_EQ(eval("$A$1:$A$3*1", 4, 4, 4, 4), "#VALUE!");
  // Parsed at B5, "A1" means four rows up, one column left; at B6 it is A2.
  EXPECT_EQ(eval("A1", 5, 1), "2");
  // The counterpart of the line above: a reference fixed by dollar signs still reads A1 from B6,
  // where the relative one has moved to A2.
  EXPECT_EQ(eval("$A$1", 5, 1), "1");
  // Moved above the first row the reference is no cell.
  EXPECT_EQ(eval("A1", 0, 1), "#REF!");
}

// An array formula's result: a matrix as {a,b;c,d}, a single value as shown.
std::string showArray(const xlsOperand& v) {
  // Single results go through show unchanged, so a case can tell a 1 x 1 outcome from a matrix:
  // A2*3 must give 6, not {6}.
  if (v.type != xlsOperand::kArray) return show(v);
  std::string out = "{";
  for (int32_t i = 0; i < v.arrayRows; ++i) {
    for (int32_t j = 0; j < v.arrayColumns; ++j) {
      if (j > 0) out += ",";
      // Items are stored row by row, so place (i, j) is at i * columns + j; in a 2 x 2 matrix, row
      // 1, column 0 is item 2. The cast comes before the product so that it is computed in size_t.
      out += show(v.items[static_cast<size_t>(i) * v.arrayColumns + j]);
    }
    // Ends each row with a semicolon and the last one with the closing brace, which gives the same
    // form as an array constant in a formula.
    out += i + 1 < v.arrayRows ? ";" : "}";
  }
  return out;
}

// Operators and value arguments run once per place, and operands of different shapes are spread
// first: {3;4}*{5,6} becomes 15, 18 over 20, 24. Arguments that accept references take the area
// whole, so SUM still returns one value. Areas too large to spread end as #VALUE! and are not
// computed.
TEST_F(FormulaTest, ArrayFormulasSpreadOperatorsAndIf) {
  // A1:A3 = 1, 2, 3; B1:B3 = "abc", "3", TRUE; C1 = #DIV/0!.
  const std::pair<const char*, const char*> cases[] = {
      {"A1:A3*2", "{2;4;6}"},
      {"-A1:A3", "{-1;-2;-3}"},
      {"A1:A3>1", "{FALSE;TRUE;TRUE}"},
      {"SUM(A1:A3*A1:A3)", "14"},
      {"A1:A3&\"x\"", "{\"1x\";\"2x\";\"3x\"}"},
      {"A1:A3+B1:B3", "{#VALUE!;5;4}"},               // text that is no number, "3", TRUE
      {"{1,2,3,4}*{5,6,7,8}", "{5,12,21,32}"},
      {"{3;4}*{5,6}", "{15,18;20,24}"},                // a column and a row spread to 2 x 2
      {"{1,2,3}+{10,20}", "{11,22,#N/A}"},             // past the shorter one: #N/A
      {"IF(A1:A3>1,A1:A3*10,-1)", "{-1;20;30}"},
      {"IF(A1:A3>1,A1:A3)", "{FALSE;2;3}"},             // no else value: FALSE
      {"SUM(IF(A1:A3>1,A1:A3))", "5"},                 // FALSE is passed over
      {"MAX(IF(A1:A3<3,A1:A3*5))", "10"},
      {"IF({1,0,1},\"y\",\"n\")", "{\"y\",\"n\",\"y\"}"},
      {"IF(C1:C2,1,2)", "{#DIV/0!;2}"},                // an error condition gives its error
      {"A1:A2", "{1;2}"},
      {"ABS(-A1:A3)", "{1;2;3}"},                      // a value argument runs per place
      {"LEN(B1:B2)", "{3;1}"},
      {"SUM(LEN(B1:B2))", "4"},
      {"ROUND(A1:A3/4,1)", "{0.3;0.5;0.8}"},
      {"MOD({5,6,7},A2:A3)", "{1,0,1;2,0,1}"},         // a row and a column spread together
      {"LARGE(A1:A3*2,1)", "6"},                       // a reference argument takes it whole
      {"ISERROR(A1:A3/{1;0;1})", "{FALSE;TRUE;FALSE}"},
      {"IFERROR(A1:A3/{1;0;1},A1:A3*10)", "{1;20;3}"},  // both of its arguments spread
      {"IFERROR(C1,A1:A2)", "{1;2}"},
      {"A2*3", "6"},                                   // single values stay single
      {"SUM(A1:XFD1048576*1)", "#VALUE!"},             // too large to spread
      {"SUM(A1:A1000+A1:XFD1)", "#VALUE!"},            // a column over a row: too large
  };
  for (const auto& c : cases) {
    // Parsing is the same as for an ordinary formula; no flag marks the text as an array formula.
    xlsFormula f;
    xlsFormulaParser parser;
    ASSERT_EQ(parser.parse(c.first, 4, 1, &f), 0) << c.first;
    xlsCalculator calc(&cells);
    xlsOperand r;
    // The choice of evaluateArray over evaluate is what makes areas spread instead of being
    // reduced to the cell in the formula's row or column.
    calc.evaluateArray(f, 4, 1, &r);
    EXPECT_EQ(showArray(r), c.second) << c.first;
  }
  // Outside an array formula the same text reads single values.
  EXPECT_EQ(eval("SUM(A1:A3*A1:A3)"), "#VALUE!");
  // Evaluated in row 2, the area stands for A2, so the result is the single value 2*2 = 4. The
  // line before runs in row 5, which shares no row with the area.
  EXPECT_EQ(eval("A1:A3*2", 1, 1, 1, 1), "4");
}

// The optimizer lays faster typed tokens over the generic chain. Three checks follow: which tokens
// it picks, the edge values of the fused ones, and agreement with the plain chain over many
// operand kinds.
TEST_F(FormulaTest, OptimizedPlansComputeAsThePlainTokens) {
  cells.setNumber("D1", 0);
  // The two huge values of opposite sign make sums, differences and products leave the range of a
  // double, and D1 gives a zero divisor, so the fused tokens meet overflow and division by zero in
  // the comparison loop.
  cells.setNumber("D2", 1e308);
  cells.setNumber("D3", -1e308);
  // The typed token laid over each token of the chain, by class id ("-":
  // the generic token runs, or the place is taken by the fused token before it).
  const std::pair<const char*, const char*> plans[] = {
      {"A1+B1", "17,116,-"},           // B1 and + fused, fully relative
      {"A1+2", "17,101,71"},           // constants are not fused
      {"-A1", "119,-"},                //
      {"-$A$1", "111,-"},              // the general form
      {"A1+$B$1", "17,108,-"},         //
      {"SQRT(A1)", "120,-"},           //
      {"NORMSDIST(B2)", "121,-"},      //
      {"SQRT(A1+1)", "17,101,71,95"},  // the last token before SQRT is no reference
      {"SQRT($A$1)", "107,95"},        // a function takes only a fully relative reference
      {"A1*A2/A3-D1", "17,117,-,122,-,118,-"},
      // IF takes its operands as given (it may hand on a reference); A1 and + fuse
      {"IF(A1,A2,A3)+A1", "-,-,-,-,-,-,-,116,-"},
      {"$A$1:A2+A1", "-,116,-"},  // the area is no value reference
      {"A1+(B1)", "17,17,71"},    // the parentheses stay between reference and operator
      {"SUM(A1)", ""},            // a reference argument stays: nothing typed
      {"ABS(A1)&\"a\"\"b\"", "17,91,85,78"},
      {"IF(A1,,TRUE)", "-,-,83,-,84,-,-"},
      {"ISBLANK(A1)", ""},  // tells an empty cell from an empty value: A1 stays a reference
      {"RAND()*#DIV/0!", "93,86,73"},
      {"2^3%", "101,101,81,75"},
  };
  xlsFormulaParser parser;
  for (const auto& p : plans) {
    xlsFormula f;
    ASSERT_EQ(parser.parse(p.first, 4, 1, &f), 0) << p.first;
    // Optimizing fills typed beside the existing tokens, which stay in place for the entries that
    // have no typed form.
    xlsOptimizedFormulaManager::optimize(&f);
    std::string plan;
    for (size_t i = 0; i < f.typed.size(); ++i) {
      // Builds a list in token order. A1*A2/A3-D1 has seven tokens and gives seven entries, where
      // each dash after a fused id is the operator it already covers. When nothing was typed the
      // list is empty, not a row of dashes.
      plan += i ? "," : "";
      plan += f.typed[i] ? std::to_string(f.typed[i]->getClassId()) : "-";
    }
    EXPECT_EQ(plan, p.second) << p.first;
  }
  // The edge cases of the fused tokens, through the fused token itself.
  cells.setNumber("E1", 0);
  // A negative number in E2 serves both as a root outside the domain and as a value whose sign
  // changes: -E2 is 4 and A1-$E$2 is 1+4 = 5.
  cells.setNumber("E2", -4);
  // The class id names the fused token that has to appear in the plan, and the value is what it
  // must compute.
  const struct {
    const char* text;
    int32_t classId;
    const char* value;
  } edges[] = {
      {"A1/E1", 122, "#DIV/0!"}, {"A1/$E$1", 112, "#DIV/0!"}, {"SQRT(E2)", 120, "#NUM!"},
      {"-E2", 119, "4"},         {"A1-$E$2", 110, "5"},      {"NORMSDIST(E1)", 121, "0.5"},
  };
  for (const auto& e : edges) {
    xlsFormula f;
    ASSERT_EQ(parser.parse(e.text, 0, 0, &f), 0) << e.text;
    xlsOptimizedFormulaManager::optimize(&f);
    bool found = false;
    // Entries without a typed token are null, so the pointer is tested first. Without this check a
    // right value could come from the generic tokens, and the fused one would go unexercised.
    for (const auto& t : f.typed) found = found || (t && t->getClassId() == e.classId);
    EXPECT_TRUE(found) << e.text;
    xlsCalculator c(&cells);
    xlsOperand r;
    c.evaluate(f, 0, 0, &r);
    EXPECT_EQ(show(r), e.value) << e.text;
  }
  // Over every kind of value the optimized chain gives the plain chain's result.
  const char* const refs[] = {"A1", "A2", "B1", "B2", "B3", "C1", "D1", "D2", "D3", "Z9"};
  // One reference per kind of value: numbers, a word, a numeric text, TRUE, an error, zero, both
  // huge numbers and the empty Z9. Ten by ten references over eight shapes make 800 formulas, each
  // compared at two positions.
  const char* const shapes[] = {"{0}+{1}", "{0}-{1}", "{0}*{1}", "{0}/{1}", "-{0}",
                                "SQRT({0})", "NORMSDIST({0})", "{0}*{1}+{1}/{0}-{0}"};
  // One calculator serves the whole loop, so the comparison also covers plain and optimized chains
  // run alternately on the same object.
  xlsCalculator calc(&cells);
  for (const char* shape : shapes) {
    for (const char* a : refs) {
      for (const char* b : refs) {
        std::string text = shape;
        // Replaces until no placeholder is left, as the last shape uses each of them several
        // times. The loop ends because the inserted addresses contain no braces.
        for (size_t at; (at = text.find("{0}")) != std::string::npos;) text.replace(at, 3, a);
        for (size_t at; (at = text.find("{1}")) != std::string::npos;) text.replace(at, 3, b);
        xlsFormula plain;
        ASSERT_EQ(parser.parse(text, 4, 1, &plain), 0) << text;
        // The copy is taken before optimizing, so plain keeps an untyped chain and remains the
        // reference result.
        xlsFormula fast = plain;
        xlsOptimizedFormulaManager::optimize(&fast);
        xlsOperand x, y;
        calc.evaluate(plain, 4, 1, &x);
        calc.evaluate(fast, 4, 1, &y);
        // Compared through show, so an error must be the same error and not merely an error;
        // numbers are compared to 15 digits.
        EXPECT_EQ(show(x), show(y)) << text;
        // Moved to another cell the relative references still agree.
        calc.evaluate(plain, 5, 2, &x);
        // One row down and one column right of the parse position, so what was A1 now reads B2.
        // Fused tokens therefore have to work out the cell at evaluation time and may not keep the
        // one seen when optimizing.
        calc.evaluate(fast, 5, 2, &y);
        EXPECT_EQ(show(x), show(y)) << text << " moved";
      }
    }
  }
}

// In this mode a text operand counts as 0 even if it looks like a number, so "3"+1 is 1 where the
// ordinary mode gives 4.
TEST_F(FormulaTest, AlternateEvaluationCountsTextAsZero) {
  alternate = true;
  EXPECT_EQ(eval("\"3\"+1"), "1");
  EXPECT_EQ(eval("1&2"), "#VALUE!");
  EXPECT_EQ(eval("\"a\"=0"), "TRUE");
  // MOD of whole numbers, the remainder taking the dividend's sign; a
  // divisor that truncates to 0 divides by 0.
  EXPECT_EQ(eval("MOD(-7,3)"), "-1");
  // Both operands lose their fraction before the division: 7.9 and -3.5 become 7 and -3, and 7 =
  // (-3)*(-2) + 1.
  EXPECT_EQ(eval("MOD(7.9,-3.5)"), "1");
  EXPECT_EQ(eval("MOD(5,0.5)"), "#DIV/0!");
  // SUBTOTAL takes a truth value as 1 and a text as 0 then: B1:B3 hold
  // "abc", "3" and TRUE.
  EXPECT_EQ(eval("SUBTOTAL(9,B1:B3)"), "1");
  // Function 2 counts, so texts and the truth value now add to the three numbers: 6 here against 3
  // in the ordinary mode below.
  EXPECT_EQ(eval("SUBTOTAL(2,A1:B3)"), "6");
  // Takes effect at the next call, because the mode is handed to a new calculator each time.
  alternate = false;
  EXPECT_EQ(eval("SUBTOTAL(9,B1:B3)"), "0");
  EXPECT_EQ(eval("SUBTOTAL(2,A1:B3)"), "3");
}

TEST(FormulaText, RendersBackAsWritten) {
  // The right column is normalised text: function names and cell letters in capitals, blanks
  // dropped, numbers in their own format. Names that are not functions keep their letters, and the
  // space between two references stays because it is the intersection operator. "1+" is accepted
  // with its trailing operator dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"1+2*3", "1+2*3"},
      {"(1+2)*3", "(1+2)*3"},
      {"((1))", "((1))"},
      {"-A1", "-A1"},
      {"50%", "50%"},
      {" 1 + 2 ", "1+2"},
      {"$A$1:B$2+$C3", "$A$1:B$2+$C3"},
      {"A1:B2 C3", "A1:B2 C3"},
      {"sum(a1, ,2)", "SUM(A1,,2)"},
      {"SUM(1,)", "SUM(1,)"},
      {"IF(A1,\"x\"\"y\",FALSE)", "IF(A1,\"x\"\"y\",FALSE)"},
      {"#DIV/0!&#n/a", "#DIV/0!&#N/A"},
      {"1.5E-7+1E+20+0.1", "0.00000015+1E+20+0.1"},
      {"XFD1048576", "XFD1048576"},
      {"MyName*2", "MyName*2"},
      {"foo(1)", "FOO(1)"},
      {"1<=2", "1<=2"},
      {"1+", "1"},
      {"SUM(A:A,$B:$C)+SUM(1:1,$2:$3)", "SUM(A:A,$B:$C)+SUM(1:1,$2:$3)"},
  };
  for (const auto& c : cases) {
    xlsFormula f;
    xlsFormulaParser parser;
    ASSERT_EQ(parser.parse(c.first, 0, 0, &f), 0) << c.first;
    // Rendered at the position it was parsed at, which is A1 here, so relative references come
    // back as typed.
    EXPECT_EQ(f.toText(), c.second) << c.first;
  }
}

TEST(FormulaText, ArrayConstantsAndUnions) {
  // Blanks inside the braces are dropped and constants normalised, while the parentheses around a
  // union stay: without them, SUM((A1,B2:C3),D4) would have three arguments instead of two.
  const std::pair<const char*, const char*> cases[] = {
      {"{1,2;3,4}", "{1,2;3,4}"},
      {"{ \"a\"\"b\" , true ; #n/a , -1.5E+20 }", "{\"a\"\"b\",TRUE;#N/A,-1.5E+20}"},
      {"SUM((A1,B2:C3),D4)", "SUM((A1,B2:C3),D4)"},
      {"A1,B2", "A1,B2"},
  };
  xlsFormulaParser parser;
  for (const auto& c : cases) {
    xlsFormula f;
    ASSERT_EQ(parser.parse(c.first, 0, 0, &f), 0) << c.first;
    EXPECT_EQ(f.toText(), c.second) << c.first;
    // A copy of the chain owns its own matrix.
    xlsFormula copy = f;
    // Clearing the original first is what gives the next line its force: a matrix shared between
    // the two would be gone by the time the copy is rendered.
    f.tokens.clear();
    EXPECT_EQ(copy.toText(), c.second);
  }
  // Rows of unequal length, unclosed braces, a reference, two values without a separator, an empty
  // matrix, an open string and nested braces.
  const char* const bad[] = {"{1,2;3}", "{1,", "{A1}", "{1 2}", "{}", "{\"x}", "{1;{2}}"};
  for (const char* text : bad) {
    xlsFormula f;
    EXPECT_NE(parser.parse(text, 0, 0, &f), 0) << text;
    // A failed parse must leave an empty chain, so that tokens read before the error cannot be
    // evaluated by mistake.
    EXPECT_TRUE(f.tokens.empty()) << text;
  }
}

// The same formula is read in one set of separators and written in two, which shows that the token
// chain itself keeps none of them.
TEST(FormulaText, SeparatorsOfALocale) {
  xlsFormulaSeparators semicolon;
  // The semicolon serves both as argument and as array row separator; the braces tell which is
  // meant. The comma is the decimal sign, so it cannot separate anything.
  semicolon.argument = ';';
  semicolon.arrayColumn = '.';
  semicolon.arrayRow = ';';
  semicolon.decimal = ',';
  // In {1.2;3,5.4} the dot parts columns and the comma is decimal, so the rows are 1, 2 and 3.5,
  // 4. The text ",5" shows that a number may begin with the decimal sign; it is written back with
  // a leading zero.
  const char* const cases[][3] = {
      // text in the locale's form, as written back with the defaults, with the locale's
      {"SUM(1,5;2)", "SUM(1.5,2)", "SUM(1,5;2)"},
      {"{1.2;3,5.4}", "{1,2;3.5,4}", "{1.2;3,5.4}"},
      {"SUM((A1;B2);C3)", "SUM((A1,B2),C3)", "SUM((A1;B2);C3)"},
      {"A1;B2", "A1,B2", "A1;B2"},
      {",5+IF(1;2)", "0.5+IF(1,2)", "0,5+IF(1;2)"},
  };
  xlsFormulaParser parser;
  parser.setSeparators(semicolon);
  for (const auto& c : cases) {
    xlsFormula f;
    ASSERT_EQ(parser.parse(c[0], 0, 0, &f), 0) << c[0];
    EXPECT_EQ(f.toText(), c[1]) << c[0];
    // The first two arguments are the position to render at, needed before the separators can be
    // given; they match the parse position.
    EXPECT_EQ(f.toText(0, 0, semicolon), c[2]) << c[0];
  }
  xlsFormula f;
  // The comma in SUM(1,2) fits the decimal sign of this locale, so the refusal comes from 1.5.
  EXPECT_NE(parser.parse("SUM(1,2)+1.5", 0, 0, &f), 0);  // "." is no decimal separator here
  // The en-US locale table gives the default separators.
  const xlsFormulaSeparators en = xlsFormulaSeparators::locale();
  EXPECT_EQ(en.argument, ',');
  EXPECT_EQ(en.decimal, '.');
}

TEST(FormulaText, ParseErrorsHaveCodes) {
  // The first member is a std::string because two texts are assembled from repeated characters.
  // ROUND(1,2,3) reports a missing parenthesis, not a surplus argument: after the last argument
  // the function allows, ")" is the one thing accepted. XFE1 and A1048577 lie one column and one
  // row past the grid.
  const std::pair<std::string, int16_t> cases[] = {
      {"", kParseIncomplete},         {"1)", kParseIncomplete},
      {"( )", kParseUnexpected},      {"SUM(1", kParseCloseExpected},
      {"ROUND(1)", kParseTooFewArgs}, {"ROUND(1,2,3)", kParseCloseExpected},
      {"\"abc", kParseUnterminated},  {"\"" + std::string(256, 'x') + "\"", kParseStringTooLong},
      {"<", kParseUnexpected},        {"1< =2", kParseUnexpected},
      {"XFE1", kParseUnexpected},     {"A1048577", kParseUnexpected},
      {"A1:-B1", kParseUnexpected},   {"1e999", kParseUnexpected},
      {"(1", kParseCloseExpected},    {"1 @", kParseUnexpected},
      {"-", kParseIncomplete},
  };
  for (const auto& c : cases) {
    xlsFormula f;
    xlsFormulaParser parser;
    EXPECT_EQ(parser.parse(c.first, 0, 0, &f), c.second) << c.first;
    EXPECT_TRUE(f.tokens.empty()) << c.first;
  }
  // 255 units is the longest string constant.
  xlsFormula f;
  xlsFormulaParser parser;
  // The limit applies to the characters between the quotes; the 256 in the table above is the
  // first length refused.
  EXPECT_EQ(parser.parse("\"" + std::string(255, 'x') + "\"", 0, 0, &f), 0);
}

TEST(FormulaText, HostileTextIsBounded) {
  // The same parser and formula objects run through the whole test, so each parse also has to
  // clear what the previous one left, including after an error.
  xlsFormulaParser parser;
  xlsFormula f;
  // Deep nesting is refused with its own code; the parser stays usable.
  EXPECT_EQ(parser.parse(std::string(100000, '(') + "1", 0, 0, &f), kParseTooDeep);
  // Signs nest like parentheses and count towards the same limit, so a long run of them gets the
  // same code.
  EXPECT_EQ(parser.parse(std::string(1 << 20, '+') + "1", 0, 0, &f), kParseTooDeep);
  // A thousand levels must still parse, which keeps the depth limit from being lowered into the
  // range of ordinary formulas.
  EXPECT_EQ(parser.parse(std::string(1000, '(') + "1" + std::string(1000, ')'), 0, 0, &f), 0);
  // Too many arguments and unbalanced parentheses.
  std::string many = "SUM(1";
  for (int i = 0; i < 100000; ++i) many += ",1";
  // The error appears at the comma after the last argument SUM may take, so the length of the rest
  // does not matter.
  EXPECT_EQ(parser.parse(many + ")", 0, 0, &f), kParseCloseExpected);
  EXPECT_EQ(parser.parse("((1)", 0, 0, &f), kParseCloseExpected);
  EXPECT_EQ(parser.parse(std::string(1 << 20, '+'), 0, 0, &f), kParseTooDeep);
  // A huge literal reads as the number it is.
  EXPECT_EQ(parser.parse(std::string(300, '9'), 0, 0, &f), 0);
  // 300 nines stay below the largest double, so the digits form one number token rather than an
  // error like 1e999.
  EXPECT_EQ(f.tokens.size(), 1u);
  // A flat 8,000-character sum is an ordinary formula.
  std::string flat = "1";
  while (flat.size() < 8000) flat += "+1";
  ASSERT_EQ(parser.parse(flat, 0, 0, &f), 0);
  EXPECT_EQ(f.toText(), flat);
  // The formulas run here need no cell values, so no source is given; the union of references
  // further down then reads as empty and sums to 0.
  xlsCalculator calc(nullptr);
  xlsOperand r;
  calc.evaluate(f, 0, 0, &r);
  // The text grows by two characters from "1" until it has 8001, so it holds 8001/2 + 1 = 4001
  // ones, which is also the sum.
  EXPECT_EQ(show(r), numberText(static_cast<double>(flat.size() / 2 + 1)));
  // 255 arguments parse and evaluate; the stack grows to fit them.
  std::string wide = "SUM(1";
  for (int i = 1; i < 255; ++i) wide += ",1";
  ASSERT_EQ(parser.parse(wide + ")", 0, 0, &f), 0);
  // The arguments all wait on the stack until the call token takes them, so the depth recorded at
  // parse time equals their number.
  EXPECT_EQ(f.peakDepth, 255);
  calc.evaluate(f, 0, 0, &r);
  EXPECT_EQ(show(r), "255");
  // One argument more than the maximum is refused, which pins the limit at exactly 255.
  EXPECT_EQ(parser.parse(wide + ",1)", 0, 0, &f), kParseCloseExpected);
  // Array constants are capped; nested or unclosed braces are refused.
  std::string big = "{1";
  for (int i = 0; i < 70000; ++i) big += ",1";
  // The matrix has 70001 elements. The cap gives the code for unexpected text and leaves no
  // tokens.
  EXPECT_EQ(parser.parse(big + "}", 0, 0, &f), kParseUnexpected);
  EXPECT_TRUE(f.tokens.empty());
  EXPECT_EQ(parser.parse(std::string(100000, '{'), 0, 0, &f), kParseUnexpected);
  EXPECT_EQ(parser.parse("{1,2", 0, 0, &f), kParseUnexpected);
  // A long union is flat: one list of references.
  std::string areas = "SUM((A1";
  for (int i = 0; i < 20000; ++i) areas += ",A1";
  // The 20001 areas pass although a call takes at most 255 arguments, because the inner
  // parentheses make them one union and so one argument.
  ASSERT_EQ(parser.parse(areas + "))", 0, 0, &f), 0);
  calc.evaluate(f, 0, 1, &r);
  EXPECT_EQ(show(r), "0");
  // Quoted sheet names without their end, or without a reference after "!".
  EXPECT_NE(parser.parse("'Sheet 1", 0, 0, &f), 0);
  EXPECT_NE(parser.parse("'Sheet 1'!", 0, 0, &f), 0);
  EXPECT_NE(parser.parse("Sheet1!", 0, 0, &f), 0);
}

// Reads addresses into an area and writes them back, then probes the grid's edges: columns end at
// XFD, the 16384th, and rows run from 1 to 1048576.
TEST(FormulaText, A1ReferencesReadAndWrite) {
  const std::pair<const char*, const char*> cases[] = {
      {"A1", "A1"},
      {"$b$2", "$B$2"},
      {"Z1:AA10", "Z1:AA10"},
      {"$A:XFD", "$A:XFD"},
      {"1:$1048576", "1:$1048576"},
      {"XFD1048576", "XFD1048576"},
      {"a$3:$c4", "A$3:$C4"},
  };
  for (const auto& c : cases) {
    xlsRangeRef r;
    size_t n = readA1Reference(c.first, std::char_traits<char>::length(c.first), &r);
    // Here the count must equal the whole length. A nonzero count alone would also accept an
    // address that was read in part.
    ASSERT_EQ(n, std::char_traits<char>::length(c.first)) << c.first;
    std::string s;
    // The writer appends to the string instead of replacing it, so a fresh string is used per
    // case. Dollar signs come back where they stood and letters become capitals.
    appendA1AreaRef(s, r);
    EXPECT_EQ(s, c.second);
  }
  xlsRangeRef r;
  // One past the last column, row 0 and one past the last row are refused with 0, also when the
  // fault is in the second half of an area such as A:XFE.
  EXPECT_EQ(readA1Reference("XFE1", 4, &r), 0u);
  EXPECT_EQ(readA1Reference("A0", 2, &r), 0u);
  EXPECT_EQ(readA1Reference("A1048577", 8, &r), 0u);
  EXPECT_EQ(readA1Reference("A:XFE", 5, &r), 0u);
  EXPECT_EQ(readA1Reference("0:1", 3, &r), 0u);
  std::string s;
  // Column numbers are zero-based: A to Z take 0 to 25 and the two-letter names the next 676, so
  // 701 is the last of them, ZZ.
  appendColumnLetters(s, 701);
  EXPECT_EQ(s, "ZZ");
  // Operator 15 is written as a single space, the intersection of two references. The operand
  // counts below separate a one-operand operator from a two-operand one.
  EXPECT_EQ(findOperator(15)->m_text, std::string(" "));
  EXPECT_EQ(getOperandCount(findOperator(20)), 1);
  EXPECT_EQ(getOperandCount(findOperator(3)), 2);
}

// The same evaluation, but with cells of a real sheet, reached through xlsSheetCellSource instead
// of the map.
TEST(FormulaOnSheet, ReadsTheModelsCells) {
  xlsBook* book = new xlsBook(nullptr, false, false);
  // The sheet is fetched after the reset, which has to come first so that the pointer belongs to
  // the sheets the book then has.
  book->reset(true);
  xlsSheet* sheet = book->getSheet(0);
  ASSERT_NE(sheet, nullptr);
  sheet->getOrCreateCell(0, 0)->setNumber(4);
  sheet->getOrCreateCell(1, 0)->setNumber(6);
  sheet->getOrCreateCell(2, 0)->setString(KrString("x"));
  sheet->getOrCreateCell(3, 0)->setBool(true);
  xlsSheetCellSource cells(sheet);
  xlsCalculator calc(&cells);
  xlsFormulaParser parser;
  // The sum over the whole column is 4+6 = 10, since the text in A3 and the TRUE in A4 are skipped
  // in a reference. A9 was never created and reads as 0.
  const std::pair<const char*, const char*> cases[] = {
      {"SUM(A1:A1048576)", "10"}, {"A1*A2", "24"}, {"A3&A4", "\"xTRUE\""},
      {"A3+1", "#VALUE!"},        {"A9", "0"},
  };
  for (const auto& c : cases) {
    xlsFormula f;
    // Parsed and evaluated at C1, outside column A, so the column-wide sum does not include the
    // formula's own cell.
    ASSERT_EQ(parser.parse(c.first, 0, 2, &f), 0) << c.first;
    xlsOperand r;
    calc.evaluate(f, 0, 2, &r);
    EXPECT_EQ(show(r), c.second) << c.first;
  }
  delete book;
}

TEST(FormulaOnSheet, CellTellsTheLookOfACell) {
  xlsBook* book = new xlsBook(nullptr, false, false);
  book->reset(true);
  xlsSheet* sheet = book->getSheet(0);
  ASSERT_NE(sheet, nullptr);
  xlsFont* font = new xlsFont();
  // The height is in twentieths of a point: 290/20 = 14.5. The half is deliberate, as CELL must
  // round it up to 15.
  font->set(290, KrString("Courier New"), 1, 0);  // 14.5 points, bold
  font->underline = 1;
  font->colourIndex = 10;
  xlsCellFormat* f = new xlsCellFormat();
  // The parts are joined by index, so the order matters: the font, fill and border are added to
  // the book first, the format then records their indexes, and cells can take the format's index
  // only after the format itself was added.
  f->fontIndex = static_cast<uint16_t>(book->addFont(font));
  f->hAlign = 3;  // right
  f->vAlign = 1;
  f->wrap = 1;
  f->fillIndex = book->addFill(1, 12, 13);
  // Each side gets a value of its own, so a mix-up shows: left, top, right and bottom are read
  // back as styles 1, 2, 5 and 6, and the left and bottom colours as 8 and 11.
  f->borderIndex = book->addBorder(1, 2, 5, 6, 0, 8, 9, 10, 11, 0, 0);
  const uint16_t styled = static_cast<uint16_t>(book->addCellFormat(f));
  xlsCellRecord* a1 = sheet->getOrCreateCell(0, 0);
  a1->setString(KrString("x"));
  a1->setFormatIndex(styled);
  sheet->getOrCreateCell(0, 1)->setNumber(5);  // B1: the default format
  xlsCellRecord* c1 = sheet->getOrCreateCell(0, 2);
  c1->setNumber(1);
  // C1 shares the format of A1 and differs in holding a number, so the empty prefix expected for
  // it comes from the kind of value, not from the alignment.
  c1->setFormatIndex(styled);  // a number: no prefix
  // Row heights are in twentieths of a point too, so 600 is reported as 30.
  sheet->setRowHeights(0, 0, 600, 0);
  // Widths are set at 15 units to a pixel, 1125 here, while CELL answers in characters.
  sheet->setColumnWidths(0, 0, 75 * 15, 0);  // 75 pixels: 10 characters
  xlsSheetCellSource cells(sheet);
  xlsCalculator calc(&cells);
  xlsFormulaParser parser;
  // B1 supplies the defaults against which the styled cell is compared. Two kinds of refusal are
  // kept apart: "format" and "protect" are recognised but give #N/A, while an unknown word gives
  // #VALUE!.
  const std::pair<const char*, const char*> cases[] = {
      {"CELL(\"halign\",A1)", "3"},         {"CELL(\"valign\",A1)", "1"},
      {"CELL(\"wrap\",A1)", "1"},           {"CELL(\"across\",A1)", "0"},
      {"CELL(\"prefix\",A1)", "\"\"\""},  // a right-aligned text: the double quote
      {"CELL(\"prefix\",C1)", "\"\""},      {"CELL(\"prefix\",B1)", "\"\""},
      {"CELL(\"bold\",A1)", "1"},           {"CELL(\"italic\",A1)", "0"},
      {"CELL(\"underline\",A1)", "1"},      {"CELL(\"textcolor\",A1)", "10"},
      {"CELL(\"fontface\",A1)", "\"Courier New\""},
      {"CELL(\"fontsize\",A1)", "15"},      // 14.5 rounded half up
      {"CELL(\"pattern\",A1)", "1"},        {"CELL(\"patterncolor\",A1)", "12"},
      {"CELL(\"backgroundcolor\",A1)", "13"},
      {"CELL(\"leftborder\",A1)", "1"},     {"CELL(\"topborder\",A1)", "2"},
      {"CELL(\"rightborder\",A1)", "5"},    {"CELL(\"bottomborder\",A1)", "6"},
      {"CELL(\"leftbordercolor\",A1)", "8"}, {"CELL(\"bottombordercolor\",A1)", "11"},
      {"CELL(\"pattern\",B1)", "0"},        {"CELL(\"bottomborder\",B1)", "0"},
      {"CELL(\"height\",A1)", "30"},        {"CELL(\"width\",A1)", "10"},
      {"CELL(\"format\",A1)", "#N/A"},      {"CELL(\"protect\",A1)", "#N/A"},
      {"CELL(\"nonsense\",A1)", "#VALUE!"},
  };
  for (const auto& c : cases) {
    xlsFormula formula;
    ASSERT_EQ(parser.parse(c.first, 0, 5, &formula), 0) << c.first;
    xlsOperand r;
    calc.evaluate(formula, 0, 5, &r);
    EXPECT_EQ(show(r), c.second) << c.first;
  }
  delete book;
}

TEST(FunctionTable, EntriesByIndexAndName) {
  // The table is one shared instance for the whole program, so what other tests load into it can
  // already be present here. The checks below allow for that.
  const xlsFunctionTable& table = xlsFunctionTable::instance();
  ASSERT_NE(table.getByIndex(4), nullptr);
  EXPECT_EQ(table.getByIndex(4)->getName(), "SUM");
  EXPECT_EQ(table.getByIndex(13)->getName(), "WON");
  EXPECT_EQ(table.getByIndex(204)->getName(), "DOLLAR");
  EXPECT_EQ(table.getByIndex(215)->getName(), "JUNJA");
  // An unused index inside the table, the index just past its end and a negative one all answer
  // null, so callers can pass an index they have not checked.
  EXPECT_EQ(table.getByIndex(53), nullptr);
  EXPECT_EQ(table.getByIndex(373), nullptr);
  EXPECT_EQ(table.getByIndex(-1), nullptr);
  // The lookup ignores case and returns the very object the index gives, not an equal one.
  EXPECT_EQ(table.findBuiltIn("vlookup", 7), table.getByIndex(102));
  // The entry "*" stands for calls by name and is in the list, yet typing "*" as a function name
  // must not find it.
  EXPECT_EQ(table.findBuiltIn("*", 1), nullptr);
  EXPECT_EQ(table.findAddIn("*", 1), nullptr);
  EXPECT_EQ(table.getCallByName()->getName(), "*");
  // 251 entries; the list is ordered by first letter, newest first among
  // equals. Libraries loaded by earlier tests put their objects in front of
  // the entries they replace: only the table's own entries are counted.
  int32_t count = 0;
  // The filter is needed because the chain may also hold library objects, whose number depends on
  // the tests run before.
  for (const xlsFunctionInfo* f = table.builtInList(); f != nullptr; f = f->getNext())
    count += f->isBuiltIn() ? 1 : 0;
  EXPECT_EQ(count, 251);
  EXPECT_EQ(table.builtInList()->getName(), "*");
  const xlsFunctionInfo* s = table.builtInList();
  while (s != nullptr && (s->getName()[0] != 'S' || !s->isBuiltIn())) s = s->getNext();
  ASSERT_NE(s, nullptr);
  // Among the names starting with S the most recently registered own entry stands first, which
  // makes this a check of the insertion order too.
  EXPECT_EQ(s->getName(), "SEARCHB");
  // Flags: the seven volatile functions answer 1, SUBTOTAL 4.
  int32_t volatileCount = 0;
  // Goes over the slots by index, with unused ones answering null, and so reaches a registered
  // function once however the list is ordered.
  for (int32_t i = 0; i < xlsFunctionTable::kSlotCount; ++i) {
    const xlsFunctionInfo* f = table.getByIndex(i);
    if (f == nullptr) continue;
    if (f->getFlags() == 1) ++volatileCount;
    if (i == 344) {
      EXPECT_EQ(f->getFlags(), 4);
    }
  }
  EXPECT_EQ(volatileCount, 7);
  // Argument classes: 8 and later share the pair of argument 8.
  const xlsFunctionInfo* choose = table.getByIndex(100);
  // The class values match the setters tested below: 0x20 for a reference, 0x40 for a value and
  // 0x60 for an array. CHOOSE takes its index as a value but its choices as references, which is
  // what lets SUM(CHOOSE(2,A1,A1:A3)) add a whole area.
  EXPECT_EQ(choose->getArgClass(1), 0x40);
  EXPECT_EQ(choose->getArgClass(2), 0x20);
  EXPECT_EQ(choose->getArgClass(9), choose->getArgClass(8));
  EXPECT_EQ(choose->getReturnClass(), 0x20);
  EXPECT_EQ(table.getByIndex(1)->getArgClass(2), 0x20);    // IF
  EXPECT_EQ(table.getByIndex(228)->getArgClass(3), 0x60);  // SUMPRODUCT
  // Either state is right: the slot still names library 4, or that library was loaded by an
  // earlier test and has put its own object there.
  EXPECT_TRUE(table.getSlot(337)->getLibrary() == 4 || table.isLibraryLoaded(4));  // POWER
  EXPECT_EQ(table.getByIndex(309)->getFormatMask(), 0x1020u);
  // Up to 255 arguments where the binary format allows 30; IFERROR stays at 2.
  EXPECT_EQ(table.getByIndex(4)->getParseMaxArgs(), 255);
  EXPECT_EQ(table.getByIndex(368)->getParseMaxArgs(), 2);
  // IFERROR counts as variable although its limit is 2, so the flag alone must not be read as
  // permission for 255 arguments.
  EXPECT_TRUE(table.getByIndex(368)->isVariable());
}

// The class setters of a function object and a registration outside the
// table, which leaves the object unregistered.
TEST(FunctionTable, ClassSettersAndAnIndexOutsideTheTable) {
  // An object made without arguments is not registered anywhere, so the setters can be tried
  // without changing the shared table.
  xlsFunctionInfo f;
  EXPECT_TRUE(f.isBuiltIn());
  EXPECT_EQ(f.getArgClass(1), 0);
  f.setAllArgsReference();
  for (int32_t i : {1, 2, 8, 9, 30}) EXPECT_EQ(f.getArgClass(i), 0x20) << i;
  f.setArgValue(1);
  EXPECT_EQ(f.getArgClass(1), 0x40);
  EXPECT_EQ(f.getArgClass(2), 0x20);
  // Setting argument 8 also changes argument 12, because positions from 8 on share one stored
  // class, while argument 7 keeps the class given to it earlier.
  f.setArgArray(8);
  EXPECT_EQ(f.getArgClass(8), 0x60);
  EXPECT_EQ(f.getArgClass(12), 0x60);
  EXPECT_EQ(f.getArgClass(7), 0x20);
  f.setAllArgsArray();
  EXPECT_EQ(f.getArgClass(3), 0x60);
  f.clearArgClasses();
  EXPECT_EQ(f.getArgClass(3), 0);
  f.setReturnReference();
  EXPECT_EQ(f.getReturnClass(), 0x20);
  f.setReturnArray();
  EXPECT_EQ(f.getReturnClass(), 0x60);

  const xlsFunctionTable& table = xlsFunctionTable::instance();
  // Remembers the last slot before the attempt, to show afterwards that an index past the end is
  // not moved onto the nearest valid one.
  const xlsFunctionInfo* slot372 = table.getSlot(372);
  // The constructor registers the object as a side effect. With index 373 it refuses, and the
  // object keeps an empty name and index 0 as the sign of it.
  xlsFunctionInfo outside("OUTSIDE", 373, 1);
  EXPECT_EQ(outside.getName(), "");
  EXPECT_EQ(outside.getIndex(), 0);
  EXPECT_EQ(table.findBuiltIn("OUTSIDE", 7), nullptr);
  EXPECT_EQ(table.getSlot(372), slot372);
}

TEST(FunctionTable, CallText) {
  const xlsFunctionTable& table = xlsFunctionTable::instance();
  // Without arguments the call starts in the empty entry above the top.
  std::string texts[2] = {"x", ""};
  // The arguments are the text stack, the number of entries the call takes, the index of the top
  // entry and the separator; the result is the new top. With no entries to take, the text goes one
  // above the top, so the array needs room there: from top 0 to 1.
  EXPECT_EQ(table.getByIndex(74)->appendCallText(texts, 0, 0, ','), 1);
  EXPECT_EQ(texts[1], "NOW()");
  std::string args[3] = {"a", "b", "c"};
  // Three entries are taken from the top down and replaced by one text in the lowest of them, so
  // the top moves from 2 to 0.
  EXPECT_EQ(table.getByIndex(1)->appendCallText(args, 3, 2, ';'), 0);
  EXPECT_EQ(args[0], "IF(a;b;c)");
  std::string named[3] = {"n", "x", "y"};
  // For a call by name the lowest entry is the function's name and counts among the three, leaving
  // two arguments.
  table.getCallByName()->appendCallText(named, 3, 2, ',');
  EXPECT_EQ(named[0], "n(x,y)");
}

TEST(NumericHelpers, TolerantRounding) {
  EXPECT_EQ(RoundToDigits(2.5, 0), 3);
  EXPECT_EQ(RoundToDigits(-2.5, 0), -3);
  // The double nearest 1.005 lies slightly below it, so rounding it exactly would give 1; the
  // tolerance restores the decimal result.
  EXPECT_EQ(RoundToDigits(1.005, 2), 1.01);
  EXPECT_EQ(RoundToDigits(1234.5, -2), 1200);
  EXPECT_EQ(RoundToDigits(3e9 + 0.4, 0), 3000000000.0);
  EXPECT_EQ(RoundToDigits(1e20, 0), 1e20);
  // This is the double just below 3. Taking it down to 2 would turn a tiny calculation error into
  // a whole unit.
  EXPECT_EQ(FloorTolerant(2.9999999999999996), 3);
  EXPECT_EQ(FloorTolerant(-2.0), -2);
  EXPECT_EQ(FloorTolerant(-2.5), -3);
  EXPECT_EQ(CeilTolerant(2.0), 2);
  EXPECT_EQ(CeilTolerant(2.1), 3);
  EXPECT_EQ(CeilTolerant(-2.5), -2);
  // Both pairs are neighbouring doubles: the step is 0.0625 at 5e14 and 0.125 at 1e15. The first
  // pair counts as equal and the second does not, so the tolerance stops applying somewhere
  // between those sizes.
  EXPECT_EQ(CompareTolerant(5e14, 5e14 + 0.0625), 0);
  EXPECT_EQ(CompareTolerant(1e15, 1e15 + 0.125), -1);
  EXPECT_EQ(CompareTolerant(1.0, 1.0000000000000002), 0);
  EXPECT_EQ(CompareTolerant(1.0, 1.000001), -1);
  // The last argument picks the direction: false rounds towards zero, true away from it, also for
  // negatives, so -1.21 becomes -1.3.
  EXPECT_EQ(RoundDigitsDirected(123.456, -1, false), 120);
  EXPECT_EQ(RoundDigitsDirected(123.456, -1, true), 130);
  EXPECT_EQ(RoundDigitsDirected(-1.21, 1, true), -1.3);
  EXPECT_EQ(PowerOfTen(31), 1e31);
  // Gives the smallest n for which the value is at most 10 to the power n: 100 gives 2, 101
  // already 3, 0.05 gives -1. Exact powers therefore belong to the lower exponent.
  EXPECT_EQ(DecimalExponent(10), 1);
  EXPECT_EQ(DecimalExponent(100), 2);
  EXPECT_EQ(DecimalExponent(101), 3);
  EXPECT_EQ(DecimalExponent(0.05), -1);
  EXPECT_EQ(DecimalExponent(0.5), 0);
  // The largest double itself counts as not finite, which is why results meant to be stored in a
  // cell have to stay below it.
  EXPECT_FALSE(IsFiniteDouble(1.7976931348623157e308));
  EXPECT_EQ(Clamp(0, 7, 5), 5);
}

TEST(NumericHelpers, PointNearSegmentAndDoubleBytes) {
  struct Case {
    int32_t x1, y1, x2, y2, px, py, tolerance;
    bool near;
  };
  // On the diagonal, (5, 7) is 2 off and within the tolerance 3, (5, 9) is 4 off. The box around
  // the segment is widened by the tolerance, so (12, 12) still hits and (14, 14) does not. In the
  // last row the ends are 4,000,000,000 apart, more than 32 bits hold, so the differences need a
  // wider type.
  const Case cases[] = {
      {0, 0, 10, 10, 5, 7, 3, true},      // 2 across the diagonal
      {0, 0, 10, 10, 5, 9, 3, false},     // 4 across
      {0, 0, 10, 10, 14, 14, 3, false},   // on the line, past the grown box
      {0, 0, 10, 10, 12, 12, 3, true},    // inside the grown box
      {5, 0, 5, 20, 8, 10, 3, true},      // vertical
      {5, 0, 5, 20, 9, 10, 3, false},
      {0, 4, 20, 4, 10, 1, 3, true},      // horizontal
      {0, 4, 20, 4, 10, 0, 3, false},
      {0, 0, 100, 1, 50, 1, 1, true},     // flat: the vertical distance decides
      {0, 0, 100, 1, 50, 2, 1, false},
      {-2000000000, -2000000000, 2000000000, 2000000000, 0, 1, 3, true},  // no overflow
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPointNearSegment(c.x1, c.y1, c.x2, c.y2, c.px, c.py, c.tolerance), c.near)
        << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at " << c.px << "," << c.py;
  // Without a tolerance argument the same two points fall on either side of the built-in limit, so
  // it lies between 2 and 4.
  EXPECT_TRUE(IsPointNearLine(0, 0, 10, 10, 5, 7));
  EXPECT_FALSE(IsPointNearLine(0, 0, 10, 10, 5, 9));
  EXPECT_EQ(Fabs(-2.5), 2.5);
  EXPECT_EQ(Fabs(3.0), 3.0);

  // Little-endian at any offset of a byte buffer.
  uint8_t buffer[11] = {};
  // Offset 3 is not a multiple of 8, so the store may not assume an aligned address.
  StoreDoubleBytes(1.0, buffer + 3);
  const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(std::memcmp(buffer + 3, one, 8), 0);
  EXPECT_EQ(LoadDoubleBytes(buffer + 3), 1.0);
  StoreDoubleBytes(-1.25e-300, buffer + 1);
  EXPECT_EQ(LoadDoubleBytes(buffer + 1), -1.25e-300);
}

// A workbook of three sheets and defined names, evaluated from Sheet1.
class FormulaBookTest : public ::testing::Test {
 protected:
  FormulaBookTest() : book(new xlsBook(nullptr, false, false)) {
    // Starts from a reset book and adds sheets until there are three, so the fixture does not
    // depend on how many a reset leaves.
    book->reset(true);
    while (book->getCount() < 3) book->addSheet(book->getCount());
    book->getSheet(0)->setName(KrString("Sheet1"));
    book->getSheet(1)->setName(KrString("My Sheet"));
    book->getSheet(2)->setName(KrString("It's"));
    for (int32_t s = 0; s < 3; ++s)
      book->getSheet(s)->getOrCreateCell(0, 0)->setNumber(10 * (s + 1));
    // A date kept as text, not as a number: A2&"" returns the text unchanged, while Sheet1!A2+0
    // converts it to the serial 45301.
    book->getSheet(0)->getOrCreateCell(1, 0)->setString(KrString("2024-01-10"));
    // Scope 0 is the whole workbook and scope n the sheet with the zero-based index n-1. "Local"
    // exists in both forms to test which one wins, and "Loop" refers to itself, which has to end
    // as #NAME? and not run on.
    addName("Rate", 0, "'My Sheet'!$A$1/100");
    addName("Twice", 0, "Rate*2");
    addName("Local", 3, "Sheet1!$A$1");  // the third sheet's own
    addName("Local", 0, "99");
    addName("Loop", 0, "Loop+1");
    addName("Print_Area", 1, "$A$1:$B$2");
  }
  ~FormulaBookTest() override { delete book; }
  // Creates a name and hands it to the book; the tests never delete it themselves.
  void addName(const char* text, int32_t scope, const char* formula) {
    xlsName* n = new xlsName(book);
    n->setName(KrString(text));
    n->setScope(scope);
    // The formula is handed over as text, not compiled here, so a name may mention others whatever
    // the order in which they are added.
    n->setPendingText(formula);
    book->addName(n);
  }
  std::string eval(const std::string& text, int32_t sheet = 0, int32_t row = 5, int32_t col = 5) {
    // The source knows the sheet the formula sits on, and the same object serves the parser for
    // sheets and names and the calculator for cell values.
    xlsSheetCellSource source(book, sheet);
    xlsFormulaParser parser;
    parser.setWorkbook(&source, sheet, true);
    xlsFormula f;
    const int16_t err = parser.parse(text, row, col, &f);
    if (err != 0) return "parse error " + std::to_string(err);
    xlsCalculator calc(&source);
    xlsOperand r;
    calc.evaluate(f, row, col, &r);
    // Value and rendered text are returned as one string, so a case checks both at once. For
    // "Rate" that is 20/100 and the name itself: "0.2 Rate".
    return show(r) + " " + f.toText();
  }
  xlsBook* book;
};

// Names looked up through the index a recalculation holds answer as the
// walk of the names does: the sheet's own name before the workbook's, any
// letter case, none for a text no name has; a rename after the scope ends
// is seen.
TEST_F(FormulaBookTest, NamesFoundThroughTheIndexAreThoseOfTheWalk) {
  const struct {
    const char* text;
    int32_t sheet;
  } cases[] = {{"Rate", 0}, {"twice+1", 0}, {"Local", 0}, {"LOCAL", 2}, {"local+1", 1}, {"NoName", 0},
               {"Print_Area", 0}};
  for (const auto& c : cases) {
    // Taken before the index scope opens, so this is the answer of the plain walk that the indexed
    // one has to repeat.
    const std::string walked = eval(c.text, c.sheet);
    std::string indexed;
    {
      // The index lives as long as this object. The inner block closes it before the next case
      // takes its walked result.
      xlsBook::NameIndexScope names(book);
      indexed = eval(c.text, c.sheet);
    }
    EXPECT_EQ(indexed, walked) << c.text << " on sheet " << c.sheet;
  }
  {
    xlsBook::NameIndexScope names(book);
    EXPECT_EQ(eval("Rate"), "0.2 Rate");
  }
  // "Rate" was the first name added, hence position 0. The rename happens outside an index scope;
  // the scope opened next has to find the new text and no longer the old one.
  static_cast<xlsName*>(book->getNameAt(0))->setName(KrString("Charge"));
  xlsBook::NameIndexScope names(book);
  EXPECT_EQ(eval("Charge"), "0.2 Charge");
  EXPECT_EQ(eval("Rate"), "#NAME? Rate");
}

TEST_F(FormulaBookTest, SheetsAndNames) {
  // Evaluation is at F6 by default. A reference to F6 on the same sheet, alone or inside an area,
  // is refused at parse time, while F6 on another sheet is a different cell. A span of sheets
  // works inside SUM, 10+20+30 = 60 in either order, but as a single value it is #VALUE!.
  const std::pair<const char*, const char*> cases[] = {
      {"'My Sheet'!A1+1", "21 'My Sheet'!A1+1"},
      {"'It''s'!A1", "30 'It''s'!A1"},
      {"SUM('Sheet1:It''s'!A1)", "60 SUM('Sheet1:It''s'!A1)"},
      {"SUM('It''s:Sheet1'!A1:A2)", "60 SUM('It''s:Sheet1'!A1:A2)"},
      {"sheet1!a1*2", "20 sheet1!A1*2"},
      {"'Sheet1:My Sheet'!A1", "#VALUE! 'Sheet1:My Sheet'!A1"},
      {"Sheet1!A1:A2 'My Sheet'!A1", "#VALUE! Sheet1!A1:A2 'My Sheet'!A1"},
      {"Rate", "0.2 Rate"},
      {"twice+1", "1.4 twice+1"},
      {"Local", "99 Local"},
      {"Loop", "#NAME? Loop"},
      {"NoName", "#NAME? NoName"},
      {"Sheet1!A2+0", "45301 Sheet1!A2+0"},
      {"A2&\"\"", "\"2024-01-10\" A2&\"\""},
      {"Nowhere!A1", "parse error 1"},
      {"Sheet1!F6", "parse error 8"},  // the formula's own cell
      {"SUM(Sheet1!A1:G9)", "parse error 8"},
      {"'My Sheet'!F6", "0 'My Sheet'!F6"},
      // A reference to deleted cells, as Excel writes it, is the error.
      {"'My Sheet'!#REF!+1", "#REF! #REF!+1"},
      {"Nowhere!#REF!", "parse error 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.first), c.second) << c.first;
  // A sheet's own name comes before the workbook's.
  EXPECT_EQ(eval("Local", 2), "10 Local");
}

TEST(DefinedName, BuiltInNamesByCode) {
  xlsName n(nullptr);
  // Built-in names are recognised by their exact text, and getName still returns the readable
  // form.
  n.setName(KrString("Print_Area"));
  EXPECT_TRUE(n.isBuiltIn());
  EXPECT_EQ(KrString::compare(n.getName(), KrString("Print_Area")), 0);
  n.setName(KrString("print_area"));  // compared exactly: a user name
  EXPECT_FALSE(n.isBuiltIn());
  // A name made of one control character stays an ordinary name; a low character code alone does
  // not make it built in.
  n.setName(KrString(KrChar(static_cast<uint16_t>(20))));
  EXPECT_FALSE(n.isBuiltIn());
  EXPECT_FALSE(n.isValid());  // no formula
  // "A1" is refused because it would read as a cell. A digit may not come first, but a dot and
  // digits are accepted later in the name; an underscore or a backslash may begin it.
  const std::pair<const char*, bool> texts[] = {
      {"A1", false},   {"_total", true}, {"Sales.2024", true}, {"\\x", true},
      {"1abc", false}, {"a-b", false},   {"", false},
  };
  for (const auto& t : texts)
    EXPECT_EQ(xlsName::isValidNameText(KrString(t.first)), t.second) << t.first;
  EXPECT_EQ(n.compileFormula(nullptr, 0, 0, "1+"), 0);
  // This failure follows a successful compile, so the name has a formula to lose. The next line
  // shows that an error does not discard it.
  EXPECT_NE(n.compileFormula(nullptr, 0, 0, "(1"), 0);
  EXPECT_NE(n.getFormula(), nullptr);  // the failed compile kept the previous formula
}

TEST(DefinedName, ClonesKeepTheirTextScopeOptionsAndAFormulaOfTheirOwn) {
  xlsName n(nullptr);
  n.setName(KrString("Total"));
  n.setScope(3);
  // The lowest bit hides the name and the function group begins at bit 6, so 0x41 is 0x40 + 0x01:
  // group 1, hidden.
  n.setOptions(0x0041);  // hidden, function group 1
  ASSERT_EQ(n.compileFormula(nullptr, 0, 0, "1+2"), 0);
  // The clone belongs to the caller, so a unique_ptr takes it and deletes it even if an assertion
  // leaves the test early.
  std::unique_ptr<xlsObj> copy(n.clone(nullptr));
  const auto* c = dynamic_cast<const xlsName*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(KrString::compare(c->getName(), KrString("Total")), 0);
  EXPECT_EQ(c->getScope(), 3);
  EXPECT_TRUE(c->isHidden());
  EXPECT_EQ(c->getFunctionGroup(), 1);
  ASSERT_NE(c->getFormula(), nullptr);
  EXPECT_NE(c->getFormula(), n.getFormula());  // its own copy
  EXPECT_EQ(c->getFormula()->toText(0, 0), n.getFormula()->toText(0, 0));
  // Names compare equal only with the same formula object; a name without
  // a formula equals one like it.
  EXPECT_NE(n.compareTo(c), 0);
  xlsName a(nullptr), b(nullptr);
  a.setName(KrString("Print_Area"));
  b.setName(KrString("Print_Area"));
  EXPECT_EQ(a.compareTo(&b), 0);
  b.setScope(1);
  EXPECT_NE(a.compareTo(&b), 0);
  // The scope is put back before the options change, so the next inequality can come from the
  // options alone.
  b.setScope(0);
  b.setOptions(1);
  EXPECT_NE(a.compareTo(&b), 0);
  // A built-in name stays built in through the copy.
  xlsName d(nullptr);
  d.copyFrom(&a, nullptr);
  EXPECT_TRUE(d.isBuiltIn());
}

TEST(FormulaManager, SharesEqualFormulasAndEvaluatesCells) {
  xlsBookSet set(nullptr);
  xlsFormulaContext* context = set.getFormulaContext();
  ASSERT_NE(context, nullptr);
  xlsBook* book = new xlsBook(nullptr, false, false);
  book->reset(true);
  xlsSheet* sheet = book->getSheet(0);
  sheet->getOrCreateCell(0, 0)->setNumber(4);
  sheet->getOrCreateCell(1, 0)->setNumber(5);
  // Starts at a value none of the calls is expected to give, so an outcome of 0 must have been
  // written by the compile.
  int16_t error = -2;
  // Filled down, the formula is the same chain at another distance.
  const xlsFormula* b1 = context->compileFormula(book, 0, 0, 1, "A1*2", &error);
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(error, 0);
  // Typed one row lower, a2 is again the cell one to the left of the formula, so the chain is
  // equal and the context returns the same object. Callers can therefore compare shared formulas
  // by pointer.
  EXPECT_EQ(context->compileFormula(book, 0, 1, 1, "a2 * 2", &error), b1);
  // The same text as the first formula, but seen from row 2 it points one row up as well, which is
  // a different chain.
  EXPECT_NE(context->compileFormula(book, 0, 1, 1, "A1*2", &error), b1);
  EXPECT_NE(context->compileFormula(book, 0, 1, 1, "$A$1*2", &error), b1);
  EXPECT_EQ(context->compileFormula(book, 0, 0, 0, "1+", &error),
            context->compileFormula(book, 0, 5, 5, "1", &error));
  // A syntax error returns no formula and the parser's code, and an empty text returns none
  // either, so the pointer has to be checked before use.
  EXPECT_EQ(context->compileFormula(book, 0, 0, 0, "(1", &error), nullptr);
  EXPECT_EQ(error, kParseCloseExpected);
  EXPECT_EQ(context->compileFormula(book, 0, 0, 0, "", &error), nullptr);
  EXPECT_EQ(context->formulaToText(b1, 1, 1), "A2*2");
  EXPECT_EQ(context->formulaToText(b1, 0, 1), "A1*2");
  // The reference is one column to the left, so rendering from column A leaves the grid. The
  // shared formula itself is not changed by that.
  EXPECT_EQ(context->formulaToText(b1, 0, 0), "#REF!*2");  // moved off the grid
  xlsOperand r;
  // Evaluated at B2, where the shared formula reads A2 = 5, hence 10; at B1 the same object would
  // read 4.
  ASSERT_TRUE(context->evaluate(b1, book, 0, 1, 1, &r));
  EXPECT_EQ(show(r), "10");
  // Flags: volatile, SUBTOTAL, names.
  EXPECT_TRUE(context->compileFormula(book, 0, 0, 0, "NOW()+1", &error)->isVolatile());
  EXPECT_TRUE(
      context->compileFormula(book, 0, 0, 0, "SUBTOTAL(9,A1:A2)", &error)->containsSubtotal());
  EXPECT_NE(context->compileFormula(book, 0, 0, 0, "Total", &error)->flags & xlsFormula::kFlagNames,
            0);
  // A formula cell keeps the shared formula and stores results.
  xlsCellRecord* made = context->createFormulaCell(sheet, 1, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isFormula());
  xlsFormulaCell* cell = static_cast<xlsFormulaCell*>(made);
  // Returns the formula held before, so that a caller can deal with the old one; a new cell has
  // none.
  EXPECT_EQ(cell->swapFormula(b1), nullptr);
  EXPECT_EQ(cell->getFormula(), static_cast<const xlsObj*>(b1));
  cell->storeResult(r);
  EXPECT_EQ(cell->getNumber(), 10);
  xlsOperand text;
  text.setText("ok");
  cell->storeResult(text);
  // Storing a text over a number also changes the cell's type, so a stale 10 is not left to be
  // read as the result.
  EXPECT_EQ(cell->getType(), xlsValue::kText);
  xlsObj* copy = cell->clone(nullptr);
  // The clone points to the same shared formula instead of making its own, unlike a defined name's
  // clone.
  EXPECT_EQ(static_cast<xlsFormulaCell*>(copy)->formula(), b1);
  EXPECT_TRUE(static_cast<xlsCellRecord*>(copy)->isFormula());
  delete copy;
  delete made;
  delete book;
  // The bare context compiles nothing.
  xlsFormulaContext none;
  // A context without a manager reports -1, distinct from the parser's codes, and does not touch
  // the null book it is given.
  EXPECT_EQ(none.compileFormula(nullptr, 0, 0, 0, "1", &error), nullptr);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(none.createFormulaCell(nullptr, 0, 0), nullptr);
}

TEST(FormulaObject, EqualityAndCopies) {
  xlsFormulaParser parser;
  xlsFormula a, b, c;
  ASSERT_EQ(parser.parse("IF(A1>0,{1,2},\"x\")", 0, 0, &a), 0);
  ASSERT_EQ(parser.parse("IF(A2>0,{1,2},\"x\")", 1, 0, &b), 0);
  ASSERT_EQ(parser.parse("IF(A2>0,{1,2},\"x\")+1", 1, 0, &c), 0);
  // The texts differ, but each was parsed in the row it mentions, so both references have distance
  // 0 and the chains are equal, matrix and jumps included.
  EXPECT_TRUE(a.equals(b));
  EXPECT_FALSE(a.equals(c));
  xlsFormula copy(a);
  EXPECT_TRUE(copy.equals(a));
  EXPECT_EQ(copy.getState(), -1);
  copy.markUsed();
  copy.markUsed();
  // Two calls take the state from -1 to -2 and no further, so it marks use and does not count it.
  EXPECT_EQ(copy.getState(), -2);
}

// A criterion is read once by set, into an operator and an operand, and can then be matched
// against many values. The same object is reused, so each set has to replace the previous
// criterion completely.
TEST(Criteria, ReadAndMatched) {
  auto text = [](const char* t) {
    xlsOperand v;
    v.setText(t);
    return v;
  };
  auto number = [](double d) {
    xlsOperand v;
    v.setNumber(d);
    return v;
  };
  xlsOperand boolean;
  boolean.setBool(true);
  xlsOperand empty;
  xlsCriteria c;
  // The operator is cut from the front and the rest read as a value, so ">=10" holds the number
  // 10. A criterion without an operator means equality.
  c.set(text(">=10"), false);
  EXPECT_EQ(c.getOperator(), xlsCriteria::kGe);
  EXPECT_EQ(c.getOperand().type, xlsOperand::kNumber);
  const xlsOperand ten = number(10), nine = number(9), abc = text("ABC"), ab = text("ab"),
                   xab = text("xab"), blank = text("");
  EXPECT_TRUE(c.matches(&ten, false));
  EXPECT_FALSE(c.matches(&nine, false));
  EXPECT_FALSE(c.matches(&abc, false));  // text never compares with a number
  c.set(number(5), false);
  EXPECT_EQ(c.getOperator(), xlsCriteria::kEq);
  c.set(text("12"), false);
  EXPECT_EQ(c.getOperand().number, 12);
  // Wildcards, without case.
  c.set(text("ab*"), false);
  // A pattern covers the whole text: "ab*" accepts "ab" itself, since the star may stand for
  // nothing, but not "xab".
  EXPECT_TRUE(c.matches(&abc, false));
  EXPECT_TRUE(c.matches(&ab, false));
  EXPECT_FALSE(c.matches(&xab, false));
  c.set(text("*b"), false);
  EXPECT_TRUE(c.matches(&xab, false));
  EXPECT_FALSE(c.matches(&abc, false));
  c.set(text("a?c"), false);
  EXPECT_TRUE(c.matches(&abc, false));
  c.set(text("<>a*"), false);
  EXPECT_FALSE(c.matches(&abc, false));
  EXPECT_TRUE(c.matches(&xab, false));
  c.set(text("~*"), false);
  // The tilde takes the wildcard meaning from the next character, so the criterion matches a lone
  // star and nothing longer.
  const xlsOperand star = text("*");
  EXPECT_TRUE(c.matches(&star, false));
  EXPECT_FALSE(c.matches(&abc, false));
  // Eighty stars around one letter against an empty text: the letter cannot be found, and the
  // answer must come without trying the countless ways to divide the text among the stars.
  c.set(text(std::string(40, '*').append("a").append(40, '*').c_str()), false);
  EXPECT_FALSE(c.matches(&blank, false));
  // Blanks.
  c.set(text(""), false);
  // A null pointer means a cell that does not exist; it is treated like an empty operand and like
  // an empty text.
  EXPECT_TRUE(c.matches(nullptr, false));
  EXPECT_TRUE(c.matches(&empty, false));
  EXPECT_TRUE(c.matches(&blank, false));
  c.set(text("<>"), false);
  EXPECT_FALSE(c.matches(nullptr, false));
  EXPECT_TRUE(c.matches(&abc, false));
  // "<>5" against other kinds of value.
  c.set(text("<>5"), false);
  EXPECT_TRUE(c.matches(&abc, false));
  EXPECT_TRUE(c.matches(&boolean, false));
  EXPECT_TRUE(c.matches(&abc, true));
  EXPECT_FALSE(c.matches(&boolean, true));
  EXPECT_TRUE(c.matches(nullptr, false));
  c.set(text(">5"), false);
  // An ordering never holds between a text and a number in either mode, whereas "<>5" accepts a
  // text because it is simply not 5.
  EXPECT_FALSE(c.matches(&abc, false));
  EXPECT_FALSE(c.matches(&abc, true));
  c.set(text("=TRUE"), false);
  EXPECT_TRUE(c.matches(&boolean, false));
  c.set(text("#N/A"), false);
  EXPECT_EQ(c.getOperand().type, xlsOperand::kError);
}
}  // namespace

namespace {

// The add-in libraries register their functions by name, outside the
// table's slots.
TEST(FunctionTable, AddInLibrariesRegisterByName) {
  const xlsFunctionTable& table = xlsFunctionTable::instance();
  struct Case {
    const char* typed;
    const char* registered;
    int32_t library, localId, minArgs, maxArgs;
    // Compared before the cast below and so part of what makes that cast valid.
    const char* className;  // each library's own class over the common add-in one
  };
  const Case cases[] = {
      {"accrint", "Accrint", xlsAddInFunction::kFinancial, 0, 6, 8, "xlsFinancialFunction"},
      {"ACCRINT", "Accrint", xlsAddInFunction::kFinancial, 0, 6, 8, "xlsFinancialFunction"},
      {"yearfrac", "YearFrac", xlsAddInFunction::kFinancial, 34, 2, 3, "xlsFinancialFunction"},
      {"IMSUM", "Imsum", xlsAddInFunction::kEngineering, 23, 1, 29,
       "xlsEngineeringFunctionLibrary"},
      {"xirr", "Xirr", xlsAddInFunction::kAnalysis, 30, 2, 3, "xlsAnalysisFunction"},
      {"sql.request", "SQL.Request", xlsAddInFunction::kAnalysis, 34, 4, 5, "xlsAnalysisFunction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const xlsFunctionInfo* f = table.findAddIn(c.typed, std::strlen(c.typed));
    ASSERT_NE(f, nullptr);
    // This has to be an assertion: the static_cast after it checks nothing at run time, so going
    // on with an object of another class would read members that are not there.
    ASSERT_STREQ(f->getClassName(), c.className);
    const auto* a = static_cast<const xlsAddInFunction*>(f);
    EXPECT_EQ(a->getName(), c.registered);
    // Add-in functions all carry this shared index and are told apart by library and local id, so
    // the index cannot identify one of them.
    EXPECT_EQ(a->getIndex(), xlsFunctionInfo::kCallByName);
    EXPECT_EQ(a->getLibraryKind(), c.library);
    EXPECT_EQ(a->getLocalId(), c.localId);
    EXPECT_EQ(a->getMinArgs(), c.minArgs);
    EXPECT_EQ(a->getMaxArgs(), c.maxArgs);
    EXPECT_EQ(a->getFormatMask(), 0x1020u);
  }
  // Argument classes as registered; nothing reaches the table's slot 255.
  EXPECT_EQ(table.findAddIn("Xirr", 4)->getArgClass(2), 0x20);
  // Xirr accepts a third argument but has no class recorded for it, so 0 must be handled as an
  // answer for a valid position.
  EXPECT_EQ(table.findAddIn("Xirr", 4)->getArgClass(3), 0);
  EXPECT_EQ(table.findAddIn("GCD", 3)->getArgClass(9), 0x20);
  // The registrations share the call-by-name index, so this makes sure none of them took over the
  // entry at that place.
  EXPECT_EQ(table.getCallByName()->getName(), "*");
  EXPECT_EQ(table.findAddIn("Nosuch", 6), nullptr);
  EXPECT_EQ(table.findAddIn("", 0), nullptr);
  int32_t count = 0;
  for (const xlsFunctionInfo* f = table.addInList(); f != nullptr; f = f->getNext()) ++count;
  // The sum keeps the three groups of registrations visible: 95 entries in all.
  EXPECT_EQ(count, 36 + 24 + 35);
  // Ordered by first unit.
  for (const xlsFunctionInfo* f = table.addInList(); f != nullptr && f->getNext() != nullptr; f = f->getNext())
    EXPECT_LE(static_cast<unsigned char>(f->getName()[0]), static_cast<unsigned char>(f->getNext()->getName()[0]));
}

}  // namespace

TEST(FormulaTextFrame, RendersTheChainOnAStackThatGrows) {
  xlsFormulaParser parser;
  xlsFormula f;
  ASSERT_EQ(parser.parse("(A1+B1)*2", 4, 1, &f), 0);
  // The frame takes the position to render from, and its render gets the index of the entry to
  // start above; -1 means an empty stack.
  xlsFormulaTextFrame at(&f, 4, 1);
  ASSERT_NE(at.render(-1, 0), nullptr);
  EXPECT_EQ(*at.render(-1, 0), "(A1+B1)*2");  // the parentheses from the addition's token
  // The frame was rendered twice from -1 and still has a single entry, so a second run writes over
  // the first instead of piling up.
  EXPECT_EQ(at.topIndex, 0);
  // Two rows down and one column right of the parse position, so A1 and B1 become B3 and C3.
  xlsFormulaTextFrame below(&f, 6, 2);
  EXPECT_EQ(*below.render(-1, 0), "(B3+C3)*2");
  // Entries up to startTop stay under the rendered text.
  xlsFormulaTextFrame kept(&f, 4, 1);
  kept.entries = {"first", "second"};
  // Starting above entry 1 puts the result in entry 2, and the two texts already present stay
  // where they were.
  EXPECT_EQ(*kept.render(1, 0), "(A1+B1)*2");
  EXPECT_EQ(kept.topIndex, 2);
  EXPECT_EQ(kept.entries[0], "first");
  // Separators set on the frame, as a locale's would be.
  ASSERT_EQ(parser.parse("SUM(1.5,{1,2;3,4})", 0, 0, &f), 0);
  xlsFormulaTextFrame local(&f, 0, 0);
  local.separators.argument = ';';
  local.separators.arrayColumn = '.';
  local.separators.arrayRow = ';';
  local.separators.decimal = ',';
  EXPECT_EQ(*local.render(-1, 0), "SUM(1,5;{1.2;3.4})");
  // A chain deeper than any fixed stack: 200 operands waiting at once.
  std::string deep = "1";
  // Each round wraps the text as the right operand of another addition, so every left "1" has to
  // wait on the stack until the innermost part is done.
  for (int i = 0; i < 200; ++i) deep = "1+(" + deep + ")";
  ASSERT_EQ(parser.parse(deep, 0, 0, &f), 0);
  xlsFormulaTextFrame frame(&f, 0, 0);
  EXPECT_EQ(*frame.render(-1, 0), deep);
  // Nothing to render: no text.
  xlsFormula empty;
  xlsFormulaTextFrame none(&empty, 0, 0);
  // An empty chain returns null, so the result must be checked before it is dereferenced; the top
  // stays at -1.
  EXPECT_EQ(none.render(-1, 0), nullptr);
  EXPECT_EQ(none.topIndex, -1);
}

// Tests the joining step by itself, with stacks filled by hand and no formula behind them.
TEST(FormulaTextFrame, OperatorsJoinTheTopEntries) {
  struct Case {
    int32_t code;
    std::vector<std::string> entries;
    const char* top;
    int32_t topIndex;
  };
  // A binary operator joins the two top entries into the lower one, so the first case leaves "x"
  // untouched and ends at index 1. Too few entries or an unknown code leave the stack as it was.
  const Case cases[] = {
      {kPtgAdd, {"x", "A1", "B1"}, "A1+B1", 1},
      {kPtgLe, {"A1", "2"}, "A1<=2", 0},
      {kPtgUminus, {"A1"}, "-A1", 0},
      {kPtgPercent, {"5"}, "5%", 0},
      {kPtgUnion, {"A1", "B1"}, "A1;B1", 0},  // the frame's argument separator
      {kPtgRange, {"A1", "B2"}, "A1:B2", 0},
      {kPtgAdd, {"A1"}, "A1", 0},  // a binary operator over one entry changes nothing
      {99, {"A1", "B1"}, "B1", 1},  // no such operator
  };
  xlsFormula none;
  for (const Case& c : cases) {
    xlsFormulaTextFrame frame(&none, 0, 0);
    frame.separators.argument = ';';
    frame.entries = c.entries;
    // The frame does not derive its top from the vector, so it has to be set together with the
    // entries.
    frame.topIndex = static_cast<int32_t>(c.entries.size()) - 1;
    applyOperatorText(c.code, &frame);
    // Reads the entry at the top index and not the last one in the vector, which may still hold a
    // text that was already joined.
    EXPECT_EQ(frame.entries[static_cast<size_t>(frame.topIndex)], c.top) << c.code;
    EXPECT_EQ(frame.topIndex, c.topIndex) << c.code;
  }
}
