// xlsRange: an inclusive block of cells (col1, col2, row1, row2; 0-based),
// and the grid limits it lives in. The grid is 256 x 65,536 cells, or
// 16,384 x 1,048,576 while the process-wide large-grid flag is set (an
// XLSX workbook sets it).
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "sheet/base/xlsCollection.h"

// The large-grid flag and the grid it selects.
void xlsSetLargeGrid(bool large);
bool xlsIsLargeGrid();
int32_t xlsRowCount();     // 65,536 or 1,048,576
int32_t xlsColumnCount();  // 256 or 16,384
inline int32_t xlsLastRow() { return xlsRowCount() - 1; }
inline int32_t xlsLastColumn() { return xlsColumnCount() - 1; }

class xlsRange : public xlsObj {
 public:
  xlsRange() = default;
  xlsRange(int32_t row, int32_t col) : col1(col), col2(col), row1(row), row2(row) {}
  xlsRange(int32_t r1, int32_t c1, int32_t r2, int32_t c2) : col1(c1), col2(c2), row1(r1), row2(r2) {}
  xlsRange(const xlsRange& other) : xlsObj(), col1(other.col1), col2(other.col2), row1(other.row1), row2(other.row2) {}
  xlsRange& operator=(const xlsRange& other) {
    assign(other);
    return *this;
  }

  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  bool isEmpty() const override { return col1 == 0 && col2 == 0 && row1 == 0 && row2 == 0; }

  int32_t getCol1() const { return col1; }
  int32_t getCol2() const { return col2; }
  int32_t getRow1() const { return row1; }
  int32_t getRow2() const { return row2; }
  void setCol1(int32_t v) { col1 = v; }
  void setCol2(int32_t v) { col2 = v; }
  void setRow1(int32_t v) { row1 = v; }
  void setRow2(int32_t v) { row2 = v; }
  void setCols(int32_t first, int32_t last) { col1 = first, col2 = last; }
  void setCol(int32_t c) { col1 = col2 = c; }
  void setRows(int32_t first, int32_t last) { row1 = first, row2 = last; }
  void setRow(int32_t r) { row1 = row2 = r; }
  void setCell(int32_t row, int32_t col) { row1 = row2 = row, col1 = col2 = col; }
  void set(int32_t r1, int32_t c1, int32_t r2, int32_t c2) { row1 = r1, col1 = c1, row2 = r2, col2 = c2; }
  void assign(const xlsRange& o) { col1 = o.col1, col2 = o.col2, row1 = o.row1, row2 = o.row2; }
  int32_t getColCount() const { return col2 - col1 + 1; }
  int32_t getRowCount() const { return row2 - row1 + 1; }
  void swapRows() {
    int32_t t = row1;
    row1 = row2, row2 = t;
  }
  void swapCols() {
    int32_t t = col1;
    col1 = col2, col2 = t;
  }

  bool equals(const xlsRange& o) const {
    return col1 == o.col1 && col2 == o.col2 && row1 == o.row1 && row2 == o.row2;
  }
  bool isSingleCell() const { return row1 == row2 && col1 == col2; }
  bool contains(int32_t row, int32_t col) const { return row1 <= row && row <= row2 && col1 <= col && col <= col2; }
  bool contains(const xlsRange& o) const { return contains(o.row1, o.col1) && contains(o.row2, o.col2); }
  bool intersects(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const;
  bool intersects(const xlsRange& o) const { return intersects(o.row1, o.col1, o.row2, o.col2); }
  bool isInvalid() const;
  bool coversWholeColumns() const { return row2 - row1 + 1 == xlsRowCount(); }
  bool coversWholeRows() const { return col2 - col1 + 1 == xlsColumnCount(); }

  xlsRange& normalise();
  void clampToGrid();
  void offset(int32_t dRow, int32_t dCol);
  bool intersection(const xlsRange& a, const xlsRange& b);
  bool intersectWith(const xlsRange& b) { return intersection(*this, b); }
  void boundingBox(const xlsRange& a, const xlsRange& b);
  void extendBy(const xlsRange& b) { boundingBox(*this, b); }
  // This range minus other as up to four pieces: top, left, right, bottom.
  int32_t subtract(const xlsRange& other, xlsRange out[4]) const;
  // A new pointer list (caller owns it and its ranges) of the pieces.
  xlsCollection* subtractToList(const xlsRange& other) const;
  // Copies of the block's size covering this range, band by band.
  xlsCollection* tile(const xlsRange& block) const;

  // The whole grid of the current flag.
  static xlsRange wholeSheet() { return xlsRange(0, 0, xlsLastRow(), xlsLastColumn()); }

  int32_t col1 = 0;
  int32_t col2 = 0;
  int32_t row1 = 0;
  int32_t row2 = 0;
};

// A host range held to the grid (a row or column of -1 stands for the
// whole axis), its corners in order.
xlsRange xlsRangeHeldToGrid(const xlsRange& in);

// A pooled (object, name) pair.
class xlsNamedObjectRef : public xlsCellValue {
 public:
  ~xlsNamedObjectRef() override;
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t compareTo(const xlsObj* other) const override;
  int32_t compareTo(const xlsObj* other, int32_t) const override { return compareTo(other); }
  xlsObj* getObject() const { return object_; }
  // Takes ownership; returns the previous object (now the caller's).
  xlsObj* setObject(xlsObj* object) {
    xlsObj* old = object_;
    object_ = object;
    return old;
  }
  const KrString& getName() const { return name_; }
  void setName(const KrString& name) { name_ = name; }

 private:
  xlsObj* object_ = nullptr;
  KrString name_;
};
