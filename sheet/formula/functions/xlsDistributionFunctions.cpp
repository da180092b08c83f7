// The distributions of Student's t, F, chi-square, gamma and beta with their
// inverses, the hypergeometric and negative binomial masses, CRITBINOM, and
// the tests CHITEST, FTEST, TTEST and ZTEST, over the kernels of
// xlsStatKernels.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sheet/formula/functions/xlsStatKernels.h"
#include "sheet/formula/xlsAggregateAccumulators.h"
#include "sheet/formula/xlsCalculator.h"

namespace {

// The upper tail of Student's t at t >= 0 for whole degrees of freedom
// (at most 10^7), and for any degrees of freedom.
double studentUpper(double df, double t) {
  // By symmetry the lower tail at -t equals the upper tail at t. The cap comes before the cast, so
  // large degrees of freedom stay within int32_t.
  return StatStudentT(static_cast<int32_t>(std::min(df, 1e7)), -t);
}
double studentUpperAnyDegrees(double df, double t) {
  // At t = 0 the last argument is 1 and the result 0.5, half the distribution. Nothing is cast
  // here, so fractional degrees of freedom keep their fraction.
  return 0.5 * StatIncompleteBeta(df / 2, 0.5, df / (df + t * t));
}

// The upper tail of F; the degrees of freedom may pass the whole numbers
// of the kernel's arguments.
double fUpper(double x, double d1, double d2) {
  // The beta arguments are swapped to give the upper tail directly: x = 0 makes the last argument
  // 1, and a growing x drives it towards 0.
  return StatIncompleteBeta(d2 / 2, d1 / 2, d2 / (d2 + d1 * x));
}

// Running count, sum and sum of squares, enough for mean and variance without a second pass over
// the cells.
struct Moments {
  double n = 0, sum = 0, squares = 0;
  void add(double v) { n += 1, sum += v, squares += v * v; }
  // Sample variance, dividing by n - 1: for 1, 2, 3 it is (3 * 14 - 6 * 6) / (3 * 2) = 1. Callers
  // check for at least two values first. The clamp stops rounding from giving a small negative
  // value, which a square root would turn into NaN.
  double variance() const { return std::max(0.0, (n * squares - sum * sum) / (n * (n - 1))); }
};

}  // namespace

// Returns false, with result untouched, for an index outside this family. A true return means the
// index was handled, be it with a value or an error.
bool xlsCalculator::evalDistributionFunction(int32_t index, xlsOperand* args, size_t n,
                                             xlsOperand* result) {
  // This list decides membership before any argument is read. The last switch relies on it: its
  // default stands for 278 alone, so an index added here without its own case there would be
  // computed as CRITBINOM.
  switch (index) {
    case 301:
    case 332:
    case 281:
    case 282:
    case 274:
    case 275:
    case 286:
    case 287:
    case 270:
    case 272:
    case 289:
    case 292:
    case 278:
    case 306:
    case 310:
    case 316:
    case 324:
      break;
    default:
      return false;
  }
  auto fail = [&](int32_t code) {
    result->setError(code);
    return true;
  };
  // Turns an infinity or NaN from the formulas into #NUM!. Branches below lean on this instead of
  // testing each overflow or pole themselves.
  auto finish = [&](double v) {
    if (std::isfinite(v))
      result->setNumber(v);
    else
      result->setError(6);
    return true;
  };
  // The numbers of an array argument (numbers only; the first error ends).
  auto moments = [&](const xlsOperand& a, Moments* m, std::vector<double>* keep) {
    // A lone value is converted with toNumber, whereas cells of a range or array count only if
    // they already hold a number.
    if (!a.isReference() && a.type != xlsOperand::kArray) {
      xlsOperand v = a;
      if (!toNumber(v)) {
        *result = std::move(v);
        return false;
      }
      m->add(v.number);
      if (keep != nullptr) keep->push_back(v.number);
      return true;
    }
    bool failed = false;
    const bool ok = forEachCell(a, [&](const xlsOperand& cell) {
      if (cell.isError()) {
        *result = cell;
        failed = true;
        return false;
      }
      // Cells 4, text, 6 give m->n = 2 but keep = {4, NaN, 6}, so the size of keep may exceed the
      // count in m.
      if (cell.type == xlsOperand::kNumber) {
        m->add(cell.number);
        if (keep != nullptr) keep->push_back(cell.number);
      } else if (keep != nullptr) {
        keep->push_back(NAN);  // keeps the positions of pairs
      }
      return true;
    });
    if (!ok) result->setError(4);
    return ok && !failed;
  };
  // Tests over arrays read their arrays themselves.
  if (index == 306 || index == 310 || index == 316 || index == 324) {
    if (index == 324) {  // ZTEST(array, mean, sigma)
      xlsOperand mu = n > 1 ? args[1] : xlsOperand();
      if (!toNumber(mu)) {
        *result = std::move(mu);
        return true;
      }
      double sigma = 0;
      // An empty third argument counts as missing, and the sample's own deviation is used.
      const bool hasSigma = n == 3 && args[2].type != xlsOperand::kEmpty;
      if (hasSigma) {
        xlsOperand s = args[2];
        if (!toNumber(s)) {
          *result = std::move(s);
          return true;
        }
        sigma = s.number;
        if (sigma == 0) return fail(6);
      }
      Moments m;
      if (!moments(args[0], &m, nullptr)) return true;
      // A given sigma needs just one value. An estimated one needs two, as the variance divides by
      // n - 1.
      if (m.n == 0 || (!hasSigma && m.n == 1)) return fail(2);
      if (!hasSigma) sigma = std::sqrt(m.variance());
      if (sigma == 0) return fail(2);
      // For 1, 2, 3 against a mean of 1 without sigma: (2 - 1) / (1 / sqrt(3)) = 1.73, an upper
      // tail of about 0.042.
      const double z = (m.sum / m.n - mu.number) / (sigma / std::sqrt(m.n));
      return finish(1 - StatNormalCdf(z));
    }
    std::vector<double> a, b;
    Moments ma, mb;
    if (n < 2 || !moments(args[0], &ma, &a) || !moments(args[1], &mb, &b)) return true;
    if (index == 310) {  // FTEST
      if (ma.n < 2 || mb.n < 2) return fail(2);
      const double va = ma.variance(), vb = mb.variance();
      if (va == 0 || vb == 0) return fail(2);
      // The larger variance goes on top, with its degrees of freedom first, so the ratio is at
      // least 1. Doubling the tail makes the test two-sided.
      double r = va <= vb ? 2 * fUpper(vb / va, mb.n - 1, ma.n - 1)
                          : 2 * fUpper(va / vb, ma.n - 1, mb.n - 1);
      // With unequal degrees of freedom the tail at a ratio near 1 can pass one half; a doubled
      // 1.06 folds back to 0.94.
      if (r > 1) r = 2 - r;
      return finish(r);
    }
    if (index == 306) {  // CHITEST(actual, expected)
      xlsChiSquareAccumulator chi;
      // Cleared first because the isError test after the run must see only an error set by the run
      // itself.
      result->setEmpty();
      const int32_t pairs = xlsAggregateDriver::runPairs(&chi, a, b, result);
      if (result->isError()) return true;
      if (chi.errorCode != 0) return fail(chi.errorCode);
      if (pairs < 1) return fail(2);
      const double sum = chi.sum;
      // The shape comes from the first argument; anything but a single area or an array counts as
      // one row.
      int32_t rows = 1, cols = static_cast<int32_t>(a.size());
      if (args[0].isSingleReference()) {
        rows = args[0].row2 - args[0].row1 + 1, cols = args[0].col2 - args[0].col1 + 1;
      } else if (args[0].type == xlsOperand::kArray) {
        rows = args[0].arrayRows, cols = args[0].arrayColumns;
      }
      // A 3 by 4 table has 2 * 3 = 6 degrees of freedom, a single row or column of 5 has 4, and a
      // single cell has 0, which is rejected next.
      const double df = rows >= 2 && cols >= 2 ? static_cast<double>(rows - 1) * (cols - 1)
                        : rows >= 2            ? rows - 1
                                               : cols - 1;
      if (df < 1) return fail(7);
      return finish(StatIncompleteGammaComplement(df / 2, sum / 2));
    }
    // TTEST(array1, array2, tails, type)
    xlsOperand tailsOp = n > 2 ? args[2] : xlsOperand(), typeOp = n > 3 ? args[3] : xlsOperand();
    if (!toNumber(tailsOp)) {
      *result = std::move(tailsOp);
      return true;
    }
    if (!toNumber(typeOp)) {
      *result = std::move(typeOp);
      return true;
    }
    const double tails = std::trunc(tailsOp.number), type = std::trunc(typeOp.number);
    if ((tails != 1 && tails != 2) || type < 1 || type > 3) return fail(6);
    double t = 0, df = 0;
    if (type == 1) {
      // The sizes include the NaN placeholders, so positions are compared, not counts of numbers.
      // A pair with a NaN on either side is dropped whole.
      if (a.size() != b.size()) return fail(7);
      Moments d;
      for (size_t k = 0; k < a.size(); ++k) {
        if (!std::isnan(a[k]) && !std::isnan(b[k])) d.add(a[k] - b[k]);
      }
      if (d.n < 2) return fail(2);
      const double v = d.variance() / d.n;
      if (v == 0) return fail(2);
      t = std::fabs(d.sum / d.n) / std::sqrt(v);
      df = d.n - 1;
    } else {
      if (ma.n < 2 || mb.n < 2) return fail(2);
      const double diff = std::fabs(ma.sum / ma.n - mb.sum / mb.n);
      // Type 2 pools both samples into one variance; type 3 keeps them apart and derives the
      // degrees of freedom from the data. Two samples of 10 with equal variances give 18 either
      // way, but in general type 3 yields a fraction.
      if (type == 2) {
        const double v =
            ((ma.squares - ma.sum * ma.sum / ma.n) + (mb.squares - mb.sum * mb.sum / mb.n)) /
            (ma.n + mb.n - 2) * (1 / ma.n + 1 / mb.n);
        if (v <= 0) return fail(2);
        t = diff / std::sqrt(v);
        df = ma.n + mb.n - 2;
      } else {
        const double wa = ma.variance() / ma.n, wb = mb.variance() / mb.n;
        if (wa + wb <= 0) return fail(2);
        t = diff / std::sqrt(wa + wb);
        df = (wa + wb) * (wa + wb) / (wa * wa / (ma.n - 1) + wb * wb / (mb.n - 1));
      }
    }
    // t was built from an absolute difference, so it meets the t >= 0 condition of both helpers.
    // Type 3 avoids studentUpper, which would cut its fractional degrees of freedom.
    return finish((type == 3 ? studentUpperAnyDegrees(df, t) : studentUpper(df, t)) * tails);
  }
  double v[5] = {0, 0, 0, 0, 0};
  // An empty argument leaves 0 in v and false here. Only the beta functions ask, since their upper
  // bound defaults to 1 and a given 0 must differ from none.
  bool given[5] = {false, false, false, false, false};
  for (size_t i = 0; i < n && i < 5; ++i) {
    xlsOperand a = args[i];
    resolve(a);
    if (a.type == xlsOperand::kEmpty) continue;
    if (!toNumber(a)) {
      *result = std::move(a);
      return true;
    }
    v[i] = a.number;
    given[i] = true;
  }
  const double x = v[0];
  switch (index) {
    case 301: {  // TDIST(x, df, tails)
      const double df = std::trunc(v[1]), tails = std::trunc(v[2]);
      if (x < 0 || df < 1 || (tails != 1 && tails != 2)) return fail(6);
      return finish(studentUpper(df, x) * tails);
    }
    case 332: {  // TINV(p, df): the two-tailed inverse
      const double df = std::trunc(v[1]);
      if (x < 0 || x > 1 || df < 1) return fail(6);
      if (x == 1) return finish(0);
      // Half of p lies in each tail. The lower quantile is negative, hence the sign change.
      return finish(-StatStudentTInverse(static_cast<int32_t>(std::min(df, 1e8)), x / 2));
    }
    case 281: {  // FDIST(x, d1, d2)
      const double d1 = std::trunc(v[1]), d2 = std::trunc(v[2]);
      if (x < 0 || v[1] < 1 || v[1] > 1e10 || v[2] < 1 || v[2] > 1e10) return fail(6);
      return finish(fUpper(x, d1, d2));
    }
    case 282: {  // FINV(p, d1, d2)
      const double d1 = std::trunc(v[1]), d2 = std::trunc(v[2]);
      // p = 0 divides by a zero quantile of the beta inverse: no number.
      if (x < 0 || x > 1 || v[1] < 1 || v[1] > 1e10 || v[2] < 1 || v[2] > 1e10) return fail(6);
      if (x == 1) return finish(0);
      if (d1 <= 2147483647.0 && d2 <= 2147483647.0)
        return finish(StatFInverse(static_cast<int32_t>(d1), static_cast<int32_t>(d2), x));
      // Solves w = d2 / (d2 + d1 * F) from fUpper for F, for degrees of freedom too large for the
      // int32_t kernel.
      const double w = StatIncompleteBetaInverse(d2 / 2, d1 / 2, x);
      return finish(d2 * (1 - w) / (d1 * w));
    }
    case 274: {  // CHIDIST(x, df)
      if (x < 0 || v[1] < 1 || v[1] >= 1e10) return fail(6);
      return finish(StatIncompleteGammaComplement(std::trunc(v[1]) / 2, x / 2));
    }
    case 275: {  // CHIINV(p, df)
      // p = 0 doubles the largest double the gamma inverse gives: no number.
      if (x < 0 || x > 1 || v[1] < 1 || v[1] >= 1e10) return fail(6);
      // The inverse takes an upper-tail probability, which is what p is here; GAMMAINV has a
      // lower-tail p and passes 1 - p.
      return finish(2 * StatIncompleteGammaInverse(std::trunc(v[1]) / 2, x));
    }
    case 286: {  // GAMMADIST(x, alpha, beta, cumulative)
      xlsOperand c = n > 3 ? args[3] : xlsOperand();
      if (!toBoolean(c)) {
        *result = std::move(c);
        return true;
      }
      const double a = v[1], b = v[2];
      if (x < 0 || a <= 0 || b <= 0) return fail(6);
      if (c.number != 0) return finish(StatIncompleteGamma(a, x / b));
      // log(0) must not reach the formula below. For alpha < 1 the density is unbounded at 0, and
      // the NAN becomes #NUM! in finish.
      if (x == 0) return finish(a == 1 ? 1 / b : a < 1 ? NAN : 0);
      return finish(std::exp(-x / b + (a - 1) * std::log(x) - (a * std::log(b) + StatLogGamma(a))));
    }
    case 287: {  // GAMMAINV(p, alpha, beta)
      const double a = v[1], b = v[2];
      // p = 1 gives beta times the largest double, a number only for beta < 1.
      if (x < 0 || x > 1 || a <= 0 || b <= 0) return fail(6);
      return finish(b * StatIncompleteGammaInverse(a, 1 - x));
    }
    case 270:    // BETADIST(x, alpha, beta, A, B)
    case 272: {  // BETAINV(p, alpha, beta, A, B)
      const double a = v[1], b = v[2];
      const double lo = given[3] ? v[3] : 0, hi = given[4] ? v[4] : 1;
      // Written as !(lo < hi) so that equal bounds, which would divide by zero below, are refused
      // too.
      if (a <= 0 || b <= 0 || !(lo < hi)) return fail(6);
      if (index == 270) {
        if (x < lo || x > hi) return fail(6);
        return finish(StatIncompleteBeta(a, b, (x - lo) / (hi - lo)));
      }
      if (x <= 0 || x > 1) return fail(6);
      return finish(lo + (hi - lo) * StatIncompleteBetaInverse(a, b, x));
    }
    case 289: {  // HYPGEOMDIST(sample successes, sample size, population successes, population)
      const double s = std::trunc(v[0]), k = std::trunc(v[1]), m = std::trunc(v[2]),
                   N = std::trunc(v[3]);
      // The fourth test is the least possible number of successes: drawing 5 from 10 with 8
      // successes leaves only 2 failures, so s is at least 3. Together the bounds keep the
      // log-gamma arguments at 1 or more.
      if (s < 0 || s > k || s > m || s < k - (N - m) || k <= 0 || k > N || m <= 0 || m > N)
        return fail(6);
      return finish(StatHypergeometric(s, k, m, N));
    }
    case 292: {  // NEGBINOMDIST(failures, successes, p)
      const double f = std::trunc(v[0]), s = std::trunc(v[1]), p = v[2];
      if (f < 0 || s < 1 || p <= 0 || p >= 1) return fail(6);
      return finish(StatNegBinomial(f, s, p));
    }
    default: {  // CRITBINOM(trials, p, alpha): the least k with P(X <= k) >= alpha
      const double trials = std::trunc(v[0]), p = v[1], alpha = v[2];
      if (trials < 0 || trials > 2147483647.0 || p <= 0 || p >= 1 || alpha <= 0 || alpha >= 1)
        return fail(6);
      return finish(StatCriticalBinomial(static_cast<int32_t>(trials), p, alpha));
    }
  }
}

// ---- the kernels under their own names ----

double StatCombin(double n, double k) {
  // Works in logarithms so that large factorials cancel before exp. The result is not rounded:
  // C(5, 2) is 10 only up to floating-point error.
  return std::exp(StatLogGamma(n + 1) - (StatLogGamma(k + 1) + StatLogGamma(n - k + 1)));
}

double StatPermut(double n, double k) {
  return std::exp(StatLogGamma(n + 1) - StatLogGamma(n - k + 1));
}

// x successes in a sample of n, from a population of N holding M successes. For 1, 2, 3, 5 it is 3
// * 2 / 10 = 0.6.
double StatHypergeometric(double x, double n, double M, double N) {
  auto lnC = [](double a, double b) {
    return StatLogGamma(a + 1) - (StatLogGamma(b + 1) + StatLogGamma(a - b + 1));
  };
  return std::exp(lnC(M, x) + lnC(N - M, n - x) - lnC(N, n));
}

double StatNegBinomial(double f, double s, double p) {
  return std::exp(std::log(p) * s + std::log(1 - p) * f +
                  (StatLogGamma(f + s) - (StatLogGamma(s) + StatLogGamma(f + 1))));
}

