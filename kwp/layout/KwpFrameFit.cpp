/*
 * Moves frames together with what they hold, aligns laid-out text inside its frame and lets text
 * boxes follow the length of their text. growTextBox() enlarges a box in steps, and fitTextBox()
 * later draws it back to its text and lays out again what flows round it; m_bGrown on the frame
 * and the global g_grew carry the state between the two. Line positions are relative to the frame,
 * and placed lines are taken as a run from the first line, so the walks over them stop at the
 * first unplaced one. Frame rectangles are not relative, so contained frames must be moved too.
 */
#include "kwp/layout/KwpFrameFit.h"

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/layout/KwpAreaFit.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpTableCode.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/layout/KwpWrap.h"

namespace {

// Groups inside groups: deeper than any document builds.
constexpr int32_t kMaxDepth = 16;
constexpr int32_t kUnplaced = kKwpLineUnplaced;
constexpr int32_t kRedrawMargin = 120;

// Set by a successful grow, cleared by the fit (one engine, one thread).
bool g_grew = false;

bool isTextBearing(uint8_t t) {
  return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20;
}

int32_t alignmentOf(const KwpFrame* f) { return f->verticalAlignment(); }

bool isGroupFrame(const KwpFrame* f) { return f->isGroup(); }

KwpLine* firstPlaced(KwpLinkedText* text) {
  KwpLine* l = text != nullptr ? text->first() : nullptr;
  return l != nullptr && l->m_nTop != kUnplaced ? l : nullptr;
}

KwpLine* lastPlaced(KwpLinkedText* text) {
  KwpLine* last = nullptr;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && l->m_nTop != kUnplaced;
       l = text->nextInList(l)) {
    last = l;
  }
  return last;
}

// Moves every placed line by offset and marks it moved; the anchored objects
// follow by (ax, ay) when asked.
void shiftLines(KwpDoc* doc, KwpFrame* frame, int32_t offset, bool moveAnchors, int32_t ax,
                int32_t ay) {
  // The frame must have a text list; both callers have found a placed line in it before. Lines
  // past the first unplaced one are not touched, as adding an offset would destroy the mark that
  // their top holds.
  KwpLinkedText* text = frame->linkedText();
  for (KwpLine* l = text->first(); l != nullptr && l->m_nTop != kUnplaced; l = text->nextInList(l)) {
    l->m_nTop += offset;
    KwpLineState::set(l, KwpLineState::kMoved, true);
  }
  if (moveAnchors) KwpLayout::offsetFrameContent(doc, frame, ax, ay);
}

void moveAt(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t dx, int32_t dy, int32_t depth);

void moveListAt(KwpDoc* doc, KwpPage* page, KwpFrameList* frames, int32_t dx, int32_t dy,
                int32_t depth) {
  if (frames == nullptr || (dx == 0 && dy == 0)) return;
  for (KwpFrame* f = frames->first(); f != nullptr; f = frames->next(f)) {
    moveAt(doc, page, f, dx, dy, depth);
  }
}

void moveAt(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t dx, int32_t dy, int32_t depth) {
  if (frame == nullptr || depth > kMaxDepth) return;
  // The page is assigned and the turn reduced even when the shift is zero, so a call with 0, 0 can
  // still hand a single frame to another page. Lists are different: moveListAt() returns at once
  // for a zero shift.
  if (page != nullptr && frame->m_pPage != page) frame->setPage(page, 0);
  // A moved frame keeps its turn reduced into 0..359.
  const int32_t turn = NormalizeAngle360(frame);
  if (turn != frame->getRotation()) frame->setRotation(turn);
  const KrRect r = frame->m_rect;
  frame->setRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy, true);
  if (isGroupFrame(frame)) {
    moveListAt(doc, page, frame->memberList(), dx, dy, depth + 1);
  } else if (frame->m_nType == kKwpFrameTable && frame->table() != nullptr) {
    KwpTableCode::current().moveCellsBy(frame, dx, dy);
  } else if (isTextBearing(frame->m_nType)) {
    // The lines are frame-relative; only what is anchored in them moves.
    KwpLayout::offsetFrameContent(doc, frame, dx, dy);
  }
}

// The group whose member list holds frame, searched in a list (depth-capped).
KwpFrame* groupHolding(const KwpFrameList* list, const KwpFrame* frame, int32_t depth) {
  if (list == nullptr || depth > kMaxDepth) return nullptr;
  for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
    if (!isGroupFrame(f)) continue;
    KwpFrameList* members = f->memberList();
    if (members == nullptr) continue;
    // The owner list identifies the group, so the members are not compared one by one, and the
    // answer is the group that directly holds the frame, not an outer one.
    if (members == frame->m_pOwner) return f;
    if (KwpFrame* inner = groupHolding(members, frame, depth + 1)) return inner;
  }
  return nullptr;
}

// Code 10 as a text cell or as a field-text cell (kind 4, flag 0x04).
bool isParaMark(const KwpChar* c) {
  if (c == nullptr || c->code != 10) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// The caret and the selection leave a line that is about to go.
void moveCaretOff(KwpDoc* doc, KwpLine* gone, KwpLine* to) {
  if (doc == nullptr) return;
  KwpCaret& caret = doc->m_caret;
  // Either end on the line moves both: if only the anchor is on gone, the caret goes to the other
  // line too and the selection collapses. A null anchor line stays null.
  const bool onIt = caret.caretLine == gone || caret.anchorLine == gone;
  if (!onIt) return;
  caret.caretLine = to;
  caret.caretOffset = 0;
  caret.caretIndex = -1;
  if (caret.anchorLine != nullptr) {
    caret.anchorLine = to;
    caret.anchorOffset = 0;
    caret.anchorIndex = -1;
  }
}

// The frame-relative extent of the objects floating against the
// paragraphs of an HWP cell's placed lines (the text goes round them), grown
// into [top, bottom): they are aligned with the text. Other frames grow by
// nothing.
void growByFloatingObjects(KwpDoc* doc, KwpFrame* frame, int32_t* top, int32_t* bottom) {
  if (frame == nullptr || frame->m_nType != kKwpFrameCell || frame->m_nVertical != 0 ||
      !KwpLayoutDocState::hwpLayout(doc)) {
    return;
  }
  KwpLinkedText* text = frame->linkedText();
  if (text == nullptr) return;
  for (KwpLine* l = text->first(); l != nullptr && l->m_nTop != kUnplaced; l = text->nextInList(l)) {
    if (!KwpLineState::holdsAnchor(l)) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      const KwpFrame* f = doc->findFrameById(c->code);
      if (f == nullptr || f == frame || f->isInline() || (f->m_nFlags3 & 0x60) != 0x60 ||
          (f->m_nFlags0 & 0x30) == 0) {
        continue;
      }
      // Object edges with their outer margins, relative to the frame and computed in 64 bits so
      // the sums cannot overflow. With the object's top at 1200, a margin of 50 and the frame at
      // 1000, t is 150.
      const int64_t t =
          static_cast<int64_t>(f->m_rect.top) - f->m_outerMargins[1] - frame->m_rect.top;
      const int64_t b =
          static_cast<int64_t>(f->m_rect.bottom) + f->m_outerMargins[3] - frame->m_rect.top;
      if (t < -0x1000000 || b > 0x1000000) continue;
      if (t < *top) *top = static_cast<int32_t>(t);
      if (b > *bottom) *bottom = static_cast<int32_t>(b);
    }
  }
}

void redrawBand(KwpDoc* doc, KwpPage* page, KrRect band) {
  if (doc == nullptr || page == nullptr) return;
  band.normalize();
  band.inflate(kRedrawMargin, kRedrawMargin);
  doc->redrawPageRect(page, &band);
}

}  // namespace

namespace KwpLayout {

void moveFrameBy(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t dx, int32_t dy) {
  moveAt(doc, page, frame, dx, dy, 0);
}

void moveFramesBy(KwpDoc* doc, KwpPage* page, KwpFrameList* frames, int32_t dx, int32_t dy) {
  moveListAt(doc, page, frames, dx, dy, 0);
}

int32_t textBlockTop(KwpDoc* doc, KwpFrame* frame, int32_t lineTop) {
  // Starts as an empty span at the line's top, so the answer is lineTop or something above it: an
  // object reaching up to 40 turns a top of 72 into 40.
  int32_t top = lineTop, bottom = lineTop;
  growByFloatingObjects(doc, frame, &top, &bottom);
  return top;
}

int32_t resetFrameTop(KwpDoc* doc, KwpFrame* frame, bool moveAnchors) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  KwpLine* first = firstPlaced(text);
  if (first == nullptr || lastPlaced(text) == nullptr) return 0;
  int32_t ml = 0, mt = 0, mr = 0, mb = 0;
  frameTextMargins(frame, &ml, &mt, &mr, &mb);
  const bool vertical = frame->m_nVertical != 0;
  const int32_t top = textBlockTop(doc, frame, first->m_nTop - first->m_nExtentA);
  const int32_t target = vertical ? mr : mt;
  const int32_t offset = target - top;
  if (offset == 0) return 0;
  // A growing line position in vertical text means further left, so the anchored objects move by
  // the negative offset in x. With target 72 and top 300 the offset is -228: objects move 228 up
  // in horizontal text and 228 right in vertical text.
  shiftLines(doc, frame, offset, moveAnchors, vertical ? top - target : 0, vertical ? 0 : offset);
  return 1;
}

int32_t alignFrameText(KwpDoc* doc, KwpFrame* frame, bool moveAnchors) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  KwpLine* first = firstPlaced(text);
  KwpLine* last = lastPlaced(text);
  if (first == nullptr || last == nullptr) return 0;
  const bool cell = frame->m_nType == kKwpFrameCell;
  const bool vertical = frame->m_nVertical != 0;
  const bool slides = doc != nullptr && doc->m_nViewKind == 3;
  int32_t top = first->m_nTop - first->m_nExtentA;
  int32_t bottom = getLineBottom(frame, last);
  growByFloatingObjects(doc, frame, &top, &bottom);
  int32_t content = bottom - top;
  int32_t before = 0;
  // In a cell the space before the first paragraph counts as content, and it is added back to the
  // offset at the end. With 1000 available, inset 72, lines of 400 and 100 before, centring puts
  // the first line's top at 422.
  if (cell && doc != nullptr) before = doc->m_paraProps.getAt(first->m_nParaIndex).spaceBefore;
  content += before;
  int32_t ml = 0, mt = 0, mr = 0, mb = 0;
  frameTextMargins(frame, &ml, &mt, &mr, &mb);
  const int32_t height = frame->m_rect.bottom - frame->m_rect.top;
  const int32_t width = frame->m_rect.right - frame->m_rect.left;
  const int32_t available = vertical ? width - ml - mr : height - mt - mb;
  const int32_t inset = vertical ? mr : mt;
  if (!cell && available <= content && !slides) return 0;
  const int32_t align = alignmentOf(frame);
  int32_t offset = 0;
  const int32_t lineExtent = first->m_nExtentA + first->m_nExtentB;
  if (first == last && content >= available) {
    // One line that does not fit: centre and bottom centre it on the frame.
    // A row of exact height keeps a line that fits the cell as a whole.
    const bool exact = cell && frame->m_pCell != nullptr && frame->m_pCell->exactHeight();
    // A row of exact height tests the line against the whole cell, margins included; elsewhere the
    // test is against the room between the margins. A line that passes is left where it is.
    if (exact ? lineExtent <= (vertical ? width : height) : available >= lineExtent) return 0;
    if (align == 0) return 0;
    // Centring ignores the margins: without space before, a 300 high line in a 200 high frame gets
    // its top at -50, so it overhangs both edges equally.
    offset = ((vertical ? width : height) - lineExtent) / 2 - top;
  } else if (align == 1) {
    offset = (available - content) / 2 + inset - top;
  } else if (align == 2) {
    // The offset is the wanted top less the present one, so text already in place gives 0. With
    // 1000 available, content 400 and an inset and top of 72, the bottom case moves it by 600, the
    // centred one by 300.
    offset = available - content + inset - top;
  } else {
    return 0;
  }
  offset += before;
  if (offset == 0) return 0;
  shiftLines(doc, frame, offset, moveAnchors, vertical ? -offset : 0, vertical ? 0 : offset);
  return 1;
}

int32_t growTextBox(KwpPage* page, KwpFrame* frame) {
  if (page == nullptr || frame == nullptr || frame->linkedText() == nullptr) return 0;
  KwpDoc* doc = page->getDoc();
  // Aligned text may have room above its first line. Closing that gap is tried first, and the box
  // grows only when the last line is still unplaced.
  if (alignmentOf(frame) != 0 && KwpLineState::unplaced(frame->linkedText()->last())) {
    closeTopGap(doc, frame);
    if (!KwpLineState::unplaced(frame->linkedText()->last())) return 0;
  }
  g_grew = false;
  KrRect r = frame->m_rect;
  const int64_t h = page->getHeight(), w = page->getWidth();
  if (frame->m_nVertical == 0) {
    // The bottom goes to one page height, then to two, then the answer is 0. With a height of
    // 15000, a bottom of 4000 goes to 15000 and then 30000, so a caller that repeats the call
    // comes to an end.
    if (r.bottom < h) {
      r.bottom = static_cast<int32_t>(h);
    } else if (r.bottom < 2 * h) {
      r.bottom = static_cast<int32_t>(2 * h);
    } else {
      return 0;
    }
  } else if (frame->m_nDirection2 == 4 || frame->m_nDirection2 == 6) {
    if (r.right >= w) return 0;
    r.right = static_cast<int32_t>(w);
  } else {
    // The left edge moves to 0, then to -400, and after that growth is refused; the right edge
    // stays.
    if (r.left < 0) return 0;
    r.left = r.left == 0 ? -400 : 0;
  }
  frame->setRect(r.left, r.top, r.right, r.bottom, true);
  g_grew = true;
  frame->m_bGrown = 1;
  return 1;
}

int32_t fitTextBox(KwpPage* page, KwpFrame* frame) {
  if (frame == nullptr || frame->m_bGrown == 0) return 0;
  KwpLinkedText* text = frame->linkedText();
  KwpLine* last = lastPlaced(text);
  if (last == nullptr) return 0;
  KwpDoc* doc = page != nullptr ? page->getDoc() : frame->getDoc();
  int32_t ml = 0, mt = 0, mr = 0, mb = 0;
  frameTextMargins(frame, &ml, &mt, &mr, &mb);
  const KrRect old = frame->m_rect;
  KrRect r = old;
  KrRect contentBand = old;
  int32_t inset = 0;
  if (frame->m_nVertical == 0) {
    const int32_t end = old.top + getLineBottom(frame, last);
    r.bottom = end + mb;
    contentBand = KrRect(old.left, end, old.right, r.bottom);
    inset = mb;
  } else {
    const int32_t extent = getTextExtent(doc, frame, false);
    if (frame->m_nDirection2 == 4 || frame->m_nDirection2 == 6) {
      r.right = old.left + mr + extent;
      contentBand = KrRect(old.left + extent, old.top, r.right, old.bottom);
      inset = mr;
    } else {
      r.left = old.right - (ml + extent);
      contentBand = KrRect(r.left, old.top, old.right - extent, old.bottom);
      inset = ml;
    }
  }
  if (r == old) {
    g_grew = false;
    return 0;
  }
  frame->setRect(r.left, r.top, r.right, r.bottom, true);
  frame->m_bGrown = 0;
  // Right after a growth the strip of margin past the text is redrawn; without one the old and new
  // rectangles together are, so what the box uncovers is painted as well.
  if (inset != 0 && g_grew) {
    redrawBand(doc, page, contentBand);
  } else if (!g_grew) {
    KrRect band;
    band.unite(old, r);
    redrawBand(doc, page, band);
  }
  g_grew = false;
  // The body text flowed round the box while it was grown: it flows again
  // round the fitted box. A box in line with the text relays its anchor's
  // text instead, and a page the pass has still to reach is laid out then.
  if (doc == nullptr) return 1;
  if (frame->isInline()) {
    relayoutAnchor(doc, frame, false);
    return 1;
  }
  if (frameWrapMode(frame) == 0) return 1;
  KwpPage* on = page != nullptr ? page : frame->getPage();
  if (on == nullptr) return 1;
  const KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  if (st != nullptr && st->pageTarget != 0 && st->pageTarget <= on->m_nPageNumber) return 1;
  // Lines that gained room break again only when they are pending.
  KwpLine* pageEnd = on->getLastTextLine();
  for (KwpLine* l = on->getFirstTextLine(); l != nullptr; l = l->nextInFlow()) {
    // The order matters: lines are marked, the wrap list is rebuilt with the box at its fitted
    // size, and then the page is laid out. The walk follows the text flow, hence the stop at the
    // page's last line.
    KwpLineState::setPending(l, true);
    if (l == pageEnd) break;
  }
  rebuildWrapList(on);
  relayoutPage(doc, on, true);
  return 1;
}

bool textBoxGrew() { return g_grew; }

int32_t fitPendingTextBoxes(KwpDoc* doc, int32_t pageLimit) {
  if (doc == nullptr) return 0;
  int32_t count = 0;
  for (KwpFrameList* list : {&doc->m_floatFrames, &doc->m_extraFrames}) {
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      if (f->m_nType != kKwpFrameTextBox || (f->m_nFlags3 & 0x10) == 0 || f->isInline()) continue;
      // A box whose anchor is not placed yet is not drawn either.
      if (f->m_pAnchorLine != nullptr && f->m_pAnchorLine->m_nTop == kKwpLineUnplaced) continue;
      KwpLinkedText* text = f->linkedText();
      KwpLine* first = text != nullptr ? text->first() : nullptr;
      if (first == nullptr || KwpLineState::unplaced(first)) continue;
      bool laidOut = true;
      for (KwpLine* l = first; l != nullptr && laidOut; l = text->nextInList(l)) {
        laidOut = KwpLineState::laidOut(l) && !KwpLineState::pending(l);
      }
      if (laidOut) continue;
      KwpPage* page = f->getPage();
      if (page == nullptr || (pageLimit != 0 && page->m_nPageNumber > pageLimit)) continue;
      ensureFrameLaidOut(doc, f);
      ++count;
    }
  }
  return count;
}

void extendGroupBounds(KwpFrame* frame) {
  KwpDoc* doc = KwpDoc::current();
  for (int32_t depth = 0; frame != nullptr && doc != nullptr && depth < kMaxDepth; ++depth) {
    KwpFrame* group = groupHolding(&doc->m_floatFrames, frame, 0);
    if (group == nullptr) group = groupHolding(&doc->m_extraFrames, frame, 0);
    if (group == nullptr) return;
    KrRect g = group->m_rect;
    KrRect u;
    u.unite(g, frame->m_rect);
    // Bounds only widen. A group that already covers the frame ends the walk, since the groups
    // around it see no change; otherwise the widened group becomes the frame to fit into the next
    // one out.
    if (u == g) return;
    group->setRect(u.left, u.top, u.right, u.bottom, true);
    frame = group;
  }
}

int32_t trimTrailingEmptyParagraphs(KwpDoc* doc, KwpFrame* frame, bool repeat) {
  if (frame == nullptr || !isTextBearing(frame->m_nType)) return 0;
  KwpLinkedText* text = frame->linkedText();
  if (text == nullptr) return 0;
  int32_t result = 0;
  // A loop where the steps would repeat the operation on the frame.
  for (;;) {
    KwpLine* last = text->last();
    KwpLine* prev = last != nullptr ? text->prevInList(last) : nullptr;
    // The last line goes only if it is a lone paragraph mark and the line before also ends a
    // paragraph. The first line has none before it, so the text keeps at least one line.
    if (last == nullptr || prev == nullptr || last->getCount() != 1 ||
        !isParaMark(last->getAt(0)) || !isParaMark(prev->getLast())) {
      break;
    }
    // The caret must leave before destroy(), or it would point to a freed line.
    moveCaretOff(doc, last, prev);
    // A drag's drop caret would be left on a freed line.
    if (doc != nullptr && doc->m_view.dropCaretLine == last) {
      doc->m_view.dropCaretLine = prev;
      doc->m_view.dropCaretOffset = 0;
      doc->m_view.dropCaretIndex = -1;
    }
    last->destroy();
    result = 1;
    // Repeating applies to body frames; other frames lose at most one line per call.
    if (!repeat || frame->m_nType != kKwpFrameBody) break;
  }
  if (result != 0 && alignmentOf(frame) != 0) alignFrameText(doc, frame, true);
  return result;
}

}  // namespace KwpLayout
