// The distribution kernels built on the incomplete beta integral and its
// inverse: Student's t and its inverse, the F tail and its inverse, the
// cumulative binomial and the critical binomial search.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "sheet/formula/functions/xlsStatKernels.h"

namespace {

// Two units in the last place below DBL_MAX: the end value of the inverses.
constexpr double kMaxNumber = 1.7976931348623153e308;

}  // namespace

double StatStudentT(int32_t k, double t) {
  if (k <= 0) return 0;
  if (t == 0) return 0.5;
  // Each tail is half the incomplete beta integral at k / (k + t^2).
  const double rk = k;
  const double tail = 0.5 * StatIncompleteBeta(0.5 * rk, 0.5, rk / (rk + t * t));
  return t > 0 ? 1 - tail : tail;
}

double StatStudentTInverse(int32_t k, double p) {
  const double rk = k;
  if (p > 0.25 && p < 0.75) {
    if (p == 0.5) return 0;
    const double z = StatIncompleteBetaInverse(0.5, 0.5 * rk, std::fabs(1 - 2 * p));
    const double t = std::sqrt(rk * z / (1 - z));
    return p < 0.5 ? -t : t;
  }
  double sign = -1;
  if (p >= 0.5) {
    p = 1 - p;
    sign = 1;
  }
  const double z = StatIncompleteBetaInverse(0.5 * rk, 0.5, 2 * p);
  if (kMaxNumber * z < rk) return sign * DBL_MAX;
  return sign * std::sqrt(rk / z - rk);
}

double StatFComplement(double x, int32_t d1, int32_t d2) {
  const double a = d1, b = d2;
  return StatIncompleteBeta(0.5 * b, 0.5 * a, b / (b + a * x));
}

double StatFInverse(int32_t d1, int32_t d2, double p) {
  const double a = d1, b = d2;
  double w = StatIncompleteBeta(0.5 * b, 0.5 * a, 0.5);
  if (w > p || p < 0.001) {
    w = StatIncompleteBetaInverse(0.5 * b, 0.5 * a, p);
    return (b - b * w) / (a * w);
  }
  w = StatIncompleteBetaInverse(0.5 * a, 0.5 * b, 1 - p);
  return b * w / (a * (1 - w));
}

double StatBinomialCdf(int32_t k, int32_t n, double p) {
  // Callers keep 0 <= k <= n; outside it the distribution's own values.
  if (k < 0) return 0;
  if (k >= n) return 1;
  const double dk = k, dn = n;
  if (k == 0) return std::pow(1 - p, dn - dk);
  return StatIncompleteBeta(dn - dk, dk + 1, 1 - p);
}

int32_t StatCriticalBinomial(int32_t n, double p, double alpha) {
  // A secant search over whole numbers inside the bracket lo < k <= hi.
  double lo = 0, loF = 0, hi = n, hiF = 1;
  double k = std::trunc(static_cast<double>(n) * alpha);
  for (int32_t i = 0; i < 100; ++i) {
    const double f = StatBinomialCdf(static_cast<int32_t>(k), n, p);
    double next = 0;
    if (f < alpha * 0.999999999999995) {
      if (k >= hi - 1) return static_cast<int32_t>(hi);
      next = std::trunc(k + (alpha - f) / (hiF - f) * (hi - k));
      lo = k, loF = f;
      if (next <= k) next = k + 1;
    } else {
      if (f <= alpha || lo + 1 >= k) return static_cast<int32_t>(k);
      next = std::trunc(k + (alpha - f) / (loF - f) * (lo - k));
      hi = k, hiF = f;
      if (next <= lo) next = lo + 1;
    }
    k = next;
  }
  return 0;
}
