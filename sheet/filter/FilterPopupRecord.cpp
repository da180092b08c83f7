/*
 * Makes column menus on first request, adds and looks up their items, and empties them while
 * keeping the list objects.
 */
#include "sheet/filter/FilterPopupRecord.h"

FilterItemList* FilterPopupRecord::column(int32_t i) {
  if (i < 0 || i >= kFilterMaxIndex) return nullptr;
  // Asking for column 4 first makes five slots, the skipped ones null. Growth moves only the
  // owning pointers, so lists handed out earlier keep their address.
  if (static_cast<size_t>(i) >= columns.size()) columns.resize(static_cast<size_t>(i) + 1);
  auto& list = columns[static_cast<size_t>(i)];
  if (list == nullptr)
    list = std::make_unique<FilterItemList>(kFilterGrowthStep, kFilterGrowthStep);
  return list.get();
}

FilterItem* FilterPopupRecord::append(FilterItemList* list, const char* utf8, bool ticked,
                                      bool isCommand) {
  if (list == nullptr) return nullptr;
  FilterItem item;
  item.text.assign(utf8 != nullptr ? utf8 : "");
  item.mark = ticked ? 1 : 0;
  item.kind = isCommand ? 1 : 0;
  return list->append(item, kBuiltItem);
}

int32_t FilterPopupRecord::find(const FilterItemList* list, const char* utf8) {
  return list != nullptr ? list->find(utf8) : -1;
}

int32_t FilterPopupRecord::findCommand(const FilterItemList* list, const char* utf8,
                                       bool isCommand) {
  // A cell value may also read "All"; the kind tells it from the command.
  return list != nullptr ? list->find(utf8, isCommand ? 1 : 0) : -1;
}

void FilterPopupRecord::releaseRecords() {
  // Slots that column() skipped are still null.
  for (auto& list : columns)
    if (list != nullptr) list->clear();
  buttonRects.clear();
}
