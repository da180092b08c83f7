// Gesture continuation and the slide-show state the timer asks about. The
// slide show and the gesture steps come with their own code.
#pragma once

#include <cstdint>

#include "common/KrEngineContext.h"

// Continues the gesture in progress one step; `drain` is set when a command
// was queued. Answers the dispatcher's status.
int32_t ProcessActionEvent(uint8_t* drain, KrGestureRequest* gesture, KrEventProcessFn callback);
// Whether a slide show runs (flag 1: a running show counts only when shown).
int32_t KrIsSlideShow(int32_t flag);
// Starts (non-zero) or stops (0) the slide-show timer.
void KrSetSlideShowTimer(int32_t on);
// Lets the slide-show controller fill a 12-byte command record for the
// current document; false when there is nothing to do.
bool KrFillSlideShowAction(void* record);
