// The page cache of a view (record copies and compressed thumbnails, bounded
// by the cache window) and the word-processor road of the page rendering.
#include "viewer/screen/cache/PageCache.h"

#include <zlib.h>

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/doc/TextSource.h"
#include "viewer/screen/session/DocLoadSession.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/cache/CacheNeeds.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"

namespace {

// Page records are page lists: the record stream's serialiser is the
// default one.
int32_t PageListLength(const void* record) {
  return KrObjectListSerialSize(static_cast<const KrObjectList*>(record));
}
int32_t PageListWriter(const void* record, uint8_t* out, int32_t capacity) {
  return KrObjectListSerialise(static_cast<const KrObjectList*>(record), out, capacity);
}

PageRecordLength g_recordLength = PageListLength;
PageRecordWriter g_recordWriter = PageListWriter;

inline void PutWord(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

inline uint32_t GetWord(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

bool IsValidRecord(const uint8_t* record) {
  return record != nullptr && record != PageCacheNotCached();
}

bool InPrintMode(const KrDocView* view) { return view->m_bPrintRender != 0; }

PageCacheEntry* Table(KrDocView* view) { return static_cast<PageCacheEntry*>(view->m_pPageTable); }

// Cache blocks are taken without the time slice: a slice point inside an
// allocation must not hand the engine over half-way through a store.
uint8_t* AllocCacheBlock(int32_t bytes) {
  KwpTimeSliceSuspend noSlice;
  return static_cast<uint8_t*>(KrMalloc(bytes));
}

}  // namespace

int32_t PageCache::resize(KrDocView* view, int32_t pages) {
  if (view == nullptr || pages < 0) return 0;
  const int32_t old = view->m_nPageTableCount;
  if (pages == old && (pages == 0 || view->m_pPageTable != nullptr)) return 1;
  for (int32_t page = pages + 1; page <= old; ++page) freePage(view, page, 0);
  if (pages == 0) {
    KrFree(view->m_pPageTable);
    view->m_pPageTable = nullptr;
    view->m_nPageTableCount = 0;
    return 1;
  }
  const int64_t bytes = static_cast<int64_t>(pages) * static_cast<int64_t>(sizeof(PageCacheEntry));
  if (bytes > 0x7FFFFFFF) return 0;
  auto* table = static_cast<PageCacheEntry*>(KrMalloc(static_cast<int32_t>(bytes)));
  if (table == nullptr) return 0;
  std::memset(table, 0, static_cast<size_t>(bytes));
  const int32_t kept = old < pages ? old : pages;
  if (kept > 0 && view->m_pPageTable != nullptr) {
    std::memcpy(table, view->m_pPageTable, static_cast<size_t>(kept) * sizeof(PageCacheEntry));
  }
  KrFree(view->m_pPageTable);
  view->m_pPageTable = table;
  view->m_nPageTableCount = pages;
  return 1;
}

void PageCache::destroy(KrDocView* view) {
  if (view == nullptr) return;
  for (int32_t page = 1; page <= view->m_nPageTableCount; ++page) freePage(view, page, 0);
  KrFree(view->m_pPageTable);
  view->m_pPageTable = nullptr;
  view->m_nPageTableCount = 0;
}

PageCacheEntry* PageCache::entry(KrDocView* view, int32_t page) {
  if (view == nullptr || view->m_pPageTable == nullptr || page < 1 ||
      page > view->m_nPageTableCount) {
    return nullptr;
  }
  return &Table(view)[page - 1];
}

void PageCache::freePage(KrDocView* view, int32_t page, int32_t keepRecord) {
  PageCacheEntry* e = entry(view, page);
  if (e == nullptr) return;
  KrFree(e->pThumbnail);
  e->pThumbnail = nullptr;
  e->nThumbFailures = 0;
  if (keepRecord) return;
  if (IsValidRecord(e->pRecord)) {
    // The loader's attached object (word 3) is not kept by this cache: pages
    // are stored without one.
    KrFree(e->pRecord);
  }
  *e = PageCacheEntry{};
}

void PageCache::setRecordSerializer(PageRecordLength length, PageRecordWriter writer) {
  const bool reset = length == nullptr && writer == nullptr;
  g_recordLength = reset ? PageListLength : length;
  g_recordWriter = reset ? PageListWriter : writer;
}

int32_t PageCache::storeRecord(KrDocView* view, const void* record, int32_t page, void*) {
  if (view == nullptr || InPrintMode(view)) return 0;
  PageCacheEntry* e = entry(view, page);
  if (e == nullptr) return 0;
  if (IsValidRecord(e->pRecord)) KrFree(e->pRecord);
  e->pRecord = PageCacheNotCached();
  if (record == nullptr || g_recordLength == nullptr || g_recordWriter == nullptr) return 0;
  const int64_t capacity = static_cast<int64_t>(g_recordLength(record)) + 1024;
  if (capacity <= 1024 || capacity > 0x7FFFFFFF - kPageCacheHeader) return 0;
  uint8_t* block = AllocCacheBlock(static_cast<int32_t>(capacity) + kPageCacheHeader);
  if (block == nullptr) return 0;
  const int32_t written =
      g_recordWriter(record, block + kPageCacheHeader, static_cast<int32_t>(capacity));
  if (written <= 0 || written > capacity) {
    KrFree(block);
    return 0;
  }
  KrEngineContext* ctx = KrGetContext();
  PutWord(block, kPageCacheHeader);
  PutWord(block + 4, static_cast<uint32_t>(written));
  PutWord(block + 8, static_cast<uint32_t>(ctx ? ctx->m_status.nStatus : 1));
  PutWord(block + 12, 0);
  e->pRecord = block;
  return 1;
}

const uint8_t* PageCache::recordData(KrDocView* view, int32_t page, int32_t* length,
                                     int32_t* loadStatus) {
  PageCacheEntry* e = entry(view, page);
  if (e == nullptr || !IsValidRecord(e->pRecord)) return nullptr;
  if (length) *length = static_cast<int32_t>(GetWord(e->pRecord + 4));
  if (loadStatus) *loadStatus = static_cast<int32_t>(GetWord(e->pRecord + 8));
  return e->pRecord + GetWord(e->pRecord);
}

void PageCache::evictFar(KrDocView* view, int32_t currentPage) {
  if (view == nullptr || InPrintMode(view)) return;
  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  if (s->nCacheWindow < 1 || s->nJobKind == 8194) return;
  const int32_t count = view->m_nPageTableCount;
  int32_t pageCount = KrGetPageCount();
  if (pageCount <= 0 || pageCount > count) pageCount = count;
  const int32_t w = s->nCacheWindow < pageCount ? s->nCacheWindow : pageCount;
  // Every page fits the window: nothing to evict. (Near the end of the
  // document the window slides back instead, so that reading to the last
  // page keeps freeing the pages behind it.)
  if (pageCount - w <= 0) return;
  int32_t start = currentPage - 1 - w / 2;
  if (start < 0) start = 0;
  if (start + w > pageCount) start = pageCount - w;
  for (int32_t page = 1; page <= count; ++page) {
    const int32_t index = page - 1;
    if (index >= start && index < start + w) continue;
    // The pages behind the window go whole; those ahead of it give up a
    // record they hold and keep a lone thumbnail for the strip of pages.
    PageCacheEntry* e = entry(view, page);
    if (e != nullptr && (index < start || IsValidRecord(e->pRecord))) freePage(view, page, 0);
  }
}

namespace {

// Compresses the image's header and pixels into the entry's thumbnail
// buffer; a failure raises the entry's failure count.
int32_t StoreCompressed(PageCacheEntry* e, const KrDib* image) {
  if (image == nullptr || image->dib() == nullptr || image->bits() == nullptr) return 0;
  const int32_t size = image->dibSize();
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  if (size <= 0 || w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) {
    ++e->nThumbFailures;
    return 0;
  }
  uLongf packed = compressBound(static_cast<uLong>(size));
  uint8_t* scratch = AllocCacheBlock(static_cast<int32_t>(packed));
  if (scratch == nullptr) {
    ++e->nThumbFailures;
    return 0;
  }
  if (compress(scratch, &packed, reinterpret_cast<const Bytef*>(image->dib()),
               static_cast<uLong>(size)) != Z_OK) {
    KrFree(scratch);
    ++e->nThumbFailures;
    return 0;
  }
  uint8_t* block = AllocCacheBlock(static_cast<int32_t>(packed) + kPageCacheHeader);
  if (block == nullptr) {
    KrFree(scratch);
    ++e->nThumbFailures;
    return 0;
  }
  PutWord(block, kPageCacheHeader);
  PutWord(block + 4, static_cast<uint32_t>(packed));
  PutWord(block + 8, static_cast<uint32_t>(size));
  PutWord(block + 12, static_cast<uint32_t>(w) | static_cast<uint32_t>(h) << 16);
  std::memcpy(block + kPageCacheHeader, scratch, packed);
  KrFree(scratch);
  KrFree(e->pThumbnail);
  e->pThumbnail = block;
  return 1;
}

}  // namespace

int32_t PageCache::storeThumbnail(KrDocView* view, int32_t page, const KrDib* image) {
  PageCacheEntry* e = entry(view, page);
  if (e == nullptr || !ViewerGetPaintSettings()->bThumbCache) return 0;
  return StoreCompressed(e, image);
}

int32_t PageCache::loadThumbnail(KrDocView* view, KrDib* image, int32_t page) {
  PageCacheEntry* e = entry(view, page);
  // Reading is not gated by the thumbnail switch: page images handed in
  // with storePage are read back the same way.
  if (e == nullptr || image == nullptr || e->pThumbnail == nullptr) return 0;
  const uint8_t* block = e->pThumbnail;
  const uint32_t packed = GetWord(block + 4);
  const uint32_t size = GetWord(block + 8);
  if (size < sizeof(KrBitmapInfoHeader) || size > 0x7FFFFFFF) return 0;
  auto* dib = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(size)));
  if (dib == nullptr) return 0;
  uLongf out = size;
  if (uncompress(dib, &out, block + GetWord(block), packed) != Z_OK || out != size) {
    KrFree(dib);
    return 0;
  }
  // The image owns the block from here on (setDib frees it with the image).
  if (!image->setDib(reinterpret_cast<KrBitmapInfoHeader*>(dib))) {
    KrFree(dib);
    return 0;
  }
  return 1;
}

KrDib* PageCache::getThumbnail(KrDocView* view, int32_t page) {
  PageCacheEntry* e = entry(view, page);
  if (e == nullptr || e->pThumbnail == nullptr) return nullptr;
  auto* image = new KrDib();
  if (image == nullptr) return nullptr;
  if (!loadThumbnail(view, image, page)) {
    delete image;
    return nullptr;
  }
  return image;
}

int32_t ViewerThumbnailFromImage(KrDocView* view, int32_t page, const KrDib* image) {
  PageCacheEntry* e = PageCache::entry(view, page);
  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  if (e == nullptr || !s->bThumbCache || e->pThumbnail != nullptr) return 0;
  // Without an image the thumbnail is painted from the view's page.
  if (image == nullptr || image->bits() == nullptr) return ViewerMakeThumbnail(view, view->m_pPageRecord, page);
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  int32_t tw = s->nThumbW, th = s->nThumbH;
  if (tw <= 0 || th <= 0) {
    tw = w / 5;
    th = h / 5;
    if (w < 50) tw = 10;
    if (h < 50) th = 10;
  }
  KrDib thumb;
  if (tw <= 0 || th <= 0 || !thumb.create(tw, th, 16) ||
      !ViewerDibDrawScaled(&thumb, KrRect(0, 0, tw, th), image, KrRect(0, 0, w, h))) {
    ++e->nThumbFailures;
    return 0;
  }
  return PageCache::storeThumbnail(view, page, &thumb);
}

int32_t PageCache::storePage(KrDocView* view, int32_t page, const KrDib* image) {
  PageCacheEntry* e = entry(view, page);
  if (e == nullptr || image == nullptr || image->bits() == nullptr) return 0;
  // The page image itself (the zoom back buffer's size) is kept, compressed,
  // with its size: thumbnails and the zoom preview are made from it.
  image->size(&e->nPageW, &e->nPageH);
  KrFree(e->pThumbnail);
  e->pThumbnail = nullptr;
  return StoreCompressed(e, image);
}

void* ViewerRenderPage(KrDocView* view, int32_t* page, int32_t, int32_t) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || page == nullptr || ctx == nullptr) return nullptr;
  int32_t wanted = *page < 1 ? 1 : *page;
  const int32_t kind = view->m_wDocKind & 0x0FFF;
  if (ViewerIsSheetKind(kind) && ViewerHasSheetDocument(view)) {
    void* record = ViewerRenderSheetPage(view, &wanted);
    if (record == nullptr) return nullptr;
    *page = wanted;
    PageCache::evictFar(view, wanted);
    return record;
  }
  // The viewer's own files.
  if (kind == 0 && view->m_pDocModel != nullptr) return ViewerRenderRecordPage(view, page);
  // Presentations load into the word-processor model as well.
  if (kind != 1 && kind != 4) {
    // PDF pages are not page lists.
    return nullptr;
  }
  DocLoadSession* session = DocLoadSession::current();
  if (session == nullptr || session->document() == nullptr ||
      (view->m_pLoaded != nullptr && view->m_pLoaded != session)) {
    return nullptr;
  }
  if (KwpSessionLoadPages(session, wanted) == 0) {
    // A page beyond a fully loaded document: the last page is shown.
    const int32_t loaded = session->getPageCount();
    if (!(session->isLoadComplete() && loaded >= 1 && wanted > loaded &&
          KwpSessionLoadPages(session, loaded) != 0)) {
      if (KrGetPageCount() > 0 && !InPrintMode(view)) KrTerminate();
      return nullptr;
    }
    wanted = loaded;
  }
  // The page's record document comes from the session's text source, which
  // keeps it (the view borrows it; word documents have no viewer model).
  TextPageRecord record;
  if (session->loadPages(nullptr, wanted, &record) == 0 || record.pRecordDoc == nullptr) {
    if (KrGetPageCount() > 0 && !InPrintMode(view)) KrTerminate();
    return nullptr;
  }
  int32_t count = session->getPageCount();
  if (count < 1) count = session->document()->getPageCount();
  if (count < 1) return nullptr;
  if (wanted > count) wanted = count;
  *page = wanted;
  view->m_nCurPage = wanted;
  view->m_nPageCount = count;
  view->m_pPageRecord = record.pRecordDoc;
  view->m_pPageDocument = record.pRecordView;
  view->m_nPageW = record.pRecordDoc->width;
  view->m_nPageH = record.pRecordDoc->height;
  KrSetPageCount(count);
  if (view->m_nPageTableCount < count) ViewerResizePageCache(view, count);
  PageCacheEntry* e = PageCache::entry(view, wanted);
  if (e != nullptr && !InPrintMode(view)) {
    // Word-processor pages live in the document model; a page still being
    // loaded cannot be copied, and without a record serialiser none can.
    if (!KwpSession::isIdle()) {
      if (IsValidRecord(e->pRecord)) KrFree(e->pRecord);
      e->pRecord = PageCacheNotCached();
    } else if (ViewerGetPaintSettings()->nJobKind != 8194 && !IsValidRecord(e->pRecord)) {
      PageCache::storeRecord(view, view->m_pPageRecord, wanted, nullptr);
    }
  }
  PageCache::evictFar(view, wanted);
  return view->m_pPageRecord;
}

KrDocView* ViewerRenderCurrentPage(KrDocView* view) {
  if (view == nullptr) return nullptr;
  // A view without its current page's record renders it; one that has it
  // is left as it is.
  if (view->m_pPageRecord == nullptr) {
    int32_t page = view->m_nCurPage > 0 ? view->m_nCurPage : 1;
    if (ViewerRenderPage(view, &page, 0, 0) == nullptr) return nullptr;
  }
  return view;
}
