/*
 * Turns a point in sixteenths of a pixel into a raw distance for each gradient shape; calculate()
 * in the base class then wraps it. Constructors that take pixels precompute what raw() needs per
 * point. Conversions from double go through saturating helpers, because casting a value outside
 * the integer range is undefined in C++.
 */
#include "graphics/sources/KrGradientFunction.h"

#include <cmath>
#include <cstdlib>

namespace {

int64_t truncTo64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.0e18) return INT64_C(9000000000000000000);
  if (v <= -9.0e18) return -INT64_C(9000000000000000000);
  return static_cast<int64_t>(v);
}

int32_t roundSixteenths(double v) {
  const double s = v * 16.0;
  if (!(s == s)) return 0;
  if (s >= 2147483647.0) return INT32_MAX;
  if (s <= -2147483647.0) return -INT32_MAX;
  return static_cast<int32_t>(s < 0 ? s - 0.5 : s + 0.5);
}

}  // namespace

int64_t KrIntSqrt(uint64_t v) {
  if (v == 0) return 0;
  // A double cannot hold every large v, so the estimate may miss by one; the loops move it to the
  // floor, 3 for v = 15.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<int64_t>(r);
}

int64_t KrGradientSquare::raw(int32_t x, int32_t y) const {
  const int64_t ax = std::llabs(x), ay = std::llabs(y);
  return ax > ay ? ax : ay;
}

int64_t KrGradientRadial::raw(int32_t x, int32_t y) const {
  const uint64_t xx = static_cast<uint64_t>(static_cast<int64_t>(x) * x);
  const uint64_t yy = static_cast<uint64_t>(static_cast<int64_t>(y) * y);
  // Each square can reach 2^62, and their sum 2^63 fits only the unsigned type.
  return KrIntSqrt(xx + yy);
}

KrGradientRadialFocus::KrGradientRadialFocus(double r, double fx, double fy)
    : m_r(roundSixteenths(r)), m_fx(roundSixteenths(fx)), m_fy(roundSixteenths(fy)) {
  m_r2 = static_cast<double>(m_r) * m_r;
  double d = m_r2 - (static_cast<double>(m_fx) * m_fx + static_cast<double>(m_fy) * m_fy);
  // A focus on the circle would make the divisor zero. With r = fx = 10 the focus moves from 160
  // to 159, and d becomes 25600 - 25281 = 319.
  if (d == 0) {
    if (m_fx != 0) m_fx += m_fx < 0 ? 1 : -1;
    if (m_fy != 0) m_fy += m_fy < 0 ? 1 : -1;
    d = m_r2 - (static_cast<double>(m_fx) * m_fx + static_cast<double>(m_fy) * m_fy);
  }
  m_mul = d != 0 ? m_r / d : 0;
}

int64_t KrGradientRadialFocus::raw(int32_t x, int32_t y) const {
  const double dx = static_cast<double>(x) - m_fx;
  const double dy = static_cast<double>(y) - m_fy;
  const double d2 = dx * m_fy - dy * m_fx;
  const double d3 = m_r2 * (dx * dx + dy * dy) - d2 * d2;
  // With the focus at the centre this reduces to the plain distance. The absolute value keeps the
  // root real when d3 is negative.
  const double v = (dx * m_fx + dy * m_fy + std::sqrt(std::fabs(d3))) * m_mul;
  return truncTo64(v < 0 ? v - 0.5 : v + 0.5);
}

KrGradientLine::KrGradientLine(double ax, double ay, double bx, double by)
    : m_ax(ax), m_ay(ay), m_bx(bx), m_by(by) {
  m_minX = 16.0 * (ax < bx ? ax : bx);
  const double run = std::fabs(bx - ax);
  m_slope = run != 0 ? (by - ay) / run : 0;
  m_intercept = 16.0 * ay - m_slope * m_minX;
}

int64_t KrGradientLine::raw(int32_t x, int32_t y) const {
  double xm = x;
  // When B lies left of A, x is mirrored within the box so that the formulas can count from its
  // left edge.
  if (m_bx < m_ax) xm = 16.0 * (m_ax + m_bx) - xm;
  // Also covers a box without width, and keeps the division below away from zero.
  if (m_slope == 0) return truncTo64(xm - m_minX);
  // For the diagonal (0, 0) to (10, 10), the points (80, 80) and (160, 0) both give t = 80 and so
  // the same distance, 113.
  const double t = std::trunc((y + m_slope * xm - m_intercept) / (2 * m_slope));
  const double dy = m_slope * t + m_intercept - 16.0 * m_ay;
  const double dx = t - m_minX;
  const double sq = dy * dy + dx * dx;
  return sq < 1.8e19 ? KrIntSqrt(static_cast<uint64_t>(sq)) : truncTo64(std::sqrt(sq));
}

KrGradientRectangle::KrGradientRectangle(double x1, double y1, double x2, double y2)
    : m_x1(x1), m_y1(y1) {
  const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  m_wide = w >= h;
  // The ratio is long side over short side, so at least 1; a missing short side gives 1.
  m_ratio = m_wide ? (h != 0 ? w / h : 1) : (w != 0 ? h / w : 1);
}

int64_t KrGradientRectangle::raw(int32_t x, int32_t y) const {
  const double ox = x - 16.0 * m_x1, oy = y - 16.0 * m_y1;
  if (m_wide) {
    // In a 200 x 100 box, 800 sixteenths to the right count as 400, the same as 400 down.
    const int64_t a = truncTo64(ox / m_ratio), b = truncTo64(oy);
    return a > b ? a : b;
  }
  const int64_t a = truncTo64(oy / m_ratio), b = truncTo64(ox);
  return a > b ? a : b;
}
