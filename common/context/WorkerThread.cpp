// The worker thread.
//
// One POSIX thread sleeps on `m_wake` under the control lock (3) until start
// hands it a job. The job itself runs with NONE of the worker's locks held:
// a cancel from waitIdle must reach a running job, and start or waitIdle on
// the calling thread must never wait for a lock the job holds. Between jobs
// the thread takes the control lock and then the job-list lock (1) to fetch
// the next queued job (lock order 3, 1; the flags lock 2 innermost). The heap
// lock (0) is recursive and may be taken under any of them.
//
// The flag word is atomic so the heap's lock test costs one load; every
// change to it still goes through the flags lock.
//
// KrWorkerLock/KrWorkerUnlock are taken by the heap on every allocation. The
// job-active flag can change between a lock and its unlock (the worker
// finishes meanwhile), so each thread records which locks it really took and
// an unlock releases exactly those.
#include "common/context/WorkerThread.h"

#include <cstring>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFileContext_p.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "common/context/KrWorkBuffer.h"
#include "platform/BFile.h"

namespace {

thread_local WorkerThread* t_self = nullptr;  // the worker whose thread this is

// What this thread's lock calls took, per lock number: a stack of the worker
// locked (null when the call took nothing).
constexpr int kLockDepth = 32;
struct LockRecord {
  WorkerThread* taken[4][kLockDepth];
  int depth[4];
};
thread_local LockRecord t_locks = {};

void LockMutex(pthread_mutex_t* m) { pthread_mutex_lock(m); }
void UnlockMutex(pthread_mutex_t* m) { pthread_mutex_unlock(m); }

}  // namespace

uint16_t KrWorkerJobType(const void* job) {
  if (job == nullptr) return 0;
  uint16_t type;
  std::memcpy(&type, job, sizeof type);
  return type;
}

void KrFreeWorkerJob(void* job) {
  if (job == nullptr) return;
  if (KrWorkerJobType(job) == kKrFileJobType) {
    KrFileJob* fileJob = static_cast<KrFileJob*>(job);
    if (fileJob->mode == 0 && fileJob->ownsBuffer) KrFree(fileJob->memory.buffer);
  }
  KrFree(job);
}

namespace {

// The child of a fork: the context's worker forgets the thread it had.
void ForgetWorkerThreadInChild() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_pWorker != nullptr) ctx->m_pWorker->forgetThreadAfterFork();
}

}  // namespace

WorkerThread::WorkerThread() {
  initLocks();
  static const int registered = pthread_atfork(nullptr, nullptr, &ForgetWorkerThreadInChild);
  (void)registered;
}

void WorkerThread::initLocks() {
  pthread_mutexattr_t recursive;
  pthread_mutexattr_init(&recursive);
  pthread_mutexattr_settype(&recursive, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_locks[kFlagsLock], nullptr);
  pthread_mutex_init(&m_locks[kControlLock], nullptr);
  pthread_cond_init(&m_wake, nullptr);
  pthread_mutex_init(&m_locks[kHeapLock], &recursive);
  pthread_mutex_init(&m_locks[kJobListLock], &recursive);
  pthread_mutexattr_destroy(&recursive);
}

void WorkerThread::forgetThreadAfterFork() {
  // Only the forking thread exists here: the locks and the condition are
  // made anew (the worker may have been waiting on them), the job it held
  // is dropped (its owner is in the other process) and the thread is no more.
  initLocks();
  m_flags.store(0);
  m_thread = pthread_t{};
  m_pJob = nullptr;
  m_pFunction = nullptr;
  m_pSplitJob = nullptr;
  m_bSplitDone = true;
}

WorkerThread::~WorkerThread() {
  stop();
  freeQueuedJobs();
  if (m_pJob != nullptr && KrWorkerJobType(m_pJob) == kKrFileJobType) KrFreeWorkerJob(m_pJob);
  m_pJob = nullptr;
  for (pthread_mutex_t& m : m_locks) pthread_mutex_destroy(&m);
  pthread_cond_destroy(&m_wake);
}

WorkerThread* WorkerThread::instance(bool onlyIfIdle) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return nullptr;
  if (ctx->m_pWorker == nullptr) {
    void* block = KrMalloc(sizeof(WorkerThread));
    if (block == nullptr) return nullptr;
    ctx->m_pWorker = new (block) WorkerThread();
  }
  if (onlyIfIdle && ctx->m_pWorker->isJobActive()) return nullptr;
  return ctx->m_pWorker;
}

bool WorkerThread::isCurrentThread() const { return t_self == this; }

void WorkerThread::setFlags(uint32_t mask, bool on) {
  LockMutex(&m_locks[kFlagsLock]);
  if (on) {
    m_flags.fetch_or(mask);
  } else {
    m_flags.fetch_and(~mask);
  }
  UnlockMutex(&m_locks[kFlagsLock]);
}

bool WorkerThread::tryReserve() {
  LockMutex(&m_locks[kFlagsLock]);
  const bool won = (m_flags.fetch_or(kReserved) & kReserved) == 0;
  UnlockMutex(&m_locks[kFlagsLock]);
  return won;
}

void WorkerThread::lock(int n) {
  if (n < 0 || n > 3) return;
  const uint32_t flags = m_flags.load();
  const bool take = (flags & kJobActive) || ((flags & kCreated) && n >= kFlagsLock);
  int& depth = t_locks.depth[n];
  if (depth >= kLockDepth) {  // deeper than any real nesting: always lock
    LockMutex(&m_locks[n]);
    ++depth;
    return;
  }
  if (take) LockMutex(&m_locks[n]);
  t_locks.taken[n][depth++] = take ? this : nullptr;
}

void WorkerThread::unlock(int n) {
  if (n < 0 || n > 3) return;
  int& depth = t_locks.depth[n];
  if (depth <= 0) return;
  --depth;
  if (depth >= kLockDepth) {
    UnlockMutex(&m_locks[n]);
    return;
  }
  WorkerThread* taken = t_locks.taken[n][depth];
  if (taken != nullptr) UnlockMutex(&taken->m_locks[n]);
}

void WorkerThread::queueJob(void* job) {
  if (job == nullptr) return;
  LockMutex(&m_locks[kJobListLock]);
  m_jobs.append(job);
  UnlockMutex(&m_locks[kJobListLock]);
}

uint32_t WorkerThread::queuedJobs() {
  LockMutex(&m_locks[kJobListLock]);
  uint32_t n = m_jobs.count();
  UnlockMutex(&m_locks[kJobListLock]);
  return n;
}

void WorkerThread::freeQueuedJobs() {
  LockMutex(&m_locks[kJobListLock]);
  while (m_jobs.first() != nullptr) KrFreeWorkerJob(m_jobs.takeCurrent());
  UnlockMutex(&m_locks[kJobListLock]);
}

void WorkerThread::resetAfterFailedCreate() {
  if (KrWorkerJobType(m_pJob) == kKrFileJobType) KrFreeWorkerJob(m_pJob);
  freeQueuedJobs();
  setFlags(kJobActive | kReserved, false);
  m_pFunction = nullptr;
  m_pJob = nullptr;
}

int32_t WorkerThread::start(KrWorkerJobFn function, void* job) {
  // A job cannot hand work to the thread it runs on: it would wait for itself.
  if (isCurrentThread()) return 0;
  LockMutex(&m_locks[kControlLock]);
  if (testFlags(kCreated)) {
    while (testFlags(kJobActive)) pthread_cond_wait(&m_wake, &m_locks[kControlLock]);
    m_pFunction = function;
    m_pJob = job;
    // A cancel left over from an earlier job (a failed file job sets it)
    // would make the thread skip this one.
    setFlags(kCancelRequested, false);
    setFlags(kJobActive, true);
    pthread_cond_broadcast(&m_wake);
    UnlockMutex(&m_locks[kControlLock]);
    return 1;
  }
  m_pFunction = function;
  m_pJob = job;
  // Active before the thread exists: its body starts by running the job.
  setFlags(kJobActive, true);
  if (pthread_create(&m_thread, nullptr, &WorkerThread::threadBody, this) != 0) {
    resetAfterFailedCreate();
    UnlockMutex(&m_locks[kControlLock]);
    return 0;
  }
  setFlags(kCreated, true);
  UnlockMutex(&m_locks[kControlLock]);
  return 1;
}

void* WorkerThread::threadBody(void* self) {
  WorkerThread* w = static_cast<WorkerThread*>(self);
  t_self = w;
  LockMutex(&w->m_locks[kControlLock]);
  for (;;) {
    KrWorkerJobFn function = w->m_pFunction;
    void* job = w->m_pJob;
    UnlockMutex(&w->m_locks[kControlLock]);
    if (!w->testFlags(kCancelRequested) && function != nullptr) function(job);
    LockMutex(&w->m_locks[kControlLock]);
    w->markSplitHalfDone(job);
    if (w->fetchNextJob()) {
      if (w->testFlags(kStopRequested)) break;
      continue;
    }
    w->setFlags(kJobActive, false);
    pthread_cond_broadcast(&w->m_wake);
    while (!w->testFlags(kJobActive) && !w->testFlags(kStopRequested)) {
      pthread_cond_wait(&w->m_wake, &w->m_locks[kControlLock]);
    }
    if (w->testFlags(kStopRequested)) break;
  }
  // A job fetched but not run when the stop came is dropped here.
  if (w->testFlags(kJobActive)) {
    w->markSplitHalfDone(w->m_pJob);
    if (KrWorkerJobType(w->m_pJob) == kKrFileJobType) KrFreeWorkerJob(w->m_pJob);
    w->m_pJob = nullptr;
    w->m_pFunction = nullptr;
    w->setFlags(kJobActive, false);
    pthread_cond_broadcast(&w->m_wake);
  }
  UnlockMutex(&w->m_locks[kControlLock]);
  t_self = nullptr;
  return nullptr;
}

void WorkerThread::markSplitHalfDone(void* job) {
  if (job == nullptr || job != m_pSplitJob) return;
  m_pSplitJob = nullptr;
  m_bSplitDone = true;
  pthread_cond_broadcast(&m_wake);
}

void WorkerThread::waitForSplitHalf() {
  LockMutex(&m_locks[kControlLock]);
  while (!m_bSplitDone) pthread_cond_wait(&m_wake, &m_locks[kControlLock]);
  m_pSplitJob = nullptr;
  UnlockMutex(&m_locks[kControlLock]);
}

void WorkerThread::releaseFinishedJob(void* job) {
  const uint16_t type = KrWorkerJobType(job);
  if (type != kKrFileJobType) return;
  KrFileJob* fileJob = static_cast<KrFileJob*>(job);
  uint8_t* completion = fileJob->completion;
  KrFreeWorkerJob(job);
  if (completion != nullptr && (*completion & 1)) {
    *completion |= 2;
    if (*completion & 4) pthread_cond_broadcast(&m_wake);
  }
}

bool WorkerThread::fetchNextJob() {
  LockMutex(&m_locks[kJobListLock]);
  releaseFinishedJob(m_pJob);
  m_pJob = nullptr;
  m_pFunction = nullptr;
  bool fetched = false;
  if (testFlags(kCancelRequested)) {
    while (m_jobs.first() != nullptr) KrFreeWorkerJob(m_jobs.takeCurrent());
  } else if (m_jobs.first() != nullptr) {
    m_pJob = m_jobs.takeCurrent();
    m_pFunction = &WorkerThread::runFileJob;
    fetched = true;
  }
  UnlockMutex(&m_locks[kJobListLock]);
  return fetched;
}

void WorkerThread::waitIdle(bool cancel) {
  if (isCurrentThread()) return;  // the worker cannot wait for itself
  LockMutex(&m_locks[kControlLock]);
  if (testFlags(kJobActive)) {
    if (cancel) setCancel(true);
    while (testFlags(kJobActive)) pthread_cond_wait(&m_wake, &m_locks[kControlLock]);
  }
  setCancel(false);
  KrFreeReusableBuffer();
  freeQueuedJobs();
  UnlockMutex(&m_locks[kControlLock]);
}

void WorkerThread::stop() {
  if (isCurrentThread()) return;  // joining itself would never end
  LockMutex(&m_locks[kControlLock]);
  if (!testFlags(kCreated)) {
    UnlockMutex(&m_locks[kControlLock]);
    return;
  }
  setFlags(kStopRequested, true);
  pthread_cond_broadcast(&m_wake);
  UnlockMutex(&m_locks[kControlLock]);
  pthread_join(m_thread, nullptr);
  setFlags(kCreated | kStopRequested, false);
}

int32_t WorkerThread::startJob(KrWorkerRange* range, KrWorkerJobFn function,
                               KrWorkerRange* workerArg, KrWorkerRange* ownArg) {
  if (range == nullptr || function == nullptr || workerArg == nullptr || ownArg == nullptr) {
    return 0;
  }
  const int32_t middle =
      static_cast<int32_t>(range->first + (static_cast<int64_t>(range->end) - range->first) / 2);
  workerArg->first = middle;
  ownArg->end = middle;
  // Marked before the hand-over: the worker may finish its half before
  // start returns.
  LockMutex(&m_locks[kControlLock]);
  m_pSplitJob = workerArg;
  m_bSplitDone = false;
  UnlockMutex(&m_locks[kControlLock]);
  if (!start(function, workerArg)) {
    LockMutex(&m_locks[kControlLock]);
    m_pSplitJob = nullptr;
    m_bSplitDone = true;
    UnlockMutex(&m_locks[kControlLock]);
    return 0;
  }
  try {
    function(ownArg);
  } catch (...) {
    // No half may outlive the frame that started it.
    setCancel(true);
    waitForSplitHalf();
    setCancel(false);
    throw;
  }
  // Only the worker's half is waited for: file jobs queued meanwhile stay
  // queued and run after it.
  waitForSplitHalf();
  range->done = 1;
  return 1;
}

namespace {

constexpr KrWorkerArchiveHooks kNoArchive = {};
// Read by the worker thread; installed at start-up.
std::atomic<const KrWorkerArchiveHooks*> g_pArchive{&kNoArchive};

const KrWorkerArchiveHooks& Archive() { return *g_pArchive.load(std::memory_order_acquire); }

int32_t ArchiveAddFile(void* archive, void* entry, const uint8_t* buffer, int32_t size,
                       int32_t options) {
  const KrWorkerArchiveHooks& hooks = Archive();
  return hooks.addFile ? hooks.addFile(archive, entry, buffer, size, options) : -1;
}

int32_t ArchiveAddFileEx(void* archive, void* entry, const char* path, int32_t options) {
  const KrWorkerArchiveHooks& hooks = Archive();
  return hooks.addFileEx ? hooks.addFileEx(archive, entry, path, options) : -1;
}

struct EntrySizes {
  uint32_t stored;
  uint32_t raw;
};

int32_t ArchiveExtract(void* archive, const char* name, int32_t nameLength, uint8_t* buffer,
                       int32_t size, int32_t raw, EntrySizes* sizes) {
  const KrWorkerArchiveHooks& hooks = Archive();
  if (!hooks.extractEntry) return 0;
  return hooks.extractEntry(archive, name, nameLength, buffer, size, raw, &sizes->stored,
                                &sizes->raw);
}

int32_t ArchiveExtractByName(void* archive, const char* name, int32_t nameLength,
                             const char* path, int32_t options, int32_t raw, EntrySizes* sizes) {
  const KrWorkerArchiveHooks& hooks = Archive();
  if (!hooks.extractEntryByName) return 0;
  return hooks.extractEntryByName(archive, name, nameLength, path, options, raw,
                                      &sizes->stored, &sizes->raw);
}

int32_t ArchiveIsStoredSuffix(const char* path) {
  const KrWorkerArchiveHooks& hooks = Archive();
  return hooks.isStoredSuffix ? hooks.isStoredSuffix(path) : 0;
}

int32_t RunFileJobFromArchive(KrFileJob* job) {
  KrWorkBuffer work = {};
  int32_t result = -1;
  if (!KrGetWorkBuffer(kKrSharedWorkBufferSize, &work, 0)) return result;
  uint8_t* buffer = static_cast<uint8_t*>(work.data);
  EntrySizes sizes = {};
  bool fitted = false;
  if (ArchiveExtract(job->sourceArchive, job->entryName, job->entryNameLength, buffer,
                     kKrSharedWorkBufferSize, 1, &sizes)) {
    if (sizes.raw == sizes.stored || ArchiveIsStoredSuffix(job->entryName)) {
      fitted = true;
      result = ArchiveAddFile(job->target, job->entry, buffer, static_cast<int32_t>(sizes.stored),
                              kKrArchiveOptionRaw);
    } else if (ArchiveExtract(job->sourceArchive, job->entryName, job->entryNameLength, buffer,
                              kKrSharedWorkBufferSize, 0, &sizes)) {
      fitted = true;
      result = ArchiveAddFile(job->target, job->entry, buffer, static_cast<int32_t>(sizes.raw), 0);
    }
  }
  if (!fitted) {
    const bool raw = ArchiveIsStoredSuffix(job->entryName) != 0;
    if (ArchiveExtractByName(job->sourceArchive, job->entryName, job->entryNameLength,
                             job->tempPath, raw ? kKrArchiveOptionRaw : 0, raw ? 1 : 0, &sizes)) {
      result = ArchiveAddFileEx(job->target, job->entry, job->tempPath,
                                raw ? kKrArchiveOptionRaw : 0);
    }
  }
  KrReleaseWorkBuffer(&work);
  BRemove(job->tempPath);
  return result;
}

}  // namespace

void KrWorkerSetArchiveHooks(const KrWorkerArchiveHooks* hooks) {
  g_pArchive.store(hooks ? hooks : &kNoArchive, std::memory_order_release);
}

int32_t WorkerThread::runFileJob(void* job) {
  int32_t result = -1;
  if (KrWorkerJobType(job) == kKrFileJobType) {
    KrFileJob* fileJob = static_cast<KrFileJob*>(job);
    fileJob->tempPath[sizeof fileJob->tempPath - 1] = '\0';
    switch (fileJob->mode) {
      case 0:
        result = ArchiveAddFile(fileJob->target, fileJob->entry, fileJob->memory.buffer,
                            fileJob->memory.size, 0);
        break;
      case 1:
        // A missing temporary file is a lost entry, not a success.
        if (KrFileExists(fileJob->tempPath)) {
          result = ArchiveAddFileEx(fileJob->target, fileJob->entry, fileJob->tempPath, 0);
          BRemove(fileJob->tempPath);
        }
        break;
      case 2:
        result = RunFileJobFromArchive(fileJob);
        break;
      default:
        break;
    }
  }
  if (result != 0) {
    KrFileContextSetStatus(kKrWorkerFileJobFailed);
    KrSetWorkerCancel(true);
  }
  return result == 0 ? 1 : 0;
}

void KrWorkerLock(int kind) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_pWorker != nullptr) ctx->m_pWorker->lock(kind);
}

void KrWorkerUnlock(int kind) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_pWorker != nullptr) ctx->m_pWorker->unlock(kind);
}

void KrWorkerWaitIdle(bool cancel) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_pWorker != nullptr) ctx->m_pWorker->waitIdle(cancel);
}

int32_t KrIsWorkerCancelled() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_pWorker != nullptr && ctx->m_pWorker->isCancelRequested();
}

void KrSetWorkerCancel(bool on) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_pWorker != nullptr) ctx->m_pWorker->setCancel(on);
}

void KrDestroyWorker() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pWorker == nullptr) return;
  WorkerThread* worker = ctx->m_pWorker;
  // Stop before the worker leaves the context: a job still running takes the
  // heap lock through the context and must find the same worker to unlock.
  worker->stop();
  ctx->m_pWorker = nullptr;
  worker->~WorkerThread();
  KrFree(worker);
}

int32_t IsWorkerThread() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_pWorker != nullptr && ctx->m_pWorker->isCurrentThread() ? 0 : 1;
}

int8_t CallIfSet(void* value, int32_t (*callback)(void*, void*, void*), void* argument) {
  if (callback == nullptr || argument == nullptr) return 0;
  return static_cast<int8_t>(callback(value, argument, argument));
}
