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

#include "common/KrThreadState.h"
#include "thread/KrThreadEvent.h"
#include "viewer/host/KrHostMessage.h"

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

// Replace the holder of thread slot 1 of `context` with a fresh record of the
// class, not yet started (the previous one is stopped with code 0 when it
// still runs, then deleted). The new holder, or null when the pools are full.
KrThreadHolder* KrNewLoadDataThread(KrEngineContext* context, int32_t slotIndex, int32_t page,
                                    KrEventProcessFn callback);
KrThreadHolder* KrNewPageThread(KrEngineContext* context, int32_t slotIndex, int32_t page,
                                KrEventProcessFn callback);
// Starts a job thread for `command` in slot 2 (stopping the previous job with
// code 2): 1, or 0 with nothing started while other work is in progress.
int32_t KrStartJobThread(const KrEngineCommand* command);
// After a load-data step: whether the load goes on (the redraw is scheduled
// with this answer).
int32_t KrLoadContinues(const KrEngineCommand* record);
// Queues the follow-up command 25 for the loaded data.
void KrScheduleLoadRedraw(const KrEngineCommand* record, int32_t again);

// Prepares one page; its 8-bit answer is kept in the document. The view
// code provides it; until then a weak body answers 0 (nothing prepared).
int32_t KrPreparePage(int32_t page, KrEventProcessFn callback);
