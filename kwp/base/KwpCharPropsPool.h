// KwpCharPropsPool: the document-wide pool of character records. Cells name
// records by a 16-bit handle; equal records are stored once and are never
// changed in place. Element 0 is always a freshly reset record; handles
// outside the pool resolve to the embedded default record (the document's
// default character formatting).
//
// The pool owns its records (KrMalloc blocks of 76 bytes). It holds at most
// kMaxRecords records so that a handle never wraps onto record 0: when full,
// findOrAdd refuses with kFullHandle, which resolves to the default record.
#pragma once

#include <cstdint>

#include "common/arrays/KrVector.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpHeapNew.h"

class KwpCharPropsPool : public KrVector {
 public:
  KWP_ENGINE_HEAP_NEW

  // 0xFFFF is never a pooled handle: it is the refusal of a full pool.
  static constexpr uint32_t kMaxRecords = 0xFFFF;
  static constexpr uint16_t kFullHandle = 0xFFFF;

  KwpCharPropsPool();
  ~KwpCharPropsPool() override;
  KwpCharPropsPool(const KwpCharPropsPool&) = delete;
  KwpCharPropsPool& operator=(const KwpCharPropsPool&) = delete;

  // Handle of an equal record, adding a copy when none exists. A full pool
  // answers kFullHandle; a pool that cannot grow answers its count (both
  // resolve to the default record and the pool is unchanged).
  uint16_t findOrAdd(const KwpCharProps& record);
  // The record at the handle, or the embedded default record.
  const KwpCharProps& recordAt(int32_t handle) const;
  uint32_t recordCount() const { return size(); }

  // Frees every record and starts again with one default record; the
  // embedded default is left as it is.
  void reset();
  // Copies the source's records in order (handles keep their meaning),
  // its lastHit and its embedded default record.
  void copyFrom(const KwpCharPropsPool& source);

  // Lowers the record cap below kMaxRecords (bounded hosts, tests); the cap
  // never rises above kMaxRecords.
  void setRecordLimit(uint32_t limit) {
    m_limit = limit < 1 ? 1 : (limit < kMaxRecords ? limit : kMaxRecords);
  }
  uint32_t recordLimit() const { return m_limit; }

  KwpCharProps& defaultRecord() { return m_default; }
  const KwpCharProps& defaultRecord() const { return m_default; }
  uint16_t lastHit() const { return m_lastHit; }

 private:
  bool appendCopy(const KwpCharProps& record);

  KwpCharProps m_default;
  uint16_t m_lastHit = 0;
  uint32_t m_limit = kMaxRecords;
};
