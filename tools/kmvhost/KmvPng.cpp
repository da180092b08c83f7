#include "tools/kmvhost/KmvPng.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Expands 5 and 6 bits to 8 so that white stays 255 and black 0.
inline uint8_t expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
inline uint8_t expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// The RGB bytes of every RGB565 value, made once (192 KiB).
const uint8_t* rgbTable() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(65536 * 3);
    for (unsigned v = 0; v < 65536; ++v) {
      t[3 * v] = expand5((v >> 11) & 0x1F);
      t[3 * v + 1] = expand6((v >> 5) & 0x3F);
      t[3 * v + 2] = expand5(v & 0x1F);
    }
    return t;
  }();
  return table.data();
}

void toRgb(const uint8_t* src, int width, uint8_t* dst) {
  const uint8_t* table = rgbTable();
  for (int x = 0; x < width; ++x) {
    const unsigned v =
        static_cast<unsigned>(src[2 * x]) | (static_cast<unsigned>(src[2 * x + 1]) << 8);
    std::memcpy(dst + 3 * x, table + 3 * v, 3);
  }
}

struct Encoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Encoder() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

// The image's colours as a palette, in the order they first appear, and
// its pixels as entries of it in `out` (a byte a pixel, rows packed), when
// it has at most 256 colours (pages of text and line art mostly do): zlib
// then packs a third of the RGB bytes. One pass; runs of one colour, most
// of a page, go four pixels at a time. `out` may be the pixels' own memory:
// a pixel's entry lands at a byte no later than the pixel's own, so no
// pixel is overwritten before it is read; should a 257th colour come, the
// pixels already turned into entries are put back, last first (the same
// order of bytes, the other way).
bool indexImage(uint8_t* pixels, int width, int height, int stride, uint8_t* out,
                std::vector<png_color>& palette) {
  std::vector<int16_t> index(65536, -1);
  uint16_t values[256];
  palette.clear();
  const uint8_t* table = rgbTable();
  const size_t w = static_cast<size_t>(width), rowBytes = static_cast<size_t>(stride);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pixels + static_cast<size_t>(y) * rowBytes;
    uint8_t* row = out + static_cast<size_t>(y) * w;
    uint64_t four = 0;  // the last colour four times, once there is one
    bool known = false;
    uint8_t last = 0;
    int x = 0;
    while (x < width) {
      if (known && x + 4 <= width) {
        uint64_t next;
        std::memcpy(&next, src + 2 * x, 8);
        if (next == four) {
          std::memset(row + x, last, 4);
          x += 4;
          continue;
        }
      }
      const unsigned v = static_cast<unsigned>(src[2 * x]) | (static_cast<unsigned>(src[2 * x + 1]) << 8);
      int16_t entry = index[v];
      if (entry < 0) {
        if (palette.size() == 256) {
          if (out == pixels) {
            for (size_t q = static_cast<size_t>(y) * w + static_cast<size_t>(x); q-- > 0;) {
              const uint16_t back = values[out[q]];
              uint8_t* at = pixels + (q / w) * rowBytes + 2 * (q % w);
              at[0] = static_cast<uint8_t>(back);
              at[1] = static_cast<uint8_t>(back >> 8);
            }
          }
          return false;
        }
        entry = static_cast<int16_t>(palette.size());
        index[v] = entry;
        values[entry] = static_cast<uint16_t>(v);
        palette.push_back(png_color{table[3 * v], table[3 * v + 1], table[3 * v + 2]});
      }
      row[x++] = last = static_cast<uint8_t>(entry);
      four = uint64_t{v} * 0x0001000100010001ull;
      known = true;
    }
  }
  return true;
}

// libpng reports its failures by a long jump back into the encoder; the
// encoding runs in this function of its own, where nothing with a
// destructor lives between the set-up and the end. With a palette
// (`indexes` not null) the rows are its entries.
bool encodeRows(png_structp png, png_infop info, const uint8_t* pixels, int width, int height,
                int stride, uint8_t* row, const uint8_t* indexes, const png_color* palette,
                int colours) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               indexes != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexes != nullptr) png_set_PLTE(png, info, palette, colours);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    if (indexes != nullptr) {
      png_write_row(png, indexes + static_cast<size_t>(y) * static_cast<size_t>(width));
      continue;
    }
    toRgb(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), width, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int saved = errno;
  const bool closed = std::fclose(file) == 0;
  if (!wrote || !closed) {
    error = path + ": " + std::strerror(wrote ? errno : saved);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool KmvEncodePng(std::vector<uint8_t>& out, const uint8_t* pixels, int width, int height,
                  int stride, int level, std::string& error, std::vector<uint8_t>* source) {
  out.clear();
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < 2 * width) {
    error = "no image to write";
    return false;
  }
  Encoder e;
  e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (e.png) e.info = png_create_info_struct(e.png);
  if (e.png == nullptr || e.info == nullptr) {
    error = "out of memory";
    return false;
  }
  png_set_write_fn(e.png, &out, appendBytes, noFlush);
  png_set_compression_level(e.png, std::min(std::max(level, 0), 9));
  // The entries take the source's own memory when it is handed over, else
  // memory of their own.
  // (Rows without padding only: the entries of later rows would land on the
  // padding of earlier ones.)
  const bool inPlace = source != nullptr && source->data() == pixels && stride == 2 * width &&
                       source->size() >= static_cast<size_t>(stride) * static_cast<size_t>(height);
  std::vector<uint8_t> indexes;
  if (!inPlace) indexes.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint8_t* entries = inPlace ? source->data() : indexes.data();
  std::vector<png_color> palette;
  const bool indexed =
      indexImage(const_cast<uint8_t*>(pixels), width, height, stride, entries, palette);
  // Page images are mostly long runs of one colour: at the fast levels the
  // up filter alone compresses them about as well as trying every filter
  // per row, at a fraction of the time; palette rows go unfiltered.
  if (level <= 3) png_set_filter(e.png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : PNG_FILTER_UP);
  out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) / 8 + 1024);
  std::vector<uint8_t> row(indexed ? 0 : static_cast<size_t>(width) * 3);
  const bool encoded =
      encodeRows(e.png, e.info, pixels, width, height, stride, row.data(),
                 indexed ? entries : nullptr, palette.data(), static_cast<int>(palette.size()));
  // The source holds entries now, not the image: it goes.
  if (indexed && inPlace) std::vector<uint8_t>().swap(*source);
  if (!encoded) {
    error = "the PNG could not be encoded";
    out.clear();
    return false;
  }
  return true;
}

bool KmvWritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                 std::string& error, int level) {
  std::vector<uint8_t> bytes;
  if (!KmvEncodePng(bytes, pixels, width, height, stride, level, error)) {
    error = path + ": " + error;
    return false;
  }
  return writeFile(path, bytes, error);
}

struct KmvPngQueue::Job {
  std::string path;
  std::vector<uint8_t> pixels;  // RGB565, then the PNG bytes once encoded
  int width = 0;
  int height = 0;
  bool encoded = false;
  bool ok = false;
  std::string error;
};

KmvPngQueue::KmvPngQueue(int workers, int level, int maxWaiting)
    : m_level(level),
      m_maxWaiting(static_cast<size_t>(maxWaiting > 0 ? maxWaiting : std::max(workers, 0) + 2)) {
  for (int i = 0; i < workers; ++i) m_workers.emplace_back([this] { work(); });
}

KmvPngQueue::~KmvPngQueue() {
  std::string ignored;
  finish(ignored);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  for (std::thread& t : m_workers) t.join();
}

int KmvPngQueue::defaultWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : static_cast<int>(std::min(cores - 1, 8u));
}

int KmvPngQueue::written() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_written;
}

bool KmvPngQueue::add(const std::string& path, std::vector<uint8_t> pixels, int width, int height,
                      std::string& error) {
  if (m_workers.empty()) {
    if (m_failed) {
      error = m_error;
      return false;
    }
    if (!KmvWritePng(path, pixels.data(), width, height, width * 2, m_error, m_level)) {
      m_failed = true;
      error = m_error;
      return false;
    }
    ++m_written;
    return true;
  }
  auto job = std::make_shared<Job>();
  job->path = path;
  job->pixels = std::move(pixels);
  job->width = width;
  job->height = height;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_failed || m_order.size() < m_maxWaiting; });
  if (m_failed) {
    error = m_error;
    return false;
  }
  m_order.push_back(job);
  m_todo.push_back(job);
  m_changed.notify_all();
  return true;
}

bool KmvPngQueue::finish(std::string& error) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_order.empty(); });
  if (m_failed) error = m_error;
  return !m_failed;
}

void KmvPngQueue::work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stop || !m_todo.empty(); });
    if (m_todo.empty()) return;  // stopping, nothing left
    std::shared_ptr<Job> job = m_todo.front();
    m_todo.pop_front();
    const bool skip = m_failed;
    lock.unlock();
    if (!skip) {
      std::vector<uint8_t> png;
      // The queue's pages wait as raw images; one being encoded gives its
      // raw image back as soon as it can.
      job->ok = KmvEncodePng(png, job->pixels.data(), job->width, job->height, job->width * 2,
                             m_level, job->error, &job->pixels);
      if (!job->ok) job->error = job->path + ": " + job->error;
      job->pixels.swap(png);  // the raw image (if still held) goes here
    }
    lock.lock();
    job->encoded = true;
    writeReady(lock);
  }
}

// Writes the oldest images as long as they are encoded; one worker at a
// time does so, which keeps the files in order.
void KmvPngQueue::writeReady(std::unique_lock<std::mutex>& lock) {
  while (!m_writing && !m_order.empty() && m_order.front()->encoded) {
    std::shared_ptr<Job> job = m_order.front();
    const bool skip = m_failed;
    m_writing = true;
    lock.unlock();
    std::string error = job->error;
    bool ok = !skip && job->ok && writeFile(job->path, job->pixels, error);
    job->pixels = std::vector<uint8_t>();
    lock.lock();
    m_writing = false;
    m_order.pop_front();
    if (ok) {
      ++m_written;
    } else if (!skip && !m_failed) {
      m_failed = true;
      m_error = error;
    }
    m_changed.notify_all();
  }
}
