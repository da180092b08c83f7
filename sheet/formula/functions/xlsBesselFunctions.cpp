// BESSELI, BESSELJ, BESSELK and BESSELY of the engineering add-in, called by
// name. Orders 0 and 1 come from the rational and polynomial approximations
// Excel's saved results follow digit for digit; higher orders from the
// recurrences over them (upward where they are stable, Miller's downward
// recurrence for J below its argument and for I).
#include <cmath>
#include <cstdint>
#include <string>

#include "sheet/formula/xlsCalculator.h"

namespace {

enum Bessel : int32_t { kNoBessel = 0, kBesselI, kBesselJ, kBesselK, kBesselY };

// Uppercases ASCII letters only, independent of locale, and does so before testing the prefix, so
// "_xll.besselj" loses its first five characters and gives kBesselJ.
Bessel besselOf(const std::string& name) {
  std::string n;
  for (char c : name) n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (n.compare(0, 5, "_XLL.") == 0) n.erase(0, 5);
  if (n == "BESSELI") return kBesselI;
  if (n == "BESSELJ") return kBesselJ;
  if (n == "BESSELK") return kBesselK;
  if (n == "BESSELY") return kBesselY;
  return kNoBessel;
}

// Miller's recurrence starts this far above the order; values past the
// rescaling bound are scaled down to stay finite.
constexpr double kStartAccuracy = 40.0;
constexpr double kRescale = 1e10, kRescaleInverse = 1e-10;
// Orders above this answer #NUM! (the downward recurrences walk as many steps).
constexpr int32_t kMaxOrder = 100000;

// The asymptotic amplitude and phase polynomials shared by J0 and Y0, and by J1 and Y1.
void asymptotic0(double z, double* p, double* q) {
  const double y = z * z;
  *p = 1.0 + y * (-0.1098628627e-2 +
                  y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
  *q = -0.1562499995e-1 +
       y * (0.1430488765e-3 + y * (-0.6911147651e-5 + y * (0.7621095161e-6 - y * 0.934935152e-7)));
}

void asymptotic1(double z, double* p, double* q) {
  const double y = z * z;
  *p = 1.0 +
       y * (0.183105e-2 + y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * (-0.240337019e-6))));
  *q = 0.04687499995 +
       y * (-0.2002690873e-3 + y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
}

// Even in x: the small branch sees only x * x and the large one only |x|, so no sign fix is
// needed.
double besselJ0(double x) {
  const double ax = std::fabs(x);
  if (ax < 8.0) {
    const double y = x * x;
    const double a =
        57568490574.0 +
        y * (-13362590354.0 +
             y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
    const double b =
        57568490411.0 +
        y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y * 1.0))));
    return a / b;
  }
  const double z = 8.0 / ax, xx = ax - 0.785398164;
  double p = 0, q = 0;
  asymptotic0(z, &p, &q);
  return std::sqrt(0.636619772 / ax) * (std::cos(xx) * p - z * std::sin(xx) * q);
}

double besselJ1(double x) {
  const double ax = std::fabs(x);
  if (ax < 8.0) {
    const double y = x * x;
    // The leading factor x makes this branch odd by itself; the branch for large |x| works on ax
    // and has to restore the sign at its return.
    const double a =
        x * (72362614232.0 +
             y * (-7895059235.0 +
                  y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * (-30.16036606))))));
    const double b =
        144725228442.0 +
        y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y * 1.0))));
    return a / b;
  }
  const double z = 8.0 / ax, xx = ax - 2.356194491;
  double p = 0, q = 0;
  asymptotic1(z, &p, &q);
  const double r = std::sqrt(0.636619772 / ax) * (std::cos(xx) * p - z * std::sin(xx) * q);
  return x < 0 ? -r : r;
}

// Needs x > 0 because of the logarithm. Below 8 the rational part is completed by a J0 term, so a
// change to besselJ0 also shifts this result.
double besselY0(double x) {
  if (x < 8.0) {
    const double y = x * x;
    const double a =
        -2957821389.0 +
        y * (7062834065.0 +
             y * (-512359803.6 + y * (10879881.29 + y * (-86327.92757 + y * 228.4622733))));
    const double b =
        40076544269.0 +
        y * (745249964.8 + y * (7189466.438 + y * (47447.26470 + y * (226.1030244 + y * 1.0))));
    return a / b + 0.636619772 * besselJ0(x) * std::log(x);
  }
  const double z = 8.0 / x, xx = x - 0.785398164;
  double p = 0, q = 0;
  asymptotic0(z, &p, &q);
  // Same p and q as in besselJ0, with sine and cosine swapped and the sign of the second term
  // turned.
  return std::sqrt(0.636619772 / x) * (std::sin(xx) * p + z * std::cos(xx) * q);
}

double besselY1(double x) {
  if (x < 8.0) {
    const double y = x * x;
    const double a =
        x * (-0.4900604943e13 +
             y * (0.1275274390e13 +
                  y * (-0.5153438139e11 +
                       y * (0.7349264551e9 + y * (-0.4237922726e7 + y * 0.8511937935e4)))));
    const double b =
        0.2499580570e14 +
        y * (0.4244419664e12 +
             y * (0.3733650367e10 +
                  y * (0.2245904002e8 + y * (0.1020426050e6 + y * (0.3549632885e3 + y)))));
    // Both the logarithm and 1 / x require x > 0, and the value depends on besselJ1.
    return a / b + 0.636619772 * (besselJ1(x) * std::log(x) - 1.0 / x);
  }
  const double z = 8.0 / x, xx = x - 2.356194491;
  double p = 0, q = 0;
  asymptotic1(z, &p, &q);
  return std::sqrt(0.636619772 / x) * (std::sin(xx) * p + z * std::cos(xx) * q);
}

double besselI0(double x) {
  const double ax = std::fabs(x);
  if (ax < 3.75) {
    const double y = (x / 3.75) * (x / 3.75);
    return 1.0 + y * (3.5156229 +
                      y * (3.0899424 +
                           y * (1.2067492 + y * (0.2659732 + y * (0.360768e-1 + y * 0.45813e-2)))));
  }
  // Inverting the ratio keeps y at most 1 here too: ax = 7.5 gives 0.5. The exponential overflows
  // to infinity for large ax, which the evaluator turns into an error.
  const double y = 3.75 / ax;
  return (std::exp(ax) / std::sqrt(ax)) *
         (0.39894228 +
          y * (0.1328592e-1 +
               y * (0.225319e-2 +
                    y * (-0.157565e-2 +
                         y * (0.916281e-2 +
                              y * (-0.2057706e-1 +
                                   y * (0.2635537e-1 + y * (-0.1647633e-1 + y * 0.392377e-2))))))));
}

double besselI1(double x) {
  const double ax = std::fabs(x);
  double r;
  if (ax < 3.75) {
    const double y = (x / 3.75) * (x / 3.75);
    r = ax * (0.5 +
              y * (0.87890594 +
                   y * (0.51498869 + y * (0.15084934 + y * (0.2658733e-1 +
                                                            y * (0.301532e-2 + y * 0.32411e-3))))));
  } else {
    const double y = 3.75 / ax;
    // The innermost part of one long polynomial; the next statement nests it as the last
    // coefficient, so the two must stay in this order.
    r = 0.2282967e-1 + y * (-0.2895312e-1 + y * (0.1787654e-1 - y * 0.420059e-2));
    r = 0.39894228 +
        y * (-0.3988024e-1 + y * (-0.362018e-2 + y * (0.163801e-2 + y * (-0.1031555e-1 + y * r))));
    r *= std::exp(ax) / std::sqrt(ax);
  }
  // Both branches work on ax, so the odd symmetry is applied once here.
  return x < 0 ? -r : r;
}

// Needs x > 0. Up to 2 it builds on besselI0, above that on a decaying exponential that may
// underflow to a plain 0.
double besselK0(double x) {
  if (x <= 2.0) {
    const double y = x * x / 4.0;
    return (-std::log(x / 2.0) * besselI0(x)) +
           (-0.57721566 +
            y * (0.42278420 +
                 y * (0.23069756 +
                      y * (0.3488590e-1 + y * (0.262698e-2 + y * (0.10750e-3 + y * 0.74e-5))))));
  }
  const double y = 2.0 / x;
  return (std::exp(-x) / std::sqrt(x)) *
         (1.25331414 +
          y * (-0.7832358e-1 +
               y * (0.2189568e-1 + y * (-0.1062446e-1 +
                                        y * (0.587872e-2 + y * (-0.251540e-2 + y * 0.53208e-3))))));
}

double besselK1(double x) {
  if (x <= 2.0) {
    const double y = x * x / 4.0;
    return (std::log(x / 2.0) * besselI1(x)) +
           (1.0 / x) *
               (1.0 + y * (0.15443144 +
                           y * (-0.67278579 +
                                y * (-0.18156897 + y * (-0.1919402e-1 +
                                                        y * (-0.110404e-2 + y * (-0.4686e-4)))))));
  }
  const double y = 2.0 / x;
  return (std::exp(-x) / std::sqrt(x)) *
         (1.25331414 + y * (0.23498619 + y * (-0.3655620e-1 +
                                              y * (0.1504268e-1 +
                                                   y * (-0.780353e-2 +
                                                        y * (0.325614e-2 + y * (-0.68245e-3)))))));
}

// J_n(x) for n >= 0.
double besselJ(int32_t n, double x) {
  if (n == 0) return besselJ0(x);
  if (n == 1) return besselJ1(x);
  const double ax = std::fabs(x);
  // Orders 0 and 1 have returned already, and every higher order is 0 at x = 0. Leaving here also
  // avoids dividing by zero in tox.
  if (ax == 0) return 0;
  double r;
  const double tox = 2.0 / ax;
  if (ax > n) {
    double below = besselJ0(ax), at = besselJ1(ax);
    // Each pass lifts the pair by one order: for n = 3, j = 1 yields J2 and j = 2 yields J3.
    for (int32_t j = 1; j < n; ++j) {
      const double next = j * tox * at - below;
      below = at;
      at = next;
    }
    r = at;
  } else {
    // The halving and doubling force an even start, which the alternating sum below relies on. For
    // n = 2, the root of 80 truncates to 8, so m = 10.
    const int32_t m = 2 * ((n + static_cast<int32_t>(std::sqrt(kStartAccuracy * n))) / 2);
    bool even = false;
    double above = 0, sum = 0, at = 1;
    r = 0;
    for (int32_t j = m; j > 0; --j) {
      const double below = j * tox * at - above;
      above = at;
      at = below;
      // All four values share one unknown scale, so they must shrink together; r is included
      // because it may have been captured already.
      if (std::fabs(at) > kRescale) {
        at *= kRescaleInverse, above *= kRescaleInverse, r *= kRescaleInverse,
            sum *= kRescaleInverse;
      }
      // After step j, at stands for order j - 1. With m even, the flag is set exactly when that
      // order is even, ending with order 0 at j = 1.
      if (even) sum += at;
      even = !even;
      // At this point above holds order j, still unscaled.
      if (j == n) r = above;
    }
    // Uses the identity J0 + 2(J2 + J4 + ...) = 1. The sum counted order 0 once, so doubling it
    // and subtracting at gives the common scale.
    sum = 2.0 * sum - at;
    r /= sum;
  }
  return (x < 0 && (n & 1) != 0) ? -r : r;
}

double besselY(int32_t n, double x) {
  if (n == 0) return besselY0(x);
  if (n == 1) return besselY1(x);
  const double tox = 2.0 / x;
  double below = besselY0(x), at = besselY1(x);
  // Values grow in magnitude with the order and can overflow; stopping then saves up to kMaxOrder
  // pointless steps, and the evaluator reports the error.
  for (int32_t j = 1; j < n && std::isfinite(at); ++j) {
    const double next = j * tox * at - below;
    below = at;
    at = next;
  }
  return at;
}

double besselI(int32_t n, double x) {
  if (n == 0) return besselI0(x);
  if (n == 1) return besselI1(x);
  if (x == 0) return 0;
  const double tox = 2.0 / std::fabs(x);
  double above = 0, r = 0, at = 1;
  // Starts well above n with arbitrary values: n = 2 gives 2 * (2 + 8) = 20. At kMaxOrder this is
  // 204000 steps.
  for (int32_t j = 2 * (n + static_cast<int32_t>(std::sqrt(kStartAccuracy * n))); j > 0; --j) {
    const double below = above + j * tox * at;
    above = at;
    at = below;
    if (std::fabs(at) > kRescale) {
      r *= kRescaleInverse, at *= kRescaleInverse, above *= kRescaleInverse;
    }
    if (j == n) r = above;
  }
  // The loop ends with at as the unscaled order 0, so the ratio to the real besselI0 fixes the
  // scale. No running sum is needed, unlike in besselJ.
  r *= besselI0(x) / at;
  return (x < 0 && (n & 1) != 0) ? -r : r;
}

double besselK(int32_t n, double x) {
  if (n == 0) return besselK0(x);
  if (n == 1) return besselK1(x);
  const double tox = 2.0 / x;
  double below = besselK0(x), at = besselK1(x);
  for (int32_t j = 1; j < n && std::isfinite(at); ++j) {
    // The terms are added, not subtracted as for Y, so with positive x nothing cancels on the way
    // up.
    const double next = below + j * tox * at;
    below = at;
    at = next;
  }
  return at;
}

}  // namespace

bool xlsCalculator::isBesselFunction(const std::string& name) {
  return besselOf(name) != kNoBessel;
}

// Returns false only for a name that is not one of the four; a failed evaluation still returns
// true, with the error in result.
bool xlsCalculator::evalBesselFunction(const std::string& name, xlsOperand* args, size_t n,
                                       xlsOperand* result) {
  const Bessel id = besselOf(name);
  if (id == kNoBessel) return false;
  double v[2] = {0, 0};
  // Arguments are checked left to right, so a problem with x is reported before one with the
  // order. Arguments past the second are ignored, and an absent one is treated as a default
  // operand.
  for (size_t i = 0; i < 2; ++i) {
    xlsOperand a = i < n ? args[i] : xlsOperand();
    resolve(a);
    // Booleans are refused before toNumber gets to see them.
    if (a.type == xlsOperand::kBoolean) {
      result->setError(3);
      return true;
    }
    if (!toNumber(a)) {
      *result = std::move(a);
      return true;
    }
    v[i] = a.number;
  }
  // The order is cut toward zero before the range test, so 2.9 means 2 and -0.5 passes as order 0,
  // while -1 fails.
  const double x = v[0], order = std::trunc(v[1]);
  // K and Y have no value at or below 0.
  if (order < 0 || order > kMaxOrder || ((id == kBesselK || id == kBesselY) && x <= 0)) {
    result->setError(6);
    return true;
  }
  // The cast relies on the range test above having bounded the order.
  const int32_t k = static_cast<int32_t>(order);
  double r = 0;
  switch (id) {
    case kBesselI:
      r = besselI(k, x);
      break;
    case kBesselJ:
      r = besselJ(k, x);
      break;
    case kBesselK:
      r = besselK(k, x);
      break;
    // Only kBesselY can arrive here, since kNoBessel returned at the top.
    default:
      r = besselY(k, x);
      break;
  }
  // Catches overflow and NaN from all the helpers in one place.
  if (std::isfinite(r))
    result->setNumber(r);
  else
    result->setError(6);
  return true;
}
