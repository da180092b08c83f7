// xlsSheetController: turns the keys, characters and taps of a sheet window
// into sheet operations. It starts, feeds and commits in-cell editing,
// inserts references into a formula while the user points at cells (by tap
// or arrow key), moves the active cell, clears and fills selections, pastes
// a pending block, nudges selected drawing objects and routes pointer input
// to the window's touch items. Every change goes through the same model
// operations a direct call uses, in one undoable edit per command.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsViewItem.h"
#include "sheet/ranges/xlsRange.h"

class xlsSheet;
class xlsBook;
class xlsSheetObj;

// The sheet window's pointer handlers that the frame's sheet-editing layer
// provides (selection, drawing objects, fill handle, find, ...); until then
// each claims no point.
class xlsPointerHandler : public xlsViewItem {
 public:
  xlsPointerHandler(xlsViewController* controller, int16_t kind) : xlsViewItem(controller, kind, 0) {}
  bool hitTest(int32_t x, int32_t y) override {
    (void)x, (void)y;
    return false;
  }
};

// Told before an edit starts and before a commit (either may refuse), and of
// the edit events.
class xlsEditListener {
 public:
  virtual ~xlsEditListener() = default;
  virtual bool mayBeginEdit(int32_t row, int32_t col) {
    (void)row, (void)col;
    return true;
  }
  virtual bool mayCommit(const KrString& text) {
    (void)text;
    return true;
  }
  // An edit ended (committed or not), the version message was shown, or
  // an undoable command ran (its kind).
  virtual void editEnded(bool committed) { (void)committed; }
  virtual void versionShown() {}
  virtual void commandDone(uint32_t kind) { (void)kind; }
};

// The first handler a pointer press is offered to; the one that claims it
// gets the drag and release.
class xlsCaptureController : public xlsViewController {
 public:
  static constexpr int32_t kClassId = 57;
  explicit xlsCaptureController(xlsSheetView* view);
  bool isKindOf(int32_t id) const override { return id == kClassId || xlsViewController::isKindOf(id); }
  // Messages: 513 down, 512 move, 514 up, 515 double tap.
  int32_t onPointer(int32_t x, int32_t y, int32_t message, int32_t keyFlags) override;
  xlsViewItem* getCaptured() const { return captured_; }

 protected:
  // The press not claimed by the default handler: the first claiming item
  // becomes the captured one (null: none).
  virtual xlsViewItem* routePress(int32_t x, int32_t y) {
    (void)x, (void)y;
    return nullptr;
  }
  std::unique_ptr<xlsViewItem> defaultHandler_;
  xlsViewItem* captured_ = nullptr;  // borrowed
};

class xlsSheetController : public xlsCaptureController {
 public:
  static constexpr int32_t kClassId = 55;
  // The modifier of a key or pointer message: the extension of a selection.
  static constexpr int32_t kShift = 4;
  // The tuning words the pointer handlers read.
  static constexpr int32_t kTuning[7] = {26, 55, 10, 40, 20, 20, 20};
  static constexpr int32_t kTuningZero = 0;
  static constexpr float kTuningScale = 2.0f;
  // Undoable edits of the commands.
  static constexpr uint32_t kEditEntry = 0x300000;
  static constexpr uint32_t kEditBlock = 0x500003;
  static constexpr uint32_t kEditFill = 0x480002;
  static constexpr uint32_t kEditClear = 0x540009;
  static constexpr uint32_t kEditObjects = 0x4a0005;

  explicit xlsSheetController(xlsSheetView* view);
  ~xlsSheetController() override;
  bool isKindOf(int32_t id) const override { return id == kClassId || xlsCaptureController::isKindOf(id); }

  // Window messages.
  int32_t onKeyDown(int32_t key, int32_t keyFlags) override;
  int32_t onChar(int32_t unit) override;
  bool onKey(int32_t key, bool extend);

  // Editing: begin (the cell's edit text, or the given text, or the typed
  // first character), commit (the text into the cell as typed entry), cancel.
  bool beginEdit(int32_t mode, int32_t kind, int32_t flags, uint16_t firstChar, const KrString* text);
  bool commitEdit(bool keepEditing, bool testOnly);
  void cancelEdit();
  bool isEditing() const { return active_ != nullptr; }
  xlsTextEditor* editor() { return &editor_; }
  CellEditState* editState() const { return state_.get(); }
  // Reference insertion while a formula is edited.
  void insertReference(const xlsRange& range);
  bool mayInsertReference(bool testOnly);
  // The cell the arrows point at while a formula is edited: false before
  // they moved it in this edit.
  bool getReferenceCursor(int32_t* row, int32_t* col) const {
    if (active_ == nullptr || referenceRow_ < 0 || row == nullptr || col == nullptr) return false;
    *row = referenceRow_, *col = referenceCol_;
    return true;
  }

  // The active cell and the selection.
  void moveActiveCell(int32_t dRow, int32_t dCol, bool extend);
  void setActiveCell(int32_t row, int32_t col, bool extend, int32_t flags);
  // The value of a cell into every cell of the selection, in one edit.
  int32_t fillSelection(int32_t row, int32_t col);
  // The block a later paste takes (a copy of the range of the sheet).
  void setPendingSource(xlsSheet* sheet, const xlsRange& range);
  bool hasPendingSource() const { return pending_ != nullptr; }
  // A sheet about to go: a pending block taken from it is forgotten.
  void forgetSheet(const xlsSheet* sheet) {
    if (sheet == nullptr || pendingSheet_ != sheet) return;
    pending_.reset();
    pendingSheet_ = nullptr;
  }
  // Pastes the pending block onto the selection on every selected tab:
  // 1 pasted, 0 nothing (none pending, overlapping, too sparse a
  // destination), or the refusal.
  int32_t pastePending(bool checkSize);
  // Clears every range of the selection on every selected tab (modes 1-3;
  // in mode 3 the selected drawing objects go too). 1, or the refusal.
  int32_t clearSelection(int32_t mode, int32_t flags);
  // Moves the selected drawing objects (steps of 10 without exact).
  int32_t nudgeObjects(int32_t dx, int32_t dy, bool exact);
  // A copy of a drawing object in the target sheet (added to it with add),
  // moved by dx, dy unless byAnchor; null when it cannot be copied.
  xlsSheetObj* copyObject(xlsSheet* target, bool add, xlsSheetObj* object, bool byAnchor, int32_t dx,
                          int32_t dy);
  // Copies the selected drawing objects of the active sheet into the
  // target, moved so that they start at the top left; the number copied.
  int32_t copySelectedObjects(xlsSheet* target);
  // With the picture-copy flag a copied object gets pictures of its own;
  // a copy that went to another workbook always does (the ids it carries
  // name pictures of `source`, the workbook it came from).
  void setPictureCopy(bool on) { pictureCopy_ = on ? 1 : 0; }
  bool pictureCopy() const { return pictureCopy_ != 0; }
  void ownPicture(xlsSheetObj* object, xlsBook* source) const;

  static KrString makeUrl(const KrString& text);
  static bool sheetNeedsQuotes(const KrString& name);
  // The first selected tab and the last of the run that follows it; false
  // (error 35 reported) when none is selected or the tabs are not one run.
  bool selectedSheetRun(int32_t* first, int32_t* last);
  bool isActiveCellLocked();
  void addListener(xlsEditListener* listener);
  // The move after the next Enter (0 none; 2 down, 3 right, 4 up, 5 left).
  void setAfterEnterMode(int16_t mode) { afterEnter_ = mode; }
  int32_t commitCount() const { return commitCount_; }
  const KrString& lastCommittedText() const { return lastCommitted_; }

 protected:
  xlsViewItem* routePress(int32_t x, int32_t y) override;

 private:
  xlsSheet* activeSheet() const;
  class xlsSelection* selection() const;
  bool stateQuery(int32_t which) const;
  void endEdit(bool committed);
  // The A1 text of a range as a reference inserts it (merged areas taken in).
  std::string referenceText(const xlsRange& range) const;
  // Runs a command as one undoable edit of the kind (dropped when it fails).
  template <typename F>
  int32_t undoable(uint32_t kind, uint32_t number, F command);

  std::vector<std::unique_ptr<xlsViewItem>> handlers_;  // in priority order
  xlsViewItem* findHandler_ = nullptr;                 // borrowed: one of handlers_
  std::unique_ptr<xlsRange> pending_;
  xlsSheet* pendingSheet_ = nullptr;  // borrowed
  std::unique_ptr<CellEditState> state_;
  CellEditState* active_ = nullptr;  // the state while an edit runs
  xlsTextEditor editor_;
  int32_t lastActiveRow_ = 0, lastActiveCol_ = 0;
  int32_t referenceRow_ = -1, referenceCol_ = -1;  // the cell arrows point at while a formula is edited
  int32_t commitCount_ = 0;
  int16_t afterEnter_ = 0;
  uint8_t pictureCopy_ = 0;
  KrString lastCommitted_;
  std::vector<xlsEditListener*> listeners_;  // borrowed
};

// The pictures a drawing object shows (its own and its fill's) become new
// entries of its workbook's picture list holding the same pictures, read
// from `source`'s list; the object's ids follow. Ids `source` does not
// hold are left as they are.
void xlsOwnPictures(xlsSheetObj* object, xlsBook* source);
