// DocxTable: what the table reader collects of a w:tbl before the table is
// built into the document: the grid, the table properties (direct ones over
// the table style's chain), the rows with their properties and the cells
// with their properties and their own converted lines. The converter
// (DocxConv) fills it while the table's elements go by and builds the KWP
// table from it when the table ends.
//
// Property elements are captured as nodes (as styles keep theirs) and read
// in document order, so a w:tblStyle that comes after a direct property
// overrides it and one that comes before is overridden.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "officex/docx/DocxParaProps.h"
#include "officex/docx/DocxStyles.h"
#include "officex/docx/DocxXml.h"

class DocxStyles;
struct DocxStyle;
class KwpFrame;
class KwpLine;

struct DocxShading {
  bool present = false;
  std::string pattern;  // w:val
  std::string colour;   // w:color
  std::string fill;     // w:fill
};

// A cell margin: a width in twips when given.
struct DocxMargin {
  bool set = false;
  int32_t width = 0;
};

struct DocxTableProps {
  // Border slots of a table (and of a row's exceptions).
  enum { kTop, kLeft, kBottom, kRight, kInsideH, kInsideV, kBorders };
  // Margin slots.
  enum { kMarLeft, kMarRight, kMarTop, kMarBottom, kMargins };

  int32_t leftFromText = 0, rightFromText = 0, topFromText = 0, bottomFromText = 0;
  int32_t indent = 0;
  int32_t justification = 0;  // 0 left, 1 right, 2 center, 3 both, 6 distribute
  // Which of the style's conditional formats the table shows (kLook* bits);
  // without a w:tblLook, the first row, the first column and row bands.
  int32_t look = kLookDefault;
  int32_t xSpec = 0, ySpec = 0, x = 0, y = 0;
  int32_t vertAnchor = 0;  // 0 margin, 1 page, 2 text
  int32_t horzAnchor = 2;
  int32_t width = 0;
  std::string widthType;
  bool overlap = true;
  int32_t rowBandSize = 1, colBandSize = 1;
  bool floating = false;
  bool bidiVisual = false;
  DocxBorder borders[kBorders];
  int32_t margins[kMargins] = {99, 99, 0, 0};

  // Reads property nodes (a w:tblPr's, or a style's); a w:tblStyle among
  // them applies the style chain's table properties at that point and
  // names the table's style in `styleId`/`style` when given.
  void apply(const std::vector<DocxNode>& nodes, const DocxStyles* styles, std::string* styleId,
             const DocxStyle** style);
};

struct DocxRowProps {
  bool cantSplit = false;
  bool heightSet = false;
  int32_t height = 360;
  int32_t heightRule = 1;  // 0 auto, 1 atLeast, 2 exact
  int32_t gridBefore = 0, gridAfter = 0;
  bool deleted = false;
  bool header = false;
  // w:cnfStyle: which of the table style's conditional formats the saving
  // program gave the row (its first 12 characters, kept as written).
  std::string conditional;

  void apply(const std::vector<DocxNode>& nodes);
};

struct DocxCellProps {
  enum { kTop, kLeft, kBottom, kRight, kTl2br, kTr2bl, kBorders };

  int32_t width = 0;
  std::string widthType;
  bool restartMerge = false;
  bool continueMerge = false;
  int32_t gridSpan = 1;
  int32_t verticalAlign = 0;  // 0 top, 1 center, 2 bottom
  bool verticalText = false;
  int32_t textDirection = 0;  // 0 default, 1 lrTbV, 2 tbRlV, 3 tbRl, 4 btLr
  DocxShading shading;
  DocxBorder borders[kBorders];
  DocxMargin margins[DocxTableProps::kMargins];
  std::string conditional;  // w:cnfStyle, as for rows

  void apply(const std::vector<DocxNode>& nodes);
};

struct DocxTableCell {
  DocxTableCell() = default;
  ~DocxTableCell();
  DocxTableCell(const DocxTableCell&) = delete;
  DocxTableCell& operator=(const DocxTableCell&) = delete;

  // The cell's own properties; null when neither the cell nor the table's
  // style gives any.
  std::unique_ptr<DocxCellProps> props;
  std::vector<DocxNode> nodes;  // the w:tcPr being read
  bool placeholderBefore = false;
  bool placeholderAfter = false;
  bool mergedWithPrevious = false;
  bool mergeStart = false;
  bool needsEmptyParagraph = false;
  int32_t columnIndex = 0;
  // The cell's converted lines, owned until the build hands them to the
  // cell frame.
  std::vector<KwpLine*> lines;
};

struct DocxTableRow {
  int32_t minHeight = 350;
  std::vector<std::unique_ptr<DocxTableCell>> cells;
  int32_t cellCount = 0;  // cells that do not continue a vertical merge
  int32_t maxTopMargin = 0, maxBottomMargin = 0;
  int32_t rowIndex = 0;
  // The table's borders for this row: its own exceptions (w:tblPrEx) over
  // the table's.
  DocxBorder borders[DocxTableProps::kBorders];
  bool hasBorderExceptions = false;
  bool hasProps = false;
  DocxRowProps props;
  std::vector<DocxNode> nodes;           // the w:trPr being read
  std::vector<DocxNode> exceptionNodes;  // the w:tblPrEx being read
  // The converter's line list in force before the current cell (borrowed).
  std::vector<KwpLine*>* savedLines = nullptr;
};

struct DocxTable {
  // At most this many grid columns and rows per row are kept.
  static constexpr int32_t kMaxColumns = 1024;

  std::string styleId;
  const DocxStyle* style = nullptr;  // borrowed from the styles part
  bool inlineTable = true;
  std::vector<int32_t> grid;
  std::vector<std::unique_ptr<DocxTableRow>> rows;
  std::unique_ptr<DocxTableProps> props;
  std::vector<DocxNode> nodes;  // the w:tblPr being read
  int32_t items = 0;            // rows and cells counted against the converter's cap

  // A new row (its borders from the table properties).
  DocxTableRow* addRow();
  // A new cell of the row; with a table style, its properties start from
  // the row's borders and the style's (conditional) cell properties.
  DocxTableCell* addCell(DocxTableRow* row, const DocxStyles* styles);
  // `count` placeholder cells (before or after the row's own cells),
  // merged with their neighbour.
  void addPlaceholders(DocxTableRow* row, int32_t count, bool after);
};
