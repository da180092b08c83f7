#include "common/geometry/KrMath.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Half away from zero on a double; std::round is exact where "x + 0.5" is not
// (0.49999999999999994 + 0.5 rounds up to 1 in double arithmetic).
int32_t roundHalfAway(double x) { return KrClampToInt32(std::round(x)); }
}  // namespace

int32_t KrClampToInt32(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

int32_t KrRound(float x) { return roundHalfAway(static_cast<double>(x)); }

double KrRoundBias(double x) { return x > 0 ? x + 0.5 : x - 0.5; }

int32_t KrDivRoundF(int32_t value, int32_t divisor) {
  if (divisor == 0) return 0;
  float q = static_cast<float>(value) * 10.0f / static_cast<float>(divisor);
  return KrClampToInt32((q + 5.0f) / 10.0f);
}

int32_t KrDivRoundD(int32_t value, int32_t divisor) {
  if (divisor == 0) return 0;
  double q = static_cast<double>(value) * 10.0 / static_cast<double>(divisor);
  return KrClampToInt32((q + 5.0) / 10.0);
}

int32_t KrMulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  // The quotient is rounded through single precision, as every pixel
  // conversion of the engine does: 100.4999999 becomes 101, not 100.
  const double q = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c);
  if (q >= 2147483647.0 || q <= -2147483648.0) return KrClampToInt32(q);
  return roundHalfAway(static_cast<double>(static_cast<float>(q)));
}

int32_t KrMulDivF(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  float p = static_cast<float>(static_cast<double>(a) * static_cast<double>(b));
  return KrRound(p / static_cast<float>(c));
}

double KrMulDivD(double a, double b, double c) {
  if (c == 0) return 0;
  return KrRoundBias(a * b / c);
}

double KrFixedToDouble(int32_t fixed) { return static_cast<double>(fixed) / 65536.0; }

int32_t KrNormalizeAngle(int32_t angle16) {
  if (angle16 > 5760) return angle16 % 5760;
  if (angle16 < -5760) return -static_cast<int32_t>((0u - static_cast<uint32_t>(angle16)) % 5760u);
  return angle16;
}

double KrDegToRad(double deg) { return deg * kPi / 180.0; }
double KrRadToDeg(double rad) { return rad * 180.0 / kPi; }
double KrCos(double x) { return std::sin(x + kPi / 2); }
double KrTan(double x) { return std::sin(x) / std::cos(x); }

double KrAsin(double x) {
  if (std::isnan(x) || x > 1.0 || x < -1.0) return 0;
  return std::asin(x);
}

double KrAcos(double x) {
  if (std::isnan(x) || x > 1.0 || x < -1.0) return 0;
  return std::acos(x);
}

double KrSqrt(double x) { return std::sqrt(x); }
double KrFabs(double x) { return std::fabs(x); }

double KrPow(double x, int32_t n) {
  uint32_t e = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  double r = 1.0;
  double b = x;
  while (e) {
    if (e & 1) r *= b;
    b *= b;
    e >>= 1;
  }
  if (n < 0) return r == 0 ? 0 : 1.0 / r;
  return r;
}

double KrModf(double x, double* ip) {
  double i = 0;
  double f = 0;
  if (std::isnan(x)) {
    // both parts 0
  } else if (std::fabs(x) <= 2147483647.0) {
    i = static_cast<double>(static_cast<int32_t>(x));
    f = x - i;
  } else if (std::fabs(x) < 2147483647.0 * 1e100) {
    // Reduced by tens into the 32-bit range and assembled again, at most
    // 100 times; std::modf gives the same parts without the rounding steps.
    f = std::modf(x, &i);
  }
  if (ip) *ip = i;
  return f;
}

double KrCeil(double x) {
  double i = 0;
  double f = KrModf(x, &i);
  return f > 0 ? i + 1 : i;
}

void KrSwap(int32_t& a, int32_t& b) {
  int32_t t = a;
  a = b;
  b = t;
}

void KrNormalizeCoords(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
  if (left > right) KrSwap(left, right);
  if (top > bottom) KrSwap(top, bottom);
}

void KrNormalizeCoordsD(double& left, double& top, double& right, double& bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

void KrCopyRecord50(void* dest, const void* src) {
  if (dest && src) std::memmove(dest, src, 50);
}
