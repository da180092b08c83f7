// Calls of the layout spine into layout parts that are built later: page
// flow, keep rules, text wrap, notes and note areas, line shifting, redraw
// regions and line moves, anchored objects, frame geometry after layout,
// relayout after edits, continued tables and font extents. Each carries the
// smallest sound body (KwpLayoutSeams.cpp), so that text lays out in the
// frames it is in: nothing flows to a next page (overflowing text becomes
// unplaced), no wrap rectangles (one segment per band), no notes, no keep
// rules. The wrap-segment workspace calls are complete.
#pragma once

#include <cstdint>

#include "common/KrRect.h"

class KwpCaret;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;
struct KwpChar;

namespace KwpLayout {

// Page flow.
void unplaceRest(KwpDoc* doc, KwpFrame* frame, KwpLine* line);
void applyPageBreakBefore(KwpLine* line);
int32_t flowToNextPage(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line);
int32_t flowNotes(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t noteNumber);
KwpFrame* insertPage(KwpDoc* doc, int32_t pageNumber, bool before, bool withBody, bool setCurrent);
// Keep rules.
KwpLine* applyKeepRules(KwpDoc* doc, KwpLine* firstLine, KwpLine* endLine, int32_t pageLimit);
// Text wrap: the band's free segments go to the environment's workspace.
int32_t computeWrapSegments(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line,
                            const KrRect& band, int32_t mode);
void setBandSegment(int32_t start, int32_t end);
int32_t nextSegment(int32_t segmentCount, int32_t index);
int32_t getSegment(int32_t index, int32_t* outStart, int32_t* outWidth);
int32_t roomBeforeBlockingFrame(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t y);
// Note areas.
int32_t placeNoteArea(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t firstNote,
                      int32_t noteNumber, int32_t bodyBottom);
// Line shifting: moves the lines after `line` by the change of its extent
// and answers the first line it cannot simply move.
KwpLine* shiftFollowingLines(KwpLine* line);
// Redraw regions and line moves.
int32_t removeEmptyLines(KwpLine* firstLine, KwpCaret* caret, bool pull);
int32_t pullLinesBack(KwpFrame* previousFrame, KwpFrame* nextFrame);
// Anchored objects and the frame flow.
void removeEmptyTrailingPages(KwpDoc* doc, int32_t pageNumber);
KwpPage* assignFramePage(KwpDoc* doc, KwpFrame* frame);
// Frame geometry after layout.
int32_t fitTextBox(KwpPage* page, KwpFrame* frame);
int32_t growTextBox(KwpPage* page, KwpFrame* frame);
int32_t alignFrameText(KwpDoc* doc, KwpFrame* frame, bool moveAnchors);
void fitFrameWidthToLines(KwpDoc* doc, KwpFrame* frame);
void placeFrameAt(KwpDoc* doc, KwpPage* page, KwpFrame* frame, const KrRect& rect);
// Relayout after edits.
int32_t relayoutEdit(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t mode,
                     int32_t flags, int32_t extra);
// Continued tables.
int32_t tableContinuesAcross(KwpDoc* doc, KwpLine* line, KwpLine* following);
// Font extents: the line's ascent (wantAscent) or descent by its fonts.
int32_t getLineFontExtent(KwpDoc* doc, KwpLine* line, bool wantAscent);

}  // namespace KwpLayout

namespace KwpNotes {

int32_t headerIntrusion(KwpPage* page, KwpFrame* bodyFrame);
int32_t bottomIntrusion(KwpPage* page, KwpFrame* bodyFrame);
void renumberFootnotes(KwpLine* startLine, KwpLine* endLine, int32_t startIndex,
                       int32_t* runningNumber, int32_t* extra);
bool isMarkShown(KwpDoc* doc, const KwpChar* cell);

}  // namespace KwpNotes
