// KwpTextPos: a position in the text, a plain value (line, cell offset,
// sub-index). The line is borrowed.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpLine;
struct KwpChar;

// Step codes of the navigation below.
enum KwpStepCode : int32_t {
  kKwpStepNone = 0,       // invalid position, or the text (and all text after it) ended
  kKwpStepSameLine = 1,
  kKwpStepSamePara = 2,   // another line of the same paragraph
  kKwpStepNewPara = 3,    // a paragraph end was crossed
  kKwpStepFrame = 4,      // nested text entered or left, or another frame of the page
  kKwpStepPage = 5,       // a frame on another page
  kKwpStepFound = 6,      // findCharForward only
};

struct KwpTextPos {
  KwpLine* line = nullptr;
  int32_t offset = 0;     // 0 whenever line is null
  int32_t subIndex = -1;  // -1 none; positions inside objects

  void clear() {
    line = nullptr;
    offset = 0;
    subIndex = -1;
  }
  void set(KwpLine* l, int32_t off) {
    line = l;
    offset = l != nullptr ? off : 0;
    subIndex = -1;
  }
  void assign(const KwpTextPos& other) { *this = other; }
  void setWithIndex(KwpLine* l, int32_t off, int32_t index) {
    set(l, off);
    subIndex = index;
  }
  // The line exists with its cells and the offset is at most its count.
  bool isValid() const;

  // ---- navigation (KwpTextPosNav.cpp) ----
  // On the last line of a paragraph the place before the paragraph mark is
  // the end of the line: a forward step from it goes to the next line.
  void copyLineOffset(const KwpTextPos& other) {
    line = other.line;
    offset = other.offset;
  }
  // The same line and offset, or the end of one line and offset 0 of the
  // line after it in the ring.
  bool samePlace(const KwpTextPos& other) const;
  KwpDoc* getDoc() const;
  // The cell at the offset; null outside the line.
  KwpChar* charAt() const;
  // which 1: the character before the place (across a line start), any
  // other value the character at it (across a line end); null when none.
  KwpChar* charAround(int32_t which) const;
  // Through the layout's cell insertion and deletion, recording for undo as
  // `record` says; the layout's answer.
  int32_t insertCharAt(const KwpChar& cell, bool record);
  int32_t deleteCharAt(bool record);

  int32_t setToLineEnd();
  int32_t setToFrameEnd(KwpFrame* frame);
  int32_t setToFrameAnchor(KwpFrame* frame);
  int32_t setToDocStart(KwpDoc* doc);
  int32_t setToDocEnd(KwpDoc* doc);

  // One character forward or backward: a step code. With enter the step
  // also goes into and out of nested text (text boxes, cells, linked frames).
  int32_t moveNext(bool enter);
  int32_t movePrev(bool enter);
  int32_t movePrevAcrossPages(bool enter);
  int32_t leaveCellBackward(KwpFrame* frame);
  // Advances to the next place before a character with the code (6) or to
  // the first place of another line (a step code), so that the caller can
  // test every place it is left on.
  int32_t findCharForward(uint16_t code, bool caseSensitive);

  int32_t skipForwardWhileProps(uint16_t propIndex);
  int32_t skipBackwardWhileProps(uint16_t propIndex);
  // To the end (start) mark of the field around the place; outside: past
  // the mark. 1 when found.
  int32_t skipToFieldEnd(bool outside);
  int32_t skipToFieldStart(bool outside);
  // The code of the field mark at the place's field boundary, -1 when none.
  int32_t fieldCodeAround(int32_t which);

  // Memo anchors (KwpMemoAnchors.cpp): cells of kind 5 whose code is the
  // memo id, flag bit 0 a start, bit 1 an end. The searches climb out of
  // text boxes and table cells to the body text first; they answer 1 (or
  // the id found) and move onto the anchor, else 0 (or -1) and stay.
  // atAnchor 0 / pastAnchor 1 leave the position after the anchor.
  int32_t findMemoStart(int32_t id, int32_t atAnchor);
  int32_t findMemoEnd(int32_t id, int32_t pastAnchor);
  // Within the position's own line ring only.
  int32_t findMemoStartInFlow(int32_t id, int32_t atAnchor);
  int32_t findMemoEndInFlow(int32_t id, int32_t pastAnchor);
  // The end anchor of memo `id` in a table (KwpMemoEditing.cpp): with the
  // table frame its cells from the first, else from the position through
  // the rest of its cell and the following cells; 1 and the position on
  // the anchor when found.
  int32_t findMemoEndInTable(int32_t id, KwpFrame* table);
  int32_t nextMemoStart(KwpDoc* doc);
  int32_t prevMemoStart(KwpDoc* doc);
  // The innermost memo whose range holds the place, -1 when none.
  int32_t enclosingMemoId() const;

  // ---- unit steps (KwpParaRangeCommands.cpp): 1 when the position is
  // valid and the step succeeded ----
  int32_t toParagraphStart();
  int32_t toParagraphEnd();
  int32_t toFrameStart(KwpFrame* frame);
  int32_t toWordStart();
  int32_t toWordEnd();
  // Forward to just after the next marker cell (kind 2) with these flags
  // (value 0: also any cell that is no marker).
  int32_t skipPastMarker(uint8_t value);
  // Back until the cell before the place is such a marker (from one offset
  // further back when the place itself is one).
  int32_t backToMarker(uint8_t value);
  // The first cell from the place on (entering frames) that matches kind,
  // flags and code (255, 255 and 65535 match any; negate: differs); the
  // position moves there only when one is found. Backward tests the cell
  // before the place.
  int32_t findMatchingForward(uint8_t kind, uint8_t flags, uint16_t code, bool negate);
  int32_t findMatchingBackward(uint8_t kind, uint8_t flags, uint16_t code, bool negate);
};
