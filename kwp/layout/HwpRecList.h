// HwpRecList: the raw HWP records of an object that the HWP importer keeps
// for extracting it later: each record is a tag, a level and its bytes. It
// stands here, in its smallest form, until the HWP code that reads these
// records lands. Copies are deep.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"

class HwpRecList {
 public:
  struct Record {
    uint16_t tag;
    uint16_t level;
    uint32_t offset;  // into the byte store
    uint32_t size;
  };

  HwpRecList() = default;
  HwpRecList(const HwpRecList& other) = default;
  HwpRecList& operator=(const HwpRecList& other) = default;

  // Appends a record with a copy of its bytes; false when memory runs out.
  bool append(uint16_t tag, uint16_t level, const uint8_t* bytes, uint32_t size) {
    Record r{tag, level, m_bytes.count(), size};
    for (uint32_t i = 0; i < size; ++i) {
      if (!m_bytes.append(bytes[i])) return false;
    }
    return m_records.append(r);
  }
  uint32_t count() const { return m_records.count(); }
  const Record* recordAt(uint32_t i) const {
    return i < m_records.count() ? m_records.elementAt(i) : nullptr;
  }
  const uint8_t* bytesOf(const Record& r) const {
    return r.size != 0 ? m_bytes.elementAt(r.offset) : nullptr;
  }
  void clear() {
    m_records = KrTypedArray<Record>();
    m_bytes = KrTypedArray<uint8_t>();
  }

 private:
  KrTypedArray<Record> m_records;
  KrTypedArray<uint8_t> m_bytes;
};
