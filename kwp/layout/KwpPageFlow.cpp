// Page flow (see KwpPageFlow.h).
#include "kwp/layout/KwpPageFlow.h"

#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpPageProps.h"
#include "kwp/model/document/KwpRangeList.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpKeepRules.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRedrawRegions.h"

namespace KwpLayout {
namespace {

bool isBodyType(const KwpFrame* f) { return f != nullptr && f->m_nType == kKwpFrameBody; }

KwpFrame* lastBodyFrame(KwpPage* page) {
  KwpFrameList* ring = page != nullptr ? page->bodyRing() : nullptr;
  KwpFrame* last = nullptr;
  for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
    if (isBodyType(f)) last = f;
  }
  return last;
}

// Whether the document's odd and even pages have mirrored margins: its
// page-number sections decide the sides of pages, and the template array
// then holds the odd and the even page's set-up.
bool oddAndEvenPages(const KwpDoc* doc) { return doc->m_sections.m_bParityMode != 0; }

// The template of odd pages (page 1 of the template array) or of even ones
// (page 2, else page 1); null when the array holds none.
KwpPage* pageTemplate(KwpDoc* doc, bool even) {
  KwpPage* odd = doc->m_printPages.getAt(1);
  KwpPage* second = even ? doc->m_printPages.getAt(2) : nullptr;
  return second != nullptr ? second : odd;
}

// The model page of a new page inserted at or after pageNumber; in slide
// documents the nearest existing page stands in for a missing one. With odd
// and even pages the model is a page of the new page's parity: the one two
// back, or the even template for a page inserted after page 1.
KwpPage* modelPage(KwpDoc* doc, KwpPageArray* pages, int32_t pageNumber, bool before) {
  KwpPage* model = nullptr;
  if (oddAndEvenPages(doc)) {
    if (before) {
      model = pages->getAt(pageNumber);
    } else if (pageNumber > 1) {
      model = pages->getAt(pageNumber - 1);
    } else {
      model = pageTemplate(doc, true);
    }
  }
  if (model == nullptr) model = pages->getAt(pageNumber);
  if (model != nullptr || !doc->isPresentation()) return model;
  for (int32_t n = pageNumber - 1; n >= 1; --n) {
    if (KwpPage* p = pages->getAt(n)) return p;
  }
  for (int32_t n = pageNumber + 1; n <= pages->getCount(); ++n) {
    if (KwpPage* p = pages->getAt(n)) return p;
  }
  return nullptr;
}

// Body frames like the model's when the page settings make none (pages
// whose body frames were placed by hand rather than from columns).
KwpFrame* copyBodyFrames(KwpDoc* doc, KwpPage* model, KwpPage* page) {
  KwpFrameList* ring = model->bodyRing();
  for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
    if (!isBodyType(f)) continue;
    KwpFrame* n = new KwpFrame();
    n->m_nType = kKwpFrameBody;
    n->setContent(n->createContent(kKwpFrameBody));
    n->setId(doc->issueFrameId(), 0);
    n->m_rect = f->m_rect;
    n->m_nVertical = f->m_nVertical;
    page->bodyRing()->insertByOrder(n, kKwpOrderAppend);
    n->setPage(page, 0);
  }
  return page->getFirstFrame();
}

// Whether the frame's text ends in a break after which text keeps a page
// of its own: a page break, a column break on a single-column page, or a
// section break that starts a new page.
bool endsInPageBreak(KwpFrame* frame, KwpPage* page) {
  KwpLinkedText* list = frame->linkedText();
  KwpLine* last = list != nullptr ? list->last() : nullptr;
  if (last == nullptr) return false;
  if (last->endsWithPageBreak() || last->endsWithNewPageSection()) return true;
  return last->endsWithColumnBreak() && page != nullptr &&
         page->getPageProps()->columnCount[0] <= 1;
}

// A frame whose lines all went on keeps no empty list: a frame without a
// list is the one empty frame there is.
void dropEmptyList(KwpFrame* frame) {
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  if (list != nullptr && list->first() == nullptr) frame->setContent(nullptr);
}

// Gives the lines of the body frames after `frame` on its page to the front
// of the target's list, the last frame first, so that their order holds.
void gatherFollowingFrames(KwpFrame* frame, KwpFrame* target) {
  KwpFrameList* ring = frame->m_pOwner;
  KwpLinkedText* dst = target->linkedText();
  if (ring == nullptr || dst == nullptr) return;
  for (KwpFrame* f = ring->last(); f != nullptr && f != frame; f = ring->prev(f)) {
    KwpLinkedText* src = f->linkedText();
    if (f == target || !isBodyType(f) || src == nullptr || src->first() == nullptr) continue;
    if (moveLinesToFrame(src->first(), target)) dropEmptyList(f);
  }
}

int32_t flowIntoNewOrNext(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line,
                          KwpFrame* next) {
  if (next == nullptr) {
    next = insertPage(doc, page->m_nPageNumber, false, true, false);
    if (next == nullptr || next->linkedText() == nullptr) {
      unplaceRest(doc, frame, line);
      return 0;
    }
    next = takeSectionSetUp(doc, next, line);
    if (next == nullptr) {
      unplaceRest(doc, frame, line);
      return 0;
    }
  }
  gatherFollowingFrames(frame, next);
  if (!moveLinesToFrame(line, next)) {
    unplaceRest(doc, frame, line);
    return 0;
  }
  dropEmptyList(frame);
  return 1;
}

}  // namespace

KwpFrame* takeSectionSetUp(KwpDoc* doc, KwpFrame* body, KwpLine* line) {
  KwpSection* s = line != nullptr ? line->getSection() : nullptr;
  KwpPage* fresh = body != nullptr ? body->storedPage() : nullptr;
  if (s == nullptr || fresh == nullptr) return body;
  if (s->pageSizeEquals(fresh) && fresh->m_props.leftMargin == s->marginLeft &&
      fresh->m_props.rightMargin == s->marginRight && fresh->m_props.topMargin == s->marginTop &&
      fresh->m_props.bottomMargin == s->marginBottom) {
    return body;
  }
  s->applyPageSize(fresh);
  s->buildPageProps(&fresh->m_props);
  KwpPage::rebuildBodyFrames(fresh, doc);
  KwpFrame* f = fresh->bodyRing() != nullptr ? fresh->bodyRing()->first() : nullptr;
  while (f != nullptr && !isBodyType(f)) f = fresh->bodyRing()->next(f);
  return f != nullptr && f->linkedText() != nullptr ? f : nullptr;
}

KwpFrame* insertPage(KwpDoc* doc, int32_t pageNumber, bool before, bool withBody,
                     bool setCurrent) {
  if (doc == nullptr) return nullptr;
  KwpPageArray* pages = doc->getPageSet();
  if (pages == nullptr || pages->getCount() >= kMaxPages) return nullptr;
  KwpPage* model = modelPage(doc, pages, pageNumber, before);
  if (model == nullptr) return nullptr;
  KwpPage* page = new KwpPage(pages);
  page->m_size = model->m_size;
  if (withBody) {
    page->m_props = model->m_props;
    // Text flowing on from a page of several groups of columns goes on in
    // the columns of the last group, over the whole page.
    if (page->m_props.bandCount() > 1) page->m_props.mergeBands();
  }
  // The page goes on with its neighbour's master page.
  page->m_nMasterIndex = model->m_nMasterIndex;
  page->m_nEvenMasterIndex = model->m_nEvenMasterIndex;
  page->m_nPageFlags = static_cast<uint8_t>((page->m_nPageFlags & ~KwpPage::kFollowsMaster) |
                                            (model->m_nPageFlags & KwpPage::kFollowsMaster));
  // A page made while the master pages are the current set is a master
  // page itself: it starts without a master of its own.
  if ((doc->m_flags[0] & 0x02) != 0) page->clearMasterRef();
  bool inserted = before ? pages->insertBefore(pageNumber, page, true)
                         : pages->insertAfter(pageNumber, page, true);
  if (!inserted) {
    delete page;
    return nullptr;
  }
  if (setCurrent) doc->m_view.currentPage = page->m_nPageNumber;
  if (!withBody) return nullptr;
  KwpFrame* body = page->createBodyFrames(doc);
  if (body == nullptr) body = copyBodyFrames(doc, model, page);
  KwpFrame* modelLast = model->getLastFrame();
  if (modelLast != nullptr && body != nullptr && modelLast->m_nVertical != body->m_nVertical) {
    for (KwpFrame* f = body; f != nullptr; f = page->bodyRing()->next(f)) {
      f->m_nVertical = modelLast->m_nVertical;
      f->setDirection2(modelLast->m_nDirection2);
    }
  }
  applyMirrorMargins(doc, page->m_nPageNumber + 1);
  while (body != nullptr && !isBodyType(body)) body = page->bodyRing()->next(body);
  return body;
}

void applyMirrorMargins(KwpDoc* doc, int32_t fromPage) {
  if (doc == nullptr || !oddAndEvenPages(doc) || pageTemplate(doc, false) == nullptr) return;
  KwpPageArray* pages = doc->getPageSet();
  if (pages == nullptr) return;
  for (int32_t n = fromPage > 1 ? fromPage : 1; n <= pages->getCount(); ++n) {
    KwpPage* page = pages->getAt(n);
    KwpPage* model = pageTemplate(doc, n % 2 == 0);
    if (page == nullptr || model == nullptr || page == model) continue;
    KwpPageProps& props = page->m_props;
    // Only a page set up as the other parity's template (its margins the
    // mirror of its own template's) takes its template.
    if (page->m_size.width != model->m_size.width || page->m_size.height != model->m_size.height ||
        props.leftMargin != model->m_props.rightMargin ||
        props.rightMargin != model->m_props.leftMargin) {
      continue;
    }
    // Equal margins mirror to themselves, here and on every page after.
    if (props.leftMargin == props.rightMargin) break;
    const int32_t dx = props.rightMargin - props.leftMargin;
    for (KwpFrameList* ring : {page->bodyRing(), page->secondRing()}) {
      KwpFrame* f = ring != nullptr ? ring->first() : nullptr;
      for (; f != nullptr; f = ring->next(f)) moveFrameBy(doc, page, f, dx, 0);
    }
    KwpPageProps::copy(&props, &model->m_props);
  }
}

int32_t flowToNextPage(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line) {
  if (doc == nullptr || page == nullptr || frame == nullptr || line == nullptr) return 0;
  if (frame->m_nType == kKwpFrameBody) {
    KwpFrame* next = KwpFrame::nextInFlow(frame);
    if (next == nullptr) return appendPageAndFlow(doc, page, frame, line);
    KwpLine* nextFirst = next->linkedText() != nullptr ? next->linkedText()->first() : nullptr;
    if (next->storedPage() != frame->storedPage() && nextFirst != nullptr &&
        endsInPageBreak(frame, page)) {
      return breakToNewPage(doc, page, frame, line);
    }
    if (!moveLinesToFrame(line, next)) {
      unplaceRest(doc, frame, line);
      return 0;
    }
    dropEmptyList(frame);
    // In Word layout a section that now begins a later page sets that page
    // up, as it does a page made for it.
    KwpPage* nextPage = next->storedPage();
    if (KwpLayoutDocState::wordLayout(doc) && nextPage != nullptr && nextPage->m_nPageNumber >= 2 &&
        nextPage->getFirstTextLine() == line && takeSectionSetUp(doc, next, line) == nullptr) {
      unplaceRest(doc, line->ownerFrame(), line);
      return 0;
    }
    return 1;
  }
  if (frame->m_nType == kKwpFrameCell) {
    // The cell's text goes on in the piece that continues the cell.
    KwpFrame* next = nextLinkedFrame(frame);
    if (next != nullptr && next != frame && moveLinesToFrame(line, next)) return 1;
    // A first or middle piece that nothing continues is whole, or the last
    // piece, from now on; it keeps its text.
    KwpCell* cell = frame->m_pCell;
    if (next == nullptr && cell != nullptr && (cell->m_nPieceState == 1 || cell->m_nPieceState == 2)) {
      cell->m_nPieceState = cell->m_nPieceState == 1 ? 0 : 3;
      return 1;
    }
    // Otherwise the rest stays unplaced rather than being tried again
    // unchanged.
    unplaceRest(doc, frame, line);
    return 0;
  }
  return 1;
}

int32_t breakToNewPage(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line) {
  if (doc == nullptr || page == nullptr || !isBodyType(frame) || line == nullptr) return 0;
  // While notes are being placed the pages stay as they are: a page
  // inserted then would be numbered and filled behind the placement's back.
  if (KwpLayoutEnv::current().noNoteRenumbering != 0) return 0;
  return flowIntoNewOrNext(doc, page, frame, line, nullptr);
}

int32_t appendPageAndFlow(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line) {
  if (doc == nullptr || page == nullptr || !isBodyType(frame) || line == nullptr) return 0;
  KwpFrame* last = lastBodyFrame(page);
  KwpFrame* next = last != nullptr ? KwpFrame::nextInFlow(last) : nullptr;
  return flowIntoNewOrNext(doc, page, frame, line, next);
}

namespace {

// A body line whose paragraph begins on a new page goes on to the next
// page, unless it stands near the top of its page's first text frame
// already (the frame's first line not breaking itself): it started a page
// then. Only a paragraph's first line, or a line of a paragraph kept from
// widows and orphans, moves.
void breakBefore(KwpLine* line) {
  KwpFrame* frame = line->ownerFrame();
  KwpPage* page = frame != nullptr ? frame->storedPage() : nullptr;
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  if (!isBodyType(frame) || page == nullptr || list == nullptr) return;
  KwpLine* first = list->first();
  if (first == nullptr || first == line) return;
  // The place of a line laid out before; one never placed is not there.
  const int32_t height = frame->m_rect.bottom - frame->m_rect.top;
  const bool nearTop = KwpLineState::laidOut(line) && !KwpLineState::unplaced(line) &&
                       line->m_nTop < height / 5;
  if (!KwpLineState::test(first, KwpLineState::kPageBreakBefore) && nearTop &&
      page->getFirstFrame() == frame) {
    return;
  }
  KwpDoc* doc = frame->getDoc();
  if (doc == nullptr) return;
  const bool widows = (doc->m_paraProps.getAt(line->m_nParaIndex).breakFlags & kWidowControl) != 0;
  if (widows || line->isParaStart()) flowToNextPage(doc, page, frame, line);
}

}  // namespace

void applyPageBreakBefore(KwpLine* line) {
  // A section that starts on a new page is set up by its reader. A
  // continuous section that changes the columns starts its group of
  // columns below the text before it when its first line is laid out the
  // first time.
  if (line == nullptr) return;
  if (line->getSection() == nullptr || line->getState1()) {
    if (KwpLineState::test(line, KwpLineState::kPageBreakBefore)) {
      breakBefore(line);
      return;
    }
    // A section beginning a later page sets that page up.
    KwpFrame* frame = line->ownerFrame();
    KwpPage* page = frame != nullptr ? frame->storedPage() : nullptr;
    if (line->getSection() != nullptr && isBodyType(frame) && page != nullptr && page->m_nPageNumber >= 2 &&
        page->getFirstTextLine() == line) {
      if (KwpDoc* doc = frame->getDoc()) takeSectionSetUp(doc, frame, line);
    }
    return;
  }
  KwpLine* prev = line->prevInFlow();
  KwpFrame* frame = line->ownerFrame();
  KwpPage* page = frame != nullptr ? frame->storedPage() : nullptr;
  if (prev == nullptr || !prev->endsWithContinuousSection() || !isBodyType(frame) ||
      page == nullptr) {
    return;
  }
  KwpSection* section = line->getSection();
  const int32_t groups = page->m_props.bandCount();
  if (groups > 0 && section->propsMatch(&page->m_props, groups - 1) &&
      section->equalColumns != 0) {
    return;
  }
  KwpDoc* doc = frame->getDoc();
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  const uint8_t saved = st != nullptr ? st->anchorProcessing : 0;
  if (st != nullptr) st->anchorProcessing = static_cast<uint8_t>(saved | 0x02);
  line->applySectionBreak(doc, section);
  if (st != nullptr) st->anchorProcessing = saved;
}

namespace {

// The frame a text box of a chain hands its overflow to (the low half of
// its link word names it), or null. A chain that leads back to the box
// itself is refused: the two would pass the same lines back and forth.
KwpFrame* linkedTextBox(KwpDoc* doc, const KwpFrame* frame) {
  if (doc == nullptr || frame->m_nType != kKwpFrameTextBox) return nullptr;
  KwpFrame* linked = nullptr;
  const KwpFrame* at = frame;
  for (int32_t guard = 0; guard < 256; ++guard) {
    const int32_t id = at->m_nType == kKwpFrameTextBox ? (at->m_nPieceLink & 0xFFFF) : 0;
    if (id != 0 && id == (frame->m_nId & 0xFFFF)) return nullptr;
    KwpFrame* next = id != 0 ? doc->findFrameById(id) : nullptr;
    if (next == nullptr) return linked;
    if (next == frame) return nullptr;
    if (linked == nullptr) {
      if (!next->isTextBearing()) return nullptr;
      linked = next;
    }
    at = next;
  }
  return nullptr;
}

}  // namespace

void unplaceRest(KwpDoc* doc, KwpFrame* frame, KwpLine* line) {
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  if (list == nullptr || line == nullptr || line->m_pOwner != list) return;
  // What a linked text box has no room for goes on in the box after it.
  if (KwpFrame* linked = linkedTextBox(doc, frame)) {
    if (moveLinesToFrame(line, linked)) {
      invalidateFrame(doc, linked);
      return;
    }
  }
  KwpCaret* caret = doc != nullptr ? &doc->m_caret : nullptr;
  // Bounded by the cells: each split moves cells forward, never back.
  for (KwpLine* l = line; l != nullptr; l = list->nextInList(l)) {
    while (l != nullptr && l->getCount() == 0) {
      // A line without characters goes (the caret moves off it).
      KwpLine* next = list->nextInList(l);
      if (removeEmptyLine(l, caret, false) == 0) break;
      l = next;
    }
    if (l == nullptr) break;
    l->m_nTop = kKwpLineUnplaced;
    KwpLineState::setPending(l, true);
    KwpLine* prev = list->prevInList(l);
    bool first = prev == nullptr || prev->isParaEnd();
    l->setFlag(kKwpLineParaPos, first ? 1 : 0);
    int32_t n = l->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharObject && doc != nullptr && i <= 0xFFFF) {
        // An anchored frame keeps where its anchor now stands.
        if (KwpFrame* f = doc->findFrameById(c->code)) {
          f->m_pAnchorLine = l;
          f->m_nAnchorIndex = static_cast<uint16_t>(i);
        }
      }
      if (c->code != 10) continue;
      uint8_t kind = c->getKind();
      bool mark = kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
      if (!mark) continue;
      if (i + 1 < n) {
        // One paragraph per line until it can be laid out again.
        KwpLine* after = list->nextInList(l);
        if (after != nullptr && after->isParaStart()) after = nullptr;
        splitLine(l, i + 1, after, caret);
      }
      l->setFlag(kKwpLineParaPos, (first ? 1 : 0) | 2);
      break;
    }
  }
}

namespace {

// The first table with cells anchored in the frame's text after (line,
// index); from the start of the text when line is null.
KwpFrame* tableAnchoredAfter(KwpDoc* doc, const KwpFrame* text, const KwpLine* line,
                             int32_t index) {
  KwpLinkedText* lines = text != nullptr ? text->linkedText() : nullptr;
  if (doc == nullptr || lines == nullptr) return nullptr;
  const KwpLine* l = line != nullptr ? line : lines->first();
  for (int32_t from = line != nullptr ? index + 1 : 0; l != nullptr;
       l = lines->nextInList(const_cast<KwpLine*>(l)), from = 0) {
    for (int32_t i = from < 0 ? 0 : from; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      KwpFrame* f = doc->findFrameById(c->code);
      if (f != nullptr && f != text && f->m_nType == kKwpFrameTable && f->table() != nullptr &&
          f->table()->firstCell() != nullptr) {
        return f;
      }
    }
  }
  return nullptr;
}

// The frame after `frame` in its ring, going on with the same ring of the
// later pages.
KwpFrame* nextInRing(const KwpFrame* frame) {
  KwpFrameList* ring = frame->m_pOwner;
  if (ring == nullptr) return nullptr;
  if (KwpFrame* n = ring->next(frame)) return n;
  KwpPage* page = frame->storedPage();
  KwpPageArray* set = page != nullptr ? page->getOwner() : nullptr;
  if (set == nullptr || (ring != page->bodyRing() && ring != page->secondRing())) return nullptr;
  const bool body = ring == page->bodyRing();
  for (int32_t p = page->m_nPageNumber + 1; p <= set->getCount(); ++p) {
    KwpPage* q = set->getAt(p);
    KwpFrameList* r = q == nullptr ? nullptr : body ? q->bodyRing() : q->secondRing();
    if (r != nullptr && r->first() != nullptr) return r->first();
  }
  return nullptr;
}

KwpFrame* afterText(KwpDoc* doc, const KwpFrame* text, const KwpLine* line, int32_t index,
                    int32_t depth);

// What follows a table and its cells: what follows its anchor.
KwpFrame* afterTable(KwpDoc* doc, const KwpFrame* table, int32_t depth) {
  if (table == nullptr) return nullptr;
  const KwpLine* anchor = table->m_pAnchorLine;
  const KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  if (holder != nullptr && holder != table && depth < 64)
    return afterText(doc, holder, anchor, table->m_nAnchorIndex, depth + 1);
  return nextInRing(table);
}

// The cell frame after `cell`'s, row by row; after the last cell, what
// follows the table.
KwpFrame* afterCell(KwpDoc* doc, const KwpCell* cell, int32_t depth) {
  for (KwpCell* c = cell->nextCell(true); c != nullptr; c = c->nextCell(true)) {
    if (c->m_pFrame != nullptr) return c->m_pFrame;
  }
  return afterTable(doc, cell->getTableFrame(), depth);
}

KwpFrame* afterText(KwpDoc* doc, const KwpFrame* text, const KwpLine* line, int32_t index,
                    int32_t depth) {
  if (KwpFrame* t = tableAnchoredAfter(doc, text, line, index)) return t;
  if (text->m_pCell != nullptr) return afterCell(doc, text->m_pCell, depth);
  return nextInRing(text);
}

}  // namespace

KwpFrame* splitFrameAt(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line) {
  KwpLinkedText* from = frame != nullptr ? frame->linkedText() : nullptr;
  if (doc == nullptr || from == nullptr || line == nullptr || line->m_pOwner != from ||
      frame->m_pOwner == nullptr) {
    return nullptr;
  }
  KwpLine* before = from->prevInList(line);
  if (before == nullptr) return nullptr;
  if (page == nullptr) page = frame->storedPage();
  KwpFrame* split = new KwpFrame();
  split->m_nType = frame->m_nType;
  split->setContent(split->createContent(frame->m_nType));
  KwpLinkedText* to = split->linkedText();
  if (to == nullptr) {
    delete split;
    return nullptr;
  }
  split->setPage(page, 0);
  split->m_nVertical = frame->m_nVertical;
  split->setDirection2(frame->m_nDirection2);
  split->m_nFlags0 = frame->m_nFlags0;
  for (int32_t i = 0; i < 4; ++i) split->m_textInsets[i] = frame->m_textInsets[i];
  // The text that stays ends at its last placed line.
  int32_t y = frame->m_rect.bottom;
  if (before->m_nTop != kKwpLineUnplaced) {
    const int64_t bottom = int64_t{frame->m_rect.top} + KwpLayout::getLineBottom(frame, before);
    if (bottom >= frame->m_rect.top && bottom < frame->m_rect.bottom) y = static_cast<int32_t>(bottom);
  }
  split->m_rect.setCoords(frame->m_rect.left, y, frame->m_rect.right, frame->m_rect.bottom);
  frame->m_rect.bottom = y;
  split->setId(doc->issueFrameId(), 0);
  frame->m_pOwner->insertAfter(frame, split);
  for (KwpLine* l = line; l != nullptr;) {
    KwpLine* next = from->nextInList(l);
    from->unlink(l);
    to->append(l);
    l->m_nTop = kKwpLineUnplaced;
    KwpLineState::setPending(l, true);
    l = next;
  }
  return split;
}

KwpFrame* nextInDocument(const KwpFrame* frame) {
  if (frame == nullptr) return nullptr;
  KwpDoc* doc = frame->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  if (frame->m_nType == kKwpFrameTable) {
    KwpTable* t = frame->table();
    for (KwpCell* c = t != nullptr ? t->firstCell() : nullptr; c != nullptr; c = c->nextCell(true)) {
      if (c->m_pFrame != nullptr) return c->m_pFrame;
    }
    return afterTable(doc, frame, 0);
  }
  if (frame->linkedText() != nullptr || frame->m_pCell != nullptr)
    return afterText(doc, frame, nullptr, -1, 0);
  return nextInRing(frame);
}

int32_t columnTopOffset(const KwpPage* page, const KwpFrame* bodyFrame) {
  if (page == nullptr || bodyFrame == nullptr) return 0;
  const KwpPageProps& props = page->m_props;
  const int32_t bands = props.bandCount();
  if (bands < 2) return 0;
  KrRect rects[KwpPageProps::kBands * KwpPageProps::kColumns];
  props.columnRects(rects);
  const int32_t x = bodyFrame->m_rect.left + (bodyFrame->m_rect.right - bodyFrame->m_rect.left) / 2;
  const int32_t y = bodyFrame->m_rect.top + (bodyFrame->m_rect.bottom - bodyFrame->m_rect.top) / 2;
  int32_t offset = 0;
  for (int32_t b = 0; b < bands; ++b) {
    for (int32_t c = 0; c < props.columnCount[b] && c < KwpPageProps::kColumns; ++c) {
      const KrRect& r = rects[b * KwpPageProps::kColumns + c];
      if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return offset;
    }
    offset += props.bandSize[b] + props.bandGap[b];
  }
  return 0;
}

}  // namespace KwpLayout
