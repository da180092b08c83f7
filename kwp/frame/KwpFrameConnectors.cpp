// Connectors: line frames whose ends are glued to connection sites of other
// frames. The glued frame lists a record per glued end; the connector keeps
// the glued frame, its id and the site per end. The glued frame is found by
// its id again before it is used, so a frame deleted meanwhile only drops
// the glue.
#include <cstdint>
#include <cstdlib>

#include "common/geometry/KrGeometry.h"
#include "common/context/KrHeap.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/frames/KwpObjRing.h"

namespace {

// Largest distance, on each axis by itself, between a line's end and its site before the glue
// counts as broken.
constexpr int32_t kGlueReach = 300;
// The view pointer mode in which glue() accepts a new connection.
constexpr int32_t kGluePointerMode = 7;

// Pictures, tables, charts, the drawn boxes and ellipses, and the shapes of
// text boxes other than lines.
bool hasSideSites(const KwpFrame* f) {
  if (f->m_nType == kKwpFrameTextBox) return f->shapeFormat() != nullptr && !f->isLine();
  return f->m_nType == kKwpFramePicture || (f->m_nFlags1 & 0x80) != 0 || f->m_nType == kKwpFrameTable ||
         f->m_nType == kKwpFrameChart || f->m_nType == kKwpFrameRect || f->m_nType == kKwpFrameEllipse;
}

// The glued frame of an end when it still exists under that id.
KwpFrame* gluedFrame(const KwpConnectorEnd& end) {
  if (end.frame == nullptr || end.frameId == -1 || end.site == -1) return nullptr;
  const KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return nullptr;
  KwpFrame* found = doc->findFrameById(end.frameId);
  // The stored pointer is compared and not followed, so a deleted frame does no harm here, and a
  // different frame found under the same id does not pass for the old one.
  return found == end.frame ? found : nullptr;
}

// Removes this connector's record for the end from the glued frame's list.
void dropRecord(KwpFrame* connector, KwpFrame* glued, int32_t endWord) {
  if (glued == nullptr) return;
  KwpConnectorList& list = glued->m_connectors;
  for (KrList::Node* n = list.firstNode(); n != nullptr; n = n->next) {
    auto* rec = static_cast<KwpConnection*>(n->item);
    // A connector may have both ends on the same frame and then has two records in its list, so
    // the end has to match as well.
    if (rec != nullptr && rec->connector == connector && rec->end == endWord) {
      list.remove(rec);
      return;
    }
  }
}

void unglue(KwpFrame* connector, KwpConnectorEnd* end, int32_t endWord) {
  // The record goes first, because finding the glued frame needs the end's pointer and id, which
  // the next statement clears.
  dropRecord(connector, gluedFrame(*end), endWord);
  *end = {nullptr, -1, -1, endWord};
}

// The start (or end) point of a line frame in page twips.
KrPoint linePoint(const KwpFrame* f, bool start) {
  const KrRect& r = f->m_rect;
  // A line shape keeps its points relative to the frame's top left corner; a frame without one is
  // taken to run from its top left to its bottom right corner.
  if (const auto* line = dynamic_cast<const KwpLineShape*>(KrDrawShape::ofFrame(f))) {
    const KrPoint& p = start ? line->m_start : line->m_end;
    return KrPoint(r.left + p.x, r.top + p.y);
  }
  return start ? KrPoint(r.left, r.top) : KrPoint(r.right, r.bottom);
}

// Asking can change the state: an end whose frame is gone, or which has moved away from its site,
// is unglued on the spot. With no document, or on a frame that is not a line, it answers false and
// leaves the glue as it is.
bool stillGlued(KwpFrame* connector, KwpConnectorEnd* end, int32_t endWord, bool start) {
  if (!connector->isLine() || KwpDoc::current() == nullptr) return false;
  KwpFrame* glued = gluedFrame(*end);
  if (glued == nullptr) {
    unglue(connector, end, endWord);
    return false;
  }
  KrPoint sites[4];
  int32_t n = glued->getOwnConnectionSites(sites);
  KrPoint p = linePoint(connector, start);
  // The widening to 64 bits keeps the difference from overflowing. An end 300 off on both axes
  // still holds; 301 on one of them breaks the glue.
  if (end->site >= n || std::abs(int64_t(sites[end->site].x) - p.x) > kGlueReach ||
      std::abs(int64_t(sites[end->site].y) - p.y) > kGlueReach) {
    unglue(connector, end, endWord);
    return false;
  }
  return true;
}

}  // namespace

// Looks the frame up without measuring the distance or dropping anything, unlike isStartGlued and
// isEndGlued.
KwpFrame* KwpFrame::gluedShape(bool start) const { return gluedFrame(start ? m_connectorStart : m_connectorEnd); }

void KwpFrame::setDragOutline(const KwpDragOutline& outline) {
  m_dragOutline = outline;
  m_bHasDragOutline = 1;
}

void KwpFrame::setDragging(bool on) {
  m_bDragging = on ? 1 : 0;
  if (!isGroup()) return;
  KwpFrameList* members = memberList();
  int32_t walked = 0;
  // Flags the group's direct members, not the members of a group inside it. The cap of 65536 steps
  // ends the walk even if the list loops.
  for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr && walked < (1 << 16);
       m = members->next(m), ++walked) {
    m->m_bDragging = on ? 1 : 0;
  }
}

// Fills four points, so out needs room for four. Their order (top, right, bottom, left of the
// unturned frame) is the site number stored in the glue records, so changing it would move
// existing connectors to other sides.
int32_t KwpFrame::getConnectionSites(KrPoint* out, const KrRect& rect) const {
  if (out == nullptr || !hasSideSites(this)) return 0;
  const int32_t cx = rect.left + (rect.right - rect.left) / 2;
  const int32_t cy = rect.top + (rect.bottom - rect.top) / 2;
  KrPoint sites[4] = {KrPoint(cx, rect.top), KrPoint(rect.right, cy), KrPoint(cx, rect.bottom),
                      KrPoint(rect.left, cy)};
  const int32_t angle = getRotation();
  for (int32_t i = 0; i < 4; ++i) {
    KrPoint p = sites[i];
    // Flips come before the turn and keep the site's number: with left 0 and right 100, site 1
    // moves from x = 100 to x = 0 and is still site 1.
    if (isFlippedH()) p.x = 2 * cx - p.x;
    if (isFlippedV()) p.y = 2 * cy - p.y;
    if (angle % 360 != 0) {
      int32_t x = p.x, y = p.y;
      KrGeometry::rotatePointOffset(cx, cy, p.x - cx, p.y - cy, angle, &x, &y);
      p = KrPoint(x, y);
    }
    out[i] = p;
  }
  return 4;
}

// Returns 1 for a line frame even if neither end is glued; the two flags tell that. Any output may
// be null, and the point and rectangle of an unglued end are left untouched, so the caller should
// set them beforehand.
int32_t KwpFrame::getGlueInfo(KrPoint* outStart, KrPoint* outEnd, KrRect* outStartRect,
                              KrRect* outEndRect, bool* outStartGlued, bool* outEndGlued) {
  if (!isLine()) return 0;
  struct Side {
    const KwpConnectorEnd& end;
    KrPoint* point;
    KrRect* rect;
    bool* glued;
  } sides[2] = {{m_connectorStart, outStart, outStartRect, outStartGlued},
                {m_connectorEnd, outEnd, outEndRect, outEndGlued}};
  for (Side& s : sides) {
    KwpFrame* glued = gluedFrame(s.end);
    if (s.glued != nullptr) *s.glued = glued != nullptr;
    if (glued == nullptr) continue;
    if (s.rect != nullptr) *s.rect = glued->m_rect;
    KrPoint sites[4];
    int32_t n = glued->getOwnConnectionSites(sites);
    if (s.point != nullptr && s.end.site < n) *s.point = sites[s.end.site];
  }
  return 1;
}

void KwpFrame::collectConnectors(KwpObjRing* ring) const {
  const KwpDoc* doc = KwpDoc::current();
  if (ring == nullptr || doc == nullptr) return;
  for (KrList::Node* n = m_connectors.firstNode(); n != nullptr; n = n->next) {
    auto* rec = static_cast<const KwpConnection*>(n->item);
    // Only connectors that still exist under their id.
    if (rec != nullptr && rec->connector != nullptr &&
        doc->findFrameById(rec->connectorId) == rec->connector) {
      // Appends once per record, so a connector with both ends on this frame is handed to the ring
      // twice.
      ring->append(rec->connector);
    }
  }
}

// Called on the connector, with the frame to attach to as target. A connection is held on both
// sides, as a record in the target's list and as the connector's own end, and the two must be
// changed together.
int32_t KwpFrame::glue(KwpFrame* target, int32_t site, bool isStart) {
  if (target == nullptr || target == this || target->isLine()) return 0;
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || KwpNeighbours::current().viewPointerMode(&doc->m_view) != kGluePointerMode)
    return 0;
  KwpConnectorEnd& end = isStart ? m_connectorStart : m_connectorEnd;
  const int32_t endWord = isStart ? 0 : 1;
  // Gluing again to the same site succeeds without adding a second record.
  if (gluedFrame(end) == target && end.frameId == target->m_nId && end.site == site) return 1;
  // The old connection is dropped before the new record is allocated, so a failure below leaves
  // this end free.
  unglue(this, &end, endWord);
  auto* rec = static_cast<KwpConnection*>(KrMalloc(sizeof(KwpConnection)));
  if (rec == nullptr) return 0;
  *rec = {this, m_nId, endWord, site};
  if (target->m_connectors.append(rec) == nullptr) {
    KrFree(rec);
    return 0;
  }
  // Set last, once the record is in the list, so the end never names a target that lacks its
  // record.
  end = {target, target->m_nId, site, endWord};
  return 1;
}

void KwpFrame::unglueStart() { unglue(this, &m_connectorStart, 0); }

void KwpFrame::unglueEnd() { unglue(this, &m_connectorEnd, 1); }

// A line lets go of its own two ends; another frame frees the connectors attached to it.
void KwpFrame::unglueAll() {
  if (isLine()) {
    unglueStart();
    unglueEnd();
    return;
  }
  // Each connector drops its own record (and so shortens this list).
  for (int32_t guard = 0; m_connectors.firstNode() != nullptr && guard < 1 << 20; ++guard) {
    auto* rec = static_cast<KwpConnection*>(m_connectors.firstNode()->item);
    KwpFrame* connector = rec != nullptr ? rec->connector : nullptr;
    if (rec == nullptr) break;
    if (connector == nullptr) {
      m_connectors.remove(rec);
      continue;
    }
    KwpConnectorEnd& end = rec->end == 0 ? connector->m_connectorStart : connector->m_connectorEnd;
    // Copied before the record leaves the list, as rec is not read after that.
    const int32_t endWord = rec->end;
    m_connectors.remove(rec);
    end = {nullptr, -1, -1, endWord};
  }
}

bool KwpFrame::isStartGlued() { return stillGlued(this, &m_connectorStart, 0, true); }

bool KwpFrame::isEndGlued() { return stillGlued(this, &m_connectorEnd, 1, false); }

void KwpFrame::setCropState(const KwpCropState& record) {
  m_cropState = record;
  // The flag is set whatever the incoming record holds in it.
  m_cropState.flag = 1;
}
