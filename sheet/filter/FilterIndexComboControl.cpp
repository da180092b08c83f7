/*
 * Tracks one filter button's open state through mouse messages and keeps its menu in three
 * parallel lists. hit() records the column in the shared popup record, or closes the menu on a
 * miss; the button handlers do not test the position themselves.
 */
#include "sheet/filter/FilterIndexComboControl.h"

#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/frame/xlsFrame.h"

namespace {

void SetPopup(const xlsOverlayMessage& m, uint8_t on) {
  if (m.frame != nullptr) m.frame->setFilterPopup(on);
}

}  // namespace

int32_t FilterIndexComboControl::hit(const xlsOverlayMessage& m) {
  const KrRect& b = buttonRect;
  // An empty rectangle, as before the first drawing, can never be hit; otherwise all four edges
  // count as inside.
  const bool drawn = b.right > b.left && b.bottom > b.top;
  if (!drawn || m.x < b.left || m.x > b.right || m.y < b.top || m.y > b.bottom) {
    expanded = 0;
    SetPopup(m, 0);
    return 0;
  }
  if (popup != nullptr) popup->openColumn = listIndex;
  return 1;
}

int32_t FilterIndexComboControl::onMouseLButtonDown(const xlsOverlayMessage& m) {
  SetPopup(m, 1);
  // Taken before openMenu and stored after it, so the toggle rests on the state the press found.
  const int32_t open = expanded != 0 ? 0 : 1;
  if (filter != nullptr) filter->openMenu(m.frame, listIndex);
  expanded = open;
  return 1;
}

// A release over the button is the button's; the menu stays as the press
// left it.
int32_t FilterIndexComboControl::onMouseLButtonUp(const xlsOverlayMessage& m) {
  SetPopup(m, 0);
  return 1;
}

int32_t FilterIndexComboControl::onMouseLButtonClick(const xlsOverlayMessage& m) {
  SetPopup(m, 0);
  expanded = 0;
  return 1;
}

void FilterIndexComboControl::addEntry(const std::string& text,
                                       std::unique_ptr<FilterMenuCommand> command) {
  menuEntries.push_back(FilterMenuEntry{text, std::move(command)});
  auto line = std::make_unique<FilterDropDownEntry>(entryTemplate);
  line->label = text;
  // The mark lives in a separately allocated line, so this pointer survives growth of entries.
  marks.push_back(&line->mark);
  entries.push_back(std::move(line));
}

void FilterIndexComboControl::clearMenu() {
  // The marks point into the lines, so they go first.
  marks.clear();
  entries.clear();
  menuEntries.clear();
}
