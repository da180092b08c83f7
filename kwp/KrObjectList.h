// KrObjectList: one page as the viewer keeps it: the page's size (document
// units) and kind, and its drawing records in painting order. The list owns
// its records. Only the part the page builders of the engine use is
// declared so far; the record-stream form belongs to the page-list code that
// is not built yet.
#pragma once

#include <cstdint>

#include "common/KrString.h"
#include "common/KrTypedArray.h"
#include "kwp/KrDrawRecord.h"
#include "kwp/KrViewerHeapNew.h"

class KrObjectList {
 public:
  KR_VIEWER_HEAP_NEW

  KrObjectList() = default;
  ~KrObjectList() { clearItems(); }
  KrObjectList(const KrObjectList&) = delete;
  KrObjectList& operator=(const KrObjectList&) = delete;

  int32_t count() const { return static_cast<int32_t>(m_items.count()); }
  KrDrawRecord* itemAt(int32_t i) const {
    return i >= 0 && i < count() ? *m_items.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Takes the record; false (the record deleted) when the list cannot grow.
  bool append(KrDrawRecord* record) {
    if (record == nullptr) return false;
    if (!m_items.append(record)) {
      delete record;
      return false;
    }
    return true;
  }
  void clearItems() {
    for (uint32_t i = 0; i < m_items.count(); ++i) delete *m_items.elementAt(i);
    m_items.resize(0);
    gridIndex = -1;
  }
  // The record just appended is the page's cell grid.
  void markLastItem() { gridIndex = count() - 1; }

  // Page header.
  int32_t width = 0;
  int32_t height = 0;
  uint8_t kind = 7;
  int32_t value = -1;
  int32_t listId = -1;
  int32_t pageCount = 0;  // pages of the document the list belongs to
  KrString name;
  // Index of the page's cell grid record (-1: none marked).
  int32_t gridIndex = -1;

 private:
  KrTypedArray<KrDrawRecord*> m_items;  // owned
};
