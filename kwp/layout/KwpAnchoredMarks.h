// Collecting the marks of a piece of text before it is deleted or moved:
// object anchors (and, through them, the frames nested in anchored
// frames), link marks and note references; and moving the frames anchored
// by some characters out of the document's object list.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "kwp/model/text/KwpChar.h"

class KwpDoc;
class KwpFrameList;
class KwpItemList;
class KwpLinkedText;
class KwpObjRing;

namespace KwpLayout {

using KwpMarkList = KrTypedArray<KwpChar>;

// Appends, in document order, link marks (kind 1 with a role) to links,
// footnote and endnote references to notes and object anchors to anchors
// (each list may be null), recursing into the anchored frames. 1 when any
// mark was found.
int32_t collectMarks(KwpDoc* doc, KwpLinkedText* lines, KwpMarkList* links, KwpMarkList* notes,
                     KwpMarkList* anchors);
// The same over every text frame and table of a selection's frames.
int32_t collectAnchoredItems(KwpDoc* doc, const KwpObjRing* ring, KwpMarkList* links,
                             KwpMarkList* notes, KwpMarkList* anchors);
// Moves the frames anchored by the characters from the document's object
// list to the end of target; frameType 0 moves every such frame, another
// value only frames of that type. The number of frames moved.
int32_t moveAnchoredFrames(KwpDoc* doc, const KwpMarkList* chars, KwpFrameList* target,
                           int32_t frameType);

}  // namespace KwpLayout
