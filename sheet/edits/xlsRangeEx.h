// xlsRangeEx: a cell range whose corners lie inside their cells, as drawing
// objects, charts and comment boxes are anchored: column offsets in 1/1024
// of the column width, row offsets in 1/256 of the row height. A corner is
// also one fixed-point position, index x 65,536 + offset; positions are
// 64-bit, so rows of the large grid keep their index.
#pragma once

#include <cstdint>

#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"

// A rectangle in fractional columns and rows.
class xlsRectF {
 public:
  virtual ~xlsRectF() = default;
  double left = 0, top = 0, right = 0, bottom = 0;
};

class xlsRangeEx : public xlsRange {
 public:
  xlsRangeEx() = default;
  void assign(const xlsRangeEx& other);
  void set(int32_t row1, int16_t dyTop, int32_t col1, int16_t dxLeft, int32_t row2, int16_t dyBottom,
           int32_t col2, int16_t dxRight);

  int64_t getTopPos() const { return pos(row1, dyTop); }
  int64_t getLeftPos() const { return pos(col1, dxLeft); }
  int64_t getBottomPos() const { return pos(row2, dyBottom); }
  int64_t getRightPos() const { return pos(col2, dxRight); }
  void getPosRect(int64_t* left, int64_t* top, int64_t* right, int64_t* bottom) const;
  // A position split into its index (the high part) and offset (the low
  // 16 bits, read as signed); indexes are kept to 32 bits.
  void setTopPos(int64_t p) { split(p, &row1, &dyTop); }
  void setLeftPos(int64_t p) { split(p, &col1, &dxLeft); }
  void setBottomPos(int64_t p) { split(p, &row2, &dyBottom); }
  void setRightPos(int64_t p) { split(p, &col2, &dxRight); }
  void setPosRect(int64_t left, int64_t top, int64_t right, int64_t bottom);
  // Moves the range by whole rows and columns.
  void offsetPos(int32_t dRow, int32_t dCol);
  // Columns and rows with their fractions; nothing happens when they leave
  // the grid (256 columns and 65,536 rows, or the large grid's).
  void setFromFractions(double col1, double row1, double col2, double row2, bool largeGrid);
  // A new rectangle (the caller's) of the corners as fractional columns
  // and rows; null when memory fails.
  xlsRectF* toRectF() const;

  // The drawing layer's anchor of the same corners, and back.
  xlsAnchor toAnchor() const;
  void setFromAnchor(const xlsAnchor& a);

  int16_t dyTop = 0;
  int16_t dxLeft = 0;
  int16_t dyBottom = 0;
  int16_t dxRight = 0;

 private:
  static int64_t pos(int32_t index, int16_t offset) { return static_cast<int64_t>(index) * 65536 + offset; }
  static void split(int64_t p, int32_t* index, int16_t* offset);
};
