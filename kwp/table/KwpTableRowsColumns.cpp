// Rows and columns inserted next to the block and deleted, what a block
// allows to delete, and the paste of a copied table's cells into a table.
// New cells are clones of their neighbours (borders, diagonals, frame
// properties and first-character format, no text). Each command is one undo
// step; a command that refuses changes nothing and records nothing.
#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "common/context/KrEngineContext.h"

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/tables/KwpTableEditParts_p.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

constexpr int32_t kMaxParts = 1 << 20;
constexpr int32_t kLineNotPlaced = -9999;
// At most this many rows or columns go in with one command.
constexpr int64_t kMaxInsertRows = 1000;
constexpr int64_t kMaxInsertColumns = 200;

KwpCell* newCell() {
  try {
    return new KwpCell();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

KwpRow* newRow() {
  try {
    return new KwpRow();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// A clone of the cell (no text, an empty paragraph formatted as its first
// character), unlinked; null without memory.
KwpCell* cloneCell(const KwpCell* source) {
  KwpCell* c = newCell();
  if (c == nullptr) return nullptr;
  if (!c->cloneFrom(source, true)) {
    delete c;
    return nullptr;
  }
  c->m_pNext = c->m_pPrev = nullptr;
  return c;
}

void markChanged(KwpTable* t) {
  if (t != nullptr && t->m_pFrame != nullptr) t->m_pFrame->setViewBit5(true);
}

void refreshTable(KwpDoc* doc, KwpTable* t, bool fromPart = false);

}  // namespace

void KwpRelayoutFromPart(KwpDoc* doc, KwpTable* part) { refreshTable(doc, part, true); }

namespace {

// The laid-out table again: redrawn, or laid out from its anchor when it
// flows with the text. With fromPart, from the anchor of the part `t`
// (found on its own page first): an edit inside one part leaves the parts
// before it as they are, so the pages before it are not laid out again.
void refreshTable(KwpDoc* doc, KwpTable* t, bool fromPart) {
  if (doc == nullptr || t == nullptr) return;
  markChanged(t);
  KwpLine* anchor = nullptr;
  if (fromPart && t->m_pPrevPart != nullptr && t->m_pFrame != nullptr && t->m_pFrame->isInline())
    anchor = KwpTable::findFrameAnchorOnPage(doc, t->m_pFrame, nullptr);
  if (anchor != nullptr) {
    KwpLineState::setPending(anchor, true);
    KwpLayout::relayoutFrom(doc, anchor);
  } else {
    KwpTable::redrawOrRepaginate(doc, t->firstPart());
  }
  doc->setModified(true);
}

}  // namespace

// ---- new rows and columns ----

namespace {

// A new row like the reference row: from the frame's left, the cell of the
// table whose left is x and which holds the reference row's top is cloned
// at that top, all as high as the lowest of them.
KwpRow* makeRowLike(KwpTable* t, KwpRow* reference) {
  if (t == nullptr || t->m_pFrame == nullptr || reference == nullptr ||
      reference->m_pFirstCell == nullptr) {
    return nullptr;
  }
  KwpRow* row = newRow();
  if (row == nullptr) return nullptr;
  const int32_t y = KwpTable::rowTop(reference);
  int32_t height = reference->m_pFirstCell->getHeight();
  int32_t x = t->m_pFrame->m_rect.left;
  const int32_t right = t->m_pFrame->m_rect.right;
  KwpCell* last = nullptr;
  for (int32_t guard = 0; x < right && guard < 4096; ++guard) {
    KwpCell* src = nullptr;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr && src == nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame != nullptr && c->getLeft() == x && c->getTop() <= y && y < c->getBottom()) {
          src = c;
          break;
        }
      }
    }
    if (src == nullptr) break;
    KwpCell* clone = cloneCell(src);
    if (clone == nullptr) break;
    clone->m_pFrame->m_rect = src->m_pFrame->m_rect;
    clone->m_pFrame->m_rect.top = y;
    clone->m_pFrame->m_rect.bottom = src->getBottom();
    clone->m_nPieceState = 0;
    height = std::min(height, src->getBottom() - y);
    if (last == nullptr) {
      row->setCellList(clone);
    } else {
      last->insertAfter(clone);
    }
    last = clone;
    x = clone->getRight();
  }
  if (row->m_pFirstCell == nullptr) {
    delete row;
    return nullptr;
  }
  height = std::max(height, 1);
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    c->m_pFrame->m_rect.bottom = y + height;
    c->m_nSpecHeight = height;
  }
  return row;
}

// The cells of one new column at the reference cell's left (side 0) or
// right (1) edge, one per row of every part, each remembering its source in
// its previous-cell link; all as wide as the narrowest.
std::vector<KwpCell*> makeColumnCells(KwpCell* reference, int32_t side) {
  std::vector<KwpCell*> out;
  KwpTable* t = reference->getTable();
  if (t == nullptr || t->m_pFrame == nullptr) return out;
  const int32_t x = (side == 0 ? reference->getLeft() : reference->getRight()) -
                    t->m_pFrame->m_rect.left;
  int32_t w = reference->getWidth();
  int32_t parts = 0;
  for (KwpTable* p = t->firstPart(); p != nullptr && parts < kMaxParts;
       p = p->m_pNextPart, ++parts) {
    if (p->m_pFrame == nullptr) continue;
    const int32_t px = x + p->m_pFrame->m_rect.left;
    for (KwpRow* r = p->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        const bool holds = side == 0 ? c->getLeft() <= px && px < c->getRight()
                                     : c->getLeft() < px && px <= c->getRight();
        if (!holds) continue;
        // A cell reaching down from an earlier row covers this one.
        if (c->m_pRow != r) break;
        KwpCell* clone = cloneCell(c);
        if (clone == nullptr) break;
        clone->m_pFrame->m_rect = c->m_pFrame->m_rect;
        if (side == 1) clone->m_pFrame->m_rect.left = c->getRight();
        clone->m_pPrev = c;  // its source until it is linked
        w = std::min(w, c->getWidth());
        try {
          out.push_back(clone);
        } catch (const std::bad_alloc&) {
          delete clone;
        }
        break;
      }
    }
  }
  w = std::max(w, 1);
  for (KwpCell* c : out) c->m_pFrame->m_rect.right = c->m_pFrame->m_rect.left + w;
  return out;
}

// The cells of the source's rows that start inside its vertical extent
// and whose left lies at or right of x move right by dx.
void shiftCellsRight(KwpCell* source, int32_t x, int32_t dx, KwpCell* except) {
  KwpPage* page = source->getTableFrame() != nullptr ? source->getTableFrame()->storedPage() : nullptr;
  const int32_t bottom = source->getBottom();
  for (KwpRow* r = source->m_pRow; r != nullptr; r = r->m_pNext) {
    if (KwpTable::rowTop(r) >= bottom) break;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c == except || c->m_pFrame == nullptr || c->getLeft() < x) continue;
      c->m_pFrame->m_rect.offset(dx, 0);
      KwpTable::moveAnchoredObjects(c->m_pFrame, page, dx, 0);
    }
  }
}

}  // namespace

namespace {

// A table that filled its text column before an insertion of columns and
// no longer does is scaled back to its old width.
void fitWidthAfterInsert(KwpTableSelection* sel, KwpDoc* doc, KwpTable* t, int32_t oldWidth) {
  KwpTable* first = t->firstPart();
  int32_t insets = 0;
  KwpFrame* holder = KwpTable::anchorTextFrame(first, doc, &insets);
  if (holder == nullptr || first->m_pFrame == nullptr) return;
  const int32_t available =
      holder->m_rect.right - holder->m_rect.left - holder->m_textInsets[0] - holder->m_textInsets[2];
  const int32_t newWidth = first->m_pFrame->m_rect.right - first->m_pFrame->m_rect.left;
  if (!(oldWidth <= available && available <= newWidth) || newWidth <= 0) return;
  sel->clearRefit();
  int32_t parts = 0;
  for (KwpTable* p = first; p != nullptr && parts < kMaxParts; p = p->m_pNextPart, ++parts) {
    if (p->m_pFrame == nullptr) continue;
    const int32_t left = p->m_pFrame->m_rect.left;
    const int32_t right = p->m_pFrame->m_rect.right;
    auto map = [&](int32_t e) {
      if (e == left) return e;
      if (e == right) return left + oldWidth;
      const float v = static_cast<float>(e - left) * static_cast<float>(oldWidth) /
                      static_cast<float>(newWidth);
      return left + static_cast<int32_t>(v + 0.5f);
    };
    for (KwpRow* r = p->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        c->m_pFrame->m_rect.left = map(c->getLeft());
        c->m_pFrame->m_rect.right = map(c->getRight());
        sel->addToRefit(c);
      }
    }
    p->m_pFrame->m_rect.right = left + oldWidth;
  }
  sel->refitCells(false);
}

}  // namespace

void KwpTableSelection::selectColumnBand() {
  if (m_rings.empty() || m_pCurrentTable == nullptr) return;
  KwpObjRing* r0 = m_rings.front();
  KwpCell* first = KwpCellOfNode(r0->firstNode());
  if (first == nullptr) return;
  int32_t left = first->getLeft(), right = first->getRight();
  KwpCell* prev = first;
  for (KwpObjNode* n = r0->nextNode(r0->firstNode()); n != nullptr; n = r0->nextNode(n)) {
    KwpCell* c = KwpCellOfNode(n);
    if (c == nullptr) continue;
    if (c->getLeft() != prev->getRight()) return;  // the frames must touch
    right = c->getRight();
    prev = c;
  }
  KwpTable* t = first->getTable();
  clearRings();
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    KwpObjRing* ring = nullptr;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      const int32_t l = c->getLeft(), rr = c->getRight();
      const bool meets = (l <= left && left < rr) || (l < right && right <= rr) ||
                         (l >= left && rr <= right);
      if (!meets) continue;
      if (ring == nullptr) {
        ring = KwpNewObjRing();
        if (ring == nullptr) return;
        m_rings.push_back(ring);
      }
      ring->append(c->m_pFrame);
    }
  }
}

bool KwpTableSelection::insertRowsOrColumns(int32_t where, int32_t count) {
  KwpDoc* doc = document();
  if (doc == nullptr || m_pCurrentTable == nullptr || where < 0 || where > 3) return false;
  if (count < 1) count = 1;
  const bool rows = where >= 2;
  KwpCell* ref = nullptr;
  int64_t n = 0;
  if (m_nBlock != 0 && !m_rings.empty()) {
    if (rows) {
      ref = KwpCellOfNode((where == 2 ? m_rings.front() : m_rings.back())->firstNode());
      n = static_cast<int64_t>(m_rings.size());
    } else {
      KwpObjRing* r0 = m_rings.front();
      ref = KwpCellOfNode(where == 0 ? r0->firstNode() : r0->lastNode());
      for (KwpObjRing* r : m_rings) n = std::max<int64_t>(n, r->getCount());
    }
  } else {
    ref = endCaretCellMode();
    if (ref == nullptr || ref->m_pFrame == nullptr) return false;
    KwpObjRing* ring = KwpNewObjRing();
    if (ring == nullptr) return false;
    clearRings();
    ring->append(ref->m_pFrame);
    m_rings.push_back(ring);
    n = 1;
  }
  if (ref == nullptr || ref->m_pFrame == nullptr || ref->getTable() == nullptr ||
      hasSplitPieces(nullptr)) {
    return false;
  }
  const int64_t total = n * count;
  if (total > (rows ? kMaxInsertRows : kMaxInsertColumns)) return false;
  KwpTable* t = ref->getTable();
  // Columns run through every part, and a block over parts has its rows in
  // several: the parts are joined first.
  const bool acrossParts = m_pFirstPart != nullptr && m_pFirstPart != m_pLastPart;
  if ((!rows || acrossParts) && t->firstPart()->m_pNextPart != nullptr) {
    KwpTable* first = t->firstPart();
    if (KwpTable::joinForEdit(this, doc, first, nullptr) == 0) return false;
    t = ref->getTable();
    if (t == nullptr) return false;
  }
  // The undo step: the rows of the block (for columns the whole table).
  KwpUndoTableBand* band = nullptr;
  if (KwpTableUndo::enabled()) {
    if (rows) {
      int32_t a = KwpRowIndexInPart(ref->m_pRow), b = a;
      for (KwpObjRing* ring : m_rings) {
        KwpCell* c = KwpCellOfNode(ring->firstNode());
        if (c == nullptr || c->getTable() != t) continue;
        a = std::min(a, KwpRowIndexInPart(c->m_pRow));
        b = std::max(b, KwpRowIndexInPart(c->m_pRow));
      }
      band = acrossParts ? KwpUndoTableBand::capture(doc, t, a, b)
                         : KwpUndoTableBand::captureInPart(doc, t, a, b);
    } else {
      band = KwpUndoTableBand::captureAll(doc, t);
    }
    band = KwpTableUndo::record(doc, kKwpUndoTableStructure, band);
  }
  KwpFrame* tf = t->m_pFrame;
  KwpPage* page = tf != nullptr ? tf->storedPage() : nullptr;
  const int32_t oldWidth = tf != nullptr ? tf->m_rect.right - tf->m_rect.left : 0;
  std::vector<KwpObjRing*> newRings;
  if (rows) {
    // The new rows become the block on their own.
    clearRings();
    KwpRow* refRow = ref->m_pRow;
    for (int64_t pass = 0; pass < total; ++pass) {
      KwpRow* nr = makeRowLike(t, refRow);
      if (nr == nullptr) break;
      const int32_t h = nr->m_pFirstCell->getHeight();
      const int32_t refTop = KwpTable::rowTop(refRow);
      // Above: cells reaching across the new row's top grow instead of
      // getting a cell under them; below: those reaching across its bottom.
      const int32_t line = where == 2 ? refTop : refTop + h;
      if (where == 3 || tf == nullptr || refTop != tf->m_rect.top) {
        for (KwpCell* c = nr->m_pFirstCell; c != nullptr;) {
          KwpCell* next = c->m_pNext;
          KwpCell* spanning = nullptr;
          for (KwpRow* r = t->m_pFirstRow; r != nullptr && spanning == nullptr; r = r->m_pNext) {
            for (KwpCell* s = r->m_pFirstCell; s != nullptr; s = s->m_pNext) {
              if (s->m_pFrame != nullptr && s->getLeft() == c->getLeft() &&
                  s->getRight() == c->getRight() && s->getTop() < line && s->getBottom() > line) {
                spanning = s;
                break;
              }
            }
          }
          if (spanning != nullptr) {
            nr->unlinkCell(c);
            delete c;
            spanning->m_pFrame->m_rect.bottom += h;
            KwpLayout::alignFrameText(doc, spanning->m_pFrame, false);
          }
          c = next;
        }
      }
      // Above: before the reference row, which moves down with the rows
      // after it. Below: before the first row after the reference row that
      // starts at the new row's bottom; the new row moves down with them.
      KwpRow* at = nullptr;
      if (where == 2) {
        at = refRow;
      } else {
        for (KwpRow* r = refRow->m_pNext; r != nullptr; r = r->m_pNext) {
          if (KwpTable::rowTop(r) == line) {
            at = r;
            break;
          }
        }
      }
      if (nr->m_pFirstCell == nullptr) {
        // Every new cell lay under a cell that grew.
        delete nr;
        if (at != nullptr) KwpTable::moveCells(page, at, 0, h);
        if (tf != nullptr) tf->m_rect.bottom += h;
        continue;
      }
      if (at == nullptr) {
        KwpRow* last = t->lastRow();
        if (last != nullptr) {
          last->insertAfter(nr);
        } else {
          t->setFirstRow(nr);
        }
      } else if (at->m_pPrev != nullptr) {
        at->m_pPrev->insertAfter(nr);
      } else {
        nr->m_pNext = at;
        at->m_pPrev = nr;
        t->setFirstRow(nr);
      }
      for (KwpCell* c = nr->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        c->m_pRow = nr;
        c->m_pFrame->m_pPage = page;
      }
      if (where == 2) {
        KwpTable::moveCells(page, at, 0, h);
      } else {
        KwpTable::moveCells(page, nr, 0, h);
      }
      if (tf != nullptr) tf->m_rect.bottom += h;
      KwpObjRing* ring = KwpNewObjRing();
      if (ring != nullptr) {
        for (KwpCell* c = nr->m_pFirstCell; c != nullptr; c = c->m_pNext) ring->append(c->m_pFrame);
        try {
          if (where == 2) {
            m_rings.insert(m_rings.begin(), ring);
          } else {
            m_rings.push_back(ring);
          }
        } catch (const std::bad_alloc&) {
          delete ring;
        }
      }
      refRow = nr;
    }
  } else {
    const int32_t side = where == 0 ? 0 : 1;
    for (int64_t pass = 0; pass < total; ++pass) {
      std::vector<KwpCell*> cells = makeColumnCells(ref, side);
      if (cells.empty()) break;
      std::vector<KwpTable*> widened;
      size_t ringIndex = 0;
      for (KwpCell* c : cells) {
        KwpCell* source = c->m_pPrev;
        c->m_pPrev = nullptr;
        const int32_t w = c->getWidth();
        KwpTable* part = source->getTable();
        if (std::find(widened.begin(), widened.end(), part) == widened.end()) {
          if (part->m_pFrame != nullptr) part->m_pFrame->m_rect.right += w;
          widened.push_back(part);
        }
        if (side == 0) {
          shiftCellsRight(source, source->getLeft(), w, nullptr);
          source->insertBefore(c);
        } else {
          shiftCellsRight(source, source->getRight(), w, source);
          source->insertAfter(c);
        }
        c->m_pFrame->m_pPage = part->m_pFrame != nullptr ? part->m_pFrame->storedPage() : page;
        if (pass == 0) {
          KwpObjRing* ring = KwpNewObjRing();
          if (ring != nullptr) {
            ring->append(c->m_pFrame);
            try {
              newRings.push_back(ring);
            } catch (const std::bad_alloc&) {
              delete ring;
            }
          }
        } else if (ringIndex < newRings.size()) {
          newRings[ringIndex]->append(c->m_pFrame);
        }
        ++ringIndex;
      }
    }
    clearRings();
    m_rings.swap(newRings);
    fitWidthAfterInsert(this, doc, t, oldWidth);
    // The block: the new columns in every row.
    if (!m_rings.empty()) {
      // Each ring holds a row's new cells in the order they went in; sort
      // them by position for the band.
      for (KwpObjRing* ring : m_rings) {
        std::vector<KwpFrame*> frames;
        for (KwpObjNode* node = ring->firstNode(); node != nullptr; node = ring->nextNode(node))
          frames.push_back(node->item);
        std::sort(frames.begin(), frames.end(),
                  [](const KwpFrame* a, const KwpFrame* b) { return a->m_rect.left < b->m_rect.left; });
        ring->clear(false);
        for (KwpFrame* f : frames) ring->append(f);
      }
      selectColumnBand();
    }
  }
  if (band != nullptr) {
    if (rows && !acrossParts) {
      band->settleInPart(doc);
    } else {
      band->settle(doc);
    }
  }
  setBlockFlag(m_rings.empty() ? 0 : 1);
  m_pFirstPart = m_pLastPart = t;
  recomputeBounds();
  if (doc != nullptr) doc->m_caret.setMode(kKwpCaretNone);
  refreshTable(doc, t, rows && !acrossParts);
  if (rows && !acrossParts) {
    // The new rows and their leftovers lie in the parts now holding the
    // new cells: only those are cleaned, the lines come when read.
    std::vector<KwpTable*> touched;
    for (KwpObjRing* ring : m_rings) {
      for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
        KwpCell* c = KwpCellOfNode(n);
        KwpTable* part = c != nullptr ? c->getTable() : nullptr;
        if (part != nullptr && std::find(touched.begin(), touched.end(), part) == touched.end())
          touched.push_back(part);
      }
    }
    for (KwpTable* part : touched) refreshGridLinesAfterEdit(part);
    if (touched.empty()) buildGridLines(true);
  } else {
    buildGridLines(true);
  }
  m_nRectangular = -1;
  // A flowing table whose anchor line is not laid out yet has no place on a
  // page: marks published now would point the host at made-up positions.
  // The relayout may have joined or removed parts: the current table (kept
  // by the selection) and its anchor are looked up afresh.
  KwpFrame* tableFrame = m_pCurrentTable != nullptr ? m_pCurrentTable->m_pFrame : nullptr;
  KwpTextPos anchorAt;
  if (doc != nullptr && tableFrame != nullptr && tableFrame->isInline() &&
      KwpLayout::findFrameAnchor(doc, tableFrame->m_nId, &anchorAt, KwpLayout::kScopeAll) != 0 &&
      anchorAt.line != nullptr && anchorAt.line->m_nTop == kLineNotPlaced) {
    leaveTable();
    if (KrEngineContext* ctx = KrGetContext()) ctx->m_selectionMarks.clear();
    return true;
  }
  publishMarks();
  return true;
}

// ---- what may be deleted ----

namespace {

int32_t rowWidthOf(const KwpRow* row) {
  int32_t w = 0;
  for (const KwpCell* c = row != nullptr ? row->m_pFirstCell : nullptr; c != nullptr; c = c->m_pNext)
    w += c->getWidth();
  return w;
}

int32_t frameWidthOf(const KwpTable* t) {
  return t != nullptr && t->m_pFrame != nullptr ? t->m_pFrame->m_rect.right - t->m_pFrame->m_rect.left
                                                : 0;
}

}  // namespace

int32_t KwpTableSelection::getDeleteKind() {
  const int32_t shape = getShape();
  if (shape == 1) return 0;
  if (shape == 4 || shape == 5) return 1;
  if (shape == 6) return 4;
  std::vector<KwpObjRing*> temp;
  const std::vector<KwpObjRing*>* rings = &m_rings;
  struct Drop {
    std::vector<KwpObjRing*>& r;
    ~Drop() {
      for (KwpObjRing* x : r) delete x;
    }
  } drop{temp};
  if (shape == 2) {
    KwpCell* c = caretCell();
    if (c == nullptr || c->isSplitPiece()) return 0;
    KwpTable* t = c->getTable();
    const int32_t rowsInTable = wholeRowCount(t);
    const bool fullWidth = c->getWidth() == frameWidthOf(t);
    if (fullWidth && rowsInTable > 1) return 2;
    if (!fullWidth && rowsInTable == 1) return 3;
    KwpObjRing* ring = KwpNewObjRing();
    if (ring == nullptr) return 0;
    ring->append(c->m_pFrame);
    temp.push_back(ring);
    rings = &temp;
  }
  KwpCell* first = KwpCellOfNode(rings->empty() ? nullptr : rings->front()->firstNode());
  if (first == nullptr || first->getTable() == nullptr) return 0;
  KwpTable* t = first->getTable();
  if (m_rowLines.empty() || m_columnLines.empty()) buildGridLines(false);
  // The selected cells and their extent, relative to the chain.
  std::vector<KwpCell*> selected;
  int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
  bool firstRowPieces = false;
  for (KwpObjRing* ring : *rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      KwpCell* c = KwpCellOfNode(n);
      if (c == nullptr || c->getTable() == nullptr || c->getTable()->m_pFrame == nullptr) continue;
      selected.push_back(c);
      const KwpFrame* f = c->getTable()->m_pFrame;
      const int32_t off = std::max(chainOffset(c->getTable()), 0);
      top = std::min(top, c->getTop() - f->m_rect.top + off);
      bottom = std::max(bottom, c->getBottom() - f->m_rect.top + off);
      left = std::min(left, c->getLeft() - f->m_rect.left);
      right = std::max(right, c->getRight() - f->m_rect.left);
      if (c->m_pRow == first->m_pRow && c->isSplitPiece()) firstRowPieces = true;
    }
  }
  if (selected.empty()) return 0;
  auto isSelected = [&](const KwpCell* c) {
    return std::find(selected.begin(), selected.end(), c) != selected.end();
  };
  // Rows: the first row's selected cells span the width, nothing else
  // crosses the band's top or bottom line.
  int32_t firstRowWidth = 0;
  for (KwpCell* c : selected) {
    if (c->m_pRow == first->m_pRow) firstRowWidth += c->getWidth();
  }
  bool rowsOk = first->m_nPieceState < 2 && firstRowWidth == frameWidthOf(t);
  bool columnsOk = true;
  const int32_t chainHeight = m_rowLines.empty() ? 0 : m_rowLines.back();
  columnsOk = top == 0 && bottom == chainHeight;
  int32_t parts = 0;
  for (KwpTable* p = t->firstPart(); p != nullptr && parts < kMaxParts; p = p->m_pNextPart, ++parts) {
    if (p->m_pFrame == nullptr) continue;
    const int32_t off = std::max(chainOffset(p), 0);
    for (KwpRow* r = p->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr || isSelected(c)) continue;
        const int32_t ct = c->getTop() - p->m_pFrame->m_rect.top + off;
        const int32_t cb = c->getBottom() - p->m_pFrame->m_rect.top + off;
        const int32_t cl = c->getLeft() - p->m_pFrame->m_rect.left;
        const int32_t cr = c->getRight() - p->m_pFrame->m_rect.left;
        if ((ct < top && top < cb) || (ct < bottom && bottom < cb)) rowsOk = false;
        if ((cl < left && left < cr) || (cl < right && right < cr)) columnsOk = false;
        if (c->isSplitPiece()) columnsOk = false;
      }
    }
  }
  if (!firstRowPieces) {
    if (rowsOk && columnsOk) return 1;
    if (rowsOk) return 2;
  }
  return columnsOk ? 3 : 0;
}

// ---- deletion ----

namespace {

// Edge coordinates after a band [from, to) is taken out: before it they
// stay, after it they move back by its size, inside it they fall on `from`.
int32_t mapEdge(int32_t v, int32_t from, int32_t to) {
  if (v <= from) return v;
  if (v >= to) return v - (to - from);
  return from;
}

// The mirror image for a right-to-left table: after the band edges move
// forward by its size.
int32_t mapEdgeMirrored(int32_t v, int32_t from, int32_t to) {
  if (v >= to) return v;
  if (v <= from) return v + (to - from);
  return to;
}

}  // namespace

bool KwpTableSelection::deleteWholeTable() {
  KwpDoc* doc = document();
  if (doc == nullptr || m_pView == nullptr || m_pCurrentTable == nullptr) return false;
  KwpTable* first = m_pCurrentTable->firstPart();
  KwpTable* last = m_pCurrentTable->lastPart();
  KwpFrame* ff = first->m_pFrame;
  KwpFrame* lf = last->m_pFrame;
  if (ff == nullptr || lf == nullptr) return false;
  KwpTextPos from, to;
  if (KwpLayout::findFrameAnchor(doc, ff->m_nId, &from, KwpLayout::kScopeAll) == 0 ||
      from.line == nullptr ||
      KwpLayout::findFrameAnchor(doc, lf->m_nId, &to, KwpLayout::kScopeAll) == 0 ||
      to.line == nullptr) {
    return false;
  }
  leaveTable();
  m_pAnchorCell = m_pFocusCell = nullptr;
  clearRefit();
  KwpCaret& caret = doc->m_caret;
  caret.clearMark();
  caret.caretLine = caret.anchorLine = nullptr;
  caret.mode = kKwpCaretNone;
  // The caret's line afterwards is found again by its place in its frame:
  // the deletion may take the anchor's line out of the document.
  KwpFrame* owner = from.line->ownerFrame();
  int32_t index = 0;
  for (KwpLine* l = owner != nullptr ? KwpFrame::firstLine(owner) : nullptr;
       l != nullptr && l != from.line && index < INT32_MAX; l = l->nextInFlow()) {
    ++index;
  }
  // The anchors go as a range: the range's record keeps the table.
  const int32_t ok =
      doc->m_undo.deleteRangeRecorded(doc, from.line, to.line, from.offset, to.offset + 1);
  if (ok == 0) return false;
  KwpLine* line = owner != nullptr ? KwpFrame::firstLine(owner) : nullptr;
  for (int32_t i = 0; line != nullptr && i < index && line->nextInFlow() != nullptr; ++i) {
    line = line->nextInFlow();
  }
  if (line != nullptr) {
    // The caret first: the layout may join or drop the line and moves the
    // caret with its text.
    KwpLineState::setPending(line, true);
    caret.setLine(line, std::min(from.offset, std::max(line->getCount() - 1, 0)), kKwpCaretInsert,
                  true, true);
    KwpLayout::relayoutFrom(doc, line);
  }
  doc->setModified(true);
  doc->requestRedraw(nullptr, false);
  return true;
}

KwpTable* KwpTableSelection::localRowBand() {
  KwpTable* part = nullptr;
  std::vector<KwpCell*> cells;
  if (m_nBlock == 0 || m_rings.empty()) {
    if (KwpCell* c = caretCell()) cells.push_back(c);
  } else {
    for (KwpObjRing* ring : m_rings) {
      for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
        if (KwpCell* c = KwpCellOfNode(n)) cells.push_back(c);
      }
    }
  }
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (KwpCell* c : cells) {
    if (c->m_pFrame == nullptr || c->isSplitPiece() || c->getTable() == nullptr) return nullptr;
    if (part == nullptr) part = c->getTable();
    if (c->getTable() != part) return nullptr;
    top = std::min(top, c->getTop());
    bottom = std::max(bottom, c->getBottom());
  }
  if (part == nullptr || part->m_pFrame == nullptr || !part->m_pFrame->isInline() ||
      (part->m_pPrevPart == nullptr && part->m_pNextPart == nullptr)) {
    return nullptr;
  }
  // Header rows are counted in the first part: a band there goes the
  // joined way.
  if (part->m_pPrevPart == nullptr && part->m_nHeaderRow > 0) return nullptr;
  // The band as the deletion takes it: whole rows from its top to its
  // bottom; it must leave a row in the part and meet no piece.
  bool kept = false;
  for (KwpRow* r = part->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    const int32_t rt = KwpTable::rowTop(r);
    const bool inside = rt >= top && rt < bottom;
    if (!inside) kept = true;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      if (c->isSplitPiece() && c->getTop() < bottom && c->getBottom() > top) return nullptr;
    }
  }
  return kept ? part : nullptr;
}

bool KwpTableSelection::deleteRowsOrColumns(int32_t what) {
  KwpDoc* doc = document();
  if (doc == nullptr || m_pCurrentTable == nullptr || (what != 0 && what != 1)) return false;
  // Without a block the caret's row or column goes.
  if (m_nBlock == 0 || m_rings.empty()) {
    KwpCell* c = caretCell();
    if (c == nullptr || c->isSplitPiece()) return false;
  } else if (getDeleteKind() == 0) {
    return false;
  }
  KwpTable* head = m_pCurrentTable->firstPart();
  // Rows inside one part of a table over pages go from that part alone and
  // the layout runs from it: the parts before it are left as they are.
  KwpTable* localPart = what == 0 && head->m_pNextPart != nullptr ? localRowBand() : nullptr;
  if (head->m_pNextPart != nullptr && localPart == nullptr) {
    if (KwpTable::joinForEdit(this, doc, head, nullptr) == 0) return false;
  }
  if (m_nBlock == 0 || m_rings.empty()) {
    KwpCell* c = endCaretCellMode();
    if (c == nullptr || c->m_pFrame == nullptr) return false;
    KwpObjRing* ring = KwpNewObjRing();
    if (ring == nullptr) return false;
    clearRings();
    ring->append(c->m_pFrame);
    m_rings.push_back(ring);
    m_pFirstPart = m_pLastPart = c->getTable();
  }
  KrRect bounds;
  if (!selectedBounds(&bounds)) return false;
  KwpCell* anyCell = KwpCellOfNode(m_rings.front()->firstNode());
  KwpTable* t = anyCell != nullptr ? anyCell->getTable() : nullptr;
  if (t == nullptr || t->m_pFrame == nullptr || (localPart != nullptr && t != localPart)) return false;
  KwpFrame* tf = t->m_pFrame;
  KwpPage* page = tf->storedPage();
  const bool rtl = (t->m_nFlags & 0x10) != 0;
  if (what == 0) {
    // Rows from the band's top to its lowest selected bottom.
    if (bounds.top <= KwpTable::rowTop(t->m_pFirstRow) && bounds.bottom >= KwpTable::partBottom(t))
      return deleteWholeTable();
  } else {
    if (bounds.left <= tf->m_rect.left && bounds.right >= tf->m_rect.right) return deleteWholeTable();
  }
  KwpUndoTableBand* band = nullptr;
  if (KwpTableUndo::enabled()) {
    if (what == 0) {
      int32_t a = INT32_MAX, b = -1, i = 0;
      for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext, ++i) {
        const int32_t top = KwpTable::rowTop(r);
        if (top >= bounds.top && top < bounds.bottom) {
          a = std::min(a, i);
          b = std::max(b, i);
        }
      }
      if (b >= 0) {
        band = localPart != nullptr ? KwpUndoTableBand::captureInPart(doc, t, a, b)
                                    : KwpUndoTableBand::capture(doc, t, a, b);
      }
    } else {
      band = KwpUndoTableBand::captureAll(doc, t);
    }
    band = KwpTableUndo::record(doc, kKwpUndoTableRows, band);
  }
  clearRefit();
  endBlock(true);
  KwpCell* caretTarget = nullptr;
  std::vector<KwpCell*> gone;
  if (what == 0) {
    const int32_t from = bounds.top, to = bounds.bottom, h = to - from;
    int32_t bandRows = 0;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      const int32_t top = KwpTable::rowTop(r);
      if (top >= from && top < to) ++bandRows;
      if (top == to && caretTarget == nullptr) caretTarget = r->m_pFirstCell;
    }
    // A band ending its part: the caret goes to the row that follows it in
    // the next part, as in the joined table.
    if (caretTarget == nullptr && localPart != nullptr && t->m_pNextPart != nullptr) {
      for (KwpRow* r = t->m_pNextPart->m_pFirstRow; r != nullptr && caretTarget == nullptr; r = r->m_pNext) {
        if (isWholeRow(r)) caretTarget = r->m_pFirstCell;
      }
    }
    // Every cell's edges close the band; cells left without height go.
    KwpRow* below = nullptr;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      if (KwpTable::rowTop(r) >= to) {
        below = r;
        break;
      }
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        KrRect& rc = c->m_pFrame->m_rect;
        const int32_t nt = mapEdge(rc.top, from, to), nb = mapEdge(rc.bottom, from, to);
        if (nb <= nt) {
          gone.push_back(c);
          continue;
        }
        if (nt != rc.top || nb != rc.bottom) {
          rc.top = nt;
          rc.bottom = nb;
          if (c->m_nSpecHeight > nb - nt) c->m_nSpecHeight = nb - nt;
          addToRefit(c);
        }
      }
    }
    // Rows below the band: cells from above that end in them were mapped
    // already; the rows move up.
    if (below != nullptr) KwpTable::moveCells(page, below, 0, -h);
    tf->m_rect.bottom -= h;
    // Header rows inside the band are gone too (a local band lies below
    // them).
    if (t->m_nHeaderRow > 0 && localPart == nullptr) {
      int32_t firstDeleted = 0;
      for (KwpRow* r = t->m_pFirstRow; r != nullptr && KwpTable::rowTop(r) < from; r = r->m_pNext)
        ++firstDeleted;
      // The header rows after the band stay header rows: three with the
      // second deleted leave two.
      if (t->m_nHeaderRow > firstDeleted) t->m_nHeaderRow = std::max(firstDeleted, t->m_nHeaderRow - bandRows);
    }
  } else {
    const int32_t from = bounds.left, to = bounds.right, w = to - from;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr && caretTarget == nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame != nullptr && (rtl ? c->getRight() == from : c->getLeft() == to) &&
            c->m_nPieceState <= 1) {
          caretTarget = c;
          break;
        }
      }
    }
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        KrRect& rc = c->m_pFrame->m_rect;
        const int32_t nl = rtl ? mapEdgeMirrored(rc.left, from, to) : mapEdge(rc.left, from, to);
        const int32_t nr = rtl ? mapEdgeMirrored(rc.right, from, to) : mapEdge(rc.right, from, to);
        if (nr <= nl) {
          gone.push_back(c);
          continue;
        }
        const int32_t dx = nl - rc.left;
        if (dx != 0 && nr - nl == rc.right - rc.left) KwpTable::moveAnchoredObjects(c->m_pFrame, page, dx, 0);
        rc.left = nl;
        rc.right = nr;
      }
    }
    if (rtl) {
      tf->m_rect.left += w;
    } else {
      tf->m_rect.right -= w;
    }
  }
  if (std::find(gone.begin(), gone.end(), caretTarget) != gone.end()) caretTarget = nullptr;
  forgetCellsOf(gone);
  for (KwpCell* c : gone) {
    KwpRow* row = c->m_pRow;
    if (doc != nullptr) doc->m_caret.forgetFrame(c->m_pFrame);
    row->unlinkCell(c);
    delete c;
    if (row->m_pFirstCell == nullptr) {
      t->unlinkRow(row);
      delete row;
    }
  }
  // A cell left alone in a row that starts where another row starts joins
  // that row.
  for (KwpRow* r = t->m_pFirstRow; r != nullptr;) {
    KwpRow* next = r->m_pNext;
    KwpRow* same = nullptr;
    for (KwpRow* o = t->m_pFirstRow; o != nullptr; o = o->m_pNext) {
      if (o != r && KwpTable::rowTop(o) == KwpTable::rowTop(r)) {
        same = o;
        break;
      }
    }
    if (same != nullptr && KwpRowIndexInPart(same) < KwpRowIndexInPart(r)) {
      while (KwpCell* c = r->m_pFirstCell) {
        r->unlinkCell(c);
        KwpCell* before = same->m_pFirstCell;
        while (before != nullptr && before->getLeft() <= c->getLeft()) before = before->m_pNext;
        if (before != nullptr) {
          before->insertBefore(c);
        } else if (KwpCell* lastCell = same->lastCell()) {
          lastCell->insertAfter(c);
        } else {
          same->setCellList(c);
        }
      }
      t->unlinkRow(r);
      delete r;
    }
    r = next;
  }
  if (what == 1) {
    buildGridLines(true);
    listAllCellsForRefit(t);
  }
  if (band != nullptr) {
    if (localPart != nullptr) {
      band->settleInPart(doc);
    } else {
      band->settle(doc);
    }
  }
  if (caretTarget == nullptr) {
    if (what == 0) {
      KwpRow* last = t->lastRow();
      caretTarget = last != nullptr ? last->m_pFirstCell : nullptr;
    } else {
      caretTarget = t->m_pFirstRow != nullptr ? t->m_pFirstRow->lastCell() : nullptr;
    }
  }
  setBlockFlag(0);
  clearRings();
  if (!m_refit.empty()) refitCells(false);
  if (localPart != nullptr) {
    // The caret goes into the cell without the table being selected anew:
    // that would clean and measure every part again.
    if (caretTarget != nullptr) {
      KwpLine* line = caretTarget->firstTextLine();
      if (line == nullptr) line = KwpFrame::firstLine(caretTarget->m_pFrame);
      if (line != nullptr) {
        endBlock(true);
        doc->m_caret.setLine(line, 0, kKwpCaretInsert, true, true);
        doc->m_caret.syncToView();
        setBlockFlag(0);
        clearRings();
        m_pAnchorCell = m_pFocusCell = nullptr;
        m_pCurrentTable = caretTarget->getTable();
      }
    }
    refreshTable(doc, t, true);
    refreshGridLinesAfterEdit(t);
  } else {
    if (caretTarget != nullptr) putCaretInCell(caretTarget);
    refreshTable(doc, t);
    buildGridLines(true);
  }
  publishMarks();
  return true;
}

// ---- paste ----

bool KwpTableSelection::growForPaste(int32_t rows, int32_t columns) {
  KwpDoc* doc = document();
  KwpCell* c = endCaretCellMode();
  if (doc == nullptr || c == nullptr || m_pCurrentTable == nullptr || rows < 1 || columns < 1)
    return false;
  KwpTable* t = c->getTable();
  const int32_t k = c->getIndex();
  const int32_t r = wholeRowIndex(c->m_pRow);
  const int32_t total = wholeRowCount(t);
  int32_t widest = 0;
  for (KwpRow* row = wholeRowAt(t, 0); row != nullptr; row = nextRow(row))
    widest = std::max(widest, row->getCellCount());
  auto insertAtEnd = [&](int32_t where, int32_t count, KwpCell* from) {
    if (count <= 0 || from == nullptr) return;
    selectCell(from);
    insertRowsOrColumns(where, count);
  };
  KwpRow* lastRow = wholeRowAt(t, total - 1);
  if (k + columns > widest && lastRow != nullptr) {
    KwpCell* rightmost = nullptr;
    for (KwpRow* row = wholeRowAt(t, 0); row != nullptr; row = nextRow(row)) {
      KwpCell* lc = row->lastCell();
      if (lc != nullptr && (rightmost == nullptr || lc->getRight() > rightmost->getRight())) rightmost = lc;
    }
    insertAtEnd(1, k + columns - widest, rightmost);
  }
  t = c->getTable();
  lastRow = wholeRowAt(t, wholeRowCount(t) - 1);
  if (r + rows > total && lastRow != nullptr) insertAtEnd(3, r + rows - total, lastRow->m_pFirstCell);
  // The block from the caret's cell: rows x columns cells.
  endBlock(true);
  doc->m_caret.editTarget = 0;
  clearRings();
  KwpRow* row = c->m_pRow;
  m_pAnchorCell = c;
  m_pFocusCell = c;
  m_pCurrentTable = c->getTable();
  m_pFirstPart = c->getTable();
  for (int32_t i = 0; i < rows && row != nullptr; ++i) {
    KwpObjRing* ring = KwpNewObjRing();
    if (ring == nullptr) break;
    KwpCell* cell = row->getCellAt(k);
    if (cell == nullptr) cell = row->lastCell();
    for (int32_t j = 0; j < columns && cell != nullptr; ++j) {
      ring->append(cell->m_pFrame);
      m_pFocusCell = cell;
      if (cell->m_pNext != nullptr) cell = cell->m_pNext;
      else break;
    }
    m_rings.push_back(ring);
    KwpRow* next = nextRow(row);
    while (next != nullptr && !isWholeRow(next)) next = nextRow(next);
    if (next != nullptr) row = next;
  }
  m_pLastPart = m_pFocusCell->getTable();
  setBlockFlag(1);
  recomputeBounds();
  m_pAnchorCell = c;
  doc->m_caret.editTarget = 3;
  return true;
}

void KwpTableSelection::pasteCellContents(KwpTable* source) {
  KwpDoc* doc = document();
  if (doc == nullptr || source == nullptr || source->m_pFirstRow == nullptr) return;
  KwpRow* srcRow = source->m_pFirstRow;
  for (KwpObjRing* ring : m_rings) {
    KwpCell* srcCell = srcRow->m_pFirstCell;
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      KwpFrame* target = n->item;
      if (target == nullptr) continue;
      if (srcCell == nullptr) srcCell = srcRow->m_pFirstCell;
      if (srcCell != nullptr && srcCell->m_pFrame != nullptr && srcCell->m_pFrame->linkedText() != nullptr) {
        KwpLinkedText* copy = nullptr;
        try {
          copy = new KwpLinkedText();
        } catch (const std::bad_alloc&) {
          copy = nullptr;
        }
        if (copy != nullptr) {
          copy->setOwnerFrame(target);
          if (KwpLayout::cloneLines(doc, srcCell->m_pFrame->linkedText(), copy, nullptr) == 0 ||
              copy->first() == nullptr) {
            delete copy;
          } else {
            target->setContent(copy);
            for (KwpLine* l = copy->first(); l != nullptr; l = copy->nextInList(l)) {
              l->m_nTop = kKwpLineUnplaced;
              KwpLineState::setPending(l, true);
            }
            if (target->m_pCell != nullptr) addToRefit(target->m_pCell);
          }
        }
      }
      if (srcCell != nullptr) srcCell = srcCell->m_pNext;
    }
    srcRow = srcRow->m_pNext != nullptr ? srcRow->m_pNext : source->m_pFirstRow;
  }
}

bool KwpTableSelection::pasteTableIntoCells(KwpDoc* doc, KwpTable* source) {
  if (doc == nullptr || source == nullptr || source->m_pFirstRow == nullptr ||
      m_pCurrentTable == nullptr) {
    return false;
  }
  KwpUndoManager& history = doc->m_undo;
  const bool undo = KwpTableUndo::enabled();
  const bool previous = undo ? history.setGrouping(true) : history.grouping();
  if (doc->m_nViewKind == 3 && m_nBlock != 0 && m_rings.size() == 1 && m_rings[0]->getCount() == 1) {
    KwpCell* c = KwpCellOfNode(m_rings[0]->firstNode());
    leaveTable();
    if (c != nullptr) {
      selectTable(c->getTable());
      doc->m_caret.setFrameStart(c->m_pFrame, true);
    }
  }
  bool ok = true;
  if (m_nBlock == 0 || m_rings.empty()) {
    int32_t rows = 0, columns = 0;
    KwpTable::getDimensions(source, &rows, &columns);
    ok = growForPaste(rows, columns);
  }
  if (ok && !m_rings.empty()) {
    KwpCell* any = KwpCellOfNode(m_rings.front()->firstNode());
    KwpTable* t = any != nullptr ? any->getTable() : nullptr;
    if (t != nullptr && t->firstPart()->m_pNextPart != nullptr) {
      KwpTable::joinForEdit(this, doc, t->firstPart(), nullptr);
      t = any->getTable();
    }
    KwpUndoTableBand* band = nullptr;
    if (undo && t != nullptr) {
      int32_t a = INT32_MAX, b = -1;
      for (KwpObjRing* ring : m_rings) {
        KwpCell* c = KwpCellOfNode(ring->firstNode());
        if (c == nullptr) continue;
        a = std::min(a, KwpRowIndexInPart(c->m_pRow));
        b = std::max(b, KwpRowIndexInPart(c->m_pRow));
      }
      if (b >= 0) band = KwpUndoTableBand::capture(doc, t, a, b);
      band = KwpTableUndo::record(doc, kKwpUndoTableTree, band);
    }
    pasteCellContents(source);
    if (band != nullptr) band->settle(doc);
    refitCells(false);
    refreshTable(doc, t);
  }
  if (undo) history.setGrouping(previous);
  return ok;
}
