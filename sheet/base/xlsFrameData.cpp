/*
 * Holds owned objects in a vector where null is a legal empty place; get only lends the pointer.
 * Since remove closes the gap, whoever keeps a higher index must lower it by one afterwards.
 */
#include "sheet/base/xlsFrameData.h"

#include <algorithm>

int32_t xlsFrameDataList::add(xlsObj* object) {
  items_.push_back(object);
  return count() - 1;
}

xlsObj* xlsFrameDataList::get(int32_t index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

bool xlsFrameDataList::remove(int32_t index) {
  if (index < 0 || index >= count() || items_[static_cast<size_t>(index)] == nullptr) return false;
  delete items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  return true;
}

void xlsFrameDataList::clear() {
  for (xlsObj* o : items_) delete o;
  items_.clear();
}

void xlsFrameDataList::syncFrom(const xlsFrameDataList& source) {
  if (&source == this) return;
  const size_t common = std::min(items_.size(), source.items_.size());
  for (size_t i = 0; i < common; ++i) {
    const xlsObj* from = source.items_[i];
    if (items_[i] == nullptr) {
      if (from != nullptr) items_[i] = from->clone(nullptr);
    } else if (from != nullptr) {
      // Copying in place keeps this object's address, so a pointer obtained from get stays good
      // across the sync.
      items_[i]->copyFrom(from, nullptr);
    } else {
      items_[i]->clear();  // a missing source element resets it
    }
  }
  // Shrinking the vector drops raw pointers without deleting them, so surplus objects are deleted
  // first: with 5 places here and 3 there, places 3 and 4 go.
  for (size_t i = source.items_.size(); i < items_.size(); ++i) delete items_[i];
  if (items_.size() > source.items_.size()) items_.resize(source.items_.size());
  for (size_t i = items_.size(); i < source.items_.size(); ++i) {
    const xlsObj* from = source.items_[i];
    items_.push_back(from != nullptr ? from->clone(nullptr) : nullptr);
  }
}
