// The layout's entry points that the document model calls while it edits
// text: the layout defines them, the model reaches them through this header
// (the layout's own headers include it), so the model includes nothing of
// the layout. Undo replays its records through the same calls.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpItemList;
class KwpLine;
class KwpLinkedText;
class KwpPage;
class KwpSection;
struct KwpChar;
struct KwpTextPos;

namespace KwpLayout {

// With record the insertion is recorded for undo unless recording is off.
int32_t insertChar(KwpDoc* doc, KwpLine* line, int32_t index, const KwpChar& cell, bool record);
// With record the removal is recorded for undo (forward: a delete after the
// caret, else before it; consecutive ones merge) unless recording is off.
int32_t deleteChars(KwpDoc* doc, KwpLine* line, int32_t index, int32_t count, bool forward,
                    bool record);
// The layout driver's passes (kwp/layout/KwpLayoutDriver.h tells their rules).
KwpLine* layoutText(KwpDoc* doc, KwpLine* startLine, KwpLine* stopLine, bool resume,
                    int32_t pageLimit, bool noPageBreakStep, bool firstPageOnly);
KwpLine* relayoutFrom(KwpDoc* doc, KwpLine* line);

// The frame with the id anywhere in the document, else null.
KwpFrame* findFrameById(KwpDoc* doc, int32_t frameId);
// Copies count cells from the index on (into the following lines too) into
// out; with remove they leave their lines, which become pending.
int32_t extractChars(KwpLine* line, int32_t index, int32_t count, KwpItemList* out, bool remove);
void appendCells(KwpItemList* destination, const KwpItemList* source);
// Moves the text from (first, from) to (last, to) into out (an unattached
// line ring the caller owns): lines wholly inside are unlinked and moved;
// the partial first and last lines are copied and lose the cut cells. 1, or
// 0 with nothing changed (bad range, last not after first).
int32_t cutRange(KwpLine* first, KwpLine* last, int32_t from, int32_t to, KwpLinkedText* out);
// After a cut: the section record of the last cut line that carries one
// goes to `following` (the line the remaining text goes on with), so that
// the text after the cut keeps its page setup; nothing when `following` is
// null or starts a section of its own. The record moved, or null;
// outCarrier gets the cut line that carried it.
KwpSection* keepCutSection(KwpDoc* doc, KwpLinkedText* cut, KwpLine* following,
                           KwpLine** outCarrier = nullptr);
// Deletes the range with the objects, range marks and note references it
// carries. 1, or 0 when nothing was deleted.
int32_t deleteRange(KwpDoc* doc, KwpLine* first, KwpLine* last, int32_t from, int32_t to,
                    bool keepFrame);
int32_t relayoutEdit(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t mode,
                     int32_t flags, int32_t extra);
void relayoutPage(KwpDoc* doc, KwpPage* page, bool doLayout);
int32_t comparePositions(KwpLine* lineA, int32_t indexA, KwpLine* lineB, int32_t indexB);
int32_t paragraphOffsetToPosition(KwpLine* firstLine, int32_t paragraph, int32_t offset,
                                  KwpTextPos* out, bool clamp);
void invalidateFrame(KwpDoc* doc, KwpFrame* frame);
// The frame moves so that its top-left is (x, y) on page; with redraw its
// old and new extents are invalidated. Nothing when it is already there.
void moveFrameTo(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t x, int32_t y, bool redraw);
void relayoutLinkedFrames(KwpDoc* doc, KwpFrame* frame, bool firstPageOnly);
// The height of the frame's laid-out text from its first line's top
// (kwp/layout/KwpLineGeometry.h).
int32_t getTextExtent(KwpDoc* doc, KwpFrame* frame, bool unplaced);
// Empties the page's wrap list and adds every frame of the second ring that
// has a wrap mode.
void rebuildWrapList(KwpPage* page);

}  // namespace KwpLayout

// Footnotes and endnotes.
namespace KwpNotes {

constexpr int32_t kFootnote = 1;
constexpr int32_t kEndnote = 4;
// Takes the text of the notes of the kind (kFootnote, kEndnote) with the
// given numbers out of the document: into `out` (in number order and
// numbered 1.. there), or deleted when `out` is null. Each later note's
// lines come down by one number per note taken before it, and the kind's
// count drops; the references and number marks are the caller's. The
// number of notes taken.
int32_t takeNotesOut(KwpDoc* doc, int32_t kind, const int32_t* numbers, int32_t count, KwpLinkedText* out);
// Inserts the first `count` notes of `lines` as notes first.. on.
int32_t insertFootnotes(KwpLine* refLine, int32_t first, int32_t count, KwpLinkedText* lines);
// insertEndnotes for an edit: the text from the first new note on is laid
// out again, as the endnotes after the body follow no layout of their own.
int32_t insertEndnotesLaidOut(KwpLine* refLine, int32_t first, int32_t count, KwpLinkedText* lines);

}  // namespace KwpNotes
