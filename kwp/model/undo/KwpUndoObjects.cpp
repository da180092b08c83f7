// Undo records of object moves, resizes and rotations.
#include "kwp/model/undo/KwpUndoObjects.h"

#include "graphics/shape/KrShape.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/document/KwpLayoutNeeds.h"

namespace {

// Serves both directions: capture stores its result, and KwpUndoApplyObjects calls it again just
// before changing a frame, to have the state for the way back. A page number of 0 means the frame
// had no page, and the frame is then not moved between pages.
KwpUndoFrameGeo stateOf(const KwpFrame* f, bool member) {
  KwpUndoFrameGeo s;
  s.frameId = f->m_nId;
  s.rect = f->m_rect;
  s.rotation = f->getRotation();
  s.flipH = f->isFlippedH() ? 1 : 0;
  s.flipV = f->isFlippedV() ? 1 : 0;
  s.member = member ? 1 : 0;
  s.pageNumber = f->storedPage() != nullptr ? f->storedPage()->m_nPageNumber : 0;
  s.growsWithText = (f->m_nFlags3 & 0x10) != 0 ? 1 : 0;
  if (const auto* line = dynamic_cast<const KwpLineShape*>(KrDrawShape::ofFrame(f))) {
    s.hasLine = 1;
    s.lineStart = line->m_start;
    s.lineEnd = line->m_end;
  }
  if (const KrShapeFormat* format = f->shapeFormat()) {
    if (format->m_pPicture != nullptr) {
      s.hasCrop = 1;
      s.crop = format->m_pPicture->cropRect();
    }
  }
  return s;
}

// Walks depth first, so a group stands directly before its members in the record, and they are
// applied in that order. False means the frame limit was reached or the groups nest deeper than
// 64; `out` is then partly filled and the caller must throw the record away.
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

int32_t exchangeDeleted(KwpDoc* doc, KwpUndoDeletedObjects* rec);

// A range test: it holds only while the order kinds are numbered in one run from
// kKwpUndoOrderFront to kKwpUndoOrderBackward. A kind numbered in between would be handled as a
// stacking order too.
bool isOrderKind(int32_t kind) { return kind >= kKwpUndoOrderFront && kind <= kKwpUndoOrderBackward; }

// Puts a list back into a recorded order, taking the list's present order
// into the record for the way back.
int32_t exchangeOrder(KwpDoc* doc, KwpUndoStackingOrder* rec) {
  KwpFrameList* list = &doc->m_floatFrames;
  // Frames sharing an id are matched in list order, each once.
  std::unordered_multimap<int32_t, KwpFrame*> byId;
  for (KwpFrame* g = list->first(); g != nullptr; g = list->next(g)) byId.emplace(g->m_nId, g);
  std::unordered_set<KwpFrame*> taken;
  std::vector<KwpFrame*> frames;
  frames.reserve(rec->frames.size());
  for (const KwpUndoOrderEntry& e : rec->frames) {
    KwpFrame* f = nullptr;
    auto range = byId.equal_range(e.frameId);
    for (auto it = range.first; it != range.second && f == nullptr; ++it)
      if (taken.count(it->second) == 0) f = it->second;
    // A recorded frame that is gone fails the whole step here, while the list is still untouched.
    if (f == nullptr) return 0;
    taken.insert(f);
    frames.push_back(f);
  }
  // The present order is taken before anything is unlinked and covers the whole list, so it also
  // holds frames the old record did not know.
  std::vector<KwpUndoOrderEntry> now;
  now.reserve(static_cast<size_t>(list->getCount()));
  for (KwpFrame* g = list->first(); g != nullptr; g = list->next(g)) now.push_back({g->m_nId, g->m_nFlags0});
  // Frames the record does not know stay in front of the recorded ones.
  for (KwpFrame* f : frames) list->unlink(f);
  std::vector<KwpPage*> relaid;
  // Appending in recorded order rebuilds the stacking. With the list A B C X and the record B A C,
  // unlinking leaves X, and the appends give X B A C; the record then holds A B C X.
  for (size_t i = 0; i < frames.size(); ++i) {
    KwpFrame* f = frames[i];
    list->insertByOrder(f, kKwpOrderAppend);
    const uint8_t was = f->m_nFlags0;
    // Only bits 0x02 and 0x30 come from the record; the others keep their present value. For 0x13
    // now and 0x22 recorded, the result is 0x01 | 0x22 = 0x23. Bit 0x02 is the same in both, so
    // this frame asks for no page relayout.
    f->m_nFlags0 = static_cast<uint8_t>((was & ~0x32) | (rec->frames[i].flags0 & 0x32));
    if (((was ^ f->m_nFlags0) & 0x02) != 0) {
      KwpPage* page = f->getPage();
      if (page != nullptr && std::find(relaid.begin(), relaid.end(), page) == relaid.end()) relaid.push_back(page);
    }
    KwpLayout::invalidateFrame(doc, f);
  }
  // Pages flow again only after the last frame is in place, and once each, however many of their
  // frames changed.
  for (KwpPage* page : relaid) page->relayoutText();
  rec->frames = std::move(now);
  return 1;
}

bool isGeometryKind(int32_t kind) {
  return kind == kKwpUndoObjectMove || kind == kKwpUndoObjectResize || kind == kKwpUndoObjectRotate ||
         kind == kKwpUndoObjectCrop;
}

}  // namespace

// All or nothing: when one frame or group member does not fit within the limits, the answer is
// null rather than a record of some of the frames. A ring without frames gives null as well. The
// caller owns the record.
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

// Records the whole list that holds the first frame, not just the frames in the ring, since moving
// one frame changes its order against all the others.
KwpUndoStackingOrder* KwpUndoManager::captureStackingOrder(const KwpObjRing* ring) {
  const KwpFrame* lead = ring != nullptr ? ring->firstItem() : nullptr;
  const KwpFrameList* list = lead != nullptr ? lead->m_pOwner : nullptr;
  if (list == nullptr || list->getCount() > kKwpUndoOrderLimit) return nullptr;
  auto* rec = new KwpUndoStackingOrder();
  rec->frames.reserve(static_cast<size_t>(list->getCount()));
  for (KwpFrame* g = list->first(); g != nullptr; g = list->next(g)) rec->frames.push_back({g->m_nId, g->m_nFlags0});
  return rec;
}

// One routine for undo and redo: each record is exchanged with the present state, so the next call
// goes the other way. Answers 1 when done, 0 when it failed and -1 for a kind that is not handled
// here.
int32_t KwpUndoApplyObjects(KwpDoc* doc, int32_t kind, KwpObject* record) {
  if (kind == kKwpUndoObjectsDeleted) {
    auto* rec = dynamic_cast<KwpUndoDeletedObjects*>(record);
    return doc != nullptr && rec != nullptr ? exchangeDeleted(doc, rec) : 0;
  }
  if (isOrderKind(kind)) {
    auto* rec = static_cast<KwpUndoStackingOrder*>(record);
    return doc != nullptr && rec != nullptr ? exchangeOrder(doc, rec) : 0;
  }
  if (!isGeometryKind(kind)) return -1;
  // The cast is unchecked: a geometry kind must come with a KwpUndoFrameGeometry record.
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
    // Equal width and height mean a plain move. From (30, 20, 130, 70) back to (10, 10, 110, 60)
    // both are 100 by 50, so only the position is set and the linked text is not laid out again.
    const bool sameSize = now.rect.right - now.rect.left == s.rect.right - s.rect.left &&
                          now.rect.bottom - now.rect.top == s.rect.bottom - s.rect.top;
    // Invalidated here at the old place and again at the end of the loop at the new one, since
    // both areas change.
    KwpLayout::invalidateFrame(doc, f);
    // A frame moved to another page goes back to the page it stood on.
    KwpPage* page = f->storedPage();
    // Group members are left out, as is a frame without a page, either now or when recorded.
    const bool otherPage = s.member == 0 && s.pageNumber > 0 && page != nullptr && page->m_nPageNumber != s.pageNumber;
    if (otherPage) {
      KwpPage* back = KwpPageArray::getAt(page->getOwner(), s.pageNumber);
      if (back != nullptr) f->setPage(back, 0);
    }
    if (s.member != 0 || f->isGroup()) {
      // Group members are recorded one by one: the group's own rectangle
      // changes without carrying them.
      f->setRect(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, true);
    } else if (sameSize) {
      // Uses the frame's present page, so the return to the recorded page above has to come first.
      KwpLayout::moveFrameTo(doc, f->m_pPage, f, s.rect.left, s.rect.top, false);
    } else if (f->m_nType != kKwpFrameTable || !KwpTable::scaleToRect(f, s.rect, false)) {
      // (A table takes its cells along.)
      f->setRect(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, true);
    }
    if (s.hasLine != 0) {
      if (auto* line = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(f))) line->setPoints(s.lineStart, s.lineEnd);
    }
    if (s.hasCrop != 0 && f->shapeFormat() != nullptr && f->shapeFormat()->m_pPicture != nullptr) {
      const KrCropRect was = f->shapeFormat()->m_pPicture->cropRect();
      // A crop taken back to none is kept as a crop of nothing: the decoded
      // picture's attributes only ever take a crop that is set.
      KrCropRect c = s.crop;
      // Example: the record has no crop and the picture now has one, so c becomes a set crop with
      // four zero sides. When neither is set, c stays unset and setCrop gets null.
      if (c.set == 0 && was.set != 0) c = KrCropRect{1, 0.0, 0.0, 0.0, 0.0};
      f->shapeFormat()->m_pPicture->setCrop(c.set != 0 ? &c : nullptr);
      const bool same = was.set == c.set && was.left == c.left && was.top == c.top && was.right == c.right &&
                        was.bottom == c.bottom;
      // The decoded picture showed the other crop.
      if (!same) {
        // Done only when the crop differs, so moving or rotating a picture keeps what was decoded.
        if (auto* shape = dynamic_cast<KrShape*>(f->shapeFormat())) shape->releasePictures(false, false);
      }
    }
    if (now.rotation != s.rotation) f->setRotation(s.rotation);
    // Bit 0x10 is written in either case and the other bits stay: 0x15 with nothing recorded
    // becomes 0x05.
    f->m_nFlags3 = static_cast<uint8_t>((f->m_nFlags3 & ~0x10) | (s.growsWithText != 0 ? 0x10 : 0));
    if ((now.flipH != 0) != (s.flipH != 0)) f->setFlipH(s.flipH != 0);
    if ((now.flipV != 0) != (s.flipV != 0)) f->setFlipV(s.flipV != 0);
    f->releaseCache(1, 0);
    if (!sameSize && f->linkedText() != nullptr) KwpLayout::relayoutLinkedFrames(doc, f, false);
    // A floating frame takes the paragraph under it again as its anchor,
    // with its offsets from it, as the move did.
    if (s.member == 0 && !f->isInline()) {
      // The anchor is chosen before the offsets are computed, because they are measured from it.
      // It is chosen anew only after a change of page or when a body anchor is stale.
      if (otherPage || (f->anchorsInBody() && f->isAnchorStale())) f->reanchor(nullptr);
      f->computeAnchorOffsets();
    }
    KwpLayout::invalidateFrame(doc, f);
    // The state from before the change replaces the applied one, which turns the record round for
    // the next undo or redo.
    s = now;
  }
  return 1;
}

// Null for a null frame or one whose format is not a KrShape; otherwise the caller owns the
// record.
KwpUndoAdjustValues* KwpUndoCaptureAdjust(const KwpFrame* frame) {
  const auto* shape = frame != nullptr ? dynamic_cast<const KrShape*>(frame->shapeFormat()) : nullptr;
  if (shape == nullptr) return nullptr;
  auto* rec = new KwpUndoAdjustValues();
  rec->frameId = frame->m_nId;
  shape->getAdjustValues(&rec->values);
  return rec;
}

// Exchanges the values, so the same call undoes and redoes. Answers -1 when the record is of
// another type, which lets a caller try other routines, and 0 when the frame is gone or no longer
// has a shape.
int32_t KwpUndoApplyAdjust(KwpDoc* doc, KwpObject* record) {
  auto* rec = dynamic_cast<KwpUndoAdjustValues*>(record);
  if (rec == nullptr) return -1;
  KwpFrame* f = doc != nullptr ? doc->findFrameById(rec->frameId) : nullptr;
  auto* shape = f != nullptr ? dynamic_cast<KrShape*>(f->shapeFormat()) : nullptr;
  if (shape == nullptr) return 0;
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

// ---- deleted frames ----

namespace {

// True for the two document lists and for the second ring of the frame's own page. A frame owned
// by another list, such as a group's member list, is refused, so a member is not taken out without
// its group.
bool heldByDocument(KwpDoc* doc, const KwpFrame* f) {
  const KwpFrameList* owner = f->m_pOwner;
  if (owner == nullptr) return false;
  if (owner == &doc->m_floatFrames || owner == &doc->m_extraFrames) return true;
  const KwpPage* page = f->storedPage();
  return page != nullptr && owner == page->secondRing();
}

// The place counts from 0; -1 means the frame is not in the list.
int32_t placeIn(const KwpFrameList* list, const KwpFrame* f) {
  int32_t i = 0;
  for (KwpFrame* g = list->first(); g != nullptr; g = list->next(g), ++i)
    if (g == f) return i;
  return -1;
}

// Connectors glued to the frame or to a member of it let go (they keep
// pointers to the frames they are glued to); a connector lets go of both.
void unglueTree(KwpFrame* f, int32_t depth) {
  f->unglueAll();
  if (!f->isGroup() || depth > 64) return;
  const KwpFrameList* members = f->memberList();
  if (members == nullptr) return;
  for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) unglueTree(m, depth + 1);
}

void notePage(std::vector<KwpPage*>* pages, KwpPage* page) {
  if (page != nullptr && std::find(pages->begin(), pages->end(), page) == pages->end()) pages->push_back(page);
}

// The text of each page flows again around the frames it now holds.
void relayPages(KwpDoc* doc, const std::vector<KwpPage*>& pages) {
  for (KwpPage* page : pages) {
    // The wrap list comes first: the page's text must flow around the frames present now, not
    // those from before the exchange.
    KwpLayout::rebuildWrapList(page);
    KwpLayout::relayoutPage(doc, page, true);
  }
}

// Unlinks the frame without deleting it and saves what putBack needs. The caller must have set the
// list and index, and must mark the record as out, which makes the record the owner.
void takeOut(KwpDoc* doc, KwpUndoDeletedFrame* e, std::vector<KwpPage*>* pages) {
  KwpFrame* f = e->frame;
  KwpLayout::invalidateFrame(doc, f);
  unglueTree(f, 0);
  e->hasAnchor = 0;
  e->hasCell = 0;
  if (KwpLine* line = f->m_pAnchorLine) {
    const int32_t index = f->m_nAnchorIndex;
    const KwpChar* c = line->cells() != nullptr ? line->getAt(index) : nullptr;
    // A cell counts as the frame's own only if its code equals the low 16 bits of the id: id 65541
    // matches code 5. The copy keeps the whole cell for putBack.
    if (c != nullptr && c->getKind() == kKwpCharObject && c->code == static_cast<uint16_t>(f->m_nId)) {
      e->hasCell = 1;
      e->cell = *c;
    }
    // The position is saved while the line still holds the anchor cell. The line pointer is
    // cleared afterwards, because lines may be rebuilt or removed while the frame is out.
    e->hasAnchor = e->anchor.init(doc, line->ownerFrame(), line, index) != 0 ? 1 : 0;
    if (e->hasCell != 0) f->releaseAnchor();
    f->m_pAnchorLine = nullptr;
    f->m_nAnchorIndex = 0;
  }
  KwpPage* page = f->storedPage();
  e->pageNumber = page != nullptr ? page->m_nPageNumber : 0;
  notePage(pages, page);
  e->list->unlink(f);
  f->setPage(nullptr, 0);
}

void putBack(KwpDoc* doc, KwpUndoDeletedFrame* e, std::vector<KwpPage*>* pages) {
  KwpFrame* f = e->frame;
  KwpFrameList* list = e->list;
  KwpFrame* before = nullptr;
  int32_t i = 0;
  // Stops with `before` at the frame just below the saved place. For index 2 in A B C that is B,
  // and the frame goes in after it. If the list has become shorter than the index, the frame is
  // appended.
  for (KwpFrame* g = list->first(); g != nullptr && i < e->index; g = list->next(g), ++i) before = g;
  if (e->index == 0) {
    list->prepend(f);
  } else if (i == e->index) {
    list->insertAfter(before, f);
  } else {
    list->insertByOrder(f, kKwpOrderAppend);
  }
  KwpPage* page = e->pageNumber > 0 ? doc->getPageAt(e->pageNumber) : nullptr;
  f->setPage(page, 0);
  notePage(pages, page);
  KwpTextPos at;
  // When the saved position cannot be found again, the frame still returns to its list and page,
  // only without an anchor.
  if (e->hasAnchor != 0 && e->anchor.resolve(doc, &at, 0) != 0 && at.line != nullptr) {
    if (e->hasCell != 0) {
      // Once the anchor is in the line, the saved copy overwrites its cell, so the cell has its
      // earlier contents again. Nothing is written when moveAnchor fails.
      if (f->moveAnchor(at.line, at.offset) != 0) *at.line->getAt(at.offset) = e->cell;
    } else {
      f->m_pAnchorLine = at.line;
      // The line may be shorter than before: offset 12 in a line of 8 cells becomes 8, the
      // position after the last cell.
      f->m_nAnchorIndex = static_cast<uint16_t>(std::clamp(at.offset, 0, at.line->getCount()));
    }
  }
  f->releaseCache(1, 0);
  KwpLayout::invalidateFrame(doc, f);
}

// `out` tells which way to go: set, the frames are put back; clear, they are taken out again. Each
// direction flips it, so undo and redo share this routine.
int32_t exchangeDeleted(KwpDoc* doc, KwpUndoDeletedObjects* rec) {
  std::vector<KwpPage*> pages;
  if (rec->out != 0) {
    // Back in list order: each lands at its own place.
    for (KwpUndoDeletedFrame& e : rec->frames) putBack(doc, &e, &pages);
    rec->out = 0;
    // The frames come back selected, as they were when deleted.
    doc->m_selFrames.clear(false);
    for (KwpUndoDeletedFrame& e : rec->frames) doc->m_selFrames.append(e.frame);
  } else {
    // Every frame must still be in its recorded list and be found by its id before the first one
    // is taken out; otherwise the step fails with nothing changed.
    for (KwpUndoDeletedFrame& e : rec->frames)
      if (e.frame->m_pOwner != e.list || doc->findFrameById(e.frame->m_nId) == nullptr) return 0;
    // The places are measured afresh, since the list may have changed since the last exchange, and
    // all of them before the first removal shifts any.
    for (KwpUndoDeletedFrame& e : rec->frames) e.index = placeIn(e.list, e.frame);
    for (auto it = rec->frames.rbegin(); it != rec->frames.rend(); ++it) takeOut(doc, &*it, &pages);
    rec->out = 1;
    doc->m_selFrames.clear(false);
  }
  relayPages(doc, pages);
  return 1;
}

}  // namespace

// While `out` is set the frames belong to the record and go with it. Otherwise their lists hold
// them, and deleting them here would leave those lists with dangling pointers.
KwpUndoDeletedObjects::~KwpUndoDeletedObjects() {
  if (out == 0) return;
  for (KwpUndoDeletedFrame& e : frames) delete e.frame;
}

// With `keep` the caller gets the record, which owns the frames; without it they are deleted for
// good. Null therefore does not mean that nothing happened: `taken` gives the number of frames
// removed.
KwpUndoDeletedObjects* KwpUndoTakeFramesOut(KwpDoc* doc, const KwpObjRing* ring, bool keep,
                                            int32_t* taken) {
  if (taken != nullptr) *taken = 0;
  if (doc == nullptr || ring == nullptr) return nullptr;
  auto* rec = new KwpUndoDeletedObjects();
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || f->isInline() || !heldByDocument(doc, f)) continue;
    bool seen = false;
    // A ring may name a frame twice. A second entry would unlink it twice and, in the destructor,
    // delete it twice.
    for (const KwpUndoDeletedFrame& e : rec->frames) seen = seen || e.frame == f;
    if (seen) continue;
    KwpUndoDeletedFrame e;
    e.frame = f;
    e.list = f->m_pOwner;
    e.index = placeIn(e.list, f);
    if (e.index < 0) continue;
    rec->frames.push_back(e);
  }
  // In list order, so that putting them back in this order restores every
  // place; taken out from the last, so that the places stay valid.
  std::stable_sort(rec->frames.begin(), rec->frames.end(),
                   [](const KwpUndoDeletedFrame& a, const KwpUndoDeletedFrame& b) {
                     // Only the grouping by list matters, not which list comes first. std::less
                     // gives a consistent order for unrelated pointers, which a plain comparison
                     // does not promise.
                     if (a.list != b.list) return std::less<const KwpFrameList*>()(a.list, b.list);
                     return a.index < b.index;
                   });
  std::vector<KwpPage*> pages;
  // Example: B and D leave A B C D as D first, then B, at places 3 and 1. Put back in record
  // order, B at 1 gives A B C and D at 3 gives A B C D.
  for (auto it = rec->frames.rbegin(); it != rec->frames.rend(); ++it) takeOut(doc, &*it, &pages);
  // Must be set before the delete below, since the destructor frees the frames only when the
  // record is out.
  rec->out = 1;
  if (taken != nullptr) *taken = static_cast<int32_t>(rec->frames.size());
  const bool any = !rec->frames.empty();
  // The selection forgets the frames before they may go.
  for (const KwpUndoDeletedFrame& e : rec->frames) doc->m_selFrames.remove(e.frame);
  relayPages(doc, pages);
  if (keep && any) return rec;
  delete rec;
  return nullptr;
}
