// Where written PDF data goes: the small output interface of the writer and
// its implementation over an engine file handle opened for writing.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

struct KrFile;

class PdfOutStream : public PdfHeapObject {
 public:
  virtual ~PdfOutStream() = default;
  virtual void close() = 0;
  virtual int64_t getPos() = 0;
  virtual int put(char c) = 0;
  // C printf rules; each text stays below 200 bytes.
  virtual void printf(const char* format, ...) = 0;
  // len, or 0 when the write or its flush failed.
  virtual int32_t write(const void* buf, int32_t len) = 0;
};

class PdfFileOutStream : public PdfOutStream {
 public:
  // file is borrowed: its creator closes it.
  PdfFileOutStream(KrFile* file, int32_t flag);
  ~PdfFileOutStream() override;

  void close() override {}
  int64_t getPos() override;
  int put(char c) override;
  void printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  int32_t write(const void* buf, int32_t len) override;

 private:
  int32_t m_one;
  KrFile* m_file;
  int32_t m_flag;
  char* m_extraBuf;
};
