// An animated zoom: the zoom moves from where it started to its target in
// steps of a fixed length of time, measured on the engine clock from the
// tick the animation started at. The continuous layout's zoom handler asks
// for the next value on every zoom event while the animation runs.
//
// Zoom values are hundredths of a percent (10000 = 100 %).
#pragma once

#include <cstdint>

struct KrZoomAnimation {
  int32_t nTarget = 0;      // 0: no animation runs
  int32_t nStartZoom = 0;   // the zoom when it started
  uint32_t nStartTick = 0;  // BGetTickCount when it started
  int32_t nDurationMs = 0;  // time from the start zoom to the target
};

// The step length the zoom handler uses.
constexpr int32_t kZoomAnimationStepMs = 50;
// The time an animation takes unless the caller names another.
constexpr int32_t kZoomAnimationDefaultMs = 250;

// Starts an animation from `zoom` to `target` lasting `durationMs` (at least
// one step); a target of 0 or below, or equal to the zoom, starts none.
void KrZoomAnimationStart(KrZoomAnimation* state, int32_t zoom, int32_t target,
                          int32_t durationMs = kZoomAnimationDefaultMs);

// The next zoom of the running animation: the start zoom moved towards the
// target by the share of the duration that whole steps of `stepMs` since the
// start cover. The target itself ends the animation (its target becomes 0).
// Without a running animation, or with a step of 0 or below, answers `zoom`.
int32_t KrZoomAnimationStep(KrZoomAnimation* state, int32_t zoom, int32_t stepMs);
