// xlsBookVector: a vector of model objects a workbook shares with its views
// (each view's painter and touch items reach the same objects through it).
// The entries are borrowed: the vector never deletes them, and an object
// is held at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class xlsObj;

class xlsBookVector {
 public:
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  // Null outside the vector.
  xlsObj* at(int32_t i) const {
    return i >= 0 && i < count() ? items_[static_cast<size_t>(i)] : nullptr;
  }
  // -1 when absent (and for null).
  int32_t indexOf(const xlsObj* object) const {
    if (object == nullptr) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == object) return static_cast<int32_t>(i);
    return -1;
  }
  // Appends an object not held yet: its index, or -1 for null. An object
  // already held keeps its place (its index is answered).
  int32_t add(xlsObj* object) {
    if (object == nullptr) return -1;
    const int32_t known = indexOf(object);
    if (known >= 0) return known;
    items_.push_back(object);
    return count() - 1;
  }
  // True when the object was held.
  bool remove(const xlsObj* object) {
    const int32_t i = indexOf(object);
    if (i < 0) return false;
    items_.erase(items_.begin() + i);
    return true;
  }
  void clear() { items_.clear(); }

 private:
  std::vector<xlsObj*> items_;
};
