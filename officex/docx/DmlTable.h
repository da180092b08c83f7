// DmlTable: a DrawingML table (a:tbl of a graphic frame) read from a
// captured drawing tree: the grid, the table properties with their style
// flags and style, the rows of cells with spans, merges, cell properties
// and text bodies. Table styles (embedded in the properties, or a list the
// presentation importer keeps) answer which style part, border, fill and
// text colour apply to a cell at row r, column c of R rows and C columns.
//
// The table fits its row heights to the text of its cells
// (DmlFitTableRowHeights): rows only grow, measured through a DmlTextMeasure
// the caller gives (the real fonts at the stated size, in twips).
//
// Lengths are twips (EMU x 1440 / 914400, halves away from zero). Text
// bodies are borrowed from the tree the table was read from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DmlTheme.h"

struct DocxDrawingNode;

// A style reference (fillRef kind 0, effectRef 1, lnRef 2, fontRef 3) with
// the colour its children give (as a solid fill when it resolves).
struct DmlStyleRef {
  int32_t kind = 0;
  int32_t idx = 0;
  std::string idxText;  // fontRef's "major"/"minor"
  DmlFill colour;       // kSolid when a colour child resolves
};

struct DmlTableCellBorder {
  // 1 left, 2 top, 3 right, 4 bottom, 5 insideH, 6 insideV, 7 tl2br, 8 tr2bl
  int32_t side = 0;
  bool hasLine = false;
  DmlLine line;
  bool hasRef = false;
  DmlStyleRef ref;
};

struct DmlTableCellStyle {
  bool hasFill = false;
  DmlFill fill;
  bool hasFillRef = false;
  DmlStyleRef fillRef;
  std::vector<DmlTableCellBorder> borders;

  const DmlTableCellBorder* border(int32_t side) const;
};

struct DmlTableCellTextStyle {
  bool hasFont = false;
  DmlTheme::FontCollection font;
  bool hasFontRef = false;
  DmlStyleRef fontRef;
  bool hasColour = false;
  uint32_t colour = 0;
};

struct DmlTableStylePart {
  // 1 band1H, 2 band1V, 3 band2H, 4 band2V, 5 firstCol, 6 firstRow,
  // 7 lastCol, 8 lastRow, 9 neCell, 10 nwCell, 11 seCell, 12 swCell,
  // 13 wholeTbl
  int32_t code = 0;
  std::unique_ptr<DmlTableCellStyle> cellStyle;
  std::unique_ptr<DmlTableCellTextStyle> textStyle;
};

struct DmlTableStyle {
  std::vector<std::unique_ptr<DmlTableStylePart>> parts;
  bool hasBackgroundFill = false;
  DmlFill backgroundFill;
  std::vector<DmlStyleRef> backgroundRefs;
  std::string styleId, styleName;

  // The first part with the code, or null.
  const DmlTableStylePart* part(int32_t code) const;
};

// Reads an a:tblStyle / a:tableStyle element (its styleId, styleName,
// background and parts).
void DmlReadTableStyle(const DocxDrawingNode& node, const DmlTheme* theme, DmlTableStyle* out);

struct DmlTableProps {
  uint8_t bandCol = 0, bandRow = 0, firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0, rtl = 0;
  bool hasFill = false;
  DmlFill fill;
  std::unique_ptr<DmlTableStyle> style;  // embedded
  std::string styleId;
};

struct DmlTableCellProps {
  int32_t anchor = 0;        // 1 b, 2 ctr, 3 dist, 4 just, 5 t
  int32_t horzOverflow = 0;  // 1 clip, 2 overflow
  int32_t vert = 0;          // 1 eaVert, 2 horz, 3 mongolianVert, 4 vert, 5 vert270, ...
  int32_t anchorCtr = 0;
  int32_t marT = -1, marL = -1, marR = -1, marB = -1;
  int32_t noFill = 0;
  bool hasFill = false;
  DmlFill fill;
  enum { kBottom, kTop, kLeft, kRight, kBlToTr, kTlToBr, kLines };
  bool hasLine[kLines] = {};
  DmlLine lines[kLines];
};

struct DmlTableCell {
  int32_t gridSpan = 0, hMerge = 0, rowSpan = 0, vMerge = 0;
  std::unique_ptr<DmlTableCellProps> props;
  const DocxDrawingNode* txBody = nullptr;  // borrowed
};

struct DmlTableRow {
  int32_t height = 0;
  int32_t cellCount = 0;  // cells met in the row
  std::vector<std::unique_ptr<DmlTableCell>> cells;  // null slots: no cell
};

// Measures text for the row fitting: the advance of a character and the
// line height of a run (both twips) at a size in points of the run's
// properties (a:rPr, null for the defaults).
class DmlTextMeasure {
 public:
  virtual ~DmlTextMeasure() = default;
  virtual void selectRun(const DocxDrawingNode* rPr, int32_t sizePoints) = 0;
  virtual int32_t advance(uint32_t code) = 0;
  virtual int32_t lineHeight() = 0;
};

// A measure through the engine's font context (faces of the theme's fonts
// for runs that name the theme's).
std::unique_ptr<DmlTextMeasure> DmlMakeFontMeasure(const DmlTheme* theme);

class DmlTable {
 public:
  // At most this many grid columns and rows are read.
  static constexpr int32_t kMaxColumns = 1024;
  static constexpr int32_t kMaxRows = 65536;

  // Reads an a:tbl element over this (empty) table. A table without grid
  // columns keeps its cells, each one column of an equal share of
  // `frameWidth` (twips).
  void read(const DocxDrawingNode& tbl, const DmlTheme* theme, int32_t frameWidth = 0);

  // The document's table-style list the referenced style id is looked up
  // in (borrowed; null: only the embedded style).
  void setStyleList(const std::vector<std::unique_ptr<DmlTableStyle>>* list) { m_styleList = list; }

  int32_t partForCell(int32_t r, int32_t c, int32_t R, int32_t C) const;
  const DmlTableStylePart* findPart(int32_t code) const;
  const DmlTableStylePart* borderPartForCell(int32_t r, int32_t c, int32_t R, int32_t C,
                                             int32_t side) const;
  const DmlTableCellBorder* cellBorder(int32_t r, int32_t c, int32_t R, int32_t C,
                                       int32_t side) const;
  // A fill, or a fill reference's colour as a solid fill; null for none.
  const DmlFill* cellFill(int32_t r, int32_t c, int32_t R, int32_t C) const;
  bool cellTextColour(int32_t r, int32_t c, int32_t R, int32_t C, uint32_t* out) const;
  const DmlFill* backgroundFill() const;

  std::vector<int32_t> m_grid;
  std::unique_ptr<DmlTableProps> m_props;
  std::vector<std::unique_ptr<DmlTableRow>> m_rows;

 private:
  const DmlTableStyle* embeddedStyle() const;
  const DmlTableStyle* referencedStyle() const;
  const DmlTableStylePart* usable(int32_t code) const;
  const DmlTableStylePart* usableWithSide(int32_t code, int32_t side) const;
  const DmlTableStylePart* rowBand(int32_t r) const;
  const DmlTableStylePart* columnBand(int32_t c) const;

  const std::vector<std::unique_ptr<DmlTableStyle>>* m_styleList = nullptr;
};

// Grows the rows of the table so that each is at least as tall as the text
// of its cells wrapped at the cell's width. Continuation cells (hMerge,
// vMerge) are not measured; a cell spanning rows grows its last row.
void DmlFitTableRowHeights(DmlTable* table, DmlTextMeasure* measure);

// One cell's text height in twips at `width` (lines wrapped character by
// character, 20 x points per line with single spacing).
int32_t DmlMeasureCellText(const DocxDrawingNode* txBody, int32_t width, DmlTextMeasure* measure);

// EMU to twips, halves away from zero, saturated to 32 bits.
int32_t DmlEmuToTwips(int64_t emu);
