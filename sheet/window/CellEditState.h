// CellEditState: what belongs to one in-cell edit of a sheet view: the text
// being typed, the editor control that shows it, the caret selection saved
// while the editor is replaced or hidden, the span of the reference
// inserted last, and the sheet's selection at the time the edit began.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

class xlsSelection;
class xlsSheetView;
class xlsTextBuffer;

// The editor control an edit is shown in (the host's text field, or the
// plain editor below).
class xlsCellEditor {
 public:
  virtual ~xlsCellEditor() = default;
  virtual bool isLive() const = 0;
  virtual KrString getText() const = 0;
  virtual int32_t getSelectionStart() const = 0;
  virtual int32_t getSelectionEnd() const = 0;
  virtual void setText(const KrString& text, int32_t flag) = 0;
  virtual void setSelection(int32_t start, int32_t end) = 0;
};

// An editor of the engine's own: the text and its caret selection.
class xlsTextEditor : public xlsCellEditor {
 public:
  bool isLive() const override { return true; }
  KrString getText() const override;
  int32_t getSelectionStart() const override { return start_; }
  int32_t getSelectionEnd() const override { return end_; }
  void setText(const KrString& text, int32_t flag) override;
  void setSelection(int32_t start, int32_t end) override;
  // Typing: the selection is replaced by the unit; a backspace (8) takes
  // the selection, or the unit before the caret.
  void type(uint16_t unit);
  // The text between two places replaced; the caret after the new text.
  void replace(int32_t start, int32_t end, const KrString& text);
  int32_t length() const { return static_cast<int32_t>(text_.size()); }
  // The longest text it holds.
  static constexpr int32_t kMaxUnits = 32767;

 private:
  std::u16string text_;
  int32_t start_ = 0, end_ = 0;
};

class CellEditState : public xlsObj {
 public:
  explicit CellEditState(xlsSheetView* owner);
  ~CellEditState() override;
  CellEditState(const CellEditState&) = delete;
  CellEditState& operator=(const CellEditState&) = delete;

  xlsTextBuffer* getText() const { return text_; }
  bool isActive() const { return editing != 0 && editor != nullptr; }
  bool isFormulaText() const;
  bool endsWithOperator() const;
  void captureFromEditor();
  void restoreToEditor(xlsCellEditor* target);
  int32_t getSheetIndex() const { return sheetIndex; }
  bool isCompletable() const { return isActive() && completable != 0; }
  xlsSelection* getSelection() const { return selection_.get(); }
  // The owner's selection copied at the start of an edit.
  void takeSelection();

  uint8_t editing = 0;
  uint8_t kind = 0;   // the edit kind (1: an array formula over the selection)
  uint8_t flagA = 0, flagB = 0;
  xlsCellEditor* editor = nullptr;  // borrowed
  int32_t selectionStart = 0, selectionEnd = 0;
  int32_t referenceStart = 0, referenceEnd = 0;  // the reference inserted last (empty: none)
  int32_t sheetIndex = 0;
  int32_t row = 0, col = 0;  // the edited cell
  uint8_t completable = 0;

 private:
  xlsTextBuffer* text_;  // owned
  std::unique_ptr<xlsSelection> selection_;
  xlsSheetView* owner_;  // borrowed
};
