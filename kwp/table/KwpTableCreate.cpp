// New table frames for the insert-table and table-drawing commands, and the
// graphic attributes of a block's first cell.
#include <algorithm>
#include <cstdint>
#include <new>

#include "common/geometry/KrRect.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpGrapAttr.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/table/KwpTableBorderSettings.h"
#include "kwp/model/tables/KwpTableSelection.h"

namespace {

// createTableFrame tests both limits before it allocates anything. They do not replace the cell
// limit below: 65536 rows of 2048 columns pass here, yet make 134217728 cells, which createGrid
// refuses. createGrid itself tests only the cell count.
constexpr int32_t kMaxRows = 65536;
constexpr int32_t kMaxColumns = 2048;

// Grids larger than this many cells are refused as invalid sizes.
constexpr int64_t kMaxGridCells = int64_t(1) << 22;

}  // namespace

// The frame comes back without a cell; the caller links the two, as createRowCells does. Null
// means there was no document or the frame, its content or its first paragraph could not be made,
// and a half-built frame is deleted first.
KwpFrame* KwpTable::createCellFrame(KwpDoc* doc, KwpPage* page, int32_t left, int32_t top,
                                    int32_t right, int32_t bottom) {
  if (doc == nullptr) return nullptr;
  KwpFrame* f = nullptr;
  try {
    f = doc->createFrame(kKwpFrameCell);
    if (f == nullptr) return nullptr;
    f->setContent(f->createContent(kKwpFrameCell));
  } catch (const std::bad_alloc&) {
    // Still null when createFrame itself threw, and then the delete does nothing.
    delete f;
    return nullptr;
  }
  KrRect r(left, top, right, bottom);
  r.normalize();
  f->m_rect = r;
  f->m_pPage = page;
  // The document's text direction and the new-table insets.
  const uint8_t vertical = static_cast<uint8_t>((doc->m_flags[1] >> 6) & 0x03);
  f->m_nVertical = vertical;
  // Two bits give 0 to 3, and every non-zero value selects direction 2. createTableFrame derives
  // the same pair for the table's frame, so the frame and its cells agree.
  f->setDirection2(vertical != 0 ? 2 : 0);
  KwpTableBorderSettings defaults;
  defaults.initFromDefaults();
  // The order left, top, right, bottom matters: createRowCells subtracts entries 1 and 3 from the
  // row height.
  f->m_textInsets[0] = defaults.insets.left;
  f->m_textInsets[1] = defaults.insets.top;
  f->m_textInsets[2] = defaults.insets.right;
  f->m_textInsets[3] = defaults.insets.bottom;
  // A new cell holds one empty paragraph in the document's default format.
  if (!addEmptyParagraph(f, 0, 0)) {
    delete f;
    return nullptr;
  }
  return f;
}

// Gives frames to cells the row already has, side by side from left; it adds no cells. The result
// is true only when the row had at least the requested number of columns. After a failure the
// cells already passed keep their new frames, so createGrid discards the whole table.
bool KwpTable::createRowCells(KwpDoc* doc, KwpPage* page, KwpRow* row, int32_t top, int32_t left,
                              int32_t rowHeight, int32_t columnWidth, int32_t columns,
                              bool alignText, bool setHeight) {
  if (doc == nullptr || row == nullptr) return false;
  int32_t x = left;
  int32_t n = 0;
  int32_t placed = kKwpLineUnplaced;
  bool first = true;
  for (KwpCell* c = row->m_pFirstCell; c != nullptr && n < columns; c = c->m_pNext, ++n) {
    KwpFrame* f = createCellFrame(doc, page, x, top, x + columnWidth, top + rowHeight);
    if (f == nullptr) return false;
    // The old frame goes only once its replacement exists, so a failed creation leaves the cell as
    // it was.
    delete c->m_pFrame;
    c->m_pFrame = f;
    f->m_pCell = c;
    if (setHeight) c->m_nSpecHeight = rowHeight;
    x += columnWidth;
    if (!alignText) continue;
    KwpLine* line = KwpFrame::firstLine(f);
    if (line == nullptr) continue;
    if (first) {
      // The first cell's first line stands where the frame's vertical
      // alignment puts it; the row's other cells take the same place.
      first = false;
      // With a row height of 1000, insets of 100 above and below, no paragraph spacing and extents
      // of 240 and 60, inner is 800 and free is 500. Alignment 1 then gives 240 + 250 = 490,
      // alignment 2 gives 740, and other values give 240.
      const int32_t inner = rowHeight - f->m_textInsets[1] - f->m_textInsets[3];
      const KwpParaProps& p = doc->m_paraProps.getAt(line->m_nParaIndex);
      const int32_t height = line->m_nExtentA + line->m_nExtentB;
      const int32_t free = inner - height - p.spaceBefore - p.spaceAfter;
      const int32_t align = (f->m_nFlags0 >> 2) & 0x03;
      // The second test matters when paragraph spacing is negative: free can then be zero or more
      // although the line is taller than the room.
      if (free < 0 || height > inner) {
        placed = kKwpLineUnplaced;
      } else {
        placed = line->m_nExtentA + (align == 1 ? free / 2 : align == 2 ? free : 0);
      }
    }
    line->m_nTop = placed;
  }
  return n == columns;
}

// The error is 0 on success, 1 for a missing argument or invalid size, and 2 when the table, a row
// or its cells could not be made. The table is not yet tied to a frame; createTableFrame does
// that.
KwpTable* KwpTable::createGrid(KwpDoc* doc, KwpPage* page, KrRect* rect, int32_t rows,
                               int32_t columns, bool noLayout, bool allowEmpty, int32_t* error,
                               bool setHeight) {
  int32_t ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = 0;
  if (doc == nullptr || rect == nullptr) {
    *error = 1;
    return nullptr;
  }
  // Differences are taken in 64 bits because two 32-bit coordinates can lie further apart than 32
  // bits hold.
  const int64_t width = int64_t(rect->right) - rect->left;
  const int64_t height = int64_t(rect->bottom) - rect->top;
  const int32_t rowHeight = rows >= 1 ? static_cast<int32_t>(height / rows) : 0;
  const int32_t columnWidth = columns >= 1 ? static_cast<int32_t>(width / columns) : 0;
  const bool invalid = rows < 1 || columns < 1 || rowHeight < 1 || columnWidth < 1 ||
                       int64_t(rows) * columns > kMaxGridCells;
  if (invalid && !allowEmpty) {
    *error = 1;
    return nullptr;
  }
  KwpTable* table = nullptr;
  try {
    table = new KwpTable();
  } catch (const std::bad_alloc&) {
    *error = 2;
    return nullptr;
  }
  // Reached only with allowEmpty: the caller gets a table without rows, error 0 and an unchanged
  // rectangle.
  if (invalid) return table;
  KwpRow* last = nullptr;
  int32_t top = rect->top;
  for (int32_t i = 0; i < rows; ++i, top += rowHeight) {
    KwpRow* row = nullptr;
    try {
      row = new KwpRow(table, columns);
    } catch (const std::bad_alloc&) {
      delete table;
      *error = 2;
      return nullptr;
    }
    // The row joins the table before its cells are filled, so the failure path has only the table
    // to delete.
    if (last == nullptr) {
      table->setFirstRow(row);
    } else {
      last->insertAfter(row);
    }
    last = row;
    if (!createRowCells(doc, page, row, top, rect->left, rowHeight, columnWidth, columns,
                        !noLayout, setHeight)) {
      delete table;
      *error = 2;
      return nullptr;
    }
  }
  // The remainders of the divisions are dropped.
  rect->bottom = rect->top + rows * rowHeight;
  // A width of 1000 in 3 columns gives cells of 333 and a right edge at left + 999, so the
  // caller's rectangle ends exactly at the last cell.
  rect->right = rect->left + columns * columnWidth;
  return table;
}

// Only the stored insets change; the cells' text is not laid out again here.
void KwpTable::setCellInsets(KwpTable* table, int32_t left, int32_t top, int32_t right,
                             int32_t bottom) {
  if (table == nullptr) return;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      c->m_pFrame->m_textInsets[0] = left;
      c->m_pFrame->m_textInsets[1] = top;
      c->m_pFrame->m_textInsets[2] = right;
      c->m_pFrame->m_textInsets[3] = bottom;
    }
  }
}

// Returns false, with nothing changed, for a frame that is no table or whose present width or
// height is below 1, since both are divisors. Without a document the rectangles are still scaled,
// but no cell is refitted.
bool KwpTable::scaleToRect(KwpFrame* frame, const KrRect& rect, bool redraw) {
  KwpTable* t = frame != nullptr && frame->m_nType == kKwpFrameTable ? frame->table() : nullptr;
  if (t == nullptr) return false;
  const KrRect old = frame->m_rect;
  const int32_t w = old.right - old.left;
  const int32_t h = old.bottom - old.top;
  if (w < 1 || h < 1) return false;
  const float sx = static_cast<float>(rect.right - rect.left) / static_cast<float>(w);
  const float sy = static_cast<float>(rect.bottom - rect.top) / static_cast<float>(h);
  // Products are truncated toward zero, as the ratios' single precision
  // gives them.
  auto map = [](int32_t origin, int32_t v, int32_t from, float s) {
    // Edges are mapped, not widths, so cells sharing an edge still share it after truncation. From
    // an old left of 100 to a new left of 50 at ratio 1.5, edge 201 becomes 50 + 151 = 201 for
    // both neighbours.
    return origin + static_cast<int32_t>(static_cast<float>(v - from) * s);
  };
  KrRect out = rect;
  int32_t right = INT32_MIN, bottom = INT32_MIN;
  KwpDoc* doc = frame->getDoc();
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      KrRect& cr = c->m_pFrame->m_rect;
      cr.left = map(rect.left, cr.left, old.left, sx);
      cr.right = map(rect.left, cr.right, old.left, sx);
      cr.top = map(rect.top, cr.top, old.top, sy);
      cr.bottom = map(rect.top, cr.bottom, old.top, sy);
      c->m_nSpecHeight = cr.bottom - cr.top;
      right = std::max(right, cr.right);
      bottom = std::max(bottom, cr.bottom);
      if (doc != nullptr) doc->m_tableSel.addToRefit(c);
    }
  }
  // Truncation can leave the last cell short of the requested edge, so the frame follows the
  // cells. A table without cell frames keeps the requested rectangle.
  if (right != INT32_MIN) out.right = right;
  if (bottom != INT32_MIN) out.bottom = bottom;
  frame->m_rect = out;
  // Runs once, after every cell and the frame have their new rectangles.
  if (doc != nullptr) doc->m_tableSel.refitCells(redraw);
  return true;
}

// Null when there is no block, its first ring is missing or empty, or memory runs out. No pointer
// to the new record is kept here, so it is left to the caller.
KwpGrapAttr* KwpTableSelection::firstCellGraphicAttributes() const {
  if (!hasBlock() || m_rings.empty() || m_rings.front() == nullptr) return nullptr;
  KwpFrame* first = m_rings.front()->firstItem();
  if (first == nullptr) return nullptr;
  KwpGrapAttr* attr;
  try {
    attr = new KwpGrapAttr();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  attr->fill(first);
  return attr;
}

KwpFrame* KwpTableSelection::createTableFrame(KwpDoc* doc, KwpPage* page, int32_t tableId,
                                              const KrRect& rect, int32_t rows, int32_t columns) {
  if (doc == nullptr || rows <= 0 || columns <= 0 || rows > kMaxRows || columns > kMaxColumns)
    return nullptr;
  KwpFrame* frame = doc->createFrame(kKwpFrameTable);
  if (frame == nullptr) return nullptr;
  if (page != nullptr) frame->setPage(page, 0);
  const uint8_t vertical = static_cast<uint8_t>((doc->m_flags[1] >> 6) & 0x03);
  frame->m_nVertical = vertical;
  frame->setDirection2(vertical != 0 ? 2 : 0);
  KrRect r = rect;
  r.normalize();
  KwpPage::clampRect(page, &r);
  const int32_t least = doc->m_charProps.defaultRecord().size + 1;
  // Applied after the clamp, so a low rectangle may grow past the clamped bottom. More rows than
  // units of height still make createGrid refuse.
  if (r.bottom - r.top < least) r.bottom = r.top + least;
  frame->m_rect = r;
  // Bits 4 and 5 come from the document and bit 0 is cleared; the rest stay, including the
  // alignment bits 2 and 3. Frame flags 0x35 with document flags 0x10 give 0x14.
  frame->m_nFlags0 = static_cast<uint8_t>((frame->m_nFlags0 & ~0x31) | (doc->m_flags[0] & 0x30));
  frame->m_outerMargins[0] = doc->m_frameMargins.left;
  frame->m_outerMargins[1] = doc->m_frameMargins.top;
  frame->m_outerMargins[2] = doc->m_frameMargins.right;
  frame->m_outerMargins[3] = doc->m_frameMargins.bottom;
  int32_t error = 0;
  // The frame's own rectangle is passed, so it shrinks to whole rows and columns. The flags leave
  // first lines unplaced and the cells' m_nSpecHeight unset.
  KwpTable* table =
      KwpTable::createGrid(doc, page, &frame->m_rect, rows, columns, true, false, &error, false);
  if (table == nullptr) {
    // createGrid has already deleted its partial table, so only the frame remains to be freed.
    delete frame;
    return nullptr;
  }
  table->m_pFrame = frame;
  table->m_nTableId = tableId;
  frame->setContent(table);
  return frame;
}
