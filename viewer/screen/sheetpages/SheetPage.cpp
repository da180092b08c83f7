#include "viewer/screen/sheetpages/SheetPage.h"

#include "viewer/screen/extent/RecordNeeds.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "kwp/records/KrObjectList.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocumentType.h"
#include "viewer/screen/sheetpages/SheetViewHost.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"

namespace {

void ReleasePageList(void* list) { delete static_cast<KrObjectList*>(list); }

}  // namespace

bool ViewerIsSheetKind(int32_t kind) {
  const int32_t k = kind & 0x0FFF;
  return k == 2;
}

bool ViewerHasSheetDocument(const KrDocView* view) {
  xlsFrame* frame = GetSheetFrame();
  return view != nullptr && frame != nullptr && view->m_pLoaded == frame;
}

int32_t ViewerLoadSheetDocument(KrDocView* view, const char* path) {
  if (view == nullptr || path == nullptr) return 0;
  ViewerReleaseSheetDocument(view);
  SheetPageRequest request;
  // A comma-separated file is read as a workbook of one sheet.
  char ext[8] = {};
  const bool csv = KrGetFileExtensionLower(path, ext) && std::strcmp(ext, ".csv") == 0;
  if ((csv ? OpenCsvDocument(path, &request) : OpenSheetDocument(path, 1, &request)) != 1) return 0;
  view->m_nDocumentClass = 2;
  view->m_pLoaded = GetSheetFrame();
  view->m_nPageCount = request.pageCount;
  // The first page's size, for the first display's fit.
  view->m_nPageW = view->m_nSheetPageW = request.pageWidthTwips;
  view->m_nPageH = view->m_nSheetPageH = request.pageHeightTwips;
  // Format 10 for an XLS workbook, 19 for an XLSX one.
  KrSetFileFormat(GetSheetFrame()->getXlsBook() != nullptr ? 10 : 19);
  return 1;
}

int32_t ViewerOpenSheetInPlace(KrDocView* view, const char* path) {
  xlsFrame* frame = GetSheetFrame();
  if (view == nullptr || path == nullptr || !ViewerHasSheetDocument(view)) return 0;
  // The open replaces the frame's page list, which the view borrows.
  void* const kept = view->m_pPageRecord;
  if (kept != nullptr && kept == frame->getPageObject()) view->m_pPageRecord = nullptr;
  SheetPageRequest request;
  if (OpenSheetDocumentEx(path, 1, &request) != 1) {
    view->m_pPageRecord = kept;
    return 0;
  }
  for (int32_t page = 1; page <= view->m_nPageCount; ++page) PageCache::freePage(view, page, 0);
  view->m_pLoaded = GetSheetFrame();
  view->m_nPageCount = request.pageCount;
  view->m_nCurPage = 0;
  KrSetFileFormat(19);
  KrSetPageCount(request.pageCount);
  if (view->m_nPageTableCount < request.pageCount) ViewerResizePageCache(view, request.pageCount);
  return ViewerSelectSheet(view, 1) == 1 ? 1 : 0;
}

namespace {

// ViewerRenderSheetPage, with the frame's status when the page cannot be
// opened.
void* RenderSheetPage(KrDocView* view, int32_t* page, int32_t* status) {
  xlsFrame* frame = GetSheetFrame();
  if (view == nullptr || page == nullptr || frame == nullptr) return nullptr;
  SheetPageRequest request;
  const int32_t count = frame->getVisibleSheetCount();
  int32_t wanted = *page < 1 ? 1 : (*page > count ? count : *page);
  if (OpenSheetDocument(frame->getDocumentPath().c_str(), wanted, &request) != 1) {
    *status = request.status;
    return nullptr;
  }
  auto* list = new KrObjectList();
  auto* record = new SheetPageRecord();
  if (list == nullptr || record == nullptr) {
    delete list;
    delete record;
    return nullptr;
  }
  record->page = wanted;
  record->w = request.pageWidthTwips;
  record->h = request.pageHeightTwips;
  list->width = request.pageWidthTwips;
  list->height = request.pageHeightTwips;
  list->pageCount = count;
  if (!list->append(record)) {
    delete list;
    return nullptr;
  }
  // The frame keeps the page list; the view borrows it.
  if (view->m_pPageRecord == frame->getPageObject()) view->m_pPageRecord = nullptr;
  frame->attachPageObject(list, ReleasePageList);
  *page = wanted;
  view->m_pPageRecord = list;
  view->m_nCurPage = wanted;
  view->m_nPageCount = count;
  view->m_nPageW = view->m_nSheetPageW = list->width;
  view->m_nPageH = view->m_nSheetPageH = list->height;
  // The rows and columns the viewer scrolls over on this sheet.
  int32_t rows = 0, cols = 0;
  if (frame->checkMaxRC2Doc(&rows, &cols) == 1) {
    view->m_nSheetRows = rows;
    view->m_nSheetCols = cols;
  }
  KrSetPageCount(count);
  if (view->m_nPageTableCount < count) ViewerResizePageCache(view, count);
  return list;
}

}  // namespace

void ViewerSheetPaintScale(const KrDocView* view, xlsFrame* frame, int32_t* resX, int32_t* resY,
                           int32_t* zoom) {
  *resX = frame->getResolution() > 0 ? frame->getResolution() : view->m_nResX > 0 ? view->m_nResX : 96;
  *resY = frame->getResolution() > 0 ? frame->getResolution() : view->m_nResY > 0 ? view->m_nResY : *resX;
  *zoom = view->m_nZoom > 0 ? view->m_nZoom : 10000;
}

bool ViewerSheetScreenExtent(KrDocView* view, int32_t zoom, int32_t* width, int32_t* height) {
  xlsFrame* frame = GetSheetFrame();
  if (!ViewerHasSheetDocument(view) || frame == nullptr || view->m_nCurPage < 1) return false;
  int32_t resX = 0, resY = 0, viewZoom = 0;
  ViewerSheetPaintScale(view, frame, &resX, &resY, &viewZoom);
  int64_t w = 0, h = 0;
  if (!frame->screenExtent(view->m_nCurPage, resX, resY, zoom > 0 ? zoom : viewZoom, &w, &h)) return false;
  *width = static_cast<int32_t>(std::clamp<int64_t>(w, 0, INT32_MAX / 2));
  *height = static_cast<int32_t>(std::clamp<int64_t>(h, 0, INT32_MAX / 2));
  return true;
}

void* ViewerRenderSheetPage(KrDocView* view, int32_t* page) {
  int32_t status = 0;
  return RenderSheetPage(view, page, &status);
}

void ViewerPaintSheetRecord(KrDocView* view, const KrDrawRecord* record) {
  const auto* sheet = dynamic_cast<const SheetPageRecord*>(record);
  xlsFrame* frame = GetSheetFrame();
  if (view == nullptr || sheet == nullptr || frame == nullptr || view->m_pPainter == nullptr)
    return;
  int32_t resX = 0, resY = 0, zoom = 0;
  ViewerSheetPaintScale(view, frame, &resX, &resY, &zoom);
  // A tile is a piece of the page image; the screen itself keeps a sheet's
  // frozen panes in place while it scrolls.
  const bool tile = view->m_nViewKind == 5 && view->m_bPageImageMode == 0;
  if (tile) {
    frame->paintPage(sheet->page, view->m_pPainter, resX, resY, zoom, -view->m_nScrollX, -view->m_nScrollY,
                     nullptr);
  } else {
    // The screen goes where the active cell went.
    int32_t width = 0, height = 0;
    if (KrDib* target = view->m_pPainter->m_pTarget) target->size(&width, &height);
    xlsHostView screen;
    screen.page = sheet->page;
    screen.dpiX = resX;
    screen.dpiY = resY;
    screen.zoom = zoom;
    screen.scrollX = view->m_nScrollX;
    screen.scrollY = view->m_nScrollY;
    if (frame->followActiveCell(&screen, width, height)) {
      view->m_nScrollX = screen.scrollX;
      view->m_nScrollY = screen.scrollY;
    }
    frame->paintScreen(sheet->page, view->m_pPainter, resX, resY, zoom, view->m_nScrollX, view->m_nScrollY,
                       nullptr);
  }
}

int32_t ViewerSelectSheet(KrDocView* view, int32_t page) {
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr) return 0;
  KrEngineContext* ctx = KrGetContext();
  const int32_t count = frame->getVisibleSheetCount();
  // The largest page number asks for the first sheet (see below).
  if (view == nullptr || !ViewerHasSheetDocument(view) || page < 1 ||
      (page > count && page != kSheetFirstPageRequest)) {
    if (ctx != nullptr) ctx->m_nLoadError = ctx->m_nOpenResult = 0;
    return 0;
  }
  // A picture being cropped on the sheet left keeps its crop.
  if (frame->isCropMode() != 0) {
    frame->setCropMode(false);
    frame->finishCrop(true);
  }
  if (page == frame->getCurrentPage() && view->m_nCurPage == page && view->m_pPageRecord != nullptr)
    return 1;
  // A page past the workbook's sheets wraps to the first.
  if (page > count) page = 1;
  // The active pane's selection: its current range (none: the first cell).
  xlsRange kept(0, 0, 0, 0);
  if (const xlsSelection* selection = frame->getSelection()) {
    if (const xlsRange* range = selection->getActiveRange()) kept = *range;
  }
  int32_t wanted = page;
  int32_t status = 0;
  if (RenderSheetPage(view, &wanted, &status) == nullptr || wanted != page) {
    // The frame refused the sheet: its status is the load status.
    if (ctx != nullptr && status != 0) ctx->m_nLoadError = status;
    return status;
  }
  const xlsSheetActivation activation = frame->activation();
  if (frame->viewState().compactMode == 0) {
    // The sheet view starts over for the sheet now shown, at the screen's size.
    SheetResetView(view, KrGetScreenWidth(), KrGetScreenHeight(), activation.loadState, activation.redraw, 0, 0);
  } else if (xlsSelection* selection = frame->getSelection()) {
    // The compact view stays as it is and selects on the new sheet what was
    // selected on the old one.
    selection->select(kept.row1, kept.col1, kept.row2, kept.col2, kept.row1, kept.col1);
  }
  if (activation.recalc != 0) frame->recalculate();
  // The sheet is current (the page open made it so): the view takes its
  // used rows and columns (the page open stored them) and its extent, and
  // shows it from its first row and column.
  ViewerUpdatePageExtent(view);
  view->m_nScrollX = view->m_nScrollY = 0;
  view->m_nCurPage = page;
  ViewerResetPageState(view, 0);
  view->m_nFindWords[0] = view->m_nFindWords[1] = 0;
  return 1;
}

// The page move of a sheet document is the sheet switch.
int32_t SheetGotoPage(KrDocView* view, int32_t page) { return ViewerSelectSheet(view, page); }

int32_t SheetSetResolution(int32_t resolution, KrDocView* view) {
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr || (view != nullptr && !ViewerHasSheetDocument(view))) return 0;
  frame->setResolution(resolution);
  // The sheet view lays the sheet out again at the new resolution.
  if (xlsSheetView* sheetView = frame->getSheetView()) sheetView->resetMergeLayout();
  return 1;
}

int32_t ViewerReadNextSheet(KrDocView* view) {
  if (!ViewerHasSheetDocument(view) || GetSheetFrame()->isLoadStopped()) return 0;
  return GetSheetFrame()->readNextSheet();
}

bool ViewerSheetsPending(const KrDocView* view) {
  return ViewerHasSheetDocument(view) && !GetSheetFrame()->isAllVisibleSheetsRead();
}

void ViewerReleaseSheetDocument(KrDocView* view) {
  xlsFrame* frame = GetSheetFrame();
  if (view != nullptr && frame != nullptr && view->m_pPageRecord != nullptr &&
      view->m_pPageRecord == frame->getPageObject()) {
    view->m_pPageRecord = nullptr;
  }
  if (view != nullptr && view->m_pLoaded != nullptr && view->m_pLoaded == frame)
    view->m_pLoaded = nullptr;
  CloseSheetFrame();
}

// The document kinds that keep a sheet frame (a workbook, or the frame made
// for a word document's or a presentation's charts) let it go at their close.
void ViewerReleaseSheetFrame() { ViewerReleaseSheetDocument(KrGetDocument()); }
