#include "common/context/KrEngineContext.h"

#include <atomic>
#include <cstring>

#include "common/records/PdfExportTarget.h"

namespace {

KrEngineContext* g_pKrContext = nullptr;

struct PartHooks {
  KrContextPartFn init;
  KrContextPartFn release;
};
PartHooks g_partHooks[kKrContextPartCount] = {};

KrThreadState* HostRecordOf(KrEngineContext* context) { return &context->m_hostThreadState; }
int SchedulerOff(KrEngineContext*) { return 0; }
void NoPump(int32_t) {}
constexpr KrSchedulerHooks kNoScheduler = {HostRecordOf, HostRecordOf, SchedulerOff, NoPump};
// Read by every thread; installed once by the thread code.
std::atomic<const KrSchedulerHooks*> g_pSchedulerHooks{&kNoScheduler};

// Copied in at every initialisation; read by the view code.
constexpr uint8_t kStateTable[96] = {
    0x00, 0x01, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00,  //
    0x00, 0x08, 0x08, 0x03, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x08, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x05, 0x05, 0x04, 0x06, 0x07, 0x00, 0x00,  //
    0x00, 0x05, 0x05, 0x05, 0x06, 0x07, 0x05, 0x05,  //
    0x00, 0x06, 0x06, 0x06, 0x06, 0x07, 0x06, 0x06,  //
    0x00, 0x07, 0x07, 0x08, 0x0B, 0x07, 0x09, 0x0A,  //
    0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x09, 0x0A,  //
    0x00, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x0A,  //
    0x00, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,  //
    0x00, 0x00, 0x0B, 0x08, 0x00, 0x00, 0x00, 0x00,  //
};

struct CidCollection {
  const char* name;
  int32_t entries;
};

// The tables themselves are the published Unicode mappings of each Adobe
// collection; the PDF font code supplies them, so the pointers start null.
constexpr CidCollection kCidCollections[4] = {
    {"Adobe-GB1", 29065},
    {"Adobe-CNS1", 18847},
    {"Adobe-Japan1", 15445},
    {"Adobe-Korea1", 18353},
};

constexpr uint16_t kModeBits7_12_14 = 0x7080;

}  // namespace

KrEngineContext::KrEngineContext() {
  // Task baton: nothing scheduled; the host side's frames hang off the
  // embedded host record until the scheduler is made and set up.
  m_pThreadManager = nullptr;
  m_pKwpViewState = nullptr;
  m_pPdfOperatorTable = nullptr;
  m_pChartTagTable = nullptr;
  m_pSheetClipboard = nullptr;
  m_bChartBusy = 0;
  // The key exists from the start so that a thread's own record is found
  // before the scheduler runs; the scheduler uses this key and does not
  // create another.
  m_bThreadRecordKey = pthread_key_create(&m_threadRecordKey, nullptr) == 0;
  m_nContextTag = 1000;
  m_nModeFlags = 0;
  m_bTerminating = 0;

  m_viewSettings = {};
  m_viewSettings.nWords[0] = 1;
  m_viewSettings.nWords[1] = 40;
  m_viewSettings.nWords[2] = 4;
  m_viewSettings.nWords[3] = 25;
  static constexpr uint32_t kColours[8] = {0xFFFFFF, 0x000000, 0xDCDCDC, 0x787878,
                                           0xBEBEBE, 0x473321, 0x00A8FF, 0x969600};
  std::memcpy(m_viewSettings.nColours, kColours, sizeof kColours);
  m_viewSettings.nPair[0] = 20;
  m_viewSettings.nPair[1] = 2;
  m_viewSettings.nValue = 200;

  m_docOptions = {};
  m_docOptions.nWords[0] = 180;
  m_docOptions.nWords[1] = 100;
  m_docOptions.nWords[2] = 3;
  m_docOptions.nHalf = 100;
  m_docOptions.nByte = 1;

  for (KrThreadSlot& slot : m_threadSlots) slot = {nullptr, this};
  std::memset(m_kwpTableA, 0, sizeof m_kwpTableA);
  std::memset(m_kwpTableB, 0, sizeof m_kwpTableB);

  // Fields that init() leaves alone.
  m_nColorDepth = 0;
  m_bTempFolderCreated = 0;
  m_szEngineTempFolder[0] = '\0';
  m_hostThreadState.m_pInnermostFrame = nullptr;
  init(nullptr);
}

void KrEngineContext::init(KrEventProcessFn callback) {
  m_pSelf = this;
  m_pWorker = nullptr;
  m_pfnEventProcess = callback;

  // Host thread state. Its frame chain is kept: start-up runs this again
  // with its own recovery frames live on the host's stack.
  m_nHostStateTag = 2;
  m_hostThreadState.m_pOwner = this;
  m_pDocument = nullptr;

  m_pHeap = nullptr;
  m_heapSettings = {};
  m_bEngineThreadAlive = 0;
  m_nScreenFlags = 0;
  m_nDeviceResolution = 200;
  m_nResolution = 200;
  m_nExportResolution = 0;
  m_nScreenWidth = 0;
  m_nScreenHeight = 0;
  m_nCurScreenWidth = 0;
  m_nCurScreenHeight = 0;
  m_nOrientation = 0;
  std::memset(m_szHostPaths, 0, sizeof m_szHostPaths);
  m_status = {};

  m_nMiscWords[0] = 3;
  m_nMiscWords[1] = 80;
  m_nMiscWords[2] = 864;
  m_nMiscWords[3] = -1;
  std::memcpy(m_stateTable, kStateTable, sizeof m_stateTable);
  m_pSharedNullString = nullptr;

  for (KrEngineCommand*& slot : m_queue) slot = nullptr;
  m_recentAction = {-1, 0};

  m_pKwpDocument = nullptr;
  m_pEnvState = nullptr;
  m_pKwpObject3 = nullptr;
  m_pLayoutState = nullptr;
  m_docSources = {nullptr, nullptr};
  m_pRecordTable = nullptr;
  m_pDocSession = nullptr;
  m_nKwpListHeads[0] = -1;
  m_nKwpListHeads[1] = 12;
  m_nKwpListHeads[2] = 1;
  std::memset(m_kwpBuffer, 0, sizeof m_kwpBuffer);

  m_pPdfExportTarget = nullptr;
  m_pPdfEngineState = nullptr;
  m_bPdfPageMissing = 0;
  for (int i = 0; i < 4; ++i) {
    KrCidOrdering& ordering = m_cidOrderings[i];
    ordering = {};
    std::strncpy(ordering.szName, kCidCollections[i].name, sizeof ordering.szName - 1);
    ordering.nEntries = kCidCollections[i].entries;
    ordering.nBytes = kCidCollections[i].entries * 4;
  }
  m_cSeparator = '\\';

  m_pSheetFrame = nullptr;
  m_formulaRangeRects.clear();
  m_pFunctionTable = nullptr;
  m_nRandSeed = 1;
  m_dLargestDouble = 0;
  m_nSheetWords[0] = 1;
  m_nSheetWords[1] = -1;
  m_nSheetWords[2] = 2;
  m_nDocumentKindWord = 0;

  m_bStarted = 0;
  m_bSuspended = 0;
  m_nViewLock = 0;
  m_bClosePending = 0;
  m_bStatusPending = 0;
  m_nLastTick = 0;
  m_pFontEngine = nullptr;
  std::memset(&m_ThumbRequest, 0, sizeof m_ThumbRequest);
  std::memset(&m_saveRequest, 0, sizeof m_saveRequest);
  m_saveRequest.nState = kKrSaveRequestIdle;
  m_bThumbnailsEnabled = 0;
  m_nMaxThumbnailPage = 0;
  m_gesture.clear();
  m_nZoomMin = 0;
  m_nZoomMax = 0;
  m_nScrollStep = 40;
  m_nScrollOption = 0;
  m_bPageMap = 0;
  m_bBookmarkDisplay = 0;
  m_nCurrentPage = 0;
  m_nPreviousPage = 0;
  m_bTimerEngineCall = 0;
  m_nTimerEngineCallArg = 0;
  m_bTimerEngineCallAux = 0;
  m_nNotifyStamp = 0;
  m_nNotifyInterval = 0;
  m_bProgressiveLoading = 0;
  m_bPageImageMode = 0;
  m_nUseBookmark = 0;
  m_nBookmarkType = 0;
  m_nScrollType = 0;
  m_nFrameBufferSwap = 0;
  m_nStartupValue = 0;
  m_nStartupByte = 0;
  m_nViewerSettingA = 0;
  m_nViewerSettingB = 0;
  m_nViewerSettingC = 0;
  m_bViewerSettingC = 0;
  m_nMakeThumbnailPages = 0;
  m_nDocumentBgColour = 0xFFFFFF;
  m_nDocumentTextColour = 0;
  m_nOpenResult = 0;
  m_nLoadError = 0;
  m_nOpenFlags = 0;
  std::memset(m_nOpenValues, 0, sizeof m_nOpenValues);
  std::memset(m_nOpenParams, 0, sizeof m_nOpenParams);
  m_nMemoryBudget = 0;
  m_nDecodedCopyLimit = kKrDecodedCopyLimit;
  m_nSavedScreenWidth = 0;
  m_nSavedScreenHeight = 0;
  m_nPageCounter = 0;
  m_nPageLimit = 0;
  m_nPageTarget = -1;
  m_nPageRangeLead = 0;
  for (int32_t& word : m_nPageRange) word = -1;
  m_nPageRangeTail[0] = m_nPageRangeTail[1] = 0;
  std::memset(m_nJobState, 0, sizeof m_nJobState);
  std::memset(m_docFlags, 0, sizeof m_docFlags);
  m_bMemoryError = 0;
  m_bOpenFailed = 0;
  m_bLoadRetry[0] = m_bLoadRetry[1] = 0;
  m_nTextDocBgColour = 0xFFFFFF;
  m_nTextDocTextColour = 0;
  m_nTextDocWord = 0;
  m_bPendingSheetSwitch = 0;
  m_nPendingSheetIndex = -1;
  m_nMarkingIndicatorMargins[0] = m_nMarkingIndicatorMargins[1] = 0;
  // The folder outlives a re-initialisation: it is removed only by the
  // clean-up that knows it was made by this context.

  // The parts of higher subsystems (the PDF operator table, the chart tags,
  // the word-processor view state) are made or refilled by their owners.
  for (const PartHooks& hooks : g_partHooks) {
    if (hooks.init) hooks.init(this);
  }
}

KrEngineContext::~KrEngineContext() {
  // An export target left behind by an export that never ended.
  delete m_pPdfExportTarget;
  m_pPdfExportTarget = nullptr;
  // The owners free their parts; the scheduler's release also deletes the
  // thread slots' holders (holders exist only beside a scheduler).
  for (const PartHooks& hooks : g_partHooks) {
    if (hooks.release) hooks.release(this);
  }
  for (KrThreadSlot& slot : m_threadSlots) slot.pHolder = nullptr;
  if (m_bThreadRecordKey) pthread_key_delete(m_threadRecordKey);
  m_bThreadRecordKey = 0;
  // No dangling current pointer once the context is gone.
  if (g_pKrContext == this) g_pKrContext = nullptr;
}

void KrSetContextPartHooks(KrContextPart part, KrContextPartFn init, KrContextPartFn release) {
  if (part < 0 || part >= kKrContextPartCount) return;
  g_partHooks[part] = {init, release};
}

void KrSetSchedulerHooks(const KrSchedulerHooks* hooks) {
  g_pSchedulerHooks.store(hooks ? hooks : &kNoScheduler, std::memory_order_release);
}

const KrSchedulerHooks& KrGetSchedulerHooks() {
  return *g_pSchedulerHooks.load(std::memory_order_acquire);
}

KrEngineContext* KrGetContext() { return g_pKrContext; }
void KrSetContext(KrEngineContext* ctx) { g_pKrContext = ctx; }

int32_t KrGetPageCount() { return g_pKrContext ? g_pKrContext->m_docOptions.nPageCount : 0; }

void KrSetPageCount(int32_t count) {
  if (g_pKrContext) g_pKrContext->m_docOptions.nPageCount = count;
}

int32_t KrGetViewerWordA() { return g_pKrContext ? g_pKrContext->m_docOptions.nViewerWordA : 0; }

void KrSetViewerWordA(int32_t value) {
  if (g_pKrContext) g_pKrContext->m_docOptions.nViewerWordA = value;
}

int32_t KrGetViewerWordB() { return g_pKrContext ? g_pKrContext->m_docOptions.nViewerWordB : 0; }

void KrSetViewerWordB(int32_t value) {
  if (g_pKrContext) g_pKrContext->m_docOptions.nViewerWordB = value;
}

int32_t KrGetFileFormat() { return g_pKrContext ? g_pKrContext->m_docOptions.nFileFormat : 0; }

void KrSetFileFormat(int32_t code) {
  if (g_pKrContext) g_pKrContext->m_docOptions.nFileFormat = static_cast<int8_t>(code);
}

char* KrGetDocumentPath() { return g_pKrContext ? g_pKrContext->m_docOptions.szPath : nullptr; }

int32_t KrGetHostFormatCode() {
  return g_pKrContext ? g_pKrContext->m_docOptions.nHostFormatCode : 0;
}

uint16_t KrGetHostFormatDetail() {
  return g_pKrContext ? g_pKrContext->m_docOptions.nHostFormatDetail : 0;
}

int KrIsExportDrawing() { return KrHasModeFlags(0x0001); }

void KrSetModeFlags(int on, uint16_t mask) {
  if (!g_pKrContext) return;
  uint16_t& flags = g_pKrContext->m_nModeFlags;
  flags = on ? static_cast<uint16_t>(flags | mask) : static_cast<uint16_t>(flags & ~mask);
}

int KrHasModeFlags(uint16_t mask) {
  return g_pKrContext && (g_pKrContext->m_nModeFlags & mask) == mask ? 1 : 0;
}

int KrIsModeBit12() { return KrHasModeFlags(0x1000); }

int KrSetModeBit12(int on) {
  const int previous = KrIsModeBit12();
  KrSetModeFlags(on, 0x1000);
  return previous;
}

int KrIsModeBit7() { return KrHasModeFlags(0x0080); }

int KrSetModeBits7_12_14(int on) {
  const int previous = KrHasModeFlags(kModeBits7_12_14);
  KrSetModeFlags(on, kModeBits7_12_14);
  return previous;
}
