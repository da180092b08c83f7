// KwpTableSelection: table editing and cell-selection state of the document:
// the table styles and their application, and the cells waiting to be
// refitted. The document clears it and hands it the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"

class KwpCell;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpObjRing;
class KwpRow;
class KwpCellAddr;
class KwpTable;
class KwpTableStyleList;
class KwpTableStylePart;
class KwpPage;
class KwpView;
class KrPainter;

// A stroke of the table pen: its two ends (device pixels as the view fills
// them), the row and cell index of its start cell and of the cell under its
// end, what it draws and how, and the cells an erase merged away.
// An edge of cells: at `at` (a y for bottoms, an x for right edges) from
// `from` to `to`, in one part.
struct KwpEdgeRun {
  const KwpTable* part;
  int32_t at, from, to;
};
// Edges merged into runs: sorted, and touching or overlapping pieces of one
// part and one line joined.
std::vector<KwpEdgeRun> KwpMergeEdgeRuns(std::vector<KwpEdgeRun> edges);

struct KwpTablePenStroke {
  int32_t x1 = 0, y1 = 0;
  int32_t x2 = 0, y2 = 0;
  int32_t startRow = 0, startCellIndex = 0;
  int32_t currentRow = 0, currentCellIndex = 0;
  KwpCell* startCell = nullptr;    // borrowed
  KwpCell* currentCell = nullptr;  // borrowed
  // 0 none, 1 vertical line, 2 horizontal line, 3 diagonal from top-left,
  // 4 diagonal from top-right, 6 all four sides.
  uint8_t kind = 0;
  // 0 erase, 1 draw, 2 restyle an existing line.
  uint8_t mode = 0;
  uint8_t nearSide = 0;  // snapped to the left or top edge
  std::vector<KwpCell*> removed;  // borrowed
};

// What a press on the handles of a block hit: kind 21 a corner (code 5 the
// focus's, 4 the anchor's), 17 the side handle, 19 the bottom handle; the
// frame hit and the press point in screen pixels.
struct KwpHandleHit {
  uint8_t kind = 0;
  int32_t code = 0;
  KwpFrame* frame = nullptr;  // borrowed
  int32_t x = 0, y = 0;
};

// A block of cells by number: per ring the index of its row (whole rows
// counted over the parts of the table), the index of its first cell in that
// row and its number of cells; the block flag it is restored with.
struct KwpTableSelectionSnapshot {
  struct Ring {
    int32_t row = 0;
    int32_t cell = 0;
    int32_t count = 0;
  };
  int32_t blockFlag = 1;
  std::vector<Ring> rings;
};

class KwpTableSelection {
 public:
  KwpTableSelection() = default;
  ~KwpTableSelection();
  KwpTableSelection(const KwpTableSelection&) = delete;
  KwpTableSelection& operator=(const KwpTableSelection&) = delete;

  // Back to the state after opening: no current table, no block, no cells
  // to refit.
  void clear();

  // ---- the current table and block (KwpTableSelection.cpp) ----
  KwpTable* currentTable() const { return m_pCurrentTable; }
  int32_t currentTableId() const { return m_nCurrentTableId; }
  void selectTable(KwpTable* table);
  // Forgets the current table, ending a block first.
  void leaveTable();
  bool hasBlock() const { return m_nBlock != 0; }
  void setBlockFlag(int32_t value);
  // The running number: answered, remembered as the current one, advanced.
  int32_t nextNumber();
  // Ends the block: the flag is cleared and the rings destroyed. Without
  // keepView the view must be there (else nothing happens, 0).
  int32_t endBlock(bool keepView);
  // A part about to be removed: the current table and the block's first
  // and last part move to the part before it; a block whose ends lie in it
  // is ended.
  void forgetPart(KwpTable* part);
  // A cell about to be destroyed leaves the block and the refit list.
  void forgetCell(KwpCell* cell);
  KwpDoc* document() const;

  // ---- the parts next to a part, read from the text (KwpTableChain.cpp) ----
  // When the table's frame flows with the text: the table of the object
  // character right after (previous: right before) the frame's anchor in
  // the document text, when that character anchors a table frame of the
  // same table id; null otherwise. (KwpTable::nextPart reads on over the
  // anchors of other objects; this looks at the one character.)
  KwpTable* adjacentPart(KwpTable* table, bool previous) const;
  KwpTable* nextPart(KwpTable* table) const { return adjacentPart(table, false); }
  KwpTable* prevPart(KwpTable* table) const { return adjacentPart(table, true); }

  // ---- rows over the parts of a table (KwpTableCellCopy.cpp) ----
  // The next row, or the first row of a following part; null at the end.
  static KwpRow* nextRow(const KwpRow* row);
  // The previous row, or the last row of an earlier part.
  static KwpRow* prevRow(const KwpRow* row);
  // The index of the row counted over all parts from the first part's
  // first row; -1 for null or a row not found.
  static int32_t rowIndex(const KwpRow* row);
  // The steps back to the first row over all parts; -1 for null.
  static int32_t rowIndexFromStart(const KwpRow* row);
  // The rows of all parts, counted from the first part.
  static int32_t totalRowCount(KwpTable* table);
  // The cell's row index over all parts and its index in its row (-1 each
  // when not found).
  static void cellAddress(KwpCellAddr& out, const KwpCell* cell);

  // The table pen's stroke, made on first use (null when it cannot be);
  // setting one destroys the stroke held before (null only destroys it).
  KwpTablePenStroke* penStroke();
  void setPenStroke(KwpTablePenStroke* stroke);

  // A border or handle drag: its kind (0 none, 1 selection handle, 2 row
  // border, 3 column border), the gesture state (0 armed, 1 moving, 2 no
  // drag, 3 corner extension, 4 and 5 whole-column and whole-row extension,
  // 6 re-anchoring), the column-drag variant, its coordinates in document
  // units and page, and the cells whose border moves.
  struct Drag {
    int32_t kind = 0;
    int32_t gesture = 2;
    int32_t scope = 0, mode = 0;
    int32_t start = 0, position = 0, lower = 0, upper = 0;
    KwpPage* page = nullptr;     // borrowed
    int32_t pageNumber = 0;      // the page's number when the drag began
    KwpCell* cell = nullptr;     // borrowed
    KwpCell* second = nullptr;   // borrowed
  };
  Drag& drag() { return m_drag; }
  const Drag& drag() const { return m_drag; }
  // The block's ends kept across a key extension.
  KwpCell* savedAnchor() const { return m_pSavedAnchor; }
  KwpCell* savedFocus() const { return m_pSavedFocus; }
  void saveEnds() {
    m_pSavedAnchor = m_pAnchorCell;
    m_pSavedFocus = m_pFocusCell;
  }
  // The table the insert-pending-table command makes: width and height
  // modes, width and least height (all 0 until set).
  struct PendingSize {
    int32_t widthMode = 0, heightMode = 0, width = 0, minHeight = 0;
  };
  PendingSize& pendingSize() { return m_pending; }
  // The cell range a table-drawing drag selects: the side it started on
  // (1 the start side, pointer action 3; 0 otherwise), whether the range
  // is ready, its start and end points (twips on the current page), the
  // row and column found for the start point and the start cell.
  struct CellRange {
    uint8_t side = 0;
    uint8_t ready = 0;
    KrPoint start;
    KrPoint end;
    int32_t row = -1;
    int32_t column = -1;
    KwpCell* startCell = nullptr;  // borrowed
  };
  CellRange& cellRange() { return m_cellRange; }
  // Rows and columns of the next table the view creates.
  int32_t m_nNextRows = 1;
  int32_t m_nNextColumns = 1;

  // Block states of buildRings: 4 whole columns, 5 whole rows, 7 whole
  // table (the stored parts and rectangle are used); others build the
  // rectangle from the anchor and focus cells.
  enum : int32_t { kBlockColumns = 4, kBlockRows = 5, kBlockTable = 7 };
  // One ring of cell frames per selected row, from the first part to the
  // last: a cell is taken when its frame meets the selection rectangle and
  // its top lies inside it (every cell for the whole table).
  void buildRings(int32_t state);
  void clearRings();
  const std::vector<KwpObjRing*>& rings() const { return m_rings; }
  void computeRowArea();
  void computeColumnArea();
  bool selectWholeTable();
  bool selectRows(KwpCell* cell, KwpCell* other);
  bool selectColumns(KwpCell* cell, KwpCell* other);
  // The rectangle becomes the bounds of the selected frames; the anchor the
  // first selected cell, the focus the last.
  bool recomputeBounds();
  // With a block in a table that flows over parts: the cells that continue
  // a cut cell (piece states 2 and 3) leave the rings (an emptied ring goes)
  // and the bounds, anchor and focus are taken from what stays, so that a
  // join merging those pieces keeps the block.
  void dropContinuedPieces();
  // The block's first and last part become the parts of its anchor and
  // focus cells, the earlier first.
  void followBlockEnds();
  KwpCell* anchorCell() const { return m_pAnchorCell; }
  KwpCell* focusCell() const { return m_pFocusCell; }
  KwpTable* firstPart() const { return m_pFirstPart; }
  KwpTable* lastPart() const { return m_pLastPart; }
  // The selection rectangle: x from the first part's frame left, y from its
  // top, continuing over the following parts.
  const KrRect& selectionRect() const { return m_rect; }
  // Where a part's rows start in the rectangle's y (the heights of the
  // parts from the first part up to it); 0 for a part outside.
  int32_t partOffset(const KwpTable* part) const;
  // A block whose frames fill its rectangle exactly (cached).
  bool isRectangular();
  bool isWholeTable() const;
  bool isWholeRows();
  bool isWholeColumns();
  // 1 no current table, 2 no block, 6 whole table, 4 whole rows, 5 whole
  // columns, 3 any other block.
  int32_t getShape();
  // After a drag: anchor first, the rectangle from the two ends, the
  // rectangular cache refreshed and the focus chosen again from the last
  // part's rings (the lowest, then the outermost, selected cell).
  void normalize();
  // True without a block; else whether the first selected row (and the row
  // below the last selected one, when there is one) fill their table's
  // width; false with fewer than two selected rows.
  bool spansFullRows() const;
  // Whether the block's cells line up in columns (several rows) or touch in
  // one row, when a selected cell reaches below the next row; sets the
  // row-spans byte for such a cell.
  bool isColumnAligned();
  // Whether a cell of the first ring has the cell's left and right, both
  // taken from their table frames' left edges.
  bool sameColumnAsFirstRing(const KwpCell* cell) const;
  bool rowSpans() const { return m_nRowSpans != 0; }
  // Ends the block and puts the caret at the end of the anchor cell's text.
  bool endBlockToCaret();
  // A block of the one cell (null: the block's anchor, else the caret's
  // cell); the caret leaves its mode. 0 when there is no cell.
  int32_t selectCell(KwpCell* cell);
  // Ends a block back into the caret, or makes the caret's cell a block.
  int32_t toggleCellSelection();
  // The cell of the caret's frame while the caret is in a cell (editedCell:
  // only while it edits there, mode 1).
  KwpCell* caretCell() const;
  KwpCell* editedCell() const;
  // Takes the caret out of its cell mode; the caret's cell, or null.
  KwpCell* endCaretCellMode();
  // Shows the caret again without a block, hides it with one.
  void restoreCaret();
  // Commands 8 (with a block) and 9 are allowed while a cell is edited.
  bool allowsCommand(int32_t command) const;
  // Whether two cell frames belong to tables of one id, each found through
  // the first anchor in the body text of its page that holds it.
  bool sameTableOnPages(const KwpFrame* a, const KwpFrame* b) const;
  // The cells that lie just below the selected cells (whose top lies on a
  // selected bottom edge, within its run; in the next part when the block
  // reaches its part's bottom), and those just right of them (whose left
  // lies on a selected right edge, within its run). Selected cells are left
  // out; appended in table order.
  void collectCellsBelowRings(std::vector<KwpCell*>* out) const;
  void collectCellsRightOfRings(std::vector<KwpCell*>* out) const;
  // The cell frame of the current table's chain under a point of a page
  // (page twips; a null page: any part), the first the view's frame hit
  // test accepts; *pos (when given) receives the view's text hit there
  // (cleared when the cell has no placed line). Null without a view or a
  // current table, or when no cell frame holds the point.
  KwpFrame* cellFrameHit(const KwpPage* page, int32_t x, int32_t y, struct KwpTextPos* pos) const;
  // True when the frame is the anchor's, the focus's or a selected one.
  bool findInSelection(const KwpFrame* frame) const;
  // The cell at (row, cell) counted over the chain of the current table.
  KwpCell* cellAt(int32_t row, int32_t cell) const;
  // The first piece of a split cell; null for a whole cell.
  KwpCell* findFirstPiece(KwpCell* cell) const;
  static bool isCellOfTableFrame(const KwpFrame* tableFrame, const KwpFrame* cellFrame);
  // The graphic attributes of the first selected cell's frame (the caller
  // owns them); null without a block or rings (KwpTableCreate.cpp).
  class KwpGrapAttr* firstCellGraphicAttributes() const;
  // A new table frame on page with rows x columns equal cells filling the
  // rectangle (clamped to the page, at least one default character tall),
  // its table carrying tableId; null for no rows or columns, more than
  // 65,536 rows or 2,048 columns, or when memory fails.
  static KwpFrame* createTableFrame(KwpDoc* doc, class KwpPage* page, int32_t tableId,
                                    const KrRect& rect, int32_t rows, int32_t columns);

  // ---- row and column lines (KwpTableGridLines.cpp) ----
  // Recomputes the lines of the current table's chain: row tops and cell
  // left edges relative to their part's frame, y continuing over the parts
  // (a later part's copy of the header rows left out), closed by the
  // chain's height and the table's width. With `clean`, cells without
  // width are destroyed and whole cells' specified heights clamped to
  // their frames. Both lists are empty without a current table.
  void buildGridLines(bool clean);
  // After an edit inside one part: cleans that part's cells as
  // buildGridLines(true) would and leaves the lines to be recomputed when
  // next read, so that an edit does not walk the whole chain.
  void refreshGridLinesAfterEdit(KwpTable* part);
  const std::vector<int32_t>& rowLines() const {
    ensureGridLines();
    return m_rowLines;
  }
  const std::vector<int32_t>& columnLines() const {
    ensureGridLines();
    return m_columnLines;
  }
  // Where a part's rows start on the row lines' y; -1 for a part outside
  // the current chain.
  int32_t chainOffset(const KwpTable* part) const;
  // The indices of the row lines at the cell's top and bottom over the
  // chain (a piece is taken from its first piece, whose bottom reaches
  // through its later pieces); true when both are lines, else the missing
  // index is -1.
  bool cellRowLineSpan(KwpCell* cell, int32_t* topIndex, int32_t* bottomIndex) const;

  // ---- caret moves between cells (KwpTableCaretMoves.cpp) ----
  // Directions: 2, 3 previous and next cell (over rows); 4, 8 the row
  // above; 5, 9 the row below; 6, 7 previous and next cell in the row.
  static bool canMove(const KwpCell* cell, int32_t direction);
  // The first cell over `cell`'s left edge from `row` upwards (downwards),
  // continuing in the earlier (later) parts.
  static KwpCell* cellAbove(KwpRow* row, const KwpCell* cell);
  static KwpCell* cellBelow(KwpRow* row, const KwpCell* cell);
  // Each puts the caret into the target cell and answers it; null (and
  // the caret stays) without one.
  // With allowLeave, a move past the first (last) cell of a flowing table
  // is offered to the view; the backward one not taken there leaves a
  // table that opens the first page's body text for its anchor position.
  KwpCell* moveToPrevCell(KwpCell* cell, bool allowLeave);
  KwpCell* moveToNextCell(KwpCell* cell, bool allowLeave);
  KwpCell* moveToPrevCell(KwpCell* cell) { return moveToPrevCell(cell, false); }
  KwpCell* moveToNextCell(KwpCell* cell) { return moveToNextCell(cell, false); }
  KwpCell* moveToRowStart(KwpCell* cell);
  KwpCell* moveToRowEnd(KwpCell* cell);
  KwpCell* moveToColumnTop(KwpCell* cell);
  KwpCell* moveToColumnBottom(KwpCell* cell);
  // The row above (below): the caret keeps its x as nearly as the target
  // line allows. With allowLeave, from the first (last) row of a flowing
  // table the caret leaves it for the line before (after) its anchor line,
  // and null is answered.
  KwpCell* moveUp(KwpCell* cell) { return moveUp(cell, false); }
  KwpCell* moveDown(KwpCell* cell) { return moveDown(cell, false); }
  KwpCell* moveUp(KwpCell* cell, bool allowLeave);
  KwpCell* moveDown(KwpCell* cell, bool allowLeave);

  void setView(KwpView* view) { m_pView = view; }
  KwpView* view() const { return m_pView; }

  // ---- table styles (KwpTableStyleApply.cpp) ----
  // The 36 built-in styles, made on first use; null without memory.
  KwpTableStyleList* styles();
  // Applies style `id` to the whole chain of the table's parts with the
  // option bits (negative: the style's own); 1 when applied, 0 when
  // refused (no rows, an unknown id).
  int32_t applyTableStyle(KwpTable* table, int32_t id, int32_t options = -1);
  void applyWholeTablePart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table);
  void applyHeaderRowPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table);
  void applyLastRowPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table);
  // Odd (or even) row bands counted over the chain.
  void applyOddBandPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table,
                        bool withHeader, bool withLastRow);
  void applyEvenBandPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table,
                         bool withHeader, bool withLastRow);
  void applyBandPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table, bool odd,
                     bool withHeader, bool withLastRow);
  void applyFirstColumnPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table);
  // ---- cell refit (KwpTableRefit.cpp) ----
  void addToRefit(KwpCell* cell);
  void clearRefit() {
    m_refit.clear();
    m_nRefitNext = 0;
  }
  // Gives every listed cell the height its text needs, its row and the
  // rows below following; empties the list. Runs under the time slice: a
  // spent slice leaves the rest listed and the next call resumes there.
  // True when a row changed height. `paginating`: the cells are measured
  // against ten page heights (the pages are being made).
  bool refitCells(bool redraw, bool paginating = false);
  // Where the next refitCells starts in the list (0 unless a spent slice
  // stopped the last one).
  size_t refitResumesAt() const { return m_nRefitNext; }
  // Refits one cell alone (the list is emptied first).
  bool refitCell(KwpCell* cell, bool redraw);
  // A refit with redraw in the editing views (kinds 1 and 3) ends in the
  // redraw or re-pagination of its first cell's table
  // (KwpTable::redrawOrRepaginate). While redraws are held (layout refits a
  // cell it is laying out), the table is only remembered; releasing the
  // last hold leaves it pending, and flushRedraw runs it once layout has
  // finished. A suppression count keeps refits from asking at all.
  void holdRedraws() { ++m_nRedrawHold; }
  void releaseRedraws() {
    if (m_nRedrawHold > 0) --m_nRedrawHold;
  }
  bool redrawsHeld() const { return m_nRedrawHold > 0; }
  // The frame id of the table waiting for its redraw (0 none).
  int32_t pendingRedraw() const { return m_nPendingRedraw; }
  // Redraws or re-paginates the waiting table; 1 when done, 0 when there
  // was none (or it is gone), or redraws are still held.
  int32_t flushRedraw();
  int32_t m_nRedrawSuppressed = 0;

  // Refits the cells holding a nested table, outwards; true when a row
  // changed.
  bool refitEnclosingCells(KwpDoc* doc, KwpFrame* tableFrame);
  // Once after a document was opened: every table frame not prepared yet
  // is mirrored when right to left, loses rows without cells and has its
  // cells laid out and refitted (at most about 400 cells, 200 of several
  // lines, per table). The number of tables prepared; firstChanged, when
  // given, receives the first body line (in text order) holding a table
  // whose rows the refit changed, null when none changed.
  int32_t prepareTablesAfterLoad(KwpDoc* doc, KwpLine** firstChanged = nullptr);

  // The cells the last style application changed (continuation pieces
  // left out), in table order.
  const std::vector<KwpCell*>& cellsToRefit() const { return m_refit; }

  // ---- tables, rows and blocks by number (KwpTableFind.cpp) ----
  // Whole rows: rows holding a cell that is not the continuation of a cell
  // cut at a page break (piece states 2 and 3); they are the rows the table
  // has once its parts are joined. Counted over the chain from its first
  // part; -1, null or 0 when not found.
  static bool isWholeRow(const KwpRow* row);
  static int32_t wholeRowIndex(const KwpRow* row);
  static KwpRow* wholeRowAt(KwpTable* table, int32_t index);
  static int32_t wholeRowCount(KwpTable* table);
  // The row of that index over all rows of the chain; null past the end.
  static KwpRow* rowAt(KwpTable* table, int32_t index);
  // The block by number, and the block rebuilt from such numbers in the
  // current table (rows that do not exist end it); false without a current
  // table, entries or a cell.
  KwpTableSelectionSnapshot snapshotBlock() const;
  // The same with the whole rows before `part` known as `partBase`: rows
  // of that part are numbered without walking the parts before it.
  KwpTableSelectionSnapshot snapshotBlock(const KwpTable* part, int32_t partBase) const;
  bool restoreBlock(const KwpTableSelectionSnapshot& snapshot);
  // The rows are about to leave the table: nothing here names their cells.
  void forgetRows(const std::vector<KwpRow*>& rows);
  // The table current without a block (grid lines rebuilt); 0 when the
  // frame is no table frame of that id.
  int32_t selectTable(int32_t tableId, KwpFrame* tableFrame);
  int32_t selectTableOfCellFrame(KwpFrame* frame);
  bool selectTableById(int32_t tableId);
  // Ends a block and puts the caret at the start of the cell's text, its
  // table current; false without a text line.
  bool putCaretInCell(KwpCell* cell);
  // The caret at the start of the cell (whole row, cell index) of the
  // current table: the frame's id, or -1 for an index past the end.
  int32_t putCaretInCellAt(int32_t row, int32_t cell);
  bool hasExactHeightCell() const;
  // Whether a cell of the rings (the block's when null) is cut over pages.
  bool hasSplitPieces(const std::vector<KwpObjRing*>* rings) const;
  void listAllCellsForRefit(KwpTable* table);
  // The union of the selected frames; false unless the block lies in one
  // part.
  bool selectedBounds(KrRect* out) const;
  // The row line at the cell's top and the column line at its left (the
  // smaller line for a value between two); false for another table.
  bool cellGridAddress(KwpCell* cell, KwpCellAddr* out) const;

  // ---- rows and columns (KwpTableRowsColumns.cpp) ----
  // where 0 columns left, 1 columns right, 2 rows above, 3 rows below of
  // the block (or the caret's cell), count per selected row or column.
  bool insertRowsOrColumns(int32_t where, int32_t count);
  // what 0 the selected rows, 1 the selected columns.
  bool deleteRowsOrColumns(int32_t what);
  // The part of a table over several parts holding every cell of the
  // block (or the caret's cell) when deleting its rows can stay inside
  // that part: no piece in the band, a row left in the part, no header
  // rows counted there; else null.
  KwpTable* localRowBand();
  // 4 the whole table, 1 whole rows or columns, 2 whole rows only, 3 whole
  // columns only, 0 nothing.
  int32_t getDeleteKind();
  bool deleteWholeTable();
  // Pastes the texts of a copied table's cells into the block, or from the
  // caret's cell on (the table grows to take them).
  bool pasteTableIntoCells(KwpDoc* doc, KwpTable* source);
  // The rings become the band of columns the first ring covers (its frames
  // must touch): in every row the cells meeting it.
  void selectColumnBand();
  // Cells about to be destroyed: nothing here names them.
  void forgetCellsOf(const std::vector<KwpCell*>& cells);
  bool growForPaste(int32_t rows, int32_t columns);
  void pasteCellContents(KwpTable* source);

  // ---- merge, split and new tables (KwpTableMerge.cpp) ----
  bool mergeSelectedCells();
  // The cells of the rings merged into the first; null when refused.
  KwpCell* mergeCellsOfRings(KwpDoc* doc);
  // Every selected cell into rows x columns cells (at most 50 new cells).
  bool splitCells(int32_t rows, int32_t columns);
  // A table of rows x columns flowing with the text at the position: 2
  // refused, 0 done. widthMode 0 the text column, 1 the frame's width, 2
  // `width`; heightMode 1 at least `minHeight`. *paraMark: a paragraph
  // mark was added after the anchor. styleId 1..36 styles it.
  int32_t insertTableAtCaret(KwpDoc* doc, int32_t tableId, int32_t rows, int32_t columns,
                             int32_t widthMode, int32_t heightMode, int32_t width,
                             int32_t minHeight, const KwpTextPos& at, int32_t* paraMark,
                             int32_t styleId);
  // The table the state was set up for (m_nNextRows x m_nNextColumns) at
  // the caret: 0 done, 2 refused.
  int32_t insertPendingTable(KwpDoc* doc, int32_t mode, int32_t paraMark, int32_t styleId);
  // Templates filled from comma-separated UTF-8 fields.
  bool fillCalendarTable(const char* text);
  bool fillSampleTable(const char* text);

  // ---- heights, widths and spacing (KwpTableSizes.cpp) ----
  // mode 1 equal heights, 2 equal widths, 3 both: 1 changed, 0 not.
  int32_t equalizeCells(int32_t mode);
  int32_t applyEqualize(int32_t mode);
  int32_t equalRowHeight(KwpRow* first, KwpRow* last);
  void setRowHeights(KwpRow* first, KwpRow* last, int32_t height, bool setSpecified);
  void equalizeWidths();
  bool hasEqualHeights();
  bool hasEqualWidths() const;
  // The cells of the current table spaced `spacing` apart (the frame
  // grows with the gaps); false without a table.
  bool setCellSpacing(int32_t spacing);
  // The cell's column set to `width`: mode 0 exactly, 1 at least what the
  // content needs, 2 what the content needs. The width used, 0 when nothing
  // changed.
  int32_t setCellWidth(KwpCell* cell, int32_t width, int32_t mode);
  // The cell's column, and the table with it, widened to at least `width`
  // and what the content needs.
  void widenCellToFit(KwpCell* cell, int32_t width);
  // Widens the cell's column when an object of that rectangle is wider than
  // the cell's text area.
  void fitObjectInCell(KwpCell* cell, const KrRect& object);

  // ---- style commands (KwpTableStyleCommands.cpp) ----
  // A style by id with its own options, or the table's style again with
  // other options, as one undo step; false (no step) for an unknown id or
  // a table without rows. The option bits of a style (0 when unknown).
  bool applyTableStyleWithUndo(KwpTable* table, int32_t styleId, bool recordUndo);
  bool restyleWithOptions(KwpTable* table, int32_t options, bool recordUndo);
  int32_t styleOptionsOf(KwpTable* table, int32_t styleId);

  // ---- borders and fills (KwpTableBorderCommands.cpp) ----
  class KwpTableBorderSettings* buildBorderSettings(const std::vector<KwpObjRing*>& rings,
                                                   int32_t* mask);
  int32_t getUniformBorder(int32_t* fill, int32_t* colour, int32_t unused, int32_t* mask,
                           int32_t* style);
  // Fills the host's border status record (68 bytes); 1, or 0 without cells.
  int32_t getBorderStatus(uint8_t* record);
  bool applyBorderCommand(int32_t flags, int32_t mask, int32_t code, int32_t width,
                          int32_t colour, int32_t fill);
  bool applyBorderStatus(int32_t flags, uint32_t packed, int32_t unused, const int32_t colours[8],
                         int32_t fill);
  // 5 line type, 6 width, 7 fill colour, 8 colour of the block's edges.
  bool setCellAttribute(int32_t attribute, int32_t value);
  void applySettingsToRings(const std::vector<KwpObjRing*>& rings,
                            const class KwpTableBorderSettings& settings);
  class KwpTableBorderSettings* commonCellBorders(const std::vector<KwpObjRing*>& rings);
  void collectCellsAboveRing(std::vector<KwpCell*>* out, const KwpObjRing* ring) const;
  void collectCellsLeftOfRings(std::vector<KwpCell*>* frames, std::vector<KwpCell*>* cells) const;

  // ---- selection marks for the host (KwpTableMarks.cpp) ----
  // Writes the engine's selection-marks record for the block, or clears it.
  void publishMarks();
  void publishPenStroke();
  // Screen corners and table extents (eight values); 1 when written.
  int32_t blockScreenExtents(int32_t* out);
  // The hit kinds 21 (corners), 17 (side handle), 19 (bottom handle).
  int32_t hitTestCornerHandles(struct KwpHandleHit* hit);
  int32_t hitTestEdgeHandles(struct KwpHandleHit* hit);
  // Screen rectangles of the selected cells on visible pages as int16
  // quadruples (saturated), at most capacity / 4 of them: the number.
  int32_t selectedCellRects(int16_t* out, int32_t capacity);
  int32_t countVisibleSelected();

  // ---- border drags (KwpTableBorderDrag.cpp) ----
  // The zone of the current table under a point of a page (document
  // units): 5 the cell-selection zone inside a cell's left edge, 3 a cell's
  // right border, 2 its bottom border, 1 above the first row (column
  // selection), 0 left of a row (row selection), 4 inside the cell; -1 and
  // a null cell for none.
  int32_t hitTestTable(KwpPage* page, KwpCell** cell, int32_t x, int32_t y);
  // Starts the drag whose kind, scope and mode are set (kind 2 the cell's
  // bottom border, 3 its right edge, or the left edge of the first column
  // of a right-to-left table): start, position and limits; the guide is
  // drawn with `guide` when given. False (gesture 2) when refused.
  bool beginBorderDrag(KwpView* view, KwpPage* page, KwpCell* cell, KrPainter* guide);
  // Moves the drag to a screen point, clamped to its limits; outside the
  // visible rectangle the view scrolls toward the point instead. False
  // without a drag page or current table.
  bool moveBorderDrag(KrPainter* guide, int32_t x, int32_t y);
  // Draws the guide in XOR (drawn twice at one place it is gone again).
  void drawDragGuide(KrPainter* painter, KwpPage* page);
  // Whether the drag page is still the document's page of that number (a
  // page that went, or moved, ends the drag: its pointer is not used).
  bool dragPageLive();
  // The guide of a running drag, drawn once over a freshly painted screen.
  void drawRunningDragGuide(KrPainter* painter);
  // The guide's lines in screen pixels (left, top to right, bottom).
  void dragGuideLines(std::vector<KrRect>* lines) const;
  // A column position within 3 pixels of a left or right edge of a cell
  // just above the block's anchor or below its focus takes that edge.
  int32_t snapColumnEdge(int32_t x) const;
  int32_t leftEdgeUpperLimit(const KwpCell* cell) const;
  int32_t rightEdgeUpperLimit(const KwpCell* cell) const;
  int32_t rightEdgeLowerLimit(const KwpCell* cell) const;
  // The column edge at the drag start moves by dx: every cell edge on it
  // (moveColumnEdge), everything from it rightwards, widening the table
  // (shiftColumnEdges), the edges right of it in proportion, the table's
  // right edge kept (scaleColumnEdges), or the selected cells' edge with
  // their neighbours (moveSelectedCellsEdge: false, nothing moved, when the
  // move would cut a cell spanning the edge). Moved cells go on the refit
  // list.
  void moveColumnEdge(int32_t dx);
  void shiftColumnEdges(int32_t dx);
  void scaleColumnEdges(int32_t dx);
  bool moveSelectedCellsEdge(int32_t dx);
  // Whether the cell's row may grow by delta on the page.
  bool cellGrowthFits(KwpDoc* doc, KwpPage* page, KwpCell* cell, int32_t delta) const;
  // The row of the cell changes height by delta (a shrink no further than
  // the cells' text allows); the cells ending at the new edge keep it as
  // their specified height.
  bool changeRowHeight(KwpDoc* doc, KwpCell* cell, int32_t delta);
  bool setCellHeight(KwpCell* cell, int32_t height);
  // Applies a running drag as one undo step (the guide erased with `guide`
  // for a pointer call): 1 done or nothing to do, 0 refused.
  int32_t commitBorderDrag(KrPainter* guide, int32_t x, int32_t y, bool fromPointer);
  // Arrow keys 37..40 with a block: the focus cell's right (left, right)
  // or bottom (up, down) border moves by a keyboard step, the table's
  // right edge kept; 1 when done.
  int32_t resizeByKey(int32_t key);

  // ---- copies (KwpTableCopies.cpp) ----
  // A new table (the caller owns it, outside any frame) of the block's
  // cells with their text, made rectangular: bottoms reach the next row,
  // gaps get empty cells like their neighbours. *bounds receives the
  // rectangle the cells fill (page units of the source). A block over
  // several parts joins them first. Null without a block or memory.
  KwpTable* copySelectionAsTable(KwpDoc* doc, KrRect* bounds);

  // ---- the table pen (KwpTablePen.cpp) ----
  // 0 off, 1 the pen draws table lines (and draws new tables off a table),
  // 2 it erases them.
  int32_t penMode() const { return m_nPenMode; }
  void setPenMode(int32_t mode) { m_nPenMode = mode; }
  // The line a tap at the point (page twips) refers to; its kind.
  int32_t pickPenTarget(KwpTablePenStroke* stroke, KwpPage* page, int32_t x, int32_t y);
  // A pointer action of the pen (0 press, 1 move, 2 release; screen
  // pixels): 1 when the pen took it.
  int32_t penPointer(int32_t action, int32_t x, int32_t y);
  // The stroke a drag over a cell has drawn and no release has ended yet,
  // applied to its table as the pen's release would (1 when the table
  // changed); the stroke is dropped either way.
  int32_t applyPendingEdit();
  // Drops the pending stroke, the table left as it is.
  void dropPendingEdit();
  // Whether a press of the pen started a stroke or a table drawing that
  // its release has not ended yet.
  bool penGestureRunning() const {
    return m_bDrawing != 0 || (m_pPenStroke != nullptr && m_pPenStroke->startCell != nullptr);
  }

  // ---- keys and pointer over cells (KwpTableKeys.cpp) ----
  int32_t handleKey(int32_t key);
  KwpCell* moveByKey(int32_t key);
  int32_t extendByKey(int32_t key);
  int32_t pointerDown(KwpCell* cell);
  // A corner handle of the block was grabbed (the anchor's or the
  // focus's): the other corner stays and the grabbed one follows the
  // pointer (extending state). 0 without a block or for a cell that is
  // neither end.
  int32_t beginCornerDrag(KwpCell* grabbed);
  int32_t pointerMove(KwpCell* cell, bool end);
  int32_t pointerExtend(KwpFrame* frame);
  int32_t extendTo(bool rebuild, KwpCell* cell, bool fromKeys);
  void rebuildBlock(bool flag);
  // Tab (shift: back) in a cell: the caret into the next (previous) cell;
  // true when it moved.
  bool tabToCell(bool back);
  // The line the pen draws: its stored line code, width and colour.
  int32_t penLineCode() const { return m_nPenLineCode; }
  int32_t penLineWidth() const { return m_nPenLineWidth; }
  int32_t penLineColour() const { return m_nPenLineColour; }
  void setPenLine(int32_t code, int32_t width, int32_t colour) {
    m_nPenLineCode = code;
    m_nPenLineWidth = width;
    m_nPenLineColour = colour;
  }
  int32_t dragState() const { return m_nDragState; }
  void setDragState(int32_t s) { m_nDragState = s; }

 private:
  template <typename Pred>
  void dropCells(Pred gone);
  bool selectRowsOrColumns(KwpCell* cell, KwpCell* other, bool rows);
  // The grid lines: computed again when stale (KwpTableGridLines.cpp).
  void ensureGridLines() const {
    if (m_bGridLinesStale) computeGridLines();
  }
  void computeGridLines() const;
  void cleanGridPart(KwpTable* part);

  KwpView* m_pView = nullptr;           // borrowed
  KwpTable* m_pCurrentTable = nullptr;  // borrowed
  int32_t m_nCurrentTableId = -1;
  CellRange m_cellRange;
  int32_t m_nBlock = 0;
  KwpTable* m_pFirstPart = nullptr;  // borrowed: the block's first and last part
  KwpTable* m_pLastPart = nullptr;
  KwpCell* m_pAnchorCell = nullptr;  // borrowed: the block's ends
  KwpCell* m_pFocusCell = nullptr;
  int32_t m_nCounter = 0;
  int32_t m_nCurrentNumber = 0;
  uint8_t m_nBlockMode = 0;
  std::vector<KwpObjRing*> m_rings;  // owned
  KrRect m_rect;
  int32_t m_nRectangular = -1;  // -1 not known yet
  uint8_t m_nRowSpans = 0;
  KwpTableStyleList* m_pStyles = nullptr;  // owned
  std::vector<KwpCell*> m_refit;           // borrowed
  // The row and column lines, computed again when read after
  // m_bGridLinesStale is set.
  mutable std::vector<int32_t> m_rowLines;     // sorted, distinct
  mutable std::vector<int32_t> m_columnLines;  // sorted, distinct
  mutable bool m_bGridLinesStale = false;
  size_t m_nRefitNext = 0;                 // where an interrupted refit resumes
  KwpTablePenStroke* m_pPenStroke = nullptr;  // owned
  Drag m_drag;
  KwpCell* m_pSavedAnchor = nullptr;  // borrowed
  KwpCell* m_pSavedFocus = nullptr;   // borrowed
  PendingSize m_pending;
  int32_t m_nRedrawHold = 0;
  int32_t m_nPendingRedraw = 0;
  KwpDoc* m_pRedrawDoc = nullptr;  // borrowed: the document of that table
  int32_t m_nDragState = 0;  // pointer gesture over cells (KwpTableKeys.cpp)
  int32_t m_nPenMode = 0;
  int32_t m_nPenLineCode = 257, m_nPenLineWidth = 0, m_nPenLineColour = 0;
  // A table-drawing drag off a table: its page and screen start.
  KwpPage* m_pDrawPage = nullptr;  // borrowed
  int32_t m_nDrawX = 0, m_nDrawY = 0;
  uint8_t m_bDrawing = 0;
  // The undo step a merge made (settled once the merge is done).
  class KwpUndoTableBand* m_pMergeBand = nullptr;  // borrowed: the history owns it
};
