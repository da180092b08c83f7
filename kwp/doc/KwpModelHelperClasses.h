// Small classes of the model: the owned record list of a table's rows and the
// page defaults.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "common/arrays/KrVector.h"
#include "kwp/base/KwpHeapNew.h"

class KwpTable;

// One record a row of a table: the column of its first cell (counted from
// the first row's first cell, -1 when that column is not found), the id of
// that cell's frame and the row's number of cells.
struct KwpRowRecord {
  int32_t column;
  int32_t value;
  int32_t cells;
};

class PtrOwnerList {
 public:
  KWP_ENGINE_HEAP_NEW

  // A table of more rows than this is refused.
  static constexpr int32_t kMaxRows = 1 << 20;

  PtrOwnerList() = default;
  virtual ~PtrOwnerList();
  PtrOwnerList(const PtrOwnerList&) = delete;
  PtrOwnerList& operator=(const PtrOwnerList&) = delete;

  // Takes the record (engine heap, KrMalloc); 1, or 0 when the list cannot
  // grow (the record is then the caller's).
  int32_t append(KwpRowRecord* record);
  // Replaces the records by one a row of the table; 0 for no table, no
  // rows, too many rows or exhausted memory (the list is then empty).
  int32_t fillFromTable(const KwpTable* table);
  void clear();
  int32_t count() const { return static_cast<int32_t>(m_items.count()); }
  const KwpRowRecord* at(int32_t i) const;

  int32_t m_nRows = 0;
  int32_t m_nFlag = 1;

 private:
  KrVector m_items;
};

// The defaults of a new page's header and footer areas: two lengths (15 mm
// and 50 mm in twips), the view's width word and the layout's default
// height, two flags, two strings and a rectangle.
class PageDefaults {
 public:
  KWP_ENGINE_HEAP_NEW

  static constexpr int32_t kFifteenMm = 850;   // 15 mm in twips
  static constexpr int32_t kFiftyMm = 2835;    // 50 mm in twips
  static constexpr int32_t kTenMm = 567;       // 10 mm in twips

  PageDefaults() = default;
  virtual ~PageDefaults() = default;
  PageDefaults(const PageDefaults&) = delete;
  PageDefaults& operator=(const PageDefaults&) = delete;

  void init(int32_t viewWidth, int32_t defaultHeight);
  void reset(int32_t viewWidth, int32_t defaultHeight);
  // Stores the value less 10 mm.
  void setOffset(int32_t value) { m_nOffset = value - kTenMm; }

  uint8_t m_flags[2] = {0, 0};
  int32_t m_nFirst = 0;
  int32_t m_nSecond = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nCount = 0;
  int32_t m_nOffset = 0;
  KrString m_first;
  KrString m_second;
  KrRect m_rect;
};
