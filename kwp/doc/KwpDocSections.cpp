// KwpDoc: the registry of the lines that carry section records, frames with
// document-wide ids, and the relayout bookkeeping that lets loading go on
// page by page.
#include <initializer_list>

#include "common/geometry/KrMath.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/frame/KwpFrameVector.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/layout/KwpLayoutDriver.h"

namespace {

// Gives 0 for a null line, a line without an owning frame and a frame without a stored page. The
// section searches below take 0 to mean that the line is on no page yet.
int32_t pageNumberOf(const KwpLine* line) {
  KwpFrame* f = line != nullptr ? line->ownerFrame() : nullptr;
  KwpPage* p = f != nullptr ? f->storedPage() : nullptr;
  return p != nullptr ? p->m_nPageNumber : 0;
}

// The nearest line at or before `line` in its ring that carries a section.
KwpLine* searchBack(KwpLine* line) {
  for (KwpLine* l = line; l != nullptr; l = l->prevInFlow()) {
    if (l->getSection() != nullptr) return l;
  }
  return nullptr;
}

// Grows the vector by one and shifts the tail from the far end, so that each entry has moved
// before its slot is filled. With three entries and index 1, slot 2 goes to 3, slot 1 goes to 2,
// and the line lands in slot 1. An index equal to the size appends; a larger one is refused.
bool insertAtIndex(KwpSectionLineVector& v, uint32_t index, KwpLine* line) {
  uint32_t n = v.size();
  if (index > n || !v.resize(n + 1)) return false;
  for (uint32_t k = n; k > index; --k) v.setAt(k, v.takeAt(k - 1));
  return v.setAt(index, line);
}

}  // namespace

// Keeps m_sectionLines in text order, which findSectionLine and findNextSectionLine rely on. A
// line that is already listed counts as success and is not entered twice.
bool KwpDoc::addSectionLine(KwpLine* line) {
  if (line == nullptr) return false;
  if (m_sectionLines.indexOf(line, 0) >= 0) return true;
  // A line with no owner or no line before it has nothing to be placed after, so it goes to the
  // front.
  if (line->m_pOwner == nullptr || line->prevInFlow() == nullptr) {
    return insertAtIndex(m_sectionLines, 0, line);
  }
  // The search starts one line back because the line itself may already carry its section, and
  // findSectionLine would then return that same line. The new entry goes right behind the section
  // line found, or to the front if there is none.
  KwpLine* before = findSectionLine(line->prevInFlow());
  int32_t k = before != nullptr ? m_sectionLines.indexOf(before, 0) : -1;
  return insertAtIndex(m_sectionLines, k >= 0 ? static_cast<uint32_t>(k) + 1 : 0, line);
}

void KwpDoc::removeSectionLine(KwpLine* line) {
  int32_t i = m_sectionLines.indexOf(line, 0);
  if (i < 0) return;
  uint32_t n = m_sectionLines.size();
  for (uint32_t k = static_cast<uint32_t>(i); k + 1 < n; ++k) {
    m_sectionLines.setAt(k, m_sectionLines.takeAt(k + 1));
  }
  // The last slot is emptied before the vector shrinks. When the removed entry is the last one,
  // the loop above makes no step and this alone takes it out.
  m_sectionLines.takeAt(n - 1);
  m_sectionLines.resize(n - 1);
}

// Finds the section line that governs a given line, which may be the line itself. Comparing the
// page numbers of the listed lines avoids most of the walking: with section lines on pages 1, 4
// and 9, a line on page 6 gets the one on page 4 without a look at the text.
KwpLine* KwpDoc::findSectionLine(KwpLine* line) const {
  if (line == nullptr) return nullptr;
  if (line->getSection() != nullptr) return line;
  int32_t page = pageNumberOf(line);
  KwpLine* remembered = nullptr;
  bool unplaced = false;  // a section line on no page yet: only the walk can tell
  for (uint32_t i = 0; i < m_sectionLines.size(); ++i) {
    KwpLine* entry = static_cast<KwpLine*>(m_sectionLines.at(i));
    if (entry == nullptr || entry->getSection() == nullptr) continue;
    int32_t p = pageNumberOf(entry);
    if (p == page) {
      const KwpFrame* frame = line->ownerFrame();
      // The shortcut by page holds for body text only. A line in another kind of frame, or in
      // none, is searched back through its own ring.
      if (frame == nullptr || frame->m_nType != kKwpFrameBody) return searchBack(line);
      // A section starts on this page: the walk back looks at this page's
      // body lines only. Past them the nearest section line is the last one
      // on an earlier page (the list is in text order); a section starting
      // after the line on this page made the walk cross the whole section
      // before, for every line the layout measured on the page.
      KwpLine* l = line;
      for (; l != nullptr && pageNumberOf(l) == page; l = l->prevInFlow()) {
        if (l->getSection() != nullptr) return l;
      }
      // The walk reached the start of the text without meeting a section, so no section line comes
      // before this one.
      if (l == nullptr) return nullptr;
      return remembered != nullptr ? remembered : searchBack(l);
    }
    // Later entries overwrite earlier ones, so after the loop this is the last listed line on a
    // lower page.
    if (p < page) remembered = entry;
    if (p == 0) unplaced = true;
  }
  if (remembered != nullptr) return remembered;
  // Every line that carries a section is in the list (setSection keeps it).
  // With none of them on this page or before it, walking back through the
  // whole text to its first line finds nothing; a plain-text document, which
  // has no section lines at all, paid that walk for every page painted.
  if (page != 0 && !unplaced) return nullptr;
  return searchBack(line);
}

// The forward counterpart of findSectionLine: the line itself if it carries a section, otherwise
// the next one in the flow, or null at the end of the text.
KwpLine* KwpDoc::findNextSectionLine(KwpLine* line) const {
  if (line == nullptr) return nullptr;
  if (line->getSection() != nullptr) return line;
  int32_t page = pageNumberOf(line);
  KwpLine* from = line;
  // Running from the end of the list leaves `from` at the first entry past this page. For a line
  // on page 3 and entries on pages 2, 5 and 8, it becomes the entry on page 8, then the one on
  // page 5, and the walk below starts there.
  for (uint32_t i = m_sectionLines.size(); i-- > 0;) {
    KwpLine* entry = static_cast<KwpLine*>(m_sectionLines.at(i));
    if (entry == nullptr) continue;
    int32_t p = pageNumberOf(entry);
    // An entry on the same page can lie before or after the line, which page numbers cannot tell,
    // so the walk has to start at the line itself.
    if (p == page) {
      from = line;
      break;
    }
    if (p > page) from = entry;
  }
  for (KwpLine* l = from; l != nullptr; l = l->nextInFlow()) {
    if (l->getSection() != nullptr) return l;
  }
  return nullptr;
}

// Counts the listed lines on the page that come before `line`; the line itself is not counted. For
// the third of three section lines on one page the result is 2. A line that is not in the list
// gets the count for the whole page.
int32_t KwpDoc::countSectionLinesOnPage(KwpLine* line, KwpPage* page) const {
  if (page == nullptr) return 0;
  int32_t n = 0;
  for (uint32_t i = 0; i < m_sectionLines.size(); ++i) {
    KwpLine* entry = static_cast<KwpLine*>(m_sectionLines.at(i));
    if (entry == line) break;
    if (entry != nullptr && pageNumberOf(entry) == page->m_nPageNumber) ++n;
  }
  return n;
}

// Refuses a target that already has a section, which also covers a move from a line to itself.
bool KwpDoc::moveSection(KwpLine* from, KwpLine* to) {
  if (from == nullptr || to == nullptr || from->getSection() == nullptr ||
      to->getSection() != nullptr) {
    return false;
  }
  // The record is read before the old line lets go of it, and the old line is cleared before the
  // new one takes it, so the two never hold it at the same time.
  KwpSection* section = from->getSection();
  from->setSection(nullptr);
  to->setSection(section);
  return true;
}

int32_t KwpDoc::getSectionLineCount() const { return static_cast<int32_t>(m_sectionLines.size()); }

int32_t KwpDoc::indexOfSectionLine(KwpLine* line) const {
  for (uint32_t i = 0; i < m_sectionLines.size(); ++i) {
    if (m_sectionLines.at(i) == line) return static_cast<int32_t>(i);
  }
  return -1;
}

KwpLine* KwpDoc::getSectionLineAt(int32_t i) const {
  if (i < 0 || static_cast<uint32_t>(i) >= m_sectionLines.size()) return nullptr;
  return static_cast<KwpLine*>(m_sectionLines.at(static_cast<uint32_t>(i)));
}

namespace {
// Null frames are skipped, so empty slots leave no gaps in the result. If the vector cannot grow,
// the frame is left out.
void appendFrame(KwpFrameVector* v, KwpFrame* f) {
  if (f == nullptr) return;
  uint32_t n = v->size();
  if (v->resize(n + 1)) v->setAt(n, f);
}
}  // namespace

// Null means that the line has no section; a section without frames gives an empty vector. The
// vector is newly allocated and passes to the caller, while the frames stay with the document.
KwpFrameVector* KwpDoc::getSectionFrames(KwpLine* line) const {
  KwpSection* s = line != nullptr ? line->getSection() : nullptr;
  if (s == nullptr) return nullptr;
  KwpFrameVector* v = new KwpFrameVector();
  for (int32_t slot = 0; slot < KwpSection::kSlots; ++slot) appendFrame(v, s->frames[slot]);
  return v;
}

// Unlike getSectionFrames this returns a vector even when there are no sections. Frames follow the
// order of the list, then the slot order within each section. The caller owns the vector.
KwpFrameVector* KwpDoc::getAllSectionFrames() const {
  KwpFrameVector* v = new KwpFrameVector();
  for (uint32_t i = 0; i < m_sectionLines.size(); ++i) {
    KwpLine* line = static_cast<KwpLine*>(m_sectionLines.at(i));
    KwpSection* s = line != nullptr ? line->getSection() : nullptr;
    if (s == nullptr) continue;
    for (int32_t slot = 0; slot < KwpSection::kSlots; ++slot) appendFrame(v, s->frames[slot]);
  }
  return v;
}

KwpFrameVector* KwpDoc::getExtraFrames() const {
  KwpFrameVector* v = new KwpFrameVector();
  for (KwpFrame* f = m_extraFrames.first(); f != nullptr; f = m_extraFrames.next(f)) {
    appendFrame(v, f);
  }
  return v;
}

// The frame gets a fresh document-wide id but is put in no list here; the caller has to place it.
KwpFrame* KwpDoc::createFrame(uint8_t type) {
  KwpFrame* f = new KwpFrame();
  f->m_nType = type;
  f->setId(issueFrameId(), 0);
  return f;
}

KwpFrame* KwpDoc::createPictureFrame() {
  KwpFrame* f = createFrame(kKwpFramePicture);
  f->m_nFlags1 |= 0x80;
  // The shape starts from the rectangle the frame has at this moment. If no shape can be made, the
  // frame is still returned, without a format.
  KrShape* shape = KrShape::create(1, f->m_rect);
  if (shape != nullptr) {
    shape->m_fill.m_nType = kFillPicture;
    f->setShapeFormat(shape);
  }
  return f;
}

// A single entry in m_fields does not count; it takes at least two for the fields alone to make
// this true.
bool KwpDoc::hasObjects() const {
  return m_floatFrames.first() != nullptr || m_extraFrames.first() != nullptr || m_fields.size() > 1 ||
         m_numbering.getCount() > 0;
}

namespace {

constexpr uint8_t kNewMark = 0x04;     // flags5 bit 2
constexpr uint8_t kFrameMark = 0x01;   // viewState bit 0

bool hasNewMark(const KwpFrame* f) { return (f->m_nFlags5 & kNewMark) != 0; }
bool hasFrameMark(const KwpFrame* f) { return (f->m_nViewState & kFrameMark) != 0; }

// Deletes the frames that pass the test; the selection lets go of them first.
template <typename Test>
void removeFrames(KwpFrameList& list, KwpObjRing& selection, Test test) {
  KwpFrame* f = list.first();
  while (f != nullptr) {
    // The next frame is read before the removal, since f is no longer in the list afterwards and
    // cannot lead on.
    KwpFrame* next = list.next(f);
    if (test(f)) {
      selection.remove(f);
      list.remove(f);
    }
    f = next;
  }
}

}  // namespace

void KwpDoc::clearNewMarks() {
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    f->m_nFlags5 &= static_cast<uint8_t>(~kNewMark);
  }
}

// An id of 0 asks about every floating frame; any other id asks about the frame with that id only.
bool KwpDoc::anyNewMark(int32_t id) const {
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    if ((id == 0 || f->m_nId == id) && hasNewMark(f)) return true;
  }
  return false;
}

void KwpDoc::removeNewMarked() {
  removeFrames(m_floatFrames, m_selFrames, hasNewMark);
}

void KwpDoc::refreshNewMarked() {
  // Only while the view edits a frame: elsewhere no new frame is shown.
  if (m_view.editFrame == nullptr) return;
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    if (hasNewMark(f)) redrawFrame(f);
  }
}

void KwpDoc::clearFrameMarks() {
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    f->m_nViewState &= static_cast<uint8_t>(~kFrameMark);
  }
}

bool KwpDoc::anyFrameMarked() const {
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    if (hasFrameMark(f)) return true;
  }
  return false;
}

void KwpDoc::removeMarkedFrames() {
  removeFrames(m_floatFrames, m_selFrames, hasFrameMark);
}

// Sets or clears one bit in three places together: on the floating frames, on the body lines and
// on the document itself. The line walk stops before the last body line, whose bit stays as it
// was.
void KwpDoc::setRelayoutMarks(bool on) {
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    f->m_nFlags3 = static_cast<uint8_t>(on ? (f->m_nFlags3 | 0x80) : (f->m_nFlags3 & ~0x80));
  }
  KwpLine* last = getLastBodyLine();
  for (KwpLine* l = getFirstBodyLine(); l != nullptr && l != last; l = l->nextInFlow()) {
    l->m_nFlags3 = static_cast<uint8_t>(on ? (l->m_nFlags3 | 0x40) : (l->m_nFlags3 & ~0x40));
  }
  m_flags[1] = static_cast<uint8_t>(on ? (m_flags[1] | 0x02) : (m_flags[1] & ~0x02));
}

void KwpDoc::clearPageMarks() {
  for (KwpPageArray* set : {&m_printPages, &m_pages, &m_flowPages}) {
    for (int32_t p = 1; p <= set->getCount(); ++p) {
      KwpPage* page = set->getAt(p);
      page->m_changeMarks[0] &= static_cast<uint8_t>(~0x20);
    }
  }
}

// Gathers the text of all body frames in the first frame of the first flow page. Each text is
// appended at the end, so the page order and the frame order within a page decide the resulting
// line order. Without a flow page, or without text in its frame, nothing moves.
void KwpDoc::moveLinesToFlowPage() {
  KwpPage* flow = m_flowPages.getAt(1);
  KwpFrame* target = flow != nullptr ? flow->getFirstFrame() : nullptr;
  KwpLinkedText* to = target != nullptr ? target->linkedText() : nullptr;
  if (to == nullptr) return;
  for (int32_t p = 1; p <= m_pages.getCount(); ++p) {
    KwpPage* page = m_pages.getAt(p);
    for (KwpFrame* f = page->getFirstFrame(); f != nullptr; f = page->bodyRing()->next(f)) {
      KwpLinkedText* from = f->linkedText();
      if (from == nullptr || from == to) continue;
      to->moveAllToEnd(from);
    }
  }
}

// Sets 0x40 on the first line of a paragraph and 0x80 on its last. Only code 10 ends a paragraph;
// a line ending in code 11 continues it. Three lines ending in 11, 10 and 10 get 0x40, 0x80 and
// both bits. The starting line is taken as a paragraph start, so callers must pass one, or null
// for the whole body.
void KwpDoc::markParagraphEdges(KwpLine* line) {
  KwpLine* l = line != nullptr ? line : getFirstBodyLine();
  bool first = true;
  for (; l != nullptr; l = l->nextInFlow()) {
    const KwpChar* c = l->getLast();
    bool end = c != nullptr && (c->code == 10 || c->code == 11) &&
               (c->getKind() == kKwpCharText ||
                (c->getKind() == kKwpCharField && (c->getFlags() & 0x04) != 0)) &&
               c->code == 10;
    uint8_t flags = static_cast<uint8_t>(l->m_nFlags0 & ~0xC0);
    if (first) flags |= 0x40;
    if (end) flags |= 0x80;
    l->m_nFlags0 = flags;
    first = end;
  }
}

void KwpDoc::finishLayout() {
  if ((m_state[1] & 0x04) != 0) return;
  KwpLayoutCalls::layoutText(this, getFirstBodyLine(), nullptr, 0, 0);
}

// Lays out the frames on the pages of the range and then, if the text layout has come no further,
// the text. m_nLayoutCursor is the page where text layout goes on, and 0 means that none is
// pending. Bit 0x02 of m_state[1] records that the end was reached; with both low bits set there
// is nothing left to do.
void KwpDoc::relayoutRange(int32_t from, int32_t to) {
  if ((m_state[1] & 0x03) == 0x03) return;
  const int32_t pages = getPageCount();
  for (int32_t p = from > 1 ? from : 1; p <= to && p <= pages; ++p) {
    KwpPage* each = getPageAt(p);
    if (each == nullptr) continue;
    relayoutFloatingOnPage(each);
    relayoutPageFrames(each);
  }
  int32_t count = getPageCount();
  // The range ends before the page where text layout goes on, so the frames were all it needed.
  // With the cursor at 8, a range of 3 to 5 stops here.
  if (m_nLayoutCursor == 0 || to < m_nLayoutCursor) {
    if (to >= count) m_state[1] |= 0x02;
    return;
  }
  KwpPage* page = getPageAt(from);
  KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
  if (first == nullptr) {
    // With no text line to start from, the next call begins one page earlier: a start at page 5
    // leaves the cursor at 4. From page 1 there is nothing earlier, and the layout counts as
    // ended.
    m_nLayoutCursor = from > 1 ? from - 1 : 0;
    if (m_nLayoutCursor == 0) m_state[1] |= 0x02;
    return;
  }
  // A non-zero result means that text remains past the range, so the cursor moves on; zero means
  // that the text has ended.
  if (KwpLayoutCalls::layoutText(this, first, nullptr, 0, to) != 0) {
    // A range to the last page (INT32_MAX) ends the layout like any past
    // the page count.
    if (to >= count) {
      m_nLayoutCursor = 0;
      m_state[1] |= 0x02;
    } else {
      // Here `to` is below the page count, so adding one cannot overflow, even though callers may
      // pass INT32_MAX.
      m_nLayoutCursor = to + 1;
    }
  } else {
    m_nLayoutCursor = 0;
    m_state[1] |= 0x02;
  }
  reattachFrames(page);
}

// Advances the layout for one page. If the cursor lags behind, the pages between are caught up
// first: with the cursor at 4, a step to page 9 runs relayoutRange from 4 to 9.
void KwpDoc::relayoutStep(int32_t page) {
  if ((m_state[1] & 0x03) == 0x03) return;
  if (m_nLayoutCursor > 0 && page > m_nLayoutCursor) {
    relayoutRange(m_nLayoutCursor, page);
    return;
  }
  int32_t count = getPageCount();
  KwpPage* p = getPageAt(page);
  if (p != nullptr) {
    relayoutFloatingOnPage(p);
    relayoutPageFrames(p);
  }
  // Larger pages have already gone to relayoutRange, so this holds only when the page is exactly
  // the one at the cursor.
  if (m_nLayoutCursor > 0 && page >= m_nLayoutCursor) {
    KwpLine* first = p != nullptr ? p->getFirstTextLine() : nullptr;
    if (first != nullptr && KwpLayoutCalls::layoutText(this, first, nullptr, 0, page) != 0) {
      m_nLayoutCursor = page + 1;
      reattachFrames(p);
    } else {
      m_nLayoutCursor = 0;
      m_state[1] |= 0x02;
    }
  } else if (m_nLayoutCursor == 0 && page >= count) {
    m_state[1] |= 0x02;
  }
}

int32_t KwpDoc::insertSlidePage(int32_t index) {
  KwpPage* page = new KwpPage(&m_pages);
  page->m_size.width = m_nSlideW;
  page->m_size.height = m_nSlideH;
  page->m_nSlideLayout = 10;
  // The page belongs to the array only once it has been inserted, so a refused page is deleted
  // here.
  if (!m_pages.insertAt(index - 1, page)) {
    delete page;
    return 0;
  }
  m_pages.renumber(1);
  return 1;
}

void KwpDoc::initSlideOrder(int32_t count) {
  if (count < 0) count = 0;
  m_slideOrder.resize(0);
  for (int32_t i = 1; i <= count; ++i) m_slideOrder.append(i);
}

// A position stored on the page wins. Otherwise the place in the slide order counts, from 1: with
// the order 3, 1, 2, page 1 is at position 2. A page found in neither gives 0.
int32_t KwpDoc::getSlidePosition(int32_t page) const {
  KwpPage* p = m_pages.getAt(page);
  if (p != nullptr && p->m_nSlidePosition != 0) return p->m_nSlidePosition;
  int32_t i = m_slideOrder.find(page, 0);
  return i >= 0 ? i + 1 : 0;
}

void KwpDoc::fitRelativeHeight(KwpFrame* frame, KwpFrame* container) {
  if (frame == nullptr || container == nullptr || !frame->isInline()) return;
  KrRect r = frame->m_rect;
  const int32_t* insets = container->m_textInsets;  // left, top, right, bottom
  const KrRect& c = container->m_rect;
  // In a container of this type, a frame too wide for the space between the side insets is fitted
  // to that space.
  if (container->m_nType == 16 && (r.right - r.left) + insets[0] + insets[2] > c.right - c.left) {
    r.left = c.left + insets[0];
    r.right = c.right - insets[2];
  }
  if (frame->m_nRelHeight >= -100 && frame->m_nRelHeight <= -1) {
    int32_t reference = c.bottom - c.top;
    if (container->m_nType == 2) {
      // 320 screen pixels in twips: the view's zoom (10000 for 100 %)
      // times its resolution; without a resolution the body's own height.
      const int32_t scale = m_view.scaleY();
      // At 100 % and 96 dots per inch the scale is 960000, which gives 320 * 15 = 4800 twips.
      if (scale > 0) reference = KrMulDiv(320, 14400000, scale);
    }
    // Rounded to the nearest twip, halves away from zero.
    int64_t scaled =
        static_cast<int64_t>(frame->m_nRelHeight) * (insets[1] + insets[3] - reference);
    // Relative heights are negative percentages, and the reference is subtracted from the insets,
    // so the two signs cancel. With -50, a reference of 6000 and insets of 300 each, -50 * (600 -
    // 6000) is 270000 and the height is 2700. The product is formed in 64 bits.
    int32_t height = static_cast<int32_t>(scaled >= 0 ? (scaled + 50) / 100 : (scaled - 50) / 100);
    r.bottom = r.top + height;
  }
  if (r.left == frame->m_rect.left && r.right == frame->m_rect.right &&
      r.top == frame->m_rect.top && r.bottom == frame->m_rect.bottom) {
    return;
  }
  // The copy is taken before resizeFrame can change the frame. If the rectangle still equals it
  // afterwards, layout did not act, and the new one is stored directly.
  const KrRect old = frame->m_rect;
  KwpPage* page = frame->storedPage();
  if (page != nullptr) KwpLayout::resizeFrame(this, page, frame, r);
  // Kinds that layout does not place themselves take the rectangle as it is.
  const KrRect& now = frame->m_rect;
  if (now.left == old.left && now.top == old.top && now.right == old.right &&
      now.bottom == old.bottom) {
    frame->m_rect = r;
  }
}

// Adds empty lines after the last body line until the text reaches past the lowest frame that is
// not inline.
void KwpDoc::extendBelowFrames() {
  KwpLine* last = getLastBodyLine();
  KwpFrame* lastFrame = last != nullptr ? last->ownerFrame() : nullptr;
  if (lastFrame == nullptr || last->m_pOwner == nullptr) return;
  const KwpChar* end = last->getLast();
  if (end != nullptr && end->code == 10 && end->isText() && end->getFlags() == 1) return;
  bool any = false;
  int32_t lowest = 0;
  for (KwpFrame* f = m_floatFrames.first(); f != nullptr; f = m_floatFrames.next(f)) {
    if (f->isInline()) continue;
    if (!any || f->m_rect.bottom > lowest) lowest = f->m_rect.bottom;
    any = true;
  }
  const int32_t lastTop = lastFrame->m_rect.top + last->m_nTop;
  if (!any || lowest <= lastTop) return;
  // One line for each full 300 units, plus one for the rest: a distance of 1500 gives 6 lines, and
  // one of 1600 also gives 6.
  const int32_t lines = (lowest - lastTop) / 300 + 1;
  KwpLine* after = last;
  for (int32_t i = 0; i < lines; ++i) {
    KwpItemList* cells = new KwpItemList(1);
    cells->cellAt(0)->propIndex = 0;
    // All new lines but the last end in code 11, so together they form one paragraph.
    cells->cellAt(0)->code = i + 1 < lines ? 11 : 10;
    KwpLine* line = new KwpLine();
    line->setCells(cells);
    line->m_nParaIndex = last->m_nParaIndex;
    // The lines have no position yet. Marking them unplaced and in need of layout leaves that to
    // the layoutText call below, which starts from the old last line.
    line->m_nTop = kKwpLineUnplaced;
    line->setFlag(kKwpLineNeedsLayout, 1);
    last->m_pOwner->insertAfter(after, line);
    after = line;
  }
  KwpLayout::layoutText(this, last, nullptr, false, 0, false, false);
}
