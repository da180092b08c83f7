// Where written PDF data goes: the small output interface of the writers
// and its implementation over an engine file handle opened for writing.
// A stream remembers its first failed write, so that a writer can emit a
// whole file and ask once at the end whether every byte reached the disk.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

struct KrFile;

class PdfOutStream : public PdfHeapObject {
 public:
  virtual ~PdfOutStream() = default;
  virtual void close() = 0;
  virtual int64_t getPos() = 0;
  // 0 on success, -1 when the byte was not written.
  virtual int put(char c) = 0;
  // C printf rules, any length; true when the whole text was written.
  virtual bool printf(const char* format, ...) = 0;
  // len, or 0 when the write failed.
  virtual int32_t write(const void* buf, int32_t len) = 0;
  // Hands buffered bytes on; false when that (or an earlier write) failed.
  virtual bool flush() { return !failed(); }
  // True once any write has failed (sticky).
  virtual bool failed() const = 0;
};

// Bytes are gathered in a buffer of its own and handed to the file in
// large pieces (the host's file write flushes every call); the destructor
// and flush() hand on the rest.
class PdfFileOutStream : public PdfOutStream {
 public:
  // file is borrowed: its creator closes it (and checks that close).
  PdfFileOutStream(KrFile* file, int32_t flag);
  ~PdfFileOutStream() override;

  void close() override { flush(); }
  int64_t getPos() override { return m_pos; }
  int put(char c) override;
  bool printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  int32_t write(const void* buf, int32_t len) override;
  bool flush() override;
  bool failed() const override { return m_failed; }

 private:
  static constexpr int32_t kBufferSize = 1 << 16;
  KrFile* m_file;
  int32_t m_flag;
  int64_t m_pos = 0;
  char* m_buffer = nullptr;  // owned, kBufferSize bytes
  int32_t m_used = 0;
  bool m_failed = false;
};
