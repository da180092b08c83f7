// Drawing surfaces of the word-processor painter besides the screen
// refresh: the screen image prepared before each refresh, the visible pages
// into a given painter, the current page into a page image, fitted page
// images, and page thumbnails from the pages' cached images.
//
// Whatever borrows view state here (zoom, resolution, layout flags, current
// pages, scroll origin, activity mode, the view's drawing-area size) saves
// it in a KwpViewStateSaver, whose destructor puts it back also when an
// engine throw passes through.
#include <algorithm>
#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeDraw.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpNeeds.h"
#include "viewer/kwp/PaintKwp_p.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"

using namespace paintkwp;

namespace {

// The page's cached image is valid (the view clears this bit on a zoom change).
constexpr uint8_t kPageImageValid = 0x20;
// The cached image was made in the image style the request asked for.
constexpr uint8_t kPageImageStyle = 0x40;

constexpr uint32_t kWhite = 0x00FFFFFF;

// The screen's background: the document colour the open request chose,
// white when it is unset (top four bits not all zero).
uint32_t ScreenBackground() {
  KrEngineContext* ctx = KrGetContext();
  uint32_t c = ctx != nullptr ? ctx->m_nDocumentBgColour : kWhite;
  return (c & 0xF0000000u) != 0 ? kWhite : c;
}

class KwpViewStateSaver {
 public:
  explicit KwpViewStateSaver(KwpDoc* doc) : m_doc(doc), m_view(&doc->m_view) {
    m_zoom = m_view->zoom;
    m_resX = m_view->resX;
    m_resY = m_view->resY;
    m_docZoom = doc->m_nZoom;
    m_first = m_view->firstVisiblePage;
    m_last = m_view->lastVisiblePage;
    m_current = m_view->currentPage;
    m_layout = m_view->layoutFlags;
    m_scrollX = m_view->scrollX;
    m_scrollY = m_view->scrollY;
    m_originX = m_view->originX;
    m_originY = m_view->originY;
    m_activity = m_view->pointerState;
    m_prevActivity = m_view->prevPointerState;
    m_hasSurface = m_view->surfaceSize(&m_surfaceW, &m_surfaceH);
  }
  ~KwpViewStateSaver() {
    m_view->zoom = m_zoom;
    m_view->setResolution(m_resX, m_resY);
    m_doc->m_nZoom = m_docZoom;
    m_view->firstVisiblePage = m_first;
    m_view->lastVisiblePage = m_last;
    m_view->currentPage = m_current;
    const bool layoutChanged = m_view->layoutFlags != m_layout;
    m_view->layoutFlags = m_layout;
    m_view->scrollX = m_scrollX;
    m_view->scrollY = m_scrollY;
    m_view->originX = m_originX;
    m_view->originY = m_originY;
    m_view->pointerState = m_activity;
    m_view->prevPointerState = m_prevActivity;
    if (m_hasSurface) {
      m_view->setSurfaceSize(m_surfaceW, m_surfaceH);
    } else {
      m_view->setSurfaceSize(0, 0);
    }
    if (layoutChanged) m_view->updateDocExtent();
  }
  KwpViewStateSaver(const KwpViewStateSaver&) = delete;
  KwpViewStateSaver& operator=(const KwpViewStateSaver&) = delete;

 private:
  KwpDoc* m_doc;
  KwpView* m_view;
  int32_t m_zoom, m_resX, m_resY, m_docZoom, m_first, m_last, m_current, m_layout;
  int64_t m_scrollX, m_scrollY, m_originX, m_originY;
  int32_t m_activity, m_prevActivity;
  bool m_hasSurface;
  int32_t m_surfaceW = 0, m_surfaceH = 0;
};

// A picture painted apart from the screen is painted whole: the screen's
// pending redraw area, which the last paint left at the screen's size, would
// otherwise cut the table cells below the screen's height or past its width
// out of a larger picture (an exported page lost its lower rows, a later
// slide its right-hand cells). The screen's area comes back afterwards.
class WholeSurfaceRedraw {
 public:
  WholeSurfaceRedraw(KwpDoc* doc, int32_t w, int32_t h)
      : m_doc(doc), m_dirty(doc->m_dirty), m_valid(doc->isDirtyValid()) {
    doc->m_dirty = KrRect(0, 0, w, h);
    doc->m_state[2] |= 0x02;
  }
  ~WholeSurfaceRedraw() {
    m_doc->m_dirty = m_dirty;
    if (!m_valid) m_doc->m_state[2] &= static_cast<uint8_t>(~0x02);
  }
  WholeSurfaceRedraw(const WholeSurfaceRedraw&) = delete;
  WholeSurfaceRedraw& operator=(const WholeSurfaceRedraw&) = delete;

 private:
  KwpDoc* m_doc;
  KrRect m_dirty;
  bool m_valid;
};

// Paints the view's pages with the given first and last page into `image`
// through a painter of its own (the view's painter keeps its target). With
// `marks` the image shows the selection as the screen does. The caret is
// not placed here: placed under the image's zoom and origin it would tell
// the host a caret position in the image, not on the screen.
void PaintPagesInto(KwpDoc* doc, KrDib* image, bool marks = false) {
  KrPainter painter;
  if (!painter.begin(image)) return;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  painter.fillSolidRect(0, 0, w, h, ScreenBackground());
  uint8_t state = 0;
  WholeSurfaceRedraw whole(doc, w, h);
  doc->paintVisiblePages(&state, &painter);
  if (marks) doc->m_view.drawSelection(&painter);
}

// Paints `page` alone, centred, into the image at the view's zoom and
// resolution as they are set.
void PaintSinglePageInto(KwpDoc* doc, KrDib* image, int32_t page, bool marks = false) {
  KwpView* kv = &doc->m_view;
  kv->layoutFlags = kKwpLayoutSinglePage;
  kv->currentPage = page;
  kv->updateDocExtent();
  KrPoint origin(0, 0);
  kv->centreScrollPixels(&origin);
  kv->setScrollPixels(origin.x, origin.y);
  kv->firstVisiblePage = kv->lastVisiblePage = page;
  PaintPagesInto(doc, image, marks);
}

// Page n, read now when it is a slide the presentation's loader has not
// reached yet (the loader reads the slides in order, up to n); null when
// there is no such page.
KwpPage* PageOnDemand(KwpDoc* doc, int32_t n) {
  KwpPage* page = doc->getPageAt(n);
  if (page == nullptr && Presentation(doc) && n > doc->getPageCount() && !doc->isLoaded()) {
    doc->loadUpToPage(n);
    page = doc->getPageAt(n);
  }
  return page;
}

}  // namespace

int32_t PrepareScreen_KWP(KrDocView* view, KwpDoc* doc, int8_t force, int32_t* dx, int32_t* dy) {
  if (doc == nullptr || view == nullptr) return 0;
  const int32_t sw = TurnedScreenW(view);
  const int32_t sh = TurnedScreenH(view);
  KrDib* dib = view->m_dibScreen.pDib;
  int32_t w = 0, h = 0;
  if (dib != nullptr) dib->size(&w, &h);
  if (view->m_pPainter == nullptr) {
    try {
      view->m_pPainter = new KrPainter();
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  KrPainter* painter = view->m_pPainter;
  const int32_t moveX = dx != nullptr ? *dx : 0;
  const int32_t moveY = dy != nullptr ? *dy : 0;

  if (dib != nullptr && dib->bits() != nullptr && w == sw && h == sh) {
    if (!painter->begin(dib)) return 0;
    if (force == 0 && RedrawAll(doc)) {
      const KrRect& d = doc->m_dirty;
      KwpPage* page = doc->getPageAt(doc->m_view.currentPage);
      if (page != nullptr && (d.right - d.left < sw || d.bottom - d.top < sh) && moveX == 0 &&
          moveY == 0) {
        KrRect pr(0, 0, page->getWidth(), page->getHeight());
        doc->m_view.docToScreenRect(page, &pr);
        // The page paints its own background over the whole dirty area.
        if (d.left >= pr.left && d.top >= pr.top && d.right <= pr.right && d.bottom <= pr.bottom) {
          return 1;
        }
      }
    }
    KrRect saved = painter->getClipRect();
    const bool clip = RedrawAll(doc);
    if (clip) painter->setClipRect(&doc->m_dirty);
    if (!SlideShow(doc)) {
      KrRect c = painter->getClipRect();
      painter->fillSolidRect(c.left, c.top, c.right, c.bottom, ScreenBackground());
    }
    if (clip) painter->setClipRect(&saved);
    return 1;
  }

  // The screen size changed (or there is no image yet): a new image.
  if (dib == nullptr || view->m_dibScreen.bBorrowed != 0) {
    try {
      dib = new KrDib();
    } catch (const std::bad_alloc&) {
      return 0;
    }
    if (!dib->create(sw, sh, 16)) {
      delete dib;
      return 0;
    }
    view->m_dibScreen.pDib = dib;
    view->m_dibScreen.bBorrowed = 0;
  } else if (!dib->create(sw, sh, 16)) {
    return 0;
  }
  if (!painter->begin(dib)) return 0;
  if (!SlideShow(doc)) {
    painter->fillSolidRect(0, 0, sw, sh, ScreenBackground());
  } else {
    RequestFullRedraw(doc);
  }
  if (dx != nullptr) *dx = 0;
  if (dy != nullptr) *dy = 0;
  return 1;
}

int32_t PaintVisiblePages_KWP(KrDocView* view, KrPainter* target) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || target == nullptr) return 0;
  if (KrIsHeapLow()) {
    view->m_nKwpPaintFailure = -1;
    return -1;
  }
  uint8_t state = 0;
  doc->paintVisiblePages(&state, target);
  return 1;
}

int32_t RenderCurrentPage_KWP(KrDocView* view, KrDib* bitmap) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || bitmap == nullptr || bitmap->bits() == nullptr) {
    return 0;
  }
  if (KrIsHeapLow()) {
    view->m_nKwpPaintFailure = -1;
    return -1;
  }
  const int32_t page = std::max(view->m_nCurPage, 1);
  PageOnDemand(doc, page);
  int32_t w = 0, h = 0;
  bitmap->size(&w, &h);
  {
    KwpViewStateSaver saver(doc);
    KwpView* kv = &doc->m_view;
    kv->setSurfaceSize(w, h);
    TakeResolution(kv, view);
    const int32_t fit = GetFitZoom_KWP(view, 0);
    kv->zoom = fit > 0 ? fit : kv->zoom;
    doc->m_nZoom = kv->zoom;
    view->m_rcInvalid = KrRect(0, 0, 0, 0);
    view->m_bInvalidFlag = 0;
    // The selection is held over the rendering and given back after it,
    // also when an engine throw passes through.
    struct Held {
      KwpView* v;
      ~Held() { v->releaseSelection(); }
    } held{kv};
    kv->holdSelection();
    // A turned screen shows no selection; the page image follows it.
    PaintSinglePageInto(doc, bitmap, page, view->m_nRotation == 0);
  }
  RequestFullRedraw(doc);
  if (KwpPage* p = doc->getPageAt(page)) {
    p->m_nPageFlags &= static_cast<uint8_t>(~KwpPage::kPicturesReady);
  }
  return 1;
}

int32_t RenderPageFit_KWP(KrDocView* view, KrDib* bitmap) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || bitmap == nullptr || bitmap->bits() == nullptr) {
    return 0;
  }
  if (KrIsHeapLow()) {
    view->m_nKwpPaintFailure = -1;
    return -1;
  }
  const int32_t page = std::max(view->m_nCurPage, 1);
  KwpPage* p = PageOnDemand(doc, page);
  if (p == nullptr) return 0;
  const int32_t resX = view->m_nResX > 0 ? view->m_nResX : 96;
  const int32_t resY = view->m_nResY > 0 ? view->m_nResY : 96;
  int32_t bw = 0, bh = 0;
  bitmap->size(&bw, &bh);
  // A slide (unless the whole page is asked for, render-flag bit 14) is
  // fitted by the presentation's slide size with a margin of its own.
  ViewerPaintSettings* settings = ViewerGetPaintSettings();
  const bool slide = Presentation(doc) && (settings->nPrintFlags & 0x4000) == 0;
  int32_t pw = p->getWidth(), ph = p->getHeight();
  if (slide && doc->m_nSlideW > 0 && doc->m_nSlideH > 0) pw = doc->m_nSlideW, ph = doc->m_nSlideH;
  const int32_t m = slide ? KrLogToPixel(150, resX, 10000) : view->m_nFitMargin;
  const int32_t W = std::max(KrLogToPixel(pw, resX, 10000), 1);
  const int32_t H = std::max(KrLogToPixel(ph, resY, 10000), 1);
  if (slide && W > H && bh > bw) {
    // A landscape slide takes a landscape image; render-flag bit 7 tells
    // that the image was turned.
    const int32_t depth = bitmap->bitCount();
    if (!bitmap->create(bh, bw, depth > 0 ? depth : 16) || bitmap->bits() == nullptr) {
      view->m_nKwpPaintFailure = -1;
      return -1;
    }
    std::swap(bw, bh);
    settings->nPrintFlags = static_cast<uint16_t>(settings->nPrintFlags ^ 0x80);
  }
  int32_t availW = std::max(bw - 2 * m, 1);
  int32_t availH = std::max(bh - 2 * m, 1);
  // Render-flag bits 13 and 14 keep the page upright on the bitmap.
  if (W > H && bh > bw && (settings->nPrintFlags & 0x6000) == 0) std::swap(availW, availH);
  // The turn mark stays only for an A4-kind page (which the plain renderer
  // draws turned) or with the plain render bit 5.
  if (!((settings->nPrintFlags & 0x80) != 0 && p->m_size.paperKind == 4) &&
      (settings->nPrintFlags & 0x20) == 0) {
    settings->nPrintFlags = static_cast<uint16_t>(settings->nPrintFlags & ~0x80);
  }
  const int64_t zx = 10000LL * availW / W;
  const int64_t zy = 10000LL * availH / H;
  const int32_t zoom = Sat32(std::max<int64_t>(std::min(zx, zy), 1));
  {
    KwpViewStateSaver saver(doc);
    KwpView* kv = &doc->m_view;
    kv->setSurfaceSize(bw, bh);
    kv->setResolution(resX, resY);
    kv->zoom = zoom;
    doc->m_nZoom = zoom;
    PaintSinglePageInto(doc, bitmap, page);
  }
  view->m_rcInvalid = KrRect(0, 0, 0, 0);
  view->m_bInvalidFlag = 0;
  RequestFullRedraw(doc);
  return 1;
}

int32_t RedrawPageImage_KWP(KrDocView* view, KrDib* bitmap) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KrDib* target = bitmap != nullptr ? bitmap : view->m_dibScreen.pDib;
  const int32_t page = std::max(view->m_nCurPage, 1);
  if (doc->getPageAt(page) == nullptr || target == nullptr || target->bits() == nullptr) return 1;
  int32_t w = 0, h = 0;
  target->size(&w, &h);
  {
    KwpViewStateSaver saver(doc);
    KwpView* kv = &doc->m_view;
    kv->setSurfaceSize(w, h);
    TakeResolution(kv, view);
    kv->zoom = view->m_nZoom > 0 ? view->m_nZoom : kv->zoom;
    doc->m_nZoom = kv->zoom;
    kv->setScrollPixels(view->m_nScrollX, view->m_nScrollY);
    if ((kv->layoutFlags & kKwpLayoutByView) != 0) {
      const KwpCanvasPoint* pos = kv->pagePos(page);
      if (pos == nullptr) pos = kv->pagePos(1);
      if (pos != nullptr) {
        kv->originX = kv->scrollX = pos->x;
        kv->originY = kv->scrollY = pos->y;
      }
    }
    kv->firstVisiblePage = kv->lastVisiblePage = kv->currentPage = page;
    // A slide in the continuous layout is not laid out with the flowing
    // pages: its frames are placed before it is drawn.
    if (Continuous(doc) && Presentation(doc)) {
      KwpPage* shown = doc->getPageAt(page);
      doc->relayoutPageFrames(shown);
      doc->relayoutFloatingOnPage(shown);
    }
    PaintPagesInto(doc, target, true);
  }
  SetRedrawAll(doc, false);
  doc->m_dirty = ScreenRect();
  return 1;
}

void KwpThumbnailSize(const KwpThumbnailRequest& request, int32_t sw, int32_t sh, int32_t* w,
                      int32_t* h) {
  int32_t tw = 0, th = 0;
  if (sw > 0 && sh > 0) {
    if (request.nScale > 0) {
      const float s = static_cast<float>(request.nScale) / 10000.0f;
      tw = static_cast<int32_t>(s * static_cast<float>(sw));
      th = static_cast<int32_t>(s * static_cast<float>(sh));
    } else {
      const float fx = static_cast<float>(request.nWidth) / static_cast<float>(sw);
      const float fy = static_cast<float>(request.nHeight) / static_cast<float>(sh);
      if (fx <= fy) {
        tw = request.nWidth;
        th = static_cast<int32_t>(fx * static_cast<float>(sh));
      } else {
        tw = static_cast<int32_t>(fy * static_cast<float>(sw));
        th = request.nHeight;
      }
    }
  }
  if (w != nullptr) *w = tw;
  if (h != nullptr) *h = th;
}

int32_t PageThumbnail_KWP(KrDocView* view, KwpThumbnailRequest* request) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || request == nullptr) return 0;
  const int32_t n = request->nPage;
  if (n < 1 || n > doc->getPageCount()) return 0;
  KwpPage* page = doc->getPageAt(n);
  if (page == nullptr) return 0;

  const bool style = (request->nFlags & 0x08) != 0;
  KrDib* cached = nullptr;
  {
    KwpViewStateSaver saver(doc);
    SetActivity(doc, kKwpActivityPageImage);
    if (page->cachedImage() != nullptr && ((page->m_nPageFlags & kPageImageStyle) != 0) != style) {
      page->m_nPageFlags &= static_cast<uint8_t>(~kPageImageValid);
    }
    if ((page->m_nPageFlags & kPageImageValid) == 0 || page->cachedImage() == nullptr) {
      CachePageImageAt100_KWP(view, n);
      if (page->cachedImage() != nullptr) {
        page->m_nPageFlags |= kPageImageValid;
        page->m_nPageFlags = static_cast<uint8_t>(style ? page->m_nPageFlags | kPageImageStyle
                                                        : page->m_nPageFlags & ~kPageImageStyle);
      }
    }
    cached = page->cachedImage();
  }

  if (cached == nullptr || cached->bits() == nullptr) {
    page->setCachedImage(nullptr);
    page->setCachedImage2(nullptr);
    int32_t record[1] = {n};
    PostEngineCall(request->nEvent, 545, request->nOutByte,
                   reinterpret_cast<KrEventProcessFn>(request->pCallback), record);
    return 1;
  }
  int32_t sw = 0, sh = 0;
  cached->size(&sw, &sh);
  int32_t tw = 0, th = 0;
  KwpThumbnailSize(*request, sw, sh, &tw, &th);
  KrDib* thumb = nullptr;
  try {
    thumb = new KrDib();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (thumb->create(std::max(tw, 1), std::max(th, 1), 16)) {
    ViewerDibDrawScaled(thumb, KrRect(0, 0, std::max(tw, 1), std::max(th, 1)), cached,
                        KrRect(0, 0, sw, sh));
    KrWritePageImage(thumb, request);
  }
  delete thumb;
  return 1;
}

void CachePageImage_KWP(KrDocView* view, int32_t page, float scale) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || view->m_nImageSuppress != 0) return;
  if (page < 1 || page > doc->getPageCount()) return;
  // A scratch copy of the record renders the page: the real view keeps its
  // page, rotation, scroll origin and zoom, and the copy frees nothing.
  KrDocView copy = *view;
  copy.m_dibScreen.bBorrowed = 1;
  copy.m_dibScreen2.bBorrowed = 1;
  copy.m_dibRender.bBorrowed = 1;
  copy.m_dibZoomBack.bBorrowed = 1;
  copy.m_nCurPage = page;
  copy.m_nRotation = 0;
  copy.m_nScrollX = copy.m_nScrollY = 0;
  const int32_t zoom = GetFitZoom_KWP(&copy, 0);
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    return;
  }
  KrEngineContext* ctx = KrGetContext();
  bool stored = false;
  KIB_TRY(ctx) {
    if (ViewerRenderPageImage(&copy, image, 0, zoom, scale) != 0 && image->bits() != nullptr) {
      stored = SetPageImage_KWP(page, image) != 0;
    }
  }
  KIB_CATCH(failure) {
    ViewerUpdatePageExtent(view);
    if (!stored) delete image;
    failure.release();
  }
  ViewerUpdatePageExtent(view);
  if (!stored) delete image;
}

void CachePageImageAt100_KWP(KrDocView* view, int32_t page) {
  CachePageImage_KWP(view, page, 1.0f);
}

int32_t SetPageImage_KWP(int32_t page, KrDib* bitmap) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || bitmap == nullptr || bitmap->bits() == nullptr) return 0;
  KwpPage* p = doc->getPageAt(page);
  if (p == nullptr || bitmap->bitCount() != 16) return 0;
  // The page owns what it is given.
  p->setCachedImage(bitmap);
  return 1;
}

int32_t PaintPageInto_KWP(KrDocView* view, int32_t page, KrPainter* painter, int32_t zoom,
                          int32_t resX, int32_t resY) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || painter == nullptr || painter->m_pTarget == nullptr) {
    return 0;
  }
  if (page < 1 || page > doc->getPageCount() || doc->getPageAt(page) == nullptr) return 0;
  const int32_t w = painter->m_nWidth, h = painter->m_nHeight;
  // A page painted into a picture is output: printed, exported or shown
  // apart from the screen, without the editing view's guides and prompts.
  KwpEnvState* env = KwpEnvState::current();
  const uint8_t outputBefore = env != nullptr ? env->m_nOutputMode : 0;
  if (env != nullptr) env->m_nOutputMode = 1;
  struct RestoreOutput {
    KwpEnvState* env;
    uint8_t before;
    ~RestoreOutput() {
      if (env != nullptr) env->m_nOutputMode = before;
    }
  } restore{env, outputBefore};
  {
    KwpViewStateSaver saver(doc);
    KwpView* kv = &doc->m_view;
    kv->setSurfaceSize(w, h);
    kv->setResolution(resX > 0 ? resX : 96, resY > 0 ? resY : 96);
    kv->zoom = zoom > 0 ? zoom : 10000;
    doc->m_nZoom = kv->zoom;
    kv->layoutFlags = kKwpLayoutSinglePage;
    kv->currentPage = page;
    kv->updateDocExtent();
    // Printed, exported and cached pages start at the picture's corner, as
    // their readers expect.
    kv->setScrollPixels(0, 0);
    kv->firstVisiblePage = kv->lastVisiblePage = page;
    painter->fillSolidRect(0, 0, w, h, ScreenBackground());
    uint8_t state = 0;
    WholeSurfaceRedraw whole(doc, w, h);
    doc->paintVisiblePages(&state, painter);
  }
  RequestFullRedraw(doc);
  return 1;
}

namespace {

// Groups and tables nest as deep as a file says; deeper ones are left to
// the paint.
constexpr int32_t kMaxPrerenderDepth = 32;

// `page` stands in for members and cells that keep no page of their own.
int32_t PrerenderFrameOn(KrPainter* target, KwpFrame* frame, KwpPage* page, int32_t depth) {
  KwpDoc* doc = KwpDoc::current();
  if (frame == nullptr || doc == nullptr || KrIsHeapLow()) return 0;
  if (depth > kMaxPrerenderDepth) return 1;
  if (frame->storedPage() != nullptr) page = frame->storedPage();
  if (frame->isGroup()) {
    if (KwpFrameList* members = frame->memberList()) {
      for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
        PrerenderFrameOn(target, m, page, depth + 1);
      }
    }
    return 1;
  }
  if (frame->m_nType == kKwpFrameTable) {
    if (KwpTable* table = frame->table()) {
      for (int32_t r = 0; r < table->getRowCount(); ++r) {
        KwpRow* row = table->getRowAt(r);
        for (KwpCell* c = row != nullptr ? row->getCellAt(0) : nullptr; c != nullptr;
             c = c->next()) {
          PrerenderFrameOn(target, c->m_pFrame, page, depth + 1);
        }
      }
    }
    return 1;
  }
  if ((frame->m_nFlags1 & 0x80) == 0 || page == nullptr) return 1;
  KrRect screen = frame->m_rect;
  doc->m_view.docToScreenRect(page, &screen);
  auto* shape = dynamic_cast<KrShape*>(frame->shapeFormat());
  // Nothing to decode: the paint has no picture to wait for.
  if (shape == nullptr || !shape->hasPictureSource()) return 1;
  if (shape->pictureDecodedFor(screen)) return 1;
  frame->releaseCache(1, 0);
  // Drawing the frame once decodes its picture at the size it is painted at;
  // the scratch image itself is thrown away.
  KrDib scratch;
  return page->renderFramePicture(&doc->m_view, frame, &scratch, nullptr);
}

}  // namespace

int32_t PrerenderFramePicture_KWP(KrPainter* target, KwpFrame* frame) {
  return PrerenderFrameOn(target, frame, nullptr, 0);
}

int32_t PrerenderPagePictures_KWP(KrPainter* target, int32_t n) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  const KwpView& kv = doc->m_view;
  if (kv.zoom > 10000 && (n < kv.firstVisiblePage || n > kv.lastVisiblePage)) return 0;
  KwpPage* page = doc->getPageAt(n);
  if (page == nullptr) return 1;
  // Decoding ahead of the paint runs to its end: the thread's interruption
  // byte stays clear unless the engine keeps drawing steps interruptible.
  ShapeInterruptionGuard uninterrupted;
  if (KrIsHeapLow()) return 0;
  KwpFrameList* rings[] = {&doc->m_floatFrames, &doc->m_extraFrames};
  for (KwpFrameList* ring : rings) {
    for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
      if (f->storedPage() != page) continue;
      if (PrerenderFramePicture_KWP(target, f) == 0) {
        page->m_nPageFlags &= static_cast<uint8_t>(~KwpPage::kPicturesReady);
        return 0;
      }
    }
  }
  page->m_nPageFlags |= KwpPage::kPicturesReady;
  return 1;
}
