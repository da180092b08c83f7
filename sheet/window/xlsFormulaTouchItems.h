// The touch items of a formula being typed: a touch on a cell puts its
// reference into the formula (the pick item), a touch on a reference's
// handle drags the reference's far corner and rewrites the reference in the
// formula text (the handle item). Both work on the formula range state of
// the edit (xlsFormulaRangeInfoWindow.h) in its view's pixels.
#pragma once

#include <cstdint>

#include "sheet/window/xlsViewItem.h"

class xlsFormulaRangeState;
class xlsRange;

class xlsFormulaPickItem : public xlsViewItem {
 public:
  static constexpr int32_t kKind = 139;
  xlsFormulaPickItem(xlsViewController* controller, xlsFormulaRangeState* state)
      : xlsViewItem(controller, kKind, 0), state_(state) {}
  bool isKindOf(int32_t id) const override { return id == kKind || xlsViewItem::isKindOf(id); }
  // While a formula is typed, every point of the grid.
  bool hitTest(int32_t x, int32_t y) override;
  // The cell under the point (the top left one of its merged area) goes in
  // place of the editor's selection as an A1 reference, which stays
  // selected so that the next pick replaces it; the ranges are rebuilt.
  // False on the edited cell or off the grid.
  bool press(int32_t x, int32_t y) override;
  // A release of message `code` at (x, y) ends a tap: a formula is typed,
  // the code is a release (514) and the point lies within 4 pixels, each
  // way, of the press.
  bool isTap(int32_t code, int32_t x, int32_t y) const;
  // The cell picked last (false before a pick).
  bool heldRange(xlsRange* out) const override;

 private:
  xlsFormulaRangeState* state_;  // borrowed: the edit's
  int32_t pressX_ = 0, pressY_ = 0;
  bool pressed_ = false;
  int32_t row_ = -1, col_ = -1;
};

class xlsFormulaHandleItem : public xlsViewItem {
 public:
  static constexpr int32_t kKind = 140;
  // It follows a drag to the view's edges both ways.
  xlsFormulaHandleItem(xlsViewController* controller, xlsFormulaRangeState* state)
      : xlsViewItem(controller, kKind, 1), state_(state) {}
  bool isKindOf(int32_t id) const override { return id == kKind || xlsViewItem::isKindOf(id); }
  // The ranges rebuilt, the first whose handle square holds the point
  // becomes the one dragged (state 3; the one before goes back to 2): true.
  // False, nothing dragged, when no handle holds it.
  bool hitTest(int32_t x, int32_t y) override;
  bool press(int32_t x, int32_t y) override;
  // The far corner follows the cell under the point (kept at the distance
  // the press had from it); the reference's text becomes the new area's,
  // selected. False, nothing changed, when the area would cover the edited
  // cell or nothing is dragged.
  bool move(int32_t x, int32_t y) override;
  // The drag ends: true.
  bool end(int32_t x, int32_t y) override;
  // The corner that stays anchors the view's auto-scroll; a drag of the
  // range windows names its own (row -1: none).
  bool heldRange(xlsRange* out) const override;
  void setHeld(int32_t row, int32_t col) { heldRow_ = row, heldCol_ = col; }

 private:
  xlsFormulaRangeState* state_;  // borrowed: the edit's
  int32_t distanceRows_ = 0, distanceCols_ = 0;
  int32_t heldRow_ = -1, heldCol_ = -1;
};
