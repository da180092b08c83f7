#include "image/PngEncodeQueue.h"

#include <algorithm>
#include <utility>

#include "image/PngCodec.h"

PngEncodeQueue::PngEncodeQueue(int32_t threads, int32_t level, size_t maxBytes)
    : m_level(level), m_maxImages(static_cast<size_t>(std::max(threads, 0)) + 1), m_maxBytes(maxBytes) {
  for (int32_t i = 0; i < threads; ++i) {
    try {
      m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads, or the caller's own
    }
  }
}

PngEncodeQueue::~PngEncodeQueue() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  for (std::thread& t : m_threads) t.join();
  // The images go back to the engine's heap here, on the caller's thread.
}

int32_t PngEncodeQueue::defaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int32_t>(std::clamp<unsigned>(cores > 2 ? cores - 2 : 1, 1, 4));
}

void PngEncodeQueue::encode(Job* job, int32_t level) {
  const KrDib* image = job->page.image.get();
  job->page.encoded =
      image != nullptr && PngEncodeDibOffHeap(image->dib(), level, &job->page.bytes);
}

void PngEncodeQueue::work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    Job* next = nullptr;
    m_changed.wait(lock, [&] {
      if (m_stop) return true;
      for (const std::unique_ptr<Job>& job : m_jobs) {
        if (!job->taken) {
          next = job.get();
          return true;
        }
      }
      return false;
    });
    if (next == nullptr) return;  // stopping, nothing left to take
    next->taken = true;
    lock.unlock();
    encode(next, m_level);
    lock.lock();
    next->done = true;
    m_changed.notify_all();
  }
}

void PngEncodeQueue::push(std::unique_ptr<KrDib> image, int32_t tag) {
  auto job = std::make_unique<Job>();
  int32_t w = 0, h = 0;
  if (image != nullptr) image->size(&w, &h);
  job->pixelBytes = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 2;
  job->page.image = std::move(image);
  job->page.tag = tag;
  if (m_threads.empty()) {
    encode(job.get(), m_level);
    job->taken = job->done = true;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bytes += job->pixelBytes;
    m_jobs.push_back(std::move(job));
  }
  m_changed.notify_all();
}

bool PngEncodeQueue::full() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_jobs.empty() && (m_jobs.size() >= m_maxImages || m_bytes >= m_maxBytes);
}

bool PngEncodeQueue::empty() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_jobs.empty();
}

bool PngEncodeQueue::frontDone() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_jobs.empty() && m_jobs.front()->done;
}

PngEncodeQueue::Page PngEncodeQueue::pop() {
  std::unique_ptr<Job> job;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_jobs.empty() || m_jobs.front()->done; });
    if (m_jobs.empty()) return Page();
    job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_bytes -= job->pixelBytes;
  }
  return std::move(job->page);
}
