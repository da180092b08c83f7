// The gamma function and its logarithm, the normal distribution and its
// inverse: rational approximations with fixed coefficient tables (highest
// power first), so that the worksheet functions give the same digits on
// every platform instead of whatever the C library of the day returns.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "sheet/formula/functions/xlsStatKernels.h"

namespace {

constexpr double kMaxLog = 709.782712893384;
constexpr double kMaxNumber = 1.7976931348623153e308;
constexpr double kSqrtTwoPi = 2.5066282746310007;
constexpr double kPi = 3.14159265358979323846;

// c[0] x^n + ... + c[n], n + 1 coefficients.
template <size_t N>
double Polynomial(double x, const double (&c)[N]) {
  double y = c[0];
  for (size_t i = 1; i < N; ++i) y = y * x + c[i];
  return y;
}

// x^N + c[0] x^(N-1) + ... + c[N-1]: the leading coefficient 1 is not stored.
template <size_t N>
double MonicPolynomial(double x, const double (&c)[N]) {
  double y = x + c[0];
  for (size_t i = 1; i < N; ++i) y = y * x + c[i];
  return y;
}

// ln Γ: the Stirling series in 1 / x² from 13 to 1000, and the rational
// w B(w) / C(w) on [2, 3).
constexpr double kLogGammaA[] = {8.116141674705085e-4, -5.950619042843014e-4, 7.936503404577169e-4,
                                 -2.777777777300997e-3, 8.333333333333319e-2};
constexpr double kLogGammaB[] = {-1378.2515256912086, -38801.631513463784, -331612.9927388712,
                                 -1162370.974927623,  -1721737.0082083966, -853555.6642457654};
constexpr double kLogGammaC[] = {-351.81570143652345, -17064.210665188115, -220528.59055385445,
                                 -1139334.4436798252, -2532523.0717758294, -2018891.4143353277};
// Past this ln Γ overflows.
constexpr double kMaxLogGammaArgument = 2.556348e305;
constexpr double kHalfLogTwoPi = 0.9189385332046728;

// Γ on [2, 3) as P(x - 2) / Q(x - 2), and the Stirling series above 33.
constexpr double kGammaP[] = {1.6011952247675185e-4, 1.1913514700658638e-3, 1.0421379756176158e-2,
                              4.763678004571372e-2,  2.0744822764843598e-1, 4.942148268014971e-1,
                              1.0};
constexpr double kGammaQ[] = {-2.3158187332412014e-5, 5.396055804933034e-4, -4.456419138517973e-3,
                              1.1813978522206043e-2,  3.5823639860549865e-2, -2.3459179571824335e-1,
                              7.14304917030273e-2,    1.0};
constexpr double kStirling[] = {7.873113957930937e-4, -2.2954996161337813e-4, -2.6813261780578124e-3,
                                3.4722222160545866e-3, 8.333333333334822e-2};
// Above this x^(x - 1/2) overflows though Γ(x) does not: the power is taken in halves.
constexpr double kStirlingSplit = 143.01608;
constexpr double kEulerGamma = 0.5772156649015329;

// erf on |z| < 1 as z T(z²) / U(z²); erfc as e^-z² P(z) / Q(z) below 8 and
// e^-z² R(z) / S(z) above.
constexpr double kErfT[] = {9.604973739870516, 90.02601972038427, 2232.005345946843,
                            7003.325141128051, 55592.30130103949};
constexpr double kErfU[] = {33.56171416475031, 521.3579497801527, 4594.323829709801,
                            22629.000061389095, 49267.39426086359};
constexpr double kErfcP[] = {2.461969814735305e-10, 0.5641895648310689, 7.463210564422699,
                             48.63719709856814,     196.5208329560771,  526.4451949954773,
                             934.5285271719576,     1027.5518868951572, 557.5353353693994};
constexpr double kErfcQ[] = {13.228195115474499, 86.70721408859897,  354.9377788878199,
                             975.7085017432055,  1823.9091668790973, 2246.3376081871097,
                             1656.6630919416134, 557.5353408177277};
constexpr double kErfcR[] = {0.5641895835477551, 1.275366707599781,  5.019050422511805,
                             6.160210979930536,  7.4097426995044895, 2.9788666537210022};
constexpr double kErfcS[] = {2.2605286322011726, 9.396035249380015, 12.048953980809666,
                             17.08144507475659,  9.608968090632859, 3.369076451000815};
// √½ as the single-precision value it has always been computed with: the
// saved results of the distribution functions carry its rounding.
constexpr double kSqrtHalf = 0.7071067690849304;

// Φ⁻¹ in the centre as y + y y² P0(y²) / Q0(y²), and in the tails from
// x = √(-2 ln y) with P1/Q1 below 8 and P2/Q2 above.
constexpr double kNormalP0[] = {-59.96335010141079, 98.00107541859997, -56.67628574690703,
                                13.931260938727968, -1.2391658386738125};
constexpr double kNormalQ0[] = {1.9544885833814176, 4.676279128988815, 86.36024213908905,
                                -225.46268785411937, 200.26021238006066, -82.03722561683334,
                                15.90562251262117,   -1.1833162112133};
constexpr double kNormalP1[] = {4.0554489230596245,  31.525109459989388,   57.16281922464213,
                                44.08050738932008,   14.684956192885803,   2.1866330685079025,
                                -0.1402560791713545, -0.03504246268278482, -8.574567851546854e-4};
constexpr double kNormalQ1[] = {15.779988325646675, 45.39076351288792,    41.3172038254672,
                                15.04253856929075,  2.504649462083094,    -0.14218292285478779,
                                -0.03808064076915783, -9.332594808954574e-4};
constexpr double kNormalP2[] = {3.2377489177694603,    6.915228890689842,    3.9388102529247444,
                                1.3330346081580755,    0.20148538954917908,  0.012371663481782003,
                                3.0158155350823543e-4, 2.6580697468673755e-6, 6.239745391849833e-9};
constexpr double kNormalQ2[] = {6.02427039364742,      3.6798356385616087,    1.3770209948908132,
                                0.21623699359449663,   0.013420400608854318,  3.2801446468212774e-4,
                                2.8924786474538068e-6, 6.790194080099813e-9};
// exp(-2): below it (and above 1 minus it) the tail forms apply.
constexpr double kNormalTail = 0.1353352832366127;

// Γ(x) for x above 33 by Stirling's formula.
double StirlingGamma(double x) {
  double w = 1.0 / x;
  w = 1.0 + w * Polynomial(w, kStirling);
  double y = std::exp(x);
  if (x > kStirlingSplit) {
    const double v = std::pow(x, 0.5 * x - 0.25);
    y = v * (v / y);
  } else {
    y = std::pow(x, x - 0.5) / y;
  }
  return kSqrtTwoPi * y * w;
}

// ln Γ(1 + e) for |e| < 1e-3 by its Taylor series: -γe + Σ (-1)^k ζ(k) e^k / k.
// Near 1 and 2 ln Γ is tiny, and the reduction to [2, 3) leaves it as the
// difference of two terms of about e (or of ln 2), which costs up to nine
// digits there; the series keeps them (the saved results of GAMMALN agree).
constexpr double kNearOneOrTwo = 1e-3;
double LogGammaNearOne(double e) {
  constexpr double kZeta[] = {1.6449340668482264, 1.2020569031595942, 1.0823232337111381,
                              1.0369277551433699, 1.0173430619844491};
  double sum = 0, power = e, sign = 1;
  for (int k = 0; k < 5; ++k) {
    power *= e;
    sum += sign * kZeta[k] * power / (k + 2);
    sign = -sign;
  }
  return -kEulerGamma * e + sum;
}

}  // namespace

double StatLogGamma(double x) {
  if (std::fabs(x - 1.0) < kNearOneOrTwo) return LogGammaNearOne(x - 1.0);
  if (std::fabs(x - 2.0) < kNearOneOrTwo) return LogGammaNearOne(x - 2.0) + std::log1p(x - 2.0);
  if (x < 13.0) {
    double z = 1.0, p = 0.0, u = x;
    while (u >= 3.0) {
      p -= 1.0;
      u = x + p;
      z *= u;
    }
    // The loop ends for any positive x; a value at or below 0 is no
    // argument of the callers and must not spin here.
    while (u < 2.0) {
      if (!(u > 0.0)) return DBL_MAX;
      z /= u;
      p += 1.0;
      u = x + p;
    }
    if (u == 2.0) return std::log(z);
    // x + (p - 2) is exact near 1 and 2, where (x + p) - 2 would cancel.
    const double w = x + (p - 2.0);
    return std::log(z) + w * Polynomial(w, kLogGammaB) / MonicPolynomial(w, kLogGammaC);
  }
  if (x > kMaxLogGammaArgument) return DBL_MAX;
  double q = (x - 0.5) * std::log(x) - x + kHalfLogTwoPi;
  if (x > 1.0e8) return q;
  const double p = 1.0 / (x * x);
  if (x >= 1000.0)
    q += ((7.9365079365079365e-4 * p - 2.7777777777777778e-3) * p + 0.0833333333333333) / x;
  else
    q += Polynomial(p, kLogGammaA) / x;
  return q;
}

double StatGamma(double x) {
  if (std::isnan(x)) return x;
  if (x >= DBL_MAX) return x;
  if (x <= -DBL_MAX) return 0;
  if (std::fabs(x) > 33.0) {
    if (x > 0) return StirlingGamma(x);
    // Below -33 by reflection; 0 at the poles, as the recurrences give above.
    const double q = -x;
    double p = std::floor(q);
    if (p == q) return 0;
    const bool odd = static_cast<int64_t>(std::fmod(p, 2.0)) != 0;
    double z = q - p;
    if (z > 0.5) {
      p += 1.0;
      z = q - p;
    }
    z = std::fabs(q * std::sin(kPi * z)) * StirlingGamma(q);
    return (odd ? 1.0 : -1.0) * kPi / z;
  }
  double z = 1.0;
  while (x >= 3.0) {
    x -= 1.0;
    z *= x;
  }
  while (x < 0.0) {
    if (x > -1e-9) break;
    z /= x;
    x += 1.0;
  }
  while (x < 2.0) {
    if (std::fabs(x) < 1e-9) {
      if (x == 0.0) return 0;
      return z / ((1.0 + kEulerGamma * x) * x);
    }
    z /= x;
    x += 1.0;
  }
  if (x == 2.0) return z;
  x -= 2.0;
  return z * Polynomial(x, kGammaP) / Polynomial(x, kGammaQ);
}

double StatNormalCdf(double x) {
  if (std::isnan(x)) return x;
  const double z = x * kSqrtHalf;
  const double az = std::fabs(z);
  if (az < 1.0) {
    const double z2 = z * z;
    return 0.5 + 0.5 * z * Polynomial(z2, kErfT) / MonicPolynomial(z2, kErfU);
  }
  if (-z * z < -kMaxLog || z > 8.5) return z > 0 ? 1.0 : 0.0;
  const double e = std::exp(-z * z);
  const double erfc = az < 8.0 ? e * Polynomial(az, kErfcP) / MonicPolynomial(az, kErfcQ)
                               : e * Polynomial(az, kErfcR) / MonicPolynomial(az, kErfcS);
  double y = 0.5 * erfc;
  if (z > 0) y = 1.0 - y;
  if (!(y >= 0.0 && y <= 1.0)) return z > 0 ? 1.0 : 0.0;
  return y;
}

double StatNormalInverse(double y) {
  if (!(y > 0.0)) return -kMaxNumber;
  if (y >= 1.0) return kMaxNumber;
  bool negative = true;
  if (y > 1.0 - kNormalTail) {
    y = 1.0 - y;
    negative = false;
  }
  if (y > kNormalTail) {
    y -= 0.5;
    const double y2 = y * y;
    const double x = y + y * (y2 * Polynomial(y2, kNormalP0) / MonicPolynomial(y2, kNormalQ0));
    return x * kSqrtTwoPi;
  }
  const double x = std::sqrt(-2.0 * std::log(y));
  const double x0 = x - std::log(x) / x;
  const double z = 1.0 / x;
  const double x1 = x < 8.0 ? z * Polynomial(z, kNormalP1) / MonicPolynomial(z, kNormalQ1)
                            : z * Polynomial(z, kNormalP2) / MonicPolynomial(z, kNormalQ2);
  return negative ? x1 - x0 : x0 - x1;
}
