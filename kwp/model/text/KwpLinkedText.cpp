/*
 * Keeps the lines of a text frame in a doubly linked ring and moves, cuts, joins and walks them.
 * Single insertions go through linkBetween, which also makes the ring the line's owner, so moving
 * lines between rings is an unlink from one and an insertion into the other. Before clear() and
 * remove() delete a line, the current document's floating frames and caret drop their pointers to
 * it. A per-thread chain of line watches lives here too, so that code holding a line can learn
 * that it has gone.
 */
#include "kwp/model/text/KwpLinkedText.h"

#include <unordered_set>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpLineWatch.h"
#include "kwp/base/KwpModelLinks_p.h"

namespace {

// Head of this thread's chain of live watches, innermost first; m_pOuter leads outwards.
thread_local KwpLineWatch* t_innermostWatch = nullptr;

// Anchored frames that keep `line` as their anchor line forget it as it goes
// (the anchor is found again from the object's character).
void forgetAnchorLine(KwpDoc* doc, const KwpLine* line) {
  if (doc == nullptr) return;
  for (KwpFrameList* list : {&doc->m_floatFrames, &doc->m_extraFrames}) {
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      if (f->m_pAnchorLine != line) continue;
      f->m_pAnchorLine = nullptr;
      f->m_nAnchorIndex = 0;
    }
  }
}

// The same for every line of a ring that is cleared, in one walk of the frames.
void forgetAnchorLines(KwpDoc* doc, const KwpLine* head) {
  if (doc == nullptr || (doc->m_floatFrames.first() == nullptr &&
                         doc->m_extraFrames.first() == nullptr)) {
    return;
  }
  // With the set, a frame costs one lookup however many lines go. A frame without an anchor line
  // never matches, as the set holds only lines of the ring.
  std::unordered_set<const KwpLine*> lines;
  for (const KwpLine* l = head->m_pNext; l != head; l = l->m_pNext) lines.insert(l);
  if (lines.empty()) return;
  for (KwpFrameList* list : {&doc->m_floatFrames, &doc->m_extraFrames}) {
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      if (lines.count(f->m_pAnchorLine) == 0) continue;
      f->m_pAnchorLine = nullptr;
      f->m_nAnchorIndex = 0;
    }
  }
}

// The document's caret names no line that goes: a caret left on a freed
// line (by an edit that replaced the cells or lines under it) would be read
// by the next command.
void forgetCaretLine(KwpDoc* doc, const KwpLine* line) {
  if (doc == nullptr) return;
  KwpCaret& caret = doc->m_caret;
  // The two ends are tested separately because both may name the same line. The frame is dropped
  // only together with the caret line.
  if (caret.caretLine == line) {
    caret.caretLine = nullptr;
    caret.frame = nullptr;
  }
  if (caret.anchorLine == line) caret.anchorLine = nullptr;
}

// For other frame types, and for a ring without an owner frame, next() and prev() stop at the
// ring's own ends.
bool continuesFlow(const KwpFrame* f) {
  return f != nullptr && (f->m_nType == 2 || f->m_nType == 16 || f->m_nType == 18);
}

}  // namespace

// Watches form a stack: the destructor restores m_pOuter as the innermost one, so they must be
// destroyed in reverse order of creation, as locals are, and on the thread that made them.
KwpLineWatch::KwpLineWatch(KwpLine* line) : m_pLine(line), m_pOuter(t_innermostWatch) {
  t_innermostWatch = this;
}

KwpLineWatch::~KwpLineWatch() { t_innermostWatch = m_pOuter; }

// Goes through the whole chain instead of stopping at a match, because nested watches may follow
// the same line. A null m_pLine then tells the holder that the line is gone.
void KwpLineWatch::removed(const KwpLine* line) {
  for (KwpLineWatch* w = t_innermostWatch; w != nullptr; w = w->m_pOuter) {
    if (w->m_pLine == line) w->m_pLine = nullptr;
  }
}

// Nothing is linked here: an empty ring is a sentinel whose two links name itself, so this relies
// on a new KwpLine starting out that way.
KwpLinkedText::KwpLinkedText() : m_pHead(new KwpLine()) {}

KwpLinkedText::~KwpLinkedText() {
  clear();
  delete m_pHead;
}

void KwpLinkedText::clear() {
  KwpDoc* doc = KwpDoc::current();
  // Has to run while the ring is still intact, since it collects the lines by walking from the
  // sentinel.
  forgetAnchorLines(doc, m_pHead);
  KwpLine* l = m_pHead->m_pNext;
  // The ring is emptied before the first delete, so it never shows a freed line. From here on only
  // l and next reach the old chain.
  m_pHead->m_pNext = m_pHead->m_pPrev = m_pHead;
  while (l != m_pHead) {
    KwpLine* next = l->m_pNext;
    l->m_pOwner = nullptr;
    forgetCaretLine(doc, l);
    delete l;
    l = next;
  }
}

// before and after may be the same line: in an empty ring both are the sentinel, and both of its
// links end up on the new line.
void KwpLinkedText::linkBetween(KwpLine* before, KwpLine* line, KwpLine* after) {
  line->m_pPrev = before;
  line->m_pNext = after;
  before->m_pNext = line;
  after->m_pPrev = line;
  line->m_pOwner = this;
}

// Leaves the line's own links and m_pOwner as they were; the caller must insert it elsewhere or
// delete it. The sentinel is refused, as the ring cannot exist without it.
void KwpLinkedText::unlink(KwpLine* line) {
  if (line == nullptr || line == m_pHead) return;
  line->m_pPrev->m_pNext = line->m_pNext;
  line->m_pNext->m_pPrev = line->m_pPrev;
}

void KwpLinkedText::remove(KwpLine* line) {
  if (line == nullptr || line == m_pHead) return;
  unlink(line);
  line->m_pOwner = nullptr;
  // Floating objects anchored to the line would keep pointing at it.
  forgetAnchorLine(KwpDoc::current(), line);
  forgetCaretLine(KwpDoc::current(), line);
  delete line;
}

void KwpLinkedText::append(KwpLine* line) {
  if (line != nullptr) linkBetween(m_pHead->m_pPrev, line, m_pHead);
}

void KwpLinkedText::prepend(KwpLine* line) {
  if (line != nullptr) linkBetween(m_pHead, line, m_pHead->m_pNext);
}

void KwpLinkedText::insertAfter(KwpLine* ref, KwpLine* line) {
  if (line == nullptr) return;
  if (ref == nullptr) {
    append(line);
    return;
  }
  linkBetween(ref, line, ref->m_pNext);
}

void KwpLinkedText::insertBefore(KwpLine* ref, KwpLine* line) {
  if (line == nullptr) return;
  if (ref == nullptr) {
    prepend(line);  // on an empty ring first and last are the same place
    return;
  }
  linkBetween(ref->m_pPrev, line, ref);
}

// Inserting each line directly before the fixed ref keeps their order: 1, 2 before X gives 1 X,
// then 1 2 X. The test for the same ring matters in all four moves, whose loops end only when
// other is empty.
void KwpLinkedText::moveAllBefore(KwpLine* ref, KwpLinkedText* other) {
  if (other == nullptr || other == this) return;
  if (ref == nullptr) {
    moveAllToFront(other);
    return;
  }
  while (KwpLine* l = other->first()) {
    other->unlink(l);
    insertBefore(ref, l);
  }
}

void KwpLinkedText::moveAllAfter(KwpLine* ref, KwpLinkedText* other) {
  if (other == nullptr || other == this) return;
  if (ref == nullptr) {
    moveAllToEnd(other);
    return;
  }
  KwpLine* at = ref;
  while (KwpLine* l = other->first()) {
    other->unlink(l);
    insertAfter(at, l);
    // The insertion point advances with each line; inserting always behind ref would reverse the
    // order.
    at = l;
  }
}

void KwpLinkedText::moveAllToFront(KwpLinkedText* other) {
  if (other == nullptr || other == this) return;
  KwpLine* at = nullptr;
  while (KwpLine* l = other->first()) {
    other->unlink(l);
    // Only the first line is prepended; the others follow it, so the moved lines keep their order
    // at the front.
    if (at == nullptr) {
      prepend(l);
    } else {
      insertAfter(at, l);
    }
    at = l;
  }
}

void KwpLinkedText::moveAllToEnd(KwpLinkedText* other) {
  if (other == nullptr || other == this) return;
  while (KwpLine* l = other->first()) {
    other->unlink(l);
    append(l);
  }
}

void KwpLinkedText::truncateAfter(KwpLine* line) {
  if (line == nullptr) {
    // The lines stay alive for the caller, who now holds them.
    m_pHead->m_pNext = m_pHead->m_pPrev = m_pHead;
    return;
  }
  if (line->m_pOwner != this || line == m_pHead) return;
  KwpLine* rest = line->m_pNext;
  if (rest != m_pHead) {
    // The cut-off chain keeps its inner links; its ends no longer reach the
    // sentinel.
    KwpLine* tail = m_pHead->m_pPrev;
    // Example: cutting A B C D after B leaves C with itself as previous and D with itself as next,
    // while B closes the ring. The cut lines still carry this ring in m_pOwner until they are
    // linked elsewhere.
    rest->m_pPrev = rest;
    tail->m_pNext = tail;
  }
  line->m_pNext = m_pHead;
  m_pHead->m_pPrev = line;
}

// Replaces the ring's content without deleting it, so lines already here must have been taken out
// before. The links from first to last must be complete.
void KwpLinkedText::adoptChain(KwpLine* first, KwpLine* last) {
  if (first == nullptr || last == nullptr) return;
  m_pHead->m_pNext = first;
  first->m_pPrev = m_pHead;
  m_pHead->m_pPrev = last;
  last->m_pNext = m_pHead;
  // Runs after last has been tied to the sentinel, which is what ends this walk.
  for (KwpLine* l = first; l != m_pHead; l = l->m_pNext) l->m_pOwner = this;
}

// Puts the lines of other at a cell position, splitting the line when the position falls inside
// it. With 5 cells and cellIndex 2, the line keeps cells 0 and 1, the inserted lines follow, and a
// new line takes the cells from 2 on. An index outside 0 to 5 is clamped.
void KwpLinkedText::insertLinesAt(KwpLine* line, int32_t cellIndex, KwpLinkedText* other) {
  if (line == nullptr || other == nullptr || other->first() == nullptr) return;
  if (line->m_pOwner != this) return;
  int32_t n = line->getCount();
  int32_t k = cellIndex < n ? cellIndex : n;
  if (k < 0) k = 0;
  // A line that carries a section is not simply pushed down: it goes through the split below even
  // at position 0, so that the section can move to the front of the inserted text.
  if (k == 0 && line->getSection() == nullptr) {
    moveAllBefore(line, other);
    return;
  }
  if (k == n) {
    moveAllAfter(line, other);
    return;
  }
  KwpLine* second = new KwpLine();
  second->m_nParaStyleId = line->m_nParaStyleId;
  second->m_nParaIndex = line->m_nParaIndex;
  KwpItemList* cells = new KwpItemList();
  // The tail has to be copied before the line's own cells are cut down to k. The resize below
  // counts bytes, not cells.
  cells->copyRange(line->cells(), k, n, false);
  second->setCells(cells);
  line->cells()->detach();
  line->cells()->resize(static_cast<uint32_t>(k) * sizeof(KwpChar));
  insertAfter(line, second);
  if (line->isParaEnd()) line->m_nFlags0 = static_cast<uint8_t>(line->m_nFlags0 & ~0x80);
  second->m_nFlags0 = static_cast<uint8_t>(second->m_nFlags0 & ~0xC0);
  // second already stands behind the line, so the inserted lines land between the two halves.
  moveAllAfter(line, other);
  // Reached with k = 0 and a section: nothing is left in the line, so its section is handed on
  // before the line is deleted.
  if (line->getCount() == 0) {
    KwpLine* next = line->nextInFlow();
    KwpLinkMoveSection(KwpLinkCurrentDoc(), line, next);
    remove(line);
  }
}

KwpLine* KwpLinkedText::first() const {
  return m_pHead->m_pNext != m_pHead ? m_pHead->m_pNext : nullptr;
}

KwpLine* KwpLinkedText::last() const {
  return m_pHead->m_pPrev != m_pHead ? m_pHead->m_pPrev : nullptr;
}

// Stays inside this ring, unlike next(), and gives null instead of the sentinel.
KwpLine* KwpLinkedText::nextInList(const KwpLine* line) const {
  if (line == nullptr || line->m_pNext == m_pHead) return nullptr;
  return line->m_pNext;
}

KwpLine* KwpLinkedText::prevInList(const KwpLine* line) const {
  if (line == nullptr || line->m_pPrev == m_pHead) return nullptr;
  return line->m_pPrev;
}

KwpLine* KwpLinkedText::next(const KwpLine* line) const {
  if (line == nullptr) return nullptr;
  if (line->m_pNext != m_pHead) return line->m_pNext;
  if (!continuesFlow(m_pOwnerFrame)) return nullptr;
  // Frames without lines are skipped, so null means that no later frame of the flow holds a line.
  for (KwpFrame* f = KwpFrame::nextInFlow(m_pOwnerFrame); f != nullptr;
       f = KwpFrame::nextInFlow(f)) {
    if (KwpLine* l = KwpFrame::firstLine(f)) return l;
  }
  return nullptr;
}

KwpLine* KwpLinkedText::prev(const KwpLine* line) const {
  if (line == nullptr) return nullptr;
  if (line->m_pPrev != m_pHead) return line->m_pPrev;
  if (!continuesFlow(m_pOwnerFrame)) return nullptr;
  for (KwpFrame* f = KwpFrame::prevInFlow(m_pOwnerFrame); f != nullptr;
       f = KwpFrame::prevInFlow(f)) {
    if (KwpLine* l = KwpFrame::lastLine(f)) return l;
  }
  return nullptr;
}

int16_t KwpLinkedText::getCount() const {
  int32_t n = 0;
  for (KwpLine* l = m_pHead->m_pNext; l != m_pHead; l = l->m_pNext) ++n;
  return static_cast<int16_t>(n);
}

// Positions count from 1, and anything lower is taken as 1. When the ring is too short, outCount
// receives the number of lines: position 5 of 3 gives null and 3.
KwpLine* KwpLinkedText::getAt(int32_t index, int32_t* outCount) const {
  int32_t walked = 0;
  KwpLine* l = first();
  if (index < 1) index = 1;
  while (l != nullptr) {
    ++walked;
    if (walked == index) {
      if (outCount != nullptr) *outCount = walked;
      return l;
    }
    l = nextInList(l);
  }
  if (outCount != nullptr) *outCount = walked;
  return nullptr;
}

// Counts from 0, unlike getAt(); a negative index gives the first line, one past the end null.
KwpLine* KwpLinkedText::getAtIndex(int32_t index) const {
  KwpLine* l = first();
  for (int32_t i = 0; l != nullptr && i < index; ++i) l = nextInList(l);
  return l;
}

// The position counts from 1, as in getAt(). If the line is not found, the result is 0 and
// outIndex receives the number of lines.
int32_t KwpLinkedText::indexOf(const KwpLine* line, int32_t* outIndex) const {
  int32_t i = 0;
  for (KwpLine* l = first(); l != nullptr; l = nextInList(l)) {
    ++i;
    if (l == line) {
      if (outIndex != nullptr) *outIndex = i;
      return 1;
    }
  }
  if (outIndex != nullptr) *outIndex = i;
  return 0;
}
