// Keeps cell references valid when the model moves a block of cells:
// inserting cells pushes the ones behind them away, deleting pulls the ones
// behind back over the gap, and a block can be dragged elsewhere on its
// sheet. For one formula the adjuster decides, token by token, whether a
// reference follows the block, stretches or shrinks with an edge of it, is
// cut to "#REF!" (off the grid, or only pointing at overwritten or deleted
// cells) or stays; a formula whose own cell moved keeps its relative parts
// pointing at the same cells. A formula is changed on a copy made at its
// first change, or in place for a caller that knows no one else holds it.
#pragma once

#include <cstdint>
#include <memory>

class xlsBook;
class xlsFormula;
struct xlsToken;

// An inclusive block of cells on sheets sheet1..sheet2 of a workbook.
struct xlsCellBlock {
  xlsBook* book = nullptr;  // compared by identity
  int32_t sheet1 = 0, row1 = 0, col1 = 0;
  int32_t sheet2 = 0, row2 = 0, col2 = 0;
  bool contains(const xlsBook* b, int32_t sheet, int32_t row, int32_t col) const {
    return b == book && sheet >= sheet1 && sheet <= sheet2 && row >= row1 && row <= row2 &&
           col >= col1 && col <= col2;
  }
};

class xlsReferenceAdjuster {
 public:
  // Flags of a move: the move closes the gap of deleted cells; sheet
  // objects keep their anchors; the head token of a shared block is left;
  // the move is lines of one sheet inserted or deleted (the cells behind
  // them shifted, nothing overwritten but the deleted lines).
  static constexpr uint32_t kDelete = 1;
  static constexpr uint32_t kKeepObjects = 2;
  static constexpr uint32_t kSkipStart = 4;
  static constexpr uint32_t kShift = 8;

  // The grid is the model's (xlsLastRow/xlsLastColumn) unless given.
  xlsReferenceAdjuster(const xlsCellBlock& source, const xlsCellBlock& destination, uint32_t flags);
  xlsReferenceAdjuster(const xlsCellBlock& source, const xlsCellBlock& destination, uint32_t flags,
                       int32_t rowMax, int32_t colMax);

  // The formula of a cell now at (row, col) of a sheet of book: moved tells
  // that the cell came with the block. Null when nothing changed, else the
  // adjusted copy.
  std::unique_ptr<xlsFormula> adjustCellFormula(const xlsFormula& formula, xlsBook* book,
                                                int32_t sheet, int32_t row, int32_t col,
                                                bool moved);
  // The same adjustment written into the formula's own tokens (the caller
  // makes sure no other holder shares them): nothing is allocated. True
  // when a token changed; *cut when a reference became #REF!.
  bool adjustCellFormulaInPlace(xlsFormula* formula, xlsBook* book, int32_t sheet, int32_t row,
                                int32_t col, bool moved, bool* cut);
  // A formula without a cell of its own (a defined name): its relative parts
  // never follow the move. References without sheets lie on the given sheet
  // of book (-1: on none, they stay as they are).
  std::unique_ptr<xlsFormula> adjustFreeFormula(const xlsFormula& formula, xlsBook* book,
                                                int32_t sheet);
  // An absolute area (an anchor, an array block) on a sheet of book, moved
  // in place; true when it changed. *cut tells that it left the grid or lay
  // only in overwritten cells (the area is then as the rules left it).
  bool adjustArea(xlsBook* book, int32_t sheet, int32_t* row1, int32_t* col1, int32_t* row2,
                  int32_t* col2, bool* cut);

  int32_t rowOffset() const { return dr_; }
  int32_t columnOffset() const { return dc_; }
  const xlsCellBlock& source() const { return src_; }
  const xlsCellBlock& destination() const { return dst_; }

 private:
  // One reference's coordinates as the rules work on them.
  struct Coords {
    int32_t v[4];     // first row, first column, last row, last column
    bool rel[4];      // relative: stored as an offset from the cell
    bool fixed[4];    // relative in a formula without a cell: never moves
  };
  std::unique_ptr<xlsFormula> adjust(const xlsFormula& formula, xlsBook* book, int32_t sheet);
  // The adjustment of each reference token that changes: write(i, cut,
  // written) with the token's new first row, first column, last row and
  // last column (unused when cut).
  template <typename Write>
  void forEachChange(const xlsFormula& formula, xlsBook* book, int32_t sheet, Write&& write);
  // Applies the rules; false when nothing changed, *cut when the reference
  // becomes #REF!.
  bool adjustCoords(xlsBook* book, int32_t s1, int32_t s2, Coords* c, bool* cut) const;
  bool rowEdge(Coords* c) const;
  bool columnEdge(Coords* c) const;

  xlsCellBlock src_, dst_;
  bool delete_;
  int32_t rowMax_, colMax_;
  int32_t dr_, dc_;
  // Of the formula being adjusted.
  int32_t baseRow_ = 0, baseCol_ = 0;
  bool noCell_ = false, moved_ = false;
};
