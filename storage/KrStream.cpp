#include "storage/KrStream.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "storage/KrStorage.h"

void* KrStream::operator new(size_t size) noexcept { return KrMallocOrNull(static_cast<int32_t>(size)); }
void KrStream::operator delete(void* block) noexcept { KrFree(block); }

KrStream::KrStream(const char* name, KrStorage* storage, uint8_t type, uint32_t size)
    : m_storage(storage), m_type(type), m_size(size) {
  size_t n = name != nullptr ? std::strlen(name) : 0;
  if (n > kNameCapacity - 1) n = kNameCapacity - 1;
  if (n != 0) std::memcpy(m_name, name, n);
  m_name[n] = '\0';
}

KrStream::KrStream(const char* name, uint32_t capacity) : KrStream(name, nullptr, 0, capacity) {
  m_storage = new KrStorage();
  if (m_storage == nullptr) return;
  m_ownsStorage = 1;
  uint8_t* block = capacity != 0 && capacity <= 0x7FFFFFFFu
                       ? static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(capacity)))
                       : nullptr;
  m_storage->adoptBlock(block, capacity);
}

uint32_t KrStream::write(const void* data, uint32_t count) {
  if (m_storage == nullptr || data == nullptr || count == 0) return 0;
  const int64_t position = m_storage->sourceTell();
  if (position < 0) return 0;  // no block: the stream holds no data
  const uint32_t at = static_cast<uint32_t>(position);
  uint64_t total = 0;
  for (uint32_t i = 0; i < m_extents.size(); ++i) total += m_extents[i].length;
  if (total + count > 0x7FFFFFFFu) return 0;
  if (m_storage->sourceWrite(data, count) != static_cast<int32_t>(count)) return 0;
  if (!appendPiece(at, count)) return 0;
  total += count;
  if (total > m_size) m_size = static_cast<uint32_t>(total);
  return count;
}

KrStream::~KrStream() {
  m_extents.clear();
  if (m_ownsStorage && m_storage != nullptr) delete m_storage;
}

bool KrStream::addExtent(uint32_t offset, uint32_t length) {
  return m_extents.push(KrStreamExtent{offset, length});
}

bool KrStream::appendPiece(uint32_t offset, uint32_t length) {
  if (!m_extents.empty()) {
    KrStreamExtent& last = m_extents.back();
    if (static_cast<uint64_t>(last.offset) + last.length == offset &&
        static_cast<uint64_t>(last.length) + length <= 0xFFFFFFFFu) {
      last.length += length;
      return true;
    }
  }
  return addExtent(offset, length);
}

uint32_t KrStream::read(void* buffer, uint32_t count) {
  if (count == 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t delivered = 0;
  while (delivered < count) {
    if (m_extents.empty() || m_current < 0 ||
        static_cast<uint32_t>(m_current) >= m_extents.size()) {
      m_storage->setError(kKrStorageReadFailed);
      return delivered;
    }
    const KrStreamExtent& extent = m_extents[static_cast<uint32_t>(m_current)];
    const int64_t position = m_storage->sourceTell();
    if (position < 0) {
      m_storage->setError(kKrStorageReadFailed);
      return delivered;
    }
    const int64_t end = static_cast<int64_t>(extent.offset) + extent.length;
    const int64_t rest = count - delivered;
    // The position past the extent: another stream moved it; stop quietly.
    if (end - position < 0) return delivered;
    const int64_t piece = position + rest <= end ? rest : end - position;
    const int32_t got =
        piece > 0 ? m_storage->sourceRead(out + delivered, static_cast<uint32_t>(piece)) : 0;
    if (got <= 0) {
      m_storage->setError(kKrStorageReadFailed);
      return delivered;
    }
    delivered += static_cast<uint32_t>(got);
    if (position + got == end) {
      if (static_cast<uint32_t>(m_current) + 1 >= m_extents.size()) return delivered;
      ++m_current;
      m_storage->sourceSeek(m_extents[static_cast<uint32_t>(m_current)].offset);
    }
  }
  return delivered;
}

namespace {

// The bytes of a typed read, or false when the stream ended inside the value.
bool ReadExact(KrStream& stream, uint8_t* bytes, uint32_t n) {
  if (stream.read(bytes, n) == n) return true;
  std::memset(bytes, 0, n);
  return false;
}

}  // namespace

KrStream& KrStream::readUInt32(uint32_t* out) {
  uint8_t b[4];
  ReadExact(*this, b, 4);
  *out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return *this;
}

KrStream& KrStream::readUInt16(uint16_t* out) {
  uint8_t b[2];
  ReadExact(*this, b, 2);
  *out = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return *this;
}

KrStream& KrStream::readU8(uint8_t* out) {
  uint8_t b[1];
  ReadExact(*this, b, 1);
  *out = b[0];
  return *this;
}

uint16_t KrStream::readPair() {
  ReadExact(*this, m_pair, 2);
  return static_cast<uint16_t>(m_pair[0] | (m_pair[1] << 8));
}

KrStream& KrStream::readRecordHeader(KrRecordHeader* header) {
  header->position = tell();
  uint32_t first = 0;
  readUInt32(&first);
  header->versionInstance = static_cast<uint16_t>(first & 0xFFFF);
  header->type = static_cast<uint16_t>(first >> 16);
  readUInt32(&header->length);
  return *this;
}

int32_t KrStream::seek(uint32_t position) {
  if (m_extents.empty()) {
    m_current = 0;
    return m_storage->sourceSeek(0) ? 1 : 0;
  }
  uint64_t sum = 0;
  uint64_t target = 0;
  bool found = false;
  for (uint32_t i = 0; i < m_extents.size(); ++i) {
    const KrStreamExtent& extent = m_extents[i];
    if (sum + extent.length > position) {
      m_current = static_cast<int32_t>(i);
      target = extent.offset + (position - sum);
      found = true;
      break;
    }
    sum += extent.length;
  }
  if (!found) {
    m_current = static_cast<int32_t>(m_extents.size() - 1);
    const KrStreamExtent& last = m_extents.back();
    target = static_cast<uint64_t>(last.offset) + last.length;
  }
  if (target > 0xFFFFFFFFu) return 0;
  return m_storage->sourceSeek(static_cast<uint32_t>(target)) ? 1 : 0;
}

uint32_t KrStream::tell() {
  if (m_extents.empty()) return 0;
  const int64_t position = m_storage->sourceTell();
  uint64_t sum = 0;
  for (uint32_t i = 0; i < m_extents.size(); ++i) {
    const KrStreamExtent& extent = m_extents[i];
    if (position >= extent.offset &&
        position < static_cast<int64_t>(extent.offset) + extent.length) {
      return static_cast<uint32_t>(sum + (position - extent.offset));
    }
    sum += extent.length;
  }
  return static_cast<uint32_t>(sum);
}

int32_t KrStream::atEnd() {
  if (m_extents.empty()) return 1;
  const KrStreamExtent& last = m_extents.back();
  return m_storage->sourceTell() == static_cast<int64_t>(last.offset) + last.length ? 1 : 0;
}

uint32_t KrStream::fileOffset(uint32_t offset) const {
  if (m_extents.empty()) return 0;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < m_extents.size(); ++i) {
    const KrStreamExtent& extent = m_extents[i];
    if (sum + extent.length > offset) return static_cast<uint32_t>(extent.offset + (offset - sum));
    sum += extent.length;
  }
  const KrStreamExtent& last = m_extents[m_extents.size() - 1];
  return last.offset + last.length;
}

int32_t KrStream::takeError() { return m_storage->takeError(); }
