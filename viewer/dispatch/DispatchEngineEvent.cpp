#include "viewer/dispatch/DispatchEngineEvent.h"

#include "viewer/screen/zoom/ContinuousLayout.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEventQueue.h"
#include "common/services/KrUnits.h"
#include "image/KrDib.h"
#include "pdf/PdfViewer.h"
#include "platform/BTime.h"
#include "thread/KrEngineLoopThread.h"
#include "thread/KrThreadHolder.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/screen/services/KrBookmarkEntries.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "viewer/kwp/PaintKwpPendingLayout.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/sheet/KrDocumentCharts.h"
#include "viewer/events/KrDispatcherPosts_p.h"
#include "viewer/dispatch/KrGestureSteps.h"
#include "viewer/dispatch/KrScreenChange.h"
#include "viewer/dispatch/PaintKwpPen.h"
#include "viewer/dispatch/KrStripEvents.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/dispatch/KrSearchControl.h"
#include "viewer/sheet/SheetViewZoom.h"
#include "viewer/screen/records/ViewerFocusSpeech.h"
#include "viewer/views/ViewerFormatPreview.h"
#include "viewer/screen/records/ViewerGridWindow.h"
#include "viewer/views/ViewerJobQueue.h"
#include "viewer/slides/KrSlideShowDriving.h"

using namespace kr_commands;

namespace {

// The code of the command being dispatched and of the one before it (the
// engine loop and the host's drain take turns with the queue).
std::atomic<uint16_t> g_codeNow{0};
std::atomic<uint16_t> g_codeBefore{0};

// The engine loop's record when `record` is it (only the engine loop has an
// event to wait on; the host side has none and skips the wait).
KrEngineLoopThread* EngineLoopOf(KrEngineContext* ctx, KrThreadState* record) {
  KrThreadHolder* holder = ctx->m_threadSlots[0].pHolder;
  if (!record || !holder || holder->pRecord != record) return nullptr;
  return static_cast<KrEngineLoopThread*>(record);
}

void WaitOnEngineLoop(KrEngineContext* ctx, KrThreadState* record) {
  if (KrEngineLoopThread* loop = EngineLoopOf(ctx, record)) loop->m_event.wait();
}

KrEventProcessFn CallbackOf(const KrEngineCommand* command) { return command->pfnCallback; }

// Code 3.
void PageMove(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command) {
  BeginRun();
  KrHasSearchResult();
  if (IsPdf()) {
    PdfViewerRunCommand(command);
    return;
  }
  const int32_t cls = KrGetDocumentClass(doc);
  const int32_t target = Word(command, 1);
  if (cls == 1 || cls == 3) {
    KrStopFlaggedJob();
    if (KrMoveToPage(target, Word(command, 2)) == 1) {
      PostCallbackMessage(command, 1, target, KrGetPageCount());
      AnswerHost(command);
    }
    return;
  }
  KrDocumentViewState* view = ViewOf(doc);
  if (ViewerMode1(doc)) {
    ViewerReleasePageImage(doc);
    view->pPageImage = nullptr;
    ViewerMovePage(doc, target);
    // The host hears the page the viewer shows (a target past the end
    // shows the last page).
    PostCallbackMessage(command, 1, doc->m_nCurPage, KrGetPageCount());
    if (ViewerUsesPageImage(doc)) PostViewMessage(command, view->nZoom, 0, 0, 0);
    QueueToViewer(doc, command);
    return;
  }
  if (!KrCanStartJob()) return;
  const int32_t oldPage = doc->m_nCurPage;
  if (target != 0) {
    doc->m_nCurPage = target;
    ctx->m_nCurrentPage = target;
  }
  KrDropPageImage(doc);
  if (ViewerUsesPageImage(doc)) {
    const int32_t page = doc->m_nCurPage;
    if (view->pCurrentPageList && doc->m_pPageBoxTable && page >= 1 &&
        page <= doc->m_nPageBoxCount) {
      const int32_t* entry = doc->m_pPageBoxTable + (page - 1) * 9;
      if (entry[2] != 0 && entry[3] != 0) {
        view->nPageWidth = entry[2];
        view->nPageHeight = entry[3];
        ViewerUpdatePageExtent(doc);
      }
    }
  }
  KrStopWorkerThread(2, 2);
  const int32_t gesture = ctx->m_gesture.nType;
  if (gesture >= 6 && gesture <= 9) {
    PostAnimatedScroll(command, oldPage, doc->m_nCurPage);
    KrClearGestureRequest();
  } else {
    ViewerResetFrameList(doc);
    KrShowZoomPlaceholder(doc, ctx, command);
  }
  PostCallbackMessage(command, 1, target, KrGetPageCount());
  KrDropPageImage(doc);
  std::memset(view->imageRect, 0, sizeof view->imageRect);
  if (doc->m_nCurPage != oldPage && KrCanStartJob()) {
    KrStopWorkerThread(2, 2);
    view->pCurrentPageList = nullptr;  // the viewer owns and frees the list
  }
  PostViewMessage(command, view->nZoom, 0, 0, 0);
  KrHandBack();
  StartJob(command);
}

// Code 4.
void PagePreparation(KrEngineContext* ctx, KrEngineCommand* command, KrThreadState* record) {
  if (ctx->m_ThumbRequest.nState == 5) {
    if (KrIsWorkerBusy(1)) {
      if (IsPdf()) PdfViewerQuery(2, 0, 0, -1, nullptr);
      if (IsDocumentLoading()) {
        WaitOnEngineLoop(ctx, record);
      } else {
        KrStopWorkerThread(1, 2);
      }
    } else if (KrIsWorkerBusy(2)) {
      WaitOnEngineLoop(ctx, record);
    }
  }
  if (KrIsWorkerBusy(1)) return;
  if (KrThreadHolder* holder = KrNewPageThread(ctx, 1, Word(command, 1), CallbackOf(command))) {
    KrStartEngineThread(KrContextThreadManager(ctx), holder);
  }
}

// Code 5.
void ZoomAndViewMode(KrDocView* doc, KrEngineCommand* command) {
  KrCommandState* state = KrCurrentCommandState();
  KrDocumentViewState* view = ViewOf(doc);
  const uint16_t type = command->nEventType;
  const int32_t cls = KrGetDocumentClass(doc);
  const int32_t host = KrGetHostFormatCode();
  if (cls == 0 && (host == 1 || host == 19) && state && state->nScreenModeByte != 0) {
    int32_t mode;
    if (type >= 16 && type <= 19) {
      mode = 0;
    } else if (type == 20 || type == 29) {
      mode = KrCanEditDocument() ? 0 : 1;
    } else {
      mode = KrCanEditDocument() ? 1 : 0;
    }
    // The switch keeps the mode it takes; a refused switch leaves it.
    ViewerSetJobQueueMode(doc, mode);
  }
  if (ViewerMode1(doc)) {
    ViewerZoomEntry(doc, command);
    QueueToViewer(doc, command);
    return;
  }
  const uint16_t flagsBefore = doc->m_wFlags;
  int32_t answer = 0;
  int32_t changed = 0;
  bool other = false;
  if (type == 15) {
    KrRunViewModeHandler(command);
  } else if (type >= 16 && type <= 19 && !KrCanEditDocument() &&
             !(KrGetHostFormatCode() != 12 && KrIsSelectionActive())) {
    other = true;
  } else if ((type >= 16 && type <= 20) || type == 29) {
    changed = KrRunViewModeChange(command);
  } else {
    other = true;
  }
  if (other) {
    answer = KrSetZoom(Half(command, 2), static_cast<int16_t>(Half(command, 0)), Word(command, 2),
                       doc->m_nFocusX, doc->m_nFocusY);
  }
  if (cls == 1 || cls == 3 || cls == 2) {
    if (answer) AnswerHost(command);
    return;
  }
  if (cls == 5) {
    if (answer) {
      if (IsPdf()) {
        PdfViewerQuery(28, Word(command, 1), static_cast<int16_t>(Half(command, 0)), -1, nullptr);
      } else {
        AnswerHost(command);
      }
    }
    return;
  }
  if (IsPdf() && answer) {
    PdfViewerQuery(28, Word(command, 1), static_cast<int16_t>(Half(command, 0)), -1, nullptr);
    return;
  }
  if (((flagsBefore ^ doc->m_wFlags) & 2) == 0) PostViewMessage(command, view->nZoom, 0, 0, 1);
  if (changed || KrIsDocumentFlag1(doc)) KrDropPageImage(doc);
  StartJob(command);
}

// Code 6.
void Scroll(KrDocView* doc, KrEngineCommand* command) {
  int32_t point[2] = {0, 0};
  if (!KrScrollView(Half(command, 0), Half(command, 2), Word(command, 2), Word(command, 3),
                    Word(command, 4), point)) {
    return;
  }
  const int32_t cls = KrGetDocumentClass(doc);
  if (cls == 1 || cls == 2 || cls == 3) {
    AnswerHost(command);
    return;
  }
  const KrDocumentViewState* view = ViewOf(doc);
  const bool repaintAll = view->repaintRect[0] == -1 && view->repaintRect[1] == -1 &&
                          view->repaintRect[2] == -1 && view->repaintRect[3] == -1;
  if (point[0] != 0 || point[1] != 0 || repaintAll) {
    StartJob(command);
  } else {
    AnswerHost(command);
  }
}

// Code 7.
void Rotate(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command) {
  if (ViewerMode1(doc)) {
    ViewerRotateEntry(doc, command);
    QueueToViewer(doc, command);
    return;
  }
  KrDocumentViewState* view = ViewOf(doc);
  const int32_t z0 = view->nZoom;
  const int32_t f0 = ViewerGetFitZoom(doc, 0);
  if (TurnByCommand(command) == -1) return;
  // A document shown at fit width stays at fit width.
  if (z0 == f0) view->nZoom = ViewerGetFitZoom(doc, 0);
  (void)ctx;
  view->nScrollAnchor[0] = view->nScrollAnchor[1] = -1;
  StopSlot1UnlessLoading();
  PostViewMessage(command, view->nZoom, 0, 0, 1);
  if (KrIsDocumentFlag1(doc)) KrDropPageImage(doc);
  StartJob(command);
}

// Code 8: keeps the same relative position at the top left of a PDF view.
void ScreenChange(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command) {
  const bool pdf = IsPdf();
  int32_t before[4] = {0, 0, 0, 0};
  int32_t after[4] = {0, 0, 0, 0};
  if (pdf) PdfViewerQuery(17, 0, 0, -1, before);
  ApplyScreenChange(ctx, doc, command, doc);
  if (!pdf) return;
  PdfViewerQuery(17, 0, 0, -1, after);
  if (before[2] == 0 || before[3] == 0) return;
  const auto dx =
      static_cast<int32_t>(static_cast<double>(before[0]) * after[2] / before[2] - after[0]);
  const auto dy =
      static_cast<int32_t>(static_cast<double>(before[1]) * after[3] / before[3] - after[1]);
  PdfViewerQuery(12, dx, dy, -1, nullptr);
}

// Code 12.
void Bookmark(KrEngineContext* ctx, KrEngineCommand* command) {
  switch (command->nEventType) {
    case 34:
      ctx->m_bBookmarkDisplay = Byte(command, 0);
      PostMessage17(command, ctx->m_bBookmarkDisplay);
      break;
    case 35:
      PostMessage17(command, KrSaveBookmarkPosition());
      break;
    case 36:
      StartJob(command);
      break;
    case 37: {
      // The name follows the mode byte; it is read no further than the record.
      char name[1028] = {};
      const size_t room = command->nLength > kKrCommandPayloadOffset + 1
                              ? command->nLength - kKrCommandPayloadOffset - 1
                              : 0;
      const size_t limit = room < sizeof name - 1 ? room : sizeof name - 1;
      const auto* text = reinterpret_cast<const char*>(KrPayload(command) + 1);
      size_t n = 0;
      while (n < limit && text[n]) ++n;
      std::memcpy(name, text, n);
      PostMessage17(command, KrDeleteBookmarkLable(Byte(command, 0), name));
      break;
    }
    default:
      break;
  }
}

// Code 14.
void Internal14(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command,
                KrThreadState* record) {
  const uint16_t mode = Half(command, 0);
  const KrDocumentViewState* view = ViewOf(doc);
  if (mode != 0 && mode != 6 && (!view || !view->pCurrentPageList)) {
    if (!KrIsWorkerBusy(2)) StartJob(command);
    WaitOnEngineLoop(ctx, record);
  }
  if (mode == 3 || mode == 6) {
    StartJob(command);
    return;
  }
  const int32_t result = 0;  // modes 1, 2, 4 and 5 have fixed entry points answering 0
  PostMessage14(command, mode, result);
  if (result != 0) AnswerHost(command);
}

// Code 16: the print job.
void Print(KrEngineCommand* command) {
  BeginRun();
  PostDeferredEngineCall(command, 2, 2, 0);
  if (KrCommandState* state = KrCurrentCommandState()) {
    state->nTimerOption[0] = 1;
    state->nTimerOption[1] = 2;
    state->nPrintMode = Half(command, 0);
    state->nViewModeWord = Word(command, 1036 / 4 + 1);
    state->nPrintWords[0] = Word(command, 1040 / 4 + 1);
    // The host's thumbnail-flag word scaled by 100, saturated: any word is
    // possible from the host.
    state->nPrintWords[1] = static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{Word(command, 1044 / 4 + 1)} * 100, INT32_MIN, INT32_MAX));
  }
  StartJob(command);
}

// Code 17.
void Redraw(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command) {
  if (ctx->m_ThumbRequest.nState == 2) ctx->m_ThumbRequest.nState = 0;
  if (ViewerMode1(doc)) {
    ViewerRedrawEntry(doc, command);
    QueueToViewer(doc, command);
    return;
  }
  const uint16_t type = command->nEventType;
  if (type == 51 || type == 54) {
    ViewerClearFrames(doc);
    StartJob(command);
    return;
  }
  if (!KrIsWorkerBusy(2) && ctx->m_gesture.nType == 0 && !ViewerIsContinuous(doc) &&
      doc->m_bPagePrepResult == 0) {
    PostHostSync(0, reinterpret_cast<void*>(CallbackOf(command)));
    AnswerHost(command);
  }
}

// Code 30: the velocity is rotated into page terms and snapped to an axis
// when it is within 20 degrees of one.
void Flick(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command) {
  if (IsPdf()) {
    PdfViewerRunCommand(command);
    return;
  }
  double x = Word(command, 1);
  double y = Word(command, 2);
  const double a = -doc->m_nRotation * 3.1415927 / 180.0;
  const double rx = x * std::cos(a) - y * std::sin(a);
  const double ry = x * std::sin(a) + y * std::cos(a);
  x = std::lround(rx);
  y = std::lround(ry);
  KrVector3 dir{x, y, 0};
  NormalizeVector3(&dir);
  auto angleTo = [&](double ux, double uy) {
    return std::acos(std::fmax(-1.0, std::fmin(1.0, dir.x * ux + dir.y * uy))) * 180 / 3.1415927;
  };
  if (angleTo(-1, 0) < 20 || angleTo(1, 0) < 20) {
    y = 0;
  } else if (angleTo(0, -1) < 20 || angleTo(0, 1) < 20) {
    x = 0;
  }
  PutWord(command, 1, static_cast<int32_t>(x));
  PutWord(command, 2, static_cast<int32_t>(y));
  const int32_t cls = KrGetDocumentClass(doc);
  KrCommandState* state = KrCurrentCommandState();
  if (cls == 0) {
    if (state) FlickGestureStep(doc, &state->flick, command);
    return;
  }
  // During a slide show a flick steps the show: the larger component
  // decides (the horizontal one only when strictly larger), forward for a
  // positive value, back for a negative one.
  if ((cls == 1 || cls == 3) && KrIsSlideShowing() != 0) {
    const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    const int32_t v = std::abs(ix) > std::abs(iy) ? ix : iy;
    if (v == 0) return;
    std::vector<uint8_t> play(KrCommandSize(28));  // the show command: action, slide, value, flag
    KrInitCommand(play.data(), 1038, static_cast<uint16_t>(play.size()), command->nEventType, command->pfnCallback);
    KrPutI32(KrPayload(play.data()), 0, v > 0 ? 2 : 1);  // next, previous
    KrPutI32(KrPayload(play.data()), 4, 0);
    KrPutI32(KrPayload(play.data()), 8, -1);
    KrStopFlaggedJob();
    int32_t answer = 0;
    KrWithRecoveryPoint([&] { answer = KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(play.data())) & 0xFF; });
    if (answer) {
      ViewerUpdateAfterEdit(doc, 1, 1);
      PostEngineCall(command->nEventType, 37, 0, CallbackOf(command), nullptr);
      AnswerHost(command);
    }
    return;
  }
  ctx->m_gesture.nType = command->nEventType;
  if (cls == 2) {
    // A workbook flings its sheet view (the record's words are the velocity).
    if (SheetFlingEvent(doc, x, y)) {
      PostEngineCall(command->nEventType, 37, 0, CallbackOf(command), nullptr);
      AnswerHost(command);
    }
    return;
  }
  if (cls == 1 || cls == 3) {
    KrStopFlaggedJob();
    const int32_t answer = KrFlickView(static_cast<int32_t>(x), static_cast<int32_t>(y), command);
    if (answer) {
      PostEngineCall(command->nEventType, 37, 0, CallbackOf(command), nullptr);
      AnswerHost(command);
      if (answer == 2) PostMessage2048(command, 1);
    }
  }
}

// Code 60: the display scale halves or doubles the screen for the viewer.
void DisplayScale(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command) {
  KrDocumentViewState* view = ViewOf(doc);
  KrCommandState* state = KrCurrentCommandState();
  const uint8_t scaled = Byte(command, 0);
  view->bDisplayScale = scaled;
  int32_t setting = KrGetEngineSetting();
  int32_t width = KrGetScreenWidthPx();
  int32_t height = KrGetScreenHeightPx();
  if (scaled) {
    setting /= 2;
    width /= 2;
    height /= 2;
  } else {
    setting *= 2;
    width *= 2;
    height *= 2;
  }
  ViewerSetEngineSetting(doc, setting);
  alignas(8) uint8_t bytes[KrCommandSize(28)];
  KrInitCommand(bytes, 8, sizeof bytes, command->nEventType, CallbackOf(command));
  uint8_t* payload = KrPayload(bytes);
  KrPutI32(payload, 0, width);
  KrPutI32(payload, 4, height);
  KrPutU8(payload, 8, ctx->m_nScreenFlags);
  KrPutU16(payload, 12, state ? state->nScreenMode : 0);
  KrPutU16(payload, 14, state ? state->nScreenModeByte : 0);
  ApplyScreenChange(ctx, doc, reinterpret_cast<KrEngineCommand*>(bytes), doc);
}

// Code 64 for PDF documents.
void PdfFitWidth(KrDocView* doc, KrEngineCommand* command) {
  KrDocumentViewState* view = ViewOf(doc);
  const int32_t zoom = PdfViewerQuery(39, Word(command, 3), Word(command, 4), -1, nullptr);
  if (zoom > 0) view->nZoom = zoom;
  alignas(8) uint8_t rec[KrCommandSize(32)];
  KrInitCommand(rec, 23, sizeof rec, 27, CallbackOf(command));
  PdfViewerQuery(7, view->nZoom, 0, -1, rec);
  int32_t block[4] = {0, 0, 0, 0};
  PdfViewerQuery(17, 0, 0, -1, block);
  const int32_t w = KrGetScreenWidthPx();
  const int32_t z = PdfViewerQuery(41, 0, 0, -1, nullptr);
  const int32_t x = static_cast<int32_t>(static_cast<int64_t>(Word(command, 1)) * w / 1000);
  const int32_t y = z != 0 ? static_cast<int32_t>(static_cast<int64_t>(Word(command, 2)) *
                                                  block[3] / (static_cast<int64_t>(z) * 100))
                           : 0;
  PdfViewerQuery(40, x, y, -1, nullptr);
  StartJob(command);
}

// The view stage; true when the command ends here (no edit stage).
bool ViewStage(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command,
               KrThreadState* record) {
  const uint16_t code = command->nCode;
  const uint16_t type = command->nEventType;
  const KrEventProcessFn callback = CallbackOf(command);
  const int32_t cls = KrGetDocumentClass(doc);
  KrDocumentViewState* view = ViewOf(doc);
  // A strip of the viewer's own pages moves and scales its page entries.
  if (KrRouteToStrip(ctx, doc, command)) return false;
  switch (code) {
    case 0:
    case 1:
      BeginRun();
      KrResetRequests();
      StartJob(command);
      break;
    case 2:
      if (!doc) break;
      if (ViewerMode1(doc)) {
        QueueToViewer(doc, command);
        break;
      }
      if (KrIsDocumentFlag1(doc)) KrDropPageImage(doc);
      StartJob(command);
      break;
    case 3:
      if (doc) PageMove(ctx, doc, command);
      break;
    case 4:
      PagePreparation(ctx, command, record);
      break;
    case 5:
      if (doc) ZoomAndViewMode(doc, command);
      break;
    case 6:
      if (doc) Scroll(doc, command);
      break;
    case 7:
      if (doc) Rotate(ctx, doc, command);
      break;
    case 8:
      if (doc) ScreenChange(ctx, doc, command);
      break;
    case 9:
    case 1023:
      if (!KrIsWorkerBusy(1)) {
        if (KrThreadHolder* holder = KrNewLoadDataThread(ctx, 1, Word(command, 1), callback)) {
          KrStartEngineThread(KrContextThreadManager(ctx), holder);
        }
      }
      break;
    case 10: {
      if (!doc || KrStepAnimation(Half(command, 0)) == 0) break;
      KrCommandState* state = KrCurrentCommandState();
      if (!state || state->nRunState != 1) break;
      if (ViewerMode1(doc)) {
        // The current page's item is drawn again with the animation's step.
        ViewerClearFrames(doc);
        ViewerJobQueueAddWork(doc, kKrViewerJobDraw);
        QueueToViewer(doc, command);
      } else {
        ViewerClearFrames(doc);
        StartJob(command);
      }
      break;
    }
    case 11: {
      ctx->m_bPageMap = Byte(command, 1);
      int16_t geometry[5];
      for (int i = 0; i < 5; ++i) geometry[i] = static_cast<int16_t>(Half(command, 2 + 2 * i));
      KrSetPageMapGeometry(geometry, Byte(command, 12));
      if (Byte(command, 0) && !KrIsWorkerBusy(2)) {
        PostHostSync(0, reinterpret_cast<void*>(callback));
        AnswerHost(command);
      }
      break;
    }
    case 12:
      Bookmark(ctx, command);
      break;
    case 13:
      if (IsPdf()) PdfViewerQuery(15, 0, 0, -1, nullptr);
      StopSlot1UnlessLoading();
      if (StartJob(command)) KrRequestPage();
      break;
    case 14:
      Internal14(ctx, doc, command, record);
      break;
    case 15:
      if (!doc) break;
      view->bViewFreeze = static_cast<uint8_t>(type);
      KrSetViewFreeze(type);
      PostMessage15(command);
      StartJob(command);
      break;
    case 16:
      Print(command);
      break;
    case 17:
      if (doc) Redraw(ctx, doc, command);
      break;
    case 18: {
      const int32_t step =
          type == 2 ? 1
                    : KrFindWordStep(type, Half(command, 0), Word(command, 2), Word(command, 3));
      PostMessage20(command);
      if (step) StartJob(command);
      break;
    }
    case 19: {
      if (cls == 1 || cls == 3) return true;
      if (!doc) break;
      if (ViewerMode1(doc)) {
        ViewerScrollEntry(doc, command);
        QueueToViewer(doc, command);
        break;
      }
      // A workbook's screen scrolls over its sheet and is painted at once.
      if (cls == 2) {
        SheetScrollScreen(doc, Word(command, 1), Word(command, 2));
        break;
      }
      // The scroll handler writes the target into payload words 1 and 2.
      int32_t point[2] = {0, 0};
      KrGetScrollTarget(Word(command, 1), Word(command, 2), point);
      // A grid page's window moved: the screen is painted again.
      if ((point[0] != 0 || point[1] != 0) && (KrDocumentShowsPages() || ViewerGridIsActive(doc))) {
        StopSlot1UnlessLoading();
        PostViewMessage(command, view->nZoom, point[0], point[1], 0);
        StartJob(command);
      }
      break;
    }
    case 20:
      // IHyperLink's kind 2 (the payload's first half) is a tap to test;
      // IHyperLinkEnd's kind 0 sets the hyperlink mode.
      if (Half(command, 0) == 2) {
        const int32_t hit = KrHyperlinkHitTest(Word(command, 2), Word(command, 3));
        PostMessage21(command, hit);
        if (hit) StartJob(command);
      } else {
        KrSetHyperlinkMode(type & 0xFF, Byte(command, 0));
        StartJob(command);
      }
      break;
    case 21:
      if (type <= 9) KrSubViewOperation(type, command);
      PostMessage22(command);
      StartJob(command);
      break;
    case 22:
      KrMakeThumbnails(callback);
      break;
    case 23:
      if (!doc) break;
      if (IsPdf()) {
        PdfZoomGestureStep(doc, command);
      } else {
        ZoomGestureStep(doc, command);
      }
      break;
    case 24:
      if (!doc) break;
      if (IsPdf()) {
        if (ctx->m_gesture.nType != 0) {
          PdfScrollGestureStep(command);
        } else {
          StartJob(command);
        }
      } else {
        ScrollGestureStep(doc, command);
      }
      break;
    case 26:
      if (KrCanStartJob()) {
        KrStopWorkerThread(2, 2);
        int32_t values[6];
        for (int i = 0; i < 6; ++i) values[i] = Word(command, 2 + i);
        const int32_t flags = values[0] == 0 ? 65535 : Half(command, 0);
        if (KrRunViewRequest(flags, values, callback)) StartJob(command);
      }
      break;
    case 27: {
      if (!doc) break;
      const int32_t mode = Word(command, 1);
      // The switch keeps the mode it takes (answer 0); its refusals (-1 to
      // -4) leave the mode as it was.
      const int32_t answer = ViewerSetJobQueueMode(doc, mode);
      PostMessage30(command, answer, mode);
      PostViewMessage(command, view->nZoom, 0, 0, 0);
      if (ViewerMode1(doc)) {
        QueueToViewer(doc, command);
      } else {
        StartJob(command);
      }
      break;
    }
    case 28:
      KrReportTextAreas(callback);
      break;
    case 29:
      if (IsPdf()) {
        PdfViewerRunCommand(command);
      } else {
        StartJob(command);
      }
      break;
    case 30:
      if (doc) Flick(ctx, doc, command);
      break;
    case 50: {
      int32_t values[8];
      for (int i = 0; i < 8; ++i) values[i] = Word(command, 1 + i);
      if (KrRunPointRequest(values, callback) & 0xFF) StartJob(command);
      break;
    }
    case 53:
      if (ctx->m_gesture.nType == 14 && ctx->m_gesture.nValue != 0) return true;
      [[fallthrough]];
    case 54:
    case 55:
    case 57:
    case 1538:
    case 1539:
    case 1540: {
      PdfViewerRunCommand(command);
      // Only a real answer replaces the zoom: no PDF viewer answers 0.
      const int32_t zoom = PdfViewerQuery(6, 0, 0, -1, nullptr);
      if (view && zoom > 0) view->nZoom = zoom;
      break;
    }
    case 59:
      if (KrRunRecordRequest(command) & 0xFF) StartJob(command);
      break;
    case 60:
      if (doc) DisplayScale(ctx, doc, command);
      break;
    case 63:
      if (KrRunLassoPath(command) & 0xFF) StartJob(command);
      break;
    case 64:
      if (IsPdf()) {
        if (doc) PdfFitWidth(doc, command);
      } else if (cls == 2) {
        // A workbook fits the record's width (x, y, width in twips).
        SheetZoomRecord record;
        record.x = Word(command, 1);
        record.y = Word(command, 2);
        record.width = Word(command, 3);
        if (doc && SheetZoomEvent(doc, &record)) {
          PostEngineCall(type, 57, 0, callback, nullptr);
          AnswerHost(command);
        }
      } else if (KrFitToWidth(command)) {
        PostEngineCall(type, 57, 0, callback, nullptr);
        AnswerHost(command);
      }
      break;
    case 66: {
      int32_t block[1040 / 4] = {};
      KrRunMatchList(command, block);
      PostMessage59(command, block);
      // Reading a hit's text (mode 3) changes nothing shown: right after
      // another command of the list the screen shows it already (a host
      // reads every hit so, and a repaint each cost as much as the page).
      if (Half(command, 0) == 3 && g_codeBefore.load(std::memory_order_relaxed) == 66) {
        ViewerUpdateAfterQuery(doc);
      } else {
        ViewerUpdateAfterEdit(doc, 1, 0);
      }
      AnswerHost(command);
      break;
    }
    case 262:
    case 816:
    case 1542:
      if (StartJob(command)) KrMarkDocumentPending();
      break;
    case 817:
    case 1555:
      StartJob(command);
      break;
    case 276:
    case 277:
    case 278:
    case 279:
      // The caret handler writes the third 16-bit value at 4 and the two
      // bytes at 6 and 7.
      if (IsPdf()) {
        PdfViewerMoveCaret(code, Half(command, 0), Half(command, 2), Byte(command, 6),
                           Byte(command, 7));
      }
      break;
    case 284:
      // A pointer action on a workbook's sheet view: the action, x, y and
      // modifier as the four 16-bit values the hardware-key handler posts
      // (x and y signed), then two of its 32-bit values.
      if (doc && cls == 2 &&
          SheetPointerEvent(doc, Half(command, 0), static_cast<int16_t>(Half(command, 2)),
                            static_cast<int16_t>(Half(command, 4)), Half(command, 6), Word(command, 3),
                            Word(command, 4)) != 0) {
        AnswerHost(command);
      } else if (doc && cls == 0 && doc->m_pDocModel != nullptr && Half(command, 0) == 2) {
        // A tap released on a record page selects the word under it (the
        // action, x and y are the payload's first three halves).
        if (KrFindWordStep(3, 3, Half(command, 2), Half(command, 4)) != 0) StartJob(command);
      }
      break;
    case 285:
      if (IsPdf()) PdfViewerQuery(30, 0, 0, -1, command);
      break;
    case 288:
      if (IsPdf()) PdfViewerQuery(38, 0, 0, -1, command);
      break;
    case 355:
      KrSpeechTextJob(Half(command, 0), callback);
      break;
    case 358:
      KrReportHitTest(Word(command, 3), Word(command, 2), Half(command, 0), callback);
      break;
    case 545:
      if (IsPdf()) KrMakePageThumbnail(command);
      break;
    case 1280:
      if (cls == 2) break;
      if (cls == 1 || cls == 3) {
        KrStopFlaggedJob();
        if (ViewerPenMode(doc, Word(command, 1), Byte(command, 4))) StartJob(command);
      } else {
        StartJob(command);
      }
      break;
    case 1281:
      ViewerPenClearAll(doc);
      if (cls != 2) AnswerHost(command);
      break;
    case 1282:
    case 1289:
    case 1290:
      ViewerPenOperation(doc, code, command);
      StartJob(command);
      break;
    case 1283:
    case 1284:
    case 1285:
    case 1286:
    case 1287:
      ViewerPenOperation(doc, code, command);
      break;
    case 1288: {
      const auto answer =
          static_cast<int8_t>(KrIsHighlightArea(Word(command, 1), Word(command, 2)));
      PostEngineCall(type, 1283, 0, callback,
                     reinterpret_cast<void*>(static_cast<intptr_t>(answer)));
      break;
    }
    case 1291:
      ViewerPenPoints(doc, command);
      AnswerHost(command);
      break;
    case 1292:
      if (ViewerPenOperation(doc, code, command)) StartJob(command);
      break;
    case 1541:
      PdfViewerQuery(32, 0, 0, -1, command);
      break;
    default:
      break;
  }
  return false;
}

void ShapeAnswer(const KrEngineCommand* command, int32_t messageCode, void* data = nullptr) {
  PostEngineCall(command->nEventType, messageCode, 0, command->pfnCallback, data);
  AnswerHost(command);
}

// The frame-image answer of codes 290, 291 and 359: the preview image's
// size and rows (zeros without one), then the image is released.
void FrameImageAnswer(const KrEngineCommand* command, int32_t event, int32_t messageCode) {
  KrDocView* view = KrGetDocument();
  KrFrameImageDescription description{0, 0, nullptr, 0};
  if (KrDib* image = ViewerPreviewImage(view, event)) {
    int32_t w = 0, h = 0;
    image->size(&w, &h);
    if (image->bits() != nullptr && image->bitCount() == 16 && w > 0 && h > 0) {
      description = {w, h, reinterpret_cast<const uint16_t*>(image->bits()), w * 2};
    }
  }
  PostEngineCall(event, messageCode, 0, command->pfnCallback, &description);
  ViewerReleasePreviewImage(view, event);
}

}  // namespace

void DispatchEditCommand(KrDocView* document, KrEngineCommand* command) {
  if (!command) return;
  const uint16_t code = command->nCode;
  const int32_t cls = KrGetDocumentClass(document);
  const bool sheet = cls == 2;
  // The charts of word-processor documents and slides.
  if ((cls == 1 || cls == 3) && KrIsDocumentChartCommand(code)) {
    KrDocumentChartCommand(document, command);
    return;
  }
  switch (code) {
    case 256:
    case 261:
      if (IsWorkbook()) {
        ProcessSheetCommand(command);
      } else {
        ProcessEngineEvent(command);
      }
      return;
    case 258:
    case 259:
    case 260:
      ProcessEngineEvent(command);
      return;
    case 65:
      KrRunCommand65(command);
      return;
    case 61:
      if (sheet) {
        ProcessSheetCommand(command);
      } else {
        KrShapeOperation(61, command);
        ShapeAnswer(command, 290);
      }
      return;
    case 290:
      if (KrFrameOperation(290, command) == 1) FrameImageAnswer(command, 290, 283);
      return;
    case 291:
      if (KrFrameOperation(291, command) == 1) FrameImageAnswer(command, 291, 284);
      return;
    case 359:
      if (KrFrameOperation(359, command) == 1) FrameImageAnswer(command, 359, 320);
      return;
    case 292:
    case 293:
    case 304:
    case 356:
      if (KrShapeOperation(code, command) > 0) {
        ShapeAnswer(command, code == 292 ? 285 : code == 293 ? 286 : 298);
      }
      return;
    case 294:
    case 309:
      if (sheet) {
        ProcessSheetCommand(command);
      } else if (KrShapeOperation(code, command) == 1) {
        ShapeAnswer(command, 287, reinterpret_cast<void*>(static_cast<intptr_t>(Word(command, 1))));
      }
      return;
    case 295:
      if (KrShapeOperation(code, command) == 1) ShapeAnswer(command, 288);
      return;
    case 296:
    case 306:
      if (sheet) {
        ProcessSheetCommand(command);
      } else if (KrShapeOperation(code, command) == 1) {
        ShapeAnswer(command, 289);
      }
      return;
    case 297:
      if (sheet) {
        ProcessSheetCommand(command);
      } else {
        KrShapeOperation(code, command);
        ShapeAnswer(command, 290);
      }
      return;
    case 298:
      KrShapeOperation(code, command);
      ShapeAnswer(command, 291);
      return;
    case 361:
      // The word processor's and the slides' pointer mode goes back to 0.
      if (cls == 1 || cls == 3) {
        ResetPointerMode_KWP(document);
      } else {
        KrFrameOperation(code, command);
      }
      ShapeAnswer(command, 291);
      return;
    case 1023:
      ProcessSheetCommand(command);
      return;
    case 562:
      // The text-to-speech string: the word processor reads aloud; the
      // record pages take the focus reading mode's commands.
      if (cls == 0 && document != nullptr && document->m_pPageRecord != nullptr) {
        const int32_t answer = FocusCommand(document, Half(command, 0), Word(command, 2), Word(command, 3));
        PostEngineCall(562, 562, answer, command->pfnCallback, nullptr);
        return;
      }
      if (cls == 1 || cls == 3 || cls == 4) ProcessEngineEvent(command);
      return;
    default:
      if (cls == 1 || cls == 3 || cls == 4) {
        ProcessEngineEvent(command);
      } else if (sheet) {
        ProcessSheetCommand(command);
      }
      return;
  }
}

namespace {

// Commands after which pages an edit left pending may stay pending.
bool KeepsPendingLayout(uint16_t code) {
  switch (code) {
    case 4:    // the layout job (and page preparation)
    case 5:    // zoom and view mode
    case 6:    // scroll
    case 23:   // zoom gesture step
    case 24:   // scroll gesture step
    case 30:   // flick
    case 263:  // undo
    case 264:  // redo
    case 343:
      return true;
    default:
      return code >= 272 && code <= 283;  // keys and caret moves
  }
}

}  // namespace

void DispatchEngineEvent(KrEngineContext* context, KrEngineCommand* command,
                         KrThreadState* record) {
  // A record shorter than its header carries nothing to run.
  if (!context || !command || command->nLength < kKrCommandHeaderSize) return;
  KrDocView* doc = context->m_pDocument;
  const uint16_t code = command->nCode;
  g_codeBefore.store(g_codeNow.exchange(code, std::memory_order_relaxed), std::memory_order_relaxed);
  if (doc && ViewerMode1(doc) && (code == 14 || code == 15 || code == 20 || code == 21)) return;
  // Pages an edit left pending are laid out before any command that may
  // read them (goto, print, export, save, find, page queries); the layout
  // job, the keys (which lay out what they read), undo and redo, zoom,
  // scrolls and gestures (which paint what they show, laid out first)
  // leave them to the job.
  if (doc && !KeepsPendingLayout(code)) LayPendingPages_KWP(doc, 0);
  if (ViewStage(context, doc, command, record)) return;
  // The view stage may have closed or replaced the document.
  DispatchEditCommand(context->m_pDocument, command);
}

void KrRenderAfterCommand(KrEngineContext* context, KrEngineCommand* command) {
  if (context == nullptr || command == nullptr) return;
  KrDocView* doc = context->m_pDocument;
  if (doc == nullptr || !doc->m_bLoaded || !ViewerIsContinuous(doc)) return;
  ViewerRenderAfterEvent(doc, command);
}

void KrDispatchInstallJobHooks() {
  KrDispatcherJobHooks hooks;
  hooks.saveJob = KrSaveJob;
  hooks.findText = KrFindText;
  hooks.sheetFileOperation = KrSheetFileOperation;
  hooks.sheetSaveStep = KrSheetSaveStep;
  hooks.pdfAnnotationCount = KrGetPdfAnnotationCount;
  hooks.resumePage = KrGetResumePage;
  hooks.closeDocument = KrCloseDocument;
  KrInstallDispatcherJobHooks(hooks);
}
