// The table of the RTF reader while it is read: the cell definitions of the
// current row (\trowd ... \cellx), the lines of the cells read so far and
// the finished rows. The table is built into the document when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class KwpLine;

struct RtfCellBorder {
  bool present = false;
  int32_t style = 1;   // 0 none, 1 single, 2 double, 3 dotted, 4 dashed, 5 dot-dash, 6 dot-dot-dash
  int32_t width = -1;  // twips, -1 not given
  int32_t colour = -1; // colour-table index, -1 not given
};

struct RtfCellDef {
  int32_t right = 0;  // \cellx: the right edge from the row's origin
  // left, top, right, bottom, then the diagonals from the top left (\cldgll)
  // and from the bottom left (\cldglu)
  RtfCellBorder borders[6];
  bool mergeFirst = false;
  bool merged = false;
  bool verticalFirst = false;
  bool verticalMerged = false;
  int32_t foreground = -1;  // \clcfpat
  int32_t background = -1;  // \clcbpat
  int32_t shading = -1;     // \clshdng, hundredths of a percent
  // \clbg*: the cell's pattern (9 vertical, 11 horizontal, 12 rising and 13
  // falling diagonals, 15 cross, 16 diagonal cross), 0 none.
  uint8_t pattern = 0;
  // The cell's own padding in twips, left, top, right, bottom (\clpadt,
  // \clpadl, \clpadr, \clpadb; -1 not given, and a unit word of 0 sets it
  // aside).
  int32_t padding[4] = {-1, -1, -1, -1};
};

using RtfCellLines = std::vector<KwpLine*>;

struct RtfTableRow {
  std::vector<RtfCellDef> defs;
  std::vector<RtfCellLines> cells;
  int32_t height = 0;  // \trrh: negative exactly, positive at least, 0 automatic
  int32_t left = 0;    // \trleft
  int32_t gap = 0;     // \trgaph: half the space between cells; none unless given
  int32_t align = 0;   // \trql 0, \trqr 1, \trqc 2
  // \trpaddl, \trpaddt, \trpaddr, \trpaddb: the cells' padding in twips
  // (-1 not given: \trgaph across, none down).
  int32_t padding[4] = {-1, -1, -1, -1};
};

struct RtfTable {
  RtfTable() = default;
  ~RtfTable();
  RtfTable(const RtfTable&) = delete;
  RtfTable& operator=(const RtfTable&) = delete;

  std::vector<std::unique_ptr<RtfTableRow>> rows;  // finished rows
  RtfTableRow current;       // the definitions and cells of the row being read
  RtfCellLines cellLines;    // the lines of the open cell
  RtfCellDef nextCell;       // properties of the next \cellx
  int32_t borderSide = -1;   // the cell side (or diagonal) the border words describe
  bool definitionsSinceRow = false;  // a \trowd since the last \row
  bool lastDefsValid = false;
  std::vector<RtfCellDef> lastDefs;  // the previous row's, for rows without \trowd
  int32_t lastHeight = 0;
  int32_t lastLeft = 0;
  int32_t lastGap = 0;
  int32_t lastAlign = 0;
  int32_t lastPadding[4] = {-1, -1, -1, -1};
};
