// Frame-level services for making and copying frames: the standard content
// of a new text frame, text boxes at a rectangle, the page-sized text box of
// the viewer, the deep copy of a frame with its content, and page layouts
// (sets of placeholder frames, in the manner of slide layouts).
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpObject;
class KwpPage;

namespace KwpLayout {

// The height of a new empty line of the document: its default character
// size (never below 1).
int32_t defaultLineHeight(KwpDoc* doc);
// Gives a text frame a line list, a first line and a first character
// (a paragraph mark; a page break in a body frame when pageBreak) when
// missing. 1, or 0 for a frame that holds no text.
int32_t ensureStandardContent(KwpDoc* doc, KwpFrame* frame, bool pageBreak);
// A new text box (type 3, linked in no ring, owned by the caller) at the
// rectangle, widened or lengthened to the smallest side; null without a
// document.
KwpFrame* createTextFrame(KwpDoc* doc, KwpPage* page, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, bool plain);
// A page-sized text box appended to the page's second ring (lent).
KwpFrame* createPageTextBox(KwpDoc* doc, KwpPage* page, uint32_t lineColour);
// A deep copy of the frame and its content with a fresh id (owned by the
// caller, linked in no ring); null when the frame's content cannot be
// copied.
KwpFrame* duplicateFrame(KwpFrame* frame);
// A copy of an embedded object's record (the content of a type-28 frame),
// made by its record class; null for a kind that is not copied (owned by
// the caller).
KwpObject* copyObjectRecord(void* content);
// Appends the layout's placeholder frames to the document's floating
// objects and stores the layout's code in the page; 1 (0 without page).
int32_t applyPageLayout(KwpDoc* doc, KwpPage* page, int32_t layout);
// The code a page layout stores (10 for layouts without placeholders).
int32_t pageLayoutCode(int32_t layout);

}  // namespace KwpLayout
