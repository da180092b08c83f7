/*
 * Carries out one step of a zoom, drag or flick on the shared engine context: its gesture request,
 * the current command state and the document's view. A zoom step works out its target from the
 * command, the ease or a fixed step, applies it, and leaves proper rendering to the end step.
 * Scroll steps run only while the request holds a scroll type. A flick first tries to turn the
 * page, and otherwise builds a drag command and passes it to the scroll step. Ending a gesture
 * clears the request and the ease start together, so the next ease does not begin from old values.
 */
#include "viewer/dispatch/KrGestureSteps.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfViewer.h"
#include "platform/BTime.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/events/KrFlickMotion.h"
#include "viewer/views/ViewerJobQueue.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/host/KrHostCall.h"

using namespace kr_commands;

namespace {

// Zoom command payload (code 23): phase, zoom value, focus flag (16-bit),
// focus x, focus y. Scroll command payload (code 24): kind and direction
// (16-bit), flag, x, y, sub-phase.
int32_t Phase(const KrEngineCommand* c) { return Word(c, 1); }
int32_t ZoomValue(const KrEngineCommand* c) { return Word(c, 2); }
// Half takes a byte offset into the payload, while Word counts words from 1. This flag at byte 8
// therefore lies between the zoom value (word 2, byte 4) and focus x (word 4, byte 12).
bool FocusGiven(const KrEngineCommand* c) { return Half(c, 8) != 0; }
int32_t FocusX(const KrEngineCommand* c) { return Word(c, 4); }
int32_t FocusY(const KrEngineCommand* c) { return Word(c, 5); }

// A limit of 0 or less means no upper limit. The result can then be INT32_MAX, so sums compared
// with it are made in 64 bits.
int32_t MaxZoom(const KrEngineContext* ctx) {
  return ctx->m_nZoomMax > 0 ? ctx->m_nZoomMax : INT32_MAX;
}

// Both scroll steps refuse a request of another type, which is why a flick sets the type before it
// hands its drag over.
bool IsScrollGesture(int32_t type) { return (type >= 21 && type <= 28) || type == 61; }

// The step of a zoom in or out: the document's own step in fixed-step mode,
// else a share of the current zoom, at least 1.
int32_t ZoomStep(const KrCommandState* state, const KrDocumentViewState* view) {
  if (state && state->bFixedZoomStep) return view->nZoomStep;
  // The step setting counts in ten-thousandths: zoom 15000 with a step of 1000 gives 1500. The
  // product is taken in 64 bits so that large zooms do not overflow.
  const int32_t step =
      static_cast<int32_t>(static_cast<int64_t>(view->nZoom) * view->nZoomStep / 10000);
  // Small zooms round down to nothing (zoom 9 with step 1000 gives 0), and a zoom in or out would
  // then never move.
  return step < 1 ? 1 : step;
}

// The target zoom of an in-progress step. An eased zoom moves a step of
// 50 ms from where the view is now, so each step closes the same share of
// what is left; the PDF view's ease runs on the time since it started.
int32_t TargetZoom(KrEngineContext* ctx, KrCommandState* state, KrDocumentViewState* view,
                   const KrEngineCommand* command, bool sinceStart = false) {
  const int32_t z0 = view->nZoom;
  const int32_t value = ZoomValue(command);
  // A zoom named in the command wins over the ease and the step. Zero means none was given.
  if (value != 0) return std::max(value, ctx->m_nZoomMin);
  if (ctx->m_gesture.nValue != 0 && state) {
    const int32_t now = static_cast<int32_t>(BGetTickCount() / 1000);
    if (!sinceStart) {
      state->nEaseStartTick = now;
      state->nEaseStartValue = z0;
      // With target 20000 and duration 500, a view at 10000 moves by 10000 x 50 / 500 = 1000 to
      // 11000, and the next step moves by 900 to 11900.
      return KrEaseToward(&ctx->m_gesture, z0, state->nEaseDuration, z0, 50);
    }
    // A start tick of 0 marks an ease that has not begun. The first step only records the start:
    // its elapsed time is 0, so the zoom stays where it is.
    if (state->nEaseStartTick == 0) {
      state->nEaseStartTick = now;
      state->nEaseStartValue = z0;
    }
    // The share grows with the elapsed time but is added to the current zoom. From 10000 to 20000
    // over 500 ms, steps at 100, 200 and 300 ms give 12000, 16000 and then 20000, where the target
    // holds back 22000, provided the view takes each zoom.
    return KrEaseToward(&ctx->m_gesture, state->nEaseStartValue, state->nEaseDuration, z0,
                        now - state->nEaseStartTick);
  }
  const int32_t step = ZoomStep(state, view);
  switch (command->nEventType) {
    case 12:
      return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(z0) + step, MaxZoom(ctx)));
    case 13:
      // The result stays at or above both the lower limit and 0, even if that limit is negative.
      return std::max({z0 - step, ctx->m_nZoomMin, 0});
    default:
      return z0;
  }
}

// An in-progress step that would change nothing.
bool NothingToDo(const KrEngineContext* ctx, const KrDocumentViewState* view,
                 const KrEngineCommand* command) {
  // Other phases always pass, because the end step has to settle the zoom and clear the request
  // even when the value no longer changes.
  if (Phase(command) != 1) return false;
  switch (command->nEventType) {
    case 12:
      return view->nZoom >= MaxZoom(ctx);
    case 13:
      return view->nZoom <= ctx->m_nZoomMin;
    case 14:
      // An eased zoom carries the value 0 here, so it does not match a positive zoom and goes on.
      return view->nZoom == ZoomValue(command);
    default:
      return false;
  }
}

// Keeps the scroll position relative to the zoomed page height: a page 20000 high at zoom 5000
// measures 10000, so a scroll of 2500 is stored as 0.25. When the zoomed height is 0 the earlier
// fraction stays, which also avoids a division by zero.
void StoreScrollFraction(KrDocumentViewState* view) {
  const int64_t pageHeight = static_cast<int64_t>(view->nPageHeight) * view->nZoom / 10000;
  if (pageHeight > 0) view->fScrollFraction = static_cast<float>(view->nScrollY) / pageHeight;
}

void ClearEase(KrCommandState* state) {
  if (!state) return;
  state->nEaseStartTick = 0;
  state->nEaseStartValue = 0;
}

}  // namespace

void KrClearGestureRequest() {
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_gesture.clear();
  ClearEase(KrCurrentCommandState());
}

int32_t KrEaseToward(const KrGestureRequest* gesture, int32_t startValue, int32_t duration,
                     int32_t current, int32_t elapsedMs) {
  const int32_t target = gesture->nValue;
  // Without a duration the ease has nowhere to spread the change: it lands.
  if (duration <= 0) return target;
  // The change is signed, so one formula serves both directions: going from 20000 down to 10000
  // gives a negative step.
  const int32_t step = KrMulDiv(target - startValue, elapsedMs, duration);
  const int64_t next = static_cast<int64_t>(current) + step;
  // Landing exactly on the target matters, because PdfZoomGestureStep ends an ease by comparing
  // the zoom with it for equality. From 19500 towards 20000, a step of 1000 gives 20000 and not
  // 20500.
  if (target >= current) return static_cast<int32_t>(std::min<int64_t>(next, target));
  return static_cast<int32_t>(std::max<int64_t>(next, target));
}

void ZoomGestureStep(KrDocView* document, KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  KrDocumentViewState* view = ViewOf(document);
  // A viewer drawing its own pages zooms as every view does; its queue
  // renders the settled zoom (below).
  if (!ctx || !view || !command) return;
  if (NothingToDo(ctx, view, command)) return;
  KrCommandState* state = KrCurrentCommandState();
  // This comes after the check for a step without effect, so such a step leaves running work
  // alone.
  if (KrCanStartJob()) KrStopWorkerThread(2, 2);
  const int32_t phase = Phase(command);
  const int32_t cls = KrGetDocumentClass(document);
  // A focus of -1, -1 tells KrSetZoom that the command gave none.
  const int32_t fx = FocusGiven(command) ? FocusX(command) : -1;
  const int32_t fy = FocusGiven(command) ? FocusY(command) : -1;
  int32_t z = view->nZoom;
  if (phase == 1) z = TargetZoom(ctx, state, view, command);

  // Class 4 has no light step: its phase 1 goes on to the settling code below with the target
  // already worked out, so the request is cleared after each of its steps.
  if (phase == 1 && cls != 4) {
    // In progress: scale what is on screen, no rendering.
    StopSlot1UnlessLoading();
    if (state) state->bZoomInProgress = 1;
    KrSetZoom(1, z, z, fx, fy);
    if (KrGetHostFormatCode() == 12) ViewerDrawPageImageAt(document, z, 0, 0);
    const int32_t active = state ? state->nActiveValue : 0;
    // Without a command state the active value counts as 0, and the page image is still fetched.
    if (active != 3 && active != 32) {
      UnslicedScope unsliced;
      KrGetPageImage(document, document->m_nCurPage, command);
    }
    if (cls == 0) {
      PostViewMessage(command, z, 0, 0, 0);
    } else {
      AnswerHost(command);
    }
    return;
  }

  // The end step: the zoom settles and a job renders it.
  if (state) state->bZoomInProgress = 0;
  // These classes settle the zoom and answer the host without starting a job here. The zoom in the
  // command is used when there is one, else the view's current zoom.
  if (cls == 1 || cls == 2 || cls == 3 || cls == 5) {
    const int32_t target = ZoomValue(command) != 0 ? ZoomValue(command) : z;
    if (KrSetZoom(2, target, target, fx, fy) > 0) AnswerHost(command);
  } else if (KrSetZoom(2, z, z, fx, fy) > 0) {
    PostHostSync(0, reinterpret_cast<void*>(command->pfnCallback));
    // Stored after KrSetZoom has succeeded, so that the fraction is measured at the settled zoom.
    StoreScrollFraction(view);
    if (KrIsDocumentFlag1(document) || KrGetHostFormatCode() == 11) ViewerClearFrames(document);
    if (KrIsDocumentFlag1(document)) KrDropPageImage(document);
    // A viewer that draws its own pages gets the command through its queue, after its old image is
    // dropped, in place of the engine's job.
    if (ViewerMode1(document)) {
      ViewerJobQueueDropItemImage(document);
      QueueToViewer(document, command);
    } else {
      StartJob(command);
    }
  }
  // Reached also when KrSetZoom did not accept the zoom, so a refused end step leaves no ease
  // behind.
  KrClearGestureRequest();
}

void PdfZoomGestureStep(KrDocView* document, KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  KrDocumentViewState* view = ViewOf(document);
  if (!ctx || !view || !command || ViewerMode1(document)) return;
  if (NothingToDo(ctx, view, command)) return;
  KrCommandState* state = KrCurrentCommandState();
  const bool loading = IsDocumentLoading();
  // The end step hands the whole command to the PDF viewer and works out no zoom here.
  if (Phase(command) == 2) {
    // While the document is loading, the worker is left running and only the command goes through.
    if (!loading) {
      PdfViewerQuery(2, 0, 0, -1, nullptr);
      KrStopWorkerThread(1, 2);
    }
    PdfViewerRunCommand(command);
    return;
  }
  if (!loading) {
    PdfViewerQuery(2, 0, 0, -1, nullptr);
    KrStopWorkerThread(1, 2);
  }
  PdfViewerQuery(15, 0, 0, -1, nullptr);
  const int32_t z = TargetZoom(ctx, state, view, command, true);
  if (state) state->bZoomInProgress = 1;
  KrSetZoom(1, z, z, FocusX(command), FocusY(command));
  PdfViewerQuery(8, 14, 0, -1, nullptr);
  // When this query answers nonzero the PDF viewer runs the step itself, and the view takes over
  // the zoom it reports, if positive. Otherwise the computed zoom is passed on and zoom commands
  // still waiting are dropped; an ease catches up by its elapsed time.
  if (PdfViewerQuery(19, 0, 0, -1, nullptr)) {
    PdfViewerRunCommand(command);
    const int32_t zoom = PdfViewerQuery(6, 0, 0, -1, nullptr);
    if (zoom > 0) view->nZoom = zoom;
  } else {
    PdfViewerQuery(7, z, 0, -1, command);
    KrQueueRemoveType(23);
  }
  // Only an ease that has reached its target ends here. A plain step has a request value of 0,
  // which a positive zoom does not match.
  if (z == ctx->m_gesture.nValue) {
    KrClearGestureRequest();
    StartJob(command);
  }
}

void ScrollGestureStep(KrDocView* document, KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  KrDocumentViewState* view = ViewOf(document);
  if (!ctx || !view || !command) return;
  // When no job can start, the gesture is given up as a whole, since its end could not be
  // rendered.
  if (!KrCanStartJob()) {
    KrClearGestureRequest();
    return;
  }
  if (ViewerMode1(document)) {
    ViewerScrollEntry(document, command);
    return;
  }
  const int32_t type = ctx->m_gesture.nType;
  if (!IsScrollGesture(type)) return;
  KrStopWorkerThread(2, 2);
  StopSlot1UnlessLoading();
  if (Word(command, 5) == 1) {
    int32_t offset[2] = {0, 0};
    KrScrollView(Half(command, 0), Half(command, 2), Word(command, 2), Word(command, 3),
                 Word(command, 4), offset);
    // Bit 0 keeps the last horizontal direction and bit 1 the last vertical one; an axis that did
    // not move keeps its bit. With a value of 3, an offset of (0, -40) gives 1.
    uint16_t& direction = document->m_nDirection;
    if (offset[0] > 0) direction |= 1;
    if (offset[0] < 0) direction &= static_cast<uint16_t>(~1u);
    if (offset[1] > 0) direction |= 2;
    if (offset[1] < 0) direction &= static_cast<uint16_t>(~2u);
    if (!IsPdf() && (!IsWorkbook() || KrIsDocumentFlag1(document))) {
      UnslicedScope unsliced;
      // The image is placed at the negated scroll position: a view scrolled down by 300 draws the
      // page 300 higher.
      ViewerDrawPageImageAt(document, view->nZoom, -view->nScrollX, -view->nScrollY);
    }
    PostViewMessage(command, view->nZoom, offset[0], offset[1], 0);
    return;
  }
  // The end: the focus point follows the page's rotation; a job renders.
  int32_t& fx = ctx->m_gesture.nFocusX;
  int32_t& fy = ctx->m_gesture.nFocusY;
  const double a = document->m_nRotation * 3.14159265358979 / 180.0;
  // At a rotation of 90 degrees the point (100, 0) becomes (0, 100). Both results are worked out
  // before either is stored, because each needs the old x and y.
  const auto rx = static_cast<int32_t>(std::lround(fx * std::cos(a) - fy * std::sin(a)));
  const auto ry = static_cast<int32_t>(std::lround(fx * std::sin(a) + fy * std::cos(a)));
  fx = rx;
  fy = ry;
  // The job is started before the request is cleared, so the rotated focus is still there when
  // StartJob runs.
  StartJob(command);
  KrClearGestureRequest();
}

void PdfScrollGestureStep(KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !command) return;
  const int32_t type = ctx->m_gesture.nType;
  // A request of another type is cleared here, whereas ScrollGestureStep leaves it as it is.
  if (!KrCanStartJob() || !IsScrollGesture(type)) {
    KrClearGestureRequest();
    return;
  }
  PdfViewerQuery(15, 0, 0, -1, nullptr);
  if (!IsDocumentLoading()) {
    PdfViewerQuery(2, 0, 0, -1, nullptr);
    KrStopWorkerThread(1, 2);
  }
  const int32_t subPhase = Word(command, 5);
  if (subPhase == 1) {
    int32_t offset[2] = {0, 0};
    KrScrollView(Half(command, 0), Half(command, 2), Word(command, 2), Word(command, 3),
                 Word(command, 4), offset);
    if (KrDocView* doc = ctx->m_pDocument) {
      const int32_t page = PdfViewerQuery(1, 0, 0, -1, nullptr);
      // A page number of 0 or less is ignored, so the document keeps its current page.
      if (page > 0) doc->m_nCurPage = page;
    }
    if (!command->pfnCallback && type == 27) KrClearGestureRequest();
    return;
  }
  // Drags still waiting in the queue are dropped before the final job starts, so they cannot move
  // the view after the end.
  if (subPhase == 2) {
    PdfViewerQuery(12, 1, 0, -1, nullptr);
    KrQueueRemoveType(24);
  }
  StartJob(command);
  KrClearGestureRequest();
}

void FlickGestureStep(KrDocView* document, KrFlickMotion* motion, KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !document || !motion || !command) return;
  motion->nEventType = command->nEventType;
  KrFlickStart(motion, Word(command, 1), Word(command, 2));
  KrVector3 displacement;
  KrFlickStep(&displacement, motion, 30);

  if (!ViewerMode1(document) && !IsPdf() && ViewerCanTurnPages(document)) {
    // A copy is normalized, because the motion needs its real speed if the flick goes on as a
    // drag.
    KrVector3 n = motion->velocity;
    NormalizeVector3(&n);
    const double kDeg = 180.0 / 3.1415927;
    const uint8_t options = ctx->m_nScrollOption;
    uint16_t pageMove = 0;
    // The y part of the unit vector is the cosine of the angle to the vertical, so below 60
    // degrees means more than 0.5. A velocity of (30, -40) gives 0.8, about 37 degrees, and may
    // turn the page; (40, -10) gives about 76 and scrolls. The fmin keeps rounding from pushing
    // acos out of its range. A pending layout blocks only this backward turn.
    if (n.y < 0 && std::acos(std::fmin(1.0, -n.y)) * kDeg < 60 && (options & 0x10) &&
        !ViewerHasPendingLayout(document)) {
      pageMove = 6;  // previous page
    } else if (n.y > 0 && std::acos(std::fmin(1.0, n.y)) * kDeg < 60 && (options & 0x20)) {
      pageMove = 8;  // next page
    }
    if (pageMove) {
      KrQueueRemoveType(6);
      alignas(8) uint8_t event[8] = {};
      KrPutU16(event, 0, pageMove);
      // An answer of -257 lets the flick go on as a drag. After any other answer the velocity is
      // zeroed, so the motion does not carry on over the new page.
      if (KrHandleMovePage(event, command->pfnCallback) != -257) {
        motion->velocity = KrVector3{};
        return;
      }
    }
  }
  // The flick continues as a drag of the first displacement.
  if (!IsScrollGesture(ctx->m_gesture.nType)) ctx->m_gesture.nType = command->nEventType;
  alignas(8) uint8_t bytes[KrCommandSize(32)];
  KrInitCommand(bytes, 24, sizeof bytes, command->nEventType, command->pfnCallback);
  uint8_t* payload = KrPayload(bytes);
  // The offsets match what the scroll steps read: kind 2 at byte 0, x and y at 8 and 12 (words 3
  // and 4), and at 16 (word 5) the sub-phase 1, which marks a moving drag.
  KrPutU16(payload, 0, 2);
  KrPutI32(payload, 8, static_cast<int16_t>(std::lround(displacement.x)));
  KrPutI32(payload, 12, static_cast<int16_t>(std::lround(displacement.y)));
  KrPutI32(payload, 16, 1);
  auto* scroll = reinterpret_cast<KrEngineCommand*>(bytes);
  if (IsPdf()) {
    PdfScrollGestureStep(scroll);
  } else {
    ScrollGestureStep(document, scroll);
  }
}
