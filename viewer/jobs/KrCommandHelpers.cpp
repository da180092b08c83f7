/*
 * Decides from the context's status words whether a job may start and whether the timer may
 * notify, drops the cached page image, and keeps one end command per thread record. Setting,
 * releasing and running that command act on the calling thread's own record, so each must be
 * called on the thread whose end it concerns.
 */
#include "viewer/jobs/KrCommandHelpers.h"

#include "common/context/KrEngineContext.h"
#include "pdf/PdfViewer.h"
#include "thread/KrCommandObject.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/jobs/KrThreadEndCommand.h"
#include "viewer/jobs/KrWorkerThreads.h"

using namespace kr_commands;

namespace {

bool PageRequestActive(const KrEngineContext* ctx) {
  return ctx->m_status.nSearchState == 8193 || ctx->m_status.nSearchState == 8194;
}
bool SaveRequestActive(const KrEngineContext* ctx) {
  return ctx->m_status.nPrintState == 12289 || ctx->m_status.nPrintState == 12290;
}
bool DocumentStatusPending(const KrEngineContext* ctx) {
  return ctx->m_status.nActivity == 16385 || ctx->m_status.nActivity == 16386;
}

KrThreadState* CallingRecord() {
  KrEngineContext* ctx = KrGetContext();
  return ctx ? KrGetCurrentThreadRecord(KrContextThreadManager(ctx)) : nullptr;
}

// The thread body finishes a record's command object when the thread ends.
void FinishEndCommand(void* object) {
  auto* command = static_cast<KrThreadEndCommand*>(object);
  command->run();
  delete command;
}

}  // namespace

// Without a context or document there is no request to wait for, so the answer is 1. A PDF is
// judged by its status words alone; other kinds also need m_bLoaded. For example, nSearchState
// 8193 gives 0, while 8192 does not block.
int32_t KrCanStartJob() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 1;
  KrDocView* doc = ctx->m_pDocument;
  if (!doc) return 1;
  if (IsPdf()) {
    return PageRequestActive(ctx) || SaveRequestActive(ctx) || DocumentStatusPending(ctx) ? 0 : 1;
  }
  if (!doc->m_bLoaded || PageRequestActive(ctx)) return 0;
  return DocumentStatusPending(ctx) || SaveRequestActive(ctx) ? 0 : 1;
}

int32_t KrWantsPeriodicNotify(KrDocView* document) {
  KrCommandState* state = KrCurrentCommandState();
  if (!document || !document->m_bLoaded || !state) return 0;
  if (!KrIsWorkerBusy(2) || state->nTimerOption[0] || !state->bNotify || !KrCanStartJob()) {
    return 0;
  }
  const bool flag1 = KrIsDocumentFlag1(document);
  // With flag 1 clear, only a workbook of class 2 is refused; with it set, nLayoutWait alone
  // decides, for workbooks too.
  if (IsWorkbook() && !flag1) return KrGetDocumentClass(document) == 2 ? 0 : 1;
  if (!flag1) return 1;
  return state->nLayoutWait == 0 ? 1 : 0;
}

void KrDropPageImage(KrDocView* document) {
  if (KrDocumentViewState* view = ViewOf(document)) {
    if (view->pPageImage) ViewerReleasePageImage(document);
    view->pPageImage = nullptr;
    view->nImageWidth = view->nImageHeight = view->nImageZoom = 0;
  }
  if (KrCommandState* state = KrCurrentCommandState()) state->bCachedImage = 0;
}

void KrSetThreadEndCommand(KrThreadEndCommand* command) {
  KrThreadState* record = CallingRecord();
  if (!record) {
    // Ownership came with the call, so a command that has no record to hold it is deleted here
    // without running.
    delete command;
    return;
  }
  KrSetCommandObjectFinisher(FinishEndCommand);
  KrReleaseThreadEndCommand();
  record->m_pCommand = command;
}

void KrReleaseThreadEndCommand() {
  KrThreadState* record = CallingRecord();
  if (!record || !record->m_pCommand) return;
  auto* command = static_cast<KrThreadEndCommand*>(record->m_pCommand);
  record->m_pCommand = nullptr;
  delete command;
}

void KrRunThreadEndCommand() {
  KrThreadState* record = CallingRecord();
  if (!record || !record->m_pCommand) return;
  auto* command = static_cast<KrThreadEndCommand*>(record->m_pCommand);
  // Detached before it runs, so the finisher at thread end cannot find it on the record and run or
  // delete it again.
  record->m_pCommand = nullptr;
  FinishEndCommand(command);
}
