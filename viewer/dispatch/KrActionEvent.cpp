// Gesture continuation on the timer ticks: while the gesture request's type
// word is set, each tick keeps a flick, a key scroll or a zoom going by one
// more step (a word-processor flick steps its view; other documents queue
// the next scroll or zoom command); a running slide show draws one frame of
// its running effect and keeps the gesture. The animation step answers 0.
#include "viewer/dispatch/KrActionEvent.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "common/geometry/KrGeometry.h"
#include "platform/BTime.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/events/KrFlickMotion.h"
#include "viewer/dispatch/KrGestureSteps.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/slides/KrSlideShowDriving.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/services/ViewerServices.h"
#include "viewer/sheet/SheetViewZoom.h"

namespace {

constexpr int32_t kOk = 1;
constexpr int32_t kNotQueued = -261;

// A 32-byte command of the gesture: code, the gesture's type as its
// originating type, the callback.
struct GestureCommand {
  alignas(8) uint8_t bytes[KrCommandSize(32)];
  GestureCommand(uint16_t code, uint16_t type, KrEventProcessFn callback) {
    KrInitCommand(bytes, code, sizeof bytes, type, callback);
  }
  uint8_t* payload() { return KrPayload(bytes); }
  KrEngineCommand* get() { return reinterpret_cast<KrEngineCommand*>(bytes); }
};

// Queues a scroll command {kind, direction, flag 0, x, y, sub-phase}.
int32_t QueueScroll(uint16_t type, KrEventProcessFn callback, uint16_t kind, uint16_t direction, int32_t x,
                    int32_t y, int32_t subPhase, uint8_t* drain) {
  GestureCommand c(24, type, callback);
  KrPutU16(c.payload(), 0, kind);
  KrPutU16(c.payload(), 2, direction);
  KrPutI32(c.payload(), 4, 0);
  KrPutI32(c.payload(), 8, x);
  KrPutI32(c.payload(), 12, y);
  KrPutU16(c.payload(), 16, static_cast<uint16_t>(subPhase));
  const int posted = KrQueuePost(c.get());
  if (drain != nullptr) *drain = posted != 0 ? 1 : 0;
  return posted != 0 ? kOk : kNotQueued;
}

int32_t QueueZoom(uint16_t type, KrEventProcessFn callback, int32_t phase, int32_t zoom, uint8_t* drain) {
  GestureCommand c(23, type, callback);
  KrPutI32(c.payload(), 0, phase);
  KrPutI32(c.payload(), 4, zoom);
  const int posted = KrQueuePost(c.get());
  if (drain != nullptr && posted != 0) *drain = 1;
  return posted != 0 ? kOk : kNotQueued;
}

// A displacement saturated into 16 bits: a step past the range keeps the
// largest one rather than wrapping to the other direction.
int32_t Saturate16(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::max(-32767.0, std::min(32767.0, std::trunc(v))));
}

bool IsPdfDocument() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

// The scroll-capability bits turned to the document's rotation.
int32_t RotatedCaps(int32_t caps, int32_t rotation) {
  caps &= 0x0F;
  const int32_t turns = ((360 - rotation) % 360) / 90;
  for (int32_t i = 0; i < turns; ++i) caps = ((caps << 1) & 0x0E) | ((caps >> 3) & 0x01);
  return caps;
}

int32_t Flick(KrEngineContext* ctx, KrDocView* doc, KrGestureRequest* gesture, KrEventProcessFn callback,
              uint8_t* drain) {
  const int32_t cls = KrGetDocumentClass(doc);
  if (cls == 1 || cls == 3) {
    GestureCommand record(37, 61, callback);
    const int32_t answer = ViewerFlickStep(doc, record.get());
    if (answer != 0) {
      PostEngineCall5(record.get(), 0, 0);
      if (answer == 2) PostMessage2048(record.get(), 1);
    }
    if (answer == 0 || answer == 2) gesture->nType = 0;
    return kOk;
  }
  if (cls == 2) {
    // The sheet's fling step repaints what moved; the host hears of each
    // step as the answer of an edit command 30 of the flick, and of the
    // stop (2) as a refresh.
    const int32_t step = SheetFlingRunning(doc) ? SheetFlingStep(doc) : 0;
    if (step != 0) {
      GestureCommand record(30, 61, callback);
      int32_t answer = step;
      PostEditResult(record.get(), &answer);
      PostEngineCall5(record.get(), 0, 0);
      if (step == 2) PostMessage2048(record.get(), 1);
    }
    // A stopped fling ends the gesture (else every tick would come back).
    if (step != 1) gesture->nType = 0;
    return kOk;
  }
  KrCommandState* state = KrCurrentCommandState();
  if (state == nullptr) {
    gesture->nType = 0;
    return kOk;
  }
  KrFlickMotion& motion = state->flick;
  const double speed = std::hypot(motion.velocity.x, motion.velocity.y);
  if (IsPdfDocument()) {
    if (speed < 10) {
      gesture->clear();
      motion = KrFlickMotion();
      return kOk;
    }
    KrVector3 d;
    KrFlickStep(&d, &motion, static_cast<int32_t>(BGetElapsedTime(motion.nTick)));
    const double after = std::hypot(motion.velocity.x, motion.velocity.y);
    return QueueScroll(61, callback, 0, 0, static_cast<int32_t>(d.x), static_cast<int32_t>(d.y),
                       after <= 9 ? 2 : 1, drain);
  }
  KrVector3 d;
  KrFlickStep(&d, &motion, static_cast<int32_t>(BGetElapsedTime(motion.nTick)));
  const int32_t x = Saturate16(d.x), y = Saturate16(d.y);
  // Where the view can still scroll, in the screen's directions.
  const int32_t caps = RotatedCaps(ViewerGetScrollCaps(doc), doc != nullptr ? doc->m_nRotation : 0);
  const bool blockedX = (x <= 0 && (caps & 1) == 0) || (x >= 0 && (caps & 4) == 0);
  const bool blockedY = (y <= 0 && (caps & 2) == 0) || (y >= 0 && (caps & 8) == 0);
  const int32_t mx = blockedX ? 0 : x, my = blockedY ? 0 : y;
  const double after = std::hypot(motion.velocity.x, motion.velocity.y);
  const int32_t sub = (mx == 0 && my == 0) || static_cast<int32_t>(after) == 0 ? 2 : 1;
  (void)ctx;
  return QueueScroll(61, callback, 2, 0, x, y, sub, drain);
}

}  // namespace

int32_t ProcessActionEvent(uint8_t* drain, KrGestureRequest* gesture, KrEventProcessFn callback) {
  if (drain) *drain = 0;
  if (gesture == nullptr) return 1;
  KrEngineContext* ctx = KrGetContext();
  KrDocView* doc = ctx != nullptr ? ctx->m_pDocument : nullptr;
  const int32_t type = gesture->nType;
  if (type == 0) return 1;
  if (type == 61) return Flick(ctx, doc, gesture, callback, drain);
  if (type >= 21 && type <= 24) {
    if (KrQueueHasType(24)) return 1;
    int32_t vx = type == 23 ? -1 : type == 24 ? 1 : 0;
    int32_t vy = type == 21 ? -1 : type == 22 ? 1 : 0;
    int32_t rx = vx, ry = vy;
    RotatePointDeg(-(doc != nullptr ? doc->m_nRotation : 0), 0, 0, vx, vy, &rx, &ry);
    const uint16_t direction = rx > 0 ? 309 : rx < 0 ? 308 : ry > 0 ? 12 : 11;
    return QueueScroll(static_cast<uint16_t>(type), callback, 1, direction, 0, 0, 1, drain);
  }
  if (type == 12 || type == 13 || type == 14) {
    int32_t status = 1;
    bool posted = false;
    const bool showsImages = doc != nullptr && ViewerUsesPageImage(doc) && (doc->m_wFlags & 0x04) == 0;
    if ((type == 12 || type == 13) && !KrQueueHasType(23) && (showsImages || !KrIsWorkerBusy(2))) {
      status = QueueZoom(static_cast<uint16_t>(type), callback, 1, 0, drain);
      posted = status == kOk;
    }
    // The eased zoom of a PDF goes on over its page images whatever the
    // view flag says.
    const bool easedOverImages =
        doc != nullptr && ViewerUsesPageImage(doc) && (IsPdfDocument() || (doc->m_wFlags & 0x04) == 0);
    if (gesture->nValue != 0 && !posted && !KrQueueHasType(23) && doc != nullptr &&
        (easedOverImages || !KrIsWorkerBusy(2))) {
      KrCommandState* state = KrCurrentCommandState();
      const int32_t elapsed = state != nullptr ? static_cast<int32_t>(BGetElapsedTime(state->flick.nTick)) : 50;
      const int32_t next = KrEaseToward(gesture, state != nullptr ? state->nEaseStartValue : doc->m_nZoom,
                                        state != nullptr ? state->nEaseDuration : 0, doc->m_nZoom, elapsed);
      const bool done = gesture->nValue == doc->m_nZoom;
      status = QueueZoom(static_cast<uint16_t>(type), callback, done ? 2 : 1, done ? 0 : next, drain);
    }
    return status;
  }
  // The show keeps the gesture while it runs; each tick draws its running
  // effect, and the host hears of every frame drawn.
  if (type == 1034) {
    // The after-time is nearly over: a flagged job gives way to the change.
    if (KrSlideShowFinishWait()) KrStopFlaggedJob();
    int32_t drawn = 0;
    if (!KrSlideShowTick(&drawn)) {
      gesture->nType = 0;
      return 1;
    }
    if (drawn != 0) {
      GestureCommand record(1034, 1034, callback);
      PostEngineCall5(record.get(), 0, 0);
    }
  }
  return 1;
}

KR_EXPORT int32_t KrIsSlideShow(int32_t) {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_gesture.nType == 1034 && KrIsSlideShowing() != 0 ? 1 : 0;
}

KR_EXPORT void KrSetSlideShowTimer(int32_t on) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return;
  // Whether a show runs, not whether its timer does (KrIsSlideShow answers
  // that, so it could never start the timer).
  const bool show = KrIsSlideShowing() != 0;
  if (on != 0 && show) ctx->m_gesture.nType = 1034;
  if (on == 0 && !show && ctx->m_gesture.nType == 1034) ctx->m_gesture.nType = 0;
}

// The slide-show action goes to the host while the open presentation's show
// runs; the record stays as the dispatcher built it.
bool KrFillSlideShowAction(void* record) { return record != nullptr && KrIsSlideShowing() != 0; }

int32_t KrStepAnimation(int32_t) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pDocument == nullptr) return 0;
  ctx->m_nLoadError = 1;
  // The view's animation step answers 0: no animation runs in this view.
  return 0;
}
