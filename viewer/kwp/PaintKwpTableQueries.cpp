// The editor's table queries for the word-processor view: delete kinds,
// split limits, cell and border properties, the table's size and style,
// the guides of a block, the cell status mask and the pen's line.
#include <cstring>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "viewer/kwp/PaintKwpTables.h"

namespace {

KwpTableSelection* Selection() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return nullptr;
  // The selection is pointed at the document's view before each query uses it. A result that is
  // not null also proves that a current document exists, which callers rely on when they use doc
  // after testing only this pointer.
  doc->m_tableSel.setView(&doc->m_view);
  return &doc->m_tableSel;
}

// The table of the single selected frame when it is a table frame.
KwpTable* SelectedTable(KwpDoc* doc) {
  if (doc->m_selFrames.getCount() != 1) return nullptr;
  KwpFrame* f = doc->m_selFrames.firstItem();
  return f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
}

// The cell the caret or the block is in.
KwpCell* CurrentCell(KwpTableSelection* sel) {
  // In a block the focus cell is preferred and the anchor cell stands in when there is none. The
  // caret's cell is asked for only without a block, and the result can still be null.
  if (sel->hasBlock()) return sel->focusCell() != nullptr ? sel->focusCell() : sel->anchorCell();
  return sel->caretCell();
}

// Whether the caret's frame is a cell or a table frame.
bool CaretInTable(KwpDoc* doc) {
  const KwpFrame* f = doc->m_caret.currentFrame();
  return f != nullptr && (f->m_nType == kKwpFrameCell || f->m_nType == kKwpFrameTable);
}

struct LineCode {
  int32_t hostType;
  int32_t code;
};
// Several host types share a code, so the table cannot be inverted: 5 maps to 257 (0x101), which
// DrawCellLineHostType turns into 15.
constexpr LineCode kLineCodes[] = {
    {3, 261},  {4, 259},  {5, 257},  {6, 258},  {7, 257},  {8, 264},   {9, 262},
    {10, 265}, {11, 267}, {12, 266}, {13, 262}, {14, 257}, {15, 257},  {16, 259},
    {17, 258}, {18, 258}, {19, 4865}, {20, 1025}, {21, 1281},
};

}  // namespace

int32_t DrawCellLineCode(int32_t hostType) {
  for (const LineCode& c : kLineCodes) {
    if (c.hostType == hostType) return c.code;
  }
  return 257;
}

int32_t DrawCellLineHostType(int32_t code) {
  // The high byte selects the group and, in group 1 only, the low byte selects the line: 261 is
  // 0x105, so group 1, entry 5, host type 3.
  switch (code >> 8) {
    case 0:
      return 0;
    case 1:
      switch (code & 0xFF) {
        case 2: return 17;
        case 3: return 4;
        case 5: return 3;
        case 6: return 9;
        case 8: return 8;
        case 9: return 10;
        case 10: return 12;
        case 11: return 11;
        default: return 15;
      }
    case 2:
      return 6;
    case 3:
      return 19;
    case 4:
      return 20;
    case 5:
      return 21;
    default:
      return 15;
  }
}

int32_t CanCellDelete_KWP() {
  KwpTableSelection* sel = Selection();
  return sel != nullptr ? sel->getDeleteKind() & 0xFFFF : 0;
}

int32_t GetSplitCellMaxNum_KWP(int32_t* rows, int32_t* columns) {
  KwpTableSelection* sel = Selection();
  KwpCell* cell = sel != nullptr ? CurrentCell(sel) : nullptr;
  if (cell == nullptr || cell->m_pFrame == nullptr || rows == nullptr || columns == nullptr) return 0;
  *rows = *columns = 2;
  // Both limits start at 2 and each rises to 10 by itself when the page is larger than the cell in
  // that direction. A cell without a stored page keeps 2 by 2.
  KwpPage* page = cell->m_pFrame->storedPage();
  if (page != nullptr) {
    if (page->getWidth() > cell->getWidth()) *columns = 10;
    if (page->getHeight() > cell->getHeight()) *rows = 10;
  }
  return 1;
}

int32_t GetCellProperty_KWP(int32_t out[5]) {
  KwpTableSelection* sel = Selection();
  if (sel == nullptr || out == nullptr) return 0;
  // The arguments do not follow the array's order. out[3] is passed as it stands, not by address,
  // so the caller has to set it before the call.
  return sel->getUniformBorder(&out[0], &out[1], out[3], &out[2], &out[4]);
}

int32_t GetBorderProperty_KWP(uint8_t* record, size_t size) {
  KwpTableSelection* sel = Selection();
  if (sel == nullptr || record == nullptr || size < 68) return 0;
  return sel->getBorderStatus(record);
}

int32_t GetTableMaxRowCol_KWP(int32_t* row, int32_t* column) {
  KwpDoc* doc = KwpDoc::current();
  KwpTableSelection* sel = Selection();
  if (sel == nullptr || row == nullptr || column == nullptr) return 0;
  if (sel->currentTable() != nullptr) {
    // The grid lines are built only when missing, then tested again because building may yield
    // none. Lines bound the cells on both sides, so there is one row fewer than row lines: four
    // lines mean three rows.
    if (sel->rowLines().empty() || sel->columnLines().empty()) sel->buildGridLines(false);
    if (sel->rowLines().empty() || sel->columnLines().empty()) return 0;
    *row = static_cast<int32_t>(sel->rowLines().size()) - 1;
    *column = static_cast<int32_t>(sel->columnLines().size()) - 1;
    return 1;
  }
  // With no current table, a single selected table frame can still answer, and its dimensions come
  // from the table's first part.
  KwpTable* t = SelectedTable(doc);
  int32_t rows = 0, columns = 0;
  if (t == nullptr || !KwpTable::getDimensions(t->firstPart(), &rows, &columns)) return 0;
  *row = rows;
  *column = columns;
  return 1;
}

int32_t GetTableStyleInfo_KWP(int32_t* id, int32_t* options) {
  KwpDoc* doc = KwpDoc::current();
  KwpTableSelection* sel = Selection();
  if (sel == nullptr || id == nullptr || options == nullptr) return 0;
  KwpTable* t = sel->currentTable() != nullptr ? sel->currentTable() : SelectedTable(doc);
  if (t == nullptr) return 0;
  // The style is read from the first part, the same one TableStyle_KWP changes.
  t = t->firstPart();
  *id = t->m_nStyleId;
  *options = t->m_nStyleOptions;
  return 1;
}

int32_t GetTableGuides_KWP(int32_t out[8]) {
  KwpTableSelection* sel = Selection();
  // The result is 1 even without a block, and out then keeps what the caller put there.
  if (sel != nullptr && out != nullptr && sel->hasBlock()) sel->blockScreenExtents(out);
  return 1;
}

int32_t GetCellStatusInfo_KWP() {
  KwpDoc* doc = KwpDoc::current();
  KwpTableSelection* sel = Selection();
  if (sel == nullptr || doc->m_caret.caretLine == nullptr) return 0;
  // The table edit flags: a drawn selection rectangle allows the block
  // commands.
  auto editFlags = [sel]() {
    const KrRect& r = sel->selectionRect();
    return r.right > r.left && r.bottom > r.top ? 1024 : 0;
  };
  if (sel->hasBlock()) {
    static constexpr int32_t kByKind[] = {6144, 2240 | 0x1000, 2176 | 0x1000, 2112 | 0x1000,
                                          2240 | 0x1000};
    const int32_t k = sel->getDeleteKind();
    // Kinds outside 1 to 4 use entry 0. Every entry contains 0x1000, which split pieces then
    // remove: kind 2 starts as 0x1880 and, with several cells and no pieces, becomes 0x1980.
    int32_t mask = k >= 1 && k <= 4 ? kByKind[k] : kByKind[0];
    // Cells cut over pages cannot take every command.
    if (sel->hasSplitPieces(nullptr)) mask &= ~0x1000;
    const auto& rings = sel->rings();
    // The size is tested first, so front() is never called on an empty list of rings.
    const bool oneCell = rings.size() == 1 && rings.front()->getCount() == 1;
    if (!oneCell) mask |= 0x100;
    return mask | editFlags();
  }
  if (!CaretInTable(doc)) return 0;
  if (doc->m_caret.mode == kKwpCaretInsert) {
    const int32_t k = sel->getDeleteKind();
    if (k < 1 || k > 3) return 32;
    int32_t mask = k == 1 ? 224 : k == 2 ? 160 : 96;
    const KwpFrame* f = doc->m_caret.currentFrame();
    // The frame needs no null test because CaretInTable has just accepted the same one. The cell
    // does, since a table frame passes that check too.
    if (f->m_pCell != nullptr && !f->m_pCell->isSplitPiece() && (mask & 0xC0) != 0) mask |= 0x1000;
    return mask;
  }
  // A text range in a table gets 32, plus 1024 when the selection rectangle has an area. Other
  // caret states give 0.
  return doc->m_caret.mode == kKwpCaretText ? editFlags() | 32 : 0;
}

void SetDrawCellLineProperty_KWP(int32_t type, int32_t width, int32_t colour) {
  if (KwpTableSelection* sel = Selection()) sel->setPenLine(DrawCellLineCode(type), width, colour);
}

int32_t GetDrawCellLineProperty_KWP(int32_t* type, int32_t* width, int32_t* colour) {
  KwpTableSelection* sel = Selection();
  if (sel == nullptr || type == nullptr || width == nullptr || colour == nullptr) return 0;
  *type = DrawCellLineHostType(sel->penLineCode());
  *width = sel->penLineWidth();
  *colour = sel->penLineColour();
  return 1;
}
