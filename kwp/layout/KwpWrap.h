// Text wrap around floating frames: the per-page wrap list, the exclusion
// rectangles of a line band (at most 50, in the environment's workspace),
// the free segments left of the band (each wider than 380 twips) and the
// room down to the next top-and-bottom frame. The segment workspace calls
// and computeWrapSegments / roomBeforeBlockingFrame are declared with the
// other layout calls in KwpLayoutSeams.h.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/model/document/KwpLayoutNeeds.h"

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpObjRing;
class KwpPage;

namespace KwpLayout {

// Segments this narrow or narrower are dropped: no text fits in them.
constexpr int32_t kMinSegmentWidth = 380;

// The frame's wrap mode (0 none, 1 around, 2 top and bottom, 3 none).
int32_t frameWrapMode(const KwpFrame* frame);
// Adds the frame's record to the page's wrap list, or refreshes the record
// of the same frame id. False on a null argument or when the list cannot grow.
bool addWrapRecord(KwpPage* page, KwpFrame* frame);
// Rectangles of the page's wrap list that meet the band, into the
// workspace; a top-and-bottom record that meets it writes the band itself
// as the only rectangle (result 1).
int32_t collectPageWrapRects(KwpPage* page, const KrRect& band);
// Adds the rectangles of frames anchored in the text (after `count`
// collected ones); the new count.
int32_t collectWrapRects(KwpDoc* doc, KwpFrame* frame, KwpLine* line, const KrRect& band,
                         int32_t count, int32_t mode);
// Removes the first `rectCount` workspace rectangles from the band
// [bandStart, bandEnd); the number of segments left.
int32_t freeSegments(int32_t rectCount, int32_t bandStart, int32_t bandEnd);
// For every object of the ring that wraps text and is anchored in a text
// frame, marks that frame's lines pending (a header's or footer's whole
// list) so that the text flows again around the moved object.
void markAnchorTextPending(KwpDoc* doc, KwpObjRing* objects);
// Moves the rectangle right past any of the first `rectCount` workspace
// rectangles whose right edge lies inside it; 1 when it moved.
int32_t pushPastRects(KrRect* rect, int32_t rectCount);
// The part of the frame's wrap rectangle (`rect`, widened by its outer
// insets) that its wrap outline takes within the band's height: the
// outline's horizontal extent there, widened by the left and right insets.
// The rectangle itself for a frame without an outline (or a turned one);
// false when the outline leaves the band free.
bool outlineWrapRect(const KwpFrame* frame, const KrRect& rect, const KrRect& band, KrRect* out);
// Strict overlap on all four sides.
bool rectMeetsBand(const KrRect& rect, const KrRect& band);
// The top a wrapped-around object placed against its paragraph takes on
// the page: `top`, moved down below the wrap rectangle of every object
// wrapped around or on top and bottom, anchored in `text` before the
// paragraph's first line `first` and standing on `page`, that the object
// would cover there. (Text may run beside an object in strips, and the
// next paragraph then begins beside it too: its object stood over the one
// before.)
int32_t clearOfEarlierObjects(KwpDoc* doc, KwpLinkedText* text, const KwpLine* first,
                              const KwpFrame* frame, const KwpPage* page, int32_t top);

}  // namespace KwpLayout
