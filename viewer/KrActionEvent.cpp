// No slide show can run yet. The gesture in progress goes on only for a
// workbook's fling: each timer tick moves its sheet a step until it stops;
// any other gesture ends at the next tick without work.
#include "viewer/KrActionEvent.h"

#include "viewer/KrHostMessagePosters.h"
#include "viewer/SheetViewZoom.h"

int32_t ProcessActionEvent(uint8_t* drain, KrGestureRequest* gesture, KrEventProcessFn callback) {
  if (drain) *drain = 0;
  KrEngineContext* ctx = KrGetContext();
  KrDocView* doc = ctx != nullptr ? ctx->m_pDocument : nullptr;
  if (gesture && doc != nullptr && SheetFlingRunning(doc)) {
    const int32_t step = SheetFlingStep(doc);
    // The host shows the sheet where the step left it.
    PostEngineCall(gesture->nType, 37, 0, callback, nullptr);
    if (step == 1) return 1;
  }
  if (gesture) gesture->nType = 0;
  return 1;
}

int32_t KrIsSlideShow(int32_t) { return 0; }

void KrSetSlideShowTimer(int32_t) {}

bool KrFillSlideShowAction(void*) { return false; }
