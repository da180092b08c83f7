// Tables anchored in the text of a cell (nested tables) cut and joined with
// the cell that holds them. When a row of the outer table is cut at a page
// bottom, a nested table whose anchor line crosses the cut is cut there too:
// its rows below the cut move to a next part anchored in a new line right
// after its anchor, and that line goes on with the cell's next piece. The
// cut of a nested table cuts the tables nested in it the same way, down to
// a depth cap, so a nested table taller than a page continues page by page.
#include <algorithm>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

constexpr int32_t kLineNotLaidOut = -9999;
constexpr int32_t kMaxLines = 32768;
constexpr int32_t kMaxNesting = 64;

// The nesting level of the cut in progress: a cut of a nested table cuts
// the tables nested in it through the same routine.
thread_local int32_t t_nCutDepth = 0;

struct DepthGuard {
  DepthGuard() { ++t_nCutDepth; }
  ~DepthGuard() { --t_nCutDepth; }
};

// The inline table part an object character anchors, or null.
KwpTable* inlinePartAt(KwpDoc* doc, const KwpLine* line, int32_t index) {
  const KwpChar* c = line != nullptr ? line->getAt(index) : nullptr;
  if (c == nullptr || c->getKind() != kKwpCharObject) return nullptr;
  KwpFrame* f = doc->findFrameById(c->code);
  if (f == nullptr || f->m_nType != kKwpFrameTable || !f->isInline()) return nullptr;
  return f->table();
}

// How far a line's box reaches below the table it anchors (spacing and the
// table's outer margin); 0 for a line not laid out.
int32_t slackBelow(KwpFrame* cellFrame, KwpLine* line, const KwpFrame* tableFrame) {
  if (line->m_nTop == kLineNotLaidOut) return 0;
  const int64_t bottom =
      static_cast<int64_t>(cellFrame->m_rect.top) + KwpLayout::getLineBottom(cellFrame, line);
  const int64_t slack = bottom - tableFrame->m_rect.bottom;
  return slack > 0 && slack < (1 << 24) ? static_cast<int32_t>(slack) : 0;
}

// A line laid out crosses y when its box starts above y and ends below it.
bool lineCrosses(KwpFrame* cellFrame, KwpLine* line, const KwpFrame* tableFrame, int32_t y) {
  if (line->m_nTop == kLineNotLaidOut) return false;
  const int64_t bottom =
      static_cast<int64_t>(cellFrame->m_rect.top) + KwpLayout::getLineBottom(cellFrame, line);
  return tableFrame->m_rect.top < y && bottom > y;
}

// Lays a cell frame's text out again with its text at the top (the cut
// measures from there), in the frame stretched to take all of it.
void relayoutTopAligned(KwpDoc* doc, KwpFrame* f) { KwpTable::cellContentHeight(doc, f, false); }

}  // namespace

KwpLine* KwpTable::insertPartAnchor(KwpDoc* doc, KwpFrame* part, KwpLine* anchor, int32_t index) {
  if (doc == nullptr || part == nullptr || anchor == nullptr || anchor->getAt(index) == nullptr)
    return nullptr;
  // The part flows with the text, as every part of a chain.
  part->m_nFlags1 = static_cast<uint8_t>((part->m_nFlags1 & ~0x03) | 0x01);
  doc->m_floatFrames.insertByOrder(part, kKwpOrderAppend);
  KwpLine* line = KwpLayout::splitLine(anchor, index + 1, nullptr, &doc->m_caret);
  if (line == nullptr) {
    doc->m_floatFrames.unlink(part);
    return nullptr;
  }
  KwpChar c;
  c.set(static_cast<uint16_t>(part->m_nId), anchor->getAt(index)->propIndex, kKwpCharObject, 0);
  if (KwpLayout::insertChar(doc, line, 0, c, false) == 0) {
    // The tail goes back to its line.
    const int32_t n = line->getCount();
    for (int32_t i = 0; i < n; ++i)
      KwpLayout::insertChar(doc, anchor, anchor->getCount(), *line->getAt(i), false);
    if (line->isParaEnd()) anchor->m_nFlags0 = static_cast<uint8_t>(anchor->m_nFlags0 | 0x80);
    if (doc->m_caret.caretLine == line) doc->m_caret.caretLine = anchor;
    if (doc->m_caret.anchorLine == line) doc->m_caret.anchorLine = anchor;
    line->destroy();
    doc->m_floatFrames.unlink(part);
    return nullptr;
  }
  line->setFlag(kKwpLineHasObjects, 1);
  line->m_nTop = kLineNotLaidOut;
  KwpLineState::setPending(line, true);
  part->m_pAnchorLine = line;
  part->m_nAnchorIndex = 0;
  return line;
}

int32_t KwpTable::hasMovableFirstRow(KwpDoc* doc, KwpTable* part) {
  (void)doc;
  if (part == nullptr || part->m_pFirstRow == nullptr) return 0;
  const KwpRow* row = part->m_pFirstRow;
  if (row->m_pNext != nullptr) return 1;
  KwpCell* c = row->m_pFirstCell;
  if (c == nullptr) return 0;
  if (c->m_pNext != nullptr) return 1;
  if (KwpFrame::firstLine(c->m_pFrame) != nullptr || (c->m_nStateFlags & 1) != 0) return 1;
  // A part of one empty cell: an earlier piece of that cell no longer goes
  // on.
  if (c->m_nPieceState == 3) {
    if (KwpCell* prev = c->findPrevPiece()) prev->m_nPieceState = prev->m_nPieceState == 1 ? 0 : 3;
  }
  return 0;
}

void KwpTable::reduceByEnclosingInsets(KwpDoc* doc, KwpFrame* tableFrame, KwpFrame* cellFrame,
                                       int32_t* height, int32_t levels) {
  if (height == nullptr) return;
  int64_t h = *height;
  for (int32_t depth = 0; depth < std::min(levels, kMaxNesting) && cellFrame != nullptr; ++depth) {
    if (tableFrame != nullptr) h -= tableFrame->m_textInsets[3];
    h -= cellFrame->m_textInsets[3];
    // One level out: the table of the cell and the cell holding that table.
    KwpCell* cell = cellFrame->m_nType == kKwpFrameCell ? cellFrame->m_pCell : nullptr;
    tableFrame = cell != nullptr ? cell->getTableFrame() : nullptr;
    KwpLine* anchor = tableFrame != nullptr ? tableFrame->m_pAnchorLine : nullptr;
    if (anchor == nullptr && tableFrame != nullptr && doc != nullptr &&
        KwpLayout::recordInlineAnchor(doc, tableFrame) != 0) {
      anchor = tableFrame->m_pAnchorLine;
    }
    KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
    cellFrame = holder != nullptr && holder->m_nType == kKwpFrameCell ? holder : nullptr;
  }
  *height = static_cast<int32_t>(std::max<int64_t>(h, INT32_MIN));
}

void KwpTable::collectNestedTablesAt(KwpDoc* doc, std::vector<KwpNestedAnchor>* out,
                                     KwpTable* part, int32_t y) {
  if (doc == nullptr || out == nullptr || part == nullptr) return;
  for (KwpCell* cell : cellsAtY(part, y, 0)) {
    KwpFrame* cf = cell->m_pFrame;
    KwpLinkedText* text = cf != nullptr ? cf->linkedText() : nullptr;
    if (text == nullptr || cell->getTop() >= y) continue;
    int32_t budget = kMaxLines;
    for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
      if (l->getFlag(kKwpLineHasObjects) == 0) continue;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        KwpTable* t = inlinePartAt(doc, l, i);
        if (t == nullptr || t == part || t->m_pFrame == nullptr ||
            !lineCrosses(cf, l, t->m_pFrame, y)) {
          continue;
        }
        if (hasMovableFirstRow(doc, t) != 0) {
          out->push_back({cell, l, i, t});
        } else if (removePartAnchor(doc, t, l, i, false) != 0) {
          // A leftover part of one empty cell leaves the text.
          KwpLineState::setPending(l, true);
          --i;
        }
      }
    }
  }
}

int32_t KwpTable::splitNestedTables(KwpDoc* doc, KwpTable* part, int32_t y) {
  if (doc == nullptr || part == nullptr || t_nCutDepth >= kMaxNesting) return 0;
  if (!part->cellsAnchorObjects()) return 0;
  std::vector<KwpNestedAnchor> found;
  collectNestedTablesAt(doc, &found, part, y);
  int32_t cut = 0;
  KwpFrame* laidOut = nullptr;
  for (const KwpNestedAnchor& a : found) {
    KwpFrame* cf = a.cell->m_pFrame;
    // The anchor index moves when a cut before it in the line split the
    // line: the part is looked for again.
    int32_t index = a.index;
    if (inlinePartAt(doc, a.line, index) != a.table) {
      index = -1;
      for (int32_t i = 0; i < a.line->getCount() && index < 0; ++i) {
        if (inlinePartAt(doc, a.line, i) == a.table) index = i;
      }
      if (index < 0) continue;
    }
    // The nested rows end above the line's spacing and the insets of the
    // cell holding them.
    int32_t at = y - slackBelow(cf, a.line, a.table->m_pFrame);
    reduceByEnclosingInsets(doc, a.table->m_pFrame, cf, &at, 1);
    if (splitNestedPart(doc, a.line, index, at) == 0) continue;
    ++cut;
    if (laidOut != cf) {
      relayoutTopAligned(doc, cf);
      laidOut = cf;
    }
  }
  return cut;
}

int32_t KwpTable::splitNestedPart(KwpDoc* doc, KwpLine* anchor, int32_t index, int32_t y) {
  if (doc == nullptr || anchor == nullptr || anchor->m_pOwner == nullptr) return 0;
  if (t_nCutDepth >= kMaxNesting) return 0;
  KwpTable* t = inlinePartAt(doc, anchor, index);
  if (t == nullptr || t->m_pFrame == nullptr || t->m_pFirstRow == nullptr) return 0;
  // Placement kind 2: the table is never cut.
  if ((t->m_nFlags & 0x03) == 2) return 0;
  if (partBottom(t) <= y || t->m_pFrame->m_rect.top >= y) return 0;
  DepthGuard guard;
  // The part that follows in the next line is reused.
  KwpLine* after = anchor->m_pOwner->nextInList(anchor);
  KwpTable* next = nullptr;
  if (after != nullptr && index + 1 >= anchor->getCount()) {
    KwpTable* n = inlinePartAt(doc, after, 0);
    if (n != nullptr && n != t && n->m_nTableId > 0 && n->m_nTableId == t->m_nTableId) next = n;
  }
  KwpFrame* nf = nullptr;
  KwpLine* line = after;
  if (next == nullptr) {
    // A zero-height rectangle of the table's width, where the table stands.
    KrRect r = t->m_pFrame->m_rect;
    r.bottom = r.top;
    nf = t->createNextPart(doc, t->m_pFrame->storedPage(), &r);
    if (nf == nullptr) return 0;
    line = insertPartAnchor(doc, nf, anchor, index);
    if (line == nullptr) {
      delete nf;  // unlinks the new part from the chain
      return 0;
    }
    next = nf->table();
  }
  // Nothing stays above the cut (the table moves whole with its line),
  // nothing reaches below it, or only slack did: no rows moved.
  int32_t moved = 0;
  if (splitAt(doc, anchor->ownerFrame(), t->m_pFrame, next->m_pFrame, y, 0, &moved) == 0 ||
      moved == 0) {
    if (nf != nullptr) {
      KwpLayout::deleteChars(doc, line, 0, 1, false, false);
      // The emptied line gives its tail back.
      if (line->getCount() == 0) {
        if (doc->m_caret.caretLine == line) doc->m_caret.caretLine = anchor;
        if (doc->m_caret.anchorLine == line) doc->m_caret.anchorLine = anchor;
        line->destroy();
      }
      doc->m_floatFrames.remove(nf);
    }
    return 0;
  }
  KwpLineState::setPending(line, true);
  KwpLineState::setPending(anchor, true);
  return 1;
}
