// The top of shape drawing: the guards around each drawing step, the render
// probe the frames paint through, and the engine mode bits they read.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KrPainter;
class KrShape;
class KrShapeDrawable;
struct KrThreadState;
struct ShapeDrawView;

// Engine mode bits (KrEngineContext::m_nModeFlags) of shape drawing.
constexpr uint16_t kModePrinting = 0x0001;
constexpr uint16_t kModeProbeDrawing = 0x1000;    // set while the probe draws
constexpr uint16_t kModeKeepInterrupts = 0x4000;  // drawing steps stay interruptible

// Clears the calling thread's interruption byte for one drawing step
// (unless the engine keeps steps interruptible) and sets it back on every
// exit, also when the step unwinds.
class ShapeInterruptionGuard {
 public:
  ShapeInterruptionGuard();
  ~ShapeInterruptionGuard();
  ShapeInterruptionGuard(const ShapeInterruptionGuard&) = delete;
  ShapeInterruptionGuard& operator=(const ShapeInterruptionGuard&) = delete;

 private:
  KrThreadState* m_pState = nullptr;  // borrowed
  uint8_t m_nSaved = 0;
};

// Sets engine mode bits for a scope and restores the previous word on every
// exit.
class ShapeModeFlagGuard {
 public:
  explicit ShapeModeFlagGuard(uint16_t bits);
  ~ShapeModeFlagGuard();
  ShapeModeFlagGuard(const ShapeModeFlagGuard&) = delete;
  ShapeModeFlagGuard& operator=(const ShapeModeFlagGuard&) = delete;

 private:
  bool m_bHave = false;
  uint16_t m_nSaved = 0;
};

// What a shape needs for one paint, collected by the frame before it draws.
struct KrShapeRenderProbe {
  KrShape* pShape = nullptr;
  KrShapeDrawable* pDrawable = nullptr;
  int32_t nState = 0;
  uint32_t nNeeds = 0;
  uint32_t nFrameNeeds = 0;

  void init(KrShape* shape);
  uint32_t collect();
  uint32_t collectFrame(KrPainter* painter, const KrRect& rect, int32_t originX, int32_t originY);
  // Draws the shape when it needs anything (nNeeds not 0).
  void draw(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect, int32_t originX,
            int32_t originY, int32_t flag);
  // Nothing to end: the probe keeps no state past draw.
  void end() {}
};
