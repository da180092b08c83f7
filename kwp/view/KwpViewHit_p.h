// Small helpers shared by the view's hit tests, press classification and
// gestures.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpPage;

namespace kwpview {

// Frame types 2, 3, 16, 18, 19 and 20.
bool bearsText(const KwpFrame* f);
// A text-bearing frame whose first line is placed.
bool hasPlacedLines(const KwpFrame* f);
bool onPage(const KwpFrame* f, const KwpPage* page);
// The frame that holds the line the frame is anchored in.
KwpFrame* ownerOfAnchor(const KwpFrame* f);

// The document's tool number, the pen type the host's pen mode picks (4 the
// highlighter, 8 the lasso, 9 the object eraser, 10 pen marking of text);
// 0 without a document.
int32_t ToolNumber(const KwpDoc* doc);
// The lasso selects ink frames only (bit 0 of the host's pen-drawing mode).
bool InkSelection(const KwpDoc* doc);

}  // namespace kwpview
