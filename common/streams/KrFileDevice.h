// A device over a named file of the engine's file layer. Closed after
// construction; open() takes the handle, close() or finish() gives it back.
#pragma once

#include "common/context/KrFile.h"
#include "common/streams/KrIODevice.h"

class KrFileDevice : public KrIODevice {
 public:
  explicit KrFileDevice(const KrString& name) : m_name(name) {}
  // Does not close: the owner calls close() or finish().
  ~KrFileDevice() override = default;

  int32_t open(const char* mode, int32_t flag) override;
  void close() override;
  int32_t finish() override;  // closes; answers 0
  void setName(const KrString& name) override { m_name = name; }
  KrString name() override { return m_name; }
  int32_t size() override;
  int32_t readBlock(void* buffer, int32_t n) override;
  // Little-endian units; answers the bytes of the whole units read.
  int32_t readUnits(uint16_t* buffer, int32_t n) override;
  int32_t writeBlock(const void* buffer, int32_t n) override;
  int32_t writeUnits(const uint16_t* buffer, int32_t n) override;
  int32_t seek(int32_t position) override;
  int32_t skip(int32_t count) override { return seek(tell() + count); }
  int32_t tell() override;

 private:
  KrString m_name;
  KrFile* m_pFile = nullptr;  // owned; null while closed
};
