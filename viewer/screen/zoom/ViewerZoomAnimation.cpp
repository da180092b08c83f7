/*
 * Derives an animated zoom from elapsed time alone: starting stores both end zooms and the tick,
 * and a step call changes that state only when it clears it at the end.
 */
#include "viewer/screen/zoom/ViewerZoomAnimation.h"

#include "platform/BTime.h"

void KrZoomAnimationStart(KrZoomAnimation* state, int32_t zoom, int32_t target,
                          int32_t durationMs) {
  if (state == nullptr) return;
  *state = KrZoomAnimation();
  if (target <= 0 || target == zoom) return;
  state->nTarget = target;
  state->nStartZoom = zoom;
  state->nStartTick = BGetTickCount();
  state->nDurationMs = durationMs > 0 ? durationMs : kZoomAnimationStepMs;
}

int32_t KrZoomAnimationStep(KrZoomAnimation* state, int32_t zoom, int32_t stepMs) {
  if (state == nullptr || state->nTarget == 0 || stepMs <= 0) return zoom;
  // Whole steps only: a value between two steps waits for the next one.
  const int64_t elapsed = BGetElapsedTime(state->nStartTick);
  // With steps of 50 and a duration of 250, 120 ms count as 100, so 10000 to 20000 stands at
  // 14000.
  const int64_t covered = elapsed / stepMs * stepMs;
  const int64_t duration = state->nDurationMs > 0 ? state->nDurationMs : stepMs;
  if (covered >= duration) {
    const int32_t target = state->nTarget;
    *state = KrZoomAnimation();
    return target;
  }
  const int64_t span = int64_t{state->nTarget} - state->nStartZoom;
  return static_cast<int32_t>(state->nStartZoom + span * covered / duration);
}
