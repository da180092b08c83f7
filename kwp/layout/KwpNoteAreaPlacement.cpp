// Placing the note area of a body frame while the body lines that hold
// footnote references are laid out: the area sits under the referencing
// line, bottom-aligned in its body frame, and the note lines that do not
// fit go on to the note areas of the following body frames and pages.
#include <cstdint>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpAreaFit.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/layout/KwpPageCleanup.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/layout/KwpWrap.h"

namespace KwpLayout {

namespace {

constexpr int32_t kNotPlaced = -9999;
// Carry-over rounds of one placement: a note that fits nowhere stops here
// instead of adding pages without end.
constexpr int32_t kMaxCarryRounds = 32;

// Clears the environment's note state on every way out.
struct NotePlacementScope {
  explicit NotePlacementScope(int32_t noteNumber) {
    KwpLayoutEnv& env = KwpLayoutEnv::current();
    env.noNoteRenumbering = 1;
    env.currentNote = noteNumber;
  }
  ~NotePlacementScope() {
    KwpLayoutEnv& env = KwpLayoutEnv::current();
    env.noNoteRenumbering = 0;
    env.currentNote = 0;
  }
};

void linkIntoRing(KwpPage* page, KwpFrame* body, KwpFrame* area) {
  KwpFrameList* ring = page->secondRing();
  if (KwpFrame* before = KwpNotes::prevNoteFrame(body)) {
    ring->insertAfter(before, area);
  } else if (KwpFrame* after = KwpNotes::nextNoteFrame(body)) {
    ring->insertBefore(after, area);
  } else {
    ring->insertByOrder(area, -99999);
  }
}

// A new note area for the body frame on its page; null without memory.
KwpFrame* newArea(KwpFrame* body) {
  KwpPage* page = body->getPage();
  if (page == nullptr || page->secondRing() == nullptr) return nullptr;
  KrRect rect;
  KwpNotes::getNoteAreaRect(body, &rect);
  KwpFrame* area = KwpNotes::createNoteFrame(body, rect);
  if (area == nullptr) return nullptr;
  linkIntoRing(page, body, area);
  rebuildWrapList(page);
  return area;
}

// Takes the area off its page; its body frame forgets it.
void dropArea(KwpFrame* area) {
  KwpPage* page = area->getPage();
  if (page == nullptr) page = area->storedPage();
  if (page != nullptr) {
    if (KwpFrame* body = page->findFrameById(KwpNotes::noteLink(area))) {
      KwpNotes::setNoteLink(body, 0);
    }
  }
  if (area->m_pOwner != nullptr) area->m_pOwner->remove(area);
  if (page != nullptr) rebuildWrapList(page);
}

// The area moved by (dx, dy) after its lines were laid out: the objects in
// line with them (a note's tables) go along; floating ones are moved by
// offsetFrameContent.
void moveInlineObjects(KwpDoc* doc, KwpFrame* area, int32_t dx, int32_t dy) {
  KwpLinkedText* text = area->linkedText();
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    if (l->getFlag(kKwpLineHasObjects) == 0 || l->ownerFrame() != area) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      KwpFrame* f = doc->findFrameById(c->code);
      if (f != nullptr && f != area && f->isInline()) moveFrameBy(doc, nullptr, f, dx, dy);
    }
  }
}

// Note areas grow upward from their body frame's bottom (in vertical text
// leftward from its right): an area whose text ends `extent` from its top
// (right edge) edge gives up the room above that. It never grows here.
void shrinkToExtent(KwpDoc* doc, KwpFrame* area, int32_t extent) {
  if (area->m_nVertical == 0) {
    int32_t top = area->m_rect.bottom - extent;
    if (top > area->m_rect.top) {
      int32_t dy = top - area->m_rect.top;
      area->m_rect.top = top;
      offsetFrameContent(doc, area, 0, dy);
      moveInlineObjects(doc, area, 0, dy);
    }
  } else {
    int32_t right = area->m_rect.left + extent;
    if (right < area->m_rect.right) {
      int32_t dx = right - area->m_rect.right;
      area->m_rect.right = right;
      offsetFrameContent(doc, area, dx, 0);
      moveInlineObjects(doc, area, dx, 0);
    }
  }
}

int32_t lineNeed(KwpDoc* doc, KwpLine* line) {
  return line->m_nExtentA + line->m_nExtentB + getLineSpacing(doc, line, false, false);
}

// Lays the area out from its first line and shrinks it to the notes up to
// noteNumber that were placed; answers the first line left over (null when
// all are placed), or the first line when none qualifies (*none set).
KwpLine* fitArea(KwpDoc* doc, KwpFrame* area, int32_t noteNumber, bool* none) {
  *none = false;
  KwpLinkedText* text = area->linkedText();
  const KrRect before = area->m_rect;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    KwpLineState::setPending(l, true);
  }
  relayoutFrom(doc, text->first());
  KwpLine* last = KwpNotes::lastLaidOutLine(area, noteNumber);
  if (last == nullptr) {
    *none = true;
    return text->first();
  }
  shrinkToExtent(doc, area, getLineBottom(area, last));
  KwpPage* page = area->getPage();
  if (doc->m_nViewKind == 1 && page != nullptr &&
      (before.top != area->m_rect.top || before.right != area->m_rect.right)) {
    KrRect u = before;
    growUnion(&u, area->m_rect, KrRect(0, 0, 0, 0));
    doc->redrawPageRect(page, &u);
  }
  if (page != nullptr) rebuildWrapList(page);
  return text->nextInList(last);
}

// The first note area after the area's page along the flow, empty areas
// on the way removed.
KwpFrame* continuationOf(KwpFrame* area) {
  KwpFrame* next = area != nullptr ? nextLinkedFrame(area) : nullptr;
  if (next != nullptr && KwpFrame::firstLine(next) == nullptr) {
    removeEmptyNoteAreas(next);
    next = area->m_pOwner != nullptr ? nextLinkedFrame(area) : nullptr;
  }
  return next;
}

// The body frame after `body` in its chain, or the first body frame of the
// next page (a page is added after the last one); null when none can be had.
KwpFrame* nextBodyFrame(KwpDoc* doc, KwpFrame* body) {
  if (KwpFrame* next = nextLinkedFrame(body)) {
    if (next->m_nType == kKwpFrameBody) return next;
  }
  KwpPage* page = body->getPage();
  if (page == nullptr) return nullptr;
  KwpPageArray* pages = doc->getPageSet();
  KwpPage* nextPage = pages->getAt(page->m_nPageNumber + 1);
  if (nextPage == nullptr) return insertPage(doc, page->m_nPageNumber, false, true, false);
  KwpFrame* first = nextPage->getFirstFrame();
  return first != nullptr && first->m_nType == kKwpFrameBody ? first : nullptr;
}

// Lines that found no place stay, unplaced, in the last area used or in
// a note area of the starting body frame, so that no note text is lost.
int32_t parkLines(KwpLinkedText* carried, KwpFrame* lastArea, KwpFrame* body) {
  if (carried->first() == nullptr) return 0;
  KwpFrame* area = lastArea;
  if (area == nullptr || area->m_pOwner == nullptr) area = KwpNotes::noteAreaOf(nullptr, body);
  if (area == nullptr) area = newArea(body);
  if (area != nullptr && area->linkedText() != nullptr) area->linkedText()->moveAllToEnd(carried);
  return 0;
}

// The area after the note's text went on: fitted to the lines it keeps,
// or taken off its page when it keeps none.
void keepOrDrop(KwpDoc* doc, KwpFrame* area) {
  KwpLine* last = KwpNotes::lastLaidOutLine(area, INT32_MAX);
  if (last != nullptr) {
    shrinkToExtent(doc, area, getLineBottom(area, last));
  } else if (KwpFrame::firstLine(area) == nullptr) {
    dropArea(area);
  }
}

// The note area of a body frame, made (and linked into its page) when it
// has none; null without memory.
KwpFrame* areaOfBody(KwpFrame* body) {
  KwpFrame* area = KwpNotes::noteAreaOf(body->getPage(), body);
  return area != nullptr ? area : newArea(body);
}

// The note's first line, when the note stands in a note area on `page`.
KwpLine* noteOnPage(KwpDoc* doc, KwpPage* page, int32_t noteNumber) {
  KwpLine* first = KwpNotes::findNoteLine(doc, KwpNotes::kFootnote, noteNumber);
  KwpFrame* area = first != nullptr ? first->ownerFrame() : nullptr;
  if (area == nullptr || area->m_nType != kKwpFrameNotes) return nullptr;
  KwpPage* at = area->getPage();
  if (at == nullptr) at = area->storedPage();
  return at == page ? first : nullptr;
}

}  // namespace

int32_t flowNotes(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t noteNumber) {
  if (doc == nullptr || page == nullptr || frame == nullptr || noteNumber <= 0) return 0;
  // DOCX notes are laid out only while the document is read a page at a
  // time (as placeNoteArea does).
  if (doc->m_nDocType == kKwpDocDocx && (doc->m_state[0] & 0x01) == 0) return 0;
  if (frame == page->getLastFrame()) return moveNotesToNextPage(doc, page, noteNumber);
  KwpLine* note = noteOnPage(doc, page, noteNumber);
  KwpFrame* holder = note != nullptr ? note->ownerFrame() : nullptr;
  if (holder == nullptr || KwpNotes::noteLink(holder) != frame->m_nId) return 0;
  return moveNotesToLinkedArea(doc, page, frame, noteNumber);
}

int32_t moveNotesToLinkedArea(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t noteNumber) {
  if (doc == nullptr || page == nullptr || frame == nullptr || page->secondRing() == nullptr) {
    return 0;
  }
  // Nothing moves (no area, or the note is not in it): 0, so that the
  // caller moves the line on instead of trying it again unchanged.
  KwpFrame* area = KwpNotes::noteAreaOf(page, frame);
  KwpLine* first = KwpNotes::findNoteLine(doc, KwpNotes::kFootnote, noteNumber);
  if (area == nullptr || first == nullptr || first->ownerFrame() != area) return 0;
  // The chain's next body frame; without one a page goes in after this
  // one and the chain is followed again.
  KwpFrame* nextBody = nextLinkedFrame(frame);
  if (nextBody == nullptr || nextBody->m_nType != kKwpFrameBody) {
    KwpFrame* added = insertPage(doc, page->m_nPageNumber, false, true, false);
    nextBody = nextLinkedFrame(frame);
    if (nextBody == nullptr || nextBody->m_nType != kKwpFrameBody) nextBody = added;
  }
  KwpFrame* target = nextBody != nullptr ? areaOfBody(nextBody) : nullptr;
  if (target == nullptr || target == area || !moveLinesToFrame(first, target)) return 0;
  keepOrDrop(doc, area);
  rebuildWrapList(page);
  return 1;
}

int32_t moveNotesToNextPage(KwpDoc* doc, KwpPage* page, int32_t noteNumber) {
  if (doc == nullptr || page == nullptr || page->secondRing() == nullptr) return 0;
  KwpLine* first = noteOnPage(doc, page, noteNumber);
  if (first == nullptr) return 0;
  KwpFrame* area = first->ownerFrame();
  KwpPageArray* pages = doc->getPageSet();
  if (pages == nullptr) return 0;
  if (page->m_nPageNumber >= pages->getCount()) {
    insertPage(doc, page->m_nPageNumber, false, true, false);
  }
  KwpFrame* body = nullptr;
  for (int32_t n = page->m_nPageNumber + 1; n <= pages->getCount() && body == nullptr; ++n) {
    KwpPage* p = pages->getAt(n);
    KwpFrameList* ring = p != nullptr ? p->bodyRing() : nullptr;
    // The page's first body frame, also behind frames of other kinds; one
    // that holds no text yet still has room for notes.
    for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr && body == nullptr; f = ring->next(f)) {
      if (f->m_nType == kKwpFrameBody) body = f;
    }
  }
  KwpFrame* target = body != nullptr ? areaOfBody(body) : nullptr;
  if (target == nullptr || target->linkedText() == nullptr) return 0;
  // The page's later note areas hold later notes: they go first, then the
  // note and what follows it in its area, so that the numbers keep their
  // order.
  KwpFrameList* ring = page->secondRing();
  KwpLinkedText later;
  for (KwpFrame* f = ring->next(area); f != nullptr;) {
    KwpFrame* next = ring->next(f);
    if (f->m_nType == kKwpFrameNotes && f != target) {
      if (KwpLinkedText* text = f->linkedText()) later.moveAllToEnd(text);
      dropArea(f);
    }
    f = next;
  }
  for (KwpLine* l = later.first(); l != nullptr; l = later.nextInList(l)) {
    l->m_nTop = 0;
    KwpLineState::setPending(l, true);
  }
  target->linkedText()->moveAllToFront(&later);
  if (!moveLinesToFrame(first, target)) return 0;
  const KrRect before = area->m_rect;
  keepOrDrop(doc, area);
  doc->redrawPageRect(page, &before);
  rebuildWrapList(page);
  if (KwpPage* other = target->getPage()) rebuildWrapList(other);
  return 1;
}

int32_t placeNoteArea(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t /*firstNote*/,
                      int32_t noteNumber, int32_t bodyBottom) {
  if (doc == nullptr || frame == nullptr || line == nullptr) return 0;
  if (doc->m_nDocType == kKwpDocDocx && (doc->m_state[0] & 0x01) == 0) return 0;
  if (frame->m_nType != kKwpFrameBody) return 1;
  NotePlacementScope scope(noteNumber);
  doc->m_extras.lastPlacedNote = noteNumber;
  KwpPage* page = frame->getPage();
  if (page == nullptr || page->secondRing() == nullptr) return 0;
  const bool vertical = frame->m_nVertical != 0;
  int32_t limit = bodyBottom != 0 ? bodyBottom : getLineBottom(frame, line);
  limit = vertical ? frame->m_rect.right - limit : frame->m_rect.top + limit;
  if (limit == 0) return 0;
  const int32_t head = KwpNotes::noteHead(doc);
  limit += vertical ? -head : head;

  KwpFrame* area = KwpNotes::noteAreaOf(page, frame);
  if (area == nullptr) {
    area = newArea(frame);
    if (area == nullptr) return 0;
    KwpFrame* continuation = nextLinkedFrame(area);
    if (continuation == nullptr || continuation->linkedText() == nullptr) return 0;
    area->linkedText()->moveAllToEnd(continuation->linkedText());
    KwpPage* other = continuation->getPage();
    dropArea(continuation);
    if (other != nullptr && other != page) rebuildWrapList(other);
  } else if (KwpFrame* continuation = nextLinkedFrame(area)) {
    // Notes an earlier line carried on, which this line references, come
    // back in front of the later ones.
    KwpLinkedText* from = continuation->linkedText();
    KwpLinkedText back;
    for (KwpLine* l = from != nullptr ? from->first() : nullptr;
         l != nullptr && l->m_nGroupRef > 0 && l->m_nGroupRef <= noteNumber; l = from->first()) {
      from->unlink(l);
      back.append(l);
    }
    if (back.first() != nullptr && area->linkedText() != nullptr) {
      area->linkedText()->moveAllToEnd(&back);
      if (from->first() == nullptr) {
        KwpPage* other = continuation->getPage();
        dropArea(continuation);
        if (other != nullptr && other != page) rebuildWrapList(other);
      }
    } else if (back.first() != nullptr) {
      from->moveAllToFront(&back);
    }
  }
  KwpLinkedText* text = area->linkedText();
  KwpLine* first = text != nullptr ? text->first() : nullptr;
  if (first == nullptr) return 0;

  // Lines handed on: those of `carry` onwards in its list, or the whole
  // of `carried` when the area was given up.
  KwpLinkedText carried;
  KwpLine* rest = nullptr;
  bool fits = vertical ? limit >= area->m_rect.left + lineNeed(doc, first)
                       : limit <= area->m_rect.bottom - lineNeed(doc, first);
  if (!fits) {
    carried.moveAllToEnd(text);
    dropArea(area);
    area = nullptr;
  } else {
    if (vertical) {
      area->m_rect.right = limit;
    } else {
      area->m_rect.top = limit;
    }
    bool none = false;
    rest = fitArea(doc, area, noteNumber, &none);
    if (none) {
      carried.moveAllToEnd(text);
      dropArea(area);
      area = nullptr;
      rest = nullptr;
    }
  }

  KwpFrame* body = frame;
  KwpFrame* lastArea = area;
  for (int32_t round = 0; round < kMaxCarryRounds; ++round) {
    if (rest != nullptr) splitLineList(rest, &carried);
    rest = nullptr;
    KwpLine* head0 = carried.first();
    if (head0 == nullptr) break;
    if (head0->m_nGroupRef > noteNumber) {
      // Later notes go on, unplaced, to the next note area along the flow.
      for (KwpLine* l = head0; l != nullptr; l = carried.nextInList(l)) {
        KwpLineState::setPending(l, true);
      }
      KwpFrame* target = lastArea != nullptr ? continuationOf(lastArea) : nullptr;
      if (target == nullptr) {
        KwpFrame* nextBody = nextBodyFrame(doc, body);
        if (nextBody == nullptr) return parkLines(&carried, lastArea, frame);
        target = KwpNotes::noteAreaOf(nextBody->getPage(), nextBody);
        if (target == nullptr) target = newArea(nextBody);
        if (target == nullptr) return parkLines(&carried, lastArea, frame);
      }
      target->linkedText()->moveAllToFront(&carried);
      break;
    }
    KwpFrame* nextBody = nextBodyFrame(doc, body);
    if (nextBody == nullptr) return parkLines(&carried, lastArea, frame);
    body = nextBody;
    KwpPage* bodyPage = body->getPage();
    KwpFrame* next = KwpNotes::noteAreaOf(bodyPage, body);
    if (next == nullptr) next = newArea(body);
    if (next == nullptr) return parkLines(&carried, lastArea, frame);
    for (KwpLine* l = carried.first(); l != nullptr && l->m_nGroupRef <= noteNumber;
         l = carried.nextInList(l)) {
      KwpLineState::setPending(l, true);
    }
    next->linkedText()->moveAllToFront(&carried);
    KwpFrame* header = bodyPage != nullptr ? bodyPage->getHeaderFrame() : nullptr;
    if (body->m_nVertical == 0) {
      int32_t top = body->m_rect.top + head;
      if (header != nullptr && header->m_rect.bottom > top) top = header->m_rect.bottom;
      next->m_rect.top = top;
    } else {
      int32_t right = body->m_rect.right - head;
      if (header != nullptr && header->m_rect.left < right) right = header->m_rect.left;
      next->m_rect.right = right;
    }
    lastArea = next;
    bool none = false;
    rest = fitArea(doc, next, noteNumber, &none);
    if (none) rest = nullptr;  // nothing placed here: the lines stay for layout
  }
  // Rounds used up: what is left waits in the last area.
  parkLines(&carried, lastArea, frame);

  if (lastArea != nullptr && lastArea->m_pOwner != nullptr) {
    if (KwpFrame* continuation = nextLinkedFrame(lastArea)) {
      KwpPage* cp = continuation->getPage();
      removeEmptyNoteAreas(continuation);
      if (cp != nullptr) removeEmptyTrailingPages(doc, cp->m_nPageNumber);
    } else if (KwpPage* lp = lastArea->getPage()) {
      KwpPageArray* pages = doc->getPageSet();
      if (lp->m_nPageNumber + 1 == pages->getCount()) {
        removeEmptyTrailingPages(doc, lp->m_nPageNumber + 1);
      }
    }
  }
  return 1;
}

int32_t relocateNote(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t noteCode) {
  if (doc == nullptr || page == nullptr || frame == nullptr || noteCode <= 0) return 0;
  if (doc->m_nDocType == kKwpDocDocx && (doc->m_state[0] & 0x01) == 0) return 0;
  if (frame->m_nType != kKwpFrameBody || page->secondRing() == nullptr) return 0;
  KwpLine* note = KwpNotes::findNoteLine(doc, KwpNotes::kFootnote, noteCode);
  KwpFrame* holder = note != nullptr ? note->ownerFrame() : nullptr;
  // Only a note whose text stands on this page has to move.
  if (holder == nullptr || holder->m_nType != kKwpFrameNotes) return 0;
  KwpPage* at = holder->getPage();
  if (at == nullptr) at = holder->storedPage();
  if (at != page) return 0;
  if (frame == page->getLastFrame()) {
    // The page's last text frame: its notes are placed again up to the one
    // before, so that this note and the later ones go on with their
    // references to the following note areas.
    KwpLinkedText* text = frame->linkedText();
    KwpLine* last = nullptr;
    for (KwpLine* l = text != nullptr ? text->last() : nullptr; l != nullptr && last == nullptr;
         l = text->prevInList(l)) {
      if (l->m_nTop != kNotPlaced && l->ownerFrame() == frame) last = l;
    }
    if (last == nullptr) return 0;
    const KrRect before = holder->m_rect;
    if (placeNoteArea(doc, frame, last, 0, noteCode - 1, 0) == 0) return 0;
    KwpLine* now = KwpNotes::findNoteLine(doc, KwpNotes::kFootnote, noteCode);
    KwpFrame* moved = now != nullptr ? now->ownerFrame() : nullptr;
    return moved != holder || holder->m_pOwner == nullptr || holder->m_rect.top != before.top ? 1
                                                                                                : 0;
  }
  // An earlier frame of the page (a column): the note leaves the area of
  // the frame it was placed for and goes to this frame's own area.
  KwpFrame* own = KwpNotes::noteAreaOf(page, frame);
  if (own == holder) return 0;
  if (own == nullptr) own = newArea(frame);
  KwpLinkedText* from = holder->linkedText();
  KwpLinkedText* to = own != nullptr ? own->linkedText() : nullptr;
  if (from == nullptr || to == nullptr) return 0;
  KwpLine* first = KwpNotes::noteFirstLine(note);
  KwpLine* end = KwpNotes::noteLastLine(note);
  if (first == nullptr || end == nullptr) return 0;
  // The note's lines in order, then the lines of the area it joins.
  KwpLinkedText taken;
  int32_t budget = 1 << 20;
  for (KwpLine* l = first; l != nullptr && budget-- > 0;) {
    KwpLine* next = l == end ? nullptr : from->nextInList(l);
    from->unlink(l);
    KwpLineState::setPending(l, true);
    taken.append(l);
    l = next;
  }
  to->moveAllToFront(&taken);
  if (from->first() == nullptr) dropArea(holder);
  rebuildWrapList(page);
  return 1;
}

}  // namespace KwpLayout
