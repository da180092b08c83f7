// The reading order of lines through tables, and the repair of table anchors
// that layout asks for when a table continues from the previous frame.
#include <cstdint>
#include <cstring>

#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

// Chains of tables anchored in cells of tables end here (layout never nests
// deeper; a cycle of anchors ends here too).
constexpr int32_t kMaxNesting = 64;

bool isObject(const KwpChar* c) { return c != nullptr && c->getKind() == kKwpCharObject; }

KwpFrame* frameOf(KwpDoc* doc, const KwpChar* c) {
  if (!isObject(c)) return nullptr;
  if (doc == nullptr) doc = KwpDoc::current();
  return doc != nullptr ? doc->findFrameById(c->code) : nullptr;
}

// The table held by a table frame, or null.
KwpTable* tableOf(const KwpFrame* f) {
  return f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
}

// The index of the first object cell anchoring a table, or -1.
int32_t firstTableAnchor(const KwpLine* line, KwpDoc* doc) {
  for (int32_t i = 0; i < line->getCount(); ++i) {
    if (tableOf(frameOf(doc, line->getAt(i))) != nullptr) return i;
  }
  return -1;
}

// The first line of the first cell of the table anchored in line (found as
// layout finds it), or null.
KwpLine* firstLineOfAnchoredTable(KwpLine* line, KwpDoc* doc) {
  if (line == nullptr || line->getFlag(kKwpLineTables) == 0) return nullptr;
  KwpTable* table = tableOf(line->findTableAnchor(doc, false));
  if (table == nullptr) return nullptr;
  KwpCell* cell = table->firstCell();
  return cell != nullptr ? KwpFrame::firstLine(cell->m_pFrame) : nullptr;
}

}  // namespace

void KwpLine::moveTableAnchorToFront(KwpDoc* doc, int32_t tableId) {
  KwpItemList* list = cells();
  if (list == nullptr) return;
  const int32_t index = firstTableAnchor(this, doc);
  if (index <= 0) return;
  KwpFrame* frame = frameOf(doc, getAt(index));
  KwpTable* table = tableOf(frame);
  if (table == nullptr || table->m_nTableId != tableId) return;
  // Rotate the cell to the front; the cells between move up by one, and so
  // do the anchor indexes of the frames they anchor.
  KwpChar* d = list->elementAt(0);
  KwpChar moved = d[index];
  std::memmove(d + 1, d, static_cast<size_t>(index) * sizeof(KwpChar));
  d[0] = moved;
  if (static_cast<int32_t>(m_cellX.count()) > index) {
    const int32_t keep = m_cellX.at(static_cast<uint32_t>(index));
    m_cellX.eraseAt(static_cast<uint32_t>(index));
    m_cellX.insertAt(0, keep);
  }
  for (int32_t i = 1; i <= index; ++i) {
    KwpFrame* f = frameOf(doc, getAt(i));
    if (f != nullptr && f->m_pAnchorLine == this && f->m_nAnchorIndex == i - 1) {
      f->m_nAnchorIndex = static_cast<uint16_t>(i);
    }
  }
  frame->m_pAnchorLine = this;
  frame->m_nAnchorIndex = 0;
  setFlag(kKwpLineNeedsLayout, 1);
}

bool KwpLine::continuesTable(KwpDoc* doc, int32_t* outX) {
  KwpTable* table = tableOf(frameOf(doc, getFirst()));
  if (table == nullptr) return false;
  KwpLine* prev = prevInFlow();
  if (prev == nullptr || prev->getFlag(kKwpLinePositionsValid) == 0) return false;
  if (prev->ownerFrame() == ownerFrame()) return false;
  KwpTable* before = tableOf(frameOf(doc, prev->getLast()));
  if (before == nullptr || before->m_nTableId != table->m_nTableId) return false;
  if (outX != nullptr) {
    const int32_t last = prev->getCount() - 1;
    *outX = last >= 0 && static_cast<int32_t>(prev->m_cellX.count()) > last
                ? prev->m_cellX.at(static_cast<uint32_t>(last))
                : 0;
  }
  return true;
}

KwpLine* KwpLine::nextInReadingOrder(KwpDoc* doc) {
  if (doc == nullptr) doc = KwpDoc::current();
  KwpLine* from = this;
  for (int32_t depth = 0; depth < kMaxNesting && from != nullptr; ++depth) {
    KwpLine* next = from->nextInFlow();
    KwpFrame* frame = from->ownerFrame();
    if (frame == nullptr) return next;
    if (frame->m_nType == kKwpFrameBody) {
      KwpLine* inTable = firstLineOfAnchoredTable(next, doc);
      return inTable != nullptr ? inTable : next;
    }
    if (frame->m_nType != kKwpFrameCell) {
      return next != nullptr ? next : frame->m_pAnchorLine;
    }
    if (next != nullptr) return next;
    // The end of a cell: the cell below in the same column, else on after
    // the table's anchor.
    KwpCell* cell = frame->m_pCell;
    if (cell != nullptr) {
      int32_t steps = 0;
      for (KwpCell* c = cell->nextCell(true); c != nullptr && steps < (1 << 22);
           c = c->nextCell(true), ++steps) {
        if (c->m_pFrame == nullptr || c->m_pFrame->m_rect.left != frame->m_rect.left) continue;
        KwpLine* first = KwpFrame::firstLine(c->m_pFrame);
        if (first != nullptr) return first;
        break;
      }
    }
    KwpFrame* tableFrame = cell != nullptr ? cell->getTableFrame() : nullptr;
    KwpLine* anchor = tableFrame != nullptr ? tableFrame->m_pAnchorLine : nullptr;
    if (anchor == nullptr || anchor == from) return next;
    from = anchor;
  }
  return nullptr;
}
