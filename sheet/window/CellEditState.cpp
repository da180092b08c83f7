/*
 * Holds the text and caret of an in-cell edit, both in a plain editor and in an edit state that
 * only borrows its editor control. captureFromEditor copies a live editor's text and selection
 * into the state, and restoreToEditor puts that copy into another editor, so the capture has to
 * come before the old control is given up. The formula and operator tests read the editor itself,
 * not the saved copy.
 */
#include "sheet/window/CellEditState.h"

#include <algorithm>

#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/values/xlsTextBuffer.h"

KrString xlsTextEditor::getText() const {
  return KrString(reinterpret_cast<const KrChar*>(text_.data()), static_cast<uint32_t>(text_.size()));
}

void xlsTextEditor::setText(const KrString& text, int32_t) {
  text_.clear();
  const int32_t n = std::min(text.length(), kMaxUnits);
  for (int32_t i = 0; i < n; ++i) text_.push_back(static_cast<char16_t>(text.at(i).unicode()));
  start_ = end_ = static_cast<int32_t>(text_.size());
}

void xlsTextEditor::setSelection(int32_t start, int32_t end) {
  const int32_t n = length();
  // Swapped ends are put in order and held to the text: with 5 units, (9, 2) becomes 2 to 5.
  // replace and type rely on start_ <= end_ when they turn the difference into an unsigned count.
  start_ = std::clamp(std::min(start, end), 0, n);
  end_ = std::clamp(std::max(start, end), 0, n);
}

void xlsTextEditor::replace(int32_t start, int32_t end, const KrString& text) {
  setSelection(start, end);
  std::u16string units;
  for (int32_t i = 0; i < text.length(); ++i) units.push_back(static_cast<char16_t>(text.at(i).unicode()));
  // The units being replaced make room for new ones: with 32,767 held and 3 of them selected, room
  // is 3, and an insert of 10 keeps its first 3.
  const size_t room = static_cast<size_t>(kMaxUnits) - (text_.size() - static_cast<size_t>(end_ - start_));
  if (units.size() > room) units.resize(room);
  text_.replace(static_cast<size_t>(start_), static_cast<size_t>(end_ - start_), units);
  start_ = end_ = start_ + static_cast<int32_t>(units.size());
}

void xlsTextEditor::type(uint16_t unit) {
  if (unit == 8) {
    // With no selection, the span grows one unit back so that the same erase serves both cases; at
    // position 0 it erases nothing.
    if (start_ == end_ && start_ > 0) --start_;
    text_.erase(static_cast<size_t>(start_), static_cast<size_t>(end_ - start_));
    end_ = start_;
    return;
  }
  const uint16_t one[1] = {unit};
  replace(start_, end_, KrString(reinterpret_cast<const KrChar*>(one), 1));
}

CellEditState::CellEditState(xlsSheetView* owner) : text_(new xlsTextBuffer()), owner_(owner) {
  takeSelection();
}

CellEditState::~CellEditState() {
  selection_.reset();
  delete text_;
  text_ = nullptr;
}

void CellEditState::takeSelection() {
  xlsSelection* source = owner_ != nullptr ? owner_->getSelection() : nullptr;
  // The fallback is an empty selection, so a missing owner does not leave selection_ null.
  selection_ = source != nullptr ? source->clone(nullptr) : std::make_unique<xlsSelection>(nullptr);
}

bool CellEditState::isFormulaText() const {
  if (!isActive()) return false;
  const KrString t = editor->getText();
  return t.length() > 0 && t.at(0).unicode() == '=';
}

bool CellEditState::endsWithOperator() const {
  if (!isActive()) return false;
  const KrString t = editor->getText();
  // Reads back over trailing blanks to the last real unit: "=A1+ " gives true, "=A1" false.
  for (int32_t i = t.length() - 1; i >= 0; --i) {
    const uint16_t u = t.at(i).unicode();
    if (u == 9 || u == 10 || u == 13 || u == 32) continue;
    if (u > 0xFF) return false;
    static const char kOperators[] = "!&(*+,-./:<>^";
    for (const char* p = kOperators; *p != 0; ++p)
      if (u == static_cast<uint8_t>(*p)) return true;
    return false;
  }
  return false;
}

void CellEditState::captureFromEditor() {
  // Without a live editor the copy taken earlier stays as it was.
  if (editor == nullptr || !editor->isLive()) return;
  text_->assign(editor->getText());
  selectionStart = editor->getSelectionStart();
  selectionEnd = editor->getSelectionEnd();
}

void CellEditState::restoreToEditor(xlsCellEditor* target) {
  if (target == nullptr) return;
  // The text goes first: xlsTextEditor::setText moves the caret to the end, and setSelection
  // clamps to the text then held.
  target->setText(text_->toString(), 0);
  target->setSelection(selectionStart, selectionEnd);
}
