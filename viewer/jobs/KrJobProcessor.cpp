/*
 * Runs the long part of a queued command and then tells the host how it ended. ProcessJobCommand
 * works in two passes over the command code: the first does the work and yields a result, the
 * second uses that result to post messages and settle the view's zoom, scroll and layout state.
 * Some codes return early and skip the second pass. The cached page image lives in the document's
 * view state; KrNeedsPageRender judges it and KrGetPageImage renews it. Unless the first stage
 * returned 0, FinishJobCommand follows to repaint, answer the host and wake the job thread in slot
 * 2.
 */
#include "viewer/jobs/KrJobProcessor.h"

#include <algorithm>
#include <iterator>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfViewer.h"
#include "thread/KrThreadHolder.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/services/KrBookmarkEntries.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/jobs/KrCommandHelpers.h"
#include "viewer/jobs/KrJobHooks_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/events/KrDispatcherPosts_p.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/screen/zoom/ViewerZoom.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/jobs/KrWorkerThreads.h"
#include "viewer/views/ViewerJobQueue.h"

using namespace kr_commands;
using kr_job_hooks::Call;
using kr_job_hooks::Dispatcher;
using kr_job_hooks::Engine;

namespace {

// Long steps below set a non-zero pair before they start and put back 0, 0 when done. Without a
// current command state the call has no effect.
void SetTimerOptions(uint8_t a, uint8_t b) {
  if (KrCommandState* state = KrCurrentCommandState()) {
    state->nTimerOption[0] = a;
    state->nTimerOption[1] = b;
  }
}

KrEventProcessFn CallbackOf(const KrEngineCommand* command) { return command->pfnCallback; }

// The smaller of the page counter and the requested page span.
int32_t PrintPageLimit(const KrCommandState* state) {
  // The span counts both end pages: pages 3 to 7 give 7 - 3 + 1 = 5, and a counter of 2 lowers the
  // limit to 2.
  return std::min(state->nPrintCounter, state->nPrintPages[1] - state->nPrintPages[0] + 1);
}

// The print answer, also on a failed print.
void PostPrintAnswer(const KrEngineCommand* command, int32_t kind) {
  KrCommandState* state = KrCurrentCommandState();
  if (!state) return;
  const int32_t values[5] = {0, 0, 0, 0, 100};
  PostMessage16Ex(command, kind, PrintPageLimit(state), state->nPrintCounter, 0, values);
}

// Signals the job thread in slot 2 unless it has finished (it may wait for
// the step that ran here).
void SignalRunningJob(KrEngineContext* ctx) {
  // A record equal to the calling thread's own is left alone, so a job that completes on its own
  // thread does not signal itself. The cast below relies on slot 2 holding nothing but KrJobThread
  // records.
  KrThreadHolder* holder = ctx->m_threadSlots[2].pHolder;
  if (!holder || !holder->pRecord || !KrIsWorkerBusy(2)) return;
  if (holder->pRecord == KrGetCurrentThreadRecord(KrContextThreadManager(ctx))) return;
  static_cast<KrJobThread*>(holder->pRecord)->m_event.signal();
}

// The sheet save of codes 262 and 816.
void SheetSave(KrEngineCommand* command) {
  PostDeferredEngineCall(command, 1, 2, 0);
  SetTimerOptions(1, 1);
  KrMarkDocumentPending();
  // Only the first value of the step reaches the host. It stays 0 when the hook is not installed,
  // so the edit result is posted in that case too.
  int32_t result[4] = {0, 0, 0, 0};
  Call(Dispatcher().sheetSaveStep, command, result);
  SetTimerOptions(0, 0);
  int32_t answer[4] = {result[0], 0, 0, 0};
  PostEditResult(command, answer);
}

// The word processor saves and exports whatever it read the document from;
// an MHT web archive (14) is one of its documents like an HTML page.
bool SavesAsDocument(int32_t format) {
  switch (format) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 9:
    case 11:
    case 12:
    case 14:
    case 15:
    case 20:
      return true;
    default:
      return false;
  }
}

// The painter step after a page load (codes 3, 12, 23).
void AfterPageLoad(KrEngineContext* ctx, KrDocView* doc) {
  KrCommandState* state = KrCommandStateOf(ctx);
  // A thumbnail request in state 4 is left untouched. In any other state it is marked pending, and
  // state 2 also goes back to 0.
  if (ctx->m_ThumbRequest.nState != 4) {
    ctx->m_ThumbRequest.nPending = 1;
    if (ctx->m_ThumbRequest.nState == 2) ctx->m_ThumbRequest.nState = 0;
  }
  if (state) state->bPageTurn = 0;
  ViewerResetPageState(doc, 1);
  KrFreePreviewText();
  ViewerForgetOldPage(doc);
  if (!ViewerMode1(doc) && KrIsDocumentFlag1(doc)) ViewerRepaint(doc);
}

}  // namespace

// The decision rests on the document's cached image alone; page and command play no part. With an
// image, flag 1 documents compare screen size and zoom and can only answer 0 or 2, while others
// follow the stale flag. Without an image, only classes 0 and 2 ask for a render.
int32_t KrNeedsPageRender(KrDocView* document, int32_t, const KrEngineCommand*) {
  const KrDocumentViewState* view = ViewOf(document);
  if (!view) return 0;
  if (view->pPageImage) {
    if (KrIsDocumentFlag1(document)) {
      // The size is that of the rotated screen. An image made for 1080 by 1920 answers 2 once the
      // screen is turned to 1920 by 1080, even at the same zoom.
      const int32_t w = KrGetRotatedScreenWidth(document->m_nRotation);
      const int32_t h = KrGetRotatedScreenHeight(document->m_nRotation);
      return w != view->nImageWidth || h != view->nImageHeight || view->nImageZoom != view->nZoom
                 ? 2
                 : 0;
    }
    return view->bImageStale ? 1 : 0;
  }
  const int32_t cls = KrGetDocumentClass(document);
  return cls == 0 || cls == 2 ? 1 : 0;
}

// The returned image stays owned by the viewer. If a render gives null, the old image and its
// recorded zoom, size and stale flag are kept, so the caller gets the old picture and the next
// call tries again.
void* KrGetPageImage(KrDocView* document, int32_t page, const KrEngineCommand* command) {
  KrDocumentViewState* view = ViewOf(document);
  if (!view) return nullptr;
  switch (KrNeedsPageRender(document, page, command)) {
    case 1:
      if (void* image = ViewerRenderPage(document, page, command)) {
        // A new image replaces the old one; the viewer owns both.
        if (view->pPageImage && view->pPageImage != image) ViewerReleasePageImage(document);
        view->pPageImage = image;
        // These values are what KrNeedsPageRender compares later, so they must be recorded
        // together with the image they describe.
        view->nImageZoom = view->nZoom;
        view->nImageWidth = KrGetRotatedScreenWidth(document->m_nRotation);
        view->nImageHeight = KrGetRotatedScreenHeight(document->m_nRotation);
        view->bImageStale = 0;
      }
      return view->pPageImage;
    case 2: {
      // The view type is put back after the reflow, so laying the page out again cannot change it
      // for the caller.
      const int32_t kept = document->m_nViewType;
      KrReflowPage(document, 0, 0);
      document->m_nViewType = kept;
      return view->pPageImage;
    }
    default:
      return view->pPageImage;
  }
}

namespace {

// The document's zoom range into the context; a document that gives none
// (nothing shown yet) leaves the context's range as it was.
void ReadZoomRange(KrDocView* document, KrEngineContext* context) {
  int32_t lo = 0, hi = 0;
  ViewerGetZoomRange(document, &lo, &hi);
  if (lo > 0 && hi >= lo) {
    context->m_nZoomMin = lo;
    context->m_nZoomMax = hi;
  }
}

}  // namespace

int32_t KrShowZoomPlaceholder(KrDocView* document, KrEngineContext* context,
                              const KrEngineCommand* command) {
  // The page extent, the context's zoom range and the raised zoom are updated before most of the
  // tests below, so they take effect even when the answer is 0.
  KrDocumentViewState* view = ViewOf(document);
  if (!view || !context || !command) return 0;
  ViewerUpdatePageExtent(document);
  // The range is read afresh: a minimum left from another document or an
  // older screen would hold the zoom at the wrong floor.
  ReadZoomRange(document, context);
  if (context->m_nZoomMin > 0 && view->nZoom < context->m_nZoomMin) {
    view->nZoom = context->m_nZoomMin;
  }
  if (!ViewerUsesPageImage(document) || view->nPlaceholderSwitch == 0) return 0;
  const uint16_t code = command->nCode;
  if (code == 10 || code == 13 || code == 18 || code == 25 || code == 26) return 0;
  if (code == 17 && command->nEventType == 54) return 0;
  if (!view->pPageImage) return 0;
  // Zoom counts in ten-thousandths: a page width of 6000 at zoom 5000 gives 3000. The product is
  // formed in 64 bits because 50000 times 50000 already exceeds a 32-bit integer.
  const int32_t pageWidth =
      static_cast<int32_t>(static_cast<int64_t>(view->nPageWidth) * view->nZoom / 10000);
  const int32_t pageHeight =
      static_cast<int32_t>(static_cast<int64_t>(view->nPageHeight) * view->nZoom / 10000);
  // An empty extent must leave here, or an image with recorded size 0 by 0 would pass as an exact
  // match.
  if (pageWidth <= 0 || pageHeight <= 0) return 0;
  // The scaled copy itself is the viewer's (an image frame in its frame list).
  return view->nImageWidth == pageWidth && view->nImageHeight == pageHeight ? 1 : 0;
}

// Returning 0 makes the job thread skip FinishJobCommand, so paths that do so post whatever answer
// they have themselves. Results of the first switch other than 0 and 1 still matter to the open
// and print steps of the second.
int32_t ProcessJobCommand(KrThreadState* job, KrEngineContext* context, KrEngineCommand* command) {
  if (!context || !command || command->nLength < kKrCommandHeaderSize) return 0;
  KrDocView* doc = context->m_pDocument;
  KrCommandState* state = KrCommandStateOf(context);
  const uint16_t code = command->nCode;
  int32_t result = 1;
  switch (code) {
    case 0:
      result = KrRunOpenJob(command);
      break;
    case 1:
      result = KrRunOpenExJob(command);
      break;
    case 3:
      if (ViewerMode1(doc)) {
        result = 1;
        break;
      }
      {
        int32_t mode = Word(command, 2);
        int32_t flag = 0;
        // A transition of 8 or 32 overrides the requested mode and is written back into the
        // command. With word 2 at 64 and word 4 at 8, the page loads with mode 8 and flag 1, and
        // later readers of the command also see 8.
        const int32_t transition = Word(command, 4);
        if (transition == 8 || transition == 32) {
          mode = transition;
          PutWord(command, 2, transition);
          flag = 1;
        }
        result = KrLoadTargetPage(Word(command, 1), mode, flag, 0);
      }
      break;
    case 12:
      // The old image and its rectangle go before the step runs, so nothing drawn afterwards can
      // use the previous page's picture.
      KrDropPageImage(doc);
      if (KrDocumentViewState* view = ViewOf(doc)) {
        std::fill(std::begin(view->imageRect), std::end(view->imageRect), 0);
      }
      result = KrBookClipStep(CallbackOf(command));
      break;
    case 13: {
      if (state) state->nPageRequestResult = 3;
      PostSheetEngineEvent(command, state ? state->nActiveValue : 0);
      // A workbook's record carries its mode in its option word.
      const int32_t replaceMode = IsWorkbook() ? 0 : Word(command, 268 / 4 + 1);
      KIB_TRY(context) {
        // The page is noted before the search so that the cached image is dropped only when a
        // match moved the view, say from page 4 to page 9. A match on the same page keeps the
        // image.
        const int32_t page = doc ? doc->m_nCurPage : 0;
        if (replaceMode == 2 || replaceMode == 3) {
          PostDeferredEngineCall(command, 3, 2, 0);
          SetTimerOptions(1, 3);
        }
        result = Call(Dispatcher().findText, command);
        if (Half(command, 262) != 2) {
          if (replaceMode == 2 || replaceMode == 3) SetTimerOptions(0, 0);
          // The document is read from the context again, since the search ran in between and the
          // earlier pointer may no longer be the current one.
          KrDocView* now = context->m_pDocument;
          if (now && now->m_nCurPage != page) {
            KrDropPageImage(now);
            if (KrDocumentViewState* view = ViewOf(now)) {
              std::fill(std::begin(view->imageRect), std::end(view->imageRect), 0);
            }
          }
        }
      }
      KIB_CATCH(failure) {
        // The search ends with what it found so far.
        (void)failure;
      }
      break;
    }
    case 14:
      // Subtype 6 clears the run state instead of rendering. Its result of 0 skips the render
      // loop, and the second switch then posts message 14 and returns 0. For other subtypes a
      // failed render is swallowed and the result stays 1, so the completion still runs.
      if (Half(command, 0) == 6) {
        PostDeferredEngineCall(command, 1, 2, 0);
        SetTimerOptions(1, 1);
        KrMarkDocumentPending();
        Call(Engine().clearRunState);
        result = 0;
        SetTimerOptions(0, 0);
      } else {
        KIB_TRY(context) { KrGetPageImage(doc, doc ? doc->m_nCurPage : 0, command); }
        KIB_CATCH(failure) { (void)failure; }
      }
      break;
    case 16: {
      Call(Engine().requestPrintOutput, Word(command, 2), Word(command, 3), static_cast<int32_t>(Byte(command, 0)));
      bool raised = false;
      KIB_TRY(context) { result = Call(Engine().printJob, command); }
      KIB_CATCH(failure) {
        (void)failure;
        raised = true;
      }
      // This path leaves before the second switch and the completion, so the timer options, the
      // print answer and the signal all have to be handled here.
      if (raised) {
        SetTimerOptions(0, 0);
        PostPrintAnswer(command, state ? state->nPrintResult : 0);
        SignalRunningJob(context);
        return 0;
      }
      break;
    }
    case 29: {
      // The payload holds a 256-byte text followed by a 1,024-byte one. Checking that the byte at
      // offset 1279 fits proves that both fields lie inside the command.
      const auto* payload = reinterpret_cast<const char*>(KrPayload(command));
      // Both texts are terminated within their fields by the bookclip handler.
      if (Fits(command, 256 + 1024 - 1, 1)) {
        result = KrWriteBookClip(payload, payload + 256, CallbackOf(command));
      } else {
        result = 0;
      }
      break;
    }
    case 66: {
      // The block starts zeroed, so an uninstalled hook posts 260 zero words. A failure while
      // matching skips both the answer and message 59 in this step.
      int32_t block[1040 / 4] = {};
      KIB_TRY(context) {
        Call(Engine().runMatchList, command, static_cast<void*>(block));
        AnswerHost(command);
        PostMessage59(command, block);
      }
      KIB_CATCH(failure) { (void)failure; }
      return 1;
    }
    case 262: {
      const int32_t format = KrGetFileFormat();
      // A workbook exported to PDF takes the document's export path.
      const bool sheetPdf = IsWorkbook() && KrIsPdfTarget(command);
      if (IsWorkbook() && !sheetPdf) {
        SheetSave(command);
      } else if (sheetPdf || SavesAsDocument(format)) {
        BeginRun();
        PostDeferredEngineCall(command, 1, 2, 0);
        SetTimerOptions(1, 1);
        KrMarkDocumentPending();
        // The save outcome travels to the host in the engine call, not in the job result, which
        // stays 1. A format that cannot be saved takes the last branch and reports 0.
        const int32_t saved = Call(Dispatcher().saveJob, command);
        SetTimerOptions(0, 0);
        PostEngineCall(262, 261, saved, CallbackOf(command), nullptr);
      } else {
        SetTimerOptions(0, 0);
        PostEngineCall(262, 261, 0, CallbackOf(command), nullptr);
      }
      break;
    }
    case 545:
      if (IsPdf()) Call(Engine().makePageThumbnail, command);
      return 1;
    case 816:
      if (!IsWorkbook()) return 0;
      SheetSave(command);
      break;
    case 817: {
      if (IsWorkbook()) {
        int32_t answer[4] = {Call(Dispatcher().sheetFileOperation, command), 0, 0, 0};
        PostEditResult(command, answer);
      }
      return 0;
    }
    case 1036:
      // The mode bits are set only around the slide step. The result of 1 lets the steps between
      // the switches run; the second switch then turns it into 0, so no completion follows.
      KrSetModeBits7_12_14(1);
      KrRunSlideObjectStep(command);
      KrSetModeBits7_12_14(0);
      result = 1;
      break;
    case 1542: {
      BeginRun();
      PostDeferredEngineCall(command, 1, 2, 0);
      SetTimerOptions(1, 1);
      const int32_t exported = Call(Engine().exportPdfJob, command);
      SetTimerOptions(0, 0);
      PostEngineCall(1552, 261, exported, CallbackOf(command), nullptr);
      if (!context->m_pDocument) return 0;
      // This value only decides whether the render loop below runs, because the default case of
      // the second switch replaces it with 1.
      result = exported;
      break;
    }
    case 1555:
      Call(Dispatcher().pdfAnnotationCount, command);
      return 0;
    default:
      if (ViewerMode1(doc) && IsPdf()) {
        result = 1;
      } else {
        KrGetPageImage(doc, doc ? doc->m_nCurPage : 0, command);
      }
      break;
  }

  // Post-processing. The open jobs may have replaced the document.
  doc = context->m_pDocument;
  KrDocumentViewState* view = ViewOf(doc);
  // The loop stops after eight rounds because the reflow path of KrGetPageImage does not itself
  // record the new size or zoom, so the check could go on answering 2. A null image ends it
  // sooner.
  if (result != 0 && doc && ViewerMode1(doc)) {
    // The viewer's item of the current page renders until it is current.
    for (int round = 0; round < 8 && KrNeedsPageRender(doc, doc->m_nCurPage, command);
         ++round) {
      if (!KrGetPageImage(doc, doc->m_nCurPage, command)) break;
    }
  }
  if (view && KrIsDocumentFlag1(doc)) {
    const int32_t pageHeight =
        static_cast<int32_t>(static_cast<int64_t>(view->nPageHeight) * view->nZoom / 10000);
    // A negative fraction means no scroll is waiting. With a scaled height of 3000 and a fraction
    // of 0.5 the offset is 1500, but a screen height of 2000 limits it to 1000. Resetting to -1
    // applies the fraction once.
    if (view->fScrollFraction >= 0) {
      view->nScrollY = static_cast<int32_t>(view->fScrollFraction * pageHeight);
      const int32_t screen = KrGetRotatedScreenHeight(doc->m_nRotation);
      if (pageHeight > screen) view->nScrollY = std::min(view->nScrollY, pageHeight - screen);
    }
    view->fScrollFraction = -1.0f;
  }
  // Time slicing is off during the second switch unless mode flag 0x4000 is set, and the saved
  // value is restored just before the return. An early return added in between would leave it off.
  const uint8_t wasSliced = job ? job->m_bTimeSliced : 0;
  if (job && !KrHasModeFlags(0x4000)) job->m_bTimeSliced = 0;
  switch (code) {
    case 0:
    case 1:
      SetTimerOptions(0, 0);
      // An open ends three ways here: 1 announces the document, 0 reports a failure, and a refusal
      // (-1) becomes 1 without either message, leaving the answer to the completion.
      if (result == 1) {
        // A new document starts with fresh view state (its address may be
        // an old document's).
        if (doc) KrResetViewState(doc);
        view = ViewOf(doc);
        int32_t laidOut[2] = {0, 0};
        if (view && ViewerGetLayoutScreenSize(doc, laidOut)) {
          view->nLaidOutWidth = laidOut[0];
          view->nLaidOutHeight = laidOut[1];
        }
        // A recorded width of 0 means no laid-out size is known. When the screen changed while the
        // document was opening, command 44 is queued with the present size to bring the layout up
        // to date.
        const int32_t cls = KrGetDocumentClass(doc);
        if (view && (cls == 1 || cls == 2 || cls == 3) && view->nLaidOutWidth != 0 &&
            (view->nLaidOutWidth != KrGetScreenWidth() ||
             view->nLaidOutHeight != KrGetScreenHeight())) {
          alignas(8) uint8_t rec[KrCommandSize(32)];
          KrInitCommand(rec, 0, sizeof rec, 44, CallbackOf(command));
          KrPutI32(KrPayload(rec), 0, KrGetScreenWidth());
          KrPutI32(KrPayload(rec), 4, KrGetScreenHeight());
          PostCommandMessage(reinterpret_cast<KrEngineCommand*>(rec), 1);
        }
        PostEngineNotify(command, 4);
        PostCallbackMessage(command, 1, doc ? doc->m_nCurPage : 0, KrGetPageCount());
        PostHostSync(0, reinterpret_cast<void*>(CallbackOf(command)));
        // The value 0x7fffffff marks the document as still loading, and the load-done command is
        // not posted. Any other answer, including the 0 of an uninstalled hook, posts command 339.
        if (Call(Dispatcher().resumePage) == 0x7fffffff) {
          if (doc) doc->m_bLoading = 1;
        } else {
          alignas(8) uint8_t rec[KrCommandSize(12)];
          KrInitCommand(rec, 0, sizeof rec, 339, CallbackOf(command));
          PostLoadDoneMessage(reinterpret_cast<KrEngineCommand*>(rec));
        }
      } else if (result == 0) {
        if (state) state->bOpenFailed = 1;
        // The host hears why: its answer carries the engine's open result
        // (the load-error code: -3 not a known kind, -4 unreadable or
        // damaged, -5 a password is needed, -22 the password is wrong, ...).
        const int32_t why = context->m_nOpenResult;
        // A failed open must not carry 0 or 1 to the host, so both become -1, while a code such as
        // -5 passes unchanged.
        PostCallbackMessage(command, why != 1 && why != 0 ? why : -1, 0, 0);
      } else {
        result = 1;
      }
      break;
    case 3:
      if (result && doc) AfterPageLoad(context, doc);
      result = 1;
      break;
    case 5:
      if (doc && !ViewerMode1(doc)) {
        const uint16_t type = command->nEventType;
        if (type >= 16 && type <= 19) {
          // The extent and zoom range are refreshed before the zoom is set. The message after it
          // reads the view's zoom again, so the host gets the value actually in force, not the
          // requested one.
          ViewerUpdatePageExtent(doc);
          ReadZoomRange(doc, context);
          Call(Engine().setZoom, static_cast<int32_t>(Half(command, 2)),
               static_cast<int32_t>(static_cast<int16_t>(Half(command, 0))), Word(command, 2),
               doc->m_nFocusX, doc->m_nFocusY);
          PostViewMessage(command, view ? view->nZoom : 0, 0, 0, 1);
        } else if (KrGetHostFormatCode() == 11 || ViewerHasPendingLayout(doc) ||
                   KrIsDocumentFlag1(doc)) {
          ViewerRepaint(doc);
        }
      }
      result = 1;
      break;
    case 12:
      // Message 17 carries the step's own result, so it has to go out before the result is
      // overwritten with 1.
      PostMessage17(command, result);
      if (doc) AfterPageLoad(context, doc);
      result = 1;
      break;
    case 13:
      PostSheetEngineEvent(command, state ? state->nActiveValue : 0);
      result = 1;
      break;
    case 14:
      if (Half(command, 0) == 6) {
        PostMessage14(command, 6, context->m_nOpenResult);
        result = 0;
      } else {
        result = 1;
      }
      break;
    case 16:
      SetTimerOptions(0, 0);
      // The notice goes out only for a non-zero print result with status 1 and view mode bit
      // 0x4000 clear. The print answer follows in every case.
      if (state && (state->nViewModeWord & 0x4000) == 0 && result != 0 &&
          context->m_status.nStatus == 1) {
        PostEngineNotify(command, 5);
      }
      PostPrintAnswer(command, result);
      break;
    case 23:
      if (doc) AfterPageLoad(context, doc);
      result = 1;
      break;
    case 25:
      // The host is told when no further screen image fits the heap.
      if (KrHeapIsLowForScreen(0)) PostCoreNotify(3);
      result = 1;
      break;
    case 257:
      // A workbook showing a sheet keeps its zoom: its view places the cell
      // position itself (no zoom floor of the page views applies to it).
      if (view && !(IsWorkbook() && doc->m_pPageRecord != nullptr)) {
        ReadZoomRange(doc, context);
        if (context->m_nZoomMin > 0 && view->nZoom < context->m_nZoomMin) {
          view->nZoom = context->m_nZoomMin;
        }
        if (state) state->nLastZoom = view->nZoom;
      }
      result = 1;
      break;
    case 1036:
      result = 0;
      break;
    default:
      result = 1;
      break;
  }
  // Only commands that went through the second switch get here; codes that returned early leave
  // the layout state as it was.
  if (view) view->nLayoutState = 2;
  if (job) job->m_bTimeSliced = wasSliced;
  return result;
}

// The context is used unchecked, so callers must pass a valid one, as FinishJobCommand does. The
// host is answered here only when the cached image does not already have the page's exact size.
int32_t FinishPdfJobCommand(KrThreadState*, KrEngineContext* context, KrEngineCommand* command) {
  KrDocView* doc = context->m_pDocument;
  if (!KrShowZoomPlaceholder(doc, context, command)) AnswerHost(command);
  ViewerReleaseDrawingBuffers();
  SignalRunningJob(context);
  return 1;
}

int32_t FinishJobCommand(KrThreadState* job, KrEngineContext* context, KrEngineCommand* command) {
  if (!context || !command) return 1;
  if (IsPdf()) return FinishPdfJobCommand(job, context, command);
  KrDocView* doc = context->m_pDocument;
  // Ordinary documents repaint unless the placeholder already fits exactly; Mode1 documents leave
  // the drawing to the viewer's job queue.
  if (!ViewerMode1(doc)) {
    if (doc && !KrShowZoomPlaceholder(doc, context, command)) ViewerRepaint(doc);
  } else {
    ViewerJobQueueDrawItem(doc, command);
  }
  PostHostSync(0, reinterpret_cast<void*>(CallbackOf(command)));
  if (command->nCode == 14 && Half(command, 0) == 3) PostMessage14(command, 3, 1);
  AnswerHost(command);
  ViewerReleaseDrawingBuffers();
  // The signal comes last, so a waiting job thread goes on only after the repaint, the host's
  // answer and the release of the drawing buffers.
  SignalRunningJob(context);
  return 1;
}
