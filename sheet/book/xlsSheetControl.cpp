/*
 * Recognises control kinds and legacy type names, brings a control's numbers into range and fills
 * in missing label text sizes. No function keeps state between calls.
 */
#include "sheet/book/xlsSheetControl.h"

#include <algorithm>
#include <cstring>

#include "sheet/book/xlsSheetObj.h"

bool xlsControlState::isControlKind(int32_t k) {
  switch (k) {
    case kButton:
    case kCheckBox:
    case kOptionButton:
    case kEditBox:
    case kLabel:
    case kDialog:
    case kSpinner:
    case kScrollBar:
    case kListBox:
    case kGroupBox:
    case kDropDown:
      return true;
    default:
      return false;
  }
}

// The match is exact and case-sensitive: "Checkbox" gives kCheckBox, "CheckBox" gives kNone.
uint8_t xlsControlState::kindOfObjectType(const char* type) {
  if (type == nullptr) return kNone;
  static const struct {
    const char* name;
    uint8_t kind;
  } kTypes[] = {{"Button", kButton},   {"Checkbox", kCheckBox}, {"Radio", kOptionButton}, {"Edit", kEditBox},
                {"Label", kLabel},     {"Dialog", kDialog},     {"Spin", kSpinner},       {"Scroll", kScrollBar},
                {"List", kListBox},    {"GBox", kGroupBox},     {"Drop", kDropDown}};
  for (const auto& t : kTypes) {
    if (std::strcmp(type, t.name) == 0) return t.kind;
  }
  return kNone;
}

void xlsControlState::normalise() {
  // Both ends are clamped and put in order before value, since clamping value to a reversed range
  // would always give minimum. Minimum 40000, maximum 10 and value 5 become 10, 32767 and 10.
  minimum = std::max(-32768, std::min(minimum, 32767));
  maximum = std::max(-32768, std::min(maximum, 32767));
  if (maximum < minimum) std::swap(minimum, maximum);
  value = std::max(minimum, std::min(value, maximum));
  if (checked > 2) checked = 1;
}

void XlsControlLabelSize(xlsShapeText* text) {
  if (text == nullptr) return;
  for (xlsShapeParagraph& p : text->paragraphs) {
    for (xlsShapeTextRun& r : p.runs) {
      if (r.sizeTwips <= 0) r.sizeTwips = 160;
    }
  }
}
