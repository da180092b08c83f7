// The stacking order of floating frames. The document's floating-frame list
// paints in list order (a later frame over an earlier one) and a frame
// behind the text before the text; these operations move a ring of frames
// to either end of the list, one step past the next frame that overlaps,
// or one step among the frames of the current page. Each change is one
// undo step of its own kind that puts the whole list order back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/undo/KwpUndoObjects.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/model/caret/KwpView.h"

namespace {

constexpr uint8_t kBehindText = 0x02;
constexpr uint8_t kFloatingBits = 0x30;
constexpr uint8_t kCellText = 16;

bool behind(const KwpFrame* f) { return (f->m_nFlags0 & kBehindText) != 0; }
void clearBehind(KwpFrame* f) { f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 & ~kBehindText); }
// Sets 0x02 and drops both 0x30 bits in one step, so 0x31 becomes 0x03. clearBehind does not bring
// the dropped bits back.
void putBehind(KwpFrame* f) {
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 | kBehindText) & ~kFloatingBits);
}

bool undoOff() {
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bUndoOff != 0;
}

// A frame the operations may move: one of the document's floating frames
// (a group member or a header frame belongs to another list).
bool inList(const KwpDoc* doc, const KwpFrame* f) {
  return f != nullptr && f->m_pOwner == &doc->m_floatFrames;
}

// Has to run before the list or the flags change, because it captures the order as it stands. With
// undo off, or when nothing is captured, the caller's change goes ahead without an undo step.
void record(KwpDoc* doc, const KwpObjRing* ring, int32_t kind) {
  if (undoOff()) return;
  KwpUndoStackingOrder* rec = KwpUndoManager::captureStackingOrder(ring);
  if (rec != nullptr) doc->m_undo.record(kind, rec);
}

void repaint(KwpDoc* doc, const KwpObjRing* ring) {
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n))
    if (n->item != nullptr) KwpLayout::invalidateFrame(doc, n->item);
}

// The lead frame when the ring may be restacked at all.
KwpFrame* leadFrame(const KwpDoc* doc, const KwpObjRing* ring, bool cellFramesToo) {
  if (doc == nullptr) return nullptr;
  KwpFrame* lead = ring->firstItem();
  if (lead == nullptr || lead->isInline() || !inList(doc, lead)) return nullptr;
  // Only the two moves to an end of the list refuse such a lead; the one-step moves pass
  // cellFramesToo. The other ring frames are not judged here but filtered one by one with inList.
  if (!cellFramesToo && lead->m_nType == kCellText) return nullptr;
  return lead;
}

KrRect boundsOf(KwpFrame* f) {
  KrRect r;
  f->getBounds(&r, 2, false);
  return r;
}

bool overlaps(KwpFrame* a, KwpFrame* b) { return boundsOf(a).intersects(boundsOf(b)); }

}  // namespace

// Finds the nearest later frame that shares the page and whose bounds intersect, passing over the
// rest. In list A B C where A touches only C, the answer for A is C. Null means nothing above it
// overlaps, or the frame is not in this list.
KwpFrame* KwpObjRing::nextOverlapping(const KwpFrameList* list, KwpFrame* frame) {
  if (list == nullptr || frame == nullptr || frame->m_pOwner != list) return nullptr;
  KwpPage* page = frame->getPage();
  for (KwpFrame* g = list->next(frame); g != nullptr; g = list->next(g))
    if (g->getPage() == page && overlaps(frame, g)) return g;
  return nullptr;
}

KwpFrame* KwpObjRing::prevOverlapping(const KwpFrameList* list, KwpFrame* frame) {
  if (list == nullptr || frame == nullptr || frame->m_pOwner != list) return nullptr;
  KwpPage* page = frame->getPage();
  for (KwpFrame* g = list->prev(frame); g != nullptr; g = list->prev(g))
    if (g->getPage() == page && overlaps(frame, g)) return g;
  return nullptr;
}

// Appends the ring's frames in ring order, so that order becomes their stacking at the top. The
// lead alone decides whether there is anything to do. A lead behind the text always counts as
// movable, since coming out is a change even at the end of the list.
bool KwpObjRing::bringToFront(KwpDoc* doc) {
  KwpFrame* lead = leadFrame(doc, this, false);
  if (lead == nullptr) return false;
  KwpFrameList* list = &doc->m_floatFrames;
  if (list->last() == lead) {
    if (!behind(lead)) return false;
  } else if (!behind(lead)) {
    // Being topmost on its own page is enough to count as in front: with L on page 1 followed by M
    // on page 2, the search passes M, stops at L and nothing is done.
    KwpPage* page = lead->getPage();
    KwpFrame* top = list->last();
    while (top != nullptr && top->getPage() != page) top = list->prev(top);
    if (top == lead) return false;
  }
  // With undo switched off this move is refused outright, whereas bringForward and sendBackward go
  // ahead unrecorded.
  if (undoOff()) return false;
  record(doc, this, kKwpUndoOrderFront);
  // All frames leave the list before the first is appended. The second pass still tests m_pOwner,
  // so it depends on unlink leaving that field as it was.
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n))
    if (inList(doc, n->item)) list->unlink(n->item);
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || f->m_pOwner != list) continue;
    clearBehind(f);
    list->insertByOrder(f, kKwpOrderAppend);
  }
  repaint(doc, this);
  doc->setModified(true);
  return true;
}

bool KwpObjRing::sendToBack(KwpDoc* doc) {
  KwpFrame* lead = leadFrame(doc, this, false);
  if (lead == nullptr) return false;
  KwpFrameList* list = &doc->m_floatFrames;
  // In this view kind a frame can also go behind the text, so being lowest in the list is not yet
  // the end of the way down.
  const bool word = doc->m_nViewKind == 1;
  if (list->first() == lead) {
    if (behind(lead) || !word) return false;
  } else {
    KwpPage* page = lead->getPage();
    KwpFrame* bottom = list->first();
    while (bottom != nullptr && bottom->getPage() != page) bottom = list->next(bottom);
    if (bottom == lead) {
      // Already the lowest on its page: a word document still puts it
      // behind the text.
      if (behind(lead) || !word) return false;
    }
  }
  if (undoOff()) return false;
  record(doc, this, kKwpUndoOrderBack);
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n))
    if (inList(doc, n->item)) list->unlink(n->item);
  KwpFrame* last = nullptr;
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || f->m_pOwner != list) continue;
    if (word) putBehind(f);
    list->insertBefore(nullptr, f);
    last = f;
  }
  if (last != nullptr && last->getPage() != nullptr) last->getPage()->relayoutText();
  repaint(doc, this);
  doc->setModified(true);
  return true;
}

// Handles the ring frame by frame and answers whether something changed. The leadFrame test also
// guarantees that firstItem() is not null when the page is read.
bool KwpObjRing::bringForward(KwpDoc* doc) {
  if (doc == nullptr || leadFrame(doc, this, true) == nullptr) return false;
  KwpFrameList* list = &doc->m_floatFrames;
  KwpPage* page = firstItem()->getPage();
  bool changed = false;
  for (KwpObjNode* node = firstNode(); node != nullptr; node = nextNode(node)) {
    KwpFrame* f = node->item;
    if (!inList(doc, f)) continue;
    KwpObjNode* following = nextNode(node);
    KwpFrame* s = following != nullptr ? following->item : nullptr;
    KwpFrame* n = list->next(f);
    if (n == nullptr) {
      if (behind(f)) {
        // Out from behind the text is a change of its own to undo.
        record(doc, this, kKwpUndoOrderForward);
        clearBehind(f);
        KwpLayout::invalidateFrame(doc, f);
        changed = true;
      }
      continue;
    }
    // The next ring frame lies directly above, so f does not step over another selected frame.
    if (n == s) continue;
    // The next frame on the page; past the end of the list the frame is at
    // the top already and only comes out from behind the text.
    bool atTop = false;
    if (n->getPage() != page) {
      if (changed) continue;
      while (n != nullptr && n->getPage() != page) n = list->next(n);
      atTop = n == nullptr;
    }
    // Being at the top and having no overlapping frame above end the same way: the list order
    // stays, and only a frame behind the text changes, by coming out in front of it.
    KwpFrame* t = atTop ? nullptr : nextOverlapping(list, f);
    if (t == nullptr || t == f) {
      if (behind(f)) {
        record(doc, this, kKwpUndoOrderForward);
        clearBehind(f);
        KwpLayout::invalidateFrame(doc, f);
        changed = true;
      }
      continue;
    }
    // Recorded once per changed frame, not once per call, and before its position or flag is
    // altered.
    record(doc, this, kKwpUndoOrderForward);
    // Coming out from behind the text is a step of its own. If f is behind and t is not, only the
    // flag is cleared and f stays below t in the list; the next call then moves it past t.
    if (behind(t) || !behind(f)) {
      list->unlink(f);
      list->insertAfter(t, f);
    } else {
      clearBehind(f);
    }
    KwpLayout::invalidateFrame(doc, f);
    changed = true;
  }
  if (!changed) return false;
  doc->setModified(true);
  return true;
}

bool KwpObjRing::sendBackward(KwpDoc* doc) {
  if (doc == nullptr || leadFrame(doc, this, true) == nullptr) return false;
  KwpFrameList* list = &doc->m_floatFrames;
  KwpPage* page = firstItem()->getPage();
  const bool word = doc->m_nViewKind == 1;
  bool changed = false;
  KwpPage* looked = nullptr;
  // Goes from the last ring node to the first, the reverse of bringForward. An inline frame ends
  // the walk, while a frame from another list is just skipped.
  for (KwpObjNode* node = lastNode(); node != nullptr; node = prevNode(node)) {
    KwpFrame* f = node->item;
    if (f != nullptr && f->isInline()) break;
    if (!inList(doc, f)) continue;
    looked = f->getPage();
    KwpObjNode* preceding = prevNode(node);
    KwpFrame* s = preceding != nullptr ? preceding->item : nullptr;
    KwpFrame* p = list->prev(f);
    if (p == nullptr) {
      // Nothing is left to pass at the bottom of the list, so the one step remaining is to go
      // behind the text, and only in this view kind.
      if (!behind(f) && word) {
        record(doc, this, kKwpUndoOrderBackward);
        list->unlink(f);
        putBehind(f);
        list->insertBefore(nullptr, f);
        KwpLayout::invalidateFrame(doc, f);
        changed = true;
      }
      continue;
    }
    if (p == s) continue;
    if (p->getPage() != page) {
      if (changed) continue;
      while (p != nullptr && p->getPage() != page) p = list->prev(p);
      if (p == nullptr) continue;
    }
    KwpFrame* t = prevOverlapping(list, f);
    if (t == nullptr || t == f) continue;
    record(doc, this, kKwpUndoOrderBackward);
    // Mirrors bringForward: when t is behind the text and f is not, f drops behind the text but
    // keeps its place above t. Passing t takes another call.
    if (behind(t) && !behind(f)) {
      putBehind(f);
    } else {
      list->unlink(f);
      list->insertBefore(t, f);
    }
    KwpLayout::invalidateFrame(doc, f);
    changed = true;
  }
  if (!changed) return false;
  doc->setModified(true);
  if (looked != nullptr) looked->relayoutText();
  return true;
}

namespace {

// The ring sorted into list order, and the ids of the frames of the page
// in list order.
void pageOrder(KwpDoc* doc, KwpObjRing* ring, KwpPage* page, std::vector<int32_t>* ids) {
  KwpFrameList* list = &doc->m_floatFrames;
  for (KwpFrame* g = list->first(); g != nullptr; g = list->next(g)) {
    // Moving each match to the ring's end while walking the list sorts the ring: ring C, A over
    // list A B C becomes A, C. The break is needed because n has just been relinked. Frames of
    // other pages are sorted too; only ids is limited to the page.
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      if (n->item != nullptr && n->item->m_nId == g->m_nId) {
        ring->unlinkNode(n);
        ring->appendNode(n);
        break;
      }
    }
    if (g->getPage() == page) ids->push_back(g->m_nId);
  }
}

KwpFrame* frameOfId(KwpDoc* doc, int32_t id) {
  KwpFrameList* list = &doc->m_floatFrames;
  for (KwpFrame* g = list->first(); g != nullptr; g = list->next(g))
    if (g->m_nId == id) return g;
  return nullptr;
}

int32_t indexOf(const std::vector<int32_t>& ids, int32_t id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<int32_t>(it - ids.begin());
}

// Falls back to getPageAt(1) when the view has no current page.
KwpPage* currentPage(KwpDoc* doc) {
  KwpPage* page = doc->m_view.getCurrentPage(0);
  return page != nullptr ? page : doc->getPageAt(1);
}

}  // namespace

// Either the whole ring is movable or nothing is done: one frame outside the floating list refuses
// the call before the ring is sorted. A later false leaves the stacking alone, though the ring is
// by then in list order. The behind-text flag is not touched.
bool KwpObjRing::raiseOnPage(bool toFront, bool noUndo) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || firstNode() == nullptr) return false;
  KwpFrameList* list = &doc->m_floatFrames;
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n))
    if (!inList(doc, n->item)) return false;
  std::vector<int32_t> ids;
  pageOrder(doc, this, currentPage(doc), &ids);
  KwpFrame* target = nullptr;
  if (!toFront) {
    // After the sort the last ring item is the highest. With ids 5, 7, 9 and ring 5, 7 the index
    // is 1, so the frame to pass is 9.
    const int32_t i = indexOf(ids, lastItem()->m_nId);
    if (i + 1 < static_cast<int32_t>(ids.size())) target = frameOfId(doc, ids[static_cast<size_t>(i + 1)]);
  }
  if (target != nullptr && findNode(target) != nullptr) return false;
  if (target == nullptr) {
    // Already at the top of the page: nothing to do.
    bool atTop = true;
    // Compares the ring with the tail of ids. For ids 5, 7, 9 a ring of 7, 9 matches and nothing
    // is done, while 5, 9 fails at 7 and is moved, giving 7, 5, 9. Items can be read without a
    // null test because inList accepted each of them.
    int32_t k = static_cast<int32_t>(ids.size()) - 1;
    for (KwpObjNode* n = lastNode(); n != nullptr && atTop; n = prevNode(n), --k)
      atTop = k >= 0 && ids[static_cast<size_t>(k)] == n->item->m_nId;
    if (atTop) return false;
  }
  // noUndo suppresses only the record; the frames are still moved.
  if (!noUndo && !undoOff()) record(doc, this, toFront ? kKwpUndoOrderFront : kKwpUndoOrderForward);
  // The moved frames keep their ring order: the last goes above the
  // target (or to the top), each earlier one right below the one moved
  // before it.
  KwpFrame* moved = nullptr;
  // With list A B C, ring A, B and target C, B goes after C to give A C B, then A goes before B to
  // give C A B.
  for (KwpObjNode* n = lastNode(); n != nullptr; n = prevNode(n)) {
    KwpFrame* f = n->item;
    list->unlink(f);
    if (moved != nullptr) {
      list->insertBefore(moved, f);
    } else if (target != nullptr) {
      list->insertAfter(target, f);
    } else {
      list->insertByOrder(f, kKwpOrderAppend);
    }
    moved = f;
    KwpLayout::invalidateFrame(doc, f);
  }
  doc->setModified(true);
  return true;
}

// The mirror of raiseOnPage, with the same refusal of the whole ring and the same sorting before
// the target is chosen.
bool KwpObjRing::lowerOnPage(bool toBack, bool noUndo) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || firstNode() == nullptr) return false;
  KwpFrameList* list = &doc->m_floatFrames;
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n))
    if (!inList(doc, n->item)) return false;
  std::vector<int32_t> ids;
  pageOrder(doc, this, currentPage(doc), &ids);
  KwpFrame* target = nullptr;
  if (!toBack) {
    // The first ring item is now the lowest. With ids 5, 7, 9 and ring 9 the index is 2 and the
    // target is 7; at index 0 there is none, and the ring is packed at the bottom.
    const int32_t i = indexOf(ids, firstItem()->m_nId);
    if (i >= 1) target = frameOfId(doc, ids[static_cast<size_t>(i - 1)]);
  }
  if (target != nullptr && findNode(target) != nullptr) return false;
  if (target == nullptr) {
    bool atBottom = true;
    size_t k = 0;
    // Here the ring has to match the head of ids. With ids 5, 7, 9 the ring 5, 9 fails at 7 and
    // still moves, closing the gap to give 5, 9, 7.
    for (KwpObjNode* n = firstNode(); n != nullptr && atBottom; n = nextNode(n), ++k)
      atBottom = k < ids.size() && ids[k] == n->item->m_nId;
    if (atBottom) return false;
  }
  if (!noUndo && !undoOff()) record(doc, this, toBack ? kKwpUndoOrderBack : kKwpUndoOrderBackward);
  KwpFrame* moved = nullptr;
  // Walks forward so that each frame can be placed right above the one before it. With list A B C,
  // ring B, C and target A, the list becomes B A C and then B C A.
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n)) {
    KwpFrame* f = n->item;
    list->unlink(f);
    if (moved != nullptr) {
      list->insertAfter(moved, f);
    } else {
      list->insertBefore(target, f);  // no target: the bottom
    }
    moved = f;
    KwpLayout::invalidateFrame(doc, f);
  }
  doc->setModified(true);
  return true;
}
