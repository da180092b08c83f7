// The undo step of an edit of a drawing object's place or look (a move, a
// resize, a turn, a crop): the object's state before and after, found again
// by its sheet and identifier when undone or redone, so a step outliving
// its object (or its sheet) does nothing.
#pragma once

#include <cstdint>

#include "sheet/undo/xlsAbstractUndoableEdit.h"
#include "sheet/xlsSheetObj.h"

class xlsBook;
class xlsSheet;

class xlsObjGeometryEdit : public xlsAbstractUndoableEdit {
 public:
  // `before` is the state the object had; `after` is read from it now.
  xlsObjGeometryEdit(xlsBook* book, xlsSheetObj* object, const xlsObjGeometry& before);
  const char* getClassName() const override { return "xlsObjGeometryEdit"; }
  bool isKindOf(const char* name) const override;
  bool undo() override;
  bool redo() override;
  // The object still is on its sheet, or null.
  xlsSheetObj* findObject() const;
  bool changesSomething() const { return before_ != after_; }

 private:
  void put(const xlsObjGeometry& g) const;

  xlsBook* book_;     // borrowed
  xlsSheet* sheet_;   // borrowed; looked up in the book before use
  uint32_t id_;
  xlsObjGeometry before_, after_;
};
