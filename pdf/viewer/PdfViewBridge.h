// The viewer bridge's touch handling: raw pointer input becomes engine
// press, scroll, flick and tap events, with the drag velocity measured by a
// small tracker. Times are milliseconds of the engine's tick count; the
// caller passes them, so the rules can be followed step by step.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfVelocityTracker {
 public:
  virtual ~PdfVelocityTracker() = default;
  void start(float x, float y, uint32_t now);
  void move(float x, float y, uint32_t now);
  // The release velocity in pixels per second; false when there is none.
  bool velocityAt(float x, float y, uint32_t now, float* vx, float* vy);
  void clear() { m_vx = m_vy = 0, m_refX = m_refY = 0; }

 private:
  float m_vx = 0, m_vy = 0;
  float m_refX = 0, m_refY = 0;
  uint32_t m_refTime = 0, m_moveTime = 0;
};

// Engine events the bridge posts.
enum : uint16_t {
  kPdfEventScroll = 27,
  kPdfEventFlick = 61,
  kPdfEventPress = 1538,
  kPdfEventTap = 1539,
  // The bridge's own request to its viewer: a pan of the view by (a, b)
  // (a move with no press before it).
  kPdfBridgePan = 0xFF01,
};

class PdfViewBridge : public PdfHeapObject {
 public:
  // Where the bridge's events go: type and three values.
  using Poster = void (*)(void* data, uint16_t type, int32_t a, int32_t b, int32_t c);
  PdfViewBridge(Poster poster, void* data) : m_poster(poster), m_data(data) {}
  virtual ~PdfViewBridge() = default;

  // Gesture actions: 0 down, 1 up, 2 move, 7 long press; others reset.
  int32_t onTouch(int32_t action, int32_t x, int32_t y, uint32_t now);
  // A tap is confirmed 500 ms after its release, unless a second press came.
  // `eventType` and `eventTime` are those of the engine's current event: a
  // type-24 event answers 1 for 1,000 ms after its time, a type-23 one 0,
  // and neither touches the tap.
  int32_t onTimer(uint32_t now, uint16_t eventType = 0, uint32_t eventTime = 0);

  int32_t touchState() const { return m_touchState; }
  bool flingPosted() const { return m_flingPosted != 0; }

 private:
  void post(uint16_t type, int32_t a, int32_t b, int32_t c) {
    if (m_poster != nullptr) m_poster(m_data, type, a, b, c);
  }

  Poster m_poster;
  void* m_data;  // borrowed
  int32_t m_touchX = 0, m_touchY = 0;
  uint8_t m_tapCandidate = 0;
  int32_t m_touchState = 0;  // 0 idle, 1 down, 2 moving, 3 up
  PdfVelocityTracker m_tracker;
  uint32_t m_upTime = 0, m_downTime = 0;
  uint8_t m_flingPosted = 0;
};
