// Accumulators that gather a series of numbers one at a time: the shared
// interface, and the two of cash-flow series (MIRR's discounted sums of
// negative and non-negative values, and a discounted sum with its count).
#pragma once

#include <cstdint>

#include "sheet/base/xlsObj.h"

class xlsAccumulator : public xlsObj {
 public:
  virtual void reset() = 0;
  virtual void addNumber(double x) = 0;
  virtual void finish() = 0;
};

// MIRR's sums: negative values discounted at the finance rate, the others
// at the reinvestment rate, period by period from the first.
class xlsMirrAccumulator : public xlsAccumulator {
 public:
  const char* getClassName() const override { return "xlsMirrAccumulator"; }
  // The rates as 1 + rate; reset must follow.
  void setFactors(double finance, double reinvestment) {
    financeFactor = finance;
    reinvestmentFactor = reinvestment;
  }
  void reset() override;
  void addNumber(double x) override;
  // The caller reads the two sums and the count: nothing to write.
  void finish() override {}

  int32_t added = 0;
  double financeFactor = 1, financeDiscount = 1, negativeSum = 0;
  double reinvestmentFactor = 1, reinvestmentDiscount = 1, positiveSum = 0;
  int32_t count = 0;
};

// A sum of values each discounted by one more period, starting undiscounted.
class xlsDiscountAccumulator : public xlsAccumulator {
 public:
  const char* getClassName() const override { return "xlsDiscountAccumulator"; }
  void setRate(double rate) { rateFactor = 1 + rate; }
  void reset() override;
  void addNumber(double x) override;
  // The caller reads the sum: nothing to write.
  void finish() override {}

  int32_t count = 0;
  double rateFactor = 1, discount = 1, sum = 0;
};
