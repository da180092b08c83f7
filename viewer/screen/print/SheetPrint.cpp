#include "viewer/screen/print/SheetPrint.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/services/KrPdfExport.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/export/KrRasterDevice.h"
#include "image/KrDib.h"
#include "image/PngEncodeQueue.h"
#include "kwp/base/KwpTimeSlice.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPrintHelper.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/print/ViewerPrintPageList.h"
#include "viewer/screen/print/ViewerPrintPages.h"

using namespace kr_commands;

namespace {

int32_t ReadI32(const void* record, size_t offset) {
  const auto* b = static_cast<const uint8_t*>(record) + offset;
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                              (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

KrString Latin(const std::string& s) { return KrString::fromCodePage(65001, s.c_str()); }

// The print page sizes (A4 portrait) by paper code: the resolution.
int32_t DpiOfPaperCode(int32_t code) {
  static const int32_t kDpi[] = {72, 100, 150, 200, 300, 600};
  if (code >= 1 && code <= 6) return kDpi[code - 1];
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_nResolution > 0 ? ctx->m_nResolution : 96;
}

// Whether an object is a chart or a group holding one.
bool HoldsChart(const xlsSheetObj* o, int32_t depth) {
  if (o == nullptr || depth > 16) return false;
  if (o->isChart()) return true;
  if (!o->isGroupObject()) return false;
  const auto* group = static_cast<const xlsGroupBase*>(o);
  for (int32_t i = 0; i < group->childCount(); ++i)
    if (HoldsChart(group->childAt(i), depth + 1)) return true;
  return false;
}

// Every visible sheet is read before its pages are cut (each read once;
// the count of sheets bounds the loop), and the hidden sheets too when a
// visible sheet holds a chart: their cells are often the charts' data.
void ReadAllSheets(xlsFrame* frame) {
  for (int32_t n = frame->getVisibleSheetCount(); n > 0 && frame->readNextSheet() == 1; --n) {
  }
  xlsBook* book = frame->getBook();
  if (book == nullptr || book->getCount() <= frame->getVisibleSheetCount()) return;
  bool charts = false;
  for (int32_t page = 0; page < book->getVisibleCount() && !charts; ++page) {
    const xlsSheet* sheet = book->getSheet(book->getVisibleAt(page));
    const xlsSheetObjList* objects = sheet != nullptr ? sheet->peekObjects() : nullptr;
    for (int32_t i = 0; objects != nullptr && i < objects->count() && !charts; ++i)
      charts = HoldsChart(objects->at(i), 0);
  }
  if (!charts) return;
  int32_t read = 0, all = 0, hidden = 0;
  frame->getLoadedCounts(&read, &all, &hidden);
  // One hidden sheet a call; the count of sheets bounds the loop.
  for (int32_t n = book->getCount(); n > 0 && all - read < hidden && frame->readHiddenPage() == 1; --n)
    frame->getLoadedCounts(&read, &all, &hidden);
}

// Draws print page p (0-based) into a new image of its size; null when it
// cannot be drawn.
std::unique_ptr<KrDib> DrawPage(xlsFrame* frame, xlsPrintHelper* helper, int32_t p) {
  int32_t w = 0, h = 0;
  helper->pageSize(p, &w, &h);
  std::unique_ptr<KrDib> image;
  try {
    image.reset(new KrDib());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  KrPainter painter;
  if (!image->create(std::max(w, 1), std::max(h, 1), 16) || !painter.begin(image.get()) ||
      !helper->paintPage(frame->getBook(), p, &painter, 0, 0)) {
    return nullptr;
  }
  return image;
}

// The print pages as PNG files: page N is encoded on encoder threads of
// their own while page N+1 is drawn here (the engine's worker stays free
// for the drawing's split jobs); the files are written, and the host hears
// of each once it is whole, in page order on this thread. A time slice
// spent between pages first outputs the pages already drawn, so none is
// lost or drawn twice; the page cursor (`cursor`, for a run without a
// list) stays on the first page not output. Answers the pages asked for.
int32_t PrintPngPages(xlsFrame* frame, xlsPrintHelper* helper, const std::vector<int32_t>& pages,
                      int32_t total, int32_t level, KrEventProcessFn callback, char* path,
                      const char* folder, int32_t* printed, int32_t* cursor) {
  int32_t asked = 0, subPage = 0;
  PngEncodeQueue queue(PngEncodeQueue::defaultThreads(), level);
  const auto outputOldest = [&] {
    PngEncodeQueue::Page done = queue.pop();
    ViewerPrintEncodedPng(done.encoded ? &done.bytes : nullptr, callback, path, folder, printed,
                          done.tag, &subPage);
    if (cursor != nullptr) *cursor = done.tag + 1;
  };
  const auto outputAll = [&] {
    while (!queue.empty()) outputOldest();
  };
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) {
    for (int32_t p : pages) {
      if (p < 1 || p > total) continue;
      ++asked;
      std::unique_ptr<KrDib> image = ViewerPrintPngImage(DrawPage(frame, helper, p - 1));
      if (image == nullptr) {
        // The failure is heard after the pages before it.
        outputAll();
        int32_t page = p;
        ViewerPrintPageImage(nullptr, callback, path, folder, printed, &page, &subPage);
        if (cursor != nullptr) *cursor = p + 1;
        continue;
      }
      while (queue.full()) {
        outputOldest();
        KwpCheckTimeSlice();
      }
      queue.push(std::move(image), p);
      while (queue.frontDone()) {
        outputOldest();
        KwpCheckTimeSlice();
      }
    }
    while (!queue.empty()) {
      outputOldest();
      KwpCheckTimeSlice();
    }
  }
  KIB_CATCH(failure) {
    if (failure.code() == kKwpTimeSliceCode) {
      KwpTimeSliceSuspend whole;
      outputAll();
    }
    failure.release();
  }
  return asked;
}

}  // namespace

xlsPrintHelper* SheetGetPrintHelper() {
  xlsFrame* frame = GetSheetFrame();
  return frame != nullptr && frame->getBook() != nullptr ? frame->getPrintHelper() : nullptr;
}

void SheetFillPrintRequest(xlsPrintRequest* request, int32_t dpi, uint32_t options) {
  xlsFrame* frame = GetSheetFrame();
  if (request == nullptr) return;
  request->dpi = dpi > 0 ? dpi : 96;
  request->options = options;
  if (frame == nullptr) return;
  request->activePage = std::max(1, frame->getCurrentPage());
  if (const xlsSelection* selection = frame->getSelection()) {
    if (const xlsRange* range = selection->getActiveRange()) request->selection = *range;
  }
  const std::string& path = frame->getDocumentPath();
  const size_t slash = path.rfind('/');
  request->fileName = Latin(slash == std::string::npos ? path : path.substr(slash + 1));
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm) != nullptr) {
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    request->dateText = Latin(text);
    std::strftime(text, sizeof text, "%H:%M", &tm);
    request->timeText = Latin(text);
  }
  // The time budget: a cancel raises the engine's exception out of the cut.
  request->stop = [] {
    KwpCheckTimeSlice();
    return false;
  };
}

int32_t SheetGetPrintTotalPages(KrDocView* view, const void* record) {
  if (view == nullptr || record == nullptr || !ViewerHasSheetDocument(view)) return 0;
  xlsPrintHelper* helper = SheetGetPrintHelper();
  xlsFrame* frame = GetSheetFrame();
  if (helper == nullptr || frame == nullptr) return 0;
  // Sheets not read yet count as empty: the host asks once the workbook
  // is loaded (this runs on the host's thread and reads nothing).
  xlsPrintRequest request;
  SheetFillPrintRequest(&request, DpiOfPaperCode(ReadI32(record, 4) & 0xFFFF),
                        static_cast<uint32_t>(ReadI32(record, 1044)));
  request.paperWidth = ReadI32(record, 2204);
  request.paperHeight = ReadI32(record, 2208);
  for (int i = 0; i < 4; ++i) {
    const int32_t m = ReadI32(record, 2212 + 4 * static_cast<size_t>(i));
    request.margins[i] = m > 0 ? m : -1;
  }
  return helper->buildPageList(frame->getBook(), request);
}

bool SheetPrintPages(KrDocView* view, uint32_t options, int32_t dpi, const char* listText, const char* folder,
                     int32_t first, int32_t last, KrEventProcessFn callback) {
  xlsPrintHelper* helper = SheetGetPrintHelper();
  xlsFrame* frame = GetSheetFrame();
  if (view == nullptr || helper == nullptr || frame == nullptr) return false;
  ReadAllSheets(frame);
  xlsPrintRequest request;
  SheetFillPrintRequest(&request, dpi, options & 0x1FF);
  const int32_t total = helper->buildPageList(frame->getBook(), request);
  if (total <= 0) return false;
  std::vector<int32_t> pages;
  std::unique_ptr<ViewerPageList> list(ViewerParsePageRange(listText));
  if (list != nullptr) {
    pages = list->pages;
  } else {
    const int32_t from = std::max(first, 1), to = last > 0 ? std::min(last, total) : total;
    for (int32_t p = from; p <= to; ++p) pages.push_back(p);
  }
  int32_t printed = 0, subPage = 0, asked = 0;
  char path[256] = {};
  // Without a list the PNG files' page cursor follows the pages output.
  KrCommandState* state = KrCurrentCommandState();
  int32_t* cursor = list == nullptr && state != nullptr ? &state->print.nCursor : nullptr;
  const int32_t pngLevel = ViewerPrintPngLevel();
  if (pngLevel >= -1) {
    asked = PrintPngPages(frame, helper, pages, total, pngLevel, callback, path, folder, &printed, cursor);
    return asked > 0 && printed == asked;
  }
  for (int32_t p : pages) {
    if (p < 1 || p > total) continue;
    ++asked;
    int32_t w = 0, h = 0;
    helper->pageSize(p - 1, &w, &h);
    KrDib image;
    int32_t page = p;
    KrPainter painter;
    if (!image.create(std::max(w, 1), std::max(h, 1), 16) || !painter.begin(&image) ||
        !helper->paintPage(frame->getBook(), p - 1, &painter, 0, 0)) {
      ViewerPrintPageImage(nullptr, callback, path, folder, &printed, &page, &subPage);
      continue;
    }
    if (ViewerPrintPageImage(&image, callback, path, folder, &printed, &page, &subPage) == -1) break;
  }
  return asked > 0 && printed == asked;
}

void ViewerRenderSheetPageA4(KrDocView* view, int32_t page, KrDib* target, int32_t printing) {
  (void)printing;
  xlsFrame* frame = GetSheetFrame();
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || target == nullptr || ctx == nullptr || frame == nullptr || view->m_bAltView != 0 ||
      view->m_bPageImageMode != 0 || !ViewerHasSheetDocument(view) || page < 1 ||
      page > frame->getVisibleSheetCount())
    return;
  // A quarter of an A4 page (210 x 297 mm) at the engine's resolution: the
  // sheet is cut on A4 paper at a quarter of the resolution.
  const int32_t resolution = ctx->m_nResolution > 0 ? ctx->m_nResolution : 96;
  const int32_t width = static_cast<int32_t>(resolution * 8.26771653543307) / 4;
  const int32_t height = static_cast<int32_t>(resolution * 11.69291338582677) / 4;
  if (width < 1 || height < 1 || frame->readPageSheet(page) < 0) return;
  xlsPrintRequest request;
  SheetFillPrintRequest(&request, std::max(1, resolution / 4), kPrintActiveSheet);
  request.activePage = page;
  request.paperWidth = width;
  request.paperHeight = height;
  bool drawn = false;
  KIB_TRY(ctx) {
    // A helper of its own: the frame's keeps the pages the host counted.
    xlsPrintHelper helper;
    KrPainter painter;
    drawn = helper.buildPageList(frame->getBook(), request) >= 1 && target->create(width, height, 16) &&
            painter.begin(target) && helper.paintPage(frame->getBook(), 0, &painter, 0, 0);
  }
  KIB_CATCH(failure) {
    // A stopped job keeps no half-drawn page.
    target->release();
    failure.release();
  }
  if (!drawn) target->release();
}

int32_t ViewerSheetPageThumbnail(KrDocView* view, const ViewerThumbnailRequest* request, KrDib* thumbnail) {
  if (view == nullptr || request == nullptr || thumbnail == nullptr) return 0;
  KrDib page;
  ViewerRenderSheetPageA4(view, request->nPage, &page, (request->nFlags & 8) != 0 ? 1 : 0);
  int32_t iw = 0, ih = 0;
  if (page.bits() == nullptr) return 0;
  page.size(&iw, &ih);
  int32_t w = 0, h = 0;
  ViewerThumbnailSize(iw, ih, request->nWidth, request->nHeight, request->nPercent, &w, &h);
  if (w < 1 || h < 1 || !thumbnail->create(w, h, 16)) return 0;
  ViewerDibDrawScaled(thumbnail, KrRect(0, 0, w, h), &page, KrRect(0, 0, iw, ih));
  return 1;
}

bool KrIsPdfTarget(const KrEngineCommand* command) {
  if (command == nullptr) return false;
  // The target path: the payload's first text, at most 1,024 bytes.
  std::string path;
  for (size_t i = 0; i < 1024 && Fits(command, i, 1); ++i) {
    const char c = static_cast<char>(KrPayload(command)[i]);
    if (c == 0) break;
    path.push_back(c);
  }
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".pdf";
}

int32_t SheetExportPdf(KrDocView* view, const std::string& path) {
  KrEngineContext* ctx = KrGetContext();
  xlsPrintHelper* helper = SheetGetPrintHelper();
  xlsFrame* frame = GetSheetFrame();
  if (view == nullptr || ctx == nullptr || helper == nullptr || frame == nullptr || path.empty()) return -1;
  ReadAllSheets(frame);
  if (!frame->isAllVisibleSheetsRead()) return 32;
  // The document is written beside the target under a name of its own and
  // renamed over it once complete. The name is made new for each export, so
  // a file already there (another program's, or the temporary of an export
  // that was killed) is never written over and never blocks the export; a
  // name that does not fit is refused.
  std::string temporary = path + ".qpkXXXXXX";
  if (temporary.size() >= 1024) return -16;
  const int fd = ::mkstemp(&temporary[0]);
  if (fd < 0) return -16;
  ::fchmod(fd, 0644);
  ::close(fd);
  // Pages in points: the paper at 72 dpi.
  xlsPrintRequest request;
  SheetFillPrintRequest(&request, 72, kPrintAllSheets);
  request.lowFitFloor = true;
  const int32_t total = helper->buildPageList(frame->getBook(), request);
  if (total <= 0) {
    std::remove(temporary.c_str());
    return -1;
  }
  int32_t w = 0, h = 0;
  helper->pageSize(0, &w, &h);
  // Points, which the export's conversion takes at 200 dpi (its 36 % zoom).
  const KrPdfExportDocumentInfo info{std::max(w, 1), std::max(h, 1), total, 200};
  std::unique_ptr<KrRasterDevice> device;
  try {
    device.reset(new KrRasterDevice());
  } catch (const std::bad_alloc&) {
    std::remove(temporary.c_str());
    return -1;
  }
  if (!device->setSize(info.width, info.height)) {
    std::remove(temporary.c_str());
    return -1;
  }
  // A cell's text stops at a neighbour that is not empty, as on screen.
  device->setTextClipping(true);
  int32_t status = 1;
  bool begun = false;
  KrSetModeFlags(1, 0x0001);
  KIB_TRY(ctx) {
    begun = device->beginDocument(temporary.c_str(), &info, info.pageCount);
    if (!begun) status = -1;
    for (int32_t i = 0; begun && i < total && status == 1; ++i) {
      helper->pageSize(i, &w, &h);
      w = std::max(w, 1);
      h = std::max(h, 1);
      device->setSize(w, h);
      if (!device->beginPage(w, h) || !helper->paintPage(frame->getBook(), i, device.get(), 0, 0)) status = -1;
      device->endPage();
    }
  }
  KIB_CATCH(failure) {
    KrSetModeFlags(0, 0x0001);
    device->endDocument(0);
    std::remove(temporary.c_str());
    failure.release();
  }
  KrSetModeFlags(0, 0x0001);
  if (begun && status == 1) {
    if (device->endDocument(1) == 0) {
      status = -1;
    } else if (std::rename(temporary.c_str(), path.c_str()) != 0) {
      status = -16;
    }
  } else if (begun) {
    device->endDocument(0);
  }
  if (status != 1) std::remove(temporary.c_str());
  return status;
}
