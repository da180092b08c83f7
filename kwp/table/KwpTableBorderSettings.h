// KwpTableBorderSettings: the borders, insets and fill the table commands
// pass around: what the selected cells share (built from the selection),
// what a border command writes into them, and the new-table defaults.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/model/frames/KwpGrapAttr.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/tables/KwpTable.h"

// Mask bits of the edges a record carries.
enum : int32_t {
  kKwpEdgeLeft = 1,
  kKwpEdgeTop = 2,
  kKwpEdgeRight = 4,
  kKwpEdgeBottom = 8,
  kKwpEdgeInsideVertical = 16,
  kKwpEdgeInsideHorizontal = 32,
  kKwpEdgeDiagonalUp = 64,
  kKwpEdgeDiagonalDown = 128,
};

class KwpTableBorderSettings {
 public:
  KWP_ENGINE_HEAP_NEW
  KwpTableBorderSettings();
  ~KwpTableBorderSettings() = default;
  KwpTableBorderSettings(const KwpTableBorderSettings&) = delete;
  KwpTableBorderSettings& operator=(const KwpTableBorderSettings&) = delete;

  // The new-table defaults: the default insets and borders, every edge and
  // component applied.
  void initFromDefaults();
  // For each bit of the byte: the edge joins the mask and line types are
  // written.
  void addEdges(int32_t edges);
  // The three components applied; the six borders take the line type and
  // colour with their own widths.
  void setAllBorders(int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t insideVertical, int32_t insideHorizontal, uint32_t lineType,
                     uint32_t colour);
  // Writes `from` into `to`, only the components whose apply flags are set.
  void assign(KwpBorder& to, const KwpBorder& from) const;

  // ---- fields, in stored order ----
  uint8_t singleCell = 0;
  uint8_t diagonal = 0;
  uint8_t insideVerticalEdges = 0;
  uint8_t insideHorizontalEdges = 0;
  KrRect insets;
  int32_t applyInsets = 0;  // the insets are written (the new-table defaults set it)
  KwpBorder diagonalDown;   // top-right to bottom-left (mask 128)
  KwpBorder diagonalUp;     // top-left to bottom-right (mask 64)
  int32_t word = 0;
  uint8_t defaultsByte = 0;
  uint8_t colourByte = 0;
  int32_t mask = 0;
  KwpBorder left, top, right, bottom, insideVertical, insideHorizontal;
  KwpGrapAttr graphics;
  uint8_t applyWidth = 0, applyLineType = 0, applyColour = 0;
  uint8_t fillPresent = 0;
  int32_t fillColour = -1;
};

namespace KwpTableBorders {

// The host's code of a border's line (its compound kind mapped: 0 to 10
// give 0, 1, 7, 4, 0, 3, 9, 0, 8, 10, 12; larger kinds 0).
int32_t hostStyleCode(const KwpBorder& border);
// A host line style code as line type and width (0 no line).
void setFromHostStyle(KwpBorder* border, int32_t code);
// The line type of a host code for the border command (a DOCX document of
// compatibility level 14 and later maps 4 and 7 its own way).
uint32_t lineTypeOfHostCode(int32_t code, bool docx14);
// Writes the settings' edges into every cell of the table by position.
void applyToTable(KwpTable* table, const KwpTableBorderSettings& settings);

}  // namespace KwpTableBorders
