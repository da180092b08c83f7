// KwpNotes: footnotes and endnotes. Note text is ordinary lines whose note
// number (KwpLine::m_nGroupRef) is the number of the note they belong to, 0
// for body text. Footnote text lives in note-area frames (type 18), one per
// body frame that references notes on a page, kept in the page's second
// ring and linked both ways with their body frame by id (noteLink); the
// areas of the pages form one flow. Endnote text follows the body text of
// the last page.
//
// Note marks are cells of kind 2 whose code is the note number: flags 1 a
// footnote reference, 2 the footnote's number mark inside its text, 4 an
// endnote reference, 8 the endnote's number mark. Lines holding references
// carry line flag selector 3 (footnotes) or 4 (endnotes).
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/model/document/KwpLayoutNeeds.h"

class KrPainter;
class KrViewport;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpLinkedText;
class KwpNoteSettings;
class KwpPage;
class KwpView;
struct KwpChar;

namespace KwpNotes {

constexpr uint8_t kFootnoteRef = 1;
constexpr uint8_t kFootnoteMark = 2;
constexpr uint8_t kEndnoteRef = 4;
constexpr uint8_t kEndnoteMark = 8;

// Null for a null document.
KwpNoteSettings* footnoteSettings(KwpDoc* doc);
KwpNoteSettings* endnoteSettings(KwpDoc* doc);
// The room kept above a note area's text for its separator (twips): the
// footnote settings' note head, or, in documents laid out by Word's rules,
// whose files carry no gaps of their own, a rule with a gap above and
// below it.
int32_t noteHead(KwpDoc* doc);

// The link between a body frame and its note area (the other's id, 0 none).
int32_t noteLink(const KwpFrame* frame);
void setNoteLink(KwpFrame* frame, int32_t id);
// The note area of a body frame on its page, or null.
KwpFrame* noteAreaOf(KwpPage* page, const KwpFrame* bodyFrame);

// First line of note n of the kind (kFootnote, kEndnote); for endnote 0
// the last body line; null when absent.
KwpLine* findNoteLine(KwpDoc* doc, int32_t kind, int32_t number);
KwpLine* noteFirstLine(KwpLine* line);
KwpLine* noteLastLine(KwpLine* line);
// The number the next footnote takes before cell `index` of the line, and
// the first line of the footnote before it (null when none).
int32_t nextFootnoteNumber(KwpLine* line, int32_t index, KwpLine** outPrevNote);
// The same for endnotes; the out line is the last line of the previous
// endnote, else the last body line (the document's last line when there
// are no endnotes).
int32_t nextEndnoteNumber(KwpLine* line, int32_t index, KwpLine** outLine);

// The first and last footnote reference codes in the cells of the tables
// anchored in a body line (nested tables included); both 0 when none.
void tableReferences(KwpDoc* doc, KwpLine* line, int32_t* first, int32_t* last);

// Inserts the new note text (lines numbered 1..k, taken out of `lines`)
// for a reference in a body frame; answers the new note's number, 0 when
// the reference is not in a body frame.
int32_t insertFootnote(KwpLine* refLine, int32_t refIndex, KwpLinkedText* lines);
int32_t insertEndnotes(KwpLine* refLine, int32_t first, int32_t count, KwpLinkedText* lines);
// Inserts a run of endnote lines (numbered 1..k) for a reference before
// cell `position` of a body line and lays the text after it out again;
// answers the run's first number, 0 outside body frames.
int32_t insertEndnoteAt(KwpLine* line, int32_t position, KwpLinkedText* lines);

// Renumbers the references and number marks from a position to the end
// line (null: the end of the flow). *running 0 takes the first
// reference's code. Tables anchored on the way are walked cell by cell;
// a walk ending in a cell or text box goes on after its anchor.
void renumberFootnotes(KwpLine* startLine, KwpLine* endLine, int32_t startIndex,
                       int32_t* runningNumber, int32_t* extra);
void renumberEndnotes(KwpLine* startLine, KwpLine* endLine, int32_t startIndex,
                      int32_t firstNumber);
void renumberAfterFrame(KwpDoc* doc, KwpFrame* frame, int32_t kind, int32_t* runningNumber,
                        int32_t* extra);
// Every mark of the flags in the note starting at firstLine gets the
// number, and so does each of the note's lines.
void setNoteNumber(uint8_t markFlags, int32_t number, KwpLine* firstLine);

// A new note area for the body frame at the rectangle, linked both ways;
// not yet in a ring.
KwpFrame* createNoteFrame(KwpFrame* bodyFrame, const KrRect& rect);
KwpFrame* prevNoteFrame(KwpFrame* bodyFrame);
KwpFrame* nextNoteFrame(KwpFrame* bodyFrame);
void getNoteAreaRect(KwpFrame* bodyFrame, KrRect* out);
// Bottom-aligns the page's note areas above the limit.
void placeNoteFrames(KwpPage* page, int32_t bottomLimit);
KwpLine* lastLaidOutLine(KwpFrame* frame, int32_t noteNumber);
bool isMarkShown(KwpDoc* doc, const KwpChar* cell);
int32_t firstReferencedNote(KwpDoc* doc, KwpFrame* frame, KwpLine* line);
// The same, searching no further than about `cells` characters from the
// line on (0 when none is met by then).
int32_t firstReferencedNoteWithin(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int64_t cells);
int32_t firstReferencedNoteOnPage(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line);

// How far the header reaches down into the body frame, and the note area
// or footer up into it (twips, 0 none).
int32_t headerIntrusion(KwpPage* page, KwpFrame* bodyFrame);
int32_t bottomIntrusion(KwpPage* page, KwpFrame* bodyFrame);
void clipToHeaderFooter(KwpFrame* frame, KrRect* rect);
// The separator of a note area (type 18, footnote settings) or of the
// endnotes in a body frame (type 2, endnote settings); y 0 places it above
// the frame.
void drawSeparator(KwpView* view, KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                   int32_t y);

}  // namespace KwpNotes
