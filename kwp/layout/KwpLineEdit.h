// Line editing and selection helpers: inserting and removing cells across
// lines, splitting and joining lines (with the caret following the cells),
// and the selection rectangles of one line. Every change marks the touched
// lines pending so that the next relayout lays them out again.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "kwp/model/document/KwpLayoutNeeds.h"

class KwpCaret;
class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpItemList;
class KwpLine;
class KwpLinkRecord;
class KwpLinkedText;
struct KwpChar;

// How a clone for paste is made: in place keeps the order keys; range marks
// (hyperlinks, bookmarks) are dropped from cloned text unless kept.
struct KwpCloneContext {
  bool inPlace = false;
  bool keepRangeMarks = false;
  // When given, the ids of the pictures the cloned frames show are added
  // (the caller's list).
  std::vector<uint32_t>* pictures = nullptr;
  // When given, the frames anchored in a cloned frame's text are found
  // here (by id) rather than in the document, and their clones go into
  // placeIn rather than into the document's frame lists; placed (when
  // given) receives each of those clones.
  const KwpFrameList* lookIn = nullptr;
  KwpFrameList* placeIn = nullptr;
  std::vector<KwpFrame*>* placed = nullptr;
};

namespace KwpLayout {

// Moves the cells from the index on into target (in front of its cells) or a
// new line inserted after the line; the line that received them, or null.
KwpLine* splitLine(KwpLine* line, int32_t index, KwpLine* target, KwpCaret* caret);
// Moves the first count cells of a line to the end of the previous line.
KwpLine* joinIntoPrevious(KwpLine* line, int32_t count, KwpLine* previous, KwpCaret* caret);

// Paired range marks of cells are taken out: the hyperlink record of each
// pair leaves the document's list into outRecords (the caller owns them
// then), or is deleted when outRecords is null. Unpaired marks stay in
// cells, which keeps only them. The number of paired marks removed.
int32_t removeRangeMarks(KwpDoc* doc, KwpItemList* cells,
                         std::vector<KwpLinkRecord*>* outRecords = nullptr);
// For each note reference in cells, the note's text leaves the document
// (into footnoteLines or endnoteLines, numbered 1.. there; deleted when
// null) and later note numbers (in the following lines' references and in
// the later notes' lines) are lowered by one. Outputs may be null.
int32_t removeNoteRefs(KwpDoc* doc, KwpItemList* cells, KwpLine* after, int32_t* outFirstNote,
                       int32_t* outFirstEndnote, int32_t* outCount, KwpLinkedText* footnoteLines,
                       KwpLinkedText* endnoteLines);
// Deletes every range-mark cell of a text frame's lines.
void removeRangeMarkChars(KwpFrame* frame);
// Removes the object anchor at the index together with its frame.
int32_t removeAnchorChar(KwpDoc* doc, KwpLine* line, int32_t index, int32_t mode);
// Deep copies for paste; null for frames whose content cannot be copied.
KwpFrame* cloneFrame(KwpDoc* doc, KwpFrame* frame, const KwpCloneContext* context);
// After cloneFrame: the object anchors in the cells of the copy's tables
// (tables of its groups, and of the objects copied with it, listed in
// placed) name copies of their own, found through lookIn (else the
// document) and placed in placeIn (else the document's lists); each new
// copy is added to placed. False when a copy cannot be made.
bool cloneTableObjects(KwpDoc* doc, KwpFrame* copy, KwpFrameList* placeIn, std::vector<KwpFrame*>* placed,
                       const KwpFrameList* lookIn);
// Copies every line of list into out (a ring the caller owns); object
// anchors get cloned frames with new ids. 1, or 0 on a failed clone.
int32_t cloneLines(KwpDoc* doc, const KwpLinkedText* list, KwpLinkedText* out,
                   const KwpCloneContext* context);
// Clones the members of a group's ring into out, by order.
int32_t cloneFrameRing(KwpDoc* doc, const KwpFrameList* ring, KwpFrameList* out,
                       const KwpCloneContext* context);

// Rectangles of one line's selected part (page twips), appended to out (at
// most capacity); the number written, 0 for a missing or unplaced line.
int32_t getSelectionRects(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t from, int32_t to,
                          int32_t visualFrom, int32_t visualTo, KrRect* out, int32_t capacity);

}  // namespace KwpLayout
