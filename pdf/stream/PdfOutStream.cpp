#include "pdf/stream/PdfOutStream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/KrFile.h"
#include "platform/BFile.h"

PdfFileOutStream::PdfFileOutStream(KrFile* file, int32_t flag)
    : m_one(1), m_file(file), m_flag(flag), m_extraBuf(nullptr) {}

PdfFileOutStream::~PdfFileOutStream() { delete[] m_extraBuf; }

int64_t PdfFileOutStream::getPos() { return KrFileTell(m_file); }

int PdfFileOutStream::put(char c) {
  if (m_file == nullptr || m_file->stream == nullptr) return -1;
  return BFputc(static_cast<unsigned char>(c), m_file->stream);
}

void PdfFileOutStream::printf(const char* format, ...) {
  char buf[200];
  std::memset(buf, 0, sizeof(buf));
  va_list args;
  va_start(args, format);
  // Bounded: a longer text is cut rather than run past the buffer.
  std::vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  size_t n = std::strlen(buf);
  write(buf, n == 0 ? 1 : static_cast<int32_t>(n));
}

int32_t PdfFileOutStream::write(const void* buf, int32_t len) {
  if (m_file == nullptr || m_file->stream == nullptr || len <= 0) return 0;
  return BFwrite(buf, 1, len, m_file->stream) == len ? len : 0;
}
