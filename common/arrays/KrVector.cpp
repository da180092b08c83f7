#include "common/arrays/KrVector.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrHeap.h"

namespace {

// A zeroed table of the given number of slots; null when the byte count does
// not fit the heap's signed 32-bit sizes, or (after KrTerminate has returned)
// when the heap cannot supply it.
void** allocTable(uint64_t slots) {
  uint64_t bytes = slots * sizeof(void*);
  if (slots == 0 || bytes > 0x7FFFFFFFu) return nullptr;
  auto** table = static_cast<void**>(KrMalloc(static_cast<int32_t>(bytes)));
  if (table == nullptr) {
    KrTerminate();
    return nullptr;
  }
  std::memset(table, 0, static_cast<size_t>(bytes));
  return table;
}

}  // namespace

KrVector::KrVector(uint32_t n) {
  if (n == 0) return;
  void** table = allocTable(static_cast<uint64_t>(n) + kHeadroom);
  if (table == nullptr) return;
  m_table = table;
  m_size = n;
  m_capacity = n + kHeadroom;
}

KrVector::KrVector(const KrVector& other) { copySlots(other, false); }

KrVector::~KrVector() { clear(); }

int KrVector::compareItems(void* a, void* b) { return a == b ? 0 : 1; }

bool KrVector::copySlots(const KrVector& other, bool throughNewItem) {
  if (other.m_table == nullptr || other.m_capacity == 0) return true;
  void** table = allocTable(other.m_capacity);
  if (table == nullptr) return false;
  uint32_t stored = 0;
  for (uint32_t i = 0; i < other.m_size; ++i) {
    void* item = other.m_table[i];
    if (item != nullptr && throughNewItem) item = newItem(item);
    table[i] = item;
    if (item != nullptr) ++stored;
  }
  m_table = table;
  m_size = other.m_size;
  m_capacity = other.m_capacity;
  m_count = stored;
  return true;
}

bool KrVector::assign(const KrVector& other) {
  // Clearing first would empty the very vector being copied.
  if (&other == this) return true;
  clear();
  return copySlots(other, true);
}

void KrVector::clear() {
  void** table = m_table;
  uint32_t size = m_size;
  m_table = nullptr;
  m_size = 0;
  m_capacity = 0;
  m_count = 0;
  if (table == nullptr) return;
  for (uint32_t i = 0; i < size; ++i) {
    if (table[i] != nullptr) deleteItem(table[i]);
  }
  KrFree(table);
}

bool KrVector::resize(uint32_t n) {
  if (n == m_size) return true;
  if (m_table != nullptr) {
    for (uint32_t i = n; i < m_size; ++i) {
      if (m_table[i] != nullptr) {
        deleteItem(m_table[i]);
        --m_count;
      }
    }
  }
  if (n == 0) {
    if (m_table != nullptr) KrFree(m_table);
    m_table = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_count = 0;
    return true;
  }
  if (m_table == nullptr || n > m_capacity) {
    uint64_t capacity = static_cast<uint64_t>(n) + kHeadroom;
    if (capacity > 0xFFFFFFFFu) return false;
    void** table = allocTable(capacity);
    if (table == nullptr) return false;
    if (m_table != nullptr) {
      std::memcpy(table, m_table, static_cast<size_t>(m_size) * sizeof(void*));
      KrFree(m_table);
    } else {
      m_size = 0;
      m_count = 0;
    }
    m_table = table;
    m_capacity = static_cast<uint32_t>(capacity);
  }
  if (n > m_size) {
    std::memset(m_table + m_size, 0, static_cast<size_t>(n - m_size) * sizeof(void*));
  }
  m_size = n;
  return true;
}

bool KrVector::setAt(uint32_t index, void* item) {
  if (index >= m_size) return false;
  void*& slot = m_table[index];
  if (slot != nullptr) {
    deleteItem(slot);
    slot = nullptr;
    --m_count;
  }
  if (item == nullptr) return true;
  slot = newItem(item);
  if (slot == nullptr) return false;
  ++m_count;
  return true;
}

bool KrVector::removeAt(uint32_t index) {
  if (index >= m_size) return false;
  void*& slot = m_table[index];
  if (slot != nullptr) {
    deleteItem(slot);
    slot = nullptr;
    --m_count;
  }
  return true;
}

void* KrVector::takeAt(uint32_t index) {
  if (index >= m_size) return nullptr;
  void* item = m_table[index];
  if (item != nullptr) {
    m_table[index] = nullptr;
    --m_count;
  }
  return item;
}

int32_t KrVector::search(void* item) {
  if (m_size == 0 || item == nullptr) return -1;
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(m_size) - 1;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    void* slot = m_table[mid];
    int c = slot != nullptr ? compareItems(item, slot) : -1;
    if (c > 0) {
      lo = mid + 1;
    } else if (c < 0) {
      hi = mid - 1;
    } else {
      // Step back to the first of a run of equal items.
      while (mid > 0 && m_table[mid - 1] != nullptr && compareItems(item, m_table[mid - 1]) == 0) {
        --mid;
      }
      return mid <= 0x7FFFFFFF ? static_cast<int32_t>(mid) : -1;
    }
  }
  return -1;
}

int32_t KrVector::indexOf(void* item, uint32_t start) {
  uint32_t end = m_size < 0x7FFFFFFFu ? m_size : 0x7FFFFFFFu;
  for (uint32_t i = start; i < end; ++i) {
    void* slot = m_table[i];
    if (item == nullptr) {
      if (slot == nullptr) return static_cast<int32_t>(i);
    } else if (slot != nullptr && compareItems(slot, item) == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

uint32_t KrVector::countOf(void* item) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < m_size; ++i) {
    void* slot = m_table[i];
    if (item == nullptr) {
      if (slot == nullptr) ++n;
    } else if (slot != nullptr && compareItems(slot, item) == 0) {
      ++n;
    }
  }
  return n;
}
