/*
 * Byte sources and sinks for the picture coders over memory, an engine file or a compound-file
 * stream. The base class builds integers and single bytes on read(), while ImageSourceStream
 * builds its reading on the raw operations of the file and compound-file classes. m_nBase marks
 * where the picture starts, but the classes differ in whether seek() counts from it, which
 * rewindToBase() evens out. m_bEnd records that a source ran out and seeks clear it; the integer
 * readers report missing bytes through m_bShortRead instead.
 */
#include "image/ImageStream.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"

namespace {

int32_t Assemble(const uint8_t* b, int32_t bytes, bool little) {
  uint32_t v = 0;
  if (little) {
    for (int32_t i = bytes - 1; i >= 0; --i) v = v << 8 | b[i];
  } else {
    for (int32_t i = 0; i < bytes; ++i) v = v << 8 | b[i];
  }
  // Two-byte values are sign-extended, so 0xFFFE reads as -2.
  if (bytes == 2) return static_cast<int16_t>(v);
  return static_cast<int32_t>(v);
}

}  // namespace

ImageStream::~ImageStream() { ReleaseBuffers(); }

void ImageStream::ReleaseBuffers() {
  // A palette of format 0 belongs to the caller and is only forgotten; the alpha table is the
  // stream's own.
  if (m_pPalette && m_nPaletteFormat != 0) KrFree(m_pPalette);
  m_pPalette = nullptr;
  m_nPaletteFormat = 0;
  m_nPaletteCount = 0;
  KrFree(m_pAlphaTable);
  m_pAlphaTable = nullptr;
}

// File and memory seeks take absolute positions and need the base passed in, while the
// compound-file seek adds it itself.
int32_t ImageStream::rewindToBase() {
  switch (kind()) {
    case kFile:
    case kMemory:
      return seek(m_nBase, 0);
    default:
      return seek(0, 0);
  }
}

int32_t ImageStream::typedRead(int32_t bytes) {
  uint8_t b[4] = {0, 0, 0, 0};
  const int32_t got = read(b, bytes);
  // Missing bytes stay zero and the value is still returned: a big-endian 16-bit read that gets
  // only 0x12 yields 0x1200. Callers tell by m_bShortRead, which is not reset here.
  if (got < bytes) m_bShortRead = 1;
  return Assemble(b, bytes, m_bLittleEndian != 0);
}

int32_t ImageStream::readInt16() { return typedRead(2); }

int32_t ImageStream::readInt32() { return typedRead(4); }

int32_t ImageStream::readByte() {
  uint8_t b = 0;
  if (read(&b, 1) != 1) {
    m_bEnd = 1;
    return -1;
  }
  return b;
}

// ---- Memory -----------------------------------------------------------------

int ImageMemStream::Open(const void* data, int32_t base, int32_t length) {
  if (!data) {
    KrSetErrorCode(-1);
    return 0;
  }
  m_pData = static_cast<const uint8_t*>(data);
  m_nBase = std::max(base, 0);
  // The end is counted from the start of data, not from base, unlike the file source, whose end is
  // base plus length.
  m_nEnd = std::max(length, 0);
  m_nPos = m_nBase;
  m_bEnd = m_nPos >= m_nEnd ? 1 : 0;
  return 1;
}

bool ImageMemStream::matchBytes(const void* bytes, int32_t n) {
  // Compares at the current position without moving it; too few bytes left is a mismatch.
  if (n < 0 || !m_pData || m_nPos < 0 || m_nEnd - m_nPos < n) return false;
  return std::memcmp(m_pData + m_nPos, bytes, static_cast<size_t>(n)) == 0;
}

int32_t ImageMemStream::seek(int32_t offset, int32_t origin) {
  int64_t aim;
  switch (origin) {
    case 0:
      aim = offset < 0 ? 0 : std::min<int64_t>(offset, m_nEnd);
      break;
    case 1:
      aim = static_cast<int64_t>(m_nPos) + offset;
      break;
    case 2:
      aim = static_cast<int64_t>(m_nEnd) + offset;
      break;
    default:
      return m_nPos;
  }
  m_nPos = static_cast<int32_t>(std::clamp<int64_t>(aim, 0, m_nEnd));
  // Cleared even when the new position is the end; the next read sets it again.
  m_bEnd = 0;
  return m_nPos;
}

int32_t ImageMemStream::read(void* buffer, int32_t n) {
  if (n <= 0 || !m_pData || m_nPos >= m_nEnd) {
    if (n > 0) m_bEnd = 1;
    return 0;
  }
  const int32_t take = std::min(n, m_nEnd - m_nPos);
  std::memcpy(buffer, m_pData + m_nPos, static_cast<size_t>(take));
  m_nPos += take;
  // The flag rises as soon as the last byte is taken, whereas the positioned sources raise it on
  // the first read that gets nothing.
  if (m_nPos >= m_nEnd) m_bEnd = 1;
  return take;
}

int32_t ImageMemStream::readInt16() { return typedRead(2); }

int32_t ImageMemStream::readInt32() { return typedRead(4); }

int32_t ImageMemStream::readByte() {
  if (!m_pData || m_nPos >= m_nEnd) {
    m_bEnd = 1;
    return -1;
  }
  const int32_t b = m_pData[m_nPos++];
  if (m_nPos >= m_nEnd) m_bEnd = 1;
  return b;
}

int32_t ImageMemStream::seekFromBase(int32_t offset) {
  const int64_t aim = static_cast<int64_t>(m_nBase) + offset;
  m_nPos = static_cast<int32_t>(std::clamp<int64_t>(aim, 0, m_nEnd));
  m_bEnd = 0;
  return m_nPos;
}

// ---- Positioned sources -------------------------------------------------------

bool ImageSourceStream::matchBytes(const void* bytes, int32_t n) {
  if (n <= 0) return n == 0;
  const int32_t at = rawTell();
  auto* tmp = static_cast<uint8_t*>(KrMalloc(n));
  if (!tmp) return false;
  const int32_t got = rawRead(tmp, n);
  // The probe has moved the source, so its position is put back before the bytes are compared.
  if (at >= 0) rawSeek(at);
  const bool same = got == n && std::memcmp(tmp, bytes, static_cast<size_t>(n)) == 0;
  KrFree(tmp);
  return same;
}

int32_t ImageSourceStream::read(void* buffer, int32_t n) {
  if (n <= 0) return 0;
  const int32_t got = rawRead(buffer, n);
  // A short read that still brings bytes does not count as the end.
  if (got <= 0) {
    m_bEnd = 1;
    return 0;
  }
  return got;
}

int32_t ImageSourceStream::readByte() {
  uint8_t b = 0;
  if (rawRead(&b, 1) != 1) {
    m_bEnd = 1;
    return -1;
  }
  return b;
}

// ---- Engine file ------------------------------------------------------------

int ImageFileStream::Open(KrFile* file, int32_t base, int32_t length) {
  if (!file) {
    KrSetErrorCode(-4);
    return 0;
  }
  m_pFile = file;
  m_nBase = std::max(base, 0);
  // Added in 64 bits and capped, so a large base plus length cannot wrap to a negative end.
  m_nEnd = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(m_nBase) + std::max(length, 0),
                                                  INT32_MAX));
  if (m_nBase != 0) KrFileSeek(file, m_nBase, 0);
  return 1;
}

int32_t ImageFileStream::rawRead(void* buffer, int32_t n) { return KrFileRead(m_pFile, buffer, n); }

bool ImageFileStream::rawSeek(int32_t position) { return KrFileSeek(m_pFile, position, 0) == 0; }

int32_t ImageFileStream::rawTell() { return KrFileTell(m_pFile); }

// Finds the length by seeking to the end and back, so the file position moves for a moment; -1
// when that fails.
int32_t ImageFileStream::rawLength() {
  const int32_t at = KrFileTell(m_pFile);
  if (at < 0 || KrFileSeek(m_pFile, 0, 2) != 0) return -1;
  const int32_t end = KrFileTell(m_pFile);
  KrFileSeek(m_pFile, at, 0);
  return end;
}

int32_t ImageFileStream::seek(int32_t offset, int32_t origin) {
  // A failed seek returns 0, which looks the same as position 0, and leaves m_bEnd as it was.
  if (KrFileSeek(m_pFile, offset, origin) != 0) return 0;
  m_bEnd = 0;
  const int32_t at = KrFileTell(m_pFile);
  return at < 0 ? 0 : at;
}

int32_t ImageFileStream::tell() { return KrFileTell(m_pFile); }

int32_t ImageFileStream::seekFromBase(int32_t offset) {
  // The offset becomes the new base instead of being added to the old one, so a later
  // rewindToBase() returns here.
  m_nBase = offset;
  m_bEnd = 0;
  KrFileSeek(m_pFile, offset, 0);
  return offset;
}

// ---- Compound-file stream (relative to the base) ------------------------------

int32_t ImageOleStream::seek(int32_t offset, int32_t origin) {
  int64_t aim;
  switch (origin) {
    case 0:
      // Positions from the start are relative to the base, as is the result of tell(); the other
      // two origins work on raw positions.
      aim = static_cast<int64_t>(m_nBase) + offset;
      break;
    case 1:
      aim = static_cast<int64_t>(rawTell()) + offset;
      break;
    case 2:
      aim = static_cast<int64_t>(rawLength()) + offset;
      break;
    default:
      return tell();
  }
  // A target outside the 32-bit range leaves the position alone, and the caller sees this from the
  // returned tell().
  if (aim >= 0 && aim <= INT32_MAX) rawSeek(static_cast<int32_t>(aim));
  m_bEnd = 0;
  return tell();
}

int32_t ImageOleStream::tell() { return rawTell() - m_nBase; }

int32_t ImageOleStream::seekFromBase(int32_t offset) {
  const int64_t aim = static_cast<int64_t>(m_nBase) + offset;
  if (aim >= 0 && aim <= INT32_MAX) rawSeek(static_cast<int32_t>(aim));
  m_bEnd = 0;
  return tell();
}

// ---- Output -------------------------------------------------------------------

int ImageFileOutStream::Open(KrFile* file, int32_t base) {
  if (!file) return 0;
  m_pFile = file;
  if (base != 0) {
    m_nBase = base;
    KrFileSeek(file, base, 0);
  } else {
    // With base 0 the output starts at the file's current position, so a picture can be appended
    // to what is already there.
    const int32_t at = KrFileTell(file);
    m_nBase = at < 0 ? 0 : at;
  }
  return 1;
}

int32_t ImageFileOutStream::seek(int32_t offset, int32_t origin) {
  if (!m_pFile) return 0;
  // Only seeks from the start are shifted by the base; the other origins pass the offset on
  // unchanged.
  const int64_t aim = origin == 0 ? static_cast<int64_t>(offset) + m_nBase : offset;
  if (aim < INT32_MIN || aim > INT32_MAX) return tell();
  KrFileSeek(m_pFile, static_cast<int32_t>(aim), origin);
  return tell();
}

int32_t ImageFileOutStream::write(const void* data, int32_t n) {
  if (!m_pFile || n <= 0) return 0;
  const int32_t wrote = KrFileWrite(m_pFile, data, n);
  return wrote < 0 ? 0 : wrote;
}

int32_t ImageFileOutStream::tell() {
  if (!m_pFile) return 0;
  const int32_t at = KrFileTell(m_pFile);
  return at < 0 ? 0 : at - m_nBase;
}

ImageMemOutStream::~ImageMemOutStream() { KrFree(m_pBuffer); }

int ImageMemOutStream::Open(int32_t capacity, int32_t base) {
  // An open buffer is never replaced; detach() has to give it up first.
  if (m_pBuffer) return 0;
  capacity = std::max(capacity, 4096);
  // Writing starts at base, which leaves room in front for the caller; detach() counts those bytes
  // in the size.
  base = std::clamp(base, 0, capacity);
  m_pBuffer = static_cast<uint8_t*>(KrMalloc(capacity));
  if (!m_pBuffer) return 0;
  m_nCapacity = capacity;
  m_nBase = m_nPos = base;
  m_nWritten = 0;
  return 1;
}

int32_t ImageMemOutStream::write(const void* data, int32_t n) {
  if (!m_pBuffer || n <= 0) return 0;
  const int64_t need = static_cast<int64_t>(m_nPos) + n;
  if (need > INT32_MAX) return 0;
  // The buffer doubles up to 64 KB and then grows in 64 KB steps: from 4096, a need of 10000 goes
  // through 8192 to 16384.
  int64_t capacity = m_nCapacity;
  while (capacity < need) capacity += capacity <= 65535 ? capacity : 65536;
  if (capacity > INT32_MAX) capacity = INT32_MAX;
  if (capacity != m_nCapacity) {
    // The result goes to a separate pointer, so a failed growth keeps the old buffer and its
    // contents; the write then returns 0.
    auto* grown = static_cast<uint8_t*>(KrRealloc(m_pBuffer, static_cast<int32_t>(capacity)));
    if (!grown) return 0;
    m_pBuffer = grown;
    m_nCapacity = static_cast<int32_t>(capacity);
  }
  std::memcpy(m_pBuffer + m_nPos, data, static_cast<size_t>(n));
  m_nPos += n;
  // Keeps the furthest point reached: going back to patch 4 bytes after writing 100 leaves the
  // count at 100.
  m_nWritten = std::max(m_nWritten, m_nPos - m_nBase);
  return n;
}

int32_t ImageMemOutStream::seek(int32_t offset, int32_t origin) {
  int64_t aim;
  switch (origin) {
    case 0:
      aim = offset;
      break;
    case 1:
      aim = static_cast<int64_t>(m_nPos) + offset;
      break;
    case 2:
      aim = static_cast<int64_t>(m_nCapacity) + offset;
      break;
    default:
      return m_nPos;
  }
  m_nPos = static_cast<int32_t>(std::clamp<int64_t>(aim, 0, m_nCapacity));
  return m_nPos;
}

// Passes the buffer to the caller, who has to release it with KrFree. The stream is left empty, so
// its destructor does not touch the buffer and Open() may be used again.
uint8_t* ImageMemOutStream::detach(int32_t* size) {
  if (!m_pBuffer) return nullptr;
  uint8_t* buffer = m_pBuffer;
  if (size) *size = m_nWritten + m_nBase;
  m_pBuffer = nullptr;
  m_nCapacity = m_nPos = m_nWritten = m_nBase = 0;
  return buffer;
}
