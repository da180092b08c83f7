// KrPoint: the engine's integer point, in whatever unit the caller works in.
#pragma once

#include <cmath>
#include <cstdint>

struct KrPoint {
  int32_t x;
  int32_t y;

  // Leaves both coordinates unset, as the engine's work points expect.
  KrPoint() = default;
  KrPoint(int32_t px, int32_t py) : x(px), y(py) {}
  // Each coordinate truncated toward zero.
  KrPoint(double px, double py) : x(truncate(px)), y(truncate(py)) {}

  void offset(int32_t dx, int32_t dy) {
    x = wrap(static_cast<int64_t>(x) + dx);
    y = wrap(static_cast<int64_t>(y) + dy);
  }
  KrPoint& operator+=(const KrPoint& p) {
    offset(p.x, p.y);
    return *this;
  }
  KrPoint& operator-=(const KrPoint& p) {
    x = wrap(static_cast<int64_t>(x) - p.x);
    y = wrap(static_cast<int64_t>(y) - p.y);
    return *this;
  }

  // Orderings for sorting point lists.
  static bool yGreater(const KrPoint& a, const KrPoint& b) { return a.y > b.y; }
  static bool yLess(const KrPoint& a, const KrPoint& b) { return a.y < b.y; }
  static bool xLess(const KrPoint& a, const KrPoint& b) { return a.x < b.x; }
  static bool xGreater(const KrPoint& a, const KrPoint& b) { return a.x > b.x; }

  // Truncation toward zero, saturated to the 32-bit range (NaN gives 0) so
  // that out-of-range values stay defined.
  static int32_t truncate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
  }
  // Two's-complement wrap of a wider intermediate, as 32-bit hardware adds.
  static int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
};
