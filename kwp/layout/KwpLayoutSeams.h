// Calls of the layout spine into layout parts that are built later: text
// wrap, note-area placement and frame geometry after layout.
// Each carries the smallest sound body (KwpLayoutSeams.cpp), so that text
// lays out in the frames it is in: no wrap rectangles (one segment per
// band), note areas left where the note code put them. The wrap-segment workspace calls are
// complete. Page flow, keep rules, redraw regions and line moves, relayout after edits, continued
// tables, line shifting, anchor searches, page clean-up and font extents
// have their own headers, included here for the spine's callers.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpContinuedTables.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpKeepRules.h"
#include "kwp/layout/KwpLineShift.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/layout/KwpPageCleanup.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/layout/KwpRelayout.h"

class KwpCaret;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;
struct KwpChar;

namespace KwpLayout {

// Text wrap: the band's free segments go to the environment's workspace.
int32_t computeWrapSegments(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line,
                            const KrRect& band, int32_t mode);
void setBandSegment(int32_t start, int32_t end);
int32_t nextSegment(int32_t segmentCount, int32_t index);
int32_t getSegment(int32_t index, int32_t* outStart, int32_t* outWidth);
int32_t roomBeforeBlockingFrame(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t y);
// Note areas (KwpNoteAreaPlacement.cpp): places the note area of a body
// frame under a line holding references up to noteNumber; 0 on failure.
int32_t placeNoteArea(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t firstNote,
                      int32_t noteNumber, int32_t bodyBottom);
// A note whose reference moved with table rows to a later page follows it
// (KwpNoteAreaPlacement.cpp): placed for the page's last text frame, the
// page's notes are placed again up to the one before, so that it and the
// later ones go on; for an earlier frame (a column) its lines move into
// that frame's own note area. 0 without page or frame, for a note not on
// the page, and in DOCX documents whose notes are not laid out; non-zero
// when the placement changed.
int32_t relocateNote(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t noteCode);
// Frame geometry after layout (the rest is in KwpFrameFit.h).
void fitFrameWidthToLines(KwpDoc* doc, KwpFrame* frame);
void placeFrameAt(KwpDoc* doc, KwpPage* page, KwpFrame* frame, const KrRect& rect);

}  // namespace KwpLayout
