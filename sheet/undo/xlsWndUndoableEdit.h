// xlsWndUndoableEdit: the history's entry for a sheet record. The undo
// manager works on the edit protocol of xlsAbstractUndoableEdit; the
// records the frame's recorders make speak the record interface
// (xlsUndoableEdit). The frame wraps every record in one of these before it
// joins the history: the record acts first on undo and redo, then the
// entry's own done state changes (the entry never asks the record whether
// it can). The entry owns the record until it dies or is destroyed.
#pragma once

#include <string>

#include "sheet/undo/xlsAbstractUndoableEdit.h"

class xlsUndoableEdit;
class xlsSSUndoableEdit;

class xlsWndUndoableEdit : public xlsAbstractUndoableEdit {
 public:
  // Takes `record` (owned; may be null).
  explicit xlsWndUndoableEdit(xlsUndoableEdit* record) : wrapped_(record) {}
  ~xlsWndUndoableEdit() override;
  xlsWndUndoableEdit(const xlsWndUndoableEdit&) = delete;
  xlsWndUndoableEdit& operator=(const xlsWndUndoableEdit&) = delete;
  const char* getClassName() const override { return "xlsWndUndoableEdit"; }

  // The record lets go of what it keeps and is destroyed; the entry dies.
  void die() override;
  bool undo() override;
  bool redo() override;
  // The record's name (empty without a record).
  std::string getPresentationName() const override;

  xlsUndoableEdit* record() const { return wrapped_; }
  // The sheet record an entry of the history stands for: the record of an
  // adaptor, the entry itself when it is one, else null.
  static xlsSSUndoableEdit* sheetRecordOf(xlsAbstractUndoableEdit* edit);

 private:
  xlsUndoableEdit* wrapped_;  // owned
};
