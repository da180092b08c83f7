// The touch items of a sheet's cells, rows and columns, on the screen the
// sheet frame painted last: tapping or dragging to select cells (in the
// heading bands whole rows or columns), dragging a corner handle of the
// selection, and dragging the row-height handle of selected whole rows.
// Points are screen pixels; modifier bit 8 (shift) extends the selection,
// bit 16 (control) adds a range.
#pragma once

#include <cstdint>

#include "sheet/window/xlsViewItem.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSelection.h"

class xlsFrame;
class xlsSelection;

// The touch menu the host shows for the selection: "WholeRowCellMouserItems"
// when every range is whole rows, else "WholeColCellMouserItems" when every
// range is whole columns, else "CellMouserItems".
const char* xlsTouchMenuName(const xlsSelection* selection);

class xlsCellItem : public xlsViewItem {
 public:
  static constexpr int32_t kKind = 54;
  static constexpr int32_t kExtend = 8, kAdd = 16;
  explicit xlsCellItem(xlsViewController* controller, int16_t kind = kKind) : xlsViewItem(controller, kind, 0) {}
  bool isKindOf(int32_t id) const override { return id == 54 || id == 39 || xlsViewItem::isKindOf(id); }
  // A point on the screen's cells or heading bands.
  bool hitTest(int32_t x, int32_t y) override;
  bool press(int32_t x, int32_t y) override;
  bool move(int32_t x, int32_t y) override;
  bool end(int32_t x, int32_t y) override;
  // The modifier of the press to come (set by the frame before it routes
  // the press).
  void setModifier(int32_t modifier) { modifier_ = modifier; }
  // 1 drags the selection's end, 0 its start.
  int32_t mode() const { return mode_; }
  // The cell the drag stays anchored at.
  bool heldRange(xlsRange* out) const override;
  // The host hears where a drag of cells reaches (anchor row and column,
  // end row and column) and, at each hit test, that no such range is being
  // drawn any more. Installed by the engine's host glue; null: no one.
  using DataRangeSender = void (*)(const int32_t* range);
  using DataRangeEnd = void (*)();
  static void setDataRangeSenders(DataRangeSender send, DataRangeEnd end);

 protected:
  // The cell under a point: a row (column) of -1 stands for a heading
  // band, all of them for the corner. False off the screen's cells.
  bool cellAt(int32_t x, int32_t y, int32_t* row, int32_t* col, bool orNext) const;
  // Selects from the anchor to the cell under the point (mode 1), or
  // moves the start (mode 0).
  void dragTo(int32_t x, int32_t y);

  int32_t mode_ = 1;
  int32_t modifier_ = 0;
  bool active_ = false;
  bool rows_ = false, cols_ = false;  // the press took whole rows or whole columns
  int32_t offsetX_ = 0, offsetY_ = 0;
  xlsCellPosition fixed_;  // the corner that stays while the other follows
};

// A corner handle of the selection dragged: its far cell follows the point.
class xlsHandleItem : public xlsCellItem {
 public:
  static constexpr int32_t kKind = 141;
  explicit xlsHandleItem(xlsViewController* controller) : xlsCellItem(controller, kKind) {}
  bool isKindOf(int32_t id) const override { return id == 141 || xlsCellItem::isKindOf(id); }
  // A point in the end or the start handle (not in fill mode).
  bool hitTest(int32_t x, int32_t y) override;
  bool press(int32_t x, int32_t y) override;
};

// The end handle in fill mode: a drag widens the source range along the
// axis it goes furthest on, the release fills the new cells from the
// source (a series where the model sees one, else copies; undoable) and
// leaves fill mode.
class xlsFillItem : public xlsViewItem {
 public:
  static constexpr int32_t kKind = 136;
  explicit xlsFillItem(xlsViewController* controller) : xlsViewItem(controller, kKind, 0) {}
  bool isKindOf(int32_t id) const override { return id == 136 || xlsViewItem::isKindOf(id); }
  // Fill mode on, no cell edit, one selected range and the point on the
  // end handle (or inside the selection).
  bool hitTest(int32_t x, int32_t y) override;
  bool press(int32_t x, int32_t y) override;
  bool move(int32_t x, int32_t y) override;
  bool end(int32_t x, int32_t y) override;
  // The range a drag to the cell (row, col) asks for: the source, or the
  // source widened to the row (column) on the axis moved further.
  static xlsRange targetOf(const xlsRange& source, int32_t row, int32_t col);
  // The source range, during a drag.
  bool heldRange(xlsRange* out) const override;

 private:
  xlsRange source_;
  int32_t offsetX_ = 0, offsetY_ = 0;
  bool active_ = false;
};

// The row-height handle of selected whole rows: a drag moves the guide,
// the release gives the rows the height (undoable).
class xlsRowHeightItem : public xlsViewItem {
 public:
  static constexpr int32_t kKind = 138;
  // How far from the row's bottom edge a press takes it.
  static constexpr int32_t kGrab = 20;
  static constexpr int32_t kMaxTwips = 28800;
  explicit xlsRowHeightItem(xlsViewController* controller) : xlsViewItem(controller, kKind, 0) {}
  bool isKindOf(int32_t id) const override { return id == 138 || id == 47; }
  bool hitTest(int32_t x, int32_t y) override;
  bool press(int32_t x, int32_t y) override;
  bool move(int32_t x, int32_t y) override;
  bool end(int32_t x, int32_t y) override;
  int32_t guide() const { return guide_; }
  // The height a release at the guide gives, in twips (0-28,800), at
  // `dpi` pixels per inch (0 for a resolution of 0 or less).
  int32_t heightAt(int32_t guide, int32_t dpi) const;

 private:
  int32_t row_ = 0, boundary_ = 0, height_ = 0, offset_ = 0, guide_ = 0;
  bool active_ = false;
};
