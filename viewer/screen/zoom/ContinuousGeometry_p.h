// Half-open rectangle arithmetic of the continuous layout and the tile
// passes, in 64 bits and saturated to 32, so that page positions at the
// largest zoom never overflow.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

namespace continuous {

inline int32_t Sat(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}
inline int32_t Width(const KrRect& r) { return Sat(int64_t{r.right} - r.left); }
inline int32_t Height(const KrRect& r) { return Sat(int64_t{r.bottom} - r.top); }
inline bool IsEmpty(const KrRect& r) { return r.right <= r.left || r.bottom <= r.top; }
// A non-empty overlap.
inline bool Meets(const KrRect& a, const KrRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
// The overlap, or the canonical empty rectangle.
inline KrRect Intersect(const KrRect& a, const KrRect& b) {
  if (!Meets(a, b)) return KrRect();
  return KrRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
}
inline KrRect Offset(const KrRect& r, int64_t dx, int64_t dy) {
  return KrRect(Sat(r.left + dx), Sat(r.top + dy), Sat(r.right + dx), Sat(r.bottom + dy));
}
inline KrRect Sized(int64_t left, int64_t top, int64_t w, int64_t h) {
  return KrRect(Sat(left), Sat(top), Sat(left + w), Sat(top + h));
}
inline bool Contains(const KrRect& outer, const KrRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
// a x b / c in 64 bits, truncated, saturated; 0 for c == 0.
inline int32_t MulDiv(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : Sat(a * b / c); }
inline int32_t EvenUp(int32_t v) { return v >= INT32_MAX - 1 ? INT32_MAX - 1 : (v + 1) & ~1; }

}  // namespace continuous
