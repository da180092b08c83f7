/*
 * Walks frames in reading order, one step at a time in either direction. A step goes down into a
 * table's cells or a group's members if it can; otherwise stepOut climbs out through the
 * containers until one has a neighbour, and from a page's ring onOtherPage carries on. The
 * text-frame searches repeat this step until textStop accepts a frame. No position is kept between
 * calls, so a result reflects the rings, tables and pages as they stand then.
 */
#include "kwp/layout/KwpFrameOrder.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpFrameRings_p.h"
#include "kwp/layout/KwpTableCode.h"

namespace KwpFrameOrder {

namespace {

using KwpFrameRings::kMaxNesting;

// A walk over a damaged document never takes more steps than this.
constexpr int32_t kMaxSteps = 1 << 20;

bool freeStanding(const KwpFrame* f) { return f->m_pAnchorLine == nullptr && !f->isInline(); }

bool isTopLevel(const KwpFrame* f) { return KwpFrameRings::topRingOf(f) != 0 && freeStanding(f); }

// Callers pass topRingOf's 1 or 2; a 0 would be taken as the second ring, so onOtherPage first
// turns away frames outside a page's rings.
KwpFrameList* sameRingOn(const KwpPage* page, int32_t ringKind) {
  return ringKind == 1 ? page->bodyRing() : page->secondRing();
}

KwpFrame* stepOut(KwpFrame* frame, bool forward, int32_t depth);

// The frame after (before) a frame whose own content has been read.
KwpFrame* stepOut(KwpFrame* frame, bool forward, int32_t depth) {
  if (frame == nullptr || depth > kMaxNesting) return nullptr;
  KwpTableCode& tables = KwpTableCode::current();
  if (frame->m_nType == kKwpFrameCell) {
    KwpFrame* cell = forward ? tables.nextCellFrame(frame) : tables.prevCellFrame(frame);
    if (cell != nullptr) return cell;
    // Past the end cell the walk leaves from the table frame through stepOut, not step, which
    // would enter the same cells again.
    return stepOut(tables.tableFrameOf(frame), forward, depth + 1);
  }
  KwpFrameList* ring = frame->m_pOwner;
  if (ring == nullptr) return nullptr;
  if (KwpFrameRings::topRingOf(frame) != 0) {
    return forward ? nextOnLaterPage(frame) : prevOnEarlierPage(frame);
  }
  KwpDoc* doc = KwpFrameRings::docOf(frame);
  KwpFrame* group = KwpFrameRings::groupOfRing(doc, ring);
  if (group != nullptr) {
    KwpFrame* sibling = forward ? ring->next(frame) : ring->prev(frame);
    if (sibling != nullptr) return sibling;
    return stepOut(group, forward, depth + 1);
  }
  // A frame anchored in text continues after the frame that holds its anchor.
  if (frame->m_pAnchorLine != nullptr) {
    return stepOut(frame->m_pAnchorLine->ownerFrame(), forward, depth + 1);
  }
  return nullptr;
}

// A container comes before its contents in both directions: forward a table leads to its first
// cell, backward to its last. An empty table or group falls through to stepOut like a plain frame.
KwpFrame* step(KwpFrame* frame, bool forward) {
  if (frame == nullptr) return nullptr;
  KwpTableCode& tables = KwpTableCode::current();
  if (frame->m_nType == kKwpFrameTable) {
    KwpFrame* cell = forward ? tables.firstCellFrame(frame) : tables.lastCellFrame(frame);
    if (cell != nullptr) return cell;
  } else if (frame->isGroup()) {
    KwpFrameList* members = frame->memberList();
    KwpFrame* child = members == nullptr ? nullptr : forward ? members->first() : members->last();
    if (child != nullptr) return child;
  }
  return stepOut(frame, forward, 0);
}

// Looks along the frame's own page first and only then on other pages. isTopLevel also guarantees
// a stored page, so page needs no null check.
KwpFrame* onOtherPage(KwpFrame* frame, bool forward) {
  if (frame == nullptr || !isTopLevel(frame)) return nullptr;
  KwpFrameList* ring = frame->m_pOwner;
  KwpPage* page = frame->storedPage();
  for (KwpFrame* f = forward ? ring->next(frame) : ring->prev(frame); f != nullptr;
       f = forward ? ring->next(f) : ring->prev(f)) {
    if (f->storedPage() == page && freeStanding(f)) return f;
  }
  int32_t kind = KwpFrameRings::topRingOf(frame);
  KwpDoc* doc = KwpFrameRings::docOf(frame);
  // From page 3 the backward walk tries 2 and 1 and stops at 0; forward it tries 4, 5 and so on
  // until pageOrLoad gives null. A page without that ring is passed over, but a null page ends the
  // walk.
  for (int32_t n = page->m_nPageNumber + (forward ? 1 : -1); n >= 1; n += forward ? 1 : -1) {
    KwpPage* p = KwpFrameRings::pageOrLoad(doc, n);
    if (p == nullptr) break;
    KwpFrameList* r = sameRingOn(p, kind);
    if (r == nullptr) continue;
    for (KwpFrame* f = forward ? r->first() : r->last(); f != nullptr;
         f = forward ? r->next(f) : r->prev(f)) {
      if (f->storedPage() == p && freeStanding(f)) return f;
    }
  }
  return nullptr;
}

bool hasLine(const KwpFrame* f) { return KwpFrame::firstLine(f) != nullptr; }

// The text frame a walk stops at, or null to walk on.
KwpFrame* textStop(KwpFrame* f, bool needsLines) {
  uint8_t t = f->m_nType;
  if (t == kKwpFrameBody || t == kKwpFrameTextBox) {
    return !needsLines || hasLine(f) ? f : nullptr;
  }
  if (t == kKwpFrameCell) {
    if (!needsLines) return f;
    KwpLine* first = KwpFrame::firstLine(f);
    if (first == nullptr) return nullptr;
    // The answer is the frame that owns the cell's first line, which need not be f; f serves only
    // when the line gives no owner.
    KwpFrame* holder = first->ownerFrame();
    return holder != nullptr ? holder : f;
  }
  return nullptr;
}

KwpFrame* textFrame(KwpFrame* frame, bool needsLines, bool forward) {
  int32_t steps = 0;
  // The walk begins one step away, so the starting frame is not tested first. A circular chain
  // without a hit ends in null after 1,048,576 steps.
  for (KwpFrame* f = step(frame, forward); f != nullptr && steps < kMaxSteps;
       f = step(f, forward), ++steps) {
    if (KwpFrame* hit = textStop(f, needsLines)) return hit;
  }
  return nullptr;
}

// Follows only the first member or first cell at each level and tries no siblings, so null does
// not prove the frame holds no text; endTextFrame then turns to the full walk.
KwpLine* lineInside(KwpFrame* frame, int32_t depth) {
  if (frame == nullptr || depth > kMaxNesting) return nullptr;
  if (frame->isGroup()) {
    KwpFrameList* members = frame->memberList();
    return members != nullptr ? lineInside(members->first(), depth + 1) : nullptr;
  }
  if (frame->m_nType == kKwpFrameTable) {
    return lineInside(KwpTableCode::current().firstCellFrame(frame), depth + 1);
  }
  return KwpFrameRings::isTextType(frame->m_nType) ? KwpFrame::firstLine(frame) : nullptr;
}

KwpFrame* endTextFrame(KwpDoc* doc, bool forward) {
  if (doc == nullptr) return nullptr;
  int32_t count = doc->getPageCount();
  // With a page count of 0 the backward search ends at once, while the forward one still asks for
  // page 1, which pageOrLoad may load.
  for (int32_t n = forward ? 1 : count; n >= 1; n += forward ? 1 : -1) {
    KwpPage* p = KwpFrameRings::pageOrLoad(doc, n);
    if (p == nullptr) break;
    KwpFrame* f = forward ? p->getFirstFrame() : p->getLastFrame();
    if (f == nullptr) continue;
    if (KwpLine* line = lineInside(f, 0)) {
      KwpFrame* holder = line->ownerFrame();
      return holder != nullptr ? holder : f;
    }
    // The first page found with a frame settles the search, because textFrame crosses to further
    // pages by itself.
    return textFrame(f, true, forward);
  }
  return nullptr;
}

}  // namespace

KwpFrame* next(KwpFrame* frame) { return step(frame, true); }

KwpFrame* prev(KwpFrame* frame) { return step(frame, false); }

KwpFrame* nextOnLaterPage(KwpFrame* frame) { return onOtherPage(frame, true); }

KwpFrame* prevOnEarlierPage(KwpFrame* frame) { return onOtherPage(frame, false); }

KwpFrame* nextTextFrame(KwpFrame* frame, bool needsLines) {
  return textFrame(frame, needsLines, true);
}

KwpFrame* prevTextFrame(KwpFrame* frame, bool needsLines) {
  return textFrame(frame, needsLines, false);
}

KwpLine* firstLineInside(KwpFrame* frame, bool /*needsLines*/) { return lineInside(frame, 0); }

KwpFrame* firstTextFrame(KwpDoc* doc) { return endTextFrame(doc, true); }

KwpFrame* lastTextFrame(KwpDoc* doc) { return endTextFrame(doc, false); }

KwpFrame* prevLinkedFrame(KwpFrame* frame) {
  if (frame == nullptr) return nullptr;
  uint8_t t = frame->m_nType;
  if (t != kKwpFrameBody && t != kKwpFrameNotes && t != kKwpFrameCell) return nullptr;
  if (KwpFrameList* ring = frame->m_pOwner) {
    for (KwpFrame* f = ring->prev(frame); f != nullptr; f = ring->prev(f)) {
      if (f->m_nType == t) return f;
    }
  }
  if (t == kKwpFrameCell) return KwpTableCode::current().cellAbove(frame);
  KwpPage* page = frame->storedPage();
  if (page == nullptr) return nullptr;
  KwpDoc* doc = KwpFrameRings::docOf(frame);
  if (doc == nullptr) return nullptr;
  // Pages come from getAt, not pageOrLoad, so a null page is skipped instead of loaded. Unlike the
  // search in the frame's own ring, this one also demands a line.
  for (int32_t n = page->m_nPageNumber - 1; n >= 1; --n) {
    KwpPage* p = doc->getPageSet()->getAt(n);
    if (p == nullptr) continue;
    KwpFrameList* ring = t == kKwpFrameBody ? p->bodyRing() : p->secondRing();
    if (ring == nullptr) continue;
    for (KwpFrame* f = ring->last(); f != nullptr; f = ring->prev(f)) {
      if (f->m_nType == t && hasLine(f)) return f;
    }
  }
  return nullptr;
}

}  // namespace KwpFrameOrder
