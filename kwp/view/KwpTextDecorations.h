// Text decorations of a painted line (underline runs, strike-through, marker
// lines) and the font extents their placement depends on.
#pragma once

#include <cstdint>

class KrPainter;
class KrViewport;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpView;

namespace KwpLayout {

// Whether the line shows marker icons: a text document with its marker-icon
// switch on, and the end of a comment in the line.
bool showsMarkerIcons(const KwpDoc* doc, const KwpLine* line);
// Draws the marker icons (beside the end of each comment, when the line
// shows them), underlines, strike-through and marker lines of a horizontal
// line whose frame-left and baseline are at device (x, y). fontExtent is
// the line's font descent in pixels.
void paintLineDecorations(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                          KwpFrame* frame, KwpLine* line, int32_t x, int32_t y, int32_t columnCount,
                          int32_t fontExtent);
// The same for a line of a vertical frame whose x across the frame and
// start y along it are device points.
void paintLineDecorationsVertical(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                                  KwpFrame* frame, KwpLine* line, int32_t x, int32_t y,
                                  int32_t columnCount, int32_t fontExtent);

}  // namespace KwpLayout
