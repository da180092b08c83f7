/*
 * Passes stream calls on to the file object it holds, turning open flags into C mode strings and
 * whence values into seek origins. The position lives in the file object alone, so reads, writes,
 * seeks and getSize all move or consult the same one.
 */
#include "common/streams/FileStream.h"

#include <cstring>

FileStream::~FileStream() {
  // Whatever this test answers, the handle is given back by m_file's own destructor, which runs
  // after this body.
  if (m_openMarker != -1 && m_bOpen) close();
}

const char* FileStream::modeForFlags(uint32_t flags) {
  // The wider masks are tested first and need all their bits: 0x1003 gives "w+", while 0x1000
  // alone falls through to "rb".
  if ((flags & 0x1002) == 0x1002) return "w+";
  if ((flags & 0x1001) == 0x1001) return "wb";
  if (flags & 2) return "a+";
  if (flags & 1) return "a";
  return "rb";
}

int32_t FileStream::tell() { return m_file.tell(); }

KrArray FileStream::fileName() {
  KrArray text;
  const char* latin1 = m_file.name().latin1();
  if (latin1 != nullptr) {
    text.duplicate(reinterpret_cast<const uint8_t*>(latin1),
                   static_cast<uint32_t>(std::strlen(latin1) + 1));
  }
  return text;
}

bool FileStream::open(const KrString& path, uint32_t flags) {
  return m_file.open(path, modeForFlags(flags));
}

int32_t FileStream::seek(int32_t offset, int32_t whence) {
  const int32_t origin = whence == 0 ? 0 : whence == 1 ? 1 : 2;
  m_file.seek(origin, offset);
  return m_file.tell();
}

int32_t FileStream::getSize() {
  int32_t position = tell();
  // The size is the position at the end, so the old position is put back afterwards.
  int32_t size = seek(0, 2);
  seek(position, 0);
  return size;
}

int32_t FileStream::read(void* buffer, uint32_t count) {
  // A larger count would turn negative in the cast below.
  if (count == 0 || count > INT32_MAX) return 0;
  return m_file.read(buffer, static_cast<int32_t>(count));
}

int32_t FileStream::write(const void* buffer, uint32_t count) {
  if (count == 0 || count > INT32_MAX) return 0;
  return m_file.write(static_cast<int32_t>(count), buffer);
}

void FileStream::close() {
  m_file.close();
  m_nameText.resize(0);
}
