#include "common/context/KrOrderedJobs.h"

#include <algorithm>
#include <system_error>
#include <utility>

KrOrderedJobs::KrOrderedJobs(int32_t threads, size_t maxJobs, size_t maxBytes)
    : m_maxJobs(std::max<size_t>(maxJobs, 1)), m_maxBytes(maxBytes) {
  for (int32_t i = 0; i < threads; ++i) {
    try {
      m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads, or the caller's own
    }
  }
}

KrOrderedJobs::~KrOrderedJobs() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_work.notify_all();
  for (std::thread& t : m_threads) t.join();
  // The jobs left are destroyed here, on the caller's thread.
}

int32_t KrOrderedJobs::defaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int32_t>(std::clamp<unsigned>(cores > 2 ? cores - 2 : 1, 1, 4));
}

void KrOrderedJobs::work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    if (!m_stop && m_taken == m_entries.size()) {
      ++m_idle;
      m_work.wait(lock, [&] { return m_stop || m_taken < m_entries.size(); });
      --m_idle;
    }
    if (m_stop) return;
    Entry* next = m_entries[m_taken++].get();
    if (next->done) continue;  // nothing to run
    lock.unlock();
    next->job->run();
    lock.lock();
    next->done = true;
    m_done.notify_all();
  }
}

void KrOrderedJobs::push(std::unique_ptr<Job> job, size_t bytes, bool ready) {
  auto entry = std::make_unique<Entry>();
  entry->job = std::move(job);
  entry->bytes = bytes;
  entry->done = ready || entry->job == nullptr;
  if (!entry->done && m_threads.empty()) {
    entry->job->run();
    entry->done = true;
  }
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A job with nothing to run is taken at once, so that the threads'
    // share of the queue stays the jobs that wait to run.
    const bool taken = entry->done && m_taken == m_entries.size();
    m_bytes += entry->bytes;
    m_entries.push_back(std::move(entry));
    if (taken) {
      ++m_taken;
    } else {
      wake = m_idle > 0;
    }
  }
  // Busy threads find the job when they finish theirs: no wake-up needed.
  if (wake) m_work.notify_one();
}

bool KrOrderedJobs::full() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_entries.empty() && (m_entries.size() >= m_maxJobs || m_bytes >= m_maxBytes);
}

bool KrOrderedJobs::empty() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_entries.empty();
}

bool KrOrderedJobs::frontDone() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_entries.empty() && m_entries.front()->done;
}

std::unique_ptr<KrOrderedJobs::Job> KrOrderedJobs::pop() {
  std::unique_ptr<Entry> entry;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_entries.empty()) return nullptr;
    Entry* front = m_entries.front().get();
    if (m_taken == 0) {
      // No thread has it: run it here rather than wait for one.
      m_taken = 1;
      if (!front->done) {
        lock.unlock();
        front->job->run();
        lock.lock();
        front->done = true;
      }
    }
    m_done.wait(lock, [&] { return front->done; });
    entry = std::move(m_entries.front());
    m_entries.pop_front();
    --m_taken;
    m_bytes -= entry->bytes;
  }
  return std::move(entry->job);
}
