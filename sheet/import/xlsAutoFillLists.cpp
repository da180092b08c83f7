#include "sheet/import/xlsAutoFillLists.h"

bool xlsAutoFillLists::findMatch(xlsSheet*, int32_t, int32_t, int32_t* list, int32_t* nextIndex, int32_t* run,
                                 int32_t, int32_t) const {
  if (list != nullptr) *list = -1;
  if (nextIndex != nullptr) *nextIndex = 0;
  if (run != nullptr) *run = 0;
  return false;
}

int32_t xlsAutoFillLists::fill(xlsSheet*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) const {
  return 0;
}
