// Searches across the nesting of frames: neighbours in a ring, the frame
// that continues a text flow, whether a frame (or anything nested in it)
// holds a line, and whether a frame pushes text aside.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpLine;

namespace KwpLayout {

KwpFrame* prevFrameInRing(const KwpFrame* frame);
KwpFrame* nextFrameInRing(const KwpFrame* frame);
// Moves every frame of the list by (dx, dy).
void offsetFrames(KwpFrameList* list, int32_t dx, int32_t dy);
// 1 when the frame, or a child of a group, has a wrap mode.
int32_t frameHasWrap(const KwpFrame* frame);
// The frame that continues the text flow after a body frame or note area
// (the next one of the ring, else of the next pages); null otherwise.
KwpFrame* nextLinkedFrame(const KwpFrame* frame);
// 1 when the line lies in the frame's text, in a group member, or in a
// frame anchored in the frame's text (nested to any depth).
int32_t frameContainsLine(KwpDoc* doc, const KwpFrame* frame, const KwpLine* line);

}  // namespace KwpLayout
