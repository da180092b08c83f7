// The stored page records of viewer files and the page-table queries of the
// page preparation. A stored record is the page table entry's first word: a
// block of four little-endian words (data offset, data length, load status,
// attached object) and the page list's serialised bytes; the entry's second
// word is the page's thumbnail, made from that record.
#include "viewer/engine/KrStoredPages.h"

#include <memory>

#include "image/KrDib.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "viewer/engine/KrPageThumbnailPaint.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/CacheNeeds.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrViewEntryNeeds.h"

namespace {

bool HoldsRecord(const uint8_t* record) {
  return record != nullptr && record != PageCacheNotCached();
}

// The page whose table entry holds `block`, 0 when none does.
int32_t PageOfBlock(KrDocView* document, const void* block) {
  for (int32_t page = 1; page <= document->m_nPageTableCount; ++page) {
    const PageCacheEntry* e = PageCache::entry(document, page);
    if (e != nullptr && e->pRecord == block) return page;
  }
  return 0;
}

}  // namespace

void* ViewerStoredPage(KrDocView* document, int32_t page) {
  const PageCacheEntry* e = document != nullptr ? PageCache::entry(document, page) : nullptr;
  return e != nullptr && HoldsRecord(e->pRecord) ? e->pRecord : nullptr;
}

void* ViewerParsedPage(KrDocView* document, int32_t page) {
  const PageCacheEntry* e = document != nullptr ? PageCache::entry(document, page) : nullptr;
  return e != nullptr ? e->pThumbnail : nullptr;
}

int32_t ViewerLoadPageRecord(KrDocView* document, int32_t page) {
  KrRecordView* model = ViewerRecordModel(document);
  if (model == nullptr || page < 1) return 0;
  const int32_t count = ViewerRecordPageCount(document, model);
  if (page > count) return 0;
  if (document->m_nPageTableCount < count) ViewerResizePageCache(document, count);
  if (ViewerStoredPage(document, page) != nullptr) return 1;
  std::unique_ptr<KrObjectList> list(ViewerReadPageList(document, page));
  if (list == nullptr) return 0;
  return PageCache::storeRecord(document, list.get(), page, nullptr);
}

int32_t ViewerParsePageRecord(KrDocView* document, int32_t page) {
  KrRecordView* model = ViewerRecordModel(document);
  PageCacheEntry* e = document != nullptr ? PageCache::entry(document, page) : nullptr;
  if (model == nullptr || e == nullptr || !HoldsRecord(e->pRecord)) return 0;
  if (e->pThumbnail != nullptr) return 1;
  // A thumbnail is kept only while the host keeps thumbnails (the cache's
  // switch); without it there is nothing to make here.
  if (!ViewerGetPaintSettings()->bThumbCache) return 0;
  std::unique_ptr<KrObjectList> list(ViewerParseStoredRecord(model, e->pRecord));
  if (list == nullptr) return 0;
  list->pageNumber = page;
  list->pageCount = ViewerRecordPageCount(document, model);
  std::unique_ptr<KrDib> image(ViewerPaintListThumbnail(document, list.get(), page));
  if (image == nullptr) return 0;
  return PageCache::storeThumbnail(document, page, image.get());
}

void* ViewerReadStoredPage(KrDocView* document, const int32_t* stored) {
  KrRecordView* model = ViewerRecordModel(document);
  if (model == nullptr || stored == nullptr) return nullptr;
  KrObjectList* list = ViewerParseStoredRecord(model, reinterpret_cast<const uint8_t*>(stored));
  if (list == nullptr) return nullptr;
  // The block does not carry its page: the table entry holding it tells.
  list->pageNumber = PageOfBlock(document, stored);
  list->pageCount = ViewerRecordPageCount(document, model);
  return list;
}
