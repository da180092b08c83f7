// Connectors while the shapes they are glued to are dragged: the set of
// frames a drag moves, the end points saved when it begins, and the drag
// outline of each connector for a move, a resize, a turn or one dragged
// end. The connectors themselves change only at the commit.
#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"

namespace {

// Builds a temporary screen outline for each connector a drag affects and leaves the connector's
// own end points alone. saveConnectorEnds has to run before the first update, because the update
// methods look up unglued ends by connector id in rectList. Each update method then takes glued
// ends from the current, shifted, scaled or turned shape, converts page twips to screen pixels and
// hands the result to setDragOutline. Dragging a single end uses the view's lineStart and lineEnd
// instead of rectList, and also writes the moved points back in page units. clearDragOutlines
// switches the outlines off.
constexpr int32_t kActionMove = 6;
constexpr int32_t kActionResize = 7;
constexpr int32_t kActionRotate = 18;

// The two end points a line frame's content reports, in page twips
// ((0, 0) each without a line content).
void linePoints(const KwpFrame* f, KrPoint* start, KrPoint* end) {
  *start = KrPoint(0, 0);
  *end = KrPoint(0, 0);
  // The cast gives null both for a frame without a draw shape and for a shape that is not a line,
  // so both cases end with (0, 0).
  const auto* line = dynamic_cast<const KwpLineShape*>(KrDrawShape::ofFrame(f));
  if (line == nullptr) return;
  *start = KrPoint(f->m_rect.left + line->m_start.x, f->m_rect.top + line->m_start.y);
  *end = KrPoint(f->m_rect.left + line->m_end.x, f->m_rect.top + line->m_end.y);
}

bool inRing(const KwpObjRing* ring, const KwpFrame* f) { return ring != nullptr && ring->findNode(f) != nullptr; }

// The site of a glued end for the shape's rectangle r ((0, 0) when the
// shape has no such site).
KrPoint siteFor(const KwpFrame* shape, const KrRect& r, int32_t site) {
  // There is room for four sites, so getConnectionSites must not write more. The count it returns
  // bounds the index: with n = 4, sites 0 to 3 are valid, while -1 and 4 give (0, 0).
  KrPoint sites[4];
  const int32_t n = shape->getConnectionSites(sites, r);
  return site >= 0 && site < n ? sites[site] : KrPoint(0, 0);
}

// Every connector glued to a frame of ring (ring members included), each
// once, in ring order.
void gluedConnectors(const KwpObjRing* ring, KwpObjRing* out) {
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item != nullptr) {
      KwpObjRing found;
      n->item->collectConnectors(&found);
      for (KwpObjNode* c = found.firstNode(); c != nullptr; c = found.nextNode(c)) {
        // A connector between two shapes of the ring is found once from each of them; the lookup
        // in out keeps the second find from adding it again.
        if (c->item != nullptr && out->findNode(c->item) == nullptr) out->append(c->item);
        // The walk ends at the last node itself, so it does not depend on nextNode returning null
        // there.
        if (c == found.lastNode()) break;
      }
      found.clear(false);
    }
    if (n == ring->lastNode()) break;
  }
}

// The callback must leave the current node linked, since the walk asks for its successor after the
// call.
template <typename Each>
void forEachFrame(KwpObjRing* ring, const Each& each) {
  if (ring == nullptr) return;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item != nullptr) each(n->item);
    if (n == ring->lastNode()) break;
  }
}

}  // namespace

void KwpView::saveConnectorEnds(const KwpObjRing* ring) {
  // Clearing comes before the null check, so a null ring still drops the ends saved for an earlier
  // drag.
  rectList.clear();
  if (ring == nullptr) return;
  KwpObjRing connectors;
  collectAttachedConnectors(ring, &connectors);
  for (KwpObjNode* n = connectors.firstNode(); n != nullptr; n = connectors.nextNode(n)) {
    if (n->item != nullptr) {
      ConnectorEnds r{n->item->m_nId, KrPoint(0, 0), KrPoint(0, 0)};
      linePoints(n->item, &r.start, &r.end);
      appendConnectorEnd(&rectList, r);
    }
    if (n == connectors.lastNode()) break;
  }
  connectors.clear(false);
}

bool KwpView::savedConnectorEnds(int32_t id, KrPoint* start, KrPoint* end) const {
  bool found = false;
  for (const ConnectorEnds& r : rectList) {
    // The search runs on after a match, so with two entries for one id the later one wins.
    if (r.id != id) continue;
    *start = r.start;
    *end = r.end;
    found = true;
  }
  // An unknown id yields (0, 0) for both ends. The update methods ignore the return value and
  // would use that page origin for an unglued end.
  if (!found) *start = *end = KrPoint(0, 0);
  return found;
}

// Adds the ring's frames first and the connectors glued to them after, skipping what all already
// holds. The optional connectors ring receives just the glued ones, including those that were in
// ring themselves.
void KwpView::collectDragSet(const KwpObjRing* ring, KwpObjRing* all, KwpObjRing* connectors) const {
  if (ring == nullptr || all == nullptr) return;
  KwpObjRing glued;
  gluedConnectors(ring, &glued);
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item != nullptr && all->findNode(n->item) == nullptr) all->append(n->item);
    if (n == ring->lastNode()) break;
  }
  for (KwpObjNode* n = glued.firstNode(); n != nullptr; n = glued.nextNode(n)) {
    if (n->item != nullptr && all->findNode(n->item) == nullptr) all->append(n->item);
    if (n == glued.lastNode()) break;
  }
  // A connector never leads the set: it goes right after the next frame.
  KwpObjNode* head = all->firstNode();
  KwpObjNode* second = head != nullptr ? all->nextNode(head) : nullptr;
  // With ring [C, A] and C glued to A, all starts as [C, A] and becomes [A, C]. A set of one frame
  // has no second node to move behind and stays as it is.
  if (head != nullptr && second != nullptr && head != second && glued.findNode(head->item) != nullptr) {
    all->unlinkNode(head);
    all->insertNodeAfter(second, head);
  }
  if (connectors != nullptr) connectors->appendAll(&glued);
  glued.clear(false);
}

// dx and dy are screen pixels, as they are added after the conversion from page twips. Outside a
// move drag nothing is touched.
void KwpView::updateConnectorsForMove(KwpObjRing* ring, int32_t dx, int32_t dy) {
  if (pointerState != kActionMove || m_pDoc == nullptr) return;
  const KwpObjRing* selected = &m_pDoc->m_selFrames;
  forEachFrame(ring, [&](KwpFrame* k) {
    if (!k->isLine()) return;
    KwpFrame* s = k->gluedShape(true);
    KwpFrame* e = k->gluedShape(false);
    // With no glued end there is nothing to follow, and an outline set earlier stays as it was.
    if (s == nullptr && e == nullptr) return;
    // Between two selected shapes a selected connector moves with them.
    if (s != nullptr && e != nullptr && s != e && inRing(selected, k) && inRing(selected, s) &&
        inRing(selected, e)) {
      return;
    }
    KrPoint savedStart, savedEnd;
    savedConnectorEnds(k->m_nId, &savedStart, &savedEnd);
    const KwpPage* page = k->getPage();
    KwpDragOutline o;
    auto glued = [&](KwpFrame* shape, int32_t site, KrRect* rect, KrPoint* point) {
      *rect = shape->m_rect;
      *point = siteFor(shape, shape->m_rect, site);
      docToScreenRect(page, rect);
      docToScreenPoint(page, point);
      // Only a selected shape takes the offset: a site at screen (100, 50) dragged by (10, -5) is
      // drawn at (110, 45), while a shape outside the selection keeps its end in place.
      if (inRing(selected, shape)) {
        rect->offset(dx, dy);
        point->offset(dx, dy);
      }
    };
    // An unglued end shifts by the full drag offset from its saved place, not from the last
    // outline, so repeated calls do not add up.
    auto saved = [&](KrPoint p) {
      docToScreenPoint(page, &p);
      p.offset(dx, dy);
      return p;
    };
    if (s != nullptr) glued(s, k->m_connectorStart.site, &o.startRect, &o.start);
    if (e != nullptr) {
      glued(e, k->m_connectorEnd.site, &o.endRect, &o.end);
    } else {
      o.end = saved(savedEnd);
    }
    if (s == nullptr) o.start = saved(savedStart);
    k->setDragOutline(o);
  });
}

void KwpView::updateConnectorsForResize(KwpObjRing* ring, float scaleX, float scaleY) {
  if (pointerState != kActionResize || m_pDoc == nullptr) return;
  const KwpObjRing* selected = &m_pDoc->m_selFrames;
  forEachFrame(ring, [&](KwpFrame* k) {
    // These frames get a default outline, which replaces any left by an earlier call.
    if (!k->isLine() || inRing(selected, k)) {
      k->setDragOutline(KwpDragOutline());
      return;
    }
    KwpFrame* s = k->gluedShape(true);
    KwpFrame* e = k->gluedShape(false);
    if (s == nullptr && e == nullptr) return;
    KrPoint savedStart, savedEnd;
    savedConnectorEnds(k->m_nId, &savedStart, &savedEnd);
    const KwpPage* page = k->getPage();
    KwpDragOutline o;
    auto glued = [&](KwpFrame* shape, int32_t site, KrRect* rect, KrPoint* point) {
      // The sites are worked out from the scaled rectangle in page units and converted afterwards,
      // so site and rectangle agree. Shapes outside the selection keep their stored rectangle.
      KrRect r = inRing(selected, shape) ? scaledFrameRect(shape, scaleX, scaleY) : shape->m_rect;
      *point = siteFor(shape, r, site);
      *rect = r;
      docToScreenRect(page, rect);
      docToScreenPoint(page, point);
    };
    if (s != nullptr) {
      glued(s, k->m_connectorStart.site, &o.startRect, &o.start);
    } else {
      // Unlike in a move, an unglued end stays at its saved place.
      o.start = savedStart;
      docToScreenPoint(page, &o.start);
    }
    if (e != nullptr) {
      glued(e, k->m_connectorEnd.site, &o.endRect, &o.end);
    } else {
      o.end = savedEnd;
      docToScreenPoint(page, &o.end);
    }
    k->setDragOutline(o);
  });
}

// Unlike the move and resize updates, this one also gives a line with no glued end an outline,
// drawn from its two saved points.
void KwpView::updateConnectorsForRotation(KwpObjRing* ring, int32_t delta) {
  if (pointerState != kActionRotate || m_pDoc == nullptr) return;
  const KwpObjRing* selected = &m_pDoc->m_selFrames;
  forEachFrame(ring, [&](KwpFrame* k) {
    if (!k->isLine()) return;
    KwpFrame* s = k->gluedShape(true);
    KwpFrame* e = k->gluedShape(false);
    KrPoint savedStart, savedEnd;
    savedConnectorEnds(k->m_nId, &savedStart, &savedEnd);
    const KwpPage* page = k->getPage();
    KwpDragOutline o;
    // A selected shape's sites as they stand turned by the drag; its own
    // angle is put back at once.
    auto glued = [&](KwpFrame* shape, int32_t site, KrRect* rect, KrPoint* point) {
      const int32_t angle = shape->getRotation();
      const bool turns = inRing(selected, shape);
      // siteFor receives only the unturned rectangle, so the angle has to be on the shape during
      // that call. An exit before it is put back would leave the model turned.
      if (turns) shape->setRotation(angle + delta);
      *point = siteFor(shape, shape->m_rect, site);
      if (turns) shape->setRotation(angle);
      *rect = shape->m_rect;
      docToScreenRect(page, rect);
    };
    if (s != nullptr) {
      glued(s, k->m_connectorStart.site, &o.startRect, &o.start);
    } else {
      o.start = savedStart;
    }
    if (e != nullptr) {
      glued(e, k->m_connectorEnd.site, &o.endRect, &o.end);
    } else {
      o.end = savedEnd;
    }
    // Both ends are still in page twips here, whether glued or saved. The lambda converts just the
    // rectangle; converting the point there too would do it twice.
    docToScreenPoint(page, &o.start);
    docToScreenPoint(page, &o.end);
    k->setDragOutline(o);
  });
}

// x and y are screen coordinates: the clamped point goes into the outline without conversion.
void KwpView::dragConnectorEnd(KwpFrame* connector, int32_t x, int32_t y) {
  if (connector == nullptr || m_pDoc == nullptr) return;
  const KwpPage* page = connector->getPage();
  KrPoint p(x, y);
  clampPointToPage(page, &p);
  KrPoint sites[2] = {KrPoint(0, 0), KrPoint(0, 0)};
  KrRect rects[2];
  bool glued[2] = {false, false};
  connector->getGlueInfo(&sites[0], &sites[1], &rects[0], &rects[1], &glued[0], &glued[1]);
  KwpDragOutline o;
  // Index 0 is the start and 1 the end in all of these arrays.
  const bool dragged[2] = {dragLineStart != 0, dragLineEnd != 0};
  const KrPoint saved[2] = {lineStart, lineEnd};
  KrPoint* out[2] = {&o.start, &o.end};
  KrRect* outRect[2] = {&o.startRect, &o.endRect};
  for (int32_t i = 0; i < 2; ++i) {
    if (glued[i]) {
      *outRect[i] = rects[i];
      docToScreenRect(page, outRect[i]);
    }
    // A dragged end follows the pointer until it is glued, then sits on the site. An end not
    // dragged keeps its saved point even when glued. With the start dragged and free and the end
    // glued, start is p, end comes from lineEnd, and only endRect is filled.
    if (dragged[i] && !glued[i]) {
      *out[i] = p;
    } else {
      *out[i] = dragged[i] ? sites[i] : saved[i];
      docToScreenPoint(page, out[i]);
    }
  }
  connector->setDragOutline(o);
  lineStartMoved = o.start;
  lineEndMoved = o.end;
  // The outline keeps the screen points; these copies are turned back into page units.
  screenToDocPoint(page, &lineStartMoved);
  screenToDocPoint(page, &lineEndMoved);
}

void KwpView::clearDragOutlines(KwpObjRing* ring) {
  // Only the flag is reset; the points stored in the outline are not touched here.
  forEachFrame(ring, [](KwpFrame* f) { f->m_bHasDragOutline = 0; });
}
