#include "viewer/screen/session/DocLoadSession.h"

#include <new>

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpRecordTable.h"
#include "kwp/model/document/KwpTextLayoutDefaults.h"
#include "kwp/model/document/TextLayoutState.h"
#include "kwp/doc/TextSource.h"
#include "thread/KrThreadManager.h"

namespace {

// Layout bits of the document (its state byte 1): bit 0 is the document's
// own "all content read", kept by its loaders; the layout sets these two.
constexpr uint8_t kContentLoaded = 0x01;
constexpr uint8_t kEndReached = 0x02;
constexpr uint8_t kFinished = 0x04;

bool isMarkup(int32_t kind) { return kind == 1 || kind == 14; }

int32_t plus(int32_t page, int32_t n) { return page >= kDocLastPage - n ? kDocLastPage : page + n; }

// Allocation through the engine heap throws bad_alloc when refused; the
// session reports it as a failed reset instead.
template <class T>
T* make() {
  try {
    return new T();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Reads more of the document. A read slice asks for layout from page 1
// again (layout cursor 1), which made every tick re-walk all pages laid out
// so far: quadratic in the document. Only the pages from the one that held
// the end of the text before the slice can change, so the cursor resumes
// there (or stays where it was when that is earlier): the work of a tick is
// proportional to the new pages.
// The readers that stop at a page (HWP, DOC, RTF, DOCX) read the model's
// own look-ahead past the page they are handed; the session's page is the
// one it wants read to (its look-ahead already in it), so the model is
// handed that page less its own: else page 1 read to page 13, not 7.
constexpr int32_t kModelReadAhead = 6;

int32_t modelPage(const KwpDoc* doc, int32_t page) {
  if (page == kDocLastPage) return page;
  switch (doc->m_nDocType) {
    case 2:
    case 3:
    case 7:
    case 15:
      return page > kModelReadAhead ? page - kModelReadAhead : 1;
    default:
      return page;
  }
}

int32_t loadMore(KwpDoc* doc, int32_t page) {
  page = modelPage(doc, page);
  const int32_t cursor = doc->m_nLayoutCursor;
  KwpLine* last = doc->getLastBodyLine();
  KwpPage* lastPage = last != nullptr ? last->getPage() : nullptr;
  const int32_t firstChanged = lastPage != nullptr ? lastPage->m_nPageNumber : 1;
  const int32_t result = doc->loadUpToPage(page);
  if (doc->m_nLayoutCursor == 1 && firstChanged > 1) {
    doc->m_nLayoutCursor = cursor > 0 && cursor < firstChanged ? cursor : firstChanged;
  }
  return result;
}

}  // namespace

DocLoadSession::~DocLoadSession() { release(); }

DocLoadSession* DocLoadSession::current() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_pDocSession : nullptr;
}

void DocLoadSession::release() {
  KrEngineContext* ctx = KrGetContext();
  if (m_pRecordTable != nullptr) {
    if (ctx != nullptr && ctx->m_pRecordTable == m_pRecordTable) ctx->m_pRecordTable = nullptr;
    m_pRecordTable->freeRecords();
    delete m_pRecordTable;
    m_pRecordTable = nullptr;
  }
  if (m_pEnvState != nullptr && m_bOwnsEnvState) {
    if (ctx != nullptr && ctx->m_pEnvState == m_pEnvState) ctx->m_pEnvState = nullptr;
    delete m_pEnvState;
  }
  m_pEnvState = nullptr;
  if (m_pLayoutState != nullptr && m_bOwnsLayoutState) {
    if (ctx != nullptr && ctx->m_pLayoutState == m_pLayoutState) ctx->m_pLayoutState = nullptr;
    delete m_pLayoutState;
  }
  m_pLayoutState = nullptr;
  delete m_pTextSource;
  m_pTextSource = nullptr;
  if (m_pDocument != nullptr) {
    // The importers may still hold the source file open.
    m_pDocument->closeSourceStorage();
    if (m_bOwnsDocument) delete m_pDocument;  // its destructor clears the context slot
  }
  m_pDocument = nullptr;
  m_bOwnsEnvState = m_bOwnsLayoutState = m_bOwnsDocument = 0;
  m_bWholeDocument = 0;
  m_path = KrString();
  m_companionPath = KrString();
}

int32_t DocLoadSession::reset() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return 0;
  m_nStatus = 0;
  m_bWholeDocument = 0;
  m_path = KrString();
  m_companionPath = KrString();
  if (m_pRecordTable == nullptr) {
    m_pRecordTable = make<KwpRecordTable>();
    if (m_pRecordTable == nullptr) return 0;
    ctx->m_pRecordTable = m_pRecordTable;
  }
  if (m_pEnvState == nullptr) {
    if (ctx->m_pEnvState != nullptr) {
      m_pEnvState = ctx->m_pEnvState;  // someone else's: used, not owned
    } else {
      m_pEnvState = make<KwpEnvState>();
      if (m_pEnvState == nullptr) return 0;
      m_bOwnsEnvState = 1;
      ctx->m_pEnvState = m_pEnvState;
    }
  }
  if (m_pLayoutState == nullptr) {
    if (ctx->m_pLayoutState != nullptr) {
      m_pLayoutState = ctx->m_pLayoutState;  // someone else's: used, not owned
    } else {
      m_pLayoutState = make<TextLayoutState>();
      if (m_pLayoutState == nullptr) return 0;
      m_bOwnsLayoutState = 1;
      ctx->m_pLayoutState = m_pLayoutState;
    }
  }
  if (m_pDocument == nullptr && ctx->m_pKwpDocument != nullptr) {
    m_pDocument = ctx->m_pKwpDocument;
  }
  if (m_pDocument != nullptr) {
    m_pDocument->clear(true);
    m_pDocument->init(0, -1, 1, 0, 1);
  } else {
    m_pDocument = make<KwpDoc>();  // registers itself in the context
    if (m_pDocument == nullptr) return 0;
    m_bOwnsDocument = 1;
  }
  if (m_pTextSource != nullptr) {
    m_pTextSource->reset();
  } else {
    m_pTextSource = make<TextSource>();
    if (m_pTextSource == nullptr) return 0;
  }
  return 1;
}

int32_t DocLoadSession::prepare(void*, int32_t format, int32_t option) {
  if (m_pDocument == nullptr) return 0;
  if (m_pDocument->newDocument(nullptr, format, option) != 1) return 0;
  // A document made without a file has all of its content.
  setLoadBits(kContentLoaded, true);
  return 1;
}

int32_t DocLoadSession::setPath(const char* path) {
  if (path == nullptr) return 0;
  KrString next(path);
  if (m_path.isEmpty()) {
    m_path = next;
  } else if (KrString::compare(m_path, next) != 0) {
    if (reset() == 0) return 0;
    m_path = next;
  }
  m_companionPath = m_path;
  for (const char* c = ".kmv"; *c != 0; ++c) m_companionPath += *c;
  return 1;
}

int32_t DocLoadSession::open(void*, int32_t option) {
  if (m_path.isEmpty() || m_pDocument == nullptr) return 0;
  uint16_t out = 0;
  m_nStatus = m_pDocument->openFile(m_path.latin1(), &out, option) ? 1 : 0;
  return m_nStatus;
}

int32_t DocLoadSession::openAndLayout(void* context, int32_t page) {
  if (m_companionPath.isEmpty()) return 0;
  const int32_t result = open(context, 0);
  if (result == 0) return result;
  // The model lays out what it reads; the first pages for the view follow.
  loadPages(nullptr, page != 0 ? page : 1, nullptr);
  return result;
}

int32_t DocLoadSession::relayout() {
  if (m_pDocument == nullptr) return 0;
  if (m_pDocument->m_nLayoutCursor > 0) {
    m_pDocument->relayoutRange(m_pDocument->m_nLayoutCursor, m_pDocument->getPageCount() + 1);
  }
  return 1;
}

uint8_t DocLoadSession::loadBits() const {
  return m_pDocument != nullptr ? m_pDocument->m_state[1] : 0;
}

void DocLoadSession::setLoadBits(uint8_t bits, bool on) {
  if (m_pDocument == nullptr) return;
  uint8_t& b = m_pDocument->m_state[1];
  b = static_cast<uint8_t>(on ? (b | bits) : (b & ~bits));
}

// Lays out the next pending page, or marks the end when none is pending.
void DocLoadSession::layoutOnePage() {
  KwpDoc* doc = m_pDocument;
  if (doc->m_nLayoutCursor <= 0) {
    setLoadBits(kEndReached, true);
    return;
  }
  const int32_t from = doc->m_nLayoutCursor;
  doc->relayoutRange(from, from + 1);
  // Each round must move on: a cursor that stays put ends the layout.
  if (doc->m_nLayoutCursor == from) {
    doc->m_nLayoutCursor = 0;
    setLoadBits(kEndReached, true);
  }
}

int32_t DocLoadSession::loadPages(void*, int32_t page, TextPageRecord* position) {
  KwpDoc* doc = m_pDocument;
  if (doc == nullptr || m_pTextSource == nullptr) return 0;
  const int32_t kind = doc->m_nDocType;
  if (!isMarkup(kind)) {
    const int32_t target = plus(page, kDocLookAhead);
    if (!contentLoaded() && (isWholeDocument() || target > doc->m_nLoadedPages)) {
      loadMore(doc, isWholeDocument() ? kDocLastPage : target);
    }
    if (doc->m_nLayoutCursor > 0 && page >= doc->m_nLayoutCursor) {
      doc->relayoutRange(doc->m_nLayoutCursor, page);
    }
    if (page != kDocLastPage && page > doc->getPageCount()) page = doc->getPageCount();
    return m_pTextSource->loadPage(static_cast<uint8_t>(kind), page, position) ? 1 : 0;
  }
  // Markup pages load whole on the first step; each page is then shown as
  // the word-processor pages are.
  if (page != 1) {
    // Each portion is laid out as it goes in.
    if (!contentLoaded()) loadMore(doc, page);
    if (page != kDocLastPage && page > doc->getPageCount()) page = doc->getPageCount();
  }
  return m_pTextSource->loadPage(static_cast<uint8_t>(kind), page, position) ? 1 : 0;
}

int32_t DocLoadSession::step(int32_t* status, int32_t page) {
  KwpDoc* doc = m_pDocument;
  if (doc == nullptr) return 0;
  const bool textOnly = (doc->m_flags[3] & 0x40) != 0;
  auto report = [&] {
    if (status != nullptr) *status = getPageCount();
  };
  if (contentLoaded() && textOnly) {
    doc->finishLayout();
    return 1;
  }
  if (doc->m_nDocType == 4 && textOnly) {
    loadMore(doc, isWholeDocument() ? kDocLastPage : page);
    report();
    return 1;
  }
  const int32_t oldCount = doc->getPageCount();
  // Whole-document mode reads on without a look-ahead limit; once nothing
  // more comes, what was read is laid out to its end.
  if (isWholeDocument() && !contentLoaded() && loadMore(doc, kDocLastPage) != 0) {
    report();
    return 1;
  }
  if (contentLoaded() || isWholeDocument()) {
    if ((loadBits() & kEndReached) != 0) return 1;
    // A long document gives the host its turn between pages.
    KrCheckTimeSlice();
    layoutOnePage();
    report();
    return 1;
  }
  const int32_t ahead = plus(page, kDocLookAhead);
  if ((loadBits() & kEndReached) != 0) {
    if (ahead < doc->m_nLoadedPages && ahead < oldCount && !textOnly) return 1;
    loadMore(doc, page);
    report();
    return 1;
  }
  if (page < doc->m_nLoadedPages) return 1;
  loadMore(doc, plus(doc->m_nLoadedPages, 7));
  report();
  return 1;
}

bool DocLoadSession::isLoadComplete() const {
  const uint8_t all = kContentLoaded | kEndReached | kFinished;
  return (loadBits() & all) == all;
}

bool DocLoadSession::contentLoaded() const { return (loadBits() & kContentLoaded) != 0; }

bool DocLoadSession::isWholeDocument() const { return m_bWholeDocument != 0; }

void DocLoadSession::setWholeDocument(bool on) {
  if (m_pDocument == nullptr) return;
  m_bWholeDocument = on ? 1 : 0;
  if (!on) return;
  // The rest of the source first: each read must add pages, or it ends.
  for (int32_t stalled = 0; !contentLoaded() && stalled < 2;) {
    const int32_t before = m_pDocument->getPageCount();
    if (loadMore(m_pDocument, kDocLastPage) == 0) break;
    stalled = m_pDocument->getPageCount() > before ? 0 : stalled + 1;
  }
  // Bounded by the pages: every round lays out a page or ends.
  for (int32_t guard = 0; (loadBits() & kEndReached) == 0; ++guard) {
    if (guard > m_pDocument->getPageCount() + 1) {
      setLoadBits(kEndReached, true);
      break;
    }
    layoutOnePage();
  }
}

bool DocLoadSession::isMarked() const {
  return m_pDocument != nullptr && (m_pDocument->m_state[2] & 0x01) != 0;
}

void DocLoadSession::setViewExtent(int32_t width, int32_t height) {
  if (m_pDocument == nullptr) return;
  m_pDocument->m_nTextViewWidth = width;
  m_pDocument->m_nTextViewHeight = height;
}

int32_t DocLoadSession::getPageCount() const {
  return m_pDocument != nullptr ? m_pDocument->getPageCount() : 0;
}
