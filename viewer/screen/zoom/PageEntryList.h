// PageEntryList: the continuous layout's page entries, sorted by ascending
// page number. Owns its entries: removing or clearing deletes them.
//
// Rectangles are half-open screen pixels; "meets" means a non-empty overlap.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "viewer/screen/zoom/PageEntryVector.h"

class PageEntry;
struct KrDocView;

class PageEntryList : public PageEntryVector {
 public:
  PageEntryList() = default;
  ~PageEntryList() override;
  // Deletes every entry.
  void clear() override;

  // Inserts after every entry with the same or a lower page number. False
  // when the table cannot grow: the entry is then deleted.
  bool insertSorted(PageEntry* entry);
  // Deletes the entry of that page (nothing when none).
  void removePage(int32_t page);
  // Deletes every entry whose rectangle does not meet `rect`.
  void dropOutside(const KrRect& rect);
  // Indices of the first and last entry of the first run of entries meeting
  // `rect`; false and (0, 0) when none does.
  bool visibleRange(const KrRect& rect, int32_t* first, int32_t* last) const;
  // The entry containing the point, else the one whose centre is nearest
  // (first on a tie); null for an empty list.
  PageEntry* pageAt(const KrPoint& point) const;
  // The entry of that page and its index; null when none.
  PageEntry* find(int32_t page, int32_t* index = nullptr) const;
  // The entry that owns `record`; null when none does (or `record` is null).
  PageEntry* holding(const void* record) const;
  // The page's size changed to (width, height): see the continuous layout.
  void resizePage(bool shiftNeighbours, const KrRect& visible, int32_t width, int32_t height,
                  int32_t page, bool altMode);
  // Moves every entry by (dx, dy), saturating.
  void offsetAll(int32_t dx, int32_t dy);
};
