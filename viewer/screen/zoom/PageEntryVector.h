// PageEntryVector: a compact KrVector of page entries that does not own them.
#pragma once

#include <cstdint>

#include "common/arrays/KrVector.h"

class PageEntry;

class PageEntryVector : public KrVector {
 public:
  PageEntryVector() = default;
  ~PageEntryVector() override;

  PageEntry* entryAt(int32_t index) const {
    return index < 0 ? nullptr : static_cast<PageEntry*>(at(static_cast<uint32_t>(index)));
  }
  int32_t entryCount() const { return static_cast<int32_t>(size()); }
  // Inserts at `index` (0 .. count), shifting the later entries; false when
  // the table cannot grow (nothing inserted).
  bool insertAt(int32_t index, PageEntry* entry);
  // Takes the entry at `index` out and closes the gap; null outside the list.
  PageEntry* takeOut(int32_t index);
};
