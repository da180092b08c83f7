// Printing to images: the pages of the open document drawn one after the
// other at 100 % into a screen-sized image (the print job has made the
// screen the page's size at the print resolution) and handed out as JPEG or
// PNG files, encoded buffers or raw pixels, each with a notification to the
// host's print callback (message 16 of event 40).
#include "viewer/screen/print/ViewerPrintPages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrSetErrorCode.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpTimeSlice.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/print/ViewerPrintPageList.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/print/SheetPrint.h"

namespace {

constexpr size_t kNameBuffer = 256;
constexpr uint32_t kWhite = 0x00FFFFFF;

KrPrintRequest* Request() {
  KrCommandState* state = KrCurrentCommandState();
  return state != nullptr ? &state->print : nullptr;
}

// The output folder without a trailing slash: the request's, else the
// engine's temporary folder. False when there is none.
bool OutputFolder(const char* folder, char* out, size_t capacity) {
  const char* f = folder != nullptr && *folder != 0 ? folder : KrEngineTempFolder();
  if (f == nullptr || *f == 0) return false;
  const size_t n = std::strlen(f);
  if (n >= capacity) return false;
  std::memcpy(out, f, n + 1);
  size_t end = n;
  while (end > 1 && out[end - 1] == '/') out[--end] = 0;
  return true;
}

bool IsPdfOrPicture() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

// A 16-bit canvas of w x h filled with the print background, the image
// copied into its centre; null when it cannot be made.
KrDib* Canvas(const KrDib* image, int32_t w, int32_t h, uint32_t flags) {
  KrDib* canvas = nullptr;
  try {
    canvas = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!canvas->create(w, h, 16)) {
    delete canvas;
    return nullptr;
  }
  canvas->fill((flags & kPrintCanvasGrey) ? ViewerGetProperties()->dwBgColor : kWhite, 255);
  int32_t iw = 0, ih = 0;
  image->size(&iw, &ih);
  const int32_t x = (w - iw) / 2, y = (h - ih) / 2;
  ViewerDibDrawScaled(canvas, KrRect(x, y, x + iw, y + ih), image, KrRect(0, 0, iw, ih));
  return canvas;
}

// The file name of image n of page `page`, or false when it does not fit
// (a cut name is never opened).
bool FileName(char* path, const char* folder, uint32_t flags, int32_t page, int32_t n) {
  const uint32_t mode = flags & kPrintOutputMask;
  int written;
  if ((flags & kPrintNumericNames) == 0) {
    written = std::snprintf(path, kNameBuffer,
                            mode == 0 ? "%s/printimg_%04d.jpg" : "%s/printimg_%04d.png", folder, n);
  } else if ((flags & kPrintFitSheets) == 0) {
    written = std::snprintf(path, kNameBuffer, "%s/%d", folder, page);
  } else if ((flags & kPrintPairNames) == 0) {
    written = std::snprintf(path, kNameBuffer, "%s/%d", folder, n);
  } else {
    written = std::snprintf(path, kNameBuffer, "%s/%d_%d", folder, page, n);
  }
  return written > 0 && static_cast<size_t>(written) < kNameBuffer;
}

// Renders page `page` of the view into the print image: 1 painted.
int32_t PaintPage(KrDocView* view, KrDib* image, int32_t page) {
  view->m_nZoom = 10000;
  view->m_nCurPage = page;
  if (ViewerIsKwpView(view) && !ViewerIsPdfDocument()) {
    KrPainter painter;
    if (!painter.begin(image)) return 0;
    KrEngineContext* ctx = KrGetContext();
    const int32_t res = ctx != nullptr && ctx->m_nResolution > 0 ? ctx->m_nResolution : 96;
    return PaintPageInto_KWP(view, page, &painter, 10000, res, res);
  }
  return ViewerPaintView(view, image);
}

}  // namespace

bool ViewerPrintPages(KrDocView* view, const char* listText, const char* folder, int32_t left,
                      int32_t top, int32_t right, int32_t bottom, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  KrPrintRequest* r = Request();
  if (view == nullptr || ctx == nullptr || r == nullptr) return false;
  if ((folder == nullptr || *folder == 0) && KrEngineTempFolder() == nullptr) return false;
  // A workbook prints its print pages, each at its paper size.
  if (ViewerHasSheetDocument(view)) {
    const int32_t res = ctx->m_nResolution > 0 ? ctx->m_nResolution : 96;
    return SheetPrintPages(view, r->nSheetOptions, res, listText, folder, r->nCursor > 1 ? r->nCursor : r->nFirstPage,
                           r->nLastPage, callback);
  }
  std::unique_ptr<ViewerPageList> list(ViewerParsePageRange(listText));
  const int32_t listed = list != nullptr ? static_cast<int32_t>(list->pages.size()) : 0;
  int32_t printed = 0, seen = 0, subPage = 0;
  char path[kNameBuffer] = {};
  r->nImageCounter = 0;
  if (r->nCursor == 0) r->nCursor = 1;
  const int32_t pageCount = KrGetPageCount();
  if (r->nLastPage == 0) r->nLastPage = pageCount;
  if (KrCommandState* state = KrCurrentCommandState()) state->nPrintCounter = 0;

  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!image->create(std::max(ctx->m_nCurScreenWidth, 1), std::max(ctx->m_nCurScreenHeight, 1),
                     16)) {
    delete image;
    return false;
  }
  view->m_pPrintImage = image;
  std::unique_ptr<KrDib> owner(image);
  // With a list the cursor walks the list; without one, the pages.
  // Pages past the document's last are not walked one by one (a last page
  // of 2^31 - 1 would take the cursor past the largest count).
  const int32_t bound = list != nullptr   ? listed
                        : pageCount > 0 ? std::min(r->nLastPage, pageCount)
                                        : r->nLastPage;
  while (r->nCursor <= bound) {
    const int32_t p = ViewerNextPrintPage(list.get());
    if (p == 0) break;
    if (list != nullptr) ++seen;
    if (pageCount > 0 && p > pageCount) {
      // No such page: the host hears it was not printed.
      int32_t page = p;
      ViewerPrintPageImage(nullptr, callback, path, folder, &printed, &page, &subPage);
      continue;
    }
    int32_t result = 0;
    if (PaintPage(view, image, p) == 1) {
      int32_t page = p;
      if ((r->nFlags & kPrintCropMargins) && view->m_nViewKind == 1) {
        int32_t w = 0, h = 0;
        image->size(&w, &h);
        const int32_t cw = w - left - right, ch = h - top - bottom;
        KrDib cropped;
        if (cw > 0 && ch > 0 && cropped.create(cw, ch, 16)) {
          cropped.fill(0xFF0000, 255);
          ViewerDibDrawScaled(&cropped, KrRect(0, 0, cw, ch), image,
                              KrRect(left, top, w - right, h - bottom));
          result =
              ViewerPrintPageImage(&cropped, callback, path, folder, &printed, &page, &subPage);
        } else {
          result = ViewerPrintPageImage(nullptr, callback, path, folder, &printed, &page, &subPage);
        }
      } else {
        result = ViewerPrintPageImage(image, callback, path, folder, &printed, &page, &subPage);
      }
    } else {
      int32_t page = p;
      result = ViewerPrintPageImage(nullptr, callback, path, folder, &printed, &page, &subPage);
    }
    if (KrCommandState* state = KrCurrentCommandState()) state->nPrintCounter = printed;
    if (list != nullptr && result == 0 && seen >= listed) break;
    if (result == -1) break;
  }
  view->m_pPrintImage = nullptr;
  if (list != nullptr) return seen >= listed;
  return r->nLastPage + 1 - std::max(r->nFirstPage, 1) == printed;
}

namespace {

// The image a page is output as: the page image itself, or the canvas that
// bits 4 and 5 put it on (then owned by `canvas`).
KrDib* OutputImage(KrDib* image, uint32_t flags, std::unique_ptr<KrDib>& canvas) {
  KrEngineContext* ctx = KrGetContext();
  KrDib* out = image;
  int32_t iw = 0, ih = 0;
  image->size(&iw, &ih);
  if (flags & kPrintEnlarge) {
    float f = static_cast<float>((flags >> 16) & 0xFF) / 100.0f;
    if (f < 1.0f || f > 1.5f) f = 1.07f;
    canvas.reset(Canvas(image, static_cast<int32_t>(iw * f), static_cast<int32_t>(ih * f), flags));
    if (canvas != nullptr) out = canvas.get();
  }
  if ((flags & kPrintPadToScreen) && IsPdfOrPicture() && ctx != nullptr) {
    const int32_t w = std::max(ctx->m_nCurScreenWidth, iw),
                  h = std::max(ctx->m_nCurScreenHeight, ih);
    if (w != iw || h != ih) {
      KrDib* padded = Canvas(image, w, h, flags);
      if (padded != nullptr) {
        canvas.reset(padded);
        out = padded;
      }
    }
  }
  return out;
}

// Pixels per metre at the engine's resolution.
int32_t PerMetre() {
  KrEngineContext* ctx = KrGetContext();
  const int32_t res = ctx != nullptr && ctx->m_nResolution > 0 ? ctx->m_nResolution : 96;
  return static_cast<int32_t>(res * 39.37);
}

// The number of the image about to be output: the image counter advanced,
// or the page while bit 5 is set.
int32_t NextImageNumber(KrPrintRequest* r, int32_t page) {
  return (r->nFlags & kPrintPadToScreen) == 0 ? ++r->nImageCounter : page;
}

// An image that could not be output: the host hears it, the counter goes
// back. 1, as for an image that was there.
int32_t ImageFailed(KrPrintRequest* r, int32_t page, KrEventProcessFn callback) {
  ViewerPostPageImage(nullptr, 0, page, 1, callback);
  if ((r->nFlags & kPrintPadToScreen) == 0) --r->nImageCounter;
  return 1;
}

// The output file of image n, or false when it has none.
bool OutputFileName(char* name, const char* folder, uint32_t flags, int32_t page, int32_t n) {
  char dir[1024];
  return OutputFolder(folder, dir, sizeof dir) && FileName(name, dir, flags, page, n);
}

// A file written whole: the host hears its name, which the request keeps,
// and the page counts as printed.
int32_t FileWritten(KrPrintRequest* r, const char* name, int32_t page, KrEventProcessFn callback,
                    int32_t* printed, int32_t* subPage) {
  ViewerPostPageImage(name, 1, page, 1, callback);
  std::strncpy(r->szSource, name, sizeof r->szSource - 1);
  if (subPage != nullptr && *subPage != 0) {
    ++*subPage;
  } else if (printed != nullptr) {
    ++*printed;
  }
  return 1;
}

bool WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > INT32_MAX) return false;
  KrFile* file = KrFileOpen(name, "wb+", 0, 0, 0);
  if (file == nullptr) return false;
  const bool wrote = KrFileWrite(file, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                     static_cast<int32_t>(bytes.size());
  KrFileClose(file);
  if (!wrote) KrSetErrorCode(-18);
  return wrote;
}

}  // namespace

int32_t ViewerPrintPngLevel() {
  KrPrintRequest* r = Request();
  return r != nullptr && (r->nFlags & kPrintOutputMask) == 2 ? r->nPngLevel : -2;
}

std::unique_ptr<KrDib> ViewerPrintPngImage(std::unique_ptr<KrDib> image) {
  KrPrintRequest* r = Request();
  if (image == nullptr || image->dib() == nullptr || r == nullptr) return nullptr;
  std::unique_ptr<KrDib> canvas;
  if (OutputImage(image.get(), r->nFlags, canvas) == canvas.get() && canvas != nullptr)
    image = std::move(canvas);
  image->setResolution(PerMetre(), PerMetre());
  return image;
}

int32_t ViewerPrintEncodedPng(const std::vector<uint8_t>* bytes, KrEventProcessFn callback,
                              char* path, const char* folder, int32_t* printed, int32_t page,
                              int32_t* subPage) {
  KrPrintRequest* r = Request();
  if (r == nullptr) {
    ViewerPostPageImage(nullptr, 0, page, 1, callback);
    return 0;
  }
  const int32_t n = NextImageNumber(r, page);
  char local[kNameBuffer];
  char* name = path != nullptr ? path : local;
  if (!OutputFileName(name, folder, r->nFlags, page, n) || bytes == nullptr || !WriteBytes(name, *bytes))
    return ImageFailed(r, page, callback);
  return FileWritten(r, name, page, callback, printed, subPage);
}

int32_t ViewerPrintPageImage(KrDib* image, KrEventProcessFn callback, char* path,
                             const char* folder, int32_t* printed, int32_t* page,
                             int32_t* subPage) {
  KrPrintRequest* r = Request();
  const int32_t p = page != nullptr ? *page : 0;
  if (image == nullptr || image->dib() == nullptr || r == nullptr) {
    ViewerPostPageImage(nullptr, 0, p, 1, callback);
    return 0;
  }
  const uint32_t flags = r->nFlags;
  std::unique_ptr<KrDib> canvas;
  KrDib* out = OutputImage(image, flags, canvas);
  const int32_t n = NextImageNumber(r, p);
  const uint32_t mode = flags & kPrintOutputMask;
  const int32_t perMetre = PerMetre();
  int32_t ow = 0, oh = 0;
  out->size(&ow, &oh);
  auto failed = [&]() { return ImageFailed(r, p, callback); };
  if (mode == 0 || mode == 2) {
    char local[kNameBuffer];
    char* name = path != nullptr ? path : local;
    if (!OutputFileName(name, folder, flags, p, n)) return failed();
    out->setResolution(perMetre, perMetre);
    if (mode == 2) KwpCheckTimeSlice();
    int32_t w = 0, h = 0;
    if (!out->saveToFile(name, &w, &h, mode == 0 ? 1 : 3)) return failed();
    if (mode == 2) KwpCheckTimeSlice();
    return FileWritten(r, name, p, callback, printed, subPage);
  }
  if (mode == 4 || mode == 8) {
    out->setResolution(perMetre, perMetre);
    int32_t size = 0;
    uint8_t* data = out->encode(mode == 4 ? 1 : 3, &size, 0);
    if (data == nullptr || size <= 0) {
      if (data != nullptr) KrFree(data);
      return failed();
    }
    KrPrintPageNotice notice{};
    notice.nDone = 1;
    notice.nNumber = ++r->nImageCounter;
    notice.pData = data;
    notice.nWidth = ow;
    notice.nHeight = oh;
    notice.nSize = size;
    notice.nMode = static_cast<int32_t>(mode);
    PostEngineCall(40, 16, r->nJobCode, callback, &notice);
    KrFree(data);
    KwpCheckTimeSlice();
    if (printed != nullptr) ++*printed;
    return 1;
  }
  // Raw pixels, with the zoom at which the page fills the image.
  KrPrintPageNotice notice{};
  notice.nDone = 1;
  notice.nNumber = ++r->nImageCounter;
  notice.pData = out->bits();
  notice.nWidth = ow;
  notice.nHeight = oh;
  KrEngineContext* c = KrGetContext();
  KrDocView* view = c != nullptr ? c->m_pDocument : nullptr;
  const int32_t margin = ViewerGetProperties()->nPageMargin;
  const int32_t pageH =
      view != nullptr && view->m_nPageH100 > 0 ? view->m_nPageH100 : std::max(oh, 1);
  const int64_t z1 = int64_t{oh - 2 * margin} * 10000 / pageH;
  const int64_t z2 = view != nullptr && view->m_nPageW100 > 0
                         ? int64_t{ow - 2 * margin} * 10000 / view->m_nPageW100
                         : z1 + 1;
  notice.nZoom = static_cast<int32_t>(std::clamp<int64_t>(std::min(z1, z2), INT32_MIN, INT32_MAX));
  PostEngineCall(40, 16, r->nJobCode, callback, &notice);
  KwpCheckTimeSlice();
  return 1;
}
