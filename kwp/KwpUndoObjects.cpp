// Undo records of object moves, resizes and rotations.
#include "kwp/KwpUndoObjects.h"

#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KrDrawShape.h"
#include "kwp/KwpFrameList.h"
#include "kwp/KwpLineShape.h"
#include "kwp/KwpObjNode.h"
#include "kwp/KwpObjRing.h"
#include "kwp/KwpUndoManager.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpRedrawRegions.h"

namespace {

KwpUndoFrameGeo stateOf(const KwpFrame* f, bool member) {
  KwpUndoFrameGeo s;
  s.frameId = f->m_nId;
  s.rect = f->m_rect;
  s.rotation = f->getRotation();
  s.flipH = f->isFlippedH() ? 1 : 0;
  s.flipV = f->isFlippedV() ? 1 : 0;
  s.member = member ? 1 : 0;
  if (const auto* line = dynamic_cast<const KwpLineShape*>(KrDrawShape::ofFrame(f))) {
    s.hasLine = 1;
    s.lineStart = line->m_start;
    s.lineEnd = line->m_end;
  }
  return s;
}

bool capture(const KwpFrame* f, bool member, int32_t depth, std::vector<KwpUndoFrameGeo>* out) {
  if (static_cast<int32_t>(out->size()) >= kKwpUndoFrameLimit || depth > 64) return false;
  out->push_back(stateOf(f, member));
  if (!f->isGroup()) return true;
  const KwpFrameList* members = f->memberList();
  if (members == nullptr) return true;
  for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m))
    if (!capture(m, true, depth + 1, out)) return false;
  return true;
}

bool isGeometryKind(int32_t kind) {
  return kind == kKwpUndoObjectMove || kind == kKwpUndoObjectResize || kind == kKwpUndoObjectRotate;
}

}  // namespace

KwpUndoFrameGeometry* KwpUndoCaptureFrames(const KwpObjRing* ring) {
  if (ring == nullptr || ring->firstNode() == nullptr) return nullptr;
  auto* rec = new KwpUndoFrameGeometry();
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item == nullptr) continue;
    if (!capture(n->item, false, 0, &rec->frames)) {
      delete rec;
      return nullptr;
    }
  }
  if (rec->frames.empty()) {
    delete rec;
    return nullptr;
  }
  return rec;
}

int32_t KwpUndoApplyObjects(KwpDoc* doc, int32_t kind, KwpObject* record) {
  if (!isGeometryKind(kind)) return -1;
  auto* rec = static_cast<KwpUndoFrameGeometry*>(record);
  if (doc == nullptr || rec == nullptr) return 0;
  // Every frame must still be there before anything changes.
  std::vector<KwpFrame*> frames;
  frames.reserve(rec->frames.size());
  for (const KwpUndoFrameGeo& s : rec->frames) {
    KwpFrame* f = doc->findFrameById(s.frameId);
    if (f == nullptr) return 0;
    frames.push_back(f);
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    KwpFrame* f = frames[i];
    KwpUndoFrameGeo& s = rec->frames[i];
    const KwpUndoFrameGeo now = stateOf(f, s.member != 0);
    const bool sameSize = now.rect.right - now.rect.left == s.rect.right - s.rect.left &&
                          now.rect.bottom - now.rect.top == s.rect.bottom - s.rect.top;
    KwpLayout::invalidateFrame(doc, f);
    if (s.member != 0 || f->isGroup()) {
      // Group members are recorded one by one: the group's own rectangle
      // changes without carrying them.
      f->setRect(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, true);
    } else if (sameSize) {
      KwpLayout::moveFrameTo(doc, f->m_pPage, f, s.rect.left, s.rect.top, false);
    } else {
      f->setRect(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, true);
    }
    if (s.hasLine != 0) {
      if (auto* line = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(f))) line->setPoints(s.lineStart, s.lineEnd);
    }
    if (now.rotation != s.rotation) f->setRotation(s.rotation);
    if ((now.flipH != 0) != (s.flipH != 0)) f->setFlipH(s.flipH != 0);
    if ((now.flipV != 0) != (s.flipV != 0)) f->setFlipV(s.flipV != 0);
    f->releaseCache(1, 0);
    if (!sameSize && f->linkedText() != nullptr) KwpLayout::relayoutLinkedFrames(doc, f, false);
    KwpLayout::invalidateFrame(doc, f);
    s = now;
  }
  return 1;
}
