// An array of borrowed pointers on the engine's byte array: the element
// storage of the formula manager's collections (a calculation group's
// workbooks, and the like). Unlike a plain KrArray, a copy has entries of
// its own (the pointers are copied, never what they point at), so holders
// never see each other's changes.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"

template <typename T>
class xlsPointerArray : public KrTypedArray<T*> {
 public:
  xlsPointerArray() = default;
  xlsPointerArray(const xlsPointerArray& other) : KrTypedArray<T*>() { this->duplicate(other); }
  xlsPointerArray& operator=(const xlsPointerArray& other) {
    if (this != &other) this->duplicate(other);
    return *this;
  }

  int32_t getCount() const { return static_cast<int32_t>(this->count()); }
  // Entry i, or null outside the array.
  T* get(int32_t i) const {
    return i >= 0 && static_cast<uint32_t>(i) < this->count() ? *this->elementAt(static_cast<uint32_t>(i))
                                                               : nullptr;
  }
  // Appends an entry; false when the array cannot grow.
  bool add(T* p) { return this->append(p); }
  bool contains(const T* p) const { return indexOf(p) >= 0; }
  int32_t indexOf(const T* p) const {
    for (uint32_t i = 0; i < this->count(); ++i) {
      if (*this->elementAt(i) == p) return static_cast<int32_t>(i);
    }
    return -1;
  }

  // Walks the entries in order.
  T* const* begin() const { return this->count() == 0 ? nullptr : this->elementAt(0); }
  T* const* end() const { return this->count() == 0 ? nullptr : this->elementAt(0) + this->count(); }
};
