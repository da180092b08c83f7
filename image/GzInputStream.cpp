/*
 * Adapts a gzip state from KrGz to the ImageStream interface, so a picture loader reads
 * decompressed bytes as from a plain stream. Both openers end in open(), which takes over the
 * state; seek, read and tell then work on it, and the integer readers go through read(). Without a
 * state these calls fail or return nothing.
 */
#include "image/GzInputStream.h"

#include <limits>

#include "common/context/KrFile.h"
#include "common/context/KrSetErrorCode.h"
#include "storage/KrGz.h"

namespace {

int32_t ClampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

GzInputStream::~GzInputStream() {
  if (m_pState) KrGzClose(m_pState);
}

// A second open closes the earlier state first, even when the new one is null; base, length and
// the flags change only on success.
int GzInputStream::open(KrGzState* state, int32_t base, int32_t length) {
  if (m_pState) KrGzClose(m_pState);
  m_pState = state;
  if (!state) {
    KrSetErrorCode(-1);
    return 0;
  }
  m_nBase = base;
  m_nEnd = length;
  m_bEnd = 0;
  m_bShortRead = 0;
  return 1;
}

int GzInputStream::OpenFile(KrFile* file, int32_t base, int32_t length) {
  if (!file || base < 0 || KrFileSeek(file, base, 0) < 0) return open(nullptr, base, length);
  return open(KrGzOpenFile(file, "rb"), base, length);
}

int GzInputStream::OpenMemory(const void* block, int32_t base, int32_t length) {
  if (!block || length < 0) return open(nullptr, base, length);
  return open(KrGzOpen(block, static_cast<uint32_t>(length), "rb"), base, length);
}

int32_t GzInputStream::seek(int32_t offset, int32_t origin) {
  if (!m_pState) return -1;
  const int64_t at = KrGzSeek(m_pState, offset, origin);
  if (at < 0) return -1;
  m_bEnd = 0;
  return ClampToInt32(at);
}

int32_t GzInputStream::read(void* buffer, int32_t n) {
  if (!m_pState || n <= 0) return 0;
  const int32_t got = KrGzRead(m_pState, buffer, n);
  // A decoder error, reported as a negative count, also marks the end and reads as 0 bytes.
  if (got < n) m_bEnd = 1;
  return got < 0 ? 0 : got;
}

int32_t GzInputStream::readInt16() {
  uint8_t b[2];
  if (read(b, 2) != 2) {
    // Bytes FF FF also yield -1; only this flag tells them from a short read, and seek() does not
    // clear it.
    m_bShortRead = 1;
    return -1;
  }
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

int32_t GzInputStream::readInt32() {
  uint8_t b[4];
  if (read(b, 4) != 4) {
    m_bShortRead = 1;
    return -1;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

int32_t GzInputStream::tell() { return m_pState ? ClampToInt32(KrGzTell(m_pState)) : -1; }
