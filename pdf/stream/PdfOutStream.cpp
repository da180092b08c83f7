/*
 * Gathers output in a 64 KiB buffer and passes it to the file when full, on flush() or at
 * destruction. put() and write(), through which printf() sends its text, refuse once m_failed is
 * set, so after one failure no later byte goes out and failed() tells the outcome at the end.
 */
#include "pdf/stream/PdfOutStream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/context/KrFile.h"
#include "platform/BFile.h"

PdfFileOutStream::PdfFileOutStream(KrFile* file, int32_t flag) : m_file(file), m_flag(flag) {
  if (m_file == nullptr || m_file->stream == nullptr) {
    m_failed = true;
    return;
  }
  // Positions continue from the file's current offset, and getPos() counts bytes still in the
  // buffer too.
  m_pos = KrFileTell(m_file);
  if (m_pos < 0) m_pos = 0;
  m_buffer = static_cast<char*>(PdfMem::alloc(kBufferSize));
  if (m_buffer == nullptr) m_failed = true;
}

PdfFileOutStream::~PdfFileOutStream() {
  flush();
  PdfMem::free(m_buffer);
}

bool PdfFileOutStream::flush() {
  if (m_used > 0 && !m_failed && BFwrite(m_buffer, 1, m_used, m_file->stream) != m_used) {
    m_failed = true;
  }
  // Emptied even after a failure: those bytes are dropped, not retried.
  m_used = 0;
  return !m_failed;
}

int PdfFileOutStream::put(char c) {
  if (m_failed) return -1;
  if (m_used == kBufferSize && !flush()) return -1;
  m_buffer[m_used++] = c;
  ++m_pos;
  return 0;
}

bool PdfFileOutStream::printf(const char* format, ...) {
  // Most texts are short tokens; a longer one is formatted again into a
  // heap buffer of its size, never cut (a cut token breaks the file).
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  bool ok = n >= 0;
  // At n = 255 the text and its NUL just fit; 256 takes the heap path.
  if (ok && n < static_cast<int>(sizeof small)) {
    ok = n == 0 || write(small, n) == n;
  } else if (ok) {
    char* big = static_cast<char*>(PdfMem::alloc(int64_t(n) + 1));
    ok = big != nullptr && std::vsnprintf(big, size_t(n) + 1, format, again) == n &&
         write(big, n) == n;
    PdfMem::free(big);
  }
  va_end(again);
  if (!ok) m_failed = true;
  return ok;
}

int32_t PdfFileOutStream::write(const void* buf, int32_t len) {
  if (len <= 0) return 0;
  if (m_failed) return 0;
  const char* p = static_cast<const char*>(buf);
  int32_t left = len;
  while (left > 0) {
    if (m_used == kBufferSize && !flush()) return 0;
    int32_t n = kBufferSize - m_used;
    if (n > left) n = left;
    std::memcpy(m_buffer + m_used, p, size_t(n));
    m_used += n;
    p += n;
    left -= n;
  }
  m_pos += len;
  return len;
}
