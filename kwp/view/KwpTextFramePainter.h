// The text frame painter: draws the laid-out lines of one text-bearing frame
// (body, text box, table cell, note area, header, footer) through a painter
// at a viewport. It only reads the positions layout stored; it adds the
// baseline placement and the device rounding. Per frame: paragraph shading,
// line by line the character backgrounds, composition marks, the find
// hits, the characters (objects anchored as characters included: the line
// draws them, the page's frame passes do not) and their decorations
// (KwpTextDecorations.h); then paragraph borders.
#pragma once

#include <cstdint>

#include "kwp/layout/KwpFontExtents.h"

class KrPainter;
class KrViewport;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpView;

namespace KwpLayout {

// Painter flag of painters that record rather than rasterise: they get every
// line and character, whatever the drawn area, and no break labels.
constexpr uint16_t kPainterRecords = 0x1000;

// Draws a text frame's lines; 1 when lines were drawn, 0 otherwise.
int32_t paintTextFrame(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                       KwpFrame* frame, bool layoutFirst);
// Draws the characters of a horizontal line whose frame-left and baseline
// are at device (x, y). Answers the decoration bits the line set (0x01
// underline or strike-through met).
int32_t paintLine(KwpView* view, KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                  KwpLine* line, int32_t x, int32_t y, int32_t lineHeight, int32_t extent,
                  int32_t fontExtent);
// Draws the characters of a line of a vertical frame: the line's x across
// the frame and its start y (the frame's top, its bottom in direction 4)
// are device points; extent is the frame's height in pixels.
int32_t paintLineVertical(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                          KwpFrame* frame, KwpLine* line, int32_t x, int32_t y, int32_t extent);
// Fills the background runs (shaded or reversed characters, form fields)
// of a horizontal line drawn at device (x, y), segment by segment of the
// line's wrap segments (segmentCount, in the environment's workspace).
void paintCharBackgrounds(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                          KwpFrame* frame, KwpLine* line, int32_t x, int32_t y,
                          int32_t segmentCount);
// The same for a line of a vertical frame (comment ranges, no fields).
void paintCharBackgroundsVertical(KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                                  KwpLine* line, int32_t x, int32_t y, int32_t segmentCount);

}  // namespace KwpLayout
