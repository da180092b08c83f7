// Undo records of object moves, resizes and rotations.
#include "kwp/KwpUndoObjects.h"

#include "graphics/shape/KrShape.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KrDrawShape.h"
#include "kwp/KwpFrameList.h"
#include "kwp/KwpLineShape.h"
#include "kwp/KwpObjNode.h"
#include "kwp/KwpObjRing.h"
#include "kwp/KwpPage.h"
#include "kwp/KwpUndoManager.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpRedrawRegions.h"

namespace {

// Snapshots one frame's geometry. The line end points are filled only when the frame's draw shape
// is a KwpLineShape; hasLine tells the apply step whether they count.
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

// Appends the frame, then its members depth first, so a group precedes its members in the record.
// False means the frame limit or a nesting depth above 64 was hit; entries already appended stay
// in out, and the caller has to drop them.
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

// Relies on the order kinds being numbered contiguously from front to backward.
bool isOrderKind(int32_t kind) { return kind >= kKwpUndoOrderFront && kind <= kKwpUndoOrderBackward; }

// Puts a list back into a recorded order, taking the list's present order
// into the record for the way back.
int32_t exchangeOrder(KwpDoc* doc, KwpUndoStackingOrder* rec) {
  KwpFrameList* list = &doc->m_floatFrames;
  // Frames sharing an id are matched in list order, each once.
  std::unordered_multimap<int32_t, KwpFrame*> byId;
  for (KwpFrame* g = list->first(); g != nullptr; g = list->next(g)) byId.emplace(g->m_nId, g);
  // Without this set, two entries with the same id would both resolve to the first frame carrying
  // it.
  std::unordered_set<KwpFrame*> taken;
  std::vector<KwpFrame*> frames;
  frames.reserve(rec->frames.size());
  for (const KwpUndoOrderEntry& e : rec->frames) {
    KwpFrame* f = nullptr;
    auto range = byId.equal_range(e.frameId);
    for (auto it = range.first; it != range.second && f == nullptr; ++it)
      if (taken.count(it->second) == 0) f = it->second;
    // Refusing here leaves the list untouched, because unlinking starts only after every entry has
    // found its frame.
    if (f == nullptr) return 0;
    taken.insert(f);
    frames.push_back(f);
  }
  // Taken before the unlinking, and over the whole list, so frames the record did not know are
  // part of the way back.
  std::vector<KwpUndoOrderEntry> now;
  now.reserve(static_cast<size_t>(list->getCount()));
  for (KwpFrame* g = list->first(); g != nullptr; g = list->next(g)) now.push_back({g->m_nId, g->m_nFlags0});
  // Frames the record does not know stay in front of the recorded ones.
  for (KwpFrame* f : frames) list->unlink(f);
  std::vector<KwpPage*> relaid;
  for (size_t i = 0; i < frames.size(); ++i) {
    KwpFrame* f = frames[i];
    // Appending in record order rebuilds the sequence: a list A B X C with the record C A B
    // becomes X C A B.
    list->insertByOrder(f, kKwpOrderAppend);
    const uint8_t was = f->m_nFlags0;
    // Only the bits in 0x32 come from the record; the others keep their present value. With was
    // 0x13 and a recorded 0x20 the result is 0x01 | 0x20 = 0x21.
    f->m_nFlags0 = static_cast<uint8_t>((was & ~0x32) | (rec->frames[i].flags0 & 0x32));
    // A change of bit 0x02 calls for new text layout on the frame's page; each page is collected
    // once however many of its frames changed.
    if (((was ^ f->m_nFlags0) & 0x02) != 0) {
      KwpPage* page = f->getPage();
      if (page != nullptr && std::find(relaid.begin(), relaid.end(), page) == relaid.end()) relaid.push_back(page);
    }
    KwpLayout::invalidateFrame(doc, f);
  }
  // Runs after the last frame is linked again, so the layout sees the final order and flags.
  for (KwpPage* page : relaid) page->relayoutText();
  rec->frames = std::move(now);
  return 1;
}

bool isGeometryKind(int32_t kind) {
  return kind == kKwpUndoObjectMove || kind == kKwpUndoObjectResize || kind == kKwpUndoObjectRotate;
}

}  // namespace

// All or nothing: if one frame cannot be captured, the whole record is deleted and null returned.
// The caller owns the result.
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

// Records the complete list that owns the ring's first item, not just the ring's frames, since a
// stacking position only has meaning relative to the others. Null when there is no such list or it
// exceeds the limit.
KwpUndoStackingOrder* KwpUndoManager::captureStackingOrder(const KwpObjRing* ring) {
  const KwpFrame* lead = ring != nullptr ? ring->firstItem() : nullptr;
  const KwpFrameList* list = lead != nullptr ? lead->m_pOwner : nullptr;
  if (list == nullptr || list->getCount() > kKwpUndoOrderLimit) return nullptr;
  auto* rec = new KwpUndoStackingOrder();
  rec->frames.reserve(static_cast<size_t>(list->getCount()));
  for (KwpFrame* g = list->first(); g != nullptr; g = list->next(g)) rec->frames.push_back({g->m_nId, g->m_nFlags0});
  return rec;
}

// Returns 1 when applied, 0 when refused and -1 for a kind not handled here. The casts are
// unchecked, so kind must match the record's real type. Applying swaps the record with the present
// state, so the same call serves undo and redo.
int32_t KwpUndoApplyObjects(KwpDoc* doc, int32_t kind, KwpObject* record) {
  if (isOrderKind(kind)) {
    auto* rec = static_cast<KwpUndoStackingOrder*>(record);
    return doc != nullptr && rec != nullptr ? exchangeOrder(doc, rec) : 0;
  }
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
    // From (100,100,300,200) to (150,120,350,220) both are 200 by 100, so the frame is only moved
    // to 150,120.
    const bool sameSize = now.rect.right - now.rect.left == s.rect.right - s.rect.left &&
                          now.rect.bottom - now.rect.top == s.rect.bottom - s.rect.top;
    // Invalidated here at the old place and again below at the new one, so both areas get redrawn.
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
    // The end points are restored after the rectangle, from their own recorded values.
    if (s.hasLine != 0) {
      if (auto* line = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(f))) line->setPoints(s.lineStart, s.lineEnd);
    }
    if (now.rotation != s.rotation) f->setRotation(s.rotation);
    if ((now.flipH != 0) != (s.flipH != 0)) f->setFlipH(s.flipH != 0);
    if ((now.flipV != 0) != (s.flipV != 0)) f->setFlipV(s.flipV != 0);
    f->releaseCache(1, 0);
    if (!sameSize && f->linkedText() != nullptr) KwpLayout::relayoutLinkedFrames(doc, f, false);
    KwpLayout::invalidateFrame(doc, f);
    // Hands the state from before this step to the record, for the opposite direction.
    s = now;
  }
  return 1;
}

// Null when the frame is missing or its shape format is not a KrShape; otherwise the caller owns
// the record.
KwpUndoAdjustValues* KwpUndoCaptureAdjust(const KwpFrame* frame) {
  const auto* shape = frame != nullptr ? dynamic_cast<const KrShape*>(frame->shapeFormat()) : nullptr;
  if (shape == nullptr) return nullptr;
  auto* rec = new KwpUndoAdjustValues();
  rec->frameId = frame->m_nId;
  shape->getAdjustValues(&rec->values);
  return rec;
}

// The record type is checked here: a null or different record gives -1, while a vanished frame or
// shape gives 0.
int32_t KwpUndoApplyAdjust(KwpDoc* doc, KwpObject* record) {
  auto* rec = dynamic_cast<KwpUndoAdjustValues*>(record);
  if (rec == nullptr) return -1;
  KwpFrame* f = doc != nullptr ? doc->findFrameById(rec->frameId) : nullptr;
  auto* shape = f != nullptr ? dynamic_cast<KrShape*>(f->shapeFormat()) : nullptr;
  if (shape == nullptr) return 0;
  // The present values are read before the recorded ones overwrite them, then stored in the record
  // for the way back.
  ShapeAdjustValues now;
  shape->getAdjustValues(&now);
  shape->setAdjustValues(rec->values);
  rec->values = now;
  KwpLayout::invalidateFrame(doc, f);
  f->releaseCache(1, 0);
  if (f->linkedText() != nullptr) KwpLayout::relayoutLinkedFrames(doc, f, false);
  KwpLayout::invalidateFrame(doc, f);
  return 1;
}
