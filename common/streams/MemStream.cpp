#include "common/streams/MemStream.h"

#include <cstring>

#include "common/context/KrHeap.h"

namespace {
// The heap takes signed 32-bit sizes.
constexpr uint64_t kMaxCapacity = 0x7FFFFFFF;
}  // namespace

MemStream::MemStream(uint32_t growStep) : m_growStep(growStep) {}

MemStream::~MemStream() {
  m_position = m_capacity = m_size = 0;
  if (m_bOwnsBuffer && m_buffer != nullptr) freeBuffer(m_buffer);
  m_buffer = nullptr;
}

int32_t MemStream::seek(int32_t offset, int32_t whence) {
  int64_t base;
  switch (whence) {
    case 0:
      base = 0;
      break;
    case 1:
      base = m_position;
      break;
    case 2:
      base = m_size;
      break;
    default:
      return -1;
  }
  int64_t target = base + offset;
  if (target < 0) return 0;
  if (target > static_cast<int64_t>(kMaxCapacity)) target = kMaxCapacity;
  m_position = static_cast<uint32_t>(target);
  return static_cast<int32_t>(m_position);
}

int32_t MemStream::getSize() {
  int32_t position = tell();
  int32_t size = seek(0, 2);
  seek(position, 0);
  return size;
}

int32_t MemStream::read(void* buffer, uint32_t count) {
  if (count == 0 || m_position >= m_size || buffer == nullptr) return 0;
  uint32_t k = m_size - m_position < count ? m_size - m_position : count;
  copyBytes(buffer, m_buffer + m_position, k);
  m_position += k;
  return static_cast<int32_t>(k);
}

void MemStream::zeroGap(uint32_t upTo) {
  if (upTo > m_size && m_buffer != nullptr) std::memset(m_buffer + m_size, 0, upTo - m_size);
}

int32_t MemStream::write(const void* buffer, uint32_t count) {
  if (count == 0 || buffer == nullptr) return 0;
  const uint64_t end = static_cast<uint64_t>(m_position) + count;
  if (end > m_capacity) grow(end);
  if (end > m_capacity) return 0;
  // A seek past the end leaves a gap; it reads back as zeros, not as
  // whatever the allocation held.
  zeroGap(m_position);
  copyBytes(m_buffer + m_position, buffer, count);
  m_position = static_cast<uint32_t>(end);
  if (m_position > m_size) m_size = m_position;
  return static_cast<int32_t>(count);
}

void MemStream::close() {
  m_position = m_capacity = m_size = m_growStep = 0;
  if (m_bOwnsBuffer && m_buffer != nullptr) freeBuffer(m_buffer);
  m_buffer = nullptr;
}

uint8_t* MemStream::reallocBuffer(uint8_t* buffer, uint32_t size) {
  return static_cast<uint8_t*>(KrRealloc(buffer, static_cast<int32_t>(size)));
}

uint8_t* MemStream::allocBuffer(uint32_t size) {
  return static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(size)));
}

void MemStream::copyBytes(void* dest, const void* src, uint32_t count) {
  if (count > 0) std::memmove(dest, src, count);
}

void MemStream::freeBuffer(uint8_t* buffer) { KrFree(buffer); }

bool MemStream::grow(uint64_t needed) {
  if (m_capacity >= needed) return true;
  if (m_growStep == 0) return false;
  const uint64_t steps = (needed - m_capacity + m_growStep - 1) / m_growStep;
  const uint64_t capacity = m_capacity + steps * m_growStep;
  if (capacity > kMaxCapacity) return false;
  uint8_t* grown = m_buffer != nullptr ? reallocBuffer(m_buffer, static_cast<uint32_t>(capacity))
                                       : allocBuffer(static_cast<uint32_t>(capacity));
  if (grown == nullptr) return false;
  m_buffer = grown;
  m_capacity = static_cast<uint32_t>(capacity);
  return true;
}

bool MemStream::setSize(uint32_t n) {
  if (n > m_capacity && !grow(n)) return false;
  zeroGap(n);
  m_size = n;
  if (m_position > n) m_position = n;
  return true;
}

int32_t MemStream::getBuffer(int32_t mode, int32_t count, uint8_t** start, uint8_t** end) {
  uint8_t* s = nullptr;
  uint8_t* e = nullptr;
  int32_t result = 0;
  switch (mode) {
    case kCommit: {
      if (count > 0) {
        uint64_t target = static_cast<uint64_t>(m_position) + static_cast<uint32_t>(count);
        if (target > m_capacity) target = m_capacity;  // only room handed out can be committed
        m_position = static_cast<uint32_t>(target);
        if (m_position > m_size) m_size = m_position;
      }
      return 0;
    }
    case kNone:
      return 1;
    case kWrite: {
      if (count < 0) count = 0;
      const uint64_t want = static_cast<uint64_t>(m_position) + static_cast<uint32_t>(count);
      if (want > m_capacity) grow(want);
      if (m_buffer != nullptr && m_position <= m_capacity) {
        zeroGap(m_position);
        const uint64_t stop = want < m_capacity ? want : m_capacity;
        s = m_buffer + m_position;
        e = m_buffer + stop;
        result = static_cast<int32_t>(e - s);
      }
      break;
    }
    default: {  // kRead, and every mode above kNone
      if (m_buffer != nullptr && m_position < m_size) {
        uint64_t want;
        if (count == -1) {
          want = m_capacity;
        } else {
          want = static_cast<uint64_t>(m_position) + (count > 0 ? static_cast<uint32_t>(count) : 0);
        }
        const uint64_t stop = want < m_size ? want : m_size;
        s = m_buffer + m_position;
        e = m_buffer + stop;
        m_position = static_cast<uint32_t>(stop);
        result = static_cast<int32_t>(e - s);
      }
      break;
    }
  }
  if (start != nullptr) *start = s;
  if (end != nullptr) *end = e;
  return result;
}
