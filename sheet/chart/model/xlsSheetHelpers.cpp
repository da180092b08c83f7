/*
 * Delivers pointer events to a list of borrowed items, copies an object's name record and frees
 * buffer entries. The item set keeps two parallel lists, the items and the addresses of their
 * active bytes, filled together by add so that one index serves both; the items must therefore
 * outlive the set.
 */
#include "sheet/chart/model/xlsSheetHelpers.h"

#include "common/context/KrHeap.h"

void MouserItemSet::add(MouserItem* item) {
  if (item == nullptr) return;
  items_.push_back(item);
  activeFlags_.push_back(&item->active);
}

void MouserItemSet::setActive(int32_t index, uint8_t value) {
  if (index < 0 || index >= static_cast<int32_t>(activeFlags_.size())) return;
  if (activeFlags_[static_cast<size_t>(index)] == nullptr) return;
  // Every byte is cleared first, so a value of 0 leaves no item active, whichever valid index was
  // given.
  for (uint8_t* flag : activeFlags_)
    if (flag != nullptr) *flag = 0;
  *activeFlags_[static_cast<size_t>(index)] = value;
}

int32_t MouserItemSet::dispatchPress(const MouserEvent& event) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]->accepts(event)) continue;
    const int32_t answer = items_[i]->press(event);
    // The mark is set after the press has run, even when it answered 0; a later accepting item
    // then takes the mark over.
    setActive(static_cast<int32_t>(i), 1);
    if (answer != 0) return answer;
  }
  return 0;
}

int32_t MouserItemSet::dispatchRelease(const MouserEvent& event) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]->accepts(event)) continue;
    const int32_t answer = items_[i]->release(event);
    setActive(static_cast<int32_t>(i), 0);
    if (answer != 0) {
      onReleased(items_, static_cast<int32_t>(i));
      return answer;
    }
  }
  return 0;
}

int32_t MouserItemSet::markAccepting(const MouserEvent& event) {
  int32_t any = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]->accepts(event)) continue;
    setActive(static_cast<int32_t>(i), 1);
    any = 1;
  }
  return any;
}

void SheetObjNameRecord::copyFrom(const xlsObj* source, void* context) {
  (void)context;
  // A null source or one of another class gives null here, and the text stays as it was.
  const auto* other = dynamic_cast<const SheetObjNameRecord*>(source);
  if (other == nullptr || other == this) return;
  const KrString copy = other->text;
  text = copy;
}

xlsFrameBuffer* xlsFrameBufferList::destroyEntry(xlsFrameBuffer* record) {
  if (record == nullptr) return nullptr;
  if (record->buffer != nullptr) KrFree(record->buffer);
  // With the pointer cleared, a second call on the same record frees nothing.
  record->buffer = nullptr;
  record->count = 0;
  return record;
}

void xlsFrameBufferList::destroyAll(std::vector<xlsFrameBuffer>* list) {
  if (list == nullptr) return;
  for (size_t i = list->size(); i > 0; --i) destroyEntry(&(*list)[i - 1]);
  list->clear();
}
