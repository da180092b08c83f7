// Redraw regions after layout, and the moves of lines between the line
// lists of linked frames. Regions are in document coordinates (twips),
// page by page, and go to KwpDoc::redrawPageRect; they are requested only
// for documents of kind 1 or 3 and never while the editing environment is
// busy.
#pragma once

#include <cstdint>

#include "common/KrRect.h"

class KwpCaret;
class KwpDoc;
class KwpFrame;
class KwpLine;

namespace KwpLayout {

// The rectangle a placed line covers on its page (with a 200-twip margin
// on every side); 0 for an unplaced line.
int32_t getLineRedrawRect(KwpDoc* doc, KwpFrame* frame, KwpLine* line, KrRect* out, bool textBox);
// Invalidates the lines firstLine..lastLine (null: to the end of the text),
// one union per page.
void invalidateLines(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, bool textBox);
// The same after a relayout; flag 0x02 extends to the end of the frame.
int32_t invalidateLineRange(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t flags);
void invalidateFrame(KwpDoc* doc, KwpFrame* frame);
KwpLine* firstUnplacedLine(KwpFrame* frame);
// Moves `from` and every line after it in its list to the FRONT of the
// target's list (text that flows on continues before what is already
// there), marked pending with position 0. False when nothing moved.
bool moveLinesToFrame(KwpLine* from, KwpFrame* target);
int32_t pullLinesBack(KwpFrame* previousFrame, KwpFrame* nextFrame);
int32_t removeEmptyLines(KwpLine* firstLine, KwpCaret* caret, bool pull);

}  // namespace KwpLayout
