/*
 * Tells which kind of document is open and does the size and zoom arithmetic for painting it. The
 * format tests read the engine's current format codes, not the view's document, and 64-bit results
 * are clamped to 32 bits rather than cut.
 */
#include <limits>

#include "common/context/KrEngineContext.h"
#include "image/KrDib.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"

bool ViewerIsSheetDocument(const KrDocView* view) {
  // With a null view the format alone decides.
  const int32_t format = KrGetFileFormat();
  return (format == 10 || format == 19) && (view == nullptr || (view->m_wFlags & 2) == 0);
}

bool ViewerIsPdfDocument() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

bool ViewerImageSize(const KrDib* image, int32_t* width, int32_t* height) {
  int32_t w = 0, h = 0;
  // The size is read only when a dib exists, and is written out even when the answer is false.
  if (image != nullptr && image->dib() != nullptr) image->size(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
  return image != nullptr && image->bits() != nullptr && w > 0 && h > 0;
}

int32_t ViewerSaturate(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t ViewerMulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  // |a|, |b| < 2^32 each: the product fits 64 bits.
  return ViewerSaturate(a * b / c);
}

int32_t ViewerImageFitZoom(int32_t fitZoom, int32_t width, int32_t height, int32_t imageDpi,
                           int32_t pageW, int32_t resolution) {
  // Also keeps the divisions below from a zero divisor.
  if (width <= 0 || height <= 0 || imageDpi <= 0 || pageW <= 0 || resolution <= 0) {
    return fitZoom < 1 ? 1 : fitZoom;
  }
  const float imageCm = static_cast<float>(width) / static_cast<float>(imageDpi) * 2.54f;
  const float pageCm = static_cast<float>(pageW) / static_cast<float>(resolution) * 2.54f;
  const float share = imageCm / pageCm;
  int64_t zoom = fitZoom;
  if (share < 1.0f) {
    // 600 pixels at 200 dpi are 7.62 cm; on a 20.32 cm page the share is 0.375, so zoom 100
    // becomes 37.
    zoom = static_cast<int64_t>(static_cast<double>(fitZoom) * share);
  } else if (width > height && imageCm > 26.0f && imageCm < 28.0f) {
    // 1080 x 810 at 100 dpi is 27.4 cm wide: zoom 100 becomes 133.
    zoom = static_cast<int64_t>(static_cast<double>(fitZoom) * width / height);
  }
  const int32_t result = ViewerSaturate(zoom);
  // A very small share truncates to 0.
  return result < 1 ? 1 : result;
}

void ViewerPageSizeAt(KrDocView* view, int32_t zoom, int32_t page, int32_t* width,
                      int32_t* height) {
  const KrPoint size = ViewerGetPageExtent(view, zoom, page);
  if (width) *width = size.x > 0 ? size.x : 0;
  if (height) *height = size.y > 0 ? size.y : 0;
}
