/*
 * Chooses by policy whether a job is split and runs the two halves under the worker's reservation.
 * Once tryReserve() succeeds, each way out gives the reservation back, including an exception from
 * startJob(). A result of 0 tells the caller to do the whole job itself, as KrDibRunTask does.
 */
#include "image/KrDibSplit.h"

#include <atomic>

#include "common/context/KrThreadUse.h"

namespace {

std::atomic<int8_t> g_policy{static_cast<int8_t>(KrDibSplitPolicy::kByThreadUse)};
std::atomic<uint32_t> g_splits{0};

}  // namespace

void KrDibSetSplitPolicy(KrDibSplitPolicy policy) { g_policy.store(static_cast<int8_t>(policy)); }

KrDibSplitPolicy KrDibGetSplitPolicy() { return static_cast<KrDibSplitPolicy>(g_policy.load()); }

uint32_t KrDibSplitCount() { return g_splits.load(); }

bool KrDibWantsSplit(int32_t kind, int32_t a, int32_t b, int32_t subKind) {
  switch (KrDibGetSplitPolicy()) {
    case KrDibSplitPolicy::kNever:
      return false;
    case KrDibSplitPolicy::kAlways:
      return true;
    default:
      return KrUseThreadsFor(kind, a, b, subKind);
  }
}

int32_t KrDibRunHalves(KrWorkerRange* range, KrWorkerJobFn function, KrWorkerRange* onWorker,
                       KrWorkerRange* own, WorkerThread** workerSlot) {
  WorkerThread* worker = WorkerThread::instance(true);
  // On the worker thread itself a split would wait for a half that only this same thread could
  // run.
  if (worker == nullptr || worker->isCurrentThread()) return 0;
  if (!worker->tryReserve()) return 0;
  // Another caller's job may have started between instance() and the
  // reservation: never wait behind it.
  if (worker->isJobActive()) {
    worker->releaseReservation();
    return 0;
  }
  *workerSlot = worker;
  int32_t ran = 0;
  try {
    ran = worker->startJob(range, function, onWorker, own);
  } catch (...) {
    worker->releaseReservation();
    throw;
  }
  worker->releaseReservation();
  if (ran) g_splits.fetch_add(1);
  return ran;
}
