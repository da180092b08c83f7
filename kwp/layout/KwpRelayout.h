// Relayout after edits: the smallest relayout that restores a consistent
// layout after lines changed, and the redraw of what moved. Layout runs
// from the first changed line and stops at the first line after the range
// whose layout converges (the driver's stop rule), so an edit touches only
// the changed range, not the document.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;

namespace KwpLayout {

// Redraw flags: 0x02 the lines below moved too, 0x08 from the text's start.
constexpr int32_t kRedrawBelow = 0x02;
constexpr int32_t kRedrawFromStart = 0x08;

int32_t relayoutEdit(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t mode,
                     int32_t flags, int32_t extra);
// Answers the end line of the relayout (null: to the end of the text).
KwpLine* relayoutRange(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t flags,
                       bool doLayout);
void relayoutPage(KwpDoc* doc, KwpPage* page, bool doLayout);

}  // namespace KwpLayout
