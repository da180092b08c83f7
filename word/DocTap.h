// DocTap: the properties of one Word 97 table row, from the table
// modifiers (group 5) of the row's end mark: the cell boundaries, each
// cell's merge flags, borders and shading, the row height and the table's
// borders.
#pragma once

#include <cstdint>

#include "word/DocRecords.h"

// A table cell (TC, 20 bytes): a flag word (bit 0 first of a horizontal
// merge, 1 merged into the cell before, 2 vertical text, 3 text read
// backwards, 4 turned East Asian font, 5 vertically merged into the cell
// above, 6 first of a vertical merge, bits 7-8 vertical alignment, bits
// 9-15 kept as they are), a second word, then four Word 97 borders: top,
// left, bottom, right.
struct DocTc {
  uint8_t fFirstMerged = 0, fMerged = 0, fVertMerge = 0, fVertRestart = 0;
  uint8_t vertAlign = 0;
  uint16_t fVertical = 0, fBackward = 0, fRotateFont = 0;
  uint16_t highBits = 0;
  uint16_t word2 = 0;
  DocBrc brcTop, brcLeft, brcBottom, brcRight;

  void read(const uint8_t* b);
  // Every field 0, the borders cleared without the spacing mark.
  void clear();
};

class DocTap {
 public:
  static constexpr int32_t kMaxCells = 64;
  // Table borders, as the file orders them: the outer sides, then the
  // lines between rows and between columns.
  enum TableSide { kTop, kLeft, kBottom, kRight, kInsideH, kInsideV, kTableSides };

  void applySprm(uint16_t sprm, const uint8_t* operand, uint32_t size);
  // Walks a list of table modifiers to its length.
  void applyList(const uint8_t* bytes, uint32_t size);

  int16_t jc = 0;
  uint16_t wBiDi = 0;  // the row's cells run right to left
  int32_t dxaGapHalf = 0;
  // Default cell padding (-1: not given).
  int32_t dxaPadLeft = -1, dxaPadRight = -1, dxaPadTop = -1, dxaPadBottom = -1;
  // Each cell's own padding: left, top, right, bottom (-1: the default's).
  enum PadSide { kPadLeft, kPadTop, kPadRight, kPadBottom };
  int16_t cellPad[kMaxCells][4];
  DocTap();
  int32_t dyaRowHeight = 0;  // positive: at least; negative: exactly
  uint8_t fCantSplit = 0, fTableHeader = 0;
  int16_t itcMac = 0;
  int16_t rgdxaCenter[kMaxCells + 1] = {};
  DocTc rgtc[kMaxCells];
  DocShd rgshd[kMaxCells];
  uint8_t shdSet[kMaxCells] = {};
  DocBrc rgbrcTable[kTableSides];
  // Each cell's diagonal lines: top-left to bottom-right, then top-right
  // to bottom-left (type 0: none).
  enum Diagonal { kFalling, kRising, kDiagonals };
  DocBrc diagonal[kMaxCells][kDiagonals];
  // A floating table: position codes (as for framed paragraphs), positions
  // and distances from the text; fPositioned once any is given.
  uint8_t fPositioned = 0;
  uint8_t pcVert = 0, pcHorz = 0;
  int16_t tdxaAbs = 0, tdyaAbs = 0;
  int16_t dxaFromText = 0, dyaFromText = 0, dxaFromTextRight = 0, dyaFromTextBottom = 0;
};
