#include "kwp/layout/KwpPageCleanup.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpAnchoredMarks.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/layout/KwpWrap.h"

namespace KwpLayout {

namespace {

bool removeNoteAreaIfEmpty(KwpFrame* area) {
  if (area == nullptr || area->m_nType != kKwpFrameNotes || KwpFrame::firstLine(area) != nullptr) {
    return false;
  }
  KwpFrameList* ring = area->m_pOwner;
  if (ring == nullptr) return false;
  KwpPage* page = area->storedPage();
  // Its body frame no longer points at the area.
  if (page != nullptr) {
    if (KwpFrame* body = page->findFrameById(KwpNotes::noteLink(area))) {
      if (KwpNotes::noteLink(body) == area->m_nId) KwpNotes::setNoteLink(body, 0);
    }
  }
  ring->remove(area);
  if (page != nullptr) rebuildWrapList(page);
  return true;
}

// Destroys the floating frames anchored in the page's second ring (its
// headers, footers and note areas), which go with the page.
void dropSecondRingObjects(KwpDoc* doc, KwpPage* page) {
  KwpFrameList* ring = page->secondRing();
  if (ring == nullptr) return;
  KwpMarkList anchors;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    if (f->linkedText() != nullptr) collectMarks(doc, f->linkedText(), nullptr, nullptr, &anchors);
  }
  if (anchors.count() == 0) return;
  KwpFrameList scratch;
  moveAnchoredFrames(doc, &anchors, &scratch, 0);
  // The scratch list deletes them.
}

}  // namespace

int32_t removeEmptyTrailingPages(KwpDoc* doc, int32_t pageNumber) {
  if (doc == nullptr) return 0;
  KwpPageArray* pages = doc->getPageSet();
  if (pages == nullptr) return 0;
  // While notes are placed without renumbering, the note area of the page
  // before stays (its notes are being moved).
  KwpPage* before =
      KwpLayoutEnv::current().noNoteRenumbering == 0 ? pages->getAt(pageNumber - 1) : nullptr;
  if (before != nullptr) {
    if (KwpFrameList* ring = before->secondRing()) {
      for (KwpFrame* f = ring->first(); f != nullptr;) {
        KwpFrame* next = ring->next(f);
        removeNoteAreaIfEmpty(f);
        f = next;
      }
    }
  }
  int32_t removed = 0;
  const int32_t floor = pageNumber > 2 ? pageNumber : 2;
  for (int32_t n = pages->getCount(); n >= floor; --n) {
    KwpPage* page = pages->getAt(n);
    // Only a page without any line counts as empty here: a page that holds
    // just a paragraph mark keeps it.
    if (page == nullptr || !page->isEmpty(false)) break;
    dropSecondRingObjects(doc, page);
    pages->removePages(n, 1, true);
    ++removed;
  }
  return removed > 0 ? 1 : 0;
}

int32_t removeEmptyNoteAreas(KwpFrame* noteArea) {
  int32_t removed = 0;
  int32_t guard = 0;
  for (KwpFrame* f = noteArea; f != nullptr && guard < (1 << 20); ++guard) {
    KwpFrame* next = nextLinkedFrame(f);
    if (removeNoteAreaIfEmpty(f)) ++removed;
    f = next;
  }
  return removed;
}

}  // namespace KwpLayout
