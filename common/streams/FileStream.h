// A byte stream over a file, behind a virtual interface that MemStream
// shares, so readers and writers of HTML, RTF and pictures take either.
#pragma once

#include <cstdint>

#include "common/arrays/KrArray.h"
#include "common/streams/KrFileObject.h"
#include "common/text/KrString.h"

class FileStream {
 public:
  FileStream() = default;
  virtual ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  virtual int32_t tell();
  // A new 8-bit (Latin-1) copy of the file's name, NUL included in its size.
  virtual KrArray fileName();
  virtual void reserved() {}
  // Mode from the flags: 0x1002 "w+", 0x1001 "wb", 2 "a+", 1 "a", else "rb".
  virtual bool open(const KrString& path, uint32_t flags);
  // Whence 0 start, 1 current, anything else the end; answers the new position.
  virtual int32_t seek(int32_t offset, int32_t whence);
  virtual int32_t getSize();
  virtual int32_t read(void* buffer, uint32_t count);
  virtual int32_t write(const void* buffer, uint32_t count);
  // Writes go straight to the file handle: nothing is held back.
  virtual void flush() {}
  virtual void close();

  static const char* modeForFlags(uint32_t flags);

 protected:
  // Set here and never changed: the destructor closes only when both say so.
  int32_t m_openMarker = -1;
  uint8_t m_bOpen = 0;
  KrArray m_nameText;  // reference-counted 8-bit text; emptied by close
  KrFileObject m_file;
};
