// KwpCaret: where the insertion point is, where a text selection is
// anchored, which kind of selection is active, the character properties new
// text takes, and where the caret is drawn. One per document, embedded in
// it; the lines and frames it names are borrowed.
//
// Modes: 0 nothing, 1 caret, 2 text selection from the anchor to the caret
// (either end may come first), 4 frames selected as objects (held by the
// document's selected-frame ring, not here).
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpObject.h"

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpLinkedText;
class KwpPage;
class KwpParaProps;
class KwpView;
struct KrRect;
struct KwpTextPos;

// Windows virtual-key codes the caret takes.
enum KwpKey : int32_t {
  kKwpKeyBack = 8,
  kKwpKeyTab = 9,
  kKwpKeyEnter = 13,
  kKwpKeyEscape = 27,
  kKwpKeyPageUp = 33,
  kKwpKeyPageDown = 34,
  kKwpKeyEnd = 35,
  kKwpKeyHome = 36,
  kKwpKeyLeft = 37,
  kKwpKeyUp = 38,
  kKwpKeyRight = 39,
  kKwpKeyDown = 40,
  kKwpKeyInsert = 45,
  kKwpKeyDelete = 46,
};

enum KwpCaretMode : uint8_t {
  kKwpCaretNone = 0,
  kKwpCaretInsert = 1,
  kKwpCaretText = 2,
  kKwpCaretObjects = 4,
  kKwpCaretKeepMode = 255,
};

class KwpCaret : public KwpObject {
 public:
  KwpCaret();
  ~KwpCaret() override = default;
  KwpCaret(const KwpCaret&) = delete;
  KwpCaret& operator=(const KwpCaret&) = delete;

  // The document that embeds the caret (set by the document).
  void attach(KwpDoc* doc, KwpView* docView) {
    m_pDoc = doc;
    view = docView;
  }

  void reset();

  // Positioning.
  void setLine(KwpLine* line, int32_t offset, uint8_t mode, bool updateProps, bool notify);
  void setFromTextPos(const KwpTextPos& pos, uint8_t mode, bool updateProps, bool notify);
  void setSelection(KwpLine* line, int32_t offset, int32_t index);
  void setMode(uint8_t mode);
  // The frame whose text is being edited: the one marked before is told it
  // is left (KwpFrame::setTextEditing), the new one that it is entered.
  void highlightFrame(KwpFrame* frame);
  // A frame about to be destroyed is no longer named by the caret.
  void forgetFrame(const KwpFrame* frame);
  void setFrame(KwpFrame* frame);
  void setFrameStart(KwpFrame* frame, bool notify);
  // Before the text changes under the caret: the caret is hidden until it
  // is shown again.
  void prepareForChange() { clearMark(); }
  // The document's start-of-text placement (kept for the document set-up).
  void placeAt(KwpLine* line, int32_t offset) {
    caretLine = line;
    caretOffset = offset;
  }

  // Queries.
  KwpLine* line() const { return caretLine; }
  int32_t offset() const { return caretOffset; }
  KwpFrame* currentFrame() const;
  KwpPage* currentPage() const;
  uint16_t currentPropsIndex();
  const KwpParaProps* currentParaProps() const;
  bool isAnchorFirst() const;
  void orderSelection();
  bool hasSelection() const;
  // The code of the field start mark opening the field around the caret;
  // -1 when the character before the caret is not a field mark.
  int32_t fieldCodeAtCaret() const;
  // The innermost memo holding the anchor end (mode 2) or the caret (mode
  // 1); -1 in other modes and outside memos.
  int32_t memoIdAtCaret() const;
  uint8_t getEditStatus() const;
  // The caret rectangle, orientation and edit status for the host; for
  // statuses 1 and 2 the kind of the caret's frame (1 body, 2 shape text,
  // 3 body line group or notes; -1 otherwise).
  void getCaretInfo(int32_t* x, int32_t* y, int32_t* width, int32_t* height, uint8_t* status,
                    int32_t* orientation, int32_t* frameKind);
  bool isStartOfSentence() const;
  // Mode 1: the rectangle from the start to the end of the word at the
  // caret; false for no word.
  bool getWordArea(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

  // On a mixed-direction line: the visual slot (caretOffset) and the
  // logical index (caretIndex) from the characters around the caret.
  void resolveBidiPosition(bool keepLeft);
  void resolveBidiEnds();
  // Lays out again the pending lines at the end of the body text.
  void relayoutPending();

  // Notification and drawing.
  void updatePosition();
  // The caret rectangle (caretX .. caretHeight) in screen pixels at the
  // view's present zoom and scroll; zero when the line is not placed.
  void computeCaretRect();
  void syncToView();
  void clearMark() { caretShown = 0; }
  // In a selection: the view repaints the text between anchor and caret.
  void invalidateSelection();
  void refresh();
  void ensureCaret();

  // Table cells and edit targets (KwpCaretCells.cpp).
  // A caret in a cell frame makes the cell's table the current one of the
  // table editing state; elsewhere the state leaves its table.
  void syncCellSelection();
  // Targets 0 and 1 text (the caret is made sure of), 2 toggles a one-cell
  // block, 3 acts on the current table (op 0 the table frame as the
  // selected object, 1 rows, 2 columns, 3 the cell, 4 the whole table;
  // editTarget stays), 4 refused while a table is current without a block.
  void setEditTarget(int32_t target, int32_t op);

  // After layout.
  void restoreOnPage(bool forceFirst);
  void onLineEndRemoved(KwpLine* line);

  // ---- caret movement (KwpCaretMoves.cpp) ----
  // Non-character keys (33 to 40 move, 45 toggles overwrite, 46 deletes
  // selected objects); screenHeight serves page moves in continuous layout.
  void keyDown(int32_t screenHeight, int32_t key);
  // move 1: a key move that also shows and scrolls; move 0: only the caret
  // end moves (selection extension, never collapsing); extend marks that.
  void moveLeft(bool move, bool extend);
  void moveRight(bool move, bool extend);
  void moveUp(bool move, bool extend);
  void moveDown(bool move, bool extend);
  void lineHome();
  void lineEnd();
  void wordLeft();
  void wordRight();
  void nextParagraph();
  void prevParagraph();
  void pageUp(int32_t screenHeight);
  void pageDown(int32_t screenHeight);
  void documentStart(bool quiet);
  void documentEnd(bool quiet);
  // The screen y of a line's upper (bottom 0) or lower edge; 0 without a
  // view, for a null or unplaced line.
  int32_t lineScreenY(KwpLine* line, bool bottom) const;
  // Caret at a tap (page twips of the frame's page): 1 when placed.
  int32_t placeAt(KwpFrame* frame, const KrPoint& point, bool setCaret, bool adjust);
  int32_t placeAtXY(KwpFrame* frame, int32_t x, int32_t y, bool setCaret);
  // The position nearest to the x (frame twips) inside a placed line,
  // descending into inline tables (firstRow: entering from above).
  bool hitTestLine(KwpLine* line, int32_t x, KwpTextPos* out, bool firstRow);
  // Lays out the lines next to the caret's and the anchor's line that wait
  // for layout: a move lays them out when it looks at them, and the pass may
  // join the caret's line into the one before it, under a move that keeps
  // the line it started from.
  void layOutAroundEnds();
  int32_t hitTestOffset(KwpLine* line, int32_t x);
  bool stepLeft();
  bool stepRight();
  void stepBackward(bool skipMarkers);
  void stepForward(bool skipMarkers);
  bool isAtMarker(bool before, bool fieldMarksToo) const;
  bool skipLabels();
  // Steps back `total - start` positions from (line, offset), into earlier
  // lines; the place reached (the line is null when none).
  void moveBackBy(KwpLine** line, int32_t* offset, int32_t total, int32_t start) const;
  // The overwrite switch that key 45 toggles (the engine's editing options).
  static uint8_t& overwriteFlag();

  // ---- selection (KwpCaretSelection.cpp) ----
  // Shifted navigation keys 33 to 40 (ctrl for the control forms).
  void extendByKey(int32_t key, bool ctrl);
  void selectAll();
  void extendToWholeLines();
  void clampToLineGroup();
  bool blockRangeInLine(KwpLine* line, int32_t* from, int32_t* to);
  bool selectAttributeRun(bool linkedOnly);
  bool clearHighlightOnRun();
  bool setHighlightOnRun(uint32_t colour);
  bool selectMemoRange(int32_t memo, bool select, bool outer, bool toStart);
  // Screen rectangles of a text selection (at most capacity; those that do
  // not fit are dropped and not counted); the number written.
  int32_t getSelectionRects(KrRect* rects, int32_t capacity);
  int32_t countSelectionRects();
  void computeSelectionHandles();
  // Copies of the selected lines appended to target; the number appended.
  int32_t copySelectionToLines(KwpLinkedText* target);
  bool selectionContains(uint8_t kind, uint8_t flags) const;
  bool isSelectionEditable() const;
  bool selectionHasAnchoredFrame(bool anyFrame) const;

  // ---- typing and deleting (KwpCaretEditing.cpp) ----
  // One character at the caret (a selection is replaced): 1 when inserted.
  int32_t insertChar(uint16_t code, uint8_t kind, uint8_t flags, bool record, bool fromKey);
  // Character keys: 8 backspace, 27 escape, 13 and 10 a paragraph mark,
  // any other key its code.
  int32_t keyChar(int32_t key, bool record);
  int32_t insertBreak();
  // overtype 0: the composed syllable before the caret takes the code;
  // 1: the character at the caret is removed before the caller types.
  int32_t overtypeOrCompose(uint16_t code, bool overtype, bool record);
  // Delete (forward) and Backspace: 1 when something changed.
  int32_t deleteChar(bool forward, bool record);
  int32_t deleteSelection(bool record);
  int32_t deleteBackwardBy(int32_t count);
  bool canDeleteSelection();
  bool canInsertAtCaret() const;
  void adjustMemoAnchorsForDelete();
  int32_t prepareDeleteForward();

  // ---- fields, in the order of the record ----
  KwpView* view;  // borrowed: the document's view
  int32_t caretOffset;
  int32_t anchorOffset;
  int32_t caretIndex;   // -1: same as caretOffset
  int32_t anchorIndex;  // -1: same as anchorOffset
  int32_t blockLeft;
  int32_t blockRight;
  int32_t lastCode;
  KwpFrame* frame;      // borrowed: the frame of caretLine
  KwpLine* caretLine;   // borrowed
  KwpLine* anchorLine;  // borrowed; null: no anchor
  KwpCharProps props;   // properties typed text takes
  uint8_t mode;
  uint8_t editTarget;
  uint8_t blockSelection;
  int32_t composeLength;
  uint8_t wholeLines;
  int32_t caretX;
  int32_t caretY;
  int32_t caretWidth;
  int32_t caretHeight;
  int32_t caretOrientation;
  uint8_t frameType;
  int32_t frameId;
  int32_t lineSlot;
  KrPoint pageScrollPoint;
  void* pendingItem;  // borrowed
  int32_t pendingGroup;
  uint8_t caretShown;
  KwpFrame* highlightedFrame;  // borrowed
  int32_t highlightedWord;
  int32_t composeCursor;

 private:
  // Index and offset of the logical position of an end.
  static int32_t logical(int32_t index, int32_t offset) { return index != -1 ? index : offset; }
  bool isEditingLockedPresentation() const;

  KwpDoc* m_pDoc = nullptr;  // borrowed: the document that embeds the caret

  // Movement helpers (KwpCaretMoves.cpp).
  void closing(int32_t reason, bool lineChanged);
  void collapseSelection(bool toAnchor);
  int32_t& goalColumn();
  void resetGoalColumn();
  void moveVertical(bool up, bool move, bool extend);
  // Editing helpers (KwpCaretEditing.cpp).
  void relayoutAfterEdit(KwpLine* first, KwpLine* last, int32_t mode);
};
