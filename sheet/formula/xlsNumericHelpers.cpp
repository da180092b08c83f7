/*
 * Lets results that differ from a whole number or from each other only by binary rounding error
 * count as equal. FloorTolerant and CeilTolerant carry that rule; the directed roundings pick
 * between them by sign, and rounding to decimal places scales by a power of ten, applies them and
 * scales back. Apart from these stand a line hit test, a fixed byte order for doubles and a sum of
 * squared deviations. No call leaves state for the next.
 */
#include "sheet/formula/xlsNumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// At this limit the relative tolerance reaches about 0.1, which is kAbsolute, so the tolerance
// does not jump where the branches switch.
constexpr double kLimit = 399999999999999.56;
constexpr double kRelative = 2.5e-16;
constexpr double kAbsolute = 0.0999999999999999;
}  // namespace

int32_t Clamp(int32_t lo, int32_t v, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

double Fabs(double x) { return x < 0 ? -x : x; }

// The tolerance comes from a alone; when a is 0 it is 0, and only a zero b compares equal.
int32_t CompareTolerant(double a, double b) {
  const double tol = std::fabs(a) <= kLimit ? std::fabs(a * kRelative) : kAbsolute;
  if (b <= a) {
    if (a == b) return 0;
    return a - b > tol ? 1 : 0;
  }
  return b - a > tol ? -1 : 0;
}

// Moving x by its relative tolerance toward zero before truncating takes a
// number within the tolerance of an integer as that integer.
double FloorTolerant(double x) {
  if (x >= 0 && x <= kLimit) return std::trunc(x + x * kRelative);
  // The shift must really move a whole x: -3 becomes -2.9999999999999993, truncates to -2 and ends
  // at -3. Were kRelative too small to change x, -3 would give -4.
  if (x < 0 && x >= -kLimit) return std::trunc(x - x * kRelative) - 1;
  return std::floor(x + kAbsolute);
}

double CeilTolerant(double x) {
  // Zero belongs to the next branch, since the + 1 here would turn it into 1.
  if (x > 0 && x <= kLimit) return std::trunc(x - x * kRelative) + 1;
  if (x <= 0 && x >= -kLimit) return std::trunc(x + x * kRelative);
  return std::ceil(x - kAbsolute);
}

double TruncTowardZero(double x) { return x < 0 ? CeilTolerant(x) : FloorTolerant(x); }

double RoundAwayFromZero(double x) { return x < 0 ? FloorTolerant(x) : CeilTolerant(x); }

double PowerOfTen(int32_t n) {
  static const double kTable[32] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23,
                                    1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31};
  if (n >= 0 && n < 32) return kTable[n];
  return std::pow(10.0, n);
}

double ScaleByPowerOfTen(double x, int32_t n) {
  if (n > 0) return x * PowerOfTen(n);
  if (n < 0) return x / PowerOfTen(-n);
  return x;
}

double RoundToDigits(double x, int32_t d) {
  const double p = PowerOfTen(d < 0 ? -d : d);
  const double y = d < 0 ? x / p : x * p;
  // Doubles this large have no fraction left to round; an infinite product leaves here too.
  if (std::fabs(y) >= 1e17) return x;
  double r;
  // The y * kRelative term lifts halves that scaling left just short: 1.005 at 2 places scales to
  // 100.49999999999999 and still yields 101, so 1.01.
  if (y >= 0)
    r = FloorTolerant(y + (y <= kLimit ? 0.5 + y * kRelative : 0.5999999999999999));
  else if (y >= -kLimit)
    r = FloorTolerant(y + 0.5 + y * kRelative);
  else
    r = FloorTolerant(y + 0.40000000000000013);
  if (d > 0) return r / p;
  if (d < 0) return r * p;
  return r;
}

double RoundDigitsDirected(double x, int32_t d, bool awayFromZero) {
  auto direct = [awayFromZero](double v) {
    return awayFromZero ? RoundAwayFromZero(v) : TruncTowardZero(v);
  };
  if (d == 0) return direct(x);
  if (d < 0) {
    const double p = PowerOfTen(-d);
    // With p infinite, x / p would be 0 and 0 * p NaN.
    if (!IsFiniteDouble(p)) return 0;
    return direct(x / p) * p;
  }
  // Past 17 significant digits there is no fraction left to cut.
  const double p = PowerOfTen(d);
  if (!IsFiniteDouble(x * p) || std::fabs(x * p) >= 1e17) return x;
  return direct(x * p) / p;
}

int32_t DecimalExponent(double x) {
  // x must be positive. 250 gives 2, then 3; 0.05 gives -1. The divisor lies slightly above ln 10,
  // so 100 falls just under 2 and yields 2, as 99 does.
  const int32_t e = static_cast<int32_t>(std::trunc(std::log(x) / 2.3025851249694824));
  return x >= 1 ? e + 1 : e;
}

bool IsFiniteDouble(double x) { return x > -1.7976931348623157e308 && x < 1.7976931348623157e308; }

double SquaredDeviations(const double* values, size_t n) {
  if (n == 0) return 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += values[i];
  const double mean = sum / static_cast<double>(n);
  double squares = 0, drift = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = values[i] - mean;
    squares += d * d;
    drift += d;
  }
  // In exact arithmetic drift is 0; what remains is the mean's rounding error, whose share is
  // taken out of squares.
  const double r = squares - drift * drift / static_cast<double>(n);
  return r > 0 ? r : 0;
}

bool IsPointNearSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py,
                        int32_t tolerance) {
  const int64_t t = tolerance;
  // Keeps out points near the endless line but past the segment's ends.
  if (px < static_cast<int64_t>(std::min(x1, x2)) - t ||
      px > static_cast<int64_t>(std::max(x1, x2)) + t ||
      py < static_cast<int64_t>(std::min(y1, y2)) - t ||
      py > static_cast<int64_t>(std::max(y1, y2)) + t)
    return false;
  // Equal x or equal y must be settled before the divisions below, which would divide by zero.
  if (x1 == x2) return std::llabs(static_cast<int64_t>(px) - x1) <= t;
  if (y1 == y2) return std::llabs(static_cast<int64_t>(py) - y1) <= t;
  // The horizontal distance to the line at the point's height, then the
  // vertical distance at its x (products in 64 bits: no overflow).
  const double dx =
      static_cast<double>((static_cast<int64_t>(y1) - py) * (static_cast<int64_t>(x2) - x1)) /
          static_cast<double>(static_cast<int64_t>(y1) - y2) +
      static_cast<double>(x1) - px;
  if (Fabs(dx) <= static_cast<double>(t)) return true;
  // Needed for flat segments: from (0,0) to (100,10), point (50,7) is 20 away horizontally but
  // only 2 vertically.
  const double dy =
      static_cast<double>((static_cast<int64_t>(px) - x1) * (static_cast<int64_t>(y1) - y2)) /
          static_cast<double>(static_cast<int64_t>(x2) - x1) +
      static_cast<double>(py) - y1;
  return Fabs(dy) <= static_cast<double>(t);
}

bool IsPointNearLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
  return IsPointNearSegment(x1, y1, x2, y2, px, py, 3);
}

void StoreDoubleBytes(double x, uint8_t* bytes) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  // Shifting makes the order independent of the host: 1.0 puts 0xF0 in bytes[6] and 0x3F in
  // bytes[7].
  for (int32_t i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double LoadDoubleBytes(const uint8_t* bytes) {
  uint64_t bits = 0;
  for (int32_t i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  double x = 0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}
