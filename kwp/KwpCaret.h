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

#include "common/KrPoint.h"
#include "kwp/KwpCharProps.h"
#include "kwp/KwpObject.h"

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;
class KwpParaProps;
class KwpView;
struct KwpTextPos;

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
  void syncToView();
  void clearMark() { caretShown = 0; }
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
  void computeCaretRect();

  KwpDoc* m_pDoc = nullptr;  // borrowed: the document that embeds the caret
};
