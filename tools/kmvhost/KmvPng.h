// Writes RGB565 screen images as 8-bit RGB PNG files, one at a time or on
// worker threads while the engine draws the next page.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The zlib level the host writes with unless told otherwise: fast, since
// page images are mostly flat colour and compress well at any level.
constexpr int kKmvDefaultPngLevel = 1;

// `pixels` holds `height` rows of `width` little-endian RGB565 values (red
// in bits 11-15), `stride` bytes apart. `level` is the zlib level (0-9).
// False with `error` set when the file cannot be written.
bool KmvWritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                 std::string& error, int level = kKmvDefaultPngLevel);

// The same image as PNG bytes in memory. With `source` (the vector that
// holds `pixels`, rows without padding), an image of at most 256 colours
// is turned into its palette entries in the source's own memory, which is
// released once the PNG is made; an image of more colours is left as it
// was.
bool KmvEncodePng(std::vector<uint8_t>& out, const uint8_t* pixels, int width, int height,
                  int stride, int level, std::string& error,
                  std::vector<uint8_t>* source = nullptr);

// Writes page images in the order they are handed over, encoding them on
// worker threads. At most `maxWaiting` images wait (queued or encoded but
// not yet written); `add` blocks while that many do, so memory stays
// bounded however fast the engine draws. With no workers every image is
// encoded and written by `add` itself. Each file is written by one worker,
// in order, so a failure stops at the first page that could not be written.
class KmvPngQueue {
 public:
  KmvPngQueue(int workers, int level, int maxWaiting = 0);
  ~KmvPngQueue();  // waits for every image handed over
  KmvPngQueue(const KmvPngQueue&) = delete;
  KmvPngQueue& operator=(const KmvPngQueue&) = delete;

  // Hands over one RGB565 image (rows 2 x width bytes apart). False once an
  // earlier image could not be written (with `error` telling which).
  bool add(const std::string& path, std::vector<uint8_t> pixels, int width, int height,
           std::string& error);
  // Waits until every image handed over is written; false with the first
  // failure.
  bool finish(std::string& error);
  // How many images have been written so far.
  int written() const;

  // The worker count the host uses by default: the cores beside the
  // engine's thread, at most 8.
  static int defaultWorkers();

 private:
  struct Job;
  void work();
  void writeReady(std::unique_lock<std::mutex>& lock);

  const int m_level;
  const size_t m_maxWaiting;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::shared_ptr<Job>> m_order;  // every image not yet written, oldest first
  std::deque<std::shared_ptr<Job>> m_todo;   // images not yet taken by a worker
  std::vector<std::thread> m_workers;
  bool m_writing = false;  // a worker is writing the head of m_order
  bool m_stop = false;
  bool m_failed = false;
  std::string m_error;
  int m_written = 0;
};
