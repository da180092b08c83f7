// Frame geometry after layout: moving a frame with what hangs on it (group
// children, table cells, objects anchored in its text), the vertical
// alignment of a frame's lines, auto-size text boxes that grow while their
// text overflows and fit their text afterwards, and groups that take in a
// changed child.
#pragma once

#include <cstdint>

#include "kwp/model/document/KwpLayoutNeeds.h"

class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpPage;

namespace KwpLayout {

// The frame moves by (dx, dy) onto page (when given): a group moves its
// children, a table its cells, a text frame the objects anchored in its
// lines (the lines are frame-relative and stay).
void moveFrameBy(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t dx, int32_t dy);
void moveFramesBy(KwpDoc* doc, KwpPage* page, KwpFrameList* frames, int32_t dx, int32_t dy);
// An object anchored in a line that follows it (anchored to its paragraph
// or line, or kept in the table cell of its anchor) moves to the place its
// anchor gives it, onto page when given (KwpFramePlacement.cpp).
void placeAnchoredFrame(KwpDoc* doc, KwpPage* page, KwpFrame* frame);
// The laid-out lines of a frame (up to the first unplaced one; pending and
// empty lines left alone) move by (dx, dy) with moveLines (their tops and
// cell positions); in any case the objects anchored in them follow: those
// tied to the text by (dx, dy), the others to the place their anchor gives.
void offsetFrameContent(KwpDoc* doc, KwpFrame* frame, int32_t dx, int32_t dy, bool moveLines);
// Moves the placed lines so that the first line's top sits on the top inset
// (the right inset of vertical frames); 1 when they moved. In an HWP table
// cell, an object floating against a paragraph above the text counts as its
// top (see textBlockTop).
int32_t resetFrameTop(KwpDoc* doc, KwpFrame* frame, bool moveAnchors);
// The frame-relative top of what a frame's laid-out text holds, from the top
// of its first line (`lineTop`): in an HWP table cell, whose text goes round
// the objects floating against its paragraphs, the top of such an object
// when it stands higher.
int32_t textBlockTop(KwpDoc* doc, KwpFrame* frame, int32_t lineTop);
// Vertical alignment (flags0 bits 2-3: 0 top, 1 centre, 2 bottom) of the
// placed lines within the insets; 1 when they moved. Text that does not fit
// stays unless the frame is cell text or the document a slide document.
int32_t alignFrameText(KwpDoc* doc, KwpFrame* frame, bool moveAnchors);
// An auto-size text box whose text overflows grows to the page's height
// (then twice it; vertical boxes to the page's edge); 1 when it grew.
int32_t growTextBox(KwpPage* page, KwpFrame* frame);
// A grown box fits its text again (its edge after the last line plus the
// inset); 1 when the edge moved.
int32_t fitTextBox(KwpPage* page, KwpFrame* frame);
// Auto-size text boxes on the pages up to pageLimit (0: every page) get
// their text laid out and fitted now, as drawing them would: a fit lets the
// body text flow again, so the pages are settled before they are counted,
// drawn or exported. The number of boxes laid out.
int32_t fitPendingTextBoxes(KwpDoc* doc, int32_t pageLimit);
// Whether the last grow succeeded (cleared by the fit).
bool textBoxGrew();
// The group holding the frame takes in its rectangle, and so on upward.
void extendGroupBounds(KwpFrame* frame);
// Removes a last line that holds only a paragraph mark after a line ending
// in one (a body frame with repeat: every such line); the caret moves off
// the removed line, and a frame with non-top alignment is aligned again.
// 1 when a line went.
int32_t trimTrailingEmptyParagraphs(KwpDoc* doc, KwpFrame* frame, bool repeat);

}  // namespace KwpLayout
