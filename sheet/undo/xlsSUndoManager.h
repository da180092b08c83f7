// xlsSUndoManager: the undo history of one sheet frame. It owns the edits
// in the order they were made; those below the position are done, those at
// and above it were undone and form the redo branch, which a new edit
// forgets. The history keeps at most `limit` edits, a window centred on the
// position; a limit of 0 or less keeps nothing (undo off) and drops what
// it held. `level` follows the document's change level: +1 per recorded
// edit or direct change, -1 per undo step, +1 per redo step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sheet/undo/xlsAbstractUndoableEdit.h"

class xlsSUndoManager : public xlsAbstractUndoableEdit {
 public:
  static constexpr int32_t kDefaultLimit = 100;

  xlsSUndoManager() = default;
  ~xlsSUndoManager() override;
  xlsSUndoManager(const xlsSUndoManager&) = delete;
  xlsSUndoManager& operator=(const xlsSUndoManager&) = delete;
  const char* getClassName() const override { return "xlsSUndoManager"; }

  // Takes the edit (owned from here on): the redo branch goes, the last
  // edit may absorb the new one or the new one replace it, then the oldest
  // edits beyond the limit go. False for a null edit or while undo is off
  // (the edit is destroyed then).
  bool addEdit(xlsAbstractUndoableEdit* edit) override;
  // One step back or forward; nothing (and no change of level) when there
  // is nothing to undo or redo.
  bool undo() override;
  bool redo() override;
  bool canUndo() const override;
  bool canRedo() const override;
  // Undoes one step and forgets it together with the redo branch.
  void undoAndDropRedo();
  std::string getUndoPresentationName() const override { return std::string(); }
  std::string getRedoPresentationName() const override { return std::string(); }

  int32_t getLimit() const { return limit_; }
  // A limit of 0 or less switches undo off: the history is emptied.
  void setLimit(int32_t n);
  // Destroys every edit (last first) without discarding; level stays.
  void clear();
  // Discards and destroys the edits from..to (last first) and moves the
  // position with them.
  void trimRange(int32_t from, int32_t to);
  void trimToLimit();
  // Discards and destroys the oldest edit (0 when none): the memory rule
  // lets the oldest backups go first.
  bool dropOldest();
  // Removes the edits the test picks (each discarded), moving the position
  // and the level with the done ones; the number removed.
  int32_t removeIf(const std::function<bool(xlsAbstractUndoableEdit*)>& test);

  int32_t getCount() const { return static_cast<int32_t>(edits_.size()); }
  xlsAbstractUndoableEdit* getAt(int32_t i) const {
    return i >= 0 && i < getCount() ? edits_[static_cast<size_t>(i)].get() : nullptr;
  }
  int32_t getNextIndex() const { return nextIndex_; }
  int32_t getLevel() const { return level_; }
  void setLevel(int32_t level) { level_ = level; }
  void raiseLevel() { ++level_; }
  void lowerLevel() { --level_; }

 private:
  xlsAbstractUndoableEdit* nextUndoable() const;
  xlsAbstractUndoableEdit* nextRedoable() const;
  void removeAt(int32_t i);

  std::vector<std::unique_ptr<xlsAbstractUndoableEdit>> edits_;
  int32_t nextIndex_ = 0;
  int32_t limit_ = kDefaultLimit;
  int32_t level_ = 0;
};
