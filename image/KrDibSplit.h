// Split picture jobs: a job's rows (or columns, pixels, bytes) are cut in two
// halves, one runs on the engine's single worker thread and the other on the
// calling thread, and the caller waits for both. The halves write disjoint
// ranges; nothing on the images is locked. Every job record starts with the
// worker's range head (kind, done, mode, first, end) and holds the worker
// whose half it is, so the worker's half can poll the cancel bit (it never
// looks at the time slice).
#pragma once

#include <cstdint>

#include "common/context/WorkerThread.h"

enum class KrDibSplitPolicy : int8_t {
  kByThreadUse,  // KrUseThreadsFor decides (the engine's setting)
  kNever,
  kAlways,  // any job of at least two lines (tests compare both ways)
};

void KrDibSetSplitPolicy(KrDibSplitPolicy policy);
KrDibSplitPolicy KrDibGetSplitPolicy();
// Jobs that ran in two halves since start-up (for tests).
uint32_t KrDibSplitCount();

// Whether a job of this kind and size should be split (the policy, then
// KrUseThreadsFor(kind, a, b, subKind)).
bool KrDibWantsSplit(int32_t kind, int32_t a, int32_t b, int32_t subKind);

// The cancel poll of a half: true once the worker running it was asked to
// cancel. A half on the calling thread (null worker) never stops early.
inline bool KrDibHalfCancelled(const WorkerThread* worker) {
  return worker != nullptr && worker->isCancelRequested();
}

// Runs [first, middle) of `own` here and [middle, end) of `onWorker` on the
// idle worker, after winning the worker's reservation. 1 when both halves
// ran (range->done set), 0 when the worker could not be had (nothing ran).
int32_t KrDibRunHalves(KrWorkerRange* range, KrWorkerJobFn function, KrWorkerRange* onWorker,
                       KrWorkerRange* own, WorkerThread** workerSlot);

// The usual form: Task starts with `KrWorkerRange range` and has a
// `WorkerThread* worker` field; function takes a Task*.
template <class Task>
int32_t KrDibSplitTask(Task* task, KrWorkerJobFn function) {
  Task onWorker = *task;
  Task own = *task;
  own.worker = nullptr;
  return KrDibRunHalves(&task->range, function, &onWorker.range, &own.range, &onWorker.worker);
}

// Runs the task split when KrDibWantsSplit says so and the worker can be
// had, else whole on the calling thread.
template <class Task>
void KrDibRunTask(Task* task, KrWorkerJobFn function, int32_t a, int32_t b) {
  if (task->range.end - task->range.first >= 2 &&
      KrDibWantsSplit(task->range.kind, a, b, task->range.mode) &&
      KrDibSplitTask(task, function)) {
    return;
  }
  task->worker = nullptr;
  function(task);
  task->range.done = 1;
}
