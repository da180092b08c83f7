// The record the host reads the autofilter's column menus from: which
// column's menu is being opened, which filter buttons the frozen and the
// scrolling panes show, one menu per header column and the rectangles of
// the buttons drawn at the last paint.
//
// A menu item (FilterItem) carries in `state` its kind (1 an empty item, 2
// an item the filter built), in `mark` whether it is ticked and in `kind`
// whether it is a command ("All", "Ascending", "Descending": 1) or a value
// of the column (0).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/edits/FilterItemList.h"

struct FilterButtonRect {
  int32_t left = -1, top = -1, right = -1, bottom = -1;
};

struct FilterPopupRecord {
  static constexpr int32_t kBuiltItem = 2;

  int32_t openColumn = -1;
  int32_t frozenFirst = -1, frozenLast = -1;
  int32_t scrollFirst = -1, scrollLast = -1;
  int32_t frozenShown = 0;
  int32_t columnCount = 0;
  // The menus, one per header column (the vector grows geometrically).
  std::vector<std::unique_ptr<FilterItemList>> columns;
  std::vector<FilterButtonRect> buttonRects;

  // The menu of header column `i`, made when missing; null for i < 0 or
  // past kFilterMaxIndex.
  FilterItemList* column(int32_t i);
  // Appends an item (text copied, kind 2) to a menu: null when it is full.
  static FilterItem* append(FilterItemList* list, const char* utf8, bool ticked, bool isCommand);
  // The item whose text is exactly `utf8` (and whose command flag is
  // `isCommand` when asked): its index, or -1.
  static int32_t find(const FilterItemList* list, const char* utf8);
  static int32_t findCommand(const FilterItemList* list, const char* utf8, bool isCommand);
  void addButtonRect(const FilterButtonRect& rect) { buttonRects.push_back(rect); }
  // Every menu emptied and the button rectangles forgotten.
  void releaseRecords();
};
