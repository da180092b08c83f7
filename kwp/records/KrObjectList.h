// KrObjectList: one page as the viewer keeps it: the page header (size in
// document units, kind and identity) and the drawing records in painting
// order. The list owns its records. It reads and writes itself in the record
// stream, which is how the viewer's page cache keeps pages and how .kmv files
// carry them:
//
//   page header   record 54, body 17 bytes: width, height, kind byte,
//                 value, list id (a shorter body leaves the later fields)
//   name          a 32-bit count, then that many UTF-16 units
//   blocks        one kind-3 block holding every record, compressed when the
//                 records take more than 1,024 bytes (kinds 4 and 16 are
//                 read and dropped, other kinds passed over)
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/records/KrDrawRecord.h"
#include "kwp/records/KrViewerHeapNew.h"

class KrIODevice;
class KrCellGrid;
class KrGridSpan;

// The page header (record type 54).
struct KrPageHeader {
  static constexpr int32_t kType = 54;
  static constexpr int32_t kBodySize = 17;

  int32_t width = 0;
  int32_t height = 0;
  uint8_t kind = 7;
  int32_t value = -1;
  int32_t listId = -1;  // identifies a shared list
};

class KrObjectList : public KrPageHeader {
 public:
  KR_VIEWER_HEAP_NEW

  KrObjectList() = default;
  ~KrObjectList();
  KrObjectList(const KrObjectList&) = delete;
  KrObjectList& operator=(const KrObjectList&) = delete;

  int32_t count() const { return static_cast<int32_t>(m_items.count()); }
  // The item at i, through the order map when one is set.
  KrDrawRecord* itemAt(int32_t i) const;
  // The item stored at i, whatever the order map says.
  KrDrawRecord* storedAt(int32_t i) const {
    return i >= 0 && i < count() ? *m_items.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Takes the record; false (the record deleted) when the list cannot grow.
  bool append(KrDrawRecord* record);
  // Sets the item count: items beyond n are deleted, new slots are empty.
  bool resize(int32_t n);
  // Stores `record` at i (taken; the slot's old record is not deleted) and
  // answers what the slot held: the reflow's reordering of a page.
  KrDrawRecord* replaceAt(int32_t i, KrDrawRecord* record);
  void clearItems();
  // The record just appended is the page's cell grid.
  void markLastItem() { gridIndex = count() - 1; }
  // The page's cell grid or null: the marked one when the document kind
  // answers to it, else the first.
  KrCellGrid* findGrid() const;
  const KrGridSpan* gridSpanAt(int32_t index, uint8_t kind) const;
  uint16_t gridCellFormat(int32_t row, int32_t column) const;
  // An order map: entry i names the item itemAt(i) answers. Null clears it.
  bool setOrderMap(const int32_t* order, int32_t n);
  bool hasOrderMap() const { return m_pOrder != nullptr; }

  // The serialised form above. `read` reads a region of `length` bytes and
  // answers the bytes it took account of; `write` answers the bytes written.
  int32_t read(KrIODevice* device, uint32_t length);
  int32_t write(KrIODevice* device) const;
  void serialSize(int64_t* total) const;
  // The drawing records of a kind-3 payload of `length` bytes, appended.
  void readItems(KrIODevice* device, uint32_t length);

  KrString name;
  int32_t pageCount = 0;  // pages of the document the list belongs to
  int32_t pageNumber = 0;  // the page the viewer read the list for (0: unknown)
  // Index of the page's cell grid record (-1: none marked).
  int32_t gridIndex = -1;
  int32_t matchCount = 0;  // reset with the search marks
  // The page reflow's state: set after a reflow, with the zoom and the
  // screen size it was made for; a workbook page is flattened once.
  uint8_t reflowed = 0;
  uint8_t flattened = 0;
  int32_t reflowZoom = 0;
  int32_t reflowScreen[2] = {0, 0};
  // The page's size as the reflow stacked it (document units).
  int32_t reflowWidth = 0;
  int32_t reflowHeight = 0;

 private:
  KrTypedArray<KrDrawRecord*> m_items;  // owned
  KrTypedArray<int32_t>* m_pOrder = nullptr;  // owned; null: no order map
};

// Serialises the list into `out` (capacity bytes): the bytes written, 0 when
// they do not fit. The page cache's record writer.
int32_t KrObjectListSerialise(const KrObjectList* list, uint8_t* out, int32_t capacity);
// The serialised size of the list (what KrObjectListSerialise needs less the
// cache's headroom).
int32_t KrObjectListSerialSize(const KrObjectList* list);
// A new list read from `length` bytes (the caller owns it); null when memory
// is short.
KrObjectList* KrObjectListFromBytes(const uint8_t* data, int32_t length);
