// New table frames for the insert-table and table-drawing commands, and the
// graphic attributes of a block's first cell.
#include <algorithm>
#include <cstdint>
#include <new>

#include "common/KrRect.h"
#include "kwp/KwpCharPropsPool.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpGrapAttr.h"
#include "kwp/KwpObjRing.h"
#include "kwp/KwpPage.h"
#include "kwp/KwpTable.h"
#include "kwp/KwpTableSelection.h"

namespace {

constexpr int32_t kMaxRows = 65536;
constexpr int32_t kMaxColumns = 2048;

// Edge i of n equal parts of [from, to).
int32_t edge(int32_t from, int32_t to, int32_t i, int32_t n) {
  // Neighbouring cells compute the same shared edge, so rounding leaves no gaps: 0 to 100 in 3
  // parts gives 0, 33, 66, 100. The product is taken in 64 bits because width times index can
  // overflow 32.
  return from + static_cast<int32_t>((int64_t(to) - from) * i / n);
}

// rows x columns cells with text frames filling the rectangle; false when
// memory fails (the rows built so far stay with the table).
bool buildGrid(KwpDoc* doc, KwpPage* page, KwpTable* table, const KrRect& r, int32_t rows,
               int32_t columns) {
  KwpRow* last = nullptr;
  for (int32_t i = 0; i < rows; ++i) {
    KwpRow* row;
    try {
      row = new KwpRow(table, columns);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (last == nullptr) {
      // The row is linked before its cells get frames, so a failure further down leaves it with
      // the table.
      table->setFirstRow(row);
    } else {
      last->insertAfter(row);
    }
    last = row;
    int32_t j = 0;
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext, ++j) {
      const KrRect cell(edge(r.left, r.right, j, columns), edge(r.top, r.bottom, i, rows),
                        edge(r.left, r.right, j + 1, columns), edge(r.top, r.bottom, i + 1, rows));
      if (c->createFrame(doc, page, &cell) == nullptr) return false;
    }
    // A row with a different number of cells than asked for counts as a failure.
    if (j != columns) return false;
  }
  return true;
}

}  // namespace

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
  // The new record passes to the caller, who has to delete it.
  attr->fill(first);
  return attr;
}

KwpFrame* KwpTableSelection::createTableFrame(KwpDoc* doc, KwpPage* page, int32_t tableId,
                                              const KrRect& rect, int32_t rows, int32_t columns) {
  // Checked before anything is allocated, so a refusal leaves nothing to undo.
  if (doc == nullptr || rows <= 0 || columns <= 0 || rows > kMaxRows || columns > kMaxColumns)
    return nullptr;
  KwpFrame* frame = doc->createFrame(kKwpFrameTable);
  if (frame == nullptr) return nullptr;
  if (page != nullptr) frame->setPage(page, 0);
  const uint8_t vertical = static_cast<uint8_t>((doc->m_flags[1] >> 6) & 0x03);
  frame->m_nVertical = vertical;
  frame->setDirection2(vertical != 0 ? 2 : 0);
  KrRect r = rect;
  // Normalized first, so that the height tested below is not negative.
  r.normalize();
  KwpPage::clampRect(page, &r);
  const int32_t least = doc->m_charProps.defaultRecord().size + 1;
  // Applied after clamping, so the least height wins over the page's bounds: with a default size
  // of 200 a flat rectangle becomes 201 high.
  if (r.bottom - r.top < least) r.bottom = r.top + least;
  frame->m_rect = r;
  // Clears bits 0, 4 and 5, then takes bits 4 and 5 from the document; bit 0 stays clear.
  frame->m_nFlags0 = static_cast<uint8_t>((frame->m_nFlags0 & ~0x31) | (doc->m_flags[0] & 0x30));
  frame->m_outerMargins[0] = doc->m_frameMargins.left;
  frame->m_outerMargins[1] = doc->m_frameMargins.top;
  frame->m_outerMargins[2] = doc->m_frameMargins.right;
  frame->m_outerMargins[3] = doc->m_frameMargins.bottom;
  KwpTable* table = nullptr;
  try {
    table = new KwpTable();
  } catch (const std::bad_alloc&) {
    // The table does not exist yet, so only the frame has to go.
    delete frame;
    return nullptr;
  }
  table->m_pFrame = frame;
  table->m_nTableId = tableId;
  // Attached before the grid is built, because the cells' frames are created while the table
  // already belongs to its frame.
  frame->setContent(table);
  if (!buildGrid(doc, page, table, r, rows, columns)) {
    delete frame;
    return nullptr;
  }
  return frame;
}
