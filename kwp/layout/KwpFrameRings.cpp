/*
 * Finds where a frame's ring belongs by comparing list pointers, not contents. groupOfRing runs
 * groupIn over the document's two object lists and then both rings of each page, stopping at the
 * first match. pageOrLoad differs from the other helpers in that it can make the document load
 * more.
 */
#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpFrameRings_p.h"

namespace KwpFrameRings {

namespace {

// Compares each group's list before searching its members, and enters only groups, not table
// cells. ring must not be null, or a group without a member list would match; groupOfRing checks
// that.
KwpFrame* groupIn(const KwpFrameList* list, const KwpFrameList* ring, int32_t depth) {
  if (list == nullptr || depth > kMaxNesting) return nullptr;
  for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
    if (!f->isGroup()) continue;
    KwpFrameList* members = f->memberList();
    if (members == ring) return f;
    if (KwpFrame* g = groupIn(members, ring, depth + 1)) return g;
  }
  return nullptr;
}

}  // namespace

KwpDoc* docOf(const KwpFrame* frame) {
  KwpDoc* doc = frame != nullptr ? frame->getDoc() : nullptr;
  return doc != nullptr ? doc : KwpDoc::current();
}

int32_t topRingOf(const KwpFrame* frame) {
  // With a null owner ruled out here, a page ring that is null cannot match below.
  if (frame == nullptr || frame->m_pOwner == nullptr || frame->storedPage() == nullptr) return 0;
  KwpPage* page = frame->storedPage();
  if (frame->m_pOwner == page->bodyRing()) return 1;
  if (frame->m_pOwner == page->secondRing()) return 2;
  return 0;
}

KwpFrame* groupOfRing(KwpDoc* doc, const KwpFrameList* ring) {
  if (doc == nullptr || ring == nullptr) return nullptr;
  if (KwpFrame* g = groupIn(&doc->m_floatFrames, ring, 0)) return g;
  if (KwpFrame* g = groupIn(&doc->m_extraFrames, ring, 0)) return g;
  KwpPageArray* pages = doc->getPageSet();
  for (int32_t n = 1; pages != nullptr && n <= pages->getCount(); ++n) {
    KwpPage* p = pages->getAt(n);
    if (p == nullptr) continue;
    if (KwpFrame* g = groupIn(p->bodyRing(), ring, 0)) return g;
    if (KwpFrame* g = groupIn(p->secondRing(), ring, 0)) return g;
  }
  return nullptr;
}

KwpPage* pageOrLoad(KwpDoc* doc, int32_t n) {
  if (doc == nullptr || n < 1) return nullptr;
  KwpPage* page = doc->getPageSet()->getAt(n);
  if (page != nullptr) return page;
  KrEngineContext* ctx = KrGetContext();
  bool progressive = ctx != nullptr && ctx->m_bProgressiveLoading != 0 && !doc->isLoaded();
  // Only the page right after the loaded ones can be reached by loading.
  if (!progressive || n != doc->getPageCount() + 1) return nullptr;
  doc->continueLoading(n);
  // Looked up again because loading may still not have produced page n. With 5 pages counted,
  // asking for 6 can load, while 7 gives null.
  return doc->getPageSet()->getAt(n);
}

bool isTextType(uint8_t type) {
  return type == kKwpFrameBody || type == kKwpFrameTextBox || type == kKwpFrameCell;
}

}  // namespace KwpFrameRings
