// KwpFrameOrder: the order in which the frames of a word-processor document
// are read, over pages, the pages' top-level rings, group members and table
// cells. Caret moves to the start or end of the document and steps from one
// text frame to the next follow it. All operations lend frames (null when
// none) and work on the document's current page array.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpLine;

namespace KwpFrameOrder {

KwpFrame* next(KwpFrame* frame);
KwpFrame* prev(KwpFrame* frame);
// Only for top-level frames that are neither anchored nor inline: the next
// such frame of this page's ring, else the first one of a later page.
KwpFrame* nextOnLaterPage(KwpFrame* frame);
KwpFrame* prevOnEarlierPage(KwpFrame* frame);
// The next text-bearing frame (2, 3 or 16); with needsLines one that holds a
// line.
KwpFrame* nextTextFrame(KwpFrame* frame, bool needsLines);
KwpFrame* prevTextFrame(KwpFrame* frame, bool needsLines);
// The first line of the first text-bearing frame inside a frame, descending
// into groups and tables.
KwpLine* firstLineInside(KwpFrame* frame, bool needsLines);
KwpFrame* firstTextFrame(KwpDoc* doc);
KwpFrame* lastTextFrame(KwpDoc* doc);
// Body (2), note-area (18) and cell (16) frames: the previous frame of the
// same flow.
KwpFrame* prevLinkedFrame(KwpFrame* frame);

}  // namespace KwpFrameOrder
