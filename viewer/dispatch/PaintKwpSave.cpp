// The two jobs of the word-processor painter outside the screen refresh: a
// page drawn into a bitmap of a requested size for the host, and the save
// of the document by the target's extension (plain text, web archive, or
// its pages exported to PDF through the raster device).
//
// Save request (the save command's payload):
//   0     1024  target path, zero-terminated
//   1024  1     print-job option      1026  2  print-job option
//   1028  1     print-job option
//   1032  4096  page list (32-bit page numbers)
//   5128  4     page-list count (0: every page)
//   5132  1     keep-modified byte
#include "viewer/dispatch/PaintKwpSave.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/export/KrRasterDevice.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTimeSlice.h"
#include "pdf/PdfViewer.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/dispatch/KrPenDataEntries.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpNeeds.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace kr_commands;

namespace {

constexpr size_t kPathField = 1024;
constexpr size_t kPageListOffset = 1032;
constexpr int32_t kPageListCapacity = 1024;
constexpr size_t kPageCountOffset = 5128;
constexpr size_t kKeepModifiedOffset = 5132;

constexpr int32_t kActivitySaving = 16386;
constexpr int32_t kActivityDone = 16388;
constexpr int32_t kExportZoom = 3600;
constexpr int32_t kHostCancelled = -18;
// Pages are painted for the export at a resolution of their own, whatever
// the host's screen: a glyph's place on the page is a whole device pixel,
// and at a screen's 96 dpi that is two points, wider than the gap between
// two letters, so readers of the file split words. A host that sets the
// export resolution gets it, held to a page image of bounded size.
constexpr int32_t kExportResolution = 400;
constexpr int32_t kLeastExportResolution = 72;
constexpr int32_t kMostExportResolution = 600;

int32_t ExportResolution() {
  const KrEngineContext* ctx = KrGetContext();
  const int32_t asked = ctx != nullptr ? ctx->m_nExportResolution : 0;
  if (asked <= 0) return kExportResolution;
  return std::clamp(asked, kLeastExportResolution, kMostExportResolution);
}

std::string TargetPath(const KrEngineCommand* command) {
  std::string path;
  for (size_t i = 0; i < kPathField && Fits(command, i, 1); ++i) {
    const char c = static_cast<char>(KrPayload(command)[i]);
    if (c == 0) break;
    path.push_back(c);
  }
  return path;
}

// The extension from the last dot on, lower-cased; empty without a dot.
std::string Extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool HasInkFrame(const KwpDoc* doc) {
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFrameInk) return true;
  }
  return false;
}

// The requested pages that exist, in request order; empty: every page.
std::vector<int32_t> RequestedPages(const KrEngineCommand* command, int32_t pageCount) {
  std::vector<int32_t> pages;
  const int32_t count = std::clamp(Word(command, kPageCountOffset / 4 + 1), 0, kPageListCapacity);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t page = Word(command, static_cast<int>(kPageListOffset / 4 + 1 + i));
    if (page >= 1 && page <= pageCount) pages.push_back(page);
  }
  return pages;
}

void SetActivity(int32_t value) {
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_status.nActivity = value;
}

// The save of an open PDF document by its viewer: the record's page list
// (the numbers as given; the viewer refuses pages the document lacks).
int32_t SavePdfDocument(const KrEngineCommand* command, const std::string& path) {
  const int32_t count = std::clamp(Word(command, kPageCountOffset / 4 + 1), 0, kPageListCapacity);
  std::vector<int32_t> pages;
  for (int32_t i = 0; i < count; ++i) {
    pages.push_back(Word(command, static_cast<int>(kPageListOffset / 4 + 1 + i)));
  }
  return PdfViewerSave(path.c_str(), pages.empty() ? nullptr : pages.data(),
                       static_cast<int32_t>(pages.size())) == 1
             ? 1
             : 0;
}

// Page n of the document; in a presentation view, a slide the loader has
// not reached yet is read now (the loader reads the slides in order, up to
// n, and they stay read).
KwpPage* SlideOnDemand(KrDocView* view, KwpDoc* doc, int32_t n) {
  KwpPage* page = doc->getPageAt(n);
  if (page == nullptr && view != nullptr && view->m_nViewKind == 3 && n > doc->getPageCount() &&
      !doc->isLoaded()) {
    doc->loadUpToPage(n);
    page = doc->getPageAt(n);
  }
  return page;
}

// The pages of the document drawn into the PDF export target through the
// raster device. `status` as SaveDocument_KWP answers.
int32_t ExportPdf(KrDocView* view, KwpDoc* doc, const KrEngineCommand* command,
                  const std::string& target) {
  KrEngineContext* ctx = KrGetContext();
  const int32_t pageCount = doc->getPageCount();
  const std::string temporary = target + ".qpk";
  if (temporary.size() >= kPathField) return -1;  // a cut name is never opened
  const std::vector<int32_t> listed = RequestedPages(command, pageCount);
  const bool hasList = Word(command, kPageCountOffset / 4 + 1) > 0;
  if (hasList && listed.empty()) return -23;
  const int32_t res = ExportResolution();
  KwpPage* first = doc->getPageAt(hasList ? listed.front() : 1);
  if (first == nullptr) return -23;
  const KrPdfExportDocumentInfo info{KrLogToPixel(first->getWidth(), res, kExportZoom),
                                     KrLogToPixel(first->getHeight(), res, kExportZoom),
                                     hasList ? static_cast<int32_t>(listed.size()) : pageCount,
                                     res};
  KrRasterDevice* device = nullptr;
  try {
    device = new KrRasterDevice();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (!device->setSize(std::max(info.width, 1), std::max(info.height, 1))) {
    delete device;
    return -1;
  }
  KrSetModeFlags(1, 0x0001);
  int32_t status = 1;
  int32_t drawn = 0;
  bool begun = false;
  KIB_TRY(ctx) {
    begun = device->beginDocument(temporary.c_str(), &info, info.pageCount);
    if (!begun) {
      status = -1;
    } else {
      const int32_t step = pageCount > 0 ? 100 / pageCount : 100;
      // Drawing a page may lay text out that was still pending: the pages
      // after it follow the count as it is then.
      for (int32_t n = 1; n <= doc->getPageCount(); ++n) {
        if (hasList && std::find(listed.begin(), listed.end(), n) == listed.end()) continue;
        KwpPage* page = SlideOnDemand(view, doc, n);
        if (page == nullptr) {
          status = -23;
          break;
        }
        const int32_t w = std::max(KrLogToPixel(page->getWidth(), res, kExportZoom), 1);
        const int32_t h = std::max(KrLogToPixel(page->getHeight(), res, kExportZoom), 1);
        device->setSize(w, h);
        if (!device->beginPage(w, h) ||
            PaintPageInto_KWP(view, n, device, kExportZoom, res, res) == 0) {
          device->endPage();
          status = -24;
          break;
        }
        device->endPage();
        ++drawn;
        if (ctx->m_nLoadError == kHostCancelled) {
          status = -18;
          break;
        }
        KwpAdvanceProgress(step);
      }
    }
  }
  KIB_CATCH(failure) {
    KrSetModeFlags(0, 0x0001);
    device->endDocument(0);
    delete device;
    std::remove(temporary.c_str());
    KwpSetProgress(100);
    SetActivity(kActivityDone);
    failure.release();
  }
  KrSetModeFlags(0, 0x0001);
  if (begun && status == 1 && drawn > 0) {
    // One rename replaces the target once the whole document is written.
    if (device->endDocument(1) == 0) {
      std::remove(temporary.c_str());
      status = -1;
    } else if (std::rename(temporary.c_str(), target.c_str()) != 0) {
      std::remove(temporary.c_str());
      status = -16;
    }
  } else {
    device->endDocument(0);
    std::remove(temporary.c_str());
    if (status == 1) status = drawn > 0 ? status : -24;
  }
  delete device;
  return status;
}

}  // namespace

int32_t SaveDocument_KWP(KrDocView* view, const KrEngineCommand* command) {
  if (command == nullptr) return 0;
  const std::string path = TargetPath(command);
  const std::string ext = Extension(path);
  if (ext.empty()) return 0;
  KrEngineContext* ctx = KrGetContext();
  const bool pdfDocument = KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6;
  // A PDF document is saved by the PDF viewer: the listed pages as a new
  // document, or the whole document with its changes.
  if (pdfDocument && ext.find(".pdf") != std::string::npos) return SavePdfDocument(command, path);
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || ctx == nullptr) return 0;
  // The strokes of a running slide show are kept as they are.
  FinishSlidePen_KWP();
  doc->m_nLoadStatus = 0;
  SetActivity(kActivitySaving);
  KwpAdvanceProgress(5);
  KwpCheckTimeSlice();
  if (KrIsHeapLow()) return -1;
  const uint8_t keep = Byte(command, kKeepModifiedOffset);
  bool changed = doc->isModified();
  if (!changed && keep == 0 && (ext != ".pdf" || pdfDocument) && HasInkFrame(doc)) {
    doc->setModified(true);
    changed = true;
  }
  const bool wasModified = doc->isModified();

  int32_t status = 0;
  bool exported = false;
  if (ext == ".txt") {
    KwpAdvanceProgress(5);
    KwpCheckTimeSlice();
    const char* source = KrGetDocumentPath();
    const bool overSource = source != nullptr && path == source;
    // The keep-modified byte asks for the save even without a change.
    if (overSource && !changed && keep == 0) {
      status = -19;
    } else {
      status = doc->saveAsText(path.c_str());
    }
  } else if (ext == ".mht") {
    status = doc->saveMht(path.c_str());
  } else if (ext == ".pdf") {
    status = ExportPdf(view, doc, command, path);
    exported = true;
  }
  // ".docx", ".doc", ".pptx", ".ppsx", ".ppt", ".pps", ".hwp" and any other
  // extension: this engine has no writer for them; nothing is written.

  KwpSetProgress(100);
  SetActivity(kActivityDone);
  paintkwp::RequestFullRedraw(doc);
  if (status == 1) {
    if (!exported || pdfDocument) {
      doc->setModified(false);
    } else if (wasModified != doc->isModified()) {
      doc->setModified(wasModified);
    }
    return 1;
  }
  if (status < 0) doc->m_nLoadStatus = status;
  return doc->m_nLoadStatus < 0 ? doc->m_nLoadStatus : 0;
}

int32_t RenderPageImage_KWP(KrDocView* view, const KwpThumbnailRequest* request) {
  KrEngineContext* ctx = KrGetContext();
  KwpDoc* doc = KwpDoc::current();
  if (view == nullptr || request == nullptr || doc == nullptr || ctx == nullptr) return 0;
  // No page image while the overlay layer is drawn over the view.
  if (view->m_nOverlay != 0 || !ctx->m_bThumbnailsEnabled) return 0;
  if ((doc->m_flags[3] & 0x40) != 0 && doc->m_nDocType == kKwpDocDoc) return 0;
  const int32_t n = request->nPage;
  KwpPage* page = SlideOnDemand(view, doc, n);
  if (page == nullptr || n < 1 || n > doc->getPageCount()) return 0;
  const int32_t w100 = std::max(KrLogToPixel(page->getWidth(), 96, 10000), 1);
  const int32_t h100 = std::max(KrLogToPixel(page->getHeight(), 96, 10000), 1);
  const float zx = static_cast<float>(request->nWidth) / static_cast<float>(w100) * 10000.0f;
  const float zy = static_cast<float>(request->nHeight) / static_cast<float>(h100) * 10000.0f;
  const int32_t zoom = static_cast<int32_t>(std::min({zx, zy, 40000.0f}));
  if (zoom < 1) return 0;
  const int32_t w = std::max(KrLogToPixel(page->getWidth(), 96, zoom), 1);
  const int32_t h = std::max(KrLogToPixel(page->getHeight(), 96, zoom), 1);
  KrDib bitmap;
  if (bitmap.create(w, h, 16)) {
    KrPainter painter;
    if (painter.begin(&bitmap) && PaintPageInto_KWP(view, n, &painter, zoom, 96, 96) != 0) {
      KrWritePageImage(&bitmap, request);
    }
  }
  const uint8_t landscape = page->getWidth() > page->getHeight() ? 1 : 0;
  int32_t record[1] = {n};
  PostEngineCall(request->nEvent, 545, landscape,
                 reinterpret_cast<KrEventProcessFn>(request->pCallback), record);
  return 1;
}

// The view's page-image operation of command 545 (payload +0 page, +4
// width, +8 flags, +12 height).
int32_t ViewerPageImage(KrDocView* document, const KrEngineCommand* request) {
  if (document == nullptr || request == nullptr) return 0;
  KwpThumbnailRequest r;
  r.nEvent = request->nEventType;
  r.pCallback = reinterpret_cast<void*>(request->pfnCallback);
  r.nPage = Word(request, 1);
  r.nWidth = Word(request, 2);
  r.nHeight = Word(request, 4);
  r.nFlags = static_cast<uint32_t>(Word(request, 3));
  return RenderPageImage_KWP(document, &r);
}
