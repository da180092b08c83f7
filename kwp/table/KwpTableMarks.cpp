// The selection of a block of cells as the host draws it: the corners, the
// side and bottom handles and the size of a running drag written into the
// engine's selection-marks record, the handle hit tests, and the screen
// rectangles of the selected cells. Screen coordinates are pixels of the
// page each frame stands on.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrMath.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// The boxes are half-open: a handle centred at 100 takes the pixels 75 to 124.
constexpr int32_t kHandle = 25;  // half the handle boxes, pixels

// Null while there is no engine context, so each caller tests the result before it writes.
KrSelectionMarks* marks() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? &ctx->m_selectionMarks : nullptr;
}

// Clamps before narrowing: 40000 becomes 32767, where a plain cast would wrap to a negative
// number.
int16_t saturate16(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

KwpPage* pageOf(const KwpCell* c) {
  return c != nullptr && c->m_pFrame != nullptr ? c->m_pFrame->storedPage() : nullptr;
}

// Bit 0x10 of the table's flags marks mirrored columns. In such a table a block begins at its
// right edge, so the callers swap left and right on this answer.
bool rtlOf(const KwpCell* c) {
  const KwpTable* t = c != nullptr ? c->getTable() : nullptr;
  return t != nullptr && (t->m_nFlags & 0x10) != 0;
}

// The text frame holding the table frame's anchor line.
KwpFrame* holderOf(const KwpCell* c) {
  // Goes from the cell to its table frame, to the line that anchors the frame, to the frame that
  // owns the line. A gap at any step gives null, which orderEnds takes as "order unknown" for two
  // parts on one page.
  const KwpFrame* tf = c != nullptr ? c->getTableFrame() : nullptr;
  KwpLine* line = tf != nullptr ? tf->m_pAnchorLine : nullptr;
  return line != nullptr ? line->ownerFrame() : nullptr;
}

// Anchor first unless the focus comes first (by position in one part, by
// page, then by the order of their holding frames); false when the order
// cannot be told on one page.
bool orderEnds(KwpCell* anchor, KwpCell* focus, KwpCell** first, KwpCell** second) {
  *first = anchor;
  *second = focus;
  KwpTable* ta = anchor->getTable();
  KwpTable* tf = focus->getTable();
  if (ta == tf) {
    const bool rtl = rtlOf(anchor);
    // The higher cell comes first. At equal tops the left one does, or the right one in a mirrored
    // table: with tops equal and lefts 100 and 400, the cell at 400 leads when rtl is set.
    const bool focusFirst =
        focus->getTop() < anchor->getTop() ||
        (focus->getTop() == anchor->getTop() &&
         (rtl ? focus->getLeft() > anchor->getLeft() : focus->getLeft() < anchor->getLeft()));
    if (focusFirst) std::swap(*first, *second);
    return true;
  }
  KwpPage* pa = pageOf(anchor);
  KwpPage* pf = pageOf(focus);
  // A cell without a page counts as page 0. Two cells that both lack one therefore go on to the
  // comparison of their holders.
  const int32_t na = pa != nullptr ? pa->m_nPageNumber : 0;
  const int32_t nf = pf != nullptr ? pf->m_nPageNumber : 0;
  if (na != nf) {
    if (nf < na) std::swap(*first, *second);
    return true;
  }
  KwpFrame* ha = holderOf(anchor);
  KwpFrame* hf = holderOf(focus);
  if (ha == nullptr || hf == nullptr || ta->m_pFrame == nullptr || tf->m_pFrame == nullptr)
    return false;
  // Walks the owner's list forward from the focus's holder. Meeting the anchor's holder on the way
  // means the focus stands earlier, so the two are swapped. Holders with different owners are not
  // compared, and the anchor stays first.
  if (ha != hf && ha->m_pOwner == hf->m_pOwner && ha->m_pOwner != nullptr) {
    for (KwpFrame* f = hf->m_pOwner->next(hf); f != nullptr; f = hf->m_pOwner->next(f)) {
      if (f == ha) {
        std::swap(*first, *second);
        break;
      }
    }
  }
  return true;
}

KrPoint screenPoint(const KwpView& view, const KwpPage* page, int32_t x, int32_t y) {
  KrPoint p(x, y);
  view.docToScreenPoint(page, &p);
  return p;
}

// Both ends of the visible range count as visible; a frame without a page does not.
bool onVisiblePage(const KwpView& view, const KwpFrame* f) {
  const KwpPage* page = f != nullptr ? f->storedPage() : nullptr;
  if (page == nullptr) return false;
  return page->m_nPageNumber >= view.firstVisiblePage && page->m_nPageNumber <= view.lastVisiblePage;
}

}  // namespace

void KwpTableSelection::publishMarks() {
  // Both the drawing and blockScreenExtents depend on this record, so it has to be published again
  // after the block or its bounds change. mergeSelectedCells and splitCells do so once their new
  // block is in place.
  KrSelectionMarks* m = marks();
  if (m == nullptr) return;
  // Without a block the record is cleared, but a block whose ends are incomplete or cannot be
  // ordered leaves the record as it was.
  if (m_nBlock == 0) {
    m->clear();
    return;
  }
  KwpDoc* doc = document();
  if (doc == nullptr || m_pAnchorCell == nullptr || m_pFocusCell == nullptr ||
      m_pAnchorCell->getTable() == nullptr || m_pFocusCell->getTable() == nullptr ||
      m_pAnchorCell->m_pFrame == nullptr || m_pFocusCell->m_pFrame == nullptr) {
    return;
  }
  const KwpView& view = doc->m_view;
  KwpCell* first = nullptr;
  KwpCell* second = nullptr;
  if (!orderEnds(m_pAnchorCell, m_pFocusCell, &first, &second)) return;
  const bool rtl = rtlOf(first);
  const KrRect& fr = first->m_pFrame->m_rect;
  const KrRect& sr = second->m_pFrame->m_rect;
  // The block opens at the top corner on the reading side of the first cell and closes at the
  // opposite bottom corner of the second. Each corner is converted with its own page, since the
  // two cells may stand on different pages.
  const KrPoint a = screenPoint(view, pageOf(first), rtl ? fr.right : fr.left, fr.top);
  const KrPoint b = screenPoint(view, pageOf(second), rtl ? sr.left : sr.right, sr.bottom);
  m->put32(0, a.x);
  m->put32(4, a.y);
  m->put32(8, b.x);
  m->put32(12, b.y);
  // Bit 2 is what blockScreenExtents looks for. Of the old value just bit 0x1000 is kept: 0x1050
  // becomes 0x1002.
  m->put32(28, 2 | (m->get32(28) & 0x1000));
  // State 14 is set by hitTestEdgeHandles when a side or bottom handle is taken, so this branch
  // runs during such a drag.
  if (view.pointerState == 14) {
    m->put32(36, 2);
    // Taken from the frame rectangles before any conversion to the screen, so the view does not
    // enter into it. A distance of 14400 is written as 254.
    m->put32(20, KrMulDiv(std::abs(sr.right - fr.left), 254, 14400));
    m->put32(24, KrMulDiv(std::abs(sr.bottom - fr.top), 254, 14400));
    m->put32(44, a.x);
    m->put32(48, a.y);
    // Kind 3 is the side handle and moves across, so the drag supplies x and the block's closing
    // corner y. For the other kinds the drag supplies y.
    if (m_drag.kind == 3) {
      m->put32(52, view.docToScreenX(m_drag.page, m_drag.position));
      m->put32(56, b.y);
    } else {
      m->put32(52, b.x);
      m->put32(56, view.docToScreenY(m_drag.page, m_drag.position));
    }
  } else {
    m->put32(36, 0);
  }
  // The side and bottom handles need a rectangular block, and they are withheld during a corner
  // drag, which is gesture 3. Zeroing offset 176 also drops the 0x1000 bit that the other branch
  // carries over.
  if (!isRectangular() || m_drag.gesture == 3) {
    m->put8(148, 0);
    m->put32(160, 0);
    m->put32(176, 0);
  } else {
    const KwpFrame* ftf = first->getTableFrame();
    const KwpFrame* stf = second->getTableFrame();
    if (ftf != nullptr && stf != nullptr) {
      // m_rect is measured from the table frame, so the frame's own left is added to reach page
      // coordinates.
      const int32_t hx = ftf->m_rect.left + (rtl ? m_rect.left : m_rect.right);
      const KrPoint top = screenPoint(view, pageOf(first), hx, fr.top);
      int32_t yb = m_rect.bottom - partOffset(second->getTable()) + ftf->m_rect.top;
      // A block that runs on past the first part is cut at that part's bottom, which keeps the
      // side handle on the first cell's page. A computed 1000 with a frame bottom of 800 gives
      // 800.
      yb = std::min(yb, ftf->m_rect.bottom);
      const int32_t ybs = view.docToScreenY(pageOf(first), yb);
      m->put8(148, 2);
      m->put32(152, top.x);
      // Halfway down the visible side: a top at 200 and a bottom at 500 put the handle at 350.
      m->put32(156, top.y + (ybs - top.y) / 2);
      // Read before offset 176 is rewritten below, because both handles take their 0x1000 bit from
      // this one old value.
      const int32_t bottomKind = m->get32(176);
      m->put32(160, (bottomKind & 0x1000) != 0 ? 0x1002 : 2);
      const int32_t bx = m_rect.left + stf->m_rect.left + (m_rect.right - m_rect.left) / 2;
      const KrPoint bottom = screenPoint(view, pageOf(second), bx, sr.bottom);
      m->put32(168, bottom.x);
      m->put32(172, bottom.y);
      m->put32(176, (bottomKind & 0x1000) != 0 ? 0x1002 : 2);
    }
  }
  m->put32(124, countVisibleSelected());
}

// The stroke shares offsets 0 to 12 and 28 with the cell block, so publishing one replaces the
// other. None of the kinds written here has bit 2, so blockScreenExtents answers 0 until
// publishMarks runs again.
void KwpTableSelection::publishPenStroke() {
  KrSelectionMarks* m = marks();
  KwpDoc* doc = document();
  if (m == nullptr || doc == nullptr || m_pPenStroke == nullptr) return;
  const KwpView& view = doc->m_view;
  if (view.pointerState != 3 && view.pointerState != 4) return;
  // A stroke inside a known table belongs to that table's page; any other stroke is placed on page
  // 1.
  KwpPage* page = m_pCurrentTable != nullptr && m_nCurrentTableId >= 0 && m_pCurrentTable->m_pFrame != nullptr
                      ? m_pCurrentTable->m_pFrame->storedPage()
                      : doc->getPageAt(1);
  if (page == nullptr) return;
  const KrPoint a = screenPoint(view, page, m_pPenStroke->x1, m_pPenStroke->y1);
  const KrPoint b = screenPoint(view, page, m_pPenStroke->x2, m_pPenStroke->y2);
  m->put32(0, a.x);
  m->put32(4, a.y);
  m->put32(8, b.x);
  m->put32(12, b.y);
  m->put8(348, 1);
  int32_t kind = 0;
  switch (m_pPenStroke->mode) {
    case 1:
      kind = m_pCurrentTable != nullptr ? 0x20 : 0x50;
      break;
    case 0:
      kind = 0x30;
      break;
    case 2:
      kind = 0x40;
      break;
    default:
      break;
  }
  m->put32(28, kind);
}

// Works from an already published block: without bit 2 at offset 28 it gives up. The caller
// provides room for eight values, and they stay untouched when the result is 0.
int32_t KwpTableSelection::blockScreenExtents(int32_t* out) {
  KrSelectionMarks* m = marks();
  KwpDoc* doc = document();
  if (out == nullptr || m == nullptr || doc == nullptr || (m->get32(28) & 0x02) == 0 ||
      m_pAnchorCell == nullptr || m_pFocusCell == nullptr || m_pAnchorCell->getTable() == nullptr ||
      m_pFocusCell->getTable() == nullptr || m_pAnchorCell->m_pFrame == nullptr ||
      m_pFocusCell->m_pFrame == nullptr) {
    return 0;
  }
  KwpCell* first = nullptr;
  KwpCell* second = nullptr;
  if (!orderEnds(m_pAnchorCell, m_pFocusCell, &first, &second)) return 0;
  // The same page with the anchor's holder after the focus's: no answer.
  if (first == m_pFocusCell && pageOf(first) == pageOf(second) &&
      m_pAnchorCell->getTable() != m_pFocusCell->getTable()) {
    return 0;
  }
  const KwpView& view = doc->m_view;
  const bool rtl = rtlOf(first);
  const KrRect& fr = first->m_pFrame->m_rect;
  const KrRect& sr = second->m_pFrame->m_rect;
  const KrPoint a = screenPoint(view, pageOf(first), rtl ? fr.right : fr.left, fr.top);
  const KrPoint b = screenPoint(view, pageOf(second), rtl ? sr.left : sr.right, sr.bottom);
  KrRect at = m_pAnchorCell->getTableFrame()->m_rect;
  view.docToScreenRect(m_pAnchorCell->getTableFrame()->storedPage(), &at);
  KrRect ft = m_pFocusCell->getTableFrame()->m_rect;
  view.docToScreenRect(m_pFocusCell->getTableFrame()->storedPage(), &ft);
  // The first four values span the table across and the block down, the last four the block across
  // and the table down. In a mirrored table out[4] is the block's right edge, so it can be greater
  // than out[6].
  out[0] = at.left;
  out[1] = a.y;
  out[2] = at.right;
  out[3] = b.y;
  out[4] = a.x;
  out[5] = at.top;
  out[6] = b.x;
  out[7] = ft.bottom;
  return 1;
}

// A hit is more than an answer: it fills the handle record and starts the drag. The focus corner
// is tried first, so it wins where the two boxes overlap. Code 5 stands for the focus end and 4
// for the anchor end.
int32_t KwpTableSelection::hitTestCornerHandles(KwpHandleHit* hit) {
  KwpDoc* doc = document();
  if (hit == nullptr || doc == nullptr || m_nBlock == 0 || m_rings.empty()) return 0;
  if (m_pFocusCell == nullptr || m_pFocusCell->m_pFrame == nullptr ||
      m_pFocusCell->getTable() == nullptr) {
    return 0;
  }
  KwpView& view = doc->m_view;
  auto inBox = [&](int32_t cx, int32_t cy) {
    return hit->x >= cx - kHandle && hit->x < cx + kHandle && hit->y >= cy - kHandle &&
           hit->y < cy + kHandle;
  };
  const bool rtl = rtlOf(m_pFocusCell);
  KrRect f = m_pFocusCell->m_pFrame->m_rect;
  view.docToScreenRect(m_pFocusCell->getTableFrame()->storedPage(), &f);
  bool found = false;
  if (inBox(rtl ? f.left : f.right, f.bottom)) {
    hit->frame = m_pFocusCell->m_pFrame;
    hit->kind = 21;
    hit->code = 5;
    found = true;
  } else if (m_pAnchorCell != nullptr && m_pAnchorCell->m_pFrame != nullptr &&
             m_pAnchorCell->getTableFrame() != nullptr) {
    KrRect a = m_pAnchorCell->m_pFrame->m_rect;
    view.docToScreenRect(m_pAnchorCell->getTableFrame()->storedPage(), &a);
    if (inBox(rtlOf(m_pAnchorCell) ? a.right : a.left, a.top)) {
      hit->frame = m_pAnchorCell->m_pFrame;
      hit->kind = 21;
      hit->code = 4;
      found = true;
    }
  }
  if (!found) return 0;
  // Gesture 3 makes publishMarks leave out the side and bottom handles. The old pointer state is
  // saved before it is overwritten.
  m_drag.gesture = 3;
  m_drag.kind = 1;
  view.prevPointerState = view.pointerState;
  view.pointerState = 19;
  return 1;
}

// Tries the side handle on the last cell of the first row, then the bottom handle on the last cell
// of the last row. A hit sets up m_drag and puts the pointer in state 14, which makes publishMarks
// write the drag's size.
int32_t KwpTableSelection::hitTestEdgeHandles(KwpHandleHit* hit) {
  KwpDoc* doc = document();
  if (hit == nullptr || doc == nullptr || m_nBlock == 0 || m_rings.empty()) return 0;
  // A decrypted copy of an encrypted source is not resized by handles.
  if ((doc->m_state[0] & 0x40) != 0 || !isRectangular()) return 0;
  KwpView& view = doc->m_view;
  KwpObjRing* firstRing = m_rings.front();
  KwpObjNode* lastOfFirst = firstRing->lastNode();
  KwpFrame* F = lastOfFirst != nullptr ? lastOfFirst->item : nullptr;
  if (F != nullptr && F->m_pCell != nullptr && F->m_pCell->getTableFrame() != nullptr) {
    const KwpFrame* tf = F->m_pCell->getTableFrame();
    KrRect sel = m_rect;
    sel.offset(tf->m_rect.left, tf->m_rect.top);
    view.docToScreenRect(tf->storedPage(), &sel);
    KrRect fr = F->m_rect;
    view.docToScreenRect(tf->storedPage(), &fr);
    const bool rtl = rtlOf(F->m_pCell);
    // Half the block's height below the first row's top: a top at 200 and a height of 300 centre
    // the box at 350. The test also cuts the box at the block's bottom, so a low block gets no
    // hits beneath it.
    const int32_t c = fr.top + (sel.bottom - sel.top) / 2;
    const int32_t ex = rtl ? fr.left : fr.right;
    if (hit->y >= c - kHandle && hit->y < std::min(c + kHandle, sel.bottom) &&
        hit->x >= ex - kHandle && hit->x < ex + kHandle) {
      hit->kind = 17;
      m_drag.kind = 3;
      m_drag.mode = 0;
      // An edge between two columns gives scope 2, the table's outer edge scope 0.
      const bool inside = rtl ? F->m_pCell->getLeft() > tf->m_rect.left
                              : F->m_pCell->getRight() < tf->m_rect.right;
      m_drag.scope = inside ? 2 : 0;
      hit->frame = F;
      // In a mirrored table the next cell lies to the left. When its right edge meets this cell's
      // left edge, the dragged border is reported as that neighbour's.
      if (rtl && F->m_pCell->m_pNext != nullptr && F->m_pCell->m_pNext->m_pFrame != nullptr &&
          F->m_pCell->m_pNext->getRight() == F->m_pCell->getLeft()) {
        hit->frame = F->m_pCell->m_pNext->m_pFrame;
      }
      view.prevPointerState = view.pointerState;
      view.pointerState = 14;
      return 1;
    }
  }
  KwpObjNode* lastNode = m_rings.back()->lastNode();
  KwpFrame* G = lastNode != nullptr ? lastNode->item : nullptr;
  if (G == nullptr || G->m_pCell == nullptr || G->m_pCell->getTableFrame() == nullptr) return 0;
  const KwpFrame* gtf = G->m_pCell->getTableFrame();
  KrRect sel = m_rect;
  // Taking off the part's offset brings the block's bounds to the part that holds the last row,
  // whose frame and page are used for the conversion.
  sel.offset(gtf->m_rect.left, gtf->m_rect.top - partOffset(G->m_pCell->getTable()));
  view.docToScreenRect(gtf->storedPage(), &sel);
  KrRect gr = G->m_rect;
  view.docToScreenRect(gtf->storedPage(), &gr);
  const int32_t mid = (sel.left + sel.right) / 2;
  // The box is narrowed to the block: a block from 100 to 130 has its middle at 115, and the box
  // 90 to 140 shrinks to 100 to 130.
  const int32_t x0 = std::max(mid - kHandle, sel.left), x1 = std::min(mid + kHandle, sel.right);
  if (hit->x >= x0 && hit->x < x1 && hit->y >= gr.bottom - kHandle && hit->y < gr.bottom + kHandle) {
    hit->kind = 19;
    hit->frame = G;
    m_drag.kind = 2;
    m_drag.mode = 0;
    view.prevPointerState = view.pointerState;
    view.pointerState = 14;
    return 1;
  }
  return 0;
}

// The capacity counts 16-bit values while the result counts rectangles. Room for 10 values holds
// two rectangles and the third ends the call, so a rectangle is not written in part.
int32_t KwpTableSelection::selectedCellRects(int16_t* out, int32_t capacity) {
  KwpDoc* doc = document();
  if (out == nullptr || capacity < 1 || m_nBlock == 0 || doc == nullptr || m_rings.empty()) return 0;
  const KwpView& view = doc->m_view;
  int32_t n = 0;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* node = ring->firstNode(); node != nullptr; node = ring->nextNode(node)) {
      KwpFrame* f = node->item;
      if (f == nullptr || !onVisiblePage(view, f)) continue;
      if ((n + 1) * 4 > capacity) return n;
      KrRect r = f->m_rect;
      view.docToScreenRect(f->storedPage(), &r);
      // Saturated: a wrapped coordinate would put the mark on the wrong side.
      out[n * 4 + 0] = saturate16(r.left);
      out[n * 4 + 1] = saturate16(r.top);
      out[n * 4 + 2] = saturate16(r.right);
      out[n * 4 + 3] = saturate16(r.bottom);
      ++n;
    }
  }
  return n;
}

// Uses the same page test as selectedCellRects, so four times this count is enough capacity for
// that call while the selection and view stay unchanged.
int32_t KwpTableSelection::countVisibleSelected() {
  KwpDoc* doc = document();
  if (m_nBlock == 0 || doc == nullptr || m_rings.empty()) return 0;
  int32_t n = 0;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* node = ring->firstNode(); node != nullptr; node = ring->nextNode(node))
      n += onVisiblePage(doc->m_view, node->item) ? 1 : 0;
  }
  return n;
}
