// The timer's gesture steps: a workbook's fling moves its sheet a step a
// tick until it stops; a running slide show completes its running effect
// and keeps the gesture; any other gesture ends at the next tick.
#include "viewer/KrActionEvent.h"

#include "viewer/KrHostMessagePosters.h"
#include "viewer/KrSlideShowDriving.h"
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
  // The show keeps the gesture while it runs; each tick completes its
  // running effect.
  if (gesture && gesture->nType == 1034 && KrSlideShowTick()) return 1;
  if (gesture) gesture->nType = 0;
  return 1;
}

int32_t KrIsSlideShow(int32_t) {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_gesture.nType == 1034 && KrIsSlideShowing() != 0 ? 1 : 0;
}

void KrSetSlideShowTimer(int32_t on) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return;
  const bool show = KrIsSlideShow(1) != 0;
  if (on != 0 && show) ctx->m_gesture.nType = 1034;
  if (on == 0 && !show && ctx->m_gesture.nType == 1034) ctx->m_gesture.nType = 0;
}

bool KrFillSlideShowAction(void*) { return false; }
