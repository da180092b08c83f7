/*
 * Keeps the strip's page entries in page order and finds the ones that meet a rectangle, hold a
 * record or lie nearest to a point. PageEntryVector supplies the storage and the gap closing but
 * owns nothing; ownership is added here, so whatever the removing methods take out is deleted on
 * the spot. Lookups scan the list from the front, and the rectangles they test are kept current by
 * offsetAll and resizePage.
 */
#include "viewer/screen/zoom/PageEntryList.h"

#include <cmath>

#include "viewer/screen/zoom/ContinuousGeometry_p.h"
#include "viewer/screen/zoom/PageEntry.h"

using continuous::Meets;
using continuous::Offset;

// The base class does not delete entries, so they have to go before its destructor runs.
PageEntryList::~PageEntryList() { clear(); }

void PageEntryList::clear() {
  for (int32_t i = 0; i < entryCount(); ++i) {
    // takeAt hands over the pointer without closing the gap, so the count stays fixed during the
    // loop and resize drops all slots together.
    delete static_cast<PageEntry*>(takeAt(static_cast<uint32_t>(i)));
  }
  resize(0);
}

bool PageEntryList::insertSorted(PageEntry* entry) {
  if (entry == nullptr) return false;
  // With pages 2, 4, 4 and 7 in the list, a new 4 stops at index 3, behind its equals.
  int32_t index = 0;
  while (index < entryCount() && entryAt(index)->page <= entry->page) ++index;
  if (insertAt(index, entry)) return true;
  // The list takes over the entry even when it fails, so the caller must not touch it after this
  // false.
  delete entry;
  return false;
}

PageEntry* PageEntryList::find(int32_t page, int32_t* index) const {
  for (int32_t i = 0; i < entryCount(); ++i) {
    PageEntry* entry = entryAt(i);
    if (entry->page == page) {
      if (index != nullptr) *index = i;
      return entry;
    }
  }
  return nullptr;
}

PageEntry* PageEntryList::holding(const void* record) const {
  if (record == nullptr) return nullptr;
  for (int32_t i = 0; i < entryCount(); ++i) {
    if (entryAt(i)->record == record) return entryAt(i);
  }
  return nullptr;
}

void PageEntryList::removePage(int32_t page) {
  int32_t index = -1;
  // If a page number occurs twice, only its first entry goes.
  if (find(page, &index) != nullptr) delete takeOut(index);
}

void PageEntryList::dropOutside(const KrRect& rect) {
  // Restart after each deletion: the list closes its gap.
  for (int32_t i = 0; i < entryCount();) {
    if (!Meets(entryAt(i)->pageRect, rect)) {
      delete takeOut(i);
      i = 0;
    } else {
      ++i;
    }
  }
}

bool PageEntryList::visibleRange(const KrRect& rect, int32_t* first, int32_t* last) const {
  *first = 0;
  *last = 0;
  int32_t i = 0;
  while (i < entryCount() && !Meets(entryAt(i)->pageRect, rect)) ++i;
  // A gap ends the run: when entries 1, 2 and 4 meet the rectangle, the answer is 1 to 2.
  if (i == entryCount()) return false;
  *first = i;
  while (i + 1 < entryCount() && Meets(entryAt(i + 1)->pageRect, rect)) ++i;
  *last = i;
  return true;
}

PageEntry* PageEntryList::pageAt(const KrPoint& point) const {
  for (int32_t i = 0; i < entryCount(); ++i) {
    const KrRect& r = entryAt(i)->pageRect;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
      return entryAt(i);
    }
  }
  // The point lies in a gap or outside the strip. Distances are rounded to whole pixels, so
  // centres less than a pixel apart in distance can tie, and the earlier entry then wins.
  PageEntry* best = nullptr;
  int64_t bestDistance = 0;
  for (int32_t i = 0; i < entryCount(); ++i) {
    const KrRect& r = entryAt(i)->pageRect;
    const double cx = (static_cast<double>(r.left) + r.right) / 2.0;
    const double cy = (static_cast<double>(r.top) + r.bottom) / 2.0;
    const auto d = static_cast<int64_t>(std::lround(std::hypot(point.x - cx, point.y - cy)));
    if (best == nullptr || d < bestDistance) {
      best = entryAt(i);
      bestDistance = d;
    }
  }
  return best;
}

void PageEntryList::offsetAll(int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < entryCount(); ++i) {
    entryAt(i)->pageRect = Offset(entryAt(i)->pageRect, dx, dy);
  }
}

void PageEntryList::resizePage(bool shiftNeighbours, const KrRect& visible, int32_t width,
                               int32_t height, int32_t page, bool altMode) {
  int32_t index = -1;
  PageEntry* entry = find(page, &index);
  if (entry == nullptr) return;
  KrRect& r = entry->pageRect;
  // Growth in height, negative when the page shrinks: from 100 to 130 gives 30. A page starting
  // above the screen keeps its bottom edge and pushes its top and the earlier pages up by 30, so
  // what is shown below it stays put. Otherwise the top stays and the later pages move down by 30.
  const int64_t dh = int64_t{height} - (int64_t{r.bottom} - r.top);
  // Only this mode takes the new width; the old bottom is kept because the height is applied
  // below.
  if (altMode) r = KrRect(0, r.top, width, r.bottom);
  if (shiftNeighbours && r.top < 0) {
    r.top = continuous::Sat(r.top - dh);
    for (int32_t i = 0; i < index; ++i) {
      entryAt(i)->pageRect = Offset(entryAt(i)->pageRect, 0, -dh);
    }
  } else {
    r.bottom = continuous::Sat(int64_t{r.top} + height);
    if (shiftNeighbours) {
      for (int32_t i = index + 1; i < entryCount(); ++i) {
        entryAt(i)->pageRect = Offset(entryAt(i)->pageRect, 0, dh);
      }
    }
  }
  for (int32_t i = 0; i < entryCount(); ++i) {
    if (Meets(entryAt(i)->pageRect, visible)) return;
  }
  // The change left nothing in view, so the strip moves until its first page starts at 0. Entry 0
  // exists, since the page was found.
  offsetAll(0, -entryAt(0)->pageRect.top);
}
