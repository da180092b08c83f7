// Searches across the nesting of frames by id and by anchor: where a frame
// is anchored (line and cell index of its object-anchor character), the
// frame with an id, the frame whose text anchors an inline frame, the body
// text in which a nested frame is finally anchored, the frame under a point
// inside a text frame, and the text range of a hyperlink or bookmark. All
// searches are depth-first in document order and stop at the first hit.
#pragma once

#include <cstdint>

#include "kwp/model/document/KwpLayoutNeeds.h"

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;
struct KwpTextPos;

namespace KwpLayout {

// Search scopes (bits).
constexpr int32_t kScopeGroupAnchor = 0x1;   // stop at a group, report its own anchor
constexpr int32_t kScopeFirstRing = 0x2;     // the page's body frames
constexpr int32_t kScopeSlideObjects = 0x4;  // slide documents: floating objects of the page
constexpr int32_t kScopeSecondRing = 0x38;   // headers, footers, note areas, floating frames
constexpr int32_t kScopeCurrentArray = 0x200;
constexpr int32_t kScopeAlternateFirst = 0x400;
constexpr int32_t kScopeAlternateOnly = 0x800;
constexpr int32_t kScopeInPage = 511;
constexpr int32_t kScopeAll = 2047;

// 1 and the anchor position of the frame anywhere in the document; 0 (out
// cleared) when it is anchored nowhere.
int32_t findFrameAnchor(KwpDoc* doc, int32_t frameId, KwpTextPos* out, int32_t scope);
int32_t findFrameAnchorOnPage(KwpDoc* doc, KwpPage* page, int32_t frameId, KwpTextPos* out,
                              int32_t scope);
// Stores an inline frame's anchor line and index in the frame; 1, or 0
// when it is anchored nowhere.
int32_t recordInlineAnchor(KwpDoc* doc, KwpFrame* frame);
// Gives cell text the page of its table and an inline frame the page of
// the frame that anchors it; the page (null when none).
KwpPage* assignFramePage(KwpDoc* doc, KwpFrame* frame);
// The frame whose text holds the frame's anchor, or null.
KwpFrame* anchorFrameOf(KwpDoc* doc, KwpFrame* frame);
// The body frame (type 2) in whose text a nested frame is finally
// anchored, with that anchor; null when it is not in body text.
KwpFrame* bodyAnchorOf(KwpFrame* frame, KwpLine** outLine, int32_t* outIndex);
// The anchor position of the first part of a split table: the frame's
// anchor, stepped back over the anchors of earlier parts of the same table.
int32_t splitTableAnchorStart(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t tableId,
                              KwpTextPos* out);
// The innermost frame anchored in a text frame's lines that contains the
// point (page coordinates, 60 twips of tolerance), else the frame itself.
KwpFrame* frameAtPointInText(KwpDoc* doc, KwpFrame* frame, int32_t x, int32_t y);
// 1 and the positions of the two link marks with the id; 0 when there are
// not two.
int32_t linkMarkRange(KwpDoc* doc, int32_t linkId, KwpTextPos* outStart, KwpTextPos* outEnd);

}  // namespace KwpLayout
