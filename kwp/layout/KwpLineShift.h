// Moving laid-out lines without breaking them again: when a line's extent
// changed but the lines after it keep their breaks, they only move by the
// difference. Also the top of a line from its previous line, and the content
// extent of a frame including objects placed relative to its lines.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;
struct KwpParaProps;

namespace KwpLayout {

// Moves the lines after `line` by the change of its extent; answers the
// first line left in place (which the caller lays out), or null at the end
// of the text.
KwpLine* shiftFollowingLines(KwpLine* line);
// The top of a line inside its frame's text area, from its previous line in
// the same frame; the frame's top text margin for a first line.
int32_t lineTopAfter(KwpPage* page, KwpFrame* frame, KwpLine* line);
// The top of a line of paragraph `cur` that follows the laid-out line
// `prev`: below prev's extent and spacing, plus the space and border
// difference between the paragraphs when prev ends its paragraph. The one
// rule of line placement, shared by the typesetter and line shifting.
int32_t lineTopBelow(KwpDoc* doc, const KwpLine* prev, const KwpParaProps& cur);
// Widens *extent (from `top`) to cover the floating frames anchored in the
// lines first..last whose vertical place is relative to their line; capped
// at the frame's height without its text margins. Horizontal frames only.
void extentWithLineObjects(KwpDoc* doc, KwpFrame* frame, KwpLine* first, KwpLine* last, int32_t top,
                           int32_t* extent);

}  // namespace KwpLayout
