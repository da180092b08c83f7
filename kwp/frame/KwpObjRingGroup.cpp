// Grouping and ungrouping the frames of a selection ring, the bounds of such
// sets, and the graphic attributes of the selected object.
#include <new>

#include "common/geometry/KrGeometry.h"
#include "common/geometry/KrGeometryHelpers.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpGrapAttr.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/frames/KwpObjRing.h"

namespace {

KwpNeighbours& nb() { return KwpNeighbours::current(); }

// Grows into in place, so it must already hold a real rectangle. Starting from an all-zero one
// would stretch the union back to the origin, which is why both callers seed it with the first
// frame.
void unite(KrRect& into, const KrRect& r) {
  if (r.left < into.left) into.left = r.left;
  if (r.top < into.top) into.top = r.top;
  if (r.right > into.right) into.right = r.right;
  if (r.bottom > into.bottom) into.bottom = r.bottom;
}

constexpr uint8_t kViewBit3 = 0x08;
constexpr uint8_t kViewBit5 = 0x20;

}  // namespace

void KwpObjRing::getBounds(KrRect* outRect, int32_t mode, bool arg) const {
  if (outRect == nullptr) return;
  *outRect = KrRect(0, 0, 0, 0);
  // The first item seeds the union with its plain rotated m_rect, whatever the mode. A null first
  // item ends the call with the zero rectangle, even when later nodes hold frames.
  KwpFrame* first = firstItem();
  if (first == nullptr) return;
  *outRect = KrGeometry::rotate(first->m_rect, first->getRotation());
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr) continue;
    KrRect r = f->m_rect;
    // Mode 0 measures the bare m_rect; other modes let the frame put its own bounds into r before
    // the rotation is applied.
    if (mode != 0) f->getBounds(&r, mode, arg);
    unite(*outRect, KrGeometry::rotate(r, f->getRotation()));
  }
}

void KwpObjRing::getListBounds(const KwpFrameList* list, KrRect* outRect) {
  if (outRect == nullptr) return;
  *outRect = KrRect();
  if (list == nullptr) return;
  bool started = false;
  for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
    KrRect r = f->m_rect;
    // Only quarter turns are modelled here, unlike the rotate call in getBounds. A frame at
    // (0,0)-(100,40) turned by 90 degrees counts as (30,-30)-(70,70), while at 44 degrees it still
    // counts as its unturned box.
    int32_t a = NormalizeAngle360(f);
    // A frame turned sideways covers its swapped size about its centre.
    if ((a >= 45 && a <= 134) || (a >= 225 && a <= 314)) KrRectRotateBounds(r, 90);
    if (!started) {
      *outRect = r;
      started = true;
    } else {
      unite(*outRect, r);
    }
  }
}

bool KwpObjRing::hasWrapping() const {
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n)) {
    if (n->item != nullptr && (n->item->m_nFlags0 & 0x30) != 0) return true;
  }
  return false;
}

bool KwpObjRing::canGroup() const {
  // An empty ring passes and a single frame does not. groupSelection still fails on the empty
  // ring, because group() refuses fewer than two items.
  if (getCount() == 0) return true;
  if (getCount() < 2) return false;
  KwpDoc* doc = KwpDoc::current();
  bool fromHwp = doc != nullptr && (doc->m_flags[3] & 0x08) != 0;
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || f->m_nType == kKwpFrameTable || f->m_nType == kKwpFrameCell ||
        f->m_nPlaceholderKind != 0 || (fromHwp && (f->m_nFlags6 & 0x01) != 0)) {
      return false;
    }
  }
  return true;
}

// Searches from the end of the list, so the answer is the ring frame placed latest in the list,
// whatever order the ring holds them in.
KwpFrame* KwpObjRing::lastInListOrder(const KwpFrameList* list) const {
  if (list == nullptr) return nullptr;
  for (KwpFrame* f = list->last(); f != nullptr; f = list->prev(f)) {
    if (findNode(f) != nullptr) return f;
  }
  return nullptr;
}

// Moves the ring's frames into a member list under one group frame and returns that frame. Each
// failure returns null before the list is touched. A group passed as given keeps its own rectangle
// and shape options; only one made here gets them computed.
KwpFrame* KwpObjRing::group(KwpDoc* doc, int32_t orderKey, KwpFrame* given) {
  if (getCount() < 2) return nullptr;
  // The last ring item decides which list is regrouped. Ring frames owned by another list are
  // never met by the walk below and stay where they are.
  KwpFrame* last = lastItem();
  KwpFrameList* list = last != nullptr ? last->m_pOwner : nullptr;
  if (list == nullptr) return nullptr;
  KwpPage* page = last->storedPage();
  KwpFrame* g = given;
  KwpFrameList* members = nullptr;
  try {
    if (g == nullptr) {
      g = new KwpFrame();
      g->m_nType = kKwpFrameGroup;
      if (doc != nullptr) g->setId(doc->issueFrameId(), 0);
    }
    members = new KwpFrameList();
  } catch (const std::bad_alloc&) {
    // Only a group allocated here is freed; given still belongs to the caller.
    if (given == nullptr) delete g;
    return nullptr;
  }
  g->setPage(page, 0);
  g->setContent(members);
  members->setPage(page, g, 0);
  if (doc != nullptr) {
    for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
      if (f->m_nViewState & 0x01) {
        g->m_nViewState |= 0x01;
        break;
      }
    }
  }
  if (orderKey != -1) g->m_nOrderKey = orderKey;
  // The group takes its place while the members are still linked, as the topmost one marks the
  // spot. With list A B C D and ring A, C the list becomes A B G C D, then B G D once A and C have
  // moved.
  KwpFrame* topmost = lastInListOrder(list);
  list->insertBefore(topmost != nullptr ? topmost : last, g);
  for (KwpFrame* f = list->first(); f != nullptr;) {
    // The successor is read first, because f may be linked into members before the step is taken.
    KwpFrame* next = list->next(f);
    if (f != g && findNode(f) != nullptr) {
      list->unlink(f);
      // Appending during a walk in list order keeps the members' stacking among themselves,
      // independent of the ring order.
      members->insertByOrder(f, kKwpOrderAppend);
      f->m_nViewState |= kViewBit5;
    }
    f = next;
  }
  if (given == nullptr) {
    KrRect bounds;
    // Has to follow the move, since the bounds are read from the member list.
    getListBounds(members, &bounds);
    g->setRect(bounds.left, bounds.top, bounds.right, bounds.bottom, false);
    nb().shapeTakeOptionWord(g, last);
  }
  return g;
}

bool KwpObjRing::groupSelection(KwpDoc* doc, int32_t orderKey) {
  if (!canGroup()) return false;
  KwpFrame* g = group(doc, orderKey, nullptr);
  if (g == nullptr) return false;
  g->m_nViewState |= kViewBit3;
  // The ring is emptied only after group() has used it to find the members; from here on the group
  // is the sole selected item.
  clear(true);
  append(g);
  g->m_nHAnchor = 2;
  g->m_nVAnchor = 2;
  nb().reanchor(g, 0);
  g->computeAnchorOffsets();
  return true;
}

// Answers -1 for an empty ring, 1 when a dissolved group had one of the 0x30 bits set, and 0
// otherwise. Items that are not groups stay in the ring untouched.
int32_t KwpObjRing::ungroupAll(bool keepGroups) {
  if (getCount() == 0) return -1;
  int32_t result = 0;
  for (KwpObjNode* node = firstNode(); node != nullptr;) {
    // Saved before the node is destroyed. Members enter the ring ahead of this node, so the walk
    // does not reach them and a nested group stays a group.
    KwpObjNode* nextNodeInRing = nextNode(node);
    KwpFrame* g = node->item;
    KwpFrameList* owner = g != nullptr ? g->m_pOwner : nullptr;
    KwpFrameList* members = g != nullptr && g->isGroup() ? g->memberList() : nullptr;
    if (g != nullptr && g->isGroup() && owner != nullptr) {
      if ((g->m_nFlags0 & 0x30) != 0) result = 1;
      if (members != nullptr) {
        for (KwpFrame* m = members->first(); m != nullptr;) {
          KwpFrame* next = members->next(m);
          members->unlink(m);
          // Inserting each member before the group keeps both their order and the group's level: X
          // G Y with members a, b becomes X a b Y.
          owner->insertBefore(g, m);
          insertNodeBefore(node, KwpObjNode::create(m));
          nb().reanchor(m, 0);
          m->computeAnchorOffsets();
          m->m_nViewState |= kViewBit5;
          m = next;
        }
        // The members now belong to the owning list.
        if (KwpFrame* h = members->head()) h->m_pNext = h->m_pPrev = h;
      }
      KwpLinkReleaseAnchor(g);
      owner->unlink(g);
      // The group's id is not given back to the counter: lowering it would
      // hand out an id that a frame made after the group still carries.
      if (!keepGroups) delete g;
      unlinkNode(node);
      KwpObjNode::destroy(node);
    }
    node = nextNodeInRing;
  }
  return result;
}

// Describes the first ring item only; for a group, the first member found by descending through
// nested groups. The caller owns the result, which is null for an empty ring or when memory runs
// out.
KwpGrapAttr* KwpObjRing::getGrapAttr() const {
  KwpFrame* f = firstItem();
  if (f == nullptr) return nullptr;
  KwpGrapAttr* attr;
  try {
    attr = new KwpGrapAttr();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Bounded: a corrupt nesting must not loop.
  for (int depth = 0; depth < 64 && f->m_nType == kKwpFrameGroup; ++depth) {
    KwpFrameList* members = f->memberList();
    KwpFrame* inner = members != nullptr ? members->first() : nullptr;
    // With no member to descend to, the attributes are taken from the group itself.
    if (inner == nullptr) break;
    f = inner;
  }
  attr->fill(f);
  return attr;
}

void KwpGrapAttr::fill(const KwpFrame* frame) {
  if (frame == nullptr) return;
  bool picture = frame->m_nType == kKwpFramePicture;
  if (picture) fillKind = 4;
  rotation = frame->getRotation();
  uint8_t t = frame->m_nType;
  if (frame->isGroup() || !nb().hasShapeFormat(frame)) return;
  noArrows = 1;
  // An open polyline qualifies by its type alone; a closed one has to pass shapeCanHaveArrows.
  bool arrows = t == kKwpFrameLine || t == kKwpFrameArc ||
                (t == kKwpFramePoly && !nb().contentIsClosed(frame)) ||
                nb().shapeCanHaveArrows(frame);
  // The shape may write its own fillKind, so the picture value 4 is saved here and put back
  // afterwards.
  int32_t keptFill = fillKind;
  // Line, fill, arrowheads, shadow and picture fields from the shape.
  nb().shapeFillGrapAttr(frame, this);
  if (picture) fillKind = keptFill;
  if (arrows) noArrows = 0;
  isLine = t == kKwpFrameLine ? 1 : 0;
}
