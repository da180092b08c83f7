/*
 * Each step is one search that starts beside the current object's place in the list, looked up
 * afresh every time.
 */
#include "sheet/book/xlsSheetObjIterator.h"

#include "sheet/book/xlsSheetObj.h"

void xlsSheetObjIterator::init(xlsSheetObjList* list) {
  m_pList = list;
  reset();
}

int32_t xlsSheetObjIterator::seek(int32_t from, int32_t step) {
  // Cleared before the search, so a walk that runs off an end has no current object, and next() or
  // prev() then returns 0 instead of turning back.
  reset();
  if (m_pList == nullptr) return 0;
  for (int32_t i = from; i >= 0 && i < m_pList->count(); i += step) {
    xlsSheetObj* object = m_pList->at(i);
    if (object != nullptr && object->skipInWalks == 0) {
      m_pCurrent = object;
      m_nIndex = i;
      return 1;
    }
  }
  return 0;
}

int32_t xlsSheetObjIterator::place() const {
  if (m_pList == nullptr || m_pCurrent == nullptr) return -1;
  // Usually where it was; the list may have moved it since.
  if (m_pList->at(m_nIndex) == m_pCurrent) return m_nIndex;
  // With two objects ahead of one at 3 taken out, this gives 1 and next() searches from 2.
  return m_pList->indexOf(m_pCurrent);
}

int32_t xlsSheetObjIterator::first() { return seek(0, 1); }

int32_t xlsSheetObjIterator::last() { return m_pList != nullptr ? seek(m_pList->count() - 1, -1) : seek(-1, -1); }

int32_t xlsSheetObjIterator::next() {
  const int32_t at = place();
  if (at < 0) {
    reset();
    return 0;
  }
  return seek(at + 1, 1);
}

int32_t xlsSheetObjIterator::prev() {
  const int32_t at = place();
  if (at < 0) {
    reset();
    return 0;
  }
  return seek(at - 1, -1);
}
