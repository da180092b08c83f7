// Accumulators of the functions that fold their arguments into one result:
// the value accumulators of COUNT and COUNTA (which tell direct arguments
// from the cells of references), and the number accumulators of SUMSQ, MAX,
// MIN, PRODUCT, the pair sums and GCD/LCM. The calculator's walks hand them
// the values; finish writes the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "sheet/formula/xlsAccumulators.h"

struct xlsOperand;
class xlsCalculator;

// Takes numbers; finish(result) writes what they make.
class xlsNumberAccumulator : public xlsAccumulator {
 public:
  void finish() override {}
  virtual void finish(xlsOperand* result) = 0;
};

// Takes a function's direct arguments (addValue, with the calculator's
// coercion) and the values of its references and arrays (addCell).
class xlsValueAccumulator : public xlsObj {
 public:
  virtual void reset() = 0;
  virtual void addValue(xlsCalculator& calc, xlsOperand& operand) = 0;
  virtual void addCell(const xlsOperand& value) = 0;
  virtual void finish(xlsOperand* result) = 0;
  // The code of the first error taken (0 none); later values change nothing.
  virtual int16_t firstError() const { return 0; }
};

// COUNT: direct arguments that convert to a number, cells that hold one.
class xlsCountAccumulator : public xlsValueAccumulator {
 public:
  const char* getClassName() const override { return "xlsCountAccumulator"; }
  void reset() override { count = 0; }
  void addValue(xlsCalculator& calc, xlsOperand& operand) override;
  void addCell(const xlsOperand& value) override;
  void finish(xlsOperand* result) override;
  int64_t count = 0;
};

// COUNTA: every direct argument, every cell that is not empty.
class xlsCountValuesAccumulator : public xlsValueAccumulator {
 public:
  const char* getClassName() const override { return "xlsCountValuesAccumulator"; }
  void reset() override { count = 0; }
  void addValue(xlsCalculator& calc, xlsOperand& operand) override;
  void addCell(const xlsOperand& value) override;
  void finish(xlsOperand* result) override;
  int64_t count = 0;
};

// AND (and) and OR (or): direct arguments read as booleans (text other
// than TRUE and FALSE is passed over, as in references), numbers and
// booleans of references; the first error is the result, and nothing to
// test is #VALUE!.
class xlsLogicalAccumulator : public xlsValueAccumulator {
 public:
  explicit xlsLogicalAccumulator(bool isAnd) : isAnd_(isAnd) {}
  const char* getClassName() const override { return "xlsLogicalAccumulator"; }
  void reset() override { all = true, some = false, seen = false, error = 0; }
  // The operand is left as read (an error in it when it failed).
  void addValue(xlsCalculator& calc, xlsOperand& operand) override;
  void addCell(const xlsOperand& value) override;
  void finish(xlsOperand* result) override;
  // Errors are its own to report: the walk goes on past them.
  int16_t firstError() const override { return 0; }
  bool all = true, some = false, seen = false;
  int16_t error = 0;

 private:
  void fold(double v) {
    seen = true;
    all = all && v != 0;
    some = some || v != 0;
  }
  bool isAnd_;
};

class xlsSquareSumAccumulator : public xlsNumberAccumulator {
 public:
  const char* getClassName() const override { return "xlsSquareSumAccumulator"; }
  void reset() override { sum = 0; }
  void addNumber(double x) override { sum += x * x; }
  void finish(xlsOperand* result) override;
  double sum = 0;
};

// MAX and MIN: 0 when no number came.
class xlsMaxAccumulator : public xlsNumberAccumulator {
 public:
  const char* getClassName() const override { return "xlsMaxAccumulator"; }
  void reset() override { has = false, maximum = 0; }
  void addNumber(double x) override {
    if (!has || x > maximum) maximum = x, has = true;
  }
  void finish(xlsOperand* result) override;
  bool has = false;
  double maximum = 0;
};

class xlsMinAccumulator : public xlsNumberAccumulator {
 public:
  const char* getClassName() const override { return "xlsMinAccumulator"; }
  void reset() override { has = false, minimum = 0; }
  void addNumber(double x) override {
    if (!has || x < minimum) minimum = x, has = true;
  }
  void finish(xlsOperand* result) override;
  bool has = false;
  double minimum = 0;
};

// PRODUCT: 0 when no number came.
class xlsProductAccumulator : public xlsNumberAccumulator {
 public:
  const char* getClassName() const override { return "xlsProductAccumulator"; }
  void reset() override { has = false, product = 1; }
  void addNumber(double x) override { product *= x, has = true; }
  void finish(xlsOperand* result) override;
  bool has = false;
  double product = 1;
};

// Takes the pairs of two arrays read in parallel (both places numbers).
class xlsPairAccumulator : public xlsNumberAccumulator {
 public:
  virtual void addPair(double x, double y) = 0;
};

// SLOPE, INTERCEPT and FORECAST: the regression of the first array's
// numbers (y) on the second's (x), from the deviations from the two means.
// #DIV/0! when the x values do not vary.
class xlsRegressionAccumulator : public xlsPairAccumulator {
 public:
  const char* getClassName() const override { return "xlsRegressionAccumulator"; }
  void reset() override { pairs_.clear(), slope = intercept = 0; }
  void addNumber(double) override {}
  void addPair(double y, double x) override { pairs_.emplace_back(y, x); }
  void finish(xlsOperand* result) override;
  double slope = 0, intercept = 0;

 private:
  std::vector<std::pair<double, double>> pairs_;
};

// The values of a list of arguments gathered in reading order, each
// reference's whole rectangle (NaN where a place holds no number); the
// first error met is kept.
class xlsValueCollector {
 public:
  void reset() { values.clear(), error = 0; }
  void addCell(const xlsOperand& cell);
  std::vector<double> values;
  int16_t error = 0;
};

// SUMX2MY2, SUMX2PY2 and SUMXMY2: pairs of the two arrays' numbers.
class xlsPairSumAccumulator : public xlsPairAccumulator {
 public:
  enum Mode : uint8_t { kSquaresDifference = 0, kSquaresSum = 1, kDifferenceSquares = 2 };
  explicit xlsPairSumAccumulator(Mode mode) : mode_(mode) {}
  const char* getClassName() const override { return "xlsPairSumAccumulator"; }
  void reset() override { sum = 0; }
  // A single number is a pair with 0.
  void addNumber(double x) override { addPair(x, 0); }
  void addPair(double x, double y) override;
  // A result that holds an error keeps it.
  void finish(xlsOperand* result) override;
  double sum = 0;

 private:
  Mode mode_;
};

// CHITEST's sum of (observed - expected)^2 / expected; an expected value
// of 0 sets #DIV/0! as its error code. finish leaves the result as it is:
// the caller reads the sum, the error code and the pair count.
class xlsChiSquareAccumulator : public xlsPairAccumulator {
 public:
  const char* getClassName() const override { return "xlsChiSquareAccumulator"; }
  void reset() override { sum = 0, errorCode = 0; }
  void addNumber(double) override {}
  void addPair(double observed, double expected) override;
  // The test reads the sum and the error code: the result stays as it is.
  void finish(xlsOperand*) override {}
  double sum = 0;
  int16_t errorCode = 0;
};

// GCD and LCM of whole numbers: negative numbers, and numbers or an LCM
// at or above 2^53 (past which doubles lose whole numbers), give #NUM!.
class xlsDivisorAccumulator : public xlsNumberAccumulator {
 public:
  explicit xlsDivisorAccumulator(bool gcd) : gcd_(gcd) {}
  const char* getClassName() const override { return "xlsDivisorAccumulator"; }
  void reset() override { value = 0, any = false, error = 0; }
  void addNumber(double x) override;
  // No number: 0. Else the divisor or multiple, or the first error.
  void finish(xlsOperand* result) override;
  double value = 0;
  bool any = false;
  int16_t error = 0;

 private:
  bool gcd_;
};

// FVSCHEDULE: the principal grown by each rate of the schedule. Empty
// places are passed over; anything else that is no number (text, a
// boolean, an error) is #VALUE!. A value that is not finite is #NUM!.
class xlsScheduleAccumulator : public xlsValueAccumulator {
 public:
  const char* getClassName() const override { return "xlsScheduleAccumulator"; }
  void setPrincipal(double principal) { value = principal; }
  void reset() override { error = 0; }
  void addValue(xlsCalculator& calc, xlsOperand& operand) override;
  void addCell(const xlsOperand& rate) override;
  void addNumber(double x) { value *= 1 + x; }
  void finish(xlsOperand* result) override;
  int16_t firstError() const override { return error; }
  double value = 0;
  int16_t error = 0;
};

// IMSUM and IMPRODUCT: numbers and complex texts ("3+4i", "-2j") summed or
// multiplied, an empty place counting as 0; the first error, or #NUM! for
// any other value or text that is no complex number, is the result.
// finish writes the complex text (#NUM! when "i" and "j" were mixed or a
// part is not finite).
class xlsComplexAccumulator : public xlsValueAccumulator {
 public:
  void addValue(xlsCalculator& calc, xlsOperand& operand) override;
  void addCell(const xlsOperand& value) override;
  void finish(xlsOperand* result) override;
  int16_t firstError() const override { return error; }
  double real = 0, imaginary = 0;
  int32_t suffix = 0;  // the or of the suffixes read: 1 "i", 2 "j"
  int32_t count = 0;
  int16_t error = 0;

 protected:
  virtual void combine(double re, double im) = 0;
};

class xlsComplexSumAccumulator : public xlsComplexAccumulator {
 public:
  const char* getClassName() const override { return "xlsComplexSumAccumulator"; }
  void reset() override { real = 0, imaginary = 0, suffix = 0, count = 0, error = 0; }

 protected:
  void combine(double re, double im) override { real += re, imaginary += im; }
};

class xlsComplexProductAccumulator : public xlsComplexAccumulator {
 public:
  const char* getClassName() const override { return "xlsComplexProductAccumulator"; }
  void reset() override { real = 1, imaginary = 0, suffix = 0, count = 0, error = 0; }

 protected:
  void combine(double re, double im) override {
    const double r = real * re - imaginary * im;
    imaginary = real * im + imaginary * re;
    real = r;
  }
};

// ---- statistics ----

// AVERAGE: #DIV/0! without numbers.
class xlsAverageAccumulator : public xlsNumberAccumulator {
 public:
  const char* getClassName() const override { return "xlsAverageAccumulator"; }
  void reset() override { count = 0, sum = 0; }
  void addNumber(double x) override { sum += x, ++count; }
  void finish(xlsOperand* result) override;
  int64_t count = 0;
  double sum = 0;
};

// VAR, VARP, STDEV and STDEVP. The values are kept and their squared
// deviations taken from the mean in a second walk: the sum of squares less
// the squared sum loses every digit when the values are large and close.
class xlsVarianceAccumulator : public xlsNumberAccumulator {
 public:
  xlsVarianceAccumulator(bool sample, bool varianceOnly)
      : sample_(sample), varianceOnly_(varianceOnly) {}
  const char* getClassName() const override { return "xlsVarianceAccumulator"; }
  void reset() override { values.clear(); }
  void addNumber(double x) override { values.push_back(x); }
  void finish(xlsOperand* result) override;
  std::vector<double> values;

 private:
  bool sample_, varianceOnly_;
};

// Accumulators that need the mean before they can take the values: the
// driver runs the values past them again while wantsAnotherPass() answers
// true after finish (reset keeps what the earlier passes found).
class xlsMultiPassAccumulator : public xlsNumberAccumulator {
 public:
  virtual bool wantsAnotherPass() const = 0;
};

// DEVSQ (squared deviations) and AVEDEV (mean absolute deviation).
class xlsDeviationAccumulator : public xlsMultiPassAccumulator {
 public:
  explicit xlsDeviationAccumulator(bool absolute) : absolute_(absolute) {}
  const char* getClassName() const override { return "xlsDeviationAccumulator"; }
  void reset() override;
  void addNumber(double x) override;
  // First pass: #NUM! without numbers, else the mean for the next pass.
  void finish(xlsOperand* result) override;
  bool wantsAnotherPass() const override { return pass_ == 1 && !done_; }

 private:
  bool absolute_;
  int32_t pass_ = 0;  // passes finished
  bool done_ = false;
  int64_t count_ = 0;
  double sum_ = 0, mean_ = 0, deviations_ = 0;
};

// KURT and SKEW: the mean, then the standard deviation, then the sum of
// the standardised values' fourth (third) powers.
class xlsMomentAccumulator : public xlsMultiPassAccumulator {
 public:
  explicit xlsMomentAccumulator(bool kurtosis) : kurtosis_(kurtosis) {}
  const char* getClassName() const override { return "xlsMomentAccumulator"; }
  void reset() override;
  void addNumber(double x) override;
  void finish(xlsOperand* result) override;
  bool wantsAnotherPass() const override { return pass_ >= 1 && !done_; }

 private:
  bool kurtosis_;
  int32_t pass_ = 0;
  bool done_ = false;
  int64_t count_ = 0;
  double sum_ = 0, mean_ = 0, squares_ = 0, deviation_ = 0, moments_ = 0;
};

// HARMEAN: #NUM! for a number not above 0, or without numbers.
class xlsHarmeanAccumulator : public xlsNumberAccumulator {
 public:
  const char* getClassName() const override { return "xlsHarmeanAccumulator"; }
  void reset() override { count = 0, reciprocals = 0, error = 0; }
  void addNumber(double x) override;
  void finish(xlsOperand* result) override;
  int64_t count = 0;
  double reciprocals = 0;
  int16_t error = 0;
};

// The sheet engine's start-up writes the largest double into the engine
// context; largestDouble reads it there (the value itself without a
// context, or before the start-up ran).
void initLargestDouble();
double largestDouble();

// Runs numbers past an accumulator: once, or as many passes as it asks for
// (at most three).
class xlsAggregateDriver {
 public:
  static void runNumbers(xlsNumberAccumulator* acc, const std::vector<double>& values,
                         xlsOperand* result);
  static void runTwoPass(xlsMultiPassAccumulator* acc, const std::vector<double>& values,
                         xlsOperand* result);
  // Ascending order in place (gaps of the 3h + 1 series).
  static void shellSort(std::vector<double>* values);
  // The k-th smallest (or largest) of the values (k from 1); #NUM! for a k
  // outside 1..count.
  static void kthValue(std::vector<double>* values, double k, bool largest, xlsOperand* result);
  // Two arrays' values in reading order (NaN where a place holds no
  // number), paired place by place: #N/A when their counts differ; the
  // pairs of two numbers go to the accumulator, then finish; #DIV/0! when
  // there was none. The number of pairs taken.
  static int32_t runPairs(xlsPairAccumulator* acc, const std::vector<double>& first,
                          const std::vector<double>& second, xlsOperand* result);
  // FORECAST: the regression's value at x (its errors, #N/A for arrays of
  // different cell counts and #DIV/0! without pairs, stay in result).
  static void forecast(xlsRegressionAccumulator* acc, double x, const std::vector<double>& first,
                       const std::vector<double>& second, xlsOperand* result);
  // Gathers the values of n arguments into the collector (references read
  // whole, as matrices): false with #VALUE! for an argument that is a
  // reference of no single sheet or too large, or with the first error met,
  // in result.
  static bool collectValues(xlsValueCollector* collector, xlsCalculator& calc, xlsOperand* args,
                            size_t n, xlsOperand* result);
  // A value accumulator over n arguments through the calculator's value
  // walk, then its finish; false when the walk stopped with the result set.
  static bool runValues(xlsValueAccumulator* acc, xlsCalculator& calc, xlsOperand* args, size_t n,
                        xlsOperand* result);
  // The values discounted period by period at rate (the first undiscounted);
  // true when more than one value was taken (a series IRR can solve).
  static bool runDiscount(xlsDiscountAccumulator* acc, double rate,
                          const std::vector<double>& values);
};
