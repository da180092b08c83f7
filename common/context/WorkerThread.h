// The engine's one parallel worker thread. Picture decoding, blitting and
// PDF rendering run half of a large job on it while the calling thread runs
// the other half (startJob); queued file jobs of the archive writer run on it
// too. While a job is active there, the structures both threads touch (the
// heap above all) take the worker's locks; otherwise the locks cost nothing.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "common/context/KrList.h"

class WorkerThread;

// A job function; its result is not used by the thread body.
using KrWorkerJobFn = int32_t (*)(void* job);

// The head shared by every split job record: a job kind, the done word and
// the index range [first, end) that startJob splits.
struct KrWorkerRange {
  int32_t kind;
  int32_t done;  // set to 1 once both halves ran
  int32_t mode;
  int32_t first;
  int32_t end;
};

// A queued file job (type 18) that adds one entry to an archive being written.
struct KrFileJob {
  uint16_t type;  // kKrFileJobType
  int32_t mode;   // 0 from memory, 1 from a temporary file, 2 from another archive
  void* target;   // the archive being written (borrowed)
  void* entry;    // the entry description handed to the archive writer (borrowed)
  union {
    char tempPath[1024];  // modes 1 and 2
    struct {
      uint8_t* buffer;  // mode 0: the bytes, owned when ownsBuffer
      int32_t size;
    } memory;
  };
  uint8_t ownsBuffer;
  const char* entryName;  // mode 2: the source entry (borrowed)
  int32_t entryNameLength;
  void* sourceArchive;  // mode 2 (borrowed)
  // Optional completion byte: bit 0 asks for notice, bit 1 is set once the job
  // is released, and bit 2 also wakes the worker's waiters.
  uint8_t* completion;
};

constexpr uint16_t kKrFileJobType = 18;
constexpr int32_t kKrWorkerFileJobFailed = -17;  // the context's status word on failure

class WorkerThread {
 public:
  enum : uint32_t {
    kCreated = 1,
    kJobActive = 2,
    kStopRequested = 4,
    kCancelRequested = 8,
    kReserved = 16,
  };
  // Lock numbers.
  enum : int { kHeapLock = 0, kJobListLock = 1, kFlagsLock = 2, kControlLock = 3 };

  WorkerThread();
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // The context's worker, created on first use; with onlyIfIdle, null while
  // a job is active. Null without a context.
  static WorkerThread* instance(bool onlyIfIdle);

  // `job` is a record whose first 16 bits are its type (a file job, type 18,
  // belongs to the worker and is freed once it ran).
  // Runs `function(job)` on the worker, creating the thread on first use and
  // waiting for a busy worker to become idle first; a cancel left over from
  // an earlier job is cleared. 1, or 0 when the thread
  // cannot be created (or when called from the worker itself).
  int32_t start(KrWorkerJobFn function, void* job);
  // Waits until no job is active, optionally asking the running job to
  // cancel; then clears the cancel flag and drops every queued job.
  void waitIdle(bool cancel);
  // Asks the thread to stop after its current job and joins it.
  void stop();

  // Queues a job (a record whose first 16 bits are its type) for the file-job
  // runner; it runs after the current job. Takes ownership.
  void queueJob(void* job);
  uint32_t queuedJobs();

  bool isJobActive() const { return testFlags(kJobActive); }
  bool isCancelRequested() const { return testFlags(kCancelRequested); }
  void setCancel(bool on) { setFlags(kCancelRequested, on); }
  void setFlags(uint32_t mask, bool on);
  // The reservation (kReserved): a split job takes the worker for one half
  // only after winning it, so two callers on two threads never both hand it
  // a half (the loser runs its whole job itself). True when won.
  bool tryReserve();
  void releaseReservation() { setFlags(kReserved, false); }
  bool testFlags(uint32_t mask) const { return (m_flags.load() & mask) == mask; }
  bool isCurrentThread() const;

  // Lock `n`: every lock while a job is active, only locks 2 and 3 while the
  // thread merely exists, none otherwise. Each unlock undoes exactly what its
  // lock did, even when the job state changed in between.
  void lock(int n);
  void unlock(int n);

  // A job that may run on the worker: when KrUseThreadsFor(kind, a, b, c) says
  // the job is large enough and an idle worker can be had, workerFunction
  // (worker, job); its nonzero result is the answer. Otherwise
  // directFunction(job), marking the job done when that succeeds without the
  // worker having been tried.
  static int32_t run(KrWorkerRange* job, int32_t (*workerFunction)(WorkerThread*, void*),
                     KrWorkerJobFn directFunction, int32_t a, int32_t b, int32_t c);
  // Splits `range` at its middle: [middle, end) of workerArg runs on the
  // worker, [first, middle) of ownArg here; both through `function`. 1 when
  // both halves ran (range->done set), 0 when the worker could not start (and
  // nothing ran). Waits for the worker's half only: file jobs queued
  // meanwhile stay queued. A raise in the own half cancels and waits for the
  // worker's half before it goes on outward.
  int32_t startJob(KrWorkerRange* range, KrWorkerJobFn function, KrWorkerRange* workerArg,
                   KrWorkerRange* ownArg);

  // The runner of queued file jobs (type 18; other types do nothing).
  static int32_t runFileJob(void* job);

  // In a process forked from this one: the worker's thread was not copied.
  // The worker forgets it (and a job it was running), so that its next job
  // starts a thread of the new process instead of waking one that is not
  // there, and stopping it joins nothing.
  void forgetThreadAfterFork();

 private:
  void initLocks();
  static void* threadBody(void* self);
  // Under the control lock: releases the finished job and takes the next
  // queued one; false when there is none (or a cancel dropped them all).
  bool fetchNextJob();
  void releaseFinishedJob(void* job);
  // Under the control lock: when `job` is the worker's half of a split job,
  // marks it done and wakes startJob.
  void markSplitHalfDone(void* job);
  // Waits (taking the control lock) until the worker's half has run.
  void waitForSplitHalf();
  void freeQueuedJobs();
  void resetAfterFailedCreate();

  pthread_t m_thread{};              // valid while kCreated is set
  std::atomic<uint32_t> m_flags{0};  // written under the flags lock
  pthread_mutex_t m_locks[4];        // 0 heap and 1 job list recursive, 2 flags and 3 control plain
  pthread_cond_t m_wake;             // waited on with the control lock only
  void* m_pJob = nullptr;            // current job; owned when it is a file job
  KrWorkerJobFn m_pFunction = nullptr;
  // The worker's half of the split job startJob waits for, and whether it ran
  // (both under the control lock).
  void* m_pSplitJob = nullptr;
  bool m_bSplitDone = true;
  KrList m_jobs;  // queued jobs, owned
};

// The file of a job record: its type (first 16 bits), 0 for null.
uint16_t KrWorkerJobType(const void* job);
// Frees a job record and, for a file job that owns one, its buffer.
void KrFreeWorkerJob(void* job);

// Context-level forms; all do nothing (or answer 0) while the context has no
// worker object.
void KrWorkerLock(int kind);
void KrWorkerUnlock(int kind);
void KrWorkerWaitIdle(bool cancel);
int32_t KrIsWorkerCancelled();
void KrSetWorkerCancel(bool on);
// Takes the worker out of the context, stops, destroys and frees it.
void KrDestroyWorker();
// 1 unless a worker exists and the calling thread is the worker thread.
int32_t IsWorkerThread();
// callback(value, argument, argument) as a signed byte when both are set, else 0.
int8_t CallIfSet(void* value, int32_t (*callback)(void*, void*, void*), void* argument);

// The archive services the file jobs write through. The container code
// installs them at start-up (storage/ZipWorkerHooks.h); until then every
// archive job fails as a job of an archive that cannot be written.
struct KrWorkerArchiveHooks {
  // Adds `size` bytes (or the file at `path`) as an entry; 0 on success.
  int32_t (*addFile)(void* archive, void* entry, const uint8_t* buffer, int32_t size,
                     int32_t options);
  int32_t (*addFileEx)(void* archive, void* entry, const char* path, int32_t options);
  // Extracts an entry into `buffer` (or into the file at `path`) and gives its
  // stored and raw sizes; nonzero on success.
  int32_t (*extractEntry)(void* archive, const char* name, int32_t nameLength, uint8_t* buffer,
                          int32_t size, int32_t raw, uint32_t* stored, uint32_t* rawSize);
  int32_t (*extractEntryByName)(void* archive, const char* name, int32_t nameLength,
                                const char* path, int32_t options, int32_t raw, uint32_t* stored,
                                uint32_t* rawSize);
  // 1 for names whose entries are stored without compression.
  int32_t (*isStoredSuffix)(const char* path);
};
// Option bit of the archive services: the bytes go as stored, not compressed.
constexpr int32_t kKrArchiveOptionRaw = 1;
// `hooks` must stay valid (a static table); null removes them.
void KrWorkerSetArchiveHooks(const KrWorkerArchiveHooks* hooks);
