/*
 * Stores each distinct paragraph record once and hands out its index, which lines keep as
 * m_nParaIndex. The records are separate heap blocks listed in a vector, and entry 0 starts as the
 * default record. An index without a record reads as m_default.
 */
#include "kwp/model/text/KwpParaPropsPool.h"

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"

KwpParaPropsPool::KwpParaPropsPool() {
  m_default.reset();
  m_lastHit = 0;
  appendCopy(KwpParaProps());
}

KwpParaPropsPool::~KwpParaPropsPool() {
  freeAll();
  m_default.clear();
}

void KwpParaPropsPool::freeAll() {
  for (uint32_t i = 0; i < size(); ++i) {
    void* p = at(i);
    if (p != nullptr) {
      std::memset(p, 0, sizeof(KwpParaProps));
      KrFree(p);
    }
  }
  // The records are gone: empty the table without a second disposal.
  setAutoDelete(false);
  KrVector::clear();
}

// On failure the block is freed and the table returns to its old length, so no empty entry
// remains.
bool KwpParaPropsPool::appendCopy(const KwpParaProps& record) {
  uint32_t n = size();
  void* block = KrMalloc(static_cast<int32_t>(sizeof(KwpParaProps)));
  if (block == nullptr) return false;
  // reset, then copy: the stored copy has zero gaps whatever the caller's had.
  KwpParaProps* stored = new (block) KwpParaProps();
  stored->copy(record);
  if (!resize(n + 1) || !setAt(n, block)) {
    KrFree(block);
    if (size() > n) resize(n);
    return false;
  }
  return true;
}

int32_t KwpParaPropsPool::findOrAdd(const KwpParaProps& record) {
  int32_t n = static_cast<int32_t>(size());
  // Runs of paragraphs with equal properties are answered without a search.
  if (m_lastHit < n && getAt(m_lastHit).equals(record)) return m_lastHit;
  for (int32_t i = 0; i < n; ++i) {
    if (static_cast<const KwpParaProps*>(at(static_cast<uint32_t>(i)))->equals(record)) {
      m_lastHit = i;
      return i;
    }
  }
  // On failure n names no entry, so getAt(n) gives the default record.
  if (!appendCopy(record)) return n;
  m_lastHit = n;
  return n;
}

const KwpParaProps& KwpParaPropsPool::getAt(int32_t index) const {
  if (index >= 0 && static_cast<uint32_t>(index) < size()) {
    const void* p = at(static_cast<uint32_t>(index));
    if (p != nullptr) return *static_cast<const KwpParaProps*>(p);
  }
  return m_default;
}

void KwpParaPropsPool::reset() {
  freeAll();
  m_lastHit = 0;
  appendCopy(KwpParaProps());
}

// Copying in order keeps the indexes valid for lines that use them. Copying from itself must stop
// before freeAll() destroys the source.
void KwpParaPropsPool::copyFrom(const KwpParaPropsPool& source) {
  if (&source == this) return;
  freeAll();
  m_lastHit = source.m_lastHit;
  m_default.clear();
  m_default.copy(source.m_default);
  for (uint32_t i = 0; i < source.size(); ++i) {
    if (!appendCopy(source.getAt(static_cast<int32_t>(i)))) break;
  }
}
