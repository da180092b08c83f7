// The selection of one sheet as the user sees it: one or more cell ranges,
// the active range among them, the active cell, the anchor and the moving
// corner of the range being extended, and the drawing objects selected.
// It reaches the sheet, the view that listens to it and the view's modes
// through its layout.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/KrRect.h"
#include "sheet/ranges/xlsRange.h"

class xlsSheet;
class xlsSheetObj;

// The row/column layout a selection belongs to: its sheet, the view side
// that hears of changes, and the view's modes and extents.
class xlsSelectionLayout {
 public:
  // The change a listener hears when the selection moved.
  static constexpr int32_t kChangeSelection = 256;

  virtual ~xlsSelectionLayout() = default;
  virtual xlsSheet* getSheet() const = 0;
  // The listener's change operation (nothing without a listener).
  virtual void notifyChange(int32_t code, void* data) { (void)code, (void)data; }
  // A selection within one row widens to the whole row.
  virtual bool isRowSelectionMode() const { return false; }
  // Tab and Enter from a single selected cell walk the whole grid.
  virtual bool isFullGridMode() const { return false; }
  // The rows and columns of the sheet's area (the whole grid by default):
  // whole-row and whole-column ranges are walked within them.
  virtual void getRowSpan(int32_t* first, int32_t* last) const;
  virtual void getColumnSpan(int32_t* first, int32_t* last) const;
  // Hidden rows and columns passed over when the active cell moves: the
  // nearest visible index from `index` in the direction (-1, 0, 1).
  virtual bool skipsHidden() const { return false; }
  virtual int32_t nearestVisibleRow(int32_t row, int32_t direction) const {
    (void)direction;
    return row;
  }
  virtual int32_t nearestVisibleColumn(int32_t col, int32_t direction) const {
    (void)direction;
    return col;
  }
  // The frame rectangle of a selected object (its crop rectangle when asked
  // and it has one; turned by its rotation when asked); false when unknown.
  virtual bool objectFrame(const xlsSheetObj* object, bool rotated, bool useCropRect,
                           KrRect* out) const {
    (void)object, (void)rotated, (void)useCropRect, (void)out;
    return false;
  }
  // The frame's pending view option, reset by a new selection.
  virtual void resetPendingViewOption() {}
};

struct xlsCellPosition {
  int32_t row = 0;
  int32_t col = 0;
  bool operator==(const xlsCellPosition& o) const { return row == o.row && col == o.col; }
  bool operator!=(const xlsCellPosition& o) const { return !(*this == o); }
};

class xlsSelection : public xlsObj {
 public:
  explicit xlsSelection(xlsSelectionLayout* layout) : layout_(layout) {}
  const char* getClassName() const override { return "xlsSelection"; }
  // Every kind of selection goes: the ranges, the modes and the objects.
  void clear() override {
    ranges_.clear();
    modeFlags[0] = modeFlags[1] = modeFlags[2] = 0;
    objects_.clear();
    objectCursor_ = 0;
  }

  int32_t getRangeCount() const { return static_cast<int32_t>(ranges_.size()); }
  const xlsRange* getRangeAt(int32_t i) const {
    return i >= 0 && i < getRangeCount() ? &ranges_[static_cast<size_t>(i)] : nullptr;
  }
  const xlsRange* getActiveRange() const { return getRangeAt(current_); }
  int32_t getCurrent() const { return current_; }
  xlsCellPosition getActiveCell() const { return activeCell_; }
  xlsCellPosition getAnchor() const { return anchor_; }
  xlsCellPosition getExtent() const { return extent_; }
  int32_t rangeTag = 0;
  // The whole-selection modes: the whole sheet, whole rows, whole columns.
  uint8_t modeFlags[3] = {0, 0, 0};

  // Sets the three modes (the view's pending option is dropped first); any
  // mode set clears the ranges; the listener hears of a change.
  void setModes(bool wholeSheet, bool wholeRows, bool wholeCols);
  void setWholeSheet(bool on) { setModes(on, isWholeRows(), isWholeCols()); }
  void setWholeRows(bool on) { setModes(isWholeSheet(), on, isWholeCols()); }
  void setWholeCols(bool on) { setModes(isWholeSheet(), isWholeRows(), on); }
  bool isWholeSheet() const { return modeFlags[0] != 0; }
  bool isWholeRows() const { return modeFlags[1] != 0; }
  bool isWholeCols() const { return modeFlags[2] != 0; }
  // The current range spans every row (whole columns) or every column.
  bool isCurrentWholeColumns() const;
  bool isCurrentWholeRows() const;
  // Rows (columns) the ranges cover: the first range counts 1 when it is a
  // single cell, else its rows; a later range adds its rows unless an
  // earlier one has the same first and last row. 0 without ranges.
  int32_t countRows() const;
  int32_t countCols() const;
  // Ranges, objects or a mode.
  bool hasSelection() const { return isNonTrivial(); }
  // With the view selecting whole rows, two cells of one row stretch from
  // the first to the last column.
  void extendRowSelect(xlsCellPosition* a, xlsCellPosition* b) const;

  // Holds a range, objects or a mode flag.
  bool isNonTrivial() const;

  // The active range becomes the range of anchor and extent; the listener hears of it.
  void refresh();
  void setSingleRange(const xlsRange& range);
  // Moves the extent corner (whole rows and whole columns keep their kind).
  void extendTo(int32_t row, int32_t col);
  void addRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t activeRow,
                int32_t activeCol);
  void addRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
    addRange(row1, col1, row2, col2, row1, col1);
  }
  void addRangeFrom(const xlsRange& r) { addRange(r.row1, r.col1, r.row2, r.col2); }
  void select(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t activeRow,
              int32_t activeCol);
  void selectCell(int32_t row, int32_t col) { select(row, col, row, col, row, col); }
  void copyFrom(const xlsSelection& other);
  std::unique_ptr<xlsSelection> clone(xlsSelectionLayout* layout) const;
  // The active cell, inside range `rangeIndex` (-1: the first range holding
  // it; none selects the cell alone).
  void setActiveCell(int32_t row, int32_t col, int32_t rangeIndex = -1);
  // Tab (along the row) and Enter (down the column), forward or backward.
  void moveActiveCell(bool alongRow, bool backward);

  // Selected drawing objects (not owned). Adding one not listed yet clears
  // the modes and the ranges and tells the listener; one listed already
  // changes nothing.
  void addObject(xlsSheetObj* object);
  // Everything cleared, then the object alone.
  void selectObject(xlsSheetObj* object);
  // True when objects were listed.
  bool clearObjects() {
    const bool had = !objects_.empty();
    objects_.clear();
    return had;
  }
  void removeObject(const xlsSheetObj* object);
  int32_t getObjectCount() const { return static_cast<int32_t>(objects_.size()); }
  int32_t objectCount() const { return getObjectCount(); }
  xlsSheetObj* objectAt(int32_t i) const {
    return i >= 0 && i < getObjectCount() ? objects_[static_cast<size_t>(i)] : nullptr;
  }
  bool containsObject(const xlsSheetObj* object) const;
  // Walks the objects: the first, then each next one; null past the last.
  xlsSheetObj* firstObject() {
    objectCursor_ = 0;
    return objectAt(0);
  }
  xlsSheetObj* nextObject() { return objectAt(++objectCursor_); }
  // The union of the selected objects' frames; empty when none is known.
  KrRect getSelectedObjectsBounds(bool rotated, bool useCropRect) const;

 private:
  void notify();
  int32_t findRange(int32_t row, int32_t col) const;

  xlsSelectionLayout* layout_;  // borrowed: the owner
  std::vector<xlsRange> ranges_;
  int32_t current_ = 0;
  xlsCellPosition activeCell_, anchor_, extent_;
  std::vector<xlsSheetObj*> objects_;  // borrowed
  int32_t objectCursor_ = 0;
};
