// Searches across the nesting of frames: neighbours in a ring, the frame
// that continues a text flow, whether a frame or page (or anything nested
// in it) holds a line, whether a frame pushes text aside, and the first and
// last text of the document.
#pragma once

#include <cstdint>

class KwpCaret;
class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpLine;
class KwpPage;

namespace KwpLayout {

KwpFrame* prevFrameInRing(const KwpFrame* frame);
KwpFrame* nextFrameInRing(const KwpFrame* frame);
// Moves every frame of the list by (dx, dy).
void offsetFrames(KwpFrameList* list, int32_t dx, int32_t dy);
// 1 when the frame, or a child of a group, has a wrap mode.
int32_t frameHasWrap(const KwpFrame* frame);
// The frame that continues the text flow after a body frame or note area
// (the next one of the ring, else of the next pages) or after cell text
// (the cell that continues it in the next part of a split table); null
// otherwise.
KwpFrame* nextLinkedFrame(const KwpFrame* frame);
// 1 when the line lies in the frame's text, in a group member, or in a
// frame anchored in the frame's text (nested to any depth).
int32_t frameContainsLine(KwpDoc* doc, const KwpFrame* frame, const KwpLine* line);
// 1 when the line lies in any frame of the page.
int32_t pageContainsLine(KwpDoc* doc, KwpPage* page, const KwpLine* line);
// The last line of a text frame, of the last text in a group, or of a
// table's last cell.
KwpLine* lastTextLineOf(KwpFrame* frame);
// Page n of the document's current page array.
KwpPage* currentPageAt(KwpDoc* doc, int32_t pageNumber);
// The first text line of the first page that holds text, the last one of
// the last such page, and the last body frame of the last page with one.
KwpLine* firstTextLine(KwpDoc* doc);
KwpLine* lastTextLine(KwpDoc* doc);
KwpFrame* lastBodyFrame(KwpDoc* doc);
// Whether the caret's selection may be copied: 1 when nothing is selected
// or the selection holds as many opening as closing range markers, -1 when
// it spans more than 29 pages (nothing is scanned then), else 0.
int32_t checkCopyRange(KwpCaret* caret);
// Lets the document model rebuild the page's column frames; 1 when the
// page has a body ring.
int32_t buildPageColumns(KwpDoc* doc, KwpPage* page);

}  // namespace KwpLayout
