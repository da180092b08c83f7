// The touch items of a sheet view's headers: giving a row, a column or the
// corner a header text through the view's text-input dialog, and dragging
// the right edge of the selected columns to a new width (or double-tapping
// it to fit the widths to the contents).
#pragma once

#include <cstdint>

#include "sheet/window/xlsViewItem.h"

class HeaderTextItem : public xlsViewItem {
 public:
  static constexpr int32_t kKind = 14;
  static constexpr int32_t kMaxText = 50;
  explicit HeaderTextItem(xlsViewController* controller) : xlsViewItem(controller, kKind, 0) {}
  bool isKindOf(int32_t id) const override { return id == 39 || id == 45 || id == xlsObj::kClassId; }
  // A point in a heading band.
  bool hitTest(int32_t x, int32_t y) override;
  bool press(int32_t x, int32_t y) override;
  // Asks for the header text of the row, column or corner under the point.
  bool action(int32_t x, int32_t y) override;

 private:
  bool active_ = false;
};

class ColumnWidthItem : public xlsViewItem {
 public:
  static constexpr int32_t kKind = 11;
  // How far from a column's edge a press still takes it, in pixels.
  static constexpr int32_t kGrabTolerance = 10;
  explicit ColumnWidthItem(xlsViewController* controller) : xlsViewItem(controller, kKind, 0) {}
  bool isKindOf(int32_t id) const override { return id == 137 || id == xlsObj::kClassId; }
  // A press on the right edge of the selection's last column in the column
  // heading band, the selection being whole columns.
  bool hitTest(int32_t x, int32_t y) override;
  bool begin(int32_t x, int32_t y) override;
  bool move(int32_t x, int32_t y) override;
  bool end(int32_t x, int32_t y) override;
  // A double tap: the widths fitted to the contents.
  bool action(int32_t x, int32_t y) override;

  int32_t startEdge() const { return startEdge_; }
  int32_t currentEdge() const { return currentEdge_; }
  int32_t column() const { return column_; }
  // The width a drag to the current edge gives, in the sheet's unit.
  int32_t draggedWidth() const;

 private:
  int32_t startEdge_ = 0, currentEdge_ = 0, width_ = 0, column_ = 0, grabOffset_ = 0;
  uint8_t unhideMode_ = 0;
  bool active_ = false;
};
