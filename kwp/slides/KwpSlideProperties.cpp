/*
 * Reads and changes a slide's background, hidden flag and notes, translates layout ids, and runs
 * the slide commands. The setters look the slide up, record an undo step, write to the page or its
 * background frame and then mark the document modified. Duplicate and paste work the other way
 * round: the document makes the slide first, then the slide order is shifted and the undo step is
 * recorded for the position after the given slide. Delete and move are handed whole to the undo
 * module. The background calls share one lookup, which finds the frame by a flag bit in the page's
 * second ring.
 */
#include "kwp/slides/KwpSlideProperties.h"

#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/undo/KwpUndoSlides.h"

namespace {

// Background frames carry this bit of their fourth flag byte.
constexpr uint8_t kBackgroundMark = 0x20;

// Common ending of a background change: the page's stored images and caches are given up before
// the redraw is requested.
void changed(KwpDoc* doc, KwpPage* page) {
  page->setImagesStale(true);
  page->releaseCaches(0, 0);
  doc->setModified(true);
  doc->requestRedraw(nullptr, false);
}

}  // namespace

// Walks the ring from its first frame, so the first marked frame wins if several carry the bit. A
// null page is accepted, which lets callers pass a failed page lookup straight in.
KwpFrame* KwpSlideBackgroundFrame(KwpPage* page) {
  KwpFrameList* ring = page != nullptr ? page->secondRing() : nullptr;
  if (ring == nullptr) return nullptr;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    if ((f->m_nFlags4 & kBackgroundMark) != 0) return f;
  }
  return nullptr;
}

// Answers the colour field whatever the fill's type is. A colour with a clear top byte, such as
// 0xFFFFFF, stays a positive number and can't be mistaken for -1.
int32_t KwpSlideBackgroundColour(KwpDoc* doc, int32_t slide) {
  KwpFrame* f = KwpSlideBackgroundFrame(doc != nullptr ? doc->getPageAt(slide) : nullptr);
  if (f == nullptr || f->shapeFormat() == nullptr) return -1;
  return static_cast<int32_t>(f->shapeFormat()->m_fill.m_crColor);
}

int32_t KwpSlideSetBackgroundColour(KwpDoc* doc, int32_t slide, uint32_t colour) {
  KwpPage* page = doc != nullptr ? doc->getPageAt(slide) : nullptr;
  if (page == nullptr) return 0;
  // Without a second ring there is nowhere to keep a background frame; nothing is changed and the
  // answer is still 1.
  if (page->secondRing() == nullptr) return 1;
  KwpFrame* f = KwpSlideBackgroundFrame(page);
  if (f == nullptr) {
    const KrRect rect(0, 0, page->getWidth(), page->getHeight());
    KrShape* shape = KrShape::create(1, rect);
    if (shape == nullptr) return 0;
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(0xFFFFFF);
    shape->m_line.m_nStyle = 0;
    f = doc->createFrame(kKwpFrameTextBox);
    f->m_rect = rect;
    f->setPage(page, 0);
    // The mark set next is what KwpSlideBackgroundFrame looks for, so a later call finds this
    // frame instead of adding another.
    f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x03);
    f->m_nFlags4 = static_cast<uint8_t>(f->m_nFlags4 | kBackgroundMark);
    f->setShapeFormat(shape);
    f->setContent(f->createContent(kKwpFrameTextBox));
    // Behind everything else on the slide.
    page->secondRing()->prepend(f);
    KwpUndoSlides::recordFrameFormat(doc, slide, f, true);
  } else {
    if (f->shapeFormat() == nullptr) return 0;
    KwpUndoSlides::recordFrameFormat(doc, slide, f, false);
  }
  KrShapeFormat* format = f->shapeFormat();
  format->m_fill.reset(kFillSolid);
  // Drops the top byte: 0xFF0000FF is passed on as 0x0000FF.
  format->m_fill.setColor(colour & 0xFFFFFFu);
  // A picture fill gives way to the colour.
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 & ~0x80);
  f->setHighlight(true);
  changed(doc, page);
  return 1;
}

int32_t KwpSlideSetHidden(KwpDoc* doc, int32_t slide, bool hidden) {
  KwpPage* page = doc != nullptr ? doc->getPageAt(slide) : nullptr;
  if (page == nullptr) return 0;
  KwpUndoSlides::recordHidden(doc, slide);
  page->m_twoBytes[1] = hidden ? 1 : 0;
  page->setVisibilityChanged(true);
  doc->setModified(true);
  return 1;
}

int32_t KwpSlideSetNotes(KwpDoc* doc, int32_t slide, const std::u16string& text) {
  if (doc == nullptr || doc->getPageAt(slide) == nullptr) return 0;
  std::u16string before;
  KwpSlideNotesText(doc, slide, &before);
  KwpUndoSlides::recordNotes(doc, slide, before);
  if (!KwpSetSlideNotesText(doc, slide, text)) return 0;
  doc->setModified(true);
  return 1;
}

// The table is indexed by id minus one: id 1 gives 4, id 11 gives 12 and id 41 gives 10. Ids 1 and
// 28 both give 4, so a code can't be turned back into one id.
int32_t KwpSlideLayoutCode(int32_t layoutId) {
  static const uint8_t kCodes[41] = {4, 0, 0, 0, 0, 0, 1, 2, 0, 7, 12, 6, 11, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 8, 9, 3, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 10};
  return layoutId >= 1 && layoutId <= 41 ? kCodes[layoutId - 1] : 0;
}

int32_t KwpSlideDuplicate(KwpDoc* doc, int32_t slide) {
  if (doc == nullptr || !doc->duplicateSlide(slide)) return 0;
  // A document with an empty slide order skips the shift. Duplicating slide 3 passes 4, the number
  // the copy takes.
  if (doc->m_slideOrder.count() != 0) doc->shiftSlideOrder(static_cast<uint32_t>(slide) + 1, 1);
  KwpUndoSlides::recordInserted(doc, slide + 1, slide + 1);
  doc->setModified(true);
  doc->requestRedraw(nullptr, false);
  return 1;
}

int32_t KwpSlidePaste(KwpDoc* doc, int32_t after) {
  if (doc == nullptr || !doc->pasteSlide(after)) return 0;
  if (doc->m_slideOrder.count() != 0) doc->shiftSlideOrder(static_cast<uint32_t>(after) + 1, 1);
  KwpUndoSlides::recordInserted(doc, after + 1, after + 1);
  doc->setModified(true);
  doc->requestRedraw(nullptr, false);
  return 1;
}

int32_t KwpSlideDelete(KwpDoc* doc, int32_t slide) {
  return KwpUndoSlides::deleteSlides(doc, slide, slide) ? 1 : 0;
}

int32_t KwpSlideMove(KwpDoc* doc, int32_t from, int32_t to) {
  return KwpUndoSlides::moveSlide(doc, from, to) ? 1 : 0;
}
