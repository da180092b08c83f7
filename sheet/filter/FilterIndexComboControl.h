// One filter column of a running autofilter: its header cell, its place
// among the filter's columns, the filter button over the right quarter of
// the header cell, and its menu entries, each with the command it runs.
// The menu the host sees is the column's FilterItemList in the filter's
// FilterPopupRecord; the entries here follow it item by item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrRect.h"
#include "sheet/filter/xlsOverlayWindow.h"

class xlsAutoFilter;
class xlsFrame;
struct FilterPopupRecord;

// What a menu entry runs: execute answers 1 when it acted, 0 otherwise.
class FilterMenuCommand {
 public:
  virtual ~FilterMenuCommand() = default;
  virtual int32_t execute(xlsFrame* frame) = 0;
  virtual bool isSort() const { return false; }
};

struct FilterMenuEntry {
  std::string text;  // UTF-8, as the menu item
  std::unique_ptr<FilterMenuCommand> command;
};

// The drop-down list's line for one menu entry: its label and its mark.
// The host draws the menus, so these lines are kept with the entries but
// never drawn nor hit.
class FilterDropDownEntry : public xlsOverlayWindow {
 public:
  int32_t hit(const xlsOverlayMessage&) override { return 0; }
  std::string label;  // UTF-8
  uint8_t mark = 0;
};

// As an overlay window the combo answers for its button: a press opens the
// column's menu (built again with the current values) or closes it, a
// click closes it, and a message elsewhere closes it and is not taken.
class FilterIndexComboControl : public xlsOverlayWindow {
 public:
  int32_t hit(const xlsOverlayMessage& m) override;
  int32_t onMouseLButtonDown(const xlsOverlayMessage& m) override;
  int32_t onMouseLButtonUp(const xlsOverlayMessage& m) override;
  int32_t onMouseLButtonClick(const xlsOverlayMessage& m) override;

  xlsAutoFilter* filter = nullptr;  // borrowed: the filter it belongs to
  int32_t headerRow = -1, headerCol = -1;
  int32_t listIndex = -1;              // the column's index within the filter
  FilterPopupRecord* popup = nullptr;  // borrowed: the filter's record
  int32_t expanded = 0;                // the menu is open
  KrRect buttonRect{0, 0, 0, 0};       // view pixels, set when drawn
  std::vector<FilterMenuEntry> menuEntries;
  // One drop-down line per menu entry, each a copy of `entryTemplate`
  // labelled with the entry's text, and a pointer to each line's mark.
  FilterDropDownEntry entryTemplate;
  std::vector<std::unique_ptr<FilterDropDownEntry>> entries;
  std::vector<uint8_t*> marks;

  void addEntry(const std::string& text, std::unique_ptr<FilterMenuCommand> command);
  // Every entry gone with its command and its drop-down line.
  void clearMenu();
};
