// Chart frames on the screen. Laying a chart out and drawing it takes far
// longer than copying its pixels, so a screen paint draws each chart once
// into a picture of its own, from the picture's top-left, and places that
// picture at the frame's rectangle on the paints after it. The picture is
// made again when the frame asks (its series are to be read again), when
// the frame's size or the resolution changed, when the frame shows another
// chart, and after any change to the workbook (a cell the series read may
// have changed). Exports draw the chart itself, at the device's quality.
#include <algorithm>
#include <memory>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
constexpr uint32_t kSourceCopy = 0x00CC0020;

void DropPicture(xlsChartFrame* frame) {
  delete frame->picture;
  frame->picture = nullptr;
  frame->pictureWidth = 0;
  frame->pictureHeight = 0;
}

int32_t BookStamp(const xlsChartFrame* frame) {
  const xlsBook* book = frame->getBook();
  return book != nullptr ? book->modificationCounter : 0;
}
}  // namespace

void xlsPainter::paintChartFrame(KrPainter* painter, xlsChartFrame* frame, const KrRect& rect) {
  if (painter == nullptr || frame == nullptr) return;
  const int64_t w = int64_t{rect.right} - rect.left, h = int64_t{rect.bottom} - rect.top;
  if (w <= 0 || h <= 0) return;
  if (KrIsExportDrawing() != 0 || w * h > kChartPictureMaxPixels) {
    DropPicture(frame);
    SheetPaintChartFrame(painter, frame, rect, m_nResX, m_nResY);
    return;
  }
  const int32_t width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);
  const bool current = frame->picture != nullptr && frame->dirty == 0 &&
                       frame->pictureWidth == width && frame->pictureHeight == height &&
                       frame->pictureResolution == m_nResX &&
                       frame->pictureDrawing == frame->drawing &&
                       frame->pictureBookStamp == BookStamp(frame);
  if (!current) {
    DropPicture(frame);
    auto image = std::make_unique<KrDib>();
    if (image->create(width, height, 16) != 1 || image->bits() == nullptr) {
      // No room for a picture: the chart is drawn where it stands.
      SheetPaintChartFrame(painter, frame, rect, m_nResX, m_nResY);
      return;
    }
    image->fillRect(kObjectImageKey, 0, 0, width, height, 0);
    KrPainter into;
    if (!into.begin(image.get())) return;
    // Drawn with its coverage into the picture's mask, so the chart's own
    // pixels show whatever their colour.
    const bool alpha = into.setAlphaMode(true, false) && image->maskBits() != nullptr;
    const uint16_t ground = alpha ? *reinterpret_cast<const uint16_t*>(image->bits()) : 0;
    const KrRect whole(0, 0, width, height);
    into.setClipRect(&whole);
    // The chart draws from its own top-left. A chart whose filled box
    // covers the picture is kept without a mask.
    const bool opaque = (SheetPaintChartFrame(&into, frame, whole, m_nResX, m_nResY) & 2) != 0;
    // Without a chart (no renderer, or one that cannot be made) nothing
    // is kept, so the next paint tries again.
    if (frame->drawing == nullptr) return;
    if (opaque) {
      image->dropMask();
    } else if (!alpha) {
      return;
    } else {
      markPaintedPixels(image.get(), ground);
    }
    frame->pictureOpaque = opaque ? 1 : 0;
    frame->picture = image.release();
    frame->pictureWidth = width;
    frame->pictureHeight = height;
    frame->pictureResolution = m_nResX;
    frame->pictureDrawing = frame->drawing;
    frame->pictureBookStamp = BookStamp(frame);
  }
  drawMaskedImage(painter, rect, frame->picture);
}
