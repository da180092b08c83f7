// The undo steps of drawing objects. An edit of an object's place or look
// (a move, a resize, a turn, a crop) keeps the object's state before and
// after, found again by its sheet and identifier when undone or redone, so
// a step outliving its object (or its sheet) does nothing. A new object's
// step takes it out of its sheet when undone (holding it) and puts it back
// when redone.
#pragma once

#include <cstdint>

#include "sheet/undo/xlsAbstractUndoableEdit.h"
#include "sheet/book/xlsSheetObj.h"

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

class xlsObjInsertEdit : public xlsAbstractUndoableEdit {
 public:
  // `object` is in its sheet's list now.
  xlsObjInsertEdit(xlsBook* book, xlsSheetObj* object);
  ~xlsObjInsertEdit() override;
  xlsObjInsertEdit(const xlsObjInsertEdit&) = delete;
  xlsObjInsertEdit& operator=(const xlsObjInsertEdit&) = delete;
  const char* getClassName() const override { return "xlsObjInsertEdit"; }
  bool isKindOf(const char* name) const override;
  bool undo() override;
  bool redo() override;
  // The object while the step holds it (undone), else null.
  const xlsSheetObj* heldObject() const { return held_; }
  // The object in its sheet's list (done or redone), else null.
  xlsSheetObj* insertedObject() const;

 private:
  bool sheetHeld() const;

  xlsBook* book_;    // borrowed
  xlsSheet* sheet_;  // borrowed; looked up in the book before use
  uint32_t id_;
  xlsSheetObj* held_ = nullptr;  // owned while undone
};

// A text box's text replaced: the texts before and after.
class xlsObjTextEdit : public xlsAbstractUndoableEdit {
 public:
  xlsObjTextEdit(xlsBook* book, xlsSheetObj* object, const xlsShapeText& before, uint8_t hadText);
  const char* getClassName() const override { return "xlsObjTextEdit"; }
  bool undo() override;
  bool redo() override;

 private:
  void put(const xlsShapeText& text, uint8_t has) const;
  xlsObjGeometryEdit place_;  // finds the object again
  xlsBook* book_;
  xlsShapeText before_, after_;
  uint8_t hadText_, hasText_;
};
