/*
 * Keeps a document's pages in slots counted from 0 while callers count pages from 1. Insertion and
 * removal move page pointers between slots with takeAt and setAt and resize the base vector around
 * the move. The numbers stored in the pages go stale after a move until renumber rewrites them and
 * has the document's view refresh its page table and extent; removePages does this itself, the
 * insert methods only on request.
 */
#include "kwp/model/document/KwpPageArray.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"

KwpPageArray::KwpPageArray(KwpDoc* doc) : m_pDoc(doc) {
  KwpPage* page = new KwpPage(this);
  if (!insertAt(0, page)) delete page;
}

KwpPageArray::~KwpPageArray() { clear(); }

KwpPage* KwpPageArray::getAt(int32_t n) const {
  if (n < 1 || n > getCount()) return nullptr;
  return static_cast<KwpPage*>(at(static_cast<uint32_t>(n - 1)));
}

// On false the page is not stored and stays the caller's to delete.
bool KwpPageArray::insertAt(int32_t index0, KwpPage* page) {
  int32_t n = getCount();
  if (page == nullptr || index0 < 0 || index0 > n) return false;
  if (!resize(static_cast<uint32_t>(n + 1))) return false;
  // Runs from the end down so that no page is overwritten before it has moved: with 3 pages and
  // index0 1, slot 2 goes to 3, then slot 1 to 2.
  for (int32_t i = n; i > index0; --i) {
    setAt(static_cast<uint32_t>(i), takeAt(static_cast<uint32_t>(i - 1)));
  }
  setAt(static_cast<uint32_t>(index0), page);
  return true;
}

bool KwpPageArray::insertBefore(int32_t n, KwpPage* page, bool doRenumber) {
  if (page == nullptr) return false;
  page->setOwner(this);
  if (!insertAt(n - 1, page)) return false;
  if (doRenumber) renumber(n);
  return true;
}

bool KwpPageArray::insertAfter(int32_t n, KwpPage* page, bool doRenumber) {
  if (page == nullptr) return false;
  page->setOwner(this);
  if (!insertAt(n, page)) return false;
  if (doRenumber) renumber(n + 1);
  return true;
}

void KwpPageArray::removeRange(int32_t index0, int32_t count) {
  int32_t n = getCount();
  if (index0 < 0 || count <= 0 || index0 >= n) return;
  if (count > n - index0) count = n - index0;
  // With 5 pages, index0 1 and count 2, slots 3 and 4 move to 1 and 2; the next loop empties the
  // tail before the array shrinks to 3.
  for (int32_t i = index0; i + count < n; ++i) {
    setAt(static_cast<uint32_t>(i), takeAt(static_cast<uint32_t>(i + count)));
  }
  for (int32_t i = n - count; i < n; ++i) takeAt(static_cast<uint32_t>(i));
  resize(static_cast<uint32_t>(n - count));
}

void KwpPageArray::removePages(int32_t first, int32_t count, bool deletePages) {
  if (first < 1 || count <= 0) return;
  if (deletePages) {
    for (int32_t p = first; p < first + count; ++p) {
      KwpPage* page = getAt(p);
      if (page != nullptr) {
        // The slot gives up its pointer before the page dies, so the removal below moves no
        // dangling pointer.
        takeAt(static_cast<uint32_t>(p - 1));
        delete page;
      }
    }
  }
  for (int32_t i = 0; i < count && first - 1 < getCount(); ++i) removeRange(first - 1, 1);
  // When the last pages go, first lies past the end; starting at the new last page still refreshes
  // the view. With no page left, from is 0 and renumber returns at once.
  int32_t from = first < getCount() ? first : getCount();
  renumber(from);
}

void KwpPageArray::renumber(int32_t from) {
  int32_t n = getCount();
  if (from < 1 || from > n || m_pDoc == nullptr) return;
  for (int32_t p = from; p <= n; ++p) {
    KwpPage* page = getAt(p);
    if (page != nullptr) page->m_nPageNumber = p;
  }
  // Pages before `from` keep their places.
  m_pDoc->m_view.growPageTable(this, from);
  m_pDoc->m_view.updateDocExtent();
}

void KwpPageArray::clear() {
  for (uint32_t i = 0; i < size(); ++i) delete static_cast<KwpPage*>(takeAt(i));
  KwpPageVectorBase::clear();
}

void KwpPageArray::clearMasterRefs() {
  for (int32_t p = 1; p <= getCount(); ++p) KwpPage::clearMasterRef(getAt(p));
}

// An empty slot counts as blank, and so does an array without pages.
bool KwpPageArray::isBlank() const {
  for (int32_t p = 1; p <= getCount(); ++p) {
    KwpPage* page = getAt(p);
    if (page != nullptr && !page->isBlank()) return false;
  }
  return true;
}

void KwpPageArray::releaseCaches(int32_t a, int32_t b) {
  for (int32_t p = 1; p <= getCount(); ++p) {
    KwpPage* page = getAt(p);
    if (page == nullptr) continue;
    page->releaseCaches(a, b);
    page->m_nPageFlags &= static_cast<uint8_t>(~KwpPage::kCachesHeld);
  }
}
