/*
 * Keeps the undo steps for slides, for frame formats and for slide notes, and plays them back. The
 * record functions save state and hand a record to the document's undo manager; deleteSlides and
 * moveSlide also make the change themselves. Undo and redo both arrive at apply, which picks the
 * record's class from the kind and mostly swaps saved state with live state, so one record serves
 * both directions. Slides taken out, with their floating frames, belong to the record until they
 * are put back. The notes functions at the end read and rebuild the text that notes records carry.
 */
#include "kwp/model/undo/KwpUndoSlides.h"

#include <algorithm>
#include <memory>
#include <new>

#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/undo/KwpUndoManager.h"

// Both containers exist from the start, because a record of inserted slides holds nothing until
// its first undo, when takeOut fills them without testing for null.
KwpUndoTriple::KwpUndoTriple() : pages(new KwpPageArray(nullptr)), frames(new KwpFrameList()) {
  // The array starts with a page of its own; the record holds only the
  // slides taken out.
  pages->clear();
}

// Whatever is still in the record dies with it. After putBack both containers are empty, so slides
// that are back in the document are not touched here.
KwpUndoTriple::~KwpUndoTriple() {
  // Frames first: they name the pages.
  delete frames;
  if (pages != nullptr) {
    // getAt counts pages from 1, while removeRange takes a start counted from 0 and a length.
    // removeRange only detaches pages, so they are deleted first and the stale pointers cleared
    // afterwards.
    for (int32_t n = pages->getCount(); n >= 1; --n) delete pages->getAt(n);
    pages->removeRange(0, pages->getCount());
  }
  delete pages;
}

KwpUndoAnimation::~KwpUndoAnimation() { delete tree; }

// heldFrame is set only while an undone frame creation is out of its page; at other times it must
// be null, or a frame still on a slide would be deleted.
KwpUndoShapeFormat::~KwpUndoShapeFormat() {
  if (format != nullptr) KwpLinkDeleteShapeFormat(format);
  delete heldFrame;
}

namespace {

// Turns an allocation failure, including one inside T's constructor, into null, so callers can
// give up on the undo step without an exception passing through the edit.
template <typename T>
T* make() {
  try {
    return new T();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The answer is stored in a record as masterSet, so a later undo finds the same page array and
// frame list even if the document is showing the other set by then.
bool masterSetIsCurrent(KwpDoc* doc) { return doc->getPageSet() == &doc->m_printPages; }
KwpPageArray* pageSet(KwpDoc* doc, bool master) { return master ? &doc->m_printPages : &doc->m_pages; }
KwpFrameList* floating(KwpDoc* doc, bool master) {
  return master ? &doc->m_masterFrames : &doc->m_floatFrames;
}

// Takes over rec in every case: it is deleted when the document is not recording and otherwise
// handed to the undo manager. Callers must not use rec after this call.
bool record(KwpDoc* doc, int32_t kind, KwpObject* rec) {
  if (rec == nullptr) return false;
  if (!KwpUndoSlides::recording(doc)) {
    delete rec;
    return false;
  }
  return doc->m_undo.record(kind, rec);
}

// A frame leaving the document is no longer selected or edited.
void forget(KwpDoc* doc, KwpFrame* f) {
  doc->m_selFrames.remove(f);
  if (doc->m_caret.currentFrame() == f) doc->m_caret.reset();
  doc->m_caret.forgetFrame(f);
}

// The view follows a page set whose size changed.
void pagesChanged(KwpDoc* doc) {
  // Page numbers kept by the view are pulled back into range before its page table and extent are
  // rebuilt. With 3 pages left, a current page of 5 becomes 3; with none left it becomes 1, never
  // 0.
  KwpView& view = doc->m_view;
  const int32_t count = doc->getPageCount();
  if (view.currentPage > count) view.currentPage = std::max(count, 1);
  if (view.firstVisiblePage > count) view.firstVisiblePage = std::max(count, 1);
  if (view.lastVisiblePage > count) view.lastVisiblePage = std::max(count, 1);
  view.growPageTable(doc->getPageSet());
  view.updateDocExtent();
  doc->m_nLoadedPages = count;
  doc->setModified(true);
  doc->requestRedraw(nullptr, false);
}

// Slides first..last go into the record with their floating frames.
void takeOut(KwpDoc* doc, KwpUndoTriple* t) {
  // Used for a first deletion, for redoing one and for undoing an insertion. The caller must have
  // checked that first..last lies within the set, since the range is not tested here.
  const bool master = t->masterSet != 0;
  KwpPageArray* set = pageSet(doc, master);
  KwpFrameList* list = floating(doc, master);
  std::vector<KwpPage*> out;
  // The page pointers are collected before anything moves, because the frames are matched by page
  // pointer and the numbers change once the range is removed.
  for (int32_t n = t->first; n <= t->last; ++n) out.push_back(set->getAt(n));
  t->predecessors.clear();
  for (KwpFrame* f = list->first(); f != nullptr;) {
    // The successor is read before the frame can be unlinked, since afterwards the frame belongs
    // to the record's list and would lead the walk there.
    KwpFrame* next = list->next(f);
    if (std::find(out.begin(), out.end(), f->storedPage()) != out.end()) {
      KwpFrame* before = list->prev(f);
      // One entry is stored for each frame taken, in the order the record's list gets them, so
      // putBack can pair the two by index. The id is kept rather than a pointer, and -1 says that
      // no frame stood before it.
      t->predecessors.push_back(before != nullptr ? before->m_nId : -1);
      forget(doc, f);
      list->unlink(f);
      t->frames->insertAfter(t->frames->last(), f);
    }
    f = next;
  }
  // Slides 3 to 5 give removeRange(2, 3). The pages survive the removal and are then owned by the
  // record's array, so dropping the record frees them.
  set->removeRange(t->first - 1, t->last - t->first + 1);
  set->renumber(1);
  for (KwpPage* p : out) {
    p->setOwner(t->pages);
    t->pages->insertAt(t->pages->getCount(), p);
  }
  if (doc->m_slideOrder.count() != 0) {
    // The slides taken out leave the display order; the ones after them
    // move up.
    std::vector<int32_t> kept;
    for (uint32_t i = 0; i < doc->m_slideOrder.count(); ++i) {
      const int32_t v = *doc->m_slideOrder.elementAt(i);
      if (v < t->first || v > t->last) kept.push_back(v);
    }
    doc->m_slideOrder.resize(0);
    for (int32_t v : kept) doc->m_slideOrder.append(v);
    // The shift starts at the first slide after the range and is minus the number taken out. With
    // order 3, 1, 4, 2 and slides 2 to 3 removed, 1 and 4 are kept and the call is
    // shiftSlideOrder(4, -2). Filtering comes first, so no removed number is left to be shifted.
    doc->shiftSlideOrder(static_cast<uint32_t>(t->last) + 1, t->first - t->last - 1);
  }
  pagesChanged(doc);
}

void putBack(KwpDoc* doc, KwpUndoTriple* t) {
  const bool master = t->masterSet != 0;
  KwpPageArray* set = pageSet(doc, master);
  KwpFrameList* list = floating(doc, master);
  // The count is read once, before the loop, as the pages stay in the record's array until all of
  // them have been inserted into the document's set.
  const int32_t count = t->pages->getCount();
  for (int32_t i = 0; i < count; ++i) {
    KwpPage* p = t->pages->getAt(i + 1);
    p->setOwner(set);
    // Each page goes one place further than the last: with first = 3 and three pages the indexes
    // are 2, 3 and 4.
    set->insertAt(t->first - 1 + i, p);
  }
  // The record lets go of the pages here; without this its destructor would delete slides that are
  // in the document again.
  t->pages->removeRange(0, count);
  set->renumber(1);
  size_t i = 0;
  for (KwpFrame* f = t->frames->first(); f != nullptr; ++i) {
    KwpFrame* next = t->frames->next(f);
    t->frames->unlink(f);
    const int32_t before = i < t->predecessors.size() ? t->predecessors[i] : -1;
    KwpFrame* ref = before > 0 ? list->findById(before) : nullptr;
    if (ref != nullptr) {
      list->insertAfter(ref, f);
    } else if (before == -1) {
      list->prepend(f);
    } else {
      list->insertAfter(list->last(), f);
    }
    f = next;
  }
  t->predecessors.clear();
  if (doc->m_slideOrder.count() != 0) doc->shiftSlideOrder(static_cast<uint32_t>(t->first), count);
  pagesChanged(doc);
}

// Moves a page within the set now shown, without recording, so apply can use it too. Positions
// count from 1; one out of range, or a move onto itself, is refused before anything changes.
bool movePage(KwpDoc* doc, int32_t from, int32_t to) {
  KwpPageArray* set = doc->getPageSet();
  const int32_t count = set->getCount();
  if (from < 1 || to < 1 || from > count || to > count || from == to) return false;
  KwpPage* p = set->getAt(from);
  set->removeRange(from - 1, 1);
  // The target is a position in the finished order, because the page has already been removed.
  // Moving 2 to 5 inserts at index 4 and the page ends as number 5; the reverse call, 5 to 2,
  // restores the order.
  set->insertAt(to - 1, p);
  set->renumber(1);
  pagesChanged(doc);
  return true;
}

KwpPage* pageOf(KwpDoc* doc, int32_t n) { return doc != nullptr ? doc->getPageAt(n) : nullptr; }

// Looks only in the page's second ring, the one that frame-format records and notes frames use; a
// missing page or ring gives null, like an unknown id.
KwpFrame* frameOnPage(KwpPage* page, int32_t id) {
  KwpFrameList* ring = page != nullptr ? page->secondRing() : nullptr;
  return ring != nullptr ? ring->findById(id) : nullptr;
}

void redrawPage(KwpDoc* doc, KwpPage* page) {
  page->setImagesStale(true);
  page->releaseCaches(0, 0);
  doc->requestRedraw(nullptr, false);
}

// A frame of the document by id wherever it stands: the floating and kept
// frames, then each page's rings (slides keep their frames there).
KwpFrame* frameInDocument(KwpDoc* doc, int32_t id) {
  if (KwpFrame* f = doc->findFrameById(id)) return f;
  if (KwpFrame* f = doc->m_masterFrames.findById(id)) return f;
  for (KwpPageArray* pages : {&doc->m_pages, &doc->m_printPages}) {
    for (int32_t i = 1; i <= pages->getCount(); ++i) {
      const KwpPage* page = pages->getAt(i);
      if (page == nullptr) continue;
      for (KwpFrameList* ring : {page->bodyRing(), page->secondRing()})
        if (KwpFrame* f = ring != nullptr ? ring->findById(id) : nullptr) return f;
    }
  }
  return nullptr;
}

// The format part of a frame's format (a drawing's shape is its own
// format: its geometry stays), as a plain copy; null when it has none.
KrShapeFormat* plainFormatCopy(KrShapeFormat* live) {
  if (live == nullptr) return nullptr;
  KrShapeFormat* copy = new (std::nothrow) KrShapeFormat();
  if (copy == nullptr) return nullptr;
  try {
    copy->assign(*live);
  } catch (const std::bad_alloc&) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// An object's format (page 0): the saved format and the frame's trade
// places, and what the frame drew from the other is drawn again.
int32_t exchangeObjectFormat(KwpDoc* doc, KwpUndoShapeFormat* r) {
  KwpFrame* f = frameInDocument(doc, r->frameId);
  KrShapeFormat* live = f != nullptr ? f->getShapeFormat() : nullptr;
  if (live == nullptr || r->format == nullptr) return 0;
  // The live state is copied before it is overwritten. If this copy or the assign below runs out
  // of memory, the record keeps its saved format and the step answers 0.
  KrShapeFormat* now = plainFormatCopy(live);
  if (now == nullptr) return 0;
  try {
    live->assign(*r->format);
  } catch (const std::bad_alloc&) {
    delete now;
    return 0;
  }
  // The old saved format is released only after its contents have been assigned to the live one.
  // The live object stays the same throughout, so pointers to it remain valid.
  KwpLinkDeleteShapeFormat(r->format);
  r->format = now;
  // A picture fill that comes back finds its picture again, and the frame
  // shows a picture exactly while its fill or its own picture is one.
  if (auto* shape = dynamic_cast<KrShape*>(live)) shape->preparePictures(&doc->m_pictures);
  const bool picture = live->m_fill.m_nType == kFillPicture ||
                       (live->m_pPicture != nullptr && live->m_pPicture->m_nPictureId != 0);
  // Only bit 0x80 follows the picture state and the other flags stay: 0x05 becomes 0x85 with a
  // picture, and 0x85 becomes 0x05 without one.
  f->m_nFlags1 = static_cast<uint8_t>(picture ? (f->m_nFlags1 | 0x80) : (f->m_nFlags1 & ~0x80));
  f->releaseCache(0, 0);
  doc->requestRedraw(nullptr, false);
  return 1;
}

// Three cases share this record: an object's format (page 0), a frame created by the change, and a
// format exchanged on a slide's frame. Each one answers 0 when its page, frame or saved state
// can't be found.
int32_t exchangeFormat(KwpDoc* doc, KwpUndoShapeFormat* r, bool redo) {
  if (r->page == 0) return exchangeObjectFormat(doc, r);
  KwpPage* page = pageOf(doc, r->page);
  if (page == nullptr || page->secondRing() == nullptr) return 0;
  if (r->created != 0) {
    // The change made the frame: undo takes it out, redo puts it back.
    if (!redo) {
      KwpFrame* f = frameOnPage(page, r->frameId);
      if (f == nullptr) return 0;
      forget(doc, f);
      page->secondRing()->unlink(f);
      // The record now owns the frame. If the step is never redone, the record's destructor
      // deletes it.
      r->heldFrame = f;
    } else {
      if (r->heldFrame == nullptr) return 0;
      page->secondRing()->prepend(r->heldFrame);
      // Ownership returns to the page's ring, so the pointer is cleared to keep the destructor
      // away from a frame in use.
      r->heldFrame = nullptr;
    }
    redrawPage(doc, page);
    return 1;
  }
  KwpFrame* f = frameOnPage(page, r->frameId);
  if (f == nullptr || r->format == nullptr) return 0;
  KrShapeFormat* now = KwpLinkCopyShapeFormat(f->shapeFormat(), &f->m_rect);
  // A null copy of an existing format means the copy failed, so the step stops before the frame is
  // changed; otherwise the current format would be lost to redo.
  if (now == nullptr && f->shapeFormat() != nullptr) return 0;
  f->setShapeFormat(r->format);
  r->format = now;
  redrawPage(doc, page);
  return 1;
}

}  // namespace

namespace KwpUndoSlides {

bool recording(KwpDoc* doc) { return doc != nullptr && doc->m_undo.isIdle(); }

// To be called after the slides are in place, as last is checked against the present page count.
// The record stores only the range; the pages themselves enter it when the insertion is undone.
bool recordInserted(KwpDoc* doc, int32_t first, int32_t last) {
  if (doc == nullptr || first < 1 || last < first || last > doc->getPageCount()) return false;
  KwpUndoTriple* t = make<KwpUndoTriple>();
  if (t == nullptr) return false;
  t->first = first;
  t->last = last;
  t->masterSet = masterSetIsCurrent(doc) ? 1 : 0;
  return record(doc, kKwpUndoSlidesInserted, t);
}

bool deleteSlides(KwpDoc* doc, int32_t first, int32_t last) {
  if (doc == nullptr) return false;
  const int32_t count = doc->getPageCount();
  // At least one slide has to remain: of 5 slides, 1 to 4 may go, but 1 to 5 is refused.
  if (first < 1 || last < first || last > count || last - first + 1 >= count) return false;
  std::unique_ptr<KwpUndoTriple> t(make<KwpUndoTriple>());
  if (t == nullptr) return false;
  t->first = first;
  t->last = last;
  t->masterSet = masterSetIsCurrent(doc) ? 1 : 0;
  takeOut(doc, t.get());
  // Without a record the slides go with it.
  if (recording(doc)) doc->m_undo.record(kKwpUndoSlidesDeleted, t.release());
  return true;
}

// The result tells whether the slide moved, not whether the move can be undone: running out of
// memory for the record still answers true.
bool moveSlide(KwpDoc* doc, int32_t from, int32_t to) {
  if (doc == nullptr || !movePage(doc, from, to)) return false;
  KwpUndoSlideMove* m = make<KwpUndoSlideMove>();
  if (m != nullptr) {
    m->from = from;
    m->to = to;
    record(doc, kKwpUndoSlideMove, m);
  }
  return true;
}

// To be called before the flag changes, since the value saved is the one the page has now. The
// layout, transition and animation recorders below depend on the same order.
bool recordHidden(KwpDoc* doc, int32_t n) {
  KwpPage* page = pageOf(doc, n);
  if (page == nullptr) return false;
  KwpUndoSlideHidden* r = make<KwpUndoSlideHidden>();
  if (r == nullptr) return false;
  r->page = n;
  r->hidden = page->m_twoBytes[1];
  return record(doc, kKwpUndoSlideHidden, r);
}

bool recordLayout(KwpDoc* doc, int32_t n) {
  KwpPage* page = pageOf(doc, n);
  if (page == nullptr) return false;
  KwpUndoSlideLayout* r = make<KwpUndoSlideLayout>();
  if (r == nullptr) return false;
  r->page = n;
  r->layout = page->m_nSlideLayout;
  return record(doc, kKwpUndoSlideLayout, r);
}

bool recordTransition(KwpDoc* doc, int32_t n) {
  KwpPage* page = pageOf(doc, n);
  if (page == nullptr) return false;
  KwpUndoTransition* r = make<KwpUndoTransition>();
  if (r == nullptr) return false;
  r->page = n;
  r->effect = page->getTransitionEffect(false);
  r->duration = page->m_nTransitionDuration;
  r->advanceOnClick = page->m_bAdvanceOnClick;
  r->advanceTime = page->m_nAdvanceTime;
  r->advanceAfterTime = page->m_bAdvanceAfterTime;
  return record(doc, kKwpUndoTransition, r);
}

bool recordAnimation(KwpDoc* doc, int32_t n) {
  KwpPage* page = pageOf(doc, n);
  if (page == nullptr) return false;
  KwpUndoAnimation* r = make<KwpUndoAnimation>();
  if (r == nullptr) return false;
  r->page = n;
  // A page without animation is recorded with a null tree, and undo then gives the page a null
  // tree back. Only a failed duplicate abandons the record.
  if (page->m_pAnimTiming != nullptr) {
    r->tree = page->m_pAnimTiming->duplicate();
    if (r->tree == nullptr) {
      delete r;
      return false;
    }
  }
  return record(doc, kKwpUndoAnimation, r);
}

// The caller passes the earlier text, so this may run after the notes were changed, unlike the
// recorders that read the page themselves.
bool recordNotes(KwpDoc* doc, int32_t n, const std::u16string& before) {
  if (pageOf(doc, n) == nullptr) return false;
  KwpUndoSlideNotes* r = make<KwpUndoSlideNotes>();
  if (r == nullptr) return false;
  r->page = n;
  try {
    r->text = before;
  } catch (const std::bad_alloc&) {
    delete r;
    return false;
  }
  return record(doc, kKwpUndoSlideNotes, r);
}

// For a created frame only its id is kept, since undo removes the whole frame; otherwise a copy of
// the present format is saved, so the call must come before the format changes.
bool recordFrameFormat(KwpDoc* doc, int32_t n, KwpFrame* frame, bool created) {
  if (pageOf(doc, n) == nullptr || frame == nullptr) return false;
  KwpUndoShapeFormat* r = make<KwpUndoShapeFormat>();
  if (r == nullptr) return false;
  r->page = n;
  r->frameId = frame->m_nId;
  r->created = created ? 1 : 0;
  if (!created) {
    r->format = KwpLinkCopyShapeFormat(frame->shapeFormat(), &frame->m_rect);
    if (r->format == nullptr) {
      delete r;
      return false;
    }
  }
  return record(doc, kKwpUndoShapeFormat, r);
}

KrShapeFormat* copyObjectFormat(KwpFrame* frame) {
  return frame != nullptr ? plainFormatCopy(frame->getShapeFormat()) : nullptr;
}

void dropObjectFormat(KrShapeFormat* format) {
  if (format != nullptr) KwpLinkDeleteShapeFormat(format);
}

// Takes over before on every path, including the failing ones. The caller gets it from
// copyObjectFormat ahead of the change and must not release it after this call.
bool recordObjectFormat(KwpDoc* doc, KwpFrame* frame, KrShapeFormat* before) {
  if (before == nullptr) return false;
  KwpUndoShapeFormat* r = doc != nullptr && frame != nullptr ? make<KwpUndoShapeFormat>() : nullptr;
  if (r == nullptr) {
    dropObjectFormat(before);
    return false;
  }
  r->frameId = frame->m_nId;
  r->format = before;
  return record(doc, kKwpUndoShapeFormat, r);
}

// Answers 1 when done, 0 when the step could not be applied and -1 for a kind not handled here.
// The kind alone decides the cast, so it must be the one the record was stored with.
int32_t apply(KwpDoc* doc, KwpView*, int32_t kind, KwpObject* rec, bool redo) {
  switch (kind) {
    case kKwpUndoSlidesInserted:
    case kKwpUndoSlidesDeleted: {
      auto* t = static_cast<KwpUndoTriple*>(rec);
      // Undoing an insertion and redoing a deletion both take slides out; the other two
      // combinations put them back. For an insertion with redo false this is true != false, so the
      // slides go out.
      const bool out = (kind == kKwpUndoSlidesInserted) != redo;
      if (out) {
        if (t->last > pageSet(doc, t->masterSet != 0)->getCount()) return 0;
        takeOut(doc, t);
      } else {
        // An empty record has nothing to return, as when the slides are already in the document.
        if (t->pages->getCount() == 0) return 0;
        putBack(doc, t);
      }
      return 1;
    }
    case kKwpUndoSlideMove: {
      auto* m = static_cast<KwpUndoSlideMove*>(rec);
      return (redo ? movePage(doc, m->from, m->to) : movePage(doc, m->to, m->from)) ? 1 : 0;
    }
    case kKwpUndoShapeFormat:
      return exchangeFormat(doc, static_cast<KwpUndoShapeFormat*>(rec), redo);
    case kKwpUndoSlideHidden: {
      auto* r = static_cast<KwpUndoSlideHidden*>(rec);
      KwpPage* page = pageOf(doc, r->page);
      if (page == nullptr) return 0;
      std::swap(page->m_twoBytes[1], r->hidden);
      page->setVisibilityChanged(true);
      return 1;
    }
    case kKwpUndoSlideLayout: {
      auto* r = static_cast<KwpUndoSlideLayout*>(rec);
      KwpPage* page = pageOf(doc, r->page);
      if (page == nullptr) return 0;
      std::swap(page->m_nSlideLayout, r->layout);
      page->setLayoutChanged(true);
      return 1;
    }
    case kKwpUndoTransition: {
      auto* r = static_cast<KwpUndoTransition*>(rec);
      KwpPage* page = pageOf(doc, r->page);
      if (page == nullptr) return 0;
      std::swap(page->m_nTransition, r->effect);
      std::swap(page->m_nTransitionDuration, r->duration);
      std::swap(page->m_bAdvanceOnClick, r->advanceOnClick);
      std::swap(page->m_nAdvanceTime, r->advanceTime);
      std::swap(page->m_bAdvanceAfterTime, r->advanceAfterTime);
      page->setTransitionChanged(true);
      return 1;
    }
    case kKwpUndoAnimation: {
      auto* r = static_cast<KwpUndoAnimation*>(rec);
      KwpPage* page = pageOf(doc, r->page);
      if (page == nullptr) return 0;
      // The page's steps are freed while it still has its present timing tree. After the swap the
      // record owns that tree and deletes it unless another undo or redo trades it back.
      page->freeAnimSteps();
      std::swap(page->m_pAnimTiming, r->tree);
      page->setAnimationChanged(true);
      return 1;
    }
    case kKwpUndoSlideNotes: {
      auto* r = static_cast<KwpUndoSlideNotes*>(rec);
      std::u16string now;
      // The present text is read before it is replaced and enters the record only on success. A
      // slide without notes leaves it empty, so the false result needs no handling.
      KwpSlideNotesText(doc, r->page, &now);
      if (!KwpSetSlideNotesText(doc, r->page, r->text)) return 0;
      r->text.swap(now);
      return 1;
    }
    default:
      return -1;
  }
}

}  // namespace KwpUndoSlides

namespace {

// Keeps other kinds of cell out of the notes text. Field cells count only when flag 0x04 is set.
bool countsAsText(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

}  // namespace

// Answers whether the slide has notes with at least one line; a null out makes it a plain test.
// The output is emptied first, so a false result never leaves old text in it.
bool KwpSlideNotesText(KwpDoc* doc, int32_t n, std::u16string* out) {
  if (out != nullptr) out->clear();
  KwpPage* page = pageOf(doc, n);
  KwpFrame* notes = page != nullptr ? page->getNotesFrame() : nullptr;
  KwpLinkedText* text = notes != nullptr ? notes->linkedText() : nullptr;
  if (text == nullptr || text->first() == nullptr) return false;
  if (out == nullptr) return true;
  for (KwpLine* line = text->first(); line != nullptr; line = text->nextInList(line)) {
    for (int32_t i = 0; i < line->getCount(); ++i) {
      const KwpChar* c = line->getAt(i);
      if (!countsAsText(c)) continue;
      // Breaks come from code 10 cells, not from line ends, so a paragraph wrapped over several
      // lines is read as one. Each mark becomes a carriage return and line feed.
      if (c->code == 10) {
        out->append(u"\r\n");
      } else {
        out->push_back(static_cast<char16_t>(c->code));
      }
    }
  }
  return true;
}

bool KwpSetSlideNotesText(KwpDoc* doc, int32_t n, const std::u16string& value) {
  KwpPage* page = pageOf(doc, n);
  if (page == nullptr || page->secondRing() == nullptr) return false;
  KwpFrame* notes = page->getNotesFrame();
  uint16_t props = 0;
  int32_t para = 0;
  try {
    if (notes == nullptr) {
      // A slide without notes gets a notes frame (kept out of the slide's
      // drawing, as read notes are).
      notes = doc->createFrame(kKwpFrameSlideNotes);
      notes->setContent(notes->createContent(kKwpFrameSlideNotes));
      // The lower bound of 1 keeps the rectangle from being empty: a page height of 1 halves to 0
      // and is raised to 1.
      notes->m_rect = KrRect(0, 0, std::max(page->getWidth(), 1), std::max(page->getHeight() / 2, 1));
      notes->setPage(page, 0);
      notes->m_nFlags2 = static_cast<uint8_t>(notes->m_nFlags2 | 0x08);
      page->secondRing()->insertByOrder(notes, kKwpOrderAppend);
    }
    KwpLinkedText* text = notes->linkedText();
    if (text == nullptr) return false;
    if (KwpLine* first = text->first()) {
      para = first->m_nParaIndex;
      // All the new text takes the properties of the old text's first cell, so mixed formatting
      // within the notes is not kept. Without old text the index is 0.
      if (first->getCount() > 0) props = first->getAt(0)->propIndex;
    }
    // The paragraphs of the new text, each ended by a paragraph mark.
    // A break closing the text closes its last paragraph (the text read
    // back ends that way), it does not open another.
    size_t end = value.size();
    // At most one closing break is dropped, whether it is CR LF, a lone CR or a lone LF. "a" CR LF
    // "b" CR LF gives the paragraphs "a" and "b", while a second closing break leaves an empty
    // paragraph at the end.
    if (end > 0 && value[end - 1] == u'\n') --end;
    if (end > 0 && value[end - 1] == u'\r') --end;
    // Starting with one paragraph means that empty text still produces a line, holding just its
    // paragraph mark.
    std::vector<std::u16string> paragraphs(1);
    for (size_t i = 0; i < end; ++i) {
      const char16_t u = value[i];
      if (u == u'\r' || u == u'\n') {
        // CR followed by LF is one break, so the LF is skipped; counted separately it would add an
        // empty paragraph.
        if (u == u'\r' && i + 1 < end && value[i + 1] == u'\n') ++i;
        paragraphs.emplace_back();
      } else {
        paragraphs.back().push_back(u);
      }
    }
    std::vector<KwpLine*> lines;
    for (const std::u16string& p : paragraphs) {
      auto* cells = new KwpItemList(static_cast<int32_t>(p.size() + 1));
      // A list shorter than requested is treated as a failed allocation. The old lines are still
      // in place at this point, so the notes keep their text.
      if (cells->count() != p.size() + 1) {
        delete cells;
        for (KwpLine* l : lines) delete l;
        return false;
      }
      for (size_t i = 0; i < p.size(); ++i) {
        cells->cellAt(static_cast<int32_t>(i))->set(static_cast<uint16_t>(p[i]), props, kKwpCharText, 0);
      }
      cells->cellAt(static_cast<int32_t>(p.size()))->set(10, props, kKwpCharText, 0);
      auto* line = new KwpLine();
      line->setCells(cells);
      line->m_nParaIndex = para;
      line->setFlag(kKwpLineParaPos, 3);
      line->setFlag(kKwpLineNeedsLayout, 1);
      lines.push_back(line);
    }
    // The caret has to leave the notes frame before its lines are removed, or it could go on
    // pointing at text that is gone.
    doc->m_caret.forgetFrame(notes);
    if (doc->m_caret.currentFrame() == notes) doc->m_caret.reset();
    while (KwpLine* old = text->first()) text->remove(old);
    for (KwpLine* l : lines) text->append(l);
  } catch (const std::bad_alloc&) {
    return false;
  }
  page->setContentChanged(true);
  return true;
}
