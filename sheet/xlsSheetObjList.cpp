// The editing operations of a sheet's object list: identifiers for new
// objects and moves in the drawing order (the reading side is in
// xlsSheetObj.cpp).
#include <algorithm>

#include "sheet/xlsSheetObj.h"

int32_t xlsSheetObjList::indexOf(const xlsSheetObj* object) const {
  const auto it = std::find(m_items.begin(), m_items.end(), object);
  return it == m_items.end() ? -1 : static_cast<int32_t>(it - m_items.begin());
}

// Identifiers run from 1 to 0xFFFF and wrap: with 0xFFFF taken, the search goes on at 1. m_nextId
// stays at the answered number, so two calls with no object added between them answer the same
// one.
uint32_t xlsSheetObjList::nextFreeId() {
  uint32_t candidate = m_nextId;
  // At most one pass over every identifier: a list holds fewer objects.
  for (uint32_t tries = 0; tries < 0x10000; ++tries) {
    if (candidate == 0 || candidate >= 0x10000) candidate = 1;
    if (findById(candidate) == nullptr) break;
    ++candidate;
  }
  m_nextId = candidate;
  return candidate;
}

// The list takes the object over even when it is full: it is then deleted, and the caller must not
// touch it after false. An unknown position puts the object last.
bool xlsSheetObjList::insertAfter(const xlsSheetObj* position, xlsSheetObj* object) {
  if (object == nullptr) return false;
  if (count() >= kMaxObjects) {
    delete object;
    return false;
  }
  const int32_t at = indexOf(position);
  if (at < 0) {
    m_items.push_back(object);
  } else {
    m_items.insert(m_items.begin() + at + 1, object);
  }
  return true;
}

// The object is taken out but not deleted; the caller has to keep or delete it.
bool xlsSheetObjList::unlink(xlsSheetObj* object) {
  const int32_t at = indexOf(object);
  if (at < 0) return false;
  m_items.erase(m_items.begin() + at);
  return true;
}

void xlsSheetObjList::bringForward(xlsSheetObj* object) {
  const int32_t at = indexOf(object);
  if (at >= 0 && at + 1 < count()) std::swap(m_items[static_cast<size_t>(at)], m_items[static_cast<size_t>(at) + 1]);
}

void xlsSheetObjList::sendBackward(xlsSheetObj* object) {
  const int32_t at = indexOf(object);
  if (at > 0) std::swap(m_items[static_cast<size_t>(at)], m_items[static_cast<size_t>(at) - 1]);
}

void xlsSheetObjList::bringToFront(xlsSheetObj* object) {
  const int32_t at = indexOf(object);
  if (at < 0 || at + 1 == count()) return;
  m_items.erase(m_items.begin() + at);
  m_items.push_back(object);
}

// The test covers both an object not in the list (-1) and one already at the back (0).
void xlsSheetObjList::sendToBack(xlsSheetObj* object) {
  const int32_t at = indexOf(object);
  if (at <= 0) return;
  m_items.erase(m_items.begin() + at);
  m_items.insert(m_items.begin(), object);
}
