#include "viewer/engine/KrEngineStartup.h"

#include <dlfcn.h>

#include <cstring>

#include "common/context/KibTry.h"
#include "common/records/KrDocumentMemoryCopy.h"
#include "common/context/KrEventQueue.h"
#include "common/context/KrHeap.h"
#include "font/FontEngine.h"
#include "font/KrFontTextMeasurer.h"
#include "graphics/shape/KrShapeImagePictures.h"
#include "html/HtmlSource.h"
#include "image/ImagePackageProbe.h"
#include "image/metafile/MetafileLoad.h"
#include "hwp/HwpImporter.h"
#include "kwp/slides/KwpSlidePlaceholder.h"
#include "kwp/model/caret/KwpViewState.h"
#include "officex/docx/DocxLoader.h"
#include "ppt/PptLoadEntry.h"
#include "pdf/PdfOperatorTable.h"
#include "platform/BSettings.h"
#include "rtf/RtfImporter.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/seams/ChartTagTable.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/window/xlsCellTouchItems.h"
#include "sheet/window/xlsNameBox.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/ZipWorkerHooks.h"
#include "thread/KrEngineLoopThread.h"
#include "thread/KrThreadManager.h"
#include "viewer/dispatch/DispatchEngineEvent.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "graphics/raster/KrBitmapTransformerAgg.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/jobs/KrDispatchObserver.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/engine/KrPdfObjects.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/sheet/SheetResultNotice.h"
#include "viewer/screen/extent/ViewerDocView.h"
#include "viewer/sheet/ViewerDocumentCharts.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/services/ViewerServices.h"
#include "word/DocFilter.h"

namespace {

// IInitialize record (44 bytes).
constexpr size_t kScreenWidth = 8;
constexpr size_t kScreenHeight = 12;
constexpr size_t kUseBookmark = 16;
constexpr size_t kBookmarkType = 20;
constexpr size_t kScrollType = 24;
constexpr size_t kFrameBufferSwap = 28;
constexpr size_t kFurtherValue = 32;
constexpr size_t kResolution = 36;
constexpr size_t kFurtherByte = 40;

constexpr uint32_t kMinimumMemory = 1048576;

void RunQueuedCommand(KrEngineContext* context, KrEngineCommand* command, KrThreadState* record) {
  KrNotifyDispatchObserver(command);
  DispatchEngineEvent(context, command, record);
  KrRenderAfterCommand(context, command);
}

// Raised inside start-up, the failure lands in the start-up frame.
[[noreturn]] void FailStartup(KrEngineContext* ctx) { KibRaise(ctx, -1); }

void ReleaseHeap() {
  KrReleaseFileLayer();
  KrAuxRelease();
  KrHeapReleaseMainPool();
  KrFreeLargePool();
  KrFreeSmallPool();
  KrHeapDestroy();
}

void StartupBody(KrEngineContext* ctx, const void* event, int64_t budget) {
  const int32_t width = KrGetI32(event, kScreenWidth);
  const int32_t height = KrGetI32(event, kScreenHeight);
  ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = width;
  ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = height;
  ctx->m_nColorDepth = 16;
  ctx->m_nStartupByte = KrGetU8(event, kFurtherByte);
  const int32_t dpi = KrGetI32(event, kResolution);
  const uint16_t resolution = dpi == 0 ? 200 : static_cast<uint16_t>(dpi & 0xFFFF);
  ctx->m_nDeviceResolution = resolution;
  ctx->m_nResolution = resolution;

  KrHeapCreate();
  KrCreateLargePool();
  KrCreateSmallPool();
  if (!ctx->m_pHeap || !ctx->m_heapSettings.largePool || !ctx->m_heapSettings.smallPool) {
    FailStartup(ctx);
  }
  ctx->m_pHeap->limit = static_cast<int32_t>(budget);

  if (!ViewerInitContextDefaults()) FailStartup(ctx);
  KrSetCommandRunner(RunQueuedCommand);

  ctx->m_bClosePending = 0;
  ctx->m_bStatusPending = 0;
  ctx->m_nUseBookmark = KrGetU8(event, kUseBookmark);
  ctx->m_nScrollType = KrGetU16(event, kScrollType);
  const int32_t bookmarkType = KrGetI32(event, kBookmarkType);
  ctx->m_nBookmarkType = bookmarkType == 0 ? 1 : bookmarkType;
  ctx->m_nStartupValue = KrGetI32(event, kFurtherValue);

  if (!FontEngine::Get()) FailStartup(ctx);

  ctx->m_status = {};
  ctx->m_status.nDocumentState = 4096;
  ctx->m_status.nSearchState = 8192;
  ctx->m_status.nPrintState = 12288;
  ctx->m_status.nActivity = 16384;

  ctx->m_nViewerSettingA = 25;
  ctx->m_nViewerSettingB = 3;
  ctx->m_nViewerSettingC = 65;
  ctx->m_bViewerSettingC = 1;
  ctx->m_nMakeThumbnailPages = 100;
  ctx->m_nFrameBufferSwap = KrGetI32(event, kFrameBufferSwap);
  // The thumbnail strip stays off until the host switches thumbnail making
  // on (the viewer properties' bMakeThumbnailImage).
  ctx->m_bThumbnailsEnabled = 0;
  ctx->m_nMaxThumbnailPage = ctx->m_nMakeThumbnailPages;
  std::memset(&ctx->m_ThumbRequest, 0, sizeof ctx->m_ThumbRequest);
}

// Hands the job thread the engine API's view and output operations.
void InstallEngineJobHooks() {
  KrEngineJobHooks hooks;
  hooks.clearRunState = KrClearRunState;
  hooks.exportPdfJob = KrExportPdfJob;
  hooks.printJob = KrPrintJob;
  hooks.requestPrintOutput = KrRequestPrintOutput;
  hooks.makePageThumbnail = KrMakePageThumbnail;
  hooks.runMatchList = KrRunMatchList;
  hooks.setZoom = KrSetZoom;
  hooks.preparePage = KrPreparePage;
  KrInstallEngineJobHooks(hooks);
}

}  // namespace

int32_t KrEngineStartup(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !event) return -256;
  const uint32_t memory = BGetAvailableMemSize();
  if (memory < kMinimumMemory || KrGetI32(event, kScreenWidth) <= 9 ||
      KrGetI32(event, kScreenHeight) <= 9 || ctx->m_pHeap) {
    NotifyHostStartup(0, callback);
    return -256;
  }
  // The subsystems' parts of the context and their hooks, then the parts
  // themselves through init().
  KwpViewState::install();
  PdfOperatorTable::install();
  ChartTagTable::install();
  xlsChartDrawing::installSheetHooks();
  ViewerInstallDocumentCharts();
  SheetInstallResultNotice();
  SheetSetClipFolderHook([](const char* folder, int32_t mode) { PostSetPermission(folder, mode, 1); });
  xlsNameBox::setSender([](const char* text) { PostSetNameBoxText(text); });
  xlsPainter::setHostDateTexts(
      [](char* buffer, int32_t year, int32_t month, int32_t day) {
        return PostGetSystemLongDate(buffer, year, month, day);
      },
      // The host's time form takes the hour and the minute.
      [](char* buffer, int32_t hour, int32_t minute, int32_t) { return PostGetSystemTime(buffer, hour, minute); });
  xlsCellItem::setDataRangeSenders([](const int32_t* range) { PostSetDataRange(range); },
                                   [] { PostEndDataRange(); });
  ZipInstallWorkerHooks();
  KwpSetPromptStringSource(PostGetResString);
  // The container readers' long loops give the turn on like the other engine
  // loops; off the engine threads the check returns at once.
  KrSetContainerTimeCheck(KrCheckTimeSlice);
  KrSetContainerTimeSpent(KrTimeSliceSpent);
  MetafileInstallImageHooks();
  KrInstallBitmapTransformer();
  KrShapeInstallImagePictures();
  KrFontInstallTextMeasurer();
  ImageInstallPackageProbe();
  HtmlInstallReader();
  HwpInstallReader();
  DocInstallReader();
  DocxInstallReader();
  PptInstallReader();
  RtfInstallReader();
  InstallEngineJobHooks();
  KrDispatchInstallJobHooks();
  ViewerInstallSheetScreenExtent(ViewerSheetScreenExtent);
  ctx->init(callback);
  int64_t budget = memory;
  KrHeapInit(budget);

  bool failed = false;
  // The start-up frame: a raise (or KrTerminate) anywhere below ends the
  // start-up with everything it made released again.
  const int32_t unwound = KrWithRecoveryPoint([&] {
    KIB_TRY(ctx) { StartupBody(ctx, event, budget); }
    KIB_CATCH(failure) {
      (void)failure;
      failed = true;
    }
  });
  if (failed || unwound != 0) {
    const bool pools =
        ctx->m_pHeap && ctx->m_heapSettings.largePool && ctx->m_heapSettings.smallPool;
    const int32_t code = pools ? -8 : -9;
    KrEngineFinalize();
    ReleaseHeap();
    NotifyHostStartup(code, callback);
    return -256;
  }
  NotifyHostStartup(1, callback);
  return 1;
}

void KrEngineFinalize() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return;
  KrQueueClear();
  if (KrIsOnHostSide()) {
    for (int slot = 0; slot < 3; ++slot) KrStopWorkerThread(slot, 3);
  }
  if (ctx->m_bStarted) {
    KrThreadManagerTeardown(KrContextThreadManager(ctx));
    ctx->m_bStarted = 0;
  }
  ctx->m_nStartupValue = 0;
  FontEngine::Release(FontEngine::Current());
  ctx->m_pFontEngine = nullptr;
  // A document the host did not close goes with the heap: its loading
  // session must not stay registered, pointing into released memory.
  KwpSession::release();
  // And the sheet frame with its workbook (a sheet document's, or the one
  // made for a document's charts).
  ViewerReleaseSheetDocument(ctx->m_pDocument);
  // And a sheet copy made since the last close, which lives in that heap.
  xlsClipboard::clear();
  // A PDF viewer and an export target left by a document the host did not
  // close go before the heap that holds them.
  KrReleasePdfObjects();
  ctx->m_pDocument = nullptr;
  ViewerForgetProperties(ctx);
  ViewerForgetPaintSettings(ctx);
  if (ctx->m_pHeap) ReleaseHeap();
  ctx->m_status = {};
  KrCleanEngineTempFolder();
  // The maker's render library, when the host has loaded it, is told last.
  using FinalFn = void (*)();
  if (auto final = reinterpret_cast<FinalFn>(dlsym(RTLD_DEFAULT, "finalExtRenderEngine"))) {
    final();
  }
}

namespace {
int32_t NoHostAnswer(void*, intptr_t, void*) { return 0; }
}  // namespace

int32_t KrGetTotalPages(const char* path, const char* password) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  if (!KrHostPathFits(path)) return 0;
  bool started = false;
  if (!ctx->m_pHeap || !FontEngine::Current()) {
    uint8_t event[44] = {};
    KrPutI32(event, 8, 100);
    KrPutI32(event, 12, 100);
    if (KrEngineStartup(event, NoHostAnswer) != 1) return 0;
    started = true;
  }
  const int32_t result = KrCountTotalPages(path, password);
  if (started) KrEngineFinalize();
  return result;
}
