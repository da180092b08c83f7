#include "sheet/paint/xlsObjectImage.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/KrFileSystem.h"
#include "common/KrRect.h"
#include "graphics/KrPainter.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/xlsSheetObj.h"

namespace {

SheetClipFolderHook g_clipFolderHook = nullptr;
constexpr uint32_t kSourceCopy = 0x00CC0020;

bool sizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kObjectImageMaxSide && height <= kObjectImageMaxSide &&
         width * height <= kObjectImageMaxPixels;
}

// The object's rectangle in the view and its absolute size.
bool objectSize(xlsPainter* view, const xlsSheetObj* object, KrRect* rect, int64_t* width, int64_t* height) {
  if (view == nullptr || object == nullptr || !view->objectRect(object, rect)) return false;
  const int64_t w = static_cast<int64_t>(rect->right) - rect->left;
  const int64_t h = static_cast<int64_t>(rect->bottom) - rect->top;
  *width = w < 0 ? -w : w;
  *height = h < 0 ? -h : h;
  return true;
}

// A 16-bit bitmap of the object at its size with the key colour transparent.
bool renderKeyed(xlsPainter* view, xlsSheetObj* object, KrDib* image, int32_t width, int32_t height) {
  if (!sizeAllowed(width, height)) return false;
  if (image->create(width, height, 16) != 1 || image->bits() == nullptr) return false;
  if (renderObjectImage(view, object, image, width, height, kObjectImageKey) != 1) return false;
  return image->setColorKeyMask(kObjectImageKey, 0) == 1;
}

}  // namespace

void SheetSetClipFolderHook(SheetClipFolderHook hook) { g_clipFolderHook = hook; }

int32_t renderObjectImage(xlsPainter* view, xlsSheetObj* object, KrDib* bitmap, int32_t width, int32_t height,
                          uint32_t background) {
  if (bitmap == nullptr || bitmap->bits() == nullptr) return 0;
  int32_t bw = 0, bh = 0;
  bitmap->size(&bw, &bh);
  if (width < 1 || height < 1 || width > bw || height > bh) return 0;
  KrRect rect;
  int64_t w = 0, h = 0;
  if (!objectSize(view, object, &rect, &w, &h) || w > kObjectImageMaxSide || h > kObjectImageMaxSide) return 0;
  bitmap->fillRect(background, 0, 0, width, height, 0);
  KrPainter painter;
  if (!painter.begin(bitmap)) return 0;
  const KrRect clip(0, 0, width, height);
  painter.setClipRect(&clip);
  const xlsObjTracking& t = object->track;
  // A line dragged whole reaches past its rectangle by its ends' margins.
  int32_t dx = 0, dy = 0;
  if (t.tracking != 0 && t.handle == 9 && object->isLineShape()) {
    dx = t.margins[0];
    dy = t.margins[1];
  }
  // While dragged, a rectangle turned inside out mirrors the shape, and the
  // text is left out.
  KrShape* shape = object->shape();
  const uint8_t flipH = shape != nullptr ? shape->m_bFlipH : 0, flipV = shape != nullptr ? shape->m_bFlipV : 0;
  const uint8_t hasText = object->hasText;
  if (t.tracking != 0) {
    if (shape != nullptr) {
      if (t.rect.right < t.rect.left) shape->m_bFlipH = flipH != 0 ? 0 : 1;
      if (t.rect.bottom < t.rect.top) shape->m_bFlipV = flipV != 0 ? 0 : 1;
    }
    object->hasText = 0;
  }
  // The object drawn from the bitmap's top-left at its own size.
  view->paintObjectInto(&painter, object,
                        KrRect(dx, dy, dx + static_cast<int32_t>(w), dy + static_cast<int32_t>(h)));
  if (t.tracking != 0) {
    if (shape != nullptr) {
      shape->m_bFlipH = flipH;
      shape->m_bFlipV = flipV;
    }
    object->hasText = hasText;
  }
  return 1;
}

bool drawTrackingImage(xlsPainter* view, xlsSheetObj* object, KrPainter* painter, int32_t x, int32_t y) {
  if (view == nullptr || object == nullptr || painter == nullptr) return false;
  xlsObjTracking& t = object->track;
  const bool turning = t.handle == 8 || t.rotationChange != 0;
  // Lines and turns show their state of the moment.
  if (turning || object->isLineShape()) object->dropTrackingImage();
  if (t.image == nullptr || t.imageReady == 0) {
    object->dropTrackingImage();
    KrRect rect;
    int64_t w = 0, h = 0;
    if (!objectSize(view, object, &rect, &w, &h)) return false;
    const int64_t iw = w + t.margins[0] + t.margins[2], ih = h + t.margins[1] + t.margins[3];
    auto* image = new KrDib();
    if (!renderKeyed(view, object, image, static_cast<int32_t>(std::min<int64_t>(iw, INT32_MAX)),
                     static_cast<int32_t>(std::min<int64_t>(ih, INT32_MAX)))) {
      delete image;
      return false;
    }
    t.image = image;
    t.imageReady = 1;
  }
  int32_t iw = 0, ih = 0;
  t.image->size(&iw, &ih);
  const KrRect src(0, 0, iw, ih);
  KrRect dest;
  const bool sized = t.handle >= 0 && t.handle <= 7 &&
                     (t.rect.right - t.rect.left != t.start.right - t.start.left ||
                      t.rect.bottom - t.rect.top != t.start.bottom - t.start.top);
  if (sized) {
    // Into the tracking rectangle with the margins and a pixel around; a
    // side dragged past the opposite one mirrors the image.
    const bool mirrorX = t.rect.right < t.rect.left, mirrorY = t.rect.bottom < t.rect.top;
    const int32_t l = std::min(t.rect.left, t.rect.right), r = std::max(t.rect.left, t.rect.right);
    const int32_t tp = std::min(t.rect.top, t.rect.bottom), b = std::max(t.rect.top, t.rect.bottom);
    dest = KrRect(x + l - t.margins[0] - 1, y + tp - t.margins[1] - 1, x + r + t.margins[2] + 1,
                  y + b + t.margins[3] + 1);
    if (mirrorX) std::swap(dest.left, dest.right);
    if (mirrorY) std::swap(dest.top, dest.bottom);
  } else {
    // Moved (or turned) at the tracking rectangle's place, at its own size.
    const int32_t l = std::min(t.rect.left, t.rect.right) - t.margins[0];
    const int32_t tp = std::min(t.rect.top, t.rect.bottom) - t.margins[1];
    dest = KrRect(x + l, y + tp, x + l + iw, y + tp + ih);
  }
  const int16_t keptRotation = painter->m_nRotation;
  if (turning) {
    const int32_t own = object->shape() != nullptr ? object->shape()->m_nRotation : object->getRotation();
    painter->m_nRotation = static_cast<int16_t>(((own + t.rotationChange) % 360 + 360) % 360);
  }
  const bool drawn =
      painter->stretchImageBits(&dest, t.image->dib(), &src, kObjectImageKey, kSourceCopy, t.image->bits(), nullptr);
  painter->m_nRotation = keptRotation;
  ++t.dragCount;
  return drawn;
}

int32_t ensureCachedImage(xlsPainter* view, xlsSheetObj* object, int32_t width, int32_t height) {
  if (object == nullptr) return 0;
  if (object->imageCached != 0 && object->cachedImage != nullptr) return 1;
  dropCachedImage(object);
  auto* image = new KrDib();
  if (!renderKeyed(view, object, image, width, height)) {
    delete image;
    return 0;
  }
  object->cachedImage = image;
  object->imageCached = 1;
  return 1;
}

void dropCachedImage(xlsSheetObj* object) {
  if (object == nullptr) return;
  delete object->cachedImage;
  object->cachedImage = nullptr;
  object->imageCached = 0;
}

bool drawCachedImage(xlsPainter* view, xlsSheetObj* object, KrPainter* painter, const KrRect& rect, bool direct) {
  if (object == nullptr || painter == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return false;
  KrDib* image = object->imageCached != 0 ? object->cachedImage : nullptr;
  if (!direct && image != nullptr) {
    int32_t w = 0, h = 0;
    image->size(&w, &h);
    // The key colour is left out as the image is drawn.
    const KrRect src(0, 0, w, h);
    return painter->stretchImageBits(&rect, image->dib(), &src, kObjectImageKey, kSourceCopy, image->bits(), nullptr);
  }
  if (view == nullptr) return false;
  // The object itself, unturned for this paint, clipped to the rectangle.
  KrShape* shape = object->shape();
  const int32_t turn = shape != nullptr ? shape->m_nRotation : 0;
  if (shape != nullptr) shape->m_nRotation = 0;
  const int32_t own = object->getRotation();
  if (own != 0) object->setRotation(0);
  const KrRect kept = painter->getClipRect();
  painter->intersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
  view->paintObjectInto(painter, object, rect);
  painter->setClipRect(&kept);
  if (shape != nullptr) shape->m_nRotation = turn;
  if (own != 0) object->setRotation(own);
  return true;
}

int32_t saveClipImage(xlsPainter* view, xlsSheetObj* object, char* outPath, size_t outSize) {
  if (outPath == nullptr || outSize == 0) return 0;
  outPath[0] = '\0';
  KrRect rect;
  int64_t w = 0, h = 0;
  if (!objectSize(view, object, &rect, &w, &h) || !sizeAllowed(w, h)) return 0;
  KrDib image;
  if (!renderKeyed(view, object, &image, static_cast<int32_t>(w), static_cast<int32_t>(h))) return 0;
  char folder[512];
  if (KrMakeClipboardSlot(folder, sizeof folder) != 1) return 0;
  const int32_t id = static_cast<int32_t>(object->pictureId);
  const long number = id < 0 ? lrand48() : static_cast<long>(id);
  char path[640];
  const int n = std::snprintf(path, sizeof path, "%s/clipimg%02ld.png", folder, number);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path || static_cast<size_t>(n) >= outSize) return 0;
  if (!PngSaveDibToFile(path, image.dib(), -1, image.maskDib())) return 0;
  if (g_clipFolderHook != nullptr) g_clipFolderHook(folder, 0777);
  std::memcpy(outPath, path, static_cast<size_t>(n) + 1);
  return 1;
}

void getFormatCapabilities(const xlsSheetObj* object, uint32_t* flags) {
  if (object == nullptr || flags == nullptr) return;
  const KrShape* shape = object->shape();
  if (shape == nullptr) return;
  uint32_t bits = 0;
  if (shape->isOoxml()) bits |= 1;
  if (shape->m_bDocxSource != 0) bits |= 2;
  if (object->getOptionByte() == 0) {
    if (shape->presetAllows3D()) bits |= 4;
    if (shape->presetAllowsBevel()) bits |= 8;
    if (shape->has3D()) bits |= 16;
    if (shape->hasBevel()) bits |= 32;
  }
  *flags |= bits;
}
