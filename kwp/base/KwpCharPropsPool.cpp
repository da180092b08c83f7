#include "kwp/base/KwpCharPropsPool.h"

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"

KwpCharPropsPool::KwpCharPropsPool() {
  // Records are KrMalloc blocks; KrVector frees them through deleteItem.
  setAutoDelete(true);
  m_default.reset();
  m_lastHit = 0;
  appendCopy(KwpCharProps());
}

KwpCharPropsPool::~KwpCharPropsPool() { KrVector::clear(); }

bool KwpCharPropsPool::appendCopy(const KwpCharProps& record) {
  uint32_t n = size();
  if (n >= m_limit) return false;
  void* block = KrMalloc(static_cast<int32_t>(sizeof(KwpCharProps)));
  if (block == nullptr) return false;
  // A whole-block copy keeps the saved colours and the zero gaps.
  std::memcpy(block, &record, sizeof(KwpCharProps));
  if (!resize(n + 1) || !setAt(n, block)) {
    KrFree(block);
    if (size() > n) resize(n);
    return false;
  }
  return true;
}

uint16_t KwpCharPropsPool::findOrAdd(const KwpCharProps& record) {
  uint32_t n = size();
  if (m_lastHit < n && recordAt(m_lastHit).equals(record)) return m_lastHit;
  for (uint32_t i = 0; i < n; ++i) {
    if (i == m_lastHit) continue;
    if (static_cast<const KwpCharProps*>(at(i))->equals(record)) {
      m_lastHit = static_cast<uint16_t>(i);
      return m_lastHit;
    }
  }
  // Handles are 16-bit: a full pool must not wrap onto record 0, which every
  // unformatted cell names.
  if (n >= m_limit) return kFullHandle;
  if (!appendCopy(record)) return static_cast<uint16_t>(n);
  m_lastHit = static_cast<uint16_t>(n);
  return m_lastHit;
}

const KwpCharProps& KwpCharPropsPool::recordAt(int32_t handle) const {
  if (handle >= 0 && static_cast<uint32_t>(handle) < size()) {
    const void* p = at(static_cast<uint32_t>(handle));
    if (p != nullptr) return *static_cast<const KwpCharProps*>(p);
  }
  return m_default;
}

void KwpCharPropsPool::reset() {
  KrVector::clear();
  m_lastHit = 0;
  appendCopy(KwpCharProps());
}

void KwpCharPropsPool::copyFrom(const KwpCharPropsPool& source) {
  if (&source == this) return;
  KrVector::clear();
  m_lastHit = source.m_lastHit;
  m_default.copy(source.m_default);
  for (uint32_t i = 0; i < source.size(); ++i) {
    KwpCharProps copy;  // reset, then copy: the stored copy has zero gaps
    copy.copy(source.recordAt(static_cast<int32_t>(i)));
    if (!appendCopy(copy)) break;
  }
}
