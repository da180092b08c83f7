// The viewer's own documents and the record-document operations other viewer
// areas declared before this one existed (their weak stand-ins lived in
// RecordNeeds.cpp and TextObjectsNeeds.cpp).
#include "viewer/screen/records/RecordDocument.h"

#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/streams/KrMemStream.h"
#include "common/streams/KrRecordFile.h"
#include "common/context/KrSetErrorCode.h"
#include "common/text/KrString.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrPageText.h"
#include "kwp/records/KrRecordView.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/cache/ViewTile.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/records/ViewerGridWindow.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"

namespace {

// What a view's loaded-content word holds for a viewer file: the viewer
// document itself is made when the document is bound to its view.
char g_viewerFileMarker;

KrRecordView* Model(KrDocView* view) {
  return view != nullptr ? static_cast<KrRecordView*>(view->m_pDocModel) : nullptr;
}

bool InPrintMode(const KrDocView* view) { return view->m_bPrintRender != 0; }

// Reads a page list through the document (its current-page slot) and takes
// it from there.
KrObjectList* ReadPage(KrRecordView* model, const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return nullptr;
  KrMemStream stream(const_cast<uint8_t*>(bytes), length);
  model->appendList(&stream, static_cast<uint32_t>(length));
  return model->takeFirstItem();
}

}  // namespace

bool ViewerIsViewerFile(const char* path) {
  if (path == nullptr) return false;
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return false;
  const char* ext = ".kmv";
  for (int32_t i = 0; i < 5; ++i) {
    char c = dot[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ext[i]) return false;
  }
  return true;
}

int32_t ViewerViewerFilePageCount(const char* path) {
  if (path == nullptr || *path == 0) return 0;
  KrRecordFile file(KrString(path), 0);
  if (file.device() == nullptr) return 0;
  const int64_t size = file.device()->size();
  const uint32_t pages = file.pageCount();
  // Every page takes a block header of its own: a page number the file
  // cannot hold that many blocks for is not believed.
  const int64_t most = size / 14;
  return static_cast<int32_t>(pages > most ? most : pages);
}

int32_t ViewerLoadViewerFile(KrDocView* document, const char* path) {
  if (document == nullptr) return 0;
  const int32_t pages = ViewerViewerFilePageCount(path);
  if (pages <= 0) {
    KrSetErrorCode(-5);
    return 0;
  }
  document->m_nDocumentClass = 0;
  document->m_pLoaded = &g_viewerFileMarker;
  document->m_nPageCount = pages;
  document->m_nCurPage = 1;
  KrSetFileFormat(0);
  KrSetPageCount(pages);
  return 1;
}

void ViewerInvalidateTiles(KrDocView* view) {
  TileGrid* grid = view != nullptr ? view->m_pPageGrid : nullptr;
  for (int32_t i = 0; grid != nullptr && i < grid->tileCount(); ++i) {
    if (ViewTile* tile = grid->tileAt(i)) tile->valid = false;
  }
}

bool ViewerIsViewerDocument(const KrDocView* document) {
  return document != nullptr && document->m_pLoaded == &g_viewerFileMarker;
}

KrObjectList* ViewerReadRecordPage(KrDocView* view, int32_t page, bool* fromCache) {
  if (fromCache) *fromCache = false;
  KrRecordView* model = Model(view);
  if (model == nullptr) return nullptr;
  const int32_t count = model->pageCount > 0 ? model->pageCount : view->m_nPageCount;
  if (page < 1 || page > count) return nullptr;
  KrObjectList* list = nullptr;
  int32_t length = 0;
  if (const uint8_t* bytes = PageCache::recordData(view, page, &length, nullptr)) {
    list = ReadPage(model, bytes, length);
    if (fromCache) *fromCache = list != nullptr;
  }
  if (list == nullptr) {
    KrRecordFile file(model->sourcePath, model->openParam);
    if (file.device() == nullptr) return nullptr;
    uint8_t* bytes = file.pageBlock(&length, static_cast<uint32_t>(page));
    list = ReadPage(model, bytes, length);
    KrFree(bytes);
  }
  if (list == nullptr) return nullptr;
  // The page number the list stands for (the stream does not carry it).
  list->pageNumber = page;
  list->pageCount = count;
  return list;
}

void* ViewerRenderRecordPage(KrDocView* view, int32_t* page) {
  KrRecordView* model = Model(view);
  if (view == nullptr || page == nullptr || model == nullptr) return nullptr;
  const int32_t count = model->pageCount > 0 ? model->pageCount : view->m_nPageCount;
  if (count <= 0) return nullptr;
  int32_t wanted = *page < 1 ? 1 : (*page > count ? count : *page);
  auto* shown = static_cast<KrObjectList*>(view->m_pPageRecord);
  if (shown != nullptr && view->m_nCurPage == wanted && shown->pageNumber == wanted) {
    *page = wanted;
    return shown;
  }
  if (view->m_nPageTableCount < count) ViewerResizePageCache(view, count);
  // In the strip of pages each page's record belongs to the page's entry: a
  // page loaded there is shown from it, a page read now goes to its entry,
  // and a record an entry holds is never the view's to free.
  const PageEntryList* strip = ViewerIsContinuousMode(view) ? &view->m_pLayout->entries : nullptr;
  PageEntry* entry = strip != nullptr ? strip->find(wanted) : nullptr;
  bool cached = false;
  KrObjectList* list = entry != nullptr ? static_cast<KrObjectList*>(entry->record) : nullptr;
  if (list != nullptr) {
    cached = true;
  } else {
    list = ViewerReadRecordPage(view, wanted, &cached);
  }
  if (list == nullptr) return nullptr;
  if (entry != nullptr && entry->record == nullptr) entry->record = list;
  if (shown != nullptr && shown != list && (strip == nullptr || strip->holding(shown) == nullptr)) {
    delete shown;
  }
  // The tiles of the old page show nothing of this one.
  ViewerInvalidateTiles(view);
  view->m_pPageRecord = list;
  view->m_pPageDocument = nullptr;
  view->m_nCurPage = wanted;
  view->m_nPageCount = count;
  // A page carrying a cell grid is shown through the view's sheet window,
  // from its first cell (a workbook's page is as large as its cells).
  ViewerGridBindPage(view, list, model);
  view->m_nPageW = list->width;
  view->m_nPageH = list->height;
  if (PageCacheEntry* sizes = PageCache::entry(view, wanted)) {
    sizes->nPageTwipsW = list->width;
    sizes->nPageTwipsH = list->height;
  }
  // The strip's fit zoom is the largest page's seen so far; a page larger
  // than all before makes the cached images of the old fit zoom stale.
  if (view->m_pLayout != nullptr &&
      view->m_pLayout->trackPageExtent(list->width, list->height, view->m_nResX, view->m_nResY)) {
    view->m_pLayout->dropStaleCache();
  }
  ViewerResetPageState(view, 0);
  model->resetState();
  if (ViewerGridIsActive(view)) ViewerGridApplyOrigin(view);
  if (!cached && !InPrintMode(view) && ViewerGetPaintSettings()->nJobKind != 8194) {
    PageCache::storeRecord(view, list, wanted, nullptr);
  }
  PageCache::evictFar(view, wanted);
  *page = wanted;
  return list;
}

// ---- The seams of the other viewer areas.

int32_t ViewerBuildRecordView(void* model, const uint8_t* data, int32_t length) {
  if (model == nullptr || data == nullptr || length <= 0) return 0;
  auto* doc = static_cast<KrRecordView*>(model);
  KrMemStream stream(const_cast<uint8_t*>(data), length);
  doc->readDocument(&stream, static_cast<uint32_t>(length));
  return 1;
}

int32_t ViewerModelObjectLists(KrDocView* view, KrObjectList** lists, int32_t capacity) {
  KrRecordView* model = Model(view);
  if (model == nullptr || lists == nullptr || capacity <= 0) return 0;
  if (model->sharedListCount() == 0) model->loadSharedLists();
  int32_t n = model->sharedListCount();
  if (n > capacity) n = capacity;
  for (int32_t i = 0; i < n; ++i) lists[i] = model->sharedListAt(i);
  return n;
}

void ViewerResetRecordMarks(KrDocView* view, void* record) {
  if (record == nullptr) return;
  // The marks belong to the page; the document only keeps the position.
  KrPageTextClearMarks(const_cast<KrRecordView*>(ViewerGetRecordDocument(view)),
                       static_cast<KrObjectList*>(record));
}

const KrRecordView* ViewerGetRecordDocument(KrDocView* view) {
  if (view == nullptr) return nullptr;
  if (view->m_pPageDocument != nullptr) return view->m_pPageDocument;
  return static_cast<const KrRecordView*>(view->m_pDocModel);
}
