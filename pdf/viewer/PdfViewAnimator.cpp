/*
 * Turns elapsed clock time into scroll offsets and zoom values and hands them to a borrowed owner
 * that moves the view. Starting a motion first resets the shared state and stamps the start time;
 * later ticks enter step, which either eases the zoom or asks the scroller for its position.
 * Scrolls and flings start at (0, 0), so the owner receives the difference between ticks, not a
 * place.
 */
#include "pdf/viewer/PdfViewAnimator.h"

#include <cmath>

#include "common/geometry/KrMath.h"
#include "platform/BTime.h"

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

float PdfScroller::viscous(float t) const {
  float x = t * viscousScale;
  // The two pieces meet at x = 1, where both give 0.36787945, so the motion has no jump there.
  if (x < 1.0f) {
    x -= 1.0f - std::exp(-x);
  } else {
    x = 0.36787945f + (1.0f - std::exp(1.0f - x)) * 0.63212055f;
  }
  return x * viscousNormalize;
}

void PdfScroller::startScroll(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t ms,
                              uint32_t now) {
  mode = 0;
  finished = 0;
  duration = ms < 1 ? 1 : ms;
  startTime = now;
  startX = currX = x, startY = currY = y;
  finalX = x + dx, finalY = y + dy;
  deltaX = float(dx), deltaY = float(dy);
  durationReciprocal = 1.0f / float(duration);
  viscousScale = 8.0f;
  // The factor must be 1 while viscous(1) is measured; its reciprocal then makes the curve end at
  // exactly the full offset.
  viscousNormalize = 1.0f;
  viscousNormalize = 1.0f / viscous(1.0f);
}

void PdfScroller::fling(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t lowX,
                        int32_t highX, int32_t lowY, int32_t highY, uint32_t now) {
  // The added 1 keeps the divisor above zero for a fling without velocity. A release at (8000, 0)
  // gives 8001, is held to 4000, and runs 2158 ms over 4316 pixels before the bounds apply.
  float speed = std::sqrt(float(vx) * float(vx) + float(vy) * float(vy)) + 1.0f;
  const float limit = speed < 50.0f ? 50.0f : speed > 4000.0f ? 4000.0f : speed;
  if (limit != speed) {
    vx = int32_t(float(vx) * limit / speed);
    vy = int32_t(float(vy) * limit / speed);
    speed = limit;
  }
  velocity = speed;
  duration = int32_t(speed * 1000.0f / deceleration);
  if (duration < 1) duration = 1;
  startTime = now;
  startX = currX = x, startY = currY = y;
  mode = 1;
  finished = 0;
  coeffX = speed == 0 ? 1.0f : float(vx) / speed;
  coeffY = speed == 0 ? 1.0f : float(vy) / speed;
  const int32_t total = int32_t(speed * speed / (2.0f * deceleration));
  minX = lowX, maxX = highX, minY = lowY, maxY = highY;
  finalX = Clamp(x + KrRound(coeffX * float(total)), minX, maxX);
  finalY = Clamp(y + KrRound(coeffY * float(total)), minY, maxY);
}

bool PdfScroller::computeOffset(uint32_t now) {
  if (finished) return false;
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
  const int32_t t = int32_t(now - startTime);
  if (t >= duration) {
    finished = 1;
    currX = finalX, currY = finalY;
    return true;
  }
  if (mode == 0) {
    const float f = viscous(float(t) * durationReciprocal);
    currX = startX + KrRound(f * deltaX);
    currY = startY + KrRound(f * deltaY);
  } else if (mode == 1) {
    const float s = float(t) / 1000.0f;
    const float distance = velocity * s - deceleration * s * s / 2.0f;
    currX = Clamp(startX + KrRound(distance * coeffX), minX, maxX);
    currY = Clamp(startY + KrRound(distance * coeffY), minY, maxY);
    // A fling held at its bounds on both axes ends here, ahead of its duration.
    if (currX == finalX && currY == finalY) finished = 1;
  }
  return true;
}

uint32_t PdfViewAnimator::now() const { return clock != nullptr ? clock() : BGetTickCount() / 1000; }

// Replacing a running motion does not pass through stop, so the owner can get animatorHold(true)
// twice with no false between.
void PdfViewAnimator::begin(bool zoom) {
  m_motion.finalX = m_motion.currX, m_motion.finalY = m_motion.currY;
  m_targetZoom = 0;
  m_motion.finished = 1;
  m_prevX = m_prevY = 0;
  m_finished = 0;
  m_running = 1;
  if (m_owner != nullptr) m_owner->animatorHold(true);
  m_step = 1;
  m_zoom = zoom ? 1 : 0;
  m_startTime = now();
}

void PdfViewAnimator::startScroll(int32_t dx, int32_t dy, int32_t ms) {
  begin(false);
  m_motion.startScroll(0, 0, dx, dy, ms, m_startTime);
}

void PdfViewAnimator::fling(int32_t vx, int32_t vy, int32_t minX, int32_t maxX, int32_t minY,
                            int32_t maxY) {
  begin(false);
  m_motion.fling(0, 0, vx, vy, minX, maxX, minY, maxY, m_startTime);
}

void PdfViewAnimator::startZoom(float target, int32_t cx, int32_t cy) {
  begin(true);
  // Set after begin, which clears the target. For a zoom, m_prevX and m_prevY hold the fixed point
  // instead of the last scroll position.
  m_targetZoom = target;
  m_prevX = cx, m_prevY = cy;
}

void PdfViewAnimator::stop() {
  m_finished = 1;
  m_targetZoom = 0;
  m_motion.finalX = m_motion.currX, m_motion.finalY = m_motion.currY;
  m_running = 0;
  m_zoom = 0;
  m_motion.finished = 1;
  if (m_owner != nullptr) m_owner->animatorHold(false);
}

void PdfViewAnimator::step() {
  if (m_finished || !m_running || m_owner == nullptr) return;
  if (m_zoom) {
    zoomStep();
    return;
  }
  if (m_motion.computeOffset(now())) {
    const int32_t cx = m_motion.currX, cy = m_motion.currY;
    // Without a whole pixel of movement the owner is not called, and the first accepted move still
    // counts as kind 1.
    if (cx == m_prevX && cy == m_prevY) return;
    // The target moves by what the motion computes, in every layout: a
    // doubled step down continuous pages took a glide twice as far as
    // asked (a search hit or a page snapped to went out of view).
    if (m_owner->animatorScrollBy(m_prevX - cx, m_prevY - cy, m_step)) {
      m_prevX = cx, m_prevY = cy;
      if (m_step == 1) m_step = 2;
    } else {
      stop();
    }
    return;
  }
  m_owner->animatorScrollBy(0, 0, 3);
  stop();
}

void PdfViewAnimator::zoomStep() {
  // The zoom is read back on each tick, so g is a share of what remains: from 100 to 200, a tick
  // at 75 ms gives 136 and one at 150 ms about 177.
  const float current = m_owner->animatorZoom();
  if (!(current > 0)) {
    stop();
    return;
  }
  float f = 1.0f;
  if (m_owner->animatorEasesZoom()) {
    f = float(now() - m_startTime) / kZoomTime;
    if (f > 1.0f) f = 1.0f;
  }
  const float g = 1.0f - (1.0f - f) * (1.0f - f);
  const float z = current + (m_targetZoom - current) * g;
  if (m_owner->animatorSwitchLayout(z)) return;
  const bool last = KrRound(z) == KrRound(m_targetZoom) || f >= 1.0f;
  // Copied because stop clears m_targetZoom. Stopping first also means the owner is off hold when
  // the final zoom arrives.
  const float target = m_targetZoom;
  const int32_t x = m_prevX, y = m_prevY;
  if (last) stop();
  m_owner->animatorSetZoom(last ? target : z, x, y, last);
}
