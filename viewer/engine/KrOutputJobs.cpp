// The output jobs the job processor runs: printing into page images at a
// print resolution, saving, the file-list export to PDF, and the delivery
// of page thumbnails and page images to the host. Each drives one of the
// engine's state words (print state 12288 idle, 12289 set up, 12290
// printing, 12292 finished; activity 16385 while a save or export runs,
// 16388 afterwards) and answers the host through engine calls.
//
// Print job (command 16) payload:
//   0     2     print mode (the job code of the page notifications)
//   4     4     first page        8  4  last page
//   12    1024  output folder
//   1036  4     paper size: the print-quality code in its low four bits
//   1040  4     print option: the print flag word
//   1044  4     32 for thumbnails made by printing
//   then two owned texts (the source path and the page-range text) and six
//   words: page width and height (0: the quality code's), margins left,
//   top, right and bottom.
#include "viewer/engine/KrOutputJobs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "common/context/KrHeap.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "pdf/PdfExportDocument.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrDocumentType.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "platform/BSettings.h"
#include "thread/KrThreadManager.h"
#include "viewer/jobs/KrCommandHelpers.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/jobs/KrOutputFrame_p.h"
#include "viewer/jobs/KrPrintEndCommand.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/engine/KrViewEntries.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpNeeds.h"
#include "viewer/dispatch/PaintKwpSave.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/print/ViewerPrintPages.h"

using namespace kr_commands;

namespace {

constexpr int32_t kPrintIdle = 12288;
constexpr int32_t kPrintSetUp = 12289;
constexpr int32_t kPrintPrinting = 12290;
constexpr int32_t kPrintFinished = 12292;
constexpr size_t kPathField = 1024;

// The print page sizes (A4 portrait) by print-quality code.
struct PrintSize {
  int32_t dpi, width, height;
};
constexpr PrintSize kPrintSizes[] = {{72, 595, 841},    {100, 826, 1169},  {150, 1240, 1753},
                                     {200, 1653, 2338}, {300, 2480, 3507}, {600, 4960, 7015}};

std::string PayloadText(const KrEngineCommand* command, size_t offset, size_t capacity) {
  std::string text;
  for (size_t i = 0; i < capacity && Fits(command, offset + i, 1); ++i) {
    const char c = static_cast<char>(KrPayload(command)[offset + i]);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// A text the record owns (pointer at `offset` of the record).
const char* OwnedText(const KrEngineCommand* command, size_t offset) {
  if (offset + sizeof(void*) > command->nLength) return nullptr;
  return static_cast<const char*>(KrGetPtr(command, offset));
}

// The thumbnail request's image format: bits 8 to 11 of its request word
// (1 PNG, 2 JPEG, 3 BMP, anything else raw pixels).
int32_t ThumbFormat(const KrEngineContext* ctx) {
  return static_cast<int32_t>((static_cast<uint32_t>(ctx->m_ThumbRequest.nRequestWord) >> 8) & 0xF);
}

}  // namespace

void KrRequestPrintOutput(int32_t first, int32_t last, int32_t flag) {
  KrCommandState* state = KrCurrentCommandState();
  if (state == nullptr) return;
  state->nPrintPages[0] = first;
  state->nPrintPages[1] = last;
  state->nPrintCounter = 0;
  state->nPrintResult = 0;
  KrPrintRequest& r = state->print;
  r = KrPrintRequest{};
  r.nFirstPage = first;
  r.nLastPage = last;
  r.nJobCode = flag;
}

int32_t KrPrintJob(KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  KrCommandState* state = KrCurrentCommandState();
  if (command == nullptr || ctx == nullptr || state == nullptr) return 0;
  KrPrintRequest& r = state->print;
  if (ctx->m_bSuspended) {
    ctx->m_status.nPrintState = kPrintFinished;
    state->nPrintResult = 0;
    return 0;
  }
  const uint32_t option = static_cast<uint32_t>(Word(command, 1040 / 4 + 1));
  // Printing a file (the job's source path) makes it the open document: in
  // print-from-file mode what is open is closed first, and a job that finds
  // no document open loads its file the same way. The load comes before the
  // print set-up, which it would undo (it resets the state words and the
  // screen size).
  //
  // The job's texts live in the main heap, which a close releases: they are
  // kept here first.
  const char* const sourceText = OwnedText(command, kKrPrintJobTitleOffset);
  const char* const pageText = OwnedText(command, kKrPrintJobTextOffset);
  const std::string source = sourceText != nullptr ? sourceText : "";
  const bool hasList = pageText != nullptr;
  const std::string pageList = hasList ? pageText : "";
  const bool fromFile = (option & kPrintOtherFile) != 0;
  if (fromFile && ctx->m_pDocument != nullptr) KrCloseDocument();
  if (ctx->m_pDocument == nullptr && !source.empty() &&
      KrLoadDocument(source.c_str(), BGetDocPassword(), command->pfnCallback) == 1) {
    KrLoadRemainingPages();
  }
  KrDocView* view = ctx->m_pDocument;
  if (view == nullptr) {
    ctx->m_status.nPrintState = kPrintFinished;
    state->nPrintResult = 0;
    return 0;
  }
  state->nPrintResult = 0;
  ctx->m_status.nPrintState = kPrintSetUp;

  // The page size by the quality code; a job's own width and height win.
  const int32_t quality = Word(command, 1036 / 4 + 1) & 0x0F;
  int32_t dpi, width, height;
  if (quality >= 1 && quality <= 6) {
    dpi = kPrintSizes[quality - 1].dpi;
    width = kPrintSizes[quality - 1].width;
    height = kPrintSizes[quality - 1].height;
  } else {
    dpi = ctx->m_nResolution > 0 ? ctx->m_nResolution : 96;
    width = static_cast<int32_t>(dpi * 8.26771653543307);
    height = static_cast<int32_t>(dpi * 11.69291338582677);
  }
  const size_t settings = kKrPrintJobTextOffset + sizeof(void*) - kKrCommandPayloadOffset;
  const int32_t ownWidth = Fits(command, settings, 4) ? KrGetI32(KrPayload(command), settings) : 0;
  const int32_t ownHeight =
      Fits(command, settings + 4, 4) ? KrGetI32(KrPayload(command), settings + 4) : 0;
  if (ownWidth > 0) width = ownWidth;
  if (ownHeight > 0) height = ownHeight;
  int32_t margins[4] = {};
  for (int i = 0; i < 4; ++i) {
    const size_t at = settings + 8 + 4 * static_cast<size_t>(i);
    margins[i] = Fits(command, at, 4) ? std::max(KrGetI32(KrPayload(command), at), 0) : 0;
  }
  // PNG files: the host's zlib level plus one; 0 (or none) the encoder's default.
  const int32_t pngLevel = Fits(command, settings + 24, 4) ? KrGetI32(KrPayload(command), settings + 24) : 0;

  // What printing borrows, put back on every way out.
  struct Saved {
    KrEngineContext* ctx;
    KrDocView* view;
    int32_t screen[4];
    uint16_t resolution;
    int16_t resX, resY;
    int32_t zoom, page, scrollX, scrollY;
    uint8_t pageImage;
    void restore() const {
      ctx->m_nScreenWidth = screen[0];
      ctx->m_nScreenHeight = screen[1];
      ctx->m_nCurScreenWidth = screen[2];
      ctx->m_nCurScreenHeight = screen[3];
      ctx->m_nResolution = resolution;
      view->m_nResX = resX;
      view->m_nResY = resY;
      view->m_nZoom = zoom;
      view->m_nCurPage = page;
      view->m_nScrollX = scrollX;
      view->m_nScrollY = scrollY;
      view->m_bPrintRender = 0;
      ctx->m_bPageImageMode = pageImage;
    }
  } saved{
      ctx,
      view,
      {ctx->m_nScreenWidth, ctx->m_nScreenHeight, ctx->m_nCurScreenWidth, ctx->m_nCurScreenHeight},
      ctx->m_nResolution,
      view->m_nResX,
      view->m_nResY,
      view->m_nZoom,
      view->m_nCurPage,
      view->m_nScrollX,
      view->m_nScrollY,
      ctx->m_bPageImageMode};

  ctx->m_nResolution = static_cast<uint16_t>(dpi);
  ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = width;
  ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = height;
  r.nFlags = option;
  r.nSheetOptions = static_cast<uint32_t>(Word(command, 1044 / 4 + 1)) & 0x7;
  r.nPngLevel = pngLevel >= 1 && pngLevel <= 10 ? pngLevel - 1 : -1;
  r.nJobCode = Half(command, 0);
  r.nFirstPage = Word(command, 2);
  r.nLastPage = Word(command, 3);
  r.nCursor = 0;
  r.pfnCallback = command->pfnCallback;
  state->nPrintPages[0] = r.nFirstPage;
  state->nPrintPages[1] = r.nLastPage;
  const std::string folder = PayloadText(command, 12, kPathField);
  const char* listText = hasList ? pageList.c_str() : nullptr;
  // Without a page list the run starts at the first page asked for.
  if (r.nFirstPage > 1 && (listText == nullptr || *listText == 0)) r.nCursor = r.nFirstPage;
  // The print's progress object: it puts the print sizes and the
  // resolution back, ends the print state and tells the host how many pages
  // were printed. It stays on the running thread for the thread's end, and
  // is finished on every way out here: the host side's record never ends,
  // and a later end must not call back for a job long gone.
  KrSetThreadEndCommand(new KrPrintEndCommand(command, saved.screen[2], saved.screen[3],
                                              saved.resolution));
  bool printed = false;
  KIB_TRY(ctx) {
    view->m_nResX = view->m_nResY = static_cast<int16_t>(dpi);
    view->m_bPrintRender = 1;
    ctx->m_status.nPrintState = kPrintPrinting;
    printed =
        ViewerPrintPages(view, listText, folder.empty() ? nullptr : folder.c_str(), margins[0],
                         margins[1], margins[2], margins[3], command->pfnCallback);
  }
  KIB_CATCH(failure) {
    saved.restore();
    ctx->m_status.nPrintState = kPrintFinished;
    KrRunThreadEndCommand();
    failure.release();
  }
  saved.restore();
  ctx->m_status.nPrintState = kPrintFinished;
  // The result is known before the progress object reports it: a print
  // that succeeded must not be reported as failed.
  if (printed) state->nPrintResult = 1;
  KrRunThreadEndCommand();
  return printed ? 1 : state->nPrintResult;
}

int32_t KrExportPdfJob(KrEngineCommand* command) {
  if (command == nullptr) return 0;
  // The output path, the path count and the block of paths the record owns.
  const std::string path = PayloadText(command, 0, kPathField);
  const int32_t count = Word(command, kPathField / 4 + 1);
  const char* list = OwnedText(command, kKrFileListPathsOffset);
  return kr_output::OutputFrame([&] { return PdfExportDocument(path.c_str(), count, list); });
}

int32_t KrWritePageImage(KrDib* image, const void* request) {
  KrEngineContext* ctx = KrGetContext();
  const auto* r = static_cast<const KwpThumbnailRequest*>(request);
  if (ctx == nullptr || image == nullptr || image->dib() == nullptr || r == nullptr) return 0;
  int32_t result = 0;
  KIB_TRY(ctx) {
    const KrThumbRequest& t = ctx->m_ThumbRequest;
    const int32_t format = ThumbFormat(ctx);
    KrThumbnailDelivery d{};
    image->size(&d.nWidth, &d.nHeight);
    d.nPage = r->nPage;
    d.nFormat = format;
    d.nValueA = r->nWidth;
    d.nValueB = r->nHeight;
    char path[kPathField + 32];
    uint8_t* buffer = nullptr;
    const bool folder =
        std::memchr(t.szFileName, 0, sizeof t.szFileName) != nullptr && t.szFileName[0] != 0;
    static const char* const kNames[] = {nullptr, "%s/thumb_img%03d.png", "%s/thumb_img%03d.jpg",
                                         "%s/thumb_img%03d.bmp"};
    static const int32_t kKinds[] = {0, 3, 1, 4};  // the image kinds of the formats
    bool deliver = true;
    if (format >= 1 && format <= 3 && folder) {
      std::string dir = t.szFileName;
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      const int n = std::snprintf(path, sizeof path, kNames[format], dir.c_str(), r->nPage);
      int32_t w = 0, h = 0;
      // A name that does not fit is refused, never cut and opened.
      deliver = n > 0 && static_cast<size_t>(n) < sizeof path &&
                image->saveToFile(path, &w, &h, kKinds[format]) != 0;
      d.pImage = path;
    } else if (format >= 1 && format <= 3) {
      buffer = image->encode(kKinds[format], &d.nSize, 0);
      deliver = buffer != nullptr && d.nSize > 0;
      d.pImage = buffer;
    } else {
      d.pImage = image->bits();
    }
    if (deliver) {
      result = PostEngineCall(r->nEvent, kKrThumbnailDelivered, r->nPage,
                              reinterpret_cast<KrEventProcessFn>(r->pCallback), &d);
      result = 1;
    }
    if (buffer != nullptr) KrFree(buffer);
  }
  KIB_CATCH(failure) {
    (void)failure;
    result = 0;
  }
  return result;
}

int32_t KrSendPageImage(KrEngineCommand* command) {
  KrDocView* view = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(view);
  if (command == nullptr || view == nullptr || (cls != 1 && cls != 3)) return 0;
  KrEngineContext* ctx = KrGetContext();
  KrDib image;
  if (!image.create(std::max(ctx->m_nCurScreenWidth, 1), std::max(ctx->m_nCurScreenHeight, 1),
                    16)) {
    return 0;
  }
  KrPainter painter;
  const int32_t res = view->m_nResX > 0 ? view->m_nResX : 96;
  if (painter.begin(&image) &&
      PaintPageInto_KWP(view, std::max(view->m_nCurPage, 1), &painter,
                        view->m_nZoom > 0 ? view->m_nZoom : 10000, res, res) != 0) {
    KrPageImageMessage message{image.bits(), 0, 0};
    image.size(&message.nWidth, &message.nHeight);
    PostEngineCall(command->nEventType, kKrPageImageMessage, 0, command->pfnCallback, &message);
    // The host gets its turn when this thread's slice is spent.
    KrCheckTimeSlice();
  }
  return 0;
}
