// The worker thread: start, wake, cancel, split jobs, stop and destroy, and
// the heap lock taken from both threads.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "common/records/KrDocumentMemoryCopy.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/WorkerThread.h"
#include "tests/common/KrTestHeap.h"

__attribute__((weak)) bool KrUseThreadsFor(int32_t kind, int32_t a, int32_t b, int32_t subKind);

namespace {

class WorkerThreadTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    context()->m_status.nStatus = 1;
  }
  void TearDown() override {
    KrDestroyWorker();
    EXPECT_EQ(context()->m_pWorker, nullptr);
    KrReleaseFileLayer();
    // Array blocks live in the auxiliary pool, which keeps its arena until
    // teardown, and the main pool keeps the arena it set up for a large
    // block: release both as engine teardown and document close do.
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }
  WorkerThread* worker() { return WorkerThread::instance(false); }
};

// A gate the test opens for a job that waits on it.
struct Gate {
  std::atomic<bool> open{false};
  std::atomic<bool> entered{false};
  void wait() {
    entered = true;
    while (!open.load()) sched_yield();
  }
};

// Every job record starts with its 16-bit type; 18 would be a file job,
// which the worker frees once it ran.
struct Record {
  uint16_t type = 0;
  std::atomic<int> runs{0};
  std::atomic<int> onWorker{0};
  pthread_t thread{};
  Gate* gate = nullptr;
};

int32_t RecordJob(void* job) {
  Record* r = static_cast<Record*>(job);
  r->thread = pthread_self();
  if (IsWorkerThread() == 0) ++r->onWorker;
  if (r->gate != nullptr) r->gate->wait();
  ++r->runs;
  return 1;
}

TEST_F(WorkerThreadTest, NoWorkerMeansNoLocksAndNeutralAnswers) {
  ASSERT_EQ(context()->m_pWorker, nullptr);
  KrWorkerLock(0);
  KrWorkerUnlock(0);
  KrWorkerWaitIdle(true);
  KrSetWorkerCancel(true);
  EXPECT_EQ(KrIsWorkerCancelled(), 0);
  EXPECT_EQ(IsWorkerThread(), 1);
  KrDestroyWorker();
  EXPECT_EQ(CallIfSet(nullptr, nullptr, nullptr), 0);
}

TEST_F(WorkerThreadTest, StartRunsTheJobAndAnIdleThreadIsWokenNotRecreated) {
  WorkerThread* w = worker();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(WorkerThread::instance(true), w);  // idle
  EXPECT_FALSE(w->testFlags(WorkerThread::kCreated));

  Record first, second;
  ASSERT_EQ(w->start(&RecordJob, &first), 1);
  w->waitIdle(false);
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(first.onWorker, 1);
  EXPECT_TRUE(w->testFlags(WorkerThread::kCreated));
  EXPECT_FALSE(w->isJobActive());

  ASSERT_EQ(w->start(&RecordJob, &second), 1);
  w->waitIdle(false);
  EXPECT_EQ(second.runs, 1);
  EXPECT_TRUE(pthread_equal(first.thread, second.thread));
  EXPECT_EQ(IsWorkerThread(), 1);
}

// A process forked while the worker idles has no worker thread: its next
// job woke a thread that was not there and waited for it for ever, and
// stopping the worker joined a thread of the other process.
TEST_F(WorkerThreadTest, AForkedProcessStartsAThreadOfItsOwnForItsNextJob) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer stops a process that starts threads after forking a threaded one";
#endif
  WorkerThread* w = worker();
  ASSERT_NE(w, nullptr);
  Record first;
  ASSERT_EQ(w->start(&RecordJob, &first), 1);
  w->waitIdle(false);
  ASSERT_TRUE(w->testFlags(WorkerThread::kCreated));
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child reports by its exit code: 0 when the job ran on a thread of
    // its own and the worker stopped.
    int code = w->testFlags(WorkerThread::kCreated) ? 2 : 0;
    Record second;
    if (code == 0 && w->start(&RecordJob, &second) != 1) code = 3;
    w->waitIdle(false);
    if (code == 0 && (second.runs != 1 || second.onWorker != 1)) code = 4;
    w->stop();
    _exit(code);
  }
  int status = 0;
  for (int waited = 0; waited < 2000 && waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    struct timespec ms = {0, 5 * 1000 * 1000};
    nanosleep(&ms, nullptr);
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the forked process did not finish its job";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent's worker goes on as it was.
  Record third;
  ASSERT_EQ(w->start(&RecordJob, &third), 1);
  w->waitIdle(false);
  EXPECT_EQ(third.runs, 1);
  EXPECT_TRUE(pthread_equal(first.thread, third.thread));
}

TEST_F(WorkerThreadTest, InstanceOnlyIfIdleAnswersNullWhileAJobIsActive) {
  WorkerThread* w = worker();
  Gate gate;
  Record r;
  r.gate = &gate;
  ASSERT_EQ(w->start(&RecordJob, &r), 1);
  while (!gate.entered) sched_yield();
  EXPECT_EQ(WorkerThread::instance(true), nullptr);
  EXPECT_EQ(WorkerThread::instance(false), w);
  gate.open = true;
  w->waitIdle(false);
  EXPECT_EQ(WorkerThread::instance(true), w);
}

struct CancelJob {
  uint16_t type;
  WorkerThread* worker;
  std::atomic<bool> started{false};
  std::atomic<bool> sawCancel{false};
};

int32_t SpinUntilCancelled(void* job) {
  CancelJob* j = static_cast<CancelJob*>(job);
  j->started = true;
  while (!j->worker->isCancelRequested()) sched_yield();
  j->sawCancel = true;
  return 1;
}

KrFileJob* NewFileJob(uint8_t* completion) {
  KrFileJob* job = static_cast<KrFileJob*>(KrMalloc(sizeof(KrFileJob)));
  std::memset(job, 0, sizeof *job);
  job->type = kKrFileJobType;
  job->mode = 0;
  job->memory.buffer = static_cast<uint8_t*>(KrMalloc(64));
  job->memory.size = 64;
  job->ownsBuffer = 1;
  job->completion = completion;
  return job;
}

TEST_F(WorkerThreadTest, WaitIdleWithCancelReachesTheRunningJobAndDropsQueuedOnes) {
  WorkerThread* w = worker();
  CancelJob job{0, w};
  ASSERT_EQ(w->start(&SpinUntilCancelled, &job), 1);
  while (!job.started) sched_yield();
  uint8_t completion[3] = {1, 1, 1};
  for (uint8_t& c : completion) w->queueJob(NewFileJob(&c));
  EXPECT_EQ(w->queuedJobs(), 3u);

  w->waitIdle(true);  // returns only because the running job saw the cancel
  EXPECT_TRUE(job.sawCancel);
  EXPECT_FALSE(w->isJobActive());
  EXPECT_FALSE(w->isCancelRequested());
  EXPECT_EQ(w->queuedJobs(), 0u);
  // The queued file jobs were freed without running: the failing archive
  // writer would have set the status word.
  EXPECT_EQ(context()->m_status.nStatus, 1);
  for (uint8_t c : completion) EXPECT_EQ(c, 1);
}

TEST_F(WorkerThreadTest, QueuedFileJobsRunAfterTheCurrentJob) {
  WorkerThread* w = worker();
  Gate gate;
  Record r;
  r.gate = &gate;
  ASSERT_EQ(w->start(&RecordJob, &r), 1);
  while (!gate.entered) sched_yield();
  uint8_t completion = 1 | 4;
  w->queueJob(NewFileJob(&completion));
  gate.open = true;
  // waitIdle clears what is still queued when it is called, so wait for
  // the job to leave the list first.
  while (w->queuedJobs() != 0) sched_yield();
  w->waitIdle(false);
  EXPECT_EQ(r.runs, 1);
  // Archive writing is not available here: the job fails, and says so.
  EXPECT_EQ(context()->m_status.nStatus, kKrWorkerFileJobFailed);
  EXPECT_EQ(completion, 1 | 2 | 4);
  EXPECT_FALSE(w->isCancelRequested());  // cleared by waitIdle
}

TEST_F(WorkerThreadTest, FileJobRunnerRefusesForeignJobs) {
  WorkerThread* w = worker();
  uint16_t foreign[8] = {3};
  EXPECT_EQ(WorkerThread::runFileJob(foreign), 0);
  EXPECT_EQ(context()->m_status.nStatus, kKrWorkerFileJobFailed);
  EXPECT_TRUE(w->isCancelRequested());
  context()->m_status.nStatus = 1;
  KrFileJob* missing = NewFileJob(nullptr);
  missing->mode = 1;
  KrFree(missing->memory.buffer);
  missing->ownsBuffer = 0;
  std::strcpy(missing->tempPath, "/nonexistent/krworker/tmp.bin");
  EXPECT_EQ(WorkerThread::runFileJob(missing), 0);  // a lost entry is a failure
  EXPECT_EQ(context()->m_status.nStatus, kKrWorkerFileJobFailed);
  KrFreeWorkerJob(missing);
}

// --- split jobs ------------------------------------------------------------

struct SumJob {
  KrWorkerRange range;
  int64_t sum;
  int32_t onWorker;
  void* scratch;
};

int32_t SumHalf(void* job) {
  SumJob* j = static_cast<SumJob*>(job);
  j->onWorker = IsWorkerThread() == 0;
  for (int32_t i = j->range.first; i < j->range.end; ++i) {
    // Both halves allocate at once: the heap lock must hold them apart.
    void* p = KrMalloc(16 + i % 64);
    KrFree(p);
    j->sum += i;
  }
  return 1;
}

TEST_F(WorkerThreadTest, StartJobRunsBothHalvesAndCombines) {
  WorkerThread* w = worker();
  for (int round = 0; round < 20; ++round) {
    SumJob all = {{9, 0, 0, 0, 2001}, 0, 0, nullptr};
    SumJob mine = all, theirs = all;
    ASSERT_EQ(w->startJob(&all.range, &SumHalf, &theirs.range, &mine.range), 1);
    EXPECT_EQ(theirs.range.first, 1000);
    EXPECT_EQ(mine.range.end, 1000);
    EXPECT_EQ(all.range.done, 1);
    EXPECT_EQ(theirs.onWorker, 1);
    EXPECT_EQ(mine.onWorker, 0);
    EXPECT_EQ(mine.sum + theirs.sum, 2001LL * 2000 / 2);
    EXPECT_FALSE(w->isJobActive());
  }
}

TEST_F(WorkerThreadTest, AFailedFileJobDoesNotSilenceTheNextSplitJob) {
  WorkerThread* w = worker();
  ASSERT_EQ(w->start(&WorkerThread::runFileJob, NewFileJob(nullptr)), 1);
  while (w->isJobActive()) sched_yield();
  EXPECT_TRUE(w->isCancelRequested());  // the failure asked the rest to stop
  SumJob all = {{9, 0, 0, 0, 100}, 0, 0, nullptr};
  SumJob mine = all, theirs = all;
  ASSERT_EQ(w->startJob(&all.range, &SumHalf, &theirs.range, &mine.range), 1);
  EXPECT_EQ(mine.sum + theirs.sum, 100 * 99 / 2);  // the worker's half ran too
}

// An archive writer whose adds wait (a bounded time) for the test to let
// them through, so a file job can be held on the worker.
std::atomic<bool> g_addMayGo{false};
std::atomic<int> g_addsEntered{0};
std::atomic<int> g_addsTimedOut{0};

int32_t HeldAddFile(void*, void*, const uint8_t*, int32_t, int32_t) {
  ++g_addsEntered;
  for (int i = 0; i < 2000 && !g_addMayGo.load(); ++i) {
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  if (!g_addMayGo.load()) ++g_addsTimedOut;
  return 0;
}

const KrWorkerArchiveHooks kHeldArchive = {&HeldAddFile, nullptr, nullptr, nullptr, nullptr};

struct QueuingSum {
  SumJob sum;
  WorkerThread* worker;
  uint8_t* completion;
  std::atomic<bool>* queued;
};

int32_t QueueFileJobsThenSum(void* job) {
  QueuingSum* j = static_cast<QueuingSum*>(job);
  if (IsWorkerThread() != 0) {
    // The own half hands the writer two entries while the split runs.
    j->worker->queueJob(NewFileJob(&j->completion[0]));
    j->worker->queueJob(NewFileJob(&j->completion[1]));
    *j->queued = true;
  } else {
    // The worker's half is still running when they are queued, so they run
    // after it (an idle worker only takes queued jobs at its next start).
    while (!j->queued->load()) sched_yield();
  }
  return SumHalf(&j->sum);
}

TEST_F(WorkerThreadTest, FileJobsQueuedDuringASplitJobAreKeptAndRunAfterIt) {
  WorkerThread* w = worker();
  KrWorkerSetArchiveHooks(&kHeldArchive);
  g_addMayGo = false;
  g_addsEntered = 0;
  g_addsTimedOut = 0;
  uint8_t completion[2] = {1, 1};
  std::atomic<bool> queued{false};
  QueuingSum all = {{{9, 0, 0, 0, 200}, 0, 0, nullptr}, w, completion, &queued};
  QueuingSum mine = all, theirs = all;
  ASSERT_EQ(w->startJob(&all.sum.range, &QueueFileJobsThenSum, &theirs.sum.range,
                        &mine.sum.range),
            1);
  // startJob waited for the worker's half only, not for the held entries.
  EXPECT_EQ(mine.sum.sum + theirs.sum.sum, 200 * 199 / 2);
  EXPECT_EQ(all.sum.range.done, 1);
  EXPECT_EQ(completion[0] & 2, 0);
  g_addMayGo = true;
  while (w->isJobActive()) sched_yield();
  KrWorkerSetArchiveHooks(nullptr);
  // Both entries were written, neither dropped.
  EXPECT_EQ(g_addsEntered.load(), 2);
  EXPECT_EQ(g_addsTimedOut.load(), 0);
  EXPECT_EQ(completion[0], 1 | 2);
  EXPECT_EQ(completion[1], 1 | 2);
  EXPECT_EQ(w->queuedJobs(), 0u);
  EXPECT_EQ(context()->m_status.nStatus, 1);
}

struct NestedStart {
  uint16_t type;
  WorkerThread* worker;
  int32_t result = -1;
  std::atomic<int> ran{0};
};

int32_t CountRun(void* job) {
  ++static_cast<NestedStart*>(job)->ran;
  return 1;
}

int32_t TryStartJobOnTheWorker(void* job) {
  NestedStart* n = static_cast<NestedStart*>(job);
  KrWorkerRange all = {9, 0, 0, 0, 10}, a = all, b = all;
  // The worker cannot hand half of a job to itself.
  n->result = n->worker->startJob(&all, &CountRun, &a, &b);
  return 1;
}

TEST_F(WorkerThreadTest, StartJobAnswersZeroAndRunsNothingWhenTheWorkerCannotStart) {
  WorkerThread* w = worker();
  NestedStart n{0, w};
  ASSERT_EQ(w->start(&TryStartJobOnTheWorker, &n), 1);
  w->waitIdle(false);
  EXPECT_EQ(n.result, 0);
  EXPECT_EQ(n.ran, 0);
}

struct ThrowingJob {
  KrWorkerRange range;
  WorkerThread* worker;
  std::atomic<int>* workerStarted;
  std::atomic<int>* workerFinished;
};

int32_t ThrowInOwnHalf(void* job) {
  ThrowingJob* j = static_cast<ThrowingJob*>(job);
  if (IsWorkerThread() == 0) {
    ++*j->workerStarted;
    while (!j->worker->isCancelRequested()) sched_yield();
    ++*j->workerFinished;
    return 1;
  }
  throw std::runtime_error("own half failed");
}

TEST_F(WorkerThreadTest, AFailureInTheOwnHalfCancelsAndWaitsForTheWorkersHalf) {
  WorkerThread* w = worker();
  std::atomic<int> started{0}, finished{0};
  ThrowingJob all = {{9, 0, 0, 0, 100}, w, &started, &finished};
  ThrowingJob mine = all, theirs = all;
  EXPECT_THROW(w->startJob(&all.range, &ThrowInOwnHalf, &theirs.range, &mine.range),
               std::runtime_error);
  // The worker's half either never began (the cancel came first) or saw the
  // cancel and ended: it never outlives the failure.
  EXPECT_EQ(started.load(), finished.load());
  EXPECT_FALSE(w->isJobActive());
  EXPECT_FALSE(w->isCancelRequested());
  EXPECT_EQ(all.range.done, 0);
}

// --- locks -----------------------------------------------------------------

struct Counter {
  uint16_t type = 0;
  std::atomic<int> count{0};
};

int32_t AllocateSome(void* job) {
  for (int i = 0; i < 100; ++i) KrFree(KrMalloc(32));
  ++static_cast<Counter*>(job)->count;
  return 1;
}

TEST_F(WorkerThreadTest, AnUnlockUndoesExactlyItsLockAcrossAJobEnding) {
  WorkerThread* w = worker();
  Gate gate;
  Record r;
  r.gate = &gate;
  ASSERT_EQ(w->start(&RecordJob, &r), 1);
  while (!gate.entered) sched_yield();
  KrWorkerLock(0);  // a job is active: the heap lock is taken
  gate.open = true;
  while (w->isJobActive()) sched_yield();
  KrWorkerUnlock(0);  // the job ended meanwhile; the lock must still be released

  // Taken while idle (nothing taken), released while a job is active (nothing
  // to release).
  KrWorkerLock(0);
  Counter done;
  ASSERT_EQ(w->start(&AllocateSome, &done), 1);
  KrWorkerUnlock(0);
  w->waitIdle(false);
  EXPECT_EQ(done.count, 1);  // the worker got the heap lock: nothing was left held

  ASSERT_EQ(w->start(&AllocateSome, &done), 1);
  for (int i = 0; i < 100; ++i) KrFree(KrMalloc(48));
  w->waitIdle(false);
  EXPECT_EQ(done.count, 2);
}

// --- stop and destroy ------------------------------------------------------

int32_t BriefWork(void* job) {
  for (int i = 0; i < 50; ++i) sched_yield();
  ++static_cast<Counter*>(job)->count;
  return 1;
}

TEST_F(WorkerThreadTest, StopAndDestroyNeverDeadlock) {
  Counter runs;
  for (int round = 0; round < 25; ++round) {
    WorkerThread* w = worker();
    ASSERT_EQ(w->start(&BriefWork, &runs), 1);
    if (round % 3 == 0) w->queueJob(NewFileJob(nullptr));
    if (round % 2 == 0) w->stop();  // stop, then destroy a stopped worker
    KrDestroyWorker();
    EXPECT_EQ(context()->m_pWorker, nullptr);
  }
  EXPECT_EQ(runs.count, 25);  // a stop lets the current job finish

  WorkerThread* w = worker();
  w->stop();  // never started: nothing to join
  ASSERT_EQ(w->start(&BriefWork, &runs), 1);
  w->stop();
  ASSERT_EQ(w->start(&BriefWork, &runs), 1);  // a stopped worker starts a new thread
  w->waitIdle(false);
  EXPECT_EQ(runs.count, 27);
}

int32_t NeverOnTheWorker(WorkerThread*, void*) { return 1; }

TEST_F(WorkerThreadTest, RunFallsBackToTheDirectFunctionAndMarksTheJobDone) {
  // Without a thread-use policy saying otherwise, the job runs here.
  SumJob job = {{9, 0, 0, 0, 10}, 0, 0, nullptr};
  if (&KrUseThreadsFor == nullptr) {
    EXPECT_EQ(WorkerThread::run(&job.range, &NeverOnTheWorker, &SumHalf, 1, 1, 0), 1);
    EXPECT_EQ(job.sum, 45);
    EXPECT_EQ(job.range.done, 1);
  }
  // Tiny sizes never go to the worker, whatever the policy.
  SumJob small = {{9, 0, 0, 0, 4}, 0, 0, nullptr};
  EXPECT_EQ(WorkerThread::run(&small.range, nullptr, &SumHalf, 1, 1, 0), 1);
  EXPECT_EQ(small.sum, 6);
  EXPECT_EQ(small.range.done, 1);
  EXPECT_EQ(WorkerThread::run(nullptr, nullptr, &SumHalf, 1, 1, 0), 0);
}

int32_t CallbackSum(void* value, void* a, void* b) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(value)) + (a == b ? 0x100 : 0);
}

TEST_F(WorkerThreadTest, CallIfSetCallsOnlyWithBothSet) {
  int arg = 0;
  EXPECT_EQ(CallIfSet(reinterpret_cast<void*>(5), &CallbackSum, &arg), 5);  // signed byte of 0x105
  EXPECT_EQ(CallIfSet(reinterpret_cast<void*>(5), &CallbackSum, nullptr), 0);
  EXPECT_EQ(CallIfSet(reinterpret_cast<void*>(5), nullptr, &arg), 0);
}

}  // namespace
