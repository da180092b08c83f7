/*
 * Carries out long work beside the engine loop: one load step or page preparation in slot 1, one
 * long command in slot 2. Each run() first gives the turn back, then works inside a recovery block
 * that absorbs a raise, so a failure ends only that thread. A job that finds slot 1 busy stops
 * that thread or waits on its own event, which the slot-1 threads signal when their work is done.
 * A finished load step feeds the next stage: KrLoadContinues judges the load, and
 * KrScheduleLoadRedraw may start command 25 as a new slot-2 job.
 */
#include "viewer/jobs/KrWorkerThreads.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "common/context/KrHeap.h"
#include "pdf/PdfViewer.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "thread/KrEngineLoopThread.h"
#include "thread/KrThreadHolder.h"
#include "thread/KrThreadManager.h"
#include "viewer/events/KrDispatcherPosts_p.h"
#include "viewer/state/KrDocView.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/jobs/KrJobHooks_p.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/jobs/KrJobProcessor.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/views/ViewerJobQueue.h"

namespace {

constexpr int32_t kWorkerSizeHint = 131072;
constexpr uint16_t kPdfViewFlag = 1u << 14;

bool IsPdf() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

// The work starts only in a later time slice: the host gets the turn back.
void HandBack(KrEngineContext* context, KrThreadState* self) {
  if (!self->m_bTimeSliced) return;
  KrThreadManager* manager = KrContextThreadManager(context);
  // The flag has to be set before the yield, since the lines after it run only when this thread is
  // resumed.
  manager->m_bReturnToHost = 1;
  KrYield(manager, manager->m_pHostRecord);
}

KrThreadState* SlotRecord(KrEngineContext* context, int32_t slot) {
  KrThreadHolder* holder = context->m_threadSlots[slot].pHolder;
  return holder ? holder->pRecord : nullptr;
}

// The engine loop waits on its event while a job or a slot-1 thread runs.
void SignalEngineLoop(KrEngineContext* context) {
  if (!KrIsWorkerBusy(0)) return;
  if (auto* loop = static_cast<KrEngineLoopThread*>(SlotRecord(context, 0))) loop->m_event.signal();
}

void SignalJob(KrEngineContext* context, const KrThreadState* self) {
  KrThreadState* record = SlotRecord(context, 2);
  // An empty or idle slot 2, or one that holds the caller itself, gets no signal. The cast below
  // relies on slot 2 holding a KrJobThread, which is what KrStartJobThread puts there.
  if (!record || record == self || !KrIsWorkerBusy(2)) return;
  static_cast<KrJobThread*>(record)->m_event.signal();
}

// Waking the waiters at the end of a slot-1 thread.
void WakeWaiters(KrEngineContext* context, const KrThreadState* self) {
  SignalJob(context, self);
  SignalEngineLoop(context);
}

void InitWorker(KrThreadState* record, KrEngineContext* owner, uint8_t kind) {
  record->m_nSizeHint = kWorkerSizeHint;
  record->m_nKind = kind;
  record->m_bTimeSliced = 1;
  record->m_pOwner = owner;
}

// A heap copy of a NUL-terminated text, or null.
void* CopyText(const void* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(static_cast<const char*>(text));
  auto* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(n + 1)));
  if (!copy) return nullptr;
  std::memset(copy, 0, n + 1);
  std::memcpy(copy, text, n);
  return copy;
}

template <class T>
KrThreadHolder* ReplaceSlotOne(KrEngineContext* context, int32_t slotIndex, int32_t page,
                               KrEventProcessFn callback) {
  // Only slot 1 is accepted. The old holder leaves the slot before it is deleted, so the slot
  // never points at a freed holder. The new one is only placed here; starting it is left to the
  // caller.
  if (!context || slotIndex != 1) return nullptr;
  KrThreadSlot& slot = context->m_threadSlots[1];
  if (KrThreadHolder* previous = slot.pHolder) {
    slot.pHolder = nullptr;
    KrDeleteThreadHolder(previous);
  }
  KrThreadHolder* holder =
      KrNewThreadHolder(context, KrNewThreadRecord<T>(context, page, callback));
  slot.pHolder = holder;
  return holder;
}

}  // namespace

KrLoadDataThread::KrLoadDataThread(KrEngineContext* owner, int32_t page, KrEventProcessFn callback)
    : m_nPage(page), m_pfnCallback(callback) {
  InitWorker(this, owner, 1);
}

void* KrLoadDataThread::run(KrEngineContext* context) {
  KIB_TRY(context) {
    HandBack(context, this);
    context->m_status.nStatus = 1;
    context->m_bClosePending = 0;
    // The count is taken before the step so that growth shows afterwards: 10 pages before and 14
    // after post a message, while an unchanged count posts one only if the status has moved away
    // from 1.
    const int32_t pages = KrGetPageCount();
    KrLoadPages(m_nPage);
    // A stop whose raise the load step absorbed still ends the work here.
    if (!m_bRunning) return nullptr;
    kr_handlers::Command<12> record(0, 46, m_pfnCallback);
    if (KrGetPageCount() != pages || context->m_status.nStatus != 1) {
      KrDocView* doc = context->m_pDocument;
      PostCallbackMessage(record.get(), KrIsEngineWorkPending() ? 1 : 0,
                          doc ? doc->m_nCurPage : 0, doc ? doc->m_nDocumentKind : 0);
    }
    // The argument is evaluated first, so KrLoadContinues has set the document's load flags and
    // posted any load-done message before the redraw is scheduled.
    KrScheduleLoadRedraw(record.get(), KrLoadContinues(record.get()));
    WakeWaiters(context, this);
  }
  KIB_CATCH(failure) {
    // The thread ends; the raise does not reach the host.
    failure.release(0);
  }
  return nullptr;
}

KrPageThread::KrPageThread(KrEngineContext* owner, int32_t page, KrEventProcessFn callback)
    : m_nPage(page), m_pfnCallback(callback) {
  InitWorker(this, owner, 1);
}

void* KrPageThread::run(KrEngineContext* context) {
  KIB_TRY(context) {
    HandBack(context, this);
    const int32_t answer = kr_job_hooks::Call(kr_job_hooks::Engine().preparePage, m_nPage, m_pfnCallback);
    // The document is looked up only after the hook has returned, and the answer is dropped when
    // there is none.
    if (KrDocView* doc = context->m_pDocument) {
      doc->m_bPagePrepResult = static_cast<uint8_t>(answer);
    }
    if (IsPdf() && !KrHasModeFlags(kPdfViewFlag)) PdfViewerQuery(16, 0, 0, -1, nullptr);
    WakeWaiters(context, this);
  }
  KIB_CATCH(failure) {
    // A job may be blocked in m_event.wait() for this thread, so it is signalled after a raise
    // too; otherwise it would go on waiting for a page that is not coming.
    SignalJob(context, this);
    failure.release(0);
  }
  return nullptr;
}

KrJobThread::KrJobThread(KrEngineContext* owner, const KrEngineCommand* command) {
  InitWorker(this, owner, 2);
  m_event.clear(owner);
  if (!command) return;
  // The length counts the whole record, header included. A null or too short command, or a failed
  // allocation, leaves m_pCommand null, and run() then processes nothing but still signals the
  // engine loop.
  const uint16_t length = command->nLength;
  if (length < kKrCommandHeaderSize) return;
  auto* copy = static_cast<KrEngineCommand*>(KrPoolAlloc(length));
  if (!copy) return;
  std::memcpy(copy, command, length);
  // The byte copy shares its pointers with the source, so a command that owns memory needs its
  // ownership settled here. The length test makes sure that the pointer fields lie inside the
  // record before they are touched.
  if (command->nCode == kKrPrintJobCode && length >= kKrPrintJobTextOffset + sizeof(void*)) {
    // The copy owns texts of its own (the queue frees the source's).
    KrPutPtr(copy, kKrPrintJobTitleOffset, CopyText(KrGetPtr(command, kKrPrintJobTitleOffset)));
    KrPutPtr(copy, kKrPrintJobTextOffset, CopyText(KrGetPtr(command, kKrPrintJobTextOffset)));
  } else if (command->nCode == kKrFileListJobCode &&
             length >= kKrFileListPathsOffset + sizeof(void*)) {
    // The path buffer moves to the copy: only the copy frees it.
    KrPutPtr(const_cast<KrEngineCommand*>(command), kKrFileListPathsOffset, nullptr);
  }
  m_pCommand = copy;
}

KrJobThread::~KrJobThread() {
  // run() frees the copy and clears the pointer on its way out, so a command is still held here
  // only when the job did not get that far. Clearing the pointer there is what prevents a second
  // free.
  KrFreeRecord(m_pCommand);
  m_pCommand = nullptr;
}

void* KrJobThread::run(KrEngineContext* context) {
  KIB_TRY(context) {
    HandBack(context, this);
    // The job does not go on beside a slot-1 thread. While a document is still loading, it waits
    // for that thread's signal; if nothing is loading, or the host format code is 6, the thread is
    // stopped instead.
    if (KrIsWorkerBusy(1)) {
      KrDocView* doc = context->m_pDocument;
      const bool loading = doc && doc->m_bLoading;
      if (KrGetHostFormatCode() == 6 || !loading) {
        KrStopWorkerThread(1, 2);
      } else {
        m_event.wait();
      }
    }
    const int32_t result = m_pCommand ? ProcessJobCommand(this, context, m_pCommand) : 0;
    // A result of 0 skips the finishing step, the PDF queries and the closing message; only the
    // signal and the release of the command remain.
    if (result != 0 && m_pCommand) {
      FinishJobCommand(this, context, m_pCommand);
      KrDocView* doc = context->m_pDocument;
      const bool ownQueue = doc && kr_commands::ViewerMode1(doc);
      if (ownQueue) {
        // The viewer's job list: each page image the job made is a notice
        // to the host.
        ViewerJobQueueStartList(doc, m_pCommand);
        while (ViewerJobQueueNextItem(doc) == kKrViewerJobItemPage) PostTimerNotify(m_pCommand);
      }
      const uint16_t code = m_pCommand->nCode;
      if (IsPdf()) {
        if (code == 1280 || code == 1538 || code == 57 || code == 23) {
          PdfViewerQuery(3, 0, 0, -1, nullptr);
        } else if (code == 24) {
          // For code 24, query 3 depends on the answer to query 33: 3 or 4 sends it, another value
          // does not.
          const int32_t state = PdfViewerQuery(33, 0, 0, -1, nullptr);
          if (state == 3 || state == 4) PdfViewerQuery(3, 0, 0, -1, nullptr);
        }
      }
      // From here the record itself serves as the closing message, so whatever depends on the
      // job's own code or payload has to come before this line.
      m_pCommand->nCode = 46;
      PostEngineCall5(m_pCommand, 0, 0);
      // The list is closed only if the context still holds the document it was started for;
      // comparing the pointers first avoids using a document that has been replaced.
      if (ownQueue && context->m_pDocument == doc) ViewerJobQueueCloseList(doc);
    }
    SignalEngineLoop(context);
    KrFreeRecord(m_pCommand);
    m_pCommand = nullptr;
  }
  KIB_CATCH(failure) {
    KrFreeRecord(m_pCommand);
    m_pCommand = nullptr;
    SignalEngineLoop(context);
    failure.release(0);
  }
  return nullptr;
}

KrThreadHolder* KrNewLoadDataThread(KrEngineContext* context, int32_t slotIndex, int32_t page,
                                    KrEventProcessFn callback) {
  return ReplaceSlotOne<KrLoadDataThread>(context, slotIndex, page, callback);
}

KrThreadHolder* KrNewPageThread(KrEngineContext* context, int32_t slotIndex, int32_t page,
                                KrEventProcessFn callback) {
  return ReplaceSlotOne<KrPageThread>(context, slotIndex, page, callback);
}

int32_t KrStartJobThread(const KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !command) return 0;
  const KrStatusBlock& s = ctx->m_status;
  // A running search, output or print refuses the new job. For example, OutputFrame holds the
  // activity at 16385 while it works, which answers 0 here, and its final 16388 lets jobs start
  // again.
  if (s.nSearchState == 8193 || s.nSearchState == 8194 || s.nActivity == 16385 ||
      s.nActivity == 16386 || s.nPrintState == 12289 || s.nPrintState == 12290) {
    return 0;
  }
  // A document that is not loaded yet blocks jobs unless it is a PDF; having no document at all
  // does not.
  if (ctx->m_pDocument && !IsPdf() && !ctx->m_pDocument->m_bLoaded) return 0;
  // The stop must precede the new holder, because both jobs use slot 2 and the slot has room for
  // one holder.
  KrStopWorkerThread(2, 2);
  KrThreadHolder* holder = KrNewThreadHolder(ctx, KrNewThreadRecord<KrJobThread>(ctx, command));
  if (!holder) return 0;
  ctx->m_threadSlots[2].pHolder = holder;
  if (!KrStartEngineThread(KrContextThreadManager(ctx), holder)) {
    // After a failed start the slot is emptied before the holder is deleted, so later lookups of
    // slot 2 do not reach freed memory.
    ctx->m_threadSlots[2].pHolder = nullptr;
    KrDeleteThreadHolder(holder);
    return 0;
  }
  return 1;
}

// Besides answering, this marks the document as loaded and posts the load-done message. The answer
// 1 needs a completed load and a search state of 8192; 0 can mean that work is pending, that the
// search state differs, or that the format is not listed.
int32_t KrLoadContinues(const KrEngineCommand* record) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  KrDocView* doc = ctx->m_pDocument;
  switch (KrGetFileFormat()) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 11:
    case 14:
    case 15:
    case 17:
    case 20: {
      if (!KwpSession::isIdle()) return 0;
      if (doc) {
        doc->m_bLoading = 0;
        doc->m_bLoadFinished = 1;
      }
      PostLoadDoneMessage(record);
      const int32_t cls = KrGetDocumentClass(doc);
      return ctx->m_status.nSearchState == 8192 && cls != 1 && cls != 3 ? 1 : 0;
    }
    case 10:
    case 19: {
      // A workbook is loaded once the sheet on view and every other visible
      // sheet are read (each load step reads one more).
      if (doc == nullptr || GetSheetConfigFlagA() == 0 || ViewerSheetsPending(doc)) return 0;
      doc->m_bLoading = 0;
      doc->m_bLoadFinished = 1;
      // The load flags are set either way; a status of 0 only suppresses the message.
      if (ctx->m_status.nStatus != 0) PostLoadDoneMessage(record);
      return ctx->m_status.nSearchState == 8192 ? 1 : 0;
    }
    default:
      return 0;
  }
}

void KrScheduleLoadRedraw(const KrEngineCommand* record, int32_t again) {
  kr_handlers::Command<12> redraw(25, 50, record ? record->pfnCallback : nullptr);
  // A viewer drawing its own pages takes the redraw into its queue, which
  // may hold work of its own for it.
  KrEngineContext* ctx = KrGetContext();
  KrDocView* doc = ctx ? ctx->m_pDocument : nullptr;
  if (doc && kr_commands::ViewerMode1(doc)) {
    KrEngineCommand* command = redraw.get();
    // The submit comes first in the condition, so the viewer's queue is offered the redraw even
    // when `again` is 0. The command may live on this stack frame because KrJobThread makes its
    // own copy.
    if (ViewerSubmitJob(doc, command, ViewerGetJobArea(doc)) || again) KrStartJobThread(command);
    return;
  }
  if (again) KrStartJobThread(redraw.get());
}
