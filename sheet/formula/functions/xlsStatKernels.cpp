// The distribution kernels built on the incomplete beta integral and its
// inverse: Student's t and its inverse, the F tail and its inverse, the
// cumulative binomial and the critical binomial search.
#include "sheet/formula/functions/xlsStatKernels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr double kMachineEpsilon = 1.1102230246251565e-16;  // 2^-53
constexpr double kMaxLog = 709.782712893384;
constexpr double kMinLog = -708.3964185322641;
// Above this argument the gamma function overflows.
constexpr double kMaxGamma = 171.6243769563027;
// Continued fractions rescale their convergents past this (2^52).
constexpr double kBig = 4503599627370496.0;
constexpr double kBigInverse = 2.220446049250313e-16;
// Keeps a continued fraction's last two convergents within range both ways:
// near the mean of a large-parameter integral they shrink by about 1e6 per
// round.
void RescaleConvergents(double& aBefore, double& bBefore, double& aLast, double& bLast) {
  const double size = std::fabs(aLast) + std::fabs(bLast);
  if (size > kBig) {
    aBefore *= kBigInverse, bBefore *= kBigInverse;
    aLast *= kBigInverse, bLast *= kBigInverse;
  } else if (size < kBigInverse) {
    aBefore *= kBig, bBefore *= kBig;
    aLast *= kBig, bLast *= kBig;
  }
}
// Two units in the last place below DBL_MAX: the end value of the inverses.
constexpr double kMaxNumber = 1.7976931348623153e308;
// The beta continued fractions stop at this relative change, or after
// fractionRounds(a + b) rounds of two terms: 300, or near the mean of
// large parameters (where the fraction needs a multiple of their square
// root) up to two million.
constexpr double kFractionThreshold = 3.3306690738754696e-16;
int32_t fractionRounds(double parameters) {
  return static_cast<int32_t>(std::min(2.0e6, std::max(300.0, 12 * std::sqrt(parameters))));
}
// The power series converge geometrically; this only bounds a pathological
// argument.
constexpr int32_t kSeriesTerms = 10000000;

// Gamma(a + b) / (Gamma(a) Gamma(b)) x^a (1 - x)^b / a times w, directly
// while the gamma function and the powers stay finite, else through
// logarithms (0 below the smallest exponent). bTerm says whether the
// (1 - x)^b factor belongs to it.
double betaFront(double a, double b, double x, double w, bool bTerm) {
  const double y = a * std::log(x);
  const double t = bTerm ? b * std::log1p(-x) : 0;
  if (a + b < kMaxGamma && std::fabs(y) < kMaxLog && std::fabs(t) < kMaxLog) {
    double v = std::pow(x, a) * w;
    if (bTerm) v *= std::pow(1 - x, b);
    // Divided one at a time: Gamma(a) Gamma(b) alone may overflow.
    return v * (StatGamma(a + b) / StatGamma(a) / StatGamma(b)) / a;
  }
  const double l =
      y + t + StatLogGamma(a + b) - StatLogGamma(a) - StatLogGamma(b) + std::log(w / a);
  return l < kMinLog ? 0 : std::exp(l);
}

// The power series of I_x(a, b) for small b x:
// x^a / (a B(a, b)) * sum over n of (1 - b)_n / n! * a / (a + n) * x^n.
double betaSeries(double a, double b, double x) {
  double t = 1, sum = 1 / a, v = 1 / a;
  const double small = kMachineEpsilon / a;
  for (int32_t n = 1; n < kSeriesTerms && std::fabs(v) > small; ++n) {
    t *= (n - b) * x / n;
    v = t / (a + n);
    sum += v;
  }
  return betaFront(a, b, x, sum * a, false);
}

// The value of g = 1 + d1 / (1 + d2 / (1 + d3 / ...)), whose partial
// numerators come in pairs: term(m, &odd, &even) gives d(2m+1) and d(2m+2).
// The convergents A/B follow A(n) = A(n-1) + d(n) A(n-2) from A(-1) = 1,
// A(0) = 1, B(-1) = 0, B(0) = 1, rescaled when they leave 2^-52 .. 2^52.
template <typename Terms>
double betaFraction(int32_t rounds, Terms term) {
  double aBefore = 1, bBefore = 0, aLast = 1, bLast = 1;
  double value = 1;
  for (int32_t m = 0; m < rounds; ++m) {
    double odd = 0, even = 0;
    term(m, &odd, &even);
    const double aOdd = aLast + odd * aBefore, bOdd = bLast + odd * bBefore;
    const double aEven = aOdd + even * aLast, bEven = bOdd + even * bLast;
    aBefore = aOdd, bBefore = bOdd, aLast = aEven, bLast = bEven;
    if (bLast != 0) {
      const double next = aLast / bLast;
      const double change = next != 0 ? std::fabs((value - next) / next) : 1;
      value = next;
      if (change < kFractionThreshold) break;
    }
    RescaleConvergents(aBefore, bBefore, aLast, bLast);
  }
  return value;
}

}  // namespace

double StatIncompleteBeta(double a, double b, double x) {
  // Outside 0..1 (which the callers never pass) the integral answers 0.
  if (a < 0 || b < 0 || x <= 0 || x > 1) return 0;
  if (x == 1) return 1;
  if (b * x <= 1 && x <= 0.95) return betaSeries(a, b, x);
  // Past the mean the complementary integral converges faster.
  bool flipped = false;
  if (x > a / (a + b)) {
    flipped = true;
    std::swap(a, b);
    x = 1 - x;
    if (b * x <= 1 && x <= 0.95) {
      const double t = betaSeries(a, b, x);
      return t <= kMachineEpsilon ? 1 - kMachineEpsilon : 1 - t;
    }
  }
  const double xc = 1 - x;
  double w = 0;
  if (x * (a + b - 2) - (a - 1) < 0) {
    // In x: d(2m+1) = -(a+m)(a+b+m)x / ((a+2m)(a+2m+1)),
    //       d(2m+2) = (m+1)(b-m-1)x / ((a+2m+1)(a+2m+2)).
    w = 1 / betaFraction(fractionRounds(a + b), [&](int32_t m, double* odd, double* even) {
          *odd = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
          *even = (m + 1) * (b - m - 1) * x / ((a + 2 * m + 1) * (a + 2 * m + 2));
        });
  } else {
    // In z = x / (1 - x): d(2m+1) = -(a+m)(b-m-1)z / ((a+2m)(a+2m+1)),
    //                     d(2m+2) = (m+1)(a+b+m)z / ((a+2m+1)(a+2m+2)).
    const double z = x / xc;
    w = 1 /
        betaFraction(fractionRounds(a + b),
                     [&](int32_t m, double* odd, double* even) {
                       *odd = -(a + m) * (b - m - 1) * z / ((a + 2 * m) * (a + 2 * m + 1));
                       *even = (m + 1) * (a + b + m) * z / ((a + 2 * m + 1) * (a + 2 * m + 2));
                     }) /
        xc;
  }
  const double t = betaFront(a, b, x, w, true);
  if (!flipped) return t;
  return t <= kMachineEpsilon ? 1 - kMachineEpsilon : 1 - t;
}

// The inverse of the incomplete beta integral. Small parameters go straight
// to the bracket search; larger ones start from a normal approximation and
// take Newton steps when it lands within 20 % of the target. The search
// halves the bracket adaptively and moves to the complementary integral
// once the lower end passes 0.75; Newton steps that fail to converge
// hand back to the search with a tighter threshold.
double StatIncompleteBetaInverse(double aa, double bb, double yy0) {
  if (yy0 <= 0) return 0;
  if (yy0 >= 1) return 1;
  double x0 = 0, yl = 0, x1 = 1, yh = 1;
  double a = aa, b = bb, y0 = yy0;
  double x = 0, y = 0, threshold = 0;
  bool reflected = false, newtonDone = false;
  // The integral being inverted: (a, b, y0) or its reflection (b, a, 1 - y0).
  auto reflect = [&](bool on) {
    reflected = on;
    a = on ? bb : aa;
    b = on ? aa : bb;
    y0 = on ? 1 - yy0 : yy0;
  };
  // The answer for the original integral from x of the current one.
  auto done = [&]() {
    if (!reflected) return x;
    return x <= kMachineEpsilon ? 1 - kMachineEpsilon : 1 - x;
  };
  bool newton = false;
  if (a <= 1 || b <= 1) {
    threshold = 1e-6;
    x = a / (a + b);
    y = StatIncompleteBeta(a, b, x);
  } else {
    threshold = 1e-4;
    double yp = -StatNormalInverse(yy0);
    if (yy0 > 0.5) {
      reflect(true);
      yp = -yp;
    }
    const double lgm = (yp * yp - 3) / 6;
    x = 2 / (1 / (2 * a - 1) + 1 / (2 * b - 1));
    double d = yp * std::sqrt(x + lgm) / x -
               (1 / (2 * b - 1) - 1 / (2 * a - 1)) * (lgm + 5.0 / 6.0 - 2 / (3 * x));
    d = 2 * d;
    if (d < kMinLog) {
      x = 0;
      return done();
    }
    x = a / (a + b * std::exp(d));
    y = StatIncompleteBeta(a, b, x);
    newton = std::fabs((y - y0) / y0) < 0.2;
  }
  for (;;) {
    if (!newton) {
      // The bracket search; its first round uses the current x and y.
      int32_t dir = 0;
      double di = 0.5;
      bool converged = false, restart = false;
      for (int32_t i = 0; i < 100 && !converged && !restart; ++i) {
        if (i != 0) {
          x = x0 + di * (x1 - x0);
          if (x == 1) x = 1 - kMachineEpsilon;
          if (x == 0) {
            di = 0.5;
            x = x0 + di * (x1 - x0);
            if (x == 0) {
              x = 0;  // underflow
              return done();
            }
          }
          y = StatIncompleteBeta(a, b, x);
          if (std::fabs((x1 - x0) / (x1 + x0)) < threshold ||
              std::fabs((y - y0) / y0) < threshold) {
            converged = true;
            break;
          }
        }
        if (y < y0) {
          x0 = x;
          yl = y;
          if (dir < 0) {
            dir = 0;
            di = 0.5;
          } else if (dir > 3) {
            di = 1 - (1 - di) * (1 - di);
          } else if (dir > 1) {
            di = 0.5 * di + 0.5;
          } else {
            di = (y0 - y) / (yh - yl);
          }
          dir += 1;
          if (x0 > 0.75 && kMachineEpsilon < threshold * y0) {
            // Past three quarters the complementary integral is better
            // conditioned: search it from a fresh bracket. Only while
            // 1 - y0 still holds y0 to the search's threshold: a smaller
            // target would lose its digits there (1 - 1e-100 is 1), so it
            // stays, and the last double below 1 ends its search.
            reflect(!reflected);
            x = 1 - x;
            y = StatIncompleteBeta(a, b, x);
            x0 = 0, yl = 0, x1 = 1, yh = 1;
            restart = true;
          }
        } else {
          x1 = x;
          if (reflected && x1 < kMachineEpsilon) {
            x = 0;
            return done();
          }
          yh = y;
          if (dir > 0) {
            dir = 0;
            di = 0.5;
          } else if (dir < -3) {
            di = di * di;
          } else if (dir < -1) {
            di = 0.5 * di;
          } else {
            di = (y - y0) / (yh - yl);
          }
          dir -= 1;
        }
      }
      if (restart) continue;
      if (!converged) {
        // The rounds ran out: the nearest end of the bracket.
        if (x0 >= 1 - kMachineEpsilon) {
          x = 1 - kMachineEpsilon;
          return done();
        }
        if (x <= 0) {
          x = 0;
          return done();
        }
      }
    }
    newton = false;
    if (newtonDone) return done();
    newtonDone = true;
    // Newton steps on I_x(a, b) - y0, kept inside the bracket.
    const double lgm = StatLogGamma(a + b) - StatLogGamma(a) - StatLogGamma(b);
    bool stop = false;
    for (int32_t i = 0; i < 8; ++i) {
      if (i != 0) y = StatIncompleteBeta(a, b, x);
      if (y < yl) {
        x = x0;
        y = yl;
      } else if (y > yh) {
        x = x1;
        y = yh;
      } else if (y < y0) {
        x0 = x;
        yl = y;
      } else {
        x1 = x;
        yh = y;
      }
      if (x == 1 || x == 0) break;
      // Where the density under- or overflows the step means nothing:
      // the search takes over again.
      const double d0 = (a - 1) * std::log(x) + (b - 1) * std::log(1 - x) + lgm;
      if (d0 < kMinLog || d0 > kMaxLog) break;
      double d = d0;
      d = (y - y0) / std::exp(d);
      double xt = x - d;
      if (xt <= x0) {
        const double r = (x - x0) / (x1 - x0);
        xt = x0 + 0.5 * r * (x - x0);
        if (xt <= 0) break;
      } else if (xt >= x1) {
        const double r = (x1 - x) / (x1 - x0);
        xt = x1 - 0.5 * r * (x1 - x);
        if (xt >= 1) break;
      }
      x = xt;
      if (std::fabs(d / x) < 128 * kMachineEpsilon) {
        stop = true;
        break;
      }
    }
    if (stop) return done();
    // Newton did not settle: search again to a tighter threshold.
    threshold = 256 * kMachineEpsilon;
  }
}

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

namespace {

// ln of x^a e^-x / Gamma(a), the front of both incomplete gamma integrals.
double gammaFront(double a, double x) { return a * std::log(x) - x - StatLogGamma(a); }

// P(a, x) by its power series x^a e^-x / Gamma(a + 1) (1 + x/(a+1) + ...).
double gammaSeries(double a, double x) {
  const double front = gammaFront(a, x);
  if (front < -kMaxLog) return 0;
  double r = a, c = 1, sum = 1;
  for (int32_t n = 0; n < kSeriesTerms; ++n) {
    r += 1;
    c *= x / r;
    sum += c;
    if (!(c / sum > kMachineEpsilon)) break;
  }
  return sum * std::exp(front) / a;
}

// Q(a, x) by its continued fraction
// x^a e^-x / Gamma(a) / (x + 1 - a - 1(1 - a) / (x + 3 - a - 2(2 - a) / ...)).
double gammaFraction(double a, double x) {
  const double front = gammaFront(a, x);
  if (front < -kMaxLog) return 0;
  // Convergents A/B of the denominator, A(-1) = 1, B(-1) = 0.
  double aBefore = 1, bBefore = 0, aLast = x + 1 - a, bLast = 1;
  double value = aLast;
  for (int32_t n = 1; n < kSeriesTerms; ++n) {
    const double an = -n * (n - a), bn = x + 2 * n + 1 - a;
    const double aNext = bn * aLast + an * aBefore, bNext = bn * bLast + an * bBefore;
    aBefore = aLast, bBefore = bLast, aLast = aNext, bLast = bNext;
    if (bLast != 0) {
      const double next = aLast / bLast;
      const double change = next != 0 ? std::fabs((value - next) / next) : 1;
      value = next;
      if (!(change > kMachineEpsilon)) break;
    }
    RescaleConvergents(aBefore, bBefore, aLast, bLast);
  }
  return std::exp(front) / value;
}

}  // namespace

double StatIncompleteGamma(double a, double x) {
  if (x <= 0 || a <= 0) return 0;
  if (x > 1 && x > a) return 1 - gammaFraction(a, x);
  return gammaSeries(a, x);
}

double StatIncompleteGammaComplement(double a, double x) {
  if (x <= 0 || a <= 0) return 1;
  if (x < 1 || x < a) return 1 - gammaSeries(a, x);
  return gammaFraction(a, x);
}

double StatIncompleteGammaInverse(double a, double y0) {
  if (y0 < 1e-20) return DBL_MAX;
  if (y0 >= 1) return 0;
  constexpr double kThreshold = 5 * kMachineEpsilon;
  // Q falls with x: Q(lower) = yHigh >= y0 >= yLow = Q(upper).
  double upper = kMaxNumber, yLow = 0, lower = 0, yHigh = 1;
  // The Wilson-Hilferty start, then Newton steps kept in the bracket.
  const double d = 1 / (9 * a);
  const double w = 1 - d - StatNormalInverse(y0) * std::sqrt(d);
  double x = a * w * w * w;
  const double logGamma = StatLogGamma(a);
  for (int32_t i = 0; i < 10; ++i) {
    if (!(x > lower && x < upper)) break;
    const double y = StatIncompleteGammaComplement(a, x);
    if (y < yLow || y > yHigh) break;
    if (y < y0) {
      upper = x, yLow = y;
    } else {
      lower = x, yHigh = y;
    }
    const double logSlope = (a - 1) * std::log(x) - x - logGamma;
    if (logSlope < -kMaxLog) break;
    const double step = (y - y0) / -std::exp(logSlope);
    if (std::fabs(step / x) < kThreshold) return x;
    x -= step;
  }
  // Without an upper end yet, grow x by 1.0625, 1.125, 1.25, ... until Q
  // falls below y0.
  if (upper == kMaxNumber) {
    if (x <= 0) x = 1;
    for (double grow = 0.0625; upper == kMaxNumber && std::isfinite(x); grow += grow) {
      x *= 1 + grow;
      const double y = StatIncompleteGammaComplement(a, x);
      if (y < y0) upper = x, yLow = y;
    }
    if (upper == kMaxNumber) return DBL_MAX;
  }
  // Bracket-adaptive halving: the secant point while the ends alternate,
  // halving when one end keeps moving.
  double fraction = 0.5;
  int32_t side = 0;
  for (int32_t i = 0; i < 400; ++i) {
    x = lower + fraction * (upper - lower);
    const double y = StatIncompleteGammaComplement(a, x);
    if (std::fabs((upper - lower) / (upper + lower)) < kThreshold) break;
    if (std::fabs((y - y0) / y0) < kThreshold) break;
    if (x <= 0) break;
    if (y >= y0) {
      lower = x, yHigh = y;
      fraction = side < 0 ? 0.5 : side > 1 ? 0.5 * fraction + 0.5 : (yHigh - y0) / (yHigh - yLow);
      side = side < 0 ? 0 : side + 1;
    } else {
      upper = x, yLow = y;
      fraction = side > 0 ? 0.5 : side < -1 ? 0.5 * fraction : (yHigh - y0) / (yHigh - yLow);
      side = side > 0 ? 0 : side - 1;
    }
  }
  return x;
}
