// KwpDoc: the relayout passes over frames (after importing, after a change
// of page, and step by step while loading), relative object sizes, the
// continuous text view of the HTML importer, and the absolute positions of
// floating frames around export.
#include <cstdint>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/layout/KwpLayoutDriver.h"

namespace {

// relayoutFrame sets this mark and skips frames that carry it, so a frame reached by several
// passes is laid out once. relayoutHeaderFooter clears it to force another layout.
constexpr uint8_t kRelayoutDone = 0x40;  // flags1 bit 6
constexpr int32_t kFlowPageHeight = 168380000;
constexpr int32_t kTextViewStepHeight = 40000;

// The line's top in page terms, 0 without a frame.
int32_t linePageTop(const KwpLine* line) {
  KwpFrame* f = line != nullptr ? line->ownerFrame() : nullptr;
  return f != nullptr ? f->m_rect.top + line->m_nTop : 0;
}

// Lays out the text of a non-header frame when a line of it is pending or
// not yet placed; layout suspends the engine's slice check itself unless
// engine flag 0x4000 is set.
void layoutFrameText(KwpDoc* doc, KwpPage* page, KwpFrame* frame) {
  KwpLine* first = KwpFrame::firstLine(frame);
  KwpLine* last = KwpFrame::lastLine(frame);
  if (first == nullptr) return;
  // For headers and footers the first line alone decides whether the text is laid out again.
  if (frame->m_nType == kKwpFrameHeader || frame->m_nType == kKwpFrameFooter) {
    if (first->needsLayout()) KwpLayoutCalls::layoutHeaderFooter(doc, frame);
    return;
  }
  bool pending = false;
  // The flow can run on past this frame, so the scan ends at the frame's own last line. The first
  // pending or unplaced line settles the question.
  for (KwpLine* l = first; l != nullptr; l = l->nextInFlow()) {
    if (l->needsLayout() || l->m_nTop == kKwpLineUnplaced) {
      pending = true;
      break;
    }
    if (l == last) break;
  }
  if (!pending) return;
  KwpLayout::layoutText(doc, first, last, false, page->m_nPageNumber + 1, false, false);
}

// The body width of the text view: the host's width less a margin, or the
// base width while edit marks show or no width is set.
int32_t textViewRight(const KwpDoc* doc, bool baseWhenMarks) {
  // A width of 1000 gives 880, while 100 is too narrow for the margin and stays 100. With no width
  // set the result is 0, unless baseWhenMarks selects the base width; callers take 0 as "leave the
  // right edge alone".
  KwpEnvState* env = KwpEnvState::current();
  if (baseWhenMarks && (doc->m_nTextViewWidth == 0 || (env != nullptr && env->m_bEditMarks))) {
    return doc->m_nTextViewBaseWidth;
  }
  if (doc->m_nTextViewWidth <= 0) return 0;
  return doc->m_nTextViewWidth > 120 ? doc->m_nTextViewWidth - 120 : doc->m_nTextViewWidth;
}

// The flowing page of the current page set, set up for a later load: very
// tall, its top margin following the first frame.
void setUpFlowingPage(KwpDoc* doc) {
  KwpPage* page = doc->getPageAt(1);
  if (page == nullptr) return;
  page->m_size.height = kFlowPageHeight;
  KwpFrame* first = page->getFirstFrame();
  if (first != nullptr) {
    page->m_props.topMargin = first->m_rect.top;
    // The frame ends 226 units above the page bottom, at 168379774, so that text can flow on
    // without meeting a page end.
    first->m_rect.bottom = kFlowPageHeight - 226;
  }
  doc->m_view.updateDocExtent();
}

// Without a host text-view width the page grows so that the lowest
// floating frame fits.
void fitFlowingPage(KwpDoc* doc) {
  KwpPage* page = doc->getPageAt(1);
  // With a host width set the tall page stays as it is. Otherwise the height only grows: a frame
  // whose bottom plus the bottom margin already fits changes nothing.
  if (page == nullptr || doc->m_nTextViewWidth != 0) return;
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    int32_t need = f->m_rect.bottom + page->m_props.bottomMargin;
    if (f->storedPage() == page && need > page->m_size.height) page->m_size.height = need;
  }
  doc->m_view.updateDocExtent();
}

// Calls fn with every cell frame of a table frame, row by row.
template <typename Fn>
void forEachCellFrame(const KwpFrame* tableFrame, Fn fn) {
  // A table may have gaps; missing rows, cells and cell frames are passed over, so fn never
  // receives null.
  const KwpTable* table = tableFrame->table();
  if (table == nullptr) return;
  for (int32_t r = 0; r < table->getRowCount(); ++r) {
    const KwpRow* row = table->getRowAt(r);
    if (row == nullptr) continue;
    for (int32_t c = 0; c < row->getCellCount(); ++c) {
      const KwpCell* cell = row->getCellAt(c);
      if (cell != nullptr && cell->m_pFrame != nullptr) fn(cell->m_pFrame);
    }
  }
}

}  // namespace

// Lays out one frame according to its type, going down into group members and floating tables with
// the same page. A null page falls back to the page the frame is stored on; without either nothing
// happens and the frame stays unmarked, so a later pass can still take it.
void KwpDoc::relayoutFrame(KwpPage* page, KwpFrame* frame) {
  if (frame == nullptr) return;
  if (page == nullptr) page = frame->storedPage();
  if (page == nullptr || (frame->m_nFlags1 & kRelayoutDone) != 0) return;
  switch (frame->m_nType) {
    case kKwpFrameGroup:
    case 25: {
      KwpFrameList* members = frame->memberList();
      for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr;
           m = members->next(m)) {
        relayoutFrame(page, m);
      }
      break;
    }
    case kKwpFrameTextBox:
      // The shape geometry follows the rectangle before the text flows in it.
      frame->setRect(frame->m_rect.left, frame->m_rect.top, frame->m_rect.right,
                     frame->m_rect.bottom, true);
      layoutFrameText(this, page, frame);
      break;
    case kKwpFrameTable:
      // An inline table is laid out with its line; a floating one has its
      // cell frames relayouted, row by row.
      if (!frame->isInline()) forEachCellFrame(frame, [&](KwpFrame* cell) { relayoutFrame(page, cell); });
      break;
    case kKwpFrameCell:
    case kKwpFrameNotes:
    case kKwpFrameHeader:
    case kKwpFrameFooter:
      layoutFrameText(this, page, frame);
      break;
    default:
      break;
  }
  // The mark comes last, after the members and cells are done. Types without work of their own and
  // inline tables are marked too.
  frame->m_nFlags1 |= kRelayoutDone;
}

// Layout can change a frame's height. The height is compared before and after, and a change
// records this page in m_nLayoutCursor. Frames already marked as done keep their height and so
// record nothing.
void KwpDoc::relayoutPageFrames(KwpPage* page) {
  KwpFrameList* ring = page != nullptr ? page->bodyRing() : nullptr;
  if (ring == nullptr) return;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    int32_t height = f->m_rect.bottom - f->m_rect.top;
    relayoutFrame(page, f);
    if (f->m_rect.bottom - f->m_rect.top != height) m_nLayoutCursor = page->m_nPageNumber;
  }
}

void KwpDoc::relayoutFloatingOnPage(KwpPage* page) {
  if (page == nullptr) return;
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    if (f->storedPage() != page) continue;
    int32_t height = f->m_rect.bottom - f->m_rect.top;
    relayoutFrame(page, f);
    // Unlike for body frames, a changed height counts here only if one of the 0x30 bits is set.
    if ((f->m_nFlags0 & 0x30) != 0 && f->m_rect.bottom - f->m_rect.top != height) {
      m_nLayoutCursor = page->m_nPageNumber;
    }
  }
}

// The bit in m_state[3] is raised just for the duration of this pass, so an early return added to
// the loop would have to clear it.
void KwpDoc::relayoutFloatingFrames() {
  m_state[3] |= 0x10;
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    if ((f->m_nFlags1 & kRelayoutDone) != 0 || f->m_nType == kKwpFrameTable) continue;
    // Floating frames without a 0x30 bit are left out here; relayoutFloatingOnPage has no such
    // filter and does take them.
    if (!f->isInline() && (f->m_nFlags0 & 0x30) == 0) continue;
    relayoutFrame(f->storedPage(), f);
  }
  m_state[3] &= static_cast<uint8_t>(~0x10);
}

void KwpDoc::relayoutPagesAfter(int32_t n) {
  // The count is read once, before the loop. With n = 2 and five pages, pages 3, 4 and 5 are laid
  // out.
  int32_t count = getPageCount();
  for (int32_t p = n + 1; p <= count; ++p) relayoutPageFrames(getPageAt(p));
}

// Floating frames go first, then the extra frames, then the page bodies, and at the end the
// headers and footers of each page that holds a section line. Thanks to the done mark, a frame
// that turns up in more than one of these lists is not laid out again, except for headers and
// footers, whose mark is cleared on purpose.
void KwpDoc::relayoutAll() {
  relayoutFloatingFrames();
  for (KwpFrame* f = m_extraFrames.first(); f != nullptr; f = m_extraFrames.next(f)) {
    relayoutFrame(f->storedPage(), f);
  }
  int32_t count = getPageCount();
  for (int32_t p = 1; p <= count; ++p) relayoutPageFrames(getPageAt(p));
  for (uint32_t i = 0; i < m_sectionLines.size(); ++i) {
    KwpLine* line = static_cast<KwpLine*>(m_sectionLines.at(i));
    KwpFrame* f = line != nullptr ? line->ownerFrame() : nullptr;
    KwpPage* page = f != nullptr ? f->storedPage() : nullptr;
    if (page != nullptr) relayoutHeaderFooter(page);
  }
}

// The section is found through the page's first text line, so a page without text, or one without
// a section line, keeps its headers and footers as they are.
void KwpDoc::relayoutHeaderFooter(KwpPage* page) {
  KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
  KwpLine* sectionLine = first != nullptr ? findSectionLine(first) : nullptr;
  KwpSection* s = sectionLine != nullptr ? sectionLine->getSection() : nullptr;
  if (s == nullptr) return;
  for (int32_t slot = 0; slot < KwpSection::kSlots; ++slot) {
    KwpFrame* f = s->frames[slot];
    if (f == nullptr) continue;
    // With a page width of 12000 and margins of 1000, the frame spans 1000 to 11000. Both kinds
    // start with zero height: a header at the header distance from the top, and any other slot at
    // the footer distance above the bottom, so a height of 16000 and a distance of 800 give 15200.
    int32_t left = s->marginLeft;
    int32_t right = s->pageWidth - s->marginRight;
    if (f->m_nType == kKwpFrameHeader) {
      f->m_rect = KrRect(left, s->headerDistance, right, s->headerDistance);
    } else {
      int32_t y = s->pageHeight - s->footerDistance;
      f->m_rect = KrRect(left, y, right, y);
    }
    // Both steps are needed: relayoutFrame would skip a marked frame, and layoutFrameText would
    // skip one whose first line is not pending.
    f->m_nFlags1 &= static_cast<uint8_t>(~kRelayoutDone);
    KwpLine* line = KwpFrame::firstLine(f);
    if (line != nullptr) line->setFlag(kKwpLineNeedsLayout, 1);
    // Attached to the page only for the pass.
    KwpPage* saved = f->storedPage();
    f->setPage(page, 0);
    relayoutFrame(page, f);
    f->setPage(saved, 0);
  }
}

// When text moves to another page, a floating frame anchored in it still names the old page. It is
// moved to the page of its anchor line; a frame whose anchor has no page stays where it is.
void KwpDoc::reattachFrames(KwpPage* page) {
  if (page == nullptr) return;
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    if (f->storedPage() != page || f->m_pAnchorLine == nullptr) continue;
    KwpFrame* holder = f->m_pAnchorLine->ownerFrame();
    KwpPage* anchorPage = holder != nullptr ? holder->storedPage() : nullptr;
    if (anchorPage != nullptr && anchorPage != page) f->setPage(anchorPage, 7);
  }
}

// Walks the object cells in the frame's lines, fits each object's height against this frame, and
// goes down into table cells and text frames, which then serve as the reference for the objects
// inside them.
void KwpDoc::applyRelativeSizes(KwpFrame* frame) {
  if (frame == nullptr || !frame->isTextBearing()) return;
  KwpLine* last = KwpFrame::lastLine(frame);
  for (KwpLine* l = KwpFrame::firstLine(frame); l != nullptr; l = l->nextInFlow()) {
    // A pending line is formatted before its cells are read.
    if (l->needsLayout()) KwpLayout::formatLine(this, l, false, false, false);
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      KwpFrame* object = findFrameById(c->code);
      // An object cell that names its own frame would recurse without end.
      if (object == nullptr || object == frame) continue;
      fitRelativeHeight(object, frame);
      if (object->isGroup()) {
        KwpFrameList* members = object->memberList();
        for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr;
             m = members->next(m)) {
          fitRelativeHeight(m, m);
        }
      } else if (object->m_nType == kKwpFrameTable) {
        forEachCellFrame(object, [&](KwpFrame* cell) { applyRelativeSizes(cell); });
      } else if (object->isTextBearing()) {
        applyRelativeSizes(object);
      }
    }
    if (l == last) break;
  }
}

// The order matters: the page is made tall first, then the width is set, because relative sizes
// and line breaks depend on it, and the page is fitted to the floating frames only after the text
// is placed. The new right edge stays in force, whereas relayoutTextViewStep puts the old one
// back.
void KwpDoc::relayoutTextView() {
  setUpFlowingPage(this);
  m_caret.reset();
  KwpLine* first = getFirstBodyLine();
  KwpFrame* frame = first != nullptr ? first->ownerFrame() : nullptr;
  if (frame == nullptr) return;
  int32_t right = textViewRight(this, false);
  if (right > 0) frame->m_rect.right = right;
  applyRelativeSizes(frame);
  KwpLayout::layoutText(this, first, nullptr, false, 0, false, false);
  fitFlowingPage(this);
}

// Returns 1 when the text reached this step's height and the step counter advanced, or 0 when
// there is not enough text yet. In both cases the right edge is restored once the frame is found.
int32_t KwpDoc::relayoutTextViewStep() {
  KwpLine* first = getFirstBodyLine();
  KwpFrame* frame = first != nullptr ? first->ownerFrame() : nullptr;
  if (frame == nullptr) return 0;
  const int32_t savedRight = frame->m_rect.right;
  int32_t right = textViewRight(this, true);
  if (right > 0) frame->m_rect.right = right;
  // The goal grows with the counter: 0 and 1 both give 40000, and 3 gives 120000.
  const int32_t limit = kTextViewStepHeight * (m_nTextViewStep > 0 ? m_nTextViewStep : 1);
  KwpLine* reached = nullptr;
  bool pending = false;
  for (KwpLine* l = first; l != nullptr; l = l->nextInFlow()) {
    // Once one line is pending, every later line visited is formatted too, since its content may
    // shift with the lines before it.
    if (!pending && l->needsLayout()) pending = true;
    if (pending) KwpLayout::formatLine(this, l, false, false, false);
    // An unplaced line holds a marker instead of a position, so it must not be compared with the
    // limit.
    if (l->m_nTop != kKwpLineUnplaced && l->m_nTop >= limit) {
      reached = l;
      break;
    }
  }
  // The counter stays unchanged, so the next call tries for the same height again.
  if (reached == nullptr) {
    frame->m_rect.right = savedRight;
    return 0;
  }
  KwpLine* next = reached->nextInFlow();
  if (next != nullptr) KwpLayout::layoutText(this, next, nullptr, false, 0, false, false);
  KwpLine* last = getLastBodyLine();
  if (last != nullptr && last->getCount() >= 2 && last->m_pOwner != nullptr) {
    // The paragraph is closed with a line feed of the last cell's format.
    KwpItemList* cells = new KwpItemList(1);
    cells->cellAt(0)->code = 10;
    cells->cellAt(0)->propIndex = last->getLast()->propIndex;
    KwpLine* feed = new KwpLine();
    feed->setCells(cells);
    feed->m_nParaIndex = last->m_nParaIndex;
    // The new line is marked both unplaced and pending, so that the layout started from the line
    // before it gives it a position.
    feed->m_nTop = kKwpLineUnplaced;
    feed->setFlag(kKwpLineNeedsLayout, 1);
    last->m_pOwner->insertAfter(last, feed);
    KwpLayout::layoutText(this, last, nullptr, false, 0, false, false);
  }
  ++m_nTextViewStep;
  frame->m_rect.right = savedRight;
  return 1;
}

int32_t KwpDoc::isTextViewPastEnd() {
  if (m_pImportFrame == nullptr) return 0;
  // The linked frames are laid out first, so that the caret line's position is current when it is
  // compared. With a frame top of 500 and a limit of 30000, a line at 30500 is still inside and
  // one at 30501 is past the end.
  KwpLayout::relayoutLinkedFrames(this, m_pImportFrame, false);
  KwpLine* line = m_caret.caretLine;
  if (line == nullptr || line->ownerFrame() == nullptr) return 0;
  return linePageTop(line) > m_pImportFrame->m_rect.top + m_nImportLimit ? 1 : 0;
}

// Turns horizontal and vertical anchors of kind 0 or 1 into kind 2, measured from the anchor line
// and its frame, and keeps the old kind in the low four bits of m_nFlags4. fromAbsolutePositions
// needs those bits to undo the change. Inline frames, frames without an anchored line and other
// kinds are left alone.
void KwpDoc::toAbsolutePositions() {
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    if (f->isInline()) continue;
    KwpLine* line = f->m_pAnchorLine;
    KwpFrame* holder = line != nullptr ? line->ownerFrame() : nullptr;
    if (holder == nullptr) continue;
    if (f->m_nHAnchor <= 1) {
      f->m_nFlags4 |= f->m_nHAnchor == 0 ? 0x01 : 0x04;
      // A frame at 3000 whose holder starts at 1000 gets the offset 2000; the rectangle itself
      // does not move.
      f->m_nAnchorOffsetX = f->m_rect.left - holder->m_rect.left;
      f->m_nHAnchor = 2;
    }
    if (f->m_nVAnchor <= 1) {
      f->m_nFlags4 |= f->m_nVAnchor == 0 ? 0x02 : 0x08;
      int32_t lineTop = linePageTop(line);
      int32_t offset = f->m_rect.top - lineTop;
      // A frame that sits inside the text line is measured from its baseline.
      if (line->m_nTop != kKwpLineUnplaced && f->m_rect.top >= lineTop &&
          f->m_rect.top < lineTop + line->getHeight()) {
        // With a line top of 5000, a height of 400 and m_nExtentA of 300, a frame at 5100 gets 100
        // - 300 = -200. A frame at 4900 lies above the line and keeps -100.
        offset -= line->m_nExtentA;
      }
      f->m_nAnchorOffsetY = offset;
      f->m_nVAnchor = 2;
    }
  }
}

// The offsets are computed anew from the rectangle, not restored from a saved value. For a frame
// at 3000 on a page with a left margin of 1000, kind 0 gets 3000 and kind 1 gets 2000.
void KwpDoc::fromAbsolutePositions() {
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    uint8_t marks = f->m_nFlags4 & 0x0F;
    if (marks == 0) continue;
    KwpPage* page = f->storedPage();
    if (marks & 0x01) {
      f->m_nHAnchor = 0;
      f->m_nAnchorOffsetX = f->m_rect.left;
    } else if (marks & 0x04) {
      f->m_nHAnchor = 1;
      f->m_nAnchorOffsetX = f->m_rect.left - (page != nullptr ? page->getLeftMargin() : 0);
    }
    if (marks & 0x02) {
      f->m_nVAnchor = 0;
      f->m_nAnchorOffsetY = f->m_rect.top;
    } else if (marks & 0x08) {
      f->m_nVAnchor = 1;
      f->m_nAnchorOffsetY = f->m_rect.top - (page != nullptr ? page->getTopMargin() : 0);
    }
    // Clearing the marks makes a second call harmless, which saveAsHtml relies on: after an
    // interruption it calls this twice.
    f->m_nFlags4 &= static_cast<uint8_t>(~0x0F);
  }
}
