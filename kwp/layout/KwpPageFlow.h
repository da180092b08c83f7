// Page flow: where text goes when it does not fit where it is. A body line
// that runs past its frame moves to the FRONT of the next frame of the chain
// (a page is created when there is none); text after a page break that must
// flow on gets a fresh page right after its own; text that cannot flow
// anywhere becomes unplaced. Page creation and the mirroring of margins on
// odd and even pages live here too.
//
// Moved lines are always pending with position 0 until the next line step
// lays them out in their new frame. Page numbers are 1-based int32: the
// flow refuses to insert a page beyond kMaxPages (a 10 MB text of line feeds
// makes about 233,000 pages, far below it), so numbers never wrap.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;

namespace KwpLayout {

// The largest page number the flow creates.
constexpr int32_t kMaxPages = 0x3FFFFFFF;

KwpFrame* insertPage(KwpDoc* doc, int32_t pageNumber, bool before, bool withBody, bool setCurrent);
// When `line`, about to go to the new page of `body`, starts a section whose
// size or margins differ from the page's, the page takes them and its body
// frames are made again: the body frame to use (null when none could be).
KwpFrame* takeSectionSetUp(KwpDoc* doc, KwpFrame* body, KwpLine* line);
void applyMirrorMargins(KwpDoc* doc, int32_t fromPage);
int32_t flowToNextPage(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line);
int32_t breakToNewPage(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line);
int32_t appendPageAndFlow(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line);
void applyPageBreakBefore(KwpLine* line);
void unplaceRest(KwpDoc* doc, KwpFrame* frame, KwpLine* line);
// Footnote overflow, for a body line that does not fit while note
// `noteNumber` (the first one referenced from that line on) stands in a
// note area of its page: the note and the notes after it go on to the
// next note area (of the next column, or of the next page, made when
// needed), so that the line can be tried again. 1 when something moved.
int32_t flowNotes(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t noteNumber);
int32_t moveNotesToLinkedArea(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t noteNumber);
int32_t moveNotesToNextPage(KwpDoc* doc, KwpPage* page, int32_t noteNumber);

// Splits the text frame at `line` (a line of its own text, not the first):
// the line and the lines after it in the frame go into a new frame of the
// same kind, put right after it in its ring on `page` (the frame's own page
// when null). The new frame starts below the last line that stays (at the
// frame's bottom while that line is unplaced) and the frame ends there. The
// new frame, or null when nothing was split.
KwpFrame* splitFrameAt(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line);
// The frame after `frame` in document order: a text frame is followed by the
// tables anchored in its lines, a table by its cells row by row (and the
// tables anchored in each), then what follows the table's anchor; at the
// end of a ring the walk goes on with the same ring of the later pages.
// Null at the end.
KwpFrame* nextInDocument(const KwpFrame* frame);
// The distance from the page's top margin down to the group of columns that
// holds the body frame (the sizes and gaps of the groups above it); 0 when
// the frame is in the first group or in none.
int32_t columnTopOffset(const KwpPage* page, const KwpFrame* bodyFrame);

}  // namespace KwpLayout
