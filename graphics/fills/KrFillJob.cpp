/*
 * Runs a fill band over its rows, either whole on the calling thread or as two halves, one of them
 * on the worker thread. Execution sorts the cells, takes the row range from them and asks the
 * split policy. A wanted split goes through CallIfSet to the callback and on to runHalves; when
 * that reports failure, nothing has been drawn and the whole job runs here. The policy and the
 * split counter are atomics shared by all fills.
 */
#include "graphics/fills/KrFillJob.h"

#include <atomic>

#include "common/context/KrThreadUse.h"
#include "common/context/WorkerThread.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/raster/KrRasterContext.h"

namespace {

std::atomic<int8_t> g_policy{KrFillJob::kSplitByPolicy};
std::atomic<uint32_t> g_splits{0};

bool IsBandKind(uint8_t kind) {
  return kind >= KrFillJob::kGradient && kind <= KrFillJob::kPattern;
}

int32_t RunOnWorker(void* job) {
  KrFillJob::run(static_cast<KrFillJob*>(job));
  return 1;
}

int32_t SplitCallback(void* worker, void* job, void*) {
  return KrFillJob::runSplit(static_cast<WorkerThread*>(worker), static_cast<KrFillJob*>(job)) ? 1
                                                                                               : 0;
}

}  // namespace

uint32_t* KrFillJob::run(KrFillJob* job) {
  if (job == nullptr) return nullptr;
  if (!IsBandKind(job->kind) || job->runBand == nullptr) return &job->done;
  try {
    job->runBand(*job);
  } catch (...) {
    // A band short of memory draws less; it must not unwind past the split.
  }
  // Set after a caught exception too, so done tells that the band was run, not that all its rows
  // were drawn.
  job->done = 1;
  return &job->done;
}

bool KrFillJob::runSplit(WorkerThread* worker, KrFillJob* job) {
  if (worker == nullptr || job == nullptr || !IsBandKind(job->kind)) return false;
  // Each half needs its own row range and done flag; the painter and band pointers in the copies
  // still lead to the same objects.
  KrFillJob first = *job;
  KrFillJob second = *job;
  return runHalves(worker, job, &first, &second);
}

bool KrFillJob::runHalves(WorkerThread* worker, KrFillJob* job, KrFillJob* first,
                          KrFillJob* second) {
  if (worker == nullptr || job == nullptr || first == nullptr || second == nullptr) return false;
  const int64_t rows = static_cast<int64_t>(job->endRow) - job->firstRow;
  if (rows < 2) return false;
  // Rounds down, so the first half takes the odd row: rows 10 to 17 (end excluded) give half 3,
  // hence 10 to 14 for the worker and 14 to 17 here.
  const int32_t half = static_cast<int32_t>(rows / 2);
  first->firstRow = job->firstRow;
  first->endRow = job->endRow - half;
  second->firstRow = job->endRow - half;
  second->endRow = job->endRow;
  // The worker is one per engine: a fill hands it a half only after winning
  // its reservation, which picture jobs share.
  if (!worker->tryReserve()) return false;
  // Busy with other work (a queued file job, a decoder half): do not wait.
  if (worker->isJobActive() || worker->isCurrentThread() || !worker->start(&RunOnWorker, first)) {
    // The reservation was won above, so this exit must give it back too, or later fills could not
    // win it.
    worker->releaseReservation();
    return false;
  }
  run(second);
  // The idle wait, not the thread's stop: the worker stays for the next fill.
  worker->waitIdle(false);
  worker->releaseReservation();
  g_splits.fetch_add(1);
  // The halves set done only in their own copies, so the caller's job is marked here.
  job->done = 1;
  return true;
}

bool KrFillJob::execute(KrRasterContext& ctx, KrFillJob& job) {
  KrCellRasterizer& ras = ctx.m_rasterizer;
  // Must come first: it sorts the cells that both halves later sweep, and the bounds below are
  // read from them.
  if (!ras.rewindScanlines()) return false;
  job.painter = &ctx;
  job.firstRow = ras.minY();
  job.endRow = KrShapeEndRow(ras);
  if (job.endRow <= job.firstRow) return false;
  const int64_t width = static_cast<int64_t>(ras.maxX()) - ras.minX();
  const int64_t rows = static_cast<int64_t>(job.endRow) - job.firstRow;
  const SplitPolicy policy = splitPolicy();
  bool split = false;
  if (policy == kSplitAlways) {
    split = rows >= 2;
  } else if (policy == kSplitByPolicy) {
    split = KrUseThreadsFor(job.kind, static_cast<int32_t>(width > INT32_MAX ? INT32_MAX : width),
                            static_cast<int32_t>(rows > INT32_MAX ? INT32_MAX : rows), 0);
  }
  if (split) {
    WorkerThread* worker = WorkerThread::instance(true);
    // A zero answer falls through to the unsplit run.
    if (worker != nullptr && CallIfSet(worker, &SplitCallback, &job) != 0) return true;
  }
  run(&job);
  return job.done != 0;
}

void KrFillJob::setSplitPolicy(SplitPolicy policy) { g_policy.store(policy); }

KrFillJob::SplitPolicy KrFillJob::splitPolicy() {
  return static_cast<SplitPolicy>(g_policy.load());
}

uint32_t KrFillJob::splitCount() { return g_splits.load(); }
