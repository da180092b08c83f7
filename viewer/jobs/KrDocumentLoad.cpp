#include "viewer/jobs/KrDocumentLoad.h"

#include <atomic>
#include <cstring>
#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "font/FontEngine.h"
#include "platform/BSettings.h"
#include "ppt/PptLoadEntry.h"
#include "sheet/frame/xlsFrame.h"
#include "storage/KrDecryptContext.h"
#include "viewer/screen/session/DocLoadSession.h"
#include "viewer/events/KrDispatcherPosts_p.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrDocumentType.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrFileKind.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/jobs/ViewerBinding.h"
#include "viewer/screen/extent/ViewerDocView.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/services/ViewerServices.h"
#include "viewer/jobs/KrJobHooks_p.h"

namespace {

constexpr int32_t kOpenIdle = 4096;
constexpr int32_t kOpening = 4097;
constexpr int32_t kLoading = 4098;
constexpr int32_t kFinished = 4100;
constexpr int32_t kNoCount = 0x7FFFFFFF;
constexpr uint16_t kOpenFlagBit5 = 0x20;

std::atomic<KrOpenStateObserver> g_observer{nullptr};

void SetOpenState(KrEngineContext* ctx, int32_t state) {
  ctx->m_status.nDocumentState = state;
  if (KrOpenStateObserver observer = g_observer.load(std::memory_order_acquire)) observer(state);
}

// Kinds that go the word-processor (and markup) road.
bool IsWordKind(int32_t kind) {
  return kind == 1 || kind == 4097 || kind == 4100 || kind == 4 || kind == 32;
}

void SetHeapLoading(KrEngineContext* ctx, bool on) {
  if (ctx->m_pHeap) ctx->m_pHeap->busy = on ? 1u : 0u;
}

// The 12-byte record through which the host's timer drives a load.
void PostTimerEngineCall(KrEventProcessFn callback, int32_t argument, int32_t progress) {
  kr_handlers::Command<12> record(0, 46, callback);
  PostDeferredEngineCall(record.get(), argument, 3, progress);
}

// The reset before a load: state words, result words, page range.
void ResetLoadState(KrEngineContext* ctx) {
  std::memset(ctx->m_nJobState, 0, sizeof ctx->m_nJobState);
  for (int32_t& word : ctx->m_nPageRange) word = -1;
  ctx->m_status.nSearchState = 8192;
  ctx->m_status.nPrintState = 12288;
  ctx->m_status.nActivity = 16384;
  SetOpenState(ctx, kOpening);
  ctx->m_nOpenResult = 1;
  ctx->m_nLoadError = 1;
  ctx->m_bPageImageMode = 0;
  if (ctx->m_nSavedScreenWidth > 0 && ctx->m_nSavedScreenHeight > 0) {
    ctx->m_nCurScreenWidth = ctx->m_nSavedScreenWidth;
    ctx->m_nCurScreenHeight = ctx->m_nSavedScreenHeight;
  } else {
    ctx->m_nSavedScreenWidth = ctx->m_nCurScreenWidth;
    ctx->m_nSavedScreenHeight = ctx->m_nCurScreenHeight;
  }
  ctx->m_bProgressiveLoading = 0;
}

// Frees the current document when the load commands made it; a lent one is
// only forgotten.
void DropDocument(KrEngineContext* ctx) {
  KrDocView* doc = ctx->m_pDocument;
  if (!doc) return;
  ViewerReleaseDocument(doc);
  ctx->m_pDocument = nullptr;
  if (doc->m_bEngineOwned) {
    doc->~KrDocView();
    KrFree(doc);
  }
}

// The view record of the document being opened. It is registered (and
// marked as the engine's) before it is filled, so that when filling it
// raises, the failure exit frees it with whatever it holds by then.
KrDocView* NewDocument(KrEngineContext* ctx) {
  void* block = KrMalloc(static_cast<int32_t>(sizeof(KrDocView)));
  if (!block) return nullptr;
  auto* doc = new (block) KrDocView();
  doc->m_bEngineOwned = 1;
  ctx->m_pDocument = doc;
  ViewerInitDocView(doc);
  return doc;
}

// Records the file's document kind (and the host's format code for it) for
// the view record. A name the table does not know leaves kind 0 and no
// error behind: the load decides about it by its own rules.
void ClassifyForView(KrEngineContext* ctx, const char* path) {
  const int32_t status = ctx->m_status.nStatus;
  if (ViewerClassifyFile(path) == 0) {
    ctx->m_status.nStatus = status;
    ViewerGetFileKindState()->docKind = 0;
  }
}

// The failure state: whatever happened below, nothing stays half-open.
// Armed for the whole load, so it also runs when a stop unwinds the
// loading thread past every frame of the load.
class LoadExit {
 public:
  explicit LoadExit(KrEngineContext* ctx) : m_pContext(ctx) {}
  ~LoadExit() {
    if (m_bCommitted) return;
    KrEngineContext* ctx = m_pContext;
    SetHeapLoading(ctx, false);
    DropDocument(ctx);
    KwpSession::release();
    SetOpenState(ctx, kFinished);
    // A failure must never read as success.
    if (ctx->m_nLoadError == 1) ctx->m_nLoadError = -1;
    ctx->m_nOpenResult = ctx->m_nLoadError;
    ctx->m_docOptions.nPageCount = 0;
  }
  void commit() { m_bCommitted = true; }
  LoadExit(const LoadExit&) = delete;
  LoadExit& operator=(const LoadExit&) = delete;

 private:
  KrEngineContext* m_pContext;
  bool m_bCommitted = false;
};

// A bounded, normalised copy of a path the host gave.
bool CopyHostPath(const char* path, char out[kKrPathSize]) {
  if (!path) return false;
  size_t n = 0;
  while (n < static_cast<size_t>(kKrPathSize) && path[n]) ++n;
  if (n == 0 || n > static_cast<size_t>(kKrMaxPathLength) - 1) return false;
  std::memcpy(out, path, n);
  out[n] = '\0';
  KrNormalizePath(out);
  return true;
}

struct LoadRequest {
  const char* path;      // normalised, bounded
  const char* password;  // may be null
  KrEventProcessFn callback;
  bool fromOpenJob;  // KrOpenDocument's differences apply
  int32_t width;     // requested screen size (0: none)
  int32_t height;
  uint32_t background;
  uint32_t text;
  int32_t lastWord;
  bool chooseArena;  // the heap's arena policy follows the host's format code
};

// The body shared by KrOpenDocument and KrLoadDocument: 1 loaded, 0 failed.
int32_t RunLoad(KrEngineContext* ctx, const LoadRequest& request) {
  const int32_t kind = ViewerGetDocumentKind(request.path);
  // Kind 0 is also the viewer's own file type.
  const bool viewerFile = kind == 0 && ViewerIsViewerFile(request.path);
  if (kind == 0 && !viewerFile) {
    SetOpenState(ctx, kFinished);
    ctx->m_nLoadError = -3;
    ctx->m_nOpenResult = -3;
    return 0;
  }
  ResetLoadState(ctx);
  // A load always starts from a closed document: whatever is still open
  // goes first, so no old object is left behind.
  DropDocument(ctx);
  // A new open starts without the last document's decryption state.
  KrDestroyDecryptContext();
  KwpSession::release();
  ClassifyForView(ctx, request.path);
  const char* password = request.password;
  if (IsWordKind(kind)) {
    // Word-processor documents (text included) get the continuous layout.
    if (!request.fromOpenJob || ViewerGetFileKindState()->docKind == kViewerKindWord) {
      ctx->m_nOpenFlags |= kOpenFlagBit5;
    }
  } else if (request.fromOpenJob) {
    ctx->m_nOpenFlags |= kOpenFlagBit5;
    password = BGetDocPassword();
  }

  LoadExit exit(ctx);
  int32_t loaded = 0;
  const int32_t unwound = KrWithRecoveryPoint([&] {
    KIB_TRY(ctx) {
      if (request.chooseArena) KrHeapSetArenaPolicy(KrGetHostFormatCode());
      if (request.fromOpenJob && request.width > 0 && request.height > 0 &&
          (request.width != ctx->m_nCurScreenWidth || request.height != ctx->m_nCurScreenHeight)) {
        ctx->m_nCurScreenWidth = ctx->m_nSavedScreenWidth = request.width;
        ctx->m_nCurScreenHeight = ctx->m_nSavedScreenHeight = request.height;
      }
      if (request.fromOpenJob && KrGetHostFormatCode() == 12 &&
          request.background != request.text) {
        ctx->m_nTextDocBgColour = request.background;
        ctx->m_nTextDocTextColour = request.text;
        ctx->m_nTextDocWord = request.lastWord;
      }
      SetHeapLoading(ctx, true);
      KrDocView* doc = NewDocument(ctx);
      if (!doc) {
        ctx->m_nLoadError = -1;
        return;
      }
      doc->m_nDocumentKind = kind;
      if ((ctx->m_nOpenFlags & 0xF0) != 0x10) {
        ctx->m_nPageCounter = 0;
        ctx->m_nPageLimit = 0;
        ctx->m_nPageTarget = -1;
        ctx->m_nTimerEngineCallArg = 0;
        ctx->m_bTimerEngineCall = 1;
        PostTimerEngineCall(request.callback, 2, 0);
      }
      SetOpenState(ctx, kLoading);
      if (password && *password) {
        std::strncpy(doc->m_szPassword, password, sizeof doc->m_szPassword - 1);
        // Encrypted packages take the password from the decryption context.
        KrDecryptContext* decrypt = KrGetDecryptContext(0);
        if (decrypt != nullptr) decrypt->setPassword(password);
      }
      doc->m_bOpenFlag5 = (ctx->m_nOpenFlags & kOpenFlagBit5) ? 1 : 0;
      const int32_t length = static_cast<int32_t>(std::strlen(request.path));
      const int32_t opened = ViewerLoadDocument(doc, 0, request.path, length,
                                                reinterpret_cast<void*>(request.callback));
      // Whatever the open needed of the password it has taken by now.
      if (KrDecryptContext* decrypt = KrGetDecryptContext(1)) decrypt->dropPassword();
      if (opened == 0 || !doc->m_pLoaded) {
        // The importer's own code, when it gave one, tells the host why.
        const int32_t status = ctx->m_status.nStatus;
        if (ctx->m_nLoadError == 1 && status < 0) ctx->m_nLoadError = status;
        return;
      }
      if (IsWordKind(kind)) {
        if (request.fromOpenJob) ViewerPostOpen();
        if (!request.fromOpenJob || KrGetFileFormat() == 7 || KrGetFileFormat() == 2 ||
            (ctx->m_nOpenFlags & 0x400)) {
          ViewerPostLoadReset(doc, 0);
        }
      }
      // The loaded document is bound to its view (first page, zoom), then
      // its view mode is set, which paints the first screen image.
      if ((IsWordKind(kind) || viewerFile) && ViewerBindOpenedDocument(doc, request.path) == 0)
        return;
      // A workbook's first sheet becomes the view's page as a page move would
      // make it, so that the first screen, a capture and an edit before any
      // move show it. A workbook without a visible sheet has none to show.
      if (!viewerFile && ViewerIsSheetKind(kind) && ViewerHasSheetDocument(doc) &&
          GetSheetFrame()->getVisibleSheetCount() >= 1 &&
          ViewerSelectSheet(doc, 1) != 1) {
        return;
      }
      // Presentations and workbooks always take the page view of their
      // slides and sheets.
      if (!viewerFile && ((ctx->m_nOpenFlags & kOpenFlagBit5) || kind == 4 || kind == 4100 ||
                          ViewerIsSheetKind(kind))) {
        ViewerSetViewMode(doc, kind == 256 ? 258 : 256, 1, nullptr);
      }
      strncpy(ctx->m_docOptions.szPath, request.path, kKrPathSize - 1);
      ctx->m_docOptions.szPath[kKrPathSize - 1] = '\0';
      KrSetPageCount(doc->m_nPageCount);
      doc->m_bLoaded = 1;
      loaded = 1;
    }
    KIB_CATCH(failure) { (void)failure; }
  });
  (void)unwound;
  if (!loaded) return 0;  // the exit object runs the failure exit
  exit.commit();
  SetHeapLoading(ctx, false);
  SetOpenState(ctx, kFinished);
  ctx->m_nOpenResult = ctx->m_nLoadError;
  if (ctx->m_bTimerEngineCall) PostTimerEngineCall(request.callback, 3, 100);
  return 1;
}

// The refusal of a request the load commands cannot even start.
int32_t Refuse(KrEngineContext* ctx) {
  SetOpenState(ctx, kFinished);
  ctx->m_nLoadError = -1;
  ctx->m_nOpenResult = -1;
  return -1;
}

bool EngineRunning(KrEngineContext* ctx) { return ctx && ctx->m_pHeap && ctx->m_bStarted; }

}  // namespace

void KrSetOpenStateObserver(KrOpenStateObserver observer) {
  g_observer.store(observer, std::memory_order_release);
}

bool KrPathFitsField(const char* field, int32_t capacity) {
  if (!field || capacity <= 1) return false;
  for (int32_t i = 0; i < capacity - 1; ++i) {
    if (field[i] == '\0') return true;
  }
  return false;
}

int32_t KrOpenDocument(const char* path, uint16_t openFlags, int32_t value1, int32_t value2,
                       const int32_t params[5], int32_t width, int32_t height, uint32_t background,
                       uint32_t text, int32_t lastWord, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  if (!EngineRunning(ctx)) return ctx ? Refuse(ctx) : -1;
  ctx->m_nOpenFlags = openFlags;
  ctx->m_nOpenValues[0] = value1;
  ctx->m_nOpenValues[1] = value2;
  for (int i = 0; i < 5; ++i) ctx->m_nOpenParams[i] = params ? params[i] : 0;
  ctx->m_nMemoryBudget = static_cast<int32_t>(BGetAvailableMemSize() / 10);
  char local[kKrPathSize];
  if (!CopyHostPath(path, local)) return Refuse(ctx);
  LoadRequest request{local, nullptr, callback, true, width, height, background, text, lastWord, true};
  return RunLoad(ctx, request);
}

int32_t KrLoadDocument(const char* path, const char* password, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  if (!EngineRunning(ctx)) return ctx ? Refuse(ctx) : -1;
  char local[kKrPathSize];
  if (!CopyHostPath(path, local)) return Refuse(ctx);
  LoadRequest request{local, password, callback, false, 0, 0, 0, 0, 0, false};
  return RunLoad(ctx, request);
}

int32_t KrLoadDocumentForView(const char* path, uint16_t openFlags, int32_t width, int32_t height,
                              int32_t presentationMode, uint32_t background, uint32_t text,
                              int32_t loaderArg, int32_t a, int32_t b) {
  KrEngineContext* ctx = KrGetContext();
  if (!EngineRunning(ctx)) return ctx ? Refuse(ctx) : -1;
  char local[kKrPathSize];
  if (!CopyHostPath(path, local)) return Refuse(ctx);
  ctx->m_nOpenFlags = openFlags;
  ctx->m_nOpenParams[0] = 0;
  ctx->m_nOpenParams[1] = 30;
  ctx->m_nOpenParams[2] = ctx->m_nOpenParams[3] = ctx->m_nOpenParams[4] = 0;
  char ext[8] = {};
  const bool hasExt = KrGetFileExtensionLower(local, ext);
  if (hasExt && std::strcmp(ext, ".txt") == 0 && background != text) {
    ctx->m_nTextDocBgColour = background;
    ctx->m_nTextDocTextColour = text;
    ctx->m_nTextDocWord = 0;
  }
  LoadRequest request{local, BGetDocPassword(), nullptr, false, 0, 0, background, text, 0, true};
  if (RunLoad(ctx, request) != 1) return 0;
  int32_t result = 1;
  // The view takes the job's screen (its images made again at that size);
  // a size it cannot take leaves the screen as it was.
  if (width > 0 && height > 0 &&
      (width != ctx->m_nCurScreenWidth || height != ctx->m_nCurScreenHeight) &&
      ViewerChangeScreen(ctx->m_pDocument, width, height, 0) == 1) {
    result |= 2;
  }
  // The page view of the document, its whole screen to be drawn.
  ViewerSetViewMode(ctx->m_pDocument, 256, 1, nullptr);
  return result;
}

int32_t KrLoadPages(int32_t page) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  KrDocView* doc = ctx->m_pDocument;
  if (!doc || ctx->m_bSuspended || !doc->m_bLoaded) {
    ctx->m_nOpenResult = ctx->m_nLoadError = 32;
    ctx->m_bMemoryError = 1;
    return 0;
  }
  const int32_t kind = doc->m_nDocumentKind & 0xFFF;
  if (kind != 256 && kind != 1 && kind != 4 && kind != 2) {
    ctx->m_nOpenResult = ctx->m_nLoadError = -3;
    return 0;
  }
  ctx->m_status.nActivity = 16384;
  ctx->m_nOpenResult = ctx->m_nLoadError = 1;
  SetOpenState(ctx, kLoading);
  const int32_t format = KrGetFileFormat();
  int32_t answer = 0;
  const int32_t unwound = KrWithRecoveryPoint([&] {
    KIB_TRY(ctx) {
      const bool wordFormat = (format >= 1 && format <= 5) || format == 11 || format == 14 ||
                              format == 15 || format == 17 || format == 20;
      if (wordFormat && KrHeapIsLow() && KwpSessionCanFree() == 0) {
        KwpSessionStop(1);
        ctx->m_nOpenResult = ctx->m_nLoadError = 32;
        ctx->m_bMemoryError = 1;
        return;
      }
      // A workbook whose sheet on view is read can give memory back (its
      // other sheets are released under pressure): only one that cannot
      // refuses the step, and its load stops there.
      if ((format == 10 || format == 19) && KrHeapIsLowForScreen(0) && GetSheetConfigFlagA() == 0) {
        SheetStop(1);
        ctx->m_nOpenResult = ctx->m_nLoadError = 32;
        ctx->m_bMemoryError = 1;
        return;
      }
      SetHeapLoading(ctx, true);
      int32_t loaded = 0;
      switch (format) {
        case 1:
        case 14:
        case 17:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 15:
        case 11:
        case 20:
          loaded = KwpSessionLoadPages(doc->m_pLoaded, page);
          break;
        case 10:
        case 19:
          // A workbook knows all its pages (its visible sheets) once open;
          // each step reads one more sheet.
          loaded = ViewerHasSheetDocument(doc) ? 1 : 0;
          ViewerReadNextSheet(doc);
          break;
        default:
          loaded = 0;  // no other format loads pages
      }
      SetHeapLoading(ctx, false);
      if (!loaded) return;
      DocLoadSession* session = DocLoadSession::current();
      doc->m_nPageCount = session ? session->getPageCount() : doc->m_nPageCount;
      KrSetPageCount(doc->m_nPageCount);
      const int32_t laidOut = ViewerGetLaidOutPages(doc, 0);
      answer = laidOut != kNoCount ? laidOut : page;
    }
    KIB_CATCH(failure) { (void)failure; }
  });
  (void)unwound;
  SetHeapLoading(ctx, false);
  SetOpenState(ctx, kFinished);
  return answer;
}

int32_t KrLoadTargetPage(int32_t page, int32_t mode, int32_t a, int32_t b) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  KrDocView* doc = ctx->m_pDocument;
  if (!kr_handlers::IsReady() || page == 0) {
    ctx->m_nOpenResult = ctx->m_nLoadError = 0;
    return 0;
  }
  ctx->m_status.nSearchState = 8192;
  ctx->m_status.nPrintState = 12288;
  ctx->m_status.nActivity = 16384;
  ctx->m_nOpenResult = 1;
  SetOpenState(ctx, kOpening);
  ctx->m_nLoadError = 1;
  ctx->m_nPageRangeLead = 0;
  for (int32_t& word : ctx->m_nPageRange) word = -1;
  ctx->m_nPageRangeTail[0] = ctx->m_nPageRangeTail[1] = 0;
  int32_t answer = 0;
  KrCommandState* state = KrCurrentCommandState();
  KrWithRecoveryPoint([&] {
    KIB_TRY(ctx) {
      SetOpenState(ctx, kLoading);
      if (mode == 2 && !KwpSession::isIdle()) page = KrGetPageCount();
      if (state != nullptr) state->nViewBusy = 1;
      answer = ViewerLoadTargetPage(doc, page, a, b);
      if (answer) {
        doc->m_bScrollFlag = 0;
        KrSetPageCount(doc->m_nPageCount);
        if (mode == 32) {
          // A page entered from below shows its end: the view scrolls to
          // the bottom of the new page.
          doc->m_bScrollFlag = 2;
          int32_t moved[2] = {0, 0};
          KrScrollView(1, 12, 0, 0, 0, moved);
          doc->m_bScrollFlag = 0;
        }
      }
    }
    KIB_CATCH(failure) {
      (void)failure;
      answer = 0;
    }
  });
  if (state != nullptr) state->nViewBusy = 0;
  if (!answer) {
    if (ctx->m_bLoadRetry[0] == 1 && ctx->m_bLoadRetry[1] == 1) {
      ctx->m_bLoadRetry[0] = ctx->m_bLoadRetry[1] = 0;
    }
    if (state != nullptr) state->nLastZoom = 0;  // the view-result word
  }
  SetOpenState(ctx, kFinished);
  return answer;
}

namespace {
int32_t NoHost(void*, intptr_t, void*) { return 0; }
}  // namespace

void KrLoadRemainingPages() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !ctx->m_pDocument) return;
  const int32_t format = KrGetFileFormat();
  if (format == 10 || format == 19) return;  // a workbook is read whole
  // Bounded: every call reads or lays out one more step.
  for (int32_t guard = 0; guard < 1000000; ++guard) {
    if (ViewerGetLaidOutPages(ctx->m_pDocument, 0) != kNoCount) break;
    if (KrLoadPages(kDocLastPage) == 0) break;
  }
}

bool KrHostPathFits(const char* path) {
  char local[kKrPathSize];
  return CopyHostPath(path, local);
}

int32_t KrCountTotalPages(const char* path, const char* password) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  char local[kKrPathSize];
  if (!CopyHostPath(path, local)) return 0;
  kr_job_hooks::Call(kr_job_hooks::Dispatcher().closeDocument);
  int32_t result = 0;
  // A PPTX deck's slides are counted from its presentation part alone; an
  // encrypted deck (no package) goes the whole way.
  const int32_t slides =
      ViewerGetDocumentKind(local) == 4100 ? CountPptxPages(local) : -4;
  if (slides >= 0) {
    result = slides;
  } else if (KrLoadDocument(local, password, NoHost) == 1) {
    KrLoadRemainingPages();
    result = KrGetPageCount();
    kr_job_hooks::Call(kr_job_hooks::Dispatcher().closeDocument);
  } else {
    result = ctx->m_nLoadError < 0 ? ctx->m_nLoadError : 0;
  }
  return result;
}

int32_t KrRunOpenJob(const KrEngineCommand* command) {
  if (!command || command->nCode != 0) return 0;
  const uint8_t* p = KrPayload(command);
  char path[kKrPathSize];
  std::memcpy(path, p + kKrOpenJobPath, sizeof path);
  // A path that filled its field may have been cut: never open it.
  if (!KrPathFitsField(path, kKrPathSize)) {
    KrEngineContext* ctx = KrGetContext();
    return ctx ? Refuse(ctx) : -1;
  }
  int32_t v[13];
  for (int i = 0; i < 13; ++i) v[i] = KrGetI32(p, kKrOpenJobValues + 4 * i);
  const int32_t params[5] = {v[2], v[3], v[4], v[5], v[6]};
  return KrOpenDocument(path, KrGetU16(p, kKrOpenJobFlags), v[0], v[1], params, v[8], v[9],
                        static_cast<uint32_t>(v[10]), static_cast<uint32_t>(v[11]), v[12],
                        command->pfnCallback);
}

int32_t KrRunOpenExJob(const KrEngineCommand* command) {
  if (!command || command->nCode != 1) return 0;
  const uint8_t* p = KrPayload(command);
  char path[kKrPathSize];
  char second[kKrPathSize];
  std::memcpy(path, p, sizeof path);
  std::memcpy(second, p + kKrPathSize, sizeof second);
  second[kKrPathSize - 1] = '\0';
  int32_t result;
  if (!KrPathFitsField(path, kKrPathSize)) {
    KrEngineContext* ctx = KrGetContext();
    result = ctx ? Refuse(ctx) : -1;
  } else {
    result = KrLoadDocument(path, second, command->pfnCallback);
  }
  explicit_bzero(second, sizeof second);
  return result;
}
