/*
 * Sums cash flows, dividing each by a running discount that moves on one period per value, so
 * order matters and reset comes first.
 */
#include "sheet/formula/xlsAccumulators.h"

void xlsMirrAccumulator::reset() {
  financeDiscount = financeFactor;
  negativeSum = 0;
  reinvestmentDiscount = reinvestmentFactor;
  positiveSum = 0;
  count = 0;
}

void xlsMirrAccumulator::addNumber(double x) {
  // Subtracting makes negativeSum a positive magnitude.
  if (x < 0)
    negativeSum -= x / financeDiscount;
  else
    positiveSum += x / reinvestmentDiscount;
  ++count;
  reinvestmentDiscount *= reinvestmentFactor;
  financeDiscount *= financeFactor;
}

void xlsDiscountAccumulator::reset() {
  discount = 1;
  sum = 0;
  count = 0;
}

void xlsDiscountAccumulator::addNumber(double x) {
  sum += x / discount;
  discount *= rateFactor;
  ++count;
}
