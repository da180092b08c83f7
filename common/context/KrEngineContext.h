// The engine context: the one record that holds the state of an engine
// instance. One exists per engine handle; one process-wide pointer names the
// current one (KrGetContext), and nearly every function reaches the engine's
// state through it instead of taking it as an argument.
//
// The record is laid out by area, in the order the engine fills it: task
// baton, mode flags, view settings, document options, status block, thread
// slots, heap, host thread state, screen, miscellaneous words, event queue,
// word processor, PDF and spreadsheet. The constructor builds a context with
// the engine not started (no heap, no pools, no document); start-up runs
// init() again with the host's callback. The host takes the block with
// BMalloc and constructs the context in it with placement new; tests may
// simply declare one.
#pragma once

#include <cstdint>

#include "common/records/KrGestureRequest.h"
#include "common/context/KrHeap.h"
#include "common/records/KrFormulaRangeRects.h"
#include "common/geometry/KrRect.h"
#include "common/records/KrSaveRequest.h"
#include "common/records/KrSelectionMarks.h"
#include "common/records/KrThreadState.h"
#include "common/records/KrThumbRequest.h"
#include <pthread.h>

struct KrDocView;
class KrStream;
struct KrDocSourceStreams {
  KrStream* pFirst;
  KrStream* pSecond;
};
struct KrThreadHolder;
struct KrThreadManager;
class KwpViewState;
struct PdfOperatorTable;
class ChartTagTable;
struct WorkerThread;
struct KrEngineCommand;
struct KrStringData;
class FontEngine;
class KwpDoc;
class KwpEnvState;
class KwpTextLayoutDefaults;
class DocLoadSession;
struct KwpRecordTable;
class xlsFrame;
struct xlsClipboardStore;
class xlsFunctionTable;

// The host's event-process callback (the same type as the host binding's).
typedef int32_t (*KrEventProcessFn)(void* message, intptr_t value, void* data);

constexpr int kKrQueueSlots = 32;
constexpr int kKrPathSize = 1024;
// 16 MiB: a 2048 x 2048 picture at 32 bits.
constexpr int32_t kKrDecodedCopyLimit = 16 * 1024 * 1024;

// View settings; their readers live in the view and painter code.
struct KrViewSettings {
  int32_t nWords[4];     // 1, 40, 4, 25
  uint32_t nColours[8];  // 0x00BBGGRR
  uint8_t records[10][32];
  int32_t nPair[2];  // 20, 2
  int32_t nValue;    // 200
  uint16_t nKeepPageBitmap;  // 1: the page bitmap is not lent (KrGetDocumentBitmap); 0
};

// Document options: the loaded document's description.
struct KrDocumentOptions {
  int32_t nWords[3];  // 180, 100, 3
  uint16_t nHalf;     // 100
  uint8_t nByte;      // 1
  int32_t nPageCount;
  int8_t nFileFormat;  // 3 DOC, 4 TXT, 10 XLS, 11 PPT, 12 PDF, 15 DOCX, 19 XLSX, 20 PPTX
  int32_t nViewerWordA;
  int32_t nViewerWordB;
  char szPath[kKrPathSize];  // the open document's path, NUL-terminated
  int8_t nHostFormatCode;    // the format the host names for a file without extension
  uint16_t nHostFormatDetail;
};

// Status block, zeroed at every initialisation.
struct KrStatusBlock {
  int32_t nStatus;          // 1: no error; the first failure replaces it; -1 after KrTerminate
  int32_t nErrorDetail;     // -1 after KrTerminate
  int32_t nDocumentState;   // open state: 4096 idle ... 4100 finished (also after KrTerminate)
  int32_t nSearchState;     // 8192 ...
  int32_t nPrintState;      // 12288 ...
  int32_t nActivity;        // 16384 idle ...
  int32_t nProgressTarget;  // percent; long jobs advance towards it in steps of 5
  int32_t nProgress;
};

// A thread slot: the holder owns the thread record.
struct KrThreadSlot {
  KrThreadHolder* pHolder;
  KrEngineContext* pOwner;
};

// Recent-action stamp (right behind the event queue).
struct KrRecentAction {
  int32_t nCode;   // -1: none
  uint32_t nTick;  // BGetTickCount when it was set
};

// One Adobe character collection's CID-to-Unicode table.
struct KrCidOrdering {
  const uint32_t* pTable;  // indexed by CID; supplied by the PDF fonts, null until then
  char szName[16];         // NUL-padded collection name
  int32_t nEntries;
  int32_t nBytes;  // nEntries * 4
};

struct KrEngineContext {
  KrEngineContext();
  ~KrEngineContext();
  KrEngineContext(const KrEngineContext&) = delete;
  KrEngineContext& operator=(const KrEngineContext&) = delete;

  // Fills every field with its start value and stores `callback`.
  void init(KrEventProcessFn callback);

  // Task baton: the turn scheduler (host record, current record, pending
  // host call, task-switching flag, engine lock). The thread code makes it on
  // first use (KrContextThreadManager) and frees it through its part hook.
  KrThreadManager* m_pThreadManager;
  // Calling POSIX thread -> its KrThreadState. Made with the context so that a
  // thread's own record is found before the scheduler runs.
  pthread_key_t m_threadRecordKey;
  uint8_t m_bThreadRecordKey;  // the key was created
  KrEngineContext* m_pSelf;
  int32_t m_nContextTag;  // 1000

  uint16_t m_nModeFlags;  // bit 0 while drawing for PDF export or print
  KrViewSettings m_viewSettings;
  uint8_t m_bTerminating;  // set by KrTerminate while it unwinds
  KrDocumentOptions m_docOptions;
  KrStatusBlock m_status;

  // Thread slots: 0 the engine loop, 1 and 2 worker tasks.
  KrThreadSlot m_threadSlots[3];
  WorkerThread* m_pWorker;       // owned by the worker-thread code
  uint8_t m_bEngineThreadAlive;  // a task's POSIX thread still runs: its holder is kept
  KrHeap* m_pHeap;
  KrHeapSettings m_heapSettings;

  // Host thread state.
  int32_t m_nHostStateTag;              // 2
  KrHostThreadState m_hostThreadState;  // frames of the host side before the scheduler runs
  KrDocView* m_pDocument;          // the open document's record, borrowed

  // Screen.
  uint16_t m_nDeviceResolution;  // dpi given by the host at start-up (200 for 0)
  uint16_t m_nResolution;        // dpi used by the unit converters
  uint16_t m_nExportResolution;  // dpi the host asked PDF exports to paint at; 0 the engine's own
  int32_t m_nColorDepth;         // bits per pixel of the screen bitmap
  int32_t m_nScreenWidth;        // as the host gave it
  int32_t m_nScreenHeight;
  int32_t m_nCurScreenWidth;  // for the current orientation
  int32_t m_nCurScreenHeight;
  uint8_t m_nOrientation;
  uint8_t m_nScreenFlags;
  char m_szHostPaths[4][kKrPathSize];  // folders the host names

  int32_t m_nMiscWords[4];            // 3, 80, 864, -1
  uint8_t m_stateTable[96];           // constant state table, 12 rows of 8
  KrStringData* m_pSharedNullString;  // shared by every null KrString; freed at teardown
  // zlib, FreeType and expat keep their writable tables themselves in
  // ordinary builds; the context has no room reserved for them.
  KrEventProcessFn m_pfnEventProcess;

  KrEngineCommand* m_queue[kKrQueueSlots];  // owned copies, oldest first, compact
  KrRecentAction m_recentAction;

  // Word processor.
  KwpDoc* m_pKwpDocument;      // the current document
  KwpEnvState* m_pEnvState;    // the current document's editing view
  KrSelectionMarks m_selectionMarks;  // the block of table cells the host draws
  void* m_pKwpObject3;         // a further object of the word processor
  // The loading session and the objects it owns beside the document; the
  // context only borrows them (DocLoadSession registers and clears them).
  KwpTextLayoutDefaults* m_pLayoutState;
  KwpRecordTable* m_pRecordTable;
  DocLoadSession* m_pDocSession;
  // The DOC reader's two source streams while it has them open (borrowed;
  // null otherwise): stream pictures name them as source 1 and 2.
  KrDocSourceStreams m_docSources;
  int32_t m_nKwpListHeads[3];  // -1, 12, 1
  uint16_t m_kwpTableA[512];
  uint16_t m_kwpTableB[512];
  uint8_t m_kwpBuffer[1024];
  KwpViewState* m_pKwpViewState;  // made and freed by the word processor (part hook)
  KrRect m_kwpRect;  // starts empty

  // PDF.
  class PdfExportTarget* m_pPdfExportTarget;  // owned; KrPdfExport.h reaches it
  void* m_pPdfEngineState;
  PdfOperatorTable* m_pPdfOperatorTable;  // made and freed by the PDF engine (part hook)
  uint8_t m_bPdfPageMissing;  // a page the document's catalog does not have was asked for
  KrCidOrdering m_cidOrderings[4];

  // Spreadsheet.
  xlsFrame* m_pSheetFrame;
  xlsFunctionTable* m_pFunctionTable;
  int32_t m_nRandSeed;       // RAND's generator state; 1 until the sheet engine seeds it
  double m_dLargestDouble;   // 0 until the sheet engine's start-up writes it
  char m_cSeparator;         // '\\'; the sheet code sets '!'
  int32_t m_nSheetWords[3];  // 1, -1, 2
  uint16_t m_nDocumentKindWord;     // the kind of the sheet document set up last (0 at start)
  ChartTagTable* m_pChartTagTable;  // made and freed by the chart reader (part hook)
  // The sheet clipboard: the copied text, the clipboard workbook, the copy
  // counters and the scrap switches (made and freed by the sheet frame).
  xlsClipboardStore* m_pSheetClipboard;
  uint8_t m_bChartBusy;  // a chart element is being dragged in a chart view
  // The formula ranges outlined by the last drawing pass (for the host).
  KrFormulaRangeRects m_formulaRangeRects;

  // Event core: engine state that the GUI-event dispatcher, its handlers,
  // start-up and finalise keep. All cleared by init().
  uint8_t m_bStarted;        // start-up done (the scheduler runs)
  uint8_t m_bSuspended;      // between events 47 and 48
  uint16_t m_nViewLock;      // 1 refuses types 29-32 and 38-43
  uint8_t m_bClosePending;   // the engine asked the host side to close the document
  uint8_t m_bStatusPending;  // the engine asked the host side for status message 5
  uint32_t m_nLastTick;      // BGetTickCount of the last drain, timer work or resume
  FontEngine* m_pFontEngine;  // owned; created at start-up, destroyed at finalise
  KrThumbRequest m_ThumbRequest;
  KrSaveRequest m_saveRequest;
  uint8_t m_bThumbnailsEnabled;
  int32_t m_nMaxThumbnailPage;
  KrGestureRequest m_gesture;
  int32_t m_nZoomMin;  // the zoom range, hundredths of a percent
  int32_t m_nZoomMax;
  int8_t m_nScrollStep;      // 40
  uint8_t m_nScrollOption;   // the page-turn option byte handed to the viewer
  uint8_t m_bPageMap;        // page-map flag
  uint8_t m_bBookmarkDisplay;
  int32_t m_nCurrentPage;    // 0: ask the viewer
  int32_t m_nPreviousPage;
  uint8_t m_bTimerEngineCall;  // the timer hands a deferred engine call to the host
  uint16_t m_nTimerEngineCallArg;
  uint8_t m_bTimerEngineCallAux;
  uint32_t m_nNotifyStamp;  // periodic notices: last one sent (0: off)
  uint32_t m_nNotifyInterval;
  uint8_t m_bProgressiveLoading;
  uint8_t m_bPageImageMode;
  // Settings of the start-up record and the viewer-property defaults.
  uint8_t m_nUseBookmark;  // nUseBookmark
  int32_t m_nBookmarkType;  // nBookmarkType; 0 is stored as 1
  uint16_t m_nScrollType;   // nScrollType
  int32_t m_nFrameBufferSwap;  // nFrameBufferSwap
  int32_t m_nStartupValue;     // carried unchanged from the start-up record
  uint8_t m_nStartupByte;
  uint16_t m_nViewerSettingA;  // 25
  uint16_t m_nViewerSettingB;  // 3
  int32_t m_nViewerSettingC;   // 65
  uint8_t m_bViewerSettingC;   // 1
  int32_t m_nMakeThumbnailPages;  // nMakeThumbnailPages, 100
  // Document colours chosen by the open request (0x00BBGGRR).
  uint32_t m_nDocumentBgColour;
  uint32_t m_nDocumentTextColour;
  // The engine's own folder inside the host's temporary folder; only this
  // folder is ever deleted by the engine.
  uint8_t m_bTempFolderCreated;
  char m_szEngineTempFolder[kKrPathSize];

  // Document loading: what the load commands set before, during and after a
  // load. All cleared by init().
  int32_t m_nOpenResult;        // 1 success, -1 failure, -3 refused, 32 out of memory
  int32_t m_nLoadError;         // the load-error word, same codes
  uint16_t m_nOpenFlags;        // from the open job
  int32_t m_nOpenValues[2];     // the job's two 32-bit values after the flags
  int32_t m_nOpenParams[5];     // the job's five open parameters
  int32_t m_nMemoryBudget;      // a tenth of the available memory at open
  // Largest pixel block (bytes) of a decoded picture that a picture object
  // keeps as its own copy; 0 or less: kKrDecodedCopyLimit.
  int32_t m_nDecodedCopyLimit;
  int32_t m_nSavedScreenWidth;  // the screen size restored before each load
  int32_t m_nSavedScreenHeight;
  int32_t m_nPageCounter;
  int32_t m_nPageLimit;
  int32_t m_nPageTarget;        // -1: none
  // The page-range request: a lead word, the eight index words (-1 before a
  // load) and two trailing words; a page move clears the lead and the
  // trailing words with the index words.
  int32_t m_nPageRangeLead;
  int32_t m_nPageRange[8];
  int32_t m_nPageRangeTail[2];
  int32_t m_nJobState[4];       // the job-state block, cleared before a load
  uint8_t m_docFlags[9];        // the engine's document flags, cleared at close
  uint8_t m_bMemoryError;       // low memory stopped a page load
  uint8_t m_bOpenFailed;        // the last open job failed
  uint8_t m_bLoadRetry[2];      // the two load-retry flags
  uint32_t m_nTextDocBgColour;  // colours of plain-text documents
  uint32_t m_nTextDocTextColour;
  int32_t m_nTextDocWord;
  // A sheet switch the workbook's screen change carries out (1 pending) and
  // the sheet it asks for.
  uint8_t m_bPendingSheetSwitch;
  int32_t m_nPendingSheetIndex;
  // The two margins of the marking indicator the host sets (pixels); 0
  // until it does.
  int32_t m_nMarkingIndicatorMargins[2];
};

// Parts of the context that belong to higher subsystems. Each subsystem makes
// its own object and frees it; the context only keeps the pointer. A part's
// `init` hook runs at every init() (it makes the object or refills it), its
// `release` hook when the context is destroyed; either may be null. The
// subsystem installs its hooks at start-up (or, for the scheduler, when it
// makes its object).
enum KrContextPart : int32_t {
  kKrPartThreadManager,
  kKrPartKwpViewState,
  kKrPartPdfOperators,
  kKrPartChartTags,
  kKrPartSheetClipboard,
  kKrContextPartCount
};
using KrContextPartFn = void (*)(KrEngineContext* context);
void KrSetContextPartHooks(KrContextPart part, KrContextPartFn init, KrContextPartFn release);

// The scheduler's answers the foundation needs (the thread code installs them
// when it makes a context's scheduler). Without a scheduler the host record
// is current and task switching is off.
struct KrSchedulerHooks {
  KrThreadState* (*current)(KrEngineContext* context);  // the record holding the turn
  KrThreadState* (*host)(KrEngineContext* context);     // the host side's record
  int (*enabled)(KrEngineContext* context);             // task switching on
  void (*pump)(int32_t budgetMs);  // lends the current context's engine threads time
};
// `hooks` must outlive every context (a static table); null puts back the
// answers of a context without a scheduler.
void KrSetSchedulerHooks(const KrSchedulerHooks* hooks);
const KrSchedulerHooks& KrGetSchedulerHooks();

// The process-wide current context (null while no engine handle is selected).
KrEngineContext* KrGetContext();
void KrSetContext(KrEngineContext* ctx);

// Accessors of the current context; without one they answer 0 and change nothing.
int32_t KrGetPageCount();
void KrSetPageCount(int32_t count);
int32_t KrGetViewerWordA();
void KrSetViewerWordA(int32_t value);
int32_t KrGetViewerWordB();
void KrSetViewerWordB(int32_t value);
int32_t KrGetFileFormat();
void KrSetFileFormat(int32_t code);
char* KrGetDocumentPath();
int32_t KrGetHostFormatCode();
uint16_t KrGetHostFormatDetail();
int KrIsExportDrawing();
void KrSetModeFlags(int on, uint16_t mask);
int KrHasModeFlags(uint16_t mask);
int KrIsModeBit12();
int KrSetModeBit12(int on);
int KrIsModeBit7();
int KrSetModeBits7_12_14(int on);
