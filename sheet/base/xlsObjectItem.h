// xlsObjectItem: one drawing object on the screen a sheet painter shows:
// where it lies and what of it can be seen, in view pixels. The painter
// keeps the items of a screen as a list in drawing order (the first object
// first) and makes them again when the layout or the objects change.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class xlsSheetObj;

struct xlsObjectItem {
  xlsSheetObj* object = nullptr;  // borrowed
  uint32_t key = 0;               // the object's identifier
  xlsObjectItem* next = nullptr;  // the next item in drawing order
  // The object's rectangle, left to right (a right-to-left sheet mirrors it
  // when it is drawn), and its decorated bounds kept to the cell area.
  KrRect rect{0, 0, 0, 0};
  KrRect visible{0, 0, 0, 0};
  // Placed in the frozen rows (columns): its first row (column) is frozen.
  bool rowsFrozen = false;
  bool colsFrozen = false;
};
