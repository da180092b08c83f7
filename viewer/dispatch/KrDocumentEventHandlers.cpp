// Handlers of the document events (open, open with a password, new, save,
// print) and the close sequence they all start with. A document job is a
// command record that carries a file path; the job processor runs it later.
// Payload offsets are from the start of the payload; sizes are the
// 32-bit-target sizes (KrCommandSize widens them).
#include <string.h>

#include <cctype>
#include <cstring>

#include "common/records/KrDocumentMemoryCopy.h"
#include "common/context/KrHeap.h"
#include "common/context/KrWorkBuffer.h"
#include "common/context/WorkerThread.h"
#include "thread/KrThreadManager.h"
#include "kwp/model/caret/KwpClipBlock.h"
#include "sheet/frame/xlsClipboard.h"
#include "storage/KrDecryptContext.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/state/KrFileKind.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/events/KrGuiEventType.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/services/ViewerServices.h"

using namespace kr_handlers;

namespace {

constexpr size_t kPath = 1024;

// Stops the worker-thread slots with reason 3 when no worker thread holds
// the engine (a job must not run on the document it replaces).
void StopWorkers() {
  if (!KrIsOnHostSide()) return;
  for (int slot = 0; slot < 3; ++slot) KrStopWorkerThread(slot, 3);
}

// Copies the event's path field into a zeroed 1,024-byte payload field.
void CopyPath(uint8_t* dst, const void* event, size_t offset, bool normalize) {
  CopyText(dst, kPath, static_cast<const uint8_t*>(event) + offset, kPath);
  if (normalize) NormalizeField(dst, kPath);
}

// The part of `path` from its last dot, lower-cased, into `ext` (8 bytes):
// false without a dot or when that part is longer than 7 characters.
bool ExtensionLower(const char* path, char ext[8]) {
  const char* dot = std::strrchr(path, '.');
  if (!dot || std::strlen(dot) > 7) return false;
  size_t i = 0;
  for (; dot[i]; ++i) ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(dot[i])));
  ext[i] = '\0';
  return true;
}

// IOpen record (1,352 bytes).
constexpr size_t kOpenPath = 2;
constexpr size_t kOpenFlags = 1026;
constexpr size_t kOpenBackground = 1036;
constexpr size_t kOpenText = 1040;
constexpr size_t kOpenOrientation = 1072;
constexpr size_t kOpenLastWord = 1348;

}  // namespace

int32_t KrCloseDocument() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 1;
  KrDocView* doc = ctx->m_pDocument;
  if (ctx->m_status.nDocumentState == 4100 && ctx->m_status.nPrintState != 12289 &&
      !ctx->m_bPageImageMode) {
    KrCleanEngineTempFolder();
  }
  if (KrIsOnHostSide()) {
    for (int slot = 0; slot < 3; ++slot) KrStopWorkerThread(slot, 3);
  }
  // The reading place goes into the engine info file.
  if (doc && doc->m_bLoaded && ctx->m_nUseBookmark && !ctx->m_bClosePending &&
      !ctx->m_bPageImageMode) {
    ViewerSaveInfoFile(doc, 1, 0);
  }
  if (doc && ViewerDocIsRestricted(doc)) ViewerStopSubView(doc);
  KrDestroyWorker();
  if (ctx->m_pHeap) ctx->m_pHeap->enabled = 0;
  if (doc) {
    ViewerReleaseDocument(doc);
    ctx->m_pDocument = nullptr;
    // The load commands made it on the engine heap; a document lent by
    // someone else is only forgotten.
    if (doc->m_bEngineOwned) {
      doc->~KrDocView();
      KrFree(doc);
    }
  }
  // The loading session (and the word-processor document it owns) goes with
  // the document, before the main pool that holds them is released.
  KwpSession::release();
  // The temporary-file object goes with the document: an encrypted
  // document's decrypted package is not left on disk once it closed.
  KrDestroyDecryptContext();
  KrFreeDocumentMemoryCopy();
  std::memset(ctx->m_docFlags, 0, sizeof ctx->m_docFlags);
  ctx->m_nPageRange[0] = ctx->m_nPageRange[1] = 0;
  ctx->m_bPageImageMode = 0;
  ctx->m_docOptions.nFileFormat = 0;
  ctx->m_docOptions.nHostFormatCode = 0;
  ctx->m_docOptions.nPageCount = 0;
  std::memset(ctx->m_docOptions.szPath, 0, sizeof ctx->m_docOptions.szPath);
  ctx->m_nCurrentPage = 0;
  ctx->m_nPreviousPage = 0;
  // A reflowed view's state does not outlive its document.
  if (KrCommandState* state = KrCommandStateOf(ctx)) state->nReflowState = 0;
  if (ctx->m_pHeap) ctx->m_pHeap->enabled = 1;
  ctx->m_nPageCounter = 0;
  ctx->m_nPageLimit = 0;
  ctx->m_nPageTarget = -1;
  ctx->m_bTimerEngineCall = 0;
  ctx->m_nTimerEngineCallArg = 0;
  ctx->m_bTimerEngineCallAux = 0;
  KrFreeSharedBuffer();
  KrFreeReusableBuffer();
  // The main pool goes with the document; queued copies live in the fixed pools.
  // The clipboard block's lines live in that pool too: it goes first, and so
  // does the sheet clipboard, whose workbook, texts and formats were made
  // there.
  KwpClipBlock::setCurrent(nullptr);
  xlsClipboard::clear();
  KrHeapReleaseMainPool();
  return 1;
}

int32_t KrHandleOpen(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  KrCloseDocument();
  KrQueueClear();
  ctx->m_nOrientation = KrGetU8(event, kOpenOrientation);

  // Open job (1,100 bytes): path, open flags, then thirteen 32-bit values.
  Command<1100> job(0, KR_GUIEVENT_OPEN, callback);
  CopyPath(job.payload(), event, kOpenPath, true);
  const uint16_t flags = Ev16(event, kOpenFlags);
  job.u16(1024, flags);

  char ext[8];
  bool textLike = false;
  if (ExtensionLower(reinterpret_cast<const char*>(job.payload()), ext)) {
    textLike = std::strcmp(ext, ".txt") == 0 || std::strcmp(ext, ".epub") == 0;
  }
  const int32_t hostFormat = KrGetHostFormatCode();
  bool hostColours;
  if ((flags & 0xF0) == 0x10) {
    hostColours = true;
  } else if (!(flags & 0x40)) {
    hostColours = false;
  } else {
    hostColours = hostFormat == 12 || hostFormat == 35 || textLike;
  }
  const uint32_t background =
      hostColours ? static_cast<uint32_t>(Ev32(event, kOpenBackground)) : 0xFFFFFFu;
  const uint32_t text = hostColours ? static_cast<uint32_t>(Ev32(event, kOpenText)) : 0u;
  ctx->m_nDocumentBgColour = background;
  ctx->m_nDocumentTextColour = text;

  const int32_t values[13] = {Ev32(event, 1028),
                              Ev32(event, 1032),
                              Ev32(event, 1044),
                              Ev32(event, 1048),
                              Ev32(event, 1052),
                              Ev32(event, 1056),
                              Ev32(event, 1060),
                              0,
                              Ev32(event, 1064),
                              Ev32(event, 1068),
                              static_cast<int32_t>(background),
                              static_cast<int32_t>(text),
                              Ev32(event, kOpenLastWord)};
  for (int i = 0; i < 13; ++i) job.i32(1028 + 4 * i, values[i]);
  return job.post();
}

// IOpenEx record (2,056 bytes): the path at +2 and a second text at +1026,
// the document's password. The password stays in the job only: it is not
// normalised, never copied elsewhere, and every copy is wiped (the queue
// wipes its copy when it frees the job).
int32_t KrHandleOpenEx(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  KrQueueClear();
  KrCloseDocument();
  ctx->m_nOrientation = 0;
  Command<2060> job(1, KR_GUIEVENT_OPEN_EX, callback);
  CopyPath(job.payload(), event, 2, true);
  CopyPath(job.payload() + kPath, event, 2 + kPath, false);
  const int32_t status = job.post();
  explicit_bzero(job.bytes, sizeof job.bytes);
  return status;
}

// INewDocument record (1,056 bytes): path at +2, a 16-bit field at +1026,
// values at +1028, +1032, +1036 and the orientation at +1040. A request
// with a path closes the open document before its extension is looked at,
// so one of a kind the request cannot make leaves no document open.
int32_t KrHandleNewDocument(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  KrQueueClear();
  StopWorkers();
  if (KrGetU8(event, 2) == 0) return 0;
  KrCloseDocument();
  ctx->m_nOrientation = KrGetU8(event, 1040);

  Command<1064> job(261, KR_GUIEVENT_NEW_DOCUMENT, callback);
  CopyPath(job.payload(), event, 2, true);
  job.u16(1024, Ev16(event, 1026));
  for (int i = 0; i < 4; ++i) job.i32(1028 + 4 * i, Ev32(event, 1028 + 4 * i));

  const int32_t format = ViewerFileFormatOfName(reinterpret_cast<const char*>(job.payload()));
  if (format < 0) return kNotQueued;
  if (KrGetFileFormat() != format) KrSetFileFormat(format);
  return job.post();
}

// ISaveDocument / IExportPDF record (5,144 bytes): path at +2, a byte at
// +1032, a 16-bit value at +1034, a byte at +1036, up to 1,024 items from
// +1040, their count at +5136 and a flag byte at +5140.
int32_t KrHandleSaveDocument(void* event, KrEventProcessFn callback) {
  if (!IsReady()) return kRefused;
  KrQueueClear();
  StopWorkers();
  Command<5148> job(262, KR_GUIEVENT_SAVE_DOCUMENT, callback);
  CopyPath(job.payload(), event, 2, true);
  job.u8(1024, KrGetU8(event, 1032));
  job.u16(1026, Ev16(event, 1034));
  job.u8(1028, KrGetU8(event, 1036));
  int32_t count = Ev32(event, 5136);
  if (count < 0) count = 0;
  if (count > 1024) count = 1024;
  for (int32_t i = 0; i < count; ++i) job.i32(1032 + 4 * i, Ev32(event, 1040 + 4 * i));
  job.i32(5128, count);
  job.u8(5132, KrGetU8(event, 5140));
  return job.post();
}

namespace {

// A heap copy of the text field, or null when it is empty.
void* HeapText(const void* event, size_t offset, size_t capacity) {
  const auto* s = static_cast<const uint8_t*>(event) + offset;
  if (s[0] == 0) return nullptr;
  size_t n = 0;
  while (n < capacity && s[n]) ++n;
  auto* copy = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(n + 1)));
  if (!copy) return nullptr;
  std::memcpy(copy, s, n);
  copy[n] = 0;
  return copy;
}

}  // namespace

// The print record (2,228 bytes): +4 paper size, +8 first page, +12 last
// page, +16 source path, +1040 print option, +1044 thumbnail flag, +1052
// page boundary text, +1180 output path, +2204 width, +2208 height, +2212 to
// +2224 margins, +1048 the zlib level of PNG files plus one (0: the
// encoder's default).
//
// Print job: mode (16-bit), first and last page, the output path, paper
// size, print option and thumbnail flag, then two owned heap texts (the
// source path and the page boundary; pointer-sized, where the event queue
// frees them), the six page settings and the PNG level.
int32_t KrHandlePrint(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  const bool ownDocument = KrGetU8(event, 16) != 0;
  if ((!IsReady() && !ownDocument) || ThumbnailBusy(ctx)) return kRefused;
  StopWorkers();

  constexpr uint32_t kTitle32 = 1060;  // offset of the first text on 32-bit targets
  constexpr uint32_t kSize32 = 1096 + 2 * (sizeof(void*) - 4);
  static_assert(KrCommandSize(kTitle32) == kKrPrintJobTitleOffset,
                "the event queue frees the print job's texts at these offsets");
  Command<kSize32> job(16, KR_GUIEVENT_PRINT, callback);
  job.u16(0, static_cast<uint16_t>(Ev32(event, 1040)));
  job.i32(4, Ev32(event, 8));
  job.i32(8, Ev32(event, 12));
  CopyText(job.payload() + 12, kPath, static_cast<const uint8_t*>(event) + 1180, kPath);
  NormalizeField(job.payload() + 12, kPath);
  job.i32(1036, Ev32(event, 4));
  job.i32(1040, Ev32(event, 1040));
  job.i32(1044, Ev32(event, 1044));
  void* title = HeapText(event, 16, kPath);
  void* text = HeapText(event, 1052, 128);
  KrPutPtr(job.bytes, kKrPrintJobTitleOffset, title);
  KrPutPtr(job.bytes, kKrPrintJobTextOffset, text);
  const size_t settings = kKrPrintJobTextOffset + sizeof(void*);
  for (int i = 0; i < 6; ++i) KrPutI32(job.bytes, settings + 4 * i, Ev32(event, 2204 + 4 * i));
  KrPutI32(job.bytes, settings + 24, Ev32(event, 1048));
  const int32_t status = job.post();
  if (status != kOk) {
    if (title) KrFree(title);
    if (text) KrFree(text);
  }
  return status;
}
