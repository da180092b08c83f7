// KrTypedArray<T>: the element view every typed array of the engine puts on
// KrArray. Element i lives at byte offset i * sizeof(T). The block is shared
// explicitly as in KrArray: copies see each other's writes until detach().
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/arrays/KrArray.h"

template <typename T>
class KrTypedArray : public KrArray {
  static_assert(std::is_trivially_copyable<T>::value, "elements are stored as raw bytes");

 public:
  KrTypedArray() = default;
  KrTypedArray(const KrTypedArray& other) = default;
  KrTypedArray& operator=(const KrTypedArray& other) = default;

  uint32_t count() const { return size() / sizeof(T); }

  // Address of element i, unchecked like KrArray::at.
  T* elementAt(uint32_t i) const {
    return reinterpret_cast<T*>(at(static_cast<uint32_t>(i * sizeof(T))));
  }

  // Grows by one element and stores the value there; false when the array
  // cannot grow.
  bool append(const T& value) {
    uint64_t n = count();
    uint64_t bytes = (n + 1) * sizeof(T);
    if (bytes > 0xFFFFFFFFu || !resize(static_cast<uint32_t>(bytes))) return false;
    std::memcpy(at(static_cast<uint32_t>(n * sizeof(T))), &value, sizeof(T));
    return true;
  }

  int32_t find(const T& value, int32_t start = 0) const {
    return KrArray::find(&value, start, sizeof(T));
  }
  bool fill(const T& value, int32_t n) { return KrArray::fill(&value, n, sizeof(T)); }
};
