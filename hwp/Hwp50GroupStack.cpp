/*
 * Works out the net rotation and mirroring of an object nested in groups. Levels are pushed from
 * the outside in, and the combining methods walk them back from the innermost. Angles are whole
 * degrees, and flips are a mask with 1 for horizontal and 2 for vertical.
 */
#include "hwp/Hwp50GroupStack.h"

#include <cmath>

void HwpMatrix::multiply(HwpMatrix* dest, const HwpMatrix& a, const HwpMatrix& b) {
  // Copies let dest be the same object as a or b.
  const HwpMatrix x = a, y = b;
  const double* p = x.m;
  const double* q = y.m;
  dest->m[0] = p[0] * q[0] + p[1] * q[3];
  dest->m[1] = p[0] * q[1] + p[1] * q[4];
  dest->m[2] = p[0] * q[2] + p[1] * q[5] + p[2];
  dest->m[3] = p[3] * q[0] + p[4] * q[3];
  dest->m[4] = p[3] * q[1] + p[4] * q[4];
  dest->m[5] = p[3] * q[2] + p[4] * q[5] + p[5];
}

int32_t HwpAngleOf(double s, double c) {
  if (!std::isfinite(s) || !std::isfinite(c)) return 0;
  const double clamped = s < -1 ? -1 : s > 1 ? 1 : s;
  // The arcsine covers only -90 to 90; the sign of c picks the half-turn below. For s = -0.5, a is
  // -30, giving 330 or 210.
  const int32_t a = static_cast<int32_t>(std::lround(std::asin(clamped) * 180.0 / 3.14159265358979323846));
  if (s > 0) return c > 0 ? a : c == 0 ? 90 : 180 - a;
  if (s == 0) return c < 0 ? 180 : c > 0 ? 0 : a;
  return c > 0 ? a + 360 : c == 0 ? 270 : 180 - a;
}

int32_t HwpFlippedAngle(const HwpMatrix& rotation, uint32_t flips) {
  const HwpMatrix flip((flips & 1) != 0 ? -1 : 1, 0, 0, 0, (flips & 2) != 0 ? -1 : 1, 0);
  HwpMatrix product;
  HwpMatrix::multiply(&product, rotation, flip);
  // A tiny negative sine rounds to 360, which the remainder turns into 0.
  return HwpAngleOf(product.m[3], product.m[4]) % 360;
}

bool HwpGroupStack::push(bool flipH, bool flipV, const HwpMatrix& rotation) {
  if (m_levels.size() >= kDepthLimit) return false;
  m_levels.push_back(Level{rotation, flipH, flipV});
  return true;
}

void HwpGroupStack::pop() {
  if (!m_levels.empty()) m_levels.pop_back();
}

int32_t HwpGroupStack::levelRotation(size_t level) const {
  if (level >= m_levels.size()) return 0;
  const Level& l = m_levels[level];
  int32_t a = HwpFlippedAngle(l.rotation, (l.flipH ? 1u : 0u) | (l.flipV ? 2u : 0u));
  // Each flip mirrors the angle, so two cancel out. A 30 degree rotation with flipH reads as 330
  // above and returns to 30 here.
  if (l.flipH) a = 360 - a;
  if (l.flipV) a = 360 - a;
  return ((a % 360) + 360) % 360;
}

int32_t HwpGroupStack::combinedRotation(size_t depth, int32_t angle) const {
  if (depth == 0 || depth - 1 > m_levels.size()) return angle;
  // The depth - 1 innermost levels, the innermost first.
  const size_t outermost = m_levels.size() - (depth - 1);
  // Order matters, since a level's flip mirrors everything gathered inside it: angle 20 in a flipH
  // level of 30 becomes 50, then 310.
  for (size_t i = m_levels.size(); i-- > outermost;) {
    angle = (levelRotation(i) + angle) % 360;
    if (m_levels[i].flipH) angle = 360 - angle;
    if (m_levels[i].flipV) angle = 360 - angle;
  }
  return ((angle % 360) + 360) % 360;
}

uint32_t HwpGroupStack::combinedFlips(size_t depth, uint32_t flips) const {
  if (depth == 0 || depth - 1 > m_levels.size()) return flips;
  const size_t outermost = m_levels.size() - (depth - 1);
  for (size_t i = m_levels.size(); i-- > outermost;) {
    // Toggling makes paired flips cancel.
    if (m_levels[i].flipH) flips ^= 1;
    if (m_levels[i].flipV) flips ^= 2;
  }
  return flips;
}
