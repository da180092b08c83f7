// The engine worker threads that the command dispatcher starts for long
// operations, beside the engine loop of thread slot 0:
//   slot 1  KrLoadDataThread  one step of loading document data (codes 9, 1023)
//   slot 1  KrPageThread      the preparation of one page (code 4)
//   slot 2  KrJobThread       a long command run by the job processor
// Each runs once: started, it hands the turn back to its starter and does
// its work in the host's time slices. Records and holders come from the
// fixed pools, so they outlive the main pool.
#pragma once

#include <cstdint>

#include "common/records/KrThreadState.h"
#include "thread/KrThreadEvent.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/jobs/KrJobs.h"

struct KrEngineCommand;
struct KrEngineContext;
struct KrThreadHolder;

struct KrLoadDataThread : KrThreadState {
  KrLoadDataThread(KrEngineContext* owner, int32_t page, KrEventProcessFn callback);
  void* run(KrEngineContext* context) override;

  int32_t m_nPage;
  KrEventProcessFn m_pfnCallback;
};

struct KrPageThread : KrThreadState {
  KrPageThread(KrEngineContext* owner, int32_t page, KrEventProcessFn callback);
  void* run(KrEngineContext* context) override;

  int32_t m_nPage;
  KrEventProcessFn m_pfnCallback;
};

struct KrJobThread : KrThreadState {
  // Copies `command` into the fixed pools (null copy when they are full).
  KrJobThread(KrEngineContext* owner, const KrEngineCommand* command);
  ~KrJobThread() override;
  void* run(KrEngineContext* context) override;

  KrEngineCommand* m_pCommand = nullptr;  // owned copy
  KrThreadEvent m_event;                  // the job waits here for a slot-1 thread
};

// After a load-data step: whether the load goes on (the redraw is scheduled
// with this answer).
int32_t KrLoadContinues(const KrEngineCommand* record);
// Queues the follow-up command 25 for the loaded data.
void KrScheduleLoadRedraw(const KrEngineCommand* record, int32_t again);
