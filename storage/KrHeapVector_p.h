// A growable array of trivially copyable values on the engine heap, for the
// tables the container readers build from file data. Growth is geometric and
// every size is checked before it reaches the heap, so a count taken from a
// file can never wrap an allocation.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/context/KrHeap.h"

template <typename T>
class KrHeapVector {
  static_assert(std::is_trivially_copyable<T>::value, "plain values only");

 public:
  KrHeapVector() = default;
  ~KrHeapVector() { clear(); }
  KrHeapVector(const KrHeapVector&) = delete;
  KrHeapVector& operator=(const KrHeapVector&) = delete;

  uint32_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  T* data() { return m_data; }
  const T* data() const { return m_data; }
  T& operator[](uint32_t i) { return m_data[i]; }
  const T& operator[](uint32_t i) const { return m_data[i]; }
  T& back() { return m_data[m_size - 1]; }

  // Room for `count` values in all; false (nothing changed) when it cannot be had.
  bool reserve(uint32_t count) {
    if (count <= m_capacity) return true;
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
    if (bytes > 0x7FFFFFFFu) return false;
    void* grown = KrRealloc(m_data, static_cast<int32_t>(bytes));
    if (grown == nullptr) return false;
    m_data = static_cast<T*>(grown);
    m_capacity = count;
    return true;
  }

  bool push(const T& value) {
    if (m_size == m_capacity) {
      uint64_t next = m_capacity < 16 ? 16 : static_cast<uint64_t>(m_capacity) * 2;
      if (next > 0xFFFFFFFFu) next = 0xFFFFFFFFu;
      if (next <= m_size || !reserve(static_cast<uint32_t>(next))) return false;
    }
    m_data[m_size++] = value;
    return true;
  }

  // Appends `count` values; false (nothing appended) when memory runs out.
  bool append(const T* values, uint32_t count) {
    const uint64_t total = static_cast<uint64_t>(m_size) + count;
    if (total > 0xFFFFFFFFu) return false;
    if (total > m_capacity) {
      uint64_t next = static_cast<uint64_t>(m_capacity) * 2;
      if (next < total) next = total;
      if (next > 0xFFFFFFFFu) next = total;
      if (!reserve(static_cast<uint32_t>(next))) return false;
    }
    if (count != 0) std::memcpy(m_data + m_size, values, static_cast<size_t>(count) * sizeof(T));
    m_size = static_cast<uint32_t>(total);
    return true;
  }

  void pop() {
    if (m_size != 0) --m_size;
  }

  void clear() {
    if (m_data != nullptr) KrFree(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
  }

 private:
  T* m_data = nullptr;  // owned
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
};
