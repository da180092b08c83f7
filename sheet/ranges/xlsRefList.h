// The reference items a sheet's frame keeps (the cells its controls and
// views watch, each named by a reference text). The frame fills the list
// and says what an update of an item does; the sheet finds the items a
// change touches and moves them with inserted or deleted cells.
#pragma once

#include <cstdint>

#include "sheet/ranges/xlsRange.h"

class xlsRefList {
 public:
  virtual ~xlsRefList() = default;
  virtual int32_t count() const = 0;
  // The reference text of item i ("B2", "$A$1:C4", "Sheet1!A1"); null when
  // the item has none.
  virtual const char* textAt(int32_t i) const = 0;
  // The item reads its cells again when the frame next updates.
  virtual void markForUpdate(int32_t i) = 0;
  // The items follow inserted or deleted cells (the arguments as the
  // comments take them, see xlsCommentList::adjust).
  virtual void shift(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t rows,
                     int32_t cols, bool insert, bool byRows) = 0;
  // The block a reference text names: an A1 cell or area, after an optional
  // sheet name and "!". False (block unchanged) for anything else.
  virtual bool parse(const char* text, xlsRange* block) const;
};
