// The numeric kernels of the worksheet functions at their edges: Bessel
// functions, unit conversion, distributions and their inverses, the tests
// over arrays, array statistics, bond prices and yields, SUBTOTAL over
// hidden rows, and arguments large enough to exhaust time or memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/BTime.h"
#include "sheet/formula/functions/xlsSingularValues.h"
#include "sheet/formula/functions/xlsStatKernels.h"
#include "sheet/formula/xlsAccumulators.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Cells of one sheet in a map, with rows that may be hidden and cells that
// may stand for SUBTOTAL formulas.
class MapCells : public xlsCellSource {
 public:
  void setNumber(const char* a1, double d) {
    xlsOperand v;
    v.setNumber(d);
    cells_[position(a1)] = v;
  }
  void setText(const char* a1, const char* s) {
    xlsOperand v;
    v.setText(s);
    cells_[position(a1)] = v;
  }
  void setValue(const char* a1, const xlsOperand& v) { cells_[position(a1)] = v; }
  void hideRow(int32_t row) { hidden_[row] = true; }
  void markSubtotal(const char* a1) { subtotals_[position(a1)] = true; }
  void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
    auto it = cells_.find({row, col});
    if (it == cells_.end())
      out->setEmpty();
    else
      *out = it->second;
  }
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
    *lastRow = 0, *lastCol = 0;
    for (const auto& c : cells_) {
      *lastRow = std::max(*lastRow, c.first.first);
      *lastCol = std::max(*lastCol, c.first.second);
    }
  }
  bool isRowHidden(int32_t, int32_t row) const override { return hidden_.count(row) != 0; }
  bool isSubtotalCell(int32_t, int32_t row, int32_t col) const override {
    return subtotals_.count({row, col}) != 0;
  }

 private:
  static std::pair<int32_t, int32_t> position(const char* a1) {
    xlsRangeRef r;
    readA1Reference(a1, std::char_traits<char>::length(a1), &r);
    return {r.row1, r.col1};
  }
  std::map<std::pair<int32_t, int32_t>, xlsOperand> cells_;
  std::map<int32_t, bool> hidden_;
  std::map<std::pair<int32_t, int32_t>, bool> subtotals_;
};

xlsOperand evaluate(const xlsCellSource& cells, const std::string& text) {
  xlsFormula f;
  xlsFormulaParser parser;
  xlsOperand r;
  const int16_t err = parser.parse(text, 40, 10, &f);
  if (err != 0) {
    r.setText("parse error " + std::to_string(err));
    return r;
  }
  xlsCalculator calc(&cells);
  calc.evaluate(f, 40, 10, &r);
  return r;
}

// A number within a relative tolerance, or an error value by its text.
struct Case {
  const char* formula;
  double number;  // NaN when an error is expected
  const char* error;
  double tolerance;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectCases(const xlsCellSource& cells, const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    const xlsOperand r = evaluate(cells, c.formula);
    if (c.error != nullptr) {
      ASSERT_EQ(r.type, xlsOperand::kError) << c.formula << " gave " << r.number << r.text;
      EXPECT_STREQ(errorText(static_cast<int32_t>(r.number)), c.error) << c.formula;
      continue;
    }
    ASSERT_EQ(r.type, xlsOperand::kNumber)
        << c.formula << " gave type " << r.type << " " << r.text << " "
        << (r.type == xlsOperand::kError ? errorText(static_cast<int32_t>(r.number)) : "");
    const double scale = std::max(1e-300, std::fabs(c.number));
    EXPECT_LE(std::fabs(r.number - c.number), c.tolerance * scale)
        << c.formula << " = " << numberText(r.number) << ", want " << c.number;
  }
}

class FunctionKernelTest : public ::testing::Test {
 protected:
  MapCells cells;
};

TEST_F(FunctionKernelTest, BesselFunctionsFollowTheSavedApproximations) {
  const Case cases[] = {
      // Values Excel saves (its approximations, not the exact functions).
      {"BESSELJ(0,0)", 1.00000000283141, nullptr, 1e-14},
      {"BESSELI(0.2,0)", 1.0100250221205638, nullptr, 1e-15},
      {"BESSELI(0.2,1)", 0.10050083385903322, nullptr, 1e-15},
      {"BESSELI(2,0)", 2.2795853072960259, nullptr, 1e-15},
      {"BESSELJ(1.9,2)", 0.329925829, nullptr, 1e-7},
      {"BESSELI(1.5,1)", 0.981666, nullptr, 1e-5},
      {"BESSELK(1.5,1)", 0.277388, nullptr, 1e-5},
      {"BESSELY(2.5,1)", 0.145918, nullptr, 1e-5},
      // The order is truncated; odd orders of I are odd functions.
      {"BESSELJ(1,1.9)-BESSELJ(1,1)", 0, nullptr, 1},
      {"BESSELI(-2,1)+BESSELI(2,1)", 0, nullptr, 1},
      {"BESSELI(-2,2)-BESSELI(2,2)", 0, nullptr, 1},
      // Order 100: the recurrences stay finite and tiny.
      {"BESSELJ(5,100)>0", kNaN, nullptr, 0},
      {"BESSELJ(1,-1)", kNaN, "#NUM!", 0},
      {"BESSELK(0,1)", kNaN, "#NUM!", 0},
      {"BESSELY(0,1)", kNaN, "#NUM!", 0},
      {"BESSELY(-1,0)", kNaN, "#NUM!", 0},
      {"BESSELK(1,1000)", kNaN, "#NUM!", 0},  // overflows
      {"BESSELJ(1,1E9)", kNaN, "#NUM!", 0},   // no billion-step recurrence
      {"BESSELJ(TRUE,1)", kNaN, "#VALUE!", 0},
      {"BESSELJ(\"x\",1)", kNaN, "#VALUE!", 0},
  };
  for (const Case& c : cases) {
    if (std::isnan(c.number) && c.error == nullptr) {
      const xlsOperand r = evaluate(cells, c.formula);
      EXPECT_EQ(r.type, xlsOperand::kBoolean) << c.formula;
      EXPECT_NE(r.number, 0) << c.formula;
      continue;
    }
    if (c.tolerance == 1) {  // an identity: the difference is exactly 0
      const xlsOperand r = evaluate(cells, c.formula);
      ASSERT_EQ(r.type, xlsOperand::kNumber) << c.formula;
      EXPECT_EQ(r.number, 0) << c.formula;
      continue;
    }
    expectCases(cells, &c, 1);
  }
  // Orders 0 to 100 give numbers for I and J (K and Y may overflow to #NUM!).
  for (int32_t order = 0; order <= 100; order += 7) {
    for (const char* f : {"BESSELI", "BESSELJ"}) {
      const std::string text = std::string(f) + "(3.5," + std::to_string(order) + ")";
      const xlsOperand r = evaluate(cells, text);
      ASSERT_EQ(r.type, xlsOperand::kNumber) << text;
      EXPECT_TRUE(std::isfinite(r.number)) << text;
    }
  }
}

TEST_F(FunctionKernelTest, ConvertUnitsAndPrefixes) {
  const Case cases[] = {
      {"CONVERT(1,\"m\",\"mi\")", 0.000621371192237334, nullptr, 1e-14},
      {"CONVERT(100,\"C\",\"F\")", 212, nullptr, 1e-15},
      {"CONVERT(1,\"gal\",\"l\")", 3.785412, nullptr, 1e-15},
      {"CONVERT(1,\"l\",\"gal\")", 0.264172037284185, nullptr, 1e-15},
      {"CONVERT(1,\"km\",\"m\")", 1000, nullptr, 1e-15},
      {"CONVERT(1000,\"mK\",\"C\")", -272.15, nullptr, 1e-13},
      {"CONVERT(1,\"eJ\",\"J\")", 10, nullptr, 1e-15},       // e is ten
      {"CONVERT(1,\"J\",\"e\")", 10000000, nullptr, 1e-15},  // the erg
      {"CONVERT(1,\"lbm\",\"g\")", 453.59237, nullptr, 1e-15},
      {"CONVERT(2,\"hr\",\"mn\")", 120, nullptr, 1e-15},
      {"CONVERT(1,\"m\",\"sec\")", kNaN, "#N/A", 0},  // other category
      {"CONVERT(1,\"kft\",\"m\")", kNaN, "#N/A", 0},  // ft takes no prefix
      {"CONVERT(1,\"kkJ\",\"J\")", kNaN, "#N/A", 0},  // one prefix only
      {"CONVERT(1,\"\",\"m\")", kNaN, "#N/A", 0},
      {"CONVERT(1,\"M\",\"m\")", kNaN, "#N/A", 0},  // case matters
      {"CONVERT(\"a\",\"m\",\"m\")", kNaN, "#VALUE!", 0},
      {"CONVERT(1/0,\"m\",\"m\")", kNaN, "#DIV/0!", 0},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

// The host's clock counts months from 0: 1 January 2027 at 06:00 is the
// serial 46388.25, not a day of December 2026.
bool newYearsMorning(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second) {
  *year = 2027, *month = 0, *day = 1, *weekday = 5, *hour = 6, *minute = 0, *second = 0;
  return true;
}

TEST_F(FunctionKernelTest, TodayAndNowReadTheHostsClock) {
  const BClock clock{nullptr, newYearsMorning};
  BSetClock(&clock);
  const Case cases[] = {
      {"TODAY()", 46388, nullptr, 0},
      {"NOW()", 46388.25, nullptr, 1e-12},
      {"MONTH(TODAY())", 1, nullptr, 0},
      {"YEAR(TODAY())", 2027, nullptr, 0},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
  BSetClock(nullptr);
}

TEST_F(FunctionKernelTest, DistributionsAndInverses) {
  const Case cases[] = {
      // Closed forms.
      {"TDIST(1,1,2)", 0.5, nullptr, 1e-12},
      {"TDIST(1,1,1)", 0.25, nullptr, 1e-12},
      {"TDIST(0,5,1)", 0.5, nullptr, 1e-12},
      {"CHIDIST(3,2)", std::exp(-1.5), nullptr, 1e-12},
      {"GAMMADIST(2,1,3,TRUE)", 1 - std::exp(-2.0 / 3), nullptr, 1e-12},
      {"BETADIST(0.3,1,1)", 0.3, nullptr, 1e-12},
      {"BETADIST(0.5,2,2)", 0.5, nullptr, 1e-12},
      {"FDIST(1,7,7)", 0.5, nullptr, 1e-12},
      // FISHERINV as (e^2y - 1) / (e^2y + 1): Excel's digits near 0, 1 past overflow.
      {"FISHERINV(1E-7)", 1.0000000005039292E-7, nullptr, 1e-15},
      {"FISHERINV(0.5)", 0.46211715726000974, nullptr, 1e-15},
      {"FISHERINV(400)", 1, nullptr, 0},
      {"FISHERINV(-400)", -1, nullptr, 0},
      // Published examples of the functions.
      {"CHIDIST(18.307,10)", 0.050000589, nullptr, 1e-6},
      {"CHIINV(0.050001,10)", 18.306973, nullptr, 1e-6},
      {"TDIST(1.959999998,60,2)", 0.054644930, nullptr, 1e-6},
      {"TINV(0.054644930,60)", 1.959999998, nullptr, 1e-6},
      {"FDIST(15.20686486,6,4)", 0.01, nullptr, 1e-6},
      {"FINV(0.01,6,4)", 15.206865, nullptr, 1e-6},
      {"GAMMADIST(10.00001131,9,2,FALSE)", 0.032639, nullptr, 1e-4},
      {"GAMMADIST(10.00001131,9,2,TRUE)", 0.068094, nullptr, 1e-4},
      {"GAMMAINV(0.068094,9,2)", 10.0000112, nullptr, 1e-5},
      {"BETADIST(2,8,10,1,3)", 0.6854706, nullptr, 1e-6},
      {"BETAINV(0.685470581,8,10,1,3)", 2, nullptr, 1e-7},
      {"HYPGEOMDIST(1,4,8,20)", 0.363261093911249, nullptr, 1e-12},
      {"NEGBINOMDIST(10,5,0.25)", 0.0550486603, nullptr, 1e-8},
      {"CRITBINOM(6,0.5,0.75)", 4, nullptr, 0},
      // The cumulative binomial is an integral, not a sum of 10^7 masses (its
      // front factor, a difference of logarithms near 3e8, keeps about 8 digits).
      {"BINOMDIST(10000000,20000000,0.5,TRUE)", 0.5000892062022886, nullptr, 1e-7},
      {"BINOMDIST(0,10,0.25,TRUE)", 0.056313514709472656, nullptr, 1e-14},
      {"BINOMDIST(3,10,0,TRUE)", 1, nullptr, 0},
      {"BINOMDIST(3,10,1,TRUE)", 0, nullptr, 0},
      // Degrees of freedom 1 and 10^7: the t distribution meets the normal one.
      {"TDIST(1,10000000,2)", 0.317310507862914, nullptr, 1e-6},
      {"TDIST(1,1E12,2)", 0.317310507862914, nullptr, 1e-6},
      {"CHIDIST(10000000,10000000)", 0.5, nullptr, 1e-3},
      {"CHIDIST(9000000000,9000000000)", 0.5, nullptr, 1e-3},
      // p near 0 and 1.
      {"CHIINV(1,5)", 0, nullptr, 0},
      {"CHIINV(1E-15,3)>70", kNaN, nullptr, 0},
      {"TINV(1,10)", 0, nullptr, 0},
      {"TINV(1E-12,3)>1000", kNaN, nullptr, 0},
      {"BETAINV(1,2,3)", 1, nullptr, 0},
      {"BETAINV(0,2,3)", kNaN, "#NUM!", 0},
      // Domains.
      {"TDIST(-1,5,1)", kNaN, "#NUM!", 0},
      {"TDIST(1,0,1)", kNaN, "#NUM!", 0},
      {"TDIST(1,5,3)", kNaN, "#NUM!", 0},
      {"FDIST(1,0,5)", kNaN, "#NUM!", 0},
      {"CHIDIST(1,1E10)", kNaN, "#NUM!", 0},
      {"BETADIST(4,2,3,1,3)", kNaN, "#NUM!", 0},
      {"HYPGEOMDIST(5,4,8,20)", kNaN, "#NUM!", 0},
      {"NEGBINOMDIST(1,0,0.5)", kNaN, "#NUM!", 0},
      {"CRITBINOM(10,1.5,0.5)", kNaN, "#NUM!", 0},
      {"TDIST(\"a\",5,1)", kNaN, "#VALUE!", 0},
  };
  for (const Case& c : cases) {
    if (std::isnan(c.number) && c.error == nullptr) {
      const xlsOperand r = evaluate(cells, c.formula);
      EXPECT_EQ(r.type, xlsOperand::kBoolean) << c.formula;
      EXPECT_NE(r.number, 0) << c.formula;
      continue;
    }
    expectCases(cells, &c, 1);
  }
  // Inverses undo their distributions.
  const char* roundTrips[] = {
      "TINV(TDIST(2.5,7,2),7)-2.5",
      "CHIINV(CHIDIST(4.2,6),6)-4.2",
      "FINV(FDIST(3.1,4,9),4,9)-3.1",
      "FINV(FDIST(0.3,6,4),6,4)-0.3",  // an upper tail above the median's
      "TINV(TDIST(0.2,5,2),5)-0.2",
      "GAMMAINV(GAMMADIST(3,2.5,1.5,TRUE),2.5,1.5)-3",
      "BETAINV(BETADIST(0.7,0.5,0.5),0.5,0.5)-0.7",
      "BETAINV(BETADIST(0.01,30,2),30,2)-0.01",
  };
  for (const char* f : roundTrips) {
    const xlsOperand r = evaluate(cells, f);
    ASSERT_EQ(r.type, xlsOperand::kNumber) << f;
    EXPECT_LE(std::fabs(r.number), 1e-9) << f;
  }
}

// The inverses take probabilities of exactly 0 and 1 and answer what their
// kernels give there: 0, a number below the largest double, or #NUM! where
// the kernel reaches the largest double or overflows (twice the largest
// double, a division by a zero quantile, the exponential of a huge
// quantile): a function's result at DBL_MAX or beyond is no number.
TEST_F(FunctionKernelTest, InversesAnswerAtTheEndsOfTheirDomains) {
  const Case cases[] = {
      {"CHIINV(1,5)", 0, nullptr, 0},
      {"CHIINV(0,5)", kNaN, "#NUM!", 0},
      {"FINV(1,5,5)", 0, nullptr, 0},
      {"FINV(0,5,5)", kNaN, "#NUM!", 0},
      {"FINV(0,3E9,3E9)", kNaN, "#NUM!", 0},
      {"GAMMAINV(0,2,1)", 0, nullptr, 0},
      {"GAMMAINV(1,2,1)", kNaN, "#NUM!", 0},
      {"GAMMAINV(1,2,0.5)", DBL_MAX / 2, nullptr, 0},
      {"GAMMAINV(1,2,3)", kNaN, "#NUM!", 0},
      {"LOGINV(0,0,1)", 0, nullptr, 0},
      {"LOGINV(0,5,2)", 0, nullptr, 0},
      {"LOGINV(1,0,1)", kNaN, "#NUM!", 0},
      {"TINV(1,10)", 0, nullptr, 0},
      {"TINV(0,5)", kNaN, "#NUM!", 0},
      {"TINV(0,1E12)", kNaN, "#NUM!", 0},
      {"NORMSINV(0)", -1.7976931348623153e308, nullptr, 0},
      {"NORMINV(1,0,1)", 1.7976931348623153e308, nullptr, 0},
      // Just past the ends stays outside the domain.
      {"CHIINV(-1E-300,5)", kNaN, "#NUM!", 0},
      {"FINV(1.0000000000000002,5,5)", kNaN, "#NUM!", 0},
      {"GAMMAINV(1.0000000000000002,2,1)", kNaN, "#NUM!", 0},
      {"LOGINV(-1E-300,0,1)", kNaN, "#NUM!", 0},
      {"TINV(-1E-300,5)", kNaN, "#NUM!", 0},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(FunctionKernelTest, TestsOverArrays) {
  const Case cases[] = {
      {"TTEST({3,4,5,8,9,1,2,4,5},{6,19,3,2,14,4,5,17,1},2,1)", 0.196016, nullptr, 1e-5},
      {"FTEST({6,7,9,15,21},{20,28,31,38,40})", 0.648318, nullptr, 1e-5},
      {"CHITEST({58,11,10;35,25,23},{45.35,17.56,16.09;47.65,18.44,16.91})", 0.000308192, nullptr,
       1e-4},
      {"ZTEST({3,6,7,8,6,5,4,2,1,9},4)", 0.090574, nullptr, 1e-4},
      {"ZTEST({3,6,7,8,6,5,4,2,1,9},6)", 0.863043, nullptr, 1e-5},
      {"TTEST({1,2,3},{1,2},2,1)", kNaN, "#N/A", 0},  // pairs of unequal lengths
      {"TTEST({1,2,3},{4,5,6},3,2)", kNaN, "#NUM!", 0},
      {"FTEST({1},{1,2})", kNaN, "#DIV/0!", 0},
      {"FTEST({2,2},{1,2})", kNaN, "#DIV/0!", 0},  // no variance
      {"CHITEST({1,2},{0,2})", kNaN, "#DIV/0!", 0},
      {"CHITEST({1,2,3},{1,2})", kNaN, "#N/A", 0},
      {"ZTEST({5},4)", kNaN, "#DIV/0!", 0},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(FunctionKernelTest, ArrayStatistics) {
  cells.setNumber("A1", 7);
  cells.setNumber("A2", 3.5);
  cells.setNumber("A3", 3.5);
  cells.setNumber("A4", 1);
  cells.setText("A5", "x");
  cells.setNumber("A6", 2);
  const Case cases[] = {
      {"PERCENTILE({1,3,2,4},0.3)", 1.9, nullptr, 1e-14},
      {"PERCENTILE({1,3,2,4},1)", 4, nullptr, 0},
      {"QUARTILE({1,2,4,7,8,9,10,12},1)", 3.5, nullptr, 1e-14},
      {"QUARTILE({1,2,4,7,8,9,10,12},4)", 12, nullptr, 0},
      {"PERCENTRANK({13,12,11,8,4,3,2,1,1,1},2)", 0.333, nullptr, 1e-14},
      {"PERCENTRANK({13,12,11,8,4,3,2,1,1,1},4)", 0.555, nullptr, 1e-14},
      {"PERCENTRANK({13,12,11,8,4,3,2,1,1,1},8)", 0.666, nullptr, 1e-14},
      {"PERCENTRANK({13,12,11,8,4,3,2,1,1,1},5)", 0.583, nullptr, 1e-14},
      {"PERCENTRANK({13,12,11,8,4,3,2,1,1,1},5,1)", 0.5, nullptr, 1e-14},
      {"MODE({5.6,4,4,3,2,4})", 4, nullptr, 0},
      {"MODE(A1:A6)", 3.5, nullptr, 0},
      {"RANK(A2,A1:A6)", 2, nullptr, 0},
      {"RANK(A2,A1:A6,1)", 3, nullptr, 0},
      {"RANK(A1,A1:A6,1)", 5, nullptr, 0},
      {"PROB({0,1,2,3},{0.2,0.3,0.1,0.4},2)", 0.1, nullptr, 1e-14},
      {"PROB({0,1,2,3},{0.2,0.3,0.1,0.4},1,3)", 0.8, nullptr, 1e-14},
      {"MDETERM({1,3,8,5;1,3,6,1;1,1,1,0;7,3,10,2})", 88, nullptr, 1e-13},
      {"MDETERM({3,6;1,1})", -3, nullptr, 1e-14},
      {"INDEX(MINVERSE({4,-1;2,0}),1,2)", 0.5, nullptr, 1e-14},
      {"INDEX(MMULT({1,2;3,4},{5;6}),2,1)", 39, nullptr, 0},
      {"SUM(MMULT({1,2;3,4},{5;6}))", 56, nullptr, 0},
      {"INDEX(TRANSPOSE({1,2,3}),3,1)", 3, nullptr, 0},
      // Regressions: coefficients last variable first, then the constant.
      {"INDEX(LINEST({1,9,5,7},{0,4,2,3}),1,1)", 2, nullptr, 1e-13},
      {"INDEX(LINEST({1,9,5,7},{0,4,2,3}),1,2)", 1, nullptr, 1e-13},
      {"INDEX(LINEST({1;2;4},{1;2;3},TRUE,TRUE),1,1)", 1.5, nullptr, 1e-13},
      {"INDEX(LINEST({1;2;4},{1;2;3},TRUE,TRUE),2,1)", 0.288675134594813, nullptr, 1e-12},
      {"INDEX(LINEST({1;2;4},{1;2;3},TRUE,TRUE),3,1)", 27.0 / 28, nullptr, 1e-12},
      {"INDEX(LINEST({1;2;4},{1;2;3},TRUE,TRUE),4,1)", 27, nullptr, 1e-11},
      {"INDEX(LINEST({1;2;4},{1;2;3},TRUE,TRUE),4,2)", 1, nullptr, 0},
      {"INDEX(LINEST({1;2;4},{1;2;3},TRUE,TRUE),5,2)", 1.0 / 6, nullptr, 1e-12},
      {"INDEX(LINEST({2;4;7},{1;2;3},FALSE,TRUE),2,2)", kNaN, "#N/A",
       0},  // no constant, no error of it
      {"INDEX(LINEST({2;4;6},{1;2;3},FALSE),1,1)", 2, nullptr, 1e-13},
      {"INDEX(LINEST({3;5;7;9},{1,0;2,0;3,1;4,1}),1,3)", 1, nullptr, 1e-12},  // y = 2a + 0b + 1
      {"TREND({1,9,5,7},{0,4,2,3},5)", 11, nullptr, 1e-13},
      {"INDEX(GROWTH({2,4,8},{1,2,3},{4,5}),1,2)", 32, nullptr, 1e-12},
      {"INDEX(LOGEST({2,4,8},{1,2,3}),1,1)", 2, nullptr, 1e-13},
      {"INDEX(FREQUENCY({79,85,78,85,50,81,95,88,97},{70,79,89}),3,1)", 4, nullptr, 0},
      {"INDEX(FREQUENCY({79,85,78,85,50,81,95,88,97},{70,79,89}),4,1)", 2, nullptr, 0},
      {"LINEST({1,2,3},{1,2})", kNaN, "#REF!", 0},
      // Dependent columns: the vanishing singular value is cut, and the
      // coefficients share the weight (the shortest solution).
      {"INDEX(LINEST({1;2;3},{1,1;2,2;3,3}),1,1)", 0.5, nullptr, 1e-12},
      {"INDEX(LINEST({1;2;3},{1,1;2,2;3,3}),1,2)", 0.5, nullptr, 1e-12},
      {"INDEX(TREND({1;2;3},{1,1;2,2;3,3},{4,4}),1,1)", 4, nullptr, 1e-12},
      // A perfect fit: no spread, and F has no value.
      {"INDEX(LINEST({1;2;3},{1;2;3},1,1),1,1)", 1, nullptr, 1e-12},
      {"INDEX(LINEST({1;2;3},{1;2;3},1,1),3,1)", 1, nullptr, 1e-12},
      {"INDEX(LINEST({1;2;3},{1;2;3},1,1),4,1)", kNaN, "#NUM!", 0},
      {"INDEX(LINEST({1;2;3},{1;2;3},1,1),4,2)", 1, nullptr, 0},
      {"INDEX(LINEST({1;2;3},{1;2;3},1,1),5,1)", 2, nullptr, 1e-12},
      // Fewer observations than coefficients: a fit through them, no spread.
      {"INDEX(LINEST({4}),1,1)", 2, nullptr, 1e-12},
      {"INDEX(LINEST({4},,TRUE,TRUE),2,1)", 0, nullptr, 0},
      // A design whose decomposition cannot settle answers #NUM!, never
      // coefficients read from a partial decomposition.
      {"LINEST({1;2;3},{1E308;-1E308;1E308})", kNaN, "#NUM!", 0},
      {"TREND({1;2;3},{1E308;-1E308;1E308},{1})", kNaN, "#NUM!", 0},
      {"LOGEST({1,-2,3})", kNaN, "#NUM!", 0},
      {"PERCENTILE({1,2},1.5)", kNaN, "#NUM!", 0},
      {"QUARTILE({1,2},5)", kNaN, "#NUM!", 0},
      {"PERCENTRANK({1,2,3},4)", kNaN, "#N/A", 0},
      {"MODE({1,2,3})", kNaN, "#N/A", 0},
      {"RANK(99,A1:A6)", kNaN, "#N/A", 0},
      {"PROB({1,2},{0.5,0.6},1)", kNaN, "#NUM!", 0},  // does not sum to 1
      {"PROB({1,2},{0.5,0.5,0},1)", kNaN, "#N/A", 0},
      {"MDETERM({1,2,3})", kNaN, "#VALUE!", 0},
      {"MDETERM({1,\"a\";1,2})", kNaN, "#VALUE!", 0},
      {"INDEX(MINVERSE({1,2;2,4}),1,1)", kNaN, "#NUM!", 0},  // singular
      {"MMULT({1,2},{1,2})", kNaN, "#VALUE!", 0},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

// An array formula keeps its matrix; the plain evaluation reads its first value.
TEST_F(FunctionKernelTest, ArrayFormulasKeepTheirMatrix) {
  xlsFormula f;
  xlsFormulaParser parser;
  ASSERT_EQ(parser.parse("MMULT({1,2;3,4},{5,6;7,8})", 0, 0, &f), 0);
  xlsCalculator calc(&cells);
  xlsOperand r;
  calc.evaluateArray(f, 0, 0, &r);
  ASSERT_EQ(r.type, xlsOperand::kArray);
  ASSERT_EQ(r.arrayRows, 2);
  ASSERT_EQ(r.arrayColumns, 2);
  const double want[] = {19, 22, 43, 50};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.items[i].number, want[i]);
  calc.evaluate(f, 0, 0, &r);
  ASSERT_EQ(r.type, xlsOperand::kNumber);
  EXPECT_EQ(r.number, 19);
  // TRANSPOSE of blanks gives 0 in the matrix; a plain result stays plain.
  ASSERT_EQ(parser.parse("TRANSPOSE(Q1:Q2)", 0, 0, &f), 0);
  calc.evaluateArray(f, 0, 0, &r);
  ASSERT_EQ(r.type, xlsOperand::kArray);
  EXPECT_EQ(r.items[1].type, xlsOperand::kNumber);
  ASSERT_EQ(parser.parse("1+2", 0, 0, &f), 0);
  calc.evaluateArray(f, 0, 0, &r);
  EXPECT_EQ(r.number, 3);
  // INDEX of an array with an index of 0 or none takes its whole row or
  // column (the values Excel spills); a plain formula shows the first.
  const struct {
    const char* formula;
    int32_t rows, cols;
    std::vector<double> items;
  } indexes[] = {
      {"INDEX({1,2,3,4},,)", 1, 4, {1, 2, 3, 4}},
      {"INDEX({1,2;3,4},,1)", 2, 1, {1, 3}},
      {"INDEX({1,2,3;4,5,6},0,2)", 2, 1, {2, 5}},
      {"INDEX({1,2,3;4,5,6},2)", 1, 3, {4, 5, 6}},
      {"INDEX({1,2,3},1,0,1)", 1, 3, {1, 2, 3}},
  };
  for (const auto& c : indexes) {
    ASSERT_EQ(parser.parse(c.formula, 0, 0, &f), 0) << c.formula;
    calc.evaluateArray(f, 0, 0, &r);
    ASSERT_EQ(r.type, xlsOperand::kArray) << c.formula;
    ASSERT_EQ(r.arrayRows, c.rows) << c.formula;
    ASSERT_EQ(r.arrayColumns, c.cols) << c.formula;
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(r.items[i].number, c.items[i]) << c.formula;
    calc.evaluate(f, 0, 0, &r);
    ASSERT_EQ(r.type, xlsOperand::kNumber) << c.formula;
    EXPECT_EQ(r.number, c.items[0]) << c.formula;
  }
  const Case errors[] = {
      {"INDEX({1,2,3;4,5,6},3)", kNaN, "#REF!", 0},
      {"INDEX({1,2,3},1,0,2)", kNaN, "#REF!", 0},
      {"INDEX({1,2,3;4,5,6},-1,1)", kNaN, "#VALUE!", 0},
      {"INDEX({1,2,3;4,5,6},2,3)", 6, nullptr, 0},
  };
  expectCases(cells, errors, sizeof errors / sizeof errors[0]);
}

TEST_F(FunctionKernelTest, BondPricesAndYields) {
  const Case cases[] = {
      {"PRICE(DATE(2008,2,15),DATE(2017,11,15),0.0575,0.065,100,2,0)", 94.63436, nullptr, 1e-6},
      {"YIELD(DATE(2008,2,15),DATE(2016,11,15),0.0575,95.04287,100,2,0)", 0.065, nullptr, 1e-5},
      // A price at the coupon rate on a coupon date is the redemption.
      {"PRICE(DATE(2020,3,1),DATE(2030,3,1),0.05,0.05,100,1,1)", 100, nullptr, 1e-12},
      // The yield of a price reproduces the yield.
      {"YIELD(DATE(2021,5,3),DATE(2031,1,15),0.04,PRICE(DATE(2021,5,3),DATE(2031,1,15),0.04,"
       "0.071,105,4,3),105,4,3)",
       0.071, nullptr, 1e-10},
      {"DURATION(DATE(2018,7,1),DATE(2048,1,1),0.08,0.09,2,1)", 10.9191453, nullptr, 1e-7},
      {"MDURATION(DATE(2008,1,1),DATE(2016,1,1),0.08,0.09,2,1)", 5.7357, nullptr, 1e-4},
      {"ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0.0625,"
       "100,2,1)",
       113.597717, nullptr, 1e-7},
      {"ODDFYIELD(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0575,84.5,100,"
       "2,0)",
       0.0772, nullptr, 1e-3},
      {"ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2007,10,15),0.0375,0.0405,100,2,0)", 99.87829,
       nullptr, 1e-6},
      {"ODDLYIELD(DATE(2008,4,20),DATE(2008,6,15),DATE(2007,12,24),0.0375,99.875,100,2,0)",
       0.045192, nullptr, 1e-4},
      {"FVSCHEDULE(1,{0.09,0.11,0.1})", 1.33089, nullptr, 1e-12},
      // French depreciation: the first period by its part of the year.
      {"AMORLINC(2400,DATE(2008,8,19),DATE(2008,12,31),300,1,0.15,1)", 360, nullptr, 1e-12},
      {"AMORLINC(2400,DATE(2008,8,19),DATE(2008,12,31),300,0,0.15,1)", 360 * 134.0 / 366, nullptr,
       1e-12},
      {"AMORLINC(2400,DATE(2008,8,19),DATE(2008,12,31),300,6,0.15,1)",
       2100 - 360 * 134.0 / 366 - 5 * 360, nullptr, 1e-9},  // down to salvage
      {"AMORLINC(2400,DATE(2008,8,19),DATE(2008,12,31),300,7,0.15,1)", 0, nullptr, 0},
      {"AMORDEGRC(2400,DATE(2008,8,19),DATE(2008,12,31),300,1,0.15,1)", 776, nullptr, 0},
      {"AMORDEGRC(2400,DATE(2008,8,19),DATE(2008,12,31),300,0,0.15,1)", 330, nullptr, 0},
      {"AMORDEGRC(1000,DATE(2008,1,1),DATE(2008,12,31),0,1000000000,0.25,0)", 0, nullptr, 0},
      {"AMORDEGRC(2400,DATE(2008,8,19),DATE(2008,12,31),300,1,0.22,1)", kNaN, "#NUM!", 0},
      {"AMORLINC(2400,DATE(2008,8,19),DATE(2008,12,31),300,1,0.15,2)", kNaN, "#NUM!", 0},
      // Settlement not before maturity, odd dates out of order, bad frequency or basis.
      {"PRICE(DATE(2020,1,1),DATE(2020,1,1),0.05,0.05,100,2)", kNaN, "#NUM!", 0},
      {"PRICE(DATE(2020,1,1),DATE(2025,1,1),0.05,0.05,100,3)", kNaN, "#NUM!", 0},
      {"PRICE(DATE(2020,1,1),DATE(2025,1,1),0.05,0.05,100,2,5)", kNaN, "#NUM!", 0},
      {"YIELD(DATE(2020,1,1),DATE(2025,1,1),0.05,0,100,2)", kNaN, "#NUM!", 0},
      {"ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,12,15),DATE(2009,3,1),0.07,0.06,100,2)",
       kNaN, "#NUM!", 0},  // issue after settlement
      {"ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2008,3,15),0.0375,0.0405,100,2,0)", kNaN,
       "#NUM!", 0},  // last interest after settlement
      {"PRICE(DATE(2020,1,1),DATE(2025,1,1),\"a\",0.05,100,2)", kNaN, "#VALUE!", 0},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

// Accrued interest in Excel's quasi-coupon units: whole periods after the
// issue count one, the settlement's part runs from the quasi-coupon date
// before it (before the first interest date, from that date's previous one,
// negatively when settlement comes first) over the first interest period's
// length; the calculation method FALSE drops the whole periods. The values
// are Excel's.
TEST_F(FunctionKernelTest, AccruedInterestCountsQuasiCouponPeriodsAsExcel) {
  const Case cases[] = {
      {"ACCRINT(DATE(2008,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0)", 16.666666666666667,
       nullptr, 1e-14},
      {"ACCRINT(DATE(2007,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0,FALSE)",
       66.944444444444457, nullptr, 1e-14},
      {"ACCRINT(DATE(2007,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0,TRUE)",
       116.94444444444446, nullptr, 1e-14},
      {"ACCRINT(DATE(2008,2,29),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0)", 16.944444444444446,
       nullptr, 1e-14},
      // Quarterly on the actual-day bases.
      {"ACCRINT(DATE(2017,1,1),DATE(2017,12,1),DATE(2017,4,1),0.33,3000,4,1)", 241.12362637362637,
       nullptr, 1e-14},
      {"ACCRINT(DATE(2017,1,1),DATE(2017,12,1),DATE(2017,4,1),0.33,3000,4,2)", 236.5, nullptr, 1e-14},
      {"ACCRINT(DATE(2017,1,1),DATE(2017,12,1),DATE(2017,4,1),0.33,3000,4,3)", 240.04109589041096,
       nullptr, 1e-14},
      // Settlement a quarter before the first interest date's previous one.
      {"ACCRINT(DATE(2020,12,1),DATE(2021,12,1),DATE(2021,3,1),0.075,100,2,2)", 1.8333333333333335,
       nullptr, 1e-14},
      {"ACCRINT(DATE(2020,12,1),DATE(2021,12,1),DATE(2021,3,1),0.075,100,2,2,FALSE)",
       -1.9166666666666665, nullptr, 1e-14},
      {"ACCRINT(DATE(2019,12,1),DATE(2021,12,1),DATE(2021,9,1),0.1,1000,2,0,FALSE)", 25, nullptr,
       1e-14},
      // An issue between quasi-coupon dates counts its period's days after it.
      {"ACCRINT(DATE(2020,12,26),DATE(2021,12,1),DATE(2021,3,1),0.025,5000,2,1)", 22.494070137512765,
       nullptr, 1e-14},
      {"ACCRINT(DATE(2020,12,26),DATE(2021,12,1),DATE(2021,3,1),0.025,5000,2,1,0)",
       22.494070137512765, nullptr, 1e-14},
      // Settlement on the first interest date, and after it.
      {"ACCRINT(DATE(2021,6,1),DATE(2021,12,1),DATE(2021,12,1),0.025,5000,2,2)", 63.541666666666664,
       nullptr, 1e-14},
      {"ACCRINT(DATE(2020,1,1),DATE(2020,7,1),DATE(2021,4,1),0.075,100,2,1)", 9.354395604395604,
       nullptr, 1e-14},
      {"ACCRINT(DATE(2020,1,1),DATE(2020,7,1),DATE(2021,4,1),0.075,100,2,1,FALSE)", 9.395604395604396,
       nullptr, 1e-14},
      // Month ends, counted back on 30/360 from the later date.
      {"ACCRINT(DATE(2022,8,31),DATE(2024,2,29),DATE(2023,5,1),0.075,100,2,0)", 5.0208333333333339,
       nullptr, 1e-14},
      {"ACCRINT(DATE(2022,8,31),DATE(2024,2,29),DATE(2023,5,1),0.075,100,2,0,FALSE)",
       -2.4791666666666665, nullptr, 1e-14},
      {"ACCRINT(DATE(2021,6,1),DATE(2021,12,1),DATE(2021,6,1),0.05,1000,2,0)", kNaN, "#NUM!", 0},
      {"ACCRINT(DATE(2021,6,1),DATE(2021,12,1),DATE(2021,9,1),0.05,1000,3,0)", kNaN, "#NUM!", 0},
      {"ACCRINT(DATE(2021,6,1),DATE(2021,12,1),DATE(2021,9,1),0.05,1000,2,5)", kNaN, "#NUM!", 0},
      {"ACCRINT(DATE(2021,6,1),DATE(2021,12,1),DATE(2021,9,1),0,1000,2,0)", kNaN, "#NUM!", 0},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

// Treasury bills and cumulative payments as Excel answers them: a logical
// argument is refused, a discount leaving no positive price is #NUM!, a
// bill of 366 days compounds over a year of 366, and the principal of a
// period keeps its digits at high rates. The values are Excel's.
TEST_F(FunctionKernelTest, TreasuryBillsAndCumulativePayments) {
  cells.setNumber("A1", 45366);  // 2024-03-15
  cells.setNumber("B1", 45731);  // a year later
  xlsOperand yes;
  yes.setBool(true);
  cells.setValue("C1", yes);
  const Case cases[] = {
      {"TBILLEQ(14640,15005,0.5)", 0.84827597966524815, nullptr, 1e-14},
      {"TBILLEQ(14640,15006,0.5)", 0.85229613124917014, nullptr, 1e-14},  // 366 days
      {"TBILLEQ(1000,1366,0.5)", kNaN, "#NUM!", 0},                        // past a year
      {"TBILLEQ(2040,2223,0.8)", 1.3644976822112611, nullptr, 1e-14},
      {"TBILLPRICE(45332,45650,1)", 11.66666666666667, nullptr, 1e-14},
      {"TBILLPRICE(45332,45650,1.19)", kNaN, "#NUM!", 0},  // the price would be negative
      {"TBILLEQ(45332,45650,7)", kNaN, "#NUM!", 0},
      {"TBILLPRICE(A1,B1,C1)", kNaN, "#VALUE!", 0},
      {"TBILLYIELD(C1,B1,98)", kNaN, "#VALUE!", 0},
      {"TBILLYIELD(45366,45731,2000)", -0.93698630136986294, nullptr, 1e-14},
      {"CUMPRINC(0.8,36,18000,2.7,9.667,1)", -1.2603466877548824E-3, nullptr, 1e-12},
      {"CUMPRINC(7,36,8000,3,10,1)", -3.3087222529969021E-21, nullptr, 1e-12},
      {"CUMIPMT(7,36,8000,3,10,1)", -56000, nullptr, 1e-14},
      {"CUMIPMT(0.0083,36,8000,1,10,1)", -520.11811910213851, nullptr, 1e-13},
      {"CUMPRINC(0.0083,36,8000,1,10,1)", -2038.518055313885, nullptr, 1e-13},
      {"CUMIPMT(0.12,23,8000,3,10,0)", -7111.852424302795, nullptr, 1e-13},
      {"CUMPRINC(0.12,23,8000,3,10,0)", -1179.9853331395495, nullptr, 1e-13},
      {"CUMIPMT(0.01,36,8000,C1,10,0)", kNaN, "#VALUE!", 0},
      {"CUMPRINC(0.0083,36,8000,3,10,C1)", kNaN, "#VALUE!", 0},
      {"CUMIPMT(0.01,36,8000,3,10,0.7)", kNaN, "#NUM!", 0},
      {"CUMIPMT(0.1,30,8000,-2,10,1)", kNaN, "#NUM!", 0},
      {"ISPMT(C1,7,C1,4)", 24, nullptr, 0},  // a worksheet function: TRUE is 1
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(FunctionKernelTest, SubtotalPassesOverHiddenRowsAndOtherSubtotals) {
  cells.setNumber("B1", 1);
  cells.setNumber("B2", 2);
  cells.setNumber("B3", 4);  // hidden
  cells.setNumber("B4", 7);  // another SUBTOTAL's result
  cells.setText("B5", "t");
  cells.hideRow(2);
  cells.markSubtotal("B4");
  const Case cases[] = {
      {"SUBTOTAL(9,B1:B5)", 7, nullptr, 0},           {"SUBTOTAL(109,B1:B5)", 3, nullptr, 0},
      {"SUBTOTAL(1,B1:B5)", 7.0 / 3, nullptr, 1e-15}, {"SUBTOTAL(2,B1:B5)", 3, nullptr, 0},
      {"SUBTOTAL(3,B1:B5)", 4, nullptr, 0},  // every non-empty value
      {"SUBTOTAL(103,B1:B5)", 3, nullptr, 0},         {"SUBTOTAL(4,B1:B5)", 4, nullptr, 0},
      {"SUBTOTAL(5,B1:B5)", 1, nullptr, 0},           {"SUBTOTAL(6,B1:B5)", 8, nullptr, 0},
      {"SUBTOTAL(8,B1:B2)", 0.5, nullptr, 1e-15},     {"SUBTOTAL(11,B1:B2)", 0.25, nullptr, 1e-15},
      {"SUBTOTAL(7,B1:B1)", kNaN, "#DIV/0!", 0},      {"SUBTOTAL(9,B1,B2:B3)", 7, nullptr, 0},
      {"SUBTOTAL(12,B1:B5)", kNaN, "#VALUE!", 0},     {"SUBTOTAL(0,B1:B5)", kNaN, "#VALUE!", 0},
      {"SUBTOTAL(9,5)", kNaN, "#VALUE!", 0},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

// Variances of equal values are exactly 0 whatever their size (the sums of
// squares would leave rounding noise or a square root of a negative).
TEST_F(FunctionKernelTest, VariancesOfEqualValuesAreZero) {
  cells.setNumber("C1", 123456789.123);
  cells.setNumber("C2", 123456789.123);
  cells.setNumber("C3", 123456789.123);
  const Case cases[] = {
      {"STDEV(1.1,1.1,1.1,1.1,1.1,1.1,1.1)", 0, nullptr, 0},
      {"STDEV(C1:C3)", 0, nullptr, 0},
      {"VAR(C1:C3)", 0, nullptr, 0},
      {"STDEVP(C1:C3)", 0, nullptr, 0},
      {"STDEVA(1.1,1.1,1.1,1.1,1.1,1.1,1.1)", 0, nullptr, 0},
      {"VARPA(C1:C3)", 0, nullptr, 0},
      {"SUBTOTAL(7,C1:C3)", 0, nullptr, 0},
      {"VAR(1,2,3,4)", 5.0 / 3, nullptr, 1e-15},
      {"STDEVP(1,2,3,4)", std::sqrt(1.25), nullptr, 1e-15},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

// The same through a sheet of the model: its hidden rows and its formula cells.
TEST(FunctionKernelOnSheet, SubtotalReadsTheSheetsRowsAndFormulas) {
  xlsBook* book = new xlsBook(nullptr, false, false);
  book->reset(true);
  if (book->getCount() < 1) book->addSheet(0);
  xlsSheet* sheet = book->getSheet(0);
  for (int32_t r = 0; r < 5; ++r)
    sheet->getOrCreateCell(r, 0)->setNumber(r + 1);  // 1..4, A5 replaced
  sheet->setRowsHidden(1, 1, true);
  auto* manager = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  ASSERT_NE(manager, nullptr);
  int16_t error = 0;
  const xlsFormula* inner = manager->compileFormula(book, 0, 4, 0, "SUBTOTAL(9,A1:A2)", &error);
  ASSERT_NE(inner, nullptr);
  auto* cell = static_cast<xlsFormulaCell*>(manager->createFormulaCell(sheet, 4, 0));
  cell->swapFormula(inner);
  xlsCellRecord* old = sheet->getCell(4, 0);
  sheet->setCellAt(4, 0, cell);
  old->release();
  xlsOperand three;
  three.setNumber(3);
  cell->storeResult(three);
  xlsSheetCellSource source(book, 0);
  EXPECT_EQ(evaluate(source, "SUBTOTAL(9,A1:A5)").number, 10);   // the inner result passed over
  EXPECT_EQ(evaluate(source, "SUBTOTAL(109,A1:A5)").number, 8);  // and row 2
  EXPECT_EQ(evaluate(source, "SUM(A1:A5)").number, 13);
  // CELL reads the sheet's name and tells formula cells.
  sheet->setName(KrString("Data"));
  EXPECT_EQ(evaluate(source, "CELL(\"sheetname\",A1)").text, "Data");
  EXPECT_EQ(evaluate(source, "CELL(\"formulatype\",A5)").text, "fv");
  EXPECT_EQ(evaluate(source, "CELL(\"formulatype\",A1)").text, "v");
  // "coord" names a cell of another sheet with its workbook (the file name
  // without its folders) and sheet; a cell of the formula's own sheet alone.
  book->name = KrString("C:\\books/q1:Sales.xlsx");
  xlsSheet* other = book->addSheet(1);
  ASSERT_NE(other, nullptr);
  other->setName(KrString("Other"));
  for (const auto& c : {std::make_pair("CELL(\"coord\",Other!B3)", "[Sales.xlsx]Other!$B$3"),
                        std::make_pair("CELL(\"coord\",B3)", "$B$3")}) {
    xlsOperand r;
    ASSERT_TRUE(manager->evaluateText(c.first, book, 0, 40, 10, &r)) << c.first;
    EXPECT_EQ(r.text, c.second) << c.first;
  }
  // INFO tells the workbook's calculation mode.
  book->automaticCalculation = 1;
  EXPECT_EQ(evaluate(source, "INFO(\"recalc\")").text, "Automatic");
  book->automaticCalculation = 0;
  EXPECT_EQ(evaluate(source, "INFO(\"recalc\")").text, "Manual");
  delete book;
}

TEST_F(FunctionKernelTest, InfoCellAndDatedif) {
  cells.setNumber("A1", 4.5);
  cells.setText("A5", "x");
  const std::pair<const char*, const char*> texts[] = {
      {"INFO(\"SYSTEM\")", "linux"},        {"INFO(\"system\")", "linux"},
      {"INFO(\"osversion\")", "osversion"}, {"INFO(\"OSVERSION\")", "OSVERSION"},
      {"INFO(\"origin\")", "$A:$A$1"},      {"INFO(\"recalc\")", "Automatic"},
      {"CELL(\"address\",B2)", "$B$2"},     {"CELL(\"ADDRESS\",C5:D9)", "$C$5"},
      {"CELL(\"address\")", "$K$41"},  // the formula's own cell
      {"CELL(\"type\",A1)", "v"},           {"CELL(\"type\",A5)", "l"},
      {"CELL(\"type\",Z99)", "b"},          {"CELL(\"datatype\",A5)", "l"},
      {"CELL(\"sheet\",A1)", "A"},          {"CELL(\"sheetname\",A1)", "A"},
  };
  for (const auto& t : texts) {
    const xlsOperand r = evaluate(cells, t.first);
    EXPECT_EQ(r.type, xlsOperand::kText) << t.first;
    EXPECT_EQ(r.text, t.second) << t.first;
  }
  const Case cases[] = {
      {"INFO(\"numfile\")", 1, nullptr, 0},
      {"CELL(\"row\")", 41, nullptr, 0},
      {"CELL(\"col\",C5:D9)", 3, nullptr, 0},
      {"CELL(\"contents\",A1)", 4.5, nullptr, 0},
      {"INFO(\"system \")", kNaN, "#VALUE!", 0},
      {"INFO(\"author\")", kNaN, "#VALUE!", 0},
      {"INFO(\"memavail\")", kNaN, "#N/A", 0},
      {"INFO(1/0)", kNaN, "#VALUE!", 0},  // no text, no key
      {"INFO(5)", kNaN, "#VALUE!", 0},
      {"CELL(\"bold\",A1)", kNaN, "#N/A", 0},  // formats are not reachable here
      {"CELL(\"nonsense\",A1)", kNaN, "#VALUE!", 0},
      {"CELL(\"row\",1)", kNaN, "#N/A", 0},
      {"GETPIVOTDATA(\"Sales\",A1)", kNaN, "#N/A", 0},  // no pivot tables reach the calculator
      // DATEDIF's units.
      {"DATEDIF(DATE(2001,1,15),DATE(2003,1,14),\"Y\")", 1, nullptr, 0},
      {"DATEDIF(DATE(2001,1,15),DATE(2003,1,15),\"y\")", 2, nullptr, 0},
      {"DATEDIF(DATE(2001,1,15),DATE(2001,3,14),\"M\")", 1, nullptr, 0},
      {"DATEDIF(DATE(2001,1,15),DATE(2001,3,14),\"D\")", 58, nullptr, 0},
      {"DATEDIF(DATE(2001,1,15),DATE(2001,1,20),\"YM\")", 0, nullptr, 0},
      {"DATEDIF(DATE(2001,1,20),DATE(2002,1,15),\"YM\")", 11, nullptr, 0},
      {"DATEDIF(DATE(2001,1,31),DATE(2001,3,1),\"MD\")", -2, nullptr,
       0},  // into February's 28 days
      {"DATEDIF(DATE(2001,6,10),DATE(2003,2,1),\"YD\")", 236, nullptr, 0},
      // By days of the year: a leap day only one of the years has, past
      // February, is left out.
      {"DATEDIF(DATE(2023,2,28),DATE(2024,3,1),\"YD\")", 1, nullptr, 0},
      {"DATEDIF(DATE(2024,2,28),DATE(2025,3,1),\"YD\")", 2, nullptr, 0},
      {"DATEDIF(DATE(2024,1,10),DATE(2025,1,5),\"YD\")", 361, nullptr, 0},
      {"DATEDIF(DATE(2024,3,10),DATE(2024,3,12),\"YD\")", 2, nullptr, 0},
      {"DATEDIF(DATE(2003,1,1),DATE(2001,1,1),\"D\")", kNaN, "#NUM!", 0},
      {"DATEDIF(DATE(2001,1,1),DATE(2003,1,1),\"Q\")", kNaN, "#NUM!", 0},
  };
  expectCases(cells, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(FunctionKernelTest, HostileArgumentsAreRefusedOrBounded) {
  cells.setNumber("A1", 1);
  const Case cases[] = {
      {"MMULT(A1:NTP10000,A1:NTP10000)", kNaN, "#VALUE!", 0},
      {"MINVERSE(A1:NTP10000)", kNaN, "#VALUE!", 0},
      {"MDETERM(A1:ZZ9999)", kNaN, "#VALUE!", 0},  // text-free but far too large
      {"TRANSPOSE(A1:XFD1048576)", kNaN, "#VALUE!", 0},
      {"LARGE({1,2},2^31)", kNaN, "#NUM!", 0},
      {"ROMAN(4000)", kNaN, "#VALUE!", 0},
      {"BESSELI(1,1E9)", kNaN, "#NUM!", 0},
      {"CRITBINOM(2147483647,0.5,0.5)", 1073741823, nullptr, 1e-9},
      {"HYPGEOMDIST(1000,1000000,2000000,100000000)>0", kNaN, nullptr, 0},
      {"PERCENTILE(A1:XFD1048576,0.5)", 1, nullptr, 0},
  };
  for (const Case& c : cases) {
    if (std::isnan(c.number) && c.error == nullptr) {
      const xlsOperand r = evaluate(cells, c.formula);
      EXPECT_EQ(r.type, xlsOperand::kBoolean) << c.formula;
      continue;
    }
    expectCases(cells, &c, 1);
  }
  const xlsOperand rept = evaluate(cells, "LEN(REPT(\"ab\",1000000000))");
  EXPECT_EQ(rept.type, xlsOperand::kError);
}

}  // namespace

namespace {

// The cash-flow accumulators against the sums written out.
TEST(CashFlowAccumulators, MirrAndDiscountedSums) {
  struct Case {
    std::vector<double> flows;
    double finance, reinvestment;
  };
  const Case cases[] = {
      {{-120000, 39000, 30000, 21000, 37000, 46000}, 0.10, 0.12},
      {{-1, 0, 0, 2}, 0.05, 0.0},
      {{5, -3, 7, -1, 0}, 0.2, 0.3},
      {{}, 0.1, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flows.size());
    xlsMirrAccumulator mirr;
    mirr.setFactors(1 + c.finance, 1 + c.reinvestment);
    mirr.addNumber(99);  // reset forgets it
    mirr.reset();
    double negative = 0, positive = 0;
    for (size_t i = 0; i < c.flows.size(); ++i) {
      mirr.addNumber(c.flows[i]);
      const double k = static_cast<double>(i + 1);
      if (c.flows[i] < 0)
        negative -= c.flows[i] / std::pow(1 + c.finance, k);
      else
        positive += c.flows[i] / std::pow(1 + c.reinvestment, k);
    }
    mirr.finish();
    EXPECT_EQ(mirr.count, static_cast<int32_t>(c.flows.size()));
    EXPECT_NEAR(mirr.negativeSum, negative, 1e-9 * std::max(1.0, std::fabs(negative)));
    EXPECT_NEAR(mirr.positiveSum, positive, 1e-9 * std::max(1.0, std::fabs(positive)));

    xlsDiscountAccumulator npv;
    npv.setRate(c.finance);
    npv.reset();
    double sum = 0;
    for (size_t i = 0; i < c.flows.size(); ++i) {
      npv.addNumber(c.flows[i]);
      sum += c.flows[i] / std::pow(1 + c.finance, static_cast<double>(i));
    }
    EXPECT_EQ(npv.count, static_cast<int32_t>(c.flows.size()));
    EXPECT_NEAR(npv.sum, sum, 1e-9 * std::max(1.0, std::fabs(sum)));
  }
}

}  // namespace

TEST(StatKernels, NamedKernelsAtTheirEdges) {
  const double e = std::exp(1.0);
  struct Case {
    const char* name;
    double value, expected, tolerance;
  };
  const Case cases[] = {
      {"lnGamma(1)", StatLogGamma(1), 0, 1e-15},
      {"Gamma(5)", StatGamma(5), 24, 1e-12},
      {"Phi(0)", StatNormalCdf(0), 0.5, 1e-15},
      {"Phi(-40)", StatNormalCdf(-40), 0, 1e-300},
      {"PhiInv(0.975)", StatNormalInverse(0.975), 1.959963984540054, 1e-9},
      {"PhiInv(1e-300)", StatNormalInverse(1e-300), -37.0471, 1e-3},
      {"I_x(1,1) at 0.3", StatIncompleteBeta(1, 1, 0.3), 0.3, 1e-14},
      {"I_x below 0", StatIncompleteBeta(2, 3, -1), 0, 0},
      {"I_x above 1", StatIncompleteBeta(2, 3, 1.5) + StatIncompleteBeta(2, 3, 2), 0, 0},
      {"I_x(2,3) at 0 and 1", StatIncompleteBeta(2, 3, 0) + StatIncompleteBeta(2, 3, 1), 1, 0},
      // Each way through the integral: the power series, the series of the
      // complement, the fraction in x and the one in x / (1 - x).
      {"I_0.9(3,1) series", StatIncompleteBeta(3, 1, 0.9), 0.729, 1e-15},
      {"I_0.97(1,5) complement's series", StatIncompleteBeta(1, 5, 0.97), 1 - std::pow(0.03, 5),
       1e-15},
      {"I_0.4(2,3) fraction", StatIncompleteBeta(2, 3, 0.4), 0.5248, 1e-15},
      {"I_0.5(5,5) at the mean", StatIncompleteBeta(5, 5, 0.5), 0.5, 1e-15},
      {"I_0.3(4,9) complement's fraction", StatIncompleteBeta(9, 4, 0.7),
       1 - StatIncompleteBeta(4, 9, 0.3), 1e-15},
      // P and Q by the series below a and by the fraction above it.
      {"P + Q at 3, 1.5", StatIncompleteGamma(3, 1.5) + StatIncompleteGammaComplement(3, 1.5), 1,
       1e-15},
      {"P + Q at 3, 7", StatIncompleteGamma(3, 7) + StatIncompleteGammaComplement(3, 7), 1, 1e-15},
      {"Q(3, 7) = e^-7 (1 + 7 + 49/2)", StatIncompleteGammaComplement(3, 7), 0.029636163880521777,
       1e-13},
      {"P(0.5, 2) = erf(sqrt 2)", StatIncompleteGamma(0.5, 2), std::erf(std::sqrt(2.0)), 1e-15},
      {"Q inverse at y 1", StatIncompleteGammaInverse(4, 1), 0, 0},
      {"Q inverse below 1e-20", StatIncompleteGammaInverse(4, 1e-21), DBL_MAX, 0},
      // The inverse found from both sides of its start, far into the tail.
      {"Q(Q inverse(3, 1e-15))", StatIncompleteGammaComplement(3, StatIncompleteGammaInverse(3, 1e-15)) * 1e15,
       1, 1e-12},
      {"Q(Q inverse(0.1, 0.999))", StatIncompleteGammaComplement(0.1, StatIncompleteGammaInverse(0.1, 0.999)),
       0.999, 1e-14},
      {"Q(Q inverse(1e6, 0.3))", StatIncompleteGammaComplement(1e6, StatIncompleteGammaInverse(1e6, 0.3)),
       0.3, 1e-9},
      // Gamma(a) Gamma(b) alone overflows here though the ratio does not.
      {"I_x(171.2,0.0063) tail", StatIncompleteBeta(171.21384250225276, 0.0062847928630436999,
                                                    0.26342173461256124) * 1e104,
       3.3031723049715539, 1e-9},
      {"I inverse(1,1,0.3)", StatIncompleteBetaInverse(1, 1, 0.3), 0.3, 1e-9},
      {"P(1,2)", StatIncompleteGamma(1, 2), 1 - 1 / (e * e), 1e-14},
      {"Q(1,2)", StatIncompleteGammaComplement(1, 2), 1 / (e * e), 1e-14},
      {"Q inverse(1,e^-2)", StatIncompleteGammaInverse(1, 1 / (e * e)), 2, 1e-8},
      {"P(a, x <= 0)", StatIncompleteGamma(3, 0), 0, 0},
      {"t(1) at 1 (Cauchy)", StatStudentT(1, 1), 0.75, 1e-12},
      {"t(1) at -1", StatStudentT(1, -1), 0.25, 1e-12},
      {"t(10) at 0", StatStudentT(10, 0), 0.5, 1e-15},
      {"t(10^7) at 1.96 (normal)", StatStudentT(10000000, 1.96), 0.9750021048517795, 1e-7},
      {"t inverse(1, 0.75)", StatStudentTInverse(1, 0.75), 1, 1e-8},
      {"t inverse(1, 0.25)", StatStudentTInverse(1, 0.25), -1, 1e-8},
      {"t inverse(5, 0.5)", StatStudentTInverse(5, 0.5), 0, 0},
      {"F(1,1) upper at 1", StatFComplement(1, 1, 1), 0.5, 1e-12},
      {"F upper at 0", StatFComplement(0, 3, 4), 1, 0},
      {"F inverse(1,1,0.5)", StatFInverse(1, 1, 0.5), 1, 1e-8},
      {"binomial P(X<=0) of 10 fair", StatBinomialCdf(0, 10, 0.5), 1.0 / 1024, 1e-15},
      {"binomial P(X<=10) of 10", StatBinomialCdf(10, 10, 0.3), 1, 0},
      {"binomial P(X<=-1)", StatBinomialCdf(-1, 10, 0.3), 0, 0},
      {"C(10,3)", StatCombin(10, 3), 120, 1e-11},
      {"C(50,0)", StatCombin(50, 0), 1, 1e-13},
      {"P(10,3)", StatPermut(10, 3), 720, 1e-10},
      {"hypergeometric 1 of 4 from 20 holding 8", StatHypergeometric(1, 4, 8, 20),
       8.0 * 220 / 4845, 1e-13},
      {"negative binomial 10 failures before the 5th at 0.25", StatNegBinomial(10, 5, 0.25),
       0.05504866037517786, 1e-13},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.name;
  // Inverses at p = 0 and 1 give their end values (the functions answer #NUM! there).
  EXPECT_EQ(StatNormalInverse(0), -1.7976931348623153e308);
  EXPECT_EQ(StatNormalInverse(1), 1.7976931348623153e308);
  EXPECT_EQ(StatStudentTInverse(3, 0), -DBL_MAX);
  EXPECT_EQ(StatStudentTInverse(3, 1), DBL_MAX);
  // The critical binomial: the least k whose distribution reaches alpha.
  EXPECT_EQ(StatCriticalBinomial(10, 0.5, 0.5), 5);
  EXPECT_EQ(StatCriticalBinomial(10, 0.5, 0.0), 0);
  EXPECT_EQ(StatCriticalBinomial(10, 0.5, 1.0), 10);
  EXPECT_NEAR(StatCriticalBinomial(1000000, 0.5, 0.5), 500000, 2);  // a bisection, not a walk
  // The search steps down from an overshoot as well as up from below.
  EXPECT_EQ(StatCriticalBinomial(6, 0.5, 0.75), 4);
  EXPECT_EQ(StatCriticalBinomial(20, 0.3, 0.9), 9);
  EXPECT_EQ(StatCriticalBinomial(20, 0.3, 0.1), 3);
}

// The gamma and normal kernels against the C library over the ranges of
// each of their branches: the reductions and the rational on [2, 3), both
// Stirling sums, the erf and the two erfc rationals, the centre and both
// tails of the inverse. The normal integral takes sqrt(1/2) in single
// precision, so it agrees with erfc to about 2e-8 of the density only.
TEST(StatKernels, GammaAndNormalAgreeWithTheLibraryOnEveryBranch) {
  for (double x : {1e-12, 1e-3, 0.37, 1.0, 1 + 1e-7, 1 - 1e-7, 2 + 1e-9, 2 - 1e-7, 1.001, 1.5, 2.0, 2.5, 3.0, 7.25,
                   12.9, 13.0, 50.5, 999.0, 1000.0, 123456.0, 5e7, 2e8, 1e300}) {
    // Relative: near 1 and 2 the value is tiny and a cancelling step shows.
    EXPECT_NEAR(StatLogGamma(x), std::lgamma(x), 1e-13 * std::fabs(std::lgamma(x)))
        << "lnGamma " << x;
  }
  for (double x : {1e-12, 1e-3, 0.37, 1.5, 2.0, 2.5, 3.0, 7.25, 20.0, 32.9, 33.5, 100.0, 143.0,
                   150.0, 171.5, -0.5, -2.5, -31.2, -40.5}) {
    const double expected = std::tgamma(x);
    EXPECT_NEAR(StatGamma(x), expected, 1e-13 * std::fabs(expected)) << "Gamma " << x;
  }
  for (double x : {-37.0, -20.0, -11.9, -8.0, -3.0, -1.4, -0.5, 0.0, 0.3, 1.3, 1.5, 4.0, 11.0,
                   12.1, 13.0}) {
    const double expected = 0.5 * std::erfc(-x / std::sqrt(2.0));
    const double density = std::exp(-0.5 * x * x) / std::sqrt(2 * M_PI);
    EXPECT_NEAR(StatNormalCdf(x), expected, 1e-15 * expected + 2e-8 * std::fabs(x) * density)
        << "Phi " << x;
  }
  for (double y : {1e-300, 1e-30, 1e-10, 0.001, 0.05, 0.13, 0.2, 0.5, 0.7, 0.86, 0.999,
                   1 - 1e-12}) {
    const double x = StatNormalInverse(y);
    // Read back through the library's erfc (the kernel's own integral
    // carries the single-precision root).
    const double back = 0.5 * std::erfc(-x / std::sqrt(2.0));
    EXPECT_NEAR(back / y, 1.0, y < 0.99 ? 1e-14 * std::max(1.0, x * x) : 1e-12 * (1 - y) / y) << "PhiInv " << y;
  }
  struct Case {
    const char* name;
    double value, expected;
  };
  const Case exact[] = {
      {"lnGamma(1)", StatLogGamma(1), 0},
      {"lnGamma(2)", StatLogGamma(2), 0},
      {"lnGamma(3)", StatLogGamma(3), std::log(2.0)},
      {"lnGamma past its overflow", StatLogGamma(3e305), DBL_MAX},
      {"Gamma(0)", StatGamma(0), 0},
      {"Gamma at a pole", StatGamma(-3), 0},
      {"Gamma at a pole below -33", StatGamma(-40), 0},
      {"Gamma(DBL_MAX)", StatGamma(DBL_MAX), DBL_MAX},
      {"Gamma(-DBL_MAX)", StatGamma(-DBL_MAX), 0},
      {"Phi far above", StatNormalCdf(12.1), 1},
      {"Phi far below", StatNormalCdf(-38.0), 0},
      {"PhiInv(0.5)", StatNormalInverse(0.5), 0},
  };
  for (const Case& c : exact) EXPECT_EQ(c.value, c.expected) << c.name;
  // The single-precision root shows in the last digits of the integral.
  EXPECT_NEAR(StatNormalCdf(1.0), 0.5 + 0.5 * std::erf(0.7071067690849304), 2e-16);
  EXPECT_GT(0.8413447460685429 - StatNormalCdf(1.0), 3e-9);
}

// The beta inverse read back through the integral, from each starting way
// (the bracket search for a or b at most 1, the normal start otherwise),
// with parameters tiny to huge and probabilities close to both ends.
TEST(StatKernels, BetaInverseRoundTrips) {
  const double parameters[] = {0.01, 0.5, 1, 2.5, 30, 1e4, 1e6};
  const double probabilities[] = {1e-100, 1e-12, 1e-6, 0.01, 0.3, 0.5, 0.9, 1 - 1e-6};
  for (double a : parameters) {
    for (double b : parameters) {
      double last = 0;
      for (double p : probabilities) {
        const double x = StatIncompleteBetaInverse(a, b, p);
        SCOPED_TRACE(testing::Message() << "a " << a << " b " << b << " p " << p << " x " << x);
        ASSERT_TRUE(x >= 0 && x <= 1);
        EXPECT_GE(x, last);  // increasing in p
        last = x;
        // Below the normal doubles and at the last one under 1 the
        // answer is as near as doubles get.
        if (x < 1e-300 || x >= 1 - DBL_EPSILON / 2) continue;
        // The integral on p's side of one half, where its digits are,
        // allowed the change over one unit of x either side.
        auto integral = [&](double at) {
          return p <= 0.5 || at <= 0.5 ? StatIncompleteBeta(a, b, at)
                                       : 1 - StatIncompleteBeta(b, a, 1 - at);
        };
        const double spread = integral(std::nextafter(x, 1.0)) - integral(std::nextafter(x, 0.0));
        EXPECT_NEAR(integral(x), p, 1e-7 * std::min(p, 1 - p) + 1e-13 + std::fabs(spread));
      }
    }
  }
}

TEST(StatKernels, BetaInverseAtItsEnds) {
  struct Case {
    double a, b, p, expected, tolerance;
  };
  const Case cases[] = {
      {2, 3, 0, 0, 0},
      {2, 3, -1, 0, 0},
      {2, 3, 1, 1, 0},
      {2, 3, 2, 1, 0},
      {0.5, 0.5, 0.5, 0.5, 1e-12},  // symmetric: the median is the middle
      {40, 40, 0.5, 0.5, 1e-12},
      {1, 1, 0.3, 0.3, 1e-12},      // uniform
      {1, 4, 0.5, 1 - std::pow(0.5, 0.25), 1e-12},  // 1 - (1 - x)^4 = p
      {3, 1, 0.2, std::cbrt(0.2), 1e-12},           // x^3 = p
      {1e-3, 1, 1e-6, std::pow(1e-6, 1e3), 0},      // underflows to 0
      {1, 1e-3, 1 - 1e-6, 1 - 1.1102230246251565e-16, 0},  // the last double below 1
      {30, 0.01, 0.5, 1 - 1.1102230246251565e-16, 0},      // so from either side
      // x^a = p with the answer near 1 and p far below it: the search must
      // not trade p for 1 - p, which keeps none of its digits.
      {1e6, 1, 1e-100, std::pow(1e-100, 1e-6), 1e-12},
      {1e4, 1, 1e-12, std::pow(1e-12, 1e-4), 1e-12},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(StatIncompleteBetaInverse(c.a, c.b, c.p), c.expected, c.tolerance)
        << c.a << " " << c.b << " " << c.p;
}

TEST(SingularValues, HypotenuseWithoutOverflow) {
  EXPECT_EQ(pythag(3, 4), 5);
  EXPECT_EQ(pythag(-4, 3), 5);
  EXPECT_EQ(pythag(0, 0), 0);
  EXPECT_NEAR(pythag(1e200, 1e200) / 1e200, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(pythag(1e-200, 1e-200) / 1e-200, std::sqrt(2.0), 1e-15);
}

// U diag(w) V^T gives the input back; U's and V's columns are orthonormal
// and the singular values non-negative.
TEST(SingularValues, DecompositionReproducesItsMatrix) {
  const xlsNumberMatrix inputs[] = {
      {{1, 0}, {0, 1}},
      {{1, 1}, {1, 2}, {1, 3}},
      {{2, -1, 0.5}, {4, 3, -2}, {0, 1, 7}, {1e3, -5, 2}},
      {{1, 2, 3}, {4, 5, 6}},  // fewer rows than columns
      {{1, 0, 2}, {1, 0, 3}, {1, 0, 5}},  // a zero column
      {{5}},
  };
  for (const xlsNumberMatrix& input : inputs) {
    xlsNumberMatrix a = input;
    const size_t m = input.size(), n = input[0].size();
    ASSERT_EQ(svdDecompose(a), 0);
    ASSERT_EQ(a.size(), m + n + 2);
    const std::vector<double>& w = a[m];
    double scale = 0;
    for (const auto& row : input)
      for (double x : row) scale = std::max(scale, std::fabs(x));
    for (size_t i = 0; i < m; ++i) {
      for (size_t j = 0; j < n; ++j) {
        double x = 0;
        for (size_t k = 0; k < n; ++k) x += a[i][k] * w[k] * a[m + 1 + j][k];
        EXPECT_NEAR(x, input[i][j], 1e-12 * scale) << m << "x" << n << " at " << i << "," << j;
      }
    }
    for (size_t k = 0; k < n; ++k) EXPECT_GE(w[k], 0);
    for (size_t p = 0; p < n; ++p) {
      for (size_t q = 0; q < n; ++q) {
        double vv = 0;
        for (size_t i = 0; i < n; ++i) vv += a[m + 1 + i][p] * a[m + 1 + i][q];
        EXPECT_NEAR(vv, p == q ? 1 : 0, 1e-12) << "V of " << m << "x" << n;
      }
    }
  }
  // The identity's singular values are 1 and 1.
  xlsNumberMatrix identity = {{1, 0}, {0, 1}};
  ASSERT_EQ(svdDecompose(identity), 0);
  EXPECT_NEAR(identity[2][0], 1, 1e-15);
  EXPECT_NEAR(identity[2][1], 1, 1e-15);
}

TEST(SingularValues, BackSubstitutionSolvesLeastSquares) {
  // y = x through (1,1), (2,2), (3,3): intercept 0, slope 1.
  xlsNumberMatrix a = {{1, 1}, {1, 2}, {1, 3}};
  ASSERT_EQ(svdDecompose(a), 0);
  xlsNumberMatrix b = {{}, {}, {1, 2, 3}};
  svdBackSubstitute(a, b);
  ASSERT_GE(b[0].size(), 2u);
  EXPECT_NEAR(b[0][0], 0, 1e-12);
  EXPECT_NEAR(b[0][1], 1, 1e-12);
  // Noisy points: the normal-equation solution.
  xlsNumberMatrix c = {{1, 0}, {1, 1}, {1, 2}, {1, 3}};
  ASSERT_EQ(svdDecompose(c), 0);
  xlsNumberMatrix d = {{}, {}, {1, 2, 2, 4}};
  svdBackSubstitute(c, d);
  EXPECT_NEAR(d[0][0], 0.9, 1e-12);
  EXPECT_NEAR(d[0][1], 0.9, 1e-12);
  // A zero column has a zero singular value, whose intermediate part is 0.
  xlsNumberMatrix z = {{1, 0}, {1, 0}, {1, 0}};
  ASSERT_EQ(svdDecompose(z), 0);
  const size_t zero = z[3][0] == 0 ? 0 : 1;
  EXPECT_EQ(z[3][zero], 0);
  xlsNumberMatrix e = {{}, {}, {2, 2, 2}};
  svdBackSubstitute(z, e);
  EXPECT_EQ(e[1][zero], 0);
  EXPECT_NEAR(e[0][0], 2, 1e-12);
  EXPECT_NEAR(e[0][1], 0, 1e-12);
}

TEST(SingularValues, BadMatricesEndWithinTheirBound) {
  // Not a number in the matrix: the iterations stop (at their bound of 30
  // per value at most), reporting the value or carrying the NaN into U or V.
  xlsNumberMatrix a = {{1, std::nan("")}, {2, 3}};
  const int32_t failed = svdDecompose(a);
  bool carried = false;
  for (const auto& row : a)
    for (double x : row) carried = carried || std::isnan(x);
  EXPECT_TRUE(failed != 0 || carried);
  xlsNumberMatrix empty;
  EXPECT_EQ(svdDecompose(empty), 0);
  xlsNumberMatrix b = {{}, {}, {1}};
  svdBackSubstitute(empty, b);  // nothing to solve: nothing written
  EXPECT_TRUE(b[0].empty());
}
