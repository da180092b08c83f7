/*
 * Wraps each image in a job that encodes it to PNG through PngEncodeDibOffHeap, and sends the jobs
 * through an ordered queue; push and pop share nothing but the page that travels inside the job.
 */
#include "image/PngEncodeQueue.h"

#include <algorithm>
#include <utility>

#include "image/PngCodec.h"

namespace {

class EncodeJob : public KrOrderedJobs::Job {
 public:
  EncodeJob(std::unique_ptr<KrDib> image, int32_t tag, int32_t level) : m_level(level) {
    page.image = std::move(image);
    page.tag = tag;
  }
  void run() override {
    const KrDib* image = page.image.get();
    page.encoded = image != nullptr && PngEncodeDibOffHeap(image->dib(), m_level, &page.bytes);
  }
  PngEncodeQueue::Page page;

 private:
  const int32_t m_level;
};

}  // namespace

PngEncodeQueue::PngEncodeQueue(int32_t threads, int32_t level, size_t maxBytes)
    : m_level(level),
      m_jobs(std::max(threads, 0), static_cast<size_t>(std::max(threads, 0)) + 1, maxBytes) {}

void PngEncodeQueue::push(std::unique_ptr<KrDib> image, int32_t tag) {
  int32_t w = 0, h = 0;
  if (image != nullptr) image->size(&w, &h);
  // The budget counts two bytes a pixel whatever the image's depth, so 1000 x 500 pixels count as
  // 1,000,000 bytes; a null image counts as 0.
  const size_t pixelBytes =
      static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 2;
  m_jobs.push(std::make_unique<EncodeJob>(std::move(image), tag, m_level), pixelBytes);
}

PngEncodeQueue::Page PngEncodeQueue::pop() {
  std::unique_ptr<KrOrderedJobs::Job> job = m_jobs.pop();
  if (job == nullptr) return Page();
  return std::move(static_cast<EncodeJob*>(job.get())->page);
}
