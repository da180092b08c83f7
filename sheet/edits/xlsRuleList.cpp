/*
 * Keeps rules as an ordered pointer array, hands out iterators over it by interface number, and
 * fills a holder's list from a source. Iterators point at the list's own array, so they see later
 * additions and removals.
 */
#include "sheet/edits/xlsRuleList.h"

#include "sheet/book/xlsCondFormat.h"

bool xlsRuleIterator::hasNext() const {
  if (array_ == nullptr || index_ < 0 || static_cast<size_t>(index_) >= array_->items.size())
    return false;
  return array_->items[static_cast<size_t>(index_)] != nullptr;
}

xlsObj* xlsRuleIterator::next() {
  if (array_ == nullptr || index_ < 0 || static_cast<size_t>(index_) >= array_->items.size())
    return nullptr;
  return array_->items[static_cast<size_t>(index_++)];
}

// Acts on the element next would return, not the one it returned last, and leaves the index alone:
// at index 1 of A, B, C it leaves A, C with C next. The element itself is not deleted.
void xlsRuleIterator::remove() {
  if (array_ == nullptr || index_ < 0 || static_cast<size_t>(index_) >= array_->items.size())
    return;
  if (array_->items[static_cast<size_t>(index_)] == nullptr) return;
  array_->items.erase(array_->items.begin() + index_);
}

int32_t xlsRuleCollection::query(int32_t id, void** out) {
  if (out == nullptr) return 0;
  if (id == kRuleCollectionIterator) {
    *out = new xlsRuleIterator(&array_);
    return 1;
  }
  *out = nullptr;
  return 0;
}

xlsObj* xlsRuleCollection::at(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= array_.items.size()) return nullptr;
  return array_.items[static_cast<size_t>(index)];
}

// Elements appended through the inherited add are deleted here too, so nothing else may own them.
xlsRuleList::~xlsRuleList() {
  for (xlsObj* o : array_.items) delete o;
}

int32_t xlsRuleList::query(int32_t id, void** out) {
  if (out == nullptr) return 0;
  if (id == kRuleListInterface) {
    *out = this;
    return 1;
  }
  // The base class is not consulted, so id 4 yields null here.
  if (id == kRuleListIterator) {
    *out = new xlsRuleIterator(&array_);
    return 1;
  }
  *out = nullptr;
  return 0;
}

void xlsRuleList::addRule(xlsCondRule* rule) { add(rule); }

xlsRuleList* xlsRuleListHolder::getOrCreateList() {
  if (!list_) list_ = std::make_unique<xlsRuleList>();
  return list_.get();
}

int32_t loadRules(xlsBook* book, xlsRuleCollection* source,
                  std::unique_ptr<xlsRuleListHolder>* holder, xlsRuleParse parse, void* context) {
  if (source == nullptr || holder == nullptr || parse == nullptr) return 0;
  void* it = nullptr;
  if (source->query(kRuleListIterator, &it) != 1 || it == nullptr) return 0;
  std::unique_ptr<xlsRuleIterator> iterator(static_cast<xlsRuleIterator*>(it));
  int32_t added = 0;
  while (iterator->hasNext()) {
    xlsObj* element = iterator->next();
    auto rule = std::make_unique<xlsCondRule>(book);
    // The failed rule is freed by its unique_ptr, while rules added before it stay in the list.
    if (!parse(rule.get(), element, context)) break;
    // Made only after a successful parse, so a load that adds nothing leaves an empty holder
    // empty.
    if (!*holder) *holder = std::make_unique<xlsRuleListHolder>();
    (*holder)->getOrCreateList()->addRule(rule.release());
    ++added;
  }
  return added;
}
