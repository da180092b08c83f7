#include "pdf/viewer/PdfViewer.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "platform/BFile.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfOutline.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfAnnotEditor.h"
#include "pdf/viewer/PdfOutlineList.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewerLock.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrSavedPosition.h"
#include "viewer/screen/files/ViewerBookClip.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/commands/KrScreenImages.h"
#include "thread/KrThreadManager.h"
#include "common/text/KrUtf8.h"
#include "platform/BTime.h"

namespace {

constexpr uint16_t kTypeScrollFirst = 21;
constexpr uint16_t kTypeScrollLast = 24;
constexpr uint16_t kTypeScrollStart = 25;
constexpr uint16_t kTypeScrollPoint = 104;
constexpr uint16_t kTypeTimer = 46;
constexpr uint16_t kTypeHidAction = 284;
constexpr uint16_t kTypePenMode = 1280;
constexpr uint16_t kCodePageMove = 3;
constexpr uint16_t kCodeBackgroundStep = 57;
constexpr uint16_t kCodeGotoOutline = 1539;
constexpr uint16_t kCodeFlick = 30;
constexpr uint16_t kCodeZoomGesture = 23;
constexpr uint16_t kCodeBookclip = 29;
constexpr uint16_t kCodeShowAnnotation = 1540;  // the host's annotation display, already told
constexpr uint16_t kCodeGotoAnnotation = 1538;
constexpr uint16_t kCodePointer = 54;            // the viewer's own pointer steps
constexpr uint16_t kCodeAnnotationCount = 1555;
// The follow-up steps of the viewer's own events 1540 and 1539: this
// viewer starts no document operation of its own with them.
constexpr uint16_t kCodeViewerStepA = 53;
constexpr uint16_t kCodeViewerStepB = 55;

// Zoom limits in hundredths of a percent.
constexpr int32_t kMinZoom = 1000;
constexpr int32_t kMaxZoom = 160000;

uint16_t TypeOf(const void* record) {
  uint16_t type = 0;
  std::memcpy(&type, record, sizeof type);
  return type;
}

}  // namespace

int32_t PdfCommandWord(const KrEngineCommand* command, int n) {
  const size_t offset = static_cast<size_t>(n - 1) * 4;
  if (kKrCommandPayloadOffset + offset + 4 > command->nLength) return 0;
  return KrGetI32(KrPayload(command), offset);
}

PdfViewer::PdfViewer(KrEventProcessFn callback) : m_callback(callback) {
  KrEngineContext* ctx = KrGetContext();
  const int32_t w = ctx != nullptr && ctx->m_nCurScreenWidth > 0 ? ctx->m_nCurScreenWidth : 480;
  const int32_t h = ctx != nullptr && ctx->m_nCurScreenHeight > 0 ? ctx->m_nCurScreenHeight : 800;
  m_pageView = new PdfPageView(w, h);
  if (m_pageView != nullptr) m_pageView->setHostCallback(callback);
  m_bridge = new PdfViewBridge(&PdfViewer::BridgeEvent, this);
}

PdfViewer::~PdfViewer() {
  delete m_toc;  // its entries lend the page view's items: first
  delete m_bridge;
  delete m_pageView;
  PdfMem::free(m_propString);
}

bool PdfViewer::open(const char* path, const char* password, int32_t initialPage) {
  if (m_pageView == nullptr || !m_pageView->open(path, password, initialPage)) return false;
  m_path = path != nullptr ? path : "";
  updateSize(1);
  // The host hears of the opened document after the first paint.
  m_pageView->setPendingEvent(2, nullptr);
  m_viewerMode = 2;
  return true;
}

bool PdfViewer::setBackground(uint32_t argb) {
  if (m_pageView != nullptr) m_pageView->setBackground(argb | 0xFF000000u);
  return true;
}

void PdfViewer::updateSize(int32_t flags) {
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || m_pageView == nullptr) return;
  if (flags & 1) doc->m_nCurPage = m_pageView->currentPage();
}

KrEventProcessFn PdfViewer::callback() const {
  if (m_pageView != nullptr && m_pageView->hostCallback() != nullptr) return m_pageView->hostCallback();
  return m_callback;
}

void PdfViewer::adoptCallback(KrEventProcessFn callback) {
  // A load that named no host callback hears the host through the events
  // it is given: the notices of an event go where its answer goes.
  if (m_callback == nullptr && callback != nullptr && m_pageView != nullptr) {
    m_pageView->setHostCallback(callback);
  }
}

int32_t PdfViewer::handleEvent(const void* record, KrEventProcessFn callback) {
  if (record == nullptr || m_pageView == nullptr) return 0;
  adoptCallback(callback);
  const uint16_t type = TypeOf(record);
  if (type >= kTypeScrollFirst && type <= kTypeScrollLast) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    if (bytes[16] != 0) return 0;
    int32_t d = 0;
    std::memcpy(&d, bytes + 4, sizeof d);
    const int32_t dx = type == 23 ? -d : type == 24 ? d : 0;
    const int32_t dy = type == 21 ? -d : type == 22 ? d : 0;
    m_pageView->scrollBy(dx, dy);
    updateSize(1);
    return 1;
  }
  if (type == kTypeScrollStart) {
    // The start of a scroll: the current page is moved to again through
    // the page-move command, whose notices tell the host the page.
    uint8_t move[kKrCommandPayloadOffset + 16] = {};
    KrInitCommand(move, kCodePageMove, KrCommandSize(28), kTypeScrollStart, nullptr);
    KrPutI32(KrPayload(move), 0, m_pageView->currentPage());
    return runCommand(reinterpret_cast<KrEngineCommand*>(move));
  }
  if (type == kTypeScrollPoint) {
    // To the page in the third word, from its top-left corner; the fourth
    // word's position carries no mark, so the page alone is taken.
    m_viewerMode = kTypeScrollPoint;
    int32_t page = 0;
    std::memcpy(&page, static_cast<const uint8_t*>(record) + 8, sizeof page);
    if (!m_pageView->isOpen()) return 0;
    if (!m_pageView->showsView()) {
      int32_t x = 0, y = 0;
      m_pageView->getScroll(&x, &y, nullptr, nullptr);
      m_pageView->scrollBy(-x, -y);
    }
    const bool moved = m_pageView->gotoPage(page);
    updateSize(1);
    return moved ? 1 : 0;
  }
  if (type == kTypeHidAction && record != nullptr) {
    // The pen and touch record: the action at +4, x at +8, y at +12.
    const auto* bytes = static_cast<const uint8_t*>(record);
    int32_t action = 0, x = 0, y = 0;
    std::memcpy(&action, bytes + 4, 4);
    std::memcpy(&x, bytes + 8, 4);
    std::memcpy(&y, bytes + 12, 4);
    // The host's actions as the bridge's codes.
    int32_t code;
    switch (action) {
      case 0: code = 0; break;
      case 1: code = 2; break;
      case 2: code = 1; break;
      case 3: code = 7; break;
      case 5: code = 3; break;
      case 6: code = 8; break;
      default: code = 9; break;
    }
    touch(code, x, y, BGetTickCount() / 1000);
    updateSize(1);
    return 1;
  }
  if (type == kTypePenMode) {
    // The host's pen mode (+2) is the edit tool (PdfAnnotEditor.h); a tool
    // put down ends a drawing under way.
    uint16_t tool = 0;
    std::memcpy(&tool, static_cast<const uint8_t*>(record) + 2, sizeof tool);
    m_pageView->setEditTool(tool);
    PdfDocView* c = m_pageView->controller();
    if (tool == 0 && c != nullptr && c->annotEditor() != nullptr) {
      c->annotEditor()->setDragState(false, false);
    }
    return 1;
  }
  // The timer drives the background work through the event core's step
  // command (see command 8); of the gestures it confirms pending taps.
  if (type == kTypeTimer) {
    touchTimer(BGetTickCount() / 1000);
    return 0;
  }
  return 0;
}

int32_t PdfViewer::touch(int32_t code, int32_t x, int32_t y, uint32_t now) {
  if (m_pageView == nullptr || !m_pageView->isOpen() || m_bridge == nullptr) return 0;
  PdfDocView* c = m_pageView->controller();
  if (c == nullptr) return 0;
  const float fx = float(x), fy = float(y);
  // The annotation editor first: drawing with a tool, dragging an
  // annotation.
  if (code >= 0 && code <= 3) {
    const int32_t action = code == 0 ? 0 : code == 1 ? 1 : code == 2 ? 2 : 3;
    if (c->offerToEditor(action, fx, fy)) {
      // Annotations made or moved: the host's list is read again.
      if (action == 1) invalidateAnnots();
      return 1;
    }
  }
  // A selection being made takes the pointer: handle drags, word picks and
  // extended ranges.
  const int32_t mode = c->selectionMode;
  if (mode == 3 || mode == 4 || mode == 5 || (mode == 2 && code == 0)) {
    const int32_t action = code == 0 ? 0 : code == 1 ? 1 : code == 2 ? 2 : code == 3 ? 3 : -1;
    if (action >= 0) {
      c->handlePointer(action, fx, fy);
      if (c->selectionMode >= 3 && c->selectionMode <= 5) return 1;
      if (mode == 2 && code == 0 && c->selectionMode == 2) {
        // A press away from the handles lets the selection go.
        c->endSelection(true);
      }
      if (mode != 2) return 1;
    }
  }
  if (code == 7) {
    c->longPress(fx, fy);
    m_bridge->onTouch(7, x, y, now);
    return 1;
  }
  if (code == 0) {
    // A finger down stops a glide under way and starts a gesture.
    c->stopAnimationOnTouch(x, y);
    c->notePress(fx, fy);
    c->pressOnLink(fx, fy);
  }
  const int32_t answer = m_bridge->onTouch(code, x, y, now);
  if (code == 1) {
    // A release clears the handle records the host read during the gesture.
    c->selectionHandle = PdfDocView::PdfSelectionHandleRecord();
    c->annotHandle = PdfDocView::PdfAnnotHandleRecord();
  }
  return answer;
}

void PdfViewer::touchTimer(uint32_t now) {
  if (m_bridge != nullptr && m_pageView != nullptr && m_pageView->isOpen()) m_bridge->onTimer(now);
}

void PdfViewer::BridgeEvent(void* self, uint16_t type, int32_t a, int32_t b, int32_t c) {
  auto* viewer = static_cast<PdfViewer*>(self);
  PdfPageView* view = viewer->m_pageView;
  if (view == nullptr || !view->isOpen() || view->controller() == nullptr) return;
  PdfDocView* doc = view->controller();
  switch (type) {
    case kPdfEventScroll:
      // A drag of (a, b) moves the view's origin by it.
      view->scrollBy(a, b);
      doc->redraw();
      break;
    case kPdfEventFlick:
      // The finger's release velocity (a, b): the origin glides against it.
      view->fling(a, b);
      break;
    case kPdfEventTap:
      doc->tap(float(a), float(b));
      break;
    case kPdfBridgePan:
      // Not while a word is being picked (the selection takes the moves).
      if (doc->selectionMode != 5) doc->pan(a, b);
      break;
    default:
      (void)c;  // press phases: nothing of their own here
      break;
  }
}

int32_t PdfViewer::command(int32_t code, int32_t a1, int32_t a2, int32_t a3, void* record) {
  PdfPageView* view = m_pageView;
  if (view == nullptr) return 0;
  const bool ready = view->isOpen();
  switch (code) {
    case 1:
      return view->currentPage();
    case 2:
    case 3:
      return 1;
    case 4: {
      auto* block = static_cast<KrPdfScreenImage*>(record);
      int32_t w = 0, h = 0;
      void* pixels = view->screenImage(&w, &h);
      if (block != nullptr) {
        block->pPixels = pixels;
        block->nWidth = w;
        block->nHeight = h;
        block->nByte = 0;
      }
      return pixels != nullptr ? 1 : 0;
    }
    case 5: {
      auto* out = static_cast<int32_t*>(record);
      if (out != nullptr && view->backend() != nullptr) {
        const int32_t page = a3 == -1 ? view->currentPage() : a3;
        out[0] = view->backend()->getPageWidth(page);
        out[1] = view->backend()->getPageHeight(page);
      }
      return 1;
    }
    case 6:
      if (view->isReflow()) return m_reflowPercent * 100;
      return view->zoom();
    case 7:
      if (a3 > 0 && view->isReflow()) {
        // The reflow zoom: 75 % up to 7,599, 200 % from 20,000.
        m_reflowPercent = a3 <= 7599 ? 75 : a3 >= 20000 ? 200 : a3 / 100;
        view->setReflow(true, m_reflowPercent);
      } else if (a3 > 0) {
        view->setZoom(a3);
      }
      return 1;
    case 8:
      // The event core reads the answer to 8 with 14 as the viewer's work
      // state: bit 0 while background page work is queued.
      m_viewerMode = a1 == 0 ? -1 : a1;
      if (a1 == 14) return view->hasPendingWork() ? 1 : 0;
      return 1;
    case 9:
      return 1;
    case 10:
      // 2 fits the text to the screen (text-reflow mode at its own zoom);
      // anything else fits the page, leaving text-reflow mode.
      if (a1 == 2) {
        view->setReflow(true, m_reflowPercent);
      } else {
        if (view->isReflow()) view->setReflow(false, 0);
        view->setZoom(0);
      }
      updateSize(1);
      // The engine's zoom range follows the view the fit chose.
      if (KrEngineContext* ctx = KrGetContext()) {
        ctx->m_nZoomMin = command(34, 0, 0, -1, nullptr);
        ctx->m_nZoomMax = command(35, 0, 0, -1, nullptr);
      }
      return 1;
    case 11:
      return 2;
    case 12:
    case 40: {
      if (!ready || a1 < 1) return 0;
      const bool moved = view->gotoPage(a1);
      updateSize(1);
      return moved ? 1 : 0;
    }
    case 13:
      return 0;  // page text comes with the text road
    case 14:
    case 15:
    case 16:
      return 1;
    case 17: {
      if (!ready) return 1;
      auto* out = static_cast<int32_t*>(record);
      if (out != nullptr) view->getScroll(&out[0], &out[1], &out[2], &out[3]);
      return 1;
    }
    case 18:
      if (a1 > 0 && a2 > 0) view->setScreenSize(a1, a2);
      return 1;
    case 19:
      return m_selection[2] != 0 && m_selection[3] != 0 ? 1 : 0;
    case 20:
      if (a3 == 1) std::memset(m_selection, 0, sizeof m_selection);
      return 1;
    case 24:
      m_searchMode = static_cast<uint8_t>(a1 != 0);
      return 1;
    case 28: {
      // The host's fit: a1 0 the page, 1 its width, 2 its height, 3 the zoom
      // a2 / 100 (fit codes below 5: 1 page, 2 width, 3 height, 4 page;
      // else a percentage from 25 to 400, anything outside left alone).
      if (!ready) return 1;
      const int32_t fit = a1 == 0 ? 1 : a1 == 1 ? 2 : a1 == 2 ? 3 : a1 == 3 ? a2 / 100 : 0;
      if (fit < 1 || (fit > 4 && fit < 25) || fit > 400) return 1;
      if (view->isReflow() && fit <= 4) {
        view->setZoom(0);  // the reflowed text has one fit of its own
      } else if (fit == 2 || fit == 3) {
        view->setZoom(view->fitZoom(fit - 1));
      } else if (fit == 1 || fit == 4) {
        view->setZoom(0);
      } else {
        view->setZoom(fit * 100);
      }
      return 1;
    }
    case 33:
      return ready ? 1 : 0;
    case 34:
      return view->isReflow() ? kPdfReflowZoomMin * 100 : kMinZoom;
    case 35:
      return view->isReflow() ? kPdfReflowZoomMax * 100 : kMaxZoom;
    case 36:
      return view->fitZoom(1);
    case 37:
      return view->fitZoom(2);
    case 25: {
      // A new text or options clear the stored search; a repeat steps on.
      if (!ready || record == nullptr) return ready ? 1 : 0;
      KrPdfSearchRecord request;
      std::memcpy(&request, record, sizeof request);
      request.text[sizeof request.text - 1] = 0;
      view->findText(request.text, request.direction, request.wholeWord != 0,
                     request.matchCase != 0);
      updateSize(1);
      return 1;
    }
    case 26:
      if (ready) {
        view->clearSearch();
      }
      return 1;
    case 30: {
      // The selected text to the host: message 278 with the UTF-8 text for
      // an edit request (event 285), else message 0 without text.
      if (!ready || record == nullptr) return 1;
      const auto* cmd = static_cast<const KrEngineCommand*>(record);
      std::string utf8;
      int32_t code = 0;
      if (cmd->nEventType == 285) {
        const KrString text = view->controller()->getSelectedText();
        if (text.length() > 0) {
          KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(text.unicode()),
                              static_cast<size_t>(text.length()));
          code = 278;
        }
      }
      PdfViewerHostCall host;
      PostEngineCall(cmd->nEventType, code, 0, cmd->pfnCallback,
                     utf8.empty() ? nullptr : const_cast<char*>(utf8.c_str()));
      return 1;
    }
    case 38:
      // Select all: the whole current page.
      if (ready) view->controller()->selectAll();
      return 1;
    case 27:
      return pageImage(a1, a2, static_cast<KrDib**>(record));
    case 21:
    case 22:
    case 23:
    case 29:
    case 31:
    case 32:
    case 39:
    case 41:
    case 42:
    case 46:
      // Requests named without an answer of their own: taken while a
      // document is shown.
      return ready ? 1 : 0;
    default:
      return 0;
  }
}

int32_t PdfViewer::savePagePictures(int32_t mode, const char* baseFolder, int32_t page) {
  if (m_pageView == nullptr || !m_pageView->isOpen() || baseFolder == nullptr) return 0;
  if (page < 1 || page > m_pageView->pageCount()) return 0;
  std::unique_ptr<PdfPageImageList> pictures(m_pageView->collectPageImages(page));
  if (pictures == nullptr || pictures->count() < 1) return 0;
  // The document's own name, without its folder and its extension.
  const size_t slash = m_path.find_last_of('/');
  std::string name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
  name.resize(name.size() > 4 ? name.size() - 4 : 0);
  const std::string folder = std::string(baseFolder) + name;
  if (BMakeDirectory(folder.c_str()) == 0) return 0;
  for (int32_t i = 1; i <= pictures->count(); ++i) {
    const PdfPageImage* picture = pictures->at(i - 1);
    const std::string pageFolder = folder + "/" + std::to_string(picture->page) + "_page";
    if (BMakeDirectory(pageFolder.c_str()) == 0) return 0;
    const krskia::SkiaBitmap& bitmap = picture->bitmap;
    const int32_t w = bitmap.width(), h = bitmap.height();
    const int32_t bits = bitmap.config() == krskia::SkiaConfig::rgb565     ? 16
                         : bitmap.config() == krskia::SkiaConfig::argb8888 ? 32
                                                                           : 8;
    // The rows packed, one after another.
    const size_t row = static_cast<size_t>(w) * size_t(bits / 8);
    std::string rows;
    for (int32_t y = 0; y < h && bitmap.pixels() != nullptr; ++y) {
      rows.append(reinterpret_cast<const char*>(bitmap.row(y)), row);
    }
    char file[2048];
    const std::string* bytes = &rows;
    std::string jpeg;
    if (mode == 1) {
      std::snprintf(file, sizeof file, "%s/%dP(%d_%d).jpg", pageFolder.c_str(), i, w, h);
      uint8_t* encoded = nullptr;
      const int32_t size = rows.empty() ? 0 : JpegEncodeBitsToMemory(w, h, bits, rows.data(), &encoded);
      if (encoded != nullptr) jpeg.assign(reinterpret_cast<const char*>(encoded), size_t(size));
      KrFree(encoded);
      bytes = &jpeg;
    } else {
      std::snprintf(file, sizeof file, "%s/%dP(%d_%d)_%dbit.raw", pageFolder.c_str(), i, w, h, bits);
    }
    if (bytes->empty()) continue;
    if (KrFile* out = KrFileOpen(file, "wb", 0, 0, 0)) {
      KrFileWrite(out, bytes->data(), int32_t(bytes->size()));
      KrFileClose(out);
    }
  }
  return pictures->count();
}

// Page `page` drawn at `dpi` into a new 16-bit image for `*out`, which the
// caller deletes; 1 with the image, 0 (and no image) when the page cannot
// be drawn.
int32_t PdfViewer::pageImage(int32_t page, int32_t dpi, KrDib** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (m_pageView == nullptr || !m_pageView->isOpen() || dpi < 1) return 0;
  std::unique_ptr<PdfBitmap> bitmap(m_pageView->renderPageToBitmap(page, dpi, true));
  if (bitmap == nullptr || bitmap->width() < 1 || bitmap->height() < 1) return 0;
  const krskia::SkiaBitmap& source = bitmap->bitmap();
  if (source.pixels() == nullptr) return 0;
  std::unique_ptr<KrDib> image;
  try {
    image.reset(new KrDib());
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!image->create(bitmap->width(), bitmap->height(), 16) ||
      image->bits() == nullptr) {
    return 0;
  }
  const size_t row = static_cast<size_t>(bitmap->width()) * 2;
  for (int32_t y = 0; y < bitmap->height(); ++y) {
    std::memcpy(image->bits() + row * static_cast<size_t>(y), source.row(y), row);
  }
  *out = image.release();
  return 1;
}

// The host's bookclip (+0 its name, 256 bytes; +256 the bookclip file, 1,024
// bytes, the default file when empty): the view goes to the bookclip's page
// at its zoom. A name the file does not hold leaves the view as it is.
void PdfViewer::applyBookclip(const KrEngineCommand* command) {
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || command->nLength < kKrCommandPayloadOffset + 256 + 1024) return;
  const auto* payload = reinterpret_cast<const char*>(KrPayload(command));
  KrBookClipRecord record = {};
  std::memcpy(record.szClipName, payload, sizeof record.szClipName - 1);
  std::memcpy(record.szFilePath, payload + 256, sizeof record.szFilePath - 1);
  KrSavedPosition clip;
  if (ViewerLoadBookClip(doc, &record, &clip) == 0 || clip.bFound == 0) return;
  if (clip.nPage < 1 || clip.nPage > m_pageView->pageCount()) return;
  m_pageView->gotoPage(clip.nPage);
  if (clip.nZoom > 0) m_pageView->setZoom(clip.nZoom);
  updateSize(1);
}

int32_t PdfViewer::runCommand(KrEngineCommand* command) {
  if (command == nullptr || m_pageView == nullptr || !m_pageView->isOpen()) return 0;
  adoptCallback(command->pfnCallback);
  switch (command->nCode) {
    case kCodePageMove: {
      const int32_t target = PdfCommandWord(command, 1);
      m_pageView->gotoPage(target > 0 ? target : m_pageView->currentPage());
      updateSize(1);
      const int32_t page = m_pageView->currentPage(), count = m_pageView->pageCount();
      const bool ready = m_pageView->isPageReady(page);
      PdfViewerHostCall host;
      PostCallbackMessage(command, 1, page, count);
      if (ready) PostEngineCall5(command, 0, 0);
      return 1;
    }
    case kCodeBackgroundStep:
      if (m_pageView->step()) {
        PdfViewerHostCall host;
        PostEngineCall5(command, 0, 0);
      }
      return 1;
    case kCodeFlick:
      // The host's flick: the finger's velocity in the first two words.
      m_pageView->fling(PdfCommandWord(command, 1), PdfCommandWord(command, 2));
      updateSize(1);
      return 1;
    case kCodeGotoOutline:
      // The host's outline entry (its handle from KrGetPDFTOCList).
      return gotoTocEntry(PdfCommandWord(command, 1)) ? 1 : 0;
    case kCodeZoomGesture: {
      // The zoom step's end (phase 2): the zoom in whole percent (1/100
      // percent in the command) goes to the page view.
      const uint32_t zoom = static_cast<uint32_t>(PdfCommandWord(command, 2));
      const uint32_t percent = 100u * zoom / 10000u;
      // A zoom the view holds already (to the percent) is left as it is.
      if (PdfCommandWord(command, 1) == 2 && percent > 0 &&
          static_cast<uint32_t>(m_pageView->zoom()) / 100u != percent) {
        m_pageView->requestStop();
        m_pageView->setZoom(static_cast<int32_t>(percent) * 100);
        updateSize(1);
      }
      // The document record keeps the zoom the host reads back.
      if (KrDocView* doc = KrGetDocument()) doc->m_nZoom = m_pageView->zoom();
      return 1;
    }
    case kCodeBookclip:
      m_pageView->requestStop();
      applyBookclip(command);
      return 1;
    case kCodeGotoAnnotation: {
      // The host's annotation jump: mode 3 shows the current page again;
      // otherwise the page (word 3) at an offset (word 4) when word 9 is
      // set, else the page with the point (words 4, 5) at the view's centre.
      m_pageView->requestStop();
      const int32_t mode = PdfCommandWord(command, 1);
      const int32_t page = mode == 3 ? m_pageView->currentPage() : PdfCommandWord(command, 3);
      const int32_t x = PdfCommandWord(command, 4), y = PdfCommandWord(command, 5);
      const bool moved = page >= 1 && page <= m_pageView->pageCount() && m_pageView->gotoPage(page);
      if (moved && mode != 3) {
        if ((PdfCommandWord(command, 9) & 0xFF) != 0) {
          m_pageView->scrollToPoint(page, 0, x);
        } else if (x != 0 || y != 0) {
          m_pageView->scrollToPoint(page, x, y);
        }
      }
      updateSize(1);
      PdfViewerHostCall host;
      PostEngineCall5(command, 0, 0);
      return moved ? 1 : 0;
    }
    case kCodeShowAnnotation: {
      PdfViewerHostCall host;
      PostEngineCall5(command, 0, 0);
      return 1;
    }
    case kCodePointer: {
      // Sub-command (low 16 bits of word 3): 0 down, 1 move, 2 up at (word
      // 1, word 2).
      const int32_t sub = PdfCommandWord(command, 3) & 0xFFFF;
      const int32_t code = sub == 0 ? 0 : sub == 1 ? 2 : sub == 2 ? 1 : -1;
      if (code < 0) return 1;
      touch(code, PdfCommandWord(command, 1), PdfCommandWord(command, 2), BGetTickCount() / 1000);
      updateSize(1);
      return 1;
    }
    case kCodeViewerStepA:
    case kCodeViewerStepB:
      m_pageView->requestStop();
      return 1;
    case kCodeAnnotationCount: {
      // The annotation list (built when not current) and its count to the
      // command's host.
      if (!annotCacheValid() && buildAnnotCache()) markAnnotsValid();
      const intptr_t count = m_annots.count();
      PdfViewerHostCall host;
      PostCommandResult(command, reinterpret_cast<void*>(count));
      return 1;
    }
    default:
      return 0;
  }
}

namespace {

// Rectangles meet when they share at least an edge.
bool Meets(const PdfLayoutRect& a, const PdfLayoutRect& b) {
  const int32_t right = a.right < b.right ? a.right : b.right;
  const int32_t left = a.left > b.left ? a.left : b.left;
  const int32_t bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  const int32_t top = a.top > b.top ? a.top : b.top;
  return right >= left && bottom >= top;
}

}  // namespace

int32_t PdfViewer::countVisiblePages() {
  PdfPageLayout* layout = m_pageView != nullptr ? m_pageView->layout() : nullptr;
  if (layout == nullptr) return 0;
  const int32_t n = layout->pageCount();
  const int32_t c = m_pageView->currentPage();
  m_firstVisible = m_lastVisible = c;
  if (n < 1) return 0;
  if (n == 1) return 1;
  const int32_t x = layout->scrollX(), y = layout->scrollY();
  const PdfLayoutRect screen = {x, y, x + layout->viewWidth(), y + layout->viewHeight()};
  int32_t count = 0;
  for (int32_t k = c; k <= n && Meets(layout->pageRect(k, false), screen); ++k) {
    ++count;
    m_lastVisible = k;
  }
  for (int32_t k = c; k >= 1 && Meets(layout->pageRect(k, false), screen); --k) {
    ++count;
    m_firstVisible = k;
  }
  return count - 1;
}

int32_t PdfViewer::visiblePageRecords(int32_t* records, int32_t count) const {
  PdfPageLayout* layout = m_pageView != nullptr ? m_pageView->layout() : nullptr;
  if (layout == nullptr || records == nullptr) return 0;
  const int32_t f = m_firstVisible, l = m_lastVisible;
  if (l - f + 1 != count) return 0;
  if (f > l) return 1;
  const int32_t sx = layout->scrollX(), sy = layout->scrollY();
  const int32_t sr = sx + layout->viewWidth(), sb = sy + layout->viewHeight();
  for (int32_t k = f; k <= l; ++k) {
    const PdfLayoutRect r = layout->pageRect(k, false);
    int32_t* w = records + int64_t(k - f) * 11;
    w[0] = k;
    w[1] = r.right - r.left;
    w[2] = r.bottom - r.top;
    w[3] = r.left - sx;
    w[4] = r.top - sy;
    w[5] = w[3] <= 0 ? -w[3] : 0;
    w[6] = w[4] <= 0 ? -w[4] : 0;
    const int32_t vl = r.left > sx ? r.left : sx, vr = r.right < sr ? r.right : sr;
    const int32_t vt = r.top > sy ? r.top : sy, vb = r.bottom < sb ? r.bottom : sb;
    w[7] = vr > vl ? vr - vl : 0;
    w[8] = vb > vt ? vb - vt : 0;
  }
  return 1;
}

bool PdfViewer::hasText() const {
  if (m_pageView == nullptr || !m_pageView->isOpen()) return false;
  const int32_t n = m_pageView->pageCount();
  for (int32_t page = 1; page <= n; ++page) {
    if (m_pageView->getPageText(page, 1).length() > 0) return true;
  }
  return false;
}

bool PdfViewer::hasAnnots() const {
  if (m_pageView == nullptr || !m_pageView->isOpen()) return false;
  const int32_t n = m_pageView->pageCount();
  for (int32_t page = 1; page <= n; ++page) {
    if (page % 20 == 0) {
      PdfViewerHostCall turn;  // the lock goes with the turn
      KrCheckTimeSlice();
    }
    if (m_pageView->hasAnnotsOnPage(page)) return true;
  }
  return false;
}

bool PdfViewer::buildAnnotCache() {
  m_annots.clear();
  m_annotCacheBuilt = 1;
  if (m_pageView == nullptr || !m_pageView->isOpen()) return true;
  const int32_t n = m_pageView->pageCount();
  for (int32_t page = 1; page <= n; ++page) {
    if (!m_pageView->collectAnnotations(page, &m_annots)) {
      m_annots.clear();
      return false;
    }
  }
  return true;
}

bool PdfViewer::annotRecord(int32_t index, KrPdfAnnotRecord* out) {
  if (!m_annotCacheBuilt) buildAnnotCache();
  const PdfViewAnnotEntry* e = m_annots.at(index);
  if (e == nullptr || out == nullptr) return false;
  std::memset(out, 0, sizeof *out);
  // The entries are in page order: those before on the same page give the
  // index within the page.
  int32_t earlier = 0;
  for (int32_t i = 0; i < index; ++i) earlier += m_annots.at(i)->page < e->page ? 1 : 0;
  out->nPageNum = e->page;
  out->nIndex = index - earlier;
  out->nType = e->kind;
  for (int k = 0; k < 4; ++k) out->rect[k] = e->rect[k];
  out->nAnnotItem = static_cast<uint32_t>(index) + 1;
  out->nStyle = e->style;
  out->nTime = e->time;
  out->nSubType = e->subType;
  out->nLineStyle = e->lineStyle;
  // The text, held by the viewer until the next record: its address in the
  // 32-bit field and, where an address is wider, whole in the eight bytes
  // after it.
  m_annotText = m_pageView->annotationText(e->page, out->nIndex);
  const uintptr_t address = m_annotText.empty() ? 0 : reinterpret_cast<uintptr_t>(m_annotText.c_str());
  out->nText = static_cast<uint32_t>(address & 0xFFFFFFFFu);
  if (sizeof address > 4) std::memcpy(out->nWords56, &address, sizeof address);
  return true;
}

bool PdfViewer::annotObject(int32_t handle, int32_t* page, int32_t* num, int32_t* gen) {
  if (m_pageView == nullptr || !m_pageView->isOpen()) return false;
  if (handle == 0) {
    PdfDocView* c = m_pageView->controller();
    const PdfAnnotEditor* editor = c != nullptr ? c->annotEditor() : nullptr;
    if (editor == nullptr || editor->lastObject() <= 0) return false;
    *page = editor->lastPage(), *num = editor->lastObject(), *gen = 0;
    return true;
  }
  if (!m_annotCacheValid && buildAnnotCache()) m_annotCacheValid = 1;
  const PdfViewAnnotEntry* e = m_annots.at(handle - 1);
  if (e == nullptr || e->objNum <= 0) return false;
  *page = e->page, *num = e->objNum, *gen = e->objGen;
  return true;
}

const char* PdfViewer::propString(const char* key) {
  PdfMem::free(m_propString);
  m_propString = nullptr;
  PdfDocBackend* backend = m_pageView != nullptr ? m_pageView->backend() : nullptr;
  if (backend == nullptr || key == nullptr) return "";
  const KrString value = backend->getDocInfo(key);
  if (value.length() <= 0) return "";
  std::string utf8;
  KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(value.unicode()),
                      static_cast<size_t>(value.length()));
  m_propString = PdfMem::copyBytes(utf8.data(), static_cast<int64_t>(utf8.size()));
  if (m_propString == nullptr) return "";
  return m_propString;
}

char* PdfViewer::pageTextBuffer(int32_t page) const {
  std::string utf8;
  if (m_pageView != nullptr) {
    const KrString text = m_pageView->getPageText(page, 1);
    KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(text.unicode()),
                        static_cast<size_t>(text.length()));
  }
  return PdfMem::copyBytes(utf8.data(), static_cast<int64_t>(utf8.size()));
}

// ---- the outline for the host --------------------------------------------------------

bool PdfViewer::buildToc() {
  if (m_toc != nullptr) return true;
  if (m_pageView == nullptr || !m_pageView->isOpen()) return false;
  m_toc = m_pageView->getOutlineFlat(nullptr, nullptr);
  return m_toc != nullptr;
}

bool PdfViewer::tocChild(int32_t index, int32_t parent) const {
  const PdfOutlineEntry* e = m_toc->at(index);
  if (e == nullptr) return false;
  if (parent == 0) return e->isTopLevel();
  return !e->isTopLevel() && e->getParent() == m_toc->at(parent - 1);
}

int32_t PdfViewer::tocCount(int32_t parent) {
  if (!buildToc() || parent < 0 || parent > m_toc->count()) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < m_toc->count(); ++i) n += tocChild(i, parent) ? 1 : 0;
  return n;
}

int32_t PdfViewer::tocList(int32_t parent, KrPdfTocEntry* out) {
  if (out == nullptr || !buildToc() || parent < 0 || parent > m_toc->count()) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < m_toc->count(); ++i) {
    if (!tocChild(i, parent)) continue;
    const PdfOutlineEntry* e = m_toc->at(i);
    const PdfOutlineItem* item = e->item;
    KrPdfTocEntry& r = out[n++];
    std::memset(&r, 0, sizeof r);
    r.item = i + 1;
    r.szTitle = PdfUtf16ToUtf8(item->title(), item->titleLength());
    r.nTitleLen = r.szTitle != nullptr ? int32_t(std::strlen(r.szTitle)) : 0;
    r.bHasKids = e->hasKids() ? 1 : 0;
    const PdfLinkAction* action = item->action();
    r.nBookmarkType = uint16_t(action != nullptr ? action->getKind() : 9);
    if (action != nullptr && action->getKind() == actionURI) {
      const PdfString* uri = static_cast<const PdfLinkURI*>(action)->m_uri;
      if (uri != nullptr) {
        r.szURL = PdfMem::copyBytes(uri->getCString(), uri->getLength());
        r.nURLLen = r.szURL != nullptr ? uri->getLength() : 0;
      }
    }
    r.color = item->color();
    r.font_style = item->style();
  }
  return n;
}

bool PdfViewer::gotoTocEntry(int32_t handle) {
  if (!buildToc() || m_pageView == nullptr) return false;
  const PdfOutlineEntry* e = m_toc->at(handle - 1);
  if (e == nullptr || e->item == nullptr || e->item->action() == nullptr) return false;
  m_pageView->activateAction(e->item->action());
  updateSize(1);
  return true;
}
