// The base of every undoable change of the sheet windows, and the compound
// edit that groups several of them so that they undo and redo as one (one
// user command, whatever it changed). An edit starts done and alive; undo
// and redo flip the done state while the edit is alive, and die ends it for
// good. A compound takes edits while it is in progress and undoes only once
// ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/base/xlsObj.h"

class xlsAbstractUndoableEdit : public xlsObj {
 public:
  xlsAbstractUndoableEdit() = default;
  ~xlsAbstractUndoableEdit() override = default;
  const char* getClassName() const override { return "xlsAbstractUndoableEdit"; }
  // The edit classes answer the base's name.
  virtual bool isKindOf(const char* name) const;
  bool isKindOf(int32_t id) const override { return xlsObj::isKindOf(id); }

  virtual void die() { alive_ = 0; }
  virtual bool undo();
  virtual bool canUndo() const { return alive_ != 0 && done_ != 0; }
  virtual bool redo();
  virtual bool canRedo() const { return alive_ != 0 && done_ == 0; }
  // Whether this edit absorbs the next one (0: it does not).
  virtual bool addEdit(xlsAbstractUndoableEdit* edit) {
    (void)edit;
    return false;
  }
  // Whether the new edit takes the place of the given last one.
  virtual bool replaceEdit(xlsAbstractUndoableEdit* edit) {
    (void)edit;
    return false;
  }
  virtual bool isSignificant() const { return true; }
  virtual std::string getPresentationName() const { return std::string(); }
  virtual std::string getUndoPresentationName() const { return std::string(); }
  virtual std::string getRedoPresentationName() const { return std::string(); }

  bool hasBeenDone() const { return done_ != 0; }
  bool isAliveEdit() const { return alive_ != 0; }

 protected:
  uint8_t done_ = 1;
  uint8_t alive_ = 1;
};

class xlsCompoundEdit : public xlsAbstractUndoableEdit {
 public:
  xlsCompoundEdit() = default;
  ~xlsCompoundEdit() override;
  xlsCompoundEdit(const xlsCompoundEdit&) = delete;
  xlsCompoundEdit& operator=(const xlsCompoundEdit&) = delete;

  // Destroys the edits, last first.
  void die() override;
  // The edits undone last first, redone first to last.
  bool undo() override;
  bool canUndo() const override { return inProgress_ == 0 && xlsAbstractUndoableEdit::canUndo(); }
  bool redo() override;
  bool canRedo() const override { return inProgress_ == 0 && xlsAbstractUndoableEdit::canRedo(); }
  // Takes the edit (owned from here on) while in progress: the last edit may
  // absorb it, or the new one replace the last. False once ended (the
  // caller keeps the edit then).
  bool addEdit(xlsAbstractUndoableEdit* edit) override;
  bool isSignificant() const override;
  std::string getPresentationName() const override;
  std::string getUndoPresentationName() const override;
  std::string getRedoPresentationName() const override;

  // No more edits come.
  void end() { inProgress_ = 0; }
  bool isInProgress() const { return inProgress_ != 0; }
  int32_t getEditCount() const { return static_cast<int32_t>(edits_.size()); }
  xlsAbstractUndoableEdit* getEditAt(int32_t i) const {
    return i >= 0 && i < getEditCount() ? edits_[static_cast<size_t>(i)].get() : nullptr;
  }
  xlsAbstractUndoableEdit* lastEdit() const { return edits_.empty() ? nullptr : edits_.back().get(); }
  // Removes and destroys the edit at an index.
  void removeAt(int32_t i);

 private:
  uint8_t inProgress_ = 1;
  std::vector<std::unique_ptr<xlsAbstractUndoableEdit>> edits_;
};
