// Slide pictures for the host outside the show (see PaintKwpSlideImages.h).
// Every picture is painted straight from the slide at the zoom its size
// needs (PaintPageInto_KWP, which puts the view back as it was), so the
// pictures never depend on what the screen shows; a slide that is not
// loaded yet is reported by its size alone.
#include "viewer/slides/PaintKwpSlideImages.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/cache/ViewerDibOps.h"

namespace {

// Slide pictures are painted at this resolution, as the page images are.
constexpr int32_t kSlideDpi = 96;
constexpr int32_t kMaxZoom = 40000;
// The largest picture side the host can ask for.
constexpr int32_t kMaxSide = 4096;

KwpDoc* presentation() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && doc->isPresentation() ? doc : nullptr;
}

// The slide's number, 0 standing for the current one where allowed; 0 when
// there is no such slide.
int32_t slideNumber(const KrDocView* view, const KwpDoc* doc, int32_t n, bool zeroIsCurrent) {
  if (n == 0 && zeroIsCurrent) n = std::max(view->m_nCurPage, 1);
  return n >= 1 && n <= doc->getPageCount() ? n : 0;
}

std::unique_ptr<KrDib> newImage(int32_t w, int32_t h) {
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return nullptr;
  std::unique_ptr<KrDib> dib;
  try {
    dib.reset(new KrDib());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!dib->create(w, h, 16) || dib->bits() == nullptr) return nullptr;
  return dib;
}

// The slide's size at zoom 100 % in pixels.
void nativeSize(const KwpPage* page, int32_t* w, int32_t* h) {
  *w = std::max(KrLogToPixel(page->getWidth(), kSlideDpi, 10000), 1);
  *h = std::max(KrLogToPixel(page->getHeight(), kSlideDpi, 10000), 1);
}

// Slide n painted at `zoom`; null when it is not loaded or cannot be made.
std::unique_ptr<KrDib> paintAtZoom(KrDocView* view, KwpDoc* doc, int32_t n, int32_t zoom) {
  KwpPage* page = doc->getPageAt(n);
  if (page == nullptr || zoom < 1) return nullptr;
  zoom = std::min(zoom, kMaxZoom);
  const int32_t w = std::max(KrLogToPixel(page->getWidth(), kSlideDpi, zoom), 1);
  const int32_t h = std::max(KrLogToPixel(page->getHeight(), kSlideDpi, zoom), 1);
  std::unique_ptr<KrDib> image = newImage(w, h);
  if (image == nullptr) return nullptr;
  KrPainter painter;
  if (!painter.begin(image.get()) ||
      PaintPageInto_KWP(view, n, &painter, zoom, kSlideDpi, kSlideDpi) == 0) {
    return nullptr;
  }
  return image;
}

// Slide n made exactly w x h: painted at the zoom that covers the size,
// then scaled (stretched when the proportions differ).
std::unique_ptr<KrDib> paintAtSize(KrDocView* view, KwpDoc* doc, int32_t n, int32_t w, int32_t h) {
  KwpPage* page = doc->getPageAt(n);
  if (page == nullptr) return nullptr;
  int32_t W = 0, H = 0;
  nativeSize(page, &W, &H);
  const double zoom = 10000.0 * std::max(static_cast<double>(w) / W, static_cast<double>(h) / H);
  std::unique_ptr<KrDib> painted = paintAtZoom(view, doc, n, static_cast<int32_t>(zoom + 0.999));
  if (painted == nullptr) return nullptr;
  int32_t pw = 0, ph = 0;
  painted->size(&pw, &ph);
  if (pw == w && ph == h) return painted;
  std::unique_ptr<KrDib> out = newImage(w, h);
  if (out == nullptr) return nullptr;
  ViewerDibDrawScaled(out.get(), KrRect(0, 0, w, h), painted.get(), KrRect(0, 0, pw, ph));
  return out;
}

// The slide's title as the host takes it, or empty.
std::vector<uint16_t> titleOf(const KwpPage* page) {
  std::vector<uint16_t> units;
  std::unique_ptr<KrString> title(page != nullptr ? page->getTitleText() : nullptr);
  if (title == nullptr) return units;
  for (int32_t i = 0; i < title->length(); ++i) units.push_back(title->unicode()[i].ucs);
  units.push_back(0);
  return units;
}

void post(int32_t event, int32_t code, int32_t value, KrEventProcessFn callback,
          KrSlideThumbInfo* record) {
  if (callback != nullptr) PostEngineCall(event, code, value, callback, record);
}

// Fills the record from an image (or from a size when there is none) and
// hands it to the host.
void send(int32_t event, int32_t code, KrEventProcessFn callback, const KwpPage* page,
          int32_t n, KrDib* image, int32_t w, int32_t h, bool withTitle) {
  KrSlideThumbInfo record{};
  std::vector<uint16_t> title = withTitle ? titleOf(page) : std::vector<uint16_t>();
  if (image != nullptr) {
    image->size(&w, &h);
    record.pBits = image->bits();
  }
  record.nWidth = w;
  record.nHeight = h;
  record.nSlide = n;
  record.nHidden = page != nullptr && page->m_twoBytes[1] != 0 ? 1 : 0;
  record.pTitle = title.empty() ? nullptr : title.data();
  post(event, code, 0, callback, &record);
}

}  // namespace

void KrFitSlideInto(int32_t W, int32_t H, int32_t w, int32_t h, int32_t* outW, int32_t* outH) {
  W = std::max(W, 1);
  H = std::max(H, 1);
  const float fx = static_cast<float>(w) / static_cast<float>(W);
  const float fy = static_cast<float>(h) / static_cast<float>(H);
  if (fx > fy) {
    *outW = static_cast<int32_t>(static_cast<float>(W) * fy);
    *outH = h;
  } else {
    *outW = w;
    *outH = static_cast<int32_t>(fx * static_cast<float>(H));
  }
}

int32_t SlideThumbnailStrip(KrDocView* view, int32_t boxW, int32_t boxH,
                            KrEventProcessFn callback, int32_t event) {
  KwpDoc* doc = presentation();
  if (doc == nullptr || view == nullptr) return 0;
  if (boxW <= 0) boxW = 300;
  if (boxH <= 0) boxH = 400;
  boxW = std::min(boxW, kMaxSide);
  boxH = std::min(boxH, kMaxSide);
  const int32_t count = doc->getPageCount();
  const int32_t current = std::max(view->m_nCurPage, 1);
  int32_t first = current - 5, last = current + 5;
  if (first < 1) {
    first = 1;
    last = 11;
  }
  last = std::min(last, count);
  for (int32_t n = 1; n <= count; ++n) {
    KwpPage* page = doc->getPageAt(n);
    std::unique_ptr<KrDib> thumb;
    if (page != nullptr && n >= first && n <= last) {
      int32_t W = 0, H = 0, w = 0, h = 0;
      nativeSize(page, &W, &H);
      KrFitSlideInto(W, H, boxW, boxH, &w, &h);
      thumb = paintAtSize(view, doc, n, std::max(w, 1), std::max(h, 1));
    }
    if (thumb != nullptr) {
      send(event, kKrSlideImageNotice, callback, page, n, thumb.get(), 0, 0, true);
    } else {
      // Not loaded, outside the window or not made: the fitted size of the
      // deck's slide size.
      int32_t w = 0, h = 0;
      KrFitSlideInto(std::max(KrLogToPixel(doc->m_nSlideW, kSlideDpi, 10000), 1),
                     std::max(KrLogToPixel(doc->m_nSlideH, kSlideDpi, 10000), 1), boxW, boxH, &w,
                     &h);
      send(event, kKrSlideImageNotice, callback, page, n, nullptr, w, h, false);
    }
  }
  // The end of the strip.
  if (callback != nullptr) {
    PostEngineCall(event, kKrSlideImageNotice, doc->m_view.firstVisiblePage, callback, nullptr);
  }
  return 1;
}

int32_t SlideImageFitted(KrDocView* view, int32_t n, int32_t boxW, int32_t boxH,
                         KrEventProcessFn callback, int32_t event) {
  KwpDoc* doc = presentation();
  if (doc == nullptr || view == nullptr) return 0;
  n = slideNumber(view, doc, n, true);
  KwpPage* page = n != 0 ? doc->getPageAt(n) : nullptr;
  if (page == nullptr) return 0;
  if (boxW <= 0) boxW = 400;
  if (boxH <= 0) boxH = 300;
  int32_t W = 0, H = 0, w = 0, h = 0;
  nativeSize(page, &W, &H);
  KrFitSlideInto(W, H, std::min(boxW, kMaxSide), std::min(boxH, kMaxSide), &w, &h);
  std::unique_ptr<KrDib> image = paintAtSize(view, doc, n, std::max(w, 1), std::max(h, 1));
  if (image == nullptr) return 0;
  send(event, kKrSlideImageNotice, callback, page, n, image.get(), 0, 0, false);
  return 1;
}

int32_t SlideImageNative(KrDocView* view, int32_t n, KrEventProcessFn callback, int32_t event) {
  KwpDoc* doc = presentation();
  if (doc == nullptr || view == nullptr) return 0;
  n = slideNumber(view, doc, n, true);
  KwpPage* page = n != 0 ? doc->getPageAt(n) : nullptr;
  if (page == nullptr) return 0;
  std::unique_ptr<KrDib> image = paintAtZoom(view, doc, n, 10000);
  if (image == nullptr) return 0;
  send(event, kKrSlideNativeNotice, callback, page, n, image.get(), 0, 0, false);
  return 1;
}

int32_t SlideImageExact(KrDocView* view, int32_t n, int32_t width, int32_t height,
                        KrEventProcessFn callback, int32_t event) {
  KwpDoc* doc = presentation();
  if (doc == nullptr || view == nullptr) return 0;
  n = slideNumber(view, doc, n, false);
  KwpPage* page = n != 0 ? doc->getPageAt(n) : nullptr;
  if (page == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return 0;
  std::unique_ptr<KrDib> image;
  bool aborted = false;
  KIB_TRY(KrGetContext()) { image = paintAtSize(view, doc, n, width, height); }
  KIB_CATCH(failure) {
    // The host still hears of the request, marked as broken off; the
    // failure goes on to the frame that owns it.
    aborted = true;
    KrSlideThumbInfo record{};
    record.nAborted = 1;
    record.nWidth = width;
    record.nHeight = height;
    record.nSlide = n;
    record.nHidden = page->m_twoBytes[1] != 0 ? 1 : 0;
    post(event, kKrSlideImageNotice, 0, callback, &record);
    failure.release();
  }
  if (aborted) return 0;
  if (image == nullptr) return 0;
  send(event, kKrSlideImageNotice, callback, page, n, image.get(), 0, 0, true);
  return 1;
}

int32_t SlideRenderInto(KrDocView* view, KrDib* image, int32_t width, int32_t height, int32_t n) {
  KwpDoc* doc = presentation();
  if (doc == nullptr || view == nullptr || image == nullptr) return 0;
  n = slideNumber(view, doc, n, false);
  KwpPage* page = n != 0 ? doc->getPageAt(n) : nullptr;
  if (page == nullptr) return 0;
  if (width <= 0) width = 300;
  if (height <= 0) height = 400;
  int32_t W = 0, H = 0, w = 0, h = 0;
  nativeSize(page, &W, &H);
  KrFitSlideInto(W, H, std::min(width, kMaxSide), std::min(height, kMaxSide), &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  std::unique_ptr<KrDib> painted = paintAtSize(view, doc, n, w, h);
  if (painted == nullptr || !image->create(w, h, 16) || image->bits() == nullptr) return 0;
  ViewerDibDrawScaled(image, KrRect(0, 0, w, h), painted.get(), KrRect(0, 0, w, h));
  return 1;
}
