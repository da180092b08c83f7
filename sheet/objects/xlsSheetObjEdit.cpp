/*
 * Undoes and redoes geometry, insertion and text changes of drawing objects. The steps remember a
 * sheet and an identifier and search the book again each time, because the object may be gone by
 * then. Every undo and redo asks the base class first and changes nothing when it refuses.
 * Geometry and text steps then write a stored state back, while the insert step moves the object
 * itself between the sheet's list and held_.
 */
#include "sheet/objects/xlsSheetObjEdit.h"

#include <cstring>

#include "sheet/paint/xlsObjectImage.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"

// The later state is read here, so the step has to be built after the change was made. A null
// object gives two equal states and no sheet, and the step then does nothing.
xlsObjGeometryEdit::xlsObjGeometryEdit(xlsBook* book, xlsSheetObj* object, const xlsObjGeometry& before)
    : book_(book),
      sheet_(object != nullptr ? object->getSheet() : nullptr),
      id_(object != nullptr ? object->getId() : 0),
      before_(before),
      after_(object != nullptr ? object->saveGeometry() : before) {}

bool xlsObjGeometryEdit::isKindOf(const char* name) const {
  return (name != nullptr && std::strcmp(name, "xlsObjGeometryEdit") == 0) ||
         xlsAbstractUndoableEdit::isKindOf(name);
}

xlsSheetObj* xlsObjGeometryEdit::findObject() const {
  if (book_ == nullptr || sheet_ == nullptr) return nullptr;
  bool held = false;
  // Only addresses are compared, since sheet_ may point to a sheet that no longer exists; it is
  // used only once the book is seen to hold it.
  for (int32_t i = 0; i < book_->getCount() && !held; ++i) held = book_->getSheet(i) == sheet_;
  if (!held) return nullptr;
  const xlsSheetObjList* list = sheet_->peekObjects();
  return list != nullptr ? list->findById(id_) : nullptr;
}

void xlsObjGeometryEdit::put(const xlsObjGeometry& g) const {
  xlsSheetObj* object = findObject();
  if (object == nullptr) return;
  object->restoreGeometry(g);
  // The cached image still shows the former geometry, so it goes before the change is announced.
  dropCachedImage(object);
  xlsNotifyObjectChanged(sheet_, object, 1, 0);
}

bool xlsObjGeometryEdit::undo() {
  if (!xlsAbstractUndoableEdit::undo()) return false;
  put(before_);
  return true;
}

bool xlsObjGeometryEdit::redo() {
  if (!xlsAbstractUndoableEdit::redo()) return false;
  put(after_);
  return true;
}

xlsObjInsertEdit::xlsObjInsertEdit(xlsBook* book, xlsSheetObj* object)
    : book_(book), sheet_(object != nullptr ? object->getSheet() : nullptr), id_(object != nullptr ? object->getId() : 0) {}

// held_ is set only while the step is undone; at other times the object belongs to the list and
// this deletes null.
xlsObjInsertEdit::~xlsObjInsertEdit() { delete held_; }

bool xlsObjInsertEdit::isKindOf(const char* name) const {
  return (name != nullptr && std::strcmp(name, "xlsObjInsertEdit") == 0) || xlsAbstractUndoableEdit::isKindOf(name);
}

bool xlsObjInsertEdit::sheetHeld() const {
  if (book_ == nullptr || sheet_ == nullptr) return false;
  for (int32_t i = 0; i < book_->getCount(); ++i)
    if (book_->getSheet(i) == sheet_) return true;
  return false;
}

xlsSheetObj* xlsObjInsertEdit::insertedObject() const {
  // held_ is tested first because nextFreeId can give the identifier of an unlinked object to
  // another one, which the search would then find.
  if (held_ != nullptr || !sheetHeld() || sheet_->peekObjects() == nullptr) return nullptr;
  return sheet_->peekObjects()->findById(id_);
}

bool xlsObjInsertEdit::undo() {
  if (!xlsAbstractUndoableEdit::undo()) return false;
  if (held_ != nullptr || !sheetHeld()) return true;
  xlsSheetObjList* list = sheet_->getObjects();
  xlsSheetObj* object = list->findById(id_);
  // unlink does not delete, so ownership passes to held_ below. If nothing is unlinked, held_
  // stays null and a later redo puts nothing back.
  if (object == nullptr || !list->unlink(object)) return true;
  object->cancelTracking();
  held_ = object;
  xlsNotifyObjectChanged(sheet_, nullptr, 1, 0);
  return true;
}

bool xlsObjInsertEdit::redo() {
  if (!xlsAbstractUndoableEdit::redo()) return false;
  if (held_ == nullptr || !sheetHeld()) return true;
  xlsSheetObj* object = held_;
  // Cleared before add, which takes ownership even when it refuses; otherwise the destructor would
  // delete the object a second time.
  held_ = nullptr;
  // The list deletes what it cannot take.
  if (sheet_->getObjects()->add(object)) xlsNotifyObjectChanged(sheet_, object, 1, 0);
  return true;
}

// The new text is read from the object here, so it must already be in place. place_ serves only to
// find the object; its geometry is not put back.
xlsObjTextEdit::xlsObjTextEdit(xlsBook* book, xlsSheetObj* object, const xlsShapeText& before, uint8_t hadText)
    : place_(book, object, object != nullptr ? object->saveGeometry() : xlsObjGeometry()),
      book_(book),
      before_(before),
      after_(object != nullptr ? object->text : before),
      hadText_(hadText),
      hasText_(object != nullptr ? object->hasText : hadText) {}

void xlsObjTextEdit::put(const xlsShapeText& text, uint8_t has) const {
  xlsSheetObj* object = place_.findObject();
  if (object == nullptr) return;
  object->text = text;
  object->hasText = has;
  dropCachedImage(object);
  xlsNotifyObjectChanged(object->getSheet(), object, 1, 0);
}

bool xlsObjTextEdit::undo() {
  if (!xlsAbstractUndoableEdit::undo()) return false;
  put(before_, hadText_);
  return true;
}

bool xlsObjTextEdit::redo() {
  if (!xlsAbstractUndoableEdit::redo()) return false;
  put(after_, hasText_);
  return true;
}
