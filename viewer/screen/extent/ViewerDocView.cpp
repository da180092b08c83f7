// The view record's set-up at open, its slide-show reset, the resolution
// change and the viewer's part of engine start-up.
#include "viewer/screen/extent/ViewerDocView.h"

#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrDocumentAccess.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "common/services/KrUnits.h"
#include "font/FontEngine.h"
#include "font/KrBidi.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpEnvState.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "thread/KrThreadManager.h"
#include "viewer/host/HostThreadRecord.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrDocumentViewState.h"
#include "viewer/state/KrFileKind.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"

namespace {

using ViewTypedArray = KrTypedArray<int32_t>;

// The record's allocations are not tested one by one: a refusal ends the
// open through the opener's recovery frame.
[[noreturn]] void OutOfMemory() {
  KrEngineContext* ctx = KrGetContext();
  KibRaise(ctx, -1);
}

template <class T>
T* Require(T* p) {
  if (!p) OutOfMemory();
  return p;
}

KrPainter* NewPainter() {
  try {
    return new KrPainter();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The document's page bitmap is the view's second screen image, the page (or
// slide) image it paints into.
void* PageBitmapOf(KrDocView* view) {
  KrDib* image = view != nullptr ? view->m_dibScreen2.pDib : nullptr;
  return image != nullptr && image->bits() != nullptr ? image : nullptr;
}

void* PixelsOf(void* bitmap, int32_t* bytes) {
  auto* image = static_cast<KrDib*>(bitmap);
  *bytes = image->imageSize();
  return image->bits();
}

// The view keeps one page image, the last page it rendered whole. A PDF
// document, or a workbook shown as sheets (view flag bit 1 clear), replaces
// it on every page load; nothing is replaced while an operation is pending.
bool PageImagesOf(KrDocView* view, int64_t* bytes) {
  const KrDib* image = view->m_pFinishedPage;
  *bytes = image != nullptr && image->bits() != nullptr ? image->imageSize() : 0;
  if (view->m_nPending != 0) return false;
  const int32_t format = KrGetFileFormat();
  return format == 12 || ((format == 10 || format == 19) && (view->m_wFlags & 0x0002) == 0);
}

}  // namespace

void ViewerInstallDocumentBitmap() {
  static const KrDocumentBitmapHooks kHooks = {PageBitmapOf, PixelsOf, PageImagesOf};
  KrSetDocumentBitmapHooks(&kHooks);
}

void ViewerInitDocView(KrDocView* view) {
  if (!view) return;
  KrEngineContext* ctx = KrGetContext();
  ViewerProperties* props = ViewerGetProperties();
  // The record starts from its field defaults: zero, except the start values
  // of the event core's own words. Who allocated it stays recorded, so a
  // failure below still frees the block.
  const uint8_t engineOwned = view->m_bEngineOwned;
  *view = KrDocView{};
  view->m_bEngineOwned = engineOwned;
  view->m_bViewInitDone = 1;

  const int16_t resolution = static_cast<int16_t>(KrGetEngineSetting());
  view->m_nResX = view->m_nResY = resolution;
  view->m_nZoom = 5000;
  view->m_nZoomStep = 2500;
  view->m_nPrevZoom = 5000;
  view->m_wFlags = view->m_wSavedFlags = 9;
  view->m_wDocKind = ViewerGetFileKindState()->docKind;
  view->m_nRotation = 0;
  view->m_pPrintImage = nullptr;
  view->m_bDocKindByte = 1;

  view->m_pPainter = Require(NewPainter());
  view->m_rcMark = KrRect(-1, -1, -1, -1);

  view->m_pFontEngine = FontEngine::Current();
  for (int i = 0; i < 3; ++i) view->m_nPersistent[i] = props->nPersistent[i];
  view->nBookmarkCount = view->nBookmarkIndex = 0;
  view->m_bAltView = view->m_bPageImageMode = 0;
  view->m_pObjList = nullptr;
  view->m_nObjCount = 0;
  view->m_bShowPage = 1;

  view->m_pLayout = ViewerNewContinuousLayout(view, ctx);
  view->m_pPageTable = nullptr;
  view->m_nPageTableCount = 0;
  view->m_nModeWord = -1;
  view->m_bModeByte = 1;

  // A spreadsheet outside the alternate display mode keeps the all-zero
  // invalid rectangle; every other document starts with the empty one.
  const int32_t format = KrGetFileFormat();
  view->m_nViewKind = 0;
  if (!((format == 10 || format == 19) && !(view->m_wFlags & kDocViewAltMode))) {
    view->m_rcInvalid = KrRect();
    view->m_bInvalidFlag = view->m_bRefreshPending = 0;
  } else {
    view->m_rcInvalid = KrRect(0, 0, 0, 0);
  }

  ResetRtlScratch();

  view->m_nDefaultZoom = 7500;
  view->m_nDefaultZoomAux[0] = view->m_nDefaultZoomAux[1] = 0;
  view->m_nScaleWord = -1;
  view->m_fScale = -1.0f;
  view->m_nScaleAux = 0;
  view->m_rcView = KrRect(0, 0, 0, 0);
  view->m_nViewRectWord = 0;

  props->nProgress[0] = props->nProgress[1] = 0;

  const KrRect visible(0, 0, KrGetRotatedScreenWidth(0), KrGetRotatedScreenHeight(0));
  view->m_pPageGrid = Require(new TileGrid(0, 0, 0, KrRect(0, 0, 0, 0), visible));

  view->m_pCounter =
      Require(static_cast<int32_t*>(KrMalloc(static_cast<int32_t>(sizeof(int32_t)))));
  *view->m_pCounter = 0;
  view->m_nTouchX = view->m_nTouchY = -1;
  view->m_nTouchAux = 0;

  ViewerBuildFontList(view);

  if (!view->m_pTypedArray) {
    void* block = Require(KrMalloc(static_cast<int32_t>(sizeof(ViewTypedArray))));
    view->m_pTypedArray = new (block) ViewTypedArray();
  }

  ViewerResetSlideShowObjects(view);
}

void ViewerResetSlideShowObjects(KrDocView* view) {
  if (!view) return;
  view->m_bFitRequest = 0;
  view->m_bPlay = 0;
  view->m_nRequestW = view->m_nRequestH = 0;
  for (int32_t& word : view->m_nSlideWords) word = 0;
  for (KrDocView::SlideShowObject*& object : view->m_pSlideShow) {
    delete object;
    object = nullptr;
  }
}

void ViewerReleaseViewRecord(KrDocView* view) {
  if (!view) return;
  ViewerResetSlideShowObjects(view);
  ViewerFreeRenderBuffer(view);
  ViewerResizePageCache(view, 0);
  delete view->m_pPainter;
  view->m_pPainter = nullptr;
  delete view->m_pPageGrid;
  view->m_pPageGrid = nullptr;
  if (view->m_pLayout) ViewerDeleteContinuousLayout(view->m_pLayout);
  view->m_pLayout = nullptr;
  if (view->m_pCounter) KrFree(view->m_pCounter);
  view->m_pCounter = nullptr;
  ViewerFreeMarks(view);
  FocusFree(view);
  if (view->m_pTypedArray) {
    auto* array = static_cast<ViewTypedArray*>(view->m_pTypedArray);
    array->~ViewTypedArray();
    KrFree(array);
    view->m_pTypedArray = nullptr;
  }
  delete view->m_pAnchorName;
  view->m_pAnchorName = nullptr;
  // The target the last hyperlink tap left.
  if (view->m_pLinkTarget) KrFree(view->m_pLinkTarget);
  view->m_pLinkTarget = nullptr;
  view->m_nLinkTargetLength = 0;
  view->m_nLastLink = -1;
  // The set-up built it, so it goes with the record: a record made and
  // released again without the full teardown lost its names.
  ViewerFreeFontList(view);
  view->m_bViewInitDone = 0;
}

void ViewerSetResolution(int16_t resolution, int32_t sheetValue) {
  KrEngineContext* ctx = KrGetContext();
  KrDocView* view = ctx ? ctx->m_pDocument : nullptr;
  const int32_t kind = view ? view->m_nViewKind : 0;
  if (kind == 2) SheetPainterNotifyResolution(sheetValue);
  // A resolution of 0 or less would divide by zero in every unit
  // conversion: the engine and the view keep the previous one.
  if (resolution <= 0) return;
  KrSetEngineSetting(resolution);
  if (!view) return;
  view->m_nResX = view->m_nResY = resolution;
  if (kind == 1 || kind == 3) {
    if (ctx->m_pEnvState) ctx->m_pEnvState->setResolution(resolution);
  }
  if (kind == 2) SheetPainterSetResolution(resolution, sheetValue);
}

int32_t ViewerInitContextDefaults() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  // The host's thread record: the context's own, registered for this thread,
  // which holds the engine's turn from here on.
  if (!KrContextThreadManager(ctx)->m_pOwner && !KrThreadManagerInit(KrContextThreadManager(ctx), ctx)) {
    return 0;
  }
  ViewerResetProperties();
  ViewerResetPaintSettings();
  ViewerInstallDocumentBitmap();
  ctx->m_nDocumentBgColour = 0xFFFFFF;
  ctx->m_nDocumentTextColour = 0;
  ctx->m_status.nSearchState = 0;
  ctx->m_docOptions.nPageCount = 0;
  ctx->m_docOptions.nFileFormat = 0;
  ctx->m_docOptions.szPath[0] = '\0';
  ctx->m_docOptions.nHostFormatCode = 0;
  ctx->m_docOptions.nWords[0] = 180;
  ctx->m_docOptions.nWords[1] = 100;
  ctx->m_docOptions.nWords[2] = 3;
  ctx->m_docOptions.nHalf = 100;
  ViewerGetFileKindState()->docKind = 0;
  ctx->m_bStarted = 1;
  return 1;
}
