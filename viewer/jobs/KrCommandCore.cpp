// The common ways a command goes on (start a job, answer the host, queue to
// the viewer), the run-state steps around them, and the hooks a running job
// reaches the code above this room through.
#include "viewer/jobs/KrJobs.h"

#include "common/context/KrEngineContext.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/jobs/KrJobHooks_p.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"

namespace kr_commands {

int32_t StartJob(const KrEngineCommand* command) { return KrStartJobThread(command); }

void AnswerHost(const KrEngineCommand* command) { PostEngineCall5(command, 0, 0); }

// A command the viewer accepts gets a job thread; one it turns down is answered at once with
// zeros, so the host still hears back.
void QueueToViewer(KrDocView* document, KrEngineCommand* command) {
  void* area = ViewerGetJobArea(document);
  if (ViewerSubmitJob(document, command, area)) {
    StartJob(command);
  } else {
    AnswerHost(command);
  }
}

void BeginRun() {
  if (KrCommandState* state = KrCurrentCommandState()) {
    state->nRunState = 1;
    state->bOpenPending = 0;
  }
}

// Event 30 hands word 1 of the command to the rotation, while 31 and 32 turn by a fixed step and
// read no argument. Other events turn nothing and give -1.
int32_t TurnByCommand(const KrEngineCommand* command) {
  switch (command->nEventType) {
    case 30:
      return KrRotateTo(Word(command, 1));
    case 31:
      return KrRotateBy90();
    case 32:
      return KrRotateBy270();
    default:
      return -1;
  }
}

void StopSlot1UnlessLoading() {
  if (!IsDocumentLoading()) KrStopWorkerThread(1, 2);
}

// With no context, with mode flag 0x4000 set or with no thread record, nothing is changed here and
// m_pRecord is not assigned; the destructor tests it before restoring.
UnslicedScope::UnslicedScope() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || KrHasModeFlags(0x4000)) return;
  m_pRecord = KrGetCurrentThreadRecord(KrContextThreadManager(ctx));
  if (m_pRecord) {
    // The old value is kept, not assumed to be 1, so an inner scope on the same thread puts back 0
    // and the mark stays cleared until the outer scope ends.
    m_bWasSliced = m_pRecord->m_bTimeSliced;
    m_pRecord->m_bTimeSliced = 0;
  }
}

UnslicedScope::~UnslicedScope() {
  if (m_pRecord) m_pRecord->m_bTimeSliced = m_bWasSliced;
}

}  // namespace kr_commands

namespace {
// Held by value: an install copies the caller's whole table over the previous one, and references
// from the accessors show the new entries.
KrDispatcherJobHooks g_dispatcherHooks;
KrEngineJobHooks g_engineHooks;
}  // namespace

void KrInstallDispatcherJobHooks(const KrDispatcherJobHooks& hooks) { g_dispatcherHooks = hooks; }
void KrInstallEngineJobHooks(const KrEngineJobHooks& hooks) { g_engineHooks = hooks; }

namespace kr_job_hooks {
const KrDispatcherJobHooks& Dispatcher() { return g_dispatcherHooks; }
const KrEngineJobHooks& Engine() { return g_engineHooks; }
}  // namespace kr_job_hooks
