// Thumbnails painted from the document. The size: the thumbnail box of the
// thumbnail loop when the host set one, else the cache's thumbnail size, else
// a fifth of the page at 100 %.
#include "viewer/engine/KrPageThumbnailPaint.h"

#include <algorithm>
#include <memory>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/records/KrObjectList.h"
#include "pdf/PdfViewer.h"
#include "viewer/engine/KrStoredPages.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/extent/ViewerExtentMath.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/state/KrDocView.h"

namespace {

constexpr int32_t kFifthOfThePage = 2000;  // zoom, 1/100 percent
// Upper bound of 400 %, so that a very small page is not blown up without limit to fill the
// thumbnail box.
constexpr int32_t kMostZoom = 40000;
constexpr uint32_t kPaper = 0xFFFFFF;

// The zoom that brings a page of w100 x h100 pixels (at 100 %) to the
// thumbnail size.
int32_t ThumbnailZoom(int32_t w100, int32_t h100) {
  // Zero stands for "no usable size"; the painters that measure a page before creating its image
  // give up on it.
  if (w100 <= 0 || h100 <= 0) return 0;
  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  int32_t bw = s->nThumbBoxW, bh = s->nThumbBoxH;
  // A box counts only with both sides positive: 200 x 0 falls through to the cache's thumbnail
  // size as a whole, never side by side.
  if (bw <= 0 || bh <= 0) {
    bw = s->nThumbW;
    bh = s->nThumbH;
  }
  if (bw <= 0 || bh <= 0) return kFifthOfThePage;
  // The smaller ratio wins, so the whole page fits and keeps its proportions. A page of 794 x 1123
  // pixels in a 160 x 160 box gives zx 2015 and zy 1424; at 1424 it becomes about 113 x 159. The
  // products are 64-bit because a large box side times 10000 can exceed 32 bits.
  const int64_t zx = static_cast<int64_t>(bw) * 10000 / w100;
  const int64_t zy = static_cast<int64_t>(bh) * 10000 / h100;
  // The floor of 1 keeps a tiny ratio from turning into the 0 that means failure.
  return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>({zx, zy, kMostZoom})));
}

int32_t Resolution(int32_t r) { return r > 0 ? r : 96; }

// The page number is 1-based and checked against the current KwpDoc, which also supplies the page
// size; the view is only handed on to the paint call.
KrDib* PaintWordPage(KrDocView* document, int32_t page) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || page < 1 || page > doc->getPageCount()) return nullptr;
  KwpPage* p = doc->getPageAt(page);
  if (p == nullptr) return nullptr;
  const int32_t zoom = ThumbnailZoom(KrLogToPixel(p->getWidth(), 96, 10000),
                                     KrLogToPixel(p->getHeight(), 96, 10000));
  if (zoom <= 0) return nullptr;
  // A very narrow page may round to 0 pixels, so each side is held to at least 1.
  const int32_t w = std::max(KrLogToPixel(p->getWidth(), 96, zoom), 1);
  const int32_t h = std::max(KrLogToPixel(p->getHeight(), 96, zoom), 1);
  // Owned here until release, so each early return below frees the image.
  std::unique_ptr<KrDib> image(new KrDib());
  if (!image->create(w, h, 16)) return nullptr;
  image->fill(kPaper, 255);
  KrPainter painter;
  if (!painter.begin(image.get())) return nullptr;
  if (PaintPageInto_KWP(document, page, &painter, zoom, 96, 96) == 0) return nullptr;
  return image.release();
}

// A PDF page from the PDF viewer: at a fifth of 96 dpi, or at 96 dpi scaled
// into the thumbnail size the host set.
KrDib* PaintPdfPage(int32_t page) {
  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  const bool sized = (s->nThumbBoxW > 0 && s->nThumbBoxH > 0) || (s->nThumbW > 0 && s->nThumbH > 0);
  KrDib* drawn = nullptr;
  // Without a set size the page is drawn small at once: 96 * 2000 / 10000 gives 19 dpi, and no
  // scaling follows.
  const int32_t dpi = sized ? 96 : 96 * kFifthOfThePage / 10000;
  if (PdfViewerQuery(27, page, dpi, -1, &drawn) == 0 || drawn == nullptr) return nullptr;
  std::unique_ptr<KrDib> image(drawn);
  if (!sized) return image.release();
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  // The image was drawn at 96 dpi, so its pixel size is the 100 % size the zoom needs. 816 x 1056
  // in a 200 x 200 box gives zoom 1893 and a thumbnail of 154 x 199.
  const int32_t zoom = ThumbnailZoom(w, h);
  const int32_t tw = std::max(static_cast<int32_t>(static_cast<int64_t>(w) * zoom / 10000), 1);
  const int32_t th = std::max(static_cast<int32_t>(static_cast<int64_t>(h) * zoom / 10000), 1);
  std::unique_ptr<KrDib> thumb(new KrDib());
  if (!thumb->create(tw, th, 16) ||
      !ViewerDibDrawScaled(thumb.get(), KrRect(0, 0, tw, th), image.get(), KrRect(0, 0, w, h))) {
    return nullptr;
  }
  return thumb.release();
}

bool IsPdfDocument() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

}  // namespace

// The list stays the caller's; it is only lent to a temporary view for the painting.
KrDib* ViewerPaintListThumbnail(KrDocView* document, KrObjectList* list, int32_t page) {
  KrEngineContext* ctx = KrGetContext();
  if (document == nullptr || list == nullptr || ctx == nullptr) return nullptr;
  const int32_t rx = Resolution(document->m_nResX), ry = Resolution(document->m_nResY);
  const int32_t zoom = ThumbnailZoom(ViewerRecordTwipsToPx(list->width, rx, 10000),
                                     ViewerRecordTwipsToPx(list->height, ry, 10000));
  if (zoom <= 0) return nullptr;
  const int32_t w = ViewerRecordTwipsToPx(list->width, rx, zoom);
  const int32_t h = ViewerRecordTwipsToPx(list->height, ry, zoom);
  // Here a side that rounds to 0 ends the attempt instead of being raised to 1.
  if (w <= 0 || h <= 0) return nullptr;
  std::unique_ptr<KrDib> image(new KrDib());
  if (!image->create(w, h, 16)) return nullptr;
  // The page list draws its objects only: the page is paper first.
  image->fill(kPaper, 255);
  std::unique_ptr<KrPainter> painter(new KrPainter());
  if (!painter->begin(image.get())) return nullptr;
  // A copy of the view shows the list as its page: the view itself keeps
  // its page, its images and its position.
  KrDocView copy = *document;
  ViewerCopyView(&copy, document, 0);
  // The copy ends with this function while the view lives on, so these images are marked as not
  // the copy's own.
  copy.m_dibRender.bBorrowed = copy.m_dibScreen.bBorrowed = copy.m_dibScreen2.bBorrowed = 1;
  copy.m_dibZoomBack.bBorrowed = 1;
  copy.m_pPainter = painter.get();
  copy.m_pPageRecord = list;
  copy.m_nCurPage = page;
  copy.m_nPageW = list->width;
  copy.m_nPageH = list->height;
  copy.m_nZoom = zoom;
  // Scroll and rotation are cleared so the page lands upright at the image's origin, wherever the
  // user has moved the view.
  copy.m_nScrollX = copy.m_nScrollY = 0;
  copy.m_nRotation = 0;
  copy.m_rcView = KrRect(0, 0, w, h);
  bool painted = false;
  // A raise while painting stops here and counts as not painted; the half-drawn image is then
  // freed and the caller gets null.
  KIB_TRY(ctx) { painted = ViewerPaintView(&copy, image.get()) != 0; }
  KIB_CATCH(failure) {
    failure.release();
    painted = false;
  }
  return painted ? image.release() : nullptr;
}

KrDib* ViewerPaintPageThumbnail(KrDocView* document, int32_t page, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (document == nullptr || page < 1) return nullptr;
  KrDib* image = nullptr;
  const int32_t kind = document->m_nViewKind;
  // The order of the tests matters: the PDF check comes before the view kind, and page lists are
  // tried only when neither applies.
  if (IsPdfDocument()) {
    image = PaintPdfPage(page);
  } else if (kind == 1 || kind == 3 || kind == 4) {
    image = PaintWordPage(document, page);
  } else if ((document->m_wDocKind & 0x0FFF) == 0 && document->m_pDocModel != nullptr) {
    auto* shown = static_cast<KrObjectList*>(document->m_pPageRecord);
    // The list on show is reused only if the view's current page and the list's own number both
    // match; it remains the view's and is not deleted. Otherwise a list is read for this call and
    // freed after painting, and a failed read passes on as null.
    if (shown != nullptr && document->m_nCurPage == page && shown->pageNumber == page) {
      image = ViewerPaintListThumbnail(document, shown, page);
    } else {
      std::unique_ptr<KrObjectList> list(ViewerReadPageList(document, page));
      image = ViewerPaintListThumbnail(document, list.get(), page);
    }
  }
  if (image != nullptr) image->size(width, height);
  return image;
}
