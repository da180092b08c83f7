// Undo of table edits. A table command keeps the band of rows it is about
// to change: a copy of those rows (cells, frames with their ids, text,
// borders and fills) taken before the change, with where the band stands in
// the table (its first row and the rows after it, counted as whole rows
// over the parts of a table broken over pages) and the table's own fields.
// Undo and redo exchange the band the table holds now with the band kept,
// so one routine serves both and both restore exactly. Frames anchored in
// the text of a band (nested tables, pictures) leave the document with the
// band and come back with it.
//
// Rows are found again by number, never by pointer; the table by its id.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "kwp/base/KwpObject.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"

class KwpDoc;
class KwpFrameList;
class KwpRow;
class KwpView;

// Kinds of the table steps.
enum : int32_t {
  kKwpUndoTableTree = 2006,       // cell contents pasted
  kKwpUndoTableRows = 2011,       // rows or columns deleted
  kKwpUndoTableStructure = 2012,  // rows or columns inserted
  kKwpUndoTableRowSet = 2018,     // cells merged
  kKwpUndoTableCells = 2025,      // borders, fills, insets of cells
  kKwpUndoTableSplit = 2033,      // cells split
  kKwpUndoTableSnapshot = 2039,   // heights, widths, border drags
  kKwpUndoTableAdded = 2043,      // a table drawn with the pointer
  kKwpUndoTableInserted = 2056,   // a table inserted at the caret
  kKwpUndoTableBorders = 2062,    // lines drawn with the pen
  kKwpUndoCellFormat = 2063,      // lines erased, diagonals changed
  kKwpUndoTableStyle = 2087,      // the table's style
  kKwpUndoTableRemoved = 2125,    // a table's anchor removed
};

class KwpUndoTableBand : public KwpObject {
 public:
  KwpUndoTableBand() = default;
  ~KwpUndoTableBand() override;
  KwpUndoTableBand(const KwpUndoTableBand&) = delete;
  KwpUndoTableBand& operator=(const KwpUndoTableBand&) = delete;

  // A copy of the rows of `part` from index `first` to `last` (inclusive;
  // last < first: an empty band before row `first`), widened until no cell
  // from outside reaches into it and none inside reaches out. Null when the
  // band meets a cell cut over pages (join the table first), for a table
  // without id, or without memory.
  static KwpUndoTableBand* capture(KwpDoc* doc, KwpTable* part, int32_t first, int32_t last);
  // The same for an edit inside `part` that settles with settleInPart: the
  // rows outside the band are counted only on the side of the part nearer
  // an end of the chain; the other side is worked out when the record is
  // first applied.
  static KwpUndoTableBand* captureInPart(KwpDoc* doc, KwpTable* part, int32_t first, int32_t last);
  // The whole table (every row of every part).
  static KwpUndoTableBand* captureAll(KwpDoc* doc, KwpTable* table);
  // After the edit the record was made for: frames anchored only in the
  // kept rows (their cells were deleted) leave the document with them.
  void settle(KwpDoc* doc);
  // The same when the edit changed rows of the captured part only and no
  // layout ran since the capture: the band is found within that part.
  void settleInPart(KwpDoc* doc);
  // Exchanges the band in the document with the kept one: 1 done, 0 when
  // the table or the band cannot be found.
  int32_t exchange(KwpDoc* doc);

  // Whole rows over the chain before the band and after it.
  int32_t firstRow() const { return m_nFirstRow; }
  int32_t tailRows() const { return m_nTailRows; }
  int32_t rowCount() const { return static_cast<int32_t>(m_rows.size()); }
  int32_t tableId() const { return m_nTableId; }

 private:
  void settleRows(KwpDoc* doc, const std::vector<KwpRow*>& present);

  int32_t m_nTableId = -1;
  int32_t m_nFirstRow = 0;
  int32_t m_nTailRows = 0;
  int32_t m_nHeight = 0;  // band top to the tail's top
  // From the capture to settleInPart: the captured part. The whole rows of
  // that part before and after the band, and the band's whole rows after
  // the edit (-1 until settled).
  KwpTable* m_pCapturedPart = nullptr;  // borrowed
  int32_t m_nPartBefore = 0, m_nPartAfter = 0;
  int32_t m_nBandRows = -1;
  // A record of captureInPart knows one of m_nFirstRow and m_nTailRows
  // (the other is -1) and, while m_bRowsFromPart is set, numbers the
  // caret's and the block's rows from the captured part's first row.
  bool m_bRowsFromPart = false;
  static KwpUndoTableBand* captureBand(KwpDoc* doc, KwpTable* part, int32_t first, int32_t last,
                                       bool nearSide);
  // Both ends known again from the chain's whole-row count n.
  bool resolveEnds(int32_t n);
  std::vector<KwpRow*> m_rows;  // owned; cells' y relative to the band's top
  // The table's own fields.
  int32_t m_nStyleId = 0, m_nStyleOptions = 0, m_nFlags = 0, m_nHeaderRow = 0;
  int32_t m_nCellSpacing = 0;
  int32_t m_nFrameLeft = 0, m_nFrameRight = 0;
  KwpBorderSet m_borders;
  // Frames anchored in the kept rows while those rows are out of the
  // document, with the list each came from (1 the extra frames).
  KwpFrameList* m_pFrames = nullptr;  // owned
  std::vector<int32_t> m_extraIds;
  // The block and the caret's cell of the state the rows belong to.
  KwpTableSelectionSnapshot m_block;
  int32_t m_nCaretRow = -1, m_nCaretCell = -1;
};

// A table drawn as a floating object (kind 2043): undo takes its frame out
// of the document into the record, redo puts it back.
class KwpUndoTableAdded : public KwpObject {
 public:
  KwpUndoTableAdded() = default;
  ~KwpUndoTableAdded() override;
  KwpUndoTableAdded(const KwpUndoTableAdded&) = delete;
  KwpUndoTableAdded& operator=(const KwpUndoTableAdded&) = delete;

  static KwpUndoTableAdded* capture(KwpDoc* doc, KwpFrame* frame);
  int32_t takeOut(KwpDoc* doc);
  int32_t putBack(KwpDoc* doc);

 private:
  int32_t m_nFrameId = 0;
  int32_t m_nPageNumber = 0;
  KwpFrame* m_pFrame = nullptr;  // owned while it is out of the document
};

namespace KwpTableUndo {

// Pushes the record (made just before the change) as a step of the kind;
// without one, the history is dropped (undo is off then: nothing either).
// Answers the record, null when none was kept.
KwpUndoTableBand* record(KwpDoc* doc, int32_t kind, KwpUndoTableBand* band);
// Whether the engine settings keep undo steps.
bool enabled();
// The undo and redo routines of the table kinds: 1 done, 0 failed; *known
// false for a kind that is not a table kind.
int32_t apply(KwpDoc* doc, KwpView* view, int32_t kind, KwpObject* record, bool redo,
              bool* known);

}  // namespace KwpTableUndo
