/*
 * Implements single edits and groups that undo and redo as one. An edit's done flag changes only
 * when the virtual canUndo or canRedo allows it. A compound applies that test to itself first,
 * then walks the edits it owns, backwards for undo and forwards for redo. It must be ended before
 * either works, and it accepts new edits only until then.
 */
#include "sheet/undo/xlsAbstractUndoableEdit.h"

#include <cstring>

bool xlsAbstractUndoableEdit::isKindOf(const char* name) const {
  return name != nullptr && std::strcmp(name, "xlsAbstractUndoableEdit") == 0;
}

bool xlsAbstractUndoableEdit::undo() {
  const bool can = canUndo();
  if (can) done_ = 0;
  return can;
}

bool xlsAbstractUndoableEdit::redo() {
  const bool can = canRedo();
  if (can) done_ = 1;
  return can;
}

xlsCompoundEdit::~xlsCompoundEdit() {
  while (!edits_.empty()) edits_.pop_back();
}

void xlsCompoundEdit::die() {
  for (auto it = edits_.rbegin(); it != edits_.rend(); ++it) (*it)->die();
  while (!edits_.empty()) edits_.pop_back();
  xlsAbstractUndoableEdit::die();
}

bool xlsCompoundEdit::undo() {
  // The base call reaches the compound's own canUndo, so an unfinished group stops here with its
  // edits untouched.
  const bool can = xlsAbstractUndoableEdit::undo();
  if (!can) return false;
  for (auto it = edits_.rbegin(); it != edits_.rend(); ++it) (*it)->undo();
  return true;
}

bool xlsCompoundEdit::redo() {
  const bool can = xlsAbstractUndoableEdit::redo();
  if (!can) return false;
  for (auto& e : edits_) e->redo();
  return true;
}

bool xlsCompoundEdit::addEdit(xlsAbstractUndoableEdit* edit) {
  if (inProgress_ == 0 || edit == nullptr) return false;
  // Held from here, so the edit is freed if push_back throws; the refusal above comes first and
  // leaves it with the caller.
  std::unique_ptr<xlsAbstractUndoableEdit> held(edit);
  if (!edits_.empty()) {
    xlsAbstractUndoableEdit* last = edits_.back().get();
    if (last->addEdit(edit)) {
      held.release();  // the last edit took it
      return true;
    }
    if (edit->replaceEdit(last)) edits_.pop_back();
  }
  edits_.push_back(std::move(held));
  return true;
}

bool xlsCompoundEdit::isSignificant() const {
  // One significant member is enough; an empty group is not significant.
  for (const auto& e : edits_)
    if (e->isSignificant()) return true;
  return false;
}

std::string xlsCompoundEdit::getPresentationName() const {
  return edits_.empty() ? std::string() : edits_.back()->getPresentationName();
}

std::string xlsCompoundEdit::getUndoPresentationName() const {
  return edits_.empty() ? std::string() : edits_.back()->getUndoPresentationName();
}

std::string xlsCompoundEdit::getRedoPresentationName() const {
  return edits_.empty() ? std::string() : edits_.back()->getRedoPresentationName();
}

void xlsCompoundEdit::removeAt(int32_t i) {
  if (i < 0 || i >= getEditCount()) return;
  edits_.erase(edits_.begin() + i);
}
