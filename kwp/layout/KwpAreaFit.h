// Headers and footers follow their text: a header (type 19) grows down
// from its top edge, a footer (type 20) up from its bottom edge, and the
// page's body text is laid out again when the area reaches into it (or
// did before the change). Called after an edit of the area's text.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;

namespace KwpLayout {

// Lays the area's text out in a rectangle made taller for the pass (the
// larger of the first line's own height and half the page less 720).
void layoutAreaTall(KwpFrame* frame);
// Content height less the frame's height after a tall pass.
int32_t areaOverflow(KwpFrame* frame);
// The bottom of the last placed line plus the bottom inset after a tall
// pass; -1 when no line is placed.
int32_t areaContentHeight(KwpFrame* frame);
void shrinkHeaderFooter(KwpDoc* doc, KwpFrame* frame);
void growHeaderFooter(KwpDoc* doc, KwpFrame* frame);
// After an edit: headers and footers whose last line is unplaced grow,
// others shrink; a note area asks for its page to be refreshed.
void fitAreaFrame(KwpDoc* doc, KwpFrame* frame);
// Moves the frames anchored (not inline) in the frame's text by the offset.
void offsetFrameContent(KwpDoc* doc, KwpFrame* frame, int32_t dx, int32_t dy);

}  // namespace KwpLayout
