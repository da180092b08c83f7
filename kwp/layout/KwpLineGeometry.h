// Line spacing, line extent and the line text rectangle: the small
// geometric rules every layout and view part asks about a laid-out line.
// Lengths are twips; vertical positions are relative to the top of the
// frame's text area; a line's position is its baseline.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KwpDoc;
class KwpFrame;
class KwpLine;

namespace KwpLayout {

int32_t getLineSpacing(KwpDoc* doc, KwpLine* line, bool noSpaceAfter, bool withBorder);
int32_t getLineBottom(KwpFrame* frame, KwpLine* line);
int32_t getLineStartAndWidth(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t* outStart,
                             int32_t* outWidth);
int32_t getLineTextRect(KwpDoc* doc, KwpFrame* frame, KwpLine* line, KrRect* outRect);
int32_t getCharHeight(KwpDoc* doc, KwpLine* line, int32_t index);
int32_t getFrameContentHeight(KwpFrame* frame);
int32_t getTextExtent(KwpDoc* doc, KwpFrame* frame, bool unplaced);

// The frame's text margins (left, top, right, bottom), shape insets included.
void frameTextMargins(const KwpFrame* frame, int32_t* left, int32_t* top, int32_t* right,
                      int32_t* bottom);

}  // namespace KwpLayout
