// Motions of the PDF view over successive timer ticks: a scroll by an
// offset over a time (to a page, to a search hit), a fling that slows down
// from a release velocity inside bounds, and a zoom eased towards a target
// around a point. The animator only computes; its target moves the view.
#pragma once

#include <cstdint>

// One scroll or fling: positions in view pixels, times in milliseconds.
struct PdfScroller {
  static constexpr float kDeceleration = 1853.2213f;

  int32_t mode = 0;  // 0 scroll, 1 fling
  int32_t startX = 0, startY = 0, finalX = 0, finalY = 0;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  int32_t currX = 0, currY = 0;
  uint32_t startTime = 0;
  int32_t duration = 0;
  float durationReciprocal = 1;
  float deltaX = 0, deltaY = 0;
  float viscousScale = 8.0f, viscousNormalize = 1.0f;
  uint8_t finished = 1;
  float coeffX = 0, coeffY = 1.0f;
  float velocity = 0;
  float deceleration = kDeceleration;

  // From (x, y) by (dx, dy) over `ms` milliseconds (at least 1).
  void startScroll(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t ms, uint32_t now);
  // From (x, y) at velocity (vx, vy) pixels per second; the speed is held to
  // 50..4000 and the end to the bounds.
  void fling(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t minX, int32_t maxX,
             int32_t minY, int32_t maxY, uint32_t now);
  // The position at `now`; false once the motion has ended (the call after
  // the one that reached the end).
  bool computeOffset(uint32_t now);
  // The viscous-fluid curve of time fraction t (1 at t = 1).
  float viscous(float t) const;
};

// What the animator moves.
class PdfAnimatorTarget {
 public:
  virtual ~PdfAnimatorTarget() = default;
  // Moves the scroll origin back by (dx, dy) (a drag of that much); kind 1
  // first step, 2 later steps, 3 the motion ended. False when it cannot move.
  virtual bool animatorScrollBy(int32_t dx, int32_t dy, int32_t kind) = 0;
  // The zoom now (percent, fit codes resolved); 0 without a document.
  virtual float animatorZoom() = 0;
  // Applies a zoom centred on (x, y), a point of the current page in page
  // units, and repaints; `last` ends the animation.
  virtual void animatorSetZoom(float zoom, int32_t x, int32_t y, bool last) = 0;
  // Before a zoom step applies `zoom`: true when the owner switched its
  // layout instead (the step then ends there; the next one goes on).
  virtual bool animatorSwitchLayout(float zoom) {
    (void)zoom;
    return false;
  }
  // True when zooms ease over 375 ms; false jumps at the first step.
  virtual bool animatorEasesZoom() { return true; }
  // Background page work waits while an animation runs.
  virtual void animatorHold(bool on) {}
};

class PdfViewAnimator {
 public:
  static constexpr float kZoomTime = 375.0f;

  explicit PdfViewAnimator(PdfAnimatorTarget* owner) : m_owner(owner) {}

  bool isRunning() const { return m_running != 0; }
  bool isZooming() const { return m_zoom != 0; }
  void startScroll(int32_t dx, int32_t dy, int32_t ms);
  void fling(int32_t vx, int32_t vy, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY);
  // Towards `target` percent around (cx, cy), a point of the current page
  // in page units.
  void startZoom(float target, int32_t cx, int32_t cy);
  // One timer tick.
  void step();
  void stop();
  const PdfScroller& scroller() const { return m_motion; }

  // The clock in milliseconds (tests set their own).
  uint32_t (*clock)() = nullptr;

 private:
  uint32_t now() const;
  void begin(bool zoom);
  void zoomStep();

  PdfAnimatorTarget* m_owner;  // borrowed
  PdfScroller m_motion;
  int32_t m_prevX = 0, m_prevY = 0;
  float m_targetZoom = 0;
  uint32_t m_startTime = 0;
  int32_t m_step = 1;
  uint8_t m_finished = 1, m_running = 0, m_zoom = 0;
};
