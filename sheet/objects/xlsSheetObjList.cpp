// The editing operations of a sheet's object list: identifiers for new
// objects and moves in the drawing order (the reading side is in
// xlsSheetObj.cpp).
#include <algorithm>

#include "sheet/book/xlsSheetObj.h"

// Compares pointers, not identifiers, and gives -1 for an object that is not in the list.
int32_t xlsSheetObjList::indexOf(const xlsSheetObj* object) const {
  const auto it = std::find(m_items.begin(), m_items.end(), object);
  return it == m_items.end() ? -1 : static_cast<int32_t>(it - m_items.begin());
}

// Gives an identifier from 1 to 0xFFFF, wrapping from 0xFFFF to 1. It reserves nothing: asked
// twice without an object being added in between, it gives the same number.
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

// Takes ownership in either case: a full list deletes the object, so the caller must not use it
// after false. A position that is null or not in the list puts the object last.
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
  touch();
  return true;
}

// The object is not deleted; the caller owns it afterwards.
bool xlsSheetObjList::unlink(xlsSheetObj* object) {
  const int32_t at = indexOf(object);
  if (at < 0) return false;
  m_items.erase(m_items.begin() + at);
  touch();
  return true;
}

// Neighbours with groupedMark set are passed together with the first unmarked one: in A, B, C, D
// with B marked, moving A gives B, C, A, D.
void xlsSheetObjList::bringForward(xlsSheetObj* object) {
  int32_t at = indexOf(object);
  if (at < 0) return;
  while (at + 1 < count()) {
    xlsSheetObj* passed = m_items[static_cast<size_t>(at) + 1];
    std::swap(m_items[static_cast<size_t>(at)], m_items[static_cast<size_t>(at) + 1]);
    ++at;
    if (passed->groupedMark == 0) break;
  }
}

void xlsSheetObjList::sendBackward(xlsSheetObj* object) {
  int32_t at = indexOf(object);
  while (at > 0) {
    xlsSheetObj* passed = m_items[static_cast<size_t>(at) - 1];
    std::swap(m_items[static_cast<size_t>(at)], m_items[static_cast<size_t>(at) - 1]);
    --at;
    if (passed->groupedMark == 0) break;
  }
}

// The caller owns the returned objects; the list is left empty.
std::vector<xlsSheetObj*> xlsSheetObjList::detachAll() {
  std::vector<xlsSheetObj*> out;
  out.swap(m_items);
  touch();
  return out;
}

bool xlsSheetObjList::copyFrom(const xlsSheetObjList& other, xlsSheet* owner, void* context) {
  // Without this test, clear would empty the very list that is to be copied.
  if (&other == this) return true;
  clear();
  m_nextId = other.m_nextId;
  for (const xlsSheetObj* o : other.m_items) {
    auto* copy = static_cast<xlsSheetObj*>(o->clone(context));
    if (copy == nullptr) return false;
    copy->setSheet(owner);
    copy->setId(o->getId());
    // A refused copy is already deleted by add. On false the list keeps the copies made so far.
    if (!add(copy)) return false;
  }
  return true;
}

// Resets mark only; groupedMark, which the one-step moves read, stays.
void xlsSheetObjList::clearMarks() {
  for (xlsSheetObj* o : m_items) o->mark = 0;
}

void xlsSheetObjList::setGroupedMark(xlsSheetObj* object) {
  if (object != nullptr) object->groupedMark = 1;
}

void xlsSheetObjList::bringToFront(xlsSheetObj* object) {
  const int32_t at = indexOf(object);
  if (at < 0 || at + 1 == count()) return;
  m_items.erase(m_items.begin() + at);
  m_items.push_back(object);
}

void xlsSheetObjList::sendToBack(xlsSheetObj* object) {
  const int32_t at = indexOf(object);
  // Covers both an object not in the list (-1) and one already at the back (0).
  if (at <= 0) return;
  m_items.erase(m_items.begin() + at);
  m_items.insert(m_items.begin(), object);
}
