// Cell borders of the fourteen border styles drawn along a cell's edges,
// with the corners of neighbouring edges joined: lines wider than a pixel
// reach over the band of a wide neighbour, and two double borders meeting
// at a corner interlock (their outer lines meet at the outer corner, their
// inner lines at the inner one).
#pragma once

#include <cstdint>

class KrPainter;
class xlsGraphics;

// The borders of one cell as the painter draws them: styles of the left,
// top, right and bottom edges (0 none, 1-13 the BIFF styles), their colours
// (painter colours, 0x00BBGGRR), and the diagonals (kind bit 0 from the top
// left down, bit 1 from the bottom left up).
struct xlsBorderSpec {
  uint8_t styles[4] = {0, 0, 0, 0};
  uint32_t colours[4] = {0, 0, 0, 0};
  uint8_t diagKind = 0;
  uint8_t diagStyle = 0;
  uint32_t diagColour = 0;
  uint32_t gapColour = 0xFFFFFF;  // between the lines of a double border
};

// The band [lo, hi) across the grid line `at` that a border of the style
// covers when its pen is `penPx` device pixels wide (a double border: its
// two lines and the gap, three pen widths); answers its width (0 for no
// border).
int32_t xlsBorderBand(int32_t style, int32_t at, int32_t penPx, int32_t* lo, int32_t* hi);

// Draws the requested edges of the cell whose grid lines are x1, x2 and
// y1, y2 (the first pixel column and row of the lines, relative to the
// graphics' origin), and its diagonals, on the graphics' device. Before
// each edge the pen of its style and colour is selected into the graphics'
// line format (the style's minimum width in pixels at the graphics' zoom and
// resolution); the edge is as wide as BorderPixelWidth then answers.
// Mirrored (right-to-left sheets): the left edge's style and colour are
// drawn at x2 and the right edge's at x1.
void DrawCellBorders(const xlsBorderSpec& spec, xlsGraphics* graphics, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2, bool drawLeft, bool drawTop, bool drawRight,
                     bool drawBottom, bool mirrored);

// As DrawCellBorders; with `thin` every present edge is drawn as a thin
// line. The specification itself is left as given.
void DrawCellBordersThin(const xlsBorderSpec& spec, xlsGraphics* graphics, int32_t x1, int32_t y1,
                         int32_t x2, int32_t y2, bool drawLeft, bool drawTop, bool drawRight,
                         bool drawBottom, bool mirrored, bool thin);

// The width in pixels of the drawing context's current pen (its line
// format's weight at the context's zoom and resolution, at least one pixel).
// When those pixels come to more twips than the line format's weight, the
// weight grows to them, so that it holds the width drawn. 1 without a
// context.
int32_t BorderPixelWidth(xlsGraphics* graphics);
