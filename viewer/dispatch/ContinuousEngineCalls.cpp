// The event core's side of the continuous layout's events: the host
// notices the layout sends, and the view-mode and page-rotation routines it
// runs. The notices are the command dispatcher's own messages, so a host
// reads a strip of pages' answers as it reads a single page's.
#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "thread/KrEngineLoopThread.h"
#include "thread/KrThreadHolder.h"
#include "thread/KrThreadManager.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/jobs/ViewerBinding.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/slides/KrSlideShowDriving.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"

using kr_commands::Half;
using kr_commands::Word;

// The background workers stop before the layout changes: the page worker
// (slot 1) unless a slide show runs, and the second worker (slot 2).
void KrStopViewWorkers() {
  if (KrIsSlideShowing() == 0) KrStopWorkerThread(1, 2);
  KrStopWorkerThread(2, 2);
}

// The current page changed: the page-move answer {event, 7, 0, {1, page,
// page count}}. The engine's current page follows, so that the next page
// move or thumbnail request starts from the page the strip shows.
void PostPageChanged(const KrEngineCommand* event, int32_t page, int32_t pageCount) {
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_nCurrentPage = page;
  PostCallbackMessage(event, 1, page, pageCount);
}

// The result of a view command: the standard view answer with the zoom and
// the distance the view moved.
void PostViewResult(const KrEngineCommand* event, int32_t zoom, int32_t dx, int32_t dy) {
  PostViewMessage(event, zoom, dx, dy, 1);
}

// A screen change's outcome: message 11 for the screen-change events, 12
// for the others.
void PostScreenChangeResult(const KrEngineCommand* event, int32_t result) {
  PostCommandMessage(event, result);
}

// The view-mode result: the standard answer, whose value names the mode
// the command's type asked for.
void PostViewModeResult(const KrEngineCommand* event) { PostEngineCall5(event, 0, 0); }

// Sub-type 15 of the view-mode commands: the zoom to the rectangle the
// event's four values give.
void KrRunViewModeHandler(const KrEngineCommand* event) {
  if (event == nullptr) return;
  KrZoomToRect(Word(event, 3), Word(event, 4), Word(event, 5), Word(event, 6));
}

// Sub-types 16-20 and 29: the fitting routine the document allows. An
// editable document fits in its alternate display mode; a viewed one (not a
// text file) fits while a selection is active; 20 always takes the
// alternate mode and 29 the plain one. Non-zero when the content changed.
int32_t KrRunViewModeChange(const KrEngineCommand* event) {
  if (event == nullptr) return 0;
  const uint16_t type = event->nEventType;
  if (type >= 16 && type <= 19) {
    if (KrCanEditDocument()) return KrFitViewModeAlt();
    if (KrGetHostFormatCode() != 12 && KrIsSelectionActive()) return KrFitViewMode();
    return 0;
  }
  if (type == 20) return KrFitViewModeAlt();
  if (type == 29) return KrFitViewMode();
  return 0;
}

// Sub-type 30 turns the pages to the event's angle, 31 by a quarter turn
// and 32 by three.
void KrRotatePages(int32_t subType, int32_t value) {
  switch (subType) {
    case 30:
      KrRotateTo(value);
      break;
    case 31:
      KrRotateBy90();
      break;
    case 32:
      KrRotateBy270();
      break;
    default:
      break;
  }
}

namespace {

// Code 46: the timer's continuation. Its view stage and the command
// processors have nothing to do for it; the rendering that follows every
// command carries on where the last pass stopped.
constexpr uint16_t kContinueRendering = 46;

// A 12-byte copy of the event's header (code, length, originating type and
// callback) with another code.
struct HeaderCopy {
  alignas(8) uint8_t bytes[kKrCommandHeaderSize];
  HeaderCopy(const KrEngineCommand* event, uint16_t code) {
    KrInitCommand(bytes, code, sizeof bytes, event->nEventType, event->pfnCallback);
  }
  const KrEngineCommand* get() const { return reinterpret_cast<const KrEngineCommand*>(bytes); }
};

// Starts the engine loop for what was queued unless one runs already.
void StartEngineLoop(KrEngineContext* ctx) {
  if (KrIsWorkerBusy(0)) return;
  if (KrThreadHolder* holder = KrNewEngineThread(ctx, 0)) {
    KrStartEngineThread(KrContextThreadManager(ctx), holder);
  }
}

}  // namespace

// The strip still has pages to render after a pass: the job worker (slot 2)
// stops, and the event goes back on the queue as the timer's continuation,
// after which the rendering picks up the next page. Refused while a page,
// save or status request keeps the job worker busy, and when the queue is
// full. The continuation never re-runs the event's own step, so a page that
// cannot be rendered costs one pass, not an endless chain.
bool KrForwardToWorker(const KrEngineCommand* event) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || event == nullptr) return false;
  if (ctx->m_pDocument != nullptr && !KrCanStartJob()) return false;
  KrStopWorkerThread(2, 2);
  const HeaderCopy continuation(event, kContinueRendering);
  if (!KrQueuePost(continuation.get())) return false;
  // On the host's side the drain that runs the commands takes it next.
  if (!KrIsOnHostSide()) StartEngineLoop(ctx);
  return true;
}

// One more page of the screen is rendered: the host redraws (the redraw
// answer with the screen as it stands, marked busy while the pass goes on).
void PostRenderProgress(const KrEngineCommand* event, int32_t page) {
  if (event == nullptr || page < 1) return;
  const HeaderCopy notice(event, 17);
  PostEngineCall5(notice.get(), page, 0);
}

// The zoom gesture is over: the zoom-in-progress byte and the eased zoom's
// start go, so that the next gesture starts from the settled zoom.
void KrZoomEnded(const KrEngineCommand*) {
  if (KrCommandState* state = KrCurrentCommandState()) {
    state->bZoomInProgress = 0;
    state->nEaseStartTick = 0;
    state->nEaseStartValue = 0;
  }
}

// The pivot's redraw record, {u16 code, u16 length, u16 type, -, i32 thread
// argument, i32 width, i32 height} in the 32-bit layout, queued as the
// engine's redraw command for the host's callback; the engine loop starts
// when none runs.
bool KrPostRedrawEvent(const uint8_t* record, int32_t length) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || record == nullptr || length < 20) return false;
  alignas(8) uint8_t bytes[KrCommandSize(20)];
  KrInitCommand(bytes, KrGetU16(record, 0), sizeof bytes, KrGetU16(record, 4),
                ctx->m_pfnEventProcess);
  KrPutI32(KrPayload(bytes), 0, KrGetI32(record, 12));
  KrPutI32(KrPayload(bytes), 4, KrGetI32(record, 16));
  if (!KrQueuePost(reinterpret_cast<const KrEngineCommand*>(bytes))) return false;
  StartEngineLoop(ctx);
  return true;
}

// One page at a time, a scroll step moves the view as the engine's scroll
// does: a direction (kind 1) by its step, a drag or a jump (kinds 2 and 3)
// by the delta, within the page. The distance moved.
KrPoint KrScrollSinglePage(KrDocView* view, const KrEngineCommand* event, const KrPoint& delta) {
  if (view == nullptr || event == nullptr) return KrPoint(0, 0);
  const uint16_t kind = Half(event, 0);
  if (kind == 1) return ViewerScrollCommandDelta(view, Half(event, 2));
  int32_t moved[2] = {0, 0};
  scrollByOffset_Painter(moved, view, delta.x, delta.y, kind == 3 ? 1 : 0, 0);
  return KrPoint(moved[0], moved[1]);
}
