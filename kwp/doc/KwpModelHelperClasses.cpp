/*
 * Keeps a list of heap records that describe a table's rows, and sets the starting values of a
 * page's defaults. A fill empties the list, then walks the row chain and hands one new record a
 * row to the list, which frees it later. When memory runs out on the way, the records made so far
 * are dropped too, so no half-filled list is left.
 */
#include "kwp/doc/KwpModelHelperClasses.h"

#include <new>

#include "common/context/KrHeap.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/tables/KwpTable.h"

PtrOwnerList::~PtrOwnerList() { clear(); }

void PtrOwnerList::clear() {
  for (uint32_t i = 0; i < m_items.count(); ++i) KrFree(m_items.at(i));
  // The records are freed: the slots are emptied before the table goes.
  for (uint32_t i = 0; i < m_items.count(); ++i) m_items.setAt(i, nullptr);
  m_items.resize(0);
}

int32_t PtrOwnerList::append(KwpRowRecord* record) {
  if (record == nullptr) return 0;
  const uint32_t n = m_items.count();
  bool ok = false;
  try {
    ok = m_items.resize(n + 1) && m_items.setAt(n, record);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    // The list may have grown before the store failed. Taking the extra slot off again leaves the
    // count at n and the record with the caller.
    if (m_items.count() > n) m_items.resize(n);
    return 0;
  }
  return 1;
}

const KwpRowRecord* PtrOwnerList::at(int32_t i) const {
  return i >= 0 ? static_cast<const KwpRowRecord*>(m_items.at(static_cast<uint32_t>(i)))
                : nullptr;
}

int32_t PtrOwnerList::fillFromTable(const KwpTable* table) {
  clear();
  m_nRows = 0;
  const int32_t rows = table != nullptr ? table->getRowCount() : 0;
  if (rows < 1 || rows > kMaxRows) return 0;
  const KwpRow* first = table->getRowAt(0);
  const KwpCell* origin = first != nullptr ? first->m_pFirstCell : nullptr;
  if (origin == nullptr) return 0;
  m_nRows = rows;
  int32_t r = 0;
  // The loop ends with the row chain or after the counted rows, whichever comes first.
  for (const KwpRow* row = first; row != nullptr && r < rows; row = row->next(), ++r) {
    auto* rec = static_cast<KwpRowRecord*>(KrMalloc(sizeof(KwpRowRecord)));
    if (rec == nullptr) {
      clear();
      return 0;
    }
    rec->column = -1;
    rec->value = 0;
    rec->cells = row->getCellCount();
    const KwpCell* cell = row->m_pFirstCell;
    if (cell != nullptr) {
      // The column of the first row whose cell stands over this one.
      const KwpCell* over = KwpRow::cellInColumn(first, cell);
      if (over != nullptr) rec->column = over->getIndex();
      if (cell->m_pFrame != nullptr) rec->value = cell->m_pFrame->m_nId;
    }
    if (append(rec) == 0) {
      // The list did not take this record, so clear() would not reach it.
      KrFree(rec);
      clear();
      return 0;
    }
  }
  return 1;
}

void PageDefaults::init(int32_t viewWidth, int32_t defaultHeight) {
  m_nFirst = kFifteenMm;
  m_nSecond = kFiftyMm;
  m_nWidth = viewWidth;
  m_nHeight = defaultHeight;
  m_flags[0] = 0;
  m_flags[1] = 1;
  m_rect = KrRect(0, 0, 1, 0);
}

// Unlike init, this leaves m_nFirst as it stands, clears both flags and gives the rectangle the
// default height.
void PageDefaults::reset(int32_t viewWidth, int32_t defaultHeight) {
  m_first = KrString();
  m_second = KrString();
  m_flags[0] = m_flags[1] = 0;
  m_nCount = 1;
  m_nWidth = viewWidth;
  m_nSecond = kFiftyMm;
  m_nHeight = defaultHeight;
  m_rect = KrRect(0, 0, 1, defaultHeight);
}
