// KwpTable: the content of a table frame (type 15). A table holds rows, a
// row holds cells, a cell owns one text frame (type 16) whose rectangle is
// the cell's rectangle in the same document coordinates as the table
// frame's. There is no column grid: merged cells are cells whose rectangles
// cover several others, and neighbours are found by exact edge equality.
// A table that flows with the text may be cut over pages into a chain of
// parts (one per page) sharing one table id; a cell cut by a page break has
// one piece per part (piece states 1, 2 ... 2, 3).
//
// Ownership: the table owns its rows, a row its cells, a cell its frame and
// its diagonal and auxiliary blocks. Parts do not own each other.
//
// Navigation never fails on a bad index or a null record: getRowAt and
// getCellAt answer null past the end and every caller checks.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/base/KwpObject.h"

class KrPainter;
class KwpCell;
class KwpDoc;
class KwpFrame;
class KwpObjRing;
class KwpLine;
class KwpLinkedText;
class KwpPage;
class KwpRow;
class KwpTable;
class KwpTableSelection;
class KwpTableStyle;
class KwpView;
struct KwpTablePenStroke;
struct KwpTextPos;
struct KwpCloneContext;

// One border line: three words, compared word by word.
struct KwpBorder {
  uint32_t colour;    // 0x00BBGGRR; kKwpNoColour means not drawn
  uint32_t lineType;  // dash kind in the low byte, compound kind in the second
  int32_t width;      // document units; 0 means no line

  void init() { set(0, 0x0101, 5); }
  void set(uint32_t c, uint32_t type, int32_t w) {
    colour = c;
    lineType = type;
    width = w;
  }
  void copyFrom(const KwpBorder& o) { *this = o; }
  bool equals(const KwpBorder& o) const {
    return colour == o.colour && lineType == o.lineType && width == o.width;
  }
  uint32_t dashKind() const { return lineType & 0xFF; }
  uint32_t compoundKind() const { return (lineType >> 8) & 0xFF; }
};

constexpr uint32_t kKwpNoColour = 0xFCFCFC;

// The four borders of a cell or a table: left, top, right, bottom.
class KwpBorderSet {
 public:
  KWP_ENGINE_HEAP_NEW
  KwpBorderSet() {
    for (KwpBorder& b : m_sides) b.init();
  }
  virtual ~KwpBorderSet() = default;
  KwpBorderSet(const KwpBorderSet&) = default;
  KwpBorderSet& operator=(const KwpBorderSet&) = default;
  void copyFrom(const KwpBorderSet& o) {
    for (int i = 0; i < 4; ++i) m_sides[i] = o.m_sides[i];
  }
  KwpBorder& left() { return m_sides[0]; }
  KwpBorder& top() { return m_sides[1]; }
  KwpBorder& right() { return m_sides[2]; }
  KwpBorder& bottom() { return m_sides[3]; }
  const KwpBorder& left() const { return m_sides[0]; }
  const KwpBorder& top() const { return m_sides[1]; }
  const KwpBorder& right() const { return m_sides[2]; }
  const KwpBorder& bottom() const { return m_sides[3]; }

  KwpBorder m_sides[4];
};

// The diagonal lines of a cell. Mask bit 0: top-right to bottom-left;
// bit 1: top-left to bottom-right.
struct KwpCellDiagonals {
  KwpBorder rising;   // top-right to bottom-left
  KwpBorder falling;  // top-left to bottom-right
  int32_t mask;
  void init() {
    rising.init();
    falling.init();
    mask = 0;
  }
  void copyFrom(const KwpCellDiagonals& o) { *this = o; }
};

// A cell address: a row index counted over all parts from the first part,
// and the cell's index in its row (-1 when not found).
class KwpCellAddr {
 public:
  KWP_ENGINE_HEAP_NEW
  KwpCellAddr() = default;
  virtual ~KwpCellAddr() = default;
  KwpCellAddr(const KwpCellAddr&) = default;
  KwpCellAddr& operator=(const KwpCellAddr&) = default;
  int32_t row = -1;
  int32_t cell = -1;
};

class KwpCell {
 public:
  KWP_ENGINE_HEAP_NEW
  KwpCell() : KwpCell(nullptr) {}
  explicit KwpCell(KwpRow* row);
  ~KwpCell();
  KwpCell(const KwpCell&) = delete;
  KwpCell& operator=(const KwpCell&) = delete;

  void insertAfter(KwpCell* newCell);
  void insertBefore(KwpCell* newCell);
  // The next cell; with wrap, the first cell of the next row at a row's end.
  KwpCell* nextCell(bool wrap) const;
  KwpCell* next() const { return m_pNext; }
  // The previous cell; with wrap, the last cell of the row before `row`.
  KwpCell* prevCell(KwpRow* row, bool wrap) const;
  // The number of cells before this one.
  int32_t getIndex() const;

  KwpTable* getTable() const;
  KwpFrame* getTableFrame() const;
  // The frame's rectangle; null without a frame.
  KrRect* getRect() const;
  int32_t getLeft() const;
  int32_t getTop() const;
  int32_t getRight() const;
  int32_t getBottom() const;
  void setLeft(int32_t v);
  void setRight(int32_t v);
  void setBottom(int32_t v);
  int32_t getHeight() const;
  int32_t getWidth() const;
  // The width the cell's content needs (its widest line, or with a limit it
  // passes, its widest unbreakable run); -1: no limit.
  int32_t contentWidth(int32_t limit) const;
  bool isSplitPiece() const { return m_nPieceState > 0; }
  bool exactHeight() const { return (m_nHeightFlags & 1) != 0; }
  // State flag bit 0: the specified height does not act as a minimum.
  bool heightIsMinimum() const { return (m_nStateFlags & 1) == 0; }
  void setHighlight(bool on);
  // Creates the block on demand; false without memory.
  bool setDiagonals(const KwpCellDiagonals* d);
  // A new cell frame (type 16) with the next frame id; null without memory.
  // From a source frame it stands on the source's page with the source's
  // vertical alignment, floating bits, outer margins and text insets (and
  // `rect`, or an empty rectangle); otherwise on `page` with an empty text.
  KwpFrame* createFrame(KwpDoc* doc, KwpPage* page, const KrRect* rect,
                        const KwpFrame* source = nullptr);
  // Copies from the source cell's frame (a frame made first when this cell
  // has none): with copyShape its shape format (copied for the source's
  // rectangle), with copyGeometry its page, text insets and rectangle;
  // always its writing direction and vertical alignment; with replaceText a
  // copy of its lines (objects anchored in them cloned) in place of this
  // frame's; with copyFirstCharacter the first line's paragraph records and
  // the first character's properties unless that character is special.
  // False when a copy could not be made (this cell keeps what it had).
  bool copyContentFrom(const KwpCell* source, bool replaceText, bool copyFirstCharacter,
                       bool copyGeometry, bool copyShape, const KrRect* rect,
                       const KwpCloneContext* textOptions);
  // With withContent copyContentFrom first; then the specified height,
  // diagonals (kept when the source has none) and borders; links and the
  // auxiliary block are cleared, row and piece state kept.
  bool copyFrom(const KwpCell* source, bool replaceText, bool copyFirstCharacter,
                bool copyGeometry, bool withContent, const KrRect* rect, bool copyShape,
                const KwpCloneContext* textOptions);
  // Makes this (new) cell equal to the source: diagonals, borders,
  // specified height, row and piece state; unlinked; a new frame of its own
  // on the source's page, with withContent the source's shape, geometry and
  // first character (not its text: one empty paragraph formatted as that
  // character, so the caret has a line to stand in).
  bool cloneFrom(const KwpCell* source, bool withContent);
  // Lays the cell frame's text out again.
  void relayout();
  // The smallest height the row may be given at this cell: its first (or
  // last) line's bottom with the insets and paragraph spacing, at least the
  // specified height acting as a minimum (bounded by the text height of the
  // frame anchoring a flowing table); 0 without lines. From the character
  // size: the line's measured height, the top inset and the size of the
  // line's first character in place of the line's bottom.
  int32_t getRequiredHeight(KwpDoc* doc, bool useFirstLine, bool fromCharacterSize = false) const;
  // Gives the marks of kind 2 with flags `kind` of a whole cell or a first
  // piece the counter's next values, nested tables included; only lines
  // changed since layout, holding objects or holding such marks are read.
  // Answers the line where the walk stopped (null when it read them all).
  KwpLine* renumberMarks(KwpDoc* doc, int32_t kind, int32_t* counter);
  // Joins the next piece of this cell into this one; false for whole cells.
  bool joinPiece(KwpCell* nextPiece);

  // ---- pieces over the part chain (KwpTableParts.cpp) ----
  // The piece identity: the frame's link word, or its id when that is 0.
  int32_t pieceKey() const;
  // The first piece of this cell in an earlier part; the cell itself when it
  // is whole or a first piece; null when the chain is broken.
  KwpCell* findMasterPiece() const;
  // The piece in state 1 or 2 before this one (states 2 and 3 only).
  KwpCell* findPrevPiece() const;
  // The piece in state 2 or 3 after this one (states 1 and 2 only).
  KwpCell* findNextPiece() const;
  // The first line of the cell's text: for a piece, of the first piece of
  // its chain that has lines (KwpTableChain.cpp).
  KwpLine* firstTextLine() const;
  // The last piece of a cut cell (the cell itself for a last piece; null
  // for a whole cell or a broken chain), and the last line of the cell's
  // text over its pieces (KwpTableFind.cpp).
  KwpCell* findLastPiece() const;
  KwpLine* lastTextLine() const;

  // ---- fields, in stored order ----
  KwpCell* m_pNext;
  KwpCell* m_pPrev;
  KwpFrame* m_pFrame;     // owned
  int32_t m_nPieceState;  // 0 whole, 1 first, 2 middle, 3 last piece
  int32_t m_nSpecHeight;
  KwpBorderSet m_borders;
  KwpCellDiagonals* m_pDiagonals;  // owned, KrFree
  void* m_pAux;                    // owned, KrFree
  KwpRow* m_pRow;
  uint8_t m_nHeightFlags;  // bit 0 exact height
  uint8_t m_nStateFlags;   // bit 0 height is no minimum; bit 2 highlighted
};

class KwpRow {
 public:
  KWP_ENGINE_HEAP_NEW
  KwpRow() { init(); }
  // A row of the table with n new cells (n < 1: none). Throws
  // std::bad_alloc when the heap refuses; the cells made so far are freed.
  KwpRow(KwpTable* table, int32_t n);
  ~KwpRow() { deleteCells(); }
  KwpRow(const KwpRow&) = delete;
  KwpRow& operator=(const KwpRow&) = delete;

  void init();
  void setCellList(KwpCell* cell);
  void insertAfter(KwpRow* newRow);
  void unlinkCell(KwpCell* cell);
  void deleteCells();
  int32_t getCellCount() const;
  KwpCell* getCellAt(int32_t i) const;
  KwpCell* lastCell() const;
  KwpRow* next() const { return m_pNext; }
  KwpRow* prev() const { return m_pPrev; }
  int32_t getMinCellHeight() const;
  // The first cell of `row` over the left edge of `ref` (same offset from
  // each cell's table frame), or the one with the same left and right.
  static KwpCell* cellAtX(const KwpRow* row, const KwpCell* ref);
  static KwpCell* cellInColumn(const KwpRow* row, const KwpCell* ref);
  // Appends the cells of the row in piece state 2 or 3, and those of every
  // row of the tables anchored in its cells' text (nested ones included).
  void collectContinuedCells(std::vector<KwpCell*>* out) const;

  // ---- fields, in stored order ----
  KwpRow* m_pPrev;
  KwpRow* m_pNext;
  KwpTable* m_pTable;
  KwpCell* m_pFirstCell;
};

// The stroke extensions that border resolution sets for the thick ends of a
// segment: one value per stroke of a multi-stroke line, at the start end and
// at the finish end.
struct KwpBorderStroke {
  int32_t start[3];
  int32_t finish[3];
};

// Frame flags6 bit of a table frame whose cells were prepared after loading
// (copied to every new part).
constexpr uint8_t kKwpTablePrepared = 0x40;

// A table anchored in a line of a cell (KwpTable::collectNestedTablesAt).
struct KwpNestedAnchor {
  KwpCell* cell;
  KwpLine* line;
  int32_t index;
  KwpTable* table;
};

// Side codes of a cell.
enum : int32_t { kKwpSideLeft = 1, kKwpSideTop = 2, kKwpSideRight = 4, kKwpSideBottom = 8 };

class KwpTable : public KwpObject {
 public:
  KwpTable();
  ~KwpTable() override;
  KwpTable(const KwpTable&) = delete;
  KwpTable& operator=(const KwpTable&) = delete;

  // Gives the table a document-unique id from the frame-id counter.
  void assignId(KwpDoc* doc);
  // A deep copy (rows, cells, cell frames with their own text and new ids;
  // a new table id when this one has one), outside any chain and without a
  // frame; null without memory. Objects anchored in the cells' text are not
  // copied: the copied anchors name the same frames.
  KwpTable* clone(KwpDoc* doc) const;
  // A copy of a cell frame with its own copy of the text (its lines and
  // their cells); a new id from the document, or the source's id without
  // one. Null without memory.
  static KwpFrame* copyCellFrame(KwpDoc* doc, const KwpFrame* source);
  // A copy of a cell (its frame as copyCellFrame makes it) owned by `row`,
  // unlinked; a copy of a row's cells in a new row without a table. Null
  // without memory.
  static KwpCell* copyCell(KwpDoc* doc, const KwpCell* cell, KwpRow* row);
  static KwpRow* copyRow(KwpDoc* doc, const KwpRow* row);
  // A frame without lines gets one empty paragraph (a paragraph mark of
  // the character record); false without memory or text.
  static bool addEmptyParagraph(KwpFrame* frame, uint16_t charProps, uint16_t paraIndex);
  // The cells' marks renumbered, rows in order (KwpCell::renumberMarks).
  void renumberMarks(KwpDoc* doc, int32_t kind, int32_t* counter);

  void setFirstRow(KwpRow* row);
  void unlinkRow(KwpRow* row);
  // Deletes the cells (cells of this table merged into the ones above
  // them) and every row left without cells.
  void removeMergedCells(const std::vector<KwpCell*>& cells);
  int32_t getRowCount() const;
  KwpRow* getRowAt(int32_t i) const;
  KwpRow* lastRow() const;
  KwpCell* firstCell() const;
  KwpCell* lastCell() const;
  // The table frame's rectangle (empty without a frame).
  KrRect getFrameRect() const;
  void setFrameRect(const KrRect& r);
  KwpPage* getPage() const;
  bool flowsWithText() const;
  KwpTable* firstPart();
  KwpTable* lastPart();
  KwpCell* cellAtPoint(int32_t x, int32_t y, KwpCellAddr& out) const;

  // ---- the part chain (KwpTableParts.cpp) ----
  // The height of the header rows measured on the first part: the lowest
  // bottom among the cells of the first m_nHeaderRow rows minus the top of
  // the first cell; 0 without header rows.
  int32_t getHeaderHeight();
  // Moves every cell frame of the row (of the rows from `row` on) by
  // (dx, dy) and puts it on `page` when given; with moveAnchored the
  // objects anchored in the cells' text follow (moveCells always).
  static void moveRowCells(KwpPage* page, KwpRow* row, int32_t dx, int32_t dy,
                           bool moveAnchored = true);
  static void moveCells(KwpPage* page, KwpRow* firstRow, int32_t dx, int32_t dy);
  // Moves the objects anchored in a text frame's lines by (dx, dy) and puts
  // them on `page` when given: a nested table with all its cells (and what
  // they anchor, down to a depth cap), other frames with what they anchor.
  static void moveAnchoredObjects(KwpFrame* frame, KwpPage* page, int32_t dx, int32_t dy,
                                  int32_t depth = 0);
  // Whether some cell's text anchors an object (m_nAnchorsInCells, looked
  // for when not known).
  bool cellsAnchorObjects();
  // Rows of `from` joining this part bring their objects with them.
  void takeAnchorHint(const KwpTable* from);
  // Moves the cells of a table frame's table, then puts the frame on the
  // page (its cells follow).
  static void moveTableFrame(KwpPage* page, KwpFrame* frame, int32_t dx, int32_t dy);
  // The cells whose vertical extent holds y, walking the rows from the last
  // to the first: mode 0 top <= y < bottom, else top < y <= bottom. Empty
  // when the table frame ends above y.
  static std::vector<KwpCell*> cellsAtY(const KwpTable* table, int32_t y, int32_t mode);

  // ---- the chain through the anchors in the text (KwpTableChain.cpp) ----
  // The adjacent part, read from the object characters next to this part's
  // anchor; null for a frame that does not flow with the text.
  KwpTable* nextPart(KwpDoc* doc);
  KwpTable* prevPart(KwpDoc* doc);
  KwpTable* adjacentPart(KwpDoc* doc, bool forward);
  // The first table part anchored in the object characters from (line,
  // index) on (back from it), continuing in the following (earlier) lines
  // of the list; the scan ends at the first other character. Only another
  // part of `start`'s table answers (any table when `start` is null); its
  // frame records where it was found. Going back, anchors of frames that are
  // gone are taken out of the text.
  static KwpTable* findAnchorAfter(KwpDoc* doc, KwpLine* line, int32_t index,
                                   const KwpTable* start);
  static KwpTable* findAnchorBefore(KwpDoc* doc, KwpLine* line, int32_t index,
                                    const KwpTable* start);
  // The anchor line of a frame searched over the pages of the shown page
  // set (its own page first); null when none holds it.
  static KwpLine* findFrameAnchorOnPage(KwpDoc* doc, KwpFrame* frame, int32_t* index);
  // A line holding nothing but the anchor of a table part: the part's frame
  // leaves the frame list (and, unless kept, the chain and the heap), the
  // line leaves the text. 1 when removed.
  static int32_t removePart(KwpDoc* doc, KwpLine* line, bool keepFrame);
  // Takes the anchor of a part out of `line` (its recorded anchor line when
  // null) at `index`, or where the line holds it, and removes the part as
  // above; the caret's offsets past it follow. 1 when removed.
  static int32_t removePartAnchor(KwpDoc* doc, KwpTable* part, KwpLine* line, int32_t index,
                                  bool keepFrame);

  // ---- layout support (KwpTableLayout.cpp) ----
  static bool canCellGrow(const KwpTable* table, const KwpCell* cell);
  static bool isFloating(const KwpTable* table);
  // Moves y (the page bottom on entry) to where the table may be cut, never
  // below `lowest`.
  static void findBreakPosition(KwpTable* table, KwpDoc* doc, int32_t* y, int32_t lowest,
                                bool onlyInsideFrame);
  // Text of the cell that waits for its first layout (its lines still at
  // the frame's top with no height, as an importer leaves them) is laid
  // out, so that a cut is looked for and made among lines that have their
  // places; text anchoring objects is left as it is. The cell keeps its
  // size. True when the text was laid out.
  static bool placeWaitingText(KwpDoc* doc, KwpCell* cell);
  // Whether some line of a frame's text anchors an object.
  static bool textAnchorsObjects(const KwpFrame* f);
  static KwpRow* removeRow(KwpTable* table, KwpRow* row);
  static bool getDimensions(const KwpTable* table, int32_t* rows, int32_t* columns);
  static bool mirrorColumns(KwpTable* table);
  // For a right-to-left table: the cell's horizontal extent reflected in
  // the table frame; false (nothing written) for other tables.
  bool mirroredCellEdges(const KwpCell* cell, int32_t* left, int32_t* right) const;
  // The body or notes frame holding the anchor of a flowing part (walking
  // out of nested tables), the holders' top and bottom insets added to
  // *insetSum; a lost anchor is searched again. Null when not anchored.
  static KwpFrame* anchorTextFrame(KwpTable* part, KwpDoc* doc, int32_t* insetSum);
  // The smallest specified minimum height of the first row, bounded by the
  // height of the frame anchoring the table.
  int32_t firstRowHeightLimit(KwpDoc* doc);
  // The smallest non-zero required height among the first row's cells.
  int32_t firstRowRequiredHeight(KwpDoc* doc);
  // A note reference numbered `number` in the cells' text (nested tables
  // searched too).
  bool containsNoteMark(KwpDoc* doc, int32_t number, int32_t depth = 0);
  // The room for the table's rows on its page (first) and on the next
  // column or page (next), less the repeated header rows; false when the
  // anchor, its frame, its page or a body area cannot be had.
  static bool availableHeights(KwpDoc* doc, KwpTable* table, int32_t* firstHeight,
                               int32_t* nextHeight);
  // Appends to `ring` the frames of the cells that cross the line at the
  // cell's bottom edge, from the row that starts there (or the cell's own
  // row); true as soon as their widths fill the table frame's width. *outRow
  // is the row the walk started at. Runs under the time slice.
  static bool collectCellsAcross(KwpTable* table, KwpObjRing* ring, KwpCell* cell, KwpRow** outRow);
  // The positions of the note reference marks in the cells' text, rows and
  // cells in order, nested tables included.
  void collectCellNoteMarks(KwpDoc* doc, std::vector<KwpTextPos>* out, int32_t depth = 0);

  // ---- border resolution (KwpTableBorders.cpp) ----
  // Drawn when the colour is not kKwpNoColour and width and line type are
  // non-zero.
  static bool isDrawable(const KwpBorder& b);
  // The segment rectangle of one side of a cell; `scale` is the view's
  // horizontal resolution times zoom (device pixels = length * scale /
  // 14,400,000). Thick ends leave the rectangle and set the stroke's
  // extensions; thin ends move the rectangle's ends. Other side codes give
  // the cell rectangle.
  static KrRect resolveBorder(const KwpCell* cell, int32_t side, int32_t scale,
                              KwpBorderStroke* stroke);
  // The border drawn on the edge a cell shares with its left neighbour.
  static const KwpBorder& sharedVerticalBorder(const KwpCell* neighbour, const KwpCell* cell);
  // The stronger of the upper cell's bottom and the lower cell's top border.
  static const KwpBorder& sharedHorizontalBorder(const KwpCell* upper, const KwpCell* lower);
  // Room for the horizontal lines inside the cells, as Word lays a row out:
  // each row's text starts below the line at its top (the wider of its own
  // top and the bottom of the cell above), and the last row's text ends
  // above its bottom line. Added to the cells' top and bottom text insets,
  // so a refitted row grows by the line widths. Called once by an importer
  // after the borders, insets and merges are set.
  void addHorizontalBorderRoom();
  // Corner tests of a top side at the table's outer edges.
  static bool leftWinsCorner(const KwpBorder& left, const KwpBorder& top);
  static bool rightLosesCorner(const KwpBorder& right, const KwpBorder& top);

  // ---- splitting and joining parts (KwpTableSplit.cpp) ----
  // A row's top (its first cell's) and its lowest cell bottom.
  static int32_t rowTop(const KwpRow* row);
  static int32_t rowBottom(const KwpRow* row);
  // The lowest cell bottom of a part (its frame's top without cells).
  static int32_t partBottom(const KwpTable* t);
  // Moves a frame's placed lines by dy (lines joined into an earlier piece
  // follow its own).
  static void shiftLines(KwpFrame* f, int32_t dy);
  // Cuts every cell that crosses y into an upper piece (the cell) and a
  // lower piece, which goes into the row starting at y (a new row when none
  // does); a new row of nothing but empty pieces (only slack below the cut)
  // is merged back into its cells. Answers the index of the first row at or
  // below y; kNothingToMove when the dropped row was all there was below
  // the cut; -1 when there is no row below or the heap refused (the pieces
  // cut so far stay consistent). cutRowCells is the row-start cut: each
  // line of a cut cell stays or moves by itself, its box tested against
  // the upper piece.
  enum : int32_t { kNothingToMove = -2 };
  int32_t cutRows(KwpDoc* doc, int32_t y);
  int32_t cutRowCells(KwpDoc* doc, int32_t y);
  // A new row of empty continuation pieces, as high as its first cell,
  // without heights of their own, is removed and each piece joined back
  // into its partner above, which goes on the refit list. True when it
  // went.
  bool dropEmptyPieceRow(KwpDoc* doc, KwpRow* row);
  // Prepares a cut for a part whose rows must end at `bottom`: the row
  // crossing it is cut inside its cells when it may break there, else it
  // moves whole (the second row moving whole is the row-start cut).
  // Answers the index of the first row that moves; 0 when the first row
  // would move whole, -1 when every row fits, kNothingToMove as cutRows.
  // dropSlack: as cutRows, a new row of empty pieces is merged back.
  int32_t splitRowFor(KwpDoc* doc, int32_t bottom, bool dropSlack = false);
  // Cuts the table of `tableFrame` into itself and the part of `newFrame`
  // (an empty part after it in the chain): in kSplitAtRowStart mode before
  // its second row, otherwise where its rows may break at or above y. The
  // rows from the cut on go to the front of the new part; for a table in
  // the body text (anchorFrame of type 2) the note of the first note
  // reference among them is re-placed; the refit list is refitted;
  // *movedRows (when given) receives how many rows moved. 1 when
  // the cut was made or only slack lay below it, 0 when nothing was cut.
  enum : int32_t { kSplitAtRowStart = 2 };
  static int32_t splitAt(KwpDoc* doc, KwpFrame* anchorFrame, KwpFrame* tableFrame,
                         KwpFrame* newFrame, int32_t y, int32_t mode,
                         int32_t* movedRows = nullptr);
  // The code of the first note reference (mark kind with flags 1) in the
  // text of the first `rows` rows, in text order; -1 when none.
  int32_t firstNoteMark(KwpDoc* doc, int32_t rows);
  // The first table the line anchors that may be cut: an inline table
  // frame with a table whose placement kind is not 2; with `fit`, only one
  // starting above availableBottom with room for its first row's least
  // height, the tables nested in its cells cut at availableBottom on the
  // way. *index receives its position in the line (-1 when none).
  static KwpFrame* findSplittableTable(KwpDoc* doc, KwpLine* line, int32_t availableBottom,
                                       int32_t* index, bool fit);
  // The text height of the frame holding the table's anchor line
  // (INT32_MAX when it is not anchored).
  int32_t anchorAreaHeight() const;
  // For a later part of a table in the body text that repeats header rows:
  // how far its rows start below its frame's top, leaving room for the
  // copy of the header rows (0 when the header and its first row do not
  // both fit in the text area).
  int32_t headerGap();
  // A new part after this one in the chain, in a new table frame on `page`
  // (owned by the caller until it is anchored); null without memory. The
  // frame takes `rect` (a negative left or top edge moved to 0 keeping the
  // size, an inside-out rectangle flattened to zero width or height), or
  // without one this part's rectangle with zero height.
  KwpFrame* createNextPart(KwpDoc* doc, KwpPage* page, const KrRect* rect = nullptr);
  // Puts a new part's frame into the text after the part anchored at
  // (anchor, index): the frame flows with the text, joins the document's
  // frames and its anchor starts a new line after that anchor (which takes
  // the rest of the anchor's line). Answers the new line; null (the frame
  // out of the frame list again, still the caller's) when the line could
  // not be made.
  static KwpLine* insertPartAnchor(KwpDoc* doc, KwpFrame* part, KwpLine* anchor, int32_t index);
  void unlinkPart();
  // Moves the rows from `index` on to the front of the next part: they
  // start at its frame's top (below the header copy's gap), its own rows
  // move down, pieces of one cell that meet are joined.
  bool prependRows(int32_t index, KwpTable* next, KwpDoc* doc);
  // Takes whole rows from the front of the next part while they fit in
  // *room (lowered by what came back); a row group that does not fit and
  // may break is cut where its lines leave off within the room, and its
  // upper part comes back. 1 when rows came back, else 0.
  int32_t pullBackRows(KwpTable* next, int32_t* room, KwpDoc* doc);
  // Whether the rows from `from` through `through` may be cut: no exact
  // height among their cells, and rows of the table may grow.
  bool mayBreakRows(const KwpRow* from, const KwpRow* through) const;
  // Joins the pieces of one cell that meet in this part (first pieces in
  // the rows from `from` up to `through`, their partners up to `through`
  // inclusive; null: the whole part); answers how many.
  int32_t joinPieces(KwpDoc* doc, KwpRow* from = nullptr, KwpRow* through = nullptr);

 private:
  // dropSlack: a new row of empty pieces goes back (kNothingToMove).
  int32_t cutAt(KwpDoc* doc, int32_t y, bool rowStart, bool dropSlack);

 public:

  // ---- new tables (KwpTableCreate.cpp) ----
  // A new table of rows x columns cells dividing *rect (row height and
  // column width by integer division; the rectangle's bottom and right
  // then drop the remainders). Error 1 and null for counts or sizes below
  // 1 (or a grid of more than 2^22 cells), unless allowEmpty asks for an
  // empty table then; error 2 and null when memory fails. Without
  // noLayout, the first line of each row's first cell is placed for the
  // frame's vertical alignment and the row's other cells follow; with
  // setHeight every cell's specified height is the row height.
  static KwpTable* createGrid(KwpDoc* doc, KwpPage* page, KrRect* rect, int32_t rows,
                              int32_t columns, bool noLayout, bool allowEmpty, int32_t* error,
                              bool setHeight);
  // Gives the cells of a new row frames from `left`, each `columnWidth`
  // wide and `rowHeight` high; false when a frame cannot be had.
  static bool createRowCells(KwpDoc* doc, KwpPage* page, KwpRow* row, int32_t top, int32_t left,
                             int32_t rowHeight, int32_t columnWidth, int32_t columns,
                             bool alignText, bool setHeight);
  // A new cell frame (type 16) with the normalised rectangle on the page;
  // null without memory.
  static KwpFrame* createCellFrame(KwpDoc* doc, KwpPage* page, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom);
  // Writes the four insets into every cell frame.
  static void setCellInsets(KwpTable* table, int32_t left, int32_t top, int32_t right,
                            int32_t bottom);
  // Scales every cell of a table frame into the new rectangle (single-
  // precision ratios, products truncated); each cell's specified height
  // becomes its new height and it is refitted. False for a frame narrower
  // or lower than 1.
  static bool scaleToRect(KwpFrame* frame, const KrRect& rect, bool redraw);
  // A table content for the table frame made from a table record: its rows
  // and cells copied with their text onto the frame's page and place, its
  // outer rectangle and placement bits; its id the record's, or with newId
  // the editing state's next number. Null when it cannot be made.
  static KwpTable* createFromTemplate(KwpDoc* doc, KwpFrame* frame, const KwpTable* templ, bool newId);
  // A table whose first cell shows no border (the pen erased its lines) is
  // removed from the text in the editing view, with a paragraph mark left
  // alone on its line, as one undo step: 1 when removed.
  static int32_t eraseInvisibleTable(KwpDoc* doc, KwpTable* table);

  // ---- tables nested in cells (KwpTableNested.cpp) ----
  // The tables anchored in lines that cross y in the part's cells whose
  // extent holds y: a part whose rows can move is listed; a leftover part
  // of one empty cell leaves the text. One level: a nested cut collects its
  // own nested tables.
  static void collectNestedTablesAt(KwpDoc* doc, std::vector<KwpNestedAnchor>* out,
                                    KwpTable* part, int32_t y);
  // Cuts the tables nested in the part's cells at y (less the line's room
  // below the table and the holding cell's bottom inset); the cut cells are
  // laid out again. Answers how many were cut.
  static int32_t splitNestedTables(KwpDoc* doc, KwpTable* part, int32_t y);
  // Cuts the table anchored at (anchor, index) at y: its rows from the cut
  // on go to the part anchored at the start of the next line (a new part in
  // a new line when there is none). 1 when rows moved.
  static int32_t splitNestedPart(KwpDoc* doc, KwpLine* anchor, int32_t index, int32_t y);
  // 0 for a part of one row of one cell without lines (an earlier piece of
  // that cell then ends), else 1.
  static int32_t hasMovableFirstRow(KwpDoc* doc, KwpTable* part);
  // Lowers *height by the bottom insets of the nested table frame and of
  // the cells holding it, `levels` levels out.
  static void reduceByEnclosingInsets(KwpDoc* doc, KwpFrame* tableFrame, KwpFrame* cellFrame,
                                      int32_t* height, int32_t levels = 64);

  // ---- joining parts (KwpTableJoin.cpp) ----
  // Appends the parts after `first` up to `last` (null: the whole chain)
  // to it: their rows follow its rows, continuation pieces join their
  // masters, the emptied parts and their anchors leave the text. 1 when
  // joined, 0 for null input, a first part without rows or a `last` that
  // does not follow `first`.
  static int32_t joinParts(KwpDoc* doc, KwpTable* first, KwpTable* last);
  // Appends the rows of the next part to this part (pieces of one cell
  // joined, nested parts meeting in a joined cell joined too) and removes
  // the next part with its anchor; answers the height added (0 for null
  // input, a next part that does not follow or has no rows).
  static int32_t appendNextPart(KwpDoc* doc, KwpTable* part, KwpTable* next);
  // Joins the continuation pieces (states 2 and 3) of `row`, a row moved
  // below the rows holding their earlier pieces, with those pieces (nested
  // parts meeting in a joined cell join too); the joined pieces leave the
  // row. The merged earlier pieces go to *merged once each, or without
  // `merged` are laid out again from the last to the first. Answers how
  // many pieces joined.
  // The first split piece among the rows from firstRow on (tables anchored
  // in their cells searched too) whose frame's piece link, or its id when
  // the link is 0, is frameId; *nestedTable (when given) receives the table
  // holding it. Anchors of frames that are gone leave the text on the way.
  static KwpCell* findPieceCell(KwpRow* firstRow, int32_t frameId, KwpDoc* doc,
                                KwpTable** nestedTable);
  static int32_t mergeMovedPieces(KwpDoc* doc, KwpRow* row, std::vector<KwpCell*>* merged);
  // Joins the nested parts of one chain that meet in consecutive lines of
  // the cell (the first line ending with a part's anchor, the next starting
  // with its next part's); the cell is laid out again. Answers how many.
  static int32_t joinNestedParts(KwpDoc* doc, KwpCell* cell);
  // Joins every split table anchored in the lines, tables nested in cells
  // included.
  static void joinAllParts(KwpDoc* doc, KwpLinkedText* lines);
  // Joins a chain before an edit: as joinParts, the merged row fitted to
  // its text again and the selection kept on the first part; a fully
  // joined chain is left without pieces. 0 when `last` belongs to another
  // table.
  static int32_t joinForEdit(KwpTableSelection* sel, KwpDoc* doc, KwpTable* first, KwpTable* last);
  // Whether pagination may take rows of `next` back into `part` with
  // `freeHeight` left on the page: 1 yes, 0 and 2 no (2: nothing to take),
  // 3 the next part held one empty row and was removed (ask again).
  static int32_t canPullBackRow(KwpDoc* doc, KwpTable* part, KwpTable* next, int32_t freeHeight);

  // ---- refit (KwpTableRefit.cpp) ----
  // The height a cell frame's text needs (insets included, at least 20):
  // its text is laid out into the frame stretched to the measuring bound,
  // 168,380,000 twips, or ten page heights while the pages are being
  // made (`paginating`). 20 without text, -1 (not paginating) for a frame
  // beyond the bound or a table kept whole that reaches past it, 0 for
  // null input.
  static int32_t cellContentHeight(KwpDoc* doc, KwpFrame* cellFrame, bool respectSpecHeight,
                                   bool paginating = false);
  // Gives the cell's row the height `needed` at the cell: the cells ending
  // at its bottom edge grow or shrink (shrink only as far as every one of
  // them can), the cells below and the table frame move. False when
  // nothing changed.
  static bool resizeRowOf(KwpCell* cell, int32_t needed);
  // Refits one cell, a last piece sharing the specified height of its
  // first piece with the earlier pieces; the cells holding a nested table
  // follow, outwards. True when a row changed height.
  static bool refitPieceChain(KwpDoc* doc, KwpCell* cell, bool paginating = false);
  // Lays the cells out again from the last to the first; with `refit`,
  // whole cells and last pieces are refitted with their pieces.
  static void relayoutCells(KwpDoc* doc, const std::vector<KwpCell*>& cells, bool refit);
  // The cells of the split tables anchored in the line whose last line is
  // not placed yet are refitted; 1 when there were any.
  static int32_t refitUnplacedCells(KwpDoc* doc, KwpLine* line);
  // The redraw extent (m_outerRect): the frame grown by 240 twips and its
  // shadow; grown to cover the frame where it passes beyond.
  void resetRedrawExtent();
  void growRedrawExtent();
  // Redraws the extent (the whole view when it reaches beyond the page),
  // then resets it.
  static void redraw(KwpDoc* doc, KwpTable* table);
  // Redraws the extent from the top of the cell's row down.
  static void redrawFromRow(KwpDoc* doc, KwpTable* table, KwpCell* cell);
  // A table flowing with the text is laid out again from its anchor (0 when
  // the anchor is not found); others are redrawn.
  static int32_t redrawOrRepaginate(KwpDoc* doc, KwpTable* table);

  // ---- the table pen (KwpTablePen.cpp) ----
  // The kind of a stroke of (dx, dy) over a cell of size (w, h): 0 none
  // (too short, or neither steep, flat nor diagonal enough), 1 vertical, 2
  // horizontal, 3 diagonal from the top-left, 4 from the top-right; in
  // erase mode (0) a diagonal only where the cell's mask has it. A stroke
  // without horizontal extent is vertical.
  static int32_t classifyStroke(int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t mode,
                                int32_t startCellMask);
  // Classifies and snaps a stroke that starts in the start cell (document
  // units); answers its kind.
  static int32_t trackPenStroke(KwpTable* table, int32_t startCellMask, KwpTablePenStroke* stroke,
                                const KrRect& startCellRect);
  // Performs the stroke: draws, restyles or erases a line, or a diagonal.
  // True when the table changed.
  static bool applyPenStroke(KwpTable* table, KwpTablePenStroke* stroke);

  // ---- built-in styles (KwpTableStyle.cpp) ----
  // Resets the style and builds built-in style `index` (1 to 36: its name
  // and parts) into it: 1, or 0 for any other index.
  static int32_t createBuiltinStyles(KwpTableStyle* style, int32_t index);

  // ---- drawing (KwpTableDraw.cpp) ----
  // The view's horizontal resolution times zoom (device pixels = length *
  // scale / 14,400,000); the painting viewport's when one is set.
  static int32_t deviceScale(KwpView* view);
  // Draws a table frame's cells, diagonals and borders; rows whose bottom
  // lies below yLimit are left out (0: no limit). False when there was
  // nothing to draw. A spent drawing budget abandons the table quietly.
  static bool draw(KwpFrame* frame, KrPainter* painter, KwpView* view, const KrRect* clip,
                   int32_t yLimit);
  // A cell's left (1) or top (2) side against its neighbours. `flag`
  // records that a patterned line was drawn.
  static void drawSharedSide(KrPainter* painter, KwpView* view, int32_t side, KwpCell* cell,
                             KwpRow* row, bool* flag);
  static void drawOwnSide(KrPainter* painter, KwpView* view, int32_t side, KwpCell* cell,
                          bool* flag, const KrRect& tableRect);
  // One segment in document units; a border that is not drawable shows as
  // a grey guide in display modes 3 and 4.
  static void drawBorderLine(KrPainter* painter, KwpView* view, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, const KwpBorder& border, bool* flag);
  static void drawDiagonals(KrPainter* painter, KwpView* view, const KwpCellDiagonals* d,
                            const KrRect& cellRect, bool* flag);
  // The first part's header rows drawn at the top of this part.
  void drawRepeatedHeader(KrPainter* painter, KwpView* view, const KrRect* clip);

  // ---- fields, in stored order ----
  KwpTable* m_pPrevPart;
  KwpTable* m_pNextPart;
  KwpRow* m_pFirstRow;
  KwpFrame* m_pFrame;  // borrowed: the owning frame
  int32_t m_nTableId;
  int32_t m_nStyleId;
  int32_t m_nStyleOptions;
  int32_t m_nFlags;  // bits 0-1 placement; 3 rows may not grow; 4 right to left
  int32_t m_nHeaderRow;
  KrRect m_outerRect;
  int32_t m_nCellSpacing;
  KwpBorderSet m_borders;
  // Whether the cells' text anchors objects that must follow moved cells:
  // -1 not known (looked for on first use), 0 none, 1 some. Parts pass it
  // on with their rows; a refitted cell makes it unknown again.
  int8_t m_nAnchorsInCells;
};
