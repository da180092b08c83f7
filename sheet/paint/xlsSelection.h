// xlsSelection: what is selected on a sheet: a list of cell ranges with a
// current one and an active cell, one of the whole-sheet, whole-rows and
// whole-columns modes, or a list of drawing objects. The three kinds
// exclude each other. It lives in the sheet's window settings; the readers
// fill it from the file, the painter highlights the headings it covers.
//
// xlsPtrOwnerArray is the owning list of ranges it is built on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/xlsRange.h"

class xlsSheetObj;
class xlsSheetWindow;

class xlsPtrOwnerArray {
 public:
  xlsPtrOwnerArray() = default;
  // A copy holds copies of the ranges; its active index starts at 0.
  xlsPtrOwnerArray(const xlsPtrOwnerArray& other);
  xlsPtrOwnerArray& operator=(const xlsPtrOwnerArray& other);
  virtual ~xlsPtrOwnerArray() = default;

  virtual void clear();
  virtual xlsRange* getAt(int32_t i) const;
  int32_t count() const { return static_cast<int32_t>(m_ranges.size()); }

  // Appends copies of the first n ranges of `source`.
  void appendCopies(int32_t n, const xlsPtrOwnerArray& source);
  // Clears, takes the other's active index and copies of all its ranges.
  void assign(const xlsPtrOwnerArray& other);
  // A new empty range at the end (null past kMaxRanges).
  xlsRange* addRange();
  // One range: set in place when the list holds exactly one, else the list
  // is cleared and the range added.
  void setSingle(int32_t active, int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  // Rows (columns) the ranges cover: each range counts its rows unless an
  // earlier one has the same first and last row; a single first cell counts 1.
  int32_t countRows() const;
  int32_t countCols() const;

  int32_t m_nActive = 0;
  // A selection a file may hold (the binary format's bound).
  static constexpr int32_t kMaxRanges = 65536;

 protected:
  std::vector<std::unique_ptr<xlsRange>> m_ranges;
};

class xlsSelection : public xlsPtrOwnerArray {
 public:
  struct Cell {
    int32_t row = -1;
    int32_t col = -1;
  };
  explicit xlsSelection(xlsSheetWindow* window) : m_pWindow(window) {}
  // Copies the ranges, modes, current index and cells; the window stays
  // this selection's own and the object list is not copied.
  xlsSelection(const xlsSelection& other);
  xlsSelection& operator=(const xlsSelection& other);

  void clear() override;
  xlsRange* getAt(int32_t i) const override { return xlsPtrOwnerArray::getAt(i); }
  xlsRange* getCurrent() const { return getAt(m_nCurrent); }
  bool isCurrentWholeColumns() const;
  bool isCurrentWholeRows() const;

  // The modes: setting one clears the ranges (and the objects).
  void setModes(bool wholeSheet, bool wholeRows, bool wholeCols);
  void setWholeSheet(bool on) { setModes(on, m_bWholeRows != 0, m_bWholeCols != 0); }
  void setWholeRows(bool on) { setModes(m_bWholeSheet != 0, on, m_bWholeCols != 0); }
  void setWholeCols(bool on) { setModes(m_bWholeSheet != 0, m_bWholeRows != 0, on); }
  bool isWholeSheet() const { return m_bWholeSheet != 0; }
  bool isWholeRows() const { return m_bWholeRows != 0; }
  bool isWholeCols() const { return m_bWholeCols != 0; }

  // Selected drawing objects (borrowed; the sheet owns them).
  void addObject(xlsSheetObj* object);
  void selectObject(xlsSheetObj* object);
  bool clearObjects();
  void removeObject(xlsSheetObj* object);
  xlsSheetObj* firstObject();
  xlsSheetObj* nextObject();
  xlsSheetObj* objectAt(int32_t i) const;
  int32_t objectCount() const { return static_cast<int32_t>(m_objects.size()); }
  bool containsObject(const xlsSheetObj* object) const;

  bool hasSelection() const;
  // With whole-row selection on, two cells of one row span the whole row.
  void extendRowSelect(Cell* a, Cell* b) const;
  // True when a range covers the row (isRow) or the column.
  bool coversIndex(int32_t index, bool isRow) const;
  // How many changes a listener of the window would have been told of.
  int32_t changeCount() const { return m_nChanges; }

  uint8_t m_bWholeSheet = 0;
  uint8_t m_bWholeRows = 0;
  uint8_t m_bWholeCols = 0;
  int32_t m_nCurrent = 0;
  Cell m_anchor, m_active, m_extent;

 private:
  void notifyChanged() { ++m_nChanges; }
  xlsSheetWindow* m_pWindow;  // borrowed: the window owns its selection
  std::vector<xlsSheetObj*> m_objects;
  size_t m_nObjCursor = 0;
  int32_t m_nChanges = 0;
};
