// KwpRangeList: the document's page-number sections, an ordered list of page
// ranges (KwpRangeRecord) with the parity rule that decides the side of a
// page. Never empty after reset: one open-ended range from page 1.
#pragma once

#include <cstdint>

#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/document/KwpRangeRecord.h"

class KwpRangeList {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpRangeList();
  ~KwpRangeList();
  KwpRangeList(const KwpRangeList&) = delete;
  KwpRangeList& operator=(const KwpRangeList&) = delete;

  // One default record, both bytes 0. False when the record cannot be had
  // (the list is then empty).
  bool reset();
  void resetRecord(int32_t i);
  void freeRecords();
  KwpRangeRecord* getAt(int32_t i) const;
  bool assign(const KwpRangeList& other);
  // Appends a copy; false when the array cannot grow.
  bool append(const KwpRangeRecord& record);

  const KwpRangeRecord* findContaining(int32_t page) const;
  int32_t pageNumberFor(int32_t page, int32_t pageCount) const;
  int32_t isParityPage(int32_t page) const;

  int32_t count() const { return m_nCount; }

  uint8_t m_bParityMode = 0;  // the side of a page follows m_bOddFirst
  uint8_t m_bOddFirst = 0;    // 1: odd page numbers are right-hand pages

 private:
  int32_t m_nCount = 0;
  int32_t m_nRecordSize = static_cast<int32_t>(sizeof(KwpRangeRecord));
  KwpRangeRecord* m_pRecords = nullptr;  // owned, KrCalloc
};
