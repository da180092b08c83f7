// SlideTable: a table of a slide as both presentation readers leave it for
// the page builder: rows of cells, each cell with its rectangle on the page
// (twips), a shape record that carries its text, insets, anchor and fill,
// and its border lines. The builder makes a table frame with one cell frame
// per cell from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/KrRect.h"
#include "ppt/model/QbShape.h"
#include "ppt/model/VertexArray.h"

// One border line of a cell.
struct SlideBorder {
  bool present = false;
  uint32_t colour = 0;   // 0x00BBGGRR
  int32_t dash = 1;      // the table model's dash kind (1 solid)
  int32_t compound = 1;  // 1 single, 2 double, 3 thick-thin, 4 thin-thick, 5 triple
  int32_t width = 0;     // twips

  // A border from a shape's line: colour, dash and width (EMU to twips as
  // points × 20); none when the line is not visible.
  static SlideBorder fromLine(const QbLine& line, int32_t compound = 1);
};

struct SlideTableCell {
  KrRect rect;                   // twips on the page
  std::unique_ptr<QbShape> shape;  // text, insets, anchor and fill
  SlideBorder sides[4];          // left, top, right, bottom
  SlideBorder falling;           // top-left to bottom-right
  SlideBorder rising;            // bottom-left to top-right
};

struct SlideTableRow {
  std::vector<SlideTableCell> cells;  // left to right
};

struct SlideTable {
  std::vector<SlideTableRow> rows;  // top to bottom
  KrRect bounds;                    // the union of the cells
  // A binary presentation's table description: the group's table property
  // and the array of its row property (empty for other tables).
  VertexArray description;

  bool empty() const { return rows.empty(); }
};

// The table of a binary presentation's table group: its members are
// rectangles (the cells) followed by straight lines (the borders). The
// cells' edges are snapped onto a common grid (edges 1 to 4 twips apart
// meet), grouped into rows by their top edges and sorted by their left
// edges; each line becomes the border of the cells whose side it lies on,
// or their diagonal when it spans a cell's rectangle.
class SlideTableBuilder {
 public:
  // Near: two edges 1 to 4 twips apart.
  static constexpr int32_t kSnapTolerance = 4;
  // Runs of more members than this are left as shapes (the snapping and
  // the border search compare every member with every other).
  static constexpr size_t kMaxMembers = 8192;

  // Builds the table from the members (moved out of the list: the cells'
  // shapes into the cells, the lines consumed). Members that are neither
  // rectangles (preset 1) nor lines (preset 20), or rectangles after the
  // first line, end the run; what follows them is left in `members` after
  // the return. Null when there is no cell or the run is longer than
  // kMaxMembers.
  static std::unique_ptr<SlideTable> build(std::vector<std::unique_ptr<QbShape>>* members);

  // Snaps the rectangles' edges onto each other (in order, each rectangle's
  // left or right and top or bottom draws the near edges of all to it) and
  // answers the union.
  static KrRect snap(std::vector<KrRect>* rects);
};
