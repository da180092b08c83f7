// The growable arrays of the element model: HtmlPtrArray holds element
// pointers (it never deletes what it holds), HtmlIndexArray child indices.
// Both grow by a step: the one set, or, automatically, 4 slots while the
// array holds fewer than 32, an eighth of its size below 8,200, and 1,024
// beyond. New slots are zero.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

template <typename T>
class HtmlGrowArray {
 public:
  HtmlGrowArray() = default;
  ~HtmlGrowArray() { delete[] m_data; }
  HtmlGrowArray(const HtmlGrowArray&) = delete;
  HtmlGrowArray& operator=(const HtmlGrowArray&) = delete;

  int32_t GetSize() const { return m_size; }
  int32_t GetUpperBound() const { return m_size - 1; }
  int32_t capacity() const { return m_capacity; }
  // The caller keeps the index within the size.
  T GetAt(int32_t i) const { return m_data[i]; }
  void SetAt(int32_t i, T value) { m_data[i] = value; }

  // The new size; `growBy` -1 keeps the step (0: automatic). False when
  // the size is negative or memory runs out (the array stays as it was).
  bool SetSize(int32_t n, int32_t growBy = -1) {
    if (n < 0) return false;
    if (growBy != -1) m_growBy = growBy;
    if (n == 0) {
      delete[] m_data;
      m_data = nullptr;
      m_size = m_capacity = 0;
      return true;
    }
    if (m_data == nullptr) {
      m_data = new (std::nothrow) T[static_cast<size_t>(n)]();
      if (m_data == nullptr) return false;
      m_size = m_capacity = n;
      return true;
    }
    if (n <= m_capacity) {
      for (int32_t i = m_size; i < n; ++i) m_data[i] = T();
      m_size = n;
      return true;
    }
    int64_t step = m_growBy;
    if (step == 0) step = m_size < 32 ? 4 : m_size < 8200 ? m_size / 8 : 1024;
    const int64_t wanted = static_cast<int64_t>(m_capacity) + step;
    const int64_t capacity = wanted > n ? wanted : n;
    if (capacity > 0x7FFFFFFF) return false;
    T* grown = new (std::nothrow) T[static_cast<size_t>(capacity)]();
    if (grown == nullptr) return false;
    std::memcpy(grown, m_data, sizeof(T) * static_cast<size_t>(m_size));
    delete[] m_data;
    m_data = grown;
    m_size = n;
    m_capacity = static_cast<int32_t>(capacity);
    return true;
  }
  // Writes slot i, growing the array to i + 1 first when i is at or past
  // its end.
  bool SetAtGrow(int32_t i, T value) {
    if (i < 0) return false;
    if (i >= m_size && (i == 0x7FFFFFFF || !SetSize(i + 1))) return false;
    m_data[i] = value;
    return true;
  }
  // The new value's index, or -1.
  int32_t Add(T value) { return SetAtGrow(m_size, value) ? m_size - 1 : -1; }
  // `count` copies of the value at index i: inside the array the tail moves
  // up; at or past its end the array grows to i + count, the gap zero.
  bool InsertAt(int32_t i, T value, int32_t count = 1) {
    if (i < 0 || count < 1) return false;
    const int32_t old = m_size;
    if (i >= old) {
      if (static_cast<int64_t>(i) + count > 0x7FFFFFFF || !SetSize(i + count)) return false;
    } else {
      if (static_cast<int64_t>(old) + count > 0x7FFFFFFF || !SetSize(old + count)) return false;
      std::memmove(m_data + i + count, m_data + i, sizeof(T) * static_cast<size_t>(old - i));
    }
    for (int32_t k = 0; k < count; ++k) m_data[i + k] = value;
    return true;
  }
  bool InsertOne(int32_t i, T value) { return InsertAt(i, value, 1); }
  // Removes `count` values at index i, the tail moving down; the caller
  // keeps i + count within the size.
  void RemoveAt(int32_t i, int32_t count = 1) {
    if (i < 0 || count < 1 || static_cast<int64_t>(i) + count > m_size) return;
    std::memmove(m_data + i, m_data + i + count, sizeof(T) * static_cast<size_t>(m_size - i - count));
    m_size -= count;
  }
  void RemoveAll() { SetSize(0); }

 private:
  T* m_data = nullptr;  // owned; null while empty
  int32_t m_size = 0;
  int32_t m_capacity = 0;
  int32_t m_growBy = 0;  // 0: automatic
};

class HtmlElement;
using HtmlPtrArray = HtmlGrowArray<HtmlElement*>;
using HtmlIndexArray = HtmlGrowArray<int32_t>;
