/*
 * Maps C strings to integers: set and lookup hash a key the same way and walk forward from that
 * slot to the key or to an empty slot. set grows the slots before they pass half full, so an empty
 * slot is left to end each walk. If the first allocation failed, the size stays 0, set stores
 * nothing and lookup answers 0.
 */
#include "pdf/base/PdfNameNumTable.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"

PdfNameNumTable::PdfNameNumTable() : m_size(31), m_count(0) {
  m_slots = static_cast<Slot*>(PdfMem::allocArray(m_size, sizeof(Slot)));
  if (m_slots == nullptr) {
    PdfSetError(-1);
    m_size = 0;
    return;
  }
  std::memset(m_slots, 0, size_t(m_size) * sizeof(Slot));
}

PdfNameNumTable::~PdfNameNumTable() {
  for (int32_t i = 0; i < m_size; ++i) PdfMem::free(m_slots[i].key);
  PdfMem::free(m_slots);
}

uint32_t PdfNameNumTable::hash(const char* key) {
  uint32_t h = 0;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(key); *p != 0; ++p) h = h * 17 + *p;
  return h;
}

bool PdfNameNumTable::grow() {
  // The largest size let through, 0x3FFFFFFF, doubles to 0x7FFFFFFF, the top of int32_t.
  if (m_size > 0x3FFFFFFF) {
    PdfSetError(-1);
    return false;
  }
  int32_t size = m_size * 2 + 1;
  Slot* slots = static_cast<Slot*>(PdfMem::allocArray(size, sizeof(Slot)));
  if (slots == nullptr) {
    PdfSetError(-1);
    return false;
  }
  std::memset(slots, 0, size_t(size) * sizeof(Slot));
  // A key's slot depends on the table size, so entries are hashed anew. The key pointers move over
  // and must not be freed here.
  for (int32_t i = 0; i < m_size; ++i) {
    if (m_slots[i].key == nullptr) continue;
    uint32_t k = hash(m_slots[i].key) % uint32_t(size);
    while (slots[k].key != nullptr) k = (k + 1) % uint32_t(size);
    slots[k] = m_slots[i];
  }
  PdfMem::free(m_slots);
  m_slots = slots;
  m_size = size;
  return true;
}

void PdfNameNumTable::set(const char* key, int32_t value) {
  // With 31 slots the limit is 15, so the sixteenth set first grows the table to 63. Replacements
  // count too, so growth can come earlier than the keys need.
  if (m_size == 0 || (m_count >= m_size / 2 && !grow())) return;
  uint32_t k = hash(key) % uint32_t(m_size);
  while (m_slots[k].key != nullptr && std::strcmp(m_slots[k].key, key) != 0)
    k = (k + 1) % uint32_t(m_size);
  if (m_slots[k].key == nullptr) {
    char* copy = PdfMem::copyString(key);
    if (copy == nullptr) return;
    m_slots[k].key = copy;
  }
  m_slots[k].value = value;
  ++m_count;
}

int32_t PdfNameNumTable::lookup(const char* key) const {
  if (m_size == 0) return 0;
  uint32_t k = hash(key) % uint32_t(m_size);
  while (m_slots[k].key != nullptr) {
    if (std::strcmp(m_slots[k].key, key) == 0) return m_slots[k].value;
    k = (k + 1) % uint32_t(m_size);
  }
  return 0;
}
