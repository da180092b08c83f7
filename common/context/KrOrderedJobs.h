// Jobs run on threads of their own and handed back in the order given: the
// caller hands over work (a page image to encode, a stream to compress) and
// goes on drawing; what it takes back comes oldest first, whichever thread
// finished first. A job touches only what it holds: the threads never reach
// the engine's heap or state, so they need none of the engine worker's
// locks. Jobs are made and destroyed on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class KrOrderedJobs {
 public:
  class Job {
   public:
    virtual ~Job() = default;
    // Runs once, on one of the queue's threads or on the caller's.
    virtual void run() = 0;
  };

  // `threads` threads (0: a job runs on the caller's thread when it is
  // handed over). At most `maxJobs` jobs and about `maxBytes` of their
  // weight wait at once (one job always may).
  KrOrderedJobs(int32_t threads, size_t maxJobs, size_t maxBytes);
  // Waits for the jobs under way; the others are dropped unrun.
  ~KrOrderedJobs();
  KrOrderedJobs(const KrOrderedJobs&) = delete;
  KrOrderedJobs& operator=(const KrOrderedJobs&) = delete;

  // The thread count for a machine: the cores beside the engine's thread
  // and its worker, 1 to 4.
  static int32_t defaultThreads();
  int32_t threads() const { return static_cast<int32_t>(m_threads.size()); }

  // Hands over a job of weight `bytes`; `ready`: it has nothing to run and
  // only keeps its place in the order. Call only while not full().
  void push(std::unique_ptr<Job> job, size_t bytes, bool ready = false);
  // No more jobs may wait until the oldest is taken back.
  bool full() const;
  bool empty() const;
  // The oldest job has run (false when none waits).
  bool frontDone() const;
  // The oldest job, run: waited for while a thread runs it, run here when
  // no thread has taken it yet. Call only while not empty().
  std::unique_ptr<Job> pop();

 private:
  struct Entry {
    std::unique_ptr<Job> job;
    size_t bytes = 0;
    bool done = false;
  };
  void work();

  const size_t m_maxJobs;
  const size_t m_maxBytes;
  mutable std::mutex m_mutex;
  std::condition_variable m_work;  // a job to take, or the stop
  std::condition_variable m_done;  // a job has run
  // Oldest first; the first m_taken have been taken to run (in order).
  std::deque<std::unique_ptr<Entry>> m_entries;
  size_t m_taken = 0;
  size_t m_bytes = 0;  // weight of the waiting jobs
  int32_t m_idle = 0;  // threads waiting for a job
  bool m_stop = false;
  std::vector<std::thread> m_threads;
};
