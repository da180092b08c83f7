// WorkerThread::run lives apart from the worker itself: it is the one part
// that needs the thread-use policy of the engine threads.
#include "common/context/WorkerThread.h"

// Whether a job is large enough to split over two threads. The policy is
// defined with the engine threads; it is referenced weakly so the worker
// builds without it, and while it is absent every job runs directly.
__attribute__((weak)) bool KrUseThreadsFor(int32_t kind, int32_t a, int32_t b, int32_t subKind);

int32_t WorkerThread::run(KrWorkerRange* job, int32_t (*workerFunction)(WorkerThread*, void*),
                          KrWorkerJobFn directFunction, int32_t a, int32_t b, int32_t c) {
  if (job == nullptr) return 0;
  bool triedWorker = false;
  if (workerFunction != nullptr && &KrUseThreadsFor != nullptr &&
      KrUseThreadsFor(job->kind, a, b, c)) {
    WorkerThread* worker = instance(true);
    if (worker != nullptr) {
      triedWorker = true;
      int32_t result = workerFunction(worker, job);
      if (result != 0) return result;
    }
  }
  if (directFunction == nullptr) return 0;
  int32_t result = directFunction(job);
  if (!triedWorker && result != 0) job->done = 1;
  return result;
}
