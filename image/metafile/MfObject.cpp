/*
 * Counts references to metafile objects and keeps the objects in numbered slots. The table takes
 * over the reference passed to add or put, and releases it at once when the object finds no slot.
 * Removal gives up that reference alone, so an object still selected elsewhere lives on.
 */
#include "image/metafile/MfObject.h"

#include <new>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"

void* MfObject::operator new(size_t size) {
  void* p = KrMalloc(static_cast<int32_t>(size));
  // Must throw: with this signature a null result would still be handed to the constructor.
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void MfObject::operator delete(void* p) { KrFree(p); }

void MfObject::retain(MfObject* object) {
  if (object != nullptr) ++object->m_nRefs;
}

void MfObject::release(MfObject* object) {
  if (object != nullptr && --object->m_nRefs <= 0) delete object;
}

MfBrush::~MfBrush() { delete m_pImage; }

bool MfFont::faceIs(const char* name) const {
  for (int i = 0; i < 32; ++i) {
    const uint16_t c = m_face[i];
    const uint8_t n = static_cast<uint8_t>(name[i]);
    if (c != n) return false;
    if (c == 0) return true;
  }
  // All 32 units matched without a NUL, so the name has to end here too.
  return name[32] == 0;
}

bool MfObjectTable::add(MfObject* object) {
  for (size_t i = m_nFreeHint; i < m_slots.size(); ++i) {
    if (m_slots[i] == nullptr) {
      m_slots[i] = object;
      m_nFreeHint = static_cast<uint32_t>(i + 1);
      return true;
    }
  }
  m_nFreeHint = static_cast<uint32_t>(m_slots.size());
  if (m_slots.size() >= kMaxSlots) {
    MfObject::release(object);
    return false;
  }
  m_slots.push_back(object);
  m_nFreeHint = static_cast<uint32_t>(m_slots.size());
  return true;
}

void MfObjectTable::put(uint32_t index, MfObject* object) {
  if (index >= m_slots.size()) {
    MfObject::release(object);  // beyond the table: discarded at once
    return;
  }
  MfObject::release(m_slots[index]);
  m_slots[index] = object;
  // (EMF tables never use add, so the free hint needs no update here.)
}

void MfObjectTable::remove(uint32_t index) {
  if (index >= m_slots.size()) return;
  MfObject::release(m_slots[index]);
  m_slots[index] = nullptr;
  // The hint moves down, not up: freeing slot 2 while it is 5 makes the next add search from 2.
  if (index < m_nFreeHint) m_nFreeHint = index;
}

void MfObjectTable::removeAll() {
  for (auto& slot : m_slots) {
    MfObject::release(slot);
    slot = nullptr;
  }
  m_nFreeHint = 0;
}

void MfObjectTable::resize(uint32_t slots) {
  // The slots are raw pointers, so shrinking the vector first would leak the references in the
  // dropped ones.
  removeAll();
  m_slots.resize(slots > kMaxSlots ? kMaxSlots : slots, nullptr);
}

void MfObjectTable::clear() {
  removeAll();
  m_slots.clear();
  m_slots.shrink_to_fit();
}
