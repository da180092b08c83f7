/*
 * Builds the blocks that answer engine commands and delivers them through the callback held in the
 * command record. Each poster fills a local block from the context, the document or the screen
 * image and passes it to Send. Message 8 always starts from PositionAnswer, and its posters then
 * set the busy value, or override the flag, to suit the occasion. The standard answer and the view
 * message finish with KrHandBack, which gives a time-sliced caller's turn to the host once the
 * message is out.
 */
#include "viewer/screen/commands/KrCommandPosters.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/events/KrDispatcherPosts_p.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/commands/KrScreenImages.h"

namespace {

// The payload goes out twice, inside the message and as the last argument. It points at a local of
// the poster, so it is valid only until that poster returns. Posters with a fixed event number
// rely on the null test here.
int32_t Send(const KrEngineCommand* command, int32_t event, int32_t code, int32_t value,
             void* payload) {
  if (!command) return 0;
  return KrSendHostMessage(KrCommandCallback(command), KrHostMessage{event, code, value, payload},
                           code, payload);
}

int32_t EventOf(const KrEngineCommand* command) { return KrCommandEvent(command); }

int32_t CurrentPage() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  // The context's page wins when it is not 0; otherwise the document's own is used, and without a
  // document the answer is 0.
  if (ctx->m_nCurrentPage) return ctx->m_nCurrentPage;
  return ctx->m_pDocument ? ctx->m_pDocument->m_nCurPage : 0;
}

bool EngineBusy() { return KrIsWorkerBusy(1) || KrIsWorkerBusy(2); }

bool NotifyOn() {
  KrCommandState* state = KrCurrentCommandState();
  return state && state->bNotify;
}

// Message 8's value for zoom commands: the view-mode type, 1 to 6, or 7.
int32_t ZoomValue(uint16_t eventType) {
  switch (eventType) {
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
      // Types 16 to 20 are consecutive, so 16 gives 1, 18 gives 3 and 20 gives 5.
      return eventType - 15;
    case 29:
      return 6;
    default:
      return 7;
  }
}

}  // namespace

void KrHandBack() {
  KrEngineContext* ctx = KrGetContext();
  // On the host side there is nobody to hand the turn to, so the call does nothing.
  if (!ctx || KrIsOnHostSide()) return;
  KrThreadManager* manager = KrContextThreadManager(ctx);
  KrThreadState* me = KrGetCurrentThreadRecord(manager);
  if (!me || !me->m_bTimeSliced) return;
  // Set before the yield, because code after it runs only when this thread gets its turn again.
  manager->m_bReturnToHost = 1;
  KrYield(manager, manager->m_pHostRecord);
}

namespace {

// The position answer: the screen image as it stands after the command and
// the document flag; the caller sets the busy value.
KrEngineCallBlock PositionAnswer() {
  KrEngineCallBlock block{};
  // Fills the block's size as well as its pixel pointer, which is null when there is no screen
  // image.
  block.pPixels = KrDrawScreenImage(0, &block.nWidth, &block.nHeight, 0);
  KrEngineContext* ctx = KrGetContext();
  const int32_t cls = ctx ? KrGetDocumentClass(ctx->m_pDocument) : 0;
  // Classes 1 and 3 are the ones ViewerUsesPageImage excludes as word-processor and slide
  // documents.
  block.nFlag = (cls == 1 || cls == 3) ? 1 : 0;
  return block;
}

}  // namespace

int32_t PostEngineCall5(const KrEngineCommand* command, int32_t, int32_t) {
  if (!command) return 0;
  const uint16_t code = KrCommandCode(command);
  KrEngineCallBlock block = PositionAnswer();
  // The listed commands report busy whatever the workers are doing; for the others the two worker
  // slots decide.
  switch (code) {
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 18:
    case 21:
    case 25:
    case 262:
      block.nBusy = 1;
      break;
    default:
      block.nBusy = EngineBusy() ? 1 : 0;
      break;
  }
  const int32_t value = code == 5 ? ZoomValue(KrCommandEvent(command)) : 0;
  // Sent before the turn is given up, so the message is out before the host runs. The answer waits
  // in a local across the yield.
  const int32_t answer = Send(command, EventOf(command), 8, value, &block);
  KrHandBack();
  return answer;
}

int32_t PostEngineNotify(const KrEngineCommand* command, int32_t code) {
  // Here code is the message's code, not the command's. Message 5 reports the real state of the
  // workers, and other messages say 1.
  int32_t block[4] = {code == 5 ? (EngineBusy() ? 1 : 0) : 1, CurrentPage(), KrGetPageCount(), 0};
  return Send(command, EventOf(command), code, 0, block);
}

int32_t KrViewerGetPosition(int32_t* first, int32_t* second) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !ctx->m_pDocument) return 0;
  // Either pointer may be null when the caller wants just one value. Without a document both
  // targets are left untouched.
  if (first) *first = CurrentPage();
  if (second) *second = KrGetPageCount();
  return 1;
}

int32_t PostDeferredEngineCall(const KrEngineCommand* command, int32_t a, int32_t code,
                               int32_t limit) {
  KrEngineContext* ctx = KrGetContext();
  if (!command || !ctx) return 0;
  // Done before the document test, so the progress words change even when no message follows.
  if (limit != -1) {
    ctx->m_status.nProgressTarget = limit;
    ctx->m_status.nProgress = limit;
  }
  int32_t first = 0;
  int32_t second = 0;
  if (!KrViewerGetPosition(&first, &second)) return 0;
  int32_t block[4] = {a, 0, first, second};
  return Send(command, EventOf(command), code, 0, block);
}

int32_t PostTimerNotify(const KrEngineCommand* command) {
  if (!command || !NotifyOn()) return 0;
  KrEngineCallBlock block = PositionAnswer();
  // The host reads the pixel pointer from word 0, so without an image the notice is dropped.
  if (block.pPixels == nullptr) return 0;
  block.nBusy = 1;
  // The timer's notice carries flag 0 for every document class, replacing what PositionAnswer
  // worked out.
  block.nFlag = 0;
  return Send(command, EventOf(command), 8, 0, &block);
}

// Message 8 carries the host's screen notice whatever poster sends it: a
// host reads the pixel pointer from word 0, so the view's zoom and offsets
// never go into the block (they are already applied to the screen image).
int32_t PostViewMessage(const KrEngineCommand* command, int32_t, int32_t, int32_t, int32_t) {
  if (!command || !NotifyOn()) return 0;
  KrEngineCallBlock block = PositionAnswer();
  block.nBusy = 1;
  const int32_t answer = Send(command, EventOf(command), 8, 1, &block);
  KrHandBack();
  return answer;
}

int32_t PostCommandMessage(const KrEngineCommand* command, int32_t a) {
  if (!command) return 0;
  const uint8_t* payload = KrPayload(command);
  const int32_t event = EventOf(command);
  if (event == 107 || event == 44) {
    int32_t block[7] = {a, KrGetI32(payload, 0), KrGetI32(payload, 4), 0,
                        0, CurrentPage(),        KrGetU16(payload, 10)};
    return Send(command, event, 11, 0, block);
  }
  int32_t block[5] = {KrGetI32(payload, 0), KrGetI32(payload, 4), a, 0, 0};
  return Send(command, event, 12, 0, block);
}

int32_t PostMessage16Ex(const KrEngineCommand* command, int32_t kind, int32_t low, int32_t high,
                        int32_t flag, const int32_t values[5]) {
  KrEngineContext* ctx = KrGetContext();
  KrCommandState* state = KrCurrentCommandState();
  if (!ctx || !state) return 0;
  // This bit picks between two layouts of the same 40-byte block.
  const bool pdfView = (state->nViewModeWord & 0x4000) != 0;
  int32_t block[10] = {};
  const int32_t saveState = ctx->m_status.nPrintState;
  if (!pdfView) {
    int32_t mode = kind;
    // Kinds -1, -2 and 0 pass through unchanged and all others become 2, so kind 5 is sent as 2.
    if (kind != -1 && kind != -2 && kind != 0) mode = 2;
    block[0] = mode;
    block[1] = ctx->m_status.nActivity;
  } else {
    // Packs two values into one word: low 3 and high 2 give 131075.
    block[0] = low + high * 65536;
    // Kind 2 with flag 0 gives 4096 + 16 = 4112; any other kind with a non-zero flag gives 1.
    block[1] = (kind == 2 ? 4096 : 1) + (flag == 0 ? 16 : 0);
    // The values fill words 2 to 6, as zeros when the caller passes null; words 7 to 9 stay 0.
    for (int i = 0; i < 5; ++i) block[2 + i] = values ? values[i] : 0;
  }
  return Send(command, 40, 16, saveState, block);
}

int32_t PostMessage20(const KrEngineCommand* command) {
  int32_t block[7] = {};
  return Send(command, 52, 20, 0, block);
}

int32_t PostMessage21(const KrEngineCommand* command, int32_t a) {
  // The lookup is the link target the tap left in the view: {a, the
  // target's length in bytes} when there is one, else zeros.
  const KrDocView* view = KrGetDocument();
  const bool found = view != nullptr && view->m_pLinkTarget != nullptr;
  int32_t block[2] = {found ? a : 0, found ? view->m_nLinkTargetLength : 0};
  return Send(command, 53, 21, 0, block);
}

int32_t PostMessage22(const KrEngineCommand* command) {
  int32_t block[1] = {0};
  return Send(command, 39, 22, 0, block);
}

int32_t PostSheetEngineEvent(const KrEngineCommand* command, int32_t subCode) {
  int32_t block[4] = {};
  // Four sub-codes go out with an all-zero block; the others carry the page and the resume page.
  switch (subCode) {
    case 2:
    case 3:
    case 17:
    case 48:
      break;
    default:
      block[0] = CurrentPage();
      block[1] = KrGetResumePage();
      break;
  }
  // A replace-all that replaced something: its count in the third word.
  if (subCode == 49) {
    // Sub-code 49 has also been through the default case above, so its count travels along with
    // both page words.
    KrEngineContext* ctx = KrGetContext();
    if (ctx != nullptr && ctx->m_pDocument != nullptr) block[2] = ctx->m_pDocument->m_nReplaceCount;
  }
  return Send(command, EventOf(command), 13, subCode, block);
}

int32_t PostAnimatedScroll(const KrEngineCommand* command, int32_t from, int32_t to) {
  KrEngineContext* ctx = KrGetContext();
  // Nothing moves while worker 2 is busy or for format 12, which IsPdf tests for as well.
  if (!command || !ctx || KrIsWorkerBusy(2) || KrGetFileFormat() == 12) return 0;
  KrDocView* doc = ctx->m_pDocument;
  int32_t remaining = to - from;
  int32_t sent = 0;
  KIB_TRY(ctx) {
    // Each step covers a fifth of what is left (all of it once a fifth is 0),
    // so the motion eases out; bounded because each step shrinks the rest.
    while (remaining != 0) {
      // A distance of 12 goes out as 2, 2, 1, 1, 1, 1 and a last step of 4, seven messages in all.
      // Division truncates towards zero, so a backward scroll takes the same steps with a minus
      // sign.
      int32_t step = remaining / 5;
      if (step == 0) step = remaining;
      int32_t band[4] = {};
      // Painting comes first: when it reports nothing painted the loop ends, and that step is
      // neither sent nor counted.
      if (!ViewerPaintScrollBand(doc, step, band)) break;
      remaining -= step;
      Send(command, 541, 541, step, band);
      ++sent;
    }
  }
  KIB_CATCH(failure) {
    (void)failure;
    // A failure is reported with offset 0 and no band, so a receiver of 541 must accept a null
    // payload. This message is not part of the returned count.
    Send(command, 541, 541, 0, nullptr);
  }
  return sent;
}
