// The table pen: a stroke along or across cells becomes a table line, a
// split of the cells it crosses, a restyled border or a diagonal; in erase
// mode a line on an edge merges the two cells sharing it (or clears the
// border) and a diagonal stroke removes the diagonal. Off a table the pen
// draws a new table as a rectangle. Strokes are in document units of the
// page they are drawn on. A table broken over pages is joined before a
// stroke changes it, so the pen never meets cells cut at a page break.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/tables/KwpTableEditParts_p.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Inclusive for restyling, exclusive for splitting: in a cell from 0 to 1000 a vertical line at 60
// restyles the left border and one at 61 splits, so both parts of a split are wider than 60.
constexpr int32_t kEdge = 60;     // a line this close to an edge lies on it
constexpr int32_t kSnap = 50;     // a tracked line this close snaps to the edge
constexpr int32_t kOutside = 24;  // pixels past the table a stroke may end

// Falls back to the current document when the table, its frame or the frame's document is null, so
// a result does not prove that the table exists.
KwpDoc* docOf(KwpTable* t) {
  KwpDoc* doc = t != nullptr && t->m_pFrame != nullptr ? t->m_pFrame->getDoc() : nullptr;
  return doc != nullptr ? doc : KwpDoc::current();
}

// Without an environment state the border stays as init() leaves it.
KwpBorder penBorder() {
  KwpBorder b;
  b.init();
  if (const KwpEnvState* env = KwpEnvState::current()) {
    b.set(static_cast<uint32_t>(env->m_nPenColour), static_cast<uint32_t>(env->m_nPenLineType),
          env->m_nPenWidth);
  }
  return b;
}

// kind 1: a's left and b's right; 2: a's top and b's bottom; 6: all four.
void setPenBorders(int32_t kind, KwpCell* a, KwpCell* b) {
  // Either cell may be null, as when an edge has no matching neighbour; the other one is still
  // styled.
  const KwpBorder pen = penBorder();
  if (kind == 6) {
    for (KwpCell* c : {a, b}) {
      if (c == nullptr) continue;
      for (KwpBorder& side : c->m_borders.m_sides) side = pen;
    }
  } else {
    if (a != nullptr) (kind == 1 ? a->m_borders.left() : a->m_borders.top()) = pen;
    if (b != nullptr) (kind == 1 ? b->m_borders.right() : b->m_borders.bottom()) = pen;
  }
  if (a != nullptr) a->setHighlight(true);
  if (b != nullptr) b->setHighlight(true);
}

// Matches exact edges: a cell above with another width, or one not ending at c's top, gives null.
// Every earlier row is searched because a cell spanning several rows down belongs to the row where
// it starts.
KwpCell* cellAboveOf(KwpTable* t, const KwpCell* c) {
  for (KwpRow* r = t->m_pFirstRow; r != nullptr && r != c->m_pRow; r = r->m_pNext) {
    for (KwpCell* o = r->m_pFirstCell; o != nullptr; o = o->m_pNext) {
      if (o->m_pFrame != nullptr && o->getLeft() == c->getLeft() && o->getRight() == c->getRight() &&
          o->getBottom() == c->getTop()) {
        return o;
      }
    }
  }
  return nullptr;
}

// The mirror of cellAboveOf. The search starts after c's own row and goes on through the later
// rows, since a spanning cell may end several rows further down.
KwpCell* cellBelowOf(KwpTable* t, const KwpCell* c) {
  for (KwpRow* r = c->m_pRow != nullptr ? c->m_pRow->m_pNext : nullptr; r != nullptr; r = r->m_pNext) {
    for (KwpCell* o = r->m_pFirstCell; o != nullptr; o = o->m_pNext) {
      if (o->m_pFrame != nullptr && o->getLeft() == c->getLeft() && o->getRight() == c->getRight() &&
          o->getTop() == c->getBottom()) {
        return o;
      }
    }
  }
  return nullptr;
}

// A snapshot: cells inserted while a caller walks the result are not visited, and cells taken out
// of a row still stand in it. Cells without a frame are left out, so callers use m_pFrame
// unchecked.
std::vector<KwpCell*> allCells(KwpTable* t) {
  std::vector<KwpCell*> out;
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame != nullptr) out.push_back(c);
    }
  }
  return out;
}

// The lines of the cell below y move into the new cell; a paragraph mark
// closes the line they leave.
void moveTextBelow(KwpDoc* doc, KwpCell* cell, KwpCell* fresh, int32_t y) {
  KwpLinkedText* text = cell->m_pFrame->linkedText();
  KwpLinkedText* into = fresh->m_pFrame->linkedText();
  if (text == nullptr || into == nullptr) return;
  // Line positions are compared below, so the text is laid out first, while the cell still has its
  // full height.
  KwpLayout::relayoutLinkedFrames(doc, cell->m_pFrame, false);
  // The cut is turned from a page coordinate into one measured from the top of the cell.
  const int32_t rel = y - cell->getTop();
  KwpLine* at = nullptr;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    // An unplaced line has no position to compare, so the search ends there.
    if (l->m_nTop == kKwpLineUnplaced) break;
    const int32_t h = l->m_nExtentA + l->m_nExtentB;
    // The upper bound is inclusive: a cut exactly at m_nTop plus the extents picks this line, a
    // cut exactly at m_nTop does not.
    if (l->m_nTop < rel && rel <= l->m_nTop + h) {
      at = l;
      break;
    }
  }
  // With no line at the cut, or with the last line there, nothing follows to be moved and both
  // texts stay as they are.
  if (at == nullptr || text->nextInList(at) == nullptr) return;
  const int32_t n = at->getCount();
  const KwpChar* last = n > 0 ? at->getAt(n - 1) : nullptr;
  const bool mark = last != nullptr && ((last->code == 10 && last->getKind() == kKwpCharText) ||
                                        (last->getKind() == kKwpCharField && (last->getFlags() & 4) != 0));
  if (!mark && last != nullptr) {
    // The new mark is a copy of the last character with its code changed, so it keeps that
    // character's other attributes. An empty line has no character to copy and gets none.
    KwpChar c = *last;
    c.code = 10;
    KwpLayout::insertChar(doc, at, n, c, false);
  }
  while (KwpLine* first = into->first()) into->remove(first);
  // The line after `at` is taken again and again until `at` is the last one, which keeps the
  // order. Each line leaves the old list before joining the new one, and is marked unplaced and
  // pending because its old position means nothing in the new cell.
  while (KwpLine* next = text->nextInList(at)) {
    text->unlink(next);
    next->m_nTop = kKwpLineUnplaced;
    KwpLineState::setPending(next, true);
    into->append(next);
  }
}

// Merges `gone` into `keep` (its neighbour in the row, or the cell below
// it): keep takes its extent and outer border, and its text when it has
// any.
void mergeInto(KwpDoc* doc, KwpCell* keep, KwpCell* gone, bool sameRow) {
  // Extent and border change even when the texts are not merged. `gone` stays linked in its row;
  // the caller must unlink and delete it afterwards. Nothing here checks that the two cells really
  // touch.
  if (sameRow) {
    keep->m_pFrame->m_rect.right = gone->getRight();
    keep->m_borders.right() = gone->m_borders.right();
  } else {
    keep->m_pFrame->m_rect.bottom = gone->getBottom();
    keep->m_borders.bottom() = gone->m_borders.bottom();
  }
  KwpLinkedText* from = gone->m_pFrame->linkedText();
  KwpLinkedText* to = keep->m_pFrame->linkedText();
  if (from == nullptr || to == nullptr) return;
  // One line with fewer than two characters holds at most its closing mark and counts as empty, so
  // merging such a cell adds no blank paragraph to the text kept.
  const bool goneEmpty = from->first() == nullptr ||
                         (from->first() == from->last() && from->first()->getCount() < 2);
  if (goneEmpty) return;
  // When keep holds a single one-character line, that line goes first, or the merged text would
  // start with a blank paragraph.
  if (to->first() != nullptr && to->first() == to->last() && to->first()->getCount() == 1) {
    KwpLine* empty = to->first();
    // The caret must let go of the line before it leaves the text.
    if (doc->m_caret.caretLine == empty) doc->m_caret.caretLine = nullptr;
    to->remove(empty);
  }
  // The lines are marked while still in their old list; their positions belonged to the cell that
  // goes away.
  for (KwpLine* l = from->first(); l != nullptr; l = from->nextInList(l)) {
    l->m_nTop = kKwpLineUnplaced;
    KwpLineState::setPending(l, true);
  }
  to->moveAllToEnd(from);
}

}  // namespace

// Returns 1 for vertical, 2 for horizontal, 3 for the diagonal falling to the right, 4 for the one
// rising to the right, and 0 for no clear direction. w and h are the size of the cell, dx and dy
// the extent of the stroke.
int32_t KwpTable::classifyStroke(int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t mode,
                                 int32_t startCellMask) {
  // 64-bit, so that squaring long strokes cannot overflow. In a cell of 1000 by 1000 a stroke of
  // 15 by 15 gives 900 and is too short, while 23 by 0 gives 1058 and counts.
  const int64_t len = 2 * (int64_t(dx) * dx + int64_t(dy) * dy);
  if (len <= w && len <= h) return 0;
  if (w == 0) return 1;
  // Answered here because the slope below divides by h; only an exactly level stroke means
  // something in a cell without height.
  if (h == 0) return dy == 0 ? 2 : 0;
  // A stroke without horizontal extent is vertical: no slope to divide by.
  if (dx == 0) return 1;
  // The slope is measured against the cell's own diagonal, so 1 is parallel to the falling one and
  // -1 to the rising one, y growing downwards. In a cell of 1000 by 500 a stroke of 400 by 200
  // gives 0.5 * 2 = 1, hence kind 3; 400 by 20 gives 0.1, hence kind 2.
  const float r = (static_cast<float>(dy) / static_cast<float>(dx)) *
                  (static_cast<float>(w) / static_cast<float>(h));
  const float a = std::fabs(r);
  if (a > 0.8f && a < 1.2f) {
    const int32_t kind = r > 0 ? 3 : 4;
    if (mode != 0) return kind;
    // Erasing accepts just a diagonal the cell has: bit 1 of the mask is the rising line, bit 2
    // the falling one.
    switch (startCellMask) {
      case 1:
        return kind == 4 ? 4 : 0;
      case 2:
        return kind == 3 ? 3 : 0;
      case 3:
        return kind;
      default:
        return 0;
    }
  }
  // Ratios between the bands, such as 0.5 or 3, are too ambiguous and end as 0.
  if (a < 0.2f) return 2;
  if (a > 5.0f) return 1;
  return 0;
}

namespace {

// The line of a tracked stroke through the cell (or on its nearer edge):
// `along` the coordinate the line keeps (x for vertical lines).
void placeAcross(KwpTablePenStroke* s, int32_t* p1, int32_t* p2, int32_t lo, int32_t hi) {
  // Erasing always goes to the nearer edge, however far away it is: between 0 and 1000 a press at
  // 400 gives 0, one at 600 gives 1000. The exact edge matters because applyPenStroke compares for
  // equality when erasing.
  if (s->mode == 0) {
    s->nearSide = *p1 < (lo + hi) / 2 ? 1 : 0;
    *p1 = *p2 = s->nearSide != 0 ? lo : hi;
    return;
  }
  const int32_t a = *p1 - lo, b = hi - *p1;
  s->nearSide = a < b ? 1 : 0;
  // A line at least kSnap from both edges keeps the coordinate of the press, so a slightly slanted
  // stroke comes out straight.
  if (a >= kSnap && b >= kSnap) {
    *p2 = *p1;
  } else {
    *p1 = *p2 = a >= b ? hi : lo;
    // Mode 2 means restyle: applyPenStroke splits a cell in mode 1 alone. Between 0 and 1000 a
    // press at 970 is 30 from the far edge, moves to 1000 and sets this mode.
    s->mode = 2;
  }
}

}  // namespace

// R is the rectangle of the start cell. The stroke is changed in place: its ends move to the cell
// edges, so a second call needs the original points again, which is why the callers pass a copy.
int32_t KwpTable::trackPenStroke(KwpTable* table, int32_t mask, KwpTablePenStroke* s,
                                 const KrRect& R) {
  if (table == nullptr || s == nullptr) return 0;
  // The right and bottom edges are excluded for the start point, whereas the end point below may
  // lie on them.
  if (!(R.left <= s->x1 && s->x1 < R.right && R.top <= s->y1 && s->y1 < R.bottom)) return 0;
  const int32_t k = classifyStroke(R.right - R.left, R.bottom - R.top, s->x2 - s->x1, s->y2 - s->y1,
                                   s->mode, mask);
  const bool inside = R.left <= s->x2 && s->x2 <= R.right && R.top <= s->y2 && s->y2 <= R.bottom;
  if (inside) {
    switch (k) {
      case 1:
        s->currentRow = s->startRow;
        s->currentCellIndex = s->startCellIndex;
        s->y1 = R.top;
        s->y2 = R.bottom;
        placeAcross(s, &s->x1, &s->x2, R.left, R.right);
        break;
      case 2: {
        s->currentRow = s->startRow;
        s->currentCellIndex = s->startCellIndex;
        s->x1 = R.left;
        s->x2 = R.right;
        const uint8_t before = s->mode;
        placeAcross(s, &s->y1, &s->y2, R.top, R.bottom);
        // A mode 2 left from earlier tracking falls back to 1 when the line no longer lies near an
        // edge; erasing stays 0.
        if (s->mode != 2 && before != 0) s->mode = 1;
        break;
      }
      case 3:
        s->x1 = R.left, s->y1 = R.top, s->x2 = R.right, s->y2 = R.bottom;
        s->mode = (mask & 2) != 0 ? 2 : 1;
        break;
      case 4:
        // The rising diagonal is stored from the bottom left to the top right corner, so y1 is
        // greater than y2 here.
        s->x1 = R.left, s->y1 = R.bottom, s->x2 = R.right, s->y2 = R.top;
        s->mode = (mask & 1) != 0 ? 2 : 1;
        break;
      default:
        if (s->mode == 2) s->mode = 1;
        break;
    }
    s->kind = static_cast<uint8_t>(k);
    return k;
  }
  // Outside the start cell only straight lines are followed. The kind is returned but not stored
  // in the stroke, so applyPenStroke, which reads s->kind, does not act on it.
  if (k != 1 && k != 2) {
    if (s->mode == 2) s->mode = 1;
    return k;
  }
  KwpCellAddr at;
  KwpCell* current = table->cellAtPoint(s->x2, s->y2, at);
  if (current == nullptr && table->m_pFrame != nullptr) {
    KwpDoc* doc = docOf(table);
    const KrRect& f = table->m_pFrame->m_rect;
    const int32_t scale = doc != nullptr ? doc->m_view.scaleX() : 0;
    const int32_t past = k == 2 ? s->x2 - f.right : s->y2 - f.bottom;
    // The overshoot is compared in screen pixels, so the tolerance feels the same at any zoom.
    if (KwpView::toPixels(past, scale) > kOutside) return k;
    // One unit inside the edge, so that the second lookup can find the last cell for a stroke that
    // ran past the table.
    if (k == 2) s->x2 = f.right - 1;
    if (k == 1) s->y2 = f.bottom - 1;
    current = table->cellAtPoint(s->x2, s->y2, at);
    if (current == nullptr) return k;
  }
  s->currentCell = current;
  s->currentRow = at.row;
  s->currentCellIndex = at.cell;
  const uint8_t before = s->mode;
  if (k == 2) {
    // A stroke drawn leftwards is turned round so that the start index is not above the current
    // one: from cell 3 back to cell 1 gives start 1 and current 3. Just the indices are swapped;
    // startCell remains the cell that was pressed.
    if (s->currentCellIndex <= s->startCellIndex) {
      s->x1 = current->getLeft();
      s->x2 = R.right;
      std::swap(s->startRow, s->currentRow);
      std::swap(s->startCellIndex, s->currentCellIndex);
    } else {
      s->x1 = R.left;
      s->x2 = current->getRight();
    }
    // The height of the line is still taken from the press within the start cell, not from the
    // cell where the stroke ended.
    placeAcross(s, &s->y1, &s->y2, R.top, R.bottom);
    // placeAcross sets mode 2 anew when the line snaps; otherwise the earlier mode is kept, with
    // an outdated 2 turned back to 1.
    if (s->mode != 2) s->mode = before == 2 ? 1 : before;
  } else {
    // The same turning round for a stroke drawn upwards, with rows in place of cells.
    if (s->currentRow <= s->startRow) {
      s->y1 = current->getTop();
      s->y2 = R.bottom;
      std::swap(s->startRow, s->currentRow);
      std::swap(s->startCellIndex, s->currentCellIndex);
    } else {
      s->y1 = R.top;
      s->y2 = current->getBottom();
    }
    placeAcross(s, &s->x1, &s->x2, R.left, R.right);
    if (s->mode != 2) s->mode = before == 2 ? 1 : before;
  }
  s->kind = static_cast<uint8_t>(k);
  return k;
}

// Finds what a tap points at: the nearest edge when close to one, else a diagonal of the cell.
// Returns its kind, or 0 when there is nothing at the point.
int32_t KwpTableSelection::pickPenTarget(KwpTablePenStroke* s, KwpPage* page, int32_t x, int32_t y) {
  KwpDoc* doc = document();
  if (s == nullptr || doc == nullptr || m_pCurrentTable == nullptr) return 0;
  KwpCellAddr at;
  KwpCell* c = nullptr;
  // Each part of a broken table is asked, but with a page given only the parts on it, because x
  // and y are coordinates of that page.
  for (KwpTable* t = m_pCurrentTable->firstPart(); t != nullptr && c == nullptr; t = t->m_pNextPart) {
    if (page == nullptr || t->getPage() == page) c = t->cellAtPoint(x, y, at);
  }
  if (c == nullptr) return 0;
  s->startCell = s->currentCell = c;
  s->startRow = s->currentRow = at.row;
  s->startCellIndex = s->currentCellIndex = at.cell;
  const KwpView& view = doc->m_view;
  KrRect r = c->m_pFrame->m_rect;
  view.docToScreenRect(c->m_pFrame->storedPage(), &r);
  KrPoint p(x, y);
  view.docToScreenPoint(c->m_pFrame->storedPage(), &p);
  // Distances are taken in screen pixels, so the six-pixel border zone is equally easy to hit at
  // any zoom.
  const int32_t dl = p.x - r.left, dr = r.right - p.x, dt = p.y - r.top, db = r.bottom - p.y;
  int32_t kind = 0;
  if (dl >= 6 && dr >= 6 && dt >= 6 && db >= 6) {
    const int32_t mask = c->m_pDiagonals != nullptr ? c->m_pDiagonals->mask : 0;
    if (mask == 1) kind = 4;
    if (mask == 2) kind = 3;
    if (mask == 3) {
      // With both diagonals present the quarter decides: the falling line runs through the upper
      // left and lower right quarters, the rising one through the other two.
      const bool left = p.x < (r.left + r.right) / 2, upper = p.y < (r.top + r.bottom) / 2;
      kind = left == upper ? 3 : 4;
    }
    if (kind == 0) return 0;
  } else if (std::min(dl, dr) < std::min(dt, db)) {
    kind = 1;
    // The line gets the exact edge of the cell, which the erase branch of applyPenStroke needs for
    // its equality test. A tie between a side and the top or bottom goes to the horizontal edge.
    s->x1 = s->x2 = dl < dr ? c->getLeft() : c->getRight();
    s->y1 = c->getTop();
    s->y2 = c->getBottom();
  } else {
    kind = 2;
    s->y1 = s->y2 = dt < db ? c->getTop() : c->getBottom();
    s->x1 = c->getLeft();
    s->x2 = c->getRight();
  }
  // A tap while drawing never splits a cell; erasing keeps mode 0.
  if (s->mode == 1) s->mode = 2;
  s->kind = static_cast<uint8_t>(kind);
  return kind;
}

// The order matters: join the parts, record undo, edit, drop pointers to merged cells, delete
// them, refit, and redraw last. Returns whether a cell was changed.
bool KwpTable::applyPenStroke(KwpTable* table, KwpTablePenStroke* s) {
  KwpDoc* doc = docOf(table);
  if (table == nullptr || s == nullptr || s->startCell == nullptr || doc == nullptr) return false;
  KwpTableSelection& sel = doc->m_tableSel;
  // The table is taken from the start cell, not from the parameter, and read again after joining
  // because the join may move the cell to another table part.
  KwpTable* t = s->startCell->getTable();
  if (t == nullptr) return false;
  if (t->firstPart()->m_pNextPart != nullptr) {
    KwpCell* start = s->startCell;
    KwpTable::joinForEdit(&sel, doc, t->firstPart(), nullptr);
    if (start->getTable() == nullptr) return false;
    t = start->getTable();
  }
  const bool diagonal = s->kind == 3 || s->kind == 4;
  const bool line = s->kind == 1 || s->kind == 2;
  if (!diagonal && !line) return false;
  if (s->mode == 2 && diagonal) return false;
  // A line drawn, or one lying on an edge and restyled, is the pen's border
  // step; an erased line or a diagonal the cell-format step.
  const int32_t kind = s->mode != 0 && line ? kKwpUndoTableBorders : kKwpUndoCellFormat;
  // Erasing a line of a table of one cell may leave it without a visible
  // border; the table then leaves the text in the same undo step.
  const bool lone = s->mode == 0 && line && t->m_pNextPart == nullptr && t->m_pPrevPart == nullptr &&
                    t->getRowCount() == 1 && t->m_pFirstRow->getCellCount() == 1;
  KwpUndoManager& history = doc->m_undo;
  const bool grouped = lone && KwpTableUndo::enabled();
  // The former grouping state is kept and put back at the end, so an enclosing group is not closed
  // by this stroke.
  const bool wasGrouping = grouped ? history.setGrouping(true) : false;
  KwpUndoTableBand* band = nullptr;
  if (KwpTableUndo::enabled())
    band = KwpTableUndo::record(doc, kind, KwpUndoTableBand::captureAll(doc, t));
  // Cells left from an earlier edit must not be measured with those of this stroke.
  sel.clearRefit();
  bool changed = false;
  KwpPage* page = t->getPage();
  if (diagonal) {
    KwpCell* c = s->startCell;
    KwpCellDiagonals d;
    d.init();
    // Starting from the existing diagonals keeps the other line: mask 1 with a falling line drawn
    // becomes 3, and erasing the falling one from 3 leaves 1.
    if (c->m_pDiagonals != nullptr) d = *c->m_pDiagonals;
    const int32_t old = d.mask;
    int32_t mask = old;
    if (s->mode != 0) {
      mask |= s->kind == 3 ? 2 : 1;
      (s->kind == 3 ? d.falling : d.rising) = penBorder();
    } else {
      mask &= ~(s->kind == 3 ? 2 : 1);
    }
    d.mask = mask;
    changed = c->setDiagonals(&d);
    c->relayout();
  } else if (s->mode != 0) {
    // Draw (or restyle) a line: on an edge the borders there, across a cell
    // a split.
    const bool vertical = s->kind == 1;
    const int32_t at = vertical ? s->x1 : s->y1;
    // The list is fixed before the loop, so a part newly split off is not visited and split or
    // styled again.
    for (KwpCell* c : allCells(t)) {
      if (vertical) {
        // A cell must lie wholly within the length of the stroke; one spanning rows beyond either
        // end is left alone.
        if (c->getTop() < s->y1 || c->getBottom() > s->y2) continue;
        if (std::abs(at - c->getLeft()) <= kEdge) {
          KwpCell* p = c->m_pPrev;
          // A neighbour shares the restyled border only if it meets the cell along the whole edge.
          const bool touch = p != nullptr && p->getRight() == c->getLeft() && p->getTop() == c->getTop() &&
                             p->getBottom() == c->getBottom();
          setPenBorders(1, c, touch ? p : nullptr);
          changed = true;
        } else if (std::abs(at - c->getRight()) <= kEdge) {
          KwpCell* n = c->m_pNext;
          const bool touch = n != nullptr && n->getLeft() == c->getRight() && n->getTop() == c->getTop() &&
                             n->getBottom() == c->getBottom();
          setPenBorders(1, touch ? n : nullptr, c);
          changed = true;
        } else if (at > c->getLeft() + kEdge && at < c->getRight() - kEdge && s->mode == 1) {
          KwpCell* fresh = KwpCloneCellWithText(c);
          if (fresh == nullptr) continue;
          // Both parts take the same coordinate, so no gap opens: a cell from 0 to 1000 cut at 400
          // becomes 0 to 400 and 400 to 1000.
          fresh->m_pFrame->m_rect.left = at;
          fresh->m_pFrame->m_pPage = page;
          c->m_pFrame->m_rect.right = at;
          c->insertAfter(fresh);
          // Both parts are narrower than the old cell, so their text may wrap into more lines and
          // need another height.
          sel.addToRefit(c);
          sel.addToRefit(fresh);
          changed = true;
        }
      } else {
        if (c->getLeft() < s->x1 || c->getRight() > s->x2) continue;
        if (std::abs(at - c->getTop()) <= kEdge) {
          setPenBorders(2, c, cellAboveOf(t, c));
          changed = true;
        } else if (std::abs(at - c->getBottom()) <= kEdge) {
          setPenBorders(2, cellBelowOf(t, c), c);
          changed = true;
        } else if (at > c->getTop() + kEdge && at < c->getBottom() - kEdge && s->mode == 1) {
          KwpCell* fresh = KwpCloneCellWithText(c);
          if (fresh == nullptr) continue;
          fresh->m_pFrame->m_pPage = page;
          // This comes before the rectangles change, since the lines to move are found in the
          // layout of the uncut cell.
          moveTextBelow(doc, c, fresh, at);
          fresh->m_pFrame->m_rect.top = at;
          c->m_pFrame->m_rect.bottom = at;
          // The specified heights follow the cut, because a refit can use them as a minimum: cut
          // at 400, a cell of 1000 gets 400 and 600, and the upper part is not stretched back to
          // 1000.
          c->m_nSpecHeight = at - c->getTop();
          fresh->m_nSpecHeight = fresh->getHeight();
          // Into the row that starts at the line, or a new row.
          KwpRow* row = nullptr;
          KwpRow* before = nullptr;
          // Looks for a row starting exactly at the line and for the last one starting above it. A
          // stroke across several cells thus adds a row for the first and can put the lower parts
          // of the others into the same row.
          for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
            if (KwpTable::rowTop(r) == at) row = r;
            if (KwpTable::rowTop(r) < at) before = r;
          }
          if (row == nullptr) {
            try {
              row = new KwpRow();
            } catch (const std::bad_alloc&) {
              delete fresh;
              continue;
            }
            if (before != nullptr) {
              before->insertAfter(row);
            } else {
              t->setFirstRow(row);
            }
            row->setCellList(fresh);
          } else {
            // Inserted by its left edge, because the row's cells are linked from left to right.
            KwpInsertCellByLeft(row, fresh, fresh->getLeft());
          }
          fresh->m_pRow = row;
          sel.addToRefit(c);
          sel.addToRefit(fresh);
          changed = true;
        }
      }
    }
  } else {
    // Erase a line: merge the two cells that share it, else clear it.
    const bool vertical = s->kind == 1;
    const int32_t at = vertical ? s->x1 : s->y1;
    // An edge on the outer frame of the table has no cell beyond it, so its border is cleared and
    // nothing is merged.
    const KrRect f = t->getFrameRect();
    std::vector<KwpCell*> gone;
    for (KwpCell* c : allCells(t)) {
      // Merged cells remain linked until the loop is over, so they have to be skipped by this
      // list.
      if (std::find(gone.begin(), gone.end(), c) != gone.end()) continue;
      if (vertical) {
        if (c->getTop() < s->y1 || c->getBottom() > s->y2) continue;
        if (at == c->getLeft()) {
          KwpCell* p = c->m_pPrev;
          if (c->getLeft() != f.left && p != nullptr && p->getRight() == c->getLeft() &&
              p->getTop() == c->getTop() && p->getBottom() == c->getBottom() &&
              std::find(gone.begin(), gone.end(), p) == gone.end()) {
            // The left cell survives. Its extent already reaches over c when the loop goes on, so
            // c may not be used as a neighbour any more.
            mergeInto(doc, p, c, true);
            sel.addToRefit(p);
            gone.push_back(c);
          } else {
            // Only this cell's side is cleared; a neighbour with its own border on the same line
            // is handled when the loop comes to it.
            c->m_borders.left().lineType = 0;
            c->m_borders.left().width = 0;
          }
          changed = true;
        } else if (at == c->getRight()) {
          KwpCell* n = c->m_pNext;
          if (c->getRight() != f.right && n != nullptr && n->getLeft() == c->getRight() &&
              n->getTop() == c->getTop() && n->getBottom() == c->getBottom()) {
            mergeInto(doc, c, n, true);
            sel.addToRefit(c);
            gone.push_back(n);
          } else {
            c->m_borders.right().lineType = 0;
            c->m_borders.right().width = 0;
          }
          changed = true;
        }
      } else {
        if (c->getLeft() < s->x1 || c->getRight() > s->x2) continue;
        if (at == c->getTop()) {
          // As in a row, the upper cell survives a merge, provided it has exactly the same width
          // and was not itself merged away before.
          KwpCell* above = c->getTop() != f.top ? cellAboveOf(t, c) : nullptr;
          if (above != nullptr && std::find(gone.begin(), gone.end(), above) == gone.end()) {
            mergeInto(doc, above, c, false);
            sel.addToRefit(above);
            gone.push_back(c);
          } else {
            c->m_borders.top().lineType = 0;
            c->m_borders.top().width = 0;
          }
          changed = true;
        } else if (at == c->getBottom()) {
          KwpCell* below = c->getBottom() != f.bottom ? cellBelowOf(t, c) : nullptr;
          if (below != nullptr) {
            mergeInto(doc, c, below, false);
            sel.addToRefit(c);
            gone.push_back(below);
          } else {
            c->m_borders.bottom().lineType = 0;
            c->m_borders.bottom().width = 0;
          }
          changed = true;
        }
      }
    }
    // The selection and, below, the caret must drop their pointers before the cells are deleted.
    sel.forgetCellsOf(gone);
    for (KwpCell* c : gone) {
      KwpRow* row = c->m_pRow;
      doc->m_caret.forgetFrame(c->m_pFrame);
      row->unlinkCell(c);
      delete c;
      // A row that lost its last cell is removed as well, so no empty row stays in the table.
      if (row->m_pFirstCell == nullptr) {
        t->unlinkRow(row);
        delete row;
      }
    }
  }
  if (band != nullptr) band->settle(doc);
  if (t->m_pFrame != nullptr) t->m_pFrame->setViewBit5(true);
  // Runs after the deletion, on cells that survived, and without a redraw of its own because the
  // next call does that.
  if (!sel.cellsToRefit().empty()) sel.refitCells(false);
  KwpTable::redrawOrRepaginate(doc, t);
  sel.buildGridLines(true);
  doc->setModified(true);
  if (lone && changed) KwpTable::eraseInvisibleTable(doc, t);  // t may be gone after
  if (grouped) history.setGrouping(wasGrouping);
  return changed;
}

// Action 0 is a press, 1 a move and 2 a release; x and y are screen coordinates. Returns 1 when
// the pen used the event, but on releasing a stroke only when the table was changed.
int32_t KwpTableSelection::penPointer(int32_t action, int32_t x, int32_t y) {
  KwpDoc* doc = document();
  if (doc == nullptr || m_nPenMode == 0) return 0;
  KwpView& view = doc->m_view;
  int32_t number = 0;
  KwpPage* page = view.findPageAtPoint(x, y, true, &number, false);
  KrPoint p(x, y);
  if (page != nullptr) view.screenToDocPoint(page, &p);
  KwpTablePenStroke* s = penStroke();
  if (s == nullptr) return 0;
  if (action == 0) {
    m_bDrawing = 0;
    s->startCell = s->currentCell = nullptr;
    s->kind = 0;
    // A press on a cell starts a stroke; elsewhere in draw mode a new table.
    KwpCell* cell = nullptr;
    KwpCellAddr at;
    for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr && cell == nullptr; f = doc->m_floatFrames.next(f)) {
      // Coordinates count from the page, so a table on another page could match the same numbers
      // and must be skipped.
      if (f->m_nType != kKwpFrameTable || f->table() == nullptr || f->storedPage() != page) continue;
      cell = f->table()->cellAtPoint(p.x, p.y, at);
    }
    if (cell != nullptr) {
      selectTable(cell->getTable());
      s->x1 = s->x2 = p.x;
      s->y1 = s->y2 = p.y;
      s->startCell = s->currentCell = cell;
      KwpCellAddr addr;
      cellAddress(addr, cell);
      s->startRow = s->currentRow = addr.row;
      s->startCellIndex = s->currentCellIndex = addr.cell;
      // Pen mode 2 is the eraser and becomes stroke mode 0; any other pen mode draws and becomes
      // 1.
      s->mode = m_nPenMode == 2 ? 0 : 1;
      return 1;
    }
    if (m_nPenMode == 1 && page != nullptr) {
      m_bDrawing = 1;
      m_pDrawPage = page;
      m_nDrawX = x;
      m_nDrawY = y;
      return 1;
    }
    return 0;
  }
  // While a new table is being drawn, moves and releases belong to its rectangle and never reach
  // the stroke code.
  if (m_bDrawing != 0) {
    if (action == 2) {
      m_bDrawing = 0;
      // The rectangle needs more than 4 units of screen distance both ways; a mere click makes no
      // table.
      if (std::abs(x - m_nDrawX) > 4 && std::abs(y - m_nDrawY) > 4)
        view.finishTableDrawing(m_pDrawPage, KrPoint(m_nDrawX, m_nDrawY), KrPoint(x, y));
    }
    return 1;
  }
  if (s->startCell == nullptr) return 0;
  KwpTable* t = s->startCell->getTable();
  if (t == nullptr) return 0;
  const int32_t mask = s->startCell->m_pDiagonals != nullptr ? s->startCell->m_pDiagonals->mask : 0;
  if (action == 1 || action == 2) {
    // Every move tracks the stroke afresh from where it started.
    const int32_t x0 = s->x1, y0 = s->y1;
    KwpTablePenStroke tracked = *s;
    tracked.x2 = p.x;
    tracked.y2 = p.y;
    tracked.mode = m_nPenMode == 2 ? 0 : 1;
    const KrRect r = *s->startCell->getRect();
    int32_t kind = KwpTable::trackPenStroke(t, mask, &tracked, r);
    // A tap is a release less than 30 document units from the press in both directions that
    // tracking gave no kind. A short but recognised stroke stays a stroke.
    if (action == 2 && kind == 0 && std::abs(p.x - x0) < 30 && std::abs(p.y - y0) < 30) {
      // A tap picks the line it is on.
      tracked = *s;
      tracked.mode = m_nPenMode == 2 ? 0 : 1;
      kind = pickPenTarget(&tracked, page, p.x, p.y);
    }
    publishPenStroke();
    if (action == 2) {
      const bool changed = kind != 0 && KwpTable::applyPenStroke(t, &tracked);
      // Cleared after every release: applying may have deleted the start cell, and without one
      // further moves are ignored.
      s->startCell = s->currentCell = nullptr;
      return changed ? 1 : 0;
    }
    // Only the end point is stored; the press point and mode stay untouched, so the next move and
    // applyPendingEdit can track from the same start.
    s->x2 = p.x;
    s->y2 = p.y;
  }
  return 1;
}

// Finishes a stroke that got no release, using the last point a move stored. Returns 1 if the
// table changed, and 0 also when no stroke is pending.
int32_t KwpTableSelection::applyPendingEdit() {
  KwpTablePenStroke* s = m_pPenStroke;
  if (s == nullptr || s->startCell == nullptr) return 0;
  KwpTable* t = s->startCell->getTable();
  int32_t changed = 0;
  if (t != nullptr) {
    // Tracked once more from where it started to its last point.
    const int32_t mask = s->startCell->m_pDiagonals != nullptr ? s->startCell->m_pDiagonals->mask : 0;
    KwpTablePenStroke tracked = *s;
    tracked.mode = m_nPenMode == 2 ? 0 : 1;
    const KrRect r = *s->startCell->getRect();
    const int32_t kind = KwpTable::trackPenStroke(t, mask, &tracked, r);
    changed = kind != 0 && KwpTable::applyPenStroke(t, &tracked) ? 1 : 0;
  }
  // Dropped whether or not it changed anything, so the same stroke cannot be applied twice and no
  // pointer to a merged cell remains.
  dropPendingEdit();
  return changed;
}

// The stroke object itself is kept for reuse; a null startCell is what marks it as having nothing
// pending.
void KwpTableSelection::dropPendingEdit() {
  if (m_pPenStroke == nullptr) return;
  m_pPenStroke->startCell = m_pPenStroke->currentCell = nullptr;
  m_pPenStroke->kind = 0;
  m_pPenStroke->removed.clear();
}
