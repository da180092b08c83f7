// Single pages drawn into bitmaps of their own: for export and host
// bitmaps at a resolution, and thumbnails of an area of the page.
#include <climits>
#include <cmath>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfPageView.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaMatrix.h"

using krskia::SkiaCanvas;
using krskia::SkiaConfig;
using krskia::SkiaIRect;
using krskia::SkiaMatrix;

namespace {

// Display lists are drawn against this resolution, so a target resolution d means a scale of d /
// 300.
constexpr int32_t kPageDpi = 300;
// Unit of the thumbnail source rectangle: a page 8.5 inches wide measures 61200.
constexpr int32_t kThumbDpi = 7200;
// Points per millimetre as the large-page rule counts them.
constexpr double kPointsPerMm = 2.83333;
// An A4 sheet in square millimetres (210 x 297).
constexpr int64_t kA4Area = 62370;
// Items drawn between two looks at the time budget.
constexpr int32_t kItemsPerCheck = 100;

}  // namespace

// Lowers the resolution by the number of whole A4 sheets the page covers; width and height are in
// points and may be negative. An A3 page of 842 x 1191 points gives 297 x 420 mm, two sheets, so
// 300 dpi becomes 270. A non-finite side leaves dpi unchanged.
int32_t PdfLargePageDpi(double width, double height, int32_t dpi) {
  if (!std::isfinite(width) || !std::isfinite(height)) return dpi;
  // Each side in whole millimetres, the area in 64 bits (a 14,400-inch box
  // would overflow 32).
  const double wmm = std::trunc(std::fabs(width) / kPointsPerMm);
  const double hmm = std::trunc(std::fabs(height) / kPointsPerMm);
  if (wmm * hmm <= double(kA4Area)) return dpi;
  const double areas = std::trunc(wmm * hmm / double(kA4Area));
  // Capped while still a double, since a huge sheet count would not fit an int32_t.
  const int32_t r = areas >= 10 ? 10 : static_cast<int32_t>(areas);
  if (r <= 1) return dpi;
  // Indexed by sheet count: from two sheets on, a tenth comes off for each further sheet, down to
  // 0.1 at ten.
  static const double kFactor[11] = {1, 1, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};
  return static_cast<int32_t>(dpi * kFactor[r]);
}

// Draws the page over white at num / kPageDpi, with dx and dy as the offset in target pixels.
void PdfPageView::drawListOnto(PdfBitmap* target, int32_t page, double num, double dx, double dy) {
  if (!isPageReady(page)) {
    // The backend's current page is kept and put back, so drawing some other page does not leave
    // the backend on it.
    const int32_t current = m_backend->currentPage();
    m_backend->renderPage(page, kPageDpi, kPageDpi, 0, false);
    m_backend->setCurrentPage(current);
  }
  // Has to come before the list is looked up, because the early return below hands back the bitmap
  // as it is here.
  target->erase(0xFFFFFFFFu);
  const PdfDisplayList* list = m_backend->getDisplayList(page);
  if (list == nullptr) return;  // a page that cannot be read stays blank
  SkiaCanvas canvas(&target->bitmap());
  canvas.translate(dx, dy);
  PdfRenderContext rc;
  rc.canvas = &canvas;
  rc.bitmap = &target->bitmap();
  rc.setup(num, double(kPageDpi), 0, 0, SkiaIRect::make(0, 0, target->width(), target->height()),
           0xFFFFFFFFu, 0xFF000000u, nullptr);
  const int32_t n = list->count();
  PdfSharedClipRun run(rc);
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && i % kItemsPerCheck == 0) PdfCheckTimeBudget();
    // The run sees the coming item as well, with null after the last one, and must be called
    // before the draw.
    run.before(list->item(i), i + 1 < n ? list->item(i + 1) : nullptr);
    list->item(i)->draw(rc);
  }
}

PdfBitmap* PdfPageView::renderPageToBitmap(int32_t page, int32_t dpi, bool) {
  BusyScope busy(this);
  if (!isOpen() || page < 1 || page > pageCount()) return nullptr;
  int32_t w300 = 0, h300 = 0;
  m_backend->getPageSizeAt(page, kPageDpi, kPageDpi, &w300, &h300);
  if (w300 <= 0 || h300 <= 0) return nullptr;
  int64_t d = dpi;
  // A dpi of -1 fits the page to the screen. A 2550 x 3300 page on a 1080 x 1920 screen gives 127
  // by width and 174 by height; the smaller, 127, makes the bitmap 1079 x 1397.
  if (dpi == -1) {
    const int64_t byWidth = int64_t(kPageDpi) * m_screenWidth / w300;
    const int64_t byHeight = int64_t(kPageDpi) * m_screenHeight / h300;
    d = byWidth < byHeight ? byWidth : byHeight;
  }
  if (d < 1 || d > 7200) return nullptr;
  const PdfBox* media = m_backend->getPageBox(page, "media");
  if (media != nullptr)
    d = PdfLargePageDpi(double(media->x2) - media->x1, double(media->y2) - media->y1, int32_t(d));
  // Computed after the large-page rule, so that the bitmap's size and the drawn scale use the same
  // d. A d reduced to 0 ends at the next check.
  const int64_t w = int64_t(w300) * d / kPageDpi, h = int64_t(h300) * d / kPageDpi;
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return nullptr;
  // The size is checked against the bitmap cap before any pixel is had.
  PdfBitmap* bitmap = PdfBitmap::create(int32_t(w), int32_t(h), SkiaConfig::rgb565);
  if (bitmap == nullptr) return nullptr;
  KIB_TRY(KrGetContext()) { drawListOnto(bitmap, page, double(d), 0, 0); }
  KIB_CATCH(failure) {
    delete bitmap;
    failure.release();
  }
  return bitmap;
}

// Fits the source area, given as left, top, right, bottom, into width x height and keeps its
// proportions, so one side of the bitmap may come out shorter than asked.
PdfBitmap* PdfPageView::renderThumbnail(int32_t page, int32_t width, int32_t height,
                                        const int32_t source[4], bool annots) {
  BusyScope busy(this);
  if (!isOpen() || source == nullptr || page < 1 || page > pageCount()) return nullptr;
  const int64_t sw = int64_t(source[2]) - source[0], sh = int64_t(source[3]) - source[1];
  if (sw <= 0 || sh <= 0 || width < 1 || height < 1) return nullptr;
  const int64_t byHeight = int64_t(kThumbDpi) * height / sh;
  const int64_t byWidth = int64_t(kThumbDpi) * width / sw;
  // A source of 61200 x 79200 for 200 x 200 gives 18 by height and 23 by width; 18 is taken and
  // the bitmap is 153 x 198.
  const int64_t d = byHeight < byWidth ? byHeight : byWidth;
  const int64_t w = sw * d / kThumbDpi, h = sh * d / kThumbDpi;
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return nullptr;
  PdfBitmap* bitmap = PdfBitmap::create(int32_t(w), int32_t(h), SkiaConfig::rgb565);
  if (bitmap == nullptr) return nullptr;
  // The page's cached bitmap stands for it when no annotations are asked.
  const PdfPageRecord* record =
      m_backend->pageTable() != nullptr ? m_backend->pageTable()->getRecord(page, false) : nullptr;
  if (!annots && record != nullptr && record->hasBitmap && record->bitmap != nullptr &&
      !record->bitmap->isEmpty()) {
    bitmap->erase(0xFFFFFFFFu);
    SkiaCanvas canvas(&bitmap->bitmap());
    const krskia::SkiaBitmap& cached = *record->bitmap;
    canvas.drawBitmap(
        cached, SkiaMatrix::scale(double(w) / cached.width(), double(h) / cached.height()), 255);
    return bitmap;
  }
  // The source area's corner at the bitmap's origin.
  KIB_TRY(KrGetContext()) {
    // The offset is in target pixels: a left edge of 36000 at d = 18 moves the drawing 90 pixels
    // to the left.
    drawListOnto(bitmap, page, double(d), -double(source[0]) * d / kThumbDpi,
                 -double(source[1]) * d / kThumbDpi);
  }
  KIB_CATCH(failure) {
    delete bitmap;
    failure.release();
  }
  return bitmap;
}

PdfBitmap* PdfPageView::renderThumbnailOfPage(int32_t page, int32_t width, int32_t height,
                                              bool annots) {
  if (!isOpen()) return nullptr;
  // Zero until the backend fills them in; a page left without a size makes an empty source, which
  // renderThumbnail refuses along with a page number out of range.
  int32_t pw = 0, ph = 0;
  m_backend->getPageSizeAt(page, kThumbDpi, kThumbDpi, &pw, &ph);
  const int32_t source[4] = {0, 0, pw, ph};
  return renderThumbnail(page, width, height, source, annots);
}
