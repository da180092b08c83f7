// The writer's indexes of objects by a 64-bit hash of what they are found
// by (the fonts made, the image streams written): open addressing over a
// power-of-two table kept at most half full, so that every chain ends at a
// free slot; object 0 marks a free slot.
#pragma once

#include <cstdint>
#include <cstring>

#include "pdf/base/PdfMem.h"

class PdfKeyIndex {
 public:
  struct Entry {
    uint64_t hash;
    int32_t length;  // a second key (0 when unused)
    int32_t object;
  };

  PdfKeyIndex() = default;
  ~PdfKeyIndex() { PdfMem::free(m_slots); }
  PdfKeyIndex(const PdfKeyIndex&) = delete;
  PdfKeyIndex& operator=(const PdfKeyIndex&) = delete;

  // Calls `fn(entry)` for each entry of `hash`'s chain with that hash,
  // in probe order, until it answers true.
  template <typename Visit>
  void visit(uint64_t hash, Visit fn) {
    if (m_capacity == 0) return;
    const uint32_t mask = uint32_t(m_capacity) - 1;
    for (uint32_t i = uint32_t(hash) & mask; m_slots[i].object != 0; i = (i + 1) & mask) {
      if (m_slots[i].hash == hash && fn(m_slots[i])) return;
    }
  }

  // Enters `entry`; false without memory (the index is as it was).
  bool add(const Entry& entry) {
    if (2 * (int64_t(m_count) + 1) > m_capacity) {
      const int64_t capacity = m_capacity == 0 ? 64 : int64_t(m_capacity) * 2;
      if (capacity > INT32_MAX / 2) return false;
      auto* grown = static_cast<Entry*>(PdfMem::allocArray(capacity, sizeof(Entry)));
      if (grown == nullptr) return false;
      std::memset(grown, 0, size_t(capacity) * sizeof(Entry));
      for (int32_t i = 0; i < m_capacity; ++i) {
        if (m_slots[i].object != 0) place(grown, uint32_t(capacity), m_slots[i]);
      }
      PdfMem::free(m_slots);
      m_slots = grown;
      m_capacity = int32_t(capacity);
    }
    place(m_slots, uint32_t(m_capacity), entry);
    ++m_count;
    return true;
  }

 private:
  static void place(Entry* slots, uint32_t capacity, const Entry& entry) {
    uint32_t at = uint32_t(entry.hash) & (capacity - 1);
    while (slots[at].object != 0) at = (at + 1) & (capacity - 1);
    slots[at] = entry;
  }

  Entry* m_slots = nullptr;  // owned
  int32_t m_count = 0, m_capacity = 0;
};
