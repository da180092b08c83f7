/*
 * Turns raw pointer actions into posted scroll, flick, press and tap events. Touches drive a small
 * state machine and feed the velocity tracker, which is asked for a speed on release; the timer
 * later confirms a waiting tap or returns the state to idle.
 */
#include "pdf/viewer/PdfViewBridge.h"

#include <cmath>

void PdfVelocityTracker::start(float x, float y, uint32_t now) {
  m_vx = m_vy = 0;
  m_refX = x, m_refY = y;
  m_refTime = m_moveTime = now;
}

void PdfVelocityTracker::move(float x, float y, uint32_t now) {
  m_moveTime = now;
  // Restarting the reference point after 200 ms makes the speed reflect the latest part of the
  // drag, not its average.
  if (now - m_refTime > 200) {
    m_refTime = now;
    m_vx = m_vy = 0;
    m_refX = x, m_refY = y;
  }
}

bool PdfVelocityTracker::velocityAt(float x, float y, uint32_t now, float* vx, float* vy) {
  const uint32_t dt = now - m_refTime;
  // A finger that rested before lifting yields no flick, even after a fast drag.
  if ((dt == 0 || dt > 199) && now - m_moveTime > 100) {
    clear();
    return false;
  }
  if (dt != 0) {
    m_vx = (m_refX - x) * 1000.0f / float(dt);
    m_vy = (m_refY - y) * 1000.0f / float(dt);
    // Both axes shrink by one factor, which keeps the direction: (8000, 2000) becomes (4000,
    // 1000).
    const float big = std::fmax(std::fabs(m_vx), std::fabs(m_vy));
    if (big > 4000) {
      m_vx *= 4000 / big;
      m_vy *= 4000 / big;
    }
  }
  if (m_vx == 0 || m_vy == 0) return false;
  *vx = m_vx, *vy = m_vy;
  return true;
}

int32_t PdfViewBridge::onTouch(int32_t action, int32_t x, int32_t y, uint32_t now) {
  switch (action) {
    case 0:  // down
      m_tapCandidate = 1;
      m_touchState = 1;
      m_downTime = now;
      m_tracker.start(float(x), float(y), now);
      m_touchX = x, m_touchY = y;
      post(kPdfEventPress, x, y, 0);
      return 1;
    case 1: {  // up
      float vx = 0, vy = 0;
      // The speed must be read before the tracker is cleared. It is reference minus release point,
      // so negating it gives the finger's own direction.
      if (m_touchState == 2 && m_tracker.velocityAt(float(x), float(y), now, &vx, &vy)) {
        post(kPdfEventFlick, int32_t(-vx), int32_t(-vy), 0);
        m_touchState = 3;
        m_upTime = now;
        m_tracker.clear();
        m_flingPosted = 1;
      } else if (m_touchState == 2) {
        m_touchState = 3;
        m_upTime = now;
        m_tracker.clear();
        post(kPdfEventScroll, m_touchX - x, m_touchY - y, 1);
        m_touchX = x, m_touchY = y;
        m_flingPosted = 0;
      } else if (m_touchState == 1) {
        m_touchState = 3;
        m_upTime = now;
        m_tracker.clear();
        m_flingPosted = 0;
      }
      return 1;
    }
    case 2:  // move
      if (m_touchState == 1 || m_touchState == 2) {
        // A repeated position leaves the tap alive and does not refresh the tracker's move time,
        // so holding still counts as rest.
        if (x == m_touchX && y == m_touchY) return 1;
        m_tapCandidate = 0;
        m_touchState = 2;
        m_tracker.move(float(x), float(y), now);
        post(kPdfEventScroll, m_touchX - x, m_touchY - y, 1);
        m_touchX = x, m_touchY = y;
      } else if (m_touchState == 0 && (x != m_touchX || y != m_touchY)) {
        // A move without a press: the view follows it.
        post(kPdfBridgePan, m_touchX - x, m_touchY - y, 0);
        m_touchX = x, m_touchY = y;
        m_tapCandidate = 0;
      }
      return 1;
    case 7:  // long press
      m_tapCandidate = 0;
      return 1;
    default:
      m_touchState = 0;
      return 1;
  }
}

int32_t PdfViewBridge::onTimer(uint32_t now, uint16_t eventType, uint32_t eventTime) {
  if (eventType == 24) return now - eventTime < 1000 ? 1 : 0;
  if (eventType == 23) return 0;
  if (m_touchState != 3) return 0;
  if (m_tapCandidate == 0) {
    m_touchState = 0;
    return 0;
  }
  // A new press within this time leaves state 3, which drops the waiting tap. Going idle before
  // posting keeps the tap from being sent twice.
  if (now - m_upTime > 500) {
    m_touchState = 0;
    post(kPdfEventTap, m_touchX, m_touchY, 0x1000);
    post(kPdfEventPress, m_touchX, m_touchY, 1);
    post(kPdfEventPress, m_touchX, m_touchY, 2);
  }
  return 0;
}
