// The sheet-side data of the frame's objects: one owned object per frame
// object that needs some (the frame object keeps its index, -1 when none).
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/base/xlsObj.h"

class xlsFrameDataList {
 public:
  xlsFrameDataList() = default;
  ~xlsFrameDataList() { clear(); }
  xlsFrameDataList(const xlsFrameDataList&) = delete;
  xlsFrameDataList& operator=(const xlsFrameDataList&) = delete;

  // Takes the object (may be null: the place stays empty); its index.
  int32_t add(xlsObj* object);
  // Null past the end or for an empty place.
  xlsObj* get(int32_t index) const;
  // Deletes the object at index and closes the gap; false past the end or
  // for an empty place (nothing removed).
  bool remove(int32_t index);
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  void clear();
  // Makes this list an element-wise copy of the source: places both hold
  // are copied into (an empty source place resets the object), empty places
  // take clones, surplus objects go and missing ones are cloned.
  void syncFrom(const xlsFrameDataList& source);

 private:
  std::vector<xlsObj*> items_;  // owned
};
