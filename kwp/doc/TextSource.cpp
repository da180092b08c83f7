/*
 * Produces the page records for the current document: type, page count and character set go into a
 * record view, a page's width and height into a record document. The path is loadPage: it makes
 * the view and document pair, prepare switches the source to that pair, tag writes the view, and
 * fillPageSize measures the page. Tagging and reading both go through target(), so prepare must
 * have chosen the pair before tag runs. Without the pair, the source's own m_record is used and
 * record() reports no size.
 */
#include "kwp/doc/TextSource.h"

#include <cstring>

#include "kwp/records/KrObjectList.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"

namespace {

constexpr int32_t kLastPage = 2147483647;

// Types whose record document stays with the source.
bool keepsRecordDoc(uint8_t type) { return type == 1 || type == 14 || type == 17; }

// A page's height as the viewer sees it: in continuous layout the flowing
// page is far taller than its text, and the view's page extent says how
// far the text goes.
int32_t shownHeight(const KwpDoc* doc, const KwpPage* page) {
  if ((doc->m_flags[3] & 0x40) != 0) return doc->m_view.pageExtentHeight();
  return page->getHeight();
}

}  // namespace

TextSource::~TextSource() { freePair(); }

// Each half is made only when missing: after a record document was handed over, the next load
// reuses the view and makes just a new document.
bool TextSource::makePair() {
  if (m_pair.pView == nullptr) m_pair.pView = new KrRecordView("");
  if (m_pair.pDoc == nullptr) m_pair.pDoc = new KrObjectList();
  return m_pair.pView != nullptr && m_pair.pDoc != nullptr;
}

void TextSource::freePair() {
  delete m_pair.pDoc;
  delete m_pair.pView;
  // Clearing both pointers lets the destructor run after reset without deleting anything twice.
  m_pair = RecordPair();
}

bool TextSource::prepare(uint8_t type, bool usePair) {
  if (type != 3 && type != 13 && type != 15) m_nResolution = 1200;
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || doc->getPageCount() < 1) return false;
  m_bUsePair = usePair ? 1 : 0;
  return true;
}

void TextSource::tag(bool unicode, uint8_t type) {
  KrRecordView& r = target();
  KwpDoc* doc = KwpDoc::current();
  m_nType = type;
  r.docType = type;
  r.pageCount = static_cast<uint16_t>(doc != nullptr ? doc->getPageCount() : 0);
  r.tagValue = 96;
  std::memset(r.charset, 0, sizeof(r.charset));
  // At most size - 1 characters are copied over the zeroed buffer, so its last byte stays a
  // terminator.
  std::strncpy(r.charset, unicode ? "UNICODE" : "KSC-5601", sizeof(r.charset) - 1);
}

TextPageRecord TextSource::record() const {
  const KrRecordView& r = target();
  TextPageRecord out;
  out.type = r.docType;
  out.pageCount = static_cast<uint16_t>(r.pageCount);
  out.value = r.tagValue;
  std::memcpy(out.charset, r.charset, sizeof(out.charset));
  if (m_bUsePair && m_pair.pDoc != nullptr) {
    out.width = m_pair.pDoc->width;
    out.height = m_pair.pDoc->height;
  }
  return out;
}

void TextSource::setPageCount(TextPageRecord* record) const {
  KwpDoc* doc = KwpDoc::current();
  if (record != nullptr && doc != nullptr) {
    record->pageCount = static_cast<uint16_t>(doc->getPageCount());
  }
}

void TextSource::setPageCount(KrObjectList* record) const {
  KwpDoc* doc = KwpDoc::current();
  if (record != nullptr && doc != nullptr) record->pageCount = doc->getPageCount();
}

// An unknown page leaves the record's earlier size in place.
void TextSource::fillPageSize(TextPageRecord* record, int32_t page) const {
  KwpDoc* doc = KwpDoc::current();
  KwpPage* p = doc != nullptr ? doc->getPageAt(page) : nullptr;
  if (record == nullptr || p == nullptr) return;
  record->width = p->getWidth();
  record->height = shownHeight(doc, p);
}

void TextSource::fillPageSize(KrObjectList* record, int32_t page) const {
  KwpDoc* doc = KwpDoc::current();
  KwpPage* p = doc != nullptr ? doc->getPageAt(page) : nullptr;
  if (record == nullptr || p == nullptr) return;
  record->width = p->getWidth();
  record->height = shownHeight(doc, p);
}

bool TextSource::loadPage(uint8_t type, int32_t page, TextPageRecord* out) {
  if (!makePair()) return false;
  if (!prepare(type, true)) return false;
  tag(true, type);
  KwpDoc* doc = KwpDoc::current();
  // Pages count from 1, so the page count is also the last page's number: with 5 pages, 2147483647
  // becomes 5.
  int32_t n = page == kLastPage ? doc->getPageCount() : page;
  fillPageSize(m_pair.pDoc, n);
  m_pair.pDoc->pageCount = m_pair.pView->pageCount;
  if (out != nullptr) {
    // Read before the assignment below, which overwrites the whole struct and clears this flag; a
    // caller reusing the struct must set it again for each load.
    bool take = out->bTakeRecordDoc != 0;
    *out = record();
    out->pRecordView = m_pair.pView;
    out->pRecordDoc = m_pair.pDoc;
    if (take && !keepsRecordDoc(type)) m_pair.pDoc = nullptr;  // the caller's now
  }
  return true;
}

// A document already handed over no longer matches the pair, so its size is left alone.
void TextSource::refreshFirstPage(const KrObjectList* shown) {
  if (shown == nullptr || shown != m_pair.pDoc) return;
  fillPageSize(m_pair.pDoc, 1);
}

void TextSource::reset() {
  // Must be tested before it is cleared below. Freeing the pair also ends the view that loadPage
  // gave out in pRecordView.
  if (m_bUsePair) {
    freePair();
  } else {
    m_record.docType = 0;
    m_record.pageCount = 0;
    m_record.tagValue = 0;
    std::memset(m_record.charset, 0, sizeof(m_record.charset));
    m_record.clearFonts();
  }
  m_bUsePair = 0;
  m_flags[0] = m_flags[1] = 0;
  m_nResolution = 0;
}
