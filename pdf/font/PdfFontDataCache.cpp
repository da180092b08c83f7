#include "pdf/font/PdfFontDataCache.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

PdfFontDataCache& PdfFontDataCache::instance() {
  static PdfFontDataCache* cache = new PdfFontDataCache();  // outlives every document
  return *cache;
}

PdfFontDataCache::~PdfFontDataCache() {
  for (PdfSharedFontData* b = m_first; b != nullptr;) {
    PdfSharedFontData* n = b->next;
    std::free(const_cast<uint8_t*>(b->bytes));
    std::free(b);
    b = n;
  }
}

void PdfFontDataCache::unlinkLocked(PdfSharedFontData* b) {
  (b->prev != nullptr ? b->prev->next : m_first) = b->next;
  (b->next != nullptr ? b->next->prev : m_last) = b->prev;
  b->prev = b->next = nullptr;
}

void PdfFontDataCache::pushFrontLocked(PdfSharedFontData* b) {
  b->prev = nullptr;
  b->next = m_first;
  (m_first != nullptr ? m_first->prev : m_last) = b;
  m_first = b;
}

PdfSharedFontData* PdfFontDataCache::acquire(const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return nullptr;
  uint32_t crc = uint32_t(crc32(crc32(0L, Z_NULL, 0), bytes, uInt(length)));
  {
    std::lock_guard<std::mutex> hold(m_lock);
    for (PdfSharedFontData* b = m_first; b != nullptr; b = b->next) {
      if (b->crc != crc || b->length != length || std::memcmp(b->bytes, bytes, size_t(length)) != 0)
        continue;
      if (b->users++ == 0) --m_idle, m_idleBytes -= b->length;
      unlinkLocked(b);
      pushFrontLocked(b);
      ++m_hits;
      return b;
    }
  }
  // Copied outside the lock: programs are up to tens of megabytes.
  auto* copy = static_cast<uint8_t*>(std::malloc(size_t(length)));
  auto* b = static_cast<PdfSharedFontData*>(std::calloc(1, sizeof(PdfSharedFontData)));
  if (copy == nullptr || b == nullptr) {
    std::free(copy);
    std::free(b);
    return nullptr;
  }
  std::memcpy(copy, bytes, size_t(length));
  b->bytes = copy, b->length = length, b->crc = crc, b->users = 1;
  std::lock_guard<std::mutex> hold(m_lock);
  // Another thread may have brought the same bytes meanwhile: both blocks
  // stay valid; the older one ages out once idle.
  pushFrontLocked(b);
  ++m_entries, m_bytes += length, ++m_misses;
  return b;
}

void PdfFontDataCache::release(PdfSharedFontData* b) {
  if (b == nullptr) return;
  std::lock_guard<std::mutex> hold(m_lock);
  if (b->users <= 0) return;  // not in use: a second release is ignored
  if (--b->users == 0) {
    ++m_idle, m_idleBytes += b->length;
    trimLocked();
  }
}

void PdfFontDataCache::trimLocked() {
  // The least recently used idle blocks go first; blocks in use stay.
  for (PdfSharedFontData* b = m_last; b != nullptr && (m_idle > kMaxIdleEntries ||
                                                        m_idleBytes > kMaxIdleBytes);) {
    PdfSharedFontData* prev = b->prev;
    if (b->users == 0) {
      unlinkLocked(b);
      --m_entries, --m_idle, m_bytes -= b->length, m_idleBytes -= b->length;
      std::free(const_cast<uint8_t*>(b->bytes));
      std::free(b);
    }
    b = prev;
  }
}

void PdfFontDataCache::purgeIdle() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (PdfSharedFontData* b = m_first; b != nullptr;) {
    PdfSharedFontData* n = b->next;
    if (b->users == 0) {
      unlinkLocked(b);
      --m_entries, --m_idle, m_bytes -= b->length, m_idleBytes -= b->length;
      std::free(const_cast<uint8_t*>(b->bytes));
      std::free(b);
    }
    b = n;
  }
}

PdfFontDataCacheStats PdfFontDataCache::stats() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return PdfFontDataCacheStats{m_entries, m_idle, m_bytes, m_hits, m_misses};
}
