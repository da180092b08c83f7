// Redraw regions after layout, and the moves of lines between the line
// lists of linked frames. Regions are in document coordinates (twips),
// page by page, and go to KwpDoc::redrawPageRect; they are requested only
// for documents of kind 1 or 3 and never while the editing environment is
// busy.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/model/document/KwpLayoutNeeds.h"

class KwpCaret;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpLinkedText;
class KwpObjRing;

namespace KwpLayout {

// The rectangle a placed line covers on its page (with a 200-twip margin
// on every side); 0 for an unplaced line.
int32_t getLineRedrawRect(KwpDoc* doc, KwpFrame* frame, KwpLine* line, KrRect* out, bool textBox);
// Invalidates the lines firstLine..lastLine (null: to the end of the text),
// one union per page.
void invalidateLines(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, bool textBox);
// The same after a relayout; flag 0x02 extends to the end of the frame.
int32_t invalidateLineRange(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t flags);
KwpLine* firstUnplacedLine(KwpFrame* frame);
// Moves `from` and every line after it in its list to the FRONT of the
// target's list (text that flows on continues before what is already
// there), marked pending with position 0. False when nothing moved.
bool moveLinesToFrame(KwpLine* from, KwpFrame* target);
int32_t pullLinesBack(KwpFrame* previousFrame, KwpFrame* nextFrame);
// Whether the text after the line keeps its own frame: a page break or a
// section that starts a page; in an HWP document also a column break in a
// band of columns and a column change (a new band), which its reader
// placed and layout keeps. No text comes back to the line's frame, nor to
// a frame before the one the text after it is in.
bool textAfterKeepsItsFrame(const KwpLine* line);
// Removes a line without characters; positions of the caret that point at
// it move to the next line's start (else the previous line's last
// character). 1 when removed.
int32_t removeEmptyLine(KwpLine* line, KwpCaret* caret, bool pull);
int32_t removeEmptyLines(KwpLine* firstLine, KwpCaret* caret, bool pull);
// The last line whose area must be redrawn after an edit from firstLine.
KwpLine* lastLineToRedraw(KwpDoc* doc, KwpFrame* frame, KwpLine* firstLine, KwpLine* lastLine);
// Union of the two, widened by the margins and then by 200 on every side.
void growUnion(KrRect* inOut, const KrRect& other, const KrRect& margins);
// Moves firstLine and every line after it in its list to the end of target.
bool splitLineList(KwpLine* firstLine, KwpLinkedText* target);
// The area of a group of drawing objects with room for their handles.
void redrawFrameRing(KwpDoc* doc, KwpObjRing* objects);
// Repaints the frame's page when the frame has an unplaced line (or, the
// second, when its text does not fill it). 1 when asked.
int32_t requestPageRefresh(KwpDoc* doc, KwpFrame* frame, int32_t argument);
int32_t requestPageRefreshIfShort(KwpDoc* doc, KwpFrame* frame, int32_t argument);

}  // namespace KwpLayout
