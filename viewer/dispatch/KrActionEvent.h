// Gesture continuation and the slide-show state the timer asks about. The
// slide show and the gesture steps come with their own code.
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrExport.h"

// Continues the gesture in progress one step; `drain` is set when a command
// was queued. Answers the dispatcher's status.
int32_t ProcessActionEvent(uint8_t* drain, KrGestureRequest* gesture, KrEventProcessFn callback);
KR_BEGIN_C
// Whether a slide show started by the host runs (flag 1: a running show
// counts only when shown).
KR_EXPORT_ATTR int32_t KrIsSlideShow(int32_t flag);
// Starts (non-zero) or stops (0) the slide-show timer.
KR_EXPORT_ATTR void KrSetSlideShowTimer(int32_t on);
KR_END_C
// Lets the slide-show controller fill a 12-byte command record for the
// current document; false when there is nothing to do.
bool KrFillSlideShowAction(void* record);
