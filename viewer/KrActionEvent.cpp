// No slide show can run and no gesture step exists yet: a gesture in
// progress ends at the next tick without work.
#include "viewer/KrActionEvent.h"

int32_t ProcessActionEvent(uint8_t* drain, KrGestureRequest* gesture, KrEventProcessFn) {
  if (drain) *drain = 0;
  if (gesture) gesture->nType = 0;
  return 1;
}

int32_t KrIsSlideShow(int32_t) { return 0; }

void KrSetSlideShowTimer(int32_t) {}

bool KrFillSlideShowAction(void*) { return false; }
