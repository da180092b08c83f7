// Rendering pages into the page cache ahead of their being shown: the
// background filler (ViewerFillPageCache) asks for the pages around the
// current one, and each is rendered here without becoming the view's page.
#include <memory>

#include "common/context/KrEngineContext.h"
#include "image/KrDib.h"
#include "kwp/records/KrObjectList.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/records/ViewerViewServices.h"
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

// The page's thumbnail, drawn from its list on a copy of the view, so that
// the view keeps its page, scroll and images.
void MakeThumbnail(KrDocView* view, int32_t page, KrObjectList* list) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return;
  KrDocView scratch;
  ViewerCopyView(&scratch, view, 1);
  scratch.m_pPageRecord = list;
  scratch.m_nCurPage = page;
  scratch.m_nPageW = list->width;
  scratch.m_nPageH = list->height;
  KrDib image;
  // The page image the zoom preview keeps is drawn at the least zoom; the
  // view's own zoom before the engine has one.
  const int32_t zoom = ctx->m_nZoomMin > 0 ? ctx->m_nZoomMin : view->m_nZoom;
  const int32_t drawn = ViewerRenderPageImageFull(&scratch, &image, 0, zoom);
  // A page that cannot be drawn counts a failed try, as a thumbnail that
  // cannot be made does: the filler stops asking after the second one.
  ViewerThumbnailFromImage(view, page, drawn ? &image : nullptr);
}

}  // namespace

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
    MakeThumbnail(view, page, list.get());
  }
  return 1;
}
