/*
 * Holds the bitmap and canvas for one page and draws display-list items onto them, followed by
 * free helpers for page frames, dashed rectangles and rectangle geometry. A page is prepared
 * first: the bitmap is made or reused, wiped with the background, and the render context pointed
 * at it. The drawing passes then run over that state, set the context up afresh and do nothing
 * while there is no canvas. An exception raised by an item ends its pass; the canvas goes back to
 * its earlier save level and the pixels already drawn stay.
 */
#include "pdf/render/PdfRenderPage.h"

#include <cmath>
#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfDisplayList.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaPaint.h"
#include "skia/SkiaPath.h"

using krskia::SkiaCanvas;
using krskia::SkiaConfig;
using krskia::SkiaIRect;
using krskia::SkiaPaint;
using krskia::SkiaRect;

namespace {

constexpr int32_t kRenderEventPageDone = 16;

}  // namespace

PdfRenderPage::~PdfRenderPage() { release(); }

void PdfRenderPage::release() {
  // The canvas was built on the bitmap's pixels, so it goes first.
  delete m_canvas;
  m_canvas = nullptr;
  delete m_bitmap;
  m_bitmap = nullptr;
}

bool PdfRenderPage::prepare(int32_t page, float zoom, int32_t pageWidth, int32_t pageHeight,
                            int32_t targetWidth, int32_t targetHeight) {
  m_page = page;
  m_zoom = zoom;
  if (pageWidth <= 0 || pageHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return false;
  // Over the cap the whole page is drawn at the largest scale that fits.
  const uint64_t cap = PdfBitmap::maxBytes();
  uint64_t bytes = uint64_t(targetWidth) * uint64_t(targetHeight) * 2;
  if (bytes > cap) {
    // Bytes grow with the square of the scale, hence the root. With a cap of 8,000,000, a 4000 x
    // 4000 target needs 32,000,000 bytes, so shrink is 0.5 and the target becomes 2000 x 2000. The
    // casts round down, which keeps the product under the cap.
    const double shrink = std::sqrt(double(cap) / double(bytes));
    targetWidth = static_cast<int32_t>(targetWidth * shrink);
    targetHeight = static_cast<int32_t>(targetHeight * shrink);
    if (targetWidth < 1 || targetHeight < 1) return false;
    bytes = uint64_t(targetWidth) * uint64_t(targetHeight) * 2;
  }
  // Taken from the width after any cut: a page 2550 units wide on 1275 pixels gives 0.5, which
  // setupContext turns into 150 dpi.
  m_scale = double(targetWidth) / pageWidth;
  if (m_bitmap == nullptr || m_bitmap->width() != targetWidth ||
      m_bitmap->height() != targetHeight) {
    release();
    m_bitmap = PdfBitmap::create(targetWidth, targetHeight, SkiaConfig::rgb565);
    if (m_bitmap == nullptr) return false;
    m_canvas = new (std::nothrow) SkiaCanvas(&m_bitmap->bitmap());
    if (m_canvas == nullptr) {
      PdfSetError(-1);
      release();
      return false;
    }
  }
  // A reused bitmap still shows the previous drawing, so the fill happens on each prepare.
  fillBackground();
  setupContext();
  return true;
}

void PdfRenderPage::setupContext() {
  m_context.canvas = m_canvas;
  m_context.bitmap = m_bitmap != nullptr ? &m_bitmap->bitmap() : nullptr;
  const int32_t w = m_bitmap != nullptr ? m_bitmap->width() : 0;
  const int32_t h = m_bitmap != nullptr ? m_bitmap->height() : 0;
  // The reference resolution is 300 dpi: page units.
  m_context.setup(m_scale * 300.0, 300.0, 0, 0, SkiaIRect::make(0, 0, w, h), 0xFFFFFFFFu,
                  0xFF000000u, nullptr);
}

void PdfRenderPage::fillBackground() {
  if (m_canvas == nullptr) return;
  SkiaPaint paint;
  // The background is forced opaque; a translucent one would let old pixels through.
  paint.setColor(m_background | 0xFF000000u);
  m_canvas->drawRect(SkiaRect::make(0, 0, float(m_bitmap->width()), float(m_bitmap->height())),
                     paint);
}

void PdfRenderPage::drawBatch(const PdfDisplayList* list, int32_t first, int32_t last,
                              bool complete, bool notify) {
  (void)complete;
  if (m_canvas == nullptr || list == nullptr) return;
  KrEngineContext* ctx = KrGetContext();
  // Items may fail between a save and its restore; this level lets the catch block undo what they
  // left open.
  const int32_t saved = m_canvas->saveCount();
  KIB_TRY(ctx) {
    setupContext();
    if (first < 0) first = 0;
    // The range is cut to the list: -1..50 on ten items draws 0..9, and an empty list gives last =
    // -1, so the loop does not run.
    if (last >= list->count()) last = list->count() - 1;
    PdfSharedClipRun run(m_context);
    for (int32_t i = first; i <= last; ++i) {
      // The run sees each item with its successor, and null after the last one in the range, even
      // if the list goes on.
      run.before(list->item(i), i < last ? list->item(i + 1) : nullptr);
      list->item(i)->draw(m_context);
    }
  }
  KIB_CATCH(failure) {
    m_canvas->restoreToCount(saved);
    failure.release();
  }
  if (notify && m_notifier != nullptr && !m_notifier->isHandled(m_page)) {
    m_notifier->onRenderEvent(kRenderEventPageDone, m_page);
  }
}

void PdfRenderPage::drawAll(const PdfDisplayList* pageList, const PdfDisplayList* annotList) {
  if (m_canvas == nullptr) return;
  KrEngineContext* ctx = KrGetContext();
  const int32_t saved = m_canvas->saveCount();
  // One try covers both lists, so a failure among the page items also skips the annotations.
  KIB_TRY(ctx) {
    setupContext();
    if (pageList != nullptr) pageList->draw(m_context);
    if (annotList != nullptr) {
      for (int32_t i = 0; i < annotList->count(); ++i) {
        // Annotations may be many: the time budget is looked at between them.
        PdfCheckTimeBudget();
        annotList->item(i)->draw(m_context);
      }
    }
  }
  KIB_CATCH(failure) {
    m_canvas->restoreToCount(saved);
    failure.release();
  }
}

double PdfFitZoom(int32_t viewWidth, int32_t viewHeight, int32_t offset, double scale,
                  int32_t pageWidth, int32_t pageHeight, double resolution) {
  if (pageWidth <= 0 || pageHeight <= 0 || resolution <= 0) return 0;
  // A 1010 x 610 view, no offset, scale 1, a 1000 x 1000 page and resolution 72 give 100 across
  // and 60 down; the result is 60.
  const double zx = (viewWidth - 10.0 - offset) * scale * 100 / pageWidth * 72 / resolution;
  const double zy = (viewHeight - 10.0 - offset) * scale * 100 / pageHeight * 72 / resolution;
  return zx < zy ? zx : zy;
}

void PdfDrawPageFrame(SkiaCanvas* canvas, const SkiaRect& rect, bool strong) {
  if (canvas == nullptr) return;
  SkiaPaint paint;
  paint.setColor(strong ? 0xFF000000u : 0xFF444444u);
  paint.setStyle(krskia::SkiaPaintStyle::stroke);
  paint.setStrokeWidth(1);
  canvas->drawRect(rect, paint);
  paint.setColor(0xFF444444u);
  // Two one-pixel lines, moved 1 and 2 pixels right and down, form the shadow: a right edge at 100
  // gets lines at 101 and 102.
  for (float d : {1.0f, 2.0f}) {
    krskia::SkiaPath shadow;
    shadow.moveTo(rect.right + d, rect.top + d);
    shadow.lineTo(rect.right + d, rect.bottom + d);
    shadow.lineTo(rect.left + d, rect.bottom + d);
    canvas->drawPath(shadow, paint);
  }
}

void PdfDrawDashedRect(SkiaCanvas* canvas, const SkiaRect& rect, uint32_t argb, float dash) {
  if (canvas == nullptr) return;
  SkiaPaint paint;
  paint.setColor(argb);
  paint.setStyle(krskia::SkiaPaintStyle::stroke);
  paint.setStrokeWidth(1);
  const float on = dash > 0 ? dash : 1;
  const float intervals[2] = {on, on};
  paint.setDash(intervals, 2, 0);
  const float xs[4] = {rect.left, rect.right, rect.right, rect.left};
  const float ys[4] = {rect.top, rect.top, rect.bottom, rect.bottom};
  // Each side is its own path, so the dashes start anew at each corner; the modulo leads the last
  // side back to the first corner.
  for (int side = 0; side < 4; ++side) {
    krskia::SkiaPath line;
    line.moveTo(xs[side], ys[side]);
    line.lineTo(xs[(side + 1) % 4], ys[(side + 1) % 4]);
    canvas->drawPath(line, paint);
  }
}

int32_t PdfImageAreaClass(int64_t area) {
  if (area < 1) return 1;
  if (area <= 250000) return 2;
  if (area <= 1000000) return 4;
  return 8;
}

SkiaIRect PdfRoundRect(const SkiaRect& r) {
  // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  return SkiaIRect::make(int32_t(std::lround(r.left)), int32_t(std::lround(r.top)),
                         int32_t(std::lround(r.right)), int32_t(std::lround(r.bottom)));
}

SkiaRect PdfNormaliseRect(const SkiaRect& r) {
  return SkiaRect::make(std::fmin(r.left, r.right), std::fmin(r.top, r.bottom),
                        std::fmax(r.left, r.right), std::fmax(r.top, r.bottom));
}

void PdfRectCorners(const SkiaRect& r, float xs[4], float ys[4]) {
  xs[0] = r.left, ys[0] = r.top;
  xs[1] = r.right, ys[1] = r.top;
  xs[2] = r.right, ys[2] = r.bottom;
  xs[3] = r.left, ys[3] = r.bottom;
}

SkiaRect PdfPointsBounds(const float* xs, const float* ys, int32_t n) {
  if (n < 1 || xs == nullptr || ys == nullptr) return SkiaRect();
  // Starting from the first point keeps the origin out of the bounds unless a point lies there.
  SkiaRect b = SkiaRect::make(xs[0], ys[0], xs[0], ys[0]);
  for (int32_t i = 1; i < n; ++i) {
    b.left = std::fmin(b.left, xs[i]), b.right = std::fmax(b.right, xs[i]);
    b.top = std::fmin(b.top, ys[i]), b.bottom = std::fmax(b.bottom, ys[i]);
  }
  return b;
}
