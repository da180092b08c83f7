// KwpCharArray: cell-array operations of text insertion.
#pragma once

#include <cstdint>

class KwpItemList;

class KwpCharArray {
 public:
  // Inserts every cell of source at index (0 to the count), moving the
  // later cells up. An index outside 0..count, a null array or an empty
  // source changes nothing. True when cells were inserted.
  static bool insertRange(KwpItemList* destination, int32_t index, const KwpItemList* source);
};
