// Slide commands of the document: whole slides duplicated, copied into
// the document's copy slot and pasted from it; the display-order helpers;
// a text box for the current slide and the vertical centring of the
// caret's frame.
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpFrameBuild.h"
#include "kwp/layout/KwpFrameFit.h"

namespace {

KwpFrameList* currentFloating(KwpDoc* doc) {
  return (doc->m_flags[0] & 0x02) != 0 ? &doc->m_masterFrames : &doc->m_floatFrames;
}

// A copy of the page (its floating frames appended to the current list),
// or null when there is no page or no memory.
KwpPage* copyOf(KwpPage* page) {
  if (page == nullptr) return nullptr;
  try {
    return KwpPage::duplicate(page, nullptr);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

bool KwpDoc::duplicateSlide(int32_t n) {
  KwpPageArray* set = getPageSet();
  KwpPage* copy = copyOf(set->getAt(n));
  if (copy == nullptr) return false;
  return set->insertAfter(n, copy, true);
}

bool KwpDoc::copySlide(int32_t n) {
  KwpPage* page = getPageSet()->getAt(n);
  if (page == nullptr) return false;
  dropCopiedSlide();
  KwpPage* copy = copyOf(page);
  if (copy == nullptr) return false;
  copy->m_nPageNumber = 0;
  m_pCopiedSlide = copy;
  return true;
}

bool KwpDoc::pasteSlide(int32_t n) {
  // The slot is the document's: clearing the document empties it.
  if (m_pCopiedSlide == nullptr) return false;
  KwpPageArray* set = getPageSet();
  if (n < 0 || n > set->getCount()) return false;
  KwpPage* copy = copyOf(m_pCopiedSlide);
  if (copy == nullptr) return false;
  if (!set->insertAfter(n, copy, true)) {
    KwpFrameList* list = currentFloating(this);
    for (KwpFrame* f = list->first(); f != nullptr;) {
      KwpFrame* next = list->next(f);
      if (f->storedPage() == copy) list->remove(f);
      f = next;
    }
    delete copy;
    return false;
  }
  return true;
}

void KwpDoc::shiftSlideOrder(uint32_t from, int32_t delta) {
  for (uint32_t i = 0; i < m_slideOrder.count(); ++i) {
    int32_t* entry = m_slideOrder.elementAt(i);
    if (static_cast<uint32_t>(*entry) >= from) *entry += delta;
  }
}

void KwpDoc::setSlideOrderAt(int32_t position, int32_t value) {
  if (m_slideOrder.count() == 0 || position < 1 || static_cast<uint32_t>(position) > m_slideOrder.count()) {
    return;
  }
  *m_slideOrder.elementAt(static_cast<uint32_t>(position - 1)) = value;
}

int32_t KwpDoc::findSlideOrderPosition(uint32_t n) const {
  for (uint32_t i = 0; i < m_slideOrder.count(); ++i) {
    if (static_cast<uint32_t>(*m_slideOrder.elementAt(i)) >= n) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

bool KwpDoc::insertPageTextBox() {
  KwpPage* page = getPageAt(m_view.currentPage);
  if (page == nullptr) return false;
  const int32_t left = (page->getWidth() - 7200) / 2;
  KwpFrame* frame = KwpLayout::createTextFrame(this, page, left, 0, left + 7200, page->getHeight(), false);
  if (frame == nullptr) return false;
  frame->setViewBit3(true, false);
  frame->m_nFlags1 = static_cast<uint8_t>(frame->m_nFlags1 | 0x10);
  m_floatFrames.insertByOrder(frame, kKwpOrderAppend);
  m_caret.setFrameStart(frame, false);
  // One undo step takes the new box out again; without it an undo would
  // take back the step before.
  if (KwpTableUndo::enabled()) {
    KwpUndoTableAdded* r = KwpUndoTableAdded::capture(this, frame);
    if (r == nullptr || !m_undo.record(kKwpUndoTableAdded, r)) m_undo.resetUndoData();
  }
  return true;
}

void KwpDoc::centreCaretFrame() {
  KwpFrame* frame = m_caret.currentFrame();
  KwpPage* page = frame != nullptr ? frame->getPage() : nullptr;
  if (page == nullptr) return;
  frame->m_nFlags2 = static_cast<uint8_t>(frame->m_nFlags2 | 0x80);
  KwpLayout::fitTextBox(page, frame);
  const int32_t h = frame->m_rect.bottom - frame->m_rect.top;
  if (h >= page->getHeight()) return;
  frame->m_rect.top = (page->getHeight() - h) / 2;
  frame->m_rect.bottom = frame->m_rect.top + h;
}
