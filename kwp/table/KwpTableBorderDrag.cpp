// Dragging the borders of a table: which zone of the current table lies
// under a point, the drag of a row's bottom border or a column edge with its
// XOR guide line and limits, the snapping of a column edge to the cells
// above and below the block, the four ways a column edge moves, and the
// commit that applies the drag as one undo step. The arrow keys resize the
// focus cell of a block through the same drag.
//
// Positions are document units of the drag page: y for a row border, x for
// a column edge. Every cell keeps at least 120 units of width and a row at
// least 60 of height; a refused drag (gesture state 2) stays refused until
// the next one begins.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/caret/KwpView.h"

namespace {

constexpr int32_t kMinCellWidth = 120;
constexpr int32_t kMinRowHeight = 60;
constexpr int32_t kSnapPixels = 3;

int32_t frameLeft(const KwpTable* t) {
  return t != nullptr && t->m_pFrame != nullptr ? t->m_pFrame->m_rect.left : 0;
}
int32_t frameRight(const KwpTable* t) {
  return t != nullptr && t->m_pFrame != nullptr ? t->m_pFrame->m_rect.right : 0;
}

// An x of `from`'s part carried into part `to`.
int32_t carry(int32_t x, const KwpTable* from, const KwpTable* to) {
  // Parts of a broken table may stand at different x, so the offset from the frame's left side is
  // what they share: an edge at 2300 in a part starting at 300 becomes 2500 in a part starting at
  // 500.
  return x - frameLeft(from) + frameLeft(to);
}

// The first part of the cell's table chain.
KwpTable* chainOf(const KwpCell* cell) {
  KwpTable* t = cell != nullptr ? cell->getTable() : nullptr;
  return t != nullptr ? t->firstPart() : nullptr;
}

// The narrowest of `widest` and the widths of the cells, one a row across the
// cell's whole table chain, whose left edge (right edge with `byRight`) lies
// at `edge` of the cell's own part.
int32_t narrowestAt(const KwpCell* cell, const KwpTable* own, int32_t edge, bool byRight,
                    int32_t widest) {
  // Starting from `widest` means an edge that no cell lies on returns `widest` unchanged, so
  // callers need no separate case for it.
  int32_t w = widest;
  for (KwpTable* part = chainOf(cell); part != nullptr; part = part->m_pNextPart) {
    // The edge is carried afresh from the cell's own part for each part, and the exact comparison
    // below holds only after that.
    const int32_t x = carry(edge, own, part);
    for (KwpRow* row = part->m_pFirstRow; row != nullptr; row = row->m_pNext) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr || (byRight ? c->getRight() : c->getLeft()) != x) continue;
        w = std::min(w, c->getWidth());
        // At most one cell per row is measured: the first one in the row's chain that has a frame
        // and meets the edge.
        break;
      }
    }
  }
  return w;
}

bool rightToLeft(const KwpTable* t) { return t != nullptr && (t->m_nFlags & 0x10) != 0; }

KwpCell* cellOfNode(const KwpObjNode* n) {
  return n != nullptr && n->item != nullptr ? n->item->m_pCell : nullptr;
}

}  // namespace

// ---- the zone under a point ----

int32_t KwpTableSelection::hitTestTable(KwpPage* page, KwpCell** out, int32_t x, int32_t y) {
  // Returns the zone and puts the cell it belongs to in `out`: 0 beside the table's left border, 1
  // at its top border, 2 at a cell's bottom border, 3 at its right border, 5 in the strip inside
  // its left border, 4 elsewhere inside it, and -1 with a null `out` for no zone. The order of the
  // tests settles overlaps, so moving one changes which zone wins.
  if (out != nullptr) *out = nullptr;
  if (m_pCurrentTable == nullptr || page == nullptr || out == nullptr) return -1;
  int32_t rowsBefore = 0;
  for (KwpTable* part = m_pCurrentTable->firstPart(); part != nullptr; part = part->m_pNextPart) {
    if (part->m_pFrame == nullptr || part->m_pFrame->storedPage() != page) {
      // A part on another page counts as a row gone by, so a later part on this page does not
      // offer its top border as the top of the table.
      ++rowsBefore;
      continue;
    }
    const KrRect& fr = part->m_pFrame->m_rect;
    for (KwpRow* row = part->m_pFirstRow; row != nullptr; row = row->m_pNext, ++rowsBefore) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        *out = c;
        const KrRect& r = c->m_pFrame->m_rect;
        // The comparisons are strict, so a point exactly on a border is in neither the rows nor
        // the columns of the cell.
        const bool inRows = r.top < y && y < r.bottom;
        const bool inColumns = r.left < x && x < r.right;
        // This strip is tested before the right border and wins in a narrow cell. In a cell from
        // 1000 to 1120, x from 1031 to 1120 gives 5, and the right border answers from 1121 to
        // 1149.
        if (r.left + 30 < x && x <= r.left + 120 && inRows) return 5;
        // The zone reaches 29 units past the border into the next cell, whose own left strip
        // starts at 31, so the two do not meet. Standing before the bottom test, it also takes the
        // bottom right corner.
        if (r.right - 59 <= x && x <= r.right + 29 && inRows) return 3;
        if (r.bottom - 59 <= y && y <= r.bottom + 29 && inColumns) return 2;
        // Any cell touching the top of the table brings the scan here for a point in this band, so
        // the column is looked up over the whole first row instead of being taken from `c`.
        if (rowsBefore == 0 && r.top == fr.top && fr.top - 30 <= y && y <= fr.top + 29) {
          for (KwpCell* d = part->m_pFirstRow->m_pFirstCell; d != nullptr; d = d->m_pNext) {
            if (d->m_pFrame != nullptr && d->getLeft() < x && x < d->getRight()) {
              *out = d;
              return 1;
            }
          }
          *out = nullptr;
          return -1;
        }
        // As with the top border, the first cell that matches only shows that x is in the band;
        // the row is then found by y among the first cells of the part's rows.
        if (c == row->m_pFirstCell && r.left == fr.left && r.left - 30 <= x && x <= r.left + 29) {
          for (KwpRow* q = part->m_pFirstRow; q != nullptr; q = q->m_pNext) {
            KwpCell* d = q->m_pFirstCell;
            if (d != nullptr && d->m_pFrame != nullptr && d->getTop() < y && y < d->getBottom() &&
                d->getLeft() - 30 <= x && x <= d->getLeft() + 29) {
              *out = d;
              return 0;
            }
          }
          *out = nullptr;
          return -1;
        }
        if (inColumns && inRows) return 4;
      }
    }
  }
  *out = nullptr;
  return -1;
}

// ---- limits ----

int32_t KwpTableSelection::leftEdgeUpperLimit(const KwpCell* cell) const {
  // How far right a dragged left border may go: the narrowest cell starting on it must keep the
  // minimum width. With the border at 300 and the narrowest such cell 900 wide, the limit is 300 +
  // 900 - 120 = 1080. In the other modes and scopes the border itself is the limit, so it can only
  // move left.
  KwpTable* own = cell != nullptr ? cell->getTable() : nullptr;
  if (own == nullptr) return 0;
  const int32_t L = cell->getLeft();
  if (m_drag.scope != 0 || m_drag.mode != 0) return L;
  return L + narrowestAt(cell, own, L, false, frameRight(own) - L) - kMinCellWidth;
}

// In mode 0 the cells starting at the edge lose width, so the narrowest of them in the whole chain
// sets the limit. In the other modes the limit comes from one cell starting at the edge: the next
// in the row, else the first found in the rows above.
int32_t KwpTableSelection::rightEdgeUpperLimit(const KwpCell* cell) const {
  KwpTable* own = cell != nullptr ? cell->getTable() : nullptr;
  if (own == nullptr) return 0;
  const int32_t R = cell->getRight();
  if (m_drag.mode == 0) {
    return R + narrowestAt(cell, own, R, false, frameRight(own) - R) - kMinCellWidth;
  }
  // With the next cell running from 2000 to 3500, the edge may go as far as 3380.
  if (cell->m_pNext != nullptr && cell->m_pNext->m_pFrame != nullptr &&
      cell->m_pNext->getLeft() == R)
    return cell->m_pNext->getRight() - kMinCellWidth;
  for (KwpRow* row = cell->m_pRow != nullptr ? prevRow(cell->m_pRow) : nullptr; row != nullptr;
       row = prevRow(row)) {
    // The rows above can belong to an earlier part, so the edge is carried into that row's part
    // for the comparison and the result is carried back.
    const int32_t x = carry(R, own, row->m_pTable);
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame != nullptr && c->getLeft() == x)
        return carry(c->getRight(), row->m_pTable, own) - kMinCellWidth;
    }
  }
  // No cell starts at this edge, so it may not move right at all.
  return R;
}

// How far left the edge may go. In mode 0 the cells ending on it set the limit: with the edge at
// 2000 and the narrowest of them 500 wide, it is 2000 - 500 + 120 = 1620.
int32_t KwpTableSelection::rightEdgeLowerLimit(const KwpCell* cell) const {
  KwpTable* own = cell != nullptr ? cell->getTable() : nullptr;
  if (own == nullptr) return 0;
  const int32_t L = cell->getLeft(), R = cell->getRight();
  if (m_drag.mode == 0) {
    return R - narrowestAt(cell, own, R, true, R - L) + kMinCellWidth;
  }
  int32_t m = R - L - kMinCellWidth;
  for (KwpTable* part = chainOf(cell); part != nullptr; part = part->m_pNextPart) {
    const int32_t x = carry(R, own, part);
    for (KwpRow* row = part->m_pFirstRow; row != nullptr; row = row->m_pNext) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        // In the other modes a cell that spans the edge, or merely touches it on either side,
        // limits the drag too, since both ends of the range are included.
        if (c->m_pFrame != nullptr && c->getLeft() <= x && x <= c->getRight())
          m = std::min(m, c->getWidth() - kMinCellWidth);
      }
    }
  }
  return R - m;
}

// ---- beginning, moving and drawing a drag ----

bool KwpTableSelection::beginBorderDrag(KwpView* view, KwpPage* page, KwpCell* cell,
                                        KrPainter* guide) {
  // The caller must have set kind, scope and mode in m_drag beforehand; this fills in the page,
  // the cells, the start and the limits from them. These first checks return false without
  // touching the gesture state, whereas a refusal further down sets it to 2.
  if (cell == nullptr || page == nullptr || cell->m_pFrame == nullptr ||
      cell->getTable() == nullptr)
    return false;
  if (m_drag.kind != 2 && m_drag.kind != 3) return false;
  if (view != nullptr) m_pView = view;
  // The rectangle is copied, so the start and the limits below all come from one state of the
  // cell.
  const KrRect r = cell->m_pFrame->m_rect;
  KwpTable* table = cell->getTable();
  const int32_t tableRight = frameRight(table);
  m_drag.page = page;
  m_drag.pageNumber = page->m_nPageNumber;
  m_drag.cell = m_drag.second = cell;
  auto refuse = [this] {
    m_drag.gesture = 2;
    return false;
  };
  if (m_drag.kind == 2) {
    m_drag.start = m_drag.position = r.bottom;
    m_drag.lower = r.top + kMinRowHeight;
    // A row has no upper limit here. Whether it still fits is decided by cellGrowthFits when the
    // drag is committed.
    m_drag.upper = INT32_MAX;
  } else if (m_drag.scope != 0) {
    m_drag.second = nullptr;
    m_drag.start = m_drag.position = r.right;
    if (m_drag.mode == 1) return refuse();
    if (m_drag.mode == 0) {
      m_drag.lower = r.left + kMinCellWidth;
      // moveSelectedCellsEdge leaves the table's frame alone, so selected cells on the outer
      // border have nothing to move against.
      if (r.right == tableRight) return refuse();
      m_drag.upper = rightEdgeUpperLimit(cell);
    } else {
      // Nothing bounds a scaled drag of selected cells; the commit moves
      // nothing for it.
      m_drag.lower = INT32_MIN;
      m_drag.upper = INT32_MAX;
    }
  } else if (rightToLeft(table) && frameLeft(table) == r.left) {
    // In a right-to-left table the cell on the left side of the frame is dragged by its left
    // border, which may go out as far as the page's x of 0.
    m_drag.start = m_drag.position = r.left;
    m_drag.lower = 0;
    m_drag.upper = leftEdgeUpperLimit(cell);
  } else {
    m_drag.start = m_drag.position = r.right;
    m_drag.lower = rightEdgeLowerLimit(cell);
    if (r.right == tableRight) {
      // Mode 2 shares the change among the columns right of the edge, and at the table's right
      // border there are none.
      if (m_drag.mode == 2) return refuse();
      m_drag.upper = page->getWidth();
    } else {
      m_drag.upper = rightEdgeUpperLimit(cell);
    }
  }
  // A cell too narrow to move at all leaves the edge where it is.
  if (m_drag.kind == 3 && m_drag.upper < m_drag.lower) m_drag.upper = m_drag.lower = m_drag.start;
  m_drag.gesture = 0;
  // This first drawing is the one that the next move, or the commit, erases by drawing the same
  // lines again.
  if (guide != nullptr) drawDragGuide(guide, page);
  return true;
}

// Tells whether the page the drag began on still exists. The stored pointer is only compared with
// the page now found under the stored number, not followed, because the page may be gone by then.
// If they differ, the drag is ended and the pointer dropped.
bool KwpTableSelection::dragPageLive() {
  KwpDoc* doc = document();
  if (m_drag.page == nullptr || doc == nullptr) return false;
  if (doc->getPageAt(m_drag.pageNumber) != m_drag.page) {
    m_drag.page = nullptr;
    m_drag.gesture = 2;
    return false;
  }
  return true;
}

// Follows the pointer, given in screen coordinates. The guide is drawn twice per move: once at the
// old position to erase it, then at the new one. So m_drag.position must not change before the
// first drawing. False means there is no live drag to move, while a refused one still returns
// true.
bool KwpTableSelection::moveBorderDrag(KrPainter* guide, int32_t x, int32_t y) {
  KwpDoc* doc = document();
  if (!dragPageLive() || m_drag.page == nullptr || m_pCurrentTable == nullptr || doc == nullptr)
    return false;
  // A refused or finished drag stays so: its limits are not this drag's.
  if (m_drag.gesture == 2) return true;
  if (m_drag.gesture != 0 && m_drag.gesture != 1) {
    m_drag.gesture = 1;
    return true;
  }
  KwpView& view = doc->m_view;
  const KrRect visible = doc->getVisibleRect();
  const bool inside =
      visible.left <= x && x < visible.right && visible.top <= y && y < visible.bottom;
  int32_t value = m_drag.position;
  if (m_drag.kind == 2) {
    if (guide != nullptr) drawDragGuide(guide, m_drag.page);
    if (!inside) {
      // While the pointer is outside the view, the view scrolls towards it and the dragged
      // position stays as it was.
      view.scrollBy(KrPoint(x, y), 20, 20);
      m_drag.gesture = 1;
      return true;
    }
    // Only the lower limit is applied, which keeps the row at its minimum height. The position may
    // run past what the page can hold.
    value = std::max(view.screenToDocY(m_drag.page, y), m_drag.lower);
  } else if (m_drag.kind == 3) {
    if (guide != nullptr) drawDragGuide(guide, m_drag.page);
    const int32_t px = view.screenToDocX(m_drag.page, x);
    KrRect text;
    m_drag.page->getTextArea(&text);
    // A pointer that left the view but lies to the right of the text area does not scroll; the
    // edge goes on following it up to the limit.
    if (!inside && px <= text.right) {
      view.scrollBy(KrPoint(x, y), 20, 20);
      m_drag.gesture = 1;
      return true;
    }
    value = px < m_drag.lower ? m_drag.lower : px > m_drag.upper ? m_drag.upper : px;
  } else {
    m_drag.gesture = 1;
    return true;
  }
  m_drag.position = value;
  if (guide != nullptr) drawDragGuide(guide, m_drag.page);
  m_drag.gesture = 1;
  return true;
}

// Works out the guide as screen lines without drawing them. The result depends only on m_drag, the
// view and the cells, so a second call with the same state gives the same lines, which erasing by
// XOR relies on.
void KwpTableSelection::dragGuideLines(std::vector<KrRect>* lines) const {
  lines->clear();
  KwpDoc* doc = document();
  KwpPage* page = m_drag.page;
  if (doc == nullptr || page == nullptr || (m_drag.kind != 2 && m_drag.kind != 3)) return;
  const KwpView& view = doc->m_view;
  KrRect bounds(0, 0, page->getWidth(), page->getHeight());
  view.docToScreenRect(page, &bounds);
  // One pixel is taken off each side so that the lines stay within the page's outline.
  bounds.left += 1;
  bounds.top += 1;
  bounds.right -= 1;
  bounds.bottom -= 1;
  auto clampX = [&](int32_t v) {
    // std::clamp needs a lower bound no greater than the upper one; the std::max keeps that true
    // when the page is so small on screen that the inset turns its rectangle inside out.
    return std::clamp(v, bounds.left, std::max(bounds.left, bounds.right));
  };
  auto clampY = [&](int32_t v) {
    return std::clamp(v, bounds.top, std::max(bounds.top, bounds.bottom));
  };
  if (m_drag.kind == 2) {
    const int32_t sy = clampY(view.docToScreenY(page, m_drag.position));
    lines->push_back(KrRect(clampX(0), sy, clampX(KrGetRotatedScreenWidth(0)), sy));
    return;
  }
  const int32_t H = clampY(KrGetRotatedScreenHeight(0));
  const int32_t top = clampY(0);
  auto vertical = [&](int32_t docX) {
    const int32_t sx = clampX(view.docToScreenX(page, docX));
    lines->push_back(KrRect(sx, top, sx, H));
  };
  if (m_drag.scope != 0 || m_drag.mode == 0) {
    vertical(m_drag.position);
    return;
  }
  const KwpCell* cell = m_drag.cell;
  const KwpTable* table = cell != nullptr ? cell->getTable() : nullptr;
  if (table == nullptr) return;
  const int32_t F = frameRight(table);
  const int32_t d = m_drag.position - m_drag.start;
  // When the drag also moves the borders further right, each of them gets its own line, from the
  // dragged cell to the end of its row.
  for (const KwpCell* c = cell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame == nullptr) continue;
    const int32_t r = c->getRight();
    if (m_drag.mode == 1) {
      vertical(r + d);
    } else if (F == m_drag.start) {
      vertical(r);
    } else {
      // The same proportion as in scaleColumnEdges, so the guide shows where the commit will put
      // the borders. With F at 5000, the start at 2000 and d at 600, a border at 3500 has the
      // ratio 1500 / 3000 and is drawn at 3800.
      const float ratio = static_cast<float>(F - r) / static_cast<float>(F - m_drag.start);
      vertical(r + static_cast<int32_t>(ratio * static_cast<float>(d)));
    }
  }
}

// Drawing the same lines a second time removes them, so calls come in pairs with position, page
// and view unchanged in between. A null painter draws nothing, which lets the callers pass on a
// missing guide.
void KwpTableSelection::drawDragGuide(KrPainter* painter, KwpPage* page) {
  KwpDoc* doc = document();
  if (painter == nullptr || doc == nullptr || page == nullptr || page != m_drag.page) return;
  std::vector<KrRect> lines;
  dragGuideLines(&lines);
  if (lines.empty()) return;
  doc->m_view.redrawKind = 18;
  const int32_t oldMix = painter->setMixMode(7);
  KrPen pen(1, 2, static_cast<uint8_t>(255), static_cast<uint8_t>(255), static_cast<uint8_t>(255));
  KrBrush brush;
  KrPen* oldPen = painter->selectPen(&pen);
  KrBrush* oldBrush = painter->selectBrush(&brush);
  for (const KrRect& l : lines) painter->drawLine(l.left, l.top, l.right, l.bottom);
  // The pen and the brush are locals, so the painter must get its old ones back before they go out
  // of scope.
  painter->selectBrush(oldBrush);
  painter->selectPen(oldPen);
  painter->setMixMode(oldMix);
}

// Draws the guide for a drag that is waiting or under way. In state 2 nothing is drawn, because a
// guide drawn then would have no later call to erase it.
void KwpTableSelection::drawRunningDragGuide(KrPainter* painter) {
  if ((m_drag.kind == 2 || m_drag.kind == 3) && (m_drag.gesture == 0 || m_drag.gesture == 1) &&
      dragPageLive())
    drawDragGuide(painter, m_drag.page);
}

// ---- snapping ----

int32_t KwpTableSelection::snapColumnEdge(int32_t x) const {
  // Returns the cell edge that x snaps to, or x itself. Cells resting on the top of the anchor
  // cell are tried first, then those hanging from the bottom of the focus cell, and the first hit
  // is taken even if another edge is nearer. Without a block nothing snaps.
  KwpDoc* doc = document();
  if (m_nBlock == 0 || doc == nullptr || m_drag.page == nullptr) return x;
  const KwpView& view = doc->m_view;
  const int32_t sx = view.docToScreenX(m_drag.page, x);
  // The first edge of a cell within the snapping distance.
  auto near = [&](const KwpCell* c, int32_t* out) {
    const int32_t l = view.docToScreenX(m_drag.page, c->getLeft());
    const int32_t r = view.docToScreenX(m_drag.page, c->getRight());
    // The range is half open and counted in screen pixels: an edge at pixel 200 catches positions
    // from 197 to 202.
    if (c->getLeft() != x && sx >= l - kSnapPixels && sx < l + kSnapPixels) {
      *out = c->getLeft();
      return true;
    }
    if (c->getLeft() != x && sx >= r - kSnapPixels && sx < r + kSnapPixels) {
      *out = c->getRight();
      return true;
    }
    return false;
  };
  int32_t snapped = x;
  KwpCell* a = m_pAnchorCell;
  if (a != nullptr && a->m_pFrame != nullptr && a->m_pFrame->storedPage() == m_drag.page &&
      a->m_pRow != nullptr) {
    // The whole run of rows above is searched, not just the nearest one, since a cell spanning
    // several rows belongs to a higher row and can still end at the anchor's top.
    for (KwpRow* row = a->m_pRow->m_pPrev; row != nullptr; row = row->m_pPrev) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame != nullptr && c->getBottom() == a->getTop() && near(c, &snapped))
          return snapped;
      }
    }
  }
  KwpCell* f = m_pFocusCell;
  if (f != nullptr && f->m_pFrame != nullptr && f->m_pFrame->storedPage() == m_drag.page &&
      f->m_pRow != nullptr) {
    for (KwpRow* row = f->m_pRow->m_pNext; row != nullptr; row = row->m_pNext) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame != nullptr && c->getTop() == f->getBottom() && near(c, &snapped))
          return snapped;
      }
    }
  }
  return x;
}

// ---- the column edge movers ----

void KwpTableSelection::moveColumnEdge(int32_t dx) {
  // Mode 0: just the one edge moves, in all parts of the table. Cells ending on it gain what the
  // cells starting on it lose. With the edge at 2000 and dx 300, cells 1000 to 2000 and 2000 to
  // 3500 become 1000 to 2300 and 2300 to 3500, and the outer size of the table stays.
  if (m_pCurrentTable == nullptr) return;
  KwpTable* current = m_pCurrentTable;
  // Taken before the loop, because dragging the left border of the table changes the very frame
  // this offset is measured from.
  const int32_t offset = m_drag.start - frameLeft(current);
  for (KwpTable* part = current->firstPart(); part != nullptr; part = part->m_pNextPart) {
    if (part->m_pFrame == nullptr) continue;
    const int32_t x = offset + frameLeft(part);
    for (KwpRow* row = part->m_pFirstRow; row != nullptr; row = row->m_pNext) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        KrRect& r = c->m_pFrame->m_rect;
        bool changed = false;
        if (r.right == x) {
          r.right = x + dx;
          changed = true;
        }
        if (r.left == x) {
          r.left = x + dx;
          changed = true;
        }
        if (changed) addToRefit(c);
      }
    }
    KrRect& fr = part->m_pFrame->m_rect;
    // The frame moves along only when the dragged edge is one of its own sides.
    if (fr.right == x) {
      fr.right = x + dx;
    } else if (fr.left == x) {
      fr.left = x + dx;
    }
  }
  if (m_nBlock != 0) {
    // The block's own rectangle follows with one side: the left in a right-to-left table,
    // otherwise the right.
    if (rightToLeft(current)) {
      m_rect.left += dx;
    } else {
      m_rect.right += dx;
    }
  }
}

// Mode 1: the edge and everything right of it move by dx, so the table itself becomes wider or
// narrower. With the edge at 2000 and dx 300, cells 1000 to 2000 and 2000 to 3500 become 1000 to
// 2300 and 2300 to 3800.
void KwpTableSelection::shiftColumnEdges(int32_t dx) {
  if (m_pCurrentTable == nullptr) return;
  KwpTable* current = m_pCurrentTable;
  const int32_t offset = m_drag.start - frameLeft(current);
  for (KwpTable* part = current->firstPart(); part != nullptr; part = part->m_pNextPart) {
    if (part->m_pFrame == nullptr) continue;
    const int32_t x = offset + frameLeft(part);
    for (KwpRow* row = part->m_pFirstRow; row != nullptr; row = row->m_pNext) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        KrRect& r = c->m_pFrame->m_rect;
        // Must be read before the right side moves, or the cell that ends on the edge would no
        // longer be recognised. It is the cell whose width changes, while one that starts on the
        // edge is carried along whole.
        const bool endsAt = r.right == x;
        if (r.left >= x) r.left += dx;
        if (r.right >= x) r.right += dx;
        if (endsAt || r.left < x) addToRefit(c);
      }
    }
    part->m_pFrame->m_rect.right += dx;
  }
}

// Mode 2: the columns right of the edge share the change in proportion and the table's right
// border stays. With the edge at 2000, the border at 5000 and dx 600, columns 2000 to 3500 and
// 3500 to 5000 become 2600 to 3800 and 3800 to 5000, each 1200 wide instead of 1500.
void KwpTableSelection::scaleColumnEdges(int32_t dx) {
  if (m_pCurrentTable == nullptr) return;
  KwpTable* current = m_pCurrentTable;
  const int32_t offset = m_drag.start - frameLeft(current);
  const float fdx = static_cast<float>(dx);
  for (KwpTable* part = current->firstPart(); part != nullptr; part = part->m_pNextPart) {
    if (part->m_pFrame == nullptr) continue;
    const int32_t x = offset + frameLeft(part);
    const int32_t F = part->m_pFrame->m_rect.right;
    // With the edge on the right border there is nothing to share, and the ratio below would
    // divide by zero.
    if (F == x) continue;
    auto scaled = [&](int32_t v) {
      const float ratio = static_cast<float>(F - v) / static_cast<float>(F - x);
      // The ratio is 1 at the edge and 0 at the right border. Equal inputs give equal results, so
      // cells that shared a border still meet after the rounding.
      return v + static_cast<int32_t>(ratio * fdx);
    };
    for (KwpRow* row = part->m_pFirstRow; row != nullptr; row = row->m_pNext) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        KrRect& r = c->m_pFrame->m_rect;
        if (r.left >= x) {
          r.left = scaled(r.left);
          addToRefit(c);
        }
        if (r.right >= x) {
          r.right = scaled(r.right);
          addToRefit(c);
        }
      }
    }
  }
}

// Moves the edge for the selected cells alone, together with the cells facing them across it.
// Everything is checked before the first rectangle is written, so a false return leaves the table
// as it was.
bool KwpTableSelection::moveSelectedCellsEdge(int32_t dx) {
  if (m_nBlock == 0 || m_drag.cell == nullptr || m_pCurrentTable == nullptr) return false;
  KwpTable* current = m_pCurrentTable;
  const int32_t offset = m_drag.start - frameLeft(current);
  // Stays valid through the whole move, because the frames of the table parts are not changed
  // here.
  auto xOf = [&](const KwpCell* c) { return offset + frameLeft(c->getTable()); };
  // The selected cells on the edge: their right edges, else their left ones.
  std::vector<KwpCell*> gathered;
  bool rights = true;
  // The second pass runs only if no selected cell has its right side on the edge, so the move
  // works on right sides or on left sides and does not mix them.
  for (int pass = 0; pass < 2 && gathered.empty(); ++pass) {
    rights = pass == 0;
    for (KwpObjRing* ring : m_rings) {
      for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
        KwpCell* c = cellOfNode(n);
        if (c == nullptr || c->getTable() == nullptr) continue;
        if ((rights ? c->getRight() : c->getLeft()) == xOf(c)) gathered.push_back(c);
      }
    }
  }
  if (gathered.empty()) return false;
  // The bottom of the run of gathered cells from index i down.
  auto runBottom = [&](size_t i) {
    int32_t b = gathered[i]->getBottom();
    for (size_t j = i + 1; j < gathered.size(); ++j) {
      if (gathered[j]->getTable() != gathered[i]->getTable() || gathered[j]->getTop() != b) break;
      b = gathered[j]->getBottom();
    }
    return b;
  };
  // A run whose top or bottom would cut through a cell on the edge refuses
  // the whole move.
  for (size_t i = 0; i < gathered.size();) {
    KwpTable* part = gathered[i]->getTable();
    const int32_t top = gathered[i]->getTop();
    const int32_t bottom = runBottom(i);
    const int32_t x = xOf(gathered[i]);
    for (KwpRow* row = part->m_pFirstRow; row != nullptr; row = row->m_pNext) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr || (c->getLeft() != x && c->getRight() != x)) continue;
        // With a run from 1000 to 1600, a cell on the edge reaching from 1400 to 2000 is cut at
        // 1600; moving the edge for part of its height is impossible, so the move is refused.
        if ((c->getTop() < top && top < c->getBottom()) ||
            (c->getTop() < bottom && bottom < c->getBottom()))
          return false;
      }
    }
    size_t j = i + 1;
    int32_t b = gathered[i]->getBottom();
    while (j < gathered.size() && gathered[j]->getTable() == part && gathered[j]->getTop() == b) {
      b = gathered[j]->getBottom();
      ++j;
    }
    // The next check starts after the whole run, since its cells have just been covered together.
    i = j;
  }
  const bool rtl = rightToLeft(current);
  for (size_t i = 0; i < gathered.size(); ++i) {
    KwpCell* c = gathered[i];
    const int32_t x = xOf(c);
    const int32_t now = x + dx;
    KrRect& r = c->m_pFrame->m_rect;
    addToRefit(c);
    KwpCell* neighbour = nullptr;
    if (rights) {
      r.right = now;
      // In a right-to-left table the row's chain runs from right to left, so the cell on the right
      // is the previous one.
      neighbour = rtl ? c->m_pPrev : c->m_pNext;
      // A neighbour counts only if its facing side lies exactly on the edge; otherwise the
      // selected cell is moved by itself.
      if (neighbour != nullptr && (neighbour->m_pFrame == nullptr || neighbour->getLeft() != x))
        neighbour = nullptr;
      if (neighbour != nullptr) neighbour->m_pFrame->m_rect.left = now;
    } else {
      r.left = now;
      neighbour = rtl ? c->m_pNext : c->m_pPrev;
      if (neighbour != nullptr && (neighbour->m_pFrame == nullptr || neighbour->getRight() != x))
        neighbour = nullptr;
      if (neighbour != nullptr) neighbour->m_pFrame->m_rect.right = now;
    }
    if (neighbour == nullptr) continue;
    addToRefit(neighbour);
    // Cells below the neighbour along the run keep meeting the edge.
    const int32_t b = runBottom(i);
    if (neighbour->getBottom() >= b || neighbour->m_pRow == nullptr) continue;
    for (KwpRow* row = neighbour->m_pRow->m_pNext; row != nullptr; row = row->m_pNext) {
      bool done = false;
      for (KwpCell* d = row->m_pFirstCell; d != nullptr; d = d->m_pNext) {
        // Gathered cells are moved in their own turn of the outer loop. Those already moved by an
        // earlier turn no longer lie on x, so the comparison below passes them over.
        if (d->m_pFrame == nullptr ||
            gathered.end() != std::find(gathered.begin(), gathered.end(), d))
          continue;
        KrRect& dr = d->m_pFrame->m_rect;
        if (rights ? dr.left != x : dr.right != x) continue;
        if (rights) {
          dr.left = now;
        } else {
          dr.right = now;
        }
        addToRefit(d);
        if (dr.bottom >= b) done = true;
      }
      if (done) break;
    }
  }
  if (rights) {
    m_rect.right += dx;
  } else {
    m_rect.left += dx;
  }
  return true;
}

// ---- row heights ----

bool KwpTableSelection::cellGrowthFits(KwpDoc* doc, KwpPage* page, KwpCell* cell,
                                       int32_t delta) const {
  // Tells whether the page can take the change. A floating table must end strictly above the
  // bottom of the page: with its bottom at 9000 and a page 9500 high, a growth of 499 fits and 500
  // does not. The sums are made in 64 bits so that a large delta cannot wrap.
  if (doc == nullptr || page == nullptr || cell == nullptr) return false;
  KwpFrame* tf = cell->getTableFrame();
  KwpTable* t = cell->getTable();
  if (tf == nullptr || t == nullptr) return false;
  if (!tf->isInline()) return static_cast<int64_t>(tf->m_rect.bottom) + delta < page->getHeight();
  int32_t index = 0;
  KwpLine* anchor = KwpTable::findFrameAnchorOnPage(doc, tf, &index);
  KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  if (holder == nullptr) return false;
  // For a table in the text, the changed cell plus the line the table is anchored in must fit into
  // the frame that holds the line; the other rows are not counted.
  const int64_t need = static_cast<int64_t>(delta) + cell->getHeight() + anchor->getHeight();
  return need <= holder->m_rect.bottom - holder->m_rect.top;
}

// Changes the height of the cell's row, keeping to what the text needs when it shrinks. False
// means that nothing was resized, including the case where there is no room to give back.
bool KwpTableSelection::changeRowHeight(KwpDoc* doc, KwpCell* cell, int32_t delta) {
  if (doc == nullptr || cell == nullptr || cell->m_pFrame == nullptr || delta == 0) return false;
  if (delta < 0) {
    // The dragged cell itself gives back no more than its text leaves free.
    const int32_t needed = KwpTable::cellContentHeight(doc, cell->m_pFrame, false);
    const int32_t give = cell->getHeight() - std::max(needed, kMinRowHeight);
    if (give <= 0) return false;
    // A cell 600 high whose text needs 400 can give 200, so a delta of -300 becomes -200. If the
    // text needs just 40, the minimum row height counts instead and 540 can be given.
    delta = std::max(delta, -give);
  }
  const int32_t target = cell->getHeight() + delta;
  if (!KwpTable::resizeRowOf(cell, target)) return false;
  // The cells of the row ending at the new edge keep their new height.
  const int32_t edge = cell->getBottom();
  for (KwpCell* c = cell->m_pRow != nullptr ? cell->m_pRow->m_pFirstCell : cell; c != nullptr;
       c = c->m_pNext) {
    if (c->m_pFrame != nullptr && c->getBottom() == edge) c->m_nSpecHeight = c->getHeight();
    // A cell without a row is handled alone, so the loop must not go on to its neighbours.
    if (cell->m_pRow == nullptr) break;
  }
  return true;
}

// Sets an absolute height through the same checks as a drag. It does not itself record an undo
// step or start a new layout as commitBorderDrag does, so those stay with the caller. A height
// equal to the present one returns false as well.
bool KwpTableSelection::setCellHeight(KwpCell* cell, int32_t height) {
  KwpDoc* doc = document();
  if (doc == nullptr) doc = KwpDoc::current();
  if (cell == nullptr || cell->m_pFrame == nullptr || cell->getHeight() == height || height <= 0)
    return false;
  const int32_t delta = height - cell->getHeight();
  KwpFrame* tf = cell->getTableFrame();
  if (!cellGrowthFits(doc, tf != nullptr ? tf->storedPage() : nullptr, cell, delta)) return false;
  return changeRowHeight(doc, cell, delta);
}

// ---- the commit ----

int32_t KwpTableSelection::commitBorderDrag(KrPainter* guide, int32_t x, int32_t y,
                                            bool fromPointer) {
  (void)y;
  // Returns 1 if the drag was applied or had nothing to move, and 0 if it was refused. On each way
  // out once the document and table are known, the gesture state is 2, so the same drag cannot be
  // committed twice.
  KwpDoc* doc = document();
  if (doc == nullptr || m_pCurrentTable == nullptr) return 0;
  const int32_t kind = m_drag.kind;
  if ((m_drag.gesture != 0 && m_drag.gesture != 1) || !dragPageLive() || m_drag.cell == nullptr) {
    if (fromPointer && (kind == 2 || kind == 3) && m_drag.gesture != 2)
      drawDragGuide(guide, m_drag.page);
    m_drag.gesture = 2;
    return 0;
  }
  // Erases the guide. This has to come before the snapping below, which changes the position the
  // lines were drawn at.
  if (fromPointer) drawDragGuide(guide, m_drag.page);
  KwpCell* cell = m_drag.cell;
  const bool undo = KwpTableUndo::enabled();
  // Joins a broken table into one part and keeps it as it is now.
  auto prepare = [&](KwpUndoTableBand** band) {
    // Runs before any rectangle is changed, so the captured state is the one undo returns to. The
    // caller then owns the band and must either record it or delete it; with undo switched off it
    // stays null.
    KwpTable* first = m_pCurrentTable->firstPart();
    if (first->m_pNextPart != nullptr) {
      if (KwpTable::joinForEdit(this, doc, first, nullptr) == 0) return false;
      // Joining can change the chain of parts, so the first part is looked up again, and the
      // dragged cell is checked again after it.
      first = m_pCurrentTable->firstPart();
    }
    if (m_drag.cell == nullptr) return false;
    if (undo) {
      *band = KwpUndoTableBand::captureAll(doc, first);
      if (*band == nullptr) return false;
    }
    return true;
  };
  bool changed = false;
  if (kind == 2) {
    const int32_t delta = m_drag.position - m_drag.start;
    if (delta == 0) {
      m_drag.gesture = 2;
      return 1;
    }
    // Tested before `prepare`, so a drag that does not fit is refused without joining a broken
    // table.
    if (!cellGrowthFits(doc, m_drag.page, cell, delta)) {
      m_drag.gesture = 2;
      return 0;
    }
    KwpUndoTableBand* band = nullptr;
    if (!prepare(&band)) {
      m_drag.gesture = 2;
      return 0;
    }
    cell = m_drag.cell;
    if (!changeRowHeight(doc, cell, delta)) {
      delete band;
      m_drag.gesture = 2;
      return 0;
    }
    if (band != nullptr) KwpTableUndo::record(doc, kKwpUndoTableSnapshot, band);
    changed = true;
    // The rows below moved over the whole width of the screen.
    if (doc->isDirtyValid()) {
      const KrRect client = doc->m_view.getClientRect();
      doc->m_dirty.left = 0;
      doc->m_dirty.right = client.right - client.left;
    }
  } else if (kind == 3) {
    // A snap is taken only within the limits: at a small zoom the 3 pixels
    // reach far enough to close a cell.
    const int32_t snapped = snapColumnEdge(m_drag.position);
    if (snapped >= m_drag.lower && snapped <= m_drag.upper) m_drag.position = snapped;
    const int32_t dx = m_drag.position - m_drag.start;
    if (dx != 0) {
      // beginBorderDrag already refuses this combination, and the test here keeps it from reaching
      // the undo capture.
      if (m_drag.scope != 0 && m_drag.mode == 1) {
        m_drag.gesture = 2;
        return 0;
      }
      KwpUndoTableBand* band = nullptr;
      if (!prepare(&band)) {
        m_drag.gesture = 2;
        return 0;
      }
      const int32_t oldBorder =
          m_drag.page != nullptr ? doc->m_view.docToScreenX(m_drag.page, m_drag.start) : 0;
      bool refused = false;
      if (m_drag.scope == 0) {
        if (m_drag.mode == 0) {
          moveColumnEdge(dx);
        } else if (m_drag.mode == 1) {
          shiftColumnEdges(dx);
        } else {
          scaleColumnEdges(dx);
        }
      } else if (m_drag.scope == 2 && m_drag.mode == 0) {
        // A move that would cut a cell spanning the edge changes nothing.
        refused = !moveSelectedCellsEdge(dx);
      }
      // Every other combination moves nothing, and is still refitted and
      // kept as an undo step.
      if (refused) {
        delete band;
        clearRefit();
        m_drag.gesture = 2;
        return 0;
      }
      // The movers only write the new rectangles and note the cells with addToRefit; this call
      // follows them up once all edges stand in their final place.
      refitCells(true);
      if (band != nullptr) KwpTableUndo::record(doc, kKwpUndoTableSnapshot, band);
      changed = true;
      if (doc->isDirtyValid()) {
        // The screen's height, out to the pointer, and with scope 0 from a
        // little left of where the border stood.
        const KrRect client = doc->m_view.getClientRect();
        const int32_t width = client.right - client.left;
        KrRect& dirty = doc->m_dirty;
        dirty.top = 0;
        dirty.bottom = client.bottom - client.top;
        if (x > dirty.right) dirty.right = std::min(x, width);
        if (m_drag.scope == 0 && dirty.left != oldBorder) dirty.left = std::min(dirty.left, oldBorder) - 120;
      }
    }
  }
  // Set before the redrawing below, so that a repaint through drawRunningDragGuide does not bring
  // back the guide erased above.
  m_drag.gesture = 2;
  // An edge left where it began leaves the document unmodified and records no undo step.
  if (!changed) return 1;
  buildGridLines(false);
  KwpTable* table = m_pCurrentTable->firstPart();
  if (table->m_pFrame != nullptr) table->m_pFrame->setViewBit3(true, true);
  // The layout follows from the edited row: a table in the text is laid out
  // again from its anchor on, a floating one redrawn.
  if (table->m_pNextPart == nullptr && table->m_pFrame != nullptr && !table->m_pFrame->isInline()) {
    KwpTable::redrawFromRow(doc, table, m_drag.cell != nullptr ? m_drag.cell : table->firstCell());
  } else {
    KwpTable::redrawOrRepaginate(doc, table);
  }
  // The new layout may have carried the dragged cell to another page, so the page is asked for
  // again and the view follows it.
  if (m_drag.cell != nullptr && m_drag.cell->m_pFrame != nullptr) {
    KwpPage* now = m_drag.cell->m_pFrame->storedPage();
    if (now != nullptr) doc->m_view.currentPage = now->m_nPageNumber;
  }
  if (caretCell() != nullptr && doc->m_caret.mode == kKwpCaretInsert) doc->m_caret.syncToView();
  if (m_nBlock != 0) {
    // The block is brought up to date after the layout, because its ends depend on where the cells
    // now are.
    followBlockEnds();
    normalize();
    publishMarks();
  }
  doc->setModified(true);
  return 1;
}

// Resizes the focus cell by one step, with the key codes 37 to 40 for left, up, right and down. It
// runs a complete drag without a guide, so limits, snapping and undo are those of the pointer.
// Returns 0 without a block or when the drag is refused.
int32_t KwpTableSelection::resizeByKey(int32_t key) {
  if (m_nBlock == 0 || key < 37 || key > 40 || m_pFocusCell == nullptr ||
      m_pFocusCell->m_pFrame == nullptr) {
    return 0;
  }
  KwpCell* focus = m_pFocusCell;
  KwpPage* page = focus->m_pFrame->storedPage();
  if (page == nullptr) return 0;
  const bool column = key == 37 || key == 39;
  m_drag.kind = column ? 3 : 2;
  m_drag.scope = 0;
  // A column edge is moved in the scaling way, so a focus cell whose right side is the table's
  // right border is refused by beginBorderDrag.
  m_drag.mode = 2;
  if (!beginBorderDrag(m_pView, page, focus, nullptr)) {
    m_drag.kind = 0;
    return 0;
  }
  const KwpEnvState* env = KwpEnvState::current();
  // 57 units serve as the step when the environment is missing or gives no positive value.
  const int32_t step = env != nullptr && env->m_nOneMm > 0 ? env->m_nOneMm : 57;
  int32_t p = m_drag.position + (key == 37 || key == 38 ? -step : step);
  if (column) {
    p = std::clamp(p, m_drag.lower, std::max(m_drag.lower, m_drag.upper));
  } else {
    // A row gets just its lower limit here, as in a pointer drag; the commit checks that it fits
    // on the page.
    p = std::max(p, m_drag.lower);
  }
  m_drag.position = p;
  m_drag.gesture = 1;
  // Without a pointer there is no guide to erase, and an x of 0 does not widen the dirty rectangle
  // to the right.
  const int32_t r = commitBorderDrag(nullptr, 0, 0, false);
  // The kind is cleared whatever the result, so no later pointer move takes this for a border drag
  // still set up.
  m_drag.kind = 0;
  return r;
}
