// One record per page of the open document: what the viewer has made of the
// page (its display list, its bitmap, its transform, its readiness flags),
// with the memory they cost. A window of pages around the current page and
// a memory budget bound what stays cached. Memory is counted in 64 bits: a
// few large pages at 300 dpi overflow 32 bits.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfDisplayList;
namespace krskia {
class SkiaBitmap;
}

struct PdfPageRecord : public PdfHeapObject {
  ~PdfPageRecord();

  PdfDisplayList* displayList = nullptr;  // owned
  int64_t displayListBytes = 0;
  int32_t width = 0, height = 0;  // recorded page size in page units
  int32_t textPartial = 0;
  uint8_t flagA = 0, flagB = 0, scaledDone = 0;
  uint8_t hasDisplayList = 0, hasBitmap = 0;
  uint8_t failures = 0;  // renders that ended in an engine exception
  int32_t offsetX = 0, offsetY = 0;
  float matrix[6] = {1, 0, 0, 1, 0, 0};  // page space to device space
  krskia::SkiaBitmap* bitmap = nullptr;  // owned
  int32_t marker = -1;
  // Changes with every list the record takes or drops, unique across
  // tables: a picture painted from the list stays valid while it is equal.
  uint64_t listStamp = 0;
};

class PdfPageTable : public PdfHeapObject {
 public:
  // Records for pages 1..pageCount; the charge starts at a fixed estimate
  // per cross-reference entry and per page.
  PdfPageTable(int32_t pageCount, int32_t xrefEntries);
  ~PdfPageTable();
  PdfPageTable(const PdfPageTable&) = delete;
  PdfPageTable& operator=(const PdfPageTable&) = delete;

  // False when the slot array could not be made (the table then holds no page).
  bool isOk() const { return m_records != nullptr || m_pageCount == 0; }
  int32_t pageCount() const { return m_pageCount; }

  // The record of `page`; with `create` a missing one is made (null, with the
  // engine error word -1, when memory is out). Null outside 1..pageCount.
  PdfPageRecord* getRecord(int32_t page, bool create);

  // Takes over `list` (may be null) charged at `bytes`.
  void setDisplayList(int32_t page, PdfDisplayList* list, int64_t bytes, int32_t width,
                      int32_t height);
  void dropDisplayList(int32_t page);
  // Takes over `bitmap` (may be null), charged at rowBytes x height.
  void setBitmap(int32_t page, krskia::SkiaBitmap* bitmap);
  const PdfDisplayList* getDisplayList(int32_t page) const;
  // The record's list stamp (0 without a record: no list either).
  uint64_t displayListStamp(int32_t page) const;

  void setMatrix(int32_t page, const float m[6]);
  const float* getMatrix(int32_t page) const;
  // (a*x + c*y + e, b*x + d*y + f), rounded by adding 0.5 and truncating.
  bool pageToDevice(int32_t page, float x, float y, int32_t* outX, int32_t* outY) const;
  bool percentToDevice(int32_t page, float xPercent, float yPercent, int32_t* outX,
                       int32_t* outY) const;
  // The inverse transform into `out`; false when the page has no record or
  // the transform cannot be inverted.
  bool deviceToPage(int32_t page, float out[6]) const;
  // The inverse of the six-number matrix m into `out`; false (out left
  // alone) when it has none.
  static bool invertMatrix(const float m[6], float out[6]);

  // which 0: hasBitmap, otherwise hasDisplayList.
  bool isReady(int32_t page, int32_t which) const;
  // which 0: hasBitmap, 1: hasDisplayList, other: both.
  void setReady(int32_t page, int32_t which, bool value);

  void dropPage(int32_t page);
  // Drops the cached pages outside first..last, except the pinned page and
  // `keptPage` (the page of the pending main request).
  void keepWindow(int32_t current, int32_t first, int32_t last, int32_t keptPage);
  // Drops pages from the far end of the cached range until the charge is
  // within `budget`, never within one page of `current`. `cachedPages`
  // (may be null) follows the cached count. True when within budget.
  bool trimToBudget(int32_t current, int64_t budget, int32_t* cachedPages);
  // Drops the bitmaps of the cached pages outside first..last.
  void dropPagesOutside(int32_t first, int32_t last);

  int64_t memoryInUse() const { return m_memoryInUse; }
  int32_t firstCached() const { return m_firstCached; }
  int32_t lastCached() const { return m_lastCached; }
  void setPinnedPage(int32_t page) { m_pinnedPage = page; }

 private:
  PdfPageRecord* record(int32_t page) const;

  int32_t m_pageCount;
  PdfPageRecord** m_records = nullptr;  // owned, pageCount + 1 slots
  int64_t m_memoryInUse = 0;
  int32_t m_firstCached, m_lastCached = 0;
  int32_t m_pinnedPage = 0;
};
