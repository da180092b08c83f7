/*
 * Runs a linear undo history around one position, nextIndex_: edits below it are done, those from
 * it up wait for redo. Adding an edit cuts the redo part, offers the edit to the last one and then
 * trims to the limit. Undo and redo carry the position across insignificant edits until a
 * significant one has been handled. trimRange and removeIf erase edits and correct the position as
 * well, while removeAt leaves it alone.
 */
#include "sheet/undo/xlsSUndoManager.h"

xlsSUndoManager::~xlsSUndoManager() { clear(); }

void xlsSUndoManager::removeAt(int32_t i) {
  if (i < 0 || i >= getCount()) return;
  edits_.erase(edits_.begin() + i);
}

bool xlsSUndoManager::addEdit(xlsAbstractUndoableEdit* edit) {
  std::unique_ptr<xlsAbstractUndoableEdit> held(edit);
  if (edit == nullptr) return false;
  if (limit_ <= 0) {
    edit->die();
    return false;
  }
  // With no redo part this is from = count and to = count - 1, which trimRange ignores.
  trimRange(nextIndex_, getCount() - 1);
  if (!edits_.empty()) {
    xlsAbstractUndoableEdit* last = edits_.back().get();
    if (last->addEdit(edit)) {
      held.release();  // the last edit took it
      nextIndex_ = getCount();
      return true;
    }
    if (edit->replaceEdit(last)) {
      last->die();
      edits_.pop_back();
    }
  }
  edits_.push_back(std::move(held));
  nextIndex_ = getCount();
  trimToLimit();
  return true;
}

xlsAbstractUndoableEdit* xlsSUndoManager::nextUndoable() const {
  for (int32_t i = nextIndex_ - 1; i >= 0; --i)
    if (edits_[static_cast<size_t>(i)]->isSignificant()) return edits_[static_cast<size_t>(i)].get();
  return nullptr;
}

xlsAbstractUndoableEdit* xlsSUndoManager::nextRedoable() const {
  for (int32_t i = nextIndex_; i < getCount(); ++i)
    if (edits_[static_cast<size_t>(i)]->isSignificant()) return edits_[static_cast<size_t>(i)].get();
  return nullptr;
}

bool xlsSUndoManager::canUndo() const {
  const xlsAbstractUndoableEdit* e = nextUndoable();
  return e != nullptr && e->canUndo();
}

bool xlsSUndoManager::canRedo() const {
  const xlsAbstractUndoableEdit* e = nextRedoable();
  return e != nullptr && e->canRedo();
}

bool xlsSUndoManager::undo() {
  xlsAbstractUndoableEdit* target = nextUndoable();
  if (target == nullptr) return false;
  // Every edit down to the significant one, last first.
  while (nextIndex_ > 0) {
    xlsAbstractUndoableEdit* e = edits_[static_cast<size_t>(--nextIndex_)].get();
    e->undo();
    if (e == target) break;
  }
  // One step lowers the level by one, however many insignificant edits it crossed.
  --level_;
  return true;
}

bool xlsSUndoManager::redo() {
  xlsAbstractUndoableEdit* target = nextRedoable();
  if (target == nullptr) return false;
  while (nextIndex_ < getCount()) {
    xlsAbstractUndoableEdit* e = edits_[static_cast<size_t>(nextIndex_++)].get();
    e->redo();
    if (e == target) break;
  }
  ++level_;
  return true;
}

void xlsSUndoManager::undoAndDropRedo() {
  undo();
  // The edit just undone now sits at nextIndex_, so it goes with the redo part.
  trimRange(nextIndex_, getCount() - 1);
}

void xlsSUndoManager::setLimit(int32_t n) {
  limit_ = n;
  if (limit_ <= 0) {
    trimRange(0, getCount() - 1);
    return;
  }
  trimToLimit();
}

void xlsSUndoManager::clear() {
  while (!edits_.empty()) edits_.pop_back();
  nextIndex_ = 0;
}

void xlsSUndoManager::trimRange(int32_t from, int32_t to) {
  if (from < 0) from = 0;
  if (to >= getCount()) to = getCount() - 1;
  if (from > to) return;
  for (int32_t i = to; i >= from; --i) {
    edits_[static_cast<size_t>(i)]->die();
    removeAt(i);
  }
  // Position 5 becomes 3 after trimming 0..1; a range that reaches the position pulls it back to
  // from.
  if (to < nextIndex_)
    nextIndex_ -= to - from + 1;
  else if (from <= nextIndex_)
    nextIndex_ = from;
}

void xlsSUndoManager::trimToLimit() {
  const int32_t count = getCount();
  if (limit_ <= 0 || count <= limit_) return;
  // With limit 100, 101 edits and position 101, half is 50 and the window is 51..150 once an even
  // limit's extra slot is taken off; sliding it down by 50 gives 1..100, so just edit 0 goes.
  const int32_t half = limit_ / 2;
  int32_t keepFrom = nextIndex_ - 1 - half;
  int32_t keepTo = nextIndex_ - 1 + half;
  if (keepTo - keepFrom + 1 > limit_) ++keepFrom;
  if (keepFrom < 0) {
    keepTo -= keepFrom;
    keepFrom = 0;
  }
  if (keepTo >= count) {
    const int32_t delta = count - keepTo - 1;
    keepTo += delta;
    keepFrom += delta;
  }
  // The tail goes first: trimming the front would shift the indexes keepTo refers to.
  trimRange(keepTo + 1, count - 1);
  trimRange(0, keepFrom - 1);
}

bool xlsSUndoManager::dropOldest() {
  if (edits_.empty()) return false;
  trimRange(0, 0);
  return true;
}

int32_t xlsSUndoManager::removeIf(const std::function<bool(xlsAbstractUndoableEdit*)>& test) {
  int32_t removed = 0;
  // Backwards, so erasing one edit does not shift those still to be tested.
  for (int32_t i = getCount() - 1; i >= 0; --i) {
    xlsAbstractUndoableEdit* e = edits_[static_cast<size_t>(i)].get();
    if (!test(e)) continue;
    e->die();
    removeAt(i);
    if (nextIndex_ > i) {
      --nextIndex_;
      --level_;
    }
    ++removed;
  }
  return removed;
}
