// KwpParaRange: a piece of text between two positions, independent of the
// caret. Editing commands, find and replace and the text queries load it
// from the caret's selection, move its ends by characters, read its text,
// insert at its end, overwrite it and hand it back to the caret.
#pragma once

#include <cstdint>

#include "kwp/base/KwpObject.h"
#include "kwp/base/KwpTextPos.h"

class KwpCaret;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpView;

class KwpParaRange : public KwpObject {
 public:
  // States: 0 invalid (an end names no slot of a line), 1 collapsed (both
  // ends are one place), 2 a range.
  enum State : int32_t { kInvalid = 0, kCollapsed = 1, kRange = 2 };

  KwpParaRange() = default;
  ~KwpParaRange() override = default;

  void clear();
  void setCollapsed(KwpLine* line, int32_t offset);
  void setEnds(const KwpTextPos& from, const KwpTextPos& to);
  bool setToDocStart(KwpDoc* doc);
  // Mode 1: both ends at the caret; mode 2: anchor to caret; else cleared.
  void setFromSelection(const KwpCaret* caret);
  bool isValid() const { return start.isValid() && end.isValid(); }
  int32_t state() const;

  // which 0 moves the start, any other the end (2 also collapses the start
  // onto it); the step code.
  int32_t stepForward(int32_t which, bool enter);
  int32_t stepBackward(int32_t which, bool enter);
  int32_t findForward(uint16_t code, bool caseSensitive);
  bool selectField(bool outside);
  bool selectFields(bool startOutside, bool endOutside);
  void invalidate(KwpView* view);
  bool applyToCaret(KwpCaret* caret) const;

  // The range's text: text characters (marked ones only with
  // includeMarked), other characters as `replacement` when it is not 0;
  // with a buffer at most capacity - 1 units and a terminator. The count.
  int32_t getText(uint16_t* buffer, int32_t capacity, uint16_t replacement, bool enter,
                  bool includeMarked) const;
  // 0 for a range of 100,001 units or more.
  int32_t countChars(bool includeObjects, bool enter) const;
  bool applyToView(KwpDoc* doc);
  bool deleteSelection();
  bool insertData(const uint16_t* text, int32_t length, uint8_t kind, uint8_t flags);
  bool replaceText(const uint16_t* text, int32_t skip, int32_t matchLength, int32_t textLength,
                   bool countObjects, bool stepMode, bool editFlag);
  bool trimToText();
  bool contains(const KwpTextPos& position) const;

  // ---- range commands (KwpParaRangeCommands.cpp) ----
  bool selectAll(KwpDoc* doc);
  // The frame's text (without a frame: the frame of the start's line).
  bool selectFrame(KwpFrame* frame);
  // Grows a valid range to whole paragraphs (the end before the last mark).
  bool selectParagraphs();
  bool selectWord();
  bool selectMemo(int32_t id, bool withAnchors);
  // Letters (ASCII, of text cells unless anyKind) from start to end; 0 at
  // 100001 and more.
  int32_t countLetters(bool anyKind, bool enter) const;
  int32_t countSteps() const;
  bool isAllUpperCase() const;
  bool plainSpecialChars();
  void setCharStyleIds(KwpView* view, int32_t styleId);
  void setParagraphStyleIds(int32_t styleId);
  // Letter case of the caret's selection (the word at a plain caret) with
  // an undo step: 2 upper, any other lower. False without letters.
  bool changeCase(KwpView* view, int32_t mode);
  bool changeCaseOfFrame(KwpView* view, KwpFrame* frame, int32_t mode);
  // The style with the id on the caret's paragraphs: markRange records the
  // id on the range first (a paragraph style's on its paragraphs); then a
  // paragraph style submits the records of the style its first paragraph
  // names, a character style re-applies itself to the cells that carry it.
  // keepSelection keeps the caret's selection. False for an invalid range,
  // a missing style or a first paragraph naming none.
  bool applyStyle(KwpView* view, int32_t styleId, bool markRange, bool keepSelection);

  uint32_t leading = 0;
  KwpTextPos start;
  KwpTextPos end;
};
