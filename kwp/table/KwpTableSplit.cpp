// Splitting a flowing table at a page bottom into a chain of parts, and
// putting rows back when room comes free. A row that crosses the cut is cut
// into pieces (one per cell): the upper pieces stay, the lower ones form the
// first row of what moves on. Rows move between parts whole; pieces of one
// cell that meet again in one part are joined. Every walk is bounded by the
// rows it consumes, so a row taller than a page is cut page by page and
// never moves back and forth.
#include <algorithm>
#include <new>
#include <vector>

#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineGeometry.h"

namespace {

constexpr int32_t kLineNotLaidOut = -9999;
constexpr int32_t kMaxLines = 32768;
constexpr int32_t kMaxAnchorIndex = 0xFFFF;  // anchor indices are kept in 16 bits
constexpr uint8_t kVerticalAlignBits = 0x0C;
// What a part may stand below its text area's top by (borders, spacing),
// in twips: a line within this of a whole area's height is taken as one no
// page takes whole.
constexpr int64_t kAreaSlack = 360;

// The lowest bottom among a row's cells; its top is the first cell's top.
int32_t rowBottomOf(const KwpRow* row) {
  int32_t b = INT32_MIN;
  for (const KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr) b = std::max(b, c->getBottom());
  }
  return b;
}

int32_t rowTopOf(const KwpRow* row) {
  for (const KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr) return c->getTop();
  }
  return INT32_MIN;
}

int32_t partBottom(const KwpTable* t) { return KwpTable::partBottom(t); }

void fitFrameBottom(KwpTable* t) {
  if (t->m_pFrame == nullptr) return;
  int32_t b = partBottom(t);
  t->m_pFrame->m_rect.bottom = std::max(b, t->m_pFrame->m_rect.top);
}

// Inserts a cell into a row in left-to-right order of the frames' left
// edges.
void insertByLeft(KwpRow* row, KwpCell* cell) {
  int32_t left = cell->getLeft();
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr && c->getLeft() > left) {
      c->insertBefore(cell);
      return;
    }
  }
  if (KwpCell* last = row->lastCell()) {
    last->insertAfter(cell);
  } else {
    row->setCellList(cell);
  }
}

// Moves the lines of `from` that do not end above `y` to the new piece's
// frame, keeping their offsets from the new frame's text top. In row-start
// mode every line is tested by itself (its box within the upper piece, the
// bottom inset not counted); otherwise the first line that does not fit and
// all after it move.
void moveLinesBelow(KwpFrame* from, KwpFrame* to, int32_t y, bool keepFirst, bool rowStart) {
  KwpLinkedText* src = from->linkedText();
  KwpLinkedText* dst = to->linkedText();
  if (src == nullptr || dst == nullptr) return;
  std::vector<KwpLine*> moving;
  int32_t budget = kMaxLines;
  bool first = true;
  for (KwpLine* l = src->first(); l != nullptr && budget-- > 0; l = src->nextInList(l)) {
    int64_t bottom = static_cast<int64_t>(from->m_rect.top) + KwpLayout::getLineBottom(from, l) +
                     (rowStart ? 0 : from->m_textInsets[3]);
    bool fits = l->m_nTop != kLineNotLaidOut && bottom <= y;
    if (!fits && !(first && keepFirst)) {
      if (!rowStart) {
        for (KwpLine* m = l; m != nullptr && budget-- > 0; m = src->nextInList(m))
          moving.push_back(m);
        break;
      }
      moving.push_back(l);
    }
    first = false;
  }
  if (moving.empty()) return;
  // The first moved line's box starts at the new frame's text top.
  KwpLine* cut = moving.front();
  int32_t shift =
      cut->m_nTop != kLineNotLaidOut ? cut->m_nTop - cut->m_nExtentA - from->m_textInsets[1] : 0;
  for (KwpLine* l : moving) {
    src->unlink(l);
    if (l->m_nTop != kLineNotLaidOut) l->m_nTop -= shift;
    dst->append(l);
  }
}

// Cuts a cell at y into its upper part (the cell) and a new lower piece;
// null when y does not cross the cell or the heap refuses.
KwpCell* cutCell(KwpDoc* doc, KwpCell* old, int32_t y, bool rowStart) {
  KwpFrame* of = old->m_pFrame;
  if (of == nullptr || !(of->m_rect.top < y && y < of->m_rect.bottom)) return nullptr;
  KwpCell* piece = nullptr;
  try {
    piece = new KwpCell();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The piece's frame is a copy of the cell's: its writing direction,
  // insets and margins, and its shape format (the cell's fill goes on with
  // it); its text starts at the top, whatever the cell's alignment.
  KrRect lower(of->m_rect.left, y, of->m_rect.right, of->m_rect.bottom);
  KrShapeFormat* shape = nullptr;
  if (piece->createFrame(doc, of->storedPage(), &lower, of) == nullptr ||
      (old->m_pDiagonals != nullptr && !piece->setDiagonals(old->m_pDiagonals)) ||
      (of->shapeFormat() != nullptr &&
       (shape = KwpLinkCopyShapeFormat(of->shapeFormat(), &of->m_rect)) == nullptr)) {
    delete piece;
    return nullptr;
  }
  KwpFrame* nf = piece->m_pFrame;
  nf->m_nFlags0 = static_cast<uint8_t>(nf->m_nFlags0 & ~kVerticalAlignBits);
  if (shape != nullptr) nf->setShapeFormat(shape);
  piece->m_borders.copyFrom(old->m_borders);
  piece->m_nHeightFlags = static_cast<uint8_t>(old->m_nHeightFlags & 1);
  piece->m_nStateFlags = static_cast<uint8_t>(old->m_nStateFlags & 1);
  const int32_t was = old->m_nPieceState;
  if (was == 0) of->m_nPieceLink = of->m_nId;
  nf->m_nPieceLink = of->m_nPieceLink;
  switch (was) {
    case 0:
      old->m_nPieceState = 1;
      piece->m_nPieceState = 3;
      break;
    case 1:
      piece->m_nPieceState = old->findNextPiece() != nullptr ? 2 : 3;
      break;
    case 2:
      piece->m_nPieceState = 2;
      break;
    default:
      old->m_nPieceState = 2;
      piece->m_nPieceState = 3;
      break;
  }
  const int32_t upper = y - of->m_rect.top;
  if (old->m_nSpecHeight > 0) {
    piece->m_nSpecHeight = std::max(0, old->m_nSpecHeight - upper);
    old->m_nSpecHeight = std::min(old->m_nSpecHeight, upper);
  }
  // Centred or bottom-aligned text stands where the whole cell put it: the
  // lines go back to the top first, so that those that fit above the cut
  // stay, and take their alignment again in the upper piece's height. Text
  // anchoring objects (nested tables, cut with it before) was laid out
  // top-aligned for their cut and keeps its places.
  const bool aligned = (of->m_nFlags0 & kVerticalAlignBits) != 0 && !KwpTable::textAnchorsObjects(of);
  if (aligned) KwpLayout::resetFrameTop(doc, of, true);
  // A continuation piece keeps at least its first line, so that every cut
  // moves text on.
  moveLinesBelow(of, nf, y, was >= 2, rowStart);
  of->m_rect.bottom = y;
  if (aligned) KwpLayout::alignFrameText(doc, of, true);
  return piece;
}

// New pieces whose lines anchor objects are laid out, so that the objects
// (a nested table's next part among them) stand at their lines again; the
// other pieces that took lines are measured as their lines stand. A piece
// that needs more room than it got grows its row by the largest shortfall,
// and the rows below move down by it.
void settlePieces(KwpDoc* doc, const std::vector<KwpCell*>& holders,
                  const std::vector<KwpCell*>& measured) {
  KwpRow* grown = nullptr;
  int32_t excess = 0;
  auto take = [&](KwpCell* p, int32_t height) {
    if (p->exactHeight() || height <= 0) return;
    const int32_t need = height - p->getHeight();
    if (need > excess) {
      excess = need;
      grown = p->m_pRow;
    }
  };
  // Laid out in a frame stretched to take all of its text.
  for (KwpCell* p : holders) take(p, KwpTable::cellContentHeight(doc, p->m_pFrame, false));
  for (KwpCell* p : measured) take(p, KwpLayout::getFrameContentHeight(p->m_pFrame));
  if (grown == nullptr || excess <= 0) return;
  for (KwpCell* c = grown->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr) c->setBottom(c->getBottom() + excess);
  }
  if (grown->m_pNext != nullptr) KwpTable::moveCells(nullptr, grown->m_pNext, 0, excess);
  if (KwpTable* t = grown->m_pTable) fitFrameBottom(t);
}

// How far rows move across when they go from one part of a table to
// another: each part's cells stand where its own frame does, and a part not
// yet placed across its page has not moved its cells with it.
int32_t partOffsetX(const KwpFrame* from, const KwpFrame* to) {
  if (from == nullptr || to == nullptr || from->m_nVertical != 0 || to->m_nVertical != 0) return 0;
  return to->m_rect.left - from->m_rect.left;
}

// Whether a cut at y would leave a continuation piece holding a line drawn
// across it: a piece in state 2 or 3 keeps its first line whatever its
// place. The line is measured as the cut measures the lines that stay
// (its bottom with its spacing, and the cell's bottom inset): a line whose
// box alone fits still has its descent in the spacing, drawn across the
// piece's foot.
bool keepsLineAcross(const KwpTable* t, int32_t y) {
  for (const KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (const KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpFrame* f = c->m_pFrame;
      if (f == nullptr || c->m_nPieceState < 2 || !(c->getTop() < y && y < c->getBottom())) continue;
      KwpLinkedText* text = f->linkedText();
      KwpLine* first = text != nullptr ? text->first() : nullptr;
      if (first == nullptr) continue;
      if (first->m_nTop == kLineNotLaidOut) return true;
      const int64_t bottom =
          static_cast<int64_t>(f->m_rect.top) + KwpLayout::getLineBottom(f, first) + f->m_textInsets[3];
      if (bottom > y) return true;
    }
  }
  return false;
}

// The tallest room a continuation piece crossing y needs for the first
// line it keeps (from the piece's top: the line's bottom with its spacing
// and the cell's bottom inset), where that line would stand across y; 0
// when none would.
int64_t keptLineNeedAcross(const KwpTable* t, int32_t y) {
  int64_t need = 0;
  for (const KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (const KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpFrame* f = c->m_pFrame;
      if (f == nullptr || c->m_nPieceState < 2 || !(c->getTop() < y && y < c->getBottom())) {
        continue;
      }
      KwpLinkedText* text = f->linkedText();
      KwpLine* first = text != nullptr ? text->first() : nullptr;
      if (first == nullptr || first->m_nTop == kLineNotLaidOut) continue;
      const int64_t height =
          static_cast<int64_t>(KwpLayout::getLineBottom(f, first)) + f->m_textInsets[3];
      if (f->m_rect.top + height > y) need = std::max(need, height);
    }
  }
  return need;
}

}  // namespace

int32_t KwpTable::rowTop(const KwpRow* row) { return row != nullptr ? rowTopOf(row) : 0; }

int32_t KwpTable::partBottom(const KwpTable* t) {
  if (t == nullptr) return 0;
  int32_t b = INT32_MIN;
  for (const KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext)
    b = std::max(b, rowBottomOf(r));
  return b == INT32_MIN && t->m_pFrame != nullptr ? t->m_pFrame->m_rect.top : b;
}

void KwpTable::shiftLines(KwpFrame* f, int32_t dy) {
  KwpLinkedText* t = f != nullptr ? f->linkedText() : nullptr;
  if (t == nullptr || dy == 0) return;
  int32_t budget = kMaxLines;
  for (KwpLine* l = t->first(); l != nullptr && budget-- > 0; l = t->nextInList(l)) {
    if (l->m_nTop != kLineNotLaidOut) l->m_nTop += dy;
  }
}

int32_t KwpTable::rowBottom(const KwpRow* row) { return row != nullptr ? rowBottomOf(row) : 0; }

int32_t KwpTable::cutRows(KwpDoc* doc, int32_t y) { return cutAt(doc, y, false, true); }

int32_t KwpTable::cutRowCells(KwpDoc* doc, int32_t y) { return cutAt(doc, y, true, true); }

int32_t KwpTable::cutAt(KwpDoc* doc, int32_t y, bool rowStart, bool dropSlack) {
  if (doc == nullptr || m_pFirstRow == nullptr) return -1;
  // Tables nested in the cells that cross the cut are cut there first: what
  // they hold below it goes on in a part anchored in a line of its own,
  // which moves with the cell's next piece.
  splitNestedTables(doc, this, y);
  std::vector<KwpCell*> holders;
  std::vector<KwpCell*> measured;
  // The first row that starts at or below the cut.
  KwpRow* target = m_pFirstRow;
  int32_t index = 0;
  while (target != nullptr && rowTopOf(target) < y) {
    target = target->m_pNext;
    ++index;
  }
  KwpRow* fresh = nullptr;
  for (KwpRow* r = m_pFirstRow; r != nullptr && r != target; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr || !(c->getTop() < y && y < c->getBottom())) continue;
      // Lines go to the piece they fall in by their laid-out places: a line
      // not laid out yet would stay above the cut whatever its height.
      placeWaitingText(doc, c);
      KwpCell* piece = cutCell(doc, c, y, rowStart);
      if (piece == nullptr) return -1;
      if (KwpTable::textAnchorsObjects(piece->m_pFrame)) {
        holders.push_back(piece);
      } else if (!rowStart) {
        // A line that began above the cut took its whole height along,
        // which the piece may not have got.
        KwpLinkedText* took = piece->m_pFrame->linkedText();
        if (took != nullptr && took->first() != nullptr) measured.push_back(piece);
      }
      KwpRow* into = target != nullptr && rowTopOf(target) == y ? target : fresh;
      if (into == nullptr) {
        try {
          fresh = new KwpRow();
        } catch (const std::bad_alloc&) {
          delete piece;
          return -1;
        }
        fresh->m_pTable = this;
        if (target != nullptr) {
          target->m_pPrev->insertAfter(fresh);
        } else {
          lastRow()->insertAfter(fresh);
        }
        into = fresh;
      }
      insertByLeft(into, piece);
    }
  }
  settlePieces(doc, holders, measured);
  if (fresh != nullptr) {
    // A new row of nothing but empty pieces goes back into its cells.
    if (dropSlack && dropEmptyPieceRow(doc, fresh)) return target != nullptr ? index : kNothingToMove;
    return index;  // the new row took the place of `target`
  }
  return target != nullptr ? index : -1;
}

bool KwpTable::dropEmptyPieceRow(KwpDoc* doc, KwpRow* row) {
  if (row == nullptr || row->m_pTable != this || row->m_pFirstCell == nullptr) return false;
  const int32_t height = row->m_pFirstCell->m_pFrame != nullptr ? row->m_pFirstCell->getHeight() : -1;
  const int32_t top = rowTopOf(row);
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    KwpLinkedText* text = c->m_pFrame != nullptr ? c->m_pFrame->linkedText() : nullptr;
    // Only slack: an empty continuation as high as the others, no height of
    // its own to keep.
    if (text == nullptr || text->first() != nullptr || c->getHeight() != height ||
        c->getTop() != top || c->exactHeight() || c->m_nSpecHeight > 0 ||
        (c->m_nStateFlags & 1) != 0 || (c->m_nPieceState != 2 && c->m_nPieceState != 3)) {
      return false;
    }
  }
  // Merged back, the upper pieces end where this row does: they must not
  // reach into a row that starts there.
  if (row->m_pNext != nullptr && rowTopOf(row->m_pNext) < top + height) return false;
  std::vector<int32_t> keys;
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) keys.push_back(c->pieceKey());
  const int32_t before = getRowCount();
  joinPieces(doc, m_pFirstRow, row);
  // Every piece found its partner: the row went with its last cell.
  if (getRowCount() >= before) return false;
  // The cells that took their slack back are refitted to their text.
  if (doc != nullptr) {
    for (KwpRow* r = m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame != nullptr && std::find(keys.begin(), keys.end(), c->pieceKey()) != keys.end())
          doc->m_tableSel.addToRefit(c);
      }
    }
  }
  return true;
}

int32_t KwpTable::splitRowFor(KwpDoc* doc, int32_t bottom, bool dropSlack) {
  int32_t index = 0;
  KwpRow* r = m_pFirstRow;
  while (r != nullptr && rowBottomOf(r) <= bottom) {
    r = r->m_pNext;
    ++index;
  }
  if (r == nullptr) return -1;
  const int32_t top = rowTopOf(r);
  if (top < bottom) {
    bool cuttable = (m_nFlags & 0x08) == 0;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr && cuttable; c = c->m_pNext) {
      if (c->exactHeight()) cuttable = false;
    }
    int32_t y = bottom;
    if (cuttable) findBreakPosition(this, doc, &y, top, false);
    // A break position is no place to cut where a continuation piece would
    // keep its first line across it (that line would stand through the
    // piece's foot) while the line fits a whole text area: the row moves on
    // instead, and the next page takes the line. The area is taken less a
    // margin for the borders and spacing the part stands below the area's
    // top by, which are not measured here: a line that takes nearly all of
    // an area, or more, is cut through as before (moving on would not help).
    const int64_t keptNeed = cuttable && y > top && y <= bottom ? keptLineNeedAcross(this, y) : 0;
    const bool keptLineMovesOn =
        keptNeed > 0 && keptNeed <= static_cast<int64_t>(anchorAreaHeight()) - kAreaSlack;
    if (cuttable && y > top && y <= bottom && !keptLineMovesOn) {
      // A row taller than its text area keeps its pieces, empty or not:
      // each page takes one.
      const bool taller = rowBottomOf(r) - top > anchorAreaHeight();
      return cutAt(doc, y, false, dropSlack && !taller);
    } else if (cuttable && rowBottomOf(r) - top > anchorAreaHeight() &&
               (bottom - top >= anchorAreaHeight() || !keepsLineAcross(this, bottom))) {
      // A row taller than the whole text area it is anchored in never
      // fits: it is cut at the bottom, so that each page takes a piece of
      // it, text or not. Not where the room left on the page takes none of
      // its lines while a continuation piece would keep its first one
      // across the cut: the row then starts on the next page, which takes
      // a piece of it with its lines.
      return cutAt(doc, bottom, false, false);
    } else if (index == 0) {
      return 0;
    }
  }
  // The row moves whole; cells of earlier rows that reach into it are cut
  // at its top. Before the second row that is the row-start cut.
  // Pieces of cells reaching into it keep their place even when empty.
  const bool rowStart = m_pFirstRow != nullptr && r == m_pFirstRow->m_pNext;
  return cutAt(doc, top, rowStart, false);
}

int32_t KwpTable::splitAt(KwpDoc* doc, KwpFrame* anchorFrame, KwpFrame* tableFrame,
                          KwpFrame* newFrame, int32_t y, int32_t mode, int32_t* movedRows) {
  if (movedRows != nullptr) *movedRows = 0;
  KwpTable* t = tableFrame != nullptr && tableFrame->m_nType == kKwpFrameTable ? tableFrame->table()
                                                                               : nullptr;
  KwpTable* next =
      newFrame != nullptr && newFrame->m_nType == kKwpFrameTable ? newFrame->table() : nullptr;
  if (doc == nullptr || t == nullptr || next == nullptr || next == t || t->m_pFirstRow == nullptr)
    return 0;
  int32_t index = -1;
  if (mode == kSplitAtRowStart) {
    KwpRow* second = t->m_pFirstRow->m_pNext;
    if (second == nullptr) return 0;
    index = t->cutRowCells(doc, rowTopOf(second));
  } else {
    if (partBottom(t) <= y) return 0;
    index = t->splitRowFor(doc, y, true);
  }
  if (index == kNothingToMove) {
    // Only slack lay below the cut: the cells take their heights again.
    doc->m_tableSel.refitCells(false);
    return 1;
  }
  if (index <= 0 || t->getRowAt(index) == nullptr) return 0;
  const int32_t moved = t->getRowCount() - index;
  if (!t->prependRows(index, next, doc)) return 0;
  if (movedRows != nullptr) *movedRows = moved;
  // A note whose reference went with the rows follows them.
  if (anchorFrame != nullptr && anchorFrame->m_nType == kKwpFrameBody) {
    const int32_t note = next->firstNoteMark(doc, moved);
    if (note >= 0) KwpLayout::relocateNote(doc, anchorFrame->storedPage(), anchorFrame, note);
  }
  doc->m_tableSel.refitCells(false);
  return 1;
}

int32_t KwpTable::firstNoteMark(KwpDoc* doc, int32_t rows) {
  if (doc == nullptr) return -1;
  int32_t r = 0;
  for (KwpRow* row = m_pFirstRow; row != nullptr && r < rows; row = row->m_pNext, ++r) {
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpLinkedText* text = c->m_pFrame != nullptr ? c->m_pFrame->linkedText() : nullptr;
      if (text == nullptr) continue;
      int32_t budget = kMaxLines;
      for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
        if (l->getFlag(kKwpLineHasNoteRefs) == 0) continue;
        for (int32_t i = 0; i < l->getCount(); ++i) {
          const KwpChar* ch = l->getAt(i);
          const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, ch->propIndex);
          if (p.kind == kKwpCharMark && p.kindFlags == 1) return ch->code;
        }
      }
    }
  }
  return -1;
}

KwpFrame* KwpTable::findSplittableTable(KwpDoc* doc, KwpLine* line, int32_t availableBottom,
                                        int32_t* index, bool fit) {
  if (index != nullptr) *index = -1;
  if (doc == nullptr || line == nullptr) return nullptr;
  const int32_t n = std::min<int32_t>(line->getCount(), kMaxAnchorIndex + 1);
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    if (c == nullptr || c->getKind() != kKwpCharObject) continue;
    KwpFrame* f = doc->findFrameById(c->code);
    if (f == nullptr || f->m_nType != kKwpFrameTable || !f->isInline()) continue;
    KwpTable* t = f->table();
    // Placement kind 2: the table is never cut.
    if (t == nullptr || (t->m_nFlags & 0x03) == 2) continue;
    if (fit) {
      // The table must start above the bottom with at least its first row's
      // least height.
      const int64_t least = static_cast<int64_t>(f->m_rect.top) + t->firstRowHeightLimit(doc);
      if (f->m_rect.top >= availableBottom || least > availableBottom) continue;
      // Tables nested in its cells are cut at the bottom on the way, so
      // that the rows they leave above it measure what stays.
      if (partBottom(t) > availableBottom) splitNestedTables(doc, t, availableBottom);
    }
    if (index != nullptr) *index = i;
    return f;
  }
  return nullptr;
}

int32_t KwpTable::headerGap() {
  KwpTable* first = firstPart();
  if (first == nullptr || first == this || first->m_nHeaderRow <= 0 || m_pFirstRow == nullptr ||
      first->m_pFrame == nullptr) {
    return 0;
  }
  // Only tables in the body text repeat their header rows (never nested ones).
  KwpLine* anchor = first->m_pFrame->m_pAnchorLine;
  KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  if (holder == nullptr || holder->m_nType != kKwpFrameBody) return 0;
  const int32_t header = first->getHeaderHeight();
  if (header <= 0) return 0;
  // The first row group must still fit below the copy, or no gap is left
  // (a row that never fits would otherwise move on page after page).
  const int32_t top = rowTopOf(m_pFirstRow);
  int32_t bottom = rowBottomOf(m_pFirstRow);
  for (KwpRow* r = m_pFirstRow->m_pNext; r != nullptr && rowTopOf(r) < bottom; r = r->m_pNext)
    bottom = std::max(bottom, rowBottomOf(r));
  const int64_t room = static_cast<int64_t>(first->anchorAreaHeight()) - (bottom - top);
  return header < room ? header : 0;
}

int32_t KwpTable::anchorAreaHeight() const {
  KwpLine* anchor = m_pFrame != nullptr ? m_pFrame->m_pAnchorLine : nullptr;
  KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  // A nested table measures against the text frame holding the outermost
  // table: its cells stretch with their text and give no bound.
  for (int32_t depth = 0; holder != nullptr && holder->m_nType == kKwpFrameCell && depth < 64;
       ++depth) {
    KwpFrame* table = holder->m_pCell != nullptr ? holder->m_pCell->getTableFrame() : nullptr;
    KwpLine* line = table != nullptr ? table->m_pAnchorLine : nullptr;
    holder = line != nullptr ? line->ownerFrame() : nullptr;
  }
  if (holder == nullptr || holder->m_nType == kKwpFrameCell) return INT32_MAX;
  return holder->m_rect.bottom - holder->m_rect.top - holder->m_textInsets[1] -
         holder->m_textInsets[3];
}

KwpFrame* KwpTable::createNextPart(KwpDoc* doc, KwpPage* page, const KrRect* rect) {
  if (doc == nullptr || m_pFrame == nullptr) return nullptr;
  KwpFrame* f = doc->createTableFrame();
  KwpTable* t = f != nullptr ? f->table() : nullptr;
  if (t == nullptr) return nullptr;
  if (rect != nullptr) {
    KrRect r = *rect;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    // A part never starts before the page's origin: it moves, keeping its size.
    if (r.left < 0) {
      r.right = static_cast<int32_t>(
          std::min<int64_t>(static_cast<int64_t>(r.right) - r.left, INT32_MAX));
      r.left = 0;
    }
    if (r.top < 0) {
      r.bottom = static_cast<int32_t>(
          std::min<int64_t>(static_cast<int64_t>(r.bottom) - r.top, INT32_MAX));
      r.top = 0;
    }
    f->m_rect = r;
  } else {
    f->m_rect = m_pFrame->m_rect;
    f->m_rect.bottom = f->m_rect.top;
  }
  f->m_nFlags1 = static_cast<uint8_t>((f->m_nFlags1 & ~0x03) | (m_pFrame->m_nFlags1 & 0x03));
  // The inner margins go on with the table: the later part's rows stand
  // inside the same text area as the first part's.
  for (int i = 0; i < 4; ++i) f->m_textInsets[i] = m_pFrame->m_textInsets[i];
  // The writing direction goes on with the table.
  f->m_nVertical = m_pFrame->m_nVertical;
  if (f->m_nVertical != 0) f->setDirection2(2);
  f->m_nFlags6 = static_cast<uint8_t>(f->m_nFlags6 | (m_pFrame->m_nFlags6 & kKwpTablePrepared));
  f->setPage(page, 0);
  if (m_nTableId <= 0) {
    // The parts of a chain share one id: a table splitting for the first
    // time gets its id now.
    assignId(doc);
  }
  t->m_nTableId = m_nTableId;
  t->m_nHeaderRow = m_nHeaderRow;
  t->m_nAnchorsInCells = m_nAnchorsInCells;
  t->m_nFlags = m_nFlags & 0x1B;
  t->m_nStyleId = m_nStyleId;
  t->m_nStyleOptions = m_nStyleOptions;
  t->m_nCellSpacing = m_nCellSpacing;
  t->m_borders.copyFrom(m_borders);
  t->m_pPrevPart = this;
  t->m_pNextPart = m_pNextPart;
  if (m_pNextPart != nullptr) m_pNextPart->m_pPrevPart = t;
  m_pNextPart = t;
  return f;
}

void KwpTable::unlinkPart() {
  if (m_pPrevPart != nullptr) m_pPrevPart->m_pNextPart = m_pNextPart;
  if (m_pNextPart != nullptr) m_pNextPart->m_pPrevPart = m_pPrevPart;
  m_pPrevPart = nullptr;
  m_pNextPart = nullptr;
}

bool KwpTable::prependRows(int32_t index, KwpTable* next, KwpDoc* doc) {
  KwpRow* first = getRowAt(index);
  if (first == nullptr || next == nullptr || next == this || next->m_pFrame == nullptr)
    return false;
  KwpRow* last = first;
  while (last->m_pNext != nullptr) last = last->m_pNext;
  next->takeAnchorHint(this);
  const int32_t top = rowTopOf(first);
  // Detach the rows from this part.
  if (first->m_pPrev != nullptr) {
    first->m_pPrev->m_pNext = nullptr;
  } else {
    m_pFirstRow = nullptr;
  }
  first->m_pPrev = nullptr;
  // The rows already in the next part make room below the moved ones.
  const int32_t nextTop = next->m_pFrame->m_rect.top;
  if (KwpRow* old = next->m_pFirstRow) {
    // The rows already there make room below the moved ones.
    int32_t bottom = INT32_MIN;
    for (KwpRow* r = first; r != nullptr; r = r->m_pNext) bottom = std::max(bottom, rowBottomOf(r));
    moveCells(nullptr, old, 0, nextTop + (bottom - top) - rowTopOf(old));
    last->m_pNext = old;
    old->m_pPrev = last;
  }
  KwpPage* page = next->m_pFrame->storedPage();
  const int32_t dx = partOffsetX(m_pFrame, next->m_pFrame);
  for (KwpRow* r = first; r != nullptr && r != last->m_pNext; r = r->m_pNext) {
    r->m_pTable = next;
    moveRowCells(page, r, dx, nextTop - top);
  }
  KwpRow* old = last->m_pNext;
  next->m_pFirstRow = first;
  // Room for the copy of the header rows that the painters draw at the
  // part's top.
  if (const int32_t gap = next->headerGap()) moveCells(page, first, 0, gap);
  // Pieces meet again across the seam between the moved rows and the old
  // ones; an upper piece may stand in any moved row (a cell merged down over
  // several rows belongs to its group's first row), so the search starts at
  // the first moved row.
  if (old != nullptr) next->joinPieces(doc, first, old);
  fitFrameBottom(this);
  fitFrameBottom(next);
  return true;
}

int32_t KwpTable::pullBackRows(KwpTable* next, int32_t* room, KwpDoc* doc) {
  if (next == nullptr || room == nullptr || next == this || m_pFrame == nullptr) return 0;
  int32_t moved = 0;
  bool cut = false;
  takeAnchorHint(next);
  // Each step takes at least one row from the next part, so the walk ends
  // after its row count; a group is cut at most once.
  while (KwpRow* first = next->m_pFirstRow) {
    // A row group: the first row and the rows its cells reach into.
    const int32_t top = rowTopOf(first);
    int32_t bottom = rowBottomOf(first);
    KwpRow* end = first;
    while (end->m_pNext != nullptr && rowTopOf(end->m_pNext) < bottom) {
      end = end->m_pNext;
      bottom = std::max(bottom, rowBottomOf(end));
    }
    const int32_t height = bottom - top;
    if (height > *room) {
      // A group that may break gives back what of it fits, cut where a cut
      // at this page's foot would fall; the rest stays in the next part.
      if (cut || doc == nullptr || *room <= 0 || !next->mayBreakRows(first, end)) break;
      int32_t y = top + *room;
      findBreakPosition(next, doc, &y, top, false);
      if (y <= top || y >= bottom) break;
      cut = true;
      const int32_t index = next->cutAt(doc, y, false, true);
      doc->m_tableSel.refitCells(false);
      if (index < 0) break;
      continue;
    }
    KwpRow* after = end->m_pNext;
    next->m_pFirstRow = after;
    if (after != nullptr) after->m_pPrev = nullptr;
    end->m_pNext = nullptr;
    const int32_t at = m_pFirstRow != nullptr ? partBottom(this) : m_pFrame->m_rect.top;
    KwpPage* page = m_pFrame->storedPage();
    const int32_t dx = partOffsetX(next->m_pFrame, m_pFrame);
    for (KwpRow* r = first; r != nullptr; r = r->m_pNext) {
      r->m_pTable = this;
      moveRowCells(page, r, dx, at - top);
    }
    if (KwpRow* last = lastRow()) {
      last->m_pNext = first;
      first->m_pPrev = last;
    } else {
      m_pFirstRow = first;
    }
    *room -= height;
    ++moved;
  }
  if (moved == 0) return 0;
  joinPieces(doc);
  if (next->m_pFirstRow != nullptr && next->m_pFrame != nullptr) {
    moveCells(nullptr, next->m_pFirstRow, 0,
              next->m_pFrame->m_rect.top + next->headerGap() - rowTopOf(next->m_pFirstRow));
  }
  fitFrameBottom(this);
  fitFrameBottom(next);
  return 1;
}

bool KwpTable::mayBreakRows(const KwpRow* from, const KwpRow* through) const {
  if ((m_nFlags & 0x08) != 0) return false;
  for (const KwpRow* r = from; r != nullptr; r = r->m_pNext) {
    for (const KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->exactHeight()) return false;
    }
    if (r == through) break;
  }
  return true;
}

int32_t KwpTable::joinPieces(KwpDoc* doc, KwpRow* from, KwpRow* through) {
  int32_t joined = 0;
  // The row after the searched ones: it is never emptied here, so it stays
  // a sound end mark when `through` itself is joined away.
  KwpRow* const end = through != nullptr ? through->m_pNext : nullptr;
  for (KwpRow* r = from != nullptr ? from : m_pFirstRow; r != nullptr && r != end; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      const int32_t before = joined;
      // A first piece takes its middle pieces and then its last one; each
      // join removes a piece, so the loop ends.
      while (c->m_pFrame != nullptr && (c->m_nPieceState == 1 || c->m_nPieceState == 2)) {
        const int32_t key = c->pieceKey();
        KwpCell* d = nullptr;
        for (KwpRow* s = r->m_pNext; s != nullptr && s != end && d == nullptr; s = s->m_pNext) {
          for (KwpCell* x = s->m_pFirstCell; x != nullptr; x = x->m_pNext) {
            if (x->m_pFrame != nullptr && (x->m_nPieceState == 2 || x->m_nPieceState == 3) &&
                x->pieceKey() == key) {
              d = x;
              break;
            }
          }
        }
        if (d == nullptr) break;
        shiftLines(d->m_pFrame, c->getHeight());
        if (!c->joinPiece(d)) {
          shiftLines(d->m_pFrame, -c->getHeight());
          break;
        }
        KwpRow* owner = d->m_pRow;
        owner->unlinkCell(d);
        if (doc != nullptr) doc->m_tableSel.forgetCell(d);
        delete d;
        ++joined;
        // Parts of a nested table cut with the cell meet again in its text.
        if (doc != nullptr) joinNestedParts(doc, c);
        if (owner->m_pFirstCell == nullptr) {
          unlinkRow(owner);
          delete owner;
        }
      }
      // The joined lines stood below the whole upper piece, its slack under
      // the cut and all: laid out again, they follow its own lines. Text
      // anchoring objects (a nested table's parts meeting again) keeps the
      // places its objects were given.
      if (joined != before && doc != nullptr && c->m_pFrame != nullptr &&
          !KwpTable::textAnchorsObjects(c->m_pFrame)) {
        cellContentHeight(doc, c->m_pFrame, false);
      }
    }
  }
  // After the whole table was joined, a first-row cell whose text was never
  // placed (a part just made by a split) is refitted with its pieces: its
  // row would otherwise keep a height that no layout measured.
  if (doc != nullptr && from == nullptr && through == nullptr && m_pFirstRow != nullptr) {
    for (KwpCell* c = m_pFirstRow->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr || (c->m_nPieceState != 0 && c->m_nPieceState != 3)) continue;
      KwpLinkedText* text = c->m_pFrame->linkedText();
      KwpLine* last = text != nullptr ? text->last() : nullptr;
      if (last != nullptr && last->m_nTop == kLineNotLaidOut) refitPieceChain(doc, c);
    }
  }
  return joined;
}
