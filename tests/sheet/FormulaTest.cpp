// Formula text parsed, evaluated on a small sheet and rendered back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsOperatorInfo.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/xlsA1Reference.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsCellRecord.h"
#include "sheet/xlsSheet.h"

namespace {
class MapCells : public xlsCellSource {
 public:
  void set(const char* a1, xlsOperand v) {
    xlsRangeRef r;
    ASSERT_NE(readA1Reference(a1, std::char_traits<char>::length(a1), &r), 0u);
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
  void readCell(int32_t sheet, int32_t row, int32_t col, xlsOperand* out) const override {
    (void)sheet;
    auto it = cells_.find({row, col});
    if (it == cells_.end())
      out->setEmpty();
    else
      *out = it->second;
  }
  void getUsedArea(int32_t sheet, int32_t* lastRow, int32_t* lastCol) const override {
    (void)sheet;
    *lastRow = 0;
    *lastCol = 0;
    for (const auto& c : cells_) {
      *lastRow = std::max(*lastRow, c.first.first);
      *lastCol = std::max(*lastCol, c.first.second);
    }
  }

 private:
  std::map<std::pair<int32_t, int32_t>, xlsOperand> cells_;
};

// The result as one comparable text: numbers in 15 digits, texts quoted.
std::string show(const xlsOperand& v) {
  switch (v.type) {
    case xlsOperand::kNumber:
      return numberText(v.number);
    case xlsOperand::kText:
      return "\"" + v.text + "\"";
    case xlsOperand::kBoolean:
      return v.number != 0 ? "TRUE" : "FALSE";
    case xlsOperand::kError:
      return errorText(static_cast<int32_t>(v.number));
    default:
      return "<" + std::to_string(v.type) + ">";
  }
}

class FormulaTest : public ::testing::Test {
 protected:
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
    xlsFormula f;
    xlsFormulaParser parser;
    int16_t err = parser.parse(text, baseRow, baseCol, &f);
    if (err != 0) return "parse error " + std::to_string(err);
    xlsCalculator calc(&cells);
    calc.setAlternateEvaluation(alternate);
    xlsOperand r;
    calc.evaluate(f, row, col, &r);
    return show(r);
  }
  MapCells cells;
  bool alternate = false;
};

TEST_F(FormulaTest, ValuesFollowExcelRules) {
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
  for (const auto& c : cases) EXPECT_EQ(eval(c.first), c.second) << c.first;
}

TEST_F(FormulaTest, ImplicitIntersectionAndRelativeReferences) {
  // A1:A3 read from row 2 gives A2; from row 5 there is no cell in common.
  EXPECT_EQ(eval("$A$1:$A$3*1", 1, 4, 1, 4), "2");
  EXPECT_EQ(eval("$A$1:$A$3*1", 4, 4, 4, 4), "#VALUE!");
  // Parsed at B5, "A1" means four rows up, one column left; at B6 it is A2.
  EXPECT_EQ(eval("A1", 5, 1), "2");
  EXPECT_EQ(eval("$A$1", 5, 1), "1");
  // Moved above the first row the reference is no cell.
  EXPECT_EQ(eval("A1", 0, 1), "#REF!");
}

TEST_F(FormulaTest, AlternateEvaluationCountsTextAsZero) {
  alternate = true;
  EXPECT_EQ(eval("\"3\"+1"), "1");
  EXPECT_EQ(eval("1&2"), "#VALUE!");
  EXPECT_EQ(eval("\"a\"=0"), "TRUE");
}

TEST(FormulaText, RendersBackAsWritten) {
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
    EXPECT_EQ(f.toText(), c.second) << c.first;
  }
}

TEST(FormulaText, ParseErrorsHaveCodes) {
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
  EXPECT_EQ(parser.parse("\"" + std::string(255, 'x') + "\"", 0, 0, &f), 0);
}

TEST(FormulaText, HostileTextIsBounded) {
  xlsFormulaParser parser;
  xlsFormula f;
  // Deep nesting is refused with its own code; the parser stays usable.
  EXPECT_EQ(parser.parse(std::string(100000, '(') + "1", 0, 0, &f), kParseTooDeep);
  EXPECT_EQ(parser.parse(std::string(1 << 20, '+') + "1", 0, 0, &f), kParseTooDeep);
  EXPECT_EQ(parser.parse(std::string(1000, '(') + "1" + std::string(1000, ')'), 0, 0, &f), 0);
  // Too many arguments and unbalanced parentheses.
  std::string many = "SUM(1";
  for (int i = 0; i < 100000; ++i) many += ",1";
  EXPECT_EQ(parser.parse(many + ")", 0, 0, &f), kParseCloseExpected);
  EXPECT_EQ(parser.parse("((1)", 0, 0, &f), kParseCloseExpected);
  EXPECT_EQ(parser.parse(std::string(1 << 20, '+'), 0, 0, &f), kParseTooDeep);
  // A huge literal reads as the number it is.
  EXPECT_EQ(parser.parse(std::string(300, '9'), 0, 0, &f), 0);
  EXPECT_EQ(f.tokens.size(), 1u);
  // A flat 8,000-character sum is an ordinary formula.
  std::string flat = "1";
  while (flat.size() < 8000) flat += "+1";
  ASSERT_EQ(parser.parse(flat, 0, 0, &f), 0);
  EXPECT_EQ(f.toText(), flat);
  xlsCalculator calc(nullptr);
  xlsOperand r;
  calc.evaluate(f, 0, 0, &r);
  EXPECT_EQ(show(r), numberText(static_cast<double>(flat.size() / 2 + 1)));
  // 255 arguments parse and evaluate; the stack grows to fit them.
  std::string wide = "SUM(1";
  for (int i = 1; i < 255; ++i) wide += ",1";
  ASSERT_EQ(parser.parse(wide + ")", 0, 0, &f), 0);
  EXPECT_EQ(f.peakDepth, 255);
  calc.evaluate(f, 0, 0, &r);
  EXPECT_EQ(show(r), "255");
  EXPECT_EQ(parser.parse(wide + ",1)", 0, 0, &f), kParseCloseExpected);
}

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
    ASSERT_EQ(n, std::char_traits<char>::length(c.first)) << c.first;
    std::string s;
    appendA1AreaRef(s, r);
    EXPECT_EQ(s, c.second);
  }
  xlsRangeRef r;
  EXPECT_EQ(readA1Reference("XFE1", 4, &r), 0u);
  EXPECT_EQ(readA1Reference("A0", 2, &r), 0u);
  EXPECT_EQ(readA1Reference("A1048577", 8, &r), 0u);
  EXPECT_EQ(readA1Reference("A:XFE", 5, &r), 0u);
  EXPECT_EQ(readA1Reference("0:1", 3, &r), 0u);
  std::string s;
  appendColumnLetters(s, 701);
  EXPECT_EQ(s, "ZZ");
  EXPECT_EQ(findOperator(15)->m_text, std::string(" "));
  EXPECT_EQ(getOperandCount(findOperator(20)), 1);
  EXPECT_EQ(getOperandCount(findOperator(3)), 2);
}

TEST(FormulaOnSheet, ReadsTheModelsCells) {
  xlsBook* book = new xlsBook(nullptr, false, false);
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
  const std::pair<const char*, const char*> cases[] = {
      {"SUM(A1:A1048576)", "10"}, {"A1*A2", "24"}, {"A3&A4", "\"xTRUE\""},
      {"A3+1", "#VALUE!"},        {"A9", "0"},
  };
  for (const auto& c : cases) {
    xlsFormula f;
    ASSERT_EQ(parser.parse(c.first, 0, 2, &f), 0) << c.first;
    xlsOperand r;
    calc.evaluate(f, 0, 2, &r);
    EXPECT_EQ(show(r), c.second) << c.first;
  }
  delete book;
}
}  // namespace
