#include "common/geometry/KrRect.h"

#include <algorithm>

namespace {

// Edge arithmetic runs in 64 bits and wraps back to 32 as the engine's 32-bit
// target does, so that extreme coordinates stay defined behaviour.
inline int32_t wrap(int64_t v) { return KrPoint::wrap(v); }

inline int32_t inclusiveLength(int32_t from, int32_t to) {
  int64_t d = static_cast<int64_t>(to) - from;
  return wrap(d >= 0 ? d + 1 : d - 1);
}

inline int32_t midpoint(int32_t from, int32_t to) {
  return wrap(from + (static_cast<int64_t>(to) - from) / 2);
}

inline int32_t halfSpan(int32_t from, int32_t to) {
  int64_t h = (static_cast<int64_t>(to) - from) / 2;
  return wrap(std::min(from, to) + (h < 0 ? -h : h));
}

// Moves a rectangle, keeping marker edges.
void shift(KrRect& r, int64_t dx, int64_t dy) {
  r.left = wrap(r.left + dx);
  r.top = wrap(r.top + dy);
  if (r.right != KrRect::kEmptyEdge) r.right = wrap(r.right + dx);
  if (r.bottom != KrRect::kEmptyEdge) r.bottom = wrap(r.bottom + dy);
}

}  // namespace

int32_t KrRect::width() const { return right == kEmptyEdge ? 0 : inclusiveLength(left, right); }

int32_t KrRect::height() const { return bottom == kEmptyEdge ? 0 : inclusiveLength(top, bottom); }

void KrRect::normalize() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

KrPoint KrRect::center() const {
  if (isEmpty()) return KrPoint(left, top);
  return KrPoint(midpoint(left, right), midpoint(top, bottom));
}

KrPoint KrRect::topRight() const { return KrPoint(right == kEmptyEdge ? left : right, top); }

KrPoint KrRect::bottomLeft() const { return KrPoint(left, bottom == kEmptyEdge ? top : bottom); }

KrPoint KrRect::bottomRight() const {
  return KrPoint(right == kEmptyEdge ? left : right, bottom == kEmptyEdge ? top : bottom);
}

KrPoint KrRect::topCenter() const {
  if (isEmpty()) return KrPoint(left, top);
  return KrPoint(halfSpan(left, right), std::min(top, bottom));
}

KrPoint KrRect::bottomCenter() const {
  if (isEmpty()) return KrPoint(left, top);
  return KrPoint(halfSpan(left, right), std::max(top, bottom));
}

KrPoint KrRect::leftCenter() const {
  if (isEmpty()) return KrPoint(left, top);
  return KrPoint(std::min(left, right), midpoint(top, bottom));
}

KrPoint KrRect::rightCenter() const {
  if (isEmpty()) return KrPoint(left, top);
  return KrPoint(std::max(left, right), midpoint(top, bottom));
}

void KrRect::offset(int32_t dx, int32_t dy) { shift(*this, dx, dy); }

void KrRect::moveTo(const KrPoint& p) {
  shift(*this, static_cast<int64_t>(p.x) - left, static_cast<int64_t>(p.y) - top);
}

KrRect KrRect::operator+(const KrPoint& p) const {
  KrRect r = *this;
  shift(r, p.x, p.y);
  return r;
}

KrRect KrRect::operator-(const KrPoint& p) const {
  KrRect r = *this;
  shift(r, -static_cast<int64_t>(p.x), -static_cast<int64_t>(p.y));
  return r;
}

void KrRect::inflate(int32_t l, int32_t t, int32_t r, int32_t b) {
  left = wrap(static_cast<int64_t>(left) - l);
  top = wrap(static_cast<int64_t>(top) - t);
  right = wrap(static_cast<int64_t>(right) + r);
  bottom = wrap(static_cast<int64_t>(bottom) + b);
}

void KrRect::deflate(const KrRect& m) {
  left = wrap(static_cast<int64_t>(left) + m.left);
  top = wrap(static_cast<int64_t>(top) + m.top);
  right = wrap(static_cast<int64_t>(right) - m.right);
  bottom = wrap(static_cast<int64_t>(bottom) - m.bottom);
}

bool KrRect::intersects(const KrRect& r) const {
  return std::min(right, r.right) >= std::max(left, r.left) &&
         std::min(bottom, r.bottom) >= std::max(top, r.top);
}

bool KrRect::contains(const KrRect& r) const {
  return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
}

bool KrRect::contains(const KrPoint& p) const {
  return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

void KrRect::extend(const KrRect& r) {
  left = std::min(left, r.left);
  top = std::min(top, r.top);
  right = std::max(right, r.right);
  bottom = std::max(bottom, r.bottom);
}

void KrRect::intersectWith(const KrRect& r) {
  left = std::max(left, r.left);
  top = std::max(top, r.top);
  right = std::min(right, r.right);
  bottom = std::min(bottom, r.bottom);
}

KrRect KrRect::operator|(const KrRect& r) const {
  KrRect out = *this;
  out.extend(r);
  return out;
}

KrRect KrRect::operator&(const KrRect& r) const {
  KrRect out = *this;
  out.intersectWith(r);
  return out;
}

bool KrRect::intersect(const KrRect& a, const KrRect& b) {
  KrRect out(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom));
  if (out.right >= out.left && out.bottom >= out.top) {
    *this = out;
    return out.right != kEmptyEdge && out.bottom != kEmptyEdge;
  }
  setEmpty();
  return false;
}

void KrRect::intersect(int32_t l1, int32_t t1, int32_t r1, int32_t b1, int32_t l2, int32_t t2,
                       int32_t r2, int32_t b2) {
  intersect(KrRect(l1, t1, r1, b1), KrRect(l2, t2, r2, b2));
}

bool KrRect::intersectStrict(const KrRect& a, const KrRect& b) {
  KrRect out(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom));
  if (out.right > out.left && out.bottom > out.top) {
    *this = out;
    return out.right != kEmptyEdge && out.bottom != kEmptyEdge;
  }
  setCoords(0, 0, 0, 0);
  return false;
}

bool KrRect::unite(const KrRect& a, const KrRect& b) {
  setCoords(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
  return right != left && bottom != top;
}

void KrRect::maxEdges(const KrRect& a, const KrRect& b) {
  setCoords(std::max(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
}

bool KrRect::subtract(const KrRect& a, const KrRect& b) {
  if (b.left <= a.left && a.right <= b.right) {
    // b spans a horizontally: what is left is a band above or below b.
    left = a.left;
    right = a.right;
    if (b.top <= a.top && b.top <= b.bottom && b.bottom <= a.bottom) {
      top = b.bottom;
      bottom = a.bottom;
      return true;
    }
    if (b.top < a.top && b.bottom > a.bottom) return false;
    if (a.top <= b.top && b.top <= a.bottom && b.bottom >= a.bottom) {
      top = a.top;
      bottom = b.top;
      return true;
    }
    return false;
  }
  if (a.top < b.top || a.bottom > b.bottom) return true;
  // b spans a vertically: what is left is a band beside b.
  top = a.top;
  bottom = a.bottom;
  if (b.left <= a.left && b.left <= b.right && b.right <= a.right) {
    left = b.right;
    right = a.right;
    return true;
  }
  if (b.left < a.left && b.right > a.right) return false;
  if (a.left <= b.left && b.left <= a.right && b.right >= a.right) {
    left = a.left;
    right = b.left;
    return true;
  }
  return false;
}
