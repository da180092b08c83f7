// The device interface through which the engine's binary formats (the record
// stream above all) are read and written: a file device (KrFileDevice) or a
// memory stream (KrMemStream). The typed readers and writers of
// KrStreamIO.h sit on top of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/arrays/KrArray.h"
#include "common/text/KrString.h"

class KrIODevice {
 public:
  KrIODevice() = default;
  virtual ~KrIODevice() = default;
  KrIODevice(const KrIODevice&) = delete;
  KrIODevice& operator=(const KrIODevice&) = delete;

  // Devices live on the engine heap.
  static void* operator new(size_t size);
  static void operator delete(void* block);

  // The base answers as a device with no file behind it (always open,
  // nameless, empty); the file device and the memory stream override these.
  virtual int32_t open(const char* mode, int32_t flag) { return 1; }
  virtual void close() {}
  virtual int32_t finish() { return 1; }
  virtual void setName(const KrString& name) {}
  virtual int32_t size() { return 0; }
  virtual KrString name() { return KrString(); }
  virtual uint8_t* data() { return nullptr; }
  // Byte counts actually transferred.
  virtual int32_t readBlock(void* buffer, int32_t n) = 0;
  virtual int32_t readUnits(uint16_t* buffer, int32_t n) = 0;  // n 16-bit units
  virtual int32_t writeBlock(const void* buffer, int32_t n) = 0;
  virtual int32_t writeUnits(const uint16_t* buffer, int32_t n) = 0;
  virtual int32_t seek(int32_t position) = 0;  // absolute; answers the position
  virtual int32_t skip(int32_t count) = 0;     // relative; answers the position
  virtual int32_t tell() = 0;

  // 1: multi-byte values are written in machine order (little-endian on the
  // target); 0: most significant byte first. Readers always read little-endian.
  int32_t m_nByteOrder = 1;
  KrArray m_scratch;  // the 2-byte reads of the text readers
};
