// The ends of object drags: the selection moved (by a drag or the arrow
// keys), resized about the fixed handle or turned, each as one undo step
// that puts back the frames' rectangles, angles and flips.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrGeometry.h"

#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/undo/KwpUndoObjects.h"
#include "kwp/layout/KwpFrameBuild.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpContinuedTables.h"
#include "kwp/layout/KwpWrap.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

// A resized table keeps 214 twips for each of its columns and rows; one
// already smaller is not grown by a shrinking drag.
constexpr int32_t kTableCellFloor = 214;

void keepTableFloor(const KwpFrame* frame, const KrRect& old, KrRect* r) {
  const KwpTable* t = frame != nullptr ? frame->table() : nullptr;
  if (frame == nullptr || frame->m_nType != kKwpFrameTable || t == nullptr) return;
  const int32_t rows = t->getRowCount();
  int32_t columns = 0;
  for (int32_t i = 0; i < rows; ++i) {
    if (const KwpRow* row = t->getRowAt(i)) columns = std::max(columns, row->getCellCount());
  }
  const int64_t minW = std::min<int64_t>(int64_t(kTableCellFloor) * columns, old.right - old.left);
  const int64_t minH = std::min<int64_t>(int64_t(kTableCellFloor) * rows, old.bottom - old.top);
  if (r->right - r->left < minW) r->right = static_cast<int32_t>(r->left + minW);
  if (r->bottom - r->top < minH) r->bottom = static_cast<int32_t>(r->top + minH);
}

bool isLocked(const KwpFrame* f) { return (f->m_nFlags2 & 0x20) != 0; }

bool undoAllowed() {
  const KwpEnvState* env = KwpEnvState::current();
  return env == nullptr || env->m_bUndoOff == 0;
}

// Records the ring's geometry before a change; false when the record could
// not be made (the change then goes on without it and the history, which
// would no longer fit the document, is dropped).
void recordGeometry(KwpDoc* doc, KwpObjRing* ring, int32_t kind) {
  if (doc == nullptr || !undoAllowed()) return;
  // The connectors that follow the ring are part of the step.
  KwpObjRing set;
  set.appendAll(ring);
  doc->m_view.collectAttachedConnectors(ring, &set);
  KwpUndoFrameGeometry* rec = KwpUndoCaptureFrames(&set);
  set.clear(false);
  if (rec == nullptr || !doc->m_undo.record(kind, rec)) doc->m_undo.resetUndoData();
}

// Whether a nudge step records every frame of the selection (as frames
// of its own, not as group members).
bool nudgeStepHolds(const KwpUndoEntry* top, const KwpObjRing* ring) {
  if (top == nullptr || top->kind != kKwpUndoObjectMove) return false;
  const auto* rec = dynamic_cast<const KwpUndoFrameGeometry*>(top->record);
  if (rec == nullptr) return false;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item == nullptr) continue;
    const int32_t id = n->item->m_nId;
    const bool held = std::any_of(rec->frames.begin(), rec->frames.end(),
                                  [id](const KwpUndoFrameGeo& g) { return g.member == 0 && g.frameId == id; });
    if (!held) return false;
  }
  return true;
}

int32_t clampTo(int64_t v, int32_t lo, int32_t hi) {
  return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v);
}

int32_t truncScaled(int32_t length, float scale) {
  double v = static_cast<double>(length) * scale;
  if (std::isnan(v)) return 0;
  constexpr double kLimit = 1 << 28;
  v = v > kLimit ? kLimit : v < -kLimit ? -kLimit : v;
  // A factor taken from a size gives that size back, float rounding aside.
  const double nearest = std::round(v);
  return static_cast<int32_t>(std::fabs(v - nearest) < 1e-3 ? nearest : v);
}

void scaleMembers(KwpDoc* doc, KwpFrame* group, const KrRect& oldRect, const KrRect& newRect,
                  float sx, float sy, int32_t depth);

// A frame takes a new rectangle: its shape follows, its text is laid out
// again, a group scales its members with it, a table its cells.
void applyRect(KwpDoc* doc, KwpFrame* f, const KrRect& r, float sx, float sy, int32_t depth) {
  const KrRect old = f->m_rect;
  const bool sameSize = r.right - r.left == old.right - old.left && r.bottom - r.top == old.bottom - old.top;
  if (sameSize || f->m_nType != kKwpFrameTable || !KwpTable::scaleToRect(f, r, false))
    f->setRect(r.left, r.top, r.right, r.bottom, true);
  if (f->isGroup()) scaleMembers(doc, f, old, r, sx, sy, depth + 1);
  // A chart keeps a picture of itself: at the new size it is taken again.
  if (!sameSize) {
    if (auto* chart = dynamic_cast<KwpChartFrame*>(f)) chart->markCacheDirty();
  }
  if (f->linkedText() != nullptr) KwpLayout::relayoutLinkedFrames(doc, f, false);
  f->releaseCache(1, 0);
}

// Members keep their place along the group's own axes: a member's centre
// is laid off from the new group's turned top-left and bottom-right corners
// by its distances from the old ones, scaled, and the two places meet half
// way; its size scales by the factors' magnitudes.
void scaleMembers(KwpDoc* doc, KwpFrame* group, const KrRect& oldRect, const KrRect& newRect,
                  float sx, float sy, int32_t depth) {
  KwpFrameList* members = group->memberList();
  if (members == nullptr || depth > 64) return;
  const double ax = std::fabs(sx), ay = std::fabs(sy);
  const double a = NormalizeAngle360(group) * 3.14159265358979323846 / 180.0;
  const double ux = std::cos(a), uy = std::sin(a);  // the group's x axis on the page
  const double vx = -uy, vy = ux;                     // and its y axis
  struct Corner {
    double x, y;
  };
  auto turned = [&](const KrRect& r, bool topLeft) {
    const double cx = (double(r.left) + r.right) / 2, cy = (double(r.top) + r.bottom) / 2;
    const double dx = (topLeft ? r.left : r.right) - cx, dy = (topLeft ? r.top : r.bottom) - cy;
    return Corner{cx + ux * dx + vx * dy, cy + uy * dx + vy * dy};
  };
  const Corner oldTL = turned(oldRect, true), oldBR = turned(oldRect, false);
  const Corner newTL = turned(newRect, true), newBR = turned(newRect, false);
  auto laidOff = [&](const Corner& from, const Corner& to, double px, double py) {
    const double along = ((px - from.x) * ux + (py - from.y) * uy) * ax;
    const double across = ((px - from.x) * vx + (py - from.y) * vy) * ay;
    return Corner{to.x + along * ux + across * vx, to.y + along * uy + across * vy};
  };
  for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
    const KrRect& r = m->m_rect;
    const double px = (double(r.left) + r.right) / 2, py = (double(r.top) + r.bottom) / 2;
    const Corner p1 = laidOff(oldTL, newTL, px, py), p2 = laidOff(oldBR, newBR, px, py);
    const double cx = (p1.x + p2.x) / 2, cy = (p1.y + p2.y) / 2;
    const double hw = (r.right - r.left) * ax / 2.0, hh = (r.bottom - r.top) * ay / 2.0;
    auto whole = [](double v) {
      return static_cast<int32_t>(std::llround(std::clamp(v, -double(1 << 28), double(1 << 28))));
    };
    const KrRect n(whole(cx - hw), whole(cy - hh), whole(cx + hw), whole(cy + hh));
    if (sx < 0) m->setFlipH(!m->isFlippedH());
    if (sy < 0) m->setFlipV(!m->isFlippedV());
    // A member text box takes the size it is given, not its text's.
    if (m->isTextBearing()) m->m_nFlags3 = static_cast<uint8_t>(m->m_nFlags3 & ~0x10);
    applyRect(doc, m, n, sx, sy, depth);
  }
}

}  // namespace

void KwpView::moveSelection(KwpPage* page, KwpObjRing* ring, KrPoint* offset, bool clamp) {
  if (m_pDoc == nullptr || ring == nullptr || offset == nullptr) return;
  const int32_t dx = static_cast<int32_t>(
      clampTo(toTwips(offset->x, scaleX()), -(1 << 28), 1 << 28));
  const int32_t dy = static_cast<int32_t>(
      clampTo(toTwips(offset->y, scaleY()), -(1 << 28), 1 << 28));
  *offset = KrPoint(dx, dy);
  // Text that flows round a moved object flows again: the lines anchoring
  // wrapping frames wait for layout, and floating frames take the
  // paragraph under them as their anchor (tested only on a page with text
  // and for at most 100 frames).
  bool wraps = false;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr && !wraps; n = ring->nextNode(n))
    wraps = n->item != nullptr && KwpLayout::frameWrapMode(n->item) != 0;
  if (wraps) KwpLayout::markAnchorTextPending(m_pDoc, ring);
  KwpPage* textPage = page != nullptr ? page : (ring->firstItem() != nullptr ? ring->firstItem()->m_pPage : nullptr);
  const bool testAnchors = textPage != nullptr && textPage->getFirstTextLine() != nullptr && ring->getCount() <= 100;
  bool anchorMoved = false;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || isLocked(f)) continue;
    KwpPage* target = page != nullptr ? page : f->m_pPage;
    const KwpPage* before = f->m_pPage;
    int64_t l = static_cast<int64_t>(f->m_rect.left) + dx, t = static_cast<int64_t>(f->m_rect.top) + dy;
    int64_t r = static_cast<int64_t>(f->m_rect.right) + dx, b = static_cast<int64_t>(f->m_rect.bottom) + dy;
    if (clamp && target != nullptr) {
      // Kept on the page: the edges past it are cut off.
      const int32_t w = target->getWidth(), h = target->getHeight();
      l = clampTo(l, 0, w);
      t = clampTo(t, 0, h);
      r = clampTo(r, 0, w);
      b = clampTo(b, 0, h);
      // A frame pushed wholly past an edge keeps one twip on the page.
      if (r <= l) {
        if (l >= w && w >= 1) l = w - 1;
        r = l + 1;
      }
      if (b <= t) {
        if (t >= h && h >= 1) t = h - 1;
        b = t + 1;
      }
    }
    KwpLayout::invalidateFrame(m_pDoc, f);
    KwpLayout::moveFrameTo(m_pDoc, target, f, static_cast<int32_t>(l), static_cast<int32_t>(t),
                           false);
    if (f->m_rect.right != r || f->m_rect.bottom != b)
      applyRect(m_pDoc, f, KrRect(f->m_rect.left, f->m_rect.top, static_cast<int32_t>(r),
                                  static_cast<int32_t>(b)),
                1.0f, 1.0f, 0);
    f->releaseCache(1, 0);
    KwpLayout::invalidateFrame(m_pDoc, f);
    if (!f->isInline()) {
      if ((f->m_pPage != before || (testAnchors && f->anchorsInBody() && f->isAnchorStale())) && f->reanchor(nullptr) == 1)
        anchorMoved = true;
      f->computeAnchorOffsets();
    }
  }
  commitConnectors(ring, true);
  if (anchorMoved || wraps) KwpLayout::relayoutForObjects(m_pDoc, ring);
  redrawKind = 1;
  m_pDoc->setModified(true);
}

// The offset a move drag released at point gives the selection: from the
// press, snapped to other objects and kept on the page; the drag's guides
// are dropped.
KrPoint KwpView::settleDragOffset(KwpObjRing* ring, const KrPoint& point) {
  const KwpViewEnv& env = KwpViewEnv::current();
  KrPoint offset(clampTo(static_cast<int64_t>(point.x) - env.pressPoint.x, -(1 << 28), 1 << 28),
                 clampTo(static_cast<int64_t>(point.y) - env.pressPoint.y, -(1 << 28), 1 << 28));
  snapMoveToObjects(ring, false, &offset, false);
  keepMoveOnPage(ring, &offset);
  pendingRectCount = 0;
  alignTargets.clear(false);
  return offset;
}

namespace {

// Whether a move of the ring by (dx, dy) twips is refused: a floating
// frame whose corner would land in the text of a table cell narrower than
// itself, or a table whose corner would lie strictly inside another
// floating table of its page.
bool moveRefused(KwpDoc* doc, KwpObjRing* ring, KwpPage* target, int64_t dx, int64_t dy) {
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    const KwpFrame* f = n->item;
    if (f == nullptr || isLocked(f) || f->isInline() || f->m_pPage == nullptr) continue;
    KwpPage* page = target != nullptr ? target : f->m_pPage;
    const int64_t x = f->m_rect.left + dx, y = f->m_rect.top + dy;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
    // The text under the moved corner: a cell's (of a table other than the
    // moved one) when a table lies there.
    const KwpFrame* holder = doc->m_view.textFrameAtPoint(
        page, f, KrPoint(static_cast<int32_t>(x), static_cast<int32_t>(y)), false, true);
    const KwpCell* cell = holder != nullptr && holder->m_nType == kKwpFrameCell ? holder->m_pCell : nullptr;
    if (cell != nullptr && cell->getTableFrame() != f &&
        int64_t{holder->m_rect.right} - holder->m_rect.left < int64_t{f->m_rect.right} - f->m_rect.left) {
      return true;
    }
    if (f->m_nType != kKwpFrameTable) continue;
    const KwpFrameList& frames = doc->m_floatFrames;
    for (const KwpFrame* g = frames.first(); g != nullptr; g = frames.next(g)) {
      if (g == f || g->m_nType != kKwpFrameTable || g->isInline() || g->m_pPage != page) continue;
      if (x > g->m_rect.left && x < g->m_rect.right && y > g->m_rect.top && y < g->m_rect.bottom) return true;
    }
  }
  return false;
}

}  // namespace

void KwpView::commitMove(const KrPoint& point, bool record) {
  if (m_pDoc == nullptr) return;
  KwpObjRing* ring = &m_pDoc->m_selFrames;
  KwpFrame* first = ring->firstItem();
  if (first == nullptr) return;
  // The page the pointer let go on (a slide document keeps the frame's
  // own); off every page, the point is pulled one pixel inside the frame's
  // page.
  KwpPage* from = first->m_pPage;
  KwpPage* target = from;
  KrPoint at = point;
  const int32_t format = KrGetFileFormat();
  // (With one page shown at a time the frame's page is the one shown.)
  if (from != nullptr && format != 11 && format != 20 && (layoutFlags & 2) != 0) {
    target = findPageAtPoint(at.x, at.y, true, nullptr, true);
    if (target == nullptr) {
      KrRect bounds(0, 0, from->getWidth(), from->getHeight());
      docToScreenRect(from, &bounds);
      at.x = std::clamp(at.x, bounds.left + 1, std::max(bounds.left + 1, bounds.right - 1));
      at.y = std::clamp(at.y, bounds.top + 1, std::max(bounds.top + 1, bounds.bottom - 1));
      target = findPageAtPoint(at.x, at.y, true, nullptr, true);
      if (target == nullptr) target = from;
    }
  }
  KrPoint offset;
  if (target == from) {
    offset = settleDragOffset(ring, at);
  } else {
    // Onto another page: the press is carried to that page's screen place
    // (kept on the new page by the move itself).
    KrPoint press = KwpViewEnv::current().pressPoint;
    screenToDocPoint(from, &press);
    docToScreenPoint(target, &press);
    offset = KrPoint(clampTo(static_cast<int64_t>(at.x) - press.x, -(1 << 28), 1 << 28),
                     clampTo(static_cast<int64_t>(at.y) - press.y, -(1 << 28), 1 << 28));
    // Snapped and kept whole on the new page, as a move on their own page
    // is on theirs.
    snapMoveToObjects(ring, false, &offset, false, target);
    keepMoveOnPage(ring, &offset, target);
    pendingRectCount = 0;
    alignTargets.clear(false);
  }
  if (offset.x == 0 && offset.y == 0 && target == from) return;
  // A refused move changes nothing and records nothing.
  if (moveRefused(m_pDoc, ring, target, toTwips(offset.x, scaleX()), toTwips(offset.y, scaleY()))) return;
  if (record) recordGeometry(m_pDoc, ring, kKwpUndoObjectMove);
  moveSelection(target, ring, &offset, true);
  if (target != from && from != nullptr) {
    from->setImagesStale(true);
    m_pDoc->requestRedraw(nullptr, false);
  }
}

void KwpView::nudgeSelection(int32_t key) {
  if (m_pDoc == nullptr) return;
  KwpFrame* first = m_pDoc->m_selFrames.firstItem();
  if (first == nullptr || first->m_pPage == nullptr) return;
  KrPoint offset(0, 0);
  switch (key) {
    case 37: offset.x = -1; break;
    case 38: offset.y = -1; break;
    case 39: offset.x = 1; break;
    case 40: offset.y = 1; break;
    default: return;
  }
  // While a picture is cropped the keys move the crop rectangle over it,
  // as a move drag does; the picture stays and the cut waits for the
  // crop's commit.
  if (cropMode != 0) {
    if (cropFrame == nullptr || cropFrame->m_pPage == nullptr) return;
    const KrRect moved = movedCropRect(KrPoint(0, 0), offset);
    if (moved == cropCutRect) return;
    cropCutRect = moved;
    redrawKind = 1;
    return;
  }
  // At the page's edge the nudge is nothing: no step, no redraw.
  keepMoveOnPage(&m_pDoc->m_selFrames, &offset);
  if (offset.x == 0 && offset.y == 0) return;
  // Nudges in a row are one step: while the step of the first is still the
  // provisional top of the history (nothing recorded, undone or redone
  // since) and holds every selected frame, it already keeps where they
  // stood before the row began.
  if (undoAllowed()) {
    KwpUndoManager& undo = m_pDoc->m_undo;
    if (!(undo.provisionalTop() && nudgeStepHolds(undo.topUndo(), &m_pDoc->m_selFrames))) {
      KwpObjRing set;
      set.appendAll(&m_pDoc->m_selFrames);
      collectAttachedConnectors(&m_pDoc->m_selFrames, &set);
      KwpUndoFrameGeometry* rec = KwpUndoCaptureFrames(&set);
      set.clear(false);
      // (The step of an earlier row of nudges of other frames stays a step
      // of its own.)
      undo.settleProvisionalTop();
      if (rec == nullptr || !undo.push(kKwpUndoObjectMove, rec)) undo.resetUndoData();
    }
  }
  moveSelection(first->m_pPage, &m_pDoc->m_selFrames, &offset, true);
}

void KwpView::applyResize(KwpObjRing* ring, float scaleX, float scaleY) {
  if (m_pDoc == nullptr || ring == nullptr) return;
  const int32_t anchor = KwpViewEnv::current().anchorCode;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || isLocked(f)) continue;
    // A text frame given its size by hand no longer grows with its text
    // (the next layout would give it back the text's size).
    if (f->isTextBearing()) f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 & ~0x10);
    if (scaleX < 0) f->setFlipH(!f->isFlippedH());
    if (scaleY < 0) f->setFlipV(!f->isFlippedV());
    KrRect base = f->m_rect;
    // A side of 0 is lengthened first so that the scaled size keeps its shape.
    if (base.right == base.left) base.bottom += 1;
    if (base.bottom == base.top) base.right += 1;
    int32_t w = truncScaled(base.right - base.left, scaleX);
    int32_t h = truncScaled(base.bottom - base.top, scaleY);
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    KrRect r = rectForAnchoredSize(f->m_rect, NormalizeAngle360(f), anchor, w, h);
    r.normalize();
    KwpLayout::invalidateFrame(m_pDoc, f);
    applyRect(m_pDoc, f, r, scaleX, scaleY, 0);
    KwpLayout::invalidateFrame(m_pDoc, f);
    // A floating frame takes its anchor and its offsets from it again for
    // the corner that moved, or the next layout of its paragraph would put
    // it back (a picture being cropped keeps them until the crop ends).
    if (!f->isInline() && cropMode == 0) {
      if (f->anchorsInBody() && f->isAnchorStale()) f->reanchor(nullptr);
      f->computeAnchorOffsets();
    }
  }
  resizeScaleX = 1.0f;
  resizeScaleY = 1.0f;
  m_pDoc->setModified(true);
  commitConnectors(ring, false);
}

void KwpView::commitResize(KwpObjRing* ring, bool record) {
  if (m_pDoc == nullptr || ring == nullptr || ring->firstItem() == nullptr) return;
  if (record && cropMode == 0) recordGeometry(m_pDoc, ring, kKwpUndoObjectResize);
  applyResize(ring, resizeScaleX, resizeScaleY);
  // The grid snapping works with the grabbed handle: the anchor's opposite.
  KwpViewEnv& env = KwpViewEnv::current();
  KwpFrame* f = ring->firstItem();
  const int32_t anchor = env.anchorCode == 11 ? savedAnchorCode : env.anchorCode;
  // The handle point goes to the corner of the new screen rectangle that
  // the grid snapping starts from.
  if (f->m_pPage != nullptr && anchor >= 2 && anchor <= 9) {
    KrRect s = f->m_rect;
    docToScreenRect(f->m_pPage, &s);
    const KrPoint corners[] = {KrPoint(s.left, s.bottom), KrPoint(s.right, s.top),
                               KrPoint(s.left, s.top),    KrPoint(s.right, s.bottom),
                               KrPoint(s.right, s.bottom), KrPoint(s.left, s.bottom),
                               KrPoint(s.left, s.top),    KrPoint(s.right, s.top)};
    env.anchorPoint = corners[anchor - 2];
  }
  env.anchorCode = static_cast<uint8_t>(oppositeHandle(anchor));
  if (getOption(9) != 0 && ring->getCount() == 1 && f->m_pPage != nullptr && !isLocked(f)) {
    KrRect r = f->m_rect;
    if (snapRectToGrid(f->m_pPage, &r, false) != 0 && !(r == f->m_rect)) {
      KwpLayout::invalidateFrame(m_pDoc, f);
      applyRect(m_pDoc, f, r, 1.0f, 1.0f, 0);
      KwpLayout::invalidateFrame(m_pDoc, f);
    }
  }
  if (ring->getCount() == 1 && f->m_pPage != nullptr && !isLocked(f)) {
    KrRect r = f->m_rect;
    if (snapResizeToObjects(f->m_pPage, &r) && !(r == f->m_rect)) {
      KwpLayout::invalidateFrame(m_pDoc, f);
      applyRect(m_pDoc, f, r, 1.0f, 1.0f, 0);
      KwpLayout::invalidateFrame(m_pDoc, f);
    }
  }
  pendingRectCount = 0;
  alignTargets.clear(false);
  // An object in the text line takes its new room in the text around its
  // anchor; a floating one has its page drawn again.
  if (f->isInline()) {
    KwpLayout::relayoutAnchor(m_pDoc, f, false);
  } else {
    if (KwpPage* page = f->getPage()) page->setImagesStale(true);
    m_pDoc->requestRedraw(nullptr, false);
  }
  // A table in the text line that the relayout left continued across lines
  // is no longer the object that was selected, nor one its undo step could
  // put back.
  if (f->isInline() && f->m_nType == kKwpFrameTable && f->m_pAnchorLine != nullptr &&
      KwpLayout::isInContinuedTable(m_pDoc, f->m_pAnchorLine, f->m_nAnchorIndex + 1) != 0) {
    clearSelection();
    m_pDoc->m_undo.resetUndoData();
  }
  redrawKind = 1;
}

void KwpView::rotateSelection(KwpObjRing* ring, int32_t delta) {
  if (m_pDoc == nullptr || ring == nullptr) return;
  const int32_t d = delta % 360;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || isLocked(f)) continue;
    // A turned text frame no longer grows with its text.
    const uint8_t t = f->m_nType;
    if (t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
        t == kKwpFrameHeader || t == kKwpFrameFooter) {
      f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 & ~0x10);
    }
    // Every frame of the turn is shown as touched, also one that cannot
    // turn; tables and the second group kind keep their angle.
    f->setHighlight(true);
    if (f->isRotatable() && t != kKwpFrameTable && t != kKwpFrameGroup2) {
      KwpLayout::invalidateFrame(m_pDoc, f);
      f->setRotation((NormalizeAngle360(f) + d + 360) % 360);
      if (f->m_nType == kKwpFrameGroup) {
        const KrPoint c = f->m_rect.center();
        processFrame(f, c.x, c.y, d, true);
      }
      f->releaseCache(1, 0);
      KwpLayout::invalidateFrame(m_pDoc, f);
    }
    // A floating frame is anchored again at the paragraph under it now,
    // with its offsets from that anchor taken again (no text under it:
    // it keeps its anchor).
    if (!f->isInline()) {
      // (Where the paragraph under it is still its anchor's, the anchor
      // would go back where it is.)
      if (f->anchorsInBody() && f->isAnchorStale()) f->reanchor(nullptr);
      f->computeAnchorOffsets();
    }
  }
  m_pDoc->setModified(true);
  commitConnectors(ring, false);
}

void KwpView::commitRotation(KwpObjRing* ring, int32_t delta, bool record) {
  if (m_pDoc == nullptr || ring == nullptr || ring->firstItem() == nullptr) return;
  if (delta % 360 == 0) return;
  if (record) recordGeometry(m_pDoc, ring, kKwpUndoObjectRotate);
  KwpFrame* first = ring->firstItem();
  rotateSelection(ring, delta);
  // An object in line with the text takes room by its turned outline: the
  // text around its anchor is laid out again for the new angle.
  if (first != nullptr && first->isInline()) {
    KwpLayout::relayoutAnchor(m_pDoc, first, false);
    // Body text that the turn pushed onto another page goes on from its
    // last line.
    KwpLine* anchor = first->m_pAnchorLine;
    KwpFrame* owner = anchor != nullptr ? anchor->ownerFrame() : nullptr;
    KwpLinkedText* text = owner != nullptr && owner->m_nType == kKwpFrameBody ? owner->linkedText() : nullptr;
    KwpLine* last = text != nullptr ? text->last() : nullptr;
    KwpPage* lastPage = last != nullptr && last->ownerFrame() != nullptr ? last->ownerFrame()->getPage() : nullptr;
    if (last != nullptr && lastPage != nullptr && lastPage != first->getPage()) {
      KwpLineState::setPending(last, true);
      KwpLayout::formatLinesFrom(m_pDoc, last, 0);
    }
  } else if (first != nullptr) {
    // A floating object's page is drawn again whole.
    if (KwpPage* page = first->getPage()) page->setImagesStale(true);
    m_pDoc->requestRedraw(nullptr, false);
  }
  redrawKind = 1;
}

int32_t KwpView::pointAngleDeg(const KrPoint& centre, const KrPoint& q) {
  const double dx = static_cast<double>(q.x) - centre.x;
  const double dy = static_cast<double>(q.y) - centre.y;
  // The centre itself has no direction: no rotation.
  if (dx == 0 && dy == 0) return 0;
  return static_cast<int32_t>(-std::atan2(dx, dy) * 180.0 / 3.14159);
}

int32_t KwpView::finishObjectDrag(const KrPoint& point, int32_t keyState) {
  if (m_pDoc == nullptr || m_pDoc->m_selFrames.firstItem() == nullptr) return 0;
  KwpObjRing* ring = &m_pDoc->m_selFrames;
  if (cropMode != 0) {
    // The handles of a picture being cropped move the crop's edges, a move
    // drag the whole crop rectangle over the picture; the cut waits for
    // the crop's commit.
    if (pointerState == 6) {
      const KrRect moved = movedCropRect(KwpViewEnv::current().pressPoint, point);
      if (moved == cropCutRect) return 0;
      cropCutRect = moved;
      redrawKind = 1;
      return 1;
    }
    if (pointerState != 7) return 0;
    cropHandleStep(oppositeHandle(KwpViewEnv::current().anchorCode), point);
    redrawKind = 1;
    return 1;
  }
  switch (pointerState) {
    case 6: {
      if (editFrame != nullptr && editFrame->isInline()) return 0;
      const KrPoint press = KwpViewEnv::current().pressPoint;
      KrPoint to = point;
      if (keyState == 1 || keyState == 4097) {
        // Along one axis only: the one the pointer went further along.
        const int64_t ax = std::llabs(static_cast<int64_t>(point.x) - press.x);
        const int64_t ay = std::llabs(static_cast<int64_t>(point.y) - press.y);
        if (ax > ay) to.y = press.y;
        else to.x = press.x;
      }
      if (to.x == press.x && to.y == press.y) return 0;
      // Both copy modifiers, also the one along one axis, drop a copy.
      if (keyState == 4096 || keyState == 4097) return copyOnDrop(to);
      // A connector moved on its own leaves the shapes its ends were glued
      // to (they would pull it back at their next move).
      if (editFrame != nullptr && editFrame->isLine() && ring->getCount() == 1 && ring->firstItem() == editFrame) {
        editFrame->unglueAll();
      }
      commitMove(to, true);
      return 1;
    }
    case 7: {
      if (editFrame == nullptr || editPage == nullptr) return 0;
      const KrRect old = editFrame->m_rect;
      const int32_t w = old.right - old.left, h = old.bottom - old.top;
      if (w == 0 || h == 0) return 0;
      KrPoint p = point;
      const int32_t anchor = KwpViewEnv::current().anchorCode;
      if ((editFrame->m_nType == kKwpFramePicture && keyState != 17) || keyState == 16)
        keepAspectPoint(anchor, editPage, editFrame, &p);
      screenToDocPoint(editPage, &p);
      KrRect r = resizeRectFromPoint(editFrame, &p, anchor);
      keepTableFloor(editFrame, old, &r);
      resizeScaleX = static_cast<float>(static_cast<double>(r.right - r.left) / w);
      resizeScaleY = static_cast<float>(static_cast<double>(r.bottom - r.top) / h);
      if (resizeScaleX == 1.0f && resizeScaleY == 1.0f) return 0;
      commitResize(ring, true);
      return 1;
    }
    case 18: {
      if (editFrame == nullptr || editPage == nullptr) return 0;
      KwpViewEnv& env = KwpViewEnv::current();
      env.rotationStart[1] = rotationAngleFromPoint(ring, point);
      int32_t delta = env.rotationStart[1] - env.rotationStart[0];
      if (delta < 0) delta += 360;
      if (delta % 360 == 0) return 0;
      commitRotation(ring, delta, true);
      return 1;
    }
    default:
      return 0;
  }
}

bool KwpView::rotatedRectLeavesPage(const KwpPage* page, const KrRect& rect, int32_t angle) const {
  if (page == nullptr) return false;
  KrRect bounds = containerFrame != nullptr ? containerFrame->m_rect
                                            : KrRect(0, 0, page->getWidth(), page->getHeight());
  docToScreenRect(page, &bounds);
  const KrRect box = KrGeometry::rotate(rect, angle);
  return box.top < bounds.top || box.bottom > bounds.bottom || box.left < bounds.left ||
         box.right > bounds.right;
}

int32_t KwpView::rotationAngleFromPoint(KwpObjRing* ring, const KrPoint& point) {
  KwpViewEnv& env = KwpViewEnv::current();
  if (editFrame == nullptr || editPage == nullptr) return env.rotationStart[1];
  KrRect s = editFrame->m_rect;
  docToScreenRect(editPage, &s);
  const KrPoint c = s.center();
  // The centre itself gives no direction: the angle stays.
  if (point.x == c.x && point.y == c.y) return env.rotationStart[1];
  const KrPoint top(static_cast<int32_t>((static_cast<int64_t>(s.left) + s.right) / 2), s.top);
  const int32_t angle = pointAngleDeg(c, point) - pointAngleDeg(c, top);
  if (ring != nullptr) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      KwpFrame* f = n->item;
      if (f == nullptr || !f->isRotatable() || f->m_pPage == nullptr) continue;
      KrRect r = f->m_rect;
      docToScreenRect(f->m_pPage, &r);
      if (rotatedRectLeavesPage(f->m_pPage, r, angle)) return env.rotationStart[1];
    }
  }
  return angle;
}

void KwpView::processFrame(KwpFrame* group, int32_t cx, int32_t cy, int32_t delta,
                           bool highlight) {
  if (group == nullptr || !group->isGroup()) return;
  // Nested groups are walked with an explicit stack, bounded by depth.
  struct Level {
    KwpFrameList* list;
    KwpFrame* at;
  };
  std::vector<Level> stack;
  if (KwpFrameList* l = group->memberList()) stack.push_back({l, l->first()});
  while (!stack.empty()) {
    Level& top = stack.back();
    KwpFrame* g = top.at;
    if (g == nullptr) {
      stack.pop_back();
      continue;
    }
    top.at = top.list->next(g);
    const int32_t a = NormalizeAngle360(g);
    const KrRect& r = g->m_rect;
    const KrPoint cg = r.center();
    KrPoint tl, br, c2;
    RotatePointDeg(a, cg.x, cg.y, r.left, r.top, &tl.x, &tl.y);
    RotatePointDeg(a, cg.x, cg.y, r.right, r.bottom, &br.x, &br.y);
    RotatePointDeg(delta, cx, cy, tl.x, tl.y, &tl.x, &tl.y);
    RotatePointDeg(delta, cx, cy, br.x, br.y, &br.x, &br.y);
    RotatePointDeg(delta, cx, cy, cg.x, cg.y, &c2.x, &c2.y);
    const int32_t back = -(a + delta);
    RotatePointDeg(back, c2.x, c2.y, tl.x, tl.y, &tl.x, &tl.y);
    RotatePointDeg(back, c2.x, c2.y, br.x, br.y, &br.x, &br.y);
    g->setRect(tl.x, tl.y, br.x, br.y, true);
    g->setRotation(((a + delta) % 360 + 360) % 360);
    g->releaseCache(1, 0);
    if (highlight) g->setHighlight(true);
    if (g->m_nType == kKwpFrameGroup && stack.size() < 64) {
      if (KwpFrameList* l = g->memberList()) stack.push_back({l, l->first()});
    }
  }
}

void KwpView::unglueRing(KwpObjRing* ring) {
  if (ring == nullptr) return;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item != nullptr) n->item->unglueAll();
  }
}

void KwpView::collectAttachedConnectors(const KwpObjRing* ring, KwpObjRing* out) const {
  if (ring == nullptr || out == nullptr) return;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item == nullptr) continue;
    KwpObjRing found;
    n->item->collectConnectors(&found);
    for (KwpObjNode* c = found.firstNode(); c != nullptr; c = found.nextNode(c)) {
      if (c->item != nullptr && ring->findNode(c->item) == nullptr &&
          out->findNode(c->item) == nullptr)
        out->append(c->item);
    }
    found.clear(false);
  }
}

KrPoint KwpView::carriedToPage(const KrPoint& point, const KwpPage* from, const KwpPage* to) const {
  int64_t fx = 0, fy = 0, tx = 0, ty = 0;
  pageOffset(pageNumberOf(from), &fx, &fy);
  pageOffset(pageNumberOf(to), &tx, &ty);
  return KrPoint(clampTo(point.x + fx - tx, -(1 << 28), 1 << 28), clampTo(point.y + fy - ty, -(1 << 28), 1 << 28));
}

void KwpView::commitConnectors(KwpObjRing* ring, bool moveAction) {
  if (m_pDoc == nullptr || ring == nullptr) return;
  KwpObjRing connectors;
  collectAttachedConnectors(ring, &connectors);
  for (KwpObjNode* n = connectors.firstNode(); n != nullptr; n = connectors.nextNode(n)) {
    KwpFrame* k = n->item;
    auto* line = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(k));
    if (k == nullptr || line == nullptr) continue;
    const KrPoint oldStart(k->m_rect.left + line->m_start.x, k->m_rect.top + line->m_start.y);
    const KrPoint oldEnd(k->m_rect.left + line->m_end.x, k->m_rect.top + line->m_end.y);
    KrPoint start = oldStart, end = oldEnd;
    bool startGlued = false, endGlued = false;
    k->getGlueInfo(&start, &end, nullptr, nullptr, &startGlued, &endGlued);
    if (!startGlued && !endGlued) continue;
    // A site is in its shape's page twips: carried to the connector's page
    // by the two pages' places on the canvas.
    KwpPage* own = k->getPage();
    auto onOwnPage = [&](KrPoint* point, KwpFrame* shape) {
      KwpPage* from = shape != nullptr ? shape->getPage() : nullptr;
      if (from != nullptr && own != nullptr && from != own) *point = carriedToPage(*point, from, own);
    };
    if (startGlued) onOwnPage(&start, k->gluedShape(true));
    if (endGlued) onOwnPage(&end, k->gluedShape(false));
    if (moveAction && startGlued != endGlued) {
      // One glued end: the free end keeps the connector's vector.
      if (startGlued) {
        end = KrPoint(oldEnd.x + (start.x - oldStart.x), oldEnd.y + (start.y - oldStart.y));
      } else {
        start = KrPoint(oldStart.x + (end.x - oldEnd.x), oldStart.y + (end.y - oldEnd.y));
      }
    }
    KwpLayout::invalidateFrame(m_pDoc, k);
    KrRect r(start, end);
    r.normalize();
    k->setRect(r.left, r.top, r.right, r.bottom, true);
    line->setPoints(KrPoint(start.x - r.left, start.y - r.top), KrPoint(end.x - r.left, end.y - r.top));
    k->releaseCache(1, 0);
    KwpLayout::invalidateFrame(m_pDoc, k);
    // Outside slide documents a connector whose end now lies over another
    // page goes to that page, its rectangle carried into that page's twips.
    const int32_t format = KrGetFileFormat();
    bool moved = false;
    if (own != nullptr && format != 11 && format != 20 && !k->isInline()) {
      KrPoint at = end;
      docToScreenPoint(own, &at);
      KwpPage* under = findPageAtPoint(at.x, at.y, false, nullptr, true);
      if (under != nullptr && under != own) {
        const KrPoint corner = carriedToPage(KrPoint(k->m_rect.left, k->m_rect.top), own, under);
        const int32_t w = k->m_rect.right - k->m_rect.left, h = k->m_rect.bottom - k->m_rect.top;
        own->setImagesStale(true);
        k->setRect(corner.x, corner.y, corner.x + w, corner.y + h, true);
        k->setPage(under, 7);
        KwpLayout::invalidateFrame(m_pDoc, k);
        moved = true;
      }
    }
    // The connector stands elsewhere now: its anchor and the offsets from
    // it follow, or the next layout of its paragraph would put it back.
    if (!k->isInline()) {
      if (k->anchorsInBody() && (moved || k->isAnchorStale())) k->reanchor(nullptr);
      k->computeAnchorOffsets();
    }
  }
  connectors.clear(false);
  // The end points saved when the drag began are spent.
  rectList.clear();
}

bool KwpView::cropPicture(KwpFrame* f, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (m_pDoc == nullptr || f == nullptr || f->m_pPage == nullptr || isLocked(f)) return false;
  KrShapeFormat* format = f->shapeFormat();
  if (format == nullptr || format->m_pPicture == nullptr) return false;
  // Each side from -1000 % (widening) to 99 %; the two sides of an axis
  // leave at least 1 % of the frame.
  const int32_t cut[4] = {left, top, right, bottom};
  for (int32_t c : cut)
    if (c < -1000 || c > 99) return false;
  if (left + right > 99 || top + bottom > 99) return false;
  if (left == 0 && top == 0 && right == 0 && bottom == 0) return false;
  KrRect old = f->m_rect;
  old.normalize();
  const int64_t w = int64_t(old.right) - old.left, h = int64_t(old.bottom) - old.top;
  if (w < 1 || h < 1) return false;
  return cutPicture(f, w * left / 100, h * top / 100, w * right / 100, h * bottom / 100);
}

bool KwpView::cutPicture(KwpFrame* f, int64_t l, int64_t t, int64_t r, int64_t b) {
  if (m_pDoc == nullptr || f == nullptr || f->m_pPage == nullptr || isLocked(f)) return false;
  KrShapeFormat* format = f->shapeFormat();
  KrPictureFormat* picture = format != nullptr ? format->m_pPicture : nullptr;
  if (picture == nullptr) return false;
  if (l == 0 && t == 0 && r == 0 && b == 0) return false;
  KrRect old = f->m_rect;
  old.normalize();
  const int64_t w = int64_t(old.right) - old.left, h = int64_t(old.bottom) - old.top;
  if (w < 1 || h < 1) return false;
  // The cut in the frame's own axes, then its centre turned with the frame.
  const int64_t nw = std::max<int64_t>(1, w - l - r), nh = std::max<int64_t>(1, h - t - b);
  const int64_t limit = int64_t(1) << 28;
  if (nw > limit || nh > limit) return false;
  const double shiftX = (double(l) - double(r)) / 2, shiftY = (double(t) - double(b)) / 2;
  const double a = NormalizeAngle360(f) * 3.14159265358979323846 / 180.0;
  const double cx = (double(old.left) + old.right) / 2 + shiftX * std::cos(a) - shiftY * std::sin(a);
  const double cy = (double(old.top) + old.bottom) / 2 + shiftX * std::sin(a) + shiftY * std::cos(a);
  const int32_t nl = static_cast<int32_t>(std::clamp<int64_t>(std::llround(cx - nw / 2.0), -limit, limit));
  const int32_t nt = static_cast<int32_t>(std::clamp<int64_t>(std::llround(cy - nh / 2.0), -limit, limit));
  const KrRect n(nl, nt, static_cast<int32_t>(nl + nw), static_cast<int32_t>(nt + nh));
  KwpObjRing one;
  one.append(f);
  recordGeometry(m_pDoc, &one, kKwpUndoObjectCrop);
  // The picture stays where it is on the page; the frame's new edges cut it.
  picture->recropForFrame(old, n, f->getRotation(), f->isFlippedH(), f->isFlippedV());
  // The decoded picture showed the old crop.
  if (auto* shape = dynamic_cast<KrShape*>(format)) shape->releasePictures(false, false);
  KwpLayout::invalidateFrame(m_pDoc, f);
  f->setRect(n.left, n.top, n.right, n.bottom, true);
  f->releaseCache(1, 0);
  KwpLayout::invalidateFrame(m_pDoc, f);
  commitConnectors(&one, false);
  one.clear(false);
  f->setHighlight(true);
  if (f->isInline()) {
    // The picture in the text line takes its new room in the text.
    KwpLayout::relayoutAnchor(m_pDoc, f, false);
  } else {
    // A floating one takes its anchor and its offsets for its new corner,
    // or the next layout of its paragraph would put it back; its page is
    // drawn again.
    if (f->anchorsInBody() && f->isAnchorStale()) f->reanchor(nullptr);
    f->computeAnchorOffsets();
    if (KwpPage* page = f->getPage()) page->setImagesStale(true);
    m_pDoc->requestRedraw(nullptr, false);
  }
  m_pDoc->setModified(true);
  redrawKind = 1;
  return true;
}

int32_t KwpView::copyOnDrop(const KrPoint& point) {
  if (m_pDoc == nullptr) return 0;
  KwpObjRing* ring = &m_pDoc->m_selFrames;
  KwpFrame* first = ring->firstItem();
  if (first == nullptr || first->m_pPage == nullptr) return 0;
  KrPoint offset = settleDragOffset(ring, point);
  if (offset.x == 0 && offset.y == 0) return 0;
  // The clipboard keeps what was copied, as a copy command would.
  copySelection();
  KwpPage* page = first->m_pPage;
  KwpObjRing copies;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || isLocked(f) || f->isInline() || f->m_pOwner != &m_pDoc->m_floatFrames) continue;
    KwpFrame* copy = KwpLayout::duplicateFrame(f);
    if (copy == nullptr) continue;
    m_pDoc->m_floatFrames.insertByOrder(copy, kKwpOrderAppend);
    copy->setPage(f->m_pPage, 0);
    copy->m_pAnchorLine = f->m_pPage != nullptr ? f->m_pPage->getFirstTextLine() : nullptr;
    copy->m_nAnchorIndex = 0;
    if (undoAllowed()) {
      // Undo takes the copy out of the document again.
      KwpUndoTableAdded* r = KwpUndoTableAdded::capture(m_pDoc, copy);
      if (r == nullptr || !m_pDoc->m_undo.record(kKwpUndoTableAdded, r)) m_pDoc->m_undo.resetUndoData();
    }
    copies.append(copy);
  }
  if (copies.firstItem() == nullptr) return 0;
  // The copies take the move the originals would have made.
  moveSelection(page, &copies, &offset, true);
  ring->clear(false);
  for (KwpObjNode* n = copies.firstNode(); n != nullptr; n = copies.nextNode(n)) ring->append(n->item);
  copies.clear(false);
  m_pDoc->setModified(true);
  m_pDoc->requestRedraw(nullptr, false);
  redrawKind = 1;
  return 1;
}
