// Page images encoded to PNG on encoder threads of their own while the
// engine draws the next page. The engine's thread hands over each image and
// takes them back, encoded, in the order given; the threads read the
// image's pixels only (PngEncodeDibOffHeap) and never touch the engine's
// heap or state, so they need none of the engine worker's locks and leave
// that worker free for the drawing's split jobs. Every image, encoded or
// not, goes back to the engine's thread, which frees it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/context/KrOrderedJobs.h"
#include "image/KrDib.h"

class PngEncodeQueue {
 public:
  // One page handed back: its image, its PNG bytes (`encoded` false and
  // `bytes` empty when the encoding failed) and the caller's tag.
  struct Page {
    std::unique_ptr<KrDib> image;
    std::vector<uint8_t> bytes;
    bool encoded = false;
    int32_t tag = 0;
  };

  // `threads` encoder threads (0: each image is encoded on the caller's
  // thread when it is handed over) at zlib `level` (-1: the encoder's
  // default, the bytes of KrDib::saveToFile). At most threads + 1 images
  // and about `maxBytes` of pixels wait at once (one image always may).
  PngEncodeQueue(int32_t threads, int32_t level, size_t maxBytes = size_t{96} << 20);
  PngEncodeQueue(const PngEncodeQueue&) = delete;
  PngEncodeQueue& operator=(const PngEncodeQueue&) = delete;

  // The thread count for a machine: the cores beside the engine's thread
  // and its worker, 1 to 4.
  static int32_t defaultThreads() { return KrOrderedJobs::defaultThreads(); }

  // Hands over a page image (a packed DIB). Call only while not full().
  void push(std::unique_ptr<KrDib> image, int32_t tag);
  // No more images may wait until the oldest is taken back.
  bool full() const { return m_jobs.full(); }
  bool empty() const { return m_jobs.empty(); }
  // The oldest image's encoding is over (false when none waits).
  bool frontDone() const { return m_jobs.frontDone(); }
  // Waits for the oldest image's encoding and hands it back. Call only
  // while not empty().
  Page pop();

 private:
  const int32_t m_level;
  // Declared last: its threads are joined, and the images not taken back
  // freed, before the rest goes.
  KrOrderedJobs m_jobs;
};
