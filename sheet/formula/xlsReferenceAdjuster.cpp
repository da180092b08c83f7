/*
 * Rewrites the references of a formula after a block of cells went from src_ to dst_. The formula
 * calls set baseRow_, baseCol_, noCell_ and moved_; forEachChange then resolves reference tokens
 * to grid positions, lets adjustCoords shift, stretch, trim or cut them, and reports new stored
 * values only where they differ. Its callback writes them into a copy or into the formula itself.
 * adjustArea hands plain positions straight to adjustCoords and uses none of those members. As the
 * members are overwritten by each formula call, one adjuster handles one formula at a time.
 */
#include "sheet/formula/xlsReferenceAdjuster.h"

#include <algorithm>
#include <utility>

#include "sheet/formula/xlsFormula.h"
#include "sheet/ranges/xlsRange.h"

namespace {
constexpr int32_t kRefErrorCode = 4;  // "#REF!"
enum { kR1 = 0, kC1 = 1, kR2 = 2, kC2 = 3 };

bool isReference(uint8_t code) {
  return code == kPtgRef || code == kPtgArea || code == kPtgRef3d || code == kPtgArea3d;
}
bool isSingleCell(uint8_t code) { return code == kPtgRef || code == kPtgRef3d; }
bool sameFour(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }

// A copy of the tokens without the evaluation plan (the manager lays a new
// one when it takes the copy).
std::unique_ptr<xlsFormula> CopyTokens(const xlsFormula& f) {
  auto copy = std::make_unique<xlsFormula>();
  copy->tokens = f.tokens;
  copy->baseRow = f.baseRow;
  copy->baseColumn = f.baseColumn;
  copy->peakDepth = f.peakDepth;
  copy->flags = f.flags;
  copy->tag = f.tag;
  return copy;
}
}  // namespace

xlsReferenceAdjuster::xlsReferenceAdjuster(const xlsCellBlock& source,
                                           const xlsCellBlock& destination, uint32_t flags)
    : xlsReferenceAdjuster(source, destination, flags, xlsLastRow(), xlsLastColumn()) {}

xlsReferenceAdjuster::xlsReferenceAdjuster(const xlsCellBlock& source,
                                           const xlsCellBlock& destination, uint32_t flags,
                                           int32_t rowMax, int32_t colMax)
    : src_(source),
      dst_(destination),
      delete_((flags & kDelete) != 0),
      rowMax_(rowMax),
      colMax_(colMax),
      dr_(destination.row1 - source.row1),
      dc_(destination.col1 - source.col1) {}

// Moves one row edge of an area that overlaps the block without lying inside it. With two rows
// inserted at row 5 (source from 5, dr_ = 2) an area 3..8 becomes 3..10; with rows 5 and 6 deleted
// (source from 7, dr_ = -2) it becomes 3..6. An edge in the block that would pass the opposite one
// stays put.
bool xlsReferenceAdjuster::rowEdge(Coords* c) const {
  int32_t* v = c->v;
  if (!c->fixed[kR1] && v[kR1] >= src_.row1) {
    // The top edge lies in the block, the area runs on past its last row.
    if (v[kR1] + dr_ <= v[kR2]) v[kR1] += dr_;
    return true;
  }
  if (c->fixed[kR2]) return true;
  if (v[kR2] > src_.row2) {
    if (delete_ && v[kR2] >= dst_.row1) v[kR2] = dst_.row1 - 1;
  } else if (v[kR2] + dr_ >= v[kR1]) {
    v[kR2] += dr_;  // the bottom edge lies in the block
  }
  return true;
}

// The same rules on columns; adjustCoords calls it only when the move has no row part.
bool xlsReferenceAdjuster::columnEdge(Coords* c) const {
  int32_t* v = c->v;
  if (!c->fixed[kC1] && v[kC1] >= src_.col1) {
    if (v[kC1] + dc_ <= v[kC2]) v[kC1] += dc_;
    return true;
  }
  if (c->fixed[kC2]) return true;
  if (v[kC2] > src_.col2) {
    if (delete_ && v[kC2] >= dst_.col1) v[kC2] = dst_.col1 - 1;
  } else if (v[kC2] + dc_ >= v[kC1]) {
    v[kC2] += dc_;
  }
  return true;
}

bool xlsReferenceAdjuster::adjustCoords(xlsBook* book, int32_t s1, int32_t s2, Coords* c,
                                        bool* cut) const {
  *cut = false;
  if (s1 > s2 && s2 >= 0) std::swap(s1, s2);
  // The whole sheet span has to lie in the block's sheets: a reference over sheets 1..3 is left
  // alone by a move on sheet 2.
  const bool onSource = book == src_.book && s1 >= src_.sheet1 && s2 <= src_.sheet2;
  const bool onDestination = book == dst_.book && s1 >= dst_.sheet1 && s2 <= dst_.sheet2;
  if (!onSource && !onDestination) return false;
  const bool sameSheets =
      src_.book == dst_.book && src_.sheet1 == dst_.sheet1 && src_.sheet2 == dst_.sheet2;
  int32_t* v = c->v;
  const int32_t before[4] = {v[0], v[1], v[2], v[3]};
  const bool allColumns = v[kC1] == 0 && v[kC2] == colMax_;
  const bool allRows = v[kR1] == 0 && v[kR2] == rowMax_;

  bool rowsOverlap = false, rowsInside = false, colsOverlap = false, colsInside = false;
  // A block over all rows takes in the rows of a reference even when they are fixed, so a free
  // formula's absolute column still follows inserted columns while its relative row stays.
  if (src_.row1 == 0 && src_.row2 == rowMax_) {
    rowsOverlap = rowsInside = true;
  } else if (!c->fixed[kR1] && !c->fixed[kR2] && !(v[kR1] > src_.row2 || v[kR2] < src_.row1)) {
    rowsOverlap = true;
    rowsInside = v[kR1] >= src_.row1 && v[kR2] <= src_.row2;
  }
  if (src_.col1 == 0 && src_.col2 == colMax_) {
    colsOverlap = colsInside = true;
  } else if (!c->fixed[kC1] && !c->fixed[kC2] && !(v[kC1] > src_.col2 || v[kC2] < src_.col1)) {
    colsOverlap = true;
    colsInside = v[kC1] >= src_.col1 && v[kC2] <= src_.col2;
  }

  if (onSource) {
    if (rowsInside && colsInside) {
      // The reference lies in the moved block and follows it; a coordinate
      // pushed off the grid cuts it.
      static const int32_t kOrder[4] = {kR1, kR2, kC1, kC2};
      for (int32_t k : kOrder) {
        if (c->fixed[k]) continue;
        const bool row = k == kR1 || k == kR2;
        const int64_t moved = static_cast<int64_t>(v[k]) + (row ? dr_ : dc_);
        v[k] = static_cast<int32_t>(moved);
        if (moved < 0 || moved > (row ? rowMax_ : colMax_)) {
          *cut = true;
          break;
        }
      }
    } else if (rowsInside && colsOverlap && !colsInside) {
      // An edge can follow only a straight sideways move within the same sheets; a move with a row
      // part would tear the area apart, so no edge is moved then.
      if (dr_ == 0 && !allColumns && sameSheets) columnEdge(c);
    } else if (colsInside && rowsOverlap && !rowsInside) {
      if (dc_ == 0 && !allRows && sameSheets) rowEdge(c);
    }
  }
  const bool firstPhase = !sameFour(v, before);

  // A reference that has just followed the block now lies in the destination and would be cut here
  // as overwritten, so this phase is only for those the first one left unchanged.
  if (onDestination && !firstPhase && !*cut) {
    const bool rowsFree = !c->fixed[kR1] && !c->fixed[kR2];
    const bool colsFree = !c->fixed[kC1] && !c->fixed[kC2];
    const bool proceed = (rowsFree || (dst_.row1 == 0 && dst_.row2 == rowMax_)) &&
                         (colsFree || (dst_.col1 == 0 && dst_.col2 == colMax_));
    if (proceed) {
      const bool rowsWithin = dst_.row1 <= v[kR1] && v[kR2] <= dst_.row2;
      const bool colsWithin = dst_.col1 <= v[kC1] && v[kC2] <= dst_.col2;
      if (rowsWithin && colsWithin) {
        *cut = true;  // only overwritten or deleted cells
        return true;
      }
      // Deleting rows 5 and 6 gives a destination starting at row 5. An area 3..6 misses the
      // source (from 7), so its end is trimmed here to 4, the row before the destination.
      if (delete_ && colsWithin) {
        if (v[kR1] >= dst_.row1 && v[kR1] <= dst_.row2)
          v[kR1] = dst_.row2 + 1;
        else if (v[kR1] < dst_.row1 && v[kR2] >= dst_.row1 && v[kR2] <= dst_.row2)
          v[kR2] = dst_.row1 - 1;
      } else if (delete_ && rowsWithin) {
        if (v[kC1] >= dst_.col1 && v[kC1] <= dst_.col2)
          v[kC1] = dst_.col2 + 1;
        else if (v[kC1] < dst_.col1 && v[kC2] >= dst_.col1 && v[kC2] <= dst_.col2)
          v[kC2] = dst_.col1 - 1;
      }
    }
  }
  // A whole-row reference keeps its full width. Deleting column 0 on a grid up to column 255
  // (destination 0..254) trims its first column to 255 above, and this sets it back to 0.
  if (allColumns) v[kC1] = 0, v[kC2] = colMax_;
  if (allRows) v[kR1] = 0, v[kR2] = rowMax_;
  return !sameFour(v, before) || *cut;
}

// Changes nothing itself but reports through write, which may alter the very formula being walked.
// That works because a token is not read again after its write and none is added or removed.
template <typename Write>
void xlsReferenceAdjuster::forEachChange(const xlsFormula& formula, xlsBook* book, int32_t sheet,
                                         Write&& write) {
  // Relative parts are stored as positions at the formula's base cell; they
  // resolve against the cell, before the move when the cell moved.
  const int32_t resolveRow = baseRow_ - (moved_ ? dr_ : 0);
  const int32_t resolveCol = baseCol_ - (moved_ ? dc_ : 0);
  for (size_t i = 0; i < formula.tokens.size(); ++i) {
    const xlsToken& t = formula.tokens[i];
    if (!isReference(t.code)) continue;
    int32_t s1 = sheet, s2 = sheet;
    if (t.code == kPtgRef3d || t.code == kPtgArea3d) {
      if (t.sheet1 < 0) continue;  // its sheets are gone (#REF!)
      s1 = t.sheet1;
      s2 = t.sheet2 < 0 ? t.sheet1 : t.sheet2;
    } else if (sheet < 0) {
      continue;
    }
    const bool single = isSingleCell(t.code);
    const int32_t stored[4] = {t.row1, t.col1, single ? t.row1 : t.row2,
                               single ? t.col1 : t.col2};
    Coords c;
    for (int32_t k = 0; k < 4; ++k) {
      // Bits 0 to 3 of relFlags mark the first row, first column, last row and last column as
      // relative; a single cell uses the first two for both corners.
      const int32_t bit = single ? (k & 1) : k;
      c.rel[k] = (t.relFlags & (1 << bit)) != 0;
      c.fixed[k] = c.rel[k] && noCell_;
      const bool row = (k & 1) == 0;
      if (!c.rel[k]) {
        c.v[k] = stored[k];
      } else {
        const int64_t offset =
            static_cast<int64_t>(stored[k]) - (row ? formula.baseRow : formula.baseColumn);
        // The mask wraps a position over the grid's edge, which works only while the maxima are
        // one below a power of two: with rowMax_ 65535, offset -3 at row 1 gives 65534.
        c.v[k] = static_cast<int32_t>((offset + (row ? resolveRow : resolveCol)) &
                                      (row ? rowMax_ : colMax_));
      }
    }
    // A whole-column (whole-row) reference spans the grid's rows (columns),
    // whatever the grid it was written for.
    if ((t.relFlags & 16) != 0 && !single) c.v[kR1] = 0, c.v[kR2] = rowMax_;
    if ((t.relFlags & 32) != 0 && !single) c.v[kC1] = 0, c.v[kC2] = colMax_;
    const int32_t resolved[4] = {c.v[0], c.v[1], c.v[2], c.v[3]};
    // Corners in order (a stored area may have them reversed).
    bool swapped[2] = {false, false};
    for (int32_t axis = 0; axis < 2; ++axis) {
      const int32_t a = axis, b = axis + 2;
      // The relative flags keep their places in the token, so corners are swapped only when both
      // have the same flag; otherwise a position would be stored under the wrong kind.
      if (c.v[a] > c.v[b] && c.rel[a] == c.rel[b] && !c.fixed[a] && !c.fixed[b]) {
        std::swap(c.v[a], c.v[b]);
        swapped[axis] = true;
      }
    }
    bool cut = false;
    adjustCoords(book, s1, s2, &c, &cut);
    int32_t written[4];
    if (cut) {
      write(i, true, written);
      continue;
    }
    for (int32_t k = 0; k < 4; ++k) {
      const bool row = (k & 1) == 0;
      // Keeping the stored value saves a wrapped relative part from counting as a change. When the
      // cell moved, relative parts are recomputed even if their target stayed.
      if (c.v[k] == resolved[k] && !swapped[k & 1] && (!c.rel[k] || !moved_)) {
        written[k] = stored[k];  // the same cell, stored as it was
      } else if (c.rel[k]) {
        // Say a formula with baseRow 10 moved from row 10 to 12. A target staying at row 3 is now
        // stored as 3 - 12 + 10 = 1; a target that moved from row 11 to 13 gives 11 again and is
        // not reported.
        written[k] = c.v[k] - (row ? baseRow_ : baseCol_) + (row ? formula.baseRow : formula.baseColumn);
      } else {
        written[k] = c.v[k];
      }
    }
    if (sameFour(written, stored)) continue;
    write(i, false, written);
  }
}

namespace {
// Writes a change into a token: #REF! for a cut reference, else the new
// corners.
void WriteChange(xlsToken* e, bool single, bool cut, const int32_t* written) {
  if (cut) {
    // The token is replaced one for one, so indexes into the list stay right; its parentheses are
    // kept and the rest is reset.
    const uint8_t parens = e->parens;
    *e = xlsToken();
    e->code = kPtgErr;
    e->parens = parens;
    e->number = kRefErrorCode;
    return;
  }
  e->row1 = written[kR1];
  e->col1 = written[kC1];
  e->row2 = single ? written[kR1] : written[kR2];
  e->col2 = single ? written[kC1] : written[kC2];
}
}  // namespace

std::unique_ptr<xlsFormula> xlsReferenceAdjuster::adjust(const xlsFormula& formula, xlsBook* book,
                                                         int32_t sheet) {
  std::unique_ptr<xlsFormula> copy;
  forEachChange(formula, book, sheet, [&](size_t i, bool cut, const int32_t* written) {
    if (!copy) copy = CopyTokens(formula);
    xlsToken& e = copy->tokens[i];
    WriteChange(&e, isSingleCell(e.code), cut, written);
  });
  // The typed tokens belong to the old chain; the manager lays them anew.
  if (copy) copy->typed.clear();
  return copy;
}

bool xlsReferenceAdjuster::adjustCellFormulaInPlace(xlsFormula* formula, xlsBook* book,
                                                    int32_t sheet, int32_t row, int32_t col,
                                                    bool moved, bool* cut) {
  baseRow_ = row;
  baseCol_ = col;
  noCell_ = false;
  moved_ = moved;
  bool changed = false;
  *cut = false;
  forEachChange(*formula, book, sheet, [&](size_t i, bool cutHere, const int32_t* written) {
    changed = true;
    *cut = *cut || cutHere;
    xlsToken& e = formula->tokens[i];
    WriteChange(&e, isSingleCell(e.code), cutHere, written);
  });
  return changed;
}

std::unique_ptr<xlsFormula> xlsReferenceAdjuster::adjustCellFormula(const xlsFormula& formula,
                                                                    xlsBook* book, int32_t sheet,
                                                                    int32_t row, int32_t col,
                                                                    bool moved) {
  baseRow_ = row;
  baseCol_ = col;
  noCell_ = false;
  moved_ = moved;
  return adjust(formula, book, sheet);
}

std::unique_ptr<xlsFormula> xlsReferenceAdjuster::adjustFreeFormula(const xlsFormula& formula,
                                                                    xlsBook* book, int32_t sheet) {
  // With no cell, relative parts resolve from row 0, column 0 and are marked fixed, so no rule
  // shifts them.
  baseRow_ = baseCol_ = 0;
  noCell_ = true;
  moved_ = false;
  return adjust(formula, book, sheet);
}

bool xlsReferenceAdjuster::adjustArea(xlsBook* book, int32_t sheet, int32_t* row1, int32_t* col1,
                                      int32_t* row2, int32_t* col2, bool* cut) {
  Coords c;
  c.v[kR1] = *row1, c.v[kC1] = *col1, c.v[kR2] = *row2, c.v[kC2] = *col2;
  for (int32_t k = 0; k < 4; ++k) c.rel[k] = c.fixed[k] = false;
  for (int32_t a = 0; a < 2; ++a)
    if (c.v[a] > c.v[a + 2]) std::swap(c.v[a], c.v[a + 2]);
  adjustCoords(book, sheet, sheet, &c, cut);
  // An area cut as overwritten keeps its coordinates, so the result can be false while *cut is
  // true. A reversed area counts as changed once its corners are ordered.
  const bool changed =
      c.v[kR1] != *row1 || c.v[kC1] != *col1 || c.v[kR2] != *row2 || c.v[kC2] != *col2;
  *row1 = c.v[kR1], *col1 = c.v[kC1], *row2 = c.v[kR2], *col2 = c.v[kC2];
  return changed;
}
