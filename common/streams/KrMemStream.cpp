/*
 * Reads, writes and seeks share one position, and the capacity, not the amount written, is what
 * size() reports and reads are measured against. A write past the capacity goes through grow(),
 * which may replace the buffer, so a pointer taken from data() has to be fetched again after a
 * write. Seeking past the capacity is accepted: a read there gives 0, and the next write extends
 * the buffer to reach the position.
 */
#include "common/streams/KrMemStream.h"

#include <cstring>

#include "common/context/KrHeap.h"

namespace {
constexpr uint32_t kGrowStep = 32768;
constexpr uint64_t kMaxCapacity = 0x7FFFFFFF;  // the heap takes signed 32-bit sizes
}  // namespace

KrMemStream::KrMemStream(uint8_t* buffer, int32_t size) {
  if (buffer != nullptr) {
    m_pBuffer = buffer;
    m_nCapacity = size > 0 ? static_cast<uint32_t>(size) : 0;
  } else if (size > 0) {
    m_pBuffer = static_cast<uint8_t*>(KrCalloc(1, size));
    m_nCapacity = m_pBuffer != nullptr ? static_cast<uint32_t>(size) : 0;
    m_bOwnsBuffer = m_pBuffer != nullptr;
  }
}

void KrMemStream::freeBuffer() {
  if (m_bOwnsBuffer && m_pBuffer != nullptr) KrFree(m_pBuffer);
  m_pBuffer = nullptr;
  m_bOwnsBuffer = 0;
}

int32_t KrMemStream::readBlock(void* buffer, int32_t n) {
  if (n <= 0 || buffer == nullptr || m_nPosition >= m_nCapacity) return 0;
  uint32_t k = m_nCapacity - m_nPosition;
  if (static_cast<uint32_t>(n) < k) k = static_cast<uint32_t>(n);
  std::memcpy(buffer, m_pBuffer + m_nPosition, k);
  m_nPosition += k;
  return static_cast<int32_t>(k);
}

int32_t KrMemStream::readUnits(uint16_t* buffer, int32_t n) {
  if (n <= 0 || buffer == nullptr || m_nPosition >= m_nCapacity) return 0;
  uint64_t want = 2 * static_cast<uint64_t>(n);
  uint32_t k = m_nCapacity - m_nPosition;
  if (want < k) k = static_cast<uint32_t>(want);
  // With 5 bytes left and 4 units asked for, k drops from 5 to 4 and the odd last byte stays
  // unread.
  k &= ~1u;  // whole units only
  std::memcpy(buffer, m_pBuffer + m_nPosition, k);
  m_nPosition += k;
  return static_cast<int32_t>(k);
}

bool KrMemStream::grow(uint64_t needed) {
  uint64_t capacity = m_nCapacity;
  // The part of `needed` beyond the position, which is the size of the write. At capacity 100 and
  // position 100, a 10-byte write needs 110 and gets 100 + 32768 = 32868.
  const uint64_t n = needed - (needed > m_nPosition ? m_nPosition : needed);
  capacity += n < kGrowStep ? kGrowStep : n;
  // Matters after a seek far ahead: at capacity 100 and position 100000, a 10-byte write needs
  // 100010, more than one step provides.
  if (capacity < needed) capacity = needed;
  if (capacity > kMaxCapacity) return false;
  uint8_t* grown;
  if (m_bOwnsBuffer || m_pBuffer == nullptr) {
    grown = static_cast<uint8_t*>(KrRealloc(m_pBuffer, static_cast<int32_t>(capacity)));
  } else {
    // A borrowed buffer is never reallocated: it may not come from the heap,
    // and its owner still holds it. The stream moves to a copy of its own.
    grown = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(capacity)));
    if (grown != nullptr) std::memcpy(grown, m_pBuffer, m_nCapacity);
  }
  if (grown == nullptr) return false;
  // Bytes never written read back as zeros.
  std::memset(grown + m_nCapacity, 0, static_cast<size_t>(capacity - m_nCapacity));
  m_pBuffer = grown;
  m_nCapacity = static_cast<uint32_t>(capacity);
  m_bOwnsBuffer = 1;
  return true;
}

int32_t KrMemStream::writeBlock(const void* buffer, int32_t n) {
  if (n <= 0 || buffer == nullptr) return 0;
  const uint64_t end = static_cast<uint64_t>(m_nPosition) + static_cast<uint32_t>(n);
  if (end > m_nCapacity && !grow(end)) return 0;
  std::memmove(m_pBuffer + m_nPosition, buffer, static_cast<size_t>(n));
  m_nPosition = static_cast<uint32_t>(end);
  // Overwriting earlier bytes does not lower the mark: after 10 bytes, a seek to 2 and 3 more
  // bytes, the position is 5 and the mark still 10.
  if (m_nPosition > m_nWritten) m_nWritten = m_nPosition;
  return n;
}

int32_t KrMemStream::seek(int32_t position) {
  if (position >= 0) m_nPosition = static_cast<uint32_t>(position);
  return static_cast<int32_t>(m_nPosition);
}
