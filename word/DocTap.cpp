#include "word/DocTap.h"

#include <algorithm>
#include <initializer_list>

#include "word/DocSprm.h"

namespace {

using DocSprm::S16;
using DocSprm::U16;

}  // namespace

void DocTc::read(const uint8_t* b) {
  const uint16_t f = U16(b);
  fFirstMerged = f & 1;
  fMerged = (f >> 1) & 1;
  fVertical = (f >> 2) & 1;
  fBackward = (f >> 3) & 1;
  fRotateFont = (f >> 4) & 1;
  fVertMerge = (f >> 5) & 1;
  fVertRestart = (f >> 6) & 1;
  vertAlign = (f >> 7) & 3;
  highBits = static_cast<uint16_t>(f >> 9);
  word2 = U16(b + 2);
  brcTop.read97(b + 4);
  brcLeft.read97(b + 8);
  brcBottom.read97(b + 12);
  brcRight.read97(b + 16);
}

void DocTc::clear() {
  *this = DocTc();
  for (DocBrc* side : {&brcTop, &brcLeft, &brcBottom, &brcRight}) side->init(false);
}

DocTap::DocTap() {
  for (auto& pad : cellPad) std::fill(pad, pad + 4, static_cast<int16_t>(-1));
}

void DocTap::applyList(const uint8_t* bytes, uint32_t size) {
  DocSprm::walk(bytes, size, 2, [this](const DocSprm::Item& item) {
    if (DocSprm::group(item.sprm) == DocSprm::kTable) applySprm(item.sprm, item.operand, item.size);
  });
}

void DocTap::applySprm(uint16_t sprm, const uint8_t* op, uint32_t size) {
  if (op == nullptr || size == 0) return;
  const uint16_t w = size >= 2 ? U16(op) : op[0];
  switch (sprm) {
    case 0x5400:
    case 0x548A:
      jc = static_cast<int16_t>(w);
      break;
    case 0x9602:
      dxaGapHalf = static_cast<int16_t>(w);
      break;
    case 0x360D:
      pcVert = (op[0] >> 4) & 3;
      pcHorz = (op[0] >> 6) & 3;
      fPositioned = 1;
      break;
    case 0x940E:
      tdxaAbs = static_cast<int16_t>(w);
      fPositioned = 1;
      break;
    case 0x940F:
      tdyaAbs = static_cast<int16_t>(w);
      fPositioned = 1;
      break;
    case 0x9410:
      dxaFromText = static_cast<int16_t>(w);
      break;
    case 0x9411:
      dyaFromText = static_cast<int16_t>(w);
      break;
    case 0x941E:
      dyaFromTextBottom = static_cast<int16_t>(w);
      break;
    case 0x941F:
      dxaFromTextRight = static_cast<int16_t>(w);
      break;
    case 0x9407:
      dyaRowHeight = static_cast<int16_t>(w);
      break;
    case 0x3403:
      fCantSplit = op[0];
      break;
    case 0x560B:
      wBiDi = w;
      break;
    case 0x3404:
      fTableHeader = op[0];
      break;
    case 0x9601:
      // The row's left edge moves; the boundaries keep their widths.
      if (itcMac > 0) {
        const int32_t shift = static_cast<int16_t>(w) - rgdxaCenter[0];
        for (int32_t i = 0; i <= itcMac; ++i)
          rgdxaCenter[i] = static_cast<int16_t>(rgdxaCenter[i] + shift);
      }
      break;
    case 0xD608: {
      // A 16-bit length, the cell count, the count + 1 boundaries, then
      // one TC per cell while whole TCs remain.
      if (size < 3) break;
      const uint8_t n = op[2];
      if (n > kMaxCells) break;
      uint32_t pos = 3;
      if (pos + 2u * (n + 1) > size) break;
      itcMac = n;
      for (uint32_t i = 0; i <= n; ++i) rgdxaCenter[i] = S16(op + pos + 2 * i);
      pos += 2u * (n + 1);
      for (uint32_t i = 0; i < n && pos + 20 <= size; ++i, pos += 20) rgtc[i].read(op + pos);
      break;
    }
    case 0xD605:
      // Word 97 borders: top, left, bottom, right, between rows, between
      // columns.
      for (uint32_t i = 0; i < kTableSides && 1 + 4 * (i + 1) <= size; ++i)
        rgbrcTable[i].read97(op + 1 + 4 * i);
      break;
    case 0xD613:
      for (uint32_t i = 0; i < kTableSides && 1 + 8 * (i + 1) <= size; ++i) {
        rgbrcTable[i].read2000(op + 1 + 8 * i);
        rgbrcTable[i].fRead = 1;
      }
      break;
    case 0xD61A:
    case 0xD61B:
    case 0xD61C:
    case 0xD61D: {
      // The cells' border colours of one side (top, left, bottom, right)
      // as 32-bit colours, from cell 0: the Word 97 borders of the row
      // definition can only name the sixteen indexed colours. An automatic
      // colour keeps the indexed one: Word writes it for the kinds the
      // Word 97 border cannot hold (3-D borders), whose stand-in there
      // comes with a colour of its own.
      const uint32_t count = std::min<uint32_t>(std::min<uint32_t>(op[0], size - 1) / 4, kMaxCells);
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t cv = DocSprm::U32(op + 1 + 4 * i);
        if ((cv >> 24) == 0xFF) continue;
        DocTc& tc = rgtc[i];
        DocBrc* const sides[4] = {&tc.brcTop, &tc.brcLeft, &tc.brcBottom, &tc.brcRight};
        sides[sprm - 0xD61A]->cv = cv;
      }
      break;
    }
    case 0xD609:
      for (uint32_t i = 0; i < kMaxCells && 1 + 2 * (i + 1) <= size; ++i) {
        rgshd[i].read80(op + 1 + 2 * i);
        shdSet[i] = 1;
      }
      break;
    case 0xD612:
    case 0xD670:
    case 0xD671:
    case 0xD672: {
      const uint32_t first = sprm == 0xD671 ? 22 : (sprm == 0xD672 ? 44 : 0);
      for (uint32_t i = 0; first + i < kMaxCells && 1 + 10 * (i + 1) <= size; ++i) {
        rgshd[first + i].read(op + 1 + 10 * i);
        shdSet[first + i] = 1;
      }
      break;
    }
    case 0xD634: {
      // Length, cell range, sides (bit 0 top, 1 left, 2 bottom, 3 right),
      // width type (3 twips) and the 16-bit width.
      if (size < 7 || op[4] != 3) break;
      const int32_t width = S16(op + 5);
      if (width < 0) break;
      if (op[3] & 1) dxaPadTop = width;
      if (op[3] & 2) dxaPadLeft = width;
      if (op[3] & 4) dxaPadBottom = width;
      if (op[3] & 8) dxaPadRight = width;
      break;
    }
    case 0xD632: {
      // Length, cell range [first, limit), sides (bit 0 top, 1 left,
      // 2 bottom, 3 right), width type (3 twips, 2 fiftieths) and the
      // 16-bit width.
      if (size < 7 || op[4] < 2) break;
      int32_t width = S16(op + 5);
      if (op[4] == 2) width /= 50;
      if (width < 0) break;
      const uint32_t limit = std::min<uint32_t>(op[2], kMaxCells);
      static const PadSide kSides[4] = {kPadTop, kPadLeft, kPadBottom, kPadRight};
      for (uint32_t i = op[1]; i < limit; ++i) {
        for (int32_t k = 0; k < 4; ++k) {
          if ((op[3] & (1 << k)) != 0) cellPad[i][kSides[k]] = static_cast<int16_t>(width);
        }
      }
      break;
    }
    case 0xD620:
    case 0xD62F: {
      // Length, cell range [first, limit), the sides (bit 4 the line from
      // the top left, bit 5 the one from the top right; the others are the
      // cell's sides, which its definition holds), then a Word 97 border,
      // or a Word 2000 one for a single line.
      const bool word97 = sprm == 0xD620;
      if (size < (word97 ? 8u : 12u)) break;
      const uint8_t sides = op[3];
      const uint32_t limit = std::min<uint32_t>(op[2], kMaxCells);
      for (uint32_t i = op[1]; i < limit; ++i) {
        for (int32_t k = 0; k < kDiagonals; ++k) {
          const uint8_t bit = k == kFalling ? 0x10 : 0x20;
          if (word97 ? (sides & bit) == 0 : sides != bit) continue;
          if (word97) {
            diagonal[i][k].read97(op + 4);
          } else {
            diagonal[i][k].read2000(op + 4);
          }
        }
      }
      break;
    }
    case 0xD635: {
      // Length, cell range [first, limit), width type (3 twips) and the
      // 16-bit width: each cell of the range ends that far from its start.
      if (size < 6 || op[3] != 3) break;
      const int32_t width = S16(op + 4);
      const uint32_t limit = std::min<uint32_t>(op[2], kMaxCells);
      for (uint32_t i = op[1]; i < limit; ++i)
        rgdxaCenter[i + 1] = static_cast<int16_t>(rgdxaCenter[i] + width);
      break;
    }
    case 0x7621: {
      // Cells inserted: the first cell, their count and the width the
      // boundaries from the first on move by.
      if (size < 4 || itcMac == 0) break;
      const uint32_t first = op[0];
      const uint32_t count = op[1];
      const int32_t width = S16(op + 2);
      const uint32_t limit = std::min<uint32_t>(first + count, kMaxCells + 1);
      for (uint32_t i = first; i < limit; ++i) rgdxaCenter[i] = static_cast<int16_t>(rgdxaCenter[i] + width);
      itcMac = static_cast<int16_t>(std::min<int32_t>(itcMac + static_cast<int32_t>(count), kMaxCells));
      break;
    }
    case 0x7623: {
      // A column width for the cells of a range [first, limit).
      if (size < 4 || itcMac == 0) break;
      const int32_t width = S16(op + 2);
      const uint32_t limit = std::min<uint32_t>(op[1], kMaxCells);
      for (uint32_t i = op[0]; i < limit; ++i)
        rgdxaCenter[i + 1] = static_cast<int16_t>(rgdxaCenter[i] + width);
      break;
    }
    case 0x7627: {
      // A two-byte shading for the cells of a range [first, limit).
      if (size < 4) break;
      const uint32_t limit = std::min<uint32_t>(op[1], kMaxCells);
      for (uint32_t i = op[0]; i < limit; ++i) {
        rgshd[i].read80(op + 2);
        shdSet[i] = 1;
      }
      break;
    }
    case 0x7628:
      // A two-byte shading for the first cell.
      if (size < 4) break;
      rgshd[0].read80(op + 2);
      shdSet[0] = 1;
      break;
    case 0xD626:
      // Length, the cell, then a Word 97 border for its top.
      if (size < 6 || op[1] >= kMaxCells) break;
      rgtc[op[1]].brcTop.read97(op + 2);
      break;
    case 0x5624:
    case 0x5625:
      rgtc[0].fFirstMerged = static_cast<uint8_t>(w != 0 ? 1 : 0);
      break;
    case 0x7629: {
      // Cell range [first, limit), then the text-direction word of each.
      if (size < 4) break;
      const uint32_t limit = std::min<uint32_t>(op[1], kMaxCells);
      for (uint32_t i = op[0]; i < limit; ++i) rgtc[i].fVertical = U16(op + 2);
      break;
    }
    case 0xD62B: {
      // Length, the cell, its vertical merge (1 merged into the cell
      // above, 3 first of a merge).
      if (size < 3 || op[1] >= kMaxCells) break;
      DocTc& tc = rgtc[op[1]];
      if (op[2] == 1) tc.fVertMerge = 1;
      if (op[2] == 3) tc.fVertRestart = 1;
      break;
    }
    case 0xD62C: {
      // Length, cell range [first, limit), the alignment (0 top, 1 centre,
      // 2 bottom).
      if (size < 4) break;
      const uint32_t limit = std::min<uint32_t>(op[2], kMaxCells);
      for (uint32_t i = op[1]; i < limit; ++i) rgtc[i].vertAlign = static_cast<uint8_t>(op[3] & 3);
      break;
    }
    default:
      break;
  }
}
