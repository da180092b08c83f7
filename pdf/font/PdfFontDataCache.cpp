/*
 * Keeps reference-counted copies of font bytes in one doubly linked list, with a small table on
 * top that maps a document's object to its block. Each table entry counts as one user of its
 * block, so a noted program never becomes idle. The counters, the list and the table change under
 * one mutex that is not recursive, so code holding it calls the Locked helpers and leaves
 * release() until the lock is gone. Callers pair each acquire() or successful findProgram() with
 * one release().
 */
#include "pdf/font/PdfFontDataCache.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

PdfFontDataCache& PdfFontDataCache::instance() {
  static PdfFontDataCache* cache = new PdfFontDataCache();  // outlives every document
  return *cache;
}

// Frees blocks whatever their user count, so no caller may still hold one.
PdfFontDataCache::~PdfFontDataCache() {
  for (PdfSharedFontData* b = m_first; b != nullptr;) {
    PdfSharedFontData* n = b->next;
    std::free(const_cast<uint8_t*>(b->bytes));
    std::free(b);
    b = n;
  }
}

// A missing neighbour means the block sits at that end of the list, so m_first or m_last moves
// instead. The caller holds m_lock.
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
      // The cheap checks run first; the full comparison settles two programs whose CRC and length
      // agree.
      if (b->crc != crc || b->length != length || std::memcmp(b->bytes, bytes, size_t(length)) != 0)
        continue;
      // An idle block taken up again leaves the idle totals, or trimming would count it as
      // droppable.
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
  // The block keeps its list position: recency is set by acquire(), not by release. A block larger
  // than kMaxIdleBytes is freed here once its last user goes.
  if (--b->users == 0) {
    ++m_idle, m_idleBytes += b->length;
    trimLocked();
  }
}

void PdfFontDataCache::trimLocked() {
  // The least recently used idle blocks go first; blocks in use stay.
  for (PdfSharedFontData* b = m_last; b != nullptr && (m_idle > kMaxIdleEntries ||
                                                        m_idleBytes > kMaxIdleBytes);) {
    // Read before the block may be freed. With 33 small idle blocks, the walk from the tail frees
    // one and stops at 32.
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

PdfSharedFontData* PdfFontDataCache::findProgram(const void* document, int32_t num, int32_t gen) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (int32_t i = 0; i < m_programCount; ++i) {
    Program& e = m_programs[i];
    if (e.document != document || e.num != num || e.gen != gen) continue;
    ++e.block->users;
    ++m_hits;
    return e.block;
  }
  return nullptr;
}

void PdfFontDataCache::keepProgram(const void* document, int32_t num, int32_t gen, PdfSharedFontData* block) {
  if (block == nullptr) return;
  PdfSharedFontData* dropped = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    int32_t at = 0;
    while (at < m_programCount && !(m_programs[at].document == document && m_programs[at].num == num &&
                                    m_programs[at].gen == gen))
      ++at;
    if (at == m_programCount) {
      // With a full table of one entry, the count drops to 0, at becomes 0, and the count returns
      // to 1 with the slot overwritten below.
      if (m_programCount == kProgramEntries) {
        dropped = m_programs[--m_programCount].block;
        at = m_programCount;
      }
      ++m_programCount;
    } else {
      dropped = m_programs[at].block;
    }
    for (int32_t i = at; i > 0; --i) m_programs[i] = m_programs[i - 1];
    // Counted before the old block is released, so noting the same block again never lets it reach
    // zero users.
    ++block->users;
    m_programs[0] = Program{document, num, gen, block};
  }
  release(dropped);
}

bool PdfFontDataCache::replace(const void* document, int32_t num, int32_t gen, const uint8_t* bytes,
                               int32_t length) {
  PdfSharedFontData* old = findProgram(document, num, gen);
  if (old == nullptr) return false;
  // The table entry still counts as a user, so this only returns the one findProgram() added.
  release(old);
  PdfSharedFontData* fresh = acquire(bytes, length);
  if (fresh == nullptr) return false;
  keepProgram(document, num, gen, fresh);  // the old block's user goes
  // acquire() gave one user and keepProgram() a second; this leaves the table's own. If acquire()
  // fails, the old program stays noted.
  release(fresh);
  return true;
}

void PdfFontDataCache::forgetDocument(const void* document) {
  PdfSharedFontData* dropped[kProgramEntries];
  int32_t n = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    int32_t k = 0;
    for (int32_t i = 0; i < m_programCount; ++i) {
      if (m_programs[i].document == document) {
        dropped[n++] = m_programs[i].block;
      } else {
        // Closes the gaps in place, keeping the order of the remaining entries.
        m_programs[k++] = m_programs[i];
      }
    }
    m_programCount = k;
  }
  for (int32_t i = 0; i < n; ++i) release(dropped[i]);
}

PdfFontDataCacheStats PdfFontDataCache::stats() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return PdfFontDataCacheStats{m_entries, m_idle, m_bytes, m_hits, m_misses};
}
