// KwpTableCode: the operations on the document model's tables that layout
// and the frame searches need (cells in reading order, rows and their
// continuations in the next part of a split table). Every call goes through
// one object so that tests can stand in for the tables; the base class
// answers from the model's table records (KwpTable).
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;

class KwpTableCode {
 public:
  KwpTableCode() = default;
  virtual ~KwpTableCode() = default;
  KwpTableCode(const KwpTableCode&) = delete;
  KwpTableCode& operator=(const KwpTableCode&) = delete;

  static KwpTableCode& current();
  // Borrowed; null restores the default.
  static void install(KwpTableCode* code);

  // ---- cells (the frames of type 16 that hold the cells' text) ----
  virtual KwpFrame* firstCellFrame(KwpFrame* table);
  virtual KwpFrame* lastCellFrame(KwpFrame* table);
  virtual KwpFrame* nextCellFrame(KwpFrame* cellFrame);
  virtual KwpFrame* prevCellFrame(KwpFrame* cellFrame);
  // The table frame (type 15) a cell frame belongs to.
  virtual KwpFrame* tableFrameOf(KwpFrame* cellFrame);
  // The cell of the same column in the previous row, or null.
  virtual KwpFrame* cellAbove(KwpFrame* cellFrame);
  // 1 or 2 when the cell continues in the next part of a split table.
  virtual int32_t cellContinuation(KwpFrame* cellFrame);
  // The cell frame that continues it in the next part of the table.
  virtual KwpFrame* continuingCell(KwpFrame* cellFrame);

  // The id that all parts of one split table share; 0 none.
  virtual int32_t tableId(KwpFrame* table);

  // ---- rows (splitting a table at the end of a frame) ----
  // A table frame without its table content is damaged.
  virtual bool hasRecord(KwpFrame* table);
  virtual int32_t rowCount(KwpFrame* table);
  // Gives a table without rows its smallest sound content.
  virtual void repairRows(KwpFrame* table);
  // 2 when the table may not be split across frames.
  virtual int32_t splitKind(KwpFrame* table);
  // The table of the line that a split at the frame's end works on: the
  // first one that may be cut, else the first inline table frame (which the
  // caller repairs or keeps whole); *index its position. Null when the line
  // anchors no inline table.
  virtual KwpFrame* splittableTable(KwpDoc* doc, KwpLine* line, int32_t* index);
  // The row at which the table must be split so that the rows above end at
  // or above `bottom` (page coordinates); -1 when no row of this table. A
  // row that crosses `bottom` and may break is cut into pieces first: its
  // lower pieces form the row answered.
  virtual int32_t findSplitRow(KwpFrame* table, int32_t bottom, int32_t mode);
  virtual int32_t rowBottom(KwpFrame* table, int32_t row);
  // The top of the first cell of a table (page coordinates).
  virtual int32_t firstCellTop(KwpFrame* table);
  // How far a continuation's rows start below its frame's top (the room
  // of its repeated header rows).
  virtual int32_t headerGap(KwpFrame* continuation);
  // Moves the cells of a table (not its frame) vertically.
  virtual void moveCells(KwpFrame* table, int32_t dy);
  virtual void moveCellsBy(KwpFrame* table, int32_t dx, int32_t dy);
  // A new continuation table frame on the page for the rows from `row`
  // (owned by the caller until it is anchored); null on failure.
  virtual KwpFrame* createContinuation(KwpDoc* doc, KwpPage* page, KwpFrame* table, int32_t row);
  // Moves the rows from `row` to the front of the continuation.
  virtual bool moveRowsToContinuation(KwpFrame* table, int32_t row, KwpFrame* continuation);
  // Moves rows of the continuation back while they fit in `room`: 0 none,
  // 1 rows came back, 3 try again with the room written back.
  virtual int32_t moveRowsBack(KwpFrame* table, KwpFrame* continuation, int32_t* room);
  // An emptied continuation is about to be deleted with its frame.
  virtual void removeContinuation(KwpFrame* continuation);
  // The row index in the table of a cell frame; -1 when not a cell of it.
  virtual int32_t rowOfCell(KwpFrame* table, KwpFrame* cellFrame);
  // The cell of the same row and column after rows moved, in `table`.
  virtual KwpFrame* cellAt(KwpFrame* table, int32_t row, int32_t column);
  virtual int32_t columnOfCell(KwpFrame* cellFrame);
  // After a cell's text was laid out again: the cell gets the height its
  // text needs and its row follows. True when the table changed height.
  virtual bool refitCell(KwpFrame* cellFrame);
  // After such a refit, once the cell's text is laid out: the table the
  // refit changed is redrawn, or re-paginated from its anchor when it
  // flows with the text. 1 when something was done.
  virtual int32_t flushRedraw(KwpDoc* doc);
  // The code of the first note reference (in text order: row by row, cell
  // by cell, line by line) in the first `rows` rows of the table; -1 when
  // they hold none.
  virtual int32_t firstNoteMark(KwpFrame* table, int32_t rows);
};
