// The GUI-event dispatcher: the single entry through which the host's
// commands reach the engine. It checks the engine state, runs the event's
// handler (or one of the cases it carries inline), and when work was queued
// either runs the queue at once on the host's thread or hands it to the
// engine loop.
#include <atomic>

#include "common/context/KibTry.h"
#include "common/context/KrEventQueue.h"
#include "pdf/PdfViewer.h"
#include "platform/BTime.h"
#include "thread/KrEngineLoopThread.h"
#include "thread/KrThreadManager.h"
#include "viewer/slides/KrSlideManager.h"
#include "viewer/slides/KrSlideShowDriving.h"
#include "viewer/events/CEventMacroMgr.h"
#include "viewer/dispatch/DispatchEngineEvent.h"
#include "viewer/dispatch/KrActionEvent.h"
#include "viewer/events/KrCheckEventAllowed.h"
#include "viewer/jobs/KrCommandHelpers.h"
#include "viewer/jobs/KrDispatchObserver.h"
#include "viewer/events/KrDispatcherPosts_p.h"
#include "viewer/dispatch/KrEditEventHandlers.h"
#include "viewer/dispatch/KrFamilyEventHandlers.h"
#include "viewer/engine/KrEngineStartup.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/events/KrGUIEvent.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/events/KrGuiEventType.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/engine/KrScreenCapture.h"
#include "viewer/dispatch/KrSearchControl.h"
#include "viewer/sheet/KrSheetChartEvents.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/records/ViewerFocusSpeech.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/screen/services/ViewerServices.h"
#include "viewer/state/KrContextAccess.h"

using namespace kr_handlers;

namespace {

std::atomic<KrGUIEventHook> g_hook{nullptr};

void ExpireDocumentHint() { KrExpireDocumentHint(); }

bool IsPdf() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }
bool IsWorkbook() {
  const int32_t format = KrGetFileFormat();
  return format == 10 || format == 19;
}

void SendIdle(KrEventProcessFn callback) { NotifyHostBusy(false, 0, callback, 0); }
void SendBusy(KrEventProcessFn callback) { NotifyHostBusy(true, 0, callback, 0); }

// The 12-byte record that the dispatcher's own host messages answer.
struct ShortCommand {
  Command<12> rec;
  ShortCommand(uint16_t code, uint16_t eventType, KrEventProcessFn callback)
      : rec(code, eventType, callback) {}
  KrEngineCommand* get() { return rec.get(); }
};

// The close that the engine asked the host side for.
void RunRequestedClose(KrEngineContext* ctx, KrEventProcessFn callback) {
  KrCleanEngineTempFolder();
  KrCloseDocument();
  SendIdle(callback);
  PostEngineCall(KR_GUIEVENT_TIMER, 19, 0, callback, nullptr);
  ctx->m_bClosePending = 0;
}

void SendStatusMessage(KrEngineContext* ctx, KrEventProcessFn callback) {
  ctx->m_bStatusPending = 0;
  ShortCommand status(0, KR_GUIEVENT_OPEN, callback);
  PostEngineNotify(status.get(), 5);
}

// Runs every queued command on the host's thread, oldest first.
void DrainOnHost(KrEngineContext* ctx, KrEventProcessFn callback) {
  KrThreadState* host = KrGetCurrentThreadRecord(KrContextThreadManager(ctx));
  while (KrEngineCommand* command = KrQueuePop()) {
    // A command that fails unwinds to this point; the next one still runs.
    KrNotifyDispatchObserver(command);
    KrWithRecoveryPoint([&] {
      DispatchEngineEvent(ctx, command, host);
      KrRenderAfterCommand(ctx, command);
    });
    KrFreeRecord(command);
    if (ctx->m_bClosePending) {
      KrQueueClear();
      RunRequestedClose(ctx, callback);
    } else if (ctx->m_bStatusPending) {
      SendStatusMessage(ctx, callback);
    }
  }
}

// Common tail of every event.
int32_t Tail(KrEngineContext* ctx, int32_t status, bool drain, KrEventProcessFn callback) {
  if (ctx->m_bClosePending && KrIsOnHostSide()) {
    RunRequestedClose(ctx, callback);
    return status;
  }
  if (!drain) return status;
  if (KrIsWorkerBusy(0)) return -257;  // the running engine loop takes the command
  SendBusy(callback);
  ctx->m_nLastTick = BGetTickCount();
  const KrEngineCommand* newest = KrQueuePeekNewest();
  if (!newest || newest->nCode == 13 || newest->nCode == 14) {
    // Searches run on the engine loop under time slices.
    if (KrThreadHolder* holder = KrNewEngineThread(ctx, 0)) {
      KrStartEngineThread(KrContextThreadManager(ctx), holder);
    }
    return status;
  }
  DrainOnHost(ctx, callback);
  return status;
}

// Posts a 12-byte command of the dispatcher's own: 1 when queued.
bool PostShort(uint16_t code, uint16_t eventType, KrEventProcessFn callback) {
  return Command<12>(code, eventType, callback).post() == kOk;
}

int32_t TimerTick(KrEngineContext* ctx, void* event, KrEventProcessFn callback, bool& drain) {
  const int32_t kind = KrGetI32(event, 4);
  if (kind == 1) {
    if (!KrIsSlideShow(1)) {
      KrSetSlideShowTimer(0);
      PostEngineCall(KR_GUIEVENT_TIMER, 1041, 0, callback, nullptr);
      return kOk;
    }
    uint8_t flag = 0;
    const int32_t status = ProcessActionEvent(&flag, &ctx->m_gesture, callback);
    drain = flag != 0;
    return status;
  }
  if (kind == 2) {
    ShortCommand action(37, KR_GUIEVENT_TIMER, callback);
    if (KrFillSlideShowAction(action.get())) PostEngineCall5(action.get(), 0, 0);
    return kOk;
  }
  if (kind != 0) return kOk;

  const uint32_t now = BGetTickCount();
  // Ticks count microseconds; the budget and the loading step take the time
  // since the last tick in milliseconds.
  const uint32_t elapsedMs = (now - ctx->m_nLastTick) / 1000u;
  if (KrIsEngineWorkPending()) {
    int32_t budget = 20;
    if (ctx->m_bTimerEngineCall && ctx->m_nViewLock != 1) {
      ShortCommand call(0, KR_GUIEVENT_TIMER, callback);
      PostDeferredEngineCall(call.get(), ctx->m_nTimerEngineCallArg, 3, -1);
      budget = KrTimerSliceBudget(elapsedMs);
    }
    KrPumpEngine(budget);
    ExpireDocumentHint();
    if (ctx->m_bClosePending && KrIsOnHostSide()) {
      RunRequestedClose(ctx, callback);
    } else if (ctx->m_bStatusPending) {
      SendStatusMessage(ctx, callback);
    } else {
      // Periodic position notices run while a job works on a loaded
      // document: the first tick that finds one wanted starts the stamp,
      // the notices then follow at a growing interval; a tick that finds
      // none wanted stops them.
      KrDocView* doc = Document();
      if (doc) doc->m_bWantsNotify = KrWantsPeriodicNotify(doc) ? 1 : 0;
      if (!doc || !doc->m_bWantsNotify) {
        ctx->m_nNotifyStamp = 0;
      } else if (ctx->m_nNotifyStamp == 0) {
        ctx->m_nNotifyStamp = now != 0 ? now : 1;
        ctx->m_nNotifyInterval = 100;
      } else if (BGetElapsedTime(ctx->m_nNotifyStamp) >= ctx->m_nNotifyInterval) {
        ShortCommand notice(0, KR_GUIEVENT_TIMER, callback);
        PostTimerNotify(notice.get());
        ctx->m_nNotifyInterval =
            ctx->m_nNotifyInterval + 100 > 800 ? 800 : ctx->m_nNotifyInterval + 100;
        ctx->m_nNotifyStamp = BGetTickCount();
      }
    }
    return kOk;
  }

  // Idle tick.
  if (!IsReady()) {
    SendIdle(callback);
    return kOk;
  }
  ExpireDocumentHint();
  KrDocView* doc = Document();
  if (ctx->m_gesture.nType != 0 && !KrIsSlideShow(1)) {
    uint8_t flag = 0;
    const int32_t status = ProcessActionEvent(&flag, &ctx->m_gesture, callback);
    drain = flag != 0;
    return status;
  }
  if (doc && (doc->m_wFlags & kDocViewRestricted) && doc->m_pFocusState && doc->m_wDocKind != 16) {
    // The focus reading mode's ticker: 1 it scrolled or the next item came,
    // 2 nothing plays.
    return FocusTick(doc) == -1 ? 2 : 1;
  }
  if (IsPdf()) {
    if (!PdfViewerHandleEvent(event, callback)) {
      const int32_t state = PdfViewerQuery(8, 14, 0, -1, nullptr);
      if (state & 1) {
        drain = PostShort(57, KR_GUIEVENT_TIMER, callback);
      } else if (state & 2) {
        if (!KrIsWorkerBusy(1) && !KrIsWorkerBusy(2)) drain = KrPostRefresh(callback) == kOk;
      } else if (KrIsPageThumbnailRequested()) {
        drain = KrPostPendingPageThumbnail(callback) == kOk;
      } else if (PdfViewerQuery(33, 0, 0, -1, nullptr) != 3) {
        SendIdle(callback);
      }
    }
    return kOk;
  }
  if (ctx->m_bProgressiveLoading && doc->m_bLoading && !doc->m_bLoadFinished) {
    drain = KrPostLoadingStep(elapsedMs, callback) == kOk;
    ctx->m_nLastTick = now;
    return kOk;
  }
  if (ViewerDocIsRestricted(doc) && ViewerHasSubView(doc)) {
    if (KrRunSubViewStep() != 1) SendIdle(callback);
    const int32_t subKind = ViewerSubViewKind(doc);
    if (subKind == 100 || subKind == 400) PostEngineCall(KR_GUIEVENT_39, 22, 0, callback, nullptr);
    ShortCommand screen(8, KR_GUIEVENT_39, callback);
    PostEngineCall5(screen.get(), 0, 0);
    return kOk;
  }
  if (ViewerGetLaidOutPages(doc, 0) != 0x7FFFFFFF) {
    if (ViewerHasMoreLayout(doc)) {
      drain = KrPostRefresh(callback) == kOk;
    } else if (KrIsPageThumbnailRequested()) {
      drain = KrPostPendingPageThumbnail(callback) == kOk;
    } else if (IsWorkbook() && ViewerSheetsPending(doc)) {
      drain = KrPostWorkbookStep(callback) == kOk;
    } else {
      // Nothing else waits: the page cache reads one more page around the
      // current one (a page at a time, so the next event is not held up).
      ViewerFillPageCache(doc);
      SendIdle(callback);
    }
    return kOk;
  }
  const int32_t format = KrGetFileFormat();
  if (format != 10 && !(format == 19 && doc->m_bLoadFinished)) {
    drain = KrPostPageStep(doc->m_nCurPage + 1, callback) == kOk;
  } else {
    SendIdle(callback);
  }
  return kOk;
}

// Scrolls by file format: workbooks turn arrows into caret moves, the PDF
// viewer takes its own keys.
int32_t ScrollByFormat(void* event, KrEventProcessFn callback, bool& drain) {
  const uint16_t type = EvType(event);
  if (IsWorkbook()) {
    if (type == KR_GUIEVENT_SCROLL_DRAG || type == KR_GUIEVENT_SCROLL_POINT) {
      const int32_t status = KrHandleScrollBy(event, callback);
      drain = status == kOk;
      return status;
    }
    uint8_t caret[16] = {};
    const uint16_t caretType =
        type <= KR_GUIEVENT_SCROLL_RIGHT
            ? static_cast<uint16_t>(KR_GUIEVENT_CARET_UP + type - KR_GUIEVENT_SCROLL_UP)
            : uint16_t{65535};
    KrPutU16(caret, 0, caretType);
    const int32_t status = KrHandleCaret(caret, callback);
    drain = status == kOk;
    return status;
  }
  if (IsPdf() && type != KR_GUIEVENT_SCROLL_DRAG) {
    SendBusy(callback);
    PdfViewerHandleEvent(event, callback);
    return kOk;
  }
  const int32_t status = KrHandleScroll(event, callback);
  drain = status == kOk;
  return status;
}

// The handler of a type that only posts (no inline work); null for types
// this build does not serve.
using Handler = int32_t (*)(void*, KrEventProcessFn);

Handler HandlerOf(uint16_t type) {
  // The sheet, document-chart and PDF families keep a table of their own.
  if (Handler family = KrFamilyHandlerOf(type)) return family;
  if (KrIsSheetChartEvent(type)) return KrHandleSheetChart;
  if (type >= 5 && type <= 11) return KrHandleMovePage;
  if ((type >= 12 && type <= 20) || type == 29) return KrHandleZoom;
  if (type == 28) return KrHandleScrollBy;
  if (type >= 30 && type <= 32) return KrHandleRotatePage;
  if (type >= 256 && type <= 260) return KrHandleChangeViewMode;
  if ((type >= 272 && type <= 283) || type == 344) return KrHandleCaret;
  if (KrIsEditEvent(type)) return KrHandleEditEvent;
  if (KrIsSlideShowEvent(type)) return KrHandleSlideShowEvent;
  if (KrIsSlideManagerEvent(type)) return KrHandleSlideManagerEvent;
  switch (type) {
    case KR_GUIEVENT_OPEN:
      return KrHandleOpen;
    case KR_GUIEVENT_OPEN_EX:
      return KrHandleOpenEx;
    case KR_GUIEVENT_33:
      return KrHandleScreenChange33;
    case KR_GUIEVENT_39:
      return KrHandle39;
    case KR_GUIEVENT_PRINT:
      return KrHandlePrint;
    case KR_GUIEVENT_CHANGE_SCREEN:
      return KrHandleChangeScreen;
    case KR_GUIEVENT_FIND_WORD:
      return KrHandleFindWord;
    case KR_GUIEVENT_HYPERLINK:
      return KrHandleHyperlink;
    case KR_GUIEVENT_THUMBNAIL:
      return KrHandleThumbnail;
    case KR_GUIEVENT_BOOKCLIP:
      return KrHandleBookClip;
    case KR_GUIEVENT_SCROLL_FIT_WIDTH:
      return KrHandleScrollFitWidth;
    case 107:
      return KrHandleDisplayScale;
    case KR_GUIEVENT_NEW_DOCUMENT:
      return KrHandleNewDocument;
    case KR_GUIEVENT_SAVE_DOCUMENT:
      return KrHandleSaveDocument;
    case KR_GUIEVENT_SCREEN_MODE:
    case KR_GUIEVENT_SCREEN_MODE_B:
    case 304:
    case 356:
    case KR_GUIEVENT_EDIT_PAGE_REDRAW:
    case KR_GUIEVENT_POPUP_OFFSET:
    case KR_GUIEVENT_NO_MARGIN_VIEW:
    case KR_GUIEVENT_CLEAR_FRAME_SET:
    case KR_GUIEVENT_SET_GUIDES:
    case KR_GUIEVENT_SET_PAGE_MODE:
      return KrHandlePlainView;
    case KR_GUIEVENT_BOOKMARK_EDITOR:
      return KrHandleBookmarkEditor;
    case KR_GUIEVENT_HYPERLINK_EDITOR:
      return KrHandleHyperlinkEditor;
    case KR_GUIEVENT_PAGE_THUMBNAIL:
      return KrHandlePageThumbnail;
    case 57:
      return KrHandleReadingText;
    case 71:
      return KrHandleMarkSegment;
    case 594:
      return KrHandleMatchList;
    default:
      return nullptr;
  }
}

int32_t Dispatch(KrEngineContext* ctx, void* event, KrEventProcessFn callback) {
  const uint16_t type = EvType(event);
  bool drain = false;
  int32_t status = kOk;
  switch (type) {
    case KR_GUIEVENT_INITIALIZE:
      return KrEngineStartup(event, callback);
    case KR_GUIEVENT_FINALIZE:
      if (KrGetU16(event, 2) != 0) {
        KrCloseDocument();
        NotifyHostClosed(KR_GUIEVENT_FINALIZE, callback);
      }
      KrEngineFinalize();
      SendIdle(callback);
      NotifyHostFinalized(callback);
      return kOk;
    case KR_GUIEVENT_CLOSE:
      if (KrIsOnHostSide()) {
        KrCloseDocument();
        ctx->m_bSuspended = 0;
      }
      SendIdle(callback);
      NotifyHostClosed(KR_GUIEVENT_CLOSE, callback);
      break;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case KR_GUIEVENT_SCROLL_POINT:
      status = ScrollByFormat(event, callback, drain);
      break;
    case KR_GUIEVENT_BOOKMARK_ONOFF:
    case KR_GUIEVENT_BOOKMARK_SAVE:
    case KR_GUIEVENT_BOOKMARK_APPLY:
    case KR_GUIEVENT_BOOKMARK_REMOVE:
      status = KrHandleBookmark(event, callback);
      drain = status == kOk;
      // Switching the display off before a document is open is not an error.
      if (type == KR_GUIEVENT_BOOKMARK_ONOFF && status == kNotReady) status = kOk;
      break;
    case KR_GUIEVENT_38:
    case KR_GUIEVENT_41:
      status = kRefused;
      break;
    case KR_GUIEVENT_PAGE_MAP:
    case KR_GUIEVENT_PAGE_MAP_B:
      status = KrHandlePageMap(event, callback);
      if (status == kOk) drain = KrGetU8(event, 4) != 0;
      break;
    case KR_GUIEVENT_SEARCH:
      status = IsWorkbook() ? KrHandleSheetFindReplace(event, callback)
                            : KrHandleSearch(event, callback);
      drain = status == kOk;
      break;
    case 593:
      status = KrHandleSearchSameText(event, callback, IsWorkbook());
      drain = status == kOk;
      break;
    case KR_GUIEVENT_TIMER:
      status = TimerTick(ctx, event, callback, drain);
      break;
    case KR_GUIEVENT_SUSPEND:
      ctx->m_bSuspended = 1;
      SendIdle(callback);
      break;
    case KR_GUIEVENT_RESUME:
      ctx->m_bSuspended = 0;
      SendBusy(callback);
      ctx->m_nLastTick = BGetTickCount();
      break;
    case KR_GUIEVENT_CANCEL:
      KrCancelWork();
      NotifyHostCancelled(callback);
      break;
    case KR_GUIEVENT_REDRAW:
      if (ThumbnailBusy(ctx) || !IsReady()) {
        status = kRefused;
      } else if (PostShort(17, KR_GUIEVENT_REDRAW, callback)) {
        drain = true;
      } else {
        status = kNotQueued;
      }
      break;
    case KR_GUIEVENT_SEARCH_STOP:
      KrStopSearch();
      if (KrHasSearchResult()) {
        const int32_t cls = KrGetDocumentClass(Document());
        drain = cls == 1 || cls == 3 ? PostShort(522, KR_GUIEVENT_SEARCH_STOP, callback)
                                     : PostShort(17, KR_GUIEVENT_SEARCH_STOP, callback);
      }
      break;
    case KR_GUIEVENT_FLICK:
      if (KrGetFileFormat() == 17) break;
      status = KrHandleFlick(event, callback);
      drain = status == kOk;
      break;
    case KR_GUIEVENT_HID_ACTION:
      if (!IsPdf()) {
        status = KrHandleHardwareKey(event, callback);
        drain = status == kOk;
        break;
      }
      SendBusy(callback);
      PdfViewerHandleEvent(event, callback);
      if (PdfViewerQuery(8, 14, 0, -1, nullptr) & 1) {
        drain = PostShort(57, KR_GUIEVENT_TIMER, callback);
      }
      break;
    case KR_GUIEVENT_MACRO:
      status = B_EventMacro(event, callback);
      break;
    case KR_GUIEVENT_SCREEN_CAPTURE:
      status = KrSaveScreenCapture(event);
      break;
    default: {
      Handler handler = HandlerOf(type);
      // Events only the PDF viewer serves (its pen mode, the edit tool).
      if (!handler && IsPdf() && PdfViewerHandleEvent(event, callback)) break;
      if (!handler) {
        status = kNotReady;  // unknown, or a family this build does not serve
        break;
      }
      status = handler(event, callback);
      drain = status == kOk;
      break;
    }
  }
  return Tail(ctx, status, drain, callback);
}

}  // namespace

void KrSetGUIEventHook(KrGUIEventHook hook) { g_hook.store(hook, std::memory_order_release); }

int32_t KrSetGUIEvent(void* record, KrEventProcessFn callback) {
  if (!record) return -259;
  if (KrGUIEventHook hook = g_hook.load(std::memory_order_acquire)) {
    if (const int32_t answer = hook(record, callback)) return answer;
  }
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return -256;
  // A host callback that calls back while the engine delivers a message to
  // it would run engine code in the middle of engine code.
  if (const int32_t refused = KrRefuseWhileDelivering()) return refused;
  const uint16_t type = EvType(record);
  const int32_t allowed = KrCheckEventAllowed(type);
  if (allowed != 1) return allowed;
  if (type > kKrGuiEventTypeMax) return -259;
  // Called from the engine's own work (a recovery point armed), the event
  // leaves its failures to that work. Straight from the host, a raise or an
  // exhausted heap in its handler (a page drawn for a touch that runs out of
  // memory) ends only this event at the recovery point armed here, and the
  // event answers kUnwound; nothing else is reported to the host. Each
  // command the event drains keeps its own recovery point.
  if (KrHasRecoveryPoint()) return Dispatch(ctx, record, callback);
  constexpr int32_t kUnwound = -1;
  int32_t status = kUnwound;
  if (KrWithRecoveryPoint([&] { status = Dispatch(ctx, record, callback); }) == 0) return status;
  SendIdle(callback);  // a busy notice may have gone out before the failure
  return kUnwound;
}
