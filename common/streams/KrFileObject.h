// A file of the engine's file layer together with its name.
// Note: this is the file object; `KrFile` (common/context/KrFile.h) is the 16-byte
// handle it wraps.
#pragma once

#include <cstdint>

#include "common/context/KrFile.h"
#include "common/text/KrString.h"

class KrFileObject {
 public:
  KrFileObject() = default;
  ~KrFileObject() { close(); }
  KrFileObject(const KrFileObject&) = delete;
  KrFileObject& operator=(const KrFileObject&) = delete;

  // Opens the Latin-1 form of `name` with a C mode string; keeps the name on
  // success.
  bool open(const KrString& name, const char* mode);
  void close();
  bool isOpen() const { return m_handle != nullptr; }

  int32_t read(void* buffer, int32_t count);
  int32_t readBytes(void* buffer, int32_t count) { return read(buffer, count); }
  int32_t write(int32_t count, const void* buffer);
  int32_t writeBytes(const void* buffer, int32_t count) { return write(count, buffer); }

  // Origin 0 start, 1 current, 2 end; any other origin counts as current.
  bool seek(int32_t origin, int32_t offset);
  bool rewind() { return seek(0, 0); }
  bool seekEnd() { return seek(2, 0); }
  int32_t tell();
  int32_t size();

  static bool rename(const KrString& oldName, const KrString& newName);
  // Always 1: the removal's own result is not reported.
  static int32_t remove(const KrString& name);

  const KrString& name() const { return m_name; }
  KrFile* handle() const { return m_handle; }

 private:
  KrFile* m_handle = nullptr;  // owned, null when closed
  KrString m_name;
};
