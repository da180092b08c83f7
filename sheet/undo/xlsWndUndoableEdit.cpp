/*
 * Passes the history's calls on to one owned record. Both ways of freeing it null the pointer, so
 * an entry that has died is later destroyed without a second delete, and an entry without a record
 * still runs the base steps.
 */
#include "sheet/undo/xlsWndUndoableEdit.h"

#include "sheet/undo/xlsSSUndoableEdit.h"

xlsWndUndoableEdit::~xlsWndUndoableEdit() {
  delete wrapped_;
  wrapped_ = nullptr;
}

void xlsWndUndoableEdit::die() {
  if (wrapped_ != nullptr) {
    wrapped_->discard();
    delete wrapped_;
    wrapped_ = nullptr;
  }
  xlsAbstractUndoableEdit::die();
}

bool xlsWndUndoableEdit::undo() {
  // The record's own result is dropped; the base entry's answer is returned.
  if (wrapped_ != nullptr) wrapped_->undo();
  return xlsAbstractUndoableEdit::undo();
}

bool xlsWndUndoableEdit::redo() {
  if (wrapped_ != nullptr) wrapped_->redo();
  return xlsAbstractUndoableEdit::redo();
}

std::string xlsWndUndoableEdit::getPresentationName() const {
  return wrapped_ != nullptr ? wrapped_->getName() : std::string();
}

xlsSSUndoableEdit* xlsWndUndoableEdit::sheetRecordOf(xlsAbstractUndoableEdit* edit) {
  // An adaptor around another kind of record gives null here.
  if (auto* adaptor = dynamic_cast<xlsWndUndoableEdit*>(edit)) return dynamic_cast<xlsSSUndoableEdit*>(adaptor->wrapped_);
  return dynamic_cast<xlsSSUndoableEdit*>(edit);
}
