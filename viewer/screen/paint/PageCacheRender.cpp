// Rendering pages into the page cache ahead of their being shown: the
// background filler (ViewerFillPageCache) asks for the pages around the
// current one, and each is rendered here without becoming the view's page.
#include <memory>

#include "common/context/KrEngineContext.h"
#include "image/KrDib.h"
#include "kwp/records/KrObjectList.h"
#include "viewer/screen/cache/CacheNeeds.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/state/KrDocView.h"

namespace {

bool IsValidRecord(const uint8_t* record) {
  return record != nullptr && record != PageCacheNotCached();
}

// The viewer's own documents read any page from their file (or the cache)
// into a list of their own; the other documents' renderers load a page by
// making it the shown one, so only the page shown goes into their cache.
bool PagesReadApart(const KrDocView* view) {
  return (view->m_wDocKind & 0x0FFF) == 0 && view->m_pDocModel != nullptr;
}

}  // namespace

int32_t ViewerMakeThumbnail(KrDocView* view, void* record, int32_t page) {
  KrEngineContext* ctx = KrGetContext();
  PageCacheEntry* e = view != nullptr ? PageCache::entry(view, page) : nullptr;
  if (ctx == nullptr || e == nullptr || !ViewerGetPaintSettings()->bThumbCache || e->pThumbnail != nullptr ||
      e->nThumbFailures >= 2) {
    return 0;
  }
  // A sheet's page is painted by its frame, not from a page list: no
  // thumbnail can be painted here, and none is tried again.
  if (ViewerIsSheetKind(view->m_wDocKind & 0x0FFF)) {
    e->nThumbFailures = 2;
    return 0;
  }
  // The page's thumbnail, drawn from its list on a copy of the view, so
  // that the view keeps its page, scroll and images. A page that cannot be
  // drawn counts one failed try: after the second it is not tried again.
  auto* list = static_cast<KrObjectList*>(record);
  KrDib image;
  int32_t drawn = 0;
  if (list != nullptr) {
    KrDocView scratch;
    ViewerCopyView(&scratch, view, 1);
    scratch.m_pPageRecord = list;
    scratch.m_nCurPage = page;
    scratch.m_nPageW = list->width;
    scratch.m_nPageH = list->height;
    // The page image the zoom preview keeps is drawn at the least zoom;
    // the view's own zoom before the engine has one.
    const int32_t zoom = ctx->m_nZoomMin > 0 ? ctx->m_nZoomMin : view->m_nZoom;
    drawn = ViewerRenderPageImageFull(&scratch, &image, 0, zoom);
  }
  if (drawn == 0 || image.bits() == nullptr) {
    ++e->nThumbFailures;
    return 0;
  }
  return ViewerThumbnailFromImage(view, page, &image);
}

int32_t ViewerThumbnailFromRecord(KrDocView* view, const uint8_t* record, int32_t page) {
  KrEngineContext* ctx = KrGetContext();
  PageCacheEntry* e = view != nullptr ? PageCache::entry(view, page) : nullptr;
  if (ctx == nullptr || e == nullptr || !ViewerGetPaintSettings()->bThumbCache || !IsValidRecord(record)) return 0;
  // A sheet's cached page is no page list: no thumbnail is made from it.
  if (ViewerIsSheetKind(view->m_wDocKind & 0x0FFF)) {
    e->nThumbFailures = 2;
    return 0;
  }
  // The buffer's header: the data's offset and length.
  const uint32_t offset = static_cast<uint32_t>(record[0]) | (static_cast<uint32_t>(record[1]) << 8) |
                          (static_cast<uint32_t>(record[2]) << 16) | (static_cast<uint32_t>(record[3]) << 24);
  const uint32_t length = static_cast<uint32_t>(record[4]) | (static_cast<uint32_t>(record[5]) << 8) |
                          (static_cast<uint32_t>(record[6]) << 16) | (static_cast<uint32_t>(record[7]) << 24);
  if (offset != 16 || length == 0 || length > 0x7FFFFFF0u) return 0;
  std::unique_ptr<KrObjectList> list(KrObjectListFromBytes(record + offset, static_cast<int32_t>(length)));
  if (!list) return 0;
  // A paint that unwinds frees the list on the way out.
  return ViewerMakeThumbnail(view, list.get(), page);
}

int32_t ViewerPreparePageThumbnail(KrDocView* view, int32_t page, int32_t) {
  if (view == nullptr) return 0;
  const int32_t kind = view->m_wDocKind & 0x0FFF;
  // A view that shows no document, and a word-processor document still
  // being loaded (its pages are not final yet), prepare nothing.
  if (kind == 0 && !PagesReadApart(view)) return 0;
  if ((kind == 1 || kind == 4) && !KwpSession::isIdle()) return 0;
  PageCacheEntry* e = PageCache::entry(view, page);
  if (e == nullptr) return 0;
  // A page with its record cached: its thumbnail from that record.
  if (IsValidRecord(e->pRecord)) {
    if (ViewerGetPaintSettings()->bThumbCache && e->pThumbnail == nullptr) ViewerThumbnailFromRecord(view, e->pRecord, page);
    return 1;
  }
  // The viewer's own pages are read apart from the shown one: record and
  // thumbnail both.
  if (PagesReadApart(view)) return ViewerRenderCachePage(view, page - 1, 0);
  return 0;
}

bool ViewerPageCacheEntryState(KrDocView* view, int32_t index, bool* hasImage, int32_t* second,
                               int32_t* renderPass) {
  const PageCacheEntry* e = PageCache::entry(view, index + 1);
  if (e == nullptr) return false;
  if (hasImage) *hasImage = IsValidRecord(e->pRecord);
  if (second) *second = e->pThumbnail != nullptr ? 1 : 0;
  if (renderPass) *renderPass = e->nThumbFailures;
  return true;
}

int32_t ViewerRenderCachePage(KrDocView* view, int32_t index, int32_t) {
  if (view == nullptr || index < 0 || view->m_bPrintRender || !PagesReadApart(view)) return 0;
  const int32_t page = index + 1;
  if (page > view->m_nPageTableCount &&
      !PageCache::resize(view, page > view->m_nPageCount ? page : view->m_nPageCount)) {
    return 0;
  }
  PageCacheEntry* e = PageCache::entry(view, page);
  if (e == nullptr) return 0;
  bool fromCache = false;
  std::unique_ptr<KrObjectList> list(ViewerReadRecordPage(view, page, &fromCache));
  if (!list) return 0;
  if (!fromCache && !PageCache::storeRecord(view, list.get(), page, nullptr)) return 0;
  if (ViewerGetTextZoomSettings()->bMakeThumbnailImage && e->pThumbnail == nullptr &&
      e->nThumbFailures < 2) {
    ViewerMakeThumbnail(view, list.get(), page);
  }
  return 1;
}
