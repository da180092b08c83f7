// The workbooks that recalculate together: a workbook and the open
// workbooks its links reach (or that reach it). Made with one member, the
// workbook that creates it; groups merge when a link joins two of them.
#pragma once

#include <cstdint>

#include "sheet/formula/xlsPointerArray.h"
#include "sheet/base/xlsObj.h"

class xlsBook;

class xlsCalcGroup : public xlsObj {
 public:
  explicit xlsCalcGroup(xlsBook* creator) { books_.add(creator); }
  const char* getClassName() const override { return "xlsCalcGroup"; }

  const xlsPointerArray<xlsBook>& getBooks() const { return books_; }
  int32_t getCount() const { return books_.getCount(); }
  bool contains(const xlsBook* book) const;
  // Takes the members of another group (each once); the other is left as it was.
  void merge(const xlsCalcGroup& other);

  // The group's state word and its dirty mark: a member changed, so every
  // member is computed again at the next recalculation.
  int16_t state = 0;
  uint8_t dirty = 0;

 private:
  xlsPointerArray<xlsBook> books_;  // borrowed
};
